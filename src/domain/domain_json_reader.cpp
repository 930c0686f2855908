/*
 * Builds an entity graph from domain JSON. FromJsonText parses the text and hands it to FromJson,
 * which collects the classes the document may name and starts a recursive descent: objects and
 * lists call readMember for their parts, and readMember calls back for nested ones. Two maps tie
 * repeated entities together: the "$id" numbers, which last for one call or one self-contained
 * object, and FObjectMap, keyed by type and "ID", which lives as long as the reader. Objects come
 * from OnFindObject, so it must be assigned before an entity not yet known is read. References
 * that cannot be met are queued, and TryResolveReference can link them once both ends are known.
 */
#include "domain/bobase.h"
#include "domain/domain_json.h"
#include "platform/json/json_nesting.h"
#include "platform/orm/attributes.h"
#include "platform/orm/blob.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "platform/rtti/typeof.h"
#include <QUuid>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>

using J = nlohmann::ordered_json;

namespace {

// Checked again during the descent because FromJson also accepts a value that did not come through
// ParseBounded.
constexpr int MaxDepth = json::MaxNesting;

[[noreturn]] void fail(const QString& message) { throw EDomainJsonError(message); }

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The plain text of a value: a string's characters, a number's text.
QString textOf(const J& v)
{
    // A number and its quoted form give the same text, so "ID":12 and "ID":"12" lead to the same
    // object key. Values that are no strings come out as their JSON spelling, such as true or
    // null.
    return v.is_string() ? qs(v.get_ref<const std::string&>()) : qs(v.dump());
}

// "IBF_File" gives "TIBF_File"; a unit part stays.
QString mapTypeName(const QString& name)
{
    // Only the part after the last dot changes: "Unit.IBF_File" becomes "Unit.TIBF_File", while
    // "TIBF_File" stays as it is. Splitting an empty name still gives one empty part, so last()
    // has something to refer to.
    QStringList parts = name.split(u'.');
    QString& last = parts.last();
    if (last.startsWith(u'I') || last.startsWith(u'i'))
        last.prepend(u'T');
    return parts.join(u'.');
}

// The ancestors are searched too, so a class that merely descends from an entity class counts as
// one.
bool isEntityClass(TClass cls)
{
    for (TClass c = cls; c; c = c->parent())
        if (c->hasAttribute<orm::Entity>())
            return true;
    return false;
}

// The entity class a field leads to (a link's target, a list's item).
TClass linkedClass(const rtti::TypeInfo* type)
{
    // The lazy link is unwrapped before the list, so a lazy link to a list of X leads to X. A
    // field that holds no object gives nullptr, which reachableFrom skips.
    TClass cls = nullptr;
    if (const rtti::LazyType* lazy = type->asLazy())
        cls = lazy->targetClass();
    else if (type->kind() == rtti::tkClass)
        cls = type->asClass();
    if (cls && cls->listInfo())
        cls = cls->listInfo()->itemClass();
    return cls;
}

QString memberPath(const QString& outer, const QString& name)
{
    return outer.isEmpty() ? name : outer + u'.' + name;
}

bool toInt(const QString& s, int& out)
{
    // The digit test refuses what QString::toInt would let through at the front, a sign or a
    // blank, so "-5" is no valid part of a date or time.
    bool ok = false;
    out = s.toInt(&ok);
    return ok && !s.isEmpty() && s[0].isDigit();
}

// yyyy-mm-dd, hh:nn[:ss[.zzz]], or both joined by a blank or "T".
bool parseDateTime(const QString& text, double& out)
{
    const QString s = text.trimmed();
    QString datePart, timePart;
    // Hyphens at positions 4 and 7 mark a date; without them the whole text is taken as a time.
    // "2024-03-05T14:30" splits into "2024-03-05" and "14:30", and any separator other than a
    // blank or "T" makes the text invalid.
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
        datePart = s.left(10);
        if (s.size() > 10) {
            if (s[10] != u' ' && s[10] != u'T')
                return false;
            timePart = s.mid(11);
        }
    } else {
        timePart = s;
    }
    double date = 0, time = 0;
    if (!datePart.isEmpty()) {
        const QStringList p = datePart.split(u'-');
        int y, m, d;
        if (p.size() != 3 || !toInt(p[0], y) || !toInt(p[1], m) || !toInt(p[2], d)
            || !rtl::TryEncodeDate(y, m, d, date))
            return false;
    }
    if (!timePart.isEmpty()) {
        const QStringList p = timePart.split(u':');
        int h, mi, se = 0, ms = 0;
        if (p.size() < 2 || p.size() > 3 || !toInt(p[0], h) || !toInt(p[1], mi))
            return false;
        if (p.size() == 3) {
            const QStringList sec = p[2].split(u'.');
            if (sec.size() > 2 || !toInt(sec[0], se))
                return false;
            if (sec.size() == 2) {
                if (sec[1].isEmpty() || sec[1].size() > 3 || !toInt(sec[1], ms))
                    return false;
                // The digits are a decimal fraction, not a count of milliseconds, so short ones
                // are scaled up: ".5" gives 500 and ".05" gives 50.
                for (qsizetype k = sec[1].size(); k < 3; ++k)
                    ms *= 10;
            }
        }
        if (!rtl::TryEncodeTime(h, mi, se, ms, time))
            return false;
    }
    // Written only on success, so the caller's variable keeps its value when the text is refused.
    // A missing date or time adds 0.
    out = date + time;
    return true;
}

} // namespace

