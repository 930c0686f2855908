#include "engine/forms/script_form.h"
#include "engine/forms/form_text.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

VORN_CLASS_IMPL(TScriptControl, TComponent)
VORN_CLASS_IMPL(TPanel, TScriptControl)
VORN_CLASS_IMPL(TLabel, TScriptControl)
VORN_CLASS_IMPL(TEdit, TScriptControl)
VORN_CLASS_IMPL(TMemo, TScriptControl)
VORN_CLASS_IMPL(TButton, TScriptControl)
VORN_CLASS_IMPL(TCheckBox, TScriptControl)
VORN_CLASS_IMPL(TComboBox, TScriptControl)
VORN_CLASS_IMPL(TListBox, TScriptControl)
VORN_CLASS_IMPL(TScriptForm, TScriptFormBase)

namespace {

enum class Kind { Form, Panel, Label, Edit, Memo, Button, CheckBox, ComboBox, ListBox, None };

struct ControlClass {
    const char* name;
    Kind kind;
    TClass (*cls)();
};

const ControlClass kControls[] = {
    {"TPanel", Kind::Panel, &TPanel::StaticClass},          {"TLabel", Kind::Label, &TLabel::StaticClass},
    {"TEdit", Kind::Edit, &TEdit::StaticClass},             {"TMemo", Kind::Memo, &TMemo::StaticClass},
    {"TButton", Kind::Button, &TButton::StaticClass},       {"TCheckBox", Kind::CheckBox, &TCheckBox::StaticClass},
    {"TComboBox", Kind::ComboBox, &TComboBox::StaticClass}, {"TListBox", Kind::ListBox, &TListBox::StaticClass},
};

Kind kindOf(const TObject* object)
{
    if (!object)
        return Kind::None;
    if (dynamic_cast<const TScriptForm*>(object))
        return Kind::Form;
    for (const ControlClass& c : kControls)
        if (object->ClassType() == c.cls())
            return c.kind;
    return Kind::None;
}

QWidget* widgetOf(const TObject* object)
{
    if (auto* form = dynamic_cast<const TScriptForm*>(object))
        return form->Window();
    if (auto* control = dynamic_cast<const TScriptControl*>(object))
        return control->Widget();
    return nullptr;
}

bool is(const QString& name, const char* word) { return names::sameText(name, QString::fromLatin1(word)); }

bool hasCaption(Kind k)
{
    return k == Kind::Form || k == Kind::Panel || k == Kind::Label || k == Kind::Button || k == Kind::CheckBox;
}

bool hasText(Kind k) { return k == Kind::Edit || k == Kind::Memo || k == Kind::ComboBox; }

bool hasItems(Kind k) { return k == Kind::ComboBox || k == Kind::ListBox; }

const char* const kModalResults[] = {"mrNone",  "mrOk",       "mrCancel",   "mrAbort", "mrRetry",
                                     "mrIgnore", "mrYes",     "mrNo",       "mrClose", "mrHelp",
                                     "mrTryAgain", "mrContinue", "mrAll", "mrNoToAll", "mrYesToAll"};
constexpr int kMrCancel = 2;
// Where a button's or a form's modal result is kept (on its widget).
const char* const kModalResultProperty = "vornModalResult";

// A modal result given by name (mrOk ...) or as a number.
int modalResultOf(const Variant& v)
{
    const QString text = VariantToString(v);
    for (int i = 0; i < int(std::size(kModalResults)); ++i)
        if (is(text, kModalResults[i]))
            return i;
    return VariantToInteger(v);
}

// The properties scripts and descriptions reach, by kind.
bool knownProperty(Kind k, const QString& name)
{
    if (is(name, "Left") || is(name, "Top") || is(name, "Width") || is(name, "Height") || is(name, "Visible")
        || is(name, "Enabled"))
        return true;
    if (is(name, "Caption"))
        return hasCaption(k);
    if (is(name, "Text"))
        return hasText(k);
    if (is(name, "Checked"))
        return k == Kind::CheckBox;
    if (is(name, "ItemIndex"))
        return hasItems(k);
    if (is(name, "ClientWidth") || is(name, "ClientHeight"))
        return k == Kind::Form;
    if (is(name, "ModalResult"))
        return k == Kind::Form || k == Kind::Button;
    return false;
}

bool knownEvent(Kind k, const QString& name)
{
    switch (k) {
    case Kind::Form: return is(name, "OnCreate") || is(name, "OnShow");
    case Kind::Button: case Kind::CheckBox: case Kind::Label: case Kind::Panel: return is(name, "OnClick");
    case Kind::Edit: case Kind::Memo: case Kind::ComboBox: return is(name, "OnChange");
    case Kind::ListBox: return is(name, "OnClick") || is(name, "OnDblClick");
    default: return false;
    }
}

void setCaption(QWidget* w, Kind k, const QString& text)
{
    switch (k) {
    case Kind::Form: w->setWindowTitle(text); break;
    case Kind::Panel: case Kind::Label: static_cast<QLabel*>(w)->setText(text); break;
    case Kind::Button: static_cast<QPushButton*>(w)->setText(text); break;
    case Kind::CheckBox: static_cast<QCheckBox*>(w)->setText(text); break;
    default: break;
    }
}

QString caption(const QWidget* w, Kind k)
{
    switch (k) {
    case Kind::Form: return w->windowTitle();
    case Kind::Panel: case Kind::Label: return static_cast<const QLabel*>(w)->text();
    case Kind::Button: return static_cast<const QPushButton*>(w)->text();
    case Kind::CheckBox: return static_cast<const QCheckBox*>(w)->text();
    default: return QString();
    }
}

void setText(QWidget* w, Kind k, const QString& text)
{
    if (k == Kind::Edit)
        static_cast<QLineEdit*>(w)->setText(text);
    else if (k == Kind::Memo)
        static_cast<QPlainTextEdit*>(w)->setPlainText(text);
    else if (k == Kind::ComboBox)
        static_cast<QComboBox*>(w)->setEditText(text);
}

QString text(const QWidget* w, Kind k)
{
    if (k == Kind::Edit)
        return static_cast<const QLineEdit*>(w)->text();
    if (k == Kind::Memo)
        return static_cast<const QPlainTextEdit*>(w)->toPlainText();
    if (k == Kind::ComboBox)
        return static_cast<const QComboBox*>(w)->currentText();
    return QString();
}

void setItems(QWidget* w, Kind k, const QStringList& items)
{
    if (k == Kind::ComboBox) {
        static_cast<QComboBox*>(w)->clear();
        static_cast<QComboBox*>(w)->addItems(items);
    } else if (k == Kind::ListBox) {
        static_cast<QListWidget*>(w)->clear();
        static_cast<QListWidget*>(w)->addItems(items);
    }
}

// A position or size: what the largest screens hold (8K is 7680 by 4320).
// Beyond that a window or control takes gigabytes when painted, and
// positions near the integer limits overflow inside the widget toolkit.
constexpr int MaxCoordinate = 8192;

int coordinate(const Variant& v)
{
    const double x = VariantToFloat(v);
    if (!(x >= -MaxCoordinate && x <= MaxCoordinate))
        throw ERangeError(QStringLiteral("Value %1 out of range (%2 to %3)")
                              .arg(VariantToString(v))
                              .arg(-MaxCoordinate)
                              .arg(MaxCoordinate));
    return VariantToInteger(v);
}

// Writes a property; false when the kind has no such property. A position
// or size out of range raises ERangeError.
bool setProperty(QWidget* w, Kind k, const QString& name, const Variant& v)
{
    if (!w || !knownProperty(k, name))
        return false;
    if (is(name, "Left"))
        w->move(coordinate(v), w->y());
    else if (is(name, "Top"))
        w->move(w->x(), coordinate(v));
    else if (is(name, "Width") || is(name, "ClientWidth"))
        w->resize(coordinate(v), w->height());
    else if (is(name, "Height") || is(name, "ClientHeight"))
        w->resize(w->width(), coordinate(v));
    else if (is(name, "Visible"))
        w->setVisible(VariantToBoolean(v));
    else if (is(name, "Enabled"))
        w->setEnabled(VariantToBoolean(v));
    else if (is(name, "Caption"))
        setCaption(w, k, VariantToString(v));
    else if (is(name, "Text"))
        setText(w, k, VariantToString(v));
    else if (is(name, "Checked"))
        static_cast<QCheckBox*>(w)->setChecked(VariantToBoolean(v));
    else if (is(name, "ModalResult"))
        w->setProperty(kModalResultProperty, modalResultOf(v));
    else if (is(name, "ItemIndex")) {
        if (k == Kind::ComboBox)
            static_cast<QComboBox*>(w)->setCurrentIndex(VariantToInteger(v));
        else
            static_cast<QListWidget*>(w)->setCurrentRow(VariantToInteger(v));
    }
    return true;
}

bool getProperty(const QWidget* w, Kind k, const QString& name, Variant& out)
{
    if (!w || !knownProperty(k, name))
        return false;
    if (is(name, "Left"))
        out = Variant(int32_t(w->x()));
    else if (is(name, "Top"))
        out = Variant(int32_t(w->y()));
    else if (is(name, "Width") || is(name, "ClientWidth"))
        out = Variant(int32_t(w->width()));
    else if (is(name, "Height") || is(name, "ClientHeight"))
        out = Variant(int32_t(w->height()));
    else if (is(name, "Visible"))
        out = Variant(w->isVisible());
    else if (is(name, "Enabled"))
        out = Variant(w->isEnabled());
    else if (is(name, "Caption"))
        out = Variant(caption(w, k));
    else if (is(name, "Text"))
        out = Variant(text(w, k));
    else if (is(name, "Checked"))
        out = Variant(static_cast<const QCheckBox*>(w)->isChecked());
    else if (is(name, "ModalResult"))
        out = Variant(int32_t(w->property(kModalResultProperty).toInt()));
    else if (is(name, "ItemIndex"))
        out = Variant(int32_t(k == Kind::ComboBox ? static_cast<const QComboBox*>(w)->currentIndex()
                                                  : static_cast<const QListWidget*>(w)->currentRow()));
    return true;
}

QWidget* newWidget(Kind k, QWidget* parent)
{
    switch (k) {
    case Kind::Panel: {
        auto* panel = new QLabel(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAlignment(Qt::AlignCenter);
        return panel;
    }
    case Kind::Label: return new QLabel(parent);
    case Kind::Edit: return new QLineEdit(parent);
    case Kind::Memo: return new QPlainTextEdit(parent);
    case Kind::Button: return new QPushButton(parent);
    case Kind::CheckBox: return new QCheckBox(parent);
    case Kind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        return combo;
    }
    case Kind::ListBox: return new QListWidget(parent);
    default: return nullptr;
    }
}

// Runs a callback for one kind of event of a widget (shows, clicks on
// widgets without a click signal).
class EventRelay : public QObject {
public:
    EventRelay(QWidget* widget, QEvent::Type type, std::function<void()> callback)
        : QObject(widget), FType(type), FCallback(std::move(callback))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == FType)
            FCallback();
        return false;
    }

