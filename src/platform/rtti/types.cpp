/*
 * Creates the type descriptors, registers them, completes them on demand, answers lookups by name
 * and carries reflective calls through to the accessors and invokers that the templates supply.
 * The creation functions put a descriptor in the registry while related types such as a parent or
 * element may still be unresolved; ensureTypeBuilt later runs its build function, which asks for
 * them. Descriptors are heap objects that stay registered. The builders refine members and end the
 * process on a wrong declaration, whereas misuse at run time throws an exception.
 */
#include "platform/rtti/declare.h"
#include "platform/rtti/types.h"
#include "platform/rtl/asciicase.h"
#include <QHash>
#include <QtGlobal>
#include <mutex>

namespace rtti {

// ---- registry and deferred building ---------------------------------------

namespace {

// Descriptors in order of registration. Lookups by name take the first match, so this order
// decides between types with equal names. The mutex guards the list alone, not the descriptors in
// it.
struct Registry {
    std::mutex mutex;
    std::vector<const TypeInfo*> types;
};

Registry& registry()
{
    static auto* r = new Registry;  // never destroyed: descriptors live for the program's life
    return *r;
}

// To be called last, when the descriptor's parts are set: once it is in the list, another thread's
// types() can pick it up and build it.
template<class T>
T* registered(T* t)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.types.push_back(t);
    return t;
}

// Building a descriptor may reach other types (member types, the parent)
// and through them the descriptor itself; one recursive lock serialises all
// building, and every descriptor built in one outermost build is marked
// complete only when that build ends, so another thread never sees a
// half-filled one. A descriptor's first creation (the function-local
// static) never takes this lock, so static guards and this lock cannot
// deadlock.
std::recursive_mutex& buildMutex()
{
    static auto* m = new std::recursive_mutex;
    return *m;
}
// Descriptors begun in the current outermost build and still Pending. Guarded by buildMutex, as is
// g_depth, the number of builds nested on the building thread.
std::vector<TypeInfo*> g_session;
int g_depth = 0;

} // namespace

// Suppose A has a member of type B, and B refers back to A. Building A marks it Pending at depth
// 1, then B at depth 2; B's request for A returns at once with A unfinished. B ends at depth 1 and
// stays Pending; when A ends, the depth is 0 and both become Built. A build function may therefore
// keep a pointer to a related descriptor but must not count on its being complete.
void ensureTypeBuilt(const TypeInfo* ct)
{
    auto* t = const_cast<TypeInfo*>(ct);
    // Fast path without the lock. The acquire pairs with the release store below, so a thread that
    // sees Built also sees what the build wrote.
    if (t->m_state.load(std::memory_order_acquire) == TypeInfo::Built)
        return;
    std::lock_guard lock(buildMutex());
    if (t->m_state.load(std::memory_order_relaxed) != TypeInfo::Unbuilt)
        return;  // built meanwhile, or being built further up this thread's stack
    // Set before m_build runs; otherwise a cyclic reference would start the same build again
    // without end.
    t->m_state.store(TypeInfo::Pending, std::memory_order_relaxed);
    g_session.push_back(t);
    ++g_depth;
    // A failure ends the process, so g_depth and g_session need no unwinding.
    try {
        t->m_build(t, t->m_buildArg);
    } catch (const std::exception& e) {
        qFatal("rtti: building type %s failed: %s", qPrintable(t->m_name), e.what());
    }
    if (--g_depth == 0) {
        // Until these stores, other threads miss the fast path and wait on the mutex, which the
        // outermost call still holds.
        for (TypeInfo* x : g_session)
            x->m_state.store(TypeInfo::Built, std::memory_order_release);
        g_session.clear();
    }
}

// The one comparison behind the lookups by name. foldedName has to agree with it.
bool sameName(const QString& a, const QString& b) { return rtl::SameText(a, b); }

// ---- System types ---------------------------------------------------------

namespace {

struct Builtins {
    OrdinalType *shortInt, *byte, *smallInt, *word, *integer, *cardinal, *int64, *uint64;
    EnumType* boolean;
    OrdinalType* wchar;
    TypeInfo* string;
    FloatType *single, *dbl, *extended, *dateTime, *date, *time;
    ClassRefType* classRef;

