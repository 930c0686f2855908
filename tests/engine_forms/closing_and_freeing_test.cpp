// What goes when a form or control is freed, and what a form's close
// action does, told by the forms' own handlers: the controls on a panel
// being freed run no handler while the controls beside it do, a form whose
// free is pending (caFree, Release) goes once whatever frees it meanwhile,
// and caMinimize ends a modal wait as caHide does but minimises a form
// shown without one.
#include "form_test_support.h"
#include "engine/vm/machine.h"

#include <QMap>
#include <memory>

namespace {

// Each form notes its OnDestroy ("<name> goes" ... "<name> gone") and the
// OnEnter of its edits through the test's Note; Way says what OnDestroy
// does: moves the focus to Victim ("focus"), waits in the form shown
// modally until its own timer ends the wait ("modal"), asks a question in
// a form of its own ("asks"), releases itself and waits ("release").
const char* const kRuleForm = R"(object RuleForm: TRuleForm
  Caption = 'Rule'
  Width = 240
  Height = 160
  OnDestroy = Gone
  OnClose = Closing
  object Tk: TTimer
    Enabled = False
    Interval = 10
    OnTimer = Tick
  end
end
)";

const char* const kRuleScript = R"({$FORM TRuleForm, form.sfm}
var Way, Victim, CloseAction, Ending, Ticks;
procedure Entered(Sender);
begin
  Note('entered ' + Sender.Name);
end;
procedure Closing(Sender; var Action);
begin
  Note(Name + ' closes');
  Action := CloseAction;
end;
// The wait ends on the timer's second tick, by a modal result or by a
// close; a wait that never ends is hidden on its fiftieth.
procedure Tick(Sender);
begin
  Ticks := Ticks + 1;
  if Ticks = 2 then begin
    if Ending = 'close' then Close else ModalResult := mrOk;
  end else if Ticks = 50 then begin
    Tk.Enabled := False;
    Note(Name + ' hidden by its timer');
    Hide;
  end;
end;
function Wait(F);
begin
  F.Ticks := 0; F.Tk.Enabled := True;
  Result := F.ShowModal;
  F.Tk.Enabled := False;
end;
procedure Gone(Sender);
var q;
begin
  Note(Name + ' goes');
  if Way = 'focus' then
    Victim.SetFocus
  else if Way = 'modal' then
    Wait(Self)
  else if Way = 'asks' then begin
    q := TRuleForm.Create(nil); q.Name := Name + 'Question'; q.Way := ''; q.CloseAction := caHide;
    Wait(q);
    q.Free;
  end else if Way = 'release' then begin
    Release;
    Wait(Self);
  end;
  Note(Name + ' gone');
end;
begin
end
)";

struct ClosingAndFreeing : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TatScripter> scripter = std::make_unique<TatScripter>();
    QStringList notes;
    QStringList errors;
    QMap<QString, int> goes;   // OnDestroy runs, by form

    void SetUp() override
    {
        scripter->OnRuntimeError = [this](TatCustomScripter*, QString& msg, int, int, bool&) { errors << msg; };
        scripter->DefineClassByRTTI(TObject::StaticClass(), roInclude);
        scripter->SetLoadFormEvents(true);
        // Note(S): what the forms' handlers say, kept by the test. A form's
        // OnDestroy that runs a second time is a failure at once (the form
        // is being destroyed twice: what follows may not end well).
        scripter->DefineMethod(QStringLiteral("Note"), 1, tkNone, nullptr,
                               TMachineProc{[](void* data, TatVirtualMachine& m) {
                                                auto* self = static_cast<ClosingAndFreeing*>(data);
                                                const QString note = VariantToString(m.GetInputArg(0));
                                                self->notes << note;
                                                if (note.endsWith(QLatin1String(" goes"))
                                                    && ++self->goes[note.chopped(5)] > 1)
                                                    ADD_FAILURE() << "OnDestroy ran twice: " << note.toStdString();
                                            },
                                            this});
        // Text(V): a number or a Boolean as text (the scripts have no library).
        scripter->DefineMethod(QStringLiteral("Text"), 1, tkString, nullptr,
                               TMachineProc{[](void*, TatVirtualMachine& m) {
                                                m.ReturnOutputArg(Variant(VariantToString(m.GetInputArg(0))));
                                            },
                                            this});
        addFormUnit(*scripter, dir, "form.sfm", kRuleForm, "FormUnit", kRuleScript);
    }
    // (The forms left made go with the scripter, their OnDestroy noted.)
    void TearDown() override { scripter.reset(); }
    // Runs a script using the form unit: its error ("" none).
    QString run(const QString& body)
    {
        scripter->SetSourceCode(StringsFromText(QStringLiteral("uses FormUnit;\nvar f, g, p, b, q, c;\n"
                                                               "function Made(N);\nbegin\n"
                                                               "  Result := TRuleForm.Create(nil); Result.Name := N;"
                                                               " Result.Way := ''; Result.CloseAction := caHide;\nend;\n"
                                                               "begin\n%1\nend\n")
                                                    .arg(body)));
        return errorOf([&] { scripter->Execute(); });
    }
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

