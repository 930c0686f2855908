// Controls as the platform's behave, driven as a user drives them: a button
// a script makes closes its modal form by its modal result and answers
// Return and Escape by Default and Cancel; a list box is clicked by the
// keys that change its selection, a grid by those that move its current
// cell; deleting the selected item of an item
// control leaves none selected.
#include "form_test_support.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

const char* const kKeysForm = R"(object KeysForm: TKeysForm
  Left = 0
  Top = 0
  Caption = 'Keys'
  ClientHeight = 300
  ClientWidth = 400
  object Rooms: TListBox
    Left = 8
    Top = 8
    Width = 120
    Height = 60
    Items.Strings = (
      'attic'
      'bath'
      'cellar'
      'den'
      'hall'
      'kitchen'
      'larder'
      'study')
    OnClick = RoomsClick
  end
  object Checks: TCheckListBox
    Left = 140
    Top = 8
    Width = 120
    Height = 60
    Items.Strings = (
      'one'
      'two'
      'three')
    OnClick = ChecksClick
  end
  object Choice: TComboBox
    Left = 8
    Top = 80
    Style = csDropDownList
    Items.Strings = (
      'red'
      'green'
      'blue')
    OnClick = ChoiceClick
  end
  object Group: TRadioGroup
    Left = 8
    Top = 110
    Width = 120
    Height = 90
    Items.Strings = (
      'a'
      'b'
      'c')
    OnClick = GroupClick
  end
  object Memo1: TMemo
    Left = 140
    Top = 110
  end
  object Log: TMemo
    Left = 140
    Top = 200
  end
  object Cells: TStringGrid
    Left = 260
    Top = 8
    Width = 130
    Height = 90
    OnClick = CellsClick
  end
end
)";

// Each click writes the control's choice as a line of the log.
const char* const kKeysScript = R"({$FORM TKeysForm, form.sfm}
procedure RoomsClick(Sender);
begin
  Log.Lines.Add(Rooms.ItemIndex);
end;

procedure ChecksClick(Sender);
begin
  Log.Lines.Add(Checks.ItemIndex);
end;

procedure ChoiceClick(Sender);
begin
  Log.Lines.Add(Choice.Text);
end;

procedure GroupClick(Sender);
begin
  Log.Lines.Add(Group.ItemIndex);
end;

procedure CellsClick(Sender);
begin
  Log.Lines.Add(Cells.Col);
  Log.Lines.Add(Cells.Row);
end;

begin
end
)";

struct KeysAndItems : ScriptedForm {
    void SetUp() override { open("TKeysForm", kKeysForm, kKeysScript); }
    // The clicks since the last call, their lines joined by blanks.
    QString clicks()
    {
        auto* log = child<QPlainTextEdit>("Log");
        const QString text = log->toPlainText().trimmed().replace(u'\n', u' ');
        log->clear();
        return text;
    }
    // Keys typed to a control that has the focus.
    void type(QWidget* w, std::initializer_list<Qt::Key> keys)
    {
        w->setFocus();
        QCoreApplication::processEvents();
        for (Qt::Key key : keys)
            if (key >= Qt::Key_A && key <= Qt::Key_Z)
                QTest::keyClick(w, char('a' + (key - Qt::Key_A)));
            else
                QTest::keyClick(w, key);
    }
};

} // namespace

