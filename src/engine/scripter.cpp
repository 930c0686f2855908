/*
 * Ties the parts of a scripter together and puts one face on them: the scripts, their machines,
 * the class registry, the default instances, the libraries and the event broker. Registration
 * calls end up in the class of one internal instance, while source, compile, run and argument
 * calls go to the current script or its first machine. LoadLibrary finds units among registered
 * classes, present scripts, files and the host, and Compile drops units whose files changed so
 * that they are read anew. Compile and runtime errors come back here to be named, offered to the
 * host's handlers and thrown. Construction and destruction follow a fixed order, since the parts
 * hold plain pointers to each other.
 */
#include "engine/scripter.h"
#include "engine/host/event_bridge.h"
#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/host/objects.h"
#include "engine/compiler/script.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"
#include "engine/host/component.h"
#include "engine/host/script_based.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QFileInfo>
#include <algorithm>

VORN_CLASS_IMPL(TatCustomScripter, TObject)
VORN_CLASS_IMPL(TatBaseScripter, TatCustomScripter)
VORN_CLASS_IMPL(TatScripter, TatBaseScripter)

TatCustomScripter* TatScript::Scripter() const { return ScripterOf(FScripter); }
TatCustomScripter* TatScripts::Scripter() const { return ScripterOf(FScripter); }
// A machine may have no scripter behind its services, so the callers below test the result before
// using it.
TatCustomScripter* TatVirtualMachine::Scripter() const { return ScripterOf(FServices); }

// The hook is one field of the scripter, so all its machines share the same handler.
const TNotifyEvent& TatVirtualMachine::OnDebugHook() const
{
    // The result is a reference, so the empty handler returned without a scripter has to be static
    // to outlive the call.
    static const TNotifyEvent none;
    const TatCustomScripter* scripter = Scripter();
    return scripter ? scripter->OnDebugHook : none;
}

// Setting the hook through one machine sets it for every machine of the scripter; without a
// scripter the handler is dropped.
void TatVirtualMachine::SetOnDebugHook(TNotifyEvent handler)
{
    if (TatCustomScripter* scripter = Scripter())
        scripter->OnDebugHook = std::move(handler);
}

TatCustomScripter::TatCustomScripter() : TatCustomScripter(nullptr) {}

// Builds the parts in the order of their needs. The first script's class is only of use while that
// script is added, so the field is emptied right after.
TatCustomScripter::TatCustomScripter(TatScriptClass firstScriptClass)
    : FFirstScriptClass(firstScriptClass), FMachineClass(DefaultMachineClass()),
      FMaxNestingDepth(TatVirtualMachine::DefaultMaxNestingDepth)
{
    FLibOptions.SearchPathLines().append({QStringLiteral("$(CURDIR)"), QStringLiteral("$(APPDIR)")});
    // The broker comes before SetEventSupport, whose handlers capture its plain pointer.
    FEventBroker = std::make_unique<TatScripterEventBroker>(this);
    SetEventSupport(true);
    FClasses = std::make_unique<TatClasses>(this);
    FScripts = std::make_unique<TatScripts>(this);
    InitScriptClass();
    FCurrentScript = FScripts->Add();
    FFirstScriptClass = nullptr;
    // The instance list is built on the class registry, so FClasses must exist by now.
    FDefaultInstances = std::make_unique<TatObjects>(FClasses.get());
    initScriptObjects();
    FInternalObject = std::make_unique<TatInternalObject>();
    // From here on the internal instance has a class to register in. The default libraries and the
    // two constants below need it, because DefineMethod and AddConstant go through
    // FInternalInstance without a null check.
    FInternalInstance = FDefaultInstances->Add(FInternalObject.get(), QString(), QString());
    createDefaultLibraries();
    AddConstant(QStringLiteral("True"), Variant(true));
    AddConstant(QStringLiteral("False"), Variant(false));
}

TatCustomScripter::~TatCustomScripter()
{
    // The forms and objects the scripts left made go first, while every
    // script and the list new ones join are there: their handlers (a
    // form's OnDestroy, which may make and show forms) run as at any other
    // time. What those handlers made goes next, its handlers no longer run
    // (an OnDestroy that makes a form of its kind would never end), and so
    // does all that the scripts themselves free.
    freeServedObjects();
    // Set between the two passes: the first pass lets handlers run, the second only clears up what
    // they made.
    FHandlersEnded = true;
    freeServedObjects();
    FWatches.reset();
    FLoadedScripts.clear();
    FScripts.reset();
    FCurrentScript = nullptr;
    // After the scripts (clearing a script unsets its own handlers).
    FEventBroker.reset();
    // Libraries go before the default instances and the classes, while the entries that publish
    // them are still there.
    FLibInstances.clear();
    // FInternalInstance is an entry of this list, so it is set to null with it. The object behind
    // that entry follows, and the classes the list was built on go last.
    FDefaultInstances.reset();
    FInternalInstance = nullptr;
    FInternalObject.reset();
    FClasses.reset();
}

void TatCustomScripter::freeServedObjects()
{
    // The objects are gathered before the first one is freed, because a delete can run handlers
    // that change the script list. The serial is kept beside the pointer so that another object
    // later made at the same address is not mistaken for the one gathered here.
    std::vector<std::pair<TObject*, uint64_t>> served;
    for (int i = 0; FScripts && i < FScripts->Count(); ++i)
        if (TatScript* s = FScripts->Items(i); !s->Destroying())
            if (TObject* object = s->ServedObject())
                served.emplace_back(object, (object->address(), rtti::live::serial(object)));
    // Each as the script's Free frees it (its run script goes with it); one
    // gone meanwhile (with its owner, by a handler) or being freed (by the
    // handler that runs now) is not freed again.
    for (const auto& [object, serial] : served)
        if (rtti::live::serial(object) == serial)
            if (IScriptBasedObject* based = AsScriptBasedObject(object); based && !based->ScriptObjectDestroying())
                delete object;
}

