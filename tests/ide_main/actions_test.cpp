// The main window's actions as the user runs them: the audit-step runs and
// the info window, stepping into and over calls, run to cursor and run
// until return, loading while paused, Save As, the unsaved-script question,
// the import over the open project's file, the panels' tool windows, the
// watch list's rows, the parameter hint and the editor's mouse hints.
#include "main_fixture.h"
#include "user_input.h"
#include "common/file_dialog_input.h"

#include "domain/case_helpers.h"
#include "domain/entities.h"
#include "domain/models/global_properties.h"
#include "editor/view/completionpopup.h"
#include "engine/debug/watches.h"
#include "ide/bulk_message_row_dialog.h"
#include "ide/import_window.h"
#include "ide/value_list_window.h"
#include "ide/watch_list.h"
#include "project/configuration.h"
#include "project/project.h"
#include "sync/application.h"
#include "sync/local_database.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBox>
#include <QToolTip>
#include <QTreeWidget>
#include <deque>

using namespace idetest;

namespace {

// The audit script info window as the main window sees it: it keeps what
// it was given and is shown as a plain widget.
struct InfoWindow : IAuditScriptInfoWindow {
    QWidget window;
    QString html;
    int reinitialised = 0;
    QWidget* widget() override { return &window; }
    void SetHTML(const QString& h) override { html = h; }
    void ReInitialize() override { ++reinitialised; }
    void BringToFront() override { window.show(); }
};

// A routine with a call on its first line: Inner's body is line 2, the
// call line 7, the line after it 8.
const char* const kCallScript = "procedure Inner;\n"
                                "begin\n"
                                "  vorn.LogString('inner');\n"
                                "end;\n"
                                "\n"
                                "function Calculate;\n"
                                "begin\n"
                                "  Inner;\n"
                                "  vorn.LogString('after');\n"
                                "end;";
constexpr int kInnerBody = 2, kCallLine = 7, kAfterCall = 8;

int rowOf(QTableWidget* grid, const QString& key)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == key)
            return r;
    return -1;
}

// The window, active, loses the keyboard to another program (no window of
// this one is active) and gets it back.
void leaveForAnotherProgramAndComeBack(QWidget* window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::setActiveWindow(nullptr);
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

QString readScriptOf(const QString& projectFile)
{
    TProject p;
    p.LoadFromDiskFile(projectFile);
    return p.currentScript;
}

} // namespace

TEST_F(MainWindowTest, AuditStepRunsLogTheirRoutineAndShowTheInfoWindow)
{
    InfoWindow info;
    FrmAuditScriptInfo = &info;
    setScript(QStringLiteral("procedure HandleClicked;\nbegin\n  vorn.SetAuditStepHTMLText('<p>right</p>');\nend;\n"
                             "procedure HandleClickedLeft;\nbegin\n  vorn.LogString('left');\nend;\n"
                             "procedure HandleClickedInfo;\nbegin\n  vorn.OpenInfo;\nend;"));
    struct Case {
        const char* action;
        const char* firstLine;
        const char* html;
        bool openInfo;
    };
    const Case cases[] = {
        {"acRunHandleClicked", "Processing procedure HandleClicked", "<p>right</p>", false},
        {"acRunHandleClickedLeft", "Processing procedure HandleClickedLeft", "", false},
        {"acRunHandleClickedInfo", "Processing procedure HandleClickedInfo", "", true},
    };
    for (const Case& c : cases) {
        // What an earlier run left is cleared before the routine starts.
        win->currentProject()->FAuditScriptHTML = QStringLiteral("<p>earlier</p>");
        win->currentProject()->FAuditScriptOpenInfo = !c.openInfo;
        info.window.hide();
        win->logPane()->clear();
        const int shownBefore = info.reinitialised;
        win->execute(QString::fromLatin1(c.action));
        const QStringList log = logLines(*win);
        ASSERT_FALSE(log.isEmpty()) << c.action;
        EXPECT_EQ(log.first(), QString::fromLatin1(c.firstLine));
        EXPECT_FALSE(log.join(u'\n').contains(QLatin1String("Script Error"))) << log.join(u'|').toStdString();
        EXPECT_EQ(info.html, QString::fromLatin1(c.html)) << c.action;
        EXPECT_EQ(info.reinitialised, shownBefore + 1) << c.action;
        EXPECT_TRUE(info.window.isVisible()) << c.action;
        EXPECT_EQ(win->currentProject()->FAuditScriptOpenInfo, c.openInfo) << c.action;
    }
    EXPECT_TRUE(logLines(*win).size() >= 1);
    FrmAuditScriptInfo = nullptr;
}

TEST_F(MainWindowTest, RunHandleClickedWhilePausedResumesTheRunAndShowsTheInfoAtOnce)
{
    InfoWindow info;
    FrmAuditScriptInfo = &info;
    setScript(QString::fromLatin1(kCallScript) + QStringLiteral("\nprocedure HandleClicked;\nbegin\n"
                                                                 "  vorn.LogString('clicked');\nend;"));
    memo().SetCursor(0, kAfterCall);
    key(Qt::Key_F5);
    bool shownWhilePaused = false;
    steps.push_back([&] {
        win->execute(QStringLiteral("acRunHandleClicked"));
        shownWhilePaused = info.window.isVisible() && scripter().Running();
    });
    runWithSteps(Qt::Key_F9);
    EXPECT_TRUE(shownWhilePaused);
    const QStringList log = logLines(*win);
    EXPECT_EQ(log, (QStringList{QStringLiteral("Processing procedure Calculate"), QStringLiteral("inner"),
                                QStringLiteral("after")}))
        << log.join(u'|').toStdString();
    FrmAuditScriptInfo = nullptr;
}

TEST_F(MainWindowTest, DebugKeysStopWhereTheUserMeans)
{
    // Paused on a breakpoint, one key (with the caret on a line for F4):
    // where the run stops next, and whether Inner ran by then.
    struct Case {
        const char* what;
        int breakpoint;
        int caret;  // -1: the caret stays
        int key;
        Qt::KeyboardModifiers mods;
        int stop;
        bool innerRan;
    };
    const Case cases[] = {
        {"step over the call", kCallLine, -1, Qt::Key_F8, {}, kAfterCall, true},
        {"trace into the call", kCallLine, -1, Qt::Key_F7, {}, kInnerBody, false},
        {"run to the caret", kCallLine, kAfterCall, Qt::Key_F4, {}, kAfterCall, true},
        {"run until return", kInnerBody, -1, Qt::Key_F11, Qt::ShiftModifier, kAfterCall, true},
    };
    setScript(QString::fromLatin1(kCallScript));
    for (const Case& c : cases) {
        memo().SetCursor(0, c.breakpoint);
        key(Qt::Key_F5);
        win->logPane()->clear();
        int pausedAt = -1, stoppedAt = -1;
        bool innerRan = false, keyEnabled = false;
        steps.push_back([&] {
            pausedAt = memo().ActiveLine();
            if (c.caret >= 0)
                memo().SetCursor(0, c.caret);
            keyEnabled = enabled(c.key == Qt::Key_F11 ? "acReturn" : c.key == Qt::Key_F4 ? "acRunTo" : "acStepOver");
            key(c.key, c.mods);
        });
        steps.push_back([&] {
            stoppedAt = memo().ActiveLine();
            innerRan = logLines(*win).contains(QStringLiteral("inner"));
            key(Qt::Key_F2, Qt::ControlModifier);
        });
        runWithSteps(Qt::Key_F9);
        steps.clear();
        EXPECT_EQ(pausedAt, c.breakpoint) << c.what;
        EXPECT_TRUE(keyEnabled) << c.what;
        EXPECT_EQ(stoppedAt, c.stop) << c.what;
        EXPECT_EQ(innerRan, c.innerRan) << c.what;
        EXPECT_FALSE(logLines(*win).contains(QStringLiteral("after"))) << c.what;
        EXPECT_FALSE(scripter().Running()) << c.what;
        memo().SetCursor(0, c.breakpoint);
        key(Qt::Key_F5);
        ASSERT_FALSE(memo().BreakPoint(c.breakpoint));
    }
}