// A form owned by a button on a panel goes with the panel, and its
// OnDestroy moves the focus: to an edit beside the panel, whose OnEnter
// runs, or to an edit on the panel, which is being freed and runs none.
// What is being freed runs no handler; the rest of its form does.
TEST_F(ClosingAndFreeing, ThePanelBeingFreedRunsNoHandlerTheControlsBesideItDo)
{
    const struct {
        const char* victim;
        QStringList notes;
    } cases[] = {
        {"q", {"Owned goes", "entered Beside", "Owned gone"}},
        {"c", {"Owned goes", "Owned gone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.victim);
        notes.clear();
        EXPECT_EQ(run(QStringLiteral("  g := Made('Holder'); g.Show;\n"
                                     "  p := TPanel.Create(g); p.Parent := g;\n"
                                     "  b := TButton.Create(g); b.Parent := p;\n"
                                     "  q := TEdit.Create(g); q.Name := 'Beside'; q.Parent := g; q.Top := 80;"
                                     " q.OnEnter := 'Entered';\n"
                                     "  c := TEdit.Create(g); c.Name := 'OnPanel'; c.Parent := p; c.Top := 40;"
                                     " c.OnEnter := 'Entered';\n"
                                     "  f := TRuleForm.Create(b); f.Name := 'Owned'; f.Way := 'focus'; f.Victim := %1;\n"
                                     "  p.Free;\n"
                                     "  g.Way := ''; g.Free;")
                          .arg(QLatin1String(c.victim))),
                  QString());
        EXPECT_EQ(notes, c.notes + QStringList({"Holder goes", "Holder gone"}));
        EXPECT_EQ(errors, QStringList());
        goes.clear();
    }
}

// A form whose free is pending (Action := caFree in OnClose, or Release)
// and that the script frees meanwhile, its OnDestroy running a modal loop
// in which the pending free comes: it goes once, its OnDestroy whole. One
// released and left goes as the event loop turns, once.
TEST_F(ClosingAndFreeing, AFormWhoseFreeIsPendingGoesOnce)
{
    const char* const ways[] = {"modal", "asks", "release"};
    for (const char* pending : {"f.Close", "f.Release"})
        for (const char* way : ways) {
            SCOPED_TRACE(std::string(pending) + ", " + way);
            notes.clear();
            goes.clear();
            EXPECT_EQ(run(QStringLiteral("  f := Made('F'); f.Way := '%1'; f.CloseAction := caFree; f.Show;\n"
                                         "  %2;\n  f.Free;")
                              .arg(QLatin1String(way), QLatin1String(pending))),
                      QString());
            settle();
            QStringList expected{"F goes"};
            if (!strcmp(way, "asks"))
                expected << "FQuestion closes" << "FQuestion goes" << "FQuestion gone";
            expected << "F gone";
            if (!strcmp(pending, "f.Close"))
                expected.prepend(QStringLiteral("F closes"));
            EXPECT_EQ(notes, expected);
            EXPECT_EQ(errors, QStringList());
        }
    // Released and left: gone once the loop turns, not before.
    notes.clear();
    goes.clear();
    EXPECT_EQ(run(QStringLiteral("  f := Made('Left'); f.Show; f.Release;")), QString());
    EXPECT_EQ(notes, QStringList());
    settle();
    EXPECT_EQ(notes, (QStringList{"Left goes", "Left gone"}));
    // Freed before its pending free came, with a form made at once after
    // it (where memory lets it, at its place): the pending free is
    // dropped, and the new form stays.
    for (const char* pending : {"f.Close", "f.Release"}) {
        SCOPED_TRACE(pending);
        notes.clear();
        goes.clear();
        const QString kept = QStringLiteral("Kept%1").arg(QLatin1String(pending).mid(2));
        EXPECT_EQ(run(QStringLiteral("  f := Made('F'); f.CloseAction := caFree; f.Show; %1; f.Free;\n"
                                     "  g := Made('%2'); g.Show;")
                          .arg(QLatin1String(pending), kept)),
                  QString());
        settle();
        EXPECT_FALSE(notes.contains(kept + QStringLiteral(" goes"))) << notes.join(u',').toStdString();
    }
}

// caMinimize ends a modal wait (by a modal result, or by a close) with its
// result, as caHide does, the form hidden; closed while shown without a
// wait, the form is minimised and stays visible, as caHide hides it.
TEST_F(ClosingAndFreeing, CaMinimizeEndsAModalWaitAndMinimisesAFormShownWithoutOne)
{
    for (const char* action : {"caMinimize", "caHide"}) {
        SCOPED_TRACE(action);
        notes.clear();
        goes.clear();
        EXPECT_EQ(run(QStringLiteral("  f := Made('F'); f.CloseAction := %1;\n"
                                     "  f.Ending := 'result'; Note('result ' + Text(f.Wait(f)));\n"
                                     "  f.Ending := 'close'; Note('closed ' + Text(f.Wait(f)));\n"
                                     "  Note('visible ' + Text(f.Visible));\n"
                                     "  f.Show; f.Close;\n"
                                     "  Note('shown and closed, visible ' + Text(f.Visible)"
                                     " + ', minimised ' + Text(f.WindowState = wsMinimized));\n"
                                     "  f.Free;")
                          .arg(QLatin1String(action))),
                      QString());
        const bool minimise = !strcmp(action, "caMinimize");
        EXPECT_EQ(notes, (QStringList{"F closes", "result 1", "F closes", "closed 2", "visible False", "F closes",
                                      minimise ? "shown and closed, visible True, minimised True"
                                               : "shown and closed, visible False, minimised False",
                                      "F goes", "F gone"}));
    }
}
