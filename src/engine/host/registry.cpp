/*
 * Holds the registry of classes, properties and methods that scripts reach by name. AddClass
 * enters a host class after its parent and links the two, which copies the parent's members down;
 * members defined later are pushed to the descendants instead. Name lookups go through indexes
 * that are rebuilt at the next lookup after a rename or removal. Changes also raise a process-wide
 * generation number. TatClasses::Assign copies a whole registry in two passes and redirects
 * pointers from the source's entries to the copies.
 */
#include "engine/host/registry.h"
#include "engine/host/library.h"
#include "engine/host/scripter_services.h"
#include "platform/rtl/exceptions.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

VORN_CLASS_IMPL(TatInternalObject, TObject)
VORN_CLASS_IMPL(TatClass, TObject)

namespace {
// One count serves all registries of the process, so a change in one scripter's registry also
// alters the number seen by the others. Relaxed order is enough for the count itself but publishes
// no other data between threads.
std::atomic<uint64_t> g_generation{1};
void bumpGeneration() { g_generation.fetch_add(1, std::memory_order_relaxed); }

// Rebinds a procedure copied from source: data that was the source entry
// becomes the copy, data that was the source's scripter the copy's scripter
// (a scripter as data is the address of the whole scripter object).
void rebind(TMachineProc& proc, const void* source, void* copy, const IScripterServices* sourceScripter,
            IScripterServices* copyScripter)
{
    if (!proc.Data)
        return;
    // Data that is neither the source entry nor its scripter stays shared with the source. A copy
    // without a scripter gets null where the source had its scripter.
    if (proc.Data == source)
        proc.Data = copy;
    else if (sourceScripter && proc.Data == dynamic_cast<const void*>(sourceScripter))
        proc.Data = copyScripter ? dynamic_cast<void*>(copyScripter) : nullptr;
}
} // namespace

uint64_t RegistryGeneration() { return g_generation.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// Argument definitions

TatDataDef* TatDataDefs::Add(const QString& name, TatTypeKind dataType, TatArgumentModifier modifier)
{
    auto def = std::make_unique<TatDataDef>();
    def->SetName(name);
    def->SetDataType(dataType);
    def->SetModifier(modifier);
    FItems.push_back(std::move(def));
    return FItems.back().get();
}

void TatDataDefs::Resize(int n)
{
    // A negative count is treated as zero and empties the list.
    if (n < 0)
        n = 0;
    // Definitions at the front survive a change of size: going from 2 to 3 keeps both and appends
    // a default one, going back drops the last.
    while (int(FItems.size()) < n)
        FItems.push_back(std::make_unique<TatDataDef>());
    while (int(FItems.size()) > n)
        FItems.pop_back();
}

void TatDataDefs::Assign(const TatDataDefs& source)
{
    // Clearing first would destroy the definitions about to be copied if source were this list.
    if (&source == this)
        return;
    FItems.clear();
    for (const auto& d : source.FItems)
        FItems.push_back(std::make_unique<TatDataDef>(*d));
}

// ---------------------------------------------------------------------------
// Member lists

template<class T>
int TatMemberList<T>::IndexOf(QStringView name) const
{
    // A lookup may rewrite the index although the method is const; rebuilding here lets a run of
    // renames or deletions cost one rebuild.
    if (FIndexDirty)
        rebuildIndex();
    return FIndex.find(name, [this](int i) { return nameAt(i); });
}

template<class T>
void TatMemberList<T>::rebuildIndex() const
{
    FIndex.clear();
    FIndex.reserve(FItems.size());
    for (size_t i = 0; i < FItems.size(); ++i)
        FIndex.add(int(i), [this](int k) { return nameAt(k); }, false);   // the last entry of a name answers
    FIndexDirty = false;
}

template<class T>
T* TatMemberList<T>::appendItem(std::unique_ptr<T> item)
{
    // The stored index must equal the position in FItems, since RemoveMethod and the class
    // references rely on it.
    item->FIndex = int(FItems.size());
    FItems.push_back(std::move(item));
    T* added = FItems.back().get();
    // Added after the push, because the index reads the name through the list. A dirty index is
    // left alone, as the next lookup rebuilds it with this item included.
    if (!FIndexDirty)
        FIndex.add(added->FIndex, [this](int k) { return nameAt(k); }, false);
    bumpGeneration();
    return added;
}

template<class T>
void TatMemberList<T>::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // Later members move down by one and must be renumbered: deleting 1 of 4 turns 2 and 3 into 1
    // and 2. The name index holds the old positions, so it is marked for rebuilding. The deleted
    // member is freed here.
    FItems.erase(FItems.begin() + index);
    for (size_t i = size_t(index); i < FItems.size(); ++i)
        FItems[i]->FIndex = int(i);
    FIndexDirty = true;
    bumpGeneration();
}

template<class T>
void TatMemberList<T>::Clear()
{
    // An empty index matches an empty list, so no rebuild is due.
    FItems.clear();
    FIndex.clear();
    FIndexDirty = false;
    bumpGeneration();
}

// The member functions are defined in this source file, so the two lists in use are instantiated
// here for other units to link against.
template class TatMemberList<TatProperty>;
template class TatMemberList<TatMethod>;

