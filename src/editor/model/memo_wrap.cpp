// Word wrap as a mapping between whole lines and display lines: the buffer
// keeps whole lines, so marks, fold flags, states and undo stay with them.
#include "editor/model/memo.h"
#include "platform/rtl/exceptions.h"

#include <algorithm>

// Both maps are only marked stale here and are rebuilt by the next query. The hidden-row totals
// depend on the wrapping as well, because they count display rows, and an offset inside the top
// line means nothing under another wrapping.
void TScrCustomMemo::SetWordWrap(TWordWrapStyle v)
{
    if (v == m_wordWrap)
        return;
    m_wordWrap = v;
    m_wrapValid = false;
    m_hiddenRowsValid = false;
    m_topSub = 0;
    if (v == editor::wwClientWidth)
        SetLeftCol(0); // the rows fit the window
}

// A result of 0 or less, as a very narrow window can give, means that lines are not split;
// WrapColumns and BuildWrap both handle it that way.
int TScrCustomMemo::WrapWidth() const
{
    switch (m_wordWrap) {
    case editor::wwClientWidth:
        return m_visibleCols - 1;
    case editor::wwRightMargin:
        return RightMargin;
    default:
        return 0;
    }
}

// Returns the start column of each display row; the first is always 0, so the list is never empty.
// "aaa bbb ccc" at width 5 gives 0, 4, 8: each blank stays at the end of its row. "abcdefgh" at
// width 3 has no break and is cut at 0, 3, 6.
std::vector<int> TScrCustomMemo::WrapColumns(const QString& text, int width)
{
    std::vector<int> starts{0};
    const int n = int(text.size());
    if (width <= 0 || n <= width)
        return starts;
    int start = 0;
    // A "/" breaks unless a ":" precedes it in the rest still to wrap: the
    // first character of a display line has none.
    auto isBreak = [&](int i) {
        const QChar c = text[i];
        if (c == QLatin1Char('/'))
            return i == start || text[i - 1] != QLatin1Char(':');
        return c == QLatin1Char(' ') || c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('-');
    };
    while (n - start > width) {
        // the longest run of whole chunks (each ending in a break character) that fits
        int head = start;
        int i = start;
        for (; i < n; ++i)
            if (isBreak(i)) {
                if (i + 1 - start <= width)
                    head = i + 1;
                else
                    break;
            }
        // Besides cutting, this guarantees that start moves on in every pass; without it the outer
        // loop would not end on a long unbroken word.
        if (head == start)
            head = start + width; // no chunk fits: a hard cut
        start = head;
        starts.push_back(start);
    }
    return starts;
}

// Fills m_wrapFirst with the first display line of each whole line, plus a closing entry holding
// the total. Lines of 1, 3 and 1 rows give 0, 1, 4, 5. Without wrapping the vector stays empty, so
// every reader must check the mode before indexing it.
void TScrCustomMemo::BuildWrap() const
{
    m_wrapValid = true;
    // The hidden-row totals are computed from this map and must be redone after it.
    m_hiddenRowsValid = false;
    m_wrapFirst.clear();
    if (m_wordWrap == editor::wwNone)
        return;
    const int width = WrapWidth();
    m_wrapFirst.reserve(size_t(LineCount()) + 1);
    int display = 0;
    for (int i = 0; i < LineCount(); ++i) {
        m_wrapFirst.push_back(display);
        const int len = int(m_lines->Get(i).size());
        // Lines that fit skip the split. The condition has to agree with the early return in
        // WrapColumns, or the map and the rows shown would differ.
        display += (width <= 0 || len <= width) ? 1 : int(WrapColumns(m_lines->Get(i), width).size());
    }
    m_wrapFirst.push_back(display);
}

// Rows of folded lines are included here; RowCount leaves them out.
int TScrCustomMemo::DisplayLineCount() const
{
    if (m_wordWrap == editor::wwNone)
        return LineCount();
    if (!m_wrapValid)
        BuildWrap();
    return m_wrapFirst.back();
}

int TScrCustomMemo::GetWrappedLineIndex(int displayIndex) const
{
    if (m_wordWrap == editor::wwNone || displayIndex < 0)
        return displayIndex;
    if (!m_wrapValid)
        BuildWrap();
    if (displayIndex >= m_wrapFirst.back())
        return LineCount() + (displayIndex - m_wrapFirst.back());
    // The closing total is kept out of the search, since it does not stand for a line.
    auto it = std::upper_bound(m_wrapFirst.begin(), m_wrapFirst.end() - 1, displayIndex);
    return int(it - m_wrapFirst.begin()) - 1;
}

