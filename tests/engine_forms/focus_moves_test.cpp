// The focus moving through containers whose handlers change what the move
// goes through, and Tab in forms where nothing can take the focus: every
// move and every key ends. A move enters its control once, as long as the
// control can still take the focus; a handler that frees, hides, disables
// or moves the control (or its containers) ends the move or sends it
// another way, never round and round.
#include "form_test_support.h"
#include "common/focus_way_routines.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

namespace {

const char* const kFocusForm = R"(object FocusForm: TFocusForm
  Caption = 'Focus'
  ClientWidth = 420
  ClientHeight = 300
  object Log: TLabel
    Left = 8
    Top = 280
    Caption = ''
  end
end
)";

// P and Q are panels, M an edit on P (the control moves go to), E and X
// edits on the form; Other another form of the class.
const char* const kFocusScript = R"({$FORM TFocusForm, form.sfm}
var Pa, Qa, Ma, Ea, Xa, Other;
procedure Note(S);
begin
  Log.Caption := Log.Caption + S + ';';
end;
procedure Entered(Sender);
begin
  Note('enter ' + Sender.Name);
end;
procedure Exited(Sender);
begin
  Note('exit ' + Sender.Name);
end;
procedure MoveOut(Sender);
begin
  Entered(Sender);
  Ma.Parent := Self;
end;
procedure MoveToQ(Sender);
begin
  Entered(Sender);
  Ma.Parent := Qa;
end;
procedure MoveBack(Sender);
begin
  Exited(Sender);
  Ma.Parent := Pa;
end;
procedure FreeTarget(Sender);
begin
  Entered(Sender);
  Ma.Free;
end;
procedure HideTarget(Sender);
begin
  Entered(Sender);
  Ma.Visible := False;
end;
procedure DisableTarget(Sender);
begin
  Entered(Sender);
  Ma.Enabled := False;
end;
procedure HideIt(Sender);
begin
  Entered(Sender);
  Pa.Visible := False;
end;
procedure DisableIt(Sender);
begin
  Entered(Sender);
  Pa.Enabled := False;
end;
procedure MoveToOther(Sender);
begin
  Entered(Sender);
  Ma.Parent := Other;
end;
procedure ExitFreesTarget(Sender);
begin
  Exited(Sender);
  Ma.Free;
end;
procedure ExitMovesOut(Sender);
begin
  Exited(Sender);
  Ma.Parent := Self;
end;
procedure ExitToTarget(Sender);
begin
  Exited(Sender);
  Ma.SetFocus;
end;
procedure ExitToTargetByActive(Sender);
begin
  Exited(Sender);
  ActiveControl := Ma;
end;
procedure ExitAwayAndBack(Sender);
begin
  Exited(Sender);
  Xa.SetFocus;
  Ma.SetFocus;
end;
procedure ExitShowsOther(Sender);
begin
  Exited(Sender);
  Other.ShowModal;
end;
begin
end
)";

// The controls: P (left) and Q (right) panels, M an edit on P; with
// kBeside, E and X edits on the form above and below them, in the tab
// order E, P (M), Q, X.
const char* const kMade =
    "a := TPanel.Create(f); a.Name := 'P'; a.Parent := f; a.SetBounds(8, 40, 180, 100); f.Pa := a;"
    "a := TPanel.Create(f); a.Name := 'Q'; a.Parent := f; a.SetBounds(200, 40, 180, 100); f.Qa := a;"
    "a := TEdit.Create(f); a.Name := 'M'; a.Parent := f.Pa; a.SetBounds(8, 8, 100, 21); f.Ma := a;"
    "f.Other := TFocusForm.Create(f);"
    "f.Pa.OnExit := 'Exited'; f.Qa.OnEnter := 'Entered'; f.Qa.OnExit := 'Exited';"
    "f.Ma.OnEnter := 'Entered'; f.Ma.OnExit := 'Exited'";
