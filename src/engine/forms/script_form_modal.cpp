// Script forms shown modally: the wait for the modal result, and the keys
// of the debugger and the user's input to the script's other forms while
// the form is up.
#include "engine/forms/form_controls.h"
#include "engine/forms/script_form_internal.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

using formcontrols::Kind;

namespace {

constexpr int kMrCancel = 2;

// One wait of a form shown modally. It holds off the script forms that
// were up when it began, until it ends; a form shown meanwhile (from an
// event of the modal form, its timer, its OnShow) takes the user's input.
// Where the platform holds off the program's windows for the wait, a form
// shown meanwhile becomes a child window of the modal form, which the
// platform lets through.
struct ModalWait {
    QPointer<QWidget> form;
    std::vector<QPointer<QWidget>> heldOff;
    bool platformModal = false;
    // The form was hidden while it waited (by a handler of its own, by its
    // close): the wait ends, also when a handler showed it again meanwhile.
    bool hidden = false;
    // The forms made children of this wait's form, with the window each
    // was a child of before.
    struct Adopted {
        QPointer<QWidget> window;
        QPointer<QWindow> before;
    };
    std::vector<Adopted> adopted;

    bool holdsOff(const QWidget* window) const
    {
        return std::any_of(heldOff.begin(), heldOff.end(), [window](const QPointer<QWidget>& w) { return w == window; });
    }
};

// The waits going on now, the innermost last.
std::vector<ModalWait*>& modalWaits()
{
    static std::vector<ModalWait*> waits;
    return waits;
}

bool heldOffByAWait(const QWidget* window)
{
    const auto& waits = modalWaits();
    return std::any_of(waits.begin(), waits.end(), [window](const ModalWait* w) { return w->holdsOff(window); });
}

// A form shown while the platform holds off the program's windows for the
// innermost wait, which no wait holds off: made a child window of the
// innermost modal form, so that it takes input.
void adoptShownForm(QWidget* window)
{
    auto& waits = modalWaits();
    ModalWait* into = waits.empty() ? nullptr : waits.back();
    if (!into || !into->platformModal || !into->form || window == into->form || window->parentWidget()
        || formcontrols::KindOf(window) != Kind::Form || heldOffByAWait(window))
        return;
    QWindow* handle = window->windowHandle();
    QWindow* modal = into->form->windowHandle();
    if (!handle || !modal || handle->transientParent() == modal)
        return;
    into->adopted.push_back({window, handle->transientParent()});
    handle->setTransientParent(modal);
}

// At the end of a wait, the forms it adopted go to the wait around it (they
// were shown after that one began too), or back to the window they were
// children of.
void releaseAdopted(ModalWait& wait)
{
    auto& waits = modalWaits();
    ModalWait* outer = waits.empty() ? nullptr : waits.back();
    for (ModalWait::Adopted& a : wait.adopted) {
        QWindow* handle = a.window ? a.window->windowHandle() : nullptr;
        if (!handle)
            continue;
        QWindow* outerModal = outer && outer->platformModal && outer->form ? outer->form->windowHandle() : nullptr;
        if (outerModal && a.window != outer->form) {
            outer->adopted.push_back(a);
            handle->setTransientParent(outerModal);
        } else {
            handle->setTransientParent(a.before);
        }
    }
    wait.adopted.clear();
}

// While a form is shown modally, F7, F8 and F9 pressed in it step into,
// step over and resume its script when that is paused, and Ctrl+F2 ends
// the run (the debugger's Script reset): the keys of the debugger's own
// window do not reach it while the form has the keyboard. A host that
// debugs the script carries each command out as its own action does (so
// its watches, execution point and actions follow), and takes Ctrl+F2 also
// while the script runs (an event routine that never ends); without one
// the scripter's own command acts on a paused script.
//
// When the host's windows stay usable (a debugger's), the form is not
// modal for the platform: it holds off the user's input to the script forms
// its wait holds off itself, as the platform's modal state would. Where the
// platform holds off the program's windows, a form shown during the wait
// is made the modal form's child window as it shows.
class ModalDebugKeys : public QObject {
public:
    ModalDebugKeys(ModalWait& wait, TatCustomScripter* scripter, std::shared_ptr<TScriptForm::HandlerState> state)
        : FWait(wait), FWindow(wait.form), FScripter(scripter), FState(std::move(state))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // (Qt hides a window whose frame is made anew, and shows it again:
        // that hides no form.)
        if (event->type() == QEvent::Hide && watched == FWindow.data() && !event->spontaneous()) {
            if (!FWindow->property(formcontrols::RecreatingProperty).toBool())
                FWait.hidden = true;
            return false;
        }
        // Every object of the program passes here, also those of libraries
        // built without type information (the web view's engine): only the
        // events this filter acts on get their receiver looked at.
        const bool shown = FWait.platformModal && event->type() == QEvent::Show;
        const bool looked = event->type() == QEvent::KeyPress || shown || (!FWait.platformModal && heldOffType(event));
        if (!looked || !FState->alive || !FWindow)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (shown) {
            if (widget->isWindow() && !modalWaits().empty() && modalWaits().back() == &FWait)
                adoptShownForm(widget);
            return false;
        }
        if (!FWait.platformModal && heldOff(widget, event))
            return true;
        if (event->type() != QEvent::KeyPress || !FScripter
            || (widget != FWindow && !FWindow->isAncestorOf(widget)))
            return false;
        const auto* keyEvent = static_cast<const QKeyEvent*>(event);
        const int key = keyEvent->key();
        const bool reset = key == Qt::Key_F2 && keyEvent->modifiers() == Qt::ControlModifier;
        if (!reset
            && ((key != Qt::Key_F7 && key != Qt::Key_F8 && key != Qt::Key_F9)
                || keyEvent->modifiers() != Qt::NoModifier))
            return false;
        try {
            if (!FScripter->Running())
                return false;
            const bool paused = FScripter->Paused();
            if (!paused && !reset)
                return false;
            const TDebugCommand command = reset           ? TDebugCommand::Reset
                                          : key == Qt::Key_F7 ? TDebugCommand::TraceIntoLine
                                          : key == Qt::Key_F8 ? TDebugCommand::StepOverLine
                                                              : TDebugCommand::Resume;
            IMachineUserInterface* ui = FScripter->UserInterface();
            if (ui && ui->DebugCommand(command))
                return true;
            if (!paused)
                return false;
            switch (command) {
            case TDebugCommand::Reset: FScripter->Halt(); break;
            case TDebugCommand::TraceIntoLine: FScripter->DebugTraceIntoLine(); break;
            case TDebugCommand::StepOverLine: FScripter->DebugStepOverLine(); break;
            case TDebugCommand::Resume: FScripter->SetPaused(false); break;
            }
        } catch (...) {
            // No error crosses the event loop; the key stays handled.
        }
        return true;
    }

private:
    // The user's input to a script form that was up when the wait began:
    // dropped, and a form the window manager activated gives the keyboard
    // back to the innermost modal form.
    static bool heldOffType(const QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: case QEvent::Wheel: case QEvent::KeyPress: case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: case QEvent::ContextMenu: case QEvent::Close: case QEvent::TouchBegin:
        case QEvent::TouchUpdate: case QEvent::TouchEnd: case QEvent::TabletPress: case QEvent::TabletRelease:
        case QEvent::WindowActivate:
            return true;
        default:
            return false;
        }
    }
    bool heldOff(QWidget* widget, QEvent* event)
    {
        if (!event->spontaneous() || !heldOffType(event) || !FWait.holdsOff(widget->window()))
            return false;
        if (event->type() == QEvent::WindowActivate) {
            QTimer::singleShot(0, FWindow, [] {
                if (QWidget* w = ModalScriptFormWindow()) {
                    w->raise();
                    w->activateWindow();
                }
            });
            return false;
        }
        if (event->type() == QEvent::Close)
            event->ignore();
        return true;
    }

    ModalWait& FWait;
    QPointer<QWidget> FWindow;
    TatCustomScripter* FScripter;
    std::shared_ptr<TScriptForm::HandlerState> FState;
};


} // namespace

