// What authors reach for on the controls of a form: a scroll box showing
// what a script places on it, names a script gives, the focus and the
// active control, sub-items written, sorted lists, a drop-down list's
// text, event routines that fit their events, and the public members of
// edits, lists, grids, list and tree views, reached from a script value
// and typed inside the form unit.
#include "form_test_support.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

const char* const kMemberForm = R"(object MemberForm: TMemberForm
  Left = 0
  Top = 0
  Caption = 'Members'
  ClientHeight = 420
  ClientWidth = 640
  object Box: TScrollBox
    Left = 8
    Top = 8
    Width = 150
    Height = 100
    TabOrder = 0
  end
  object Edit1: TEdit
    Left = 170
    Top = 8
    Width = 120
    Height = 21
    PopupMenu = Menu
    Tag = 2
    TabOrder = 1
    Text = 'hello world'
  end
  object Memo1: TMemo
    Left = 170
    Top = 40
    Width = 120
    Height = 60
    Lines.Strings = (
      'one'
      'two')
    Tag = 3
    TabOrder = 2
  end
  object NameLabel: TLabel
    Left = 300
    Top = 8
    Caption = 'Name'
    FocusControl = Edit1
  end
  object List: TListBox
    Left = 300
    Top = 30
    Width = 100
    Height = 80
    Items.Strings = (
      'pear'
      'Apple'
      'fig')
    TabOrder = 3
  end
  object Checks: TCheckListBox
    Left = 410
    Top = 30
    Width = 100
    Height = 80
    Items.Strings = (
      'b'
      'a')
    TabOrder = 4
  end
  object Combo: TComboBox
    Left = 300
    Top = 120
    Width = 100
    Height = 21
    Style = csDropDownList
    TabOrder = 5
    Text = 'TWO'
    Items.Strings = (
      'one'
      'two'
      'three')
  end
  object Files: TListView
    Left = 8
    Top = 130
    Width = 200
    Height = 100
    Columns = <
      item
        Caption = 'Name'
      end
      item
        Caption = 'Size'
      end>
    TabOrder = 6
    ViewStyle = vsReport
  end
  object Tree: TTreeView
    Left = 220
    Top = 160
    Width = 150
    Height = 100
    TabOrder = 7
  end
  object Grid: TStringGrid
    Left = 380
    Top = 160
    Width = 200
    Height = 100
    ColCount = 3
    RowCount = 3
    TabOrder = 8
  end
  object Pages: TPageControl
    Left = 8
    Top = 270
    Width = 300
    Height = 100
    ActivePage = Sheet1
    TabOrder = 9
    object Sheet1: TTabSheet
      Caption = 'One'
    end
    object Sheet2: TTabSheet
      Caption = 'Two'
    end
    object Sheet3: TTabSheet
      Caption = 'Three'
    end
  end
  object Hidden: TEdit
    Left = 320
    Top = 280
    Width = 80
    Height = 21
    TabOrder = 10
    Visible = False
  end
  object Picker: TDateTimePicker
    Left = 420
    Top = 280
    Width = 120
    Height = 21
    TabOrder = 11
  end
  object Menu: TPopupMenu
    Left = 600
    Top = 8
  end
  object Actions: TActionList
    Left = 600
    Top = 40
    object RunAction: TAction
      Caption = 'Run'
    end
  end
end
)";

const char* const kMemberScript = R"({$FORM TMemberForm, form.sfm}
var Log;
procedure FilesCompare(Sender, Item1, Item2, Data; var Compare);
begin
  if Data = 1 then
    Compare := Item2.Data - Item1.Data
  else
    Compare := Item1.Data - Item2.Data;
end;
procedure FilesDeletion(Sender, Item);
begin
  Caption := Caption + Item.Caption + ';';
end;
procedure TreeDeletion(Sender, Node);
begin
  Caption := Caption + Node.Text + ';';
end;
procedure Fits(Sender);
begin
  Log := 'fits';
end;
procedure RunExecute(Sender);
begin
  Log := Sender.Name;
end;
procedure PagesChanging(Sender; var AllowChange);
begin
  AllowChange := Log <> 'stay';
end;
procedure TooMany(Sender, Extra);
begin
  Log := Extra;
end;
procedure ByValue(Sender, A, B);
begin
end;
procedure CellsByValue(Sender, ACol, ARow, CanSelect);
begin
end;
procedure TreeDeletionDeleting(Sender, Node);
begin
  Log := 'tried';
  Sender.Items.Clear;
  Log := 'cleared';
end;
begin
end
)";

// The same form, its members typed in its unit.
const char* const kTypedScript = R"({$FORM TMemberForm, form.sfm}
function TagSum: Integer;
var i: Integer;
begin
  Result := 0;
  for i := 0 to ComponentCount - 1 do
    Result := Result + Components[i].Tag;
end;
function TypedMembers: string;
var Item: TListItem;
    Node: TTreeNode;
begin
  Item := Files.Items.Insert(0);
  Item.Caption := 'typed';
  Item.SubItems.Add('a');
  Item.SubItems[0] := 'b';
  Node := Tree.Items.Add(nil, 'root');
  Tree.Items.AddChild(Node, 'leaf');
  Edit1.SetFocus;
  Edit1.SelectAll;
  Result := Item.SubItems[0] + ' ' + Tree.Items.GetFirstNode.GetNext.Text + ' ' + Edit1.SelText + ' ' +
    Grid.Rows[0].CommaText + ' ' + ActiveControl.Name;
end;
begin
end
)";

struct ControlMembers : ScriptedForm {
    void SetUp() override { open("TMemberForm", kMemberForm, kMemberScript); }
    // Each row's statements give the result, or fail with an error that
    // says it.
    struct Case {
        const char* statements;
        const char* result;
    };
    void expect(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            const QString got = run(QString::fromLatin1(c.statements));
            const QLatin1String expected(c.result);
            EXPECT_TRUE(got == expected
                        || (*c.result && got.startsWith(QLatin1String("RUNTIME ERROR")) && got.contains(expected)))
                << c.statements << "\n  gave " << got.toStdString();
        }
    }
    QStringList texts(const char* list) const
    {
        QStringList out;
        auto* w = child<QListWidget>(list);
        for (int i = 0; i < w->count(); ++i)
            out << w->item(i)->text();
        return out;
    }
};

} // namespace

