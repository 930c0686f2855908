#pragma once
// The registration table of a library's script routines: one entry per
// routine, in registration order. Internal to the default libraries.
#include "engine/instructions.h"
#include "engine/values.h"

#include <span>

class TatClass;
class TatScripterLibrary;

struct LibraryRoutine {
    const char* name;
    int argCount;
    TatTypeKind resultKind;
    int defArgCount;   // trailing arguments a call may leave out
    const char* hint;  // parameter hints, "Name: Type = Default; ..."
    TMachineProc::CodeFn code;
};

// Defines the routines on the library's class entry in table order, each
// host routine called with the library as its data.
void DefineLibraryRoutines(TatClass* cls, std::span<const LibraryRoutine> routines, TatScripterLibrary* library);
