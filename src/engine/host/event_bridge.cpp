/*
 * Turns script routines into handlers of method-typed properties on host objects. Placing a
 * routine picks the adapter for the property's method type, creates a dispatcher, stores the
 * current handler in it as OldCall and writes the dispatcher's own handler into the property.
 * Dispatchers on one event thus form a linked chain that starts at the property value, and lookups
 * and removals walk it from there. When the event fires, the adapter's code ends up in
 * ExecuteRoutine, which runs the routine through the scripter. The broker owns its dispatchers,
 * while the property and the chain hold plain pointers, so a dispatcher has to be unlinked before
 * it is freed.
 */
#include "engine/host/event_bridge.h"
#include "engine/errors.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"
#include "engine/host/scripter_services.h"
#include "engine/values.h"
#include "engine/vm/machine.h"
#include "engine/vm/program.h"
#include "platform/rtti/types.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

VORN_CLASS_IMPL(TatEventDispatcher, TObject)
VORN_CLASS_IMPL(TatScripterEventBroker, TObject)

namespace {

const QString kInvalidProperty = QStringLiteral("Invalid property (event) information or property is not published");

// The data part is the dispatcher itself, which is how DispatcherOfHandler later recognises the
// handler and walks the chain. Without an adapter the code part is null.
TMethod handlerOf(TatEventDispatcher* d)
{
    TMethod m;
    m.Code = d->Adapter() ? d->Adapter()->MethodCode() : nullptr;
    m.Data = d;
    return m;
}

// The published event property of the instance's class, or nullptr.
const rtti::Property* publishedEvent(TObject* instance, const QString& propName)
{
    // Does not check that the property is method-typed; AdapterByPropInfo does that when a
    // dispatcher is placed. A nullptr result is turned into an error by AdapterByPropInfo and
    // unsetMatching.
    const rtti::Property* p = instance->ClassType()->findProperty(propName);
    return p && p->isPublished() && !p->isIndexed() ? p : nullptr;
}

TMethod readEvent(TObject* instance, const rtti::Property* p)
{
    // A missing or unreadable property gives an empty handler, whose null data part ends a chain
    // walk at once.
    if (!p || !p->isReadable())
        return TMethod{};
    return rtti::methodOf(p->getValue(instance));
}

void writeEvent(TObject* instance, const rtti::Property* p, const TMethod& m)
{
    // Silently does nothing for a property that cannot be written or is not method-typed, so
    // callers get no sign that the handler was not stored.
    if (p && p->isWritable() && rtti::asMethodType(p->type()))
        p->setValue(instance, rtti::methodValue(p->type(), m));
}

} // namespace

// ---------------------------------------------------------------------------
// Identities

TatEventDispatcher* DispatcherOfHandler(const TMethod& handler)
{
    if (!handler.Data)
        return nullptr;
    // The data part is looked at only when a live object lies there.
    auto* object = static_cast<TObject*>(handler.Data);
    // The registry test has to come before dynamic_cast, which reads the object's memory; until
    // then the pointer serves purely as an address to look up.
    return rtti::live::contains(object) ? dynamic_cast<TatEventDispatcher*>(object) : nullptr;
}

uint64_t ScriptIdentity(const TatProgram* script) { return script ? rtti::live::serial(script) : 0; }

uint64_t OpaqueHandlerId(const void* p)
{
    if (!p)
        return 0;
    // Numbers are handed out from 1 in the order pointers are first asked for: the first pointer
    // gets 1, the second 2, and a known pointer keeps its number. Entries are not removed, so
    // size() + 1 is always unused. The lock is needed because the map is shared by the whole
    // process.
    static std::mutex mutex;
    static std::unordered_map<const void*, uint64_t> ids;
    std::lock_guard lock(mutex);
    auto [it, added] = ids.try_emplace(p, ids.size() + 1);
    return it->second;
}

