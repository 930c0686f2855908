// The main window end to end: start-up, projects, runs, the debugger with
// breakpoints, stepping and watches, recompiling, saving and closing.
#include "main_fixture.h"

#include "domain/case_helpers.h"
#include "domain/entities.h"
#include "engine/debug/watches.h"
#include "ide/options_dialog.h"
#include "ide/watch_list.h"
#include "libraries/browser/library_browser.h"
#include "platform/orm/connection.h"
#include "project/configuration.h"
#include "project/project.h"
#include "sync/application.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QToolBar>
#include <QToolBox>
#include <QTreeWidget>

using namespace idetest;

namespace {

// The line of the example script's loop body.
constexpr int kLoopLine = 7;

bool hasLine(const QStringList& lines, const QString& line) { return lines.contains(line); }

} // namespace

TEST_F(MainWindowTest, FirstStartBuildsTheDataFolderSettingsRowAndCompilesTheSample)
{
    EXPECT_TRUE(QDir(casehelpers::GetWorkingFolder()).exists());
    EXPECT_TRUE(QFileInfo::exists(casehelpers::GetWorkingFolder() + QStringLiteral("/VOVIRUR.sdb")));
    ASSERT_TRUE(win->settingsObject());
    EXPECT_FALSE(win->settingsObject()->IsUserAndPasswordCorrect());
    EXPECT_FALSE(win->settingsObject()->AppID().isNull());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("VORN IDE"));
    EXPECT_TRUE(logLines(*win).isEmpty());
    // The sample compiled: its statements are marked executable.
    EXPECT_FALSE(win->scriptModified());
    EXPECT_TRUE(scripter().Compiled());
    EXPECT_TRUE(memo().Executable(2));
    EXPECT_FALSE(memo().Executable(5));
    EXPECT_EQ(memo().Line(0), QStringLiteral("function DoSomething;"));
    // The tool box: four panels and the watch list as the fifth.
    ASSERT_EQ(win->toolBox()->count(), 5);
    EXPECT_EQ(win->watchListPanelIndex(), 4);
    EXPECT_EQ(win->toolBox()->itemText(4), QStringLiteral("Watchlist"));
    ASSERT_EQ(win->debugOptions()->count(), 20);
    EXPECT_EQ(win->debugOptions()->item(9)->text(), QStringLiteral("evaluateOnBeforeItemDeleting"));
    EXPECT_EQ(win->debugOptions()->item(11)->text(), QStringLiteral("showExistingItem"));
    // Idle: the run actions work, the paused ones do not.
    EXPECT_TRUE(enabled("acRun"));
    EXPECT_FALSE(enabled("acPause"));
    EXPECT_FALSE(enabled("acReset"));
    EXPECT_FALSE(enabled("acViewBreak"));
    EXPECT_TRUE(enabled("acAddWatch"));
    // The library tree shows a picture on every node, one for each picture
    // number the IDE's vocabulary has: the groups, classes, their methods
    // and properties, the global routines and constants.
    std::map<int, QImage> pictures;
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < win->libraryTree()->topLevelItemCount(); ++i)
        pending.push_back(win->libraryTree()->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->childCount(); ++i)
            pending.push_back(node->child(i));
        const int number = node->data(0, TfmLibraryBrowser::PictureRole).toInt();
        const QImage image = node->icon(0).pixmap(16, 16).toImage();
        ASSERT_FALSE(image.isNull()) << node->text(0).toStdString();
        const auto [seen, added] = pictures.emplace(number, image);
        EXPECT_EQ(seen->second, image) << node->text(0).toStdString();
    }
    std::vector<int> numbers;
    for (const auto& [number, image] : pictures) {
        numbers.push_back(number);
        for (const auto& [other, otherImage] : pictures)
            EXPECT_TRUE(other == number || otherImage != image) << number << " looks like " << other;
    }
    EXPECT_EQ(numbers, (std::vector<int>{0, 2, 3, 5, 6, 7, 10}));
}

