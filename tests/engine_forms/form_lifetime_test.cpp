// How long a script form and its script live, as an author meets it: a
// form freed by one of its own handlers, or by another event while its
// handler waits in a modal form, and a form created before its unit was
// compiled again.
#include "form_test_support.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace {

const char* const kLifeForm = R"(object LifeForm: TLifeForm
  Caption = 'Edge'
  object Label1: TLabel
    Caption = 'Start'
  end
  object FreeButton: TButton
    Caption = 'Free'
    OnClick = FreeButtonClick
  end
  object ModalButton: TButton
    Caption = 'Modal'
    OnClick = ModalButtonClick
  end
  object ShowButton: TButton
    Caption = 'Show'
    OnClick = ShowButtonClick
  end
  object ModalPanel: TPanel
    Width = 40
    Height = 40
    OnMouseDown = ModalPanelMouseDown
  end
  object OkButton: TButton
    Caption = 'OK'
    ModalResult = 1
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 200
    OnTimer = Timer1Timer
  end
end
)";

const char* const kLifeScript = R"({$FORM TLifeForm, form.sfm}
procedure FreeButtonClick(Sender);
begin
  Self.Free;
  Label1.Caption := 'after free';
end;
procedure ShowModalForm;
var f;
begin
  Timer1.Enabled := True;
  f := TLifeForm.Create(nil);
  f.ShowModal;
  f.Free;
end;
procedure ModalButtonClick(Sender);
begin
  ShowModalForm;
  Label1.Caption := 'after modal';
end;
procedure ModalPanelMouseDown(Sender);
begin
  ShowModalForm;
  Label1.Caption := 'after modal';
end;
procedure ShowButtonClick(Sender);
begin
  Label1.Caption := '[' + Caption + ']';
  Caption := 'Shown';
end;
procedure Timer1Timer(Sender);
begin
  Timer1.Enabled := False;
  Self.Free;
end;
begin
end
)";

struct FormLifetime : ScriptedForm {
    QStringList errors;

    void SetUp() override
    {
        scripter.OnRuntimeError = [this](TatCustomScripter*, QString& msg, int, int, bool&) { errors << msg; };
        // Free, as a host that registers its classes gives it.
        scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
        open("TLifeForm", kLifeForm, kLifeScript);
    }
    // Whether the form is still the object the test created.
    bool formLives(uint64_t serial) const { return rtti::live::serial(form) == serial; }
};

} // namespace

// The form is freed by its own handler, directly or from a timer while the
// handler (of a click, or of a mouse press) waits in a modal form; the
// handler then touches a control of it.
TEST_F(FormLifetime, AHandlerThatOutlivesItsFormGetsAnErrorNamingTheForm)
{
    const struct {
        const char* control;
        bool modal;
    } cases[] = {{"FreeButton", false}, {"ModalButton", true}, {"ModalPanel", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        if (!form) {
            // The main script creates and shows another form.
            errors.clear();
            form = dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute()));
            ASSERT_NE(form, nullptr);
        }
        const uint64_t serial = rtti::live::serial(form);
        const QPointer<QWidget> window = form->Window();
        bool okClicked = false;
        if (c.modal) {
            // The timer frees the form while the modal form is up; then the
            // user clicks OK in the modal form.
            QTimer::singleShot(0, [&] {
                waitFor([&] { return !formLives(serial); });
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
                    okClicked = true;
                }
            });
        }
        QTest::mouseClick(child<QWidget>(c.control), Qt::LeftButton);
        EXPECT_EQ(okClicked, c.modal);
        EXPECT_FALSE(formLives(serial));
        form = nullptr;
        ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
        EXPECT_TRUE(errors[0].contains(QStringLiteral("Form LifeForm was freed"))) << errors[0].toStdString();
        // The window went once the handler had returned; so did the
        // handler's run script.
        EXPECT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull();
        }));
        EXPECT_EQ(scripter.Scripts()->Count(), 2);   // the main script and the unit
    }
}

