// Public members authors reach for: the item at a place of a list box and
// an item's rectangle, a grid cell's rectangle, a memo's caret, a radio
// group's buttons, a scroll box's scroll bars, finding text in a rich edit
// and the attributes of its selection. Points and rectangles come back as
// objects; a point argument is Point(X, Y) or two numbers.
#include "form_test_support.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// Compares what script members report about a form's controls with what the Qt widgets themselves
// say, in both directions: a script statement sets something and the widget is read, or the widget
// is measured and the script is asked. The fixtures open the form before each test, and run
// executes statements on it through f, giving back the result as text, an empty string when there
// is none, or text holding the error message. Several tests pack two numbers into one result, such
// as X * 10 + Y. A derived fixture opens the same form with a creation handler, for state set
// before the form shows.
const char* const kMembersForm = R"(object MembersForm: TMembersForm
  Left = 0
  Top = 0
  Caption = 'Members'
  ClientHeight = 400
  ClientWidth = 500
  object Rooms: TListBox
    Left = 8
    Top = 8
    Width = 120
    Height = 100
    Items.Strings = (
      'attic'
      'bath'
      'cellar')
  end
  object Grid: TStringGrid
    Left = 140
    Top = 8
    Width = 300
    Height = 120
    ColCount = 4
    RowCount = 4
    DefaultColWidth = 50
    DefaultRowHeight = 20
  end
  object Memo1: TMemo
    Left = 8
    Top = 140
    Width = 150
    Height = 80
  end
  object Group: TRadioGroup
    Left = 170
    Top = 140
    Width = 120
    Height = 90
    Items.Strings = (
      'a'
      'b'
      'c')
  end
  object Box: TScrollBox
    Left = 300
    Top = 140
    Width = 100
    Height = 80
    object Far: TButton
      Left = 10
      Top = 300
    end
  end
  object Rich: TRichEdit
    Left = 8
    Top = 240
    Width = 300
    Height = 100
  end
end
)";

struct Members : ScriptedForm {
    // The script has no handlers and an empty body, so what these tests see comes from the
    // statements they run.
    void SetUp() override { open("TMembersForm", kMembersForm, "{$FORM TMembersForm, form.sfm}\nbegin\nend\n"); }
};

} // namespace

