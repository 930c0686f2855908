// A form shown while a modal form waits (a log or progress window that a
// dialog opens) takes the user's input, while the forms that were up when
// the modal form came stay held off until it closes; a modal form opened
// from the later form holds off both. So it is for the script runner, where
// the platform holds off the program's windows, and for a debugger whose own
// windows stay usable, where the form holds off the script's forms itself.
// (The forms go with the scripter, as the test program has no Free.)
// Clicks and keys come as the platform delivers them, to the window.
#include "form_test_support.h"
#include "common/captioned_forms.h"
#include "engine/vm/machine.h"

#include <QFile>
#include <QPushButton>
#include <QWindow>

#include <tuple>

namespace {

using namespace captioned;

// One form class for the form up before the dialog, the later form and the
// modal form opened from it (told apart by their captions): Count counts
// its clicks in its caption (a + each), Modal opens an inner form modally,
// Show shows a third one (from the inner form), OK ends it.
const char* const kLaterForm = R"(object LaterForm: TLaterForm
  Caption = 'Later'
  Left = 400
  Top = 10
  object CountButton: TButton
    Left = 8
    Top = 8
    Caption = 'Count'
    OnClick = CountButtonClick
  end
  object ModalButton: TButton
    Left = 8
    Top = 40
    Caption = 'Modal'
    OnClick = ModalButtonClick
  end
  object OkButton: TButton
    Left = 8
    Top = 72
    Caption = 'OK'
    ModalResult = 1
  end
  object ShowButton: TButton
    Left = 8
    Top = 104
    Caption = 'Show'
    OnClick = ShowButtonClick
  end
end
)";

// The dialog shows the later form from the click on Open, from its OnShow
// or from its timer, as How says.
const char* const kDialogForm = R"(object DlgForm: TDlgForm
  Caption = 'Dialog'
  Left = 10
  Top = 10
  OnShow = FormShow
  object OpenButton: TButton
    Left = 8
    Top = 8
    Caption = 'Open'
    OnClick = OpenButtonClick
  end
  object OkButton: TButton
    Left = 8
    Top = 40
    Caption = 'OK'
    ModalResult = 1
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 1
    OnTimer = Timer1Timer
  end
end
)";

struct Language {
    const char* name;
    TScriptLanguage language;
    const char* laterUnit;
    const char* dialogUnit;
    const char* main;  // %1: How
};

const Language kPascal{
    "Pascal", slPascal,
    R"({$FORM TLaterForm, later.sfm}
procedure CountButtonClick(Sender);
begin
  CountButton.Tag := CountButton.Tag + 1;
  CountButton.Caption := CountButton.Caption + '+';
end;
procedure ModalButtonClick(Sender);
var f;
begin
  f := TLaterForm.Create(nil);
  f.Caption := 'Inner';
  f.Left := 200;
  if f.ShowModal = 1 then
    ModalButton.Caption := 'Inner OK';
end;
procedure ShowButtonClick(Sender);
var f;
begin
  f := TLaterForm.Create(nil);
  f.Caption := 'Third';
  f.Show;
end;
begin
end
)",
    R"({$FORM TDlgForm, dialog.sfm}
uses LaterUnit;
var How, Later;
procedure OpenLater;
begin
  Later := TLaterForm.Create(nil);
  Later.Show;
end;
procedure OpenButtonClick(Sender);
begin
  OpenLater;
end;
procedure FormShow(Sender);
begin
  if How = 'show' then
    OpenLater
  else if (How = 'timer') or (How = 'made') or (How = 'again') then
    Timer1.Enabled := True;
end;
// made: shows the form the main block made before the wait (Later);
// again: hides and shows again the form up before the wait (Later).
procedure Timer1Timer(Sender);
begin
  Timer1.Enabled := False;
  if How = 'made' then
    Later.Show
  else if How = 'again' then begin
    Later.Hide;
    Later.Show;
    Later.Caption := Later.Caption + ' again';
  end else
    OpenLater;
end;
begin
end
)",
    R"(uses DlgUnit, LaterUnit;