TEST_F(MainWindowTest, LoadingAProjectHaltsAPausedRun)
{
    // With a script of its own, and without one (the editor is emptied).
    QTemporaryDir dir;
    const QString scriptless = dir.filePath(QStringLiteral("scriptless.vornproj"));
    {
        QFile in(exampleProject());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QJsonObject project = QJsonDocument::fromJson(in.readAll()).object();
        project[QStringLiteral("currentScript")] = QString();
        QFile out(scriptless);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(project).toJson());
    }
    const QString script =
        QStringLiteral("function Calculate;\nbegin\n  vorn.LogString('before');\n  vorn.LogString('after');\nend;");
    for (const QString& file : {exampleProject(), scriptless}) {
        setScript(script);
        memo().SetCursor(0, 3);
        key(Qt::Key_F5);
        win->logPane()->clear();
        bool loaded = false, pausedAfterLoad = true;
        steps.push_back([&] {
            answerNextBox(QMessageBox::Ignore, nullptr);
            loaded = win->LoadProject(file);
            pausedAfterLoad = paused() && !scripter().Halted();
            // Had the load left the run paused, this step ends it.
            steps.push_back([&] { key(Qt::Key_F2, Qt::ControlModifier); });
        });
        runWithSteps(Qt::Key_F9);
        steps.clear();
        EXPECT_TRUE(loaded) << file.toStdString();
        EXPECT_FALSE(pausedAfterLoad) << file.toStdString();
        EXPECT_FALSE(scripter().Running());
        EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"), QStringLiteral("before")}))
            << logLines(*win).join(u'|').toStdString();
    }
    // The editor shows the loaded project's empty script; a script put in
    // runs next over the loaded project, without the halted run's stop.
    EXPECT_EQ(memo().Text(), QString());
    setScript(script);
    ASSERT_FALSE(memo().BreakPoint(3));
    win->logPane()->clear();
    steps.push_back([&] {
        ADD_FAILURE() << "paused again";
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    EXPECT_EQ(logLines(*win).mid(1), (QStringList{QStringLiteral("before"), QStringLiteral("after")}))
        << logLines(*win).join(u'|').toStdString();
}

TEST_F(MainWindowTest, EditedScriptIsOfferedForSavingBeforeLoadingOrClosing)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.vornproj"));
    const QString second = dir.filePath(QStringLiteral("second.vornproj"));
    ASSERT_TRUE(QFile::copy(exampleProject(), first));
    ASSERT_TRUE(QFile::copy(exampleProject(), second));
    ASSERT_TRUE(win->LoadProject(first));
    auto edit = [&](const QString& text) {
        memo().SetCursor(0, 0);
        editor().setFocus();
        QTest::keyClicks(&editor(), text);
        QTest::keyClick(&editor(), Qt::Key_Return);
    };
    const QString question = QStringLiteral("The project has unsaved changes.\nDo you want to save them now?");

    // Only the script changed: loading asks; Cancel keeps everything.
    edit(QStringLiteral("// one"));
    ASSERT_FALSE(win->currentProject()->isChanged);
    ModalAnswer box;
    answerNextBox(QMessageBox::Cancel, &box);
    EXPECT_FALSE(win->LoadProject(second));
    EXPECT_EQ(box.text, question);
    EXPECT_EQ(win->currentProject()->fileName, first);
    EXPECT_EQ(memo().Line(0), QStringLiteral("// one"));

    // Yes writes the edited script, then the other project loads.
    box = {};
    answerNextBox(QMessageBox::Yes, &box);
    EXPECT_TRUE(win->LoadProject(second));
    EXPECT_TRUE(box.seen);
    EXPECT_TRUE(readScriptOf(first).startsWith(QLatin1String("// one"))) << readScriptOf(first).toStdString();
    EXPECT_EQ(win->currentProject()->fileName, second);

    // Closing asks too; Yes writes before the window goes.
    edit(QStringLiteral("// two"));
    box = {};
    answerNextBox(QMessageBox::Yes, &box);
    EXPECT_TRUE(win->close());
    EXPECT_EQ(box.text, question);
    EXPECT_TRUE(readScriptOf(second).startsWith(QLatin1String("// two"))) << readScriptOf(second).toStdString();
}

// Modal widgets answered as they open, in order: each step gets the active
// modal widget once it is of the kind the step waits for. The next look is
// due before a step runs, so a box that opens inside the step is answered.
class ModalSteps : public QObject {
public:
    template<class T>
    void then(std::function<void(T*)> act)
    {
        m_steps.push_back({[](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                           [act = std::move(act)](QWidget* w) { act(qobject_cast<T*>(w)); }});
        if (m_steps.size() == 1)
            QTimer::singleShot(0, this, [this] { check(); });
    }
    bool done() const { return m_steps.empty(); }

private:
    void check()
    {
        QWidget* w = QApplication::activeModalWidget();
        std::function<void(QWidget*)> act;
        if (w && w->isVisible() && m_steps.front().first(w)) {
            act = std::move(m_steps.front().second);
            m_steps.pop_front();
        }
        if (!m_steps.empty() && !m_bound.over())
            QTimer::singleShot(5, this, [this] { check(); });
        if (act)
            act(w);
    }
    std::deque<std::pair<std::function<bool(QWidget*)>, std::function<void(QWidget*)>>> m_steps;
    WaitBound m_bound{20000};
};

// An audit file imported under the name of the open project's file, while
// the project has an unsaved edit: the save question comes before the file
// is written. Yes saves the edit, then the import replaces the file and is
// opened (saving after the import wrote the old project over it); Cancel
// writes nothing and keeps the project and the edit.
TEST_F(MainWindowTest, ImportOverTheOpenProjectsFileAsksAboutItsEditFirst)
{
    ASSERT_NE(GlobalLocalDatabase, nullptr);
    {
        TCorvaneObjectManager& om = *GlobalLocalDatabase->ObjectManager();
        auto* client = new TIBF_ClientInfo();
        client->SetCompany(QStringLiteral("Importco"));
        om.save(client);
        auto* building = new TIBF_BuildingInfo();
        building->SetBuildingType(QStringLiteral("Office"));
        om.save(building);
        auto* program = new TIBF_Program();
        program->SetTitle(QStringLiteral("Weatherization"));
        om.save(program);
        auto* file = new TIBF_File();
        file->SetClientInfo(client);
        file->SetBuildingInfo(building);
        file->SetProgram(program);
        om.save(file);
        om.flush();
    }
    TFormImportFromDatabase import;
    const QString open = QDir(casehelpers::GetProjectsFolder()).filePath(QStringLiteral("open.vornproj"));
    const QString question = QStringLiteral("The project has unsaved changes.\nDo you want to save them now?");
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::Cancel}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "Cancel");
        QFile::remove(open);
        ASSERT_TRUE(QFile::copy(exampleProject(), open));
        QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(win->LoadProject(open));
        const QString company = win->currentProject()->clientCompanyName;
        ASSERT_NE(company, QStringLiteral("Importco"));
        memo().SetCursor(0, 0);
        editor().setFocus();
        QTest::keyClicks(&editor(), QStringLiteral("// mine"));
        QTest::keyClick(&editor(), Qt::Key_Return);
        QFile before(open);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytesBefore = before.readAll();
        before.close();

        import.Present();
        ASSERT_EQ(import.lbFiles->count(), 1);
        QTest::mouseClick(import.lbFiles->viewport(), Qt::LeftButton, {},
                          import.lbFiles->visualItemRect(import.lbFiles->item(0)).center());
        ASSERT_TRUE(import.btnImportFile->isEnabled());
        ModalSteps steps;
        steps.then<QFileDialog>([](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("open"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // The file dialog's own question: the file is to be replaced.
        steps.then<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QString asked;
        steps.then<QMessageBox>([&asked, answer](QMessageBox* box) {
            asked = box->text();
            box->button(answer)->click();
        });
        QTest::mouseClick(import.btnImportFile, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return steps.done(); }));
        EXPECT_EQ(asked, question);

        TProject onDisk;
        onDisk.LoadFromDiskFile(open);
        if (answer == QMessageBox::Yes) {
            EXPECT_EQ(onDisk.clientCompanyName, QStringLiteral("Importco"));
            EXPECT_EQ(win->currentProject()->clientCompanyName, QStringLiteral("Importco"));
            EXPECT_EQ(win->currentProject()->fileName, open);
        } else {
            QFile after(open);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_TRUE(after.readAll() == bytesBefore) << "the project's file was written";
            EXPECT_EQ(win->currentProject()->clientCompanyName, company);
            EXPECT_EQ(memo().Line(0), QStringLiteral("// mine"));
        }
    }
    import.close();
}

// A project file is written only when something in it changed. The
// checkout's example (written by the fixture generator, which spells its
// escapes otherwise than the program's writer) loaded, saved with Ctrl+S,
// a value typed over with a text that gives the value it holds, saved
// again and the window closed: the file keeps its bytes and its time, and
// no question is asked. What changes the project is written, as before.
TEST_F(MainWindowTest, AProjectFileIsWrittenOnlyWhenSomethingInItChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("example.vornproj"));
    ASSERT_TRUE(QFile::copy(exampleProject(), path));
    auto bytesOf = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray bytes = bytesOf(path);
    ASSERT_TRUE(bytes.contains("\\u00fc"));
    // An hour ago, so that a write now would show in the time too.
    const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // Types a text over the value of Units in the Available Properties:
    // a click on its key, Right, F2, the text, Return.
    auto typeOverUnits = [this](const QString& text) {
        win->toolBox()->setCurrentIndex(3);
        QAction* editing = win->action(QStringLiteral("acEditSelectedProperty"));
        if (!editing->isChecked())
            editing->trigger();
        QTableWidget* grid = win->debugProperties();
        const int units = rowOf(grid, QStringLiteral("Units"));
        ASSERT_GE(units, 0);
        const QModelIndex key = grid->model()->index(units, 0);
        grid->scrollTo(key);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(key).center());
        press(Qt::Key_Right);
        press(Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), text);
        press(Qt::Key_Return);
        ASSERT_TRUE(waitFor([grid] { return grid->hasFocus(); }));
        EXPECT_EQ(grid->item(units, 1)->text(), text);
    };
    ASSERT_TRUE(win->LoadProject(path));
    key(Qt::Key_S, Qt::ControlModifier);
    typeOverUnits(QStringLiteral("3.0"));
    EXPECT_FALSE(win->currentProject()->isChanged);
    key(Qt::Key_S, Qt::ControlModifier);

    ModalAnswer box;
    answerNextBox(QMessageBox::Yes, &box);
    ASSERT_TRUE(win->close());
    EXPECT_FALSE(box.seen) << box.text.toStdString();
    EXPECT_TRUE(bytesOf(path) == bytes) << "the file was written again";
    EXPECT_EQ(QFileInfo(path).lastModified(), written);

    // A value that changes is written by Ctrl+S.
    openWindow();
    ASSERT_EQ(win->currentProject()->fileName, path);
    typeOverUnits(QStringLiteral("4"));
    EXPECT_TRUE(win->currentProject()->isChanged);
    key(Qt::Key_S, Qt::ControlModifier);
    TProject saved;
    saved.LoadFromDiskFile(path);
    EXPECT_EQ((*saved.areaItemData.find(QStringLiteral("Units")))->valueDouble, 4.0);
}

