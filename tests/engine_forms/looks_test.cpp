// The looks of views and tab bars: a view hides its selection without the
// focus (HideSelection), trees draw lines between their nodes (ShowLines)
// and mark the node under the mouse (HotTrack), tab and page controls show
// their tabs as tabs, buttons or flat buttons (Style), a tab control marks
// the tab under the mouse (HotTrack), as a page control does, and so does
// a list view its items.
#include "form_test_support.h"

#include <QLineEdit>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

const char* const kLooksForm = R"(object LooksForm: TLooksForm
  Left = 0
  Top = 0
  Caption = 'Looks'
  ClientHeight = 300
  ClientWidth = 420
  object Lined: TTreeView
    Left = 8
    Top = 8
    Width = 120
    Height = 100
    HotTrack = True
    TabOrder = 0
  end
  object Bare: TTreeView
    Left = 140
    Top = 8
    Width = 120
    Height = 100
    HideSelection = False
    ShowLines = False
    TabOrder = 1
  end
  object Edit: TEdit
    Left = 280
    Top = 8
    Width = 100
    Height = 21
    TabOrder = 2
  end
  object Tabs: TTabControl
    Left = 8
    Top = 120
    Width = 250
    Height = 60
    HotTrack = True
    Style = tsButtons
    TabOrder = 3
    Tabs.Strings = (
      'One'
      'Two')
    TabIndex = 0
  end
  object Pages: TPageControl
    Left = 8
    Top = 190
    Width = 250
    Height = 100
    ActivePage = First
    HotTrack = True
    Style = tsFlatButtons
    TabOrder = 4
    object First: TTabSheet
      Caption = 'First'
    end
    object Second: TTabSheet
      Caption = 'Second'
    end
  end
  object Hot: TListView
    Left = 270
    Top = 40
    Width = 140
    Height = 120
    Columns = <
      item
        Caption = 'Name'
        Width = 120
      end>
    HotTrack = True
    HotTrackStyles = [htHandPoint, htUnderlineHot]
    ShowColumnHeaders = False
    TabOrder = 5
    ViewStyle = vsReport
  end
  object HotIcons: TListView
    Left = 270
    Top = 170
    Width = 140
    Height = 120
    HotTrack = True
    TabOrder = 6
  end
end
)";

const char* const kLooksScript = R"({$FORM TLooksForm, form.sfm}
begin
end
)";

struct Looks : ScriptedForm {
    void SetUp() override
    {
        open("TLooksForm", kLooksForm, kLooksScript);
        // Two trees alike: a node with a child (expanded) and one after it.
        for (const char* tree : {"Lined", "Bare"})
            ASSERT_EQ(run(QStringLiteral("a := f.%1.Items.Add(nil, 'Building'); f.%1.Items.AddChild(a, 'Walls'); "
                                         "f.%1.Items.Add(a, 'Site'); a.Expand(False)")
                              .arg(QLatin1String(tree))),
                      QString());
        for (const char* view : {"Hot", "HotIcons"})
            ASSERT_EQ(run(QStringLiteral("f.%1.Items.Add.Caption := 'Boiler'; f.%1.Items.Add.Caption := 'Pump'")
                              .arg(QLatin1String(view))),
                      QString());
    }
    // Whether any pixel of the area of the widget has the colour.
    static bool shows(QWidget* w, const QRect& area, const QColor& colour)
    {
        return showsColour(w->grab().toImage(), area, colour);
    }
};

} // namespace