    // Runs inside the static initialiser of builtins(), so it must not use an accessor such as
    // integerType(), which would enter that initialiser again.
    Builtins()
    {
        const QString sys = QStringLiteral("System");
        auto ord = [&](TypeKind k, const char* n, OrdType o, int64_t lo, int64_t hi) {
            return registered(new OrdinalType(k, QString::fromLatin1(n), sys, o, lo, hi));
        };
        shortInt = ord(tkInteger, "ShortInt", OrdType::SByte, INT8_MIN, INT8_MAX);
        byte = ord(tkInteger, "Byte", OrdType::UByte, 0, UINT8_MAX);
        smallInt = ord(tkInteger, "SmallInt", OrdType::SWord, INT16_MIN, INT16_MAX);
        word = ord(tkInteger, "Word", OrdType::UWord, 0, UINT16_MAX);
        integer = ord(tkInteger, "Integer", OrdType::SLong, INT32_MIN, INT32_MAX);
        cardinal = ord(tkInteger, "Cardinal", OrdType::ULong, 0, UINT32_MAX);
        int64 = ord(tkInt64, "Int64", OrdType::SQWord, INT64_MIN, INT64_MAX);
        // Limits are stored as int64_t, so the upper one is written as -1, the same 64 bits as
        // UINT64_MAX. Code that compares with maxValue() must treat this type as unsigned.
        uint64 = ord(tkInt64, "UInt64", OrdType::UQWord, 0, -1);
        // The position in the list is the ordinal, so False is 0 and True is 1.
        boolean = registered(new EnumType(QStringLiteral("Boolean"), sys,
                                          {QStringLiteral("False"), QStringLiteral("True")}, true));
        wchar = ord(tkWChar, "Char", OrdType::UWord, 0, UINT16_MAX);
        string = registered(new TypeInfo(tkUString, QStringLiteral("string"), sys));
        auto flt = [&](const char* n, FloatKind k, bool dt) {
            return registered(new FloatType(QString::fromLatin1(n), sys, k, dt));
        };
        single = flt("Single", FloatKind::Single, false);
        dbl = flt("Double", FloatKind::Double, false);
        extended = flt("Extended", FloatKind::Extended, false);
        // The date types share the Double storage of dbl, which is what lets a builder's type()
        // present a double member as TDateTime.
        dateTime = flt("TDateTime", FloatKind::Double, true);
        date = flt("TDate", FloatKind::Double, true);
        time = flt("TTime", FloatKind::Double, true);
        // Passes the function, not its result, so TObject's descriptor is not asked for while the
        // built-in types are still being made.
        classRef = registered(new ClassRefType(QStringLiteral("TClass"), sys, &TObject::StaticClass));
    }
};

const Builtins& builtins()
{
    static const Builtins* b = new Builtins;
    return *b;
}

} // namespace

const OrdinalType* shortIntType() { return builtins().shortInt; }
const OrdinalType* byteType() { return builtins().byte; }
const OrdinalType* smallIntType() { return builtins().smallInt; }
const OrdinalType* wordType() { return builtins().word; }
const OrdinalType* integerType() { return builtins().integer; }
const OrdinalType* cardinalType() { return builtins().cardinal; }
const OrdinalType* int64Type() { return builtins().int64; }
const OrdinalType* uint64Type() { return builtins().uint64; }
const EnumType* booleanType() { return builtins().boolean; }
const OrdinalType* charType() { return builtins().wchar; }
const TypeInfo* stringType() { return builtins().string; }
const FloatType* singleType() { return builtins().single; }
const FloatType* doubleType() { return builtins().dbl; }
const FloatType* extendedType() { return builtins().extended; }
const FloatType* dateTimeType() { return builtins().dateTime; }
const FloatType* dateType() { return builtins().date; }
const FloatType* timeType() { return builtins().time; }
const ClassRefType* classRefType() { return builtins().classRef; }

std::vector<const TypeInfo*> types()
{
    // Makes sure the System types are listed even when nothing has asked for one yet.
    builtins();
    std::vector<const TypeInfo*> snapshot;
    {
        // The list is copied under the lock and built without it: building may create types, and
        // registered() would then lock this non-recursive mutex a second time. Types added by that
        // building are absent from the returned list.
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        snapshot = r.types;
    }
    for (const TypeInfo* t : snapshot)
        ensureTypeBuilt(t);
    return snapshot;
}

namespace {
// The short or the unit-qualified name of t.
bool isNamed(const TypeInfo* t, const QString& name)
{
    if (sameName(t->name(), name))
        return true;
    const QString& unit = t->unitName();
    // The length is compared first, so the qualified string is built just for names that can
    // match. For unit System and type TObject that is 6 + 1 + 7 = 14 characters.
    return !unit.isEmpty() && name.size() == unit.size() + 1 + t->name().size()
        && sameName(t->qualifiedName(), name);
}
} // namespace

// A linear search that first completes the registered descriptors through types(). That is needed
// because list, nullable and array names are set during building. The earliest registered match
// wins; null means none was found.
const TypeInfo* findType(const QString& name)
{
    for (const TypeInfo* t : types())
        if (isNamed(t, name))
            return t;
    return nullptr;
}

// Looks among classes alone, so another kind of type registered earlier under the same name does
// not hide the class, as it would in findType.
const ClassType* findClass(const QString& name)
{
    for (const TypeInfo* t : types())
        if (const ClassType* c = t->asClass(); c && isNamed(c, name))
            return c;
    return nullptr;
}

// ---- descriptors ----------------------------------------------------------

AttributeList Annotated::attributesOfKind(TClass cls) const
{
    // Attributes of classes derived from cls count too, and the stored order is kept.
    AttributeList r;
    for (const TCustomAttribute* a : m_attributes)
        if (a->InheritsFrom(cls))
            r.push_back(a);
    return r;
}

TypeInfo::TypeInfo(TypeKind kind, const QString& name, const QString& unitName)
    : m_kind(kind), m_name(name), m_unitName(unitName)
{
}

TypeInfo::~TypeInfo() = default;

QString TypeInfo::qualifiedName() const
{
    return m_unitName.isEmpty() ? m_name : m_unitName + QLatin1Char('.') + m_name;
}

// Goes by kind: enumerations, Boolean among them, are ordinal, while sets are not, although their
// values travel as ordinals.
bool TypeInfo::isOrdinal() const
{
    switch (m_kind) {
    case tkInteger: case tkChar: case tkWChar: case tkEnumeration: case tkInt64:
        return true;
    default:
        return false;
    }
}

