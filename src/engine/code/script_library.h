#pragma once
// A script registered as a library: its public routines become methods and
// its public globals properties of a registry class, and every call runs in
// the serving script's own machine. Plain scripts (units) publish a library
// class reached unqualified; class and form scripts publish their script
// class (see code/script_objects.h).
#include "engine/host/library.h"
#include "engine/vm/instructions.h"

#include <QString>
#include <vector>

class TatClass;
class TatMethod;
class TatProperty;
class TatScript;
class TatVirtualMachine;

class TatScriptBasedLibrary : public TatScripterLibrary {
    VORN_CLASS(TatScriptBasedLibrary)
public:
    explicit TatScriptBasedLibrary(TatCustomScripter* scripter) : TatScripterLibrary(scripter) {}
    ~TatScriptBasedLibrary() override;

    // Defines the registered class with the script's public routines and
    // public globals.
    void Init() override;
    // Frees the members Init defined.
    void Finalize() override;

    TatScript* InternalScript() const override { return FInternalScript; }
    const QString& Name() const { return FName; }
    TatClass* NewClass() const { return FNewClass; }
    // The script that serves a call on the machine's current object: the
    // library's script, or the run script of a script-based object or form.
    TatScript* ResolveServingScript(TatVirtualMachine& machine) const;

private:
    friend class TatScript;
    void getValue(TatVirtualMachine& machine);
    void setValue(TatVirtualMachine& machine);
    void callRoutine(TatVirtualMachine& machine);

    TatScript* FInternalScript = nullptr;
    QString FName;
    std::vector<TatMethod*> FMethodList;
    std::vector<TatProperty*> FPropList;
    TClass FRegClass = nullptr;
    QString FRegClassName;
    TatClass* FNewClass = nullptr;
};
