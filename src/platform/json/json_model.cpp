/*
 * Writes objects as JSON and fills objects from it, driven by their run-time type information.
 * Writing walks the object with a Writer that appends to one byte buffer. Reading checks the
 * nesting, parses the text into a JDoc and sets up a member cache for the thread, which must be in
 * place before fillObject runs; fillObject, fillList, readValue and newObject then call each other
 * down the tree. The writer's value() and readValue() look in a locked table of custom forms
 * before they go by a type's kind. Input or values that do not fit end in an EConversionError.
 */
#include "platform/json/json_model.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "platform/rtti/typeof.h"
#include "platform/json/json_doc.h"
#include "platform/json/json_nesting.h"
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

VORN_CLASS_IMPL(JSONNameAttribute, TCustomAttribute)

namespace json {

namespace {

constexpr int MaxDepth = MaxNesting;

const rtl::FormatSettings& pointSettings()
{
    static const rtl::FormatSettings fs;  // en-US defaults: a point
    return fs;
}

// A JSONNameAttribute gives the name as it stands. Otherwise one leading F is dropped and the
// first letter made small: FUserName becomes userName, FFile becomes file.
// ClassMembers::fieldFor() puts the F back when reading, so the two must change together.
QString memberName(const rtti::Field* f)
{
    if (auto* a = f->attribute<JSONNameAttribute>())
        return a->Name;
    QString n = f->name();
    if (n.startsWith(u'F'))
        n.remove(0, 1);
    if (!n.isEmpty())
        n[0] = n[0].toLower();
    return n;
}

[[noreturn]] void conversionError(const QString& member, const QString& what)
{
    // Both texts go in with one arg call, so a %2 inside a member name, which may come from the
    // input, is not taken for a placeholder.
    throw EConversionError(QStringLiteral("Conversion error on member '%1': %2").arg(member, what));
}

// The T and Z are literal text in the format. The value is written as it is, with no shift between
// time zones.
QString isoDateTime(double dt)
{
    return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\""), dt, pointSettings());
}

// "yyyy-mm-ddThh:nn:ss[.zzz][Z]" or a date alone; false when malformed.
bool parseIsoDateTime(const QString& s, double& out)
{
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    auto num = [&](int pos, int len, int& v) {
        if (pos + len > s.size())
            return false;
        v = 0;
        for (int i = pos; i < pos + len; ++i) {
            if (!s[i].isDigit())
                return false;
            v = v * 10 + s[i].digitValue();
        }
        return true;
    };
    // The length test stands before s[4] and s[7] are read, so a short text is refused without
    // reading past its end.
    if (!num(0, 4, y) || s.size() < 10 || s[4] != u'-' || !num(5, 2, mo) || s[7] != u'-' || !num(8, 2, d))
        return false;
    int p = 10;
    if (p < s.size() && (s[p] == u'T' || s[p] == u' ')) {
        if (!num(p + 1, 2, h) || s.size() < p + 9 || s[p + 3] != u':' || !num(p + 4, 2, mi)
            || s[p + 6] != u':' || !num(p + 7, 2, sec))
            return false;
        p += 9;
        if (p < s.size() && s[p] == u'.') {
            int start = ++p;
            int frac = 0, digits = 0;
            while (p < s.size() && s[p].isDigit()) {
                if (digits < 3) {
                    frac = frac * 10 + s[p].digitValue();
                    ++digits;
                }
                ++p;
            }
            if (p == start)
                return false;
            // Pads the fraction to milliseconds: .5 has one digit and becomes 500. Digits after
            // the third were stepped over above, so .1239 gives 123, cut and not rounded.
            while (digits++ < 3)
                frac *= 10;
            ms = frac;
        }
    }
    if (p < s.size() && s[p] == u'Z')
        ++p;
    // Whatever is left over makes the text malformed, so an offset such as +02:00 is refused, not
    // ignored.
    if (p != s.size())
        return false;
    double date, time;
    if (!rtl::TryEncodeDate(y, mo, d, date) || !rtl::TryEncodeTime(h, mi, sec, ms, time))
        return false;
    // Before day zero the time is taken away, since its size counts forward within the day: day -1
    // with time 0.25 is -1.25, not -0.75.
    out = date < 0 ? date - time : date + time;
    return true;
}

