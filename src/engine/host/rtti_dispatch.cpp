// The generic invoker and accessors of host classes and records defined
// from run-time type information, the conversions between script values
// and typed values, and record wrappers.
#include "engine/host/rtti_dispatch.h"
#include "engine/host/component.h"
#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/host/registry.h"
#include "engine/host/script_based.h"
#include "engine/host/scripter_services.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

// Runs the script machine's calls into host classes and records by looking members up in run-time
// type information. A machine procedure finds the current object or class, looks the member up by
// name, turns the script arguments into typed values with ScrPrepareValue, makes the call and
// hands results back through ScrValueToVariant. Plain records cross into scripts inside a wrapper
// object kept alive by a counted reference. A mutex-guarded register of objects made by scripts
// decides, together with component ownership, what a script may free. Object references are
// checked against the live objects before they are used.
const rtti::TypeInfo* vornRttiTypeOf(Variant*)
{
    // One static instance serves the whole program, because the conversions below recognise this
    // type by comparing pointers with variantType().
    static const rtti::TypeInfo* const t = rtti::detail::newOpaqueType<Variant>("Variant", "System", rtti::tkVariant);
    return t;
}

VORN_CLASS_IMPL(TatRecordWrapper, TObject)
VORN_CLASS_IMPL(TGenericRecordWrapper, TatRecordWrapper)

namespace {

const rtti::TypeInfo* variantType() { return vornRttiTypeOf(static_cast<Variant*>(nullptr)); }

bool isBooleanType(const rtti::TypeInfo* type)
{
    const rtti::EnumType* e = type->asEnum();
    return e && e->isBoolean();
}

// The platform's typed value of a script value, by its variant type.
rtti::Value valueFromVariant(const Variant& v)
{
    using rtti::Value;
    switch (v.vt()) {
    case varEmpty: case varNull: return Value();
    case varSmallint: return Value::fromOrdinal(rtti::smallIntType(), v.toInt64());
    case varInteger: case varError: return Value::fromOrdinal(rtti::integerType(), v.toInt64());
    case varShortInt: return Value::fromOrdinal(rtti::shortIntType(), v.toInt64());
    case varByte: return Value::fromOrdinal(rtti::byteType(), v.toInt64());
    case varWord: return Value::fromOrdinal(rtti::wordType(), v.toInt64());
    case varLongWord: return Value::fromOrdinal(rtti::cardinalType(), v.toInt64());
    case varInt64: return Value::fromOrdinal(rtti::int64Type(), v.toInt64());
    // The 64 bits pass through a signed integer unchanged: 18446744073709551615 travels as -1, and
    // the uint64 type attached to the value keeps its meaning.
    case varUInt64: return Value::fromOrdinal(rtti::uint64Type(), int64_t(v.toUInt64()));
    case varSingle: return Value(v.rawSingle());
    case varDouble: case varCurrency: return Value(v.toDouble());
    case varDate: return Value::fromFloat(rtti::dateTimeType(), v.toDouble());
    case varBoolean: return Value(v.rawBool());
    case varOleStr: case varString: case varUString: return Value(v.rawString());
    // An interface that carries no live object leaves the switch and is wrapped whole as a Variant
    // value, as are arrays and other unlisted types.
    case varUnknown: case varDispatch:
        if (TObject* obj = ScrVariantToObject(v))
            return Value::fromObject(obj, obj->ClassType());
        break;
    default:
        break;
    }
    return Value::fromRaw(variantType(), &v);
}

// Looks the address up among the live objects before anything is read through it. Address 0 is
// nil; an address that is not registered raises instead of being dereferenced.
TObject* liveObjectAt(int64_t address)
{
    if (address == 0)
        return nullptr;
    TObject* obj = rtti::live::find(address);
    if (!obj)
        RaiseRuntimeError(QStringLiteral("Invalid object reference"));
    return obj;
}

// The object a script value names for an object parameter: nil, a live
// object, or an error.
TObject* objectArgument(const Variant& v)
{
    if (v.isInterface()) {
        TObject* obj = ScrVariantToObject(v);
        // A nil interface means nil, but a reference whose object is gone is an error. A record
        // wrapper that a script has already freed ends up here, since its reference then answers
        // with no object.
        if (!obj && v.interfaceRef())
            RaiseRuntimeError(QStringLiteral("Invalid object reference"));
        return obj;
    }
    if (v.isEmpty() || v.isNull())
        return nullptr;
    return liveObjectAt(v.toInt64());
}

TGenericRecordWrapper* recordWrapperOf(const Variant& v)
{
    return dynamic_cast<TGenericRecordWrapper*>(ScrVariantToObject(v));
}

} // namespace

