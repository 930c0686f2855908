// Reading a form description into a script form: its properties, its
// controls with theirs, collections item by item, and the events it names
// (checked against the form's script), then its saved properties.
#include "engine/forms/form_controls.h"
#include "engine/forms/form_text.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QSet>
#include <QTimerEvent>
#include <QWidget>
#include <functional>
#include <memory>

using formcontrols::Kind;
using namespace scriptform;

namespace {

QString propertyErrorText(const QString& component, const QString& property)
{
    return QStringLiteral("Error reading %1.%2: Property %2 does not exist").arg(component, property);
}

[[noreturn]] void propertyError(const QString& component, const QString& property)
{
    throw EReadError(propertyErrorText(component, property));
}

// A number given to an Integer property that does not fit it is out of
// range, as a position or size beyond the screen's is: the error text, or
// none. (A property with narrower bounds of its own names them first, as
// it is set.)
QString integerRangeError(QObject* control, Kind k, const QString& name, const TFormValue& value, int item)
{
    const bool whole = value.kind == TFormValue::Integer;
    if (!whole && value.kind != TFormValue::Float)
        return {};
    const double n = whole ? double(value.integer) : value.number;
    if (n >= INT32_MIN && n <= INT32_MAX)
        return {};
    Variant current;
    if (!formcontrols::GetProperty(control, k, name, current, item) || current.vt() != varInteger)
        return {};
    return QStringLiteral("Value %1 out of range (%2 to %3)")
        .arg(VariantToString(formcontrols::ValueOf(value)))
        .arg(INT32_MIN)
        .arg(INT32_MAX);
}

// Sets a property from its description's value; false for a property the
// control does not have. An error is the property's, or the range error of
// a number its Integer does not hold (that the property took without one).
bool setFromDescription(QObject* control, Kind k, const QString& name, const TFormValue& value, int item)
{
    bool known = false;
    try {
        known = formcontrols::SetProperty(control, k, name, formcontrols::ValueOf(value), true, item);
    } catch (const EReadError&) {
        throw;
    } catch (const Exception& e) {
        // A property's own error stays; the arithmetic error of a number
        // too large to convert is the range error.
        if (!e.inheritsFrom("EMathError") && !e.inheritsFrom("EIntError"))
            throw;
        if (e.inheritsFrom("ERangeError"))
            throw;
        const QString range = integerRangeError(control, k, name, value, item);
        if (range.isEmpty())
            throw;
        throw ERangeError(range);
    }
    if (known)
        if (const QString range = integerRangeError(control, k, name, value, item); !range.isEmpty())
            throw ERangeError(range);
    return known;
}

// A property line of a description; the error names the component and the
// property. A collection's items are read property by property.
void readValue(QObject* control, Kind k, const QString& component, const QString& name, const TFormValue& value, int item)
{
    bool known = false;
    try {
        known = setFromDescription(control, k, name, value, item);
    } catch (const EReadError&) {
        throw;
    } catch (const Exception& e) {
        throw EReadError(QStringLiteral("Error reading %1.%2: %3").arg(component, name, e.message()));
    }
    if (!known)
        propertyError(component, name);
}

// A property of a collection's item: the error names the item by its place
// ("S.Panels[1].Width") and the reading line is the property's own.
void readItemValue(TScriptForm* form, QObject* control, Kind k, const QString& component, const QString& collection,
                   int item, const TFormProperty& q)
{
    form->SetReadingLine(q.line);
    const QString itemName = QStringLiteral("%1[%2]").arg(collection).arg(item);
    bool known = false;
    try {
        known = setFromDescription(control, k, collection + u'.' + q.name, q.value, item);
    } catch (const EReadError&) {
        throw;
    } catch (const Exception& e) {
        throw EReadError(QStringLiteral("Error reading %1.%2.%3: %4").arg(component, itemName, q.name, e.message()));
    }
    if (!known)
        throw EReadError(QStringLiteral("Error reading %1.%2.%3: Property %3 does not exist").arg(component, itemName, q.name));
}

void readProperty(TScriptForm* form, QObject* control, Kind k, const QString& component, const TFormProperty& p)
{
    if (p.value.kind != TFormValue::Collection) {
        readValue(control, k, component, p.name, p.value, -1);
        return;
    }
    if (!formcontrols::CollectionProperty(k, p.name))
        propertyError(component, p.name);
    TFormValue count;
    count.kind = TFormValue::Integer;
    count.integer = qint64(p.value.collection.size());
    readValue(control, k, component, p.name, count, -1);
    for (size_t i = 0; i < p.value.collection.size(); ++i)
        for (const TFormProperty& q : p.value.collection[i])
            readItemValue(form, control, k, component, p.name, int(i), q);
}


using OnEvent = std::function<void(const QString& component, Kind, const TFormProperty&)>;

// Qt keeps a thread's timers in one list, searched from its start when a
// timer stops or starts again, and an item view starts its own again at
// each change of its geometry: with the timers of every control read so
// far still waiting for the event loop, reading a form is quadratic in its
// controls. The zero-time timers of a control's widgets run as it is read,
// doing now the layout they would do at the next turn of the loop.
//
// Posted events are kept in one list as well, which a layout's request to
// lay out its widget searches whole when the widget has an event waiting,
// as every new widget has: its request to be polished. Polishing is what
// showing a widget (or asking its size) does anyway, so those requests
// are dropped as a control is read, and so are the requests of its hidden
// widgets to lay out their layouts, which showing them does too. The calls
// a scroll area's scroll bars queue for it as their ranges change (to show
// or hide them) are made now, as the loop's next turn would make them:
// waiting, dozens for each item view, they made every later search of the
// list longer. They are taken off the list and the call made once: events
// delivered ahead of the loop (sendPostedEvents for one object) leave
// their places in the list until the loop turns, so a script making and
// freeing forms without returning to the loop made the list, and each
// search of it, longer with every form.
struct PostedEvents : QObject {
    // Qt counts them in the object's public data.
    static int of(QObject* o) { return (o->*&PostedEvents::d_ptr)->postedEvents.loadRelaxed(); }
};

void showOrHideScrollBars(QAbstractScrollArea* area)
{
    static const QMetaMethod call = QAbstractScrollArea::staticMetaObject.method(
        QAbstractScrollArea::staticMetaObject.indexOfMethod("_q_showOrHideScrollBars()"));
    const int before = PostedEvents::of(area);
    if (before == 0)
        return;
    if (!call.isValid()) {
        QCoreApplication::sendPostedEvents(area, QEvent::MetaCall);
        return;
    }
    QCoreApplication::removePostedEvents(area, QEvent::MetaCall);
    if (PostedEvents::of(area) != before)
        call.invoke(area, Qt::DirectConnection);
}

void runDueTimers(QObject* control)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QList<QWidget*> widgets = control->findChildren<QWidget*>();
    if (control->isWidgetType())
        widgets.append(static_cast<QWidget*>(control));
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
    for (QWidget* w : widgets) {
        for (const QAbstractEventDispatcher::TimerInfo& t : dispatcher->registeredTimers(w))
            if (t.interval == 0) {
                QTimerEvent e(t.timerId);
                QCoreApplication::sendEvent(w, &e);
            }
        if (w->layout() && !w->isVisible())
            QCoreApplication::removePostedEvents(w, QEvent::LayoutRequest);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            showOrHideScrollBars(area);
    }
}

