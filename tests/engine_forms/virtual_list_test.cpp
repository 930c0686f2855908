// Virtual list boxes: the list holds only a number of items (Count) and
// asks the script for the text of each item it shows (OnData); typing
// finds an item through OnDataFind.
#include "form_test_support.h"

#include <QLabel>
#include <QListWidget>
#include <QtTest/QTest>

namespace {

const char* const kListForm = R"(object ListForm: TListForm
  Left = 0
  Top = 0
  Caption = 'Virtual'
  ClientHeight = 200
  ClientWidth = 300
  object Log: TLabel
    Left = 150
    Top = 8
    Width = 140
    Height = 13
  end
  object Names: TListBox
    Left = 8
    Top = 8
    Width = 130
    Height = 120
    Sorted = True
    Style = lbVirtual
    TabOrder = 0
    OnClick = NamesClick
    OnData = NamesData
    OnDataFind = NamesDataFind
  end
  object Swatches: TListBox
    Left = 150
    Top = 40
    Width = 100
    Height = 100
    Style = lbVirtualOwnerDraw
    ItemHeight = 20
    TabOrder = 1
    OnData = NamesData
    OnDrawItem = SwatchesDrawItem
  end
  object Plain: TListBox
    Left = 8
    Top = 140
    Width = 130
    Height = 50
    Items.Strings = (
      'one')
    TabOrder = 2
  end
end
)";

const char* const kListScript = R"({$FORM TListForm, form.sfm}
procedure NamesData(Control; Index; var Data);
begin
  Log.Tag := Log.Tag + 1;
  Data := Index;
  // Reading the list's own items here gives no text instead of recursing.
  if Index = 3 then
    Data := 'three' + Names.Items[3];
end;
function NamesDataFind(Control; FindString): Integer;
begin
  Log.Caption := FindString;
  if FindString = 'ro' then
    Result := 40
  else
    Result := -1;
end;
procedure NamesClick(Sender);
begin
  Log.Caption := 'clicked ' + Names.Items[Names.ItemIndex];
end;
procedure SwatchesDrawItem(Control; Index; Rect; State);
begin
  if Control.Items[Index] = '1' then
    Control.Canvas.Brush.Color := clLime
  else
    Control.Canvas.Brush.Color := clRed;
  Control.Canvas.FillRect(Rect);
end;
begin
end
)";

struct VirtualLists : ScriptedForm {
    void SetUp() override { open("TListForm", kListForm, kListScript); }
};

} // namespace

TEST_F(VirtualLists, TheListAsksForTheItemsItShows)
{
    auto* names = child<QListWidget>("Names");
    auto* log = child<QLabel>("Log");
    // Making the items asks for none (a virtual list is never sorted).
    ASSERT_EQ(run(QStringLiteral("f.Log.Tag := 0; f.Names.Count := 100000; Result := f.Names.Items.Count")),
              QStringLiteral("100000"));
    EXPECT_EQ(names->count(), 100000);
    EXPECT_LT(run(QStringLiteral("Result := f.Log.Tag")).toInt(), 100);
    // Painting the list asks for the rows on screen only.
    QCoreApplication::processEvents();
    ASSERT_EQ(run(QStringLiteral("f.Log.Tag := 0")), QString());
    names->viewport()->grab();
    const int asked = run(QStringLiteral("Result := f.Log.Tag")).toInt();
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 100);
    EXPECT_EQ(names->item(7)->text(), QStringLiteral("7"));
    EXPECT_EQ(names->item(3)->text(), QStringLiteral("three"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Names.Items[99999]")), QStringLiteral("99999"));
    EXPECT_TRUE(run(QStringLiteral("Result := f.Names.Items[100000]")).contains(u"List index out of bounds (100000)"));

    // A click chooses the row; the arrow keys move on.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->item(2)).center());
    EXPECT_EQ(names->currentRow(), 2);
    EXPECT_EQ(log->text(), QStringLiteral("clicked 2"));
    QTest::keyClick(names, Qt::Key_Down);
    EXPECT_EQ(names->currentRow(), 3);
    // Typed keys add up into the text OnDataFind looks for ("ro" finds
    // row 40); the choice they change clicks the list, as the arrow's did.
    EXPECT_EQ(log->text(), QStringLiteral("clicked three"));
    QTest::keyClicks(names, QStringLiteral("ro"));
    EXPECT_EQ(log->text(), QStringLiteral("clicked 40"));
    EXPECT_EQ(names->currentRow(), 40);
    EXPECT_EQ(run(QStringLiteral("Result := f.Names.ItemIndex")), QStringLiteral("40"));

    // Only Count makes items; deleting takes one, clearing all.
    const struct {
        const char* statements;
        const char* count;
    } changes[] = {
        {"f.Names.Items.Add('x'); f.Names.Items[0] := 'y'", "100000"},
        {"f.Names.Count := 5", "5"},
        {"f.Names.Items.Delete(0)", "4"},
        {"f.Names.Items.Clear", "0"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.statements);
        EXPECT_EQ(run(QStringLiteral("%1; Result := f.Names.Count").arg(QLatin1String(c.statements))),
                  QLatin1String(c.count));
    }
    EXPECT_TRUE(run(QStringLiteral("f.Plain.Count := 3")).contains(u"Listbox (Plain) style must be virtual in order to set Count"));
    EXPECT_TRUE(run(QStringLiteral("f.Names.Count := -1")).contains(u"Invalid property value"));
    // A standard style again holds its own items.
    EXPECT_EQ(run(QStringLiteral("f.Names.Count := 3; f.Names.Style := lbStandard; f.Names.Items.Add('own'); "
                                 "Result := f.Names.Items[0]")),
              QStringLiteral("own"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Names.Items.Count")), QStringLiteral("1"));
}

TEST_F(VirtualLists, AVirtualOwnerDrawnListDrawsTheScriptsItems)
{
    auto* swatches = child<QListWidget>("Swatches");
    ASSERT_EQ(run(QStringLiteral("f.Swatches.Count := 3")), QString());
    QCoreApplication::processEvents();
    const QImage image = swatches->viewport()->grab().toImage();
    const QColor expected[] = {Qt::red, Qt::green, Qt::red};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QRect rect = swatches->visualItemRect(swatches->item(row));
        EXPECT_EQ(rect.height(), 20);
        EXPECT_EQ(image.pixelColor(rect.center()), expected[row]);
    }
}
