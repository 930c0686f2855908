/*
 * Maps a C++ type to its run-time descriptor at compile time and moves values of that type in and
 * out of Value. The centre is TypeTraits: specialisations for single types and families of types
 * supply type(), to() and from(), and TypeOf, Value::from, Value::as and the Property and Field
 * accessors go through them. Descriptors for sets, nullables, lazy links and arrays are created on
 * first use in function-local statics. Captureless lambdas serve as type-erased operations, so
 * that types.cpp can work on raw storage. Nullables, lazy links and arrays then pass through
 * ensureTypeBuilt, which resolves their inner type.
 */
#pragma once
// Typed access to the reflection layer: rtti::TypeOf<T>() gives the
// descriptor of a C++ type, Value::from<T> / Value::as<T> box and unbox.
//
// C++ type                      descriptor
//   bool                        Boolean (tkEnumeration)
//   int8..int64, uint8..uint64  ShortInt, Byte, SmallInt, Word, Integer,
//                               Cardinal (tkInteger), Int64, UInt64 (tkInt64)
//   QChar                       Char (tkWChar)
//   float, double               Single, Double (tkFloat)
//   QString                     string (tkUString)
//   enums (VORN_ENUM / VORN_RTTI_ENUM)            tkEnumeration
//   rtti::Set<E>                tkSet of the enumeration E
//   T* (T derived from TObject) the class T (tkClass)
//   TClass                      TClass (tkClassRef)
//   records (VORN_RECORD)       tkRecord
//   Nullable<T>, Proxy<T>       tkRecord with a nullable / lazy-link facet
//   QList<T>, std::vector<T>    TArray<T> (tkDynArray); QByteArray: TBytes
//   QUuid                       TGUID (tkRecord)
// Other types can be declared by an ADL-visible function
//   const rtti::TypeInfo* vornRttiTypeOf(T*)
// returning a descriptor made with rtti::detail::newOpaqueType<T>.
#include "platform/rtti/list.h"
#include "platform/rtti/nullable.h"
#include "platform/rtti/proxy.h"
#include "platform/rtti/types.h"
#include <QByteArray>
#include <QList>
#include <QUuid>
#include <initializer_list>
#include <vector>

namespace rtti {

// A Delphi set of an enumeration (up to 64 values), as a bit mask.
template<class E>
class Set {
    static_assert(std::is_enum_v<E>, "sets are sets of enumerations");
public:
    Set() = default;
    Set(std::initializer_list<E> values)
    {
        for (E e : values)
            include(e);
    }
    // Takes the mask as it is: bits beyond the enumeration's last value are kept, and two sets
    // that differ just there compare unequal.
    static Set fromMask(uint64_t mask)
    {
        Set s;
        s.m_mask = mask;
        return s;
    }
    uint64_t mask() const { return m_mask; }
    // Bit n stands for the enumerator with ordinal n: mask 5 (binary 101) contains ordinals 0 and
    // 2 but not 1. The ordinal must lie in 0..63, because a wider shift is undefined; include and
    // exclude have the same limit.
    bool contains(E e) const { return (m_mask >> static_cast<unsigned>(e)) & 1u; }
    Set& include(E e)
    {
        // The 1 is widened to 64 bits before the shift; a plain int could not reach ordinals from
        // 32 up.
        m_mask |= uint64_t(1) << static_cast<unsigned>(e);
        return *this;
    }
    Set& exclude(E e)
    {
        m_mask &= ~(uint64_t(1) << static_cast<unsigned>(e));
        return *this;
    }
    bool isEmpty() const { return m_mask == 0; }
    friend bool operator==(const Set&, const Set&) = default;
private:
    uint64_t m_mask = 0;
};

namespace detail {

// Life-cycle operations on a value seen as void*, so that non-template code can handle storage
// without knowing T. What create and clone return must go back to destroy of the same table;
// assign and reset expect an object that is already constructed.
struct TypeOps {
    void* (*create)();
    void* (*clone)(const void*);
    void (*destroy)(void*);
    void (*assign)(void*, const void*);
    void (*reset)(void*);
};

// One table per T, made on the first call and kept until the program ends, so a descriptor can
// hold the bare pointer. T must be default-constructible, copyable and assignable even if a caller
// needs just one operation, because all five lambdas are compiled.
template<class T>
const TypeOps* opsOf()
{
    static const TypeOps ops{
        []() -> void* { return new T(); },
        [](const void* p) -> void* { return new T(*static_cast<const T*>(p)); },
        [](void* p) { delete static_cast<T*>(p); },
        [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); },
        [](void* p) { *static_cast<T*>(p) = T(); },
    };
    return &ops;
}

using TypeFn = const TypeInfo* (*)();
RecordType* newRecordType(const char* name, const char* unitName, const TypeOps* ops,
                          void (*build)(TypeInfo*, AnyFn), AnyFn declare);
// The inner type is passed as a function, not as a descriptor: it is called when the new
// descriptor is built, so types that refer to each other can still be created.
NullableType* newNullableType(const TypeOps* ops, const NullableType::Ops* nops, TypeFn inner);
LazyType* newLazyType(const TypeOps* ops, const LazyType::Ops* lops, TClass (*target)());
// name nullptr: "TArray<element>".
DynArrayType* newDynArrayType(const TypeOps* ops, const DynArrayType::Ops* aops, TypeFn element,
                              const char* name = nullptr);
SetType* newSetType(const OrdinalType* element);
TypeInfo* newOpaqueType(const char* name, const char* unitName, TypeKind kind, const TypeOps* ops);

// Supplies the operations table of T. The caller must keep the result, usually in a static, since
// each call makes and registers another descriptor.
template<class T>
TypeInfo* newOpaqueType(const char* name, const char* unitName, TypeKind kind)
{
    return newOpaqueType(name, unitName, kind, opsOf<T>());
}

// Satisfied when argument-dependent lookup finds vornRttiTypeOf for T. Enumerations can satisfy it
// too, which is why the specialisation for other declared types excludes them; otherwise two
// specialisations would match and the choice would be ambiguous.
template<class T>
concept HasAdlType = requires { vornRttiTypeOf(static_cast<T*>(nullptr)); };
template<class T>
concept HasRecordType = requires { { T::StaticType() } -> std::convertible_to<const RecordType*>; };

// Unboxes a value held out of line (converting it first when its type is
// another one).
template<class T>
T heapFrom(const Value& v, const TypeInfo* type)
{
    // An empty value gives a default T rather than an error, so reading a list from an empty Value
    // yields an empty list.
    if (v.isEmpty())
        return T();
    if (v.type() == type)
        return *static_cast<const T*>(v.data());
    // The converted value lives in c, so the result is copied out before c is destroyed; a
    // reference returned from here would dangle.
    Value c = v.cast(type);
    return *static_cast<const T*>(c.data());
}

} // namespace detail

