#pragma once
// The editor's model without a toolkit: the line buffer, caret, selection,
// edits with their undo steps, the key dispatcher over an abstract key, line
// marks, line states and the queries the view and the IDE use. The view
// passes its viewport (visible rows and columns); nothing here measures pixels.
#include "editor/model/lexer.h"
#include "editor/model/memostrings.h"
#include "editor/model/memoparts.h"
#include "editor/model/memosettings.h"
#include "editor/model/segments.h"
#include "editor/model/styler.h"
#include "editor/model/textexport.h"
#include "editor/model/undo.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// Key codes of the abstract key (virtual-key numbering).
namespace vk {
enum : int {
    Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27, Space = 32,
    Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
    Insert = 45, Delete = 46, F1 = 112, F12 = 123,
    Other = 0xFF // a key without a code of its own (punctuation, symbols)
};
}

enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

enum TSelectionMode { smText, smBlock };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
using editor::TAutoHintParameters;
using editor::TWordWrapStyle;
enum TMemoClipboardFormat : unsigned { cfText = 1, cfRTF = 2, cfHTML = 4 };
enum TMemoClipboardAction { caCopy, caCut, caPaste };
// smStrict keeps the caret inside the view on a side without a scroll bar
enum TScrollMode { smAuto, smStrict };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Word pairs replaced when a word ends: OldValue[i] becomes NewValue[i].
struct TScrACorrect {
    bool Active = true;
    QStringList OldValue, NewValue;
};

// Tags of the built-in context menu's commands.
enum TContextMenuTag : int {
    cmCopy = 0x70000001, cmCut = 0x70000002, cmPaste = 0x70000003, cmSelectAll = 0x70000004,
    cmUndo = 0x70000005, cmRedo = 0x70000006, cmDelete = 0x70000007
};

// Find options: the dialog set and the extended set (only these flags act).
enum TFindFlag : unsigned { frDown = 1, frMatchCase = 2, frWholeWord = 4 };
struct TFindOptions {
    unsigned Flags = 0;
};
enum TFindFlagEx : unsigned {
    freDown = 1, freMatchCase = 2, freWholeWord = 4, freSelection = 8, freExpression = 16,
    freReplaceAll = 32, freWrapAtEnd = 64
};
struct TFindOptionsEx {
    unsigned Flags = 0;
};

struct TFullPos {
    int LineNo = 0;
    int Pos = 0;
};

struct TMarkRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TMarkRect&) const = default;
};

struct TVuvMarker {
    int LineNumber = 0; // 0-based line
    int ImageIndex = 0;
    QString Text;
};

// Editor-side clipboard: the view connects it to the system clipboard.
struct TMemoClipboard {
    virtual ~TMemoClipboard() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    // A copy in the formats asked for; empty rtf or html: that format is left out.
    virtual void SetFormats(const QString& text, const QByteArray& rtf, const QByteArray& html)
    {
        SetText(text);
    }
};

// What a copy puts on the clipboard: the text, the RTF document (8-bit) and
// the "HTML Format" bytes, each only when asked for.
struct TMemoCopyPayload {
    QString Text;
    QByteArray Rtf;
    QByteArray Html;
};

class TScrMemoSource;
class TScrMemoChecker;

// The view state an editor leaves with a memo source.
struct TVuvMemoSavePos {
    int CurX = 0, CurY = 0, LeftCol = 0, TopLine = 0, SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;
};

class TScrCustomMemo : public editor::TSegmentSource, private editor::TStylerHolder {
public:
    TScrCustomMemo();
    virtual ~TScrCustomMemo();
    TScrCustomMemo(const TScrCustomMemo&) = delete;
    TScrCustomMemo& operator=(const TScrCustomMemo&) = delete;