var b, d;
begin
  b := TLaterForm.Create(nil);
  b.Caption := 'Before';
  b.Top := 300;
  b.Show;
  d := TDlgForm.Create(nil);
  d.How := '%1';
  Result := d.ShowModal;
end
)"};

const Language kBasic{
    "Basic", slBasic,
    R"(#FORM TLaterForm, later.sfm
SUB CountButtonClick(Sender)
  CountButton.Tag = CountButton.Tag + 1
  CountButton.Caption = CountButton.Caption + "+"
END SUB
SUB ModalButtonClick(Sender)
  DIM f
  f = TLaterForm.Create(Nothing)
  f.Caption = "Inner"
  f.Left = 200
  IF f.ShowModal = 1 THEN
    ModalButton.Caption = "Inner OK"
  END IF
END SUB
SUB ShowButtonClick(Sender)
  DIM f
  f = TLaterForm.Create(Nothing)
  f.Caption = "Third"
  f.Show
END SUB
)",
    R"(#FORM TDlgForm, dialog.sfm
USES LaterUnit
DIM How, Later
SUB OpenLater
  Later = TLaterForm.Create(Nothing)
  Later.Show
END SUB
SUB OpenButtonClick(Sender)
  OpenLater
END SUB
SUB FormShow(Sender)
  IF How = "show" THEN
    OpenLater
  ELSEIF How = "timer" THEN
    Timer1.Enabled = True
  END IF
END SUB
SUB Timer1Timer(Sender)
  Timer1.Enabled = False
  OpenLater
END SUB
)",
    R"(USES DlgUnit, LaterUnit
DIM b, d
b = TLaterForm.Create(Nothing)
b.Caption = "Before"
b.Top = 300
b.Show
d = TDlgForm.Create(Nothing)
d.How = "%1"
Main = d.ShowModal
)"};

// A debugger's user interface: its own windows stay usable while a modal
// form is up.
class DebuggerHost : public IMachineUserInterface {
public:
    void ShowMessage(const QString&) override {}
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    int MessageBox(const QString&, int, const QString&) override { return 1; }
    void ProcessEventsWhilePaused() override {}
    bool HostWindowsStayUsable() const override { return true; }
};

int formsCaptioned(const char* caption)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->windowTitle() == QLatin1String(caption);
    return n;
}
// A key as the platform delivers it, to the window.
void spaceAsPlatform(const char* caption)
{
    QWidget* w = form(caption);
    ASSERT_NE(w, nullptr) << caption;
    QTest::keyClick(w->windowHandle(), Qt::Key_Space);
}
bool modalUp(const char* caption)
{
    QWidget* w = form(caption);
    return w && ModalScriptFormWindow() == w;
}

} // namespace