namespace {
// Empties the list and appends a copy of each member of source.
template<class List>
void assignMembers(List& list, const List& source)
{
    // Clear would otherwise empty the source before it is read.
    if (&source == &list)
        return;
    list.Clear();
    for (int i = 0; i < source.Count(); ++i)
        list.Add()->Assign(*source.Items(i));
}

// The last member of the name that isClassMember accepts.
template<class List, class IsClassMember>
auto lastClassMember(const List& list, QStringView name, IsClassMember isClassMember) -> decltype(list.Items(0))
{
    // The name index cannot serve here: it answers with the last member of a name whatever its
    // kind, while a class member may stand before an instance member of the same name.
    for (int i = list.Count() - 1; i >= 0; --i)
        if (isClassMember(*list.Items(i)) && names::sameText(list.Items(i)->Name(), name))
            return list.Items(i);
    return nullptr;
}
} // namespace

TatProperty* TatProperties::Add() { return appendItem(std::make_unique<TatProperty>(this)); }

// Named before it is appended: naming it after would leave the whole index
// to rebuild at the next lookup, for each member a library defines.
TatProperty* TatProperties::Add(const QString& name)
{
    auto p = std::make_unique<TatProperty>(this);
    p->FName = name;
    return appendItem(std::move(p));
}

TatProperty* TatProperties::ClassPropertyByName(QStringView name) const
{
    return lastClassMember(*this, name, [](const TatProperty& p) { return p.IsClassProp(); });
}

void TatProperties::Assign(const TatProperties& source) { assignMembers(*this, source); }

TatMethod* TatMethods::Add() { return appendItem(std::make_unique<TatMethod>(this)); }

TatMethod* TatMethods::Add(const QString& name)
{
    auto m = std::make_unique<TatMethod>(this);
    m->FName = name;
    return appendItem(std::move(m));
}

TatMethod* TatMethods::ClassMethodByName(QStringView name) const
{
    return lastClassMember(*this, name, [](const TatMethod& m) { return m.IsClassMethod(); });
}

void TatMethods::Assign(const TatMethods& source) { assignMembers(*this, source); }

// ---------------------------------------------------------------------------
// Properties

TatProperty::TatProperty(TatProperties* collection)
    : FCollection(collection),
      FScripter(collection && collection->atClass() ? collection->atClass()->Scripter() : nullptr)
{
}

TatClass* TatProperty::atClass() const { return FCollection ? FCollection->atClass() : nullptr; }

void TatProperty::SetName(const QString& v)
{
    // Leaving early keeps the index valid when storeProp repeats the name the property was created
    // with. The comparison is exact, so a change of case counts as a rename.
    if (v == FName)
        return;
    FName = v;
    if (FCollection)
        FCollection->renamed();
    bumpGeneration();
}

// Also overwrites the class name, so a different name must be set after this call, as
// TatClasses::Assign does.
void TatProperty::SetPropertyClass(TClass v)
{
    FPropertyClass = v;
    FPropertyClassName = v ? v->name() : QString();
}

// An explicit type wins over the class name, which wins over the type in the RTTI; with none of
// them the result is empty.
QString TatProperty::PropTypeName() const
{
    if (FPropType)
        return FPropType->name();
    if (!FPropertyClassName.isEmpty())
        return FPropertyClassName;
    if (FPropInfo && FPropInfo->type())
        return FPropInfo->type()->name();
    return QString();
}

void TatProperty::Assign(const TatProperty& source)
{
    if (&source == this)
        return;
    // Goes through SetName so that the owning list learns of the new name. The class name and
    // library context are not copied here; TatClasses::Assign sets both itself.
    SetName(source.FName);
    FDataType = source.FDataType;
    FGetter = source.FGetter;
    FSetter = source.FSetter;
    FPropertyClass = source.FPropertyClass;
    FVirtualClass = source.FVirtualClass;
    FPropInfo = source.FPropInfo;
    FPropType = source.FPropType;
    FValue = source.FValue;
    FIsClassProp = source.FIsClassProp;
    FIndexCount = source.FIndexCount;
    FIndexesReachValue = source.FIndexesReachValue;
    // Accessors that carried the source property or its scripter as data would otherwise keep
    // acting on the source.
    rebind(FGetter, &source, this, source.FScripter, FScripter);
    rebind(FSetter, &source, this, source.FScripter, FScripter);
}

// ---------------------------------------------------------------------------
// Methods

TatMethod::TatMethod(TatMethods* collection)
    : FCollection(collection),
      FScripter(collection && collection->atClass() ? collection->atClass()->Scripter() : nullptr),
      FArgDefs(collection ? collection->atClass() : nullptr)
{
}

TatClass* TatMethod::atClass() const { return FCollection ? FCollection->atClass() : nullptr; }

void TatMethod::SetName(const QString& v)
{
    if (v == FName)
        return;
    FName = v;
    if (FCollection)
        FCollection->renamed();
    bumpGeneration();
}

void TatMethod::SetArgCount(int v)
{
    // Hints given for the earlier count name the definitions of that count.
    if (!FPendingHints.isEmpty())
        makeArgDefs();
    // Just records the count; the definitions are resized when they are next needed, which spares
    // the work for methods whose arguments are not looked at.
    FArgCount = v;
    FArgDefsPending = true;
}

void TatMethod::makeArgDefs() const
{
    // Sizes the definitions before the hints are applied, because applyParameterHints fills
    // existing definitions and adds none.
    FArgDefsPending = false;
    FArgDefs.Resize(FArgCount);
    if (!FPendingHints.isEmpty()) {
        // The pending text is taken out first, so the same hints are not applied a second time.
        const QString hints = std::move(FPendingHints);
        FPendingHints = QString();
        applyParameterHints(hints);
    }
}

