// Script forms as a data-entry author's user drives them, with keys and
// clicks typed through the X server (XTest) under the window manager: a
// field's OnExit that keeps the focus there, the focus leaving the window
// and coming back, the form's dialog keys ahead of the controls' key
// handlers, a tree's OnChanging asked before the change stands, and the
// window manager's buttons a form's border offers.
#include "common/event_wait.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/script.h"
#include "engine/forms/script_form.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "window_system.h"
#include "common/focus_way_routines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keys from the keyboard (X key symbols).
const wm::Key Tab{0xff09}, ShiftTab{0xff09, false, true}, CtrlTab{0xff09, true}, Return{0xff0d}, Escape{0xff1b},
    Down{0xff54};
wm::Key letter(char c) { return {quint32(c)}; }

// Waits for what the event loop brings: bounded by the processor time the
// process spends meanwhile (waitFor) and by a minute of the clock, so that
// a condition that never comes fails here, by name.
bool settled(const std::function<bool()>& condition)
{
    const QDeadlineTimer clock(60000);
    return waitFor([&] { return condition() || clock.hasExpired(); }) && condition();
}

// A form of a form script, made and shown by a script, that the user
// reaches through the window manager. Its handlers write what happens into
// the label Log.
struct FormByUser : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<TatScripter> made;
    TScriptForm* form = nullptr;

    // Each form with a scripter of its own (the one before goes with its
    // form).
    void open(const char* description, const char* routines)
    {
        delete std::exchange(form, nullptr);
        made = std::make_unique<TatScripter>();
        TatScripter& scripter = *made;
        QFile file(dir.filePath(QStringLiteral("form.sfm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(description);
        file.close();
        scripter.SetLoadFormEvents(true);
        scripter.LibOptions().SetSearchPath({dir.path()});
        scripter.LibOptions().SetFormFileExt(QStringLiteral(".sfm"));
        TatScript* unit = scripter.Scripts()->Add();
        unit->SetUnitName(QStringLiteral("FormUnit"));
        unit->SetSourceCode(StringsFromText(QStringLiteral("{$FORM TUserForm, form.sfm}\n%1\nbegin\nend\n")
                                                .arg(QLatin1String(routines))));
        scripter.SetSourceCode(StringsFromText(
            QStringLiteral("uses FormUnit;\nvar f;\nbegin\n  f := TUserForm.Create(nil);\n  f.Show;\n  Result := f;\nend\n")));
        form = dynamic_cast<TScriptForm*>(VariantToObject(scripter.Execute()));
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(settled([&] { return !wm::frameOnScreen(window()).isNull() && wm::viewable(window()); }));
        activate(window());
    }
    void TearDown() override
    {
        delete std::exchange(form, nullptr);
        made.reset();
    }

    // Runs statements of a script with f the form.
    void run(const char* statements)
    {
        made->SetSourceCode(StringsFromText(QStringLiteral("var f;\nbegin\n  f := Form;\n  %1;\nend\n")
                                                .arg(QLatin1String(statements))));
        made->AddObject(QStringLiteral("Form"), form);
        made->Execute();
    }
    QWidget* window() const { return form->Window(); }
    template<class W = QWidget>
    W* child(const char* name) const
    {
        return window()->findChild<W*>(QString::fromLatin1(name));
    }
    QString log() const { return child<QLabel>("Log")->text(); }
    void clearLog() const { child<QLabel>("Log")->clear(); }
    // The window manager gives the window the keyboard, as a user's click
    // on it does.
    static void activate(QWidget* w)
    {
        wm::activateAsUser(w);
        ASSERT_TRUE(settled([w] { return w->isActiveWindow(); }));
    }
    // The focus is in the control (in its own edit, for a combo box).
    bool focusIn(const char* name) const
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* control = child(name);
        return focus && control && (focus == control || control->isAncestorOf(focus));
    }
    static void click(QWidget* w, QPoint at = {})
    {
        ASSERT_TRUE(wm::clickAsUser(wm::widgetOnScreen(w).topLeft() + (at.isNull() ? w->rect().center() : at)))
            << "the window manager passed no click on";
    }
};

// The control the user leaves (Left, which has the focus first) refuses
// to be left while the flag edit says so: its OnExit gives it the focus
// back. Next logs its own events.
const char* const kLeaveRoutines = R"(procedure LeftExit(Sender);
begin
  Log.Caption := Log.Caption + 'exit;';
  if Flag.Text = 'keep' then
    Sender.SetFocus;
end;
procedure NextEnter(Sender);
begin
  Log.Caption := Log.Caption + 'enter;';
end;
procedure NextExit(Sender);
begin
  Log.Caption := Log.Caption + 'next exit;';
end;)";

