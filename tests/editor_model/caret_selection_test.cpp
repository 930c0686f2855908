// Caret rules, movements, offsets and the selection.
#include "common/qstring_print.h"
#include "editor/model/memo.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Sends one key press with the modifiers in s, none by default. k is a copy, so whatever KeyDown
// does to its argument ends here and the tests can pass constants such as vk::Left.
void key(TScrCustomMemo& m, int k, TShiftState s = 0)
{
    m.KeyDown(k, s);
}
} // namespace

TEST(Caret, ColumnAndLineRules)
{
    TScrCustomMemo m;
    m.SetText("l0\r\nl1\r\nl2\r\nfoo bar\r\nl4\r\nl5 text\r\nl6\r\nl7\r\nl8\r\nl9");
    m.PlaceCaret(3, 0);
    m.SetCurX(-1);
    EXPECT_EQ(m.CurX(), 0);
    EXPECT_EQ(m.CurY(), 0);
    m.PlaceCaret(1, 5);
    m.SetCurX(-1);
    EXPECT_EQ(m.CurY(), 4);
    EXPECT_EQ(m.CurX(), 2);
    // A line number past the end is clamped to the last of the ten lines, index 9.
    m.SetCurY(1000);
    EXPECT_EQ(m.CurY(), 9);

    m.PlaceCaret(0, 4);
    // At column 0 there is no word to the left on this line, so the jump goes on to the last word
    // of "foo bar", which starts at column 4.
    key(m, vk::Left, ssCtrl);
    EXPECT_EQ(m.CurY(), 3);
    EXPECT_EQ(m.CurX(), 4);

    // With AutoExpand off the caret can't move right past the line's text: Right at the end wraps
    // to the next line, and on the last line it stays put.
    m.AutoExpand = false;
    m.PlaceCaret(2, 0);
    key(m, vk::Right);
    EXPECT_EQ(m.CurY(), 1);
    EXPECT_EQ(m.CurX(), 0);
    m.PlaceCaret(2, 9);
    key(m, vk::Right);
    EXPECT_EQ(m.CurY(), 9);
    EXPECT_EQ(m.CurX(), 2);
}

TEST(Caret, HomeEndPagesAndSelectingKeys)
{
    TScrCustomMemo m;
    m.EnhancedHomeKey = true;
    m.SetText("    foo bar");
    m.PlaceCaret(11, 0);
    // From the text end at 11, Home stops first at the start of "bar" (8), then at the first
    // non-blank (4), then at column 0.
    for (int expected : {8, 4, 0}) {
        key(m, vk::Home);
        EXPECT_EQ(m.CurX(), expected);
    }
    m.SetText("ab\r\ncd\r\nef");
    m.PlaceCaret(1, 0);
    m.ClearSelection();
    key(m, vk::End, ssCtrl | ssShift);
    EXPECT_EQ(m.Selection(), "b\r\ncd\r\nef");
    // The page of 20 rows is longer than the three-line text, so Next has to stop on the last
    // line, index 2.
    m.SetViewport(20, 80);
    m.PlaceCaret(0, 0);
    key(m, vk::Next);
    EXPECT_EQ(m.CurY(), 2);
    m.PlaceCaret(0, 1);
    m.ClearSelection();
    key(m, vk::Right, ssShift);
    key(m, vk::Right, ssShift);
    EXPECT_EQ(m.Selection(), "cd");
}

