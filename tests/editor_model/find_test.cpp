// Find, count, replace and position searches of both option families.
#include "common/qstring_print.h"
#include "editor/model/memo.h"
#include <gtest/gtest.h>

TEST(Find, FindTextSelectsAndRunsOut)
{
    TScrCustomMemo m;
    m.SetText("abc abc");
    EXPECT_EQ(m.FindText("abc", TFindOptions{frDown}), 0);
    EXPECT_EQ(m.Selection(), "abc");
    EXPECT_EQ(m.FindText("abc", TFindOptions{frDown}), 4);
    EXPECT_EQ(m.FindText("abc", TFindOptions{frDown}), -1);
    EXPECT_EQ(m.SelStartX + m.SelEndX + m.SelStartY + m.SelEndY, 0);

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
    EXPECT_EQ(m.FindTextCount("a", TFindOptionsEx{freDown}), 1);
    m.OnTextFound = nullptr;
    EXPECT_EQ(m.FindTextCount("a", TFindOptionsEx{freDown}), -1);

    m.SetText("aXa");
    EXPECT_EQ(m.FindAndReplace("a", "b", TFindOptions{frDown}), 2);
    EXPECT_EQ(m.Text(), "bXb");
    m.SetText("ab");
    EXPECT_EQ(m.FindAndReplace("a", "aa", TFindOptions{frDown}), 1) << "a replacement holding the text ends";

    m.SetText("a\r\nxb");
    m.SetCursor(0, 1);
    m.ClearSelection();
    EXPECT_EQ(m.FindTextPos("b", TFindOptions{frDown}), 4);
    EXPECT_EQ(m.SelStartX, 0);
    EXPECT_EQ(m.SelStartY, 1);

    m.SetText("x := 10; y := 250;");
    EXPECT_EQ(m.FindText("2*", TFindOptionsEx{freDown | freExpression}), 14);
    EXPECT_EQ(m.Selection(), "250");
}
