#include "engine/forms/form_controls.h"
#include "engine/forms/form_text.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form.h"
#include "engine/names.h"
#include "engine/values.h"
#include "platform/rtl/exceptions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QListView>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

namespace formcontrols {

namespace {

// A set of kinds: one bit each.
using Kinds = unsigned __int128;
constexpr Kinds bit(Kind k) { return Kinds(1) << int(k); }
template<class... K>
constexpr Kinds kinds(K... k) { return (bit(k) | ...); }

constexpr Kinds kAll = (Kinds(1) << int(Kind::None)) - 1;
constexpr Kinds kFileDialogs = kinds(Kind::OpenDialog, Kind::SaveDialog, Kind::OpenPictureDialog, Kind::SavePictureDialog);
constexpr Kinds kPrintDialogs = kinds(Kind::PrintDialog, Kind::PrinterSetupDialog, Kind::PageSetupDialog);
constexpr Kinds kFindDialogs = kinds(Kind::FindDialog, Kind::ReplaceDialog);
constexpr Kinds kDialogs = kFileDialogs | kPrintDialogs | kFindDialogs | kinds(Kind::ColorDialog, Kind::FontDialog);
constexpr Kinds kMenus = kinds(Kind::MainMenu, Kind::PopupMenu);
constexpr Kinds kEditActions = kinds(Kind::EditCut, Kind::EditCopy, Kind::EditPaste, Kind::EditSelectAll, Kind::EditUndo,
                                     Kind::EditDelete);
// The standard actions that show a dialog (of the kind dialogKindOf
// gives), and those that act on the form.
constexpr Kinds kDialogActions = kinds(Kind::SearchFind, Kind::SearchReplace, Kind::FileOpen, Kind::FileSaveAs,
                                       Kind::FilePrintSetup, Kind::FilePageSetup, Kind::PrintDlg, Kind::ColorSelect,
                                       Kind::OpenPicture, Kind::SavePicture, Kind::FontEdit);
constexpr Kinds kSearchActions = kinds(Kind::SearchFind, Kind::SearchReplace);
constexpr Kinds kFileActions = kinds(Kind::FileOpen, Kind::FileSaveAs, Kind::OpenPicture, Kind::SavePicture);
// The actions on a list control's selection; those that copy it need a
// destination.
constexpr Kinds kListActions = kinds(Kind::ListControlCopySelection, Kind::ListControlDeleteSelection,
                                     Kind::ListControlSelectAll, Kind::ListControlClearSelection,
                                     Kind::ListControlMoveSelection);
constexpr Kinds kListCopyActions = kinds(Kind::ListControlCopySelection, Kind::ListControlMoveSelection);
// The actions on a rich edit's selection, checked as it is.
constexpr Kinds kRichEditActions = kinds(Kind::RichEditBold, Kind::RichEditItalic, Kind::RichEditUnderline,
                                         Kind::RichEditStrikeOut, Kind::RichEditBullets, Kind::RichEditAlignLeft,
                                         Kind::RichEditAlignRight, Kind::RichEditAlignCenter);
constexpr Kinds kStandardActions = kEditActions | kDialogActions | kListActions | kRichEditActions
                                   | kinds(Kind::SearchFindNext, Kind::FileExit, Kind::WindowClose, Kind::BrowseURL, Kind::FileRun);
// The actions of action lists, and everything an action is.
constexpr Kinds kActionKinds = bit(Kind::Action) | kStandardActions;
constexpr Kinds kActions = bit(Kind::MenuItem) | kActionKinds;
constexpr Kinds kNonVisual = kinds(Kind::Timer, Kind::ActionList, Kind::ImageList) | kMenus | kActions | kDialogs;
// Components a description places with Left and Top although they show none.
constexpr Kinds kPlaced = kNonVisual & ~kActions;
constexpr Kinds kVisual = kAll & ~kNonVisual;
constexpr Kinds kControls = kVisual & ~bit(Kind::Form);
constexpr Kinds kCaptioned = kinds(Kind::Form, Kind::Panel, Kind::Label, Kind::Button, Kind::CheckBox, Kind::GroupBox,
                                   Kind::RadioButton, Kind::RadioGroup, Kind::BitBtn, Kind::SpeedButton,
                                   Kind::StaticText, Kind::TabSheet, Kind::ToolBar, Kind::ToolButton)
                             | kActions;
// Containers with a Padding.
constexpr Kinds kPadded = kinds(Kind::Form, Kind::Panel, Kind::GroupBox, Kind::ScrollBox, Kind::TabSheet, Kind::RadioGroup);
constexpr Kinds kTexts = kinds(Kind::Edit, Kind::Memo, Kind::ComboBox, Kind::RichEdit, Kind::MaskEdit, Kind::LabeledEdit);
constexpr Kinds kLineEdits = kinds(Kind::Edit, Kind::MaskEdit, Kind::LabeledEdit);
constexpr Kinds kMemos = kinds(Kind::Memo, Kind::RichEdit);
constexpr Kinds kLists = kinds(Kind::ListBox, Kind::CheckListBox);
constexpr Kinds kItems = kLists | kinds(Kind::ComboBox, Kind::RadioGroup);
constexpr Kinds kPushButtons = kinds(Kind::Button, Kind::BitBtn);
constexpr Kinds kLabels = kinds(Kind::Label, Kind::StaticText, Kind::Panel);
constexpr Kinds kRanged = kinds(Kind::ScrollBar, Kind::TrackBar, Kind::ProgressBar);
constexpr Kinds kGrids = kinds(Kind::StringGrid, Kind::DrawGrid);
constexpr Kinds kViews = kinds(Kind::ListView, Kind::TreeView);
// Controls whose colour is that of their text area.
constexpr Kinds kInputs = kTexts | kLists | kGrids | kViews | kinds(Kind::SpinEdit, Kind::DateTimePicker, Kind::HotKey);
// Controls an action can drive.
constexpr Kinds kActionClients = kPushButtons | kinds(Kind::SpeedButton, Kind::CheckBox, Kind::RadioButton,
                                                      Kind::ToolButton, Kind::MenuItem);
// Controls a list of images serves, by the property naming the list.
constexpr Kinds kImageUsers = kMenus | kinds(Kind::ToolBar, Kind::TreeView, Kind::ActionList);

bool has(Kinds set, Kind k) { return k != Kind::None && (set & bit(k)) != 0; }

bool is(const QString& name, const char* word) { return names::sameText(name, QString::fromLatin1(word)); }

[[noreturn]] void invalidValue() { throw EConvertError(QStringLiteral("Invalid property value")); }

// ---------------------------------------------------------------------------
// Enumerations and sets: by name (any case) or by ordinal.

using Names = std::span<const char* const>;

const char* const kAlign[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
const char* const kAnchors[] = {"akLeft", "akTop", "akRight", "akBottom"};
const char* const kAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char* const kLayout[] = {"tlTop", "tlCenter", "tlBottom"};
const char* const kScrollStyle[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
const char* const kComboStyle[] = {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"};
const char* const kDragMode[] = {"dmManual", "dmAutomatic"};
const char* const kDragKind[] = {"dkDrag"};
const char* const kListBoxStyle[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
                                     "lbVirtualOwnerDraw"};
const char* const kCheckState[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
const char* const kBitBtnKind[] = {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo",
                                   "bkClose", "bkAbort", "bkRetry", "bkIgnore", "bkAll"};
const char* const kScrollBarKind[] = {"sbHorizontal", "sbVertical"};
const char* const kTrackOrientation[] = {"trHorizontal", "trVertical"};
const char* const kTickMarks[] = {"tmBottomRight", "tmTopLeft", "tmBoth"};
const char* const kTickStyle[] = {"tsNone", "tsAuto", "tsManual"};
const char* const kProgressOrientation[] = {"pbHorizontal", "pbVertical"};
const char* const kTabPosition[] = {"tpTop", "tpBottom", "tpLeft", "tpRight"};
const char* const kBevelShape[] = {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"};
const char* const kBevelStyle[] = {"bsLowered", "bsRaised"};
const char* const kBevelCut[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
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
const char* const kFontStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char* const kFontPitch[] = {"fpDefault", "fpVariable", "fpFixed"};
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
const char* const kBrushStyle[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                                   "bsBDiagonal", "bsCross", "bsDiagCross"};
const char* const kPenStyle[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                                 "psInsideFrame"};
const char* const kUpDownOrientation[] = {"udHorizontal", "udVertical"};
const char* const kUpDownAlign[] = {"udLeft", "udRight"};
const char* const kHotKeyInvalid[] = {"hcNone", "hcShift", "hcCtrl", "hcAlt", "hcShiftCtrl", "hcShiftAlt",
                                      "hcCtrlAlt", "hcShiftCtrlAlt"};
const char* const kHotKeyModifiers[] = {"hkShift", "hkCtrl", "hkAlt", "hkExt"};
const char* const kTabStyle[] = {"tsTabs", "tsButtons", "tsFlatButtons"};
const char* const kDayOfWeek[] = {"dowMonday", "dowTuesday", "dowWednesday", "dowThursday", "dowFriday",
                                  "dowSaturday", "dowSunday", "dowLocaleDefault"};
const char* const kLabelPosition[] = {"lpAbove", "lpBelow", "lpLeft", "lpRight"};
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
constexpr Names kSets[] = {kAnchors, kBorderIcons, kFontStyles, kGridOptions, kHotKeyInvalid, kHotKeyModifiers,
                           kOpenOptions, kColorDialogOptions, kFontDialogOptions, kPrintOptions, kPageSetupOptions,
                           kFindOptions, kHotTrackStyles};

// Cursors by name, with their values.
struct NamedCursor {
    const char* name;
    int value;
    Qt::CursorShape shape;
};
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
    const int value = v.isString() ? 1 : VariantToInteger(v);
    for (const NamedCursor& c : kCursors)
        if (v.isString() ? is(v.rawString().trimmed(), c.name) : c.value == value)
            return c;
    invalidValue();
}

int ordinalOf(const Variant& v, Names names)
{
    if (v.isString()) {
        const QString text = v.rawString().trimmed();
        for (size_t i = 0; i < names.size(); ++i)
            if (is(text, names[i]))
                return int(i);
        invalidValue();
    }
    const int o = VariantToInteger(v);
    if (o < 0 || o >= int(names.size()))
        invalidValue();
    return o;
}

// A set: an array of names or ordinals, or the mask as an integer.
int maskOf(const Variant& v, Names names)
{
    if (!v.isArray())
        return v.isString() ? (v.rawString().trimmed().isEmpty() ? 0 : 1 << ordinalOf(v, names)) : VariantToInteger(v);
    int mask = 0;
    const int32_t low = v.lowBound(1), high = v.highBound(1);
    for (int32_t i = low; i <= high; ++i)
        mask |= 1 << ordinalOf(const_cast<Variant&>(v).elementAt(&i, 1), names);
    return mask;
}

// ---------------------------------------------------------------------------
// Colours: TColor values ($00BBGGRR, the system colours $FF0000nn) and
// their names.

constexpr int32_t kClNone = 0x1FFFFFFF;
constexpr int32_t kClDefault = 0x20000000;

struct NamedColor {
    const char* name;
    int32_t value;
};

constexpr int32_t sys(int index) { return int32_t(0xFF000000u | unsigned(index)); }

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
    if (value < INT32_MIN || value > UINT32_MAX)
        invalidValue();
    const int32_t color = int32_t(uint32_t(value));
    if ((uint32_t(color) & 0xFF000000u) == 0xFF000000u && (uint32_t(color) & 0xFFFFFFu) > 30)
        invalidValue();
    return color;
}

// An invalid colour for clNone and clDefault (nothing of its own).
QColor qColorOf(int32_t color)
{
    if (color == kClNone || color == kClDefault)
        return QColor();
    if ((uint32_t(color) & 0xFF000000u) == 0xFF000000u)
        return QApplication::palette().color(systemRole(int(uint32_t(color) & 0xFFu)));
    if (uint32_t(color) & 0xFF000000u)
        invalidValue();
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// ---------------------------------------------------------------------------
// Values kept on the control for what the widget does not tell.

Variant stored(const QObject* o, const char* name, const Variant& fallback)
{
    const QVariant v = o->property(name);
    if (!v.isValid())
        return fallback;
    switch (v.typeId()) {
    case QMetaType::Bool: return Variant(v.toBool());
    case QMetaType::Int: return Variant(int32_t(v.toInt()));
    case QMetaType::Double: return Variant(v.toDouble());
    default: return Variant(v.toString());
    }
}

int storedInt(const QObject* o, const char* name, int fallback)
{
    const QVariant v = o->property(name);
    return v.isValid() ? v.toInt() : fallback;
}

template<class W>
W* as(QObject* o) { return qobject_cast<W*>(o); }
template<class W>
const W* as(const QObject* o) { return qobject_cast<const W*>(o); }

// A position or size: what the largest screens hold (8K is 7680 by 4320).
// Beyond that a window or control takes gigabytes when painted, and
// positions near the integer limits overflow inside the widget toolkit.
constexpr int MaxCoordinate = 8192;

// A window of a fixed-size border keeps a fixed size: the new one.
void resizeTo(QWidget* w, int width, int height)
{
    if (w->isWindow() && w->minimumSize() == w->maximumSize())
        w->setFixedSize(width, height);
    else
        w->resize(width, height);
}

int coordinate(const Variant& v)
{
    const double x = VariantToFloat(v);
    if (!(x >= -MaxCoordinate && x <= MaxCoordinate))
        throw ERangeError(QStringLiteral("Value %1 out of range (%2 to %3)")
                              .arg(VariantToString(v))
                              .arg(-MaxCoordinate)
                              .arg(MaxCoordinate));
    return VariantToInteger(v);
}

QStringList textsOf(const Variant& v)
{
    QStringList out;
    if (!v.isArray()) {
        out = VariantToString(v).split(u'\n');
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    const int32_t low = v.lowBound(1), high = v.highBound(1);
    for (int32_t i = low; i <= high; ++i)
        out << VariantToString(const_cast<Variant&>(v).elementAt(&i, 1));
    return out;
}

// ---------------------------------------------------------------------------
// Fonts, colours and hints

// A font dialog keeps its font as a setting, not as its own font.
QFont fontOf(const QObject* o)
{
    if (auto* w = qobject_cast<const QWidget*>(o))
        return w->font();
    const QVariant f = o->property("vornFont");
    return f.isValid() ? f.value<QFont>() : QApplication::font();
}

void setFont(QObject* o, const std::function<void(QFont&)>& change)
{
    QFont f = fontOf(o);
    change(f);
    if (auto* w = qobject_cast<QWidget*>(o))
        w->setFont(f);
    else
        o->setProperty("vornFont", f);
}

void setTextColor(QObject* o, int32_t color)
{
    o->setProperty("vornFontColor", color);
    auto* w = qobject_cast<QWidget*>(o);
    if (!w)
        return;
    QPalette p = w->palette();
    const QColor c = qColorOf(color);
    if (c.isValid())
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, c);
    w->setPalette(p);
}

void setBackground(QWidget* w, Kind k, int32_t color)
{
    w->setProperty("vornColor", color);
    const QColor c = qColorOf(color);
    if (!c.isValid())
        return;
    QPalette p = w->palette();
    if (has(kInputs, k)) {
        p.setColor(QPalette::Base, c);
    } else {
        p.setColor(QPalette::Window, c);
        p.setColor(QPalette::Button, c);
        // A label over its parent shows the parent until it is opaque.
        if (!(has(kinds(Kind::Label), k) && w->property("vornTransparent").toBool()))
            w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

// A control's hint shows when its own ShowHint, or that of the nearest
// parent it takes it from, is set.
bool showsHint(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (const QVariant own = w->property("vornShowHint"); own.isValid())
            return own.toBool();
        const QVariant parent = w->property("vornParentShowHint");
        if ((parent.isValid() && !parent.toBool()) || w->isWindow())
            return false;
    }
    return false;
}

void applyHints(QWidget* w)
{
    const QString hint = w->property("vornHint").toString();
    w->setToolTip(showsHint(w) ? hint.section(u'|', 0, 0) : QString());
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            applyHints(child);
}

// ---------------------------------------------------------------------------
// Alignment to the parent and anchors

class AlignFilter : public QObject {
public:
    explicit AlignFilter(QWidget* container) : QObject(container) { container->installEventFilter(this); }
    static void arrange(QWidget* container);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            arrange(static_cast<QWidget*>(watched));
        return false;
    }
};

void watch(QWidget* container)
{
    if (container && !container->property("vornAligning").toBool()) {
        container->setProperty("vornAligning", true);
        new AlignFilter(container);
    }
}

constexpr int akLeft = 1, akTop = 2, akRight = 4, akBottom = 8;

// The space a container keeps clear inside for its aligned controls: the
// Padding of the container, or of the control whose inner area it is (a
// scroll box's page, the form's area under its menu).
QMargins paddingOf(const QWidget* container)
{
    const QWidget* owner = container;
    for (int up = 0; owner && KindOf(owner) == Kind::None && up < 2; ++up)
        owner = owner->parentWidget();
    if (!owner || KindOf(owner) == Kind::None)
        return {};
    return {storedInt(owner, "vornPaddingLeft", 0), storedInt(owner, "vornPaddingTop", 0),
            storedInt(owner, "vornPaddingRight", 0), storedInt(owner, "vornPaddingBottom", 0)};
}

// The space around an aligned control whose AlignWithMargins is set.
QMargins alignMarginsOf(const QWidget* w)
{
    if (!w->property("vornAlignWithMargins").toBool())
        return {};
    return {storedInt(w, "vornAlignMarginLeft", 3), storedInt(w, "vornAlignMarginTop", 3),
            storedInt(w, "vornAlignMarginRight", 3), storedInt(w, "vornAlignMarginBottom", 3)};
}

void AlignFilter::arrange(QWidget* container)
{
    QRect area = container->contentsRect().marginsRemoved(paddingOf(container));
    std::vector<QWidget*> byAlign[6];
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden() && !w->isWindow())
            byAlign[storedInt(w, "vornAlign", 0)].push_back(w);
    auto order = [](std::vector<QWidget*>& list, auto key) {
        std::stable_sort(list.begin(), list.end(), [&](QWidget* a, QWidget* b) { return key(a) < key(b); });
    };
    order(byAlign[1], [](QWidget* w) { return w->y(); });
    order(byAlign[2], [](QWidget* w) { return -(w->y() + w->height()); });
    order(byAlign[3], [](QWidget* w) { return w->x(); });
    order(byAlign[4], [](QWidget* w) { return -(w->x() + w->width()); });
    // Each aligned control takes its size and its margins from the area.
    for (QWidget* w : byAlign[1]) {
        const QMargins m = alignMarginsOf(w);
        w->setGeometry(area.left() + m.left(), area.top() + m.top(), std::max(area.width() - m.left() - m.right(), 0),
                       w->height());
        area.setTop(area.top() + m.top() + w->height() + m.bottom());
    }
    for (QWidget* w : byAlign[2]) {
        const QMargins m = alignMarginsOf(w);
        w->setGeometry(area.left() + m.left(), area.bottom() + 1 - m.bottom() - w->height(),
                       std::max(area.width() - m.left() - m.right(), 0), w->height());
        area.setBottom(area.bottom() - m.bottom() - w->height() - m.top());
    }
    for (QWidget* w : byAlign[3]) {
        const QMargins m = alignMarginsOf(w);
        w->setGeometry(area.left() + m.left(), area.top() + m.top(), w->width(),
                       std::max(area.height() - m.top() - m.bottom(), 0));
        area.setLeft(area.left() + m.left() + w->width() + m.right());
    }
    for (QWidget* w : byAlign[4]) {
        const QMargins m = alignMarginsOf(w);
        w->setGeometry(area.right() + 1 - m.right() - w->width(), area.top() + m.top(), w->width(),
                       std::max(area.height() - m.top() - m.bottom(), 0));
        area.setRight(area.right() - m.right() - w->width() - m.left());
    }
    for (QWidget* w : byAlign[5]) {
        const QRect r = area.marginsRemoved(alignMarginsOf(w));
        w->setGeometry(r.left(), r.top(), std::max(r.width(), 0), std::max(r.height(), 0));
    }
    // Anchored controls keep their distances to the edges they hold to.
    const QSize size = container->size();
    for (QWidget* w : byAlign[0]) {
        const QVariant margins = w->property("vornMargins");
        if (!margins.isValid())
            continue;
        const QRect m = margins.toRect();   // left/top: distances to the right/bottom edges
        const int anchors = storedInt(w, "vornAnchors", akLeft | akTop);
        QRect g = w->geometry();
        if (anchors & akRight) {
            const int right = size.width() - m.left();
            if (anchors & akLeft)
                g.setRight(std::max(right - 1, g.left()));
            else
                g.moveRight(right - 1);
        }
        if (anchors & akBottom) {
            const int bottom = size.height() - m.top();
            if (anchors & akTop)
                g.setBottom(std::max(bottom - 1, g.top()));
            else
                g.moveBottom(bottom - 1);
        }
        w->setGeometry(g);
    }
}

void recordMargins(QWidget* w)
{
    QWidget* container = w->parentWidget();
    const int anchors = storedInt(w, "vornAnchors", akLeft | akTop);
    if (!container || anchors == (akLeft | akTop))
        return;
    w->setProperty("vornMargins", QRect(container->width() - (w->x() + w->width()),
                                        container->height() - (w->y() + w->height()), 0, 0));
    watch(container);
}

// A margin or padding: at least 0, at most what a screen holds.
int spacing(const Variant& v)
{
    const int n = VariantToInteger(v);
    if (n < 0 || n > MaxCoordinate)
        invalidValue();
    return n;
}

void realign(QWidget* w)
{
    if (QWidget* container = w->parentWidget()) {
        watch(container);
        AlignFilter::arrange(container);
    }
}

// The controls aligned inside a container, placed again.
void rearrangeInside(QObject* o, Kind k)
{
    QWidget* inside = k == Kind::Form ? ClientOf(as<QWidget>(o)) : qobject_cast<QWidget*>(ContainerOf(k, o));
    if (inside) {
        watch(inside);
        AlignFilter::arrange(inside);
    }
}

// ---------------------------------------------------------------------------
// Pictures: the data of a bitmap (its size, then the file) or of a picture
// (the graphic class's name, then its data).

QPixmap pictureOf(const QByteArray& data, bool withClassName)
{
    QByteArray rest = data;
    if (withClassName) {
        const int nameLength = rest.isEmpty() ? 0 : uint8_t(rest[0]);
        rest = rest.mid(1 + nameLength);
    }
    QImage image;
    if (!image.loadFromData(rest) && !(rest.size() > 4 && image.loadFromData(rest.mid(4))))
        invalidValue();
    return QPixmap::fromImage(image);
}

QByteArray bytesOf(const Variant& v)
{
    if (v.vt() != varString)
        invalidValue();
    return v.rawString().toLatin1();
}

// ---------------------------------------------------------------------------
// Per-kind widget state

bool isVirtualList(const QObject* o)
{
    auto* list = dynamic_cast<const formwidgets::ListBox*>(o);
    return list && list->isVirtual();
}

void setItems(QObject* o, Kind k, const QStringList& items)
{
    // Count alone makes a virtual list's items.
    if (isVirtualList(o))
        return;
    if (k == Kind::ComboBox) {
        as<QComboBox>(o)->clear();
        as<QComboBox>(o)->addItems(items);
    } else if (k == Kind::RadioGroup) {
        auto* box = as<QGroupBox>(o);
        QButtonGroup* group = box->findChild<QButtonGroup*>();
        for (QAbstractButton* b : group->buttons())
            delete b;
        auto* grid = static_cast<QGridLayout*>(box->layout());
        const int columns = std::max(1, storedInt(box, "vornColumns", 1));
        const int rows = (int(items.size()) + columns - 1) / columns;
        for (int i = 0; i < items.size(); ++i) {
            auto* button = new QRadioButton(items[i], box);
            group->addButton(button, i);
            grid->addWidget(button, i % std::max(rows, 1), i / std::max(rows, 1));
        }
    } else {
        auto* list = as<QListWidget>(o);
        list->clear();
        list->addItems(items);
        if (k == Kind::CheckListBox)
            for (int i = 0; i < list->count(); ++i) {
                list->item(i)->setFlags(list->item(i)->flags() | Qt::ItemIsUserCheckable);
                list->item(i)->setCheckState(Qt::Unchecked);
            }
    }
}

QStringList itemsOf(const QObject* o, Kind k)
{
    QStringList out;
    if (k == Kind::ComboBox) {
        for (int i = 0; i < as<QComboBox>(o)->count(); ++i)
            out << as<QComboBox>(o)->itemText(i);
    } else if (k == Kind::RadioGroup) {
        for (QAbstractButton* b : o->findChild<QButtonGroup*>()->buttons())
            out << b->text();
    } else {
        for (int i = 0; i < as<QListWidget>(o)->count(); ++i)
            out << as<QListWidget>(o)->item(i)->text();
    }
    return out;
}

void setItemIndex(QObject* o, Kind k, int index)
{
    if (k == Kind::ComboBox) {
        as<QComboBox>(o)->setCurrentIndex(index);
    } else if (k == Kind::RadioGroup) {
        QButtonGroup* group = o->findChild<QButtonGroup*>();
        if (QAbstractButton* b = group->button(index)) {
            b->setChecked(true);
        } else if (QAbstractButton* checked = group->checkedButton()) {
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    } else {
        as<QListWidget>(o)->setCurrentRow(index);
    }
}

int itemIndexOf(const QObject* o, Kind k)
{
    if (k == Kind::ComboBox)
        return as<QComboBox>(o)->currentIndex();
    if (k == Kind::RadioGroup)
        return o->findChild<QButtonGroup*>()->checkedId();
    return as<QListWidget>(o)->currentRow();
}

QString captionOf(const QObject* o, Kind k)
{
    if (auto* action = as<QAction>(o))
        return action->isSeparator() ? QStringLiteral("-") : action->text();
    switch (k) {
    case Kind::Form: case Kind::ToolBar: return as<QWidget>(o)->windowTitle();
    case Kind::Panel:
        return o->property("vornCaption").isValid() ? o->property("vornCaption").toString() : as<QLabel>(o)->text();
    case Kind::Label: case Kind::StaticText: return as<QLabel>(o)->text();
    case Kind::GroupBox: case Kind::RadioGroup: return as<QGroupBox>(o)->title();
    case Kind::TabSheet: return o->property("vornCaption").toString();
    default: return as<QAbstractButton>(o)->text();
    }
}

QTabWidget* tabsOf(const QWidget* page)
{
    for (QWidget* w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            return tabs;
    return nullptr;
}

void setCaption(QObject* o, Kind k, const QString& text, bool loading)
{
    if (auto* action = as<QAction>(o)) {
        // A menu item of caption "-" is a separator line.
        action->setSeparator(k == Kind::MenuItem && text == u"-");
        action->setText(text);
        return;
    }
    switch (k) {
    case Kind::Form: case Kind::ToolBar: as<QWidget>(o)->setWindowTitle(text); break;
    case Kind::Panel:
        // A panel that does not show its caption keeps it.
        o->setProperty("vornCaption", text);
        as<QLabel>(o)->setText(VariantToBoolean(stored(o, "vornShowCaption", Variant(true))) ? text : QString());
        break;
    case Kind::Label: case Kind::StaticText: as<QLabel>(o)->setText(text); break;
    case Kind::GroupBox: case Kind::RadioGroup: as<QGroupBox>(o)->setTitle(text); break;
    case Kind::TabSheet: {
        o->setProperty("vornCaption", text);
        auto* page = as<QWidget>(o);
        if (QTabWidget* tabs = tabsOf(page))
            tabs->setTabText(tabs->indexOf(page), text);
        break;
    }
    default: as<QAbstractButton>(o)->setText(text); break;
    }
    if (!loading && o->property("vornAutoSize").toBool())
        as<QWidget>(o)->adjustSize();
}

void setText(QObject* o, Kind k, const QString& text)
{
    switch (k) {
    case Kind::Memo: as<QPlainTextEdit>(o)->setPlainText(text); break;
    case Kind::RichEdit: as<QTextEdit>(o)->setPlainText(text); break;
    case Kind::ComboBox: as<QComboBox>(o)->setEditText(text); break;
    default: as<QLineEdit>(o)->setText(text); break;
    }
}

QString textOf(const QObject* o, Kind k)
{
    switch (k) {
    case Kind::Memo: return as<QPlainTextEdit>(o)->toPlainText();
    case Kind::RichEdit: return as<QTextEdit>(o)->toPlainText();
    case Kind::ComboBox: return as<QComboBox>(o)->currentText();
    default: return as<QLineEdit>(o)->text();
    }
}

// Panels, labels and bevels draw their frames with QFrame.
void setPanelFrame(QLabel* panel)
{
    const int outer = storedInt(panel, "vornBevelOuter", 2), inner = storedInt(panel, "vornBevelInner", 0);
    const bool single = storedInt(panel, "vornBorderStyle", 0) == 1;
    int style = QFrame::NoFrame;
    if (outer == 1 || outer == 2)
        style = QFrame::Panel | (outer == 1 ? QFrame::Sunken : QFrame::Raised);
    else if (single)
        style = QFrame::Box | QFrame::Plain;
    panel->setFrameStyle(style);
    panel->setLineWidth(inner == 1 || inner == 2 ? 2 : 1);
}

void setBevelFrame(QFrame* bevel)
{
    static const int shapes[] = {QFrame::Box, QFrame::Box, QFrame::HLine, QFrame::HLine,
                                 QFrame::VLine, QFrame::VLine, QFrame::NoFrame};
    const int shape = storedInt(bevel, "vornShape", 0);
    const bool raised = storedInt(bevel, "vornStyle", 0) == 1;
    bevel->setFrameStyle(shapes[shape] | (raised ? QFrame::Raised : QFrame::Sunken));
}

void setFormFlags(QWidget* window)
{
    const int border = storedInt(window, "vornBorderStyle", 2);
    const int icons = storedInt(window, "vornBorderIcons", 7);
    Qt::WindowFlags flags = Qt::Window;
    if (border == 3)
        flags = Qt::Dialog;
    else if (border == 4 || border == 5)
        flags = Qt::Tool;
    if (border == 0) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        if (icons & 1)
            flags |= Qt::WindowSystemMenuHint;
        if ((icons & 2) && border != 3 && border < 4)
            flags |= Qt::WindowMinimizeButtonHint;
        if ((icons & 4) && border != 3 && border < 4)
            flags |= Qt::WindowMaximizeButtonHint;
        if (icons & 8)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    if (storedInt(window, "vornFormStyle", 0) == 3)
        flags |= Qt::WindowStaysOnTopHint;
    const bool visible = window->isVisible();
    window->setWindowFlags(flags);
    if (visible)
        window->show();
}

const char* const kBitBtnCaptions[] = {"", "OK", "Cancel", "&Help", "&Yes", "&No",
                                       "&Close", "Abort", "&Retry", "&Ignore", "&All"};
const int kBitBtnResults[] = {0, 1, 2, 0, 6, 7, 0, 3, 4, 5, 12};
const QStyle::StandardPixmap kBitBtnIcons[] = {
    QStyle::SP_CustomBase,          QStyle::SP_DialogOkButton,   QStyle::SP_DialogCancelButton,
    QStyle::SP_DialogHelpButton,    QStyle::SP_DialogYesButton,  QStyle::SP_DialogNoButton,
    QStyle::SP_DialogCloseButton,   QStyle::SP_DialogAbortButton, QStyle::SP_DialogRetryButton,
    QStyle::SP_DialogIgnoreButton,  QStyle::SP_DialogYesToAllButton};

void setBitBtnKind(QPushButton* b, int kind, bool loading)
{
    b->setProperty("vornKind", kind);
    if (kind == 0)
        return;
    // While a description is read a caption given before the kind stays.
    if (!loading || b->text().isEmpty())
        b->setText(QString::fromLatin1(kBitBtnCaptions[kind]));
    b->setProperty(ModalResultProperty, kBitBtnResults[kind]);
    b->setDefault(kind == 1 || kind == 4);
    b->setProperty("vornCancel", kind == 2 || kind == 5);
    b->setIcon(b->style()->standardIcon(kBitBtnIcons[kind]));
}

// VCL's edit mask ("!99/99/0000;1;_") as Qt's input mask ("99/99/9999;_").
QString inputMaskOf(const QString& editMask)
{
    const QStringList sections = editMask.split(u';');
    const QString mask = sections.value(0);
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case u'0': out += u'9'; break;
        case u'9': out += u'0'; break;
        case u'L': out += u'A'; break;
        case u'l': out += u'a'; break;
        case u'A': out += u'N'; break;
        case u'a': out += u'n'; break;
        case u'C': out += u'X'; break;
        case u'c': out += u'x'; break;
        case u'>': case u'<': out += c; break;
        case u'!': break;
        case u'\\':
            if (i + 1 < mask.size())
                out += QStringLiteral("\\") + mask[++i];
            break;
        default:
            // Letters Qt reads as mask characters stay literal.
            if (QStringLiteral("AaNnXx90Dd#HhBb><!{}[]").contains(c))
                out += u'\\';
            out += c;
        }
    }
    const QString blank = sections.value(2);
    if (!out.isEmpty())
        out += u';' + (blank.isEmpty() ? QStringLiteral("_") : blank.left(1));
    return out;
}

double dateTimeValue(const QDateTime& dt)
{
    static const QDate origin(1899, 12, 30);
    return double(origin.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Days from 1 January 1 to 31 December 9999, as TDateTime counts them.
QDateTime dateTimeOf(double value)
{
    static const QDate origin(1899, 12, 30);
    if (!(value >= -693593.0 && value < 2958466.0))
        invalidValue();
    const double days = std::floor(value);
    const int msecs = int(std::lround((value - days) * 86400000.0));
    return QDateTime(origin.addDays(qint64(days)), QTime(0, 0).addMSecs(std::min(msecs, 86399999)));
}

const char* const kModalResults[] = {"mrNone",  "mrOk",       "mrCancel",   "mrAbort", "mrRetry",
                                     "mrIgnore", "mrYes",     "mrNo",       "mrClose", "mrHelp",
                                     "mrTryAgain", "mrContinue", "mrAll", "mrNoToAll", "mrYesToAll"};

int modalResultOf(const Variant& v)
{
    const QString text = VariantToString(v);
    for (int i = 0; i < int(std::size(kModalResults)); ++i)
        if (is(text, kModalResults[i]))
            return i;
    return VariantToInteger(v);
}

// A spin edit whose bounds are both 0 takes any value.
void spinRange(QObject* o)
{
    const int low = storedInt(o, "vornMinValue", 0), high = storedInt(o, "vornMaxValue", 0);
    if (low == 0 && high == 0)
        as<QSpinBox>(o)->setRange(INT_MIN, INT_MAX);
    else
        as<QSpinBox>(o)->setRange(low, std::max(low, high));
}

// ---------------------------------------------------------------------------
// Components that name others: found by name among the form's objects.

QWidget* formWindowOf(const QObject* o)
{
    for (const QObject* p = o; p; p = p->parent())
        if (KindOf(p) == Kind::Form)
            return const_cast<QWidget*>(qobject_cast<const QWidget*>(p));
    return nullptr;
}

QObject* componentNamed(const QObject* from, const QString& name, Kinds allowed)
{
    QWidget* window = formWindowOf(from);
    if (!window || name.isEmpty())
        return nullptr;
    for (QObject* o : window->findChildren<QObject*>(name))
        if (has(allowed, KindOf(o)))
            return o;
    return nullptr;
}

QString nameOf(const Variant& v) { return VariantToString(v).trimmed(); }

// ---------------------------------------------------------------------------
// Images

const formwidgets::ImageList* imageListNamed(const QObject* from, const QString& name)
{
    return dynamic_cast<formwidgets::ImageList*>(componentNamed(from, name, bit(Kind::ImageList)));
}

// The image list that serves a control's own image: its menu's, its tool
// bar's, its action list's.
const formwidgets::ImageList* imagesFor(const QObject* o, Kind k)
{
    const QObject* owner = nullptr;
    if (k == Kind::MenuItem)
        owner = o->property("vornTopMenu").value<QObject*>();
    else if (k == Kind::ToolButton || has(kActionKinds, k))
        owner = o->parent();
    return owner ? imageListNamed(o, owner->property("vornImages").toString()) : nullptr;
}

void applyImage(QObject* o, Kind k)
{
    const int index = storedInt(o, "vornImageIndex", -1);
    const formwidgets::ImageList* images = imagesFor(o, k);
    const QIcon icon = images ? images->icon(index) : QIcon();
    if (auto* action = qobject_cast<QAction*>(o))
        action->setIcon(icon);
    else if (auto* button = qobject_cast<QAbstractButton*>(o))
        button->setIcon(icon);
}

// ---------------------------------------------------------------------------
// Menus: a main menu is a menu bar, a popup menu a menu, an item an action
// (with a menu of its own when it holds items).

QMenu* submenuOf(QAction* item)
{
    if (!item->menu()) {
        auto* menu = new QMenu(formWindowOf(item));
        menu->setProperty("vornTopMenu", item->property("vornTopMenu"));
        item->setMenu(menu);
    }
    return item->menu<QMenu*>();
}

// An item with a check mark is checkable; an item that checks itself too.
void setItemChecked(QAction* item, bool checked)
{
    item->setCheckable(checked || item->property("vornAutoCheck").toBool());
    item->setChecked(checked);
    // Radio items of a group: checking one unchecks the others.
    if (!checked || !item->property("vornRadioItem").toBool())
        return;
    const int group = item->property("vornGroupIndex").toInt();
    if (QObject* parent = item->parent())
        for (QAction* other : parent->findChildren<QAction*>(Qt::FindDirectChildrenOnly))
            if (other != item && other->property("vornRadioItem").toBool()
                && other->property("vornGroupIndex").toInt() == group && other->isChecked()) {
                other->setChecked(false);
                other->setCheckable(other->property("vornAutoCheck").toBool());
            }
}

// The shortcut of an item or action works while the form is active, its
// menu closed.
void setShortCut(QAction* action, const Variant& v)
{
    action->setShortcut(formwidgets::KeySequenceOf(VariantToInteger(v)));
    if (QWidget* window = formWindowOf(action); window && !action->shortcut().isEmpty())
        window->addAction(action);
}

// A control's popup menu opens on its context-menu request.
void watchContextMenu(QWidget* w)
{
    if (w->property("vornPopupWatched").toBool())
        return;
    w->setProperty("vornPopupWatched", true);
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(w, &QWidget::customContextMenuRequested, w, [w](const QPoint& pos) {
        auto* menu = qobject_cast<QMenu*>(componentNamed(w, w->property("vornPopupMenu").toString(), bit(Kind::PopupMenu)));
        if (!menu || !VariantToBoolean(stored(menu, "vornAutoPopup", Variant(true))))
            return;
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        menu->popup((area ? area->viewport() : w)->mapToGlobal(pos));
    });
}

// ---------------------------------------------------------------------------
// A form with a main menu: the menu bar at the top of the window and the
// controls in a client area under it, so that their positions stay those
// of the description.

class ClientLayout : public QObject {
public:
    explicit ClientLayout(QWidget* window) : QObject(window), FWindow(window), FClient(new QWidget(window))
    {
        FClient->setObjectName(QString());
        for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w == FClient || w->isWindow() || qobject_cast<QMenuBar*>(w))
                continue;
            const QPoint at = w->pos();
            const bool hidden = w->isHidden();
            w->setParent(FClient);
            w->move(at);
            if (!hidden)
                w->show();
        }
        FClient->setGeometry(window->rect());
        window->installEventFilter(this);
    }
    int barHeight() const { return FBar && !FBar->isHidden() ? FBar->sizeHint().height() : 0; }
    void place()
    {
        const int h = barHeight();
        if (FBar)
            FBar->setGeometry(0, 0, FWindow->width(), h);
        FClient->setGeometry(0, h, FWindow->width(), std::max(FWindow->height() - h, 0));
        if (FClient->property("vornAligning").toBool())
            AlignFilter::arrange(FClient);
    }
    QWidget* client() const { return FClient; }
    QPointer<QMenuBar> FBar;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    QWidget* FWindow;
    QWidget* FClient;
};

int menuHeight(const QWidget* window)
{
    const ClientLayout* layout = formwidgets::HelperOf<ClientLayout>(window);
    return layout ? layout->barHeight() : 0;
}

void placeClient(QWidget* window)
{
    if (ClientLayout* layout = formwidgets::HelperOf<ClientLayout>(window))
        layout->place();
}

// Shows the menu bar on the form; the client area keeps its height.
void setFormMenu(QWidget* window, QMenuBar* bar)
{
    ClientLayout* layout = formwidgets::HelperOf<ClientLayout>(window);
    if (!layout && !bar)
        return;
    if (!layout) {
        const bool watched = window->property("vornAligning").toBool();
        layout = new ClientLayout(window);
        if (watched)
            watch(layout->client());
    }
    const int before = layout->barHeight();
    if (layout->FBar && layout->FBar != bar)
        layout->FBar->hide();
    layout->FBar = bar;
    if (bar) {
        bar->show();
        bar->raise();
    }
    resizeTo(window, window->width(), window->height() + layout->barHeight() - before);
    layout->place();
}

// ---------------------------------------------------------------------------
// Grids: cells are the table's items, the fixed rows and columns its first
// ones, painted in the fixed colour and not selectable or editable.

QTableWidget* gridOf(QObject* o) { return as<QTableWidget>(o); }
const QTableWidget* gridOf(const QObject* o) { return as<QTableWidget>(o); }

// Radio buttons of a group, tabs of a tab control.
constexpr qsizetype kMaxButtonItems = 1000;

constexpr int kGridDefaultOptions = 0x1F;   // fixed and cell lines, range selection

// The table keeps a slot for every cell: the product of the counts is
// bounded, not each count alone (65535 by 65535 overflows the table's own
// arithmetic; 10000 by 8192 takes most of a minute).
constexpr qint64 kGridMaxCells = 4'000'000;

void checkGridCells(const char* property, qint64 count, qint64 others, const char* what)
{
    if (count * others > kGridMaxCells)
        throw EInvalidOperation(QStringLiteral("%1 %2 with %3 %4 is more than %5 cells")
                                    .arg(QLatin1String(property)).arg(count).arg(others).arg(QLatin1String(what))
                                    .arg(kGridMaxCells));
}

void applyGridOptions(QTableWidget* g)
{
    const int options = storedInt(g, "vornOptions", kGridDefaultOptions);
    auto on = [&](const char* name) {
        for (size_t i = 0; i < std::size(kGridOptions); ++i)
            if (qstrcmp(kGridOptions[i], name) == 0)
                return (options & (1 << i)) != 0;
        return false;
    };
    g->setShowGrid(on("goVertLine") || on("goHorzLine"));
    g->setSelectionBehavior(on("goRowSelect") ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    g->setSelectionMode(on("goRangeSelect") && !on("goRowSelect") ? QAbstractItemView::ContiguousSelection
                                                                  : QAbstractItemView::SingleSelection);
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
    if (on("goEditing") && !on("goRowSelect"))
        triggers = on("goAlwaysShowEditor") ? QAbstractItemView::AllEditTriggers
                                            : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                  | QAbstractItemView::AnyKeyPressed;
    g->setEditTriggers(triggers);
    g->setTabKeyNavigation(on("goTabs"));
    if (auto* grid = dynamic_cast<formwidgets::Grid*>(g)) {
        grid->colSizing = on("goColSizing");
        grid->rowSizing = on("goRowSizing");
        grid->refreshFixed();
    }
}

// The fixed cells shown again after their counts, sizes or looks changed.
void refreshFixed(QObject* o)
{
    if (auto* grid = dynamic_cast<formwidgets::Grid*>(o))
        grid->refreshFixed();
}

// The current cell stays out of the fixed ones.
void keepCurrentCell(QTableWidget* g)
{
    const int fixedCols = storedInt(g, "vornFixedCols", 1), fixedRows = storedInt(g, "vornFixedRows", 1);
    if (g->columnCount() <= fixedCols || g->rowCount() <= fixedRows)
        return;
    if (g->currentColumn() < fixedCols || g->currentRow() < fixedRows) {
        const bool blocked = g->blockSignals(true);
        g->setCurrentCell(std::max(g->currentRow(), fixedRows), std::max(g->currentColumn(), fixedCols));
        g->blockSignals(blocked);
    }
}

QString cellText(const QTableWidget* g, int col, int row)
{
    const QTableWidgetItem* item = g->item(row, col);
    return item ? item->text() : QString();
}

void setCellText(QTableWidget* g, int col, int row, const QString& text)
{
    if (QTableWidgetItem* item = g->item(row, col))
        item->setText(text);
    else
        g->setItem(row, col, new QTableWidgetItem(text));
}

void checkCell(const QTableWidget* g, int col, int row)
{
    if (col < 0 || row < 0 || col >= g->columnCount() || row >= g->rowCount())
        throw EListError(QStringLiteral("Grid index out of range"));
}

// Widths and heights, as a list or one by index.
Variant sectionSizes(const QTableWidget* g, bool columns, int item)
{
    const int count = columns ? g->columnCount() : g->rowCount();
    if (item >= 0) {
        if (item >= count)
            throw EListError(QStringLiteral("Grid index out of range"));
        return Variant(int32_t(columns ? g->columnWidth(item) : g->rowHeight(item)));
    }
    std::vector<Variant> sizes;
    for (int i = 0; i < count; ++i)
        sizes.emplace_back(int32_t(columns ? g->columnWidth(i) : g->rowHeight(i)));
    return Variant::arrayOf(std::move(sizes));
}

void setSectionSizes(QTableWidget* g, bool columns, const Variant& v, int item)
{
    const int count = columns ? g->columnCount() : g->rowCount();
    auto set = [&](int i, int size) {
        if (size < 0 || size > MaxCoordinate)
            invalidValue();
        if (columns)
            g->setColumnWidth(i, size);
        else
            g->setRowHeight(i, size);
    };
    if (item >= 0) {
        if (item >= count)
            throw EListError(QStringLiteral("Grid index out of range"));
        set(item, VariantToInteger(v));
        return;
    }
    const QStringList sizes = textsOf(v);
    for (int i = 0; i < std::min(int(sizes.size()), count); ++i)
        set(i, sizes[i].toInt());
}

// ---------------------------------------------------------------------------
// List and tree views (a tree widget): a list view's columns are its
// header's, its items top-level items; its styles other than the report
// show the captions only.

QTreeWidget* viewOf(QObject* o) { return as<QTreeWidget>(o); }
const QTreeWidget* viewOf(const QObject* o) { return as<QTreeWidget>(o); }
formwidgets::ViewWidget* viewWidgetOf(const QObject* o) { return static_cast<formwidgets::ViewWidget*>(const_cast<QTreeWidget*>(viewOf(o))); }

int columnCount(const QObject* o) { return storedInt(o, "vornColumnCount", 0); }

void applyViewStyle(QTreeWidget* v)
{
    const int style = storedInt(v, "vornViewStyle", 0);
    static_cast<formwidgets::ViewWidget*>(v)->setViewStyle(style);
    const bool report = style == 3;
    v->setHeaderHidden(!report || !VariantToBoolean(stored(v, "vornShowColumnHeaders", Variant(true))));
    v->setColumnCount(std::max(columnCount(v), 1));
    for (int i = 1; i < v->columnCount(); ++i)
        v->setColumnHidden(i, !report);
}

void checkColumn(const QObject* o, int item)
{
    if (item < 0 || item >= columnCount(o))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(item));
}

void addColumn(QTreeWidget* v)
{
    const int n = columnCount(v);
    v->setProperty("vornColumnCount", n + 1);
    applyViewStyle(v);
    v->headerItem()->setText(n, QString());
    v->setColumnWidth(n, 50);
}

void deleteColumn(QTreeWidget* v, int index)
{
    checkColumn(v, index);
    const int n = columnCount(v);
    QTreeWidgetItem* header = v->headerItem();
    for (int c = index; c + 1 < n; ++c) {
        header->setText(c, header->text(c + 1));
        v->setColumnWidth(c, v->columnWidth(c + 1));
        for (int i = 0; i < v->topLevelItemCount(); ++i)
            v->topLevelItem(i)->setText(c, v->topLevelItem(i)->text(c + 1));
    }
    v->setProperty("vornColumnCount", n - 1);
    applyViewStyle(v);
}

// ---------------------------------------------------------------------------
// Status bars: the panels are labels in the bar, each of its width but the
// last, which takes the rest; a simple bar shows one text instead.

class StatusPanels : public QObject {
public:
    explicit StatusPanels(QStatusBar* bar) : QObject(bar), FBar(bar), FSimple(new QLabel(bar))
    {
        FSimple->hide();
    }
    std::vector<QPointer<QLabel>> panels;
    bool simple = false;
    QLabel* simpleLabel() const { return FSimple; }
    void layout()
    {
        for (const QPointer<QLabel>& p : panels)
            if (p)
                FBar->removeWidget(p);
        FBar->removeWidget(FSimple);
        if (simple) {
            FBar->addWidget(FSimple, 1);
            FSimple->show();
            return;
        }
        for (size_t i = 0; i < panels.size(); ++i) {
            QLabel* p = panels[i];
            p->setProperty("vornPanelIndex", int(i));
            const bool last = i + 1 == panels.size();
            const int width = p->property("vornWidth").toInt();
            p->setMinimumWidth(last ? 0 : width);
            p->setMaximumWidth(last ? QWIDGETSIZE_MAX : width);
            FBar->addWidget(p, last ? 1 : 0);
            p->show();
        }
    }
    QLabel* panel(int index) const
    {
        if (index < 0 || index >= int(panels.size()))
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return panels[size_t(index)];
    }
    void add()
    {
        auto* p = new QLabel(FBar);
        p->setProperty("vornWidth", 50);
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setIndent(2);
        panels.emplace_back(p);
        layout();
    }
    void remove(int index)
    {
        QLabel* p = panel(index);
        FBar->removeWidget(p);
        delete p;
        panels.erase(panels.begin() + index);
        layout();
    }

private:
    QStatusBar* FBar;
    QLabel* FSimple;
};

StatusPanels* panelsOf(const QObject* o) { return formwidgets::HelperOf<StatusPanels>(o); }

// ---------------------------------------------------------------------------
// Tool bars: the buttons and controls placed on one go into it in the
// order of their places.

void arrangeToolBar(QToolBar* bar)
{
    std::vector<QWidget*> controls;
    for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (KindOf(w) != Kind::None && !w->property("vornToolAction").isValid())
            controls.push_back(w);
    std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    for (QWidget* w : controls) {
        const bool hidden = w->isHidden();
        QAction* action = bar->addWidget(w);
        action->setVisible(!hidden);
        w->setProperty("vornToolAction", QVariant::fromValue<QObject*>(action));
    }
}

void applyToolBarButtons(QToolBar* bar)
{
    const bool captions = VariantToBoolean(stored(bar, "vornShowCaptions", Variant(false)));
    const bool list = VariantToBoolean(stored(bar, "vornList", Variant(false)));
    const int width = storedInt(bar, "vornButtonWidth", 23), height = storedInt(bar, "vornButtonHeight", 22);
    for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (KindOf(b) != Kind::ToolButton)
            continue;
        const int style = storedInt(b, "vornStyle", 0);
        b->setToolButtonStyle(!captions ? Qt::ToolButtonIconOnly
                                        : list ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(VariantToBoolean(stored(bar, "vornFlat", Variant(true))));
        if (style == 3 || style == 4)
            b->setFixedSize(storedInt(b, "vornWidth", 8), height);
        else
            b->setMinimumSize(width, height);
    }
}

// Checking a grouped check button of a bar releases the others of its run
// of grouped buttons; without AllowAllUp the last one stays down.
void groupToolButton(QToolButton* button, bool checked)
{
    if (!VariantToBoolean(stored(button, "vornGrouped", Variant(false))) || storedInt(button, "vornStyle", 0) != 1)
        return;
    auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
    if (!bar)
        return;
    if (!checked) {
        if (!VariantToBoolean(stored(button, "vornAllowAllUp", Variant(false))) && button->property("vornUserToggle").toBool()) {
            const bool blocked = button->blockSignals(true);
            button->setChecked(true);
            button->blockSignals(blocked);
        }
        return;
    }
    std::vector<QToolButton*> order;
    for (QAction* a : bar->actions())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            order.push_back(b);
    const auto at = std::find(order.begin(), order.end(), button);
    if (at == order.end())
        return;
    auto grouped = [](QToolButton* b) {
        return VariantToBoolean(stored(b, "vornGrouped", Variant(false))) && storedInt(b, "vornStyle", 0) == 1;
    };
    auto release = [&](QToolButton* b) {
        const bool blocked = b->blockSignals(true);
        b->setChecked(false);
        b->blockSignals(blocked);
    };
    for (auto i = at + 1; i != order.end() && grouped(*i); ++i)
        release(*i);
    for (auto i = at; i != order.begin() && grouped(*(i - 1)); --i)
        release(*(i - 1));
}

void groupSpeedButton(QToolButton* button, bool checked)
{
    const int group = storedInt(button, "vornGroupIndex", 0);
    if (group <= 0 || !button->parentWidget())
        return;
    if (!checked) {
        if (!VariantToBoolean(stored(button, "vornAllowAllUp", Variant(false))) && button->property("vornUserToggle").toBool()) {
            const bool blocked = button->blockSignals(true);
            button->setChecked(true);
            button->blockSignals(blocked);
        }
        return;
    }
    for (QToolButton* other : button->parentWidget()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (other != button && storedInt(other, "vornGroupIndex", 0) == group && other->isChecked()) {
            const bool blocked = other->blockSignals(true);
            other->setChecked(false);
            other->blockSignals(blocked);
        }
}

// ---------------------------------------------------------------------------
// A labelled edit: the label beside the edit, on the side its position
// says, following the edit as it moves, shows, hides or is disabled.

class EditLabel : public QObject {
public:
    explicit EditLabel(QLineEdit* edit) : QObject(edit), label(new QLabel(edit->parentWidget())), FEdit(edit)
    {
        label->setBuddy(edit);
        edit->installEventFilter(this);
    }
    QPointer<QLabel> label;
    int position = 0;   // lpAbove
    int spacing = 3;
    void place()
    {
        if (!label)
            return;
        if (label->parentWidget() != FEdit->parentWidget()) {
            label->setParent(FEdit->parentWidget());
            label->setVisible(!FEdit->isHidden());
        }
        label->adjustSize();
        const QRect e = FEdit->geometry();
        const QSize s = label->size();
        switch (position) {
        case 1: label->move(e.left(), e.bottom() + 1 + spacing); break;
        case 2: label->move(e.left() - s.width() - spacing, e.top() + (e.height() - s.height()) / 2); break;
        case 3: label->move(e.right() + 1 + spacing, e.top() + (e.height() - s.height()) / 2); break;
        default: label->move(e.left(), e.top() - s.height() - spacing); break;
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!label)
            return false;
        switch (event->type()) {
        case QEvent::Move: case QEvent::Resize: case QEvent::ParentChange: place(); break;
        case QEvent::ShowToParent: label->show(); place(); break;
        case QEvent::HideToParent: label->hide(); break;
        case QEvent::EnabledChange: label->setEnabled(FEdit->isEnabled()); break;
        default: break;
        }
        return false;
    }

private:
    QLineEdit* FEdit;
};

EditLabel* editLabelOf(const QObject* o) { return formwidgets::HelperOf<EditLabel>(o); }

// ---------------------------------------------------------------------------
// A simple combo box: its list always shown under its edit, in the rest of
// the height the description gives it.

class SimpleList : public QObject {
public:
    explicit SimpleList(QComboBox* combo) : QObject(combo), FCombo(combo), FList(new QListView(combo->parentWidget()))
    {
        FList->setModel(combo->model());
        FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FTotal = combo->height();
        QObject::connect(FList, &QListView::clicked, combo, [combo](const QModelIndex& index) {
            combo->setCurrentIndex(index.row());
            Q_EMIT combo->activated(index.row());
        });
        QObject::connect(combo, &QComboBox::currentIndexChanged, FList, [this](int row) {
            FList->setCurrentIndex(FCombo->model()->index(row, 0));
        });
        combo->installEventFilter(this);
        FList->setVisible(!combo->isHidden());
        FList->setEnabled(combo->isEnabled());
        setTotalHeight(FTotal);
    }
    ~SimpleList() override
    {
        delete FList.data();
    }
    int totalHeight() const { return FTotal; }
    void setTotalHeight(int height)
    {
        FTotal = height;
        FBusy = true;
        FCombo->resize(FCombo->width(), FCombo->sizeHint().height());
        FBusy = false;
        place();
    }
    QListView* list() const { return FList; }
    void place()
    {
        if (!FList)
            return;
        if (FList->parentWidget() != FCombo->parentWidget())
            FList->setParent(FCombo->parentWidget());
        const QRect c = FCombo->geometry();
        FList->setGeometry(c.left(), c.bottom() + 1, c.width(), std::max(FTotal - c.height(), 0));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!FList)
            return false;
        switch (event->type()) {
        case QEvent::Move: case QEvent::ParentChange: place(); break;
        case QEvent::Resize:
            if (!FBusy)
                FTotal = FCombo->height() + FList->height();
            place();
            break;
        case QEvent::ShowToParent: FList->show(); break;
        case QEvent::HideToParent: FList->hide(); break;
        case QEvent::EnabledChange: FList->setEnabled(FCombo->isEnabled()); break;
        default: break;
        }
        return false;
    }

private:
    QComboBox* FCombo;
    QPointer<QListView> FList;
    int FTotal = 0;
    bool FBusy = false;
};

// ---------------------------------------------------------------------------
// Dialogs: the settings are kept on the component; executing one shows
// the Qt dialog.

QStringList filterOf(const QString& filter)
{
    // "Text files (*.txt)|*.txt|All files|*.*": descriptions and patterns
    // in pairs; Qt takes "description (patterns)" and shows the description.
    QStringList out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return out;
}

bool hasOption(const QObject* o, const char* const* names, size_t count, const char* name)
{
    const int mask = storedInt(o, "vornOptions", 0);
    for (size_t i = 0; i < count; ++i)
        if (qstrcmp(names[i], name) == 0)
            return (mask & (1 << i)) != 0;
    return false;
}

template<size_t N>
bool hasOption(const QObject* o, const char* const (&names)[N], const char* name)
{
    return hasOption(o, names, N, name);
}

// Owner-drawn list and combo boxes: their items drawn by the script (or
// as texts when it has no handler); a standard style gets Qt's drawing back.
void setOwnerDraw(QWidget* control, bool ownerDraw, bool variable)
{
    auto* draw = formwidgets::HelperOf<formwidgets::OwnerDraw>(control);
    if (!draw && !ownerDraw)
        return;
    if (!draw)
        draw = new formwidgets::OwnerDraw(control);
    draw->variable = variable;
    draw->itemHeight = storedInt(control, "vornItemHeight", 13);
    draw->setActive(ownerDraw);
    draw->refresh();
}

// Find and replace dialogs: the window shows the component's text and
// options; each button puts the window's back and tells the script.

constexpr int frDown = 1 << 0, frFindNext = 1 << 1, frHideMatchCase = 1 << 2, frHideWholeWord = 1 << 3,
              frHideUpDown = 1 << 4, frMatchCase = 1 << 5, frDisableMatchCase = 1 << 6, frDisableUpDown = 1 << 7,
              frDisableWholeWord = 1 << 8, frReplace = 1 << 9, frReplaceAll = 1 << 10, frWholeWord = 1 << 11;

formwidgets::FindWindow* findWindowOf(const QObject* o)
{
    auto* hooks = dynamic_cast<const formwidgets::DialogObject*>(o);
    return hooks ? static_cast<formwidgets::FindWindow*>(hooks->window.data()) : nullptr;
}

void showFindSettings(QObject* o)
{
    formwidgets::FindWindow* w = findWindowOf(o);
    if (!w)
        return;
    const int options = storedInt(o, "vornOptions", frDown);
    w->findText->setText(o->property("vornFindText").toString());
    if (w->replaceText)
        w->replaceText->setText(o->property("vornReplaceText").toString());
    w->matchCase->setChecked(options & frMatchCase);
    w->matchCase->setVisible(!(options & frHideMatchCase));
    w->matchCase->setEnabled(!(options & frDisableMatchCase));
    w->wholeWord->setChecked(options & frWholeWord);
    w->wholeWord->setVisible(!(options & frHideWholeWord));
    w->wholeWord->setEnabled(!(options & frDisableWholeWord));
    if (w->direction) {
        (options & frDown ? w->down : w->up)->setChecked(true);
        w->direction->setVisible(!(options & frHideUpDown));
        w->direction->setEnabled(!(options & frDisableUpDown));
    }
}

void takeFindSettings(QObject* o, formwidgets::FindWindow::Action action)
{
    const formwidgets::FindWindow* w = findWindowOf(o);
    int options = storedInt(o, "vornOptions", frDown) & ~(frFindNext | frReplace | frReplaceAll | frMatchCase | frWholeWord);
    options |= action == formwidgets::FindWindow::FindNext ? frFindNext
               : action == formwidgets::FindWindow::Replace ? frReplace
                                                            : frReplaceAll;
    if (w->matchCase->isChecked())
        options |= frMatchCase;
    if (w->wholeWord->isChecked())
        options |= frWholeWord;
    if (w->direction)
        options = w->down->isChecked() ? options | frDown : options & ~frDown;
    o->setProperty("vornOptions", options);
    o->setProperty("vornFindText", w->findText->text());
    if (w->replaceText)
        o->setProperty("vornReplaceText", w->replaceText->text());
}

// ---------------------------------------------------------------------------
// Standard actions that show a dialog or act on their form

// The dialog a standard action shows.
Kind dialogKindOf(Kind action)
{
    switch (action) {
    case Kind::SearchFind: return Kind::FindDialog;
    case Kind::SearchReplace: return Kind::ReplaceDialog;
    case Kind::FileOpen: return Kind::OpenDialog;
    case Kind::FileSaveAs: return Kind::SaveDialog;
    case Kind::FilePageSetup: return Kind::PageSetupDialog;
    case Kind::PrintDlg: return Kind::PrintDialog;
    case Kind::ColorSelect: return Kind::ColorDialog;
    case Kind::OpenPicture: return Kind::OpenPictureDialog;
    case Kind::SavePicture: return Kind::SavePictureDialog;
    case Kind::FontEdit: return Kind::FontDialog;
    case Kind::FileRun: return Kind::OpenDialog;
    default: return Kind::PrinterSetupDialog;
    }
}

formwidgets::DialogObject* actionDialogOf(const QObject* action)
{
    return formwidgets::HelperOf<formwidgets::DialogObject>(action);
}

Variant actionDialogGet(const QObject* o, Kind k, const char* name)
{
    Variant out;
    GetProperty(actionDialogOf(o), dialogKindOf(k), QLatin1String(name), out);
    return out;
}

void actionDialogSet(QObject* o, Kind k, const char* name, const Variant& v, bool loading)
{
    SetProperty(actionDialogOf(o), dialogKindOf(k), QLatin1String(name), v, loading);
}

// The list controls the list actions act on: the lists of strings.
constexpr Kinds kListControls = kLists | bit(Kind::ComboBox);

bool openOnDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }
DesktopOpener desktopOpener = &openOnDesktop;

// Only web addresses go to the browser: a form's address may come from
// data, and a file or another scheme would have the desktop run or open
// something the user did not ask for.
void browse(const QString& address, QWidget* window)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
    if (!web || !desktopOpener(url))
        QMessageBox::warning(window, QApplication::applicationDisplayName(),
                             QStringLiteral("Cannot open \"%1\"").arg(address));
}

// A file goes to the desktop's program for it, and only an existing local
// file: the name may come from data, and a command line, parameters or
// another verb would let it run something.
void runFile(QString name, const QString& directory, const QString& operation, QWidget* window)
{
    name = name.trimmed();
    const QString verb = operation.trimmed();
    QFileInfo file(name);
    if (!name.isEmpty() && file.isRelative())
        file = QFileInfo(QDir(directory.trimmed()), name);
    const bool openable = !name.isEmpty() && (verb.isEmpty() || verb.compare(u"open", Qt::CaseInsensitive) == 0)
                          && file.isFile();
    if (!openable || !desktopOpener(QUrl::fromLocalFile(QDir::cleanPath(file.absoluteFilePath()))))
        QMessageBox::warning(window, QApplication::applicationDisplayName(),
                             QStringLiteral("Cannot open \"%1\"").arg(name));
}

// The list control a focused widget is or belongs to (a combo box's edit),
// in the window.
QWidget* listControlOf(QWidget* focus, const QWidget* window)
{
    for (QWidget* w = focus; w && w->window() == window; w = w->parentWidget()) {
        if (has(kListControls, KindOf(w)))
            return w;
        if (w != focus)
            break;
    }
    return nullptr;
}

// The rows of a list control's selection, in order.
QList<int> selectedRows(QWidget* list)
{
    QList<int> rows;
    if (auto* combo = qobject_cast<QComboBox*>(list)) {
        if (combo->currentIndex() >= 0)
            rows.append(combo->currentIndex());
    } else if (auto* view = qobject_cast<QAbstractItemView*>(list)) {
        for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
            if (!rows.contains(index.row()))
                rows.append(index.row());
        std::sort(rows.begin(), rows.end());
    }
    return rows;
}

// Runs a standard action unless its OnExecute is bound. The search actions
// act on the editor of the form that had the focus last, the list actions
// on their ListControl or the list control that had the focus last.
class StandardAction : public QObject {
public:
    StandardAction(QAction* action, Kind kind, QWidget* window)
        : QObject(action), FAction(action), FKind(kind), FWindow(window)
    {
        connect(action, &QAction::triggered, this, [this] {
            if (!FAction->property(OwnClickProperty).toBool())
                perform();
        });
        if (has(kSearchActions | bit(Kind::SearchFindNext), kind)) {
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
                if (QWidget* editor = formwidgets::EditorOf(now, FWindow))
                    FEditor = editor;
                FAction->setEnabled(FEditor != nullptr);
            });
            action->setEnabled(false);
        }
        if (has(kRichEditActions, kind)) {
            // Checked as the rich edit that had the focus last: its
            // selection's font and its paragraph.
            action->setCheckable(true);
            action->setEnabled(false);
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
                auto* rich = qobject_cast<QTextEdit*>(formwidgets::EditorOf(now, FWindow));
                if (!rich || KindOf(rich) != Kind::RichEdit || rich == FRich)
                    return;
                if (FRich) {
                    disconnect(FRich, nullptr, this, nullptr);
                    disconnect(FRich->document(), nullptr, this, nullptr);
                }
                FRich = rich;
                connect(rich, &QTextEdit::cursorPositionChanged, this, &StandardAction::showRichState);
                connect(rich, &QTextEdit::currentCharFormatChanged, this, &StandardAction::showRichState);
                // Another action's alignment or bullets change the paragraph.
                connect(rich->document(), &QTextDocument::contentsChanged, this, &StandardAction::showRichState);
                FAction->setEnabled(true);
                showRichState();
            });
        }
        if (has(kListActions, kind)) {
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
                if (QWidget* list = listControlOf(now, FWindow)) {
                    FList = list;
                    if (FAction->property("vornListControl").toString().isEmpty())
                        watchList(list);
                }
            });
            // Until the form is loaded and its named list control exists.
            action->setEnabled(false);
        }
        if (has(kSearchActions, kind)) {
            formwidgets::DialogObject* dialog = new formwidgets::DialogObject(action);
            dialog->onFind = [this] { findNext(FEditor); };
            dialog->onReplace = [this] { replace(); };
        } else if (has(kDialogActions, kind) || kind == Kind::FileRun) {
            new formwidgets::DialogObject(action);
        }
    }

    // The next match of the find dialog's text in editor, or a message
    // saying there is none.
    void findNext(QWidget* editor)
    {
        const QObject* dialog = actionDialogOf(FAction);
        const int options = storedInt(dialog, "vornOptions", frDown);
        const QString text = dialog->property("vornFindText").toString();
        if (!editor || text.isEmpty())
            return;
        if (!formwidgets::FindInEditor(editor, text, options & frDown, options & frMatchCase, options & frWholeWord)) {
            QWidget* over = actionDialogOf(FAction)->window;
            QMessageBox::information(over && over->isVisible() ? over : FWindow.data(), QApplication::applicationDisplayName(),
                                     QStringLiteral("Text not found: \"%1\"").arg(text));
        }
    }

