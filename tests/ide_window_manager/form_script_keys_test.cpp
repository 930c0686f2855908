// A form script debugged as an author does it, with the keyboard alone:
// keys typed through the X server (XTest) to the window the window manager
// gave the focus, the main window's or the modal form's.
#include "engine/compiler/script.h"
#include "engine/debug/watches.h"
#include "project/project.h"
#include "ide/watch_list.h"
#include "ide_main/form_script_fixture.h"
#include "window_system.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <vector>

using namespace formscript;

namespace {

// Keys from the keyboard (X key symbols).
const wm::Key CtrlF2{0xffbf, true}, F5{0xffc2}, F7{0xffc4}, F8{0xffc5}, F9{0xffc6}, Space{0x20}, Tab{0xff09},
    CtrlHome{0xff50, true}, Down{0xff54}, Return{0xff0d};
void typeKeys(const std::vector<wm::Key>& keys) { wm::typeAsUser(keys); }

// The modal form has the keyboard, Button1 the focus within it.
bool formHasKeys()
{
    QWidget* form = shownForm();
    return form && form->isActiveWindow() && QApplication::focusWidget() == formButton("Button1");
}

// A click of the user's mouse in the middle of a widget.
void clickAsUser(const QWidget* widget)
{
    EXPECT_TRUE(wm::clickAsUser(wm::widgetOnScreen(widget).center())) << "the window manager passed no click on";
}

// A form with a label its routine writes, and a button whose routine never
// ends; the script's globals and the label are watched.
const char* const kLoopFormFile = R"(object DbgForm: TDbgForm
  Caption = 'Debug form'
  ClientWidth = 300
  ClientHeight = 120
  object Button1: TButton
    Left = 8
    Top = 8
    Width = 90
    Caption = 'Count'
    OnClick = Button1Click
  end
  object LoopButton: TButton
    Left = 110
    Top = 8
    Width = 90
    Caption = 'Loop'
    OnClick = LoopButtonClick
  end
  object OkButton: TButton
    Left = 8
    Top = 48
    Width = 90
    Caption = 'OK'
    ModalResult = 1
  end
  object Lbl: TLabel
    Left = 8
    Top = 90
    Caption = 'Label'
  end
end
)";

// Editor lines are 0-based.
const char* const kLoopScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"                          // 0
    "var n, s;\n"                                          // 1
    "procedure Button1Click(Sender);\n"                    // 2
    "begin\n"                                              // 3
    "  n := Button1.Tag + 1;\n"                            // 4
    "  Button1.Tag := n;\n"                                // 5
    "  s := 'clicked ' + IntToStr(n);\n"                   // 6
    "  Lbl.Caption := s;\n"                                // 7
    "end;\n"                                               // 8
    "procedure LoopButtonClick(Sender);\n"                 // 9
    "var i;\n"                                             // 10
    "begin\n"                                              // 11
    "  i := 0;\n"                                          // 12
    "  while True do\n"                                    // 13
    "    i := i + 1;\n"                                    // 14
    "end;\n"                                               // 15
    "procedure Calculate;\n"                               // 16
    "var f;\n"                                             // 17
    "begin\n"                                              // 18
    "  f := TDbgForm.Create(nil);\n"                       // 19
    "  vorn.LogString('Result ' + IntToStr(f.ShowModal));\n" // 20
    "  f.Free;\n"                                          // 21
    "end;\n";                                              // 22

struct FormScriptKeys : FormScriptTest {
    void SetUp() override
    {
        FormScriptTest::SetUp();
        ASSERT_TRUE(waitFor([&] { return !wm::frameOnScreen(win.get()).isNull(); }));
        openProjectWithForm(script(), formFile());
        wm::activateAsUser(win.get());
        ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
        editor().setFocus();
    }
    virtual const char* script() const { return kFormScript; }
    virtual const char* formFile() const { return kFormFile; }

    // The caret to an editor line and a breakpoint there, with the keys.
    void breakpointOn(int line)
    {
        std::vector<wm::Key> keys{CtrlHome};
        keys.insert(keys.end(), size_t(line), Down);
        keys.push_back(F5);
        typeKeys(keys);
        ASSERT_TRUE(waitFor([&] { return memo().BreakPoint(line); }));
    }
    // The run is inside an event routine of the form (its own copy of the
    // script runs), and goes on there.
    bool inEventRoutine()
    {
        TatScript* current = scripter().CurrentScript();
        return scripter().Running() && !scripter().Paused() && current && current->BaseScript() && shownForm();
    }
    QStringList watchValues()
    {
        QStringList v;
        for (int i = 0; i < win->watchList()->topLevelItemCount(); ++i)
            v << win->watchList()->topLevelItem(i)->text(1);
        return v;
    }
};

