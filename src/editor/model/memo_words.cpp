// Word and token queries around a column or the caret.
#include "editor/model/memo.h"

namespace {
// The column x is a caret position between characters, from 0 to the line's size, and the scan
// goes right and then left from it. A caret just behind a word therefore still finds it: in "foo
// bar", x = 3 gives e = 3, b = 0 and "foo", while x = 4 gives "bar". Between two delimiters the
// result is empty and start is x. For a column outside the line, start is left untouched.
template <typename D>
QString around(const QString& s, int x, D isDelim, int* start = nullptr)
{
    if (x < 0 || x > s.size())
        return QString();
    int e = x;
    while (e < s.size() && !isDelim(s[e]))
        ++e;
    int b = x;
    while (b - 1 >= 0 && !isDelim(s[b - 1]))
        --b;
    if (start)
        *start = b;
    return s.mid(b, e - b);
}

// Used for the caret only: FullWordAtXY splits at blanks alone, so the two can return different
// text for the same position.
bool isFullWordDelimiter(QChar c)
{
    return QStringLiteral(" '\"().").contains(c);
}

// An opening bracket, a dot or a comma does not end this token: with the caret on the "a" of "x =
// foo(a.b);" the result is "foo(a.b".
bool isCursorTokenDelimiter(QChar c)
{
    return QStringLiteral(" '\");").contains(c);
}
} // namespace

// Brackets and operators such as "(" or "=" are not in the fixed set, so they end a word only when
// the styler names them.
bool TScrCustomMemo::IsWordDelimiter(QChar c) const
{
    static const QString base = QStringLiteral(" !\"',.;?`") + QChar(0x00B4);
    if (base.contains(c))
        return true;
    // the styler's word boundaries count too while it is in use
    return m_styler && UseStyler && m_styler->AllStyles().IsWordBoundary(c);
}

// A fixed set that does not depend on the styler, so tokens split the same way whether or not a
// styler is in use.
bool TScrCustomMemo::IsTokenDelimiter(QChar c) const
{
    static const QString set = QStringLiteral(" ()[],.:;\"'=`") + QChar(0x00B4);
    return set.contains(c);
}

QString TScrCustomMemo::WordAtXY(int x, int y) const
{
    if (y < 0 || y >= LineCount())
        return QString();
    return around(Line(y), x, [this](QChar c) { return IsWordDelimiter(c); });
}

QString TScrCustomMemo::FullWordAtXY(int x, int y) const
{
    if (y < 0 || y >= LineCount())
        return QString();
    return around(Line(y), x, [](QChar c) { return c == QLatin1Char(' '); });
}

QString TScrCustomMemo::TokenAtXY(int x, int y) const
{
    if (y < 0 || y >= LineCount())
        return QString();
    return around(Line(y), x, [this](QChar c) { return IsTokenDelimiter(c); });
}

// Not const, because a caret line below the last line is first pulled back to the last one.
// Callers must run this before they read m_curY; on false they must not ask for the caret's line.
bool TScrCustomMemo::CaretOnText()
{
    if (IsEmpty())
        return false;
    if (m_curY >= LineCount())
        SetCurY(LineCount() - 1);
    return m_curY >= 0;
}

QString TScrCustomMemo::WordAtCursor()
{
    QString word;
    WordAtCursorPos(word);
    return word;
}

// Returns the 1-based column of the word's start, or 0 without text or with the caret beyond the
// line's end. In "foo bar" with the caret at 5 the word is "bar" and the result 5. Between two
// delimiters the result is still the caret's column plus 1, so callers test the word for being
// empty, not the number.
int TScrCustomMemo::WordAtCursorPos(QString& word)
{
    word.clear();
    if (!CaretOnText())
        return 0;
    int b = 0;
    word = around(Line(m_curY), m_curX, [this](QChar c) { return IsWordDelimiter(c); }, &b);
    // The size check is needed because b is still 0 when the column was rejected, which would
    // otherwise read as a word at column 1.
    return m_curX <= Line(m_curY).size() ? b + 1 : 0;
}

