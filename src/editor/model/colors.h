#pragma once
// Colours of the editor model in the VCL encoding: $00BBGGRR for a plain
// colour, $FF0000nn for the system colour with index nn, plus the two
// special values clNone and clDefault. The model never asks a toolkit what
// a system colour looks like: a TColorResolver supplied by the view (a fixed
// table in tests) turns it into RGB.
#include <QString>
#include <QtGlobal>

namespace editor {

struct TColor {
    qint32 value = 0;

    constexpr TColor() = default;
    constexpr explicit TColor(qint32 v) : value(v) {}
    static constexpr TColor fromRgb(int r, int g, int b)
    {
        return TColor(qint32((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF)));
    }
    constexpr bool isSystem() const { return (quint32(value) & 0xFF000000u) == 0xFF000000u; }
    constexpr int systemIndex() const { return int(value & 0xFF); }
    constexpr int red() const { return value & 0xFF; }
    constexpr int green() const { return (value >> 8) & 0xFF; }
    constexpr int blue() const { return (value >> 16) & 0xFF; }
    friend constexpr bool operator==(TColor a, TColor b) { return a.value == b.value; }
};

constexpr TColor systemColor(int index) { return TColor(qint32(0xFF000000u | quint32(index))); }

inline constexpr TColor clBlack{0x000000}, clMaroon{0x000080}, clGreen{0x008000}, clOlive{0x008080},
    clNavy{0x800000}, clPurple{0x800080}, clTeal{0x808000}, clGray{0x808080}, clSilver{0xC0C0C0},
    clRed{0x0000FF}, clLime{0x00FF00}, clYellow{0x00FFFF}, clBlue{0xFF0000}, clFuchsia{0xFF00FF},
    clAqua{0xFFFF00}, clWhite{0xFFFFFF}, clMoneyGreen{0xC0DCC0}, clSkyBlue{0xF0CAA6},
    clCream{0xF0FBFF}, clMedGray{0xA4A0A0}, clNone{0x1FFFFFFF}, clDefault{0x20000000};

inline constexpr TColor clScrollBar = systemColor(0), clBackground = systemColor(1),
    clActiveCaption = systemColor(2), clInactiveCaption = systemColor(3), clMenu = systemColor(4),
    clWindow = systemColor(5), clWindowFrame = systemColor(6), clMenuText = systemColor(7),
    clWindowText = systemColor(8), clCaptionText = systemColor(9), clActiveBorder = systemColor(10),
    clInactiveBorder = systemColor(11), clAppWorkSpace = systemColor(12), clHighlight = systemColor(13),
    clHighlightText = systemColor(14), clBtnFace = systemColor(15), clBtnShadow = systemColor(16),
    clGrayText = systemColor(17), clBtnText = systemColor(18), clInactiveCaptionText = systemColor(19),
    clBtnHighlight = systemColor(20), cl3DDkShadow = systemColor(21), cl3DLight = systemColor(22),
    clInfoText = systemColor(23), clInfoBk = systemColor(24), clHotLight = systemColor(26),
    clGradientActiveCaption = systemColor(27), clGradientInactiveCaption = systemColor(28),
    clMenuHighlight = systemColor(29), clMenuBar = systemColor(30);

// Turns a system colour into a plain one; the view implements it from its
// palette.
class TColorResolver {
public:
    virtual ~TColorResolver() = default;
    virtual TColor resolveSystemColor(int index) const = 0;
};

// The plain colour of c: system colours through the resolver (black when
// there is none), clDefault as black, everything else unchanged.
TColor ColorToRGB(TColor c, const TColorResolver* resolver);

// Name of a named colour ("clWindow"), else "$" and 8 upper-case hex digits.
QString ColorToString(TColor c);
// A colour name or a number ("$00FF00", decimal); false when it is neither.
bool TryStringToColor(const QString& text, TColor& out);
// As TryStringToColor, raising EConvertError on an invalid text.
TColor StringToColor(const QString& text);

// Font styles as a small set.
enum TFontStyle : quint8 { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = quint8;

// The parts of a font the model keeps (a toolkit font is built by the view).
struct TFontSpec {
    QString Name = QStringLiteral("Courier New");
    int Size = 8;
    TFontStyles Style = 0;
    TColor Color = clBlack;
    friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

} // namespace editor
