// The main window from the keyboard: the keys that take the focus round the
// editor, the tool box and the log, every panel reached by Tab and Space,
// the panels' popup menus, the watch list's shortcut and the options
// dialog's first field; the global properties grid whose edits reach the
// next run, the available properties grid that takes edits only while
// "Edit" is ticked; the tool box's width kept between runs of the program.
#include "main_fixture.h"
#include "user_input.h"

#include "domain/case_helpers.h"
#include "domain/models/global_properties.h"
#include "engine/debug/watches.h"
#include "ide/options_dialog.h"
#include "ide/watch_list.h"
#include "project/configuration.h"
#include "project/project.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>

using namespace idetest;

namespace {

QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return QStringLiteral("header ") + b->text();
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Clicks a grid's cell.
void clickCell(QTableWidget* grid, int row, int column)
{
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

int rowOf(QTableWidget* grid, const QString& key)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == key)
            return r;
    return -1;
}

// Goes to a row's value as the user does: a click on the key, then Right.
void goToValue(QTableWidget* grid, int row)
{
    clickCell(grid, row, 0);
    press(Qt::Key_Right);
}

// Types a new value into the grid's current cell: F2, the text over the
// old one, Return.
void typeValue(QTableWidget* grid, const QString& text)
{
    press(Qt::Key_F2);
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), text);
    press(Qt::Key_Return);
    // The grid takes the text when the cell editor has gone.
    waitFor([grid] { return grid->hasFocus(); });
}

} // namespace

TEST_F(MainWindowTest, FocusKeysGoRoundTheEditorTheToolBoxAndTheLog)
{
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        const char* expected;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Step steps[] = {
        {Qt::Key_Tab, ctrl, "clbDebugOptions"},      {Qt::Key_Tab, ctrl, "memLog"},
        {Qt::Key_Tab, ctrl, "ScrMemo1"},             {Qt::Key_Tab, ctrlShift, "memLog"},
        {Qt::Key_Tab, ctrlShift, "clbDebugOptions"}, {Qt::Key_Tab, ctrlShift, "ScrMemo1"},
        {Qt::Key_F6, {}, "clbDebugOptions"},         {Qt::Key_F6, {}, "memLog"},
        {Qt::Key_F6, Qt::ShiftModifier, "clbDebugOptions"}, {Qt::Key_F6, Qt::ShiftModifier, "ScrMemo1"},
    };
    editor().setFocus();
    ASSERT_EQ(nameOf(focused()), QStringLiteral("ScrMemo1"));
    int i = 0;
    for (const Step& s : steps) {
        press(s.key, s.mods);
        EXPECT_EQ(nameOf(focused()), QString::fromLatin1(s.expected)) << "step " << i;
        ++i;
    }
    // Back into the tool box, the focus returns to the control used last there.
    press(Qt::Key_Tab, ctrl);
    press(Qt::Key_Tab);
    EXPECT_EQ(nameOf(focused()), QStringLiteral("vleDebugProperties"));
    press(Qt::Key_Tab, ctrlShift);
    EXPECT_EQ(nameOf(focused()), QStringLiteral("ScrMemo1"));
    press(Qt::Key_Tab, ctrl);
    EXPECT_EQ(nameOf(focused()), QStringLiteral("vleDebugProperties"));
}

TEST_F(MainWindowTest, TabAndSpaceReachEveryPanelAndItsControls)
{
    struct Panel {
        const char* title;
        QWidget* first;
    };
    const Panel panels[] = {
        {"Library", win->libraryTree()},   {"Item Classes", win->itemClasses()}, {"Value Lists", win->valueLists()},
        {"Watchlist", win->watchList()},   {"Debug Environment", win->debugOptions()},
    };
    for (const Panel& p : panels) {
        const QString header = QStringLiteral("header ") + QString::fromLatin1(p.title);
        editor().setFocus();
        press(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_TRUE(win->toolBox()->isAncestorOf(focused())) << p.title;
        // The headers before the open panel lie behind it, the ones after it ahead.
        auto seek = [&](int key, Qt::KeyboardModifiers mods) {
            for (int n = 0; n < 12 && win->toolBox()->isAncestorOf(focused()); ++n) {
                if (nameOf(focused()) == header)
                    return true;
                press(key, mods);
            }
            return false;
        };
        if (!seek(Qt::Key_Backtab, Qt::ShiftModifier)) {
            editor().setFocus();
            press(Qt::Key_Tab, Qt::ControlModifier);
            seek(Qt::Key_Tab, Qt::NoModifier);
        }
        ASSERT_EQ(nameOf(focused()), header);
        press(Qt::Key_Space);
        EXPECT_EQ(win->toolBox()->itemText(win->toolBox()->currentIndex()), QString::fromLatin1(p.title));
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), p.first) << p.title << " has " << nameOf(focused()).toStdString();
        // And out to the editor and back.
        press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(nameOf(focused()), QStringLiteral("ScrMemo1"));
        press(Qt::Key_F6);
        EXPECT_EQ(focused(), p.first) << p.title;
    }

    // The debug environment by keys alone: Space ticks an option, Tab goes
    // from grid to grid instead of from cell to cell.
    ASSERT_EQ(focused(), win->debugOptions());
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_TRUE(win->currentProject()->isJSONResult);
    EXPECT_TRUE(win->currentProject()->isChanged);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), win->debugProperties());
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), win->globalProperties());
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), win->sExpressions());
}

