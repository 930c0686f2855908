#include "ide/startup_files.h"
#include "platform/rtl/exceptions.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

namespace ide {

namespace {

QString asideName(const QString& path)
{
    return path + QStringLiteral(".unreadable-")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

} // namespace

QString SetFileAside(const QString& path)
{
    const QString aside = asideName(path);
    return QFile::rename(path, aside) ? aside : QString();
}

QString SetDatabaseAside(const QString& path)
{
    // The log and shared-memory files go first and the database last: a log
    // left behind would meet the new database (SQLite replays a log into its
    // database, or drops it beside an empty one). What cannot be moved is
    // moved back, and the database stays where it is.
    const QString aside = asideName(path);
    QStringList moved;
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QString()}) {
        const QString from = path + suffix;
        if (!suffix.isEmpty() && !QFile::exists(from))
            continue;
        if (!QFile::rename(from, aside + suffix)) {
            for (const QString& back : moved)
                QFile::rename(aside + back, path + back);
            return QString();
        }
        moved << suffix;
    }
    return aside;
}

bool IsDamagedDatabase(const QString& path)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool damaged = false;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check);
            // One row "ok" for a sound file; a row naming the damage else.
            if (rc == SQLITE_ROW)
                damaged = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok") != 0;
        }
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    rc &= 0xff;
    return damaged || rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

QString ErrorText(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace ide
