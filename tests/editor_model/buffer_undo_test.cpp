// Line buffer, undo history and the undo records of the keyboard edits.
#include "common/qstring_print.h"
#include "editor/model/memo.h"
#include "pascal_vocab.h"
#include "platform/rtl/exceptions.h"
#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Sends the text through KeyPress one character at a time, so it takes the same path as typing,
// undo merging included. A '\r' in the string acts as Enter.
void type(TScrCustomMemo& m, const QString& s)
{
    for (QChar c : s) {
        QChar k = c;
        m.KeyPress(k);
    }
}
// Goes through KeyDown, the path for keys that edit or switch modes without producing a character.
// With no third argument no modifier is held.
void key(TScrCustomMemo& m, int k, TShiftState s = 0)
{
    m.KeyDown(k, s);
}
} // namespace

TEST(LineBuffer, AddAndTextSplitAtEveryLineEnd)
{
    // A tab becomes four blanks wherever it stands: after "a" it still adds four, not the three
    // that would reach column 4. Add and SetText have to agree on both tabs and line ends.
    struct Case { QString in; QStringList lines; } cases[] = {
        {"a\tb\r\nc", {"a    b", "c"}},
        {"x\ny", {"x", "y"}},
        {"x\ry", {"x", "y"}},
        {"x\r\n\ny", {"x", "", "y"}},
    };
    for (const auto& c : cases) {
        TScrCustomMemo m;
        m.Lines().Clear();
        m.Lines().Add(c.in);
        EXPECT_EQ(m.Lines().ToStringList(), c.lines) << c.in.toStdString();
        m.SetText(c.in);
        EXPECT_EQ(m.Lines().ToStringList(), c.lines) << c.in.toStdString();
    }
}

TEST(LineBuffer, InsertMovesMarkersBookmarksAndPropsWithLines)
{
    TScrCustomMemo m;
    m.SetText("0\r\n1\r\n2\r\n3\r\n4");
    m.AddMarker(3, 0);
    m.SetBookmarks(0, 2);
    m.SetBreakPoint(2, true);
    m.Lines().PutObject(3, QVariant(33));
    m.Lines().Insert(2, "x\r\ny");
    EXPECT_EQ(m.LineCount(), 7);
    EXPECT_EQ(m.Lines().GetObject(5), QVariant(33)); // the host's object moves with its line
    EXPECT_FALSE(m.Lines().GetObject(3).isValid());
    // An index past the end gives an invalid QVariant instead of failing.
    EXPECT_FALSE(m.Lines().GetObject(70).isValid());
    EXPECT_EQ(m.Lines().AddObject("last", QVariant(7)), 7);
    EXPECT_EQ(m.Lines().GetObject(7), QVariant(7));
    // Removing the first line moves the rest up by one: marker and object go from 5 to 4, bookmark
    // and breakpoint from 4 to 3.
    m.Lines().Delete(0);
    EXPECT_EQ(m.Lines().GetObject(4), QVariant(33));
    EXPECT_EQ(m.MarkerList()[0].LineNumber, 4);
    EXPECT_EQ(m.Bookmarks(0), 3);
    // Bookmarks takes a bookmark's number and returns its line; Bookmark takes a line and tells
    // whether it carries one.
    EXPECT_TRUE(m.Bookmark(3));
    EXPECT_TRUE(m.BreakPoint(3));
    EXPECT_FALSE(m.BreakPoint(1));
    // marks outside the text are ignored
    m.SetBreakPoint(100, true);
    m.SetExecutable(-1, true);
    EXPECT_FALSE(m.BreakPoint(100));
}

