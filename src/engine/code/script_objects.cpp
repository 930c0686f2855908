// Class and form scripts: defining and undoing their registry classes, the
// objects of script-defined classes with their run scripts, the run
// scripts of script forms, and the constructors every scripter registers.
#include "engine/code/script_objects.h"
#include "engine/code/script_library.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"

#include <QFile>
#include <optional>

// Gives script-defined classes and forms their run-time side: a created object gets a run script
// of its own, loaded from the code of the script that defines its class. A Create call lands in a
// registered constructor, which makes the native object directly or asks the form factory for it,
// and createRunScript then builds the script that serves it. The defining half links a registry
// class to its script as base script; without that link creation fails. The default form class and
// the factory are process-wide, and the class is copied into each scripter when its script objects
// are initialised.
VORN_CLASS_IMPL(TScriptBaseObject, TObject)
VORN_CLASS_IMPL(TScriptFormBase, TComponent)

namespace {
// Both start as null. A scripter copies the class once, so a later change does not reach it, while
// the factory is looked up at each use.
TClass g_defaultScriptFormClass = nullptr;
TScriptFormFactory* g_scriptFormFactory = nullptr;

const QString kSelf = QStringLiteral("Self");

// The getter of "Self": the object the script serves (nil in the defining
// script).
void selfGetter(void* data, TatVirtualMachine& m)
{
    m.ReturnOutputArg(ObjectToVariant(static_cast<TatScript*>(data)->ServedObject()));
}

// A new run script for an object of the machine's current class: the base
// script's source and code, the object as default instance and as "Self".
TatScript* createRunScript(TatVirtualMachine& m, TObject* object, TatScriptBehavior behavior, const char* what,
                           const char* scripterMissing)
{
    TatScript* script = m.Script();
    TatCustomScripter* scripter = script ? script->Scripter() : nullptr;
    if (!scripter)
        m.RuntimeError(QString::fromLatin1(scripterMissing));
    TatClass* cls = m.CurrentClass();
    if (!cls)
        m.RuntimeError(QStringLiteral("Cannot create %1: CurrentClass not specified.").arg(QLatin1String(what)));
    // Null once the defining script has been undefined, because releaseScriptClass keeps the class
    // but drops its script.
    TatScript* base = cls->BaseScript();
    if (!base)
        m.RuntimeError(QStringLiteral("Cannot create %1: BaseScript not assigned.").arg(QLatin1String(what)));
    TatScript* run = scripter->Scripts()->Add();
    try {
        run->SetSourceCode(base->SourceCode());
        run->SetServedObject(object);
        run->UsesObject(object, QString(), base->ScriptInfo()->ScriptClassName());
        // The getter asks the run script for its served object on every read, so Self turns nil
        // once the object is detached.
        run->DefineScriptProperty(kSelf, tkVariant, TMachineProc{&selfGetter, run}, TMachineProc{nullptr, nullptr});
        // Loads the base script's compiled code, so creating an object does not compile the source
        // again.
        run->ReadCompiledCode(base->CodeStream(), false);
        run->ScriptInfo()->SetBehavior(behavior);
        run->SetBaseScript(base);
        if (behavior == sbForm)
            run->ScriptInfo()->SetFormResource(base->ScriptInfo()->FormResource());
    } catch (...) {
        // Detaches the object and removes the half-built script. The object stays with the caller,
        // which has to free it.
        run->SetServedObject(nullptr);
        scripter->Scripts()->Delete(run);
        throw;
    }
    return run;
}

// TComponent.Create(AOwner): a component of the machine's current class.
void createComponent(void*, TatVirtualMachine& m)
{
    TComponent* owner = m.GetInputArgAsObjectOf<TComponent>(0);
    TatClass* cls = m.CurrentClass();
    const TClass ref = cls ? cls->ClassRef() : nullptr;
    TComponent* created = nullptr;
    // Only a class derived from TComponent that has a factory is created as itself; anything else
    // becomes a plain TComponent.
    if (ref && ref != TComponent::StaticClass() && ref->hasFactory()) {
        TObject* object = ref->create();
        created = dynamic_cast<TComponent*>(object);
        if (!created) {
            delete object;
            m.RuntimeError(QStringLiteral("Cannot create an object of class %1").arg(cls->Name()));
        }
        // The factory takes no owner, so ownership is set up afterwards. A nil owner leaves the
        // component unowned.
        if (owner)
            owner->InsertComponent(created);
    } else {
        created = new TComponent(owner);
    }
    m.ReturnOutputArg(ObjectToVariant(created));
}

void createScriptObject(void*, TatVirtualMachine& m)
{
    m.ReturnOutputArg(ObjectToVariant(TScriptBaseObject::CreateFromScript(m)));
}

// The machine is passed along because its current class decides which script the new form belongs
// to.
void createScriptForm(void*, TatVirtualMachine& m)
{
    TComponent* owner = m.GetInputArgAsObjectOf<TComponent>(0);
    TScriptFormFactory* factory = ScriptFormFactory();
    if (!factory)
        RaiseNoScriptFormClass();
    m.ReturnOutputArg(ObjectToVariant(factory->CreateScriptForm(owner, m)));
}


// Asks for the factory at creation time, so the class type can be built before a factory is
// installed.
TObject* newScriptForm()
{
    TScriptFormFactory* factory = ScriptFormFactory();
    if (!factory)
        RaiseNoScriptFormClass();
    return factory->NewForm();
}
} // namespace

