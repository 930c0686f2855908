#pragma once
// How the main window and the tool windows reach each other.
//
// The program creates the main window first and then the ten other windows
// (app/main.cpp); each window is published in the global of its name below.
// A global that is still null means that window is not part of this build:
// the main window then disables the action that would open it.
//
// The main window sets a window's input fields and calls its Present (or
// shows it modally); Present refills the window completely from those
// inputs. Windows live until the program ends.
#include <QString>
#include <memory>

class QWidget;
class ScriptEditor;
class TatScripter;
class TProject;
class Expressions;
template<class K, class V> class OrderedMap;
class TResult;

// The main window as the tool windows see it (the global FormMain).
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    virtual QWidget* widget() = 0;
    // The one project object of the program; loading a file refills it.
    virtual TProject* currentProject() const = 0;
    // The script editor (ScrMemo1) and the scripter (atScripter1).
    virtual ScriptEditor* scriptEditor() const = 0;
    virtual TatScripter* scripter() const = 0;
    // Opens a project file as the current project. Asks the save question
    // first when the project or the editor is unsaved; false when the user
    // cancelled or the file did not load (the current project is then
    // unchanged; a load error has been shown to the user).
    virtual bool LoadProject(const QString& fileName) = 0;
    // The two steps of LoadProject on their own, for a caller that writes
    // the file in between. The save question when the project or the
    // editor is unsaved (Yes saves); false when the user cancelled.
    virtual bool OfferToSaveChanges() = 0;
    // Opens a project file without asking; false when it did not load (the
    // error has been shown; the current project is unchanged).
    virtual bool OpenProjectFile(const QString& fileName) = 0;
    // Refills the "Item Classes" and "Value Lists" panels.
    virtual void FillClassMappings() = 0;
    // Refills the three property grids and the debug option boxes.
    virtual void FillDebugProperties() = 0;
    // A script run is in progress (running or paused).
    virtual bool ScriptRunning() const = 0;
    // Replaces the editor text and the scripter's source by a script. While
    // a run is in progress the run is halted and the scripter gets the new
    // source once the run has unwound; the editor shows it at once.
    virtual void PutScript(const QString& script) = 0;
};

// Options dialog with the synchronisation driver (modal).
class IOptionsWindow {
public:
    virtual ~IOptionsWindow() = default;
    virtual QWidget* widget() = 0;
    // Shows the dialog modally over the main window; returns the modal result.
    virtual int ShowModal() = 0;
    // A synchronisation run is in progress.
    virtual bool SyncRunning() const = 0;
};

// Import from the local database (non-modal).
class IImportWindow {
public:
    virtual ~IImportWindow() = default;
    virtual QWidget* widget() = 0;
    virtual void Present() = 0;
};

// Select item for debugging (modal).
class ISelectItemWindow {
public:
    virtual ~ISelectItemWindow() = default;
    virtual QWidget* widget() = 0;
    // In: the current project. Out (valid when Present returned Accepted):
    // the chosen item's values, and those of the existing item or null.
    TProject* project = nullptr;
    OrderedMap<QString, std::shared_ptr<TResult>>* selectedItem = nullptr;
    OrderedMap<QString, std::shared_ptr<TResult>>* selectedExistingItem = nullptr;
    // Prepares the dialog from project and shows it modally; returns the
    // modal result (QDialog::Accepted for Ok).
    virtual int Present() = 0;
};

// Project data view (non-modal).
class IProjectViewWindow {
public:
    virtual ~IProjectViewWindow() = default;
    virtual QWidget* widget() = 0;
    TProject* project = nullptr;
    virtual void Present() = 0;
    // The project's maps were replaced (a project was loaded): drop
    // everything that points into them.
    virtual void ProjectReplaced() = 0;
};

// Class mapping window (non-modal).
class IClassMappingWindow {
public:
    virtual ~IClassMappingWindow() = default;
    virtual QWidget* widget() = 0;
    QString itemClass;  // the registry key, lower-cased
    virtual void Present() = 0;
};

// Value list window (non-modal).
class IValueListWindow {
public:
    virtual ~IValueListWindow() = default;
    virtual QWidget* widget() = 0;
    QString valueListName;
    TProject* project = nullptr;
    virtual void Present() = 0;
};

// Expressions viewer (non-modal).
class IExpressionsViewer {
public:
    virtual ~IExpressionsViewer() = default;
    virtual QWidget* widget() = 0;
    QString id;                         // the SExpressions key
    std::unique_ptr<Expressions> item;  // owned; replaced by the caller
    virtual void Present() = 0;
};

// Bulk validation row and bulk message row dialogs (modal).
class IBulkRowDialog {
public:
    virtual ~IBulkRowDialog() = default;
    virtual QWidget* widget() = 0;
    QString propertyName;  // in
    QString line;          // out: the row as script text (valid on Accepted)
    // Shows the dialog modally; returns the modal result.
    virtual int ShowModal() = 0;
};

// Audit script info window (non-modal, web view).
class IAuditScriptInfoWindow {
public:
    virtual ~IAuditScriptInfoWindow() = default;
    virtual QWidget* widget() = 0;
    // Stores the fragment only.
    virtual void SetHTML(const QString& html) = 0;
    // Builds and loads the page from the stored fragment.
    virtual void ReInitialize() = 0;
    // Shows the window non-modally: restored, inside its screen's available
    // area, raised and active.
    virtual void BringToFront() = 0;
};

// The program's windows; null until created (app/main.cpp).
extern IMainWindow* FormMain;
extern IOptionsWindow* FormOptions;
extern IClassMappingWindow* formClassMapping;
extern IValueListWindow* formValueList;
extern IImportWindow* FormImportFromDatabase;
extern IProjectViewWindow* FormProjectView;
extern ISelectItemWindow* FormSelectItem;
extern IExpressionsViewer* FormViewExpressions;
extern IBulkRowDialog* DlgNewBulkValidationRow;
extern IBulkRowDialog* DlgNewBulkVornMessageRow;
extern IAuditScriptInfoWindow* FrmAuditScriptInfo;