TEST_F(Looks, ViewsHideTheirSelectionWithoutTheFocusAndDrawLines)
{
    auto* edit = child<QLineEdit>("Edit");
    for (const char* name : {"Lined", "Bare"}) {
        auto* tree = child<QTreeWidget>(name);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
        ASSERT_TRUE(tree->topLevelItem(0)->isSelected());
    }
    // The selected row's right end, past its text.
    auto selectionShows = [](QTreeWidget* tree) {
        const QRect row = tree->visualItemRect(tree->topLevelItem(0));
        const QColor pixel = tree->viewport()->grab().toImage().pixelColor(row.right() - 3, row.center().y());
        return pixel != tree->palette().color(QPalette::Base);
    };
    auto* lined = child<QTreeWidget>("Lined");
    auto* bare = child<QTreeWidget>("Bare");
    lined->setFocus();
    ASSERT_TRUE(waitFor([&] { return lined->hasFocus(); }));
    EXPECT_TRUE(selectionShows(lined));
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return edit->hasFocus(); }));
    EXPECT_FALSE(selectionShows(lined));
    EXPECT_TRUE(selectionShows(bare));
    EXPECT_EQ(run(QStringLiteral("Result := f.Lined.HideSelection")), QStringLiteral("True"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Bare.HideSelection")), QStringLiteral("False"));

    // Dotted lines: the child's own cell and the line down to the node
    // after its parent, in a tree that shows them.
    const struct {
        const char* tree;
        bool lines;
    } trees[] = {{"Lined", true}, {"Bare", false}};
    for (const auto& t : trees) {
        SCOPED_TRACE(t.tree);
        auto* tree = child<QTreeWidget>(t.tree);
        const QRect walls = tree->visualItemRect(tree->topLevelItem(0)->child(0));
        const QRect branches(0, walls.top(), walls.left(), walls.height());
        EXPECT_EQ(shows(tree->viewport(), branches, tree->palette().color(QPalette::Dark)), t.lines);
    }
    EXPECT_EQ(run(QStringLiteral("f.Lined.ShowLines := False; Result := f.Lined.ShowLines")), QStringLiteral("False"));
    const QRect walls = lined->visualItemRect(lined->topLevelItem(0)->child(0));
    EXPECT_FALSE(shows(lined->viewport(), QRect(0, walls.top(), walls.left(), walls.height()),
                       lined->palette().color(QPalette::Dark)));
}

TEST_F(Looks, TheNodeAndTheTabUnderTheMouseAreMarked)
{
    auto* lined = child<QTreeWidget>("Lined");
    auto* bare = child<QTreeWidget>("Bare");
    const QColor hot = lined->palette().color(QPalette::Link);
    const QRect site = lined->visualItemRect(lined->topLevelItem(1));
    QTest::mouseMove(lined->viewport(), site.center());
    EXPECT_TRUE(shows(lined->viewport(), site, hot));
    EXPECT_FALSE(shows(lined->viewport(), lined->visualItemRect(lined->topLevelItem(0)), hot));
    // Off the nodes, none is marked.
    QTest::mouseMove(lined->viewport(), QPoint(site.center().x(), lined->viewport()->height() - 3));
    EXPECT_FALSE(shows(lined->viewport(), site, hot));
    // A tree without hot tracking marks nothing.
    QTest::mouseMove(bare->viewport(), bare->visualItemRect(bare->topLevelItem(1)).center());
    EXPECT_FALSE(shows(bare->viewport(), bare->visualItemRect(bare->topLevelItem(1)), hot));

    for (const char* control : {"Tabs", "Pages"}) {
        SCOPED_TRACE(control);
        QTabBar* bar = child<QWidget>(control)->findChild<QTabBar*>();
        QTest::mouseMove(bar, bar->tabRect(1).center());
        EXPECT_EQ(bar->tabTextColor(1), hot);
        EXPECT_FALSE(bar->tabTextColor(0).isValid());
        QTest::mouseMove(bar, bar->tabRect(0).center());
        EXPECT_EQ(bar->tabTextColor(0), hot);
        EXPECT_FALSE(bar->tabTextColor(1).isValid());
    }
}

// A list view marks the item under the mouse in the hot-light colour, in
// its report rows as in its icon pane; HotTrackStyles add the underlines
// and the pointing hand.
TEST_F(Looks, TheListItemUnderTheMouseIsMarked)
{
    auto* report = child<QTreeWidget>("Hot");
    auto* icons = child<QTreeWidget>("HotIcons")->findChild<QListView*>();
    ASSERT_NE(icons, nullptr);
    const QColor hot = report->palette().color(QPalette::Link);
    const struct {
        QAbstractItemView* view;
        bool hand;
    } views[] = {{report, true}, {icons, false}};
    for (const auto& c : views) {
        SCOPED_TRACE(c.view->parent()->objectName().toStdString());
        QWidget* surface = c.view->viewport();
        const QRect first = c.view->visualRect(c.view->model()->index(0, 0));
        const QRect second = c.view->visualRect(c.view->model()->index(1, 0));
        ASSERT_FALSE(first.isEmpty());
        EXPECT_FALSE(shows(surface, first, hot));
        QTest::mouseMove(surface, second.center());
        EXPECT_TRUE(shows(surface, second, hot));
        EXPECT_FALSE(shows(surface, first, hot));
        EXPECT_EQ(surface->cursor().shape(), c.hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QTest::mouseMove(surface, first.center());
        EXPECT_TRUE(shows(surface, first, hot));
        EXPECT_FALSE(shows(surface, second, hot));
        // Off the items, none is marked and the hand is gone.
        QTest::mouseMove(surface, QPoint(surface->width() - 3, surface->height() - 3));
        EXPECT_FALSE(shows(surface, first, hot));
        EXPECT_EQ(surface->cursor().shape(), Qt::ArrowCursor);
    }

    // The underlines: the hot item's (htUnderlineHot) and the others'
    // (htUnderlineCold) change how they are drawn; nothing without HotTrack.
    QWidget* surface = report->viewport();
    const QRect first = report->visualItemRect(report->topLevelItem(0));
    const QRect second = report->visualItemRect(report->topLevelItem(1));
    QTest::mouseMove(surface, first.center());
    auto looks = [&](const QString& styles, const QRect& item) {
        EXPECT_EQ(run(QStringLiteral("f.Hot.HotTrackStyles := %1").arg(styles)), QString());
        return surface->grab(item).toImage();
    };
    EXPECT_NE(looks("[htUnderlineHot]", first), looks("[]", first));
    EXPECT_NE(looks("[htUnderlineCold]", second), looks("[]", second));
    EXPECT_EQ(looks("[htUnderlineCold]", first), looks("[]", first));
    EXPECT_EQ(run(QStringLiteral("f.Hot.HotTrackStyles := [htHandPoint, htUnderlineCold]; Result := f.Hot.HotTrackStyles")),
              QStringLiteral("3"));
    EXPECT_EQ(run(QStringLiteral("f.Hot.HotTrack := False; Result := f.Hot.HotTrack")), QStringLiteral("False"));
    EXPECT_FALSE(shows(surface, first, hot));
    EXPECT_EQ(looks("[htUnderlineCold]", second), looks("[]", second));
}

TEST_F(Looks, TabsShowAsTabsButtonsOrFlatButtons)
{
    auto* pages = child<QTabWidget>("Pages");
    const struct {
        const char* control;
        const char* style;
        bool buttons;
        bool framed;   // the tab after the chosen one has a border
    } cases[] = {
        {"Tabs", "tsButtons", true, true},      {"Pages", "tsFlatButtons", true, false},
        {"Tabs", "tsFlatButtons", true, false}, {"Pages", "tsButtons", true, true},
        {"Tabs", "tsTabs", false, true},        {"Pages", "tsTabs", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.style);
        ASSERT_EQ(run(QStringLiteral("f.%1.Style := %2").arg(QLatin1String(c.control), QLatin1String(c.style))), QString());
        QWidget* control = child<QWidget>(c.control);
        QTabBar* bar = control->findChild<QTabBar*>();
        EXPECT_EQ(bar->documentMode(), c.buttons);
        if (c.control == std::string("Pages")) {
            EXPECT_EQ(pages->documentMode(), c.buttons);
        }
        if (!c.buttons)
            continue;
        // The chosen tab pressed (its face in the mid colour), the other a
        // raised button with its border, or flat.
        const QRgb mid = bar->palette().color(QPalette::Mid).rgb();
        const QRect chosen = bar->tabRect(bar->currentIndex());
        const QRect other = bar->tabRect(1 - bar->currentIndex());
        const QImage image = bar->grab().toImage();
        EXPECT_EQ(image.pixel(chosen.left() + 5, chosen.top() + 4), mid);
        EXPECT_NE(image.pixel(other.left() + 5, other.top() + 4), mid);
        EXPECT_EQ(image.pixel(other.left() + 2, other.center().y()) == bar->palette().color(QPalette::Dark).rgb(),
                  c.framed);
    }
    // A click on a button chooses its page.
    QTabBar* bar = pages->findChild<QTabBar*>();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(run(QStringLiteral("Result := f.Pages.ActivePage.Name")), QStringLiteral("Second"));
}