TatCustomScripter::LibraryInstances::~LibraryInstances() { clear(); }

// Frees the libraries from the last added to the first. Each is taken off the list before its
// delete, so the list never holds a pointer to a library that is being destroyed.
void TatCustomScripter::LibraryInstances::clear()
{
    while (!items.empty()) {
        TatScripterLibrary* library = items.back();
        items.pop_back();
        delete library;
    }
}

// The leading "on" of the property is dropped: "Button1" and "OnClick" give "Button1Click", while
// "Button1" and "Filter" give "Button1Filter".
QString TatCustomScripter::BuildEventHandlerName(const QString& componentName, const QString& propName)
{
    return componentName + (names::startsWithText(propName, u"on") ? propName.mid(2) : propName);
}

QString TatCustomScripter::ProductVersion() { return QStringLiteral("1.0"); }

// The result is never null: a missing script or machine has raised in CheckCurrentScript, which is
// why the forwarding methods use it without a test.
TatVirtualMachine* TatCustomScripter::currentMachine() const
{
    CheckCurrentScript();
    return FCurrentScript->VirtualMachine();
}

TatProgram* TatCustomScripter::ProgramOf(TatScript* script) const { return script; }

// The stricter of the two checks: it wants a machine as well as a script. Calls that only touch
// the script use requireScript and so work without a machine class.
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

// Keeps the value and hands it to all machines that exist now, including those after the first of
// each script.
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
    // The result is the class of the new entry, so a caller can go on to define members on it.
    return FDefaultInstances->Add(object, name, className)->atClass();
}

// Methods defined on the scripter become members of the internal instance's class, beside the
// constants and the library accessors. RemoveLibraryInstance later finds an accessor there by its
// name.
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

void TatCustomScripter::AddConstant(const QString& name, const Variant& value)
{
    FInternalInstance->atClass()->AddConstant(name, value);
}

void TatCustomScripter::AddVariable(const QString& n, Variant& v) { FInternalInstance->atClass()->AddVariable(n, v); }
void TatCustomScripter::AddVariable(const QString& n, double& v) { FInternalInstance->atClass()->AddVariable(n, v); }
void TatCustomScripter::AddVariable(const QString& n, float& v) { FInternalInstance->atClass()->AddVariable(n, v); }
void TatCustomScripter::AddVariable(const QString& n, QString& v) { FInternalInstance->atClass()->AddVariable(n, v); }
void TatCustomScripter::AddVariable(const QString& n, int32_t& v) { FInternalInstance->atClass()->AddVariable(n, v); }
void TatCustomScripter::AddVariable(const QString& n, bool& v) { FInternalInstance->atClass()->AddVariable(n, v); }

void TatCustomScripter::AddObject(const QString& name, TObject* object)
{
    FInternalInstance->atClass()->AddObject(name, object);
}

void TatCustomScripter::AddEnumeration(const rtti::TypeInfo* typeInfo)
{
    FInternalInstance->atClass()->AddEnumeration(typeInfo);
}

// Every call ends in a definition error and both arguments are ignored.
void TatCustomScripter::AddFunction(const QString&, void*) { RaiseDefinitionError(QStringLiteral("Use SetProc instead")); }

// ---------------------------------------------------------------------------
// Libraries

namespace {
// The accessor method named after a library: returns the library object.
void returnLibrary(void* data, TatVirtualMachine& machine)
{
    // The data pointer is the library that AddLibraryInstance stored in the TMachineProc. The
    // accessor must therefore be deleted along with the library.
    machine.ReturnOutputArg(ObjectToVariant(static_cast<TatScripterLibrary*>(data)));
}

// The part of a name after its last folder delimiter (either kind), so a
// library name never leaves its search folder; "." and ".." give "".
QString bareFileName(const QString& name)
{
    // A missing delimiter gives -1, so the greater index is the last delimiter of either kind, and
    // -1 + 1 = 0 keeps a name that has none. For "a/b\c.x" the indexes are 1 and 3, which leaves
    // "c.x".
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString bare = name.mid(cut + 1);
    if (bare == u"." || bare == u"..")
        bare.clear();
    return bare;
}

// The name with its extension (from its last dot) replaced by ext.
QString changeFileExt(const QString& name, const QString& ext)
{
    // Only the last dot counts: "a.b.c" with ".x" gives "a.b.x", and "a" gives "a.x". The callers
    // strip the folders first, so a dot in a folder name cannot be taken for the extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot >= 0 ? name.left(dot) : name) + ext;
}

// The extension of a path's file name, with its dot; empty when none.
QString extractFileExt(const QString& path)
{
    // The folders are cut off first; otherwise "lib.d/unit" would yield ".d/unit" in place of an
    // empty extension.
    const QString file = bareFileName(path);
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot >= 0 ? file.mid(dot) : QString();
}

// Checked again on the finished name, because the extension joined to it comes from the options
// and could bring in a delimiter.
bool isBareName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\');
}

// Along the search path (lines with their macros expanded, joined by ";"):
// the first folder holding name1 or name2, name1 first within a folder.
QString findFileInSearchPath(const QStringList& searchPath, const QString& name1, const QString& name2)
{
    // Blank lines are left out, and macros are expanded before the split. A line or a macro's
    // value can thus hold several folders: the lines "a;b" and "c" give a, b and c.
    QStringList entries;
    for (const QString& line : searchPath)
        if (!line.trimmed().isEmpty())
            entries.append(ExpandPathMacro(line));
    const QStringList folders = entries.join(u';').split(u';', Qt::SkipEmptyParts);
    for (QString folder : folders) {
        if (!folder.endsWith(u'/'))
            folder += u'/';
        // Both names are tried in one folder before the next folder is looked at, so name2 in an
        // earlier folder wins over name1 in a later one.
        for (const QString* name : {&name1, &name2}) {
            if (!isBareName(*name))
                continue;
            // isFile turns down a folder of that name. The result is absolute and cleaned up,
            // which gives LoadLibrary a steady spelling to compare with the file names of scripts
            // already loaded.
            const QFileInfo file(folder + *name);
            if (file.isFile())
                return QDir::cleanPath(file.absoluteFilePath());
        }
    }
    return QString();
}
} // namespace

