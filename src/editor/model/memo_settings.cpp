// Settings: colour presets, copying another editor's settings and the
// settings file.
#include "editor/model/memo.h"

using namespace editor;

// Finds the ordinal's row in a fixed table and copies its colours into the gutter gradient, the
// border and the line numbers. Ordinal 3, for example, gives a gutter from white to 0xCCD4D8 with
// 0x808080 for both borders.
void TScrCustomMemo::SetStyle(int ordinal)
{
    m_uiStyle = ordinal;
    // Ordinal 8 has no row and leaves at once, so every colour stays as it was. Another ordinal
    // without a row, such as 27, goes on and still resets the line number and gutter border
    // colours.
    if (ordinal == 8)
        return;
    struct Row { int ordinal; TColor from, to, border, numbers; };
    // Rows are matched by their ordinal field, not by position, so their order is free: 20 follows
    // 16 here. The search does not stop at a match, so of two rows with one ordinal the later
    // would win.
    static const Row rows[] = {
        {0, TColor{0xFCE1CB}, TColor{0xE0A57D}, TColor{0x962D00}, clBlack},
        {1, TColor{0xECE2E1}, TColor{0xB39698}, TColor{0x947C7C}, clBlack},
        {2, TColor{0xCFF0EA}, TColor{0x8CC0B1}, TColor{0x588060}, clBlack},
        {3, clWhite, TColor{0xCCD4D8}, TColor{0x808080}, clBlack},
        {4, TColor{0xFFEFE3}, TColor{0xFFD2AF}, TColor{0xFFD2AF}, clBlack},
        {5, TColor{0xF2F1F0}, TColor{0xC9C2BD}, TColor{0x5C534C}, clBlack},
        {6, clBtnFace, clBtnFace, clBlack, clBlack},
        {7, TColor{0xA8C0C0}, TColor{0xF5F9FA}, TColor{0x962D00}, clBlack},
        {9, TColor{0xF8F7F6}, TColor{0xE8E0DB}, TColor{0x74706F}, clBlack},
        {10, TColor{0xFDF8F1}, TColor{0xFCEFD5}, TColor{0xFDDE99}, clBlack},
        {11, TColor{0xFCDBC1}, TColor{0xFCEBDC}, TColor{0xCEA27D}, clBlack},
        {12, clBtnFace, clBtnFace, TColor{0x808080}, clBlack},
        {13, TColor{0xFDF6EF}, TColor{0xF0DAC7}, TColor{0xC7B29F}, clBlack},
        {14, clWhite, TColor{0xEDE5E0}, TColor{0xD2CDC8}, clBlack},
        {15, TColor{0xBFBFBF}, TColor{0x919191}, TColor{0x6D6D6D}, clBlack},
        {16, TColor{0xF7F6F5}, TColor{0xF7F6F5}, TColor{0xE4E3E2}, clBlack},
        {20, TColor{0xF7F6F5}, TColor{0xF7F6F5}, TColor{0xE4E3E2}, clBlack},
        {17, clWhite, clWhite, TColor{0xD4D4D4}, clBlack},
        {21, clWhite, clWhite, TColor{0xD4D4D4}, clBlack},
        {18, TColor{0xF6F6F6}, TColor{0xF6F6F6}, TColor{0xC6C6C6}, clBlack},
        {19, TColor{0xE5E5E5}, TColor{0xE5E5E5}, TColor{0xABABAB}, clBlack},
        {22, TColor{0xB2B2B2}, TColor{0xB2B2B2}, TColor{0x444444}, clWhite},
        {23, TColor{0x363636}, TColor{0x363636}, TColor{0x444444}, TColor{0xDADADA}},
        {24, clWhite, clWhite, TColor{0xA3A3A3}, TColor{0x3B3B3B}},
        {25, TColor{0xD4D4D4}, TColor{0xD4D4D4}, TColor{0x808080}, TColor{0x3B3B3B}},
        {26, TColor{0x444444}, TColor{0x444444}, TColor{0x686868}, TColor{0xF0F0F0}},
    };
    // The number colour for an ordinal without a row; a matching row overwrites it.
    Gutter.LineNumberTextColor = clBlack;
    for (const Row& r : rows)
        if (r.ordinal == ordinal) {
            Gutter.GutterColor = r.from;
            Gutter.GutterColorTo = r.to;
            BorderColor = r.border;
            Gutter.LineNumberTextColor = r.numbers;
        }
    // Has to follow the loop to pick up the new border colour. Without a matching row it copies
    // the current BorderColor over any separately set gutter border.
    GutterBorderColor = BorderColor;
}

// Switching on recolours the gutter at once from ThemeScheme, even if it was on already. Switching
// off leaves the gutter colours as they are.
void TScrCustomMemo::SetAutoThemeAdapt(bool v)
{
    m_autoThemeAdapt = v;
    if (v)
        ApplyThemeGutterColors(ThemeScheme);
}

