// The handler runner: the one place the form layer calls a script, which
// Qt's signals and events, the comparisons of a sort and the deletions of
// a view reach; what brings those to it (relays of Qt's events, the
// window's helpers); and TScriptForm::BindEvent, which binds an event to
// a routine and hands it to the routine of its family. Whatever calls a
// handler holds what it uses afterwards in a formlife::Held (form_life.h).
#include "engine/forms/form_controls.h"
#include "engine/forms/form_life.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"
#include "engine/forms/script_parts.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/host/scriptinfo.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <span>
#include <unordered_map>
#include <utility>

namespace scriptform {

namespace {

class WindowEventsHub : public QObject {
public:
    static WindowEventsHub* instance()
    {
        if (!hub()) {
            hub() = new WindowEventsHub(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(hub());
        }
        return hub();
    }
    // (None once the application has gone.)
    static QPointer<WindowEventsHub>& hub()
    {
        static QPointer<WindowEventsHub> one;
        return one;
    }
    // The helper added last sees the window's events first.
    void add(QWidget* window, WindowEvents* helper)
    {
        auto& helpers = FHelpers[window];
        helpers.insert(helpers.begin(), helper);
    }
    void remove(QWidget* window, WindowEvents* helper)
    {
        const auto at = FHelpers.find(window);
        if (at == FHelpers.end())
            return;
        std::erase(at->second, helper);
        if (at->second.empty())
            FHelpers.erase(at);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::MouseButtonPress: case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: case QEvent::Show: case QEvent::Shortcut:
            break;
        default:
            return false;
        }
        if (FHelpers.empty() || !watched->isWidgetType())
            return false;
        const auto at = FHelpers.find(static_cast<QWidget*>(watched)->window());
        if (at == FHelpers.end())
            return false;
        // A helper's handler may free the form, and its helpers with it.
        std::vector<QPointer<WindowEvents>> helpers(at->second.begin(), at->second.end());
        for (const QPointer<WindowEvents>& helper : helpers)
            if (helper && helper->windowEvent(watched, event))
                return true;
        return false;
    }

private:
    using QObject::QObject;
    std::unordered_map<const QWidget*, std::vector<WindowEvents*>> FHelpers;
};

} // namespace

WindowEvents::WindowEvents(QWidget* window) : QObject(window), FServed(window)
{
    WindowEventsHub::instance()->add(window, this);
}

WindowEvents::~WindowEvents()
{
    if (WindowEventsHub* hub = WindowEventsHub::hub())
        hub->remove(FServed, this);
}

bool asked(const Fire& fire, std::vector<TVarRec> args, Variant& answer)
{
    fire(args);
    return VariantToBoolean(answer);
}

std::function<void()> EventBinding::notify() const
{
    return [fire = fire]() {
        std::vector<TVarRec> args;
        fire(args);
    };
}

void EventBinding::relay(QObject* watched, std::initializer_list<QEvent::Type> types) const
{
    new EventRelay(watched, types, [notify = notify()](QEvent*) {
        notify();
        return false;
    });
}

std::function<bool()> EventBinding::allow() const
{
    return [fire = fire]() {
        Variant allowed(true);
        return asked(fire, {TVarRec(&allowed)}, allowed);
    };
}

namespace {

std::function<void()>& applicationEventFailed()
{
    static std::function<void()> told;
    return told;
}

} // namespace

namespace {

// The routine of the run script (where it is declared, for an error that
// can name no instruction of it).
EventSlots::Routine routineOf(TatScript* run, const QString& name)
{
    EventSlots::Routine routine{name};
    if (const TatRoutineInfo* info = name.isEmpty() ? nullptr : run->ScriptInfo()->RoutineByName(name))
        run->GetInstructionRowCol(info->DeclarationInstruction(), routine.row, routine.col);
    return routine;
}

// Runs the routine the slot names for an event of the target: with as many
// of the event's arguments (the sender first) as it takes. A control freed
// (or being freed: live says) runs no handler. Painting: an event Qt raises
// as it paints or lays out the control (or asks it for texts meanwhile),
// whose handler may not change its items, which Qt goes on with.
Fire handlerRunner(const std::shared_ptr<TScriptForm::HandlerState>& state, TatScript* run,
                   const std::shared_ptr<EventSlots::Routine>& slot, TComponent* target, TScriptForm* form,
                   const std::function<bool()>& live, bool painting, QObject* control)
{
    return [state, run, slot, target, form, live, painting, widget = QPointer<QObject>(control)](
               std::vector<TVarRec>& args) {
        const QString routine = slot->name;
        // Nothing of a form or control being freed runs, nor of the
        // controls on it (a form's OnDestroy runs before its freeing
        // starts), nor anything while Qt deletes widgets, nor once the
        // scripter is past the forms its scripts left made.
        if (!live() || (run->Scripter() && run->Scripter()->HandlersEnded())
            || formlife::Freeing::Holds(widget.data()) || formlife::Freeing::Holds(form->Window()))
            return false;
        const formlife::ItemsChange steady(painting ? widget.data() : nullptr, true);
        const formlife::Painting paint(painting ? widget.data() : nullptr);
        if (routine.isEmpty())
            return true;
        // An event a statement of a script sets off (through the host
        // routine it calls) runs inside that statement, which its error
        // leaves; one the event loop delivers, and a paint, are the
        // application's, whose errors are reported. Once an event of the
        // statement has failed, no handler runs until the error has left
        // it (a sort's comparisons, the deletions of a clearing).
        TatVirtualMachine* caller = painting ? nullptr : TatVirtualMachine::EventCaller();
        if (caller && TatVirtualMachine::EventFailed())
            return false;
        // Raised inside a try-except of the statement's, the error is that
        // try's as it is.
        const bool caught = caller && caller->InTryExcept() > 0;
        args.insert(args.begin(), TVarRec(static_cast<TObject*>(target)));
        ++state->running;
        ++gHandlersRunning;
        state->result = Variant();
        bool ran = false;
        try {
            // A unit the form's code uses was compiled again: that code is
            // gone. The error is the form unit's, at the event's routine.
            if (!run->Compiled())
                if (TatCustomScripter* scripter = run->Scripter())
                    scripter->DoRuntimeErrorAt(QStringLiteral("The script of form %1 was replaced").arg(form->Name()),
                                               run->BaseScript() ? run->BaseScript() : run, slot->row, slot->col);
            // A handler whose run ended with the script's stack overflow
            // (handlers raising their events again, through any number of
            // forms) leaves the outer ones: no handler starts until the
            // outermost has returned, as if the error had left them all.
            if (gOverflowed)
                throw EAbort();
            const TatRoutineInfo* info = run->ScriptInfo()->RoutineByName(routine);
            const size_t count = info ? std::min(size_t(std::max(info->ArgCount(), 0)), args.size()) : 0;
            // No try of the code the event interrupted takes its error (of
            // the statement that set it off: its try-except, if any).
            TatVirtualMachine* machine = run->VirtualMachine();
            const TatVirtualMachine::TTryScope tries(*machine, caught);
            state->result = machine->ExecuteSubroutine(routine, std::span<const TVarRec>(args.data(), count));
            ran = true;
        } catch (const EatScripterRuntime& e) {
            // The scripter has reported the error to its host.
            gOverflowed = gOverflowed || ranOutOfStack(run->VirtualMachine());
            if (caller)
                caller->SetEventError(e);
        } catch (const EAbort& e) {
            // A silent abort (or an error its host chose not to show).
            gOverflowed = gOverflowed || ranOutOfStack(run->VirtualMachine());
            if (caller)
                caller->SetEventError(e);
        } catch (const Exception& e) {
            // An error the statement's try-except takes as it is, or one
            // before the routine ran (no room left for it on the native
            // stack, too many nested calls): reported here, where the
            // script stands when it raised the event again, else at the
            // event's routine.
            gOverflowed = gHandlersRunning > 1 && dynamic_cast<const EStackOverflow*>(&e);
            if (caught) {
                caller->SetEventError(e);
            } else {
                try {
                    if (TatCustomScripter* scripter = run->Scripter()) {
                        const TatVirtualMachine* m = run->VirtualMachine();
                        if (m && m->Running() && m->CurrentInstruction())
                            scripter->DoRuntimeError(e.message(), run);
                        scripter->DoRuntimeErrorAt(e.message(), run, slot->row, slot->col);
                    }
                } catch (const Exception& reported) {
                    if (caller)
                        caller->SetEventError(reported);
                } catch (...) {
                }
            }
        } catch (...) {
        }
        handlerEnds();
        // An application's event that failed: its error has been reported.
        if (!ran && !caller && applicationEventFailed())
            applicationEventFailed()();
        if (--state->running == 0 && !state->alive) {
            // The form was freed meanwhile: its run script goes now that no
            // handler of it runs.
            TatScript* left = std::exchange(state->runScript, nullptr);
            TatVirtualMachine* m = left ? left->VirtualMachine() : nullptr;
            if (left && left->Collection() && !(m && m->Running()))
                left->Collection()->Delete(left);
        }
        return ran;
    };
}

// Where the mouse events of a control arrive, and what their positions are
// relative to (EventBinding).
void placeSurfaces(EventBinding& b, QWidget* window)
{
    QWidget* widget = b.widget;
    QWidget* surface = widget;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        surface = area->viewport();
    if (b.kind == Kind::Form)
        surface = formcontrols::ClientOf(window);
    b.surface = surface;
    b.origin = b.kind == Kind::Form ? surface : widget;
    b.surfaces = {surface};
    if (auto* grid = dynamic_cast<formwidgets::Grid*>(b.control))
        for (QWidget* fixed : grid->fixedSurfaces())
            b.surfaces.push_back(fixed);
    if (auto* view = dynamic_cast<formwidgets::ViewWidget*>(b.control); view && view->iconPane())
        b.surfaces.push_back(view->iconPane()->viewport());
}

} // namespace

} // namespace scriptform

