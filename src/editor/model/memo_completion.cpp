// Completion candidates, the accepted text and the parameter hint parts.
#include "editor/model/memo.h"

using namespace editor;

namespace {
QString afterFirst(const QString& s, QChar c)
{
    const int p = int(s.indexOf(c));
    return p < 0 ? s : s.mid(p + 1);
}

// The part of a completion entry the typed token is looked for in: the
// entry without its kind word (the text up to the first blank) and without
// a class or object prefix ("TForm1.Button1"). Such a prefix is made of
// identifier characters alone: a "." after anything else belongs to a
// parameter list or a type ("names: array[0..3] of string",
// "Area(w: Double = 1.5)"), and the entry's own name stays in front.
QString filteredName(const QString& upperEntry)
{
    const QString rest = afterFirst(upperEntry, QLatin1Char(' '));
    for (int i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c == QLatin1Char('.'))
            return rest.mid(i + 1);
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            break;
    }
    return rest;
}
} // namespace

bool TScrCustomMemo::HasStartToken(const QString& s) const
{
    for (QChar c : AutoCompletion.StartToken)
        if (s.contains(c))
            return true;
    return false;
}

bool TScrCustomMemo::IsCompletionChar(QChar key) const
{
    return key.isLetterOrNumber() || key == QLatin1Char('-') || key == QLatin1Char('_') || key == QChar(0x00BD);
}

TCompletionList TScrCustomMemo::FillAutoCompletionList(const QString& token) const
{
    TCompletionList r;
    if (!m_styler || !UseStyler)
        return r;
    for (const QString& e : m_styler->AutoCompletion())
        if (token.isEmpty() || afterFirst(e.toUpper(), QLatin1Char(' ')).startsWith(token))
            r << TCompletionEntry(e);
    return r;
}

TCompletionList TScrCustomMemo::FilterAutoCompletionList(const QString& token, TCompletionList candidates,
                                                         int& index) const
{
    index = -1;
    if (OnGetAutoCompletionList)
        OnGetAutoCompletionList(token, candidates);
    if (OnGetAutoCompletionListIndex)
        OnGetAutoCompletionListIndex(token, candidates, index);
    const bool handlerIndex = index >= 0;
    TCompletionList r;
    for (const TCompletionEntry& c : candidates) {
        bool pass = token.isEmpty();
        if (!pass) {
            const QString name = filteredName(c.Text.toUpper());
            const int p = int(name.indexOf(token)) + 1;
            pass = AutoCompletion.FromFirstChar ? p == 1 : p >= 1;
        }
        if (pass) {
            if (r.isEmpty() && !handlerIndex)
                index = 0;
            r << c;
        }
    }
    if (index < 0)
        index = 0;
    return r;
}

void TScrCustomMemo::AutoCompleteTimerExpired()
{
    if (AutoCompletion.Active && AutoCompletion.AutoDisplay && !FullWordAtXY(m_curX - 1, m_curY).isEmpty()
        && OnShowAutoCompletion && !InCommentOrString(m_curX - 1, m_curY))
        OnShowAutoCompletion(true, m_curX, m_curY);
}

bool TScrCustomMemo::InCommentOrString(int x, int y)
{
    for (const TLexSegment& seg : LineSegments(y))
        if (x >= seg.Start && x < seg.Start + seg.Length)
            return seg.Style.isComment > 0 || seg.Style.isBracket;
    return false;
}

TStyle TScrCustomMemo::CodeLineStart(int y)
{
    TStyle s = GetLineStyle(y);
    s.isBracket = false;
    s.StartBracket = s.EndBracket = QChar();
    return s;
}

bool TScrCustomMemo::CaretInComment(int x, int y)
{
    const TLexVocabulary* v = Vocabulary();
    if (!v || y < 0 || y >= LineCount())
        return false;
    return StateAtColumn(*v, CodeLineStart(y), Line(y), x).isComment > 0;
}

void TScrCustomMemo::AutoParameterHint()
{
    if (m_keyDepth == 0 && AutoHintParameters == hpAuto && m_allowAutoHint && OnShowParameterHint)
        OnShowParameterHint();
}

