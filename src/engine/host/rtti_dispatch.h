#pragma once
// Calls from scripts into host classes defined from run-time type
// information: the generic method invoker and property, indexed-property
// and field accessors, the conversion of script values to typed values and
// back, and record wrappers, the script-side form of a record value.
//
// Record wrappers travel in script values as counted references (an
// interface value whose object is the wrapper): a wrapper lives while a
// script value refers to it, or until a script frees it. Objects that
// scripts create through constructors are the only ones a script may free.
#include "engine/vm/instructions.h"
#include "engine/values.h"
#include "platform/rtti/typeof.h"
#include "platform/variant/variant.h"

#include <QString>

class TatVirtualMachine;
class TatCustomScripter;
class TatRecordWrapperRef;

// Variant as a type of the reflection layer (kind tkVariant), so host
// members can take and return script values unchanged.
const rtti::TypeInfo* vornRttiTypeOf(Variant*);

// Script data type of a host type: the kind of the same ordinal; a record
// travels as a wrapper object (tkClass); class references, pointers,
// procedures and managed records have no script form (tkNone). A nullable
// is its inner type, a lazy link an object.
TatTypeKind ScrTypeKind(const rtti::TypeInfo* type);
// The record type of a plain record: not a nullable or a lazy link (those
// have script forms of their own); nullptr for any other type.
const rtti::RecordType* PlainRecordType(const rtti::TypeInfo* type);
// A script value as a typed value of type (nullptr: as the value comes).
// Raises the platform's conversion error (EInvalidCast) for a value that
// does not convert, EatRuntimeError for a value naming no live object or
// an object of another class.
rtti::Value ScrPrepareValue(const rtti::TypeInfo* type, const Variant& value);
// A typed value as a script value: records become new wrappers, objects
// their references, Booleans Booleans, other ordinals 64-bit integers,
// sets the Integer of their first four bytes.
Variant ScrValueToVariant(const rtti::Value& value);

// Base of record wrappers.
class TatRecordWrapper : public TObject {
    VORN_CLASS(TatRecordWrapper)
public:
    TatRecordWrapper() = default;
    ~TatRecordWrapper() override;
    // A script value referring to the wrapper; the wrapper is freed when
    // the last such value goes (unless a script freed it before).
    Variant ToVariant();

private:
    friend class TatRecordWrapperRef;
    TatRecordWrapperRef* FRef = nullptr;
};

// A copy of a record value of any record type of the reflection layer.
class TGenericRecordWrapper : public TatRecordWrapper {
    VORN_CLASS(TGenericRecordWrapper)
public:
    explicit TGenericRecordWrapper(const rtti::Value& value);
    const rtti::RecordType* RecordType() const { return FRecordType; }
    const rtti::Value& RecordValue() const { return FRecordValue; }
    // Address of the record data held by the wrapper.
    void* Rec() { return FRecordValue.data(); }
    // One field's value by name; EatRuntimeError when there is none.
    rtti::Value GetFieldValue(const QString& name) const;

private:
    const rtti::RecordType* FRecordType;
    rtti::Value FRecordValue;
};

// The wrapped record type's name for a record wrapper; empty otherwise.
QString RecordWrapperTypeName(const TObject* object);
// The live object a script value carries: an object reference (checked
// against the live objects) or a counted reference to a wrapper; nullptr
// for nil and for values that carry no live object.
TObject* ScrVariantToObject(const Variant& value);

// The machine procedures that serve classes and records defined from
// run-time type information. Their data is the scripter.
struct TatRttiDispatch {
    static void InvokeRttiMethod(void* scripter, TatVirtualMachine& m);
    static void GetRttiPropertyValue(void* scripter, TatVirtualMachine& m);
    static void SetRttiPropertyValue(void* scripter, TatVirtualMachine& m);
    static void GetRttiIndexedPropertyValue(void* scripter, TatVirtualMachine& m);
    static void SetRttiIndexedPropertyValue(void* scripter, TatVirtualMachine& m);
    static void GetRttiFieldValue(void* scripter, TatVirtualMachine& m);
    static void SetRttiFieldValue(void* scripter, TatVirtualMachine& m);
    static void CreateRecordInstance(void* scripter, TatVirtualMachine& m);
    static void FreeRecordInstance(void* scripter, TatVirtualMachine& m);
    static void GetRecordFieldValue(void* scripter, TatVirtualMachine& m);
    static void SetRecordFieldValue(void* scripter, TatVirtualMachine& m);
    static void InvokeRecordMethod(void* scripter, TatVirtualMachine& m);

    template<TMachineProc::CodeFn Fn>
    static TMachineProc Proc(TatCustomScripter* scripter)
    {
        return TMachineProc{Fn, static_cast<void*>(scripter)};
    }
};

// Objects created by scripts (through constructors), which a script may
// free with Free or Destroy, as it may the components of a script-based
// object (the controls a form file placed on a script form).
namespace ScriptObjects {
void Adopt(TObject* object);
bool Owns(const TObject* object);
bool MayFree(const TObject* object);
// The host takes the object over: scripts can no longer free it.
void Release(const TObject* object);
} // namespace ScriptObjects
