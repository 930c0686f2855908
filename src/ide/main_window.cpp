// The main window's creation: its widgets, actions, menus and tool bar, the
// script environment it builds, and its first showing.
#include "ide/main_window.h"

#include "domain/case_helpers.h"
#include "domain/entities.h"
#include "editor/model/styler.h"
#include "editor/view/completionpopup.h"
#include "editor/view/scripteditor.h"
#include "engine/debug/code_insight.h"
#include "engine/debug/machine_debug.h"
#include "engine/scripter.h"
#include "ide/caret_rest.h"
#include "ide/qt_user_interface.h"
#include "ide/script_environment.h"
#include "ide/startup_files.h"
#include "ide/tool_window_support.h"
#include "ide/watch_list.h"
#include "ide/window_stacking.h"
#include "libraries/browser/library_browser.h"
#include "libraries/default_libraries.h"
#include "platform/log/logger.h"
#include "platform/rtl/exceptions.h"
#include "project/configuration.h"
#include "project/project.h"
#include "sync/application.h"
#include "sync/local_database.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

TFormMain* g_mainWindow = nullptr;

// The sample script the editor shows until a project with a script is loaded.
const char* const kSampleScript[] = {
    "function DoSomething;",
    "begin",
    "    vorn.LogString(vorn.TableLookupDual('duct sealing electricity', 'boiler', 'ccf'));",
    "end;",
    "",
    "// function Calculate is called by VORN",
    "function Calculate;",
    "begin",
    "    result := vorn.GetProperty('Ductless Type');",
    "    vorn.LogString(result);",
    "    DoSomething;",
    "end;",
};

// Marks a control while it holds the keyboard focus with a frame in the
// highlight colour, where the style marks none: the tool box headers, the
// property grids, whose selected rows look the same with and without it,
// and the watch list and the item class and value list lists, which may
// have no row at all.
class FocusMark : public QWidget {
public:
    explicit FocusMark(QWidget* control) : QWidget(control)
    {
        setObjectName(QStringLiteral("focusMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setVisible(control->hasFocus());
        control->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn:
            setGeometry(parentWidget()->rect());
            raise();
            show();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(parentWidget()->rect());
            break;
        default:
            break;
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

QTableWidget* newGrid(QWidget* parent, const QString& name, const QString& hint)
{
    auto* grid = new QTableWidget(0, 2, parent);
    grid->setObjectName(name);
    grid->setToolTip(hint);
    grid->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    // The value column takes the width the key column leaves.
    ide::StretchLastColumn(grid->horizontalHeader());
    ide::ShowCutTextsInToolTips(grid);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    // Tab goes on to the next control of the panel; the arrows move between cells.
    grid->setTabKeyNavigation(false);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    new FocusMark(grid);
    // After an edit the keys are in sight again.
    QObject::connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, grid,
                     [grid] { grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->minimum()); });
    return grid;
}

// A red dot, as the editor marks a breakpoint.
QIcon breakpointIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(128, 0, 0));
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pm);
}

// Two pages, one over the other.
QIcon copyIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 9, 11);
    p.drawRect(5, 4, 9, 11);
    return QIcon(pm);
}

// The pictures of the library tree, by the browser's picture numbers: a
// folder for the groups, books for a library, a class box, diamonds for
// routines (hollow without a result, filled with one, underlined for class
// methods), a square for a property, a dot for a variable and a tag for a
// constant. Number 8 is used by no node.
QList<QIcon> libraryImages()
{
    const auto draw = [](const std::function<void(QPainter&)>& paint) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p);
        return QIcon(pm);
    };
    const QColor routine(140, 40, 160);
    const auto diamond = [&](bool filled, bool classMethod) {
        return draw([=](QPainter& p) {
            p.setPen(QPen(routine, 1.5));
            p.setBrush(filled ? QBrush(routine) : QBrush(Qt::white));
            const QPointF points[] = {{8, 1.5}, {13.5, 7}, {8, 12.5}, {2.5, 7}};
            p.drawPolygon(points, 4);
            if (classMethod)
                p.drawLine(QPointF(2.5, 14.5), QPointF(13.5, 14.5));
        });
    };
    return {
        draw([](QPainter& p) {   // 0: a group
            p.setPen(QColor(150, 110, 20));
            p.setBrush(QColor(240, 200, 80));
            p.drawRect(QRectF(1.5, 4.5, 13, 9));
            p.drawRect(QRectF(1.5, 2.5, 5, 2));
        }),
        draw([](QPainter& p) {   // 1: a library
            p.setPen(QColor(90, 50, 20));
            p.setBrush(QColor(170, 100, 50));
            p.drawRect(QRectF(2.5, 2.5, 3, 11));
            p.drawRect(QRectF(6.5, 2.5, 3, 11));
            p.drawRect(QRectF(10.5, 3.5, 3, 10));
        }),
        draw([](QPainter& p) {   // 2: a class
            p.setPen(QColor(20, 90, 110));
            p.setBrush(QColor(60, 170, 190));
            p.drawRect(QRectF(1.5, 3.5, 13, 10));
            p.drawLine(QPointF(1.5, 7), QPointF(14.5, 7));
        }),
        diamond(false, false),   // 3
        diamond(false, true),    // 4
        diamond(true, false),    // 5
        diamond(true, true),     // 6
        draw([](QPainter& p) {   // 7: a property
            p.setPen(QColor(30, 60, 150));
            p.setBrush(QColor(80, 120, 220));
            p.drawRect(QRectF(3.5, 3.5, 9, 9));
        }),
        QIcon(),
        draw([](QPainter& p) {   // 9: a variable
            p.setPen(QColor(20, 110, 40));
            p.setBrush(QColor(60, 180, 80));
            p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        }),
        draw([](QPainter& p) {   // 10: a constant
            p.setPen(QColor(160, 80, 0));
            p.setBrush(QColor(240, 150, 40));
            const QPointF points[] = {{1.5, 4.5}, {10.5, 4.5}, {14.5, 8}, {10.5, 11.5}, {1.5, 11.5}};
            p.drawPolygon(points, 5);
        }),
    };
}


} // namespace

