#pragma once
// The editor's appearance and behaviour settings and their INI file: all
// values live in the section "Memo Settings"; other sections and keys of
// the file stay as they were when it is saved.
#include "editor/model/colors.h"
#include "editor/model/printlayout.h"
#include "editor/model/styler.h"

#include <QList>
#include <QString>

namespace editor {

enum TAutoHintParameters : quint8 { hpAuto, hpManual, hpNone };
enum TAutoHintParameterPosition : quint8 { hpBelowCode, hpAboveCode };
enum TWordWrapStyle : quint8 { wwNone, wwClientWidth, wwRightMargin };
// The editor's border: none, or a line in BorderColor (sunken with Ctl3D).
enum TBorderStyle : quint8 { bsNone, bsSingle };

struct TActiveLineSettingsValues {
    TColor ActiveLineColor = clNavy;
    TColor ActiveLineTextColor = clYellow;
    bool ShowActiveLine = false;
    bool ShowActiveLineIndicator = false;
};

struct TGutterValues {
    bool Visible = true;
    int DigitCount = 4;
    TColor GutterColor = clBtnFace;
    TColor GutterColorTo = clWhite;
    int GutterMargin = 45;
    int GutterWidth = 45;
    bool ShowLineNumbers = true;
    int LineNumberStart = 1;
    TColor LineNumberTextColor = clBlack;
    bool ShowLeadingZeros = false;
    TFontSpec Font{QStringLiteral("Courier New"), 10, 0, clWindowText};
    QString NumberSuffix;
};

// The completion list's settings: what opens it, how it filters, and its
// size, colours, font and images. The settings file keeps part of them.
struct TAutoCompletion {
    bool ShowImages = false;    // kind images, 20 pixels reserved for them
    bool Active = true;
    int Height = 100;           // pixels at 96 DPI
    int Width = 200;            // pixels at 96 DPI, when AutoWidth is off
    int Delay = 500;            // milliseconds between a start token and the list
    TColor Color = clWindow;    // the list's background
    TFontSpec Font{QStringLiteral("Tahoma"), 8, 0, clWindowText};
    // the kind words' colours (kind codes 1, 2, 0, 5, 3, 6 and 4)
    TColor ColorVar = clBlue;
    TColor ColorProp = clTeal;
    TColor ColorIdentifier = clTeal;
    TColor ColorFunc = clNavy;
    TColor ColorEvent = clRed;
    TColor ColorProc = clNavy;
    TColor ColorMethod = clNavy;
    bool SizeDropDown = true;   // a sizing frame; the width follows every filter pass
    bool AutoDisplay = true;    // a start token and a pause open the list
    bool AutoWidth = true;      // as wide as the widest entry
    bool KeepLastSize = false;  // a closed list's size becomes Width and Height
    int MaxWidth = 0;           // 0: no limit
    QString StartToken = QStringLiteral("(.");
    bool FromFirstChar = true;  // filter by prefix, else by substring
    friend bool operator==(const TAutoCompletion&, const TAutoCompletion&) = default;
};

// A completion candidate: the entry's text and its kind code, which picks
// the colour of its kind word and its image.
enum TCompletionKind : int {
    ckIdentifier = 0, ckVariable = 1, ckProperty = 2, ckEvent = 3, ckMethod = 4, ckFunction = 5, ckProcedure = 6
};
struct TCompletionEntry {
    QString Text;
    int Kind = ckIdentifier;
    TCompletionEntry() = default;
    TCompletionEntry(const QString& text, int kind = ckIdentifier) : Text(text), Kind(kind) {}
    TCompletionEntry(const char* text, int kind = ckIdentifier) : Text(QString::fromUtf8(text)), Kind(kind) {}
    friend bool operator==(const TCompletionEntry&, const TCompletionEntry&) = default;
};
using TCompletionList = QList<TCompletionEntry>;

struct TMarkerListValues {
    int DefaultMarkerImageIndex = -1;
    bool UseDefaultMarkerImageIndex = false;
    TColor ImageTransparentColor = clNone; // pixels of this colour in a marker image are not drawn
};

// The widest tab the settings file may set.
constexpr int MaxTabSize = 64;
// The largest values of the settings that painting turns into pixels and
// texts; the file may set each from 0 up to these.
constexpr int MaxRightMargin = 1024;      // columns
constexpr int MaxGutterWidth = 1024;      // pixels, also the gutter margin
constexpr int MaxLineNumberStart = 1000000;
constexpr int MaxDigitCount = 10;         // the digits of any line number

// The settings the INI file holds, with the editor's initial values.
struct TMemoSettings {
    TActiveLineSettingsValues ActiveLineSettings;
    TGutterValues Gutter;
    TAutoCompletion AutoCompletion;
    int AutoHintParameterDelay = 2500;
    TAutoHintParameters AutoHintParameters = hpAuto;
    TAutoHintParameterPosition AutoHintParameterPosition = hpBelowCode;
    bool AutoIndent = true;
    TColor BkColor = clWhite;
    TColor BlockColor = clAqua;
    TColor BlockLineColor = clNone;
    bool BlockBrackets = false;
    TColor BreakpointColor = clRed;
    TColor BreakpointTextColor = clWhite;
    bool BlockShow = true;
    bool CaseSensitive = false;
    bool DelErase = true;
    bool EnhancedHomeKey = false;
    TFontSpec Font{QStringLiteral("COURIER NEW"), 10, 0, clBlack};
    bool HiddenCaret = false;
    bool HideSelection = false;
    bool ReadOnly = false;
    int RightMargin = 80;
    TColor RightMarginColor{0xE2E2E2};
    bool ShowRightMargin = true;
    bool SmartTabs = false;
    int TabSize = 4;                // 1 to MaxTabSize
    bool TrimTrailingSpaces = false;
    int UndoLimit = 100;
    bool UrlAware = true;
    TCharStyle UrlStyle{clBlue, clWhite, fsUnderline};
    bool UseStyler = true;
    bool WantTab = true;
    TWordWrapStyle WordWrap = wwNone;
    TPrintOptions PrintOptions;
    TMarkerListValues MarkerList;
};

// Writes every setting into the "Memo Settings" section of the file; false
// when the file could not be written.
bool SaveMemoSettingsToFile(const TMemoSettings& settings, const QString& fileName);
// Reads the settings from the file; a missing key or an invalid value
// keeps the setting (except the three enumerations, which fall back to
// their first value when the key is missing). False, with nothing changed,
// when the file does not exist or cannot be read.
bool LoadMemoSettingsFromFile(TMemoSettings& settings, const QString& fileName);

} // namespace editor
