/*
 * Registers a table of script routines as methods of a library's class and holds the
 * argument-count check used by routines with one optional argument.
 */
#include "libraries/routine_table.h"

#include "engine/host/library.h"
#include "engine/vm/machine.h"
#include "engine/host/registry.h"

#include <string>

namespace {
QString staticText(const char16_t* text)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(text),
                                qsizetype(std::char_traits<char16_t>::length(text)));
}
} // namespace

void DefineLibraryRoutines(TatClass* cls, std::span<const LibraryRoutine> routines, TatScripterLibrary* library)
{
    for (const LibraryRoutine& r : routines)
        cls->DefineMethod(staticText(r.name), r.argCount, r.resultKind, nullptr, TMachineProc{r.code, library}, false,
                          r.defArgCount, staticText(r.hint));
}

bool ArgCountFits(TatVirtualMachine& m, int argCount)
{
    const int count = m.InputArgCount();
    // With argCount 3, counts 3 and 2 pass. For 1 or 4 the empty result is handed over here, so
    // the caller just leaves.
    if (count == argCount || count == argCount - 1)
        return true;
    m.ReturnOutputArg(Variant());
    return false;
}
