#pragma once
// The scripter: the engine's front door. It owns the scripts (each with its
// machine), the host class registry, the default instances and the library
// instances; it compiles and runs the current script, runs routines by
// name, registers host vocabulary (routines, properties, constants,
// variables, objects), loads libraries by name along its search path, and
// reports compile and run-time errors to the host through its events.
//
//   TatScripter scripter;                       // Pascal scripts
//   scripter.DefineMethod("Log", 1, tkNone, nullptr, MachineMethod<&Host::Log>(&host));
//   scripter.SetSourceCode({"Log('hi');"});
//   scripter.Compile();
//   scripter.Execute();
//
// Compiled-code streams, watches, the event bridge and the debugger's
// commands extend this class.
#include "engine/vm/instructions.h"
#include "engine/host/event_types.h"
#include "engine/host/library.h"
#include "engine/host/registry.h"
#include "engine/compiler/compiler_services.h"
#include "engine/host/rtti_options.h"
#include "engine/values.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

class TatScript;
class TatScripts;
class TatVirtualMachine;
class TatObjects;
class TatObject;
class TatScriptInfo;
class IMachineUserInterface;
class TatScriptBreakPoints;
class TatScripterWatches;
class TComponent;
class QIODevice;
class TatScripterEventBroker;
struct TElementContext;
namespace rtti { class TypeInfo; class Property; }

enum TScriptLanguage : uint8_t { slPascal, slBasic };

// Compile and run-time error events: the handler may rewrite msg and, by
// setting showException to false, turn the error into a silent abort.
using TScriptErrorEvent = std::function<void(TatCustomScripter* sender, QString& msg, int row, int col,
                                             bool& showException)>;
using TBeforeExecuteEvent = std::function<void(TatVirtualMachine* machine, const QString& label)>;
using TNotifyEvent = std::function<void(TObject* sender)>;
using TMachineEvent = std::function<void(TatVirtualMachine* machine)>;
// A name the compiler cannot resolve; the handler may register it and set
// the context's RepeatChecking.
using TUnknownElementEvent = std::function<void(TatCustomScripter* sender, TElementContext& context)>;
// A library that no registered class, script unit or library file provides:
// the handler may supply one and set handled.
using TLoadLibraryEvent = std::function<void(TatCustomScripter* sender, const QString& libraryName,
                                             bool isDefault, TatScripterLibrary*& library, bool& handled)>;

// The scripter serves the floors below through ICompilerServices.
class TatCustomScripter : public TObject, public ICompilerServices {
    VORN_CLASS(TatCustomScripter)
public:
    // Scripts of the script list's item class (plain TatScript: code is
    // built directly, nothing compiles it).
    TatCustomScripter();
    ~TatCustomScripter() override;
    TatCustomScripter(const TatCustomScripter&) = delete;
    TatCustomScripter& operator=(const TatCustomScripter&) = delete;

    // The engine's version text.
    static QString ProductVersion();
    // The name of an event handler routine: the component's name followed
    // by the property name without a leading "on" (any letter case), so
    // Button1 and OnClick give Button1Click.
    static QString BuildEventHandlerName(const QString& componentName, const QString& propName);

    // --- Scripts and machines ----------------------------------------------
    TatScripts* Scripts() const { return FScripts.get(); }
    TatScript* CurrentScript() const final { return FCurrentScript; }
    TatProgram* ProgramOf(TatScript* script) const final;
    void SetCurrentScript(TatScript* v) final { FCurrentScript = v; }
    // Machine class for new scripts (nullptr: scripts get no machine).
    TMachineFactory MachineClass() const final { return FMachineClass; }
    void SetMachineClass(TMachineFactory v) { FMachineClass = v; }
    // User-interface services handed to the machines (not owned).
    IMachineUserInterface* UserInterface() const final { return FUserInterface; }
    void SetUserInterface(IMachineUserInterface* v) { FUserInterface = v; }
    // "Default script is not available" / no machine class (EatInternalError).
    void CheckCurrentScript() const;

