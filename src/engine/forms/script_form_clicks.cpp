// The events of clicks and changes: a control clicked (by the mouse, by the
// keys that choose in it, by a write that its platform's control answers
// with a click), double-clicked, its value or text changed, a change asked
// before it stands, a splitter moved.
#include "engine/forms/form_controls.h"
#include "engine/forms/form_life.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace scriptform {

namespace {

// A radio button pressed while it was already checked: its click changes
// nothing, and the platform's radio buttons and groups run no OnClick then.
const char* const PressedCheckedProperty = "vornPressedChecked";

// Runs on the press, before the release can change the state, so it records whether the radio
// button was checked beforehand. clickChangedState takes the note when the click arrives. Push
// buttons and check boxes are left without a note, as each click on them counts.
void notePress(QAbstractButton* button)
{
    if (qobject_cast<QRadioButton*>(button))
        button->setProperty(PressedCheckedProperty, button->isChecked());
}

// Whether a click that just came changed a radio button's state (the note
// of its press taken, so a later click by code is told).
bool clickChangedState(QAbstractButton* button)
{
    // Null counts as changed too: bindClick passes group->button(id), which is null for an id the
    // group does not hold.
    if (!button || !qobject_cast<QRadioButton*>(button))
        return true;
    // Pressing a radio button that is already checked leaves true here, so its click gives false.
    // The note is cleared in the same step, and a click without a press after it, such as one from
    // tellClicked, gives true.
    const bool wasChecked = button->property(PressedCheckedProperty).toBool();
    button->setProperty(PressedCheckedProperty, false);
    return !wasChecked;
}
} // namespace

// Emits the widget's own click signals, so a click made by code goes through the same connections
// bindClick makes for the mouse. A control that is neither a button nor the owner of a button
// group gets nothing.
void tellClicked(QObject* control)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // No press came before this click. A note left by an earlier press would make
        // clickChangedState swallow it, so it is cleared before the signal.
        button->setProperty(PressedCheckedProperty, false);
        Q_EMIT button->clicked(button->isChecked());
    } else if (auto* group = control->findChild<QButtonGroup*>()) {
        // With no button checked there is no choice to tell of, and neither signal is sent.
        if (QAbstractButton* chosen = group->checkedButton()) {
            chosen->setProperty(PressedCheckedProperty, false);
            const int id = group->id(chosen);
            // Handlers of the first signal can run any code, the group's destruction included. The
            // id is therefore read beforehand, and the second signal is sent only while the guard
            // still tests true.
            const formlife::Held held(group);
            Q_EMIT group->buttonClicked(chosen);
            if (held)
                Q_EMIT group->idClicked(id);
        }
    }
}

namespace {

// A control's click, however its widget tells of it.
void bindClick(const EventBinding& b)
{
    // The branches go from widgets with a click signal of their own to those known only by their
    // mouse events. The first match wins, so a control gets one way of telling its click.
    QObject* control = b.control;
    const std::function<void()> notify = b.notify();
    // A control's own click handler runs instead of its action.
    control->setProperty(formcontrols::OwnClickProperty, !b.routine.isEmpty());
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QObject::connect(button, &QAbstractButton::pressed, button, [button] { notePress(button); });
        QObject::connect(button, &QAbstractButton::clicked, button, [button, notify] {
            // The radio note is tested first so that it is taken even when the click is then
            // refused; the other order would leave it behind for the next click.
            if (clickChangedState(button) && !button->property(formcontrols::ClickRefusedProperty).toBool())
                notify();
        });
    } else if (auto* item = qobject_cast<QAction*>(control))
        QObject::connect(item, &QAction::triggered, item, notify);
    else if (auto* list = qobject_cast<QListWidget*>(control)) {
        // A list box is clicked by the keys that change its selection too.
        QObject::connect(list, &QListWidget::itemClicked, list, [notify](QListWidgetItem*) { notify(); });
        // Keys give no itemClicked, so the list box calls this function itself. It is a single
        // slot: binding again replaces it, whereas connections add up.
        if (auto* box = dynamic_cast<formwidgets::ListBox*>(list))
            box->selectedByKey = notify;
    } else if (auto* calendar = qobject_cast<QCalendarWidget*>(control))
        QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [notify](QDate) { notify(); });
    else if (auto* group = control->findChild<QButtonGroup*>()) {
        // The group reports for all its buttons: the press leaves the note on the button itself,
        // and the click finds that button again by its id.
        QObject::connect(group, &QButtonGroup::buttonPressed, control, &notePress);
        QObject::connect(group, &QButtonGroup::idClicked, control, [group, notify](int id) {
            if (clickChangedState(group->button(id)))
                notify();
        });
    }
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        QObject::connect(combo, &QComboBox::activated, combo, [notify](int) { notify(); });
    else {
        // A grid is clicked by the keys that move its current cell too.
        if (auto* grid = dynamic_cast<formwidgets::Grid*>(control))
            grid->cellChangedByKey = notify;
        // No click signal exists for these, so the release of a mouse button on one of the
        // control's surfaces stands for the click.
        for (QWidget* surface : b.surfaces)
            b.relay(surface, {QEvent::MouseButtonRelease});
    }
}

