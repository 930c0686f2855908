// A form shown while a modal form waits, and the debugger's keys in every
// window of a paused script, under a window manager with the user's own
// mouse and keyboard (XTest): the script runner's forms, and the IDE's.
#include "engine/forms/form_controls.h"
#include "engine/forms/script_form.h"
#include "ide_main/form_script_fixture.h"
#include "window_system.h"

#include <QProcess>
#include <QPushButton>
#include <vector>

using namespace formscript;

namespace {

const wm::Key Space{0x20}, F7{0xffc4}, F8{0xffc5}, F9{0xffc6}, CtrlF2{0xffbf, true};

// The managed top-level window of that title (0 while there is none).
quint32 windowTitled(const QString& title)
{
    for (quint32 w : wm::stacking())
        if (wm::windowTitle(w) == title)
            return w;
    return 0;
}

// A click, or a turn of the wheel, at a point of a window (client
// coordinates) of any program.
void clickIn(quint32 window, QPoint at)
{
    EXPECT_TRUE(wm::clickAsUser(wm::windowOnScreen(window).topLeft() + at)) << "the window manager passed no click on";
}
void wheelIn(quint32 window, QPoint at)
{
    EXPECT_TRUE(wm::wheelDownAsUser(wm::windowOnScreen(window).topLeft() + at)) << "the window manager passed no turn on";
}

// Where the forms of tests/scriptrun/forms/Later.dfm and ModalDlg.dfm have
// their controls.
const QPoint kCount(40, 20), kModal(40, 52), kLaterOk(40, 84), kPad(190, 50), kOpen(40, 20), kDialogOk(40, 52);

} // namespace