private:
    QEvent::Type FType;
    std::function<void()> FCallback;
};

[[noreturn]] void propertyError(const QString& component, const QString& property)
{
    throw EReadError(QStringLiteral("Error reading %1.%2: Property %2 does not exist").arg(component, property));
}

Variant valueOf(const TFormValue& v)
{
    switch (v.kind) {
    case TFormValue::Integer: return v.integer >= INT32_MIN && v.integer <= INT32_MAX ? Variant(int32_t(v.integer))
                                                                                     : Variant(double(v.integer));
    case TFormValue::Float: return Variant(v.number);
    case TFormValue::Identifier:
        if (is(v.text, "True"))
            return Variant(true);
        if (is(v.text, "False"))
            return Variant(false);
        return Variant(v.text);
    default: return Variant(v.text);
    }
}

// A property line of a description; the error names the component and the
// property.
void readProperty(QWidget* w, Kind k, const QString& component, const TFormProperty& p)
{
    bool known = false;
    try {
        known = setProperty(w, k, p.name, valueOf(p.value));
    } catch (const ERangeError& e) {
        throw EReadError(QStringLiteral("Error reading %1.%2: %3").arg(component, p.name, e.message()));
    }
    if (!known)
        propertyError(component, p.name);
}

// A saved property's text as the value it stands for.
Variant valueOfText(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok)
        return Variant(int32_t(number));
    if (is(text, "True"))
        return Variant(true);
    if (is(text, "False"))
        return Variant(false);
    return Variant(text);
}

