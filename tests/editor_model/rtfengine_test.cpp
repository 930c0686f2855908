/*
 * Compares the RTF text an engine produces with exact expected strings. The Add calls append
 * control words and text to a body and collect fonts and colours in tables, which the body refers
 * to by index. GetBuffer hands out body and tables separately, while GetText wraps them into one
 * document. The order of calls therefore decides both the body and the table indexes. Merging,
 * saving and pictures are checked on the same engine.
 */
#include "editor/model/rtfengine.h"

#include "common/qstring_print.h"
#include "platform/rtl/exceptions.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// System colours as a fixed palette.
struct FixedPalette : TColorResolver {
    // Gives fixed answers, so the expected tables do not depend on the desktop's colours. Window
    // resolves to white, which lets a test show that a system colour and a plain one share an
    // entry.
    TColor resolveSystemColor(int index) const override
    {
        switch (index) {
        case 5: return clWhite;        // clWindow
        case 8: return clBlack;        // clWindowText
        case 24: return TColor(0xE1FFFF);  // clInfoBk
        default: return clGray;
        }
    }
};

} // namespace

TEST(RtfEngine, EmptyDocument)
{
    TRTFEngine e;
    // With nothing added, the font and colour tables are left out entirely, but the closing
    // paragraph is still written.
    EXPECT_EQ(e.GetText(), QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\viewkind4\\uc1\\par}"));
}

TEST(RtfEngine, WorkedExample)
{
    TRTFEngine e;
    e.AddFontName(QStringLiteral("Courier New"));
    e.AddFontSize(20);
    e.AddForeColor(clBlack);
    e.AddHighLightColor(clWhite);
    e.AddForeColor(clNavy);
    e.AddBold(true);
    e.AddText(QStringLiteral("begin"));
    TFontSpec link;
    link.Name = QStringLiteral("Courier New");
    // RTF counts font sizes in half points. The link's 10 therefore becomes fs20, while
    // AddFontSize above writes its 20 unchanged.
    link.Size = 10;
    link.Color = clBlue;
    e.AddHyperLink(QStringLiteral("readme.txt"), QStringLiteral("readme.txt"), link);
    e.AddNewLine();
    // Indexes follow first use: black 0, white 1, navy 2 and the link's blue 3. Text and highlight
    // colours share the one table.
    const QString expected = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
        "{\\fonttbl{\\f0\\fnil Courier New;}}"
        "{\\colortbl \\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;"
        "\\red0\\green0\\blue255;}"
        "\\viewkind4\\uc1"
        "\\f0\\fs20\\cf0\\highlight1\\cf2\\b begin"
        "{\\field{\\*\\fldinst {\\rtlch \\af0\\afs20\\ltrch \\f0\\fs20  HYPERLINK \"readme.txt\" }}"
        "{\\fldrslt {\\rtlch \\af0\\afs20 \\ltrch \\f0\\fs20\\ul\\cf3 readme.txt}}}"
        "\\par\\par}");
    EXPECT_EQ(e.GetText(), expected);
}

TEST(RtfEngine, TextEscapesAndBlanks)
{
    struct Case { QString text; QString body; } cases[] = {
        {QStringLiteral("a\\b{c}"), QStringLiteral(" a\\\\b\\{c\\}")},
        {QString(QChar(8364)), QStringLiteral(" \\u8364G")},
        {QStringLiteral("x\r\ny\nz"), QStringLiteral(" x\\par yz")},
        {QString(QChar(233)), QStringLiteral(" ") + QChar(233)},
        {QString(QChar(0xFF0B)), QStringLiteral(" \\u-245G")},
    };
    for (const Case& c : cases) {
        TRTFEngine e;
        e.AddText(c.text);
        QString body, fonts, colors;
        e.GetBuffer(body, fonts, colors);
        EXPECT_EQ(body, c.body);
    }
    TRTFEngine e;
    // The blank that ends a control word is written only where text follows one or opens the body.
    // Between a and b it would show up as a real space.
    e.AddText(QStringLiteral("a"));
    e.AddText(QStringLiteral("b"));
    e.AddBold(false);
    e.AddText(QStringLiteral("c"));
    QString body, fonts, colors;
    e.GetBuffer(body, fonts, colors);
    EXPECT_EQ(body, QStringLiteral(" ab\\b0 c"));
}

