#pragma once
// Type descriptors of the reflection layer, Delphi's extended run-time type
// information: a descriptor per type (kind, names, enumeration names,
// ranges, set and array element types, float subtype), per record and class
// its members in declaration order (methods, properties, fields) with
// visibility and attributes, generic invocation and value access through
// rtti::Value, and the global type list.
//
// Descriptors are made on first use, live for the program's life and never
// change after they have been handed out, so they can be kept and compared
// by identity from any thread.
//
// Declaring types: platform/rtti/declare.h. Typed access: typeof.h.
#include "platform/rtti/kinds.h"
#include "platform/rtti/object.h"
#include "platform/rtti/value.h"
#include "platform/rtl/exceptions.h"
#include <QStringList>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

// Delphi's System.Rtti invocation error ("Parameter count mismatch") and the
// property errors of System.TypInfo.
VORN_DECLARE_EXCEPTION(EInvocationError, Exception)
VORN_DECLARE_EXCEPTION(EPropReadOnly, Exception)
VORN_DECLARE_EXCEPTION(EPropWriteOnly, Exception)

// Base of every attribute class. An attribute's constructor arguments are
// its fields; readers find attributes by class (or a class derived from it).
class TCustomAttribute : public TObject {
    VORN_CLASS(TCustomAttribute)
public:
    TCustomAttribute() = default;
};

// Loader of a lazy link (Proxy<T>): gives the linked object on first read.
class ProxyLoader {
public:
    virtual ~ProxyLoader();
    virtual TObject* load() = 0;
};

namespace rtti {

class TypeInfo;
class OrdinalType;
class EnumType;
class SetType;
class FloatType;
class ClassRefType;
class DynArrayType;
class StructType;
class RecordType;
class NullableType;
class LazyType;
class ClassType;
class Member;
class Method;
class Property;
class Field;
struct ListInfo;

namespace detail {
struct Mutator;
struct TypeOps;
struct Invoker;
struct Accessor;
}

using AttributeList = std::vector<const TCustomAttribute*>;

// Something that carries attributes, in declaration order.
class Annotated {
public:
    const AttributeList& attributes() const { return m_attributes; }
    // The first attribute of class A (or derived from it), or nullptr.
    template<class A> const A* attribute() const
    {
        for (const TCustomAttribute* a : m_attributes)
            if (auto* r = dynamic_cast<const A*>(a))
                return r;
        return nullptr;
    }
    template<class A> std::vector<const A*> attributesOfKind() const
    {
        std::vector<const A*> r;
        for (const TCustomAttribute* a : m_attributes)
            if (auto* x = dynamic_cast<const A*>(a))
                r.push_back(x);
        return r;
    }
    template<class A> bool hasAttribute() const { return attribute<A>() != nullptr; }
    // Attributes whose class is cls or inherits from it.
    AttributeList attributesOfKind(TClass cls) const;

protected:
    AttributeList m_attributes;
    friend struct detail::Mutator;
};

class TypeInfo : public Annotated {
public:
    TypeInfo(TypeKind kind, const QString& name, const QString& unitName);
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;
    virtual ~TypeInfo();

    TypeKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    const QString& unitName() const { return m_unitName; }
    // "Unit.Name", or the name alone when the unit is empty.
    QString qualifiedName() const;

    bool isOrdinal() const;   // tkInteger, tkChar, tkWChar, tkEnumeration, tkInt64
    const OrdinalType* asOrdinal() const;
    const EnumType* asEnum() const;
    const SetType* asSet() const;
    const FloatType* asFloat() const;
    const ClassRefType* asClassRef() const;
    const DynArrayType* asDynArray() const;
    const StructType* asStruct() const;    // records and classes
    const RecordType* asRecord() const;    // records, nullables, lazy links
    const NullableType* asNullable() const;
    const LazyType* asLazy() const;
    const ClassType* asClass() const;