int TScrCustomMemo::GetLineIndexWrapped(int line) const
{
    if (line < 0 || line >= LineCount())
        return -1;
    if (m_wordWrap == editor::wwNone)
        return line;
    if (!m_wrapValid)
        BuildWrap();
    return m_wrapFirst[size_t(line)];
}

int TScrCustomMemo::GetLineIndexWrappedEnd(int line) const
{
    if (line < 0 || line >= LineCount())
        return -1;
    if (m_wordWrap == editor::wwNone)
        return line;
    if (!m_wrapValid)
        BuildWrap();
    return m_wrapFirst[size_t(line) + 1] - 1;
}

// True only for the second and later rows of a line. The call to DisplayLineCount also makes sure
// the map is built before it is read below.
bool TScrCustomMemo::IsWrappedLine(int displayIndex) const
{
    if (m_wordWrap == editor::wwNone || displayIndex <= 0 || displayIndex >= DisplayLineCount())
        return false;
    const int line = GetWrappedLineIndex(displayIndex);
    return m_wrapFirst[size_t(line)] != displayIndex;
}

// The map gives the line and the row's number within it, and the columns are then computed afresh,
// since the map stores row counts only.
QString TScrCustomMemo::DisplayLine(int displayIndex) const
{
    const int line = GetWrappedLineIndex(displayIndex);
    if (line < 0 || line >= LineCount())
        return QString();
    if (m_wordWrap == editor::wwNone)
        return Line(line);
    const std::vector<int> cols = WrapColumns(Line(line), WrapWidth());
    const size_t k = size_t(displayIndex - m_wrapFirst[size_t(line)]);
    const int start = cols[k];
    const int end = k + 1 < cols.size() ? cols[k + 1] : int(Line(line).size());
    return Line(line).mid(start, end - start);
}

// The index is that of a whole line, not of a display line, and unlike DisplayLine a bad one
// raises an exception.
QString TScrCustomMemo::WrappedLine(int index) const
{
    if (index < 0 || index >= LineCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return Line(index);
}

std::vector<editor::TTextSegment> TScrCustomMemo::DisplayLineSegments(int displayIndex)
{
    const int line = GetWrappedLineIndex(displayIndex);
    if (line < 0 || line >= LineCount())
        return {};
    if (m_wordWrap == editor::wwNone)
        return LineTextSegments(line);
    const std::vector<int> cols = WrapColumns(Line(line), WrapWidth());
    const size_t k = size_t(displayIndex - m_wrapFirst[size_t(line)]);
    const int start = cols[k];
    const int end = k + 1 < cols.size() ? cols[k + 1] : int(Line(line).size());
    std::vector<editor::TTextSegment> out;
    const QString text = Line(line);
    for (const TLexSegment& seg : LineSegments(line)) {
        // Each segment is cut to the row's columns: one covering 2 to 8 on a row covering 5 to 10
        // becomes start 5, length 3. Starts stay columns of the whole line, which is why the whole
        // text is passed along.
        const int a = std::max(seg.Start, start), b = std::min(seg.Start + seg.Length, end);
        if (b > a)
            out.push_back(ColourSegment({a, b - a, seg.Style}, text));
    }
    return out;
}

// ---------------------------------------------------------------- display rows

void TScrCustomMemo::EnsureRowMaps() const
{
    // The wrap map has to come first: building it marks the hidden-row totals stale, and they are
    // counted in its rows.
    if (m_wordWrap != editor::wwNone && !m_wrapValid)
        BuildWrap();
    // An empty m_hiddenRowsAfter tells the row functions that nothing is hidden.
    if (!m_foldingEnabled) {
        m_hiddenRowsAfter.clear();
        m_hiddenRowsValid = false;
        return;
    }
    if (!m_rowIndexValid)
        BuildRowIndex();
    if (m_hiddenRowsValid)
        return;
    m_hiddenRowsValid = true;
    m_hiddenRowsAfter.clear();
    int hidden = 0;
    // Each entry is a running total up to and including its range: ranges hiding 2 and 3 display
    // rows give 2, 5.
    for (const HiddenRange& r : m_hidden) {
        hidden += FirstDisplay(r.Last + 1) - FirstDisplay(r.First);
        m_hiddenRowsAfter.push_back(hidden);
    }
}

int TScrCustomMemo::RowCount() const
{
    EnsureRowMaps();
    const int total = FirstDisplay(LineCount());
    return m_hiddenRowsAfter.empty() ? total : total - m_hiddenRowsAfter.back();
}

int TScrCustomMemo::RowOfLine(int line) const
{
    EnsureRowMaps();
    line = std::clamp(line, 0, LineCount());
    if (m_hiddenRowsAfter.empty())
        return FirstDisplay(line);
    auto it = std::upper_bound(m_hidden.begin(), m_hidden.end(), line,
                               [](int l, const HiddenRange& r) { return l < r.First; });
    if (it == m_hidden.begin())
        return FirstDisplay(line);
    const size_t k = size_t(it - m_hidden.begin()) - 1;
    const HiddenRange& r = m_hidden[k];
    // A hidden line is shown on its node's row, which stands above this range, so only the earlier
    // ranges are subtracted.
    const int before = k > 0 ? m_hiddenRowsAfter[k - 1] : 0;
    if (line <= r.Last)
        return FirstDisplay(r.Node) - before;
    return FirstDisplay(line) - m_hiddenRowsAfter[k];
}

int TScrCustomMemo::LineOfRow(int row, int* sub) const
{
    EnsureRowMaps();
    row = std::max(row, 0);
    int display = row;
    if (!m_hiddenRowsAfter.empty()) {
        // the last collapsed range whose following line starts at or above the row
        size_t lo = 0, hi = m_hidden.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (FirstDisplay(m_hidden[mid].Last + 1) - m_hiddenRowsAfter[mid] <= row)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > 0)
            display = row + m_hiddenRowsAfter[lo - 1];
    }
    int line = display;
    const int total = FirstDisplay(LineCount());
    if (display >= total)
        line = LineCount() + (display - total);
    else if (m_wordWrap != editor::wwNone)
        line = int(std::upper_bound(m_wrapFirst.begin(), m_wrapFirst.end() - 1, display) - m_wrapFirst.begin()) - 1;
    if (sub)
        *sub = line < LineCount() ? display - FirstDisplay(line) : 0;
    return line;
}