TFormMain* MainWindow() { return g_mainWindow; }

TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent)
{
    g_mainWindow = this;
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("VORN IDE"));
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    resize(1080, 1012);
    ide::FitToScreen(this);
    // The idle program wakes for nothing: its carets rest.
    m_caretRest = std::make_unique<ide::CaretRest>();
    createWidgets();
    createActions();
    createMenusAndBars();
    configureEditor();
    FormCreate();
}

TFormMain::~TFormMain()
{
    if (FormMain == this)
        FormMain = nullptr;
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    if (atScripter1)
        atScripter1->Halt();
    // The child widgets outlive the members: the ones that refer to them let
    // go first. The views' signals reach none of the window's handlers any
    // more (a cell editor still open hands its text over when the window
    // goes and the focus leaves it).
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        QObject::disconnect(view, nullptr, this, nullptr);
    delete watchListview;
    watchListview = nullptr;
    TScrCustomMemo& m = ScrMemo1->Memo();
    m.OnChange = nullptr;
    m.OnGetAutoCompletionListIndex = nullptr;
    m.OnGetParameterHint = nullptr;
    m.OnInsertAutoCompletionEntry = nullptr;
    ScrMemo1->OnGutterClick = nullptr;
    m.OnHintForWord = nullptr;
    m.OnHintForToken = nullptr;
    m.SetSyntaxStyles(nullptr);
}

// --------------------------------------------------------------------------- widgets

void TFormMain::createWidgets()
{
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("PanelSplitter1"));
    PanelSplitter1 = split;
    setCentralWidget(split);

    auto* centre = new QSplitter(Qt::Vertical, split);  // Panel1 with Splitter1
    centre->setObjectName(QStringLiteral("Splitter1"));
    ScrMemo1 = new ScriptEditor(centre);
    ScrMemo1->setObjectName(QStringLiteral("ScrMemo1"));
    auto* panel2 = new QWidget(centre);
    auto* logLayout = new QVBoxLayout(panel2);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(new QLabel(QStringLiteral("Log:"), panel2));
    memLog = new QPlainTextEdit(panel2);
    memLog->setObjectName(QStringLiteral("memLog"));
    // Not a code editor: Tab goes on to the next control.
    memLog->setTabChangesFocus(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setPlainText(QStringLiteral("memLog"));
    logLayout->addWidget(memLog);
    centre->addWidget(ScrMemo1);
    centre->addWidget(panel2);
    centre->setSizes({1012 - 194, 194});

    ToolBox = new QToolBox(split);
    ToolBox->setObjectName(QStringLiteral("ToolBox"));
    ToolBox->setMinimumWidth(174);
    split->addWidget(centre);
    split->addWidget(ToolBox);
    // The editor keeps a usable width: the splitter neither squeezes nor
    // folds it away for the tool box.
    centre->setMinimumWidth(kEditorMinimumWidth);
    split->setCollapsible(0, false);
    split->setStretchFactor(0, 1);
    split->setSizes({1080 - 174, 174});

    tvLibraryBrowser = new QTreeWidget(ToolBox);
    tvLibraryBrowser->setObjectName(QStringLiteral("tvLibraryBrowser"));
    tvLibraryBrowser->setHeaderHidden(true);
    tvLibraryBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    tvLibraryBrowser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ToolBox->addItem(tvLibraryBrowser, QStringLiteral("Library"));

    lbItemClasses = new QListWidget(ToolBox);
    lbItemClasses->setObjectName(QStringLiteral("lbItemClasses"));
    lbItemClasses->setContextMenuPolicy(Qt::CustomContextMenu);
    new FocusMark(lbItemClasses);
    ToolBox->addItem(lbItemClasses, QStringLiteral("Item Classes"));

    lbValueLists = new QListWidget(ToolBox);
    lbValueLists->setObjectName(QStringLiteral("lbValueLists"));
    lbValueLists->setContextMenuPolicy(Qt::CustomContextMenu);
    new FocusMark(lbValueLists);
    ToolBox->addItem(lbValueLists, QStringLiteral("Value Lists"));

    auto* debugEnv = new QWidget(ToolBox);
    auto* dl = new QVBoxLayout(debugEnv);
    dl->setContentsMargins(2, 2, 2, 2);
    dl->addWidget(new QLabel(QStringLiteral("Options"), debugEnv));
    clbDebugOptions = new QListWidget(debugEnv);
    clbDebugOptions->setObjectName(QStringLiteral("clbDebugOptions"));
    dl->addWidget(clbDebugOptions, 2);
    btnSelectItem = new QPushButton(QStringLiteral("Select Item"), debugEnv);
    btnSelectItem->setObjectName(QStringLiteral("btnSelectItem"));
    dl->addWidget(btnSelectItem);
    dl->addWidget(new QLabel(QStringLiteral("Available Properties"), debugEnv));
    vleDebugProperties = newGrid(debugEnv, QStringLiteral("vleDebugProperties"),
                                 QStringLiteral("Available Properties"));
    dl->addWidget(vleDebugProperties, 4);
    vleGlobalProperties = newGrid(debugEnv, QStringLiteral("vleGlobalProperties"),
                                  QStringLiteral("Global Properties"));
    dl->addWidget(vleGlobalProperties, 1);
    vleSExpressions = newGrid(debugEnv, QStringLiteral("vleSExpressions"), QStringLiteral("SExpressions"));
    dl->addWidget(vleSExpressions, 1);
    ToolBox->addItem(debugEnv, QStringLiteral("Debug Environment"));
    ToolBox->setCurrentIndex(3);
}