// The "$id" numbers of one numbering scope. readObject puts a fresh map in place for a
// "$selfcontained" object, where the same numbers may occur again.
struct TCorvaneJsonDeserializer::IdMap {
    QHash<qint64, TObject*> ids;
};

// State passed down through one FromJson call. ids points to a map on the stack of FromJson or of
// a readObject call, so a Context must not outlive them.
struct TCorvaneJsonDeserializer::Context {
    std::vector<TClass> allowed;  // entity classes the requested class reaches
    IdMap* ids = nullptr;
};

namespace {
// The result class and every entity class it reaches through its links and
// lists, the result class first.
std::vector<TClass> reachableFrom(TClass root)
{
    std::vector<TClass> out;
    if (root && root->listInfo())
        root = root->listInfo()->itemClass();
    // An empty result means that no "$typename" can be matched, so every object described by one
    // reads as no object.
    if (!root || !isEntityClass(root))
        return out;
    out.push_back(root);
    // The list is its own work queue and grows while it is walked, hence the index: push_back
    // could invalidate an iterator. The std::find test keeps each class in once, which also ends
    // the walk when two classes link to each other.
    for (size_t i = 0; i < out.size(); ++i) {
        for (TClass c = out[i]; c; c = c->parent())
            for (const rtti::Field* f : c->declaredFields()) {
                TClass next = linkedClass(f->type());
                if (next && isEntityClass(next) && std::find(out.begin(), out.end(), next) == out.end())
                    out.push_back(next);
            }
    }
    return out;
}
} // namespace

namespace {

// A string gives a text, an integer a 64-bit integer, another number a
// double, true or false a Boolean, anything else null.
Variant variantOf(const J& v)
{
    if (v.is_string())
        return Variant(textOf(v));
    // Integers are tested first because is_number is true for them as well, and a large key would
    // lose digits as a double.
    if (v.is_number_integer())
        return Variant::fromInt64(v.get<qint64>());
    if (v.is_number())
        return Variant(v.get<double>());
    if (v.is_boolean())
        return Variant(v.get<bool>());
    return Variant::null();
}

// The loader of a lazy link read from a description. A list the entity
// owns is filled in place with the items of the list the loader gives (the
// loader keeps that one), so that the entity goes on owning its list.
struct JsonProxyController : ProxyLoader {
    TCorvaneJsonDeserializer::ProxyLoaderFn loader;
    TJsonProxyInfo info;
    TObject* held;
    const rtti::ListInfo* list;
    TObject* load() override
    {
        // The function and the description are the controller's own copies, so the link can still
        // be loaded after the deserializer is gone, provided that whatever the function refers to
        // still exists.
        TObject* got = loader ? loader(info) : nullptr;
        if (!list || !held)
            return got;
        // If the loader answers with the held list itself, clearing it would destroy the very
        // items to be copied. When it gives nothing, or an object that is no list, the held list
        // ends up empty.
        if (got != held) {
            list->clear(held);
            if (got && got->ClassType()->listInfo())
                for (int i = 0, n = list->count(got); i < n; ++i)
                    list->add(held, list->item(got, i));
        }
        return held;
    }
};

struct JsonBlobController : orm::BlobController {
    TCorvaneJsonDeserializer::BlobLoaderFn loader;
    TJsonBlobInfo info;
    QByteArray read() override { return loader ? loader(info) : QByteArray(); }
};

} // namespace

TCorvaneJsonDeserializer::TCorvaneJsonDeserializer() = default;

TCorvaneJsonDeserializer::~TCorvaneJsonDeserializer()
{
    // Ownership covers every finished object, including those OnFindObject took from elsewhere,
    // because FEntities does not record where an object came from. Set it only when nobody else
    // frees them.
    if (!FOwnsEntities)
        return;
    // The list holds an entity once for each time it was read: it is freed once.
    std::unordered_set<TObject*> freed;
    for (TObject* e : FEntities)
        if (freed.insert(e).second)
            delete e;
}

const TDeferredLoadItem& TCorvaneJsonDeserializer::DeferredLoadListGet(int index) const
{
    if (index < 0 || index >= DeferredLoadListCount())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    // Each item has its own allocation, so this reference stays valid while further items are
    // queued. It ends when the item is removed.
    return *FDeferredLoadItems[size_t(index)];
}

