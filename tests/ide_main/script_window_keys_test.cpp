// The debugger's keys in every window of a paused script, and the forms a
// modal form's events show, as an author meets them in the main window:
// F7, F8 and F9 pressed in a form shown modelessly (or in a box the script
// shows) while an event routine of the form is paused step and go on as in
// the editor, Ctrl+F2 there ends the run; a form shown from an event of the
// modal form takes clicks and keys, while the forms up before the modal
// form stay held off.
#include "form_script_fixture.h"
#include "common/captioned_forms.h"
#include "engine/forms/form_controls.h"
#include "engine/forms/script_form.h"

#include <QMessageBox>
#include <QWindow>
#include <vector>

using namespace formscript;
using namespace captioned;

namespace {

const char* const kTimerFormFile = R"(object DbgForm: TDbgForm
  Caption = 'Debug form'
  ClientWidth = 220
  ClientHeight = 120
  object Button1: TButton
    Left = 8
    Top = 8
    Width = 90
    Caption = 'Count'
    OnClick = Button1Click
  end
  object OpenButton: TButton
    Left = 110
    Top = 8
    Width = 90
    Caption = 'Open'
    OnClick = OpenButtonClick
  end
  object OkButton: TButton
    Left = 8
    Top = 48
    Width = 90
    Caption = 'OK'
    ModalResult = 1
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 1
    OnTimer = Timer1Timer
  end
  object FindDialog1: TFindDialog
  end
end
)";

// Editor lines are 0-based; %1 is Calculate's body.
const char* const kScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"                               // 0
    "var Clicks: Integer;\n"                                    // 1
    "procedure Count;\n"                                        // 2
    "begin\n"                                                   // 3
    "  Clicks := Button1.Tag + 1; Button1.Tag := Clicks;\n"     // 4
    "end;\n"                                                    // 5
    "procedure Button1Click(Sender);\n"                         // 6
    "begin\n"                                                   // 7
    "  Count;\n"                                                // 8
    "  Button1.Caption := 'Clicked ' + IntToStr(Clicks);\n"     // 9
    "end;\n"                                                    // 10
    "procedure Timer1Timer(Sender);\n"                          // 11
    "begin\n"                                                   // 12
    "  Timer1.Enabled := False;\n"                              // 13
    "  Button1Click(nil);\n"                                    // 14
    "end;\n"                                                    // 15
    "procedure OpenButtonClick(Sender);\n"                      // 16
    "var g;\n"                                                  // 17
    "begin\n"                                                   // 18
    "  g := TDbgForm.Create(nil);\n"                            // 19
    "  g.Caption := 'Log';\n"                                   // 20
    "  g.Left := 400;\n"                                        // 21
    "  g.Show;\n"                                               // 22
    "end;\n"                                                    // 23
    "procedure Calculate;\n"                                    // 24
    "var b, f;\n"                                               // 25
    "begin\n"                                                   // 26
    "%1\n"                                                      // 27
    "end;\n";                                                   // 28

// A key pressed where the user presses it: in the window that has the
// keyboard (made active first), at its focus.
void keyIn(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QWidget* at = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(at, key, mods);
}

