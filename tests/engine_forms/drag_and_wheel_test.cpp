// Dragging between the controls of a script form, started by DragMode or
// by the script, asked, dropped, refused and cancelled with real mouse and
// key events; and the wheel events, which may keep a control from
// scrolling.
#include "form_test_support.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>

namespace {

const char* const kDragForm = R"(object DragForm: TDragForm
  Left = 0
  Top = 0
  Caption = 'Drag'
  ClientHeight = 300
  ClientWidth = 420
  object Log: TLabel
    Left = 8
    Top = 280
    Width = 400
    Height = 13
  end
  object Source: TListBox
    Left = 8
    Top = 8
    Width = 100
    Height = 100
    DragMode = dmAutomatic
    DragCursor = crHandPoint
    Items.Strings = (
      'wall'
      'roof')
    TabOrder = 0
    OnEndDrag = SourceEndDrag
    OnStartDrag = SourceStartDrag
  end
  object Target: TListBox
    Left = 120
    Top = 8
    Width = 100
    Height = 100
    TabOrder = 1
    OnDragDrop = TargetDragDrop
    OnDragOver = TargetDragOver
  end
  object Refuser: TPanel
    Left = 232
    Top = 8
    Width = 80
    Height = 100
    TabOrder = 2
    OnDragOver = RefuserDragOver
  end
  object Manual: TButton
    Left = 320
    Top = 8
    Width = 90
    Height = 25
    Caption = 'Manual'
    TabOrder = 3
    OnClick = ManualClick
    OnMouseDown = ManualMouseDown
    OnEndDrag = SourceEndDrag
  end
  object Menu: TPopupMenu
    Left = 380
    Top = 240
    object MenuItem1: TMenuItem
      Caption = 'Item'
    end
  end
  object Pad: TPanel
    Left = 220
    Top = 120
    Width = 100
    Height = 60
    PopupMenu = Menu
    TabOrder = 5
    OnContextPopup = PadContextPopup
  end
  object Notes: TMemo
    Left = 8
    Top = 120
    Width = 200
    Height = 60
    TabOrder = 4
    OnMouseWheel = NotesMouseWheel
    OnMouseWheelDown = NotesMouseWheelDown
    OnMouseWheelUp = NotesMouseWheelUp
  end
end
)";

const char* const kDragScript = R"({$FORM TDragForm, form.sfm}
procedure Note(S);
begin
  Log.Caption := Log.Caption + S + ';';
end;
procedure SourceStartDrag(Sender; var DragObject);
begin
  Note('start');
end;
procedure SourceEndDrag(Sender; Dest; X; Y);
begin
  if Dest = nil then
    Note('end nil')
  else if Dest = Target then
    Note('end Target');
end;
procedure TargetDragOver(Sender; Source; X; Y; State; var Accept);
begin
  if State = dsDragEnter then
    Note('enter')
  else if State = dsDragLeave then
    Note('leave');
  Accept := Source = Source;
end;
procedure TargetDragDrop(Sender; Source; X; Y);
begin
  if Source = Manual then
    Target.Items.Add('manual')
  else
    Target.Items.Add(Source.Items[Source.ItemIndex]);
  Log.Tag := X * 1000 + Y;
end;
procedure RefuserDragOver(Sender; Source; X; Y; State; var Accept);
begin
  if State = dsDragEnter then
    Note('refuse');
  Accept := False;
end;
procedure ManualMouseDown(Sender; Button; Shift; X; Y);
begin
  Manual.BeginDrag(False);
end;
procedure ManualClick(Sender);
begin
  Note('click');
end;
procedure PadContextPopup(Sender; MousePos; var Handled);
begin
  Pad.Tag := MousePos.X * 1000 + MousePos.Y;
  Handled := MousePos.X < 50;
end;
procedure NotesMouseWheel(Sender; Shift; WheelDelta; MousePos; var Handled);
begin
  Note('wheel');
  Log.Tag := WheelDelta;
  Notes.Tag := MousePos.X * 1000 + MousePos.Y;
end;
procedure NotesMouseWheelUp(Sender; Shift; MousePos; var Handled);
begin
  Note('up');
  Handled := True;
end;
procedure NotesMouseWheelDown(Sender; Shift; MousePos; var Handled);
begin
  Note('down');
end;
begin
end
)";

struct DragForms : ScriptedForm {
    void SetUp() override { open("TDragForm", kDragForm, kDragScript); }
    QString log() const { return child<QLabel>("Log")->text(); }
    void clearLog() { child<QLabel>("Log")->clear(); }
    // Presses at from, moves past the drag distance inside it, then to to
    // (a point of another widget), where it ends with end (a release, or
    // Escape first).
    static void drag(QWidget* from, QPoint at, QWidget* over, QPoint to, bool escape = false)
    {
        QTest::mousePress(from, Qt::LeftButton, {}, at);
        QTest::mouseMove(from, at + QPoint(QApplication::startDragDistance() + 2, 0));
        QTest::mouseMove(over, to);
        QTest::mouseMove(over, to + QPoint(1, 1));
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::mouseRelease(over, Qt::LeftButton, {}, to + QPoint(1, 1));
    }
};

} // namespace