// ---------------------------------------------------------------------------
// Types and conversions

const rtti::RecordType* PlainRecordType(const rtti::TypeInfo* type)
{
    const rtti::RecordType* r = type ? type->asRecord() : nullptr;
    // Nullables and lazy links have record kind too, so asRecord() alone would not tell them from
    // plain records.
    return r && !r->asNullable() && !r->asLazy() ? r : nullptr;
}

TatTypeKind ScrTypeKind(const rtti::TypeInfo* type)
{
    if (!type)
        return tkNone;
    // Nullables and lazy links must be tested before the kind, since both report tkRecord. A
    // nullable integer would otherwise come out as tkClass instead of tkInteger.
    if (const rtti::NullableType* n = type->asNullable())
        return ScrTypeKind(n->innerType());
    if (type->asLazy())
        return tkClass;
    const rtti::TypeKind kind = type->kind();
    if (kind == rtti::tkRecord)
        return tkClass;
    if (kind > rtti::tkUString)
        return tkNone;
    // The plain cast relies on both enumerations having the same ordinals up to tkUString; a kind
    // inserted into only one of them would shift the mapping.
    return TatTypeKind(kind);
}

// Works in three stages. The first switch handles targets that need their own rule and returns; a
// case that breaks out leaves the value to a typed cast, and if that fails the second switch tries
// the variant conversions. Nullables and array elements recurse with their inner type.
rtti::Value ScrPrepareValue(const rtti::TypeInfo* type, const Variant& value)
{
    using rtti::Value;
    const Variant& v = value.deref();
    if (!type)
        return valueFromVariant(v);
    switch (type->kind()) {
    case rtti::tkClass: {
        TClass cls = type->asClass();
        TObject* obj = objectArgument(v);
        // Nil is accepted for any class; a live object must be of the declared class or descend
        // from it.
        if (obj && cls && !obj->InheritsFrom(cls))
            RaiseRuntimeError(ExpectedClassText(cls->name()));
        return Value::fromObject(obj, cls);
    }
    case rtti::tkEnumeration:
        // Any non-zero number is stored as 1, so -1 and 5 both give the ordinal 1.
        if (isBooleanType(type))
            return Value::fromOrdinal(type, v.toInt64() != 0 ? 1 : 0);
        return Value::fromOrdinal(type, v.toInt64());
    case rtti::tkRecord:
        // Empty and Null give the type's default value. Anything else is first converted to the
        // inner type, by all the rules of this function, and then cast to the nullable.
        if (const rtti::NullableType* n = type->asNullable()) {
            if (v.isEmpty() || v.isNull())
                return Value::defaultOf(type);
            return ScrPrepareValue(n->innerType(), v).cast(type);
        }
        if (const rtti::LazyType* lazy = type->asLazy()) {
            TObject* obj = objectArgument(v);
            if (obj && !obj->InheritsFrom(lazy->targetClass()))
                RaiseRuntimeError(ExpectedClassText(lazy->targetClass()->name()));
            // The link is built in place: a default value supplies the storage, and setObject
            // writes the object, or nil, into it.
            Value out = Value::defaultOf(type);
            lazy->setObject(out.data(), obj);
            return out;
        }
        // A wrapper of the same record type gives its value directly, and one of another type has
        // to survive a cast. A value that is no wrapper goes on to the general cast.
        if (TGenericRecordWrapper* w = recordWrapperOf(v))
            return w->RecordType() == type ? w->RecordValue() : w->RecordValue().cast(type);
        break;
    case rtti::tkClassRef:
        if (auto* entry = dynamic_cast<TatClass*>(VariantToObject(v)))
            return Value::fromClass(type, entry->ClassRef());
        break;
    case rtti::tkSet: {
        const rtti::SetType* set = type->asSet();
        // A set is its bit mask; an array of members (ordinals or value
        // names) is accepted as well, as for published set properties.
        const int64_t mask = v.isArray() ? VariantToOrdinal(v, type) : v.toInt32();
        // The mask is cut to the width of the set, so no bits beyond its storage remain: with size
        // 1, 0x1FF becomes 0xFF; with size 2, -1 becomes 65535. Other sizes keep the low 32 bits.
        const int size = set ? set->size() : 4;
        return Value::fromOrdinal(type, size == 1 ? int64_t(uint8_t(mask))
                                        : size == 2 ? int64_t(uint16_t(mask))
                                                    : int64_t(uint32_t(mask)));
    }
    case rtti::tkWString:
        return Value::fromString(type, VariantToString(v));
    // The value is already dereferenced here, so a Variant parameter receives the value itself and
    // not a reference to a script variable.
    case rtti::tkVariant:
        if (type == variantType())
            return Value::fromRaw(type, &v);
        break;
    // Only the first UTF-16 unit of a text counts: "AB" gives "A", and an empty text gives
    // character 0. Values that are not text go on to the general cast.
    case rtti::tkChar: case rtti::tkWChar:
        // A one-character text is the character.
        if (v.isString())
            return Value::fromOrdinal(type, v.rawString().isEmpty() ? 0 : v.rawString().at(0).unicode());
        break;
    case rtti::tkDynArray:
        // Arrays with more than one dimension are not unpacked here and go on to the general cast.
        if (v.isArray() && v.dimCount() == 1) {
            const rtti::DynArrayType* array = type->asDynArray();
            Value out = Value::defaultOf(type);
            const int32_t low = v.lowBound(1), high = v.highBound(1);
            // Script arrays may start at any bound while the typed array starts at 0. Bounds 1 to
            // 3 give length 3, with script element 1 stored at index 0; a high bound one below the
            // low bound gives length 0.
            array->setLength(out.data(), size_t(high - low + 1));
            for (int32_t i = low; i <= high; ++i)
                array->setElement(out.data(), size_t(i - low), ScrPrepareValue(array->elementType(), v.element(&i, 1)));
            return out;
        }
        break;
    default:
        break;
    }
    const Value typed = valueFromVariant(v);
    Value out;
    if (typed.tryCast(type, out))
        return out;
    // What the typed cast leaves out (a number for a text parameter, a text
    // or a fraction for a number parameter) converts as a host routine's
    // arguments convert: by the variant conversions, with their errors.
    switch (type->kind()) {
    case rtti::tkString: case rtti::tkLString: case rtti::tkUString:
        return Value::fromString(type, VariantToString(v));
    case rtti::tkInteger:
        return Value::fromOrdinal(type, VariantToInteger(v));
    case rtti::tkInt64:
        return Value::fromOrdinal(type, VariantToInt64(v));
    case rtti::tkFloat:
        return Value::fromFloat(type, VariantToFloat(v));
    default:
        // tryCast has already failed for this pair of types, so the cast is repeated for the
        // conversion error it raises.
        return typed.cast(type);
    }
}