struct LoopFormKeys : FormScriptKeys {
    const char* script() const override { return kLoopScript; }
    const char* formFile() const override { return kLoopFormFile; }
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

// F7 and F8 pressed in the paused form are the window's own Trace into and
// Step over: the watch list is refreshed where the step stops. F9 there is
// its Run: at once the window shows the run going on (no execution line,
// the step actions off, Pause on), while the form is still up.
TEST_F(LoopFormKeys, StepKeysInThePausedFormRefreshTheWatchesAndF9ShowsTheRunGoingOn)
{
    for (const char* expression : {"n", "s", "Lbl.Caption"})
        win->watchList()->AddWatch()->SetExpression(QString::fromLatin1(expression));
    breakpointOn(6);
    QStringList atLine7, atLine8;
    struct {
        int line = 0;
        bool stepOver = true, traceInto = true, pause = false, run = true;
    } goingOn;
    userSteps.push_back({formHasKeys, [] { typeKeys({Space}); }});
    userSteps.push_back({pausedAt(6), [] { typeKeys({F7}); }});
    userSteps.push_back({pausedAt(7), [&] {
                             atLine7 = watchValues();
                             typeKeys({F8});
                         }});
    userSteps.push_back({pausedAt(8), [&] {
                             atLine8 = watchValues();
                             typeKeys({F9});
                         }});
    userSteps.push_back({[this] { return !paused() && formButton("OkButton"); },
                         [&] {
                             goingOn.line = memo().ActiveLine();
                             goingOn.stepOver = enabled("acStepOver");
                             goingOn.traceInto = enabled("acTraceInto");
                             goingOn.pause = enabled("acPause");
                             goingOn.run = enabled("acRun");
                             clickAsUser(formButton("OkButton"));
                         }});
    run([] { typeKeys({F9}); });
    EXPECT_TRUE(userSteps.empty());
    EXPECT_EQ(atLine7, (QStringList{QStringLiteral("1"), QStringLiteral("clicked 1"), QStringLiteral("Label")}));
    EXPECT_EQ(atLine8, (QStringList{QStringLiteral("1"), QStringLiteral("clicked 1"), QStringLiteral("clicked 1")}));
    EXPECT_EQ(goingOn.line, -1);
    EXPECT_FALSE(goingOn.stepOver);
    EXPECT_FALSE(goingOn.traceInto);
    EXPECT_FALSE(goingOn.run);
    EXPECT_TRUE(goingOn.pause);
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Result 1"))) << logLines(*win).join(u'\n').toStdString();
}

// An event routine that never ends, inside the modal form, is ended as the
// same loop in Calculate is: by Ctrl+F2 in the form, by the tool bar's
// Script reset, by the Debug menu's. The window's actions act meanwhile.
TEST_F(LoopFormKeys, EveryWayOfStoppingEndsAnEventRoutineThatNeverEnds)
{
    auto debugMenu = [this]() -> QMenu* {
        for (QAction* a : win->menuBar()->actions())
            if (a->text() == u"&Debug")
                return a->menu();
        return nullptr;
    };
    // Each way: what the user does, step by step, once the routine loops
    // (the main window brought forward first: the form may cover it).
    using Steps = std::vector<Step>;
    auto bringMainWindowForward = [this] { return Step{[this] { return inEventRoutine(); }, [this] { wm::activateAsUser(win.get()); }}; };
    auto mainWindowActive = [this] { return win->isActiveWindow() && inEventRoutine(); };
    const struct {
        const char* name;
        Steps steps;
    } ways[] = {
        {"Ctrl+F2 in the form", Steps{{[this] { return inEventRoutine(); }, [] { typeKeys({CtrlF2}); }}}},
        {"the tool bar's Script reset",
         Steps{bringMainWindowForward(),
               {mainWindowActive, [this] {
                    clickAsUser(win->findChild<QToolBar*>()->widgetForAction(win->action(QStringLiteral("acReset"))));
                }}}},
        {"the Debug menu's Script reset",
         Steps{bringMainWindowForward(),
               {mainWindowActive,
                [this, debugMenu] {
                    QMenuBar* bar = win->menuBar();
                    EXPECT_TRUE(wm::clickAsUser(wm::widgetOnScreen(bar).topLeft()
                                                + bar->actionGeometry(debugMenu()->menuAction()).center()));
                }},
               {[debugMenu] { return debugMenu()->isVisible() && wm::viewable(debugMenu()); },
                [this, debugMenu] {
                    QMenu* menu = debugMenu();
                    EXPECT_TRUE(wm::clickAsUser(wm::widgetOnScreen(menu).topLeft()
                                                + menu->actionGeometry(win->action(QStringLiteral("acReset"))).center()));
                }}}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
        bool resetOn = false;
        userSteps.push_back({formHasKeys, [] { clickAsUser(formButton("LoopButton")); }});
        userSteps.push_back({[this] { return inEventRoutine(); },
                             [&] { resetOn = enabled("acReset") && enabled("acPause") && !enabled("acRun"); }});
        userSteps.insert(userSteps.end(), way.steps.begin(), way.steps.end());
        run([] { typeKeys({F9}); });
        EXPECT_TRUE(userSteps.empty());
        userSteps.clear();
        EXPECT_TRUE(resetOn);
        EXPECT_FALSE(scripter().Running());
        EXPECT_EQ(shownForm(), nullptr);
        EXPECT_EQ(memo().ActiveLine(), -1);
        EXPECT_FALSE(logLines(*win).join(u'\n').contains(QStringLiteral("Result")))
            << logLines(*win).join(u'\n').toStdString();
        wm::activateAsUser(win.get());
    }
}

// The same routine in a form the script showed modelessly (Calculate has
// ended, the form stays up): Ctrl+F2 in the form ends the run there too,
// and the form stays, as after the tool bar's Script reset.
const char* const kModelessLoopScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"
    "procedure Button1Click(Sender);\n"
    "begin\n"
    "  Lbl.Caption := 'clicked';\n"
    "end;\n"
    "procedure LoopButtonClick(Sender);\n"
    "var i;\n"
    "begin\n"
    "  i := 0;\n"
    "  while True do\n"
    "    i := i + 1;\n"
    "end;\n"
    "procedure Calculate;\n"
    "var f;\n"
    "begin\n"
    "  f := TDbgForm.Create(nil);\n"
    "  f.Show;\n"
    "end;\n";

struct ModelessLoopFormKeys : LoopFormKeys {
    const char* script() const override { return kModelessLoopScript; }
    void TearDown() override
    {
        if (QWidget* form = shownForm())
            form->close();
        LoopFormKeys::TearDown();
    }
};

TEST_F(ModelessLoopFormKeys, CtrlF2InAModelessFormEndsAnEventRoutineThatNeverEnds)
{
    run([] { typeKeys({F9}); });
    ASSERT_NE(shownForm(), nullptr) << "the form did not stay up after Calculate";
    ASSERT_FALSE(scripter().Running());
    auto formActive = [] { return shownForm() && shownForm()->isActiveWindow(); };
    ASSERT_TRUE(waitFor([&] {
        if (!formActive() && shownForm() && !wm::frameOnScreen(shownForm()).isNull())
            wm::activateAsUser(shownForm());
        return formActive();
    })) << "the modeless form never had the keyboard";

    // The user clicks Loop; once the routine loops, Ctrl+F2 in the form.
    userSteps.push_back({[this, formActive] { return inEventRoutine() && formActive(); }, [] { typeKeys({CtrlF2}); }});
    run([] { clickAsUser(formButton("LoopButton")); });
    EXPECT_TRUE(userSteps.empty());
    EXPECT_FALSE(scripter().Running());
    EXPECT_EQ(memo().ActiveLine(), -1);
    // The form stays, and works again.
    ASSERT_NE(shownForm(), nullptr);
    clickAsUser(formButton("Button1"));
    EXPECT_TRUE(waitFor([] {
        return shownForm() && shownForm()->findChild<QLabel*>(QStringLiteral("Lbl"))->text() == u"clicked";
    })) << "a click on Count after the reset ran no routine";
}

// A script's form, modal or not, stays above the main window while it is
// up: a click into the editor (as to set a breakpoint) raises the main
// window, and the form comes up above it again, the main window keeping the
// keyboard.
TEST_F(FormScriptKeys, AScriptsFormStaysAboveTheMainWindowAtAClickInTheEditor)
{
    auto position = [](const QWidget* w) {
        const std::vector<quint32> order = wm::stacking();
        const auto at = std::find(order.begin(), order.end(), quint32(w->winId()));
        return at == order.end() ? -1 : int(at - order.begin());
    };
    auto formAbove = [&] {
        const int main = position(win.get());
        return shownForm() && main >= 0 && position(shownForm()) > main;
    };
    // A point of the editor the form does not cover.
    auto inEditor = [this] {
        const QRect r = wm::widgetOnScreen(&editor());
        const QRect form = wm::frameOnScreen(shownForm());
        for (const QPoint p : {r.center(), QPoint(r.right() - 20, r.bottom() - 20), QPoint(r.left() + 40, r.bottom() - 20),
                               QPoint(r.right() - 20, r.top() + 20), QPoint(r.left() + 40, r.top() + 20)})
            if (!form.contains(p))
                return p;
        return QPoint();
    };
    // Clicks into the editor and tells whether the form is above the main
    // window once the window manager has raised it.
    auto clickInEditor = [&](bool& kept, bool& mainActive) {
        const QPoint at = inEditor();
        ASSERT_FALSE(at.isNull()) << "the form covers the editor";
        wm::clickAsUser(at);
        ASSERT_TRUE(waitFor([&] { return wm::activeWindow() == quint32(win->winId()); })) << "the click did not reach the editor";
        ASSERT_TRUE(wm::syncWithWindowManager());
        kept = waitFor(formAbove, 1000);
        mainActive = wm::activeWindow() == quint32(win->winId());
    };

    {
        SCOPED_TRACE("a modal form");
        bool kept = false, mainActive = false;
        userSteps.push_back({[&] { return formHasKeys() && formAbove(); }, [&] {
                                 clickInEditor(kept, mainActive);
                                 shownForm()->close();
                             }});
        run([] { typeKeys({F9}); });
        EXPECT_TRUE(userSteps.empty());
        EXPECT_TRUE(kept) << "the modal form went behind the main window";
        EXPECT_TRUE(mainActive);
    }
    {
        SCOPED_TRACE("a form shown modelessly");
        setScript(QStringLiteral("{$FORM TDbgForm, Dbg.dfm}\nprocedure Button1Click(Sender);\nbegin\nend;\n"
                                 "procedure Calculate;\nvar f;\nbegin\n  f := TDbgForm.Create(nil);\n  f.Show;\nend;\n"));
        wm::activateAsUser(win.get());
        ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
        run([] { typeKeys({F9}); });
        ASSERT_TRUE(waitFor([&] {
            if (shownForm() && !shownForm()->isActiveWindow() && !wm::frameOnScreen(shownForm()).isNull())
                wm::activateAsUser(shownForm());
            return formHasKeys() && formAbove();
        })) << "the modeless form did not come up";
        bool kept = false, mainActive = false;
        clickInEditor(kept, mainActive);
        EXPECT_TRUE(kept) << "the modeless form went behind the main window";
        EXPECT_TRUE(mainActive);
        shownForm()->close();
    }
}

// A script's form stays above the main window, so its place leaves the
// main window's menus and tool bar in sight: the user clicks the tool bar's
// Script reset while the form is up and has the keyboard (the main window
// not brought forward), and the event routine that never ends is ended. A
// form the script placed clear of them keeps its place, one placed over
// them goes below them, its left edge kept.
TEST_F(LoopFormKeys, TheToolBarsScriptResetIsReachableWhileAFormIsUp)
{
    const QPoint kept(420, 300);
    const struct {
        const char* name;
        const char* place;  // the form's own properties that place it
        int clientHeight;
        int left;           // of its frame, when the place keeps it
        bool keepsItsPlace; // at kept
    } cases[] = {
        {"a form given no place", "", 120, -1, false},
        {"a form placed over the menus", "  Left = 0\n  Top = 0\n", 120, 0, false},
        {"a form placed over the tool bar", "  Left = 200\n  Top = 60\n", 120, 200, false},
        {"a tall form centred on the screen", "  Position = poScreenCenter\n", 700, -1, false},
        {"a form placed clear of them", "  Left = 420\n  Top = 300\n", 120, 420, true},
    };
    auto* bar = win->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    const QRect screen(QPoint(0, 0), wm::screenSize());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString file = QString::fromLatin1(kLoopFormFile);
        file.replace(QStringLiteral("ClientHeight = 120\n"),
                     QStringLiteral("ClientHeight = %1\n").arg(c.clientHeight) + QString::fromLatin1(c.place));
        writeFormFile(file.toLatin1().constData());
        wm::activateAsUser(win.get());
        ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));