private:
    void replace()
    {
        const QObject* dialog = actionDialogOf(FAction);
        const int options = storedInt(dialog, "vornOptions", frDown);
        const QString find = dialog->property("vornFindText").toString();
        const QString with = dialog->property("vornReplaceText").toString();
        if (!FEditor)
            return;
        if (options & frReplaceAll) {
            formwidgets::ReplaceAllInEditor(FEditor, find, with, options & frMatchCase, options & frWholeWord);
            return;
        }
        formwidgets::ReplaceSelection(FEditor, find, with, options & frMatchCase, options & frWholeWord);
        findNext(FEditor);
    }

    QWidget* namedList(const char* property) const
    {
        return qobject_cast<QWidget*>(
            componentNamed(FAction, FAction->property(property).toString(), kListControls));
    }

    // The list control the action acts on: its ListControl, else the one
    // that had the focus last.
    QWidget* targetList() const
    {
        return FAction->property("vornListControl").toString().isEmpty() ? FList.data() : namedList("vornListControl");
    }

public:
    // Enabled while the list has items and, but for select all, a
    // selection; follows the list's items and selection.
    void findListState() { watchList(targetList()); }

private:
    void watchList(QWidget* list)
    {
        if (list != FWatched) {
            for (const QMetaObject::Connection& c : std::as_const(FListConnections))
                disconnect(c);
            FListConnections.clear();
            FWatched = list;
            QAbstractItemModel* model = nullptr;
            if (auto* combo = qobject_cast<QComboBox*>(list)) {
                model = combo->model();
                FListConnections << connect(combo, &QComboBox::currentIndexChanged, this, &StandardAction::showListState);
            } else if (auto* view = qobject_cast<QAbstractItemView*>(list)) {
                model = view->model();
                FListConnections << connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                            &StandardAction::showListState);
            }
            if (model)
                FListConnections << connect(model, &QAbstractItemModel::rowsInserted, this, &StandardAction::showListState)
                                 << connect(model, &QAbstractItemModel::rowsRemoved, this, &StandardAction::showListState)
                                 << connect(model, &QAbstractItemModel::modelReset, this, &StandardAction::showListState);
        }
        showListState();
    }

    // Only the watched list is looked at: a list freed with its form
    // signals its last change while the form's other parts are going.
    void showListState()
    {
        // A list part-way through its destructor is no longer one.
        QWidget* list = qobject_cast<QAbstractItemView*>(FWatched) || qobject_cast<QComboBox*>(FWatched)
                            ? FWatched.data() : nullptr;
        const int count = list ? StringsCount(list, KindOf(list), QStringLiteral("Items")) : 0;
        FAction->setEnabled(count > 0 && (FKind == Kind::ListControlSelectAll || !selectedRows(list).isEmpty()));
    }