// These casts follow the C++ class, not the kind, and give null on a mismatch. A subclass passes
// as its base: asOrdinal accepts an EnumType, and asRecord accepts a NullableType or a LazyType,
// so test for the narrower type first.
const OrdinalType* TypeInfo::asOrdinal() const { return dynamic_cast<const OrdinalType*>(this); }
const EnumType* TypeInfo::asEnum() const { return dynamic_cast<const EnumType*>(this); }
const SetType* TypeInfo::asSet() const { return dynamic_cast<const SetType*>(this); }
const FloatType* TypeInfo::asFloat() const { return dynamic_cast<const FloatType*>(this); }
const ClassRefType* TypeInfo::asClassRef() const { return dynamic_cast<const ClassRefType*>(this); }
const DynArrayType* TypeInfo::asDynArray() const { return dynamic_cast<const DynArrayType*>(this); }
const StructType* TypeInfo::asStruct() const { return dynamic_cast<const StructType*>(this); }
const RecordType* TypeInfo::asRecord() const { return dynamic_cast<const RecordType*>(this); }
const NullableType* TypeInfo::asNullable() const { return dynamic_cast<const NullableType*>(this); }
const LazyType* TypeInfo::asLazy() const { return dynamic_cast<const LazyType*>(this); }
const ClassType* TypeInfo::asClass() const { return dynamic_cast<const ClassType*>(this); }

OrdinalType::OrdinalType(TypeKind kind, const QString& name, const QString& unitName, OrdType ordType,
                         int64_t minValue, int64_t maxValue)
    : TypeInfo(kind, name, unitName), m_ordType(ordType), m_min(minValue), m_max(maxValue)
{
}

// The base is initialised before m_names, so names.size() is read while the parameter still holds
// the list. With 256 names the highest ordinal is 255 and fits a byte; 257 names need a word.
EnumType::EnumType(const QString& name, const QString& unitName, QStringList names, bool isBoolean)
    : OrdinalType(tkEnumeration, name, unitName, names.size() <= 256 ? OrdType::UByte : OrdType::UWord, 0,
                  names.size() - 1),
      m_names(std::move(names)), m_isBoolean(isBoolean)
{
}

// An ordinal outside the list gives a null string, not an error.
QString EnumType::nameOf(int64_t ordinal) const
{
    return (ordinal >= 0 && ordinal < m_names.size()) ? m_names[ordinal] : QString();
}

// Returns -1 for an unknown name, which no listed name can have. Of names that sameName treats as
// equal, the first wins.
int64_t EnumType::ordinalOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (sameName(m_names[i], name))
            return i;
    return -1;
}

SetType::SetType(const QString& name, const QString& unitName, const OrdinalType* elementType)
    : TypeInfo(tkSet, name, unitName), m_element(elementType)
{
}

// Bytes the set takes, by number of elements: 8 elements (highest ordinal 7) give 1, 9 give 2, 17
// give 4 and 33 give 8.
int SetType::size() const
{
    int64_t count = m_element->maxValue() + 1;
    return count <= 8 ? 1 : count <= 16 ? 2 : count <= 32 ? 4 : 8;
}

FloatType::FloatType(const QString& name, const QString& unitName, FloatKind floatKind, bool isDateTime)
    : TypeInfo(tkFloat, name, unitName), m_floatKind(floatKind), m_isDateTime(isDateTime)
{
}

ClassRefType::ClassRefType(const QString& name, const QString& unitName, TClass (*instanceType)())
    : TypeInfo(tkClassRef, name, unitName), m_instanceType(instanceType)
{
}

TClass ClassRefType::instanceType() const { return m_instanceType(); }

// Made without a name; newDynArrayType sets a fixed one, or buildDynArray derives one from the
// element type.
DynArrayType::DynArrayType() : TypeInfo(tkDynArray, QString(), QStringLiteral("System")) {}

namespace {
// The index is unsigned, so a negative number converted to size_t becomes huge and fails the same
// test. An index equal to the length fails too, hence an empty array rejects 0.
void checkIndex(size_t index, size_t length)
{
    if (index >= length)
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
}
} // namespace

size_t DynArrayType::length(const void* array) const { return m_arrayOps->length(array); }
void DynArrayType::setLength(void* array, size_t length) const { m_arrayOps->setLength(array, length); }
Value DynArrayType::element(const void* array, size_t index) const
{
    checkIndex(index, length(array));
    return m_arrayOps->get(array, index);
}
// The check is needed here because the operation tables write through operator[], which does not
// throw on a bad index.
void DynArrayType::setElement(void* array, size_t index, const Value& v) const
{
    checkIndex(index, length(array));
    m_arrayOps->set(array, index, v);
}

// ---- members --------------------------------------------------------------

Member::Member(const StructType* owner, const QString& name, Visibility v)
    : m_owner(owner), m_name(name), m_visibility(v)
{
}
Member::~Member() = default;

namespace {
// Being noreturn, it lets invokeClass end without a return statement.
[[noreturn]] void raiseNilInstance(const Member* m)
{
    throw EAccessViolation(QStringLiteral("Access violation: %1.%2 used without an instance")
                               .arg(m->declaringType()->name(), m->name()));
}
[[noreturn]] void raiseParamCount()
{
    throw EInvocationError(QStringLiteral("Parameter count mismatch"));
}
} // namespace

