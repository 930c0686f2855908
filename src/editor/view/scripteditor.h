#pragma once
// The editor widget: paints the toolkit-free editor model, turns keys and the
// mouse into model operations, and shows the gutter, fold boxes, completion
// popup and parameter hints. The model does all text work.
#include "editor/model/memo.h"
#include "editor/view/stylers.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QTimer;
class QMimeData;

namespace editor {
class CompletionPopup;
class ParameterHintWindow;
}

class ScriptEditor : public QAbstractScrollArea, public editor::IScrStyle, public editor::IScrTones {
public:
    explicit ScriptEditor(QWidget* parent = nullptr);
    // An editor over a model of the host's (a subclass that answers the
    // editor's virtual questions its own way).
    explicit ScriptEditor(std::unique_ptr<TScrCustomMemo> memo, QWidget* parent = nullptr);
    ~ScriptEditor() override;

    TScrCustomMemo& Memo() { return *m_memo; }
    const TScrCustomMemo& Memo() const { return *m_memo; }

    // A form styler's style (the model's colour preset of that ordinal) and
    // colour tones: the background and text colours from the Background
    // tone, the gutter's from the Selected one.
    void SetComponentStyle(editor::TScrStyle style) override;
    void SetComponentTones(const editor::TColorTones& tones) override { SetColorTones(tones); }
    void SetColorTones(const editor::TColorTones& tones);
    // The mouse cursor over the text (the arrow shows outside it and over a
    // selection that can be dragged, the hand over a link).
    Qt::CursorShape Cursor = Qt::IBeamCursor;
    // Behaves as focused without the focus (IsFocused).
    bool AlwaysFocus = false;
    bool IsFocused() const { return hasFocus() || AlwaysFocus; }
    // Text with sub-pixel smoothing (off: grey smoothing only).
    bool ClearType = true;
    // Settings and colours of another editor (Assign of the model) and the font.
    void Assign(const ScriptEditor& source);
    // Applies the model's font: the family as the system resolves it when its
    // glyphs share one advance, else the system's fixed font.
    void UpdateFont();
    // Colours from the widget style's palette when a style is active; else,
    // with forceDefaults, the system colours.
    void ApplyStyleColors(bool forceDefaults);
    const QFont& EditorFont() const { return m_font; }
    // The font's own advance, fractions included: glyphs, caret, clicks,
    // selection and margin all stand on this grid.
    qreal CharWidth() const { return m_cellW; }
    int CharHeight() const { return m_cellH; }
    // Screen logical DPI / 96, never 0.
    double DPIFactor() const;

    // --- geometry (viewport pixels) ---
    QRect GutterRect() const;
    QRect FoldColumnRect() const;
    QRect TextRect() const;
    // The cell under a point relative to the text area (column, row); negative
    // left of or above it.
    QPoint CellAtPoint(QPoint pt) const;
    void MouseToCursor(int x, int y, int& cursorX, int& cursorY) const
    {
        const QPoint c = CellAtPoint({x, y});
        cursorX = c.x();
        cursorY = c.y();
    }
    // Top-left pixel of a view-relative cell (its left edge rounded).
    QPoint CellToPoint(int col, int row) const;
    // The absolute line under a point, -1 when there is none.
    int CharFromPos(QPoint pt) const;
    int VisibleRows() const;
    int VisibleColumns() const;

    // Model changed outside the widget: scroll bars and repaint follow.
    void Refresh();
    // The caret put back through its rules, then Refresh.
    void RefreshMemo();

    // --- gutter appearance the model keeps no value for ---
    editor::TColor ModifiedColor = editor::clYellow;
    editor::TColor ModifiedColorBkg = editor::clLime;
    int LineNumberAt = 1;
    // The images of the line markers, by a marker's image index.
    QList<QPixmap> MarkerImageList;
    // The glyph of a bookmarked line (the built-in one at first).
    QPixmap BookmarkGlyph;
    // Folding glyphs in place of the plus and minus boxes: ExpandGlyph on a
    // collapsed node, CollapsedGlyph on an expanded one (null: the boxes).
    QPixmap ExpandGlyph, CollapsedGlyph;
    // The gutter's painted width: the set width, widened so that the marks
    // and the widest line number fit side by side.
    int EffectiveGutterWidth() const;

