/*
 * Runs short pieces of HTML through HTMLToRTF and compares what a TRTFEngine has gathered with the
 * expected RTF. The converter writes into an engine that its caller supplies, so results are read
 * afterwards, as the body from GetBuffer or as the engine's colour and tables. The convert helper
 * starts a new engine on each call, so no formatting carries over between cases. Pictures reach
 * the converter through the TImageSource interface.
 */
#include "editor/model/htmltortf.h"

#include "common/qstring_print.h"
#include "editor/model/rtfengine.h"

#include <gtest/gtest.h>

using namespace editor;

namespace {

// Returns the body alone; the font and colour tables are dropped. A null images pointer means
// there is no picture source.
QString convert(const QString& html, const TImageSource* images = nullptr)
{
    TRTFEngine e;
    TFontSpec base;
    base.Name = QStringLiteral("Base");
    base.Size = 10;
    HTMLToRTF(html, images, base, e);
    QString body, fonts, colors;
    e.GetBuffer(body, fonts, colors);
    return body;
}

// Image ignores its index, so it is the converter that has to hold an index against Count.
struct TwoImages : TImageSource {
    int Count() const override { return 2; }
    TPixelBuffer Image(int) const override { return TPixelBuffer(2, 2); }
};

} // namespace

TEST(HtmlToRtf, TagsAndText)
{
    const QString bullet = QStringLiteral("\\pard{\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0"
                                          "{\\pntxtb\\'B7}}\\ltrpar\\fi-720\\li720");
    const QString next = QStringLiteral("\\par {\\pntext\\f0\\'B7\\tab}");
    // Entities are decoded repeatedly: "&amp;amp;" gives "&amp;" and then "&". RTF sizes are half
    // points, so size 3 becomes 12 points and size 7 becomes 7. A tag left open at the end of the
    // text is dropped.
    struct Case { QString html; QString body; } cases[] = {
        {"Hello <B>World</B>", " Hello \\b World\\b0"},
        {"&lt;B&gt;", " <B>"},
        {"&AMP;", " &"},
        {"&amp;amp;", " &"},
        {"a&euro;", " a\\u8364G"},
        {"<FONT COLOR=\"#FF0000\">x", "\\cf0 x"},
        {"<FONT SIZE=\"3\">", "\\fs24"},
        {"<FONT SIZE=\"7\">", "\\fs14"},
        {"<FONT SIZE>", "\\fs0"},
        {"<I>a</I><S>b</S><U>c</U>", "\\i a\\i0\\strike b\\strike0\\ul c\\ulnone"},
        {"<UL><LI>a<LI>b</UL>", bullet + " a" + next + "b\\par\\pard\\ltrpar"},
        {"<STYLE>x</STYLE>y<Z>q</Z>", " y"},
        {"a<", " a"},
        {"a<X", " a"},
        {"a<B b", " a"},
        {"a\r\nb", " a\\par b"},
        {"<#1>", " #1"},
        {"</A>x", " x"},
        {"<IMG SRC=\"IDX:5\">", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.html), c.body) << c.html.toStdString();
}

TEST(HtmlToRtf, FontColoursByName)
{
    // The digits are read in pairs, so "#00FF0" gives 00, FF and a lone 0. A plain "red" is not a
    // known name and ends as black.
    struct Case { const char* value; TColor color; } cases[] = {
        {"#FF0000", clRed}, {"clRed", clRed}, {"red", clBlack}, {"#00FF0", TColor::fromRgb(0, 255, 0)},
    };
    for (const Case& c : cases) {
        TRTFEngine e;
        HTMLToRTF(QStringLiteral("<FONT COLOR=\"%1\">").arg(QLatin1String(c.value)), nullptr, TFontSpec(), e);
        EXPECT_EQ(e.ForeColor(), c.color) << c.value;
    }
    TRTFEngine e;
    HTMLToRTF(QStringLiteral("<font face=\"arial\">"), nullptr, TFontSpec(), e);
    EXPECT_EQ(e.FontTable().Fonts(), QStringList{"ARIAL"});
}

TEST(HtmlToRtf, LinkTakesTheLastRunInside)
{
    TRTFEngine e;
    TFontSpec base;
    base.Name = QStringLiteral("Base");
    base.Size = 10;
    HTMLToRTF(QStringLiteral("<A HREF=\"http://Site\">click <B>here</B></A>"), nullptr, base, e);
    QString body, fonts, colors;
    e.GetBuffer(body, fonts, colors);
    EXPECT_TRUE(body.contains(QStringLiteral("HYPERLINK \"http://Site\""))) << body.toStdString();
    // Of the link's text the last run, "here", is kept. Blue enters the colour table first as cf0
    // and black follows as cf1, which the text behind the link returns to, at 20 half points for
    // the base size of 10.
    EXPECT_TRUE(body.contains(QStringLiteral("\\ul\\cf0 here}}}"))) << body.toStdString();
    EXPECT_TRUE(body.endsWith(QStringLiteral("}}}\\f0\\cf1\\fs20"))) << body.toStdString();
    EXPECT_FALSE(body.contains(QStringLiteral("click")));
    EXPECT_EQ(e.ColorTable().Colors(), (QStringList{"clBlue", "clBlack"}));
}

TEST(HtmlToRtf, ImagesComeFromTheSource)
{
    TwoImages images;
    EXPECT_TRUE(convert(QStringLiteral("<IMG SRC=\"IDX:1\">"), &images).startsWith(QStringLiteral("{\\sb0")));
    // With two images the last valid index is 1, so index 2 writes nothing.
    EXPECT_EQ(convert(QStringLiteral("<IMG SRC=\"IDX:2\">"), &images), QString());
    EXPECT_EQ(convert(QStringLiteral("<IMG SRC=\"SSYS:1\">"), &images), QString());
}
