#pragma once
// The event bridge: a script routine becomes the handler of an event (a
// method-typed property) of a host object. For each event set, the
// scripter's broker creates a dispatcher whose handler, placed into the
// event property, forwards the event to the script routine; the dispatcher
// remembers the handler it replaced, so unsetting restores it, and
// dispatchers stack on one event (the chain: a handler whose data part is a
// dispatcher continues with that dispatcher's OldCall).
//
// Which handler code fits an event depends on its method type: event
// adapters, in one process-wide list, say so. The host defines them, e.g.
// for an event type declared as in platform/rtti/method.h:
//   DefineEventAdapterFor<TClickEvent>();
//
// Dispatchers never dereference a host object that has been freed: they
// keep the object's live-registry serial and forget an instance that is
// gone.
#include "engine/host/event_types.h"
#include "platform/rtti/method.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class IScripterServices;
class TatProgram;
class TatScript;
class TatVirtualMachine;
class TatScripterEventBroker;
class TatEventDispatcher;
namespace rtti { class Property; class TypeInfo; }

// Creates a dispatcher of an adapter's dispatcher class.
using TDispatcherClass = TatEventDispatcher* (*)();

class TatEventAdapter {
public:
    const rtti::TypeInfo* RttiInfo() const { return FRttiInfo; }
    void SetRttiInfo(const rtti::TypeInfo* v) { FRttiInfo = v; }
    // The handler code placed into the event.
    void* MethodCode() const { return FMethodCode; }
    void SetMethodCode(void* v) { FMethodCode = v; }
    TDispatcherClass DispatcherClass() const { return FDispatcherClass; }
    void SetDispatcherClass(TDispatcherClass v) { FDispatcherClass = v; }
    void Assign(const TatEventAdapter& source) { *this = source; }

private:
    const rtti::TypeInfo* FRttiInfo = nullptr;
    void* FMethodCode = nullptr;
    TDispatcherClass FDispatcherClass = nullptr;
};

class TatEventAdapters {
public:
    // Checks, in this order: a method type ("Invalid procedure type
    // information on DefineEventAdapter"), a class ("Invalid class reference
    // on DefineEventAdapter"), code ("Invalid method pointer on
    // DefineEventAdapter"). With check an adapter of the same type is
    // reused; otherwise one is always added.
    TatEventAdapter* DefineEventAdapter(const rtti::TypeInfo* rttiInfo, TDispatcherClass dispatcherClass,
                                        void* methodCode, bool check);
    // The first adapter of the type, or nullptr.
    TatEventAdapter* FindAdapter(const rtti::TypeInfo* rttiInfo) const;
    // The adapter defined last for the property's method type; raises when
    // there is no property or no adapter.
    TatEventAdapter* AdapterByPropInfo(const rtti::Property* propInfo) const;
    TatEventAdapter* Add();
    int Count() const { return int(FItems.size()); }
    TatEventAdapter* Items(int i) const { return FItems.at(size_t(i)).get(); }

private:
    std::vector<std::unique_ptr<TatEventAdapter>> FItems;
};

// The process-wide adapter list (empty until a host defines adapters).
TatEventAdapters& EventAdapters();

class TatEventDispatcher : public TObject {
    VORN_CLASS(TatEventDispatcher)
public:
    TatEventDispatcher() = default;
    ~TatEventDispatcher() override;

    const TMethod& BeforeCall() const { return FBeforeCall; }
    void SetBeforeCall(const TMethod& v) { FBeforeCall = v; }
    const TMethod& AfterCall() const { return FAfterCall; }
    void SetAfterCall(const TMethod& v) { FAfterCall = v; }
    const TMethod& OldCall() const { return FOldCall; }
    void SetOldCall(const TMethod& v) { FOldCall = v; }
    IScripterServices* Scripter() const { return FScripter; }
    void SetScripter(IScripterServices* v) { FScripter = v; }
    // "[" + the script's identity + "]" + the routine name.
    const QString& RoutineName() const { return FRoutineName; }
    void SetRoutineName(const QString& v) { FRoutineName = v; }
    const TMethod& CustomCall() const { return FCustomCall; }
    void SetCustomCall(const TMethod& v) { FCustomCall = v; }
    TatEventAdapter* Adapter() const { return FAdapter; }
    void SetAdapter(TatEventAdapter* v) { FAdapter = v; }
    // The host object; nullptr once it has been freed.
    TObject* Instance() const;
    void SetInstance(TObject* v);
    const rtti::Property* PropInfo() const { return FPropInfo; }
    void SetPropInfo(const rtti::Property* v) { FPropInfo = v; }
    TatScript* Script() const { return FScript; }
    void SetScript(TatScript* v) { FScript = v; }
    TatScripterEventBroker* EventBroker() const { return FBroker; }