QByteArray leaveForm(const char* left)
{
    return QByteArray(R"(object UserForm: TUserForm
  Caption = 'Leave'
  ClientWidth = 400
  ClientHeight = 260
  ActiveControl = Left
  object )") + left + R"(
    Left = 8
    Top = 8
    Width = 160
    Height = 100
    TabOrder = 0
    OnExit = LeftExit
  end
  object Next: TEdit
    Left = 200
    Top = 8
    Width = 120
    Height = 21
    TabOrder = 1
    OnEnter = NextEnter
    OnExit = NextExit
  end
  object Flag: TEdit
    Left = 200
    Top = 60
    Width = 120
    Height = 21
    TabStop = False
    TabOrder = 2
    Text = 'keep'
  end
  object Log: TLabel
    Left = 8
    Top = 200
  end
end
)";
}

} // namespace

// A control whose OnExit sets the focus back on itself keeps it: the user's
// Tab or click elsewhere runs its OnExit once, and the control the user
// went to runs neither OnEnter nor OnExit. Once it lets the focus go, the
// move goes through. So for every kind of control that takes the focus.
TEST_F(FormByUser, AnOnExitThatKeepsTheFocusEndsTheMove)
{
    const char* const lefts[] = {
        "Left: TEdit",
        "Left: TMemo",
        "Left: TComboBox",
        "Left: TSpinEdit",
        "Left: TMaskEdit",
        "Left: TCheckBox\n    Caption = 'Check'",
        "Left: TButton\n    Caption = 'Button'",
        "Left: TListBox\n    Items.Strings = (\n      'one'\n      'two')",
        "Left: TStringGrid",
        "Left: TTreeView",
        "Left: TDateTimePicker",
    };
    for (const char* left : lefts) {
        SCOPED_TRACE(left);
        const QByteArray description = leaveForm(left);
        open(description.constData(), kLeaveRoutines);
        ASSERT_TRUE(settled([&] { return focusIn("Left"); }));
        EXPECT_EQ(log(), QString());

        wm::typeAsUser({Tab});
        ASSERT_TRUE(settled([&] { return !log().isEmpty(); }));
        EXPECT_EQ(log(), QStringLiteral("exit;"));
        EXPECT_TRUE(focusIn("Left"));

        clearLog();
        click(child("Next"));
        ASSERT_TRUE(settled([&] { return !log().isEmpty(); }));
        EXPECT_EQ(log(), QStringLiteral("exit;"));
        EXPECT_TRUE(focusIn("Left"));

        // Let go, the Tab moves on.
        child<QLineEdit>("Flag")->setText(QString());
        clearLog();
        wm::typeAsUser({Tab});
        ASSERT_TRUE(settled([&] { return focusIn("Next"); }));
        EXPECT_EQ(log(), QStringLiteral("exit;enter;"));
    }
}

