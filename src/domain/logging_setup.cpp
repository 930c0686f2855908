/*
 * Rebuilds the global logger with a file provider and a standard-error provider. Both are
 * registered before the log folder is touched, and the file provider is given its name and enabled
 * once the folder exists. A folder failure therefore still leaves standard-error logging working.
 */
#include "domain/logging_setup.h"
#include "domain/case_helpers.h"
#include "platform/log/logger.h"
#include "platform/rtl/exceptions.h"
#include <cstdio>

namespace logsetup {

namespace {

void nameTypes(vornlog::Provider& p)
{
    p.EventTypeNames[vornlog::etSuccess] = QStringLiteral("SCRIPT INFO");
    p.EventTypeNames[vornlog::etWarning] = QStringLiteral("SCRIPT ERROR");
    p.EventTypeNames[vornlog::etError] = QStringLiteral("SCRIPT LOG");
    p.EventTypeNames[vornlog::etCritical] = QStringLiteral("SCRIPT STATE");
    p.EventTypeNames[vornlog::etTrace] = QStringLiteral("SCRIPT CODE");
}

} // namespace

void ConfigureLogging(const QDateTime& now)
{
    using namespace vornlog;
    Logger& logger = GlobalLogger();
    // Drops the providers of an earlier call, which would otherwise remain beside the new ones.
    logger.Clear();

    auto file = std::make_shared<FileProvider>();
    file->LogLevel = AllEventTypes & ~(bit(etDebug) | bit(etTrace));
    file->IncludeThreadId = true;
    logger.AddProvider(file);
    nameTypes(*file);

    auto out = std::make_shared<StdErrProvider>();
    out->LogLevel = AllEventTypes & ~(bit(etDebug) | bit(etTrace));
    out->Enabled = true;
    logger.AddProvider(out);
    nameTypes(*out);

    QString folder = casehelpers::CombinePath(casehelpers::DocumentsFolder(), QStringLiteral("VORN Logs"));
    try {
        casehelpers::ForceFolder(folder);
    } catch (const Exception& e) {
        std::fprintf(stderr, "No log file: %s\n", e.message().toLocal8Bit().constData());
        return;
    }
    file->AutoFlush = true;
    // A start at 14:07:09 gives a name ending in "_140709.log". Two starts within the same second
    // get the same name.
    file->FileName = casehelpers::CombinePath(folder, now.toString(QStringLiteral("yyMMdd_HHmmss")) + QStringLiteral(".log"));
    file->MaxFileSizeInMB = 0;
    // Replaces the mask set above: debug and trace events now pass to the file, while the two
    // custom types are held back. Standard error keeps its narrower mask.
    file->LogLevel = AllEventTypes & ~(bit(etCustom1) | bit(etCustom2));
    file->Enabled = true;
}

void WriteLogEntry(uint8_t, const QString&) {}

} // namespace logsetup