// The keyboard reaches every panel of the tool box: Tab goes from a panel's
// header into its controls and on to the next header, Space opens a panel.
void TFormMain::setToolBoxTabOrder()
{
    const std::vector<std::vector<QWidget*>> controls = {
        {tvLibraryBrowser}, {lbItemClasses}, {lbValueLists},
        {clbDebugOptions, btnSelectItem, vleDebugProperties, vleGlobalProperties, vleSExpressions}, {watchListview}};
    const QList<QAbstractButton*> headers = ToolBox->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    // The scroll areas that hold the panels have nothing to do with the keys.
    for (QScrollArea* holder : ToolBox->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly))
        holder->setFocusPolicy(Qt::NoFocus);
    QWidget* previous = nullptr;
    auto chain = [&previous](QWidget* w) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    };
    for (int i = 0; i < ToolBox->count() && i < int(controls.size()); ++i) {
        const auto header = std::find_if(headers.begin(), headers.end(),
                                         [&](QAbstractButton* b) { return b->text() == ToolBox->itemText(i); });
        if (header != headers.end()) {
            (*header)->setFocusPolicy(Qt::TabFocus);
            if (!(*header)->findChild<FocusMark*>())
                new FocusMark(*header);
            chain(*header);
        }
        for (QWidget* w : controls[size_t(i)])
            chain(w);
    }
}

// --------------------------------------------------------------------------- actions