// A value typed over a grid cell whose editor is still open (Return not
// pressed) belongs to the project as one confirmed does: Ctrl+S writes it,
// and closing the window asks to save it and writes it on Yes.
TEST_F(MainWindowTest, AValueStillBeingTypedIntoAGridIsSavedAndAskedAbout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("example.vornproj"));
    ASSERT_TRUE(QFile::copy(exampleProject(), path));
    const struct {
        const char* value;
        bool close;  // the window closed instead of Ctrl+S
    } cases[] = {{"Summer", false}, {"Autumn", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(win->LoadProject(path));
        win->toolBox()->setCurrentIndex(3);
        QTableWidget* grid = win->globalProperties();
        ASSERT_EQ(rowOf(grid, QStringLiteral("Season")), 0);
        const QRect key = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, key.center());
        press(Qt::Key_Right);
        press(Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), QString::fromLatin1(c.value));
        ASSERT_TRUE(qobject_cast<QLineEdit*>(focused())) << "the cell editor is open";

        ModalAnswer box;
        if (c.close) {
            answerNextBox(QMessageBox::Yes, &box);
            ASSERT_TRUE(win->close());
            EXPECT_TRUE(box.seen) << "closing asked nothing";
        } else {
            press(Qt::Key_S, Qt::ControlModifier);
        }
        TProject saved;
        saved.LoadFromDiskFile(path);
        ASSERT_EQ(saved.FGlobalScriptProperties->items.size(), 1u);
        EXPECT_EQ(saved.FGlobalScriptProperties->items.at(0)->value, QString::fromLatin1(c.value));
    }
}

// Another program's change to the open project's file is noticed: coming
// back from another program asks whether to load the file again (saying when the
// unsaved work here would be lost), and Ctrl+S asks before it overwrites
// the change.
TEST_F(MainWindowTest, AProjectFileChangedByAnotherProgramIsNoticed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.vornproj"));
    ASSERT_TRUE(QFile::copy(exampleProject(), path));
    ASSERT_TRUE(win->LoadProject(path));
    // The other program writes the same project with another script, later.
    auto writeElsewhere = [&](const QString& script) {
        TProject other;
        other.LoadFromDiskFile(path);
        other.currentScript = script;
        other.SaveToDiskFile(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    };
    // The user goes to another program and comes back.
    auto comeBack = [&](ModalAnswer* box) {
        leaveForAnotherProgramAndComeBack(win.get());
        waitFor([box] { return box->seen; });
    };
    auto edit = [&](const QString& text) {
        memo().SetCursor(0, 0);
        editor().setFocus();
        QTest::keyClicks(&editor(), text);
    };

    // Nothing unsaved here: Yes loads the file again.
    writeElsewhere(QStringLiteral("// theirs 1"));
    ModalAnswer box;
    answerNextBox(QMessageBox::Yes, &box);
    comeBack(&box);
    ASSERT_TRUE(box.seen);
    EXPECT_TRUE(box.text.contains(QLatin1String("was changed by another program"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(QLatin1String("Do you want to load it again?"))) << box.text.toStdString();
    EXPECT_EQ(memo().Text(), QStringLiteral("// theirs 1"));
    EXPECT_FALSE(memo().Modified());

    // Work unsaved here: the question says it would be lost; No keeps it,
    // and is asked once for that change.
    edit(QStringLiteral("// mine 1 "));
    writeElsewhere(QStringLiteral("// theirs 2"));
    box = {};
    answerNextBox(QMessageBox::No, &box);
    comeBack(&box);
    ASSERT_TRUE(box.seen);
    EXPECT_TRUE(box.text.endsWith(QLatin1String("lose the unsaved changes made here?"))) << box.text.toStdString();
    EXPECT_EQ(memo().Text(), QStringLiteral("// mine 1 // theirs 1"));
    EXPECT_TRUE(memo().Modified());

    // Ctrl+S before coming back: the change is overwritten only on Yes.
    writeElsewhere(QStringLiteral("// theirs 3"));
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        box = {};
        answerNextBox(answer, &box);
        key(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(box.seen) << answer;
        EXPECT_TRUE(box.text.endsWith(QLatin1String("Do you want to overwrite it?"))) << box.text.toStdString();
        EXPECT_EQ(readScriptOf(path),
                  answer == QMessageBox::Yes ? QStringLiteral("// mine 1 // theirs 1") : QStringLiteral("// theirs 3"));
        EXPECT_EQ(memo().Modified(), answer == QMessageBox::No);
    }
}

// A project file removed by another program: coming back to the window
// says so once, and
// the project is then offered for saving on closing; Ctrl+S says so before
// it opens Save As.
TEST_F(MainWindowTest, AProjectFileRemovedByAnotherProgramIsSaidBeforeItIsSavedAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.vornproj"));
    ASSERT_TRUE(QFile::copy(exampleProject(), path));
    const QString target = QDir(casehelpers::GetProjectsFolder()).filePath(QStringLiteral("rescued.vornproj"));
    for (const bool comeBack : {true, false}) {
        SCOPED_TRACE(comeBack ? "coming back" : "Ctrl+S");
        ASSERT_TRUE(QFile::exists(path) || QFile::copy(exampleProject(), path));
        ASSERT_TRUE(win->LoadProject(path));
        ASSERT_TRUE(QFile::remove(path));
        ModalAnswer box;
        if (comeBack) {
            answerNextBox(QMessageBox::Ok, &box);
            leaveForAnotherProgramAndComeBack(win.get());
            waitFor([&box] { return box.seen; });
            ASSERT_TRUE(box.seen);
            EXPECT_TRUE(box.text.contains(QLatin1String("was deleted or moved by another program")))
                << box.text.toStdString();
            EXPECT_TRUE(win->currentProject()->isChanged);
            // Closing would offer to save it; here the file is written back.
            box = {};
            answerNextBox(QMessageBox::Yes, &box);
            EXPECT_TRUE(win->OfferToSaveChanges());
            EXPECT_TRUE(box.seen);
            EXPECT_TRUE(QFile::exists(path));
            continue;
        }
        // The explanation first, then Save As.
        QString said;
        bool savedAs = false;
        int fileDialogs = 0;
        auto* timer = new QTimer(win.get());
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            if (auto* info = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                said = info->text();
                info->button(QMessageBox::Ok)->click();
            } else if (auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // Only the first Save As is answered; another one is refused,
                // so a wrong turn fails below instead of waiting for a user.
                if (!fileDialogs++) {
                    savedAs = !said.isEmpty();
                    typeFileName(fd, QStringLiteral("rescued"));
                    static_cast<QDialog*>(fd)->accept();
                } else {
                    static_cast<QDialog*>(fd)->reject();
                }
            } else if (QWidget* other = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(other))
                    dialog->reject();
            }
        });
        // The timer answers every box until Ctrl+S is through.
        timer->start(10);
        key(Qt::Key_S, Qt::ControlModifier);
        timer->stop();
        timer->deleteLater();
        EXPECT_EQ(fileDialogs, 1);
        EXPECT_TRUE(said.contains(QLatin1String("no longer exists"))) << said.toStdString();
        EXPECT_TRUE(savedAs) << "Save As came after the explanation";
        EXPECT_TRUE(QFile::exists(target));
    }
}

// A project whose script is empty empties the editor: the previous
// project's text is not kept, so a later save cannot write it into the
// loaded project.
TEST_F(MainWindowTest, AProjectWithAnEmptyScriptEmptiesTheEditor)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.vornproj"));
    {
        TProject p;
        p.LoadFromDiskFile(exampleProject());
        p.currentScript.clear();
        p.SaveToDiskFile(empty);
    }
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    ASSERT_FALSE(memo().Text().isEmpty());
    memo().SetCursor(0, 0);
    editor().setFocus();
    QTest::keyClicks(&editor(), QStringLiteral("// unsaved "));
    answerNextBox(QMessageBox::Ignore, nullptr);
    ASSERT_TRUE(win->LoadProject(empty));
    EXPECT_EQ(memo().Text(), QString());
    EXPECT_FALSE(memo().Modified());
    QTest::keyClicks(&editor(), QStringLiteral("// new"));
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readScriptOf(empty), QStringLiteral("// new"));
}

// A file that holds no project (0 bytes) loads as a new, empty project:
// the company, texts, options and script of the project shown before are
// not kept, so a later save cannot write them into that file.
TEST_F(MainWindowTest, AnEmptyProjectFileLoadsAsANewEmptyProject)
{
    QTemporaryDir dir;
    const QString before = dir.filePath(QStringLiteral("before.vornproj"));
    {
        TProject p;
        p.LoadFromDiskFile(exampleProject());
        p.showExistingItem = true;
        p.evaluateOnFTProposalData = true;
        p.SaveToDiskFile(before);
    }
    const QString empty = dir.filePath(QStringLiteral("empty.vornproj"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(win->LoadProject(before));
    ASSERT_FALSE(win->currentProject()->comment.isEmpty());
    ASSERT_TRUE(win->LoadProject(empty));
    EXPECT_EQ(memo().Text(), QString());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("VORN IDE -  (%1)").arg(empty));
    memo().SetCursor(0, 0);
    editor().setFocus();
    QTest::keyClicks(&editor(), QStringLiteral("// new"));
    key(Qt::Key_S, Qt::ControlModifier);
    // What was written is a new project with the script typed.
    TProject saved;
    saved.LoadFromDiskFile(empty);
    TProject expected;
    expected.currentScript = QStringLiteral("// new");
    EXPECT_EQ(saved.ToProjectFileText(), expected.ToProjectFileText());
}

// Ctrl+S refuses a project file that nobody may write, whoever runs the
// program (the superuser too), with the file's own error, and leaves the
// file and the unsaved edit as they were; a file the owner may write is
// written and keeps its mode.
TEST_F(MainWindowTest, SavingKeepsTheProjectFilesModeAndRefusesAReadOnlyOne)
{
    using P = QFileDevice;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("modes.vornproj"));
    const QFileDevice::Permissions modeBits = P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup
                                              | P::WriteGroup | P::ExeGroup | P::ReadOther | P::WriteOther
                                              | P::ExeOther;
    const struct {
        const char* name;
        QFileDevice::Permissions mode;
        bool refused;
    } cases[] = {
        {"0264", P::WriteOwner | P::ReadGroup | P::WriteGroup | P::ReadOther, false},
        {"0444", P::ReadOwner | P::ReadGroup | P::ReadOther, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(exampleProject(), path));
        ASSERT_TRUE(QFile::setPermissions(path, P::ReadOwner | P::WriteOwner));
        ASSERT_TRUE(win->LoadProject(path));
        ASSERT_TRUE(QFile::setPermissions(path, c.mode));
        memo().SetCursor(0, 0);
        editor().setFocus();
        QTest::keyClicks(&editor(), QStringLiteral("// mine "));
        ModalAnswer box;
        if (c.refused)
            answerNextBox(QMessageBox::Ok, &box);
        key(Qt::Key_S, Qt::ControlModifier);
        if (c.refused) {
            ASSERT_TRUE(waitFor([&box] { return box.seen; })) << "no error was shown";
            EXPECT_EQ(box.text, QStringLiteral("Cannot write file \"%1\". Existing file %1 is not writable").arg(path));
        }
        EXPECT_EQ(memo().Modified(), c.refused);
        EXPECT_EQ(QFileInfo(path).permissions() & modeBits, c.mode);
        ASSERT_TRUE(QFile::setPermissions(path, P::ReadOwner | P::WriteOwner));
        EXPECT_EQ(readScriptOf(path).startsWith(QLatin1String("// mine ")), !c.refused);
    }
}