    // --- Registry and default instances -----------------------------------------
    TatClasses* Classes() const final { return FClasses.get(); }
    // Takes over the content of another registry (TatClasses::Assign).
    void SetClasses(const TatClasses& source) { FClasses->Assign(source); }
    TatObjects* DefaultInstances() const final { return FDefaultInstances.get(); }
    TatObject* InternalInstance() const final { return FInternalInstance; }
    TatClass* ClassByName(const QString& name) const { return FClasses->ClassByName(name); }
    // The class entry of the library "General" ("TatSystemLibrary"); nullptr
    // while that library is not loaded.
    TatClass* SystemLibrary() const { return ClassByName(QStringLiteral("TatSystemLibrary")); }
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
    // Global constants, host variables (read and written in place: they must
    // outlive the scripts' use), host objects (read-only) and enumeration
    // values (one Integer constant each).
    void AddConstant(const QString& name, const Variant& value);
    void AddVariable(const QString& name, Variant& var);
    void AddVariable(const QString& name, double& var);
    void AddVariable(const QString& name, float& var);
    void AddVariable(const QString& name, QString& var);
    void AddVariable(const QString& name, int32_t& var);
    void AddVariable(const QString& name, bool& var);
    void AddObject(const QString& name, TObject* object);
    void AddEnumeration(const rtti::TypeInfo* typeInfo) final;
    // Refused: raises EatDefinitionError "Use SetProc instead".
    [[noreturn]] void AddFunction(const QString& name, void* address);
    // Name of the library whose registration is running (library context of
    // new registry entries); empty otherwise.
    const QString& LibraryNameUnderRegistration() const final { return FLibraryNameUnderRegistration; }
    void SetLibraryNameUnderRegistration(const QString& v) { FLibraryNameUnderRegistration = v; }

    // --- Libraries ------------------------------------------------------------------
    // The instance of exactly that class, or a new one (AddLibraryInstance
    // under its library name, with an accessor method of that name).
    TatScripterLibrary* AddLibrary(TatScripterLibraryClass libraryClass, bool isDefault);
    template<class L>
    L* AddLibrary(bool isDefault)
    {
        return static_cast<L*>(AddLibrary(LibraryClassOf<L>(), isDefault));
    }
    // Takes ownership of the library: appends it to the instances, defines
    // the accessor method name (addMethod) whose result class name is
    // libName, runs Init with name as the library context, and with
    // isDefault makes it a default instance under libName.
    void AddLibraryInstance(TatScripterLibrary* library, const QString& name, bool isDefault, bool addMethod,
                            const QString& libName);
    // Finalizes the library and removes it with its accessor method and its
    // default instance; ownership passes back to the caller.
    std::unique_ptr<TatScripterLibrary> RemoveLibraryInstance(TatScripterLibrary* library, const QString& name);
    TatScripterLibrary* FindLibraryByClass(TatScripterLibraryClass libraryClass) const;
    // Library instances in the order they were added.
    int LibraryCount() const { return int(FLibInstances.items.size()); }
    TatScripterLibrary* Libraries(int i) const { return FLibInstances.items.at(size_t(i)); }
    // By name: a registered library class, a script unit, a library file on
    // the search path (only with LibOptions().UseScriptFiles()), then
    // OnLoadLibrary. Not found: nullptr when silent, else EatInternalError
    // "Library '%s' not found".
    TatScripterLibrary* LoadLibrary(const QString& libraryName, bool isDefault, bool silent) final;
    void LoadLibrary2(const QString& libraryName, bool isDefault) { LoadLibrary(libraryName, isDefault, false); }
    // The full path of a library file for a unit name (its compiled, then
    // its source extension); empty when none. The name is reduced to a bare
    // file name, so it never reaches outside the search folders.
    QString FindLibraryFile(const QString& name) const;
    // The full path of a script form file (the name, then the name with the
    // form extension); empty when none.
    QString FindFormFile(const QString& name) const;
    // Scripts loaded from library files.
    const std::vector<TatScript*>& LoadedScripts() const { return FLoadedScripts; }
    TScripterLibraryOptions& LibOptions() { return FLibOptions; }
    const TScripterLibraryOptions& LibOptions() const { return FLibOptions; }
    void SetLibOptions(const TScripterLibraryOptions& v) { FLibOptions.Assign(v); }

