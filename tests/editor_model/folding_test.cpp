// Code folding with the Pascal styler's region definitions, and the row index.
#include "common/qstring_print.h"
#include "editor/model/memo.h"
#include <gtest/gtest.h>

namespace {
struct Folded {
    // Declared before the memo, so the memo is destroyed first, while the styler it holds still
    // exists.
    editor::TScrPascalMemoStyler styler;
    TScrCustomMemo m;
    explicit Folded(const QString& text)
    {
        m.SetSyntaxStyles(&styler);
        m.SetText(text);
        // Switching folding on after the styler and text are set is enough to find the regions;
        // the tests read them without calling AutoCodeFold.
        m.SetCodeFoldingEnabled(true);
    }
    // Pairs the first and last line of each region, ordered by first line, so an outer region
    // comes before the ones nested in it.
    std::vector<std::pair<int, int>> regions() const
    {
        std::vector<std::pair<int, int>> r;
        for (int i = 0; i < m.LineCount(); ++i)
            if (m.IsNode(i))
                r.push_back({i, m.GetNodeEndLine(i)});
        return r;
    }
};
using R = std::vector<std::pair<int, int>>;
} // namespace

TEST(CodeFolding, RegionsFoundByAutoCodeFold)
{
    struct Case { const char* name; QString text; R regions; } cases[] = {
        {"function", "function A;\nbegin\nend;", {{0, 2}}},
        {"forward", "procedure P; forward;\nx", {}},
        {"nested blocks", "procedure P;\nbegin\n  begin\n  end;\n  case x of\n  end;\n  try\n  end;\nend;", {{0, 8}}},
        {"two routines", "procedure A;\nbegin\nend;\nprocedure B;\nbegin\nend;", {{0, 2}, {3, 5}}},
        {"region comment", "a\nb\nc\n{$REGION 'x'}\nd\ne\nf\ng\n{$ENDREGION}\nh", {{3, 8}}},
        {"keyword in comments", "// procedure X\nx { begin }\ny", {}},
        {"begin with comment once", "procedure P;\nbegin { note }\n  x;\nend;", {{0, 3}}},
        {"nested routine", "procedure A;\n  procedure B;\n  begin\n  end;\nbegin\nend;", {{0, 5}, {1, 3}}},
    };
    for (const auto& c : cases) {
        Folded f(c.text);
        EXPECT_EQ(f.regions(), c.regions) << c.name;
    }
    QString unit = "interface\n";
    for (int i = 1; i < 10; ++i)
        unit += "x\n";
    unit += "implementation\n";
    for (int i = 11; i < 19; ++i)
        unit += "y\n";
    unit += "z";
    Folded f(unit);
    // The interface region stops on the line before implementation, and that one runs to the last
    // line, 19.
    EXPECT_EQ(f.regions(), (R{{0, 9}, {10, 19}}));
}

TEST(CodeFolding, RowMappingWithCollapsedAndNestedRegions)
{
    Folded f("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    // A region is refused if it covers a single line, ends past the text or starts on a line that
    // already starts one.
    EXPECT_FALSE(f.m.AddCodeFolding(5, 5));
    EXPECT_FALSE(f.m.AddCodeFolding(1, 20));
    ASSERT_TRUE(f.m.AddCodeFolding(2, 5));
    EXPECT_FALSE(f.m.AddCodeFolding(2, 4));
    f.m.SetExpandNode(2, false);
    struct { int row, line; } rows[] = {{0, 0}, {2, 2}, {3, 6}, {6, 9}, {7, 10}};
    for (auto r : rows)
        EXPECT_EQ(f.m.VisIndexToLineIndex(r.row), r.line) << r.row;
    // A hidden line maps to the row of the collapsed node that covers it.
    EXPECT_EQ(f.m.LineIndexToVisIndex(4), 2);
    EXPECT_EQ(f.m.LineIndexToVisIndex(7), 4);

    // nested: collapsing the outer one hides the inner one with it
    Folded g("procedure A;\n  procedure B;\n  begin\n  end;\nbegin\nend;\nx");
    g.m.SetExpandNode(1, false);
    EXPECT_EQ(g.m.VisIndexToLineIndex(2), 4);
    g.m.SetExpandNode(0, false);
    EXPECT_EQ(g.m.VisIndexToLineIndex(1), 6);
    EXPECT_EQ(g.m.LineIndexToVisIndex(3), 0);
    g.m.ExpandParentNodes(2);
    EXPECT_TRUE(g.m.GetExpandNode(0));
    EXPECT_TRUE(g.m.GetExpandNode(1));

    g.m.SetCodeFoldingEnabled(false);
    EXPECT_EQ(g.m.VisIndexToLineIndex(3), 3);
}

TEST(CodeFolding, ExpansionSurvivesRefoldAndDeleteRemovesRegion)
{
    Folded f("procedure A;\nbegin\nend;\nprocedure B;\nbegin\nend;");
    f.m.SetExpandNode(3, false);
    f.m.AutoCodeFold();
    EXPECT_FALSE(f.m.GetExpandNode(3));
    // Deleting the first line of a region drops that region, and the other one moves up from 3 to
    // 5 to 2 to 4.
    f.m.Lines().Delete(0);
    EXPECT_FALSE(f.m.IsNode(0));
    EXPECT_EQ(f.regions(), (R{{2, 4}}));
}

TEST(CodeFolding, CollapsedCaptionNodesShowTheirCommentAndTakeNoEdits)
{
    Folded f("a\n{$REGION 'setup'}\nb\n{$ENDREGION}\nc");
    f.styler.RegionDefinitions().Items(10).SetShowComments(true);
    ASSERT_TRUE(f.m.IsNode(1));
    f.m.SetExpandNode(1, false);
    int def = -1;
    QString caption;
    // The caption is the text behind the REGION keyword, put in square brackets, and def receives
    // the index of the definition that matched.
    ASSERT_TRUE(f.m.GetRegionCaption(1, def, caption));
    EXPECT_EQ(def, 10);
    EXPECT_EQ(caption, "['setup']");
    f.m.PlaceCaret(0, 1);
    QChar c('x');
    f.m.KeyPress(c);
    int del = vk::Delete;
    f.m.KeyDown(del, 0);
    EXPECT_EQ(f.m.Line(1), "{$REGION 'setup'}");
}