// A project file that cannot be read is named in the error shown, above the
// reader's own text; the project shown stays as it was.
TEST_F(MainWindowTest, AProjectFileThatFailsToLoadIsNamedInTheError)
{
    const QString path = QDir(casehelpers::GetProjectsFolder()).filePath(QStringLiteral("broken.vornproj"));
    const char* const contents[] = {"[1]", "{\"comment\":", "{\"comment\":5}", "{\"areaData\":{\"listHelper\":7}}"};
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    const QString title = win->windowTitle();
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        QString readerText;
        try {
            TProject p;
            p.LoadFromDiskFile(path);
        } catch (const Exception& e) {
            readerText = e.message();
        }
        ASSERT_FALSE(readerText.isEmpty()) << "the file loads";
        ModalSteps steps;
        steps.then<QFileDialog>([](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("broken.vornproj"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QString shown;
        steps.then<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        win->execute(QStringLiteral("acFileLoadProject"));
        ASSERT_TRUE(waitFor([&] { return steps.done(); })) << "no error was shown";
        EXPECT_EQ(shown, QStringLiteral("Cannot load the project file \"%1\".\n%2")
                                .arg(QDir::toNativeSeparators(path), readerText));
        EXPECT_EQ(win->windowTitle(), title);
        EXPECT_EQ(win->currentProject()->clientCompanyName, QStringLiteral("ACME"));
    }
    QFile::remove(path);
}

TEST_F(MainWindowTest, SaveAsWritesTheEditedScriptToTheChosenFile)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.vornproj"));
    ASSERT_TRUE(QFile::copy(exampleProject(), original));
    ASSERT_TRUE(win->LoadProject(original));
    memo().SetCursor(0, 0);
    QTest::keyClicks(&editor(), QStringLiteral("// saved as"));
    ASSERT_TRUE(memo().Modified());

    const QString target = QDir(casehelpers::GetProjectsFolder()).filePath(QStringLiteral("copy.vornproj"));
    QString title, folder;
    QStringList filters;
    acceptNextDialog([&](QDialog* dlg) {
        auto* fd = qobject_cast<QFileDialog*>(dlg);
        ASSERT_TRUE(fd);
        title = fd->windowTitle();
        folder = fd->directory().absolutePath();
        filters = fd->nameFilters();
        typeFileName(fd, QStringLiteral("copy"));
    });
    win->execute(QStringLiteral("acFileSaveAs"));
    EXPECT_EQ(title, QStringLiteral("Save Project"));
    EXPECT_EQ(folder, QDir(casehelpers::GetProjectsFolder()).absolutePath());
    ASSERT_EQ(filters.size(), 1);
    EXPECT_TRUE(filters[0].contains(QLatin1String("*.vornproj")));
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(readScriptOf(target).startsWith(QLatin1String("// saved as")));
    EXPECT_FALSE(memo().Modified());
    // The file loaded first is untouched.
    EXPECT_FALSE(readScriptOf(original).startsWith(QLatin1String("// saved as")));

    // The new file is the project's file now: the caption names it, the next
    // start opens it, and Ctrl+S writes to it, never over the file the user
    // kept apart by saving under a new name.
    EXPECT_EQ(win->currentProject()->fileName, target);
    EXPECT_EQ(win->windowTitle(), QStringLiteral("VORN IDE - ACME (%1)").arg(target));
    EXPECT_EQ(win->configuration()->lastProjectPath, target);
    const QString before = readScriptOf(original);
    memo().SetCursor(0, 0);
    QTest::keyClicks(&editor(), QStringLiteral("// then saved "));
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(readScriptOf(target).startsWith(QLatin1String("// then saved // saved as")));
    EXPECT_EQ(readScriptOf(original), before);
}

TEST_F(MainWindowTest, CreateVornMessageOpensOverTheWindowInsertsItsRowAndCancelNothing)
{
    TDlgNewBulkVornMessageRow dialog;
    DlgNewBulkVornMessageRow = &dialog;
    win->ActionControl();
    // The dialog opens centred on the main window, wherever that stands.
    win->setGeometry(40, 40, 520, 420);
    QPoint dialogCentre;
    QRect dialogFrame;
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    win->toolBox()->setCurrentIndex(3);
    QTableWidget* grid = win->debugProperties();
    grid->setFocus();
    grid->setCurrentCell(rowOf(grid, QStringLiteral("Units")), 0);
    for (const bool ok : {false, true}) {
        setScript(QStringLiteral("begin\n\nend."));
        memo().SetCursor(0, 1);
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        QTimer::singleShot(0, win.get(), [&] {
            ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
            dialogCentre = dialog.frameGeometry().center();
            dialogFrame = dialog.frameGeometry();
            dialog.edtMessageTrue->selectAll();
            QTest::keyClicks(dialog.edtMessageTrue, QStringLiteral("Check the units"));
            QTest::mouseClick(ok ? dialog.btnOk : dialog.Button1, Qt::LeftButton);
        });
        ASSERT_TRUE(chooseMenuEntry(openContextMenu(grid), QStringLiteral("Create Vorn Message...")));
        EXPECT_EQ(dialog.propertyName, QStringLiteral("Units"));
        // Centred where that leaves the main window's menus and tool bar in
        // sight and the dialog on the screen; otherwise below the bars.
        QRect bars = win->menuBar()->geometry().translated(win->mapToGlobal(QPoint(0, 0)));
        for (const QToolBar* bar : win->findChildren<QToolBar*>())
            if (bar->isVisible())
                bars |= bar->geometry().translated(win->mapToGlobal(QPoint(0, 0)));
        QRect centred = dialogFrame;
        centred.moveCenter(win->frameGeometry().center());
        const QRect screen = win->screen()->availableGeometry();
        if (!centred.intersects(bars) && screen.contains(centred))
            EXPECT_LE((dialogCentre - win->frameGeometry().center()).manhattanLength(), 2);
        else {
            EXPECT_FALSE(dialogFrame.intersects(bars));
            EXPECT_GE(dialogFrame.top(), bars.bottom());
        }
        if (ok) {
            EXPECT_TRUE(memo().Line(1).startsWith(QLatin1String("['Units', "))) << memo().Line(1).toStdString();
            EXPECT_TRUE(memo().Line(1).contains(QLatin1String("'Check the units'"))) << memo().Line(1).toStdString();
        } else {
            EXPECT_EQ(memo().Line(1), QString());
            EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
        }
    }
    DlgNewBulkVornMessageRow = nullptr;
}

// A box or dialog the main window opens without a place of its own stands
// centred on the main window when that leaves the menus and tool bar in
// sight: the question about unsaved changes, Watch Properties and Load
// Project's file dialog, over a main window that fills the screen (where
// the top left corner below the bars is not the centre).
TEST_F(MainWindowTest, BoxesAndDialogsOpenCentredOnTheMainWindow)
{
    win->setGeometry(0, 0, 1024, 740);
    ASSERT_TRUE(waitFor([&] { return win->geometry() == QRect(0, 0, 1024, 740); }));
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"the unsaved changes question",
         [&] {
             QTest::keyClicks(&editor(), QStringLiteral("// changed "));
             win->close();
         }},
        {"Watch Properties", [&] { key(Qt::Key_F5, Qt::ControlModifier); }},
        {"Load Project", [&] { win->execute(QStringLiteral("acFileLoadProject")); }},
    };
    for (const auto& c : cases) {
        QRect frame;
        bool seen = false;
        auto* watcher = new QTimer(win.get());
        QObject::connect(watcher, &QTimer::timeout, watcher, [&, watcher] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            watcher->stop();
            frame = modal->frameGeometry();
            seen = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        watcher->start(10);
        c.open();
        ASSERT_TRUE(waitFor([&] { return seen; })) << c.what;
        delete watcher;
        // (Qt centres the dialog at the size it has before its layout's
        // last adjustment: a few pixels either way.)
        const QPoint off = frame.center() - win->frameGeometry().center();
        EXPECT_TRUE(std::abs(off.x()) <= 8 && std::abs(off.y()) <= 8)
            << c.what << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
}

TEST_F(MainWindowTest, ValueListViewOpensTheWindowOnTheChosenList)
{
    TformValueList window;
    formValueList = &window;
    win->ActionControl();
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    win->toolBox()->setCurrentIndex(2);
    QListWidget* lists = win->valueLists();
    const QRect glazing = lists->visualItemRect(lists->item(1));
    ASSERT_EQ(lists->item(1)->text(), QStringLiteral("Glazing"));
    doubleClick(lists->viewport(), glazing.center());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.valueListName, QStringLiteral("Glazing"));
    EXPECT_EQ(window.project, win->currentProject());
    QStringList values;
    for (int i = 0; i < window.lbValues->count(); ++i)
        values << window.lbValues->item(i)->text();
    EXPECT_EQ(values, (QStringList{QStringLiteral("Einfach"), QStringLiteral("Dreifach")}));

    // The popup's "View..." on the other list.
    lists->setFocus();
    press(Qt::Key_Home);
    ASSERT_TRUE(chooseMenuEntry(openContextMenu(lists), QStringLiteral("View...")));
    EXPECT_EQ(window.valueListName, QStringLiteral("DuctlessTypes"));
    formValueList = nullptr;
}