TEST_F(MainWindowTest, LoadedProjectRunsCalculateWithF9)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    EXPECT_EQ(win->windowTitle(), QStringLiteral("VORN IDE - ACME (%1)").arg(exampleProject()));
    EXPECT_EQ(memo().Line(1), QStringLiteral("function Calculate;"));
    ASSERT_EQ(win->valueLists()->count(), 2);
    EXPECT_EQ(win->valueLists()->item(0)->text(), QStringLiteral("DuctlessTypes"));
    EXPECT_EQ(win->configuration()->lastProjectPath, exampleProject());

    key(Qt::Key_F9);
    const QStringList log = logLines(*win);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), QStringLiteral("Processing procedure Calculate"));
    EXPECT_TRUE(hasLine(log, QStringLiteral("Sum of the units: 6"))) << log.join(u'|').toStdString();
    EXPECT_TRUE(hasLine(log, QStringLiteral("42"))) << log.join(u'|').toStdString();
    EXPECT_FALSE(log.join(u'\n').contains(QLatin1String("Script Error")));
    EXPECT_FALSE(scripter().Running());
}

TEST_F(MainWindowTest, BreakpointInTheLoopPausesWithTheWatchFollowingEachStep)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    memo().SetCursor(0, kLoopLine);
    key(Qt::Key_F5);
    EXPECT_TRUE(memo().BreakPoint(kLoopLine));

    QString firstValue, secondValue;
    int pausedLine = -1, steppedLine = -1;
    bool runEnabled = false, pauseEnabled = true, returnEnabled = false, resetEnabled = false;
    steps.push_back([&] {
        pausedLine = memo().ActiveLine();
        runEnabled = enabled("acRun");
        pauseEnabled = enabled("acPause");
        returnEnabled = enabled("acReturn") && enabled("acShowExec");
        resetEnabled = enabled("acReset");
        // Select "total" on the paused line and add a watch on it.
        const int col = int(memo().Line(kLoopLine).indexOf(QLatin1String("total")));
        memo().SelStartY = memo().SelEndY = kLoopLine;
        memo().SelStartX = col;
        memo().SelEndX = col + 5;
        memo().SetCurX(col + 5);
        acceptNextDialog();
        key(Qt::Key_F5, Qt::ControlModifier);
        QTreeWidgetItem* row = win->watchList()->topLevelItem(0);
        firstValue = row ? row->text(0) + u'=' + row->text(1) : QString();
        key(Qt::Key_F8);
    });
    int secondLine = -1;
    steps.push_back([&] {
        steppedLine = memo().ActiveLine();
        key(Qt::Key_F8);  // back to the loop body, one more pass done
    });
    steps.push_back([&] {
        secondLine = memo().ActiveLine();
        QTreeWidgetItem* row = win->watchList()->topLevelItem(0);
        secondValue = row ? row->text(0) + u'=' + row->text(1) : QString();
        key(Qt::Key_F2, Qt::ControlModifier);  // script reset
    });
    runWithSteps(Qt::Key_F9);

    EXPECT_EQ(pausedLine, kLoopLine);
    EXPECT_TRUE(runEnabled);
    EXPECT_FALSE(pauseEnabled);
    EXPECT_TRUE(returnEnabled);
    EXPECT_TRUE(resetEnabled);
    EXPECT_EQ(firstValue, QStringLiteral("total=0"));
    EXPECT_NE(steppedLine, kLoopLine);
    EXPECT_NE(steppedLine, -1);
    EXPECT_EQ(secondLine, kLoopLine);
    EXPECT_EQ(secondValue, QStringLiteral("total=1"));
    EXPECT_EQ(win->toolBox()->currentIndex(), 4);
    // Reset: idle again, no execution line.
    EXPECT_FALSE(scripter().Running());
    EXPECT_EQ(memo().ActiveLine(), -1);
    EXPECT_TRUE(enabled("acRun"));
    EXPECT_FALSE(enabled("acReset"));
    EXPECT_FALSE(enabled("acReturn"));
    EXPECT_FALSE(logLines(*win).join(u'\n').contains(QLatin1String("Script Error")));
}