// Runs during construction, once the internal instance exists. Classes marked for explicit load
// are passed over here and come in only when LoadLibrary or AddLibrary asks for them.
void TatCustomScripter::createDefaultLibraries()
{
    const TatLibraryList& list = LibraryList();
    for (int i = 0; i < list.Count(); ++i)
        if (!list.Items(i)->ExplicitLoad())
            AddLibrary(list.Items(i)->LibraryClass(), true);
}

// Compares the exact class, so an instance of a derived library class does not count as a match. A
// null class finds nothing.
TatScripterLibrary* TatCustomScripter::FindLibraryByClass(TatScripterLibraryClass libraryClass) const
{
    if (!libraryClass)
        return nullptr;
    for (TatScripterLibrary* library : FLibInstances.items)
        if (library->ClassType() == libraryClass->ClassRef)
            return library;
    return nullptr;
}

// Holds one instance for each library class. A second call returns the first instance as it is,
// and its isDefault has no effect.
TatScripterLibrary* TatCustomScripter::AddLibrary(TatScripterLibraryClass libraryClass, bool isDefault)
{
    if (TatScripterLibrary* existing = FindLibraryByClass(libraryClass))
        return existing;
    // The new library is a plain pointer until AddLibraryInstance puts it in FLibInstances, which
    // then owns it.
    TatScripterLibrary* library = libraryClass->Create(this);
    AddLibraryInstance(library, libraryClass->LibraryName(), isDefault, true, QString());
    return library;
}

// name is what scripts call to get the library object, while libName is the name its default
// instance is published under. AddLibrary passes an empty libName.
void TatCustomScripter::AddLibraryInstance(TatScripterLibrary* library, const QString& name, bool isDefault,
                                           bool addMethod, const QString& libName)
{
    // Listed before anything else can raise, so that the library has an owner even when Init
    // fails.
    FLibInstances.items.push_back(library);
    if (addMethod) {
        TatMethod* accessor =
            DefineMethod(name, 0, tkClass, library->ClassType(), TMachineProc{&returnLibrary, library});
        accessor->SetResultClassName(libName);
    }
    // An error in Init leaves the instance listed and the name set, until
    // the next registration sets it again.
    FLibraryNameUnderRegistration = name;
    // Init runs while FLibraryNameUnderRegistration holds the name, so code called from Init can
    // ask which library is being registered. The default instance is published only after Init has
    // succeeded.
    library->Init();
    FLibraryNameUnderRegistration.clear();
    library->SetDefaultInstanceName(libName);
    if (isDefault)
        UsesObject(library, libName, libName);
}

// Undoes AddLibraryInstance and hands the library to the caller, who frees it by letting the
// result go. The result is null when the library was not in the list. name must be the one it was
// registered with, or its accessor stays behind.
std::unique_ptr<TatScripterLibrary> TatCustomScripter::RemoveLibraryInstance(TatScripterLibrary* library,
                                                                           const QString& name)
{
    // Finalize comes first, while the accessor and the default instance are still in place.
    library->Finalize();
    std::unique_ptr<TatScripterLibrary> owned;
    auto& items = FLibInstances.items;
    // Ownership passes from the list to the local pointer. This keeps the library alive for the
    // rest of the method, which still reads its instance name and its script.
    if (auto it = std::find(items.begin(), items.end(), library); it != items.end()) {
        items.erase(it);
        owned.reset(library);
    }
    TatMethods* methods = FInternalInstance->atClass()->Methods();
    if (const int index = methods->IndexOf(name); index >= 0)
        methods->Delete(index);
    if (!library->DefaultInstanceName().isEmpty())
        if (const int index = FDefaultInstances->IndexOf(library->DefaultInstanceName()); index >= 0)
            FDefaultInstances->Delete(index);
    // A default instance published under another name (the library's own,
    // when it was added with an empty one) must not outlive the library
    // either.
    for (int i = FDefaultInstances->Count() - 1; i >= 0; --i)
        if (FDefaultInstances->Items(i)->Instance() == library)
            FDefaultInstances->Delete(i);
    // Code compiled against a script unit may refer to it: clear the others
    // (not while the script list itself is being destroyed). The run
    // scripts of the unit's objects and forms run their own copy of its
    // code, never its library: they keep it for their object's life.
    if (TatScript* internal = library->InternalScript(); internal && FScripts)
        for (int i = 0; i < FScripts->Count(); ++i)
            if (TatScript* s = FScripts->Items(i); s != internal && !s->Destroying() && s->BaseScript() != internal)
                s->Clear();
    // A caller that ignores the result frees the library at once; by now no accessor under the
    // given name and no default instance leads to it.
    return owned;
}