using namespace scriptform;

QString TScriptForm::BoundRoutine(TComponent* target, const QString& event) const
{
    QObject* control = controlOf(target);
    const EventDef* def = findEvent(kindOf(target), event);
    const EventSlots* bound = control ? formwidgets::HelperOf<EventSlots>(control) : nullptr;
    if (!def || !bound)
        return QString();
    const auto it = bound->events.find(QLatin1String(def->name));
    return it != bound->events.end() ? it->second.routine->name : QString();
}

void TScriptForm::BindEvent(TComponent* target, const QString& event, const QString& routine)
{
    QObject* control = controlOf(target);
    const Kind kind = kindOf(target);
    const EventDef* def = findEvent(kind, event);
    if (!control || !def || !FRunScript)
        return;
    // A routine that takes more than the event passes would read arguments
    // nobody gave it, and one that takes by value what the event passes by
    // reference would lose what it writes there.
    if (const TatRoutineInfo* info = routine.isEmpty() ? nullptr : FRunScript->ScriptInfo()->RoutineByName(routine))
        if (const QString problem = eventRoutineProblem(*info, kind, *def,
                                                        target->Name().isEmpty() ? QStringLiteral("Self") : target->Name(),
                                                        BasicScript(FRunScript));
            !problem.isEmpty())
            throw EInvalidOperation(problem);
    auto* bound = formwidgets::HelperOf<EventSlots>(control);
    if (!bound)
        bound = new EventSlots(control);
    const QString name = QLatin1String(def->name);
    if (is(name, "OnChange"))
        control->setProperty(formcontrols::ChangeHandledProperty, !routine.isEmpty());
    if (const auto it = bound->events.find(name); it != bound->events.end()) {
        *it->second.routine = routineOf(FRunScript, routine);
        if (is(name, "OnClick") || is(name, "OnExecute"))
            control->setProperty(formcontrols::OwnClickProperty, !routine.isEmpty());
        return;
    }
    EventBinding b;
    b.form = this;
    b.target = target;
    b.control = control;
    b.widget = qobject_cast<QWidget*>(control);
    b.kind = kind;
    b.def = def;
    b.event = event;
    b.routine = routine;
    b.state = FHandlers;
    b.slot = std::make_shared<EventSlots::Routine>(routineOf(FRunScript, routine));
    b.keys = FKeys;
    // A control freed (or being freed) runs no handler; but a form's
    // OnDestroy, which its freeing runs first.
    std::function<bool()> live = [state = FHandlers, target, serial = rtti::live::serial(target),
                                  going = kind == Kind::Form && is(name, "OnDestroy")] {
        return state->alive && rtti::live::serial(target) == serial && (going || !target->ComponentDestroying());
    };
    b.itemOf = [target, live](QTreeWidgetItem* item) -> TObject* { return live() ? ViewItemOf(target, item) : nullptr; };
    b.collectionItem = [target, live](const QString& name, int index) -> TObject* {
        return live() ? CollectionItemOf(target, name, index) : nullptr;
    };
    b.fire = handlerRunner(FHandlers, FRunScript, b.slot, target, this, live, PaintingEvent(def->args), control);
    bound->events[name] = {b.slot, b.fire};
    placeSurfaces(b, FWindow.get());
    switch (def->family) {
    case Family::Clicks: BindClickEvent(b); break;
    case Family::Keys: BindKeyEvent(b); break;
    case Family::Mouse: BindMouseEvent(b); break;
    case Family::Items: BindItemEvent(b); break;
    case Family::Trees: BindTreeEvent(b); break;
    case Family::Drawing: BindDrawEvent(b); break;
    case Family::ViewDrawing: BindViewDrawEvent(b); break;
    case Family::Windows: bindWindowEvent(b); break;
    case Family::Components: BindComponentEvent(b); break;
    }
}

void SetApplicationEventFailed(std::function<void()> told)
{
    applicationEventFailed() = std::move(told);
}