    // Copy operations of types held out of line in a Value (records,
    // nullables, lazy links, dynamic arrays); nullptr for inline kinds.
    const detail::TypeOps* ops() const { return m_ops; }

protected:
    TypeKind m_kind;
    QString m_name;
    QString m_unitName;
    const detail::TypeOps* m_ops = nullptr;

private:
    friend struct detail::Mutator;
    friend void ensureTypeBuilt(const TypeInfo*);
    enum : int { Unbuilt, Pending, Built };
    std::atomic<int> m_state{Built};
    void (*m_build)(TypeInfo*, detail::AnyFn) = nullptr;
    detail::AnyFn m_buildArg = nullptr;
};

// Integer, character and enumeration types (tkInt64 included).
class OrdinalType : public TypeInfo {
public:
    OrdinalType(TypeKind kind, const QString& name, const QString& unitName,
                OrdType ordType, int64_t minValue, int64_t maxValue);
    OrdType ordType() const { return m_ordType; }
    int64_t minValue() const { return m_min; }
    int64_t maxValue() const { return m_max; }  // UInt64: -1, as Delphi
protected:
    OrdType m_ordType;
    int64_t m_min, m_max;
};

class EnumType : public OrdinalType {
public:
    EnumType(const QString& name, const QString& unitName, QStringList names, bool isBoolean);
    const QStringList& names() const { return m_names; }
    // Name of an ordinal; empty text out of range.
    QString nameOf(int64_t ordinal) const;
    // Ordinal of a name (ASCII case-insensitive); -1 when none.
    int64_t ordinalOf(const QString& name) const;
    // The Boolean type (False, True).
    bool isBoolean() const { return m_isBoolean; }
private:
    QStringList m_names;
    bool m_isBoolean;
};

class SetType : public TypeInfo {
public:
    SetType(const QString& name, const QString& unitName, const OrdinalType* elementType);
    const OrdinalType* elementType() const { return m_element; }
    // Bytes of the set: 1, 2, 4 or 8 (by the element range).
    int size() const;
private:
    const OrdinalType* m_element;
};

class FloatType : public TypeInfo {
public:
    FloatType(const QString& name, const QString& unitName, FloatKind floatKind, bool isDateTime);
    FloatKind floatKind() const { return m_floatKind; }
    // TDateTime, TDate and TTime.
    bool isDateTime() const { return m_isDateTime; }
private:
    FloatKind m_floatKind;
    bool m_isDateTime;
};

class ClassRefType : public TypeInfo {
public:
    ClassRefType(const QString& name, const QString& unitName, TClass (*instanceType)());
    TClass instanceType() const;
private:
    TClass (*m_instanceType)();
};

class DynArrayType : public TypeInfo {
public:
    DynArrayType();
    const TypeInfo* elementType() const { return m_element; }
    size_t length(const void* array) const;
    void setLength(void* array, size_t length) const;
    Value element(const void* array, size_t index) const;
    void setElement(void* array, size_t index, const Value& v) const;

    struct Ops {
        size_t (*length)(const void*);
        void (*setLength)(void*, size_t);
        Value (*get)(const void*, size_t);
        void (*set)(void*, size_t, const Value&);
    };
private:
    friend struct detail::Mutator;
    const TypeInfo* m_element = nullptr;
    const Ops* m_arrayOps = nullptr;
};

// Generic invocation: arguments and results are Values; var and out
// arguments are written back into the span.
class Param {
public:
    enum Flag : uint8_t { None = 0, Var = 1, Const = 2, Out = 4 };
    const QString& name() const { return m_name; }
    const TypeInfo* type() const { return m_type; }
    unsigned flags() const { return m_flags; }
    bool isVar() const { return m_flags & Var; }
    bool isOut() const { return m_flags & Out; }
    bool isConst() const { return m_flags & Const; }
    bool isByRef() const { return m_flags & (Var | Out); }
    bool hasDefault() const { return m_hasDefault; }
    const Value& defaultValue() const { return m_default; }
private:
    friend struct detail::Mutator;
    friend class Method;
    QString m_name;
    const TypeInfo* m_type = nullptr;
    uint8_t m_flags = None;
    bool m_hasDefault = false;
    bool m_retag = false;
    Value m_default;
};

class Member : public Annotated {
public:
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;
    virtual ~Member();
    const QString& name() const { return m_name; }
    Visibility visibility() const { return m_visibility; }
    bool isPublished() const { return m_visibility == Visibility::Published; }
    // The record or class that declares the member.
    const StructType* declaringType() const { return m_owner; }
protected:
    Member(const StructType* owner, const QString& name, Visibility v);
    friend struct detail::Mutator;
    const StructType* m_owner;
    QString m_name;
    Visibility m_visibility;
};

class Method : public Member {
public:
    Method(const StructType* owner, const QString& name, MethodKind kind);
    ~Method() override;
    MethodKind methodKind() const { return m_kind; }
    bool isConstructor() const { return m_kind == MethodKind::Constructor; }
    bool isDestructor() const { return m_kind == MethodKind::Destructor; }
    // Class (static) methods take no instance.
    bool isClassMethod() const
    {
        return m_kind == MethodKind::ClassProcedure || m_kind == MethodKind::ClassFunction;
    }
    bool isStatic() const { return isClassMethod(); }
    const std::vector<Param>& parameters() const { return m_params; }
    // nullptr for a procedure; a constructor returns its class.
    const TypeInfo* returnType() const { return m_returnType; }
    // Trailing parameters that may be left out.
    int defaultArgCount() const { return m_defaultArgCount; }
    // The object the method returns is new and the caller's, as a
    // constructor's is (a class function that builds its result).
    bool givesResult() const { return m_givesResult; }

