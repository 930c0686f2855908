#pragma once
// The logger set-up of a program start: a file provider writing
// "VORN Logs/yymmdd_hhnnss.log" in the documents folder and a standard-error
// provider, both with the system's names for five event types.
#include <QDateTime>
#include <cstdint>

namespace logsetup {

// Configures the global logger once per start; now names the file. A log
// folder that cannot be created leaves the file provider
// disabled and says so on standard error: the start goes on.
void ConfigureLogging(const QDateTime& now = QDateTime::currentDateTime());

// The system's own log routine; it does nothing.
void WriteLogEntry(uint8_t level, const QString& text);

} // namespace logsetup