    // --- events of the widget ---
    std::function<void(int line)> OnGutterClick, OnGutterRightClick;
    // A double click in the gutter, on a line of the text.
    std::function<void(int line)> OnGutterDblClick;
    // Set, the host paints each gutter row's marks (the gutter's ground and
    // border are painted already): lineNo is the row's visible line index
    // (VisIndexToLineIndex gives the line), rct the row's gutter rectangle.
    std::function<void(QPainter& p, int lineNo, const QRect& rct)> OnGutterDraw;
    // After everything else is painted (before the caret).
    std::function<void(QPainter& p)> OnAfterPaint;
    // The built-in context menu before it pops up: the cell under the mouse
    // (counted from the first visible cell) and the menu, which the host may
    // change. An action the host added goes to OnCustomContextMenuClick.
    std::function<void(int curX, int curY, QMenu* menu)> OnCustomizeContextMenu;
    std::function<void(QAction* action)> OnCustomContextMenuClick;
    // The glyphs of the built-in menu: cut, copy, paste, undo, redo.
    QList<QPixmap> ContextMenuImages;
    // Files dropped from other programs are loaded, the last one staying,
    // unless OnFileDrop clears defaultHandler (OleDropTarget's odtFile,
    // when set, takes file drops instead).
    bool AcceptFiles = false;
    std::function<void(const QString& fileName, bool& defaultHandler)> OnFileDrop;
    // While the vertical thumb is dragged, a hint shows the row at the top
    // ("Row: 42"); OnScrollHint may change its text.
    bool ScrollHint = false;
    std::function<void(int row, QString& hint)> OnScrollHint;
    QLabel* ScrollHintWindow() const { return m_scrollHint; }
    std::function<void(const QString& text, bool copy)> OnOleTextDragged;
    // Opens an address; the default hands it to the desktop.
    std::function<void(const QString& url)> UrlOpener;
    // The background of a line (clNone: the editor's own).
    std::function<void(int line, editor::TColor& color)> OnLineBkColor;

    // --- drag and drop ---
    bool DragCaret = true;
    bool DragAutomatic = true;      // the selection can be dragged
    bool OleDropSource = false;     // the drag leaves as a system drag (other programs)
    bool AllowRTFDragDrop = false;
    enum TOleDropTargetType : unsigned { odtFile = 1, odtText = 2 };
    unsigned OleDropTarget = 0;     // what is taken from other programs
    std::function<void(int col, int line, QString& text, bool& allow)> OnOleDropText;
    std::function<void(int col, int line, const QString& file, bool& allow)> OnOleDropFile;
    // Runs a drag of the selection (default: a QDrag); returns the action taken.
    std::function<Qt::DropAction(QMimeData* data, Qt::DropActions allowed)> DragRunner;
    // Moves (or with copy, copies) the selection to the cell under a point as
    // one undo step.
    void DropSelection(QPoint pt, bool copy);
    // Inserts text at the cell under a point.
    void DropText(QPoint pt, const QString& text);
    // Loads the first local file of the list; false when none could be read.
    bool DropFiles(QPoint pt, const QStringList& localFiles);

    // --- clipboard ---
    bool CanPaste() const;
    QMenu* CreateContextMenu();

    // --- completion and hints ---
    QTimer* CompletionTimer() const { return m_completionTimer; }
    QTimer* HintTimer() const { return m_hintTimer; }
    editor::CompletionPopup* Popup() const { return m_popup; }
    editor::ParameterHintWindow* HintWindow() const { return m_hintWin; }
    void ShowAutoCompletion(bool dot, int dotX, int dotY);
    // The images of the completion list's kinds (variable, property, event,
    // procedure, method); empty: the built-in ones.
    const QList<QPixmap>& AutoCompletionListImages() const { return m_completionImages; }
    void SetAutoCompletionListImages(const QList<QPixmap>& images);
    void ShowParameterHint();
    void HideHint();
    // Closes the popup; an open popup raises OnCancelAutoCompletion.
    void CancelCompletion();
    // Closes the popup without the event (Tab, Escape, an empty filter).
    void HideCompletion();

    // --- printing ---
    int PrintPageCount(QPrinter& printer);
    // Pages of a given size on a device (its font metrics), and one of them
    // drawn on a painter.
    int NumberOfPages(QPaintDevice* device, int pageWidth, int pageHeight);
    void PrintToCanvas(QPainter& p, int pageWidth, int pageHeight, int pageNr);
    bool Print(QPrinter& printer);
    bool PrintPages(QPrinter& printer, int fromPage, int toPage);
    bool PrintSelection(QPrinter& printer);
    // Draws one page of the lines first..last on any painter of the given size.
    void PrintSink(QPainter& p, int pageWidth, int pageHeight, int pageNr, int first, int last);

