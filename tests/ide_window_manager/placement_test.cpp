// Windows whose placement was kept on a larger screen come back inside this
// one with the window manager's frame, as the X server holds them.
#include <algorithm>
#include "ide_main/main_fixture.h"
#include "window_system.h"

#include "domain/case_helpers.h"
#include "ide/audit_script_info_module.h"
#include "ide/class_mapping_window.h"
#include "ide/expressions_viewer.h"
#include "ide/options_dialog.h"
#include "ide/project_view_window.h"
#include "ide/select_item_window.h"
#include "ide/value_list_window.h"
#include "project/configuration.h"
#include "ide/tool_windows.h"

#include <QFile>
#include <QMenuBar>
#include <QToolBar>
#include <algorithm>
#include <QMenu>
#include <QPushButton>
#include <QToolBox>

using namespace idetest;

namespace {

QRect screenArea() { return QRect(QPoint(0, 0), wm::screenSize()); }

std::string describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4 on %5x%6")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(screenArea().width())
        .arg(screenArea().height())
        .toStdString();
}

// The frame of a window once the window manager has framed it (the frame
// holds the window: a frame just made is a pixel wide), the frame
// lies inside the screen and the window is where the program has it (no
// move or resize of the program's is on its way); as it stands at the end
// of the wait when that never comes, which fails the test naming the
// window.
QRect frameWhenInside(const QWidget* window, const char* what)
{
    QRect frame;
    const bool inside = waitFor(
        [&] {
            frame = wm::frameOnScreen(window);
            const QRect inner = wm::widgetOnScreen(window);
            return !frame.isNull() && screenArea().contains(frame) && frame.contains(inner) && inner == window->geometry();
        },
        10000);
    if (!inside)
        ADD_FAILURE() << what << ": the frame on the screen " << describe(frame) << ", the window "
                      << describe(wm::widgetOnScreen(window)) << ", as the program has it "
                      << describe(window->geometry());
    return frame;
}

