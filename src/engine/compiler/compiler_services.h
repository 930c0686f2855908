#pragma once
// What the scripts and the compiler ask of the scripter that owns them: its
// settings, the error reports, the machine class and the script class. The
// scripter implements it; scripts hold this interface, never the scripter.
#include "engine/vm/machine_services.h"

#include <QString>

class TatScript;
class TatScripts;
class TatScripterEventBroker;
struct TElementContext;

// Creates a script of a language in a script list.
using TatScriptClass = TatScript* (*)(TatScripts* collection);

class ICompilerServices : public IMachineServices {
public:
    // Compiler settings.
    virtual bool OptionExplicit() const = 0;
    virtual int MaxNesting() const = 0;
    virtual bool ShortBooleanEval() const = 0;
    // The class of the scripts that the script list creates.
    virtual TatScriptClass ScriptClass() const = 0;
    virtual TatScripterEventBroker* EventBroker() const = 0;

    // Reports: before a compile, a source change, a name the compiler cannot
    // resolve; compile and run-time errors (raised, never returning).
    virtual void BeforeCompile(bool silent) = 0;
    virtual void ScriptSourceChanged(TatScript* script) = 0;
    // A script's source is being replaced: the compiled code the scripter
    // keeps for its stored properties no longer holds.
    virtual void ClearPCode() = 0;
    virtual void DoUnknownElement(TElementContext& context) = 0;
    [[noreturn]] virtual void DoCompileError(QString msg, int row, int col, TatScript* script) = 0;
    [[noreturn]] virtual void DoRuntimeError(QString msg, TatScript* script) = 0;

protected:
    ~ICompilerServices() = default;
};
