// The cost of reaching outside a script: a call of an external routine of a
// shared library (libm's cos through dlopen and libffi) against the same
// call of a host routine, and an event fired by the host that runs a script
// routine through the event bridge. Prints the time per call.
//   bridge_bench [calls]
#include "engine/host/event_bridge.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"
#include "libraries/default_libraries.h"
#include "platform/rtti/declare.h"
#include "platform/rtti/method.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        ticker.FOnTick(&ticker);
    std::printf("event fired into a script: %8.1f ns\n", double(timer.nsecsElapsed()) / calls);
    timer.restart();
    for (int i = 0; i < calls; ++i)
        events.ExecuteSubroutine(QStringLiteral("Tick"), Variant(int32_t(0)));
    std::printf("the routine run directly:  %8.1f ns\n", double(timer.nsecsElapsed()) / calls);
    return 0;
}
