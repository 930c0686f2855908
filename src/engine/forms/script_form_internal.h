#pragma once
// What the files of script forms share. Each file holds one concern:
//   script_form.cpp            the form class and the controls as components
//   script_form_reader.cpp     reading a form description
//   script_form_saved.cpp      saved properties and events
//   script_form_events.cpp     each class's events and the arguments they pass
//   script_form_handlers.cpp   the handler runner (the one place the form layer
//                              calls a script) and TScriptForm::BindEvent
//   script_form_freeing.cpp    freeing forms and controls while handlers run
//   script_form_modal.cpp      modal showing
//   script_form_drags.cpp      drags between controls
//   script_form_members.cpp    the members scripts call on components,
//                              controls and forms
// and one file per family of events (script_form_events.h names them).
#include "engine/forms/script_form.h"
#include "engine/forms/script_form_events.h"
#include "engine/values.h"
#include "platform/rtl/exceptions.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

class QTreeWidgetItem;
class TatVirtualMachine;
struct TFormProperty;

// A form file names an event routine the form's script cannot run for that
// event; the message names the form file and its line.
VORN_DECLARE_EXCEPTION(EFormEventRoutine, Exception)

namespace scriptform {

// ---------------------------------------------------------------------------
// Components and their widgets (script_form.cpp)

Kind kindOf(const TObject* object);
// The widget of a form or control, or a timer's timer, for a member to
// act on: the lines a script was adding to a memo are settled first, but
// for a member that works inside their edit (inEdit: ControlObjectInEdit).
QObject* controlOf(const TObject* object, bool inEdit = false);
// The control (or the form's window) a widget belongs to: the nearest of
// it and its parents that the form layer made.
QObject* scriptControlOf(QWidget* w, const QWidget* window);
// The component of a control of the form (the form for its window).
TComponent* componentOf(TScriptForm* form, const QObject* control);
// The form a control belongs to.
TScriptForm* formOfControl(const TComponent* control);
// The form an event of the component belongs to: the form itself, or the
// form that owns the control.
TScriptForm* formOfEvent(TComponent* component);
Variant objectOrNil(const TObject* object);
// The script is a Basic one (its words differ: ByRef, Nothing).
bool BasicScript(const TatScript* script);

// ---------------------------------------------------------------------------
// Freeing while handlers run (script_form_freeing.cpp)

// How many handlers run now, one inside another.
extern int& gHandlersRunning;
// A handler ended with the script's stack overflow: no handler starts
// until the outermost one running then has returned.
extern bool gOverflowed;
// A freed control's widget (a freed form's window) with the parts scripts
// reached through it, deleted once no handler runs.
void leaveBehind(QObject* object, std::vector<std::unique_ptr<TControlParts>> parts);
// A nested handler's run ended with the script's stack overflow.
bool ranOutOfStack(const TatVirtualMachine* machine);
// A handler has returned: the last deletes what was left behind.
void handlerEnds();

// ---------------------------------------------------------------------------
// The handler runner and what delivers Qt's events to it
// (script_form_handlers.cpp)

// Runs a script routine with the event's arguments; false when it did not
// run to its end (an error, or the form has gone).
using Fire = std::function<bool(std::vector<TVarRec>&)>;

// Runs a callback for one kind of event of an object.
class EventRelay : public QObject {
public:
    using Callback = std::function<bool(QEvent*)>;   // true: the event is handled
    EventRelay(QObject* watched, std::initializer_list<QEvent::Type> types, Callback callback)
        : QObject(watched), FTypes(types), FCallback(std::move(callback))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        for (QEvent::Type t : FTypes)
            if (event->type() == t)
                return FCallback(event);
        return false;
    }

private:
    std::vector<QEvent::Type> FTypes;
    Callback FCallback;
};

// The key, mouse and showing events of a form's window and its controls,
// seen before they arrive by helpers of the form (its key dispatcher, drag
// tracker and action updater). One filter on the application passes each
// such event to the helpers of the window it goes to only: a filter on the
// application for each helper of each form would have every event of the
// process walk the helpers of all forms (and of freed forms until the next
// filter was installed).
class WindowEvents : public QObject {
public:
    explicit WindowEvents(QWidget* window);
    ~WindowEvents() override;
    // True: the event is handled (the helpers after it do not see it).
    virtual bool windowEvent(QObject* watched, QEvent* event) = 0;

private:
    QWidget* FServed;
};