TEST(Selection, OffsetsBlocksAndPaste)
{
    TScrCustomMemo m;
    m.SetText("ab\r\ncd");
    EXPECT_EQ(m.TextFromPos(0, 1), 4);
    EXPECT_EQ(m.TextFromPos(9, 0), 2);
    int x = -1, y = -1;
    m.PosFromText(6, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(2, 1));
    // The text is 6 characters long. Offset 6 is still its end, while 8 lies beyond it and gives
    // 0, 0 rather than the nearest valid position.
    m.PosFromText(8, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));

    m.PlaceCaret(1, 0);
    // The start is set behind the end on purpose: reading and deleting must put the two ends in
    // order themselves.
    m.SelStartX = 2;
    m.SelStartY = 1;
    m.SelEndX = 1;
    m.SelEndY = 0;
    EXPECT_EQ(m.Selection(), "b\r\ncd");
    m.DeleteSelection();
    EXPECT_EQ(m.Text(), "a");
    m.Undo();
    EXPECT_EQ(m.Text(), "ab\r\ncd");

    m.SetText("abcdef\r\nab");
    m.SetSelectionMode(smBlock);
    m.BlockSelection = {1, 0, 4, 1};
    EXPECT_EQ(m.Selection(), "bcd\r\nb  \r\n");
    m.DeleteSelection();
    EXPECT_EQ(m.Text(), "aef\r\na");
    m.Undo();
    EXPECT_EQ(m.Text(), "abcdef\r\nab") << "block deletes are undone";
    EXPECT_EQ(m.Selection(), "bcd\r\nb  \r\n") << "and the block is selected again";
    m.PlaceCaret(1, 0);
    m.ClearSelection();
    m.SetSelection("X\r\nY\r\n");
    EXPECT_EQ(m.Text(), "aXbcdef\r\naYb");
    m.Undo();
    EXPECT_EQ(m.Text(), "abcdef\r\nab") << "block inserts are undone";
    m.SetSelectionMode(smText);

    struct Clip : TMemoClipboard {
        QString t;
        QString Text() const override { return t; }
        void SetText(const QString& s) override { t = s; }
    } clip;
    m.SetClipboard(&clip);
    m.SetText("ab");
    m.PlaceCaret(1, 0);
    m.ClearSelection();
    // A bare line feed must split the line as CR LF does, and the text then reads back with CR LF.
    clip.t = "x\ny";
    m.PasteFromClipBoard();
    EXPECT_EQ(m.Text(), "ax\r\nyb");
    EXPECT_EQ(m.CurX(), 1);
    EXPECT_EQ(m.CurY(), 1);
    EXPECT_TRUE(m.LineModified(0));
    EXPECT_TRUE(m.LineModified(1));
}

TEST(ChangeSignals, BatchesRaiseOneChange)
{
    TScrCustomMemo m;
    int changes = 0;
    m.OnChange = [&] { ++changes; };
    m.BeginUpdate();
    // Batches nest: the inner EndUpdate stays silent, and the outer one raises a single change for
    // both inserts. A batch without edits raises none.
    m.BeginUpdate();
    m.InsertTextAtXY("a", 0, 0);
    m.InsertTextAtXY("b", 0, 0);
    m.EndUpdate();
    EXPECT_EQ(changes, 0);
    m.EndUpdate();
    EXPECT_EQ(changes, 1);
    m.BeginUpdate();
    m.EndUpdate();
    EXPECT_EQ(changes, 1);
    m.ShowModified = true;
    QChar c('z');
    m.KeyPress(c);
    // The list holds the two inserts, the typed z and its mark. A single Undo still takes back
    // both z and mark, and Redo brings the mark back.
    EXPECT_EQ(m.UndoList().Count(), 4) << "the change mark is a step of its own";
    m.Undo();
    EXPECT_FALSE(m.LineModified(0));
    EXPECT_EQ(m.Text(), "ba");
    m.Redo();
    EXPECT_TRUE(m.LineModified(0));
}