Variant EventArgument(const TObject* object) { return ObjectToVariant(object); }
Variant EventArgument(int32_t value) { return Variant(value); }
Variant EventArgument(int64_t value) { return Variant::fromInt64(value); }
Variant EventArgument(double value) { return Variant(value); }
Variant EventArgument(bool value) { return Variant(value); }
Variant EventArgument(const QString& value) { return Variant(value); }
// Scripts see a character as a text of length one; the way back is the QChar overload of
// EventArgumentBack.
Variant EventArgument(QChar value) { return Variant(QString(value)); }
void EventArgumentBack(int32_t& target, const Variant& value) { target = VariantToInteger(value); }
void EventArgumentBack(int64_t& target, const Variant& value) { target = VariantToInt64(value); }
void EventArgumentBack(double& target, const Variant& value) { target = VariantToFloat(value); }
void EventArgumentBack(bool& target, const Variant& value) { target = VariantToBoolean(value); }
void EventArgumentBack(QString& target, const Variant& value) { target = VariantToString(value); }
void EventArgumentBack(QChar& target, const Variant& value)
{
    // Only the first character of what the routine assigned is kept; an empty text gives the null
    // character instead of an out-of-range read.
    const QString text = VariantToString(value);
    target = text.isEmpty() ? QChar() : text.at(0);
}

// ---------------------------------------------------------------------------
// Adapters

TatEventAdapters& EventAdapters()
{
    static TatEventAdapters adapters;
    return adapters;
}

TatEventAdapter* TatEventAdapters::Add()
{
    // Each adapter is allocated on its own, so the pointers kept by dispatchers and callers stay
    // valid when the vector grows.
    FItems.push_back(std::make_unique<TatEventAdapter>());
    return FItems.back().get();
}

TatEventAdapter* TatEventAdapters::DefineEventAdapter(const rtti::TypeInfo* rttiInfo, TDispatcherClass dispatcherClass,
                                                      void* methodCode, bool check)
{
    // The arguments are checked before the list is touched, so a rejected definition adds and
    // changes nothing.
    if (!rttiInfo || rttiInfo->kind() != rtti::tkMethod)
        RaiseScripterFatal(QStringLiteral("Invalid procedure type information on DefineEventAdapter"));
    if (!dispatcherClass)
        RaiseScripterFatal(QStringLiteral("Invalid class reference on DefineEventAdapter"));
    if (!methodCode)
        RaiseScripterFatal(QStringLiteral("Invalid method pointer on DefineEventAdapter"));
    // With check, an existing adapter is overwritten in place. Events that already carry its
    // handler keep the old code, since the code is copied into the property when a dispatcher is
    // placed.
    TatEventAdapter* adapter = check ? FindAdapter(rttiInfo) : nullptr;
    if (!adapter)
        adapter = Add();
    adapter->SetRttiInfo(rttiInfo);
    adapter->SetDispatcherClass(dispatcherClass);
    adapter->SetMethodCode(methodCode);
    return adapter;
}

TatEventAdapter* TatEventAdapters::FindAdapter(const rtti::TypeInfo* rttiInfo) const
{
    // Types are compared by descriptor address, not by name.
    for (const auto& a : FItems)
        if (a->RttiInfo() == rttiInfo)
            return a.get();
    return nullptr;
}

TatEventAdapter* TatEventAdapters::AdapterByPropInfo(const rtti::Property* propInfo) const
{
    if (!propInfo)
        RaiseScripterFatal(kInvalidProperty);
    const rtti::TypeInfo* type = propInfo->type();
    // Searched from the back so that a later definition overrides an earlier one of the same type.
    // A property that is not method-typed skips the search and ends in the same error as a missing
    // adapter.
    if (type && type->kind() == rtti::tkMethod)
        for (auto it = FItems.rbegin(); it != FItems.rend(); ++it)
            if ((*it)->RttiInfo() == type)
                return it->get();
    RaiseScripterFatal(QStringLiteral("Event adapter not defined for '%1' property (%2)")
                           .arg(propInfo->name(), type ? type->name() : QString()));
}

// ---------------------------------------------------------------------------
// Dispatchers

TatEventDispatcher::~TatEventDispatcher() = default;

