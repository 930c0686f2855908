#pragma once
// Widgets behind the script-form controls that Qt offers no ready widget
// for in the shape a form description gives (a splitter between aligned
// controls, a shape, a paint box, up-down arrows, a tab strip over a client
// area, the cell drawing and editing of grids, image lists), and the key
// codes of shortcuts. Used by the form layer only.
// Their script handlers are reached through std::function members the
// form layer fills; what native code holds across them is asked of a
// formlife::Held (form_life.h).
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeySequence>
#include <QKeySequenceEdit>
#include <QListView>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <QPointer>
#include <QVariant>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QToolButton;

namespace formwidgets {

// A form's saved properties (name=value, applied after its description is
// read) and saved events (component.event=routine), kept with its window,
// where scripts reach them as the form's string lists "SaveProps" and
// "SaveEvents".
class SavedLists : public QObject {
public:
    using QObject::QObject;
    QStringList props;
    QStringList events;
    // The list of that name; nullptr for other names.
    QStringList* list(const QString& name);
};

// The helper object of type T kept as a child of the object it serves
// (an event filter, a companion widget's keeper ...); nullptr when none.
template<class T>
T* HelperOf(const QObject* o)
{
    for (QObject* child : o->children())
        if (auto* h = dynamic_cast<T*>(child))
            return h;
    return nullptr;
}

// A Qt key as the virtual-key code scripts know (VK_RETURN 13, "A" 65, F1
// 112 ...), 0 for keys without one; and back.
int VirtualKeyOf(int qtKey);
int QtKeyOf(int virtualKey);
// A shortcut value (the virtual key, plus $2000 Shift, $4000 Ctrl, $8000
// Alt) as a key sequence and back; 0 is no shortcut.
QKeySequence KeySequenceOf(int shortCut);
int ShortCutOf(const QKeySequence& keys);

// bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal,
// bsCross, bsDiagCross; psSolid, psDash, psDot, psDashDot, psDashDotDot,
// psClear, psInsideFrame.
Qt::BrushStyle BrushStyleOf(int style);
Qt::PenStyle PenStyleOf(int style);

// A bar between two aligned controls that resizes the one it follows when
// dragged (the control on the same side whose edge touches it).
class Splitter : public QFrame {
public:
    explicit Splitter(QWidget* parent);
    int minSize = 30;
    int resizeStyle = 3;   // rsNone, rsLine, rsUpdate, rsPattern
    bool autoSnap = true;
    // The splitter's alignment (alLeft ... alBottom) and how the parent
    // re-arranges its aligned controls.
    std::function<int()> align;
    std::function<void()> rearrange;
    // OnCanResize (may change the size; false refuses it) and OnMoved.
    std::function<bool(int& newSize)> canResize;
    std::function<void()> moved;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QWidget* neighbour() const;
    bool vertical() const;
    int sizeFor(const QPoint& globalPos) const;
    void apply(int size);