// The item class and value list lists, empty before a synchronisation or
// without a project, show that they hold the focus, F6 going in and out.
TEST_F(MainWindowTest, AnEmptyItemClassOrValueListShowsTheFocus)
{
    auto framed = [](QWidget* control) {
        const QImage shot = control->grab().toImage();
        return shot.pixelColor(shot.width() / 2, 1) == control->palette().color(QPalette::Highlight);
    };
    for (QListWidget* list : {win->itemClasses(), win->valueLists()}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_EQ(list->count(), 0);
        win->toolBox()->setCurrentWidget(list);
        editor().setFocus();
        press(Qt::Key_F6);
        ASSERT_EQ(focused(), list) << nameOf(focused()).toStdString();
        EXPECT_TRUE(framed(list));
        press(Qt::Key_F6);
        ASSERT_NE(focused(), list);
        EXPECT_FALSE(framed(list));
    }
}

// From the watch list the keys reach the debug environment's grids: back to
// its header, Space, then Tab from grid to grid. The grid that holds the
// focus is framed in the highlight colour and the others are not (their
// selected rows look alike with and without the focus), as the watch list
// is, which may have no row to show it.
TEST_F(MainWindowTest, TheDebugEnvironmentGridsAreReachedFromTheWatchListAndShowTheFocus)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    editor().setFocus();
    auto framed = [](QWidget* control) {
        const QImage shot = control->grab().toImage();
        return shot.pixelColor(shot.width() / 2, 1) == control->palette().color(QPalette::Highlight);
    };
    press(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(focused(), win->watchList());
    // The watch list, empty, shows the focus as the grids do.
    ASSERT_EQ(win->watchList()->topLevelItemCount(), 0);
    EXPECT_TRUE(framed(win->watchList()));
    for (int n = 0; n < 12 && nameOf(focused()) != QLatin1String("header Debug Environment"); ++n)
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(nameOf(focused()), QStringLiteral("header Debug Environment"));
    EXPECT_FALSE(framed(win->watchList()));
    press(Qt::Key_Space);
    QTableWidget* const grids[] = {win->debugProperties(), win->globalProperties(), win->sExpressions()};
    for (int n = 0; n < 12 && focused() != grids[0]; ++n)
        press(Qt::Key_Tab);
    for (QTableWidget* grid : grids) {
        SCOPED_TRACE(grid->objectName().toStdString());
        ASSERT_EQ(focused(), grid) << nameOf(focused()).toStdString();
        for (QTableWidget* other : grids)
            EXPECT_EQ(framed(other), other == grid) << other->objectName().toStdString();
        press(Qt::Key_Tab);
    }
    // Shift+Tab goes back the same way.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), grids[2]);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), grids[1]);
}

TEST_F(MainWindowTest, PanelPopupsOpenFromTheMenuKeyAndTheirEntriesRun)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    setScript(QStringLiteral("begin\n\nend."));

    // "Use" of a value list inserts its name at the caret.
    win->toolBox()->setCurrentIndex(2);
    win->valueLists()->setFocus();
    press(Qt::Key_End);
    QMenu* menu = openContextMenu(win->valueLists());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("pmValueLists"));
    memo().SetCursor(0, 1);
    ASSERT_TRUE(chooseMenuEntry(menu, QStringLiteral("Use")));
    EXPECT_EQ(memo().Line(1), QStringLiteral("Glazing"));

    // "Use" of the library inserts a routine's name; a group inserts nothing.
    win->toolBox()->setCurrentIndex(0);
    QTreeWidget* tree = win->libraryTree();
    tree->setFocus();
    press(Qt::Key_Home);
    ASSERT_GT(tree->currentItem()->childCount(), 0);
    setScript(QStringLiteral("begin\n\nend."));
    memo().SetCursor(0, 1);
    ASSERT_TRUE(chooseMenuEntry(openContextMenu(tree), QStringLiteral("Use")));
    EXPECT_EQ(memo().Line(1), QString());
    QTest::keyClicks(tree, QStringLiteral("IntToStr"));
    ASSERT_TRUE(tree->currentItem());
    ASSERT_EQ(tree->currentItem()->text(0), QStringLiteral("IntToStr(Value: integer)"));
    ASSERT_TRUE(chooseMenuEntry(openContextMenu(tree), QStringLiteral("Use")));
    EXPECT_EQ(memo().Line(1), QStringLiteral("IntToStr(Value: integer)"));

    // The Available Properties: "Use as Set" writes the setter of the row's key.
    win->toolBox()->setCurrentIndex(3);
    QTableWidget* grid = win->debugProperties();
    clickCell(grid, rowOf(grid, QStringLiteral("Has Remote")), 0);
    setScript(QStringLiteral("begin\n\nend."));
    memo().SetCursor(0, 1);
    menu = openContextMenu(grid);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("pmAvailableProperties"));
    ASSERT_TRUE(chooseMenuEntry(menu, QStringLiteral("Use as Set")));
    EXPECT_EQ(memo().Line(1), QStringLiteral("VORN.SetProperty('Has Remote', newValue)"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("VORN.SetProperty('Has Remote', newValue)"));
}