// Methods and properties start out public and fields private; the builders' visibility() changes
// that.
Method::Method(const StructType* owner, const QString& name, MethodKind kind)
    : Member(owner, name, Visibility::Public), m_kind(kind)
{
}
Method::~Method() = default;

// The invoke functions end here. With 3 parameters of which the last has a default, 2 arguments
// pass (2 + 1 = 3), 1 fails (1 + 1 < 3), and 4 are too many. The sum relies on defaults being
// trailing, which finishMethod insists on.
Value Method::call(void* instance, TClass cls, std::span<Value> args) const
{
    const size_t n = m_params.size();
    if (args.size() > n || args.size() + static_cast<size_t>(m_defaultArgCount) < n)
        raiseParamCount();
    Value result;
    if (args.size() < n) {
        // The invoker gets one value per parameter, so a shorter argument list is copied and
        // completed from the defaults.
        std::vector<Value> full(args.begin(), args.end());
        for (size_t i = args.size(); i < n; ++i)
            full.push_back(m_params[i].defaultValue());
        result = m_invoker->invoke(*this, instance, cls, full);
        // The method worked on the copies, so by-reference results have to be moved back to the
        // caller. Those of defaulted parameters are dropped, as the caller has no slot for them.
        for (size_t i = 0; i < args.size(); ++i)
            if (m_params[i].isByRef())
                args[i] = std::move(full[i]);
    } else {
        result = m_invoker->invoke(*this, instance, cls, args);
    }
    // A parameter redeclared with type() comes back under its C++ type and is retagged here, so a
    // double declared as TDateTime returns as TDateTime. Empty values are left alone.
    for (size_t i = 0; i < args.size(); ++i)
        if (m_params[i].m_retag && m_params[i].isByRef() && !args[i].isEmpty())
            args[i] = args[i].retagged(m_params[i].type());
    if (m_retagResult && !result.isEmpty())
        result = result.retagged(m_returnType);
    return result;
}

// For a class method or constructor, the instance just supplies its run-time class, and a null
// instance falls back to the declaring class. An instance method needs an object, and its
// declaring type must be a class.
Value Method::invoke(TObject* instance, std::span<Value> args) const
{
    if (isClassMethod() || isConstructor())
        return invokeClass(instance ? instance->ClassType() : declaringType()->asClass(), args);
    if (!declaringType()->asClass())
        detail::raiseInvalidCast();
    if (!instance)
        raiseNilInstance(this);
    return call(instance, nullptr, args);
}

// For a constructor, null means the declaring class, and a given class must be that one or a
// descendant. An instance method ends in an exception, since a class reference brings no object to
// work on.
Value Method::invokeClass(TClass cls, std::span<Value> args) const
{
    const ClassType* own = declaringType()->asClass();
    if (isConstructor()) {
        if (!cls)
            cls = own;
        if (!cls->inheritsFrom(own))
            detail::raiseInvalidCast();
        return call(nullptr, cls, args);
    }
    if (isClassMethod())
        return call(nullptr, cls ? cls : own, args);
    raiseNilInstance(this);
}

// The record counterpart of invoke. Class methods run without data; otherwise data must point to a
// record of the declaring type, which a void pointer gives no means to check.
Value Method::invokeRecord(void* data, std::span<Value> args) const
{
    if (!declaringType()->asRecord())
        detail::raiseInvalidCast();
    if (isClassMethod())
        return call(nullptr, nullptr, args);
    if (!data)
        raiseNilInstance(this);
    return call(data, nullptr, args);
}

// self is not const because a record method works directly on self.data() and may change it. The
// tests run in order: object, class reference, record of exactly the declaring type, and last an
// empty value, accepted for class methods alone.
Value Method::invoke(Value& self, std::span<Value> args) const
{
    if (self.isObject())
        return invoke(self.asObject(), args);
    if (self.isClassRef())
        return invokeClass(self.asClass(), args);
    if (!self.isEmpty() && self.type() == declaringType())
        return invokeRecord(self.data(), args);
    if (self.isEmpty() && isClassMethod())
        return declaringType()->asClass() ? invokeClass(nullptr, args) : invokeRecord(nullptr, args);
    detail::raiseInvalidCast();
}

Property::Property(const StructType* owner, const QString& name)
    : Member(owner, name, Visibility::Public)
{
}
Property::~Property() = default;

// The forms without an index pass an empty one, so on an indexed property they fail with a
// parameter count error.
Value Property::getValue(TObject* instance) const { return getValue(instance, {}); }

void Property::setValue(TObject* instance, const Value& v) const { setValue(instance, {}, v); }

// The right to read, the index count and the instance are checked before the accessor runs, so it
// can rely on them. A retagged property then gives its value the declared type.
Value Property::getValue(TObject* instance, std::span<const Value> index) const
{
    if (!m_readable)
        throw EPropWriteOnly(QStringLiteral("Property %1 is write-only").arg(m_name));
    if (index.size() != m_indexParams.size())
        raiseParamCount();
    if (!instance)
        raiseNilInstance(this);
    Value v = m_access->get(instance, index);
    return m_retag ? v.retagged(m_type) : v;
}