// Two required fields, each keeping the focus while it is empty: one Tab
// in the first leaves the focus there after one OnExit; the other field
// hears nothing.
TEST_F(FormByUser, TwoRequiredFieldsKeepTheFocusWhereItWas)
{
    open(R"(object UserForm: TUserForm
  Caption = 'Required'
  ClientWidth = 300
  ClientHeight = 120
  object Name1: TEdit
    Left = 8
    Top = 8
    TabOrder = 0
    OnExit = Required
  end
  object Name2: TEdit
    Left = 8
    Top = 40
    TabOrder = 1
    OnEnter = Entered
    OnExit = Required
  end
  object Log: TLabel
    Left = 8
    Top = 80
  end
end
)",
         R"(procedure Required(Sender);
begin
  Log.Caption := Log.Caption + Sender.Name + ' exit;';
  if Sender.Text = '' then
    Sender.SetFocus;
end;
procedure Entered(Sender);
begin
  Log.Caption := Log.Caption + Sender.Name + ' enter;';
end;)");
    ASSERT_TRUE(settled([&] { return focusIn("Name1"); }));
    wm::typeAsUser({Tab});
    ASSERT_TRUE(settled([&] { return !log().isEmpty(); }));
    EXPECT_EQ(log(), QStringLiteral("Name1 exit;"));
    EXPECT_TRUE(focusIn("Name1"));
    // Typed in, the first lets the focus go to the second.
    clearLog();
    wm::typeAsUser({letter('a'), Tab});
    ASSERT_TRUE(settled([&] { return focusIn("Name2"); }));
    EXPECT_EQ(log(), QStringLiteral("Name1 exit;Name2 enter;"));
}

// OnEnter and OnExit tell of the focus moving between the form's controls
// only: another window activated and the form's again, or the form closed,
// run neither.
TEST_F(FormByUser, TheFocusLeavingTheWindowRunsNoExit)
{
    const QByteArray description = leaveForm("Left: TEdit");
    open(description.constData(), kLeaveRoutines);
    ASSERT_TRUE(settled([&] { return focusIn("Left"); }));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(settled([&] { return !wm::frameOnScreen(&other).isNull() && wm::viewable(&other); }));
    for (int round = 0; round < 2; ++round) {
        activate(&other);
        activate(window());
        ASSERT_TRUE(settled([&] { return focusIn("Left"); }));
    }
    // From the second field too (its events are bound).
    child<QLineEdit>("Flag")->setText(QString());
    wm::typeAsUser({Tab});
    ASSERT_TRUE(settled([&] { return focusIn("Next"); }));
    clearLog();
    activate(&other);
    activate(window());
    ASSERT_TRUE(settled([&] { return focusIn("Next"); }));
    wm::closeAsUser(window());
    ASSERT_TRUE(settled([&] { return !window()->isVisible(); }));
    EXPECT_EQ(log(), QString());
}

// A script that moves the focus of its form while another window is active
// (as a validation does after the message it showed) has the form's focus
// events run in its statement, as the platform's forms do; the form's
// activation afterwards runs none.
TEST_F(FormByUser, AFocusMoveTheScriptAsksWhileTheFormIsInactiveRunsAtOnce)
{
    const QByteArray description = leaveForm("Left: TEdit");
    open(description.constData(), kLeaveRoutines);
    ASSERT_TRUE(settled([&] { return focusIn("Left"); }));
    child<QLineEdit>("Flag")->setText(QString());
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(settled([&] { return !wm::frameOnScreen(&other).isNull() && wm::viewable(&other); }));
    activate(&other);
    run("f.Next.SetFocus");
    EXPECT_EQ(log(), QStringLiteral("exit;enter;"));
    // (the window manager may or may not let the form take the keyboard
    // itself: the user gives it)
    activate(window());
    ASSERT_TRUE(settled([&] { return focusIn("Next"); }));
    EXPECT_EQ(log(), QStringLiteral("exit;enter;"));
}