TEST_F(Members, ListBoxesTellTheItemAtAPlaceAndTheRectangleOfAnItem)
{
    auto* rooms = child<QListWidget>("Rooms");
    // visualItemRect is relative to the viewport, while the script counts from the control's own
    // corner. The shift adds the frame between them; without it points and edges would be off by
    // the frame's width.
    const QRect second = rooms->visualItemRect(rooms->item(1)).translated(rooms->viewport()->mapTo(rooms, QPoint(0, 0)));
    const QPoint in = second.center();
    // Expected edges are built from the measured rectangle. QRect's right and bottom are the last
    // pixel inside, the script's are one past it, hence the + 1: an item at top 20 and 13 high has
    // bottom() 32 and Bottom 33. ItemRect(3), the index equal to the count, gives the place after
    // the last item, two heights below the second; index 7 gives an empty rectangle. A point
    // beside the list is -1 even when False is passed.
    const struct {
        QString statement;
        QString result;
    } cases[] = {
        {QStringLiteral("Result := f.Rooms.ItemAtPos(Point(%1, %2), True)").arg(in.x()).arg(in.y()), QStringLiteral("1")},
        {QStringLiteral("Result := f.Rooms.ItemAtPos(%1, %2, True)").arg(in.x()).arg(in.y()), QStringLiteral("1")},
        {QStringLiteral("Result := f.Rooms.ItemAtPos(%1, %2)").arg(in.x()).arg(in.y()), QStringLiteral("1")},
        // Below the last item: none, or the place after the last.
        {QStringLiteral("Result := f.Rooms.ItemAtPos(Point(5, 90), True)"), QStringLiteral("-1")},
        {QStringLiteral("Result := f.Rooms.ItemAtPos(Point(5, 90), False)"), QStringLiteral("3")},
        {QStringLiteral("Result := f.Rooms.ItemAtPos(Point(500, 5), False)"), QStringLiteral("-1")},
        {QStringLiteral("a := f.Rooms.ItemRect(1); Result := a.Left = %1").arg(second.left()), QStringLiteral("True")},
        {QStringLiteral("a := f.Rooms.ItemRect(1); Result := a.Top = %1").arg(second.top()), QStringLiteral("True")},
        {QStringLiteral("a := f.Rooms.ItemRect(1); Result := a.Bottom = %1").arg(second.bottom() + 1), QStringLiteral("True")},
        {QStringLiteral("a := f.Rooms.ItemRect(1); Result := a.Right = %1").arg(second.right() + 1), QStringLiteral("True")},
        {QStringLiteral("a := f.Rooms.ItemRect(3); Result := a.Top = %1").arg(second.top() + 2 * second.height()),
         QStringLiteral("True")},
        {QStringLiteral("a := f.Rooms.ItemRect(7); Result := a.Right"), QStringLiteral("0")},
        // The item at the middle of an item's rectangle is that item.
        {QStringLiteral("a := f.Rooms.ItemRect(2); Result := f.Rooms.ItemAtPos(a.Left + 2, a.Top + 2, True)"),
         QStringLiteral("2")},
        {QStringLiteral("Result := f.Rooms.ItemAtPos(f, True)"), QStringLiteral("A point is expected")},
    };
    // The result is looked for inside the returned text, so that an error message may have more
    // around it. When a check fails, the statement runs a second time to print its value.
    for (const auto& c : cases)
        EXPECT_TRUE(run(c.statement).contains(c.result)) << c.statement.toStdString() << " -> " << run(c.statement).toStdString();
}

TEST_F(Members, GridsTellACellsRectangle)
{
    auto* grid = child<QTableWidget>("Grid");
    // Lets pending layout work finish, so that the widget and the script are measured in the same
    // state.
    QCoreApplication::processEvents();
    // The expected cell is column 2, row 1, in the order CellRect takes them. The positions are
    // relative to the viewport, so they are moved into the grid's own coordinates.
    const QRect cell(grid->viewport()->mapTo(grid, QPoint(grid->columnViewportPosition(2), grid->rowViewportPosition(1))),
                     QSize(grid->columnWidth(2), grid->rowHeight(1)));
    EXPECT_EQ(run(QStringLiteral("a := f.Grid.CellRect(2, 1); Result := a.Left")), QString::number(cell.left()));
    EXPECT_EQ(run(QStringLiteral("a := f.Grid.CellRect(2, 1); Result := a.Top")), QString::number(cell.top()));
    // Right and Bottom lie one past the cell, so the differences are the full DefaultColWidth of
    // 50 and DefaultRowHeight of 20.
    EXPECT_EQ(run(QStringLiteral("a := f.Grid.CellRect(2, 1); Result := a.Right - a.Left")), QStringLiteral("50"));
    EXPECT_EQ(run(QStringLiteral("a := f.Grid.CellRect(2, 1); Result := a.Bottom - a.Top")), QStringLiteral("20"));
    // The cell MouseToCell finds at the rectangle's corner is that cell.
    EXPECT_EQ(run(QStringLiteral("a := f.Grid.CellRect(3, 2); f.Grid.MouseToCell(a.Left + 1, a.Top + 1, b, c);"
                                 "Result := b * 10 + c")),
              QStringLiteral("32"));
    // A cell that is not there has an empty rectangle.
    EXPECT_EQ(run(QStringLiteral("a := f.Grid.CellRect(9, 1); Result := a.Right + a.Bottom")), QStringLiteral("0"));
}

