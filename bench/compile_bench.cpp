// Compiles the generated Pascal script of about 10,000 lines with a
// scripter (parse, code generation, label check) and prints the time the
// compile takes. The routines the script calls are registered as host
// routines that do nothing; its uses clause is answered by the host.
//   compile_bench [lines] [runs]
#include "engine/vm/machine.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "generated_script.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Host {
    void nothing(TatVirtualMachine&) {}
};

} // namespace

int main(int argc, char** argv)
{
    const int lineCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;

    Host host;
    TatScripter scripter;
    const TMachineProc nothing = MachineMethod<&Host::nothing>(&host);
    struct Routine {
        const char* name;
        int args;
        TatTypeKind result;
    };
    const Routine routines[] = {{"Length", 1, tkInteger},   {"Format", 2, tkUString}, {"Sqrt", 1, tkFloat},
                                {"Abs", 1, tkFloat},        {"IntToStr", 1, tkUString}, {"Copy", 3, tkUString},
                                {"ShowMessage", 1, tkNone}, {"Inc", 1, tkNone}};
    for (const Routine& r : routines)
        scripter.DefineMethod(QString::fromLatin1(r.name), r.args, r.result, nullptr, nothing);
    scripter.DefineProp(QStringLiteral("LastExceptionMessage"), tkUString, nothing, TMachineProc{});
    scripter.DefineProp(QStringLiteral("Obj"), tkVariant, nothing, TMachineProc{});
    scripter.OnLoadLibrary = [](TatCustomScripter*, const QString&, bool, TatScripterLibrary*&, bool& handled) {
        handled = true;
    };

    const QStringList script = bench::generateScript(lineCount);
    scripter.SetSourceCode(script);

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        scripter.CurrentScript()->Clear();
        QElapsedTimer timer;
        timer.start();
        try {
            scripter.Compile();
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
    std::printf("compile time: first %.2f ms, best %.2f ms, median %.2f ms (%d runs)\n", times.front(),
                sorted.front(), sorted[sorted.size() / 2], runs);
    return 0;
}
