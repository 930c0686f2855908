#pragma once
// The registration table of a library's script routines (one entry per
// routine, in registration order) and the argument-count rule of routines
// with a default argument. Internal to the default libraries.
#include "engine/vm/instructions.h"
#include "engine/values.h"

#include <span>

class TatClass;
class TatScripterLibrary;
class TatVirtualMachine;

struct LibraryRoutine {
    const char16_t* name;
    int argCount;
    TatTypeKind resultKind;
    int defArgCount;       // trailing arguments a call may leave out
    const char16_t* hint;  // parameter hints, "Name: Type = Default; ..."
    TMachineProc::CodeFn code;
};

// Defines the routines on the library's class entry in table order, each
// host routine called with the library as its data. The names and hints
// are used where they stand, not copied: a table lives as long as the
// program.
void DefineLibraryRoutines(TatClass* cls, std::span<const LibraryRoutine> routines, TatScripterLibrary* library);

// A routine with a default argument takes all its argCount arguments or all
// but the last. For any other count it returns an empty value, and this
// gives false.
bool ArgCountFits(TatVirtualMachine& m, int argCount);
