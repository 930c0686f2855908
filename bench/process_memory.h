#pragma once
// The process's resident memory as /proc/self/status gives it (or another
// process's), and a fresh start of its peak, for the benchmarks that report
// memory; another process's processor time.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <unistd.h>

namespace bench {

// A line of /proc/self/status (of the process pid, when given) in MB
// ("VmRSS", "VmHWM"); -1 when missing.
inline double statusMb(const char* name, qint64 pid = 0)
{
    QFile f(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Starts a new peak: the peak resident set is set back to the current one.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Processor time in ms that another process has used so far (-1 when
// unknown).
inline double processCpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's closing parenthesis; utime and stime
    // are the 12th and 13th of them.
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

} // namespace bench