        QRect frame;
        QPoint corner;
        userSteps.push_back({[&] {
                                 if (!formHasKeys())
                                     return false;
                                 frame = wm::frameOnScreen(shownForm());
                                 return !frame.isNull() && frame.contains(wm::widgetOnScreen(shownForm()));
                             },
                             [&] {
                                 corner = shownForm()->pos();
                                 clickAsUser(formButton("LoopButton"));
                             }});
        userSteps.push_back({[this] { return inEventRoutine() && shownForm()->isActiveWindow(); },
                             [&] { clickAsUser(bar->widgetForAction(win->action(QStringLiteral("acReset")))); }});
        run([] { typeKeys({F9}); });
        EXPECT_TRUE(userSteps.empty());
        userSteps.clear();
        EXPECT_FALSE(scripter().Running()) << "the click on Script reset did not reach it";
        EXPECT_EQ(shownForm(), nullptr);
        for (const QWidget* covered : {static_cast<const QWidget*>(win->menuBar()), static_cast<const QWidget*>(bar)})
            EXPECT_FALSE(frame.intersects(wm::widgetOnScreen(covered)))
                << "the form's frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                << " covers the " << covered->metaObject()->className();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        if (c.left >= 0)
            EXPECT_EQ(frame.left(), c.left);
        if (c.keepsItsPlace) {
            EXPECT_EQ(corner, kept);
            EXPECT_EQ(frame.topLeft(), kept);
        }
        if (scripter().Running())
            scripter().Halt();
    }
}