// The script runner: a form up before the dialog (Before) stays held off
// while the dialog waits; the form its Open shows (Later) takes clicks, the
// wheel, a key and its close button; a modal form opened from Later (Inner)
// holds off Later, the dialog and Before until it closes. Each form's caption
// counts its clicks and turns of the wheel.
TEST(RunnerModalWaits, AFormShownWhileTheDialogWaitsTakesInputAndTheOthersStayHeldOff)
{
    for (const char* script : {"later_forms.pas", "later_forms.bas"}) {
        SCOPED_TRACE(script);
        QProcess runner;
        runner.setProgram(QStringLiteral(VORN_SCRIPTRUN));
        runner.setWorkingDirectory(QStringLiteral(VORN_SOURCE_DIR "/tests/scriptrun/forms"));
        runner.setArguments({QString::fromLatin1(script)});
        runner.start();
        ASSERT_TRUE(runner.waitForStarted());
        // Each wait gives the window of the title once it is up.
        quint32 found = 0;
        auto up = [&](const char* title) {
            found = 0;
            waitFor([&] { return (found = windowTitled(QString::fromLatin1(title))) != 0 && wm::viewable(found); },
                    20000);
            return found;
        };
        auto titled = [](quint32 window, const char* title) {
            return waitFor([&] { return wm::windowTitle(window) == QLatin1String(title); }, 20000);
        };

        const quint32 dialog = up("Dialog");
        const quint32 before = up("Before 0 0");
        ASSERT_NE(dialog, 0u);
        ASSERT_NE(before, 0u);
        ASSERT_TRUE(waitFor([&] { return wm::activeWindow() == dialog; }, 20000));
        // Held off: Before's Count, its wheel and its close button.
        clickIn(before, kCount);
        wheelIn(before, kPad);
        wm::closeAsUser(before);
        clickIn(dialog, kOpen);
        const quint32 later = up("Later 0 0");
        ASSERT_NE(later, 0u);
        clickIn(later, kCount);
        ASSERT_TRUE(titled(later, "Later 1 0")) << "the later form took no click";
        wheelIn(later, kPad);
        ASSERT_TRUE(titled(later, "Later 1 1")) << "the later form took no turn of the wheel";
        ASSERT_TRUE(waitFor([&] { return wm::activeWindow() == later; }, 20000));
        wm::typeAsUser({Space});
        ASSERT_TRUE(titled(later, "Later 2 1")) << "the later form took no key";

        // Inner holds off Later, the dialog and Before.
        clickIn(later, kModal);
        const quint32 inner = up("Inner 0 0");
        ASSERT_NE(inner, 0u);
        clickIn(later, kCount);
        wheelIn(later, kPad);
        wm::closeAsUser(later);
        clickIn(dialog, kOpen);
        clickIn(before, kCount);
        clickIn(inner, kCount);
        ASSERT_TRUE(titled(inner, "Inner 1 0")) << "the inner form took no click";
        EXPECT_EQ(wm::windowTitle(later), QStringLiteral("Later 2 1"));
        EXPECT_EQ(windowTitled(QStringLiteral("Later 0 0")), 0u) << "the dialog's Open took a click";
        clickIn(inner, kLaterOk);
        ASSERT_TRUE(waitFor([&] { return windowTitled(QStringLiteral("Inner 1 0")) == 0; }, 20000));

        // Later takes input again (its close button too); Before does not.
        clickIn(before, kCount);
        clickIn(later, kCount);
        ASSERT_TRUE(titled(later, "Later 3 1")) << "the later form took no click after the inner form";
        wm::closeAsUser(later);
        ASSERT_TRUE(waitFor([&] { return windowTitled(QStringLiteral("Later 3 1")) == 0; }, 20000))
            << "the later form took no close";
        clickIn(dialog, kDialogOk);

        ASSERT_TRUE(waitFor([&] { return runner.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
        // (Inner's OK closes it as its close button would.)
        EXPECT_EQ(QString::fromUtf8(runner.readAllStandardOutput()).toStdString(),
                  "Inner closed\ninner 1\nLater closed\ndialog 1\nBefore 0 0\n");
        if (runner.state() != QProcess::NotRunning)
            runner.kill();
        runner.waitForFinished();
    }
}

namespace {

// The IDE's form: one class for every window (told apart by captions,
// which count the clicks on Count and the turns of the wheel over Pad).
const char* const kIdeFormFile = R"(object DbgForm: TDbgForm
  Caption = 'Form'
  ClientWidth = 300
  ClientHeight = 140
  OnClose = FormClose
  object CountButton: TButton
    Left = 8
    Top = 8
    Width = 90
    Caption = 'Count'
    OnClick = CountButtonClick
  end
  object ModalButton: TButton
    Left = 8
    Top = 40
    Width = 90
    Caption = 'Modal'
    OnClick = ModalButtonClick
  end
  object OkButton: TButton
    Left = 8
    Top = 72
    Width = 90
    Caption = 'OK'
    ModalResult = 1
  end
  object OpenButton: TButton
    Left = 8
    Top = 104
    Width = 90
    Caption = 'Open'
    OnClick = OpenButtonClick
  end
  object Pad: TPanel
    Left = 120
    Top = 8
    Width = 150
    Height = 100
    OnMouseWheelDown = PadMouseWheelDown
  end
end
)";

// Editor lines are 0-based; %1 is Calculate's body.
const char* const kIdeScript =
    "{$FORM TDbgForm, Dbg.dfm}\n"                                             // 0
    "var Base, Clicks, Turns;\n"                                              // 1
    "procedure Shows;\n"                                                      // 2
    "begin\n"                                                                 // 3
    "  Caption := Base + ' ' + IntToStr(Clicks) + ' ' + IntToStr(Turns);\n"   // 4
    "end;\n"                                                                  // 5
    "procedure Named(Name, X, Y);\n"                                          // 6
    "begin\n"                                                                 // 7
    "  Base := Name; Clicks := 0; Turns := 0;\n"                              // 8
    "  Left := X; Top := Y; Shows;\n"                                         // 9
    "end;\n"                                                                  // 10
    "procedure CountButtonClick(Sender);\n"                                   // 11
    "begin\n"                                                                 // 12
    "  Clicks := Clicks + 1;\n"                                               // 13
    "  Shows;\n"                                                              // 14
    "end;\n"                                                                  // 15
    "procedure PadMouseWheelDown(Sender; Shift; MousePos; var Handled);\n"    // 16
    "begin\n"                                                                 // 17
    "  Turns := Turns + 1;\n"                                                 // 18
    "  Shows;\n"                                                              // 19
    "end;\n"                                                                  // 20
    "procedure FormClose(Sender; var Action);\n"                              // 21
    "begin\n"                                                                 // 22
    "  vorn.LogString(Base + ' closed');\n"                                   // 23
    "end;\n"                                                                  // 24
    "procedure ModalButtonClick(Sender);\n"                                   // 25
    "var f;\n"                                                                // 26
    "begin\n"                                                                 // 27
    "  f := TDbgForm.Create(nil);\n"                                          // 28
    "  f.Named('Inner', 350, 330);\n"                                         // 29
    "  vorn.LogString('inner ' + IntToStr(f.ShowModal));\n"                   // 30
    "  f.Free;\n"                                                             // 31
    "end;\n"                                                                  // 32
    "procedure OpenButtonClick(Sender);\n"                                    // 33
    "var g;\n"                                                                // 34
    "begin\n"                                                                 // 35
    "  g := TDbgForm.Create(nil);\n"                                          // 36
    "  g.Named('Later', 350, 60);\n"                                          // 37
    "  g.Show;\n"                                                             // 38
    "end;\n"                                                                  // 39
    "procedure Calculate;\n"                                                  // 40
    "var b, d;\n"                                                             // 41
    "begin\n"                                                                 // 42
    "%1\n"                                                                    // 43
    "end;\n";                                                                 // 44

// The visible form whose caption begins so.
QWidget* ideForm(const char* caption)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && formcontrols::KindOf(w) == formcontrols::Kind::Form
            && w->windowTitle().startsWith(QLatin1String(caption)))
            return w;
    return nullptr;
}
QString titleOf(const char* caption)
{
    QWidget* w = ideForm(caption);
    return w ? w->windowTitle() : QStringLiteral("(none)");
}
// The user's click on a control of the form, or a turn of the wheel over
// it, once the X server shows the form.
void clickOn(const char* caption, const char* control)
{
    QWidget* w = ideForm(caption);
    ASSERT_NE(w, nullptr) << caption;
    QWidget* c = w->findChild<QWidget*>(QString::fromLatin1(control));
    ASSERT_NE(c, nullptr) << control;
    EXPECT_TRUE(wm::clickAsUser(wm::widgetOnScreen(c).center())) << "the window manager passed no click on";
}
void wheelOn(const char* caption, const char* control)
{
    QWidget* w = ideForm(caption);
    ASSERT_NE(w, nullptr) << caption;
    QWidget* c = w->findChild<QWidget*>(QString::fromLatin1(control));
    ASSERT_NE(c, nullptr) << control;
    EXPECT_TRUE(wm::wheelDownAsUser(wm::widgetOnScreen(c).center())) << "the window manager passed no turn on";
}
bool framed(const char* caption)
{
    QWidget* w = ideForm(caption);
    return w && !wm::frameOnScreen(w).isNull() && wm::viewable(w);
}

struct IdeModalWaits : FormScriptTest {
    void SetUp() override
    {
        FormScriptTest::SetUp();
        ASSERT_TRUE(waitFor([&] { return !wm::frameOnScreen(win.get()).isNull(); }));
        wm::activateAsUser(win.get());
        ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (formcontrols::KindOf(w) == formcontrols::Kind::Form)
                w->hide();
        FormScriptTest::TearDown();
    }
    void open(const char* calculate)
    {
        openProjectWithForm(QString::fromLatin1(kIdeScript).arg(QLatin1String(calculate)).toLatin1().constData(),
                            kIdeFormFile);
        editor().setFocus();
    }
    // The form has the keyboard (the window manager gives it at the user's
    // request, as at a click on its frame).
    bool hasKeyboard(const char* caption)
    {
        QWidget* w = ideForm(caption);
        if (w && !w->isActiveWindow() && framed(caption))
            wm::activateAsUser(w);
        return w && w->isActiveWindow();
    }
};

} // namespace