const char* const kBeside =
    "a := TEdit.Create(f); a.Name := 'E'; a.Parent := f; a.SetBounds(8, 8, 100, 21); f.Ea := a; a.TabOrder := 0;"
    "a := TEdit.Create(f); a.Name := 'X'; a.Parent := f; a.SetBounds(8, 160, 100, 21); f.Xa := a;"
    "f.Xa.OnEnter := 'Entered'; f.Xa.OnExit := 'Exited'";

struct FocusMoves : ScriptedForm {
    void SetUp() override { open("TFocusForm", kFocusForm, kFocusScript); }
    QString log() const { return child<QLabel>("Log")->text(); }
    void clearLog() { child<QLabel>("Log")->clear(); }
    void activate()
    {
        form->Window()->activateWindow();
        QApplication::setActiveWindow(form->Window());
    }
    // The name of the control Qt's focus is in ("" when none of the form's).
    QString focusName() const
    {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (!w->objectName().isEmpty() && w->window() == form->Window())
                return w->objectName();
        return QString();
    }
};

} // namespace

// A container's OnEnter on the way to the control frees it, takes the
// control out of it, hides or disables either: SetFocus (ActiveControl)
// ends. The control is entered once when it can still take the focus
// (the container it left left first), else the move ends where it is, an
// error only when the control asked for has gone.
TEST_F(FocusMoves, AContainersOnEnterThatChangesTheWayEndsTheMove)
{
    const struct {
        const char* handler;   // P's OnEnter
        const char* how;       // the statement that moves the focus to M
        const char* error;     // of the statement ("" none)
        const char* log;
        const char* focus;     // the control with Qt's focus at the end ("" none of the form's)
    } cases[] = {
        {"MoveOut", "f.Ma.SetFocus", "", "enter P;exit P;enter M;", "M"},
        {"MoveOut", "f.ActiveControl := f.Ma", "", "enter P;exit P;enter M;", "M"},
        {"MoveToQ", "f.Ma.SetFocus", "", "enter P;exit P;enter Q;enter M;", "M"},
        {"HideTarget", "f.Ma.SetFocus", "", "enter P;", ""},
        {"DisableTarget", "f.Ma.SetFocus", "", "enter P;", ""},
        {"HideIt", "f.Ma.SetFocus", "", "enter P;", ""},
        {"DisableIt", "f.Ma.SetFocus", "", "enter P;", ""},
        {"MoveToOther", "f.Ma.SetFocus", "", "enter P;", ""},
    };
    for (const auto& c : cases) {
        for (const bool alone : {true, false}) {
            // Alone, M is all that takes the focus: nothing else does once
            // it cannot, and Qt's focus goes nowhere.
            SCOPED_TRACE(std::string(c.handler) + ", " + c.how + (alone ? ", alone" : ", beside others"));
            delete form;
            form = nullptr;
            open("TFocusForm", kFocusForm, kFocusScript);
            ASSERT_EQ(run(QStringLiteral("%1; %2; f.Pa.OnEnter := '%3'")
                              .arg(QLatin1String(kMade),
                                   QLatin1String(alone ? "f.Tag := 0" : kBeside), QLatin1String(c.handler))),
                      QString());
            activate();
            ASSERT_EQ(run(QStringLiteral("f.ActiveControl := nil")), QString());
            QCoreApplication::processEvents();
            clearLog();
            EXPECT_EQ(run(QLatin1String(c.how)), QLatin1String(c.error));
            // (Beside others too, the focus goes nowhere when M cannot have
            // it: Qt's passing it on to the next one is no move.)
            EXPECT_EQ(log(), QLatin1String(c.log));
            EXPECT_EQ(focusName(), QLatin1String(c.focus));
        }
    }
}

