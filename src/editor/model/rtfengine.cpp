/*
 * Builds an RTF document by appending pieces to one growing body, FText. Formatting, text, table
 * and bullet methods pass their pieces through AddCode, which escapes text and keeps control words
 * apart from it; links, pictures and merged RTF are complete when made and go into FText directly.
 * Fonts and colours are entered in FFontTable and FColorTable as pieces refer to them, and the
 * pieces carry only their index. GetText sets both tables before the body, so it can be called at
 * any stage of building and gives a whole document each time.
 */
#include "editor/model/rtfengine.h"
#include "platform/files/atomic_write.h"

#include "editor/model/htmltortf.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"

#include <QIODevice>
#include <cmath>

namespace editor {

namespace {

// Changes only a to z, so font names compare the same way in every locale and accented letters
// must match exactly.
QString asciiUpper(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return r;
}

// Used in the table's first row definition and again at each row end, so both describe the same
// borders.
const QLatin1String kBorderWords(
    "\\clbrdrl\\brdrw10\\brdrs\\brdrcf0\\clbrdrt\\brdrw10\\brdrs\\brdrcf0"
    "\\clbrdrr\\brdrw10\\brdrs\\brdrcf0\\clbrdrb\\brdrw10\\brdrs\\brdrcf0");

// Writes the lowest byte first, two hex digits a byte: 150 in 2 bytes becomes 9600.
void appendHexLE(QString& out, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += QStringLiteral("%1").arg((v >> (8 * i)) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The picture cut to at most 150 pixels a side, stretched by nearest pixels.
TPixelBuffer fitPicture(const TPixelBuffer& pic)
{
    // Each side is capped on its own, so the proportions can change: 300 x 100 becomes 150 x 100.
    // Column 149 then reads source column 149 * 300 / 150 = 298. The products are 64-bit so that a
    // large picture doesn't overflow them.
    const int w = qMin(pic.Width, 150), h = qMin(pic.Height, 150);
    if (w == pic.Width && h == pic.Height)
        return pic;
    TPixelBuffer out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.SetPixel(x, y, pic.Pixel(int(qint64(x) * pic.Width / w), int(qint64(y) * pic.Height / h)));
    return out;
}

// A BMP file of the picture: 24 bits a pixel, rows bottom-up, each padded
// to 4 bytes.
QByteArray bmpFile(const TPixelBuffer& pic)
{
    // Rounds the row up to a multiple of 4: 5 pixels take 15 bytes, (15 + 3) & ~3 gives 16, and
    // one zero byte is added after each row.
    const int stride = (pic.Width * 3 + 3) & ~3;
    const quint32 imageSize = quint32(stride) * quint32(pic.Height);
    const quint32 fileSize = 14 + 40 + imageSize;
    QByteArray b;
    b.reserve(int(fileSize));
    auto put = [&b](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    b.append("BM");
    put(fileSize, 4);
    put(0, 4);
    // The pixels start at byte 54, after the 14-byte file header and the 40-byte info header that
    // begins with the next value.
    put(54, 4);
    put(40, 4);
    put(quint32(pic.Width), 4);
    put(quint32(pic.Height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(imageSize, 4);
    put(0, 4);
    put(0, 4);
    put(0, 4);
    put(0, 4);
    for (int y = pic.Height - 1; y >= 0; --y) {
        for (int x = 0; x < pic.Width; ++x) {
            const quint32 p = pic.Pixel(x, y);
            // BMP stores blue, green, red, which is the low byte of 0xAARRGGBB first. Alpha is
            // dropped.
            b.append(char(p & 0xFF));
            b.append(char((p >> 8) & 0xFF));
            b.append(char((p >> 16) & 0xFF));
        }
        for (int i = pic.Width * 3; i < stride; ++i)
            b.append('\0');
    }
    return b;
}

} // namespace

// ---------------------------------------------------------------- tables

int TFontTable::IndexOf(const QString& faceName) const
{
    const QString key = asciiUpper(faceName);
    for (int i = 0; i < FFonts.size(); ++i)
        if (asciiUpper(FFonts[i]) == key)
            return i;
    return -1;
}

QString TFontTable::AddFont(const QString& faceName)
{
    // The spelling added first stays in the table: "ARIAL" after "Arial" returns the code of the
    // existing entry. Entries are never removed or moved, so codes already written into the body
    // stay valid.
    int i = IndexOf(faceName);
    if (i < 0) {
        FFonts.append(faceName);
        i = int(FFonts.size()) - 1;
    }
    return Code(i);
}

QString TFontTable::Text() const
{
    if (FFonts.isEmpty())
        return QString();
    QString s = QStringLiteral("{\\fonttbl");
    for (int i = 0; i < FFonts.size(); ++i)
        s += u'{' + Code(i) + QLatin1String("\\fnil ") + TRTFEngine::EscapeText(FFonts[i]) +
             QLatin1String(";}");
    return s + u'}';
}

int TColorTable::AddColor(TColor color)
{
    // Resolving to RGB before the search lets a system colour and an equal plain colour share one
    // number. The key and the value are appended together, so an index means the same colour in
    // both lists.
    const TColor rgb = ColorToRGB(color, FResolver);
    const QString key = ColorToString(rgb);
    int i = int(FColors.indexOf(key));
    if (i < 0) {
        FColors.append(key);
        FValues.append(rgb);
        i = int(FColors.size()) - 1;
    }
    return i;
}

QString TColorTable::Text() const
{
    if (FValues.isEmpty())
        return QString();
    // No empty entry is written first, so number 0 is the first colour added, matching the index
    // AddColor returns.
    QString s = QStringLiteral("{\\colortbl ");
    for (TColor c : FValues)
        s += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
    return s + u'}';
}

// ---------------------------------------------------------------- engine

TRTFEngine::TRTFEngine(const TColorResolver* resolver) : FResolver(resolver), FColorTable(resolver) {}

QString TRTFEngine::EscapeText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'{': out += QLatin1String("\\{"); break;
        case u'}': out += QLatin1String("\\}"); break;
        case u'\r': out += QLatin1String("\\par "); break;
        case u'\n': break;
        default:
            if (u > 255)  // \u takes a signed 16-bit value
                out += QStringLiteral("\\u%1G").arg(u > 32767 ? int(u) - 65536 : int(u));
            else
                out += c;
        }
    }
    return out;
}

void TRTFEngine::AddCode(QString piece, Kind kind)
{
    // Only text is escaped; the other kinds are RTF already and would lose their backslashes'
    // meaning.
    if (kind == kText)
        piece = EscapeText(piece);
    // The first alignment on a new line starts with \pard, clearing the paragraph settings carried
    // over from the line before. It must come before the alignment word, which it would otherwise
    // reset.
    if (kind == kAlignment && FNewLine)
        piece.prepend(QLatin1String("\\pard"));
    if (kind == kText && FIsPreviouseKW)
        piece.prepend(u' ');
    FText += piece;
    // A next-bullet piece ends in a closing brace, which already ends its control word, so text
    // after it needs no blank.
    FIsPreviouseKW = !(kind == kText || kind == kNextBullet);
    // Any piece other than a line end means the line has begun, so a later alignment on it gets no
    // \pard.
    if (kind != kNewLine)
        FNewLine = false;
}

void TRTFEngine::AddBold(bool value)
{
    // The code is written even when the value is unchanged. FBold serves the getter alone and does
    // not steer output; the same holds for italic, underline and strikeout.
    AddCode(value ? QStringLiteral("\\b") : QStringLiteral("\\b0"), kControl);
    FBold = value;
}

void TRTFEngine::AddItalic(bool value)
{
    AddCode(value ? QStringLiteral("\\i") : QStringLiteral("\\i0"), kControl);
    FItalic = value;
}

void TRTFEngine::AddUnderLine(bool value)
{
    AddCode(value ? QStringLiteral("\\ul") : QStringLiteral("\\ulnone"), kControl);
    FUnderLine = value;
}

void TRTFEngine::AddStrikeOut(bool value)
{
    AddCode(value ? QStringLiteral("\\strike") : QStringLiteral("\\strike0"), kControl);
    FStrikeOut = value;
}

void TRTFEngine::AddFontSize(int halfPoints)
{
    // RTF counts font sizes in half points, so 12 points are passed as 24.
    AddCode(QStringLiteral("\\fs%1").arg(halfPoints), kControl);
    FFontSize = halfPoints;
}

void TRTFEngine::AddForeColor(TColor color)
{
    // The body gets the table number, while the getter returns the colour as passed, unresolved.
    AddCode(QStringLiteral("\\cf%1").arg(FColorTable.AddColor(color)), kControl);
    FForeColor = color;
}

void TRTFEngine::AddHighLightColor(TColor color)
{
    // clNone switches highlighting off and must not reach the colour table, where it would be
    // entered as a colour.
    if (color == clNone)
        AddCode(QStringLiteral("\\highlight0"), kControl);
    else
        AddCode(QStringLiteral("\\highlight%1").arg(FColorTable.AddColor(color)), kControl);
    FHighLightColor = color;
}

void TRTFEngine::AddHAlignment(int align)
{
    // An unknown value writes nothing but is still stored.
    switch (align) {
    case taLeftJustify: AddCode(QStringLiteral("\\ql"), kAlignment); break;
    case taRightJustify: AddCode(QStringLiteral("\\qr"), kAlignment); break;
    case taCenter: AddCode(QStringLiteral("\\qc"), kAlignment); break;
    default: break;
    }
    FHAlignment = align;
}

void TRTFEngine::AddFontName(const QString& fontName)
{
    AddCode(FFontTable.AddFont(fontName), kControl);
}

void TRTFEngine::AddParagraph(int leftIndent) { AddCode(QStringLiteral("\\li%1").arg(leftIndent), kControl); }
void TRTFEngine::AddTab() { AddCode(QStringLiteral("\\tab"), kControl); }
void TRTFEngine::AddPageBreak() { AddCode(QStringLiteral("\\par\\page "), kControl); }
void TRTFEngine::AddNormalScript() { AddCode(QStringLiteral("\\up0\\nosupersub"), kControl); }
void TRTFEngine::AddSubScript() { AddCode(QStringLiteral("\\sub\\dn4"), kControl); }
void TRTFEngine::AddSuperScript() { AddCode(QStringLiteral("\\super\\up4"), kControl); }

void TRTFEngine::AddText(const QString& text) { AddCode(text, kText); }

void TRTFEngine::AddNewLine()
{
    // Inside a list a line end starts the next item. FNewLine stays false on this path, so an
    // alignment in the new item brings no \pard, which would drop the list's indents.
    if (FStartBullet) {
        NextBullet();
        return;
    }
    AddCode(QStringLiteral("\\par"), kNewLine);
    // Set after AddCode, which leaves the flag alone for this kind, so that the next alignment
    // starts with \pard.
    FNewLine = true;
}

void TRTFEngine::AddHyperLink(const QString& link, const QString& text, const TFontSpec& font)
{
    // Adding the font first guarantees that the index looked up next is not -1.
    FFontTable.AddFont(font.Name);
    const int f = FFontTable.IndexOf(font.Name);
    const int c = FColorTable.AddColor(font.Color);
    const int s = font.Size * 2;
    // The target sits inside a quoted field argument: a quote would end it.
    QString target = EscapeText(link);
    target.replace(u'"', QLatin1String("%22"));
    // All values go into one arg call, which replaces the markers in a single pass. With chained
    // calls, a %22 in the target or a percent sign and digits in a link could be taken for a
    // marker.
    FText += QStringLiteral("{\\field{\\*\\fldinst {\\rtlch \\af%1\\afs%2\\ltrch \\f%1\\fs%2"
                            "  HYPERLINK \"%3\" }}{\\fldrslt {\\rtlch \\af%1\\afs%2 \\ltrch \\f%1"
                            "\\fs%2\\ul\\cf%4 %5}}}")
                 .arg(QString::number(f), QString::number(s), target, QString::number(c), EscapeText(text));
}

QString TRTFEngine::AddPicture(const TPixelBuffer& picture)
{
    // Pixel does no bounds check, so a buffer with fewer entries than its size claims is refused
    // here. Nothing is appended then, and the result is empty.
    if (picture.IsEmpty() || picture.Pixels.size() < size_t(picture.Width) * size_t(picture.Height))
        return QString();
    const TPixelBuffer bmp = fitPicture(picture);
    const QByteArray file = bmpFile(bmp);
    const quint32 w = quint32(bmp.Width), h = quint32(bmp.Height);
    // A size in 16-bit words. The file size includes 14 header bytes that are cut off below; those
    // 7 words plus 7 cover the 14 words from this size field up to the bitmap data. A 2 x 2
    // picture has a 70-byte file, so n is 35 + 7 = 42.
    const quint32 n = quint32(file.size()) / 2 + 7;

    QString header = QStringLiteral("010009000003");
    // The metafile's total size in words: the fixed pieces around the bitmap record, including the
    // closing one, add up to 36.
    appendHexLE(header, n + 36, 4);
    header += QLatin1String("0000");
    appendHexLE(header, n, 4);
    header += QLatin1String("0000050000000b0200000000050000000c02");
    appendHexLE(header, h, 2);
    appendHexLE(header, w, 2);
    header += QLatin1String("05000000090200000000050000000102ffffff000400000007010300");
    appendHexLE(header, n, 4);
    header += QLatin1String("430f2000cc000000");
    appendHexLE(header, h, 2);
    appendHexLE(header, w, 2);
    header += QLatin1String("00000000");
    appendHexLE(header, h, 2);
    appendHexLE(header, w, 2);
    header += QLatin1String("00000000");

    QString s = QStringLiteral("{\\sb0\\li0\\sl0\\slmult0 {\\pict\\wmetafile8\\picw%1\\pich%2"
                               "\\picbmp\\picbpp4\r\n")
                    .arg(rtl::Round(double(w) * 25.3))
                    .arg(rtl::Round(double(h) * 25.3));
    s += header + QLatin1String("\r\n");
    // Skips the 14-byte BMP file header, as the metafile record holds only the info header and the
    // pixels. The hex is broken into lines of 128 digits, or 64 bytes.
    const QByteArray dib = file.mid(14).toHex().toUpper();
    for (qsizetype i = 0; i < dib.size(); i += 128)
        s += QLatin1String(dib.mid(i, 128)) + QLatin1String("\r\n");
    s += QLatin1String("030000000000}}\r\n");
    FText += s;
    return s;
}

// ---------------------------------------------------------------- tables

QString TRTFEngine::BorderWords() const { return kBorderWords; }

void TRTFEngine::StartTable(int align, bool withBorders)
{
    // The state is reset before the alignment is checked, so an unknown alignment still opens a
    // table, without its row definition. AddColumn calls must follow, because the old columns are
    // gone.
    FStartTable = true;
    FTableWidth = 0;
    FTotalCol = 0;
    FColColorList.clear();
    FTableAlignment = align;
    FWithBorders = withBorders;
    QString s;
    switch (align) {
    case taLeftJustify: s = QStringLiteral("\\trql"); break;
    case taRightJustify: s = QStringLiteral("\\trqr"); break;
    case taCenter: s = QStringLiteral("\\trqc"); break;
    default: return;
    }
    s.prepend(QLatin1String("\\trowd\\trgaph108\\trleft-108"));
    if (withBorders)
        s += BorderWords() + u' ';
    AddCode(s, kTable);
}

void TRTFEngine::AddColumn(int colWidth)
{
    // \cellx takes the right edge of the cell, not its width, so widths are summed: 1000 and 2000
    // give \cellx1000 and \cellx3000. White in the column list means no shading.
    FTableWidth += colWidth;
    ++FTotalCol;
    FColColorList.append({clWhite, FTableWidth});
    AddCode(QStringLiteral("\\cellx%1").arg(FTableWidth), kColumn);
}

void TRTFEngine::StartRow()
{
    FStartRow = true;
    FCurrentCol = 0;
    // Colours belong to one row. Without this reset the shading of the last row would carry over.
    for (Column& c : FColColorList)
        c.color = clWhite;
    AddCode(QStringLiteral("\\pard\\intbl "), kRowStart);
}

void TRTFEngine::NextCell()
{
    ++FCurrentCol;
    AddCode(QStringLiteral("\\cell "), kCell);
}

void TRTFEngine::AddCellColor(TColor color)
{
    // Colours the cell now being filled. Calls outside a row or past the last column are ignored.
    if (FStartRow && FCurrentCol >= 0 && FCurrentCol < FColColorList.size())
        FColColorList[FCurrentCol].color = color;
}

void TRTFEngine::EndRow()
{
    // Makes EndRow harmless without an open row, which lets AddRow call it before the first row
    // too.
    if (!FStartRow)
        return;
    QString s;
    // Closes the cells not yet ended, so that the row has one \cell for each column: with 3
    // columns and NextCell called twice, one more is written.
    for (int i = FCurrentCol; i < FTotalCol; ++i)
        s += QLatin1String(" \\cell");
    // The row definition is repeated after the cells because their colours are known only now; the
    // one from StartTable has no shading.
    s += QLatin1String("\\pard \\intbl {\\rtlch \\af0 \\ltrch \\trowd \\ltrrow \\ts15\\trgaph108\\trleft-108");
    switch (FTableAlignment) {
    case taLeftJustify: s += QLatin1String("\\trql"); break;
    case taRightJustify: s += QLatin1String("\\trqr"); break;
    case taCenter: s += QLatin1String("\\trqc"); break;
    default: break;
    }
    if (FWithBorders)
        s += BorderWords();
    for (const Column& c : FColColorList) {
        // The shading words must come before the \cellx of their cell, since \cellx ends that
        // cell's definition.
        if (!(c.color == clWhite)) {
            const int n = FColorTable.AddColor(c.color);
            s += QStringLiteral("\\clcfpat%1\\clshdng10000\\clcfpatraw%1\\clshdngraw10000 ").arg(n);
        }
        s += QStringLiteral(" \\cellx%1").arg(c.rightEdge);
        if (FWithBorders)
            s += BorderWords();
    }
    s += QLatin1String("\\row }");
    AddCode(s, kControl);
    FStartRow = false;
    FCurrentCol = -1;
}

void TRTFEngine::AddRow()
{
    EndRow();
    StartRow();
}

void TRTFEngine::EndTable()
{
    if (!FStartTable)
        return;
    // Does not end an open row, so EndRow has to be called first. \pard takes the following text
    // out of the table.
    AddCode(QStringLiteral("\\pard\\par"), kTable);
    FStartTable = false;
}

void TRTFEngine::ReDefColWidth()
{
    // Starts the definition again with the same alignment and borders. The column list is emptied,
    // so the new widths are then given through AddColumn.
    if (FStartTable)
        StartTable(FTableAlignment, FWithBorders);
}

// ---------------------------------------------------------------- bullets

void TRTFEngine::StartBullet(const QString& fontName, int charNo)
{
    // A second call within a list is ignored and the first font and character stay. Lists don't
    // nest.
    if (FStartBullet || fontName.isEmpty())
        return;
    FBulletFont = FFontTable.AddFont(fontName);
    const int p = FFontTable.IndexOf(fontName);
    // charNo becomes the second hex digit after B: 7 gives \'B7. The font appears twice, as a full
    // \f code in the visible marker and as a bare number after \pnf.
    AddCode(QStringLiteral("\\pard{\\pntext%1\\'B%2\\tab}{\\*\\pn\\pnlvlblt\\pnf%3\\pnindent0"
                           "{\\pntxtb\\'B%2}}\\ltrpar\\fi-720\\li720")
                .arg(FBulletFont)
                .arg(charNo)
                .arg(p),
            kBullet);
    FStartBullet = true;
    FBulletChar = charNo;
}

void TRTFEngine::NextBullet()
{
    if (!FStartBullet)
        return;
    // Each item carries its own visible marker, so the font code and character from StartBullet
    // are repeated.
    AddCode(QStringLiteral("\\par {\\pntext%1\\'B%2\\tab}").arg(FBulletFont).arg(FBulletChar), kNextBullet);
}

void TRTFEngine::EndBullet()
{
    if (!FStartBullet)
        return;
    // \pard clears the hanging indent and bullet settings, which would otherwise apply to the text
    // after the list.
    AddCode(QStringLiteral("\\par\\pard\\ltrpar"), kBullet);
    FStartBullet = false;
}

// ---------------------------------------------------------------- merging

void TRTFEngine::AddRTF(const QString& rtf)
{
    // Fonts of the merged text, in the order they are read.
    QStringList fonts;
    // Takes the names from the font table. A name's place in the list is used as its number in the
    // merged text, so the entries are expected to be numbered from 0 in order.
    const qsizetype ft = rtf.indexOf(QLatin1String("{\\fonttbl"));
    if (ft >= 0) {
        QString t = rtf.mid(ft + 9);
        qsizetype i = 0;
        while (i < t.size() && t[i] == u' ')
            ++i;
        t = t.mid(i);
        const qsizetype end = t.indexOf(QLatin1String(";}}"));
        if (t.startsWith(u'{') && end >= 0) {
            const QString table = t.left(end + 2);
            for (const QString& entry : table.split(QLatin1String(";}"), Qt::SkipEmptyParts)) {
                // The name follows the first blank after the last control word: "{\f0\fnil Arial"
                // gives "Arial".
                const qsizetype lastWord = entry.lastIndexOf(u'\\');
                const qsizetype blank = entry.indexOf(u' ', qMax<qsizetype>(0, lastWord));
                if (blank < 0)
                    continue;
                fonts.append(entry.mid(blank + 1));
            }
        }
    }
    // Colours of the merged text.
    QList<TColor> colors;
    const qsizetype ct = rtf.indexOf(QLatin1String("{\\colortbl"));
    if (ct >= 0) {
        QString t = rtf.mid(ct + 10);
        const qsizetype close = t.indexOf(u'}');
        if (close >= 0)
            t = t.left(close);
        auto trimLeft = [](QString& s) {
            qsizetype i = 0;
            while (i < s.size() && s[i] == u' ')
                ++i;
            s.remove(0, i);
        };
        trimLeft(t);
        // A leading semicolon is an empty entry 0, the default colour. Black takes its place so
        // that the colours after it keep their numbers.
        if (t.startsWith(u';')) {
            t.remove(0, 1);
            colors.append(clBlack);
        }
        trimLeft(t);
        const qsizetype bs = t.indexOf(u'\\');
        t = bs >= 0 ? t.mid(bs) : QString();
        auto component = [](const QString& entry, QLatin1String name) {
            const qsizetype p = entry.indexOf(name);
            if (p < 0)
                return 0;
            int v = 0;
            // The remainder keeps the value within 0 to 255 and stops long digit runs from
            // overflowing. A missing component counts as 0.
            for (qsizetype i = p + name.size(); i < entry.size() && entry[i].isDigit(); ++i)
                v = (v * 10 + entry[i].digitValue()) % 256;
            return v;
        };
        qsizetype pos = 0;
        while (pos < t.size()) {
            const qsizetype semi = t.indexOf(u';', pos);
            if (semi < 0)
                break;
            const QString entry = t.mid(pos, semi - pos + 1);
            colors.append(TColor::fromRgb(component(entry, QLatin1String("\\red")),
                                          component(entry, QLatin1String("\\green")),
                                          component(entry, QLatin1String("\\blue"))));
            pos = semi + 1;
        }
    }

    // Control words copied unchanged, as they refer to no font or colour number. Any other word is
    // renumbered, copied or dropped in endWord.
    static const char* const kept[] = {
        "\\pard", "\\ql", "\\qc", "\\qr", "\\par", "\\tab", "\\b", "\\b0", "\\i", "\\i0", "\\ul",
        "\\ulnone", "\\highlight0", "\\strike", "\\strike0", "\\ltrpar", "\\pntext", "\\pnlvlblt",
        "\\pnindent0", "\\pntxtb", "\\'B7", "\\*", "\\pn", "\\up0", "\\dn4", "\\up4", "\\page",
        "\\li720", "\\fi-720"};

    QString body = rtf;
    if (rtf.contains(QLatin1String("{\\rtf1")) && rtf.contains(QLatin1String("\\viewkind"))) {
        // For a whole document the body starts after \viewkind and its digit, 10 characters, which
        // leaves out the header and tables. The last brace closes that document and would end this
        // one early if copied. Text without both marks is taken whole as a body.
        body = rtf.mid(rtf.indexOf(QLatin1String("\\viewkind")) + 10);
        if (body.startsWith(QLatin1String("\\uc1")))
            body.remove(0, 4);
        const qsizetype lastBrace = body.lastIndexOf(u'}');
        if (lastBrace >= 0)
            body.truncate(lastBrace);
    }

    QString out;
    QString w;
    // Handles the control word collected in w, backslash included, and empties w. The loop below
    // calls it at a blank, a backslash or a brace, before that character is dealt with.
    auto endWord = [&]() {
        if (w.isEmpty())
            return;
        const QString word = w;
        w.clear();
        for (const char* k : kept) {
            if (word == QLatin1String(k)) {
                // Inside a table \pard would cancel \intbl and take the paragraph out of its cell.
                if (word == QLatin1String("\\pard") && FStartTable)
                    return;
                out += word;
                return;
            }
        }
        // Splits the word into name and number: \cf2 gives "\cf" and "2".
        qsizetype d = 0;
        while (d < word.size() && !word[d].isDigit())
            ++d;
        qsizetype e = d;
        while (e < word.size() && word[e].isDigit())
            ++e;
        if (e < word.size())
            return;  // something follows the number
        const QString name = word.left(d);
        const QString digits = word.mid(d);
        bool hasNumber = !digits.isEmpty();
        const int n = hasNumber ? digits.toInt() : -1;
        if (name == QLatin1String("\\cf") || name == QLatin1String("\\highlight")) {
            // The number is looked up in the merged text's colours and replaced by this
            // document's: if its colour 2 is entry 0 here, \cf2 becomes \cf0. A number outside the
            // list drops the word.
            if (hasNumber && n >= 0 && n < colors.size())
                out += name + QString::number(FColorTable.AddColor(colors[n]));
        } else if (name == QLatin1String("\\f")) {
            // AddFont returns the whole code, "\f" included, so the name is not written again.
            if (hasNumber && n >= 0 && n < fonts.size())
                out += FFontTable.AddFont(fonts[n]);
        } else if (name == QLatin1String("\\pnf")) {
            if (hasNumber && n >= 0 && n < fonts.size()) {
                // \pnf needs the bare index, and the font must be in the table before it is looked
                // up.
                FFontTable.AddFont(fonts[n]);
                out += name + QString::number(FFontTable.IndexOf(fonts[n]));
            }
        } else if (name == QLatin1String("\\fs") || name == QLatin1String("\\li") ||
                   name == QLatin1String("\\fi-")) {
            out += word;
        }
    };
    for (QChar c : body) {
        if (c == u' ') {
            endWord();
            out += c;
        } else if (c == u'\\') {
            endWord();
            w = QStringLiteral("\\");
        } else if (c == u'{' || c == u'}') {
            endWord();
            // Braces are copied so that groups keep their limits and formatting inside them ends
            // where it did.
            out += c;
        } else if (!w.isEmpty()) {
            w += c;
        } else {
            out += c;
        }
    }
    // Appended without AddCode, because escaping would turn the RTF into visible text.
    FText += out;
}

void TRTFEngine::AddHTML(const QString& html)
{
    // The font the conversion starts from. The converter writes through this engine's own methods,
    // so its fonts and colours land in the same tables.
    TFontSpec base;
    base.Name = QStringLiteral("Tahoma");
    base.Size = 8;
    base.Color = clWindowText;
    HTMLToRTF(html, FImages, base, *this);
}

// ---------------------------------------------------------------- output

QString TRTFEngine::GetText() const
{
    return QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033") + FFontTable.Text() +
           FColorTable.Text() + QLatin1String("\\viewkind4\\uc1") + FText + QLatin1String("\\par}");
}

void TRTFEngine::GetBuffer(QString& buffer, QString& fontTable, QString& colorTable) const
{
    buffer = FText;
    fontTable = FFontTable.Text();
    colorTable = FColorTable.Text();
}

void TRTFEngine::SaveToFile(const QString& fileName) const
{
    // Escaped text has no characters above 255 left, so it fits into single bytes.
    const QByteArray bytes = (GetText() + QLatin1String("\r\n")).toLatin1();
    if (!files::WriteAtomically(fileName, bytes))
        throw EInOutError(QStringLiteral("Cannot Create ") + fileName, 0);
}

void TRTFEngine::SaveToStream(QIODevice* stream) const
{
    // A null stream is ignored. Unlike SaveToFile, no line end is added after the document.
    if (!stream)
        return;
    stream->write(GetText().toLatin1());
}

} // namespace editor