// The static is initialised on the first call, and later calls return the same class type.
TClass ScriptFormClassType()
{
    static const TClass cls =
        rtti::detail::newClassType("TScriptForm", "", &TScriptFormBase::StaticClass, &newScriptForm, nullptr, nullptr);
    return rtti::detail::built(cls);
}

TClass DefaultScriptFormClass() { return g_defaultScriptFormClass; }
void SetDefaultScriptFormClass(TClass cls) { g_defaultScriptFormClass = cls; }
TScriptFormFactory* ScriptFormFactory() { return g_scriptFormFactory; }
// Stores the bare pointer without taking ownership, so the factory must outlive its use here. Null
// removes it, after which creating forms raises an error.
void SetScriptFormFactory(TScriptFormFactory* factory) { g_scriptFormFactory = factory; }

// The scripter's script-form and script-object classes start as the
// process-wide defaults, and their constructors are defined.
void TatCustomScripter::initScriptObjects()
{
    // Both classes must be set before the constructors are registered, since registration reads
    // the form class.
    FScriptFormClass = DefaultScriptFormClass();
    FScriptBaseObjectClass = TScriptBaseObject::StaticClass();
    RegisterScriptConstructors(this);
}

// Null is accepted and leaves the scripter without script forms. A class that does not derive from
// TScriptFormBase raises an error, and the old value stays.
void TatCustomScripter::SetScriptFormClass(TClass cls)
{
    if (cls == FScriptFormClass)
        return;
    if (cls && !cls->inheritsFrom(TScriptFormBase::StaticClass()))
        RaiseDefinitionError(QStringLiteral(
            "Invalid value for property ScriptFormClass. Class %1 does not implement interface IScriptBasedForm")
                                 .arg(cls->name()));
    FScriptFormClass = cls;
}

// An unsuitable class, null included, is ignored without an error, so the field keeps a usable
// class.
void TatCustomScripter::SetScriptBaseObjectClass(TClass cls)
{
    if (cls && cls->inheritsFrom(TScriptBaseObject::StaticClass()))
        FScriptBaseObjectClass = cls;
}

void RegisterScriptConstructors(TatCustomScripter* scripter)
{
    // The data part only marks the routine as assigned.
    TatClass* component = scripter->DefineClass(TComponent::StaticClass());
    component->DefineMethod(QStringLiteral("Create"), 1, tkClass, TComponent::StaticClass(),
                            TMachineProc{&createComponent, scripter}, true, 0, QStringLiteral("AOwner:TComponent"));
    TatClass* object = scripter->DefineClass(TScriptBaseObject::StaticClass());
    object->DefineMethod(QStringLiteral("Create"), 0, tkClass, TScriptBaseObject::StaticClass(),
                         TMachineProc{&createScriptObject, scripter}, true, 0);
    // Without a form class at this moment no form constructor is defined.
    if (TClass formClass = scripter->ScriptFormClass()) {
        TatClass* form = scripter->DefineClass(formClass);
        form->DefineMethod(QStringLiteral("Create"), 1, tkClass, formClass, TMachineProc{&createScriptForm, scripter},
                           true, 0, QStringLiteral("AOwner:TComponent"));
    }
}