// The same handlers on the user's way in (a click on M from E) end
// the move the same way, without an error: the user asked for nothing gone.
TEST_F(FocusMoves, TheUsersMoveThroughAChangingContainerEnds)
{
    const struct {
        const char* handler;
        const char* log;   // how it begins
        bool entered;      // M entered
    } cases[] = {
        {"MoveOut", "exit E;enter P;exit P;enter M;", true},
        {"MoveToQ", "exit E;enter P;exit P;enter Q;enter M;", true},
        {"HideTarget", "exit E;enter P;", false},
        {"DisableTarget", "exit E;enter P;", false},
        {"DisableIt", "exit E;enter P;", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        delete form;
        form = nullptr;
        open("TFocusForm", kFocusForm, kFocusScript);
        ASSERT_EQ(run(QStringLiteral("%1; %2; f.Pa.OnEnter := '%3'; f.Ea.OnExit := 'Exited'; f.Ea.SetFocus")
                          .arg(QLatin1String(kMade), QLatin1String(kBeside), QLatin1String(c.handler))),
                  QString());
        activate();
        auto* e = child<QLineEdit>("E");
        auto* m = child<QLineEdit>("M");
        ASSERT_TRUE(e && m);
        ASSERT_EQ(QApplication::focusWidget(), e);
        clearLog();
        QTest::mouseClick(m, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(log().startsWith(QLatin1String(c.log))) << log().toStdString();
        EXPECT_EQ(log().count(QStringLiteral("enter M;")), c.entered ? 1 : 0) << log().toStdString();
    }
}

// Handlers that keep sending the control back and forth (P's OnEnter takes
// it out, P's OnExit puts it back) end the move: no control is entered
// twice in one move. (M is all that takes the focus.)
TEST_F(FocusMoves, HandlersThatKeepTurningTheMoveEndIt)
{
    ASSERT_EQ(run(QStringLiteral("%1; f.Pa.OnEnter := 'MoveOut'; f.Pa.OnExit := 'MoveBack'").arg(QLatin1String(kMade))),
              QString());
    activate();
    ASSERT_EQ(run(QStringLiteral("f.ActiveControl := nil")), QString());
    clearLog();
    EXPECT_EQ(run(QStringLiteral("f.Ma.SetFocus")), QString());
    EXPECT_EQ(log(), QStringLiteral("enter P;exit P;"));
}

// An OnExit that sends the focus to the control the move goes to already
// (at once, through ActiveControl, or after a move elsewhere) lets the move
// go on: that control's OnEnter runs once. An OnExit that frees the
// control or takes it out of its container ends or turns the move.
TEST_F(FocusMoves, AnOnExitThatSendsTheFocusWhereItGoesEntersItOnce)
{
    const struct {
        const char* handler;   // E's OnExit
        const char* log;
        const char* focus;
    } cases[] = {
        {"ExitToTarget", "exit E;enter P;enter M;", "M"},
        {"ExitToTargetByActive", "exit E;enter P;enter M;", "M"},
        {"ExitAwayAndBack", "exit E;enter X;exit X;enter P;enter M;", "M"},
        {"ExitFreesTarget", "exit E;", ""},
        {"ExitMovesOut", "exit E;enter M;", "M"},
    };
    const struct {
        const char* name;
        std::function<void(FocusMoves&)> move;
    } ways[] = {
        {"a click", [](FocusMoves& t) { QTest::mouseClick(t.child<QLineEdit>("M"), Qt::LeftButton); }},
        {"SetFocus", [](FocusMoves& t) { EXPECT_EQ(t.run(QStringLiteral("f.Ma.SetFocus")), QString()); }},
        // The window not active: the move is told as the statement asks it.
        {"SetFocus, another window active",
         [](FocusMoves& t) {
             QWidget other;
             other.show();
             other.activateWindow();
             QApplication::setActiveWindow(&other);
             EXPECT_EQ(t.run(QStringLiteral("f.Ma.SetFocus")), QString());
             t.activate();
         }},
    };
    for (const auto& c : cases)
        for (const auto& way : ways) {
            if (!std::string(c.handler).compare("ExitFreesTarget") && std::string(way.name) != "a click")
                continue;   // (a statement asking for a control its move frees fails: another test's)
            SCOPED_TRACE(std::string(c.handler) + ", " + way.name);
            delete form;
            form = nullptr;
            open("TFocusForm", kFocusForm, kFocusScript);
            ASSERT_EQ(run(QStringLiteral("%1; %2; f.Pa.OnEnter := 'Entered'; f.Ea.OnExit := '%3'; f.Ea.SetFocus")
                              .arg(QLatin1String(kMade), QLatin1String(kBeside), QLatin1String(c.handler))),
                      QString());
            activate();
            ASSERT_EQ(QApplication::focusWidget(), child<QLineEdit>("E"));
            clearLog();
            way.move(*this);
            ASSERT_TRUE(waitFor([&] { return log() == QLatin1String(c.log); })) << log().toStdString();
            QCoreApplication::processEvents();
            EXPECT_EQ(log(), QLatin1String(c.log));
            if (*c.focus)
                EXPECT_EQ(focusName(), QLatin1String(c.focus));
        }
}

// Tab and Shift+Tab in a form where no control can take the focus do
// nothing, and end: a form with no control, one with a label and a
// disabled button (a "working" form), one whose controls are hidden or on
// a disabled panel. The form's key handler hears no Tab.
TEST_F(FocusMoves, TabWhereNothingTakesTheFocusDoesNothing)
{
    const char* const shapes[] = {
        "",
        "a := TLabel.Create(f); a.Parent := f; a.Caption := 'Working...';"
        "a := TButton.Create(f); a.Parent := f; a.Top := 40; a.Enabled := False",
        "a := TEdit.Create(f); a.Parent := f; a.Visible := False;"
        "a := TButton.Create(f); a.Parent := f; a.Top := 40; a.Visible := False",
        "a := TPanel.Create(f); a.Parent := f; a.Enabled := False; b := TEdit.Create(f); b.Parent := a;"
        "b := TCheckBox.Create(f); b.Parent := a; b.Top := 30",
    };
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        delete form;
        form = nullptr;
        open("TFocusForm", kFocusForm, kFocusScript);
        ASSERT_EQ(run(QLatin1String(shape)), QString());
        activate();
        ASSERT_EQ(run(QStringLiteral("f.ActiveControl := nil")), QString());
        QCoreApplication::processEvents();
        QWidget* window = form->Window();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
        }
        EXPECT_EQ(focusName(), QString());
        EXPECT_EQ(log(), QString());
    }
}