void Property::setValue(TObject* instance, std::span<const Value> index, const Value& v) const
{
    if (!m_writable)
        throw EPropReadOnly(QStringLiteral("Property %1 is read-only").arg(m_name));
    if (index.size() != m_indexParams.size())
        raiseParamCount();
    if (!instance)
        raiseNilInstance(this);
    m_access->set(instance, index, v);
}

Field::Field(const StructType* owner, const QString& name) : Member(owner, name, Visibility::Private) {}
Field::~Field() = default;

// The void pointer is made from a TObject*, so an accessor must cast it back to TObject* before
// going on to the declaring class; with multiple inheritance the two addresses can differ.
void* Field::instanceOf(TObject* instance) const
{
    if (!declaringType()->asClass())
        detail::raiseInvalidCast();
    if (!instance)
        raiseNilInstance(this);
    return instance;
}

Value Field::getValue(TObject* instance) const
{
    Value v = m_access->get(instanceOf(instance), {});
    return m_retag ? v.retagged(m_type) : v;
}

void Field::setValue(TObject* instance, const Value& v) const { m_access->set(instanceOf(instance), {}, v); }

void* Field::address(TObject* instance) const { return m_access->address(instanceOf(instance)); }

// One helper serves both reading and writing, and writing needs a mutable pointer, hence the
// const_cast.
void* Field::recordOf(const void* data) const
{
    if (!declaringType()->asRecord())
        detail::raiseInvalidCast();
    if (!data)
        raiseNilInstance(this);
    return const_cast<void*>(data);
}

Value Field::getRecordValue(const void* data) const
{
    Value v = m_access->get(recordOf(data), {});
    return m_retag ? v.retagged(m_type) : v;
}

void Field::setRecordValue(void* data, const Value& v) const { m_access->set(recordOf(data), {}, v); }

// Unlike the value accessors, this answers a null record with a null address instead of an
// exception; a field of a class is still rejected.
void* Field::recordAddress(void* data) const
{
    if (!declaringType()->asRecord())
        detail::raiseInvalidCast();
    return data ? m_access->address(data) : nullptr;
}

// ---- records and classes --------------------------------------------------


std::vector<const Method*> StructType::methods() const
{
    // Own methods come first, then those of each base type in turn. Nothing is filtered: a
    // redeclared method is listed along with its ancestor's version.
    std::vector<const Method*> r;
    for (const StructType* t = this; t; t = t->baseType())
        r.insert(r.end(), t->m_methods.begin(), t->m_methods.end());
    return r;
}

std::vector<const Field*> StructType::fields() const
{
    std::vector<const Field*> r;
    for (const StructType* t = this; t; t = t->baseType())
        r.insert(r.end(), t->m_fields.begin(), t->m_fields.end());
    return r;
}

// Methods by folded name over the whole base chain. Each list holds the overloads of one name, the
// nearest type's first.
struct StructType::MethodIndex {
    QHash<QString, std::vector<const Method*>> byName;
};

namespace {
// Two names must get the same key exactly when sameName calls them equal; otherwise findMethods
// and findMethod would disagree.
QString foldedName(const QString& name)
{
    QString r = name;
    for (QChar& c : r)
        c = QChar(rtl::UpCase(c.unicode()));
    return r;
}
} // namespace

StructType::~StructType()
{
    delete m_methodIndex.load();
}

// Builds the index on first use and publishes it without a lock. It is not refreshed afterwards,
// so the descriptor must be complete before the first call, or methods added later would stay
// invisible to findMethods.
const StructType::MethodIndex& StructType::methodIndex() const
{
    if (MethodIndex* index = m_methodIndex.load(std::memory_order_acquire))
        return *index;
    auto* built = new MethodIndex;
    for (const StructType* t = this; t; t = t->baseType())
        for (const Method* m : t->m_methods)
            built->byName[foldedName(m->name())].push_back(m);
    MethodIndex* expected = nullptr;
    // Two threads may both build an index; the exchange keeps the one published first. On failure,
    // expected receives the winner's pointer, and the acquire ordering makes its contents visible.
    if (!m_methodIndex.compare_exchange_strong(expected, built, std::memory_order_acq_rel)) {
        delete built;  // another thread built it first
        return *expected;
    }
    return *built;
}

// Returns a copy the caller may change; an unknown name gives an empty list.
std::vector<const Method*> StructType::findMethods(const QString& name) const
{
    const MethodIndex& index = methodIndex();
    auto it = index.byName.constFind(foldedName(name));
    return it == index.byName.constEnd() ? std::vector<const Method*>() : *it;
}

// Gives a single method without building the index. Among overloads it is the first one stored in
// the nearest type that has the name, so use findMethods when the arguments must decide.
const Method* StructType::findMethod(const QString& name) const
{
    for (const StructType* t = this; t; t = t->baseType())
        for (const Method* m : t->m_methods)
            if (sameName(m->name(), name))
                return m;
    return nullptr;
}

const Field* StructType::findField(const QString& name) const
{
    for (const StructType* t = this; t; t = t->baseType())
        for (const Field* f : t->m_fields)
            if (sameName(f->name(), name))
                return f;
    return nullptr;
}

RecordType::RecordType(const QString& name, const QString& unitName) : StructType(tkRecord, name, unitName) {}

