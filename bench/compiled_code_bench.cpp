// Writes and reads back the compiled code of the generated Pascal script of
// 40,000 and of 160,000 lines and prints the time each takes, the stream's
// size, and how much longer the larger write and read take (linear growth
// gives about 4). Reading includes the checks of every record. The two
// sizes take turns; medians of the runs.
//   compiled_code_bench [lines] [runs]    (lines: the smaller size)
#include "engine/vm/machine.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "generated_script.h"
#include "generated_script_host.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}


struct Figures {
    int instructions = 0;
    qsizetype bytes = 0;
    double write = 0;
    double read = 0;
};

// The write and read times of the generated script of lineCount lines,
// one run at a time.
struct Sample {
    explicit Sample(int lines) : lineCount(lines)
    {
        host.defineIn(source);
        host.defineIn(target);
        source.SetSourceCode(bench::generateScript(lineCount));
        source.Compile();
    }
    void run()
    {
        QElapsedTimer timer;
        source.CurrentScript()->Clear();
        source.SetSourceCode(bench::generateScript(lineCount));
        source.Compile();
        timer.start();
        source.CurrentScript()->WriteCompiledCode(bytes);
        writes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        target.CurrentScript()->ReadCompiledCode(bytes, true);
        reads.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    Figures figures() const
    {
        return Figures{target.CurrentScript()->InstructionCount(), bytes.size(), median(writes), median(reads)};
    }

    int lineCount;
    bench::GeneratedScriptHost host;
    TatScripter source, target;
    QByteArray bytes;
    std::vector<double> writes, reads;
};
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    const int lines = argc > 1 ? std::atoi(argv[1]) : 40000;
    const std::vector<int> sizes = {lines, lines * 4};
    std::vector<Figures> figures;
    try {
        // The sizes take turns, run by run, so that a busier stretch of the
        // machine weighs on both alike; a first run of each is not counted.
        std::vector<std::unique_ptr<Sample>> samples;
        for (int lineCount : sizes)
            samples.push_back(std::make_unique<Sample>(lineCount));
        for (int i = 0; i <= runs; ++i)
            for (auto& sample : samples) {
                sample->run();
                if (i == 0) {
                    sample->writes.clear();
                    sample->reads.clear();
                }
            }
        for (auto& sample : samples) {
            const Figures f = sample->figures();
            std::printf("script: %d lines, %d instructions, stream %lld bytes\n", sample->lineCount, f.instructions,
                        static_cast<long long>(f.bytes));
            std::printf("write: median %.2f ms; read and check: median %.2f ms (%d runs)\n", f.write, f.read, runs);
            figures.push_back(f);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("%d lines / %d lines (4x the lines): write %.2f, read %.2f\n", sizes[1], sizes[0],
                figures[1].write / figures[0].write, figures[1].read / figures[0].read);
    return 0;
}