TRect stored(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// The program's windows, created in its order after the main window.
struct ProgramWindows {
    std::unique_ptr<TFormOptions> options = std::make_unique<TFormOptions>();
    std::unique_ptr<TformClassMapping> classMapping = std::make_unique<TformClassMapping>();
    std::unique_ptr<TFormProjectView> projectView = std::make_unique<TFormProjectView>();
    std::unique_ptr<TFormSelectItem> selectItem = std::make_unique<TFormSelectItem>();
    std::unique_ptr<TFormViewExpressions> expressions = std::make_unique<TFormViewExpressions>();
    std::unique_ptr<TformValueList> valueList = std::make_unique<TformValueList>();
    ProgramWindows()
    {
        FormOptions = options.get();
        formClassMapping = classMapping.get();
        FormProjectView = projectView.get();
        FormSelectItem = selectItem.get();
        FormViewExpressions = expressions.get();
        formValueList = valueList.get();
    }
    ~ProgramWindows()
    {
        FormOptions = nullptr;
        formClassMapping = nullptr;
        FormProjectView = nullptr;
        FormSelectItem = nullptr;
        FormViewExpressions = nullptr;
        formValueList = nullptr;
    }
};

// Chooses an entry of a main menu with the keyboard: Alt and the menu's
// letter, the arrows down to the entry, Return.
void chooseFromMenu(TFormMain& win, Qt::Key menuLetter, int entry)
{
    win.activateWindow();
    ASSERT_TRUE(waitFor([&] { return win.isActiveWindow(); }));
    QTest::keyClick(&win, menuLetter, Qt::AltModifier);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    for (int i = 0; i < entry; ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
}

} // namespace

// Placements kept on a 1920 x 1200 screen, some reaching past its edges,
// come back inside this screen, frame and title bar included: the main
// window while the first start's options dialog is open, that dialog, the
// tool windows shown again, and Select Item with its Ok and cancel buttons.
TEST(WindowPlacement, PlacementsFromALargerScreenComeBackInsideThisOne)
{
    QFile::remove(casehelpers::GetConfigurationFilePath());
    TConfiguration conf;
    conf.posMain = stored(0, 0, 1920, 1200);
    conf.posOptions = stored(600, 380, 1280, 800);
    conf.posSelectItem = stored(300, 150, 800, 1000);
    conf.posClassMapping = stored(1400, 900, 500, 280);
    conf.posValueList = stored(-300, 700, 700, 450);
    conf.posProjectView = stored(200, 0, 800, 1100);
    conf.posViewExpressions = stored(900, 50, 732, 1100);
    conf.visibleClassMapping = conf.visibleValueList = conf.visibleProjectView = conf.visibleViewExpressions = true;
    conf.SaveToFile(casehelpers::GetConfigurationFilePath());
    // The options dialog becomes the main window's child: it goes first.
    std::unique_ptr<TFormMain> win;
    ProgramWindows windows;

    // The login was never confirmed: the options dialog opens at the start,
    // over the main window.
    QRect mainFrame, optionsFrame;
    win = std::make_unique<TFormMain>();
    acceptNextDialog([&](QDialog* options) {
        optionsFrame = frameWhenInside(options, "options");
        mainFrame = frameWhenInside(win.get(), "main window");
    });
    win->show();
    ASSERT_TRUE(waitFor([&] { return !optionsFrame.isNull(); }, 20000));
    EXPECT_TRUE(screenArea().contains(mainFrame)) << "main window: " << describe(mainFrame);
    EXPECT_TRUE(screenArea().contains(optionsFrame)) << "options: " << describe(optionsFrame);

    const struct {
        const char* what;
        QWidget* window;
    } toolWindows[] = {
        {"class mapping", windows.classMapping.get()},
        {"value list", windows.valueList.get()},
        {"project data", windows.projectView.get()},
        {"expressions viewer", windows.expressions.get()},
    };
    for (const auto& w : toolWindows) {
        EXPECT_TRUE(w.window->isVisible()) << w.what;
        const QRect frame = frameWhenInside(w.window, w.what);
        EXPECT_TRUE(screenArea().contains(frame)) << w.what << ": " << describe(frame);
    }

    // Select Item: its Ok and cancel buttons are on the screen.
    QRect selectFrame;
    std::vector<std::pair<QString, QRect>> buttons;
    acceptNextDialog([&](QDialog* select) {
        selectFrame = frameWhenInside(select, "select item");
        // The dialog's layout follows its new size a moment after the frame.
        waitFor(
            [&] {
                buttons.clear();
                for (QPushButton* b : select->findChildren<QPushButton*>())
                    if (b->text() == QLatin1String("Ok") || b->text() == QLatin1String("cancel"))
                        buttons.emplace_back(b->text(), wm::widgetOnScreen(b));
                return std::all_of(buttons.begin(), buttons.end(),
                                   [](const auto& b) { return screenArea().contains(b.second); });
            },
            10000);
    });
    win->toolBox()->setCurrentIndex(3);
    auto* select = win->findChild<QPushButton*>(QStringLiteral("btnSelectItem"));
    ASSERT_NE(select, nullptr);
    select->setFocus();
    QTest::keyClick(select, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !selectFrame.isNull(); }, 20000));
    EXPECT_TRUE(screenArea().contains(selectFrame)) << "select item: " << describe(selectFrame);
    ASSERT_EQ(buttons.size(), 2u);
    for (const auto& [text, rect] : buttons)
        EXPECT_TRUE(screenArea().contains(rect)) << text.toStdString() << ": " << describe(rect);
    QFile::remove(casehelpers::GetConfigurationFilePath());
}