// What create returns must be released with destroy of the same type. copy assigns, so dst must
// already hold a constructed record, and reset restores the default value without freeing the
// storage.
void* RecordType::create() const { return m_ops->create(); }
void RecordType::destroy(void* data) const { m_ops->destroy(data); }
void RecordType::copy(void* dst, const void* src) const { m_ops->assign(dst, src); }
void RecordType::reset(void* data) const { m_ops->reset(data); }

NullableType::NullableType() : RecordType(QString(), QString()) {}
bool NullableType::hasValue(const void* data) const { return m_nullOps->hasValue(data); }
Value NullableType::value(const void* data) const { return m_nullOps->get(data); }
// An empty value clears. Anything else is first cast to the inner type, which is null until the
// descriptor is built.
void NullableType::setValue(void* data, const Value& v) const
{
    if (v.isEmpty())
        m_nullOps->clear(data);
    else
        m_nullOps->set(data, v.cast(m_inner));
}
void NullableType::clear(void* data) const { m_nullOps->clear(data); }

LazyType::LazyType() : RecordType(QString(), QString()) {}
bool LazyType::isLoaded(const void* data) const { return m_lazyOps->isLoaded(data); }
// May run the loader and so change the link; peek returns what is held without loading.
TObject* LazyType::object(void* data) const { return m_lazyOps->get(data); }
TObject* LazyType::peek(const void* data) const { return m_lazyOps->peek(data); }
void LazyType::setObject(void* data, TObject* obj) const { m_lazyOps->set(data, obj); }
void LazyType::setLoader(void* data, std::shared_ptr<ProxyLoader> loader) const
{
    m_lazyOps->setLoader(data, std::move(loader));
}

ClassType::ClassType(const char* name, const char* unitName)
    : StructType(tkClass, QString::fromLatin1(name), QString::fromLatin1(unitName))
{
}

// A class counts as inheriting from itself, and null matches nothing. The walk follows m_parent,
// which is filled in by building, so the class has to be built first.
bool ClassType::inheritsFrom(TClass other) const
{
    for (TClass c = this; c; c = c->m_parent)
        if (c == other)
            return true;
    return false;
}

std::vector<const Property*> ClassType::properties() const
{
    std::vector<const Property*> r;
    for (TClass c = this; c; c = c->m_parent)
        r.insert(r.end(), c->m_properties.begin(), c->m_properties.end());
    return r;
}

const Property* ClassType::findProperty(const QString& name) const
{
    for (TClass c = this; c; c = c->m_parent)
        for (const Property* p : c->m_properties)
            if (sameName(p->name(), name))
                return p;
    return nullptr;
}

// The nearest class with a default property decides, so a descendant can replace the one it
// inherits.
const Property* ClassType::defaultProperty() const
{
    for (TClass c = this; c; c = c->m_parent)
        for (const Property* p : c->m_properties)
            if (p->isDefault())
                return p;
    return nullptr;
}

// factoryFor gives a null factory for abstract classes and for those without a default
// constructor; that case becomes an exception here.
TObject* ClassType::create() const
{
    if (!m_factory)
        throw ENotSupportedException(QStringLiteral("Class %1 has no parameterless constructor").arg(name()));
    return m_factory();
}

// ---- creation of descriptors ----------------------------------------------

