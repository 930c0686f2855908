// Owner-drawn list boxes, combo boxes and status panels: the script draws
// each item (or panel) on the control's canvas, in the rectangle and with
// the state it is given, and a variable style's heights are the script's.
#include "form_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

// Checks by sampled pixels that drawing handlers written in script paint the Qt widgets of a form.
// One form description and one script feed the fixture, which opens them afresh before each test;
// the handlers mostly fill rectangles with plain colours, and the tests grab a widget to an image
// and compare chosen points. Grabbing paints, so it also runs the handlers, and what they leave in
// the Log label is read after the grab. Statements given to run query or change the open form
// through f, and an empty string back means success without a result.
const char* const kDrawForm = R"(object DrawForm: TDrawForm
  Left = 0
  Top = 0
  Caption = 'Drawn'
  ClientHeight = 260
  ClientWidth = 360
  object Log: TLabel
    Left = 200
    Top = 8
    Width = 150
    Height = 13
  end
  object Colours: TListBox
    Left = 8
    Top = 8
    Width = 120
    Height = 150
    Style = lbOwnerDrawVariable
    ItemHeight = 16
    Items.Strings = (
      'red'
      'green'
      'blue')
    TabOrder = 0
    OnDrawItem = ColoursDrawItem
    OnMeasureItem = ColoursMeasureItem
  end
  object Picker: TComboBox
    Left = 200
    Top = 40
    Width = 120
    Height = 22
    Style = csOwnerDrawFixed
    ItemHeight = 16
    ItemIndex = 0
    Items.Strings = (
      'red'
      'green')
    TabOrder = 1
    OnDrawItem = PickerDrawItem
  end
  object Plain: TListBox
    Left = 200
    Top = 80
    Width = 120
    Height = 60
    Items.Strings = (
      'plain')
    TabOrder = 2
    OnDrawItem = ColoursDrawItem
  end
  object Checks: TCheckListBox
    Left = 200
    Top = 150
    Width = 120
    Height = 50
    Style = lbOwnerDrawFixed
    ItemHeight = 20
    Items.Strings = (
      'roof')
    TabOrder = 3
    OnDrawItem = ColoursDrawItem
  end
  object Files: TListView
    Left = 8
    Top = 100
    Width = 180
    Height = 100
    Columns = <
      item
        Caption = 'Name'
        Width = 80
      end
      item
        Caption = 'Size'
        Width = 80
      end>
    TabOrder = 4
    ViewStyle = vsReport
    OnCustomDrawItem = FilesCustomDrawItem
    OnCustomDrawSubItem = FilesCustomDrawSubItem
  end
  object Tree: TTreeView
    Left = 330
    Top = 8
    Width = 25
    Height = 100
    TabOrder = 5
    OnCustomDraw = TreeCustomDraw
  end
  object Bar: TStatusBar
    Left = 0
    Top = 241
    Width = 360
    Height = 19
    Panels = <
      item
        Text = 'text'
        Width = 100
      end
      item
        Style = psOwnerDraw
        Width = 100
      end>
    OnDrawPanel = BarDrawPanel
  end
end
)";

// ColourOf maps index 0 to red, 1 to lime and the rest to blue. clLime is full green, the colour
// Qt calls Qt::green, hence that name in the expectations. ColoursDrawItem paints on the Control
// it is handed, so Colours, Plain and Checks can share it. The mask 4096 is 1 shifted left by 12,
// the odComboBoxEdit bit, so the Log caption follows the picker's face and not the rows of its
// list.
const char* const kDrawScript = R"({$FORM TDrawForm, form.sfm}
function ColourOf(Index): Integer;
begin
  case Index of
    0: Result := clRed;
    1: Result := clLime;
  else
    Result := clBlue;
  end;
end;
procedure ColoursDrawItem(Control; Index; Rect; State);
begin
  // The state is a mask: odSelected is its bit 0, odComboBoxEdit bit 12.
  if (State and 1) <> 0 then
    Control.Canvas.Brush.Color := clBlack
  else
    Control.Canvas.Brush.Color := ColourOf(Index);
  Control.Canvas.FillRect(Rect);
end;
procedure ColoursMeasureItem(Control; Index; var Height);
begin
  Height := Height + Index * 10;
end;
procedure PickerDrawItem(Control; Index; Rect; State);
begin
  Picker.Canvas.Brush.Color := ColourOf(Index);
  Picker.Canvas.FillRect(Rect);
  if (State and 4096) <> 0 then
    Log.Caption := 'face ' + Picker.Items[Index];
end;
procedure BarDrawPanel(StatusBar; Panel; Rect);
begin
  Bar.Canvas.Brush.Color := clYellow;
  Bar.Canvas.FillRect(Rect);
  Log.Tag := Rect.Left;