// Schemes 1, 2 and 3 use the gutter colours of SetStyle's rows 0, 2 and 1 with the two ends of the
// gradient swapped. Borders and line numbers are not touched.
void TScrCustomMemo::ApplyThemeGutterColors(int scheme)
{
    switch (scheme) {
    case 1:
        Gutter.GutterColor = TColor{0xE0A57D};
        Gutter.GutterColorTo = TColor{0xFCE1CB};
        break;
    case 2:
        Gutter.GutterColor = TColor{0x8CC0B1};
        Gutter.GutterColorTo = TColor{0xCFF0EA};
        break;
    case 3:
        Gutter.GutterColor = TColor{0xB39698};
        Gutter.GutterColorTo = TColor{0xECE2E1};
        break;
    default:
        Gutter.GutterColor = clWhite;
        Gutter.GutterColorTo = clBtnFace;
    }
}

void TScrCustomMemo::SetAutoHintParameterDelay(int v)
{
    m_hintDelay = v;
    // A negative delay is remembered but does not reach the interval: 500 followed by -1 leaves
    // m_hintDelay at -1 and m_hintInterval at 500.
    if (v >= 0)
        m_hintInterval = v;
}

// Plain fields are copied directly, while values with work attached go through their setters, so
// the order of the lines matters in places. Of the styler only the UseStyler flag is copied; this
// memo keeps its own styler pointer.
void TScrCustomMemo::Assign(const TScrCustomMemo& src)
{
    if (&src == this)
        return;
    AutoCompletion = src.AutoCompletion;
    AutoCorrect = src.AutoCorrect;
    AutoExpand = src.AutoExpand;
    SetAutoHintParameterDelay(src.AutoHintParameterDelay());
    AutoHintParameterPosition = src.AutoHintParameterPosition;
    AutoHintParameters = src.AutoHintParameters;
    AutoIndent = src.AutoIndent;
    // May recolour the gutter from this memo's own ThemeScheme. It must stay ahead of the Gutter
    // copy below, which then puts the source's colours in place.
    SetAutoThemeAdapt(src.m_autoThemeAdapt);
    BandColor = src.BandColor;
    BkColor = src.BkColor;
    BlockColor = src.BlockColor;
    BlockLineColor = src.BlockLineColor;
    BlockShow = src.BlockShow;
    BorderColor = src.BorderColor;
    BorderStyle = src.BorderStyle;
    BreakpointColor = src.BreakpointColor;
    BreakpointTextColor = src.BreakpointTextColor;
    // The setter rebuilds the styler's vocabulary when the value differs; a plain assignment would
    // leave keywords stored for the old case rule.
    SetCaseSensitive(src.m_caseSensitive);
    CharCase = src.CharCase;
    ClipboardFormats = src.ClipboardFormats;
    CodeFoldingLineColor = src.CodeFoldingLineColor;
    Ctl3D = src.Ctl3D;
    DelErase = src.DelErase;
    EnhancedHomeKey = src.EnhancedHomeKey;
    Font = src.Font;
    Gutter = src.Gutter;
    ShowModified = src.ShowModified; // the gutter's change bar, so edits record change marks
    GutterBorderColor = src.GutterBorderColor;
    SetLines(src.Lines().ToStringList());
    // Through the setter, and after the lines (whose replacement moves the
    // active line with the text): ActiveLineAtCursor puts it on the caret.
    SetActiveLineSettings(src.m_activeLineSettings);
    MarkerListSettings = src.MarkerListSettings; // the settings, not the markers
    PrintOptions = src.PrintOptions;
    ReadOnly = src.ReadOnly;
    RightMargin = src.RightMargin;
    RightMarginColor = src.RightMarginColor;
    ScrollBars = src.ScrollBars;
    ScrollMode = src.ScrollMode;
    SelBkColor = src.SelBkColor;
    ShowRightMargin = src.ShowRightMargin;
    SmartTabs = src.SmartTabs;
    TrimTrailingSpaces = src.TrimTrailingSpaces;
    SetUndoLimit(src.UndoLimit());
    UndoLineByLine = src.UndoLineByLine;
    SetUrlAware(src.UrlAware());
    UrlStyle = src.UrlStyle;
    UseStyler = src.UseStyler;
    WantTab = src.WantTab;
    SetWordWrap(src.WordWrap());
    SetCodeFoldingEnabled(src.CodeFoldingEnabled());
    SetBlockBrackets(src.BlockBrackets());
}