// Builds the controls of a description under a parent widget.
// taken: the names of the form's components so far, upper-cased (looked up
// at once: thousands of controls would otherwise take quadratic time).
void readControls(TScriptForm* form, QObject* parent, Kind parentKind, const TFormObject& object, const OnEvent& onEvent,
                  QSet<QString>& taken)
{
    for (const auto& child : object.children) {
        form->SetReadingLine(child->line);
        const Kind kind = formcontrols::KindOfClassName(child->className);
        if (kind == Kind::None)
            throw EReadError(QStringLiteral("Class %1 not found").arg(child->className));
        if (const QString error = formcontrols::PlacementError(kind, parentKind, child->name); !error.isEmpty())
            throw EReadError(error);
        if (!formcontrols::NonVisual(kind) && !qobject_cast<QWidget*>(parent))
            throw EReadError(QStringLiteral("Control %1 has no parent that can hold it").arg(child->name));
        if (!child->name.isEmpty()) {
            const QString key = names::upperAscii(child->name);
            if (taken.contains(key))
                throw EReadError(QStringLiteral("A component named %1 already exists").arg(child->name));
            taken.insert(key);
        }
        QObject* control = formcontrols::NewControl(kind, parent, form->Window());
        control->setObjectName(child->name);
        for (const formcontrols::ControlClass& c : formcontrols::ControlClasses())
            if (c.kind == kind) {
                c.make(form, control)->SetName(child->name);
                break;
            }
        for (const TFormProperty& p : child->properties) {
            form->SetReadingLine(p.line);
            if (names::startsWithText(p.name, u"On") && !p.name.contains(u'.'))
                onEvent(child->name, kind, p);
            else
                readProperty(form, control, kind, child->name, p);
        }
        runDueTimers(control);
        if (!child->children.empty())
            readControls(form, formcontrols::ContainerOf(kind, control), kind, *child, onEvent, taken);
    }
}