namespace {

// A digits-only field, a memo that wants returns and tabs, a grid whose
// cells are edited, a page control, the default and the cancel button.
const char* const kKeysForm = R"(object UserForm: TUserForm
  Caption = 'Keys'
  ClientWidth = 520
  ClientHeight = 330
  KeyPreview = True
  OnKeyDown = FormKeyDown
  object Digits: TEdit
    Left = 8
    Top = 8
    TabOrder = 0
    OnKeyDown = DigitsKeyDown
    OnKeyPress = DigitsKeyPress
  end
  object Other: TEdit
    Left = 8
    Top = 40
    TabOrder = 1
  end
  object Notes: TMemo
    Left = 8
    Top = 72
    Width = 200
    Height = 60
    TabOrder = 2
    WantTabs = True
    OnKeyDown = NotesKeyDown
  end
  object Cells: TStringGrid
    Left = 220
    Top = 8
    Width = 280
    Height = 120
    ColCount = 3
    RowCount = 3
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing]
    TabOrder = 3
  end
  object Pages: TPageControl
    Left = 8
    Top = 140
    Width = 300
    Height = 100
    ActivePage = First
    TabOrder = 4
    object First: TTabSheet
      Caption = 'First'
      object OnPage: TEdit
        Left = 8
        Top = 8
        TabOrder = 0
        OnKeyDown = DigitsKeyDown
      end
    end
    object Second: TTabSheet
      Caption = 'Second'
    end
  end
  object OkButton: TButton
    Left = 320
    Top = 260
    Caption = 'OK'
    Default = True
    TabOrder = 5
    OnClick = OkButtonClick
  end
  object CancelButton: TButton
    Left = 410
    Top = 260
    Caption = 'Cancel'
    Cancel = True
    TabOrder = 6
    OnClick = CancelButtonClick
  end
  object Log: TLabel
    Left = 8
    Top = 300
  end
  object Scratch: TEdit
    Left = 420
    Top = 300
    Visible = False
  end
end
)";

// (A number becomes text as a control's text.)
const char* const kKeysRoutines = R"(procedure DigitsKeyPress(Sender; var Key);
begin
  if (Key < '0') or (Key > '9') then
    Key := #0;
end;
procedure DigitsKeyDown(Sender; var Key; Shift);
begin
  Scratch.Text := Key;
  Log.Caption := Log.Caption + Scratch.Text + ';';
end;
procedure NotesKeyDown(Sender; var Key; Shift);
begin
  Scratch.Text := Key;
  Log.Caption := Log.Caption + 'memo ' + Scratch.Text + ';';
end;
procedure FormKeyDown(Sender; var Key; Shift);
begin
  if (Key = 9) or (Key = 13) or (Key = 27) then
  begin
    Scratch.Text := Key;
    Log.Caption := Log.Caption + 'form ' + Scratch.Text + ';';
  end;
end;
procedure OkButtonClick(Sender);
begin
  Log.Caption := Log.Caption + 'ok;';
end;
procedure CancelButtonClick(Sender);
begin
  Log.Caption := Log.Caption + 'cancel;';
end;)";

} // namespace