TEST(ModalWaits, AFormShownWhileAModalFormWaitsTakesInputAndTheFormsUpBeforeStayHeldOff)
{
    const struct {
        const Language* language;
        const char* how;
    } shapes[] = {
        {&kPascal, "click"}, {&kPascal, "show"}, {&kPascal, "timer"}, {&kBasic, "click"}, {&kBasic, "timer"},
    };
    for (const bool debugger : {true, false})
        for (const auto& shape : shapes) {
            SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                             .arg(QLatin1String(debugger ? "a debugger's windows stay usable" : "the runner"),
                                  QLatin1String(shape.language->name), QLatin1String(shape.how))
                             .toStdString());
            QTemporaryDir dir;
            DebuggerHost host;
            TatScripter scripter;
            if (debugger)
                scripter.SetUserInterface(&host);
            scripter.SetLoadFormEvents(true);
            scripter.SetDefaultLanguage(shape.language->language);
            scripter.LibOptions().SetSearchPath({dir.path()});
            scripter.LibOptions().SetFormFileExt(QStringLiteral(".sfm"));
            for (const auto& [file, description, unit, source] :
                 {std::tuple{"later.sfm", kLaterForm, "LaterUnit", shape.language->laterUnit},
                  std::tuple{"dialog.sfm", kDialogForm, "DlgUnit", shape.language->dialogUnit}}) {
                QFile out(dir.filePath(QString::fromLatin1(file)));
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(description);
                out.close();
                TatScript* script = scripter.AddScript(shape.language->language);
                script->SetUnitName(QString::fromLatin1(unit));
                script->SetSourceCode(StringsFromText(QString::fromLatin1(source)));
            }
            TatScript* main = scripter.AddScript(shape.language->language);
            scripter.SetCurrentScript(main);
            main->SetSourceCode(StringsFromText(QString::fromLatin1(shape.language->main).arg(QLatin1String(shape.how))));

            // What the user does, each step once the one before has had its
            // effect; clicks on held-off forms come before a step whose
            // effect shows, and would show before it.
            struct Step {
                const char* what;
                std::function<bool()> ready;
                std::function<void()> act;
            };
            const bool byClick = QLatin1String(shape.how) == QLatin1String("click");
            QString inner, laterAfterInner, before;
            int laters = 0;
            const std::vector<Step> steps = {
                {"the dialog is up", [] { return modalUp("Dialog") && form("Before"); },
                 [&] {
                     clickAsPlatform("Before", "CountButton");
                     if (byClick)
                         clickAsPlatform("Dialog", "OpenButton");
                 }},
                {"the later form is up", [] { return form("Later") != nullptr; },
                 [] { clickAsPlatform("Later", "CountButton"); }},
                {"the later form took the click", [] { return text("Later", "CountButton") == u"Count+"; },
                 [] { spaceAsPlatform("Later"); }},
                {"the later form took the key", [] { return text("Later", "CountButton") == u"Count++"; },
                 [] { clickAsPlatform("Later", "ModalButton"); }},
                {"the inner form is up", [] { return modalUp("Inner"); },
                 [] {
                     // Held off now: the later form, the dialog, the form up before.
                     clickAsPlatform("Later", "CountButton");
                     clickAsPlatform("Dialog", "OpenButton");
                     clickAsPlatform("Before", "CountButton");
                     clickAsPlatform("Inner", "CountButton");
                 }},
                {"the inner form took the click", [] { return text("Inner", "CountButton") == u"Count+"; },
                 [] { clickAsPlatform("Inner", "ShowButton"); }},
                {"the third form is up", [] { return form("Third") != nullptr; },
                 [] { clickAsPlatform("Third", "CountButton"); }},
                {"the third form took the click", [] { return text("Third", "CountButton") == u"Count+"; },
                 [&] {
                     laters = formsCaptioned("Later");
                     clickAsPlatform("Inner", "OkButton");
                 }},
                {"the inner form closed", [] { return !form("Inner") && text("Later", "ModalButton") == u"Inner OK"; },
                 [] {
                     clickAsPlatform("Before", "CountButton");
                     clickAsPlatform("Later", "CountButton");
                     clickAsPlatform("Third", "CountButton");
                 }},
                {"the later and third forms take input again",
                 [] { return text("Later", "CountButton") == u"Count+++" && text("Third", "CountButton") == u"Count++"; },
                 [&] {
                     before = text("Before", "CountButton");
                     clickAsPlatform("Dialog", "OkButton");
                 }},
            };
            size_t done = 0;
            const WaitBound bound(30000);
            QTimer driver;
            QObject::connect(&driver, &QTimer::timeout, [&] {
                if (done < steps.size() && steps[done].ready()) {
                    // Acted from an event of its own: an act that opens a
                    // modal form waits inside it, and this timer goes on.
                    QTimer::singleShot(0, steps[done++].act);
                } else if (bound.over()) {
                    // Ends the wait: the failure names the step.
                    for (QWidget* w : QApplication::topLevelWidgets())
                        w->hide();
                }
            });
            driver.start(5);
            QString result;
            const QString error = errorOf([&] { result = VariantToString(scripter.Execute()); });
            driver.stop();
            for (QWidget* w : QApplication::topLevelWidgets())
                w->hide();
            // A step that never came ends the test (each would wait its bound).
            ASSERT_EQ(done, steps.size()) << "stopped before: " << (done < steps.size() ? steps[done].what : "");
            EXPECT_EQ(error, QString());
            EXPECT_EQ(result, QStringLiteral("1"));
            EXPECT_EQ(laters, 1) << "the dialog's Open took a click while the inner form was up";
            EXPECT_EQ(before, QStringLiteral("Count")) << "the form up before the dialog took a click";
        }
}

