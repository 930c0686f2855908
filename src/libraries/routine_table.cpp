#include "libraries/routine_table.h"

#include "engine/host/library.h"
#include "engine/vm/machine.h"
#include "engine/host/registry.h"

void DefineLibraryRoutines(TatClass* cls, std::span<const LibraryRoutine> routines, TatScripterLibrary* library)
{
    for (const LibraryRoutine& r : routines)
        cls->DefineMethod(QString::fromLatin1(r.name), r.argCount, r.resultKind, nullptr,
                          TMachineProc{r.code, library}, false, r.defArgCount, QString::fromLatin1(r.hint));
}

bool ArgCountFits(TatVirtualMachine& m, int argCount)
{
    const int count = m.InputArgCount();
    if (count == argCount || count == argCount - 1)
        return true;
    m.ReturnOutputArg(Variant());
    return false;
}