TEST(LineBuffer, RealCountUpdatesAndLengthCache)
{
    TScrCustomMemo m;
    // A new memo has no real line, although its LineCount is 1.
    EXPECT_EQ(m.Lines().RealCount(), 0);
    m.SetText("a");
    EXPECT_EQ(m.Lines().RealCount(), 1);
    int changes = 0;
    m.OnChange = [&] { ++changes; };
    // Changes between BeginUpdate and EndUpdate are gathered into one OnChange, and a pair with
    // nothing in between raises none.
    m.Lines().BeginUpdate();
    m.Lines().Add("b");
    m.Lines().Add("c");
    m.Lines().EndUpdate();
    EXPECT_EQ(changes, 1);
    m.Lines().BeginUpdate();
    m.Lines().EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(m.Lines().ListLengths(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(m.MaxLength(), 1);
}

TEST(LineBuffer, SettingTextEmptiesHistoryAndFailedLoadKeepsState)
{
    TScrCustomMemo m;
    type(m, "abc");
    ASSERT_TRUE(m.CanUndo());
    m.SetText("new");
    EXPECT_FALSE(m.CanUndo());
    EXPECT_FALSE(m.Modified());
    // SetText took the caret back to the start, which is why the x lands before "new".
    type(m, "x");
    // A load that fails must leave both the text and the undo history as they were.
    EXPECT_FALSE(m.LoadFromFile("/nonexistent/file.pas"));
    EXPECT_EQ(m.Text(), "xnew");
    EXPECT_TRUE(m.CanUndo());

    QTemporaryDir dir;
    const QString f = dir.filePath("a.pas");
    m.SetText("l1\r\nl2");
    m.PlaceCaret(2, 0);
    // Leaves "l1  " with two trailing blanks for the save to trim. The typing and the trim are
    // separate steps, so one Undo brings back just the blanks.
    type(m, "  ");
    m.TrimTrailingSpaces = true;
    ASSERT_TRUE(m.Lines().SaveToFile(f));
    EXPECT_EQ(m.Text(), "l1\r\nl2");
    EXPECT_EQ(m.UndoList().Count(), 2) << "the save's trim is a step of its own";
    m.Undo();
    EXPECT_EQ(m.Text(), "l1  \r\nl2");
    m.SetText("other");
    ASSERT_TRUE(m.LoadFromFile(f));
    EXPECT_EQ(m.Lines().ToStringList(), (QStringList{"l1", "l2"}));
}

TEST(UndoHistory, TypingRunsMergeAndEnterFollowsUndoLineByLine)
{
    for (bool byLine : {false, true}) {
        TScrCustomMemo m;
        m.UndoLineByLine = byLine;
        type(m, "abc\rde");
        EXPECT_EQ(m.Text(), "abc\r\nde");
        // Line by line, "abc", the Enter and "de" are three steps; otherwise the whole run is one.
        EXPECT_EQ(m.UndoList().Count(), byLine ? 3 : 1);
        m.Undo();
        if (!byLine) {
            EXPECT_EQ(m.Text(), "");
            EXPECT_EQ(m.CurX(), 0);
            m.Redo();
            EXPECT_EQ(m.Text(), "abc\r\nde");
        }
    }
    TScrCustomMemo m;
    type(m, "ab");
    // Moving the caret away ends the run, so the "c" typed at the start cannot merge with "ab".
    m.SetCursor(0, 0);
    m.ClearSelection();
    type(m, "c");
    EXPECT_EQ(m.UndoList().Count(), 2);
}

// The redo of typing that made lines marks each line a line break began
// as changed again, as the typing did; Enter under UndoLineByLine does not.
TEST(UndoHistory, RedoOfTypingMarksTheLinesItsLineBreaksBegan)
{
    for (bool byLine : {false, true}) {
        SCOPED_TRACE(byLine);
        TScrCustomMemo m;
        m.ShowModified = true;
        m.UndoLineByLine = byLine;
        m.SetText("x");
        m.SetCursor(1, 0);
        type(m, "abc\rde\rf");
        ASSERT_EQ(m.Text(), "xabc\r\nde\r\nf");
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(m.LineModifiedInt(i), lmModified) << i;
        // The number of steps depends on the setting, so the loops run until the history is
        // exhausted rather than a fixed number of times.
        while (m.CanUndo())
            m.Undo();
        ASSERT_EQ(m.Text(), "x");
        EXPECT_EQ(m.LineModifiedInt(0), lmUnmodified);
        while (m.CanRedo())
            m.Redo();
        EXPECT_EQ(m.Text(), "xabc\r\nde\r\nf");
        EXPECT_EQ(m.LineModifiedInt(0), lmModified);
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(m.LineModifiedInt(i), byLine ? lmUnmodified : lmModified) << i;
    }
}

TEST(UndoHistory, DeleteRunsMergeBackspacesDoNot)
{
    TScrCustomMemo m;
    m.SetText("abcdef");
    m.SetCursor(1, 0);
    // Delete leaves the caret at column 1, so b, c and d go from the same place and form a single
    // step.
    for (int i = 0; i < 3; ++i)
        key(m, vk::Delete);
    EXPECT_EQ(m.Text(), "aef");
    EXPECT_EQ(m.UndoList().Count(), 1);
    m.Undo();
    EXPECT_EQ(m.Text(), "abcdef");
    EXPECT_EQ(m.CurX(), 1);
    // Three Backspaces from the end make three steps. The count is 3 and not 4 because a new edit
    // after Undo discards what could have been redone.
    m.SetCursor(6, 0);
    for (int i = 0; i < 3; ++i)
        key(m, vk::Back);
    EXPECT_EQ(m.Text(), "abc");
    EXPECT_EQ(m.UndoList().Count(), 3) << "the undone Delete step was dropped";
    // A Delete right after a Backspace at the same place is a step of its own.
    m.SetText("abcdef");
    m.SetCursor(3, 0);
    // Backspace takes c and leaves the caret at 2, where Delete takes d. The place is the same but
    // the kind of edit differs, so each Undo returns one letter.
    key(m, vk::Back);
    key(m, vk::Delete);
    EXPECT_EQ(m.Text(), "abef");
    EXPECT_EQ(m.UndoList().Count(), 2);
    m.Undo();
    EXPECT_EQ(m.Text(), "abdef");
    m.Undo();
    EXPECT_EQ(m.Text(), "abcdef");
    m.SetText("foo bar");
    m.SetCursor(7, 0);
    key(m, vk::Back, ssCtrl);
    EXPECT_EQ(m.Text(), "foo ");
    EXPECT_EQ(m.UndoList().Count(), 1);
    // Ctrl+Backspace counts as a Backspace: a Delete after it is a step too.
    m.SetText("foo bar baz");
    m.SetCursor(7, 0);
    // Takes "bar" and leaves two blanks with the caret between them; Delete then takes the second.
    // One Undo therefore gives "foo  baz" with both blanks.
    key(m, vk::Back, ssCtrl);
    key(m, vk::Delete);
    EXPECT_EQ(m.Text(), "foo baz");
    EXPECT_EQ(m.UndoList().Count(), 2);
    m.Undo();
    EXPECT_EQ(m.Text(), "foo  baz");
}

TEST(UndoHistory, ModifiedLimitAndNotifications)
{
    TScrCustomMemo m;
    std::vector<std::pair<bool, bool>> seen;
    // The two flags tell whether undo and redo are possible. Typing gives (true, false), Undo
    // (false, true), Redo (true, false), and clearing the history (false, false).
    m.OnUndoChange = [&](bool u, bool r) { seen.push_back({u, r}); };
    EXPECT_FALSE(m.Modified());
    type(m, "a");
    EXPECT_TRUE(m.Modified());
    m.Undo();
    EXPECT_FALSE(m.Modified());
    m.Redo();
    EXPECT_TRUE(m.Modified());
    m.ClearUndoRedo();
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, false}, {false, false}}));

    // The limit is clamped to 1..100: 0 is stored as 1 and 500 as 100. The last row leaves it at 2
    // for the steps below.
    struct { int set, stored; } limits[] = {{0, 1}, {500, 100}, {2, 2}};
    for (auto l : limits) {
        m.SetUndoLimit(l.set);
        EXPECT_EQ(m.UndoLimit(), l.stored);
    }
    // Resetting the caret each round keeps the three x from merging. With room for two steps, the
    // oldest is dropped.
    for (int i = 0; i < 3; ++i) {
        m.SetCursor(0, 0);
        m.ClearSelection();
        type(m, "x");
    }
    EXPECT_EQ(m.UndoList().Count(), 2);
    m.Undo();
    m.Undo();
    // Undoing both kept steps still leaves the first x in the text, so running out of steps is no
    // proof that the text is unmodified.
    EXPECT_TRUE(m.Modified()) << "a dropped step leaves the text modified";
    m.SetModified(false);
    EXPECT_FALSE(m.Modified());
}

