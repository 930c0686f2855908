// Default instances, on-demand class loading of member values, implicit
// class references and the generic class.
#include "engine/host/objects.h"
#include "engine/errors.h"
#include "engine/host/library.h"
#include "engine/names.h"
#include "engine/host/registry.h"
#include "engine/vm/machine_services.h"
#include "engine/vm/program.h"

// Created without a registry, so it has no scripter. Callers compare or return this one pointer in
// place of a class that cannot be named at compile time.
TatClass* GenericClass()
{
    static TatClass* const generic = new TatClass(nullptr);   // lives as long as the process
    return generic;
}

// ---------------------------------------------------------------------------
// Default instances

void TatObject::SetatClass(TatClass* v)
{
    // An entry of another registry is exchanged for the one of the same name here, so the object
    // refers to its own registry. Without a registry, or for a null entry, the pointer is stored
    // as given.
    TatClasses* classes = FCollection ? FCollection->Classes() : nullptr;
    if (!v || !classes) {
        FatClass = v;
        return;
    }
    FatClass = classes->ClassByName(v->Name());
    if (!FatClass)
        RaiseDefinitionError(QStringLiteral("Undefined default instance class '%1'").arg(v->Name()));
}

int TatObjects::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (names::sameText(FItems[i]->Name(), name))
            return int(i);
    return -1;
}

// The name is settled before the duplicate test, so two unnamed instances of one class that is no
// library share a name, and the second call returns the first object.
TatObject* TatObjects::Add(TObject* instance, const QString& name, const QString& className)
{
    if (!instance)
        RaiseDefinitionError(QStringLiteral("Invalid duVivero default instance"));
    QString objectName = name;
    if (objectName.isEmpty()) {
        if (auto* library = dynamic_cast<TatScripterLibrary*>(instance))
            objectName = library->LibraryName();
        else
            objectName = instance->ClassName();
    }
    // On a match the new instance and className are dropped: the existing object keeps its
    // instance and class entry.
    const int existing = IndexOf(objectName);
    if (existing >= 0)
        return FItems[size_t(existing)].get();
    auto object = std::make_unique<TatObject>(this);
    object->SetInstance(instance);
    // Set directly instead of through SetatClass, because LoadClass already answers with an entry
    // of this registry and no second lookup by name is needed.
    object->FatClass = FClasses ? FClasses->LoadClass(instance->ClassType(), className) : nullptr;
    object->SetName(objectName);
    FItems.push_back(std::move(object));
    return FItems.back().get();
}

void TatObjects::Delete(int index)
{
    if (index >= 0 && index < Count())
        FItems.erase(FItems.begin() + index);
}

int TatObjects::FindInstanceByMethodName(const QString& methodName, TatMethod*& method) const
{
    // Searching backwards lets an object added later hide the members of earlier ones: with "Run"
    // in the classes of objects 0 and 2, index 2 is returned.
    for (int i = Count() - 1; i >= 0; --i) {
        TatClass* cls = FItems[size_t(i)]->atClass();
        if (!cls)
            continue;
        if (TatMethod* m = cls->MethodByName(methodName)) {
            method = m;
            return i;
        }
    }
    // The output is cleared on failure too, so a pointer left from an earlier search is not taken
    // for a match.
    method = nullptr;
    return -1;
}

int TatObjects::FindInstanceByPropertyName(const QString& propertyName, TatProperty*& property) const
{
    // Same order as for methods, so a name is resolved to the latest object in both searches.
    for (int i = Count() - 1; i >= 0; --i) {
        TatClass* cls = FItems[size_t(i)]->atClass();
        if (!cls)
            continue;
        if (TatProperty* p = cls->PropertyByName(propertyName)) {
            property = p;
            return i;
        }
    }
    property = nullptr;
    return -1;
}

TatObject* TatObjects::FindInstanceByClassName(const QString& className) const
{
    for (int i = Count() - 1; i >= 0; --i) {
        TatObject* o = FItems[size_t(i)].get();
        if (o->atClass() && names::sameText(o->atClass()->Name(), className))
            return o;
    }
    return nullptr;
}