int TScriptForm::ModalResult() const { return FWindow->property(formcontrols::ModalResultProperty).toInt(); }

void TScriptForm::SetModalResult(int value) { FWindow->setProperty(formcontrols::ModalResultProperty, value); }

QWidget* ModalScriptFormWindow()
{
    auto& waits = modalWaits();
    for (auto it = waits.rbegin(); it != waits.rend(); ++it)
        if ((*it)->form && (*it)->form->isVisible())
            return (*it)->form;
    return nullptr;
}

int TScriptForm::ShowModal(TatVirtualMachine* caller)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return kMrCancel;
    // The form may be freed by a handler while it is up: what is read after
    // the loop is checked against the shared state first.
    const std::shared_ptr<HandlerState> state = FHandlers;
    TatScript* script = FRunScript ? FRunScript : FDesignScript;
    TatCustomScripter* scripter = script ? script->Scripter() : nullptr;
    IMachineUserInterface* ui = scripter ? scripter->UserInterface() : nullptr;
    const bool hostStaysUsable = ui && ui->HostWindowsStayUsable();
    // The wait holds off the script forms that are up as it begins.
    ModalWait wait;
    wait.form = FWindow.get();
    wait.platformModal = !hostStaysUsable;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != FWindow.get() && w->isVisible() && formcontrols::KindOf(w) == Kind::Form)
            wait.heldOff.emplace_back(w);
    ModalDebugKeys keys(wait, scripter, state);
    app->installEventFilter(&keys);
    modalWaits().push_back(&wait);
    struct Unlist {
        ModalWait* wait;
        ~Unlist()
        {
            auto& waits = modalWaits();
            waits.erase(std::remove(waits.begin(), waits.end(), wait), waits.end());
            releaseAdopted(*wait);
        }
    } unlist{&wait};
    SetModalResult(0);
    FModal = true;
    // Closing the form asks its close events with the modal result mrCancel.
    installCloseRelay();
    FWindow->setWindowModality(hostStaysUsable ? Qt::NonModal : Qt::ApplicationModal);
    formcontrols::PrepareShow(FWindow.get());
    if (state->alive)
        formcontrols::ShowWidget(FWindow.get());
    // The events showing the form raises are the statement's: one that
    // fails ends the wait (its error leaves the statement). Those the wait
    // delivers are the application's, and so are those of closing the form
    // for its modal result (an error there keeps it up without a result).
    while (state->alive && FWindow->isVisible() && !wait.hidden && !(caller && caller->Halted())
           && !TatVirtualMachine::EventFailed()) {
        const TatVirtualMachine::TApplicationEvents application;
        if (ModalResult() != 0) {
            // A modal result closes the form as its close box does: the
            // close query may refuse and the close event keep it open, and
            // then the form stays up without a result.
            FWindow->close();
            if (!state->alive || !FWindow->isVisible() || wait.hidden)
                break;
            SetModalResult(0);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    app->removeEventFilter(&keys);
    if (!state->alive)
        return kMrCancel;
    FModal = false;
    FWindow->hide();
    FWindow->setWindowModality(Qt::NonModal);
    if (ModalResult() == 0)
        SetModalResult(kMrCancel);
    return ModalResult();
}