// F7, F8 and F9 typed while a modeless form of the script has the keyboard
// and its click's routine is paused: they step and go on as in the editor;
// Ctrl+F2 there ends the run, and the form stays.
TEST_F(IdeModalWaits, DebugKeysTypedInAModelessFormActOnItsPausedRoutine)
{
    open("  b := TDbgForm.Create(nil);\n  b.Named('Form', 20, 330);\n  b.Show;");
    memo().SetCursor(0, 13);
    key(Qt::Key_F5);
    ASSERT_TRUE(memo().BreakPoint(13));
    run([] { wm::typeAsUser({F9}); });
    ASSERT_TRUE(waitFor([] { return framed("Form"); })) << "the form did not stay up after Calculate";
    ASSERT_FALSE(scripter().Running());

    std::vector<int> lines;
    auto stopped = [this, &lines] {
        return paused() && memo().ActiveLine() >= 0 && (lines.empty() || memo().ActiveLine() != lines.back())
               && hasKeyboard("Form");
    };
    for (const wm::Key& k : {F8, F7, F9})
        userSteps.push_back({stopped, [this, &lines, k] {
                                 lines.push_back(memo().ActiveLine());
                                 wm::typeAsUser({k});
                             }});
    run([] { clickOn("Form", "CountButton"); });
    EXPECT_TRUE(userSteps.empty()) << userSteps.size() << " steps left";
    userSteps.clear();
    EXPECT_EQ(lines, (std::vector<int>{13, 14, 4}));
    EXPECT_EQ(titleOf("Form"), QStringLiteral("Form 1 0"));
    EXPECT_FALSE(scripter().Running());

    // Ctrl+F2 ends the run paused in the next click's routine.
    userSteps.push_back({[this] { return paused() && memo().ActiveLine() == 13 && hasKeyboard("Form"); },
                         [] { wm::typeAsUser({CtrlF2}); }});
    run([] { clickOn("Form", "CountButton"); });
    EXPECT_TRUE(userSteps.empty()) << userSteps.size() << " steps left";
    userSteps.clear();
    EXPECT_FALSE(scripter().Running());
    EXPECT_EQ(memo().ActiveLine(), -1);
    EXPECT_EQ(titleOf("Form"), QStringLiteral("Form 1 0"));
}