TEST_F(MainWindowTest, WatchlistShortcutTakesTheFocusSoInsertAddsAWatch)
{
    memo().SetCursor(0, 0);
    key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(win->toolBox()->currentIndex(), win->watchListPanelIndex());
    ASSERT_EQ(focused(), win->watchList());
    acceptNextDialog([](QDialog* dlg) {
        if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression")))
            QTest::keyClicks(edit, QStringLiteral("1 + 2"));
    });
    press(Qt::Key_Insert);
    ASSERT_EQ(win->watchList()->topLevelItemCount(), 1);
    EXPECT_EQ(win->watchList()->topLevelItem(0)->text(0), QStringLiteral("1 + 2"));
    // The editor did not take the key: no overwrite mode, no text.
    EXPECT_FALSE(memo().Overwrite());
    EXPECT_EQ(scripter().Watches()->Count(), 1);
}

// The only watch, reached by an arrow once the shortcut has brought the
// focus back to the list, is the one Return edits.
TEST_F(MainWindowTest, AnArrowOnTheOnlyWatchMakesItTheOneReturnEdits)
{
    key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(focused(), win->watchList());
    acceptNextDialog([](QDialog* dlg) {
        QTest::keyClicks(dlg->findChild<QLineEdit*>(QStringLiteral("edExpression")), QStringLiteral("a"));
    });
    press(Qt::Key_Insert);
    ASSERT_EQ(win->watchList()->topLevelItemCount(), 1);

    win->scriptEditor()->setFocus();
    key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(focused(), win->watchList());
    press(Qt::Key_Down);
    QString edited;
    acceptNextDialog([&edited](QDialog* dlg) { edited = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression"))->text(); });
    press(Qt::Key_Return);
    EXPECT_EQ(edited, QStringLiteral("a"));
}

// The watch list reached by its shortcut with no row selected (as after a
// rebuild at a stop) makes its first row current and selected: Return edits
// it and Delete removes it with no arrow first; a row the author chose
// stays the one they act on.
TEST_F(MainWindowTest, TheWatchListReachedByItsShortcutHasARowForReturnAndDelete)
{
    TVORNWatchListView* list = win->watchList();
    const QStringList one{"a"}, two{"a", "b"};
    const struct {
        const char* what;
        QStringList watches;
        int chosen;   // the row clicked before going to the editor, -1 none
        Qt::Key key;
        const char* edited;
        QStringList left;
    } cases[] = {
        {"Return on the only watch", one, -1, Qt::Key_Return, "a", one},
        {"Delete on the only watch", one, -1, Qt::Key_Delete, "", {}},
        {"Return on the first of two", two, -1, Qt::Key_Return, "a", two},
        {"Delete on the first of two", two, -1, Qt::Key_Delete, "", {"b"}},
        {"Return on the chosen row", two, 1, Qt::Key_Return, "b", two},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list->clear();
        while (scripter().Watches()->Count() > 0)
            scripter().Watches()->Delete(scripter().Watches()->Items(0));
        for (const QString& expression : c.watches)
            scripter().Watches()->Add()->SetExpression(expression);
        list->UpdateList();
        win->scriptEditor()->setFocus();
        if (c.chosen >= 0) {
            key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->topLevelItem(c.chosen)).center());
            win->scriptEditor()->setFocus();
        }
        key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_EQ(focused(), list);
        QString edited;
        if (c.key == Qt::Key_Return)
            acceptNextDialog([&edited](QDialog* dlg) {
                edited = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression"))->text();
            });
        press(c.key);
        EXPECT_EQ(edited, QString::fromLatin1(c.edited));
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0);
        EXPECT_EQ(rows, c.left);
        EXPECT_EQ(scripter().Watches()->Count(), c.left.size());
    }
}

