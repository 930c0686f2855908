#pragma once
// The scripter: the engine's front door. It owns the scripts (each with its
// machine), the host class registry and the default instances, reports
// compile and run-time errors to the host, and runs routines by name.
// Libraries, compiled-code streams, watches, the event bridge and the
// debugger's commands extend this class.
#include "engine/instructions.h"
#include "engine/registry.h"
#include "engine/rtti_options.h"
#include "engine/values.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>

class TatScript;
class TatScripts;
class TatVirtualMachine;
class TatObjects;
class TatObject;
class TatScriptInfo;
class IMachineUserInterface;

// Compile and run-time error events: the handler may rewrite msg and, by
// setting showException to false, turn the error into a silent abort.
using TScriptErrorEvent = std::function<void(TatCustomScripter* sender, QString& msg, int row, int col,
                                             bool& showException)>;
using TBeforeExecuteEvent = std::function<void(TatVirtualMachine* machine, const QString& label)>;
using TNotifyEvent = std::function<void(TObject* sender)>;

// Creates a machine for a script; the process-wide default makes a plain
// TatVirtualMachine, a user-interface layer may install its own class.
using TMachineFactory = TatVirtualMachine* (*)(TatScript* script);
TMachineFactory DefaultMachineClass();
void SetDefaultMachineClass(TMachineFactory factory);

class TatCustomScripter : public TObject {
    VORN_CLASS(TatCustomScripter)
public:
    TatCustomScripter();
    ~TatCustomScripter() override;
    TatCustomScripter(const TatCustomScripter&) = delete;
    TatCustomScripter& operator=(const TatCustomScripter&) = delete;

    // --- Scripts and machines ----------------------------------------------
    TatScripts* Scripts() const { return FScripts.get(); }
    TatScript* CurrentScript() const { return FCurrentScript; }
    void SetCurrentScript(TatScript* v) { FCurrentScript = v; }
    // Machine class for new scripts (nullptr: scripts get no machine).
    TMachineFactory MachineClass() const { return FMachineClass; }
    void SetMachineClass(TMachineFactory v) { FMachineClass = v; }
    // User-interface services handed to the machines (not owned).
    IMachineUserInterface* UserInterface() const { return FUserInterface; }
    void SetUserInterface(IMachineUserInterface* v) { FUserInterface = v; }
    // "Default script is not available" / no machine class (EatInternalError).
    void CheckCurrentScript() const;

    // --- Registry and default instances -----------------------------------------
    TatClasses* Classes() const { return FClasses.get(); }
    TatObjects* DefaultInstances() const { return FDefaultInstances.get(); }
    TatObject* InternalInstance() const { return FInternalInstance; }
    TatClass* ClassByName(const QString& name) const { return FClasses->ClassByName(name); }
    TatClass* AddDelphiClass(TClass cls) { return FClasses->AddClass(cls, QString()); }
    TatClass* DefineClass(TClass cls, const QString& className = QString()) { return FClasses->AddClass(cls, className); }
    // Registration from run-time type information (rtti_classes.cpp): the
    // class under className (its own name when empty) with its methods,
    // properties, indexed properties and fields of the visibilities in the
    // filter, its ancestors first; with recursive also the classes and
    // enumerations its members reach. Records: DefineRecord gives the
    // record's entry with "Create" and "Free"; DefineRecordByRTTI adds its
    // fields and methods.
    TatClass* DefineClassByRTTI(TClass cls, const QString& className = QString(),
                                TMemberVisibilitySet visibilityFilter = DefaultVisibilityFilter,
                                bool recursive = false, TRedefineOption redefine = roNone);
    TatClass* DefineClassByRTTI(TClass cls, TRedefineOption redefine, bool recursive = false,
                                const QString& className = QString(),
                                TMemberVisibilitySet visibilityFilter = DefaultVisibilityFilter);
    TatClass* DefineRecord(const rtti::TypeInfo* typeInfo, const QString& recordName = QString());
    TatClass* DefineRecordByRTTI(const rtti::TypeInfo* typeInfo);
    // The class of a host type's values: a record's is the record wrapper
    // class (with the record type's name, which finds the record's entry).
    static TClass RttiTypeToClass(const rtti::TypeInfo* type);
    static QString RttiTypeToClassName(const rtti::TypeInfo* type);
    // Adds a named host object whose members scripts reach unqualified.
    TatClass* UsesObject(TObject* object, const QString& name = QString(), const QString& className = QString());
    // Global routines and properties: members of the internal instance's class.
    TatMethod* DefineMethod(const QString& name, int argCount, TatTypeKind resultDataType, TClass resultClass,
                            TMachineProc proc, bool isClassMethod = false, int defArgCount = 0,
                            const QString& parameterHints = QString());
    TatProperty* DefineProp(const QString& name, TatTypeKind dataType, TMachineProc getter, TMachineProc setter,
                            TClass propertyClass = nullptr, bool isClassProp = false, int indexCount = 0);
    void RemoveProperty(const QString& name);
    bool PropertyExists(const QString& name) const;
    // Name of the library whose registration is running (library context of
    // new registry entries); empty otherwise.
    const QString& LibraryNameUnderRegistration() const { return FLibraryNameUnderRegistration; }
    void SetLibraryNameUnderRegistration(const QString& v) { FLibraryNameUnderRegistration = v; }

