// The events of components without a window of their own: a timer's
// ticks, a popup menu opening, an action executed and updated, a dialog
// shown, closed or searching, and a standard action's dialog.
#include "engine/forms/form_controls.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace scriptform {

namespace {

// Runs the OnUpdate handlers of a form's actions when the form has taken
// input or is shown and before its menus open: the moments the state of
// the actions can have changed.
class ActionUpdater : public WindowEvents {
public:
    explicit ActionUpdater(QWidget* window) : WindowEvents(window), FWindow(window)
    {
        for (QMenu* menu : window->findChildren<QMenu*>())
            QObject::connect(menu, &QMenu::aboutToShow, this, [this] { run(); });
    }
    std::vector<std::function<void()>> updates;

protected:
    bool windowEvent(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: case QEvent::KeyRelease: case QEvent::Show: {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && FWindow && (w == FWindow || FWindow->isAncestorOf(w)) && !FQueued) {
                FQueued = true;
                QTimer::singleShot(0, this, [this] { run(); });
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    void run()
    {
        FQueued = false;
        for (const auto& update : updates)
            update();
    }
    QPointer<QWidget> FWindow;
    bool FQueued = false;
};

} // namespace

void BindComponentEvent(const EventBinding& b)
{
    QObject* control = b.control;
    const QString& event = b.event;
    const std::function<void()> notify = b.notify();
    if (auto* dialog = dynamic_cast<formwidgets::DialogObject*>(control)) {
        (is(event, "OnShow")   ? dialog->onShow
         : is(event, "OnFind") ? dialog->onFind
         : is(event, "OnReplace") ? dialog->onReplace
                                  : dialog->onClose) = notify;
    } else if (auto* action = formwidgets::HelperOf<formwidgets::DialogObject>(control);
               action && (is(event, "OnAccept") || is(event, "OnCancel") || is(event, "OnBeforeExecute"))) {
        // A standard action's dialog.
        (is(event, "OnAccept") ? action->onAccept
         : is(event, "OnCancel") ? action->onCancel
                                 : action->onBeforeExecute) = notify;
    } else if (is(event, "OnTimer")) {
        QObject::connect(static_cast<QTimer*>(control), &QTimer::timeout, control, notify);
    } else if (is(event, "OnPopup")) {
        QObject::connect(static_cast<QMenu*>(control), &QMenu::aboutToShow, control, notify);
    } else if (is(event, "OnExecute")) {
        // A standard action's own work gives way to the handler.
        control->setProperty(formcontrols::OwnClickProperty, !b.routine.isEmpty());
        QObject::connect(static_cast<QAction*>(control), &QAction::triggered, control, notify);
    } else if (is(event, "OnUpdate")) {
        QWidget* window = b.form->Window();
        ActionUpdater* updater = formwidgets::HelperOf<ActionUpdater>(window);
        if (!updater)
            updater = new ActionUpdater(window);
        updater->updates.push_back(notify);
    }
}

} // namespace scriptform