namespace detail {

namespace {
// Adapts Mutator::buildClass to the common build signature. The second argument goes unused
// because setClassParts has already been given the class's declare function.
void buildClassThunk(TypeInfo* t, AnyFn) { Mutator::buildClass(static_cast<ClassType*>(t)); }

// itemFn travelled as AnyFn and has to be cast back to its exact original type, since calling a
// function through another type is undefined. The build functions below do the same.
void buildList(ClassType* c, AnyFn itemFn)
{
    TClass item = reinterpret_cast<TClass (*)()>(itemFn)();
    Mutator::setNames(c, QStringLiteral("TList<%1>").arg(item->qualifiedName()), c->unitName());
}

// Nullable<int> becomes Nullable<System.Integer>: the inner name is qualified so that equal short
// names from two units stay distinct.
void buildNullable(TypeInfo* t, AnyFn innerFn)
{
    const TypeInfo* inner = reinterpret_cast<TypeFn>(innerFn)();
    Mutator::setInnerType(static_cast<NullableType*>(t), inner);
    // Declared in the mapper's types unit, like the rest of its value types.
    Mutator::setNames(t, QStringLiteral("Nullable<%1>").arg(inner->qualifiedName()), QStringLiteral("Orm.Types"));
}

void buildLazy(TypeInfo* t, AnyFn targetFn)
{
    TClass target = reinterpret_cast<TClass (*)()>(targetFn)();
    Mutator::setTargetClass(static_cast<LazyType*>(t), target);
    Mutator::setNames(t, QStringLiteral("Proxy<%1>").arg(target->qualifiedName()), QString());
}

// Calling elementFn also builds the element, so its name is normally ready: QList<QList<int>>
// becomes TArray<System.TArray<System.Integer>>. An array that already has a name, such as TBytes,
// keeps it.
void buildDynArray(TypeInfo* t, AnyFn elementFn)
{
    const TypeInfo* element = reinterpret_cast<TypeFn>(elementFn)();
    Mutator::setElementType(static_cast<DynArrayType*>(t), element);
    if (t->name().isEmpty())
        Mutator::setNames(t, QStringLiteral("TArray<%1>").arg(element->qualifiedName()), t->unitName());
}
} // namespace

// The parent is handed over as a function, to be called when the class is built. The result is
// unfinished until it has passed through built().
ClassType* newClassType(const char* name, const char* unitName, TClass (*parent)(), TObject* (*factory)(),
                        ClassBuildFn build, AnyFn declare)
{
    auto* c = new ClassType(name, unitName);
    Mutator::setClassParts(c, parent, factory, build, declare);
    Mutator::setBuild(c, &buildClassThunk, nullptr);
    return registered(c);
}

TClass built(const ClassType* cls)
{
    ensureTypeBuilt(cls);
    return cls;
}

// List classes descend directly from TObject and start unnamed, since the item class is not asked
// for until buildList runs. The item function takes the place of a declare function.
TClass newListClass(TClass (*itemClass)(), TObject* (*factory)(), const ListInfo* info)
{
    auto* c = new ClassType("", "System.Generics.Collections");
    Mutator::setClassParts(c, &TObject::StaticClass, factory, &buildList, reinterpret_cast<AnyFn>(itemClass));
    Mutator::setList(c, info);
    Mutator::setBuild(c, &buildClassThunk, nullptr);
    return registered(c);
}

// build may be null, as for TGUID, when there is nothing to resolve later.
RecordType* newRecordType(const char* name, const char* unitName, const TypeOps* ops,
                          void (*build)(TypeInfo*, AnyFn), AnyFn declare)
{
    auto* r = new RecordType(QString::fromLatin1(name), QString::fromLatin1(unitName));
    Mutator::setOps(r, ops);
    Mutator::setBuild(r, build, declare);
    return registered(r);
}

// The null inner type is a placeholder that buildNullable replaces. Lazy links and arrays are made
// in the same way.
NullableType* newNullableType(const TypeOps* ops, const NullableType::Ops* nops, TypeFn inner)
{
    auto* t = new NullableType();
    Mutator::setOps(t, ops);
    Mutator::setInner(t, nullptr, nops);
    Mutator::setBuild(t, &buildNullable, reinterpret_cast<AnyFn>(inner));
    return registered(t);
}

LazyType* newLazyType(const TypeOps* ops, const LazyType::Ops* lops, TClass (*target)())
{
    auto* t = new LazyType();
    Mutator::setOps(t, ops);
    Mutator::setTarget(t, nullptr, lops);
    Mutator::setBuild(t, &buildLazy, reinterpret_cast<AnyFn>(target));
    return registered(t);
}

DynArrayType* newDynArrayType(const TypeOps* ops, const DynArrayType::Ops* aops, TypeFn element,
                              const char* name)
{
    auto* t = new DynArrayType();
    Mutator::setOps(t, ops);
    Mutator::setElement(t, nullptr, aops);
    if (name)
        Mutator::setNames(t, QString::fromLatin1(name), t->unitName());
    Mutator::setBuild(t, &buildDynArray, reinterpret_cast<AnyFn>(element));
    return registered(t);
}

// Reads the element's name at once, so element must be non-null and already named.
SetType* newSetType(const OrdinalType* element)
{
    return registered(new SetType(QStringLiteral("set of %1").arg(element->name()), QString(), element));
}

TypeInfo* newOpaqueType(const char* name, const char* unitName, TypeKind kind, const TypeOps* ops)
{
    auto* t = new TypeInfo(kind, QString::fromLatin1(name), QString::fromLatin1(unitName));
    Mutator::setOps(t, ops);
    return registered(t);
}

// names[i] becomes the name of ordinal i, so the C++ enumerators must run from 0 without gaps. The
// text is copied into the list.
EnumType* newEnumType(const char* name, const char* const* names, size_t count)
{
    QStringList list;
    for (size_t i = 0; i < count; ++i)
        list.append(QString::fromLatin1(names[i]));
    return registered(new EnumType(QString::fromLatin1(name), QString(), list, false));
}

// Splits at commas and trims spaces: the text Red, Green gives Red ordinal 0 and Green ordinal 1.
EnumType* newEnumTypeFromText(const char* name, const char* names)
{
    QStringList list;
    for (const QString& n : QString::fromLatin1(names).split(QLatin1Char(',')))
        list.append(n.trimmed());
    return registered(new EnumType(QString::fromLatin1(name), QString(), list, false));
}

void raiseInvalidCast()
{
    throw EInvalidCast(QStringLiteral("Invalid class typecast"));
}

// qFatal ends the process, and callers depend on that: the code after such a call assumes the
// condition held.
void declarationError(const StructType* type, const char* member, const char* what)
{
    qFatal("rtti: %s.%s: %s", qPrintable(type->name()), member, what);
}

// Counts the defaults that call() may fill in. Parameters marked no, yes, yes give 2; yes, no
// stops with an error, because a gap could not be filled by position. An unnamed first parameter
// becomes Arg1.
void Mutator::finishMethod(Method* m)
{
    auto& params = m->m_params;
    int defaults = 0;
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i].m_name.isEmpty())
            params[i].m_name = QStringLiteral("Arg%1").arg(i + 1);
        if (params[i].m_hasDefault)
            ++defaults;
        else if (defaults > 0)
            declarationError(m->declaringType(), qPrintable(m->name()), "default values must be trailing");
    }
    m->m_defaultArgCount = defaults;
}

