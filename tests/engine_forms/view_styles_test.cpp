// A list view's styles: vsIcon shows large images over their captions in
// rows, vsSmallIcon small images in rows, vsList in columns, vsReport the
// columns of details; the items are chosen, clicked and custom drawn in
// each alike.
#include "form_test_support.h"

#include <QLabel>
#include <QListView>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

const char* const kStylesForm = R"(object StylesForm: TStylesForm
  Left = 0
  Top = 0
  Caption = 'Styles'
  ClientHeight = 220
  ClientWidth = 320
  object Log: TLabel
    Left = 8
    Top = 200
    Width = 300
    Height = 13
  end
  object Files: TListView
    Left = 8
    Top = 8
    Width = 300
    Height = 180
    Columns = <
      item
        Caption = 'Name'
        Width = 100
      end>
    LargeImages = Big
    TabOrder = 0
    OnClick = FilesClick
    OnCustomDraw = FilesCustomDraw
    OnSelectItem = FilesSelectItem
  end
  object Big: TImageList
    Height = 32
    Width = 32
    Left = 200
    Top = 8
    Bitmap = {%1}
  end
end
)";

const char* const kStylesScript = R"({$FORM TStylesForm, form.sfm}
procedure FilesClick(Sender);
begin
  Log.Caption := Log.Caption + ' click';
end;
procedure FilesCustomDraw(Sender; ARect; var DefaultDraw);
begin
  Files.Canvas.Brush.Color := clYellow;
  Files.Canvas.FillRect(ARect);
end;
procedure FilesSelectItem(Sender; Item; Selected);
begin
  if Selected then
    Log.Caption := Log.Caption + ' chose ' + Item.Caption;
end;
begin
end
)";

struct ViewStyles : ScriptedForm {
    QByteArray description;
    void SetUp() override
    {
        description = QString::fromLatin1(kStylesForm).arg(imageListHex({Qt::red, Qt::green}, false, 32)).toLatin1();
        open("TStylesForm", description.constData(), kStylesScript);
        ASSERT_EQ(run(QStringLiteral("a := f.Files.Items.Add; a.Caption := 'wall'; a.ImageIndex := 0; "
                                     "b := f.Files.Items.Add; b.Caption := 'roof'; b.ImageIndex := 1")),
                  QString());
    }
};

} // namespace

TEST_F(ViewStyles, IconStylesShowTheItemsAsIconsInRowsOrColumns)
{
    auto* files = child<QTreeWidget>("Files");
    auto* log = child<QLabel>("Log");
    QListView* pane = files->findChild<QListView*>();
    ASSERT_NE(pane, nullptr);
    // Without a ViewStyle the view shows large icons.
    EXPECT_EQ(run(QStringLiteral("Result := f.Files.ViewStyle = vsIcon")), QStringLiteral("True"));
    const struct {
        const char* style;
        bool icons;          // shown by the pane
        bool large;          // the large image over the caption
        bool sideBySide;     // the second item right of the first
    } cases[] = {
        {"vsIcon", true, true, true},
        {"vsSmallIcon", true, false, true},
        {"vsList", true, false, false},
        {"vsReport", false, false, false},
        {"vsIcon", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_EQ(run(QStringLiteral("f.Files.ViewStyle := %1; f.Files.Selected := nil").arg(QLatin1String(c.style))),
                  QString());
        QCoreApplication::processEvents();
        EXPECT_EQ(pane->isVisible(), c.icons);
        // The view's area, before its items, is the script's.
        QWidget* area = c.icons ? pane->viewport() : files->viewport();
        EXPECT_EQ(area->grab().toImage().pixelColor(area->width() - 3, area->height() - 3), QColor(Qt::yellow));
        if (!c.icons) {
            EXPECT_FALSE(files->isHeaderHidden());
            continue;
        }
        EXPECT_EQ(pane->viewMode(), c.large ? QListView::IconMode : QListView::ListMode);
        const QRect wall = pane->visualRect(pane->model()->index(0, 0));
        const QRect roof = pane->visualRect(pane->model()->index(1, 0));
        EXPECT_EQ(roof.left() > wall.right(), c.sideBySide);
        EXPECT_EQ(roof.top() > wall.bottom(), !c.sideBySide);
        EXPECT_EQ(wall.height() > 32, c.large);
        if (c.large) {
            // The large images, 32 pixels, over the captions.
            const QImage image = pane->viewport()->grab().toImage();
            EXPECT_EQ(image.pixelColor(wall.center().x(), wall.top() + 18), QColor(Qt::red));
            EXPECT_EQ(image.pixelColor(roof.center().x(), roof.top() + 18), QColor(Qt::green));
        }
        // A click on an item chooses it, as in the report.
        log->clear();
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, roof.center());
        EXPECT_EQ(log->text(), QStringLiteral(" chose roof click"));
        EXPECT_EQ(run(QStringLiteral("Result := f.Files.Selected.Caption")), QStringLiteral("roof"));
        // The keys move the choice within the pane.
        QTest::keyClick(pane, c.sideBySide ? Qt::Key_Left : Qt::Key_Up);
        EXPECT_EQ(run(QStringLiteral("Result := f.Files.Selected.Caption")), QStringLiteral("wall"));
    }
}