    // Removes this dispatcher from its event (and frees it); false when it
    // is not found there.
    bool Unset();

private:
    friend class TatScripterEventBroker;
    TMethod FBeforeCall;
    TMethod FAfterCall;
    TMethod FOldCall;
    IScripterServices* FScripter = nullptr;
    QString FRoutineName;
    TMethod FCustomCall;
    TatEventAdapter* FAdapter = nullptr;
    TObject* FInstance = nullptr;
    uint64_t FInstanceSerial = 0;
    const rtti::Property* FPropInfo = nullptr;
    TatScript* FScript = nullptr;
    TatScripterEventBroker* FBroker = nullptr;
};

class TatScripterEventBroker : public TObject {
    VORN_CLASS(TatScripterEventBroker)
public:
    explicit TatScripterEventBroker(IScripterServices* scripter);
    // Unsets every dispatcher whose host object is still alive, then frees
    // the dispatchers.
    ~TatScripterEventBroker() override;
    TatScripterEventBroker(const TatScripterEventBroker&) = delete;
    TatScripterEventBroker& operator=(const TatScripterEventBroker&) = delete;

    IScripterServices* Scripter() const { return FScripter; }
    TatEventAdapters* EventAdapters() const { return FEventAdapters; }
    int DispatcherCount() const { return int(FDispatchers.size()); }
    TatEventDispatcher* Dispatchers(int i) const { return FDispatchers.at(size_t(i)).get(); }

    TExecuteEventProc OnExecuteEvent;
    TBrokerSettingEventProc OnSettingEvent;
    TSetEventProc OnSetEvent;
    TUnsetEventProc OnUnsettingEvent;

    // Places a dispatcher for the routine on the event; nullptr when
    // OnSettingEvent declines. script: the script holding the routine (the
    // scripter's current script when nullptr).
    TatEventDispatcher* SetEvent(TObject* instance, const QString& propName, const QString& routineName,
                                 IScripterServices* scripter, TatEventPlacement placement, TatScript* script = nullptr);
    // Removes the first matching dispatcher (an empty name or no scripter
    // matches any).
    bool UnsetEvent(TObject* instance, const QString& propName, const QString& routineName,
                    IScripterServices* scripter);
    // Removes every dispatcher of this broker from the event.
    bool UnsetEvents(TObject* instance, const QString& propName);
    void UnsetAllEvents();
    // The bare name of the routine that the scripter's first dispatcher on
    // the event runs; empty when none.
    QString GetAssignedRoutineName(TObject* instance, const QString& propName, IScripterServices* scripter);

    // Scripts reading and writing event properties (the scripter's
    // translate getter and setter).
    void TranslateMethodGetter(TatVirtualMachine& machine, TObject* instance, const rtti::Property* propInfo,
                               Variant& value);
    void TranslateMethodSetter(TatVirtualMachine& machine, TObject* instance, const rtti::Property* propInfo,
                               const Variant& value);
    // Unsets the dispatchers bound to the script's routines: all of them,
    // or with onlyMissing those whose routine the script no longer has.
    void UnsetScriptEvents(TatProgram* program, bool onlyMissing);

