/*
 * Translates colours between the stored 32-bit value, a name or number as text, and plain RGB. One
 * name table serves both directions, so a named colour written as text reads back as the same
 * value. StringToColor only adds an exception on top of TryStringToColor, and system colours reach
 * RGB through a resolver the caller may leave out.
 */
#include "editor/model/colors.h"

#include "platform/rtl/exceptions.h"

#include <iterator>

namespace editor {

namespace {

struct NamedColor {
    TColor color;
    const char* name;
};

// In the order the names are looked up: the first name of a value wins.
constexpr NamedColor kColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"}, {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"}, {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"}, {clNone, "clNone"},
    {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
};

} // namespace

TColor ColorToRGB(TColor c, const TColorResolver* resolver)
{
    // clNone and clDefault have the top bytes $1F and $20, so they do not count as system colours;
    // clNone leaves this function unchanged.
    if (c.isSystem())
        return resolver ? resolver->resolveSystemColor(c.systemIndex()) : clBlack;
    if (c == clDefault)
        return clBlack;
    return c;
}

QString ColorToString(TColor c)
{
    for (const NamedColor& n : kColorNames)
        if (n.color == c)
            return QLatin1String(n.name);
    // The unsigned cast keeps a value with the top bit set at exactly 8 digits: system index 25,
    // which has no name here, gives "$FF000019".
    return QStringLiteral("$%1").arg(quint32(c.value), 8, 16, QLatin1Char('0')).toUpper();
}

bool TryStringToColor(const QString& text, TColor& out)
{
    // Names are compared with the text as given; blanks around it are dropped only for the number.
    for (const NamedColor& n : kColorNames) {
        if (text.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            out = n.color;
            return true;
        }
    }
    // A number as StrToInt takes it: decimal with an optional sign, or hex
    // after "$" or "0x", 32 bits.
    QString t = text.trimmed();
    // The sign comes off before the prefix is looked at, so "-$10" is read as -16.
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    bool ok = false;
    qint64 v = 0;
    // The parser would take a sign of its own, so a minus after the prefix is refused, as is a
    // bare "$".
    if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16), ok = ok && t.size() > 1 && !t.mid(1).startsWith(u'-');
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16), ok = ok && t.size() > 2 && !t.mid(2).startsWith(u'-');
    else
        v = t.toLongLong(&ok, 10), ok = ok && !t.startsWith(u'-') && !t.startsWith(u'+');
    // The number parser skips blanks at the front, which would let "- 5" or "$ FF" through.
    if (!ok || t.contains(u' '))
        return false;
    if (negative)
        v = -v;
    // Both the signed and the unsigned 32-bit range are accepted: -1 and 4294967295 both end up as
    // $FFFFFFFF.
    if (v > 0xFFFFFFFFLL || v < -0x80000000LL)
        return false;
    out = TColor(qint32(quint32(v)));
    return true;
}

TColor StringToColor(const QString& text)
{
    TColor c;
    if (!TryStringToColor(text, c))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return c;
}

} // namespace editor