// A unit is compiled again while a form created from it is up. Compiled
// again itself, the form unit leaves the form its own script and controls;
// when a unit its code uses is compiled again (or compiled with it), that
// code is gone, and the form's next event says so instead of running a
// script made anew: in the form's unit, at the event's routine.
TEST(FormRecompile, AFormKeepsItsScriptOrItsNextEventSaysItWasReplaced)
{
    const char* const replaced = "File library FormUnit: The script of form LifeForm was replaced";
    const struct {
        const char* uses;
        const char* recompiled;
        const char* label;
        const char* title;
        const char* error;
    } cases[] = {
        {"", "FormUnit", "[Mine]", "Shown", nullptr},
        {"uses HelperUnit;\n", "HelperUnit", "Start", "Mine", replaced},
        {"uses HelperUnit;\n", "FormUnit", "Start", "Mine", replaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recompiled);
        QTemporaryDir dir;
        TatScripter scripter;
        QStringList errors;
        scripter.OnRuntimeError = [&](TatCustomScripter*, QString& msg, int row, int col, bool&) {
            errors << QStringLiteral("%1 at %2,%3").arg(msg).arg(row).arg(col);
        };
        scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
        scripter.SetLoadFormEvents(true);
        TatScript* helper = scripter.Scripts()->Add();
        helper->SetUnitName(QStringLiteral("HelperUnit"));
        helper->SetSourceCode(StringsFromText(QStringLiteral("function Twice(s);\nbegin\n  Result := s + s;\nend;\nbegin\nend\n")));
        QString script = QString::fromLatin1(kLifeScript);
        script.insert(script.indexOf(u'\n') + 1, QLatin1String(c.uses));
        addFormUnit(scripter, dir, "form.sfm", kLifeForm, "FormUnit", script.toLatin1().constData());
        scripter.SetSourceCode(StringsFromText(QStringLiteral(
            "uses FormUnit;\nvar f;\nbegin\n  f := TLifeForm.Create(nil);\n  f.Caption := 'Mine';\n  f.Show;\n  Result := f;\nend\n")));
        std::unique_ptr<TScriptForm> form(dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute())));
        ASSERT_NE(form, nullptr);
        for (int i = 0; i < scripter.Scripts()->Count(); ++i)
            if (scripter.Scripts()->Items(i)->UnitName() == QLatin1String(c.recompiled))
                scripter.Scripts()->Items(i)->Compile();
        QTest::mouseClick(form->Window()->findChild<QPushButton*>(QStringLiteral("ShowButton")), Qt::LeftButton);
        EXPECT_EQ(form->Window()->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QLatin1String(c.label));
        EXPECT_EQ(form->Window()->windowTitle(), QLatin1String(c.title));
        if (c.error) {
            // The name of ShowButtonClick is on line 26 of the unit (with its
            // uses line), at column 11.
            ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
            EXPECT_EQ(errors[0], QStringLiteral("%1 at 26,11").arg(QLatin1String(c.error)));
        } else {
            EXPECT_EQ(errors, QStringList());
        }
    }
}

namespace {

// A form whose OnDestroy, as Way says, waits for a form shown modally that
// its own timer closes ("own timer") or another form's timer closes
// ("other timer"), then asks a question (a form shown modally, its
// caption saying how the wait ended, answered by the user's click on OK);
// or frees Other ("panel").
const char* const kAskForm = R"(object AskForm: TAskForm
  Caption = 'Ask'
  OnDestroy = FormDestroy
  object OkButton: TButton
    Caption = 'OK'
    ModalResult = 1
  end
  object Tk: TTimer
    Enabled = False
    Interval = 10
    OnTimer = TkTimer
  end
end
)";

const char* const kAskScript = R"({$FORM TAskForm, form.sfm}
var Way, Other;
procedure TkTimer(Sender);
begin
  Tk.Enabled := False;
  if Other <> nil then Other.ModalResult := mrOk else ModalResult := mrOk;
end;
function Made;
begin
  Result := TAskForm.Create(nil); Result.Way := ''; Result.Other := nil;
end;
procedure FormDestroy(Sender);
var w, c, r, q;
begin
  if Way = 'panel' then begin
    Other.Free;
    exit;
  end;
  if Way = 'own timer' then begin
    w := Made; w.Tk.Enabled := True; r := w.ShowModal; w.Free;
  end else if Way = 'other timer' then begin
    w := Made; c := Made; c.Other := w; c.Show; c.Tk.Enabled := True;
    r := w.ShowModal; w.Free; c.Free;
  end else
    exit;
  q := Made;
  if r = mrOk then q.Caption := Way + ' ok' else q.Caption := Way + ' not ok';
  q.ShowModal; q.Free;