// A stop builds the watch rows anew: the row the author was on in the list
// stays current and selected, so Return after F8 there edits it and Delete
// removes it.
TEST_F(MainWindowTest, TheWatchRowTheAuthorIsOnStaysChosenAtTheNextStop)
{
    TVORNWatchListView* list = win->watchList();
    for (const char* expression : {"n", "n + 1", "n * 2"})
        list->AddWatch()->SetExpression(QString::fromLatin1(expression));
    setScript(QStringLiteral("function Calculate;\nvar n;\nbegin\n  n := 1;\n  n := 2;\n  n := 3;\n  n := 4;\nend;"));
    memo().SetCursor(0, 3);
    key(Qt::Key_F5);
    QString edited;
    QStringList left;
    steps.push_back([&] {
        key(Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
        press(Qt::Key_Down);   // from the first row to "n + 1"
        press(Qt::Key_F8);
    });
    steps.push_back([&] {
        acceptNextDialog([&edited](QDialog* dlg) {
            edited = dlg->findChild<QLineEdit*>(QStringLiteral("edExpression"))->text();
        });
        ASSERT_EQ(focused(), list);
        press(Qt::Key_Return);
        press(Qt::Key_F8);
    });
    steps.push_back([&] {
        ASSERT_EQ(focused(), list);
        press(Qt::Key_Delete);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            left << list->topLevelItem(i)->text(0);
        key(Qt::Key_F9);
    });
    runWithSteps(Qt::Key_F9);
    steps.clear();
    EXPECT_FALSE(scripter().Running());
    EXPECT_EQ(edited, QStringLiteral("n + 1"));
    EXPECT_EQ(left, (QStringList{QStringLiteral("n"), QStringLiteral("n * 2")}));
}

TEST_F(MainWindowTest, OptionsDialogStartsInTheUserField)
{
    TFormOptions options;
    FormOptions = &options;
    win->ActionControl();
    QString typedInto;
    QTimer::singleShot(0, win.get(), [&] {
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &options; }));
        typedInto = nameOf(focused());
        QTest::keyClicks(focused(), QStringLiteral("alice"));
        options.reject();
    });
    win->execute(QStringLiteral("acOptions"));
    FormOptions = nullptr;
    EXPECT_EQ(typedInto, nameOf(options.edtUser));
    EXPECT_EQ(options.edtUser->text(), QStringLiteral("alice"));
}

TEST_F(MainWindowTest, GlobalPropertyEditReachesTheNextRun)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    setScript(QStringLiteral("function Calculate;\nbegin\n"
                             "  vorn.LogString('Season=' + vorn.GlobalPropertyGetAsString('Season'));\nend;"));
    win->toolBox()->setCurrentIndex(3);
    QTableWidget* grid = win->globalProperties();
    ASSERT_EQ(rowOf(grid, QStringLiteral("Season")), 0);
    goToValue(grid, 0);
    typeValue(grid, QStringLiteral("Summer"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Summer"));
    EXPECT_EQ(win->currentProject()->FGlobalScriptProperties->items.at(0)->value, QStringLiteral("Summer"));
    // Kept with the project: closing or loading asks to save it.
    EXPECT_TRUE(win->currentProject()->isChanged);

    win->logPane()->clear();
    key(Qt::Key_F9);
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Season=Summer"))) << logLines(*win).join(u'|').toStdString();
}

// F9 pressed while a value is still being typed into the grid (the cell
// editor open, Return not pressed) runs with the typed value.
TEST_F(MainWindowTest, AValueStillBeingTypedReachesTheRunF9Starts)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    setScript(QStringLiteral("function Calculate;\nbegin\n"
                             "  vorn.LogString('Season=' + vorn.GlobalPropertyGetAsString('Season'));\nend;"));
    win->toolBox()->setCurrentIndex(3);
    QTableWidget* grid = win->globalProperties();
    ASSERT_EQ(rowOf(grid, QStringLiteral("Season")), 0);
    goToValue(grid, 0);
    press(Qt::Key_F2);
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(focused(), QStringLiteral("Spring"));
    ASSERT_TRUE(qobject_cast<QLineEdit*>(focused())) << "the cell editor is open";

    win->logPane()->clear();
    press(Qt::Key_F9);
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Season=Spring"))) << logLines(*win).join(u'|').toStdString();
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("Spring"));
}

