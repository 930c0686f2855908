// Block words: the matching pair around the caret and the block lines.
#include "editor/model/memo.h"

namespace {
bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}
} // namespace

// Gives the 1-based column where the first comment on the line opens, or 0 for none, so callers
// test c == 0 before comparing columns.
int TScrCustomMemo::CommentStartOf(const QString& t) const
{
    const TLexVocabulary* v = Vocabulary();
    if (!v)
        return 0;
    int best = 0;
    for (const auto& c : v->MultiComments) {
        const int p = int(t.indexOf(c.Left, 0, Qt::CaseInsensitive)) + 1;
        if (p > 0 && (best == 0 || p < best))
            best = p;
    }
    if (best > 0)
        return best;
    // Line comment markers are looked up only when no block comment opener was found on the line.
    for (const QString& lc : v->LineComments) {
        const int p = int(t.indexOf(lc)) + 1;
        if (p > 0 && (best == 0 || p < best))
            best = p;
    }
    return best;
}

// Searches the first occurrence of word and leaves its 1-based column in pos, or 0 when it is
// rejected. The comparison is case-sensitive, so callers pass both strings in upper case.
int TScrCustomMemo::FindBlockWord(const QString& word, const QString& text, int& pos) const
{
    pos = int(text.indexOf(word)) + 1;
    // indexOf finds an empty word at index 0, which would pass as a hit in column 1 without this
    // test.
    if (word.isEmpty() || pos == 0)
        return pos = 0;
    // Index of the character just behind the word: BEGIN in "  BEGIN X" has pos 3, so after is 7,
    // and text[pos - 2] is the character just before the word.
    const int after = pos - 1 + int(word.size());
    if ((pos >= 2 && !IsWordDelimiter(text[pos - 2])) || (after < text.size() && !IsWordDelimiter(text[after])))
        return pos = 0;
    bool before = false, behind = false;
    for (int i = pos - 2; i >= 0 && !before; --i)
        before = isQuote(text[i]);
    for (int i = after; i < text.size() && !behind; ++i)
        behind = isQuote(text[i]);
    if (before && behind)
        return pos = 0; // inside a string
    return pos;
}

// On a hit in a comma-separated list, words is overwritten with the entry found, so that callers
// can take its length. They must therefore pass a copy. The order of the list decides which entry
// wins, not the position in text.
int TScrCustomMemo::FindBlockWordInList(QString& words, const QString& text, int& pos, int maxEntries) const
{
    if (!words.contains(QLatin1Char(',')))
        return FindBlockWord(words, text, pos);
    const QStringList list = words.split(QLatin1Char(','));
    for (int i = 0; i < list.size() && i < maxEntries; ++i) {
        const QString w = list[i].trimmed();
        if (FindBlockWord(w, text, pos) > 0) {
            words = w;
            return pos;
        }
    }
    return pos = 0;
}

void TScrCustomMemo::SetBlockBrackets(bool v)
{
    if (v == m_blockBrackets)
        return;
    m_blockBrackets = v;
    // Switching off leaves the old entries in m_blockLines, as UpdateBlockLines returns early;
    // VisibleBlockBrackets tests the flag itself.
    UpdateBlockLines();
}

void TScrCustomMemo::UpdateBlockLines()
{
    if (!m_blockBrackets)
        return;
    m_blockLines.clear();
    if (!m_styler)
        return;
    const QString s0 = m_styler->BlockStart.toUpper(), e0 = m_styler->BlockEnd.toUpper();
    if (s0.isEmpty() || e0.isEmpty())
        return;
    // Entries are added in ascending line order, with a start before an end of the same line.
    // VisibleBlockBrackets pairs them by that order alone.
    for (int i = 0; i < LineCount(); ++i) {
        const QString t = Line(i).toUpper();
        QString s = s0, e = e0;
        int p = 0;
        const int c = CommentStartOf(t);
        if (FindBlockWordInList(s, t, p, 3) > 0 && (c == 0 || c >= p))
            m_blockLines.push_back({p, true, i});
        if (FindBlockWordInList(e, t, p) > 0 && (c == 0 || c >= p))
            m_blockLines.push_back({p, false, i});
    }
}

std::vector<TScrCustomMemo::TBlockBracket> TScrCustomMemo::VisibleBlockBrackets() const
{
    std::vector<TBlockBracket> r;
    if (!m_blockBrackets)
        return r;
    for (size_t b = 0; b < m_blockLines.size(); ++b) {
        const TBlockDef& start = m_blockLines[b];
        // Starts above the view are kept because their bracket may reach into it, so the result
        // can also hold brackets that end above the top line.
        if (!start.FIsBegin || start.FLine >= m_topLine + m_visibleRows)
            continue;
        int starts = 0, ends = 0;
        for (size_t k = b + 1; k < m_blockLines.size(); ++k) {
            if (m_blockLines[k].FIsBegin) {
                ++starts;
                continue;
            }
            // An end belongs to this start once every nested start has been closed. For begin,
            // begin, end, end the outer start sees starts 1, ends 0 at the first end and 1, 1 at
            // the second, which it takes. A start without an end yields no bracket.
            if (starts == ends) {
                editor::TColor color = editor::clRed;
                // The colour follows the number of nested blocks closed on the way: an innermost
                // block gets entry 0, and the index wraps round at the end of the list.
                if (!BlockLineColors.empty())
                    color = BlockLineColors[size_t(ends) % BlockLineColors.size()];
                r.push_back({start.FLine, start.FIndent, m_blockLines[k].FLine, color});
                break;
            }
            ++ends;
        }
    }
    return r;
}