end;
begin
end
)";

} // namespace

// A form owned by a button on a panel goes with the panel: freed by the
// script, by the OnDestroy of the panel's form as the script frees that
// form, or as that form goes at the run's end. Its OnDestroy runs, a form
// it shows modally is closed by that form's timer or another form's, and
// the question it then asks is answered by a click.
TEST(FormsFreedWithTheirOwner, OnDestroyRunsAndItsModalFormsWork)
{
    const char* const ways[] = {"own timer", "other timer"};
    const struct {
        const char* trigger;
        bool runsEnd;   // the panel goes as the run ends
    } triggers[] = {
        {"p.Free", false},
        {"f.Way := 'panel'; f.Other := p; f.Free", false},
        {"f.Way := 'panel'; f.Other := p", true},
    };
    for (const char* way : ways)
        for (const auto& t : triggers) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(way), QLatin1String(t.trigger)).toStdString());
            QTemporaryDir dir;
            auto scripter = std::make_unique<TatScripter>();
            QStringList errors;
            scripter->OnRuntimeError = [&](TatCustomScripter*, QString& msg, int, int, bool&) { errors << msg; };
            scripter->DefineClassByRTTI(TObject::StaticClass(), roInclude);
            scripter->SetLoadFormEvents(true);
            addFormUnit(*scripter, dir, "form.sfm", kAskForm, "FormUnit", kAskScript);
            // The user answers each question (a modal form whose caption is
            // not the form file's) with a click on OK; a wait that never
            // ends is ended by hiding its form, once the process has spent
            // a wide bound of processor time.
            QStringList asked;
            const WaitBound bound(30000);
            QTimer user;
            QObject::connect(&user, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal)
                    return;
                if (bound.over()) {
                    modal->hide();
                } else if (modal->windowTitle() != QLatin1String("Ask")) {
                    asked << modal->windowTitle();
                    QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OkButton")), Qt::LeftButton);
                }
            });
            user.start(5);
            scripter->SetSourceCode(StringsFromText(
                QStringLiteral("uses FormUnit;\nvar f, p, b, d;\nbegin\n"
                               "  f := TAskForm.Create(nil); f.Way := ''; f.Other := nil; f.Show;\n"
                               "  p := TPanel.Create(f); p.Parent := f;\n"
                               "  b := TButton.Create(f); b.Parent := p;\n"
                               "  d := TAskForm.Create(b); d.Way := '%1'; d.Other := nil;\n"
                               "  %2;\nend\n")
                    .arg(QLatin1String(way), QLatin1String(t.trigger))));
            const QString error = errorOf([&] { scripter->Execute(); });
            EXPECT_EQ(error, QString());
            EXPECT_EQ(asked, t.runsEnd ? QStringList() : QStringList{QStringLiteral("%1 ok").arg(QLatin1String(way))});
            scripter.reset();
            EXPECT_EQ(asked, QStringList{QStringLiteral("%1 ok").arg(QLatin1String(way))});
            EXPECT_FALSE(bound.over());
            EXPECT_EQ(errors, QStringList());
        }
}

namespace {

const char* const kTwinForm = R"(object Twin: TTwin
  Width = 300
  Height = 200
  Caption = 'Twin'
  object E: TEdit
    Left = 10
    Top = 10
    Width = 100
    Text = 'start'
  end
  object Go: TButton
    Left = 10
    Top = 50
    Caption = 'Go'
    OnClick = GoClick
  end
  object Images: TImageList
    Width = 24
    Height = 20
  end
  object L: TLabel
    Left = 10
    Top = 90
    Width = 80
    Height = 30
    AutoSize = False
    Caption = 'none'
  end
end
)";

const char* const kTwinScript = R"({$FORM TTwin, twin.sfm}
var Mark;
procedure SetMark(v);
begin
  Mark := v;
end;
procedure GoClick(Sender);
begin
  L.Caption := Mark;
  E.Left := E.Left + 1;
end;
begin
end
)";

} // namespace