    // Calls the method with args.size() arguments (between the parameter
    // count less defaultArgCount() and the parameter count; EInvocationError
    // "Parameter count mismatch" otherwise). Each argument is converted to
    // its parameter's type; var and out arguments receive the values the
    // call left in them. Returns the result (empty for a procedure).
    // On an object: instance methods; class methods and constructors run on
    // the object's class.
    Value invoke(TObject* instance, std::span<Value> args) const;
    // On a class: class methods and constructors (creating an instance of
    // cls, which must be the declaring class or, for a parameterless
    // constructor, any descendant with a factory).
    Value invokeClass(TClass cls, std::span<Value> args) const;
    // On a record held at data (methods of record types).
    Value invokeRecord(void* data, std::span<Value> args) const;
    // On an object, class reference or record held in self.
    Value invoke(Value& self, std::span<Value> args) const;

private:
    friend struct detail::Mutator;
    Value call(void* instance, TClass cls, std::span<Value> args) const;
    MethodKind m_kind;
    std::vector<Param> m_params;
    const TypeInfo* m_returnType = nullptr;
    bool m_retagResult = false;
    bool m_givesResult = false;
    int m_defaultArgCount = 0;
    std::unique_ptr<detail::Invoker> m_invoker;
};

class Property : public Member {
public:
    Property(const StructType* owner, const QString& name);
    ~Property() override;
    const TypeInfo* type() const { return m_type; }
    bool isReadable() const { return m_readable; }
    bool isWritable() const { return m_writable; }
    // Indexed properties (Items[Index]) and the class's default one.
    bool isIndexed() const { return !m_indexParams.empty(); }
    const std::vector<Param>& indexParameters() const { return m_indexParams; }
    bool isDefault() const { return m_isDefault; }

    Value getValue(TObject* instance) const;
    void setValue(TObject* instance, const Value& v) const;
    Value getValue(TObject* instance, std::span<const Value> index) const;
    void setValue(TObject* instance, std::span<const Value> index, const Value& v) const;

    template<class T> T get(TObject* instance) const;             // typeof.h
    template<class T> void set(TObject* instance, const T& v) const;

private:
    friend struct detail::Mutator;
    const TypeInfo* m_type = nullptr;
    bool m_readable = false, m_writable = false, m_isDefault = false, m_retag = false;
    std::vector<Param> m_indexParams;
    std::unique_ptr<detail::Accessor> m_access;
};

class Field : public Member {
public:
    Field(const StructType* owner, const QString& name);
    ~Field() override;
    const TypeInfo* type() const { return m_type; }

    Value getValue(TObject* instance) const;
    void setValue(TObject* instance, const Value& v) const;
    // Address of the field in the object, in the layout of its C++ type.
    void* address(TObject* instance) const;
    // The same on a record held at data.
    Value getRecordValue(const void* data) const;
    void setRecordValue(void* data, const Value& v) const;
    void* recordAddress(void* data) const;