// The lock and the map are function statics, built on first use, so a registration made while
// other statics are still being set up finds them ready.
std::mutex& formsLock()
{
    static std::mutex m;
    return m;
}

std::map<const rtti::TypeInfo*, CustomForm>& forms()
{
    static std::map<const rtti::TypeInfo*, CustomForm> f;
    return f;
}

const CustomForm* customForm(const rtti::TypeInfo* t)
{
    std::lock_guard<std::mutex> g(formsLock());
    auto it = forms().find(t);
    // The pointer is used after the lock is gone. That works because a std::map does not move its
    // entries when others are added; a container that moves them would break it.
    return it == forms().end() ? nullptr : &it->second;
}

} // namespace

// ---- writer ----------------------------------------------------------------

void appendAscii(QByteArray& out, const QString& s)
{
    out += '"';
    appendAsciiText(out, s);
    out += '"';
}

void appendAsciiText(QByteArray& out, QStringView s)
{
    static const char hex[] = "0123456789ABCDEF";
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'\b': out += "\\b"; break;
        case u'\t': out += "\\t"; break;
        case u'\n': out += "\\n"; break;
        case u'\f': out += "\\f"; break;
        case u'\r': out += "\\r"; break;
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'/': out += "\\/"; break;
        default:
            if (c < 32 || c > 127) {
                const char esc[] = {'\\', 'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
                out.append(esc, 6);
            } else {
                out += char(c);
            }
        }
    }
}

// Close to the largest double, rounding the text can push it out of range. 1.7976931348623157E308
// rounded to 15 digits is 1.79769313486232E308, which no double holds and a parser refuses. So
// text of that size is read back as a test, and the shortest exact form is used if that fails.
QByteArray numberText(double d)
{
    QByteArray text = rtl::FloatToStr(d, pointSettings()).toLatin1();
    if (std::fabs(d) < 1.7976931348623e308)
        return text;
    double back = 0;
    if (std::from_chars(text.constData(), text.constData() + text.size(), back).ec == std::errc())
        return text;
    char buffer[32];
    std::string shortest(buffer, std::to_chars(buffer, buffer + sizeof buffer, d).ptr);
    // to_chars writes e+308; this brings it to the E308 style, without a plus sign.
    if (const size_t e = shortest.find('e'); e != std::string::npos) {
        shortest[e] = 'E';
        if (shortest[e + 1] == '+')
            shortest.erase(e + 1, 1);
    }
    return QByteArray::fromStdString(shortest);
}

namespace {

class Writer {
public:
    QByteArray out;
    NonFinite nonFinite = NonFinite::Refuse;

    // The fields of a class with their member names in JSON form, worked
    // out once per class and write.
    struct ClassFields {
        std::vector<const rtti::Field*> fields;
        std::vector<QByteArray> names;  // quoted, with the colon
        std::vector<QString> plain;
    };
    std::unordered_map<TClass, ClassFields> classes;

    // The names are quoted and escaped once per class, so a list of many objects of one class does
    // not repeat that work. The entry is filled when try_emplace reports the class as new.
    const ClassFields& fieldsOf(TClass cls)
    {
        auto [it, added] = classes.try_emplace(cls);
        if (added) {
            it->second.fields = cls->fields();
            for (const rtti::Field* f : it->second.fields) {
                QString name = memberName(f);
                QByteArray quoted;
                appendAscii(quoted, name);
                quoted += ':';
                it->second.names.push_back(quoted);
                it->second.plain.push_back(name);
            }
        }
        return it->second;
    }