TEST(UndoHistory, PasteOverSelectionUndoesInOneStepAndReselects)
{
    TScrCustomMemo m;
    m.SetText("hello world");
    m.SetCursor(5, 0);
    m.SelStartX = 0;
    m.SelEndX = 5;
    m.SetSelection("bye");
    EXPECT_EQ(m.Text(), "bye world");
    // Removing "hello" and inserting "bye" are undone together, and the replaced text is selected
    // again.
    m.Undo();
    EXPECT_EQ(m.Text(), "hello world");
    EXPECT_EQ(m.Selection(), "hello");
    m.Redo();
    EXPECT_EQ(m.Text(), "bye world");
}

TEST(UndoHistory, OverwriteAndToggle)
{
    TScrCustomMemo m;
    m.SetText("abc");
    m.SetCursor(1, 0);
    key(m, vk::Insert);
    EXPECT_TRUE(m.Overwrite());
    type(m, "X");
    EXPECT_EQ(m.Text(), "aXc");
    // Takes back the typed X and restores the b it overwrote, with the caret before it.
    m.Undo();
    EXPECT_EQ(m.Text(), "abc");
    EXPECT_EQ(m.CurX(), 1);
    m.Redo();
    EXPECT_EQ(m.Text(), "aXc");
}

TEST(UndoHistory, UndoRedoExactUnderEverySetting)
{
    // padding, indents, smart tabs, trimming: undo then redo gives the exact text
    for (int mask = 0; mask < 16; ++mask) {
        TScrCustomMemo m;
        m.SmartTabs = mask & 1;
        m.AutoIndent = mask & 2;
        m.AutoExpand = mask & 4;
        m.TrimTrailingSpaces = mask & 8;
        m.SetText("    alpha beta\r\n  x");
        m.SetCursor(2, 1);
        key(m, vk::Tab);
        // Column 9 lies well past the original three characters of this line, which gives
        // AutoExpand a gap to pad.
        m.SetCursor(9, 1);
        // The Enter brings in auto-indent, and the blanks around z give the trimming something to
        // work on.
        type(m, "q\r  z ");
        key(m, vk::Back);
        m.SetCursor(0, 0);
        key(m, vk::Delete);
        const QString end = m.Text();
        while (m.CanUndo())
            m.Undo();
        EXPECT_EQ(m.Text(), "    alpha beta\r\n  x") << mask;
        while (m.CanRedo())
            m.Redo();
        EXPECT_EQ(m.Text(), end) << mask;
    }
}