void TCorvaneJsonDeserializer::DeferredLoadListRemoveItem(const TDeferredLoadItem& item)
{
    // The item is found by address, not by content, so passing a copy removes nothing. After a
    // removal the caller's reference must not be used again.
    const auto it = std::find_if(FDeferredLoadItems.begin(), FDeferredLoadItems.end(),
                                 [&](const auto& i) { return i.get() == &item; });
    if (it != FDeferredLoadItems.end())
        FDeferredLoadItems.erase(it);
}

TJsonProxyInfo TCorvaneJsonDeserializer::ProxyInfoFromJson(const J& value) const
{
    if (!value.is_object())
        fail(QStringLiteral("(ProxyInfo): Expected JSON Object"));
    const std::pair<const char*, const char*> required[] = {
        {"$proxy", "(ProxyInfo): Proxy property not found"},
        {"class", "(ProxyInfo): ProxyClass property not found"},
        {"member", "(ProxyInfo): ProxyMember property not found"}};
    for (const auto& r : required)
        if (!value.contains(r.first))
            fail(QString::fromLatin1(r.second));
    TJsonProxyInfo info;
    // Only "list", in any letter case, makes a list description; any other value counts as a
    // single link. A missing "key" is accepted and gives null, whereas the three names above are
    // required.
    info.isList = textOf(value["$proxy"]).compare(QLatin1String("list"), Qt::CaseInsensitive) == 0;
    info.className = textOf(value["class"]);
    info.memberName = textOf(value["member"]);
    info.key = value.contains("key") ? variantOf(value["key"]) : Variant::null();
    return info;
}

TJsonBlobInfo TCorvaneJsonDeserializer::BlobInfoFromJson(const J& value) const
{
    if (!value.is_object())
        fail(QStringLiteral("(BlobInfo): Not a JSON object"));
    const std::pair<const char*, const char*> required[] = {
        {"class", "(BlobInfo): ProxyClass property not found"},
        {"member", "(BlobInfo): ProxyMember property not found"},
        {"$lazyblob", "(BlobInfo): Blob property not found"}};
    // Presence is all that is tested here: the value of "$lazyblob" itself is not read, and the
    // first missing name decides the message.
    for (const auto& r : required)
        if (!value.contains(r.first))
            fail(QString::fromLatin1(r.second));
    TJsonBlobInfo info;
    info.className = textOf(value["class"]);
    info.memberName = textOf(value["member"]);
    info.key = value.contains("key") ? variantOf(value["key"]) : Variant::null();
    return info;
}

bool TCorvaneJsonDeserializer::TryResolveReference(const TDeferredLoadItem& item)
{
    // The key has the form readObject builds, for example "TIBF_File.12". An object read since the
    // reference was queued is therefore found without asking the event.
    TObject* referenced = FObjectMap.value(item.itemType + u'.' + item.itemKey);
    if (!referenced && OnTryResolveFromDatabase)
        referenced = OnTryResolveFromDatabase(*this, item);
    if (!referenced)
        return false;
    // classKeyName is the "$id" text of the "$reference" object. The owner is found only if that
    // text equals its "ID", since FObjectMap is keyed by that and not by the document's running
    // numbers.
    TObject* owner = FObjectMap.value(item.className + u'.' + item.classKeyName);
    if (!owner)
        fail(QStringLiteral("Member not found"));
    TClass cls = owner->ClassType();
    if (!item.isListMember) {
        const rtti::Member* m = cls->findField(item.classMemberName);
        if (!m)
            m = cls->findProperty(item.classMemberName);
        if (!m)
            fail(QStringLiteral("Member \"%1\" not found on class \"%2\".").arg(item.classMemberName, cls->name()));
        // A lazy link is set directly at its address. Other members go through assign, so an error
        // raised by a setter is recorded in AssignmentErrors and the result is still true.
        if (auto* f = dynamic_cast<const rtti::Field*>(m); f && f->type()->asLazy())
            f->type()->asLazy()->setObject(f->address(owner), referenced);
        else
            assign(owner, m, rtti::Value::fromObject(referenced, referenced->ClassType()));
        return true;
    }
    const rtti::Member* m = nullptr;
    // The plain name is tried before the one with "_": for "Files" a member "Files" wins over
    // "_Files".
    for (const QString& name : {item.classMemberName, u'_' + item.classMemberName}) {
        m = cls->findField(name);
        if (!m)
            m = cls->findProperty(name);
        if (m)
            break;
    }
    if (!m)
        return false;
    TObject* list = nullptr;
    if (auto* f = dynamic_cast<const rtti::Field*>(m))
        list = f->type()->asLazy() ? f->type()->asLazy()->object(f->address(owner)) : f->getValue(owner).asObject();
    else if (auto* p = dynamic_cast<const rtti::Property*>(m); p->isReadable())
        list = p->getValue(owner).asObject();
    if (!list || !list->ClassType()->listInfo())
        fail(QStringLiteral("Invalid value type"));
    // There is no check here whether the object is already in the list. The queued item also
    // stays, so the caller should remove it after success instead of resolving it again.
    list->ClassType()->listInfo()->add(list, referenced);
    return true;
}