QString TScrCustomMemo::AutoCompletionEntryText(const QString& entry, bool addBrackets, bool& brackets) const
{
    brackets = false;
    QString e = entry;
    if (OnInsertAutoCompletionEntry)
        OnInsertAutoCompletionEntry(e);
    if (e != entry)
        return e; // a changed entry goes in as it is
    e = afterFirst(e, QLatin1Char(' '));
    int n = 0;
    while (n < e.size() && !QStringLiteral(" (.:;").contains(e[n]))
        ++n;
    const QString name = e.left(n);
    if (addBrackets && e.mid(n).contains(QLatin1Char('('))) {
        brackets = true;
        return name + QLatin1String("()");
    }
    return name;
}

bool TScrCustomMemo::AcceptAutoCompletion(const QString& entry, bool addBrackets, bool autoCompleteDot, int dotX, int dotY)
{
    bool brackets = false;
    const QString text = AutoCompletionEntryText(entry, addBrackets, brackets);
    EnsureLine();
    const QString line = Line(m_curY);
    int from, to;
    const QString dotToken = autoCompleteDot ? TokenAtXY(dotX, dotY) : QString();
    if (autoCompleteDot && !HasStartToken(dotToken)) {
        from = dotX;
        to = m_curX;
    } else {
        // The word replaced is the one the list was filtered by, so
        // "x:=na;" keeps its "x:=" and its ";".
        from = CompletionWordStart();
        to = std::min(m_curX, int(line.size()));
        while (to < line.size() && !IsCompletionWordDelimiter(line[to]))
            ++to;
    }
    SelStartX = from;
    SelEndX = std::max(from, to);
    SelStartY = SelEndY = m_curY;
    m_curX = SelEndX;
    if (OnAutoCompletion)
        OnAutoCompletion();
    TVuvUndoList& undo = UndoList();
    const TUndo* before = undo.Count() > 0 && undo.Pos() == 0 ? undo.Get(0) : nullptr;
    SetSelection(text);
    if (brackets) {
        m_curX -= 1;
        // a redo gives the caret back where the edit leaves it: between the brackets
        if (undo.Count() > 0 && undo.Pos() == 0 && undo.Get(0) != before && undo.Get(0)->FUndoCurY == m_curY)
            undo.Get(0)->FUndoCurX = m_curX;
    }
    ClearSelection();
    EnsureCursorVisible(); // a name put in at the view's edge scrolls it
    if (brackets && OnShowParameterHint)
        OnShowParameterHint();
    return brackets;
}

int TScrCustomMemo::FindHintToken(const QString& s, int x, QString& token, int& paramIndex) const
{
    token.clear();
    paramIndex = 0;
    if (!m_styler)
        return 0;
    const editor::THintParameter& hp = m_styler->HintParameter();
    int run = 0;
    for (int i = std::min(x, int(s.size())) - 1; i >= 0; --i) {
        const QChar c = s[i];
        if (c == hp.HintCharWriteDelimiter)
            ++paramIndex;
        if (c == QLatin1Char(' ') || c == hp.HintClassDelimiter) {
            if (++run >= 5)
                return -1;
        } else
            run = 0;
        if (c == hp.HintCharEnd)
            return -1;
        if (c == hp.HintCharStart) {
            // the routine's name, with the objects it is reached through
            // ("VORN.GetProperty", "Items[1].Add"): a comment's or a
            // string's end or an operator just before it is no part of it
            auto inName = [&hp](QChar ch) {
                return ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == hp.HintClassDelimiter
                       || ch == QLatin1Char('[') || ch == QLatin1Char(']');
            };
            int b = i;
            while (b > 0 && inName(s[b - 1]))
                --b;
            token = s.mid(b, i - b);
            return i;
        }
    }
    return 0;
}