// Tab and Shift+Tab, Return with a default button and Escape with a cancel
// button are the form's: they move the focus or click the button before
// the focused control's (or the previewing form's) key handlers hear of
// them, so a digits-only filter blocks none of them. A memo that wants
// returns and tabs takes them (and Escape); a grid editing a cell ends its
// edit with Return, which then clicks the default button as from any edit,
// and cancels it with Escape; Ctrl+Tab turns a page control's pages.
TEST_F(FormByUser, DialogKeysAreTheFormsBeforeTheControlsHandlers)
{
    open(kKeysForm, kKeysRoutines);
    ASSERT_TRUE(settled([&] { return focusIn("Digits"); }));
    auto* digits = child<QLineEdit>("Digits");
    wm::typeAsUser({letter('1'), letter('a'), letter('2')});
    ASSERT_TRUE(settled([&] { return log() == QStringLiteral("49;65;50;"); }));
    EXPECT_EQ(digits->text(), QStringLiteral("12"));

    // Each key's effect shows that it is done: what its handlers would
    // have logged is logged by then.
    const struct {
        const char* what;
        wm::Key key;
        const char* focus;   // where the focus is after the key
        const char* log;
    } steps[] = {
        {"Return", Return, "Digits", "ok;"},
        {"Escape", Escape, "Digits", "cancel;"},
        {"Tab", Tab, "Other", ""},
        {"Shift+Tab", ShiftTab, "Digits", ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        clearLog();
        wm::typeAsUser({s.key});
        ASSERT_TRUE(settled([&] { return focusIn(s.focus) && log() == QLatin1String(s.log); })) << log().toStdString();
    }
    EXPECT_EQ(digits->text(), QStringLiteral("12"));

    // The memo takes Return, Tab and Escape itself (its handler hears
    // them): a memo that wants returns wants all keys.
    auto* notes = child<QPlainTextEdit>("Notes");
    click(notes);
    ASSERT_TRUE(settled([&] { return focusIn("Notes"); }));
    clearLog();
    wm::typeAsUser({letter('a'), Return, letter('b'), Tab, letter('c'), Escape});
    ASSERT_TRUE(settled([&] { return log().endsWith(QStringLiteral("memo 27;")); })) << log().toStdString();
    // (the form previews the keys the memo takes)
    EXPECT_EQ(log(), QStringLiteral("memo 65;form 13;memo 13;memo 66;form 9;memo 9;memo 67;form 27;memo 27;"));
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("a\nb\tc"));

    // A grid editing a cell ends the edit with Return (the default button
    // clicked), drops it with Escape.
    auto* cells = child<QTableWidget>("Cells");
    click(cells->viewport(), cells->visualRect(cells->model()->index(1, 1)).center());
    ASSERT_TRUE(settled([&] { return focusIn("Cells") && cells->currentRow() == 1 && cells->currentColumn() == 1; }));
    clearLog();
    wm::typeAsUser({letter('x'), Return});
    // (the cell holds what its editor holds as it is typed: the edit has
    // ended once the grid has the focus back)
    ASSERT_TRUE(settled([&] {
        return cells->item(1, 1) && cells->item(1, 1)->text() == QStringLiteral("x") && QApplication::focusWidget() == cells;
    }));
    wm::typeAsUser({letter('y'), Escape, letter('z'), Return});
    // Each Return clicked the default button, the edit taken; the
    // previewing form heard the Escape the grid took.
    EXPECT_TRUE(settled([&] {
        return cells->item(1, 1)->text() == QStringLiteral("z") && log() == QStringLiteral("ok;form 27;ok;");
    })) << "cell " << cells->item(1, 1)->text().toStdString() << ", log " << log().toStdString();

    // Ctrl+Tab turns the pages of the page control the focus is on.
    click(child("OnPage"));
    ASSERT_TRUE(settled([&] { return focusIn("OnPage"); }));
    clearLog();
    wm::typeAsUser({CtrlTab});
    auto* pages = child<QTabWidget>("Pages");
    ASSERT_TRUE(settled([&] { return pages->currentIndex() == 1; }));
    // (the Ctrl key alone reaches the field's handler)
    EXPECT_EQ(log(), QStringLiteral("17;"));
}