struct ScriptWindowKeys : FormScriptTest {
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (formcontrols::KindOf(w) == formcontrols::Kind::Form)
                w->close();
        FormScriptTest::TearDown();
    }
    bool opened = false;
    void useScript(const char* calculate)
    {
        const QByteArray script = QString::fromLatin1(kScript).arg(QLatin1String(calculate)).toLatin1();
        if (std::exchange(opened, true))
            setScript(QString::fromLatin1(script));
        else
            openProjectWithForm(script.constData(), kTimerFormFile);
    }
    // The only breakpoint on line.
    void breakpointOn(int line)
    {
        for (int other = 0; other < 30; ++other)
            if (other != line && memo().BreakPoint(other)) {
                memo().SetCursor(0, other);
                key(Qt::Key_F5);
            }
        memo().SetCursor(0, line);
        if (!memo().BreakPoint(line))
            key(Qt::Key_F5);
        ASSERT_TRUE(memo().BreakPoint(line));
    }
    // start, then the user's steps (each once its condition holds, acted
    // from an event of its own: an act may pause the run or show a modal
    // window), until all are taken and no run is in progress.
    void drive(const std::function<void()>& start)
    {
        QTimer timer;
        const WaitBound bound(20000);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (bound.over()) {
                timer.stop();
                win->scripter()->Halt();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(w))
                        box->reject();
                return;
            }
            if (userSteps.empty() || !userSteps.front().ready())
                return;
            QTimer::singleShot(0, qApp, std::move(userSteps.front().act));
            userSteps.pop_front();
        });
        timer.start(5);
        start();
        waitFor([&] { return (userSteps.empty() || !timer.isActive()) && !win->scripter()->Running(); }, 30000);
        EXPECT_TRUE(userSteps.empty()) << userSteps.size() << " steps left";
        userSteps.clear();
    }
    // The run paused on a line not yet seen.
    std::function<bool()> pausedAtNext(const std::vector<int>& seen)
    {
        return [this, &seen] {
            return paused() && memo().ActiveLine() >= 0 && (seen.empty() || memo().ActiveLine() != seen.back());
        };
    }
};

} // namespace

// F7, F8 and F9 pressed in the window that has the keyboard while an event
// routine of a modeless form is paused: the form itself (its click, its
// timer), the find window it shows or the box the script shows meanwhile.
// Each steps as the editor's
// key does, and F9 goes on; Ctrl+F2 there ends the run, and the form stays
// and runs its routine again at the next click.
TEST_F(ScriptWindowKeys, DebugKeysInAModelessFormOrABoxActOnThePausedEventRoutine)
{
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
    };
    enum Where { InForm, InFind, InBox };
    const Key f7{Qt::Key_F7}, f8{Qt::Key_F8}, f9{Qt::Key_F9}, ctrlF2{Qt::Key_F2, Qt::ControlModifier};
    const char* const modeless = "  f := TDbgForm.Create(nil);\n  f.Show;";
    const char* const timer = "  f := TDbgForm.Create(nil);\n  f.Show;\n  f.Timer1.Enabled := True;";
    const struct {
        const char* name;
        const char* calculate;
        int breakpoint;
        bool click;                 // the user clicks Count, or the timer runs
        Where in;                   // where the keys are pressed
        std::vector<Key> keys;      // pressed at each pause
        std::vector<int> lines;     // the execution line at each pause
        const char* caption;        // Count's caption after the run
    } cases[] = {
        {"a click in the form", modeless, 8, true, InForm, {f7, f8, f8, f9}, {8, 4, 5, 9}, "Clicked 1"},
        {"a click in the form, ended", modeless, 8, true, InForm, {f8, ctrlF2}, {8, 9}, "Count"},
        {"the form's timer", timer, 13, false, InForm, {f8, f7, f9}, {13, 14, 8}, "Clicked 1"},
        {"the find window the form shows",
         "  f := TDbgForm.Create(nil);\n  f.Show;\n  f.FindDialog1.Execute;\n  f.Timer1.Enabled := True;", 13, false,
         InFind, {f8, f7, f8, ctrlF2}, {13, 14, 8, 9}, "Count"},
        {"a box the script shows", "  f := TDbgForm.Create(nil);\n  f.Show;\n  f.Timer1.Enabled := True;\n  ShowMessage('Wait');",
         13, false, InBox, {f8, f7, f8, f9}, {13, 14, 8, 9}, "Clicked 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useScript(c.calculate);
        breakpointOn(c.breakpoint);
        std::vector<int> lines;
        if (c.click)
            drive([this] { key(Qt::Key_F9); });  // Calculate shows the form and ends
        for (const Key& k : c.keys)
            userSteps.push_back({pausedAtNext(lines), [this, &lines, k, &c] {
                                     lines.push_back(memo().ActiveLine());
                                     QWidget* form = ::form("Debug form");
                                     keyIn(c.in == InBox    ? QApplication::activeModalWidget()
                                           : c.in == InFind ? (form ? form->findChild<QDialog*>() : nullptr)
                                                              : form,
                                           k.key, k.mods);
                                 }});
        if (c.in == InBox)
            userSteps.push_back({[this] { return !win->scripter()->Paused() && text("Debug form", "Button1") == u"Clicked 1"; },
                                 [] { keyIn(QApplication::activeModalWidget(), Qt::Key_Return); }});
        drive([this, &c] {
            if (c.click)
                QTest::mouseClick(button("Debug form", "Button1"), Qt::LeftButton);
            else
                key(Qt::Key_F9);
        });
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(text("Debug form", "Button1"), QString::fromLatin1(c.caption));
        EXPECT_FALSE(scripter().Running());
        EXPECT_EQ(memo().ActiveLine(), -1);
        if (c.click) {
            // The form works on: its next click runs to the breakpoint, F9 goes on.
            lines.clear();
            userSteps.push_back({pausedAtNext(lines), [this, &lines] {
                                     lines.push_back(memo().ActiveLine());
                                     keyIn(form("Debug form"), Qt::Key_F9);
                                 }});
            drive([] { QTest::mouseClick(button("Debug form", "Button1"), Qt::LeftButton); });
            EXPECT_EQ(lines, std::vector<int>{c.breakpoint});
            EXPECT_EQ(text("Debug form", "Button1"), QStringLiteral("Clicked 2"));
        }
        if (QWidget* w = form("Debug form"))
            w->close();
        // (A case that failed leaves the next ones nothing to show.)
        if (HasFailure())
            return;
    }
}