private:

    // Whether the rich edit's selection (or paragraph) has what the action
    // gives it.
    bool richStateOn() const
    {
        const QTextCursor cursor = FRich->textCursor();
        const QTextCharFormat format = FRich->currentCharFormat();
        const Qt::Alignment align = FRich->alignment() & Qt::AlignHorizontal_Mask;
        switch (FKind) {
        case Kind::RichEditBold: return format.fontWeight() >= QFont::Bold;
        case Kind::RichEditItalic: return format.fontItalic();
        case Kind::RichEditUnderline: return format.fontUnderline();
        case Kind::RichEditStrikeOut: return format.fontStrikeOut();
        case Kind::RichEditBullets: return cursor.currentList() != nullptr;
        case Kind::RichEditAlignRight: return align & (Qt::AlignRight | Qt::AlignTrailing);
        case Kind::RichEditAlignCenter: return align & Qt::AlignHCenter;
        default: return !(align & (Qt::AlignRight | Qt::AlignTrailing | Qt::AlignHCenter | Qt::AlignJustify));
        }
    }

    void showRichState()
    {
        if (FRich)
            FAction->setChecked(richStateOn());
    }

    // Turns the style on or off for the selection (or what is typed next),
    // the bullets for its paragraphs; aligns its paragraphs.
    void performOnRichEdit()
    {
        if (!FRich)
            return;
        const bool on = !richStateOn();
        QTextCharFormat format;
        switch (FKind) {
        case Kind::RichEditBold: format.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
        case Kind::RichEditItalic: format.setFontItalic(on); break;
        case Kind::RichEditUnderline: format.setFontUnderline(on); break;
        case Kind::RichEditStrikeOut: format.setFontStrikeOut(on); break;
        case Kind::RichEditBullets: {
            QTextCursor cursor = FRich->textCursor();
            if (cursor.currentList()) {
                const QTextBlock first = FRich->document()->findBlock(cursor.selectionStart());
                const QTextBlock last = FRich->document()->findBlock(cursor.selectionEnd());
                for (QTextBlock b = first; b.isValid(); b = b.next()) {
                    if (QTextList* in = b.textList())
                        in->remove(b);
                    QTextBlockFormat plain = b.blockFormat();
                    plain.setIndent(0);
                    QTextCursor(b).setBlockFormat(plain);
                    if (b == last)
                        break;
                }
            } else {
                cursor.createList(QTextListFormat::ListDisc);
            }
            showRichState();
            return;
        }
        case Kind::RichEditAlignRight: FRich->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); showRichState(); return;
        case Kind::RichEditAlignCenter: FRich->setAlignment(Qt::AlignHCenter); showRichState(); return;
        default: FRich->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); showRichState(); return;
        }
        FRich->mergeCurrentCharFormat(format);
        showRichState();
    }

    void performOnList()
    {
        QWidget* list = targetList();
        if (!list)
            return;
        const Kind kind = KindOf(list);
        const QString items = QStringLiteral("Items");
        switch (FKind) {
        case Kind::ListControlSelectAll:
            // Only a list that selects several items selects them all.
            if (auto* view = qobject_cast<QAbstractItemView*>(list);
                view && (view->selectionMode() == QAbstractItemView::MultiSelection
                         || view->selectionMode() == QAbstractItemView::ExtendedSelection))
                view->selectAll();
            return;
        case Kind::ListControlClearSelection:
            if (auto* combo = qobject_cast<QComboBox*>(list))
                combo->setCurrentIndex(-1);
            else if (auto* view = qobject_cast<QAbstractItemView*>(list))
                view->clearSelection();
            return;
        default: break;
        }
        const QList<int> rows = selectedRows(list);
        if (has(kListCopyActions, FKind)) {
            QWidget* destination = namedList("vornDestination");
            if (!destination || destination == list)
                return;
            const Kind to = KindOf(destination);
            for (int row : rows)
                StringsInsert(destination, to, items, StringsCount(destination, to, items), StringsGet(list, kind, items, row));
        }
        if (FKind == Kind::ListControlDeleteSelection || FKind == Kind::ListControlMoveSelection)
            for (qsizetype i = rows.size() - 1; i >= 0; --i)
                StringsDelete(list, kind, items, rows[i]);
    }

    void perform()
    {
        if (has(kListActions, FKind)) {
            performOnList();
            return;
        }
        if (has(kRichEditActions, FKind)) {
            performOnRichEdit();
            return;
        }
        switch (FKind) {
        case Kind::BrowseURL: browse(FAction->property("vornURL").toString(), FWindow); return;
        case Kind::FileRun: {
            // Browse asks for the file first; cancelling opens nothing.
            if (FAction->property("vornBrowse").toBool()) {
                formwidgets::DialogObject* dialog = actionDialogOf(FAction);
                if (!ExecuteDialog(dialog, Kind::OpenDialog, FWindow))
                    return;
                FAction->setProperty("vornFileName", dialog->property("vornFileName"));
            }
            runFile(FAction->property("vornFileName").toString(), FAction->property("vornDirectory").toString(),
                    FAction->property("vornOperation").toString(), FWindow);
            return;
        }
        case Kind::FileExit: case Kind::WindowClose:
            // After the action's signal: closing may free the form.
            QMetaObject::invokeMethod(FWindow.data(), &QWidget::close, Qt::QueuedConnection);
            return;
        case Kind::SearchFindNext: {
            // With the find action's text and options; without a text, its
            // dialog asks for one.
            auto* find = qobject_cast<QAction*>(
                componentNamed(FAction, FAction->property("vornSearchFind").toString(), bit(Kind::SearchFind)));
            StandardAction* finder = find ? formwidgets::HelperOf<StandardAction>(find) : nullptr;
            if (!finder)
                return;
            if (actionDialogOf(find)->property("vornFindText").toString().isEmpty())
                find->trigger();
            else
                finder->findNext(FEditor);
            return;
        }
        default: break;
        }
        formwidgets::DialogObject* dialog = actionDialogOf(FAction);
        if (dialog->onBeforeExecute)
            dialog->onBeforeExecute();
        const bool accepted = ExecuteDialog(dialog, dialogKindOf(FKind), FWindow);
        const std::function<void()>& outcome = accepted ? dialog->onAccept : dialog->onCancel;
        if (outcome)
            outcome();
    }

    QAction* FAction;
    Kind FKind;
    QPointer<QWidget> FWindow;
    QPointer<QWidget> FEditor;
    QPointer<QWidget> FList;
    QPointer<QTextEdit> FRich;
    QPointer<QWidget> FWatched;
    QList<QMetaObject::Connection> FListConnections;
};

void makeStandardAction(QAction* action, Kind kind, QWidget* window) { new StandardAction(action, kind, window); }

// ---------------------------------------------------------------------------
// Buttons' glyphs, lists' selection, pages' images

void applyGlyph(QAbstractButton* b)
{
    const QPixmap all = b->property("vornGlyph").value<QPixmap>();
    const int n = std::max(storedInt(b, "vornNumGlyphs", 1), 1);
    b->setIcon(all.isNull() ? QIcon() : QIcon(all.copy(0, 0, all.width() / n, all.height())));
}

void applyListSelection(QListWidget* list)
{
    const bool multi = list->property("vornMultiSelect").toBool();
    const bool extended = VariantToBoolean(stored(list, "vornExtendedSelect", Variant(true)));
    list->setSelectionMode(!multi ? QAbstractItemView::SingleSelection
                                  : extended ? QAbstractItemView::ExtendedSelection : QAbstractItemView::MultiSelection);
}

void applyTabImage(QWidget* page)
{
    QTabWidget* tabs = tabsOf(page);
    if (!tabs)
        return;
    const formwidgets::ImageList* images = imageListNamed(page, tabs->property("vornImages").toString());
    tabs->setTabIcon(tabs->indexOf(page), images ? images->icon(storedInt(page, "vornImageIndex", -1)) : QIcon());
}

// ---------------------------------------------------------------------------
// Tab controls, and the switches the program makes (not asked about)

QTabBar* tabBarOf(const QObject* o) { return dynamic_cast<const formwidgets::TabStrip*>(o)->bar(); }

QStringList tabTexts(const QObject* o)
{
    QStringList out;
    const QTabBar* bar = tabBarOf(o);
    for (int i = 0; i < bar->count(); ++i)
        out << bar->tabText(i);
    return out;
}

class ChangeGuardScope {
public:
    explicit ChangeGuardScope(const QObject* control) : FGuard(formwidgets::HelperOf<formwidgets::ChangeGuard>(control))
    {
        if (FGuard) {
            FWas = FGuard->programmatic;
            FGuard->programmatic = true;
        }
    }
    ~ChangeGuardScope()
    {
        if (FGuard)
            FGuard->programmatic = FWas;
    }
    ChangeGuardScope(const ChangeGuardScope&) = delete;
    ChangeGuardScope& operator=(const ChangeGuardScope&) = delete;

private:
    formwidgets::ChangeGuard* FGuard;
    bool FWas = false;
};

// ---------------------------------------------------------------------------
// Actions: a control linked to one shows its caption, state and hint, and
// its click runs the action (unless the control's own OnClick is bound).

class ActionLink : public QObject {
public:
    ActionLink(QObject* control, Kind k, QAction* action) : QObject(control), FControl(control), FKind(k), FAction(action)
    {
        QObject::connect(action, &QAction::changed, this, [this] { sync(); });
        sync();
        auto run = [this] {
            if (FAction && !FControl->property(OwnClickProperty).toBool())
                FAction->trigger();
        };
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            QObject::connect(button, &QAbstractButton::clicked, this, run);
        else if (auto* item = qobject_cast<QAction*>(control))
            QObject::connect(item, &QAction::triggered, this, run);
    }

private:
    void sync()
    {
        if (!FAction)
            return;
        for (const char* name : {"Caption", "Enabled", "Visible", "Hint", "Checked", "ImageIndex"}) {
            const QString property = QLatin1String(name);
            Variant value;
            if (KnownProperty(FKind, property) && GetProperty(FAction, Kind::Action, property, value))
                SetProperty(FControl, FKind, property, value);
        }
        // Tool and speed buttons show a checked action pressed.
        if ((FKind == Kind::ToolButton || FKind == Kind::SpeedButton) && FAction->isCheckable())
            SetProperty(FControl, FKind, QStringLiteral("Down"), Variant(FAction->isChecked()));
    }
    QObject* FControl;
    Kind FKind;
    QPointer<QAction> FAction;
};

void linkAction(QObject* o, Kind k)
{
    delete formwidgets::HelperOf<ActionLink>(o);
    const QString name = o->property("vornAction").toString();
    if (name.isEmpty())
        return;
    auto* action = qobject_cast<QAction*>(componentNamed(o, name, kActionKinds));
    if (!action)
        invalidValue();
    new ActionLink(o, k, action);
}

// ---------------------------------------------------------------------------
// The property table

// Flags of a property: it names another component; its value in a
// description is a collection; it is a property of a collection's items
// (reached with the item's index); scripts reach it but descriptions do
// not hold it.
// A property scripts reach by an index too (one width of a grid's).
enum : unsigned { fRef = 1, fCollection = 2, fItem = 4, fRunTime = 8, fIndexed = 16 };

struct PropertyDef {
    const char* name;
    Kinds kinds;
    Variant (*get)(const QObject*, Kind, int item);
    void (*set)(QObject*, Kind, const Variant&, bool loading, int item);
    unsigned flags = 0;
};

// Design-time values the running form has no use for: the form's design
// metrics and a control's design-time bounds.
Variant noValue(const QObject*, Kind, int) { return Variant(); }
void ignore(QObject*, Kind, const Variant&, bool, int) {}

#define GET [](const QObject* o, [[maybe_unused]] Kind k, [[maybe_unused]] int item) -> Variant
#define SET [](QObject* o, [[maybe_unused]] Kind k, const Variant& v, [[maybe_unused]] bool loading, [[maybe_unused]] int item)

