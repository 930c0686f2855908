// What a form author expects of a dialog: Return in a list view in any
// style presses the default button, a cell OnSelectCell refuses stays
// unselected when the arrow keys reach it, labels show their whole
// caption, combo boxes start with nothing chosen, and a close query that
// fails keeps the form open.
#include "form_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

const char* const kExpectForm = R"(object ExpectForm: TExpectForm
  Left = 0
  Top = 0
  Caption = 'Expectations'
  ClientHeight = 360
  ClientWidth = 520
  OnCloseQuery = FormCloseQuery
  object Files: TListView
    Left = 8
    Top = 8
    Width = 240
    Height = 120
    Columns = <
      item
        Caption = 'Name'
        Width = 100
      end>
    TabOrder = 0
    ViewStyle = vsList
  end
  object Sheet: TStringGrid
    Left = 260
    Top = 8
    Width = 250
    Height = 120
    ColCount = 3
    DefaultColWidth = 60
    DefaultRowHeight = 20
    RowCount = 5
    TabOrder = 1
    OnSelectCell = SheetSelectCell
  end
  object Outcome: TLabel
    Left = 8
    Top = 140
    Width = 20
    Height = 13
    Caption = 'Pla'
  end
  object Clipped: TLabel
    Left = 8
    Top = 160
    Width = 20
    Height = 13
    AutoSize = False
    Caption = 'Pla'
  end
  object Plain: TComboBox
    Left = 8
    Top = 180
    Width = 120
    Height = 21
    TabOrder = 2
    Items.Strings = (
      'one'
      'two')
  end
  object Typed: TComboBox
    Left = 136
    Top = 180
    Width = 120
    Height = 21
    TabOrder = 3
    Text = 'other'
    Items.Strings = (
      'one'
      'two')
  end
  object Chosen: TComboBox
    Left = 264
    Top = 180
    Width = 120
    Height = 21
    ItemIndex = 1
    TabOrder = 4
    Text = 'two'
    Items.Strings = (
      'one'
      'two')
  end
  object Listed: TComboBox
    Left = 392
    Top = 180
    Width = 120
    Height = 21
    Style = csDropDownList
    TabOrder = 5
    Items.Strings = (
      'one'
      'two')
  end
  object Strict: TCheckBox
    Left = 8
    Top = 300
    Width = 100
    Height = 17
    Caption = 'Strict'
    TabOrder = 6
  end
  object OkButton: TButton
    Left = 300
    Top = 300
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 7
  end
end
)";

const char* const kExpectScript = R"({$FORM TExpectForm, form.sfm}
procedure FormCloseQuery(Sender; var CanClose);
var n;
begin
  n := 0;
  if Strict.Checked then
    CanClose := 1 div n
  else
    CanClose := True;
end;
procedure SheetSelectCell(Sender; ACol, ARow; var CanSelect);
begin
  CanSelect := ARow <> 2;
end;
begin
end
)";

struct Expectations : ScriptedForm {
    QStringList errors;
    void SetUp() override
    {
        scripter.OnRuntimeError = [this](TatCustomScripter*, QString& msg, int, int, bool&) { errors << msg; };
        open("TExpectForm", kExpectForm, kExpectScript);
    }
};

} // namespace

