/*
 * Prepares a scripter for the IDE in two steps, settings and then vocabulary, and derives the
 * editor's completion words from the outcome. The vocabulary step first strips built-in routines
 * and classes, then registers classes from their type information and publishes four host objects
 * under script names. TScriptObjects owns those objects, while the scripter receives plain
 * pointers to them. The completion words are read from the scripter's class list, so they reflect
 * both removals and additions only when collected after the vocabulary is built.
 */
#include "ide/script_environment.h"
#include "ide/corvane_string_list.h"

#include "domain/models/audit_step_state.h"
#include "engine/host/registry.h"
#include "engine/host/rtti_options.h"
#include "engine/scripter.h"
#include "platform/regex/regex_record.h"
#include "platform/rtl/asciicase.h"
#include "project/accessor_objects.h"
#include "project/data_accessor.h"
#include "project/dynamic_ui_configuration.h"
#include "project/pdf_annotations.h"
#include "project/project.h"

// The size is repeated in the header's extern declaration and must change together with this list;
// removeVocabulary walks the array by that size, so a shorter list would leave null names at its
// end.
const char* const RemovedScriptRoutines[16] = {
    "AssignFile", "Reset",    "Rewrite",         "Append",             "CloseFile", "Write",
    "WriteLn",    "ReadLn",   "EOF",             "FilePos",            "FileSize",  "CreateOleObject",
    "GetActiveOleObject",     "Machine",         "Scripter",           "ChDir",
};

const char* const RemovedScriptClasses[7] = {
    "TComponent", "TForm", "TCustomForm", "TControl", "TWinControl", "TPersistent", "TScrollingWinControl",
};

// Constructor and destructor are defined here because the header only forward-declares the member
// types, and unique_ptr needs the complete type to delete its object.
TScriptObjects::TScriptObjects() = default;
TScriptObjects::~TScriptObjects() = default;

void ApplyScripterSettings(TatScripter& scripter)
{
    scripter.SetDefaultLanguage(slPascal);
    scripter.SetSaveCompiledCode(false);
    scripter.SetShortBooleanEval(true);
    scripter.LibOptions().SetSearchPath({QStringLiteral("$(CURDIR)"), QStringLiteral("$(APPDIR)")});
    scripter.LibOptions().SetUseScriptFiles(false);
    // A form script ({$FORM TMyForm, MyForm.dfm}) typed into the editor
    // finds its form file (the window's layout; see CompileEditorScript for
    // the folders), and the events the form file names run its routines.
    scripter.LibOptions().SetFormFileExt(QStringLiteral(".dfm"));
    scripter.SetLoadFormEvents(true);
    scripter.SetCallExecHookEvent(false);
    scripter.SetAllowDLLCalls(false);
}

namespace {

// Registration from type information, public and published members.
void registerClass(TatCustomScripter& scripter, TClass cls, bool recursive = false)
{
    // With recursive false only cls itself is registered; true also brings in the classes it
    // reaches.
    scripter.DefineClassByRTTI(cls, QString(), DefaultVisibilityFilter, recursive);
}

void removeVocabulary(TatCustomScripter& scripter)
{
    if (TatClass* library = scripter.SystemLibrary())
        for (const char* name : RemovedScriptRoutines)
            library->RemoveMethod(library->MethodByName(QString::fromLatin1(name)));
    // The lookup result goes to Remove unchecked, so a name that is not registered is passed over
    // there.
    for (const char* name : RemovedScriptClasses)
        scripter.Classes()->Remove(scripter.ClassByName(QString::fromLatin1(name)));
}

} // namespace

// A second call would free the first set of objects through reset and assignment while the
// scripter still refers to them.
void BuildScriptEnvironment(TatCustomScripter& scripter, TProject& project, TScriptObjects& objects)
{
    // Removal runs before any registration, so it cannot take away something added below.
    removeVocabulary(scripter);

    objects.dynamicUIConfiguration.reset(JSONDynamicUIConfiguration::FromJSONString(QString()));
    registerClass(scripter, JSONDynamicUIConfiguration::StaticClass());
    scripter.AddObject(QStringLiteral("DynamicUIConfiguration"), objects.dynamicUIConfiguration.get());

    objects.State.reset(JSONAuditStepStateData::FromJSONString(QString()));
    registerClass(scripter, JSONAuditStepStateData::StaticClass());
    scripter.AddObject(QStringLiteral("State"), objects.State.get());

    objects.accessor = std::make_unique<TDataAccessor>(nullptr);
    // The accessor starts with a null argument and is tied to the project here, before scripts can
    // reach it as VORN.
    project.SetAccessorOwner(objects.accessor.get());
    registerClass(scripter, TDataAccessor::StaticClass());
    scripter.AddObject(QStringLiteral("VORN"), objects.accessor.get());

    AddColourAndAnnotationConstants(scripter);

    registerClass(scripter, TJSONPDFAnnotation::StaticClass());
    registerClass(scripter, TDataAccessorBulkResult::StaticClass(), true);
    scripter.DefineRecord(TRegEx::StaticType());

    AddStateAndConditionConstants(scripter);

    objects.utilities = std::make_unique<TDataAccessorUtilities>();
    registerClass(scripter, TDataAccessorUtilities::StaticClass(), true);
    objects.utilities->AddSamples();
    scripter.AddObject(QStringLiteral("Utilities"), objects.utilities.get());

    registerClass(scripter, TCorvaneStringList::StaticClass());
}

bool IsCompletionMethod(const TatMethod& method)
{
    const QString& name = method.Name();
    if (rtl::SameText(name, u"Create"))
        return false;
    // The argument count matters: Free without arguments is left out, while a Free taking one
    // argument stays in the list.
    if (method.ArgCount() == 0 && (rtl::SameText(name, u"Free") || rtl::SameText(name, u"Destroy")))
        return false;
    return !method.ReturnsLibrary();
}

QStringList FillAutoCompletionKeywords(const TatCustomScripter& scripter)
{
    TStringList words;
    const TatClasses* classes = scripter.Classes();
    for (int i = 0; i < classes->Count(); ++i) {
        const TatMethods* methods = classes->Items(i)->Methods();
        for (int j = 0; j < methods->Count(); ++j)
            if (IsCompletionMethod(*methods->Items(j)))
                words.Add(methods->Items(j)->Name());
    }
    // One sort after the loops orders names across classes; two classes that both have Add yield
    // two neighbouring entries.
    words.Sort();
    return words.Items();
}
