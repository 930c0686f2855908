// The cost of reaching outside a script: a call of an external routine of a
// shared library (libm's cos through dlopen and libffi) against the same
// call of a host routine, and the host calling into a script: an event
// fired by the host that runs a script routine through the event bridge,
// and the routine run by name. Prints the time per call; the calls into
// the script at two counts 4x apart, with the ratio of their median total
// times over several rounds.
//   bridge_bench [calls]
#include "engine/host/event_bridge.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"
#include "libraries/default_libraries.h"
#include "platform/rtti/declare.h"
#include "platform/rtti/method.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
struct TBenchEvent : TEvent<TObject*> {};
} // namespace

inline const rtti::MethodType* vornRttiTypeOf(TBenchEvent*)
{
    static const auto* t =
        rtti::newMethodType<TBenchEvent>("TNotifyEvent", rtti::MethodKind::Procedure, {{"Sender", "TObject", 0}});
    return t;
}

class TBenchTicker : public TObject {
    VORN_CLASS(TBenchTicker)
public:
    TBenchEvent FOnTick;
};

VORN_RTTI_CLASS(TBenchTicker, TObject)
{
    cls.property("OnTick", &TBenchTicker::FOnTick, &TBenchTicker::FOnTick).published();
}

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void hostCos(void*, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(std::cos(m.GetInputArgAsFloat(0)))); }

// Nanoseconds per loop pass of a script whose loop makes one call.
double perCall(TatScripter& scripter, const QString& declaration, const QString& call, int calls)
{
    scripter.SetSourceCode(QStringList{declaration, QStringLiteral("var i: Integer; s: Double;"), QStringLiteral("begin"),
                                       QStringLiteral("  s := 0;"),
                                       QStringLiteral("  for i := 1 to %1 do s := s + %2;").arg(calls).arg(call),
                                       QStringLiteral("end.")});
    scripter.Compile();
    QElapsedTimer timer;
    timer.start();
    scripter.Execute();
    return double(timer.nsecsElapsed()) / calls;
}

} // namespace

int main(int argc, char** argv)
{
    const int calls = argc > 1 ? std::atoi(argv[1]) : 200000;
    RegisterDefaultLibraries();

    TatScripter scripter;
    scripter.SetAllowDLLCalls(true);
    scripter.DefineMethod(QStringLiteral("HostCos"), 1, tkVariant, nullptr, TMachineProc{&hostCos, &scripter});
    const double emptyLoop = perCall(scripter, QString(), QStringLiteral("0"), calls);
    const double host = perCall(scripter, QString(), QStringLiteral("HostCos(0)"), calls);
    const double external = perCall(
        scripter, QStringLiteral("function cos(x: Double): Double; cdecl; external 'libm.so.6';"),
        QStringLiteral("cos(0)"), calls);
    std::printf("loop pass without a call:  %8.1f ns\n", emptyLoop);
    std::printf("host routine call:         %8.1f ns\n", host);
    std::printf("external routine call:     %8.1f ns\n", external);

    DefineEventAdapterFor<TBenchEvent>();
    TatScripter events;
    events.DefineClass(TBenchTicker::StaticClass());
    TBenchTicker ticker;
    events.AddObject(QStringLiteral("Ticker"), &ticker);
    events.SetSourceCode(QStringList{QStringLiteral("var Count: Integer;"),
                                     QStringLiteral("procedure Tick(Sender: TObject);"),
                                     QStringLiteral("begin"), QStringLiteral("  Count := Count + 1;"),
                                     QStringLiteral("end;"), QStringLiteral("begin"),
                                     QStringLiteral("  Ticker.OnTick := 'Tick';"), QStringLiteral("end.")});
    events.Compile();
    events.Execute();
    // The host's calls into the script, at two counts 4x apart: the total
    // time grows with the count alone. A warm-up pass first, then rounds
    // that alternate the two counts; each count's median total is compared,
    // so a pause of the machine in one round does not decide the ratio.
    auto fire = [&](int n) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < n; ++i)
            ticker.FOnTick(&ticker);
        return double(timer.nsecsElapsed());
    };
    auto direct = [&](int n) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < n; ++i)
            events.ExecuteSubroutine(QStringLiteral("Tick"), Variant(int32_t(0)));
        return double(timer.nsecsElapsed());
    };
    constexpr int rounds = 5;
    auto medians = [&](auto&& run, double& few, double& many) {
        run(calls);
        std::vector<double> a, b;
        for (int r = 0; r < rounds; ++r) {
            a.push_back(run(calls));
            b.push_back(run(4 * calls));
        }
        few = median(a);
        many = median(b);
    };
    double fired = 0, firedMore = 0, run = 0, runMore = 0;
    medians(fire, fired, firedMore);
    medians(direct, run, runMore);
    std::printf("event fired into a script: %8.1f ns (%d calls), %8.1f ns (%d calls), total ratio %.2f\n",
                fired / calls, calls, firedMore / (4 * calls), 4 * calls, firedMore / fired);
    std::printf("the routine run directly:  %8.1f ns (%d calls), %8.1f ns (%d calls), total ratio %.2f\n",
                run / calls, calls, runMore / (4 * calls), 4 * calls, runMore / run);
    return 0;
}