// A control a script places on a scroll box shows there, whole, and the
// box scrolls to one placed below its area; the page shrinks back once the
// control moves up again.
TEST_F(ControlMembers, AScrollBoxShowsTheControlsAScriptPlacesOnIt)
{
    ASSERT_EQ(run(QStringLiteral("a := TEdit.Create(f); a.Parent := f.Box; a.Left := 8; a.Top := 160; a.Width := 100")),
              QString());
    auto* box = child<QScrollArea>("Box");
    auto* edit = box->widget()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(QRect(QPoint(0, 0), box->widget()->size()).contains(edit->geometry()));
    ASSERT_TRUE(waitFor([&] { return box->verticalScrollBar()->maximum() > 0; }));
    box->ensureWidgetVisible(edit);
    EXPECT_TRUE(box->viewport()->rect().intersects(QRect(edit->mapTo(box->viewport(), QPoint(0, 0)), edit->size())));

    ASSERT_EQ(run(QStringLiteral("f.Components[f.ComponentCount - 1].Top := 8")), QString());
    EXPECT_TRUE(waitFor([&] { return box->widget()->height() == edit->geometry().bottom() + 1; }));
    EXPECT_TRUE(waitFor([&] { return box->verticalScrollBar()->maximum() == 0; }));
}

// A component a script makes takes a name the owner's other components do
// not have; FindComponent finds it (A-Z in any case), a caption that was
// the name follows it, and the properties naming a renamed component
// follow it too.
TEST_F(ControlMembers, ScriptsNameComponentsAndFindThem)
{
    expect({
        {"a := TButton.Create(f); a.Name := 'Go'; a.Parent := f; Result := f.FindComponent('GO').Caption", "Go"},
        {"a := f.FindComponent('Go'); a.Caption := 'Start'; a.Name := 'Run'; Result := f.FindComponent('Run').Caption",
         "Start"},
        {"Result := f.FindComponent('Go') = nil", "True"},
        {"a := TEdit.Create(f); a.Name := 'Amount'; Result := a.Text + ' ' + f.FindComponent('amount').ClassName",
         "Amount TEdit"},
        {"a := f.FindComponent('Amount'); a.Name := 'edit1'", "A component named edit1 already exists"},
        {"a := f.FindComponent('Amount'); a.Name := '2nd'", "'2nd' is not a valid component name"},
        {"a := f.FindComponent('Amount'); a.Name := 'a b'", "'a b' is not a valid component name"},
        {"a := f.FindComponent('Amount'); a.Name := 'AMOUNT'; Result := f.FindComponent('Amount').Name", "AMOUNT"},
        {"a := f.FindComponent('Amount'); a.Name := ''; Result := f.FindComponent('Amount') = nil", "True"},
        // References follow their component's new name; the form's own
        // member of the old name names none now.
        // (Those of another form that named a component of the same name
        // do not.)
        {"b := TMemberForm.Create(f); b.Edit1.Name := 'Other'; "
         "Result := b.NameLabel.FocusControl.Name + ' ' + f.NameLabel.FocusControl.Name",
         "Other Edit1"},
        {"f.Edit1.Name := 'NameEdit'; Result := f.NameLabel.FocusControl.Name", "NameEdit"},
        {"Result := f.Edit1 = nil", "True"},
        {"f.Menu.Name := 'Popup'; Result := f.FindComponent('NameEdit').PopupMenu.Name", "Popup"},
        // A reference a script gave, on a control not placed yet.
        {"a := TLabel.Create(f); a.Name := 'Loose'; a.FocusControl := f.FindComponent('NameEdit'); "
         "f.FindComponent('NameEdit').Name := 'Named'; Result := f.FindComponent('Loose').FocusControl.Name",
         "Named"},
        {"f.FindComponent('Named').Name := 'NameEdit'; Result := f.FindComponent('Loose').FocusControl.Name",
         "NameEdit"},
    });
    EXPECT_EQ(child<QLabel>("NameLabel")->buddy(), child<QLineEdit>("NameEdit"));
}

// SetFocus, CanFocus and Focused; the active control is the control
// object, read and written, by object or by name. A hidden, disabled or
// unplaced control takes no focus.
TEST_F(ControlMembers, TheFocusAndTheActiveControlAreControls)
{
    expect({
        {"f.Memo1.SetFocus; Result := f.Memo1.Focused", "True"},
        {"Result := f.Edit1.Focused", "False"},
        {"Result := f.ActiveControl.Name", "Memo1"},
        {"f.ActiveControl := f.List; Result := f.List.Focused", "True"},
        {"f.ActiveControl := 'Edit1'; Result := f.ActiveControl.ClassName", "TEdit"},
        {"Result := f.Edit1.CanFocus", "True"},
        {"Result := f.Hidden.CanFocus", "False"},
        {"f.Hidden.SetFocus", "Cannot focus a disabled or invisible window"},
        {"f.ActiveControl := f.Hidden", "Cannot focus a disabled or invisible window"},
        {"f.List.Enabled := False; Result := f.List.CanFocus", "False"},
        {"f.List.Enabled := True; a := TEdit.Create(f); Result := a.CanFocus", "False"},
        // A control on a page not shown: not before its page is.
        {"Result := f.Sheet2.CanFocus", "False"},
        {"f.Pages.ActivePage := f.Sheet2; Result := f.Sheet2.CanFocus", "True"},
        {"Result := f.ActiveControl.Name", "Edit1"},
        {"f.ActiveControl := nil; Result := f.Edit1.Focused", "False"},
        // The other properties that name a control read back the control.
        {"Result := f.Edit1.PopupMenu.ClassName + ' ' + f.NameLabel.FocusControl.Name", "TPopupMenu Edit1"},
        {"f.NameLabel.FocusControl := f.Memo1; Result := f.NameLabel.FocusControl.Text", "one\ntwo"},
        {"f.Edit1.PopupMenu := nil; Result := f.Edit1.PopupMenu = nil", "True"},
    });
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

// A hidden form takes no focus, as the form library says, but the control
// is its active control when it shows.
TEST_F(ControlMembers, AControlOfAHiddenFormIsFocusedWhenItShows)
{
    form->Hide();
    EXPECT_TRUE(run(QStringLiteral("f.Memo1.SetFocus")).contains(QLatin1String("Cannot focus a disabled or invisible window")));
    EXPECT_EQ(run(QStringLiteral("Result := f.ActiveControl.Name")), QStringLiteral("Memo1"));
    form->Show();
    form->Window()->activateWindow();
    QApplication::setActiveWindow(form->Window());
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == child<QPlainTextEdit>("Memo1"); }));
}

