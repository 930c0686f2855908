// Find, count and replace over the lines, in the two option families.
#include "editor/model/memo.h"
#include "editor/model/textmatch.h"

namespace {

// Decides where a word ends for wholeWordAt. Characters outside the ASCII letters, digits, the
// underscore and the accented list count as word boundaries.
bool isWordChar(QChar c)
{
    static const QString accented = QString::fromUtf8("àáâäèéêëìíîïòóôöùúûü");
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || u == '_' || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
           || accented.contains(c);
}

// Both ends of the string count as boundaries, and they are tested first so that no index runs
// outside it. In "concat", "cat" at index 3 is refused because "n" stands before it.
bool wholeWordAt(const QString& part, int idx, int len)
{
    return (idx == 0 || !isWordChar(part[idx - 1])) && (idx + len >= part.size() || !isWordChar(part[idx + len]));
}

// 0-based index of s in part, -1 when none; continueOnReject searches on
// after a match that is no whole word (downward only).
int matchInLine(const QString& part, const QString& s, bool down, bool matchCase, bool wholeWord, bool continueOnReject)
{
    const QString p = matchCase ? part : part.toLower();
    const QString t = matchCase ? s : s.toLower();
    // An upward search looks at the last occurrence alone; if that is no whole word, the line
    // gives no match.
    if (!down) {
        const int idx = int(p.lastIndexOf(t));
        if (idx < 0 || (wholeWord && !wholeWordAt(p, idx, int(t.size()))))
            return -1;
        return idx;
    }
    int from = 0;
    for (;;) {
        const int idx = int(p.indexOf(t, from));
        if (idx < 0)
            return -1;
        if (!wholeWord || wholeWordAt(p, idx, int(t.size())))
            return idx;
        if (!continueOnReject)
            return -1;
        // Goes on behind the rejected match. Looking for "cat" in "catalog cat", index 0 is
        // refused because an "a" follows, the search resumes at 4 and finds index 8.
        from = idx + int(t.size()) + 1;
        if (from > p.size())
            return -1;
    }
}

} // namespace

// Takes a 1-based start and skips leading delimiters. count is the number of characters consumed,
// skipped ones included, so the token begins at start - 1 + count minus its length. The delimiter
// that ends the token is left for the next call. An empty result with a count above 0 means that
// just delimiters were left.
QString TScrCustomMemo::GetNextToken(const QString& s, int start, int& count) const
{
    QString r;
    count = 0;
    for (int i = start - 1; i < s.size(); ++i) {
        if (IsTokenDelimiter(s[i])) {
            if (!r.isEmpty())
                break;
            ++count;
        } else {
            r += s[i];
            ++count;
        }
    }
    return r;
}

// Searches line by line from the caret's line until the text runs out, and uses the selection as
// its memory of where the last match was. A find selects the match, puts the caret at its start
// and returns its offset, or -1. In count mode the matches are reported and counted instead, and
// the selection ends at 0.
int TScrCustomMemo::SearchText(const QString& s, TFindOptions o, bool countMode)
{
    if (s.isEmpty())
        return -1;
    const bool down = o.Flags & frDown;
    int result = countMode ? 0 : -1;
    int l = m_curY;
    for (;;) {
        if (l < 0 || l >= LineCount()) {
            SelStartX = SelStartY = SelEndX = SelEndY = 0;
            break;
        }
        const QString t = Line(l);
        QString part = t;
        int offset = 0;
        bool skip = false;
        // On the selected line the search resumes behind the selection when going down, and before
        // it when going up. An empty selection gives no such limit upward, so the caret does.
        if (SelStartY == l && SelEndY == l) {
            if (down) {
                if (SelEndX >= t.size())
                    skip = true;
                else {
                    part = t.mid(SelEndX);
                    offset = SelEndX;
                }
            } else {
                const bool empty = SelStartX == SelEndX || (SelStartX <= 0 && SelEndX <= 0);
                part = t.left(empty ? m_curX : SelStartX);
            }
        }
        const int p = skip ? -1 : matchInLine(part, s, down, o.Flags & frMatchCase, o.Flags & frWholeWord, true);
        if (p < 0) {
            l += down ? 1 : -1;
            continue;
        }
        const int c = offset + p;
        if (!countMode) {
            SetCurY(l);
            m_curX = c;
            SelStartX = c;
            SelEndX = c + int(s.size());
            SelStartY = SelEndY = l;
            m_prevSelX = SelEndX;
            m_prevSelY = l;
            return TextFromPos(c, l);
        }
        if (OnTextFound)
            OnTextFound(c + 1, l + 1);
        // l is not advanced: selecting the match makes the next pass continue on the same line
        // behind it. Going down through "a b a" from column 0, "a" is found at 0, then at 1 + 3 =
        // 4, and the third pass leaves the line.
        ++result;
        SelStartX = c;
        SelEndX = c + int(s.size());
        SelStartY = SelEndY = l;
    }
    return result;
}