// The IDE: a form the dialog's Open shows (Later) takes the user's clicks,
// the wheel, a key and its close button while the dialog waits; the form up
// before the dialog (Before) stays held off; a modal form opened from Later
// (Inner) holds off Later, the dialog and Before until it closes.
TEST_F(IdeModalWaits, AFormShownWhileTheDialogWaitsTakesInputAndTheOthersStayHeldOff)
{
    open("  b := TDbgForm.Create(nil);\n  b.Named('Before', 20, 330);\n  b.Show;\n"
         "  d := TDbgForm.Create(nil);\n  d.Named('Dialog', 20, 60);\n"
         "  vorn.LogString('dialog ' + IntToStr(d.ShowModal));\n  vorn.LogString(b.Caption);\n  d.Free;\n  b.Free;");
    bool openedUnderInner = false;
    const std::vector<Step> steps = {
        {[] { return framed("Dialog") && framed("Before") && ideForm("Dialog")->isActiveWindow(); },
         [] {
             clickOn("Before", "CountButton");
             wheelOn("Before", "Pad");
             wm::closeAsUser(ideForm("Before"));
             clickOn("Dialog", "OpenButton");
         }},
        {[] { return framed("Later"); }, [] { clickOn("Later", "CountButton"); }},
        {[] { return titleOf("Later") == u"Later 1 0"; }, [] { wheelOn("Later", "Pad"); }},
        {[this] { return titleOf("Later") == u"Later 1 1" && hasKeyboard("Later"); }, [] { wm::typeAsUser({Space}); }},
        {[] { return titleOf("Later") == u"Later 2 1"; }, [] { clickOn("Later", "ModalButton"); }},
        {[] { return framed("Inner"); },
         [] {
             clickOn("Later", "CountButton");
             wheelOn("Later", "Pad");
             wm::closeAsUser(ideForm("Later"));
             clickOn("Dialog", "OpenButton");
             clickOn("Before", "CountButton");
             clickOn("Inner", "CountButton");
         }},
        {[] { return titleOf("Inner") == u"Inner 1 0"; },
         [&openedUnderInner] {
             int laters = 0;
             for (QWidget* w : QApplication::topLevelWidgets())
                 laters += w->isVisible() && w->windowTitle().startsWith(QLatin1String("Later"));
             openedUnderInner = laters != 1;
             clickOn("Inner", "OkButton");
         }},
        {[] { return !ideForm("Inner"); },
         [] {
             clickOn("Before", "CountButton");
             clickOn("Later", "CountButton");
         }},
        {[] { return titleOf("Later") == u"Later 3 1"; }, [] { wm::closeAsUser(ideForm("Later")); }},
        {[] { return !ideForm("Later"); }, [] { clickOn("Dialog", "OkButton"); }},
    };
    userSteps.assign(steps.begin(), steps.end());
    run([] { wm::typeAsUser({F9}); });
    EXPECT_TRUE(userSteps.empty()) << userSteps.size() << " steps left";
    userSteps.clear();
    EXPECT_FALSE(openedUnderInner) << "the dialog's Open took a click while the inner form was up";
    EXPECT_EQ(logLines(*win), (QStringList{QStringLiteral("Processing procedure Calculate"), QStringLiteral("Inner closed"),
                                          QStringLiteral("inner 1"), QStringLiteral("Later closed"),
                                          QStringLiteral("Dialog closed"), QStringLiteral("dialog 1"),
                                          QStringLiteral("Before 0 0")}))
        << logLines(*win).join(u'\n').toStdString();
}
