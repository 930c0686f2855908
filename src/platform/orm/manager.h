#pragma once
// The object manager: an identity map keyed by (class, GUID) over one
// connection. It loads entities (links and lists lazily, through loaders it
// attaches), saves them (cascading along the mapping), writes what changed
// since load or save on flush (list membership included), removes them
// with their cascades, and owns every entity it loaded or saved until it is
// cleared. Every operation takes the connection's recursive lock; saves,
// removals and flushes run in one transaction each. The mapper reads and
// writes fields, never property setters.
#include "platform/orm/connection.h"
#include "platform/orm/mapping.h"
#include <QUuid>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orm {

class ObjectManager {
public:
    explicit ObjectManager(Connection& db);
    virtual ~ObjectManager();
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    Connection& connection() const { return m_db; }

    // The entity of cls with this identifier, loaded when not held yet;
    // nullptr when none is stored.
    TObject* find(TClass cls, const QUuid& id);
    // Every stored entity of cls in insertion (rowid) order.
    std::vector<TObject*> findAll(TClass cls);
    // The first stored entity (lowest rowid), or nullptr.
    TObject* findFirst(TClass cls);
    qint64 count(TClass cls);

    template<class T> T* find(const QUuid& id) { return static_cast<T*>(find(T::StaticClass(), id)); }
    template<class T> T* findFirst() { return static_cast<T*>(findFirst(T::StaticClass())); }
    template<class T> std::vector<T*> findAll()
    {
        std::vector<T*> r;
        for (TObject* o : findAll(T::StaticClass()))
            r.push_back(static_cast<T*>(o));
        return r;
    }

    // Inserts a new entity (a zero identifier gets a new GUID) and cascades
    // along its links and lists. An identifier already set is refused
    // (ECannotSaveWithId).
    void save(TObject* obj);
    // Saves a new entity, or takes one with an identifier into the manager
    // (inserting it when the file lacks its row); cascades.
    void saveOrUpdate(TObject* obj);
    // Inserts an entity keeping the identifier it carries;
    // EObjectAlreadyPersistent when the manager holds that identity.
    void saveWithId(TObject* obj);
    // Deletes the entity and its cascaded parts; references to it from
    // other rows are cleared first.
    void remove(TObject* obj);
    // Writes every change since load or save, in one transaction.
    void flush();
    // The managed instance for obj's identity (obj's values copied into it).
    TObject* merge(TObject* obj);
    // Frees every entity the manager holds.
    void clear();

    bool isManaged(const TObject* obj) const;
    // True when obj is not managed or differs from its recorded state.
    bool isChanged(TObject* obj);
    // The identifier in braced upper-case form.
    static QString idText(const QUuid& id);
    QUuid idOf(const TObject* obj) const;
    size_t managedCount() const { return m_byObject.size(); }

private:
    struct Entry;
    struct Op;
    struct Key {
        const EntityMap* map;
        QUuid id;
        bool operator==(const Key& o) const { return map == o.map && id == o.id; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    friend struct LinkLoader;
    friend struct ListLoader;

    const EntityMap* mapOf(const TObject* obj) const;
    Entry* entryOf(const TObject* obj) const;
    const std::unordered_set<Entry*>& entriesOf(const EntityMap* m);
    Statement& cached(const QString& sql);
    // Statements of one class: its insert, select by id, select by a column,
    // clearing a column that holds an id, delete by id.
    enum class Purpose { Insert, ById, ByColumn, ClearColumn, Delete };
    Statement& cachedFor(const EntityMap& m, Purpose purpose, int column = -1);
    QString selectSql(const EntityMap& m) const;
    QString insertSql(const EntityMap& m) const;
    TObject* materialize(const EntityMap& m, Statement& row);
    void decode(Entry& e, int column, const QVariant& v);
    QVariant encode(const Entry& e, int column);
    QVariant linkValue(TObject* target);
    void snapshot(Entry& e);
    void snapshotLists(Entry& e);
    Entry* insertCascade(TObject* obj, Op& op, bool keepId);
    void cascadeSave(TObject* obj, Op& op);
    void cascadeAssociations(Entry& e, Op& op);
    void writeChanges(Entry& e, Op& op);
    void removeCascade(TObject* obj, Op& op);
    void forget(Entry* e);
    bool rowExists(const EntityMap& m, const QUuid& id);
    TObject* loadList(TObject* owner, size_t list, TObject* listObj);
    TObject* loadLink(const EntityMap* target, const QUuid& id);

    Connection& m_db;
    std::vector<Entry*> m_entries;  // in the order they became managed; nullptr when forgotten
    std::unordered_map<const TObject*, Entry*> m_byObject;
    std::unordered_map<const EntityMap*, std::unordered_set<Entry*>> m_byMap;
    std::unordered_map<Key, Entry*, KeyHash> m_identity;
    std::vector<TObject*> m_removed;
    size_t m_generation = 0;  // counts entries made
    std::unordered_map<QString, std::unique_ptr<Statement>> m_statements;
    mutable std::unordered_map<const EntityMap*, QString> m_selectSql, m_insertSql;
    struct StmtKey {
        const EntityMap* map;
        int purpose;
        int column;
        bool operator==(const StmtKey&) const = default;
    };
    struct StmtKeyHash {
        size_t operator()(const StmtKey& k) const
        {
            return std::hash<const void*>()(k.map) ^ (size_t(k.purpose) << 8) ^ (size_t(k.column) << 12);
        }
    };
    std::unordered_map<StmtKey, Statement*, StmtKeyHash> m_classStatements;
};

} // namespace orm