// Having no general definition turns the use of an undeclared type into a compile error instead of
// a run-time one.
template<class T> struct TypeTraits;  // declared types only

template<class T>
const TypeInfo* TypeOf()
{
    // Top-level const and volatile are stripped because the specialisations are written for plain
    // types; const int and int share one descriptor.
    return TypeTraits<std::remove_cv_t<T>>::type();
}

template<>
struct TypeTraits<bool> {
    static const TypeInfo* type() { return booleanType(); }
    static Value to(bool b) { return Value(b); }
    static bool from(const Value& v) { return v.asBoolean(); }
};

template<class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct TypeTraits<T> {
    static const TypeInfo* type()
    {
        // The choice goes by size and signedness, not by the type's name, so long and long long
        // share Int64 where both have 8 bytes, and char16_t maps to Word.
        constexpr bool s = std::is_signed_v<T>;
        if constexpr (sizeof(T) == 1) return s ? shortIntType() : byteType();
        else if constexpr (sizeof(T) == 2) return s ? smallIntType() : wordType();
        else if constexpr (sizeof(T) == 4) return s ? integerType() : cardinalType();
        else return s ? int64Type() : uint64Type();
    }
    static Value to(T x) { return Value(x); }
    // The cast keeps the low bits without a range check: an ordinal of 300 read as uint8_t gives
    // 44 (300 - 256).
    static T from(const Value& v) { return static_cast<T>(v.asOrdinal()); }
};

template<>
struct TypeTraits<QChar> {
    static const TypeInfo* type() { return charType(); }
    static Value to(QChar c) { return Value(c); }
    static QChar from(const Value& v) { return QChar(static_cast<char16_t>(v.asOrdinal())); }
};

template<>
struct TypeTraits<double> {
    static const TypeInfo* type() { return doubleType(); }
    static Value to(double d) { return Value(d); }
    static double from(const Value& v) { return v.asExtended(); }
};

template<>
struct TypeTraits<float> {
    static const TypeInfo* type() { return singleType(); }
    static Value to(float f) { return Value(f); }
    static float from(const Value& v) { return static_cast<float>(v.asExtended()); }
};

template<>
struct TypeTraits<QString> {
    static const TypeInfo* type() { return stringType(); }
    static Value to(const QString& s) { return Value(s); }
    static QString from(const Value& v) { return v.asString(); }
};

template<class T>
    requires std::is_enum_v<T>