void accessorGet(void*, TatVirtualMachine& m)
{
    const TObject* object = m.CurrentObject();
    Variant value;
    if (!getProperty(widgetOf(object), kindOf(object), m.CurrentPropertyName(), value))
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(m.CurrentPropertyName()));
    m.ReturnOutputArg(value);
}

void accessorSet(void*, TatVirtualMachine& m)
{
    const TObject* object = m.CurrentObject();
    if (!setProperty(widgetOf(object), kindOf(object), m.CurrentPropertyName(), m.GetInputArg(0)))
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(m.CurrentPropertyName()));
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

void formShowModal(void*, TatVirtualMachine& m)
{
    TScriptForm* form = formOf(m);
    if (form->Modal() || form->Window()->isVisible())
        m.RuntimeError(QStringLiteral("Cannot make a visible window modal"));
    m.ReturnOutputArg(Variant(int32_t(form->ShowModal(&m))));
}

// While a form is shown modally, F7, F8 and F9 pressed in it step into,
// step over and resume its script when that is paused: the debugger's own
// window cannot take keys then.
class ModalDebugKeys : public QObject {
public:
    ModalDebugKeys(QWidget* window, TatCustomScripter* scripter, std::shared_ptr<TScriptForm::HandlerState> state)
        : FWindow(window), FScripter(scripter), FState(std::move(state))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !FState->alive || !FScripter || !FWindow)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || (widget != FWindow && !FWindow->isAncestorOf(widget)))
            return false;
        const auto* keyEvent = static_cast<const QKeyEvent*>(event);
        const int key = keyEvent->key();
        if ((key != Qt::Key_F7 && key != Qt::Key_F8 && key != Qt::Key_F9) || keyEvent->modifiers() != Qt::NoModifier)
            return false;
        try {
            if (!FScripter->Running() || !FScripter->Paused())
                return false;
            if (key == Qt::Key_F7)
                FScripter->DebugTraceIntoLine();
            else if (key == Qt::Key_F8)
                FScripter->DebugStepOverLine();
            else
                FScripter->SetPaused(false);
        } catch (...) {
            // No error crosses the event loop; the key stays handled.
        }
        return true;
    }

