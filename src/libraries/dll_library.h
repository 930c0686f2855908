#pragma once
// Routines of dynamic libraries declared by scripts ("external"). Each one
// becomes a method of the class of the library "_DLL_" (loaded on request
// only), so calls to it compile like calls to any host routine. A call is
// refused unless the scripter allows DLL calls; only an allowed call loads
// the library (dlopen) and finds the entry point, then converts the script
// arguments to the declared native types, calls through libffi, converts
// the result back and writes var arguments back.
#include "engine/host/library.h"
#include "engine/host/scriptinfo.h"
#include "platform/variant/variant.h"

#include <QString>
#include <cstdint>
#include <vector>

class TatClass;
class TatVirtualMachine;

class TatDLL : public TatScripterLibrary {
    VORN_CLASS(TatDLL)
    VORN_LIBRARY_NAME("_DLL_")
public:
    explicit TatDLL(TatCustomScripter* scripter) : TatScripterLibrary(scripter) {}
    // Defines the class of TatDLL in the scripter's registry.
    void Init() override;
    // Frees the methods bound to the script's external routines.
    void Finalize() override;

    TatScript* Script() const { return FScript; }
    void SetScript(TatScript* v) { FScript = v; }
    // The library file of the routine bound last.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& v) { FFileName = v; }
    TatClass* atClass() const { return FatClass; }

private:
    TatScript* FScript = nullptr;
    QString FFileName;
    TatClass* FatClass = nullptr;
};

// Installs the binding of external routines into the engine (called once
// by the default-library registration).
void InstallExternalRoutines();

// The machine procedure bound to every external method; data is the
// routine's TatRoutineInfo.
void CallExternalRoutine(void* routineInfo, TatVirtualMachine& machine);

// One argument of a native call: a 64-bit value (an integer, the bits of a
// double, or an address) and its slot kind.
struct TExternalArg {
    uint64_t Value = 0;
    uint8_t Kind = 0;
};

// The call layer: loads DllName (once per process; it stays loaded), finds
// FunctionName, converts each slot by its type code, calls with the
// calling convention and converts the native result by resultType.
// Failures raise Exception with "Cannot load library %s", "Function %s not
// found in library %s", "%d argument values but %d types" and "Argument #%d
// value (%s) not supported".
Variant& CallExternalFunction(Variant& result, const QString& dllName, const QString& functionName,
                              const std::vector<TExternalArg>& args, const std::vector<int>& types, int resultType,
                              TatCallingConvention callingConvention);

// "vtInteger" ... "vtUnicodeString" for the slot kinds 0 to 17, else the
// decimal text of the code.
QString VarRecKindName(int code);