// The routines bound to the events of a control (of the form's window):
// one slot per event, which a routine assigned again takes over (an empty
// one: none runs).
class EventSlots : public QObject {
public:
    explicit EventSlots(QObject* control) : QObject(control) {}
    // A routine with where it is declared in its script.
    struct Routine {
        QString name;
        int row = 0, col = 0;
    };
    struct Slot {
        std::shared_ptr<Routine> routine;
        Fire fire;
    };
    std::map<QString, Slot> events;   // by the event's name as the table spells it
    // The handler of the event when a routine is bound to it.
    const Fire* bound(const char* event) const
    {
        const auto it = events.find(QLatin1String(event));
        return it != events.end() && !it->second.routine->name.isEmpty() ? &it->second.fire : nullptr;
    }
};

// A var argument's Boolean after the handler.
bool asked(const Fire& fire, std::vector<TVarRec> args, Variant& answer);

// One event of a control bound to a routine: what the routine of its
// family needs to deliver the control's events to the handler.
struct EventBinding {
    TScriptForm* form = nullptr;
    TComponent* target = nullptr;
    QObject* control = nullptr;
    QWidget* widget = nullptr;   // the control's widget (none for a timer, a menu item ...)
    Kind kind = Kind::None;
    const EventDef* def = nullptr;
    QString event;     // the event's name as it was bound
    QString routine;   // the routine's name ("": none runs)
    std::shared_ptr<TScriptForm::HandlerState> state;
    std::shared_ptr<EventSlots::Routine> slot;
    // The handler: runs the routine with the sender and these arguments
    // (as many as it takes); var arguments come back changed.
    Fire fire;
    QObject* keys = nullptr;   // the form's key dispatcher
    // Mouse events of a list or a memo reach its viewport; the form's reach
    // the area under its menu bar. Positions are the control's own (the
    // form's: its client area's). A grid's mouse is also over the views of
    // its fixed cells, a list view's in an icon style over its icon pane.
    QWidget* surface = nullptr;
    QWidget* origin = nullptr;
    std::vector<QWidget*> surfaces;
    // The objects of a view's item and of a collection's item, for the
    // arguments of an event (none once the control has gone).
    std::function<TObject*(QTreeWidgetItem*)> itemOf;
    std::function<TObject*(const QString&, int)> collectionItem;

    // The handler of an event that passes nothing after the sender.
    std::function<void()> notify() const;
    // The handler runs at each Qt event of those types of the object.
    void relay(QObject* watched, std::initializer_list<QEvent::Type> types) const;
    // An OnChanging handler with its var AllowChange: whether it allows.
    std::function<bool()> allow() const;
};

// The routine of each family of events (the form's own events are
// TScriptForm::bindWindowEvent's).
void BindClickEvent(const EventBinding& b);       // script_form_clicks.cpp
void BindKeyEvent(const EventBinding& b);         // script_form_keys.cpp
void BindMouseEvent(const EventBinding& b);       // script_form_mouse.cpp
void BindItemEvent(const EventBinding& b);        // script_form_items.cpp
void BindTreeEvent(const EventBinding& b);        // script_form_trees.cpp
void BindDrawEvent(const EventBinding& b);        // script_form_drawing.cpp
void BindViewDrawEvent(const EventBinding& b);    // script_form_drawing.cpp
void BindComponentEvent(const EventBinding& b);   // script_form_components.cpp

// ---------------------------------------------------------------------------
// Helpers of a form's window

// The form's key dispatcher (script_form_keys.cpp), owned by the window.
QObject* NewKeyDispatcher(QWidget* window);
// A script moved the focus of the shown window to the control while the
// window was not active: its focus tracker tells of the move at once, as
// Qt tells of it only once the window is active again.
void FocusMoveAsked(QWidget* window, QWidget* control);
// Around a move a script asks for: whether the move lost the control, as a
// handler of the move freed it before it was entered.
void FocusMoveStarts(QWidget* window);
bool FocusMoveLost(QWidget* window, const QObject* control);
// A control is freed: when the focus is in it, the focus goes nowhere (Qt
// would pass it on to the next control), and its form's focus tracker has
// the form's focus on the control the freed one lay on.
void FocusedControlGoes(QObject* control);
// The form's drag tracker (script_form_drags.cpp), owned by the window,
// and the drag events bound to it.
void NewDragTracker(QWidget* window, TScriptForm* form, std::shared_ptr<TScriptForm::HandlerState> state);
void BindDragEvent(const EventBinding& b);

// The control's click as its widget tells of one: its OnClick and its
// action hear it (script_form_clicks.cpp).
void tellClicked(QObject* control);

// "SaveProps.Strings" and "SaveEvents.Strings" of a description's form:
// the form's list they set; nullptr for the other properties
// (script_form_saved.cpp).
QStringList* savedLinesOf(formwidgets::SavedLists& saved, const TFormProperty& p);

} // namespace scriptform