void TScrCustomMemo::CursorChanged()
{
    // The pair is updated first, so the handler already finds the new selection fields.
    MatchBlockPair();
    if (OnCursorChange)
        OnCursorChange();
}

void TScrCustomMemo::MatchBlockPair()
{
    if (m_styler && LineCount() > 0) {
        const QString s0 = m_styler->BlockStart.toUpper(), e0 = m_styler->BlockEnd.toUpper();
        if (!s0.isEmpty() && !e0.isEmpty()) {
            const int lastRow = m_topLine + m_visibleRows;
            // forward: the end of the block
            int d = 0, level = 0;
            bool foundEnd = false, foundStart = false;
            if (m_curY >= 0 && m_curY < LineCount()) {
                const QString t = Line(m_curY).toUpper();
                QString s = s0;
                int p = 0;
                const int c = CommentStartOf(t);
                // Depth at which the wanted end is reached. With a start word on the caret line,
                // that word raises d to 1 and its end brings it back to 0; otherwise the first
                // unmatched end takes d to -1.
                level = (FindBlockWordInList(s, t, p) > 0 && (c == 0 || c >= p)) ? 0 : -1;
            }
            for (int line = m_curY; line <= lastRow && line < LineCount() && !foundEnd; ++line) {
                QString t = Line(line).toUpper();
                // Fresh copies for each line, because the list search narrows them to the word it
                // found.
                QString s = s0, e = e0;
                int cut = 0; // columns removed from the front of t
                for (;;) {
                    int ps = 0, pe = 0;
                    FindBlockWordInList(s, t, ps);
                    FindBlockWordInList(e, t, pe);
                    if (ps <= 0 && pe <= 0)
                        break;
                    const int c = CommentStartOf(t);
                    if (ps > 0 && (ps < pe || pe == 0) && (c == 0 || c > ps))
                        ++d;
                    if (pe > 0 && (pe < ps || ps == 0) && (c == 0 || c > pe))
                        --d;
                    if (pe > 0 && d == level && (c == 0 || c > pe + int(e.size()))) {
                        // The BS fields take the place of the end word and the BE fields that of
                        // the start word. The previous line is saved before it is overwritten.
                        BSOldSelLine = BSSelLine;
                        BSSelLine = line;
                        // Adding cut turns the column in the shortened text into a 0-based one in
                        // the full line. In "END; END" the first pass cuts 4 characters, the
                        // second finds pe 2, and 4 + 2 - 1 gives 5.
                        BSSelStart = cut + pe - 1;
                        BSSelLen = int(e.size());
                        foundEnd = true;
                        break;
                    }
                    if (pe <= 0)
                        break;
                    // As pe is 1-based, this also drops the character behind the word; the min
                    // covers a word that ends the line.
                    const int n = std::min(int(t.size()), pe + int(e.size()));
                    t.remove(0, n);
                    cut += n;
                }
            }
            // backward: the start of the block
            d = 0;
            // Mirror of the forward search: ends raise d and starts lower it. An end word on the
            // caret line makes 0 the target, otherwise the first unmatched start is reached at -1.
            int level2 = -1;
            {
                QString e = e0;
                int p = 0;
                if (m_curY < LineCount() && FindBlockWordInList(e, Line(m_curY).toUpper(), p) > 0)
                    level2 = 0;
            }
            for (int line = std::min(m_curY, LineCount() - 1); line >= m_topLine && line >= 0 && !foundStart; --line) {
                QString t = Line(line).toUpper();
                QString s = s0, e = e0;
                int cut = 0;
                for (;;) {
                    int ps = 0, pe = 0;
                    FindBlockWordInList(e, t, pe);
                    FindBlockWordInList(s, t, ps);
                    if (ps <= 0 && pe <= 0)
                        break;
                    const int c = CommentStartOf(t);
                    if (pe > 0 && (pe < ps || ps == 0) && (c == 0 || c > pe))
                        ++d;
                    if (ps > 0 && (ps < pe || pe == 0) && (c == 0 || c > ps))
                        --d;
                    if (ps > 0 && d == level2 && (c == 0 || c > ps + int(s.size()))) {
                        BEOldSelLine = BESelLine;
                        BESelLine = line;
                        BESelStart = cut + ps - 1;
                        BESelLen = int(s.size());
                        foundStart = true;
                        break;
                    }
                    if (pe <= 0)
                        break;
                    const int n = std::min(int(t.size()), pe + int(e.size()));
                    t.remove(0, n);
                    cut += n;
                }
            }
            // Both halves are needed. If either word lies outside the searched rows, the half
            // already stored is cleared too, so no single word stays marked.
            if (!foundEnd || !foundStart) {
                BSSelLine = BSSelStart = BSSelLen = -1;
                BESelLine = BESelStart = BESelLen = -1;
            }
        }
    }
}