const PropertyDef kProperties[] = {
    // --- Position, size, state
    // Components without a widget keep their place in the designer.
    {"Left", kVisual | kPlaced,
     GET { (void)k; return has(kPlaced, k) ? stored(o, "vornLeft", Variant(int32_t(0))) : Variant(int32_t(as<QWidget>(o)->x())); },
     SET { (void)loading; if (has(kPlaced, k)) o->setProperty("vornLeft", coordinate(v)); else as<QWidget>(o)->move(coordinate(v), as<QWidget>(o)->y()); }},
    {"Top", kVisual | kPlaced,
     GET { return has(kPlaced, k) ? stored(o, "vornTop", Variant(int32_t(0))) : Variant(int32_t(as<QWidget>(o)->y())); },
     SET { (void)loading; if (has(kPlaced, k)) o->setProperty("vornTop", coordinate(v)); else as<QWidget>(o)->move(as<QWidget>(o)->x(), coordinate(v)); }},
    // A simple combo box's height holds its list; a tool bar lays out its
    // buttons, keeping a separator's width.
    {"Width", kVisual, GET { (void)k; return Variant(int32_t(as<QWidget>(o)->width())); },
     SET {
         (void)loading;
         if (k == Kind::ToolButton)
             o->setProperty("vornWidth", coordinate(v));
         resizeTo(as<QWidget>(o), coordinate(v), as<QWidget>(o)->height());
         if (k == Kind::Form)
             placeClient(as<QWidget>(o));
     }},
    {"Height", kVisual,
     GET {
         const SimpleList* list = k == Kind::ComboBox ? formwidgets::HelperOf<SimpleList>(o) : nullptr;
         return Variant(int32_t(list ? list->totalHeight() : as<QWidget>(o)->height()));
     },
     SET {
         (void)loading;
         if (SimpleList* list = k == Kind::ComboBox ? formwidgets::HelperOf<SimpleList>(o) : nullptr) {
             list->setTotalHeight(coordinate(v));
             return;
         }
         resizeTo(as<QWidget>(o), as<QWidget>(o)->width(), coordinate(v));
         if (k == Kind::Form)
             placeClient(as<QWidget>(o));
     }},
    {"ClientWidth", bit(Kind::Form), GET { (void)k; return Variant(int32_t(as<QWidget>(o)->width())); },
     SET { (void)k; (void)loading; resizeTo(as<QWidget>(o), coordinate(v), as<QWidget>(o)->height()); placeClient(as<QWidget>(o)); }},
    {"ClientHeight", bit(Kind::Form), GET { (void)k; return Variant(int32_t(as<QWidget>(o)->height() - menuHeight(as<QWidget>(o)))); },
     SET {
         (void)k; (void)loading;
         auto* w = as<QWidget>(o);
         resizeTo(w, w->width(), coordinate(v) + menuHeight(w));
         placeClient(w);
     }},
    {"Visible", kVisual | kActions,
     GET {
         if (auto* action = as<QAction>(o))
             return Variant(action->isVisible());
         if (k == Kind::TabSheet) {
             QTabWidget* tabs = tabsOf(as<QWidget>(o));
             return Variant(tabs && tabs->isTabVisible(tabs->indexOf(const_cast<QWidget*>(as<QWidget>(o)))));
         }
         return Variant(!as<QWidget>(o)->isHidden());
     },
     SET {
         (void)loading;
         if (auto* action = as<QAction>(o)) {
             action->setVisible(VariantToBoolean(v));
             return;
         }
         auto* w = as<QWidget>(o);
         if (k == Kind::TabSheet) {
             if (QTabWidget* tabs = tabsOf(w))
                 tabs->setTabVisible(tabs->indexOf(w), VariantToBoolean(v));
         } else if (auto* inBar = qobject_cast<QAction*>(w->property("vornToolAction").value<QObject*>())) {
             inBar->setVisible(VariantToBoolean(v));
         } else {
             w->setVisible(VariantToBoolean(v));
         }
         if (k != Kind::Form && storedInt(w, "vornAlign", 0) != 0)
             realign(w);
     }},
    {"Enabled", kVisual | kActions | bit(Kind::Timer),
     GET {
         if (auto* action = as<QAction>(o))
             return Variant(action->isEnabled());
         return k == Kind::Timer ? stored(o, "vornEnabled", Variant(true)) : Variant(as<QWidget>(o)->isEnabled());
     },
     SET {
         if (auto* action = as<QAction>(o)) {
             action->setEnabled(VariantToBoolean(v));
             return;
         }
         if (k != Kind::Timer) {
             as<QWidget>(o)->setEnabled(VariantToBoolean(v));
             return;
         }
         o->setProperty("vornEnabled", VariantToBoolean(v));
         auto* t = as<QTimer>(o);
         if (!loading && VariantToBoolean(v) && t->interval() > 0)
             t->start();
         else if (!VariantToBoolean(v))
             t->stop();
     }},
    // A form aligns to the screen when it is shown.
    {"Align", kVisual, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlign", 0))); },
     SET {
         (void)loading;
         o->setProperty("vornAlign", ordinalOf(v, kAlign));
         if (k != Kind::Form)
             realign(as<QWidget>(o));
     }},
    {"Anchors", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAnchors", akLeft | akTop))); },
     SET {
         (void)k;
         o->setProperty("vornAnchors", maskOf(v, kAnchors));
         if (!loading)
             recordMargins(as<QWidget>(o));
     }},
    // Aligned controls keep their margins clear; containers their padding.
    {"AlignWithMargins", kControls, GET { (void)k; return Variant(o->property("vornAlignWithMargins").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignWithMargins", VariantToBoolean(v)); realign(as<QWidget>(o)); }},
    {"Margins.Left", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignMarginLeft", 3))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignMarginLeft", spacing(v)); realign(as<QWidget>(o)); }},
    {"Margins.Top", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignMarginTop", 3))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignMarginTop", spacing(v)); realign(as<QWidget>(o)); }},
    {"Margins.Right", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignMarginRight", 3))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignMarginRight", spacing(v)); realign(as<QWidget>(o)); }},
    {"Margins.Bottom", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignMarginBottom", 3))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignMarginBottom", spacing(v)); realign(as<QWidget>(o)); }},
    {"Padding.Left", kPadded, GET { (void)k; return Variant(int32_t(storedInt(o, "vornPaddingLeft", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPaddingLeft", spacing(v)); rearrangeInside(o, k); }},
    {"Padding.Top", kPadded, GET { (void)k; return Variant(int32_t(storedInt(o, "vornPaddingTop", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPaddingTop", spacing(v)); rearrangeInside(o, k); }},
    {"Padding.Right", kPadded, GET { (void)k; return Variant(int32_t(storedInt(o, "vornPaddingRight", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPaddingRight", spacing(v)); rearrangeInside(o, k); }},
    {"Padding.Bottom", kPadded, GET { (void)k; return Variant(int32_t(storedInt(o, "vornPaddingBottom", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPaddingBottom", spacing(v)); rearrangeInside(o, k); }},
    {"AutoSize", kLabels | kLineEdits | kinds(Kind::Form, Kind::SpinEdit),
     GET { (void)k; return Variant(o->property("vornAutoSize").toBool()); },
     SET {
         (void)k;
         o->setProperty("vornAutoSize", VariantToBoolean(v));
         if (!loading && VariantToBoolean(v))
             as<QWidget>(o)->adjustSize();
     }},
    // --- Texts
    {"Caption", kCaptioned, GET { return Variant(captionOf(o, k)); },
     SET { setCaption(o, k, VariantToString(v), loading); }},
    {"Text", kTexts, GET { return Variant(textOf(o, k)); }, SET { (void)loading; setText(o, k, VariantToString(v)); }},
    {"Lines.Strings", kMemos, GET { return Variant(textOf(o, k)); },
     SET { (void)loading; setText(o, k, textsOf(v).join(u'\n')); }},
    {"Items.Strings", kItems, GET { return Variant(itemsOf(o, k).join(u'\n')); },
     SET {
         (void)loading;
         const QStringList items = textsOf(v);
         // A button per item: no more than a window can show.
         if (k == Kind::RadioGroup && items.size() > kMaxButtonItems)
             invalidValue();
         setItems(o, k, items);
     }},
    // An item's or action's hint is its tool tip and status text.
    {"Hint", kVisual | kActions, GET { (void)k; return Variant(o->property("vornHint").toString()); },
     SET {
         o->setProperty("vornHint", VariantToString(v));
         if (auto* action = as<QAction>(o)) {
             action->setToolTip(VariantToString(v).section(u'|', 0, 0));
             action->setStatusTip(VariantToString(v).section(u'|', -1));
         } else if (!loading) {
             applyHints(as<QWidget>(o));
         }
     }},
    {"ShowHint", kVisual, GET { (void)k; return Variant(o->property("vornShowHint").toBool()); },
     SET { (void)k; o->setProperty("vornShowHint", VariantToBoolean(v)); if (!loading) applyHints(as<QWidget>(o)); }},
    {"ParentShowHint", kControls, GET { (void)k; return stored(o, "vornParentShowHint", Variant(true)); },
     SET { (void)k; o->setProperty("vornParentShowHint", VariantToBoolean(v)); if (!loading) applyHints(as<QWidget>(o)); }},
    // --- Colours and fonts
    {"Color", kVisual | bit(Kind::ColorDialog),
     GET { return Variant(int32_t(storedInt(o, "vornColor", k == Kind::ColorDialog ? 0 : kClDefault))); },
     SET {
         (void)loading;
         if (k == Kind::ColorDialog)
             o->setProperty("vornColor", colorOf(v));
         else
             setBackground(as<QWidget>(o), k, colorOf(v));
     }},
    {"Font.Color", kVisual | bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornFontColor", sys(8)))); },
     SET { (void)k; (void)loading; setTextColor(o, colorOf(v)); }},
    {"Font.Name", kVisual | bit(Kind::FontDialog), GET { (void)k; return Variant(fontOf(o).family()); },
     SET { (void)k; (void)loading; setFont(o, [&](QFont& f) { f.setFamily(VariantToString(v)); }); }},
    {"Font.Size", kVisual | bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(std::lround(fontOf(o).pointSizeF()))); },
     SET {
         (void)k; (void)loading;
         const int size = VariantToInteger(v);
         if (size < 1 || size > 1000)
             invalidValue();
         setFont(o, [&](QFont& f) { f.setPointSize(size); });
     }},
    {"Font.Height", kVisual | bit(Kind::FontDialog),
     GET { (void)k; const QFont f = fontOf(o); return Variant(int32_t(f.pixelSize() > 0 ? -f.pixelSize() : 0)); },
     SET {
         (void)k; (void)loading;
         // Negative: the height of the characters; positive: of the cell.
         const int height = std::abs(VariantToInteger(v));
         if (height < 1 || height > 1000)
             invalidValue();
         setFont(o, [&](QFont& f) { f.setPixelSize(height); });
     }},
    {"Font.Style", kVisual | bit(Kind::FontDialog),
     GET {
         (void)k;
         const QFont f = fontOf(o);
         return Variant(int32_t((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0)));
     },
     SET {
         (void)k; (void)loading;
         const int mask = maskOf(v, kFontStyles);
         setFont(o, [&](QFont& f) {
             f.setBold(mask & 1);
             f.setItalic(mask & 2);
             f.setUnderline(mask & 4);
             f.setStrikeOut(mask & 8);
         });
     }},
    {"Font.Pitch", kVisual | bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(fontOf(o).fixedPitch() ? 2 : 0)); },
     SET {
         (void)k; (void)loading;
         const int pitch = ordinalOf(v, kFontPitch);
         setFont(o, [&](QFont& f) {
             f.setFixedPitch(pitch == 2);
             f.setStyleHint(pitch == 2 ? QFont::TypeWriter : QFont::AnyStyle);
         });
     }},
    // Texts are Unicode: no character set to choose.
    {"Font.Charset", kVisual | bit(Kind::FontDialog), noValue, ignore},
    // A control takes its parent's font and colour until it has its own,
    // which is what these flags choose in a description.
    {"ParentFont", kControls, noValue, ignore},
    {"ParentColor", kControls, noValue, ignore},
    {"ParentBackground", kControls, noValue, ignore},
    // --- Focus
    {"TabStop", kControls,
     GET { (void)k; return Variant(as<QWidget>(o)->focusPolicy() != Qt::NoFocus); },
     SET { (void)k; (void)loading; as<QWidget>(o)->setFocusPolicy(VariantToBoolean(v) ? Qt::StrongFocus : Qt::NoFocus); }},
    {"TabOrder", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornTabOrder", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornTabOrder", VariantToInteger(v)); }},
    // --- Labels, panels, bevels
    {"Alignment", kLabels | kLineEdits | kinds(Kind::CheckBox, Kind::RadioButton),
     GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignment", 0))); },
     SET {
         (void)loading;
         const int a = ordinalOf(v, kAlignment);
         o->setProperty("vornAlignment", a);
         const Qt::Alignment h = a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignRight : Qt::AlignHCenter;
         if (auto* label = as<QLabel>(o))
             label->setAlignment(h | (label->alignment() & Qt::AlignVertical_Mask));
         else if (auto* edit = as<QLineEdit>(o))
             edit->setAlignment(h);
         else   // left-justified: the text left of the box
             as<QWidget>(o)->setLayoutDirection(a == 0 ? Qt::RightToLeft : Qt::LeftToRight);
     }},
    {"Layout", kLabels, GET { (void)k; return Variant(int32_t(storedInt(o, "vornLayout", 0))); },
     SET {
         (void)k; (void)loading;
         const int l = ordinalOf(v, kLayout);
         o->setProperty("vornLayout", l);
         auto* label = as<QLabel>(o);
         label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask)
                             | (l == 0 ? Qt::AlignTop : l == 1 ? Qt::AlignVCenter : Qt::AlignBottom));
     }},
    {"WordWrap", kLabels | kMemos,
     GET {
         if (auto* label = as<QLabel>(o))
             return Variant(label->wordWrap());
         return Variant(k == Kind::Memo ? as<QPlainTextEdit>(o)->lineWrapMode() != QPlainTextEdit::NoWrap
                                        : as<QTextEdit>(o)->lineWrapMode() != QTextEdit::NoWrap);
     },
     SET {
         (void)loading;
         const bool wrap = VariantToBoolean(v);
         if (auto* label = as<QLabel>(o))
             label->setWordWrap(wrap);
         else if (k == Kind::Memo)
             as<QPlainTextEdit>(o)->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
         else
             as<QTextEdit>(o)->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
     }},
    {"Transparent", bit(Kind::Label), GET { (void)k; return Variant(o->property("vornTransparent").toBool()); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornTransparent", VariantToBoolean(v));
         as<QWidget>(o)->setAutoFillBackground(!VariantToBoolean(v) && o->property("vornColor").isValid());
     }},
    {"FocusControl", bit(Kind::Label), GET { (void)k; return Variant(o->property("vornFocusControl").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornFocusControl", nameOf(v)); }, fRef},
    {"BevelOuter", bit(Kind::Panel), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBevelOuter", 2))); },
     SET { (void)k; (void)loading; o->setProperty("vornBevelOuter", ordinalOf(v, kBevelCut)); setPanelFrame(as<QLabel>(o)); }},
    {"BevelInner", bit(Kind::Panel), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBevelInner", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornBevelInner", ordinalOf(v, kBevelCut)); setPanelFrame(as<QLabel>(o)); }},
    {"Shape", bit(Kind::Bevel), GET { (void)k; return Variant(int32_t(storedInt(o, "vornShape", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornShape", ordinalOf(v, kBevelShape)); setBevelFrame(as<QFrame>(o)); }},
    {"Style", kinds(Kind::Bevel, Kind::ComboBox), GET { (void)k; return Variant(int32_t(storedInt(o, "vornStyle", 0))); },
     SET {
         (void)loading;
         if (k == Kind::Bevel) {
             o->setProperty("vornStyle", ordinalOf(v, kBevelStyle));
             setBevelFrame(as<QFrame>(o));
             return;
         }
         const int style = ordinalOf(v, kComboStyle);
         o->setProperty("vornStyle", style);
         auto* combo = as<QComboBox>(o);
         // Owner-drawn combo boxes are lists without an edit.
         combo->setEditable(style < 2);
         setOwnerDraw(combo, style >= 3, style == 4);
         SimpleList* list = formwidgets::HelperOf<SimpleList>(o);
         if (style == 1 && !list)
             new SimpleList(combo);
         else if (style != 1 && list) {
             const int total = list->totalHeight();
             delete list;
             combo->resize(combo->width(), total);
         }
     }},
    {"BorderStyle", kinds(Kind::Form, Kind::Panel, Kind::StaticText, Kind::ScrollBox) | kLineEdits | kMemos | kLists | kGrids | kViews,
     GET { (void)k; return Variant(int32_t(storedInt(o, "vornBorderStyle", k == Kind::Form ? 2 : k == Kind::Panel || k == Kind::StaticText ? 0 : 1))); },
     SET {
         (void)loading;
         if (k == Kind::Form) {
             o->setProperty("vornBorderStyle", ordinalOf(v, kFormBorderStyle));
             setFormFlags(as<QWidget>(o));
         } else if (k == Kind::StaticText) {
             const int s = ordinalOf(v, kStaticBorderStyle);
             o->setProperty("vornBorderStyle", s);
             as<QLabel>(o)->setFrameStyle(s == 0 ? QFrame::NoFrame : s == 1 ? QFrame::Box | QFrame::Plain
                                                                           : QFrame::Panel | QFrame::Sunken);
         } else {
             const int s = ordinalOf(v, kBorderStyle);
             o->setProperty("vornBorderStyle", s);
             if (k == Kind::Panel)
                 setPanelFrame(as<QLabel>(o));
             else if (auto* edit = as<QLineEdit>(o))
                 edit->setFrame(s == 1);
             else
                 as<QFrame>(o)->setFrameShape(s == 1 ? QFrame::StyledPanel : QFrame::NoFrame);
         }
     }},
    // --- Edits
    // A list or tree view without ReadOnly lets the user edit its texts.
    {"ReadOnly", kLineEdits | kMemos | kViews | bit(Kind::SpinEdit),
     GET {
         if (has(kViews, k))
             return Variant(o->property("vornReadOnly").toBool());
         if (auto* edit = as<QLineEdit>(o))
             return Variant(edit->isReadOnly());
         if (k == Kind::Memo)
             return Variant(as<QPlainTextEdit>(o)->isReadOnly());
         return Variant(k == Kind::RichEdit ? as<QTextEdit>(o)->isReadOnly() : as<QSpinBox>(o)->isReadOnly());
     },
     SET {
         (void)loading;
         const bool ro = VariantToBoolean(v);
         if (has(kViews, k)) {
             o->setProperty("vornReadOnly", ro);
             viewOf(o)->setEditTriggers(ro ? QAbstractItemView::NoEditTriggers
                                           : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
             viewWidgetOf(o)->syncPane();
         } else if (auto* edit = as<QLineEdit>(o))
             edit->setReadOnly(ro);
         else if (k == Kind::Memo)
             as<QPlainTextEdit>(o)->setReadOnly(ro);
         else if (k == Kind::RichEdit)
             as<QTextEdit>(o)->setReadOnly(ro);
         else
             as<QSpinBox>(o)->setReadOnly(ro);
     }},
    {"MaxLength", kLineEdits | bit(Kind::ComboBox),
     GET {
         const QLineEdit* edit = k == Kind::ComboBox ? as<QComboBox>(o)->lineEdit() : as<QLineEdit>(o);
         const int max = edit ? edit->maxLength() : 32767;
         return Variant(int32_t(max == 32767 ? 0 : max));
     },
     SET {
         (void)loading;
         const int max = VariantToInteger(v);
         if (max < 0)
             invalidValue();
         QLineEdit* edit = k == Kind::ComboBox ? as<QComboBox>(o)->lineEdit() : as<QLineEdit>(o);
         if (edit)
             edit->setMaxLength(max == 0 ? 32767 : max);
     }},
    {"PasswordChar", kLineEdits,
     GET { (void)k; return Variant(QString(as<QLineEdit>(o)->echoMode() == QLineEdit::Password ? QStringLiteral("*") : QString(QChar(0)))); },
     SET {
         (void)k; (void)loading;
         const QString c = VariantToString(v);
         as<QLineEdit>(o)->setEchoMode(c.isEmpty() || c[0] == QChar(0) ? QLineEdit::Normal : QLineEdit::Password);
     }},
    {"CharCase", kinds(Kind::Edit, Kind::LabeledEdit), GET { (void)k; return Variant(int32_t(storedInt(o, "vornCharCase", 0))); },
     SET {
         (void)k; (void)loading;
         const int c = ordinalOf(v, kCharCase);
         auto* edit = as<QLineEdit>(o);
         if (!edit->property("vornCharCase").isValid())
             QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
                 const int mode = edit->property("vornCharCase").toInt();
                 const QString cased = mode == 1 ? text.toUpper() : mode == 2 ? text.toLower() : text;
                 if (cased != text) {
                     const int cursor = edit->cursorPosition();
                     edit->setText(cased);
                     edit->setCursorPosition(cursor);
                 }
             });
         edit->setProperty("vornCharCase", c);
         edit->setText(edit->text());
         Q_EMIT edit->textChanged(edit->text());
     }},
    {"EditMask", bit(Kind::MaskEdit), GET { (void)k; return Variant(o->property("vornEditMask").toString()); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornEditMask", VariantToString(v));
         as<QLineEdit>(o)->setInputMask(inputMaskOf(VariantToString(v)));
     }},
    // A memo shows its bars always, a grid when its cells need them.
    {"ScrollBars", kMemos | kGrids, GET { return Variant(int32_t(storedInt(o, "vornScrollBars", has(kGrids, k) ? 3 : 0))); },
     SET {
         (void)loading;
         const int s = ordinalOf(v, kScrollStyle);
         o->setProperty("vornScrollBars", s);
         auto* area = as<QAbstractScrollArea>(o);
         const Qt::ScrollBarPolicy on = has(kGrids, k) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
         area->setHorizontalScrollBarPolicy(s & 1 ? on : Qt::ScrollBarAlwaysOff);
         area->setVerticalScrollBarPolicy(s & 2 ? on : Qt::ScrollBarAlwaysOff);
     }},
    {"WantTabs", kMemos,
     GET { return Variant(k == Kind::Memo ? !as<QPlainTextEdit>(o)->tabChangesFocus() : !as<QTextEdit>(o)->tabChangesFocus()); },
     SET {
         (void)loading;
         if (k == Kind::Memo)
             as<QPlainTextEdit>(o)->setTabChangesFocus(!VariantToBoolean(v));
         else
             as<QTextEdit>(o)->setTabChangesFocus(!VariantToBoolean(v));
     }},
    // --- Buttons and check boxes
    {"Checked", kinds(Kind::CheckBox, Kind::RadioButton) | kActions,
     GET {
         if (auto* action = as<QAction>(o))
             return Variant(action->isChecked());
         return Variant(as<QAbstractButton>(o)->isChecked());
     },
     SET {
         (void)loading;
         if (auto* action = as<QAction>(o))
             setItemChecked(action, VariantToBoolean(v));
         else
             as<QAbstractButton>(o)->setChecked(VariantToBoolean(v));
     }},
    {"State", bit(Kind::CheckBox), GET { (void)k; return Variant(int32_t(as<QCheckBox>(o)->checkState() == Qt::Checked ? 1 : as<QCheckBox>(o)->checkState() == Qt::PartiallyChecked ? 2 : 0)); },
     SET {
         (void)k; (void)loading;
         const int s = ordinalOf(v, kCheckState);
         if (s == 2)
             as<QCheckBox>(o)->setTristate(true);
         as<QCheckBox>(o)->setCheckState(s == 0 ? Qt::Unchecked : s == 1 ? Qt::Checked : Qt::PartiallyChecked);
     }},
    {"AllowGrayed", bit(Kind::CheckBox), GET { (void)k; return Variant(as<QCheckBox>(o)->isTristate()); },
     SET { (void)k; (void)loading; as<QCheckBox>(o)->setTristate(VariantToBoolean(v)); }},
    {"ModalResult", kPushButtons | bit(Kind::Form), GET { (void)k; return Variant(int32_t(o->property(ModalResultProperty).toInt())); },
     SET { (void)k; (void)loading; o->setProperty(ModalResultProperty, modalResultOf(v)); }},
    {"Default", kPushButtons, GET { (void)k; return Variant(as<QPushButton>(o)->isDefault()); },
     SET { (void)k; (void)loading; as<QPushButton>(o)->setDefault(VariantToBoolean(v)); }},
    {"Cancel", kPushButtons, GET { (void)k; return Variant(o->property("vornCancel").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornCancel", VariantToBoolean(v)); }},
    {"Kind", kinds(Kind::BitBtn, Kind::ScrollBar, Kind::DateTimePicker),
     GET {
         if (k == Kind::ScrollBar)
             return Variant(int32_t(as<QScrollBar>(o)->orientation() == Qt::Vertical ? 1 : 0));
         return Variant(int32_t(storedInt(o, "vornKind", 0)));
     },
     SET {
         if (k == Kind::BitBtn) {
             setBitBtnKind(as<QPushButton>(o), ordinalOf(v, kBitBtnKind), loading);
         } else if (k == Kind::ScrollBar) {
             as<QScrollBar>(o)->setOrientation(ordinalOf(v, kScrollBarKind) ? Qt::Vertical : Qt::Horizontal);
         } else {
             const int kind = ordinalOf(v, kDateTimeKind);
             o->setProperty("vornKind", kind);
             auto* edit = as<QDateTimeEdit>(o);
             edit->setDisplayFormat(kind == 0 ? QLocale().dateFormat(QLocale::ShortFormat)
                                              : QLocale().timeFormat(QLocale::LongFormat));
             edit->setCalendarPopup(kind == 0);
         }
     }},
    // A glyph bitmap holds NumGlyphs images side by side (up, disabled,
    // clicked, down): the first is the button's.
    {"Glyph.Data", kinds(Kind::BitBtn, Kind::SpeedButton), noValue,
     SET { (void)k; (void)loading; o->setProperty("vornGlyph", pictureOf(bytesOf(v), false)); applyGlyph(as<QAbstractButton>(o)); }},
    {"NumGlyphs", kinds(Kind::BitBtn, Kind::SpeedButton), GET { (void)k; return Variant(int32_t(storedInt(o, "vornNumGlyphs", 1))); },
     SET {
         (void)k; (void)loading;
         const int n = VariantToInteger(v);
         if (n < 1 || n > 4)
             invalidValue();
         o->setProperty("vornNumGlyphs", n);
         applyGlyph(as<QAbstractButton>(o));
     }},
    // The glyph's side of the caption.
    {"Layout", kinds(Kind::BitBtn, Kind::SpeedButton), GET { (void)k; return Variant(int32_t(storedInt(o, "vornGlyphLayout", 0))); },
     SET {
         (void)loading;
         const int layout = ordinalOf(v, kButtonLayout);
         o->setProperty("vornGlyphLayout", layout);
         if (k == Kind::SpeedButton)
             as<QToolButton>(o)->setToolButtonStyle(layout >= 2 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
         as<QWidget>(o)->setLayoutDirection(layout == 1 ? Qt::RightToLeft : Qt::LeftToRight);
     }},
    // Distances inside the button: Qt's style sets them.
    {"Spacing", kinds(Kind::BitBtn, Kind::SpeedButton), noValue, ignore},
    {"Margin", kinds(Kind::BitBtn, Kind::SpeedButton), noValue, ignore},
    // Speed buttons of one group index: one down at a time; without
    // AllowAllUp the one down stays down.
    {"GroupIndex", bit(Kind::SpeedButton), GET { (void)k; return Variant(int32_t(storedInt(o, "vornGroupIndex", 0))); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornGroupIndex", VariantToInteger(v));
         as<QToolButton>(o)->setCheckable(VariantToInteger(v) > 0);
     }},
    {"Down", bit(Kind::SpeedButton), GET { (void)k; return Variant(as<QToolButton>(o)->isChecked()); },
     SET {
         (void)k; (void)loading;
         auto* b = as<QToolButton>(o);
         if (VariantToBoolean(v))
             b->setCheckable(true);
         b->setChecked(VariantToBoolean(v));
     }},
    {"AllowAllUp", bit(Kind::SpeedButton), GET { (void)k; return stored(o, "vornAllowAllUp", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornAllowAllUp", VariantToBoolean(v)); }},
    {"Flat", bit(Kind::SpeedButton), GET { (void)k; return Variant(as<QToolButton>(o)->autoRaise()); },
     SET { (void)k; (void)loading; as<QToolButton>(o)->setAutoRaise(VariantToBoolean(v)); }},
    // --- Lists
    // A description gives the index before the items: it waits for them.
    {"ItemIndex", kItems, GET { return Variant(int32_t(itemIndexOf(o, k))); },
     SET {
         if (loading)
             o->setProperty("vornItemIndex", VariantToInteger(v));
         else
             setItemIndex(o, k, VariantToInteger(v));
     }},
    {"Sorted", kLists | bit(Kind::ComboBox), GET { (void)k; return Variant(o->property("vornSorted").toBool()); },
     SET {
         (void)loading;
         o->setProperty("vornSorted", VariantToBoolean(v));
         if (!VariantToBoolean(v))
             return;
         if (k == Kind::ComboBox)
             as<QComboBox>(o)->model()->sort(0);
         else if (!isVirtualList(o))   // a virtual list's order is its script's
             as<QListWidget>(o)->setSortingEnabled(true);
     }},
    // Several items: with Shift and Ctrl as well (ExtendedSelect, the
    // default), or each click toggling one.
    {"MultiSelect", kLists,
     GET { (void)k; return Variant(as<QListWidget>(o)->selectionMode() != QAbstractItemView::SingleSelection); },
     SET { (void)k; (void)loading; o->setProperty("vornMultiSelect", VariantToBoolean(v)); applyListSelection(as<QListWidget>(o)); }},
    {"ExtendedSelect", kLists, GET { (void)k; return stored(o, "vornExtendedSelect", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornExtendedSelect", VariantToBoolean(v)); applyListSelection(as<QListWidget>(o)); }},
    // The height of owner-drawn items; the font sets it otherwise.
    // The height of an owner-drawn style's items (of a variable style's
    // unless OnMeasureItem says otherwise).
    {"ItemHeight", kLists | bit(Kind::ComboBox), GET { (void)k; return Variant(int32_t(storedInt(o, "vornItemHeight", 13))); },
     SET {
         (void)k; (void)loading;
         const int height = VariantToInteger(v);
         if (height < 0 || height > MaxCoordinate)
             invalidValue();
         o->setProperty("vornItemHeight", height);
         if (auto* draw = formwidgets::HelperOf<formwidgets::OwnerDraw>(o)) {
             draw->itemHeight = height;
             draw->refresh();
         }
     }},
    // The virtual styles (a list box's, not a check list's) hold a number of
    // items whose texts OnData gives; lbVirtualOwnerDraw draws them as
    // lbOwnerDrawFixed does.
    {"Style", kLists, GET { (void)k; return Variant(int32_t(storedInt(o, "vornStyle", 0))); },
     SET {
         (void)loading;
         const int style = ordinalOf(v, kListBoxStyle);
         if (style >= 3 && k != Kind::ListBox)
             invalidValue();
         o->setProperty("vornStyle", style);
         static_cast<formwidgets::ListBox*>(as<QListWidget>(o))->setVirtual(style >= 3);
         setOwnerDraw(as<QWidget>(o), style == 1 || style == 2 || style == 4, style == 2);
     }},
    {"Count", bit(Kind::ListBox), GET { (void)k; return Variant(int32_t(as<QListWidget>(o)->count())); },
     SET {
         (void)k; (void)loading;
         auto* list = static_cast<formwidgets::ListBox*>(as<QListWidget>(o));
         if (!list->isVirtual())
             throw EInvalidOperation(QStringLiteral("Listbox (%1) style must be virtual in order to set Count").arg(o->objectName()));
         const int count = VariantToInteger(v);
         if (count < 0)
             invalidValue();
         list->setVirtualCount(count);
     }, fRunTime},
    {"DropDownCount", bit(Kind::ComboBox), GET { (void)k; return Variant(int32_t(as<QComboBox>(o)->maxVisibleItems())); },
     SET { (void)k; (void)loading; as<QComboBox>(o)->setMaxVisibleItems(std::clamp(VariantToInteger(v), 1, 1000)); }},
    {"Columns", bit(Kind::RadioGroup), GET { (void)k; return Variant(int32_t(storedInt(o, "vornColumns", 1))); },
     SET {
         (void)loading;
         o->setProperty("vornColumns", std::clamp(VariantToInteger(v), 1, 16));
         const int index = itemIndexOf(o, k);
         setItems(o, k, itemsOf(o, k));
         setItemIndex(o, k, index);
     }},
    // --- Ranges
    {"Min", kRanged,
     GET { (void)k; return Variant(int32_t(k == Kind::ProgressBar ? as<QProgressBar>(o)->minimum() : as<QAbstractSlider>(o)->minimum())); },
     SET { (void)loading; if (k == Kind::ProgressBar) as<QProgressBar>(o)->setMinimum(VariantToInteger(v)); else as<QAbstractSlider>(o)->setMinimum(VariantToInteger(v)); }},
    {"Max", kRanged,
     GET { (void)k; return Variant(int32_t(k == Kind::ProgressBar ? as<QProgressBar>(o)->maximum() : as<QAbstractSlider>(o)->maximum())); },
     SET { (void)loading; if (k == Kind::ProgressBar) as<QProgressBar>(o)->setMaximum(VariantToInteger(v)); else as<QAbstractSlider>(o)->setMaximum(VariantToInteger(v)); }},
    {"Position", kRanged | bit(Kind::Form),
     GET {
         if (k == Kind::Form)
             return Variant(int32_t(storedInt(o, "vornPosition", 0)));
         return Variant(int32_t(k == Kind::ProgressBar ? as<QProgressBar>(o)->value() : as<QAbstractSlider>(o)->value()));
     },
     SET {
         (void)loading;
         if (k == Kind::Form)
             o->setProperty("vornPosition", ordinalOf(v, kPosition));
         else if (k == Kind::ProgressBar)
             as<QProgressBar>(o)->setValue(VariantToInteger(v));
         else
             as<QAbstractSlider>(o)->setValue(VariantToInteger(v));
     }},
    {"LargeChange", bit(Kind::ScrollBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->pageStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setPageStep(VariantToInteger(v)); }},
    {"SmallChange", bit(Kind::ScrollBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->singleStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setSingleStep(VariantToInteger(v)); }},
    {"PageSize", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->pageStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setPageStep(VariantToInteger(v)); }},
    {"LineSize", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(as<QAbstractSlider>(o)->singleStep())); },
     SET { (void)k; (void)loading; as<QAbstractSlider>(o)->setSingleStep(VariantToInteger(v)); }},
    {"Frequency", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(as<QSlider>(o)->tickInterval())); },
     SET { (void)k; (void)loading; as<QSlider>(o)->setTickInterval(VariantToInteger(v)); }},
    {"TickMarks", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornTickMarks", 0))); },
     SET {
         (void)k; (void)loading;
         const int marks = ordinalOf(v, kTickMarks);
         o->setProperty("vornTickMarks", marks);
         if (storedInt(o, "vornTickStyle", 1) != 0)
             as<QSlider>(o)->setTickPosition(marks == 0 ? QSlider::TicksBelow : marks == 1 ? QSlider::TicksAbove : QSlider::TicksBothSides);
     }},
    {"TickStyle", bit(Kind::TrackBar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornTickStyle", 1))); },
     SET {
         (void)k; (void)loading;
         const int style = ordinalOf(v, kTickStyle);
         o->setProperty("vornTickStyle", style);
         const int marks = storedInt(o, "vornTickMarks", 0);
         // Manual ticks: at the ends and where the program sets them.
         if (auto* track = dynamic_cast<formwidgets::TrackBar*>(o))
             track->manualTicks = style == 2;
         as<QSlider>(o)->setTickPosition(style == 0 ? QSlider::NoTicks : marks == 0 ? QSlider::TicksBelow
                                                                      : marks == 1 ? QSlider::TicksAbove : QSlider::TicksBothSides);
         as<QSlider>(o)->update();
     }},
    {"Orientation", kinds(Kind::TrackBar, Kind::ProgressBar),
     GET { return Variant(int32_t((k == Kind::TrackBar ? as<QSlider>(o)->orientation() : as<QProgressBar>(o)->orientation()) == Qt::Vertical)); },
     SET {
         (void)loading;
         const bool vertical = ordinalOf(v, k == Kind::TrackBar ? Names(kTrackOrientation) : Names(kProgressOrientation)) == 1;
         if (k == Kind::TrackBar)
             as<QSlider>(o)->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
         else
             as<QProgressBar>(o)->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
     }},
    {"MinValue", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinValue", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinValue", VariantToInteger(v)); spinRange(o); }},
    {"MaxValue", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMaxValue", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMaxValue", VariantToInteger(v)); spinRange(o); }},
    {"Value", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(as<QSpinBox>(o)->value())); },
     SET { (void)k; (void)loading; as<QSpinBox>(o)->setValue(VariantToInteger(v)); }},
    {"Increment", bit(Kind::SpinEdit), GET { (void)k; return Variant(int32_t(as<QSpinBox>(o)->singleStep())); },
     SET { (void)k; (void)loading; as<QSpinBox>(o)->setSingleStep(VariantToInteger(v)); }},
    {"Date", bit(Kind::DateTimePicker), GET { (void)k; return Variant::fromDate(std::floor(dateTimeValue(as<QDateTimeEdit>(o)->dateTime()))); },
     SET {
         (void)k; (void)loading;
         auto* edit = as<QDateTimeEdit>(o);
         const double time = dateTimeValue(edit->dateTime());
         edit->setDateTime(dateTimeOf(std::floor(VariantToFloat(v)) + (time - std::floor(time))));
     }},
    {"Time", bit(Kind::DateTimePicker),
     GET { (void)k; const double d = dateTimeValue(as<QDateTimeEdit>(o)->dateTime()); return Variant::fromDate(d - std::floor(d)); },
     SET {
         (void)k; (void)loading;
         auto* edit = as<QDateTimeEdit>(o);
         const double t = VariantToFloat(v);
         edit->setDateTime(dateTimeOf(std::floor(dateTimeValue(edit->dateTime())) + (t - std::floor(t))));
     }},
    {"DateFormat", bit(Kind::DateTimePicker), GET { (void)k; return Variant(int32_t(storedInt(o, "vornDateFormat", 0))); },
     SET {
         (void)k; (void)loading;
         const int f = ordinalOf(v, kDateFormat);
         o->setProperty("vornDateFormat", f);
         if (storedInt(o, "vornKind", 0) == 0)
             as<QDateTimeEdit>(o)->setDisplayFormat(QLocale().dateFormat(f ? QLocale::LongFormat : QLocale::ShortFormat));
     }},
    // --- Pages
    {"ActivePage", bit(Kind::PageControl),
     GET { (void)k; QWidget* page = as<QTabWidget>(o)->currentWidget(); return Variant(page ? page->objectName() : QString()); },
     SET {
         (void)k;
         const QString name = VariantToString(v);
         auto* tabs = as<QTabWidget>(o);
         if (loading) {
             o->setProperty("vornActivePage", name);
             return;
         }
         QWidget* page = tabs->findChild<QWidget*>(name);
         if (!page || tabs->indexOf(page) < 0)
             invalidValue();
         ChangeGuardScope programmatic(tabs);
         tabs->setCurrentWidget(page);
     }, fRef},
    {"TabIndex", bit(Kind::PageControl), GET { (void)k; return Variant(int32_t(as<QTabWidget>(o)->currentIndex())); },
     SET {
         (void)k; (void)loading;
         ChangeGuardScope programmatic(o);
         as<QTabWidget>(o)->setCurrentIndex(VariantToInteger(v));
     }},
    {"TabPosition", bit(Kind::PageControl), GET { (void)k; return Variant(int32_t(as<QTabWidget>(o)->tabPosition())); },
     SET {
         (void)k; (void)loading;
         static const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West, QTabWidget::East};
         as<QTabWidget>(o)->setTabPosition(positions[ordinalOf(v, kTabPosition)]);
     }},
    {"TabVisible", bit(Kind::TabSheet),
     GET { (void)k; QTabWidget* tabs = tabsOf(as<QWidget>(o)); return Variant(tabs && tabs->isTabVisible(tabs->indexOf(as<QWidget>(const_cast<QObject*>(o))))); },
     SET {
         (void)k; (void)loading;
         if (QTabWidget* tabs = tabsOf(as<QWidget>(o)))
             tabs->setTabVisible(tabs->indexOf(as<QWidget>(o)), VariantToBoolean(v));
     }},
    // The page control a page is on: its parent in a description.
    {"PageControl", bit(Kind::TabSheet),
     GET { (void)k; QTabWidget* tabs = tabsOf(as<QWidget>(o)); return Variant(tabs ? tabs->objectName() : QString()); },
     SET {
         (void)k; (void)loading;
         QTabWidget* tabs = tabsOf(as<QWidget>(o));
         if (!tabs || !names::sameText(tabs->objectName(), VariantToString(v)))
             invalidValue();
     }},
    // --- Pictures
    {"Picture.Data", bit(Kind::Image), noValue,
     SET { (void)k; (void)loading; as<QLabel>(o)->setPixmap(pictureOf(bytesOf(v), true)); }},
    {"Stretch", bit(Kind::Image), GET { (void)k; return Variant(as<QLabel>(o)->hasScaledContents()); },
     SET { (void)k; (void)loading; as<QLabel>(o)->setScaledContents(VariantToBoolean(v)); }},
    {"Center", bit(Kind::Image), GET { (void)k; return Variant(bool(as<QLabel>(o)->alignment() & Qt::AlignHCenter)); },
     SET { (void)k; (void)loading; as<QLabel>(o)->setAlignment(VariantToBoolean(v) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop); }},
    // --- Timers
    {"Interval", bit(Kind::Timer), GET { (void)k; return Variant(int32_t(as<QTimer>(o)->interval())); },
     SET {
         (void)k;
         const int interval = VariantToInteger(v);
         if (interval < 0)
             invalidValue();
         auto* t = as<QTimer>(o);
         t->setInterval(interval);
         if (interval == 0)
             t->stop();
         else if (!loading && o->property("vornEnabled").toBool())
             t->start();
     }},
    // --- The form
    {"BorderIcons", bit(Kind::Form), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBorderIcons", 7))); },
     SET { (void)k; (void)loading; o->setProperty("vornBorderIcons", maskOf(v, kBorderIcons)); setFormFlags(as<QWidget>(o)); }},
    {"WindowState", bit(Kind::Form), GET { (void)k; return Variant(int32_t(storedInt(o, "vornWindowState", 0))); },
     SET {
         (void)k;
         const int state = ordinalOf(v, kWindowState);
         o->setProperty("vornWindowState", state);
         if (!loading)
             as<QWidget>(o)->setWindowState(state == 0 ? Qt::WindowNoState : state == 1 ? Qt::WindowMinimized : Qt::WindowMaximized);
     }},
    {"FormStyle", bit(Kind::Form), GET { (void)k; return Variant(int32_t(storedInt(o, "vornFormStyle", 0))); },
     SET {
         (void)k; (void)loading;
         const int style = ordinalOf(v, kFormStyle);
         if (style == 1 || style == 2)   // no window here holds other forms
             invalidValue();
         o->setProperty("vornFormStyle", style);
         setFormFlags(as<QWidget>(o));
     }},
    {"KeyPreview", bit(Kind::Form), GET { (void)k; return Variant(o->property("vornKeyPreview").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornKeyPreview", VariantToBoolean(v)); }},
    {"ActiveControl", bit(Kind::Form), GET { (void)k; return Variant(o->property("vornActiveControl").toString()); },
     SET {
         (void)k;
         o->setProperty("vornActiveControl", VariantToString(v));
         if (!loading)
             if (QWidget* control = o->findChild<QWidget*>(VariantToString(v)))
                 control->setFocus();
     }, fRef},
    {"OldCreateOrder", bit(Kind::Form), noValue, ignore},
    {"PixelsPerInch", bit(Kind::Form), noValue, ignore},
    {"TextHeight", bit(Kind::Form), noValue, ignore},
    {"Scaled", bit(Kind::Form), noValue, ignore},
    {"DesignSize", kControls, noValue, ignore},
    {"ExplicitLeft", kVisual, noValue, ignore},
    {"ExplicitTop", kVisual, noValue, ignore},
    {"ExplicitWidth", kVisual, noValue, ignore},
    {"ExplicitHeight", kVisual, noValue, ignore},
    // --- Common to the controls
    {"Tag", kAll, GET { (void)k; return Variant(int32_t(storedInt(o, "vornTag", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornTag", VariantToInteger(v)); }},
    {"Cursor", kVisual, GET { (void)k; return Variant(int32_t(storedInt(o, "vornCursor", 0))); },
     SET {
         (void)k; (void)loading;
         const NamedCursor& cursor = cursorOf(v);
         o->setProperty("vornCursor", cursor.value);
         if (cursor.value == 0)
             as<QWidget>(o)->unsetCursor();
         else
             as<QWidget>(o)->setCursor(cursor.shape);
     }},
    // Dragging between the form's controls (docking is not done here).
    {"DragMode", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, DragModeProperty, 0))); },
     SET { (void)k; (void)loading; o->setProperty(DragModeProperty, ordinalOf(v, kDragMode)); }},
    {"DragKind", kControls, GET { (void)k; return Variant(int32_t(0)); },
     SET { (void)k; (void)loading; if (ordinalOf(v, kDragKind) != 0) invalidValue(); }},
    {"DragCursor", kControls, GET { (void)k; return Variant(int32_t(storedInt(o, "vornDragCursor", -12))); },
     SET {
         (void)k; (void)loading;
         const NamedCursor& cursor = cursorOf(v);
         o->setProperty("vornDragCursor", cursor.value);
         o->setProperty(DragShapeProperty, int(cursor.shape));
     }},
    // Size limits; 0 is none.
    {"Constraints.MinWidth", kVisual, GET { (void)k; return Variant(int32_t(as<QWidget>(o)->minimumWidth())); },
     SET { (void)k; (void)loading; as<QWidget>(o)->setMinimumWidth(std::max(coordinate(v), 0)); }},
    {"Constraints.MinHeight", kVisual, GET { (void)k; return Variant(int32_t(as<QWidget>(o)->minimumHeight())); },
     SET { (void)k; (void)loading; as<QWidget>(o)->setMinimumHeight(std::max(coordinate(v), 0)); }},
    {"Constraints.MaxWidth", kVisual,
     GET { (void)k; const int m = as<QWidget>(o)->maximumWidth(); return Variant(int32_t(m >= MaxCoordinate ? 0 : m)); },
     SET { (void)k; (void)loading; const int m = coordinate(v); as<QWidget>(o)->setMaximumWidth(m <= 0 ? MaxCoordinate : m); }},
    {"Constraints.MaxHeight", kVisual,
     GET { (void)k; const int m = as<QWidget>(o)->maximumHeight(); return Variant(int32_t(m >= MaxCoordinate ? 0 : m)); },
     SET { (void)k; (void)loading; const int m = coordinate(v); as<QWidget>(o)->setMaximumHeight(m <= 0 ? MaxCoordinate : m); }},
    {"PopupMenu", kVisual, GET { (void)k; return Variant(o->property("vornPopupMenu").toString()); },
     SET {
         (void)k;
         o->setProperty("vornPopupMenu", nameOf(v));
         watchContextMenu(as<QWidget>(o));
     }, fRef},
    // The action a control, menu item or tool button stands for (linked
    // when the form is read, or at once).
    {"Action", kActionClients, GET { (void)k; return Variant(o->property("vornAction").toString()); },
     SET {
         o->setProperty("vornAction", nameOf(v));
         if (!loading)
             linkAction(o, k);
     }, fRef},
    // --- Menus and actions
    {"Menu", bit(Kind::Form), GET { (void)k; return Variant(o->property("vornMenu").toString()); },
     SET {
         (void)k;
         o->setProperty("vornMenu", nameOf(v));
         if (!loading) {
             QObject* bar = componentNamed(o, nameOf(v), bit(Kind::MainMenu));
             if (!bar && !nameOf(v).isEmpty())
                 invalidValue();
             setFormMenu(as<QWidget>(o), as<QMenuBar>(bar));
         }
     }, fRef},
    {"Images", kImageUsers, GET { (void)k; return Variant(o->property("vornImages").toString()); },
     SET {
         (void)k;
         o->setProperty("vornImages", nameOf(v));
         if (!loading)
             for (QObject* child : o->findChildren<QObject*>())
                 if (has(kinds(Kind::MenuItem, Kind::ToolButton) | kActionKinds, KindOf(child)))
                     applyImage(child, KindOf(child));
     }, fRef},
    {"ImageIndex", kinds(Kind::MenuItem, Kind::ToolButton) | kActionKinds,
     GET { (void)k; return Variant(int32_t(storedInt(o, "vornImageIndex", -1))); },
     SET {
         o->setProperty("vornImageIndex", VariantToInteger(v));
         if (!loading)
             applyImage(o, k);
     }},
    {"ShortCut", kActions,
     GET { (void)k; return Variant(int32_t(formwidgets::ShortCutOf(as<QAction>(o)->shortcut()))); },
     SET { (void)k; (void)loading; setShortCut(as<QAction>(o), v); }},
    {"AutoCheck", kActions, GET { (void)k; return Variant(o->property("vornAutoCheck").toBool()); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornAutoCheck", VariantToBoolean(v));
         as<QAction>(o)->setCheckable(VariantToBoolean(v) || as<QAction>(o)->isChecked());
     }},
    {"GroupIndex", kActions, GET { (void)k; return Variant(int32_t(storedInt(o, "vornGroupIndex", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornGroupIndex", VariantToInteger(v)); }},
    {"RadioItem", bit(Kind::MenuItem), GET { (void)k; return Variant(o->property("vornRadioItem").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornRadioItem", VariantToBoolean(v)); }},
    // The default item of a menu is shown in bold.
    {"Default", bit(Kind::MenuItem), GET { (void)k; return Variant(as<QAction>(o)->font().bold()); },
     SET {
         (void)k; (void)loading;
         QFont f = as<QAction>(o)->font();
         f.setBold(VariantToBoolean(v));
         as<QAction>(o)->setFont(f);
     }},
    {"Category", kActionKinds, GET { (void)k; return Variant(o->property("vornCategory").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornCategory", VariantToString(v)); }},
    {"AutoPopup", bit(Kind::PopupMenu), GET { (void)k; return stored(o, "vornAutoPopup", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornAutoPopup", VariantToBoolean(v)); }},
    {"Alignment", bit(Kind::PopupMenu), GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignment", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignment", ordinalOf(v, kPopupAlignment)); }},
    // Mnemonics are those of the captions.
    {"AutoHotkeys", kMenus, GET { (void)k; return Variant(int32_t(storedInt(o, "vornAutoHotkeys", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornAutoHotkeys", ordinalOf(v, kMenuAutoHotkeys)); }},
    // --- Image lists
    {"Width", bit(Kind::ImageList), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::ImageList*>(o)->width)); },
     SET {
         (void)k; (void)loading;
         const int w = VariantToInteger(v);
         if (w < 1 || w > 1024)
             invalidValue();
         dynamic_cast<formwidgets::ImageList*>(o)->width = w;
     }},
    {"Height", bit(Kind::ImageList), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::ImageList*>(o)->height)); },
     SET {
         (void)k; (void)loading;
         const int h = VariantToInteger(v);
         if (h < 1 || h > 1024)
             invalidValue();
         dynamic_cast<formwidgets::ImageList*>(o)->height = h;
     }},
    {"Bitmap", bit(Kind::ImageList), noValue,
     SET {
         (void)k; (void)loading;
         auto* list = dynamic_cast<formwidgets::ImageList*>(o);
         list->images = formwidgets::ImagesOfStream(bytesOf(v), list->width, list->height);
     }},
    {"Count", bit(Kind::ImageList),
     GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::ImageList*>(o)->images.size())); }, ignore, fRunTime},
    // How the images were kept and drawn on Windows: nothing to choose here.
    {"Masked", bit(Kind::ImageList), noValue, ignore},
    {"BkColor", bit(Kind::ImageList), noValue, ignore},
    {"BlendColor", bit(Kind::ImageList), noValue, ignore},
    {"DrawingStyle", bit(Kind::ImageList), noValue, ignore},
    {"ImageType", bit(Kind::ImageList), noValue, ignore},
    {"AllocBy", bit(Kind::ImageList), noValue, ignore},
    {"ShareImages", bit(Kind::ImageList), noValue, ignore},
    {"ColorDepth", bit(Kind::ImageList), noValue, ignore},
    // --- Grids
    {"ColCount", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->columnCount())); },
     SET {
         (void)k; (void)loading;
         const int n = std::clamp(VariantToInteger(v), 1, 100000);
         checkGridCells("ColCount", n, gridOf(o)->rowCount(), "rows");
         if (n <= storedInt(o, "vornFixedCols", 1))
             o->setProperty("vornFixedCols", n - 1);
         gridOf(o)->setColumnCount(n);
         keepCurrentCell(gridOf(o));
         refreshFixed(o);
     }},
    {"RowCount", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->rowCount())); },
     SET {
         (void)k; (void)loading;
         const int n = std::clamp(VariantToInteger(v), 1, 1000000);
         checkGridCells("RowCount", n, gridOf(o)->columnCount(), "columns");
         if (n <= storedInt(o, "vornFixedRows", 1))
             o->setProperty("vornFixedRows", n - 1);
         gridOf(o)->setRowCount(n);
         keepCurrentCell(gridOf(o));
         refreshFixed(o);
     }},
    {"FixedCols", kGrids, GET { (void)k; return Variant(int32_t(storedInt(o, "vornFixedCols", 1))); },
     SET {
         (void)k; (void)loading;
         const int n = VariantToInteger(v);
         if (n < 0)
             invalidValue();
         if (n >= gridOf(o)->columnCount())
             throw EInvalidOperation(QStringLiteral("Fixed column count must be less than column count"));
         o->setProperty("vornFixedCols", n);
         keepCurrentCell(gridOf(o));
         gridOf(o)->viewport()->update();
         refreshFixed(o);
     }},
    {"FixedRows", kGrids, GET { (void)k; return Variant(int32_t(storedInt(o, "vornFixedRows", 1))); },
     SET {
         (void)k; (void)loading;
         const int n = VariantToInteger(v);
         if (n < 0)
             invalidValue();
         if (n >= gridOf(o)->rowCount())
             throw EInvalidOperation(QStringLiteral("Fixed row count must be less than row count"));
         o->setProperty("vornFixedRows", n);
         keepCurrentCell(gridOf(o));
         gridOf(o)->viewport()->update();
         refreshFixed(o);
     }},
    {"DefaultColWidth", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->horizontalHeader()->defaultSectionSize())); },
     SET {
         (void)k; (void)loading;
         const int size = coordinate(v);
         if (size < 0)
             invalidValue();
         if (auto* grid = dynamic_cast<formwidgets::Grid*>(o))
             grid->setDefaultSize(true, size);
         else
             gridOf(o)->horizontalHeader()->setDefaultSectionSize(size);
         for (int c = 0; c < gridOf(o)->columnCount(); ++c)
             gridOf(o)->setColumnWidth(c, size);
         refreshFixed(o);
     }},
    {"DefaultRowHeight", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->verticalHeader()->defaultSectionSize())); },
     SET {
         (void)k; (void)loading;
         const int size = coordinate(v);
         if (size < 0)
             invalidValue();
         if (auto* grid = dynamic_cast<formwidgets::Grid*>(o))
             grid->setDefaultSize(false, size);
         else
             gridOf(o)->verticalHeader()->setDefaultSectionSize(size);
         for (int r = 0; r < gridOf(o)->rowCount(); ++r)
             gridOf(o)->setRowHeight(r, size);
         refreshFixed(o);
     }},
    {"DefaultDrawing", kGrids, GET { (void)k; return Variant(o->property("vornDefaultDrawing").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornDefaultDrawing", VariantToBoolean(v)); gridOf(o)->viewport()->update(); refreshFixed(o); }},
    {"Options", kGrids, GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", kGridDefaultOptions))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kGridOptions)); applyGridOptions(gridOf(o)); }},
    {"FixedColor", kGrids, GET { (void)k; return Variant(int32_t(storedInt(o, "vornFixedColor", sys(15)))); },
     SET {
         (void)k; (void)loading;
         const int32_t color = colorOf(v);
         o->setProperty("vornFixedColor", color);
         o->setProperty("vornFixedQColor", qColorOf(color));
         gridOf(o)->viewport()->update();
         refreshFixed(o);
     }},
    {"ColWidths", kGrids, GET { (void)k; return sectionSizes(gridOf(o), true, item); },
     SET { (void)k; (void)loading; setSectionSizes(gridOf(o), true, v, item); }, fIndexed},
    {"RowHeights", kGrids, GET { (void)k; return sectionSizes(gridOf(o), false, item); },
     SET { (void)k; (void)loading; setSectionSizes(gridOf(o), false, v, item); }, fIndexed},
    // Lines are one pixel wide; 0 draws none.
    {"GridLineWidth", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->showGrid() ? 1 : 0)); },
     SET {
         (void)k; (void)loading;
         if (VariantToInteger(v) < 0)
             invalidValue();
         if (VariantToInteger(v) == 0)
             gridOf(o)->setShowGrid(false);
         else
             applyGridOptions(gridOf(o));
         refreshFixed(o);
     }},
    {"Col", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->currentColumn())); },
     SET {
         (void)k; (void)loading;
         checkCell(gridOf(o), VariantToInteger(v), std::max(gridOf(o)->currentRow(), 0));
         gridOf(o)->setCurrentCell(std::max(gridOf(o)->currentRow(), 0), VariantToInteger(v));
     }, fRunTime},
    {"Row", kGrids, GET { (void)k; return Variant(int32_t(gridOf(o)->currentRow())); },
     SET {
         (void)k; (void)loading;
         checkCell(gridOf(o), std::max(gridOf(o)->currentColumn(), 0), VariantToInteger(v));
         gridOf(o)->setCurrentCell(VariantToInteger(v), std::max(gridOf(o)->currentColumn(), 0));
     }, fRunTime},
    // --- List views
    {"ViewStyle", bit(Kind::ListView), GET { (void)k; return Variant(int32_t(storedInt(o, "vornViewStyle", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornViewStyle", ordinalOf(v, kViewStyle)); applyViewStyle(viewOf(o)); }},
    {"ShowColumnHeaders", bit(Kind::ListView), GET { (void)k; return stored(o, "vornShowColumnHeaders", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornShowColumnHeaders", VariantToBoolean(v)); applyViewStyle(viewOf(o)); }},
    {"Columns", bit(Kind::ListView), GET { (void)k; return Variant(int32_t(columnCount(o))); },
     SET {
         (void)k; (void)loading;
         const int n = VariantToInteger(v);
         if (n < 0 || n > 1000)
             invalidValue();
         while (columnCount(o) > n)
             deleteColumn(viewOf(o), columnCount(o) - 1);
         while (columnCount(o) < n)
             addColumn(viewOf(o));
     }, fCollection},
    {"Columns.Caption", bit(Kind::ListView), GET { (void)k; checkColumn(o, item); return Variant(viewOf(o)->headerItem()->text(item)); },
     SET { (void)k; (void)loading; checkColumn(o, item); viewOf(o)->headerItem()->setText(item, VariantToString(v)); }, fItem},
    {"Columns.Width", bit(Kind::ListView), GET { (void)k; checkColumn(o, item); return Variant(int32_t(viewOf(o)->columnWidth(item))); },
     SET {
         (void)k; (void)loading;
         checkColumn(o, item);
         const int w = coordinate(v);
         // -1 and -2: as wide as the texts, or the header.
         if (w < 0)
             viewOf(o)->resizeColumnToContents(item);
         else
             viewOf(o)->setColumnWidth(item, w);
     }, fItem},
    {"Columns.Alignment", bit(Kind::ListView),
     GET { (void)k; checkColumn(o, item); return Variant(int32_t(storedInt(o, qPrintable(QStringLiteral("vornColumnAlignment%1").arg(item)), 0))); },
     SET {
         (void)k; (void)loading;
         checkColumn(o, item);
         const int a = ordinalOf(v, kAlignment);
         o->setProperty(qPrintable(QStringLiteral("vornColumnAlignment%1").arg(item)), a);
         viewOf(o)->headerItem()->setTextAlignment(item, (a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
     }, fItem},
    {"Columns.AutoSize", bit(Kind::ListView), GET { (void)k; checkColumn(o, item); return Variant(viewOf(o)->header()->sectionResizeMode(item) == QHeaderView::Stretch); },
     SET {
         (void)k; (void)loading;
         checkColumn(o, item);
         viewOf(o)->header()->setSectionResizeMode(item, VariantToBoolean(v) ? QHeaderView::Stretch : QHeaderView::Interactive);
     }, fItem},
    {"Columns.MinWidth", bit(Kind::ListView), noValue, SET { (void)k; (void)loading; checkColumn(o, item); (void)coordinate(v); }, fItem},
    {"Columns.MaxWidth", bit(Kind::ListView), noValue, SET { (void)k; (void)loading; checkColumn(o, item); (void)coordinate(v); }, fItem},
    {"RowSelect", kViews,
     GET { (void)k; return Variant(viewOf(o)->selectionBehavior() == QAbstractItemView::SelectRows); },
     SET { (void)k; (void)loading; viewOf(o)->setSelectionBehavior(VariantToBoolean(v) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems); }},
    {"MultiSelect", kViews,
     GET { (void)k; return Variant(viewOf(o)->selectionMode() == QAbstractItemView::ExtendedSelection); },
     SET {
         (void)k; (void)loading;
         viewOf(o)->setSelectionMode(VariantToBoolean(v) ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
         viewWidgetOf(o)->syncPane();
     }},
    {"GridLines", bit(Kind::ListView), GET { (void)k; return Variant(o->property("vornGridLines").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornGridLines", VariantToBoolean(v)); viewOf(o)->viewport()->update(); }},
    {"Checkboxes", bit(Kind::ListView), GET { (void)k; return Variant(o->property("vornCheckboxes").toBool()); },
     SET {
         (void)k; (void)loading;
         const bool on = VariantToBoolean(v);
         o->setProperty("vornCheckboxes", on);
         QTreeWidget* view = viewOf(o);
         for (int i = 0; i < view->topLevelItemCount(); ++i) {
             QTreeWidgetItem* it = view->topLevelItem(i);
             if (on)
                 it->setCheckState(0, it->data(0, Qt::CheckStateRole).isValid() ? it->checkState(0) : Qt::Unchecked);
             else
                 it->setData(0, Qt::CheckStateRole, QVariant());
         }
     }},
    {"ColumnClick", bit(Kind::ListView), GET { (void)k; return Variant(viewOf(o)->header()->sectionsClickable()); },
     SET { (void)k; (void)loading; viewOf(o)->header()->setSectionsClickable(VariantToBoolean(v)); }},
    {"SortType", kViews, GET { (void)k; return Variant(int32_t(storedInt(o, "vornSortType", 0))); },
     SET {
         (void)k; (void)loading;
         const int sort = ordinalOf(v, kSortType);
         o->setProperty("vornSortType", sort);
         // By text: stText and stBoth; data means nothing here. The header
         // stays as clickable as ColumnClick says.
         const bool clickable = viewOf(o)->header()->sectionsClickable();
         viewOf(o)->setSortingEnabled(sort >= 2);
         viewOf(o)->header()->setSectionsClickable(clickable);
         if (sort >= 2)
             viewOf(o)->sortItems(0, Qt::AscendingOrder);
     }},
    {"SmallImages", bit(Kind::ListView), GET { (void)k; return Variant(o->property("vornSmallImages").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornSmallImages", nameOf(v)); }, fRef},
    {"LargeImages", bit(Kind::ListView), GET { (void)k; return Variant(o->property("vornLargeImages").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornLargeImages", nameOf(v)); }, fRef},
    {"StateImages", kViews, GET { (void)k; return Variant(o->property("vornStateImages").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornStateImages", nameOf(v)); }, fRef},
    // The selection keeps its colour while the view has no focus.
    // The selection shows only while the view has the focus.
    {"HideSelection", kViews, GET { (void)k; return Variant(viewWidgetOf(o)->hideSelection); },
     SET { (void)k; (void)loading; viewWidgetOf(o)->hideSelection = VariantToBoolean(v); viewWidgetOf(o)->viewport()->update(); }},
    {"ItemIndex", bit(Kind::ListView),
     GET {
         (void)k;
         const QTreeWidget* view = viewOf(o);
         return Variant(int32_t(view->currentItem() ? view->indexOfTopLevelItem(view->currentItem()) : -1));
     },
     SET {
         (void)k; (void)loading;
         QTreeWidget* view = viewOf(o);
         const int i = VariantToInteger(v);
         view->setCurrentItem(i >= 0 && i < view->topLevelItemCount() ? view->topLevelItem(i) : nullptr);
         if (i < 0)
             view->clearSelection();
     }, fRunTime},
    // --- Tree views
    {"ShowButtons", bit(Kind::TreeView), GET { (void)k; return stored(o, "vornShowButtons", Variant(true)); },
     SET {
         (void)k; (void)loading;
         o->setProperty("vornShowButtons", VariantToBoolean(v));
         viewOf(o)->setStyleSheet(VariantToBoolean(v) ? QString() : QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
     }},
    {"ShowRoot", bit(Kind::TreeView), GET { (void)k; return Variant(viewOf(o)->rootIsDecorated()); },
     SET { (void)k; (void)loading; viewOf(o)->setRootIsDecorated(VariantToBoolean(v)); }},
    {"ShowLines", bit(Kind::TreeView), GET { (void)k; return Variant(viewWidgetOf(o)->showLines); },
     SET { (void)k; (void)loading; viewWidgetOf(o)->showLines = VariantToBoolean(v); viewWidgetOf(o)->viewport()->update(); }},
    {"Indent", bit(Kind::TreeView), GET { (void)k; return Variant(int32_t(viewOf(o)->indentation())); },
     SET { (void)k; (void)loading; viewOf(o)->setIndentation(std::clamp(VariantToInteger(v), 0, 1000)); }},
    // A node expands when it is selected.
    {"AutoExpand", bit(Kind::TreeView), GET { (void)k; return Variant(o->property("vornAutoExpand").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornAutoExpand", VariantToBoolean(v)); }},
    {"HotTrack", kinds(Kind::TreeView, Kind::ListView, Kind::TabControl, Kind::PageControl), GET { (void)k; return Variant(o->property("vornHotTrack").toBool()); },
     SET {
         (void)loading;
         o->setProperty("vornHotTrack", VariantToBoolean(v));
         if (k == Kind::TreeView || k == Kind::ListView)
             viewWidgetOf(o)->setHotTrack(VariantToBoolean(v));
         else
             formwidgets::setHotTrack(k == Kind::PageControl ? as<QTabWidget>(o)->tabBar() : tabBarOf(o), VariantToBoolean(v));
     }},
    // htHandPoint 1, htUnderlineCold 2, htUnderlineHot 4.
    {"HotTrackStyles", bit(Kind::ListView), GET { (void)k; return Variant(int32_t(viewWidgetOf(o)->hotStyles)); },
     SET { (void)k; (void)loading; viewWidgetOf(o)->setHotStyles(maskOf(v, kHotTrackStyles)); }},
    // --- Status bars
    {"Panels", bit(Kind::StatusBar), GET { (void)k; return Variant(int32_t(panelsOf(o)->panels.size())); },
     SET {
         (void)k; (void)loading;
         const int n = VariantToInteger(v);
         if (n < 0 || n > 1000)
             invalidValue();
         StatusPanels* panels = panelsOf(o);
         while (int(panels->panels.size()) > n)
             panels->remove(int(panels->panels.size()) - 1);
         while (int(panels->panels.size()) < n)
             panels->add();
     }, fCollection},
    {"Panels.Text", bit(Kind::StatusBar), GET { (void)k; return Variant(panelsOf(o)->panel(item)->text()); },
     SET { (void)k; (void)loading; panelsOf(o)->panel(item)->setText(VariantToString(v)); }, fItem},
    {"Panels.Width", bit(Kind::StatusBar), GET { (void)k; return Variant(int32_t(panelsOf(o)->panel(item)->property("vornWidth").toInt())); },
     SET {
         (void)k; (void)loading;
         const int w = coordinate(v);
         if (w < 0)
             invalidValue();
         panelsOf(o)->panel(item)->setProperty("vornWidth", w);
         panelsOf(o)->layout();
     }, fItem},
    {"Panels.Alignment", bit(Kind::StatusBar), GET { (void)k; return Variant(int32_t(storedInt(panelsOf(o)->panel(item), "vornAlignment", 0))); },
     SET {
         (void)k; (void)loading;
         QLabel* p = panelsOf(o)->panel(item);
         const int a = ordinalOf(v, kAlignment);
         p->setProperty("vornAlignment", a);
         p->setAlignment((a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
     }, fItem},
    {"Panels.Bevel", bit(Kind::StatusBar), GET { (void)k; return Variant(int32_t(storedInt(panelsOf(o)->panel(item), "vornBevel", 1))); },
     SET {
         (void)k; (void)loading;
         QLabel* p = panelsOf(o)->panel(item);
         const int b = ordinalOf(v, kPanelBevel);
         p->setProperty("vornBevel", b);
         p->setFrameStyle(b == 0 ? QFrame::NoFrame : QFrame::Panel | (b == 1 ? QFrame::Sunken : QFrame::Raised));
     }, fItem},
    // Panels that their program draws need a drawing handler: not offered.
    {"Panels.Style", bit(Kind::StatusBar),
     GET { (void)k; return Variant(int32_t(panelsOf(o)->panel(item)->property("vornOwnerDraw").toBool() ? 1 : 0)); },
     SET {
         (void)k; (void)loading;
         QLabel* panel = panelsOf(o)->panel(item);
         const bool ownerDraw = ordinalOf(v, kPanelStyle) == 1;
         panel->setProperty("vornOwnerDraw", ownerDraw);
         auto* drawer = formwidgets::HelperOf<formwidgets::PanelDrawer>(o);
         if (!drawer)
             drawer = new formwidgets::PanelDrawer(o);
         if (ownerDraw)
             panel->installEventFilter(drawer);
         else
             panel->removeEventFilter(drawer);
         panel->update();
     }, fItem},
    {"SimplePanel", bit(Kind::StatusBar), GET { (void)k; return Variant(panelsOf(o)->simple); },
     SET { (void)k; (void)loading; panelsOf(o)->simple = VariantToBoolean(v); panelsOf(o)->layout(); }},
    {"SimpleText", bit(Kind::StatusBar), GET { (void)k; return Variant(panelsOf(o)->simpleLabel()->text()); },
     SET { (void)k; (void)loading; panelsOf(o)->simpleLabel()->setText(VariantToString(v)); }},
    {"SizeGrip", bit(Kind::StatusBar), GET { (void)k; return Variant(as<QStatusBar>(o)->isSizeGripEnabled()); },
     SET { (void)k; (void)loading; as<QStatusBar>(o)->setSizeGripEnabled(VariantToBoolean(v)); }},
    // Hints are shown as tool tips, not in the status bar.
    {"AutoHint", bit(Kind::StatusBar), GET { (void)k; return Variant(o->property("vornAutoHint").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornAutoHint", VariantToBoolean(v)); }},
    // --- Tool bars and their buttons
    {"ButtonWidth", bit(Kind::ToolBar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornButtonWidth", 23))); },
     SET { (void)k; o->setProperty("vornButtonWidth", coordinate(v)); if (!loading) applyToolBarButtons(as<QToolBar>(o)); }},
    {"ButtonHeight", bit(Kind::ToolBar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornButtonHeight", 22))); },
     SET { (void)k; o->setProperty("vornButtonHeight", coordinate(v)); if (!loading) applyToolBarButtons(as<QToolBar>(o)); }},
    {"ShowCaptions", bit(Kind::ToolBar), GET { (void)k; return stored(o, "vornShowCaptions", Variant(false)); },
     SET { (void)k; o->setProperty("vornShowCaptions", VariantToBoolean(v)); if (!loading) applyToolBarButtons(as<QToolBar>(o)); }},
    {"List", bit(Kind::ToolBar), GET { (void)k; return stored(o, "vornList", Variant(false)); },
     SET { (void)k; o->setProperty("vornList", VariantToBoolean(v)); if (!loading) applyToolBarButtons(as<QToolBar>(o)); }},
    {"Flat", bit(Kind::ToolBar), GET { (void)k; return stored(o, "vornFlat", Variant(true)); },
     SET { (void)k; o->setProperty("vornFlat", VariantToBoolean(v)); if (!loading) applyToolBarButtons(as<QToolBar>(o)); }},
    // Buttons that do not fit are behind the bar's extension button.
    {"Wrapable", bit(Kind::ToolBar), GET { (void)k; return stored(o, "vornWrapable", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornWrapable", VariantToBoolean(v)); }},
    {"Style", bit(Kind::ToolButton), GET { (void)k; return Variant(int32_t(storedInt(o, "vornStyle", 0))); },
     SET {
         (void)k;
         const int style = ordinalOf(v, kToolButtonStyle);
         o->setProperty("vornStyle", style);
         auto* b = as<QToolButton>(o);
         b->setCheckable(style == 1 || o->property("vornDown").toBool());
         b->setPopupMode(style == 2 ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
         // A separator or divider: an empty gap in the row.
         b->setEnabled(style != 3 && style != 4);
         if (style == 3 || style == 4)
             b->setText(QString());
         if (!loading)
             if (auto* bar = qobject_cast<QToolBar*>(b->parentWidget()))
                 applyToolBarButtons(bar);
     }},
    {"Down", bit(Kind::ToolButton), GET { (void)k; return Variant(as<QToolButton>(o)->isChecked()); },
     SET {
         (void)k; (void)loading;
         auto* b = as<QToolButton>(o);
         o->setProperty("vornDown", VariantToBoolean(v));
         b->setCheckable(VariantToBoolean(v) || storedInt(o, "vornStyle", 0) == 1);
         b->setChecked(VariantToBoolean(v));
     }},
    {"Grouped", bit(Kind::ToolButton), GET { (void)k; return stored(o, "vornGrouped", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornGrouped", VariantToBoolean(v)); }},
    {"AllowAllUp", bit(Kind::ToolButton), GET { (void)k; return stored(o, "vornAllowAllUp", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornAllowAllUp", VariantToBoolean(v)); }},
    {"DropdownMenu", bit(Kind::ToolButton), GET { (void)k; return Variant(o->property("vornDropdownMenu").toString()); },
     SET {
         (void)k;
         o->setProperty("vornDropdownMenu", nameOf(v));
         if (!loading)
             as<QToolButton>(o)->setMenu(qobject_cast<QMenu*>(componentNamed(o, nameOf(v), bit(Kind::PopupMenu))));
     }, fRef},
    // A button that starts a new row: the bar keeps one row.
    {"Wrap", bit(Kind::ToolButton), GET { (void)k; return stored(o, "vornWrap", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornWrap", VariantToBoolean(v)); }},
    // --- Splitters
    {"MinSize", bit(Kind::Splitter), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Splitter*>(o)->minSize)); },
     SET {
         (void)k; (void)loading;
         const int size = VariantToInteger(v);
         if (size < 0 || size > MaxCoordinate)
             invalidValue();
         dynamic_cast<formwidgets::Splitter*>(o)->minSize = size;
     }},
    {"ResizeStyle", bit(Kind::Splitter), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Splitter*>(o)->resizeStyle)); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::Splitter*>(o)->resizeStyle = ordinalOf(v, kResizeStyle); }},
    {"AutoSnap", bit(Kind::Splitter), GET { (void)k; return Variant(dynamic_cast<const formwidgets::Splitter*>(o)->autoSnap); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::Splitter*>(o)->autoSnap = VariantToBoolean(v); }},
    {"Beveled", bit(Kind::Splitter), GET { (void)k; return Variant(as<QFrame>(o)->frameShape() != QFrame::NoFrame); },
     SET { (void)k; (void)loading; as<QFrame>(o)->setFrameStyle(VariantToBoolean(v) ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame); }},
    // --- Shapes
    {"Shape", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Shape*>(o)->shape)); },
     SET { (void)k; (void)loading; auto* s = dynamic_cast<formwidgets::Shape*>(o); s->shape = ordinalOf(v, kShapeType); s->update(); }},
    {"Brush.Color", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(storedInt(o, "vornBrushColor", 0xFFFFFF))); },
     SET {
         (void)k; (void)loading;
         auto* s = dynamic_cast<formwidgets::Shape*>(o);
         const int32_t color = colorOf(v);
         o->setProperty("vornBrushColor", color);
         s->brushColor = qColorOf(color);
         s->update();
     }},
    {"Brush.Style", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Shape*>(o)->brushStyle)); },
     SET { (void)k; (void)loading; auto* s = dynamic_cast<formwidgets::Shape*>(o); s->brushStyle = ordinalOf(v, kBrushStyle); s->update(); }},
    {"Pen.Color", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(storedInt(o, "vornPenColor", 0))); },
     SET {
         (void)k; (void)loading;
         auto* s = dynamic_cast<formwidgets::Shape*>(o);
         const int32_t color = colorOf(v);
         o->setProperty("vornPenColor", color);
         s->penColor = qColorOf(color);
         s->update();
     }},
    {"Pen.Width", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Shape*>(o)->penWidth)); },
     SET {
         (void)k; (void)loading;
         const int w = VariantToInteger(v);
         if (w < 0 || w > 1000)
             invalidValue();
         auto* s = dynamic_cast<formwidgets::Shape*>(o);
         s->penWidth = w;
         s->update();
     }},
    {"Pen.Style", bit(Kind::Shape), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::Shape*>(o)->penStyle)); },
     SET { (void)k; (void)loading; auto* s = dynamic_cast<formwidgets::Shape*>(o); s->penStyle = ordinalOf(v, kPenStyle); s->update(); }},
    // --- Up-down arrows
    {"Associate", bit(Kind::UpDown), GET { (void)k; return Variant(o->property("vornAssociate").toString()); },
     SET {
         (void)k;
         o->setProperty("vornAssociate", nameOf(v));
         if (!loading)
             dynamic_cast<formwidgets::UpDown*>(o)->setAssociate(qobject_cast<QWidget*>(componentNamed(o, nameOf(v), kControls)));
     }, fRef},
    {"Min", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::UpDown*>(o)->minimum)); },
     SET { (void)k; (void)loading; auto* u = dynamic_cast<formwidgets::UpDown*>(o); u->minimum = VariantToInteger(v); u->setPosition(u->position()); }},
    {"Max", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::UpDown*>(o)->maximum)); },
     SET { (void)k; (void)loading; auto* u = dynamic_cast<formwidgets::UpDown*>(o); u->maximum = VariantToInteger(v); u->setPosition(u->position()); }},
    {"Position", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::UpDown*>(o)->position())); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::UpDown*>(o)->setPosition(VariantToInteger(v)); }},
    {"Increment", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::UpDown*>(o)->increment)); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::UpDown*>(o)->increment = VariantToInteger(v); }},
    {"Orientation", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::UpDown*>(o)->horizontal() ? 0 : 1)); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::UpDown*>(o)->setHorizontal(ordinalOf(v, kUpDownOrientation) == 0); }},
    {"Wrap", bit(Kind::UpDown), GET { (void)k; return Variant(dynamic_cast<const formwidgets::UpDown*>(o)->wrap); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::UpDown*>(o)->wrap = VariantToBoolean(v); }},
    {"Thousands", bit(Kind::UpDown), GET { (void)k; return Variant(dynamic_cast<const formwidgets::UpDown*>(o)->thousands); },
     SET { (void)k; (void)loading; auto* u = dynamic_cast<formwidgets::UpDown*>(o); u->thousands = VariantToBoolean(v); u->setPosition(u->position()); }},
    {"ArrowKeys", bit(Kind::UpDown), GET { (void)k; return Variant(dynamic_cast<const formwidgets::UpDown*>(o)->arrowKeys); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::UpDown*>(o)->arrowKeys = VariantToBoolean(v); }},
    // The side of its control the designer put the arrows on.
    {"AlignButton", bit(Kind::UpDown), GET { (void)k; return Variant(int32_t(storedInt(o, "vornAlignButton", 1))); },
     SET { (void)k; (void)loading; o->setProperty("vornAlignButton", ordinalOf(v, kUpDownAlign)); }},
    // --- Hot keys
    {"HotKey", bit(Kind::HotKey), GET { (void)k; return Variant(int32_t(formwidgets::ShortCutOf(as<QKeySequenceEdit>(o)->keySequence()))); },
     SET { (void)k; (void)loading; as<QKeySequenceEdit>(o)->setKeySequence(formwidgets::KeySequenceOf(VariantToInteger(v))); }},
    {"InvalidKeys", bit(Kind::HotKey), GET { (void)k; return Variant(int32_t(storedInt(o, "vornInvalidKeys", 3))); },
     SET { (void)k; (void)loading; o->setProperty("vornInvalidKeys", maskOf(v, kHotKeyInvalid)); }},
    {"Modifiers", bit(Kind::HotKey), GET { (void)k; return Variant(int32_t(storedInt(o, "vornModifiers", 4))); },
     SET { (void)k; (void)loading; o->setProperty("vornModifiers", maskOf(v, kHotKeyModifiers)); }},
    // --- Tab controls
    {"Tabs.Strings", bit(Kind::TabControl), GET { (void)k; return Variant(tabTexts(o).join(u'\n')); },
     SET {
         (void)k; (void)loading;
         QTabBar* bar = tabBarOf(o);
         const QStringList tabs = textsOf(v);
         // Each tab added lays out all of them again.
         if (tabs.size() > kMaxButtonItems)
             invalidValue();
         ChangeGuardScope programmatic(o);
         while (bar->count() > 0)
             bar->removeTab(bar->count() - 1);
         for (const QString& text : tabs)
             bar->addTab(text);
     }},
    {"TabIndex", bit(Kind::TabControl), GET { (void)k; return Variant(int32_t(tabBarOf(o)->currentIndex())); },
     SET {
         (void)k; (void)loading;
         ChangeGuardScope programmatic(o);
         tabBarOf(o)->setCurrentIndex(VariantToInteger(v));
     }},
    {"TabPosition", bit(Kind::TabControl), GET { (void)k; return Variant(int32_t(dynamic_cast<const formwidgets::TabStrip*>(o)->tabPosition())); },
     SET { (void)k; (void)loading; dynamic_cast<formwidgets::TabStrip*>(o)->setTabPosition(ordinalOf(v, kTabPosition)); }},
    // Qt's tab rows scroll instead of wrapping; tabs look like tabs.
    {"MultiLine", kinds(Kind::TabControl, Kind::PageControl), GET { (void)k; return Variant(o->property("vornMultiLine").toBool()); },
     SET { (void)k; (void)loading; o->setProperty("vornMultiLine", VariantToBoolean(v)); }},
    // A page control in a button style shows no frame around its pages.
    {"Style", kinds(Kind::TabControl, Kind::PageControl), GET { (void)k; return Variant(int32_t(storedInt(o, "vornStyle", 0))); },
     SET {
         (void)loading;
         const int style = ordinalOf(v, kTabStyle);
         o->setProperty("vornStyle", style);
         if (k == Kind::PageControl) {
             as<QTabWidget>(o)->setDocumentMode(style != 0);
             formwidgets::setTabStyle(as<QTabWidget>(o)->tabBar(), style);
         } else {
             formwidgets::setTabStyle(tabBarOf(o), style);
         }
     }},
    {"Images", kinds(Kind::TabControl, Kind::PageControl), GET { (void)k; return Variant(o->property("vornImages").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornImages", nameOf(v)); }, fRef},
    // --- Month calendars
    {"Date", bit(Kind::MonthCalendar), GET { (void)k; return Variant::fromDate(std::floor(dateTimeValue(QDateTime(as<QCalendarWidget>(o)->selectedDate(), QTime(0, 0))))); },
     SET { (void)k; (void)loading; as<QCalendarWidget>(o)->setSelectedDate(dateTimeOf(std::floor(VariantToFloat(v))).date()); }},
    {"MinDate", bit(Kind::MonthCalendar), GET { (void)k; return Variant::fromDate(std::floor(dateTimeValue(QDateTime(as<QCalendarWidget>(o)->minimumDate(), QTime(0, 0))))); },
     SET { (void)k; (void)loading; as<QCalendarWidget>(o)->setMinimumDate(dateTimeOf(std::floor(VariantToFloat(v))).date()); }},
    {"MaxDate", bit(Kind::MonthCalendar), GET { (void)k; return Variant::fromDate(std::floor(dateTimeValue(QDateTime(as<QCalendarWidget>(o)->maximumDate(), QTime(0, 0))))); },
     SET { (void)k; (void)loading; as<QCalendarWidget>(o)->setMaximumDate(dateTimeOf(std::floor(VariantToFloat(v))).date()); }},
    {"WeekNumbers", bit(Kind::MonthCalendar), GET { (void)k; return Variant(as<QCalendarWidget>(o)->verticalHeaderFormat() == QCalendarWidget::ISOWeekNumbers); },
     SET { (void)k; (void)loading; as<QCalendarWidget>(o)->setVerticalHeaderFormat(VariantToBoolean(v) ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader); }},
    {"FirstDayOfWeek", bit(Kind::MonthCalendar), GET { (void)k; return Variant(int32_t(storedInt(o, "vornFirstDayOfWeek", 7))); },
     SET {
         (void)k; (void)loading;
         const int day = ordinalOf(v, kDayOfWeek);
         o->setProperty("vornFirstDayOfWeek", day);
         as<QCalendarWidget>(o)->setFirstDayOfWeek(day == 7 ? QLocale().firstDayOfWeek() : Qt::DayOfWeek(day + 1));
     }},
    // Today is marked by the calendar's own look.
    {"ShowToday", bit(Kind::MonthCalendar), GET { (void)k; return stored(o, "vornShowToday", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornShowToday", VariantToBoolean(v)); }},
    {"ShowTodayCircle", bit(Kind::MonthCalendar), GET { (void)k; return stored(o, "vornShowTodayCircle", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornShowTodayCircle", VariantToBoolean(v)); }},
    // One date is chosen at a time.
    {"MultiSelect", bit(Kind::MonthCalendar), GET { (void)k; return Variant(false); },
     SET { (void)k; (void)loading; if (VariantToBoolean(v)) invalidValue(); }},
    // --- Labelled edits
    {"EditLabel.Caption", bit(Kind::LabeledEdit), GET { (void)k; return Variant(editLabelOf(o)->label->text()); },
     SET { (void)k; (void)loading; editLabelOf(o)->label->setText(VariantToString(v)); editLabelOf(o)->place(); }},
    // The label takes the size of its caption.
    {"EditLabel.Width", bit(Kind::LabeledEdit), GET { (void)k; return Variant(int32_t(editLabelOf(o)->label->width())); }, ignore},
    {"EditLabel.Height", bit(Kind::LabeledEdit), GET { (void)k; return Variant(int32_t(editLabelOf(o)->label->height())); }, ignore},
    {"EditLabel.ExplicitLeft", bit(Kind::LabeledEdit), noValue, ignore},
    {"EditLabel.ExplicitTop", bit(Kind::LabeledEdit), noValue, ignore},
    {"EditLabel.ExplicitWidth", bit(Kind::LabeledEdit), noValue, ignore},
    {"EditLabel.ExplicitHeight", bit(Kind::LabeledEdit), noValue, ignore},
    {"LabelPosition", bit(Kind::LabeledEdit), GET { (void)k; return Variant(int32_t(editLabelOf(o)->position)); },
     SET { (void)k; (void)loading; editLabelOf(o)->position = ordinalOf(v, kLabelPosition); editLabelOf(o)->place(); }},
    {"LabelSpacing", bit(Kind::LabeledEdit), GET { (void)k; return Variant(int32_t(editLabelOf(o)->spacing)); },
     SET { (void)k; (void)loading; editLabelOf(o)->spacing = coordinate(v); editLabelOf(o)->place(); }},
    // --- Dialogs
    {"FileName", kFileDialogs, GET { (void)k; return Variant(o->property("vornFileName").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornFileName", VariantToString(v)); }},
    {"Filter", kFileDialogs, GET { (void)k; return Variant(o->property("vornFilter").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornFilter", VariantToString(v)); }},
    {"FilterIndex", kFileDialogs, GET { (void)k; return Variant(int32_t(storedInt(o, "vornFilterIndex", 1))); },
     SET { (void)k; (void)loading; o->setProperty("vornFilterIndex", VariantToInteger(v)); }},
    {"DefaultExt", kFileDialogs, GET { (void)k; return Variant(o->property("vornDefaultExt").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornDefaultExt", VariantToString(v)); }},
    {"InitialDir", kFileDialogs, GET { (void)k; return Variant(o->property("vornInitialDir").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornInitialDir", VariantToString(v)); }},
    {"Title", kFileDialogs, GET { (void)k; return Variant(o->property("vornTitle").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornTitle", VariantToString(v)); }},
    {"Options", kFileDialogs, GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 4))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kOpenOptions)); }},
    {"Options", bit(Kind::ColorDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kColorDialogOptions)); }},
    {"CustomColors.Strings", bit(Kind::ColorDialog), GET { (void)k; return Variant(o->property("vornCustomColors").toStringList().join(u'\n')); },
     SET { (void)k; (void)loading; o->setProperty("vornCustomColors", textsOf(v)); }},
    {"Options", bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 4))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kFontDialogOptions)); }},
    {"MinFontSize", bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinFontSize", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinFontSize", VariantToInteger(v)); }},
    {"MaxFontSize", bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMaxFontSize", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMaxFontSize", VariantToInteger(v)); }},
    // Print dialogs: what the user chose stays on the component.
    {"Copies", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornCopies", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornCopies", std::clamp(VariantToInteger(v), 0, 9999)); }},
    {"Collate", bit(Kind::PrintDialog), GET { (void)k; return stored(o, "vornCollate", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornCollate", VariantToBoolean(v)); }},
    {"PrintToFile", bit(Kind::PrintDialog), GET { (void)k; return stored(o, "vornPrintToFile", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornPrintToFile", VariantToBoolean(v)); }},
    {"FromPage", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornFromPage", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornFromPage", VariantToInteger(v)); }},
    {"ToPage", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornToPage", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornToPage", VariantToInteger(v)); }},
    {"MinPage", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinPage", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinPage", VariantToInteger(v)); }},
    {"MaxPage", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMaxPage", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMaxPage", VariantToInteger(v)); }},
    {"PrintRange", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornPrintRange", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPrintRange", ordinalOf(v, kPrintRange)); }},
    {"Options", bit(Kind::PrintDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kPrintOptions)); }},
    {"Options", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 1))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kPageSetupOptions)); }},
    {"Units", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornUnits", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornUnits", ordinalOf(v, kPageMeasureUnits)); }},
    {"MarginLeft", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMarginLeft", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMarginLeft", std::max(VariantToInteger(v), 0)); }},
    {"MarginTop", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMarginTop", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMarginTop", std::max(VariantToInteger(v), 0)); }},
    {"MarginRight", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMarginRight", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMarginRight", std::max(VariantToInteger(v), 0)); }},
    {"MarginBottom", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMarginBottom", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMarginBottom", std::max(VariantToInteger(v), 0)); }},
    {"MinMarginLeft", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinMarginLeft", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinMarginLeft", std::max(VariantToInteger(v), 0)); }},
    {"MinMarginTop", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinMarginTop", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinMarginTop", std::max(VariantToInteger(v), 0)); }},
    {"MinMarginRight", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinMarginRight", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinMarginRight", std::max(VariantToInteger(v), 0)); }},
    {"MinMarginBottom", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornMinMarginBottom", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornMinMarginBottom", std::max(VariantToInteger(v), 0)); }},
    {"PageWidth", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornPageWidth", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPageWidth", std::max(VariantToInteger(v), 0)); }},
    {"PageHeight", bit(Kind::PageSetupDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornPageHeight", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornPageHeight", std::max(VariantToInteger(v), 0)); }},
    // Find and replace dialogs; an open window shows a change at once.
    {"FindText", kFindDialogs, GET { (void)k; return Variant(o->property("vornFindText").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornFindText", VariantToString(v)); showFindSettings(o); }},
    {"ReplaceText", bit(Kind::ReplaceDialog), GET { (void)k; return Variant(o->property("vornReplaceText").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornReplaceText", VariantToString(v)); showFindSettings(o); }},
    // The dialog of a standard action, with its dialog's properties.
    {"Dialog.FileName", kFileActions, GET { return actionDialogGet(o, k, "FileName"); }, SET { actionDialogSet(o, k, "FileName", v, loading); }},
    {"Dialog.Filter", kFileActions, GET { return actionDialogGet(o, k, "Filter"); }, SET { actionDialogSet(o, k, "Filter", v, loading); }},
    {"Dialog.FilterIndex", kFileActions, GET { return actionDialogGet(o, k, "FilterIndex"); }, SET { actionDialogSet(o, k, "FilterIndex", v, loading); }},
    {"Dialog.DefaultExt", kFileActions, GET { return actionDialogGet(o, k, "DefaultExt"); }, SET { actionDialogSet(o, k, "DefaultExt", v, loading); }},
    {"Dialog.InitialDir", kFileActions, GET { return actionDialogGet(o, k, "InitialDir"); }, SET { actionDialogSet(o, k, "InitialDir", v, loading); }},
    {"Dialog.Title", kFileActions, GET { return actionDialogGet(o, k, "Title"); }, SET { actionDialogSet(o, k, "Title", v, loading); }},
    {"Dialog.Options", kFileActions | kSearchActions | bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Options"); }, SET { actionDialogSet(o, k, "Options", v, loading); }},
    {"Dialog.Color", bit(Kind::ColorSelect), GET { return actionDialogGet(o, k, "Color"); }, SET { actionDialogSet(o, k, "Color", v, loading); }},
    {"Dialog.Font.Name", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Font.Name"); }, SET { actionDialogSet(o, k, "Font.Name", v, loading); }},
    {"Dialog.Font.Size", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Font.Size"); }, SET { actionDialogSet(o, k, "Font.Size", v, loading); }},
    {"Dialog.Font.Height", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Font.Height"); }, SET { actionDialogSet(o, k, "Font.Height", v, loading); }},
    {"Dialog.Font.Color", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Font.Color"); }, SET { actionDialogSet(o, k, "Font.Color", v, loading); }},
    {"Dialog.Font.Style", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "Font.Style"); }, SET { actionDialogSet(o, k, "Font.Style", v, loading); }},
    {"Dialog.Font.Charset", bit(Kind::FontEdit), noValue, ignore},
    {"Dialog.MinFontSize", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "MinFontSize"); }, SET { actionDialogSet(o, k, "MinFontSize", v, loading); }},
    {"Dialog.MaxFontSize", bit(Kind::FontEdit), GET { return actionDialogGet(o, k, "MaxFontSize"); }, SET { actionDialogSet(o, k, "MaxFontSize", v, loading); }},
    // The address TBrowseURL hands to the browser.
    {"URL", bit(Kind::BrowseURL), GET { (void)k; return Variant(o->property("vornURL").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornURL", VariantToString(v)); }},
    // TFileRun's file; Parameters is kept for scripts but never passed on.
    {"FileName", bit(Kind::FileRun), GET { return Variant(o->property("vornFileName").toString()); },
     SET { o->setProperty("vornFileName", VariantToString(v)); }},
    {"Directory", bit(Kind::FileRun), GET { return Variant(o->property("vornDirectory").toString()); },
     SET { o->setProperty("vornDirectory", VariantToString(v)); }},
    {"Operation", bit(Kind::FileRun), GET { return Variant(o->property("vornOperation").toString()); },
     SET { o->setProperty("vornOperation", VariantToString(v)); }},
    {"Parameters", bit(Kind::FileRun), GET { return Variant(o->property("vornParameters").toString()); },
     SET { o->setProperty("vornParameters", VariantToString(v)); }},
    {"Browse", bit(Kind::FileRun), GET { return Variant(o->property("vornBrowse").toBool()); },
     SET { o->setProperty("vornBrowse", VariantToBoolean(v)); }},
    {"BrowseDlg.FileName", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "FileName"); }, SET { actionDialogSet(o, k, "FileName", v, loading); }},
    {"BrowseDlg.Filter", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "Filter"); }, SET { actionDialogSet(o, k, "Filter", v, loading); }},
    {"BrowseDlg.FilterIndex", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "FilterIndex"); }, SET { actionDialogSet(o, k, "FilterIndex", v, loading); }},
    {"BrowseDlg.DefaultExt", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "DefaultExt"); }, SET { actionDialogSet(o, k, "DefaultExt", v, loading); }},
    {"BrowseDlg.InitialDir", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "InitialDir"); }, SET { actionDialogSet(o, k, "InitialDir", v, loading); }},
    {"BrowseDlg.Title", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "Title"); }, SET { actionDialogSet(o, k, "Title", v, loading); }},
    {"BrowseDlg.Options", bit(Kind::FileRun), GET { return actionDialogGet(o, k, "Options"); }, SET { actionDialogSet(o, k, "Options", v, loading); }},
    {"Dialog.FindText", kSearchActions, GET { return actionDialogGet(o, k, "FindText"); }, SET { actionDialogSet(o, k, "FindText", v, loading); }},
    {"Dialog.ReplaceText", bit(Kind::SearchReplace), GET { return actionDialogGet(o, k, "ReplaceText"); }, SET { actionDialogSet(o, k, "ReplaceText", v, loading); }},
    // The find action whose text and options Find Next uses.
    {"SearchFind", bit(Kind::SearchFindNext), GET { (void)k; return Variant(o->property("vornSearchFind").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornSearchFind", nameOf(v)); }, fRef},
    // The list control the list actions act on (none: the one that had the
    // focus last), and where the copy and move actions put the items.
    {"ListControl", kListActions, GET { (void)k; return Variant(o->property("vornListControl").toString()); },
     SET {
         (void)k;
         o->setProperty("vornListControl", nameOf(v));
         if (StandardAction* action = formwidgets::HelperOf<StandardAction>(o); action && !loading)
             action->findListState();
     }, fRef},
    {"Destination", kListCopyActions, GET { (void)k; return Variant(o->property("vornDestination").toString()); },
     SET { (void)k; (void)loading; o->setProperty("vornDestination", nameOf(v)); }, fRef},
    {"Options", kFindDialogs, GET { (void)k; return Variant(int32_t(storedInt(o, "vornOptions", 1))); },
     SET { (void)k; (void)loading; o->setProperty("vornOptions", maskOf(v, kFindOptions)); showFindSettings(o); }},
    // --- Edits, panels, pages, the form's icon
    {"TextHint", kLineEdits | bit(Kind::ComboBox),
     GET {
         const QLineEdit* edit = k == Kind::ComboBox ? as<QComboBox>(o)->lineEdit() : as<QLineEdit>(o);
         return Variant(edit ? edit->placeholderText() : QString());
     },
     SET {
         (void)loading;
         if (QLineEdit* edit = k == Kind::ComboBox ? as<QComboBox>(o)->lineEdit() : as<QLineEdit>(o))
             edit->setPlaceholderText(VariantToString(v));
     }},
    {"NumbersOnly", kLineEdits, GET { (void)k; return Variant(as<QLineEdit>(o)->validator() != nullptr); },
     SET {
         (void)k; (void)loading;
         auto* edit = as<QLineEdit>(o);
         delete edit->validator();
         if (VariantToBoolean(v))
             edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
     }},
    // Tabbing into an edit selects its text, as Qt does.
    {"AutoSelect", kLineEdits, GET { (void)k; return stored(o, "vornAutoSelect", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornAutoSelect", VariantToBoolean(v)); }},
    // Without it, Enter in a memo clicks the form's default button.
    {"WantReturns", kMemos, GET { (void)k; return stored(o, "vornWantReturns", Variant(true)); },
     SET { (void)k; (void)loading; o->setProperty("vornWantReturns", VariantToBoolean(v)); }},
    {"ShowCaption", bit(Kind::Panel), GET { (void)k; return stored(o, "vornShowCaption", Variant(true)); },
     SET {
         (void)k;
         const QString caption = captionOf(o, k);
         o->setProperty("vornShowCaption", VariantToBoolean(v));
         setCaption(o, k, caption, loading);
     }},
    {"BevelWidth", bit(Kind::Panel), GET { (void)k; return Variant(int32_t(as<QFrame>(o)->lineWidth())); },
     SET {
         (void)k; (void)loading;
         const int w = VariantToInteger(v);
         if (w < 1 || w > 100)
             invalidValue();
         as<QFrame>(o)->setLineWidth(w);
     }},
    // Space inside the panel's edges that aligned controls keep clear.
    {"BorderWidth", bit(Kind::Panel), GET { (void)k; return Variant(int32_t(as<QWidget>(o)->contentsMargins().left())); },
     SET {
         (void)k; (void)loading;
         const int w = VariantToInteger(v);
         if (w < 0 || w > 1000)
             invalidValue();
         as<QWidget>(o)->setContentsMargins(w, w, w, w);
     }},
    // The picture keeps its shape when it is stretched.
    {"Proportional", bit(Kind::Image), GET { (void)k; return stored(o, "vornProportional", Variant(false)); },
     SET { (void)k; (void)loading; o->setProperty("vornProportional", VariantToBoolean(v)); }},
    {"ImageIndex", bit(Kind::TabSheet), GET { (void)k; return Variant(int32_t(storedInt(o, "vornImageIndex", -1))); },
     SET {
         (void)k;
         o->setProperty("vornImageIndex", VariantToInteger(v));
         if (!loading)
             applyTabImage(as<QWidget>(o));
     }},
    // An icon file's data (a picture's without the class name).
    {"Icon.Data", bit(Kind::Form), noValue,
     SET { (void)k; (void)loading; as<QWidget>(o)->setWindowIcon(QIcon(pictureOf(bytesOf(v), false))); }},
    // The screen's fonts are the printer's here.
    {"Device", bit(Kind::FontDialog), GET { (void)k; return Variant(int32_t(storedInt(o, "vornDevice", 0))); },
     SET { (void)k; (void)loading; o->setProperty("vornDevice", ordinalOf(v, kFontDialogDevice)); }},
};

#undef GET
#undef SET

} // namespace

// ---------------------------------------------------------------------------
// Classes

namespace {

template<class T>
TScriptControl* make(TComponent* owner, QObject* control) { return new T(owner, control); }

const ControlClass kControlClasses[] = {
    {"TPanel", Kind::Panel, &TPanel::StaticClass, &make<TPanel>},
    {"TLabel", Kind::Label, &TLabel::StaticClass, &make<TLabel>},
    {"TEdit", Kind::Edit, &TEdit::StaticClass, &make<TEdit>},
    {"TMemo", Kind::Memo, &TMemo::StaticClass, &make<TMemo>},
    {"TButton", Kind::Button, &TButton::StaticClass, &make<TButton>},
    {"TCheckBox", Kind::CheckBox, &TCheckBox::StaticClass, &make<TCheckBox>},
    {"TComboBox", Kind::ComboBox, &TComboBox::StaticClass, &make<TComboBox>},
    {"TListBox", Kind::ListBox, &TListBox::StaticClass, &make<TListBox>},
    {"TGroupBox", Kind::GroupBox, &TGroupBox::StaticClass, &make<TGroupBox>},
    {"TRadioButton", Kind::RadioButton, &TRadioButton::StaticClass, &make<TRadioButton>},
    {"TRadioGroup", Kind::RadioGroup, &TRadioGroup::StaticClass, &make<TRadioGroup>},
    {"TBitBtn", Kind::BitBtn, &TBitBtn::StaticClass, &make<TBitBtn>},
    {"TSpeedButton", Kind::SpeedButton, &TSpeedButton::StaticClass, &make<TSpeedButton>},
    {"TStaticText", Kind::StaticText, &TStaticText::StaticClass, &make<TStaticText>},
    {"TCheckListBox", Kind::CheckListBox, &TCheckListBox::StaticClass, &make<TCheckListBox>},
    {"TScrollBar", Kind::ScrollBar, &TScrollBar::StaticClass, &make<TScrollBar>},
    {"TTrackBar", Kind::TrackBar, &TTrackBar::StaticClass, &make<TTrackBar>},
    {"TProgressBar", Kind::ProgressBar, &TProgressBar::StaticClass, &make<TProgressBar>},
    {"TPageControl", Kind::PageControl, &TPageControl::StaticClass, &make<TPageControl>},
    {"TTabSheet", Kind::TabSheet, &TTabSheet::StaticClass, &make<TTabSheet>},
    {"TBevel", Kind::Bevel, &TBevel::StaticClass, &make<TBevel>},
    {"TScrollBox", Kind::ScrollBox, &TScrollBox::StaticClass, &make<TScrollBox>},
    {"TTimer", Kind::Timer, &TTimer::StaticClass, &make<TTimer>},
    {"TRichEdit", Kind::RichEdit, &TRichEdit::StaticClass, &make<TRichEdit>},
    {"TMaskEdit", Kind::MaskEdit, &TMaskEdit::StaticClass, &make<TMaskEdit>},
    {"TSpinEdit", Kind::SpinEdit, &TSpinEdit::StaticClass, &make<TSpinEdit>},
    {"TDateTimePicker", Kind::DateTimePicker, &TDateTimePicker::StaticClass, &make<TDateTimePicker>},
    {"TImage", Kind::Image, &TImage::StaticClass, &make<TImage>},
    {"TMainMenu", Kind::MainMenu, &TMainMenu::StaticClass, &make<TMainMenu>},
    {"TPopupMenu", Kind::PopupMenu, &TPopupMenu::StaticClass, &make<TPopupMenu>},
    {"TMenuItem", Kind::MenuItem, &TMenuItem::StaticClass, &make<TMenuItem>},
    {"TStringGrid", Kind::StringGrid, &TStringGrid::StaticClass, &make<TStringGrid>},
    {"TDrawGrid", Kind::DrawGrid, &TDrawGrid::StaticClass, &make<TDrawGrid>},
    {"TListView", Kind::ListView, &TListView::StaticClass, &make<TListView>},
    {"TTreeView", Kind::TreeView, &TTreeView::StaticClass, &make<TTreeView>},
    {"TStatusBar", Kind::StatusBar, &TStatusBar::StaticClass, &make<TStatusBar>},
    {"TToolBar", Kind::ToolBar, &TToolBar::StaticClass, &make<TToolBar>},
    {"TToolButton", Kind::ToolButton, &TToolButton::StaticClass, &make<TToolButton>},
    {"TSplitter", Kind::Splitter, &TSplitter::StaticClass, &make<TSplitter>},
    {"TShape", Kind::Shape, &TShape::StaticClass, &make<TShape>},
    {"TPaintBox", Kind::PaintBox, &TPaintBox::StaticClass, &make<TPaintBox>},
    {"TUpDown", Kind::UpDown, &TUpDown::StaticClass, &make<TUpDown>},
    {"THotKey", Kind::HotKey, &THotKey::StaticClass, &make<THotKey>},
    {"TTabControl", Kind::TabControl, &TTabControl::StaticClass, &make<TTabControl>},
    {"TMonthCalendar", Kind::MonthCalendar, &TMonthCalendar::StaticClass, &make<TMonthCalendar>},
    {"TLabeledEdit", Kind::LabeledEdit, &TLabeledEdit::StaticClass, &make<TLabeledEdit>},
    {"TActionList", Kind::ActionList, &TActionList::StaticClass, &make<TActionList>},
    {"TAction", Kind::Action, &TAction::StaticClass, &make<TAction>},
    {"TImageList", Kind::ImageList, &TImageList::StaticClass, &make<TImageList>},
    {"TOpenDialog", Kind::OpenDialog, &TOpenDialog::StaticClass, &make<TOpenDialog>},
    {"TSaveDialog", Kind::SaveDialog, &TSaveDialog::StaticClass, &make<TSaveDialog>},
    {"TColorDialog", Kind::ColorDialog, &TColorDialog::StaticClass, &make<TColorDialog>},
    {"TFontDialog", Kind::FontDialog, &TFontDialog::StaticClass, &make<TFontDialog>},
    {"TOpenPictureDialog", Kind::OpenPictureDialog, &TOpenPictureDialog::StaticClass, &make<TOpenPictureDialog>},
    {"TSavePictureDialog", Kind::SavePictureDialog, &TSavePictureDialog::StaticClass, &make<TSavePictureDialog>},
    {"TPrintDialog", Kind::PrintDialog, &TPrintDialog::StaticClass, &make<TPrintDialog>},
    {"TPrinterSetupDialog", Kind::PrinterSetupDialog, &TPrinterSetupDialog::StaticClass, &make<TPrinterSetupDialog>},
    {"TPageSetupDialog", Kind::PageSetupDialog, &TPageSetupDialog::StaticClass, &make<TPageSetupDialog>},
    {"TFindDialog", Kind::FindDialog, &TFindDialog::StaticClass, &make<TFindDialog>},
    {"TReplaceDialog", Kind::ReplaceDialog, &TReplaceDialog::StaticClass, &make<TReplaceDialog>},
    {"TEditCut", Kind::EditCut, &TEditCut::StaticClass, &make<TEditCut>},
    {"TEditCopy", Kind::EditCopy, &TEditCopy::StaticClass, &make<TEditCopy>},
    {"TEditPaste", Kind::EditPaste, &TEditPaste::StaticClass, &make<TEditPaste>},
    {"TEditSelectAll", Kind::EditSelectAll, &TEditSelectAll::StaticClass, &make<TEditSelectAll>},
    {"TEditUndo", Kind::EditUndo, &TEditUndo::StaticClass, &make<TEditUndo>},
    {"TEditDelete", Kind::EditDelete, &TEditDelete::StaticClass, &make<TEditDelete>},
    {"TSearchFind", Kind::SearchFind, &TSearchFind::StaticClass, &make<TSearchFind>},
    {"TSearchReplace", Kind::SearchReplace, &TSearchReplace::StaticClass, &make<TSearchReplace>},
    {"TSearchFindNext", Kind::SearchFindNext, &TSearchFindNext::StaticClass, &make<TSearchFindNext>},
    {"TFileOpen", Kind::FileOpen, &TFileOpen::StaticClass, &make<TFileOpen>},
    {"TFileSaveAs", Kind::FileSaveAs, &TFileSaveAs::StaticClass, &make<TFileSaveAs>},
    {"TFilePrintSetup", Kind::FilePrintSetup, &TFilePrintSetup::StaticClass, &make<TFilePrintSetup>},
    {"TFileExit", Kind::FileExit, &TFileExit::StaticClass, &make<TFileExit>},
    {"TWindowClose", Kind::WindowClose, &TWindowClose::StaticClass, &make<TWindowClose>},
    {"TFilePageSetup", Kind::FilePageSetup, &TFilePageSetup::StaticClass, &make<TFilePageSetup>},
    {"TPrintDlg", Kind::PrintDlg, &TPrintDlg::StaticClass, &make<TPrintDlg>},
    {"TColorSelect", Kind::ColorSelect, &TColorSelect::StaticClass, &make<TColorSelect>},
    {"TOpenPicture", Kind::OpenPicture, &TOpenPicture::StaticClass, &make<TOpenPicture>},
    {"TSavePicture", Kind::SavePicture, &TSavePicture::StaticClass, &make<TSavePicture>},
    {"TListControlCopySelection", Kind::ListControlCopySelection, &TListControlCopySelection::StaticClass, &make<TListControlCopySelection>},
    {"TListControlDeleteSelection", Kind::ListControlDeleteSelection, &TListControlDeleteSelection::StaticClass, &make<TListControlDeleteSelection>},
    {"TListControlSelectAll", Kind::ListControlSelectAll, &TListControlSelectAll::StaticClass, &make<TListControlSelectAll>},
    {"TListControlClearSelection", Kind::ListControlClearSelection, &TListControlClearSelection::StaticClass, &make<TListControlClearSelection>},
    {"TListControlMoveSelection", Kind::ListControlMoveSelection, &TListControlMoveSelection::StaticClass, &make<TListControlMoveSelection>},
    {"TRichEditBold", Kind::RichEditBold, &TRichEditBold::StaticClass, &make<TRichEditBold>},
    {"TRichEditItalic", Kind::RichEditItalic, &TRichEditItalic::StaticClass, &make<TRichEditItalic>},
    {"TRichEditUnderline", Kind::RichEditUnderline, &TRichEditUnderline::StaticClass, &make<TRichEditUnderline>},
    {"TRichEditStrikeOut", Kind::RichEditStrikeOut, &TRichEditStrikeOut::StaticClass, &make<TRichEditStrikeOut>},
    {"TRichEditBullets", Kind::RichEditBullets, &TRichEditBullets::StaticClass, &make<TRichEditBullets>},
    {"TRichEditAlignLeft", Kind::RichEditAlignLeft, &TRichEditAlignLeft::StaticClass, &make<TRichEditAlignLeft>},
    {"TRichEditAlignRight", Kind::RichEditAlignRight, &TRichEditAlignRight::StaticClass, &make<TRichEditAlignRight>},
    {"TRichEditAlignCenter", Kind::RichEditAlignCenter, &TRichEditAlignCenter::StaticClass, &make<TRichEditAlignCenter>},
    {"TFontEdit", Kind::FontEdit, &TFontEdit::StaticClass, &make<TFontEdit>},
    {"TBrowseURL", Kind::BrowseURL, &TBrowseURL::StaticClass, &make<TBrowseURL>},
    {"TFileRun", Kind::FileRun, &TFileRun::StaticClass, &make<TFileRun>},
};

const PropertyDef* findProperty(Kind kind, const QString& name)
{
    for (const PropertyDef& p : kProperties)
        if (has(p.kinds, kind) && is(name, p.name))
            return &p;
    return nullptr;
}

// Where a control may be placed: on one of the kinds given (empty: on
// any), and what a control of the kind holds (empty: any control).
struct Placement {
    Kind kind;
    Kinds parents;
    Kinds holds;
    const char* what;   // the held controls, as the error names them
};

const Placement kPlacements[] = {
    {Kind::TabSheet, bit(Kind::PageControl), 0, nullptr},
    {Kind::PageControl, 0, bit(Kind::TabSheet), "pages"},
    {Kind::MenuItem, kMenus | bit(Kind::MenuItem), bit(Kind::MenuItem), "items"},
    {Kind::MainMenu, 0, bit(Kind::MenuItem), "items"},
    {Kind::PopupMenu, 0, bit(Kind::MenuItem), "items"},
    {Kind::Action, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditCut, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditCopy, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditPaste, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditSelectAll, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditUndo, bit(Kind::ActionList), 0, nullptr},
    {Kind::EditDelete, bit(Kind::ActionList), 0, nullptr},
    {Kind::SearchFind, bit(Kind::ActionList), 0, nullptr},
    {Kind::SearchReplace, bit(Kind::ActionList), 0, nullptr},
    {Kind::SearchFindNext, bit(Kind::ActionList), 0, nullptr},
    {Kind::FileOpen, bit(Kind::ActionList), 0, nullptr},
    {Kind::FileSaveAs, bit(Kind::ActionList), 0, nullptr},
    {Kind::FilePrintSetup, bit(Kind::ActionList), 0, nullptr},
    {Kind::FileExit, bit(Kind::ActionList), 0, nullptr},
    {Kind::WindowClose, bit(Kind::ActionList), 0, nullptr},
    {Kind::FilePageSetup, bit(Kind::ActionList), 0, nullptr},
    {Kind::PrintDlg, bit(Kind::ActionList), 0, nullptr},
    {Kind::ColorSelect, bit(Kind::ActionList), 0, nullptr},
    {Kind::OpenPicture, bit(Kind::ActionList), 0, nullptr},
    {Kind::SavePicture, bit(Kind::ActionList), 0, nullptr},
    {Kind::ListControlCopySelection, bit(Kind::ActionList), 0, nullptr},
    {Kind::ListControlDeleteSelection, bit(Kind::ActionList), 0, nullptr},
    {Kind::ListControlSelectAll, bit(Kind::ActionList), 0, nullptr},
    {Kind::ListControlClearSelection, bit(Kind::ActionList), 0, nullptr},
    {Kind::ListControlMoveSelection, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditBold, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditItalic, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditUnderline, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditStrikeOut, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditBullets, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditAlignLeft, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditAlignRight, bit(Kind::ActionList), 0, nullptr},
    {Kind::RichEditAlignCenter, bit(Kind::ActionList), 0, nullptr},
    {Kind::FontEdit, bit(Kind::ActionList), 0, nullptr},
    {Kind::BrowseURL, bit(Kind::ActionList), 0, nullptr},
    {Kind::FileRun, bit(Kind::ActionList), 0, nullptr},
    {Kind::ActionList, 0, kActionKinds, "actions"},
    {Kind::ToolButton, bit(Kind::ToolBar), 0, nullptr},
};

const Placement* placementOf(Kind k)
{
    for (const Placement& p : kPlacements)
        if (p.kind == k)
            return &p;
    return nullptr;
}

QString kindNames(Kinds set)
{
    QStringList names;
    for (const ControlClass& c : kControlClasses)
        if (has(set, c.kind))
            names << QStringLiteral("a %1").arg(QLatin1String(c.name));
    if (names.size() > 1)
        return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + names.last();
    return names.value(0);
}

// An item's property needs the item's index; others take none, or may.
bool takesItem(const PropertyDef& p, int item)
{
    return (p.flags & fItem) ? item >= 0 : item < 0 || (p.flags & fIndexed);
}

// The part of a property name before its first dot.
QString partOf(const char* name)
{
    const QString n = QLatin1String(name);
    const qsizetype dot = n.indexOf(u'.');
    return dot < 0 ? QString() : n.left(dot);
}

} // namespace

std::span<const ControlClass> ControlClasses() { return kControlClasses; }

Kind KindOfClassName(const QString& name)
{
    for (const ControlClass& c : kControlClasses)
        if (is(name, c.name))
            return c.kind;
    return Kind::None;
}

const char* ClassNameOf(Kind kind)
{
    if (kind == Kind::Form)
        return "TScriptForm";
    for (const ControlClass& c : kControlClasses)
        if (c.kind == kind)
            return c.name;
    return "";
}

bool NonVisual(Kind kind) { return has(kNonVisual, kind); }

Kind KindOf(const QObject* control)
{
    const QVariant k = control ? control->property(ClassProperty) : QVariant();
    return k.isValid() ? Kind(k.toInt()) : Kind::None;
}

QString PlacementError(Kind kind, Kind parentKind, const QString& name)
{
    const Placement* own = placementOf(kind);
    if (own && own->parents && !has(own->parents, parentKind))
        return QStringLiteral("A %1 can be placed only on %2 (%3)")
            .arg(QLatin1String(ClassNameOf(kind)), kindNames(own->parents), name);
    const Placement* parent = placementOf(parentKind);
    if (parent && parent->holds && !has(parent->holds, kind)) {
        QStringList held;
        for (const ControlClass& c : kControlClasses)
            if (has(parent->holds, c.kind))
                held << QLatin1String(c.name);
        return QStringLiteral("Only %1 %2 can be placed on a %3 (%4)")
            .arg(held.join(QStringLiteral(", ")), QLatin1String(parent->what), QLatin1String(ClassNameOf(parentKind)), name);
    }
    return QString();
}

QObject* NewControl(Kind kind, QObject* parentObject, QWidget* window)
{
    QWidget* parent = qobject_cast<QWidget*>(parentObject);
    QObject* control = nullptr;
    switch (kind) {
    case Kind::Panel: {
        auto* panel = new QLabel(parent);
        panel->setAlignment(Qt::AlignCenter);
        setPanelFrame(panel);
        control = panel;
        break;
    }
    case Kind::Label: case Kind::StaticText: case Kind::Image: control = new QLabel(parent); break;
    case Kind::Edit: case Kind::MaskEdit: control = new QLineEdit(parent); break;
    case Kind::LabeledEdit: {
        auto* edit = new QLineEdit(parent);
        new EditLabel(edit);
        control = edit;
        break;
    }
    case Kind::Memo: control = new QPlainTextEdit(parent); break;
    case Kind::RichEdit: {
        auto* edit = new QTextEdit(parent);
        edit->setAcceptRichText(false);
        control = edit;
        break;
    }
    case Kind::Button: case Kind::BitBtn: {
        auto* button = new QPushButton(parent);
        button->setAutoDefault(false);
        control = button;
        break;
    }
    case Kind::SpeedButton: {
        auto* button = new QToolButton(parent);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QObject::connect(button, &QToolButton::toggled, button, [button](bool checked) { groupSpeedButton(button, checked); });
        QObject::connect(button, &QToolButton::pressed, button, [button] { button->setProperty("vornUserToggle", true); });
        QObject::connect(button, &QToolButton::clicked, button, [button] { button->setProperty("vornUserToggle", false); });
        control = button;
        break;
    }
    case Kind::CheckBox: control = new QCheckBox(parent); break;
    case Kind::RadioButton: control = new QRadioButton(parent); break;
    case Kind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        control = combo;
        break;
    }
    case Kind::ListBox: case Kind::CheckListBox: control = new formwidgets::ListBox(parent); break;
    case Kind::GroupBox: control = new QGroupBox(parent); break;
    case Kind::RadioGroup: {
        auto* box = new QGroupBox(parent);
        auto* group = new QButtonGroup(box);
        group->setExclusive(true);
        new QGridLayout(box);
        control = box;
        break;
    }
    case Kind::ScrollBar: control = new QScrollBar(Qt::Horizontal, parent); break;
    case Kind::TrackBar: {
        auto* slider = new formwidgets::TrackBar(parent);
        slider->setRange(0, 10);
        slider->setPageStep(2);
        slider->setTickInterval(1);
        slider->setTickPosition(QSlider::TicksBelow);
        control = slider;
        break;
    }
    case Kind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        control = bar;
        break;
    }
    case Kind::PageControl: {
        auto* tabs = new QTabWidget(parent);
        auto* guard = new formwidgets::ChangeGuard(tabs, tabs, [tabs] { return tabs->currentIndex(); },
                                                   [tabs](int i) { tabs->setCurrentIndex(i); });
        QObject::connect(tabs, &QTabWidget::currentChanged, guard, [guard](int i) { guard->changed(i); });
        control = tabs;
        break;
    }
    case Kind::TabSheet: {
        auto* tabs = qobject_cast<QTabWidget*>(parent);
        auto* page = new QWidget;
        tabs->addTab(page, QString());
        control = page;
        break;
    }
    case Kind::TabControl: {
        auto* strip = new formwidgets::TabStrip(parent);
        QTabBar* bar = strip->bar();
        auto* guard = new formwidgets::ChangeGuard(strip, bar, [bar] { return bar->currentIndex(); },
                                                   [bar](int i) { bar->setCurrentIndex(i); });
        QObject::connect(bar, &QTabBar::currentChanged, guard, [guard](int i) { guard->changed(i); });
        control = strip;
        break;
    }
    case Kind::Bevel: {
        auto* bevel = new QFrame(parent);
        setBevelFrame(bevel);
        control = bevel;
        break;
    }
    case Kind::ScrollBox: {
        auto* area = new QScrollArea(parent);
        area->setWidget(new QWidget);
        control = area;
        break;
    }
    case Kind::Timer: {
        auto* timer = new QTimer(window);
        timer->setInterval(1000);
        timer->setProperty("vornEnabled", true);
        control = timer;
        break;
    }
    case Kind::SpinEdit: {
        auto* spin = new QSpinBox(parent);
        spinRange(spin);
        control = spin;
        break;
    }
    case Kind::DateTimePicker: {
        auto* edit = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
        edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        edit->setCalendarPopup(true);
        control = edit;
        break;
    }
    case Kind::MainMenu: {
        auto* bar = new QMenuBar(window);
        bar->setNativeMenuBar(false);
        bar->hide();
        control = bar;
        break;
    }
    case Kind::PopupMenu: control = new QMenu(window); break;
    case Kind::MenuItem: {
        // In its menu (the bar, the popup menu, or the parent item's menu),
        // knowing the menu it belongs to.
        auto* item = new QAction(parentObject);
        const QVariant top = parentObject->property("vornTopMenu");
        item->setProperty("vornTopMenu", top.isValid() ? top : QVariant::fromValue<QObject*>(parentObject));
        parent->addAction(item);
        control = item;
        break;
    }
    case Kind::StringGrid: case Kind::DrawGrid: {
        auto* grid = new formwidgets::Grid(5, 5, parent);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        for (QHeaderView* h : {grid->horizontalHeader(), grid->verticalHeader()})
            h->setMinimumSectionSize(0);
        grid->horizontalHeader()->setDefaultSectionSize(64);
        grid->verticalHeader()->setDefaultSectionSize(24);
        grid->setProperty("vornDefaultDrawing", true);
        grid->setProperty("vornStrings", kind == Kind::StringGrid);
        auto* delegate = new formwidgets::GridDelegate(grid);
        grid->setItemDelegate(delegate);
        applyGridOptions(grid);
        // The current cell never goes to a fixed one; OnSelectCell may keep
        // it where it was.
        QObject::connect(grid, &QTableWidget::currentCellChanged, grid,
                         [grid, delegate](int row, int col, int oldRow, int oldCol) {
                             const bool fixed = col < storedInt(grid, "vornFixedCols", 1) || row < storedInt(grid, "vornFixedRows", 1);
                             bool refused = fixed && row >= 0 && col >= 0;
                             if (!refused && delegate->selectCell && row >= 0 && col >= 0)
                                 refused = !delegate->selectCell(col, row);
                             if (refused && oldRow >= 0 && oldCol >= 0) {
                                 const bool blocked = grid->blockSignals(true);
                                 grid->setCurrentCell(oldRow, oldCol);
                                 grid->blockSignals(blocked);
                             } else if (refused) {
                                 keepCurrentCell(grid);
                             }
                         });
        control = grid;
        break;
    }
    case Kind::ListView: case Kind::TreeView: {
        auto* view = new formwidgets::ViewWidget(parent);
        view->setItemDelegate(new formwidgets::ItemTextDelegate(view));
        view->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        view->setHeaderHidden(true);
        view->setSelectionBehavior(kind == Kind::TreeView ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
        if (kind == Kind::ListView) {
            view->hotStyles = 0;
            view->largeImage = [view](int index) { return ImageOf(view, QStringLiteral("LargeImages"), index); };
            view->largeSize = [view] {
                const formwidgets::ImageList* images = imageListNamed(view, view->property("vornLargeImages").toString());
                return images ? QSize(images->width, images->height) : QSize(32, 32);
            };
            view->setRootIsDecorated(false);
            view->header()->setSectionsClickable(true);
            view->setProperty("vornColumnCount", 0);
            applyViewStyle(view);
        }
        control = view;
        break;
    }
    case Kind::StatusBar: {
        auto* bar = new QStatusBar(parent);
        new StatusPanels(bar);
        bar->setProperty("vornAlign", 2);   // alBottom
        control = bar;
        break;
    }
    case Kind::ToolBar: {
        auto* bar = new QToolBar(parent);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setProperty("vornAlign", 1);   // alTop
        control = bar;
        break;
    }
    case Kind::ToolButton: {
        auto* button = new QToolButton(parent);
        QObject::connect(button, &QToolButton::toggled, button, [button](bool checked) { groupToolButton(button, checked); });
        QObject::connect(button, &QToolButton::pressed, button, [button] { button->setProperty("vornUserToggle", true); });
        QObject::connect(button, &QToolButton::clicked, button, [button] { button->setProperty("vornUserToggle", false); });
        control = button;
        break;
    }
    case Kind::Splitter: {
        auto* splitter = new formwidgets::Splitter(parent);
        splitter->setProperty("vornAlign", 3);   // alLeft
        splitter->resize(3, splitter->height());
        splitter->setCursor(Qt::SplitHCursor);
        splitter->align = [splitter] { return storedInt(splitter, "vornAlign", 3); };
        splitter->rearrange = [splitter] { realign(splitter); };
        control = splitter;
        break;
    }
    case Kind::Shape: control = new formwidgets::Shape(parent); break;
    case Kind::PaintBox: control = new formwidgets::PaintBox(parent); break;
    case Kind::UpDown: control = new formwidgets::UpDown(parent); break;
    case Kind::HotKey: {
        auto* edit = new QKeySequenceEdit(parent);
        // One key with its modifiers; a combination the control refuses
        // takes its Modifiers instead.
        QObject::connect(edit, &QKeySequenceEdit::keySequenceChanged, edit, [edit](const QKeySequence& keys) {
            if (keys.isEmpty())
                return;
            QKeyCombination c = keys[0];
            const Qt::KeyboardModifiers m = c.keyboardModifiers();
            static const Qt::KeyboardModifiers kCombinations[] = {
                {}, Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                Qt::ShiftModifier | Qt::ControlModifier, Qt::ShiftModifier | Qt::AltModifier,
                Qt::ControlModifier | Qt::AltModifier, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier};
            const int invalid = storedInt(edit, "vornInvalidKeys", 3);
            const Qt::KeyboardModifiers plain = m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            for (int i = 0; i < 8; ++i)
                if (plain == kCombinations[i] && (invalid & (1 << i))) {
                    const int mods = storedInt(edit, "vornModifiers", 4);
                    Qt::KeyboardModifiers replaced;
                    if (mods & 1)
                        replaced |= Qt::ShiftModifier;
                    if (mods & 2)
                        replaced |= Qt::ControlModifier;
                    if (mods & 4)
                        replaced |= Qt::AltModifier;
                    c = QKeyCombination(replaced, c.key());
                    break;
                }
            // Once the edit has taken the key.
            if (keys.count() > 1 || c != keys[0])
                QMetaObject::invokeMethod(edit, [edit, c] { edit->setKeySequence(QKeySequence(c)); }, Qt::QueuedConnection);
        });
        control = edit;
        break;
    }
    case Kind::MonthCalendar: {
        auto* calendar = new QCalendarWidget(parent);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setFirstDayOfWeek(QLocale().firstDayOfWeek());
        control = calendar;
        break;
    }
    case Kind::ActionList: control = new QObject(window); break;
    case Kind::Action: case Kind::EditCut: case Kind::EditCopy: case Kind::EditPaste: case Kind::EditSelectAll:
    case Kind::EditUndo: case Kind::EditDelete: case Kind::SearchFind: case Kind::SearchReplace:
    case Kind::SearchFindNext: case Kind::FileOpen: case Kind::FileSaveAs: case Kind::FilePrintSetup:
    case Kind::FileExit: case Kind::WindowClose: case Kind::FilePageSetup: case Kind::PrintDlg: case Kind::ColorSelect:
    case Kind::OpenPicture: case Kind::SavePicture:
    case Kind::ListControlCopySelection: case Kind::ListControlDeleteSelection: case Kind::ListControlSelectAll:
    case Kind::ListControlClearSelection: case Kind::ListControlMoveSelection:
    case Kind::RichEditBold: case Kind::RichEditItalic: case Kind::RichEditUnderline: case Kind::RichEditStrikeOut:
    case Kind::RichEditBullets: case Kind::RichEditAlignLeft: case Kind::RichEditAlignRight: case Kind::RichEditAlignCenter:
    case Kind::FontEdit: case Kind::BrowseURL: case Kind::FileRun: {
        auto* action = new QAction(parentObject);
        window->addAction(action);
        if (has(kEditActions, kind))
            new formwidgets::EditAction(action, window, formwidgets::EditAction::Operation(int(kind) - int(Kind::EditCut)));
        else if (kind != Kind::Action)
            makeStandardAction(action, kind, window);
        control = action;
        break;
    }
    case Kind::ImageList: control = new formwidgets::ImageList(window); break;
    case Kind::OpenDialog: case Kind::SaveDialog: case Kind::ColorDialog: case Kind::FontDialog:
    case Kind::OpenPictureDialog: case Kind::SavePictureDialog: case Kind::PrintDialog: case Kind::PrinterSetupDialog:
    case Kind::PageSetupDialog: case Kind::FindDialog: case Kind::ReplaceDialog:
        control = new formwidgets::DialogObject(window);
        break;
    default: return nullptr;
    }
    control->setProperty(ClassProperty, int(kind));
    return control;
}

QObject* ContainerOf(Kind kind, QObject* control)
{
    switch (kind) {
    case Kind::ScrollBox: return as<QScrollArea>(control)->widget();
    case Kind::MenuItem: return submenuOf(as<QAction>(control));
    case Kind::Timer: case Kind::Action: case Kind::EditCut: case Kind::EditCopy: case Kind::EditPaste:
    case Kind::EditSelectAll: case Kind::EditUndo: case Kind::EditDelete: case Kind::SearchFind: case Kind::SearchReplace:
    case Kind::SearchFindNext: case Kind::FileOpen: case Kind::FileSaveAs: case Kind::FilePrintSetup: case Kind::FileExit:
    case Kind::WindowClose: case Kind::FilePageSetup: case Kind::PrintDlg: case Kind::ColorSelect: case Kind::OpenPicture:
    case Kind::SavePicture: case Kind::ImageList: case Kind::OpenDialog:
    case Kind::ListControlCopySelection: case Kind::ListControlDeleteSelection: case Kind::ListControlSelectAll:
    case Kind::ListControlClearSelection: case Kind::ListControlMoveSelection:
    case Kind::RichEditBold: case Kind::RichEditItalic: case Kind::RichEditUnderline: case Kind::RichEditStrikeOut:
    case Kind::RichEditBullets: case Kind::RichEditAlignLeft: case Kind::RichEditAlignRight: case Kind::RichEditAlignCenter:
    case Kind::FontEdit: case Kind::BrowseURL: case Kind::FileRun: case Kind::SaveDialog:
    case Kind::ColorDialog: case Kind::FontDialog: case Kind::OpenPictureDialog: case Kind::SavePictureDialog:
    case Kind::PrintDialog: case Kind::PrinterSetupDialog: case Kind::PageSetupDialog: case Kind::FindDialog:
    case Kind::ReplaceDialog:
        return nullptr;
    default: return control;
    }
}

int ModalResultOf(const Variant& value) { return modalResultOf(value); }

std::span<const char* const> ModalResultNames() { return kModalResults; }

bool KnownProperty(Kind kind, const QString& name)
{
    const PropertyDef* p = findProperty(kind, name);
    return p && !(p->flags & fItem);
}

bool CollectionProperty(Kind kind, const QString& name)
{
    const PropertyDef* p = findProperty(kind, name);
    return p && (p->flags & fCollection);
}

bool ReferenceProperty(Kind kind, const QString& name)
{
    const PropertyDef* p = findProperty(kind, name);
    return p && (p->flags & fRef);
}

bool SetProperty(QObject* control, Kind kind, const QString& name, const Variant& value, bool loading, int item)
{
    const PropertyDef* p = control ? findProperty(kind, name) : nullptr;
    // Run-time properties are not read from descriptions; items' properties
    // only with an item.
    if (!p || (loading && (p->flags & fRunTime)) || !takesItem(*p, item))
        return false;
    p->set(control, kind, value, loading, item);
    return true;
}

bool GetProperty(const QObject* control, Kind kind, const QString& name, Variant& out, int item)
{
    const PropertyDef* p = control ? findProperty(kind, name) : nullptr;
    if (!p || !takesItem(*p, item))
        return false;
    out = p->get(control, kind, item);
    return true;
}

std::vector<const char*> ScriptPropertyNames(Kind kind)
{
    std::vector<const char*> out;
    for (const PropertyDef& p : kProperties) {
        if (!has(p.kinds, kind) || QByteArray(p.name).contains('.') || p.get == noValue || (p.flags & fCollection))
            continue;
        if (std::none_of(out.begin(), out.end(), [&](const char* n) { return qstrcmp(n, p.name) == 0; }))
            out.push_back(p.name);
    }
    return out;
}

std::vector<QString> ScriptPartNames(Kind kind)
{
    std::vector<QString> out;
    for (const PropertyDef& p : kProperties) {
        if (!has(p.kinds, kind) || p.get == noValue)
            continue;
        const QString part = (p.flags & fCollection) ? QString::fromLatin1(p.name) : partOf(p.name);
        if (!part.isEmpty() && std::find(out.begin(), out.end(), part) == out.end())
            out.push_back(part);
    }
    return out;
}

std::vector<QString> ScriptPartPropertyNames(Kind kind, const QString& part)
{
    std::vector<QString> out;
    for (const PropertyDef& p : kProperties) {
        if (!has(p.kinds, kind) || p.get == noValue || partOf(p.name) != part)
            continue;
        const QString name = QString::fromLatin1(p.name).mid(part.size() + 1);
        if (!name.contains(u'.') && std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
    }
    return out;
}

std::span<const std::pair<const char*, int>> ValueConstants()
{
    static const std::vector<std::pair<const char*, int>> constants = [] {
        std::vector<std::pair<const char*, int>> out;
        auto add = [&](const char* name, int value) {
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
        for (const NamedColor& c : kColors)
            add(c.name, c.value);
        for (const NamedCursor& c : kCursors)
            add(c.name, c.value);
        return out;
    }();
    return constants;
}

Variant ValueOf(const TFormValue& v)
{
    switch (v.kind) {
    case TFormValue::Integer:
        return v.integer >= INT32_MIN && v.integer <= INT32_MAX ? Variant(int32_t(v.integer)) : Variant(double(v.integer));
    case TFormValue::Float: return Variant(v.number);
    case TFormValue::Identifier:
        if (is(v.text, "True"))
            return Variant(true);
        if (is(v.text, "False"))
            return Variant(false);
        return Variant(v.text);
    case TFormValue::Set: case TFormValue::List: {
        std::vector<Variant> items;
        for (const QString& item : v.items)
            items.emplace_back(item);
        return Variant::arrayOf(std::move(items));
    }
    case TFormValue::Binary: return Variant::fromString(QString::fromLatin1(v.bytes), varString);
    default: return Variant(v.text);
    }
}

// ---------------------------------------------------------------------------
// String lists, collections, cells

namespace {

[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// The property that holds a list in descriptions ("Items.Strings" ...).
QString listProperty(const QString& list) { return list + QStringLiteral(".Strings"); }

QStringList stringsOf(const QObject* o, Kind k, const QString& list)
{
    if (is(list, "Files"))
        return o->property("vornFiles").toStringList();
    Variant text;
    if (!GetProperty(o, k, listProperty(list), text))
        throw EListError(QStringLiteral("List %1 not found").arg(list));
    return textsOf(text);
}

void setStringsOf(QObject* o, Kind k, const QString& list, const QStringList& items)
{
    if (is(list, "Files")) {
        o->setProperty("vornFiles", items);
        return;
    }
    std::vector<Variant> values;
    for (const QString& item : items)
        values.emplace_back(item);
    // A radio group keeps its chosen button.
    const int index = k == Kind::RadioGroup ? itemIndexOf(o, k) : -1;
    SetProperty(o, k, listProperty(list), Variant::arrayOf(std::move(values)));
    if (k == Kind::RadioGroup)
        setItemIndex(o, k, index < int(items.size()) ? index : -1);
}

} // namespace

namespace {

// A list box's items are its widget's: asked for one by one (a virtual
// list's texts come from its script one at a time).
const QListWidget* listItemsOf(const QObject* o, Kind k, const QString& list)
{
    return has(kLists, k) && is(list, "Items") ? as<QListWidget>(o) : nullptr;
}

} // namespace

int StringsCount(const QObject* o, Kind k, const QString& list)
{
    if (const QListWidget* items = listItemsOf(o, k, list))
        return items->count();
    return int(stringsOf(o, k, list).size());
}

QString StringsGet(const QObject* o, Kind k, const QString& list, int index)
{
    if (const QListWidget* items = listItemsOf(o, k, list)) {
        if (index < 0 || index >= items->count())
            listIndexError(index);
        return items->item(index)->text();
    }
    const QStringList items = stringsOf(o, k, list);
    if (index < 0 || index >= items.size())
        listIndexError(index);
    return items[index];
}

void StringsPut(QObject* o, Kind k, const QString& list, int index, const QString& text)
{
    // A virtual list's texts are its script's: nothing to put.
    if (isVirtualList(o))
        return;
    QStringList items = stringsOf(o, k, list);
    if (index < 0 || index >= items.size())
        listIndexError(index);
    if (auto* view = as<QListWidget>(o))
        view->item(index)->setText(text);
    else if (auto* combo = as<QComboBox>(o))
        combo->setItemText(index, text);
    else if (k == Kind::TabControl)
        tabBarOf(o)->setTabText(index, text);
    else {
        items[index] = text;
        setStringsOf(o, k, list, items);
    }
}

void StringsInsert(QObject* o, Kind k, const QString& list, int index, const QString& text)
{
    // Count alone makes a virtual list's items.
    if (isVirtualList(o))
        return;
    QStringList items = stringsOf(o, k, list);
    if (index < 0 || index > items.size())
        listIndexError(index);
    // Lists keep their other items as they are (checks, the selection).
    if (auto* view = as<QListWidget>(o)) {
        view->insertItem(index, text);
        if (k == Kind::CheckListBox) {
            view->item(index)->setFlags(view->item(index)->flags() | Qt::ItemIsUserCheckable);
            view->item(index)->setCheckState(Qt::Unchecked);
        }
    } else if (auto* combo = as<QComboBox>(o)) {
        combo->insertItem(index, text);
    } else if (k == Kind::TabControl) {
        ChangeGuardScope programmatic(o);
        tabBarOf(o)->insertTab(index, text);
    } else {
        items.insert(index, text);
        setStringsOf(o, k, list, items);
    }
}

void StringsDelete(QObject* o, Kind k, const QString& list, int index)
{
    QStringList items = stringsOf(o, k, list);
    if (index < 0 || index >= items.size())
        listIndexError(index);
    if (auto* view = as<QListWidget>(o)) {
        delete view->takeItem(index);
    } else if (auto* combo = as<QComboBox>(o)) {
        combo->removeItem(index);
    } else if (k == Kind::TabControl) {
        ChangeGuardScope programmatic(o);
        tabBarOf(o)->removeTab(index);
    } else {
        items.removeAt(index);
        setStringsOf(o, k, list, items);
    }
}

int CollectionCount(const QObject* o, Kind k, const QString& collection)
{
    Variant count;
    if (!CollectionProperty(k, collection) || !GetProperty(o, k, collection, count))
        throw EListError(QStringLiteral("List %1 not found").arg(collection));
    return VariantToInteger(count);
}

void CollectionAdd(QObject* o, Kind k, const QString& collection)
{
    SetProperty(o, k, collection, Variant(int32_t(CollectionCount(o, k, collection) + 1)));
}

void CollectionDelete(QObject* o, Kind k, const QString& collection, int index)
{
    if (index < 0 || index >= CollectionCount(o, k, collection))
        listIndexError(index);
    if (k == Kind::StatusBar)
        panelsOf(o)->remove(index);
    else if (k == Kind::ListView)
        deleteColumn(viewOf(o), index);
}

QString GridCell(const QObject* o, int col, int row)
{
    checkCell(gridOf(o), col, row);
    return cellText(gridOf(o), col, row);
}

void SetGridCell(QObject* o, int col, int row, const QString& text)
{
    checkCell(gridOf(o), col, row);
    setCellText(gridOf(o), col, row, text);
}

void SetTick(QObject* trackBar, int value)
{
    if (auto* track = dynamic_cast<formwidgets::TrackBar*>(trackBar)) {
        if (std::find(track->ticks.begin(), track->ticks.end(), value) == track->ticks.end())
            track->ticks.push_back(value);
        track->update();
    }
}

QIcon ImageOf(const QObject* control, const QString& listProperty, int index)
{
    const formwidgets::ImageList* images = imageListNamed(control, control->property(
        qPrintable(QStringLiteral("vorn") + listProperty)).toString());
    return images ? images->icon(index) : QIcon();
}

QColor ColorOf(const Variant& value) { return qColorOf(colorOf(value)); }
int32_t ColorValueOf(const Variant& value) { return colorOf(value); }
int FontStyleMaskOf(const Variant& value) { return maskOf(value, kFontStyles); }
int BrushStyleOf(const Variant& value) { return ordinalOf(value, kBrushStyle); }
int PenStyleOf(const Variant& value) { return ordinalOf(value, kPenStyle); }

// ---------------------------------------------------------------------------
// Dialogs

namespace {

// The printer a form's print dialogs share: what one chooses the others
// start from, as with the application's one printer.
class FormPrinter : public QObject {
public:
    explicit FormPrinter(QObject* window) : QObject(window) {}
    QPrinter printer;
};

QPrinter* printerOf(QObject* dialog)
{
    QObject* window = dialog->parent();
    auto* keeper = formwidgets::HelperOf<FormPrinter>(window);
    if (!keeper)
        keeper = new FormPrinter(window);
    return &keeper->printer;
}

// A page setup dialog measures in hundredths of a millimetre or thousandths
// of an inch; pmDefault is the locale's system.
bool metricUnits(const QObject* o)
{
    const int units = storedInt(o, "vornUnits", 0);
    return units == 1 || (units == 0 && QLocale().measurementSystem() == QLocale::MetricSystem);
}

bool executePageSetup(QObject* o, QWidget* parent, const std::function<void()>& shown)
{
    QPrinter* printer = printerOf(o);
    const bool metric = metricUnits(o);
    const double scale = metric ? 100.0 : 1000.0;
    const QPageLayout::Unit unit = metric ? QPageLayout::Millimeter : QPageLayout::Inch;
    auto measure = [&](const char* name) { return storedInt(o, name, 0) / scale; };
    if (hasOption(o, kPageSetupOptions, "psoMargins"))
        printer->setPageMargins(QMarginsF(measure("vornMarginLeft"), measure("vornMarginTop"), measure("vornMarginRight"),
                                          measure("vornMarginBottom")),
                                unit);
    QPageSetupDialog dialog(printer, parent);
    shown();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer->pageLayout();
    const QMarginsF margins = layout.margins(unit);
    const QSizeF size = layout.fullRect(unit).size();
    auto keep = [&](const char* name, double value) { o->setProperty(name, int(std::lround(value * scale))); };
    keep("vornMarginLeft", margins.left());
    keep("vornMarginTop", margins.top());
    keep("vornMarginRight", margins.right());
    keep("vornMarginBottom", margins.bottom());
    keep("vornPageWidth", size.width());
    keep("vornPageHeight", size.height());
    return true;
}

// The print dialog with the pages, copies and range the component holds;
// the printer setup dialog chooses the printer and its paper only.
bool executePrint(QObject* o, Kind k, QWidget* parent, const std::function<void()>& shown)
{
    QPrinter* printer = printerOf(o);
    QPrintDialog dialog(printer, parent);
    const bool print = k == Kind::PrintDialog;
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
    if (print) {
        options |= QAbstractPrintDialog::PrintCollateCopies;
        if (hasOption(o, kPrintOptions, "poPageNums"))
            options |= QAbstractPrintDialog::PrintPageRange;
        if (hasOption(o, kPrintOptions, "poSelection"))
            options |= QAbstractPrintDialog::PrintSelection;
        if (hasOption(o, kPrintOptions, "poPrintToFile") && !hasOption(o, kPrintOptions, "poDisablePrintToFile"))
            options |= QAbstractPrintDialog::PrintToFile;
        const int minPage = storedInt(o, "vornMinPage", 0), maxPage = storedInt(o, "vornMaxPage", 0);
        if (maxPage > 0 && minPage >= 0 && minPage <= maxPage)
            dialog.setMinMax(minPage, maxPage);
        const int from = storedInt(o, "vornFromPage", 0), to = storedInt(o, "vornToPage", 0);
        if (from > 0 && from <= to)
            printer->setFromTo(from, to);
        printer->setCopyCount(std::max(storedInt(o, "vornCopies", 0), 1));
        printer->setCollateCopies(storedInt(o, "vornCollate", 0) != 0);
        static const QPrinter::PrintRange kRanges[] = {QPrinter::AllPages, QPrinter::Selection, QPrinter::PageRange};
        printer->setPrintRange(kRanges[std::clamp(storedInt(o, "vornPrintRange", 0), 0, 2)]);
    } else {
        options |= QAbstractPrintDialog::PrintToFile;
    }
    dialog.setOptions(options);
    shown();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (print) {
        o->setProperty("vornCopies", printer->copyCount());
        o->setProperty("vornCollate", printer->collateCopies());
        const QPrinter::PrintRange range = printer->printRange();
        o->setProperty("vornPrintRange", range == QPrinter::Selection ? 1 : range == QPrinter::PageRange ? 2 : 0);
        if (range == QPrinter::PageRange) {
            o->setProperty("vornFromPage", printer->fromPage());
            o->setProperty("vornToPage", printer->toPage());
        }
        o->setProperty("vornPrintToFile", printer->outputFormat() == QPrinter::PdfFormat);
    }
    return true;
}

} // namespace

bool ExecuteDialog(QObject* o, Kind k, QWidget* parent)
{
    auto* hooks = dynamic_cast<formwidgets::DialogObject*>(o);
    if (!hooks)
        return false;
    auto shown = [hooks] {
        if (hooks->onShow)
            hooks->onShow();
    };
    if (has(kFindDialogs, k)) {
        // Shown again where it is when it is open; made on first use.
        if (!hooks->window) {
            auto* w = new formwidgets::FindWindow(parent, k == Kind::ReplaceDialog);
            w->setWindowFlag(Qt::Dialog);
            w->act = [hooks, o](formwidgets::FindWindow::Action action) {
                takeFindSettings(o, action);
                const std::function<void()>& handler = action == formwidgets::FindWindow::FindNext ? hooks->onFind : hooks->onReplace;
                if (handler)
                    handler();
            };
            w->closed = [hooks] {
                if (hooks->onClose)
                    hooks->onClose();
            };
            hooks->window = w;
        }
        showFindSettings(o);
        shown();
        hooks->window->show();
        hooks->window->raise();
        hooks->window->activateWindow();
        static_cast<formwidgets::FindWindow*>(hooks->window.data())->findText->setFocus();
        return true;
    }
    bool accepted = false;
    if (has(kFileDialogs, k)) {
        QFileDialog dialog(parent);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const bool save = k == Kind::SaveDialog || k == Kind::SavePictureDialog;
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile
                           : hasOption(o, kOpenOptions, "ofAllowMultiSelect") ? QFileDialog::ExistingFiles
                           : hasOption(o, kOpenOptions, "ofFileMustExist")    ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile);
        if (save && !hasOption(o, kOpenOptions, "ofOverwritePrompt"))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (hasOption(o, kOpenOptions, "ofForceShowHidden"))
            dialog.setFilter(dialog.filter() | QDir::Hidden);
        if (const QString title = o->property("vornTitle").toString(); !title.isEmpty())
            dialog.setWindowTitle(title);
        QString filter = o->property("vornFilter").toString();
        // A picture dialog without a filter offers the pictures Qt reads.
        if (filter.isEmpty() && (k == Kind::OpenPictureDialog || k == Kind::SavePictureDialog)) {
            QStringList patterns;
            for (const QByteArray& format : QImageReader::supportedImageFormats())
                patterns << QStringLiteral("*.") + QString::fromLatin1(format);
            filter = QStringLiteral("All (%1)|%2").arg(patterns.join(u';'), patterns.join(u';'));
        }
        const QStringList filters = filterOf(filter);
        if (!filters.isEmpty()) {
            dialog.setOption(QFileDialog::HideNameFilterDetails);
            dialog.setNameFilters(filters);
            dialog.selectNameFilter(filters.value(std::clamp(storedInt(o, "vornFilterIndex", 1), 1, int(filters.size())) - 1));
        }
        if (const QString dir = o->property("vornInitialDir").toString(); !dir.isEmpty())
            dialog.setDirectory(dir);
        dialog.setDefaultSuffix(o->property("vornDefaultExt").toString());
        if (const QString name = o->property("vornFileName").toString(); !name.isEmpty())
            dialog.selectFile(name);
        shown();
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted) {
            const QStringList files = dialog.selectedFiles();
            o->setProperty("vornFiles", files);
            o->setProperty("vornFileName", files.value(0));
            // The chosen filter, shown without its patterns.
            const QString chosen = dialog.selectedNameFilter();
            for (int i = 0; i < filters.size(); ++i)
                if (filters[i] == chosen || filters[i].startsWith(chosen + QStringLiteral(" (")))
                    o->setProperty("vornFilterIndex", i + 1);
        }
    } else if (k == Kind::ColorDialog) {
        QColorDialog dialog(parent);
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        dialog.setCurrentColor(qColorOf(int32_t(storedInt(o, "vornColor", 0))));
        // "ColorA=RRGGBB" ... "ColorP=...": the custom colours, as TColor values.
        for (const QString& line : o->property("vornCustomColors").toStringList()) {
            const QString name = line.section(u'=', 0, 0).trimmed();
            bool ok = false;
            const uint value = line.section(u'=', 1).trimmed().toUInt(&ok, 16);
            if (name.size() == 6 && name.startsWith(QLatin1String("Color"), Qt::CaseInsensitive) && ok && value <= 0xFFFFFF) {
                const int index = name[5].toUpper().unicode() - u'A';
                if (index >= 0 && index < QColorDialog::customCount())
                    QColorDialog::setCustomColor(index, qColorOf(int32_t(value)));
            }
        }
        shown();
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted) {
            const QColor c = dialog.currentColor();
            o->setProperty("vornColor", int32_t(c.red() | (c.green() << 8) | (c.blue() << 16)));
        }
    } else if (k == Kind::FontDialog) {
        QFontDialog dialog(parent);
        QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
        if (hasOption(o, kFontDialogOptions, "fdFixedPitchOnly"))
            options |= QFontDialog::MonospacedFonts;
        if (hasOption(o, kFontDialogOptions, "fdScalableOnly"))
            options |= QFontDialog::ScalableFonts;
        dialog.setOptions(options);
        dialog.setCurrentFont(fontOf(o));
        shown();
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted)
            o->setProperty("vornFont", dialog.selectedFont());
    } else if (k == Kind::PageSetupDialog) {
        accepted = executePageSetup(o, parent, shown);
    } else if (has(kPrintDialogs, k)) {
        accepted = executePrint(o, k, parent, shown);
    }
    if (hooks->onClose)
        hooks->onClose();
    return accepted;
}

void CloseFindDialog(QObject* o)
{
    if (formwidgets::FindWindow* w = findWindowOf(o))
        w->reject();
}

void FinishLoading(QWidget* window)
{
    window->setProperty(ClassProperty, int(Kind::Form));
    std::vector<QObject*> objects;
    for (QObject* o : window->findChildren<QObject*>())
        if (KindOf(o) != Kind::None)
            objects.push_back(o);
    // The menu bar first: the controls move into the area under it. A name
    // that names nothing leaves the reference empty, as for any reference.
    if (const QString menu = window->property("vornMenu").toString(); !menu.isEmpty())
        if (auto* bar = qobject_cast<QMenuBar*>(componentNamed(window, menu, bit(Kind::MainMenu))))
            setFormMenu(window, bar);
    for (QObject* o : objects) {
        const Kind k = KindOf(o);
        if (has(kActionClients, k) && !o->property("vornAction").toString().isEmpty()
            && componentNamed(o, o->property("vornAction").toString(), kActionKinds))
            linkAction(o, k);
        if (has(kinds(Kind::MenuItem, Kind::ToolButton) | kActionKinds, k))
            applyImage(o, k);
        if (k == Kind::ToolButton)
            if (const QString menu = o->property("vornDropdownMenu").toString(); !menu.isEmpty())
                as<QToolButton>(o)->setMenu(qobject_cast<QMenu*>(componentNamed(o, menu, bit(Kind::PopupMenu))));
        if (k == Kind::TabSheet && o->property("vornImageIndex").isValid())
            applyTabImage(as<QWidget>(o));
        if (has(kListActions, k))
            formwidgets::HelperOf<StandardAction>(o)->findListState();
        if (k == Kind::UpDown)
            dynamic_cast<formwidgets::UpDown*>(o)->setAssociate(
                qobject_cast<QWidget*>(componentNamed(o, o->property("vornAssociate").toString(), kControls)));
    }
    for (QObject* o : objects)
        if (KindOf(o) == Kind::ToolBar) {
            arrangeToolBar(as<QToolBar>(o));
            applyToolBarButtons(as<QToolBar>(o));
        }

    // The form's widgets (its menus and dialogs are windows of their own).
    std::vector<QWidget*> all = {window};
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window)
            all.push_back(w);
    // Focus order by TabOrder, among the controls of each parent.
    for (QWidget* parent : all) {
        std::vector<QWidget*> ordered;
        for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->property("vornTabOrder").isValid())
                ordered.push_back(w);
        std::stable_sort(ordered.begin(), ordered.end(), [](QWidget* a, QWidget* b) {
            return a->property("vornTabOrder").toInt() < b->property("vornTabOrder").toInt();
        });
        for (size_t i = 1; i < ordered.size(); ++i)
            QWidget::setTabOrder(ordered[i - 1], ordered[i]);
    }
    for (QWidget* w : all) {
        const Kind k = KindOf(w);
        if (const QVariant index = w->property("vornItemIndex"); index.isValid() && has(kItems, k)) {
            setItemIndex(w, k, index.toInt());
            w->setProperty("vornItemIndex", QVariant());
        }
        if (auto* label = qobject_cast<QLabel*>(w); label && label->property("vornFocusControl").isValid())
            label->setBuddy(qobject_cast<QWidget*>(componentNamed(window, label->property("vornFocusControl").toString(), kControls)));
        if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs && tabs->property("vornActivePage").isValid()) {
            QWidget* page = tabs->findChild<QWidget*>(tabs->property("vornActivePage").toString());
            ChangeGuardScope programmatic(tabs);
            if (page && tabs->indexOf(page) >= 0)
                tabs->setCurrentWidget(page);
        }
        // A grid starts in its first cell that is not fixed.
        if (has(kGrids, k)) {
            auto* grid = gridOf(w);
            const int col = storedInt(w, "vornFixedCols", 1), row = storedInt(w, "vornFixedRows", 1);
            if (col < grid->columnCount() && row < grid->rowCount()) {
                const bool blocked = grid->blockSignals(true);
                grid->setCurrentCell(row, col);
                grid->blockSignals(blocked);
            }
        }
        if (w != window) {
            recordMargins(w);
            if (storedInt(w, "vornAlign", 0) != 0)
                realign(w);
        }
        // A scroll box scrolls over all of its controls.
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget())
            area->widget()->resize(area->widget()->childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().x() + 1,
                                   area->widget()->childrenRect().united(QRect(0, 0, 1, 1)).bottomRight().y() + 1);
    }
    // Companions that stand beside their controls: labels and lists.
    for (QWidget* w : all) {
        if (EditLabel* label = editLabelOf(w))
            label->place();
        if (SimpleList* list = formwidgets::HelperOf<SimpleList>(w))
            list->place();
    }
    applyHints(window);
}