    // --- Settings ----------------------------------------------------------------
    bool PreventStackInitialization() const final { return FPreventStackInitialization; }
    void SetPreventStackInitialization(bool v) { FPreventStackInitialization = v; }
    // Variables must be declared.
    bool OptionExplicit() const final { return FOptionExplicit; }
    void SetOptionExplicit(bool v) { FOptionExplicit = v; }
    bool ShortBooleanEval() const final { return FShortBooleanEval; }
    void SetShortBooleanEval(bool v) { FShortBooleanEval = v; }
    // The most elements (UTF-16 units of a string, elements of an array) one
    // string or array that a script makes may hold; more is "Out of memory".
    int64_t MaxElements() const final { return FMaxElements; }
    void SetMaxElements(int64_t v) { FMaxElements = v; }
    // How deep a script's constructs may nest; deeper is the compile error
    // "Nesting too deep".
    int MaxNesting() const final { return FMaxNesting; }
    void SetMaxNesting(int v) { FMaxNesting = v; }
    // Scripts may declare and call routines of dynamic libraries.
    bool AllowDLLCalls() const { return FAllowDLLCalls; }
    void SetAllowDLLCalls(bool v) { FAllowDLLCalls = v; }
    bool DeferObjectResolution() const final { return FDeferObjectResolution; }
    void SetDeferObjectResolution(bool v) { FDeferObjectResolution = v; }
    bool AutoLoadClassUsingRTTI() const final { return FAutoLoadClassUsingRTTI; }
    void SetAutoLoadClassUsingRTTI(bool v) { FAutoLoadClassUsingRTTI = v; }
    // Nested record loops allowed to the scripts' machines (see TatVirtualMachine).
    int MaxNestingDepth() const final { return FMaxNestingDepth; }
    void SetMaxNestingDepth(int v);

    // --- Current script and machine -------------------------------------------------
    const QStringList& SourceCode() const;
    // (joined: see TatScript::SetSourceCode)
    void SetSourceCode(const QStringList& lines, const QString& joined = QString());
    TatScriptInfo* ScriptInfo() const;
    bool Compiled() const;
    // True compiles, false clears; refused while the current machine runs.
    void SetCompiled(bool value);
    bool SilentCompiled() const;
    void SetSilentCompiled(bool value);
    pSimplifiedCode FirstInstruction() const final;
    const QString& LastExceptionMessage() const;
    int LastExceptionLine() const;
    int LastExceptionCol() const;
    int LastExceptionHelpContext() const;
    const QString& LastExceptionClassName() const;
    TObject* CurrentObject() const;
    TatClass* CurrentClass() const;
    bool Halted() const;
    // True while the machine of any script runs.
    bool Running() const final;
    // The scripter is being destroyed, past the forms and objects its
    // scripts left made: no handler of a script's form runs any more.
    bool HandlersEnded() const { return FHandlersEnded; }
    void SetRunning(bool value);
    bool Paused() const;
    // Sets every machine's paused flag; while running fires OnSingleDebugHook.
    void SetPaused(bool value) final;
    bool CallExecHookEvent() const;
    void SetCallExecHookEvent(bool value);
    pSimplifiedCode NextInstruction() const;
    // The current machine's events.
    const TMachineEvent& OnExecHook() const;
    void SetOnExecHook(TMachineEvent handler);
    const TMachineEvent& OnPauseChanged() const;
    void SetOnPauseChanged(TMachineEvent handler);

