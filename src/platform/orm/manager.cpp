/*
 * Maps objects to SQLite rows and keeps one live object per class and id, so loading a row that is
 * already held returns the object in memory. Loading registers an entry with a snapshot of the
 * columns and installs loaders that fetch links and lists on first access. Saving, flushing and
 * removing run inside an Op, which pairs a database transaction with undo steps for the changes
 * made in memory. Changes are found by encoding the fields again and comparing them with the
 * snapshot. The connection's recursive lock guards the public operations, so a lazy load may run
 * inside another operation on the same thread.
 */
#include "platform/orm/manager.h"
#include "platform/rtti/nullable.h"
#include <QHash>
#include <algorithm>
#include <functional>
#include <unordered_set>

namespace orm {

namespace {
// Field addresses by their offset in the object, measured once per class.
template<class M>
void* fieldAt(const M& m, TObject* obj)
{
    // A negative offset falls back to the field descriptor, which works out the address for this
    // particular object.
    return m.offset >= 0 ? reinterpret_cast<char*>(obj) + m.offset : m.field->address(obj);
}
void* idAt(const EntityMap& m, TObject* obj)
{
    return m.idOffset >= 0 ? reinterpret_cast<char*>(obj) + m.idOffset : m.idField->address(obj);
}
QString quoted(const QString& name) { return u'"' + name + u'"'; }
const QUuid& uuidAt(const EntityMap& m, const TObject* obj)
{
    // The cast exists because idAt takes a mutable object; the id is only read here.
    return *static_cast<const QUuid*>(idAt(m, const_cast<TObject*>(obj)));
}
// NULL gives a null id, and so does text that QUuid cannot parse.
QUuid parseId(const QVariant& v) { return v.isNull() ? QUuid() : QUuid::fromString(v.toString()); }
} // namespace

// The manager's record of one managed object. It does not delete the object: forget() drops the
// record alone, while clear() deletes both.
struct ObjectManager::Entry {
    TObject* obj = nullptr;
    const EntityMap* map = nullptr;
    QUuid id;
    // Columns without a field have their value here and nowhere in the object, so this is their
    // only copy in memory.
    std::vector<QVariant> snap;                   // per column, as last written or read
    std::vector<std::vector<TObject*>> listSnap;  // per list, while it is loaded
    // False means listSnap is no baseline yet, so a missing item must not be taken for one that
    // was dropped.
    std::vector<bool> listKnown;
    // Lets forget() blank the slot without a search; slots are set to null rather than erased, so
    // the other indexes stay right.
    size_t index = 0;  // in m_entries
    bool inserting = false;  // by the running operation: nothing to undo, it is forgotten
};

// One save, removal or flush: its transaction, the objects visited, and
// what to undo in memory when it fails.
struct ObjectManager::Op {
    ObjectManager& m;
    // The destructor body runs before members are destroyed, so the undo steps finish while this
    // transaction still holds the connection's lock.
    Connection::Transaction tx;
    std::unordered_set<const TObject*> visited;
    std::vector<Entry*> inserted;
    // Objects that got their id from this operation. A failure sets the id back to null, since
    // save() refuses an object that already has one.
    std::vector<TObject*> newIds;
    // In-memory changes made while the transaction runs, undone when it
    // fails, so the objects and snapshots keep matching the file.
    std::vector<std::function<void()>> undo;
    // Entries removed: forgotten once the removal is committed.
    std::vector<Entry*> removed;
    // Per list mapping: which managed owners hold an object in the loaded
    // list or its snapshot, built on first need by a removal.
    struct Holders {
        // Compared with m_generation, which goes up with each entry added; a difference means the
        // index may lack owners.
        size_t generation = 0;  // of the manager's entries when built
        std::unordered_map<TObject*, std::vector<Entry*>> owners;
    };
    std::unordered_map<const ListMap*, Holders> holders;
    // Per referring column: the managed entries of its class by the object
    // their loaded link points to and by the id their snapshot holds, built
    // on first need by a removal and extended by the entries made since.
    // A removal re-checks what it finds, so entries changed meanwhile do no
    // harm.
    struct Referrers {
        // Entries are appended during an operation, so a later lookup resumes here instead of
        // starting over.
        size_t scanned = 0;   // entries of the manager looked at
        std::unordered_map<const TObject*, std::vector<Entry*>> byObject;
        std::unordered_map<QString, std::vector<Entry*>> byId;
        // These cannot be matched by id text, so each lookup returns them all and leaves the check
        // to the caller.
        std::vector<Entry*> other;   // snapshot values of another type
    };
    std::unordered_map<const ColumnMap*, Referrers> referrers;
    // Loaded lists and list snapshots whose content before the operation
    // the undo steps already hold.
    std::unordered_set<const void*> kept;
    // Per class: the columns of all classes that refer to it and the lists
    // that hold it, in mapping order, found once per operation rather than
    // once per entity removed.
    struct Mentions {
        std::vector<std::pair<const EntityMap*, size_t>> columns, lists;
    };
    std::unordered_map<const EntityMap*, Mentions> mentions;
    // Scans the mapping on the first request for a class and returns the stored result afterwards.
    // References to unordered_map elements survive growth, so a result stays usable while other
    // classes are added.
    const Mentions& mentionsOf(const EntityMap& target)
    {
        auto [it, fresh] = mentions.try_emplace(&target);
        if (fresh)
            for (const auto& e : Mapping::instance().entities()) {
                for (size_t ci = 0; ci < e->columns.size(); ++ci)
                    if (e->columns[ci].references == &target)
                        it->second.columns.emplace_back(e.get(), ci);
                for (size_t li = 0; li < e->lists.size(); ++li)
                    if (e->lists[li].item == &target)
                        it->second.lists.emplace_back(e.get(), li);
            }
        return it->second;
    }
    // The entries of map m whose column ci may refer to obj (id: its id text).
    std::vector<Entry*> referring(const EntityMap& m, size_t ci, const TObject* obj, const QString& id);
    bool done = false;
    explicit Op(ObjectManager& mgr) : m(mgr), tx(mgr.m_db) {}
    bool visit(const TObject* o) { return visited.insert(o).second; }
    // Records the old value before overwriting it. The undo step refers to the entry itself, which
    // is why entries must not be deleted while the operation can still fail.
    void setSnap(Entry& e, size_t column, const QVariant& v)
    {
        if (!e.inserting)
            undo.push_back([&e, column, old = e.snap[column]] { e.snap[column] = old; });
        e.snap[column] = v;
    }
    // Undo is recorded for a loaded link only. Callers check isLoaded first; an unloaded link
    // needs its loader put back instead, as removeCascade does.
    void setLink(const rtti::LazyType* lazy, void* a, TObject* v)
    {
        if (lazy->isLoaded(a))
            undo.push_back([lazy, a, old = lazy->peek(a)] { lazy->setObject(a, old); });
        lazy->setObject(a, v);
    }
    // The database commits first: if that raises, done stays false and the destructor undoes the
    // memory side. Removed objects are parked in m_removed until clear(), so pointers that callers
    // still hold do not dangle at once.
    void commit()
    {
        tx.commit();
        done = true;
        for (Entry* e : inserted)
            e->inserting = false;
        for (Entry* e : removed) {
            TObject* obj = e->obj;
            m.forget(e);
            m.m_removed.push_back(obj);
        }
    }
    ~Op()
    {
        if (done)
            return;
        // Newest first, so the oldest value wins. A snapshot that went from null to A to B is set
        // back to A and then to null.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            (*it)();
        for (Entry* e : inserted)
            m.forget(e);
        for (TObject* o : newIds)
            *static_cast<QUuid*>(idAt(*m.mapOf(o), o)) = QUuid();
    }
};

// Collects candidates from two indexes, by the object a loaded link points to and by the id in the
// snapshot, because a link changed but not yet flushed differs between the two. The caller must
// check each candidate again, since the indexes are not updated when an entry changes.
std::vector<ObjectManager::Entry*> ObjectManager::Op::referring(const EntityMap& map, size_t ci, const TObject* obj,
                                                                const QString& id)
{
    const ColumnMap& c = map.columns[ci];
    Referrers& r = referrers[&c];
    for (; r.scanned < m.m_entries.size(); ++r.scanned) {
        Entry* oe = m.m_entries[r.scanned];
        // Null slots are left by forget(); they and entries of other classes still count as
        // scanned.
        if (!oe || oe->map != &map)
            continue;
        if (c.link) {
            const void* a = fieldAt(*c.link, oe->obj);
            if (c.link->lazy->isLoaded(a))
                if (const TObject* target = c.link->lazy->peek(a))
                    r.byObject[target].push_back(oe);
        }
        const QVariant& v = oe->snap[ci];
        if (v.typeId() == QMetaType::QString)
            r.byId[v.toString()].push_back(oe);
        else if (!v.isNull())
            r.other.push_back(oe);
    }
    std::vector<Entry*> found = r.other;
    if (auto it = r.byObject.find(obj); it != r.byObject.end())
        found.insert(found.end(), it->second.begin(), it->second.end());
    if (auto it = r.byId.find(id); it != r.byId.end())
        found.insert(found.end(), it->second.begin(), it->second.end());
    // An entry whose link and snapshot agree is found through both indexes, so duplicates are
    // removed.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

size_t ObjectManager::KeyHash::operator()(const Key& k) const
{
    // The shift drops low address bits that alignment tends to make equal: maps at 0x1000 and
    // 0x1040 contribute 0x100 and 0x104.
    return qHash(k.id) ^ (reinterpret_cast<size_t>(k.map) >> 4);
}

// Stands in for a link whose target is not in memory. It keeps just the class and id, and holds a
// plain pointer to the manager, which must be alive when the link is first read.
struct LinkLoader : ProxyLoader {
    ObjectManager* m;
    const EntityMap* target;
    QUuid id;
    LinkLoader(ObjectManager* mgr, const EntityMap* t, const QUuid& i) : m(mgr), target(t), id(i) {}
    TObject* load() override { return m->loadLink(target, id); }
};

// Fills a list on first access. The list object exists already and is filled in place, so owner
// and list must both still exist at that moment.
struct ListLoader : ProxyLoader {
    ObjectManager* m;
    TObject* owner;
    size_t list;
    TObject* listObj;
    ListLoader(ObjectManager* mgr, TObject* o, size_t l, TObject* lo) : m(mgr), owner(o), list(l), listObj(lo) {}
    TObject* load() override { return m->loadList(owner, list, listObj); }
};

ObjectManager::ObjectManager(Connection& db) : m_db(db) {}

// Managed objects belong to the manager and are deleted with it; changes not flushed by then are
// dropped.
ObjectManager::~ObjectManager()
{
    clear();
}

const std::unordered_set<ObjectManager::Entry*>& ObjectManager::entriesOf(const EntityMap* m)
{
    // Indexing creates an empty set for a class with no entries, so callers can loop without a
    // check.
    return m_byMap[m];
}

// The one text form of an id, with braces and in upper case: {ab12...} becomes {AB12...}.
// Snapshots and SQL compare ids as text, so a second spelling of the same id would not match.
QString ObjectManager::idText(const QUuid& id) { return id.toString(QUuid::WithBraces).toUpper(); }

const EntityMap* ObjectManager::mapOf(const TObject* obj) const
{
    return Mapping::instance().get(obj->ClassType());
}

ObjectManager::Entry* ObjectManager::entryOf(const TObject* obj) const
{
    // Looks up by address: another object with the same class and id is not managed.
    auto it = m_byObject.find(obj);
    return it == m_byObject.end() ? nullptr : it->second;
}

bool ObjectManager::isManaged(const TObject* obj) const
{
    std::lock_guard lock(m_db.mutex());
    return entryOf(obj) != nullptr;
}

// Reads the id field as it is now, which can differ from the id kept in the entry if the field was
// changed.
QUuid ObjectManager::idOf(const TObject* obj) const { return uuidAt(*mapOf(obj), obj); }

// One statement is shared by all uses of the same SQL text. Asking for it again resets it, so a
// caller must not run the same SQL from inside a loop that is still stepping through it.
Statement& ObjectManager::cached(const QString& sql)
{
    auto& slot = m_statements[sql];
    if (!slot)
        slot = std::make_unique<Statement>(m_db, sql);
    slot->reset();
    return *slot;
}

// Saves building the SQL text on each call by keying on class, purpose and column. The pointer
// kept here refers to a statement owned by m_statements through a unique_ptr, so growth of that
// map does not move it.
Statement& ObjectManager::cachedFor(const EntityMap& m, Purpose purpose, int column)
{
    Statement*& st = m_classStatements[StmtKey{&m, int(purpose), column}];
    if (!st) {
        QString sql;
        switch (purpose) {
        case Purpose::Insert:
            sql = insertSql(m);
            break;
        case Purpose::ById:
            // The conditions on the id use columns[0], so the id must be the first mapped column.
            sql = selectSql(m) + QStringLiteral(" WHERE %1=?").arg(quoted(m.columns[0].name));
            break;
        case Purpose::ByColumn:
            // Without the order, SQLite could return the items of a list differently from one load
            // to the next.
            sql = selectSql(m) + QStringLiteral(" WHERE %1=? ORDER BY rowid").arg(quoted(m.columns[size_t(column)].name));
            break;
        case Purpose::ClearColumn:
            sql = QStringLiteral("UPDATE %1 SET %2=NULL WHERE %2=?")
                      .arg(quoted(m.table), quoted(m.columns[size_t(column)].name));
            break;
        case Purpose::Delete:
            sql = QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(quoted(m.table), quoted(m.columns[0].name));
            break;
        }
        st = &cached(sql);
    }
    st->reset();
    return *st;
}

// Columns come in mapping order, so result column i belongs to m.columns[i], which materialize
// relies on. Columns Id and Name of table Item give SELECT "Id","Name" FROM "Item".
QString ObjectManager::selectSql(const EntityMap& m) const
{
    QString& sql = m_selectSql[&m];
    if (sql.isEmpty()) {
        QStringList cols;
        for (const ColumnMap& c : m.columns)
            cols << quoted(c.name);
        sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(u','), quoted(m.table));
    }
    return sql;
}

// One mark per column in mapping order, so parameter i + 1 belongs to column i. Two columns Id and
// Name give ("Id","Name") VALUES (?,?).
QString ObjectManager::insertSql(const EntityMap& m) const
{
    QString& sql = m_insertSql[&m];
    if (sql.isEmpty()) {
        QStringList cols, marks;
        for (const ColumnMap& c : m.columns) {
            cols << quoted(c.name);
            marks << QStringLiteral("?");
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(m.table), cols.join(u','), marks.join(u','));
    }
    return sql;
}

// ---- encodings ------------------------------------------------------------

QVariant ObjectManager::linkValue(TObject* target)
{
    // No target is stored as NULL. A target without an id has nothing to store and raises, so new
    // targets have to be given an id before the referring row is encoded.
    if (!target)
        return QVariant();
    const QUuid id = idOf(target);
    if (id.isNull())
        throw EOrmError(QStringLiteral("A link refers to an unsaved %1").arg(target->ClassName()));
    return idText(id);
}

// Turns a field into the form its column stores. Writing, snapshots and change detection all use
// it, so a value and its snapshot are compared in the same form.
QVariant ObjectManager::encode(const Entry& e, int column)
{
    const ColumnMap& c = e.map->columns[size_t(column)];
    if (!c.field)
        return e.snap[size_t(column)];
    void* a = fieldAt(c, e.obj);
    switch (c.kind) {
    case Kind::Link: {
        const rtti::LazyType* lazy = c.link->lazy;
        // An unloaded link cannot have been changed through its object, so the snapshot still
        // holds its id and nothing is loaded just to compare.
        if (!lazy->isLoaded(a))
            return e.snap[size_t(column)];
        return linkValue(lazy->peek(a));
    }
    case Kind::Text:
        if (c.nullable) {
            auto* n = static_cast<Nullable<QString>*>(a);
            return n->hasValue() ? QVariant(n->value()) : QVariant();
        }
        return QVariant(*static_cast<QString*>(a));
    case Kind::Bool:
        if (c.nullable) {
            auto* n = static_cast<Nullable<bool>*>(a);
            return n->hasValue() ? QVariant(qlonglong(n->value())) : QVariant();
        }
        // Stored as integer 1 or 0, the same type SQLite hands back.
        return QVariant(qlonglong(*static_cast<bool*>(a)));
    case Kind::Int:
        if (c.nullable) {
            auto* n = static_cast<Nullable<int>*>(a);
            return n->hasValue() ? QVariant(qlonglong(n->value())) : QVariant();
        }
        return QVariant(qlonglong(*static_cast<int*>(a)));
    case Kind::Double:
    case Kind::DateTime:
        if (c.nullable) {
            auto* n = static_cast<Nullable<double>*>(a);
            return n->hasValue() ? QVariant(n->value()) : QVariant();
        }
        return QVariant(*static_cast<double*>(a));
    case Kind::Guid:
        if (c.nullable) {
            auto* n = static_cast<Nullable<QUuid>*>(a);
            return n->hasValue() ? QVariant(idText(n->value())) : QVariant();
        }
        return QVariant(idText(*static_cast<QUuid*>(a)));
    case Kind::Enum:
        // Enums are stored by name, so renaming a value cuts it off from rows already written,
        // while reordering the values does not.
        return QVariant(c.enumType->nameOf(*static_cast<int*>(a)));
    }
    return QVariant();
}

// Puts a column value into the object and then sets the snapshot. It runs no query: a link to an
// object not yet in memory just gets a loader.
void ObjectManager::decode(Entry& e, int column, const QVariant& v)
{
    const ColumnMap& c = e.map->columns[size_t(column)];
    if (!c.field) {
        e.snap[size_t(column)] = v;
        return;
    }
    void* a = fieldAt(c, e.obj);
    const bool null = v.isNull();
    switch (c.kind) {
    case Kind::Link: {
        const rtti::LazyType* lazy = c.link->lazy;
        if (null) {
            lazy->setObject(a, nullptr);
        } else {
            const QUuid id = parseId(v);
            // A target already in memory is linked directly, so the identity of objects holds
            // across links too.
            auto it = m_identity.find(Key{c.link->target, id});
            if (it != m_identity.end())
                lazy->setObject(a, it->second->obj);
            else
                lazy->setLoader(a, std::make_shared<LinkLoader>(this, c.link->target, id));
        }
        // The id is parsed and written again in the standard form, so a row that spells it in
        // lower case does not look changed.
        e.snap[size_t(column)] = null ? QVariant() : QVariant(idText(parseId(v)));
        return;
    }
    case Kind::Text:
        if (c.nullable)
            *static_cast<Nullable<QString>*>(a) = null ? Nullable<QString>() : Nullable<QString>(v.toString());
        else
            *static_cast<QString*>(a) = v.toString();
        break;
    case Kind::Bool:
        if (c.nullable)
            *static_cast<Nullable<bool>*>(a) = null ? Nullable<bool>() : Nullable<bool>(v.toLongLong() != 0);
        else
            *static_cast<bool*>(a) = v.toLongLong() != 0;
        break;
    case Kind::Int:
        if (c.nullable)
            *static_cast<Nullable<int>*>(a) = null ? Nullable<int>() : Nullable<int>(int(v.toLongLong()));
        else
            *static_cast<int*>(a) = int(v.toLongLong());
        break;
    case Kind::Double:
    case Kind::DateTime:
        if (c.nullable)
            *static_cast<Nullable<double>*>(a) = null ? Nullable<double>() : Nullable<double>(v.toDouble());
        else
            *static_cast<double*>(a) = v.toDouble();
        break;
    case Kind::Guid:
        if (c.nullable)
            *static_cast<Nullable<QUuid>*>(a) = null ? Nullable<QUuid>() : Nullable<QUuid>(parseId(v));
        else
            *static_cast<QUuid*>(a) = parseId(v);
        break;
    case Kind::Enum: {
        // A name the enum does not know gives a negative ordinal and is read as the value with
        // ordinal 0.
        const qint64 ord = c.enumType->ordinalOf(v.toString());
        *static_cast<int*>(a) = ord < 0 ? 0 : int(ord);
        break;
    }
    }
    // Encoded from the field, not copied from the row, so conversions made while reading do not
    // count as changes. NULL in a column mapped to a plain int reads as 0, the snapshot becomes 0,
    // and a flush leaves the row alone.
    e.snap[size_t(column)] = encode(e, column);
}

void ObjectManager::snapshot(Entry& e)
{
    for (size_t i = 0; i < e.map->columns.size(); ++i)
        e.snap[i] = encode(e, int(i));
}

void ObjectManager::snapshotLists(Entry& e)
{
    for (size_t i = 0; i < e.map->lists.size(); ++i) {
        const ListMap& l = e.map->lists[i];
        void* a = fieldAt(l, e.obj);
        if (!l.lazy->isLoaded(a))
            continue;
        e.listSnap[i].clear();
        if (TObject* list = l.lazy->peek(a))
            for (int k = 0, n = l.info->count(list); k < n; ++k)
                e.listSnap[i].push_back(l.info->item(list, k));
        e.listKnown[i] = true;
    }
}

// ---- loading --------------------------------------------------------------

TObject* ObjectManager::materialize(const EntityMap& m, Statement& row)
{
    const QUuid id = parseId(row.value(m.idColumn));
    auto it = m_identity.find(Key{&m, id});
    // The object in memory wins: the row is ignored, and changes not yet flushed are kept.
    if (it != m_identity.end())
        return it->second->obj;
    TObject* obj = m.cls->create();
    auto* e = new Entry;
    e->obj = obj;
    e->map = &m;
    e->id = id;
    e->snap.resize(m.columns.size());
    e->listSnap.resize(m.lists.size());
    e->listKnown.resize(m.lists.size());
    e->index = m_entries.size();
    m_entries.push_back(e);
    m_byMap[e->map].insert(e);
    ++m_generation;
    m_byObject[obj] = e;
    // Registered before the columns are decoded, so a row that links to itself finds this very
    // object instead of getting a loader.
    m_identity[Key{&m, id}] = e;
    for (size_t i = 0; i < m.columns.size(); ++i)
        decode(*e, int(i), row.value(int(i)));
    for (size_t i = 0; i < m.lists.size(); ++i) {
        const ListMap& l = m.lists[i];
        void* a = fieldAt(l, obj);
        TObject* list = l.lazy->peek(a);
        // Makes sure a list object exists, because the loader below fills one and does not create
        // it.
        if (!list) {
            list = l.lazy->targetClass()->create();
            l.lazy->setObject(a, list);
        }
        l.lazy->setLoader(a, std::make_shared<ListLoader>(this, obj, i, list));
    }
    return obj;
}

// Looks in memory first and queries only on a miss; null when the file has no such row either.
TObject* ObjectManager::find(TClass cls, const QUuid& id)
{
    std::lock_guard lock(m_db.mutex());
    const EntityMap* m = Mapping::instance().get(cls);
    auto it = m_identity.find(Key{m, id});
    if (it != m_identity.end())
        return it->second->obj;
    Statement& st = cachedFor(*m, Purpose::ById);
    st.bind(1, idText(id));
    TObject* obj = st.step() ? materialize(*m, st) : nullptr;
    // A statement left in the middle of its rows would keep its read open, so it is reset as soon
    // as the row has been used.
    st.reset();
    return obj;
}

// Goes through find, so the target may have been loaded by other means since the loader was
// installed, and no second object is made.
TObject* ObjectManager::loadLink(const EntityMap* target, const QUuid& id) { return find(target->cls, id); }

std::vector<TObject*> ObjectManager::findAll(TClass cls)
{
    std::lock_guard lock(m_db.mutex());
    const EntityMap* m = Mapping::instance().get(cls);
    Statement& st = cached(selectSql(*m) + QStringLiteral(" ORDER BY rowid"));
    std::vector<TObject*> r;
    // Rows already held come back as the existing objects, with whatever unflushed values they
    // carry.
    while (st.step())
        r.push_back(materialize(*m, st));
    st.reset();
    return r;
}

TObject* ObjectManager::findFirst(TClass cls)
{
    std::lock_guard lock(m_db.mutex());
    const EntityMap* m = Mapping::instance().get(cls);
    Statement& st = cached(selectSql(*m) + QStringLiteral(" ORDER BY rowid LIMIT 1"));
    TObject* obj = st.step() ? materialize(*m, st) : nullptr;
    st.reset();
    return obj;
}

qint64 ObjectManager::count(TClass cls)
{
    const EntityMap* m = Mapping::instance().get(cls);
    // Counts rows in the file, not objects in memory.
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(m->table))).toLongLong();
}

