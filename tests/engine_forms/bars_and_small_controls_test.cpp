// Tool and status bars, splitters, shapes, paint boxes, up-down arrows, hot
// keys, tab controls, page controls, month calendars, labelled edits,
// simple combo boxes and manual track-bar ticks of script forms: a
// description as Delphi writes one, driven with the mouse and the keys,
// each event reaching the script with its arguments.
#include "form_test_support.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSizeGrip>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>

namespace {

// RightButton is written before LeftButton although its Left is 128 against 68, so a tool bar that
// kept the order of the description would be told from one that goes by place. Tools and Status
// state no Align, which leaves their places to the defaults. HotKey 16459 is $4000 + 75, Ctrl with
// 'K', and Date 45000 is a day count from 30 December 1899: 15 March 2023.
const char* const kBarForm = R"(object BarForm: TBarForm
  Left = 0
  Top = 0
  Caption = 'Bars'
  ClientHeight = 400
  ClientWidth = 640
  object Tools: TToolBar
    Left = 0
    Top = 0
    Width = 640
    Height = 29
    ButtonHeight = 24
    ButtonWidth = 60
    Caption = 'Tools'
    List = True
    ShowCaptions = True
    TabOrder = 0
    object BoldButton: TToolButton
      Left = 0
      Top = 0
      Caption = 'Bold'
      Style = tbsCheck
      OnClick = BoldButtonClick
    end
    object Sep: TToolButton
      Left = 60
      Top = 0
      Width = 8
      Style = tbsSeparator
    end
    object RightButton: TToolButton
      Left = 128
      Top = 0
      Caption = 'Right'
      Grouped = True
      Style = tbsCheck
    end
    object LeftButton: TToolButton
      Left = 68
      Top = 0
      Caption = 'Left'
      Down = True
      Grouped = True
      Style = tbsCheck
    end
  end
  object Status: TStatusBar
    Left = 0
    Top = 381
    Width = 640
    Height = 19
    Panels = <
      item
        Text = 'Ready'
        Width = 100
      end
      item
        Alignment = taRightJustify
        Width = 80
      end
      item
        Width = 50
      end>
  end
  object Side: TPanel
    Left = 0
    Top = 29
    Width = 150
    Height = 352
    Align = alLeft
    TabOrder = 1
  end
  object Split: TSplitter
    Left = 150
    Top = 29
    Width = 5
    Height = 352
    MinSize = 40
    ResizeStyle = rsUpdate
    OnCanResize = SplitCanResize
    OnMoved = SplitMoved
  end
  object Body: TPanel
    Left = 155
    Top = 29
    Width = 485
    Height = 352
    Align = alClient
    TabOrder = 2
    object Log: TLabel
      Left = 8
      Top = 330
      Width = 400
      Height = 13
    end
    object Box: TShape
      Left = 8
      Top = 8
      Width = 60
      Height = 40
      Brush.Color = clRed
      Pen.Color = clBlue
      Pen.Width = 3
    end
    object Ring: TShape
      Left = 76
      Top = 8
      Width = 40
      Height = 40
      Shape = stCircle
      Brush.Style = bsClear
    end
    object Paint: TPaintBox
      Left = 124
      Top = 8
      Width = 80
      Height = 40
      OnPaint = PaintPaint
    end
    object Count: TEdit
      Left = 8
      Top = 60
      Width = 60
      Height = 21
      TabOrder = 0
      Text = '0'
    end
    object Spin: TUpDown
      Left = 68
      Top = 60
      Width = 17
      Height = 21
      Associate = Count
      Max = 10
      TabOrder = 1
      OnChanging = SpinChanging
      OnClick = SpinClick
    end
    object Keys: THotKey
      Left = 100
      Top = 60
      Width = 120
      Height = 21
      HotKey = 16459
      TabOrder = 2
      OnChange = KeysChange
    end
    object Tabs: TTabControl
      Left = 8
      Top = 90
      Width = 220
      Height = 80
      TabOrder = 3
      Tabs.Strings = (
        'One'
        'Two'
        'Three')
      TabIndex = 0
      OnChange = TabsChange
      OnChanging = TabsChanging
      object OnTabs: TLabel
        Left = 8
        Top = 40
        Width = 60
        Height = 13
        Caption = 'Shared'
      end
    end
    object Pages: TPageControl
      Left = 236
      Top = 90
      Width = 220
      Height = 80
      ActivePage = First
      TabOrder = 4
      OnChange = PagesChange
      OnChanging = PagesChanging
      object First: TTabSheet
        Caption = 'First'
      end
      object Second: TTabSheet
        Caption = 'Second'
      end
    end
    object Calendar: TMonthCalendar
      Left = 8
      Top = 176
      Width = 220
      Height = 150
      Date = 45000.000000000000000000
      TabOrder = 5
      OnClick = CalendarClick
    end
    object Named: TLabeledEdit
      Left = 300
      Top = 180
      Width = 120
      Height = 21
      EditLabel.Width = 27
      EditLabel.Height = 13
      EditLabel.Caption = 'Name'
      LabelPosition = lpLeft
      TabOrder = 6
    end
    object Choice: TComboBox
      Left = 300
      Top = 210
      Width = 120
      Height = 90
      Style = csSimple
      TabOrder = 7
      OnChange = ChoiceChange
      OnClick = ChoiceClick
      Items.Strings = (
        'alpha'
        'beta'
        'gamma')
    end
    object Track: TTrackBar
      Left = 236
      Top = 300
      Width = 200
      Height = 30
      TabOrder = 8
      TickStyle = tsManual
    end
  end
end
)";