    // --- Compiled code ------------------------------------------------------------------
    // The current script's compiled-code stream operations.
    void LoadCodeFromStream(QIODevice& stream);
    void SaveCodeToStream(QIODevice& stream);
    void LoadCodeFromFile(const QString& fileName);
    void SaveCodeToFile(const QString& fileName);
    // Compiled code is kept with the scripter's stored properties ("PCode").
    bool SaveCompiledCode() const { return FSaveCompiledCode; }
    void SetSaveCompiledCode(bool v) { FSaveCompiledCode = v; }
    const QByteArray& pcode() const { return FPCode; }
    void SetPcode(const QByteArray& v) { FPCode = v; }
    // Every source edit of a script empties it.
    void ClearPCode() final { FPCode.clear(); }
    // The stored "PCode" property: written only when the current script is
    // compiled and SaveCompiledCode is set (Int32 size, then the code);
    // reading loads the current script's code from it.
    bool StoresPCode() const { return SaveCompiledCode() && Compiled(); }
    void WritePCode(QIODevice& device);
    void ReadPCode(QIODevice& device);

    // --- Script classes and forms ----------------------------------------------------
    // (The two setters are in engine/code/script_objects.cpp.)
    // Class of the forms of form scripts (nullptr: form scripts are refused).
    TClass ScriptFormClass() const final { return FScriptFormClass; }
    // EatDefinitionError unless the class implements the script form interface.
    void SetScriptFormClass(TClass cls);
    TClass ScriptBaseObjectClass() const { return FScriptBaseObjectClass; }
    void SetScriptBaseObjectClass(TClass cls);
    // Events saved in form descriptions are bound to script routines.
    bool LoadFormEvents() const { return FLoadFormEvents; }
    void SetLoadFormEvents(bool v) { FLoadFormEvents = v; }
    // The form's class under the name, with one read-only property per
    // named component the form owns.
    TatClass* DefineFormClass(TComponent* form, const QString& formClassName);
    // Publishes a named form (or data module) and defines its class.
    void AddForm(TComponent* form, const QString& formClassName);
    void AddDataModule(TComponent* dataModule, const QString& dataModuleClassName);
    // A global read-only property named after the component.
    void AddComponent(TComponent* component);
    // AddComponent for each component the component owns.
    void AddComponents(TComponent* component);
    // Button1 + OnClick gives Button1Click; a property name without "on"
    // (any case) is appended whole.
    QString BuildEventHandlerName(TComponent* instance, const QString& propName) const;
    // Sets the class of the scripts the list creates.
    virtual void InitScriptClass() {}

    // --- Compiling and running --------------------------------------------------------
    virtual void Clear();
    // Compiles the current script. Units read from files are read anew when
    // one of their files changed since (ScriptFilesChanged).
    virtual void Compile();
    // True when a file that the current script's code, or a unit read from
    // a file, was made from reads differently now (a form file, a unit's
    // file): the code is out of date though the script's text is not.
    bool ScriptFilesChanged() const;
    // Compiles without reporting errors.
    void SilentCompile();
    virtual Variant Execute(const Variant& input);
    virtual Variant Execute();
    Variant ExecuteAsVariant() { return Execute(); }
    // Halts the current machine, then every other script's machine.
    void Halt();
    void SolveAbsoluteAddressing();
    bool ExpandedDebugInfo() const;
    void ExpandDebugInfo(bool requiresCompilation);
    // Row and column (1-based) of a 0-based offset into the current source.
    void GetRowColFromSource(int pos, int& row, int& col) const;
    // label "[address]Routine" picks the script of that decimal address
    // (one of this scripter's scripts); otherwise the current script runs.
    // Without a machine (an address that names no script of this scripter,
    // "[0]", a script without one) nothing runs and the result is
    // unassigned.
    Variant ExecuteSubroutine(const QString& label, const Variant& input);
    Variant ExecuteSubroutine(const QString& label);
    Variant ExecuteSubroutine(const QString& label, std::span<const TVarRec> args) final;
    Variant ExecuteSubroutine(const QString& label, std::initializer_list<TVarRec> args)
    {
        return ExecuteSubroutine(label, std::span<const TVarRec>(args.begin(), args.size()));
    }
    Variant ExecuteSubroutineAsVariant(const QString& label) { return ExecuteSubroutine(label); }
    Variant ExecuteSubroutineAsVariant(const QString& label, std::span<const TVarRec> args)
    {
        return ExecuteSubroutine(label, args);
    }
    Variant ExecuteSubroutineAsVariant(const QString& label, std::initializer_list<TVarRec> args)
    {
        return ExecuteSubroutine(label, args);
    }
    // Splits "[address]Routine": the machine of the script at that address
    // (nullptr when the address names none of this scripter's scripts or
    // the script has no machine) and the routine name.
    void GetInfoFromRoutineName(const QString& label, TatVirtualMachine*& machine, QString& routine) const final;

