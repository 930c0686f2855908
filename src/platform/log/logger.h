#pragma once
// A process-wide logger with providers: each provider writes the events
// whose type is in its own set (LogLevel) under its own names for the
// types. File and standard-error destinations are spdlog sinks.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace spdlog { class logger; }

namespace vornlog {

enum EventType : uint8_t {
    etHeader, etInfo, etSuccess, etWarning, etError, etCritical, etException,
    etDebug, etTrace, etDone, etCustom1, etCustom2
};
constexpr int EventTypeCount = 12;

// A set of event types.
using EventTypes = uint16_t;
constexpr EventTypes bit(EventType t) { return static_cast<EventTypes>(1u << t); }
constexpr EventTypes AllEventTypes = (1u << EventTypeCount) - 1;

class Provider {
public:
    Provider();
    virtual ~Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    EventTypes LogLevel = AllEventTypes;
    bool Enabled = false;
    bool IncludeThreadId = false;
    // The text written for each type; the library's names by default.
    std::array<QString, EventTypeCount> EventTypeNames;

    bool Accepts(EventType type) const { return Enabled && (LogLevel & bit(type)); }
    // Writes the event when the provider accepts it.
    void Write(EventType type, const QString& message);

protected:
    // The spdlog logger of the destination, made on first write.
    virtual std::shared_ptr<spdlog::logger> open() = 0;

private:
    std::mutex m_lock;
    std::shared_ptr<spdlog::logger> m_out;
    bool m_failed = false;
};

// One file, appended to; flushed after every event when AutoFlush.
class FileProvider : public Provider {
public:
    QString FileName;
    bool AutoFlush = false;
    int MaxFileSizeInMB = 0;  // 0: no limit
protected:
    std::shared_ptr<spdlog::logger> open() override;
};

// Standard error: the debugger output of this platform.
class StdErrProvider : public Provider {
protected:
    std::shared_ptr<spdlog::logger> open() override;
};

class Logger {
public:
    void AddProvider(std::shared_ptr<Provider> p);
    const std::vector<std::shared_ptr<Provider>>& Providers() const { return m_providers; }
    void Clear();
    void Add(EventType type, const QString& message);
private:
    std::vector<std::shared_ptr<Provider>> m_providers;
};

// The process-wide logger.
Logger& GlobalLogger();

} // namespace vornlog
