#include "sync/catalog_swap.h"
#include "domain/case_helpers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString kNewCsv = QStringLiteral("CSV.new-");
const QString kOldCsv = QStringLiteral("CSV.old-");
const QString kNewZip = QStringLiteral("csv.zip.new-");
const QString kOldZip = QStringLiteral("csv.zip.old-");

bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

// Renames without replacing anything; false with the system's reason.
bool renamePath(const QString& from, const QString& to, QString& why)
{
    if (const auto& hook = TCatalogSwap::BeforeRename())
        hook(from, to);
    if (present(to)) {
        why = QStringLiteral("%1 is there already").arg(nameOf(to));
        return false;
    }
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

// Removes a file, a link or a folder with its contents (a link to a
// folder goes without what it points to); false when something stays.
bool removePath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    return !present(path);
}

// Removes the paths that are there, in order; "" or the report of those
// that stay.
QString removeAll(const QString& folder, const QStringList& paths)
{
    QStringList stayed;
    for (const QString& path : paths)
        if (present(path) && !removePath(path))
            stayed << nameOf(path);
    if (stayed.isEmpty())
        return {};
    return QStringLiteral("Catalog copies could not be removed from %1: %2")
        .arg(QDir::toNativeSeparators(folder), stayed.join(QStringLiteral(", ")));
}

// The names of one swap in the data folder.
struct SwapNames {
    SwapNames(const QString& folder, const QString& tag)
        : csv(QDir(folder).filePath(QStringLiteral("CSV"))), zip(QDir(folder).filePath(QStringLiteral("csv.zip"))),
          newCsv(QDir(folder).filePath(kNewCsv + tag)), newZip(QDir(folder).filePath(kNewZip + tag)),
          oldCsv(QDir(folder).filePath(kOldCsv + tag)), oldZip(QDir(folder).filePath(kOldZip + tag))
    {
    }
    QString csv, zip, newCsv, newZip, oldCsv, oldZip;
};

// "In <folder>: CSV holds the new catalog's folder; ..." for the names
// that are there.
QString whereText(const QString& folder, const QList<QPair<QString, QString>>& roles)
{
    QStringList parts;
    for (const auto& [path, role] : roles)
        if (present(path))
            parts << QStringLiteral("%1 holds %2").arg(nameOf(path), role);
    return QStringLiteral("In %1: %2.").arg(QDir::toNativeSeparators(folder), parts.join(QStringLiteral("; ")));
}

} // namespace

std::function<void(const QString& from, const QString& to)>& TCatalogSwap::BeforeRename()
{
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

TCatalogSwap::TCatalogSwap()
{
    const SwapNames n(casehelpers::GetWorkingFolder(), QUuid::createUuid().toString(QUuid::Id128));
    m_csv = n.csv;
    m_zip = n.zip;
    m_newCsv = n.newCsv;
    m_newZip = n.newZip;
    m_oldCsv = n.oldCsv;
    m_oldZip = n.oldZip;
}

TCatalogSwap::~TCatalogSwap()
{
    if (!m_closed)
        Close();
}

bool TCatalogSwap::Apply(QString& errorString)
{
    // The old archive and folder (when there are) go aside, the new ones in.
    QList<QPair<QString, QString>> steps;
    if (present(m_zip))
        steps.append({m_zip, m_oldZip});
    if (QFileInfo::exists(m_csv))
        steps.append({m_csv, m_oldCsv});
    steps.append({m_newCsv, m_csv});
    steps.append({m_newZip, m_zip});
    for (const auto& step : steps) {
        QString why;
        if (!renamePath(step.first, step.second, why)) {
            errorString = QStringLiteral("The catalog folder cannot be replaced");
            return false;
        }
        m_done.append(step);
    }
    return true;
}

QString TCatalogSwap::undo()
{
    while (!m_done.isEmpty()) {
        const auto [from, to] = m_done.last();
        QString why;
        if (!renamePath(to, from, why)) {
            const bool newFolderIn = m_done.contains({m_newCsv, m_csv});
            const bool newArchiveIn = m_done.contains({m_newZip, m_zip});
            const QString folder = QFileInfo(m_csv).absolutePath();
            const QString where = whereText(
                folder, {{m_csv, newFolderIn ? QStringLiteral("the new catalog's folder") : QStringLiteral("the old catalog's folder")},
                         {m_zip, newArchiveIn ? QStringLiteral("the new catalog's archive") : QStringLiteral("the old catalog's archive")},
                         {m_newCsv, QStringLiteral("the new catalog's folder")},
                         {m_newZip, QStringLiteral("the new catalog's archive")},
                         {m_oldCsv, QStringLiteral("the old catalog's folder")},
                         {m_oldZip, QStringLiteral("the old catalog's archive")}});
            return QStringLiteral("The old catalog could not be put back (%1 to %2: %3). %4 "
                                  "The next start puts the catalog in order.")
                .arg(nameOf(to), nameOf(from), why, where);
        }
        m_done.removeLast();
    }
    return {};
}

QString TCatalogSwap::Close()
{
    if (m_closed)
        return {};
    m_closed = true;
    if (!m_kept) {
        // An undo that stopped half way leaves every copy to the repair.
        if (QString report = undo(); !report.isEmpty())
            return report;
    }
    // The new archive goes before the new folder: an archive without its
    // folder would pass for a finished swap.
    return removeAll(QFileInfo(m_csv).absolutePath(), m_kept ? QStringList{m_oldZip, m_oldCsv} : QStringList{m_newZip, m_newCsv});
}

TCatalogLock::TResult TCatalogLock::TryTake(QString* why)
{
    if (m_fd >= 0)
        return Taken;
    const QString path = casehelpers::GetWorkingFolder();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
        return Failed;
    }
    // A lock of the open folder: another open of it, in this process or
    // another, cannot take it while this one holds it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return HeldElsewhere;
        if (why)
            *why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
        return Failed;
    }
    m_fd = fd;
    return Taken;
}