// Tries four sources in turn and stops at the first that has the library. found, and not result,
// decides whether the search goes on and whether an error is raised, so a source can settle the
// matter even with a null result.
TatScripterLibrary* TatCustomScripter::LoadLibrary(const QString& libraryName, bool isDefault, bool silent)
{
    TatScripterLibrary* result = nullptr;
    bool found = false;

    // 1. Registered library classes (explicit-load ones too).
    if (TatLibraryListItem* item = LibraryList().FindByLibraryName(libraryName)) {
        // AddLibrary gives back the instance already there for the class, so asking for the same
        // library twice does not create it twice.
        result = AddLibrary(item->LibraryClass(), isDefault);
        found = true;
    }

    // 2. Script units of this scripter (registered as libraries on first use).
    if (!found && !libraryName.isEmpty()) {
        for (int i = 0; i < FScripts->Count(); ++i) {
            TatScript* script = FScripts->Items(i);
            // A unit name set on the script takes precedence; the name declared in its source
            // counts only when none is set.
            const QString unitName =
                script->UnitName().isEmpty() ? script->ScriptInfo()->UnitName() : script->UnitName();
            if (!names::sameText(unitName, libraryName))
                continue;
            // Catches units that use each other: while A compiles it loads B, and when B asks for
            // A, A is found here still compiling. Raising ends what would otherwise be an endless
            // round.
            if (script->Compiling())
                RaiseInternalError(QStringLiteral("Circular reference for unit %1.").arg(libraryName));
            // Asking for the script's own library first means that repeated uses of a unit share
            // one registration.
            result = script->FindOwnLibrary(this);
            if (!result)
                result = script->SelfRegisterAsLibrary(libraryName);
            found = true;
            break;
        }
    }

    // 3. Library files along the search path.
    if (!found && FLibOptions.UseScriptFiles()) {
        const QString path = FindLibraryFile(libraryName);
        // The extension decides how the file is read further down: as compiled code on an exact
        // match with the option, as source text otherwise.
        const bool compiledFile = extractFileExt(path) == FLibOptions.CompiledFileExt();
        if (!path.isEmpty()) {
            found = true;
            // A file already read by one of the scripts is not loaded again if that script has its
            // library; paths are compared without regard to case. If no such library turns up, a
            // new script is made.
            for (int i = 0; i < FScripts->Count() && !result; ++i) {
                TatScript* script = FScripts->Items(i);
                if (script->FileName().toLower() == path.toLower())
                    result = script->FindOwnLibrary(this);
            }
            if (!result) {
                TatScript* script = FScripts->Add();
                QByteArray contents;
                // The bytes are read apart from the load itself and go to NoteFileRead, as the
                // record of what the file held. They stay empty if the file cannot be opened here.
                if (QFile file(path); file.open(QIODevice::ReadOnly))
                    contents = file.readAll();
                if (compiledFile)
                    script->LoadCodeFromFile(path);
                else
                    script->SetSourceCode(ReadSourceLines(path));
                result = script->SelfRegisterAsLibrary(libraryName);
                // The path is what the loop above compares, so the next request for this file can
                // find this script.
                script->SetFileName(path);
                script->NoteFileRead(path, contents);
                // Only scripts listed here are candidates for Compile to delete and read again;
                // scripts the host added itself are left alone.
                FLoadedScripts.push_back(script);
            }
        }
    }

    // 4. The host.
    if (!found && OnLoadLibrary)
        OnLoadLibrary(this, libraryName, isDefault, result, found);

    // With silent set, a library that nobody has is reported by the null result alone.
    if (!found && !silent)
        RaiseInternalError(QStringLiteral("Library '%1' not found").arg(libraryName));
    return result;
}

// The name's folders and extension are dropped, then the compiled file is looked for before the
// source file. In one folder a compiled unit thus hides its source, but a source in an earlier
// folder still wins.
QString TatCustomScripter::FindLibraryFile(const QString& name) const
{
    const QString bare = bareFileName(name);
    if (bare.isEmpty())
        return QString();
    return findFileInSearchPath(FLibOptions.SearchPath(), changeFileExt(bare, FLibOptions.CompiledFileExt()),
                                changeFileExt(bare, FLibOptions.SourceFileExt()));
}

// The name is tried as given first, and only then with its extension replaced by the form
// extension, folder by folder.
QString TatCustomScripter::FindFormFile(const QString& name) const
{
    const QString bare = bareFileName(name);
    if (bare.isEmpty())
        return QString();
    return findFileInSearchPath(FLibOptions.SearchPath(), bare, changeFileExt(bare, FLibOptions.FormFileExt()));
}

// ---------------------------------------------------------------------------
// Current script and machine

const QStringList& TatCustomScripter::SourceCode() const
{
    // Only the script is needed, so this works without a machine. The other plain script accessors
    // below check in the same way.
    requireScript(FCurrentScript);
    return FCurrentScript->SourceCode();
}

void TatCustomScripter::SetSourceCode(const QStringList& lines, const QString& joined)
{
    requireScript(FCurrentScript);
    FCurrentScript->SetSourceCode(lines, joined);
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

// Refused while the current script's machine runs, since the change would compile or clear the
// very instructions being executed. It looks at that one machine only, not at all scripts as
// Running does.
void TatCustomScripter::SetCompiled(bool value)
{
    if (currentMachine()->Running())
        RaiseScripterFatal(QStringLiteral("Cannot change compiled property while script is running."));
    FCurrentScript->SetCompiled(value);
}

bool TatCustomScripter::SilentCompiled() const
{
    requireScript(FCurrentScript);
    return FCurrentScript->SilentCompiled();
}

void TatCustomScripter::SetSilentCompiled(bool value)
{
    if (currentMachine()->Running())
        RaiseScripterFatal(QStringLiteral("Cannot change compiled property while script is running."));
    FCurrentScript->SetSilentCompiled(value);
}

bool TatCustomScripter::ExpandedDebugInfo() const
{
    requireScript(FCurrentScript);
    return FCurrentScript->ExpandedDebugInfo();
}

void TatCustomScripter::GetRowColFromSource(int pos, int& row, int& col) const
{
    requireScript(FCurrentScript);
    FCurrentScript->GetRowColFromSource(pos, row, col);
}

pSimplifiedCode TatCustomScripter::FirstInstruction() const
{
    requireScript(FCurrentScript);
    return FCurrentScript->FirstInstruction();
}

// This and the one-line forwarders after it speak for the first machine of the current script, and
// raise when there is no script or machine. Another script's last exception or pause state has to
// be read from its own machine.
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
bool TatCustomScripter::CallExecHookEvent() const { return currentMachine()->CallExecHookEvent(); }
void TatCustomScripter::SetCallExecHookEvent(bool value) { currentMachine()->SetCallExecHookEvent(value); }
const TMachineEvent& TatCustomScripter::OnExecHook() const { return currentMachine()->OnExecHook; }
void TatCustomScripter::SetOnExecHook(TMachineEvent handler) { currentMachine()->OnExecHook = std::move(handler); }
const TMachineEvent& TatCustomScripter::OnPauseChanged() const { return currentMachine()->OnPauseChanged; }
void TatCustomScripter::SetOnPauseChanged(TMachineEvent handler)
{
    currentMachine()->OnPauseChanged = std::move(handler);
}

// True as soon as the first machine of any script runs, unlike Halted and Paused, which look at
// the current script alone.
bool TatCustomScripter::Running() const
{
    // (While the scripter is freed, its scripts going may run a handler,
    // a form's OnDestroy: the list of scripts is gone by then.)
    if (!FScripts)
        return false;
    for (int i = 0; i < FScripts->Count(); ++i)
        if (TatVirtualMachine* m = FScripts->Items(i)->VirtualMachine(); m && m->Running())
            return true;
    return false;
}

// Starts or stops the current script's machine only, although the matching getter looks at all
// scripts.
void TatCustomScripter::SetRunning(bool value) { currentMachine()->SetRunning(value); }

// The flag goes to every machine of every script, so a call that crosses from one script to
// another meets the same state. The hook event comes after all flags are set, and only when
// something runs.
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
    // FPCode is the compiled code last written by WritePCode or taken in by ReadPCode; it goes
    // together with the code of the scripts.
    FPCode.clear();
    for (int i = 0; i < FScripts->Count(); ++i)
        FScripts->Items(i)->Clear();
}