int TScrCustomMemo::SearchTextEx(const QString& s, TFindOptionsEx o, bool countMode)
{
    if (s.isEmpty())
        return -1;
    // Counting reports through OnTextFound, which the loop below calls without a test, so a
    // missing handler ends the call here.
    if (countMode && !OnTextFound)
        return -1;
    int result = countMode ? 0 : -1;
    bool down = o.Flags & freDown;
    int first, last;
    // Inside a selection the search ends where the selection ends: a match
    // must end at or before its later corner (endX on line last).
    int endX = -1;
    if (o.Flags & freSelection) {
        first = std::min(SelStartY, SelEndY);
        last = std::max(SelStartY, SelEndY);
        // Picks the column that belongs to the later corner, whichever way the selection was made;
        // on a single line that is the larger one.
        endX = SelStartY < SelEndY ? SelEndX : SelEndY < SelStartY ? SelStartX : std::max(SelStartX, SelEndX);
        down = true;
    } else {
        first = m_curY;
        last = down ? LineCount() - 1 : 0;
        // Collapses the last match to its end, so a downward search continues behind it. Going up,
        // the selection now counts as empty and the caret, left at the start of the last match,
        // sets the limit.
        if (SelStartY == SelEndY)
            SelStartX = SelEndX;
    }
    const bool matchCase = o.Flags & freMatchCase;
    for (int l = first; down ? l <= last : l >= last; l += down ? 1 : -1) {
        if (l < 0 || l >= LineCount())
            break;
        const QString t = Line(l);
        QString part = t;
        int offset = 0;
        bool skip = false;
        if (SelStartY == l && SelEndY == l) {
            if (down) {
                if (SelStartX >= t.size())
                    skip = true;
                else {
                    part = t.mid(SelStartX);
                    offset = SelStartX;
                }
            } else {
                const bool empty = SelStartX == SelEndX || (SelStartX <= 0 && SelEndX <= 0);
                part = t.left(empty ? m_curX : SelStartX);
            }
        } else if (l == first && SelStartX > 0 && down) {
            part = t.mid(SelStartX);
            offset = std::min(SelStartX, int(t.size()));
        }
        // endX is a column of the whole line, but part may already begin at offset. With endX 10
        // and offset 4, six characters remain to be searched.
        if (endX >= 0 && l == last) {
            if (endX <= offset)
                skip = true;
            else
                part = part.left(endX - offset);
        }
        int p = -1;
        int len = int(s.size());
        if (!skip) {
            // An expression is tested against whole tokens, not against any stretch of text. The
            // match is then as long as the token, so len is taken from it and not from s.
            if (o.Flags & freExpression) {
                int pos = 1;
                while (pos <= part.size()) {
                    int count = 0;
                    const QString tok = GetNextToken(part, pos, count);
                    if (count == 0)
                        break;
                    if (!tok.isEmpty() && editor::MatchExpression(s, tok, matchCase)) {
                        // count includes the delimiters skipped before the token; subtracting the
                        // token's length from it leaves exactly those, and pos is 1-based.
                        p = pos - 1 + (count - int(tok.size()));
                        len = int(tok.size());
                        m_matchedText = tok;
                        break;
                    }
                    pos += count;
                }
            } else
                p = matchInLine(part, s, down, matchCase, o.Flags & freWholeWord, false);
        }
        if (p < 0)
            continue;
        const int c = offset + p;
        if (!countMode) {
            SetCurY(l);
            m_curX = c;
            SelStartX = c;
            SelEndX = c + len;
            SelStartY = SelEndY = l;
            m_prevSelX = SelEndX;
            m_prevSelY = l;
            return TextFromPos(c, l);
        }
        OnTextFound(c + 1, l + 1);
        ++result;
    }
    if (countMode)
        SelStartX = SelStartY = SelEndX = SelEndY = 0;
    return result;
}

// Alternates find and replace until nothing more is found. SetSelection leaves a collapsed
// selection behind the new text, so the next search does not look at the replacement: "a a" with
// "a" replaced by "aa" ends as "aa aa" after two rounds.
int TScrCustomMemo::FindAndReplace(const QString& s, const QString& newStr, TFindOptions o)
{
    if (s.isEmpty())
        return 0;
    int count = 0, previous = -1;
    do {
        const int r = FindText(s, o);
        // previous starts at -1, so a first search without a result leaves here, as does one that
        // returns the same offset twice.
        if (r == previous)
            break;
        if (r >= 0) {
            m_curX = std::max(SelStartX, SelEndX);
            SetSelection(newStr);
            ++count;
        }
        previous = r;
    } while (previous != -1);
    return count;
}