// The inverse of ScrPrepareValue. The order of the tests matters: objects and empty values first,
// then nullables and lazy links, then plain records, and only then the switch on the kind, which
// has no case for records.
Variant ScrValueToVariant(const rtti::Value& value)
{
    // A value without a type is returned as a nil object reference, which also keeps value.type()
    // below from being used when there is none.
    if (value.isEmpty() || value.isObject())
        return ObjectToVariant(value.asObject());
    const rtti::TypeInfo* type = value.type();
    if (const rtti::NullableType* n = type->asNullable()) {
        const rtti::Value inner = n->value(value.data());
        return inner.isEmpty() ? Variant::null() : ScrValueToVariant(inner);
    }
    if (const rtti::LazyType* lazy = type->asLazy())
        return ObjectToVariant(lazy->object(const_cast<void*>(value.data())));
    // Nothing here keeps the new wrapper. The returned script value holds its counted reference,
    // and the wrapper is freed when the last copy of that value goes.
    if (PlainRecordType(type))
        return (new TGenericRecordWrapper(value))->ToVariant();
    switch (type->kind()) {
    case rtti::tkInteger: case rtti::tkChar: case rtti::tkEnumeration: case rtti::tkWChar: case rtti::tkInt64:
        if (isBooleanType(type))
            return Variant(value.asBoolean());
        return Variant::fromInt64(value.asOrdinal());
    case rtti::tkSet:
        // Only the low 32 bits are kept, and they are reinterpreted as signed: a set holding just
        // its member of bit 31 becomes -2147483648. ScrPrepareValue reads sets back with toInt32,
        // so the bits survive the round trip.
        return Variant(int32_t(uint32_t(uint64_t(value.asOrdinal()))));
    case rtti::tkFloat: {
        const rtti::FloatType* f = type->asFloat();
        // The date test comes first, so that a date-time type becomes a script date whatever its
        // float kind is.
        if (f && f->isDateTime())
            return Variant::fromDate(value.asExtended());
        if (f && f->floatKind() == rtti::FloatKind::Single)
            return Variant::fromSingle(float(value.asExtended()));
        return Variant(value.asExtended());
    }
    case rtti::tkString: case rtti::tkLString: case rtti::tkWString: case rtti::tkUString:
        return Variant(value.asString());
    case rtti::tkVariant:
        // The kind alone is not enough: the data may be read as a Variant only when the type is
        // the one registered here. Another type of this kind yields Null.
        if (type == variantType())
            return *static_cast<const Variant*>(value.data());
        return Variant::null();
    case rtti::tkDynArray: {
        const rtti::DynArrayType* array = type->asDynArray();
        const size_t n = array->length(value.data());
        std::vector<Variant> items;
        items.reserve(n);
        for (size_t i = 0; i < n; ++i)
            items.push_back(ScrValueToVariant(array->element(value.data(), i)));
        return Variant::arrayOf(std::move(items));
    }
    default:
        return Variant::null();
    }
}

