// Tool windows beside the main window as the window manager treats them, as
// windows the main window owns: above it at every click into it or on its
// frame, minimised and back with it, and each minimised on its own.
#include "ide_main/main_fixture.h"
#include "window_system.h"

#include "domain/case_helpers.h"
#include "domain/models/script_expressions.h"
#include "ide/expressions_viewer.h"
#include "ide/import_window.h"
#include "ide/project_view_window.h"

#include <QAction>
#include <QMessageBox>
#include <QFile>
#include <algorithm>

using namespace idetest;

namespace {

// The main window with the project data window and the expressions viewer
// open beside it.
struct ToolWindowsTest : MainWindowTest {
    std::unique_ptr<TFormProjectView> projectView = std::make_unique<TFormProjectView>();
    std::unique_ptr<TFormViewExpressions> expressions = std::make_unique<TFormViewExpressions>();
    std::unique_ptr<TFormImportFromDatabase> import = std::make_unique<TFormImportFromDatabase>();

    void SetUp() override
    {
        FormProjectView = projectView.get();
        FormViewExpressions = expressions.get();
        FormImportFromDatabase = import.get();
        MainWindowTest::SetUp();
        ASSERT_TRUE(waitFor([&] { return !wm::frameOnScreen(win.get()).isNull(); }));
        win->action(QStringLiteral("acViewProjectView"))->trigger();
        win->action(QStringLiteral("acFileImportFromDatabase"))->trigger();
        expressions->item = std::make_unique<Expressions>();
        expressions->Present();
        // Each framed, fitted into the screen and exposed (a window asks to
        // be activated when it is first exposed), then set beside the
        // others, below the main window's title bar.
        int x = 0;
        for (QWidget* w : toolWindows()) {
            ASSERT_TRUE(waitFor([&] {
                const QRect frame = wm::frameOnScreen(w);
                const QRect inner = wm::widgetOnScreen(w);
                return !frame.isNull() && QRect(QPoint(0, 0), wm::screenSize()).contains(frame) && frame.contains(inner)
                       && inner == w->geometry() && w->windowHandle()->isExposed();
            })) << w->windowTitle().toStdString() << " not shown inside the screen: " << text(wm::frameOnScreen(w));
            w->resize(220, 220);
            w->move(x, 120);
            x += 260;
        }
        for (QWidget* w : toolWindows()) {
            ASSERT_TRUE(waitFor([&] { return wm::widgetOnScreen(w) == w->geometry(); }))
                << w->windowTitle().toStdString() << " not placed: the window on the screen "
                << text(wm::widgetOnScreen(w)) << ", as the program has it " << text(w->geometry());
        }
    }
    void TearDown() override
    {
        FormProjectView = nullptr;
        FormViewExpressions = nullptr;
        FormImportFromDatabase = nullptr;
        projectView.reset();
        expressions.reset();
        import.reset();
        MainWindowTest::TearDown();
    }
    std::vector<QWidget*> toolWindows() { return {projectView.get(), expressions.get(), import.get()}; }
    static std::string text(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }
    // The position of a window in the window manager's stacking order (-1
    // when it is not in it).
    static int stackingPosition(const QWidget* w)
    {
        const std::vector<quint32> order = wm::stacking();
        const auto at = std::find(order.begin(), order.end(), quint32(w->winId()));
        return at == order.end() ? -1 : int(at - order.begin());
    }
    // Whether each of the windows is shown above the main window.
    bool above(const std::vector<QWidget*>& windows)
    {
        const int main = stackingPosition(win.get());
        return main >= 0 && std::all_of(windows.begin(), windows.end(), [main](const QWidget* w) {
                   return !wm::minimised(w) && stackingPosition(w) > main;
               });
    }
};

} // namespace

// Minimising a tool window through the window manager minimises it alone;
// the main window and the other tool windows stay.
TEST_F(ToolWindowsTest, MinimisingAToolWindowMinimisesOnlyIt)
{
    for (QWidget* w : toolWindows()) {
        SCOPED_TRACE(w->windowTitle().toStdString());
        w->showMinimized();
        ASSERT_TRUE(waitFor([&] { return wm::minimised(w); }));
        EXPECT_FALSE(wm::minimised(win.get()));
        for (QWidget* other : toolWindows())
            if (other != w) {
                EXPECT_FALSE(wm::minimised(other)) << other->windowTitle().toStdString();
            }
        w->showNormal();
        ASSERT_TRUE(waitFor([&] { return !wm::minimised(w) && !wm::frameOnScreen(w).isNull(); }));
    }
}

// The main window made active again (the window manager raises it, as at a
// click into it) does not hide the tool windows: they stay above it.
TEST_F(ToolWindowsTest, ToolWindowsStayAboveTheMainWindowWhenItIsActivated)
{
    wm::activateAsUser(win.get());
    ASSERT_TRUE(waitFor([&] { return wm::activeWindow() == quint32(win->winId()); }));
    const std::vector<QWidget*> tools = toolWindows();
    const bool above = waitFor([&] {
        const int main = stackingPosition(win.get());
        return main >= 0
               && std::all_of(tools.begin(), tools.end(), [main](const QWidget* w) { return stackingPosition(w) > main; });
    });
    EXPECT_TRUE(above);
    EXPECT_EQ(wm::activeWindow(), quint32(win->winId()));
}

