// The members of script forms and their components that scripts call:
// properties read and written (a write that the control answers with its
// click), names, owners and owned components, parents, events as
// properties, making controls, the focus, the pages of a page control,
// menus, showing and closing forms; and their registration on a scripter.
// Native code here that goes on after something that can run a handler
// asks a formlife::Held first (form_life.h).
#include "engine/forms/form_controls.h"
#include "engine/forms/form_life.h"
#include "engine/forms/form_text.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"
#include "engine/forms/script_parts.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

using formcontrols::Kind;
using namespace scriptform;

// A component given a name it cannot take.
VORN_DECLARE_EXCEPTION(EComponentError, Exception)

namespace {

// A property that names another component of the form reads back that
// component (nil when it names none).
void accessorGet(void*, TatVirtualMachine& m)
{
    const TObject* object = m.CurrentObject();
    const Kind kind = kindOf(object);
    Variant value;
    // What the component keeps itself leaves the lines a script is
    // changing in one edit of a memo's document.
    const bool kept = formcontrols::KeptProperty(kind, m.CurrentPropertyName());
    if (!formcontrols::GetProperty(controlOf(object, kept), kind, m.CurrentPropertyName(), value))
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(m.CurrentPropertyName()));
    if (formcontrols::ReferenceProperty(kind, m.CurrentPropertyName())) {
        TScriptForm* form = formOfEvent(dynamic_cast<TComponent*>(const_cast<TObject*>(object)));
        const QString name = VariantToString(value);
        value = objectOrNil(form && !name.isEmpty() ? form->FindComponent(name) : nullptr);
    }
    m.ReturnOutputArg(value);
}

// The writes of a script that a control answers with its click, as the
// platform's controls do: a check box's state changed, a radio button
// checked, a radio group's item chosen (chosen: only a write that leaves
// it checked, an item chosen, clicks). Other writes raise what their
// widgets tell of: texts and positions their OnChange; selections the
// program sets (of lists, combo boxes, page and tab controls) nothing.
// Writes of descriptions and of linked actions click nothing either: they
// do not come this way.
const struct {
    Kind kind;
    const char* property;
    bool chosen;
} kClickingWrites[] = {
    {Kind::CheckBox, "Checked", false},
    {Kind::CheckBox, "State", false},
    {Kind::RadioButton, "Checked", true},
    {Kind::RadioGroup, "ItemIndex", true},
};

void accessorSet(void*, TatVirtualMachine& m)
{
    const TObject* object = m.CurrentObject();
    const Kind kind = kindOf(object);
    const QString name = m.CurrentPropertyName();
    QObject* control = controlOf(object, formcontrols::KeptProperty(kind, name));
    Variant value = m.GetInputArg(0);
    // A property naming another component takes the component too.
    if (formcontrols::ReferenceProperty(kind, name) && !value.isString()) {
        auto* component = dynamic_cast<TComponent*>(VariantToObject(value));
        value = Variant(component ? component->Name() : QString());
    }
    const auto clicking = std::find_if(std::begin(kClickingWrites), std::end(kClickingWrites),
                                       [&](const auto& w) { return w.kind == kind && is(name, w.property); });
    const bool clicks = clicking != std::end(kClickingWrites);
    Variant before;
    formlife::Held held;
    if (clicks) {
        formcontrols::GetProperty(control, kind, name, before);
        held.hold(object).hold(control);
    }
    if (!formcontrols::SetProperty(control, kind, name, value))
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(name));
    Variant after;
    if (!clicks || !held || !formcontrols::GetProperty(control, kind, name, after)
        || VariantToString(after) == VariantToString(before))
        return;
    if (!clicking->chosen || (after.vt() == varBoolean ? VariantToBoolean(after) : VariantToInteger(after) >= 0))
        tellClicked(control);
}

TScriptForm* formOf(TatVirtualMachine& m)
{
    auto* form = dynamic_cast<TScriptForm*>(m.CurrentObject());
    if (!form)
        m.RuntimeError(ExpectedClassText(QStringLiteral("TScriptForm")));
    return form;
}