    // --- settings with their initial values ---
    bool AutoIndent = true;
    bool AutoExpand = true;
    TEditCharCase CharCase = ecNormal;
    unsigned ClipboardFormats = cfText;
    bool DelErase = true;
    bool EnhancedHomeKey = false;
    bool ReadOnly = false;
    int RightMargin = 80;
    bool SmartTabs = false;
    bool TrimTrailingSpaces = false;
    bool UndoLineByLine = false;
    bool UseStyler = true;
    bool WantTab = true;
    bool SelectSingleLine = false;
    bool BlockShow = true;
    bool ShowModified = false; // the gutter shows change marks: edits record them
    TAutoHintParameters AutoHintParameters = editor::hpAuto;
    QString URLDelimiters = QStringLiteral(" '"); // call StylerChanged after a change
    editor::TFontSpec Font{QStringLiteral("COURIER NEW"), 10, 0, editor::clBlack};
    editor::TColor BkColor = editor::clWhite;
    editor::TColor Color = editor::clWindow;
    editor::TCharStyle UrlStyle{editor::clBlue, editor::clWhite, editor::fsUnderline};
    QString FixedBlockStart, FixedBlockEnd;
    TScrACorrect AutoCorrect;
    TScrollMode ScrollMode = smAuto;
    TScrollStyle ScrollBars = ssBoth; // which scroll bars the view may show
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& name);

    int TabSize() const { return m_tabSize; }
    void SetTabSize(int v) { m_tabSize = v < 1 ? 1 : v; }
    int UndoLimit() const { return m_undoLimit; }
    void SetUndoLimit(int v);
    bool Overwrite() const { return m_overwrite; }
    void SetOverwrite(bool v) { m_overwrite = v; }
    TSelectionMode SelectionMode() const { return m_selectionMode; }
    void SetSelectionMode(TSelectionMode m);

    // appearance the view draws with
    editor::TGutterValues Gutter;
    editor::TColor GutterBorderColor{0x808080};
    editor::TColor SelColor = editor::clWhite;
    editor::TColor SelBkColor{0x800000};
    editor::TColor BreakpointColor = editor::clRed;
    editor::TColor BreakpointTextColor = editor::clWhite;
    editor::TColor RightMarginColor{0xE2E2E2};
    editor::TColor BorderColor{0x808080};
    editor::TBorderStyle BorderStyle = editor::bsSingle;
    bool Ctl3D = false;
    bool ShowRightMargin = true;
    bool HideSelection = false;
    bool HiddenCaret = false;
    // The gutter colours follow the platform's visual-style colour scheme:
    // switched on, and at every theme change while on (the view reports
    // those), the scheme's pair is applied.
    bool AutoThemeAdapt() const { return m_autoThemeAdapt; }
    void SetAutoThemeAdapt(bool v);
    int ThemeScheme = 0; // the scheme in force: 0 none (no visual style here), 1 blue, 2 olive, 3 silver
    // The parameter hint hides this many ms after it was last computed; a
    // negative value is kept but leaves the hint timer's interval as it was.
    int AutoHintParameterDelay() const { return m_hintDelay; }
    void SetAutoHintParameterDelay(int v);
    int HintTimerInterval() const { return m_hintInterval; }
    editor::TAutoHintParameterPosition AutoHintParameterPosition = editor::hpBelowCode;
    editor::TPrintOptions PrintOptions;
    editor::TMarkerListValues MarkerListSettings;
    QString HighlightText;
    bool HighlightCaseSensitive = true;
    bool HighlightWholeWord = false;
    struct TUILanguage {
        QString ScrollHint = QStringLiteral("Row"), Undo = QStringLiteral("Undo"), Redo = QStringLiteral("Redo"),
                Copy = QStringLiteral("Copy"), Cut = QStringLiteral("Cut"), Paste = QStringLiteral("Paste"),
                Delete = QStringLiteral("Delete"), SelectAll = QStringLiteral("Select All");
    };
    TUILanguage UILanguage;
    // colour presets: ordinal 8 is the custom style, which changes nothing
    int UIStyle() const { return m_uiStyle; }
    void SetStyle(int ordinal);
    // gutter colours of a visual-style scheme: 0 none, 1 blue, 2 olive, 3 silver
    void ApplyThemeGutterColors(int scheme);
    static unsigned GetVersionNr() { return 0x01000000u; }
    static QString Version() { return QStringLiteral("1.0.0.0"); }
    static QString GetVersionString() { return Version() + QStringLiteral(" Dec, 2026"); }
    // Copies the settings (and the lines) of another editor; not SelColor,
    // TabSize, the styler, the selection mode, the memo source or the events.
    void Assign(const TScrCustomMemo& source);
    editor::TMemoSettings Settings() const;
    void ApplySettings(const editor::TMemoSettings& s);
    bool SaveMemoSettingsToFile(const QString& fileName) const;
    bool LoadMemoSettingsFromFile(const QString& fileName);

    // --- events (plain callbacks) ---
    std::function<void()> OnChange, OnStatusChange, OnSelectionChange, OnCursorChange, OnFind,
        OnReplace, OnSave, OnTopLeftChanged;
    std::function<void(bool canUndo, bool canRedo)> OnUndoChange;
    std::function<void(int line)> OnActiveLineChange, OnColumnChange, OnMarkerRemoved;
    std::function<void(int line, const QString& text)> OnMarkerAdded;
    std::function<void(int line, QString& indent)> OnNewLineIndent;
    std::function<void(bool& allow)> OnOverwriteToggle;
    std::function<void(const QString& word, QString& newWord)> OnWordComplete;
    std::function<void(const QString& token, bool& isUrl)> OnIsURL;
    std::function<void(const QString& url)> OnURLClick;
    std::function<void(int x, int y)> OnTextFound;
    std::function<void(int line, bool expanded)> OnCodeFold;
    std::function<void(TMemoClipboardAction action, bool& allow)> OnClipboardAction;
    std::function<void(const QString& fileName)> OnFileNameChange;

    // --- lines ---
    TScrMemoStrings& Lines() { return *m_lines; }
    const TScrMemoStrings& Lines() const { return *m_lines; }
    void SetLines(const QStringList& lines);
    QString Text() const { return m_lines->Text(); }
    void SetText(const QString& text);
    void Clear();
    bool IsEmpty() const;
    int LineCount() const override { return m_lines->Count(); }
    QString Line(int i) const { return (*m_lines)[i]; }
    bool LoadFromFile(const QString& fileName) { return m_lines->LoadFromFile(fileName); }

    // --- caret and view ---
    int CurX() const { return m_curX; }
    int CurY() const { return m_curY; }
    void SetCurX(int value);
    void SetCurY(int value);
    // Caret to a cell; the selection goes to the text start.
    void SetCursor(int x, int y);
    // Caret to a cell through the caret rules, the selection untouched.
    void PlaceCaret(int x, int y) { SetCurY(y); SetCurX(x); }
    int TopLine() const { return m_topLine; }
    void SetTopLine(int v);
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int v);
    // The viewport the view shows, in rows and columns.
    void SetViewport(int visibleRows, int visibleColumns);
    int VisibleLineCount() const { return m_visibleRows; }
    int VisiblePosCount() const { return m_visibleCols; }
    int MaxLength() const { return m_maxLength; }
    // Scrolls so that the caret's row and column lie in the viewport; with
    // smStrict, on a side without a scroll bar the caret stops at the view's
    // edge instead.
    void EnsureCursorVisible();
    bool StrictRows() const { return ScrollMode == smStrict && (ScrollBars == ssNone || ScrollBars == ssHorizontal); }
    bool StrictColumns() const { return ScrollMode == smStrict && (ScrollBars == ssNone || ScrollBars == ssVertical); }
    void UpdateMaxLength();

    // --- selection ---
    int SelStartX = 0, SelStartY = 0, SelEndX = 0, SelEndY = 0;
    TMarkRect BlockSelection;
    int SelStart() const;
    void SetSelStart(int v);
    int SelLength() const { return int(Selection().size()); }
    void SetSelLength(int v);
    bool HasSelection() const;
    QString Selection() const;
    void SetSelection(const QString& text);
    void InsertText(const QString& text) { SetSelection(text); }
    void InsertTextAtXY(const QString& text, int x, int y);
    void DeleteTextAtXY(int x, int y, int numChar);
    void SelectAll();
    void UnSelect();
    void ClearSelection();
    void CursorToSelection() { ClearSelection(); }
    bool DeleteSelection() { return InternalDeleteSelection(true); }
    bool InternalDeleteSelection(bool repaint);
    void BlockIndent(int fromLine, int toLine, int indent, bool allowUndo);
    int TextFromPos(int x, int y) const;
    void PosFromText(int textPos, int& x, int& y) const;
    void CopyToClipBoard();
    void CutToClipBoard();
    void PasteFromClipBoard();
    // The keys and the context menu copy, cut and paste through these: each
    // asks OnClipboardAction first.
    void ClipboardCopy();
    void ClipboardCut();
    void ClipboardPaste();
    bool DoClipboardAction(TMemoClipboardAction action);
    // Runs a built-in context-menu command by its tag; false for another tag.
    bool ContextMenuCommand(int tag);
    // The whole text as an HTML document with the styler's colours, on the
    // clipboard as "HTML Format" and the document text as plain text.
    void CopyHTMLToClipboard();
    void SetClipboard(TMemoClipboard* clipboard) { m_clipboard = clipboard; }
    TMemoCopyPayload CopyPayload();
    // What printing the selection prints: target gets the selected text
    // only, with this editor's styler, font and print settings, its lines
    // numbered from the selection's first line.
    void SelectionPrintCopy(TScrCustomMemo& target) const;
    const editor::TColorResolver* ColorResolver = nullptr; // system colours, from the view
    editor::TExportStyle ExportStyle() const;

    // --- edits ---
    virtual bool CanModify() const { return true; }
    virtual void AfterEdit() {}
    void InsertChar(QChar ch);
    void DeleteChar(int undoX, int undoY);
    void BackspaceChar();
    void DeleteWordLeft();
    void NewLine();
    QString AutoIndentText();
    void TabKey(TShiftState shift);
    QString SmartTabText(int& target);
    void ToggleOverwrite();
    void DeleteLine();
    QString TrimmedLine(int y, bool withUndo);
    // Cuts the trailing blanks of every line as one undo step (before a save).
    void TrimAllLines();

    // --- keys ---
    void KeyDown(int& key, TShiftState shift);
    void KeyPress(QChar& key);
    void SpecialKey(int key, TShiftState shift);
    void MoveCursor(int dx, int dy, TShiftState shift);
    void WordLeft();
    void WordRight();
    void PageMove(int direction, TShiftState shift);
    void HomeKey(TShiftState shift);
    void EndKey(TShiftState shift);
    void GotoBegin() { SetCurX(0); SetCurY(0); }
    void GotoEnd();

    // --- memo source and checker ---
    TScrMemoSource* MemoSource() const { return m_source; }
    void SetMemoSource(TScrMemoSource* source);
    TScrMemoChecker* MemoChecker() const { return m_checker; }
    void SetMemoChecker(TScrMemoChecker* checker);
    void SaveCaretInfo(TVuvMemoSavePos& pos) const;
    void RestoreCaretInfo(const TVuvMemoSavePos& pos);
    // Records a correction of a line (its text before) in the editor's own history.
    void AddCorrectUndo(int line, const QString& undoLine);

    // --- batches and change signals ---
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    void ResetUpdate() { if (m_updateCount > 0) --m_updateCount; }
    int UpdateCount() const { return m_updateCount; }
    bool DisableChange = false; // suppresses OnChange
    bool CanCopy() const { return SelLength() > 0; }
    bool CanCut() const { return SelLength() > 0 && !ReadOnly; }
    bool CanPaste() const { return CanModify(); }
    void ScrollToTop() { SetTopLine(0); }
    void ScrollToBottom() { SetTopLine(m_visibleRows < LineCount() ? LineCount() - m_visibleRows : 0); }
    // Scrolls by a scroll bar's delta, limited to 0..max; the states between
    // the old and the new top line are forgotten.
    void ScrollByBar(bool vertical, int delta, int max);

    // --- undo ---
    TVuvUndoList& UndoList() { return *m_activeUndo; }
    void Undo();
    void Redo();
    bool CanUndo() const { return m_activeUndo->Pos() < m_activeUndo->Count(); }
    bool CanRedo() const { return m_activeUndo->Pos() > 0; }
    void AddUndoStep(TUndo* step);
    void ClearUndoRedo();
    bool Modified() const;
    void SetModified(bool v);
    void DoUndoChange();
    // Applies recorded changes forwards or backwards (undo replay).
    void ApplyChanges(std::vector<TTextChange>& changes, bool backwards);

    // --- line marks ---
    bool BreakPoint(int i) const;
    void SetBreakPoint(int i, bool v);
    bool Executable(int i) const;
    void SetExecutable(int i, bool v);
    TLineModifiedState LineModifiedInt(int i) const;
    bool LineModified(int i) const { return LineModifiedInt(i) != lmUnmodified; }
    void SetModifiedStateInt(int i, TLineModifiedState v);
    void ClearBreakpoints();
    void ClearExecutableLines();
    void ClearModified();
    bool LinesModified() const;
    int ActiveLine() const { return m_activeLine; }
    void SetActiveLine(int line);
    struct TVuvActiveLineSettings {
        bool ShowActiveLine = false;
        bool ShowActiveLineIndicator = false;
        editor::TColor ActiveLineColor = editor::clNavy;
        editor::TColor ActiveLineTextColor = editor::clYellow;
        bool ActiveLineAtCursor = false;
    };
    const TVuvActiveLineSettings& ActiveLineSettings() const { return m_activeLineSettings; }
    void SetActiveLineSettings(const TVuvActiveLineSettings& v);
    // bookmark glyphs on lines, and ten slots holding a line or -1
    bool Bookmark(int line) const;
    void SetBookmark(int line, bool value);
    int BookmarkIndex(int line) const;
    void SetBookmarkIndex(int line, int value);
    int Bookmarks(int slot) const;
    void SetBookmarks(int slot, int line);
    void GotoBookmark(int slot);
    void ClearBookmarks();
    bool HasBookmarks() const;
    int BookmarkCount() const;
    // error ranges
    void SetError(int line, int start, int len);
    void ClearErrors();
    void ClearLineErrors(int line);
    void ClearWordError(int line, int col);
    void ClearErrorsForWord(const QString& word);
    // markers
    std::vector<TVuvMarker>& MarkerList() { return m_markers; }
    bool GetMarkers(std::vector<TVuvMarker>& markers) const { markers = m_markers; return !m_markers.empty(); }
    bool HasMarkers() const { return !m_markers.empty(); }
    int MarkerCount() const { return int(m_markers.size()); }
    bool MarkerAtLine(int line) const;
    // The first marker on a line (null when none) and its image index (-1).
    const TVuvMarker* GetMarkerAtLine(int line) const;
    int GetMarkerImageIndex(int line) const;
    // Some marker stands on a line after the given one.
    bool HigherMarkerThanLine(int line) const;
    // Every marker at or after the line moves one line down / up.
    void AdjustMarkerLinePlus(int startLine);
    void AdjustMarkerLineMinus(int startLine);
    void AddMarker(int line, int imageIndex, const QString& text = QString());
    void RemoveMarker(int line);
    void ClearAllMarkers() { m_markers.clear(); }
    void GoToMarker(int index);
    void GoToMarkerName(const QString& text);

    // --- styler, URLs and coloured segments ---
    void SetSyntaxStyles(editor::TScrCustomMemoStyler* styler);
    editor::TScrCustomMemoStyler* SyntaxStyles() const { return m_styler; }
    // The styler all lexical work uses: an attached memo source's when it
    // has one (it stands in for the editor's own meanwhile), else the own.
    editor::TScrCustomMemoStyler* ActiveStyler() const { return m_styler; }
    bool HasStyler() const { return m_styler != nullptr; }
    // Takes the vocabulary from the styler again (after the styler, UrlAware
    // or URLDelimiters changed) and forgets the cached line states.
    void StylerChanged();
    // Whether keywords are told apart by their letters' case. A new value
    // colours the text anew at once.
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool v);
    // A styler that formats (CanFormat) rewrites the whole text through its
    // FormatText; the paste and the loading of a file ask for it.
    void Format();
    bool UrlAware() const { return m_urlAware; }
    void SetUrlAware(bool v);
    virtual bool WordIsURL(const QString& s) const;
    QStringList SplitURLParts(const QString& s) const;
    bool IsURLAt(const QString& s, int pos) const;
    // The address a click at the caret opens (empty: none); raises OnURLClick.
    QString ClickURL(const QString& s);
    // The coloured segments of a line, as the view and the exports draw them.
    std::vector<editor::TTextSegment> LineTextSegments(int line);
    // The colours of a segment; a keyword also takes the styler's
    // KeywordStyle letter case, or is marked for its DrawKeyword.
    editor::TTextSegment ColourSegment(const TLexSegment& seg, const QString& lineText) const;
    QString KeywordInCase(const QString& word, editor::TKeywordStyle style, int styleIndex) const;
    void RenderLines(int from, int to, editor::TSegmentSink& sink) override;
    // A collection of styled parts a host may render lines into (one line
    // item per rendered line; the editor itself never fills it).
    editor::TMemoLines MemoLines;

    // --- completion and parameter hints (what the popup and hint window show) ---
    editor::TAutoCompletion AutoCompletion;
    // The host's candidates: each entry with its kind code (TCompletionKind).
    std::function<void(const QString& token, editor::TCompletionList& list)> OnGetAutoCompletionList;
    std::function<void(const QString& token, editor::TCompletionList& list, int& index)> OnGetAutoCompletionListIndex;
    std::function<void(QString& entry)> OnInsertAutoCompletionEntry;
    // Offered for sorting the list; the editor never raises it.
    std::function<int(const editor::TCompletionList& list, int index1, int index2)> OnSortAutoCompletionList;
    std::function<void(const QString& token, QString& hint, bool& handled)> OnGetParameterHint;
    std::function<void(const QString& token, const QString& hint)> OnRetrievedParameterHint;
    // The popup's life: before it is built (the upper-cased token; show
    // false cancels), just before it shows, when an entry is accepted
    // (before it goes in), and when it is cancelled.
    std::function<void(const QString& token, bool& show)> OnBeforeAutoCompletion;
    std::function<void()> OnStartAutoCompletion, OnAutoCompletion, OnCancelAutoCompletion;
    // Requests to the view: open the completion popup (dot: started by a
    // start token, with its cell), start the completion timer, show the
    // parameter hint. The caret setters ask for the hint after every move
    // with hpAuto when the last key went down without Ctrl. Every key-down
    // stops the completion timer: the list opens only when the author
    // pauses after the start token.
    std::function<void(bool dot, int dotX, int dotY)> OnShowAutoCompletion;
    std::function<void()> OnStartCompletionTimer, OnStopCompletionTimer;
    std::function<void()> OnShowParameterHint;
    // The completion timer fired: with AutoDisplay, the list opens when the
    // blank-delimited word before the caret is not empty and the start token
    // typed before the caret is code, not a comment's or a string's.
    void AutoCompleteTimerExpired();
    // The character at column x of line y lies in a comment or a string.
    bool InCommentOrString(int x, int y);
    // The caret at column x of line y stands in a comment: the text before
    // it on its line leaves one open (a comment closed before the caret, or
    // opened after it, is no matter).
    bool CaretInComment(int x, int y);
    // The state line y begins in as code reads it: a comment goes on from
    // the line above, a string left open there does not (a script's strings
    // end with their line, however the styler colours the next one).
    TStyle CodeLineStart(int y);
    virtual bool IsStartToken(QChar key) const { return AutoCompletion.StartToken.contains(key); }
    // A typed key that asks for the parameter hint at once (none here).
    virtual bool IsHintStartKey(QChar key) const { return false; }
    // A key typed into the open list that accepts the entry and is typed
    // after it (none here: a blank accepts without being typed).
    virtual bool IsCompletionAcceptChar(QChar key) const { return false; }
    bool HasStartToken(const QString& s) const;
    virtual bool IsCompletionChar(QChar key) const;
    // Candidates of the styler's completion list whose name starts with the token.
    virtual editor::TCompletionList FillAutoCompletionList(const QString& token) const;
    // The filter pass over candidates: names (after the kind word and a class
    // prefix) holding the token; index becomes the entry to select.
    editor::TCompletionList FilterAutoCompletionList(const QString& token, editor::TCompletionList candidates,
                                                     int& index) const;
    // The text an accepted entry inserts; brackets tells whether "()" was added.
    QString AutoCompletionEntryText(const QString& entry, bool addBrackets, bool& brackets) const;
    // Replaces the word at the caret (or the text from dotPoint) by the entry
    // as one undo step; with brackets the caret stands between them and the
    // parameter hint is asked for. True when brackets were put in.
    bool AcceptAutoCompletion(const QString& entry, bool addBrackets, bool autoCompleteDot = false,
                              int dotX = 0, int dotY = 0);
    int FindHintToken(const QString& s, int x, QString& token, int& paramIndex) const;
    // The parameter hint at the caret cut in three parts; active names the
    // bold one (2: the current parameter, 1: none).
    bool UpdateParameterHint(QString& part1, QString& part2, QString& part3, int& active);

    // --- mouse hints: what the host says of the word or token under the
    // mouse (x a column, y a line; hint starts as the word or token, show as
    // True or as the word's handler left it) and of a gutter line ---
    std::function<void(int x, int y, const QString& value, QString& hint, bool& show)> OnHintForWord,
        OnHintForToken;
    std::function<void(int line, QString& hint, bool& show)> OnHintForGutter;
    // The hint for the mouse at column x of line y, over the text or over
    // the gutter; ownHint is the control's own hint, which shows where no
    // handler answers. Returns whether a hint shows; hint holds its text.
    // Lines in comments (a line that ends inside a block comment, or one
    // that holds a line-comment marker) give no word or token hints.
    bool MouseHint(int x, int y, bool overGutter, const QString& ownHint, QString& hint);

    // --- word wrap: a display mapping; the buffer keeps whole lines ---
    TWordWrapStyle WordWrap() const { return m_wordWrap; }
    void SetWordWrap(TWordWrapStyle v);
    int WrapWidth() const;
    // Start columns of the display lines of a text at a wrap width.
    static std::vector<int> WrapColumns(const QString& text, int width);
    int DisplayLineCount() const;
    QString DisplayLine(int displayIndex) const;
    // The coloured segments of a display line, columns counted from its start.
    std::vector<editor::TTextSegment> DisplayLineSegments(int displayIndex);
    bool IsWrappedLine(int displayIndex) const;
    int GetWrappedLineIndex(int displayIndex) const;
    int GetLineIndexWrapped(int line) const;
    int GetLineIndexWrappedEnd(int line) const;
    QString WrappedText() const { return Text(); }
    QString WrappedLine(int index) const;
    void UpdateWrap() { m_wrapValid = false; }

    // --- display rows: what the view shows, one row per display line of each
    // line not hidden by folding; without word wrap a row is a visible index ---
    int RowCount() const;
    // The first row of a line (a hidden line: its collapsed node's row).
    int RowOfLine(int line) const;
    // The line a row shows and, through sub, which of its display lines;
    // beyond the last row: LineCount() plus the rows past it.
    int LineOfRow(int row, int* sub = nullptr) const;
    // Start columns of a line's display lines ({0} without word wrap).
    std::vector<int> RowStarts(int line) const;
    // The row that shows a column of a line.
    int RowOfCell(int col, int line) const;
    int CaretRow() const { return RowOfCell(m_curX, m_curY); }
    // The first row of the view: a display line of TopLine.
    int TopRow() const;
    void SetTopRow(int row);

    // --- block words ---
    bool BlockBrackets() const { return m_blockBrackets; }
    void SetBlockBrackets(bool v);
    editor::TColor BlockColor = editor::clAqua;
    editor::TColor BlockLineColor = editor::clNone;
    editor::TColor BandColor = editor::clNone;
    std::vector<editor::TColor> BlockLineColors{editor::TColor{0xFF8080}, editor::TColor{0xFF80FF},
                                                editor::TColor{0xA8FFD3}, editor::TColor{0xD8B0FF},
                                                editor::TColor{0x9BBCFF}, editor::TColor{0xFFCCCC}};
    // the matched block words: line, 0-based column, length (-1 = none)
    int BSSelLine = -1, BSSelStart = -1, BSSelLen = -1, BSOldSelLine = 0;
    int BESelLine = -1, BESelStart = -1, BESelLen = -1, BEOldSelLine = 0;
    struct TBlockDef {
        int FIndent; // 1-based position of the word
        bool FIsBegin;
        int FLine;
    };
    const std::vector<TBlockDef>& BlockLines() const { return m_blockLines; }
    // A drawn block line: from a start word down to its end, in a colour.
    struct TBlockBracket {
        int StartLine, Indent, EndLine;
        editor::TColor Color;
    };
    std::vector<TBlockBracket> VisibleBlockBrackets() const;
    virtual void CursorChanged();
    // Marks the block pair at the caret in the text as it stands: at every
    // caret move and after every change of the text, which may have moved
    // the words of the pair.
    void MatchBlockPair();
    // No block pair is marked (until the next CursorChanged).
    void ForgetBlockPair();
    virtual void UpdateBlockLines();
    int FindBlockWord(const QString& word, const QString& text, int& pos) const;
    int FindBlockWordInList(QString& words, const QString& text, int& pos, int maxEntries = 1 << 20) const;
    int CommentStartOf(const QString& upperLine) const;

    // --- find and replace ---
    int FindText(const QString& s, TFindOptions o) { return SearchText(s, o, false); }
    int FindText(const QString& s, TFindOptionsEx o) { return SearchTextEx(s, o, false); }
    int FindTextInMemo(const QString& s, TFindOptions o) { return FindText(s, o); }
    int FindTextInMemo(const QString& s, TFindOptionsEx o) { return FindText(s, o); }
    int FindTextCount(const QString& s, TFindOptions o) { return SearchText(s, o, true); }
    int FindTextCount(const QString& s, TFindOptionsEx o) { return SearchTextEx(s, o, true); }
    int FindAndReplace(const QString& s, const QString& newStr, TFindOptions o);
    int FindAndReplace(const QString& s, const QString& newStr, TFindOptionsEx o);
    int FindTextPos(const QString& s, TFindOptions o);
    // The next token of s from 1-based position start; count takes the
    // characters passed over.
    QString GetNextToken(const QString& s, int start, int& count) const;

    // --- code folding ---
    bool CodeFoldingEnabled() const { return m_foldingEnabled; }
    void SetCodeFoldingEnabled(bool v);
    editor::TColor CodeFoldingLineColor = editor::clGray;
    int CodeFoldingNodeCount() const { return m_foldNodeCount; }
    void AutoCodeFold();
    bool AddCodeFolding(int startLine, int endLine) { return InternalAddCodeFolding(startLine, endLine, true); }
    bool InternalAddCodeFolding(int startLine, int endLine, bool byCode);
    void RemoveCodeFolding(int startLine);
    void RemoveCodeFoldingAtEnd(int line);
    void RemoveAllCodeFolding();
    bool IsNode(int line) const;
    bool IsLastChild(int line) const;
    int GetLastChildOfParentNode(int line) const;
    bool GetExpandNode(int line) const;
    void SetExpandNode(int line, bool expanded);
    void ToggleNode(int line) { SetExpandNode(line, !GetExpandNode(line)); }
    void ExpandAllNodes();
    void CollapseAllNodes();
    int GetNodeEndLine(int line) const;
    void ExpandParentNodes(int line);
    void UnfoldToLine(int line) { ExpandParentNodes(line); }
    bool GetRegionCaption(int line, int& defIndex, QString& caption) const;
    bool HasRegionCaption(int line) const;
    // A node whose region shows its comment text in place of the lines.
    bool IsCommentNode(int line) const { return HasRegionCaption(line); }
    int VisIndexToLineIndex(int row) const;
    int LineIndexToVisIndex(int line) const;
    int VisibleRowCount() const;
    int NodeWidth() const { return 16; }

    // --- line states ---
    void SetVocabulary(const TLexVocabulary* vocab);
    const TLexVocabulary* Vocabulary() const { return UseStyler ? m_vocab : nullptr; }
    TStyle GetLineStyle(int row);
    bool GetCachedStyle(int line, TStyle& out) const;
    void SetCachedStyle(int line, const TStyle& s);
    void ClearCachedStyles();
    void ClearCachedStylesRange(int first, int last);
    // The segments of a line, from its cached or scanned start state.
    std::vector<TLexSegment> LineSegments(int line);
    // Number of line scans the last edit needed (for tests of the rescan).
    int LastRescanCount() const { return m_lastRescan; }

    // --- word queries ---
    virtual bool IsWordDelimiter(QChar c) const;
    bool IsTokenDelimiter(QChar c) const;
    bool IsSymbolDelimiter(QChar c) const;
    QString WordAtXY(int x, int y) const;
    QString FullWordAtXY(int x, int y) const;
    QString TokenAtXY(int x, int y) const;
    // The queries at the caret first move a caret that stands past the
    // last line onto it.
    QString WordAtCursor();
    QString FullWordAtCursor();
    QString TokenAtCursor();
    int WordAtCursorPos(QString& word);
    QString WordBeforeCursor();
    QString WordTillCursor();
    // The word a completion lists entries for and replaces: on the caret
    // line, bounded by blanks, brackets, punctuation, quotes and the
    // styler's symbols (so "x:=x+na" completes "na"). Its first column, and
    // its part before the caret.
    bool IsCompletionWordDelimiter(QChar c) const { return IsTokenDelimiter(c) || IsSymbolDelimiter(c); }
    int CompletionWordStart();
    QString CompletionWordBeforeCursor();
    void SelectWordAtCursor();
    // A double click at the caret (the view placed it): on a word, the word
    // is selected and the caret goes to its end (a collapsed node shown by
    // its caption opens first); elsewhere, with folding on, the caret line
    // is trimmed with the caret at its end (AutoExpand) and its node opens.
    void DoubleClickAtCursor();

    // Called by the buffer after lines [at, at+removed) became [at, at+inserted);
    // the first `kept` of them kept their properties.
    void LinesReplaced(int at, int removed, int inserted, int kept);
    // Raw text change at (line, col): removes `removed` characters worth of the
    // given text and inserts `inserted`; recorded for the open edit. A replay
    // passes where to keep the breakpoints of the lines that go and the
    // breakpoints the lines it brings back had.
    void ReplaceText(int line, int col, const QString& removed, const QString& inserted,
                     std::vector<bool>* goneBreaks = nullptr, const std::vector<bool>* backBreaks = nullptr);
    // Text between two positions (line breaks as CR).
    QString TextRange(int y1, int x1, int y2, int x2) const;

