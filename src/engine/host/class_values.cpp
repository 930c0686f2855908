// Constants, host variables, host objects and enumeration values published
// as properties of a registered class. Each accessor's data is the property
// it serves; the property's Value holds the constant, the object or the
// variable's address.
#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/names.h"
#include "engine/host/registry.h"
#include "engine/values.h"
#include "platform/rtti/types.h"

#include <vector>

namespace {

const TatProperty& served(void* data) { return *static_cast<const TatProperty*>(data); }

template<class T>
T& variable(void* data)
{
    return *static_cast<T*>(VariantToPointer(served(data).Value()));
}

void constantGetter(void* data, TatVirtualMachine& m) { m.ReturnOutputArg(served(data).Value()); }

// Host variables: the getters read in place; the setters take argument 0
// with the platform's strict conversions, so a value that does not convert
// fails before anything is written.
void variantGetter(void* data, TatVirtualMachine& m) { m.ReturnOutputArg(variable<Variant>(data)); }
void variantSetter(void* data, TatVirtualMachine& m) { variable<Variant>(data) = m.GetInputArg(0); }
void doubleGetter(void* data, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(variable<double>(data))); }
void doubleSetter(void* data, TatVirtualMachine& m) { variable<double>(data) = m.GetInputArg(0).toDouble(); }
void singleGetter(void* data, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(double(variable<float>(data)))); }
void singleSetter(void* data, TatVirtualMachine& m) { variable<float>(data) = m.GetInputArg(0).toSingle(); }
void stringGetter(void* data, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(variable<QString>(data))); }
void stringSetter(void* data, TatVirtualMachine& m) { variable<QString>(data) = m.GetInputArg(0).toString(); }
void integerGetter(void* data, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(variable<int32_t>(data))); }
void integerSetter(void* data, TatVirtualMachine& m) { variable<int32_t>(data) = m.GetInputArg(0).toInt32(); }
void booleanGetter(void* data, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(variable<bool>(data))); }
void booleanSetter(void* data, TatVirtualMachine& m) { variable<bool>(data) = m.GetInputArg(0).toBool(); }

// Accessors and value of a property and of the same-named properties of
// all descendant entries, down the whole tree. The work list keeps deep
// class trees off the native stack.
void handDown(TatProperty* p, const TMachineProc& getter, const TMachineProc& setter, const Variant& value)
{
    std::vector<TatProperty*> pending{p};
    while (!pending.empty()) {
        TatProperty* q = pending.back();
        pending.pop_back();
        q->SetGetter(getter);
        q->SetSetter(setter);
        q->SetValue(value);
        if (TatClass* cls = q->atClass())
            for (TatClass* d : cls->Descendants())
                if (TatProperty* dp = d->PropertyByName(q->Name()))
                    pending.push_back(dp);
    }
}

// The descendants' accessors keep serving this property.
void setAccessors(TatProperty* p, TMachineProc::CodeFn getter, TMachineProc::CodeFn setter, const Variant& value)
{
    handDown(p, TMachineProc{getter, getter ? p : nullptr}, TMachineProc{setter, setter ? p : nullptr}, value);
}

template<class T>
void addVariable(TatClass* cls, const QString& name, T& var, TMachineProc::CodeFn getter,
                 TMachineProc::CodeFn setter)
{
    try {
        TatProperty* p = cls->SetProp(name, tkVariant, TMachineProc{}, TMachineProc{});
        setAccessors(p, getter, setter, PointerToVariant(&var));
    } catch (const Exception&) {
        RaiseDefinitionError(QStringLiteral("Variable is unassigned or not a variant"));
    }
}

} // namespace

const Variant* HostConstantValue(const TMachineProc& getter)
{
    return getter.Code == &constantGetter && getter.Data ? &served(getter.Data).Value() : nullptr;
}

void TatClass::AddConstant(const QString& name, const Variant& value)
{
    TatProperty* p = SetProp(name, tkVariant, TMachineProc{}, TMachineProc{});
    setAccessors(p, &constantGetter, nullptr, value);
}

void TatClass::AddEnumeration(const rtti::TypeInfo* typeInfo)
{
    const rtti::EnumType* type = typeInfo ? typeInfo->asEnum() : nullptr;
    if (!type)
        RaiseInternalError(QStringLiteral("Invalid type information on call to AddEnumeration"));
    if (type->isBoolean())
        return;
    for (int64_t ordinal = type->minValue(); ordinal <= type->maxValue(); ++ordinal) {
        const QString valueName = type->nameOf(ordinal);
        if (names::sameText(valueName, u"False") || names::sameText(valueName, u"True"))
            continue;
        AddConstant(valueName, Variant(int32_t(ordinal)));
    }
}

void TatClass::AddVariable(const QString& n, Variant& v) { addVariable(this, n, v, &variantGetter, &variantSetter); }
void TatClass::AddVariable(const QString& n, double& v) { addVariable(this, n, v, &doubleGetter, &doubleSetter); }
void TatClass::AddVariable(const QString& n, float& v) { addVariable(this, n, v, &singleGetter, &singleSetter); }
void TatClass::AddVariable(const QString& n, QString& v) { addVariable(this, n, v, &stringGetter, &stringSetter); }
void TatClass::AddVariable(const QString& n, int32_t& v) { addVariable(this, n, v, &integerGetter, &integerSetter); }
void TatClass::AddVariable(const QString& n, bool& v) { addVariable(this, n, v, &booleanGetter, &booleanSetter); }

void TatClass::AddDelphiObjectProp(const QString& name, TObject* object)
{
    TatProperty* p = SetProp(name, tkClass, TMachineProc{}, TMachineProc{}, object ? object->ClassType() : nullptr);
    setAccessors(p, &constantGetter, nullptr, ObjectToVariant(object));
}
