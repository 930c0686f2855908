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
