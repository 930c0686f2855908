#pragma once
// rtti::Value: a boxed value of any type known to the reflection layer, the
// argument and result type of generic invocation and property access.
//
// Ordinals (integers of every width, characters, enumerations, sets as bit
// masks), floats, strings, objects and class references are held inline;
// every other type (records, nullables, lazy links, dynamic arrays) is held
// as an owned copy made through its type descriptor. Copying a Value copies
// the held value.
//
// Typed access (Value::from<T>, as<T>) is defined in platform/rtti/typeof.h.
#include "platform/rtti/kinds.h"
#include <QString>
#include <concepts>
#include <cstdint>

class TObject;
namespace rtti { class ClassType; }
using TClass = const rtti::ClassType*;

namespace rtti {

class TypeInfo;

class Value {
public:
    Value() noexcept {}
    Value(bool b);
    template<std::integral I>
        requires(!std::same_as<I, bool>)
    Value(I v) : Value(fromInt(static_cast<int64_t>(v), sizeof(I), std::is_signed_v<I>)) {}
    Value(double d);
    Value(float f);
    Value(const QString& s);
    Value(const char* utf8);
    Value(QChar c);
    // An object reference of its static type.
    template<class T>
        requires std::derived_from<T, TObject>
    Value(T* obj) : Value(fromObject(obj, T::StaticClass())) {}
    Value(std::nullptr_t);  // nil object
    Value(TClass cls);      // class reference

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    static Value fromOrdinal(const TypeInfo* type, int64_t ordinal);
    static Value fromFloat(const TypeInfo* type, double value);
    static Value fromString(const TypeInfo* type, const QString& value);
    static Value fromObject(TObject* obj, TClass declaredClass);
    static Value fromClass(const TypeInfo* classRefType, TClass cls);
    // A copy of the value at data, of the given type (any type).
    static Value fromRaw(const TypeInfo* type, const void* data);
    // The zero value of a type: 0, empty text, nil, an empty record.
    static Value defaultOf(const TypeInfo* type);

    template<class T> static Value from(const T& v);
    template<class T> T as() const;

    bool isEmpty() const { return m_type == nullptr; }
    const TypeInfo* type() const { return m_type; }
    TypeKind kind() const;

    bool isOrdinal() const { return m_storage == Storage::Ordinal; }
    bool isFloat() const { return m_storage == Storage::Float; }
    bool isString() const { return m_storage == Storage::String; }
    bool isObject() const { return m_storage == Storage::Object; }
    bool isClassRef() const { return m_storage == Storage::ClassRef; }

    // Conversions; an empty value gives 0, false, "", nil. A value of
    // another storage raises EInvalidCast.
    int64_t asOrdinal() const;          // ordinal kinds (set: bit mask)
    int64_t asInt64() const { return asOrdinal(); }
    int32_t asInteger() const { return static_cast<int32_t>(asOrdinal()); }
    uint64_t asUInt64() const { return static_cast<uint64_t>(asOrdinal()); }
    double asExtended() const;          // floats and integers
    bool asBoolean() const;             // ordinals: not 0
    QString asString() const;           // strings and characters
    TObject* asObject() const;
    TClass asClass() const;

    // The held value of a record, nullable, lazy link or dynamic array, in
    // the layout of its C++ type; nullptr for inline kinds.
    const void* data() const { return m_storage == Storage::Heap ? m_u.heap : nullptr; }
    void* data() { return m_storage == Storage::Heap ? m_u.heap : nullptr; }

    // Conversion to another type, the way Delphi's TValue.Cast converts:
    // ordinals between ordinal types, integers and floats to floats,
    // characters and strings to strings, objects to a class they inherit
    // from, a plain value into a nullable and a nullable out to its value;
    // an empty value becomes the target's zero value. Raises EInvalidCast
    // ("Invalid class typecast") otherwise.
    Value cast(const TypeInfo* target) const;
    bool tryCast(const TypeInfo* target, Value& out) const;

    // The same value seen as another type of the same storage (a double as
    // TDateTime); used by members whose declared type overrides the C++ one.
    Value retagged(const TypeInfo* type) const;

private:
    // None: a type a Value cannot hold.
    enum class Storage : uint8_t { Empty, Ordinal, Float, String, Object, ClassRef, Heap, None };
    static Storage storageOf(const TypeInfo* type);
    static Value fromInt(int64_t v, size_t size, bool isSigned);
    // Takes ownership of data, a value of type held out of line.
    static Value fromHeap(const TypeInfo* type, void* data);
    void release();

    const TypeInfo* m_type = nullptr;
    union U {
        int64_t i;
        double d;
        TObject* obj;
        TClass cls;
        void* heap;
    } m_u{0};
    QString m_str;
    Storage m_storage = Storage::Empty;
};

} // namespace rtti