// A tool window made larger than the screen while it stays open is fitted
// into the screen again when it is shown again from the View menu.
struct ViewMenuTest : MainWindowTest {
    std::unique_ptr<TFormProjectView> projectView = std::make_unique<TFormProjectView>();
    void SetUp() override
    {
        FormProjectView = projectView.get();
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        FormProjectView = nullptr;
        projectView.reset();
        MainWindowTest::TearDown();
    }
};

TEST_F(ViewMenuTest, AToolWindowShownAgainFromTheViewMenuIsFittedAgain)
{
    ASSERT_FALSE(frameWhenInside(win.get(), "main window").isNull());
    QWidget* projectData = projectView.get();
    chooseFromMenu(*win, Qt::Key_V, 0);  // View, Project Data...
    ASSERT_TRUE(waitFor([&] { return projectData->isVisible(); }));
    EXPECT_TRUE(screenArea().contains(frameWhenInside(projectData, "project data")));

    // (A fit still on its way when the user resizes undoes the resize: the
    // user resizes again until it holds.)
    ASSERT_TRUE(waitFor([&] {
        const bool resized = projectData->width() == 5000 && wm::frameOnScreen(projectData).width() > 5000;
        if (!resized && screenArea().contains(wm::frameOnScreen(projectData)))
            wm::resizeAsUser(projectData, 5000, 4000);
        return resized;
    })) << describe(wm::frameOnScreen(projectData));
    chooseFromMenu(*win, Qt::Key_V, 0);
    const QRect frame = frameWhenInside(projectData, "project data shown again");
    EXPECT_TRUE(screenArea().contains(frame)) << describe(frame);
}

// A tool window with no saved place opens where the main window's menus
// and tool bar stay in sight: the tool window stays above the main window,
// so what it covers cannot be reached until it is dragged away.
TEST_F(ViewMenuTest, AToolWindowsFirstPlaceLeavesTheMenusAndToolBarInSight)
{
    ASSERT_FALSE(frameWhenInside(win.get(), "main window").isNull());
    QWidget* projectData = projectView.get();
    chooseFromMenu(*win, Qt::Key_V, 0);  // View, Project Data...
    ASSERT_TRUE(waitFor([&] { return projectData->isVisible(); }));
    const QRect frame = frameWhenInside(projectData, "project data");
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(screenArea().contains(frame)) << describe(frame);
    const struct {
        const char* name;
        const QWidget* widget;
    } bars[] = {{"menu bar", win->menuBar()}, {"tool bar", win->findChild<QToolBar*>()}};
    for (const auto& bar : bars) {
        ASSERT_NE(bar.widget, nullptr) << bar.name;
        const QRect shown = wm::widgetOnScreen(bar.widget);
        EXPECT_FALSE(frame.intersects(shown)) << "project data " << describe(frame) << " covers the " << bar.name << " "
                                              << describe(shown);
    }
}

// A tool window that was never shown has no place of its own to keep: after
// the program was closed and started again, its first showing still leaves
// the main window's menus and tool bar in sight.
TEST_F(ViewMenuTest, AToolWindowNeverShownGetsItsFirstPlaceAfterARestart)
{
    ASSERT_FALSE(frameWhenInside(win.get(), "main window").isNull());
    ASSERT_TRUE(win->close());
    win.reset();
    // The program starts again with windows of its own.
    FormProjectView = nullptr;
    projectView = std::make_unique<TFormProjectView>();
    FormProjectView = projectView.get();
    openWindow();
    ASSERT_FALSE(frameWhenInside(win.get(), "main window started again").isNull());
    QWidget* projectData = projectView.get();
    chooseFromMenu(*win, Qt::Key_V, 0);  // View, Project Data...
    ASSERT_TRUE(waitFor([&] { return projectData->isVisible(); }));
    const QRect frame = frameWhenInside(projectData, "project data");
    ASSERT_FALSE(frame.isNull());
    const struct {
        const char* name;
        const QWidget* widget;
    } bars[] = {{"menu bar", win->menuBar()}, {"tool bar", win->findChild<QToolBar*>()}};
    for (const auto& bar : bars) {
        ASSERT_NE(bar.widget, nullptr) << bar.name;
        const QRect shown = wm::widgetOnScreen(bar.widget);
        EXPECT_FALSE(frame.intersects(shown)) << "project data " << describe(frame) << " covers the " << bar.name << " "
                                              << describe(shown);
    }
}

