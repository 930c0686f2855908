// Word wrap as a mapping between whole lines and display lines: the buffer
// keeps whole lines, so marks, fold flags, states and undo stay with them.
#include "editor/model/memo.h"
#include "platform/rtl/exceptions.h"

void TScrCustomMemo::SetWordWrap(TWordWrapStyle v)
{
    if (v == m_wordWrap)
        return;
    m_wordWrap = v;
    m_wrapValid = false;
}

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

std::vector<int> TScrCustomMemo::WrapColumns(const QString& text, int width)
{
    std::vector<int> starts{0};
    const int n = int(text.size());
    if (width <= 0 || n <= width)
        return starts;
    auto isBreak = [&](int i) {
        const QChar c = text[i];
        if (c == QLatin1Char('/'))
            return i == 0 || text[i - 1] != QLatin1Char(':');
        return c == QLatin1Char(' ') || c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('-');
    };
    int start = 0;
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
        if (head == start)
            head = start + width; // no chunk fits: a hard cut
        start = head;
        starts.push_back(start);
    }
    return starts;
}

void TScrCustomMemo::BuildWrap() const
{
    m_wrapValid = true;
    m_wrapFirst.clear();
    if (m_wordWrap == editor::wwNone)
        return;
    const int width = WrapWidth();
    m_wrapFirst.reserve(size_t(LineCount()) + 1);
    int display = 0;
    for (int i = 0; i < LineCount(); ++i) {
        m_wrapFirst.push_back(display);
        const int len = int(m_lines->Get(i).size());
        display += (width <= 0 || len <= width) ? 1 : int(WrapColumns(m_lines->Get(i), width).size());
    }
    m_wrapFirst.push_back(display);
}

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

bool TScrCustomMemo::IsWrappedLine(int displayIndex) const
{
    if (m_wordWrap == editor::wwNone || displayIndex <= 0 || displayIndex >= DisplayLineCount())
        return false;
    const int line = GetWrappedLineIndex(displayIndex);
    return m_wrapFirst[size_t(line)] != displayIndex;
}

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
        const int a = std::max(seg.Start, start), b = std::min(seg.Start + seg.Length, end);
        if (b > a)
            out.push_back(ColourSegment({a, b - a, seg.Style}, text));
    }
    return out;
}