// The handlers report through the Log label. Those whose order or number matters (SpinClick, the
// TTabControl's two, the combo box's two) append to it, so a missing or doubled event shows in the
// text; the others overwrite it. Paint.Tag, Spin.Tag and Pages.Tag are switches a test sets with
// run to change what a handler does. Digit gives '3' for whatever is not 0, 1 or 2.
const char* const kBarScript = R"({$FORM TBarForm, form.sfm}
function Digit(N);
begin
  if N = 0 then
    Result := '0'
  else if N = 1 then
    Result := '1'
  else if N = 2 then
    Result := '2'
  else
    Result := '3';
end;
procedure BoldButtonClick(Sender);
begin
  if Sender.Down then
    Log.Caption := 'bold'
  else
    Log.Caption := 'plain';
end;
procedure SplitCanResize(Sender; var NewSize; var Accept);
begin
  if NewSize > 250 then
    NewSize := 250;
  Accept := NewSize <> 100;
end;
procedure SplitMoved(Sender);
begin
  Log.Caption := 'moved ' + Side.Hint;
end;
procedure PaintPaint(Sender);
begin
  if Paint.Tag = 0 then
    Paint.Canvas.Brush.Color := clYellow
  else
    Paint.Canvas.Brush.Color := clLime;
  Paint.Canvas.Pen.Style := psClear;
  Paint.Canvas.Rectangle(0, 0, Paint.Width + 1, Paint.Height + 1);
  Paint.Canvas.Font.Color := clNavy;
  Paint.Canvas.TextOut(2, 2, 'Audit');
end;
procedure SpinChanging(Sender; var AllowChange);
begin
  AllowChange := Spin.Tag = 0;
end;
procedure SpinClick(Sender; Button);
begin
  Log.Caption := Log.Caption + Digit(Button);
end;
procedure KeysChange(Sender);
begin
  Log.Caption := 'keys';
end;
procedure TabsChanging(Sender; var AllowChange);
begin
  AllowChange := Tabs.TabIndex <> 1;
  Log.Caption := Log.Caption + 'changing' + Digit(Tabs.TabIndex) + ' ';
end;
procedure TabsChange(Sender);
begin
  Log.Caption := Log.Caption + 'change' + Digit(Tabs.TabIndex) + ' ';
end;
procedure PagesChanging(Sender; var AllowChange);
begin
  AllowChange := Pages.Tag = 0;
end;
procedure PagesChange(Sender);
begin
  Log.Caption := 'page ' + Pages.ActivePage.Name;
end;
procedure CalendarClick(Sender);
begin
  Log.Caption := 'clicked';
end;
procedure ChoiceChange(Sender);
begin
  Log.Caption := Log.Caption + 'change ' + Choice.Text + ' ';
end;
procedure ChoiceClick(Sender);
begin
  Log.Caption := Log.Caption + 'click ';