// Tab reaching the first form while a second form that its OnExit opened
// modally is up (a key the first form gets though the second holds the
// input, as a window manager may give it) ends and does nothing; so does
// Tab in that second form, where nothing takes the focus.
TEST_F(FocusMoves, TabReachingAFormWhileAModalOneItOpenedIsUpEnds)
{
    ASSERT_EQ(run(QStringLiteral("%1; %2; f.Ea.OnExit := 'ExitShowsOther'; f.Ea.SetFocus")
                      .arg(QLatin1String(kMade), QLatin1String(kBeside))),
              QString());
    activate();
    auto* e = child<QLineEdit>("E");
    ASSERT_EQ(QApplication::focusWidget(), e);
    clearLog();
    QWidget* other = nullptr;
    bool typed = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([&] {
            other = QApplication::activeModalWidget();
            return other && other != form->Window() && other->isVisible();
        }));
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(form->Window(), Qt::Key_Tab);
            QTest::keyClick(other, Qt::Key_Tab);
            QTest::keyClick(other, Qt::Key_Backtab, Qt::ShiftModifier);
            QTest::keyClick(form->Window(), Qt::Key_Backtab, Qt::ShiftModifier);
        }
        typed = true;
        other->hide();
    });
    QTest::keyClick(e, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return typed; }));
    EXPECT_TRUE(log().startsWith(QStringLiteral("exit E;"))) << log().toStdString();
}

