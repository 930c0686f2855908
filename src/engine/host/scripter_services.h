#pragma once
// What the registry, the type information and the event bridge ask of the
// scripter that owns them. The scripter implements it; the floors below the
// scripter hold this interface, never the scripter itself.
#include "engine/host/event_types.h"
#include "engine/vm/instructions.h"

#include <QString>
#include <functional>
#include <span>

class TObject;
class TatClasses;
class TatObjects;
class TatProgram;
class TatScript;
class TatScripterLibrary;
class TatVirtualMachine;
class Variant;
struct TVarRec;
namespace rtti { class ClassType; class TypeInfo; class Property; }

// Reading and writing a method-typed (event) property of a host object for
// a script; the event bridge installs them (EventSupport).
using TTranslateMethodGetterProc = std::function<void(TatVirtualMachine& machine, TObject* instance,
                                                      const rtti::Property* propInfo, Variant& value)>;
using TTranslateMethodSetterProc = std::function<void(TatVirtualMachine& machine, TObject* instance,
                                                      const rtti::Property* propInfo, const Variant& value)>;

class IScripterServices {
public:
    // The host class registry and the default instances.
    virtual TatClasses* Classes() const = 0;
    virtual TatObjects* DefaultInstances() const = 0;
    // Registry settings: object types resolved at run time, classes
    // registered from their type information on first use.
    virtual bool DeferObjectResolution() const = 0;
    virtual bool AutoLoadClassUsingRTTI() const = 0;
    // Name of the library whose registration is running; empty otherwise.
    virtual const QString& LibraryNameUnderRegistration() const = 0;
    // One Integer constant per value of an enumeration.
    virtual void AddEnumeration(const rtti::TypeInfo* typeInfo) = 0;
    // The class of the scripter's script forms (none when unset).
    virtual const rtti::ClassType* ScriptFormClass() const = 0;
    // A library by name (see the scripter's LoadLibrary).
    virtual TatScripterLibrary* LoadLibrary(const QString& libraryName, bool isDefault, bool silent) = 0;
    virtual TatScript* CurrentScript() const = 0;
    // One of the scripter's scripts as the program the machine runs.
    virtual TatProgram* ProgramOf(TatScript* script) const = 0;
    // The first record of the current script's code.
    virtual pSimplifiedCode FirstInstruction() const = 0;

    // Event support: published event properties become script properties.
    virtual bool EventSupport() const = 0;
    virtual TEventSetMode EventSetMode() const = 0;
    virtual TEventUnsetMode EventUnsetMode() const = 0;
    // Splits "[address]Routine" into the machine of that script and the
    // routine name; runs such a routine with arguments.
    virtual void GetInfoFromRoutineName(const QString& label, TatVirtualMachine*& machine, QString& routine) const = 0;
    virtual Variant ExecuteSubroutine(const QString& label, std::span<const TVarRec> args) = 0;

    TTranslateMethodGetterProc OnTranslateMethodGetter;
    TTranslateMethodSetterProc OnTranslateMethodSetter;

protected:
    IScripterServices() = default;
    ~IScripterServices() = default;
    IScripterServices(const IScripterServices&) = delete;
    IScripterServices& operator=(const IScripterServices&) = delete;
};