TEST_F(KeysAndItems, AButtonAScriptMakesClosesTheModalFormAndAnswersReturnAndEscape)
{
    ASSERT_EQ(run(QStringLiteral("b := TButton.Create(f); b.Parent := f; b.Top := 220; b.Caption := 'Yes';"
                                 "b.ModalResult := mrYes; b.Default := True;"
                                 "c := TButton.Create(f); c.Parent := f; c.Top := 250; c.Left := 100;"
                                 "c.ModalResult := mrNo; c.Cancel := True;"
                                 "a := TBitBtn.Create(f); a.Parent := f; a.Top := 250; a.Left := 200; a.Kind := bkAbort")),
              QString());
    QList<QPushButton*> made = form->Window()->findChildren<QPushButton*>();
    ASSERT_EQ(made.size(), 3);
    QPushButton* abortButton = nullptr;
    for (QPushButton* b : made)
        if (b->text().contains(u"Abort"))
            abortButton = b;
    ASSERT_NE(abortButton, nullptr);
    // The focus in the memo (which takes Return as a new line unless it
    // does not want returns), then in the list.
    run(QStringLiteral("f.Memo1.WantReturns := False"));
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"Return", [&] { type(child<QListWidget>("Rooms"), {Qt::Key_Return}); }, "6"},
        {"Escape", [&] { type(child<QListWidget>("Rooms"), {Qt::Key_Escape}); }, "7"},
        {"Return in a memo without returns", [&] { type(child<QWidget>("Memo1"), {Qt::Key_Return}); }, "6"},
        {"a click", [&] { QTest::mouseClick(abortButton, Qt::LeftButton); }, "3"},
    };
    for (const Case& c : cases) {
        form->Window()->hide();
        size_t done = 0;
        const QString result = showModal({{[&] { return modalUp(); }, c.act}}, done);
        EXPECT_EQ(done, 1u) << c.what;
        EXPECT_EQ(result, QLatin1String(c.result)) << c.what;
    }
}

// A date picker's calendar opens from the keyboard (Alt+Down, F4) without
// changing the date; Escape closes the calendar only, and then cancels the
// form.
TEST_F(KeysAndItems, ADatePickersCalendarOpensFromTheKeyboard)
{
    ASSERT_EQ(run(QStringLiteral("a := TDateTimePicker.Create(f); a.Parent := f; a.Top := 220; a.Name := 'Picker';"
                                 "a.Date := 46095;"
                                 "c := TButton.Create(f); c.Parent := f; c.Top := 250; c.ModalResult := mrCancel;"
                                 "c.Cancel := True")),
              QString());
    auto* picker = child<QDateTimeEdit>("Picker");
    ASSERT_NE(picker, nullptr);
    const QDate date(2026, 3, 14);
    ASSERT_EQ(picker->date(), date);
    QDate shown;   // the calendar's date while it is up
    const auto calendarUp = [&] {
        QWidget* popup = QApplication::activePopupWidget();
        return popup && popup->isVisible() && popup->findChild<QCalendarWidget*>() != nullptr;
    };
    const auto closeCalendar = [&] {
        QWidget* popup = QApplication::activePopupWidget();
        shown = popup->findChild<QCalendarWidget*>()->selectedDate();
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    };
    const auto openWith = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        return [&, key, mods] {
            picker->setFocus();
            QTest::keyClick(picker, key, mods);
        };
    };
    const auto formUpWithoutCalendar = [&] { return modalUp() && !calendarUp(); };
    for (const auto& [key, mods] : {std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_F4, Qt::NoModifier}}) {
        SCOPED_TRACE(QKeySequence(key | mods).toString().toStdString());
        form->Window()->hide();
        size_t done = 0;
        shown = QDate();
        const QString result = showModal({{[&] { return modalUp(); }, openWith(key, mods)},
                                          {calendarUp, closeCalendar},
                                          {formUpWithoutCalendar, [&] { QTest::keyClick(picker, Qt::Key_Escape); }}},
                                         done);
        EXPECT_EQ(done, 3u);
        EXPECT_EQ(shown.toString(Qt::ISODate), date.toString(Qt::ISODate));
        EXPECT_EQ(picker->date().toString(Qt::ISODate), date.toString(Qt::ISODate));
        EXPECT_EQ(result, QStringLiteral("2"));
    }
}