    // Paints the visible rows onto a painter (the widget's paint uses it).
    void PaintContents(QPainter& p, const QRect& area);
    // The default marks of one gutter row (what OnGutterDraw replaces).
    void DrawGutterLine(QPainter& p, int lineNo, const QRect& rct);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    friend class EditorClipboard;
    // The caret timer's interval from the platform's flash time (0: no blink).
    void applyCursorFlashTime();
    void updateCaretCell();
    std::unique_ptr<TScrCustomMemo> m_memo;
    std::unique_ptr<TMemoClipboard> m_clipboard;
    std::unique_ptr<editor::TColorResolver> m_resolver;
    QFont m_font, m_gutterFont;
    qreal m_cellW = 8;
    int m_cellH = 16;
    bool m_syncing = false;
    bool m_caretOn = true;
    QTimer* m_caretTimer = nullptr;
    QTimer* m_completionTimer = nullptr;
    QTimer* m_hintTimer = nullptr;
    editor::CompletionPopup* m_popup = nullptr;
    QList<QPixmap> m_completionImages;
    editor::ParameterHintWindow* m_hintWin = nullptr;
    QLabel* m_scrollHint = nullptr;
    // completion state
    bool m_complDot = false;
    // the list was asked for (Ctrl+Space), not opened by the pause after a
    // start token; the pause's timer is opening it
    bool m_complAsked = true, m_openingByPause = false;
    int m_complDotX = 0, m_complDotY = 0;
    // the text cell the open list stands under (where it opened)
    int m_complAnchorX = 0, m_complAnchorY = 0;
    editor::TCompletionList m_complCandidates;
    bool m_hintPending = false; // a caret move asked for the parameter hint
    int m_hintLine = -1;        // the line the parameter hint was shown for
    // mouse state
    bool m_leftButtonDown = false, m_selButtonDown = false, m_selClick = false, m_dragging = false;
    QPoint m_pressPos;
    QPoint m_dragPos{-1, -1}; // cell of the drawn drag caret; y -1 when none
    bool m_internalDrag = false;

    int gutterWidth() const;
    int foldWidth() const;
    int textLeft() const;
    int visTop() const;
    int rowOfLine(int line) const;
    int lineOfRow(int row) const;
    // The line and column of a view-relative cell (column limited to its row).
    int cellLine(QPoint cell, int& col) const;
    int numberRightEdge() const;
    // The view-relative cell (column, row) of a column of a line.
    QPoint viewCell(int col, int line) const;
    int m_gutterCharW = 8;
    QPoint m_wheelRest; // wheel angles and pixels not yet scrolled
    QPoint m_pixelRest;
    void syncScrollBars();
    void layoutViewport();
    void afterModelChange();
    void applyBorder();
    editor::TColor m_borderColor = editor::clNone; // the border colour painted last
    void placeCursorAtMouse(QPoint pt, bool leftPress, Qt::KeyboardModifiers mods, Qt::MouseButton button);
    bool selectionContains(int pos) const;
    void paintGutter(QPainter& p, const QRect& area);
    // Printing any text (this editor's, or the selected part of it) in this
    // editor's font.
    void printPage(TScrCustomMemo& m, QPainter& p, int pageWidth, int pageHeight, int pageNr, int first, int last);
    bool printMemo(TScrCustomMemo& m, QPrinter& printer, int fromPage, int toPage);
    void paintLine(QPainter& p, int row, int line, const std::vector<editor::TTextSegment>& segs, int fromCol,
                   int toCol, const QRect& area);
    void paintFoldColumn(QPainter& p, int rows);
    // The viewport x of the right margin line, -1 when none is drawn.
    int rightMarginX() const;
    // Draws a run of cells from x on: at once when the font's glyphs keep to
    // the grid, else each character at its own cell.
    void drawCells(QPainter& p, qreal x, int baseline, const QString& text) const;
    QString urlAtPoint(QPoint pt) const;
    void completionTimeout();
    void keepHintClearOfList();
    // The word typed since the list opened, or before the caret; false when
    // the start token of a list opened by it was erased.
    bool completionToken(QString& token);
    void refilterCompletion();
    bool typedWholeName();
    // True when brackets were put in.
    bool acceptCompletion(bool addBrackets);
    bool handlePopupKey(QKeyEvent* e);
    void startSelectionDrag();
    QMimeData* selectionMimeData();
    void dropCell(QPoint pt, int& x, int& y) const;
    void drawDragCaretAt(QPoint pt, bool leave);
    void sendKey(int vkKey, TShiftState shift, QChar ch, bool hasChar);
    void showScrollHint(int value);
    bool takesFileDrops(const QMimeData* d) const;
    // Whether a drag of this data may drop here: the editor's own drag,
    // text for a text drop target, a file for a file drop target, files to
    // load.
    bool acceptsDrag(const QMimeData* d) const;
    void dropFilesToLoad(const QMimeData* d);
};
