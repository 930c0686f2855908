#include "engine/scripter.h"
#include "engine/errors.h"
#include "engine/machine.h"
#include "engine/objects.h"
#include "engine/script.h"
#include "engine/scriptinfo.h"

VORN_CLASS_IMPL(TatCustomScripter, TObject)

namespace {
TatVirtualMachine* createPlainMachine(TatScript* script) { return new TatVirtualMachine(script); }
TMachineFactory g_defaultMachineClass = &createPlainMachine;
} // namespace

TMachineFactory DefaultMachineClass() { return g_defaultMachineClass; }
void SetDefaultMachineClass(TMachineFactory factory) { g_defaultMachineClass = factory; }

TatCustomScripter::TatCustomScripter()
    : FMachineClass(g_defaultMachineClass), FMaxNestingDepth(TatVirtualMachine::DefaultMaxNestingDepth)
{
    FClasses = std::make_unique<TatClasses>(this);
    FScripts = std::make_unique<TatScripts>(this);
    FCurrentScript = FScripts->Add();
    FDefaultInstances = std::make_unique<TatObjects>(FClasses.get());
    FInternalObject = std::make_unique<TatInternalObject>();
    FInternalInstance = FDefaultInstances->Add(FInternalObject.get(), QString(), QString());
}

TatCustomScripter::~TatCustomScripter()
{
    FScripts.reset();
    FCurrentScript = nullptr;
    FDefaultInstances.reset();
    FInternalInstance = nullptr;
    FInternalObject.reset();
    FClasses.reset();
}

TatVirtualMachine* TatCustomScripter::currentMachine() const
{
    CheckCurrentScript();
    return FCurrentScript->VirtualMachine();
}

void TatCustomScripter::CheckCurrentScript() const
{
    if (!FCurrentScript)
        RaiseInternalError(QStringLiteral("Default script is not available"));
    if (!FCurrentScript->VirtualMachine())
        RaiseNoMachineClass();
}

static void requireScript(const TatScript* script)
{
    if (!script)
        RaiseInternalError(QStringLiteral("Default script is not available"));
}

void TatCustomScripter::SetMaxNestingDepth(int v)
{
    FMaxNestingDepth = v;
    for (int i = 0; i < FScripts->Count(); ++i) {
        TatVirtualMachines* machines = FScripts->Items(i)->VirtualMachines();
        for (int j = 0; j < machines->Count(); ++j)
            machines->Items(j)->SetMaxNestingDepth(v);
    }
}

// ---------------------------------------------------------------------------
// Registration

TatClass* TatCustomScripter::UsesObject(TObject* object, const QString& name, const QString& className)
{
    return FDefaultInstances->Add(object, name, className)->atClass();
}

TatMethod* TatCustomScripter::DefineMethod(const QString& name, int argCount, TatTypeKind resultDataType,
                                           TClass resultClass, TMachineProc proc, bool isClassMethod,
                                           int defArgCount, const QString& parameterHints)
{
    return FInternalInstance->atClass()->DefineMethod(name, argCount, resultDataType, resultClass, proc,
                                                      isClassMethod, defArgCount, parameterHints);
}

TatProperty* TatCustomScripter::DefineProp(const QString& name, TatTypeKind dataType, TMachineProc getter,
                                           TMachineProc setter, TClass propertyClass, bool isClassProp,
                                           int indexCount)
{
    return FInternalInstance->atClass()->DefineProp(name, dataType, getter, setter, propertyClass, isClassProp,
                                                    indexCount);
}

void TatCustomScripter::RemoveProperty(const QString& name) { FInternalInstance->atClass()->RemoveProperty(name); }

bool TatCustomScripter::PropertyExists(const QString& name) const
{
    return FInternalInstance->atClass()->PropertyByName(name) != nullptr;
}

// ---------------------------------------------------------------------------
// Current script and machine

const QStringList& TatCustomScripter::SourceCode() const
{
    requireScript(FCurrentScript);
    return FCurrentScript->SourceCode();
}

void TatCustomScripter::SetSourceCode(const QStringList& lines)
{
    requireScript(FCurrentScript);
    FCurrentScript->SetSourceCode(lines);
}

TatScriptInfo* TatCustomScripter::ScriptInfo() const
{
    requireScript(FCurrentScript);
    return FCurrentScript->ScriptInfo();
}

bool TatCustomScripter::Compiled() const
{
    requireScript(FCurrentScript);
    return FCurrentScript->Compiled();
}

pSimplifiedCode TatCustomScripter::FirstInstruction() const
{
    requireScript(FCurrentScript);
    return FCurrentScript->FirstInstruction();
}

const QString& TatCustomScripter::LastExceptionMessage() const { return currentMachine()->LastExceptionMessage(); }
int TatCustomScripter::LastExceptionLine() const { return currentMachine()->LastExceptionLine(); }
int TatCustomScripter::LastExceptionCol() const { return currentMachine()->LastExceptionCol(); }
int TatCustomScripter::LastExceptionHelpContext() const { return currentMachine()->LastExceptionHelpContext(); }
const QString& TatCustomScripter::LastExceptionClassName() const { return currentMachine()->LastExceptionClassName(); }
TObject* TatCustomScripter::CurrentObject() const { return currentMachine()->CurrentObject(); }
TatClass* TatCustomScripter::CurrentClass() const { return currentMachine()->CurrentClass(); }
bool TatCustomScripter::Halted() const { return currentMachine()->Halted(); }
bool TatCustomScripter::Paused() const { return currentMachine()->Paused(); }
pSimplifiedCode TatCustomScripter::NextInstruction() const { return currentMachine()->NextInstruction(); }