// A masked edit left with a change its mask does not accept takes the
// focus back and says so; Escape gives the change up, and the next Escape
// cancels the form. A complete text leaves it as any edit.
TEST_F(KeysAndItems, AMaskedEditLeftIncompleteTakesTheFocusBackAndEscapeGivesTheChangeUp)
{
    ASSERT_EQ(run(QStringLiteral("a := TMaskEdit.Create(f); a.Parent := f; a.Top := 220; a.Name := 'Day';"
                                 "a.EditMask := '!99/99/0000;1;_'; a.Text := '01/02/2026';"
                                 "c := TButton.Create(f); c.Parent := f; c.Top := 250; c.ModalResult := mrCancel;"
                                 "c.Cancel := True")),
              QString());
    auto* day = child<QLineEdit>("Day");
    auto* rooms = child<QListWidget>("Rooms");
    ASSERT_NE(day, nullptr);
    QStringList said;
    QString keptWhileSaid;
    const auto typeAndTab = [&](const char* text) {
        return [&, text] {
            form->Window()->activateWindow();
            QApplication::setActiveWindow(form->Window());
            day->setFocus(Qt::TabFocusReason);
            QTest::keyClick(day, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(day, Qt::Key_Delete);
            QTest::keyClick(day, Qt::Key_Home);
            QTest::keyClicks(day, QString::fromLatin1(text));
            rooms->setFocus(Qt::TabFocusReason);
        };
    };
    const auto boxUp = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; };
    const auto answerBox = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        said << box->text();
        keptWhileSaid = day->text();
        box->accept();
    };
    // The form has the keyboard again after the box, as it has for a user.
    const auto escape = [&] {
        form->Window()->activateWindow();
        QApplication::setActiveWindow(form->Window());
        QTest::keyClick(day, Qt::Key_Escape);
    };
    {
        SCOPED_TRACE("incomplete");
        form->Window()->hide();
        size_t done = 0;
        const QString result = showModal({{[&] { return modalUp(); }, typeAndTab("12")},
                                          {boxUp, answerBox},
                                          {[&] { return modalUp() && form->Window()->focusWidget() == day; }, escape},
                                          {[&] { return day->text() == QStringLiteral("01/02/2026"); }, escape}},
                                         done);
        EXPECT_EQ(done, 4u);
        EXPECT_EQ(said, QStringList{QStringLiteral("Invalid input value. Use the Escape key to give the change up.")});
        EXPECT_EQ(keptWhileSaid, QStringLiteral("12//"));
        EXPECT_EQ(result, QStringLiteral("2"));
        EXPECT_EQ(day->text(), QStringLiteral("01/02/2026"));
    }
    {
        SCOPED_TRACE("complete");
        said.clear();
        form->Window()->hide();
        size_t done = 0;
        const QString result = showModal({{[&] { return modalUp(); }, typeAndTab("24122026")},
                                          {[&] { return modalUp() && form->Window()->focusWidget() == rooms; },
                                           [&] { QTest::keyClick(rooms, Qt::Key_Escape); }}},
                                         done);
        EXPECT_EQ(done, 2u);
        EXPECT_EQ(said, QStringList());
        EXPECT_EQ(result, QStringLiteral("2"));
        EXPECT_EQ(day->text(), QStringLiteral("24/12/2026"));
    }
}