    void object(const TObject* obj, int depth)
    {
        if (!obj) {
            out += "null";
            return;
        }
        // This also ends the walk when objects refer to each other in a circle: the depth grows
        // with each step until the limit throws.
        if (depth > MaxDepth)
            throw EConversionError(QStringLiteral("Object nesting deeper than %1 levels").arg(MaxDepth));
        // The object's own class decides what is written, not the declared type of the field that
        // holds it, so fields added by a derived class are included.
        TClass cls = obj->ClassType();
        if (const rtti::ListInfo* li = cls->listInfo()) {
            // ownsObjects is fixed text and does not reflect the list. fillList() looks only for
            // listHelper, so the two names written here and read there must stay in step.
            out += "{\"ownsObjects\":true,\"listHelper\":[";
            int n = li->count(obj);
            for (int i = 0; i < n; ++i) {
                if (i)
                    out += ',';
                object(li->item(obj, i), depth + 1);
            }
            out += "]}";
            return;
        }
        out += '{';
        // value() may come back here and add further classes while this reference is in use. An
        // unordered_map keeps its elements in place when it grows, so the reference stays good.
        const ClassFields& known = fieldsOf(cls);
        for (size_t i = 0; i < known.fields.size(); ++i) {
            if (i)
                out += ',';
            out += known.names[i];
            value(known.fields[i]->getValue(const_cast<TObject*>(obj)), known.plain[i], depth + 1);
        }
        out += '}';
    }

    void value(const rtti::Value& v, const QString& member, int depth)
    {
        const rtti::TypeInfo* t = v.type();
        if (!t) {
            out += "null";
            return;
        }
        if (const CustomForm* form = customForm(t)) {
            QString text;
            form->write(text, v);
            out += text.toLatin1();
            return;
        }
        switch (t->kind()) {
        case rtti::tkInteger:
        case rtti::tkInt64: {
            // An unsigned 64-bit value must not pass through the signed ordinal: its maximum,
            // 18446744073709551615, would be written as -1.
            const rtti::OrdinalType* o = t->asOrdinal();
            if (o && o->ordType() == rtti::OrdType::UQWord)
                out += QByteArray::number(static_cast<qulonglong>(v.asUInt64()));
            else
                out += QByteArray::number(static_cast<qlonglong>(v.asOrdinal()));
            return;
        }
        case rtti::tkEnumeration: {
            const rtti::EnumType* e = t->asEnum();
            if (!e || e->isBoolean())
                out += v.asBoolean() ? "true" : "false";
            else
                appendAscii(out, e->nameOf(v.asOrdinal()));
            return;
        }
        case rtti::tkChar:
        case rtti::tkWChar:
        case rtti::tkString:
        case rtti::tkLString:
        case rtti::tkWString:
        case rtti::tkUString:
            appendAscii(out, v.asString());
            return;
        case rtti::tkFloat: {
            double d = v.asExtended();
            // JSON has no NaN or infinity. Under Refuse the write fails and names the member;
            // otherwise null is written, which readValue() turns into NaN, so an infinity does not
            // come back as one.
            if (!std::isfinite(d)) {
                if (nonFinite == NonFinite::Refuse)
                    conversionError(member, QStringLiteral("a number that is not finite cannot be written"));
                out += "null";
                return;
            }
            const rtti::FloatType* f = t->asFloat();
            if (f && f->isDateTime())
                appendAscii(out, isoDateTime(d));
            else
                out += numberText(d);
            return;
        }
        case rtti::tkClass:
            object(v.asObject(), depth);
            return;
        case rtti::tkDynArray: {
            const rtti::DynArrayType* a = t->asDynArray();
            // A null pointer stands for an empty array and is written as [], not as null.
            const void* data = v.data();
            size_t n = data ? a->length(data) : 0;
            out += '[';
            for (size_t i = 0; i < n; ++i) {
                if (i)
                    out += ',';
                value(a->element(data, i), member, depth + 1);
            }
            out += ']';
            return;
        }
        case rtti::tkRecord:
            record(v, member, depth);
            return;
        default:
            conversionError(member, QStringLiteral("type %1 cannot be written").arg(t->name()));
        }
    }

