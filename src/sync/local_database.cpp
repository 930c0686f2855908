/*
 * Opens one SQLite file, makes its schema match the mapped entities and hands out an object
 * manager on it. The managers work on the shared connection, so they are built after it and freed
 * before it. Clearing rows or the schema also replaces the object manager, which ends the life of
 * entity pointers obtained earlier and empties the lookup cache. Row and schema clearing holds the
 * connection's mutex for its whole run.
 */
#include "sync/local_database.h"
#include "domain/entities.h"
#include "domain/reflection_helper.h"
#include "sync/keychain_store.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtDebug>

QString GetDatabaseFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("VOVIRUR"));
}

QString GetDatabaseCsvFolder() { return QDir(GetDatabaseFolder()).filePath(QStringLiteral("CSV")); }

// Looks up each loaded link target and list item by class and identifier and puts the held
// instance in its place when there is one. Associations not loaded yet are skipped, so the call
// does not load them. Objects without an identifier stay as they are, having nothing to be looked
// up by.
TObject* TCorvaneObjectManager::GetManagedInstanceForAssociations(TObject* obj)
{
    if (!obj)
        return obj;
    const orm::EntityMap* m = orm::Mapping::instance().get(obj->ClassType());
    for (const orm::LinkMap& l : m->links) {
        void* a = l.field->address(obj);
        TObject* t = l.lazy->isLoaded(a) ? l.lazy->peek(a) : nullptr;
        if (!t || isManaged(t) || idOf(t).isNull())
            continue;
        if (TObject* held = find(t->ClassType(), idOf(t)); held && held != t)
            l.lazy->setObject(a, held);
    }
    for (const orm::ListMap& l : m->lists) {
        void* a = l.field->address(obj);
        TObject* list = l.lazy->isLoaded(a) ? l.lazy->peek(a) : nullptr;
        if (!list)
            continue;
        std::vector<TObject*> items;
        for (int i = 0, n = l.info->count(list); i < n; ++i) {
            TObject* item = l.info->item(list, i);
            TObject* held = isManaged(item) || idOf(item).isNull() ? nullptr : find(item->ClassType(), idOf(item));
            items.push_back(held ? held : item);
        }
        // The exchanged items were collected first because the list is emptied here; adding them
        // back in turn keeps their order.
        l.info->clear(list);
        for (TObject* item : items)
            l.info->add(list, item);
    }
    return obj;
}

TLocalDatabase::TLocalDatabase()
{
    const QString folder = GetDatabaseFolder();
    if (!QDir().mkpath(folder))
        throw EOrmError(QStringLiteral("Cannot create the data folder %1").arg(folder));
    m_path = QDir(folder).filePath(QStringLiteral("VOVIRUR.sdb"));
    open();
}

TLocalDatabase::TLocalDatabase(const QString& filePath) : m_path(filePath) { open(); }

TLocalDatabase::~TLocalDatabase()
{
    m_objectManager.reset();
    m_dbManager.reset();
    m_connection.reset();
}

void TLocalDatabase::openConnection()
{
    m_connection = std::make_unique<orm::Connection>(m_path);
    m_connection->setForeignKeys(true);
    m_dbManager = std::make_unique<orm::DatabaseManager>(*m_connection);
}

void TLocalDatabase::open()
{
    HasCacheSysObject = false;
    orm::config().defaultStringWidth = 100;
    RegisterDomainEntities();
    installSystemKeychain();
    // Asked before connecting, because opening creates the file and it would then look like an
    // existing database.
    const bool existed = QFile::exists(m_path);
    openConnection();
    if (!existed) {
        m_dbManager->buildDatabase();
        m_schemaAction = SchemaAction::Built;
    }
    if (!m_dbManager->validateDatabase()) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
        try {
            m_backupPath = m_path + QStringLiteral(".backup-") + stamp;
            // The backup is inside the try as well, so a failed backup also leads to the rebuild
            // below.
            m_connection->backupTo(m_backupPath);
            m_dbManager->updateDatabase();
            if (!m_dbManager->validateDatabase())
                throw EOrmError(m_dbManager->problems().join(QStringLiteral("; ")));
            m_schemaAction = SchemaAction::Updated;
        } catch (const std::exception& e) {
            // The update rolled back; the old file is kept beside the new one.
            m_dbManager.reset();
            // The connection must be closed before the file is renamed, and its manager goes
            // before it.
            m_connection.reset();
            m_movedAsidePath = m_path + QStringLiteral(".old-") + stamp;
            if (!QFile::rename(m_path, m_movedAsidePath))
                throw EOrmError(QStringLiteral("Cannot move %1 aside").arg(m_path));
            // SQLite finds these side files by the database's name, so leftovers of the moved file
            // would be taken for the new one's.
            for (const char* suffix : {"-wal", "-shm"})
                QFile::remove(m_path + QLatin1String(suffix));
            openConnection();
            m_dbManager->buildDatabase();
            m_schemaAction = SchemaAction::Rebuilt;
            qWarning().noquote() << QStringLiteral(
                "Local database: the schema update failed (%1); the old file was kept as %2 and a new database was built")
                                        .arg(QString::fromUtf8(e.what()), m_movedAsidePath);
        }
    }
    m_objectManager = std::make_unique<TCorvaneObjectManager>(*m_connection);
}