struct TypeTraits<T> {
    static const TypeInfo* type() { return vornRttiTypeOf(static_cast<T*>(nullptr)); }
    static Value to(T x) { return Value::fromOrdinal(type(), static_cast<int64_t>(x)); }
    static T from(const Value& v) { return static_cast<T>(v.asOrdinal()); }
};

template<class E>
struct TypeTraits<Set<E>> {
    static const TypeInfo* type()
    {
        // Unlike the wrappers further down, a set asks for its element type at once, because
        // newSetType reads the element's name. The descriptor of E must therefore be an
        // OrdinalType.
        static const SetType* const t = detail::newSetType(TypeOf<E>()->asOrdinal());
        return t;
    }
    // The mask travels as int64_t with its bits unchanged, so a set containing ordinal 63 is
    // stored as a negative number; from() reads it back unsigned.
    static Value to(const Set<E>& s) { return Value::fromOrdinal(type(), static_cast<int64_t>(s.mask())); }
    static Set<E> from(const Value& v) { return Set<E>::fromMask(v.asUInt64()); }
};

template<class T>
    requires std::derived_from<T, TObject>
struct TypeTraits<T*> {
    // StaticClass is inherited like any static member: a descendant that does not declare its own
    // with VORN_CLASS is described here as its nearest declared ancestor.
    static const TypeInfo* type() { return T::StaticClass(); }
    static Value to(T* p) { return Value::fromObject(p, T::StaticClass()); }
    static T* from(const Value& v) { return detail::checkedCast<T>(v.asObject()); }
};

template<>
struct TypeTraits<TClass> {
    static const TypeInfo* type() { return classRefType(); }
    static Value to(TClass c) { return Value(c); }
    static TClass from(const Value& v) { return v.asClass(); }
};

template<class T>
    requires detail::HasRecordType<T>
struct TypeTraits<T> {
    static const TypeInfo* type() { return T::StaticType(); }
    static Value to(const T& x) { return Value::fromRaw(type(), &x); }
    static T from(const Value& v) { return detail::heapFrom<T>(v, type()); }
};

template<class T>
    requires(detail::HasAdlType<T> && !std::is_enum_v<T>)
struct TypeTraits<T> {
    static const TypeInfo* type() { return vornRttiTypeOf(static_cast<T*>(nullptr)); }
    static Value to(const T& x) { return Value::fromRaw(type(), &x); }
    static T from(const Value& v) { return detail::heapFrom<T>(v, type()); }
};

template<class T>
struct TypeTraits<Nullable<T>> {
    using N = Nullable<T>;
    static const TypeInfo* type()
    {
        // Static because the descriptor keeps the address of this table and calls through it
        // later.
        static const NullableType::Ops nops{
            [](const void* p) { return static_cast<const N*>(p)->hasValue(); },
            [](const void* p) {
                auto* n = static_cast<const N*>(p);
                // A nullable without a value is boxed as an empty Value, the same form that
                // NullableType::setValue takes as a request to clear.
                return n->hasValue() ? TypeTraits<T>::to(n->value()) : Value();
            },
            [](void* p, const Value& v) { *static_cast<N*>(p) = TypeTraits<T>::from(v); },
            [](void* p) { static_cast<N*>(p)->clear(); },
        };
        static NullableType* const t = detail::newNullableType(detail::opsOf<N>(), &nops, &TypeOf<T>);
        // Must stay outside the initialiser of t: building can lead back to this function for the
        // same T, and entering a static that is still being initialised is undefined. Once the
        // type is built, the call costs one atomic load.
        ensureTypeBuilt(t);
        return t;
    }
    static Value to(const N& x) { return Value::fromRaw(type(), &x); }
    static N from(const Value& v) { return detail::heapFrom<N>(v, type()); }
};

template<class T>
struct TypeTraits<Proxy<T>> {
    using P = Proxy<T>;
    static const TypeInfo* type()
    {
        // isLoaded and peek just look at the link, while get may run the loader and change it,
        // hence its non-const pointer. set receives a plain TObject from type-erased code, so it
        // casts to T before storing.
        static const LazyType::Ops lops{
            [](const void* p) { return static_cast<const P*>(p)->isLoaded(); },
            [](void* p) -> TObject* { return static_cast<P*>(p)->get(); },
            [](const void* p) -> TObject* { return static_cast<const P*>(p)->peek(); },
            [](void* p, TObject* obj) { static_cast<P*>(p)->set(detail::checkedCast<T>(obj)); },
            [](void* p, std::shared_ptr<ProxyLoader> l) { static_cast<P*>(p)->setLoader(std::move(l)); },
        };
        static LazyType* const t = detail::newLazyType(detail::opsOf<P>(), &lops, &T::StaticClass);
        ensureTypeBuilt(t);
        return t;
    }
    static Value to(const P& x) { return Value::fromRaw(type(), &x); }
    // Gives a copy of the link. The copy shares the loader but has its own object pointer and
    // loaded flag, so reading the copy does not mark the original as loaded.
    static P from(const Value& v) { return detail::heapFrom<P>(v, type()); }
};