end;
procedure FilesCustomDrawItem(Sender; Item; State; var DefaultDraw);
begin
  if Item.Index = 1 then
  begin
    Files.Canvas.Brush.Color := clLime;
    Files.Canvas.Font.Color := clBlue;
  end;
end;
procedure FilesCustomDrawSubItem(Sender; Item; SubItem; State; var DefaultDraw);
begin
  if Item.Index = 0 then
  begin
    DefaultDraw := False;
    Files.Canvas.Brush.Color := clRed;
    Files.Canvas.Rectangle(0, 0, 2000, 2000);
  end;
end;
procedure TreeCustomDraw(Sender; ARect; var DefaultDraw);
begin
  Tree.Canvas.Brush.Color := clYellow;
  Tree.Canvas.FillRect(ARect);
end;
begin
end
)";

struct DrawForms : ScriptedForm {
    void SetUp() override { open("TDrawForm", kDrawForm, kDrawScript); }
    // The rectangle must be in w's own coordinates, so item rectangles go with a list's viewport,
    // not with the list. The grab renders this one widget, so the overlap of Colours and Files on
    // the form does not disturb the sample. The centre is used directly as an image pixel, which
    // counts on one pixel per widget unit.
    static QColor centreOf(QWidget* w, const QRect& r) { return w->grab().toImage().pixelColor(r.center()); }
};

} // namespace

TEST_F(DrawForms, ListItemsAreDrawnAndMeasuredByTheScript)
{
    auto* list = child<QListWidget>("Colours");
    // ColoursMeasureItem gets the ItemHeight of 16 in Height and adds ten per index: 16 + 0, 16 +
    // 10 and 16 + 20 give the three heights.
    const struct {
        int row;
        int height;
        QColor colour;
    } rows[] = {{0, 16, Qt::red}, {1, 26, Qt::green}, {2, 36, Qt::blue}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const QRect rect = list->visualItemRect(list->item(r.row));
        EXPECT_EQ(rect.height(), r.height);
        EXPECT_EQ(centreOf(list->viewport(), rect), r.colour);
    }
    // A click selects the item, which the script then draws as selected.
    const QRect second = list->visualItemRect(list->item(1));
    // The rectangle measured before the click stays valid after it, since selecting changes the
    // colour and not the height.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(list->currentRow(), 1);
    EXPECT_EQ(centreOf(list->viewport(), second), QColor(Qt::black));
    // The selected bit belongs to the clicked row; were it passed for row 0 as well, that row
    // would turn black too.
    EXPECT_EQ(centreOf(list->viewport(), list->visualItemRect(list->item(0))), QColor(Qt::red));

    // A standard style draws its texts itself; its handler is kept for
    // when a script makes it owner-drawn.
    auto* plain = child<QListWidget>("Plain");
    const QRect item = plain->visualItemRect(plain->item(0));
    EXPECT_NE(centreOf(plain->viewport(), item), QColor(Qt::red));
    EXPECT_EQ(run(QStringLiteral("f.Plain.Style := lbOwnerDrawFixed; f.Plain.ItemHeight := 20")), QString());
    // The rectangle is asked for again because the new ItemHeight makes the one held in item out
    // of date.
    EXPECT_EQ(plain->visualItemRect(plain->item(0)).height(), 20);
    EXPECT_EQ(centreOf(plain->viewport(), plain->visualItemRect(plain->item(0))), QColor(Qt::red));
    // Style reads back as its ordinal, 0 for lbStandard, not as a name.
    EXPECT_EQ(run(QStringLiteral("f.Plain.Style := lbStandard; Result := f.Plain.Style")), QStringLiteral("0"));
    EXPECT_NE(centreOf(plain->viewport(), plain->visualItemRect(plain->item(0))), QColor(Qt::red));

    // A check list keeps its check boxes, which a click on them toggles;
    // the script draws the rest of the item.
    auto* checks = child<QListWidget>("Checks");
    const QRect roof = checks->visualItemRect(checks->item(0));
    EXPECT_EQ(roof.height(), 20);
    // Sampled ten pixels in from the right edge, away from the check box, so the colour can come
    // from the handler's fill.
    EXPECT_EQ(checks->viewport()->grab().toImage().pixelColor(roof.right() - 10, roof.center().y()), QColor(Qt::red));
    QStyleOptionViewItem option;
    // initFrom sets the option's rectangle to the whole viewport, so the item's rectangle has to
    // be assigned after it.
    option.initFrom(checks->viewport());
    option.rect = roof;
    // The style lays out the check box from these flags; without HasCheckIndicator there would be
    // no box to locate. Asking the style keeps the click on target whatever margins it uses.
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect mark = checks->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, checks);
    QTest::mouseClick(checks->viewport(), Qt::LeftButton, {}, mark.center());
    EXPECT_EQ(checks->item(0)->checkState(), Qt::Checked);
}

