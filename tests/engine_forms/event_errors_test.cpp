// Where the error of an event routine goes. An event that a statement sets
// off through the host routine it calls (a click it makes, a text or a
// position it sets, a sort, a clearing, a form it shows) runs inside that
// statement: the error leaves the statement, where a try-except takes it
// and a try-finally runs its finally part, and no other handler of that
// statement runs after it. Events the event loop delivers (the user's,
// those of a modal form's wait), paints, and a form's OnCreate are the
// application's: their errors are reported and the run goes on.
#include "form_test_support.h"

#include <QLabel>
#include <QPushButton>

namespace {

const char* const kErrorsForm = R"(object ErrForm: TErrForm
  Width = 500
  Height = 400
  object Log: TLabel
    Top = 380
    Caption = ''
  end
end
)";

// Fails notes that it ran and fails; CatchesOther sets off Other's event
// inside a try of its own.
const char* const kErrorsScript = R"({$FORM TErrForm, form.sfm}
var Calls, Zero, Other;
procedure Note(Text);
begin
  Log.Caption := Log.Caption + Text + ';';
end;
procedure Fails(Sender);
begin
  Calls := Calls + 1;
  Note('fails');
  Zero := 0;
  Calls := Calls + 1 div Zero;
end;
procedure CompareFails(Sender, Item1, Item2, Data; var Compare);
begin
  Fails(Sender);
end;
procedure NodeFails(Sender, Node);
begin
  Fails(Sender);
end;
procedure CloseFails(Sender; var CanClose);
begin
  Fails(Sender);
end;
procedure CatchesOther(Sender);
begin
  try
    Other.Click;
    Note('not here');
  except
    Note('handler caught');
  end;
end;
begin
end
)";

struct EventErrors : ScriptedForm {
    QStringList errors;

    void SetUp() override
    {
        scripter.OnRuntimeError = [this](TatCustomScripter*, QString& msg, int, int, bool&) { errors << msg; };
        open("TErrForm", kErrorsForm, kErrorsScript);
    }
    QString log() const { return child<QLabel>("Log")->text(); }
};

// Statements that make a (a control bound to a failing handler) and set
// off its event.
const struct {
    const char* make;
    const char* trigger;
} kTriggers[] = {
    {"a := TButton.Create(f); a.Parent := f; a.OnClick := 'Fails'", "a.Click"},
    {"a := TEdit.Create(f); a.Parent := f; a.OnChange := 'Fails'", "a.Text := 'x'"},
    {"a := TTrackBar.Create(f); a.Parent := f; a.OnChange := 'Fails'", "a.Position := 3"},
    {"a := TPanel.Create(f); a.Parent := f; a.OnResize := 'Fails'", "a.Width := 77"},
    {"a := TEdit.Create(f); a.Parent := f; a.OnEnter := 'Fails'", "a.SetFocus"},
    {"a := TTreeView.Create(f); a.Parent := f; a.Items.Add(nil, 'n'); a.OnChange := 'NodeFails'",
     "a.Selected := a.Items[0]"},
    {"a := f; a.OnCloseQuery := 'CloseFails'", "a.Close"},
    // Native loops that raise the event again and again: the first error
    // ends them (the handler ran once).
    {"a := TListView.Create(f); a.Parent := f; a.Items.Add.Caption := 'b'; a.Items.Add.Caption := 'a'; "
     "a.Items.Add.Caption := 'c'; a.OnCompare := 'CompareFails'",
     "a.AlphaSort"},
    {"a := TTreeView.Create(f); a.Parent := f; a.Items.Add(nil, 'b'); a.Items.Add(nil, 'a'); "
     "a.Items.Add(nil, 'c'); a.OnCompare := 'CompareFails'",
     "a.CustomSort(nil, 0, True)"},
    {"a := TListView.Create(f); a.Parent := f; a.Items.Add; a.Items.Add; a.Items.Add; a.OnDeletion := 'NodeFails'",
     "a.Items.Clear"},
    {"a := TTreeView.Create(f); a.Parent := f; a.Items.Add(nil, 'x'); a.Items.Add(nil, 'y'); "
     "a.OnDeletion := 'NodeFails'",
     "a.Items.Clear"},
};

} // namespace

// Inside a try-except of the statement, the error is that try's: the
// statement after the trigger does not run, the host hears nothing, and
// the handler ran once.
TEST_F(EventErrors, ATryOfTheStatementTakesTheError)
{
    for (const auto& c : kTriggers) {
        SCOPED_TRACE(c.trigger);
        errors.clear();
        run(QStringLiteral("f.Log.Caption := ''; f.Calls := 0"));
        EXPECT_EQ(run(QStringLiteral("%1; try %2; Result := 'went on' except Result := 'caught' end")
                          .arg(QLatin1String(c.make), QLatin1String(c.trigger))),
                  QStringLiteral("caught"));
        EXPECT_EQ(log(), QStringLiteral("fails;"));
        EXPECT_EQ(run(QStringLiteral("Result := f.Calls")), QStringLiteral("1"));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        run(QStringLiteral("f.OnCloseQuery := ''"));
    }
}

