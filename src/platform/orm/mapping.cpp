/*
 * Turns the reflection data of registered entity classes into the table, column, link and list
 * metadata that the mapper works from. Registration only records classes; the first call to
 * Mapping::instance() builds the whole mapping, and a later call builds a new one if the number of
 * registrations or the default string width has changed. The build runs in passes, since links
 * need every table and identifier to exist and lists need the item class's links. Generated column
 * types and field offsets come last, once no more columns can be added.
 */
#include "platform/orm/mapping.h"
#include "platform/orm/connection.h"
#include "platform/rtti/list.h"
#include <atomic>
#include <mutex>

namespace orm {

namespace {

// Underscore positions are judged on the original name, before upper-casing. "OrderItem" gives
// ORDER_ITEM, since 'I' follows the lower-case 'r'. Digits also sort below 'Z', so "Address2"
// gives ADDRESS_2, while "URLPath" gives URLPATH because no capital there follows a lower-case
// letter.
QString applyRule(const QString& name)
{
    QString out;
    out.reserve(name.size() + 8);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (i > 0 && c.unicode() <= 'Z' && name[i - 1].unicode() > '`')
            out += u'_';
        out += c;
    }
    return out.toUpper();
}

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}
// A function-local static is constructed on first call, so classes can register from static
// initializers in other translation units whatever the initialization order. Access it with
// registryMutex() held.
std::vector<TClass>& registry()
{
    static std::vector<TClass> r;
    return r;
}
// Mirrors the registry's size so that Mapping::instance() can notice new registrations without
// taking the registry mutex.
std::atomic<size_t>& registeredCount()
{
    static std::atomic<size_t> n{0};
    return n;
}
std::unique_ptr<Mapping>& current()
{
    static std::unique_ptr<Mapping> m;
    return m;
}
size_t& builtCount()
{
    static size_t n = 0;
    return n;
}

// The match is case-sensitive, and a name without the letter passes through unchanged: with 'F',
// "FName" becomes "Name" and "name" stays as it is.
QString stripFirst(const QString& name, QChar letter)
{
    return name.startsWith(letter) ? name.mid(1) : name;
}

// The class and its ancestors, root first.
std::vector<TClass> chainOf(TClass cls)
{
    std::vector<TClass> chain;
    for (TClass c = cls; c; c = c->parent())
        chain.insert(chain.begin(), c);
    return chain;
}

// Searches from cls upwards, so the declaration nearest to the class wins and a descendant can
// rely on one made by an ancestor.
template<class A>
const A* chainAttribute(TClass cls)
{
    for (TClass c = cls; c; c = c->parent())
        if (const A* a = c->attribute<A>())
            return a;
    return nullptr;
}

QString textType(int width)
{
    return width < 0 ? QStringLiteral("TEXT") : QStringLiteral("VARCHAR(%1)").arg(width);
}

} // namespace

QString tableNameOf(const QString& className) { return applyRule(stripFirst(className, u'T')); }
QString columnNameOf(const QString& fieldName) { return applyRule(stripFirst(fieldName, u'F')); }

Config& config()
{
    static Config c;
    return c;
}

// Registering a class twice has no effect. The count is stored after the push, still under the
// lock, and a changed count is what makes the next Mapping::instance() call rebuild.
void registerEntity(TClass cls)
{
    std::lock_guard lock(registryMutex());
    for (TClass c : registry())
        if (c == cls)
            return;
    registry().push_back(cls);
    registeredCount().store(registry().size(), std::memory_order_release);
}

const std::vector<TClass>& registeredEntities()
{
    std::lock_guard lock(registryMutex());
    return registry();
}

// Case is ignored because generated names mix it: identifier columns keep the class's spelling, as
// in Order_ID, while field columns are upper-cased. Returns -1 when no column matches.
int EntityMap::indexOf(const QString& column) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const EntityMap* Mapping::find(TClass cls) const
{
    for (const auto& e : m_entities)
        if (e->cls == cls)
            return e.get();
    return nullptr;
}

const EntityMap* Mapping::get(TClass cls) const
{
    if (const EntityMap* e = find(cls))
        return e;
    throw EOrmError(QStringLiteral("Class %1 is not a mapped entity").arg(cls ? cls->name() : QStringLiteral("nil")));
}

// Derives kind, width and the default for required from the field's type. A Nullable<T> is
// unwrapped first, so the inner type picks the kind. c.field must already be set, because the
// error message reads its name.
static void plainColumn(ColumnMap& c, const rtti::TypeInfo* t)
{
    if (const rtti::NullableType* n = t->asNullable()) {
        c.nullable = true;
        t = n->innerType();
    }
    c.required = !c.nullable;
    if (t == rtti::stringType()) {
        c.kind = Kind::Text;
        c.width = config().defaultStringWidth;
    } else if (const rtti::EnumType* e = t->asEnum()) {
        if (e->isBoolean()) {
            c.kind = Kind::Bool;
        } else {
            c.kind = Kind::Enum;
            c.enumType = e;
            // Enum columns are as wide as the longest value name: Open and Closed give 6, hence
            // VARCHAR(6).
            for (const QString& n : e->names())
                c.width = std::max(c.width, int(n.size()));
        }
    } else if (const rtti::FloatType* f = t->asFloat()) {
        c.kind = f->isDateTime() ? Kind::DateTime : Kind::Double;
    } else if (t->kind() == rtti::tkInteger) {
        c.kind = Kind::Int;
    } else if (t->name() == QLatin1String("TGUID")) {
        c.kind = Kind::Guid;
    } else {
        throw EOrmError(QStringLiteral("Field %1 has a type the mapper cannot store (%2)")
                            .arg(c.field->name(), t->name()));
    }
}

