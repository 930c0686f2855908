// The widgets of form_widgets.h: splitters, shapes, paint boxes, up-down
// arrows, tab strips, the cell drawing and editing of grids, list and tree
// view widgets, virtual lists, image lists, shortcut keys. Their script
// handlers are reached through std::function members the form layer fills;
// native code here that goes on after calling one asks a formlife::Held
// first (form_life.h).
#include "engine/forms/form_widgets.h"
#include "engine/forms/form_life.h"
#include "platform/rtl/exceptions.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

namespace formwidgets {

namespace {

// Shared refusal for shortcut numbers and image streams. Being noreturn, it lets the code after a
// failed check rely on the checked condition without an else branch.
[[noreturn]] void invalidValue() { throw EConvertError(QStringLiteral("Invalid property value")); }

// The side a control is aligned to, kept as a dynamic property: 1 top, 2 bottom, 3 left, 4 right.
// A widget without the property gives 0, since an invalid variant converts to 0, and so matches
// none of the four sides.
int alignOf(const QWidget* w) { return w->property("vornAlign").toInt(); }

} // namespace

// ---------------------------------------------------------------------------
// Keys

int VirtualKeyOf(int key)
{
    // Qt numbers its digit and letter keys by their upper case characters, which are the virtual
    // key codes too, so these pass unchanged.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    // Qt's function keys are consecutive, so the distance from F1 carries over: F5 becomes 112 + 4
    // = 116, and F24 ends the range at 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    // Qt reports Shift+Tab as Backtab. Both become 9, and the shift is told by the modifiers
    // alone.
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    // Other keys below 128 go through as their character code. Larger ones give 0, which
    // ShortCutOf takes as a key no shortcut number can hold.
    default: return key < 128 ? key : 0;
    }
}

int QtKeyOf(int vk)
{
    // The way back from VirtualKeyOf, for keys that can stand in a shortcut. The codes of Shift,
    // Ctrl, Alt and Caps Lock have no entry here and give 0, so a modifier can't be the key of a
    // shortcut.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    if (vk >= 112 && vk <= 135)
        return Qt::Key_F1 + (vk - 112);
    switch (vk) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 19: return Qt::Key_Pause;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    default: return 0;
    }
}

// A shortcut number holds the virtual key in its low byte and these flags above it. Ctrl+C is
// 0x4000 + 67 = 16451.
constexpr int scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

QKeySequence KeySequenceOf(int shortCut)
{
    // Zero means no shortcut and must be let out before the key check below, which would refuse it
    // because its low byte names no key.
    if (shortCut == 0)
        return QKeySequence();
    // The number has to fit 16 bits. One outside raises instead of being cut down to some other
    // shortcut.
    if (shortCut < 0 || shortCut > 0xFFFF)
        invalidValue();
    // A number whose low byte is no known key raises: 0x4000 alone, Ctrl without a key, is refused
    // here.
    const int key = QtKeyOf(shortCut & 0xFF);
    if (key == 0)
        invalidValue();
    Qt::KeyboardModifiers mods;
    if (shortCut & scShift)
        mods |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        mods |= Qt::ControlModifier;
    if (shortCut & scAlt)
        mods |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

int ShortCutOf(const QKeySequence& keys)
{
    if (keys.isEmpty())
        return 0;
    // Just the first chord counts, because the number has room for one: "Ctrl+K, Ctrl+C" gives
    // Ctrl+K, 0x4000 + 75 = 16459. The Meta modifier has no flag and is dropped below.
    const QKeyCombination c = keys[0];
    const int vk = VirtualKeyOf(c.key());
    if (vk == 0)
        return 0;
    const Qt::KeyboardModifiers mods = c.keyboardModifiers();
    return vk | (mods & Qt::ShiftModifier ? scShift : 0) | (mods & Qt::ControlModifier ? scCtrl : 0)
           | (mods & Qt::AltModifier ? scAlt : 0);
}

// ---------------------------------------------------------------------------
// Brushes and pens

Qt::BrushStyle BrushStyleOf(int style)
{
    // Indexed by the style number, so the order of the entries is part of the contract. Number 1
    // is the hollow brush; a number outside 0 to 7 falls back to solid.
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return style >= 0 && style < int(std::size(styles)) ? styles[style] : Qt::SolidPattern;
}

Qt::PenStyle PenStyleOf(int style)
{
    // Indexed by the style number like the brushes. Number 5 draws no line at all, 6 draws a solid
    // one, and so does a number outside the table.
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
    return style >= 0 && style < int(std::size(styles)) ? styles[style] : Qt::SolidLine;
}

// ---------------------------------------------------------------------------
// Splitter

Splitter::Splitter(QWidget* parent) : QFrame(parent) {}

bool Splitter::vertical() const
{
    // Without an align callback the splitter counts as left aligned (3). The functions neighbour
    // and sizeFor assume the same; a different default in one of them would make the drag's axis,
    // its sign and the resized control disagree.
    const int a = align ? align() : 3;
    return a == 1 || a == 2;   // alTop, alBottom: a horizontal bar moved up and down
}

// Finds the control a drag resizes: the direct sibling with the splitter's own alignment whose
// edge touches the splitter. The fit must be exact, so a gap of one pixel gives null and
// mousePressEvent then starts no drag.
QWidget* Splitter::neighbour() const
{
    QWidget* parent = parentWidget();
    const int a = align ? align() : 3;
    if (!parent || a < 1 || a > 4)
        return nullptr;
    const QRect me = geometry();
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden siblings keep their old geometry and could seem to touch the splitter; windows
        // owned by the parent are among its children too but take no part in the layout.
        if (w == this || w->isHidden() || w->isWindow() || alignOf(w) != a)
            continue;
        // QRect::right() and bottom() name the last pixel inside, hence the + 1: a control at x 0
        // and 100 wide has right() 99 and touches a splitter at x 100.
        const QRect g = w->geometry();
        if ((a == 3 && g.right() + 1 == me.left()) || (a == 4 && g.left() == me.right() + 1)
            || (a == 1 && g.bottom() + 1 == me.top()) || (a == 2 && g.top() == me.bottom() + 1))
            return w;
    }
    return nullptr;
}

void Splitter::mousePressEvent(QMouseEvent* e)
{
    // Resize style 0 switches dragging off. Whatever the reason no control is found, the press
    // goes on as a plain frame's press.
    FControl = e->button() == Qt::LeftButton && resizeStyle != 0 ? neighbour() : nullptr;
    if (!FControl) {
        QFrame::mousePressEvent(e);
        return;
    }
    FDragging = true;
    // Global coordinates, since the splitter itself may move under the mouse while the controls
    // follow the drag, which would shift local ones.
    FStart = e->globalPosition().toPoint();
    FStartSize = vertical() ? FControl->height() : FControl->width();
    // The space the other aligned controls leave stays at least minSize.
    int taken = 0;
    // Adds up what the visible controls aligned along the drag's axis take, the resized one
    // included. That is why its starting size is added back in the limit below.
    for (QWidget* w : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int a = alignOf(w);
        if (w->isHidden() || w->isWindow())
            continue;
        if (vertical() ? (a == 1 || a == 2) : (a == 3 || a == 4))
            taken += vertical() ? w->height() : w->width();
    }
    const QRect area = parentWidget()->contentsRect();
    const int free = (vertical() ? area.height() : area.width()) - taken;
    // With a 400 pixel area, 105 of it taken, a control 100 wide and minSize 30, the free space is
    // 295 and the limit 100 + 295 - 30 = 365, which leaves 30 for the rest.
    FMaxSize = std::max(FStartSize + free - minSize, 0);
}

// The size the resized control would have with the mouse at this place, always counted from the
// press and not from the last move, so rounding and snapping never add up over a drag.
int Splitter::sizeFor(const QPoint& globalPos) const
{
    const int a = align ? align() : 3;
    const QPoint d = globalPos - FStart;
    const int delta = vertical() ? d.y() : d.x();
    // A control at the top or left grows as the mouse moves on; one at the bottom or right grows
    // as it moves back. A right aligned control 100 wide becomes 120 when the mouse goes 20 pixels
    // left.
    int size = FStartSize + ((a == 1 || a == 3) ? delta : -delta);
    // Below the minimum the size sticks to it, or with autoSnap drops to 0 under half of it: with
    // minSize 30, 14 closes the control and 15 gives 30. FMaxSize still wins when there is less
    // room than the minimum.
    if (size < minSize)
        size = autoSnap && size < minSize / 2 ? 0 : std::min(minSize, FMaxSize);
    return std::clamp(size, 0, std::max(FMaxSize, 0));
}

// Gives the control its new size along the drag's axis. A refusal by canResize leaves everything
// as it was; otherwise rearrange runs after the resize, so that it sees the new size.
void Splitter::apply(int size)
{
    if (!FControl)
        return;
    if (canResize && !canResize(size))
        return;
    if (vertical())
        FControl->resize(FControl->width(), std::max(size, 0));
    else
        FControl->resize(std::max(size, 0), FControl->height());
    if (rearrange)
        rearrange();
}

void Splitter::mouseMoveEvent(QMouseEvent* e)
{
    if (FDragging && resizeStyle == 2)   // rsUpdate: the controls follow the mouse
        apply(sizeFor(e->globalPosition().toPoint()));
    QFrame::mouseMoveEvent(e);
}

void Splitter::mouseReleaseEvent(QMouseEvent* e)
{
    if (!FDragging || e->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(e);
        return;
    }
    FDragging = false;
    const int size = sizeFor(e->globalPosition().toPoint());
    const int before = FControl ? (vertical() ? FControl->height() : FControl->width()) : -1;
    // While the controls follow the mouse, the last move has usually applied this very size, and
    // canResize and rearrange need not run a second time. The other resize styles have changed
    // nothing yet and apply it here.
    if (resizeStyle != 2 || size != before)
        apply(size);
    // The control's real size is compared with the size at the press. A refused resize, or a drag
    // that came back to its start, is therefore not reported as a move.
    if (FControl && moved && (vertical() ? FControl->height() : FControl->width()) != FStartSize)
        moved();
    FControl = nullptr;
}

// ---------------------------------------------------------------------------
// Track bar

namespace {

// The step a key makes on the platform's track bar or scroll bar
// (SliderNoAction: Qt's way).
QAbstractSlider::SliderAction platformStep(const QKeyEvent* e)
{
    // Keys with a modifier stay Qt's. The keypad flag is let through, as the arrows of the keypad
    // carry it.
    if (e->modifiers() & ~Qt::KeypadModifier)
        return QAbstractSlider::SliderNoAction;
    switch (e->key()) {
    // Up and Page Up lower the value and Down and Page Down raise it, whatever the orientation;
    // Qt's own slider raises it on Up.
    case Qt::Key_Left: case Qt::Key_Up: return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right: case Qt::Key_Down: return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
    default: return QAbstractSlider::SliderNoAction;
    }
}

} // namespace

void TrackBar::keyPressEvent(QKeyEvent* e)
{
    const SliderAction action = platformStep(e);
    if (action == SliderNoAction) {
        QSlider::keyPressEvent(e);
        return;
    }
    // Moves by the single or page step with the slider's usual signals. Clearing the repeat action
    // afterwards ends a repeat that a held mouse button may have set going.
    triggerAction(action);
    setRepeatAction(SliderNoAction);
    e->accept();
}

namespace {
// A button the focus can reach: enabled and not hidden on purpose (a new
// button shows once its layout has placed it).
bool reachable(const QAbstractButton* b)
{
    return b->isEnabled() && !(b->isHidden() && b->testAttribute(Qt::WA_WState_ExplicitShowHide));
}
} // namespace

// Leaves the group a single Tab stop, as one control would have: the checked button, or else the
// first reachable one. With none checked and none reachable, no button of the group takes Tab. It
// has to run again when the checked button or a button's reachability changes.
void SettleGroupTabStop(QButtonGroup* group)
{
    const QList<QAbstractButton*> buttons = group->buttons();
    QAbstractButton* stop = group->checkedButton();
    for (qsizetype i = 0; !stop && i < buttons.size(); ++i)
        if (reachable(buttons[i]))
            stop = buttons[i];
    // Touches the Tab bit alone, so a button that is no stop can still get the focus by a click or
    // from the arrow keys in keyPressEvent.
    for (QAbstractButton* b : buttons)
        b->setFocusPolicy(Qt::FocusPolicy(b == stop ? b->focusPolicy() | Qt::TabFocus : b->focusPolicy() & ~Qt::TabFocus));
}

bool GroupButton::event(QEvent* e)
{
    // The base class handles the event first, so that the button's enabled and hidden state is
    // already the new one when the group's Tab stop is chosen.
    const bool done = QRadioButton::event(e);
    const QEvent::Type type = e->type();
    if ((type == QEvent::EnabledChange || type == QEvent::ShowToParent || type == QEvent::HideToParent) && group())
        SettleGroupTabStop(group());
    return done;
}