    template<class T> T get(TObject* instance) const;             // typeof.h
    template<class T> void set(TObject* instance, const T& v) const;

private:
    friend struct detail::Mutator;
    void* instanceOf(TObject* instance) const;
    void* recordOf(const void* data) const;
    const TypeInfo* m_type = nullptr;
    bool m_retag = false;
    std::unique_ptr<detail::Accessor> m_access;
};

// Records and classes: members in declaration order.
class StructType : public TypeInfo {
public:
    using TypeInfo::TypeInfo;
    ~StructType() override;
    // The members the type itself declares, in declaration order.
    const std::vector<const Method*>& declaredMethods() const { return m_methods; }
    const std::vector<const Field*>& declaredFields() const { return m_fields; }
    // The type's own members, then its ancestors' (classes), in that order.
    std::vector<const Method*> methods() const;
    std::vector<const Field*> fields() const;
    // By name (ASCII case-insensitive), own members first.
    std::vector<const Method*> findMethods(const QString& name) const;
    const Method* findMethod(const QString& name) const;
    const Field* findField(const QString& name) const;
    // Parent class (classes); nullptr for records and TObject.
    virtual const StructType* baseType() const { return nullptr; }
protected:
    friend struct detail::Mutator;
    std::vector<const Method*> m_methods;
    std::vector<const Field*> m_fields;
private:
    // Methods by folded name, own first; built on the first lookup.
    struct MethodIndex;
    const MethodIndex& methodIndex() const;
    mutable std::atomic<MethodIndex*> m_methodIndex{nullptr};
};

class RecordType : public StructType {
public:
    RecordType(const QString& name, const QString& unitName);
    // A new zero-initialised value; free it with destroy().
    void* create() const;
    void destroy(void* data) const;
    void copy(void* dst, const void* src) const;
    // Zero-initialises the value at data.
    void reset(void* data) const;
};

// Nullable<T>: a value with a has-value flag (a record, as in Delphi).
class NullableType : public RecordType {
public:
    NullableType();
    const TypeInfo* innerType() const { return m_inner; }
    bool hasValue(const void* data) const;
    // The value; empty when null.
    Value value(const void* data) const;
    // An empty value clears; any other is converted to the inner type.
    void setValue(void* data, const Value& v) const;
    void clear(void* data) const;

    struct Ops {
        bool (*hasValue)(const void*);
        Value (*get)(const void*);
        void (*set)(void*, const Value&);
        void (*clear)(void*);
    };
private:
    friend struct detail::Mutator;
    const TypeInfo* m_inner = nullptr;
    const Ops* m_nullOps = nullptr;
};

// Proxy<T>: a lazily loaded link to an object of the target class.
class LazyType : public RecordType {
public:
    LazyType();
    TClass targetClass() const { return m_target; }
    bool isLoaded(const void* data) const;
    // The linked object, loaded first when needed.
    TObject* object(void* data) const;
    // The object held now, without loading.
    TObject* peek(const void* data) const;
    // Stores an object (of the target class or nil) and marks it loaded.
    void setObject(void* data, TObject* obj) const;
    // Installs a loader and marks the link unloaded.
    void setLoader(void* data, std::shared_ptr<ProxyLoader> loader) const;

    struct Ops {
        bool (*isLoaded)(const void*);
        TObject* (*get)(void*);
        TObject* (*peek)(const void*);
        void (*set)(void*, TObject*);
        void (*setLoader)(void*, std::shared_ptr<ProxyLoader>);
    };
private:
    friend struct detail::Mutator;
    TClass m_target = nullptr;
    const Ops* m_lazyOps = nullptr;
};

// Item access of a generic list class (TList<T>).
struct ListInfo {
    TClass (*itemClass)();
    int (*count)(const TObject* list);
    TObject* (*item)(const TObject* list, int index);
    void (*add)(TObject* list, TObject* item);
    void (*clear)(TObject* list);
};

class ClassType : public StructType {
public:
    ClassType(const char* name, const char* unitName);

    TClass parent() const { return m_parent; }
    bool inheritsFrom(TClass other) const;
    const StructType* baseType() const override { return m_parent; }

    const std::vector<const Property*>& declaredProperties() const { return m_properties; }
    // Own properties, then the ancestors'.
    std::vector<const Property*> properties() const;
    // By name (ASCII case-insensitive), own first, then the ancestors'.
    const Property* findProperty(const QString& name) const;
    // The default indexed property of the class or its nearest ancestor.
    const Property* defaultProperty() const;

