#pragma once
// The scripts' environment in the main window, without widgets: the
// scripter's settings, the vocabulary taken away and added, the four script
// objects and the editor's completion words.
//
// The window creates it in this order (after binding the scripter's events):
//
//   ApplyScripterSettings(scripter);              // any time before compiling
//   BuildScriptEnvironment(scripter, project, objects);
//   styler.SetAutoCompletion(FillAutoCompletionKeywords(scripter));
//
// then compiles the editor's text. The window owns the objects and the
// project for its whole life; the scripter refers to them, so it is to be
// destroyed first (declare the objects and the project before it).
#include <QStringList>
#include <memory>

class TatCustomScripter;
class TatScripter;
class TatMethod;
class TProject;
class JSONDynamicUIConfiguration;
class JSONAuditStepStateData;
class TDataAccessor;
class TDataAccessorUtilities;

// The routines of the system library and the classes that IDE scripts
// cannot use (files, console, automation, the running machine and scripter,
// forms and controls), in the order they are taken away.
extern const char* const RemovedScriptRoutines[16];
extern const char* const RemovedScriptClasses[7];

// The script objects: DynamicUIConfiguration, State, VORN (bound to the
// project) and Utilities (the five sample utilities). Created once; never
// reset between runs, so what a script stores stays for the next run.
struct TScriptObjects {
    TScriptObjects();
    ~TScriptObjects();
    TScriptObjects(const TScriptObjects&) = delete;
    TScriptObjects& operator=(const TScriptObjects&) = delete;

    std::unique_ptr<JSONDynamicUIConfiguration> dynamicUIConfiguration;
    std::unique_ptr<JSONAuditStepStateData> State;
    std::unique_ptr<TDataAccessor> accessor;
    std::unique_ptr<TDataAccessorUtilities> utilities;
};

// The settings the IDE's scripter works with: Pascal scripts, Boolean
// expressions evaluated short-circuit, no compiled code kept with the
// scripter, no library files (search path "$(CURDIR)" and "$(APPDIR)"), no
// execution hook, never calls into dynamic libraries; form files of form
// scripts end in ".dfm" and the events they name are bound.
void ApplyScripterSettings(TatScripter& scripter);

// Builds the vocabulary, in this order: takes the removed routines and
// classes away (names the scripter does not hold are skipped); creates and
// publishes DynamicUIConfiguration and State; creates VORN, makes project
// its owner and publishes it; adds the colour and PDF-annotation constants;
// registers TJSONPDFAnnotation, TDataAccessorBulkResult (with the classes it
// reaches) and the record type TRegEx; adds the installation-state,
// item-state, result and condition constants; creates, fills and publishes
// Utilities (with the classes it reaches); registers TCorvaneStringList.
// Classes are registered from their type information, public and
// published members. Call once per scripter; objects must be empty.
void BuildScriptEnvironment(TatCustomScripter& scripter, TProject& project, TScriptObjects& objects);

// The editor's completion words: the names of the registered classes'
// methods that IsCompletionMethod accepts (a name may come several times),
// sorted as the string list sorts, ignoring case. Built once; classes
// registered later are not in it.
QStringList FillAutoCompletionKeywords(const TatCustomScripter& scripter);
// False for Create (whatever its arguments), for Free and Destroy without
// arguments and for methods that return a library; true otherwise.
bool IsCompletionMethod(const TatMethod& method);