end;
begin
end
)";

// The form is opened anew before each test, so tests don't see each other's changes. Within a test
// the steps share one form and one log, and many start from what the step before left, so moving
// or removing a step changes the numbers expected after it.
struct BarForms : ScriptedForm {
    void SetUp() override { open("TBarForm", kBarForm, kBarScript); }
    QString log() const { return child<QLabel>("Log")->text(); }
    // Needed before a step whose handlers append to the log, and before one that must prove that
    // no handler ran.
    void clearLog() { child<QLabel>("Log")->clear(); }
    // grab paints the widget at the moment of the call, so for the paint box the picture holds
    // what OnPaint draws with the script's present state. The tests address its pixels by the
    // control's own coordinates, which match at a device pixel ratio of 1.
    QImage picture(const char* name) const { return child<QWidget>(name)->grab().toImage(); }
};

} // namespace

TEST_F(BarForms, BarsHoldTheirButtonsAndPanelsAtTheirEdges)
{
    auto* tools = child<QToolBar>("Tools");
    auto* status = child<QStatusBar>("Status");
    // A tool bar aligns to the top and a status bar to the bottom unless
    // told otherwise; the aligned panels share the rest.
    EXPECT_EQ(tools->geometry(), QRect(0, 0, 640, 29));
    // The heights add up to the client area: 29 + 352 + 19 = 400, which puts the status bar at 400
    // - 19 = 381. Across, Side's 150 and the splitter's 5 leave Body 640 - 155 = 485 pixels from x
    // 155.
    EXPECT_EQ(status->geometry(), QRect(0, 381, 640, 19));
    EXPECT_EQ(child<QWidget>("Body")->geometry(), QRect(155, 29, 485, 352));
    // The buttons in the order of their places; a separator is a gap.
    QStringList order;
    // A QToolBar keeps its order in its actions; widgetForAction leads from each back to the
    // button, whose object name is the component's name.
    for (QAction* a : tools->actions())
        order << tools->widgetForAction(a)->objectName();
    EXPECT_EQ(order, (QStringList{"BoldButton", "Sep", "LeftButton", "RightButton"}));
    EXPECT_FALSE(child<QToolButton>("Sep")->isEnabled());
    // The separator has its own Width, not the bar's ButtonWidth of 60. The next button therefore
    // starts at 60 + 8 = 68.
    EXPECT_EQ(child<QToolButton>("Sep")->width(), 8);
    auto* bold = child<QToolButton>("BoldButton");
    EXPECT_EQ(bold->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // BoldButton is a check button without Grouped, so two clicks put it down and up again. The
    // handler reads Sender.Down after the change: 'bold' first, then 'plain'.
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_EQ(log(), QStringLiteral("bold"));
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_EQ(log(), QStringLiteral("plain"));
    // Grouped buttons: one down at a time, and one stays down.
    auto* left = child<QToolButton>("LeftButton");
    auto* right = child<QToolButton>("RightButton");
    EXPECT_TRUE(left->isChecked());
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_TRUE(right->isChecked());
    EXPECT_FALSE(left->isChecked());
    // A second click on the button that is already down must not release it, unlike BoldButton
    // above, or the group would be left with none down.
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_TRUE(right->isChecked());

    // Panels: their texts and widths, the last to the bar's end.
    QList<QLabel*> panels;
    for (QLabel* label : status->findChildren<QLabel*>())
        if (label->isVisible())
            panels << label;
    // findChildren promises nothing about places on the bar, so the visible labels are sorted by x
    // before they are taken as panels 0, 1 and 2.
    std::sort(panels.begin(), panels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->text(), QStringLiteral("Ready"));
    EXPECT_EQ(panels[0]->width(), 100);
    EXPECT_EQ(panels[1]->width(), 80);
    // These calls build on each other. Panel 1 becomes 'Saved', Add makes a fourth at index 3, and
    // deleting panel 0 moves 'Saved' down to index 0. Three panels are then left, so index 5 is
    // out of bounds.
    EXPECT_EQ(run(QStringLiteral("f.Status.Panels[1].Text := 'Saved'; Result := f.Status.Panels.Count")), QStringLiteral("3"));
    EXPECT_EQ(run(QStringLiteral("a := f.Status.Panels.Add; a.Text := 'New'; a.Width := 40; Result := f.Status.Panels[3].Text")),
              QStringLiteral("New"));
    EXPECT_EQ(run(QStringLiteral("f.Status.Panels.Delete(0); Result := f.Status.Panels[0].Text")), QStringLiteral("Saved"));
    // run hands a script error back as text, so the message is looked for inside the result.
    EXPECT_EQ(run(QStringLiteral("Result := f.Status.Panels[5].Text")).contains(QStringLiteral("List index out of bounds (5)")), true);
    // A simple bar shows its one text instead of the panels.
    EXPECT_EQ(run(QStringLiteral("f.Status.SimpleText := 'Busy'; f.Status.SimplePanel := True")), QString());
    // This wait proves that the simple text appears; the loop after it proves that no panel is
    // still showing. The loop alone would also pass on a bar that shows nothing.
    EXPECT_TRUE(waitFor([&] {
        for (QLabel* label : status->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == QStringLiteral("Busy"))
                return true;
        return false;
    }));
    for (QLabel* label : status->findChildren<QLabel*>())
        EXPECT_TRUE(!label->isVisible() || label->text() == QStringLiteral("Busy")) << label->text().toStdString();
}

// A status bar's size grip is at its right end once the form shows, goes
// and comes back with SizeGrip, and is hidden while the form is maximized
// or full screen.
TEST_F(BarForms, AStatusBarsGripIsAtItsEnd)
{
    auto* status = child<QStatusBar>("Status");
    // Looked up afresh at each use, because QStatusBar deletes its grip when it is switched off
    // and makes another when it is switched on. A pointer kept from before would dangle.
    auto grip = [&] { return status->findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly); };
    ASSERT_NE(grip(), nullptr);
    EXPECT_TRUE(grip()->isVisible());
    // QRect::right() is the last pixel inside the rectangle, so a grip that touches the end of the
    // bar has right() equal to width - 1. The same holds for bottom() below.
    EXPECT_EQ(grip()->geometry().right(), status->width() - 1);
    EXPECT_GT(grip()->width(), 0);
    EXPECT_LE(grip()->geometry().bottom(), status->height() - 1);
    EXPECT_EQ(run(QStringLiteral("f.Status.SizeGrip := False")), QString());
    // Either way of being gone is accepted: no grip at all, or a hidden one.
    EXPECT_TRUE(grip() == nullptr || !grip()->isVisible());
    EXPECT_EQ(run(QStringLiteral("f.Status.SizeGrip := True")), QString());
    ASSERT_TRUE(waitFor([&] { return grip() && grip()->isVisible(); }));
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        SCOPED_TRACE(int(state));
        // A window state takes effect through the window system and may come late, hence the
        // waits. Each round goes back to the normal state first, so that full screen is not
        // entered from maximized.
        form->Window()->setWindowState(state);
        EXPECT_TRUE(waitFor([&] { return !grip()->isVisible(); }));
        form->Window()->setWindowState(Qt::WindowNoState);
        EXPECT_TRUE(waitFor([&] { return grip()->isVisible(); }));
    }
}