TEST_F(MainWindowTest, EditingWhilePausedAsksBeforeTheNextStep)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    memo().SetCursor(0, kLoopLine);
    key(Qt::Key_F5);

    ModalAnswer first, second, third;
    bool askedAgain = false;
    steps.push_back([&] {
        memo().SetCursor(0, 0);
        QTest::keyClicks(&editor(), QStringLiteral(" "));
        answerNextBox(QMessageBox::No, &first);
        key(Qt::Key_F8);
    });
    steps.push_back([&] {
        // No: the old code goes on, and the question is not asked again.
        askedAgain = QApplication::activeModalWidget() != nullptr;
        key(Qt::Key_F8);
    });
    steps.push_back([&] {
        QTest::keyClicks(&editor(), QStringLiteral(" "));
        answerNextBox(QMessageBox::Yes, &second);
        key(Qt::Key_F8);  // Yes: the run is halted and the new text compiled after it
    });
    runWithSteps(Qt::Key_F9);

    EXPECT_TRUE(first.seen);
    EXPECT_EQ(first.text, QStringLiteral("Script source has been modified. Start again?"));
    EXPECT_FALSE(askedAgain);
    EXPECT_TRUE(second.seen);
    EXPECT_FALSE(scripter().Running());
    EXPECT_FALSE(win->scriptModified());
    EXPECT_EQ(scripter().SourceCode().first(), memo().Line(0));
    // The breakpoint survived the recompile; without it a later run needs
    // no question: the text is compiled.
    EXPECT_TRUE(memo().BreakPoint(kLoopLine));
    memo().SetCursor(0, kLoopLine);
    key(Qt::Key_F5);
    answerNextBox(QMessageBox::Cancel, &third);
    key(Qt::Key_F9);
    EXPECT_FALSE(third.seen);
    QApplication::processEvents();
}

TEST_F(MainWindowTest, SyntaxErrorGivesOneLogLineAndNoDialog)
{
    setScript(QStringLiteral("function Calculate;\nbegin\n  x := ;\nend;"));
    ModalAnswer box;
    answerNextBox(QMessageBox::Ok, &box);
    key(Qt::Key_F9);
    QApplication::processEvents();
    const QStringList log = logLines(*win);
    ASSERT_EQ(log.size(), 1) << log.join(u'|').toStdString();
    EXPECT_TRUE(log[0].startsWith(QLatin1String("Script Error => "))) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(QLatin1String(" in row: 3, col: "))) << log[0].toStdString();
    EXPECT_FALSE(box.seen);
    EXPECT_TRUE(win->scriptModified());
    // The vocabulary the window takes away does not compile.
    const struct {
        const char* script;
        const char* name;
    } removed[] = {{"var f; begin AssignFile(f, 'x'); Reset(f); end.", "AssignFile"},
                   {"begin TForm.Create(nil); end.", "TForm"}};
    for (const auto& r : removed) {
        win->logPane()->clear();
        setScript(QString::fromLatin1(r.script));
        key(Qt::Key_F9);
        const QString text = logLines(*win).join(u'\n');
        EXPECT_TRUE(text.startsWith(QLatin1String("Script Error => "))) << r.script;
        EXPECT_TRUE(text.contains(QLatin1String(r.name))) << text.toStdString();
    }
}

TEST_F(MainWindowTest, SavedProjectScriptAndPlacementComeBackInANewWindow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.vornproj"));
    ASSERT_TRUE(QFile::copy(exampleProject(), path));
    ASSERT_TRUE(win->LoadProject(path));
    memo().SetCursor(0, 0);
    QTest::keyClicks(&editor(), QStringLiteral("// edited"));
    QTest::keyClick(&editor(), Qt::Key_Return);
    // A placement inside the offscreen screen (800 x 800).
    win->setGeometry(40, 50, 700, 600);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(memo().Modified());
    const QString edited = memo().Line(0);
    EXPECT_EQ(edited, QStringLiteral("// edited"));
    ASSERT_TRUE(win->close());
    EXPECT_TRUE(QFileInfo::exists(casehelpers::GetConfigurationFilePath()));
    win.reset();

    openWindow();
    EXPECT_EQ(win->currentProject()->fileName, path);
    EXPECT_EQ(memo().Line(0), edited);
    EXPECT_EQ(win->geometry(), QRect(40, 50, 700, 600));
    EXPECT_EQ(win->windowTitle(), QStringLiteral("VORN IDE - ACME (%1)").arg(path));
}