TEST(KeyboardEdits, Cases)
{
    struct Case {
        const char* name;
        QString text;
        // Caret before typing; cx and cy below are the caret expected afterwards. A column may lie
        // past the end of its line, as in the first row, where x at column 5 of "ab" needs three
        // blanks of padding.
        int x, y;
        QString typed;
        QString expected;
        // The caret can end beyond the text too: after "  begin" and Enter it stands at column 4
        // of an empty line, two deeper than the begin.
        int cx, cy;
        // On unless a row turns it off. Without it, typing past the end appends directly to the
        // text, so "ab" becomes "abx" and the caret is at 3.
        bool autoExpand = true;
    } cases[] = {
        {"expand pads", "ab", 5, 0, "x", "ab   x", 6, 0},
        {"no expand", "ab", 5, 0, "x", "abx", 3, 0, false},
        {"enter splits and indents", "    x := 1;", 5, 0, "\r", "    x\r\n    := 1;", 4, 1},
        {"block end after begin", "  begin", 7, 0, "\r", "  begin\r\n\r\n  end;", 4, 1},
        {"no block end after in", "begin\r\nin\r\nend;", 2, 1, "\r", "begin\r\nin\r\n\r\nend;", 0, 2},
        {"no block end when closed below", "begin\r\nend;", 5, 0, "\r", "begin\r\n\r\nend;", 0, 1},
        // upward an inner block's 'end;' does not stop the count, so the
        // outer 'begin' is counted against the 'end;' below
        {"block end after an inner block's end", "begin\r\nif a then begin\r\nx;\r\nend;\r\nif b then begin\r\nend;",
         15, 4, "\r", "begin\r\nif a then begin\r\nx;\r\nend;\r\nif b then begin\r\n\r\nend;\r\nend;", 2, 5},
        {"a bare end above stops the count", "begin\r\nend\r\nbegin\r\nend;", 5, 2, "\r",
         "begin\r\nend\r\nbegin\r\n\r\nend;", 0, 3},
    };
    // Declared outside the loop because the memos are given its address.
    const TLexVocabulary v = PascalVocabulary();
    for (const auto& c : cases) {
        TScrCustomMemo m;
        m.SetVocabulary(&v);
        m.AutoExpand = c.autoExpand;
        m.SetText(c.text);
        m.SetCursor(c.x, c.y);
        type(m, c.typed);
        EXPECT_EQ(m.Text(), c.expected) << c.name;
        EXPECT_EQ(m.CurX(), c.cx) << c.name;
        EXPECT_EQ(m.CurY(), c.cy) << c.name;
        // Padding, copied indentation and an added "end;" line have to disappear along with the
        // typed character.
        while (m.CanUndo())
            m.Undo();
        EXPECT_EQ(m.Text(), c.text) << c.name;
    }
}

