#include "engine/forms/form_widgets.h"
#include "platform/rtl/exceptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QtEndian>
#include <algorithm>

namespace formwidgets {

namespace {

[[noreturn]] void invalidValue() { throw EConvertError(QStringLiteral("Invalid property value")); }

int alignOf(const QWidget* w) { return w->property("vornAlign").toInt(); }

} // namespace

// ---------------------------------------------------------------------------
// Keys

int VirtualKeyOf(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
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
    default: return key < 128 ? key : 0;
    }
}

int QtKeyOf(int vk)
{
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

constexpr int scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

QKeySequence KeySequenceOf(int shortCut)
{
    if (shortCut == 0)
        return QKeySequence();
    if (shortCut < 0 || shortCut > 0xFFFF)
        invalidValue();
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
    static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return style >= 0 && style < int(std::size(styles)) ? styles[style] : Qt::SolidPattern;
}

Qt::PenStyle PenStyleOf(int style)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
    return style >= 0 && style < int(std::size(styles)) ? styles[style] : Qt::SolidLine;
}

// ---------------------------------------------------------------------------
// Splitter

Splitter::Splitter(QWidget* parent) : QFrame(parent) {}

bool Splitter::vertical() const
{
    const int a = align ? align() : 3;
    return a == 1 || a == 2;   // alTop, alBottom: a horizontal bar moved up and down
}

QWidget* Splitter::neighbour() const
{
    QWidget* parent = parentWidget();
    const int a = align ? align() : 3;
    if (!parent || a < 1 || a > 4)
        return nullptr;
    const QRect me = geometry();
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == this || w->isHidden() || w->isWindow() || alignOf(w) != a)
            continue;
        const QRect g = w->geometry();
        if ((a == 3 && g.right() + 1 == me.left()) || (a == 4 && g.left() == me.right() + 1)
            || (a == 1 && g.bottom() + 1 == me.top()) || (a == 2 && g.top() == me.bottom() + 1))
            return w;
    }
    return nullptr;
}

void Splitter::mousePressEvent(QMouseEvent* e)
{
    FControl = e->button() == Qt::LeftButton && resizeStyle != 0 ? neighbour() : nullptr;
    if (!FControl) {
        QFrame::mousePressEvent(e);
        return;
    }
    FDragging = true;
    FStart = e->globalPosition().toPoint();
    FStartSize = vertical() ? FControl->height() : FControl->width();
    // The space the other aligned controls leave stays at least minSize.
    int taken = 0;
    for (QWidget* w : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int a = alignOf(w);
        if (w->isHidden() || w->isWindow())
            continue;
        if (vertical() ? (a == 1 || a == 2) : (a == 3 || a == 4))
            taken += vertical() ? w->height() : w->width();
    }
    const QRect area = parentWidget()->contentsRect();
    const int free = (vertical() ? area.height() : area.width()) - taken;
    FMaxSize = std::max(FStartSize + free - minSize, 0);
}

int Splitter::sizeFor(const QPoint& globalPos) const
{
    const int a = align ? align() : 3;
    const QPoint d = globalPos - FStart;
    const int delta = vertical() ? d.y() : d.x();
    int size = FStartSize + ((a == 1 || a == 3) ? delta : -delta);
    if (size < minSize)
        size = autoSnap && size < minSize / 2 ? 0 : std::min(minSize, FMaxSize);
    return std::clamp(size, 0, std::max(FMaxSize, 0));
}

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
    if (resizeStyle != 2 || size != before)
        apply(size);
    if (FControl && moved && (vertical() ? FControl->height() : FControl->width()) != FStartSize)
        moved();
    FControl = nullptr;
}

// ---------------------------------------------------------------------------
// Track bar