// ---------------------------------------------------------------------------
// Objects of script-defined classes

TScriptBaseObject* TScriptBaseObject::CreateFromScript(TatVirtualMachine& m)
{
    // Makes the native object, gives it a run script and runs the main block, in that order. A
    // machine without a scripter gets as far as createRunScript, which raises the error.
    TatCustomScripter* scripter = m.Script() ? m.Script()->Scripter() : nullptr;
    TClass objectClass = scripter ? scripter->ScriptBaseObjectClass() : TScriptBaseObject::StaticClass();
    TScriptBaseObject* object = nullptr;
    // The scripter's own class is used if it differs from the base and has a factory; otherwise a
    // plain TScriptBaseObject is made below.
    if (objectClass && objectClass != StaticClass() && objectClass->hasFactory())
        object = dynamic_cast<TScriptBaseObject*>(objectClass->create());
    if (!object)
        object = new TScriptBaseObject();
    try {
        // Stored before Execute, so that while the main block runs, calls on this object already
        // find its script.
        object->FRunScript = createRunScript(m, object, sbClass,
                                             "script-based object",
                                             "Cannot creat script-based object: Scripter property of machine is not specified.");
        // The main block initialises the object's fields (its errors are a
        // try-except's around the creation to take).
        TatVirtualMachine* own = object->FRunScript->VirtualMachine();
        std::optional<TatVirtualMachine::TTryScope> caught;
        if (own != &m && m.InTryExcept() > 0)
            caught.emplace(*own, true);
        own->Execute();
    } catch (...) {
        // The destructor cleans up the run script if it was assigned. If createRunScript itself
        // failed, FRunScript is still null and the script is already gone.
        delete object;
        throw;
    }
    return object;
}

TScriptBaseObject::~TScriptBaseObject()
{
    FDestroying = true;
    // A run script that is itself being destroyed is left alone, otherwise it would be deleted
    // twice.
    if (TatScript* run = FRunScript; run && !run->Destroying()) {
        FRunScript = nullptr;
        // From here on Self is nil for code that keeps running in a script that stays.
        run->SetServedObject(nullptr);
        // A run script whose machine runs (the object freed from one of its
        // own methods) stays with the scripter.
        TatVirtualMachine* m = run->VirtualMachine();
        if (run->Collection() && !(m && m->Running()))
            run->Collection()->Delete(run);
    }
}

TatScript* TatVirtualMachine::CreateFormInstanceScript(TObject* form)
{
    // The :: is needed: inside the class the bare name finds this one-argument member, and the
    // call would not compile.
    return ::CreateFormInstanceScript(*this, form);
}

// Only prepares the script. Unlike CreateFromScript it does not execute the main block, which is
// left to the caller.
TatScript* CreateFormInstanceScript(TatVirtualMachine& machine, TObject* form)
{
    return createRunScript(machine, form, sbForm, "script form",
                           "Cannot creat script form: Scripter property of machine is not specified.");
}

// ---------------------------------------------------------------------------
// Defining scripts

// The copy goes soon and would take the class's code and members with it;
// objects of the class are made from the holder's code.
bool TatScript::leavesClassToItsHolder() const
{
    if (!FSilentCompilation || !FScripter)
        return false;
    // True only for a silent compilation while another script holds the class. If the class is
    // undefined or has no base script, even a silent copy becomes the holder.
    const TatClass* cls = ScripterOf(FScripter)->ClassByName(FScriptInfo->ScriptClassName());
    return cls && cls->BaseScript() && cls->BaseScript() != this;
}

