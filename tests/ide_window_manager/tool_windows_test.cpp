// Tool windows beside the main window as the window manager treats them:
// minimised on their own, and above the main window when it is clicked.
#include "ide_main/main_fixture.h"
#include "window_system.h"

#include "domain/case_helpers.h"
#include "domain/models/script_expressions.h"
#include "ide/expressions_viewer.h"
#include "ide/import_window.h"
#include "ide/project_view_window.h"

#include <QAction>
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
        // Each framed and exposed (a window asks to be activated when it is
        // first exposed), then set beside the others.
        int x = 0;
        for (QWidget* w : toolWindows()) {
            ASSERT_TRUE(waitFor([&] { return !wm::frameOnScreen(w).isNull() && w->windowHandle()->isExposed(); }));
            w->resize(220, 220);
            w->move(x, 0);
            x += 260;
        }
        for (QWidget* w : toolWindows())
            ASSERT_TRUE(waitFor([&] { return wm::frameOnScreen(w) == w->frameGeometry(); }));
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
    // The position of a window in the window manager's stacking order (-1
    // when it is not in it).
    static int stackingPosition(const QWidget* w)
    {
        const std::vector<quint32> order = wm::stacking();
        const auto at = std::find(order.begin(), order.end(), quint32(w->winId()));
        return at == order.end() ? -1 : int(at - order.begin());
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
