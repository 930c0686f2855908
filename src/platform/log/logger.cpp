/*
 * Hands each event to the registered providers in turn; each filters it by its own settings and
 * writes it through an spdlog logger. The first accepted event opens the destination, so FileName,
 * AutoFlush and IncludeThreadId must be set before it; later changes do not reach the open logger.
 * A failed open silences that provider for the rest of its life, after one line on standard error.
 */
#include "platform/log/logger.h"
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <atomic>
#include <cstdio>

namespace vornlog {

namespace {

const char* const DefaultNames[EventTypeCount] = {
    "HEADER", "INFO", "SUCCESS", "WARNING", "ERROR", "CRITICAL",
    "EXCEPTION", "DEBUG", "TRACE", "DONE", "CUSTOM1", "CUSTOM2",
};

// One atomic counter serves both kinds, so providers opening on different threads still get
// distinct names, such as file1 and then stderr2.
std::string nextName(const char* kind)
{
    static std::atomic<int> counter{0};
    return std::string(kind) + std::to_string(++counter);
}

} // namespace

Provider::Provider()
{
    for (int i = 0; i < EventTypeCount; ++i)
        EventTypeNames[i] = QString::fromLatin1(DefaultNames[i]);
}

Provider::~Provider() = default;

void Provider::Write(EventType type, const QString& message)
{
    if (!Accepts(type))
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_failed)
        return;
    if (!m_out) {
        try {
            m_out = open();
        } catch (const std::exception& e) {
            // A destination that cannot be opened is left alone; the rest
            // of the program goes on.
            m_failed = true;
            std::fprintf(stderr, "Logging disabled for a provider: %s\n", e.what());
            return;
        }
        m_out->set_pattern(IncludeThreadId ? "%Y-%m-%d %H:%M:%S.%e [%t] %v" : "%Y-%m-%d %H:%M:%S.%e %v");
    }
    // Events of all types go out at spdlog's info level; the type shows only as the bracketed
    // name.
    m_out->info("[{}] {}", EventTypeNames[type].toStdString(), message.toStdString());
}

std::shared_ptr<spdlog::logger> FileProvider::open()
{
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(FileName.toStdString(), false);
    auto out = std::make_shared<spdlog::logger>(nextName("file"), std::move(sink));
    // flush_on takes a minimum level, and trace is the lowest, so the info-level events of Write
    // qualify.
    if (AutoFlush)
        out->flush_on(spdlog::level::trace);
    return out;
}

std::shared_ptr<spdlog::logger> StdErrProvider::open()
{
    auto out = std::make_shared<spdlog::logger>(nextName("stderr"),
                                                std::make_shared<spdlog::sinks::stderr_sink_mt>());
    out->flush_on(spdlog::level::trace);
    return out;
}

void Logger::AddProvider(std::shared_ptr<Provider> p)
{
    m_providers.push_back(std::move(p));
}

void Logger::Clear()
{
    m_providers.clear();
}

void Logger::Add(EventType type, const QString& message)
{
    for (const auto& p : m_providers)
        p->Write(type, message);
}

Logger& GlobalLogger()
{
    static Logger logger;
    return logger;
}

} // namespace vornlog