void TatScript::DefineScriptClass()
{
    if (!FScripter || FScriptInfo->Behavior() != sbClass)
        return;
    const bool holder = !leavesClassToItsHolder();
    TatClass* cls = ScripterOf(FScripter)->DefineClass(ScripterOf(FScripter)->ScriptBaseObjectClass(), FScriptInfo->ScriptClassName());
    // A silent copy still gets the class and Self for its own compilation, but new objects keep
    // coming from the holder's code.
    if (holder)
        cls->SetBaseScript(this);
    DefineScriptProperty(kSelf, tkVariant, TMachineProc{&selfGetter, this}, TMachineProc{nullptr, nullptr});
}

// Works on the design form if there is one and otherwise on a template built from the form
// resource. The component is what the registry class is defined from.
void TatScript::DefineScriptForm()
{
    if (!FScripter || FScriptInfo->Behavior() != sbForm)
        return;
    if (!ScripterOf(FScripter)->ScriptFormClass())
        RaiseNoScriptFormClass();
    TObject* form = FDesignScriptForm;
    if (!form) {
        // The old template is freed before the new one is created, so the two never exist side by
        // side.
        FTemplateForm.reset();
        TScriptFormFactory* factory = ScriptFormFactory();
        if (!factory)
            RaiseNoScriptFormClass();
        FTemplateForm.reset(factory->CreateTemplateForm(this, FScriptInfo->FormResource()));
        form = FTemplateForm.get();
        if (!dynamic_cast<IScriptBasedForm*>(form))
            RaiseInternalError(QStringLiteral("IScriptBasedForm not found in ScriptFormClass"));
    }
    auto* component = dynamic_cast<TComponent*>(form);
    if (!component)
        RaiseInternalError(QStringLiteral("IScriptBasedForm not found in ScriptFormClass"));
    const QString& className = FScriptInfo->ScriptClassName();
    const bool holder = !leavesClassToItsHolder();
    TatClass* cls = ScripterOf(FScripter)->DefineFormClass(component, className);
    if (holder)
        cls->SetBaseScript(this);
    UsesObject(form, QString(), className);
    // Here Self is the form object itself, while a class script reads it through selfGetter.
    // releaseScriptClass takes back both this and the class use above.
    AddObject(kSelf, form);
}

// The registry entry stays (compiled code of other scripts may refer to
// it by index); it only loses its script, so creating objects of it fails.
static void releaseScriptClass(TatScript* script, TatCustomScripter* scripter, const QString& className)
{
    script->RemoveObject(kSelf);
    script->UnuseObject(className);
    if (!scripter)
        return;
    // Checked against this script so that undoing a silent copy does not cut the class off from
    // its holder.
    if (TatClass* cls = scripter->ClassByName(className); cls && cls->BaseScript() == script)
        cls->SetBaseScript(nullptr);
}

void TatScript::UndefineScriptClass()
{
    if (FScriptInfo->Behavior() == sbClass)
        releaseScriptClass(this, ScripterOf(FScripter), FScriptInfo->ScriptClassName());
}

void TatScript::UndefineScriptForm()
{
    if (FScriptInfo->Behavior() != sbForm)
        return;
    releaseScriptClass(this, ScripterOf(FScripter), FScriptInfo->ScriptClassName());
    // Freed last, once Self and the class use no longer refer to it. A design form is not owned
    // here and stays.
    FTemplateForm.reset();
}

// The search goes through the scripter, so without one the file counts as not found. The first
// error names the requested file, the second the path that was found.
QString TatScript::LoadFormFile(const QString& fileName)
{
    const QString path = FScripter ? ScripterOf(FScripter)->FindFormFile(fileName) : QString();
    if (path.isEmpty())
        RaiseRuntimeError(QStringLiteral("Cannot find form file \"%1\".").arg(fileName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EOSError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray contents = file.readAll();
    // Receives the raw bytes, before they are decoded as UTF-8.
    NoteFileRead(path, contents);
    return QString::fromUtf8(contents);
}

void TatScript::releaseUnitsAndClasses()
{
    releaseClassMembers();
    // Each pass removes one library. Passing the front library's own scripter with an empty name
    // guarantees a match, so the loop ends.
    while (!FLibraries.empty())
        SelfUnregisterAsLibrary(FLibraries.front()->Scripter(), QString());
    // Both can be called without a test, as each returns at once unless the script has its
    // behavior.
    UndefineScriptClass();
    UndefineScriptForm();
}