    QPointer<QWidget> FControl;
    QPoint FStart;
    int FStartSize = 0;
    int FMaxSize = 0;
    bool FDragging = false;
};

// A track bar whose ticks, when manual, are at its ends and at the values
// the program sets. Its least value lies left or at the top, and the keys
// step it as the platform's do: Left, Up and Page Up towards the least
// value, Right, Down and Page Down towards the greatest.
class TrackBar : public QSlider {
public:
    explicit TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}
    bool manualTicks = false;
    std::vector<int> ticks;
    void setVertical(bool vertical)
    {
        setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
        setInvertedAppearance(vertical);
    }

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// A button of a radio group. The arrow keys go from it to the group's
// next button (Right, Down) or the one before (Left, Up) in the order of
// the items, round from the last to the first, and choose that button as
// they go, whether a button was chosen or not. Tab comes into the group at
// its chosen button, or at its first when none is chosen (see
// SettleGroupTabStop).
class GroupButton : public QRadioButton {
public:
    GroupButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// Lets Tab stop at one button of the group alone: the chosen one, or the
// first that can take the focus when none is chosen.
void SettleGroupTabStop(QButtonGroup* group);

// A scroll bar stops at Tab and takes the keys as the platform's does:
// Left, Up and Page Up towards the least position, Right, Down and Page
// Down towards the greatest, Home and End to either end. It starts as the
// platform's: positions 0 to 100, each step and page one.
class ScrollBar : public QScrollBar {
public:
    explicit ScrollBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setRange(0, 100);
        setSingleStep(1);
        setPageStep(1);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A hot key edit holds one key with its modifiers: each key pressed takes
// the place of the one before at once (Backspace clears it), where Qt's
// edit would record up to four in a row.
class HotKeyEdit : public QKeySequenceEdit {
public:
    explicit HotKeyEdit(QWidget* parent) : QKeySequenceEdit(parent) {}

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A spin edit whose text takes any whole number while it is typed: once
// the typing is done (the focus leaves, Return) a number beyond the bounds
// becomes the nearest bound, and a text that is no number gives the value
// back that the edit had. The arrow keys step it; the page keys do
// nothing, as in the platform's spin edit.
class SpinEdit : public QSpinBox {
public:
    explicit SpinEdit(QWidget* parent) : QSpinBox(parent) {}
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A rectangle, square, rounded rectangle or square, ellipse or circle in a
// brush and a pen.
class Shape : public QWidget {
public:
    explicit Shape(QWidget* parent);
    int shape = 0;   // stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle
    QColor brushColor = Qt::white;
    int brushStyle = 0;
    QColor penColor = Qt::black;
    int penWidth = 1;
    int penStyle = 0;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A surface a script paints in its OnPaint handler.
class PaintBox : public QWidget {
public:
    explicit PaintBox(QWidget* parent) : QWidget(parent) {}
    std::function<void(QPainter&)> onPaint;

protected:
    void paintEvent(QPaintEvent*) override;
};

// Two arrow buttons that step a position between bounds and show it in
// the control they are associated with.
class UpDown : public QWidget {
public:
    explicit UpDown(QWidget* parent);
    int minimum = 0;
    int maximum = 100;
    int increment = 1;
    bool wrap = false;
    bool thousands = true;
    bool arrowKeys = true;
    int position() const { return FPosition; }
    // Clamped to the bounds; the associated control shows it.
    void setPosition(int value);
    bool horizontal() const { return FHorizontal; }
    void setHorizontal(bool horizontal);
    QWidget* associate() const { return FAssociate; }
    void setAssociate(QWidget* control);
    // One step up (btNext, +1) or down (btPrev, -1), as a click does.
    void step(int direction);
    // OnChanging (false keeps the position) and OnClick (btNext 0, btPrev 1).
    std::function<bool()> changing;
    std::function<void(int button)> clicked;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPosition();
    QToolButton* FUp;
    QToolButton* FDown;
    QPointer<QWidget> FAssociate;
    int FPosition = 0;
    bool FHorizontal = false;
};

// A row of tabs over a client area that holds the control's children (the
// same for every tab); the tabs' side is the tab position.
class TabStrip : public QFrame {
public:
    explicit TabStrip(QWidget* parent);
    QTabBar* bar() const { return FBar; }
    int tabPosition() const { return FPosition; }
    void setTabPosition(int position);   // tpTop, tpBottom, tpLeft, tpRight

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    QTabBar* FBar;
    int FPosition = 0;
};

// A tab bar's look: tsTabs (Qt's tabs), tsButtons (raised buttons on the
// bar's own background), tsFlatButtons (only the chosen one shows as
// pressed). Tab bars cannot wrap their tabs into several rows.
void setTabStyle(QTabBar* bar, int style);
// The tab under the mouse shows its text in the hot-track colour.
void setHotTrack(QTabBar* bar, bool on);

// Asks before a tab switch of a tab bar or page control takes effect
// (OnChanging): the switch has happened when Qt tells it, so a refused one
// is undone without a signal. A switch made by the program is not asked.
class ChangeGuard : public QObject {
public:
    // source: the object whose signal tells the switch; index: the
    // control's current index; setIndex: sets it.
    ChangeGuard(QObject* control, QObject* source, std::function<int()> index, std::function<void(int)> setIndex);
    std::function<bool()> ask;
    // Called by the control's change signal (connected first).
    void changed(int index);
    // While set, switches are the program's and are not asked.
    bool programmatic = false;

private:
    QObject* FSource;
    std::function<int()> FIndex;
    std::function<void(int)> FSetIndex;
    int FLast = -1;
    bool FBusy = false;
};

// The lines of a memo or rich edit wrap at word boundaries, and a word
// longer than a line anywhere. Qt lays out such a word (a run of text with
// no place to break a line) by measuring the rest of it again for each line
// it fills, which grows with the square of its length: a line of a million
// characters without a blank took minutes. While the text holds a run that
// long (kLongRun or more), its lines wrap anywhere, which lays it out in
// one pass: such a run is broken anywhere either way, but the words of the
// other lines may then break too. Set on the memo or rich edit (edit),
// which it watches the document of; its text set anew without such a run
// wraps at word boundaries again.
class LongRunWrap : public QObject {
public:
    static constexpr int kLongRun = 2048;
    explicit LongRunWrap(QWidget* edit);
    // The text holds a run of kLongRun characters or more with no place to
    // break a line.
    static bool HasLongRun(const QString& text);
    // Made around setting the whole text of edit (a memo or rich edit) to
    // text: its lines wrap as the text needs from the start, not laid out
    // once more when it is in.
    class Prepared {
    public:
        Prepared(QObject* edit, const QString& text);
        ~Prepared();
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;

