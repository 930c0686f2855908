// Editor model timings on a generated Pascal script: loading with the first
// screen styled and folded, typing with 60 rows restyled, AutoCodeFold, row
// mapping with 100 collapsed regions and counting a common word.
// Usage: editor_model_bench [lines...] (default 50000 and 100000).
#include "editor/model/memo.h"
#include "generated_script.h"
#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Converting to a double-based duration keeps the fraction of a millisecond, which the per-key
// figures need.
double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Takes display rows, not text lines, so folded text above or inside the range is mapped
// correctly. The segments are thrown away: asking for them is the work being timed. Rows past the
// end of the text stop the loop.
void styleRows(TScrCustomMemo& m, int top, int rows)
{
    for (int r = 0; r < rows; ++r) {
        const int line = m.VisIndexToLineIndex(top + r);
        if (line >= m.LineCount())
            break;
        (void)m.LineTextSegments(line);
    }
}

void run(int lineCount)
{
    const QString text = bench::generateScript(lineCount).join(QStringLiteral("\r\n"));
    editor::TScrPascalMemoStyler styler;
    // loading twice: the first load in a process also pays for fresh memory
    double load[2] = {0, 0}, setText[2] = {0, 0};
    // Declared outside the loop because the memo of the second pass is the one that all later
    // measurements use.
    std::unique_ptr<TScrCustomMemo> memo;
    for (int pass = 0; pass < 2; ++pass) {
        memo = std::make_unique<TScrCustomMemo>();
        memo->SetViewport(60, 120);
        memo->SetSyntaxStyles(&styler);
        const auto t0 = Clock::now();
        memo->SetText(text);
        setText[pass] = msSince(t0);
        // The clock is not restarted here, so the load figure includes the time already stored in
        // setText.
        memo->SetCodeFoldingEnabled(true);
        styleRows(*memo, 0, 60);
        load[pass] = msSince(t0);
    }
    TScrCustomMemo& m = *memo;
    auto t0 = Clock::now();

    // typing in the middle of the text, 60 rows around the caret restyled each time
    const int line = m.LineCount() / 2;
    m.SetTopLine(line - 30);
    m.SetCursor(4, line);
    std::vector<double> typing;
    static const QString keys = QStringLiteral("abc {x} 'q' (* y *) ");
    for (int i = 0; i < 1000; ++i) {
        // The 20 keys repeat 50 times, opening and closing both comment forms and a string, so the
        // text after the caret keeps changing its style.
        QChar c = keys[i % keys.size()];
        t0 = Clock::now();
        m.KeyPress(c);
        // The caret's row is looked up again after each key, inside the timed stretch, and the 60
        // rows start 30 above it.
        styleRows(m, m.LineIndexToVisIndex(line) - 30, 60);
        typing.push_back(msSince(t0));
    }
    std::sort(typing.begin(), typing.end());
    const double median = typing[typing.size() / 2];
    const double p99 = typing[typing.size() * 99 / 100];

    t0 = Clock::now();
    m.AutoCodeFold();
    const double fold = msSince(t0);

    // collapse 100 regions spread over the text
    std::vector<int> nodes;
    for (int i = 0; i < m.LineCount(); ++i)
        if (m.IsNode(i) && m.GetNodeEndLine(i) > i && !m.Lines().GetLineProp(i)->HasParent)
            nodes.push_back(i);
    // With 950 nodes the step is 9 and the loop stops at its 100th collapse, index 891. Below 100
    // nodes the division gives 0; the minimum of 1 keeps the loop from collapsing the first node
    // over and over.
    const size_t step = std::max<size_t>(nodes.size() / 100, 1);
    int collapsed = 0;
    t0 = Clock::now();
    for (size_t i = 0; i < nodes.size() && collapsed < 100; i += step, ++collapsed)
        m.SetExpandNode(nodes[i], false); // each rebuilds the row index
    const double collapsing = msSince(t0);
    // Read after collapsing, so that the row numbers made below stay within the folded view.
    const int rows = m.VisibleRowCount();
    long long sink = 0;
    const int mappings = 100000;
    t0 = Clock::now();
    for (int i = 0; i < mappings; ++i) {
        // Jumps about instead of walking down: with 50,000 rows it visits 0, 7919, 15838, and the
        // eighth pass wraps to 5433.
        const int row = int((long long)i * 7919 % rows);
        sink += m.LineIndexToVisIndex(m.VisIndexToLineIndex(row));
    }
    // Each pass makes two mapping calls, so 20 ms in total would be 0.1 us per call.
    const double mapUs = msSince(t0) * 1000.0 / (2.0 * mappings);

    m.SetCursor(0, 0);
    m.ClearSelection();
    t0 = Clock::now();
    const int count = m.FindTextCount(QStringLiteral("begin"), TFindOptions{frDown});
    const double find = msSince(t0);

    std::printf("%d lines:\n", m.LineCount());
    std::printf("  load with first screen styled and folded  %8.1f ms first, %.1f ms again (setting the text %.1f / %.1f ms)\n",
                load[0], load[1], setText[0], setText[1]);
    std::printf("  typing with 60 rows restyled  median %6.3f ms, p99 %6.3f ms\n", median, p99);
    std::printf("  AutoCodeFold                              %8.1f ms\n", fold);
    std::printf("  collapsing %d regions (row index rebuilt each time) %6.1f ms\n", collapsed, collapsing);
    std::printf("  row mapping (per call)                    %8.3f us\n", mapUs);
    std::printf("  counting 'begin' (%d found)            %8.1f ms\n", count, find);
    // Reading the sum gives the mapping results a use, so the optimizer cannot drop them.
    if (sink == 42)
        std::printf(" ");
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    // Any argument replaces both default sizes.
    if (sizes.empty())
        sizes = {50000, 100000};
    for (int n : sizes)
        run(n);
    return 0;
}
