// Published properties of host classes registered by class reference: the
// class's published properties (its ancestors' included) become registry
// properties whose accessors read and write them on the current object.
#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/names.h"
#include "engine/host/registry.h"
#include "engine/host/rtti_dispatch.h"
#include "engine/host/scripter_services.h"
#include "engine/values.h"

#include <algorithm>

namespace {

using M = TatVirtualMachine;

// Kinds of published properties taken over (the scripts' type filter):
// every kind with a script form; method pointers (events) only with the
// scripter's event support.
bool kindTaken(rtti::TypeKind kind)
{
    switch (kind) {
    case rtti::tkInteger: case rtti::tkChar: case rtti::tkEnumeration: case rtti::tkFloat: case rtti::tkString:
    case rtti::tkSet: case rtti::tkClass: case rtti::tkWChar: case rtti::tkLString: case rtti::tkWString:
    case rtti::tkVariant: case rtti::tkArray: case rtti::tkInt64: case rtti::tkUString:
        return true;
    default:
        return false;
    }
}

// The accessors' data pointer is the TatProperty that AddByRTTI paired them with. The cast is
// unchecked, so these procedures may not be bound to data of another type.
const TatProperty& served(void* data) { return *static_cast<const TatProperty*>(data); }

// Fetches the object the accessors act on. When the machine has no current object, a run-time
// error naming the property is raised.
TObject* publishedObject(M& m, const TatProperty& p)
{
    TObject* obj = m.CurrentObject();
    if (!obj)
        m.RuntimeError(ObjectRequiredText(false, p.Name()));
    return obj;
}

// Compares type descriptors by identity. The tkVariant kind alone does not prove that the storage
// holds a Variant, and both accessors treat the raw bytes as one after this test.
bool isVariantType(const rtti::TypeInfo* type) { return type == vornRttiTypeOf(static_cast<Variant*>(nullptr)); }

// Picks the conversion by the data type that AddByRTTI stored, reads the property from the current
// object and hands the result to the machine as its output.
void readPublishedValue(void* data, M& m)
{
    const TatProperty& p = served(data);
    const rtti::Property* info = p.PropInfo();
    TObject* obj = publishedObject(m, p);
    switch (p.DataType()) {
    // Sets travel as ordinals, like integers, and characters reach the script as their number, not
    // as text.
    case tkInteger: case tkChar: case tkWChar: case tkSet: case tkInt64:
        m.ReturnOutputArg(Variant::fromInt64(info->getValue(obj).asOrdinal()));
        break;
    case tkClass:
        m.ReturnOutputArg(ObjectToVariant(info->getValue(obj).asObject()));
        break;
    case tkEnumeration: {
        const rtti::Value v = info->getValue(obj);
        const rtti::EnumType* e = info->type()->asEnum();
        // Boolean counts as an enumeration in the type information, so it is told apart here:
        // ordinal 1 becomes True instead of the number 1, while other enumerations give their
        // ordinal.
        if (e && e->isBoolean())
            m.ReturnOutputArg(Variant(v.asOrdinal() != 0));
        else
            m.ReturnOutputArg(Variant::fromInt64(v.asOrdinal()));
        break;
    }
    case tkFloat:
        m.ReturnOutputArg(Variant(info->getValue(obj).asExtended()));
        break;
    case tkString: case tkLString: case tkWString: case tkUString:
        m.ReturnOutputArg(Variant(info->getValue(obj).asString()));
        break;
    case tkVariant:
        if (isVariantType(info->type())) {
            // The value stays in a local because data() points into it and must remain valid until
            // the Variant has been read.
            const rtti::Value v = info->getValue(obj);
            m.ReturnOutputArg(*static_cast<const Variant*>(v.data()));
        } else {
            m.ReturnOutputArg(Variant::null());
        }
        break;
    case tkMethod: {
        // Events: what the scripter's translate getter (the event bridge) says.
        Variant v = Variant::null();
        // The hook is an empty std::function until it is installed, and calling it empty would
        // throw. Without a scripter or a hook the script reads Null.
        if (IScripterServices* s = m.Services(); s && s->OnTranslateMethodGetter)
            s->OnTranslateMethodGetter(m, obj, info, v);
        m.ReturnOutputArg(v);
        break;
    }
    default:
        // Method pointers (without the event bridge), arrays, records and
        // interfaces have no script form here.
        m.ReturnOutputArg(Variant::null());
        break;
    }
}

// Input argument 0 is the new value; it is converted to the property's own type before setValue. A
// kind without a conversion leaves the property unchanged and raises nothing here.
void writePublishedValue(void* data, M& m)
{
    const TatProperty& p = served(data);
    const rtti::Property* info = p.PropInfo();
    const rtti::TypeInfo* type = info->type();
    TObject* obj = publishedObject(m, p);
    switch (p.DataType()) {
    case tkInteger: case tkChar: case tkWChar:
        info->setValue(obj, rtti::Value::fromOrdinal(type, m.GetInputArgAsInteger(0)));
        break;
    case tkEnumeration:
        info->setValue(obj, rtti::Value::fromOrdinal(type, VariantToEnumOrdinal(m.GetInputArg(0), type)));
        break;
    case tkSet:
        info->setValue(obj, rtti::Value::fromOrdinal(type, VariantToOrdinal(m.GetInputArg(0), type)));
        break;
    case tkClass:
        info->setValue(obj, ScrPrepareValue(type, m.GetInputArg(0)));
        break;
    // Separate from tkInteger, although the getter treats both alike, so that the argument is
    // fetched as a 64-bit number.
    case tkInt64:
        info->setValue(obj, rtti::Value::fromOrdinal(type, m.GetInputArgAsInt64(0)));
        break;
    case tkFloat:
        info->setValue(obj, rtti::Value::fromFloat(type, m.GetInputArgAsFloat(0)));
        break;
    case tkString: case tkLString: case tkWString: case tkUString:
        info->setValue(obj, rtti::Value::fromString(type, m.GetInputArgAsString(0)));
        break;
    case tkVariant:
        if (isVariantType(type)) {
            // fromRaw takes an address, so the argument is held in a local that lives until
            // setValue has returned.
            const Variant v = m.GetInputArg(0);
            info->setValue(obj, rtti::Value::fromRaw(type, &v));
        }
        break;
    case tkMethod:
        if (IScripterServices* s = m.Services(); s && s->OnTranslateMethodSetter)
            s->OnTranslateMethodSetter(m, obj, info, m.GetInputArg(0));
        break;
    default:
        break;
    }
}

} // namespace

