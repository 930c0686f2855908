// A form script debugged as an author does it, with the keyboard alone:
// keys typed through the X server (xdotool) to the window the window
// manager gave the focus, the main window's or the modal form's.
#include "ide_main/form_script_fixture.h"
#include "window_system.h"

#include <QProcess>
#include <vector>

using namespace formscript;

namespace {

// Keys typed on the keyboard, one after the other (xdotool's names:
// "F9", "ctrl+F2", "space").
int typing = 0;
void typeKeys(const QStringList& keys)
{
    auto* typing = new QProcess(qApp);
    ++::typing;
    QObject::connect(typing, &QProcess::finished, typing, [typing] {
        --::typing;
        typing->deleteLater();
    });
    typing->start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys);
}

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
    void TearDown() override
    {
        // No key of this test reaches the next one.
        EXPECT_TRUE(waitFor([] { return typing == 0; }));
        FormScriptTest::TearDown();
    }
};

} // namespace

TEST_F(FormScriptKeys, AFormScriptStopsAtABreakpointAndStepsWithRealKeys)
{
    // The caret to line 8 (Count;) and a breakpoint there.
    QStringList toLine{QStringLiteral("ctrl+Home")};
    for (int i = 0; i < 8; ++i)
        toLine << QStringLiteral("Down");
    typeKeys(toLine << QStringLiteral("F5"));
    ASSERT_TRUE(waitFor([&] { return memo().BreakPoint(8); }));

    // F9 shows the form; Space presses Button1, whose routine stops at the
    // breakpoint; F7 steps into Count, F8 over its line, F9 goes on; Tab
    // and Space press OK.
    std::vector<int> lines;
    userSteps.push_back({formHasKeys, [] { typeKeys({QStringLiteral("space")}); }});
    for (const auto& [line, key] : std::vector<std::pair<int, const char*>>{{8, "F7"}, {4, "F8"}, {5, "F9"}})
        userSteps.push_back({pausedAt(line), [&lines, this, key = key] {
                                 lines.push_back(memo().ActiveLine());
                                 typeKeys({QString::fromLatin1(key)});
                             }});
    QString caption;
    userSteps.push_back({[] { return !formButton("Button1") || (formHasKeys() && formButton("Button1")->text() == u"Clicked 1"); },
                         [&caption] {
                             caption = formButton("Button1")->text();
                             typeKeys({QStringLiteral("Tab"), QStringLiteral("space")});
                         }});
    run([] { typeKeys({QStringLiteral("F9")}); });
    EXPECT_TRUE(userSteps.empty());
    EXPECT_EQ(lines, (std::vector<int>{8, 4, 5}));
    EXPECT_EQ(caption, QStringLiteral("Clicked 1"));
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Result 1"))) << logLines(*win).join(u'\n').toStdString();
    EXPECT_EQ(shownForm(), nullptr);

    // Ctrl+F2 in the paused form ends the run, and the form goes.
    ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
    userSteps.push_back({formHasKeys, [] { typeKeys({QStringLiteral("space")}); }});
    userSteps.push_back({pausedAt(8), [] { typeKeys({QStringLiteral("ctrl+F2")}); }});
    run([] { typeKeys({QStringLiteral("F9")}); });
    EXPECT_TRUE(userSteps.empty());
    EXPECT_FALSE(win->scripter()->Running());
    EXPECT_EQ(shownForm(), nullptr);
    EXPECT_EQ(memo().ActiveLine(), -1);
    EXPECT_FALSE(logLines(*win).join(u'\n').contains(QStringLiteral("Result"))) << logLines(*win).join(u'\n').toStdString();
}