TEST(Caret, KeysKeepTheCaretInTheViewport)
{
    TScrCustomMemo m;
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << QString(100, 'x');
    m.SetText(lines.join("\n"));
    m.SetViewport(10, 40);
    m.PlaceCaret(0, 9);
    key(m, vk::Down);
    EXPECT_EQ(m.TopLine(), 1);
    key(m, vk::End);
    // The caret stands at column 100, and 63 + 40 - 1 = 102 is the last whole column shown.
    EXPECT_EQ(m.LeftCol(), 63) << "two columns of context right of the caret";
    key(m, vk::Home);
    EXPECT_EQ(m.LeftCol(), 0);
    key(m, vk::Down, ssCtrl);
    EXPECT_EQ(m.TopLine(), 2);
    EXPECT_EQ(m.CurY(), 10);

    // 40 whole columns show: the caret may stand in the column after them
    struct { int leftCol, curX, wantLeft, wantX; bool strict; } cases[] = {
        {0, 40, 0, 40, false},  {0, 41, 4, 41, false},  {30, 20, 18, 20, false},
        {1, 0, 0, 0, false},    {0, 41, 0, 39, true},   {10, 5, 3, 5, true},
    };
    // Two columns of context are kept on either side: a caret at 41 needs 41 + 2 - 39 = 4 as left
    // column, and one at 20 left of the view gives 18. The strict rows differ on the right, where
    // the caret is pulled back to 39 instead of the view scrolling.
    for (auto c : cases) {
        m.ScrollMode = c.strict ? smStrict : smAuto;
        m.ScrollBars = c.strict ? ssVertical : ssBoth;
        m.SetLeftCol(c.leftCol);
        m.PlaceCaret(c.curX, 10);
        m.EnsureCursorVisible();
        EXPECT_EQ(m.LeftCol(), c.wantLeft) << c.leftCol << " " << c.curX;
        EXPECT_EQ(m.CurX(), c.wantX) << c.leftCol << " " << c.curX;
    }
}

TEST(ChangeSignals, OneChangePerKeystroke)
{
    TScrCustomMemo m;
    m.TrimTrailingSpaces = true;
    m.SetText("    x := 1;   ");
    m.PlaceCaret(14, 0);
    int changes = 0;
    // The handler is attached after SetText so that only the keystrokes are counted. Enter cuts
    // three blanks, breaks the line and indents the new one by four, all as one change.
    m.OnChange = [&] { ++changes; };
    QChar enter(13);
    m.KeyPress(enter);
    EXPECT_EQ(m.Text(), "    x := 1;\r\n    ");
    EXPECT_EQ(changes, 1);
    QChar x('x');
    m.KeyPress(x);
    EXPECT_EQ(changes, 2);
}

// A styler that formats rewrites the text after a paste through the
// clipboard command and after loading a file; one that does not leaves both.
TEST(Clipboard, PasteAndLoadingFormatThroughAFormattingStyler)
{
    // Upper-casing stands in for formatting, so the result shows which text went through the
    // styler.
    struct Upper : editor::TScrPascalMemoStyler {
        bool formats = true;
        QString FormatText(const QString& text) override { return text.toUpper(); }
        bool CanFormat() override { return formats; }
    } styler;
    struct Clip : TMemoClipboard {
        QString t = "b;";
        QString Text() const override { return t; }
        void SetText(const QString& s) override { t = s; }
    } clip;
    QTemporaryDir dir;
    const QString file = dir.filePath("a.pas");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x := y;\n");
    }
    for (bool formats : {true, false}) {
        styler.formats = formats;
        TScrCustomMemo m;
        m.SetSyntaxStyles(&styler);
        m.SetClipboard(&clip);
        m.SetText("a;");
        m.PlaceCaret(2, 0);
        m.ClipboardPaste();
        // The "a;" that was there before the paste turns upper case as well: the whole text is
        // formatted, not just the pasted part.
        EXPECT_EQ(m.Text(), formats ? "A;B;" : "a;b;");
        m.PlaceCaret(4, 0);
        m.PasteFromClipBoard(); // the bare paste never formats
        EXPECT_EQ(m.Text(), formats ? "A;B;b;" : "a;b;b;");
        ASSERT_TRUE(m.LoadFromFile(file));
        // The file's closing line feed adds no empty line to the text.
        EXPECT_EQ(m.Text(), formats ? "X := Y;" : "x := y;");
    }
}