static QString declaredTypeOf(const ColumnMap& c)
{
    switch (c.kind) {
    case Kind::Text:
    case Kind::Enum:
        return textType(c.width);
    case Kind::Bool:
        return QStringLiteral("BOOLEAN");
    case Kind::Int:
        return QStringLiteral("INTEGER");
    case Kind::Double:
        return QStringLiteral("FLOAT");
    case Kind::DateTime:
        // Date and time fields share one kind, so only the field's exact type tells TIME from
        // DATETIME.
        return c.field && c.field->type() == rtti::timeType() ? QStringLiteral("TIME") : QStringLiteral("DATETIME");
    case Kind::Guid:
    case Kind::Link:
        return QStringLiteral("CHAR(38)");
    }
    return QString();
}

// The caller must hold the registry mutex, as the registry is read here without locking. On an
// exception the partly built mapping is discarded and current() is not touched.
const Mapping& buildMapping()
{
    auto m = std::make_unique<Mapping>();
    const std::vector<TClass> classes = registry();
    // Tables and identifiers first: links and lists refer to them.
    for (TClass cls : classes) {
        auto e = std::make_unique<EntityMap>();
        e->cls = cls;
        const Table* t = cls->attribute<Table>();
        e->table = t ? t->Name : tableNameOf(cls->name());
        // The identifier may be declared on an ancestor, whereas the Table attribute is asked of
        // the class itself.
        const Id* id = chainAttribute<Id>(cls);
        if (!id)
            throw EOrmError(QStringLiteral("Entity %1 declares no identifier").arg(cls->name()));
        e->idField = cls->findField(id->MemberName);
        if (!e->idField)
            throw EOrmError(QStringLiteral("Entity %1 has no field %2").arg(cls->name(), id->MemberName));
        ColumnMap c;
        c.field = e->idField;
        c.kind = Kind::Guid;
        c.required = true;
        const Column* col = e->idField->attribute<Column>();
        // The default name comes from the class that declares the field, so descendants inheriting
        // an identifier share its column name: one declared in TOrder gives Order_ID.
        c.name = col ? col->Name : stripFirst(e->idField->declaringType()->name(), u'T') + QStringLiteral("_ID");
        // The identifier must be the first column; join column names below are built from
        // columns[0] of the target.
        e->columns.push_back(c);
        m->m_entities.push_back(std::move(e));
    }
    // Columns, links and lists of each class, inherited members first.
    struct PendingList { EntityMap* owner; const rtti::Field* field; const ManyValuedAssociation* mva; };
    // Lists wait until each class has its links, because a back link may belong to a class handled
    // later in the loop.
    std::vector<PendingList> lists;
    for (auto& e : m->m_entities) {
        for (TClass c : chainOf(e->cls)) {
            for (const rtti::Field* f : c->declaredFields()) {
                if (f == e->idField || f->hasAttribute<Transient>())
                    continue;
                if (const rtti::LazyType* lazy = f->type()->asLazy()) {
                    if (const auto* mva = f->attribute<ManyValuedAssociation>()) {
                        lists.push_back({e.get(), f, mva});
                        continue;
                    }
                    const EntityMap* target = m->get(lazy->targetClass());
                    const Association* a = f->attribute<Association>();
                    LinkMap l;
                    l.field = f;
                    l.lazy = lazy;
                    l.target = target;
                    // A link without an Association attribute still cascades save and merge.
                    l.cascade = a ? a->CascadeSet : CascadeSaveMerge;
                    // Stored as an index because the column vector keeps growing, here and when
                    // lists add owner columns, which would invalidate a pointer.
                    l.column = int(e->columns.size());
                    ColumnMap jc;
                    jc.field = f;
                    jc.kind = Kind::Link;
                    const JoinColumn* j = f->attribute<JoinColumn>();
                    // For a field FCustomer whose target has the identifier column Customer_ID,
                    // the default is CUSTOMER_Customer_ID.
                    jc.name = j ? j->Name : columnNameOf(f->name()) + u'_' + target->columns[0].name;
                    jc.references = target;
                    e->columns.push_back(jc);
                    e->links.push_back(l);
                    continue;
                }
                ColumnMap pc;
                pc.field = f;
                plainColumn(pc, f->type());
                pc.name = columnNameOf(f->name());
                if (const Column* col = f->attribute<Column>()) {
                    if (!col->Name.isEmpty())
                        pc.name = col->Name;
                    if (col->Length != 0)
                        pc.width = col->Length;
                    // A Column attribute decides this alone, replacing the value derived from
                    // nullability: without the ColumnRequired flag, even a non-nullable field gets
                    // an optional column.
                    pc.required = (col->Properties & ColumnRequired) != 0;
                }
                e->columns.push_back(pc);
            }
        }
    }
    // Link columns point into the final column vectors now.
    for (auto& e : m->m_entities)
        for (LinkMap& l : e->links)
            e->columns[l.column].link = &l;
    // Lists: a back link of the item class, or a column added to the item table.
    for (const PendingList& p : lists) {
        const rtti::LazyType* lazy = p.field->type()->asLazy();
        const rtti::ListInfo* info = lazy->targetClass()->listInfo();
        if (!info)
            throw EOrmError(QStringLiteral("List %1 is not a generic list").arg(p.field->name()));
        // The maps are still owned by the mapping under construction, so the item's map may be
        // modified; a list without a back link adds a column to it.
        auto* item = const_cast<EntityMap*>(m->get(info->itemClass()));
        ListMap l;
        l.field = p.field;
        l.lazy = lazy;
        l.info = info;
        l.item = item;
        l.cascade = p.mva->CascadeSet;
        if (!p.mva->MappedBy.isEmpty()) {
            for (const LinkMap& back : item->links)
                if (back.field->name() == p.mva->MappedBy)
                    l.mappedBy = &back;
            if (!l.mappedBy)
                throw EOrmError(QStringLiteral("List %1: %2 has no back link %3")
                                    .arg(p.field->name(), item->cls->name(), p.mva->MappedBy));
            l.itemColumn = l.mappedBy->column;
        } else {
            ColumnMap oc;
            const ForeignJoinColumn* fj = p.field->attribute<ForeignJoinColumn>();
            // A list FItems in a class with table ORDER and identifier Order_ID gets
            // ITEMS_ORDER_Order_ID. The column has no field of its own, so its offset stays -1,
            // and it is not required.
            oc.name = fj ? fj->Name
                         : columnNameOf(p.field->name()) + u'_' + p.owner->table + u'_' + p.owner->columns[0].name;
            oc.kind = Kind::Link;
            oc.references = p.owner;
            l.itemColumn = int(item->columns.size());
            item->columns.push_back(oc);
        }
        p.owner->lists.push_back(l);
    }
    for (auto& e : m->m_entities)
        for (ColumnMap& c : e->columns)
            c.declaredType = declaredTypeOf(c);
    // Offsets of the mapped fields, measured on one instance per class.
    for (auto& e : m->m_entities) {
        // Classes that cannot be instantiated keep offsets of -1, which means the field itself has
        // to be asked for its address.
        if (!e->cls->hasFactory())
            continue;
        // The constructor runs while Mapping::instance() holds its build lock and the registry
        // mutex, neither of them recursive, so it must not register entities or ask for the
        // mapping.
        std::unique_ptr<TObject> proto(e->cls->create());
        auto offset = [&](const rtti::Field* f) {
            return static_cast<char*>(f->address(proto.get())) - reinterpret_cast<char*>(proto.get());
        };
        e->idOffset = offset(e->idField);
        for (ColumnMap& c : e->columns)
            if (c.field)
                c.offset = offset(c.field);
        for (LinkMap& l : e->links)
            l.offset = offset(l.field);
        for (ListMap& l : e->lists)
            l.offset = offset(l.field);
    }
    current() = std::move(m);
    return *current();
}