void TatVirtualMachine::ReturnOutputArgValue(const rtti::Value& value) { ReturnOutputArg(ScrValueToVariant(value)); }

// Writes a by-reference argument back to its script slot after a call. It differs from
// ScrValueToVariant in its treatment of ordinals.
void TatVirtualMachine::SetInputArgValue(int index, const rtti::Value& value)
{
    if (value.isObject()) {
        SetInputArg(index, ObjectToVariant(value.asObject()));
        return;
    }
    const rtti::TypeInfo* type = value.type();
    if (type && type->isOrdinal()) {
        const rtti::OrdinalType* o = type->asOrdinal();
        // A signed 32-bit integer goes back as a 32-bit script integer, where ScrValueToVariant
        // would make it 64-bit. Other ordinals go back as 64-bit integers.
        if (type->kind() == rtti::tkInteger && o && o->ordType() == rtti::OrdType::SLong)
            SetInputArg(index, Variant(int32_t(value.asOrdinal())));
        else
            SetInputArg(index, Variant::fromInt64(value.asOrdinal()));
        return;
    }
    SetInputArg(index, ScrValueToVariant(value));
}

// ---------------------------------------------------------------------------
// Record wrappers

// The counted reference to a wrapper that script values hold. The last
// value that goes frees the wrapper; a wrapper freed before (by a script's
// Free) leaves the reference empty, so later uses find no object.
class TatRecordWrapperRef final : public VInterface {
public:
    // Reference and wrapper point at each other without either pointer being counted. Whichever is
    // destroyed first must clear the other's pointer, or the survivor would use freed memory.
    explicit TatRecordWrapperRef(TatRecordWrapper* wrapper) : FWrapper(wrapper) { wrapper->FRef = this; }
    ~TatRecordWrapperRef() override
    {
        if (FWrapper) {
            // Cleared before the delete so that the wrapper's destructor finds no reference and
            // does not call Detach on this object while it is being destroyed.
            FWrapper->FRef = nullptr;
            delete FWrapper;
        }
    }
    TObject* objectReference() override { return FWrapper; }
    void Detach() { FWrapper = nullptr; }

private:
    TatRecordWrapper* FWrapper;
};

TatRecordWrapper::~TatRecordWrapper()
{
    // Reached with a reference only when the wrapper is deleted directly. Script values still
    // holding the reference then see a nil object, and its destructor has nothing left to delete.
    if (FRef)
        FRef->Detach();
}