void TFormMain::createActions()
{
    struct Def {
        const char* name;
        const char* caption;
        QKeySequence key;
        const char* hint;  // nullptr: the caption; "" none
        std::function<void()> handler;
    };
    const Def defs[] = {
        {"acRun", "Run Calculate", QKeySequence(Qt::Key_F9), "Run", [this] { acRunExecute(); }},
        {"acRunIsComplete", "Run IsComplete", {}, "",
         [this] {
             runRoutine(QStringLiteral("Processing function IsComplete"), QStringLiteral("IsComplete"), true,
                        [this](const Variant& r) { LogLine(QStringLiteral("IsComplete result: ") + r.toString()); },
                        true);
         }},
        {"acRunHandleState", "Run HandleState", {}, nullptr,
         [this] {
             runRoutine(QStringLiteral("Processing function HandleState"), QStringLiteral("HandleState"), true,
                        [this](const Variant&) { logStateObject(); }, true);
         }},
        {"acRunHandleClicked", "Run HandleClicked", {}, nullptr,
         [this] {
             runRoutine(QStringLiteral("Processing procedure HandleClicked"), QStringLiteral("HandleClicked"), true,
                        {}, true);
         }},
        {"acRunHandleClickedLeft", "Run HandleClickedLeft", {}, nullptr,
         [this] {
             runRoutine(QStringLiteral("Processing procedure HandleClickedLeft"), QStringLiteral("HandleClickedLeft"),
                        true, {}, true);
         }},
        {"acRunHandleClickedInfo", "Run HandleClickedInfo", {}, nullptr,
         [this] {
             runRoutine(QStringLiteral("Processing procedure HandleClickedInfo"), QStringLiteral("HandleClickedInfo"),
                        true, {}, true);
         }},
        {"acStepOver", "Step over", QKeySequence(Qt::Key_F8), nullptr, [this] { acStepExecute(false); }},
        {"acTraceInto", "Trace into", QKeySequence(Qt::Key_F7), nullptr, [this] { acStepExecute(true); }},
        {"acRunTo", "Run to cursor", QKeySequence(Qt::Key_F4), nullptr, [this] { acRunToExecute(); }},
        {"acReturn", "Run until return", QKeySequence(Qt::SHIFT | Qt::Key_F11), nullptr,
         [this] { acReturnExecute(); }},
        {"acShowExec", "Show execution point", {}, nullptr, [this] { acShowExecExecute(); }},
        {"acPause", "Pause", QKeySequence(Qt::SHIFT | Qt::Key_F9), nullptr, [this] { acPauseExecute(); }},
        {"acReset", "Script reset", QKeySequence(Qt::CTRL | Qt::Key_F2), nullptr, [this] { acResetExecute(); }},
        {"acAddWatch", "Add watch", QKeySequence(Qt::CTRL | Qt::Key_F5), nullptr, [this] { acAddWatchExecute(); }},
        {"acViewWatch", "View watches", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W), nullptr,
         [this] { acViewWatchExecute(); }},
        {"acToggleBreak", "Toggle breakpoint", QKeySequence(Qt::Key_F5), nullptr,
         [this] { acToggleBreakExecute(); }},
        {"acViewBreak", "View breakpoints", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_B), nullptr, {}},
        {"acFileLoadProject", "Load Project", {}, "", [this] { acFileLoadProjectExecute(); }},
        {"acFileImportFromDatabase", "Import from Database..", {}, "", [this] { acFileImportFromDatabaseExecute(); }},
        {"acSave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), "", [this] { acSaveExecute(); }},
        {"acFileSaveAs", "Save As...", {}, "", [this] { acFileSaveAsExecute(); }},
        {"FileExit1", "&Beenden", {}, "Beenden", [this] { close(); }},
        {"acFileProjectManager", "Project Manager...", {}, "", [] {}},
        {"acCopyToClipboard", "Copy Script To Clipboard", {}, "Copy script to clipboard",
         [this] { acCopyToClipboardExecute(); }},
        {"acCopyAuditStepScriptToClipboard", "Copy Audit Step Script To Clipboard", {}, "",
         [this] { acCopyAuditStepScriptToClipboardExecute(); }},
        {"acGetAuditScriptFromClipboard", "Get Audit Script From Clipboard", {}, "",
         [this] { acGetAuditScriptFromClipboardExecute(); }},
        {"acGetScriptFromClipboard", "Get Script From Clipboard", {}, "",
         [this] { acGetScriptFromClipboardExecute(); }},
        {"acCreateAuditScriptInterface", "Create Audit Script Interface", {}, "",
         [this] { acCreateAuditScriptInterfaceExecute(); }},
        {"actCreateExpressionScriptInterface", "Create Expression Script Interface", {}, "",
         [this] { actCreateExpressionScriptInterfaceExecute(); }},
        {"actInsertStringListAsArray", "Insert StringList as Array", {}, "",
         [this] { actInsertStringListAsArrayExecute(); }},
        {"acEditUndo", "Undo", {}, "", [this] { ScrMemo1->Memo().Undo(); ScrMemo1->Refresh(); }},
        {"acEditRedo", "Redo", {}, "", [this] { ScrMemo1->Memo().Redo(); ScrMemo1->Refresh(); }},
        {"acViewProjectView", "Project Data...", {}, "", [this] { acViewProjectViewExecute(); }},
        {"acOptions", "Options...", {}, "", [this] { acOptionsExecute(); }},
        {"acCMView", "View...", {}, "", [this] { acCMViewExecute(); }},
        {"acCMNewInstance", "New Instance...", {}, "", {}},
        {"acCMCopyToClipboard", "Copy to Clipboard", {}, "", {}},
        {"acLIBUse", "Use", {}, "", [this] { acLIBUseExecute(); }},
        {"acVLUse", "Use", {}, "", [this] { acVLUseExecute(); }},
        {"acVLView", "View...", {}, "", [this] { acVLViewExecute(); }},
        {"acUseSelectedProperty", "Use as Get", {}, "", [this] { acUseSelectedPropertyExecute(); }},
        {"acSelectedPropertyUseSet", "Use as Set", {}, "", [this] { acSelectedPropertyUseSetExecute(); }},
        {"acEditSelectedProperty", "Edit", {}, "", [this] { acEditSelectedPropertyExecute(); }},
        {"acCreateValidatorFromSelectedProperty", "Create Validator...", {}, "",
         [this] { createBulkRow(DlgNewBulkValidationRow); }},
        {"acCreateVornMessageFromSelectedProperty", "Create Vorn Message...", {}, "",
         [this] { createBulkRow(DlgNewBulkVornMessageRow); }},
    };
    for (const Def& d : defs) {
        auto* a = new QAction(QString::fromUtf8(d.caption), this);
        a->setObjectName(QString::fromLatin1(d.name));
        if (!d.key.isEmpty())
            a->setShortcut(d.key);
        const QString hint = d.hint ? QString::fromUtf8(d.hint) : a->text();
        a->setToolTip(hint.isEmpty() ? a->text() : hint);
        if (qstrcmp(d.name, "FileExit1") == 0)
            a->setStatusTip(QStringLiteral("Anwendung beenden"));
        if (d.handler) {
            std::function<void()> h = d.handler;
            connect(a, &QAction::triggered, this, [this, h] { guarded(h); });
        } else {
            // An action without a handler is never enabled.
            a->setEnabled(false);
            a->setProperty("noHandler", true);
        }
        addAction(a);
        m_actions[a->objectName()] = a;
    }
    action(QStringLiteral("acEditSelectedProperty"))->setCheckable(true);
    // The Available Properties grid selects whole rows and takes edits only
    // while "Edit" is ticked.
    acEditSelectedPropertyExecute();

    // The keys that take the focus round the editor, the tool box and the
    // log (the editor keeps Tab for indenting).
    auto* nextArea = new QAction(this);
    nextArea->setObjectName(QStringLiteral("acFocusNextArea"));
    nextArea->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::Key_F6)});
    connect(nextArea, &QAction::triggered, this, [this] { moveFocusBetweenAreas(true); });
    addAction(nextArea);
    auto* previousArea = new QAction(this);
    previousArea->setObjectName(QStringLiteral("acFocusPreviousArea"));
    previousArea->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                QKeySequence(Qt::SHIFT | Qt::Key_F6)});
    connect(previousArea, &QAction::triggered, this, [this] { moveFocusBetweenAreas(false); });
    addAction(previousArea);
}