// A window the window manager frames anew while it is open (the frame's
// decorations taken away and given back, as a late frame comes) is fitted
// into the screen again: its frame, grown past the screen's bottom edge, is
// moved back inside.
TEST_F(ViewMenuTest, AToolWindowFramedAnewWhileOpenIsFittedAgain)
{
    ASSERT_FALSE(frameWhenInside(win.get(), "main window").isNull());
    QWidget* projectData = projectView.get();
    chooseFromMenu(*win, Qt::Key_V, 0);  // View, Project Data...
    ASSERT_TRUE(waitFor([&] { return projectData->isVisible(); }));
    const QRect framed = frameWhenInside(projectData, "project data");
    ASSERT_FALSE(framed.isNull());

    // Without decorations, the window's frame to the screen's bottom edge.
    // (openbox may drop a change of the decorations that comes while it
    // deals with another: the user asks again until it shows.)
    // Decorated is a frame taller than the window by a title bar (the
    // window's own height may change meanwhile, as the frame is fitted).
    auto decorate = [&](bool decorated) {
        return waitFor([&] {
            const int extra = wm::frameOnScreen(projectData).height() - wm::widgetOnScreen(projectData).height();
            const bool shown = (extra > 10) == decorated;
            if (!shown)
                wm::decorateAsUser(projectData, decorated);
            return shown;
        });
    };
    ASSERT_TRUE(decorate(false)) << "project data kept its decorations: " << describe(wm::frameOnScreen(projectData));
    const QRect bare = wm::frameOnScreen(projectData);
    const QPoint inFrame = wm::widgetOnScreen(projectData).topLeft() - bare.topLeft();
    wm::moveAsUser(projectData, QPoint(bare.x(), screenArea().height() - bare.height()) + inFrame);
    ASSERT_TRUE(waitFor([&] { return wm::frameOnScreen(projectData).bottom() == screenArea().bottom(); }))
        << "project data not moved down: " << describe(wm::frameOnScreen(projectData));

    // The decorations back: the frame grows past the bottom edge, and comes
    // back inside.
    ASSERT_TRUE(decorate(true)) << "project data not decorated again: " << describe(wm::frameOnScreen(projectData)) << ", framed at first "
        << describe(framed);
    const QRect frame = frameWhenInside(projectData, "project data framed anew");
    EXPECT_TRUE(screenArea().contains(frame)) << describe(frame);
}

namespace {

// The main window's menu bar and tool bar on the screen, as the X server
// holds them.
std::vector<std::pair<const char*, QRect>> mainBarsOnScreen(TFormMain& win)
{
    std::vector<std::pair<const char*, QRect>> bars;
    bars.emplace_back("menu bar", wm::widgetOnScreen(win.menuBar()));
    for (const QToolBar* bar : win.findChildren<QToolBar*>())
        if (bar->isVisible())
            bars.emplace_back("tool bar", wm::widgetOnScreen(bar));
    return bars;
}

// Waits until the window's frame has settled inside the screen clear of the
// main window's menu bar and tool bar (the window where the program has
// it); fails naming the window and what it covers when that never comes.
void expectBarsInSight(TFormMain& win, const QWidget* window, const char* what)
{
    QRect frame;
    std::vector<std::pair<const char*, QRect>> bars;
    auto covered = [&] {
        for (const auto& [name, rect] : bars)
            if (frame.intersects(rect))
                return true;
        return false;
    };
    const bool clear = waitFor(
        [&] {
            frame = wm::frameOnScreen(window);
            bars = mainBarsOnScreen(win);
            const QRect inner = wm::widgetOnScreen(window);
            return !frame.isNull() && screenArea().contains(frame) && frame.contains(inner)
                   && inner == window->geometry() && !covered();
        },
        10000);
    if (clear)
        return;
    std::string covers;
    for (const auto& [name, rect] : bars)
        if (frame.intersects(rect))
            covers += std::string(" the ") + name + " " + describe(rect);
    ADD_FAILURE() << what << ": the frame on the screen " << describe(frame)
                  << (covers.empty() ? std::string(" never settled inside the screen") : " covers" + covers);
}

} // namespace