// The reference's constructor stores itself in FRef, which is why the result of new is not
// assigned. Later calls reuse that reference, so all script values share one count. The wrapper
// must come from new, because the last reference deletes it.
Variant TatRecordWrapper::ToVariant()
{
    if (!FRef)
        new TatRecordWrapperRef(this);
    return Variant::fromInterface(FRef, false);
}

TGenericRecordWrapper::TGenericRecordWrapper(const rtti::Value& value)
    : FRecordType(PlainRecordType(value.type())), FRecordValue(value)
{
    // The other methods use FRecordType without testing it, so a wrapper must never exist without
    // a plain record type.
    if (!FRecordType)
        RaiseInternalError(QStringLiteral("A record wrapper needs a record value"));
}

rtti::Value TGenericRecordWrapper::GetFieldValue(const QString& name) const
{
    const rtti::Field* field = FRecordType->findField(name);
    if (!field)
        RaiseRuntimeError(QStringLiteral("Unknown property: '%1'").arg(name));
    return field->getRecordValue(FRecordValue.data());
}

QString RecordWrapperTypeName(const TObject* object)
{
    auto* w = dynamic_cast<const TGenericRecordWrapper*>(object);
    return w ? w->RecordType()->name() : QString();
}

// Reports failure by nullptr for every interface value, without raising; callers that need an
// error, such as objectArgument, raise it themselves. Values that are not interfaces are left to
// VariantToObject.
TObject* ScrVariantToObject(const Variant& value)
{
    const Variant& v = value.deref();
    if (v.isInterface()) {
        // Dispatch interfaces are excluded both by variant type and by asking the interface, since
        // one may also be stored as varUnknown.
        if (v.vt() == varDispatch || !v.interfaceRef() || v.interfaceRef()->isDispatch())
            return nullptr;
        TObject* obj = v.interfaceRef()->objectReference();
        return obj && rtti::live::contains(obj) ? obj : nullptr;
    }
    return VariantToObject(v);
}

// ---------------------------------------------------------------------------
// Objects created by scripts

namespace {
struct OwnedObjects {
    std::mutex mutex;
    // Address and serial number, so a later object at the same address is
    // never taken for the one the script created.
    std::unordered_map<const TObject*, uint64_t> objects;
    // Number of entries at which the next Adopt sweeps out stale ones.
    size_t sweepAt = 1024;
};
OwnedObjects& owned()
{
    // Allocated once and never deleted, so the register remains usable while static objects are
    // being destroyed at program exit.
    static auto* o = new OwnedObjects;
    return *o;
}
} // namespace

void ScriptObjects::Adopt(TObject* object)
{
    if (!object)
        return;
    OwnedObjects& o = owned();
    std::lock_guard lock(o.mutex);
    // Objects freed by other means leave stale entries: drop them now and then.
    if (o.objects.size() >= o.sweepAt) {
        // erase returns the following iterator, so the loop steps forward itself only past entries
        // it keeps. An entry stays while the object now at its address has the recorded serial
        // number.
        for (auto it = o.objects.begin(); it != o.objects.end();)
            it = rtti::live::serial(it->first) == it->second ? std::next(it) : o.objects.erase(it);
        // The threshold follows the survivors, so sweeps stay rare as the register grows: 700 left
        // sets it to 1400, 300 left sets it to 1024.
        o.sweepAt = std::max<size_t>(1024, 2 * o.objects.size());
    }
    // Assignment, not insertion: a stale entry for a reused address must take the new object's
    // serial number.
    o.objects[object] = rtti::live::serial(object);
}

bool ScriptObjects::Owns(const TObject* object)
{
    OwnedObjects& o = owned();
    std::lock_guard lock(o.mutex);
    auto it = o.objects.find(object);
    // The zero test keeps an entry recorded without a serial number from matching an address that
    // has none either.
    return it != o.objects.end() && it->second != 0 && it->second == rtti::live::serial(object);
}

// A script may free what it created, and also a component whose direct owner is a script-based
// object, even though that component was never adopted.
bool ScriptObjects::MayFree(const TObject* object)
{
    if (Owns(object))
        return true;
    const auto* component = dynamic_cast<const TComponent*>(object);
    return component && component->Owner() && AsScriptBasedObject(component->Owner());
}

// Forgets the entry without touching the object, so it may be called with the address of an object
// already destroyed. An unknown address is ignored.
void ScriptObjects::Release(const TObject* object)
{
    OwnedObjects& o = owned();
    std::lock_guard lock(o.mutex);
    o.objects.erase(object);
}