bool TatCustomScripter::Running() const
{
    for (int i = 0; i < FScripts->Count(); ++i)
        if (TatVirtualMachine* m = FScripts->Items(i)->VirtualMachine(); m && m->Running())
            return true;
    return false;
}

void TatCustomScripter::SetRunning(bool value) { currentMachine()->SetRunning(value); }

void TatCustomScripter::SetPaused(bool value)
{
    for (int i = 0; i < FScripts->Count(); ++i) {
        TatVirtualMachines* machines = FScripts->Items(i)->VirtualMachines();
        for (int j = 0; j < machines->Count(); ++j)
            machines->Items(j)->SetPausedFlag(value);
    }
    if (Running())
        SingleDebugHookEvent();
}

// ---------------------------------------------------------------------------
// Compiling and running

void TatCustomScripter::Clear()
{
    for (int i = 0; i < FScripts->Count(); ++i)
        FScripts->Items(i)->Clear();
}

void TatCustomScripter::Compile()
{
    if (FCurrentScript)
        FCurrentScript->Compile();
}

Variant TatCustomScripter::Execute(const Variant& input) { return currentMachine()->Execute(input); }

Variant TatCustomScripter::Execute() { return Execute(Variant::null()); }

void TatCustomScripter::Halt()
{
    TatVirtualMachine* current = currentMachine();
    current->Halt();
    for (int i = 0; i < FScripts->Count(); ++i)
        if (TatVirtualMachine* m = FScripts->Items(i)->VirtualMachine(); m && m != current)
            m->Halt();
}

void TatCustomScripter::SolveAbsoluteAddressing() { currentMachine()->SolveAbsoluteAddressing(); }

void TatCustomScripter::ExpandDebugInfo(bool requiresCompilation)
{
    requireScript(FCurrentScript);
    FCurrentScript->ExpandDebugInfo(requiresCompilation);
}

void TatCustomScripter::GetInfoFromRoutineName(const QString& label, TatVirtualMachine*& machine,
                                               QString& routine) const
{
    machine = nullptr;
    routine = label;
    if (!label.startsWith(u'['))
        return;
    const qsizetype close = label.indexOf(u']');
    if (close < 0)
        return;
    routine = label.mid(close + 1);
    bool ok = false;
    const qulonglong address = label.mid(1, close - 1).toULongLong(&ok);
    if (!ok || address == 0)
        return;
    // Only scripts of this scripter are accepted: the address is never
    // dereferenced before it is found among them.
    for (int i = 0; i < FScripts->Count(); ++i) {
        TatScript* script = FScripts->Items(i);
        if (qulonglong(reinterpret_cast<uintptr_t>(script)) == address) {
            machine = script->VirtualMachine();
            return;
        }
    }
}

static TatVirtualMachine* machineForLabel(const TatCustomScripter* scripter, const QString& label,
                                          QString& routine, TatVirtualMachine* current)
{
    if (!label.startsWith(u'[')) {
        routine = label;
        return current;
    }
    TatVirtualMachine* machine = nullptr;
    scripter->GetInfoFromRoutineName(label, machine, routine);
    if (!machine)
        RaiseNoMachineClass();
    return machine;
}

Variant TatCustomScripter::ExecuteSubroutine(const QString& label, const Variant& input)
{
    QString routine;
    TatVirtualMachine* machine =
        machineForLabel(this, label, routine, label.startsWith(u'[') ? nullptr : currentMachine());
    return machine->ExecuteSubroutine(routine, input);
}

Variant TatCustomScripter::ExecuteSubroutine(const QString& label)
{
    return ExecuteSubroutine(label, Variant::null());
}

Variant TatCustomScripter::ExecuteSubroutine(const QString& label, std::span<const TVarRec> args)
{
    QString routine;
    TatVirtualMachine* machine =
        machineForLabel(this, label, routine, label.startsWith(u'[') ? nullptr : currentMachine());
    return machine->ExecuteSubroutine(routine, args);
}

// ---------------------------------------------------------------------------
// Events

void TatCustomScripter::DoRunningChanged(TatVirtualMachine* machine)
{
    const bool running = Running();
    if (running != FLastRunning) {
        FLastRunning = running;
        RunningChangedEvent(machine);
    }
}

void TatCustomScripter::DoBeforeExecute(TatVirtualMachine* machine, const QString& label)
{
    if (OnBeforeExecute)
        OnBeforeExecute(machine, label);
}

void TatCustomScripter::CompileErrorEvent(QString& msg, int row, int col, bool& showException)
{
    if (OnCompileError)
        OnCompileError(this, msg, row, col, showException);
}

void TatCustomScripter::RunningChangedEvent(TatVirtualMachine* machine)
{
    if (OnRunningChanged)
        OnRunningChanged(machine);
}

bool TatCustomScripter::DebugHookEvent()
{
    if (!OnDebugHook)
        return false;
    OnDebugHook(this);
    return true;
}

void TatCustomScripter::SingleDebugHookEvent()
{
    if (OnSingleDebugHook)
        OnSingleDebugHook(this);
}

void TatCustomScripter::BreakpointStopEvent()
{
    if (OnBreakpointStop)
        OnBreakpointStop(this);
}