int TScrCustomMemo::FindAndReplace(const QString& s, const QString& newStr, TFindOptionsEx o)
{
    if (s.isEmpty())
        return 0;
    // SearchTextEx takes its starting column from SelStartX, so the corners must be in reading
    // order before the first search.
    if (o.Flags & freSelection)
        editor::OrderPositions(SelStartX, SelStartY, SelEndX, SelEndY);
    // The later corner is kept in ex and ey, because each find and each replacement overwrites the
    // selection.
    int ex = SelStartY < SelEndY ? SelEndX : SelStartX;
    int ey = SelStartY < SelEndY ? SelEndY : SelStartY;
    if (o.Flags & freSelection && SelStartY == SelEndY)
        ex = std::max(SelStartX, SelEndX);
    int count = 0, previous = -1, first = -1;
    int lastX = -1, lastY = -1, lastLen = 0;
    int r = -1;
    auto replaceOne = [&] {
        lastX = SelStartX;
        lastY = SelStartY;
        // Read before SetSelection, which moves the selection's end away from the match.
        const int matchEndX = SelEndX, matchEndY = SelEndY;
        m_curX = SelEndX;
        SetSelection(newStr);
        ++count;
        lastLen = int(newStr.size());
        // The selection's end moves with the text the replacement changed
        // before it, so the replace stays inside the selection.
        if (o.Flags & freSelection) {
            // On the same line the distance from the match to the corner is kept. If a match
            // ending at 8 grows by two characters, the caret ends at 10 and a corner at 20 moves
            // to 10 + 12 = 22. On a later line the corner moves just by the lines the replacement
            // added.
            if (ey == matchEndY && ex >= matchEndX) {
                ex = m_curX + (ex - matchEndX);
                ey = m_curY;
            } else if (ey > matchEndY) {
                ey += m_curY - matchEndY;
            }
        }
    };
    do {
        r = FindText(s, o);
        if (r == previous)
            break;
        if (r >= 0) {
            replaceOne();
            SelStartX = SelEndX = m_curX;
            SelStartY = SelEndY = m_curY;
        }
        // Stretches the selection from the caret to the kept corner again, so the next search
        // covers the rest of the original range.
        if (o.Flags & freSelection) {
            SelEndX = ex;
            SelEndY = ey;
        }
        if (first == -1)
            first = r;
        previous = r;
    } while (previous != -1);
    // The second pass covers the text before the starting point. It begins at the top and stops at
    // the first match of the first pass, or a replacement that contains s would be replaced again.
    if (r == -1 && (o.Flags & (freReplaceAll | freWrapAtEnd)) && (o.Flags & freDown) && ey > 0) {
        PlaceCaret(0, 0);
        ClearSelection();
        do {
            r = FindText(s, o);
            if (r == previous || r == first)
                break;
            if (r >= 0)
                replaceOne();
            if (o.Flags & freSelection) {
                SelEndX = ex;
                SelEndY = ey;
            }
            // first lies behind the replacements of this pass and must move with the text. With
            // "cat" replaced by "horse", an offset of 40 becomes 42.
            first += int(newStr.size()) - int(s.size());
            previous = r;
        } while (previous != -1);
    }
    // Leaves the last replacement selected. lastY is still -1 when nothing was replaced, and the
    // selection is then not touched.
    if (lastY >= 0) {
        SelStartX = lastX;
        SelStartY = SelEndY = lastY;
        SelEndX = lastX + lastLen;
    }
    return count;
}

// Returns the offset of the next match from the caret's line on without moving the caret or the
// selection, which the other searches do.
int TScrCustomMemo::FindTextPos(const QString& s, TFindOptions o)
{
    if (s.isEmpty())
        return -1;
    const bool down = o.Flags & frDown;
    const bool matchCase = o.Flags & frMatchCase;
    for (int l = m_curY; l >= 0 && l < LineCount(); l += down ? 1 : -1) {
        const QString t = TrimmedLine(l, false);
        QString part = t;
        int offset = 0;
        if (SelStartY == l && SelEndY == l) {
            if (down) {
                part = t.mid(SelEndX);
                offset = std::min(SelEndX, int(t.size()));
            } else
                part = t.left(SelStartX);
        }
        const QString p = matchCase ? part : part.toLower();
        const QString n = matchCase ? s : s.toLower();
        int idx = int(down ? p.indexOf(n) : p.lastIndexOf(n));
        if (idx >= 0 && (o.Flags & frWholeWord)) {
            // A whole word is stricter here than in wholeWordAt: it needs a blank or the edge of
            // the searched text on both sides, so "cat" in "cat," does not count.
            const bool startOk = idx == 0 || p[idx - 1] == QLatin1Char(' ');
            const int e = idx + int(n.size());
            const bool endOk = e >= p.size() || p[e] == QLatin1Char(' ');
            if (!startOk || !endOk)
                idx = -1;
        }
        if (idx >= 0)
            return TextFromPos(offset + idx, l);
    }
    return -1;
}