// The units read from files that are still the scripter's.
std::vector<TatScript*> TatCustomScripter::loadedUnits() const
{
    // A unit may have left FScripts since it was listed, so each pointer is looked up there before
    // anything is read through it.
    std::vector<TatScript*> units;
    for (TatScript* s : FLoadedScripts)
        if (FScripts->IndexOf(s) >= 0)
            units.push_back(s);
    return units;
}

// Only asks and changes nothing. It covers the files of the current script and those of the units
// read from files; Compile is what acts on a change in the units.
bool TatCustomScripter::ScriptFilesChanged() const
{
    if (FCurrentScript && FCurrentScript->FilesReadChanged())
        return true;
    for (TatScript* unit : loadedUnits())
        if (unit->FilesReadChanged())
            return true;
    return false;
}

void TatCustomScripter::Compile()
{
    // A unit whose file changed is read again, and with it every unit read
    // from a file (a unit cleared along with another would be read twice).
    std::vector<TatScript*> units = loadedUnits();
    // Nothing is dropped while a script runs, because the running code may belong to one of these
    // units. Otherwise a single changed file is enough to drop them all.
    if (!Running()
        && std::any_of(units.begin(), units.end(), [](const TatScript* s) { return s->FilesReadChanged(); })) {
        // Emptied before the deletes: the list starts afresh and LoadLibrary fills it again as
        // units are read.
        FLoadedScripts.clear();
        // IndexOf is asked again for each unit because an earlier delete may have taken it off the
        // list. The current script is spared, as FCurrentScript points to it and is compiled next.
        for (TatScript* unit : units)
            if (FScripts->IndexOf(unit) >= 0 && unit != FCurrentScript)
                FScripts->Delete(unit);
    }
    if (FCurrentScript)
        FCurrentScript->Compile();
}

// Compiles with what is already loaded; unlike Compile it does not look for changed files.
void TatCustomScripter::SilentCompile()
{
    if (FCurrentScript)
        FCurrentScript->SilentCompile();
}

Variant TatCustomScripter::Execute(const Variant& input) { return currentMachine()->Execute(input); }

// No input is passed on as Null, which is not the same as the unassigned Variant().
Variant TatCustomScripter::Execute() { return Execute(Variant::null()); }

// Halts the current machine first, then the first machine of each other script. Without a current
// machine it raises before any of them is halted.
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

// Splits "[number]Routine" into the script's machine and the routine. "[4096]Go" has its bracket
// at index 5, so the routine is "Go" and the decimal number is 4096; the machine is that of the
// script known by 4096, or null if there is none.
void TatCustomScripter::GetInfoFromRoutineName(const QString& label, TatVirtualMachine*& machine,
                                               QString& routine) const
{
    // The outputs are set before the first return. A label without brackets, or with no closing
    // one, comes back whole and with a null machine.
    machine = nullptr;
    routine = label;
    if (!label.startsWith(u'['))
        return;
    const qsizetype close = label.indexOf(u']');
    if (close < 0)
        return;
    routine = label.mid(close + 1);
    bool ok = false;
    // Something other than a decimal number, or zero, leaves the machine null, though the routine
    // has already lost its prefix.
    const qulonglong address = label.mid(1, close - 1).toULongLong(&ok);
    if (!ok || address == 0)
        return;
    // Only scripts of this scripter are accepted: the address is never
    // dereferenced before it is found among them.
    for (int i = 0; i < FScripts->Count(); ++i) {
        TatScript* script = FScripts->Items(i);
        // The script's identity (as event handlers name it) or its address.
        if (ScriptIdentity(script) == address || qulonglong(reinterpret_cast<uintptr_t>(script)) == address) {
            // This can still be null when the script has no machine, and the callers test for it.
            machine = script->VirtualMachine();
            return;
        }
    }
}

// The machine that runs a label: "[address]Routine" picks the script at
// that address, any other label the current script; nullptr when there is
// no such script or it has no machine.
static TatVirtualMachine* machineForLabel(const TatCustomScripter* scripter, const QString& label,
                                          QString& routine)
{
    TatVirtualMachine* machine = nullptr;
    scripter->GetInfoFromRoutineName(label, machine, routine);
    // The test is on the label and not on the machine: a bracketed label whose script is gone must
    // run nothing, rather than a routine of the same name in the current script.
    if (!label.startsWith(u'[') && scripter->CurrentScript())
        machine = scripter->CurrentScript()->VirtualMachine();
    return machine;
}