TObject* ObjectManager::loadList(TObject* owner, size_t list, TObject* listObj)
{
    std::lock_guard lock(m_db.mutex());
    Entry* e = entryOf(owner);
    const ListMap& l = mapOf(owner)->lists[list];
    // Emptied first, so filling cannot double the items. An owner that is no longer managed ends
    // up with an empty list.
    l.info->clear(listObj);
    if (!e)
        return listObj;
    const EntityMap& item = *l.item;
    Statement& st = cachedFor(item, Purpose::ByColumn, l.itemColumn);
    st.bind(1, idText(e->id));
    // The query is finished before the list is touched; items then go in by rowid order.
    std::vector<TObject*> items;
    while (st.step())
        items.push_back(materialize(item, st));
    st.reset();
    for (TObject* o : items)
        l.info->add(listObj, o);
    // The loaded content becomes the baseline that cascadeAssociations compares with to find added
    // and dropped items.
    e->listSnap[list] = items;
    e->listKnown[list] = true;
    return listObj;
}

// ---- saving ---------------------------------------------------------------

bool ObjectManager::rowExists(const EntityMap& m, const QUuid& id)
{
    Statement& st = cached(QStringLiteral("SELECT 1 FROM %1 WHERE %2=?").arg(quoted(m.table), quoted(m.columns[0].name)));
    st.bind(1, idText(id));
    const bool found = st.step();
    st.reset();
    return found;
}