// Every window the program opens leaves the main window's menu bar and tool
// bar in sight, at a place kept on a 1920 x 1200 screen (at the top edge,
// past it, or below the bars) as at its first place: the options dialog at
// the first start, the tool windows shown again, Select Item, the audit
// script info window of Run IsComplete, Watch Properties, and Load
// Project's dialog centred over a main window smaller than it.
TEST(WindowPlacement, EveryWindowLeavesTheMainWindowsMenusAndToolBarInSight)
{
    QFile::remove(casehelpers::GetConfigurationFilePath());
    TConfiguration conf;
    conf.posMain = stored(0, 0, 1920, 1200);
    conf.posOptions = stored(100, 0, 1280, 800);
    conf.posSelectItem = stored(300, -20, 800, 1000);
    conf.posClassMapping = stored(1400, 10, 500, 280);
    conf.posValueList = stored(-300, -60, 700, 450);
    conf.posProjectView = stored(128, 0, 800, 1100);
    conf.posViewExpressions = stored(900, 50, 732, 1100);
    conf.visibleClassMapping = conf.visibleValueList = conf.visibleProjectView = conf.visibleViewExpressions = true;
    conf.SaveToFile(casehelpers::GetConfigurationFilePath());
    // The options dialog becomes the main window's child: it goes first.
    std::unique_ptr<TFormMain> win;
    ProgramWindows windows;
    PrepareAuditScriptWebEngineEnvironment();
    ide::DeferredAuditScriptInfo info;
    FrmAuditScriptInfo = &info;

    bool optionsSeen = false;
    win = std::make_unique<TFormMain>();
    acceptNextDialog([&](QDialog* options) {
        frameWhenInside(win.get(), "main window");
        expectBarsInSight(*win, options, "options (saved place)");
        optionsSeen = true;
    });
    win->show();
    ASSERT_TRUE(waitFor([&] { return optionsSeen; }, 20000));
    ASSERT_FALSE(frameWhenInside(win.get(), "main window").isNull());

    const struct {
        const char* what;
        QWidget* window;
    } toolWindows[] = {
        {"class mapping (saved place)", windows.classMapping.get()},
        {"value list (saved place)", windows.valueList.get()},
        {"project data (saved place)", windows.projectView.get()},
        {"expressions viewer (saved place)", windows.expressions.get()},
    };
    for (const auto& w : toolWindows) {
        EXPECT_TRUE(w.window->isVisible()) << w.what;
        expectBarsInSight(*win, w.window, w.what);
    }

    // Select Item, from the tool box's button.
    bool selectSeen = false;
    acceptNextDialog([&](QDialog* select) {
        expectBarsInSight(*win, select, "select item (saved place)");
        selectSeen = true;
    });
    win->toolBox()->setCurrentIndex(3);
    auto* selectButton = win->findChild<QPushButton*>(QStringLiteral("btnSelectItem"));
    ASSERT_NE(selectButton, nullptr);
    selectButton->setFocus();
    QTest::keyClick(selectButton, Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return selectSeen; }, 20000));

    // The info window Run IsComplete opens (its first place).
    ASSERT_TRUE(win->LoadProject(exampleProject()));
    ModalAnswer box;
    answerNextBox(QMessageBox::Ok, &box);
    win->execute(QStringLiteral("acRunIsComplete"));
    ASSERT_FALSE(box.seen) << box.text.toStdString();
    ASSERT_NE(info.window(), nullptr);
    ASSERT_TRUE(waitFor([&] { return info.widget()->isVisible(); }, 20000));
    expectBarsInSight(*win, info.widget(), "audit script info (first place)");

    // Watch Properties, from Add watch (its first place), answered with
    // Escape.
    bool watchSeen = false;
    auto* watcher = new QTimer(qApp);
    QObject::connect(watcher, &QTimer::timeout, watcher, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || watchSeen)
            return;
        watchSeen = true;
        expectBarsInSight(*win, dialog, "watch properties (first place)");
        dialog->reject();
    });
    watcher->start(10);
    win->execute(QStringLiteral("acAddWatch"));
    EXPECT_TRUE(waitFor([&] { return watchSeen; }, 20000)) << "Watch Properties never came";
    delete watcher;

    // A dialog larger than the main window, centred over it: Load
    // Project's, over a main window the user made small at the screen's
    // top (the platform keeps a dialog centred so inside the screen).
    info.widget()->close();
    // (As small as it goes.)
    ASSERT_TRUE(waitFor([&] {
        const bool small = win->width() < 560 && wm::widgetOnScreen(win.get()).size() == win->size();
        if (!small)
            wm::resizeAsUser(win.get(), 1, 1);
        return small;
    })) << "main window: " << describe(wm::frameOnScreen(win.get()));
    bool loadSeen = false;
    watcher = new QTimer(qApp);
    QObject::connect(watcher, &QTimer::timeout, watcher, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || loadSeen)
            return;
        loadSeen = true;
        expectBarsInSight(*win, dialog, "load project (over a small main window)");
        dialog->reject();
    });
    watcher->start(10);
    win->execute(QStringLiteral("acFileLoadProject"));
    EXPECT_TRUE(waitFor([&] { return loadSeen; }, 20000)) << "Load Project never came";
    delete watcher;

    FrmAuditScriptInfo = nullptr;
    QFile::remove(casehelpers::GetConfigurationFilePath());
}

