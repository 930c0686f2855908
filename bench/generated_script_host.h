#pragma once
// The host vocabulary the generated script of the benchmarks uses: its
// routines and properties as host routines that do nothing, and its uses
// clause answered by the host.
#include "engine/scripter.h"
#include "engine/vm/machine.h"

namespace bench {

struct GeneratedScriptHost {
    void nothing(TatVirtualMachine&) {}

    void defineIn(TatScripter& scripter)
    {
        const TMachineProc none = MachineMethod<&GeneratedScriptHost::nothing>(this);
        struct Routine {
            const char* name;
            int args;
            TatTypeKind result;
        };
        const Routine routines[] = {{"Length", 1, tkInteger},   {"Format", 2, tkUString}, {"Sqrt", 1, tkFloat},
                                    {"Abs", 1, tkFloat},        {"IntToStr", 1, tkUString}, {"Copy", 3, tkUString},
                                    {"ShowMessage", 1, tkNone}, {"Inc", 1, tkNone}};
        for (const Routine& r : routines)
            scripter.DefineMethod(QString::fromLatin1(r.name), r.args, r.result, nullptr, none);
        scripter.DefineProp(QStringLiteral("LastExceptionMessage"), tkUString, none, TMachineProc{});
        scripter.DefineProp(QStringLiteral("Obj"), tkVariant, none, TMachineProc{});
        scripter.OnLoadLibrary = [](TatCustomScripter*, const QString&, bool, TatScripterLibrary*&, bool& handled) {
            handled = true;
        };
    }
};

} // namespace bench