// ---------------------------------------------------------------------------
// Machine procedures

namespace {

using M = TatVirtualMachine;

// The object of the call: the machine's current object, or the object
// behind the interface value the call was made on (a record wrapper).
TObject* currentObjectOf(M& m)
{
    if (TObject* obj = m.CurrentObject())
        return obj;
    return ScrVariantToObject(m.CurrentOleObject());
}

QString memberName(M& m)
{
    QString name = m.CurrentMethodName();
    return name.isEmpty() ? m.CurrentPropertyName() : name;
}

// Callers go on to use the object or class without another test, so this must not return.
[[noreturn]] void objectRequired(M& m, bool method, const QString& name)
{
    m.RuntimeError(ObjectRequiredText(method, name));
}

// The method of the name that takes argc arguments: the first candidate
// (own methods first, then the ancestors') whose parameter count is argc,
// else the first that can take argc by leaving out default arguments.
const rtti::Method* pickOverload(const std::vector<const rtti::Method*>& candidates, int argc)
{
    for (const rtti::Method* c : candidates)
        if (int(c->parameters().size()) == argc)
            return c;
    for (const rtti::Method* c : candidates) {
        const int n = int(c->parameters().size());
        // With 3 parameters of which 1 has a default, 2 arguments are accepted because 3 - 1 = 2,
        // while 1 argument is refused.
        if (argc < n && argc >= n - c->defaultArgCount())
            return c;
    }
    return nullptr;
}

[[noreturn]] void noOverload(M& m, const QString& name)
{
    m.RuntimeError(
        QStringLiteral("There is no overloaded version of '%1' that can be called with these arguments").arg(name));
}

// The result has argc entries, not one per parameter, so defaults left out by the script are
// absent from it. argc must not exceed the parameter count, which pickOverload ensures.
std::vector<rtti::Value> argumentsFor(M& m, const rtti::Method* method, int argc)
{
    std::vector<rtti::Value> args;
    args.reserve(size_t(argc));
    const auto& params = method->parameters();
    for (int i = 0; i < argc; ++i)
        args.push_back(ScrPrepareValue(params[size_t(i)].type(), m.GetInputArg(i)));
    return args;
}

void returnResults(M& m, const rtti::Method* method, const rtti::Value& result, std::vector<rtti::Value>& args)
{
    // A constructor's object is always returned. For other methods a return type without a script
    // form leaves the output unset.
    if (method->isConstructor() || ScrTypeKind(method->returnType()) != tkNone)
        m.ReturnOutputArgValue(result);
    const auto& params = method->parameters();
    // Runs over the arguments passed, so by-reference parameters the script left out are not
    // written back.
    for (size_t i = 0; i < args.size(); ++i)
        if (params[i].isByRef())
            m.SetInputArgValue(int(i), args[i]);
}

// Destroy and TObject's Free.
bool freesObject(const rtti::Method* method)
{
    // Free counts only when TObject itself declares it; a method of that name declared by another
    // class is called like any other.
    return method->isDestructor()
        || (method->declaringType() == TObject::StaticClass() && rtti::sameName(method->name(), QStringLiteral("Free")));
}

} // namespace

// The steps are ordered: the overload is chosen by argument count, arguments are converted,
// permission to free is checked, and only then is the method called. A failure in any of the
// earlier steps therefore leaves the object untouched.
void TatRttiDispatch::InvokeRttiMethod(void*, M& m)
{
    TObject* obj = currentObjectOf(m);
    TatClass* entry = obj ? nullptr : m.CurrentClass();
    // The lookup uses the object's actual class, so members of descendants are found too. Without
    // an object, the call is made on the class the script named.
    TClass cls = obj ? obj->ClassType() : entry ? entry->ClassRef() : nullptr;
    const QString name = memberName(m);
    if (!cls)
        objectRequired(m, true, name);
    const int argc = m.InputArgCount();
    const rtti::Method* method = pickOverload(cls->findMethods(name), argc);
    if (!method)
        noOverload(m, name);
    std::vector<rtti::Value> args = argumentsFor(m, method, argc);
    const bool frees = freesObject(method);
    if (frees) {
        // A component whose freeing is under way (a handler of its going
        // frees it again) is not freed twice.
        if (!obj || FreeingUnderWay(obj))
            return;
        if (!ScriptObjects::MayFree(obj))
            m.RuntimeError(QStringLiteral("Cannot free an object of class '%1' that the script did not create")
                               .arg(obj->ClassName()));
    }
    // Class methods and constructors get the class even when called on an object, so a constructor
    // called that way runs through invokeClass with that object's class.
    rtti::Value result = method->isClassMethod() || method->isConstructor() ? method->invokeClass(cls, args)
                                                                            : method->invoke(obj, args);
    // The object is gone by now: only its address may be used, to drop the ownership entry, and
    // nothing is returned or written back.
    if (frees) {
        ScriptObjects::Release(obj);
        return;
    }
    // What a constructor makes, or a method hands over, the script owns.
    if (method->isConstructor() || method->givesResult())
        ScriptObjects::Adopt(result.asObject());
    returnResults(m, method, result, args);
}