QAction* TFormMain::action(const QString& name) const
{
    auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

void TFormMain::execute(const QString& name)
{
    if (QAction* a = action(name); a && a->isEnabled())
        a->trigger();
}

void TFormMain::createMenusAndBars()
{
    auto add = [this](QMenu* menu, const char* name) { menu->addAction(action(QString::fromLatin1(name))); };
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    add(file, "acFileLoadProject");
    add(file, "acFileImportFromDatabase");
    file->addSeparator();
    add(file, "acSave");
    add(file, "acFileSaveAs");
    file->addSeparator();
    add(file, "FileExit1");
    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    for (const char* n : {"acEditUndo", "acEditRedo", "acCopyToClipboard", "acCopyAuditStepScriptToClipboard",
                          "acGetAuditScriptFromClipboard", "acGetScriptFromClipboard", "acCreateAuditScriptInterface",
                          "actCreateExpressionScriptInterface", "actInsertStringListAsArray"})
        add(edit, n);
    QMenu* view = bar->addMenu(QStringLiteral("View"));
    add(view, "acViewProjectView");
    QMenu* debug = bar->addMenu(QStringLiteral("&Debug"));
    add(debug, "acRun");
    add(debug, "acRunIsComplete");
    debug->addSeparator();
    for (const char* n : {"acRunHandleState", "acRunHandleClicked", "acRunHandleClickedLeft", "acRunHandleClickedInfo"})
        add(debug, n);
    debug->addSeparator();
    for (const char* n : {"acStepOver", "acTraceInto", "acRunTo", "acReturn", "acShowExec", "acPause", "acReset"})
        add(debug, n);
    debug->addSeparator();
    for (const char* n : {"acAddWatch", "acViewWatch", "acToggleBreak", "acViewBreak"})
        add(debug, n);
    QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
    add(tools, "acOptions");
    bar->addMenu(QStringLiteral("Help"));
    // Alt and a letter open each menu, a letter chooses each entry.
    ide::GiveMenuLetters(bar->actions());
    for (const QAction* entry : bar->actions())
        if (entry->menu())
            ide::GiveMenuLetters(entry->menu()->actions());

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    // The buttons show images with the hints as tool tips, so the whole bar
    // fits a small window; the style's own images where one fits.
    const struct {
        const char* action;
        QIcon icon;
    } images[] = {
        {"acRun", style()->standardIcon(QStyle::SP_MediaPlay)},
        {"acPause", style()->standardIcon(QStyle::SP_MediaPause)},
        {"acShowExec", style()->standardIcon(QStyle::SP_ArrowRight)},
        {"acReset", style()->standardIcon(QStyle::SP_MediaStop)},
        {"acStepOver", style()->standardIcon(QStyle::SP_MediaSkipForward)},
        {"acTraceInto", style()->standardIcon(QStyle::SP_ArrowDown)},
        {"acReturn", style()->standardIcon(QStyle::SP_ArrowUp)},
        {"acRunTo", style()->standardIcon(QStyle::SP_MediaSeekForward)},
        {"acToggleBreak", breakpointIcon()},
        {"acAddWatch", style()->standardIcon(QStyle::SP_FileDialogContentsView)},
        {"acViewWatch", style()->standardIcon(QStyle::SP_FileDialogDetailedView)},
        {"acCopyToClipboard", copyIcon()},
    };
    for (const auto& image : images)
        action(QString::fromLatin1(image.action))->setIcon(image.icon);
    auto tb = [this](const char* n) { ToolBar1->addAction(action(QString::fromLatin1(n))); };
    tb("acRun");
    tb("acPause");
    ToolBar1->addSeparator();
    for (const char* n : {"acShowExec", "acReset", "acStepOver", "acTraceInto", "acReturn", "acRunTo"})
        tb(n);
    ToolBar1->addSeparator();
    for (const char* n : {"acToggleBreak", "acAddWatch", "acViewWatch"})
        tb(n);
    ToolBar1->addSeparator();
    tb("acCopyToClipboard");

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    add(PopupMenu1, "acRun");
    PopupMenu1->addSeparator();
    for (const char* n : {"acStepOver", "acTraceInto", "acRunTo", "acReturn", "acShowExec", "acPause", "acReset"})
        add(PopupMenu1, n);
    PopupMenu1->addSeparator();
    for (const char* n : {"acAddWatch", "acViewWatch", "acToggleBreak", "acViewBreak"})
        add(PopupMenu1, n);

    auto popup = [this](const char* objectName, std::initializer_list<const char*> names) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(objectName));
        for (const char* n : names)
            m->addAction(action(QString::fromLatin1(n)));
        return m;
    };
    pmItemClasses = popup("pmItemClasses", {"acCMView", "acCMNewInstance", "acCMCopyToClipboard"});
    pmLibrary = popup("pmLibrary", {"acLIBUse"});
    pmValueLists = popup("pmValueLists", {"acVLUse", "acVLView"});
    pmAvailableProperties = popup("pmAvailableProperties",
                                  {"acUseSelectedProperty", "acSelectedPropertyUseSet", "acEditSelectedProperty",
                                   "acCreateValidatorFromSelectedProperty", "acCreateVornMessageFromSelectedProperty"});
    pmExpressions = new QMenu(this);
    pmExpressions->setObjectName(QStringLiteral("pmExpressions"));
    QAction* viewUse = pmExpressions->addAction(QStringLiteral("View/Use..."));
    viewUse->setObjectName(QStringLiteral("pmExpressionsViewUse"));
    connect(viewUse, &QAction::triggered, this, [this] { guarded([this] { pmExpressionsViewUseClick(); }); });
    m_actions[viewUse->objectName()] = viewUse;

    // Each entry of a popup has a letter of its own, as in the main menu
    // (the editor's popup shares the Debug menu's entries and letters).
    for (QMenu* m : {PopupMenu1, pmItemClasses, pmLibrary, pmValueLists, pmAvailableProperties, pmExpressions})
        ide::GiveMenuLetters(m->actions());
    auto bindPopup = [this](QAbstractScrollArea* w, QMenu* m) {
        // The place comes in the viewport's coordinates (a click there, the
        // current item's rectangle).
        connect(w, &QWidget::customContextMenuRequested, this, [this, w, m](const QPoint& pos) {
            ActionControl();
            m->popup(w->viewport()->mapToGlobal(pos));
        });
        ide::ShiftF10OpensContextMenu(w);
    };
    bindPopup(tvLibraryBrowser, pmLibrary);
    bindPopup(lbItemClasses, pmItemClasses);
    bindPopup(lbValueLists, pmValueLists);
    bindPopup(vleDebugProperties, pmAvailableProperties);
    bindPopup(vleSExpressions, pmExpressions);
}

