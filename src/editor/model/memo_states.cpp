// Line states cached on the lines, and the rescan after an edit.
#include "editor/model/memo.h"

// Keeps the pointer, not a copy, so the vocabulary must outlive its use here. The cache is cleared
// even for the same pointer, because StylerChanged refills its vocabulary in place.
void TScrCustomMemo::SetVocabulary(const TLexVocabulary* vocab)
{
    m_vocab = vocab;
    ClearCachedStyles();
}

// A cached style is the scanner's state at the start of the line, before its own text is scanned.
// On false, out is left untouched.
bool TScrCustomMemo::GetCachedStyle(int line, TStyle& out) const
{
    const TLineProp* p = m_lines->GetLineProp(line);
    if (!p || !p->CachedStyle)
        return false;
    out = p->Style;
    return true;
}

void TScrCustomMemo::SetCachedStyle(int line, const TStyle& s)
{
    TLineProp* p = m_lines->GetLineProp(line);
    if (!p)
        return;
    p->Style = s;
    p->CachedStyle = true;
    // An upper bound for cached lines, which Restyle uses to stop early. ClearCachedStylesRange
    // does not lower it, so the line it names may no longer be cached.
    m_maxCachedLine = std::max(m_maxCachedLine, line);
}

void TScrCustomMemo::ClearCachedStyles()
{
    for (int i = 0; i < LineCount(); ++i)
        m_lines->GetLineProp(i)->CachedStyle = false;
    m_maxCachedLine = -1;
}

void TScrCustomMemo::ClearCachedStylesRange(int first, int last)
{
    for (int i = std::max(first, 0); i <= last && i < LineCount(); ++i)
        m_lines->GetLineProp(i)->CachedStyle = false;
}

TStyle TScrCustomMemo::GetLineStyle(int row)
{
    const TLexVocabulary* v = Vocabulary();
    if (!v || LineCount() == 0)
        return TStyle();
    // A row equal to LineCount() is allowed and gives the state after the last line, which has no
    // line to be cached on.
    row = std::min(row, LineCount());
    int start = row - 1;
    TStyle s;
    while (start >= 0 && !GetCachedStyle(start, s))
        --start;
    if (start < 0) {
        start = 0;
        s = TStyle();
    }
    for (int l = start; l < row; ++l) {
        // a checkpoint on every twentieth non-empty line bounds later scans
        if (l % 20 == 0 && !m_lines->Get(l).isEmpty() && !m_lines->GetLineProp(l)->CachedStyle)
            SetCachedStyle(l, s);
        if (!m_lines->Get(l).isEmpty())
            s = ScanLineState(*v, s, m_lines->Get(l));
    }
    if (row < LineCount())
        SetCachedStyle(row, s);
    return s;
}

void TScrCustomMemo::Restyle(int from, int to)
{
    m_lastRescan = 0;
    const TLexVocabulary* v = Vocabulary();
    if (!v || from > m_maxCachedLine)
        return; // nothing cached at or after the change: nothing can be stale
    from = std::max(from, 0);
    if (from >= LineCount())
        return;
    // the start state of the changed line comes from the lines above it
    m_lines->GetLineProp(from)->CachedStyle = false;
    TStyle s = GetLineStyle(from);
    for (int i = from; i + 1 < LineCount(); ++i) {
        s = ScanLineState(*v, s, m_lines->Get(i));
        ++m_lastRescan;
        const int next = i + 1;
        // Up to line to the text itself has changed, so a matching state there proves nothing
        // about the lines below. Past it, agreement ends the scan.
        if (next > to) {
            TStyle cached;
            if (GetCachedStyle(next, cached)) {
                if (cached == s)
                    break; // the state agrees again: the rest is still right
            } else if (next > m_maxCachedLine) {
                break;
            }
        }
        SetCachedStyle(next, s);
    }
}

std::vector<TLexSegment> TScrCustomMemo::LineSegments(int line)
{
    std::vector<TLexSegment> out;
    if (line < 0 || line >= LineCount())
        return out;
    const TLexVocabulary* v = Vocabulary();
    if (!v) {
        if (!Line(line).isEmpty())
            out.push_back({0, int(Line(line).size()), TStyle()});
        return out;
    }
    TStyle s;
    if (!GetCachedStyle(line, s))
        s = GetLineStyle(line);
    TokenizeLine(*v, s, m_lines->Get(line), out);
    if (!HighlightText.isEmpty())
        MarkHighlights(m_lines->Get(line), out);
    return out;
}

void TScrCustomMemo::MarkHighlights(const QString& text, std::vector<TLexSegment>& segs) const
{
    // the matches of HighlightText, cut out of the segments they fall in
    std::vector<std::pair<int, int>> matches;
    const Qt::CaseSensitivity cs = HighlightCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int n = int(HighlightText.size());
    // The search resumes behind each hit, so "aa" in "aaa" matches once. An empty HighlightText
    // would never advance; LineSegments checks for that first.
    for (int p = int(text.indexOf(HighlightText, 0, cs)); p >= 0; p = int(text.indexOf(HighlightText, p + n, cs))) {
        if (HighlightWholeWord && ((p > 0 && !IsWordDelimiter(text[p - 1]))
                                   || (p + n < text.size() && !IsWordDelimiter(text[p + n]))))
            continue;
        matches.push_back({p, p + n});
    }
    if (matches.empty())
        return;
    std::vector<TLexSegment> out;
    for (const TLexSegment& seg : segs) {
        int a = seg.Start;
        const int end = seg.Start + seg.Length;
        // A segment over columns 0 to 10 with a match at 3 to 5 becomes parts of length 3, 2 and
        // 5, the middle one highlighted.
        while (a < end) {
            // the next boundary: a match start or end inside the segment
            int b = end;
            bool inMatch = false;
            for (const auto& [ms, me] : matches) {
                if (a >= ms && a < me) {
                    inMatch = true;
                    b = std::min(b, me);
                    break;
                }
                if (ms > a && ms < b)
                    b = ms;
            }
            TLexSegment part{a, b - a, seg.Style};
            part.Style.isHighlight = inMatch;
            out.push_back(part);
            a = b;
        }
    }
    segs.swap(out);
}