// Caret writes made by code scroll the caret into view as keys do: the
// column and line setters, the marker jumps and the jump to the text end.
TEST(Caret, CodeWritesScrollTheCaretIntoView)
{
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines << QString(100, 'x');
    struct Case {
        const char* name;
        std::function<void(TScrCustomMemo&)> write;
        int curX, curY;
    } cases[] = {
        {"CurY", [](TScrCustomMemo& m) { m.SetCurY(30); }, 0, 30},
        {"CurX", [](TScrCustomMemo& m) { m.SetCurX(90); }, 90, 0},
        {"GotoEnd", [](TScrCustomMemo& m) { m.GotoEnd(); }, 100, 49},
        {"GoToMarker", [](TScrCustomMemo& m) { m.AddMarker(40, 0); m.GoToMarker(0); }, 0, 40},
        {"GoToMarkerName", [](TScrCustomMemo& m) { m.AddMarker(25, 0, "m"); m.GoToMarkerName("m"); }, 0, 25},
    };
    // Each write starts on a fresh memo with the caret at 0, 0, and its target lies outside the
    // first 10 rows or 40 columns, so the checks hold only if the view scrolled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScrCustomMemo m;
        m.SetText(lines.join("\n"));
        m.SetViewport(10, 40);
        c.write(m);
        ASSERT_EQ(m.CurX(), c.curX);
        ASSERT_EQ(m.CurY(), c.curY);
        EXPECT_LE(m.TopLine(), m.CurY());
        EXPECT_GT(m.TopLine() + 10, m.CurY());
        EXPECT_LE(m.LeftCol(), m.CurX());
        // Equality is allowed here but not for the rows, since the caret may stand in the column
        // just after the 40 whole ones.
        EXPECT_GE(m.LeftCol() + 40, m.CurX());
    }
}

// Leaving a line cuts its trailing blanks, as an undo step, when the
// editor trims trailing spaces or wraps its lines.
TEST(Caret, LeavingALineTrimsItWithTrimmingOrWordWrap)
{
    struct Case {
        bool trim;
        TWordWrapStyle wrap;
        const char* left;
    } cases[] = {
        {false, editor::wwNone, "ab  "},
        {true, editor::wwNone, "ab"},
        {false, editor::wwRightMargin, "ab"},
        {false, editor::wwClientWidth, "ab"},
    };
    for (const Case& c : cases) {
        // trim adds 0 or 1 to an even number, so each row gets a trace value of its own.
        SCOPED_TRACE(int(c.wrap) * 2 + c.trim);
        TScrCustomMemo m;
        m.TrimTrailingSpaces = c.trim;
        m.SetWordWrap(c.wrap);
        m.SetText("ab  \r\ncd");
        m.PlaceCaret(1, 0);
        // Only moving to another line triggers the cut; the caret stands inside the word at column
        // 1, not in the blanks.
        m.SetCurY(1);
        EXPECT_EQ(m.Line(0), c.left);
        m.Undo();
        EXPECT_EQ(m.Line(0), "ab  ");
    }
}

// Writing the lines puts the caret and the selection at the text's start:
// OnSelectionChange tells it when that moved either of them, and only then.
TEST(Selection, WritingTheLinesReportsAMovedCaretOrSelection)
{
    struct Case {
        const char* name;
        int caretX, caretY;
        bool select;
        bool reported;
    };
    const Case cases[] = {
        {"caret at the start, nothing selected", 0, 0, false, false},
        {"caret on a later line", 2, 1, false, true},
        {"caret further on the first line", 3, 0, false, true},
        {"a selection", 0, 0, true, true},
    };
    for (const Case& c : cases) {
        TScrCustomMemo m;
        m.SetText("first line\r\nsecond line");
        m.PlaceCaret(c.caretX, c.caretY);
        // The caret stays at 0, 0 in this case, so the report can come only from the selection
        // being dropped.
        if (c.select) {
            m.SelStartX = 0;
            m.SelStartY = 0;
            m.SelEndX = 5;
            m.SelEndY = 1;
        }
        int reports = 0;
        // Attached after the setup, so that placing the caret and selecting are not counted.
        m.OnSelectionChange = [&] { ++reports; };
        m.SetLines({QStringLiteral("new text"), QStringLiteral("more")});
        EXPECT_EQ(reports, c.reported ? 1 : 0) << c.name;
        EXPECT_EQ(m.CurX(), 0) << c.name;
        EXPECT_EQ(m.CurY(), 0) << c.name;
        EXPECT_FALSE(m.HasSelection()) << c.name;
    }
}