    void record(const rtti::Value& v, const QString& member, int depth)
    {
        const rtti::TypeInfo* t = v.type();
        if (depth > MaxDepth)
            throw EConversionError(QStringLiteral("Object nesting deeper than %1 levels").arg(MaxDepth));
        // The special records are tried before the general one, which would write them as arrays
        // of their fields. A nullable passes its depth on unchanged, as it adds no level to the
        // JSON.
        if (const rtti::NullableType* n = t->asNullable()) {
            if (n->hasValue(v.data()))
                value(n->value(v.data()), member, depth);
            else
                out += "null";
            return;
        }
        if (const rtti::LazyType* l = t->asLazy()) {
            object(l->peek(v.data()), depth);
            return;
        }
        if (t == rtti::TypeOf<QUuid>()) {
            appendAscii(out, v.as<QUuid>().toString(QUuid::WithBraces).toUpper());
            return;
        }
        // A record becomes an array without names, so the order of its fields is the format.
        // Putting a new field anywhere but last changes what older texts mean to readValue().
        const rtti::StructType* s = t->asStruct();
        out += '[';
        bool first = true;
        for (const rtti::Field* f : s->fields()) {
            if (!first)
                out += ',';
            first = false;
            value(f->getRecordValue(v.data()), member, depth + 1);
        }
        out += ']';
    }
};

// ---- reader ----------------------------------------------------------------

QString jsonKind(const JVal& j)
{
    switch (j.type()) {
    case JType::Null: return QStringLiteral("null");
    case JType::Object: return QStringLiteral("an object");
    case JType::Array: return QStringLiteral("an array");
    case JType::String: return QStringLiteral("a string");
    case JType::Boolean: return QStringLiteral("a Boolean");
    default: return QStringLiteral("a number");
    }
}

[[noreturn]] void wrongType(const QString& member, const JVal& j, const rtti::TypeInfo* t)
{
    conversionError(member, QStringLiteral("%1 cannot be read into type %2").arg(jsonKind(j), t->name()));
}

// The marks of unpaired surrogates (see JDoc) undone.
QString unmarked(const QString& s)
{
    if (!s.contains(QChar(0xFFFF)))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Two units are taken at a time: FFFF E03D gives back D83D, and FFFF FFFF gives one FFFF.
        // An FFFF at the very end has no partner and is kept.
        if (c == 0xFFFF && i + 1 < s.size()) {
            const char16_t m = s[++i].unicode();
            out += m == 0xFFFF ? QChar(0xFFFF) : QChar(char16_t(0xD800 + (m - 0xE000)));
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString text(const JVal& j)
{
    const std::string_view s = j.string();
    // The length is passed on, so a zero character inside the string does not cut it short.
    const QString t = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return j.markedSurrogates() ? unmarked(t) : t;
}

void fillObject(TObject* obj, const JVal& j, int depth, const QString& path);

// A new object of cls from j (an object; a list from {"listHelper":[...]}).
std::unique_ptr<TObject> newObject(TClass cls, const JVal& j, const QString& member, int depth)
{
    if (!j.is_object())
        conversionError(member, QStringLiteral("%1 cannot be read into class %2").arg(jsonKind(j), cls->name()));
    if (!cls->hasFactory())
        conversionError(member, QStringLiteral("class %1 cannot be created").arg(cls->name()));
    // Owned here while it is filled, so an error in a nested member frees the half-filled object.
    // The caller takes over the ownership.
    std::unique_ptr<TObject> obj(cls->create());
    fillObject(obj.get(), j, depth, member);
    return obj;
}

// The name of the member being read ("path.key"), made only when an error
// names it.
struct MemberName {
    // Refers to its path and key without copying them, so it must not outlive the strings it was
    // made from; fillObject() keeps both alive during the call to readValue().
    const QString& path;
    std::string_view key;
    QString text() const
    {
        const QString k = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
        return path.isEmpty() ? k : path + u'.' + k;
    }
};

rtti::Value readValue(const rtti::TypeInfo* t, const JVal& j, const MemberName& member, int depth,
                      const rtti::Value* current);

void fillList(TObject* list, const rtti::ListInfo* li, const JVal& j, const QString& member, int depth)
{
    // Without a listHelper the list stays as it is. Items are added behind those it already holds;
    // nothing is cleared first.
    const JVal helper = j.find("listHelper");
    if (!helper.valid())
        return;
    if (!helper.is_array())
        wrongType(member, helper, list->ClassType());
    TClass item = li->itemClass();
    for (uint32_t i = 0; i < helper.size(); ++i) {
        const JVal e = helper.at(i);
        if (e.is_null()) {
            li->add(list, nullptr);
            continue;
        }
        std::unique_ptr<TObject> o = newObject(item, e, member, depth + 1);
        // Given up only after add() has returned, so the item is still freed if add() throws.
        li->add(list, o.get());
        o.release();
    }
}

// The field a member name reaches in one class, found once per class and
// name during one read (the lists of one read hold many objects of a class).
struct ClassMembers {
    std::vector<const rtti::Field*> fields;
    std::unordered_map<std::string, const rtti::Field*> byName;

    // Three rounds in falling order: a name attribute that matches exactly, a field called F plus
    // the name, then a field with the bare name. For "Name", FName therefore wins over Name. A
    // field with an attribute is skipped in the last two rounds, so it answers to its attribute's
    // name alone.
    const rtti::Field* fieldFor(const std::string& name)
    {
        auto found = byName.find(name);
        if (found != byName.end())
            return found->second;
        const QString key = QString::fromStdString(name);
        const rtti::Field* target = nullptr;
        for (const rtti::Field* f : fields)
            if (auto* a = f->attribute<JSONNameAttribute>(); a && a->Name == key) {
                target = f;
                break;
            }
        if (!target)
            for (const rtti::Field* f : fields)
                if (!f->hasAttribute<JSONNameAttribute>() && rtti::sameName(f->name(), u'F' + key)) {
                    target = f;
                    break;
                }
        if (!target)
            for (const rtti::Field* f : fields)
                if (!f->hasAttribute<JSONNameAttribute>() && rtti::sameName(f->name(), key)) {
                    target = f;
                    break;
                }
        // Misses are stored too, as null, so an unknown name that repeats in a long list is
        // searched for once.
        byName.emplace(name, target);
        return target;
    }
};

// The member cache of the read running on this thread; a read starts with
// an empty one, so classes and fields never outlive it.
thread_local std::unordered_map<TClass, ClassMembers>* t_members = nullptr;

// Restoring the outer cache lets a read start inside another on the same thread, as when a custom
// form reads an object, and also works when an exception unwinds. It cannot be copied because
// t_members holds its address.
struct MemberCacheScope {
    std::unordered_map<TClass, ClassMembers> cache;
    std::unordered_map<TClass, ClassMembers>* outer;
    MemberCacheScope() : outer(t_members) { t_members = &cache; }
    ~MemberCacheScope() { t_members = outer; }
    MemberCacheScope(const MemberCacheScope&) = delete;
    MemberCacheScope& operator=(const MemberCacheScope&) = delete;
};

// Needs a live MemberCacheScope on this thread, since t_members is null otherwise. The reference
// stays good while nested objects add their own classes to the map.
ClassMembers& membersOf(TClass cls)
{
    auto [it, added] = t_members->try_emplace(cls);
    if (added)
        it->second.fields = cls->fields();
    return it->second;
}

// path: the member that holds obj ("" at the top), so errors name
// nested members as "items.name".
void fillObject(TObject* obj, const JVal& j, int depth, const QString& path)
{
    if (depth > MaxDepth)
        throw EConversionError(QStringLiteral("Object nesting deeper than %1 levels").arg(MaxDepth));
    TClass cls = obj->ClassType();
    if (const rtti::ListInfo* li = cls->listInfo()) {
        fillList(obj, li, j, path.isEmpty() ? cls->name() : path, depth);
        return;
    }
    // Members are taken in text order, so for a plain field the last of repeated names stays.
    // Names without a field are skipped, and fields the text does not mention keep their values.
    ClassMembers& known = membersOf(cls);
    for (uint32_t i = 0; i < j.size(); ++i) {
        const std::string key(j.keyAt(i));
        const rtti::Field* target = known.fieldFor(key);
        if (!target)
            continue;
        const MemberName name{path, key};
        const rtti::TypeInfo* t = target->type();
        // Class fields are dealt with here because readValue() has no case for them: an object
        // already in the field has to be filled in place, not replaced.
        if (t->kind() == rtti::tkClass) {
            const QString member = name.text();
            // An object field: fill the object it holds, else create one.
            // null leaves the field as it is (its object belongs to obj).
            const JVal v = j.at(i);
            if (v.is_null())
                continue;
            // The object that is there keeps its own class, which may be derived from the declared
            // one; just its members are filled. A new object, made when the field is empty, has
            // the declared class.
            TObject* existing = target->getValue(obj).asObject();
            if (existing) {
                if (!v.is_object())
                    wrongType(member, v, t);
                fillObject(existing, v, depth + 1, member);
                continue;
            }
            TClass fc = t->asClass();
            std::unique_ptr<TObject> o = newObject(fc, v, member, depth + 1);
            // The field is set before the pointer is given up, so the new object is freed if
            // setValue() throws.
            target->setValue(obj, rtti::Value::fromObject(o.get(), fc));
            o.release();
            continue;
        }
        // The present value goes along so that a record given as a short array keeps its remaining
        // fields.
        rtti::Value cur = target->getValue(obj);
        target->setValue(obj, readValue(t, j.at(i), name, depth + 1, &cur));
    }
}

// A whole number in the range of the field's type, however it is written
// (7, 7.0, 7e0); one outside it is an error naming the member, never cut to
// the type's width.
rtti::Value wholeNumber(const rtti::TypeInfo* t, const JVal& j, const QString& member)
{
    if (!j.is_number())
        wrongType(member, j, t);
    const rtti::OrdinalType* o = t->asOrdinal();
    const int64_t lo = o->minValue();
    // An unsigned 64-bit type gives its maximum as -1.
    const uint64_t hi = o->maxValue() < lo ? std::numeric_limits<uint64_t>::max() : uint64_t(o->maxValue());
    const auto outOfRange = [&] { conversionError(member, QString::fromStdString(j.dump()) + QStringLiteral(" is out of range")); };
    // Compared as unsigned, since the value may lie above the signed range. It is then passed on
    // with the same bits, so 18446744073709551615 for an unsigned 64-bit field travels as -1.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.unsignedInteger();
        if (u > hi)
            outOfRange();
        return rtti::Value::fromOrdinal(t, int64_t(u));
    }
    if (j.is_number_integer()) {
        const int64_t v = j.integer();
        if (v < lo || (v >= 0 && uint64_t(v) > hi))
            outOfRange();
        return rtti::Value::fromOrdinal(t, v);
    }
    // Must come before the range test on the double. -9223372036854775809 is one below the signed
    // 64-bit range, but its double rounds to exactly the minimum and would be let through.
    if (j.wholeBeyond64Bits())
        outOfRange();
    const double d = j.number();
    // Turns away fractions, and does so before the range test: for a type that ends at 255, 255.0
    // is taken, 255.5 is the wrong type and 256.0 is out of range.
    if (std::trunc(d) != d)
        wrongType(member, j, t);
    // hi + 1 is a power of two (or the width's top) for every ordinal width,
    // so its double is exact; lo likewise.
    if (d < double(lo) || d >= double(hi) + 1.0)
        outOfRange();
    // A double from 2^63 upwards does not fit int64_t, and converting it directly is undefined.
    // Going through uint64_t covers the upper half of an unsigned 64-bit type.
    return d < 0 ? rtti::Value::fromOrdinal(t, int64_t(d)) : rtti::Value::fromOrdinal(t, int64_t(uint64_t(d)));
}

rtti::Value readValue(const rtti::TypeInfo* t, const JVal& j, const MemberName& member, int depth,
                      const rtti::Value* current)
{
    if (depth > MaxDepth)
        throw EConversionError(QStringLiteral("Object nesting deeper than %1 levels").arg(MaxDepth));
    if (const CustomForm* form = customForm(t)) {
        // The form gets this value's JSON as text of its own, rebuilt by dump(), and knows nothing
        // of where it stood. Its error is therefore thrown again with the member's name.
        std::string text = j.dump();
        try {
            return form->read(t, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
        } catch (const EConversionError& e) {
            conversionError(member.text(), e.message());  // told by the member
        }
    }
    switch (t->kind()) {
    case rtti::tkInteger:
    case rtti::tkInt64:
        return wholeNumber(t, j, member.text());
    case rtti::tkEnumeration: {
        const rtti::EnumType* e = t->asEnum();
        if (!e || e->isBoolean()) {
            if (!j.is_boolean())
                wrongType(member.text(), j, t);
            return rtti::Value(j.boolean()).cast(t);
        }
        if (!j.is_string())
            wrongType(member.text(), j, t);
        // A negative ordinal means that the type has no such name.
        int64_t ord = e->ordinalOf(text(j));
        if (ord < 0)
            conversionError(member.text(), QStringLiteral("'%1' is not a value of %2").arg(text(j), e->name()));
        return rtti::Value::fromOrdinal(t, ord);
    }
    case rtti::tkChar:
    case rtti::tkWChar: {
        if (!j.is_string())
            wrongType(member.text(), j, t);
        // Takes the first UTF-16 unit and drops the rest; an empty string gives character 0.
        QString s = text(j);
        return rtti::Value::fromOrdinal(t, s.isEmpty() ? 0 : s[0].unicode());
    }
    case rtti::tkString:
    case rtti::tkLString:
    case rtti::tkWString:
    case rtti::tkUString:
        if (j.is_null())
            return rtti::Value::defaultOf(t);
        if (!j.is_string())
            wrongType(member.text(), j, t);
        return rtti::Value::fromString(t, text(j));
    case rtti::tkFloat: {
        const rtti::FloatType* f = t->asFloat();
        // The counterpart of the writer's null for a number that is not finite. It applies to date
        // fields as well, as this test comes first.
        if (j.is_null())
            return rtti::Value::fromFloat(t, std::numeric_limits<double>::quiet_NaN());
        // A date may also come as a plain number; such a value goes past this block and is read as
        // any other float.
        if (f && f->isDateTime() && j.is_string()) {
            double dt;
            if (!parseIsoDateTime(text(j), dt))
                conversionError(member.text(), QStringLiteral("'%1' is not a valid date and time").arg(text(j)));
            return rtti::Value::fromFloat(t, dt);
        }
        if (!j.is_number())
            wrongType(member.text(), j, t);
        return rtti::Value::fromFloat(t, j.number());
    }
    case rtti::tkDynArray: {
        if (j.is_null())
            return rtti::Value::defaultOf(t);
        if (!j.is_array())
            wrongType(member.text(), j, t);
        const rtti::DynArrayType* a = t->asDynArray();
        const rtti::TypeInfo* et = a->elementType();
        rtti::Value result = rtti::Value::defaultOf(t);
        a->setLength(result.data(), j.size());
        // Objects made for the elements are freed again if a later element
        // fails; once stored they belong to the owner of the array.
        std::vector<std::unique_ptr<TObject>> made;
        for (uint32_t i = 0; i < j.size(); ++i) {
            const JVal e = j.at(i);
            if (et->kind() == rtti::tkClass) {
                // A null element is left as setLength() made it, so the positions of the others do
                // not shift.
                if (!e.is_null()) {
                    made.push_back(newObject(et->asClass(), e, member.text(), depth + 1));
                    a->setElement(result.data(), i, rtti::Value::fromObject(made.back().get(), et->asClass()));
                }
            } else {
                a->setElement(result.data(), i, readValue(et, e, member, depth + 1, nullptr));
            }
        }
        for (auto& m : made)
            m.release();
        return result;
    }
    case rtti::tkRecord: {
        if (const rtti::NullableType* n = t->asNullable()) {
            rtti::Value result = rtti::Value::defaultOf(t);
            // null gives the nullable without a value, whatever its inner type; any other JSON
            // must fit the inner type.
            if (!j.is_null())
                n->setValue(result.data(), readValue(n->innerType(), j, member, depth + 1, nullptr));
            return result;
        }
        if (const rtti::LazyType* l = t->asLazy()) {
            rtti::Value result = rtti::Value::defaultOf(t);
            if (!j.is_null()) {
                std::unique_ptr<TObject> o = newObject(l->targetClass(), j, member.text(), depth + 1);
                l->setObject(result.data(), o.release());
            }
            return result;
        }
        if (t == rtti::TypeOf<QUuid>()) {
            if (!j.is_string())
                wrongType(member.text(), j, t);
            // QUuid turns malformed text into the null id. A true null GUID has 32 zeros in its
            // text, so a null id with any other count of zeros means the text was bad.
            QUuid id(text(j));
            if (id.isNull() && text(j).count(u'0') != 32)
                conversionError(member.text(), QStringLiteral("'%1' is not a valid GUID").arg(text(j)));
            return rtti::Value::from(id);
        }
        if (!j.is_array())
            wrongType(member.text(), j, t);
        const rtti::StructType* s = t->asStruct();
        // Fields are matched by position. With three fields and a two-element array the third
        // keeps its present value, or its default when there is no current record of this type;
        // elements beyond the last field are ignored.
        rtti::Value result = current && current->type() == t ? *current : rtti::Value::defaultOf(t);
        std::vector<const rtti::Field*> fields = s->fields();
        for (size_t i = 0; i < fields.size() && i < j.size(); ++i)
            fields[i]->setRecordValue(result.data(),
                                      readValue(fields[i]->type(), j.at(uint32_t(i)), member, depth + 1, nullptr));
        return result;
    }
    default:
        conversionError(member.text(), QStringLiteral("type %1 cannot be read").arg(t->name()));
    }
}

// Parses text into doc; its root must be an object.
void parseObject(JDoc& doc, const QByteArray& utf8)
{
    // Counted before parsing, so that a hostile text never reaches the
    // parser's own limits.
    if (NestingDepth(utf8) > MaxNesting)
        throw EConversionError(NestingTooDeepText());
    // root() is asked only after a successful parse, because a failed one may leave no node behind
    // it. If the parse stopped at a number too large for a double inside a named member, the error
    // names both; otherwise it is the general one.
    if (!doc.parse(utf8.constData(), utf8.constData() + utf8.size()) || !doc.root().is_object()) {
        if (const auto& o = doc.overflow(); o && !o->member.empty())
            conversionError(QString::fromStdString(o->member),
                            ShortNumberText(o->number) + QStringLiteral(" is out of range"));
        throw EConversionError(QStringLiteral("The input value is not a valid Object"));
    }
}

} // namespace

// The escaped text is pure ASCII, so reading it as Latin-1 gives the same characters.
void appendString(QString& out, const QString& s)
{
    QByteArray ascii;
    appendAscii(ascii, s);
    out += QLatin1String(ascii);
}

QString quoted(const QString& s)
{
    QString r;
    appendString(r, s);
    return r;
}

QString ObjectToJson(const TObject* obj, NonFinite nonFinite)
{
    return QString::fromLatin1(ObjectToJsonUtf8(obj, nonFinite));
}

// A null object gives the text null, and an error part of the way leaves no output, since the
// buffer is returned at the end.
QByteArray ObjectToJsonUtf8(const TObject* obj, NonFinite nonFinite)
{
    Writer w;
    w.nonFinite = nonFinite;
    w.object(obj, 0);
    return w.out;
}

// Registering a type again replaces its form. The table belongs to the whole process, so the form
// applies to reads and writes on other threads too.
void RegisterCustomForm(const rtti::TypeInfo* type, CustomForm form)
{
    std::lock_guard<std::mutex> g(formsLock());
    forms()[type] = form;
}

// Blank text counts as no object, and so does null in small letters with or without space around
// it; NULL does not.
bool IsNoObjectText(const QString& text)
{
    QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("null");
}

void JsonToObject(TObject* obj, const QString& text)
{
    JsonToObjectUtf8(obj, text.toUtf8());
}

// A text that fails to parse leaves obj untouched. An error found later, while filling, leaves the
// members read up to then in place. doc must stay alive during the fill, as the handles point into
// it.
void JsonToObjectUtf8(TObject* obj, const QByteArray& utf8)
{
    JDoc doc;
    parseObject(doc, utf8);
    MemberCacheScope members;
    fillObject(obj, doc.root(), 0, QString());
}

// Returns null for a text that holds no object, which callers must expect. Otherwise the caller
// owns the result; if filling fails, the new object is freed and the error passes on.
TObject* JsonToNewObject(TClass cls, const QString& text)
{
    if (IsNoObjectText(text))
        return nullptr;
    JDoc doc;
    parseObject(doc, text.toUtf8());
    std::unique_ptr<TObject> obj(cls->create());
    MemberCacheScope members;
    fillObject(obj.get(), doc.root(), 0, QString());
    return obj.release();
}

} // namespace json