    private:
        QPointer<LongRunWrap> FWrap;
        // The edit whose vertical scroll bar was put on for the setting
        // (see the constructor), given back its own policy after it.
        QPointer<QAbstractScrollArea> FBarOn;
        QVariant FBarsSet;
    };

private:
    void changed(int position, int added);
    void wrapAnywhere(bool on);
    QWidget* FEdit;
    bool FAnywhere = false;
    bool FPrepared = false;
};

// A grid whose fixed rows and columns stay in place while its other cells
// scroll: views of its own cells (the same items, selection and delegate)
// lie over the top and left edges of its cell area, and over their corner.
// With column (row) sizing on, dragging the line after a column (row) in
// the fixed rows (columns) sizes it. The fixed counts are the grid's
// "vornFixedCols" and "vornFixedRows" (1 when unset).
class Grid : public QTableWidget {
public:
    Grid(int rows, int columns, QWidget* parent);
    int fixedCols() const;
    int fixedRows() const;
    bool colSizing = false;
    bool rowSizing = false;
    // After the fixed counts, the default sizes, the lines or the drawing
    // changed.
    void refreshFixed();
    // Every column's (columns) or row's size, set in the views over the
    // fixed cells first: each section the grid then resizes is already of
    // that size there (else each would cost a pass over all sections).
    void setDefaultSize(bool columns, int size);
    // The number of columns, the cells' items and the rows' sizes kept.
    void setColumns(int count);
    // The areas of the views over the fixed cells (their mouse events are
    // the grid's too), the views made if not yet.
    std::vector<QWidget*> fixedSurfaces();
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The cell the user's press or key made current was refused
    // (OnSelectCell): the press (and a drag from it) selects nothing; the
    // key leaves the selection as it was.
    void refuseCell()
    {
        FPressRefused = FPressing;
        FKeyRefused = FKeying;
    }
    // Whether the current cell may not go to a cell: set by the form (a
    // fixed cell, or one OnSelectCell refuses).
    std::function<bool(int col, int row)> refuses;
    // The answer for the cell the current cell is going to: a move of the
    // user's, asked before it was made, is not asked again as it is made.
    bool refusedMove(int col, int row);
    // The cell's editor lost the focus to a press on the grid: the press
    // decides whether the edit ends (the current cell moves) or goes on.
    void editorLeftForPress(QWidget* editor);
    // Runs when a key moved the current cell (the arrows, Home and End, the
    // page keys, Tab), as a click.
    std::function<void()> cellChangedByKey;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Tab and Shift+Tab in a cell's editor: a move to a refused cell leaves
    // the editor open where it is.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    // A key's move stops at the fixed cells: Home goes to the first column
    // that is not fixed, Ctrl+Home to the first such cell, the page keys to
    // the first or last such row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;

private:
    QTableView* makeView();
    void makeViews();
    void place();
    // The sizes of the fixed columns and rows together, kept as sections
    // are resized (summing them at each resize is quadratic).
    int fixedWidth() const { return FFixedWidth; }
    int fixedHeight() const { return FFixedHeight; }
    // The column (row) whose line after it is at p of a fixed view, or -1.
    int lineAt(QTableView* view, const QPoint& p, bool columns) const;

