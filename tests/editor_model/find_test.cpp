// Find, count, replace and position searches of both option families.
#include "common/qstring_print.h"
#include "editor/model/memo.h"
#include <gtest/gtest.h>

// With frDown each search goes on behind the previous hit: in "abc abc" the offsets are 0, then 4,
// then -1.
TEST(Find, FindTextSelectsAndRunsOut)
{
    TScrCustomMemo m;
    m.SetText("abc abc");
    EXPECT_EQ(m.FindText("abc", TFindOptions{frDown}), 0);
    EXPECT_EQ(m.Selection(), "abc");
    EXPECT_EQ(m.FindText("abc", TFindOptions{frDown}), 4);
    EXPECT_EQ(m.FindText("abc", TFindOptions{frDown}), -1);
    // Running out also drops the selection. One sum stands for four checks, which is enough as
    // long as no end is negative.
    EXPECT_EQ(m.SelStartX + m.SelEndX + m.SelStartY + m.SelEndY, 0);

    // Whole-word hits need a boundary on both sides. In "abc ab" the ab at 0 is followed by c, and
    // in "xab ab" the one at 1 follows x, so both cases give 4. Empty search text finds nothing.
    struct Case { QString text, what; unsigned flags; int found; } cases[] = {
        {"abc", "ABC", frDown, 0},
        {"abc", "ABC", frDown | frMatchCase, -1},
        {"abc ab", "ab", frDown | frWholeWord, 4},
        {"xab ab", "ab", frDown | frWholeWord, 4},
        {"abc", "", frDown, -1},
    };
    for (const auto& c : cases) {
        TScrCustomMemo t;
        t.SetText(c.text);
        EXPECT_EQ(t.FindText(c.what, TFindOptions{c.flags}), c.found) << c.text.toStdString();
    }
}

TEST(Find, CountReplaceAndPosition)
{
    TScrCustomMemo m;
    m.SetText("aaa");
    std::vector<std::pair<int, int>> found;
    m.OnTextFound = [&](int x, int y) { found.push_back({x, y}); };
    EXPECT_EQ(m.FindTextCount("a", TFindOptions{frDown}), 3);
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 1}}));
    m.SetCursor(0, 0);
    m.ClearSelection();
    // The TFindOptionsEx overload counts differently: for the same three letters it gives 1 with a
    // handler and -1 without one.
    EXPECT_EQ(m.FindTextCount("a", TFindOptionsEx{freDown}), 1);
    m.OnTextFound = nullptr;
    EXPECT_EQ(m.FindTextCount("a", TFindOptionsEx{freDown}), -1);

    m.SetText("aXa");
    EXPECT_EQ(m.FindAndReplace("a", "b", TFindOptions{frDown}), 2);
    EXPECT_EQ(m.Text(), "bXb");
    m.SetText("ab");
    // The search has to resume behind the inserted text, or it would find the new "a" again
    // without end.
    EXPECT_EQ(m.FindAndReplace("a", "aa", TFindOptions{frDown}), 1) << "a replacement holding the text ends";

    m.SetText("a\r\nxb");
    m.SetCursor(0, 1);
    m.ClearSelection();
    // The line break counts as two characters, so a, CR, LF and x put b at offset 4. The selection
    // stays at the caret.
    EXPECT_EQ(m.FindTextPos("b", TFindOptions{frDown}), 4);
    EXPECT_EQ(m.SelStartX, 0);
    EXPECT_EQ(m.SelStartY, 1);

    m.SetText("x := 10; y := 250;");
    EXPECT_EQ(m.FindText("2*", TFindOptionsEx{freDown | freExpression}), 14);
    EXPECT_EQ(m.Selection(), "250");
}

// A search or replace inside the selection (freSelection) stays between the
// selection's two ends, not on the rest of its first and last lines; the
// end moves with what the replacements before it changed.
TEST(Find, InsideTheSelectionStaysInsideIt)
{
    struct Case {
        const char* name;
        const char* text;
        int x0, y0, x1, y1;  // the selection
        const char* find;
        const char* replaceBy;  // nullptr: find only
        int result;             // the replace count, or the found offset
        const char* after;      // the text after a replace
    };
    // In "ab ab ab" the selection ends at column 5. The first replacement adds two characters,
    // which puts the second ab at 5 to 7, so the end has to move to 7 for it to count.
    const Case cases[] = {
        {"one line", "abc abc abc", 0, 0, 7, 0, "abc", "x", 2, "x x abc"},
        {"one line, made backwards", "abc abc abc", 7, 0, 0, 0, "abc", "x", 2, "x x abc"},
        {"longer replacements", "ab ab ab", 0, 0, 5, 0, "ab", "abab", 2, "abab abab ab"},
        {"three lines", "abc abc\r\nabc abc\r\nabc abc", 4, 0, 3, 2, "abc", "x", 4, "abc x\r\nx x\r\nx abc"},
        {"a line break in the replacement", "abc abc\r\nabc abc", 0, 0, 3, 1, "abc", "y\r\nz", 3,
         "y\r\nz y\r\nz\r\ny\r\nz abc"},
        {"a match longer than the selection", "abc abc", 0, 0, 2, 0, "abc", nullptr, -1, nullptr},
        {"a match that fits", "xabc abc", 0, 0, 4, 0, "abc", nullptr, 1, nullptr},
    };
    for (const Case& c : cases) {
        TScrCustomMemo m;
        m.SetText(c.text);
        // The caret goes to the second end first, then the four ends are set directly, which lets
        // a case give them backwards.
        m.PlaceCaret(c.x1, c.y1);
        m.SelStartX = c.x0;
        m.SelStartY = c.y0;
        m.SelEndX = c.x1;
        m.SelEndY = c.y1;
        const TFindOptionsEx o{freDown | freSelection};
        if (c.replaceBy) {
            EXPECT_EQ(m.FindAndReplace(c.find, c.replaceBy, o), c.result) << c.name;
            EXPECT_EQ(m.Text(), c.after) << c.name;
        } else {
            EXPECT_EQ(m.FindText(c.find, o), c.result) << c.name;
        }
    }
}