TEST_F(BarForms, ASplitterDragResizesTheControlItFollows)
{
    auto* split = child<QWidget>("Split");
    QWidget* side = child<QWidget>("Side");
    // The mouse moves on the screen; the splitter follows it as it goes.
    auto drag = [&](int dx) {
        const QPoint grip(2, 100);
        // The target is fixed on the screen before the press, since the splitter moves under the
        // mouse and its own coordinates move with it. In a drag of 60 from x 150 the target is
        // local x 62 for the move but, with the splitter now at 210, local x 2 for the release. A
        // local point kept from the start would drag it further.
        const QPoint target = split->mapToGlobal(grip) + QPoint(dx, 0);
        QTest::mousePress(split, Qt::LeftButton, {}, grip);
        QTest::mouseMove(split, split->mapFromGlobal(target));
        QTest::mouseRelease(split, Qt::LeftButton, {}, split->mapFromGlobal(target));
    };
    // SplitMoved adds Side.Hint to its text, so the log also shows that the handler can read
    // another control of the form.
    EXPECT_EQ(run(QStringLiteral("f.Side.Hint := 'side'")), QString());
    // The drags add up, each starting from the width the last one left. Here 150 + 60 = 210, and
    // Body starts 5 pixels further on, at 215.
    drag(60);
    EXPECT_EQ(side->width(), 210);
    EXPECT_EQ(split->x(), 210);
    EXPECT_EQ(child<QWidget>("Body")->x(), 215);
    EXPECT_EQ(log(), QStringLiteral("moved side"));
    // OnCanResize changes the size (250 at most) or refuses it (100).
    drag(100);
    // 210 + 100 = 310 is asked for; the handler lowers its var NewSize to 250, and that is the
    // width taken.
    EXPECT_EQ(side->width(), 250);
    // 250 - 150 = 100, the one size for which SplitCanResize sets Accept to False, so the width
    // stays at 250.
    drag(-150);
    EXPECT_EQ(side->width(), 250);
    // Below the least size: that size, or nothing when dragged below half.
    drag(-225);
    // MinSize is 40, so half of it is 20. 250 - 225 = 25 is not below half and becomes 40; the
    // next drag asks for 40 - 30 = 10, which is below half and closes the panel to 0.
    EXPECT_EQ(side->width(), 40);
    drag(-30);
    EXPECT_EQ(side->width(), 0);
}