// In a tree view's OnChanging the node left is still the selected one, in
// OnChange the new one, whether the user clicks or uses the keys, and a
// refused change leaves the node left selected.
TEST_F(FormByUser, ATreesChangingSeesTheNodeItLeaves)
{
    open(R"(object UserForm: TUserForm
  Caption = 'Zones'
  ClientWidth = 300
  ClientHeight = 240
  OnCreate = FormCreate
  object Tree: TTreeView
    Left = 8
    Top = 8
    Width = 200
    Height = 160
    TabOrder = 1
    OnChanging = TreeChanging
    OnChange = TreeChange
  end
  object Stay: TCheckBox
    Left = 220
    Top = 8
    Caption = 'Stay'
    TabOrder = 0
  end
  object Log: TLabel
    Left = 8
    Top = 200
  end
end
)",
         R"(function NodeText(Node): string;
begin
  if Node = nil then
    Result := '-'
  else
    Result := Node.Text;
end;
procedure FormCreate(Sender);
begin
  Tree.Items.Add(nil, 'A');
  Tree.Items.Add(nil, 'B');
  Tree.Items.Add(nil, 'C');
end;
procedure TreeChanging(Sender; Node; var AllowChange);
begin
  Log.Caption := Log.Caption + NodeText(Tree.Selected) + '>' + NodeText(Node) + ';';
  AllowChange := not Stay.Checked;
end;
procedure TreeChange(Sender; Node);
begin
  Log.Caption := Log.Caption + '=' + NodeText(Tree.Selected) + ';';
end;)");
    auto* tree = child<QTreeWidget>("Tree");
    auto clickNode = [&](int row) { click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(row)).center()); };
    clickNode(0);
    ASSERT_TRUE(settled([&] { return log().contains(u'='); })) << log().toStdString();
    EXPECT_EQ(log(), QStringLiteral("->A;=A;"));
    clearLog();
    clickNode(1);
    ASSERT_TRUE(settled([&] { return log().contains(u'='); })) << log().toStdString();
    EXPECT_EQ(log(), QStringLiteral("A>B;=B;"));
    clearLog();
    wm::typeAsUser({Down});
    ASSERT_TRUE(settled([&] { return log().contains(u'='); })) << log().toStdString();
    EXPECT_EQ(log(), QStringLiteral("B>C;=C;"));
    // Refused: C stays the node chosen.
    child<QCheckBox>("Stay")->setChecked(true);
    clearLog();
    clickNode(0);
    ASSERT_TRUE(settled([&] { return !log().isEmpty(); }));
    // (the click's selection goes back once the click is done)
    ASSERT_TRUE(settled([&] { return tree->currentItem() == tree->topLevelItem(2) && tree->topLevelItem(2)->isSelected(); }));
    EXPECT_EQ(log(), QStringLiteral("C>A;"));
    EXPECT_FALSE(tree->topLevelItem(0)->isSelected());
}

// A form whose border offers no minimise or maximise button (a dialog's,
// or one whose BorderIcons leave them out) is neither minimised nor
// maximised by the user, whatever buttons the window manager draws; a
// form that offers them is.
TEST_F(FormByUser, AFormIsMinimisedAndMaximisedOnlyAsItsBorderOffers)
{
    const struct {
        const char* border;
        bool minimises, maximises;
    } cases[] = {
        {"BorderStyle = bsDialog", false, false},
        {"BorderIcons = [biSystemMenu]", false, false},
        {"BorderIcons = [biSystemMenu, biMinimize]", true, false},
        {"BorderStyle = bsSizeable", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.border);
        const QByteArray description = QByteArray("object UserForm: TUserForm\n  Caption = 'Border'\n  ") + c.border
                                       + "\n  ClientWidth = 300\n  ClientHeight = 120\n"
                                         "  object Log: TLabel\n    Left = 8\n    Top = 8\n  end\nend\n";
        open(description.constData(), "");
        wm::maximiseAsUser(window());
        ASSERT_TRUE(wm::syncWithWindowManager());
        ASSERT_TRUE(settled([&] { return wm::maximised(window()) == c.maximises; }));
        if (c.maximises) {
            // (the program learns of the state from the window manager after
            // the X server does: until then Qt holds the window normal, and
            // showNormal asks nothing)
            ASSERT_TRUE(settled([&] { return window()->isMaximized(); }));
            window()->showNormal();
            ASSERT_TRUE(settled([&] { return !wm::maximised(window()); }));
        }
        wm::minimiseAsUser(window());
        ASSERT_TRUE(wm::syncWithWindowManager());
        ASSERT_TRUE(settled([&] { return wm::minimised(window()) == c.minimises && wm::viewable(window()) != c.minimises; }));
    }
}