TEST_F(MainWindowTest, ResetAndPauseReachAScriptThatNeverEnds)
{
    setScript(QStringLiteral("function Calculate;\nvar i;\nbegin\n  i := 0;\n  while true do\n    i := i + 1;\nend;"));
    bool pausedThere = false, pauseWasEnabled = false;
    QTimer::singleShot(50, win.get(), [&] {
        pauseWasEnabled = enabled("acPause");
        key(Qt::Key_F9, Qt::ShiftModifier);  // Pause
    });
    steps.push_back([&] {
        pausedThere = memo().ActiveLine() == 5 || memo().ActiveLine() == 4;
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    EXPECT_TRUE(pauseWasEnabled);
    EXPECT_TRUE(pausedThere);
    EXPECT_FALSE(scripter().Running());
}

TEST_F(MainWindowTest, ClosingWhilePausedHaltsAndCloses)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    memo().SetCursor(0, kLoopLine);
    key(Qt::Key_F5);
    ModalAnswer terminate;
    bool closed = false;
    steps.push_back([&] {
        answerNextBox(QMessageBox::Yes, &terminate);
        closed = win->close();
    });
    runWithSteps(Qt::Key_F9);
    EXPECT_TRUE(closed);
    EXPECT_EQ(terminate.text, QStringLiteral("Script debug session in progress. Terminate?"));
    EXPECT_FALSE(scripter().Running());
    EXPECT_FALSE(win->isVisible());
}

// A configuration file that cannot be written (a folder stands in its
// place) is said in a box, and the window closes all the same: the user is
// never kept from ending the program by the placement of its windows.
TEST_F(MainWindowTest, AConfigurationThatCannotBeWrittenIsSaidAndTheWindowStillCloses)
{
    const QString config = casehelpers::GetConfigurationFilePath();
    ASSERT_TRUE(QDir().mkpath(config));
    ModalAnswer box;
    answerNextBox(QMessageBox::Ok, &box);
    const bool closed = win->close();
    QDir(config).removeRecursively();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(box.text.contains(QStringLiteral("configuration.json"))) << box.text.toStdString();
}

// The window destroyed while a value is still being typed into a grid cell:
// the focus leaving the cell editor as the window goes reaches none of the
// window's handlers, whose members are gone by then.
TEST_F(MainWindowTest, DestroyedWithACellStillBeingEditedTheWindowRunsNoHandler)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    win->toolBox()->setCurrentIndex(3);
    QTableWidget* grid = win->globalProperties();
    ASSERT_GT(grid->rowCount(), 0);
    const QRect key = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, key.center());
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* cellEditor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(cellEditor)) << "the cell editor is open";
    QTest::keyClicks(cellEditor, QStringLiteral("Spring"));
    EXPECT_NO_THROW(win.reset());
}

TEST_F(MainWindowTest, ClosingWhilePausedWithNoKeepsTheRun)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    memo().SetCursor(0, kLoopLine);
    key(Qt::Key_F5);
    bool closed = true, stillPaused = false;
    steps.push_back([&] {
        answerNextBox(QMessageBox::No, nullptr);
        closed = win->close();
        stillPaused = paused();
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(stillPaused);
    EXPECT_TRUE(win->isVisible());
}

TEST_F(MainWindowTest, TheWindowFitsTheScreenWithEveryToolButtonShown)
{
    // The offscreen screen is smaller than the window's design size.
    const QRect area = win->screen()->availableGeometry();
    ASSERT_LT(area.height(), 1012);
    EXPECT_TRUE(area.contains(win->frameGeometry())) << win->frameGeometry().width() << "x"
                                                    << win->frameGeometry().height();
    // The last panel of the tool box and the log pane are inside it.
    EXPECT_TRUE(win->toolBox()->isVisible());
    const QRect log(win->logPane()->mapTo(win.get(), QPoint(0, 0)), win->logPane()->size());
    EXPECT_TRUE(win->rect().contains(log));

    auto* bar = win->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_TRUE(bar);
    int buttons = 0;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            continue;
        ++buttons;
        QWidget* button = bar->widgetForAction(a);
        ASSERT_TRUE(button) << a->objectName().toStdString();
        EXPECT_TRUE(button->isVisible()) << a->objectName().toStdString();
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << a->objectName().toStdString();
        // What the button does is its tool tip.
        EXPECT_FALSE(a->toolTip().isEmpty());
    }
    EXPECT_EQ(buttons, 12);
}