TEST_F(MainWindowTest, WatchRowsAreAddedEditedDisabledAndDeletedWhilePaused)
{
    setScript(QStringLiteral("function Calculate;\nvar a, n;\nbegin\n  a := ['a', 'b', 'c'];\n  n := 7;\n"
                             "  vorn.LogString(n);\n  vorn.LogString(n);\nend;"));
    memo().SetCursor(0, 5);
    key(Qt::Key_F5);
    TVORNWatchListView* list = win->watchList();
    auto row = [list](int i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        return item ? item->text(0) + u'=' + item->text(1) : QStringLiteral("(no row)");
    };
    auto addWatch = [](const QString& expression) {
        acceptNextDialog([expression](QDialog* dlg) {
            if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression")))
                QTest::keyClicks(edit, expression);
        });
        press(Qt::Key_Insert);
    };
    QString array, number, disabled, afterStep, edited, inPlace, invalid;
    bool disabledAfterUntick = false, stillDisabled = false, reenabled = false, shiftDeleteKept = false;
    int watchesLeft = -1;
    steps.push_back([&] {
        key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        addWatch(QStringLiteral("a"));
        addWatch(QStringLiteral("n"));
        array = row(0);
        number = row(1);
        // Space on the second row unticks it: the watch is disabled.
        press(Qt::Key_Down);
        press(Qt::Key_End);
        press(Qt::Key_Space);
        disabledAfterUntick = !scripter().Watches()->Items(1)->Enabled();
        disabled = list->topLevelItem(1)->checkState(0) == Qt::Unchecked ? QStringLiteral("unticked") : QString();
        key(Qt::Key_F8);
    });
    steps.push_back([&] {
        // The list was rebuilt at the stop; nothing toggled the watch back.
        afterStep = row(0);
        stillDisabled = !scripter().Watches()->Items(1)->Enabled()
                        && list->topLevelItem(1)->checkState(0) == Qt::Unchecked;
        // Enter edits the current row in the dialog.
        list->setFocus();
        press(Qt::Key_End);
        acceptNextDialog([](QDialog* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression"));
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("n + 1"));
            dlg->findChild<QCheckBox*>(QStringLiteral("chEnabled"))->setChecked(true);
        });
        press(Qt::Key_Return);
        edited = row(1);
        reenabled = scripter().Watches()->Items(1)->Enabled() && list->topLevelItem(1)->checkState(0) == Qt::Checked;
        // F2 edits the caption in place.
        press(Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), QStringLiteral("n * 3"));
        press(Qt::Key_Return);
        waitFor([list] { return list->hasFocus(); });
        inPlace = row(1);
        press(Qt::Key_F2);
        press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), QStringLiteral("n +"));
        press(Qt::Key_Return);
        waitFor([list] { return list->hasFocus(); });
        invalid = row(1);
        // Delete with Shift held does nothing; Delete removes the selected rows.
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete, Qt::ShiftModifier);
        shiftDeleteKept = list->topLevelItemCount() == 2;
        press(Qt::Key_Delete);
        watchesLeft = scripter().Watches()->Count() + list->topLevelItemCount();
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    EXPECT_EQ(array, QStringLiteral("a=(Array): {0: a}, {1: b}, {2: c}, "));
    EXPECT_EQ(number, QStringLiteral("n=7"));
    EXPECT_TRUE(disabledAfterUntick);
    EXPECT_EQ(disabled, QStringLiteral("unticked"));
    EXPECT_EQ(afterStep, array);
    EXPECT_TRUE(stillDisabled);
    EXPECT_EQ(edited, QStringLiteral("n + 1=8"));
    EXPECT_TRUE(reenabled);
    EXPECT_EQ(inPlace, QStringLiteral("n * 3=21"));
    EXPECT_EQ(invalid, QStringLiteral("n +=(compile error on expression)"));
    EXPECT_TRUE(shiftDeleteKept);
    EXPECT_EQ(watchesLeft, 0);
}

// A caption still being typed into a watch's row when the run is stepped,
// resumed or reset is taken as Return takes it: the rows are built anew at
// the next stop or at the run's end, and the typed text would be dropped.
TEST_F(MainWindowTest, AWatchCaptionBeingTypedIsTakenWhenTheRunMovesOn)
{
    setScript(QStringLiteral("function Calculate;\nvar n;\nbegin\n  n := 7;\n  vorn.LogString(n);\n"
                             "  vorn.LogString(n);\nend;"));
    memo().SetCursor(0, 4);
    key(Qt::Key_F5);
    TVORNWatchListView* list = win->watchList();
    list->AddWatch()->SetExpression(QStringLiteral("n"));
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool stopsAgain;
    } cases[] = {
        {"step over", Qt::Key_F8, Qt::NoModifier, true},
        {"trace into", Qt::Key_F7, Qt::NoModifier, true},
        {"resume", Qt::Key_F9, Qt::NoModifier, false},
        {"reset", Qt::Key_F2, Qt::ControlModifier, false},
    };
    for (const auto& c : cases) {
        scripter().Watches()->Items(0)->SetExpression(QStringLiteral("n"));
        list->UpdateList();
        bool editing = false;
        QString atNextStop;
        steps.push_back([&] {
            key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
            press(Qt::Key_Home);
            press(Qt::Key_F2);
            editing = qobject_cast<QLineEdit*>(focused()) != nullptr;
            press(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focused(), QStringLiteral("n * 2"));
            press(c.key, c.mods);  // where the focus is: the cell's editor
        });
        steps.push_back([&] {
            // A step stops again: the row there shows the typed watch.
            QTreeWidgetItem* item = list->topLevelItem(0);
            atNextStop = item ? item->text(0) + u'=' + item->text(1) : QString();
            key(Qt::Key_F2, Qt::ControlModifier);
        });
        runWithSteps(Qt::Key_F9);
        steps.clear();
        EXPECT_TRUE(editing) << c.name;
        EXPECT_EQ(scripter().Watches()->Items(0)->Expression(), QStringLiteral("n * 2")) << c.name;
        QTreeWidgetItem* item = list->topLevelItem(0);
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->text(0) + u'=' + item->text(1), QStringLiteral("n * 2=(process not accessible)")) << c.name;
        EXPECT_EQ(atNextStop, c.stopsAgain ? QStringLiteral("n * 2=14") : QString()) << c.name;
    }
}

// The watch list draws lines between its rows and its columns.
TEST_F(MainWindowTest, TheWatchListHasGridLines)
{
    TVORNWatchListView* list = win->watchList();
    EXPECT_TRUE(list->GridLines());
    for (const char* expression : {"a", "b"}) {
        TatScripterWatch* w = list->AddWatch();
        w->SetExpression(QString::fromLatin1(expression));
        list->RenderWatchItem(list->FindItemByWatch(w));
    }
    key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([list] { return list->isVisible(); }));
    list->clearSelection();
    const QRect firstRow = list->visualItemRect(list->topLevelItem(0));
    const QPoint onLine(list->columnWidth(0) / 2, firstRow.bottom());
    QStyleOptionViewItem option;
    option.initFrom(list);
    const QColor grid =
        QColor::fromRgba(QRgb(list->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, list)));
    EXPECT_EQ(list->viewport()->grab().toImage().pixelColor(onLine), grid);
    list->SetGridLines(false);
    EXPECT_NE(list->viewport()->grab().toImage().pixelColor(onLine), grid);
}

// A long value can be read whole: the value column takes the width the
// name column leaves (which the user can still size), and the value cell's
// tool tip holds the whole value.
TEST_F(MainWindowTest, ALongWatchValueCanBeReadWhole)
{
    setScript(QStringLiteral("function Calculate;\nvar s, i;\nbegin\n  s := '';\n"
                             "  for i := 1 to 60 do s := s + 'abcde';\n  vorn.LogString(s);\nend;"));
    memo().SetCursor(0, 5);
    key(Qt::Key_F5);
    TVORNWatchListView* list = win->watchList();
    QString shown, tip;
    int nameWidth = -1, valueWidth = -1, viewWidth = 0;
    QHeaderView::ResizeMode nameMode = QHeaderView::Fixed;
    steps.push_back([&] {
        key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        acceptNextDialog([](QDialog* dlg) {
            if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression")))
                QTest::keyClicks(edit, QStringLiteral("s"));
        });
        press(Qt::Key_Insert);
        if (QTreeWidgetItem* item = list->topLevelItem(0)) {
            shown = item->text(1);
            const QPoint at = list->visualItemRect(item).topLeft()
                              + QPoint(list->columnViewportPosition(1) + 10, 4);
            QHelpEvent e(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &e);
            tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        }
        nameMode = list->header()->sectionResizeMode(0);
        nameWidth = list->header()->sectionSize(0);
        valueWidth = list->header()->sectionSize(1);
        viewWidth = list->viewport()->width();
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    QToolTip::hideText();
    EXPECT_EQ(shown, QStringLiteral("abcde").repeated(60));
    EXPECT_EQ(tip, shown);
    EXPECT_EQ(nameMode, QHeaderView::Interactive);
    EXPECT_EQ(nameWidth + valueWidth, viewWidth);
}

// The property grids of the debug environment fit their panel: the value
// column takes the width the key column leaves, with no scroll bar to reach
// it, and still does when the panel is widened and narrowed again.
TEST_F(MainWindowTest, ThePropertyGridsFitTheirPanel)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    win->toolBox()->setCurrentIndex(3);
    auto* split = qobject_cast<QSplitter*>(win->toolBox()->parentWidget());
    ASSERT_NE(split, nullptr);
    const int total = split->sizes().value(0) + split->sizes().value(1);
    for (const int panel : {174, 400, 174}) {
        split->setSizes({total - panel, panel});
        for (QTableWidget* grid : {win->debugProperties(), win->globalProperties(), win->sExpressions()}) {
            SCOPED_TRACE(grid->objectName().toStdString() + " in " + std::to_string(panel));
            QHeaderView* header = grid->horizontalHeader();
            ASSERT_TRUE(waitFor([&] {
                return grid->isVisible() && header->sectionSize(0) + header->sectionSize(1) == grid->viewport()->width();
            })) << header->sectionSize(0) << " + " << header->sectionSize(1) << " in " << grid->viewport()->width();
            EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
        }
    }
}

// A value too long for its column can be read whole in the cell's tool
// tip, as the watch list's can; a cell that shows its whole text keeps the
// grid's own hint.
TEST_F(MainWindowTest, ALongPropertyValueCanBeReadWholeInItsToolTip)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    win->toolBox()->setCurrentIndex(3);
    QTableWidget* grid = win->globalProperties();
    const int row = rowOf(grid, QStringLiteral("Season"));
    ASSERT_GE(row, 0);
    // The user types a long value into the cell.
    const QString longValue = QStringLiteral("late summer after a long and very dry spring ").repeated(3).trimmed();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    press(Qt::Key_Right);
    press(Qt::Key_F2);
    press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(focused())) << "the cell editor is open";
    QTest::keyClicks(focused(), longValue);
    press(Qt::Key_Return);
    // The grid takes the text when the cell editor has gone.
    ASSERT_TRUE(waitFor([&] { return grid->item(row, 1)->text() == longValue; }));
    auto tipAt = [&](int column) {
        const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
        QHelpEvent e(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &e);
        const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return tip;
    };
    EXPECT_EQ(tipAt(1), longValue);
    EXPECT_EQ(tipAt(0), grid->toolTip());
}