// The Available Properties grid takes a value only while "Edit" of its popup
// menu is ticked: not before, and not once it is unticked again; by keys
// (F2) and by a double click on the value.
TEST_F(MainWindowTest, AvailablePropertiesTakeEditsOnlyWhileEditIsTicked)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    win->toolBox()->setCurrentIndex(3);
    QTableWidget* grid = win->debugProperties();
    const int row = rowOf(grid, QStringLiteral("Ductless Type"));
    ASSERT_GE(row, 0);
    TResult& entry = **win->currentProject()->areaItemData.find(QStringLiteral("Ductless Type"));
    QString expected = entry.valueString;

    const struct {
        bool toggle;  // "Edit" chosen from the popup menu first
        bool ticked;
    } stages[] = {{false, false}, {true, true}, {true, false}};
    int n = 0;
    for (const auto& s : stages) {
        SCOPED_TRACE(n);
        if (s.toggle) {
            grid->setFocus();
            ASSERT_TRUE(chooseMenuEntry(openContextMenu(grid), QStringLiteral("Edit")));
            // The closed popup hands the activation back to the window, as the
            // platform does (the offscreen one leaves it with the popup).
            win->activateWindow();
            QApplication::setActiveWindow(win.get());
        }
        ASSERT_EQ(win->action(QStringLiteral("acEditSelectedProperty"))->isChecked(), s.ticked);
        // By keys.
        const QString typed = QStringLiteral("Typed %1").arg(n);
        goToValue(grid, row);
        typeValue(grid, typed);
        if (s.ticked)
            expected = typed;
        EXPECT_EQ(entry.valueString, expected);
        EXPECT_EQ(grid->item(row, 1)->text(), expected);
        // By a double click on the value.
        const QString clicked = QStringLiteral("Clicked %1").arg(n);
        // The narrow tool box shows the value once the grid is scrolled to it.
        const QModelIndex value = grid->model()->index(row, 1);
        grid->scrollTo(value);
        doubleClick(grid->viewport(), grid->visualRect(value).center());
        if (QWidget* cellEditor = focused(); cellEditor && cellEditor != grid) {
            press(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(cellEditor, clicked);
            press(Qt::Key_Return);
            waitFor([grid] { return grid->hasFocus(); });
        }
        if (s.ticked)
            expected = clicked;
        EXPECT_EQ(entry.valueString, expected);
        EXPECT_EQ(grid->item(row, 1)->text(), expected);
        ++n;
    }
}

TEST_F(MainWindowTest, EditedValueCellScrollsBackToTheKeys)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    win->toolBox()->setCurrentIndex(3);
    win->action(QStringLiteral("acEditSelectedProperty"))->trigger();
    struct Case {
        QTableWidget* grid;
        const char* key;
        const char* value;
    };
    const Case cases[] = {{win->debugProperties(), "Ductless Type", "Multi-split"},
                          {win->globalProperties(), "Season", "Spring"}};
    for (const Case& c : cases) {
        const int row = rowOf(c.grid, QString::fromLatin1(c.key));
        ASSERT_GE(row, 0) << c.key;
        // With the key column widened to the grid's width, the value cell
        // shows only with the keys scrolled away.
        c.grid->horizontalHeader()->resizeSection(0, c.grid->viewport()->width());
        ASSERT_TRUE(waitFor([&c] { return c.grid->horizontalScrollBar()->maximum() > 0; })) << c.key;
        goToValue(c.grid, row);
        ASSERT_GT(c.grid->horizontalScrollBar()->value(), 0) << c.key;
        typeValue(c.grid, QString::fromLatin1(c.value));
        EXPECT_EQ(c.grid->item(row, 1)->text(), QString::fromLatin1(c.value));
        EXPECT_EQ(c.grid->horizontalScrollBar()->value(), 0) << c.key;
    }
}