void formShow(void*, TatVirtualMachine& m) { formOf(m)->Show(); }
void formHide(void*, TatVirtualMachine& m) { formOf(m)->Hide(); }
// Closing asks the form's close events first, as the window's close box does.
// From a handler of its painting, once the painting is done: Qt takes the
// closed window's surface away, which the painting is still drawing on.
void formClose(void*, TatVirtualMachine& m)
{
    QWidget* window = formOf(m)->Window();
    if (formlife::Painting::Under(window))
        QTimer::singleShot(0, window, [window] { window->close(); });
    else
        window->close();
}

// Frees the form once the event loop turns: after the handler that asks it
// has returned.
void formRelease(void*, TatVirtualMachine& m) { formOf(m)->Release(); }

void formShowModal(void*, TatVirtualMachine& m)
{
    TScriptForm* form = formOf(m);
    if (form->Modal() || form->Window()->isVisible())
        m.RuntimeError(QStringLiteral("Cannot make a visible window modal"));
    m.ReturnOutputArg(Variant(int32_t(form->ShowModal(&m))));
}

// The members every component has: its name, owner and owned components.
TComponent* componentArg(TatVirtualMachine& m)
{
    auto* component = dynamic_cast<TComponent*>(m.CurrentObject());
    if (!component)
        m.RuntimeError(ExpectedClassText(QStringLiteral("TComponent")));
    return component;
}

