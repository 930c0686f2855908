#pragma once
// The IDE's main window: the script editor, the log pane and the tool box
// (library tree, item classes, value lists, debug environment, watches);
// it owns the scripter, the current project and the script objects for the
// life of the program, compiles and runs the editor's script and drives the
// debugger.
#include "ide/tool_windows.h"

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolBar;
class QToolBox;
class QTreeWidget;
class QCloseEvent;
class QShowEvent;
class QSplitter;
enum class TDebugCommand;
class TatScripter;
class TatCustomScripter;
class TatScriptBreaks;
class TCodeInsightContext;
class TConfiguration;
class TCOSettings;
class TLocalDatabase;
class TProject;
class TVORNWatchListView;
class TfmLibraryBrowser;
class TQtUserInterface;
struct TScriptObjects;
struct TSimplifiedCode;
class Variant;
namespace ide {
class CaretRest;
}
namespace editor {
class TScrPascalMemoStyler;
struct TCompletionEntry;
}

class TFormMain : public QMainWindow, public IMainWindow {
public:
    // Builds the whole script environment (the window's creation).
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // --- IMainWindow ---------------------------------------------------------
    QWidget* widget() override { return this; }
    TProject* currentProject() const override { return m_project.get(); }
    ScriptEditor* scriptEditor() const override { return ScrMemo1; }
    TatScripter* scripter() const override { return atScripter1.get(); }
    bool LoadProject(const QString& fileName) override;
    bool OfferToSaveChanges() override;
    bool OpenProjectFile(const QString& fileName) override;
    void FillClassMappings() override;
    void FillDebugProperties() override;
    bool ScriptRunning() const override;
    void PutScript(const QString& script) override;

    // --- Actions by name (acRun, acStepOver, ...) ------------------------------
    QAction* action(const QString& name) const;
    // Runs an action's handler as its trigger does (used by tests and menus).
    void execute(const QString& name);

    // --- What the window shows (tests read these) ------------------------------
    QPlainTextEdit* logPane() const { return memLog; }
    // The rest of the program's carets while the user leaves it alone.
    ide::CaretRest& caretRest() const { return *m_caretRest; }
    QToolBox* toolBox() const { return ToolBox; }
    TVORNWatchListView* watchList() const { return watchListview; }
    QListWidget* debugOptions() const { return clbDebugOptions; }
    QTableWidget* debugProperties() const { return vleDebugProperties; }
    QTableWidget* globalProperties() const { return vleGlobalProperties; }
    QTableWidget* sExpressions() const { return vleSExpressions; }
    QListWidget* itemClasses() const { return lbItemClasses; }
    QListWidget* valueLists() const { return lbValueLists; }
    QTreeWidget* libraryTree() const { return tvLibraryBrowser; }
    QSplitter* panelSplitter() const { return PanelSplitter1; }
    int watchListPanelIndex() const { return m_watchListPanelIndex; }
    TConfiguration* configuration() const { return m_configuration.get(); }
    TCOSettings* settingsObject() const { return m_settingsObject; }
    bool scriptModified() const { return FModified; }
    // The completion words given to the editor's styler.
    const QStringList& completionWords() const;

    // The 20 debug options: item text = project flag, in the order of the
    // check boxes.
    static const QStringList& DebugOptionNames();
    static bool* DebugOptionFlag(TProject& project, int index);

    // --- Compile, run and debug driver -------------------------------------
    void CompileEditorScript();
    void ReapplyBreakpoints();
    // bringIntoView: the line is scrolled to even when it is the one shown.
    void ShowExecutionPoint(bool bringIntoView = false);
    void ToggleBreakpointAtLine(int index);
    void ActionControl();
    // The scripter's debug hook.
    void ScriptDebug();
    // A debugger key pressed in a window of the script: the window's own
    // action of the key (Trace into, Step over, Run, Script reset).
    bool debugCommand(TDebugCommand command);
    // F7, F8 and F9 pressed in a window of the script (a form, a box or
    // dialog it shows) while the run is paused step and go on; Ctrl+F2
    // there ends the run, and a modal box or dialog goes.
    void watchDebugKeysInScriptWindows();
    // The script's forms stay above this window while they are shown.
    void keepScriptFormsAbove();
    void LogLine(const QString& text);
    // The system asked the program to end (SIGTERM and the like): nobody
    // may be there to answer, so nothing is asked and unsaved work stays
    // unsaved (as when the program was killed); a running script is halted,
    // the windows go and every event loop ends, so the program's end runs.
    void EndOnSystemRequest();