    // The handler code's side: runs the dispatcher's routine with the
    // event's arguments (after OnExecuteEvent, which may skip it); what the
    // routine assigns to its var arguments comes back in args.
    static void ExecuteRoutine(TatEventDispatcher* dispatcher, std::vector<Variant>& args);

private:
    friend class TatEventDispatcher;
    TatEventDispatcher* placeDispatcher(TObject* instance, const rtti::Property* propInfo, const QString& routineName,
                                        IScripterServices* scripter, TatEventPlacement placement, TatScript* script);
    bool unsetMatching(TObject* instance, const rtti::Property* propInfo, const QString& routineName,
                       IScripterServices* scripter);
    void freeDispatcher(TatEventDispatcher* dispatcher);
    // The dispatcher is on the chain of its event.
    bool onEvent(TatEventDispatcher* dispatcher) const;

    IScripterServices* FScripter;
    std::vector<std::unique_ptr<TatEventDispatcher>> FDispatchers;
    TatEventAdapters* FEventAdapters;
    bool FDestroying = false;
};

// The dispatcher a handler's data part is (looked up among the live
// objects, never dereferenced blindly); nullptr for any other handler.
TatEventDispatcher* DispatcherOfHandler(const TMethod& handler);

// The identity of a script in routine names ("[identity]Routine"): its
// live-registry serial, never reused and not an address.
uint64_t ScriptIdentity(const TatProgram* script);
// The opaque number shown for a handler's code or data part (0 for none).
uint64_t OpaqueHandlerId(const void* p);

// Script values of event arguments.
Variant EventArgument(const TObject* object);
Variant EventArgument(int32_t value);
Variant EventArgument(int64_t value);
Variant EventArgument(double value);
Variant EventArgument(bool value);
Variant EventArgument(const QString& value);
Variant EventArgument(QChar value);
// A var argument of an event takes back what the routine assigned.
void EventArgumentBack(int32_t& target, const Variant& value);
void EventArgumentBack(int64_t& target, const Variant& value);
void EventArgumentBack(double& target, const Variant& value);
void EventArgumentBack(bool& target, const Variant& value);
void EventArgumentBack(QString& target, const Variant& value);
void EventArgumentBack(QChar& target, const Variant& value);

namespace event_bridge_detail {
template<class... A>
void callMethod(const TMethod& m, A... args)
{
    if (IsMethodAssigned(m))
        reinterpret_cast<void (*)(void*, A...)>(m.Code)(m.Data, args...);
}

template<class A, class T>
void argumentBack(T& target, const Variant& value)
{
    if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)
        EventArgumentBack(target, value);
}

// The handler code of an event whose handlers take A... (a non-const
// reference is a var argument): the handler the dispatcher runs before, the
// script routine, the handler it runs after. The routine may unset (and
// free) the dispatcher, so what runs after it is taken first.
template<class... A>
void DispatchEvent(void* data, A... args)
{
    auto* dispatcher = static_cast<TatEventDispatcher*>(data);
    const TMethod before = dispatcher->BeforeCall();
    const TMethod after = dispatcher->AfterCall();
    const uint64_t serial = rtti::live::serial(dispatcher);
    callMethod<A...>(before, args...);
    if (rtti::live::serial(dispatcher) == serial) {
        std::vector<Variant> values{EventArgument(args)...};
        TatScripterEventBroker::ExecuteRoutine(dispatcher, values);
        size_t i = 0;
        (argumentBack<A>(args, values[i++]), ...);
    }
    callMethod<A...>(after, args...);
}

template<class... A>
void* handlerOf(const TEvent<A...>*)
{
    return reinterpret_cast<void*>(&DispatchEvent<A...>);
}

inline TatEventDispatcher* newDispatcher() { return new TatEventDispatcher(); }
} // namespace event_bridge_detail

// Defines (or reuses) the adapter of the event type E (a TEvent<A...>
// descendant with a method-type descriptor): plain dispatchers whose
// handler converts the arguments to script values and runs the routine.
template<class E>
TatEventAdapter* DefineEventAdapterFor(bool check = true)
{
    return EventAdapters().DefineEventAdapter(rtti::TypeOf<E>(), &event_bridge_detail::newDispatcher,
                                              event_bridge_detail::handlerOf(static_cast<const E*>(nullptr)), check);
}
