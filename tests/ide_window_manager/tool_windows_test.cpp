// Tool windows beside the main window as the window manager treats them:
// minimised on their own, and above the main window when it is clicked.
#include "ide_main/main_fixture.h"
#include "window_system.h"

#include "domain/case_helpers.h"
#include "domain/models/script_expressions.h"
#include "ide/expressions_viewer.h"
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

    void SetUp() override
    {
        FormProjectView = projectView.get();
        FormViewExpressions = expressions.get();
        MainWindowTest::SetUp();
        ASSERT_TRUE(waitFor([&] { return !wm::frameOnScreen(win.get()).isNull(); }));
        win->action(QStringLiteral("acViewProjectView"))->trigger();
        expressions->item = std::make_unique<Expressions>();
        expressions->Present();
        for (QWidget* w : toolWindows()) {
            ASSERT_TRUE(waitFor([&] { return !wm::frameOnScreen(w).isNull(); }));
            w->resize(300, 300);
        }
        projectView->move(0, 0);
        expressions->move(350, 0);
    }
    void TearDown() override
    {
        FormProjectView = nullptr;
        FormViewExpressions = nullptr;
        projectView.reset();
        expressions.reset();
        MainWindowTest::TearDown();
    }
    std::vector<QWidget*> toolWindows() { return {projectView.get(), expressions.get()}; }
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
// the main window and the other tool window stay.
TEST_F(ToolWindowsTest, MinimisingAToolWindowMinimisesOnlyIt)
{
    projectView->showMinimized();
    ASSERT_TRUE(waitFor([&] { return wm::minimised(projectView.get()); }));
    EXPECT_FALSE(wm::minimised(win.get()));
    EXPECT_FALSE(wm::minimised(expressions.get()));
    EXPECT_FALSE(win->isMinimized());
}

// The main window made active again (the window manager raises it, as at a
// click into it) does not hide the tool windows: they stay above it.
TEST_F(ToolWindowsTest, ToolWindowsStayAboveTheMainWindowWhenItIsActivated)
{
    wm::activateAsUser(win.get());
    ASSERT_TRUE(waitFor([&] { return wm::activeWindow() == quint32(win->winId()); }));
    const bool above = waitFor([&] {
        const int main = stackingPosition(win.get());
        return main >= 0 && stackingPosition(projectView.get()) > main && stackingPosition(expressions.get()) > main;
    });
    EXPECT_TRUE(above);
    EXPECT_EQ(wm::activeWindow(), quint32(win->winId()));
}