// The main window's menus open where the user opened them, right under
// their titles in the menu bar, over the tool bar and the windows below:
// the rule that keeps windows clear of the bars is for windows, not for
// menus.
TEST_F(ViewMenuTest, TheMenusOpenUnderTheirTitles)
{
    ASSERT_FALSE(frameWhenInside(win.get(), "main window").isNull());
    wm::activateAsUser(win.get());
    ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
    QMenuBar* bar = win->menuBar();
    const QWidget* tools = win->findChild<QToolBar*>();
    ASSERT_NE(tools, nullptr);
    const struct {
        const char* title;
        quint32 letter;
    } menus[] = {{"File", 'f'}, {"View", 'v'}};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.title);
        QAction* title = nullptr;
        for (QAction* a : bar->actions())
            if (a->text().remove(u'&') == QLatin1String(m.title))
                title = a;
        ASSERT_NE(title, nullptr);
        wm::typeAsUser({{m.letter, false, false, true}});
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu == title->menu() && !wm::widgetOnScreen(menu).isNull();
        }));
        // Where the X server has it: its corner at the title's bottom left.
        const QRect titleOnScreen = QRect(bar->mapToGlobal(bar->actionGeometry(title).topLeft()), bar->actionGeometry(title).size());
        QRect shown;
        EXPECT_TRUE(waitFor([&] {
            shown = wm::widgetOnScreen(menu);
            return std::abs(shown.top() - (titleOnScreen.bottom() + 1)) <= 2 && std::abs(shown.left() - titleOnScreen.left()) <= 2;
        }, 2000)) << "the menu at " << describe(shown) << ", its title at " << describe(titleOnScreen);
        EXPECT_LE(shown.top(), wm::widgetOnScreen(tools).top()) << describe(shown);
        wm::typeAsUser({{0xff1b}});   // Escape
        ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }));
    }
}
