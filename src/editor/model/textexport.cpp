/*
 * Exports editor lines as HTML or RTF to a file, a stream or clipboard data. The source pushes
 * coloured segments line by line into a sink, which either appends markup to the last string of a
 * list or drives the RTF engine. Both sinks carry formatting over from one segment to the next and
 * write a change only where needed, so segments must arrive in order. The save functions render
 * the whole document in memory before writing it out.
 */
#include "editor/model/textexport.h"
#include "platform/files/atomic_write.h"

#include "editor/model/rtfengine.h"

#include <QIODevice>

namespace editor {

QString ColorToHTMLHex(TColor color, const TColorResolver* resolver)
{
    const TColor c = ColorToRGB(color, resolver);
    // Each component is padded to two digits, so red 255, green 128, blue 0 gives "#FF8000" and a
    // zero component keeps its place.
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString HtmlEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Each character is replaced once, in a single pass, so the ampersands written here are not
    // escaped again. Text that already reads "&lt;" becomes "&amp;lt;" and shows as typed.
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------- HTML

void THtmlSegmentSink::AddSegment(const TTextSegment& segment)
{
    // The text goes onto the list's last string, so there must be one. Empty segments are dropped
    // before they can open a tag.
    if (FHtml.isEmpty() || segment.Text.isEmpty())
        return;
    QString text = HtmlEscape(segment.Text);
    // The escaped text serves as both target and label; escaped double quotes keep it inside the
    // attribute.
    if (segment.URL)
        text = QLatin1String("<a href=\"") + text + QLatin1String("\">") + text + QLatin1String("</a>");
    QString style;
    if (segment.Style & fsBold)
        style += QLatin1String("font-weight:bold;");
    if (segment.Style & fsItalic)
        style += QLatin1String("font-style:italic;");
    if (segment.Style & fsUnderline)
        style += QLatin1String("text-decoration:underline;");
    const QString tag = QLatin1String("<FONT style=\"background-color: ") +
                        ColorToHTMLHex(segment.BkColor, FResolver) + QLatin1String(";color:") +
                        ColorToHTMLHex(segment.Color, FResolver) + u';' + style + QLatin1String("\">");
    QString& last = FHtml.last();
    // The tag text itself is the comparison key. An equal tag adds only text; a different one
    // first closes the open FONT. The last FONT stays open, and BuildHTML closes it.
    if (tag == FHtmlfont)
        last += text;
    else if (!FHtmlfont.isEmpty())
        last += QLatin1String("</FONT>") + tag + text;
    else
        last += tag + text;
    FHtmlfont = tag;
}

namespace {

void lineRange(const TSegmentSource& source, int& from, int& to)
{
    // A start of -1 selects the whole document and ignores the given end. Otherwise reversed
    // bounds are swapped and then clamped: with 10 lines, 7..3 becomes 3..7 and 8..20 becomes
    // 8..9. An empty document or a range past the end leaves from greater than to, which callers
    // must check before rendering.
    if (from == -1) {
        from = 0;
        to = source.LineCount() - 1;
    } else if (from > to) {
        std::swap(from, to);
    }
    from = qMax(from, 0);
    to = qMin(to, source.LineCount() - 1);
}

} // namespace

QStringList BuildHTML(TSegmentSource& source, const TExportStyle& style, bool fixedFonts,
                      int fromLine, int toLine, bool noFrame)
{
    QStringList html;
    const TColorResolver* r = style.Resolver;
    if (!noFrame) {
        const QString link = ColorToHTMLHex(style.UrlStyle.TextColor, r);
        html << QStringLiteral("<HTML>")
             << QStringLiteral("<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; "
                               "charset=utf-8\"></HEAD>")
             << QStringLiteral("<BODY bgColor=%1 LINK=%2 VLINK=%2 ALINK=%2>")
                    .arg(ColorToHTMLHex(style.BkColor, r), link);
    }
    html << QStringLiteral("<PRE>");
    const QString family = HtmlEscape(style.Font.Name);
    // Both values go into one arg call, so a "%2" inside the font name is not taken for the size
    // placeholder.
    if (fixedFonts)
        html << QStringLiteral("<FONT style=\"font-family:%1; font-size:%2\">").arg(family, QString::number(style.Font.Size));
    else
        html << QStringLiteral("<FONT style=\"font-family:%1;\">").arg(family);
    THtmlSegmentSink sink(html, r);
    int from = fromLine, to = toLine;
    lineRange(source, from, to);
    if (from <= to)
        source.RenderLines(from, to, sink);
    // Closes the last segment's FONT, if one was opened; the next line closes the outer one that
    // carries the font family.
    if (!sink.Htmlfont().isEmpty())
        html << QStringLiteral("</FONT>");
    html << QStringLiteral("</FONT>") << QStringLiteral("</PRE>");
    if (!noFrame)
        html << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return html;
}

namespace {

QByteArray documentBytes(const QStringList& html)
{
    QString d;
    for (const QString& line : html)
        d += line + QLatin1String("\r\n");
    // UTF-8 matches the charset declared in the page's META line.
    return d.toUtf8();
}

} // namespace

bool SaveToHTML(TSegmentSource& source, const TExportStyle& style, const QString& fileName,
                bool fixedFonts)
{
    const QByteArray bytes = documentBytes(BuildHTML(source, style, fixedFonts, -1, -1, false));
    return files::WriteAtomically(fileName, bytes);
}

bool SaveToHTMLStream(TSegmentSource& source, const TExportStyle& style, QIODevice* stream,
                      bool fixedFonts)
{
    if (!stream)
        return false;
    const QByteArray bytes = documentBytes(BuildHTML(source, style, fixedFonts, -1, -1, false));
    // Writes at the stream's current position, and a short write counts as failure.
    return stream->write(bytes) == bytes.size();
}

THtmlClipboard HTMLClipboardData(const QStringList& html)
{
    THtmlClipboard out;
    for (const QString& line : html)
        out.Text += line + QLatin1String("\r\n");
    // The header's offsets count bytes, so the text is encoded before any size is taken.
    const QByteArray d = out.Text.toUtf8();
    const QByteArray doctype = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">";
    const QByteArray opening = "<html><head><META http-equiv=Content-Type content=\"text/html; "
                               "charset=utf-8\"></head><body><!--StartFragment-->";
    const QByteArray closing = "<!--EndFragment--></body></html>";
    // Length of the header built below: 13 + 20 + 18 + 24 + 22 bytes for its five lines, line ends
    // included. It holds while each offset fits the eight padded digits, and must change with the
    // header's wording.
    const int startHtml = 97;
    // The fragment starts after the StartFragment comment and ends before the EndFragment one, so
    // it covers exactly the encoded text.
    const int startFragment = startHtml + int(doctype.size() + opening.size());
    const int endFragment = startFragment + int(d.size());
    const int endHtml = endFragment + int(closing.size());
    auto num = [](int v) { return QByteArray::number(v).rightJustified(8, '0'); };
    out.Html = "Version:1.0\r\nStartHTML:" + num(startHtml) + "\r\nEndHTML:" + num(endHtml) +
               "\r\nStartFragment:" + num(startFragment) + "\r\nEndFragment:" + num(endFragment) +
               "\r\n" + doctype + opening + d + closing;
    return out;
}

// ---------------------------------------------------------------- RTF

void TRtfSegmentSink::AddSegment(const TTextSegment& segment)
{
    if (segment.Text.isEmpty())
        return;
    if (segment.URL) {
        TFontSpec font = FStyle.Font;
        font.Style = FStyle.UrlStyle.Style;
        font.Color = FStyle.UrlStyle.TextColor;
        // A link brings its own highlight, so the current one is remembered and put back
        // afterwards. If there was none, nothing is restored, and the next ordinary segment sets
        // its own.
        const TColor remembered = FEngine.HighLightColor();
        if (!(FStyle.UrlStyle.BkColor == clNone))
            FEngine.AddHighLightColor(FStyle.UrlStyle.BkColor);
        else if (!(remembered == clNone))
            FEngine.AddHighLightColor(clNone);
        FEngine.AddHyperLink(segment.Text, segment.Text, font);
        if (!(remembered == clNone))
            FEngine.AddHighLightColor(remembered);
        return;
    }
    FEngine.AddHighLightColor(segment.BkColor == clNone ? FStyle.Color : segment.BkColor);
    FEngine.AddForeColor(segment.Color);
    const bool bold = segment.Style & fsBold, italic = segment.Style & fsItalic,
               underline = segment.Style & fsUnderline;
    // The engine keeps its text attributes between segments, so a switch is sent only when the
    // wanted state differs.
    if (FEngine.Bold() != bold)
        FEngine.AddBold(bold);
    if (FEngine.Italic() != italic)
        FEngine.AddItalic(italic);
    if (FEngine.UnderLine() != underline)
        FEngine.AddUnderLine(underline);
    FEngine.AddText(segment.Text);
}

void TRtfSegmentSink::EndLine() { FEngine.AddNewLine(); }

void BuildRTF(TRTFEngine& engine, TSegmentSource& source, const TExportStyle& style, int fromLine,
              int toLine)
{
    engine.AddFontName(style.Font.Name);
    // RTF gives font sizes in half-points, so a size of 10 is passed as 20.
    engine.AddFontSize(style.Font.Size * 2);
    engine.AddForeColor(style.Font.Color);
    TRtfSegmentSink sink(engine, style);
    int from = fromLine, to = toLine;
    lineRange(source, from, to);
    if (from <= to)
        source.RenderLines(from, to, sink);
}

bool SaveToRTF(TSegmentSource& source, const TExportStyle& style, const QString& fileName, bool)
{
    // An exception derived from std::exception, from rendering or saving, becomes a false result.
    // The stream variant has no such handler and lets it through.
    try {
        TRTFEngine engine(style.Resolver);
        BuildRTF(engine, source, style, -1, -1);
        engine.SaveToFile(fileName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveToRTFStream(TSegmentSource& source, const TExportStyle& style, QIODevice* stream, bool)
{
    if (!stream)
        return false;
    TRTFEngine engine(style.Resolver);
    BuildRTF(engine, source, style, -1, -1);
    // Output starts at the beginning of the stream, and the later seek rewinds it so the caller
    // can read the result at once.
    stream->seek(0);
    // Latin-1 holds nothing above U+00FF, so the engine must already have written other characters
    // as RTF escapes.
    const QByteArray bytes = engine.GetText().toLatin1();
    const bool ok = stream->write(bytes) == bytes.size();
    stream->seek(0);
    return ok;
}

} // namespace editor