// Without a machine nothing runs and the result stays unassigned.
Variant TatCustomScripter::ExecuteSubroutine(const QString& label, const Variant& input)
{
    // Receives the label without its "[number]" prefix, which is the form the machine is given.
    QString routine;
    TatVirtualMachine* machine = machineForLabel(this, label, routine);
    return machine ? machine->ExecuteSubroutine(routine, input) : Variant();
}

Variant TatCustomScripter::ExecuteSubroutine(const QString& label)
{
    return ExecuteSubroutine(label, Variant::null());
}

Variant TatCustomScripter::ExecuteSubroutine(const QString& label, std::span<const TVarRec> args)
{
    QString routine;
    TatVirtualMachine* machine = machineForLabel(this, label, routine);
    return machine ? machine->ExecuteSubroutine(routine, args) : Variant();
}

// ---------------------------------------------------------------------------
// Event bridge

void TatCustomScripter::SetEventSupport(bool value)
{
    // An unchanged value leaves the two handlers alone, so a handler the host has put in their
    // place survives a repeated call.
    if (value == FEventSupport)
        return;
    FEventSupport = value;
    if (value) {
        // The handlers capture the broker and not the scripter, so the broker must exist before
        // support is switched on.
        TatScripterEventBroker* broker = FEventBroker.get();
        OnTranslateMethodGetter = [broker](TatVirtualMachine& m, TObject* instance, const rtti::Property* p,
                                           Variant& v) { broker->TranslateMethodGetter(m, instance, p, v); };
        OnTranslateMethodSetter = [broker](TatVirtualMachine& m, TObject* instance, const rtti::Property* p,
                                           const Variant& v) { broker->TranslateMethodSetter(m, instance, p, v); };
    } else {
        // Clears both fields whatever they hold, including handlers set by the host.
        OnTranslateMethodGetter = nullptr;
        OnTranslateMethodSetter = nullptr;
    }
}

const TExecuteEventProc& TatCustomScripter::OnExecuteEvent() const { return FEventBroker->OnExecuteEvent; }
void TatCustomScripter::SetOnExecuteEvent(TExecuteEventProc handler) { FEventBroker->OnExecuteEvent = std::move(handler); }
// Returned from the scripter's own field, since the broker only holds a wrapper with another
// signature. The other event accessors here read the broker directly.
const TSettingEventProc& TatCustomScripter::OnSettingEvent() const { return FOnSettingEvent; }

void TatCustomScripter::SetOnSettingEvent(TSettingEventProc handler)
{
    FOnSettingEvent = std::move(handler);
    // Without a handler the broker's field is emptied too; a wrapper left there would call an
    // empty handler.
    if (!FOnSettingEvent) {
        FEventBroker->OnSettingEvent = nullptr;
        return;
    }
    // The broker names the scripter by its services; the handler gets the scripter.
    FEventBroker->OnSettingEvent = [this](TObject* sender, TObject* instance, const QString& propName,
                                          const QString& routineName, IScripterServices* scripter,
                                          TatEventPlacement placement, bool& procede) {
        // The handler is read from the field at the time of the call, so the wrapper uses the one
        // set last. procede is passed through, which lets the handler give its answer to the
        // broker.
        FOnSettingEvent(sender, instance, propName, routineName, ScripterOf(scripter), placement, procede);
    };
}
const TSetEventProc& TatCustomScripter::OnSetEvent() const { return FEventBroker->OnSetEvent; }
void TatCustomScripter::SetOnSetEvent(TSetEventProc handler) { FEventBroker->OnSetEvent = std::move(handler); }
const TUnsetEventProc& TatCustomScripter::OnUnsettingEvent() const { return FEventBroker->OnUnsettingEvent; }
void TatCustomScripter::SetOnUnsettingEvent(TUnsetEventProc handler)
{
    FEventBroker->OnUnsettingEvent = std::move(handler);
}

// Returns 0 without a current script instead of raising, unlike most calls on the current script.
int TatCustomScripter::DeclareEventHandler(const QString& procName)
{
    return FCurrentScript ? FCurrentScript->DeclareRoutine(procName) : 0;
}

// ---------------------------------------------------------------------------
// Arguments of the running host routine

Variant TatCustomScripter::GetArrayIndex(int dim) { return currentMachine()->GetArrayIndex(dim); }
// The argument calls of this section use the first machine of the current script, whichever
// machine called the host routine. A TMachineProc is handed its own machine, and that is the one
// to use when another script may be the caller.
int TatCustomScripter::InputArgCount() { return currentMachine()->InputArgCount(); }
Variant TatCustomScripter::GetInputArg(int index) { return currentMachine()->GetInputArg(index); }
QString TatCustomScripter::GetInputArgAsString(int index) { return currentMachine()->GetInputArgAsString(index); }
TClass TatCustomScripter::GetInputArgAsClass(int index) { return currentMachine()->GetInputArgAsClass(index); }
QString TatCustomScripter::GetInputArgAsWideString(int index)
{
    return currentMachine()->GetInputArgAsWideString(index);
}
int64_t TatCustomScripter::GetInputArgAsInt64(int index) { return currentMachine()->GetInputArgAsInt64(index); }
uint64_t TatCustomScripter::GetInputArgAsUInt64(int index) { return currentMachine()->GetInputArgAsUInt64(index); }
int32_t TatCustomScripter::GetInputArgAsInteger(int index) { return currentMachine()->GetInputArgAsInteger(index); }
bool TatCustomScripter::GetInputArgAsBoolean(int index) { return currentMachine()->GetInputArgAsBoolean(index); }
double TatCustomScripter::GetInputArgAsFloat(int index) { return currentMachine()->GetInputArgAsFloat(index); }
double TatCustomScripter::GetInputArgAsDateTime(int index) { return currentMachine()->GetInputArgAsDateTime(index); }
void TatCustomScripter::ReturnOutputArg(const Variant& value) { currentMachine()->ReturnOutputArg(value); }
void TatCustomScripter::SetInputArgIfByRef(int index, const Variant& value)
{
    currentMachine()->SetInputArgIfByRef(index, value);
}
void TatCustomScripter::SetInputArg(int index, const Variant& value) { currentMachine()->SetInputArg(index, value); }