TObject* TCorvaneJsonDeserializer::FromJsonText(const QString& text, TClass resultClass)
{
    QString why;  // the nesting too deep, or a number out of range
    const J value = json::ParseBounded(text.toUtf8(), nullptr, &why);
    // The specific reason is tested before is_discarded, so that a too deep nesting is reported as
    // such and not as invalid JSON in general.
    if (!why.isEmpty())
        fail(why);
    if (value.is_discarded())
        fail(QStringLiteral("The input is not valid JSON"));
    return FromJson(value, resultClass);
}

TObject* TCorvaneJsonDeserializer::FromJson(const J& value, TClass resultClass)
{
    Context cx;
    cx.allowed = reachableFrom(resultClass);
    // The "$id" numbers start afresh with each call, but FObjectMap does not: an entity read by an
    // earlier call is reused here without asking OnFindObject, and its members are written over.
    IdMap ids;
    cx.ids = &ids;
    return readObjectOrList(cx, resultClass, nullptr, value, QString(), 0);
}

TClass TCorvaneJsonDeserializer::findClassOfTypeName(const Context& cx, const QString& typeName,
                                                     TClass declared) const
{
    const QString mapped = mapTypeName(typeName);
    const QString last = mapped.mid(mapped.lastIndexOf(u'.') + 1);
    TClass found = nullptr;
    // All qualified names are compared before any short name, so two classes of the same name in
    // different units are told apart when the document gives the unit. Otherwise the first short
    // match in reach order wins.
    for (TClass c : cx.allowed)
        if (c->qualifiedName() == mapped) {
            found = c;
            break;
        }
    if (!found)
        for (TClass c : cx.allowed)
            if (c->name() == last) {
                found = c;
                break;
            }
    // A match that does not fit the declared class ends the search; no later candidate is tried.
    if (found && declared && !found->inheritsFrom(declared))
        return nullptr;
    return found;
}

TObject* TCorvaneJsonDeserializer::readObjectOrList(Context& cx, TClass cls, TObject* existing, const J& value,
                                                    const QString& member, int depth)
{
    if (depth > MaxDepth)
        fail(QStringLiteral("%1: JSON nesting deeper than %2 levels").arg(member, QString::number(MaxDepth)));
    // A value of the wrong shape, such as an object where a list is expected, reads as nothing and
    // raises no error. existing matters for lists only.
    if (cls && cls->listInfo())
        return value.is_array() ? readList(cx, cls, existing, value, member, depth) : nullptr;
    return value.is_object() ? readObject(cx, cls, value, member, depth) : nullptr;
}

TObject* TCorvaneJsonDeserializer::readList(Context& cx, TClass listClass, TObject* existing, const J& value,
                                            const QString& member, int depth)
{
    const rtti::ListInfo* li = listClass->listInfo();
    TClass item = li->itemClass();
    // Owns a newly made list until it is complete, so an error in an item frees it. A list passed
    // in as existing is not freed, but keeps just the items read before the error.
    std::unique_ptr<TObject> made;
    TObject* list = existing;
    if (!list) {
        made.reset(listClass->create());
        list = made.get();
    }
    li->clear(list);
    for (const J& e : value) {
        // Items go straight to readObject, past the check in readObjectOrList, so the depth must
        // be tested here too.
        if (depth + 1 > MaxDepth)
            fail(QStringLiteral("%1: JSON nesting deeper than %2 levels").arg(member, QString::number(MaxDepth)));
        // Elements that give no object are dropped, not stored as null: with one readable entity,
        // [{...}, 5, {"$ref":99}] gives a list of one when 99 is unknown.
        if (TObject* o = e.is_object() ? readObject(cx, item, e, member, depth + 1) : nullptr)
            li->add(list, o);
    }
    made.release();
    return list;
}