protected:
    friend class TScrMemoStrings;
    friend class TVuvUndoList;
    friend class ScriptEditor; // the mouse extends the selection
    friend class TScrMemoSource;
    std::unique_ptr<TScrMemoStrings> m_ownLines;
    TScrMemoStrings* m_lines; // the own buffer, or the attached source's
    std::unique_ptr<TVuvUndoList> m_ownUndo;
    TScrMemoSource* m_source = nullptr;
    editor::TScrCustomMemoStyler* m_ownStyler = nullptr; // while a source lends its styler
    TScrMemoChecker* m_checker = nullptr;
    TVuvUndoList* m_activeUndo;
    const TLexVocabulary* m_vocab = nullptr;
    TLexVocabulary m_stylerVocab;
    editor::TScrCustomMemoStyler* m_styler = nullptr;
    // After m_styler or m_ownStyler changed: the stylers held are told to
    // report their destruction, the one let go (unless still held) not.
    void FollowStylers(editor::TScrCustomMemoStyler* dropped);
    // A styler held went: SyntaxStyles (or the own styler kept while a
    // source lends its own) is forgotten.
    void StylerDestroyed(editor::TScrCustomMemoStyler* styler) override;
    bool m_urlAware = true;
    bool m_caseSensitive = false;
    bool m_foldingEnabled = false;
    TWordWrapStyle m_wordWrap = editor::wwNone;
    mutable bool m_wrapValid = false;
    mutable std::vector<int> m_wrapFirst; // first display line of each line, one more at the end
    void BuildWrap() const;
    // display rows hidden by the collapsed ranges up to and including each one
    mutable std::vector<int> m_hiddenRowsAfter;
    mutable bool m_hiddenRowsValid = false;
    void EnsureRowMaps() const;
    int FirstDisplay(int line) const { return m_wordWrap == editor::wwNone ? line : m_wrapFirst[size_t(line)]; }
    int m_topSub = 0; // display line of TopLine at the top of the view
    void MoveCaretRows(int rows);
    // Moves a caret past the last line onto it; false for an empty text.
    bool CaretOnText();
    // The columns [from, to) of the caret's display row (the last row of the
    // caret line with lastRow); the whole line without word wrap.
    void CaretRowSpan(bool lastRow, int& from, int& to) const;
    bool m_blockBrackets = false;
    std::vector<TBlockDef> m_blockLines;
    int m_foldNodeCount = 0;
    // hidden line ranges of collapsed regions, outermost only, sorted
    struct HiddenRange { int Node, First, Last, HiddenBefore; };
    mutable std::vector<HiddenRange> m_hidden;
    mutable bool m_rowIndexValid = false;
    void BuildRowIndex() const;
    int SearchText(const QString& s, TFindOptions o, bool countMode);
    int SearchTextEx(const QString& s, TFindOptionsEx o, bool countMode);
    QString m_matchedText;
    void RecomputeParents();
    void InvalidateRows() { m_rowIndexValid = false; }
    TMemoClipboard* m_clipboard = nullptr;
    std::vector<int> m_bookmarks;
    std::vector<TVuvMarker> m_markers;
    int m_tabSize = 4;
    int m_uiStyle = 8;
    bool m_autoThemeAdapt = false;
    QString m_fileName;
    int m_undoLimit = 100;
    bool m_overwrite = false;
    TSelectionMode m_selectionMode = smText;
    int m_curX = 0, m_curY = 0;
    int m_prevSelX = 0, m_prevSelY = 0;
    int m_topLine = 0, m_leftCol = 0;
    int m_visibleRows = 20, m_visibleCols = 80;
    int m_maxLength = 0;
    int m_activeLine = -1;
    int m_hintDelay = 2500, m_hintInterval = 2500;
    TVuvActiveLineSettings m_activeLineSettings;
    int m_maxCachedLine = -1;
    int m_lastRescan = 0;
    int m_editDepth = 0;
    int m_updateCount = 0;
    bool m_changedInBatch = false;
    bool m_shouldCheckCodeFolding = false;
    bool m_linesCameOrWent = false; // in the edit under way (EndEdit refolds)
    bool m_letShowAutoCompletion = true;
    bool m_allowAutoHint = true; // the last key went down without Ctrl
    void AutoParameterHint();
    // A key's edits move the caret without its setters: when the key is
    // done and the caret stands elsewhere, the hint is asked for once, as the
    // setters ask for it (they leave it to the key meanwhile).
    int m_keyDepth = 0;
    struct HintOnCaretMove {
        explicit HintOnCaretMove(TScrCustomMemo* m) : memo(m), x(m->m_curX), y(m->m_curY) { ++memo->m_keyDepth; }
        ~HintOnCaretMove()
        {
            if (--memo->m_keyDepth == 0 && (memo->m_curX != x || memo->m_curY != y))
                memo->AutoParameterHint();
        }
        TScrCustomMemo* memo;
        int x, y;
    };
    std::vector<TTextChange> m_pending;

    // An edit: text changes made inside it belong to the step it records.
    struct EditScope {
        // the lines raise one change for the whole edit
        explicit EditScope(TScrCustomMemo* m) : memo(m), lines(m->m_lines)
        {
            ++memo->m_editDepth;
            lines->BeginUpdate();
        }
        ~EditScope()
        {
            memo->EndEdit();
            lines->EndUpdate();
        }
        TScrCustomMemo* memo;
        TScrMemoStrings* lines;
    };
    void EndEdit();
    void Record(TUndo* step);
    void EnsureLine();
    void PadLineTo(int y, int x);
    void SetLineText(int y, const QString& text);
    void ExtendSelection();
    bool ExtendWanted(TShiftState shift) const;
    void MarkCaretLineModified() { SetModifiedStateInt(m_curY, lmModified); }
    void Restyle(int from, int to);
    void MarkHighlights(const QString& text, std::vector<TLexSegment>& segs) const;
    void TextChanged();
    void AutoBlockEnd(QChar& key);
    void RefoldAfterClipboardEdit();
    void WordEndWork(QChar key);
};