void TatMethod::SetResultClass(TClass v)
{
    FResultClass = v;
    FResultClassName = v ? v->name() : QString();
}

QString TatMethod::ResultTypeName() const
{
    if (FResultType)
        return FResultType->name();
    if (!FResultClassName.isEmpty())
        return FResultClassName;
    // Reached when neither a type nor a class name is known. Kinds outside these groups, such as
    // variants, give an empty name.
    switch (FResultDataType) {
    case tkInteger: case tkInt64: return QStringLiteral("Integer");
    case tkFloat: return QStringLiteral("Double");
    case tkString: case tkLString: case tkWString: case tkUString: return QStringLiteral("string");
    default: return QString();
    }
}

bool TatMethod::ReturnsLibrary() const
{
    return FResultClass && FResultClass->inheritsFrom(TatScripterLibrary::StaticClass());
}

void TatMethod::UpdateParameterHints(const QString& hints)
{
    // Applied over the hints given before, when those are still pending.
    if (!FPendingHints.isEmpty())
        makeArgDefs();
    // Blank hints change nothing further: the ones given before have just been applied and stay in
    // force.
    if (QStringView(hints).trimmed().isEmpty())
        return;
    FPendingHints = hints;
    FArgDefsPending = true;
}

// For two arguments, "a: Integer = 5; b" gives the first the name "a", type "Integer" and default
// "5", and the second the name "b" with empty type and default. Surplus pieces are ignored, and
// definitions beyond the last piece keep what they had.
void TatMethod::applyParameterHints(QStringView hints) const
{
    QStringView text = hints.trimmed();
    for (int i = 0; !text.isEmpty() && i < FArgDefs.Count(); ++i) {
        QStringView piece;
        const qsizetype semi = text.indexOf(u';');
        if (semi >= 0) {
            piece = text.left(semi);
            text = text.mid(semi + 1);
        } else {
            piece = text;
            text = {};
        }
        QStringView defaultText;
        // The default is cut off before the colon is sought, so a colon inside a default is not
        // taken for the start of a type. A semicolon inside a default does end the piece.
        const qsizetype eq = piece.indexOf(u'=');
        if (eq >= 0) {
            defaultText = piece.mid(eq + 1).trimmed();
            piece = piece.left(eq);
        }
        QStringView typeName;
        const qsizetype colon = piece.indexOf(u':');
        if (colon >= 0) {
            typeName = piece.mid(colon + 1).trimmed();
            piece = piece.left(colon);
        }
        TatDataDef* def = FArgDefs.Items(i);
        def->SetName(piece.trimmed().toString());
        def->SetDataTypeName(typeName.toString());
        def->SetDefaultValueText(defaultText.toString());
    }
}

void TatMethod::SetVarArgs(std::initializer_list<int> positions)
{
    SetVarArgs(std::vector<int>(positions));
}

// Positions count from 0 and must lie below the argument count. A bad one raises EListError, and
// the positions before it in the list are already marked by then.
void TatMethod::SetVarArgs(const std::vector<int>& positions)
{
    argDefs();
    FArgDefs.Resize(FArgCount);
    FByRefArgMask = 0;
    for (int p : positions) {
        if (p < 0 || p >= FArgDefs.Count())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(p));
        FArgDefs.Items(p)->SetModifier(moVar);
        // Positions 0 and 2 give mask 5. Position 32 falls on the same bit as 0, so above 32
        // arguments the mask is ambiguous; IsByRefArg reads the modifiers instead.
        FByRefArgMask |= int(1u << (unsigned(p) % 32));
    }
    if (TatClass* cls = atClass()) {
        // Descendants own copies of the method, so the marks are repeated on them. One with
        // another argument count is taken as a different method and left alone.
        const std::vector<TatClass*> descendants = cls->Descendants();
        for (TatClass* d : descendants)
            if (TatMethod* m = d->MethodByName(FName); m && m->ArgCount() == FArgCount)
                m->SetVarArgs(positions);
    }
}

// Out-of-range positions answer false instead of raising an error.
bool TatMethod::IsByRefArg(int n) const
{
    const TatDataDefs& defs = argDefs();
    return n >= 0 && n < defs.Count() && defs.Items(n)->Modifier() == moVar;
}

void TatMethod::Assign(const TatMethod& source)
{
    if (&source == this)
        return;
    SetName(source.FName);
    FProc = source.FProc;
    FResultDataType = source.FResultDataType;
    FResultType = source.FResultType;
    // Also applies hints still pending on this method, so they cannot land on top of the
    // definitions copied below.
    SetArgCount(source.FArgCount);
    FDefArgCount = source.FDefArgCount;
    FCode = source.FCode;
    FResultClass = source.FResultClass;
    FResultVirtualClass = source.FResultVirtualClass;
    argDefs().Assign(source.argDefs());
    FIsClassMethod = source.FIsClassMethod;
    FByRefArgMask = source.FByRefArgMask;
    // Has to follow the copy of FProc, since it looks at the copied data.
    rebind(FProc, &source, this, source.FScripter, FScripter);
}

// ---------------------------------------------------------------------------
// Classes

TatClass::TatClass(TatClasses* collection) : FCollection(collection), FProperties(this), FMethods(this) {}

