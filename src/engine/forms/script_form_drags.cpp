// Dragging between the controls of a script form: the tracker that follows
// the mouse (or a drag a script begins and ends), and the drag events of
// the controls it asks.
#include "engine/forms/form_controls.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace scriptform {

namespace {

// Dragging between the form's controls. A control whose DragMode is
// dmAutomatic starts a drag when the left button moves it past the drag
// distance (or BeginDrag starts one): OnStartDrag; the control under the
// pointer is asked whether it takes the drag (OnDragOver, entering, moving
// and leaving, its var Accept starting True), takes it when the button is
// released over it (OnDragDrop), and the source hears how it ended
// (OnEndDrag, Target nil when nothing took it). Escape cancels. While a
// drag runs, the mouse events it is made of reach no control.
class DragTracker : public WindowEvents {
public:
    DragTracker(QWidget* window, TScriptForm* form, std::shared_ptr<TScriptForm::HandlerState> state)
        : WindowEvents(window), FWindow(window), FForm(form), FState(std::move(state))
    {
    }
    ~DragTracker() override
    {
        if (FDragging)
            QApplication::restoreOverrideCursor();
    }
    // By control (the window for the form).
    std::map<const QObject*, Fire> startDrag, dragOver, dragDrop, endDrag;

    bool dragging(const QObject* control) const { return FDragging && FSource == control; }
    // BeginDrag: at once, or once the button has moved the drag distance.
    void begin(QObject* control, bool immediate)
    {
        if (FDragging || !FPressed)
            return;
        FCandidate = control;
        if (immediate)
            start();
    }
    // EndDrag: dropped where the pointer is, or cancelled.
    void end(QObject* control, bool drop)
    {
        if (FDragging && FSource == control)
            finish(drop);
    }

protected:
    bool windowEvent(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease
            && type != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !FWindow || widget->window() != FWindow || !FState->alive)
            return false;
        if (type == QEvent::KeyPress) {
            if (!FDragging || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
                return false;
            finish(false);
            return true;
        }
        auto* m = static_cast<QMouseEvent*>(event);
        FAt = m->globalPosition().toPoint();
        switch (type) {
        case QEvent::MouseButtonPress:
            // The parents a press goes on to see it again: once is enough.
            if (m->button() != Qt::LeftButton || FDragging || (FPressed && m->timestamp() == FPressTime && FAt == FPressAt))
                return FDragging;
            FPressed = true;
            FPressTime = m->timestamp();
            FPressAt = FAt;
            FCandidate = nullptr;
            if (QObject* control = scriptControlOf(widget, FWindow); control && control != FWindow.data()
                && control->property(formcontrols::DragModeProperty).toInt() == 1)
                FCandidate = control;
            return false;
        case QEvent::MouseMove:
            if (FDragging) {
                move();
                return true;
            }
            if (FCandidate && (m->buttons() & Qt::LeftButton)
                && (FAt - FPressAt).manhattanLength() >= QApplication::startDragDistance()) {
                start();
                return true;
            }
            return false;
        default:
            if (m->button() != Qt::LeftButton)
                return FDragging;
            FPressed = false;
            FCandidate = nullptr;
            if (!FDragging)
                return false;
            finish(true);
            return true;
        }
    }

private:
    TComponent* component(const QObject* control) const { return componentOf(FForm, control); }

    // The control position p (global) is in, and p in its coordinates.
    QPoint local(const QObject* control, const QPoint& p) const
    {
        const QWidget* w = control == FWindow.data() ? formcontrols::ClientOf(FWindow) : qobject_cast<const QWidget*>(control);
        return w ? w->mapFromGlobal(p) : QPoint();
    }

    void start()
    {
        FSource = FCandidate;
        FCandidate = nullptr;
        FDragging = true;
        FTarget = nullptr;
        FAccepted = false;
        // A pressed button the drag started on is not clicked.
        if (auto* button = qobject_cast<QAbstractButton*>(FSource.data()))
            button->setDown(false);
        QApplication::setOverrideCursor(Qt::ForbiddenCursor);
        if (auto f = startDrag.find(FSource.data()); f != startDrag.end()) {
            Variant dragObject;
            std::vector<TVarRec> args = {TVarRec(&dragObject)};
            f->second(args);
        }
        if (FDragging)
            move();
    }

