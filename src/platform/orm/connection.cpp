/*
 * Wraps an SQLite connection, its prepared statements and its nested transactions, and turns
 * SQLite errors into EOrmError. A Statement is prepared when constructed, bound from index 1,
 * stepped, and read by column from 0. A Transaction holds the connection's m_mutex while it lives
 * and calls exec, which locks it again on the same thread, so that mutex has to be recursive.
 * Nested Transactions share m_depth and m_failed, and only the outermost sends BEGIN and COMMIT or
 * ROLLBACK.
 */
#include "platform/orm/connection.h"
#include <sqlite3.h>
#include <exception>


namespace orm {

Statement::Statement(Connection& db, const QString& sql) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    // On failure SQLite leaves m_stmt null, so nothing is left to finalize although the destructor
    // will not run.
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        db.raise(sql);
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::bind(int index, const QVariant& v)
{
    int rc;
    if (v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            break;
        default: {
            const QString s = v.toString();
            // The length is in bytes, two per UTF-16 unit: 3 units pass 6. SQLITE_TRANSIENT makes
            // SQLite copy the text, since s ends with this block.
            rc = sqlite3_bind_text16(m_stmt, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        m_db.raise(QStringLiteral("bind"));
}

void Statement::bindAll(const std::vector<QVariant>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        bind(int(i + 1), values[i]);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db.raise(QString::fromUtf8(sqlite3_sql(m_stmt)));
}

void Statement::reset()
{
    // sqlite3_reset repeats the error of the last step, which step() has already raised, so its
    // result is not checked. Bindings outlast a reset; clearing them makes a parameter that is not
    // bound again null instead of its old value.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Statement::exec()
{
    while (step()) {
    }
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }

bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    default: {
        // The text call comes first because it converts the value to UTF-16; the byte count then
        // refers to that form and is halved into units. fromUtf16 copies, as SQLite's buffer does
        // not outlast the next step.
        auto* p = static_cast<const char16_t*>(sqlite3_column_text16(m_stmt, column));
        const int n = sqlite3_column_bytes16(m_stmt, column) / 2;
        return QVariant(QString::fromUtf16(p, n));
    }
    }
}

Connection::Connection(const QString& path) : m_path(path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed
        // after reading it; it is null only when SQLite could not allocate one.
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        sqlite3_close(m_db);
        m_db = nullptr;
        throw EOrmError(QStringLiteral("Cannot open database %1: %2").arg(path, msg));
    }
    sqlite3_busy_timeout(m_db, 5000);
    sqlite3_extended_result_codes(m_db, 1);
    try {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Up to 64 MiB of pages: a file of tens of thousands of entities stays
        // in the cache from its load to its removal, so each statement's cost
        // does not grow with the file once it outgrows a smaller cache.
        exec(QStringLiteral("PRAGMA cache_size=-65536"));
    } catch (...) {
        // A file that is no database (or a damaged one) fails here; no
        // destructor runs for a constructor that throws, so the handle is
        // closed now, without the checkpoint a close makes: the files stay
        // as they were, log included.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

// close_v2 puts off the real close while a statement is still unfinalized, where sqlite3_close
// would refuse.
Connection::~Connection() { sqlite3_close_v2(m_db); }

// Reads the handle's latest error, so it has to be called before any other SQLite call on that
// handle.
void Connection::raise(const QString& what) const
{
    throw EOrmError(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(m_db)), what));
}

void Connection::exec(const QString& sql)
{
    std::lock_guard lock(m_mutex);
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "error");
        sqlite3_free(err);
        throw EOrmError(QStringLiteral("%1 (%2)").arg(msg, sql));
    }
}

QVariant Connection::scalar(const QString& sql, const std::vector<QVariant>& args)
{
    std::lock_guard lock(m_mutex);
    Statement st(*this, sql);
    st.bindAll(args);
    // No row gives an invalid QVariant, the same as a NULL in the first column.
    return st.step() ? st.value(0) : QVariant();
}

void Connection::setForeignKeys(bool on)
{
    std::lock_guard lock(m_mutex);
    if (m_depth > 0 || !sqlite3_get_autocommit(m_db))
        throw EOrmError(QStringLiteral("Foreign keys cannot be switched inside a transaction"));
    exec(on ? QStringLiteral("PRAGMA foreign_keys=ON") : QStringLiteral("PRAGMA foreign_keys=OFF"));
}

bool Connection::foreignKeys() { return scalar(QStringLiteral("PRAGMA foreign_keys")).toInt() != 0; }

Connection::Transaction::Transaction(Connection& db)
    : m_db(db), m_lock(db.m_mutex), m_uncaught(std::uncaught_exceptions())
{
    if (m_db.m_depth == 0) {
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_db.m_failed = false;
    }
    // Counted only once BEGIN has succeeded: if it throws, no destructor runs to count down again.
    ++m_db.m_depth;
}

void Connection::Transaction::commit()
{
    if (m_done)
        return;
    // Set before anything can throw, so the destructor does not lower m_depth a second time.
    m_done = true;
    if (--m_db.m_depth == 0) {
        // An inner Transaction that ended uncommitted dooms the whole: it takes m_depth from 2 to
        // 1 and sets m_failed, and the outer commit, reaching 0, rolls back and raises even if the
        // inner exception was caught.
        if (m_db.m_failed) {
            m_db.exec(QStringLiteral("ROLLBACK"));
            throw EOrmError(QStringLiteral("Transaction rolled back"));
        }
        try {
            m_db.exec(QStringLiteral("COMMIT"));
        } catch (...) {
            // A failed COMMIT can leave the transaction open, which would make the next BEGIN
            // fail. Should SQLite have rolled back already, this error is dropped and the COMMIT's
            // own goes out.
            try { m_db.exec(QStringLiteral("ROLLBACK")); } catch (...) {}
            throw;
        }
    }
}

Connection::Transaction::~Transaction()
{
    if (m_done)
        return;
    // Not committed: an exception is on its way out.
    m_db.m_failed = true;
    if (--m_db.m_depth == 0) {
        try {
            // An exception leaving a destructor would end the program, so a failed ROLLBACK is
            // swallowed.
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

void Connection::backupTo(const QString& path)
{
    std::lock_guard lock(m_mutex);
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(dest);
        throw EOrmError(QStringLiteral("Cannot create backup %1").arg(path));
    }
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", m_db, "main");
    // -1 copies all pages in one step.
    int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(b);
    // Read after the finish call, which leaves its outcome in dest, and before dest is closed.
    if (rc == SQLITE_DONE)
        rc = sqlite3_errcode(dest);
    sqlite3_close(dest);
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        throw EOrmError(QStringLiteral("Backup to %1 failed").arg(path));
}

} // namespace orm