// Forms of one class are read from the one description and run the one
// compiled script: what a script or a click changes in one form (its
// controls' properties, the variables of its script) leaves the others as
// they were, and a form made afterwards starts from the description.
TEST(FormsOfOneClass, EachKeepsItsOwnControlsAndScriptVariables)
{
    QTemporaryDir dir;
    TatScripter scripter;
    scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
    scripter.SetLoadFormEvents(true);
    addFormUnit(scripter, dir, "twin.sfm", kTwinForm, "TwinUnit", kTwinScript);
    // The first form owns the second, which owns the third (made after the
    // first was changed).
    scripter.SetSourceCode(StringsFromText(QStringLiteral(
        "uses TwinUnit;\nvar a, b, c;\nbegin\n  a := TTwin.Create(nil); b := TTwin.Create(a);\n"
        "  a.E.Text := 'changed'; a.E.Left := 77; a.E.Width := 150; a.Go.Caption := 'Stop';\n"
        "  a.L.Caption := 'mine'; a.Caption := 'First'; a.Width := 333;\n"
        "  a.SetMark('a'); b.SetMark('b');\n  a.Show; b.Show;\n  c := TTwin.Create(b);\n  Result := a;\nend\n")));
    std::unique_ptr<TScriptForm> a;
    EXPECT_EQ(errorOf([&] { a.reset(dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute()))); }), QString());
    ASSERT_TRUE(a);
    auto ownedForm = [](TComponent* owner) -> TScriptForm* {
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (auto* f = dynamic_cast<TScriptForm*>(owner->Components(i)))
                return f;
        return nullptr;
    };
    TScriptForm* const b = ownedForm(a.get());
    ASSERT_NE(b, nullptr);
    TScriptForm* const c = ownedForm(b);
    ASSERT_NE(c, nullptr);
    // The one text of a property's name in the description stands for
    // another property on an image list than on a control.
    scripter.AddObject(QStringLiteral("Made"), c);
    scripter.SetSourceCode(StringsFromText(QStringLiteral(
        "var f;\nbegin\n  f := Made;\n"
        "  Result := ((f.Images.Width * 100 + f.Images.Height) * 100 + f.L.Width) * 100 + f.L.Height;\nend\n")));
    EXPECT_EQ(errorOf([&] { EXPECT_EQ(VariantToString(scripter.Execute()), QStringLiteral("24208030")); }), QString());
    struct Seen {
        QString text, button, label, title;
        int left, editWidth, width;
    };
    auto seen = [](TScriptForm* f) {
        QWidget* w = f->Window();
        auto* edit = w->findChild<QLineEdit*>(QStringLiteral("E"));
        return Seen{edit->text(), w->findChild<QPushButton*>(QStringLiteral("Go"))->text(),
                    w->findChild<QLabel*>(QStringLiteral("L"))->text(), w->windowTitle(), edit->x(), edit->width(),
                    w->width()};
    };
    auto expectSeen = [&](TScriptForm* f, const Seen& want, const char* which) {
        SCOPED_TRACE(which);
        const Seen got = seen(f);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.button, want.button);
        EXPECT_EQ(got.label, want.label);
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.editWidth, want.editWidth);
        EXPECT_EQ(got.width, want.width);
    };
    const Seen described{QStringLiteral("start"), QStringLiteral("Go"), QStringLiteral("none"), QStringLiteral("Twin"), 10, 100, 300};
    expectSeen(a.get(), {QStringLiteral("changed"), QStringLiteral("Stop"), QStringLiteral("mine"), QStringLiteral("First"), 77, 150, 333},
               "changed");
    expectSeen(b, described, "other");
    expectSeen(c, described, "made after");

    // A click runs the handler in its own form's script, with that form's
    // variables and controls.
    auto click = [](TScriptForm* f) {
        f->Window()->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == f->Window(); }));
        QTest::mouseClick(f->Window()->findChild<QPushButton*>(QStringLiteral("Go")), Qt::LeftButton);
    };
    click(b);
    EXPECT_EQ(seen(b).label, QStringLiteral("b"));
    EXPECT_EQ(seen(b).left, 11);
    click(a.get());
    EXPECT_EQ(seen(a.get()).label, QStringLiteral("a"));
    EXPECT_EQ(seen(a.get()).left, 78);
    EXPECT_EQ(seen(b).label, QStringLiteral("b"));
    EXPECT_EQ(seen(b).left, 11);
    expectSeen(c, described, "made after, after the clicks");
}