void componentName(void*, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(componentArg(m)->Name())); }
void componentOwner(void*, TatVirtualMachine& m) { m.ReturnOutputArg(objectOrNil(componentArg(m)->Owner())); }
void componentCount(void*, TatVirtualMachine& m)
{
    m.ReturnOutputArg(Variant(int32_t(componentArg(m)->ComponentCount())));
}
// The component's place among its owner's (-1 without an owner).
void componentIndex(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    int index = -1;
    if (TComponent* owner = component->Owner())
        for (int i = 0; i < owner->ComponentCount() && index < 0; ++i)
            if (owner->Components(i) == component)
                index = i;
    m.ReturnOutputArg(Variant(int32_t(index)));
}
void componentAt(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    const int index = m.GetArrayIndexAsInteger(0);
    if (index < 0 || index >= component->ComponentCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m.ReturnOutputArg(ObjectToVariant(component->Components(index)));
}

// A control's parent: the control (or the form) its widget lies on; a menu
// item's, the item whose menu holds it, or its menu.
void controlParent(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    TScriptForm* form = formOfControl(control);
    QObject* parent = nullptr;
    if (auto* item = qobject_cast<QAction*>(controlOf(control)); item && formcontrols::KindOf(item) == Kind::MenuItem) {
        parent = item->parent();
        if (QObject* owner = parent ? parent->property(formcontrols::MenuItemProperty).value<QObject*>() : nullptr)
            parent = owner;
    } else if (auto* widget = qobject_cast<QWidget*>(controlOf(control)); widget && form) {
        parent = scriptControlOf(widget->parentWidget(), form->Window());
    }
    m.ReturnOutputArg(objectOrNil(form && parent ? componentOf(form, parent) : nullptr));
}

// Placed on another control of its form, or on the form (nil: on none).
void controlSetParent(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    TScriptForm* form = formOfControl(control);
    auto* parent = dynamic_cast<TComponent*>(m.GetInputArgAsObject(0));
    if (parent && (!form || (parent != form && formOfControl(parent) != form)))
        m.RuntimeError(QStringLiteral("A control can be placed only on a control of its own form"));
    formcontrols::Place(controlOf(control), kindOf(control), controlOf(parent), kindOf(parent));
}

// An event property: the name of the routine bound to it ('' for none).
void eventGet(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    TScriptForm* form = formOfEvent(component);
    m.ReturnOutputArg(Variant(form ? form->BoundRoutine(component, m.CurrentPropertyName()) : QString()));
}

void eventSet(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    TScriptForm* form = formOfEvent(component);
    const QString routine = VariantToString(m.GetInputArg(0));
    if (!form || !form->RunScript())
        m.RuntimeError(QStringLiteral("Events are bound to routines of a form's own script"));
    if (!routine.isEmpty() && !form->RunScript()->ScriptInfo()->RoutineByName(routine))
        m.RuntimeError(QStringLiteral("Subroutine '%1' does not exist in script").arg(routine));
    form->BindEvent(component, m.CurrentPropertyName(), routine);
}

// TEdit.Create(Form) ...: a control of the form, on no parent until the
// script places it. Controls that only a form file places (menu items,
// actions in their lists) are not made.
void createControl(void*, TatVirtualMachine& m)
{
    TatClass* cls = m.CurrentClass();
    const TClass ref = cls ? cls->ClassRef() : nullptr;
    const formcontrols::ControlClass* made = nullptr;
    for (const formcontrols::ControlClass& c : formcontrols::ControlClasses())
        if (c.cls() == ref)
            made = &c;
    if (!made)
        m.RuntimeError(QStringLiteral("Cannot create an object of class %1").arg(cls ? cls->Name() : QString()));
    const QString name = QLatin1String(made->name);
    if (made->kind == Kind::MenuItem || (kActionKinds & bit(made->kind)))
        m.RuntimeError(QStringLiteral("Cannot create a %1 in a script: it is read from the form file only").arg(name));
    auto* form = dynamic_cast<TScriptForm*>(m.GetInputArgAsObject(0));
    if (!form)
        m.RuntimeError(QStringLiteral("Cannot create a %1 without a form as its owner").arg(name));
    if (form->ComponentCount() >= MaxFormObjects - 1)
        m.RuntimeError(QStringLiteral("Cannot create a %1: a form holds no more than %2 components")
                           .arg(name)
                           .arg(MaxFormObjects - 1));
    QWidget* window = form->Window();
    QObject* control = formcontrols::NewControl(made->kind, formcontrols::NonVisual(made->kind) ? window : nullptr, window);
    m.ReturnOutputArg(ObjectToVariant(made->make(form, control)));
}

// Finds an owned component by its name (A-Z in any case): nil when none.
void componentFind(void*, TatVirtualMachine& m)
{
    m.ReturnOutputArg(objectOrNil(componentArg(m)->FindComponent(m.GetInputArgAsString(0))));
}

// A name a component can take: none, or an identifier.
bool validComponentName(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Renames a component: the name must be an identifier that no other
// component of its owner has. A control whose caption (an edit's text) is
// its name takes the new name as caption too; the properties that name it
// follow it.
void componentSetName(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    const QString name = VariantToString(m.GetInputArg(0)).trimmed();
    const QString old = component->Name();
    if (name == old)
        return;
    if (!validComponentName(name))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(name));
    if (TComponent* owner = component->Owner(); owner && !name.isEmpty())
        if (TComponent* other = owner->FindComponent(name); other && other != component)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
    QObject* control = controlOf(component);
    const Kind kind = kindOf(component);
    // A caption (an edit's text) that is the old name takes the new one, as
    // the last step: its change event may free the component (or its form).
    QString text;
    if (control && kind != Kind::Form) {
        const QString property = formcontrols::KnownProperty(kind, QStringLiteral("Caption")) ? QStringLiteral("Caption")
                                 : kinds(Kind::Edit, Kind::MaskEdit, Kind::LabeledEdit) & bit(kind) ? QStringLiteral("Text")
                                                                                                      : QString();
        Variant shown;
        if (!property.isEmpty() && formcontrols::GetProperty(control, kind, property, shown) && VariantToString(shown) == old)
            text = property;
    }
    component->SetName(name);
    if (control)
        control->setObjectName(name);
    if (TScriptForm* form = formOfEvent(component))
        formcontrols::RenameReferences(
            [form](const QObject* o) {
                for (const QObject* up = o; up; up = up->parent())
                    if (up == form->Window())
                        return true;
                // A control not placed yet.
                return !o->parent() && componentOf(form, o);
            },
            old, name);
    if (!text.isEmpty())
        formcontrols::SetProperty(control, kind, text, Variant(name));
}

// --- Focus

// Whether the control can take the focus: it lies on its form, and it and
// the controls it lies on are visible and enabled.
bool canFocus(const TComponent* control)
{
    auto* w = qobject_cast<QWidget*>(controlOf(control));
    const TScriptForm* form = formOfControl(control);
    if (!w || !form || !(kWindowedKinds & bit(kindOf(control))))
        return false;
    QWidget* window = form->Window();
    return window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabledTo(window);
}

[[noreturn]] void cannotFocus()
{
    throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
}

// The control becomes the one with the focus in its form: at once when the
// form is shown, else when it is.
void focusControl(TScriptForm* form, TComponent* control)
{
    QWidget* window = form->Window();
    window->setProperty("vornActiveControl", control ? control->Name() : QString());
    if (!control) {
        if (QWidget* focus = window->focusWidget(); focus && focus != window)
            focus->clearFocus();
        return;
    }
    auto* w = static_cast<QWidget*>(controlOf(control));
    // OnExit of the control that had the focus and OnEnter of this one (and
    // of the containers on the way) run here: they may free either, or the
    // form.
    const formlife::Held held{form};
    const QPointer<QWidget> asked(w);
    FocusMoveStarts(window);
    w->setFocus(Qt::OtherFocusReason);
    if (held && window->isVisible() && !window->isActiveWindow()) {
        window->activateWindow();
        // The window gives Qt's focus to the control once it is active
        // again: the move is told now, as the statement asks it.
        if (held && asked)
            FocusMoveAsked(window, asked);
    }
    // A handler of the move freed the control before it was entered: the
    // statement asked for a control that is gone.
    if (held && FocusMoveLost(window, asked))
        cannotFocus();
}

void controlSetFocus(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    if (auto* form = dynamic_cast<TScriptForm*>(control)) {
        if (!form->Window()->isVisible() || !form->Window()->isEnabled())
            cannotFocus();
        form->Window()->activateWindow();
        return;
    }
    if (!canFocus(control))
        cannotFocus();
    TScriptForm* form = formOfControl(control);
    const formlife::Held held{form};
    focusControl(form, control);
    // As the form library does: the control is the form's active one from
    // now on, but a form not shown takes no focus.
    if (held && (!form->Window()->isVisible() || !form->Window()->isEnabled()))
        cannotFocus();
}

void controlCanFocus(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    if (auto* form = dynamic_cast<TScriptForm*>(control))
        m.ReturnOutputArg(Variant(form->Window()->isVisible() && form->Window()->isEnabled()));
    else
        m.ReturnOutputArg(Variant(canFocus(control)));
}

// The control has the focus (a combo box or spin edit also while its own
// edit has it).
void controlFocused(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    QWidget* focus = QApplication::focusWidget();
    TScriptForm* form = dynamic_cast<TScriptForm*>(control) ? static_cast<TScriptForm*>(control) : formOfControl(control);
    const QObject* holder = form && focus ? scriptControlOf(focus, form->Window()) : nullptr;
    m.ReturnOutputArg(Variant(holder != nullptr && holder == controlOf(control)));
}

// The form's active control: the control that has the focus in it (or had
// it last, or will have it when the form is shown).
void activeControlGet(void*, TatVirtualMachine& m)
{
    TScriptForm* form = formOf(m);
    QWidget* window = form->Window();
    TComponent* found = nullptr;
    if (QWidget* focus = window->focusWidget())
        if (QObject* control = scriptControlOf(focus, window); control && control != window)
            found = componentOf(form, control);
    if (!found) {
        const QString name = window->property("vornActiveControl").toString();
        found = name.isEmpty() ? nullptr : form->FindComponent(name);
    }
    m.ReturnOutputArg(objectOrNil(found));
}

// A control of the form that can take the focus (or nil: none); it takes
// the focus when the form is shown.
void activeControlSet(void*, TatVirtualMachine& m)
{
    TScriptForm* form = formOf(m);
    const Variant value = m.GetInputArg(0);
    TComponent* control = value.isString() ? form->FindComponent(VariantToString(value))
                                           : dynamic_cast<TComponent*>(VariantToObject(value));
    if (!control && value.isString() && !VariantToString(value).trimmed().isEmpty())
        throw EConvertError(QStringLiteral("Invalid property value"));
    if (control && (formOfControl(control) != form || !canFocus(control)))
        cannotFocus();
    focusControl(form, control);
}

// A form's class is its script's.
void componentClassName(void*, TatVirtualMachine& m)
{
    TComponent* component = componentArg(m);
    auto* form = dynamic_cast<TScriptForm*>(component);
    TatScript* script = form ? (form->RunScript() ? form->RunScript() : form->DesignScript()) : nullptr;
    const QString scriptClass = script ? script->ScriptInfo()->ScriptClassName() : QString();
    m.ReturnOutputArg(Variant(scriptClass.isEmpty() ? component->ClassName() : scriptClass));
}

// A page control's pages, in their order.
QTabWidget* pagesOf(TatVirtualMachine& m)
{
    auto* tabs = qobject_cast<QTabWidget*>(controlOf(componentArg(m)));
    if (!tabs)
        m.RuntimeError(QStringLiteral("Object required"));
    return tabs;
}

void pageCount(void*, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(pagesOf(m)->count()))); }

