// Times 100,000 calls of data-accessor methods from a script against
// 100,000 calls of an empty registered method (string argument, Variant
// result) in the same run, and prints the ratios.
//   accessor_bench [calls] [runs]
#include "engine/host/rtti_dispatch.h"
#include "engine/scripter.h"
#include "libraries/default_libraries.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtti/declare.h"
#include "project/accessor_objects.h"
#include "project/data_accessor.h"
#include "project/project.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Get does no work, so a loop over it costs only the loop itself, the script's call and the
// passing of argument and result. That makes it the divisor for the other timings.
class TBenchEmpty : public TObject {
    VORN_CLASS(TBenchEmpty)
public:
    Variant Get(const QString&) { return Variant(); }
};

} // namespace

VORN_RTTI_CLASS(TBenchEmpty, TObject)
{
    // Scripts find the method by the name given here; the call text E.Get('File.ZIP') in main
    // depends on it.
    cls.method("Get", &TBenchEmpty::Get).param("name");
}

namespace {

// Builds a string result, setting the type tag together with the value.
TResultPtr text(const QString& s)
{
    auto r = std::make_shared<TResult>();
    r->dataType = rdtString;
    r->valueString = s;
    return r;
}

// Lines the log keeps; emptied between runs, outside the timing.
QStringList g_lines;

// Compiles a one-loop script once and executes it runs times, so compiling stays out of the
// figures. With calls = 100000 the loop line reads "for i := 1 to 100000 do E.Get('File.ZIP');".
double medianMs(TatScripter& scripter, const QString& call, int calls, int runs)
{
    scripter.SetSourceCode(QStringLiteral("var i: Integer;\nbegin\nfor i := 1 to %1 do %2;\nend.").arg(calls).arg(call).split(u'\n'));
    scripter.Compile();
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        g_lines.clear();
        // Space for one line per call and a few more is taken before the clock starts, so that
        // growing the list does not count as logging time.
        g_lines.reserve(calls + 16);
        QElapsedTimer t;
        t.start();
        scripter.Execute();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 5 runs this is index 2, the third smallest; with an even count such as 4 it is the
    // upper of the two middle times.
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    rtl::pinForTests();
    RegisterDefaultLibraries();

    TatScripter scripter;
    TProject project;
    TDataAccessor accessor(&project);
    TDataAccessorUtilities utilities;
    TBenchEmpty empty;
    RegisterDataAccessor(scripter, &accessor, &utilities);
    scripter.DefineClassByRTTI(TBenchEmpty::StaticClass());
    scripter.AddObject(QStringLiteral("E"), &empty);

    project.defaultFileData.add(QStringLiteral("File.ZIP"), text(QStringLiteral("12345")));
    TLookupTable table;
    // The key holds the two values that the TableLookupDual call below passes, boiler and ccf,
    // with ## between them.
    table.add(QStringLiteral("boiler##ccf"), QStringLiteral("42"));
    project.programLookupTables.add(QStringLiteral("duct sealing electricity"), std::move(table));

    auto keepLines = [](TObject*, const QString& l) { g_lines.append(l); };

    const double base = medianMs(scripter, QStringLiteral("E.Get('File.ZIP')"), calls, runs);
    // The same GetProperty call is timed without and then with a log handler, so the gap between
    // the two figures is the cost of logging.
    project.SetOnLog(nullptr);
    const double unbound = medianMs(scripter, QStringLiteral("VORN.GetProperty('File.ZIP')"), calls, runs);
    project.SetOnLog(keepLines);
    const double logged = medianMs(scripter, QStringLiteral("VORN.GetProperty('File.ZIP')"), calls, runs);
    // The write is timed after both reads, so they are measured before any SetProperty call has
    // run.
    const double set = medianMs(scripter, QStringLiteral("VORN.SetProperty('File.ZIP', 'abc')"), calls, runs);
    const double dual = medianMs(scripter, QStringLiteral("VORN.TableLookupDual('duct sealing electricity', 'boiler', 'ccf')"), calls, runs);

    std::printf("%-40s %10s %8s\n", "calls (median of runs)", "ms", "ratio");
    std::printf("%-40s %10.1f %8.2f\n", "empty registered method", base, 1.0);
    std::printf("%-40s %10.1f %8.2f\n", "GetProperty, OnLog unbound", unbound, unbound / base);
    std::printf("%-40s %10.1f %8.2f\n", "GetProperty, OnLog keeping lines", logged, logged / base);
    std::printf("%-40s %10.1f %8.2f\n", "SetProperty, OnLog keeping lines", set, set / base);
    std::printf("%-40s %10.1f %8.2f\n", "TableLookupDual, OnLog keeping lines", dual, dual / base);
    return 0;
}