bool TatClass::IsDefaultInstance() const
{
    // Compares entries by address, so a default instance of a descendant class does not count for
    // its ancestor.
    IScripterServices* scripter = Scripter();
    TatObjects* objects = scripter ? scripter->DefaultInstances() : nullptr;
    if (!objects)
        return false;
    for (int i = 0; i < objects->Count(); ++i)
        if (objects->Items(i)->atClass() == this)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Class of a member's value

namespace {
// Shared by properties and methods; cached is the member's own field, so the class is resolved
// once and the answer stays until that field is reset, as TatClasses::Remove does. Variants give
// the generic class, and other types that are not classes give nullptr, both without touching the
// cache.
template<class Member>
TatClass* classOfValue(Member* member, TatTypeKind dataType, TatClass*& cached, TClass valueClass,
                       const QString& valueClassName)
{
    if (dataType == tkVariant)
        return GenericClass();
    if (dataType != tkClass)
        return nullptr;
    if (cached)
        return cached;
    IScripterServices* scripter = member->Scripter();
    // With no class to load, no scripter, or resolution deferred, the generic class is cached as
    // the answer. Later calls then return it even if deferral has ended in the meantime.
    if (!valueClass || !scripter || scripter->DeferObjectResolution()) {
        cached = GenericClass();
        return cached;
    }
    TatClass* entry = nullptr;
    // TestCheckLoaded is true when this call had to load the class. The member is recorded on the
    // entry then, so that compiled code can name the member through which the class came in. A
    // class that was registered beforehand gets no such record here.
    if (scripter->Classes()->TestCheckLoaded(valueClass, entry, valueClassName) && entry)
        entry->SetImplicitElement(member);
    cached = entry ? entry : GenericClass();
    return cached;
}
} // namespace

void TatProperty::UpdateObjectInfo(TatClass*& currentClass)
{
    currentClass = classOfValue(this, FDataType, FVirtualClass, FPropertyClass, FPropertyClassName);
}

void TatMethod::UpdateObjectInfo(TatClass*& currentClass)
{
    currentClass = classOfValue(this, FResultDataType, FResultVirtualClass, FResultClass, FResultClassName);
}

// ---------------------------------------------------------------------------
// Implicit class references

namespace {
// Stores names beside the indexes, because positions in a registry can differ when the reference
// is read back. A member without a class is marked by index -1 and an empty class name.
std::unique_ptr<TatClassRef> newClassRef(const TatClass* entry, int elementIndex, const QString& elementName,
                                         bool isMethod, const TatClass* elementClass)
{
    auto ref = std::make_unique<TatClassRef>();
    ref->ClassIndex = entry->Index();
    ref->ClassName = entry->Name();
    ref->ElementIndex = elementIndex;
    ref->ElementName = elementName;
    ref->ElementIsMethod = isMethod;
    ref->ElementClassIndex = elementClass ? elementClass->Index() : -1;
    ref->ElementClassName = elementClass ? elementClass->Name() : QString();
    return ref;
}
} // namespace

// An entry holds one reference, so a later call replaces the earlier one.
void TatClass::SetImplicitElement(const TatProperty* property)
{
    FImplicitClassRef = newClassRef(this, property->Index(), property->Name(), false, property->atClass());
}

void TatClass::SetImplicitElement(const TatMethod* method)
{
    FImplicitClassRef = newClassRef(this, method->Index(), method->Name(), true, method->atClass());
}

int TatClasses::ImplicitClassCount() const
{
    int n = 0;
    for (const auto& entry : FItems)
        if (entry->ImplicitClassRef())
            ++n;
    return n;
}

// Defined here because the header only declares TatClassRef, and destroying the owned items needs
// the complete type.
TatClassRefs::~TatClassRefs() = default;

TatClassRef* TatClassRefs::Add(int classIndex, int elementIndex, int elementClassIndex, bool elementIsMethod,
                               const QString& className, const QString& elementName,
                               const QString& elementClassName)
{
    auto ref = std::make_unique<TatClassRef>();
    ref->ClassIndex = classIndex;
    ref->ElementIndex = elementIndex;
    ref->ElementClassIndex = elementClassIndex;
    ref->ElementIsMethod = elementIsMethod;
    ref->ClassName = className;
    ref->ElementName = elementName;
    ref->ElementClassName = elementClassName;
    FItems.push_back(std::move(ref));
    return FItems.back().get();
}

// Resolves the owning class, then the member, then loads the class of the member's value. The
// exceptions thrown on the way are caught below and raised again with one common heading.
void TatClassRefs::CheckLoaded(const TatClassRef* ref) const
{
    try {
        IScripterServices* scripter = FProgram ? FProgram->Services() : nullptr;
        if (!scripter)
            throw Exception(QStringLiteral("No scripter"));
        TatClasses* classes = scripter->Classes();
        TatClass* elementClass = nullptr;
        const QString upper = names::upperAscii(ref->ElementClassName);
        // The prefix is 17 characters long, so "TatInternalObject" itself is looked up in the
        // registry, while "TatInternalObject2" means the internal class of the program being
        // loaded.
        if (upper.startsWith(QLatin1String("TATINTERNALOBJECT")) && upper.size() > 17) {
            elementClass = FProgram->IntInstance() ? FProgram->IntInstance()->atClass() : nullptr;
        } else {
            // The stored index goes in together with the name; a negative result means the class
            // was not found.
            const int i = names::indexAround(
                ref->ElementClassIndex, classes->Count(), [&](int k) { return classes->Items(k)->Name(); },
                ref->ElementClassName);
            elementClass = i >= 0 ? classes->Items(i) : nullptr;
        }
        if (!elementClass)
            throw Exception(QStringLiteral("Class \"%1\" not registered").arg(ref->ElementClassName));
        if (ref->ElementIsMethod) {
            TatMethods* list = elementClass->Methods();
            const int i = names::indexAround(
                ref->ElementIndex, list->Count(), [&](int k) { return list->Items(k)->Name(); }, ref->ElementName);
            if (i < 0)
                throw Exception(QStringLiteral("Method \"%1.%2\" not registered")
                                    .arg(elementClass->Name(), ref->ElementName));
            TatMethod* m = list->Items(i);
            // The returned entry is not needed: the purpose is that the class is registered
            // afterwards.
            classes->LoadClass(m->ResultClass(), m->ResultClassName());
        } else {
            TatProperties* list = elementClass->Properties();
            const int i = names::indexAround(
                ref->ElementIndex, list->Count(), [&](int k) { return list->Items(k)->Name(); }, ref->ElementName);
            if (i < 0)
                throw Exception(QStringLiteral("Property \"%1.%2\" not registered")
                                    .arg(elementClass->Name(), ref->ElementName));
            TatProperty* p = list->Items(i);
            classes->LoadClass(p->PropertyClass(), p->PropertyClassName());
        }
    } catch (const Exception& e) {
        RaiseInternalError(QStringLiteral("Error loading implicit class reference.\r\n") + e.message());
    }
}