void GroupButton::keyPressEvent(QKeyEvent* e)
{
    // The arrow keys go round the group, passing over buttons that can't be reached. Other keys,
    // keys with a modifier and a button outside a group keep Qt's handling.
    const int key = e->key();
    const int step = key == Qt::Key_Right || key == Qt::Key_Down ? 1 : key == Qt::Key_Left || key == Qt::Key_Up ? -1 : 0;
    QButtonGroup* own = group();
    if (!step || !own || (e->modifiers() & ~Qt::KeypadModifier)) {
        QRadioButton::keyPressEvent(e);
        return;
    }
    e->accept();
    const QList<QAbstractButton*> buttons = own->buttons();
    const qsizetype n = buttons.size();
    const qsizetype at = buttons.indexOf(this);
    for (qsizetype i = 1; i <= n; ++i) {
        // The remainder keeps the sign of a negative number, hence the second one: with 3 buttons,
        // going back from 0 gives -1, then 2, the last. At i = n the search arrives at this button
        // again, so it ends even when no other can be reached.
        QAbstractButton* next = buttons[((at + step * i) % n + n) % n];
        if (!reachable(next))
            continue;
        // Moving the focus can run handlers that free the button or send the focus elsewhere. The
        // click follows only if the button is still there and has the focus.
        const formlife::Held held(next);
        next->setFocus(Qt::TabFocusReason);
        if (held && next->hasFocus())
            next->click();
        return;
    }
}

void ScrollBar::keyPressEvent(QKeyEvent* e)
{
    // The same keys as on the track bar, through the same table, so that both bars step alike.
    const SliderAction action = platformStep(e);
    if (action == SliderNoAction) {
        QScrollBar::keyPressEvent(e);
        return;
    }
    triggerAction(action);
    setRepeatAction(SliderNoAction);
    e->accept();
}

void HotKeyEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // A modifier pressed by itself, or a key Qt can't name, is no shortcut yet and is left to the
    // base class.
    if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0) {
        QKeySequenceEdit::keyPressEvent(e);
        return;
    }
    // The keypad flag is dropped here, so a digit of the keypad records the same shortcut as the
    // digit in the main row.
    const Qt::KeyboardModifiers mods =
        e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Backspace alone empties the field; with a modifier it is recorded like another key. Each
    // press sets the whole sequence anew, one chord long, where the base class would wait for
    // further chords.
    if (key == Qt::Key_Backspace && !mods)
        setKeySequence(QKeySequence());
    else
        setKeySequence(QKeySequence(QKeyCombination(mods, Qt::Key(key))));
    e->accept();
}

void TrackBar::paintEvent(QPaintEvent* e)
{
    // Qt spaces its ticks evenly, so it can draw the bar unless ticks of its own were given.
    // Without a tick position there is nothing to mark either way.
    if (!manualTicks || tickPosition() == QSlider::NoTicks) {
        QSlider::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QSlider::TickPosition where = tickPosition();
    // The option says no ticks for the drawing and for the two rectangles asked below, so the
    // groove and handle measured are the ones painted.
    opt.tickPosition = QSlider::NoTicks;
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    // The way the handle's centre can travel: the groove less one handle, as the centre stays half
    // a handle away from both ends.
    const int span = horizontal ? groove.width() - handle.width() : groove.height() - handle.height();
    std::vector<int> values = ticks;
    // The two ends are marked too, whatever the list of ticks holds.
    values.push_back(minimum());
    values.push_back(maximum());
    p.setPen(palette().color(QPalette::WindowText));
    for (int value : values) {
        // The list may hold values from a range that was wider before; they have no place on the
        // bar.
        if (value < minimum() || value > maximum())
            continue;
        // The position within the span, moved on to the handle's centre. With a groove of 110 at x
        // 0, a handle of 10 and a range of 0 to 10, value 5 lies at 50 + 5 = 55. The option's
        // upsideDown turns the count round where the minimum is at the far end.
        const int at = QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, opt.upsideDown)
                       + (horizontal ? groove.x() + handle.width() / 2 : groove.y() + handle.height() / 2);
        if (horizontal) {
            if (where & QSlider::TicksAbove)
                p.drawLine(at, 0, at, 3);
            if (where & QSlider::TicksBelow)
                p.drawLine(at, height() - 4, at, height() - 1);
        } else {
            if (where & QSlider::TicksLeft)
                p.drawLine(0, at, 3, at);
            if (where & QSlider::TicksRight)
                p.drawLine(width() - 4, at, width() - 1, at);
        }
    }
}

// ---------------------------------------------------------------------------
// Shape and paint box

Shape::Shape(QWidget* parent) : QWidget(parent) {}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Smoothing is for the shapes with curves. The rectangle and the square (0 and 1) keep sharp
    // edges without it.
    p.setRenderHint(QPainter::Antialiasing, shape >= 2);
    QPen pen(penColor, std::max(penWidth, 0), PenStyleOf(penStyle));
    // In Qt a pen of width 0 still draws a line one pixel wide, so a width of 0 has to become no
    // pen to draw no outline.
    if (penWidth == 0)
        pen.setStyle(Qt::NoPen);
    // Qt's default join cuts the corners off, which shows on a thick outline of a rectangle.
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    QBrush brush(brushColor, BrushStyleOf(brushStyle));
    p.setBrush(brush);
    // The outline lies inside the bounds: the pen is centred on a rectangle
    // half its width in from the edges.
    const qreal half = pen.style() == Qt::NoPen ? 0 : std::max(penWidth, 1) / 2.0;
    // A 100 by 60 shape with a pen of 4 gets the rectangle from (2, 2) to (98, 58), and the stroke
    // then covers the pixels 0 to 4 at the left edge without being cut off.
    QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    if (shape == 1 || shape == 3 || shape == 5) {   // square and circle: centred
        // The side is the shorter of the two: the 96 by 56 left in the example gives 56, placed at
        // (22, 2).
        const qreal side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    switch (shape) {
    case 2: case 3: {
        const qreal radius = std::min(r.width(), r.height()) / 4;
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    case 4: case 5: p.drawEllipse(r); break;
    default: p.drawRect(r); break;
    }
}

void PaintBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (onPaint)
        onPaint(p);
}

// ---------------------------------------------------------------------------
// Up-down

UpDown::UpDown(QWidget* parent) : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this))
{
    // The arrows take no focus, so that the associated editor keeps it while they are clicked, and
    // a held arrow goes on stepping.
    for (QToolButton* b : {FUp, FDown}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    setHorizontal(false);
    QObject::connect(FUp, &QToolButton::clicked, this, [this] { step(1); });
    QObject::connect(FDown, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setHorizontal(bool horizontal)
{
    FHorizontal = horizontal;
    FUp->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
    FDown->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
    // The layout is done by the resize handler, which doesn't look at its event; that is why null
    // can be passed.
    resizeEvent(nullptr);
}

void UpDown::resizeEvent(QResizeEvent*)
{
    // The second button takes the rest, so that no pixel stays uncovered at an odd size: 17
    // becomes 8 and 9.
    if (FHorizontal) {
        FDown->setGeometry(0, 0, width() / 2, height());
        FUp->setGeometry(width() / 2, 0, width() - width() / 2, height());
    } else {
        FUp->setGeometry(0, 0, width(), height() / 2);
        FDown->setGeometry(0, height() / 2, width(), height() - height() / 2);
    }
}

void UpDown::setPosition(int value)
{
    // The two limits may be given in either order. Setting the position from code shows it but
    // calls neither changing nor clicked, which belong to step.
    FPosition = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
    showPosition();
}

void UpDown::showPosition()
{
    // The position is written into a line edit alone; another kind of associated control, or none,
    // leaves it unshown while the arrows still work.
    auto* edit = qobject_cast<QLineEdit*>(FAssociate.data());
    if (!edit)
        return;
    QLocale locale;
    if (!thousands)
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    edit->setText(locale.toString(FPosition));
}

void UpDown::setAssociate(QWidget* control)
{
    // The filter is taken off the former control first, or its arrow keys would go on stepping
    // this position. Null just ends the association.
    if (FAssociate)
        FAssociate->removeEventFilter(this);
    FAssociate = control;
    if (control) {
        control->installEventFilter(this);
        showPosition();
    }
}

void UpDown::step(int direction)
{
    const int low = std::min(minimum, maximum), high = std::max(minimum, maximum);
    // In 64 bits: a huge increment must not overflow. A step past an end
    // stops there, or with Wrap goes round to the other end.
    const qint64 next64 = qint64(FPosition) + qint64(direction) * increment;
    // From 95 with an increment of 10 in 0 to 100, next64 is 105: the position becomes 100, or 0
    // with wrap. Clamping before the cast keeps the value within an int.
    int next = int(std::clamp<qint64>(next64, low, high));
    if (wrap && next64 > high)
        next = low;
    else if (wrap && next64 < low)
        next = high;
    if (next != FPosition) {
        // A refusal ends the step here, before the position and its text change and without the
        // click being reported.
        if (changing && !changing())
            return;
        FPosition = next;
        showPosition();
    }
    // The click is reported even when the position stood at its end and couldn't move. The
    // callback gets 0 for up and 1 for down.
    if (clicked)
        clicked(direction > 0 ? 0 : 1);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys in the associated control step the position.
    if (watched == FAssociate && arrowKeys && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int up = FHorizontal ? Qt::Key_Right : Qt::Key_Up;
        const int down = FHorizontal ? Qt::Key_Left : Qt::Key_Down;
        if (key == up || key == down) {
            // The key is used up, so the editor doesn't move its caret as well.
            step(key == up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Tab strip and change guard

TabStrip::TabStrip(QWidget* parent) : QFrame(parent), FBar(new QTabBar(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    FBar->setDrawBase(false);
    FBar->setExpanding(false);
    place();
}

void TabStrip::setTabPosition(int position)
{
    static const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
                                            QTabBar::RoundedEast};
    // The numbers are 0 top, 1 bottom, 2 left and 3 right; others are brought to the nearest. The
    // shape must be set before place(), which asks the bar for a size hint that depends on it.
    FPosition = std::clamp(position, 0, 3);
    FBar->setShape(shapes[FPosition]);
    place();
}

void TabStrip::place()
{
    // The bar is under no layout, so it is put along its side by hand, as thick as its hint and as
    // long as the strip. This has to be repeated on each resize. Raising it keeps it above the
    // strip's other children.
    const QSize hint = FBar->sizeHint();
    switch (FPosition) {
    case 1: FBar->setGeometry(0, height() - hint.height(), width(), hint.height()); break;
    case 2: FBar->setGeometry(0, 0, hint.width(), height()); break;
    case 3: FBar->setGeometry(width() - hint.width(), 0, hint.width(), height()); break;
    default: FBar->setGeometry(0, 0, width(), hint.height()); break;
    }
    FBar->raise();
}

void TabStrip::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    place();
}

void setTabStyle(QTabBar* bar, int style)
{
    bar->setDocumentMode(style != 0);
    static const char* const sheets[] = {
        "",
        "QTabBar::tab { border: 1px solid palette(dark); border-radius: 2px; background: palette(button);"
        " padding: 3px 10px; margin: 2px; }"
        " QTabBar::tab:selected { background: palette(mid); }",
        "QTabBar::tab { border: none; background: transparent; padding: 3px 10px; margin: 2px; }"
        " QTabBar::tab:selected { background: palette(mid); }",
    };
    // The sheets take their colours from the palette, so they follow a change of it. Style 1 gives
    // bordered tabs and 2 flat ones.
    bar->setStyleSheet(QString::fromLatin1(sheets[std::clamp(style, 0, 2)]));
}

namespace {

// Colours the text of the tab under the mouse. The object is a child of the bar it watches, so it
// goes with the bar, and setHotTrack can find it there and take it off again.
class HotTabs : public QObject {
public:
    explicit HotTabs(QTabBar* bar) : QObject(bar), FBar(bar)
    {
        bar->setMouseTracking(true);
        bar->installEventFilter(this);
    }
    void mark(int hot)
    {
        // An invalid colour gives a tab its normal text colour back. All tabs are gone through, so
        // the one left behind is reset; -1, which tabAt also gives beside the tabs, resets every
        // one.
        for (int i = 0; i < FBar->count(); ++i)
            FBar->setTabTextColor(i, i == hot ? FBar->palette().color(QPalette::Link) : QColor());
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove)
            mark(FBar->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
        else if (event->type() == QEvent::Leave)
            mark(-1);
        // The bar still handles the event itself; this filter only watches.
        return false;
    }

private:
    QTabBar* FBar;
};

} // namespace

void setHotTrack(QTabBar* bar, bool on)
{
    // Asking twice for the same state does nothing, so a bar never has two of these helpers.
    HotTabs* hot = HelperOf<HotTabs>(bar);
    if (on && !hot) {
        new HotTabs(bar);
    } else if (!on && hot) {
        // The colour has to be taken back before the helper goes, or the tab last under the mouse
        // would keep it.
        hot->mark(-1);
        delete hot;
    }
}

ChangeGuard::ChangeGuard(QObject* control, QObject* source, std::function<int()> index,
                         std::function<void(int)> setIndex)
    : QObject(control), FSource(source), FIndex(std::move(index)), FSetIndex(std::move(setIndex))
{
    // The index at the start is the one a first refused change returns to.
    FLast = FIndex();
}

// Runs after the control has already changed. It puts the old index back, asks, and then sets the
// new index again or leaves the old one, so a refused change ends where it began.
void ChangeGuard::changed(int index)
{
    // The handler being asked may change the control itself; such a change must not start a second
    // question inside the first.
    if (FBusy)
        return;
    const int last = FLast;
    // Not asked: a change made by code, one with no earlier index (nothing chosen yet), and one
    // that arrives at the index already known.
    if (!programmatic && ask && last >= 0 && index != last) {
        // The handler sees the control as it was; a refusal keeps it so.
        FBusy = true;
        // The source is silent while the index goes back and forth, so listeners don't take these
        // steps for changes. The former blocking state is kept and restored, as the source may
        // have been blocked before.
        const bool blocked = FSource->blockSignals(true);
        FSetIndex(last);
        // Stays false when the handler throws, so an exception counts as a refusal, and the
        // signals and the busy mark are still restored below.
        bool allowed = false;
        try {
            allowed = ask();
        } catch (...) {
        }
        if (allowed)
            FSetIndex(index);
        FSource->blockSignals(blocked);
        FBusy = false;
        if (!allowed)
            return;
    }
    // Reads the index back from the control instead of trusting the argument, so the next change
    // is compared with what the control really shows.
    FLast = FIndex();
}

// ---------------------------------------------------------------------------
// Grids

namespace {

int gridInt(const QObject* grid, const char* name, int fallback)
{
    // The fallback is for a property that was never set. A property set to 0 stays 0, which is how
    // a grid has no fixed cells.
    const QVariant v = grid->property(name);
    return v.isValid() ? v.toInt() : fallback;
}

bool fixedCell(const QObject* grid, const QModelIndex& index)
{
    // Without the properties one column and one row are fixed. Grid::fixedCols and fixedRows use
    // the same default; the delegate and the views must agree on which cells are fixed.
    return index.column() < gridInt(grid, "vornFixedCols", 1) || index.row() < gridInt(grid, "vornFixedRows", 1);
}

} // namespace

// Lets a number outside the range be typed, for fixup to bring into it later. In a box of 0 to 10,
// Qt refuses the second 9 of 99 at once; here the text stays as an intermediate one.
QValidator::State SpinEdit::validate(QString& text, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Invalid)
        return state;
    // A sign and digits: on the way to a number, whatever its size.
    const QString typed = text.trimmed();
    const qsizetype digits = typed.startsWith(u'-') ? 1 : 0;
    for (qsizetype i = digits; i < typed.size(); ++i)
        if (!typed[i].isDigit())
            return state;
    // An empty text or a lone minus sign is the beginning of a number.
    if (typed.size() == digits)
        return QValidator::Intermediate;
    bool ok = false;
    // Digits that no longer fit an int stay refused, since fixup could not read them to clamp
    // them.
    typed.toInt(&ok);
    return ok ? QValidator::Intermediate : state;
}

void SpinEdit::keyPressEvent(QKeyEvent* e)
{
    // Qt's spin box would step by ten on these keys. They are taken and do nothing.
    if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
        e->accept();
        return;
    }
    QSpinBox::keyPressEvent(e);
}

void SpinEdit::fixup(QString& text) const
{
    // The second half of validate: a number typed outside the range becomes the nearest limit, 99
    // in a box of 0 to 10 becoming 10. Text that is no int is left as the base class made it.
    QSpinBox::fixup(text);
    bool ok = false;
    const int typed = text.trimmed().toInt(&ok);
    if (ok)
        text = textFromValue(std::clamp(typed, minimum(), maximum()));
}

// The grid must be the parent: painting, editing and the event filter reach its properties through
// parent(), also when one of the views over the fixed cells does the painting.
GridDelegate::GridDelegate(QObject* grid) : QStyledItemDelegate(grid) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QObject* grid = parent();
    const bool fixed = fixedCell(grid, index);
    const bool defaultDrawing = grid->property("vornDefaultDrawing").toBool();
    const bool strings = grid->property("vornStrings").toBool();
    // The state handed to drawCell is made of bits: 1 selected, 2 focused, 4 fixed. A selected
    // cell with the focus gets 3.
    int state = fixed ? 4 : 0;
    if (option.state & QStyle::State_Selected)
        state |= 1;
    if (option.state & QStyle::State_HasFocus)
        state |= 2;
    // The default drawing comes first and the script's drawCell after it, on top. Without default
    // drawing the cell holds just what the handler paints.
    if (defaultDrawing) {
        if (fixed) {
            const QVariant color = grid->property("vornFixedQColor");
            painter->fillRect(option.rect, color.isValid() ? color.value<QColor>()
                                                           : QApplication::palette().color(QPalette::Button));
            if (strings) {
                painter->save();
                painter->setPen(option.palette.color(QPalette::ButtonText));
                painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                  index.data(Qt::DisplayRole).toString());
                painter->restore();
            }
        } else if (strings) {
            QStyledItemDelegate::paint(painter, option, index);
        } else {
            // A draw grid paints no texts: the selection and the focus only.
            QStyleOptionViewItem plain = option;
            initStyleOption(&plain, index);
            plain.text.clear();
            plain.icon = QIcon();
            const QWidget* widget = option.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        }
    }
    if (drawCell) {
        // What the handler does to the pen, the brush or the clipping must not reach the next
        // cell, which uses the same painter.
        painter->save();
        drawCell(painter, option.rect, index.column(), index.row(), state);
        painter->restore();
    }
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (fixedCell(this->parent(), index))
        return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    // The cell's text as the edit began, for Escape to give the edit up.
    QPersistentModelIndex cell(index);
    // A persistent index follows the cell when rows or columns are added or removed, and turns
    // invalid when the cell itself goes. The event filter checks for that before it writes the old
    // text back.
    edit->setProperty("vornCell", QVariant::fromValue(cell));
    edit->setProperty("vornCellText", index.data(Qt::EditRole).toString());
    // Each change of the editor's text is the cell's new text at once.
    const GridDelegate* self = this;
    // textEdited is sent for the user's typing and not for setText, so the text setEditorData puts
    // in is not written back as an edit. With the editor as the context, the connection ends with
    // it.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [self, cell](const QString& text) {
        if (!cell.isValid())
            return;
        auto* model = const_cast<QAbstractItemModel*>(cell.model());
        model->setData(cell, text, Qt::EditRole);
        if (self->setEditText)
            self->setEditText(cell.column(), cell.row(), text);
    });
    (void)option;
    return edit;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    // A press on the grid takes the focus from the cell's editor before the
    // grid hears the press, which decides whether the edit ends.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        if (auto* grid = dynamic_cast<Grid*>(parent()); grid && QApplication::focusWidget() == grid && object->isWidgetType()) {
            // Leaving without the base class keeps the editor open, as the base filter would
            // commit and close it on losing the focus. The grid remembers it and settles its fate
            // in mousePressEvent, or in a queued call if the press was not on its cells.
            grid->editorLeftForPress(static_cast<QWidget*>(object));
            return false;
        }
    // Escape gives the edit up: the cell has its text back (the script
    // hears it set again) as the editor closes.
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    {
        const auto cell = edit->property("vornCell").value<QPersistentModelIndex>();
        const QString before = edit->property("vornCellText").toString();
        // The model and the script hear of the old text only if typing had changed it. The base
        // filter, called after this, closes the editor.
        if (cell.isValid() && cell.data(Qt::EditRole).toString() != before) {
            const_cast<QAbstractItemModel*>(cell.model())->setData(cell, before, Qt::EditRole);
            if (setEditText)
                setEditText(cell.column(), cell.row(), before);
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QString text = index.data(Qt::EditRole).toString();
    if (getEditText)
        getEditText(index.column(), index.row(), text);
    // Each typed character reaches the model, and the view then refreshes the open editor through
    // this method. Setting an equal text would throw the caret to the end in the middle of typing.
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && edit->text() != text)
        edit->setText(text);
}

