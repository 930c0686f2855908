#pragma once
// The local database: one SQLite file "VOVIRUR.sdb" in the data folder
// holding every entity of the domain model, its schema manager and the
// object manager that owns the loaded entities.
#include "platform/orm/manager.h"
#include "platform/orm/schema.h"
#include <QStringList>
#include <map>
#include <memory>

// The mapper's object manager with the system's own additions.
class TCorvaneObjectManager : public orm::ObjectManager {
public:
    using orm::ObjectManager::ObjectManager;
    // Inserts an entity that already carries its identifier and keeps it.
    void CorvaneSaveWithID(TObject* entity) { saveWithId(entity); }
    TObject* GetManagedInstance(TObject* obj) { return merge(obj); }
    // Replaces the associated objects of obj by this manager's instances.
    TObject* GetManagedInstanceForAssociations(TObject* obj);
    bool IsObjectChanged(TObject* obj) { return isChanged(obj); }
};

// The data folder: the documents folder joined with "VOVIRUR".
QString GetDatabaseFolder();
// The catalog CSV folder below it (not created here).
QString GetDatabaseCsvFolder();

class TLocalDatabase {
public:
    // Opens (creating) the database file and brings its schema up to date.
    // A schema update first backs the file up online, then runs in one
    // transaction; when it fails the old file is moved aside (kept) and a
    // new one is built. Raises when the folder or file cannot be opened.
    TLocalDatabase();
    // The same on another file (tests).
    explicit TLocalDatabase(const QString& filePath);
    ~TLocalDatabase();
    TLocalDatabase(const TLocalDatabase&) = delete;
    TLocalDatabase& operator=(const TLocalDatabase&) = delete;

    TCorvaneObjectManager* ObjectManager() const { return m_objectManager.get(); }
    orm::DatabaseManager* DatabaseManager() const { return m_dbManager.get(); }
    std::map<TClass, QStringList>& LookupCache() { return m_lookupCache; }
    orm::Connection& Connection() const { return *m_connection; }
    const QString& FilePath() const { return m_path; }

    // Frees every loaded entity and gives the database a new manager.
    void ClearObjectManager();
    // Removes every stored object of one entity class (cascades apply).
    void ClearSpecificBOList(TClass boClass);
    // Drops and rebuilds the whole schema.
    void ClearLibrary();
    // Removes the rows of every class but the library classes; raises
    // "Anchor not completely cleared" when rows remain.
    void ClearAllNonLibraryObjects();

    bool HasCacheSysObject = false;

    // What the last opening did to the schema, for the log and tests.
    enum class SchemaAction { None, Built, Updated, Rebuilt };
    SchemaAction LastSchemaAction() const { return m_schemaAction; }
    // The online backup taken before an update, and where a file whose
    // update failed was moved; empty when none.
    const QString& BackupPath() const { return m_backupPath; }
    const QString& MovedAsidePath() const { return m_movedAsidePath; }

private:
    void open();
    void openConnection();
    void renewObjectManager();
    void removeAll(TClass cls);

    QString m_path;
    std::unique_ptr<orm::Connection> m_connection;
    std::unique_ptr<orm::DatabaseManager> m_dbManager;
    std::unique_ptr<TCorvaneObjectManager> m_objectManager;
    std::map<TClass, QStringList> m_lookupCache;
    SchemaAction m_schemaAction = SchemaAction::None;
    QString m_backupPath;
    QString m_movedAsidePath;
};
