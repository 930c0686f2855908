/*
 * Checks the arithmetic that turns page options and a page rectangle into lines per page, page
 * ranges and line-number text, and the grouping of rendered segments into line items. The layout
 * tests build a TPageLayout with LayoutPage and then ask it which lines a page holds. Pages are
 * counted from 1 and lines from 0, and both ends of a range are inclusive. The last test feeds
 * TMemoLines and reads back its parts.
 */
#include "editor/model/memoparts.h"
#include "editor/model/printlayout.h"

#include "common/qstring_print.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>
#include <vector>

using namespace editor;

TEST(PrintLayout, HundredLinesOnFiftyLinePages)
{
    TPrintOptions o;
    o.Title = QStringLiteral("T");
    o.PageNr = true;
    o.PagePrefix = QStringLiteral("Page");
    o.MarginTop = 10;
    // Line height 10 + 3; 52 lines of room less the title and footer lines.
    const TPageLayout l = LayoutPage(o, 500, 10 + 52 * 13, 10);
    EXPECT_EQ(l.LinesPerPage, 50);
    EXPECT_EQ(l.NumberOfPages(100), 2);
    int first = 0, last = 0;
    ASSERT_TRUE(l.PageLines(2, 100, first, last));
    EXPECT_EQ(first, 50);
    EXPECT_EQ(last, 99);
    EXPECT_EQ(PageFooterText(o, 2), QStringLiteral("Page 2"));
    EXPECT_EQ(l.TitleRect, (TPageRect{0, 10, 500, 23}));
    EXPECT_EQ(l.LineRect(0).Top, 23);
    EXPECT_EQ(l.FooterRect.Bottom, 10 + 52 * 13);
    // A hundred lines fill two pages, so asking for a third returns false.
    EXPECT_FALSE(l.PageLines(3, 100, first, last));

    TPrintOptions plain;
    EXPECT_EQ(LayoutPage(plain, 100, 100, 10).LineRect(0).Top, 0);
    EXPECT_EQ(plain.EffectiveJobName(), QStringLiteral("ScrMemo print job"));
}

// Pages of 50 lines: every page holds its own 50 lines (the last one what is
// left), so the pages follow each other without a line twice or missing.
TEST(PrintLayout, EachPageHoldsExactlyItsOwnLines)
{
    TPrintOptions o;
    o.Title = QStringLiteral("T");
    o.PageNr = true;
    const TPageLayout l = LayoutPage(o, 500, 10 + 52 * 13, 10);
    ASSERT_EQ(l.LinesPerPage, 50);
    const struct {
        int lines;
        std::vector<std::pair<int, int>> pages;  // first and last line of each page
    } cases[] = {
        {1, {{0, 0}}},
        {50, {{0, 49}}},
        {51, {{0, 49}, {50, 50}}},
        {100, {{0, 49}, {50, 99}}},
        {149, {{0, 49}, {50, 99}, {100, 148}}},
        {150, {{0, 49}, {50, 99}, {100, 149}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(l.NumberOfPages(c.lines), int(c.pages.size())) << c.lines << " lines";
        for (int page = 1; page <= int(c.pages.size()); ++page) {
            // Reset for each page, so that values left by the page before cannot pass for an
            // answer.
            int first = -1, last = -1;
            EXPECT_TRUE(l.PageLines(page, c.lines, first, last)) << c.lines << " lines, page " << page;
            EXPECT_EQ(std::make_pair(first, last), c.pages[size_t(page - 1)]) << c.lines << " lines, page " << page;
        }
        int first = 0, last = 0;
        EXPECT_FALSE(l.PageLines(int(c.pages.size()) + 1, c.lines, first, last)) << c.lines << " lines";
    }
}

TEST(PrintLayout, PageTooSmallStillHoldsOneLine)
{
    TPrintOptions o;
    o.Title = QStringLiteral("T");
    o.PageNr = true;
    // A bottom of 20 cannot even hold a title and a footer of 13 each. The count is still held at
    // one line per page, which keeps NumberOfPages finite: 7 lines give 7 pages. A negative bottom
    // ends the same way.
    const TPageLayout l = LayoutPage(o, 100, 20, 10);
    EXPECT_EQ(l.LinesPerPage, 1);
    EXPECT_EQ(l.NumberOfPages(7), 7);
    EXPECT_EQ(LayoutPage(o, 100, -50, 10).LinesPerPage, 1);
}

TEST(PrintLayout, PageRanges)
{
    // A range beyond the document is cut to it, so 3-10 of 2 pages prints page 2. A start below 1
    // or a reversed range prints nothing.
    struct Case { int from, to, count; bool prints; int first, last; } cases[] = {
        {3, 10, 2, true, 2, 2}, {0, 1, 2, false, 0, 0}, {2, 1, 5, false, 0, 0}, {1, 5, 5, true, 1, 5},
    };
    for (const Case& c : cases) {
        int first = 0, last = 0;
        EXPECT_EQ(PrintPageRange(c.from, c.to, c.count, first, last), c.prints) << c.from << "-" << c.to;
        if (c.prints) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
}

TEST(PrintLayout, LineNumbers)
{
    int pad = 0;
    // Line index 4 prints as 5. The pad of 2 is the gap between the one digit of 5 and the three
    // of 120; with a width of 4 and zero fill the text is already full and the pad is 0.
    EXPECT_EQ(PrintLineNumberText(4, 120, 1, 0, false, QStringLiteral(":"), pad), QStringLiteral("5:"));
    EXPECT_EQ(pad, 2);
    EXPECT_EQ(PrintLineNumberText(4, 120, 1, 4, true, QString(), pad), QStringLiteral("0005"));
    EXPECT_EQ(pad, 0);
}

TEST(MemoParts, OneLineItemPerRenderedLine)
{
    TMemoLines lines;
    lines.BeginLine();
    lines.AddSegment({QStringLiteral("a"), clRed, clWhite, fsBold, false});
    // An empty segment leaves no part behind, so the first line still counts one.
    lines.AddSegment({QString(), clRed, clWhite, 0, false});
    lines.BeginLine();
    lines.AddSegment({QStringLiteral("www.x"), clBlue, clNone, 0, true});
    ASSERT_EQ(lines.Count(), 2);
    ASSERT_EQ(lines.Items(0).Parts.Count(), 1);
    const TMemoPartItem& p = lines.Items(0).Parts.Items(0);
    EXPECT_EQ(p.Text, QStringLiteral("a"));
    EXPECT_EQ(p.Color, clRed);
    EXPECT_EQ(p.FontStyle, fsBold);
    EXPECT_TRUE(lines.Items(1).Parts.Items(0).URL);
    EXPECT_THROW(lines.Items(2), EListError);

    TMemoLines bare;  // segments without a line item still land somewhere
    bare.AddSegment({QStringLiteral("x")});
    EXPECT_EQ(bare.Count(), 1);
}
