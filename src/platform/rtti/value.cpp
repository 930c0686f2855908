/*
 * Boxes a value as a type descriptor, a storage tag and a payload that sits in a union, in a
 * string member or in an owned block. The descriptor's kind picks the storage, and the factories
 * set tag and payload to match, so the accessors can test the tag alone before reading. Ordinals
 * pass through one narrowing step on the way in, which keeps the stored integer within its type.
 * Conversion between types reads through the accessors and builds its result with the same
 * factories. Out-of-line blocks are cloned on copy, handed over on move and destroyed through the
 * descriptor's operations.
 */
#include "platform/rtti/value.h"
#include "platform/rtti/typeof.h"

namespace rtti {

namespace {

// Ordinals are held as int64_t, so a 64-bit unsigned value above the signed maximum is stored as a
// negative number. Code that widens to floating point asks here first: 2^64-1 is held as -1 and
// would otherwise come out as -1.0.
bool isUnsigned64(const TypeInfo* t)
{
    auto* o = t->asOrdinal();
    return o && o->ordType() == OrdType::UQWord;
}

// An ordinal stored in a type of that width keeps only the bits (and sign)
// the type holds, as a C++ conversion to the type would.
int64_t normalise(const TypeInfo* t, int64_t v)
{
    auto* o = t->asOrdinal();
    if (!o)
        return v;
    // Must come before the width switch: a boolean keeps truth, not low bits. 256 gives 1 here,
    // while truncation to one byte would give 0.
    if (auto* e = t->asEnum(); e && e->isBoolean())
        return v != 0;
    // Out-of-range input wraps instead of failing: 300 as UByte becomes 44, and 200 as SByte
    // becomes -56. The 64-bit types fall to the default, where the bit pattern is already
    // complete.
    switch (o->ordType()) {
    case OrdType::SByte: return static_cast<int8_t>(v);
    case OrdType::UByte: return static_cast<uint8_t>(v);
    case OrdType::SWord: return static_cast<int16_t>(v);
    case OrdType::UWord: return static_cast<uint16_t>(v);
    case OrdType::SLong: return static_cast<int32_t>(v);
    case OrdType::ULong: return static_cast<uint32_t>(v);
    default: return v;
    }
}

} // namespace

Value::Storage Value::storageOf(const TypeInfo* t)
{
    switch (t->kind()) {
    case tkInteger: case tkChar: case tkWChar: case tkEnumeration: case tkSet: case tkInt64:
        return Storage::Ordinal;
    case tkFloat:
        return Storage::Float;
    case tkString: case tkLString: case tkWString: case tkUString:
        return Storage::String;
    case tkClass:
        return Storage::Object;
    case tkClassRef:
        return Storage::ClassRef;
    default:
        // Any other kind is held out of line if its descriptor supplies operations to clone and
        // destroy it; without them a Value has no way to own it.
        return t->ops() ? Storage::Heap : Storage::None;
    }
}

Value::Value(bool b) : Value(fromOrdinal(booleanType(), b ? 1 : 0)) {}
Value::Value(double d) : Value(fromFloat(doubleType(), d)) {}
Value::Value(float f) : Value(fromFloat(singleType(), f)) {}
Value::Value(const QString& s) : Value(fromString(stringType(), s)) {}
Value::Value(const char* utf8) : Value(fromString(stringType(), QString::fromUtf8(utf8))) {}
Value::Value(QChar c) : Value(fromOrdinal(charType(), c.unicode())) {}
Value::Value(std::nullptr_t) : Value(fromObject(nullptr, TObject::StaticClass())) {}
Value::Value(TClass cls) : Value(fromClass(classRefType(), cls)) {}

Value Value::fromInt(int64_t v, size_t size, bool isSigned)
{
    // Sizes other than 1, 2 and 4 take the 64-bit types. A large uint64_t arrives here as a
    // negative int64_t, and the unsigned type chosen keeps its meaning.
    const TypeInfo* t = size == 1 ? (isSigned ? shortIntType() : byteType())
        : size == 2 ? (isSigned ? smallIntType() : wordType())
        : size == 4 ? (isSigned ? integerType() : cardinalType())
                    : (isSigned ? int64Type() : uint64Type());
    return fromOrdinal(t, v);
}

Value::Value(const Value& o) : m_type(o.m_type), m_u(o.m_u), m_str(o.m_str), m_storage(o.m_storage)
{
    // The initialiser list copied the union bitwise, so both values point at one block until the
    // clone replaces the pointer. Without it both destructors would destroy the same block.
    if (m_storage == Storage::Heap)
        m_u.heap = m_type->ops()->clone(o.m_u.heap);
}

Value::Value(Value&& o) noexcept
    : m_type(o.m_type), m_u(o.m_u), m_str(std::move(o.m_str)), m_storage(o.m_storage)
{
    // Emptying the source is what transfers ownership: with the Empty tag its destructor leaves
    // the block alone.
    o.m_type = nullptr;
    o.m_storage = Storage::Empty;
    o.m_u.i = 0;
}

Value& Value::operator=(const Value& o)
{
    if (this != &o) {
        // The clone is made before the old content is released, so an exception while cloning
        // leaves this value unchanged.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept
{
    if (this != &o) {
        // Has to run before m_type is overwritten, because the old block is destroyed through the
        // old type's operations.
        release();
        m_type = o.m_type;
        m_u = o.m_u;
        m_str = std::move(o.m_str);
        m_storage = o.m_storage;
        o.m_type = nullptr;
        o.m_storage = Storage::Empty;
        o.m_u.i = 0;
    }
    return *this;
}

Value::~Value() { release(); }

void Value::release()
{
    if (m_storage == Storage::Heap && m_u.heap)
        m_type->ops()->destroy(m_u.heap);
    // Clears only the payload; type and tag stay, so a caller that goes on using the value must
    // set them, as move assignment does.
    m_u.i = 0;
}

Value Value::fromOrdinal(const TypeInfo* type, int64_t ordinal)
{
    Value v;
    v.m_type = type;
    v.m_storage = Storage::Ordinal;
    v.m_u.i = normalise(type, ordinal);
    return v;
}

Value Value::fromFloat(const TypeInfo* type, double value)
{
    Value v;
    v.m_type = type;
    v.m_storage = Storage::Float;
    auto* f = type->asFloat();
    // Rounds to single precision at once, so the held double equals what a float could store: 0.1
    // becomes about 0.100000001.
    v.m_u.d = (f && f->floatKind() == FloatKind::Single) ? static_cast<double>(static_cast<float>(value)) : value;
    return v;
}

Value Value::fromString(const TypeInfo* type, const QString& value)
{
    Value v;
    v.m_type = type;
    v.m_storage = Storage::String;
    v.m_str = value;
    return v;
}

Value Value::fromObject(TObject* obj, TClass declaredClass)
{
    Value v;
    // Records the declared class, not the runtime class of the instance. The pointer is not owned;
    // release() destroys heap blocks only.
    v.m_type = declaredClass ? declaredClass : TObject::StaticClass();
    v.m_storage = Storage::Object;
    v.m_u.obj = obj;
    return v;
}

Value Value::fromClass(const TypeInfo* classRefType, TClass cls)
{
    Value v;
    v.m_type = classRefType;
    v.m_storage = Storage::ClassRef;
    v.m_u.cls = cls;
    return v;
}

// The block must come from the same type's clone() or create(), since release() gives it to that
// type's destroy().
Value Value::fromHeap(const TypeInfo* type, void* data)
{
    Value v;
    v.m_type = type;
    v.m_storage = Storage::Heap;
    v.m_u.heap = data;
    return v;
}

Value Value::fromRaw(const TypeInfo* type, const void* data)
{
    switch (storageOf(type)) {
    case Storage::Heap:
        return fromHeap(type, type->ops()->clone(data));
    case Storage::Ordinal:
        // The read has to match the type's width, or it would run past a narrow field or miss part
        // of a wide one. Ordinals without an ordinal descriptor are read as 64 bits.
        switch (type->asOrdinal() ? type->asOrdinal()->ordType() : OrdType::SQWord) {
        case OrdType::SByte: return fromOrdinal(type, *static_cast<const int8_t*>(data));
        case OrdType::UByte: return fromOrdinal(type, *static_cast<const uint8_t*>(data));
        case OrdType::SWord: return fromOrdinal(type, *static_cast<const int16_t*>(data));
        case OrdType::UWord: return fromOrdinal(type, *static_cast<const uint16_t*>(data));
        case OrdType::SLong: return fromOrdinal(type, *static_cast<const int32_t*>(data));
        case OrdType::ULong: return fromOrdinal(type, *static_cast<const uint32_t*>(data));
        default: return fromOrdinal(type, *static_cast<const int64_t*>(data));
        }
    case Storage::Float:
        if (type->asFloat()->floatKind() == FloatKind::Single)
            return fromFloat(type, *static_cast<const float*>(data));
        return fromFloat(type, *static_cast<const double*>(data));
    case Storage::String:
        return fromString(type, *static_cast<const QString*>(data));
    default:
        detail::raiseInvalidCast();
    }
}

Value Value::defaultOf(const TypeInfo* type)
{
    switch (storageOf(type)) {
    case Storage::Ordinal: return fromOrdinal(type, 0);
    case Storage::Float: return fromFloat(type, 0);
    case Storage::String: return fromString(type, QString());
    case Storage::Object: return fromObject(nullptr, type->asClass());
    case Storage::ClassRef: return fromClass(type, nullptr);
    case Storage::Heap: return fromHeap(type, type->ops()->create());
    default:
        // A type with no storage yields an empty Value instead of raising.
        return Value();
    }
}

TypeKind Value::kind() const { return m_type ? m_type->kind() : tkUnknown; }

int64_t Value::asOrdinal() const
{
    if (m_storage == Storage::Ordinal)
        return m_u.i;
    if (m_storage == Storage::Empty)
        return 0;
    detail::raiseInvalidCast();
}

double Value::asExtended() const
{
    if (m_storage == Storage::Float)
        return m_u.d;
    // Only integer kinds widen; characters, enumerations and sets raise, although they share the
    // ordinal storage.
    if (m_storage == Storage::Ordinal && (kind() == tkInteger || kind() == tkInt64))
        return isUnsigned64(m_type) ? static_cast<double>(static_cast<uint64_t>(m_u.i))
                                    : static_cast<double>(m_u.i);
    if (m_storage == Storage::Empty)
        return 0;
    detail::raiseInvalidCast();
}

bool Value::asBoolean() const { return asOrdinal() != 0; }

QString Value::asString() const
{
    if (m_storage == Storage::String)
        return m_str;
    // The ordinal is taken as a single UTF-16 code unit, so 65 gives "A".
    if (m_storage == Storage::Ordinal && (kind() == tkWChar || kind() == tkChar))
        return QString(QChar(static_cast<char16_t>(m_u.i)));
    if (m_storage == Storage::Empty)
        return QString();
    detail::raiseInvalidCast();
}

TObject* Value::asObject() const
{
    if (m_storage == Storage::Object)
        return m_u.obj;
    if (m_storage == Storage::Empty)
        return nullptr;
    detail::raiseInvalidCast();
}

TClass Value::asClass() const
{
    if (m_storage == Storage::ClassRef)
        return m_u.cls;
    if (m_storage == Storage::Empty)
        return nullptr;
    detail::raiseInvalidCast();
}

Value Value::cast(const TypeInfo* target) const
{
    Value out;
    if (!tryCast(target, out))
        detail::raiseInvalidCast();
    return out;
}

// Writes out only on success; on false it keeps its earlier content. The order of the tests
// matters: identical types are copied whole before any nullable is unwrapped, and the empty case
// must be settled before m_type is dereferenced.
bool Value::tryCast(const TypeInfo* target, Value& out) const
{
    if (!target)
        return false;
    if (m_type == target) {
        out = *this;
        return true;
    }
    if (isEmpty()) {
        out = defaultOf(target);
        return true;
    }
    // A nullable goes out as its value (a null one as the target's zero).
    if (auto* ns = m_type->asNullable(); ns && !target->asNullable()) {
        Value inner = ns->value(data());
        if (inner.isEmpty()) {
            out = defaultOf(target);
            return true;
        }
        // Starts again with the unwrapped value, so the usual rules apply: a nullable integer
        // holding 5 reaches a double target as 5.0.
        return inner.tryCast(target, out);
    }
    // A plain value goes into a nullable as a present value.
    if (auto* nt = target->asNullable()) {
        Value inner;
        // Converts to the inner type first. A nullable of another type lands here too and is
        // unwrapped by this recursive call, so a nullable integer 5 becomes a nullable double 5.0.
        if (!tryCast(nt->innerType(), inner))
            return false;
        // Creates the nullable's block first, because setValue() writes into existing storage
        // reached through data().
        out = defaultOf(target);
        nt->setValue(out.data(), inner);
        return true;
    }
    switch (storageOf(target)) {
    case Storage::Ordinal:
        if (m_storage != Storage::Ordinal)
            return false;
        // Narrowing follows the target type with no range check, so 300 cast to an unsigned byte
        // type succeeds as 44.
        out = fromOrdinal(target, m_u.i);
        return true;
    case Storage::Float:
        if (m_storage == Storage::Float || m_storage == Storage::Ordinal) {
            // Mirrors the kinds asExtended() accepts, so that an enumeration or character gives
            // false here instead of an exception.
            if (m_storage == Storage::Ordinal && kind() != tkInteger && kind() != tkInt64)
                return false;
            out = fromFloat(target, asExtended());
            return true;
        }
        return false;
    case Storage::String:
        if (m_storage == Storage::String || (m_storage == Storage::Ordinal && (kind() == tkWChar || kind() == tkChar))) {
            out = fromString(target, asString());
            return true;
        }
        return false;
    case Storage::Object:
        // Tests the instance's runtime class, so a reference declared as a base class can be cast
        // down when the object fits. A nil reference passes for any class.
        if (m_storage != Storage::Object || (m_u.obj && !m_u.obj->InheritsFrom(target->asClass())))
            return false;
        out = fromObject(m_u.obj, target->asClass());
        return true;
    case Storage::ClassRef:
        // The same rule for class references, measured against the class the target reference type
        // is declared for; nil passes as well.
        if (m_storage != Storage::ClassRef || (m_u.cls && !m_u.cls->inheritsFrom(target->asClassRef()->instanceType())))
            return false;
        out = fromClass(target, m_u.cls);
        return true;
    default:
        // Out-of-line targets such as records are reached only by the identical-type, empty or
        // nullable paths above.
        return false;
    }
}

Value Value::retagged(const TypeInfo* type) const
{
    if (isEmpty())
        return *this;
    // Values held out of line keep their own type: their layout is the type's.
    const Storage s = storageOf(type);
    // The value's own type is accepted for any storage, since nothing changes then.
    if (type != m_type && (s != m_storage || s == Storage::Heap))
        detail::raiseInvalidCast();
    Value v(*this);
    // Swaps the descriptor alone; the payload is carried over as it is, with none of the narrowing
    // or rounding a cast applies.
    v.m_type = type;
    return v;
}

} // namespace rtti
