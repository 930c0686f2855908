#pragma once
// Script-defined classes and forms. A class script ({$CLASS Name}) becomes a
// class of the scripter's registry: every object of it runs its own copy of
// the script's code (its run script), whose globals are the object's fields
// and whose routines are its methods. A form script ({$FORM Name, File})
// does the same for a window whose layout comes from a form description.
//
// The engine knows forms only through the interfaces below; the widget
// layer (engine/forms) implements them and installs its factory and form
// class at start (InitScriptEngine), so the engine links no widgets.
#include "engine/host/component.h"
#include "engine/host/script_based.h"
#include "platform/rtti/object.h"

#include <QString>
#include <QStringList>

class TatScript;
class TatVirtualMachine;

// A script form: its saved properties (name=value, applied after the form
// description is read), its saved events (component.event=routine; "Self"
// is the form) and its run script.
class IScriptBasedForm : public IScriptBasedObject {
public:
    virtual QStringList& SaveProps() = 0;
    virtual QStringList& SaveEvents() = 0;
    virtual TComponent* FormComponent() = 0;
    virtual void SetRunScript(TatScript* script) = 0;
};

// The base of script form classes: a component with the script form
// interface (a scripter's ScriptFormClass must descend from it).
class TScriptFormBase : public TComponent, public IScriptBasedForm {
    VORN_CLASS(TScriptFormBase)
public:
    explicit TScriptFormBase(TComponent* owner = nullptr) : TComponent(owner) {}
    TComponent* FormComponent() override { return this; }
};

// The base class of the objects of script-defined classes.
class TScriptBaseObject : public TObject, public IScriptBasedObject {
    VORN_CLASS(TScriptBaseObject)
public:
    TScriptBaseObject() = default;
    ~TScriptBaseObject() override;
    TScriptBaseObject(const TScriptBaseObject&) = delete;
    TScriptBaseObject& operator=(const TScriptBaseObject&) = delete;

    // A new object of the machine's current class (a class script's class):
    // a run script with the class script's code, whose main block has run.
    // Errors are run-time errors of the machine.
    static TScriptBaseObject* CreateFromScript(TatVirtualMachine& machine);

    TatScript* RunScript() const override { return FRunScript; }
    bool ScriptObjectDestroying() const override { return FDestroying; }
    void ForgetRunScript() override { FRunScript = nullptr; }

private:
    bool FDestroying = false;
    TatScript* FRunScript = nullptr;   // owned through the scripter's script list
};

// Creates script forms. The widget layer implements it.
class TScriptFormFactory {
public:
    virtual ~TScriptFormFactory() = default;
    // A form of the machine's current class (a form script's class) with
    // its own run script, owned by owner (by the caller when nil).
    virtual TComponent* CreateScriptForm(TComponent* owner, TatVirtualMachine& machine) = 0;
    // The definition form of a form script, with the description read.
    virtual TComponent* CreateTemplateForm(TatScript* script, const QString& formResource) = 0;
    // A new form of the script form class, hidden and bound to no script.
    virtual TComponent* NewForm() = 0;
};

// The class of the widget layer's script forms ("TScriptForm", below
// TScriptFormBase), whose objects the factory makes. Its descriptor is the
// engine's, so that a program that loads the widget layer only at its first
// form has the class in its scripters from their start.
TClass ScriptFormClassType();

// Process-wide settings that scripters copy when they are created: the
// class of script forms (nullptr until the widget layer installs it) and
// the factory.
TClass DefaultScriptFormClass();
void SetDefaultScriptFormClass(TClass cls);
TScriptFormFactory* ScriptFormFactory();
void SetScriptFormFactory(TScriptFormFactory* factory);

// The run script of a form: a new script of the scripter with the base
// script's code, the form as its default instance and "Self", the base
// script's form description. Used by form constructors.
TatScript* CreateFormInstanceScript(TatVirtualMachine& machine, TObject* form);

// The constructors every scripter defines when it is created: "Create" of
// TComponent (AOwner), of TScriptBaseObject, and of the scripter's script
// form class (AOwner) when it has one.
class TatCustomScripter;
void RegisterScriptConstructors(TatCustomScripter* scripter);