// Takes a snapshot that ApplySettings can put back; the settings file is written from it and
// loaded over it. The text and the styler pointer are not part of it.
TMemoSettings TScrCustomMemo::Settings() const
{
    TMemoSettings s;
    s.ActiveLineSettings = {m_activeLineSettings.ActiveLineColor, m_activeLineSettings.ActiveLineTextColor,
                            m_activeLineSettings.ShowActiveLine, m_activeLineSettings.ShowActiveLineIndicator};
    s.Gutter = Gutter;
    s.AutoCompletion = AutoCompletion;
    // The delay as it was set, not m_hintInterval, so that a negative value survives the round
    // trip.
    s.AutoHintParameterDelay = m_hintDelay;
    s.AutoHintParameters = AutoHintParameters;
    s.AutoHintParameterPosition = AutoHintParameterPosition;
    s.AutoIndent = AutoIndent;
    s.BkColor = BkColor;
    s.BlockColor = BlockColor;
    s.BlockLineColor = BlockLineColor;
    s.BlockBrackets = m_blockBrackets;
    s.BreakpointColor = BreakpointColor;
    s.BreakpointTextColor = BreakpointTextColor;
    s.BlockShow = BlockShow;
    s.CaseSensitive = m_caseSensitive;
    s.DelErase = DelErase;
    s.EnhancedHomeKey = EnhancedHomeKey;
    s.Font = Font;
    s.HiddenCaret = HiddenCaret;
    s.HideSelection = HideSelection;
    s.ReadOnly = ReadOnly;
    s.RightMargin = RightMargin;
    s.RightMarginColor = RightMarginColor;
    s.ShowRightMargin = ShowRightMargin;
    s.SmartTabs = SmartTabs;
    s.TabSize = m_tabSize;
    s.TrimTrailingSpaces = TrimTrailingSpaces;
    s.UndoLimit = m_undoLimit;
    s.UrlAware = m_urlAware;
    s.UrlStyle = UrlStyle;
    s.UseStyler = UseStyler;
    s.WantTab = WantTab;
    s.WordWrap = m_wordWrap;
    s.PrintOptions = PrintOptions;
    s.MarkerList = MarkerListSettings;
    return s;
}

void TScrCustomMemo::ApplySettings(const TMemoSettings& s)
{
    // Starts from the current value because the snapshot carries just four of these members;
    // whatever else the structure holds keeps its setting.
    TVuvActiveLineSettings a = m_activeLineSettings;
    a.ActiveLineColor = s.ActiveLineSettings.ActiveLineColor;
    a.ActiveLineTextColor = s.ActiveLineSettings.ActiveLineTextColor;
    a.ShowActiveLine = s.ActiveLineSettings.ShowActiveLine;
    a.ShowActiveLineIndicator = s.ActiveLineSettings.ShowActiveLineIndicator;
    SetActiveLineSettings(a);
    Gutter = s.Gutter;
    AutoCompletion = s.AutoCompletion;
    SetAutoHintParameterDelay(s.AutoHintParameterDelay);
    AutoHintParameters = s.AutoHintParameters;
    AutoHintParameterPosition = s.AutoHintParameterPosition;
    AutoIndent = s.AutoIndent;
    BkColor = s.BkColor;
    BlockColor = s.BlockColor;
    BlockLineColor = s.BlockLineColor;
    SetBlockBrackets(s.BlockBrackets);
    BreakpointColor = s.BreakpointColor;
    BreakpointTextColor = s.BreakpointTextColor;
    BlockShow = s.BlockShow;
    // Written directly, without SetCaseSensitive, so that the vocabulary is not rebuilt here and
    // again at the end.
    m_caseSensitive = s.CaseSensitive;
    DelErase = s.DelErase;
    EnhancedHomeKey = s.EnhancedHomeKey;
    Font = s.Font;
    HiddenCaret = s.HiddenCaret;
    HideSelection = s.HideSelection;
    ReadOnly = s.ReadOnly;
    RightMargin = s.RightMargin;
    RightMarginColor = s.RightMarginColor;
    ShowRightMargin = s.ShowRightMargin;
    SmartTabs = s.SmartTabs;
    SetTabSize(s.TabSize);
    TrimTrailingSpaces = s.TrimTrailingSpaces;
    SetUndoLimit(s.UndoLimit);
    UrlStyle = s.UrlStyle;
    UseStyler = s.UseStyler;
    WantTab = s.WantTab;
    SetWordWrap(s.WordWrap);
    PrintOptions = s.PrintOptions;
    MarkerListSettings = s.MarkerList;
    // SetUrlAware rebuilds the vocabulary only when its value changes, so the other branch asks
    // for the rebuild itself. Either way it happens once, after both flags are in place.
    if (s.UrlAware != m_urlAware)
        SetUrlAware(s.UrlAware);
    else
        StylerChanged(); // CaseSensitive may have changed
}

bool TScrCustomMemo::SaveMemoSettingsToFile(const QString& fileName) const
{
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // free function.
    return editor::SaveMemoSettingsToFile(Settings(), fileName);
}

bool TScrCustomMemo::LoadMemoSettingsFromFile(const QString& fileName)
{
    // The loader works on a copy of the current settings, so a value it does not touch stays as it
    // is. If it fails, the copy is dropped and the memo is unchanged.
    TMemoSettings s = Settings();
    if (!editor::LoadMemoSettingsFromFile(s, fileName))
        return false;
    ApplySettings(s);
    return true;
}