// What a watch's row shows: no run, the value, a failing expression, a
// disabled watch.
TEST_F(MainWindowTest, WatchRowsShowTheStateOfTheirWatch)
{
    TVORNWatchListView* list = win->watchList();
    const struct {
        const char* expression;
        bool enabled;
        const char* paused;
    } watches[] = {
        {"n", true, "7"},
        {"StrToInt('x')", true, "(runtime error on expression)"},
        {"n", false, "(not evaluated)"},
    };
    for (const auto& w : watches) {
        TatScripterWatch* watch = list->AddWatch();
        watch->SetExpression(QString::fromLatin1(w.expression));
        watch->SetEnabled(w.enabled);
    }
    auto values = [list] {
        QStringList v;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            v << list->topLevelItem(i)->text(1);
        return v;
    };
    list->UpdateList();
    EXPECT_EQ(values(), (QStringList{QStringLiteral("(process not accessible)"), QStringLiteral("(process not accessible)"),
                                     QStringLiteral("(not evaluated)")}));
    setScript(QStringLiteral("function Calculate;\nvar n;\nbegin\n  n := 7;\n  vorn.LogString(n);\nend;"));
    memo().SetCursor(0, 4);
    key(Qt::Key_F5);
    QStringList paused;
    steps.push_back([&] {
        list->UpdateList();
        paused = values();
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    QStringList expected;
    for (const auto& w : watches)
        expected << QString::fromLatin1(w.paused);
    EXPECT_EQ(paused, expected);
}

// A watch whose expression fails shows its error as the watch's status
// only: the script's error handlers (the log's "Script Error" lines) never
// hear of it, however often the run stops.
TEST_F(MainWindowTest, AFailingWatchShowsItsErrorInItsRowAndNothingInTheLog)
{
    TVORNWatchListView* list = win->watchList();
    for (const char* expression : {"rc.Left", "StrToInt('x')", "Nothing + 1", "rc +", "Fails"})
        list->AddWatch()->SetExpression(QString::fromLatin1(expression));
    // (Fails is a routine of the script that fails as the watch calls it.)
    setScript(QStringLiteral("function Fails: Integer;\nbegin\n  Result := StrToInt('x');\nend;\n"
                             "function Calculate;\nvar rc: Integer;\nbegin\n  rc := 1;\n  rc := 2;\n"
                             "  rc := 3;\n  vorn.LogString(rc);\nend;"));
    memo().SetCursor(0, 8);
    key(Qt::Key_F5);
    std::vector<QStringList> rows;
    auto values = [list] {
        QStringList v;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            v << list->topLevelItem(i)->text(1);
        return v;
    };
    // Stepped from line 8 to lines 9 and 10: the rows are refreshed at each
    // stop a step leads to.
    steps.push_back([&] { key(Qt::Key_F8); });
    for (const int k : {Qt::Key_F8, Qt::Key_F9})
        steps.push_back([&, k] {
            rows.push_back(values());
            key(k);
        });
    runWithSteps(Qt::Key_F9);
    ASSERT_EQ(rows.size(), 2u);
    // A member of an Integer fails as the snippet runs (members are bound
    // late); an unknown name and a broken expression do not compile.
    const QStringList failed{QStringLiteral("(runtime error on expression)"), QStringLiteral("(runtime error on expression)"),
                             QStringLiteral("(compile error on expression)"), QStringLiteral("(compile error on expression)"),
                             QStringLiteral("(runtime error on expression)")};
    for (const QStringList& r : rows)
        EXPECT_EQ(r, failed);
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"), QStringLiteral("3")}));
}

// A number stored into a text element (its digits written only when the
// text is first read) reads in the watch list as a text written so.
TEST_F(MainWindowTest, WatchRowsShowATextElementHoldingAStoredNumber)
{
    TVORNWatchListView* list = win->watchList();
    for (const char* expression : {"c[1]", "c[2]", "c[1] + 1", "Length(c[1])", "c[1] = c[2]", "c[3]", "c[3] * 4"})
        list->AddWatch()->SetExpression(QString::fromLatin1(expression));
    setScript(QStringLiteral("function Calculate;\nvar c, n;\nbegin\n  c := VarArrayCreate([0, 3], 256);\n"
                             "  c[1] := 2;\n  c[1] := c[1] + 3;\n  c[2] := '5';\n  c[3] := 1;\n  c[3] := c[3] / 4;\n"
                             "  n := 0;\n  vorn.LogString(n);\nend;"));
    memo().SetCursor(0, 10);
    key(Qt::Key_F5);
    QStringList paused;
    steps.push_back([&] {
        list->UpdateList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            paused << list->topLevelItem(i)->text(1);
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    ASSERT_EQ(paused.size(), 7);
    EXPECT_EQ(paused[0], paused[1]);   // as the text '5' itself
    EXPECT_TRUE(paused[0].contains(u'5')) << paused[0].toStdString();
    EXPECT_EQ(paused[2], QStringLiteral("6"));
    EXPECT_EQ(paused[3], QStringLiteral("1"));
    EXPECT_EQ(paused[4], QStringLiteral("True"));
    EXPECT_TRUE(paused[5].contains(QStringLiteral("0.25"))) << paused[5].toStdString();   // a decimal's text
    EXPECT_EQ(paused[6], QStringLiteral("1"));
}

// Arrays of number kinds read in the watch list as their elements' values:
// whole arrays, elements, and elements in arithmetic.
TEST_F(MainWindowTest, WatchRowsShowArraysOfNumberKinds)
{
    TVORNWatchListView* list = win->watchList();
    for (const char* expression : {"b", "b[1] + b[2]", "d", "d[2] * 2", "s[0]", "w[1, 1]"})
        list->AddWatch()->SetExpression(QString::fromLatin1(expression));
    setScript(QStringLiteral("function Calculate;\nvar b, d, s, w, n;\nbegin\n  b := VarArrayCreate([0, 2], 17);\n"
                             "  b[1] := 200;\n  b[2] := 300;\n  d := VarArrayCreate([1, 2], 5);\n  d[2] := 0.5;\n"
                             "  s := VarArrayCreate([0, 0], 4);\n  s[0] := 0.1;\n"
                             "  w := VarArrayCreate([0, 1, 0, 1], 2);\n  w[1, 1] := -7;\n  n := 0;\n"
                             "  vorn.LogString(n);\nend;"));
    memo().SetCursor(0, 13);
    key(Qt::Key_F5);
    QStringList paused;
    steps.push_back([&] {
        list->UpdateList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            paused << list->topLevelItem(i)->text(1);
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    EXPECT_EQ(paused, (QStringList{QStringLiteral("(Array): {0: 0}, {1: 200}, {2: 44}, "), QStringLiteral("244"),
                                   QStringLiteral("(Array): {1: 0}, {2: 0.5}, "), QStringLiteral("1"),
                                   QStringLiteral("0.100000001490116"), QStringLiteral("-7")}));
}

// An array whose elements are arrays, and an array of two dimensions, read
// in the watch list as their type's name where an element has no text:
// a watch added while paused leaves the run paused, the rows of the other
// watches stay at each stop, and the run goes on to its end.
TEST_F(MainWindowTest, WatchesOnArraysOfArraysKeepTheRunAndTheOtherRows)
{
    TVORNWatchListView* list = win->watchList();
    for (const char* expression : {"w", "n"})
        list->AddWatch()->SetExpression(QString::fromLatin1(expression));
    setScript(QStringLiteral("function Calculate;\nvar g, w, n;\nbegin\n  g := VarArrayCreate([0, 1], 12);\n"
                             "  g[0] := VarArrayCreate([0, 1], 3);\n  g[1] := 'x';\n"
                             "  w := VarArrayCreate([0, 1, 0, 1], 2);\n  n := 5;\n  n := 6;\n"
                             "  vorn.LogString(n);\nend;"));
    memo().SetCursor(0, 8);
    key(Qt::Key_F5);
    auto rows = [list] {
        QStringList v;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            v << list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(1);
        return v;
    };
    QStringList added, stepped;
    bool pausedAfterAdd = false;
    steps.push_back([&] {
        // Ctrl+F5 with nothing selected: the watch dialog, the expression typed
        acceptNextDialog([](QDialog* dlg) {
            if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression")))
                QTest::keyClicks(edit, QStringLiteral("g"));
        });
        key(Qt::Key_F5, Qt::ControlModifier);
        pausedAfterAdd = paused();
        added = rows();
        key(Qt::Key_F8);
    });
    steps.push_back([&] {
        stepped = rows();
        key(Qt::Key_F9);
    });
    runWithSteps(Qt::Key_F9);
    EXPECT_TRUE(steps.empty());
    steps.clear();
    EXPECT_TRUE(pausedAfterAdd);
    const QStringList expected{QStringLiteral("w=Array Smallint"), QStringLiteral("n=5"),
                               QStringLiteral("g=(Array): {0: Array Integer}, {1: x}, ")};
    EXPECT_EQ(added, expected);
    EXPECT_EQ(stepped, (QStringList{expected[0], QStringLiteral("n=6"), expected[2]}));
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"), QStringLiteral("6")}));
}

// The first stop of a run started with no run in progress shows the
// watches' values, in the window's first run as in any later one.
TEST_F(MainWindowTest, TheFirstStopOfARunShowsTheWatchValues)
{
    TVORNWatchListView* list = win->watchList();
    for (const char* expression : {"n", "n * 2", "n +"})
        list->AddWatch()->SetExpression(QString::fromLatin1(expression));
    auto values = [list] {
        QStringList v;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            v << list->topLevelItem(i)->text(1);
        return v;
    };
    setScript(QStringLiteral("function Calculate;\nvar n;\nbegin\n  n := 7;\n  vorn.LogString(n);\n  n := 8;\nend;"));
    const QStringList expected{QStringLiteral("7"), QStringLiteral("14"), QStringLiteral("(compile error on expression)")};
    const struct {
        const char* name;
        bool breakpoint;  // else the caret's line is the stop of Run to cursor
        Qt::Key key;
    } starts[] = {
        {"F9 to a breakpoint", true, Qt::Key_F9},
        {"F9 again", true, Qt::Key_F9},
        {"F4 to the caret", false, Qt::Key_F4},
    };
    memo().SetCursor(0, 4);
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        if (start.breakpoint != memo().BreakPoint(4))
            key(Qt::Key_F5);
        QStringList atStop;
        int line = -1;
        steps.push_back([&] {
            atStop = values();
            line = memo().ActiveLine();
            key(Qt::Key_F2, Qt::ControlModifier);
        });
        runWithSteps(start.key);
        steps.clear();
        ASSERT_FALSE(scripter().Running());
        EXPECT_EQ(line, 4);
        EXPECT_EQ(atStop, expected);
    }
}

// Once a run has ended, however it ended, the rows read what they read
// with no run: the values of the stop are gone.
TEST_F(MainWindowTest, WatchRowsReadAsWithoutARunOnceTheRunEnds)
{
    TVORNWatchListView* list = win->watchList();
    for (const bool enabled : {true, false}) {
        TatScripterWatch* watch = list->AddWatch();
        watch->SetExpression(QStringLiteral("n"));
        watch->SetEnabled(enabled);
    }
    auto values = [list] {
        QStringList v;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            v << list->topLevelItem(i)->text(1);
        return v;
    };
    list->UpdateList();
    const QStringList withoutRun = values();
    ASSERT_EQ(withoutRun, (QStringList{QStringLiteral("(process not accessible)"), QStringLiteral("(not evaluated)")}));
    setScript(QStringLiteral("function Calculate;\nvar n;\nbegin\n  n := 7;\n  vorn.LogString(n);\n  n := 8;\nend;"));
    memo().SetCursor(0, 4);
    key(Qt::Key_F5);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } ends[] = {
        {"Script reset", Qt::Key_F2, Qt::ControlModifier},
        {"run to its end", Qt::Key_F9, {}},
        {"stepped past its end", Qt::Key_F8, {}},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        QStringList atStop;
        steps.push_back([&] {
            key(Qt::Key_F8);  // the step asks for a refresh at its stop
        });
        steps.push_back([&] {
            atStop = values();
            key(end.key, end.mods);
        });
        // Stepping on, each stop a line further, until the run has ended.
        for (int i = 0; i < 4 && end.key == Qt::Key_F8; ++i)
            steps.push_back([&] { key(Qt::Key_F8); });
        runWithSteps(Qt::Key_F9);
        steps.clear();
        ASSERT_FALSE(scripter().Running());
        EXPECT_EQ(atStop, (QStringList{QStringLiteral("7"), QStringLiteral("(not evaluated)")}));
        EXPECT_EQ(values(), withoutRun);
    }
}

// A double click on a watch row edits its watch in the dialog.
TEST_F(MainWindowTest, ADoubleClickOnAWatchRowEditsIt)
{
    TVORNWatchListView* list = win->watchList();
    list->AddWatch()->SetExpression(QStringLiteral("a"));
    list->UpdateList();
    key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(waitFor([list] { return list->isVisible(); }));
    acceptNextDialog([](QDialog* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression"));
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("b"));
    });
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    doubleClick(list->viewport(), QPoint(list->columnWidth(0) + 10, row.center().y()));
    EXPECT_EQ(scripter().Watches()->Items(0)->Expression(), QStringLiteral("b"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("b"));
}

// The watch dialog also edits the machine's watches: OK adds one to the
// list it was given, with the expression and the Enabled flag, and
// evaluates it through that list; on a given watch it shows and changes
// that one, and Cancel changes nothing.
TEST(WatchDialog, MachineWatchesAreAddedAndEditedThroughTheirList)
{
    TatDebugWatches watches(nullptr);
    auto edit = [](TfmWatchProperties& dlg, const QString& expression, bool toggleEnabled, bool ok) {
        QTimer::singleShot(0, &dlg, [&dlg, expression, toggleEnabled, ok] {
            dlg.edExpression->selectAll();
            QTest::keyClicks(dlg.edExpression, expression);
            if (toggleEnabled)
                QTest::mouseClick(dlg.chEnabled, Qt::LeftButton, {}, QPoint(4, dlg.chEnabled->height() / 2));
            QTest::keyClick(dlg.edExpression, ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        return dlg.exec();
    };
    {
        TfmWatchProperties dlg;
        dlg.SetDebugWatches(&watches);
        EXPECT_EQ(dlg.WatchMode(), TfmWatchProperties::wmDebug);
        EXPECT_TRUE(dlg.chEnabled->isChecked());
        EXPECT_EQ(edit(dlg, QStringLiteral("x + 1"), false, true), QDialog::Accepted);
        EXPECT_EQ(dlg.DebugWatch(), watches.Count() == 1 ? watches.Items(0) : nullptr);
    }
    ASSERT_EQ(watches.Count(), 1);
    TatDebugWatch* w = watches.Items(0);
    EXPECT_EQ(w->Expression(), QStringLiteral("x + 1"));
    EXPECT_TRUE(w->Enabled());
    // Evaluated: with no machine to run in, it does not compile.
    EXPECT_EQ(w->WatchStatus(), wsCompileError);
    for (const bool ok : {false, true}) {
        TfmWatchProperties dlg;
        dlg.SetDebugWatches(&watches);
        dlg.SetDebugWatch(w);
        EXPECT_EQ(dlg.edExpression->text(), QStringLiteral("x + 1"));
        EXPECT_TRUE(dlg.chEnabled->isChecked());
        edit(dlg, QStringLiteral("y"), true, ok);
    }
    ASSERT_EQ(watches.Count(), 1);
    EXPECT_EQ(w->Expression(), QStringLiteral("y"));
    EXPECT_FALSE(w->Enabled());
}

// An empty watch expression is refused: in the dialog, OK stays off and
// Return does nothing while the expression is empty or blank; an in-place
// edit that empties a row's caption leaves the row and its watch as they
// were.
TEST_F(MainWindowTest, AnEmptyWatchExpressionIsRefused)
{
    TVORNWatchListView* list = win->watchList();
    struct Seen {
        bool okOff = false, stayedOpen = false;
    } empty, blank;
    acceptNextDialog([&](QDialog* dlg) {
        auto* expression = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression"));
        auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("btOk"));
        for (auto [typed, seen] : {std::pair{"", &empty}, std::pair{"   ", &blank}}) {
            QTest::keyClicks(expression, QString::fromLatin1(typed));
            seen->okOff = !ok->isEnabled();
            QTest::keyClick(expression, Qt::Key_Return);
            seen->stayedOpen = dlg->isVisible() && dlg->result() == QDialog::Rejected;
        }
        QTest::keyClicks(expression, QStringLiteral("n"));
    });
    key(Qt::Key_F5, Qt::ControlModifier);  // Add watch, nothing selected
    EXPECT_TRUE(empty.okOff);
    EXPECT_TRUE(empty.stayedOpen);
    EXPECT_TRUE(blank.okOff);
    EXPECT_TRUE(blank.stayedOpen);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("   n"));

    // The caption edited in place down to nothing.
    list->setFocus();
    press(Qt::Key_End);
    press(Qt::Key_F2);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(focused()));
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([list] { return list->hasFocus(); }));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("   n"));
    ASSERT_EQ(scripter().Watches()->Count(), 1);
    EXPECT_EQ(scripter().Watches()->Items(0)->Expression(), QStringLiteral("   n"));
}

// After Delete the next row is current and selected, as in a list where
// the keyboard goes on: Delete again removes it, Return edits the row that
// follows; deleting the last row makes the new last row current.
TEST_F(MainWindowTest, AfterDeleteInTheWatchListTheNextRowIsCurrent)
{
    TVORNWatchListView* list = win->watchList();
    key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(focused(), list);
    for (const char* expression : {"a", "b", "c", "d"}) {
        acceptNextDialog([expression](QDialog* dlg) {
            QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("edExpression")), QString::fromLatin1(expression));
        });
        press(Qt::Key_Insert);
    }
    auto rows = [list] {
        QStringList captions;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            captions << list->topLevelItem(i)->text(0);
        return captions;
    };
    ASSERT_EQ(rows(), (QStringList{"a", "b", "c", "d"}));
    list->setFocus();
    press(Qt::Key_End);
    press(Qt::Key_Home);
    press(Qt::Key_Delete);
    press(Qt::Key_Delete);
    EXPECT_EQ(rows(), (QStringList{"c", "d"}));
    QString edited;
    acceptNextDialog([&edited](QDialog* dlg) { edited = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression"))->text(); });
    press(Qt::Key_Return);
    EXPECT_EQ(edited, QStringLiteral("c"));
    press(Qt::Key_End);
    press(Qt::Key_Delete);
    press(Qt::Key_Delete);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(scripter().Watches()->Count(), 0);
}

// The completion list after "vorn.": 200 pixels high, each entry with the
// image of its kind, and the size the user gives it kept for the next time.
TEST_F(MainWindowTest, TheCompletionListIs200HighWithTheKindImagesAndKeepsItsSize)
{
    setScript(QStringLiteral("function Calculate;\nbegin\n  \nend;"));
    memo().AutoCompletion.Delay = 0;
    editor::CompletionPopup* list = editor().Popup();
    memo().SetCursor(2, 2);
    editor().setFocus();
    QTest::keyClicks(&editor(), QStringLiteral("vorn."));
    ASSERT_TRUE(waitFor([list] { return list->isVisible() && list->count() > 1; }));
    EXPECT_EQ(list->height(), int(std::lround(200 * editor().DPIFactor())));
    // The second entry (not selected) starts with its kind's image.
    const QRect row = list->visualItemRect(list->item(1));
    const QImage shown = list->viewport()->grab().toImage();
    const QImage image = list->KindImage(list->KindOf(1)).toImage();
    ASSERT_FALSE(image.isNull());
    int opaque = 0, same = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) {
                ++opaque;
                same += shown.pixel(row.left() + x, row.top() + y) == image.pixel(x, y);
            }
    EXPECT_GT(opaque, 20);
    EXPECT_EQ(same, opaque);
    // Made smaller by the user, it opens in that size again.
    list->resize(list->width() - 40, list->height() - 60);
    const QSize sized = list->size();
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([list] { return !list->isVisible(); }));
    QTest::keyClicks(&editor(), QStringLiteral("LogString;"));
    QTest::keyClick(&editor(), Qt::Key_Return);
    QTest::keyClicks(&editor(), QStringLiteral("vorn."));
    ASSERT_TRUE(waitFor([list] { return list->isVisible(); }));
    EXPECT_EQ(list->size(), sized);
}