// The typing has mostly put the text in the model already; writing it again would announce a
// change that is none.
void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        if (model->data(index, Qt::EditRole).toString() != edit->text())
            model->setData(index, edit->text(), Qt::EditRole);
}

ViewWidget::ViewWidget(QWidget* parent) : QTreeWidget(parent)
{
    QAbstractItemModel* items = model();
    // The list allItems gathers holds bare item pointers. It is dropped before the rows change, so
    // it can't keep pointers to items that are about to be deleted, and is gathered again when
    // next asked for.
    const auto forget = [this] {
        FAllKnown = false;
        FAllItems.clear();
    };
    connect(items, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(items, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(items, &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
    connect(items, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
    connect(items, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    // (Inserted items may bring children of their own.)
    connect(items, &QAbstractItemModel::rowsInserted, this, forget);
}

void ViewWidget::rowChanged(QTreeWidgetItem* item)
{
    // A ViewItem keeps the texts of its further columns itself, so the model can't tell when they
    // change; this announces the whole row. An item that is not in this view has no valid index,
    // and nothing is sent.
    const QModelIndex first = indexFromItem(item, 0);
    if (first.isValid())
        Q_EMIT model()->dataChanged(first, first.siblingAtColumn(std::max(columnCount() - 1, 0)));
}

// Watches the text of a plain or rich text edit and lets it wrap at any character while it holds a
// run with no place to break. For another kind of widget nothing is connected.
LongRunWrap::LongRunWrap(QWidget* edit) : QObject(edit), FEdit(edit)
{
    QTextDocument* document = nullptr;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        document = plain->document();
    else if (auto* rich = qobject_cast<QTextEdit*>(edit))
        document = rich->document();
    // Told before the document's layout lays the change out.
    if (document)
        connect(document, &QTextDocument::contentsChange, this,
                [this](int position, int, int added) { changed(position, added); });
}

bool LongRunWrap::HasLongRun(const QString& text)
{
    // A place to break a line is mostly a blank: a run without one that is
    // long enough is then asked for the others (a hyphen, between ideographs).
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Goes one step past the end, so that the end of the text closes the last run as a blank
    // would.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !text.at(i).isSpace())
            continue;
        // The boundary finder costs more than looking for blanks, so it sees just the runs that
        // are long enough to matter. A run that a hyphen divides into two shorter pieces is then
        // no long run.
        if (i - start >= kLongRun) {
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.constData() + start, i - start);
            qsizetype last = 0;
            while (breaks.toNextBoundary() >= 0 && breaks.position() < i - start) {
                if (breaks.position() - last >= kLongRun)
                    return true;
                last = breaks.position();
            }
            // The piece after the last break inside the run has to be measured too, as the loop
            // ends before it.
            if (i - start - last >= kLongRun)
                return true;
        }
        start = i + 1;
    }
    return false;
}

// To be held while a whole text is set. It chooses the wrapping before the text goes in and keeps
// changed() out of it meanwhile, so the text is not laid out first in one mode and then again in
// the other. An edit without a LongRunWrap is left alone.
LongRunWrap::Prepared::Prepared(QObject* edit, const QString& text) : FWrap(HelperOf<LongRunWrap>(edit))
{
    if (!FWrap)
        return;
    const bool longRun = text.size() >= kLongRun && HasLongRun(text);
    FWrap->wrapAnywhere(longRun);
    FWrap->FPrepared = true;
    // A shown edit whose text is laid out before its vertical scroll bar
    // appears lays it all out once more when the bar takes its width. A
    // long run wrapped at the edit's width is clearly taller than the edit
    // when its characters fill more lines than the edit shows: the bar is
    // then put on before the text goes in, and the policy given back after
    // (a bar that turns out not to be needed goes then, as it would have).
    auto* area = qobject_cast<QAbstractScrollArea*>(edit);
    // The bar is touched only for a visible edit whose bar is automatic and not shown yet;
    // otherwise no second layout is to be feared, or the policy is someone else's choice.
    if (!longRun || !area || !area->isVisible() || area->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded
        || area->verticalScrollBar()->isVisible())
        return;
    const QFontMetricsF metrics(area->font());
    const qreal width = std::max(1, area->viewport()->width());
    // An estimate is enough: 10000 characters of 7 pixels in a width of 700 make 100 lines, at 15
    // pixels 1500 high. That is over twice a viewport of 300, so the bar goes on. The width is at
    // least 1 to keep the division possible.
    const qreal lines = qreal(text.size()) * metrics.averageCharWidth() / width;
    if (lines * metrics.lineSpacing() <= 2.0 * area->viewport()->height())
        return;
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FBarOn = area;
    // Remembered so that the destructor can tell whether the control's scroll bars were set anew
    // in between.
    FBarsSet = area->property("vornScrollBars");
}

LongRunWrap::Prepared::~Prepared()
{
    // From here on, changes of the text decide about the wrapping by themselves again.
    if (FWrap)
        FWrap->FPrepared = false;
    // (unless a handler of the change set the control's bars meanwhile)
    if (FBarOn && FBarOn->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
        && FBarOn->property("vornScrollBars") == FBarsSet)
        FBarOn->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void LongRunWrap::changed(int position, int added)
{
    if (FPrepared)
        return;
    const QTextDocument* document = static_cast<QTextDocument*>(sender());
    // The whole text set anew decides alone; a part decides for the
    // blocks it touches, which can only bring in a long run.
    const bool whole = position == 0 && added >= document->characterCount() - 1;
    // A change of a part can switch the wrapping on but never off again, so with it already on
    // there is nothing to look for. Going back takes a whole new text.
    if (!whole && (FAnywhere || added == 0))
        return;
    if (document->characterCount() < kLongRun) {
        wrapAnywhere(false);
        return;
    }
    bool found = false;
    // The block after the last one touched, where the loop stops. It is invalid when the change
    // reaches the last block, and the loop then ends with the document. Blocks outside the change
    // are not searched, which keeps typing quick in a long text.
    const QTextBlock end = document->findBlock(position + added).next();
    for (QTextBlock block = document->findBlock(position); block.isValid() && block != end && !found;
         block = block.next())
        found = block.length() > kLongRun && HasLongRun(block.text());
    if (found || whole)
        wrapAnywhere(found);
}

void LongRunWrap::wrapAnywhere(bool on)
{
    // Setting a wrap mode lays the document out again, so an unchanged one is not set.
    if (on == FAnywhere)
        return;
    FAnywhere = on;
    const QTextOption::WrapMode mode = on ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(FEdit))
        plain->setWordWrapMode(mode);
    else if (auto* rich = qobject_cast<QTextEdit*>(FEdit))
        rich->setWordWrapMode(mode);
}

namespace {
// Raised by the constructor and lowered by the destructor, so Live() counts the items that exist,
// whether or not they are in a view. It is a plain number without a lock: items have to be made
// and freed on one thread.
qint64 liveViewItems = 0;
} // namespace

ViewItem::ViewItem(const QString& text) : QTreeWidgetItem(QStringList{text})
{
    ++liveViewItems;
}

ViewItem::~ViewItem()
{
    --liveViewItems;
}

qint64 ViewItem::Live()
{
    return liveViewItems;
}

QVariant ViewItem::data(int column, int role) const
{
    // The texts from column 1 on live in the sub item list, where column 1 is entry 0. A column
    // past the list's end reads as empty text. Column 0 and the other roles are the base class's.
    if (column >= 1 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return FSubItems.value(column - 1);
    return QTreeWidgetItem::data(column, role);
}

void ViewItem::setData(int column, int role, const QVariant& value)
{
    if (column < 1 || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    const QString text = value.toString();
    // An empty text past the end is what data() answers there anyway, so the list is not made
    // longer for it.
    if (column - 1 >= FSubItems.size() && text.isEmpty())
        return;
    changeSubItems([&](QStringList& texts) {
        // Fills up the columns before: setting column 3 of an item without sub items makes a list
        // of three, the first two empty.
        while (texts.size() < column)
            texts.append(QString());
        texts[column - 1] = text;
    });
}

void ViewItem::shown()
{
    // An item that is in no view, or in a tree of another class, has nobody to tell.
    if (auto* view = dynamic_cast<ViewWidget*>(treeWidget()))
        view->rowChanged(this);
}

namespace {
// Puts an item before its children and those before its next sibling, the order in which a fully
// opened tree shows them.
void gather(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out)
{
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        gather(item->child(i), out);
}
} // namespace

const std::vector<QTreeWidgetItem*>& ViewWidget::allItems() const
{
    // Gathered on the first call after a change and then reused. The reference returned holds
    // until items are added, removed or moved, which empties the list.
    if (!FAllKnown) {
        FAllItems.clear();
        for (int i = 0; i < topLevelItemCount(); ++i)
            gather(topLevelItem(i), FAllItems);
        FAllKnown = true;
    }
    return FAllItems;
}

ViewWidget::~ViewWidget()
{
    // The items the tree widget deletes after this are no business of the
    // list of all items any more.
    disconnect(model(), nullptr, this, nullptr);
    // The pane uses this view's model, selection and delegate and calls back into the view, so it
    // has to go while the view is still whole, not later with the other children.
    delete FPane;
}

QPalette ViewWidget::itemPalette(const QPalette& palette, bool focused) const
{
    QPalette out = palette;
    // A hidden selection is still there; its colours are made those of an unselected item. With
    // the focus back, the palette passes through unchanged.
    if (hideSelection && !focused)
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            out.setColor(group, QPalette::Highlight, out.color(group, QPalette::Base));
            out.setColor(group, QPalette::HighlightedText, out.color(group, QPalette::Text));
        }
    return out;
}

namespace {

// The view that shows the items is the one to commit and close the editors
// of the delegate it shares with the other (which would say on standard
// error that the editor is not its own).
void editsIn(QAbstractItemView* shows, QAbstractItemView* other)
{
    QAbstractItemDelegate* delegate = shows->itemDelegate();
    // Both views are disconnected first, so a second call for the same view doesn't connect it
    // twice and commit an edit twice.
    for (QAbstractItemView* v : {shows, other}) {
        QObject::disconnect(delegate, &QAbstractItemDelegate::commitData, v, nullptr);
        QObject::disconnect(delegate, &QAbstractItemDelegate::closeEditor, v, nullptr);
    }
    // Connected by name because these slots are protected in QAbstractItemView, where the pointer
    // form could not reach them from here.
    QObject::connect(delegate, SIGNAL(commitData(QWidget*)), shows, SLOT(commitData(QWidget*)));
    QObject::connect(delegate, SIGNAL(closeEditor(QWidget*, QAbstractItemDelegate::EndEditHint)), shows,
                     SLOT(closeEditor(QWidget*, QAbstractItemDelegate::EndEditHint)));
}

} // namespace

void ViewWidget::setViewStyle(int style)
{
    // Styles from 3 on show the tree itself, with its columns. The styles 0 large icons, 1 small
    // icons and 2 list are shown by the pane, which lies over the tree and shares its items and
    // selection.
    if (style >= 3) {
        if (FPane) {
            editsIn(this, FPane);
            // The proxy has to go before setFocus below, which would otherwise send the focus on
            // to the pane. Whether the pane had the focus must be asked before it is hidden, as
            // hiding takes the focus away.
            setFocusProxy(nullptr);
            const bool focused = FPane->hasFocus();
            FPane->hide();
            if (focused)
                setFocus();
        }
        return;
    }
    // The pane is made when a style first needs it and then kept, hidden or shown, until the view
    // is destroyed.
    if (!FPane) {
        FPane = new IconPane(this);
        FPane->setMouseTracking(FHotTrack);
        FPane->setGeometry(contentsRect());
    }
    editsIn(FPane, this);
    FPane->large = style == 0;
    FPane->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    // Style 2 fills a column downwards before the next one; the two icon styles fill rows from the
    // left.
    FPane->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    FPane->setWrapping(true);
    FPane->setResizeMode(QListView::Adjust);
    FPane->setMovement(QListView::Static);
    FPane->setIconSize(style == 0 && largeSize ? largeSize() : QSize(16, 16));
    syncPane();
    // Asked before the pane becomes the focus proxy, so that the keyboard goes on in the pane if
    // it was in the tree.
    const bool focused = hasFocus();
    FPane->show();
    FPane->raise();
    setFocusProxy(FPane);
    if (focused)
        FPane->setFocus();
}

void ViewWidget::syncPane()
{
    if (!FPane)
        return;
    // The pane keeps its own copies of these two settings, so they are taken over again whenever
    // the style is set or the pane is shown.
    FPane->setSelectionMode(selectionMode());
    FPane->setEditTriggers(editTriggers());
}

void ViewWidget::resizeEvent(QResizeEvent* e)
{
    QTreeWidget::resizeEvent(e);
    if (FPane)
        FPane->setGeometry(contentsRect());
}

IconPane::IconPane(ViewWidget* view) : QListView(view), FView(view)
{
    setFrameShape(QFrame::NoFrame);
    setModel(view->model());
    // setModel gives the pane a selection model of its own, and setSelectionModel doesn't delete
    // the one it replaces. With the view's selection in its place, an item chosen in one is chosen
    // in the other.
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(view->selectionModel());
    delete own;
    setItemDelegate(view->itemDelegate());
    setUniformItemSizes(false);
}

void IconPane::initViewItemOption(QStyleOptionViewItem* option) const
{
    QListView::initViewItemOption(option);
    option->palette = FView->itemPalette(option->palette, hasFocus());
}

// The large images' list may have been named after the style was set.
void IconPane::showEvent(QShowEvent* e)
{
    QListView::showEvent(e);
    FView->syncPane();
    if (large && FView->largeSize)
        setIconSize(FView->largeSize());
}

void IconPane::focusInEvent(QFocusEvent* e)
{
    // Qt makes an item current when a view without one gets the focus. Whether there was none has
    // to be asked before the base class runs; chooseNoneOnFocus then settles it the platform's
    // way.
    const bool none = !currentIndex().isValid();
    QListView::focusInEvent(e);
    if (none)
        FView->chooseNoneOnFocus();
    // With hideSelection the selected items look different with and without the focus, so they are
    // painted anew on both changes.
    viewport()->update();
}

void IconPane::focusOutEvent(QFocusEvent* e)
{
    QListView::focusOutEvent(e);
    viewport()->update();
}

void IconPane::mouseMoveEvent(QMouseEvent* e)
{
    FView->hoverAt(viewport(), indexAt(e->position().toPoint()));
    QListView::mouseMoveEvent(e);
}

void IconPane::leaveEvent(QEvent* e)
{
    FView->hoverAt(viewport(), QModelIndex());
    QListView::leaveEvent(e);
}

void ViewWidget::setHotTrack(bool on)
{
    FHotTrack = on;
    setMouseTracking(on);
    if (FPane)
        FPane->setMouseTracking(on);
    // FHotTrack is already false here, so this clears the hot item and the hand cursor a hover has
    // left behind.
    if (!on)
        hoverAt(viewport(), QModelIndex());
    viewport()->update();
}

void ViewWidget::setHotStyles(int styles)
{
    hotStyles = styles;
    viewport()->update();
    if (FPane)
        FPane->viewport()->update();
}

// Both surfaces, the tree's and the pane's, report the item under the mouse here. In hotStyles bit
// 1 asks for a hand cursor, bit 2 underlines the other items, and bit 4 underlines the hot one.
// While tracking is off, the index counts as none.
void ViewWidget::hoverAt(QWidget* surface, const QModelIndex& index)
{
    const QModelIndex hot = FHotTrack ? index : QModelIndex();
    if (hot.isValid() && (hotStyles & 1))
        surface->setCursor(Qt::PointingHandCursor);
    else
        surface->unsetCursor();
    // The mouse moves many times within one item; painting again is needed only when the item
    // changes.
    if (hot == FHot)
        return;
    FHot = hot;
    viewport()->update();
    if (FPane)
        FPane->viewport()->update();
}

void ViewWidget::markHot(QStyleOptionViewItem& look, const QModelIndex& index) const
{
    if (!FHotTrack)
        return;
    // The rows are compared by their first column, so the whole row is hot whichever of its cells
    // the mouse is on. Both text colours are replaced, as the item may be selected or not.
    if (FHot.isValid() && index.siblingAtColumn(0) == QModelIndex(FHot).siblingAtColumn(0)) {
        look.font.setUnderline((hotStyles & 4) != 0);
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText})
            look.palette.setColor(role, look.palette.color(QPalette::Link));
    } else if (hotStyles & 2) {
        look.font.setUnderline(true);
    }
}

void ViewWidget::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem look = option;
    // A hidden selection: the selected items look like the others.
    look.palette = itemPalette(option.palette, hasFocus());
    markHot(look, index);
    QTreeWidget::drawRow(painter, look, index);
}

void ViewWidget::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    QTreeWidget::drawBranches(painter, rect, index);
    const int indent = indentation();
    if (!showLines || indent <= 0 || rect.width() < indent)
        return;
    // From the right: the node's own cell, then its parent's, and so on.
    // A line goes down through a cell while the node it belongs to has a
    // sibling after it.
    painter->save();
    painter->setPen(QPen(palette().color(QPalette::Dark), 1, Qt::DotLine));
    const int midY = rect.center().y();
    // A node with children has its button in its own cell, and the lines must leave a gap of 5
    // pixels round it.
    const bool button = itemsExpandable() && model()->hasChildren(index)
                        && styleSheet().isEmpty();   // the buttons are hidden by a style sheet
    QModelIndex node = index;
    for (int cell = 0; node.isValid() && (cell + 1) * indent <= rect.width(); ++cell) {
        // The middle of the cell, counted from the right: with an indent of 20 and the last pixel
        // at 59, cell 0 has its line at 49, its parent's cell at 29 and the next at 9.
        const int x = rect.right() + 1 - cell * indent - indent / 2 - 1;
        // Asked for the node this cell belongs to, not for the row being drawn. In an ancestor's
        // cell a line passes through only while that ancestor has another sibling further down.
        const bool more = node.sibling(node.row() + 1, 0).isValid();
        if (cell == 0) {
            const int gap = button ? 5 : 0;
            // The first top node has nothing above it to join.
            if (node.row() > 0 || node.parent().isValid())
                painter->drawLine(x, rect.top(), x, midY - gap);
            painter->drawLine(x + gap, midY, rect.right() + 1 - cell * indent - 1, midY);
            if (more)
                painter->drawLine(x, midY + gap, x, rect.bottom());
        } else if (more) {
            painter->drawLine(x, rect.top(), x, rect.bottom());
        }
        node = node.parent();
    }
    painter->restore();
}