TEST_F(MainWindowTest, ToolBoxWidthFollowsTheSplitterAndComesBackNextTime)
{
    const int designWidth = win->toolBox()->width();
    QSplitterHandle* handle = win->panelSplitter()->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip - QPoint(150, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(150, 0));
    const int dragged = win->toolBox()->width();
    EXPECT_EQ(dragged, designWidth + 150);
    ASSERT_TRUE(win->close());
    win.reset();

    const QString path = casehelpers::GetConfigurationFilePath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    EXPECT_EQ(stored.value(QStringLiteral("toolBoxWidth")).toInt(), dragged);

    openWindow();
    EXPECT_EQ(win->toolBox()->width(), dragged);
    ASSERT_TRUE(win->close());
    win.reset();

    // A configuration written before the width was kept: the design width.
    stored.remove(QStringLiteral("toolBoxWidth"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(stored).toJson());
    file.close();
    openWindow();
    EXPECT_EQ(win->toolBox()->width(), designWidth);
    EXPECT_EQ(win->configuration()->toolBoxWidth, 0);
}

// Alt and a letter open each menu of the main menu; in a menu every entry
// has a letter of its own, and the letters set in the captions ("&Debug",
// "&Beenden") are kept.
TEST_F(MainWindowTest, MainMenuOpensWithAltAndALetter)
{
    const struct {
        const char* title;
        Qt::Key letter;
    } menus[] = {
        {"File", Qt::Key_F}, {"Edit", Qt::Key_E}, {"View", Qt::Key_V},
        {"Debug", Qt::Key_D}, {"Tools", Qt::Key_T}, {"Help", Qt::Key_H},
    };
    auto plain = [](QString text) { return text.remove(u'&'); };
    QMenuBar* bar = win->menuBar();
    for (const auto& m : menus) {
        SCOPED_TRACE(m.title);
        editor().setFocus();
        press(m.letter, Qt::AltModifier);
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(plain(open->title()), QString::fromLatin1(m.title));
        QSet<QString> letters;
        for (QAction* a : open->actions()) {
            if (a->isSeparator())
                continue;
            const QKeySequence letter = QKeySequence::mnemonic(a->text());
            EXPECT_FALSE(letter.isEmpty()) << a->text().toStdString();
            EXPECT_FALSE(letters.contains(letter.toString())) << a->text().toStdString();
            letters.insert(letter.toString());
        }
        open->close();
    }
    EXPECT_EQ(bar->actions().at(3)->text(), QStringLiteral("&Debug"));
    EXPECT_EQ(win->action(QStringLiteral("FileExit1"))->text(), QStringLiteral("&Beenden"));
    // Captions are the same apart from the letter.
    EXPECT_EQ(plain(win->action(QStringLiteral("acRun"))->text()), QStringLiteral("Run Calculate"));
    EXPECT_EQ(plain(win->action(QStringLiteral("acFileImportFromDatabase"))->text()),
              QStringLiteral("Import from Database.."));

    // A letter in the open menu runs its entry: "Toggle breakpoint" in Debug.
    memo().SetCursor(0, 8);
    editor().setFocus();
    const QString toggle = win->action(QStringLiteral("acToggleBreak"))->text();
    const QKeySequence letter = QKeySequence::mnemonic(toggle);
    ASSERT_FALSE(letter.isEmpty());
    press(Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(letter[0].key()));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(memo().BreakPoint(8)) << toggle.toStdString();
}

// The tool box header that holds the keyboard focus looks otherwise than
// when it does not.
TEST_F(MainWindowTest, TheFocusedToolBoxHeaderIsMarked)
{
    QList<QAbstractButton*> headers;
    for (QAbstractButton* b : win->toolBox()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (b->text() == u"Library" || b->text() == u"Item Classes")
            headers << b;
    ASSERT_EQ(headers.size(), 2);
    editor().setFocus();
    const QImage unfocused[] = {headers[0]->grab().toImage(), headers[1]->grab().toImage()};
    headers[0]->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), headers[0]);
    const QImage first = headers[0]->grab().toImage();
    press(Qt::Key_Tab);  // the library panel is closed: on to the next header
    ASSERT_EQ(focused(), headers[1]);
    EXPECT_NE(first, unfocused[0]);
    EXPECT_NE(headers[1]->grab().toImage(), unfocused[1]);
    EXPECT_EQ(headers[0]->grab().toImage(), unfocused[0]);
}

// The log is no code editor: Tab goes on to the next control.
TEST_F(MainWindowTest, TabLeavesTheLog)
{
    win->logPane()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused(), win->logPane());
    const QString text = win->logPane()->toPlainText();
    press(Qt::Key_Tab);
    EXPECT_NE(focused(), win->logPane());
    EXPECT_EQ(win->logPane()->toPlainText(), text);
}

// However wide the tool box was kept (on a wider screen) or is dragged,
// the editor keeps a usable width.
TEST_F(MainWindowTest, TheEditorKeepsAUsableWidthBesideTheToolBox)
{
    const int usable = 300;
    QSplitterHandle* handle = win->panelSplitter()->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip - QPoint(3000, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(3000, 0));
    EXPECT_GE(editor().width(), usable);
    EXPECT_TRUE(editor().isVisible());
    ASSERT_TRUE(win->close());
    win.reset();

    for (int kept : {1700, 5000}) {
        TConfiguration conf;
        conf.posMain = {0, 0, 1920, 1200};
        conf.toolBoxWidth = kept;
        conf.SaveToFile(casehelpers::GetConfigurationFilePath());
        openWindow();
        ASSERT_TRUE(waitFor([this] { return editor().width() >= usable; })) << kept << ": " << editor().width();
        // The tool box takes the rest.
        EXPECT_GT(win->toolBox()->width(), 174) << kept;
        ASSERT_TRUE(win->close());
        win.reset();
    }
    QFile::remove(casehelpers::GetConfigurationFilePath());
    openWindow();
}

