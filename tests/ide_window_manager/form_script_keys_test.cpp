// A form script debugged as an author does it, with the keyboard alone:
// keys typed through the X server (XTest) to the window the window manager
// gave the focus, the main window's or the modal form's.
#include "ide_main/form_script_fixture.h"
#include "window_system.h"

#include <vector>

using namespace formscript;

namespace {

// Keys from the keyboard (X key symbols).
const wm::Key CtrlF2{0xffbf, true}, F5{0xffc2}, F7{0xffc4}, F8{0xffc5}, F9{0xffc6}, Space{0x20}, Tab{0xff09},
    CtrlHome{0xff50, true}, Down{0xff54};
void typeKeys(const std::vector<wm::Key>& keys) { wm::typeAsUser(keys); }

// The modal form has the keyboard, Button1 the focus within it.
bool formHasKeys()
{
    QWidget* form = shownForm();
    return form && form->isActiveWindow() && QApplication::focusWidget() == formButton("Button1");
}

struct FormScriptKeys : FormScriptTest {
    void SetUp() override
    {
        FormScriptTest::SetUp();
        ASSERT_TRUE(waitFor([&] { return !wm::frameOnScreen(win.get()).isNull(); }));
        openProjectWithForm();
        wm::activateAsUser(win.get());
        ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
        editor().setFocus();
    }
};

} // namespace

TEST_F(FormScriptKeys, AFormScriptStopsAtABreakpointAndStepsWithRealKeys)
{
    // The caret to line 8 (Count;) and a breakpoint there.
    std::vector<wm::Key> toLine{CtrlHome};
    toLine.insert(toLine.end(), 8, Down);
    toLine.push_back(F5);
    typeKeys(toLine);
    ASSERT_TRUE(waitFor([&] { return memo().BreakPoint(8); }));

    // F9 shows the form; Space presses Button1, whose routine stops at the
    // breakpoint; F7 steps into Count, F8 over its line, F9 goes on; Tab
    // and Space press OK.
    std::vector<int> lines;
    userSteps.push_back({formHasKeys, [] { typeKeys({Space}); }});
    for (const auto& [line, key] : std::vector<std::pair<int, wm::Key>>{{8, F7}, {4, F8}, {5, F9}})
        userSteps.push_back({pausedAt(line), [&lines, this, key = key] {
                                 lines.push_back(memo().ActiveLine());
                                 typeKeys({key});
                             }});
    QString caption;
    userSteps.push_back({[] { return !formButton("Button1") || (formHasKeys() && formButton("Button1")->text() == u"Clicked 1"); },
                         [&caption] {
                             caption = formButton("Button1")->text();
                             typeKeys({Tab, Space});
                         }});
    run([] { typeKeys({F9}); });
    EXPECT_TRUE(userSteps.empty());
    EXPECT_EQ(lines, (std::vector<int>{8, 4, 5}));
    EXPECT_EQ(caption, QStringLiteral("Clicked 1"));
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Result 1"))) << logLines(*win).join(u'\n').toStdString();
    EXPECT_EQ(shownForm(), nullptr);

    // Ctrl+F2 in the paused form ends the run, and the form goes.
    ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
    userSteps.push_back({formHasKeys, [] { typeKeys({Space}); }});
    userSteps.push_back({pausedAt(8), [] { typeKeys({CtrlF2}); }});
    run([] { typeKeys({F9}); });
    EXPECT_TRUE(userSteps.empty());
    EXPECT_FALSE(win->scripter()->Running());
    EXPECT_EQ(shownForm(), nullptr);
    EXPECT_EQ(memo().ActiveLine(), -1);
    EXPECT_FALSE(logLines(*win).join(u'\n').contains(QStringLiteral("Result"))) << logLines(*win).join(u'\n').toStdString();
}
