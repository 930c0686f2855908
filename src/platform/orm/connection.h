#pragma once
// One SQLite connection: serialised mode (FULLMUTEX), a 5 s busy timeout,
// write-ahead log, and one recursive lock that the mapper takes around every
// use (object manager, lazy loads, transactions), so two threads on one
// connection never interleave a transaction.
#include "platform/rtl/exceptions.h"
#include <QString>
#include <QVariant>
#include <mutex>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

VORN_DECLARE_EXCEPTION(EOrmError, Exception)
VORN_DECLARE_EXCEPTION(ECannotSaveWithId, EOrmError)
VORN_DECLARE_EXCEPTION(EObjectAlreadyPersistent, EOrmError)

namespace orm {

class Connection;

// A prepared statement; values are QVariant: null, integer, double or text.
class Statement {
public:
    Statement(Connection& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& v);  // 1-based
    void bindAll(const std::vector<QVariant>& values);
    // Steps once; true while a row is available.
    bool step();
    void reset();
    // Runs to completion.
    void exec();
    int columnCount() const;
    QVariant value(int column) const;  // 0-based
    bool isNull(int column) const;

private:
    Connection& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

class Connection {
public:
    // Opens (creating) the file. Raises EOrmError when it cannot be opened.
    explicit Connection(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    std::recursive_mutex& mutex() { return m_mutex; }

    void exec(const QString& sql);
    // First column of the first row (null when none).
    QVariant scalar(const QString& sql, const std::vector<QVariant>& args = {});

    // Foreign-key enforcement. SQLite ignores the pragma inside a
    // transaction, so switching it there raises EOrmError.
    void setForeignKeys(bool on);
    bool foreignKeys();

    bool inTransaction() const { return m_depth > 0; }
    [[noreturn]] void raise(const QString& what) const;

    // Nested transactions: the outermost one commits or rolls back. Holds
    // the connection's lock for its lifetime.
    class Transaction {
    public:
        explicit Transaction(Connection& db);
        ~Transaction();
        void commit();
    private:
        Connection& m_db;
        std::unique_lock<std::recursive_mutex> m_lock;
        bool m_done = false;
        int m_uncaught;
    };

    // Copies the whole database into the file at path (online backup).
    void backupTo(const QString& path);

private:
    friend class Transaction;
    QString m_path;
    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
    int m_depth = 0;
    bool m_failed = false;
};

} // namespace orm