private:
    QPointer<QWidget> FWindow;
    TatCustomScripter* FScripter;
    std::shared_ptr<TScriptForm::HandlerState> FState;
};

class TWidgetScriptFormFactory : public TScriptFormFactory {
public:
    TComponent* CreateScriptForm(TComponent* owner, TatVirtualMachine& machine) override
    {
        return TScriptForm::CreateForScript(owner, machine);
    }
    TComponent* CreateTemplateForm(TatScript* script, const QString& formResource) override
    {
        TatCustomScripter* scripter = script->Scripter();
        if (scripter)
            RegisterScriptFormClasses(scripter);
        auto form = std::make_unique<TScriptForm>();
        form->SetTemplateForm(true);
        form->SetDesignScript(script);
        form->LoadFormResource(formResource, scripter && scripter->LoadFormEvents());
        return form.release();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Controls

TScriptControl::TScriptControl(TComponent* owner, QWidget* widget) : TComponent(owner), FWidget(widget) {}

TScriptControl::~TScriptControl()
{
    // A control freed on its own takes its widget along; with its form the
    // window has already gone.
    delete FWidget.data();
}

// ---------------------------------------------------------------------------
// Forms

TScriptForm::TScriptForm(TComponent* owner) : TScriptFormBase(owner), FWindow(std::make_unique<QWidget>())
{
    FWindow->setVisible(false);
    // Shown without a size, the window takes the size its controls need:
    // no more than a screen holds.
    FWindow->setMaximumSize(MaxCoordinate, MaxCoordinate);
    FSaveProps << QStringLiteral("Visible=False");
}

TScriptForm::~TScriptForm()
{
    markDestroying();
    const bool handlerRunning = FHandlers->running > 0;
    FHandlers->alive = false;
    if (TatScript* run = FRunScript; run && !run->Destroying()) {
        FRunScript = nullptr;
        run->SetServedObject(nullptr);
        // A run script whose machine runs stays with the scripter.
        TatVirtualMachine* m = run->VirtualMachine();
        if (run->Collection() && !(m && m->Running()))
            run->Collection()->Delete(run);
    }
    if (handlerRunning) {
        QWidget* window = FWindow.release();
        window->hide();
        window->deleteLater();
    } else {
        FWindow.reset();
    }
}

TScriptForm* TScriptForm::CreateForScript(TComponent* owner, TatVirtualMachine& machine)
{
    auto* form = new TScriptForm(owner);
    try {
        TatScript* run = CreateFormInstanceScript(machine, form);
        form->FRunScript = run;
        TatCustomScripter* scripter = run->Scripter();
        RegisterScriptFormClasses(scripter);
        form->LoadFormResource(run->ScriptInfo()->FormResource(), scripter->LoadFormEvents());
    } catch (...) {
        delete form;
        throw;
    }
    if (form->FOnCreate)
        form->FOnCreate();
    return form;
}

void TScriptForm::Show() { FWindow->show(); }

void TScriptForm::Hide() { FWindow->hide(); }

int TScriptForm::ModalResult() const { return FWindow->property(kModalResultProperty).toInt(); }

void TScriptForm::SetModalResult(int value) { FWindow->setProperty(kModalResultProperty, value); }

int TScriptForm::ShowModal(TatVirtualMachine* caller)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return kMrCancel;
    // The form may be freed by a handler while it is up: what is read after
    // the loop is checked against the shared state first.
    const std::shared_ptr<HandlerState> state = FHandlers;
    TatScript* script = FRunScript ? FRunScript : FDesignScript;
    ModalDebugKeys keys(FWindow.get(), script ? script->Scripter() : nullptr, state);
    app->installEventFilter(&keys);
    SetModalResult(0);
    FModal = true;
    FWindow->setWindowModality(Qt::ApplicationModal);
    FWindow->show();
    while (state->alive && FWindow->isVisible() && ModalResult() == 0 && !(caller && caller->Halted()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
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

namespace {

// Builds the controls of a description under a parent widget.
void readControls(TScriptForm* form, QWidget* parent, const TFormObject& object,
                  const std::function<void(const QString&, Kind, const TFormProperty&)>& onEvent)
{
    for (const auto& child : object.children) {
        Kind kind = Kind::None;
        TClass cls = nullptr;
        for (const ControlClass& c : kControls)
            if (names::sameText(QString::fromLatin1(c.name), child->className)) {
                kind = c.kind;
                cls = c.cls();
            }
        if (kind == Kind::None)
            throw EReadError(QStringLiteral("Class %1 not found").arg(child->className));
        if (!child->name.isEmpty() && form->FindComponent(child->name))
            throw EReadError(QStringLiteral("A component named %1 already exists").arg(child->name));
        QWidget* widget = newWidget(kind, parent);
        widget->setObjectName(child->name);
        TScriptControl* control = nullptr;
        switch (kind) {
        case Kind::Panel: control = new TPanel(form, widget); break;
        case Kind::Label: control = new TLabel(form, widget); break;
        case Kind::Edit: control = new TEdit(form, widget); break;
        case Kind::Memo: control = new TMemo(form, widget); break;
        case Kind::Button: control = new TButton(form, widget); break;
        case Kind::CheckBox: control = new TCheckBox(form, widget); break;
        case Kind::ComboBox: control = new TComboBox(form, widget); break;
        default: control = new TListBox(form, widget); break;
        }
        (void)cls;
        control->SetName(child->name);
        if (kind == Kind::Button) {
            // A button with a modal result closes a modal form: the result is
            // set before its click handler runs, the form closes after.
            QPointer<QWidget> window = form->Window();
            QObject::connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, widget, [widget, window]() {
                const int result = widget->property(kModalResultProperty).toInt();
                if (result != 0 && window)
                    window->setProperty(kModalResultProperty, result);
            });
        }
        for (const TFormProperty& p : child->properties) {
            if (names::startsWithText(p.name, u"On")) {
                if (!knownEvent(kind, p.name))
                    propertyError(child->name, p.name);
                onEvent(child->name, kind, p);
            } else if (is(p.name, "TabOrder") && kind != Kind::Form) {
                // Focus order is left to the window system.
            } else if ((is(p.name, "Items.Strings") && hasItems(kind)) || (is(p.name, "Lines.Strings") && kind == Kind::Memo)) {
                if (p.value.kind != TFormValue::List)
                    propertyError(child->name, p.name);
                if (kind == Kind::Memo)
                    static_cast<QPlainTextEdit*>(widget)->setPlainText(p.value.items.join(u'\n'));
                else
                    setItems(widget, kind, p.value.items);
            } else {
                readProperty(widget, kind, child->name, p);
            }
        }
        readControls(form, widget, *child, onEvent);
    }
}

} // namespace

void TScriptForm::LoadFormResource(const QString& text, bool loadEvents)
{
    const std::unique_ptr<TFormObject> root = ParseFormText(text);
    if (!root->name.isEmpty())
        SetName(root->name);
    FWindow->setObjectName(root->name);
    auto onEvent = [&](const QString& component, Kind, const TFormProperty& p) {
        if (p.value.kind != TFormValue::Identifier)
            propertyError(component, p.name);
        if (loadEvents)
            FSaveEvents << QStringLiteral("%1.%2=%3").arg(component, p.name, p.value.text);
    };
    for (const TFormProperty& p : root->properties) {
        if (names::startsWithText(p.name, u"On")) {
            if (!knownEvent(Kind::Form, p.name))
                propertyError(root->name, p.name);
            onEvent(QStringLiteral("Self"), Kind::Form, p);
        } else {
            readProperty(FWindow.get(), Kind::Form, root->name, p);
        }
    }
    readControls(this, FWindow.get(), *root, onEvent);

    // The saved events bind to the run script's routines.
    if (FRunScript && FRunScript->Scripter()) {
        for (const QString& line : FSaveEvents) {
            const qsizetype eq = line.indexOf(u'=');
            const qsizetype dot = line.indexOf(u'.');
            if (eq < 0 || dot < 0 || dot > eq)
                continue;
            const QString component = line.left(dot);
            const QString event = line.mid(dot + 1, eq - dot - 1);
            const QString routine = line.mid(eq + 1);
            TComponent* target = component.toUpper() == u"SELF" ? this : FindComponent(component);
            QWidget* widget = widgetOf(target);
            if (!widget)
                continue;
            const Kind kind = kindOf(target);
            std::shared_ptr<HandlerState> state = FHandlers;
            TatScript* run = FRunScript;
            QPointer<QWidget> guard(widget);
            auto fire = [state, run, routine, target]() {
                if (!state->alive)
                    return;
                ++state->running;
                try {
                    const TatRoutineInfo* info = run->ScriptInfo()->RoutineByName(routine);
                    if (info && info->ArgCount() >= 1)
                        run->VirtualMachine()->ExecuteSubroutine(routine, {TVarRec(static_cast<TObject*>(target))});
                    else
                        run->VirtualMachine()->ExecuteSubroutine(routine);
                } catch (...) {
                    // The scripter has reported the error to its host.
                }
                --state->running;
            };
            if (is(event, "OnCreate")) {
                FOnCreate = fire;
            } else if (is(event, "OnShow")) {
                new EventRelay(widget, QEvent::Show, fire);
            } else if (is(event, "OnDblClick")) {
                QObject::connect(static_cast<QListWidget*>(widget), &QListWidget::itemDoubleClicked, widget,
                                 [fire](QListWidgetItem*) { fire(); });
            } else if (is(event, "OnClick")) {
                if (kind == Kind::Button)
                    QObject::connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, widget, fire);
                else if (kind == Kind::CheckBox)
                    QObject::connect(static_cast<QCheckBox*>(widget), &QCheckBox::clicked, widget, fire);
                else if (kind == Kind::ListBox)
                    QObject::connect(static_cast<QListWidget*>(widget), &QListWidget::itemClicked, widget,
                                     [fire](QListWidgetItem*) { fire(); });
                else
                    new EventRelay(widget, QEvent::MouseButtonRelease, fire);
            } else if (is(event, "OnChange")) {
                if (kind == Kind::Edit)
                    QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textChanged, widget, fire);
                else if (kind == Kind::Memo)
                    QObject::connect(static_cast<QPlainTextEdit*>(widget), &QPlainTextEdit::textChanged, widget, fire);
                else if (kind == Kind::ComboBox)
                    QObject::connect(static_cast<QComboBox*>(widget), &QComboBox::currentTextChanged, widget, fire);
            }
        }
    }

    // Saved properties: Position and BorderStyle last; names without a
    // property of the form are skipped.
    for (int pass = 0; pass < 2; ++pass)
        for (const QString& line : FSaveProps) {
            const qsizetype eq = line.indexOf(u'=');
            const QString name = eq < 0 ? line : line.left(eq);
            const bool late = is(name, "Position") || is(name, "BorderStyle");
            if (late == (pass == 1))
                setProperty(FWindow.get(), Kind::Form, name, valueOfText(eq < 0 ? QString() : line.mid(eq + 1)));
        }
}

// ---------------------------------------------------------------------------
// Start-up and registration

void InitScriptForms()
{
    static TWidgetScriptFormFactory factory;
    SetDefaultScriptFormClass(TScriptForm::StaticClass());
    SetScriptFormFactory(&factory);
}

void RegisterScriptFormClasses(TatCustomScripter* scripter)
{
    if (TatClass* done = scripter->ClassByName(QStringLiteral("TButton")); done && done->PropertyByName(u"Caption"))
        return;
    const TMachineProc getter{&accessorGet, scripter};
    const TMachineProc setter{&accessorSet, scripter};
    static const char* const kProperties[] = {"Left",    "Top",       "Width",       "Height",       "Visible",
                                              "Enabled", "Caption",   "Text",        "Checked",      "ItemIndex",
                                              "ClientWidth", "ClientHeight", "ModalResult"};
    auto define = [&](TClass cls, Kind kind) {
        TatClass* entry = scripter->DefineClass(cls);
        for (const char* name : kProperties)
            if (knownProperty(kind, QLatin1String(name)))
                entry->DefineProp(QLatin1String(name), tkVariant, getter, setter);
        return entry;
    };
    TatClass* form = define(TScriptForm::StaticClass(), Kind::Form);
    form->DefineMethod(QStringLiteral("Show"), 0, tkNone, nullptr, TMachineProc{&formShow, scripter});
    form->DefineMethod(QStringLiteral("ShowModal"), 0, tkInteger, nullptr, TMachineProc{&formShowModal, scripter});
    form->DefineMethod(QStringLiteral("Hide"), 0, tkNone, nullptr, TMachineProc{&formHide, scripter});
    form->DefineMethod(QStringLiteral("Close"), 0, tkNone, nullptr, TMachineProc{&formHide, scripter});
    for (const ControlClass& c : kControls)
        define(c.cls(), c.kind);
    for (int i = 0; i < int(std::size(kModalResults)); ++i)
        scripter->AddConstant(QLatin1String(kModalResults[i]), Variant(int32_t(i)));
}