void ViewWidget::focusInEvent(QFocusEvent* e)
{
    const bool none = !currentIndex().isValid();
    QTreeWidget::focusInEvent(e);
    if (none)
        chooseNoneOnFocus();
    viewport()->update();
}

// Settles the item Qt made current because the focus arrived. A list goes back to no current item,
// and the selection is untouched; a tree selects that item. If the item is selected already, or
// there is still none, nothing is done.
void ViewWidget::chooseNoneOnFocus()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || selectionModel()->isSelected(current))
        return;
    if (list)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ViewWidget::focusOutEvent(QFocusEvent* e)
{
    QTreeWidget::focusOutEvent(e);
    viewport()->update();
}

void ViewWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (FHotTrack)
        hoverAt(viewport(), indexAt(e->position().toPoint()));
    QTreeWidget::mouseMoveEvent(e);
}

void ViewWidget::leaveEvent(QEvent* e)
{
    hoverAt(viewport(), QModelIndex());
    QTreeWidget::leaveEvent(e);
}

void ItemTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The view's rows are marked in drawRow, the pane's items here.
    if (auto* pane = dynamic_cast<const IconPane*>(option->widget))
        pane->view()->markHot(*option, index);
    // Set by paint() for the length of one base class call, as the base class fills its option
    // through this method and there is no other way to tell it to leave the image out.
    if (FNoImages) {
        option->icon = QIcon();
        option->features &= ~QStyleOptionViewItem::HasDecoration;
        return;
    }
    auto* pane = dynamic_cast<const IconPane*>(option->widget);
    if (pane && pane->large && pane->view()->largeImage) {
        // The image number is kept with the first column, whichever column is painted. An item
        // without a number gets no large image rather than its small one.
        const QVariant image = index.siblingAtColumn(0).data(Qt::UserRole + 1);
        option->icon = image.isValid() ? pane->view()->largeImage(image.toInt()) : QIcon();
        if (!option->icon.isNull())
            option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = pane->iconSize();
    }
}

void ItemTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The sub item handlers serve the columns from 1 on. Where none is set, the item's handler is
    // asked for those columns as well.
    const CustomDraw& custom = index.column() > 0 && customDrawSubItem ? customDrawSubItem : customDrawItem;
    const StagedDraw& staged = index.column() > 0 && stagedDrawSubItem ? stagedDrawSubItem : stagedDrawItem;
    if (!custom && !staged) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The state bits are 1 selected, 4 disabled, 8 checked and 16 focused; a selected, checked
    // item gives 9. The check mark is read from the first column for the whole row.
    int state = 0;
    if (option.state & QStyle::State_Selected)
        state |= 1;
    if (!(option.state & QStyle::State_Enabled))
        state |= 4;
    if (index.siblingAtColumn(0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
        state |= 8;
    if (option.state & QStyle::State_HasFocus)
        state |= 16;
    // The handlers get a copy they may change; the comparison further down needs the option as it
    // came.
    QStyleOptionViewItem look = option;
    bool images = true;
    painter->save();
    // The handler draws on the cell.
    painter->setClipRect(option.rect);
    // The order is: custom handler, staged handler at stage 0, default drawing, staged handler at
    // stage 1. If one of the first two returns false, everything after it is left out.
    bool defaultDraw = custom ? custom(painter, index, state, look) : true;
    if (defaultDraw && staged)
        defaultDraw = staged(painter, index, state, 0, look, images);
    painter->restore();
    if (!defaultDraw)
        return;
    // The background the handler chose, under what the style draws.
    if (look.backgroundBrush != option.backgroundBrush)
        painter->fillRect(option.rect, look.backgroundBrush);
    FNoImages = !images;
    QStyledItemDelegate::paint(painter, look, index);
    FNoImages = false;
    if (staged) {
        painter->save();
        painter->setClipRect(option.rect);
        staged(painter, index, state, 1, look, images);
        painter->restore();
    }
}

void ItemTextDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    QString text = edit->text();
    // The handler gets the text before it is written, so what goes into the model is the text as
    // it stands after the call.
    if (edited)
        edited(index, text);
    model->setData(index, text, Qt::EditRole);
}

// ---------------------------------------------------------------------------
// Image lists

QIcon ImageList::icon(int index) const
{
    // A number outside the list gives an empty icon, so an item whose image isn't there is simply
    // drawn without one.
    return index >= 0 && index < int(images.size()) ? QIcon(images[size_t(index)]) : QIcon();
}

namespace {

// One bitmap file of the stream at offset: its image, and the offset after it.
QImage bitmapAt(const QByteArray& data, qsizetype& offset)
{
    if (offset + 14 > data.size() || data[offset] != 'B' || data[offset + 1] != 'M')
        invalidValue();
    // The size the file claims for itself. 54 bytes cover the two headers, so the fields read
    // below lie inside the data once this check has passed.
    const quint32 size = qFromLittleEndian<quint32>(data.constData() + offset + 2);
    if (size < 54 || offset + qsizetype(size) > data.size())
        invalidValue();
    // The pixels the header declares must be in the file before the image
    // is made: a lying header would otherwise allocate gigabytes. Computed
    // in 64 bits; run-length data holds at most 255 pixels in two bytes.
    {
        const auto* info = reinterpret_cast<const uchar*>(data.constData() + offset);
        // A core header has 16-bit sizes and its bit count at 24 instead of 28. Taking it for the
        // longer header would check the wrong numbers.
        const bool core = qFromLittleEndian<quint32>(info + 14) == 12;
        const qint64 w = core ? qFromLittleEndian<quint16>(info + 18) : qFromLittleEndian<qint32>(info + 18);
        // The height is negative when the rows are stored from the top. It is widened before abs,
        // as the lowest 32-bit number has no positive counterpart in 32 bits.
        const qint64 h = std::abs(qint64(core ? qFromLittleEndian<quint16>(info + 20) : qFromLittleEndian<qint32>(info + 22)));
        const qint64 bits = qFromLittleEndian<quint16>(info + (core ? 24 : 28));
        const quint32 compression = core ? 0 : qFromLittleEndian<quint32>(info + 30);
        // What is left for the pixels after the place where the header says they start. It is 0 or
        // less when that place lies at or past the end, which is refused below.
        const qint64 bytes = qint64(size) - qFromLittleEndian<quint32>(info + 10);
        // Unpacked rows are filled up to 4 bytes: 10 pixels of 24 bits are 240 bits and take 32
        // bytes. The height is compared with a quotient, not multiplied out, and the packed kinds
        // are held to 128 pixels a byte.
        const bool packed = compression == 0 || compression == 3;
        if (w <= 0 || h <= 0 || bytes <= 0 || bits <= 0 || bits > 32
            || h > (packed ? bytes / ((w * bits + 31) / 32 * 4) : bytes * 128 / w))
            invalidValue();
    }
    const QByteArray file = data.mid(offset, qsizetype(size));
    // Moves the caller's offset past this file, which is how the mask is found after the images.
    offset += qsizetype(size);
    QImage image;
    if (!image.loadFromData(file, "BMP"))
        invalidValue();
    // A 32-bit bitmap keeps its alpha channel when it has one.
    const quint32 pixels = qFromLittleEndian<quint32>(file.constData() + 10);
    const qint32 w = qFromLittleEndian<qint32>(file.constData() + 18);
    const qint32 h = qFromLittleEndian<qint32>(file.constData() + 22);
    const quint16 bits = qFromLittleEndian<quint16>(file.constData() + 28);
    if (bits == 32 && w > 0 && h != 0 && qint64(pixels) + qint64(w) * std::abs(qint64(h)) * 4 <= file.size()) {
        bool alpha = false;
        // If every fourth byte is 0 the bitmap is taken to have no alpha, as it would be wholly
        // transparent otherwise. One byte other than 0 is enough to use them all.
        for (qint64 i = pixels + 3; i < qint64(pixels) + qint64(w) * std::abs(qint64(h)) * 4 && !alpha; i += 4)
            alpha = file[qsizetype(i)] != 0;
        if (alpha) {
            QImage argb(w, std::abs(h), QImage::Format_ARGB32);
            for (int y = 0; y < argb.height(); ++y) {
                const int row = h > 0 ? argb.height() - 1 - y : y;
                const auto* src = reinterpret_cast<const uchar*>(file.constData()) + pixels + qint64(row) * w * 4;
                auto* dst = reinterpret_cast<QRgb*>(argb.scanLine(y));
                for (int x = 0; x < w; ++x)
                    dst[x] = qRgba(src[x * 4 + 2], src[x * 4 + 1], src[x * 4], src[x * 4 + 3]);
            }
            image = argb;
        }
    }
    return image;
}

} // namespace

std::vector<QPixmap> ImagesOfStream(const QByteArray& data, int& width, int& height)
{
    // The header: "IL", the version, the number of images, the capacity, the
    // growth, the images' width and height, the background colour, the
    // flags and four overlay indexes (28 bytes).
    if (data.size() < 28 || data[0] != 'I' || data[1] != 'L')
        invalidValue();
    const auto* h = reinterpret_cast<const uchar*>(data.constData());
    const int count = qFromLittleEndian<quint16>(h + 4);
    const int cx = qFromLittleEndian<quint16>(h + 10);
    const int cy = qFromLittleEndian<quint16>(h + 12);
    const int flags = qFromLittleEndian<quint16>(h + 18);
    if (cx <= 0 || cy <= 0)
        invalidValue();
    qsizetype offset = 28;
    std::vector<QPixmap> images;
    // An empty list carries its sizes and no bitmap, so nothing more may be read.
    if (count == 0) {
        width = cx;
        height = cy;
        return images;
    }
    // One large bitmap holds the images side by side in rows. Fixed 32-bit formats here and for
    // the mask let the loops below treat a line as an array of QRgb.
    QImage all = bitmapAt(data, offset).convertToFormat(QImage::Format_ARGB32);
    if (flags & 1) {   // masked: white mask pixels are transparent
        const QImage mask = bitmapAt(data, offset).convertToFormat(QImage::Format_RGB32);
        if (mask.size() != all.size())
            invalidValue();
        for (int y = 0; y < all.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(all.scanLine(y));
            const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < all.width(); ++x)
                if (qGray(m[x]) > 127)
                    line[x] = qRgba(0, 0, 0, 0);
        }
    }
    // In 64 bits: 65535 images of 1 by 65535 overflow an int.
    const qint64 columns = all.width() / cx;
    // Checks that the sheet has room for every image: 10 images of 16 by 16 on a sheet 64 wide
    // stand in 4 columns and (10 + 3) / 4 = 3 rows, so it must be at least 48 high. A sheet
    // narrower than one image gives 0 columns, which has to be caught before the division.
    if (columns <= 0 || (count + columns - 1) / columns * qint64(cy) > all.height())
        invalidValue();
    // In that example image 6 is in column 2 of row 1 and is cut out at (32, 16).
    for (int i = 0; i < count; ++i)
        images.push_back(QPixmap::fromImage(all.copy((i % columns) * cx, (i / columns) * cy, cx, cy)));
    // The caller's sizes are written once everything has been read, so a stream that raises leaves
    // them as they were.
    width = cx;
    height = cy;
    return images;
}

// ---------------------------------------------------------------------------
// Grids with fixed cells in place

Grid::Grid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent)
{
    // By pixels: a cell scrolled under the fixed ones can come out whole.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()})
        connect(h, &QHeaderView::sectionResized, this, [this, h](int section, int old, int size) {
            // Every column of the fixed rows' view, every row of the fixed
            // columns' view; the fixed ones of all three.
            const bool columns = h == horizontalHeader();
            const bool fixed = section < (columns ? fixedCols() : fixedRows());
            if (FTop)
                for (QTableView* v : {FTop, FLeft, FCorner})
                    if (fixed || v == (columns ? FTop : FLeft))
                        (columns ? v->horizontalHeader() : v->verticalHeader())->resizeSection(section, size);
            // The sum is corrected by the difference instead of being added up again: a fixed
            // column going from 64 to 80 makes it 16 more, and the views are then placed anew.
            if (fixed) {
                (columns ? FFixedWidth : FFixedHeight) += size - old;
                place();
            }
        });
}

void Grid::setDefaultSize(bool columns, int size)
{
    // The views may not exist yet; makeView takes over the grid's default size when they are made.
    for (QTableView* v : {FTop, FLeft, FCorner})
        if (v)
            (columns ? v->horizontalHeader() : v->verticalHeader())->setDefaultSectionSize(size);
    (columns ? horizontalHeader() : verticalHeader())->setDefaultSectionSize(size);
}

// The table adds (or removes) columns row by row, moving the cells of
// every row after it each time: quadratic in the rows. With the rows taken
// out first, the columns change at once and the rows come back in one go.
void Grid::setColumns(int count)
{
    const int rows = rowCount();
    if (count == columnCount() || rows == 0) {
        setColumnCount(count);
        return;
    }
    // Cells of columns that are going are not taken out. They stay the table's and are deleted
    // with the rows.
    const int kept = std::min(count, columnCount());
    struct Cell {
        int row, column;
        QTableWidgetItem* item;
    };
    std::vector<Cell> cells;
    // takeItem hands the item over to this function, so the rows can be removed without deleting
    // it. From here until setItem below, nothing else owns these items.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kept; ++c)
            if (QTableWidgetItem* item = takeItem(r, c))
                cells.push_back({r, c, item});
    // The rows' own heights (the views over the fixed cells follow the
    // grid's), set again with no header placing its sections meanwhile.
    std::vector<std::pair<int, int>> heights;
    for (int r = 0; r < rows; ++r)
        if (rowHeight(r) != verticalHeader()->defaultSectionSize())
            heights.emplace_back(r, rowHeight(r));
    // Read now, as removing the rows loses the current cell.
    const int row = currentRow(), column = currentColumn();
    // Keeps the grid's own signals from telling handlers about the cells and current cell coming
    // and going. The model is another object and still tells the views.
    const QSignalBlocker quiet(this);
    setRowCount(0);
    setColumnCount(count);
    setRowCount(rows);
    std::vector<QHeaderView*> headers;
    // Headers whose updates are already off are passed over, so the loop that switches updates on
    // again doesn't undo what a caller did.
    for (QTableView* v : {static_cast<QTableView*>(this), FTop, FLeft, FCorner})
        if (v && v->verticalHeader()->updatesEnabled()) {
            headers.push_back(v->verticalHeader());
            v->verticalHeader()->setUpdatesEnabled(false);
        }
    for (const auto& [r, height] : heights)
        setRowHeight(r, height);
    for (QHeaderView* header : headers)
        header->setUpdatesEnabled(true);
    for (const Cell& cell : cells)
        setItem(cell.row, cell.column, cell.item);
    // The current cell comes back in its row, in the last column if its own is gone: column 5
    // becomes 2 when 3 columns are left.
    if (row >= 0 && column >= 0)
        setCurrentCell(row, std::min(column, count - 1));
}