// While the modal form is up the window is the debugger's: its tool bar's
// Pause stops the routine that never ends, and a close request is answered
// with the question of a run in progress (No keeps the window and the run).
TEST_F(LoopFormKeys, TheWindowActsAndAnswersACloseWhileTheModalFormIsUp)
{
    memo().SetModified(false);
    win->currentProject()->isChanged = false;
    auto* bar = win->findChild<QToolBar*>();
    ModalAnswer terminate;
    bool stillRunning = false;
    userSteps.push_back({formHasKeys, [] { clickAsUser(formButton("LoopButton")); }});
    userSteps.push_back({[this] { return inEventRoutine(); }, [this] { wm::activateAsUser(win.get()); }});
    userSteps.push_back({[this] { return win->isActiveWindow() && inEventRoutine(); },
                         [&] { clickAsUser(bar->widgetForAction(win->action(QStringLiteral("acPause")))); }});
    userSteps.push_back({[this] { return paused() && (memo().ActiveLine() == 13 || memo().ActiveLine() == 14); },
                         [&] {
                             answerNextBox(QMessageBox::No, &terminate);
                             wm::closeAsUser(win.get());
                         }});
    // The key is typed once the window has the keyboard again (the box gone:
    // a key the window manager sends meanwhile reaches no window).
    userSteps.push_back({[&] { return terminate.seen; },
                         [&] {
                             stillRunning = paused() && win->isVisible() && shownForm();
                             wm::activateAsUser(win.get());
                         }});
    // Qt can make the window active before the window manager has given it
    // the keyboard: a key typed between goes to the window left.
    userSteps.push_back({[this] {
                             return win->isActiveWindow() && !QApplication::activeModalWidget()
                                    && wm::activeWindow() == quint32(win->winId());
                         },
                         [] { typeKeys({CtrlF2}); }});
    run([] { typeKeys({F9}); });
    EXPECT_TRUE(userSteps.empty());
    EXPECT_EQ(terminate.text, QStringLiteral("Script debug session in progress. Terminate?"));
    EXPECT_TRUE(stillRunning);
    EXPECT_FALSE(scripter().Running());
    EXPECT_EQ(shownForm(), nullptr);
}

