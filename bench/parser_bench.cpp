// Parses a generated Pascal script of about 10,000 lines with the Pascal
// grammar and prints the time the parse takes.
//   parser_bench [lines] [runs]
#include "engine/compiler/parser.h"
#include "engine/pascal/pascal_grammar.h"
#include "generated_script.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Times repeated parses of one generated script by a single parser object, then reports on the
// last result and on the tree the parser holds afterwards, whose nodes are counted recursively,
// root included.
int countNodes(const TNoTerminalNode* node)
{
    int n = 1;
    for (int i = 0; i < node->Nodes().Count(); ++i)
        n += countNodes(node->Nodes().Items(i));
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    const int lineCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;

    TatSyntaxParser parser;
    SetUpPascalParser(parser);
    parser.SetOnExtractRemark([](TatSyntaxParser*, int, int) {});

    // Generating the script and handing it over stay outside the timed loop.
    const QStringList script = bench::generateScript(lineCount);
    parser.SetStrings(script);

    std::vector<double> times;
    TParsingResults result;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Overwritten on each pass, so the printed result and the exit status reflect the last run
        // only.
        result = parser.CheckLanguage();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Sorting a copy keeps times in run order, so its front is still the first run.
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());

    std::printf("script: %lld lines, %lld characters\n", static_cast<long long>(script.size()),
                static_cast<long long>(parser.Input().size()));
    std::printf("result: %s (MaxInputPos %d), effort %d, nodes %d\n",
                result.Result == srCorrect ? "srCorrect" : "not srCorrect", result.MaxInputPos,
                parser.Effort(), countNodes(parser.Node()));
    // With 10 runs the median is sorted[5], the upper of the two middle times, not their average.
    std::printf("parse time: first %.2f ms, best %.2f ms, median %.2f ms (%d runs)\n", times.front(),
                sorted.front(), sorted[sorted.size() / 2], runs);
    return result.Result == srCorrect ? 0 : 1;
}