    // --- Arguments of the running host routine (the current machine's) -------------------
    Variant GetArrayIndex(int dim);
    int InputArgCount();
    Variant GetInputArg(int index);
    QString GetInputArgAsString(int index);
    TClass GetInputArgAsClass(int index);
    QString GetInputArgAsWideString(int index);
    int64_t GetInputArgAsInt64(int index);
    uint64_t GetInputArgAsUInt64(int index);
    int32_t GetInputArgAsInteger(int index);
    bool GetInputArgAsBoolean(int index);
    double GetInputArgAsFloat(int index);
    double GetInputArgAsDateTime(int index);
    void ReturnOutputArg(const Variant& value);
    void SetInputArgIfByRef(int index, const Variant& value);
    void SetInputArg(int index, const Variant& value);

    // --- Debugging (engine/debug/scripter_debug.cpp) -----------------------------------
    // The current machine's breakpoints.
    TatScriptBreakPoints* BreakPoints() const;
    // The scripter's watches (made on first use).
    TatScripterWatches* Watches() const;
    // The script the current script was derived from (a class or form
    // script, while one of its objects runs), else the current script.
    TatScript* CurrentDebugScript() const;
    // Runs the text inside the current machine's running routine; false,
    // running nothing, when the current script has no machine.
    bool InProcessExecute(const QString& scriptText);
    pSimplifiedCode InstructionByLine(int row) const;
    pSimplifiedCode EntryPoint(const QString& label) const;
    void DebugTraceInto();
    void DebugStepOver();
    void DebugTraceIntoLine();
    void DebugStepOverLine();
    void DebugRunUntilReturn();
    void DebugRunToPoint(pSimplifiedCode instruction);
    void DebugRunToLine(int line);
    bool DebugToggleBreakPoint(pSimplifiedCode instruction);
    pSimplifiedCode DebugToggleBreakLine(int line);
    int DebugExecutionLine() const;
    // Every machine of the scripter (those of the run scripts of the forms
    // and objects a script creates, made later, too) lets the user
    // interface handle queued events about every ms of run time (0: off),
    // so a halt reaches a script that never pauses, wherever it loops.
    void SetProcessEventsInterval(int ms);
    int ProcessEventsInterval() const final { return FProcessEventsInterval; }
    // --- Event bridge (engine/host/event_bridge.h) --------------------------------------
    TatScripterEventBroker* EventBroker() const final { return FEventBroker.get(); }
    // On by default: published event properties of host classes registered
    // afterwards become script properties, read and written through
    // OnTranslateMethodGetter and OnTranslateMethodSetter (the bridge's).
    bool EventSupport() const final { return FEventSupport; }
    void SetEventSupport(bool value);
    // Placement of a routine a script assigns to an event, and what
    // assigning 0, '' or Null does.
    TEventSetMode EventSetMode() const final { return FEventSetMode; }
    void SetEventSetMode(TEventSetMode v) { FEventSetMode = v; }
    TEventUnsetMode EventUnsetMode() const final { return FEventUnsetMode; }
    void SetEventUnsetMode(TEventUnsetMode v) { FEventUnsetMode = v; }
    // The broker's events.
    const TExecuteEventProc& OnExecuteEvent() const;
    void SetOnExecuteEvent(TExecuteEventProc handler);
    const TSettingEventProc& OnSettingEvent() const;
    void SetOnSettingEvent(TSettingEventProc handler);
    const TSetEventProc& OnSetEvent() const;
    void SetOnSetEvent(TSetEventProc handler);
    const TUnsetEventProc& OnUnsettingEvent() const;
    void SetOnUnsettingEvent(TUnsetEventProc handler);
    // Declares a routine of the name in the current script's source through
    // the script's declaration builder (an existing one is found): the
    // 0-based line of its body; 0 without a current script.
    int DeclareEventHandler(const QString& procName);
    // OnTranslateMethodGetter and OnTranslateMethodSetter: members of IScripterServices.