// A form script that is itself the script run: Self in its routines is the
// form (a control made in OnCreate with the form as owner and parent), and
// its routines are members of the form its Calculate made.
const char* const kSelfFormFile = R"(object DbgForm: TDbgForm
  Caption = 'Own form'
  ClientWidth = 220
  ClientHeight = 90
  OnCreate = FormCreate
  object OkButton: TButton
    Left = 8
    Top = 8
    Width = 90
    Caption = 'OK'
    ModalResult = 1
  end
end
)";
const char* const kSelfScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"
    "var Made;\n"
    "procedure FormCreate(Sender);\n"
    "begin\n"
    "  Made := TEdit.Create(Self);\n"
    "  Made.Parent := Self;\n"
    "  Made.Top := 48;\n"
    "  Made.Text := 'made in ' + Self.Caption;\n"
    "end;\n"
    "function Hello(Who): String;\n"
    "begin\n"
    "  Result := 'Hello ' + Who + ' from ' + Caption;\n"
    "end;\n"
    "procedure Calculate;\n"
    "var f;\n"
    "begin\n"
    "  f := TDbgForm.Create(nil);\n"
    "  vorn.LogString(f.Made.Text);\n"
    "  vorn.LogString(f.Hello('Calculate'));\n"
    "  vorn.LogString('Result ' + IntToStr(f.ShowModal));\n"
    "  f.Free;\n"
    "end;\n";

struct SelfFormKeys : FormScriptKeys {
    const char* script() const override { return kSelfScript; }
    const char* formFile() const override { return kSelfFormFile; }
};

TEST_F(SelfFormKeys, SelfIsTheFormAndTheRoutinesAreItsMembers)
{
    QString edit;
    userSteps.push_back({[] { return formButton("OkButton") && shownForm()->isActiveWindow(); },
                         [&] {
                             if (auto* e = shownForm()->findChild<QLineEdit*>())
                                 edit = e->text();
                             typeKeys({Space});
                         }});
    run([] { typeKeys({F9}); });
    EXPECT_TRUE(userSteps.empty());
    EXPECT_EQ(edit, QStringLiteral("made in Own form"));
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"),
                                           QStringLiteral("made in Own form"),
                                           QStringLiteral("Hello Calculate from Own form"), QStringLiteral("Result 1")}))
        << logLines(*win).join(u'\n').toStdString();
}

