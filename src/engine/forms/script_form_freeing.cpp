// Freeing forms and controls. What Qt does as their widgets go (the focus
// moves on, a page control turns to another sheet, a view's current item
// moves on) runs no handler: Qt's deletions are a formlife::Teardown,
// under which the handler runner runs none, and the whole freeing a
// formlife::Freeing, under which it runs none of what is freed
// (form_life.h). A form's OnDestroy runs first, the form still whole.
// Freeing while handlers run. A handler runs inside a signal or an event
// of a control, or inside a statement of a script that set one off: once
// the handler returns, Qt and the statement go on with that control's
// widget and with the objects the statement reached through it. A form or
// control freed while any handler runs is taken off its form at once, but
// its widget (the form's window) and those objects are deleted by the
// event loop once no handler runs any more: the loop deletes them only
// after every event that was being delivered then has returned.
#include "engine/forms/form_controls.h"
#include "engine/forms/form_life.h"
#include "engine/forms/script_form_internal.h"
#include "engine/forms/script_parts.h"
#include "engine/compiler/script.h"
#include "engine/host/scriptinfo.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <vector>

namespace scriptform {

int& gHandlersRunning = formlife::HandlersRunning();

namespace {

std::vector<QPointer<QObject>>& leftBehind()
{
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

// The parts of freed controls, kept with a widget left behind.
class PartsKeeper : public QObject {
public:
    explicit PartsKeeper(QObject* widget) : QObject(widget) {}
    std::vector<std::unique_ptr<TControlParts>> parts;
};

} // namespace

void leaveBehind(QObject* object, std::vector<std::unique_ptr<TControlParts>> parts)
{
    auto* keeper = new PartsKeeper(object);
    for (std::unique_ptr<TControlParts>& p : parts)
        if (p) {
            p->Orphan();
            keeper->parts.push_back(std::move(p));
        }
    leftBehind().emplace_back(object);
}

bool gOverflowed = false;

namespace {
// A handler that ends with this much native stack left (or less) above the
// machine's bound ran out of it.
constexpr size_t kOverflowSpare = 64 * 1024;
} // namespace

// A nested handler's run ended with the script's stack overflow: the
// native stack is nearly used up, or the machine's own stack (or its count
// of nested calls) ran out first (a deep native stack).
bool ranOutOfStack(const TatVirtualMachine* machine)
{
    return gHandlersRunning > 1
           && (TatVirtualMachine::NativeStackLow(kOverflowSpare)
               || (machine && machine->LastExceptionClassName() == QLatin1String("EStackOverflow")));
}

namespace {
// The widgets left behind by the handlers that ran until none did: deleted
// when the event loop deletes this, as a freeing.
class LeftBehind : public QObject {
public:
    explicit LeftBehind(std::vector<QPointer<QObject>> objects) : FObjects(std::move(objects)) {}
    ~LeftBehind() override
    {
        const formlife::Teardown teardown;
        for (const QPointer<QObject>& o : FObjects)
            delete o.data();
    }

private:
    std::vector<QPointer<QObject>> FObjects;
};
} // namespace

void handlerEnds()
{
    if (--gHandlersRunning > 0)
        return;
    gOverflowed = false;
    if (!leftBehind().empty())
        (new LeftBehind(std::exchange(leftBehind(), {})))->deleteLater();
}

} // namespace scriptform

using namespace scriptform;

TScriptControl::~TScriptControl()
{
    // From now on its events run no handler, nor do the events its going
    // sets off.
    markDestroying();
    QObject* control = FControl.data();
    const formlife::Freeing freeing(control);
    FocusedControlGoes(control);
    // The controls on it go with it. (While its form is freed it has no
    // owner: the form sees to all its controls.) What follows runs handlers
    // (of the controls on it, of its parent as it goes), which may free the
    // form: it does not free this one again.
    if (auto* form = dynamic_cast<TScriptForm*>(Owner()); form && control) {
        std::vector<std::pair<TComponent*, uint64_t>> on;
        for (int i = 0; i < form->ComponentCount(); ++i) {
            auto* other = dynamic_cast<TScriptControl*>(form->Components(i));
            for (QObject* o = other && other != this && other->Control() ? other->Control()->parent() : nullptr; o;
                 o = o->parent())
                if (o == control) {
                    on.emplace_back(other, rtti::live::serial(other));
                    break;
                }
        }
        // Each goes once: one freed already went with another.
        for (const auto& [other, serial] : on)
            if (rtti::live::serial(other) == serial && !other->ComponentDestroying())
                delete other;
    }
    const formlife::Teardown teardown;
    if (!control) {
        // With its form the window has already gone.
    } else if (gHandlersRunning > 0) {
        formcontrols::Retire(control);
        std::vector<std::unique_ptr<TControlParts>> parts;
        parts.push_back(std::move(FParts));
        leaveBehind(control, std::move(parts));
    } else {
        delete control;
    }
}

TScriptForm::~TScriptForm()
{
    // Its OnDestroy may free its owner, which does not free it again.
    markDestroying();
    // As the platform's forms do, the form's OnCreate and OnDestroy leave
    // their errors to the application: reported, and the form is made (or
    // freed) all the same.
    if (FOnDestroy) {
        const TatVirtualMachine::TApplicationEvents application;
        FOnDestroy();
    }
    // What follows sets off no event of the form's, nor of its controls'.
    const formlife::Freeing freeing(FWindow.get());
    const bool handlerRunning = FHandlers->running > 0;
    FHandlers->alive = false;
    if (TatScript* run = FRunScript; run && !run->Destroying()) {
        FRunScript = nullptr;
        run->SetServedObject(nullptr);
        TatVirtualMachine* m = run->VirtualMachine();
        if (run->Collection() && !(m && m->Running())) {
            run->Collection()->Delete(run);
        } else {
            // A run script whose machine runs (the form freed by its own
            // code) stays with the scripter: what it does with the form
            // from now on is a run-time error, not a call on a freed form.
            const QString name = Name().isEmpty() ? run->ScriptInfo()->ScriptClassName() : Name();
            run->RetireInstance(this, QStringLiteral("Form %1 was freed").arg(name));
            if (handlerRunning)
                FHandlers->runScript = run;
        }
    }
    const formlife::Teardown teardown;
    if (gHandlersRunning > 0) {
        // The window, with the control whose event runs the handler, and
        // the parts of the form and its controls are left behind; the
        // controls leave their widgets to it.
        QWidget* window = FWindow.release();
        window->hide();
        for (QTimer* timer : window->findChildren<QTimer*>())
            timer->stop();
        std::vector<std::unique_ptr<TControlParts>> parts;
        parts.push_back(std::move(FParts));
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* control = dynamic_cast<TScriptControl*>(Components(i))) {
                // One a script made and placed nowhere is no part of the window.
                if (QObject* o = control->Control(); o && !o->parent())
                    leaveBehind(o, {});
                parts.push_back(control->TakeParts());
                control->ForgetControl();
            }
        leaveBehind(window, std::move(parts));
    } else {
        FWindow.reset();
    }
}

void TScriptForm::Release()
{
    // Hiding moves the focus: the handlers of that may free the form.
    const formlife::Held held{this};
    FWindow->hide();
    if (held)
        FreeLater();
}

void TScriptForm::FreeLater()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [state = FHandlers, form = this]() {
        // (While its state is alive the form is there, its OnDestroy perhaps
        // under way.)
        if (state->alive && !FreeingUnderWay(form))
            delete form;
    });
}
