// The debugger's costs:
//  - a completion request (empty token, the whole vocabulary) at a caret
//    inside the last routine of the generated 2,000-line script: median time;
//  - a loop-heavy script run with a breakpoint set in a routine that is
//    never called, against the same run with no breakpoint: median times
//    and their ratio.
//   debug_bench [runs]
#include "engine/debug/code_insight.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"
#include "generated_script.h"
#include "generated_script_host.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}


void completion(int runs)
{
    bench::GeneratedScriptHost host;
    TatScripter scripter;
    host.defineIn(scripter);
    const QStringList lines = bench::generateScript(2000);
    scripter.SetSourceCode(lines);
    const QString text = lines.join(QStringLiteral("\r\n"));
    const int caret = int(text.lastIndexOf(QStringLiteral("    J := I;"))) + 5;   // before "J"
    std::vector<double> times;
    size_t entries = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        TScripterCodeInsight insight(scripter.CurrentScript(), text);
        int def = -1;
        entries = insight.CreateCodeCompletionList(caret, def).size();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("completion, 2,000-line script (%zu entries): median %.2f ms over %d requests\n", entries,
                median(times), runs);
}

void breakpointRun(int runs)
{
    const QStringList source = {
        "procedure NeverCalled;",          // 1
        "var x: Integer;",                 // 2
        "begin",                           // 3
        "  x := 1;",                       // 4
        "end;",                            // 5
        "var s, i: Integer;",              // 6
        "begin",                           // 7
        "  s := 0;",                       // 8
        "  for i := 1 to 3000000 do",      // 9
        "    s := s + i * 2 - 1;",         // 10
        "end.",                            // 11
    };
    bench::GeneratedScriptHost host;
    TatScripter scripter;
    host.defineIn(scripter);
    scripter.SetSourceCode(source);
    scripter.Compile();
    scripter.Execute();   // binds the code
    auto time = [&]() {
        std::vector<double> t;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            scripter.Execute();
            t.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        return median(t);
    };
    const double plain = time();
    scripter.DebugToggleBreakLine(4);
    const double withBreak = time();
    scripter.DebugToggleBreakLine(4);
    std::printf("loop of 3,000,000 passes: no breakpoint %.1f ms, a breakpoint never hit %.1f ms, ratio %.3f\n",
                plain, withBreak, withBreak / plain);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    completion(runs);
    breakpointRun(runs);
    return 0;
}