TEST_F(KeysAndItems, KeysThatChangeAListsSelectionClickIt)
{
    auto* rooms = child<QListWidget>("Rooms");
    ASSERT_NE(rooms, nullptr);
    ASSERT_EQ(run(QStringLiteral("f.Rooms.ItemIndex := 0")), QString());
    EXPECT_EQ(clicks(), QString());   // the program's choice clicks nothing
    // From the item chosen first, the key and the clicks it makes.
    struct Case {
        int from;
        Qt::Key key;
        int clicked;   // -1: none; -2: some item below
    };
    const std::vector<Case> cases = {
        {0, Qt::Key_Down, 1},     {3, Qt::Key_Up, 2},   {2, Qt::Key_End, 7},  {5, Qt::Key_Home, 0},
        {0, Qt::Key_PageDown, -2}, {0, Qt::Key_K, 5},    {7, Qt::Key_End, -1}, {0, Qt::Key_Up, -1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(QStringLiteral("f.Rooms.ItemIndex := %1").arg(c.from)), QString());
        type(rooms, {c.key});
        const QString got = clicks();
        if (c.clicked == -1)
            EXPECT_EQ(got, QString()) << c.key;
        else if (c.clicked == -2)
            EXPECT_TRUE(got.toInt() > 0 && got == QString::number(rooms->currentRow())) << got.toStdString();
        else
            EXPECT_EQ(got, QString::number(c.clicked)) << c.key;
    }
    // In a list box of many choices, Ctrl with an arrow moves the current
    // item and keeps the selection, Ctrl+Space chooses the current item or
    // lets it go: each clicks it.
    ASSERT_EQ(run(QStringLiteral("f.Rooms.MultiSelect := True; f.Rooms.ItemIndex := 1")), QString());
    clicks();
    rooms->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(rooms, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(clicks(), QStringLiteral("2")) << "Ctrl+Down";
    QTest::keyClick(rooms, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(clicks(), QStringLiteral("2")) << "Ctrl+Space";
    EXPECT_EQ(run(QStringLiteral("Result := f.Rooms.SelCount")), QStringLiteral("2"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Rooms.Selected[2]")), QStringLiteral("True"));
    ASSERT_EQ(run(QStringLiteral("f.Rooms.MultiSelect := False")), QString());
    clicks();
    // A check list box is a list box; a combo box and a radio group are
    // clicked by the keys that change their choice as well.
    ASSERT_EQ(run(QStringLiteral("f.Checks.ItemIndex := 0")), QString());
    type(child<QListWidget>("Checks"), {Qt::Key_Down, Qt::Key_Down});
    EXPECT_EQ(clicks(), QStringLiteral("1 2"));
    type(child<QComboBox>("Choice"), {Qt::Key_Down, Qt::Key_Down});
    EXPECT_EQ(clicks(), QStringLiteral("red green"));
    // (A radio group's item the program chooses clicks it, as on the platform.)
    ASSERT_EQ(run(QStringLiteral("f.Group.ItemIndex := 0")), QString());
    EXPECT_EQ(clicks(), QStringLiteral("0"));
    QWidget* first = nullptr;
    for (QAbstractButton* b : child<QWidget>("Group")->findChildren<QAbstractButton*>())
        if (b->text() == u"a")
            first = b;
    ASSERT_NE(first, nullptr);
    type(first, {Qt::Key_Down});
    EXPECT_EQ(clicks(), QStringLiteral("1"));
}

// A grid is clicked by the keys that move its current cell, which stop at
// its fixed cells: Home goes to the first column that is not fixed, End to
// the last; with Ctrl, to the first and last such cells.
TEST_F(KeysAndItems, KeysThatMoveAGridsCurrentCellClickIt)
{
    auto* cells = child<QWidget>("Cells");
    ASSERT_NE(cells, nullptr);
    struct Case {
        int col, row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* clicked;   // the cell clicked (its column and row): "" for none
    };
    const std::vector<Case> cases = {
        {1, 1, Qt::Key_Right, Qt::NoModifier, "2 1"},      {2, 2, Qt::Key_Down, Qt::NoModifier, "2 3"},
        {3, 2, Qt::Key_Home, Qt::NoModifier, "1 2"},       {1, 2, Qt::Key_End, Qt::NoModifier, "4 2"},
        {3, 3, Qt::Key_Home, Qt::ControlModifier, "1 1"},  {1, 1, Qt::Key_End, Qt::ControlModifier, "4 4"},
        {2, 3, Qt::Key_PageUp, Qt::NoModifier, "2 1"},     {1, 1, Qt::Key_Up, Qt::NoModifier, ""},
        {1, 1, Qt::Key_Left, Qt::NoModifier, ""},          {1, 3, Qt::Key_Home, Qt::NoModifier, ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(QStringLiteral("f.Cells.Col := %1; f.Cells.Row := %2").arg(c.col).arg(c.row)), QString());
        cells->setFocus();
        QCoreApplication::processEvents();
        clicks();
        QTest::keyClick(cells, c.key, c.modifiers);
        EXPECT_EQ(clicks(), QLatin1String(c.clicked)) << c.col << "," << c.row << " key " << c.key;
    }
}

TEST_F(KeysAndItems, DeletingTheSelectedItemLeavesNoneSelected)
{
    // Each control with its second item chosen: deleting it leaves none;
    // deleting another keeps the chosen one.
    // (A radio group keeps its ItemIndex as a number, as the platform's does.)
    for (const char* control : {"Rooms", "Checks", "Choice"}) {
        const QString c = QLatin1String(control);
        EXPECT_EQ(run(QStringLiteral("f.%1.ItemIndex := 1; f.%1.Items.Delete(1); Result := f.%1.ItemIndex").arg(c)),
                  QStringLiteral("-1"))
            << control;
        EXPECT_EQ(run(QStringLiteral("f.%1.ItemIndex := 1; f.%1.Items.Delete(0); Result := f.%1.ItemIndex").arg(c)),
                  QStringLiteral("0"))
            << control;
    }
    // A list view's selected item too.
    EXPECT_EQ(run(QStringLiteral("a := TListView.Create(f); a.Parent := f; a.ViewStyle := vsReport;"
                                 "a.Items.Add.Caption := 'x'; a.Items.Add.Caption := 'y'; a.Items.Add.Caption := 'z';"
                                 "a.ItemIndex := 1; a.Items.Delete(1);"
                                 "Result := a.ItemIndex")),
              QStringLiteral("-1"));
    EXPECT_EQ(run(QStringLiteral("a := f.Components[f.ComponentCount - 1]; Result := a.SelCount")), QStringLiteral("0"));
    // An edit's text stays when its chosen item goes.
    EXPECT_EQ(run(QStringLiteral("f.Choice.Style := csDropDown; f.Choice.ItemIndex := 0; f.Choice.Items.Delete(0);"
                                 "Result := f.Choice.Text")),
              QStringLiteral("blue"));
}

namespace {

// A previewing form and two controls with key handlers, each bound in the
// order OnKeyPress, OnKeyDown; every handler writes what it hears.
const char* const kOrderForm = R"(object OrderForm: TOrderForm
  Caption = 'Order'
  ClientHeight = 200
  ClientWidth = 400
  KeyPreview = True
  OnKeyPress = FormKeyPress
  OnKeyDown = FormKeyDown
  object Cells: TStringGrid
    Left = 8
    Top = 8
    Width = 200
    Height = 100
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing]
    OnKeyPress = CellsKeyPress
    OnKeyDown = CellsKeyDown
  end
  object Edit1: TEdit
    Left = 220
    Top = 8
    OnKeyPress = EditKeyPress
    OnKeyDown = EditKeyDown
  end
  object Log: TLabel
    Left = 8
    Top = 150
  end
  object Scratch: TEdit
    Left = 220
    Top = 150
    Visible = False
  end
end
)";

// The form makes "a" a "b" and clears the key code of "z"; the edit types
// "b" and "z" in upper case. (A number becomes text as a control's text.)
const char* const kOrderScript = R"({$FORM TOrderForm, form.sfm}
procedure Hear(What);
begin
  Log.Caption := Log.Caption + What + ' ';
end;
procedure HearCode(What; Code);
begin
  Scratch.Text := Code;
  Hear(What + Scratch.Text);
end;
procedure FormKeyPress(Sender; var Key);
begin
  Hear('fp' + Key);
  if Key = 'a' then
    Key := 'b';
end;
procedure FormKeyDown(Sender; var Key; Shift);
begin
  HearCode('fd', Key);
  if Key = 90 then
    Key := 0;
end;
procedure CellsKeyPress(Sender; var Key);
begin
  Hear('cp' + Key);
end;
procedure CellsKeyDown(Sender; var Key; Shift);
begin
  HearCode('cd', Key);
end;
procedure EditKeyPress(Sender; var Key);
begin
  Hear('ep' + Key);
  if Key = 'b' then
    Key := 'B'
  else if Key = 'z' then
    Key := 'Z';
end;
procedure EditKeyDown(Sender; var Key; Shift);
begin
  HearCode('ed', Key);
end;
begin
end
)";

struct KeyOrder : ScriptedForm {};

} // namespace

// Each key reaches the handlers once, in the platform's order: the key
// codes first (the previewing form's handler, then the control's, each
// with the key as the one before left it; a cleared code goes no further),
// then the character the same way, typed once as the last handler left it.
// A key that opens a grid cell's editor is heard once, not again as the
// grid hands it to the editor.
TEST_F(KeyOrder, EachKeyReachesTheHandlersOnceInThePlatformsOrder)
{
    open("TOrderForm", kOrderForm, kOrderScript);
    auto* log = child<QLabel>("Log");
    auto* cells = child<QTableWidget>("Cells");
    auto* edit = child<QLineEdit>("Edit1");
    ASSERT_TRUE(log && cells && edit);
    const struct {
        QWidget* control;
        char typed;
        const char* heard;
        const char* text;   // the grid's current cell, the edit
    } cases[] = {
        {cells, 'x', "fd88 cd88 fpx cpx ", "x"},
        {cells, 'a', "fd65 cd65 fpa cpb ", "b"},
        {edit, 'a', "fd65 ed65 fpa epb ", "B"},
        {edit, 'z', "fd90 fpz epz ", "Z"},
        {edit, 'q', "fd81 ed81 fpq epq ", "q"},
        // The key's code cleared, its character unchanged: still typed.
        {cells, 'z', "fd90 fpz cpz ", "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.typed) + " in " + c.control->objectName().toStdString());
        if (c.control == cells) {
            cells->setCurrentCell(1, 1);
            if (cells->item(1, 1))
                cells->item(1, 1)->setText(QString());
        } else {
            edit->clear();
        }
        c.control->setFocus();
        QCoreApplication::processEvents();
        log->clear();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_EQ(focus, c.control);
        QTest::keyClick(focus, c.typed);
        QCoreApplication::processEvents();
        EXPECT_EQ(log->text(), QLatin1String(c.heard));
        if (c.control == cells) {
            // The cell holds what its editor holds once the edit ends.
            if (QWidget* editor = QApplication::focusWidget(); editor && editor != cells)
                QTest::keyClick(editor, Qt::Key_Return);
            EXPECT_TRUE(cells->item(1, 1) && cells->item(1, 1)->text() == QLatin1String(c.text));
        } else {
            EXPECT_EQ(edit->text(), QLatin1String(c.text));
        }
    }
}

namespace {

const char* const kQuietForm = R"(object QuietForm: TQuietForm
  Caption = 'Quiet'
  ClientHeight = 120
  ClientWidth = 300
  OnKeyDown = FormKeyDown
  object Edit1: TEdit
    Left = 8
    Top = 8
  end
  object Button1: TButton
    Left = 8
    Top = 40
    Caption = 'Button'
  end
  object Log: TLabel
    Left = 8
    Top = 80
  end
end
)";

const char* const kQuietScript = R"({$FORM TQuietForm, form.sfm}
procedure FormKeyDown(Sender; var Key; Shift);
begin
  Log.Caption := Log.Caption + 'form;';
end;
begin
end
)";

struct QuietKeys : ScriptedForm {};

} // namespace

// A form that does not preview keys hears none of the keys its controls
// have, whether they have key handlers or not; previewing, it hears each.
TEST_F(QuietKeys, WithoutPreviewTheFormHearsNoKeyOfItsControls)
{
    open("TQuietForm", kQuietForm, kQuietScript);
    auto* log = child<QLabel>("Log");
    ASSERT_NE(log, nullptr);
    for (const bool preview : {false, true}) {
        ASSERT_EQ(run(QStringLiteral("f.KeyPreview := %1").arg(preview ? "True" : "False")), QString());
        for (const char* control : {"Edit1", "Button1"}) {
            SCOPED_TRACE(std::string(control) + (preview ? ", previewing" : ""));
            auto* w = child<QWidget>(control);
            w->setFocus();
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), w);
            log->clear();
            QTest::keyClick(w, 'x');
            QCoreApplication::processEvents();
            EXPECT_EQ(log->text(), preview ? QStringLiteral("form;") : QString());
        }
    }
}