// Inserts obj with the new objects it reaches, or takes over an existing row with the same id.
// With keepId false, an id already set is an error. Returns null for an object this operation has
// visited, which ends cycles.
ObjectManager::Entry* ObjectManager::insertCascade(TObject* obj, Op& op, bool keepId)
{
    if (!op.visit(obj))
        return nullptr;
    const EntityMap& m = *mapOf(obj);
    auto* idp = static_cast<QUuid*>(idAt(m, obj));
    const bool hadId = !idp->isNull();
    // The id is set before any cascade, so objects in a cycle can refer to each other. With A and
    // B linked to each other, saving A gives it an id, then B's row is written with that id, and
    // A's row follows.
    if (!hadId) {
        *idp = QUuid::createUuid();
        op.newIds.push_back(obj);
    } else if (!keepId) {
        throw ECannotSaveWithId(QStringLiteral("Cannot save an object of class %1 that already has an id")
                                    .arg(obj->ClassName()));
    }
    // Two objects for one row would overwrite each other, so a second one with the same class and
    // id is refused.
    if (m_identity.count(Key{&m, *idp}))
        throw EObjectAlreadyPersistent(
            QStringLiteral("Object of class %1 with id %2 is already persistent").arg(obj->ClassName(), idText(*idp)));
    // Parts and targets first.
    for (const LinkMap& l : m.links) {
        void* a = fieldAt(l, obj);
        if ((l.cascade & CascadeSaveUpdate) && l.lazy->isLoaded(a))
            if (TObject* t = l.lazy->peek(a); t && !entryOf(t))
                cascadeSave(t, op);
    }
    // Items of a list mapped by their back link point to their owner.
    for (const ListMap& l : m.lists) {
        void* a = fieldAt(l, obj);
        if (!l.mappedBy || !l.lazy->isLoaded(a))
            continue;
        if (TObject* list = l.lazy->peek(a))
            for (int k = 0, n = l.info->count(list); k < n; ++k) {
                TObject* item = l.info->item(list, k);
                void* ba = fieldAt(*l.mappedBy, item);
                // A back link that already points to some owner is left as it is.
                if (l.mappedBy->lazy->isLoaded(ba) && !l.mappedBy->lazy->peek(ba))
                    l.mappedBy->lazy->setObject(ba, obj);
            }
    }
    // An id just generated cannot be in the file, so the query is spared for new objects.
    const bool update = hadId && rowExists(m, *idp);
    auto* e = new Entry;
    e->obj = obj;
    e->map = &m;
    e->id = *idp;
    e->snap.resize(m.columns.size());
    e->listSnap.resize(m.lists.size());
    e->listKnown.resize(m.lists.size());
    e->index = m_entries.size();
    m_entries.push_back(e);
    m_byMap[e->map].insert(e);
    ++m_generation;
    m_byObject[obj] = e;
    m_identity[Key{&m, e->id}] = e;
    // While this is set, changes to the entry record no undo, because a failure discards the whole
    // entry.
    e->inserting = true;
    op.inserted.push_back(e);
    if (update) {
        // Taken over from the file: its owner columns stay as stored.
        Statement& st = cachedFor(m, Purpose::ById);
        st.bind(1, idText(e->id));
        if (st.step())
            for (size_t i = 0; i < m.columns.size(); ++i)
                if (!m.columns[i].field)
                    e->snap[i] = st.value(int(i));
        st.reset();
        std::vector<QVariant> old = e->snap;
        // A null field differs from this marker as well, so NULL overwrites whatever the row held
        // before.
        for (size_t i = 0; i < m.columns.size(); ++i)
            if (m.columns[i].field)
                e->snap[i] = QVariant(QStringLiteral("\x01"));  // forces the write
        writeChanges(*e, op);
    } else {
        Statement& st = cachedFor(m, Purpose::Insert);  // reset: every parameter is null
        for (size_t i = 0; i < m.columns.size(); ++i) {
            e->snap[i] = encode(*e, int(i));
            if (!e->snap[i].isNull())
                st.bind(int(i + 1), e->snap[i]);
        }
        st.exec();
        st.reset();
    }
    // Runs after the row is written, because list items store this entity's id in their owner
    // column.
    cascadeAssociations(*e, op);
    return e;
}