TObject* TatEventDispatcher::Instance() const
{
    // A host object that was freed (or replaced by another at the same
    // address) is forgotten, never touched.
    if (FInstance && rtti::live::serial(FInstance) != FInstanceSerial)
        return nullptr;
    return FInstance;
}

void TatEventDispatcher::SetInstance(TObject* v)
{
    // The serial is taken at binding time, for Instance() to compare. If an object with serial 7
    // is bound, then freed, and one with serial 9 appears at its address, 9 differs from 7 and
    // Instance() gives nullptr.
    FInstance = v;
    FInstanceSerial = v ? rtti::live::serial(v) : 0;
}

bool TatEventDispatcher::Unset()
{
    if (!FBroker)
        return false;
    // A match is freed inside this call, so no member may be used afterwards. FRoutineName is
    // passed by reference, which works because unsetMatching does not read the name after freeing.
    return FBroker->unsetMatching(Instance(), FPropInfo, FRoutineName, FScripter);
}

// ---------------------------------------------------------------------------
// The broker

TatScripterEventBroker::TatScripterEventBroker(IScripterServices* scripter)
    : FScripter(scripter), FEventAdapters(&::EventAdapters())
{
}

TatScripterEventBroker::~TatScripterEventBroker()
{
    // Set first, because it makes UnsetAllEvents swallow an Exception; one that escaped a
    // destructor would end the process.
    FDestroying = true;
    // Host objects still alive get their former handlers back, so none of
    // them calls into a freed dispatcher.
    UnsetAllEvents();
    // Frees what is left, such as dispatchers whose host object is already gone and which were
    // therefore skipped above.
    FDispatchers.clear();
}

TatEventDispatcher* TatScripterEventBroker::SetEvent(TObject* instance, const QString& propName,
                                                     const QString& routineName, IScripterServices* scripter,
                                                     TatEventPlacement placement, TatScript* script)
{
    if (!instance || propName.isEmpty())
        RaiseScripterFatal(QStringLiteral("Cannot set event without an instance and a published property name"));
    bool procede = true;
    // The hook runs before the property is looked up or a dispatcher created, so declining leaves
    // no trace.
    if (OnSettingEvent)
        OnSettingEvent(this, instance, propName, routineName, scripter, placement, procede);
    if (!procede)
        return nullptr;
    return placeDispatcher(instance, publishedEvent(instance, propName), routineName, scripter, placement, script);
}

TatEventDispatcher* TatScripterEventBroker::placeDispatcher(TObject* instance, const rtti::Property* propInfo,
                                                            const QString& routineName, IScripterServices* scripter,
                                                            TatEventPlacement placement, TatScript* script)
{
    // Raises for a null property or an unknown method type, before anything has been created or
    // changed.
    TatEventAdapter* adapter = FEventAdapters->AdapterByPropInfo(propInfo);
    // Held by a unique_ptr until the broker takes over, so an exception in between does not leak
    // the dispatcher.
    std::unique_ptr<TatEventDispatcher> owned(adapter->DispatcherClass()());
    if (!owned)
        RaiseScripterFatal(QStringLiteral("Invalid class reference on DefineEventAdapter"));
    TatEventDispatcher* d = owned.get();
    d->FBroker = this;
    d->SetAdapter(adapter);
    d->SetInstance(instance);
    d->SetPropInfo(propInfo);
    d->SetScripter(scripter);
    d->SetScript(script ? script : (scripter ? scripter->CurrentScript() : nullptr));
    // A name that already starts with a bracket is kept as a complete label. Otherwise the
    // script's identity is put in front: "Click" in a program with serial 12 becomes "[12]Click",
    // or "[0]Click" when no program is found. An empty name gives "[12]", which ExecuteRoutine
    // takes as nothing to run.
    if (routineName.startsWith(u'[')) {
        d->SetRoutineName(routineName);
    } else {
        IScripterServices* services = scripter ? scripter : FScripter;
        const TatProgram* program = d->Script() && services ? services->ProgramOf(d->Script()) : nullptr;
        d->SetRoutineName(QStringLiteral("[%1]%2").arg(ScriptIdentity(program)).arg(routineName));
    }
    // Must be read before the new handler is written, or the chain below would be lost. The
    // displaced handler is kept as OldCall for every placement. On top, it also runs after the
    // routine; at the bottom, before it; with epReplaceCall it does not run but can still be
    // restored.
    const TMethod current = readEvent(instance, propInfo);
    d->SetOldCall(current);
    if (placement == epTopCall)
        d->SetAfterCall(current);
    else if (placement == epBottomCall)
        d->SetBeforeCall(current);
    // Ownership moves before the property is written, so the event never points to a dispatcher
    // the broker does not hold. The raw pointer d stays valid through the move.
    FDispatchers.push_back(std::move(owned));
    writeEvent(instance, propInfo, handlerOf(d));
    if (OnSetEvent)
        OnSetEvent(d);
    return d;
}