// The old manager is freed before the new one is made, so two never work on the connection at
// once.
void TLocalDatabase::renewObjectManager()
{
    m_lookupCache.clear();
    m_objectManager.reset();
    m_objectManager = std::make_unique<TCorvaneObjectManager>(*m_connection);
}

void TLocalDatabase::ClearObjectManager() { renewObjectManager(); }

void TLocalDatabase::removeAll(TClass cls)
{
    try {
        for (TObject* o : m_objectManager->findAll(cls)) {
            try {
                // Removing an earlier object can cascade to this one, which is then no longer
                // managed and must not be removed again.
                if (m_objectManager->isManaged(o))
                    m_objectManager->remove(o);
            } catch (const std::exception&) {
                // A single failed removal does not stop the others.
            }
        }
    } catch (...) {
        // Removals made before the error are still flushed; then the error goes on to the caller.
        m_objectManager->flush();
        throw;
    }
    m_objectManager->flush();
}

void TLocalDatabase::ClearSpecificBOList(TClass boClass)
{
    std::lock_guard lock(m_connection->mutex());
    renewObjectManager();
    // With the checks off, rows can go while others still refer to them. Both the normal and the
    // failing path must switch them on again, since the connection lives on.
    m_connection->setForeignKeys(false);
    try {
        if (orm::Mapping::instance().find(boClass))
            removeAll(boClass);
    } catch (...) {
        m_connection->setForeignKeys(true);
        throw;
    }
    m_connection->setForeignKeys(true);
}

void TLocalDatabase::ClearLibrary()
{
    std::lock_guard lock(m_connection->mutex());
    m_lookupCache.clear();
    m_objectManager.reset();
    m_dbManager->destroyDatabase();
    m_dbManager->buildDatabase();
    m_objectManager = std::make_unique<TCorvaneObjectManager>(*m_connection);
    HasCacheSysObject = false;
}

namespace {
// Tells whether ClearAllNonLibraryObjects empties a class. The listed names match exactly, so a
// class derived from TIBF_Program is not kept by the list, whereas descendants of TIBF_AreaItem
// are kept by the last test. Unmapped classes have no rows to clear and answer false.
bool clearedClass(TClass cls)
{
    static const char* const library[] = {"TICF_Tag", "TICF_HashAble", "TIBF_AreaItem", "TIBF_Program",
                                          "TIBF_ValueList", "TCORecentlyUsedAreaItem", "TIPortalBase", "TBOTableHash"};
    if (!orm::Mapping::instance().find(cls))
        return false;
    for (const char* n : library)
        if (cls->name() == QLatin1String(n))
            return false;
    if (HasClassAttributeOfKind(cls, MobileTreatAsPicklistAttribute::StaticClass())
        || HasClassAttributeOfKind(cls, ValueListBOAttribute::StaticClass()))
        return false;
    return !cls->inheritsFrom(TIBF_AreaItem::StaticClass());
}
} // namespace

void TLocalDatabase::ClearAllNonLibraryObjects()
{
    std::lock_guard lock(m_connection->mutex());
    renewObjectManager();
    m_connection->setForeignKeys(false);
    try {
        std::vector<TClass> order;
        // The anchor class goes first. It turns up again among the mapped entities, where the
        // second pass meets just what the first one left.
        if (const rtti::ClassType* anchor = FindAnchorEntityClass())
            order.push_back(anchor);
        for (const auto& e : orm::Mapping::instance().entities())
            order.push_back(e->cls);
        for (TClass cls : order)
            if (clearedClass(cls))
                removeAll(cls);
    } catch (...) {
        m_connection->setForeignKeys(true);
        throw;
    }
    m_connection->setForeignKeys(true);
    // removeAll swallows single failed removals, so this count is what brings them to light.
    qint64 left = 0;
    for (const auto& e : orm::Mapping::instance().entities())
        if (clearedClass(e->cls))
            left += m_objectManager->count(e->cls);
    HasCacheSysObject = false;
    if (left > 0)
        throw Exception(QStringLiteral("Anchor not completely cleared"));
}