TObject* TCorvaneJsonDeserializer::readObject(Context& cx, TClass declared, const J& value, const QString& member,
                                              int depth)
{
    if (!value.is_object())
        return nullptr;
    const QString where = member.isEmpty() && declared ? declared->name() : member;
    // A back reference is settled first and its other members are ignored. An unknown number, or
    // an object that does not fit the declared class, reads as no object.
    if (auto ref = value.find("$ref"); ref != value.end()) {
        if (!ref->is_number_integer())
            fail(QStringLiteral("%1: \"$ref\" is not an integer").arg(where));
        TObject* o = cx.ids->ids.value(ref->get<qint64>());
        return o && (!declared || o->InheritsFrom(declared)) ? o : nullptr;
    }
    // Must come before the "$typename" branch, because a deferred reference carries a "$typename"
    // as well and would be taken for an entity.
    if (value.contains("$reference"))
        return readDeferredReference(cx, value);
    auto typeName = value.find("$typename");
    if (typeName == value.end() || !typeName->is_string())
        return nullptr;
    const QString typeText = qs(typeName->get_ref<const std::string&>());
    TClass cls = findClassOfTypeName(cx, typeText, declared);
    if (!cls)
        return nullptr;
    auto id = value.find("$id");
    if (id != value.end() && !id->is_number_integer())
        fail(QStringLiteral("%1: \"$id\" is not an integer").arg(where));
    auto key = value.find("ID");
    // An object without "ID" is skipped whole. Its "$id" is not registered either, so later
    // references to it read as no object.
    if (key == value.end())
        return nullptr;

    IdMap own;
    IdMap* outer = cx.ids;
    // Switched before the members are read, so the object's own "$id" also goes into the inner map
    // and a "$ref" outside it cannot reach it.
    if (value.contains("$selfcontained"))
        cx.ids = &own;
    // Puts the outer map back on every way out, exceptions included. It is declared after own and
    // thus destroyed first, so cx.ids does not point to a dead map.
    struct Restore {
        Context& cx;
        IdMap* outer;
        ~Restore() { cx.ids = outer; }
    } restore{cx, outer};

    // The key uses the document's spelling of the type, not the class found: "IBF_File" with ID 12
    // gives "TIBF_File.12", while the same type written with a unit gives a different key.
    const QString objectKey = mapTypeName(typeText) + u'.' + textOf(*key);
    TObject* target = FObjectMap.value(objectKey);
    if (!target) {
        if (!OnFindObject)
            fail(QStringLiteral("OnFindObject not assigned"));
        target = OnFindObject(*this, cls, textOf(*key));
        if (!target || !target->InheritsFrom(cls))
            return nullptr;
        // Entered before the members are read, so a nested occurrence of the same entity gets this
        // object instead of a second one from OnFindObject.
        FObjectMap.insert(objectKey, target);
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        const QString name = qs(it.key());
        if (name == u"$typename" || name == u"$ref" || name == u"$selfcontained")
            continue;
        if (name == u"$id") {
            const qint64 n = it.value().get<qint64>();
            if (cx.ids->ids.contains(n))
                fail(QStringLiteral("%1: \"$id\" %2: Duplicates not allowed").arg(where, QString::number(n)));
            // Registered as soon as "$id" is met, while the object is still being filled, so
            // members that follow can refer back to it and cycles work.
            cx.ids->ids.insert(n, target);
            continue;
        }
        // Members are sought on the class named in the document, even if the target is of a
        // descendant class. Unknown names are ignored, and "ID" is assigned like any other member.
        const rtti::Member* m = findMember(cls, name);
        if (m)
            readMember(cx, target, m, it.value(), depth);
    }
    if (OnEntityCreated)
        OnEntityCreated(*this, target);
    // Reached after all members, so nested entities stand in the list before the one that contains
    // them.
    FEntities.push_back(target);
    return target;
}

TObject* TCorvaneJsonDeserializer::readDeferredReference(Context& cx, const J& value)
{
    const J& kind = value["$reference"];
    if (!kind.is_string() || (kind != "single" && kind != "list"))
        fail(QStringLiteral("Invalid $reference indicator"));
    const std::pair<const char*, const char*> required[] = {{"class", "Missing proxy class"},
                                                            {"member", "Missing proxy member"},
                                                            {"$id", "Missing ID"},
                                                            {"$typename", "Missing $type"},
                                                            {"key", "Missing key"}};
    for (const auto& r : required)
        if (!value.contains(r.first))
            fail(QString::fromLatin1(r.second));
    const QString itemType = mapTypeName(textOf(value["$typename"]));
    const QString itemKey = textOf(value["key"]);
    if (TObject* o = FObjectMap.value(itemType + u'.' + itemKey))
        return o;
    // Here the lookup gets no declared class to compare with, and an object it gives is returned
    // without being entered in FObjectMap.
    if (OnFindObject)
        if (TClass cls = findClassOfTypeName(cx, textOf(value["$typename"]), nullptr))
            if (TObject* o = OnFindObject(*this, cls, itemKey))
                return o;
    TDeferredLoadItem item;
    item.className = mapTypeName(textOf(value["class"]));
    item.classMemberName = textOf(value["member"]);
    // In a deferred reference "$id" identifies the owner for TryResolveReference; it is not
    // registered as a number for "$ref".
    item.classKeyName = textOf(value["$id"]);
    item.isListMember = kind == "list";
    item.itemType = itemType;
    item.itemKey = itemKey;
    FDeferredLoadItems.push_back(std::make_unique<TDeferredLoadItem>(std::move(item)));
    return nullptr;
}