    // --- Panels -------------------------------------------------------------------
    void FillGlobalProperties();

    // Whole text of the editor with line breaks.
    QString editorText() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Coming back to the window from another program looks whether the
    // project file was changed or removed meanwhile.
    void changeEvent(QEvent* e) override;
    // Escape that no control of the tool box or the log took takes the
    // keyboard back to the editor.
    void keyPressEvent(QKeyEvent* e) override;

private:
    // creation
    void createWidgets();
    void setToolBoxTabOrder();
    void createActions();
    void createMenusAndBars();
    void configureEditor();
    void FormCreate();
    void FormShow();
    void SetupIDE();
    void LoadSettingsRow();
    // The files read at start: one that cannot be read is set aside and the
    // start goes on without it; the problems are shown once the window is.
    void readConfiguration();
    void openApplication();
    void loadLastProject();
    void startupProblem(const QString& file, const QString& reason, const QString& aside);
    void bindEditorEvents();

    // compile, run and debug
    bool ConfirmRecompile();
    TatScriptBreaks* editorBreaks() const;
    void DisplayLineAttr(const TSimplifiedCode* record);
    void UpdateWatches();
    void ScriptError(QString& msg, int row, int col, bool& showException);
    void ShowAuditScriptInfo();
    void logStateObject();
    void runRoutine(const QString& before, const QString& routine, bool clearAuditFields,
                    const std::function<void(const Variant&)>& after, bool showAuditInfo);
    void startRun(const std::function<void()>& start);
    void afterRunUnwound();
    void setScripterSource(const QStringList& lines);
    void acRunExecute();
    void acStepExecute(bool traceInto);
    void acRunToExecute();
    void acReturnExecute();
    void acPauseExecute();
    // A watch's expression runs inside the paused run (see main_debug.cpp).
    void goOnInOtherMachines();
    bool watchExpressionRunning() const;
    void acResetExecute();
    void acShowExecExecute();
    void acToggleBreakExecute();

    // watches
    void acAddWatchExecute();
    void acViewWatchExecute();

    // project files, configuration, closing
    // Takes a value still being typed into a grid cell (its editor open)
    // as Return takes it: saving, the save question and a run see it.
    void takeOpenCellEdits();
    bool askSaveQuestion();
    bool saveProjectTo(const QString& fileName);
    bool acSaveExecute();
    bool acFileSaveAsExecute();
    void acFileLoadProjectExecute();
    void acFileImportFromDatabaseExecute();
    bool loadProjectFile(const QString& fileName);
    // The project file as this window last read or wrote it (time and size),
    // so that a change or removal by another program is noticed.
    void rememberProjectFile();
    bool projectFileChangedOnDisk() const;
    void checkProjectFileOnDisk();
    // Before the project is written over its own file: a file another
    // program changed is overwritten only when the user says so.
    bool mayOverwriteProjectFile();
    void RestoreWindowPlacement();
    void SaveWindowPlacement();
    void ProjectLog(const QString& text);
    void ProjectDataChanged(const QString& key, const Variant& value);

    // templates and clipboard exchange
    void replaceScript(const QStringList& lines);
    void replaceEditorText(const QString& text);
    void pasteText(const QString& text);
    void acCreateAuditScriptInterfaceExecute();
    void actCreateExpressionScriptInterfaceExecute();
    void acCopyToClipboardExecute();
    void acCopyAuditStepScriptToClipboardExecute();
    void acGetAuditScriptFromClipboardExecute();
    void acGetScriptFromClipboardExecute();
    void actInsertStringListAsArrayExecute();
    void acUseSelectedPropertyExecute();
    void acSelectedPropertyUseSetExecute();
    void createBulkRow(IBulkRowDialog* dialog);
    // Pastes a bulk row at the caret as an element of the array around it.
    void insertArrayRow(QString row);
    void pmExpressionsViewUseClick();

    // editor events and code insight
    void completionRequest(QList<editor::TCompletionEntry>& list, int& index);
    void parameterHint(const QString& token, QString& hint, bool& handled);
    void insertCompletionEntry(QString& entry);