void ObjectManager::cascadeSave(TObject* obj, Op& op)
{
    if (entryOf(obj))
        return;
    // Objects reached by a cascade may carry an id of their own; the check against preset ids
    // applies to the object passed to save().
    insertCascade(obj, op, true);
}

// New linked objects and list items are saved; list membership is written
// to the items' owner columns (or back links).
void ObjectManager::cascadeAssociations(Entry& e, Op& op)
{
    const EntityMap& m = *e.map;
    // A second pass matters for managed objects during a flush, whose links may have been given
    // new targets since they were loaded.
    for (const LinkMap& l : m.links) {
        void* a = fieldAt(l, e.obj);
        if ((l.cascade & CascadeSaveUpdate) && l.lazy->isLoaded(a))
            if (TObject* t = l.lazy->peek(a); t && !entryOf(t))
                cascadeSave(t, op);
    }
    for (size_t li = 0; li < m.lists.size(); ++li) {
        const ListMap& l = m.lists[li];
        void* a = fieldAt(l, e.obj);
        if (!l.lazy->isLoaded(a))
            continue;
        TObject* list = l.lazy->peek(a);
        std::vector<TObject*> items;
        if (list)
            for (int k = 0, n = l.info->count(list); k < n; ++k)
                items.push_back(l.info->item(list, k));
        // A reference into the entry, so the snapshot must not be replaced until the dropped items
        // have been handled.
        const std::vector<TObject*>& before = e.listSnap[li];
        for (TObject* item : items) {
            if (l.mappedBy) {
                void* ba = fieldAt(*l.mappedBy, item);
                if (l.mappedBy->lazy->isLoaded(ba) && !l.mappedBy->lazy->peek(ba))
                    op.setLink(l.mappedBy->lazy, ba, e.obj);
            }
            if (!entryOf(item)) {
                // Without a save cascade the list may hold only managed items; a new one raises
                // and the whole operation is undone.
                if (!(l.cascade & CascadeSaveUpdate))
                    throw EOrmError(QStringLiteral("A list of %1 holds an unsaved %2")
                                        .arg(e.obj->ClassName(), item->ClassName()));
                cascadeSave(item, op);
            }
        }
        // Compares the baseline with the present content: with A, B before and B, C now, A is let
        // go here while B and C belong to the owner.
        if (e.listKnown[li]) {
            for (TObject* old : before) {
                if (std::find(items.begin(), items.end(), old) != items.end())
                    continue;
                Entry* ie = entryOf(old);
                if (!ie)
                    continue;
                if (l.mappedBy) {
                    void* ba = fieldAt(*l.mappedBy, old);
                    // An item whose back link already names another owner has moved and keeps it.
                    // The column itself is written when writeChanges runs for the item.
                    if (l.mappedBy->lazy->isLoaded(ba) && l.mappedBy->lazy->peek(ba) == e.obj)
                        op.setLink(l.mappedBy->lazy, ba, nullptr);
                } else if (ie->snap[size_t(l.itemColumn)] == QVariant(idText(e.id))) {
                    // Done only while the item still names this owner, so the order of owners does
                    // not matter. If an item moves from X to Y and Y is handled first, its
                    // snapshot already says Y and X leaves it alone.
                    op.setSnap(*ie, size_t(l.itemColumn), QVariant());
                    Statement& st = cached(QStringLiteral("UPDATE %1 SET %2=NULL WHERE %3=?")
                                               .arg(quoted(l.item->table), quoted(l.item->columns[size_t(l.itemColumn)].name),
                                                    quoted(l.item->columns[0].name)));
                    st.bind(1, idText(ie->id));
                    st.exec();
                    st.reset();
                }
            }
        }
        if (!l.mappedBy) {
            // With no back link the item has no field for its owner, so the column is updated
            // directly in the item's row. Items whose snapshot already names this owner cost no
            // write.
            const QVariant owner(idText(e.id));
            for (TObject* item : items) {
                Entry* ie = entryOf(item);
                if (!ie || ie->snap[size_t(l.itemColumn)] == owner)
                    continue;
                op.setSnap(*ie, size_t(l.itemColumn), owner);
                Statement& st = cached(QStringLiteral("UPDATE %1 SET %2=? WHERE %3=?")
                                           .arg(quoted(l.item->table), quoted(l.item->columns[size_t(l.itemColumn)].name),
                                                quoted(l.item->columns[0].name)));
                st.bind(1, owner);
                st.bind(2, idText(ie->id));
                st.exec();
                st.reset();
            }
        }
        // The cast to bool matters: an element of vector<bool> is a proxy, and capturing it would
        // read the later value instead of keeping the old one.
        if (!e.inserting)
            op.undo.push_back([&e, li, old = e.listSnap[li], known = bool(e.listKnown[li])] {
                e.listSnap[li] = old;
                e.listKnown[li] = known;
            });
        e.listSnap[li] = std::move(items);
        e.listKnown[li] = true;
    }
}