// The form file changed between two runs is read again at the next F9,
// the script's text unchanged; so is one that no longer reads.
TEST_F(FormScriptKeys, AFormFileChangedBetweenTwoRunsIsReadAgain)
{
    auto showsAndCloses = [this](QString& title) {
        userSteps.push_back({formHasKeys, [&title] {
                                 title = shownForm()->windowTitle();
                                 typeKeys({Tab, Space});
                             }});
        run([] { typeKeys({F9}); });
        EXPECT_TRUE(userSteps.empty());
        userSteps.clear();
        wm::activateAsUser(win.get());
        ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
    };
    QString first, second;
    showsAndCloses(first);
    EXPECT_EQ(first, QStringLiteral("Debug form"));
    QString changed = QString::fromLatin1(kFormFile);
    changed.replace(QStringLiteral("'Debug form'"), QStringLiteral("'Changed form'"));
    writeFormFile(changed.toLatin1().constData());
    showsAndCloses(second);
    EXPECT_EQ(second, QStringLiteral("Changed form"));
    EXPECT_FALSE(win->scriptModified());

    // A form that shows all the same is closed again.
    writeFormFile("object DbgForm: TDbgForm\n  Caption = 'Broken'\n  Colour = clRed\nend\n");
    userSteps.push_back({formHasKeys, [] { typeKeys({Tab, Space}); }});
    run([] { typeKeys({F9}); });
    EXPECT_EQ(userSteps.size(), 1u);
    userSteps.clear();
    EXPECT_TRUE(win->logPane()->toPlainText().startsWith(QStringLiteral("Script Error => ")))
        << win->logPane()->toPlainText().toStdString();
    EXPECT_EQ(shownForm(), nullptr);
}

// The modal form leaves the debugger's windows usable, not the script's
// own: a click on another form of the script does nothing while it is up.
const char* const kTwoFormsScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"
    "procedure Button1Click(Sender);\n"
    "begin\n"
    "  Button1.Caption := 'Clicked';\n"
    "end;\n"
    "procedure Calculate;\n"
    "var a, b;\n"
    "begin\n"
    "  a := TDbgForm.Create(nil);\n"
    "  a.Caption := 'Not modal';\n"
    "  a.Show;\n"
    "  b := TDbgForm.Create(nil);\n"
    "  b.Caption := 'Modal';\n"
    "  vorn.LogString('Result ' + IntToStr(b.ShowModal));\n"
    "  vorn.LogString('Other ' + a.Button1.Caption);\n"
    "  b.Free;\n"
    "  a.Free;\n"
    "end;\n";

struct TwoFormsKeys : FormScriptKeys {
    const char* script() const override { return kTwoFormsScript; }
    static QWidget* form(const char* title)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QLatin1String(title))
                return w;
        return nullptr;
    }
};

// Notes that a window was activated.
struct ActivationSeen : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        seen = seen || e->type() == QEvent::WindowActivate;
        return false;
    }
};

TEST_F(TwoFormsKeys, TheModalFormHoldsOffTheScriptsOtherForms)
{
    QString other;
    ActivationSeen otherActivated;
    auto modalActive = [] { return form("Modal") && form("Not modal") && form("Modal")->isActiveWindow(); };
    userSteps.push_back({modalActive, [&otherActivated] {
                             form("Not modal")->installEventFilter(&otherActivated);
                             clickAsUser(form("Not modal")->findChild<QPushButton*>(QStringLiteral("Button1")));
                         }});
    // The window manager gave the clicked form the focus, and the modal
    // form took it back: the key goes to the modal form.
    userSteps.push_back({[&] { return otherActivated.seen && modalActive(); }, [] { typeKeys({Space}); }});
    userSteps.push_back({[modalActive] {
                             return modalActive()
                                    && form("Modal")->findChild<QPushButton*>(QStringLiteral("Button1"))->text() == u"Clicked";
                         },
                         [&other] {
                             other = form("Not modal")->findChild<QPushButton*>(QStringLiteral("Button1"))->text();
                             typeKeys({Tab, Space});
                         }});
    run([] { typeKeys({F9}); });
    if (QWidget* a = form("Not modal"))
        a->removeEventFilter(&otherActivated);
    EXPECT_TRUE(userSteps.empty());
    EXPECT_EQ(other, QStringLiteral("Count"));
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Result 1"))) << logLines(*win).join(u'\n').toStdString();
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Other Count"))) << logLines(*win).join(u'\n').toStdString();
}

// Two forms shown without a place of their own neither cover each other
// nor the main window's menus and tool bar.
TEST_F(TwoFormsKeys, FormsGivenNoPlaceLeaveEachOtherAndTheBarsInSight)
{
    QRect modal, other;
    auto framed = [](const QWidget* w, QRect& frame) {
        frame = w ? wm::frameOnScreen(w) : QRect();
        return !frame.isNull() && frame.contains(wm::widgetOnScreen(w));
    };
    userSteps.push_back({[&] {
                             return form("Modal") && form("Modal")->isActiveWindow() && framed(form("Modal"), modal)
                                    && framed(form("Not modal"), other);
                         },
                         [] { typeKeys({Tab, Space}); }});
    run([] { typeKeys({F9}); });
    EXPECT_TRUE(userSteps.empty());
    auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    EXPECT_FALSE(modal.intersects(other)) << text(modal) << " and " << text(other);
    for (const QWidget* bar : {static_cast<const QWidget*>(win->menuBar()), static_cast<const QWidget*>(win->findChild<QToolBar*>())})
        for (const QRect& frame : {modal, other})
            EXPECT_FALSE(frame.intersects(wm::widgetOnScreen(bar))) << text(frame) << " covers the " << bar->metaObject()->className();
}