    // Parameterless factory: a new instance of this class (the caller owns
    // it). Raises ENotSupportedException when the class has none (abstract
    // classes, classes without a default constructor).
    bool hasFactory() const { return m_factory != nullptr; }
    TObject* create() const;

    // Generic list classes: item class and access; nullptr otherwise.
    const ListInfo* listInfo() const { return m_list; }

private:
    friend struct detail::Mutator;
    TClass m_parent = nullptr;
    TClass (*m_parentFn)() = nullptr;
    TObject* (*m_factory)() = nullptr;
    detail::ClassBuildFn m_classBuild = nullptr;
    detail::AnyFn m_declare = nullptr;
    const ListInfo* m_list = nullptr;
    std::vector<const Property*> m_properties;
};

// Global type list, in registration order (types register on first use).
// Lookups by name compare ASCII case-insensitively and accept the short name
// or the unit-qualified name; the first match in registration order wins.
std::vector<const TypeInfo*> types();
const TypeInfo* findType(const QString& name);
const ClassType* findClass(const QString& name);
// ASCII case-insensitive name comparison (A-Z only): rtl::SameText.
bool sameName(const QString& a, const QString& b);

// Types of the System unit.
const OrdinalType* shortIntType();
const OrdinalType* byteType();
const OrdinalType* smallIntType();
const OrdinalType* wordType();
const OrdinalType* integerType();
const OrdinalType* cardinalType();
const OrdinalType* int64Type();
const OrdinalType* uint64Type();
const EnumType* booleanType();
const OrdinalType* charType();      // WideChar (QChar)
const TypeInfo* stringType();        // UnicodeString (QString)
const FloatType* singleType();
const FloatType* doubleType();
const FloatType* extendedType();     // a double on this platform
const FloatType* dateTimeType();     // TDateTime: a double with date semantics
const FloatType* dateType();
const FloatType* timeType();
const ClassRefType* classRefType();  // TClass

// Makes sure the descriptor is complete (descriptors handed out by the
// public functions always are).
void ensureTypeBuilt(const TypeInfo* type);

namespace detail {
// EInvalidCast "Invalid class typecast".
[[noreturn]] void raiseInvalidCast();
// The object as a T: nil stays nil, an object of another class raises
// EInvalidCast.
template<class T>
T* checkedCast(TObject* obj)
{
    T* typed = dynamic_cast<T*>(obj);
    if (obj && !typed)
        raiseInvalidCast();
    return typed;
}

EnumType* newEnumType(const char* name, const char* const* names, size_t count);
// names: the enumerators as written, separated by commas.
EnumType* newEnumTypeFromText(const char* name, const char* names);
} // namespace detail

} // namespace rtti

// Declares a record (struct) type inside its body; VORN_RTTI_RECORD in a
// .cpp (platform/rtti/declare.h) defines it with its fields and methods.
// Records are copied by value and zero-initialised by T().
#define VORN_RECORD(Name)                                                    \
public:                                                                      \
    static const ::rtti::RecordType* StaticType();

// Declares an enumeration with its value names (in a header, at namespace
// scope): VORN_ENUM(TRuleResultType, rrtError, rrtWarning, rrtInformation).
#define VORN_ENUM(Name, ...)                                                 \
    enum Name : int { __VA_ARGS__ };                                         \
    inline const ::rtti::EnumType* vornRttiTypeOf(Name*)                     \
    {                                                                        \
        static const ::rtti::EnumType* const t =                             \
            ::rtti::detail::newEnumTypeFromText(#Name, #__VA_ARGS__);        \
        return t;                                                            \
    }

// Names an existing enumeration (values 0, 1, ...) after its declaration:
// VORN_RTTI_ENUM(TAlign, "alNone", "alTop").
#define VORN_RTTI_ENUM(Name, ...)                                            \
    inline const ::rtti::EnumType* vornRttiTypeOf(Name*)                     \
    {                                                                        \
        static const char* const names[] = {__VA_ARGS__};                    \
        static const ::rtti::EnumType* const t = ::rtti::detail::newEnumType( \
            #Name, names, sizeof(names) / sizeof(names[0]));                 \
        return t;                                                            \
    }