    // panels
    void SetDebugOptionsFromProject();
    void clbDebugOptionsClickCheck();
    void propertyEdited(QTableWidget* grid, int row);
    void globalPropertyEdited(int row);
    // Ctrl+Tab / F6 and Ctrl+Shift+Tab / Shift+F6: the focus goes round the
    // editor, the tool box's current panel and the log.
    void moveFocusBetweenAreas(bool forward);
    void focusToolBoxPanel();
    // The tool box's width, kept with the window placement (0: not kept).
    // However wide it is kept or dragged, the editor and the log keep
    // kEditorMinimumWidth.
    static constexpr int kEditorMinimumWidth = 320;
    int toolBoxWidth() const;
    void setToolBoxWidth(int width);
    void acEditSelectedPropertyExecute();
    void btnSelectItemClick();
    void acCMViewExecute();
    void acVLViewExecute();
    void acVLUseExecute();
    void acLIBUseExecute();
    void acViewProjectViewExecute();
    void acOptionsExecute();
    void fillGrid(QTableWidget* grid, const std::vector<std::pair<QString, QString>>& rows, bool append);
    QString selectedKey(QTableWidget* grid, QString* value = nullptr) const;

    // Runs an action's handler with the error handling every handler needs:
    // a silent abort stays silent, any other error is shown.
    void guarded(const std::function<void()>& handler);
    void updateCaption();
    bool syncRunning() const;

    // --- components ---
    QToolBar* ToolBar1 = nullptr;
    QSplitter* PanelSplitter1 = nullptr;
    ScriptEditor* ScrMemo1 = nullptr;
    QPlainTextEdit* memLog = nullptr;
    QToolBox* ToolBox = nullptr;
    QTreeWidget* tvLibraryBrowser = nullptr;
    QListWidget* lbItemClasses = nullptr;
    QListWidget* lbValueLists = nullptr;
    QListWidget* clbDebugOptions = nullptr;
    QPushButton* btnSelectItem = nullptr;
    QTableWidget* vleDebugProperties = nullptr;
    QTableWidget* vleGlobalProperties = nullptr;
    QTableWidget* vleSExpressions = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* pmItemClasses = nullptr;
    QMenu* pmLibrary = nullptr;
    QMenu* pmValueLists = nullptr;
    QMenu* pmAvailableProperties = nullptr;
    QMenu* pmExpressions = nullptr;
    std::map<QString, QAction*> m_actions;
    std::unique_ptr<editor::TScrPascalMemoStyler> ScrPascalMemoStyler1;

    // --- fields ---
    bool FModified = false;
    struct {
        QString file;
        QDateTime modified;
        qint64 size = -1;
        bool known = false;
    } m_projectOnDisk;
    bool m_checkingProjectFile = false;
    bool m_wentToAnotherProgram = false;
    int FLastModifiedAnswer = 0;
    TVORNWatchListView* watchListview = nullptr;
    std::unique_ptr<TfmLibraryBrowser> libraryBrwoser;
    bool FUpdateWatches = false;
    std::unique_ptr<TLocalDatabase> objectStore;
    TCOSettings* m_settingsObject = nullptr;
    std::unique_ptr<TConfiguration> m_configuration;
    std::unique_ptr<TProject> m_project;
    std::unique_ptr<TScriptObjects> m_environment;
    // The scripter refers to the project, the script objects and the user
    // interface: it is declared after them, so it goes first.
    std::unique_ptr<TQtUserInterface> m_userInterface;
    std::unique_ptr<TatScripter> atScripter1;
    int m_watchListPanelIndex = -1;
    std::unique_ptr<TCodeInsightContext> FCodeInsightContext;
    std::unique_ptr<ide::CaretRest> m_caretRest;
    bool m_shown = false;
    QStringList m_startupProblems;
    bool m_gridUpdating = false;
    // A run in progress started by this window, and what waits for its end:
    // a new source for the scripter, a compilation.
    int m_runDepth = 0;
    bool m_pendingSource = false;
    QStringList m_pendingLines;
    bool m_pendingCompile = false;
    bool m_closeAfterRun = false;
};

// The main window; null before it is created.
TFormMain* MainWindow();