// An invoice as its author built it: the script makes the customer field
// and its label (Alt+C) as the form is created and puts the field first;
// the grid's computed column (2) refuses the current cell. The user's
// keys go where the author put them: the form opens on the customer
// field, Tab goes on to the grid, a Tab into the computed column leaves
// the cell being typed in open, and Alt+C goes back to the customer.
TEST_F(FormByUser, AnInvoiceTakesTheKeysWhereItsAuthorPutThem)
{
    open(R"(object UserForm: TUserForm
  Caption = 'Invoice'
  ClientWidth = 420
  ClientHeight = 260
  OnCreate = FormCreate
  object Ok: TButton
    Left = 8
    Top = 220
    Caption = 'OK'
    TabOrder = 1
  end
  object Lines: TStringGrid
    Left = 8
    Top = 60
    Width = 400
    Height = 140
    ColCount = 4
    RowCount = 4
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs]
    TabOrder = 0
    OnSelectCell = LinesSelectCell
    OnSetEditText = LinesSetEditText
  end
  object Log: TLabel
    Left = 100
    Top = 224
  end
end
)",
         R"(var Customer;
procedure FormCreate(Sender);
var l;
begin
  Customer := TEdit.Create(Self);
  Customer.Name := 'Customer';
  Customer.Text := '';
  Customer.SetBounds(100, 16, 150, 21);
  Customer.Parent := Self;
  l := TLabel.Create(Self);
  l.Caption := '&Customer';
  l.SetBounds(8, 20, 80, 13);
  l.Parent := Self;
  l.FocusControl := Customer;
  Customer.TabOrder := 0;
end;
procedure LinesSelectCell(Sender; ACol, ARow; var CanSelect);
begin
  CanSelect := ACol <> 2;
end;
procedure LinesSetEditText(Sender; ACol, ARow; Value);
begin
  if (ACol <> Lines.Col) or (ARow <> Lines.Row) then
    Log.Caption := Log.Caption + 'not the current cell: ';
  Log.Caption := Log.Caption + Value + ';';
end;)");
    auto* customer = child<QLineEdit>("Customer");
    auto* lines = child<QTableWidget>("Lines");
    ASSERT_NE(customer, nullptr);
    ASSERT_TRUE(settled([&] { return focusIn("Customer"); }));
    wm::typeAsUser({letter('a'), letter('b')});
    ASSERT_TRUE(settled([&] { return customer->text() == QStringLiteral("ab"); })) << customer->text().toStdString();
    wm::typeAsUser({Tab});
    ASSERT_TRUE(settled([&] { return focusIn("Lines"); }));
    EXPECT_EQ(lines->currentColumn(), 1);
    wm::typeAsUser({letter('2'), Tab, letter('5'), Tab, letter('7')});
    ASSERT_TRUE(settled([&] { return log() == QStringLiteral("2;25;257;"); })) << log().toStdString();
    EXPECT_EQ(lines->currentColumn(), 1);
    ASSERT_NE(lines->item(1, 1), nullptr);
    EXPECT_EQ(lines->item(1, 1)->text(), QStringLiteral("257"));
    EXPECT_TRUE(!lines->item(1, 2) || lines->item(1, 2)->text().isEmpty());
    // (the field entered so has its text chosen, and the key typed takes
    // its place)
    wm::typeAsUser({{quint32('c'), false, false, true}, letter('d')});
    ASSERT_TRUE(settled([&] { return customer->text() == QStringLiteral("d"); })) << customer->text().toStdString();
    EXPECT_EQ(log(), QStringLiteral("2;25;257;"));
}