int Grid::fixedCols() const
{
    const QVariant v = property("vornFixedCols");
    // No more than the grid has, so loops over the fixed columns stay inside it. Unset means 1, as
    // in fixedCell.
    return std::min(v.isValid() ? v.toInt() : 1, columnCount());
}

int Grid::fixedRows() const
{
    const QVariant v = property("vornFixedRows");
    return std::min(v.isValid() ? v.toInt() : 1, rowCount());
}

QTableView* Grid::makeView()
{
    auto* v = new QTableView(this);
    // A further window on the same cells: with the grid's model and selection a change or a
    // selection shows in all views without copying.
    v->setModel(model());
    v->setSelectionModel(selectionModel());
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->setFrameShape(QFrame::NoFrame);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setHorizontalScrollMode(ScrollPerPixel);
    v->setVerticalScrollMode(ScrollPerPixel);
    v->setFocusPolicy(Qt::NoFocus);
    v->setEditTriggers(NoEditTriggers);
    v->setAutoScroll(false);
    // The sizes are the grid's, kept so as it changes them.
    for (const auto& [mine, theirs] : {std::pair{horizontalHeader(), v->horizontalHeader()}, std::pair{verticalHeader(), v->verticalHeader()}}) {
        // The view must be able to follow whatever size the grid's header has, so no minimum of
        // its own may stand in the way.
        theirs->setMinimumSectionSize(0);
        theirs->setDefaultSectionSize(mine->defaultSectionSize());
        for (int i = 0; i < mine->count(); ++i)
            if (mine->sectionSize(i) != mine->defaultSectionSize())
                theirs->resizeSection(i, mine->sectionSize(i));
    }
    // The mouse over fixed cells reaches these viewports and not the grid's, so Grid::eventFilter
    // listens there. Tracking lets it change the cursor near a line with no button down.
    v->viewport()->installEventFilter(this);
    v->viewport()->setMouseTracking(true);
    return v;
}

// The views over the fixed cells are made when the grid is first shown
// (or its fixed cells' surfaces are asked for): a grid of a form that is
// never shown paints nothing and takes no mouse, and three more views were
// most of what such a form held.
void Grid::makeViews()
{
    if (FTop)
        return;
    FTop = makeView();
    FLeft = makeView();
    FCorner = makeView();
    // The fixed rows scroll sideways with the grid and the fixed columns up and down. The corner
    // is joined to neither and stays still.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, FTop->horizontalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, FLeft->verticalScrollBar(), &QScrollBar::setValue);
    refreshFixed();
}

void Grid::showEvent(QShowEvent* e)
{
    QTableWidget::showEvent(e);
    makeViews();
}

void Grid::refreshFixed()
{
    // The widths and heights are added up even when there are no views yet; just the rest is left
    // out then.
    FFixedWidth = FFixedHeight = 0;
    for (int c = 0; c < fixedCols(); ++c)
        FFixedWidth += columnWidth(c);
    for (int r = 0; r < fixedRows(); ++r)
        FFixedHeight += rowHeight(r);
    if (!FTop)
        return;
    for (QTableView* v : {FTop, FLeft, FCorner}) {
        // The sizes of cells that have just become fixed (the headers
        // placing nothing meanwhile: each would place all its sections).
        for (QHeaderView* h : {v->horizontalHeader(), v->verticalHeader()})
            h->setUpdatesEnabled(false);
        for (int c = 0; c < fixedCols(); ++c)
            v->horizontalHeader()->resizeSection(c, columnWidth(c));
        for (int r = 0; r < fixedRows(); ++r)
            v->verticalHeader()->resizeSection(r, rowHeight(r));
        for (QHeaderView* h : {v->horizontalHeader(), v->verticalHeader()})
            h->setUpdatesEnabled(true);
        // The fixed cells paint with the grid's delegate but edit nothing:
        // the grid's editor is the grid's to commit and close.
        v->setItemDelegate(itemDelegate());
        // Must come after setItemDelegate, which connects the view to these signals each time it
        // is called.
        QObject::disconnect(itemDelegate(), &QAbstractItemDelegate::commitData, v, nullptr);
        QObject::disconnect(itemDelegate(), &QAbstractItemDelegate::closeEditor, v, nullptr);
        v->setShowGrid(showGrid());
        v->setSelectionBehavior(selectionBehavior());
        // A header given its default size again sizes every section anew:
        // only a new default (the sizes the grid's rows have stay theirs).
        for (const auto& [mine, theirs] : {std::pair{horizontalHeader(), v->horizontalHeader()}, std::pair{verticalHeader(), v->verticalHeader()}})
            if (theirs->defaultSectionSize() != mine->defaultSectionSize())
                theirs->setDefaultSectionSize(mine->defaultSectionSize());
        v->viewport()->update();
    }
    place();
}

void Grid::place()
{
    if (!FTop)
        return;
    const QRect area = viewport()->geometry();
    // Fixed cells larger than the grid's visible area are cut off at it, so the views never cover
    // the scroll bars.
    const int width = std::min(fixedWidth(), area.width()), height = std::min(fixedHeight(), area.height());
    FTop->setGeometry(area.x(), area.y(), area.width(), height);
    FLeft->setGeometry(area.x(), area.y(), width, area.height());
    FCorner->setGeometry(area.x(), area.y(), width, height);
    // Hidden when there are no fixed cells of the kind, as a view of size 0 has nothing to show.
    FTop->setVisible(height > 0);
    FLeft->setVisible(width > 0);
    FCorner->setVisible(width > 0 && height > 0);
    FCorner->raise();
    // Moving or resizing a view can change the range of its hidden scroll bar and with it the
    // value. The grid's own value doesn't change then, so no signal would bring the two together
    // again.
    FTop->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    FLeft->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

std::vector<QWidget*> Grid::fixedSurfaces()
{
    makeViews();
    return {FTop->viewport(), FLeft->viewport(), FCorner->viewport()};
}

// A cell that is not fixed comes out from under the fixed ones.
void Grid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTableWidget::scrollTo(index, hint);
    if (!index.isValid())
        return;
    const QRect r = visualRect(index);
    // The base class counts the space under the fixed cells as visible. With 64 pixels fixed and a
    // cell at x 40, the value changes by 40 - 64 = -24, which puts the cell at 64. Scrolling by
    // pixels is what makes this sum right.
    if (index.column() >= fixedCols() && r.left() < fixedWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left() - fixedWidth());
    if (index.row() >= fixedRows() && r.top() < fixedHeight())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + r.top() - fixedHeight());
}

bool Grid::refusedMove(int col, int row)
{
    // The permission refusedAhead left is good for one move and is taken away by being read. It
    // keeps the script from being asked a second time about a move it has just allowed.
    const QPersistentModelIndex allowed = std::exchange(FAllowed, QPersistentModelIndex());
    if (allowed.isValid() && allowed.column() == col && allowed.row() == row)
        return false;
    return refuses && refuses(col, row);
}

// Asks about a move before Qt makes it, so that a refused one leaves the selection and an open
// editor untouched. Staying in the same cell is no move and is not asked about.
bool Grid::refusedAhead(const QModelIndex& to)
{
    FAllowed = QPersistentModelIndex();
    if (!to.isValid() || to == currentIndex() || !refuses)
        return false;
    // The handler may free the grid. Callers keep a pointer of the same kind and check it after
    // this returns, since false alone doesn't say the grid is still there.
    const QPointer<Grid> self(this);
    const bool refused = refuses(to.column(), to.row());
    if (self && !refused)
        FAllowed = to;
    return refused;
}

void Grid::editorLeftForPress(QWidget* editor)
{
    FEditorLeft = editor;
    // A press the grid's cells did not hear (on a fixed cell, a scroll
    // bar) ends the edit, as the focus leaving it does.
    QMetaObject::invokeMethod(this, [this] {
        // If the press came to the grid's cells, mousePressEvent has taken the editor and this
        // finds null. Whether the editor is still the current cell's is checked because other
        // events may have run before this queued call.
        QWidget* editor = std::exchange(FEditorLeft, nullptr);
        if (editor && hasFocus() && indexWidget(currentIndex()) == editor) {
            QAbstractItemDelegate* delegate = itemDelegateForIndex(currentIndex());
            // Commit first: closing the editor gives up what has not been written.
            Q_EMIT delegate->commitData(editor);
            Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }, Qt::QueuedConnection);
}

void Grid::mousePressEvent(QMouseEvent* e)
{
    const QPointer<QWidget> editor = std::exchange(FEditorLeft, nullptr);
    // A press on a cell the current cell may not go to selects nothing
    // (nor does a drag from it), and an edit under way goes on.
    const QPointer<Grid> self(this);
    if (refusedAhead(indexAt(e->position().toPoint()))) {
        // Stays set until the button is released, so that setSelection ignores the drag as well.
        FPressRefused = true;
        if (editor)
            editor->setFocus(Qt::MouseFocusReason);
        return;
    }
    if (!self)
        return;
    FPressRefused = false;
    FPressing = true;
    QTableWidget::mousePressEvent(e);
    // The base class moves the current cell, which may run handlers; no member may be touched if
    // the grid went with one.
    if (!self)
        return;
    FPressing = false;
    // If the move the permission was for never came, it must not serve a later one.
    FAllowed = QPersistentModelIndex();
    // A press that left the current cell where it was leaves its edit
    // going on; one that moved it ended the edit.
    if (editor && indexWidget(currentIndex()) == editor)
        editor->setFocus(Qt::MouseFocusReason);
}

void Grid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableWidget::mouseReleaseEvent(e);
    // Cleared after the base class, so that what the release itself would select is still held
    // back.
    FPressRefused = false;
}

void Grid::keyPressEvent(QKeyEvent* e)
{
    // Return (which no default button took) opens the current cell's
    // editor with its text selected; F2 opens it with the caret at the
    // end of the text, nothing selected.
    const bool f2 = e->key() == Qt::Key_F2;
    if ((f2 || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)
        && state() != EditingState && (editTriggers() & EditKeyPressed) && currentIndex().isValid()) {
        if (edit(currentIndex(), EditKeyPressed, e)) {
            // The editor opens with its text selected. For F2, end(false) moves the caret to the
            // end and drops the selection.
            if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(currentIndex())); editor && f2)
                editor->end(false);
            return;
        }
    }
    // A key that would move the current cell to a refused one does
    // nothing (an editor open in the current cell keeps the keys).
    if (const std::optional<CursorAction> move = cursorActionOf(e, tabKeyNavigation())) {
        const QPointer<Grid> self(this);
        // The target is worked out by moveCursor, as the base class will do it for this key, so
        // the cell asked about is the one the key would reach.
        if (refusedAhead(moveCursor(*move, e->modifiers())) || !self)
            return;
    }
    // Kept to undo the key: if FKeyRefused is found set once the base class is done, this
    // selection is put back and cellChangedByKey is not called.
    const QItemSelection before = selectionModel()->selection();
    const QPersistentModelIndex current = currentIndex();
    FKeyRefused = false;
    FKeying = true;
    QTableWidget::keyPressEvent(e);
    FKeying = false;
    FAllowed = QPersistentModelIndex();
    if (std::exchange(FKeyRefused, false))
        selectionModel()->select(before, QItemSelectionModel::ClearAndSelect);
    // (A handler that freed the grid meanwhile left its widget to the event
    // loop, and its click runs no handler.)
    else if (cellChangedByKey && currentIndex() != current)
        cellChangedByKey();
}

std::optional<QAbstractItemView::CursorAction> Grid::cursorActionOf(const QKeyEvent* e, bool tabs)
{
    using A = QAbstractItemView;
    switch (e->key()) {
    case Qt::Key_Down: return A::MoveDown;
    case Qt::Key_Up: return A::MoveUp;
    case Qt::Key_Left: return A::MoveLeft;
    case Qt::Key_Right: return A::MoveRight;
    case Qt::Key_Home: return A::MoveHome;
    case Qt::Key_End: return A::MoveEnd;
    case Qt::Key_PageUp: return A::MovePageUp;
    case Qt::Key_PageDown: return A::MovePageDown;
    // Tab is a move only where it walks through the cells; elsewhere it leaves the grid and no
    // cell has to be asked about.
    case Qt::Key_Tab: return tabs ? std::optional(A::MoveNext) : std::nullopt;
    case Qt::Key_Backtab: return tabs ? std::optional(A::MovePrevious) : std::nullopt;
    default: return std::nullopt;
    }
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        const QPointer<Grid> self(this);
        // Tab in an editor closes it and opens the next cell's. If that cell is refused, the
        // method returns before the base class and the editor stays open where it is.
        if (refusedAhead(moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier))
            || !self)
            return;
        QTableWidget::closeEditor(editor, hint);
        FAllowed = QPersistentModelIndex();
        return;
    }
    // (An editor closing as a key's or a press's move goes on keeps what
    // that move asked.)
    QTableWidget::closeEditor(editor, hint);
}

