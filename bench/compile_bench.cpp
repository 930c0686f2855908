// Compiles the generated Pascal script of about 10,000 lines with a
// scripter (parse, code generation, label check) and prints the time the
// compile takes: the first compile in the process and repeats, and the
// memory the first compile adds at its peak (resident memory, read from
// /proc) with the pages it touched for the first time. Then the memory the
// compile of 300,000 one-line statements adds. The routines the script
// calls are registered as host routines that do nothing; its uses clause is
// answered by the host.
//   compile_bench [lines] [runs] [statements: 0 leaves that part out]
// Large scripts, each made ready to run (compiled and bound) by a scripter
// of its own in a process of its own (memory one shape let go of is not
// there for the next to reuse): the peak resident memory it adds over the
// source text, per source line, and the CPU time it takes:
//   compile_bench --large [generated lines, default 160000] [statements, default 300000]
//                         [lines of dense routines, default 160000] [--scriptrun PATH]
// Each shape also prints its memory by kind (the compile's peak, the
// records made, binding's peak) and a row of KB per line, its own figure.
// The dense routines come in two shapes: statements of five operands and a
// mod on a global and a local, and statements that mix mod, div and xor on
// parameters and locals (mixed routines).
// With --scriptrun, the statements and the dense routines are also written
// to a file and run by that script runner, each run a process of its own:
// its peak resident memory less that of a run of an empty script, per
// source line, with the fast paths on and off (the generated script calls
// routines only this program defines).
#include "engine/vm/machine.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "generated_script.h"
#include "generated_script_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A field of /proc/self/status in KB ("VmHWM", "VmRSS"); -1 when unknown.
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The resident memory's peak, reset to the current size.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Peak resident memory the call adds, in KB, and the pages it touched first.
template<class F>
std::pair<long, long> memoryOf(F&& f)
{
    resetPeak();
    const long before = statusKb("VmRSS:");
    const long faults = minorFaults();
    f();
    return {statusKb("VmHWM:") - before, minorFaults() - faults};
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}


// The bytes a record takes: its line and its cold data beside it (see
// record_block in engine/vm/instructions.h).
constexpr double kRecordBytes = double(record_block::kBytes) / double(record_block::kSlots);

// A script made ready to run by a scripter of its own: the peak resident
// memory added over the source text held, per source line, and the time.
// Then that memory by kind: the compile's peak (parse tree, then records),
// the records the code is, and the peak of the binding after the compile.
void largeScript(const char* what, const QStringList& source)
{
    TatScripter scripter;
    bench::GeneratedScriptHost routines;
    routines.defineIn(scripter);
    scripter.SetSourceCode(source);
    const double cpu = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    resetPeak();
    const long before = statusKb("VmRSS:");
    scripter.Compile();
    const long compilePeakKb = statusKb("VmHWM:") - before;
    resetPeak();
    scripter.SolveAbsoluteAddressing();
    const long peakKb = std::max(compilePeakKb, statusKb("VmHWM:") - before);
    const long bindPeakKb = statusKb("VmHWM:") - before;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double lines = double(source.size());
    const long processPeakKb = statusKb("VmHWM:");
    const int records = scripter.CurrentScript()->InstructionCount();
    std::printf("%s: %.0f lines, %d instructions: compile and bind %.0f ms (CPU %.2f s); peak memory added %.1f MB, "
                "%.0f bytes per line; process peak %.1f MB, %.0f bytes per line\n",
                what, lines, records, ms, cpuSeconds() - cpu, peakKb / 1024.0,
                peakKb * 1024.0 / lines, processPeakKb / 1024.0, processPeakKb * 1024.0 / lines);
    std::printf("  %s by kind, bytes per line: compile's peak %.0f, the records made %.0f (%.1f per line), "
                "binding's peak %.0f (%.0f over the records)\n",
                what, compilePeakKb * 1024.0 / lines, records * kRecordBytes / lines, records / lines,
                bindPeakKb * 1024.0 / lines, (bindPeakKb * 1024.0 - records * kRecordBytes) / lines);
    std::printf("  %s alone: %.2f KB per line made ready to run\n", what, peakKb / lines);
}

