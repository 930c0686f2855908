/*
 * Exports lines of coloured segments as HTML, as clipboard data and as RTF, and compares the
 * results with complete expected texts. A fake source hands prepared segments to the exporter's
 * sink line by line, so no memo or styler takes part. A palette with fixed answers resolves the
 * system colours, which keeps the expected texts the same on every machine.
 */
#include "editor/model/textexport.h"

#include "common/qstring_print.h"
#include "editor/model/rtfengine.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace editor;

namespace {

// Index 5 is the only one that gives white, so clWindow appearing as FFFFFF in the expected texts
// proves that it was resolved through this palette. Other indexes give gray, apart from black for
// 8, so a wrong lookup shows up.
struct FixedPalette : TColorResolver {
    TColor resolveSystemColor(int index) const override
    {
        return index == 5 ? clWhite : index == 8 ? clBlack : clGray;
    }
};

// Lines given directly as segments.
struct FakeSource : TSegmentSource {
    std::vector<std::vector<TTextSegment>> lines;
    int LineCount() const override { return int(lines.size()); }
    // Both ends are included and count from 0. There is no range check, so the caller must stay
    // below LineCount(); with to below from nothing is sent to the sink.
    void RenderLines(int from, int to, TSegmentSink& sink) override
    {
        for (int i = from; i <= to; ++i) {
            sink.BeginLine();
            for (const TTextSegment& s : lines[size_t(i)])
                sink.AddSegment(s);
            sink.EndLine();
        }
    }
};

TTextSegment seg(const QString& text, TColor color = clBlack, TColor bk = clWhite,
                 TFontStyles style = 0, bool url = false)
{
    return TTextSegment{text, color, bk, style, url};
}

// The style keeps only a pointer to the resolver, so the palette must outlive it; the tests
// declare the palette first.
TExportStyle courier(const TColorResolver* r)
{
    TExportStyle s;
    s.Font.Name = QStringLiteral("Courier New");
    s.Font.Size = 10;
    s.BkColor = clWindow;
    s.Resolver = r;
    return s;
}

} // namespace