namespace {

// The object and its class's property of the property name being served.
struct PropertyCall {
    TObject* object;
    const rtti::Property* property;
};

// Raises when there is no object but leaves property null when the name is unknown, so that each
// caller can raise its own message. Callers must test it.
PropertyCall propertyCall(M& m)
{
    const QString name = m.CurrentPropertyName();
    TObject* obj = currentObjectOf(m);
    if (!obj)
        objectRequired(m, false, name);
    return PropertyCall{obj, obj->ClassType()->findProperty(name)};
}

} // namespace

void TatRttiDispatch::GetRttiPropertyValue(void*, M& m)
{
    const PropertyCall c = propertyCall(m);
    if (!c.property)
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(m.CurrentPropertyName()));
    if (ScrTypeKind(c.property->type()) == tkMethod) {
        // Method-pointer properties: the event bridge's translation.
        Variant v = Variant::null();
        // Without services or an assigned handler the script reads Null.
        if (IScripterServices* s = m.Services(); s && s->OnTranslateMethodGetter)
            s->OnTranslateMethodGetter(m, c.object, c.property, v);
        m.ReturnOutputArg(v);
        return;
    }
    m.ReturnOutputArgValue(c.property->getValue(c.object));
}

void TatRttiDispatch::SetRttiPropertyValue(void*, M& m)
{
    const PropertyCall c = propertyCall(m);
    if (!c.property)
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(m.CurrentPropertyName()));
    if (ScrTypeKind(c.property->type()) == tkMethod) {
        // Without services or an assigned handler the assignment has no effect and raises nothing.
        if (IScripterServices* s = m.Services(); s && s->OnTranslateMethodSetter)
            s->OnTranslateMethodSetter(m, c.object, c.property, m.GetInputArg(0));
        return;
    }
    c.property->setValue(c.object, ScrPrepareValue(c.property->type(), m.GetInputArg(0)));
}

namespace {

const QString kNoIndexedAccessor = QStringLiteral("Could not find getter or setter for indexed property.");

// Converts each script index to the type its index parameter declares, in declaration order.
std::vector<rtti::Value> indexesOf(M& m, const rtti::Property* property)
{
    std::vector<rtti::Value> index;
    const auto& params = property->indexParameters();
    index.reserve(params.size());
    for (size_t i = 0; i < params.size(); ++i)
        index.push_back(ScrPrepareValue(params[i].type(), m.GetArrayIndex(int(i))));
    return index;
}

} // namespace

void TatRttiDispatch::GetRttiIndexedPropertyValue(void*, M& m)
{
    const PropertyCall c = propertyCall(m);
    // Indexed access has no event translation: a method-pointer property reads as Null here, and
    // the setter below ignores the assignment. This is tested before the accessor checks, so
    // neither raises.
    if (c.property && ScrTypeKind(c.property->type()) == tkMethod) {
        m.ReturnOutputArg(Variant::null());
        return;
    }
    if (!c.property || !c.property->isIndexed() || !c.property->isReadable())
        m.RuntimeError(kNoIndexedAccessor);
    const std::vector<rtti::Value> index = indexesOf(m, c.property);
    m.ReturnOutputArgValue(c.property->getValue(c.object, index));
}

