// Script forms: the form class and the controls as components scripts
// hold, which component a widget belongs to, and the factory the engine
// makes forms with. The other concerns of forms each have a file of their
// own (script_form_internal.h lists them). Native code here that goes on
// after something that can run a handler asks a formlife::Held first
// (form_life.h).
#include "engine/forms/script_form.h"
#include "engine/forms/form_controls.h"
#include "engine/forms/form_life.h"
#include "engine/forms/form_widgets.h"
#include "engine/forms/script_form_internal.h"
#include "engine/forms/script_parts.h"
#include "engine/basic/basic_script.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/host/scriptinfo.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

using formcontrols::Kind;
using namespace scriptform;

// Ties the component tree that scripts see to the Qt objects behind it. controlOf goes from a
// component to its object, and componentOf goes back by comparing those pointers across the form's
// components. A form is made through the factory, either blank, as a template read from a
// description, or by CreateForScript with a run script of its own. Each of these paths passes
// requireWidgets first, because the form's constructor makes a QWidget at once. InitScriptEngine
// installs the factory and the hook requireWidgets may call, so it has to run before them.
VORN_CLASS_IMPL(TScriptControl, TComponent)
VORN_CLASS_IMPL(TPanel, TScriptControl)
VORN_CLASS_IMPL(TLabel, TScriptControl)
VORN_CLASS_IMPL(TEdit, TScriptControl)
VORN_CLASS_IMPL(TMemo, TScriptControl)
VORN_CLASS_IMPL(TButton, TScriptControl)
VORN_CLASS_IMPL(TCheckBox, TScriptControl)
VORN_CLASS_IMPL(TComboBox, TScriptControl)
VORN_CLASS_IMPL(TListBox, TScriptControl)
VORN_CLASS_IMPL(TGroupBox, TScriptControl)
VORN_CLASS_IMPL(TRadioButton, TScriptControl)
VORN_CLASS_IMPL(TRadioGroup, TScriptControl)
VORN_CLASS_IMPL(TBitBtn, TScriptControl)
VORN_CLASS_IMPL(TSpeedButton, TScriptControl)
VORN_CLASS_IMPL(TStaticText, TScriptControl)
VORN_CLASS_IMPL(TCheckListBox, TScriptControl)
VORN_CLASS_IMPL(TScrollBar, TScriptControl)
VORN_CLASS_IMPL(TTrackBar, TScriptControl)
VORN_CLASS_IMPL(TProgressBar, TScriptControl)
VORN_CLASS_IMPL(TPageControl, TScriptControl)
VORN_CLASS_IMPL(TTabSheet, TScriptControl)
VORN_CLASS_IMPL(TBevel, TScriptControl)
VORN_CLASS_IMPL(TScrollBox, TScriptControl)
VORN_CLASS_IMPL(TTimer, TScriptControl)
VORN_CLASS_IMPL(TRichEdit, TScriptControl)
VORN_CLASS_IMPL(TMaskEdit, TScriptControl)
VORN_CLASS_IMPL(TSpinEdit, TScriptControl)
VORN_CLASS_IMPL(TDateTimePicker, TScriptControl)
VORN_CLASS_IMPL(TImage, TScriptControl)
VORN_CLASS_IMPL(TMainMenu, TScriptControl)
VORN_CLASS_IMPL(TPopupMenu, TScriptControl)
VORN_CLASS_IMPL(TMenuItem, TScriptControl)
VORN_CLASS_IMPL(TStringGrid, TScriptControl)
VORN_CLASS_IMPL(TDrawGrid, TScriptControl)
VORN_CLASS_IMPL(TListView, TScriptControl)
VORN_CLASS_IMPL(TTreeView, TScriptControl)
VORN_CLASS_IMPL(TStatusBar, TScriptControl)
VORN_CLASS_IMPL(TToolBar, TScriptControl)
VORN_CLASS_IMPL(TToolButton, TScriptControl)
VORN_CLASS_IMPL(TSplitter, TScriptControl)
VORN_CLASS_IMPL(TShape, TScriptControl)
VORN_CLASS_IMPL(TPaintBox, TScriptControl)
VORN_CLASS_IMPL(TUpDown, TScriptControl)
VORN_CLASS_IMPL(THotKey, TScriptControl)
VORN_CLASS_IMPL(TTabControl, TScriptControl)
VORN_CLASS_IMPL(TMonthCalendar, TScriptControl)
VORN_CLASS_IMPL(TLabeledEdit, TScriptControl)
VORN_CLASS_IMPL(TActionList, TScriptControl)
VORN_CLASS_IMPL(TAction, TScriptControl)
VORN_CLASS_IMPL(TImageList, TScriptControl)
VORN_CLASS_IMPL(TOpenDialog, TScriptControl)
VORN_CLASS_IMPL(TSaveDialog, TScriptControl)
VORN_CLASS_IMPL(TColorDialog, TScriptControl)
VORN_CLASS_IMPL(TFontDialog, TScriptControl)
VORN_CLASS_IMPL(TOpenPictureDialog, TScriptControl)
VORN_CLASS_IMPL(TSavePictureDialog, TScriptControl)
VORN_CLASS_IMPL(TPrintDialog, TScriptControl)
VORN_CLASS_IMPL(TPrinterSetupDialog, TScriptControl)
VORN_CLASS_IMPL(TPageSetupDialog, TScriptControl)
VORN_CLASS_IMPL(TFindDialog, TScriptControl)
VORN_CLASS_IMPL(TReplaceDialog, TScriptControl)
VORN_CLASS_IMPL(TEditCut, TScriptControl)
VORN_CLASS_IMPL(TEditCopy, TScriptControl)
VORN_CLASS_IMPL(TEditPaste, TScriptControl)
VORN_CLASS_IMPL(TEditSelectAll, TScriptControl)
VORN_CLASS_IMPL(TEditUndo, TScriptControl)
VORN_CLASS_IMPL(TEditDelete, TScriptControl)
VORN_CLASS_IMPL(TSearchFind, TScriptControl)
VORN_CLASS_IMPL(TSearchReplace, TScriptControl)
VORN_CLASS_IMPL(TSearchFindNext, TScriptControl)
VORN_CLASS_IMPL(TFileOpen, TScriptControl)
VORN_CLASS_IMPL(TFileSaveAs, TScriptControl)
VORN_CLASS_IMPL(TFilePrintSetup, TScriptControl)
VORN_CLASS_IMPL(TFileExit, TScriptControl)
VORN_CLASS_IMPL(TWindowClose, TScriptControl)
VORN_CLASS_IMPL(TFilePageSetup, TScriptControl)
VORN_CLASS_IMPL(TPrintDlg, TScriptControl)
VORN_CLASS_IMPL(TColorSelect, TScriptControl)
VORN_CLASS_IMPL(TOpenPicture, TScriptControl)
VORN_CLASS_IMPL(TSavePicture, TScriptControl)
VORN_CLASS_IMPL(TListControlCopySelection, TScriptControl)
VORN_CLASS_IMPL(TListControlDeleteSelection, TScriptControl)
VORN_CLASS_IMPL(TListControlSelectAll, TScriptControl)
VORN_CLASS_IMPL(TListControlClearSelection, TScriptControl)
VORN_CLASS_IMPL(TListControlMoveSelection, TScriptControl)
VORN_CLASS_IMPL(TRichEditBold, TScriptControl)
VORN_CLASS_IMPL(TRichEditItalic, TScriptControl)
VORN_CLASS_IMPL(TRichEditUnderline, TScriptControl)
VORN_CLASS_IMPL(TRichEditStrikeOut, TScriptControl)
VORN_CLASS_IMPL(TRichEditBullets, TScriptControl)
VORN_CLASS_IMPL(TRichEditAlignLeft, TScriptControl)
VORN_CLASS_IMPL(TRichEditAlignRight, TScriptControl)
VORN_CLASS_IMPL(TRichEditAlignCenter, TScriptControl)
VORN_CLASS_IMPL(TFontEdit, TScriptControl)
VORN_CLASS_IMPL(TBrowseURL, TScriptControl)
VORN_CLASS_IMPL(TFileRun, TScriptControl)
// The descriptor is the engine's (ScriptFormClassType).
TClass TScriptForm::StaticClass() { return ScriptFormClassType(); }

