/*
 * Turns the mapped entity descriptions into SQLite DDL and runs it on one connection. The two
 * static functions only compose text, while the DatabaseManager methods run it or check the
 * mapping against what existingColumns reads from the database. An empty column list is taken as
 * the sign of a missing table. Building, updating and dropping each run in one transaction;
 * validating only reads and collects messages.
 */
#include "platform/orm/schema.h"

namespace orm {

namespace {

QString quoted(const QString& name) { return u'"' + name + u'"'; }

// withDefault is set only for ALTER TABLE, where existing rows need a value for a NOT NULL column.
// A required column n of declared type INTEGER then gives "n" INTEGER NOT NULL DEFAULT 0.
QString columnSql(const ColumnMap& c, bool withDefault)
{
    QString s = quoted(c.name) + u' ' + c.declaredType;
    if (c.required)
        s += QStringLiteral(" NOT NULL");
    if (withDefault && c.required) {
        switch (c.kind) {
        case Kind::Text:
        case Kind::Enum:
            s += c.enumType ? QStringLiteral(" DEFAULT '%1'").arg(c.enumType->nameOf(0)) : QStringLiteral(" DEFAULT ''");
            break;
        case Kind::Guid:
            s += QStringLiteral(" DEFAULT '{00000000-0000-0000-0000-000000000000}'");
            break;
        default:
            s += QStringLiteral(" DEFAULT 0");
        }
    }
    // A deferred reference is checked at commit, so rows that point at each other may be written
    // in either order inside one transaction.
    if (c.references)
        s += QStringLiteral(" REFERENCES %1(%2) DEFERRABLE INITIALLY DEFERRED")
                 .arg(quoted(c.references->table), quoted(c.references->columns[0].name));
    return s;
}

} // namespace

QString DatabaseManager::createTableSql(const EntityMap& e)
{
    QStringList cols;
    for (size_t i = 0; i < e.columns.size(); ++i) {
        QString s = columnSql(e.columns[i], false);
        if (int(i) == e.idColumn)
            s += QStringLiteral(" PRIMARY KEY");
        cols << s;
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(e.table), cols.join(QStringLiteral(", ")));
}

QStringList DatabaseManager::createIndexSql(const EntityMap& e)
{
    // Join and owner columns are searched by every lazy load and removal.
    QStringList r;
    for (const ColumnMap& c : e.columns)
        if (c.references)
            r << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                     .arg(quoted(QStringLiteral("IX_") + e.table + u'_' + c.name), quoted(e.table), quoted(c.name));
    return r;
}

// SQLite gives no rows for an unknown table, so the result is then empty. Names are upper-cased
// because SQLite ignores their case; callers must upper-case what they look for.
QStringList DatabaseManager::existingColumns(const QString& table)
{
    QStringList names;
    Statement st(m_db, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (st.step())
        names << st.value(1).toString().toUpper();
    return names;
}

void DatabaseManager::buildDatabase()
{
    const Mapping& m = Mapping::instance();
    Connection::Transaction tx(m_db);
    for (const auto& e : m.entities()) {
        m_db.exec(createTableSql(*e));
        for (const QString& sql : createIndexSql(*e))
            m_db.exec(sql);
    }
    tx.commit();
}

bool DatabaseManager::validateDatabase()
{
    std::lock_guard lock(m_db.mutex());
    m_problems.clear();
    for (const auto& e : Mapping::instance().entities()) {
        const QStringList have = existingColumns(e->table);
        if (have.isEmpty()) {
            m_problems << QStringLiteral("Table %1 is missing").arg(e->table);
            continue;
        }
        for (const ColumnMap& c : e->columns)
            if (!have.contains(c.name.toUpper()))
                m_problems << QStringLiteral("Column %1.%2 is missing").arg(e->table, c.name);
    }
    return m_problems.isEmpty();
}

void DatabaseManager::updateDatabase()
{
    Connection::Transaction tx(m_db);
    for (const auto& e : Mapping::instance().entities()) {
        const QStringList have = existingColumns(e->table);
        if (have.isEmpty()) {
            m_db.exec(createTableSql(*e));
        } else {
            for (const ColumnMap& c : e->columns)
                if (!have.contains(c.name.toUpper()))
                    m_db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoted(e->table), columnSql(c, true)));
        }
        // Indexes come after the columns, since one may cover a reference column added just above.
        for (const QString& sql : createIndexSql(*e))
            m_db.exec(sql);
    }
    tx.commit();
}

void DatabaseManager::destroyDatabase()
{
    std::lock_guard lock(m_db.mutex());
    const bool fk = m_db.foreignKeys();
    // SQLite ignores this switch inside a transaction, so it is set before tx opens and restored
    // after tx has gone, on the failure path too.
    m_db.setForeignKeys(false);
    try {
        Connection::Transaction tx(m_db);
        for (const auto& e : Mapping::instance().entities())
            m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(e->table)));
        tx.commit();
    } catch (...) {
        m_db.setForeignKeys(fk);
        throw;
    }
    m_db.setForeignKeys(fk);
}

} // namespace orm