// A FONT element stays open until a segment with other attributes arrives. That is why the line
// break after " x" stands before its closing tag, and why the closing tag opens the next line of
// the file.
TEST(HtmlExport, TwoLineDocument)
{
    FixedPalette palette;
    FakeSource src;
    src.lines = {{seg("begin", clGreen, clWindow, fsBold), seg(" x")}, {seg("end", clGreen, clWindow, fsBold)}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.html"));
    ASSERT_TRUE(SaveToHTML(src, courier(&palette), path, false));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray expected =
        "<HTML>\r\n"
        "<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></HEAD>\r\n"
        "<BODY bgColor=#FFFFFF LINK=#0000FF VLINK=#0000FF ALINK=#0000FF>\r\n"
        "<PRE>\r\n"
        "<FONT style=\"font-family:Courier New;\">\r\n"
        "<FONT style=\"background-color: #FFFFFF;color:#008000;font-weight:bold;\">begin</FONT>"
        "<FONT style=\"background-color: #FFFFFF;color:#000000;\"> x\r\n"
        "</FONT><FONT style=\"background-color: #FFFFFF;color:#008000;font-weight:bold;\">end\r\n"
        "</FONT>\r\n"
        "</FONT>\r\n"
        "</PRE>\r\n"
        "</BODY>\r\n"
        "</HTML>\r\n";
    EXPECT_EQ(f.readAll(), expected);
    // The directory "no" does not exist, so the file cannot be created and the function returns
    // false.
    EXPECT_FALSE(SaveToHTML(src, courier(&palette), dir.filePath(QStringLiteral("no/a.html")), false));
}

TEST(HtmlExport, SegmentsEscapeTextLinksAndFontNames)
{
    // The sink appends to the last string of the list, so the list starts with one empty string to
    // write into.
    QStringList html{QString()};
    THtmlSegmentSink sink(html, nullptr);
    sink.AddSegment(seg("a<b"));
    // Same colours and style as the segment before, so the text joins the open FONT element; the
    // empty segment that follows leaves no trace at all.
    sink.AddSegment(seg("&\"c\""));
    sink.AddSegment(seg(""));
    // The address appears twice, in the href and as the visible text, and both must be escaped, or
    // its quote would end the attribute and its tag would become markup.
    sink.AddSegment(seg("http://x/?a=1&b=\"><script>", clBlue, clWhite, fsUnderline, true));
    EXPECT_EQ(html[0], QStringLiteral(
        "<FONT style=\"background-color: #FFFFFF;color:#000000;\">a&lt;b&amp;&quot;c&quot;"
        "</FONT><FONT style=\"background-color: #FFFFFF;color:#0000FF;text-decoration:underline;\">"
        "<a href=\"http://x/?a=1&amp;b=&quot;&gt;&lt;script&gt;\">http://x/?a=1&amp;b=&quot;&gt;&lt;script&gt;</a>"));

    // With no string in the list there is nothing to append to, and the sink adds none itself.
    QStringList none;
    THtmlSegmentSink quiet(none, nullptr);
    quiet.AddSegment(seg("x"));
    EXPECT_TRUE(none.isEmpty());

    FakeSource src;
    TExportStyle style;
    style.Font.Name = QStringLiteral("A\"B<C>");
    const QStringList doc = BuildHTML(src, style, true, -1, -1, true);
    EXPECT_EQ(doc, (QStringList{"<PRE>", "<FONT style=\"font-family:A&quot;B&lt;C&gt;; font-size:8\">",
                                "</FONT>", "</PRE>"}));
}

TEST(HtmlExport, LineRangeIsOrdered)
{
    FakeSource src;
    src.lines = {{seg("a")}, {seg("b")}, {seg("c")}};
    const QStringList doc = BuildHTML(src, TExportStyle(), false, 2, 1, true);
    ASSERT_EQ(doc.size(), 2 + 2 + 3);
    EXPECT_TRUE(doc[2].endsWith(u'b'));
    EXPECT_EQ(doc[3], QStringLiteral("c"));
}

TEST(HtmlExport, ClipboardHeaderOffsets)
{
    const QStringList doc{QStringLiteral("<PRE>"), QStringLiteral("x")};  // 10 bytes with CR LF
    const THtmlClipboard c = HTMLClipboardData(doc);
    EXPECT_EQ(c.Text, QStringLiteral("<PRE>\r\nx\r\n"));
    // The header is 97 bytes long and the fragment starts at 269. Its 10 bytes end at 279, and the
    // 32 bytes of closing markup bring the total to 311.
    EXPECT_TRUE(c.Html.startsWith("Version:1.0\r\nStartHTML:00000097\r\nEndHTML:00000311\r\n"
                                  "StartFragment:00000269\r\nEndFragment:00000279\r\n"
                                  "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">"));
    EXPECT_EQ(c.Html.indexOf("<!DOCTYPE"), 97);
    EXPECT_EQ(c.Html.mid(269, 10), QByteArray("<PRE>\r\nx\r\n"));
    EXPECT_EQ(c.Html.size(), 311);
    EXPECT_TRUE(c.Html.endsWith("<!--EndFragment--></body></html>"));

    // Offsets count UTF-8 bytes.
    const THtmlClipboard u = HTMLClipboardData({QString(QChar(0x20AC))});
    EXPECT_TRUE(u.Html.contains("EndFragment:00000274"));
}

TEST(RtfExport, DocumentFromSegments)
{
    FixedPalette palette;
    FakeSource src;
    src.lines = {{seg("begin", clGreen, clWindow, fsBold), seg("{x}", clBlack, clNone)},
                 {seg("www.a.com", clBlack, clWhite, 0, true)}};
    TExportStyle style = courier(&palette);
    style.Color = clWindow;
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    ASSERT_TRUE(SaveToRTFStream(src, style, &buf, false));
    // The stream is rewound after writing, so the caller can read from it straight away.
    EXPECT_EQ(buf.pos(), 0);
    const QString text = QString::fromLatin1(buf.data());
    // The colour table reads black 0, white 1, green 2, blue 3, and the numbers after \cf and
    // \highlight point into it. \fs counts half points, so size 10 becomes \fs20. The clNone
    // segment gets the document's white background, and the link turns blue and underlined
    // although its segment is plain black.
    EXPECT_EQ(text, QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil Courier New;}}"
        "{\\colortbl \\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red0\\green128\\blue0;"
        "\\red0\\green0\\blue255;}\\viewkind4\\uc1"
        "\\f0\\fs20\\cf0\\highlight1\\cf2\\b begin\\highlight1\\cf0\\b0 \\{x\\}\\par"
        "\\highlight0{\\field{\\*\\fldinst {\\rtlch \\af0\\afs20\\ltrch \\f0\\fs20  HYPERLINK "
        "\"www.a.com\" }}{\\fldrslt {\\rtlch \\af0\\afs20 \\ltrch \\f0\\fs20\\ul\\cf3 www.a.com}}}"
        "\\highlight1\\par\\par}"));

    QTemporaryDir dir;
    EXPECT_TRUE(SaveToRTF(src, style, dir.filePath(QStringLiteral("a.rtf")), false));
    EXPECT_FALSE(SaveToRTF(src, style, dir.filePath(QStringLiteral("no/a.rtf")), false));
}