TEST_F(DragForms, ControlsAreDraggedOntoOthersThatAreAsked)
{
    auto* source = child<QListWidget>("Source");
    auto* target = child<QListWidget>("Target");
    QWidget* refuser = child<QWidget>("Refuser");
    const QPoint roof = source->visualItemRect(source->item(1)).center();
    const struct {
        const char* what;
        QWidget* over;
        bool escape;
        const char* log;
        int targetCount;
    } cases[] = {
        // Entered, moved over and dropped on: the target takes the item.
        {"dropped", target->viewport(), false, "start;enter;leave;end Target;", 1},
        // A control that refuses it: nothing dropped, the source hears nil.
        {"refused", refuser, false, "start;refuse;end nil;", 1},
        // Escape cancels over a control that would take it.
        {"cancelled", target->viewport(), true, "start;enter;leave;end nil;", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearLog();
        drag(source->viewport(), roof, c.over, QPoint(30, 40), c.escape);
        EXPECT_EQ(log(), QString::fromLatin1(c.log));
        EXPECT_EQ(target->count(), c.targetCount);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(target->item(0)->text(), QStringLiteral("roof"));
    // The drop point is in the target's coordinates.
    const QPoint drop = target->viewport()->mapTo(target, QPoint(31, 41));
    EXPECT_EQ(run(QStringLiteral("Result := f.Log.Tag")).toInt(), drop.x() * 1000 + drop.y());

    // A press that moves less than the drag distance is a click as before;
    // a control without dmAutomatic does not drag.
    clearLog();
    QTest::mousePress(source->viewport(), Qt::LeftButton, {}, roof);
    QTest::mouseMove(source->viewport(), roof + QPoint(1, 0));
    QTest::mouseRelease(source->viewport(), Qt::LeftButton, {}, roof + QPoint(1, 0));
    drag(target->viewport(), QPoint(10, 5), source->viewport(), QPoint(20, 20));
    EXPECT_EQ(log(), QString());
    EXPECT_EQ(run(QStringLiteral("Result := f.Source.DragMode = dmAutomatic")), QStringLiteral("True"));
}

TEST_F(DragForms, TheScriptStartsADragAndTheWheelIsTheScripts)
{
    // BeginDrag(False) in OnMouseDown: the drag starts once the button has
    // moved far enough, and the button is not clicked.
    auto* manual = child<QPushButton>("Manual");
    auto* target = child<QListWidget>("Target");
    QTest::mouseClick(manual, Qt::LeftButton);
    EXPECT_EQ(log(), QStringLiteral("click;"));
    clearLog();
    drag(manual, QPoint(10, 10), target->viewport(), QPoint(20, 20));
    EXPECT_EQ(log(), QStringLiteral("enter;leave;end Target;"));
    ASSERT_EQ(target->count(), 1);
    EXPECT_EQ(target->item(0)->text(), QStringLiteral("manual"));
    EXPECT_FALSE(manual->isDown());

    // The wheel: OnMouseWheel, then OnMouseWheelUp, which handles it (no
    // scrolling), or OnMouseWheelDown, which leaves it to the memo.
    auto* notes = child<QPlainTextEdit>("Notes");
    for (int i = 0; i < 40; ++i)
        notes->appendPlainText(QStringLiteral("line %1").arg(i));
    QScrollBar* bar = notes->verticalScrollBar();
    bar->setValue(10);
    clearLog();
    auto turn = [&](int delta) {
        const QPoint at(15, 12);
        QWheelEvent wheel(at, notes->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(notes->viewport(), &wheel);
    };
    const QPoint at = notes->viewport()->mapTo(notes, QPoint(15, 12));
    const QString where = QString::number(at.x() * 1000 + at.y());
    turn(120);
    EXPECT_EQ(log(), QStringLiteral("wheel;up;"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Log.Tag")), QStringLiteral("120"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Notes.Tag")), where);
    EXPECT_EQ(bar->value(), 10);
    clearLog();
    turn(-120);
    EXPECT_EQ(log(), QStringLiteral("wheel;down;"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Log.Tag")), QStringLiteral("-120"));
    EXPECT_GT(bar->value(), 10);
}

TEST_F(DragForms, OnContextPopupMayKeepThePopupMenuClosed)
{
    QWidget* pad = child<QWidget>("Pad");
    auto* menu = form->Window()->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    const struct {
        QContextMenuEvent::Reason reason;
        QPoint at;
        int tag;      // MousePos as the handler saw it
        bool opens;   // the popup menu
    } cases[] = {
        {QContextMenuEvent::Mouse, {20, 30}, 20030, false},
        {QContextMenuEvent::Mouse, {70, 30}, 70030, true},
        {QContextMenuEvent::Keyboard, {5, 5}, -1001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        QContextMenuEvent request(c.reason, c.at, pad->mapToGlobal(c.at));
        QApplication::sendEvent(pad, &request);
        EXPECT_EQ(run(QStringLiteral("Result := f.Pad.Tag")).toInt(), c.tag);
        EXPECT_EQ(menu->isVisible(), c.opens);
        menu->hide();
    }
}
