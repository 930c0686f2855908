/*
 * Walks an HTML string from left to right and turns text runs and tags into calls on the RTF
 * engine, with no document tree in between. HTMLToRTF makes a Converter for a single call; its Run
 * first decodes entities and line ends, then alternates between text and tags. Flags set by the
 * tags decide whether a run is sent, dropped or kept back as link text. Nothing is returned: the
 * result is what the engine has gathered.
 */
#include "editor/model/htmltortf.h"

#include "editor/model/pixelbuffer.h"
#include "editor/model/rtfengine.h"

#include <iterator>

namespace editor {

namespace {

// Changes only a to z, so the length stays the same and a position found in the upper-case copy
// also holds in the original.
QString asciiUpper(QString s)
{
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

QString asciiLower(QString s)
{
    for (QChar& c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return s;
}

qsizetype indexOfAscii(const QString& text, const QString& what, qsizetype from = 0)
{
    return asciiUpper(text).indexOf(asciiUpper(what), from);
}

// Replaces every occurrence of what (ignoring ASCII case) by with.
QString replaceAllAscii(QString text, const QString& what, const QString& with)
{
    // The search goes on behind the inserted text, so a replacement is not itself searched again.
    qsizetype p = indexOfAscii(text, what);
    while (p >= 0) {
        text.replace(p, what.size(), with);
        p = indexOfAscii(text, what, p + with.size());
    }
    return text;
}

// The text between the first two quotation marks after name in attrs.
QString attributeValue(const QString& attrs, const QString& upperAttrs, const char* name,
                       bool* found = nullptr)
{
    // The name, which must be given in upper case, is looked up in the upper-case copy, but the
    // value is cut from attrs and keeps its case. found reports the name alone, even when no
    // quoted value follows.
    const qsizetype p = upperAttrs.indexOf(QLatin1String(name));
    if (found)
        *found = p >= 0;
    if (p < 0)
        return QString();
    const qsizetype q1 = attrs.indexOf(u'"', p + qsizetype(qstrlen(name)));
    if (q1 < 0)
        return QString();
    const qsizetype q2 = attrs.indexOf(u'"', q1 + 1);
    if (q2 < 0)
        return QString();
    return attrs.mid(q1 + 1, q2 - q1 - 1);
}

// Reads blanks, a sign and digits and ignores the rest: "12pt" gives 12, text without digits 0.
// Reading stops once the value reaches 100000000, so the result stays below 1000000000 and fits an
// int.
int leadingInteger(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    qint64 v = 0;
    while (i < s.size() && s[i].isDigit() && v < 100000000)
        v = v * 10 + s[i++].digitValue();
    return int(negative ? -v : v);
}

struct NamedHtmlColor {
    const char* name;
    TColor color;
};

// The names must be lower case, because htmlColor lowers the value before comparing.
constexpr NamedHtmlColor kHtmlColors[] = {
    {"clred", clRed}, {"clblack", clBlack}, {"clblue", clBlue}, {"clgreen", clGreen},
    {"claqua", clAqua}, {"clyellow", clYellow}, {"clfuchsia", clFuchsia}, {"clwhite", clWhite},
    {"cllime", clLime}, {"clsilver", clSilver}, {"clgray", clGray}, {"clolive", clOlive},
    {"clnavy", clNavy}, {"clpurple", clPurple}, {"clteal", clTeal}, {"clmaroon", clMaroon},
    {"clbackground", clBackground}, {"clactivecaption", clActiveCaption},
    {"clinactivecaption", clInactiveCaption}, {"clmenu", clMenu}, {"clwindow", clWindow},
    {"clwindowframe", clWindowFrame}, {"clmenutext", clMenuText}, {"clwindowtext", clWindowText},
    {"clcaptiontext", clCaptionText}, {"clactiveborder", clActiveBorder},
    {"clinactiveborder", clInactiveBorder}, {"clappworkspace", clAppWorkSpace},
    {"clhighlight", clHighlight}, {"clhighlighttext", clHighlightText}, {"clbtnface", clBtnFace},
    {"clbtnshadow", clBtnShadow}, {"clgraytext", clGrayText}, {"clbtntext", clBtnText},
    {"clinactivecaptiontext", clInactiveCaptionText}, {"clbtnhighlight", clBtnHighlight},
    {"cl3ddkshadow", cl3DDkShadow}, {"cl3dlight", cl3DLight}, {"clinfotext", clInfoText},
    {"clinfobk", clInfoBk},
};

TColor htmlColor(const QString& value)
{
    // Digits are read in pairs, red first: "#FF8000" gives red 255, green 128, blue 0. A missing
    // or unreadable pair counts as 0, so "#FF" is pure red.
    if (value.startsWith(u'#')) {
        auto pair = [&value](int at) {
            const QString p = value.mid(at, 2);
            if (p.size() < 2)
                return 0;
            bool ok = false;
            const int v = p.toInt(&ok, 16);
            return ok ? v : 0;
        };
        return TColor::fromRgb(pair(1), pair(3), pair(5));
    }
    const QString name = asciiLower(value);
    for (const NamedHtmlColor& c : kHtmlColors)
        if (name == QLatin1String(c.name))
            return c.color;
    return clBlack;
}

class Converter {
public:
    Converter(const TImageSource* images, const TFontSpec& base, TRTFEngine& engine)
        : FImages(images), FBase(base), FEngine(engine), FLinkFont(base)
    {
        FLinkFont.Color = clBlue;
    }

    void Run(QString s);

private:
    void OpeningTag(const QString& tag, const QString& upper);
    void ClosingTag(const QString& upper);
    void FontTag(const QString& attrs);
    void ImageTag(const QString& attrs);
    void BackToBaseFont();

    const TImageSource* FImages;
    // Held by reference, so the caller's font must outlive the converter; the link font is a copy.
    const TFontSpec& FBase;
    TRTFEngine& FEngine;
    TFontSpec FLinkFont;
    // Target and text of the open link, kept until its closing tag because the engine takes both
    // in one call.
    QString FLink;
    QString FAnchor;
    bool FInLink = false;
    // While set, text runs are dropped but tags still act.
    bool FHidden = false;
    int FListCount = 0;
    // True from the start of a list to its first item, which then gets no line break before it.
    bool FFirstItem = false;
};

void Converter::Run(QString s)
{
    // The entities lt, gt and nbsp are left out here and decoded only after the text is split at
    // its tags; decoded now, a written less-than sign would start a tag.
    static const struct { const char* entity; char16_t ch; } entities[] = {
        {"&amp;", u'&'},    {"&quot;", u'"'},    {"&sect;", u'\u00A7'}, {"&permil;", u'\u2030'},
        {"&reg;", u'\u00AE'}, {"&copy;", u'\u00A9'}, {"&para;", u'\u00B6'}, {"&trade;", u'\u2122'},
        {"&euro;", u'\u20AC'}, {"&pound;", u'\u00A3'}, {"&dollar;", u'$'},
    };
    if (s.contains(u'&')) {
        bool replaced = true;
        // Each pass replaces at most one occurrence per entity. The loop ends because every
        // replacement makes the text shorter.
        while (replaced) {
            replaced = false;
            for (const auto& e : entities) {
                const QString name = QLatin1String(e.entity);
                const qsizetype p = indexOfAscii(s, name);
                if (p >= 0) {
                    s.replace(p, name.size(), QChar(e.ch));
                    replaced = true;
                }
            }
        }
    }
    // Takes the brackets off a tag whose name starts with #, so its content goes out as text
    // instead of being swallowed as an unknown tag.
    for (qsizetype p = s.indexOf(QLatin1String("<#")); p >= 0; p = s.indexOf(QLatin1String("<#"), p)) {
        s.remove(p, 1);
        const qsizetype gt = s.indexOf(u'>', p);
        if (gt >= 0)
            s.remove(gt, 1);
    }
    // Only the carriage return makes a line break, so a CR LF pair gives one break and a lone LF
    // none.
    s.replace(u'\n', QString());
    s.replace(u'\r', QLatin1String("<BR>"));

    QString r = s;
    while (!r.isEmpty()) {
        qsizetype lt = r.indexOf(u'<');
        QString run = lt < 0 ? r : r.left(lt);
        r.remove(0, lt < 0 ? r.size() : lt);
        if (!run.isEmpty()) {
            run = replaceAllAscii(run, QStringLiteral("&nbsp;"), QStringLiteral(" "));
            run = replaceAllAscii(run, QStringLiteral("&lt;"), QStringLiteral("<"));
            run = replaceAllAscii(run, QStringLiteral("&gt;"), QStringLiteral(">"));
            if (FHidden) {
            } else if (FInLink) {
                FAnchor = run;
            } else {
                FEngine.AddText(run);
            }
        }
        // The rest starts with a less-than sign here, and the shortest tag with a name takes three
        // characters, so one or two are dropped.
        if (r.size() == 1 || r.size() == 2) {
            r.clear();
            break;
        }
        if (r.isEmpty())
            break;
        const qsizetype gt = r.indexOf(u'>');
        const QString tag = gt < 0 ? r : r.left(gt + 1);
        const QString upper = asciiUpper(tag);
        if (tag.size() > 3 && tag[1] == u'/')
            ClosingTag(upper);
        else
            OpeningTag(tag, upper);
        if (gt < 0)
            r.clear();
        else
            r.remove(0, gt + 1);
    }
}

// Exact short tags are tested before the looser prefixes they share: U alone is underline, while
// anything else starting with U, such as UL, opens a list. Swapping the two would turn underline
// into bullets. Unknown tags have no effect.
void Converter::OpeningTag(const QString& tag, const QString& upper)
{
    // The text between the tag's name and its ">".
    auto attributes = [&tag]() {
        // Skips the bracket and the tag name but keeps the blank after it, which FontTag needs to
        // find its colour attribute.
        qsizetype i = 1;
        while (i < tag.size() && tag[i].isLetterOrNumber())
            ++i;
        QString a = tag.mid(i);
        if (a.endsWith(u'>'))
            a.chop(1);
        return a;
    };
    if (upper == QLatin1String("<STYLE>")) {
        FHidden = true;
    } else if (upper.startsWith(QLatin1String("<A"))) {
        const QString attrs = attributes();
        bool found = false;
        const QString href = attributeValue(attrs, asciiUpper(attrs), "HREF", &found);
        if (found) {
            FLink = href;
            FInLink = true;
        }
    } else if (upper.startsWith(QLatin1String("<B>"))) {
        FEngine.AddBold(true);
    } else if (upper.startsWith(QLatin1String("<BR"))) {
        FEngine.AddNewLine();
    } else if (upper.startsWith(QLatin1String("<F"))) {
        FontTag(asciiUpper(attributes()));
    } else if (upper.startsWith(QLatin1String("<I>"))) {
        FEngine.AddItalic(true);
    } else if (upper.startsWith(QLatin1String("<IM"))) {
        ImageTag(asciiUpper(attributes()));
    } else if (upper.startsWith(QLatin1String("<L"))) {
        if (FFirstItem)
            FFirstItem = false;
        else
            FEngine.AddNewLine();
    } else if (upper.startsWith(QLatin1String("<S>"))) {
        FEngine.AddStrikeOut(true);
    } else if (upper.startsWith(QLatin1String("<U>"))) {
        FEngine.AddUnderLine(true);
    } else if (upper.startsWith(QLatin1String("<U"))) {
        ++FListCount;
        FEngine.StartBullet(QStringLiteral("Symbol"), 7);
        FFirstItem = true;
    } else if (upper.startsWith(QLatin1String("<Z"))) {
        FHidden = true;
    }
}

// The engine is given sizes in half points, as RTF counts them: a base size of 8 becomes 16. Font
// tags are not stacked, so the first closing one already restores the base font.
void Converter::BackToBaseFont()
{
    FEngine.AddFont(FBase);
    FEngine.AddForeColor(FBase.Color);
    if (FBase.Size * 2 != FEngine.FonSize())
        FEngine.AddFontSize(FBase.Size * 2);
}

// Longer prefixes come before the shorter ones they contain: /ST, /SU and /SH are sorted out
// before /S turns strike-out off.
void Converter::ClosingTag(const QString& upper)
{
    auto is = [&upper](const char* prefix) { return upper.startsWith(QLatin1String(prefix)); };
    if (is("</A")) {
        if (FInLink) {
            FEngine.AddHyperLink(FLink, FAnchor, FLinkFont);
            BackToBaseFont();
            FInLink = false;
        }
    } else if (is("</B>")) {
        FEngine.AddBold(false);
    } else if (is("</B")) {
        if (!(FEngine.ForeColor() == clBlack))
            FEngine.AddForeColor(FBase.Color);
        else
            FEngine.AddBold(false);
    } else if (is("</F")) {
        BackToBaseFont();
    } else if (is("</I")) {
        FEngine.AddItalic(false);
    } else if (is("</L")) {
        FEngine.AddNewLine();
    } else if (is("</ST")) {
        // STYLE and STRIKE both arrive here; the hidden flag tells which one is being closed.
        if (FHidden)
            FHidden = false;
        else
            FEngine.AddStrikeOut(false);
    } else if (is("</SU") || is("</SH")) {
    } else if (is("</S")) {
        FEngine.AddStrikeOut(false);
    } else if (is("</U>")) {
        FEngine.AddUnderLine(false);
    } else if (is("</U")) {
        // Once a list has been opened, a tag such as /UL ends the bullets; before any list it ends
        // underline.
        if (FListCount > 0) {
            FEngine.EndBullet();
            FFirstItem = false;
        } else {
            FEngine.AddUnderLine(false);
        }
    } else if (is("</Z")) {
        FHidden = false;
    }
}

void Converter::FontTag(const QString& attrs)
{
    bool found = false;
    const QString face = attributeValue(attrs, attrs, "FACE", &found);
    if (found && !face.isEmpty())
        FEngine.AddFontName(face);
    // The blank in front of the name keeps BGCOLOR from matching.
    const QString color = attributeValue(attrs, attrs, " COLOR");
    if (!color.isEmpty())
        FEngine.AddForeColor(htmlColor(color));
    const qsizetype size = attrs.indexOf(QLatin1String("SIZE"));
    if (size >= 0) {
        QString rest;
        const qsizetype eq = attrs.indexOf(u'=', size);
        if (eq >= 0) {
            rest = attrs.mid(eq + 1);
            const qsizetype q = rest.indexOf(u'"');
            if (q >= 0)
                rest = rest.mid(q + 1);
        }
        const int n = leadingInteger(rest);
        // Sizes 1 to 5 stand for 8, 10, 12, 14 and 16 points, stored doubled; other values are
        // taken as points, so 18 gives 36.
        static const int sizes[] = {16, 20, 24, 28, 32};
        FEngine.AddFontSize(n >= 1 && n <= 5 ? sizes[n - 1] : 2 * n);
    }
}

void Converter::ImageTag(const QString& attrs)
{
    const QString src = attributeValue(attrs, attrs, "SRC");
    if (!src.contains(QLatin1String("IDX:")))
        return;
    // Skips the four characters of "IDX:", so "IDX:3" asks for image 3. An index outside the
    // source, or no source at all, adds nothing.
    const int n = leadingInteger(src.mid(4));
    if (FImages && n >= 0 && n < FImages->Count())
        FEngine.AddPicture(FImages->Image(n));
}

} // namespace

void HTMLToRTF(const QString& html, const TImageSource* images, const TFontSpec& baseFont,
               TRTFEngine& engine)
{
    Converter(images, baseFont, engine).Run(html);
}

} // namespace editor