const rtti::Member* TCorvaneJsonDeserializer::findMember(TClass cls, const QString& name)
{
    // Field, then property, then both with "_" before the name; ignoring
    // case. Remembered per class and name, misses included.
    const QString key = cls->name() + u'\n' + name;
    // The iterator tells a remembered miss, stored as nullptr, from a name not looked up yet;
    // value() would give nullptr for both.
    auto it = FMemberCache.constFind(key);
    if (it != FMemberCache.constEnd())
        return it.value();
    const rtti::Member* m = cls->findField(name);
    if (!m)
        m = cls->findProperty(name);
    if (!m)
        m = cls->findField(u'_' + name);
    if (!m)
        m = cls->findProperty(u'_' + name);
    FMemberCache.insert(key, m);
    return m;
}

void TCorvaneJsonDeserializer::assign(TObject* target, const rtti::Member* member, const rtti::Value& v)
{
    // Only the write is forgiven. Errors in the JSON value are raised by readValue before assign
    // is called and stop the reading. A property that cannot be written is passed over without a
    // record.
    try {
        if (auto* f = dynamic_cast<const rtti::Field*>(member))
            f->setValue(target, v);
        else if (auto* p = dynamic_cast<const rtti::Property*>(member); p && p->isWritable())
            p->setValue(target, v);
    } catch (const std::exception& e) {
        FAssignmentErrors.append(
            QStringLiteral("%1.%2: %3").arg(target->ClassName(), member->name(), QString::fromUtf8(e.what())));
    }
}

void TCorvaneJsonDeserializer::readMember(Context& cx, TObject* target, const rtti::Member* member, const J& value,
                                          int depth)
{
    const auto* field = dynamic_cast<const rtti::Field*>(member);
    const auto* prop = dynamic_cast<const rtti::Property*>(member);
    const rtti::TypeInfo* type = field ? field->type() : prop->type();
    if (const rtti::NullableType* n = type->asNullable()) {
        if (value.is_null()) {
            assign(target, member, rtti::Value::defaultOf(type));
            return;
        }
        // The value is read as the inner type and then cast to the nullable one. An empty result,
        // meaning that the value had no usable kind, becomes the nullable type's default.
        const rtti::Value inner = readValue(cx, target, member, n->innerType(), value, depth);
        assign(target, member, inner.isEmpty() ? rtti::Value::defaultOf(type) : inner.cast(type));
        return;
    }
    if (const rtti::LazyType* lazy = type->asLazy(); lazy && field) {
        void* addr = field->address(target);
        const QString path = memberPath(QString(), member->name());
        if (value.is_object() && value.contains("$proxy")) {
            const TJsonProxyInfo info = ProxyInfoFromJson(value);
            // Without a loader the link keeps what it holds (an entity's own
            // list is not dropped); with one it is read on first use.
            if (ProxyLoader) {
                auto controller = std::make_shared<JsonProxyController>();
                controller->loader = ProxyLoader;
                controller->info = info;
                // Must be taken before setLoader changes the link: load() later fills this very
                // list, so the owner goes on using the same object.
                controller->held = lazy->peek(addr);
                controller->list = lazy->targetClass()->listInfo();
                lazy->setLoader(addr, std::move(controller));
            }
        } else if (!value.is_object() && !value.is_array() && !value.is_null()) {
            fail(QStringLiteral("%1: (Proxy): Expected JSON Object, Array or Null").arg(path));
        } else if (const rtti::ListInfo* li = lazy->targetClass()->listInfo()) {
            // A list the entity owns is filled or emptied in place, never
            // dropped.
            TObject* current = lazy->object(addr);
            // With a current list, readList fills it and hands the same pointer back to the link;
            // without one it makes a new list. Any other value arriving here, null or an object
            // without "$proxy", empties the list.
            if (value.is_array())
                lazy->setObject(addr, readObjectOrList(cx, lazy->targetClass(), current, value, path, depth + 1));
            else if (current)
                li->clear(current);
        } else {
            // An object that cannot be read, or an array where a single object belongs, sets the
            // link to nullptr just as null does.
            lazy->setObject(addr, value.is_null() ? nullptr
                                                  : readObjectOrList(cx, lazy->targetClass(), nullptr, value, path,
                                                                     depth + 1));
        }
        return;
    }
    if (type == rtti::TypeOf<orm::TBlob>() && field) {
        readBlob(*static_cast<orm::TBlob*>(field->address(target)), member->name(), value);
        return;
    }
    const rtti::Value v = readValue(cx, target, member, type, value, depth);
    // A member present with an unusable value is reset to its type's default, for example a null
    // for an integer; a member absent from the document keeps what it has.
    assign(target, member, v.isEmpty() ? rtti::Value::defaultOf(type) : v);
}