bool TatScripterEventBroker::unsetMatching(TObject* instance, const rtti::Property* propInfo,
                                           const QString& routineName, IScripterServices* scripter)
{
    // A freed host object arrives here as nullptr and simply means nothing to unset, so this test
    // comes before the property check that raises.
    if (!instance)
        return false;
    if (!propInfo)
        RaiseScripterFatal(kInvalidProperty);
    TatEventDispatcher* previous = nullptr;
    TatEventDispatcher* found = nullptr;
    TMethod h = readEvent(instance, propInfo);
    // A chain that leads back to a dispatcher already seen ends there.
    std::vector<TatEventDispatcher*> seen;
    while (TatEventDispatcher* d = DispatcherOfHandler(h)) {
        if (std::find(seen.begin(), seen.end(), d) != seen.end())
            break;
        seen.push_back(d);
        // Dispatchers of other brokers can sit on the same chain; they are stepped over, but may
        // still become previous and be relinked below.
        if (d->FBroker == this && (!scripter || d->Scripter() == scripter) &&
            (routineName.isEmpty() || names::sameText(d->RoutineName(), routineName))) {
            found = d;
            break;
        }
        previous = d;
        h = d->OldCall();
    }
    if (!found)
        return false;
    bool result = true;
    // The hook sees the dispatcher while it is still linked, and can keep it there by clearing
    // result.
    if (OnUnsettingEvent)
        OnUnsettingEvent(found, result);
    if (!result)
        return false;
    // Takes the dispatcher out like a node of a linked list. With C over B over A, removing B
    // makes C continue with A's handler. If C also ran B's handler before or after its routine,
    // that call is redirected too, or it would reach a freed dispatcher.
    const TMethod v = found->OldCall();
    if (previous) {
        // A copy, because OldCall() returns a reference to the field that the next line
        // overwrites.
        const TMethod old = previous->OldCall();
        previous->SetOldCall(v);
        if (previous->BeforeCall() == old)
            previous->SetBeforeCall(v);
        if (previous->AfterCall() == old)
            previous->SetAfterCall(v);
    } else {
        // No dispatcher lies above it, so the property itself held its handler and gets the older
        // one back.
        writeEvent(instance, propInfo, v);
    }
    // Comes last, once neither the property nor the dispatcher above leads to it.
    freeDispatcher(found);
    return true;
}

bool TatScripterEventBroker::onEvent(TatEventDispatcher* dispatcher) const
{
    TObject* instance = dispatcher->Instance();
    if (!instance)
        return false;
    // Walks the chain as unsetMatching does, but looks for this very dispatcher rather than for a
    // matching name and scripter.
    TMethod h = readEvent(instance, dispatcher->PropInfo());
    std::vector<TatEventDispatcher*> seen;
    while (TatEventDispatcher* d = DispatcherOfHandler(h)) {
        if (d == dispatcher)
            return true;
        if (std::find(seen.begin(), seen.end(), d) != seen.end())
            break;
        seen.push_back(d);
        h = d->OldCall();
    }
    return false;
}

void TatScripterEventBroker::freeDispatcher(TatEventDispatcher* dispatcher)
{
    // Destroys the dispatcher through its owning pointer; one that this broker does not own is
    // left alone.
    auto it = std::find_if(FDispatchers.begin(), FDispatchers.end(),
                           [&](const auto& p) { return p.get() == dispatcher; });
    if (it != FDispatchers.end())
        FDispatchers.erase(it);
}