TEST_F(MainWindowTest, StoredPlacementsOutsideWhatAWindowCanBeAreNotApplied)
{
    const QRect fitted = win->geometry();
    ASSERT_TRUE(win->close());
    win.reset();
    const struct {
        TRect stored;
        QRect shown;  // null: the fitted design bounds
    } cases[] = {
        {{-2147483647 - 1, 0, 2147483647, 500}, {}},
        {{0, -2147483647 - 1, 500, 2147483647}, {}},
        {{10, 20, 74, 600}, {}},  // 64 wide
        {{10, 20, 710, 520}, QRect(10, 20, 700, 500)},
    };
    for (const auto& c : cases) {
        TConfiguration conf;
        conf.posMain = c.stored;
        conf.SaveToFile(casehelpers::GetConfigurationFilePath());
        openWindow();
        EXPECT_EQ(win->geometry(), c.shown.isNull() ? fitted : c.shown) << c.stored.Left << "," << c.stored.Top;
        win.reset();
    }
    QFile::remove(casehelpers::GetConfigurationFilePath());
    openWindow();
}

// A placement stored on a larger screen, or reaching past this one's edges,
// is brought inside the screen; what fits keeps its size.
TEST_F(MainWindowTest, StoredPlacementsComeBackInsideTheScreen)
{
    const QRect area = win->screen()->availableGeometry();
    ASSERT_TRUE(win->close());
    win.reset();
    const struct {
        const char* what;
        QRect stored;
        bool keepsSize;
    } cases[] = {
        {"larger than the screen", QRect(0, 0, area.width() + 400, area.height() + 300), false},
        {"past the right and bottom edges", QRect(area.right() - 200, area.bottom() - 100, 500, 400), true},
        {"past the left and top edges", QRect(area.left() - 300, area.top() - 250, 500, 400), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TConfiguration conf;
        conf.posMain.Left = c.stored.x();
        conf.posMain.Top = c.stored.y();
        conf.posMain.Right = c.stored.x() + c.stored.width();
        conf.posMain.Bottom = c.stored.y() + c.stored.height();
        conf.SaveToFile(casehelpers::GetConfigurationFilePath());
        openWindow();
        const QRect frame = win->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        if (c.keepsSize)
            EXPECT_EQ(win->size(), c.stored.size());
        // The log pane and the watch list's header are on the screen.
        EXPECT_TRUE(win->rect().contains(QRect(win->logPane()->mapTo(win.get(), QPoint(0, 0)), win->logPane()->size())));
        win.reset();
    }
    QFile::remove(casehelpers::GetConfigurationFilePath());
    openWindow();
}

TEST_F(MainWindowTest, IgnoreInTheSaveQuestionHasItsKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.vornproj"));
    ASSERT_TRUE(QFile::copy(exampleProject(), path));
    ASSERT_TRUE(win->LoadProject(path));
    const QByteArray saved = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    memo().SetCursor(0, 0);
    QTest::keyClicks(&editor(), QStringLiteral("// edited"));
    ModalAnswer question;
    keyOnNextBox(Qt::Key_I, Qt::AltModifier, &question);
    EXPECT_TRUE(win->close());
    EXPECT_EQ(question.text, QStringLiteral("The project has unsaved changes.\nDo you want to save them now?"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
}

TEST_F(MainWindowTest, AfterTheProgramEndsTheDatabaseFileAloneHoldsEverything)
{
    // The start wrote the settings row through both connections; the end is
    // the program's: the window closes and goes, then the application object.
    const QString db = casehelpers::GetWorkingFolder() + QStringLiteral("/VOVIRUR.sdb");
    ASSERT_TRUE(win->settingsObject());
    ASSERT_TRUE(win->close());
    win.reset();
    FreeGlobalApplication();

    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
    // The file copied alone, as a backup takes it.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.sdb"));
    ASSERT_TRUE(QFile::copy(db, copy));
    orm::Connection c(copy);
    EXPECT_GT(c.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table'")).toInt(), 10);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from COSETTINGS")).toInt(), 1);
}

TEST(MainWindowStart, FirstStartWithoutConfirmedLoginOpensTheOptionsModally)
{
    // The program's order: the main window first, then the options dialog.
    auto win = std::make_unique<TFormMain>();
    auto options = std::make_unique<TFormOptions>();
    FormOptions = options.get();
    QString shown;
    bool modal = false;
    acceptNextDialog([&](QDialog* dlg) {
        shown = dlg->metaObject()->className();
        modal = dlg->isModal() && dlg == options.get();
    });
    win->show();
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(win->action(QStringLiteral("acOptions"))->isEnabled());
    // The dialog went over the main window: it goes first, as in the program.
    FormOptions = nullptr;
    options.reset();
    win.reset();
}