    // Asks whether the user's move of the current cell to the cell is
    // refused, before it is made: a refused move is not made at all (the
    // current cell, its selection and its editor stay as they are).
    bool refusedAhead(const QModelIndex& to);
    // The move of the current cell a key makes (Tab and Shift+Tab only
    // where the grid moves with them), as Qt's views map the keys.
    static std::optional<CursorAction> cursorActionOf(const QKeyEvent* e, bool tabs);

    QPersistentModelIndex FAllowed;   // asked ahead and allowed
    QPointer<QWidget> FEditorLeft;
    bool FPressing = false;
    bool FPressRefused = false;
    bool FKeying = false;
    bool FKeyRefused = false;
    int FFixedWidth = 0;
    int FFixedHeight = 0;
    QTableView* FTop = nullptr;
    QTableView* FLeft = nullptr;
    QTableView* FCorner = nullptr;
    int FSizing = -1;   // the column or row being sized
    bool FSizingColumn = false;
    int FSizingStart = 0;
    int FSizingFrom = 0;
};

// Paints and edits the cells of a grid (a QTableWidget): fixed cells in
// the fixed colour, not editable; OnDrawCell after (or instead of) the
// default drawing; OnGetEditText and OnSetEditText around the cell editor.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(QObject* grid);
    // state: gdSelected 1, gdFocused 2, gdFixed 4.
    std::function<void(QPainter*, const QRect&, int col, int row, int state)> drawCell;
    std::function<void(int col, int row, QString& text)> getEditText;
    std::function<void(int col, int row, const QString& text)> setEditText;
    // OnSelectCell: false keeps the current cell where it was.
    std::function<bool(int col, int row)> selectCell;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

// A list box. In a virtual style it holds only a number of items, whose
// texts it asks for (OnData) each time it needs one, and typing finds an
// item through OnDataFind alone.
class ListBox : public QListWidget {
public:
    explicit ListBox(QWidget* parent) : QListWidget(parent) {}
    // The items go while the handlers they ask are still there.
    ~ListBox() override { clear(); }
    bool isVirtual() const { return FVirtual; }
    // Leaving or entering a virtual style drops the items.
    void setVirtual(bool on);
    // The number of a virtual list's items.
    void setVirtualCount(int count);
    // The text of a virtual list's item (empty without OnData, and while
    // OnData runs: a handler reading the list's items does not recurse).
    QString virtualText(int index) const;
    std::function<void(int index, QString& text)> data;
    // The index of the item a typed text finds, -1 for none.
    std::function<int(const QString& text)> dataFind;
    void keyboardSearch(const QString& search) override;
    // Runs when a key moved the current item or changed the selection (the
    // arrows, Home and End, the page keys, a typed letter), as a click.
    std::function<void()> selectedByKey;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The focus coming chooses no item where none was chosen (Qt would make
    // the first one current, which is the list's ItemIndex).
    void focusInEvent(QFocusEvent* event) override;

private:
    bool FVirtual = false;
    mutable bool FAsking = false;
    QString FSearch;
    QElapsedTimer FTyped;
};

// Draws the items of an owner-drawn list box or combo box (and the face of
// the combo box, with odComboBoxEdit) through OnDrawItem, on the rectangle
// and with the state of each item; the heights of a variable style come
// from OnMeasureItem, the others' from the item height. Without a handler
// an item shows its text, as by default.
class OwnerDraw : public QStyledItemDelegate {
public:
    // For the list widget or combo box; it draws once it is active.
    explicit OwnerDraw(QWidget* control);
    // Active: the control's delegate (and a combo box's face); inactive:
    // the control draws as Qt does, the handlers kept.
    void setActive(bool active);
    bool active() const { return FActive; }
    bool variable = false;
    int itemHeight = 13;
    // state: odSelected 1, odDisabled 4, odChecked 8, odFocused 16,
    // odComboBoxEdit 4096.
    std::function<void(QPainter*, const QRect&, int index, int state)> drawItem;
    // Given the item height; gives the item's.
    std::function<int(int index, int height)> measureItem;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Heights are asked again after the items change; refresh lays the
    // items out again too.
    void forgetHeights() { FHeights.clear(); }
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawDefault(QPainter* painter, const QRect& rect, const QString& text, int state, const QPalette& palette) const;
    QWidget* FControl;
    bool FActive = false;
    mutable std::vector<int> FHeights;
};

// Paints the owner-drawn panels of a status bar (the labels it watches):
// the panel's frame, then OnDrawPanel with the panel's rectangle in the
// bar. A label's panel index is its "vornPanelIndex".
class PanelDrawer : public QObject {
public:
    explicit PanelDrawer(QObject* bar) : QObject(bar) {}
    std::function<void(QPainter*, const QRect&, int panel)> drawPanel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class ViewWidget;

// The items of a list view in an icon style (vsIcon: Qt's icon mode, large
// images; vsSmallIcon: small images in rows; vsList: in columns), over the
// view: the same items, selection and drawing.
class IconPane : public QListView {
public:
    explicit IconPane(ViewWidget* view);
    ViewWidget* view() const { return FView; }
    bool large = false;

protected:
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    ViewWidget* FView;
};

// An item (a node) of a list or tree view. Its texts after the first (a
// list view item's sub-items, shown in the view's columns after the
// first) are one list of their own: a sub-item added, inserted or deleted
// changes that list, not the text of each column after it.
class ViewItem : public QTreeWidgetItem {
public:
    explicit ViewItem(const QString& text);
    ~ViewItem() override;
    // The items of all views.
    static qint64 Live();
    QVariant data(int column, int role) const override;
    // A text of a column after the first sets that sub-item (a text past
    // the last adds empty ones before it; an empty one there adds none).
    void setData(int column, int role, const QVariant& value) override;
    const QStringList& subItems() const { return FSubItems; }
    // Changes the sub-items, and has the view show the item again.
    template<class Change>
    void changeSubItems(Change change)
    {
        change(FSubItems);
        shown();
    }

private:
    void shown();
    QStringList FSubItems;
};

// The widget of list and tree views. Without the focus, a view that hides
// its selection shows none; with hot tracking, the item under the mouse
// shows underlined in the hot-track colour; a tree may draw dotted lines
// from each node to its parent and siblings. A list view in an icon style
// shows its items in its icon pane.
class ViewWidget : public QTreeWidget {
public:
    explicit ViewWidget(QWidget* parent);
    // The pane goes while the model and selection it shows are still there.
    ~ViewWidget() override;
    // An item's text is being edited in place.
    bool editing() const { return state() == EditingState; }
    bool hideSelection = true;
    bool showLines = true;
    // A list view's (else a tree's).
    bool list = false;
    void setHotTrack(bool on);
    // How hot tracking marks items: htHandPoint 1 (a pointing hand over
    // the items), htUnderlineCold 2 (the other items underlined),
    // htUnderlineHot 4 (the hot item underlined). Trees always underline
    // the hot node; a list view only as its HotTrackStyles say.
    int hotStyles = 4;
    void setHotStyles(int styles);
    // The item under the mouse (hot tracking): from the view or its pane.
    void hoverAt(QWidget* surface, const QModelIndex& index);
    // Gives an item's look the hot-track marks.
    void markHot(QStyleOptionViewItem& look, const QModelIndex& index) const;
    // vsIcon 0, vsSmallIcon 1, vsList 2 in the pane; vsReport 3 (and
    // trees) in the view itself.
    void setViewStyle(int style);
    IconPane* iconPane() const { return FPane; }
    // The pane takes the view's selection mode and edit triggers.
    void syncPane();
    // A list view's large image of an image index (vsIcon), and the size
    // of its large images.
    std::function<QIcon(int index)> largeImage;
    std::function<QSize()> largeSize;
    // The palette for drawing items: without the selection's colours while
    // the selection is hidden.
    QPalette itemPalette(const QPalette& palette, bool focused) const;
    // The script's OnDeletion (told of each item the script deletes, before
    // it goes) and OnCompare (the order of two items, below 0, 0 or above,
    // given the data of the sort; false while no routine is bound to it).
    std::function<void(QTreeWidgetItem*)> deletion;
    std::function<bool(QTreeWidgetItem* a, QTreeWidgetItem* b, int data, int& order)> compare;
    // Set while the items are sorted or deleted: the handlers the script
    // runs then may not add or delete items.
    bool changing = false;
    // Every item (node), in the order shown when all are expanded: kept
    // until items are added, removed or moved (reading them by index one
    // after another would gather them all each time).
    const std::vector<QTreeWidgetItem*>& allItems() const;
    // The item's texts have changed: the view shows its row again.
    void rowChanged(QTreeWidgetItem* item);
    // The focus came where no item was current, and Qt made the first one
    // current: a list view keeps none (its ItemIndex stays -1, Down then
    // chooses the first); a tree has that node chosen, shown so.
    void chooseNoneOnFocus();

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool FHotTrack = false;
    IconPane* FPane = nullptr;
    QPersistentModelIndex FHot;
    mutable std::vector<QTreeWidgetItem*> FAllItems;
    mutable bool FAllKnown = false;
};

// Edits the texts of list and tree view items: OnEdited may change the
// new text (or refuse it by giving back the old one).
// Before an item's cell is drawn, OnCustomDrawItem (column 0) or
// OnCustomDrawSubItem may change the font, text colour and background it
// is drawn with (look), or draw it itself (false: no default drawing).
// The staged handlers (OnAdvancedCustomDrawItem ...) run then too, with
// cdPrePaint, and again with cdPostPaint after the cell is drawn.
class ItemTextDelegate : public QStyledItemDelegate {
public:
    explicit ItemTextDelegate(QObject* view) : QStyledItemDelegate(view) {}
    std::function<void(const QModelIndex&, QString& text)> edited;
    // state: cdsSelected 1, cdsDisabled 4, cdsChecked 8, cdsFocused 16.
    using CustomDraw = std::function<bool(QPainter*, const QModelIndex&, int state, QStyleOptionViewItem& look)>;
    CustomDraw customDrawItem;
    CustomDraw customDrawSubItem;
    // stage: cdPrePaint 0, cdPostPaint 1. images: false draws the cell
    // without its image.
    using StagedDraw = std::function<bool(QPainter*, const QModelIndex&, int state, int stage, QStyleOptionViewItem& look,
                                          bool& images)>;
    StagedDraw stagedDrawItem;
    StagedDraw stagedDrawSubItem;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // In an icon pane of large icons: the item's large image.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    mutable bool FNoImages = false;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// The settings of a dialog component (the Qt dialog is made when it is
// executed), with its OnShow and OnClose handlers; a find or replace
// dialog's also OnFind and OnReplace, and its window while it lives.
class DialogObject : public QObject {
public:
    explicit DialogObject(QObject* parent) : QObject(parent) {}
    ~DialogObject() override { delete window; }
    std::function<void()> onShow;
    std::function<void()> onClose;
    std::function<void()> onFind;
    std::function<void()> onReplace;
    // A standard action's dialog: before it shows, and its outcome.
    std::function<void()> onBeforeExecute;
    std::function<void()> onAccept;
    std::function<void()> onCancel;
    QPointer<QWidget> window;
};

// The editor a widget of the window is or belongs to (a line edit, a
// combo box's edit, a plain or rich text edit); nullptr for others.
QWidget* EditorOf(QWidget* focus, const QWidget* window);
// Finding in an editor (a line edit, a plain or rich text edit): the next
// match of text after the selection (before it, upwards), selected; false
// when there is none.
bool FindInEditor(QWidget* editor, const QString& text, bool down, bool matchCase, bool wholeWord);
// The selection replaced with text when it is a match of find.
void ReplaceSelection(QWidget* editor, const QString& find, const QString& text, bool matchCase, bool wholeWord);
// Every match replaced, from the start; how many.
int ReplaceAllInEditor(QWidget* editor, const QString& find, const QString& text, bool matchCase, bool wholeWord);

// The window of a find or replace dialog, non-modal: the text to find (and
// to replace it with), whole word, case and (finding only) the direction,
// and the buttons that ask for the next match, a replacement, all of them,
// or close it. What the buttons do is the owner's.
class FindWindow : public QDialog {
public:
    enum Action { FindNext, Replace, ReplaceAll };
    FindWindow(QWidget* parent, bool replace);
    QLineEdit* findText;
    QLineEdit* replaceText = nullptr;
    QCheckBox* wholeWord;
    QCheckBox* matchCase;
    QGroupBox* direction = nullptr;
    QRadioButton* up = nullptr;
    QRadioButton* down = nullptr;
    std::function<void(Action)> act;
    // After the window closed (Cancel, Escape, its close button).
    std::function<void()> closed;

protected:
    void done(int result) override;
};

// A standard edit action: it cuts, copies, pastes, selects all, undoes or
// deletes in the editor that has the focus in its window (a line edit, a
// combo box's edit, a plain or rich text edit), and is enabled only while
// that editor can. With its "vornOwnClick" set (OnExecute bound) the
// action does not edit.
class EditAction : public QObject {
public:
    enum Operation { Cut, Copy, Paste, SelectAll, Undo, Delete };
    EditAction(QAction* action, QWidget* window, Operation operation);

private:
    QWidget* target() const;
    void perform();
    void update();
    void watch(QWidget* editor);
    QAction* FAction;
    QPointer<QWidget> FWindow;
    Operation FOperation;
    QPointer<QWidget> FWatched;
    std::vector<QMetaObject::Connection> FConnections;
};

// The images of an image list: each of the list's size, in order.
class ImageList : public QObject {
public:
    explicit ImageList(QObject* parent) : QObject(parent) {}
    int width = 16;
    int height = 16;
    std::vector<QPixmap> images;
    // An empty icon for an index without an image.
    QIcon icon(int index) const;
};

// The images of an image list's stream as form descriptions hold it (the
// "IL" header, then the images' bitmap and, for a masked list, the mask
// bitmap); EConvertError "Invalid property value" when it is not one.
std::vector<QPixmap> ImagesOfStream(const QByteArray& data, int& width, int& height);

} // namespace formwidgets