    // --- Events ---------------------------------------------------------------------------
    TScriptErrorEvent OnCompileError;
    TScriptErrorEvent OnRuntimeError;
    TBeforeExecuteEvent OnBeforeExecute;
    // Sender: the machine whose start or stop changed the aggregate Running.
    TNotifyEvent OnRunningChanged;
    TNotifyEvent OnDebugHook;
    TNotifyEvent OnSingleDebugHook;
    TNotifyEvent OnBreakpointStop;
    TUnknownElementEvent OnUnknownElement;
    TLoadLibraryEvent OnLoadLibrary;

    // --- Reporting (called by the scripts and machines) --------------------------------
    // Fires OnCompileError, then raises EatCompileError (or a silent abort).
    [[noreturn]] void DoCompileError(QString msg, int row, int col, TatScript* script) final;
    // Fires OnRuntimeError, then raises EatScripterRuntime (or a silent abort).
    [[noreturn]] void DoRuntimeError(QString msg, TatScript* script) final;
    // The same at a row and column of the script's source (an error of no
    // instruction of it).
    [[noreturn]] void DoRuntimeErrorAt(QString msg, TatScript* script, int row, int col);
    // Fires OnRunningChanged when the aggregate Running changed.
    void DoRunningChanged(TatVirtualMachine* machine) final;
    void DoBeforeExecute(TatVirtualMachine* machine, const QString& label) final;
    // The debugger's state of a machine (engine/debug/machine_debug.cpp).
    std::unique_ptr<TatMachinePart> NewMachinePart(TatVirtualMachine* machine) final;
    void DoUnknownElement(TElementContext& context) final;

    virtual void CompileErrorEvent(QString& msg, int row, int col, bool& showException);
    // A script calls these before it compiles and before it loads compiled
    // code; nothing here.
    void BeforeCompile(bool silent) override {}
    virtual void BeforeLoadCode() {}
    virtual void RunningChangedEvent(TatVirtualMachine* machine);
    // Fires OnDebugHook; true when a handler is assigned.
    virtual bool DebugHookEvent();
    virtual void SingleDebugHookEvent();
    // A script's source lines changed (not for debug scripts); nothing here.
    void ScriptSourceChanged(TatScript* script) override {}
    // The class of the scripts that Scripts()->Add creates (nullptr: the
    // list's item class). Here: none, except while a derived scripter's
    // constructor creates the first script.
    virtual TatScriptClass ScriptClassForLanguage() const { return FFirstScriptClass; }
    // What Scripts()->Add asks: ScriptClassForLanguage.
    TatScriptClass ScriptClass() const final { return ScriptClassForLanguage(); }
    virtual void BreakpointStopEvent();

protected:
    // For derived scripters: the first script is of firstScriptClass.
    explicit TatCustomScripter(TatScriptClass firstScriptClass);

private:
    TatVirtualMachine* currentMachine() const;
    std::vector<TatScript*> loadedUnits() const;
    void createDefaultLibraries();
    // Frees the forms and objects the scripts serve now (not those made
    // meanwhile), each once.
    void freeServedObjects();
    // Defined with the script objects (engine/code/script_objects.cpp).
    void initScriptObjects();