// Tells whether a member may be presented under another type without converting its data. Double
// and TDateTime agree in kind and float kind, so they match; Single and Double do not, nor do
// Integer and Cardinal, whose ordinal types differ.
bool Mutator::sameStorage(const TypeInfo* a, const TypeInfo* b)
{
    if (a == b)
        return true;
    if (a->kind() != b->kind())
        return false;
    if (auto* fa = a->asFloat())
        return fa->floatKind() == b->asFloat()->floatKind();
    // Must come before the ordinal test: an EnumType is an OrdinalType too, and two unrelated
    // enumerations stored as bytes would pass it.
    if (a->asEnum() || b->asEnum())
        return false;
    if (auto* oa = a->asOrdinal())
        return b->asOrdinal() && oa->ordType() == b->asOrdinal()->ordType();
    // Strings may differ in name alone; the remaining kinds match just when the descriptors are
    // identical.
    return a->kind() == tkUString;
}

} // namespace detail

// ---- builders -------------------------------------------------------------

Param& MethodBuilder::lastParam(const char* what)
{
    // Zero means type() came before the first param(). m_next already points past the parameter
    // just named, hence the - 1 below.
    if (m_next == 0)
        detail::declarationError(m_method->declaringType(), qPrintable(m_method->name()), what);
    return detail::Mutator::params(m_method)[m_next - 1];
}

// Each call names the next parameter, so calls must follow the C++ order, and type() refers to the
// one named last.
MethodBuilder& MethodBuilder::param(const char* name, unsigned flags)
{
    auto& params = detail::Mutator::params(m_method);
    if (m_next >= params.size())
        detail::declarationError(m_method->declaringType(), name, "more parameter names than parameters");
    Param& p = params[m_next++];
    detail::Mutator::setParamName(p, name);
    const bool byRef = p.isVar();  // set from the C++ signature
    if ((flags & (Param::Var | Param::Out)) && !byRef)
        detail::declarationError(m_method->declaringType(), name, "var/out parameter must be a non-const reference");
    unsigned f = flags;
    // Out replaces Var. For a non-const reference, flags of 0 give Var, while Out gives Out with
    // Var cleared, although the signature had set Var.
    if (flags & Param::Out)
        f &= ~unsigned(Param::Var);
    else if (byRef)
        f |= Param::Var;
    detail::Mutator::setParamFlags(p, f);
    return *this;
}

MethodBuilder& MethodBuilder::type(const TypeInfo* t)
{
    Param& p = lastParam("type");
    if (!detail::Mutator::sameStorage(p.type(), t))
        detail::declarationError(m_method->declaringType(), qPrintable(p.name()), "type of another storage");
    detail::Mutator::retagParam(p, t);
    return *this;
}

// A procedure has no return type, so calling this on one is a declaration error as well.
MethodBuilder& MethodBuilder::returns(const TypeInfo* t)
{
    if (!m_method->returnType() || !detail::Mutator::sameStorage(m_method->returnType(), t))
        detail::declarationError(m_method->declaringType(), qPrintable(m_method->name()),
                                 "result type of another storage");
    detail::Mutator::retagResult(m_method, t);
    return *this;
}

MethodBuilder& MethodBuilder::visibility(Visibility v)
{
    detail::Mutator::setVisibility(m_method, v);
    return *this;
}

PropertyBuilder& PropertyBuilder::visibility(Visibility v)
{
    detail::Mutator::setVisibility(m_property, v);
    return *this;
}

// Names index parameters in order; trailing ones may stay unnamed.
PropertyBuilder& PropertyBuilder::param(const char* name)
{
    auto& params = detail::Mutator::indexParams(m_property);
    if (m_next >= params.size())
        detail::declarationError(m_property->declaringType(), name, "more index names than index parameters");
    detail::Mutator::setParamName(params[m_next++], name);
    return *this;
}

PropertyBuilder& PropertyBuilder::makeDefault()
{
    if (!m_property->isIndexed())
        detail::declarationError(m_property->declaringType(), qPrintable(m_property->name()),
                                 "only an indexed property can be the default one");
    detail::Mutator::setDefault(m_property);
    return *this;
}

// Changes the type shown to callers while the accessor goes on handling the C++ type, which is why
// the storage must be the same.
PropertyBuilder& PropertyBuilder::type(const TypeInfo* t)
{
    if (!detail::Mutator::sameStorage(m_property->type(), t))
        detail::declarationError(m_property->declaringType(), qPrintable(m_property->name()),
                                 "type of another storage");
    detail::Mutator::setPropertyType(m_property, t);
    return *this;
}

FieldBuilder& FieldBuilder::visibility(Visibility v)
{
    detail::Mutator::setVisibility(m_field, v);
    return *this;
}

FieldBuilder& FieldBuilder::type(const TypeInfo* t)
{
    if (!detail::Mutator::sameStorage(m_field->type(), t))
        detail::declarationError(m_field->declaringType(), qPrintable(m_field->name()), "type of another storage");
    detail::Mutator::setFieldType(m_field, t);
    return *this;
}

} // namespace rtti

ProxyLoader::~ProxyLoader() = default;

// The root of attribute classes adds no members of its own; lookups on it still reach TObject's
// through the base chain.
VORN_CLASS_IMPL(TCustomAttribute, TObject)