// Never empty, even for a line outside the text, so callers may index the first entry unchecked.
std::vector<int> TScrCustomMemo::RowStarts(int line) const
{
    if (m_wordWrap == editor::wwNone || line < 0 || line >= LineCount())
        return {0};
    return WrapColumns(Line(line), WrapWidth());
}

// A column equal to a row's start belongs to that row: with starts 0, 4, 8, column 4 is on the
// second row. Columns beyond the line's end count to its last row.
int TScrCustomMemo::RowOfCell(int col, int line) const
{
    const int first = RowOfLine(line);
    if (m_wordWrap == editor::wwNone || line < 0 || line >= LineCount())
        return first;
    if (m_foldingEnabled && VisIndexToLineIndex(LineIndexToVisIndex(line)) != line)
        return first; // hidden: the node's row
    const std::vector<int> starts = RowStarts(line);
    const int k = int(std::upper_bound(starts.begin(), starts.end(), col) - starts.begin()) - 1;
    return first + std::max(k, 0);
}

int TScrCustomMemo::TopRow() const
{
    const int first = RowOfLine(m_topLine);
    if (m_topSub <= 0)
        return first;
    const int rows = m_topLine < LineCount() ? int(RowStarts(m_topLine).size()) : 1;
    // The line may have fewer rows than when m_topSub was set, so the offset is limited to its
    // last row.
    return first + std::min(m_topSub, rows - 1);
}

void TScrCustomMemo::SetTopRow(int row)
{
    row = std::clamp(row, 0, std::max(RowCount() - 1, 0));
    int sub = 0;
    const int line = std::min(LineOfRow(row, &sub), std::max(LineCount() - 1, 0));
    if (line == m_topLine && sub == m_topSub)
        return;
    m_topLine = line;
    m_topSub = sub;
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

// Moves the caret by display rows, keeping its column within the row.
void TScrCustomMemo::MoveCaretRows(int rows)
{
    const int row = CaretRow();
    const std::vector<int> from = RowStarts(m_curY);
    const int k = row - RowOfLine(m_curY);
    // The offset is counted from the start of the caret's row, not of the line. With starts 0, 4,
    // 8 and the caret at column 6, x is 2, and one row down leads to column 10.
    const int x = m_curX - from[size_t(std::clamp(k, 0, int(from.size()) - 1))];
    const int target = std::clamp(row + rows, 0, std::max(RowCount() - 1, 0));
    int sub = 0;
    const int line = std::min(LineOfRow(target, &sub), std::max(LineCount() - 1, 0));
    const std::vector<int> to = RowStarts(line);
    sub = std::clamp(sub, 0, int(to.size()) - 1);
    int col = to[size_t(sub)] + x;
    // The next row's start already belongs to that row, so the last column usable here is one
    // less. The last row of a line has no such limit.
    if (size_t(sub) + 1 < to.size())
        col = std::min(col, to[size_t(sub) + 1] - 1); // stays on its row
    SetCurY(line);
    if (col != m_curX)
        SetCurX(col);
}