TEST_F(Members, AMemosCaretIsAPointOfColumnAndLine)
{
    auto* memo = child<QPlainTextEdit>("Memo1");
    // Positions below count from the start of the document: 'first' takes 0 to 4 and ends at 5,
    // the line break takes one place, and 'second line' starts at 6 and ends at 17.
    ASSERT_EQ(run(QStringLiteral("f.Memo1.Lines.Add('first'); f.Memo1.Lines.Add('second line')")), QString());
    QTextCursor c = memo->textCursor();
    // Three characters into the second line is position 6 + 3 = 9, which the script reports as X =
    // 3, Y = 1, packed as 31.
    c.setPosition(memo->document()->findBlockByNumber(1).position() + 3);
    memo->setTextCursor(c);
    EXPECT_EQ(run(QStringLiteral("a := f.Memo1.CaretPos; Result := a.X * 10 + a.Y")), QStringLiteral("31"));
    ASSERT_EQ(run(QStringLiteral("f.Memo1.CaretPos := Point(2, 0)")), QString());
    EXPECT_EQ(memo->textCursor().position(), 2);
    EXPECT_EQ(run(QStringLiteral("Result := f.Memo1.SelStart")), QStringLiteral("2"));
    // A point past a line's end puts the caret at that end, never on the
    // next line; one before its start or below the last line, at the
    // nearest place.
    const struct {
        const char* point;
        // Where the caret must land in the document. Point(100, 0) stops at 5, before the line
        // break; Point(-3, 1) stops at 6, the line's start; Point(1, 9) keeps its column on the
        // last line, 6 + 1 = 7.
        int position;
        const char* readBack;   // X * 10 + Y
    } cases[] = {
        {"Point(100, 0)", 5, "50"},
        {"Point(5, 0)", 5, "50"},
        {"Point(-3, 1)", 6, "1"},
        {"Point(100, 1)", 17, "111"},
        {"Point(1, 9)", 7, "11"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(QStringLiteral("f.Memo1.CaretPos := %1").arg(QLatin1String(c.point))), QString()) << c.point;
        EXPECT_EQ(memo->textCursor().position(), c.position) << c.point;
        EXPECT_EQ(run(QStringLiteral("a := f.Memo1.CaretPos; Result := a.X * 10 + a.Y")), QLatin1String(c.readBack))
            << c.point;
    }
}

