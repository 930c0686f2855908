#include "libraries/default_libraries.h"
#include "engine/host/library.h"
#include "libraries/dispatch_library.h"
#include "libraries/dll_library.h"
#include "libraries/general_library.h"
#include "libraries/math_library.h"
#include "libraries/strutils_library.h"

namespace {
void registerAll()
{
    // The order is fixed; each library adds its line here when it exists:
    RegisterLibraryClass<TatSystemLibrary>(false);       // "General"
    RegisterLibraryClass<TatDLL>(true);                  // "_DLL_", on request only
    RegisterLibraryClass<TatMathLibrary>(false);         // "Math"
    RegisterLibraryClass<TatStrUtilsLibrary>(false);     // "StrUtils"
    InstallExternalRoutines();
    InstallDispatchCaller();
}
} // namespace

void RegisterDefaultLibraries()
{
    static const bool registered = (registerAll(), true);
    (void)registered;
}