// A form the main block made before the wait and the dialog shows during it
// takes the user's clicks; a form up before the wait that the dialog hides
// and shows again during it stays held off.
TEST(ModalWaits, WhatWasUpBeforeTheWaitCountsNotWhatWasMadeBefore)
{
    const char* const main = R"(uses DlgUnit, LaterUnit;
var b, c, d;
begin
  b := TLaterForm.Create(nil);
  b.Caption := 'Before';
  b.Top := 300;
  b.Show;
  c := TLaterForm.Create(nil);
  c.Caption := 'Made';
  d := TDlgForm.Create(nil);
  d.How := '%1';
  if d.How = 'made' then
    d.Later := c
  else
    d.Later := b;
  Result := d.ShowModal;
end
)";
    for (const bool debugger : {true, false})
        for (const char* how : {"made", "again"}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(QLatin1String(debugger ? "a debugger's windows stay usable" : "the runner"),
                                  QLatin1String(how))
                             .toStdString());
            QTemporaryDir dir;
            DebuggerHost host;
            TatScripter scripter;
            if (debugger)
                scripter.SetUserInterface(&host);
            scripter.SetLoadFormEvents(true);
            scripter.LibOptions().SetSearchPath({dir.path()});
            scripter.LibOptions().SetFormFileExt(QStringLiteral(".sfm"));
            for (const auto& [file, description, unit, source] :
                 {std::tuple{"later.sfm", kLaterForm, "LaterUnit", kPascal.laterUnit},
                  std::tuple{"dialog.sfm", kDialogForm, "DlgUnit", kPascal.dialogUnit}}) {
                QFile out(dir.filePath(QString::fromLatin1(file)));
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(description);
                out.close();
                TatScript* script = scripter.AddScript(slPascal);
                script->SetUnitName(QString::fromLatin1(unit));
                script->SetSourceCode(StringsFromText(QString::fromLatin1(source)));
            }
            TatScript* script = scripter.AddScript(slPascal);
            scripter.SetCurrentScript(script);
            script->SetSourceCode(StringsFromText(QString::fromLatin1(main).arg(QLatin1String(how))));

            const bool made = QLatin1String(how) == QLatin1String("made");
            const char* shown = made ? "Made" : "Before again";
            // The click on the form shown during the wait, then one on the
            // dialog's Open, whose effect (a later form) comes after the
            // first click's, when that one was taken.
            size_t done = 0;
            const std::vector<std::function<bool()>> ready = {
                [&] { return modalUp("Dialog") && form(shown); },
                [] { return form("Later") != nullptr; },
            };
            const std::vector<std::function<void()>> acts = {
                [&] {
                    clickAsPlatform(shown, "CountButton");
                    clickAsPlatform("Dialog", "OpenButton");
                },
                [] { clickAsPlatform("Dialog", "OkButton"); },
            };
            QString count;
            const WaitBound bound(30000);
            QTimer driver;
            QObject::connect(&driver, &QTimer::timeout, [&] {
                if (done < ready.size() && ready[done]()) {
                    if (done == 1)
                        count = text(shown, "CountButton");
                    QTimer::singleShot(0, acts[done++]);
                } else if (bound.over()) {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        w->hide();
                }
            });
            driver.start(5);
            QString result;
            const QString error = errorOf([&] { result = VariantToString(scripter.Execute()); });
            driver.stop();
            for (QWidget* w : QApplication::topLevelWidgets())
                w->hide();
            ASSERT_EQ(done, ready.size());
            EXPECT_EQ(error, QString());
            EXPECT_EQ(result, QStringLiteral("1"));
            EXPECT_EQ(count, QLatin1String(made ? "Count+" : "Count"))
                << (made ? "the form made before the wait took no click" : "the form up before the wait took a click");
        }
}