// A box the script shows over its form blocks the window, which cannot
// close then: a close request gets a word in the log, not silence.
const char* const kMessageScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"
    "procedure Button1Click(Sender);\n"
    "begin\n"
    "  ShowMessage('Answer me');\n"
    "end;\n"
    "procedure Calculate;\n"
    "var f;\n"
    "begin\n"
    "  f := TDbgForm.Create(nil);\n"
    "  vorn.LogString('Result ' + IntToStr(f.ShowModal));\n"
    "  f.Free;\n"
    "end;\n";

// The form with an action that cannot act: its address is no web address.
const char* const kBrowseFormFile = R"(object DbgForm: TDbgForm
  Caption = 'Debug form'
  ClientWidth = 220
  ClientHeight = 90
  object Button1: TButton
    Left = 8
    Top = 8
    Width = 90
    Caption = 'Count'
    OnClick = Button1Click
  end
  object ActionList1: TActionList
    object BrowseURL1: TBrowseURL
      URL = 'file:///none'
    end
  end
end
)";

struct MessageFormKeys : FormScriptKeys {
    const char* script() const override { return kMessageScript; }
};

TEST_F(MessageFormKeys, ACloseRequestWhileAScriptsBoxIsUpIsAnsweredInTheLog)
{
    const QString refused = QStringLiteral("Not closed: a dialog is open. Answer it, then close the IDE.");
    auto boxUp = [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isActiveWindow() && box->text() == u"Answer me";
    };
    userSteps.push_back({formHasKeys, [] { typeKeys({Space}); }});
    userSteps.push_back({boxUp, [this] { wm::closeAsUser(win.get()); }});
    userSteps.push_back({[&] { return boxUp() && logLines(*win).contains(refused); }, [] { typeKeys({Return}); }});
    userSteps.push_back({formHasKeys, [] { typeKeys({Tab, Space}); }});
    run([] { typeKeys({F9}); });
    EXPECT_TRUE(userSteps.empty());
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"), refused,
                                           QStringLiteral("Result 1")}))
        << logLines(*win).join(u'\n').toStdString();
}

// Notes that Ctrl+F2 was pressed in one of the program's windows.
struct ResetKeySeen : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(e);
            seen = seen || (key->key() == Qt::Key_F2 && key->modifiers() == Qt::ControlModifier);
        }
        return false;
    }
};