// Click an item, press Return: the dialog closes with its default button's
// result, whatever the view's style.
TEST_F(Expectations, ReturnInAListViewPressesTheDefaultButton)
{
    run(QStringLiteral("f.Hide; a := f.Files.Items.Add; a.Caption := 'wall'; b := f.Files.Items.Add; b.Caption := 'roof'"));
    auto* files = child<QTreeWidget>("Files");
    for (const char* style : {"vsList", "vsSmallIcon", "vsIcon", "vsReport"}) {
        SCOPED_TRACE(style);
        run(QStringLiteral("f.Files.ViewStyle := %1").arg(QLatin1String(style)));
        auto clickAndReturn = [&] {
            // In an icon style the items are in the view's pane.
            QAbstractItemView* view = files;
            for (QListView* pane : files->findChildren<QListView*>())
                if (!pane->isHidden())
                    view = pane;
            QApplication::setActiveWindow(form->Window());
            const QRect item = view->visualRect(view->model()->index(1, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
            EXPECT_EQ(files->currentItem(), files->topLevelItem(1));
            EXPECT_EQ(QApplication::focusWidget(), view);
            QTest::keyClick(view, Qt::Key_Return);
        };
        size_t done = 0;
        EXPECT_EQ(showModal({{[&] { return modalUp(); }, clickAndReturn}}, done), QStringLiteral("1"));
        EXPECT_EQ(done, 1u);
    }
}

// Row 2 is refused: reached with Up from row 3 it is neither current nor
// painted as chosen; row 3 stays both. Down reaches row 4.
TEST_F(Expectations, ACellRefusedToTheArrowKeysIsNotPaintedChosen)
{
    auto* sheet = child<QTableWidget>("Sheet");
    auto rect = [&](int col, int row) { return sheet->visualRect(sheet->model()->index(row, col)); };
    auto painted = [&](int row) {
        sheet->viewport()->repaint();
        const QImage image = sheet->viewport()->grab().toImage();
        const QColor highlight = sheet->palette().color(
            sheet->isActiveWindow() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
        return showsColour(image, rect(1, row).adjusted(3, 3, -3, -3), highlight);
    };
    QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {}, rect(1, 3).center());
    ASSERT_EQ(sheet->currentRow(), 3);
    ASSERT_TRUE(painted(3));
    QTest::keyClick(sheet, Qt::Key_Up);
    EXPECT_EQ(sheet->currentRow(), 3);
    EXPECT_EQ(run(QStringLiteral("Result := f.Sheet.Row")), QStringLiteral("3"));
    EXPECT_FALSE(sheet->selectionModel()->isSelected(sheet->model()->index(2, 1)));
    EXPECT_FALSE(painted(2));
    EXPECT_TRUE(painted(3));
    QTest::keyClick(sheet, Qt::Key_Down);
    EXPECT_EQ(sheet->currentRow(), 4);
    EXPECT_TRUE(painted(4));
    EXPECT_FALSE(painted(3));
}

// A label sizes to its caption, from the file and from the script, unless
// the file says AutoSize = False.
TEST_F(Expectations, LabelsShowTheirWholeCaption)
{
    auto* outcome = child<QLabel>("Outcome");
    auto* clipped = child<QLabel>("Clipped");
    auto fits = [](QLabel* label) { return label->width() >= label->fontMetrics().horizontalAdvance(label->text()); };
    EXPECT_TRUE(fits(outcome));
    EXPECT_EQ(run(QStringLiteral("f.Outcome.Caption := 'Plant 7 / Follow-up'; Result := f.Outcome.AutoSize")),
              QStringLiteral("True"));
    EXPECT_EQ(outcome->text(), QStringLiteral("Plant 7 / Follow-up"));
    EXPECT_TRUE(fits(outcome)) << outcome->width();
    EXPECT_EQ(run(QStringLiteral("f.Clipped.Caption := 'Plant 7 / Follow-up'; Result := f.Clipped.AutoSize")),
              QStringLiteral("False"));
    EXPECT_EQ(clipped->width(), 20);
}

// A combo box starts with nothing chosen unless the file chooses; items
// added to an empty one choose nothing either.
TEST_F(Expectations, ComboBoxesStartWithNothingChosen)
{
    const struct {
        const char* statements;
        const char* result;
    } cases[] = {
        {"Result := f.Plain.ItemIndex", "-1"},
        {"Result := '[' + f.Plain.Text + ']'", "[]"},
        {"Result := f.Typed.ItemIndex", "-1"},
        {"Result := f.Typed.Text", "other"},
        {"Result := f.Chosen.ItemIndex", "1"},
        {"Result := f.Chosen.Text", "two"},
        {"Result := f.Listed.ItemIndex", "-1"},
        {"Result := '[' + f.Listed.Text + ']'", "[]"},
        {"f.Plain.Items.Clear; f.Plain.Items.Add('three'); Result := f.Plain.ItemIndex", "-1"},
        {"f.Plain.ItemIndex := 0; Result := f.Plain.Text", "three"},
    };
    EXPECT_EQ(child<QComboBox>("Plain")->currentText(), QString());
    EXPECT_EQ(child<QComboBox>("Listed")->currentText(), QString());
    for (const auto& c : cases)
        EXPECT_EQ(run(QString::fromLatin1(c.statements)), QLatin1String(c.result)) << c.statements;
}

// OK while the close query fails: the error is reported and the dialog
// stays up without a result; once it passes, OK closes it.
TEST_F(Expectations, ACloseQueryThatFailsKeepsTheFormOpen)
{
    run(QStringLiteral("f.Hide; f.Strict.Checked := True"));
    auto* ok = child<QPushButton>("OkButton");
    bool stayedUp = false;
    size_t done = 0;
    const QString result = showModal(
        {{[&] { return modalUp(); }, [&] { QTest::mouseClick(ok, Qt::LeftButton); }},
         {[&] { return !errors.isEmpty(); },
          [&] {
              stayedUp = form->Window()->isVisible() && form->ModalResult() == 0;
              clickMark(child<QCheckBox>("Strict"));
              QTest::mouseClick(ok, Qt::LeftButton);
          }}},
        done);
    EXPECT_EQ(result, QStringLiteral("1"));
    EXPECT_EQ(done, 2u);
    EXPECT_TRUE(stayedUp);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Division by zero"))) << errors[0].toStdString();
}