namespace scriptform {

// The form test accepts descendants of TScriptForm, while a control must have exactly a class of
// the table: a class derived from a listed one gives None.
Kind kindOf(const TObject* object)
{
    if (!object)
        return Kind::None;
    if (dynamic_cast<const TScriptForm*>(object))
        return Kind::Form;
    for (const formcontrols::ControlClass& c : formcontrols::ControlClasses())
        if (object->ClassType() == c.cls())
            return c.kind;
    return Kind::None;
}

QObject* controlOf(const TObject* object, bool inEdit)
{
    // Done before the object is looked at, so a call with inEdit false settles the batch even when
    // it then returns nullptr.
    if (!inEdit)
        formcontrols::SettleLineBatch();
    if (auto* form = dynamic_cast<const TScriptForm*>(object))
        return form->Window();
    // Control() reads a QPointer, so a component that outlives its widget gives nullptr here and
    // not a dangling pointer.
    if (auto* control = dynamic_cast<const TScriptControl*>(object))
        return control->Control();
    return nullptr;
}

// Climbs from w to the nearest widget that carries a kind, so an unmarked inner part of a control
// leads to the control itself.
QObject* scriptControlOf(QWidget* w, const QWidget* window)
{
    for (; w; w = w->parentWidget()) {
        if (formcontrols::KindOf(w) != Kind::None)
            return w;
        // Tested after the kind, so the window can itself be the answer: the form's constructor
        // marks it Kind::Form. The climb never goes on to the window's own parents.
        if (w == window)
            break;
    }
    return nullptr;
}

TComponent* componentOf(TScriptForm* form, const QObject* control)
{
    // A null control must stop here: components whose widget is gone also give null from
    // controlOf, and the first of them would match.
    if (!control || !form)
        return nullptr;
    if (control == form->Window())
        return form;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (controlOf(form->Components(i)) == control)
            return form->Components(i);
    return nullptr;
}

// Goes by the component's owner, not by the widget's parent, so a control nested in a panel needs
// no climb. Null when the owner is not a script form.
TScriptForm* formOfControl(const TComponent* control)
{
    return control ? dynamic_cast<TScriptForm*>(control->Owner()) : nullptr;
}

TScriptForm* formOfEvent(TComponent* component)
{
    // The form is tried before its owner: a form is the target of its own events, and its owner
    // may be null or something else.
    if (auto* form = dynamic_cast<TScriptForm*>(component))
        return form;
    return formOfControl(component);
}

// A null object becomes the integer 0 in the variant.
Variant objectOrNil(const TObject* object) { return object ? ObjectToVariant(object) : Variant(int32_t(0)); }

bool BasicScript(const TatScript* script) { return dynamic_cast<const TatBasicScript*>(script) != nullptr; }

} // namespace scriptform

