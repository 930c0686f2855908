// The events of a form's window (and of a tab sheet's, a panel's ...):
// made and freed, shown and hidden, resized, activated and deactivated,
// and the close query and close of the form.
#include "engine/forms/form_controls.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <utility>

using namespace scriptform;

namespace {
constexpr int kMrCancel = 2;
} // namespace

void TScriptForm::bindWindowEvent(const EventBinding& b)
{
    if (b.def->args == Args::Close || b.def->args == Args::CloseQuery) {
        installCloseRelay();
        return;
    }
    if (is(b.event, "OnCreate")) {
        FOnCreate = b.notify();
        return;
    }
    if (is(b.event, "OnDestroy")) {
        FOnDestroy = b.notify();
        return;
    }
    // The others come as one Qt event of the control.
    static const std::pair<const char*, QEvent::Type> kRelayed[] = {
        {"OnShow", QEvent::Show},
        {"OnHide", QEvent::Hide},
        {"OnResize", QEvent::Resize},
        {"OnActivate", QEvent::WindowActivate},
        {"OnDeactivate", QEvent::WindowDeactivate},
    };
    for (const auto& [name, type] : kRelayed)
        if (is(b.event, name)) {
            if (type == QEvent::Hide) {
                // Qt told of the hiding as the handler hid the form while
                // it showed; not when the form is hidden for good after.
                new EventRelay(b.widget, {type}, [notify = b.notify(), window = b.widget](QEvent*) {
                    if (!window->property(formcontrols::HiddenAgainProperty).toBool())
                        notify();
                    return false;
                });
                return;
            }
            b.relay(b.widget, {type});
            return;
        }
}

void TScriptForm::installCloseRelay()
{
    if (std::exchange(FCloseRelay, true))
        return;
    // Closing asks first whether the form may close, then what closing does:
    // caNone keeps it open, caHide hides it, caFree frees it, caMinimize
    // minimizes it (a modal form's: hides it, its wait done).
    std::shared_ptr<HandlerState> state = FHandlers;
    TScriptForm* form = this;
    QWidget* window = FWindow.get();
    new EventRelay(window, {QEvent::Close}, [window, form, state](QEvent* e) {
        // (A form shown modally has it before any close event is bound.)
        const auto* bound = formwidgets::HelperOf<EventSlots>(window);
        // A modal form closed otherwise than by a modal result (its close
        // box, Alt+F4, Close) is cancelled: its close events see mrCancel,
        // and a close they refuse leaves it without a result.
        const bool cancelled = form->Modal() && form->ModalResult() == 0;
        if (cancelled)
            form->SetModalResult(kMrCancel);
        const auto refuse = [&] {
            if (cancelled && state->alive)
                form->SetModalResult(0);
            e->ignore();
            return true;
        };
        if (const Fire* closeQuery = bound ? bound->bound("OnCloseQuery") : nullptr) {
            Variant canClose(true);
            std::vector<TVarRec> args = {TVarRec(&canClose)};
            // A handler that fails keeps the form open: its checks have
            // not passed.
            const bool ran = (*closeQuery)(args);
            if (state->alive && (!ran || !VariantToBoolean(canClose)))
                return refuse();
        }
        const Fire* close = state->alive && bound ? bound->bound("OnClose") : nullptr;
        if (!close)
            return false;
        Variant action(int32_t(1));
        std::vector<TVarRec> args = {TVarRec(&action)};
        (*close)(args);
        if (!state->alive)
            return false;
        switch (VariantToInteger(action)) {
        case 0:
            return refuse();
        case 2:
            form->FreeLater();
            return false;
        case 3:
            // A modal form's wait ends all the same (with its result), as
            // caHide ends it; a form hidden meanwhile stays hidden.
            if (form->Modal())
                return false;
            // (WindowState reads wsMinimized from now on.)
            form->Window()->setProperty("vornWindowState", 1);
            if (form->Window()->isVisible())
                form->Window()->showMinimized();
            else
                form->Window()->setWindowState(form->Window()->windowState() | Qt::WindowMinimized);
            e->ignore();
            return true;
        default:
            return false;
        }
    });
}