TEST_F(BarForms, ShapesAndPaintBoxesAreDrawn)
{
    // A red rectangle with a blue outline three pixels wide.
    const QImage box = picture("Box");
    EXPECT_EQ(box.pixelColor(30, 20), QColor(Qt::red));
    // The outline lies wholly inside the 60 by 40 control: a pen of 3 covers columns 0 to 2 on the
    // left, and columns 57 to 59 and rows 37 to 39 at the far corner.
    EXPECT_EQ(box.pixelColor(1, 20), QColor(Qt::blue));
    EXPECT_EQ(box.pixelColor(58, 38), QColor(Qt::blue));
    // A circle: its outline at the middle of an edge, the corners outside.
    // (Its outline is smoothed: near the pen's colour.)
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    };
    const QImage ring = picture("Ring");
    EXPECT_TRUE(near(ring.pixelColor(20, 0), Qt::black));
    EXPECT_FALSE(near(ring.pixelColor(1, 1), Qt::black));
    // A colour reads back as a number with red in its lowest byte: 32768 is 128 * 256, a green of
    // 128, the QColor(0, 128, 0) expected in the next picture.
    EXPECT_EQ(run(QStringLiteral("f.Ring.Pen.Color := clGreen; Result := f.Ring.Pen.Color")), QStringLiteral("32768"));
    EXPECT_TRUE(near(picture("Ring").pixelColor(20, 0), QColor(0, 128, 0)));

    // The paint box shows what its OnPaint draws, drawn again when asked.
    EXPECT_EQ(picture("Paint").pixelColor(40, 20), QColor(Qt::yellow));
    // The Tag alone draws nothing; it makes the next PaintPaint choose clLime. clLime is the full
    // green (0, 255, 0) that Qt calls Qt::green, not the half green of clGreen.
    EXPECT_EQ(run(QStringLiteral("f.Paint.Tag := 1; f.Paint.Invalidate")), QString());
    EXPECT_EQ(picture("Paint").pixelColor(40, 20), QColor(Qt::green));
    // The text in the canvas's font colour, on its brush.
    const QImage paint = picture("Paint");
    bool navy = false;
    // Smoothed text need not hold one pixel of pure navy (0, 0, 128), so a mainly blue one is
    // enough. The lime ground (0, 255, 0) fails both conditions and can't be taken for text.
    for (int x = 0; x < 40 && !navy; ++x)
        for (int y = 0; y < 20 && !navy; ++y)
            navy = paint.pixelColor(x, y).blue() > 90 && paint.pixelColor(x, y).green() < 60;
    EXPECT_TRUE(navy);
}

