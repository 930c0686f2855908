// Values kept on controls, their fonts, colours and hints, and their
// alignment to the parent, anchors, margins and padding.
// Native code here that goes on after a Qt call that may run a script's
// handler asks a formlife::Held first (form_life.h).
#include "engine/forms/form_controls_internal.h"
#include "engine/values.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace formcontrols {

// ---------------------------------------------------------------------------
// Values kept on the control for what the widget does not tell.

Variant stored(const QObject* o, const char* name, const Variant& fallback)
{
    const QVariant v = OwnProperty(o, name);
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
    const QVariant v = OwnProperty(o, name);
    return v.isValid() ? v.toInt() : fallback;
}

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
        out << VariantToString(v.element(&i, 1));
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

namespace {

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

// Gives w and the widgets on it their tool tips, parentShows whether its
// parent shows its hint: each decides from its parent's, walking down once
// (a widget without properties of its own, as most parts of Qt's widgets
// are, is asked nothing). A tool tip is set only when it changes.
void applyHintsUnder(QWidget* w, bool parentShows)
{
    bool shows = !w->isWindow() && parentShows;
    QString tip;
    if (!w->dynamicPropertyNames().isEmpty()) {
        const QVariant own = OwnProperty(w, "vornShowHint");
        const QVariant parent = OwnProperty(w, "vornParentShowHint");
        shows = own.isValid() ? own.toBool() : shows && !(parent.isValid() && !parent.toBool());
        if (shows)
            tip = OwnProperty(w, "vornHint").toString().section(u'|', 0, 0);
    }
    if (w->toolTip() != tip)
        w->setToolTip(tip);
    for (QObject* child : w->children())
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            applyHintsUnder(static_cast<QWidget*>(child), shows);
}

} // namespace

void applyHints(QWidget* w)
{
    QWidget* parent = w->isWindow() ? nullptr : w->parentWidget();
    applyHintsUnder(w, parent && showsHint(parent));
}

// ---------------------------------------------------------------------------
// Alignment to the parent and anchors

void watch(QWidget* container)
{
    if (container && !container->property("vornAligning").toBool()) {
        container->setProperty("vornAligning", true);
        new AlignFilter(container);
    }
}

namespace {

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

} // namespace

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

// While its description is read a form aligns nothing: FinishLoading
// arranges each container once (as the original form library aligns a
// form once it has been read; arranging at each control read would be
// quadratic in the controls).
void realign(QWidget* w)
{
    if (QWidget* container = w->parentWidget()) {
        watch(container);
        if (!container->window()->property(kReadingForm).toBool())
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

} // namespace formcontrols