// A list view item's sub-items are written by index and as a whole list,
// from a script value and typed in the form unit, and stay with their item
// when items are inserted or sorted.
TEST_F(ControlMembers, SubItemsAreWritten)
{
    expect({
        {"a := f.Files.Items.Add; a.Caption := 'x'; a.SubItems.Add('1'); a.SubItems.Add('2'); a.SubItems[1] := 'two'; "
         "Result := a.SubItems.CommaText",
         "1,two"},
        {"a := f.Files.Items[0]; a.SubItems[0] := 'one'; Result := a.SubItems[0]", "one"},
        {"a := f.Files.Items[0]; a.SubItems[2] := 'none'", "List index out of bounds (2)"},
        {"a := f.Files.Items[0]; a.SubItems := f.Memo1.Lines; Result := a.SubItems.Text", "one\r\ntwo\r\n"},
        {"b := f.Files.Items[0].SubItems; a := f.Files.Items.Insert(0); a.Caption := 'w'; b[0] := 'first'; "
         "Result := f.Files.Items[1].SubItems[0]",
         "first"},
        {"Result := f.Files.Items[0].SubItems.Count", "0"},
    });
    auto* files = child<QTreeWidget>("Files");
    ASSERT_EQ(files->topLevelItemCount(), 2);
    EXPECT_EQ(files->topLevelItem(1)->text(1), QStringLiteral("first"));
    EXPECT_EQ(files->topLevelItem(0)->text(1), QString());
}

// Sorted set by a script sorts the items there (A-Z in any case), and the
// items added later go to their place, a list box's with their checks;
// inserted at a place, an item stays there.
TEST_F(ControlMembers, SortedListsKeepTheirOrder)
{
    expect({
        {"f.List.Sorted := True; Result := f.List.Items.CommaText", "Apple,fig,pear"},
        {"Result := f.List.Items.Add('banana')", "1"},
        {"f.List.Items.Add('zucchini'); f.List.Items.Add('apple'); Result := f.List.Items.CommaText",
         "Apple,apple,banana,fig,pear,zucchini"},
        {"f.List.Items.Insert(0, 'top'); Result := f.List.Items[0]", "top"},
        {"f.List.Items.Text := 'c'#13#10'b'#13#10'a'; Result := f.List.Items.CommaText", "a,b,c"},
        {"f.List.Sorted := False; f.List.Items.Add('0'); Result := f.List.Items.CommaText", "a,b,c,0"},
        {"f.Checks.Checked[0] := True; f.Checks.ItemIndex := 0; f.Checks.Sorted := True; "
         "Result := f.Checks.Items.CommaText",
         "a,b"},
        {"Result := f.Checks.Checked[1]", "True"},
        {"Result := f.Checks.ItemIndex", "1"},
        {"f.Checks.Items.Add('ab'); Result := f.Checks.Items.CommaText", "a,ab,b"},
        {"Result := f.Checks.Checked[2]", "True"},
        {"f.Checks.AddItem('aa', nil); Result := f.Checks.Items.CommaText", "a,aa,ab,b"},
        {"f.Checks.AddItem('c', f.List)", "AddItem takes nil"},
        {"f.Combo.Sorted := True; f.Combo.Items.Add('four'); Result := f.Combo.Items.CommaText + ' ' + f.Combo.Text",
         "four,one,three,two two"},
        {"f.Combo.AddItem('five', nil); Result := f.Combo.Items.CommaText", "five,four,one,three,two"},
        {"f.Combo.Sorted := False; f.Combo.AddItem('a', nil); Result := f.Combo.Items[5]", "a"},
    });
}

// A list without an edit whose description gives its text (before its
// items, as descriptions do) starts at the item of that text; a script's
// text chooses an item too.
TEST_F(ControlMembers, ADropDownListStartsAtTheItemOfItsText)
{
    auto* combo = child<QComboBox>("Combo");
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("two"));
    expect({
        {"f.Combo.Text := 'three'; Result := f.Combo.ItemIndex", "2"},
        {"f.Combo.Text := 'ONE'; Result := f.Combo.ItemIndex", "0"},
        {"f.Combo.Text := 'none'; Result := f.Combo.ItemIndex", "-1"},
    });
    // ItemIndex given wins over the text.
    TScriptForm other;
    other.LoadFormResource(QStringLiteral("object F: TF\n  object C: TComboBox\n    Style = csDropDownList\n"
                                          "    ItemIndex = 0\n    Text = 'b'\n    Items.Strings = (\n      'a'\n"
                                          "      'b')\n  end\nend\n"),
                           false);
    EXPECT_EQ(other.Window()->findChild<QComboBox*>(QStringLiteral("C"))->currentIndex(), 0);
}

// A combo box made with an edit makes the list it drops down only when
// first dropped; boxes with an edit, made so or given one, drop their
// items down.
TEST_F(ControlMembers, AComboBoxWithAnEditMakesItsListWhenFirstDroppedDown)
{
    auto* combo = child<QComboBox>("Combo");
    expect({
        {"f.Combo.Style := csDropDown; Result := f.Combo.DroppedDown", "False"},
        {"a := TComboBox.Create(f); a.Name := 'Made'; a.Parent := f; a.Items.Add('x'); Result := a.DroppedDown",
         "False"},
    });
    auto* made = child<QComboBox>("Made");
    EXPECT_TRUE(combo->isEditable());
    EXPECT_TRUE(made->isEditable());
    EXPECT_EQ(made->findChild<QAbstractItemView*>(), nullptr);
    expect({
        {"a := f.FindComponent('Made'); a.DroppedDown := True; Result := a.DroppedDown", "True"},
        {"a := f.FindComponent('Made'); a.DroppedDown := False; Result := a.DroppedDown", "False"},
        {"f.Combo.DroppedDown := True; Result := f.Combo.DroppedDown", "True"},
        {"f.Combo.DroppedDown := False; Result := f.Combo.DroppedDown", "False"},
    });
    for (QComboBox* box : {combo, made}) {
        const auto* list = box->findChild<QAbstractItemView*>();
        ASSERT_NE(list, nullptr) << box->objectName().toStdString();
        EXPECT_EQ(list->model()->rowCount(), box == made ? 1 : 3);
        EXPECT_TRUE(box->isEditable());
    }
}

