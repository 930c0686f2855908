#pragma once
// Widgets behind the script-form controls that Qt offers no ready widget
// for in the shape a form description gives (a splitter between aligned
// controls, a shape, a paint box, up-down arrows, a tab strip over a client
// area, the cell drawing and editing of grids, image lists), and the key
// codes of shortcuts. Used by the form layer only.
#include <QFrame>
#include <QKeySequence>
#include <QPixmap>
#include <QPointer>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <vector>

class QTabBar;
class QToolButton;

namespace formwidgets {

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
// the program sets.
class TrackBar : public QSlider {
public:
    explicit TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}
    bool manualTicks = false;
    std::vector<int> ticks;

protected:
    void paintEvent(QPaintEvent* e) override;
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
};

// Edits the texts of list and tree view items: OnEdited may change the
// new text (or refuse it by giving back the old one).
class ItemTextDelegate : public QStyledItemDelegate {
public:
    explicit ItemTextDelegate(QObject* view) : QStyledItemDelegate(view) {}
    std::function<void(const QModelIndex&, QString& text)> edited;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// The settings of a dialog component (the Qt dialog is made when it is
// executed), with its OnShow and OnClose handlers.
class DialogObject : public QObject {
public:
    explicit DialogObject(QObject* parent) : QObject(parent) {}
    std::function<void()> onShow;
    std::function<void()> onClose;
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