// Writes the columns whose encoded value differs from the snapshot, and runs no SQL when none
// does. If just Name changed, the statement is UPDATE ... SET "Name"=? WHERE "Id"=?. Columns
// without a field are left to the list handling, and the id is not rewritten.
void ObjectManager::writeChanges(Entry& e, Op& op)
{
    const EntityMap& m = *e.map;
    QStringList sets;
    std::vector<QVariant> values;
    for (size_t i = 0; i < m.columns.size(); ++i) {
        if (!m.columns[i].field || int(i) == m.idColumn)
            continue;
        QVariant v = encode(e, int(i));
        // Nullness is compared on its own, so NULL and an empty or zero value count as different.
        if (v.isNull() == e.snap[i].isNull() && v == e.snap[i])
            continue;
        sets << quoted(m.columns[i].name) + QStringLiteral("=?");
        values.push_back(v);
        // Set before the statement runs; if that raises, the undo step puts the old value back.
        op.setSnap(e, i, v);
    }
    if (sets.isEmpty())
        return;
    // Last in the list, to match the final parameter in the WHERE clause.
    values.push_back(idText(e.id));
    // Not cached, since the text depends on which columns changed and could take many forms.
    Statement st(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                           .arg(quoted(m.table), sets.join(u','), quoted(m.columns[0].name)));
    st.bindAll(values);
    st.exec();
}