void pageAt(void*, TatVirtualMachine& m)
{
    QTabWidget* tabs = pagesOf(m);
    const int index = m.GetArrayIndexAsInteger(0);
    if (index < 0 || index >= tabs->count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m.ReturnOutputArg(objectOrNil(componentOf(formOfControl(componentArg(m)), tabs->widget(index))));
}

// A tab sheet's page control, as the control; set, the sheet moves there.
void sheetPageControl(void*, TatVirtualMachine& m)
{
    TComponent* sheet = componentArg(m);
    auto* page = qobject_cast<QWidget*>(controlOf(sheet));
    QTabWidget* tabs = nullptr;
    for (QWidget* w = page ? page->parentWidget() : nullptr; w && !tabs; w = w->parentWidget())
        tabs = qobject_cast<QTabWidget*>(w);
    m.ReturnOutputArg(objectOrNil(tabs && tabs->indexOf(page) >= 0 ? componentOf(formOfControl(sheet), tabs) : nullptr));
}

// A page control's active page, as the tab sheet.
void activePageGet(void*, TatVirtualMachine& m)
{
    TComponent* control = componentArg(m);
    auto* tabs = qobject_cast<QTabWidget*>(controlOf(control));
    TScriptForm* form = formOfControl(control);
    m.ReturnOutputArg(objectOrNil(tabs && form ? componentOf(form, tabs->currentWidget()) : nullptr));
}

// A page control's active page written as the tab sheet itself: a sheet a
// script made may have no name to go by. A name goes as every reference's.
void activePageSet(void* data, TatVirtualMachine& m)
{
    const Variant value = m.GetInputArg(0);
    if (value.isString()) {
        accessorSet(data, m);
        return;
    }
    const TObject* object = m.CurrentObject();
    auto* tabs = qobject_cast<QTabWidget*>(controlOf(object));
    auto* sheet = dynamic_cast<TComponent*>(VariantToObject(value));
    auto* page = sheet ? qobject_cast<QWidget*>(controlOf(sheet)) : nullptr;
    if (!tabs || !page || tabs->indexOf(page) < 0)
        throw EConvertError(QStringLiteral("Invalid property value"));
    formcontrols::SetProperty(tabs, kindOf(object), QStringLiteral("TabIndex"), Variant(int32_t(tabs->indexOf(page))));
}

// A button's (a menu item's) click, as the user's.
void controlClick(void*, TatVirtualMachine& m)
{
    QObject* control = controlOf(componentArg(m));
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->click();
    else if (auto* item = qobject_cast<QAction*>(control))
        item->trigger();
}

// The items of a menu or of a menu item, in their order.
std::vector<QAction*> menuItemsOf(QObject* control)
{
    std::vector<QAction*> items;
    QWidget* menu = qobject_cast<QWidget*>(control);
    if (auto* item = qobject_cast<QAction*>(control))
        menu = item->menu();
    if (menu)
        for (QAction* a : menu->actions())
            if (formcontrols::KindOf(a) == Kind::MenuItem)
                items.push_back(a);
    return items;
}

void menuCount(void*, TatVirtualMachine& m)
{
    m.ReturnOutputArg(Variant(int32_t(menuItemsOf(controlOf(componentArg(m))).size())));
}

Variant menuItemAt(TComponent* menu, int index)
{
    const std::vector<QAction*> items = menuItemsOf(controlOf(menu));
    if (index < 0 || index >= int(items.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return objectOrNil(componentOf(formOfControl(menu), items[size_t(index)]));
}

void menuItem(void*, TatVirtualMachine& m)
{
    TComponent* menu = componentArg(m);
    m.ReturnOutputArg(menuItemAt(menu, m.GetArrayIndexAsInteger(0)));
}

// A menu's Items: the root of its items, which is the menu itself here
// (with Count and the items by index); Items[i] bound at run time is the
// item.
void menuItems(void*, TatVirtualMachine& m)
{
    TComponent* menu = componentArg(m);
    const TSimplifiedCode* r = m.CurrentInstruction();
    m.ReturnOutputArg(r && r->vInteger1 == 1 ? menuItemAt(menu, m.GetArrayIndexAsInteger(0)) : ObjectToVariant(menu));
}


} // namespace

void RegisterScriptFormClasses(TatCustomScripter* scripter)
{
    if (TatClass* done = scripter->ClassByName(QStringLiteral("TButton")); done && done->PropertyByName(u"Caption"))
        return;
    const TMachineProc getter{&accessorGet, scripter};
    const TMachineProc setter{&accessorSet, scripter};
    RegisterScriptParts(scripter);
    const TMachineProc none{};
    auto proc = [scripter](TMachineProc::CodeFn fn) { return TMachineProc{fn, scripter}; };
    auto define = [&](TClass cls, Kind kind) {
        TatClass* entry = scripter->DefineClass(cls);
        for (const char* name : formcontrols::ScriptPropertyNames(kind))
            entry->DefineProp(QLatin1String(name), tkVariant, getter, setter);
        // Events take the name of a routine of the form's script.
        for (const EventDef& e : Events())
            if (e.kinds & bit(kind))
                entry->DefineProp(QLatin1String(e.name), tkVariant, proc(&eventGet), proc(&eventSet));
        RegisterControlParts(scripter, entry, kind);
        RegisterControlMembers(scripter, entry, kind);
        return entry;
    };
    TatClass* form = define(TScriptForm::StaticClass(), Kind::Form);
    form->DefineMethod(QStringLiteral("Show"), 0, tkNone, nullptr, TMachineProc{&formShow, scripter});
    form->DefineMethod(QStringLiteral("ShowModal"), 0, tkInteger, nullptr, TMachineProc{&formShowModal, scripter});
    form->DefineMethod(QStringLiteral("Hide"), 0, tkNone, nullptr, TMachineProc{&formHide, scripter});
    form->DefineMethod(QStringLiteral("Close"), 0, tkNone, nullptr, TMachineProc{&formClose, scripter});
    form->DefineMethod(QStringLiteral("Release"), 0, tkNone, nullptr, TMachineProc{&formRelease, scripter});
    form->DefineProp(QStringLiteral("ActiveControl"), tkClass, proc(&activeControlGet), proc(&activeControlSet),
                     TScriptControl::StaticClass());
    // The focus, of the form and of the controls that take it.
    auto focusMembers = [&](TatClass* entry) {
        entry->DefineMethod(QStringLiteral("SetFocus"), 0, tkNone, nullptr, proc(&controlSetFocus));
        entry->DefineMethod(QStringLiteral("CanFocus"), 0, tkVariant, nullptr, proc(&controlCanFocus));
        entry->DefineMethod(QStringLiteral("Focused"), 0, tkVariant, nullptr, proc(&controlFocused));
    };
    focusMembers(form);
    for (const formcontrols::ControlClass& c : formcontrols::ControlClasses()) {
        TatClass* entry = define(c.cls(), c.kind);
        entry->DefineMethod(QStringLiteral("Create"), 1, tkClass, c.cls(), proc(&createControl), true, 0,
                            QStringLiteral("AOwner:TComponent"));
        if (kWindowedKinds & bit(c.kind))
            focusMembers(entry);
    }
    // What every component has: a name, its class, an owner and owned
    // components; a control its parent.
    TatClass* component = scripter->DefineClass(TComponent::StaticClass());
    component->DefineProp(QStringLiteral("Name"), tkString, proc(&componentName), proc(&componentSetName));
    component->DefineProp(QStringLiteral("ClassName"), tkString, proc(&componentClassName), none);
    component->DefineProp(QStringLiteral("Owner"), tkClass, proc(&componentOwner), none, TComponent::StaticClass());
    component->DefineProp(QStringLiteral("ComponentCount"), tkInteger, proc(&componentCount), none);
    component->DefineProp(QStringLiteral("Components"), tkClass, proc(&componentAt), none, TComponent::StaticClass(),
                          false, 1);
    component->DefineMethod(QStringLiteral("FindComponent"), 1, tkClass, TComponent::StaticClass(), proc(&componentFind),
                            false, 0, QStringLiteral("AName:string"));
    component->DefineProp(QStringLiteral("Tag"), tkVariant, getter, setter);
    component->DefineProp(QStringLiteral("ComponentIndex"), tkInteger, proc(&componentIndex), none);
    scripter->DefineClass(TScriptControl::StaticClass())
        ->DefineProp(QStringLiteral("Parent"), tkClass, proc(&controlParent), proc(&controlSetParent),
                     TComponent::StaticClass());
    TatClass* pages = scripter->DefineClass(TPageControl::StaticClass());
    pages->DefineProp(QStringLiteral("ActivePage"), tkClass, proc(&activePageGet), proc(&activePageSet),
                      TTabSheet::StaticClass());
    pages->DefineProp(QStringLiteral("PageCount"), tkInteger, proc(&pageCount), none);
    pages->DefineProp(QStringLiteral("Pages"), tkClass, proc(&pageAt), none, TTabSheet::StaticClass(), false, 1);
    scripter->DefineClass(TTabSheet::StaticClass())
        ->DefineProp(QStringLiteral("PageControl"), tkClass, proc(&sheetPageControl), proc(&controlSetParent),
                     TPageControl::StaticClass());
    for (TClass cls : {TButton::StaticClass(), TBitBtn::StaticClass(), TSpeedButton::StaticClass(), TToolButton::StaticClass(),
                       TMenuItem::StaticClass()})
        scripter->DefineClass(cls)->DefineMethod(QStringLiteral("Click"), 0, tkNone, nullptr, proc(&controlClick));
    for (TClass cls : {TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass()}) {
        TatClass* menu = scripter->DefineClass(cls);
        menu->DefineProp(QStringLiteral("Count"), tkInteger, proc(&menuCount), none);
        TatProperty* items = menu->DefineProp(cls == TMenuItem::StaticClass() ? QStringLiteral("Items") : QStringLiteral("Item"),
                                              tkClass, proc(&menuItem), none, TMenuItem::StaticClass(), false, 1);
        menu->SetDefaultProperty(items);
        if (cls != TMenuItem::StaticClass())
            menu->DefineProp(QStringLiteral("Items"), tkClass, proc(&menuItems), none, cls);
    }
    const auto modalResults = formcontrols::ModalResultNames();
    for (int i = 0; i < int(modalResults.size()); ++i)
        scripter->AddConstant(QLatin1String(modalResults[i]), Variant(int32_t(i)));
    for (const auto& [name, value] : formcontrols::ValueConstants())
        scripter->AddConstant(QLatin1String(name), Variant(int32_t(value)));
    // The arguments events pass.
    RegisterEventValues(scripter);
}