// A control's change of its text, value, position or page.
void bindChange(const EventBinding& b)
{
    QObject* control = b.control;
    const std::function<void()> notify = b.notify();
    // Text that CasedText would still alter is passed over. Were it to turn "ab" into "AB", a
    // change to "ab" stays silent and a change to "AB" is told, so one edit does not count twice.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, notify](const QString& text) {
            if (formcontrols::CasedText(edit, text) == text)
                notify();
        });
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, notify] {
            // The property is read at each signal, not when binding, so it can be switched on and
            // off around single changes.
            if (!memo->property(formcontrols::ChangesReportedProperty).toBool())
                notify();
        });
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        QObject::connect(rich, &QTextEdit::textChanged, rich, [rich, notify] {
            if (!rich->property(formcontrols::ChangesReportedProperty).toBool())
                notify();
        });
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo, notify] {
            if (!combo->property(formcontrols::ByProgramProperty).toBool())
                notify();
        });
    else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        QObject::connect(slider, &QAbstractSlider::valueChanged, slider, notify);
    else if (auto* tabs = qobject_cast<QTabWidget*>(control))
        // A switch OnChanging refused has been undone: no change.
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs, notify](int index) {
            // An earlier listener may have switched back already. Told of page 2 while page 0 is
            // current again, the comparison fails and nothing is reported.
            if (tabs->currentIndex() == index && !tabs->property(formcontrols::ByProgramProperty).toBool())
                notify();
        });
    else if (auto* strip = dynamic_cast<formwidgets::TabStrip*>(control))
        QObject::connect(strip->bar(), &QTabBar::currentChanged, strip, [strip, notify](int index) {
            // The signal and the index come from the inner bar, but the property is kept on the
            // strip, which is the control scripts know.
            if (strip->bar()->currentIndex() == index && !strip->property(formcontrols::ByProgramProperty).toBool())
                notify();
        });
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        QObject::connect(spin, &QSpinBox::valueChanged, spin, notify);
    else if (auto* picker = qobject_cast<QDateTimeEdit*>(control))
        QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, picker, notify);
    else if (auto* hotKey = qobject_cast<QKeySequenceEdit*>(control))
        QObject::connect(hotKey, &QKeySequenceEdit::keySequenceChanged, hotKey, notify);
}

} // namespace

// Chooses first by the shape of the handler's arguments, then, for shapes without a case of their
// own, by the event's name. A name that matches nothing binds nothing.
void BindClickEvent(const EventBinding& b)
{
    // The functions stored below are called long after this call has returned, so they hold copies
    // of fire and notify and never refer to b.
    const Fire fire = b.fire;
    QObject* control = b.control;
    const std::function<void()> notify = b.notify();
    switch (b.def->args) {
    case Args::UpDownClick:
        dynamic_cast<formwidgets::UpDown*>(control)->clicked = [fire](int button) {
            std::vector<TVarRec> args = {TVarRec(int32_t(button))};
            fire(args);
        };
        return;
    case Args::Allow:
        // The question goes to whichever object can hold it: an UpDown keeps it itself, other
        // controls need a ChangeGuard helper already attached.
        if (auto* upDown = dynamic_cast<formwidgets::UpDown*>(control))
            upDown->changing = b.allow();
        else if (auto* guard = formwidgets::HelperOf<formwidgets::ChangeGuard>(control))
            guard->ask = b.allow();
        return;
    case Args::CanResize:
        // Both variants are passed by address, so the handler can write to them. With size 120, a
        // handler that sets 80 leaves size at 80; one that touches nothing leaves 120 and accepts.
        // The size is written back even when the answer is False.
        dynamic_cast<formwidgets::Splitter*>(control)->canResize = [fire](int& size) {
            Variant newSize{int32_t(size)}, accept{true};
            std::vector<TVarRec> args = {TVarRec(&newSize), TVarRec(&accept)};
            fire(args);
            size = VariantToInteger(newSize);
            return VariantToBoolean(accept);
        };
        return;
    default:
        break;
    }
    if (is(b.event, "OnClick")) {
        bindClick(b);
    } else if (is(b.event, "OnChange")) {
        bindChange(b);
    } else if (is(b.event, "OnDblClick")) {
        // A calendar's activated signal comes for a double click on a date and for Enter as well.
        if (auto* list = qobject_cast<QListWidget*>(control))
            QObject::connect(list, &QListWidget::itemDoubleClicked, list, [notify](QListWidgetItem*) { notify(); });
        else if (auto* calendar = qobject_cast<QCalendarWidget*>(control))
            QObject::connect(calendar, &QCalendarWidget::activated, calendar, [notify](QDate) { notify(); });
        else
            for (QWidget* surface : b.surfaces)
                b.relay(surface, {QEvent::MouseButtonDblClick});
    } else if (is(b.event, "OnClickCheck")) {
        // QListWidget reports a toggled check mark as a change of the item's data, hence
        // itemChanged. The control must be a QListWidget, as the cast does not test it.
        QObject::connect(static_cast<QListWidget*>(control), &QListWidget::itemChanged, control,
                         [notify](QListWidgetItem*) { notify(); });
    } else if (is(b.event, "OnSelect")) {
        // The activated signal comes only from the user's choice, even of the item already
        // current. bindChange listens to currentTextChanged instead, which follows the text
        // whoever changed it.
        QObject::connect(static_cast<QComboBox*>(control), &QComboBox::activated, control, [notify](int) { notify(); });
    } else if (is(b.event, "OnMoved")) {
        dynamic_cast<formwidgets::Splitter*>(control)->moved = notify;
    }
}

} // namespace scriptform
