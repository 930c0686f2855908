// The events of the mouse: buttons, moves, the wheel, the pointer coming
// and going, the context menu asked for, and drags (script_form_drags.cpp
// follows them).
#include "engine/forms/script_form_internal.h"
#include "engine/forms/script_parts.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace scriptform {

namespace {

// The wheel of one control: OnMouseWheel first, then OnMouseWheelUp or
// OnMouseWheelDown unless it was handled; a handled turn does not scroll
// the control. MousePos is in the control's coordinates, as the X and Y of
// its other mouse events.
class WheelRelay : public QObject {
public:
    // The surface is the relay's Qt parent: it deletes the relay with itself, and BindMouseEvent
    // finds an existing relay among the surface's direct children.
    WheelRelay(QWidget* surface, QWidget* origin) : QObject(surface), FSurface(surface), FOrigin(origin)
    {
        surface->installEventFilter(this);
    }
    // Each stays empty until BindMouseEvent assigns it, and eventFilter tests it before calling,
    // so a control may handle one of the three events alone.
    Fire wheel, up, down;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* w = static_cast<QWheelEvent*>(event);
        // Only the vertical turn counts: a purely horizontal one gives 0, which still reaches
        // OnMouseWheel but neither of the two turn events.
        const int delta = w->angleDelta().y();
        // Both points are taken to the window of the origin and subtracted, so neither widget has
        // to be an ancestor of the other. With the origin at (100, 50) in the window, the surface
        // at (102, 70) and the pointer at (5, 5) on the surface, the result is (107, 75) - (100,
        // 50) = (7, 25).
        const QPoint at = FSurface->mapTo(FOrigin->window(), w->position().toPoint()) - FOrigin->mapTo(FOrigin->window(), QPoint(0, 0));
        TMousePoint pos(at.x(), at.y());
        const int32_t shift = shiftOf(w->modifiers(), w->buttons());
        // Passed by address to both calls below, so what the first routine sets decides whether
        // the second runs. Like pos, it lives on the stack and is valid only during this event.
        Variant handled(false);
        if (wheel) {
            std::vector<TVarRec> args = {TVarRec(shift), TVarRec(int32_t(delta)), TVarRec(static_cast<TObject*>(&pos)),
                                         TVarRec(&handled)};
            wheel(args);
        }
        // A delta of 120 picks up and -120 picks down; 0 would pick down too, which the test for
        // zero stops.
        if (const Fire& turn = delta > 0 ? up : down; !VariantToBoolean(handled) && delta != 0 && turn) {
            std::vector<TVarRec> args = {TVarRec(shift), TVarRec(static_cast<TObject*>(&pos)), TVarRec(&handled)};
            turn(args);
        }
        // True ends the event here, before the control sees it; with no routine bound it stays
        // false and the control scrolls as usual.
        return VariantToBoolean(handled);
    }

private:
    QWidget* FSurface;
    QWidget* FOrigin;
};

} // namespace

// Chooses by the shape of the event's arguments, then by its name where two events share a shape.
// The relays outlive this call, so their lambdas capture the routine and the widget pointers by
// value, not the binding.
void BindMouseEvent(const EventBinding& b)
{
    const Fire& fire = b.fire;
    const EventDef* def = b.def;
    const QString& event = b.event;
    QWidget* surface = b.surface;
    QWidget* origin = b.origin;
    // Button and move events are bound on each of these surfaces, while the wheel, the context
    // menu, enter and leave use the single surface above.
    const std::vector<QWidget*>& surfaces = b.surfaces;
    switch (def->args) {
    case Args::Mouse: {
        const bool down = is(event, "OnMouseDown");
        for (QWidget* surface : surfaces)
            new EventRelay(surface, {down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease},
                           [fire, surface, origin](QEvent* e) {
                               auto* m = static_cast<QMouseEvent*>(e);
                               const QPoint at = surface->mapTo(origin->window(), m->position().toPoint())
                                                 - origin->mapTo(origin->window(), QPoint(0, 0));
                               // Qt leaves the released button out of buttons() on a release, so
                               // the shift state of OnMouseUp lacks it; the first argument still
                               // names it.
                               std::vector<TVarRec> args = {int32_t(mouseButtonOf(m->button())),
                                                            int32_t(shiftOf(m->modifiers(), m->buttons())),
                                                            int32_t(at.x()), int32_t(at.y())};
                               fire(args);
                               return false;
                           });
        return;
    }
    case Args::MouseMove:
        for (QWidget* surface : surfaces) {
            // Without tracking, Qt sends moves only while a button is held down.
            surface->setMouseTracking(true);
            new EventRelay(surface, {QEvent::MouseMove}, [fire, surface, origin](QEvent* e) {
                auto* m = static_cast<QMouseEvent*>(e);
                const QPoint at = surface->mapTo(origin->window(), m->position().toPoint())
                                  - origin->mapTo(origin->window(), QPoint(0, 0));
                std::vector<TVarRec> args = {int32_t(shiftOf(m->modifiers(), m->buttons())), int32_t(at.x()),
                                             int32_t(at.y())};
                fire(args);
                return false;
            });
        }
        return;
    case Args::MouseWheel: case Args::MouseWheelTurn: {
        WheelRelay* wheel = nullptr;
        // The three wheel events of a surface share one relay, since the handled flag of
        // OnMouseWheel must reach the turn events. Binding the same event again replaces its
        // routine. The class has no Q_OBJECT macro, hence dynamic_cast and not qobject_cast.
        for (QObject* child : surface->children())
            if (auto* relay = dynamic_cast<WheelRelay*>(child))
                wheel = relay;
        if (!wheel)
            wheel = new WheelRelay(surface, origin);
        (def->args == Args::MouseWheel ? wheel->wheel : is(event, "OnMouseWheelUp") ? wheel->up : wheel->down) = fire;
        return;
    }
    case Args::ContextPopup:
        // Before the popup menu opens; Handled keeps it closed. From the
        // keyboard, MousePos is (-1, -1).
        new EventRelay(surface, {QEvent::ContextMenu}, [fire, surface, origin](QEvent* e) {
            auto* c = static_cast<QContextMenuEvent*>(e);
            QPoint at(-1, -1);
            if (c->reason() != QContextMenuEvent::Keyboard)
                at = surface->mapTo(origin->window(), c->pos()) - origin->mapTo(origin->window(), QPoint(0, 0));
            TMousePoint pos(at.x(), at.y());
            Variant handled(false);
            std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(&pos)), TVarRec(&handled)};
            fire(args);
            return VariantToBoolean(handled);
        });
        return;
    case Args::StartDrag: case Args::DragOver: case Args::DragDrop: case Args::EndDrag:
        BindDragEvent(b);
        return;
    default:
        // OnMouseEnter and OnMouseLeave.
        b.relay(surface, {is(event, "OnMouseEnter") ? QEvent::Enter : QEvent::Leave});
        return;
    }
}

} // namespace scriptform