void TatRttiDispatch::SetRttiIndexedPropertyValue(void*, M& m)
{
    const PropertyCall c = propertyCall(m);
    if (c.property && ScrTypeKind(c.property->type()) == tkMethod)
        return;
    if (!c.property || !c.property->isIndexed() || !c.property->isWritable())
        m.RuntimeError(kNoIndexedAccessor);
    const std::vector<rtti::Value> index = indexesOf(m, c.property);
    c.property->setValue(c.object, index, ScrPrepareValue(c.property->type(), m.GetInputArg(0)));
}

namespace {
// Returns the field and sets obj by reference; both are non-null on return, since every failure
// raises.
const rtti::Field* fieldOf(M& m, TObject*& obj)
{
    const QString name = m.CurrentPropertyName();
    obj = currentObjectOf(m);
    if (!obj)
        objectRequired(m, false, name);
    const rtti::Field* field = obj->ClassType()->findField(name);
    if (!field)
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(name));
    return field;
}
} // namespace

void TatRttiDispatch::GetRttiFieldValue(void*, M& m)
{
    TObject* obj = nullptr;
    const rtti::Field* field = fieldOf(m, obj);
    m.ReturnOutputArgValue(field->getValue(obj));
}

void TatRttiDispatch::SetRttiFieldValue(void*, M& m)
{
    TObject* obj = nullptr;
    const rtti::Field* field = fieldOf(m, obj);
    field->setValue(obj, ScrPrepareValue(field->type(), m.GetInputArg(0)));
}

void TatRttiDispatch::CreateRecordInstance(void*, M& m)
{
    TatClass* entry = m.CurrentClass();
    const rtti::RecordType* type = PlainRecordType(entry ? entry->RecordRef() : nullptr);
    // A class entry without a plain record type ends the call with no output value.
    if (!type)
        return;
    m.ReturnOutputArg((new TGenericRecordWrapper(rtti::Value::defaultOf(type)))->ToVariant());
}

void TatRttiDispatch::FreeRecordInstance(void*, M& m)
{
    // Deleting through the failed cast's null pointer does nothing, so an object of another kind
    // is left alone. Script values that still refer to a freed wrapper afterwards find no object.
    delete dynamic_cast<TGenericRecordWrapper*>(currentObjectOf(m));
}

void TatRttiDispatch::GetRecordFieldValue(void*, M& m)
{
    const QString name = m.CurrentPropertyName();
    TObject* obj = currentObjectOf(m);
    if (!obj)
        objectRequired(m, false, name);
    if (auto* w = dynamic_cast<TGenericRecordWrapper*>(obj))
        m.ReturnOutputArgValue(w->GetFieldValue(name));
}

void TatRttiDispatch::SetRecordFieldValue(void*, M& m)
{
    const QString name = m.CurrentPropertyName();
    TObject* obj = currentObjectOf(m);
    if (!obj)
        objectRequired(m, false, name);
    auto* w = dynamic_cast<TGenericRecordWrapper*>(obj);
    if (!w)
        return;
    const rtti::Field* field = w->RecordType()->findField(name);
    if (!field)
        m.RuntimeError(QStringLiteral("Unknown property: '%1'").arg(name));
    // Writes into the data held by the wrapper, so every script value that refers to the same
    // wrapper sees the change.
    field->setRecordValue(w->Rec(), ScrPrepareValue(field->type(), m.GetInputArg(0)));
}

// Follows InvokeRttiMethod in choosing overloads and converting arguments, but without the freeing
// checks or adoption: a wrapper's life is governed by its counted reference.
void TatRttiDispatch::InvokeRecordMethod(void*, M& m)
{
    auto* w = dynamic_cast<TGenericRecordWrapper*>(currentObjectOf(m));
    if (!w)
        m.RuntimeError(QStringLiteral("Cannot execute record method. No type info available."));
    const QString name = memberName(m);
    const int argc = m.InputArgCount();
    const rtti::Method* method = pickOverload(w->RecordType()->findMethods(name), argc);
    if (!method)
        noOverload(m, name);
    std::vector<rtti::Value> args = argumentsFor(m, method, argc);
    // Static methods ignore the record; the others work on the wrapper's
    // copy, so their changes stay in it.
    rtti::Value result = method->invokeRecord(method->isClassMethod() ? nullptr : w->Rec(), args);
    returnResults(m, method, result, args);
}