// The property's type must not be null, since its kind is read at once; AddPublishedProperties
// drops untyped properties before calling.
TatProperty* TatProperties::AddByRTTI(const rtti::Property* propInfo)
{
    TatProperty* p = Add();
    // A library name that the new entry already has is kept; otherwise it takes the one being
    // registered at the moment.
    if (p->LibContext().isEmpty())
        if (IScripterServices* s = p->Scripter())
            p->SetLibContext(s->LibraryNameUnderRegistration());
    const rtti::TypeInfo* type = propInfo->type();
    p->SetName(propInfo->name());
    // The cast needs TatTypeKind and rtti::TypeKind to number their kinds alike, because the
    // accessors switch on the result.
    p->SetDataType(TatTypeKind(type->kind()));
    // An empty procedure marks a direction the property does not support. The entry passes itself
    // as data, so it must outlive its accessors.
    p->SetGetter(propInfo->isReadable() ? TMachineProc{&readPublishedValue, p} : TMachineProc{});
    p->SetSetter(propInfo->isWritable() ? TMachineProc{&writePublishedValue, p} : TMachineProc{});
    p->SetPropInfo(propInfo);
    p->SetPropertyClass(type->kind() == rtti::tkClass ? type->asClass() : nullptr);
    return p;
}

void TatClasses::AddPublishedProperties(TatClass* entry, TClass cls)
{
    // The class's published properties, its ancestors' included (a
    // redeclared one once), sorted by name.
    std::vector<const rtti::Property*> list;
    // Event properties are taken with the scripter's event support.
    const bool events = FScripter && FScripter->EventSupport();
    // Indexed properties are left out because the accessors pass the object alone and have no
    // place for an index.
    for (const rtti::Property* p : cls->properties()) {
        if (!p->isPublished() || p->isIndexed() || !p->type())
            continue;
        if (!kindTaken(p->type()->kind()) && !(events && p->type()->kind() == rtti::tkMethod))
            continue;
        // Names match whatever their case, and the first property met keeps the name: after
        // Caption, a later caption is dropped.
        const bool seen = std::any_of(list.begin(), list.end(),
                                      [&](const rtti::Property* q) { return names::sameText(q->name(), p->name()); });
        if (!seen)
            list.push_back(p);
    }
    // Keys are upper-cased so that case does not affect the order: alpha comes before Beta, where
    // a plain comparison would put Beta first.
    std::stable_sort(list.begin(), list.end(), [](const rtti::Property* a, const rtti::Property* b) {
        return names::upperAscii(a->name()) < names::upperAscii(b->name());
    });
    // Arrays pass kindTaken and so take part in the duplicate check above, but they get no entry.
    for (const rtti::Property* p : list)
        if (p->type()->kind() != rtti::tkArray)
            entry->Properties()->AddByRTTI(p);
}