    // Asks the control under the pointer; a control left is told so first.
    void move()
    {
        // Within the form's own window.
        QObject* under = nullptr;
        const QPoint inWindow = FWindow->mapFromGlobal(FAt);
        if (FWindow->rect().contains(inWindow)) {
            QWidget* w = FWindow->childAt(inWindow);
            under = scriptControlOf(w ? w : FWindow.data(), FWindow);
        }
        if (under != FTarget.data()) {
            if (FTarget)
                ask(FTarget, 1);
            FTarget = under;
            FAccepted = under && ask(under, 0);
        } else if (under) {
            FAccepted = ask(under, 2);
        }
        if (!FDragging)
            return;
        const QVariant shape = FSource ? FSource->property(formcontrols::DragShapeProperty) : QVariant();
        QApplication::changeOverrideCursor(FAccepted ? Qt::CursorShape(shape.isValid() ? shape.toInt() : Qt::DragCopyCursor)
                                                     : Qt::ForbiddenCursor);
    }

    // OnDragOver with dsDragEnter 0, dsDragLeave 1 or dsDragMove 2: whether
    // the control takes the drag (none without a handler).
    bool ask(QObject* target, int dragState)
    {
        auto f = dragOver.find(target);
        if (f == dragOver.end())
            return false;
        const QPoint p = local(target, FAt);
        Variant accept(true);
        std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(component(FSource))), TVarRec(int32_t(p.x())),
                                     TVarRec(int32_t(p.y())), TVarRec(int32_t(dragState)), TVarRec(&accept)};
        f->second(args);
        return VariantToBoolean(accept);
    }

    void finish(bool drop)
    {
        QPointer<QObject> source = FSource, target = FTarget;
        const bool accepted = FAccepted;
        FDragging = false;
        FSource = FTarget = FCandidate = nullptr;
        QApplication::restoreOverrideCursor();
        if (target)
            ask(target, 1);
        const bool dropped = drop && target && accepted;
        const QPoint p = dropped ? local(target, FAt) : QPoint();
        if (dropped)
            if (auto f = dragDrop.find(target.data()); f != dragDrop.end() && FState->alive) {
                std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(component(source))), TVarRec(int32_t(p.x())),
                                             TVarRec(int32_t(p.y()))};
                f->second(args);
            }
        if (!source || !FState->alive)
            return;
        if (auto f = endDrag.find(source.data()); f != endDrag.end()) {
            std::vector<TVarRec> args = {TVarRec(static_cast<TObject*>(dropped ? component(target) : nullptr)),
                                         TVarRec(int32_t(p.x())), TVarRec(int32_t(p.y()))};
            f->second(args);
        }
    }

    QPointer<QWidget> FWindow;
    TScriptForm* FForm;
    std::shared_ptr<TScriptForm::HandlerState> FState;
    QPointer<QObject> FCandidate, FSource, FTarget;
    QPoint FPressAt, FAt;
    quint64 FPressTime = 0;
    bool FPressed = false;
    bool FDragging = false;
    bool FAccepted = false;
};

DragTracker* dragsOf(const QObject* control)
{
    auto* w = qobject_cast<const QWidget*>(control);
    return w ? formwidgets::HelperOf<DragTracker>(w->window()) : nullptr;
}

} // namespace

void NewDragTracker(QWidget* window, TScriptForm* form, std::shared_ptr<TScriptForm::HandlerState> state)
{
    new DragTracker(window, form, std::move(state));
}

void BindDragEvent(const EventBinding& b)
{
    auto* drags = formwidgets::HelperOf<DragTracker>(b.form->Window());
    auto& handlers = b.def->args == Args::StartDrag ? drags->startDrag
                     : b.def->args == Args::DragOver ? drags->dragOver
                     : b.def->args == Args::DragDrop ? drags->dragDrop
                                                     : drags->endDrag;
    handlers[b.control] = b.fire;
}

} // namespace scriptform

// ---------------------------------------------------------------------------
// Dragging started and ended by scripts

using namespace scriptform;

void BeginDrag(TComponent* control, bool immediate)
{
    QObject* o = controlOf(control);
    if (DragTracker* drags = dragsOf(o))
        drags->begin(o, immediate);
}

void EndDrag(TComponent* control, bool drop)
{
    QObject* o = controlOf(control);
    if (DragTracker* drags = dragsOf(o))
        drags->end(o, drop);
}

bool Dragging(TComponent* control)
{
    QObject* o = controlOf(control);
    DragTracker* drags = dragsOf(o);
    return drags && drags->dragging(o);
}