TEST_F(BarForms, UpDownArrowsStepTheirEdit)
{
    auto* count = child<QLineEdit>("Count");
    const QList<QToolButton*> arrows = child<QWidget>("Spin")->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The two buttons are told apart by their arrow, so their order among the children does not
    // matter.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(up, Qt::LeftButton);
    // Each step reaches OnClick (btNext 0).
    EXPECT_EQ(count->text(), QStringLiteral("3"));
    // SpinClick appends one digit for each step, so three zeros mean three separate events, all
    // with the up button.
    EXPECT_EQ(log(), QStringLiteral("000"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Spin.Position")), QStringLiteral("3"));
    // OnChanging refuses: the position stays.
    EXPECT_EQ(run(QStringLiteral("f.Spin.Tag := 1")), QString());
    // With Spin.Tag at 1, SpinChanging sets AllowChange to False, and the edit must keep its 3 as
    // well. The Tag goes back to 0 before the next step.
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(count->text(), QStringLiteral("3"));
    EXPECT_EQ(run(QStringLiteral("f.Spin.Tag := 0")), QString());
    clearLog();
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(count->text(), QStringLiteral("2"));
    // The down arrow passes 1 as Button.
    EXPECT_EQ(log(), QStringLiteral("1"));
    // The arrow keys in the edit step it too.
    QTest::keyClick(count, Qt::Key_Down);
    EXPECT_EQ(count->text(), QStringLiteral("1"));
}

TEST_F(BarForms, HotKeysTakeAKeyWithItsModifiers)
{
    auto* keys = child<QKeySequenceEdit>("Keys");
    EXPECT_EQ(keys->keySequence(), QKeySequence(QStringLiteral("Ctrl+K")));
    keys->clear();
    keys->setFocus();
    QTest::keyClick(keys, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    // $4000 for Ctrl and $2000 for Shift make $6000, with the key's letter in the low byte: 24576
    // + 77 = 24653.
    EXPECT_EQ(run(QStringLiteral("Result := f.Keys.HotKey")), QString::number(0x6000 + 'M'));
    EXPECT_EQ(log(), QStringLiteral("keys"));
    // A key alone is refused by default: it takes Alt.
    keys->clear();
    QTest::keyClick(keys, Qt::Key_P);
    // HotKey is read after this wait, once Alt has been added to the key: $8000 + 80 = 32848.
    EXPECT_TRUE(waitFor([&] { return keys->keySequence() == QKeySequence(QStringLiteral("Alt+P")); }));
    EXPECT_EQ(run(QStringLiteral("Result := f.Keys.HotKey")), QString::number(0x8000 + 'P'));
}

TEST_F(BarForms, TabSwitchesAskOnChangingFirst)
{
    QTabBar* bar = child<QWidget>("Tabs")->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->tabText(2), QStringLiteral("Three"));
    clearLog();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    // OnChanging still sees the old TabIndex, 0, and OnChange the new one, 1.
    EXPECT_EQ(log(), QStringLiteral("changing0 change1 "));
    // The handler keeps the second tab: no change.
    clearLog();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    // TabsChanging refuses to leave tab 1, so the bar's index must be back at, or still on, 1 and
    // the log has no 'change' part.
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(log(), QStringLiteral("changing1 "));
    // The controls on a tab control are there on every tab.
    EXPECT_TRUE(child<QLabel>("OnTabs")->isVisible());
    // Tab 1 is still the current one, and a click could not leave it. Setting TabIndex from the
    // script does, so the handler's refusal does not hold the script back.
    EXPECT_EQ(run(QStringLiteral("f.Tabs.Tabs.Add('Four'); f.Tabs.TabIndex := 3; Result := f.Tabs.Tabs[3]")), QStringLiteral("Four"));
    EXPECT_EQ(bar->currentIndex(), 3);

    // A page control asks too.
    auto* pages = child<QTabWidget>("Pages");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
    // PagesChange overwrites the log, so what the tab control's handlers wrote needs no clearing
    // first.
    EXPECT_EQ(log(), QStringLiteral("page Second"));
    EXPECT_EQ(run(QStringLiteral("f.Pages.Tag := 1")), QString());
    clearLog();
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(0).center());
    EXPECT_EQ(pages->currentIndex(), 1);
    // PagesChange would have written the page's name; an empty log shows that the refused click
    // did not reach it.
    EXPECT_EQ(log(), QString());
}

TEST_F(BarForms, CalendarsLabelledEditsAndSimpleComboBoxes)
{
    auto* calendar = child<QCalendarWidget>("Calendar");
    EXPECT_EQ(calendar->selectedDate(), QDate(2023, 3, 15));
    // A click on the 20th (the only cell of that number in March's weeks).
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    // The view is found by the object name Qt gives it inside QCalendarWidget, so the test stops
    // here if that name is not there.
    ASSERT_NE(days, nullptr);
    QModelIndex twentieth;
    for (int r = 0; r < days->model()->rowCount(); ++r)
        for (int c = 0; c < days->model()->columnCount(); ++c)
            if (days->model()->index(r, c).data().toString() == QStringLiteral("20"))
                twentieth = days->model()->index(r, c);
    ASSERT_TRUE(twentieth.isValid());
    // An item view takes its mouse events on its viewport, and visualRect is in the viewport's
    // coordinates.
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(twentieth).center());
    EXPECT_EQ(calendar->selectedDate(), QDate(2023, 3, 20));
    EXPECT_EQ(log(), QStringLiteral("clicked"));
    // 45000 was the 15th, so the 20th is 45000 + 5, with no time of day left in the fraction.
    EXPECT_EQ(run(QStringLiteral("Result := f.Calendar.Date = 45005")), QStringLiteral("True"));

    // The label stands left of its edit and follows it.
    auto* named = child<QLineEdit>("Named");
    // The label is a sibling of its edit, not a child. Being the edit's buddy is what tells it
    // from the other labels on Body.
    QLabel* editLabel = nullptr;
    for (QLabel* l : named->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == named)
            editLabel = l;
    ASSERT_NE(editLabel, nullptr);
    EXPECT_EQ(editLabel->text(), QStringLiteral("Name"));
    // right() + 1 is the first column past the label, and 3 more is the gap: with the edit at x
    // 300 the label ends at 296. Above the edit the same gap counts downwards, so with Top 250 the
    // label's bottom is 246.
    EXPECT_EQ(editLabel->geometry().right() + 1 + 3, named->x());
    EXPECT_EQ(run(QStringLiteral("f.Named.Top := 250; f.Named.EditLabel.Caption := 'Owner'; f.Named.LabelPosition := lpAbove")),
              QString());
    EXPECT_EQ(editLabel->text(), QStringLiteral("Owner"));
    EXPECT_EQ(editLabel->x(), named->x());
    EXPECT_EQ(editLabel->geometry().bottom() + 1 + 3, named->y());

    // A simple combo box: its list always open under its edit.
    auto* choice = child<QComboBox>("Choice");
    QListView* list = nullptr;
    // The open list is a QListView of its own beside the combo box. It shares the combo box's
    // model, which is how it is recognized.
    for (QListView* view : choice->parentWidget()->findChildren<QListView*>(Qt::FindDirectChildrenOnly))
        if (view->model() == choice->model())
            list = view;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->y(), choice->geometry().bottom() + 1);
    // The description's Height of 90 covers the edit and the list together. The script must read
    // back that whole, although the QComboBox itself is only the upper part.
    EXPECT_EQ(choice->height() + list->height(), 90);
    EXPECT_EQ(run(QStringLiteral("Result := f.Choice.Height")), QStringLiteral("90"));
    clearLog();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(choice->model()->index(1, 0)).center());
    EXPECT_EQ(choice->currentText(), QStringLiteral("beta"));
    // One click on a row gives both events, OnChange first, and Text is already the new item when
    // OnChange runs.
    EXPECT_EQ(log(), QStringLiteral("change beta click "));
}

TEST_F(BarForms, ManualTicksAreWhereTheScriptSetsThem)
{
    auto* track = child<QSlider>("Track");
    const QImage before = track->grab().toImage();
    EXPECT_EQ(run(QStringLiteral("f.Track.SetTick(5)")), QString());
    const QImage after = track->grab().toImage();
    // Only the column of the new tick changed.
    int changed = 0, left = track->width(), right = -1;
    for (int x = 0; x < before.width(); ++x)
        for (int y = 0; y < before.height(); ++y)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ++changed;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(left, right);
    // The form sets no Min or Max, so the range is the default 0 to 10 and tick 5 belongs in the
    // middle. At a width of 200 that is column 100, give or take 20.
    EXPECT_NEAR(left, track->width() / 2, track->width() / 10);
}