// For new objects without an id. A managed object is left alone, so changes to it are written by
// flush(), not by this call. If anything raises, the Op is destroyed uncommitted and memory goes
// back to its former state.
void ObjectManager::save(TObject* obj)
{
    std::lock_guard lock(m_db.mutex());
    if (entryOf(obj))
        return;
    Op op(*this);
    insertCascade(obj, op, false);
    op.commit();
}

// Accepts an object that brings its own id; if the file already has that row, it is updated
// instead of inserted. Unlike save(), a managed object is an error here.
void ObjectManager::saveWithId(TObject* obj)
{
    std::lock_guard lock(m_db.mutex());
    if (entryOf(obj))
        throw EObjectAlreadyPersistent(QStringLiteral("Object of class %1 is already persistent").arg(obj->ClassName()));
    Op op(*this);
    insertCascade(obj, op, true);
    op.commit();
}

// For a managed object this saves new linked objects and list membership; its own changed columns
// wait for flush().
void ObjectManager::saveOrUpdate(TObject* obj)
{
    std::lock_guard lock(m_db.mutex());
    Op op(*this);
    if (Entry* e = entryOf(obj)) {
        op.visit(obj);
        cascadeAssociations(*e, op);
    } else {
        insertCascade(obj, op, !idOf(obj).isNull());
    }
    op.commit();
}