QModelIndex Grid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex to = QTableWidget::moveCursor(action, modifiers);
    if (!to.isValid() || (to.row() >= fixedRows() && to.column() >= fixedCols()))
        return to;
    // Pushes a target among the fixed cells out to the first one that is not: with one fixed
    // column, Home in row 3 gives column 1 and not 0. If every row or column is fixed there is no
    // such cell, and the current one stays.
    const int row = std::max(to.row(), fixedRows());
    const int column = std::max(to.column(), fixedCols());
    if (row >= rowCount() || column >= columnCount())
        return currentIndex();
    return model()->index(row, column, rootIndex());
}

void Grid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!FPressRefused)
        QTableWidget::setSelection(rect, command);
}

void Grid::resizeEvent(QResizeEvent* e)
{
    QTableWidget::resizeEvent(e);
    place();
}

void Grid::updateGeometries()
{
    // The base class sets the viewport's place and the scroll ranges, and place() reads both, so
    // the order matters. The resize handler keeps the same one.
    QTableWidget::updateGeometries();
    place();
}

int Grid::lineAt(QTableView* view, const QPoint& p, bool columns) const
{
    const int at = columns ? p.x() : p.y();
    const int count = columns ? columnCount() : rowCount();
    const int index = columns ? view->columnAt(at) : view->rowAt(at);
    for (int i : {index - 1, index}) {
        if (i < 0 || i >= count)
            continue;
        const int end = columns ? view->columnViewportPosition(i) + view->columnWidth(i)
                                : view->rowViewportPosition(i) + view->rowHeight(i);
        if (std::abs(at - end) <= 2)
            return i;
    }
    return -1;
}

bool Grid::eventFilter(QObject* watched, QEvent* event)
{
    QTableView* view = nullptr;
    for (QTableView* v : {FTop, FLeft, FCorner})
        if (v && watched == v->viewport())
            view = v;
    const QEvent::Type type = event->type();
    // The wheel scrolls the grid, never a fixed view on its own.
    if (view && type == QEvent::Wheel) {
        // The event is passed to the grid's viewport, and the views then follow its scroll bars.
        QCoreApplication::sendEvent(viewport(), event);
        return true;
    }
    if (!view || (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease))
        return false;
    auto* m = static_cast<QMouseEvent*>(event);
    const QPoint p = m->position().toPoint();
    // Columns are sized in the fixed rows, rows in the fixed columns.
    const bool columns = colSizing && (view == FTop || view == FCorner);
    const bool rows = rowSizing && (view == FLeft || view == FCorner);
    // While a line is dragged FSizing holds its column or row, and -1 at other times. All three
    // kinds of mouse event are used up meanwhile, so the drag selects nothing.
    if (FSizing >= 0) {
        if (type == QEvent::MouseMove) {
            // The size at the press plus the way since: 64 wide, pressed at 63 and now at 80,
            // gives 81. It is set on the grid, whose header passes it on to the views. A drag past
            // the start of the cell stops at 0.
            const int size = std::max(FSizingFrom + (FSizingColumn ? p.x() : p.y()) - FSizingStart, 0);
            if (FSizingColumn)
                setColumnWidth(FSizing, size);
            else
                setRowHeight(FSizing, size);
        } else if (type == QEvent::MouseButtonRelease) {
            FSizing = -1;
        }
        return true;
    }
    // In the corner, where both kinds can be sized, a column line wins over a row line at the same
    // place.
    const int column = columns ? lineAt(view, p, true) : -1;
    const int row = column < 0 && rows ? lineAt(view, p, false) : -1;
    if (type == QEvent::MouseMove) {
        if (column >= 0)
            view->viewport()->setCursor(Qt::SplitHCursor);
        else if (row >= 0)
            view->viewport()->setCursor(Qt::SplitVCursor);
        else
            view->viewport()->unsetCursor();
        // The view still gets the move; here just the cursor was chosen.
        return false;
    }
    if (type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton && (column >= 0 || row >= 0)) {
        FSizing = column >= 0 ? column : row;
        FSizingColumn = column >= 0;
        FSizingStart = FSizingColumn ? p.x() : p.y();
        FSizingFrom = FSizingColumn ? columnWidth(FSizing) : rowHeight(FSizing);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Virtual list boxes

namespace {

// An item of a virtual list: its text is the list's answer for its row.
class VirtualItem : public QListWidgetItem {
public:
    VirtualItem() : QListWidgetItem(nullptr, QListWidgetItem::UserType) {}
    QVariant data(int role) const override
    {
        // Only the text is asked for. Other roles are kept by the item as usual, so colours or
        // check marks set on it still work. An item that is in no list has no row to ask about and
        // reads as empty.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QListWidgetItem::data(role);
        auto* list = static_cast<ListBox*>(listWidget());
        return list ? list->virtualText(list->row(this)) : QString();
    }
};

} // namespace

void ListBox::setVirtual(bool on)
{
    if (on == FVirtual)
        return;
    // The old items go before the mode changes, so stored and virtual items are never mixed in one
    // list.
    clear();
    FVirtual = on;
    // Every item has the first one's height: the view asks for no other.
    setUniformItemSizes(on);
}

void ListBox::setVirtualCount(int count)
{
    count = std::max(count, 0);
    // takeItem hands the item over, so it has to be deleted here. Shrinking and growing both
    // happen at the end, and the rows that stay keep their items.
    while (this->count() > count)
        delete takeItem(this->count() - 1);
    while (this->count() < count)
        addItem(new VirtualItem);
}

QString ListBox::virtualText(int index) const
{
    QString text;
    // A handler that reads the list's texts while being asked for one gets an empty text instead
    // of calling itself without end.
    if (!data || FAsking || index < 0)
        return text;
    FAsking = true;
    data(index, text);
    FAsking = false;
    return text;
}

void ListBox::keyboardSearch(const QString& search)
{
    if (!FVirtual) {
        QListWidget::keyboardSearch(search);
        return;
    }
    // The typed keys add up while they follow each other quickly.
    if (!FTyped.isValid() || FTyped.elapsed() > QApplication::keyboardInputInterval())
        FSearch.clear();
    FTyped.start();
    FSearch += search;
    // With "b" and then "e" typed quickly, the script is asked for "b" and then for "be". An
    // answer outside the list leaves the current row where it is.
    const int found = dataFind && !FSearch.isEmpty() ? dataFind(FSearch) : -1;
    if (found >= 0 && found < count())
        setCurrentRow(found);
}

void ListBox::focusInEvent(QFocusEvent* event)
{
    const bool none = !currentIndex().isValid();
    QListWidget::focusInEvent(event);
    // Undoes the current row Qt gives a list that had none when the focus arrives. A row that is
    // also selected was truly chosen and stays.
    if (none && currentIndex().isValid() && !selectionModel()->isSelected(currentIndex()))
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    const QPersistentModelIndex current = currentIndex();
    const QItemSelection selected = selectionModel()->selection();
    // A typed letter may ask the script (OnDataFind), which may free the list.
    formlife::Held held;
    held.hold(this);
    QListWidget::keyPressEvent(event);
    // Reported only if the key changed the current row or the selection. Both are compared, as a
    // key can change one without the other.
    if (held && selectedByKey && (currentIndex() != current || selectionModel()->selection() != selected))
        selectedByKey();
}

// ---------------------------------------------------------------------------
// Owner-drawn lists and panels

namespace {

// The state bits handed to drawItem, added up: a selected item with the focus gets 17. The last
// one says that the edit field of a combo box is drawn and not a row of its list.
constexpr int odSelected = 1, odDisabled = 4, odChecked = 8, odFocused = 16, odComboBoxEdit = 4096;

} // namespace

OwnerDraw::OwnerDraw(QWidget* control) : QStyledItemDelegate(control), FControl(control)
{
    QAbstractItemModel* model = nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(control))
        model = combo->model();
    else if (auto* list = qobject_cast<QListWidget*>(control))
        model = list->model();
    if (model) {
        // The measured heights are kept by row number, so rows added or removed would leave them
        // with the wrong items.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, [this] { forgetHeights(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { forgetHeights(); });
    }
}

void OwnerDraw::refresh()
{
    forgetHeights();
    // A list keeps the places of its items, so new heights need a new layout; for a combo box,
    // painting its face again is enough here.
    if (auto* list = qobject_cast<QListWidget*>(FControl))
        list->doItemsLayout();
    FControl->update();
}

void OwnerDraw::setActive(bool active)
{
    if (active == FActive)
        return;
    FActive = active;
    forgetHeights();
    // Qt's own drawing back: a delegate of the standard kind.
    QAbstractItemDelegate* delegate = active ? static_cast<QAbstractItemDelegate*>(this) : new QStyledItemDelegate(FControl);
    if (auto* combo = qobject_cast<QComboBox*>(FControl)) {
        QAbstractItemDelegate* old = combo->itemDelegate();
        combo->setItemDelegate(delegate);
        // Views don't own their delegates, so the replaced one is deleted here, after the new one
        // is in place. This object is spared: it is kept to be switched on again.
        if (old != this)
            delete old;
        // A combo box paints its closed face itself, without the delegate, so an event filter has
        // to draw that part.
        if (active)
            combo->installEventFilter(this);
        else
            combo->removeEventFilter(this);
    } else if (auto* list = qobject_cast<QListWidget*>(FControl)) {
        QAbstractItemDelegate* old = list->itemDelegate();
        list->setItemDelegate(delegate);
        if (old != this)
            delete old;
    }
    refresh();
}

void OwnerDraw::drawDefault(QPainter* painter, const QRect& rect, const QString& text, int state,
                            const QPalette& palette) const
{
    const bool selected = state & odSelected;
    painter->fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void OwnerDraw::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    int state = 0;
    if (option.state & QStyle::State_Selected)
        state |= odSelected;
    if (!(option.state & QStyle::State_Enabled))
        state |= odDisabled;
    if (option.state & QStyle::State_HasFocus)
        state |= odFocused;
    if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
        state |= odChecked;
    QRect rect = option.rect;
    // A check list's item keeps its check box; the rest is the script's.
    if (index.data(Qt::CheckStateRole).isValid()) {
        // The style finds the box's place from the full option, and the script gets what is right
        // of it: a box ending at x 15 leaves the item from 18 on. The strip behind the box is
        // filled with the base colour, so a selection doesn't run under it.
        QStyleOptionViewItem check = option;
        initStyleOption(&check, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, widget);
        check.state = check.state & ~QStyle::State_HasFocus;
        check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), check.rect.right() + 3 - option.rect.left(),
                                option.rect.height()),
                          option.palette.color(QPalette::Base));
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        rect.setLeft(check.rect.right() + 3);
    }
    painter->save();
    if (drawItem)
        drawItem(painter, rect, index.row(), state);
    else
        drawDefault(painter, rect, index.data(Qt::DisplayRole).toString(), state, option.palette);
    painter->restore();
}

QSize OwnerDraw::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The width is Qt's in both cases. The height is itemHeight, unless heights vary and there is
    // a handler to ask.
    const int width = QStyledItemDelegate::sizeHint(option, index).width();
    if (!variable || !measureItem || index.row() < 0)
        return QSize(width, itemHeight);
    const size_t row = size_t(index.row());
    // -1 marks a row not measured yet. The script is asked once a row, until forgetHeights, and
    // its answer is held between 0 and 8192, so it can never look like the mark.
    if (row >= FHeights.size())
        FHeights.resize(row + 1, -1);
    if (FHeights[row] < 0)
        FHeights[row] = std::clamp(measureItem(index.row(), itemHeight), 0, 8192);
    return QSize(width, FHeights[row]);
}

// The face of an owner-drawn combo box: its frame and arrow, and the
// current item drawn by the script in the edit field.
bool OwnerDraw::eventFilter(QObject* watched, QEvent* event)
{
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (event->type() != QEvent::Paint || !combo)
        return false;
    QPainter painter(combo);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = true;
    option.subControls = QStyle::SC_All;
    combo->style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, combo);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int state = odComboBoxEdit;
    if (combo->hasFocus())
        state |= odSelected | odFocused;
    if (!combo->isEnabled())
        state |= odDisabled;
    const int current = combo->currentIndex();
    // The script draws inside the edit field only and can't paint over the frame and the arrow
    // drawn just before.
    painter.setClipRect(field);
    if (current >= 0 && drawItem)
        drawItem(&painter, field, current, state);
    else if (current >= 0)
        drawDefault(&painter, field, combo->currentText(), state, combo->palette());
    // The event is used up; the combo box's own painting would cover all of this.
    return true;
}