// Without one, the error ends the run at the event routine's line, once
// reported; a try-finally around the trigger runs its finally part first.
TEST_F(EventErrors, UncaughtTheErrorEndsTheRunAfterTheFinallyParts)
{
    for (const auto& c : kTriggers) {
        SCOPED_TRACE(c.trigger);
        errors.clear();
        run(QStringLiteral("f.Log.Caption := ''; f.Calls := 0"));
        const QString result =
            run(QStringLiteral("%1; try %2 finally f.Log.Caption := f.Log.Caption + 'finally;' end; "
                               "f.Log.Caption := f.Log.Caption + 'went on;'")
                    .arg(QLatin1String(c.make), QLatin1String(c.trigger)));
        EXPECT_TRUE(result.startsWith(QStringLiteral("RUNTIME ERROR"))) << result.toStdString();
        EXPECT_TRUE(result.contains(QStringLiteral("Division by zero"))) << result.toStdString();
        EXPECT_TRUE(result.endsWith(QStringLiteral("Position: 12, 29"))) << result.toStdString();
        EXPECT_EQ(log(), QStringLiteral("fails;finally;"));
        EXPECT_EQ(errors.size(), 1);
        run(QStringLiteral("f.OnCloseQuery := ''"));
    }
}

// A handler's own try takes the error of an event it sets off; the
// statement that set off the first goes on.
TEST_F(EventErrors, AHandlersTryTakesTheErrorOfAnEventItSetsOff)
{
    EXPECT_EQ(run(QStringLiteral("a := TButton.Create(f); a.Parent := f; a.OnClick := 'CatchesOther'; "
                                 "b := TButton.Create(f); b.Parent := f; b.OnClick := 'Fails'; f.Other := b; "
                                 "a.Click; Result := f.Log.Caption")),
              QStringLiteral("fails;handler caught;"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A form whose OnShow fails: ShowModal ends with the error at once, the
// form hidden.
TEST_F(EventErrors, AShowModalWhoseOnShowFailsEndsWithTheError)
{
    run(QStringLiteral("f.Hide; f.OnShow := 'Fails'"));
    size_t done = 0;
    const QString result = showModal({}, done);
    EXPECT_TRUE(result.contains(QStringLiteral("Division by zero"))) << result.toStdString();
    EXPECT_FALSE(form->Window()->isVisible());
    EXPECT_EQ(errors.size(), 1);
}

// The user's click while a modal form is up is the application's event:
// its error is reported and the form stays up until it closes.
TEST_F(EventErrors, TheUsersClickDuringShowModalIsReportedAndTheRunGoesOn)
{
    run(QStringLiteral("f.Hide; a := TButton.Create(f); a.Parent := f; a.Name := 'Bad'; a.OnClick := 'Fails'; "
                       "b := TButton.Create(f); b.Parent := f; b.Top := 40; b.Name := 'Done'; b.ModalResult := mrOk"));
    size_t done = 0;
    const QString result =
        showModal({{[&] { return modalUp(); }, [&] { QTest::mouseClick(child<QPushButton>("Bad"), Qt::LeftButton); }},
                   {[&] { return !errors.isEmpty(); },
                    [&] { QTest::mouseClick(child<QPushButton>("Done"), Qt::LeftButton); }}},
                  done);
    EXPECT_EQ(result, QStringLiteral("1"));
    EXPECT_EQ(done, 2u);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Division by zero"))) << errors[0].toStdString();
}

// A click no script makes (none runs) is the application's too.
TEST_F(EventErrors, AClickNoStatementMadeIsReported)
{
    run(QStringLiteral("a := TButton.Create(f); a.Parent := f; a.Name := 'Bad'; a.OnClick := 'Fails'"));
    QTest::mouseClick(child<QPushButton>("Bad"), Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Division by zero"))) << errors[0].toStdString();
    EXPECT_EQ(run(QStringLiteral("Result := f.Log.Caption")), QStringLiteral("fails;"));
}

// A form's OnCreate leaves its error to the application, as the platform's
// forms do: reported, and the form is made.
TEST_F(EventErrors, AFormsOnCreateErrorIsReportedAndTheFormIsMade)
{
    QTemporaryDir other;
    addFormUnit(scripter, other, "made.sfm",
                "object MadeForm: TMadeForm\n  OnCreate = FormCreate\nend\n", "MadeUnit",
                "{$FORM TMadeForm, made.sfm}\nvar Zero;\nprocedure FormCreate(Sender);\nbegin\n  Zero := 0;\n"
                "  Zero := 1 div Zero;\nend;\nbegin\nend\n");
    scripter.SetSourceCode(StringsFromText(QStringLiteral(
        "uses MadeUnit;\nvar g;\nbegin\n  g := TMadeForm.Create(nil);\n  Result := g.Name;\n  g.Release;\nend\n")));
    EXPECT_EQ(errorOf([&] { EXPECT_EQ(VariantToString(scripter.Execute()), QStringLiteral("MadeForm")); }), QString());
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Division by zero"))) << errors[0].toStdString();
}