void TrackBar::paintEvent(QPaintEvent* e)
{
    if (!manualTicks || tickPosition() == QSlider::NoTicks) {
        QSlider::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QSlider::TickPosition where = tickPosition();
    opt.tickPosition = QSlider::NoTicks;
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int span = horizontal ? groove.width() - handle.width() : groove.height() - handle.height();
    std::vector<int> values = ticks;
    values.push_back(minimum());
    values.push_back(maximum());
    p.setPen(palette().color(QPalette::WindowText));
    for (int value : values) {
        if (value < minimum() || value > maximum())
            continue;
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
    p.setRenderHint(QPainter::Antialiasing, shape >= 2);
    QPen pen(penColor, std::max(penWidth, 0), PenStyleOf(penStyle));
    if (penWidth == 0)
        pen.setStyle(Qt::NoPen);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    QBrush brush(brushColor, BrushStyleOf(brushStyle));
    p.setBrush(brush);
    // The outline lies inside the bounds: the pen is centred on a rectangle
    // half its width in from the edges.
    const qreal half = pen.style() == Qt::NoPen ? 0 : std::max(penWidth, 1) / 2.0;
    QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    if (shape == 1 || shape == 3 || shape == 5) {   // square and circle: centred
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
    resizeEvent(nullptr);
}

void UpDown::resizeEvent(QResizeEvent*)
{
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
    FPosition = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
    showPosition();
}

void UpDown::showPosition()
{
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
    int next = FPosition + direction * increment;
    if (next > high)
        next = wrap && FPosition == high ? low : high;
    else if (next < low)
        next = wrap && FPosition == low ? high : low;
    if (next != FPosition) {
        if (changing && !changing())
            return;
        FPosition = next;
        showPosition();
    }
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
    FPosition = std::clamp(position, 0, 3);
    FBar->setShape(shapes[FPosition]);
    place();
}

void TabStrip::place()
{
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

ChangeGuard::ChangeGuard(QObject* control, QObject* source, std::function<int()> index,
                         std::function<void(int)> setIndex)
    : QObject(control), FSource(source), FIndex(std::move(index)), FSetIndex(std::move(setIndex))
{
    FLast = FIndex();
}

void ChangeGuard::changed(int index)
{
    if (FBusy)
        return;
    const int last = FLast;
    if (!programmatic && ask && last >= 0 && index != last) {
        // The handler sees the control as it was; a refusal keeps it so.
        FBusy = true;
        const bool blocked = FSource->blockSignals(true);
        FSetIndex(last);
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
    FLast = FIndex();
}

// ---------------------------------------------------------------------------
// Grids

namespace {

int gridInt(const QObject* grid, const char* name, int fallback)
{
    const QVariant v = grid->property(name);
    return v.isValid() ? v.toInt() : fallback;
}

bool fixedCell(const QObject* grid, const QModelIndex& index)
{
    return index.column() < gridInt(grid, "vornFixedCols", 1) || index.row() < gridInt(grid, "vornFixedRows", 1);
}

} // namespace

GridDelegate::GridDelegate(QObject* grid) : QStyledItemDelegate(grid) {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QObject* grid = parent();
    const bool fixed = fixedCell(grid, index);
    const bool defaultDrawing = grid->property("vornDefaultDrawing").toBool();
    const bool strings = grid->property("vornStrings").toBool();
    int state = fixed ? 4 : 0;
    if (option.state & QStyle::State_Selected)
        state |= 1;
    if (option.state & QStyle::State_HasFocus)
        state |= 2;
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
    // Each change of the editor's text is the cell's new text at once.
    QPersistentModelIndex cell(index);
    const GridDelegate* self = this;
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

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QString text = index.data(Qt::EditRole).toString();
    if (getEditText)
        getEditText(index.column(), index.row(), text);
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && edit->text() != text)
        edit->setText(text);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        if (model->data(index, Qt::EditRole).toString() != edit->text())
            model->setData(index, edit->text(), Qt::EditRole);
}

void ItemTextDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    QString text = edit->text();
    if (edited)
        edited(index, text);
    model->setData(index, text, Qt::EditRole);
}

// ---------------------------------------------------------------------------
// Image lists

QIcon ImageList::icon(int index) const
{
    return index >= 0 && index < int(images.size()) ? QIcon(images[size_t(index)]) : QIcon();
}

namespace {

// One bitmap file of the stream at offset: its image, and the offset after it.
QImage bitmapAt(const QByteArray& data, qsizetype& offset)
{
    if (offset + 14 > data.size() || data[offset] != 'B' || data[offset + 1] != 'M')
        invalidValue();
    const quint32 size = qFromLittleEndian<quint32>(data.constData() + offset + 2);
    if (size < 54 || offset + qsizetype(size) > data.size())
        invalidValue();
    const QByteArray file = data.mid(offset, qsizetype(size));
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
    if (count == 0) {
        width = cx;
        height = cy;
        return images;
    }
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
    const int columns = all.width() / cx;
    if (columns <= 0 || (count + columns - 1) / columns * cy > all.height())
        invalidValue();
    for (int i = 0; i < count; ++i)
        images.push_back(QPixmap::fromImage(all.copy((i % columns) * cx, (i / columns) * cy, cx, cy)));
    width = cx;
    height = cy;
    return images;
}

} // namespace formwidgets