namespace {

// A form with the fields of focusway::kRoutines (G1's OnEnter takes its
// shapes); its timer runs a move or a free as a handler, and an OnExit
// may take the focus back and on.
const std::string kWayScript = std::string("{$FORM TFocusForm, form.sfm}\n"
                                           "var Ea, Ga, Ma, Gb, Nb, Xa, Tm, How, Runs, Back, Next;\n")
                               + focusway::kRoutines + R"(procedure BackAndOn(Sender);
begin
  Exited(Sender);
  Runs := Runs + 1;
  if Runs <= 3 then begin
    Back.SetFocus;
    Next.SetFocus;
  end;
end;
procedure MoveByTimer(Sender);
begin
  Tm.Enabled := False;
  Ma.SetFocus;
  Note('moved');
end;
// (Once the form shown has given E the focus; a wait in which it never
// does ends on the six thousandth tick, at least a minute.)
procedure MoveInWait(Sender);
begin
  Runs := Runs + 1;
  if not Ea.Focused then begin
    if Runs < 6000 then
      Exit;
    Note('E never focused');
  end;
  Tm.Enabled := False;
  Log.Caption := '';
  ModalResult := mrOk;
  Ma.SetFocus;
  Note('moved');
end;
procedure FreeAndGoOn;
begin
  Ma.Free;
  if How = 1 then begin
    Nb.SetFocus;
    Xa.SetFocus;
  end else if How = 2 then
    ActiveControl := Nb;
  Note('freed');
end;
procedure FreeByKey(Sender; var Key);
begin
  FreeAndGoOn;
end;
procedure FreeByTimer(Sender);
begin
  Tm.Enabled := False;
  FreeAndGoOn;
end;
begin
end
)";

struct FocusWays : FocusMoves {
    QStringList errors;   // of the handlers
    void SetUp() override
    {
        scripter.OnRuntimeError = [this](TatCustomScripter*, QString& msg, int, int, bool&) { errors << msg; };
        scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
        reopen();
    }
    void reopen()
    {
        delete std::exchange(form, nullptr);
        open("TFocusForm", kFocusForm, kWayScript.c_str());
        ASSERT_EQ(run(QStringLiteral("f.Setup")), QString());
        activate();
    }
    QString active() { return run(QStringLiteral("if f.ActiveControl <> nil then Result := f.ActiveControl.Name")); }
    // A key as the window gets it from the keyboard: its focus widget has
    // it (the window, where none has the focus).
    void type(Qt::Key key) { QTest::keyClick(form->Window()->windowHandle(), key); }
    // The timer's routine runs once, as a handler of the shown form.
    void byTimer(const char* routine)
    {
        ASSERT_EQ(run(QStringLiteral("f.Tm.OnTimer := '%1'; f.Tm.Enabled := True").arg(QLatin1String(routine))),
                  QString());
        const QString end = QLatin1String(routine) == QLatin1String("MoveByTimer") ? QStringLiteral("moved;")
                                                                                 : QStringLiteral("freed;");
        ASSERT_TRUE(waitFor([&] { return log().endsWith(end) || !errors.isEmpty(); })) << log().toStdString();
    }
};

} // namespace