namespace detail {
// Shared by QList and std::vector. Elements are boxed and unboxed one at a time through
// TypeTraits<E>, so E must itself be a declared type.
template<class A, class E>
struct ArrayTraits {
    static const DynArrayType::Ops* arrayOps()
    {
        static const DynArrayType::Ops aops{
            [](const void* p) { return static_cast<size_t>(static_cast<const A*>(p)->size()); },
            [](void* p, size_t n) { static_cast<A*>(p)->resize(n); },
            [](const void* p, size_t i) { return TypeTraits<E>::to(static_cast<const A*>(p)->at(i)); },
            [](void* p, size_t i, const Value& v) { (*static_cast<A*>(p))[i] = TypeTraits<E>::from(v); },
        };
        return &aops;
    }
    // The name counts in the first call alone, when the static is initialised; null leaves the
    // array unnamed until it is built.
    static const TypeInfo* type(const char* name = nullptr)
    {
        static DynArrayType* const t = newDynArrayType(opsOf<A>(), arrayOps(), &TypeOf<E>, name);
        ensureTypeBuilt(t);
        return t;
    }
    static Value to(const A& x) { return Value::fromRaw(type(), &x); }
    static A from(const Value& v) { return heapFrom<A>(v, type()); }
};
} // namespace detail

template<class E>
struct TypeTraits<QList<E>> : detail::ArrayTraits<QList<E>, E> {};
template<class E>
struct TypeTraits<std::vector<E>> : detail::ArrayTraits<std::vector<E>, E> {};

template<>
struct TypeTraits<QByteArray> {
    static const DynArrayType::Ops* arrayOps()
    {
        static const DynArrayType::Ops aops{
            [](const void* p) { return static_cast<size_t>(static_cast<const QByteArray*>(p)->size()); },
            [](void* p, size_t n) { static_cast<QByteArray*>(p)->resize(static_cast<qsizetype>(n)); },
            [](const void* p, size_t i) { return Value(static_cast<uint8_t>(static_cast<const QByteArray*>(p)->at(i))); },
            [](void* p, size_t i, const Value& v) { (*static_cast<QByteArray*>(p))[i] = static_cast<char>(v.asOrdinal()); },
        };
        return &aops;
    }
    static const TypeInfo* type()
    {
        static DynArrayType* const t =
            detail::newDynArrayType(detail::opsOf<QByteArray>(), arrayOps(), &TypeOf<uint8_t>, "TBytes");
        ensureTypeBuilt(t);
        return t;
    }
    static Value to(const QByteArray& x) { return Value::fromRaw(type(), &x); }
    static QByteArray from(const Value& v) { return detail::heapFrom<QByteArray>(v, type()); }
};

template<>
struct TypeTraits<QUuid> {
    static const TypeInfo* type()
    {
        static RecordType* const t =
            detail::newRecordType("TGUID", "System", detail::opsOf<QUuid>(), nullptr, nullptr);
        // No ensureTypeBuilt here: TGUID is made without a build function, so nothing is left to
        // resolve.
        return t;
    }
    static Value to(const QUuid& x) { return Value::fromRaw(type(), &x); }
    static QUuid from(const Value& v) { return detail::heapFrom<QUuid>(v, type()); }
};

// Registers (and completes) the given types in this order: a module calls
// it once at start-up so that all its classes are in the type list, in a
// fixed order, before anything looks them up. Classes are named by class
// (TFoo), other types as themselves.
template<class... T>
void registerTypes()
{
    (TypeOf<std::conditional_t<std::is_base_of_v<TObject, T>, T*, T>>(), ...);
}

// Boxing and unboxing.
template<class T>
Value Value::from(const T& v)
{
    return TypeTraits<T>::to(v);
}

template<class T>
T Value::as() const
{
    return TypeTraits<T>::from(*this);
}

// getValue checks the instance and the right to read; unboxing comes after, so T may differ from
// the declared type where from() can convert.
template<class T>
T Property::get(TObject* instance) const
{
    return getValue(instance).as<T>();
}

template<class T>
void Property::set(TObject* instance, const T& v) const
{
    // The value is boxed as the caller's T, so setValue can receive a type other than the
    // property's own.
    setValue(instance, Value::from(v));
}

template<class T>
T Field::get(TObject* instance) const
{
    return getValue(instance).as<T>();
}

template<class T>
void Field::set(TObject* instance, const T& v) const
{
    setValue(instance, Value::from(v));
}

} // namespace rtti