void ObjectManager::flush()
{
    std::lock_guard lock(m_db.mutex());
    Op op(*this);
    // Indexed access is needed because cascades append to m_entries while the loop runs; entries
    // added this way are reached as well.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (Entry* e = m_entries[i]) {
            op.visit(e->obj);
            cascadeAssociations(*e, op);
        }
    // A separate pass, because the columns can be compared only after new targets have ids and
    // back links are set. If managed A links to a new B under a save cascade, B is inserted in the
    // first pass and A's column gets B's id here.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (Entry* e = m_entries[i])
            writeChanges(*e, op);
    op.commit();
}

// An unmanaged object counts as changed. Columns are compared but list membership is not, and a
// link to an object without an id raises instead of returning true.
bool ObjectManager::isChanged(TObject* obj)
{
    std::lock_guard lock(m_db.mutex());
    Entry* e = entryOf(obj);
    if (!e)
        return true;
    for (size_t i = 0; i < e->map->columns.size(); ++i) {
        QVariant v = encode(*e, int(i));
        if (v.isNull() != e->snap[i].isNull() || v != e->snap[i])
            return true;
    }
    return false;
}

// Brings the values of a detached object into the managed one with the same class and id, loading
// that if needed. Use the returned pointer: it is obj itself when no such row exists and obj was
// saved, and otherwise the held object, while obj stays with the caller.
TObject* ObjectManager::merge(TObject* obj)
{
    std::lock_guard lock(m_db.mutex());
    if (!obj || entryOf(obj))
        return obj;
    const QUuid id = idOf(obj);
    TObject* held = id.isNull() ? nullptr : find(obj->ClassType(), id);
    if (!held) {
        saveOrUpdate(obj);
        return obj;
    }
    // Links and lists are not copied, so the held object keeps its own. The new values reach the
    // file with the next flush.
    for (const ColumnMap& c : mapOf(obj)->columns)
        if (c.field && c.kind != Kind::Link)
            c.field->setValue(held, c.field->getValue(obj));
    return held;
}

// ---- removing -------------------------------------------------------------

void ObjectManager::forget(Entry* e)
{
    m_byObject.erase(e->obj);
    // Uses the id stored in the entry, so the key is found even if the object's id field was
    // changed meanwhile.
    m_identity.erase(Key{e->map, e->id});
    if (e->index < m_entries.size() && m_entries[e->index] == e)
        m_entries[e->index] = nullptr;
    m_byMap[e->map].erase(e);
    delete e;
}

// The object must be managed. It is not deleted here: after the commit it is unmanaged but stays
// in memory until clear().
void ObjectManager::remove(TObject* obj)
{
    std::lock_guard lock(m_db.mutex());
    if (!entryOf(obj))
        throw EOrmError(QStringLiteral("Cannot remove an object of class %1 that is not persistent")
                            .arg(obj->ClassName()));
    Op op(*this);
    removeCascade(obj, op);
    op.commit();
}