// The start's options dialog (no confirmed login), closed with Escape: the
// next keys go to the editor, not to a window without focus.
TEST(StartKeys, AfterTheStartOptionsDialogTheKeysGoToTheEditor)
{
    QFile::remove(casehelpers::GetConfigurationFilePath());
    // The window takes the dialog as its child: the dialog goes first.
    std::unique_ptr<TFormMain> win;
    TFormOptions options;
    FormOptions = &options;
    bool closed = false;
    auto* watcher = new QTimer(qApp);
    QObject::connect(watcher, &QTimer::timeout, watcher, [&] {
        if (QApplication::activeModalWidget() != &options)
            return;
        // The offscreen platform activates no window by itself.
        if (!options.isActiveWindow()) {
            options.activateWindow();
            QApplication::setActiveWindow(&options);
            return;
        }
        watcher->stop();
        QTest::keyClick(focused() ? focused() : &options, Qt::Key_Escape);
        closed = true;
    });
    watcher->start(5);
    win = std::make_unique<TFormMain>();
    win->show();
    const bool seen = waitFor([&] { return closed; });
    watcher->stop();
    watcher->deleteLater();
    FormOptions = nullptr;
    ASSERT_TRUE(seen) << "the options dialog did not open at the start";
    ASSERT_TRUE(waitFor([&] { return !options.isVisible(); }));
    // What the window gives the focus to when it is active again.
    EXPECT_EQ(nameOf(win->focusWidget()), nameOf(win->scriptEditor()));
    // The window manager gives the main window its activation back.
    win->activateWindow();
    QApplication::setActiveWindow(win.get());
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == win.get(); }));
    EXPECT_EQ(nameOf(focused()), nameOf(win->scriptEditor()));
    QTest::keyClick(win->windowHandle(), Qt::Key_X);
    EXPECT_TRUE(win->scriptEditor()->Memo().Line(0).startsWith(u'x')) << win->scriptEditor()->Memo().Line(0).toStdString();
}

namespace {

// Runs `inside` on the next modal dialog once it has the keyboard (waits a
// minute at most).
void onNextDialog(const std::function<void(QDialog*)>& inside)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inside, bound = WaitBound(10000)] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const bool ready = dlg && dlg->isVisible() && focused() && dlg->isAncestorOf(focused());
        if (!ready && !bound.over())
            return;
        timer->stop();
        timer->deleteLater();
        if (ready)
            inside(dlg);
    });
    timer->start(10);
}

// The letters of a menu's entries: none missing, none twice.
void expectALetterForEachEntry(const QMenu* menu)
{
    QSet<QString> letters;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString letter = QKeySequence::mnemonic(a->text()).toString();
        EXPECT_FALSE(letter.isEmpty()) << (menu->objectName() + QStringLiteral(": ") + a->text()).toStdString();
        EXPECT_FALSE(letters.contains(letter)) << (menu->objectName() + QStringLiteral(": ") + a->text()).toStdString();
        letters.insert(letter);
    }
}

} // namespace

// The IDE's own dialogs keep their keys during a run: Ctrl+F2 in them
// neither ends the paused run nor closes them; what is typed there still
// counts. Closed, they give the main window back, whose Ctrl+F2 ends it.
TEST_F(MainWindowTest, CtrlF2InTheIdesOwnDialogsLeavesTheRunAndTheDialog)
{
    TFormOptions options;
    FormOptions = &options;
    setScript(QStringLiteral("function Calculate;\nvar n;\nbegin\n  n := 7;\n  vorn.LogString(n);\nend;"));
    memo().SetCursor(0, 4);
    key(Qt::Key_F5);
    const struct {
        const char* name;
        std::function<void()> open;
        const char* typed;
        Qt::Key close;
    } dialogs[] = {
        {"a watch's properties", [this] { key(Qt::Key_F5, Qt::ControlModifier); }, "n", Qt::Key_Return},
        {"the options", [this] { win->execute(QStringLiteral("acOptions")); }, "", Qt::Key_Escape},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        bool reached = false, stillUp = false, stillPaused = false, endedByMainWindow = false;
        steps.push_back([&] {
            onNextDialog([&](QDialog* dlg) {
                reached = true;
                QTest::keyClick(focused(), Qt::Key_F2, Qt::ControlModifier);
                stillUp = dlg->isVisible();
                stillPaused = paused();
                if (stillUp) {
                    QTest::keyClicks(focused(), QString::fromLatin1(d.typed));
                    QTest::keyClick(focused(), d.close);
                }
            });
            d.open();
            endedByMainWindow = true;
            key(Qt::Key_F2, Qt::ControlModifier);
        });
        win->logPane()->clear();
        runWithSteps(Qt::Key_F9);
        steps.clear();
        EXPECT_TRUE(reached);
        EXPECT_TRUE(stillUp);
        EXPECT_TRUE(stillPaused);
        EXPECT_TRUE(endedByMainWindow);
        EXPECT_FALSE(scripter().Running());
    }
    FormOptions = nullptr;
    // The watch typed into its dialog after the key was kept.
    ASSERT_EQ(win->watchList()->topLevelItemCount(), 1);
    EXPECT_EQ(win->watchList()->topLevelItem(0)->text(0), QStringLiteral("n"));
}