bool PanelDrawer::eventFilter(QObject* watched, QEvent* event)
{
    auto* panel = qobject_cast<QFrame*>(watched);
    if (event->type() != QEvent::Paint || !panel)
        return false;
    QPainter painter(panel);
    QStyleOptionFrame frame;
    frame.initFrom(panel);
    frame.frameShape = panel->frameShape();
    frame.lineWidth = panel->lineWidth();
    frame.midLineWidth = panel->midLineWidth();
    if (panel->frameShadow() == QFrame::Sunken)
        frame.state |= QStyle::State_Sunken;
    else if (panel->frameShadow() == QFrame::Raised)
        frame.state |= QStyle::State_Raised;
    panel->style()->drawControl(QStyle::CE_ShapedFrame, &frame, &painter, panel);
    if (drawPanel) {
        // In the bar's coordinates, as the bar's canvas draws.
        auto* bar = qobject_cast<QWidget*>(parent());
        const QPoint at = bar ? panel->mapTo(bar, QPoint(0, 0)) : panel->pos();
        // Moves the origin to the bar's corner: for a panel at (100, 2) the bar's point (100, 2)
        // falls on the panel's own corner. The clip and the rectangle handed over are moved the
        // same way, so they still meet the panel's contents.
        painter.translate(-at);
        painter.setClipRect(panel->contentsRect().translated(at));
        drawPanel(&painter, panel->contentsRect().translated(at), panel->property("vornPanelIndex").toInt());
    }
    return true;
}

// ---------------------------------------------------------------------------
// Find and replace windows

FindWindow::FindWindow(QWidget* parent, bool replace) : QDialog(parent)
{
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    setModal(false);
    auto* grid = new QGridLayout;
    findText = new QLineEdit(this);
    findText->setObjectName(QStringLiteral("findText"));
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findLabel->setBuddy(findText);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(findText, 0, 1);
    if (replace) {
        replaceText = new QLineEdit(this);
        replaceText->setObjectName(QStringLiteral("replaceText"));
        auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), this);
        replaceLabel->setBuddy(replaceText);
        grid->addWidget(replaceLabel, 1, 0);
        grid->addWidget(replaceText, 1, 1);
    }
    auto* checks = new QVBoxLayout;
    wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    wholeWord->setObjectName(QStringLiteral("wholeWord"));
    matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    matchCase->setObjectName(QStringLiteral("matchCase"));
    checks->addWidget(wholeWord);
    checks->addWidget(matchCase);
    auto* options = new QHBoxLayout;
    options->addLayout(checks);
    // The direction belongs to the find window alone, as the replacement text does to the other
    // one. Code using these members has to ask which kind of window it has.
    if (!replace) {
        direction = new QGroupBox(QStringLiteral("Direction"), this);
        up = new QRadioButton(QStringLiteral("&Up"), direction);
        up->setObjectName(QStringLiteral("up"));
        down = new QRadioButton(QStringLiteral("&Down"), direction);
        down->setObjectName(QStringLiteral("down"));
        down->setChecked(true);
        auto* directions = new QHBoxLayout(direction);
        directions->addWidget(up);
        directions->addWidget(down);
        options->addWidget(direction);
    }
    grid->addLayout(options, replace ? 2 : 1, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes the default by getting the focus, so Return stays with Find Next, made
        // the default below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* next = button("&Find Next", "findNext");
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] {
        if (act)
            act(FindNext);
    });
    // The buttons that need a text to look for; the find window has one of them and the replace
    // window three. Cancel is left out and always works.
    std::vector<QPushButton*> needText{next};
    if (replace) {
        QPushButton* one = button("&Replace", "replace");
        connect(one, &QPushButton::clicked, this, [this] {
            if (act)
                act(Replace);
        });
        QPushButton* all = button("Replace &All", "replaceAll");
        connect(all, &QPushButton::clicked, this, [this] {
            if (act)
                act(ReplaceAll);
        });
        needText.push_back(one);
        needText.push_back(all);
    }
    connect(button("Cancel", "cancel"), &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    // Nothing to look for: nothing to ask.
    auto enable = [this, needText] {
        for (QPushButton* b : needText)
            b->setEnabled(!findText->text().isEmpty());
    };
    connect(findText, &QLineEdit::textChanged, this, enable);
    enable();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
}

void FindWindow::done(int result)
{
    // Must be read first, as the base class hides the window. A window that was not shown is not
    // reported as closed a second time.
    const bool wasVisible = isVisible();
    QDialog::done(result);
    if (wasVisible && closed)
        closed();
}

// ---------------------------------------------------------------------------
// Finding and replacing in editors

namespace {

// The editor's text and its selection [start, end).
bool editorText(QWidget* editor, QString& text, int& start, int& end)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        text = line->text();
        // Without a selection both ends are the caret, so callers can use start and end without
        // telling the two cases apart.
        start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        end = line->hasSelectedText() ? line->selectionEnd() : start;
        return true;
    }
    auto read = [&](QTextDocument* document, const QTextCursor& cursor) {
        // Plain text has one character for each paragraph end, as the document does, so the
        // positions of the cursor are positions in this string.
        text = document->toPlainText();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
    };
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        read(plain->document(), plain->textCursor());
    else if (auto* rich = qobject_cast<QTextEdit*>(editor))
        read(rich->document(), rich->textCursor());
    else
        return false;
    return true;
}

void selectInEditor(QWidget* editor, int start, int end)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setSelection(start, end - start);
        return;
    }
    // The anchor goes to the start and the caret to the end, so the caret ends up after the match.
    // Written once for both kinds of text edit, which share these calls but no base class that has
    // them.
    auto select = [&](auto* edit) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        edit->ensureCursorVisible();
    };
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        select(plain);
    else if (auto* rich = qobject_cast<QTextEdit*>(editor))
        select(rich);
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// A match of what at pos of text.
bool matchAt(const QString& text, int pos, const QString& what, bool matchCase, bool wholeWord)
{
    if (pos < 0 || pos + what.size() > text.size()
        || QStringView(text).mid(pos, what.size()).compare(what, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
        return false;
    if (!wholeWord)
        return true;
    // The characters on both sides must not belong to a word, and the text's ends count as
    // borders: "cat" at 3 in "concat" fails because of the n before it.
    const qsizetype after = pos + what.size();
    return (pos == 0 || !isWordChar(text[pos - 1])) && (after >= text.size() || !isWordChar(text[after]));
}

// The first match at or after from (down), or the last one ending at or
// before from (up); -1 when none.
int findIn(const QString& text, const QString& what, int from, bool down, bool matchCase, bool wholeWord)
{
    // An empty text would match everywhere, and ReplaceAllInEditor would then find no end.
    if (what.isEmpty())
        return -1;
    if (down) {
        for (int pos = from; pos + what.size() <= text.size(); ++pos)
            if (matchAt(text, pos, what, matchCase, wholeWord))
                return pos;
    } else {
        // Starts at the last place where a match still ends at from: "abc" in "abcabc" from 3
        // begins at 0, from 6 at 3. A negative start runs the loop not at all.
        for (int pos = int(std::min<qsizetype>(from, text.size()) - what.size()); pos >= 0; --pos)
            if (matchAt(text, pos, what, matchCase, wholeWord))
                return pos;
    }
    return -1;
}

void insertInEditor(QWidget* editor, const QString& text)
{
    // These calls put the text in the place of the selection, which is what the replacing
    // functions below rely on.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->insert(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        plain->insertPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(editor))
        rich->insertPlainText(text);
}

} // namespace

bool FindInEditor(QWidget* editor, const QString& what, bool down, bool matchCase, bool wholeWord)
{
    QString text;
    int start = 0, end = 0;
    if (!editorText(editor, text, start, end))
        return false;
    // Down starts after the selection and up before it, so a match just found and selected is not
    // found again. The search doesn't go round at the end of the text.
    const int found = findIn(text, what, down ? end : start, down, matchCase, wholeWord);
    if (found < 0)
        return false;
    selectInEditor(editor, found, found + int(what.size()));
    return true;
}

void ReplaceSelection(QWidget* editor, const QString& find, const QString& text, bool matchCase, bool wholeWord)
{
    QString all;
    int start = 0, end = 0;
    // Replaces only if the selection is itself a match, as FindInEditor leaves it. Text the user
    // selected meanwhile is not overwritten.
    if (editorText(editor, all, start, end) && end - start == find.size() && matchAt(all, start, find, matchCase, wholeWord))
        insertInEditor(editor, text);
}

int ReplaceAllInEditor(QWidget* editor, const QString& find, const QString& text, bool matchCase, bool wholeWord)
{
    QString all;
    int start = 0, end = 0;
    if (find.isEmpty() || !editorText(editor, all, start, end))
        return 0;
    int count = 0;
    // Each search goes on after the text put in, which is never searched.
    for (int at = findIn(all, find, 0, true, matchCase, wholeWord); at >= 0;
         at = findIn(all, find, at + int(text.size()), true, matchCase, wholeWord)) {
        selectInEditor(editor, at, at + int(find.size()));
        insertInEditor(editor, text);
        // The copy is changed along with the editor, so positions stay equal in both without
        // reading the editor again. Replacing a by aa in "aa" gives "aaa", goes on at 2, gives
        // "aaaa" and ends with a count of 2.
        all.replace(at, find.size(), text);
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Standard edit actions

EditAction::EditAction(QAction* action, QWidget* window, Operation operation)
    : QObject(action), FAction(action), FWindow(window), FOperation(operation)
{
    connect(action, &QAction::triggered, this, [this] {
        // An action marked with vornOwnClick does not get the standard operation here.
        if (!FAction->property("vornOwnClick").toBool())
            perform();
    });
    connect(qApp, &QApplication::focusChanged, this, [this] { watch(target()); });
    // Whether Paste can act depends on the clipboard, which may change while the focus and the
    // editor don't.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { update(); });
    watch(target());
}

QWidget* EditorOf(QWidget* focus, const QWidget* window)
{
    // The focus has to be in the action's own window; an editor in another window is not its
    // business.
    if (!focus || !window || focus->window() != window)
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->lineEdit();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus))
        return focus;
    // The viewport of a text edit, whose focus is the edit's.
    if (QWidget* parent = focus->parentWidget(); parent && (qobject_cast<QPlainTextEdit*>(parent) || qobject_cast<QTextEdit*>(parent)))
        return parent;
    return nullptr;
}

QWidget* EditAction::target() const { return EditorOf(QApplication::focusWidget(), FWindow); }

// The editor's state tells when the action can act.
void EditAction::watch(QWidget* editor)
{
    if (editor != FWatched) {
        // The former editor's connections are cut first, so that the action no longer follows an
        // editor that isn't the target. With no editor at all, the list stays empty and update()
        // disables the action.
        for (const QMetaObject::Connection& c : FConnections)
            disconnect(c);
        FConnections.clear();
        FWatched = editor;
        auto changed = [this] { update(); };
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            FConnections.push_back(connect(line, &QLineEdit::selectionChanged, this, changed));
            FConnections.push_back(connect(line, &QLineEdit::textChanged, this, changed));
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
            FConnections.push_back(connect(plain, &QPlainTextEdit::selectionChanged, this, changed));
            FConnections.push_back(connect(plain, &QPlainTextEdit::textChanged, this, changed));
            FConnections.push_back(connect(plain, &QPlainTextEdit::undoAvailable, this, changed));
        } else if (auto* rich = qobject_cast<QTextEdit*>(editor)) {
            FConnections.push_back(connect(rich, &QTextEdit::selectionChanged, this, changed));
            FConnections.push_back(connect(rich, &QTextEdit::textChanged, this, changed));
            FConnections.push_back(connect(rich, &QTextEdit::undoAvailable, this, changed));
        }
    }
    update();
}

void EditAction::update()
{
    QWidget* editor = FWatched;
    // These starting values are the ones under which no operation is possible.
    bool selected = false, readOnly = true, empty = true, undo = false;
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        selected = line->hasSelectedText();
        readOnly = line->isReadOnly();
        empty = line->text().isEmpty();
        undo = line->isUndoAvailable();
    }
    auto readText = [&](auto* edit) {
        selected = edit->textCursor().hasSelection();
        readOnly = edit->isReadOnly();
        empty = edit->document()->isEmpty();
        undo = edit->document()->isUndoAvailable();
    };
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        readText(plain);
    else if (auto* rich = qobject_cast<QTextEdit*>(editor))
        readText(rich);
    bool enabled = false;
    if (editor) {
        switch (FOperation) {
        // Each operation has its own condition: cutting and deleting need a selection and an
        // editor that can be changed, while copying and selecting all work in a read-only one too.
        case Cut: case Delete: enabled = selected && !readOnly; break;
        case Copy: enabled = selected; break;
        case Paste: enabled = !readOnly && !QApplication::clipboard()->text().isEmpty(); break;
        case SelectAll: enabled = !empty; break;
        case Undo: enabled = undo && !readOnly; break;
        }
    }
    FAction->setEnabled(enabled);
}

void EditAction::perform()
{
    // One body for the three editor classes, which have these methods by the same names. The
    // editor is looked up anew through target() when the action runs, not taken from the one being
    // watched.
    auto act = [this](auto* edit) {
        switch (FOperation) {
        case Cut: edit->cut(); break;
        case Copy: edit->copy(); break;
        case Paste: edit->paste(); break;
        case SelectAll: edit->selectAll(); break;
        case Undo: edit->undo(); break;
        case Delete:
            // The selection only, never the character after the cursor.
            if constexpr (std::is_same_v<decltype(edit), QLineEdit*>) {
                if (edit->hasSelectedText())
                    edit->del();
            } else {
                // The cursor is a copy, but removing the selected text changes the document
                // itself. Without a selection nothing is removed.
                edit->textCursor().removeSelectedText();
            }
            break;
        }
    };
    QWidget* editor = target();
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        act(line);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        act(plain);
    else if (auto* rich = qobject_cast<QTextEdit*>(editor))
        act(rich);
}

} // namespace formwidgets