// --------------------------------------------------------------------------- the editor

void TFormMain::configureEditor()
{
    TScrCustomMemo& m = ScrMemo1->Memo();
    ScrPascalMemoStyler1 = std::make_unique<editor::TScrPascalMemoStyler>();
    ScrPascalMemoStyler1->BlockStart = QStringLiteral("begin,try,case,class,record,interface");
    m.SetSyntaxStyles(ScrPascalMemoStyler1.get());
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m.Font.Name = fixed.family();
    m.Gutter.Font.Name = fixed.family();
    TScrCustomMemo::TVuvActiveLineSettings al = m.ActiveLineSettings();
    al.ShowActiveLine = true;
    al.ShowActiveLineIndicator = true;
    m.SetActiveLineSettings(al);
    // The completion list: 200 high on white, with the images of the
    // entries' kinds, and the size the user gives it kept for the next time.
    m.AutoCompletion.StartToken = QStringLiteral("(.");
    m.AutoCompletion.Height = 200;
    m.AutoCompletion.KeepLastSize = true;
    m.AutoCompletion.ShowImages = true;
    m.AutoCompletion.Color = editor::clWhite;
    m.AutoCompletion.Font.Size = 8;
    m.AutoCompletion.Font.Color = editor::clBlack;
    m.AutoHintParameterPosition = editor::hpBelowCode;
    // The window's colours: system selection colours, a gutter in button
    // face with the change bar in teal, the caret's block pair underlined
    // in grey, no border.
    m.BkColor = editor::clWindow;
    m.SelColor = editor::clHighlightText;
    m.SelBkColor = editor::clHighlight;
    m.BlockLineColor = editor::clGray;
    m.BorderStyle = editor::bsNone;
    m.CodeFoldingLineColor = editor::clGray;
    m.Gutter.GutterColorTo = editor::clBtnFace;
    m.Gutter.LineNumberTextColor = editor::clWindowText;
    m.Gutter.Font.Color = editor::clWindowText;
    ScrMemo1->ModifiedColor = editor::clTeal;
    ScrMemo1->DragAutomatic = false;
    m.SetCodeFoldingEnabled(false);
    m.TrimTrailingSpaces = true;
    m.SmartTabs = false;
    m.SetWordWrap(editor::wwNone);
    m.ShowRightMargin = true;
    ScrMemo1->UpdateFont();
    QStringList lines;
    for (const char* l : kSampleScript)
        lines << QString::fromLatin1(l);
    m.SetLines(lines);
    m.SetModified(false);
    ScrMemo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ScrMemo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ActionControl();
        PopupMenu1->popup(ScrMemo1->mapToGlobal(pos));
    });
    ide::ShiftF10OpensContextMenu(ScrMemo1);
    ScrMemo1->Refresh();
}

// --------------------------------------------------------------------------- creation

const QStringList& TFormMain::DebugOptionNames()
{
    static const QStringList names = {
        QStringLiteral("importBasicFileData"),
        QStringLiteral("importCompleteFileData"),
        QStringLiteral("isJSONResult"),
        QStringLiteral("evaluateOnAddToArea"),
        QStringLiteral("evaluateOnItemInfoButton"),
        QStringLiteral("evaluateOnItemInfoClose"),
        QStringLiteral("evaluateOnItemInfoOpen"),
        QStringLiteral("evaluateOnProposalCalculation"),
        QStringLiteral("evaluateOnItemInfoPropertyChange"),
        QStringLiteral("evaluateOnBeforeItemDeleting"),
        QStringLiteral("evaluateOnIsCompleteQuery"),
        QStringLiteral("showExistingItem"),
        QStringLiteral("evaluateOnFTSiteAssessmentData"),
        QStringLiteral("evaluateOnFTProposalData"),
        QStringLiteral("evaluateOnFTInstallationData"),
        QStringLiteral("evaluateOnFTVerificationData"),
        QStringLiteral("evaluateOnFTSiteAssessmentDataNoTransformations"),
        QStringLiteral("evaluateOnFTInstallationDataNoTransformations"),
        QStringLiteral("evaluateOnFTVerificationDataNoTransformations"),
        QStringLiteral("evaluateOnFTCallbackNoTransformations"),
    };
    return names;
}

bool* TFormMain::DebugOptionFlag(TProject& p, int index)
{
    bool* flags[] = {
        &p.importBasicFileData,
        &p.importCompleteFileData,
        &p.isJSONResult,
        &p.evaluateOnAddToArea,
        &p.evaluateOnItemInfoButton,
        &p.evaluateOnItemInfoClose,
        &p.evaluateOnItemInfoOpen,
        &p.evaluateOnProposalCalculation,
        &p.evaluateOnItemInfoPropertyChange,
        &p.evaluateOnBeforeItemDeleting,
        &p.evaluateOnIsCompleteQuery,
        &p.showExistingItem,
        &p.evaluateOnFTSiteAssessmentData,
        &p.evaluateOnFTProposalData,
        &p.evaluateOnFTInstallationData,
        &p.evaluateOnFTVerificationData,
        &p.evaluateOnFTSiteAssessmentDataNoTransformations,
        &p.evaluateOnFTInstallationDataNoTransformations,
        &p.evaluateOnFTVerificationDataNoTransformations,
        &p.evaluateOnFTCallbackNoTransformations,
    };
    return index >= 0 && index < 20 ? flags[index] : nullptr;
}

