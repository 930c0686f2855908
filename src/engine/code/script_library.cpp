// Scripts as libraries: registration with a scripter, the members a
// script-based library publishes, and the bridges that run them in the
// serving script's machine.
#include "engine/code/script_library.h"
#include "engine/code/script_objects.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"

#include <algorithm>
#include <optional>
#include <utility>

// Runs a script's routines and globals as members of a registry class. Init defines the members
// from the script info and remembers them, so that Finalize can take exactly those out again. At
// run time the bridges share one path: the serving script is found from the machine's current
// object, the member is looked up there by name, and the result goes back to the calling machine.
// Units registered with a scripter and class or form scripts publishing their own members both
// work this way, and FInternalScript has to be set before Init, which uses it unchecked.
VORN_CLASS_IMPL(TatScriptBasedLibrary, TatScripterLibrary)

namespace {
const QString kMainRoutine = QStringLiteral("___MAIN___");

// Matches by pointer and stops at the first hit, since Delete shifts the later indexes. A null
// list or an item that is not in it leaves everything as it was.
template<class List, class T>
void deleteItem(List* list, T* item)
{
    for (int i = 0; list && i < list->Count(); ++i)
        if (list->Items(i) == item) {
            list->Delete(i);
            return;
        }
}
} // namespace

TatScriptBasedLibrary::~TatScriptBasedLibrary()
{
    // A library freed without being removed (its scripter going away) must
    // not be unregistered again by its script.
    if (FInternalScript) {
        // SelfUnregisterAsLibrary and releaseClassMembers clear FInternalScript before they
        // delete, so this runs for a library destroyed some other way. The script must still be
        // alive here.
        auto& list = FInternalScript->FLibraries;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TatScriptBasedLibrary::Init()
{
    // TatScript presets the class and its name; without them the library publishes under its own
    // class.
    if (!FRegClass) {
        FRegClass = StaticClass();
        FRegClassName = ClassType()->name();
    }
    FNewClass = Scripter()->DefineClass(FRegClass, FRegClassName);
    // The base script is what createRunScript later copies for every new object of this class.
    FNewClass->SetBaseScript(FInternalScript);
    const TatScriptInfo* info = FInternalScript->ScriptInfo();
    // One bridge serves all routines; callRoutine tells them apart by the machine's current method
    // name.
    const TMachineProc method = MachineMethod<&TatScriptBasedLibrary::callRoutine>(this);
    for (int i = 0; i < info->Routines()->Count(); ++i) {
        const TatRoutineInfo* routine = info->Routines()->Items(i);
        // The main block, private routines and the engine's own entries
        // (prototypes, external declarations) are not published.
        if (routine->Name() == kMainRoutine || routine->Visibility() == rvPrivate || routine->Internal()
            || routine->Name().startsWith(u'@'))
            continue;
        const TClass resultClass = routine->ResultClassRef();
        // Without a known result class the method is typed as a plain variant.
        TatMethod* m = FNewClass->DefineNewMethod(routine->Name(), routine->ArgCount(),
                                                  resultClass ? tkClass : tkVariant, resultClass, method, false, 0);
        if (resultClass)
            m->SetResultVirtualClass(routine->ResultClass());
        // Positions of the var arguments. For (a; var b) the loop collects index 1, so b can be
        // written back after a call. A zero mask means that no argument is by reference, and the
        // list stays empty.
        std::vector<int> byRef;
        for (int j = 0; j < routine->Variables()->Count(); ++j) {
            const TatVariableInfo* v = routine->Variables()->Items(j);
            if (v->Modifier() == moVar && routine->ByRefArgMask() != 0)
                byRef.push_back(j);
            // Arguments lead the variable list, so variable j describes argument j. With two
            // arguments, variables 0 and 1 name them and the rest are skipped.
            if (j < routine->ArgCount() && j < m->ArgDefs()->Count()) {
                m->ArgDefs()->Items(j)->SetName(v->VarName());
                m->ArgDefs()->Items(j)->SetDataTypeName(v->TypeDecl());
            }
        }
        if (!byRef.empty())
            m->SetVarArgs(byRef);
        FMethodList.push_back(m);
    }
    const TMachineProc getter = MachineMethod<&TatScriptBasedLibrary::getValue>(this);
    const TMachineProc setter = MachineMethod<&TatScriptBasedLibrary::setValue>(this);
    for (int i = 0; i < info->Globals()->Count(); ++i) {
        const TatVariableInfo* v = info->Globals()->Items(i);
        if (v->Visibility() != vvPublic || v->Internal())
            continue;
        TatClass* declared = v->DeclaredClass();
        const TClass cls = declared ? declared->ClassRef() : nullptr;
        TatProperty* p = FNewClass->DefineNewProp(v->VarName(), cls ? tkClass : tkVariant, getter, setter, cls, false, 0);
        if (p && cls)
            p->SetVirtualClass(declared);
        if (p) {
            // Makes indexes arrive at getValue and setValue, which apply them to the global's
            // value; the property itself is defined without index parameters.
            p->SetIndexesReachValue(true);
            FPropList.push_back(p);
        }
    }
}

// The class itself stays in the registry. Clearing the lists makes a second call harmless, and
// before Init both lists are empty anyway.
void TatScriptBasedLibrary::Finalize()
{
    if (FNewClass) {
        for (TatMethod* m : FMethodList)
            deleteItem(FNewClass->Methods(), m);
        for (TatProperty* p : FPropList)
            deleteItem(FNewClass->Properties(), p);
    }
    FMethodList.clear();
    FPropList.clear();
}

// Tries the current object first and the library's own script last, so that a call on an object
// reaches that object's variables and not those of the defining script.
TatScript* TatScriptBasedLibrary::ResolveServingScript(TatVirtualMachine& m) const
{
    TObject* current = m.CurrentObject();
    if (auto* library = dynamic_cast<TatScriptBasedLibrary*>(current))
        return library->FInternalScript;
    // An object that has no run script yet falls through to the behavior check below.
    if (IScriptBasedObject* object = AsScriptBasedObject(current)) {
        if (TatScript* run = object->RunScript())
            return run;
    } else if (TatCustomScripter* scripter = Scripter(); current && scripter && scripter->ScriptFormClass()
                                                         && current->InheritsFrom(scripter->ScriptFormClass())) {
        m.RuntimeError(QStringLiteral("IScriptBasedForm not found in ScriptFormClass"));
    }
    // Members of a class or form script need an object. Calling f.Hello while f is nil ends here,
    // whereas a plain unit simply serves the call itself.
    const TatScriptBehavior kind = FInternalScript->ScriptInfo()->Behavior();
    if (kind == sbClass || kind == sbForm)
        throw EAccessViolation(QStringLiteral("Access Violation: Object reference in null"));
    return FInternalScript;
}

namespace {
// A global reached with indexes must hold what indexes reach into, else
// the error names it (the indexes' own errors name it through the call).
void requireIndexable(TatVirtualMachine& m, const TatVariableInfo* v, const Variant& value)
{
    // Arrays, strings and objects pass: 'abc' can be indexed, while the number 5 raises the error
    // with the global's name.
    const Variant& d = value.deref();
    if (!d.isArray() && !d.isString() && !VariantToObject(d))
        m.RuntimeError(QStringLiteral("Property '%1' is not an array").arg(v->VarName()));
}
} // namespace

void TatScriptBasedLibrary::getValue(TatVirtualMachine& m)
{
    TatScript* serving = ResolveServingScript(m);
    // Looked up by name in the serving script on each access, because every run script holds
    // variables of its own. An unknown name reads as null.
    TatVariableInfo* v = serving->ScriptInfo()->Globals()->FindByName(m.CurrentPropertyName());
    if (!v) {
        m.ReturnOutputArg(Variant::null());
        return;
    }
    // The unit's globals exist once its global part has run.
    if (TatVirtualMachine* own = serving->VirtualMachine(); own && !own->Initialized())
        own->InitializeGlobals();
    // Indexes reach into the value as into any variable's (f.Names[1]).
    if (m.ArrayIndexCount() > 0) {
        const Variant value = v->Value();
        requireIndexable(m, v, value);
        m.ReturnOutputArg(m.ElementAtArrayIndexes(value));
        return;
    }
    m.ReturnOutputArg(v->Value());
}

// Follows the steps of getValue, but an unknown name is ignored.
void TatScriptBasedLibrary::setValue(TatVirtualMachine& m)
{
    TatScript* serving = ResolveServingScript(m);
    TatVariableInfo* v = serving->ScriptInfo()->Globals()->FindByName(m.CurrentPropertyName());
    if (!v)
        return;
    // The global part has to run before the store; run later, it could put the initial value over
    // the new one.
    if (TatVirtualMachine* own = serving->VirtualMachine(); own && !own->Initialized())
        own->InitializeGlobals();
    if (m.ArrayIndexCount() > 0) {
        // The element is changed in place through the slot, so f.Names[1] := x leaves the other
        // elements alone.
        if (Variant* slot = v->ValueSlot()) {
            requireIndexable(m, v, *slot);
            m.StoreAtArrayIndexes(*slot, m.GetInputArg(0));
        }
        return;
    }
    v->SetValue(m.GetInputArg(0));
}

void TatScriptBasedLibrary::callRoutine(TatVirtualMachine& m)
{
    TatScript* serving = ResolveServingScript(m);
    const int count = m.InputArgCount();
    // The routine works on these copies. The vector must not grow once args points into it.
    std::vector<Variant> values;
    values.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        values.push_back(m.GetInputArg(i));
    // A routine reached through property syntax has no method name, so the property name stands
    // in.
    QString name = m.CurrentMethodName();
    if (name.isEmpty())
        name = m.CurrentPropertyName();
    if (name.isEmpty())
        m.RuntimeError(QStringLiteral("Could not execute script-based method. Property/method not specified."));
    TatVirtualMachine* target = serving->VirtualMachine();
    if (!target)
        RaiseNoMachineClass();
    std::vector<TVarRec> args;
    args.reserve(values.size());
    for (Variant& v : values)
        args.emplace_back(&v);
    // Called from inside a try-except, its errors are that try's to take.
    std::optional<TatVirtualMachine::TTryScope> caught;
    // A call that stays in this machine is already covered by its own try, so the scope is opened
    // just for a different target.
    if (target != &m && m.InTryExcept() > 0)
        caught.emplace(*target, true);
    const Variant result = target->ExecuteSubroutine(name, std::span<const TVarRec>(args.data(), args.size()));
    caught.reset();
    // Changed copies go back to by-reference arguments: if the routine sets argument 0 to 7,
    // values[0] holds 7 and is stored in the caller's variable. A halted machine gets nothing
    // written back.
    if (!m.Halted())
        for (int i = 0; i < count; ++i)
            m.SetInputArgIfByRef(i, values[size_t(i)]);
    m.ReturnOutputArg(result);
}

// ---------------------------------------------------------------------------
// The members of a class or form script's own class

// A class or form script that is itself compiled (the script a host runs)
// gives its class the members a unit's library would: an object or form
// it creates reaches the script's routines and globals (f.Hello), each run
// in that object's own copy of the script. A script used as a unit has its
// library for that instead, and a run script is no definition.
void TatScript::publishClassMembers()
{
    TatCustomScripter* scripter = ScripterOf(FScripter);
    const TatScriptBehavior kind = FScriptInfo->Behavior();
    if (!scripter || FOwnMembers || !FLibraries.empty() || FBaseScript || (kind != sbClass && kind != sbForm)
        || leavesClassToItsHolder())
        return;
    const TClass regClass = kind == sbClass ? scripter->ScriptBaseObjectClass() : scripter->ScriptFormClass();
    // With no form class set, nothing is published; SelfRegisterAsLibrary raises an error in the
    // same case.
    if (!regClass)
        return;
    // This library is neither added to the scripter nor listed in FLibraries, so Init is called
    // directly and FOwnMembers is what keeps it.
    auto* members = new TatScriptBasedLibrary(scripter);
    members->FInternalScript = this;
    members->FRegClass = regClass;
    members->FRegClassName = FScriptInfo->ScriptClassName();
    FOwnMembers = members;
    members->Init();
}

// Finalize must come before the delete, since the published members call into this library object.
// Clearing FInternalScript keeps the destructor away from FLibraries.
void TatScript::releaseClassMembers()
{
    TatScriptBasedLibrary* members = std::exchange(FOwnMembers, nullptr);
    if (!members)
        return;
    members->Finalize();
    members->FInternalScript = nullptr;
    delete members;
}

// ---------------------------------------------------------------------------
// Registration of scripts

TatScripterLibrary* TatScript::FindOwnLibrary(ICompilerServices* scripter) const
{
    // A script may serve several scripters, with a separate library for each.
    for (TatScriptBasedLibrary* library : FLibraries)
        if (library->Scripter() == scripter)
            return library;
    return nullptr;
}

TatScripterLibrary* TatScript::SelfRegisterAsLibrary(ICompilerServices* services, const QString& name)
{
    TatCustomScripter* scripter = ScripterOf(services);
    if (!scripter)
        return nullptr;
    SetUnitName(name);
    // Behavior and class name are read from the script info below, so the script has to be
    // compiled first.
    if (!FCompiled)
        Compile();
    TClass regClass = nullptr;
    QString regClassName;
    bool isDefault = false;
    switch (FScriptInfo->Behavior()) {
    case sbNormal:
        regClass = TatScriptBasedLibrary::StaticClass();
        // The unit name keeps the classes of different units apart: Utils becomes
        // TatScriptBasedLibraryUtils.
        regClassName = QStringLiteral("TatScriptBasedLibrary") + name;
        isDefault = true;
        break;
    case sbClass:
        regClass = scripter->ScriptBaseObjectClass();
        regClassName = FScriptInfo->ScriptClassName();
        break;
    case sbForm:
        if (!scripter->ScriptFormClass())
            RaiseNoScriptFormClass();
        regClass = scripter->ScriptFormClass();
        regClassName = FScriptInfo->ScriptClassName();
        break;
    }
    // The empty name matches any library of this scripter, so registering again under a new name
    // replaces the earlier registration.
    SelfUnregisterAsLibrary(scripter, QString());
    // The library gives the class its members now.
    releaseClassMembers();
    auto* library = new TatScriptBasedLibrary(scripter);
    // Everything Init reads is filled in before the scripter receives the library.
    library->FInternalScript = this;
    library->FName = name;
    library->FRegClass = regClass;
    library->FRegClassName = regClassName;
    FLibraries.push_back(library);
    scripter->AddLibraryInstance(library, name, isDefault, isDefault, regClassName);
    return library;
}

void TatScript::SelfUnregisterAsLibrary(ICompilerServices* services, const QString& name)
{
    TatCustomScripter* scripter = ScripterOf(services);
    for (auto it = FLibraries.begin(); it != FLibraries.end(); ++it) {
        TatScriptBasedLibrary* library = *it;
        if (library->Scripter() != scripter || (!name.isEmpty() && library->Name() != name))
            continue;
        // Erasing invalidates the iterator, so the loop is left after this one library.
        FLibraries.erase(it);
        std::unique_ptr<TatScripterLibrary> owned = scripter->RemoveLibraryInstance(library, library->Name());
        // Cleared while the object still exists, whether owned frees it at the return or the
        // delete below does.
        library->FInternalScript = nullptr;
        if (!owned)
            delete library;
        return;
    }
}
