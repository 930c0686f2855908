#pragma once
// Schema of the mapped classes on one connection: build, validate against
// the file (PRAGMA table_info), update (adds missing tables and columns,
// never drops), drop.
#include "platform/orm/connection.h"
#include "platform/orm/mapping.h"

namespace orm {

class DatabaseManager {
public:
    explicit DatabaseManager(Connection& db) : m_db(db) {}
    // CREATE TABLE for every mapped table that is missing, in one transaction.
    void buildDatabase();
    // True when every mapped table and column exists; problems() lists what
    // is missing.
    bool validateDatabase();
    const QStringList& problems() const { return m_problems; }
    // Adds the missing tables and columns in one transaction. A required
    // column is added with its type's zero default (SQLite refuses NOT
    // NULL without one), so existing rows stay.
    void updateDatabase();
    // Drops every mapped table (foreign keys switched off meanwhile).
    void destroyDatabase();

    // CREATE TABLE text of one mapped class.
    static QString createTableSql(const EntityMap& e);
    static QStringList createIndexSql(const EntityMap& e);

private:
    QStringList existingColumns(const QString& table);
    Connection& m_db;
    QStringList m_problems;
};

} // namespace orm