bool TatScripterEventBroker::UnsetEvent(TObject* instance, const QString& propName, const QString& routineName,
                                        IScripterServices* scripter)
{
    if (!instance || propName.isEmpty())
        RaiseScripterFatal(QStringLiteral("Cannot unset event without an instance and a published property name"));
    return unsetMatching(instance, publishedEvent(instance, propName), routineName, scripter);
}

bool TatScripterEventBroker::UnsetEvents(TObject* instance, const QString& propName)
{
    if (!instance || propName.isEmpty())
        RaiseScripterFatal(QStringLiteral("Cannot unset events without an instance and a published property name"));
    const rtti::Property* propInfo = publishedEvent(instance, propName);
    bool any = false;
    // Each pass removes one dispatcher, from the property downwards. The loop ends when none of
    // this broker is left or OnUnsettingEvent declines one, so true means at least one was
    // removed.
    while (unsetMatching(instance, propInfo, QString(), nullptr))
        any = true;
    return any;
}

void TatScripterEventBroker::UnsetAllEvents()
{
    // Goes backwards because a successful Unset erases an entry. Hooks may remove more than one,
    // hence the index is checked against the current size on each pass.
    for (int i = int(FDispatchers.size()) - 1; i >= 0; --i) {
        if (i >= int(FDispatchers.size()))
            continue;
        TatEventDispatcher* d = FDispatchers[size_t(i)].get();
        if (!d->Instance())
            continue;  // its host object is gone
        try {
            d->Unset();
        } catch (const Exception&) {
            if (!FDestroying)
                throw;
        }
    }
}

QString TatScripterEventBroker::GetAssignedRoutineName(TObject* instance, const QString& propName,
                                                       IScripterServices* scripter)
{
    if (!instance)
        return QString();
    const rtti::Property* propInfo = publishedEvent(instance, propName);
    if (!propInfo)
        RaiseScripterFatal(kInvalidProperty);
    TMethod h = readEvent(instance, propInfo);
    std::vector<TatEventDispatcher*> seen;
    while (TatEventDispatcher* d = DispatcherOfHandler(h)) {
        if (std::find(seen.begin(), seen.end(), d) != seen.end())
            break;
        seen.push_back(d);
        // The scripter must be equal here: unlike in unsetMatching, nullptr finds only dispatchers
        // placed without a scripter.
        if (d->FBroker == this && d->Scripter() == scripter) {
            QString name = d->RoutineName();
            if (name.startsWith(u'[') && scripter) {
                TatVirtualMachine* machine = nullptr;
                scripter->GetInfoFromRoutineName(name, machine, name);
            }
            return name;
        }
        h = d->OldCall();
    }
    return QString();
}

void TatScripterEventBroker::TranslateMethodGetter(TatVirtualMachine&, TObject* instance,
                                                   const rtti::Property* propInfo, Variant& value)
{
    const TMethod h = readEvent(instance, propInfo);
    TatEventDispatcher* d = DispatcherOfHandler(h);
    // Only the handler directly in the property counts, not those further down the chain. The full
    // label is returned, so a script that assigns it to another event names the same routine:
    // placeDispatcher keeps bracketed names unchanged.
    if (d && d->Scripter() == FScripter) {
        value = Variant(d->RoutineName());
        return;
    }
    // Opaque numbers in place of the handler's addresses.
    value = Variant(QStringLiteral("@%1-%2")
                        .arg(OpaqueHandlerId(h.Data), 4, 16, QLatin1Char('0'))
                        .arg(OpaqueHandlerId(h.Code), 4, 16, QLatin1Char('0'))
                        .toUpper());
}

namespace {
// Unassigned, Null, an empty text or an integer 0 (script literals come in
// every integer width here, so every width counts).
bool isEmptyEventValue(const Variant& v)
{
    if (v.isEmpty() || v.isNull())
        return true;
    if (v.isIntegral())
        return v.toInt64() == 0;
    return VariantToString(v).isEmpty();
}
} // namespace