// Removes the entity in a fixed order: owned list items, references to it, its own row, then owned
// parts. The visited set ends cycles and keeps an object reached twice from being removed twice.
void ObjectManager::removeCascade(TObject* obj, Op& op)
{
    if (!op.visit(obj))
        return;
    Entry* e = entryOf(obj);
    if (!e)
        return;
    const EntityMap& m = *e->map;
    // Items of lists that own them go first.
    for (const ListMap& l : m.lists) {
        if (!(l.cascade & CascadeRemove))
            continue;
        // Loads the list if necessary, since items not yet in memory have to go too.
        TObject* list = l.lazy->object(fieldAt(l, obj));
        std::vector<TObject*> items;
        if (list)
            for (int k = 0, n = l.info->count(list); k < n; ++k)
                items.push_back(l.info->item(list, k));
        // Walks a copy, because removing an item also takes it out of the owner's loaded list.
        for (TObject* item : items)
            removeCascade(item, op);
    }
    // Parts the entity owns, loaded before its row goes.
    std::vector<TObject*> parts;
    for (const LinkMap& l : m.links)
        if (l.cascade & CascadeRemove)
            if (TObject* t = l.lazy->object(fieldAt(l, obj)))
                parts.push_back(t);
    // Every reference to the entity is cleared: rows that point to it stay.
    const QString idString = idText(e->id);
    const QVariant id(idString);
    const Op::Mentions& mentions = op.mentionsOf(m);
    for (const auto& [other, ci] : mentions.columns) {
        const ColumnMap& c = other->columns[ci];
        // The UPDATE covers every row that refers to the entity, in memory or not; the loop below
        // brings the managed entries in line with it.
        Statement& st = cachedFor(*other, Purpose::ClearColumn, int(ci));
        st.bind(1, id);
        st.exec();
        st.reset();
        for (Entry* oe : op.referring(*other, ci, obj, idString)) {
            if (oe == e)
                continue;
            if (c.link) {
                void* a = fieldAt(*c.link, oe->obj);
                const rtti::LazyType* lazy = c.link->lazy;
                if (lazy->isLoaded(a) && lazy->peek(a) == obj) {
                    // A loaded link that was changed to another object is not touched, so that new
                    // target is still written by the next flush.
                    op.setLink(lazy, a, nullptr);
                } else if (!lazy->isLoaded(a) && oe->snap[ci] == id) {
                    // The link was not loaded, so undoing means giving it a loader for the same id
                    // again, not an object.
                    op.undo.push_back([this, lazy, a, target = c.link->target, uuid = e->id] {
                        lazy->setLoader(a, std::make_shared<LinkLoader>(this, target, uuid));
                    });
                    lazy->setObject(a, nullptr);
                }
            }
            // Matches the NULL just written, so a flush does not take the cleared column for a
            // change.
            if (oe->snap[ci] == id)
                op.setSnap(*oe, ci, QVariant());
        }
    }
    // Loaded lists that hold it let it go.
    for (const auto& [owner, li] : mentions.lists) {
        const ListMap& l = owner->lists[li];
        auto [index, fresh] = op.holders.try_emplace(&l);
        if (fresh || index->second.generation != m_generation) {
            // Built again when entities were loaded meanwhile.
            index->second.generation = m_generation;
            index->second.owners.clear();
            for (Entry* oe : entriesOf(owner)) {
                // Joins the snapshot with the present content, as an item may be in just one of
                // them; the set lists an owner once per item. Unloaded lists are not loaded for
                // this.
                std::unordered_set<TObject*> held(oe->listSnap[li].begin(), oe->listSnap[li].end());
                void* a = fieldAt(l, oe->obj);
                if (TObject* list = l.lazy->isLoaded(a) ? l.lazy->peek(a) : nullptr)
                    for (int k = 0, n = l.info->count(list); k < n; ++k)
                        held.insert(l.info->item(list, k));
                for (TObject* item : held)
                    index->second.owners[item].push_back(oe);
            }
        }
        auto found = index->second.owners.find(obj);
        if (found == index->second.owners.end())
            continue;
        for (Entry* oe : found->second) {
            if (oe == e)
                continue;
            void* a = fieldAt(l, oe->obj);
            TObject* list = l.lazy->isLoaded(a) ? l.lazy->peek(a) : nullptr;
            // The index may be older than the last change to the list, so the list itself is
            // checked.
            bool holds = false;
            for (int k = 0, n = list ? l.info->count(list) : 0; k < n && !holds; ++k)
                holds = l.info->item(list, k) == obj;
            if (holds) {
                std::vector<TObject*> before;
                for (int k = 0, n = l.info->count(list); k < n; ++k)
                    before.push_back(l.info->item(list, k));
                // Undoing goes back to the list as it was before the
                // operation first changed it: that content alone is kept,
                // not a copy per item removed from it.
                if (op.kept.insert(list).second)
                    op.undo.push_back([info = l.info, list, before] {
                        info->clear(list);
                        for (TObject* o : before)
                            info->add(list, o);
                    });
                // The list is emptied and refilled without obj, which keeps the order of the
                // others: A, B, C without B becomes A, C.
                l.info->clear(list);
                for (TObject* o : before)
                    if (o != obj)
                        l.info->add(list, o);
            }
            auto& snap = oe->listSnap[li];
            if (std::find(snap.begin(), snap.end(), obj) != snap.end()) {
                // Keyed by the address of the snapshot, apart from the list's own key, so each of
                // the two gets its undo step.
                if (op.kept.insert(&snap).second)
                    op.undo.push_back([&snap, old = snap] { snap = old; });
                snap.erase(std::remove(snap.begin(), snap.end(), obj), snap.end());
            }
        }
        // No managed owner holds obj any more, and the visited set keeps it from being looked up
        // again in this operation.
        index->second.owners.erase(found);
    }
    // The row goes after the references to it are cleared, since enforced foreign keys could
    // otherwise refuse the deletion.
    Statement& del = cachedFor(m, Purpose::Delete);
    del.bind(1, id);
    del.exec();
    del.reset();
    // The entry stays registered until the commit, so a failure has nothing to register again.
    op.removed.push_back(e);
    // Parts go after the entity's own row, which refers to them.
    for (TObject* t : parts)
        removeCascade(t, op);
}

// Drops all entries and deletes the managed objects, along with those removed earlier, so pointers
// to them are invalid afterwards. Nothing is flushed first. The indexes are emptied before the
// objects are deleted, so a lookup cannot return one that is gone.
void ObjectManager::clear()
{
    std::lock_guard lock(m_db.mutex());
    std::vector<TObject*> objs;
    for (Entry* e : m_entries)
        if (e) {
            objs.push_back(e->obj);
            delete e;
        }
    m_entries.clear();
    m_byMap.clear();
    m_byObject.clear();
    m_identity.clear();
    for (TObject* o : objs)
        delete o;
    for (TObject* o : m_removed)
        delete o;
    m_removed.clear();
}

} // namespace orm