    // --- Settings ----------------------------------------------------------------
    bool PreventStackInitialization() const { return FPreventStackInitialization; }
    void SetPreventStackInitialization(bool v) { FPreventStackInitialization = v; }
    bool OptionExplicit() const { return FOptionExplicit; }
    void SetOptionExplicit(bool v) { FOptionExplicit = v; }
    bool DeferObjectResolution() const { return FDeferObjectResolution; }
    void SetDeferObjectResolution(bool v) { FDeferObjectResolution = v; }
    bool AutoLoadClassUsingRTTI() const { return FAutoLoadClassUsingRTTI; }
    void SetAutoLoadClassUsingRTTI(bool v) { FAutoLoadClassUsingRTTI = v; }
    // Nested record loops allowed to the scripts' machines (see TatVirtualMachine).
    int MaxNestingDepth() const { return FMaxNestingDepth; }
    void SetMaxNestingDepth(int v);

    // --- Current script and machine -------------------------------------------------
    const QStringList& SourceCode() const;
    void SetSourceCode(const QStringList& lines);
    TatScriptInfo* ScriptInfo() const;
    bool Compiled() const;
    pSimplifiedCode FirstInstruction() const;
    const QString& LastExceptionMessage() const;
    int LastExceptionLine() const;
    int LastExceptionCol() const;
    int LastExceptionHelpContext() const;
    const QString& LastExceptionClassName() const;
    TObject* CurrentObject() const;
    TatClass* CurrentClass() const;
    bool Halted() const;
    // True while the machine of any script runs.
    bool Running() const;
    void SetRunning(bool value);
    bool Paused() const;
    // Sets every machine's paused flag; while running fires OnSingleDebugHook.
    void SetPaused(bool value);
    pSimplifiedCode NextInstruction() const;

    // --- Compiling and running --------------------------------------------------------
    virtual void Clear();
    virtual void Compile();
    virtual Variant Execute(const Variant& input);
    virtual Variant Execute();
    Variant ExecuteAsVariant() { return Execute(); }
    // Halts the current machine, then every other script's machine.
    void Halt();
    void SolveAbsoluteAddressing();
    void ExpandDebugInfo(bool requiresCompilation);
    // label "[address]Routine" picks the script of that decimal address
    // (one of this scripter's scripts); otherwise the current script runs.
    // A script without a machine is an error.
    Variant ExecuteSubroutine(const QString& label, const Variant& input);
    Variant ExecuteSubroutine(const QString& label);
    Variant ExecuteSubroutine(const QString& label, std::span<const TVarRec> args);
    Variant ExecuteSubroutine(const QString& label, std::initializer_list<TVarRec> args)
    {
        return ExecuteSubroutine(label, std::span<const TVarRec>(args.begin(), args.size()));
    }
    Variant ExecuteSubroutineAsVariant(const QString& label) { return ExecuteSubroutine(label); }
    // Splits "[address]Routine": the machine of the script at that address
    // (nullptr when the address names none of this scripter's scripts or
    // the script has no machine) and the routine name.
    void GetInfoFromRoutineName(const QString& label, TatVirtualMachine*& machine, QString& routine) const;

    // --- Events ---------------------------------------------------------------------------
    TScriptErrorEvent OnCompileError;
    TScriptErrorEvent OnRuntimeError;
    TBeforeExecuteEvent OnBeforeExecute;
    TNotifyEvent OnRunningChanged;
    TNotifyEvent OnDebugHook;
    TNotifyEvent OnSingleDebugHook;
    TNotifyEvent OnBreakpointStop;

    // --- Reporting (called by the scripts and machines) --------------------------------
    // Fires OnCompileError, then raises EatCompileError (or a silent abort).
    [[noreturn]] void DoCompileError(QString msg, int row, int col, TatScript* script);
    // Fires OnRuntimeError, then raises EatScripterRuntime (or a silent abort).
    [[noreturn]] void DoRuntimeError(QString msg, TatScript* script);
    // Fires OnRunningChanged when the aggregate Running changed.
    void DoRunningChanged(TatVirtualMachine* machine);
    void DoBeforeExecute(TatVirtualMachine* machine, const QString& label);

    virtual void CompileErrorEvent(QString& msg, int row, int col, bool& showException);
    virtual void RunningChangedEvent(TatVirtualMachine* machine);
    // Fires OnDebugHook; true when a handler is assigned.
    virtual bool DebugHookEvent();
    virtual void SingleDebugHookEvent();
    virtual void BreakpointStopEvent();

private:
    TatVirtualMachine* currentMachine() const;

    bool FDeferObjectResolution = false;
    TMachineFactory FMachineClass;
    IMachineUserInterface* FUserInterface = nullptr;
    std::unique_ptr<TatClasses> FClasses;
    std::unique_ptr<TatScripts> FScripts;
    TatScript* FCurrentScript = nullptr;
    std::unique_ptr<TatObjects> FDefaultInstances;
    std::unique_ptr<TatInternalObject> FInternalObject;
    TatObject* FInternalInstance = nullptr;
    bool FOptionExplicit = true;
    bool FLastRunning = false;
    QString FLibraryNameUnderRegistration;
    bool FPreventStackInitialization = false;
    bool FAutoLoadClassUsingRTTI = false;
    int FMaxNestingDepth;
};