TEST(KeyboardEdits, JoinsTabsAndDeleteLine)
{
    TScrCustomMemo m;
    m.SetText("a\r\nb\r\nc");
    m.SetCursor(1, 0);
    // Delete at the end of a line removes the line break and pulls the next line up.
    key(m, vk::Delete);
    EXPECT_EQ(m.Text(), "ab\r\nc");
    m.SetCursor(1, 1);
    m.ClearSelection();
    key(m, vk::Delete);
    EXPECT_EQ(m.Text(), "ab\r\nc") << "nothing after the last line's end";
    m.SetCursor(0, 1);
    // At column 0 Backspace joins the line to the one above.
    key(m, vk::Back);
    EXPECT_EQ(m.Text(), "abc");

    m.SetText("xy");
    m.SetCursor(0, 0);
    key(m, vk::Tab);
    EXPECT_EQ(m.Text(), "    xy");
    // Shift+Tab moves the caret back to column 0 but leaves the four blanks in the text.
    key(m, vk::Tab, ssShift);
    EXPECT_EQ(m.CurX(), 0);
    EXPECT_EQ(m.Text(), "    xy");

    m.SetText("0\r\n1\r\n2");
    m.SetBookmarks(0, 2);
    m.SetBookmarks(1, 0);
    m.SetCursor(0, 2);
    m.DeleteLine();
    EXPECT_EQ(m.Text(), "0\r\n1");
    EXPECT_EQ(m.CurY(), 1);
    EXPECT_EQ(m.Bookmarks(0), 1);
    EXPECT_EQ(m.Bookmarks(1), 0);
    m.Undo();
    EXPECT_EQ(m.Text(), "0\r\n1\r\n2");
}

TEST(KeyboardEdits, SmartTabRecordsBlanksOnly)
{
    TScrCustomMemo m;
    m.SmartTabs = true;
    m.SetText("procedure Foo;\r\n");
    m.SetCursor(0, 1);
    // The caret goes under the F of "Foo", column 10, since "procedure" and its blank fill ten
    // columns. The undo record holds those ten blanks and nothing from the line above.
    key(m, vk::Tab);
    EXPECT_EQ(m.Text(), "procedure Foo;\r\n          ");
    ASSERT_EQ(m.UndoList().Count(), 1);
    EXPECT_EQ(m.UndoList().Get(0)->FUndoText, QString(10, ' '));
}

TEST(KeyboardEdits, MarkersMoveOnlyWithLines)
{
    TScrCustomMemo m;
    m.SetText("a\r\nb\r\nc");
    m.AddMarker(2, 0);
    m.SetCursor(0, 1);
    // Switching overwrite on and off is an edit in the history but adds no line, so the marker
    // must stay. The second press also restores insert mode for the Enter below.
    key(m, vk::Insert);
    key(m, vk::Insert);
    EXPECT_EQ(m.MarkerList()[0].LineNumber, 2);
    type(m, "\r");
    EXPECT_EQ(m.MarkerList()[0].LineNumber, 3);
}

