// A dialog as an author writes it, driven as the user drives it: closed by
// the window's close (the platform's close request, as its close button and
// Alt+F4 make it), its close query seeing mrCancel so that the user may
// cancel with a field left wrong; hidden by its own handlers while it waits
// (ended with mrCancel, never left waiting); a button of its form file that
// frees itself when clicked.
#include "form_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest/QTest>

namespace {

const char* const kDialogForm = R"(object DialogForm: TDialogForm
  Left = 0
  Top = 0
  Caption = 'Dialog'
  ClientHeight = 160
  ClientWidth = 300
  OnCloseQuery = FormCloseQuery
  OnResize = FormResize
  OnHide = FormHide
  object Amount: TEdit
    Left = 8
    Top = 8
  end
  object OkButton: TButton
    Left = 8
    Top = 40
    Caption = 'OK'
    ModalResult = 1
  end
  object Once: TButton
    Left = 100
    Top = 40
    Caption = 'Once'
    OnClick = OnceClick
  end
end
)";

// The close query of the common idiom: a cancel closes whatever the field
// holds, another close only with a valid field. Queries lists the modal
// results the queries saw, one digit each. HideIn names the handler that hides the form
// (Resize or Hide, where it shows the form again Reshows times).
const char* const kDialogScript = R"({$FORM TDialogForm, form.sfm}
var Queries, HideIn, Reshows;
procedure FormCloseQuery(Sender; var CanClose);
begin
  Queries := Queries * 10 + ModalResult;
  Tag := Queries;
  if ModalResult <> mrCancel then
    CanClose := Amount.Text <> '';
end;
procedure FormResize(Sender);
begin
  if HideIn = 'Resize' then begin
    HideIn := '';
    Visible := False;
  end;
end;
procedure FormHide(Sender);
begin
  if Reshows > 0 then begin
    Reshows := Reshows - 1;
    Show;
  end;
end;
procedure OnceClick(Sender);
begin
  Once.Free;
  Amount.Text := 'freed';
end;
begin
end
)";

struct Dialog : ScriptedForm {
    QStringList errors;
    void SetUp() override
    {
        scripter.OnRuntimeError = [this](TatCustomScripter*, QString& msg, int, int, bool&) { errors << msg; };
        scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
        open("TDialogForm", kDialogForm, kDialogScript);
        run(QStringLiteral("f.Hide; f.Queries := 0; f.HideIn := ''; f.Reshows := 0"));
    }
    // The window's close as the platform asks it (its close button, Alt+F4).
    void closeAsPlatform() const { form->Window()->windowHandle()->close(); }
};

} // namespace

// The window's close with the field empty: the close query sees mrCancel
// and lets it close; OK with the field empty is refused (no result, still
// up), and the window's close then cancels all the same.
TEST_F(Dialog, TheWindowsCloseCancelsAndTheCloseQuerySeesIt)
{
    size_t done = 0;
    EXPECT_EQ(showModal({{[&] { return modalUp(); }, [&] { closeAsPlatform(); }}}, done), QStringLiteral("2"));
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(run(QStringLiteral("Result := f.Queries")), QStringLiteral("2"));

    run(QStringLiteral("f.Queries := 0"));
    bool refused = false;
    EXPECT_EQ(showModal({{[&] { return modalUp(); },
                          [&] { QTest::mouseClick(child<QPushButton>("OkButton"), Qt::LeftButton); }},
                         {[&] { return form->Window()->property("vornTag").toInt() == 1; },
                          [&] {
                              refused = modalUp() && form->ModalResult() == 0;
                              closeAsPlatform();
                          }}},
                        done),
              QStringLiteral("2"));
    EXPECT_EQ(done, 2u);
    EXPECT_TRUE(refused) << "OK with the field empty closed the dialog";
    EXPECT_EQ(run(QStringLiteral("Result := f.Queries")), QStringLiteral("12"));

    // A close the query refuses leaves the dialog up without a result.
    run(QStringLiteral("f.Queries := 0"));
    retype(child<QLineEdit>("Amount"), "12");
    EXPECT_EQ(showModal({{[&] { return modalUp(); },
                          [&] { QTest::mouseClick(child<QPushButton>("OkButton"), Qt::LeftButton); }}},
                        done),
              QStringLiteral("1"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Queries")), QStringLiteral("1"));
}

// A dialog hidden by its OnResize as it shows, or shown again by its
// OnHide as its close hides it, ends its wait (mrCancel when nothing set a
// result); its Visible then reads False and it can wait again.
TEST_F(Dialog, HiddenByItsOwnHandlersTheDialogEndsItsWait)
{
    // (Sized anew, the window gets the resize Qt tells of as it shows.)
    size_t done = 0;
    run(QStringLiteral("f.Width := f.Width + 10; f.HideIn := 'Resize'"));
    EXPECT_EQ(showModal({}, done), QStringLiteral("2"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Visible")), QStringLiteral("False"));
    EXPECT_FALSE(form->Window()->isVisible());

    run(QStringLiteral("f.Reshows := 1"));
    EXPECT_EQ(showModal({{[&] { return modalUp(); }, [&] { closeAsPlatform(); }}}, done), QStringLiteral("2"));
    EXPECT_EQ(done, 1u);

    run(QStringLiteral("f.Hide; f.Reshows := 0"));
    EXPECT_EQ(showModal({{[&] { return modalUp(); },
                          [&] {
                              retype(child<QLineEdit>("Amount"), "1");
                              QTest::mouseClick(child<QPushButton>("OkButton"), Qt::LeftButton);
                          }}},
                        done),
              QStringLiteral("1"));

    // After a plain Show whose OnResize hid it, Visible and ShowModal agree.
    run(QStringLiteral("f.Width := f.Width + 10; f.HideIn := 'Resize'; f.Show"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Visible")), QStringLiteral("False"));
    EXPECT_FALSE(form->Window()->isVisible());
    EXPECT_EQ(showModal({{[&] { return modalUp(); }, [&] { closeAsPlatform(); }}}, done), QStringLiteral("2"));
}

// A click on a button of the form file whose OnClick frees it: it goes, the
// handler goes on, the form holds it no more and is freed once later.
TEST_F(Dialog, AFormFilesButtonFreedByItsOwnClick)
{
    auto* once = child<QPushButton>("Once");
    ASSERT_NE(once, nullptr);
    const int components = form->ComponentCount();
    size_t done = 0;
    EXPECT_EQ(showModal({{[&] { return modalUp(); }, [&] { QTest::mouseClick(once, Qt::LeftButton); }},
                         {[&] { return child<QLineEdit>("Amount")->text() == u"freed"; },
                          [&] { QTest::mouseClick(child<QPushButton>("OkButton"), Qt::LeftButton); }}},
                        done),
              QStringLiteral("1"));
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(form->ComponentCount(), components - 1);
    EXPECT_TRUE(waitFor([&] { return child<QPushButton>("Once") == nullptr; }, 5000));
    // What named it names nothing now.
    const QString later = run(QStringLiteral("f.Once.Click"));
    EXPECT_TRUE(later.contains(QStringLiteral("Object or Record required"))) << later.toStdString();
}