bool TCatalogLock::Take(const std::function<bool()>& aborted, QString* why)
{
    for (;;) {
        switch (TryTake(why)) {
        case Taken:
            return true;
        case Failed:
            return false;
        case HeldElsewhere:
            break;
        }
        if (aborted && aborted())
            return false;
        QThread::msleep(100);
    }
}

void TCatalogLock::Release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);  // lets go of the lock
    m_fd = -1;
}

QString RepairCatalogSwaps()
{
    TCatalogLock lock;
    // Held by a live process: what lies there may be its swap in progress.
    // A lock that cannot be taken (a folder that cannot be opened) does
    // not stop the repair, which then tells what it could not do.
    if (lock.TryTake() == TCatalogLock::HeldElsewhere)
        return {};
    return RepairCatalogSwaps(lock);
}

QString RepairCatalogSwaps(const TCatalogLock&)
{
    const QString folder = casehelpers::GetWorkingFolder();
    QStringList tags;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        for (const QString& prefix : {kNewCsv, kOldCsv, kNewZip, kOldZip})
            if (name.startsWith(prefix) && name.size() > prefix.size() && !tags.contains(name.mid(prefix.size())))
                tags << name.mid(prefix.size());
    QStringList reports;
    for (const QString& tag : tags) {
        const SwapNames n(folder, tag);
        // Before the new folder went in (or after it was taken out again)
        // the old catalog comes back; after it, the new archive follows it.
        const bool finish = !present(n.newCsv) && present(n.csv);
        const QList<QPair<QString, QString>> back =
            finish ? QList<QPair<QString, QString>>{{n.newZip, n.zip}}
                   : QList<QPair<QString, QString>>{{n.oldZip, n.zip}, {n.oldCsv, n.csv}};
        QString failed;
        for (const auto& [from, to] : back) {
            QString why;
            if (present(from) && !present(to) && !renamePath(from, to, why)) {
                failed = QStringLiteral("%1 to %2: %3").arg(nameOf(from), nameOf(to), why);
                break;
            }
        }
        if (!failed.isEmpty()) {
            reports << QStringLiteral("The catalog could not be put in order (%1). %2")
                           .arg(failed, whereText(folder, {{n.csv, QStringLiteral("a catalog folder")},
                                                           {n.zip, QStringLiteral("a catalog archive")},
                                                           {n.newCsv, QStringLiteral("a new catalog folder")},
                                                           {n.newZip, QStringLiteral("a new catalog archive")},
                                                           {n.oldCsv, QStringLiteral("an old catalog folder")},
                                                           {n.oldZip, QStringLiteral("an old catalog archive")}}));
            continue;
        }
        if (QString report = removeAll(folder, {n.newZip, n.newCsv, n.oldZip, n.oldCsv}); !report.isEmpty())
            reports << report;
    }
    return reports.join(QLatin1Char(' '));
}