bool TScrCustomMemo::UpdateParameterHint(QString& part1, QString& part2, QString& part3, int& active)
{
    part1.clear();
    part2.clear();
    part3.clear();
    active = 1;
    // no hint in a comment, judged at the caret: the code after a comment
    // that closes on the caret line has its hints
    if (!m_styler || !UseStyler || IsEmpty() || m_curY >= LineCount() || CaretInComment(m_curX, m_curY))
        return false;
    const editor::THintParameter& hp = m_styler->HintParameter();
    QString line = Line(m_curY);
    // what stands in a comment or a string is no code: its brackets and
    // commas neither open, close nor count
    std::vector<TLexSegment> segs;
    TStyle start = CodeLineStart(m_curY);
    if (const TLexVocabulary* v = Vocabulary())
        TokenizeLine(*v, start, line, segs);
    for (const TLexSegment& seg : segs)
        if (seg.Style.isComment > 0 || seg.Style.isBracket)
            for (int i = seg.Start; i < seg.Start + seg.Length && i < line.size(); ++i)
                line[i] = QChar(0x1F);
    if (!m_caseSensitive)
        line = line.toUpper();
    QString token;
    int index = 0;
    if (FindHintToken(line, m_curX, token, index) <= 0)
        return false;
    token = token.trimmed();
    if (token.isEmpty())
        return false;
    QString hint;
    bool handled = false;
    if (OnGetParameterHint)
        OnGetParameterHint(token, hint, handled);
    if (!handled) {
        QString t = token;
        const int dot = int(t.lastIndexOf(hp.HintClassDelimiter));
        if (dot >= 0)
            t = t.mid(dot + 1);
        if (!t.endsWith(hp.HintCharStart))
            t += hp.HintCharStart;
        hint.clear();
        for (const QString& p : hp.Parameters)
            if ((m_caseSensitive ? p : p.toUpper()).startsWith(t)) {
                hint = p;
                break;
            }
        if (hint.isEmpty())
            return false;
    }
    const int a = int(hint.indexOf(hp.HintCharStart));
    const int b = int(hint.indexOf(hp.HintCharEnd, a + 1));
    if (a >= 0)
        hint = hint.mid(a + 1, (b < 0 ? hint.size() : b) - a - 1);
    // no parameter text (a host that knows no single routine of that name,
    // or an empty list): no window, rather than an empty box at the caret
    if (hint.isEmpty())
        return false;
    // the parameter at `index`: between delimiters index-1 and index
    std::vector<int> delims;
    for (int i = 0; i < hint.size(); ++i)
        if (hint[i] == hp.HintCharWriteDelimiter || hint[i] == hp.HintCharDelimiter)
            delims.push_back(i + 1); // 1-based
    const int s = (index >= 1 && index - 1 < int(delims.size())) ? delims[size_t(index - 1)] : 0;
    const int e = index < int(delims.size()) ? delims[size_t(index)] : int(hint.size());
    part1 = hint.left(s);
    part2 = hint.mid(s, e - s);
    part3 = hint.mid(e);
    if (OnRetrievedParameterHint)
        OnRetrievedParameterHint(token, part2);
    active = part2.isEmpty() ? 1 : 2;
    return true;
}

bool TScrCustomMemo::MouseHint(int x, int y, bool overGutter, const QString& ownHint, QString& hint)
{
    hint = ownHint;
    bool show = true;
    if (overGutter) {
        if (OnHintForGutter)
            OnHintForGutter(y, hint, show);
        return show;
    }
    if (y < 0 || y >= LineCount())
        return show;
    // No hints for what stands in a comment: the line ends inside a block
    // comment (the next one begins in it), or it holds a line-comment marker.
    bool inComment = GetLineStyle(y + 1).isComment != 0;
    if (!inComment && m_styler) {
        const QString text = Line(y).trimmed();
        for (const QString& marker : m_styler->LineComment.split(QLatin1Char(',')))
            if (!marker.isEmpty() && text.contains(marker)) {
                inComment = true;
                break;
            }
    }
    if (inComment)
        return show;
    const QString word = WordAtXY(x, y);
    if (OnHintForWord && !word.isEmpty()) {
        QString h = word;
        OnHintForWord(x, y, word, h, show);
        if (show) {
            hint = h;
            return true;
        }
    }
    const QString token = TokenAtXY(x, y);
    if (OnHintForToken && !token.isEmpty()) {
        QString h = token;
        OnHintForToken(x, y, token, h, show);
        if (show) {
            hint = h;
            return true;
        }
    }
    return show;
}
