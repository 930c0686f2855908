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
#include <algorithm>
#include <vector>

using formcontrols::Kind;

namespace {

constexpr int kMrCancel = 2;

// The script forms shown modally now, the innermost last.
std::vector<QPointer<QWidget>>& modalForms()
{
    static std::vector<QPointer<QWidget>> forms;
    return forms;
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
// modal for the platform: it holds off the user's input to the script's
// other windows itself, as the platform's modal state would for every
// window of the program.
class ModalDebugKeys : public QObject {
public:
    ModalDebugKeys(QWidget* window, TatCustomScripter* scripter, std::shared_ptr<TScriptForm::HandlerState> state,
                   bool holdOffOthers)
        : FWindow(window), FScripter(scripter), FState(std::move(state)), FHoldOffOthers(holdOffOthers)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every object of the program passes here, also those of libraries
        // built without type information (the web view's engine): only the
        // events this filter acts on get their receiver looked at.
        const bool looked = event->type() == QEvent::KeyPress || (FHoldOffOthers && heldOffType(event));
        if (!looked || !FState->alive || !FWindow)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (FHoldOffOthers && heldOff(widget, event))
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
    // The user's input to another script form (not one of this form's own
    // windows), while this form is the innermost modal one: dropped, and a
    // form the window manager activated gives the keyboard back.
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
        if (!event->spontaneous() || modalForms().empty() || modalForms().back() != FWindow || !heldOffType(event))
            return false;
        QWidget* window = widget->window();
        if (window == FWindow || formcontrols::KindOf(window) != Kind::Form)
            return false;
        if (event->type() == QEvent::WindowActivate) {
            QTimer::singleShot(0, FWindow, [w = FWindow] {
                if (w) {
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

    QPointer<QWidget> FWindow;
    TatCustomScripter* FScripter;
    std::shared_ptr<TScriptForm::HandlerState> FState;
    bool FHoldOffOthers;
};


} // namespace

int TScriptForm::ModalResult() const { return FWindow->property(formcontrols::ModalResultProperty).toInt(); }

void TScriptForm::SetModalResult(int value) { FWindow->setProperty(formcontrols::ModalResultProperty, value); }

QWidget* ModalScriptFormWindow()
{
    auto& forms = modalForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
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
    ModalDebugKeys keys(FWindow.get(), scripter, state, hostStaysUsable);
    app->installEventFilter(&keys);
    modalForms().emplace_back(FWindow.get());
    struct Unlist {
        QWidget* window;
        ~Unlist()
        {
            auto& forms = modalForms();
            forms.erase(std::remove_if(forms.begin(), forms.end(),
                                       [this](const QPointer<QWidget>& w) { return !w || w == window; }),
                        forms.end());
        }
    } unlist{FWindow.get()};
    SetModalResult(0);
    FModal = true;
    FWindow->setWindowModality(hostStaysUsable ? Qt::NonModal : Qt::ApplicationModal);
    formcontrols::PrepareShow(FWindow.get());
    if (state->alive)
        FWindow->show();
    // The events showing the form raises are the statement's: one that
    // fails ends the wait (its error leaves the statement). Those the wait
    // delivers are the application's, and so are those of closing the form
    // for its modal result (an error there keeps it up without a result).
    while (state->alive && FWindow->isVisible() && !(caller && caller->Halted())
           && !TatVirtualMachine::EventFailed()) {
        const TatVirtualMachine::TApplicationEvents application;
        if (ModalResult() != 0) {
            // A modal result closes the form as its close box does: the
            // close query may refuse and the close event keep it open, and
            // then the form stays up without a result.
            FWindow->close();
            if (!state->alive || !FWindow->isVisible())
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