    TatScriptClass FFirstScriptClass = nullptr;
    bool FDeferObjectResolution = false;
    TMachineFactory FMachineClass;
    IMachineUserInterface* FUserInterface = nullptr;
    // Declared so that members go in this order when the scripter is
    // destroyed (also after a failed construction): scripts, library
    // instances, internal object, default instances, registry, event broker
    // (clearing a script unsets its event handlers through the broker).
    std::unique_ptr<TatScripterEventBroker> FEventBroker;
    std::unique_ptr<TatClasses> FClasses;
    std::unique_ptr<TatObjects> FDefaultInstances;
    std::unique_ptr<TatInternalObject> FInternalObject;
    struct LibraryInstances {
        std::vector<TatScripterLibrary*> items;  // owned; freed last first
        ~LibraryInstances();
        void clear();
    };
    LibraryInstances FLibInstances;
    std::unique_ptr<TatScripts> FScripts;
    TatScript* FCurrentScript = nullptr;
    TatObject* FInternalInstance = nullptr;
    std::vector<TatScript*> FLoadedScripts;
    TScripterLibraryOptions FLibOptions;
    bool FOptionExplicit = false;
    bool FShortBooleanEval = false;
    int64_t FMaxElements = int64_t(256) * 1024 * 1024;
    int FMaxNesting = 1000;
    bool FAllowDLLCalls = false;
    bool FLastRunning = false;
    QString FLibraryNameUnderRegistration;
    bool FPreventStackInitialization = false;
    bool FAutoLoadClassUsingRTTI = false;
    int FMaxNestingDepth;
    bool FHandlersEnded = false;
    int FProcessEventsInterval = 0;
    QByteArray FPCode;
    bool FSaveCompiledCode = false;
    TClass FScriptFormClass = nullptr;
    TClass FScriptBaseObjectClass = nullptr;
    bool FLoadFormEvents = false;
    // Last: freed first. Freed where the watches are defined (scripter_debug.cpp).
    struct WatchesDeleter {
        void operator()(TatScripterWatches* watches) const;
    };
    mutable std::unique_ptr<TatScripterWatches, WatchesDeleter> FWatches;
    bool FEventSupport = false;
    TEventSetMode FEventSetMode = esReplaceEvent;
    TEventUnsetMode FEventUnsetMode = euReplaceNil;
    TSettingEventProc FOnSettingEvent;
};

// Adds the language setting: the scripts it creates are of the class of
// DefaultLanguage (Pascal unless changed); variables must be declared and
// Boolean expressions are evaluated short-circuit. It knows the languages,
// so it is defined above them, in engine/languages.cpp.
class TatBaseScripter : public TatCustomScripter {
    VORN_CLASS(TatBaseScripter)
public:
    TatBaseScripter();
    TScriptLanguage DefaultLanguage() const { return FDefaultLanguage; }
    // Affects the scripts added afterwards.
    void SetDefaultLanguage(TScriptLanguage v) { FDefaultLanguage = v; }
    // The script class of a language (the one installed, else the engine's own).
    static TatScriptClass ScriptClassOf(TScriptLanguage language);
    // A new script of the language's class; the current script stays.
    TatScript* AddScript(TScriptLanguage language);
    TatScriptClass ScriptClassForLanguage() const override { return ScriptClassOf(FDefaultLanguage); }
    // Scripts of the list's own class are plain TatScript.
    void InitScriptClass() override;

private:
    TScriptLanguage FDefaultLanguage = slPascal;
};

// The scripter a host creates.
class TatScripter : public TatBaseScripter {
    VORN_CLASS(TatScripter)
public:
    TatScripter() = default;
};

// The scripter behind the services that the floors below hold (the scripter
// is their only implementation); nullptr for nullptr.
inline TatCustomScripter* ScripterOf(IScripterServices* services)
{
    return static_cast<TatCustomScripter*>(static_cast<ICompilerServices*>(services));
}

// An instruction a breakpoint can stop at: neither a routine's prologue
// record nor the first record of the scripter's current script.
bool IsExecutableInstruction(TatCustomScripter* scripter, const TSimplifiedCode* code);

// Installs another script class for a language, in place of the engine's
// own front end (Pascal and Basic).
void SetScriptClassOf(TScriptLanguage language, TatScriptClass scriptClass);