// The edit of a combo box completes what is typed from the items, in any
// case, also after the program chose an item; its completer is made only
// as the box first takes the focus or a key (a box never typed into holds
// none), for a box made by a script and one given an edit later.
TEST_F(ControlMembers, AComboBoxEditCompletesTypedTextFromItsItems)
{
    expect({{"f.Combo.Style := csDropDown; a := TComboBox.Create(f); a.Name := 'Made'; a.Parent := f; "
             "a.Items.Add('alpha'); a.Items.Add('beta'); Result := a.Text",
             ""}});
    auto* made = child<QComboBox>("Made");
    auto* combo = child<QComboBox>("Combo");
    for (QComboBox* box : {made, combo}) {
        ASSERT_NE(box->lineEdit(), nullptr) << box->objectName().toStdString();
        EXPECT_EQ(box->lineEdit()->completer(), nullptr) << box->objectName().toStdString();
    }
    QTest::keyClick(made, Qt::Key_A);   // a key, the box not focused
    EXPECT_NE(made->lineEdit()->completer(), nullptr);
    EXPECT_EQ(combo->lineEdit()->completer(), nullptr);

    form->Window()->activateWindow();
    QApplication::setActiveWindow(form->Window());
    const struct {
        QComboBox* box;
        const char* before;   // statements run first
        const char* typed;
        const char* shown;
    } cases[] = {
        {combo, "", "th", "three"},
        {combo, "f.Combo.ItemIndex := 0", "TW", "TWo"},
        {made, "f.FindComponent('Made').ItemIndex := 1; f.FindComponent('Made').ItemIndex := -1", "b", "beta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(run(QLatin1String(c.before)), QString());
        c.box->setFocus();
        ASSERT_TRUE(waitFor([&] { return c.box->hasFocus(); }));
        c.box->lineEdit()->clear();
        QTest::keyClicks(c.box->lineEdit(), QString::fromLatin1(c.typed));
        EXPECT_NE(c.box->lineEdit()->completer(), nullptr);
        EXPECT_EQ(c.box->lineEdit()->text(), QString::fromLatin1(c.shown));
    }
}

// An event routine must take no more than its event passes, and must take
// by reference (var) what the event passes so: binding one that does not
// is an error naming both and the parameter; one that takes fewer is bound.
TEST_F(ControlMembers, AnEventRoutineMustFitItsEvent)
{
    expect({
        {"f.Edit1.OnChange := 'TooMany'", "Routine TooMany cannot handle Edit1.OnChange: it takes 2 parameters, the event passes 1"},
        {"f.Files.OnColumnClick := 'FilesCompare'",
         "Routine FilesCompare cannot handle Files.OnColumnClick: it takes 5 parameters, the event passes 2"},
        {"f.OnResize := 'TooMany'", "Routine TooMany cannot handle MemberForm.OnResize"},
        {"Result := f.Edit1.OnChange", ""},
        {"f.Edit1.OnKeyDown := 'TooMany'", "Routine TooMany cannot handle Edit1.OnKeyDown: its parameter Extra must be declared var"},
        {"f.Edit1.OnKeyPress := 'TooMany'", "Routine TooMany cannot handle Edit1.OnKeyPress: its parameter Extra must be declared var"},
        {"f.Memo1.OnKeyUp := 'TooMany'", "Routine TooMany cannot handle Memo1.OnKeyUp: its parameter Extra must be declared var"},
        {"f.OnCloseQuery := 'TooMany'", "Routine TooMany cannot handle MemberForm.OnCloseQuery: its parameter Extra must be declared var"},
        {"f.OnClose := 'TooMany'", "Routine TooMany cannot handle MemberForm.OnClose: its parameter Extra must be declared var"},
        {"f.Pages.OnChanging := 'TooMany'", "Routine TooMany cannot handle Pages.OnChanging: its parameter Extra must be declared var"},
        {"f.Tree.OnChanging := 'ByValue'", "Routine ByValue cannot handle Tree.OnChanging: its parameter B must be declared var"},
        {"f.Tree.OnCollapsing := 'ByValue'", "Routine ByValue cannot handle Tree.OnCollapsing: its parameter B must be declared var"},
        {"f.Files.OnEdited := 'ByValue'", "Routine ByValue cannot handle Files.OnEdited: its parameter B must be declared var"},
        {"f.List.OnMeasureItem := 'ByValue'", "Routine ByValue cannot handle List.OnMeasureItem: its parameter B must be declared var"},
        {"f.Grid.OnSelectCell := 'CellsByValue'", "Routine CellsByValue cannot handle Grid.OnSelectCell: its parameter CanSelect must be declared var"},
        {"f.Edit1.OnContextPopup := 'ByValue'", "Routine ByValue cannot handle Edit1.OnContextPopup: its parameter B must be declared var"},
        {"Result := f.Edit1.OnKeyDown + f.Tree.OnChanging", ""},
        // What the event passes by value may be taken so; fewer are bound.
        {"f.Tree.OnChanging := 'TooMany'; Result := f.Tree.OnChanging", "TooMany"},
        {"f.Pages.OnChanging := 'PagesChanging'; Result := f.Pages.OnChanging", "PagesChanging"},
        {"f.Edit1.OnKeyDown := 'Fits'; Result := f.Edit1.OnKeyDown", "Fits"},
        {"f.Edit1.OnChange := 'Fits'; f.Edit1.Text := 'changed'; Result := f.Log", "fits"},
    });
}

// A form file that names an event routine its script does not have, or
// one that does not fit its event, cannot be created: the error of the
// statement that creates the form names the form file, the line, the event
// and the routine (the form's own events under the form's name).
TEST(EventRoutines, AFormFileRoutineThatIsMissingOrDoesNotFitItsEventIsAnError)
{
    const struct {
        const char* form;
        const char* routines;
        const char* message;
    } cases[] = {
        {"object F: TF\n  object B: TButton\n    OnClick = Clicked\n  end\nend\n",
         "procedure Clicked(Sender, Extra);\nbegin\nend;\n",
         "Form file \"form.sfm\" line 3: Routine Clicked cannot handle B.OnClick: it takes 2 parameters, the event "
         "passes 1"},
        {"object F: TF\n  object B: TButton\n    Caption = 'x'\n    OnClick = Clicked\n  end\nend\n",
         "procedure Other(Sender);\nbegin\nend;\n",
         "Form file \"form.sfm\" line 4: B.OnClick: Subroutine 'Clicked' does not exist in script"},
        {"object F: TF\n  Caption = 'x'\n  OnShow = Shown\nend\n", "",
         "Form file \"form.sfm\" line 3: F.OnShow: Subroutine 'Shown' does not exist in script"},
        {"object F: TF\n  object E: TEdit\n    OnKeyPress = Typed\n  end\nend\n",
         "procedure Typed(Sender; Key);\nbegin\n  Key := #0;\nend;\n",
         "Form file \"form.sfm\" line 3: Routine Typed cannot handle E.OnKeyPress: its parameter Key must be declared "
         "var, as the event passes it by reference"},
        {"object F: TF\n  OnCloseQuery = Asked\nend\n", "procedure Asked(Sender; CanClose);\nbegin\nend;\n",
         "Form file \"form.sfm\" line 2: Routine Asked cannot handle F.OnCloseQuery: its parameter CanClose must be "
         "declared var, as the event passes it by reference"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        QTemporaryDir dir;
        TatScripter scripter;
        scripter.SetLoadFormEvents(true);
        const QByteArray unit = QByteArray("{$FORM TF, form.sfm}\n") + c.routines + "begin\nend\n";
        addFormUnit(scripter, dir, "form.sfm", c.form, "FormUnit", unit.constData());
        scripter.SetSourceCode(
            StringsFromText(QStringLiteral("uses FormUnit;\nbegin\n  TF.Create(nil);\nend\n")));
        EXPECT_EQ(errorOf([&] { scripter.Execute(); }),
                  QStringLiteral("RUNTIME ERROR\r\n%1\r\nPosition: 3, 17").arg(QLatin1String(c.message)));
    }
}

// The members of edits, memos and lists: Clear, the selection, a list's
// selected items and checks, and what every string list offers.
TEST_F(ControlMembers, EditsAndListsOfferTheirMembers)
{
    expect({
        {"f.Edit1.SelStart := 6; f.Edit1.SelLength := 3; Result := f.Edit1.SelText", "wor"},
        {"f.Edit1.SelText := 'WOR'; Result := f.Edit1.Text", "hello WORld"},
        {"Result := f.Edit1.SelStart", "9"},
        {"f.Edit1.SelStart := 99; Result := f.Edit1.SelStart", "11"},
        {"f.Edit1.SelectAll; Result := f.Edit1.SelLength", "11"},
        {"f.Edit1.ClearSelection; Result := f.Edit1.Text", ""},
        {"f.Memo1.SelStart := 4; f.Memo1.SelLength := 3; Result := f.Memo1.SelText", "two"},
        {"f.Memo1.SelectAll; Result := f.Memo1.SelLength", "7"},
        {"f.Memo1.Clear; Result := f.Memo1.Lines.Count", "0"},
        {"f.Edit1.Text := 'x'; f.Edit1.Clear; Result := f.Edit1.Text", ""},
        {"f.Combo.Clear; Result := f.Combo.Items.Count + f.Combo.ItemIndex", "-1"},
        // List boxes: the selection, one choice or many.
        {"Result := f.List.SelCount", "-1"},
        {"f.List.Selected[2] := True; Result := f.List.ItemIndex", "2"},
        {"Result := f.List.Selected[2]", "True"},
        {"Result := f.List.Selected[3]", "List index out of bounds (3)"},
        {"f.List.MultiSelect := True; f.List.Selected[0] := True; Result := f.List.SelCount", "2"},
        {"f.List.SelectAll; Result := f.List.SelCount", "3"},
        {"f.List.Selected[1] := False; f.List.DeleteSelected; Result := f.List.Items.CommaText", "Apple"},
        {"f.List.Clear; Result := f.List.Items.Count", "0"},
        {"f.Checks.Checked[1] := True; f.Checks.State[0] := cbGrayed; Result := f.Checks.State[0] + f.Checks.State[1]",
         "3"},
        {"f.Checks.CheckAll(cbUnchecked, False); Result := f.Checks.State[0] + f.Checks.State[1]", "2"},
        {"f.Checks.ItemEnabled[0] := False; Result := f.Checks.ItemEnabled[0]", "False"},
        // What every string list offers.
        {"f.Memo1.Lines.Text := 'b'#13#10'c'#13#10'a'; f.Memo1.Lines.Exchange(0, 2); Result := f.Memo1.Lines.CommaText",
         "a,c,b"},
        {"f.Memo1.Lines.Move(0, 2); Result := f.Memo1.Lines.CommaText", "c,b,a"},
        {"f.Memo1.Lines.Sort; Result := f.Memo1.Lines.CommaText", "a,b,c"},
        {"f.Memo1.Lines.Exchange(0, 3)", "List index out of bounds (3)"},
        {"f.Memo1.Lines.CommaText := 'one, \"two three\",,four'; Result := f.Memo1.Lines[1]", "two three"},
        {"Result := f.Memo1.Lines.Count", "4"},
        {"Result := f.Memo1.Lines.CommaText", "one,\"two three\",,four"},
        {"a := f.Memo1.Lines; a.Delimiter := ';'; a.StrictDelimiter := True; a.DelimitedText := 'x y;z'; "
         "Result := a[0] + '|' + a.DelimitedText",
         "x y|x y;z"},
        {"a := f.Memo1.Lines; a.Text := 'k=v'#13#10'n=m'; a.Values['n'] := 'w'; a.Values['k'] := ''; "
         "Result := a.Text + a.Names[0] + a.ValueFromIndex[0] + a.Values['N']",
         "n=w\r\nnww"},
        {"Result := f.Memo1.Lines.IndexOfName('N')", "0"},
        {"f.Memo1.Lines.Assign(f.Checks.Items); f.Memo1.Lines.AddStrings(f.Checks.Items); f.Memo1.Lines.Append('z'); "
         "Result := f.Memo1.Lines.CommaText",
         "b,a,b,a,z"},
        {"f.Checks.Items.Exchange(0, 1); Result := f.Checks.Items.CommaText", "a,b"},
        {"Result := f.Checks.ItemEnabled[1]", "False"},
        {"f.Memo1.Lines.Delimiter := 'ab'", "Invalid property value"},
    });
}

// A string grid's columns and rows are string lists of its cells.
TEST_F(ControlMembers, GridColumnsAndRowsAreStringLists)
{
    expect({
        {"f.Grid.Rows[0].CommaText := 'Name,Size,Date'; Result := f.Grid.Cells[1, 0]", "Size"},
        {"f.Grid.Cols[2].Strings[1] := 'x'; Result := f.Grid.Cells[2, 1]", "x"},
        {"Result := f.Grid.Cols[2].Count", "3"},
        {"Result := f.Grid.Cols[0].CommaText", "Name,,"},
        {"f.Grid.Rows[1] := f.Checks.Items; Result := f.Grid.Rows[1].CommaText", "b,a,"},
        {"Result := f.Grid.Cols[0].Add('filled')", "2"},
        {"Result := f.Grid.Cols[0].Add('full')", "-1"},
        {"f.Grid.Rows[2].Delete(0)", "Cannot insert or delete rows from grid"},
        {"Result := f.Grid.Rows[3].Count", "Grid index out of range"},
        {"f.Grid.Rows[0].Sort; Result := f.Grid.Rows[0].CommaText", "Date,Name,Size"},
    });
}

// A grid gives the cell at a point of it (the fixed ones stay where they
// are while the others scroll under them) and the cells its scrolling area
// shows, from the row and column a script scrolls to.
TEST_F(ControlMembers, GridsGiveTheCellAtAPointAndTheCellsTheyShow)
{
    auto* grid = child<QTableWidget>("Grid");
    ASSERT_NE(grid, nullptr);
    const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
    // A point of the viewport (columns 64 wide, rows 24 high) as the grid's
    // own mouse events give it.
    auto at = [&](int x, int y) { return QStringLiteral("%1, %2").arg(origin.x() + x).arg(origin.y() + y); };
    const QString cell = QStringLiteral("f.Grid.MouseToCell(%1, a, b); Result := a * 100 + b");
    expect({
        {"Result := f.Grid.TopRow * 100 + f.Grid.LeftCol", "101"},
        {"f.Grid.RowCount := 40; f.Grid.ColCount := 20; f.Grid.TopRow := 10; f.Grid.LeftCol := 5; "
         "Result := f.Grid.TopRow * 100 + f.Grid.LeftCol",
         "1005"},
        {"f.Grid.TopRow := 0", "Grid index out of range"},
        {"f.Grid.LeftCol := 20", "Grid index out of range"},
    });
    const struct {
        QPoint point;
        const char* cell;
    } cells[] = {
        // Column * 100 + row.
        {{5, 5}, "0"},        // fixed
        {{70, 5}, "500"},     // the fixed row, over the scrolled column
        {{5, 30}, "10"},      // the fixed column, beside the scrolled row
        {{130, 54}, "611"},
        {{-3, 5}, "-101"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(run(cell.arg(at(c.point.x(), c.point.y()))), QLatin1String(c.cell));
    }
    // Whole rows and columns after the fixed ones.
    const QString rows = run(QStringLiteral("Result := f.Grid.VisibleRowCount"));
    EXPECT_EQ(rows, QString::number((grid->viewport()->height() - 24) / 24));
    const QString columns = run(QStringLiteral("Result := f.Grid.VisibleColCount"));
    EXPECT_EQ(columns, QString::number((grid->viewport()->width() - 64) / 64));
    // Past the last column the point is in no cell.
    ASSERT_EQ(run(QStringLiteral("f.Grid.ColCount := 2; f.Grid.LeftCol := 1")), QString());
    EXPECT_EQ(run(cell.arg(at(140, 5))), QStringLiteral("-101"));
}

// List views: sorted by OnCompare (with the sort's data) or by caption,
// items found, inserted and scrolled to, deleted with OnDeletion told.
TEST_F(ControlMembers, ListViewsSortFindAndDeleteTheirItems)
{
    expect({
        {"f.Files.OnCompare := 'FilesCompare'; f.Files.OnDeletion := 'FilesDeletion'; Result := f.Files.OnCompare",
         "FilesCompare"},
        {"a := f.Files.Items.Add; a.Caption := 'b'; a.Data := 2; a := f.Files.Items.Add; a.Caption := 'c'; a.Data := 1; "
         "a := f.Files.Items.Add; a.Caption := 'a'; a.Data := 3; Result := f.Files.Items.Count",
         "3"},
        {"f.Files.CustomSort(nil, 0); Result := f.Files.Items[0].Caption + f.Files.Items[1].Caption + f.Files.Items[2].Caption",
         "cba"},
        {"f.Files.CustomSort(nil, 1); Result := f.Files.Items[0].Caption + f.Files.Items[1].Caption", "ab"},
        {"f.Files.OnCompare := ''; f.Files.AlphaSort; Result := f.Files.Items[0].Caption + f.Files.Items[2].Caption",
         "ac"},
        {"f.Files.CustomSort('Other', 0)", "CustomSort takes nil as its sort routine"},
        {"a := f.Files.Items[2]; Result := f.Files.Items.IndexOf(a) + f.Files.Items.IndexOf(f.Tree)", "1"},
        {"a := f.Files.Items.Insert(1); a.Caption := 'new'; Result := f.Files.Items[1].Caption", "new"},
        {"Result := f.Files.Items[1].Index", "1"},
        {"Result := f.Files.FindCaption(0, 'C', False, True, False).Caption", "c"},
        {"Result := f.Files.FindCaption(3, 'n', True, True, True).Caption", "new"},
        {"Result := f.Files.FindCaption(0, 'zz', True, True, True) = nil", "True"},
        {"f.Files.Items[3].MakeVisible(False); f.Files.Items[3].Selected := True; Result := f.Files.SelCount", "1"},
        {"f.Files.Items[0].Focused := True; Result := f.Files.ItemFocused.Caption + f.Files.TopItem.Caption", "aa"},
        {"f.Files.Items.Delete(1); f.Files.Items[0].Delete; Result := f.Caption", "Membersnew;a;"},
        {"f.Files.Clear; Result := f.Caption", "Membersnew;a;b;c;"},
        {"Result := f.Files.Items.Count", "0"},
    });
}

// Tree views: walked node by node, expanded and collapsed whole, sorted,
// nodes moved and deleted with OnDeletion told of each, the nodes under a
// node first; a handler cannot change the nodes while they are deleted.
TEST_F(ControlMembers, TreeViewsWalkAndChangeTheirNodes)
{
    // A form file binds them too.
    TScriptForm other;
    EXPECT_EQ(errorOf([&] {
                  other.LoadFormResource(QStringLiteral("object F: TF\n  object T: TTreeView\n    OnCompare = A\n"
                                                        "    OnDeletion = B\n  end\nend\n"),
                                         true);
              }),
              QString());
    EXPECT_EQ(other.SaveEvents(), QStringList({"T.OnCompare=A", "T.OnDeletion=B"}));
    ASSERT_EQ(run(QStringLiteral("f.Tree.OnDeletion := 'TreeDeletion'; a := f.Tree.Items.Add(nil, 'b'); b := f.Tree.Items.AddChild(a, 'b2'); "
                                 "f.Tree.Items.AddChildFirst(a, 'b1'); c := f.Tree.Items.AddFirst(a, 'a'); "
                                 "f.Tree.Items.AddChildObject(c, 'a1', 7); f.Tree.Items.Insert(a, 'ab')")),
              QString());
    expect({
        {"a := f.Tree.Items.GetFirstNode; Result := a.Text + a.GetNext.Text + a.GetNext.GetNext.Text + a.GetNextSibling.Text",
         "aa1abab"},
        {"Result := f.Tree.Items.GetFirstNode.GetFirstChild.Data", "7"},
        {"a := f.Tree.Items[5]; Result := a.Text + a.GetPrev.Text + a.Parent.GetLastChild.Text + a.GetPrevSibling.Text",
         "b2b1b2b1"},
        {"Result := f.Tree.Items[5].AbsoluteIndex", "5"},
        {"Result := f.Tree.Items[5].IsVisible", "False"},
        {"f.Tree.FullExpand; Result := f.Tree.Items[5].IsVisible", "True"},
        {"Result := f.Tree.Items[1].GetNextVisible.Text", "ab"},
        {"f.Tree.FullCollapse; Result := f.Tree.Items.GetFirstNode.GetNextVisible.Text", "ab"},
        {"f.Tree.Items[5].MakeVisible; Result := f.Tree.Items[3].Expanded", "True"},
        {"Result := f.Tree.TopItem.Text", "a"},
        {"a := f.Tree.Items.GetFirstNode; a.MoveTo(f.Tree.Items[5], naAddChild); "
         "Result := f.Tree.Items.GetFirstNode.Text + a.Parent.Text",
         "abb2"},
        {"Result := f.Tree.Items[4].Level", "2"},
        {"a := f.Tree.Items.GetFirstNode.GetNextSibling; a.MoveTo(a.GetFirstChild, naAddChild)",
         "A node cannot be moved under itself"},
        {"f.Tree.AlphaSort; Result := f.Tree.Items[0].Text + f.Tree.Items[1].GetFirstChild.Text", "abb1"},
        {"Result := f.Tree.Items[1].HasAsParent(f.Tree.Items[0])", "False"},
        {"Result := f.Tree.Items[2].HasAsParent(f.Tree.Items[1])", "True"},
        {"Result := f.Tree.Items[1].IndexOf(f.Tree.Items[3])", "1"},
        {"f.Tree.Items.Delete(f.Tree.Items[1]); Result := f.Caption", "Membersb1;a1;a;b2;b;"},
        {"Result := f.Tree.Items.Count", "1"},
        {"f.Tree.OnDeletion := 'DeleteMore'", "Subroutine 'DeleteMore' does not exist in script"},
        // A handler that deletes while its nodes are deleted is refused;
        // the nodes go all the same.
        {"f.Tree.OnDeletion := 'TreeDeletionDeleting'; f.Tree.Items.GetFirstNode.Delete; Result := f.Log", "tried"},
        {"Result := f.Tree.Items.Count", "0"},
    });
}

// A script starts the user's editing of a node's or an item's text in
// place; what the user types and confirms is the text. A read-only view
// starts none.
TEST_F(ControlMembers, ScriptsStartEditingAnItemsText)
{
    ASSERT_EQ(run(QStringLiteral("f.Tree.Items.Add(nil, 'node'); a := f.Files.Items.Add; a.Caption := 'item'")), QString());
    const struct {
        const char* view;
        const char* start;
        const char* text;
    } cases[] = {
        {"Tree", "Result := f.Tree.Items[0].EditText", "Result := f.Tree.Items[0].Text"},
        {"Files", "Result := f.Files.Items[0].EditCaption", "Result := f.Files.Items[0].Caption"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        auto* view = child<QTreeWidget>(c.view);
        ASSERT_EQ(run(QLatin1String(c.start)), QStringLiteral("True"));
        QPointer<QLineEdit> editor = view->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(waitFor([&] { return editor->hasFocus() || QApplication::focusWidget() == editor; }));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("typed"));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(waitFor([&] { return !editor || !editor->isVisible(); }));
        EXPECT_EQ(run(QLatin1String(c.text)), QStringLiteral("typed"));
    }
    EXPECT_EQ(run(QStringLiteral("f.Tree.ReadOnly := True; Result := f.Tree.Items[0].EditText")), QStringLiteral("False"));
}

namespace {
struct TypedMembers : ControlMembers {
    void SetUp() override { open("TMemberForm", kMemberForm, kTypedScript); }
};
} // namespace

// Inside the form unit the members are typed: a component's Tag through
// Components[i], the focus, sub-items and the nodes of a tree.
TEST_F(TypedMembers, MembersAreTypedInsideTheFormUnit)
{
    expect({
        {"Result := f.TagSum", "5"},
        {"Result := f.TypedMembers", "b leaf hello world ,, Edit1"},
        {"f.Components[0].Tag := 4; Result := f.TagSum + f.Components[1].ComponentIndex", "10"},
        {"Result := f.ControlCount", "13"},
        {"Result := f.Pages.ControlCount", "3"},
        {"Result := f.Pages.Controls[2].Name", "Sheet3"},
        {"f.Sheet2.Show; Result := f.Pages.ActivePage.Name", "Sheet2"},
        {"Result := f.Edit1.ClientWidth <= f.Edit1.Width", "True"},
        {"f.Memo1.Hide; Result := f.Memo1.Visible", "False"},
        {"f.Edit1.SetBounds(1, 2, 30, 25); Result := f.Edit1.Left + f.Edit1.Top + f.Edit1.Width + f.Edit1.Height", "58"},
    });
}

// A sheet given a page index past the last page goes last.
TEST_F(ControlMembers, APageIndexPastTheLastPageMovesTheSheetLast)
{
    expect({
        {"f.Sheet1.PageIndex := 7; Result := f.Sheet1.PageIndex", "2"},
        {"Result := f.Pages.Pages[0].Name", "Sheet2"},
        {"f.Sheet1.PageIndex := -3; Result := f.Sheet1.PageIndex", "0"},
    });
    EXPECT_EQ(child<QTabWidget>("Pages")->tabText(0), QStringLiteral("One"));
}

// A control is placed only on a control of its own form; the error says
// so.
TEST_F(ControlMembers, AControlIsPlacedOnlyOnItsOwnForm)
{
    TScriptForm other;
    other.SetName(QStringLiteral("Other"));
    scripter.AddObject(QStringLiteral("Other"), &other);
    EXPECT_TRUE(run(QStringLiteral("a := TEdit.Create(Other); a.Parent := f"))
                    .contains(QLatin1String("A control can be placed only on a control of its own form")));
}

// Popup menus pop up and know the control whose menu they showed, actions
// run, page controls move from page to page, pickers give their date and
// time in one value, scroll boxes scroll to a control, forms free
// themselves once their handler has returned.
TEST_F(ControlMembers, MenusActionsPagesAndFormsOfferTheirMembers)
{
    auto* menu = form->Window()->findChild<QMenu*>(QStringLiteral("Menu"));
    ASSERT_NE(menu, nullptr);
    expect({
        {"Result := f.Menu.PopupComponent = nil", "True"},
        {"f.Menu.Popup(40, 40); Result := 'shown'", "shown"},
    });
    EXPECT_TRUE(waitFor([&] { return menu->isVisible(); }));
    menu->hide();
    auto* edit = child<QLineEdit>("Edit1");
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &request);
    EXPECT_TRUE(waitFor([&] { return menu->isVisible(); }));
    menu->hide();
    expect({
        {"Result := f.Menu.PopupComponent.Name", "Edit1"},
        {"f.RunAction.OnExecute := 'RunExecute'; Result := f.RunAction.Execute", "True"},
        {"Result := f.Log", "RunAction"},
        {"f.Pages.SelectNextPage(True); Result := f.Pages.ActivePage.Name", "Sheet2"},
        {"f.Pages.SelectNextPage(True); f.Pages.SelectNextPage(True); Result := f.Pages.ActivePage.Name", "Sheet1"},
        {"f.Sheet3.TabVisible := False; f.Pages.SelectNextPage(False); Result := f.Pages.ActivePage.Name", "Sheet2"},
        // The page after or before a page, hidden ones skipped when asked.
        {"Result := f.Pages.FindNextPage(f.Sheet2, True, True).Name + f.Pages.FindNextPage(f.Sheet2, True, False).Name",
         "Sheet1Sheet3"},
        {"Result := f.Pages.FindNextPage(f.Sheet1, False, True).Name + f.Pages.FindNextPage(nil, True, True).Name + "
         "f.Pages.FindNextPage(nil, False, False).Name",
         "Sheet2Sheet1Sheet3"},
        {"Result := f.Sheet1.TabIndex * 100 + f.Sheet2.TabIndex * 10 + f.Sheet3.TabIndex", "9"},
        {"f.Sheet1.TabVisible := False; Result := f.Pages.FindNextPage(f.Sheet2, True, True).Name", "Sheet2"},
        {"Result := f.Sheet2.TabIndex", "0"},
        {"f.Sheet2.TabVisible := False; Result := f.Pages.FindNextPage(f.Sheet2, True, True) = nil", "True"},
        {"f.Sheet1.TabVisible := True; f.Sheet2.TabVisible := True; f.Pages.ActivePage := f.Sheet2; "
         "Result := f.Sheet1.TabIndex + f.Sheet2.TabIndex", "1"},
        // As the user's switch: OnChanging may refuse it, OnChange follows.
        {"f.Pages.OnChange := 'RunExecute'; f.Pages.OnChanging := 'PagesChanging'; f.Log := ''; "
         "f.Pages.SelectNextPage(True); Result := f.Pages.ActivePage.Name + ' ' + f.Log",
         "Sheet1 Pages"},
        {"f.Log := 'stay'; f.Pages.SelectNextPage(True); Result := f.Pages.ActivePage.Name + ' ' + f.Log", "Sheet1 stay"},
        {"f.Log := ''; f.Pages.ActivePage := f.Sheet2; Result := f.Pages.ActivePage.Name + ' ' + f.Log", "Sheet2 "},
        {"f.Picker.DateTime := 45000.75; Result := f.Picker.Date = 45000", "True"},
        {"Result := f.Picker.Time = 0.75", "True"},
        {"Result := f.Picker.DateTime = 45000.75", "True"},
    });
    ASSERT_EQ(run(QStringLiteral("a := TEdit.Create(f); a.Parent := f.Box; a.SetBounds(8, 300, 100, 21); f.Box.ScrollInView(a)")),
              QString());
    auto* box = child<QScrollArea>("Box");
    EXPECT_GT(box->verticalScrollBar()->value(), 0);

    const QPointer<QWidget> window = form->Window();
    ASSERT_EQ(run(QStringLiteral("f.Release")), QString());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(waitFor([&] { return window.isNull(); }));
    form = nullptr;
}