// Takes only the part left of the caret: in "foobar" with the caret at 3 the result is "foo".
QString TScrCustomMemo::WordBeforeCursor()
{
    if (!CaretOnText())
        return QString();
    const QString l = Line(m_curY);
    if (m_curX > l.size())
        return QString();
    int b = m_curX;
    while (b > 0 && !IsWordDelimiter(l[b - 1]))
        --b;
    return l.mid(b, m_curX - b);
}

QString TScrCustomMemo::WordTillCursor()
{
    if (!CaretOnText())
        return QString();
    const QString l = Line(m_curY);
    if (m_curX > l.size())
        return QString();
    int b = m_curX;
    while (b > 0 && !IsTokenDelimiter(l[b - 1]))
        --b;
    return l.mid(b, m_curX - b);
}

// The result is 0-based, unlike that of WordAtCursorPos. It equals the caret column when there is
// no word to complete.
int TScrCustomMemo::CompletionWordStart()
{
    if (!CaretOnText())
        return 0;
    const QString l = Line(m_curY);
    // beyond the line's end only blanks stand before the caret: no word
    if (m_curX > l.size())
        return m_curX;
    int b = m_curX;
    while (b > 0 && !IsCompletionWordDelimiter(l[b - 1]))
        --b;
    return b;
}

QString TScrCustomMemo::CompletionWordBeforeCursor()
{
    if (!CaretOnText() || m_curX > Line(m_curY).size())
        return QString();
    const int b = CompletionWordStart();
    return Line(m_curY).mid(b, m_curX - b);
}

// On a word character the word is selected; anywhere else the line's node is expanded, provided
// folding is on. A caret outside the text is ignored here, not moved as CaretOnText would.
void TScrCustomMemo::DoubleClickAtCursor()
{
    if (IsEmpty() || m_curY < 0 || m_curY >= LineCount())
        return;
    const QString s = Line(m_curY);
    if (m_curX >= 0 && m_curX < s.size() && !IsWordDelimiter(s[m_curX])) {
        if (IsNode(m_curY) && !GetExpandNode(m_curY) && HasRegionCaption(m_curY))
            SetExpandNode(m_curY, true);
        int b = m_curX;
        while (b > 0 && !IsWordDelimiter(s[b - 1]))
            --b;
        int e = m_curX;
        while (e < s.size() && !IsWordDelimiter(s[e]))
            ++e;
        ClearSelection();
        SelStartX = b;
        SelStartY = m_curY;
        SelEndX = e;
        SelEndY = m_curY;
        SetCurX(e);
        m_prevSelX = e;
        m_prevSelY = m_curY;
        if (OnSelectionChange)
            OnSelectionChange();
        return;
    }
    if (!m_foldingEnabled)
        return;
    // The line loses its trailing blanks and the caret goes to its end. The
    // cut is an undo step, as every change of the text is: the history
    // replays recorded changes and must see them all.
    if (AutoExpand)
        SetCurX(int(TrimmedLine(m_curY, true).size()));
    SetExpandNode(m_curY, true);
}

// The 1-based start is turned back into a column: p = 5 and "bar" select columns 4 to 7. With no
// word at the caret the present selection stays.
void TScrCustomMemo::SelectWordAtCursor()
{
    QString w;
    const int p = WordAtCursorPos(w);
    if (w.isEmpty())
        return;
    SelStartX = p - 1;
    SelStartY = m_curY;
    SelEndX = p - 1 + int(w.size());
    SelEndY = m_curY;
    if (OnSelectionChange)
        OnSelectionChange();
}

QString TScrCustomMemo::FullWordAtCursor()
{
    if (!CaretOnText())
        return QString();
    return around(Line(m_curY), m_curX, isFullWordDelimiter);
}

QString TScrCustomMemo::TokenAtCursor()
{
    if (!CaretOnText())
        return QString();
    return around(Line(m_curY), m_curX, isCursorTokenDelimiter);
}