TEST_F(MainWindowTest, ParameterHintShowsTheCalledRoutinesParameters)
{
    setScript(QStringLiteral("function Calculate;\nbegin\n  \nend;"));
    memo().AutoCompletion.Delay = 0;
    memo().SetCursor(2, 2);
    editor().setFocus();
    QTest::keyClicks(&editor(), QStringLiteral("vorn.GetProperty("));
    ASSERT_TRUE(waitFor([this] { return editor().HintWindow() && editor().HintWindow()->isVisible(); }));
    EXPECT_TRUE(editor().HintWindow()->text().contains(QLatin1String("name: string")))
        << editor().HintWindow()->text().toStdString();
    // Once its time is up the hint goes, and it comes back with the next
    // argument typed, that argument in bold.
    press(Qt::Key_Escape);
    QTest::keyClicks(&editor(), QStringLiteral("'a');"));
    QTest::keyClick(&editor(), Qt::Key_Return);
    QTest::keyClicks(&editor(), QStringLiteral("vorn.TableLookup("));
    ASSERT_TRUE(waitFor([this] { return editor().HintWindow()->isVisible(); }));
    press(Qt::Key_Escape);
    editor().HintTimer()->start(0);
    ASSERT_TRUE(waitFor([this] { return !editor().HintWindow()->isVisible(); }));
    QTest::keyClicks(&editor(), QStringLiteral("'rates', "));
    ASSERT_TRUE(waitFor([this] { return editor().HintWindow()->isVisible(); }));
    EXPECT_TRUE(editor().HintWindow()->text().contains(QLatin1String("<b>"))) << editor().HintWindow()->text().toStdString();
    EXPECT_TRUE(editor().HintWindow()->text().contains(QLatin1String("key"), Qt::CaseInsensitive))
        << editor().HintWindow()->text().toStdString();
    // Two libraries define IfThen: there is no one parameter list to show,
    // and no empty hint box opens while its arguments are typed.
    QTest::keyClicks(&editor(), QStringLiteral("'k');"));
    QTest::keyClick(&editor(), Qt::Key_Return);
    for (const char* typed : {"result := IfThen(", "True, "}) {
        QTest::keyClicks(&editor(), QString::fromLatin1(typed));
        EXPECT_FALSE(editor().HintWindow()->isVisible())
            << typed << " [" << editor().HintWindow()->text().toStdString() << "]";
    }
    EXPECT_EQ(memo().Line(4).trimmed(), QStringLiteral("result := IfThen(True,"));
}