// A script that shows its box (or dialog, or has its form's action warn)
// again and again blocks the main window, whose Script reset then cannot be
// reached: Ctrl+F2 pressed in the box ends the run, over the script's form
// or not, and the box goes.
TEST_F(MessageFormKeys, CtrlF2InAScriptsBoxEndsTheRun)
{
    const QString formScript = QStringLiteral("{$FORM TDbgForm, Dbg.dfm}\n"
                                              "var Asked, d;\n"
                                              "procedure Button1Click(Sender);\n"
                                              "begin\n"
                                              "  LOOP\n"
                                              "end;\n"
                                              "procedure Calculate;\n"
                                              "var f;\n"
                                              "begin\n"
                                              "  f := TDbgForm.Create(nil);\n"
                                              "  vorn.LogString('Result ' + IntToStr(f.ShowModal));\n"
                                              "  f.Free;\n"
                                              "end;\n");
    const struct {
        const char* name;
        QString script;
        bool form;
        const char* formFile = kFormFile;
    } cases[] = {
        {"a message in an event routine", QString(formScript).replace(QStringLiteral("LOOP"), QStringLiteral("while True do ShowMessage('Again');")), true},
        {"an input box in an event routine",
         QString(formScript).replace(QStringLiteral("LOOP"), QStringLiteral("while True do InputQuery('Ask', 'Again', Asked);")), true},
        {"a file dialog in an event routine",
         QString(formScript).replace(QStringLiteral("LOOP"), QStringLiteral("d := TOpenDialog.Create(Self); while True do d.Execute;")), true},
        {"a form action's warning in an event routine",
         QString(formScript).replace(QStringLiteral("LOOP"), QStringLiteral("while True do BrowseURL1.Execute;")), true,
         kBrowseFormFile},
        {"a message in Calculate",
         QStringLiteral("procedure Calculate;\nbegin\n  while True do ShowMessage('Again');\n"
                        "  vorn.LogString('Result');\nend;\n"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wm::activateAsUser(win.get());
        ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
        writeFormFile(c.formFile);
        setScript(c.script);
        auto boxUp = [] {
            QWidget* box = QApplication::activeModalWidget();
            return box && box->isActiveWindow() && box != shownForm();
        };
        if (c.form)
            userSteps.push_back({formHasKeys, [] { typeKeys({Space}); }});
        // The key reached the program: a box still (or again) up then
        // shows the key did nothing, and the run is ended here.
        ResetKeySeen keySeen;
        bool stuck = false;
        userSteps.push_back({boxUp, [&keySeen] {
                                 qApp->installEventFilter(&keySeen);
                                 typeKeys({CtrlF2});
                             }});
        userSteps.push_back({[&] { return keySeen.seen && boxUp(); },
                             [&] {
                                 stuck = true;
                                 scripter().Halt();
                                 if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                                     box->reject();
                             }});
        run([] { typeKeys({F9}); });
        qApp->removeEventFilter(&keySeen);
        EXPECT_EQ(userSteps.size(), 1u);
        userSteps.clear();
        EXPECT_FALSE(stuck);
        EXPECT_FALSE(scripter().Running());
        EXPECT_EQ(shownForm(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(logLines(*win).join(u'\n').contains(QStringLiteral("Result")))
            << logLines(*win).join(u'\n').toStdString();
    }
}

namespace {

// Editor lines are 0-based. ShowMyForm shows the form modally and gives
// its modal result.
const char* const kWatchedFormScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"                                 // 0
    "procedure Button1Click(Sender);\n"                           // 1
    "begin\n"                                                     // 2
    "  Button1.Tag := Button1.Tag + 1;\n"                         // 3
    "  Button1.Caption := 'Clicked ' + IntToStr(Button1.Tag);\n"  // 4
    "end;\n"                                                      // 5
    "function ShowMyForm: Integer;\n"                             // 6
    "var f;\n"                                                    // 7
    "begin\n"                                                     // 8
    "  f := TDbgForm.Create(nil);\n"                              // 9
    "  Result := f.ShowModal;\n"                                  // 10
    "  f.Free;\n"                                                 // 11
    "end;\n"                                                      // 12
    "procedure Calculate;\n"                                      // 13
    "begin\n"                                                     // 14
    "  vorn.LogString('done');\n"                                 // 15
    "end;\n";                                                     // 16

struct WatchedFormKeys : FormScriptKeys {
    const char* script() const override { return kWatchedFormScript; }
};

} // namespace

// A watch added at a stop (Ctrl+F5, the expression typed, Return) that
// shows the form modally: the form takes the user's clicks and keys, OK
// gives the watch its value, and F9 goes on.
TEST_F(WatchedFormKeys, AWatchThatShowsAModalFormTakesClicksAndKeys)
{
    breakpointOn(15);
    const wm::Key CtrlF5{0xffc2, true};
    std::vector<wm::Key> expression;
    for (const char c : std::string("showmyform"))
        expression.push_back({quint32(c)});
    expression.push_back(Return);
    QString afterClick, afterKey, row;
    userSteps.push_back({pausedAt(15), [CtrlF5] { typeKeys({CtrlF5}); }});
    userSteps.push_back({[] {
                             auto* dlg = dynamic_cast<TfmWatchProperties*>(QApplication::activeModalWidget());
                             return dlg && dlg->isActiveWindow() && dlg->edExpression->hasFocus();
                         },
                         [expression] { typeKeys(expression); }});
    userSteps.push_back({[] { return shownForm() && shownForm()->isActiveWindow(); },
                         [] { clickAsUser(formButton("Button1")); }});
    userSteps.push_back({[] { return formButton("Button1") && formButton("Button1")->text() == u"Clicked 1"; },
                         [&afterClick] {
                             afterClick = formButton("Button1")->text();
                             typeKeys({Space});
                         }});
    userSteps.push_back({[] { return formButton("Button1") && formButton("Button1")->text() == u"Clicked 2"; },
                         [&afterKey] {
                             afterKey = formButton("Button1")->text();
                             clickAsUser(formButton("OkButton"));
                         }});
    userSteps.push_back({[this] { return paused() && !shownForm() && watchValues() == QStringList{QStringLiteral("1")}; },
                         [this, &row] {
                             row = watchValues().join(u',');
                             wm::activateAsUser(win.get());
                         }});
    userSteps.push_back({[this] { return paused() && win->isActiveWindow(); }, [] { typeKeys({F9}); }});
    win->logPane()->clear();
    run([] { typeKeys({F9}); });
    EXPECT_TRUE(userSteps.empty()) << userSteps.size() << " steps left";
    userSteps.clear();
    EXPECT_EQ(afterClick, QStringLiteral("Clicked 1"));
    EXPECT_EQ(afterKey, QStringLiteral("Clicked 2"));
    EXPECT_EQ(row, QStringLiteral("1"));
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("done"))) << logLines(*win).join(u'\n').toStdString();
    EXPECT_EQ(shownForm(), nullptr);
    EXPECT_FALSE(win->scripter()->Running());
}