// Clicks on the main window while it is active already: the window manager
// raises it and no activation follows. The tool windows come up above it
// again each time, and the main window keeps the focus.
TEST_F(ToolWindowsTest, ClicksOnTheActiveMainWindowKeepTheToolWindowsAboveIt)
{
    wm::activateAsUser(win.get());
    ASSERT_TRUE(waitFor([&] { return wm::activeWindow() == quint32(win->winId()) && above(toolWindows()); }));
    const std::vector<QWidget*> tools = toolWindows();
    auto uncovered = [&tools](const QPoint p) {
        return std::none_of(tools.begin(), tools.end(), [p](const QWidget* w) { return wm::frameOnScreen(w).contains(p); });
    };
    // A point of the log pane that no tool window covers, and one on the
    // main window's title bar, read when the window manager has framed the
    // main window and the layout has settled.
    QPoint inLog, onTitle;
    const bool found = waitFor([&] {
        const QRect log = wm::widgetOnScreen(win->logPane());
        inLog = QPoint();
        for (const QPoint p : {log.center(), QPoint(log.right() - 20, log.bottom() - 20), QPoint(log.left() + 20, log.bottom() - 20)})
            if (!log.isEmpty() && uncovered(p)) {
                inLog = p;
                break;
            }
        const QRect frame = wm::frameOnScreen(win.get());
        const QRect inner = wm::widgetOnScreen(win.get());
        onTitle = QPoint(frame.center().x(), frame.top() + (inner.top() - frame.top()) / 2);
        return !inLog.isNull() && inner.top() - frame.top() > 10 && uncovered(onTitle);
    });
    ASSERT_TRUE(found) << "no point of the log pane or the title bar is free of the tool windows: log pane "
                       << text(wm::widgetOnScreen(win->logPane())) << ", main frame " << text(wm::frameOnScreen(win.get()));
    // The title bar and the pane in turn (two clicks in a row on the title
    // bar would be a double click, which maximises).
    const struct {
        const char* name;
        QPoint at;
    } clicks[] = {{"title bar", onTitle}, {"log pane", inLog}, {"title bar again", onTitle}, {"log pane again", inLog}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.name);
        wm::clickAsUser(click.at);
        // The window manager has raised the main window; the program puts
        // the tool windows back with the little processor time it needs.
        ASSERT_TRUE(wm::syncWithWindowManager());
        EXPECT_TRUE(waitFor([&] { return above(tools); }, 1000));
        EXPECT_TRUE(waitFor([&] { return wm::activeWindow() == quint32(win->winId()); }, 1000))
            << "active: \"" << wm::windowTitle(wm::activeWindow()).toStdString() << "\" after a click at "
            << click.at.x() << "," << click.at.y() << "; main window's frame " << text(wm::frameOnScreen(win.get()))
            << ", tool windows " << text(wm::frameOnScreen(projectView.get())) << " / "
            << text(wm::frameOnScreen(expressions.get())) << " / " << text(wm::frameOnScreen(import.get()));
    }
}

// Minimising the main window minimises the tool windows with it; when it
// comes back, they come back above it, but one that was minimised on its
// own before stays minimised.
TEST_F(ToolWindowsTest, ToolWindowsAreMinimisedWithTheMainWindowAndComeBackWithIt)
{
    QWidget* alone = import.get();
    const std::vector<QWidget*> others = {projectView.get(), expressions.get()};
    alone->showMinimized();
    ASSERT_TRUE(waitFor([&] { return wm::minimised(alone); }));
    wm::minimiseAsUser(win.get());
    ASSERT_TRUE(waitFor([&] {
        return wm::minimised(win.get())
               && std::all_of(others.begin(), others.end(), [](const QWidget* w) { return wm::minimised(w); });
    }));
    wm::activateAsUser(win.get());
    EXPECT_TRUE(waitFor([&] { return !wm::minimised(win.get()) && above(others); }));
    ASSERT_TRUE(wm::syncWithWindowManager());
    EXPECT_TRUE(wm::minimised(alone));
    EXPECT_TRUE(waitFor([&] { return wm::activeWindow() == quint32(win->winId()); }, 1000));
}

// A modal dialog over the main window stays above the tool windows when
// the main window is clicked (the window manager raises the dialog's owner
// with it: the pair stays on top, and is not fought over), and the tool
// windows come back above the main window when the dialog closes.
TEST_F(ToolWindowsTest, ADialogOverTheMainWindowStaysAboveTheToolWindows)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"), QMessageBox::Yes,
                    win.get());
    box.setWindowModality(Qt::WindowModal);
    box.show();
    ASSERT_TRUE(waitFor([&] { return !wm::frameOnScreen(&box).isNull() && stackingPosition(&box) >= 0; }));
    const QRect frame = wm::frameOnScreen(win.get());
    wm::clickAsUser(QPoint(frame.left() + 40, frame.top() + (wm::widgetOnScreen(win.get()).top() - frame.top()) / 2));
    ASSERT_TRUE(wm::syncWithWindowManager());
    const std::vector<QWidget*> tools = toolWindows();
    auto dialogOnTop = [&] {
        const int dialog = stackingPosition(&box);
        return dialog > stackingPosition(win.get())
               && std::all_of(tools.begin(), tools.end(), [dialog](const QWidget* w) { return stackingPosition(w) < dialog; });
    };
    EXPECT_TRUE(waitFor(dialogOnTop, 1000));
    // The order settles: a few more rounds of the event loop change nothing.
    const std::vector<quint32> settled = wm::stacking();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(wm::syncWithWindowManager());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(wm::stacking(), settled);
    EXPECT_TRUE(dialogOnTop());
    box.close();
    EXPECT_TRUE(waitFor([&] { return above(tools); }, 1000));
}