// A move through G1, whose OnEnter changes what the move goes to, follows
// one rule whichever way the move comes (the user's Tab, a statement of
// the main block, while the form is active or not, a timer's handler): the target is entered if it still
// can be, else the move is dropped there and no control has the focus
// (the keys typed go to the form); an error only where a statement asked
// for a control that is gone, from the main block and from a handler alike.
TEST_F(FocusWays, AContainersOnEnterThatChangesTheTargetFollowsTheRuleEveryWay)
{
    const QString kGone = QStringLiteral("Cannot focus a disabled or invisible window");
    const struct {
        const char* shape;   // G1's OnEnter
        const char* log;     // after "exit E;enter G1;"
        const char* focus;   // the control with the focus ("" none), the ActiveControl
    } cases[] = {
        {"MoveOutAndFree", "enter M;", "M"},
        {"HideTarget", "", ""},
        {"HideIt", "", ""},
        {"DisableTarget", "", ""},
        {"DisableIt", "", ""},
        {"FreeTarget", "", ""},
    };
    for (const auto& c : cases)
        for (const char* way : {"Tab", "statement", "timer", "statement, another window active"}) {
            SCOPED_TRACE(std::string(c.shape) + " by " + way);
            reopen();
            errors.clear();
            ASSERT_EQ(run(QStringLiteral("f.Ea.SetFocus; f.Ga.OnEnter := '%1'").arg(QLatin1String(c.shape))), QString());
            ASSERT_EQ(focusName(), QStringLiteral("E"));
            clearLog();
            QString expected = QStringLiteral("exit E;enter G1;") + QLatin1String(c.log);
            const bool gone = !strcmp(c.shape, "FreeTarget");
            if (!strcmp(way, "Tab")) {
                type(Qt::Key_Tab);
            } else if (!strcmp(way, "statement")) {
                const QString error = run(QStringLiteral("f.Ma.SetFocus"));
                EXPECT_EQ(error.contains(kGone), gone) << error.toStdString();
            } else if (strcmp(way, "timer")) {
                QWidget other;
                other.show();
                other.activateWindow();
                QApplication::setActiveWindow(&other);
                const QString error = run(QStringLiteral("f.Ma.SetFocus"));
                EXPECT_EQ(error.contains(kGone), gone) << error.toStdString();
                EXPECT_EQ(log(), expected);
                EXPECT_EQ(active(), QLatin1String(c.focus));
                // The form active again: the focus comes back to the
                // control entered, running nothing. (Where none was, Qt
                // gives it to the first control, a move of its own.)
                activate();
                if (!*c.focus)
                    continue;
            } else {
                byTimer("MoveByTimer");
                if (gone) {
                    ASSERT_EQ(errors.size(), 1);
                    EXPECT_TRUE(errors[0].contains(kGone)) << errors[0].toStdString();
                } else {
                    EXPECT_EQ(errors, QStringList());
                    expected += QStringLiteral("moved;");
                }
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(log(), expected);
            EXPECT_EQ(focusName(), QLatin1String(c.focus));
            EXPECT_EQ(active(), QLatin1String(c.focus));
            // What the user types next goes where the focus is; Tab leaves
            // a control entered once, and none left already.
            clearLog();
            type(Qt::Key_K);
            EXPECT_EQ(log(), QStringLiteral("key %1;").arg(*c.focus ? QLatin1String(c.focus) : QLatin1String("FocusForm")));
            if (*c.focus) {
                clearLog();
                type(Qt::Key_Tab);
                EXPECT_TRUE(log().startsWith(QStringLiteral("exit %1;").arg(QLatin1String(c.focus)))) << log().toStdString();
                EXPECT_FALSE(log().contains(QStringLiteral("exit E;"))) << log().toStdString();
            }
        }
}

// The control with the focus (M, in G1) freed by a handler (its own key's,
// a timer's) or by the main block: the focus goes nowhere (not on to N,
// the next control) and G1 has the form's focus; the moves made next run
// their handlers, G1's OnExit first, N's OnEnter among them.
TEST_F(FocusWays, MovesAfterTheFocusedControlIsFreedRunTheirHandlers)
{
    const struct {
        int how;   // what follows the free
        const char* log;
        const char* focus;
    } cases[] = {
        {1, "exit G1;enter G2;enter N;exit N;exit G2;enter X;freed;", "X"},
        {2, "exit G1;enter G2;enter N;freed;", "N"},
        {0, "freed;", ""},
    };
    for (const auto& c : cases)
        for (const char* way : {"key", "timer", "statement"}) {
            SCOPED_TRACE(std::to_string(c.how) + " by " + way);
            reopen();
            ASSERT_EQ(run(QStringLiteral("f.How := %1; f.Ma.SetFocus").arg(c.how)), QString());
            ASSERT_EQ(focusName(), QStringLiteral("M"));
            clearLog();
            if (!strcmp(way, "key")) {
                ASSERT_EQ(run(QStringLiteral("f.Ma.OnKeyPress := 'FreeByKey'")), QString());
                type(Qt::Key_Z);
            } else if (!strcmp(way, "timer")) {
                byTimer("FreeByTimer");
            } else {
                EXPECT_EQ(run(QStringLiteral("f.FreeAndGoOn")), QString());
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(log(), QLatin1String(c.log));
            EXPECT_EQ(focusName(), QLatin1String(c.focus));
            EXPECT_EQ(active(), QLatin1String(c.focus));
            clearLog();
            type(Qt::Key_K);
            EXPECT_EQ(log(), QStringLiteral("key %1;").arg(*c.focus ? QLatin1String(c.focus) : QLatin1String("FocusForm")));
        }
}

// An OnExit (of E, or of G1 as the focus leaves M) that takes the focus
// back to the control it leaves and then on to where the move goes leaves
// that control once: its OnExit runs once (the control it took the focus
// back to is left again without it), and the move goes on there, whether
// the user's Tab or a statement made it.
TEST_F(FocusWays, AnOnExitThatTakesTheFocusBackAndOnLeavesTheControlOnce)
{
    const struct {
        const char* from;     // the control with the focus first
        const char* onExit;   // the control whose OnExit is BackAndOn
        const char* way;      // the move
        const char* next;     // where it goes
        const char* log;
    } cases[] = {
        {"Ea", "Ea", "Tab", "Ma", "exit E;enter E;enter G1;enter M;"},
        {"Ea", "Ea", "f.Xa.SetFocus", "Xa", "exit E;enter E;enter X;"},
        {"Ma", "Ga", "Tab", "Nb", "exit M;exit G1;enter G1;enter M;enter G2;enter N;"},
        {"Ma", "Ga", "f.Xa.SetFocus", "Xa", "exit M;exit G1;enter G1;enter M;enter X;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.onExit) + " by " + c.way);
        reopen();
        ASSERT_EQ(run(QStringLiteral("f.Runs := 0; f.Back := f.%1; f.Next := f.%2; f.%1.SetFocus; f.%3.OnExit := 'BackAndOn'")
                          .arg(QLatin1String(c.from), QLatin1String(c.next), QLatin1String(c.onExit))),
                  QString());
        clearLog();
        if (!strcmp(c.way, "Tab"))
            type(Qt::Key_Tab);
        else
            EXPECT_EQ(run(QLatin1String(c.way)), QString());
        QCoreApplication::processEvents();
        EXPECT_EQ(log(), QLatin1String(c.log));
        EXPECT_EQ(run(QStringLiteral("Result := f.Runs")), QStringLiteral("1"));
        EXPECT_EQ(run(QStringLiteral("Result := f.Next.Name")), focusName());
    }
}

// The same moves from a timer of the form shown modally, the active one
// (the timer ends the wait as it moves): a target gone is an error there
// as well, the others no error, the target entered if it still can be.
TEST_F(FocusWays, AMoveFromATimerOfAModalFormFollowsTheRule)
{
    const struct {
        const char* shape;
        const char* log;
        bool error;
    } cases[] = {
        {"MoveOutAndFree", "exit E;enter G1;enter M;moved;", false},
        {"HideTarget", "exit E;enter G1;moved;", false},
        {"DisableIt", "exit E;enter G1;moved;", false},
        {"FreeTarget", "exit E;enter G1;", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        reopen();
        errors.clear();
        EXPECT_EQ(run(QStringLiteral("f.Hide; f.ActiveControl := f.Ea; f.Ga.OnEnter := '%1';"
                                     " f.Runs := 0; f.Tm.Interval := 10; f.Tm.OnTimer := 'MoveInWait'; f.Tm.Enabled := True;"
                                     " Result := f.ShowModal")
                          .arg(QLatin1String(c.shape))),
                  QStringLiteral("1"));
        EXPECT_EQ(log(), QLatin1String(c.log));
        ASSERT_EQ(errors.size(), c.error ? 1 : 0) << errors.join(u'|').toStdString();
        if (c.error) {
            EXPECT_TRUE(errors[0].contains(QStringLiteral("Cannot focus a disabled or invisible window")))
                << errors[0].toStdString();
        }
    }
}