TEST_F(MainWindowTest, MouseHintsShowTokensAndNothingForAPlainWord)
{
    setScript(QStringLiteral("function Calculate;\nbegin\n  result := vorn.GetProperty('Units');\n"
                             "  result := vorn.GetProperty('Cost'); // the cost\n"
                             "  { a note\n    vorn.LogString(result)\n  }\n"
                             "  vorn.LogString(result);\nend;"));
    QWidget* viewport = editor().viewport();
    struct Case {
        int line;
        int column;
        const char* hint;  // "" no hint
    };
    const Case cases[] = {
        // "  result := vorn.GetProperty('Units');"
        {2, 4, "result"}, {2, 18, "GetProperty"}, {2, 10, ""}, {2, 1, ""},
        // A line that holds a line comment shows none, as the editor's rule
        // for comments has it.
        {3, 4, ""}, {3, 40, ""},
        // The lines that end inside a block comment show none.
        {4, 4, ""}, {5, 9, ""},
        // "  vorn.LogString(result);" after the comment.
        {7, 8, "LogString"},
    };
    for (const Case& c : cases) {
        QToolTip::hideText();
        waitFor([] { return !QToolTip::isVisible(); });
        const QPoint at = editor().CellToPoint(c.column, c.line) + QPoint(2, 4);
        QHelpEvent e(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &e);
        const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
        EXPECT_EQ(shown, QString::fromLatin1(c.hint)) << "line " << c.line << ", column " << c.column;
    }
}

// The script editor as the main window sets it up: system selection colours,
// a button-face gutter with numbers in window-text colour and a teal change
// bar, the caret's block pair underlined in grey, no border, a white
// completion list, and no dragging of the selection.
TEST_F(MainWindowTest, TheScriptEditorLooksAsTheWindowSetsIt)
{
    const TScrCustomMemo& m = memo();
    EXPECT_EQ(m.SelColor, editor::clHighlightText);
    EXPECT_EQ(m.SelBkColor, editor::clHighlight);
    EXPECT_EQ(m.BkColor, editor::clWindow);
    EXPECT_EQ(m.Gutter.GutterColorTo, editor::clBtnFace);
    EXPECT_EQ(m.Gutter.LineNumberTextColor, editor::clWindowText);
    EXPECT_EQ(editor().ModifiedColor, editor::clTeal);
    EXPECT_EQ(m.BlockLineColor, editor::clGray);
    EXPECT_EQ(m.BorderStyle, editor::bsNone);
    EXPECT_EQ(m.AutoCompletion.Color, editor::clWhite);
    EXPECT_EQ(m.AutoCompletion.Height, 200);
    EXPECT_TRUE(m.AutoCompletion.ShowImages);
    EXPECT_TRUE(m.AutoCompletion.KeepLastSize);
    EXPECT_TRUE(m.TrimTrailingSpaces);
    EXPECT_FALSE(editor().DragAutomatic);
}

// A watch that calls a routine with a breakpoint (on its line, or on one of
// its records) gets its value at each stop and does not stop inside; the
// list shows each watch once, and the run steps on into the routine when
// the run itself calls it.
TEST_F(MainWindowTest, AWatchCallingARoutineWithABreakpointGetsItsValueAndTheRunGoesOn)
{
    for (const bool onRecord : {false, true}) {
        SCOPED_TRACE(onRecord ? "breakpoint on a record" : "breakpoint on the line");
        TVORNWatchListView* list = win->watchList();
        list->clear();
        while (scripter().Watches()->Count() > 0)
            scripter().Watches()->Delete(scripter().Watches()->Items(0));
        for (const char* expression : {"n", "Twice(n)", "n + 1"})
            list->AddWatch()->SetExpression(QString::fromLatin1(expression));
        auto rows = [list] {
            QStringList v;
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                v << list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(1);
            return v;
        };
        setScript(QStringLiteral("function Twice(x);\nbegin\n  result := x * 2;\nend;\n\nfunction Calculate;\n"
                                 "var n;\nbegin\n  n := 7;\n  vorn.LogString(n);\n  n := Twice(n);\nend;"));
        memo().SetCursor(0, 9);
        key(Qt::Key_F5);
        if (!onRecord) {
            memo().SetCursor(0, 2);
            key(Qt::Key_F5);
        }
        win->logPane()->clear();
        std::vector<std::pair<int, QStringList>> stops;
        for (int i = 0; i < 3; ++i)
            steps.push_back([&, i] {
                stops.emplace_back(memo().ActiveLine(), rows());
                if (i == 0 && onRecord)
                    scripter().DebugToggleBreakPoint(scripter().InstructionByLine(3));
                key(i == 2 ? Qt::Key_F9 : Qt::Key_F8);
            });
        runWithSteps(Qt::Key_F9);
        steps.clear();
        EXPECT_FALSE(scripter().Running());
        const QStringList inCalculate{QStringLiteral("n=7"), QStringLiteral("Twice(n)=14"), QStringLiteral("n + 1=8")};
        const QStringList inTwice{QStringLiteral("n=(compile error on expression)"),
                                  QStringLiteral("Twice(n)=(compile error on expression)"),
                                  QStringLiteral("n + 1=(compile error on expression)")};
        ASSERT_EQ(stops.size(), 3u);
        EXPECT_EQ(stops[0], std::make_pair(9, inCalculate));
        EXPECT_EQ(stops[1], std::make_pair(10, inCalculate));
        EXPECT_EQ(stops[2].first, 2);
        EXPECT_EQ(stops[2].second, inTwice);
        EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"), QStringLiteral("7")}));
    }
}