TEST(MarksAndNavigation, MarkersBookmarksErrorsAndActiveLine)
{
    TScrCustomMemo m;
    m.SetText("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
    int added = 0, removed = 0;
    m.OnMarkerAdded = [&](int, const QString&) { ++added; };
    m.OnMarkerRemoved = [&](int) { ++removed; };
    m.AddMarker(5, 0);
    // A second marker on the same line does not add to the list, yet OnMarkerAdded fires again.
    m.AddMarker(5, 0);
    EXPECT_EQ(m.MarkerCount(), 1);
    EXPECT_EQ(added, 2);
    m.RemoveMarker(7);
    EXPECT_EQ(removed, 1);
    m.AddMarker(2, 0, "two");
    EXPECT_THROW(m.GoToMarker(-1), Exception);
    EXPECT_THROW(m.GoToMarker(m.MarkerCount()), Exception);
    // Marker names are matched with case, so "TWO" does not find "two".
    EXPECT_THROW(m.GoToMarkerName("TWO"), Exception);
    m.GoToMarkerName("two");
    EXPECT_EQ(m.CurY(), 2);

    EXPECT_THROW(m.SetBookmarks(10, 1), Exception);
    EXPECT_THROW(m.SetBookmark(10, true), Exception);
    m.SetBookmarks(3, 6);
    m.SetBookmarkIndex(1, 4);
    EXPECT_EQ(m.BookmarkCount(), 2);
    m.SetViewport(3, 80);
    m.GotoBookmark(3);
    EXPECT_EQ(m.CurY(), 6);
    EXPECT_EQ(m.TopLine(), 6);
    // a text shorter than the view never scrolls: the caret goes home and
    // no top-left change is reported; the bookmark's line still gets the caret
    int topLeft = 0;
    m.OnTopLeftChanged = [&] { ++topLeft; };
    m.SetViewport(30, 80);
    m.SetTopLine(0);
    m.SetCursor(1, 4);
    m.SetTopLine(5);
    EXPECT_EQ(m.TopLine(), 0);
    EXPECT_EQ(m.CurX(), 0);
    EXPECT_EQ(m.CurY(), 0);
    m.GotoBookmark(3);
    EXPECT_EQ(m.TopLine(), 0);
    EXPECT_EQ(m.CurY(), 6);
    EXPECT_EQ(topLeft, 0);
    // in a longer text a negative value changes nothing, but reports
    m.SetViewport(3, 80);
    m.SetTopLine(2);
    topLeft = 0;
    m.SetTopLine(-4);
    EXPECT_EQ(m.TopLine(), 2);
    EXPECT_EQ(topLeft, 1);
    // Past the end, the last of the ten lines becomes the top line.
    m.SetTopLine(500);
    EXPECT_EQ(m.TopLine(), 9);
    m.OnTopLeftChanged = nullptr;
    m.SetViewport(20, 80);
    m.ClearBookmarks();
    EXPECT_FALSE(m.HasBookmarks());
    EXPECT_EQ(m.BookmarkCount(), 0);

    m.SetError(3, 0, 1);
    m.SetError(3, 5, 2);
    // Removes just the error that starts at column 5; the one at column 0 remains until its word,
    // "3", is cleared by name below.
    m.ClearWordError(3, 5);
    EXPECT_EQ(m.Lines().GetLineProp(3)->FErrStart, QVector<int>{0});
    m.ClearErrorsForWord("3");
    EXPECT_TRUE(m.Lines().GetLineProp(3)->FErrStart.isEmpty());

    auto s = m.ActiveLineSettings();
    s.ShowActiveLine = true;
    m.SetActiveLineSettings(s);
    m.SetViewport(3, 80);
    m.SetTopLine(0);
    m.SetActiveLine(9);
    EXPECT_EQ(m.TopLine(), 7);

    TScrCustomMemo e;
    EXPECT_TRUE(e.IsEmpty());
    e.SetText(" ");
    EXPECT_FALSE(e.IsEmpty());
    e.TrimTrailingSpaces = true;
    // Trimming applies to lines set from code as well as to typed ones.
    e.SetLines({"a  ", "b"});
    EXPECT_EQ(e.Text(), "a\r\nb");
}

TEST(EditorCore, IsEmptyForNoTextOrOneLineBreak)
{
    struct Case {
        const char* text;
        // A single line break of either kind counts as empty, while a second break or a blank does
        // not.
        bool empty;
    } cases[] = {{"", true}, {"\r\n", true}, {"\n", true}, {" ", false}, {"\r\n\r\n", false}, {"a", false}};
    for (const Case& c : cases) {
        TScrCustomMemo m;
        m.SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(m.IsEmpty(), c.empty) << c.text;
    }
    TScrCustomMemo none;
    EXPECT_TRUE(none.IsEmpty());
}

// A top line at or past the line count leaves the last line in view: at
// the top without folding, at the bottom row with it (the region 2..5
// collapsed: ten lines in seven rows).
TEST(EditorCore, TopLineAtOrPastTheLineCountShowsTheLastLine)
{
    struct Case {
        bool folding;
        int value, top;
    } cases[] = {
        {false, 9, 9}, {false, 10, 9}, {false, 11, 9}, {false, 500, 9},
        {true, 9, 9}, {true, 10, 7}, {true, 11, 7}, {true, 500, 7},
    };
    for (const Case& c : cases) {
        TScrCustomMemo m;
        m.SetText("0\r\n1\r\nbegin\r\n3\r\n4\r\nend\r\n6\r\n7\r\n8\r\n9");
        m.SetViewport(3, 80);
        if (c.folding) {
            m.SetCodeFoldingEnabled(true);
            ASSERT_TRUE(m.AddCodeFolding(2, 5));
            m.SetExpandNode(2, false);
            ASSERT_EQ(m.RowCount(), 7);
        }
        m.SetTopLine(c.value);
        EXPECT_EQ(m.TopLine(), c.top) << c.folding << ' ' << c.value;
    }
}

TEST(EditorCore, InitialValuesPresetsAndAssign)
{
    TScrCustomMemo m;
    EXPECT_EQ(m.LineCount(), 1);
    EXPECT_EQ(m.CurX(), 0);
    EXPECT_EQ(m.CurY(), 0);
    EXPECT_FALSE(m.HasSelection());
    EXPECT_EQ(TScrCustomMemo::Version(), "1.0.0.0");
    EXPECT_EQ(TScrCustomMemo::GetVersionString(), "1.0.0.0 Dec, 2026");
    EXPECT_EQ(TScrCustomMemo::GetVersionNr(), 0x01000000u);
    EXPECT_EQ(m.UILanguage.SelectAll, "Select All");
    EXPECT_EQ(m.UIStyle(), 8);
    const auto before = m.Gutter.GutterColor;
    m.SetStyle(8);
    EXPECT_EQ(m.Gutter.GutterColor, before);
    m.SetStyle(23);
    EXPECT_EQ(m.Gutter.GutterColor, editor::TColor{0x363636});
    EXPECT_EQ(m.BorderColor, editor::TColor{0x444444});
    EXPECT_EQ(m.Gutter.LineNumberTextColor, editor::TColor{0xDADADA});
    // Going back to style 8 does not restore the first gutter colour; the one from style 23 stays.
    m.SetStyle(8);
    EXPECT_EQ(m.Gutter.GutterColor, editor::TColor{0x363636});

    TScrCustomMemo src;
    src.SetText("a\r\nb");
    src.SelBkColor = editor::clRed;
    src.SelColor = editor::clBlue;
    src.SetTabSize(8);
    // Assign takes the text and the selection background, but not the selection text colour or the
    // tab size, which keep their initial white and 4.
    m.Assign(src);
    EXPECT_EQ(m.Text(), "a\r\nb");
    EXPECT_EQ(m.SelBkColor, editor::clRed);
    EXPECT_EQ(m.SelColor, editor::clWhite);
    EXPECT_EQ(m.TabSize(), 4);

    QTemporaryDir dir;
    // Changed from its default so that the loaded value shows the setting went through the file.
    m.SmartTabs = true;
    ASSERT_TRUE(m.SaveMemoSettingsToFile(dir.filePath("memo.ini")));
    TScrCustomMemo n;
    ASSERT_TRUE(n.LoadMemoSettingsFromFile(dir.filePath("memo.ini")));
    EXPECT_TRUE(n.SmartTabs);
}

TEST(KeyboardEdits, WordDeletesAndTheOverwriteToggle)
{
    TScrCustomMemo m;
    m.SetText("foo   ");
    m.PlaceCaret(6, 0);
    // Between several blanks a word delete takes one blank only.
    key(m, vk::Back, ssCtrl);
    EXPECT_EQ(m.Text(), "foo  ");
    m.SetText("ab cd ef");
    m.PlaceCaret(8, 0);
    // The first press removes "ef", the second "cd" together with the blank after it. Both end up
    // in one step, unlike plain Backspaces.
    key(m, vk::Back, ssCtrl);
    key(m, vk::Back, ssCtrl);
    EXPECT_EQ(m.Text(), "ab ") << "the blank and the word before it";
    EXPECT_EQ(m.UndoList().Count(), 1) << "successive word deletes merge";
    m.PlaceCaret(2, 0);
    key(m, vk::Insert);
    EXPECT_TRUE(m.Overwrite());
    // The toggle is a step of its own, and undoing it puts the caret at the start, not at column 2
    // where the key was pressed.
    m.Undo();
    EXPECT_FALSE(m.Overwrite());
    EXPECT_EQ(m.CurX(), 0);
    EXPECT_EQ(m.CurY(), 0);
}

// The line buffer reads and writes an open device as it does a file; the
// editor renders into its styled-parts collection on request; markers move
// by the collection's own operations.
TEST(LineBuffer, StreamsPartsAndMarkerShifts)
{
    TScrCustomMemo m;
    QBuffer in;
    // The line end after b closes that line without starting a third, and the tab is expanded to
    // four blanks on reading.
    in.setData("a\r\n\tb\r\n");
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(m.Lines().LoadFromStream(in));
    EXPECT_EQ(m.Lines().ToStringList(), (QStringList{"a", "    b"}));
    m.PlaceCaret(1, 0);
    type(m, "x");
    ASSERT_EQ(m.LineModifiedInt(0), lmModified);
    QBuffer out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Writes line breaks between lines but none after the last. Saving also turns the mark of the
    // edited line from modified to saved.
    ASSERT_TRUE(m.Lines().SaveToStream(out));
    EXPECT_EQ(out.data(), QByteArray("ax\r\n    b"));
    EXPECT_EQ(m.LineModifiedInt(0), lmSaved);

    // Both line numbers are included, so 0 to 1 renders two lines.
    m.RenderLines(0, 1, m.MemoLines);
    ASSERT_EQ(m.MemoLines.Count(), 2);
    EXPECT_EQ(m.MemoLines.Items(1).Parts.Items(0).Text, "    b");

    m.AddMarker(0, 0);
    m.AddMarker(1, 3);
    EXPECT_EQ(m.GetMarkerImageIndex(1), 3);
    EXPECT_EQ(m.GetMarkerImageIndex(5), -1);
    EXPECT_TRUE(m.HigherMarkerThanLine(0));
    EXPECT_FALSE(m.HigherMarkerThanLine(1));
    m.AdjustMarkerLinePlus(1);
    EXPECT_TRUE(m.MarkerAtLine(0));
    EXPECT_TRUE(m.MarkerAtLine(2));
    m.AdjustMarkerLineMinus(1);
    EXPECT_TRUE(m.MarkerAtLine(1));
}

// Breakpoints belong to their lines: lines an edit takes away come back
// with theirs on Undo, lines it brought come back with theirs on Redo, and
// a whole text replaced leaves none of its marks on the new text.
TEST(UndoHistory, BreakpointsFollowTheirLinesThroughUndoAndRedo)
{
    const struct {
        const char* what;
        int x1, y1, x2, y2; // the selection replaced
        const char* text;
        int markAfter;      // a breakpoint set on the edited text, or -1
        std::vector<int> edited, undone; // lines with breakpoints
    } cases[] = {
        {"whole text", 0, 0, 2, 4, "new\r\ntext\r\nhere", 1, {1}, {0, 1, 3}},
        {"whole lines", 0, 1, 0, 4, "", 1, {0, 1}, {0, 1, 3, 4}},
        {"lines joined", 2, 1, 0, 3, "", -1, {0, 1}, {0, 1, 3}},
        {"inside a line", 1, 1, 2, 1, "X", -1, {0, 1, 3}, {0, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScrCustomMemo m;
        m.SetText("a0\r\nb1\r\nc2\r\nd3\r\ne4");
        for (int line : {0, 1, 3})
            m.SetBreakPoint(line, true);
        // Collects the marked lines in ascending order, which lets the result be compared directly
        // with the lists in the table.
        auto marks = [&m] {
            std::vector<int> r;
            for (int i = 0; i < m.LineCount(); ++i)
                if (m.BreakPoint(i))
                    r.push_back(i);
            return r;
        };
        const QString before = m.Text();
        m.SetCursor(c.x2, c.y2);
        m.SelStartX = c.x1;
        m.SelStartY = c.y1;
        m.SelEndX = c.x2;
        m.SelEndY = c.y2;
        m.SetSelection(c.text);
        if (c.markAfter >= 0)
            m.SetBreakPoint(c.markAfter, true);
        const QString after = m.Text();
        EXPECT_EQ(marks(), c.edited);
        // The second round checks that undoing and redoing once has not worn away the marks the
        // history needs to do it again.
        for (int round = 0; round < 2; ++round) {
            while (m.CanUndo())
                m.Undo();
            ASSERT_EQ(m.Text(), before);
            EXPECT_EQ(marks(), c.undone) << round;
            while (m.CanRedo())
                m.Redo();
            ASSERT_EQ(m.Text(), after);
            EXPECT_EQ(marks(), c.edited) << round;
        }
    }
}