// A form shown from the modal form's Open (a log window a dialog opens)
// takes clicks, and its event routine stops at a breakpoint, where F8 and
// F9 pressed in it step and go on; the form up before the dialog stays held
// off, and OK ends the dialog.
TEST_F(ScriptWindowKeys, AFormShownFromTheModalFormTakesInputAndItsKeysStep)
{
    useScript("  b := TDbgForm.Create(nil);\n  b.Caption := 'Before';\n  b.Top := 300;\n  b.Show;\n"
              "  f := TDbgForm.Create(nil);\n  f.Caption := 'Dialog';\n"
              "  vorn.LogString('Result ' + IntToStr(f.ShowModal));\n  f.Free;\n  b.Free;");
    breakpointOn(9);
    std::vector<int> lines;
    QString before;
    userSteps.push_back({[] { return form("Dialog") && ModalScriptFormWindow() == form("Dialog") && form("Before"); },
                         [] {
                             clickAsPlatform("Before", "Button1");
                             clickAsPlatform("Dialog", "OpenButton");
                         }});
    userSteps.push_back({[] { return form("Log") != nullptr; }, [] { clickAsPlatform("Log", "Button1"); }});
    userSteps.push_back({pausedAtNext(lines), [this, &lines] {
                             lines.push_back(memo().ActiveLine());
                             keyIn(form("Log"), Qt::Key_F8);
                         }});
    userSteps.push_back({pausedAtNext(lines), [this, &lines] {
                             lines.push_back(memo().ActiveLine());
                             keyIn(form("Log"), Qt::Key_F9);
                         }});
    userSteps.push_back({[this] { return !paused() && text("Log", "Button1") == u"Clicked 1"; },
                         [&before] {
                             before = text("Before", "Button1");
                             clickAsPlatform("Before", "Button1");
                             clickAsPlatform("Dialog", "OkButton");
                         }});
    drive([this] {
        win->logPane()->clear();
        key(Qt::Key_F9);
    });
    EXPECT_EQ(lines, (std::vector<int>{9, 10}));
    EXPECT_EQ(before, QStringLiteral("Count"));
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("Result 1"))) << logLines(*win).join(u'\n').toStdString();
    EXPECT_EQ(form("Dialog"), nullptr);
    EXPECT_EQ(form("Before"), nullptr);
    // The log window stays, and its own.
    EXPECT_EQ(text("Log", "Button1"), QStringLiteral("Clicked 1"));
}
