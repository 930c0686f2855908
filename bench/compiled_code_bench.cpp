// Writes and reads back the compiled code of the generated Pascal script of
// about 10,000 lines and prints the time each takes and the stream's size.
// Reading includes the checks of every record.
//   compiled_code_bench [lines] [runs]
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

void defineHost(TatScripter& scripter, Host& host)
{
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
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    const int lineCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;
    Host host;
    TatScripter source, target;
    defineHost(source, host);
    defineHost(target, host);
    source.SetSourceCode(bench::generateScript(lineCount));
    QByteArray bytes;
    std::vector<double> writes, reads;
    try {
        source.Compile();
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            source.CurrentScript()->Clear();
            source.SetSourceCode(bench::generateScript(lineCount));
            source.Compile();
            timer.restart();
            source.CurrentScript()->WriteCompiledCode(bytes);
            writes.push_back(double(timer.nsecsElapsed()) / 1e6);
            timer.restart();
            target.CurrentScript()->ReadCompiledCode(bytes, true);
            reads.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("script: %d lines, %d instructions, stream %lld bytes\n", lineCount,
                target.CurrentScript()->InstructionCount(), static_cast<long long>(bytes.size()));
    std::printf("write: median %.2f ms; read and check: median %.2f ms (%d runs)\n", median(writes), median(reads),
                runs);
    return 0;
}