namespace {

// What a program that starts without widgets runs before its first form
// (set by InitScriptEngine).
std::function<bool()> g_widgetsNeeded;

// Forms are widgets: without a widget application (a program that made
// none, and got none when its first form came) a form is a run-time error,
// never the end of the process.
void requireWidgets()
{
    // The cast fails both when there is no application and when there is one without widgets.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The hook is asked only when no application exists, since Qt allows one per process and a
    // console application cannot be replaced. Its true is not enough: the instance is looked up
    // again afterwards.
    if (!QCoreApplication::instance() && g_widgetsNeeded && g_widgetsNeeded()
        && qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    RaiseRuntimeError(QStringLiteral("Script forms cannot be shown: there is no display"));
}

class TWidgetScriptFormFactory : public TScriptFormFactory {
public:
    TComponent* CreateScriptForm(TComponent* owner, TatVirtualMachine& machine) override
    {
        // Has to come before the form is constructed, as Qt ends the process when a QWidget is
        // made without a QApplication.
        requireWidgets();
        return TScriptForm::CreateForScript(owner, machine);
    }
    TComponent* CreateTemplateForm(TatScript* script, const QString& formResource) override
    {
        requireWidgets();
        // May be null: the description is then read without registering the form classes and
        // without loading events.
        TatCustomScripter* scripter = script->Scripter();
        if (scripter)
            RegisterScriptFormClasses(scripter);
        // Held outside the try, so the handler below can still ask the form for its reading line;
        // an exception that leaves this method frees the form.
        auto form = std::make_unique<TScriptForm>();
        // The flag and the design script are set before the description is read, so that the
        // reading already finds them.
        form->SetTemplateForm(true);
        form->SetDesignScript(script);
        try {
            form->LoadFormResource(formResource, scripter && scripter->LoadFormEvents());
        } catch (const Exception& e) {
            // A form file's error names the file and its line.
            if (!script->DesignFormResource().isEmpty() || script->DeclaredFormFileName().isEmpty())
                throw;
            // Reached only when the script has no design resource but does declare a form file
            // name; other errors have gone on unchanged.
            QString text = e.message();
            const QLatin1String parsing("Form description ");
            if (e.inheritsFrom("EParserError") && text.startsWith(parsing))
                text.remove(0, parsing.size());   // "line N: ..."
            else
                text = QStringLiteral("line %1: %2").arg(form->ReadingLine()).arg(text);
            // The clone keeps the exception's own class, so a caller that catches a derived type
            // still does after the message is changed.
            const std::unique_ptr<Exception> named(e.clone());
            named->setMessage(QStringLiteral("Form file \"%1\" %2").arg(script->DeclaredFormFileName(), text));
            named->raise();
        }
        // From here on the caller owns the form; it was made without an owner component.
        return form.release();
    }
    TComponent* NewForm() override
    {
        requireWidgets();
        return new TScriptForm();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Controls

TScriptControl::TScriptControl(TComponent* owner, QObject* control) : TComponent(owner), FControl(control) {}

// Leaves FParts empty, so a later call of Parts() would start a new, blank set.
std::unique_ptr<TControlParts> TScriptControl::TakeParts() { return std::move(FParts); }

// The cast gives nullptr for an object that is no widget, such as a timer, and also for one
// already destroyed.
QWidget* TScriptControl::Widget() const { return qobject_cast<QWidget*>(FControl.data()); }

// Made on first use, so controls no script looks into carry no parts. The reference holds until
// TakeParts hands them over or the control dies.
TControlParts& TScriptControl::Parts()
{
    if (!FParts)
        FParts = std::make_unique<TControlParts>();
    return *FParts;
}

// ---------------------------------------------------------------------------
// Forms

namespace {
// Shown without a size, a window takes the size its controls need: no
// more than a screen holds (8K is 7680 by 4320).
constexpr int MaxWindowSize = 8192;
} // namespace

TScriptForm::TScriptForm(TComponent* owner) : TScriptFormBase(owner), FWindow(std::make_unique<QWidget>())
{
    // The mark lets scriptControlOf recognise the window as the form when no control lies under
    // the pointer.
    formcontrols::SetKindOf(FWindow.get(), Kind::Form);
    FWindow->setVisible(false);
    FWindow->setMaximumSize(MaxWindowSize, MaxWindowSize);
    FKeys = NewKeyDispatcher(FWindow.get());
    // The tracker is given the same HandlerState the form holds; FHandlers is ready by now through
    // its member initializer.
    NewDragTracker(FWindow.get(), this, FHandlers);
    // Parented to the window, which deletes it; the form must not delete it as well.
    FSaved = new formwidgets::SavedLists(FWindow.get());
    FSaved->props << QStringLiteral("Visible=False");
}

// Keeps the member and the window's property in step, so code that holds only the widget can tell
// a definition form. Change the flag through here only.
void TScriptForm::SetTemplateForm(bool v)
{
    FTemplateForm = v;
    FWindow->setProperty(formcontrols::DefinitionFormProperty, v);
}

TControlParts& TScriptForm::Parts()
{
    if (!FParts)
        FParts = std::make_unique<TControlParts>();
    return *FParts;
}

TScriptForm* TScriptForm::CreateForScript(TComponent* owner, TatVirtualMachine& machine)
{
    // A raw pointer, so each handler below deletes the form itself before the error goes on.
    auto* form = new TScriptForm(owner);
    try {
        TatScript* run = CreateFormInstanceScript(machine, form);
        // Must be set before the description is read, because the saved events are bound to
        // routines of this run script.
        form->FRunScript = run;
        TatCustomScripter* scripter = run->Scripter();
        RegisterScriptFormClasses(scripter);
        form->LoadFormResource(run->ScriptInfo()->FormResource(), scripter->LoadFormEvents());
    } catch (const EFormEventRoutine& e) {
        // An error of the statement that creates the form.
        delete form;
        // Turned into a run-time error of the calling machine, so it is reported at the statement
        // that creates the form and not inside the new form's script.
        machine.RuntimeError(e.message());
    } catch (...) {
        delete form;
        throw;
    }
    // Runs last, when the controls exist and the events are bound. With no OnCreate bound the
    // function is empty, and calling it would throw.
    if (form->FOnCreate) {
        // Needs its name: an unnamed temporary would be destroyed before the handler runs, while
        // this one lasts to the end of the block.
        const TatVirtualMachine::TApplicationEvents application;
        form->FOnCreate();
    }
    return form;
}

void TScriptForm::Show()
{
    // Laying the form out may run handlers, which may free it.
    const formlife::Held held{this};
    // A window already on screen is not laid out again, but it still goes through ShowWidget
    // below.
    if (!FWindow->isVisible())
        formcontrols::PrepareShow(FWindow.get());
    // FWindow is a member, so it may be read only while the form is known to live.
    if (held)
        formcontrols::ShowWidget(FWindow.get());
}

void TScriptForm::Hide() { FWindow->hide(); }

// ---------------------------------------------------------------------------
// Start-up

void InitScriptEngine(std::function<bool()> widgetsNeeded)
{
    // Static because the engine is given only its address: it must outlast every form made later.
    static TWidgetScriptFormFactory factory;
    SetDefaultMachineClass(EngineMachineClass());
    SetDefaultScriptFormClass(TScriptForm::StaticClass());
    SetScriptFormFactory(&factory);
    // May be empty, the default argument; requireWidgets tests it before calling.
    g_widgetsNeeded = std::move(widgetsNeeded);
}