TEST_F(DrawForms, AComboBoxFaceAndListAndAStatusPanelAreTheScripts)
{
    auto* picker = child<QComboBox>("Picker");
    EXPECT_FALSE(picker->isEditable());
    // A strip inside the frame and clear of the drop-down arrow: at a width of 120 it runs from x
    // = 6 to 59, so the sample falls near x = 32.
    const QRect face = picker->rect().adjusted(6, 6, -picker->width() / 2, -6);
    EXPECT_EQ(centreOf(picker, face), QColor(Qt::red));
    // PickerDrawItem writes this caption while painting the face, so it is read after the grab
    // above.
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("face red"));
    // The arrow key chooses the next item, which the face then shows.
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);
    // The rest depends on this index; a key press that did not arrive should stop the test here,
    // not show up as a wrong colour.
    ASSERT_EQ(picker->currentIndex(), 1);
    EXPECT_EQ(centreOf(picker, face), QColor(Qt::green));
    EXPECT_EQ(child<QLabel>("Log")->text(), QStringLiteral("face green"));

    // The owner-drawn panel is the script's, in the bar's coordinates; the
    // other shows its text.
    auto* bar = child<QStatusBar>("Bar");
    // This grab also makes BarDrawPanel store Rect.Left in Log.Tag, which is compared with the
    // panel's place further down.
    const QImage image = bar->grab().toImage();
    const QList<QLabel*> panels = bar->findChildren<QLabel*>();
    QLabel* drawn = nullptr;
    // Panels are labels told apart by a dynamic property. A label without it reads as 0, so it
    // cannot be mistaken for panel 1.
    for (QLabel* p : panels)
        if (p->isVisible() && p->property("vornPanelIndex").toInt() == 1)
            drawn = p;
    ASSERT_NE(drawn, nullptr);
    const QPoint at = drawn->mapTo(bar, QPoint(0, 0));
    EXPECT_EQ(image.pixelColor(drawn->rect().center() + at), QColor(Qt::yellow));
    // The handler's rectangle starts inside the label's frame, so its left edge is the label's
    // offset in the bar plus the left of its contents.
    EXPECT_EQ(run(QStringLiteral("Result := f.Log.Tag")).toInt(), at.x() + drawn->contentsRect().left());
    EXPECT_EQ(run(QStringLiteral("Result := f.Bar.Panels[1].Style = psOwnerDraw")), QStringLiteral("True"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Bar.Panels[0].Style = psText")), QStringLiteral("True"));
}

TEST_F(DrawForms, ViewsAreCustomDrawnByTheScript)
{
    // The rows must exist before the grab below: row 0 is 'wall' with '12', row 1 is 'roof' with
    // '3'. The final Result shows that the statements ran to their end.
    ASSERT_EQ(run(QStringLiteral("a := f.Files.Items.Add; a.Caption := 'wall'; a.SubItems.Add('12'); "
                                 "b := f.Files.Items.Add; b.Caption := 'roof'; b.SubItems.Add('3'); Result := 2")),
              QStringLiteral("2"));
    auto* files = child<QTreeWidget>("Files");
    const QImage image = files->viewport()->grab().toImage();
    // visualRect answers in viewport coordinates, which match the image taken from the viewport.
    auto cell = [&](int row, int column) { return files->visualRect(files->model()->index(row, column)); };
    // The second item's cells in the colour its handler left on the canvas;
    // the first item's sub-item drawn by its handler alone (clipped to it).
    EXPECT_EQ(image.pixelColor(cell(1, 0).left() + 60, cell(1, 0).center().y()), QColor(Qt::green));
    // Text edges are blended with the background, so a pixel counts as blue within limits instead
    // of by equality. The limits shut out lime, red, black and white.
    auto hasBlueText = [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.blue() > 150 && c.red() < 100 && c.green() < 100)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasBlueText(cell(1, 0)));
    // The handler sets colours for index 1 alone, so the first row keeps its default text colour.
    EXPECT_FALSE(hasBlueText(cell(0, 0)));
    // The handler asks for a rectangle of 2000 by 2000 from the origin; the next check, 60 pixels
    // into the neighbouring cell and past its short caption, shows that the red stays out of
    // there.
    EXPECT_EQ(image.pixelColor(cell(0, 1).center()), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(cell(0, 0).left() + 60, cell(0, 0).center().y()), QColor(Qt::red));
    // The tree's whole area, before its (no) items.
    auto* tree = child<QTreeWidget>("Tree");
    // The tree is 25 wide and 100 high, so (10, 50) lies inside its viewport, clear of the frame.
    EXPECT_EQ(tree->viewport()->grab().toImage().pixelColor(10, 50), QColor(Qt::yellow));
}
