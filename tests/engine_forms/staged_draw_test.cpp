// The staged custom drawing of list and tree views: the handlers run before
// the view (or an item's cell) is painted (cdPrePaint), where they may take
// over the drawing, and after it (cdPostPaint), drawing over it; a tree's
// item handler may leave the node's image out (PaintImages).
#include "form_test_support.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

// Grabs list and tree views as images and reads pixels back to see what the drawing handlers did.
// The fixture opens one form with a report-style list, a tree whose drawing is taken over and a
// tree with images, then fills them by script. Grabbing a viewport makes it paint, which runs the
// handlers; they leave a colour, a word in Log or a missing node image as their trace. The %1 in
// the description is replaced with the image list's data before loading.
const char* const kStagedForm = R"(object StagedForm: TStagedForm
  Left = 0
  Top = 0
  Caption = 'Staged'
  ClientHeight = 240
  ClientWidth = 420
  object Log: TLabel
    Left = 8
    Top = 220
    Width = 400
    Height = 13
  end
  object Files: TListView
    Left = 8
    Top = 8
    Width = 200
    Height = 100
    Columns = <
      item
        Caption = 'Name'
        Width = 90
      end
      item
        Caption = 'Size'
        Width = 90
      end>
    TabOrder = 0
    ViewStyle = vsReport
    OnAdvancedCustomDraw = FilesDraw
    OnAdvancedCustomDrawItem = FilesDrawItem
    OnAdvancedCustomDrawSubItem = FilesDrawSubItem
  end
  object Blank: TTreeView
    Left = 220
    Top = 8
    Width = 90
    Height = 100
    TabOrder = 1
    OnAdvancedCustomDraw = BlankDraw
  end
  object Pictures: TTreeView
    Left = 320
    Top = 8
    Width = 90
    Height = 100
    Images = Icons
    TabOrder = 2
    OnAdvancedCustomDrawItem = PicturesDrawItem
  end
  object Icons: TImageList
    Left = 8
    Top = 120
    Bitmap = {%1}
  end
end
)";

// The marks differ in colour so that one image can tell them apart: lime, red and yellow in cells,
// blue along the bottom of the list. The rectangles from -1 to 4000 are far larger than a cell, so
// the pixels checked in other cells also show that drawing is clipped to the item's own cell.
const char* const kStagedScript = R"({$FORM TStagedForm, form.sfm}
procedure FilesDraw(Sender; ARect; Stage; var DefaultDraw);
begin
  if Stage = cdPrePaint then
    Log.Caption := Log.Caption + 'pre '
  else
  begin
    Log.Caption := Log.Caption + 'post ';
    Files.Canvas.Brush.Color := clBlue;
    Files.Canvas.Rectangle(ARect.Left, ARect.Bottom - 10, ARect.Right, ARect.Bottom);
  end;
end;
procedure FilesDrawItem(Sender; Item; State; Stage; var DefaultDraw);
begin
  if (Stage = cdPrePaint) and (Item.Index = 0) then
    Files.Canvas.Brush.Color := clLime;
  if (Stage = cdPostPaint) and (Item.Index = 1) then
  begin
    Files.Canvas.Brush.Color := clRed;
    Files.Canvas.Rectangle(-1, -1, 4000, 4000);
  end;
end;
procedure FilesDrawSubItem(Sender; Item; SubItem; State; Stage; var DefaultDraw);
begin
  if (Stage = cdPostPaint) and (Item.Index = 0) and (SubItem = 1) then
  begin
    Files.Canvas.Brush.Color := clYellow;
    Files.Canvas.Rectangle(-1, -1, 4000, 4000);
  end;
end;
procedure BlankDraw(Sender; ARect; Stage; var DefaultDraw);
begin
  if Stage = cdPrePaint then
  begin
    Blank.Canvas.Brush.Color := clYellow;
    Blank.Canvas.FillRect(ARect);
    DefaultDraw := False;
  end
  else
    Log.Caption := 'blank post';
end;
procedure PicturesDrawItem(Sender; Node; State; Stage; var DefaultDraw; var PaintImages);
begin
  if Node.Text = 'plain' then
    PaintImages := False;
end;
begin
end
)";

struct StagedDraw : ScriptedForm {
    QByteArray description;
    void SetUp() override
    {
        description = QString::fromLatin1(kStagedForm).arg(imageListHex({Qt::red}, false)).toLatin1();
        open("TStagedForm", description.constData(), kStagedScript);
        // The second list row and second node exist for contrast. Log is emptied last, so words
        // written by paints during the set-up do not count.
        ASSERT_EQ(run(QStringLiteral("a := f.Files.Items.Add; a.Caption := 'wall'; a.SubItems.Add('12'); "
                                     "b := f.Files.Items.Add; b.Caption := 'roof'; b.SubItems.Add('3'); "
                                     "f.Blank.Items.Add(nil, 'hidden'); "
                                     "a := f.Pictures.Items.Add(nil, 'picture'); a.ImageIndex := 0; "
                                     "b := f.Pictures.Items.Add(nil, 'plain'); b.ImageIndex := 0; "
                                     "f.Log.Caption := ''")),
                  QString());
    }
};

} // namespace

TEST_F(StagedDraw, HandlersDrawBeforeAndAfterTheViewAndItsCells)
{
    auto* files = child<QTreeWidget>("Files");
    // The grab paints at once, so the handlers have run and Log is filled when the next line reads
    // it.
    const QImage image = files->viewport()->grab().toImage();
    EXPECT_TRUE(child<QLabel>("Log")->text().startsWith(QStringLiteral("pre post")));
    auto cell = [&](int row, int column) { return files->visualRect(files->model()->index(row, column)); };
    // Before the first item's name: its background; after the second's:
    // drawn over it; after the first item's size: drawn over it.
    EXPECT_EQ(image.pixelColor(cell(0, 0).right() - 5, cell(0, 0).center().y()), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(cell(1, 0).center()), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(cell(0, 1).center()), QColor(Qt::yellow));
    // The same column one row down: the yellow belongs to item 0 alone.
    EXPECT_NE(image.pixelColor(cell(1, 1).center()), QColor(Qt::yellow));
    // After the whole view: over everything, below the items.
    EXPECT_EQ(image.pixelColor(files->viewport()->width() / 2, files->viewport()->height() - 5), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(cell(1, 0).center()), QColor(Qt::red));

    // DefaultDraw False before: no items, and no drawing after.
    child<QLabel>("Log")->clear();
    auto* blank = child<QTreeWidget>("Blank");
    const QImage empty = blank->viewport()->grab().toImage();
    // The row still has a place in the layout although it is not painted, which gives the area to
    // search for the text colour of 'hidden'.
    const QRect row = blank->visualItemRect(blank->topLevelItem(0));
    EXPECT_EQ(empty.pixelColor(row.center()), QColor(Qt::yellow));
    EXPECT_FALSE(showsColour(empty, row, blank->palette().color(QPalette::Text)));
    // The post stage would have written 'blank post', so an empty label means it was not called.
    EXPECT_EQ(child<QLabel>("Log")->text(), QString());

    // A node's image, unless PaintImages is False.
    auto* pictures = child<QTreeWidget>("Pictures");
    const QImage nodes = pictures->viewport()->grab().toImage();
    EXPECT_TRUE(showsColour(nodes, pictures->visualItemRect(pictures->topLevelItem(0)), QColor(Qt::red)));
    // Both nodes have ImageIndex 0, so the missing red can only come from the handler.
    EXPECT_FALSE(showsColour(nodes, pictures->visualItemRect(pictures->topLevelItem(1)), QColor(Qt::red)));
}