void TFormMain::FormCreate()
{
    // 1. The debug options.
    clbDebugOptions->clear();
    for (const QString& name : DebugOptionNames()) {
        auto* item = new QListWidgetItem(name, clbDebugOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(clbDebugOptions, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (!m_gridUpdating)
            guarded([this] { clbDebugOptionsClickCheck(); });
    });

    // 2. The configuration; an empty or null file gives the defaults too.
    readConfiguration();

    // 3. The application object with the process-wide local database.
    openApplication();

    // 4. The project and its events.
    m_project = std::make_unique<TProject>();
    m_project->SetOnLog([this](TObject*, const QString& text) { ProjectLog(text); });
    m_project->SetOnDataChanged(
        [this](TObject*, const QString& key, const Variant& value) { ProjectDataChanged(key, value); });
    m_project->SetOnGlobalPropertiesChanged([this](TObject*) { FillGlobalProperties(); });

    // 5. The scripter (with the default libraries) and its events.
    RegisterDefaultLibraries();
    atScripter1 = std::make_unique<TatScripter>();
    ApplyScripterSettings(*atScripter1);
    m_userInterface = std::make_unique<TQtUserInterface>(this);
    atScripter1->SetUserInterface(m_userInterface.get());
    m_userInterface->SetDebugCommandHandler([this](TDebugCommand command) { return debugCommand(command); });
    watchDebugKeysInScriptWindows();
    keepScriptFormsAbove();
    ide::KeepMainBarsInSightOfEveryWindow(this);
    // A close request that a box blocks (one a script shows over its form)
    // is dropped by the platform: the log says why the window stays.
    ide::stacking::WatchBlockedCloseRequests(
        this, [this] { LogLine(QStringLiteral("Not closed: a dialog is open. Answer it, then close the IDE.")); });
    atScripter1->OnDebugHook = [this](TObject*) { ScriptDebug(); };
    // No idle update here: the actions follow the run's start and end.
    atScripter1->OnRunningChanged = [this](TObject*) { ActionControl(); };
    atScripter1->SetOnPauseChanged([](TatVirtualMachine*) {});
    atScripter1->OnCompileError = [this](TatCustomScripter*, QString& msg, int row, int col, bool& show) {
        ScriptError(msg, row, col, show);
    };
    atScripter1->OnRuntimeError = atScripter1->OnCompileError;

    // 6. to 14. The scripts' vocabulary and the four script objects.
    m_environment = std::make_unique<TScriptObjects>();
    BuildScriptEnvironment(*atScripter1, *m_project, *m_environment);

    // 15. The editor's completion words.
    ScrPascalMemoStyler1->SetAutoCompletion(FillAutoCompletionKeywords(*atScripter1));
    ScrMemo1->Memo().StylerChanged();
    bindEditorEvents();

    // 16. The sample script, compiled.
    guarded([this] { CompileEditorScript(); });

    // 17. The library tree.
    libraryBrwoser = std::make_unique<TfmLibraryBrowser>();
    libraryBrwoser->SetScripter(atScripter1.get());
    libraryBrwoser->SetTreeView(tvLibraryBrowser);
    libraryBrwoser->SetImages(libraryImages());
    libraryBrwoser->RefreshTree();
    tvLibraryBrowser->expandAll();

    // 18. The watch list in its own panel.
    watchListview = new TVORNWatchListView(ToolBox);
    watchListview->setObjectName(QStringLiteral("watchListview"));
    m_watchListPanelIndex = ToolBox->addItem(watchListview, QStringLiteral("Watchlist"));
    watchListview->SetGridLines(true);
    watchListview->SetScripter(atScripter1.get());
    // An empty list has no current row to show that it holds the focus.
    new FocusMark(watchListview);
    setToolBoxTabOrder();

    // 19. The code-insight context.
    FCodeInsightContext = std::make_unique<TCodeInsightContext>();

    connect(btnSelectItem, &QPushButton::clicked, this, [this] { guarded([this] { btnSelectItemClick(); }); });
    connect(lbItemClasses, &QListWidget::itemDoubleClicked, this, [this] { execute(QStringLiteral("acCMView")); });
    connect(lbValueLists, &QListWidget::itemDoubleClicked, this, [this] { execute(QStringLiteral("acVLView")); });
    connect(vleSExpressions, &QTableWidget::cellDoubleClicked, this,
            [this] { guarded([this] { pmExpressionsViewUseClick(); }); });
    for (QTableWidget* grid : {vleDebugProperties, vleSExpressions})
        connect(grid, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem* item) {
            if (!m_gridUpdating && item->column() == 1)
                guarded([this, grid, item] { propertyEdited(grid, item->row()); });
        });
    connect(vleGlobalProperties, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_gridUpdating && item->column() == 1)
            guarded([this, item] { globalPropertyEdited(item->row()); });
    });
    ActionControl();
}

const QStringList& TFormMain::completionWords() const { return ScrPascalMemoStyler1->AutoCompletion(); }

void TFormMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // After the window is on screen, as the platform's show event comes.
    QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TFormMain::FormShow()
{
    guarded([this] { SetupIDE(); });
    // The stored placement may come from a larger screen; the window manager's
    // frame, where it is not known yet, is taken in when it comes.
    ide::FitToScreen(this);
    // The editor holds the window's focus before a box of the start opens,
    // so the keys go to it once the box is answered (the window, never
    // active before the box, would otherwise come back with no focus).
    ScrMemo1->setFocus(Qt::OtherFocusReason);
    if (!m_startupProblems.isEmpty()) {
        for (const QString& problem : std::as_const(m_startupProblems))
            LogLine(problem);
        QMessageBox::warning(this, QApplication::applicationName(), m_startupProblems.join(QStringLiteral("\n\n")));
        m_startupProblems.clear();
    }
    if (m_settingsObject && !m_settingsObject->IsUserAndPasswordCorrect())
        execute(QStringLiteral("acOptions"));
}