// Shift+F10 opens the popup the menu key opens, at the caret or the current
// item; every popup gives each entry a letter of its own, which runs it.
TEST_F(MainWindowTest, ShiftF10OpensEachPopupAtTheCaretOrTheCurrentItem)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    setScript(QStringLiteral("begin\n  \n\nend."));
    QTableWidget* grid = win->debugProperties();
    const struct {
        const char* name;
        int panel;  // -1: the editor
        QWidget* control;
        const char* menu;
    } controls[] = {
        {"editor", -1, &editor(), "PopupMenu1"},
        {"library", 0, win->libraryTree(), "pmLibrary"},
        {"item classes", 1, win->itemClasses(), "pmItemClasses"},
        {"value lists", 2, win->valueLists(), "pmValueLists"},
        {"available properties", 3, grid, "pmAvailableProperties"},
        {"expressions", 3, win->sExpressions(), "pmExpressions"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        if (c.panel >= 0)
            win->toolBox()->setCurrentIndex(c.panel);
        c.control->setFocus();
        press(Qt::Key_End);
        QRect at = c.control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (!at.isValid())
            at = qobject_cast<QAbstractScrollArea*>(c.control)->viewport()->rect();
        QPoint asked(-1, -1);
        const QMetaObject::Connection seen = QObject::connect(c.control, &QWidget::customContextMenuRequested,
                                                              [&asked](const QPoint& pos) { asked = pos; });
        press(Qt::Key_F10, Qt::ShiftModifier);
        QObject::disconnect(seen);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(c.menu));
        EXPECT_EQ(asked, at.center()) << asked.x() << "," << asked.y();
        expectALetterForEachEntry(menu);
        menu->close();
    }
    // "Use" of a value list by its letter: the list's name at the caret.
    win->toolBox()->setCurrentIndex(2);
    win->valueLists()->setFocus();
    press(Qt::Key_Home);
    memo().SetCursor(2, 1);
    press(Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    const QKeySequence use = QKeySequence::mnemonic(win->action(QStringLiteral("acVLUse"))->text());
    ASSERT_FALSE(use.isEmpty());
    QTest::keyClick(menu, Qt::Key(use[0].key()));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(memo().Line(1), QStringLiteral("  ") + win->valueLists()->currentItem()->text());
}

// Escape in a control of the tool box (the watch list, the lists, the
// grids, a panel's header) or in the log takes the keyboard back to the
// editor; an open cell editor takes it itself and only closes.
TEST_F(MainWindowTest, EscapeInTheToolBoxOrTheLogGoesBackToTheEditor)
{
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    win->watchList()->AddWatch()->SetExpression(QStringLiteral("a"));
    win->watchList()->UpdateList();
    QAbstractButton* header = nullptr;
    for (QAbstractButton* b : win->toolBox()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (b->text() == QStringLiteral("Library"))
            header = b;
    ASSERT_TRUE(header);
    const struct {
        const char* name;
        int panel;  // -1: none to open
        QWidget* control;
    } controls[] = {
        {"watch list", win->watchListPanelIndex(), win->watchList()},
        {"log", -1, win->logPane()},
        {"library", 0, win->libraryTree()},
        {"library header", -1, header},
        {"item classes", 1, win->itemClasses()},
        {"value lists", 2, win->valueLists()},
        {"debug options", 3, win->debugOptions()},
        {"available properties", 3, win->debugProperties()},
        {"global properties", 3, win->globalProperties()},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        if (c.panel >= 0)
            win->toolBox()->setCurrentIndex(c.panel);
        c.control->setFocus();
        ASSERT_EQ(focused(), c.control);
        press(Qt::Key_Escape);
        EXPECT_EQ(focused(), &editor()) << nameOf(focused()).toStdString();
    }
    // A cell being edited: Escape closes its editor, the grid keeps the keys.
    win->toolBox()->setCurrentIndex(3);
    QTableWidget* grid = win->globalProperties();
    ASSERT_GT(grid->rowCount(), 0);
    grid->setFocus();
    grid->setCurrentCell(0, 1);
    press(Qt::Key_F2);
    ASSERT_NE(focused(), grid);
    ASSERT_TRUE(grid->isAncestorOf(focused()));
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), grid) << nameOf(focused()).toStdString();
    press(Qt::Key_Escape);
    EXPECT_EQ(focused(), &editor()) << nameOf(focused()).toStdString();
}