TEST(RtfEngine, LinksAndFontNamesAreEscaped)
{
    TRTFEngine e;
    TFontSpec f;
    // Unescaped, these braces and backslashes would close the group or start a control word. The
    // quote in the address becomes %22, as it would otherwise end the quoted link target.
    f.Name = QStringLiteral("Evil}{\\rtf");
    e.AddHyperLink(QStringLiteral("http://x/\"}{a"), QStringLiteral("t}{\\x"), f);
    const QString text = e.GetText();
    EXPECT_TRUE(text.contains(QStringLiteral("\\f0\\fnil Evil\\}\\{\\\\rtf;}"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("HYPERLINK \"http://x/%22\\}\\{a\" }"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\\cf0 t\\}\\{\\\\x}}}"))) << text.toStdString();
}

TEST(RtfEngine, TablesShareEntries)
{
    FixedPalette palette;
    TRTFEngine e(&palette);
    e.AddForeColor(clRed);
    e.AddForeColor(clRed);
    // Resolves to white through the palette, so the clWhite after it finds the same entry and both
    // write cf1. Font names match without regard to case, and clNone adds no colour.
    e.AddForeColor(clWindow);
    e.AddForeColor(clWhite);
    e.AddHighLightColor(clNone);
    e.AddFontName(QStringLiteral("Arial"));
    e.AddFontName(QStringLiteral("ARIAL"));
    EXPECT_EQ(e.ColorTable().Colors(), (QStringList{"clRed", "clWhite"}));
    EXPECT_EQ(e.FontTable().Fonts(), QStringList{"Arial"});
    QString body, fonts, colors;
    e.GetBuffer(body, fonts, colors);
    EXPECT_EQ(body, QStringLiteral("\\cf0\\cf0\\cf1\\cf1\\highlight0\\f0\\f0"));
}

TEST(RtfEngine, AlignmentBulletsAndTables)
{
    auto body = [](TRTFEngine& e) {
        QString b, f, c;
        e.GetBuffer(b, f, c);
        return b;
    };
    TRTFEngine a;
    a.AddHAlignment(taCenter);
    a.AddText(QStringLiteral("x"));
    // Repeating the current alignment writes qc again but no new pard. The unknown value 7 at the
    // end writes nothing.
    a.AddHAlignment(taCenter);
    a.AddNewLine();
    a.AddHAlignment(taRightJustify);
    a.AddHAlignment(7);
    EXPECT_EQ(body(a), QStringLiteral("\\pard\\qc x\\qc\\par\\pard\\qr"));

    TRTFEngine b;
    b.StartBullet(QStringLiteral("Symbol"), 7);
    b.AddText(QStringLiteral("a"));
    // Inside a bullet list a new line also writes the next bullet mark, so b gets one without
    // another StartBullet.
    b.AddNewLine();
    b.AddText(QStringLiteral("b"));
    b.EndBullet();
    EXPECT_EQ(body(b), QStringLiteral("\\pard{\\pntext\\f0\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0"
                                      "{\\pntxtb\\'B7}}\\ltrpar\\fi-720\\li720 a\\par {\\pntext\\f0\\'B7\\tab}b"
                                      "\\par\\pard\\ltrpar"));

    TRTFEngine t;
    t.StartTable(taLeftJustify, false);
    // Columns are given as widths but RTF wants right edges, so 1000 and 2000 become cellx1000 and
    // cellx3000. The row is closed without any text, and both cells are still written.
    t.AddColumn(1000);
    t.AddColumn(2000);
    t.StartRow();
    t.EndRow();
    t.EndTable();
    EXPECT_EQ(body(t), QStringLiteral("\\trowd\\trgaph108\\trleft-108\\trql\\cellx1000\\cellx3000\\pard\\intbl "
                                      " \\cell \\cell\\pard \\intbl {\\rtlch \\af0 \\ltrch \\trowd \\ltrrow "
                                      "\\ts15\\trgaph108\\trleft-108\\trql \\cellx1000 \\cellx3000\\row }"
                                      "\\pard\\par"));
}

TEST(RtfEngine, Picture)
{
    TRTFEngine e;
    // An empty pixel buffer gives an empty string, not an empty picture group.
    EXPECT_EQ(e.AddPicture(TPixelBuffer()), QString());
    TPixelBuffer pic(300, 100, 0xFF0000FFu);
    const QString group = e.AddPicture(pic);
    EXPECT_TRUE(group.startsWith(QStringLiteral("{\\sb0\\li0\\sl0\\slmult0 {\\pict\\wmetafile8\\picw3795\\pich2530"
                                                "\\picbmp\\picbpp4\r\n010009000003")));
    EXPECT_TRUE(group.endsWith(QStringLiteral("030000000000}}\r\n")));
    const QStringList lines = group.split(QStringLiteral("\r\n"));
    // 150 x 100 at 24 bits, rows padded to 452 bytes; 128 hex digits a line.
    const int dibBytes = 40 + 452 * 100;
    // The 90480 hex digits fill 707 lines, the last one partly. Two lines come before them, and
    // the closing line and the empty string after the last line break follow: 711.
    EXPECT_EQ(lines.size(), 2 + (dibBytes * 2 + 127) / 128 + 2);
    EXPECT_EQ(lines[2].size(), 128);
    // The first pixel after the info header: blue, green, red bytes.
    EXPECT_TRUE(lines[2].mid(80).startsWith(QStringLiteral("FF0000"))) << lines[2].toStdString();
    // Metafile sizes count 16-bit words: (14 + 45240) / 2 + 7 = 22634, and with 36 more 22670, or
    // 0x588E. The loop writes the lowest byte first, giving 8E580000.
    const int n = (14 + dibBytes) / 2 + 7;
    QString le;
    for (int i = 0; i < 4; ++i)
        le += QStringLiteral("%1").arg(((n + 36) >> (8 * i)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("010009000003") + le));
}

TEST(RtfEngine, MergesAnotherDocument)
{
    TRTFEngine src;
    src.AddFontName(QStringLiteral("Courier New"));
    src.AddForeColor(clRed);
    src.AddText(QStringLiteral("x") + QChar(8364));
    src.AddNewLine();

    TRTFEngine dst;
    dst.AddFontName(QStringLiteral("Arial"));
    dst.AddForeColor(clBlue);
    // The source numbers its own font and colour 0. Both are added to the target's tables and
    // renumbered to 1, since Arial and blue already hold index 0.
    dst.AddRTF(src.GetText());
    QString body, fonts, colors;
    dst.GetBuffer(body, fonts, colors);
    EXPECT_EQ(body, QStringLiteral("\\f0\\cf0\\f1\\cf1 x\\par"));
    EXPECT_EQ(dst.FontTable().Fonts(), (QStringList{"Arial", "Courier New"}));

    TRTFEngine plain;
    // An unknown control word is dropped while its text and the known b stay.
    plain.AddRTF(QStringLiteral("{\\unknown text \\b bold}"));
    plain.GetBuffer(body, fonts, colors);
    EXPECT_EQ(body, QStringLiteral("{ text \\b bold}"));
}

TEST(RtfEngine, SavesSingleBytes)
{
    TRTFEngine e;
    // The euro sign needs an escape, but 233 fits one byte and is written as E9, not as a UTF-8
    // pair.
    e.AddText(QString(QChar(8364)) + QChar(233));
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    e.SaveToStream(&buf);
    EXPECT_TRUE(buf.data().contains("\\u8364G\xE9"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.rtf"));
    e.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds the same bytes as the stream plus one line break at the end.
    EXPECT_EQ(f.readAll(), buf.data() + "\r\n");
    EXPECT_THROW(e.SaveToFile(dir.filePath(QStringLiteral("missing/a.rtf"))), Exception);
}

TEST(RtfEngine, BorderedTableWithCellColours)
{
    const QString borders = QStringLiteral("\\clbrdrl\\brdrw10\\brdrs\\brdrcf0\\clbrdrt\\brdrw10\\brdrs\\brdrcf0"
                                           "\\clbrdrr\\brdrw10\\brdrs\\brdrcf0\\clbrdrb\\brdrw10\\brdrs\\brdrcf0");
    TRTFEngine t;
    t.EndRow();        // no row open: nothing
    // Outside a table this writes nothing either; the body still opens with the row definition.
    t.AddCellColor(clRed);
    t.StartTable(taCenter, true);
    t.AddColumn(500);
    t.AddColumn(500);
    t.StartRow();
    t.AddText(QStringLiteral("a"));
    t.NextCell();
    // Colours the current cell, here the second. The definition that opens the row carries no
    // shading, as the colour is not known yet; EndRow repeats the definition with the shading in
    // front of cellx1000 only.
    t.AddCellColor(clRed);
    t.AddText(QStringLiteral("b"));
    t.EndRow();
    QString body, fonts, colors;
    t.GetBuffer(body, fonts, colors);
    EXPECT_EQ(body, QStringLiteral("\\trowd\\trgaph108\\trleft-108\\trqc") + borders +
                        QStringLiteral(" \\cellx500\\cellx1000\\pard\\intbl  a\\cell  b \\cell\\pard \\intbl "
                                       "{\\rtlch \\af0 \\ltrch \\trowd \\ltrrow \\ts15\\trgaph108\\trleft-108\\trqc") +
                        borders + QStringLiteral(" \\cellx500") + borders +
                        QStringLiteral("\\clcfpat0\\clshdng10000\\clcfpatraw0\\clshdngraw10000  \\cellx1000") +
                        borders + QStringLiteral("\\row }"));
    EXPECT_EQ(colors, QStringLiteral("{\\colortbl \\red255\\green0\\blue0;}"));
}