TatClass::~TatClass()
{
    // Unlinks in both directions, because entries hold plain pointers to each other and may be
    // destroyed in varying order.
    for (TatClass* d : FDescendants)
        if (d->FAncestor == this)
            d->FAncestor = nullptr;
    if (FAncestor) {
        auto& list = FAncestor->FDescendants;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

IScripterServices* TatClass::Scripter() const { return FCollection ? FCollection->Scripter() : nullptr; }

void TatClass::SetName(const QString& v)
{
    // An unchanged name returns early and so spares the registry a rebuild of its index.
    if (v == FName)
        return;
    FName = v;
    if (FCollection)
        FCollection->nameChanged();
}

bool TatClass::IsInternalObjectClass() const
{
    // An entry without a host class, such as a record entry, is neither this nor a library class.
    return FClassRef && FClassRef->inheritsFrom(TatInternalObject::StaticClass());
}

bool TatClass::IsLibraryClass() const
{
    return FClassRef && FClassRef->inheritsFrom(TatScripterLibrary::StaticClass());
}

void TatClass::claimLibContext(QString& memberContext) const
{
    // The first library to define a member keeps it: redefining the member from another library
    // leaves the context as it is.
    if (memberContext.isEmpty())
        if (IScripterServices* s = Scripter())
            memberContext = s->LibraryNameUnderRegistration();
}

TatProperty* TatClass::storeProp(TatProperty* p, const QString& name, TatTypeKind dataType, TMachineProc getter,
                                 TMachineProc setter, TClass propertyClass, bool isClassProp, int indexCount)
{
    // Does nothing for a property just created under this name, so the name index stays valid.
    p->SetName(name);
    p->SetDataType(dataType);
    p->SetGetter(getter);
    p->SetSetter(setter);
    p->SetPropertyClass(propertyClass);
    p->SetIsClassProp(isClassProp);
    p->SetIndexCount(indexCount);
    claimLibContext(p->FLibContext);
    return p;
}

TatProperty* TatClass::AddProp(const QString& name, TatTypeKind dataType, TMachineProc getter, TMachineProc setter,
                               TClass propertyClass, bool isClassProp, int indexCount)
{
    // Appends even if the name exists. Lookup by name then finds the new property, while the
    // earlier one stays in the list.
    TatProperty* p = storeProp(FProperties.Add(name), name, dataType, getter, setter, propertyClass, isClassProp,
                               indexCount);
    if (propagates()) {
        // Descendants linked earlier took their copies at that time, so a later member has to be
        // handed down. Walking a copy of the list keeps the loop valid if the recursion changes
        // FDescendants.
        const std::vector<TatClass*> descendants = FDescendants;
        // A descendant that already has the name keeps its own property, and nothing is passed on
        // beneath it from here.
        for (TatClass* d : descendants)
            if (!d->PropertyByName(name) && d->receivesPropagation())
                d->AddProp(name, dataType, getter, setter, propertyClass, isClassProp, indexCount);
    }
    return p;
}

TatProperty* TatClass::SetProp(const QString& name, TatTypeKind dataType, TMachineProc getter, TMachineProc setter,
                               TClass propertyClass, bool isClassProp, int indexCount)
{
    // Redefines the last property of the name in place, so pointers to it stay valid; without one,
    // it appends like AddProp.
    TatProperty* existing = FProperties.PropertyByName(name);
    TatProperty* p = storeProp(existing ? existing : FProperties.Add(name), name, dataType, getter, setter,
                               propertyClass, isClassProp, indexCount);
    // Overwriting accessors under an unchanged name does not raise the generation by itself,
    // unlike appending.
    if (existing)
        bumpGeneration();
    if (propagates()) {
        const std::vector<TatClass*> descendants = FDescendants;
        // Descendants that hold the name, even as a copy inherited at linking, are not updated by
        // a redefinition here.
        for (TatClass* d : descendants)
            if (!d->PropertyByName(name) && d->receivesPropagation())
                d->SetProp(name, dataType, getter, setter, propertyClass, isClassProp, indexCount);
    }
    return p;
}

static bool emptyVariantProp(TatTypeKind dataType, const TMachineProc& getter, const TMachineProc& setter,
                             TClass propertyClass)
{
    // A variant with no getter, setter or class carries no definition.
    return dataType == tkVariant && !getter.Assigned() && !setter.Assigned() && !propertyClass;
}

TatProperty* TatClass::DefineProp(const QString& name, TatTypeKind dataType, TMachineProc getter,
                                  TMachineProc setter, TClass propertyClass, bool isClassProp, int indexCount)
{
    // Nothing is registered in this case, so callers must expect nullptr.
    if (emptyVariantProp(dataType, getter, setter, propertyClass))
        return nullptr;
    return SetProp(name, dataType, getter, setter, propertyClass, isClassProp, indexCount);
}

TatProperty* TatClass::DefineNewProp(const QString& name, TatTypeKind dataType, TMachineProc getter,
                                     TMachineProc setter, TClass propertyClass, bool isClassProp, int indexCount)
{
    if (emptyVariantProp(dataType, getter, setter, propertyClass))
        return nullptr;
    return AddProp(name, dataType, getter, setter, propertyClass, isClassProp, indexCount);
}

// In this group the Add forms call SetProp and so replace a property of the same name, unlike
// AddProp. The Define forms pass through DefineProp, which skips an empty variant definition. None
// of them takes index arguments.
void TatClass::AddIntegerProp(const QString& n, TMachineProc g, TMachineProc s, bool c) { SetProp(n, tkInteger, g, s, nullptr, c, 0); }
void TatClass::DefineIntegerProp(const QString& n, TMachineProc g, TMachineProc s, bool c) { DefineProp(n, tkInteger, g, s, nullptr, c, 0); }
void TatClass::AddStringProp(const QString& n, TMachineProc g, TMachineProc s, bool c) { SetProp(n, tkLString, g, s, nullptr, c, 0); }
void TatClass::DefineStringProp(const QString& n, TMachineProc g, TMachineProc s, bool c) { DefineProp(n, tkLString, g, s, nullptr, c, 0); }
// Booleans are registered with the integer kind, so the property's data type alone does not tell
// the two apart.
void TatClass::AddBooleanProp(const QString& n, TMachineProc g, TMachineProc s, bool c) { SetProp(n, tkInteger, g, s, nullptr, c, 0); }
void TatClass::DefineBooleanProp(const QString& n, TMachineProc g, TMachineProc s, bool c) { DefineProp(n, tkInteger, g, s, nullptr, c, 0); }
void TatClass::AddFloatProp(const QString& n, TMachineProc g, TMachineProc s, bool c) { SetProp(n, tkFloat, g, s, nullptr, c, 0); }
void TatClass::DefineFloatProp(const QString& n, TMachineProc g, TMachineProc s, bool c) { DefineProp(n, tkFloat, g, s, nullptr, c, 0); }
void TatClass::AddVariantProp(const QString& n, TMachineProc g, TMachineProc s, bool c) { SetProp(n, tkVariant, g, s, nullptr, c, 0); }
void TatClass::DefineVariantProp(const QString& n, TMachineProc g, TMachineProc s, bool c) { DefineProp(n, tkVariant, g, s, nullptr, c, 0); }
void TatClass::AddObjectProp(const QString& n, TMachineProc g, TMachineProc s, TClass cls, bool c) { SetProp(n, tkClass, g, s, cls, c, 0); }
void TatClass::DefineObjectProp(const QString& n, TMachineProc g, TMachineProc s, TClass cls, bool c) { DefineProp(n, tkClass, g, s, cls, c, 0); }

TatMethod* TatClass::storeProc(TatMethod* m, const QString& name, void* code, int argCount,
                               TatTypeKind resultDataType, TMachineProc proc, TClass resultClass,
                               bool isClassMethod, int defArgCount)
{
    m->SetName(name);
    m->SetCode(code);
    // Hints pending on a reused method are applied to its old argument definitions here, before
    // the new count takes effect.
    m->SetArgCount(argCount);
    m->SetDefArgCount(defArgCount);
    m->SetResultDataType(resultDataType);
    m->SetProc(proc);
    m->SetResultClass(resultClass);
    m->SetIsClassMethod(isClassMethod);
    claimLibContext(m->FLibContext);
    return m;
}

TatMethod* TatClass::AddProc(const QString& name, void* code, int argCount, TatTypeKind resultDataType,
                             TMachineProc proc, TClass resultClass, bool isClassMethod, int defArgCount)
{
    // Appends even if the name exists, which keeps several methods of one name in the list; lookup
    // by name answers with the latest.
    TatMethod* m = storeProc(FMethods.Add(name), name, code, argCount, resultDataType, proc, resultClass,
                             isClassMethod, defArgCount);
    if (propagates()) {
        const std::vector<TatClass*> descendants = FDescendants;
        // As with properties, the first descendant that has the name stops the spread along its
        // branch.
        for (TatClass* d : descendants)
            if (!d->MethodByName(name) && d->receivesPropagation())
                d->AddProc(name, code, argCount, resultDataType, proc, resultClass, isClassMethod, defArgCount);
    }
    return m;
}

TatMethod* TatClass::SetProc(const QString& name, void* code, int argCount, TatTypeKind resultDataType,
                             TMachineProc proc, TClass resultClass, bool isClassMethod, int defArgCount,
                             const QString& parameterHints)
{
    // Reuses the method in place, so pointers to it stay valid and the class does not gain a
    // second method of the name.
    TatMethod* existing = FMethods.MethodByName(name);
    TatMethod* m = storeProc(existing ? existing : FMethods.Add(name), name, code, argCount, resultDataType, proc,
                             resultClass, isClassMethod, defArgCount);
    if (existing)
        bumpGeneration();
    // Must come after storeProc: hints given before the argument count would be applied to the
    // definitions of the former count.
    m->UpdateParameterHints(parameterHints);
    if (propagates()) {
        const std::vector<TatClass*> descendants = FDescendants;
        for (TatClass* d : descendants)
            if (!d->MethodByName(name) && d->receivesPropagation())
                d->SetProc(name, code, argCount, resultDataType, proc, resultClass, isClassMethod, defArgCount,
                           parameterHints);
    }
    return m;
}

TatMethod* TatClass::AddMethod(const QString& name, int argCount, TatTypeKind resultDataType, TClass resultClass,
                               TMachineProc proc, bool isClassMethod, int defArgCount)
{
    // Registers no code pointer, so the method is reached through proc. An existing method of the
    // name is kept beside the new one.
    return AddProc(name, nullptr, argCount, resultDataType, proc, resultClass, isClassMethod, defArgCount);
}

TatMethod* TatClass::DefineNewMethod(const QString& name, int argCount, TatTypeKind resultDataType,
                                     TClass resultClass, TMachineProc proc, bool isClassMethod, int defArgCount)
{
    return AddProc(name, nullptr, argCount, resultDataType, proc, resultClass, isClassMethod, defArgCount);
}

TatMethod* TatClass::DefineMethod(const QString& name, int argCount, TatTypeKind resultDataType,
                                  TClass resultClass, TMachineProc proc, bool isClassMethod, int defArgCount,
                                  const QString& parameterHints)
{
    // Replaces a method of the same name, which sets it apart from DefineNewMethod.
    return SetProc(name, nullptr, argCount, resultDataType, proc, resultClass, isClassMethod, defArgCount,
                   parameterHints);
}

TatClass* TatClass::CastFromString(const QString& className)
{
    // The search starts with the class itself, so its own name succeeds; a name outside the
    // ancestor chain gives nullptr.
    for (TatClass* c = this; c; c = c->FAncestor)
        if (names::sameText(c->FName, className))
            return c;
    return nullptr;
}

void TatClass::RemoveProperty(const QString& name)
{
    const int i = FProperties.IndexOf(name);
    if (i < 0)
        return;
    // Delete frees the property, so the default must be dropped first or it would point to freed
    // memory. Copies held by descendants are not removed.
    if (FDefaultProperty == FProperties.Items(i))
        FDefaultProperty = nullptr;
    FProperties.Delete(i);
}

void TatClass::RemoveMethod(TatMethod* method)
{
    // Matches by address, not by name, so the right one of several methods with the same name
    // goes. A method of another class is ignored.
    if (!method || method->FCollection != &FMethods)
        return;
    const int i = method->Index();
    if (i >= 0 && i < FMethods.Count() && FMethods.Items(i) == method)
        FMethods.Delete(i);
}

// Gives each descendant without a default property its own property of
// the name, and passes it on below those that got one.
static void inheritDefaultProperty(TatClass* cls, const QString& name)
{
    // Descendants are given their own property of the name, not the ancestor's pointer, because
    // each class owns and frees its members.
    for (TatClass* d : cls->Descendants()) {
        if (d->DefaultProperty() || d->IsInternalObjectClass() || d->IsLibraryClass())
            continue;
        if (TatProperty* p = d->PropertyByName(name)) {
            d->SetDefaultProperty(p);
            if (!d->IsHostClass())   // a host class passes it on in its own setter
                inheritDefaultProperty(d, name);
        }
    }
}

void TatClass::SetDefaultProperty(TatProperty* v)
{
    // A null value clears the default of this class alone; descendants keep theirs.
    FDefaultProperty = v;
    if (v && propagates())
        inheritDefaultProperty(this, v->Name());
}

void TatClass::LinkAncestor(const QString& ancestorName)
{
    // Enters the parent first, so that the lookup below can find it. This climbs the host
    // hierarchy, since AddClass links the parent in turn.
    if (FClassRef && FClassRef->parent() && FCollection)
        FCollection->AddClass(FClassRef->parent(), QString());
    TatClass* ancestor = FCollection ? FCollection->ClassByName(ancestorName) : nullptr;
    // Leaves the former ancestor's list, or members defined there later would still be passed to
    // this class. Members copied from it earlier remain.
    if (FAncestor && FAncestor != ancestor) {
        auto& list = FAncestor->FDescendants;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FAncestor = ancestor;
    if (!ancestor || ancestor == this)
        return;
    // Being listed already means the members were copied by an earlier call; copying again would
    // double them.
    auto& descendants = ancestor->FDescendants;
    if (std::find(descendants.begin(), descendants.end(), this) != descendants.end())
        return;
    descendants.push_back(this);
    // Internal object classes are linked but take no copies.
    if (IsInternalObjectClass())
        return;
    // The copies belong to this class and can be redefined without touching the ancestor. Assign
    // also redirects procedure data that pointed to the source method.
    for (int i = 0; i < ancestor->FMethods.Count(); ++i) {
        TatMethod* copy = FMethods.Add();
        copy->Assign(*ancestor->FMethods.Items(i));
        claimLibContext(copy->FLibContext);
    }
    for (int i = 0; i < ancestor->FProperties.Count(); ++i) {
        const TatProperty* source = ancestor->FProperties.Items(i);
        // Properties with RTTI information are not copied; AddClass calls AddPublishedProperties
        // for the class once linking is done.
        if (source->PropInfo())
            continue;
        TatProperty* copy = FProperties.Add();
        copy->Assign(*source);
        claimLibContext(copy->FLibContext);
    }
    // The default must be this class's own property, found by name among the copies just made. If
    // the property was skipped above, no default is set here.
    if (ancestor->FDefaultProperty)
        if (TatProperty* p = PropertyByName(ancestor->FDefaultProperty->Name()))
            SetDefaultProperty(p);
}

// ---------------------------------------------------------------------------
// The registry

TatClasses::TatClasses(IScripterServices* scripter) : FScripter(scripter) {}

TatClasses::~TatClasses()
{
    // Members of one class may be bound to another; drop them before the classes.
    while (!FItems.empty())
        FItems.pop_back();
    bumpGeneration();
}

// Returns the position of the first entry with the name, in contrast to member lists, where the
// last one answers. Positions freed by Remove are not found.
int TatClasses::IndexOf(QStringView name) const
{
    if (FIndexDirty)
        rebuildIndex();
    return FIndex.find(name, [this](int i) { return nameAt(i); });
}

QStringView TatClasses::nameAt(int i) const { return FItems[size_t(i)]->Name(); }

TatClass* TatClasses::ClassByName(QStringView name) const
{
    const int i = IndexOf(name);
    return i >= 0 ? FItems[size_t(i)].get() : nullptr;
}

void TatClasses::rebuildIndex() const
{
    // The blanks that stand in for removed entries are left out, so an empty name does not lead to
    // them.
    FIndex.clear();
    for (size_t i = 0; i < FItems.size(); ++i)
        if (!FItems[i]->FRemoved)
            FIndex.add(int(i), [this](int k) { return nameAt(k); }, true);   // the first entry of a name answers
    FIndexDirty = false;
}

void TatClasses::nameChanged()
{
    FIndexDirty = true;
    bumpGeneration();
}

TatClass* TatClasses::Add()
{
    // The new entry has no name and is not indexed. Setting its name marks the index for
    // rebuilding, while fetchOrAppend adds it to the index directly.
    auto entry = std::make_unique<TatClass>(this);
    entry->FIndex = int(FItems.size());
    FItems.push_back(std::move(entry));
    bumpGeneration();
    return FItems.back().get();
}

// Entries of another registry and repeated removals are ignored.
void TatClasses::Remove(TatClass* entry)
{
    if (!entry || entry->FCollection != this || entry->FRemoved)
        return;
    const int index = entry->FIndex;
    if (index < 0 || index >= Count() || FItems[size_t(index)].get() != entry)
        return;
    // A blank takes the position so that the other entries keep their indexes: removing 2 of 5
    // leaves 3 and 4 where they were, and Count is unchanged.
    auto blank = std::make_unique<TatClass>(this);
    blank->FIndex = index;
    blank->FRemoved = true;
    // The entry is kept, not destroyed, so pointers to it from elsewhere remain valid.
    FRemovedEntries.push_back(std::move(FItems[size_t(index)]));
    FItems[size_t(index)] = std::move(blank);
    // Members that had cached the removed entry as the class of their value forget it, and resolve
    // the class anew when next asked.
    for (const auto& e : FItems) {
        for (int i = 0; i < e->FProperties.Count(); ++i)
            if (e->FProperties.Items(i)->VirtualClass() == entry)
                e->FProperties.Items(i)->SetVirtualClass(nullptr);
        for (int i = 0; i < e->FMethods.Count(); ++i)
            if (e->FMethods.Items(i)->ResultVirtualClass() == entry)
                e->FMethods.Items(i)->SetResultVirtualClass(nullptr);
    }
    nameChanged();
}

TatClass* TatClasses::fetchOrAppend(const QString& name)
{
    if (TatClass* existing = ClassByName(name))
        return existing;
    TatClass* entry = Add();
    // Written straight to the field, because SetName would mark the whole index for rebuilding;
    // the single name is added below instead.
    entry->FName = name;
    if (!FIndexDirty)
        FIndex.add(entry->FIndex, [this](int k) { return nameAt(k); }, true);
    return entry;
}

void TatClasses::applyLibContext(TatClass* entry) const
{
    // At registration level 1 the current library takes over the entry. At other levels it is
    // named only where no library is recorded yet.
    if (FScripter && (entry->FLibContext.isEmpty() || FRegLevel == 1))
        entry->FLibContext = FScripter->LibraryNameUnderRegistration();
}

// Returns the entry of the name, defining it on first use. An entry can exist by name without a
// host class, and is then completed here; one that has a class is returned as it stands, even if
// that class differs from cls.
TatClass* TatClasses::AddClass(TClass cls, const QString& className)
{
    if (!cls)
        return nullptr;
    RegistrationScope scope(this);
    const QString ownName = cls->name();
    const QString name = className.isEmpty() ? ownName : className;
    TatClass* entry = fetchOrAppend(name);
    applyLibContext(entry);
    if (entry->FClassRef)
        return entry;
    entry->SetName(name);
    // Set before linking, because LinkAncestor reads the host class to find its parent, and a
    // repeated AddClass for this name then returns at once.
    entry->FClassRef = cls;
    bumpGeneration();
    if (!names::sameText(name, ownName)) {
        // A class entered under another name becomes a descendant of its own-named entry: TFoo
        // entered as "Foo" first registers "TFoo", then links "Foo" to it and receives its
        // members.
        AddClass(cls, QString());
        entry->FAncestorName = ownName;
        entry->LinkAncestor(ownName);
    } else if (TClass parent = cls->parent()) {
        entry->FAncestorName = parent->name();
        if (!entry->FAncestorName.isEmpty())
            entry->LinkAncestor(entry->FAncestorName);
    }
    // Runs after linking, when the inherited members are already in place.
    AddPublishedProperties(entry, cls);
    return entry;
}

TatClass* TatClasses::AddRecordClass(const rtti::TypeInfo* typeInfo, const QString& name)
{
    RegistrationScope scope(this);
    // An explicit name wins; the type's name is used when none is given.
    const QString entryName = name.isEmpty() && typeInfo ? typeInfo->name() : name;
    TatClass* entry = fetchOrAppend(entryName);
    applyLibContext(entry);
    // The first record type stays: a second call under the same name returns the entry without
    // changing it.
    if (!entry->FRecordRef) {
        entry->SetName(entryName);
        entry->FRecordRef = typeInfo;
    }
    return entry;
}

namespace {

// The member of list that takes the definition of source member s at index
// i: the member at the same index with the same name, else the last of the
// name, else a new one; a member takes only one definition per assign.
template<class List, class T>
T* counterpartOf(List& list, const T* s, int i, std::unordered_set<const void*>& claimed)
{
    // Trying the same index first pairs members of equal name in order: with "Foo" at 0 and 1 on
    // both sides, 0 meets 0 and 1 meets 1, where lookup by name would give 1 for both.
    if (i < list.Count() && names::sameText(list.Items(i)->Name(), s->Name()) && !claimed.count(list.Items(i)))
        return list.Items(i);
    T* byName = list.ByName(s->Name());
    return byName && !claimed.count(byName) ? byName : list.Add();
}

} // namespace

// The first pass creates or reuses entries and members and notes which copy belongs to which
// source; the second redirects pointers. They cannot be merged, since a member may refer to an
// entry that comes later in the source. Entries and members found only here are kept.
void TatClasses::Assign(const TatClasses& source)
{
    if (&source == this)
        return;
    std::unordered_map<const void*, void*> own;   // the source's entries and members -> ours
    std::unordered_set<const void*> claimed;
    std::vector<std::pair<TatClass*, const TatClass*>> pairs;
    for (const auto& item : source.FItems) {
        const TatClass* s = item.get();
        // Blanks are not carried over, so positions here can differ from those in the source.
        if (s->FRemoved)
            continue;
        TatClass* e = fetchOrAppend(s->FName);
        own[s] = e;
        pairs.emplace_back(e, s);
        e->FClassRef = s->FClassRef;
        e->FRecordRef = s->FRecordRef;
        e->FAncestorName = s->FAncestorName;
        e->FBaseScript = s->FBaseScript;
        e->FLibContext = s->FLibContext;
        // Copied by value, since each entry owns its reference.
        e->FImplicitClassRef = s->FImplicitClassRef ? std::make_unique<TatClassRef>(*s->FImplicitClassRef) : nullptr;
        for (int i = 0; i < s->FProperties.Count(); ++i) {
            const TatProperty* sp = s->FProperties.Items(i);
            TatProperty* p = counterpartOf(e->FProperties, sp, i, claimed);
            claimed.insert(p);
            own[sp] = p;
            p->Assign(*sp);
            // Follows Assign, which leaves the class name and library context untouched.
            p->SetPropertyClassName(sp->PropertyClassName());
            p->SetLibContext(sp->LibContext());
        }
        for (int i = 0; i < s->FMethods.Count(); ++i) {
            const TatMethod* sm = s->FMethods.Items(i);
            TatMethod* m = counterpartOf(e->FMethods, sm, i, claimed);
            claimed.insert(m);
            own[sm] = m;
            m->Assign(*sm);
            m->SetResultClassName(sm->ResultClassName());
            m->SetLibContext(sm->LibContext());
        }
    }
    // Pointers into the source registry become pointers to our counterparts.
    auto mapped = [&](void* p) -> void* {
        // Pointers that do not belong to the source, such as host data, pass through unchanged.
        auto it = own.find(p);
        return it == own.end() ? p : it->second;
    };
    auto entryOf = [&](TatClass* c) -> TatClass* {
        if (!c || c->FCollection != &source)
            return c;   // ours, or the generic class
        return static_cast<TatClass*>(mapped(c));
    };
    for (auto [e, s] : pairs) {
        for (int i = 0; i < e->FProperties.Count(); ++i) {
            TatProperty* p = e->FProperties.Items(i);
            // Covers data that points to some other entry or member of the source, which the
            // rebinding in Assign does not recognise.
            p->SetGetter(TMachineProc{p->Getter().Code, mapped(p->Getter().Data)});
            p->SetSetter(TMachineProc{p->Setter().Code, mapped(p->Setter().Data)});
            p->SetVirtualClass(entryOf(p->VirtualClass()));
        }
        for (int i = 0; i < e->FMethods.Count(); ++i) {
            TatMethod* m = e->FMethods.Items(i);
            m->SetProc(TMachineProc{m->Proc().Code, mapped(m->Proc().Data)});
            m->SetResultVirtualClass(entryOf(m->ResultVirtualClass()));
        }
        e->FDefaultProperty = s->FDefaultProperty ? static_cast<TatProperty*>(mapped(s->FDefaultProperty)) : nullptr;
        TatClass* ancestor = s->FAncestor ? static_cast<TatClass*>(mapped(s->FAncestor)) : nullptr;
        // Detaches the entry from a former ancestor before joining the new one, so it is listed
        // under a single class.
        if (e->FAncestor != ancestor) {
            if (e->FAncestor) {
                auto& list = e->FAncestor->FDescendants;
                list.erase(std::remove(list.begin(), list.end(), e), list.end());
            }
            e->FAncestor = ancestor;
        }
        // The links are set by hand instead of through LinkAncestor, because the inherited members
        // were already copied in the first pass and would otherwise appear twice.
        if (ancestor && ancestor != e
            && std::find(ancestor->FDescendants.begin(), ancestor->FDescendants.end(), e) == ancestor->FDescendants.end())
            ancestor->FDescendants.push_back(e);
    }
    bumpGeneration();
}

TatClass* TatClasses::LoadClass(TClass cls, const QString& className)
{
    // LoadByRTTI gets the first chance; AddClass is the fallback and gives nullptr for a null
    // class.
    if (TatClass* entry = LoadByRTTI(cls, className))
        return entry;
    return AddClass(cls, className);
}

// True means that a load was attempted in this call, not that it succeeded, so callers must still
// test currentClass. False means that the entry was already complete.
bool TatClasses::TestCheckLoaded(TClass cls, TatClass*& currentClass, const QString& className)
{
    const QString name = className.isEmpty() && cls ? cls->name() : className;
    TatClass* entry = ClassByName(name);
    // An entry that exists by name without a host class counts as not loaded, so it is loaded
    // here.
    if (!entry || !entry->FClassRef) {
        currentClass = LoadClass(cls, className);
        return true;
    }
    currentClass = entry;
    return false;
}