namespace {

// A form with the fields of focusway::kRoutines (G1's OnEnter takes its
// shapes); a timer moves the focus to M as a handler, and M's OnKeyPress
// may free M and move on.
const std::string kWayRoutines = "var Ea, Ga, Ma, Gb, Nb, Xa, Tm;\n" + focusway::kRoutines + R"(procedure MoveByTimer(Sender);
begin
  Tm.Enabled := False;
  try
    Ma.SetFocus;
  except
    Note('error');
  end;
  Note('moved');
end;
procedure FreeByKey(Sender; var Key);
begin
  Ma.Free;
  Nb.SetFocus;
  Xa.SetFocus;
  Note('freed');
end;)";

const char* const kWayForm = R"(object UserForm: TUserForm
  Caption = 'Fields'
  ClientWidth = 300
  ClientHeight = 260
  object Log: TLabel
    Left = 8
    Top = 230
  end
end
)";

} // namespace

// A move into G1 whose OnEnter frees, hides or disables the control the
// move goes to (or takes it out of G1 and frees G1) follows one rule with
// the user's Tab and from a timer: the target is entered if it still can
// be, else the move is dropped and no control has the focus, so the keys
// the user types next reach the form, never another group box's edit.
// The control with the focus freed by its own key's handler takes the
// focus with it: the moves the handler makes next run their handlers.
TEST_F(FormByUser, FocusMovesThatLoseTheirTargetFollowOneRule)
{
    const struct {
        const char* shape;
        const char* log;     // after "exit E;enter G1;"
        const char* focus;   // "" none
    } cases[] = {
        {"MoveOutAndFree", "enter M;", "M"},
        {"HideTarget", "", ""},
        {"DisableIt", "", ""},
        {"FreeTarget", "", ""},
    };
    const auto focusNowhere = [] {
        QWidget* focus = QApplication::focusWidget();
        return !focus || focus->objectName().isEmpty() || focus->isWindow();
    };
    for (const auto& c : cases)
        for (const bool byTimer : {false, true}) {
            SCOPED_TRACE(std::string(c.shape) + (byTimer ? ", a timer's SetFocus" : ", Tab"));
            open(kWayForm, kWayRoutines.c_str());
            made->DefineClassByRTTI(TObject::StaticClass(), roInclude);
            run(QStringLiteral("f.Setup; f.Ga.OnEnter := '%1'; f.Ea.SetFocus").arg(QLatin1String(c.shape)).toUtf8().constData());
            ASSERT_TRUE(settled([&] { return focusIn("E"); }));
            clearLog();
            QString expected = QStringLiteral("exit E;enter G1;") + QLatin1String(c.log);
            if (byTimer) {
                run("f.Tm.OnTimer := 'MoveByTimer'; f.Tm.Enabled := True");
                expected += QLatin1String(!strcmp(c.shape, "FreeTarget") ? "error;moved;" : "moved;");
            } else {
                wm::typeAsUser({Tab});
            }
            ASSERT_TRUE(settled([&] { return log() == expected; })) << log().toStdString();
            EXPECT_TRUE(*c.focus ? focusIn(c.focus) : focusNowhere());
            clearLog();
            wm::typeAsUser({letter('k')});
            ASSERT_TRUE(settled([&] { return !log().isEmpty(); }));
            EXPECT_EQ(log(), QStringLiteral("key %1;").arg(QLatin1String(*c.focus ? c.focus : "UserForm")));
        }

    open(kWayForm, kWayRoutines.c_str());
    made->DefineClassByRTTI(TObject::StaticClass(), roInclude);
    run("f.Setup; f.Ma.OnKeyPress := 'FreeByKey'; f.Ma.SetFocus");
    ASSERT_TRUE(settled([&] { return focusIn("M"); }));
    clearLog();
    wm::typeAsUser({letter('z')});
    ASSERT_TRUE(settled([&] { return log().endsWith(QStringLiteral("freed;")); })) << log().toStdString();
    EXPECT_EQ(log(), QStringLiteral("exit G1;enter G2;enter N;exit N;exit G2;enter X;freed;"));
    EXPECT_TRUE(focusIn("X"));
}