// Data Base64 gives the bytes, a description leaves the blob to be read on
// first use, null makes it null.
void TCorvaneJsonDeserializer::readBlob(orm::TBlob& blob, const QString& name, const J& value)
{
    if (value.is_string()) {
        QByteArray bytes;
        if (!domainjson::DataBase64Decode(textOf(value), bytes))
            fail(QStringLiteral("%1: malformed Base64 data").arg(name));
        blob.setData(bytes);
    } else if (value.is_object()) {
        auto controller = std::make_shared<JsonBlobController>();
        controller->loader = BlobLoader;
        // Raises when the object is no complete description, before the blob is touched, so the
        // blob then keeps its content. The Base64 branch likewise decodes fully before it stores.
        controller->info = BlobInfoFromJson(value);
        blob.setController(std::move(controller));
    } else if (value.is_null()) {
        blob.setNull();
    } else {
        fail(QStringLiteral("%1: (TBlob): Not JSON String nor Null").arg(name));
    }
}

rtti::Value TCorvaneJsonDeserializer::readValue(Context& cx, TObject* target, const rtti::Member* member,
                                                const rtti::TypeInfo* type, const J& value, int depth)
{
    const QString& name = member->name();
    // An empty rtti::Value returned from here means that the value's kind does not suit, and
    // readMember turns it into a default. Values that the format forbids raise instead.
    if (const rtti::FloatType* ft = type->asFloat()) {
        if (ft->isDateTime()) {
            if (value.is_null())
                return rtti::Value::fromFloat(type, 0);
            if (!value.is_string())
                fail(QStringLiteral("%1: (TDateTime): Not a JSON String").arg(name));
            const QString text = textOf(value);
            double dt = 0;
            if (!text.isEmpty() && !parseDateTime(text, dt))
                fail(QStringLiteral("%1: (TDateTime): \"%2\" is not a date-time").arg(name, text));
            return rtti::Value::fromFloat(type, dt);
        }
        if (value.is_string())
            return rtti::Value::fromFloat(type, rtl::StrToFloat(textOf(value), rtl::formatSettings()));
        if (value.is_number())
            return rtti::Value::fromFloat(type, value.get<double>());
        return rtti::Value();
    }
    switch (type->kind()) {
    case rtti::tkEnumeration: {
        const rtti::EnumType* e = type->asEnum();
        // Booleans are an enumeration kind, so they must be sorted out first. They are strict: 1
        // or "true" raises and is not converted.
        if (e->isBoolean()) {
            if (!value.is_boolean())
                fail(QStringLiteral("%1: (Boolean): Not a JSON boolean").arg(name));
            return rtti::Value(value.get<bool>());
        }
        if (value.is_string()) {
            const int64_t ord = e->ordinalOf(textOf(value));
            if (ord < 0)
                fail(QStringLiteral("%1: \"%2\" is not a value of %3").arg(name, textOf(value), e->name()));
            return rtti::Value::fromOrdinal(type, ord);
        }
        if (value.is_number_integer()) {
            const qint64 ord = value.get<qint64>();
            // Ordinals count from 0, so a type with three names accepts 0 to 2.
            if (ord < 0 || ord >= e->names().size())
                fail(QStringLiteral("%1: %2 is not a value of %3").arg(name, QString::number(ord), e->name()));
            return rtti::Value::fromOrdinal(type, ord);
        }
        return rtti::Value();
    }
    case rtti::tkInteger:
    case rtti::tkInt64: {
        if (value.is_string())
            return rtti::Value::fromOrdinal(type, rtl::StrToInt(textOf(value)));
        if (!value.is_number())
            return rtti::Value();
        // A whole number in the property's range, however it is written
        // (7, 7.0, 7e0); any other number is refused, never dropped.
        const rtti::OrdinalType* o = type->asOrdinal();
        qint64 lo = o->minValue(), hi = o->maxValue();
        if (hi < lo) {
            // an unsigned 64-bit type (its maximum -1): integers as they come
            if (value.is_number_integer())
                return rtti::Value::fromOrdinal(type, value.get<qint64>());
            // Integers have already returned, so this range serves only numbers written with a
            // point or exponent, such as 7e0, and limits them to what a signed 64-bit value can
            // hold.
            lo = 0;
            hi = std::numeric_limits<qint64>::max();
        }
        const auto outOfRange = [&] {
            fail(QStringLiteral("%1: %2 is out of range").arg(name, QString::fromStdString(value.dump())));
        };
        qint64 v = 0;
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            // Compared while still unsigned: 9223372036854775808 would turn negative when
            // converted to qint64 and escape a test against the maximum.
            if (u > std::uint64_t(hi))
                outOfRange();
            v = qint64(u);
        } else if (value.is_number_integer()) {
            v = value.get<qint64>();
        } else {
            const double d = value.get<double>();
            if (std::trunc(d) != d)
                fail(QStringLiteral("%1: %2 is not a whole number").arg(name, QString::fromStdString(value.dump())));
            // hi + 1 as a double is exact for both widths
            if (d < double(lo) || d >= double(hi) + 1.0)
                outOfRange();
            // The range test must precede this conversion, which is undefined for a double that
            // does not fit. For the 64-bit maximum, double(hi) rounds up to 9223372036854775808
            // and adding 1 changes nothing, so exactly that value is the first one refused.
            v = qint64(d);
        }
        if (v < lo || v > hi)
            outOfRange();
        return rtti::Value::fromOrdinal(type, v);
    }
    case rtti::tkChar:
    case rtti::tkWChar:
        if (value.is_string()) {
            const QString s = textOf(value);
            return rtti::Value::fromOrdinal(type, s.isEmpty() ? 0 : s[0].unicode());
        }
        // Only the low 16 bits are kept, so 65601 gives 65, the letter A. From a string only the
        // first UTF-16 unit is used, and an empty one gives 0.
        if (value.is_number_integer())
            return rtti::Value::fromOrdinal(type, value.get<qint64>() & 0xFFFF);
        return rtti::Value();
    case rtti::tkUString:
    case rtti::tkString:
    case rtti::tkLString:
    case rtti::tkWString: {
        QString s;
        if (value.is_string()) {
            s = textOf(value);
            bool base64 = false;
            // These three members carry their text as Base64. Both spellings are compared because
            // findMember may have found either the property or the field with a leading F.
            for (const char* n : {"FileMeasures", "FileProposals", "MeasureLibrary"})
                base64 = base64 || rtti::sameName(name, QLatin1String(n))
                         || rtti::sameName(name, u'F' + QLatin1String(n));
            if (base64) {
                QString decoded;
                // Must be tested before decoding, since the four letters of "null" are themselves
                // valid Base64 and would give garbage.
                if (s == u"null")
                    decoded.clear();
                else if (!domainjson::TextBase64Decode(s, decoded))
                    fail(QStringLiteral("%1: malformed Base64 text").arg(name));
                s = decoded;
            }
        } else if (value.is_number_integer()) {
            // An integer keeps its JSON digits exactly, while other numbers are formatted with the
            // rtl settings. Null, arrays and objects leave s empty, so the member becomes an empty
            // string.
            s = textOf(value);
        } else if (value.is_number()) {
            s = rtl::FloatToStr(value.get<double>(), rtl::formatSettings());
        } else if (value.is_boolean()) {
            s = value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
        }
        return rtti::Value::fromString(type, s);
    }
    case rtti::tkClass: {
        TClass cls = type->asClass();
        TObject* current = nullptr;
        if (auto* f = dynamic_cast<const rtti::Field*>(member))
            current = f->getValue(target).asObject();
        else if (auto* p = dynamic_cast<const rtti::Property*>(member); p->isReadable())
            current = p->getValue(target).asObject();
        // Only a list is handed its current object, to be refilled in place; for a single object
        // the one read replaces the current one.
        TObject* read = readObjectOrList(cx, cls, cls->listInfo() ? current : nullptr, value, name, depth + 1);
        return rtti::Value::fromObject(read, cls);
    }
    default:
        break;
    }
    if (type == rtti::TypeOf<QUuid>()) {
        if (value.is_null())
            return rtti::Value::from(QUuid());
        if (!value.is_string())
            fail(QStringLiteral("%1: (TGUID): Not a JSON String or NULL").arg(name));
        QString s = textOf(value);
        if (!s.startsWith(u'{'))
            s = u'{' + s + u'}';
        const QUuid id = QUuid::fromString(s);
        // QUuid::fromString answers malformed text with the null GUID, so a null result is
        // accepted only when the text spells that GUID out. The braces added above make both
        // spellings comparable.
        if (id.isNull() && s != u"{00000000-0000-0000-0000-000000000000}")
            throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(textOf(value)));
        return rtti::Value::from(id);
    }
    if (type == rtti::TypeOf<QByteArray>()) {
        QByteArray bytes;
        // Only a malformed string raises; a value that is no string gives empty bytes.
        if (value.is_string() && !domainjson::DataBase64Decode(textOf(value), bytes))
            fail(QStringLiteral("%1: malformed Base64 data").arg(name));
        return rtti::Value::from(bytes);
    }
    // Reached by a type that no branch above handles, whatever the value is: even null raises
    // here.
    fail(QStringLiteral("Cannot serialize/deserialize member \"%1.%2\". Unsupported type: %3")
             .arg(target->ClassName(), name, type->name()));
}