const Mapping& Mapping::instance()
{
    // Fast path: built for the registrations made so far.
    static std::atomic<const Mapping*> ready{nullptr};
    static std::atomic<size_t> readyCount{0};
    static std::atomic<int> readyWidth{0};
    if (const Mapping* m = ready.load(std::memory_order_acquire))
        if (readyCount.load(std::memory_order_acquire) == registeredCount().load(std::memory_order_acquire)
            && readyWidth.load(std::memory_order_acquire) == config().defaultStringWidth)
            return *m;
    static std::mutex buildMutex;
    std::lock_guard lock(buildMutex);
    // If a class registers between this read and the build, the recorded count is lower than the
    // registry's size, and the next call simply builds again.
    size_t n;
    {
        std::lock_guard reg(registryMutex());
        n = registry().size();
    }
    static int builtWidth = 0;
    // Checked again under the lock, since another thread may have finished the same build while
    // this one waited.
    if (!current() || builtCount() != n || builtWidth != config().defaultStringWidth) {
        // A mapping handed out stays alive: registration completes before use.
        static std::vector<std::unique_ptr<Mapping>> retired;
        // Moving the old mapping out leaves current() null, so if the build throws, the next call
        // that gets here tries again.
        if (current())
            retired.push_back(std::move(current()));
        std::lock_guard reg(registryMutex());
        buildMapping();
        builtCount() = n;
        builtWidth = config().defaultStringWidth;
    }
    ready.store(current().get(), std::memory_order_release);
    readyCount.store(n, std::memory_order_release);
    readyWidth.store(builtWidth, std::memory_order_release);
    return *current();
}

} // namespace orm