void TFormMain::SetupIDE()
{
    memLog->clear();
    ScrMemo1->Memo().SetCodeFoldingEnabled(true);
    ScrMemo1->Memo().ShowModified = true;
    ScrMemo1->Refresh();
    objectStore = std::make_unique<TLocalDatabase>();
    LoadSettingsRow();
    FillClassMappings();
    loadLastProject();
    RestoreWindowPlacement();
}

void TFormMain::startupProblem(const QString& file, const QString& reason, const QString& aside)
{
    const QString text =
        aside.isEmpty()
            ? QStringLiteral("%1 could not be read: %2\nIt could not be renamed; the IDE starts without it.")
                  .arg(QDir::toNativeSeparators(file), reason)
            : QStringLiteral("%1 could not be read: %2\nIt was renamed to %3; the IDE starts without it.")
                  .arg(QDir::toNativeSeparators(file), reason, QDir::toNativeSeparators(aside));
    vornlog::GlobalLogger().Add(vornlog::etWarning, text);
    m_startupProblems << text;
}

void TFormMain::readConfiguration()
{
    const QString path = casehelpers::GetConfigurationFilePath();
    try {
        m_configuration.reset(TConfiguration::LoadFromFile(path));
    } catch (const std::exception& e) {
        startupProblem(path, ide::ErrorText(e), ide::SetFileAside(path));
        m_configuration.reset();
    }
    if (!m_configuration)
        m_configuration = std::make_unique<TConfiguration>();
}

void TFormMain::openApplication()
{
    if (GlobalApplication) {
        GlobalApplication->Startup()->StartWorkingAction();
    } else {
        try {
            GlobalApplication = new TCOApplication();
            GlobalApplication->Startup()->StartWorkingAction();
        } catch (const std::exception& e) {
            // A database file that SQLite finds damaged or no database at all is
            // replaced by a new one; any other failure (a lock, a folder that
            // cannot be written) ends the start with its error.
            FreeGlobalApplication();
            const QString path = GetDatabaseFolder() + QStringLiteral("/VOVIRUR.sdb");
            if (!QFileInfo::exists(path) || !ide::IsDamagedDatabase(path))
                throw;
            const QString aside = ide::SetDatabaseAside(path);
            if (aside.isEmpty())
                throw;
            startupProblem(path, ide::ErrorText(e), aside);
            GlobalApplication = new TCOApplication();
            GlobalApplication->Startup()->StartWorkingAction();
        }
    }
    // What the start could not put in order in the data folder.
    if (const QString& problem = GlobalApplication->Startup()->errorString; !problem.isEmpty()) {
        vornlog::GlobalLogger().Add(vornlog::etWarning, problem);
        m_startupProblems << problem;
    }
}

void TFormMain::loadLastProject()
{
    const QString last = m_configuration->lastProjectPath;
    if (last.isEmpty() || !QFileInfo::exists(last))
        return;
    try {
        loadProjectFile(last);
    } catch (const std::exception& e) {
        startupProblem(last, ide::ErrorText(e), ide::SetFileAside(last));
        m_configuration->lastProjectPath.clear();
    }
}

void TFormMain::LoadSettingsRow()
{
    TCorvaneObjectManager* om = objectStore->ObjectManager();
    m_settingsObject = static_cast<TCOSettings*>(om->findFirst(TCOSettings::StaticClass()));
    if (!m_settingsObject) {
        auto* s = new TCOSettings();
        s->SetIsPicklistLibraryDownloadCompleted(false);
        s->SetIsLODownloadCompleted(false);
        s->SetIsAnchorDownloadCompleted(false);
        s->SetUpdateLibraryRequested(false);
        s->SetCurrentPicklistLibraryClass(QString());
        s->SetAppID(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
        s->SetIsUserAndPasswordCorrect(false);
        s->SetSyncState(new TCOSyncState());
        s->SetUserData(new TCOUserData());
        om->saveOrUpdate(s);
        om->flush();
        m_settingsObject = s;
    }
    if (!m_settingsObject->SyncState())
        m_settingsObject->SetSyncState(new TCOSyncState());
    if (!m_settingsObject->UserData())
        m_settingsObject->SetUserData(new TCOUserData());
}

// --------------------------------------------------------------------------- helpers

void TFormMain::guarded(const std::function<void()>& handler)
{
    // While a run stands paused, an error goes to the paused script, whose
    // run ends with it (the error handler logs it); otherwise a box shows it.
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        if (!CaptureExceptionInPause(std::current_exception()))
            ide::ShowErrorBox(this, QApplication::applicationName(), e.message());
    } catch (const std::exception& e) {
        if (!CaptureExceptionInPause(std::current_exception()))
            ide::ShowErrorBox(this, QApplication::applicationName(), QString::fromLocal8Bit(e.what()));
    }
    // After the action a run that goes on shows no execution line (a paused
    // run's is shown by the hook where it stands), and the actions follow.
    try {
        if (atScripter1 && atScripter1->CurrentScript() && !(atScripter1->Running() && atScripter1->Paused()))
            ShowExecutionPoint();
    } catch (...) {
    }
    ActionControl();
}

void TFormMain::LogLine(const QString& text) { memLog->appendPlainText(text); }

QString TFormMain::editorText() const { return ScrMemo1->Memo().Lines().Text(); }