void TatScripterEventBroker::TranslateMethodSetter(TatVirtualMachine& machine, TObject* instance,
                                                   const rtti::Property* propInfo, const Variant& value)
{
    // The value may be a reference to a script variable; the tests below need what it refers to.
    const Variant& v = value.deref();
    if (isEmptyEventValue(v)) {
        switch (FScripter->EventUnsetMode()) {
        // Puts a dispatcher with no routine on the event: nothing runs when it fires, yet the
        // displaced handler is remembered and can be restored.
        case euReplaceNil:
            placeDispatcher(instance, propInfo, QString(), FScripter, epReplaceCall, machine.Script());
            break;
        // Peels off this broker's dispatchers one by one, whichever scripter placed them, where
        // euPreviousEvent removes just one of this scripter.
        case euOriginalEvent:
            while (unsetMatching(instance, propInfo, QString(), nullptr)) {
            }
            break;
        // Only the property is emptied. The dispatchers stay in FDispatchers, off their event,
        // until UnsetScriptEvents or the destructor frees them.
        case euClearEvent:
            writeEvent(instance, propInfo, TMethod{});
            break;
        case euPreviousEvent:
            unsetMatching(instance, propInfo, QString(), FScripter);
            break;
        }
        return;
    }
    // Indexed by TEventSetMode, so the order must follow that enumeration: esAddEventOnTop is 1
    // and picks epTopCall.
    static const TatEventPlacement placements[] = {epReplaceCall, epTopCall, epBottomCall};
    placeDispatcher(instance, propInfo, VariantToString(v), FScripter, placements[FScripter->EventSetMode()],
                    machine.Script());
}

void TatScripterEventBroker::UnsetScriptEvents(TatProgram* program, bool onlyMissing)
{
    for (int i = int(FDispatchers.size()) - 1; i >= 0; --i) {
        if (i >= int(FDispatchers.size()))
            continue;
        TatEventDispatcher* d = FDispatchers[size_t(i)].get();
        if (d->Script() != program->Script())
            continue;
        // A dispatcher is kept when its label resolves to an empty name or to a routine the
        // program still has.
        if (onlyMissing) {
            QString routine = d->RoutineName();
            TatVirtualMachine* machine = nullptr;
            FScripter->GetInfoFromRoutineName(d->RoutineName(), machine, routine);
            if (routine.isEmpty() || program->ScriptInfo()->RoutineByName(routine))
                continue;
        }
        // Fetched before Unset, since a successful Unset frees a dispatcher and d must not be read
        // after it.
        TObject* instance = d->Instance();
        if (instance && d->Unset())
            continue;
        // Its host object is gone, or the dispatcher is no longer on its
        // event: nothing refers to it.
        if (!instance || !onEvent(d))
            freeDispatcher(d);
    }
}

void TatScripterEventBroker::ExecuteRoutine(TatEventDispatcher* dispatcher, std::vector<Variant>& args)
{
    TatScripterEventBroker* broker = dispatcher->EventBroker();
    bool execute = true;
    if (broker && broker->OnExecuteEvent)
        broker->OnExecuteEvent(dispatcher, execute);
    // The hook may have unset and freed the dispatcher, so the registry is asked before it is read
    // again.
    if (!execute || !rtti::live::contains(dispatcher))
        return;
    IScripterServices* scripter = dispatcher->Scripter();
    // Copied, because the routine may free the dispatcher while it runs.
    const QString label = dispatcher->RoutineName();
    const qsizetype close = label.indexOf(u']');
    // A dispatcher without a routine (an event emptied by a script) runs
    // nothing.
    if (!scripter || (label.startsWith(u'[') && close == label.size() - 1))
        return;
    // Each argument as a variant the run writes back to (var arguments).
    std::vector<TVarRec> recs;
    // The records hold the addresses of the elements of args, so args must not be resized until
    // the run is over.
    recs.reserve(args.size());
    for (Variant& v : args)
        recs.emplace_back(&v);
    scripter->ExecuteSubroutine(label, std::span<const TVarRec>(recs));
}