TEST_F(Members, ARadioGroupsButtonsAreReachedOneByOne)
{
    ASSERT_EQ(run(QStringLiteral("f.Group.Buttons[1].Enabled := False; f.Group.Buttons[2].Caption := 'see'")), QString());
    QRadioButton* b = nullptr;
    QRadioButton* c = nullptr;
    // The widgets are found by their text: 'b' was left as it was, and finding 'see' already
    // proves that the new caption reached the third button.
    for (QRadioButton* r : child<QWidget>("Group")->findChildren<QRadioButton*>()) {
        if (r->text() == u"b")
            b = r;
        if (r->text() == u"see")
            c = r;
    }
    // Both are dereferenced or relied on afterwards, so a missing button ends the test here.
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(b->isEnabled());
    // Choosing through the group's ItemIndex must show in the button's own Checked.
    EXPECT_EQ(run(QStringLiteral("f.Group.ItemIndex := 2; Result := f.Group.Buttons[2].Checked")), QStringLiteral("True"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Group.Buttons[0].Caption")), QStringLiteral("a"));
    // Three buttons have indices 0 to 2, so 3 is the first one out of range and the message names
    // it.
    EXPECT_TRUE(run(QStringLiteral("Result := f.Group.Buttons[3].Caption")).contains(u"List index out of bounds (3)"));
}

TEST_F(Members, AScrollBoxsBarsTellAndTakeTheirPositionAndRange)
{
    auto* box = child<QScrollArea>("Box");
    QCoreApplication::processEvents();
    // Far stands at 300 and has no height in the description, so the range must exceed 300 by an
    // amount the test leaves open.
    EXPECT_GT(run(QStringLiteral("Result := f.Box.VertScrollBar.Range")).toInt(), 300);
    // Within reach: a range above 300 less the box's height of 80 leaves more than 220 to scroll.
    ASSERT_EQ(run(QStringLiteral("f.Box.VertScrollBar.Position := 100")), QString());
    EXPECT_EQ(box->verticalScrollBar()->value(), 100);
    EXPECT_EQ(run(QStringLiteral("Result := f.Box.VertScrollBar.Position")), QStringLiteral("100"));
    // Far needs little width, so a range is set by hand; 600 against a box 100 wide gives the bar
    // room to take position 50.
    ASSERT_EQ(run(QStringLiteral("f.Box.HorzScrollBar.Range := 600")), QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(run(QStringLiteral("Result := f.Box.HorzScrollBar.Range")), QStringLiteral("600"));
    ASSERT_EQ(run(QStringLiteral("f.Box.HorzScrollBar.Position := 50")), QString());
    EXPECT_EQ(box->horizontalScrollBar()->value(), 50);
    // A form's client area does not scroll: its bars stand at 0 over the
    // extent of its client area.
    EXPECT_EQ(run(QStringLiteral("Result := f.VertScrollBar.Position")), QStringLiteral("0"));
    // Compared with >= because the extent may exceed the client area but must not fall short of
    // it.
    EXPECT_EQ(run(QStringLiteral("Result := f.VertScrollBar.Range >= f.ClientHeight")), QStringLiteral("True"));
    EXPECT_EQ(run(QStringLiteral("Result := f.HorzScrollBar.Range >= f.ClientWidth")), QStringLiteral("True"));
}

// Positions set as the form is made (OnCreate), before it first shows,
// are where the bars stand once it shows.
struct MembersMadeScrolled : Members {
    // Replaces the base SetUp, so the form is opened once, with FormCreate attached. The handler
    // sets ranges before horizontal positions, since a position needs a range to lie in, and it
    // keeps Made's range in MadeRange while the form is still hidden, for comparison afterwards.
    void SetUp() override
    {
        QString description = QString::fromLatin1(kMembersForm);
        // The event line goes in ahead of the first child object, among the form's own properties.
        // The match depends on the exact line break and indent before Rooms; if that text changed,
        // nothing would be replaced and FormCreate would not be attached.
        description.replace(QStringLiteral("\n  object Rooms"), QStringLiteral("\n  OnCreate = FormCreate\n  object Rooms"));
        // Made: a box the script makes, with eleven edits it makes.
        open("TMembersForm", description.toLatin1().constData(),
             "{$FORM TMembersForm, form.sfm}\n"
             "var Made, MadeRange;\n"
             "procedure FormCreate(Sender);\n"
             "var e, i;\n"
             "begin\n"
             "  Box.VertScrollBar.Position := 100;\n"
             "  Box.HorzScrollBar.Range := 300;\n"
             "  Box.HorzScrollBar.Position := 5;\n"
             "  Made := TScrollBox.Create(Self);\n"
             "  Made.Parent := Self;\n"
             "  Made.Width := 200;\n"
             "  Made.Height := 100;\n"
             "  for i := 0 to 10 do\n"
             "  begin\n"
             "    e := TEdit.Create(Self);\n"
             "    e.Parent := Made;\n"
             "    e.Top := i * 33;\n"
             "  end;\n"
             "  MadeRange := Made.VertScrollBar.Range;\n"
             "  Made.VertScrollBar.Position := 120;\n"
             "  Made.HorzScrollBar.Range := 300;\n"
             "  Made.HorzScrollBar.Position := 7;\n"
             "end;\n"
             "begin\n"
             "end\n");
    }
};

TEST_F(MembersMadeScrolled, AScrollBoxsPositionsSetBeforeTheFormShowsStay)
{
    auto* box = child<QScrollArea>("Box");
    QCoreApplication::processEvents();
    // Events were processed first, so layout done as the form shows has had its chance to reset
    // the bars.
    EXPECT_EQ(box->verticalScrollBar()->value(), 100);
    EXPECT_EQ(box->horizontalScrollBar()->value(), 5);
    EXPECT_EQ(run(QStringLiteral("Result := f.Box.VertScrollBar.Position")), QStringLiteral("100"));
    // So also for a box whose controls the script made: its range covers
    // them before the form shows.
    EXPECT_EQ(run(QStringLiteral("Result := f.MadeRange")), QStringLiteral("351"));
    // The last of eleven edits stands at 10 * 33 = 330, and 351 leaves 21 for its height. The same
    // number before and after showing means that layout did not change the range.
    EXPECT_EQ(run(QStringLiteral("Result := f.Made.VertScrollBar.Range")), QStringLiteral("351"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Made.VertScrollBar.Position")), QStringLiteral("120"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Made.HorzScrollBar.Position")), QStringLiteral("7"));
}

TEST_F(Members, ARichEditFindsTextAndSetsTheAttributesOfItsSelection)
{
    auto* rich = child<QTextEdit>("Rich");
    ASSERT_EQ(run(QStringLiteral("f.Rich.Text := 'Walls and wall, WALL'")), QString());
    // FindText takes the text, a start, a length and options, and answers with a position from the
    // start of the document, or -1. 'Walls' is at 0, 'wall' at 10 and 'WALL' at 16. Whole-word
    // search skips 'Walls' for its s, and a start of 11 with length 5 covers 11 to 15, which stops
    // just short of 'WALL'.
    const struct {
        const char* call;
        const char* found;
    } finds[] = {
        {"f.Rich.FindText('wall', 0, 100, [])", "0"},
        {"f.Rich.FindText('wall', 1, 100, [])", "10"},
        {"f.Rich.FindText('wall', 0, 100, [stMatchCase])", "10"},
        {"f.Rich.FindText('wall', 0, 100, [stWholeWord])", "10"},
        {"f.Rich.FindText('WALL', 0, 100, [stWholeWord, stMatchCase])", "16"},
        {"f.Rich.FindText('wall', 11, 5, [])", "-1"},
        {"f.Rich.FindText('roof', 0, 100, [])", "-1"},
    };
    for (const auto& c : finds)
        EXPECT_EQ(run(QStringLiteral("Result := %1").arg(QLatin1String(c.call))), QLatin1String(c.found)) << c.call;
    // The selection's attributes: set on the selected text, read back.
    ASSERT_EQ(run(QStringLiteral("f.Rich.SelStart := 10; f.Rich.SelLength := 4;"
                                 "f.Rich.SelAttributes.Color := clRed; f.Rich.SelAttributes.Style := [fsBold, fsItalic];"
                                 "f.Rich.SelAttributes.Size := 14; f.Rich.SelAttributes.Name := 'Courier'")),
              QString());
    // A cursor of its own reads the formats, so the widget's selection stays on 'wall' for the
    // SelAttributes checks at the end.
    QTextCursor c(rich->document());
    // charFormat describes the character before the cursor, so 12 reads the one at 11, inside the
    // selected 10 to 13. Position 10 would read the space in front of it.
    c.setPosition(12);
    const QTextCharFormat f = c.charFormat();
    EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_TRUE(f.fontItalic());
    EXPECT_EQ(f.fontPointSize(), 14);
    c.setPosition(2);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);   // the rest stays
    EXPECT_EQ(run(QStringLiteral("Result := f.Rich.SelAttributes.Color = clRed")), QStringLiteral("True"));
    // The set reads back as a mask: fsBold is bit 0 and fsItalic bit 1, so 1 + 2 = 3.
    EXPECT_EQ(run(QStringLiteral("Result := f.Rich.SelAttributes.Style")), QStringLiteral("3"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Rich.SelAttributes.Size")), QStringLiteral("14"));
    EXPECT_EQ(run(QStringLiteral("Result := f.Rich.SelAttributes.Name")), QStringLiteral("Courier"));
}