// ---------------------------------------------------------------------------
// Events

void TatCustomScripter::DoRunningChanged(TatVirtualMachine* machine)
{
    // Running covers all scripts, so only the first start and the last stop count. If B starts and
    // ends while A runs, the value stays true and no event is sent.
    const bool running = Running();
    if (running != FLastRunning) {
        // Stored before the event, so a handler that leads back here does not set off the same
        // change twice.
        FLastRunning = running;
        RunningChangedEvent(machine);
    }
}

void TatCustomScripter::DoBeforeExecute(TatVirtualMachine* machine, const QString& label)
{
    if (OnBeforeExecute)
        OnBeforeExecute(machine, label);
}

void TatCustomScripter::DoUnknownElement(TElementContext& context)
{
    if (OnUnknownElement)
        OnUnknownElement(this, context);
}

void TatCustomScripter::CompileErrorEvent(QString& msg, int row, int col, bool& showException)
{
    // msg and showException are references: the handler can reword the message or turn the
    // exception off, and DoCompileError goes by what it left.
    if (OnCompileError)
        OnCompileError(this, msg, row, col, showException);
}

void TatCustomScripter::RunningChangedEvent(TatVirtualMachine* machine)
{
    if (OnRunningChanged)
        OnRunningChanged(machine);
}

// The result tells the caller whether a handler was there to be called, not what the handler did.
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

// ---------------------------------------------------------------------------
// Compiled code

void TatCustomScripter::LoadCodeFromStream(QIODevice& stream)
{
    requireScript(FCurrentScript);
    FCurrentScript->LoadCodeFromStream(stream);
}

void TatCustomScripter::SaveCodeToStream(QIODevice& stream)
{
    requireScript(FCurrentScript);
    FCurrentScript->SaveCodeToStream(stream);
}

void TatCustomScripter::LoadCodeFromFile(const QString& fileName)
{
    requireScript(FCurrentScript);
    FCurrentScript->LoadCodeFromFile(fileName);
}

void TatCustomScripter::SaveCodeToFile(const QString& fileName)
{
    requireScript(FCurrentScript);
    FCurrentScript->SaveCodeToFile(fileName);
}

// Writes the size as four bytes, lowest first, and then the code, which ReadPCode takes back in
// the same form. The code also stays in FPCode.
void TatCustomScripter::WritePCode(QIODevice& device)
{
    requireScript(FCurrentScript);
    FCurrentScript->WriteCompiledCode(FPCode);
    const int32_t size = int32_t(FPCode.size());
    char bytes[4];
    // Shifting byte by byte makes the order independent of the platform: a size of 300 (0x012C) is
    // written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((uint32_t(size) >> (8 * i)) & 0xFF);
    // A short write of either part raises. The code is not attempted once the size has failed.
    if (device.write(bytes, 4) != 4 || device.write(FPCode) != FPCode.size())
        RaiseInternalError(QStringLiteral("Unable to write stream (%1)").arg(device.errorString()));
}

void TatCustomScripter::ReadPCode(QIODevice& device)
{
    requireScript(FCurrentScript);
    const QByteArray head = device.read(4);
    if (head.size() != 4)
        RaiseInternalError(QStringLiteral("Unable to read stream (stream ends inside the code size)"));
    uint32_t size = 0;
    // The cast to uchar matters: a plain char of 0x80 or more may be negative and would set all
    // the higher bits of the size.
    for (int i = 0; i < 4; ++i)
        size |= uint32_t(uchar(head[i])) << (8 * i);
    // The size is written from a signed 32-bit value, so one with its top bit set cannot be valid
    // and is refused before any code is read.
    if (int32_t(size) < 0)
        RaiseInternalError(QStringLiteral("Unable to read stream (invalid code size)"));
    const QByteArray code = device.read(qint64(size));
    // FPCode is replaced only after the script has taken the code, so an error raised here leaves
    // the earlier content in place.
    FCurrentScript->ReadCompiledCode(code, true);
    FPCode = code;
}

// ---------------------------------------------------------------------------
// Script classes and forms

namespace {
// A component property of a form class: the component of the property's
// name owned by the object read from (nil when the object is no component).
void ownedComponentGetter(void*, TatVirtualMachine& m)
{
    // The component is looked up by name at each read and no pointer is kept. One that has been
    // freed or renamed since the class was defined reads as nil.
    auto* owner = dynamic_cast<TComponent*>(m.CurrentObject());
    TComponent* found = owner ? owner->FindComponent(m.CurrentPropertyName()) : nullptr;
    m.ReturnOutputArg(found ? ObjectToVariant(found) : Variant(int32_t(0)));
}
} // namespace

// Registers the form's actual class under the given name and adds a read-only property for each
// component it owns now. Components that join the form later get none until it is defined again.
TatClass* TatCustomScripter::DefineFormClass(TComponent* form, const QString& formClassName)
{
    TatClass* cls = DefineClass(form->ClassType(), formClassName);
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        // A component without a name is skipped, because the getter could not find it again.
        if (!c->Name().isEmpty())
            cls->DefineProp(c->Name(), tkClass, TMachineProc{&ownedComponentGetter, this}, TMachineProc{nullptr, nullptr},
                            c->ClassType(), false, 0);
    }
    return cls;
}

void TatCustomScripter::AddForm(TComponent* form, const QString& formClassName)
{
    // The name is required because AddComponent publishes the form under it. Both conditions are
    // checked before anything is registered.
    if (!form || form->Name().isEmpty())
        RaiseDefinitionError(QStringLiteral("Cannot add form without a name"));
    AddComponent(form);
    DefineFormClass(form, formClassName);
}

void TatCustomScripter::AddDataModule(TComponent* dataModule, const QString& dataModuleClassName)
{
    if (!dataModule || dataModule->Name().isEmpty())
        RaiseDefinitionError(QStringLiteral("Cannot add data module without a name"));
    AddComponent(dataModule);
    DefineFormClass(dataModule, dataModuleClassName);
}

