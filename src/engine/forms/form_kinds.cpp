// The names of the values properties take (enumerations and sets),
// cursors and colours, and the script constants they give.
// Nothing here runs a script's handler (see form_life.h for code that does).
#include "platform/rtl/asciicase.h"
#include "engine/forms/form_controls_internal.h"
#include "engine/names.h"
#include "engine/values.h"

#include <QApplication>
#include <vector>

namespace formcontrols {

// Every name lookup here, for ordinals, cursors and colours, goes through this one comparison, so
// case is ignored alike in all of them. It trims nothing: callers strip the spaces around a
// script's text first.
bool is(const QString& name, const char* word) { return rtl::SameText(name, word); }

// The single way out for a value that fits no table. Being noreturn, it lets functions that return
// a reference or a value end on this call without a return statement after it.
[[noreturn]] void invalidValue() { throw EConvertError(QStringLiteral("Invalid property value")); }

// Guards a count before it is acted on: the limit itself is still allowed, and only a count above
// it throws. The limit and the words for it come from the caller, so the message tells which
// property was refused and why.
void checkCount(const char* property, qint64 count, qint64 limit, const char* what)
{
    if (count > limit)
        throw EInvalidOperation(QStringLiteral("%1 %2 is more than %3 %4")
                                    .arg(QLatin1String(property)).arg(count).arg(limit).arg(QLatin1String(what)));
}

// ---------------------------------------------------------------------------
// Enumerations and sets: by name (any case) or by ordinal.

const char* const kAlign[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
// A set's names stand in bit order: maskOf turns the name at position i into 1 << i, so akLeft is
// 1, akTop 2, akRight 4 and akBottom 8. Reordering or inserting names changes every mask.
const char* const kAnchors[] = {"akLeft", "akTop", "akRight", "akBottom"};
const char* const kAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char* const kLayout[] = {"tlTop", "tlCenter", "tlBottom"};
const char* const kScrollStyle[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
const char* const kComboStyle[] = {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"};
const char* const kDragMode[] = {"dmManual", "dmAutomatic"};
// With one name, 0 is the only ordinal that ordinalOf accepts here; any other number throws.
const char* const kDragKind[] = {"dkDrag"};
const char* const kListBoxStyle[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
                                     "lbVirtualOwnerDraw"};
// The order differs from Qt::CheckState: cbChecked is 1 and cbGrayed 2, while Qt has
// PartiallyChecked as 1 and Checked as 2. An ordinal from this table must be mapped, not cast.
const char* const kCheckState[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
const char* const kBitBtnKind[] = {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo",
                                   "bkClose", "bkAbort", "bkRetry", "bkIgnore", "bkAll"};
// Ordinals start at 0, while Qt::Horizontal is 1 and Qt::Vertical 2, so these need mapping to a
// Qt::Orientation too.
const char* const kScrollBarKind[] = {"sbHorizontal", "sbVertical"};
const char* const kTrackOrientation[] = {"trHorizontal", "trVertical"};
const char* const kTickMarks[] = {"tmBottomRight", "tmTopLeft", "tmBoth"};
const char* const kTickStyle[] = {"tsNone", "tsAuto", "tsManual"};
const char* const kProgressOrientation[] = {"pbHorizontal", "pbVertical"};
const char* const kTabPosition[] = {"tpTop", "tpBottom", "tpLeft", "tpRight"};
const char* const kBevelShape[] = {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"};
const char* const kBevelStyle[] = {"bsLowered", "bsRaised"};
const char* const kBevelCut[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
// Left out of kEnumerations: both names also open kFormBorderStyle with the same ordinals, 0 and
// 1, so the script constants already come from there. Keep the two tables in step at their start.
const char* const kBorderStyle[] = {"bsNone", "bsSingle"};
const char* const kFormBorderStyle[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
const char* const kStaticBorderStyle[] = {"sbsNone", "sbsSingle", "sbsSunken"};
const char* const kBorderIcons[] = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
const char* const kPosition[] = {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                 "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
const char* const kWindowState[] = {"wsNormal", "wsMinimized", "wsMaximized"};
const char* const kFormStyle[] = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
const char* const kCharCase[] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
const char* const kDateTimeKind[] = {"dtkDate", "dtkTime"};
const char* const kDateFormat[] = {"dfShort", "dfLong"};
// Read through FontStyleMaskOf: fsBold is 1, fsItalic 2, fsUnderline 4 and fsStrikeOut 8, so bold
// and underlined together give 5.
const char* const kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char* const kFontPitch[] = {"fpDefault", "fpVariable", "fpFixed"};
// The position gives the bit, across the line breaks as well: goEditing is the eleventh name,
// ordinal 10, and so 1024 in a mask.
const char* const kGridOptions[] = {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine",
                                    "goRangeSelect", "goDrawFocusSelected", "goRowSizing", "goColSizing",
                                    "goRowMoving", "goColMoving", "goEditing", "goTabs", "goRowSelect",
                                    "goAlwaysShowEditor", "goThumbTracking", "goFixedColClick", "goFixedRowClick",
                                    "goFixedHotTrack"};
const char* const kViewStyle[] = {"vsIcon", "vsSmallIcon", "vsList", "vsReport"};
const char* const kSortType[] = {"stNone", "stData", "stText", "stBoth"};
const char* const kPanelBevel[] = {"pbNone", "pbLowered", "pbRaised"};
const char* const kPanelStyle[] = {"psText", "psOwnerDraw"};
const char* const kToolButtonStyle[] = {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider",
                                        "tbsTextButton"};
const char* const kResizeStyle[] = {"rsNone", "rsLine", "rsUpdate", "rsPattern"};
const char* const kShapeType[] = {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"};
// Ordinals are not Qt::BrushStyle values: bsSolid is 0, which in Qt is NoBrush. Callers of
// BrushStyleOf have to translate the result.
const char* const kBrushStyle[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                                   "bsBDiagonal", "bsCross", "bsDiagCross"};
// As with brushes, psSolid is 0 where Qt::NoPen is 0 and Qt::SolidLine is 1, so PenStyleOf gives a
// position in this table and not a Qt::PenStyle.
const char* const kPenStyle[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                                 "psInsideFrame"};
const char* const kUpDownOrientation[] = {"udHorizontal", "udVertical"};
const char* const kUpDownAlign[] = {"udLeft", "udRight"};
// Used as a set in which each combination of keys is a member with a bit of its own: hcShiftCtrl
// is bit 4, value 16, and not hcShift and hcCtrl together, which would be 2 | 4 = 6.
const char* const kHotKeyInvalid[] = {"hcNone", "hcShift", "hcCtrl", "hcAlt", "hcShiftCtrl", "hcShiftAlt",
                                      "hcCtrlAlt", "hcShiftCtrlAlt"};
const char* const kHotKeyModifiers[] = {"hkShift", "hkCtrl", "hkAlt", "hkExt"};
const char* const kTabStyle[] = {"tsTabs", "tsButtons", "tsFlatButtons"};
// Monday is 0 here but 1 in Qt::DayOfWeek, so dowLocaleDefault, ordinal 7, has the number of
// Qt::Sunday. Add 1 for the days proper and treat the last name apart.
const char* const kDayOfWeek[] = {"dowMonday", "dowTuesday", "dowWednesday", "dowThursday", "dowFriday",
                                  "dowSaturday", "dowSunday", "dowLocaleDefault"};
const char* const kLabelPosition[] = {"lpAbove", "lpBelow", "lpLeft", "lpRight"};
// The longest of the sets, with 22 names: the highest bit is 21, which still fits the int that
// maskOf builds. A set of more than 31 names would not fit.
const char* const kOpenOptions[] = {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir",
                                    "ofShowHelp", "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent",
                                    "ofPathMustExist", "ofFileMustExist", "ofCreatePrompt", "ofShareAware",
                                    "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton",
                                    "ofNoLongNames", "ofOldStyleDialog", "ofNoDereferenceLinks",
                                    "ofEnableIncludeNotify", "ofEnableSizing", "ofDontAddToRecent",
                                    "ofForceShowHidden"};
const char* const kColorDialogOptions[] = {"cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor",
                                           "cdAnyColor"};
const char* const kFontDialogOptions[] = {"fdAnsiOnly", "fdTrueTypeOnly", "fdEffects", "fdFixedPitchOnly",
                                          "fdForceFontExist", "fdNoFaceSel", "fdNoOEMFonts", "fdNoSimulations",
                                          "fdNoSizeSel", "fdNoStyleSel", "fdNoVectorFonts", "fdShowHelp",
                                          "fdWysiwyg", "fdLimitSize", "fdScalableOnly", "fdApplyButton"};
const char* const kFontDialogDevice[] = {"fdScreen", "fdPrinter", "fdBoth"};
const char* const kMenuAutoHotkeys[] = {"maAutomatic", "maManual", "maParent"};
const char* const kPopupAlignment[] = {"paLeft", "paRight", "paCenter"};
const char* const kColorDepth[] = {"cdDefault", "cdDeviceDependent", "cd4Bit", "cd8Bit", "cd16Bit", "cd24Bit",
                                   "cd32Bit"};
const char* const kDrawingStyle[] = {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"};
const char* const kImageType[] = {"itImage", "itMask"};
const char* const kButtonLayout[] = {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"};
const char* const kPrintOptions[] = {"poPrintToFile", "poPageNums", "poSelection", "poWarning", "poHelp",
                                     "poDisablePrintToFile"};
const char* const kPrintRange[] = {"prAllPages", "prSelection", "prPageNums"};
const char* const kPageSetupOptions[] = {"psoDefaultMinMargins", "psoDisableMargins", "psoDisableOrientation",
                                         "psoDisablePagePainting", "psoDisablePaper", "psoDisablePrinter",
                                         "psoMargins", "psoMinMargins", "psoShowHelp", "psoWarning",
                                         "psoNoNetworkButton"};
const char* const kFindOptions[] = {"frDown", "frFindNext", "frHideMatchCase", "frHideWholeWord", "frHideUpDown",
                                    "frMatchCase", "frDisableMatchCase", "frDisableUpDown", "frDisableWholeWord",
                                    "frReplace", "frReplaceAll", "frWholeWord", "frShowHelp"};
const char* const kHotTrackStyles[] = {"htHandPoint", "htUnderlineCold", "htUnderlineHot"};
const char* const kPageMeasureUnits[] = {"pmDefault", "pmMillimeters", "pmInchThousandths"};
// The stages of the staged custom drawing of views (event arguments).
const char* const kCustomDrawStage[] = {"cdPrePaint", "cdPostPaint", "cdPreErase", "cdPostErase"};

// The tables whose names become script constants, each valued by its position. An enumeration
// missing here can still be read by ordinalOf, but scripts get no constants from it.
// ValueConstants keeps the first of two equal names, so the order of the tables would decide
// between them.
constexpr Names kEnumerations[] = {kAlign, kAlignment, kLayout, kScrollStyle, kComboStyle, kCheckState,
                                   kBitBtnKind, kScrollBarKind, kTrackOrientation, kTickMarks, kTickStyle,
                                   kProgressOrientation, kTabPosition, kBevelShape, kBevelStyle, kBevelCut,
                                   kFormBorderStyle, kStaticBorderStyle, kPosition, kWindowState, kFormStyle,
                                   kCharCase, kDateTimeKind, kDateFormat, kFontPitch, kViewStyle, kSortType,
                                   kPanelBevel, kPanelStyle, kToolButtonStyle, kResizeStyle, kShapeType,
                                   kBrushStyle, kPenStyle, kUpDownOrientation, kUpDownAlign, kTabStyle,
                                   kDayOfWeek, kLabelPosition, kFontDialogDevice, kMenuAutoHotkeys,
                                   kPopupAlignment, kColorDepth, kDrawingStyle, kImageType, kButtonLayout,
                                   kPrintRange, kPageMeasureUnits, kListBoxStyle, kDragMode,
                                   kDragKind, kCustomDrawStage};
// Kept apart from the enumerations because a property of these types takes several names at once.
// The constants still carry ordinals and not bits: akRight is given to scripts as 2, and maskOf
// makes 4 of it when it stands in an array.
constexpr Names kSets[] = {kAnchors, kBorderIcons, kFontStyles, kGridOptions, kHotKeyInvalid, kHotKeyModifiers,
                           kOpenOptions, kColorDialogOptions, kFontDialogOptions, kPrintOptions, kPageSetupOptions,
                           kFindOptions, kHotTrackStyles};

// Searched and not indexed, since the values have a gap: no entry has -5, so that number is
// refused. Several names share a Qt shape (crDrag and crMultiDrag, crDefault and crArrow), so a
// shape alone does not lead back to one name.
const NamedCursor kCursors[] = {
    {"crDefault", 0, Qt::ArrowCursor},       {"crNone", -1, Qt::BlankCursor},       {"crArrow", -2, Qt::ArrowCursor},
    {"crCross", -3, Qt::CrossCursor},        {"crIBeam", -4, Qt::IBeamCursor},      {"crSizeNESW", -6, Qt::SizeBDiagCursor},
    {"crSizeNS", -7, Qt::SizeVerCursor},     {"crSizeNWSE", -8, Qt::SizeFDiagCursor}, {"crSizeWE", -9, Qt::SizeHorCursor},
    {"crUpArrow", -10, Qt::UpArrowCursor},   {"crHourGlass", -11, Qt::WaitCursor},  {"crDrag", -12, Qt::DragCopyCursor},
    {"crNoDrop", -13, Qt::ForbiddenCursor},  {"crHSplit", -14, Qt::SplitHCursor},   {"crVSplit", -15, Qt::SplitVCursor},
    {"crMultiDrag", -16, Qt::DragCopyCursor}, {"crSQLWait", -17, Qt::WaitCursor},   {"crNo", -18, Qt::ForbiddenCursor},
    {"crAppStart", -19, Qt::BusyCursor},     {"crHelp", -20, Qt::WhatsThisCursor},  {"crHandPoint", -21, Qt::PointingHandCursor},
    {"crSizeAll", -22, Qt::SizeAllCursor},
};

// A cursor by name or value; EConvertError for one that is none.
const NamedCursor& cursorOf(const Variant& v)
{
    // For text the number is not used; 1 only fills the place and keeps a name from being
    // converted to an integer, which it is not. Text is matched by name alone, so "-2" as a string
    // finds no cursor.
    const int value = v.isString() ? 1 : VariantToInteger(v);
    for (const NamedCursor& c : kCursors)
        if (v.isString() ? is(v.rawString().trimmed(), c.name) : c.value == value)
            return c;
    invalidValue();
}

// Gives a position in names that is always in range, or throws; callers may index the same table
// with the result unchecked.
int ordinalOf(const Variant& v, Names names)
{
    if (v.isString()) {
        // Text is only ever taken as a name: "2" is not read as ordinal 2 but refused, as is empty
        // text.
        const QString text = v.rawString().trimmed();
        for (size_t i = 0; i < names.size(); ++i)
            if (is(text, names[i]))
                return int(i);
        invalidValue();
    }
    const int o = VariantToInteger(v);
    // The upper bound comes from the table itself, so a name added at its end is accepted by
    // number as well with no change here.
    if (o < 0 || o >= int(names.size()))
        invalidValue();
    return o;
}

// A set: an array of names or ordinals, or the mask as an integer.
int maskOf(const Variant& v, Names names)
{
    // The same number means different things by its place: alone, an integer is the finished mask
    // and passes unchecked, while inside an array it is an ordinal. With kFontStyles, 1 alone is
    // fsBold, but an array holding 1 gives 1 << 1 = 2, fsItalic. Text names a single member, and
    // blank text is the empty set.
    if (!v.isArray())
        return v.isString() ? (v.rawString().trimmed().isEmpty() ? 0 : 1 << ordinalOf(v, names)) : VariantToInteger(v);
    int mask = 0;
    // The bounds are asked for because a script's array need not start at 0. An empty one, whose
    // high bound lies below its low, skips the loop and gives the empty set.
    const int32_t low = v.lowBound(1), high = v.highBound(1);
    for (int32_t i = low; i <= high; ++i)
        mask |= 1 << ordinalOf(v.element(&i, 1), names);
    // Members are joined with OR, so their order does not matter and one named twice counts once.
    return mask;
}

// ---------------------------------------------------------------------------
// Colours: TColor values ($00BBGGRR, the system colours $FF0000nn) and
// their names.

constexpr int32_t kClNone = 0x1FFFFFFF;

namespace {

struct NamedColor {
    const char* name;
    // Red is in the lowest byte, the reverse of the usual RRGGBB: clRed is 0x0000FF and clBlue
    // 0xFF0000.
    int32_t value;
};

const NamedColor kColors[] = {
    {"clBlack", 0x000000},     {"clMaroon", 0x000080},    {"clGreen", 0x008000},      {"clOlive", 0x008080},
    {"clNavy", 0x800000},      {"clPurple", 0x800080},    {"clTeal", 0x808000},       {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},    {"clRed", 0x0000FF},       {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},      {"clFuchsia", 0xFF00FF},   {"clAqua", 0xFFFF00},       {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},  {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},
    {"clNone", kClNone},       {"clDefault", kClDefault},
    {"clScrollBar", sys(0)},   {"clBackground", sys(1)},  {"clActiveCaption", sys(2)}, {"clInactiveCaption", sys(3)},
    {"clMenu", sys(4)},        {"clWindow", sys(5)},      {"clWindowFrame", sys(6)},  {"clMenuText", sys(7)},
    {"clWindowText", sys(8)},  {"clCaptionText", sys(9)}, {"clActiveBorder", sys(10)}, {"clInactiveBorder", sys(11)},
    {"clAppWorkSpace", sys(12)}, {"clHighlight", sys(13)}, {"clHighlightText", sys(14)}, {"clBtnFace", sys(15)},
    {"clBtnShadow", sys(16)},  {"clGrayText", sys(17)},   {"clBtnText", sys(18)},     {"clInactiveCaptionText", sys(19)},
    {"clBtnHighlight", sys(20)}, {"cl3DDkShadow", sys(21)}, {"cl3DLight", sys(22)},   {"clInfoText", sys(23)},
    {"clInfoBk", sys(24)},     {"clHotLight", sys(26)},   {"clGradientActiveCaption", sys(27)},
    {"clGradientInactiveCaption", sys(28)}, {"clMenuHighlight", sys(29)}, {"clMenuBar", sys(30)},
};

// The palette role each system colour stands for.
QPalette::ColorRole systemRole(int index)
{
    // Indexed by the low byte of a system colour, 0 to 30, so the order is fixed: clWindow, 5, is
    // Base and clBtnFace, 15, is Button. Place 25 has no name in kColors but needs its entry, or
    // those after it would shift. The limit of 30 in colorOf matches the last place here.
    static const QPalette::ColorRole roles[] = {
        QPalette::Mid,        QPalette::Dark,           QPalette::Highlight,   QPalette::Mid,
        QPalette::Window,     QPalette::Base,           QPalette::Shadow,      QPalette::WindowText,
        QPalette::Text,       QPalette::HighlightedText, QPalette::Window,      QPalette::Window,
        QPalette::Dark,       QPalette::Highlight,      QPalette::HighlightedText, QPalette::Button,
        QPalette::Dark,       QPalette::PlaceholderText, QPalette::ButtonText, QPalette::WindowText,
        QPalette::Light,      QPalette::Shadow,         QPalette::Midlight,    QPalette::ToolTipText,
        QPalette::ToolTipBase, QPalette::Window,        QPalette::Link,        QPalette::Highlight,
        QPalette::Mid,        QPalette::Highlight,      QPalette::Window,
    };
    return index >= 0 && index < int(std::size(roles)) ? roles[index] : QPalette::Window;
}

} // namespace

// Gives the number as the script knows it, with system colours, clNone and clDefault still
// unresolved; qColorOf turns it into a colour to paint with.
int32_t colorOf(const Variant& v)
{
    if (v.isString()) {
        const QString text = v.rawString().trimmed();
        for (const NamedColor& c : kColors)
            if (is(text, c.name))
                return c.value;
        invalidValue();
    }
    const int64_t value = VariantToInt64(v);
    // Both signed and unsigned spellings of the same 32 bits are let in: -16777211 and 4278190085
    // each become 0xFF000005, clWindow. The test is done in 64 bits, before the cast could cut off
    // higher bits.
    if (value < INT32_MIN || value > UINT32_MAX)
        invalidValue();
    const int32_t color = int32_t(uint32_t(value));
    // With a top byte of FF the rest must be a system colour's index, at most 30. So -1, which is
    // 0xFFFFFFFF, is refused and not taken for white. Other top bytes pass here, clNone's among
    // them; qColorOf does the sorting.
    if ((uint32_t(color) & 0xFF000000u) == 0xFF000000u && (uint32_t(color) & 0xFFFFFFu) > 30)
        invalidValue();
    return color;
}

// An invalid colour for clNone and clDefault (nothing of its own).
QColor qColorOf(int32_t color)
{
    // Must come before the test of the top byte below, which would refuse clNone, 0x1FFFFFFF, as
    // an invalid value. Callers such as setTextColor and setBackground ask isValid() and leave the
    // palette's colours as they are.
    if (color == kClNone || color == kClDefault)
        return QColor();
    // Looked up in the palette as it is now. The QColor returned does not follow a later change of
    // palette; the number does, if it is resolved again.
    if ((uint32_t(color) & 0xFF000000u) == 0xFF000000u)
        return QApplication::palette().color(systemRole(int(uint32_t(color) & 0xFFu)));
    if (uint32_t(color) & 0xFF000000u)
        invalidValue();
    // Takes the bytes from the lowest up as red, green and blue: clSkyBlue, 0xF0CAA6, gives red
    // 166, green 202 and blue 240.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The span looks into a static vector that is not changed once built, and the names are string
// literals, so callers may keep both.
std::span<const std::pair<const char*, int>> ValueConstants()
{
    // Built on the first call and only then; the search for duplicates in add runs over the whole
    // list for each name, a cost paid once.
    static const std::vector<std::pair<const char*, int>> constants = [] {
        std::vector<std::pair<const char*, int>> out;
        auto add = [&](const char* name, int value) {
            // The list is flat, with no type beside a name, so each name can have one value only:
            // the first added stays and a later one is dropped silently. The comparison minds
            // case, unlike is().
            for (const auto& c : out)
                if (qstrcmp(c.first, name) == 0)
                    return;
            out.emplace_back(name, value);
        };
        for (Names names : kEnumerations)
            for (size_t i = 0; i < names.size(); ++i)
                add(names[i], int(i));
        for (Names names : kSets)
            for (size_t i = 0; i < names.size(); ++i)
                add(names[i], int(i));
        // Colours are added with their TColor numbers, so the system colours are negative as an
        // int; colorOf takes them back in that form.
        for (const NamedColor& c : kColors)
            add(c.name, c.value);
        for (const NamedCursor& c : kCursors)
            add(c.name, c.value);
        return out;
    }();
    return constants;
}

// Both steps in one: throws for an unknown name or number, and gives an invalid QColor for clNone
// and clDefault, which the caller has to test for.
QColor ColorOf(const Variant& value) { return qColorOf(colorOf(value)); }
int32_t ColorValueOf(const Variant& value) { return colorOf(value); }
int FontStyleMaskOf(const Variant& value) { return maskOf(value, kFontStyles); }
int BrushStyleOf(const Variant& value) { return ordinalOf(value, kBrushStyle); }
int PenStyleOf(const Variant& value) { return ordinalOf(value, kPenStyle); }

} // namespace formcontrols