QWidget* ClientOf(QWidget* window)
{
    ClientLayout* layout = formwidgets::HelperOf<ClientLayout>(window);
    return layout ? layout->client() : window;
}

void StartTimers(QWidget* window)
{
    for (QTimer* t : window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (t->property("vornEnabled").toBool() && t->interval() > 0)
            t->start();
}

void PrepareShow(QWidget* window)
{
    const int state = storedInt(window, "vornWindowState", 0);
    const int align = storedInt(window, "vornAlign", 0);
    QScreen* screen = window->screen() ? window->screen() : QApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (state == 2 || align == 5) {
        window->setWindowState(Qt::WindowMaximized);
    } else if (state == 1) {
        window->setWindowState(Qt::WindowMinimized);
    } else if (align >= 1 && align <= 4 && available.isValid()) {
        QRect g = window->geometry();
        if (align == 1 || align == 2)
            g = QRect(available.left(), align == 1 ? available.top() : available.bottom() + 1 - g.height(),
                      available.width(), g.height());
        else
            g = QRect(align == 3 ? available.left() : available.right() + 1 - g.width(), available.top(),
                      g.width(), available.height());
        window->setGeometry(g);
    } else {
        const int position = storedInt(window, "vornPosition", 0);
        QWidget* active = QApplication::activeWindow();
        if (position >= 4 && available.isValid()) {
            // The owner's or main form's centre when there is one, else the screen's.
            const QRect around = position >= 6 && active && active != window ? active->frameGeometry() : available;
            QRect g = window->frameGeometry();
            g.moveCenter(around.center());
            window->move(g.topLeft());
        }
    }
    const int border = storedInt(window, "vornBorderStyle", 2);
    if (border == 1 || border == 3 || border == 4)
        window->setFixedSize(window->size());
    if (const QString name = window->property("vornActiveControl").toString(); !name.isEmpty())
        if (QWidget* control = window->findChild<QWidget*>(name))
            control->setFocus();
}

void SetDesktopOpener(DesktopOpener opener) { desktopOpener = opener ? opener : &openOnDesktop; }

} // namespace formcontrols