// The description parsed: forms of a class made one after another read
// the same text, parsed once while it is the last one read. (A large one
// is parsed each time, not kept.)
std::shared_ptr<const TFormObject> parsed(const QString& text)
{
    static QString lastText;
    static std::shared_ptr<const TFormObject> last;
    if (last && text == lastText)
        return last;
    std::shared_ptr<const TFormObject> root = ParseFormText(text);
    if (text.size() <= 64 * 1024) {
        lastText = text;
        last = root;
    }
    return root;
}

} // namespace

void TScriptForm::LoadFormResource(const QString& text, bool loadEvents)
{
    const std::shared_ptr<const TFormObject> root = parsed(text);
    FReadingLine = root->line;
    if (!root->name.isEmpty())
        SetName(root->name);
    FWindow->setObjectName(root->name);
    // The routine a form file names for an event of a form made by a
    // script must be one of its script's that can handle the event: else an
    // error names the form file, the line, the event and the routine.
    auto checkEventRoutine = [&](const QString& target, Kind kind, const EventDef& def, const TFormProperty& p) {
        const QString& routine = p.value.text;
        const TatRoutineInfo* info = FRunScript->ScriptInfo()->RoutineByName(routine);
        const QString problem =
            info ? eventRoutineProblem(*info, kind, def, target, BasicScript(FRunScript))
                 : QStringLiteral("%1.%2: Subroutine '%3' does not exist in script").arg(target, QLatin1String(def.name), routine);
        if (problem.isEmpty())
            return;
        const TatScript* base = FRunScript->BaseScript() ? FRunScript->BaseScript() : FRunScript;
        const QString where = base->DeclaredFormFileName().isEmpty() || !base->DesignFormResource().isEmpty()
                                  ? QStringLiteral("Form description")
                                  : QStringLiteral("Form file \"%1\"").arg(base->DeclaredFormFileName());
        throw EFormEventRoutine(QStringLiteral("%1 line %2: %3").arg(where).arg(p.line).arg(problem));
    };
    auto onEvent = [&](const QString& component, Kind kind, const TFormProperty& p) {
        const EventDef* def = findEvent(kind, p.name);
        if (!def || p.value.kind != TFormValue::Identifier)
            propertyError(component, p.name);
        if (!loadEvents)
            return;
        if (FRunScript)
            checkEventRoutine(component == u"Self" && !Name().isEmpty() ? Name() : component, kind, *def, p);
        SaveEvents() << QStringLiteral("%1.%2=%3").arg(component, p.name, p.value.text);
    };
    for (const TFormProperty& p : root->properties) {
        FReadingLine = p.line;
        if (names::startsWithText(p.name, u"On") && !p.name.contains(u'.'))
            onEvent(QStringLiteral("Self"), Kind::Form, p);
        else if (QStringList* saved = savedLinesOf(*FSaved, p))
            *saved = p.value.items;   // the lines are assigned
        else
            readProperty(this, FWindow.get(), Kind::Form, root->name, p);
    }
    QSet<QString> taken;
    for (int i = 0; i < ComponentCount(); ++i)
        if (!Components(i)->Name().isEmpty())
            taken.insert(names::upperAscii(Components(i)->Name()));
    formcontrols::ReadingForm(FWindow.get(), true);
    try {
        readControls(this, FWindow.get(), Kind::Form, *root, onEvent, taken);
    } catch (...) {
        formcontrols::ReadingForm(FWindow.get(), false);
        throw;
    }
    formcontrols::FinishLoading(FWindow.get());
    bindSavedEvents();
    // A definition form runs no handlers: its timers stay still.
    if (FRunScript)
        formcontrols::StartTimers(FWindow.get());
    applySavedProps();
}
