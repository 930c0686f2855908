#pragma once
// The event bridge's enumerations and event types, for the scripter's
// interface (the bridge itself: engine/host/event_bridge.h).
#include <QString>
#include <cstdint>
#include <functional>

class TObject;
class TatCustomScripter;
class IScripterServices;
class TatEventDispatcher;

enum TatEventPlacement : uint8_t { epReplaceCall, epTopCall, epBottomCall };
enum TEventSetMode : uint8_t { esReplaceEvent, esAddEventOnTop, esAddEventOnBottom };
enum TEventUnsetMode : uint8_t { euReplaceNil, euOriginalEvent, euClearEvent, euPreviousEvent };

using TExecuteEventProc = std::function<void(TatEventDispatcher* dispatcher, bool& execute)>;
using TSettingEventProc =
    std::function<void(TObject* sender, TObject* instance, const QString& propName, const QString& routineName,
                       TatCustomScripter* scripter, TatEventPlacement placement, bool& procede)>;
// The broker's own form: the scripter that places the event as its services.
using TBrokerSettingEventProc =
    std::function<void(TObject* sender, TObject* instance, const QString& propName, const QString& routineName,
                       IScripterServices* scripter, TatEventPlacement placement, bool& procede)>;
using TSetEventProc = std::function<void(TatEventDispatcher* dispatcher)>;
using TUnsetEventProc = std::function<void(TatEventDispatcher* dispatcher, bool& procede)>;