// Runs f in a child process of its own and waits for it; false when the
// child failed.
template<class F>
bool inOwnProcess(F&& f)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return false;
    }
    if (child == 0) {
        f();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident memory of a run of the script runner on a file, in KB
// (-1 when it could not be run), with its fast paths on or off. Its output
// goes nowhere; a run-time error after the script was made ready to run is
// no failure here.
long runnerPeakKb(const char* runner, const QString& file, bool fastPaths = true)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    const QByteArray path = QFile::encodeName(file);
    if (child == 0) {
        FILE* devNull = std::fopen("/dev/null", "w");
        if (devNull) {
            dup2(fileno(devNull), 1);
            dup2(fileno(devNull), 2);
        }
        execl(runner, runner, "--fast-paths", fastPaths ? "on" : "off", path.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return usage.ru_maxrss;
}

// The script runner's peak memory on a shape, less its peak on an empty
// script, per source line. (A child's peak counts what it held before it
// started the runner: the source is written and let go of first.)
template<class Make>
void throughRunner(const char* runner, const char* what, Make&& make)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/compile_bench_%1").arg(getpid());
    QDir().mkpath(folder);
    const QString empty = folder + QStringLiteral("/empty.pas"), shape = folder + QStringLiteral("/shape.pas");
    auto write = [](const QString& name, const QStringList& lines) {
        QFile f(name);
        return f.open(QIODevice::WriteOnly) && f.write(lines.join(u'\n').toUtf8() + '\n') >= 0;
    };
    qsizetype lines = 0;
    bool written = write(empty, {QStringLiteral("begin"), QStringLiteral("end.")});
    {
        const QStringList source = make();
        lines = source.size();
        written = written && write(shape, source);
    }
    malloc_trim(0);
    const long emptyKb = written ? runnerPeakKb(runner, empty) : -1;
    const long shapeKb = written ? runnerPeakKb(runner, shape) : -1;
    // Without the fast paths: the compile's part (no fused runs are made).
    const long plainEmptyKb = written ? runnerPeakKb(runner, empty, false) : -1;
    const long plainShapeKb = written ? runnerPeakKb(runner, shape, false) : -1;
    QDir(folder).removeRecursively();
    if (emptyKb < 0 || shapeKb < 0 || plainEmptyKb < 0 || plainShapeKb < 0) {
        std::printf("%s through %s: could not be run\n", what, runner);
        return;
    }
    std::printf("%s through the script runner: %lld lines, peak %.1f MB less %.1f MB of an empty script, "
                "%.0f bytes per line\n",
                what, static_cast<long long>(lines), shapeKb / 1024.0, emptyKb / 1024.0,
                double(shapeKb - emptyKb) * 1024.0 / double(lines));
    std::printf("  %s alone through the script runner: %.2f KB per line; with the fast paths off %.2f KB per line\n",
                what, double(shapeKb - emptyKb) / double(lines), double(plainShapeKb - plainEmptyKb) / double(lines));
}

QStringList flatStatements(int count)
{
    QStringList flat = {QStringLiteral("var x: Integer;"), QStringLiteral("begin"), QStringLiteral("x := 0;")};
    for (int i = 0; i < count; ++i)
        flat.append(QStringLiteral("x := x + 1;"));
    flat.append(QStringLiteral("end."));
    return flat;
}

// Routines of 98 dense statements each (an expression of five operands
// and a mod per line), called from the main block: the code a compile
// makes most of per line.
QStringList denseRoutines(int lines)
{
    QStringList dense = {QStringLiteral("var x: Integer;")};
    const int routines = std::max(1, lines / 102);
    for (int r = 0; r < routines; ++r) {
        dense.append(QStringLiteral("procedure P%1;").arg(r));
        dense.append(QStringLiteral("var i: Integer;"));
        dense.append(QStringLiteral("begin"));
        for (int i = 0; i < 98; ++i)
            dense.append(QStringLiteral("  x := (x + %1 * 3 + i) mod 1000003;").arg(i % 7 + 1));
        dense.append(QStringLiteral("end;"));
    }
    dense.append(QStringLiteral("begin"));
    dense.append(QStringLiteral("  x := 0;"));
    for (int r = 0; r < routines; ++r)
        dense.append(QStringLiteral("  P%1;").arg(r));
    dense.append(QStringLiteral("end."));
    return dense;
}

// Routines of 100 statements each that mix mod, div and xor on their
// parameters and locals (three kinds of line in turn), each called from
// the main block: denser code per line than denseRoutines.
QStringList mixedRoutines(int lines)
{
    QStringList mixed = {QStringLiteral("var g: Integer;")};
    const int routines = std::max(1, lines / 106);
    for (int r = 0; r < routines; ++r) {
        mixed.append(QStringLiteral("procedure P%1(a, b: Integer);").arg(r));
        mixed.append(QStringLiteral("var x, y, z: Integer;"));
        mixed.append(QStringLiteral("begin"));
        mixed.append(QStringLiteral("  x := a; y := b; z := 0;"));
        for (int i = 0; i < 99; ++i) {
            const int c = i % 7 + 2;
            switch (i % 3) {
            case 0: mixed.append(QStringLiteral("  x := (x + a * %1 + y) mod 1000003;").arg(c)); break;
            case 1: mixed.append(QStringLiteral("  y := (y xor (x div %1 + b)) mod 65536;").arg(c)); break;
            default: mixed.append(QStringLiteral("  z := (z + x mod %1 - y div 5) xor a;").arg(c + 10)); break;
            }
        }
        mixed.append(QStringLiteral("  g := g + x + y + z;"));
        mixed.append(QStringLiteral("end;"));
    }
    mixed.append(QStringLiteral("begin"));
    mixed.append(QStringLiteral("  g := 0;"));
    for (int r = 0; r < routines; ++r)
        mixed.append(QStringLiteral("  P%1(%1, %2);").arg(r).arg(r + 1));
    mixed.append(QStringLiteral("end."));
    return mixed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--large") == 0) {
        const char* runner = nullptr;
        std::vector<int> counts;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--scriptrun") == 0 && i + 1 < argc)
                runner = argv[++i];
            else
                counts.push_back(std::atoi(argv[i]));
        }
        const int generated = counts.size() > 0 ? counts[0] : 160000;
        const int statements = counts.size() > 1 ? counts[1] : 300000;
        const int denseLines = counts.size() > 2 ? counts[2] : 160000;
        bool ok = true;
        // Each shape measured alone, in a process of its own.
        if (generated > 0)
            ok &= inOwnProcess([&] { largeScript("generated script", bench::generateScript(generated)); });
        if (statements > 0)
            ok &= inOwnProcess([&] { largeScript("one-line statements", flatStatements(statements)); });
        if (denseLines > 0) {
            ok &= inOwnProcess([&] { largeScript("dense routines", denseRoutines(denseLines)); });
            ok &= inOwnProcess([&] { largeScript("mixed routines", mixedRoutines(denseLines)); });
        }
        if (runner) {
            if (statements > 0)
                throughRunner(runner, "one-line statements", [&] { return flatStatements(statements); });
            if (denseLines > 0) {
                throughRunner(runner, "dense routines", [&] { return denseRoutines(denseLines); });
                throughRunner(runner, "mixed routines", [&] { return mixedRoutines(denseLines); });
            }
        }
        return ok ? 0 : 1;
    }
    const int lineCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    const bool statementsToo = argc > 3 ? std::atoi(argv[3]) != 0 : true;

    TatScripter scripter;
    bench::GeneratedScriptHost routines;
    routines.defineIn(scripter);

    const QStringList script = bench::generateScript(lineCount);
    scripter.SetSourceCode(script);

    std::vector<double> times;
    std::pair<long, long> firstMemory;
    for (int i = 0; i < runs; ++i) {
        scripter.CurrentScript()->Clear();
        QElapsedTimer timer;
        timer.start();
        try {
            auto compile = [&] { scripter.Compile(); };
            if (i == 0)
                firstMemory = memoryOf(compile);
            else
                compile();
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 1;
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("script: %lld lines, %d instructions\n", static_cast<long long>(script.size()),
                scripter.CurrentScript()->InstructionCount());
    std::printf("compile time: first %.2f ms, best %.2f ms, median %.2f ms (%d runs); first / best %.2f\n",
                times.front(), sorted.front(), sorted[sorted.size() / 2], runs, times.front() / sorted.front());
    std::printf("first compile: peak memory added %.1f MB, %ld pages touched first\n", firstMemory.first / 1024.0,
                firstMemory.second);

    if (!statementsToo)
        return 0;
    // 300,000 one-line statements, compiled once by a scripter of their own.
    TatScripter statements;
    statements.SetSourceCode(flatStatements(300000));
    QElapsedTimer timer;
    timer.start();
    const auto flatMemory = memoryOf([&] { statements.Compile(); });
    std::printf("300,000 statements: compile %.0f ms, peak memory added %.1f MB (%d instructions)\n",
                double(timer.nsecsElapsed()) / 1e6, flatMemory.first / 1024.0,
                statements.CurrentScript()->InstructionCount());
    return 0;
}