void TatCustomScripter::AddComponent(TComponent* component)
{
    // The component's current name becomes the property name, so a later rename does not change
    // what scripts write.
    FInternalInstance->atClass()->AddDelphiObjectProp(component->Name(), component);
}

// Adds the components directly owned by the given one, neither itself nor what those own in turn.
void TatCustomScripter::AddComponents(TComponent* component)
{
    for (int i = 0; i < component->ComponentCount(); ++i)
        AddComponent(component->Components(i));
}

QString TatCustomScripter::BuildEventHandlerName(TComponent* instance, const QString& propName) const
{
    // The length is tested first, so the two characters can be read. Any mix of case counts as
    // "on": "OnClick", "onClick" and "ONClick" all lose their first two letters.
    const bool on = propName.size() >= 2 && (propName[0] == u'o' || propName[0] == u'O')
                    && (propName[1] == u'n' || propName[1] == u'N');
    // Without an instance only the property part remains, such as "Click".
    return (instance ? instance->Name() : QString()) + (on ? propName.mid(2) : propName);
}

// ---------------------------------------------------------------------------
// The scripter's entry points

TatClass* TatCustomScripter::DefineClassByRTTI(TClass cls, const QString& className,
                                               TMemberVisibilitySet visibilityFilter, bool recursive,
                                               TRedefineOption redefine)
{
    TDefineClassOptions options;
    options.SetVisibilityFilter(visibilityFilter);
    options.SetRecursive(recursive);
    options.SetRedefine(redefine);
    return FClasses->DefineClass(cls, options, className);
}

// The same as the other overload with the arguments in another order; the types of the second and
// third arguments tell the two apart.
TatClass* TatCustomScripter::DefineClassByRTTI(TClass cls, TRedefineOption redefine, bool recursive,
                                               const QString& className, TMemberVisibilitySet visibilityFilter)
{
    return DefineClassByRTTI(cls, className, visibilityFilter, recursive, redefine);
}

TatClass* TatCustomScripter::DefineRecord(const rtti::TypeInfo* typeInfo, const QString& recordName)
{
    return FClasses->DefineRecord(typeInfo, recordName);
}

TatClass* TatCustomScripter::DefineRecordByRTTI(const rtti::TypeInfo* typeInfo)
{
    return FClasses->DefineRecordByRTTI(typeInfo);
}

// The leading :: selects the free function. Without it the method would find its own name and call
// itself without end.
TClass TatCustomScripter::RttiTypeToClass(const rtti::TypeInfo* type) { return ::RttiTypeToClass(type); }

QString TatCustomScripter::RttiTypeToClassName(const rtti::TypeInfo* type) { return ::RttiTypeToClassName(type); }

// ---------------------------------------------------------------------------
// Error reporting of the scripter

void TatCustomScripter::DoCompileError(QString msg, int row, int col, TatScript* script)
{
    // Never returns normally. The unit prefix is added before the event, so the handler sees and
    // may change the full message; the position is added after it. "Bad type" at row 3, column 7
    // ends as "Bad type.", a line break and "Source position: 3,7".
    bool showException = true;
    if (script && !script->UnitName().isEmpty())
        msg = QStringLiteral("Unit ") + script->UnitName() + QStringLiteral(": ") + msg;
    // Errors of a debug script, such as a watch, skip the host's handler and go straight to the
    // caller as an exception.
    if (!script || !script->IsDebugScript())
        CompileErrorEvent(msg, row, col, showException);
    // A handler that turned the exception off still does not let compilation go on: EAbort unwinds
    // it without the message.
    if (!showException)
        throw EAbort();
    // One full stop ends the message, also one that has its own.
    throw EatCompileError(msg + (msg.endsWith(u'.') ? QStringLiteral("\r\n") : QStringLiteral(".\r\n"))
                          + QStringLiteral("Source position: ") + QString::number(row) + u',' + QString::number(col));
}

void TatCustomScripter::DoRuntimeError(QString msg, TatScript* script)
{
    // Row and column stay 0,0 when there is no script, no machine or no current instruction to
    // take a position from.
    int row = 0, col = 0;
    if (script) {
        TatVirtualMachine* machine = script->VirtualMachine();
        if (machine && machine->CurrentInstruction())
            script->GetInstructionRowCol(machine->CurrentInstruction(), row, col);
    }
    DoRuntimeErrorAt(std::move(msg), script, row, col);
}

void TatCustomScripter::DoRuntimeErrorAt(QString msg, TatScript* script, int row, int col)
{
    // Like DoCompileError this always throws: EAbort when the handler cleared showException,
    // otherwise the runtime error, which carries the position as values instead of adding it to
    // the text.
    bool showException = true;
    QString name;
    if (script) {
        name = script->UnitName();
        // Falls back to the unit name declared in the source, which DoCompileError does not do.
        if (name.isEmpty())
            name = script->ScriptInfo()->UnitName();
    }
    if (!name.isEmpty())
        msg = QStringLiteral("File library ") + name + QStringLiteral(": ") + msg;
    // A debug script's errors bypass the handler here as well; the exception then goes out with
    // the message unchanged.
    if ((!script || !script->IsDebugScript()) && OnRuntimeError)
        OnRuntimeError(this, msg, row, col, showException);
    if (!showException)
        throw EAbort();
    throw EatScripterRuntime(script, row, col, msg);
}

// Tells whether a record can count as a place to stop. A null record and an inPrepare one never
// do, and with a scripter given neither does the first record of its current script.
bool IsExecutableInstruction(TatCustomScripter* scripter, const TSimplifiedCode* code)
{
    if (!code || code->OpCode == inPrepare)
        return false;
    // Only the current script's list is looked at, so the first record of another script passes
    // this test. With a scripter but no current script, FirstInstruction raises.
    if (scripter && code == scripter->FirstInstruction())
        return false;
    return true;
}
