/*
 * Builds a tree of entries over an object's properties and reads or writes each entry as text or
 * as a typed value. Update creates the entries of a list for its instance, and init gives each
 * entry a sub-list holding set elements, a variant's type or the properties of a nested object.
 * Set elements and variant type entries hold no value; they read and change the value of the entry
 * that owns their list. Text writes run through SetStringValue and setText, typed ones through the
 * SetAs methods. Registered custom properties are consulted while a top-level list is built, so a
 * later registration shows after the next Update.
 */
#include "libraries/property_list.h"
#include "engine/code/script_objects.h"
#include "engine/compiler/script.h"
#include "engine/host/component.h"
#include "engine/host/event_bridge.h"
#include "engine/host/rtti_dispatch.h"
#include "engine/host/scriptinfo.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"
#include "platform/rtti/method.h"
#include "platform/rtti/types.h"

#include <algorithm>
#include <cmath>

namespace {

struct NamedCode {
    const char* name;
    int code;
};

// The code is compared with a variant's base type and passed to its conversion, so name and code
// must stay paired. The order here is the order in which ValuesList offers the names.
const NamedCode kVariantTypes[] = {
    {"Unassigned", 0}, {"Null", 1},     {"Smallint", 2}, {"Integer", 3},  {"Single", 4},
    {"Double", 5},     {"Currency", 6}, {"Date", 7},     {"OleStr", 8},   {"Boolean", 11},
    {"Unknown", 13},   {"Byte", 17},    {"String", 256},
};

// The position of a name is its stored value: mrCancel stands at index 2, so it is written as 2
// and 2 reads back as mrCancel. Inserting or moving a name changes the meaning of stored numbers.
const char* const kModalResults[] = {"mrNone",  "mrOk",       "mrCancel", "mrAbort", "mrRetry",
                                     "mrIgnore", "mrYes",     "mrNo",     "mrClose", "mrHelp",
                                     "mrTryAgain", "mrContinue", "mrAll",  "mrNoToAll", "mrYesToAll"};

// The type is known by its name because its kind, a plain integer, does not set it apart from
// other integer types.
bool isModalResult(const rtti::TypeInfo* type)
{
    return type && rtti::sameName(type->name(), QStringLiteral("TModalResult"));
}

// Compared by pointer with a property's type before the raw data is taken as a Variant.
const rtti::TypeInfo* variantType() { return vornRttiTypeOf(static_cast<Variant*>(nullptr)); }

// The kinds whose values travel as one 64-bit ordinal. A set belongs to them through its bit mask.
bool isOrdinalKind(rtti::TypeKind k)
{
    return k == rtti::tkInteger || k == rtti::tkChar || k == rtti::tkEnumeration || k == rtti::tkSet ||
           k == rtti::tkWChar || k == rtti::tkInt64;
}

// A failure with an empty inner message ("Invalid property value. ").
[[noreturn]] void invalidValue(const QString& inner = QString()) { throw EConvertError(inner); }

// The script whose routines serve as the root's methods: the run script of
// a script-based object or form (nullptr for other roots).
TatScript* rootScript(TObject* root)
{
    IScriptBasedObject* object = AsScriptBasedObject(root);
    TatScript* script = object ? object->RunScript() : nullptr;
    // A script without a scripter or an event broker counts as none, so callers use both without
    // further checks once they hold a script.
    return script && script->Scripter() && script->Scripter()->EventBroker() ? script : nullptr;
}

// The name of the root's routine that the handler runs (through the event
// bridge); empty for any other handler.
QString routineOfHandler(TObject* root, const TMethod& handler)
{
    TatScript* script = rootScript(root);
    TatEventDispatcher* d = DispatcherOfHandler(handler);
    // A handler bound by another script yields no name here, even if that script has a routine of
    // the same name.
    if (!script || !d || d->Script() != script || !d->Scripter())
        return QString();
    TatVirtualMachine* machine = nullptr;
    QString routine;
    d->Scripter()->GetInfoFromRoutineName(d->RoutineName(), machine, routine);
    return routine;
}

// Binds the event to the root's routine of that name (the empty name
// clears it). The routine must take the event's arguments: as many, and
// by reference where the event passes them by reference.
void bindRoutine(TObject* root, TObject* instance, const rtti::Property* prop, const QString& name)
{
    TatScript* script = rootScript(root);
    TatScripterEventBroker* broker = script ? script->Scripter()->EventBroker() : nullptr;
    if (name.isEmpty()) {
        // Clearing works without a script too: the broker's binding goes if there is a broker, and
        // the property itself is set to an empty method in either case.
        if (broker)
            broker->UnsetEvents(instance, prop->name());
        prop->setValue(instance, rtti::methodValue(prop->type(), TMethod{}));
        return;
    }
    // With no script, a non-empty name ends in the error below. Past that point the script is set,
    // and with it the broker, which is why the broker is used unchecked at the end.
    const TatRoutineInfo* routine = script ? script->ScriptInfo()->RoutineByName(name) : nullptr;
    if (!routine)
        invalidValue(QStringLiteral("Subroutine '%1' does not exist in script").arg(name));
    const rtti::MethodType* type = rtti::asMethodType(prop->type());
    // The counts are compared first because the loop below indexes the event's parameters by the
    // routine's argument number. A function event also needs a function, and a procedure event a
    // procedure.
    bool fits = type && int(type->params().size()) == routine->ArgCount()
                && (type->methodKind() == rtti::MethodKind::Function) == routine->IsFunction();
    // Var and Out both count as by reference, so an event with a var parameter refuses a routine
    // that takes that argument by value.
    for (int i = 0; fits && i < routine->ArgCount(); ++i)
        fits = ((type->params()[size_t(i)].flags & (rtti::Param::Var | rtti::Param::Out)) != 0)
               == routine->IsByRefArg(i);
    if (!fits)
        invalidValue(QStringLiteral("Routine '%1' does not match the event type %2")
                         .arg(routine->Name(), prop->type()->name()));
    // Earlier bindings are dropped only after the checks have passed, so a refused routine leaves
    // the present handler in place.
    broker->UnsetEvents(instance, prop->name());
    broker->SetEvent(instance, prop->name(), routine->Name(), script->Scripter(), epReplaceCall, script);
}

// Gives nullptr for a type that is not a set; callers use that as their test for sets.
const rtti::OrdinalType* setElementType(const rtti::TypeInfo* type)
{
    const rtti::SetType* set = type ? type->asSet() : nullptr;
    return set ? set->elementType() : nullptr;
}

// Elements of an enumeration go by name, those of other ordinal types by number, so ordinal 5 of a
// numeric set reads "5".
QString elementName(const rtti::OrdinalType* element, int64_t ordinal)
{
    if (const rtti::EnumType* e = element->asEnum())
        return e->nameOf(ordinal);
    return QString::number(ordinal);
}

// A number that does not parse or lies outside the element range gives -1, which setMask refuses.
int64_t elementOrdinalOf(const rtti::OrdinalType* element, const QString& name)
{
    if (const rtti::EnumType* e = element->asEnum())
        return e->ordinalOf(name);
    bool ok = false;
    const int64_t v = name.toLongLong(&ok);
    return ok && v >= element->minValue() && v <= element->maxValue() ? v : -1;
}

QString setTextOf(const rtti::OrdinalType* element, uint64_t mask)
{
    QStringList names;
    // Bit n stands for ordinal n, not for n minus the lowest ordinal. With a, b and c as ordinals
    // 0 to 2, mask 5 gives "[a,c]". Ordinals from 64 on have no bit, and shifting by them would be
    // undefined.
    for (int64_t o = element->minValue(); o <= element->maxValue() && o < 64; ++o)
        if (o >= 0 && (mask >> o) & 1u)
            names << elementName(element, o);
    return u'[' + names.join(u',') + u']';
}

// "[a,b]" (brackets optional); a text shorter than 3 characters is empty.
uint64_t setMask(const rtti::OrdinalType* element, const QString& text)
{
    if (text.size() < 3)
        return 0;
    QString inner = text.trimmed();
    if (inner.startsWith(u'['))
        inner.remove(0, 1);
    if (inner.endsWith(u']'))
        inner.chop(1);
    uint64_t mask = 0;
    // Parts are trimmed and empty ones skipped, so "[a, b]" with ordinals 0 and 1 gives 1 | 2 = 3.
    // A name given twice sets the same bit again.
    for (const QString& part : inner.split(u',', Qt::SkipEmptyParts)) {
        const int64_t o = elementOrdinalOf(element, part.trimmed());
        // One bad element refuses the whole text. The mask is still local at this point, so the
        // property keeps its old value.
        if (o < 0 || o >= 64)
            invalidValue();
        mask |= uint64_t(1) << o;
    }
    return mask;
}

bool isComponentClass(TClass cls) { return cls && cls->inheritsFrom(TComponent::StaticClass()); }

// The class test must come before the static_cast, which checks nothing itself. A null object
// gives nullptr.
TComponent* asComponent(TObject* object)
{
    return object && isComponentClass(object->ClassType()) ? static_cast<TComponent*>(object) : nullptr;
}

// Menu items are known by their class name: their classes live with the
// script forms, above this library.
bool isMenuItemClass(TClass cls)
{
    // The walk goes up through the parents, so descendants of the menu item class count as well.
    for (; cls; cls = cls->parent())
        if (cls->name() == QLatin1String("TMenuItem"))
            return true;
    return false;
}

// A null object fits any class, which lets nil be assigned; a null class sets no condition.
void checkFits(const TObject* object, TClass cls)
{
    if (object && cls && !object->ClassType()->inheritsFrom(cls))
        rtti::detail::raiseInvalidCast();
}

// An object named by its address, only when it is alive and fits the class.
TObject* objectAt(int64_t address, TClass cls)
{
    // Address 0 stands for nil and is no error, unlike an address at which no live object is
    // found.
    if (address == 0)
        return nullptr;
    // The number is looked up among the live objects instead of being cast to a pointer, so a
    // stale or invented address ends in an error and is not dereferenced.
    TObject* object = rtti::live::find(address);
    if (!object)
        invalidValue(QStringLiteral("'%1' is not a valid object").arg(address));
    checkFits(object, cls);
    return object;
}

} // namespace

// Code 3 gives "Integer"; a code outside the table gives an empty string.
QString VariantTypeName(int vt)
{
    for (const NamedCode& c : kVariantTypes)
        if (c.code == vt)
            return QString::fromLatin1(c.name);
    return QString();
}

// ---------------------------------------------------------------------------
// Custom properties

TCustomPropData::TCustomPropData(TClass instanceType, const QString& propName, const rtti::TypeInfo* propType,
                                 bool descendants, TGetPropertyValue getProc, TSetPropertyValue setProc)
    : FInstanceType(instanceType), FPropName(propName), FPropType(propType), FDescendants(descendants),
      FGetProc(std::move(getProc)), FSetProc(std::move(setProc))
{
}

// Takes ownership. The returned pointer survives growth of the list because the items are held by
// pointer. Duplicates are accepted, but FindProperty returns the one added first.
TCustomPropData* TCustomPropertiesList::Add(std::unique_ptr<TCustomPropData> data)
{
    FItems.push_back(std::move(data));
    return FItems.back().get();
}

// Looks at registrations for exactly this class; inheritance is the business of GetPropertyData.
TCustomPropData* TCustomPropertiesList::FindProperty(TClass instanceType, const QString& propName) const
{
    for (const auto& d : FItems)
        if (d->InstanceType() == instanceType && rtti::sameName(d->PropName(), propName))
            return d.get();
    return nullptr;
}

TCustomPropData* TCustomPropertiesList::GetPropertyData(TClass instanceType, const QString& propName) const
{
    // The nearest class wins. A registration on an ancestor counts only if it covers descendants;
    // if it does not, the walk goes on upwards instead of stopping there.
    for (TClass cls = instanceType; cls; cls = cls->parent())
        if (TCustomPropData* d = FindProperty(cls, propName); d && (cls == instanceType || d->Descendants()))
            return d;
    return nullptr;
}

// Created on the first call and shared by all lists in the process.
TCustomPropertiesList& CustomPropertiesList()
{
    static TCustomPropertiesList list;
    return list;
}

// ---------------------------------------------------------------------------
// Lists

TPropertyList::TPropertyList(TProperty* owner) : FOwner(owner) {}

TPropertyList::~TPropertyList() = default;

// An index out of range gives nullptr. FindProperty relies on this when IndexOfName returns -1.
TProperty* TPropertyList::Properties(int i) const
{
    return i >= 0 && i < Count() ? FProperties[size_t(i)].get() : nullptr;
}

TPropertyList* TPropertyList::OwnerList() const { return FOwner ? FOwner->Owner() : nullptr; }

int TPropertyList::Level() const
{
    const TPropertyList* above = OwnerList();
    return above ? above->Level() + 1 : 0;
}

// A new root rebuilds the list, which destroys its entries; pointers to them must not be kept
// across the call.
void TPropertyList::SetRoot(TObject* v)
{
    if (v == FRoot)
        return;
    FRoot = v;
    Update();
}

void TPropertyList::SetInstance(TObject* v)
{
    // Setting the same instance again does not refresh the entries. When the object has changed,
    // Update must be called directly.
    if (v == FInstance)
        return;
    FInstance = v;
    Update();
}

int TPropertyList::IndexOf(const TProperty* item) const
{
    for (int i = 0; i < Count(); ++i)
        if (FProperties[size_t(i)].get() == item)
            return i;
    return -1;
}

// The comparison is exact, including case.
int TPropertyList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (FProperties[size_t(i)]->Name() == name)
            return i;
    return -1;
}

TProperty* TPropertyList::FindProperty(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    // Only the first dot is split off here: "Font.Style.fsBold" finds Font in this list and hands
    // "Style.fsBold" to its sub-list.
    const qsizetype dot = name.indexOf(u'.');
    const int i = IndexOfName(dot < 0 ? name : name.left(dot));
    TProperty* p = Properties(i);
    if (!p || dot < 0)
        return p;
    return p->Properties()->FindProperty(name.mid(dot + 1));
}

// Looks at this list and the ones above it, which breaks cycles such as a child object with a
// property pointing back to its parent. The same object may still be expanded in two separate
// branches.
bool TPropertyList::expands(const TObject* object) const
{
    for (const TPropertyList* list = this; list; list = list->OwnerList())
        if (list->FInstance == object)
            return true;
    return false;
}

// The entry comes back fully initialised but not yet in the list; Update takes ownership of it. As
// init expands nested objects, this one call can build a whole subtree.
TProperty* TPropertyList::CreateProperty(const rtti::Property* propInfo, TCustomPropData* propData)
{
    auto* p = new TProperty(this, FRoot, FInstance, propInfo, propData);
    p->init();
    return p;
}

// The argument is the entry that owns this list, and its type decides how many children are made:
// one for each set element, or a single type entry for a variant.
void TPropertyList::AddEmulated(TProperty* p)
{
    const rtti::TypeInfo* type = p->PropType();
    int count = 0;
    if (const rtti::OrdinalType* element = setElementType(type))
        count = int(std::clamp<int64_t>(element->maxValue() - element->minValue() + 1, 0, 64));
    else if (type && type->kind() == rtti::tkVariant)
        count = 1;
    for (int i = 0; i < count; ++i) {
        // With all four links null, position is what tells set elements apart: elementOrdinal
        // computes the ordinal from it. These entries must therefore stay in the order in which
        // they are added.
        auto* e = new TProperty(this, nullptr, nullptr, nullptr, nullptr);
        FProperties.emplace_back(e);
        e->init();
    }
}

void TPropertyList::Update()
{
    // Destroys the old entries with their sub-lists. With no instance the list then stays empty.
    FProperties.clear();
    if (!FInstance)
        return;
    const bool topLevel = OwnerList() == nullptr;
    TClass cls = FInstance->ClassType();
    std::vector<const rtti::Property*> published;
    for (const rtti::Property* p : cls->properties()) {
        if (!p->isPublished() || p->isIndexed() || !p->type())
            continue;
        // Of several properties with the same name, the first one met is kept.
        const bool seen = std::any_of(published.begin(), published.end(),
                                      [&](const rtti::Property* q) { return q->name() == p->name(); });
        if (!seen)
            published.push_back(p);
    }
    // This fixes the order in which entries are created and offered to Filter; the final order
    // comes from Compare at the end.
    std::sort(published.begin(), published.end(),
              [](const rtti::Property* a, const rtti::Property* b) { return a->name() < b->name(); });
    auto keep = [&](TProperty* p) {
        // Ownership is taken before Filter runs, so a rejected entry is deleted when the lambda
        // returns.
        std::unique_ptr<TProperty> owned(p);
        if (Filter(p))
            FProperties.push_back(std::move(owned));
    };
    for (const rtti::Property* p : published) {
        // At top level a custom property takes the place of the published one with the same name.
        // Its entry carries no property info, so its reads and writes go through the registered
        // procedures.
        TCustomPropData* data = topLevel ? CustomPropertiesList().GetPropertyData(cls, p->name()) : nullptr;
        keep(data ? CreateProperty(nullptr, data) : CreateProperty(p, nullptr));
    }
    if (topLevel) {
        TCustomPropertiesList& custom = CustomPropertiesList();
        for (int i = 0; i < custom.Count(); ++i) {
            const QString& name = custom.Items(i)->PropName();
            // Skips names that already have an entry, either from the loop above or from the same
            // name registered for another class. An entry that Filter rejected is not found here
            // and is offered to it again.
            if (FindProperty(name))
                continue;
            // The item itself may belong to an unrelated class, so the name is resolved again for
            // this class: the nearest registration that applies is used, or none.
            if (TCustomPropData* data = custom.GetPropertyData(cls, name))
                keep(CreateProperty(nullptr, data));
        }
    }
    std::sort(FProperties.begin(), FProperties.end(),
              [this](const auto& a, const auto& b) { return Compare(a.get(), b.get()) < 0; });
}

int TPropertyList::Compare(TProperty* p1, TProperty* p2)
{
    // The topmost list decides the order for the nested lists too, so one comparison rule holds
    // throughout the tree.
    if (TPropertyList* above = OwnerList())
        return above->Compare(p1, p2);
    // By character code, so upper case sorts before lower case: "Zoom" comes before "align".
    return p1->Name().compare(p2->Name(), Qt::CaseSensitive);
}

bool TPropertyList::Filter(TProperty*) { return true; }

// ---------------------------------------------------------------------------
// Entries

TProperty::TProperty(TPropertyList* owner, TObject* root, TObject* instance, const rtti::Property* propInfo,
                     TCustomPropData* propData)
    : FOwner(owner), FRoot(root), FInstance(instance), FPropInfo(propInfo), FPropData(propData)
{
}

TProperty::~TProperty() = default;

TPropertyList* TProperty::CreatePropertyList() { return new TPropertyList(this); }

void TProperty::init()
{
    // The sub-list is created even for entries without children, so a dotted path can search it
    // without a null check.
    FProperties.reset(CreatePropertyList());
    // The field is set directly because SetRoot would start an Update, and the list has nothing to
    // show yet.
    FProperties->FRoot = FRoot;
    // Set elements and variant type entries end here with an empty sub-list.
    if (Emulated() && !Custom())
        return;
    const rtti::TypeInfo* type = PropType();
    if (!type)
        return;
    // Sets and variants get their children even when the property is custom. Objects are expanded
    // only for real, readable properties, and not when the declared class is a component: such an
    // entry stays a single line naming the component.
    if (type->kind() == rtti::tkSet || type->kind() == rtti::tkVariant) {
        FProperties->AddEmulated(this);
    } else if (type->kind() == rtti::tkClass && !isComponentClass(type->asClass()) && !Custom()
               && FPropInfo->isReadable() && FInstance) {
        // An object that a list above expands already is not expanded again.
        TObject* object = FPropInfo->getValue(FInstance).asObject();
        if (object && !FOwner->expands(object))
            FProperties->SetInstance(object);
    }
}

int TProperty::indexInOwner() const { return FOwner ? FOwner->IndexOf(this) : -1; }

// Worked out from the type of the owning entry; there is no stored flag to keep in step.
bool TProperty::IsSetElement() const
{
    const TProperty* owner = OwnerProperty();
    return Emulated() && !Custom() && owner && owner->PropType() && owner->PropType()->kind() == rtti::tkSet;
}

bool TProperty::IsVariantType() const
{
    const TProperty* owner = OwnerProperty();
    return Emulated() && !Custom() && owner && owner->PropType() && owner->PropType()->kind() == rtti::tkVariant;
}

// For a set over 3 to 6, the second entry is 3 + 1 = 4. Call it for set elements only, as the
// owner and its element type are used unchecked.
int64_t TProperty::elementOrdinal() const
{
    const rtti::OrdinalType* element = setElementType(OwnerProperty()->PropType());
    return element->minValue() + indexInOwner();
}

QString TProperty::Name() const
{
    // Custom data is tested before property info, here as in PropType and textOf, so it wins when
    // an entry has both.
    if (FPropData)
        return FPropData->PropName();
    if (FPropInfo)
        return FPropInfo->name();
    if (IsSetElement())
        return elementName(setElementType(OwnerProperty()->PropType()), elementOrdinal());
    if (IsVariantType())
        return QStringLiteral("Type");
    return QString();
}

// Joins the names from the top down, as in "Font.Style.fsBold", the form that FindProperty takes.
QString TProperty::FullName() const
{
    const TProperty* above = OwnerProperty();
    return above ? above->FullName() + u'.' + Name() : Name();
}

int TProperty::Level() const
{
    const TProperty* above = OwnerProperty();
    return above ? above->Level() + 1 : 0;
}

// A set element counts as a boolean. A variant's type entry has no type at all, although it can be
// read and written as text.
const rtti::TypeInfo* TProperty::PropType() const
{
    if (FPropData)
        return FPropData->PropType();
    if (FPropInfo)
        return FPropInfo->type();
    if (IsSetElement())
        return rtti::booleanType();
    return nullptr;
}

QString TProperty::TypeName() const
{
    const rtti::TypeInfo* type = PropType();
    return type ? type->name() : QString();
}

rtti::TypeKind TProperty::TypeKind() const
{
    if (IsSetElement())
        return rtti::tkEnumeration;
    const rtti::TypeInfo* type = PropType();
    return type ? type->kind() : rtti::tkUnknown;
}

rtti::TypeKind TProperty::realKind() const { return TypeKind(); }

// For a set this is the lowest element, not the lowest mask; a single set element runs from 0 to
// 1. Types without a range give 0, as they do in MaxValue.
int64_t TProperty::MinValue() const
{
    if (IsSetElement())
        return 0;
    const rtti::TypeInfo* type = PropType();
    if (const rtti::OrdinalType* element = setElementType(type))
        return element->minValue();
    const rtti::OrdinalType* o = type ? type->asOrdinal() : nullptr;
    return o ? o->minValue() : 0;
}

int64_t TProperty::MaxValue() const
{
    if (IsSetElement())
        return 1;
    const rtti::TypeInfo* type = PropType();
    if (const rtti::OrdinalType* element = setElementType(type))
        return element->maxValue();
    const rtti::OrdinalType* o = type ? type->asOrdinal() : nullptr;
    return o ? o->maxValue() : 0;
}

const rtti::TypeInfo* TProperty::TypeData() const { return Emulated() && !Custom() ? nullptr : PropType(); }

rtti::OrdType TProperty::OrdType() const
{
    const rtti::TypeInfo* type = PropType();
    if (const rtti::OrdinalType* o = type ? type->asOrdinal() : nullptr)
        return o->ordType();
    // A set reports an unsigned type of its storage size, with 8 bytes as the fallback. Types that
    // are neither ordinal nor set end up as SByte.
    if (const rtti::SetType* set = type ? type->asSet() : nullptr)
        switch (set->size()) {
        case 1: return rtti::OrdType::UByte;
        case 2: return rtti::OrdType::UWord;
        case 4: return rtti::OrdType::ULong;
        default: return rtti::OrdType::UQWord;
        }
    return rtti::OrdType::SByte;
}

const rtti::TypeInfo* TProperty::BaseType() const
{
    const rtti::TypeInfo* type = PropType();
    return type && type->asEnum() ? type : nullptr;
}

const rtti::TypeInfo* TProperty::CompType() const { return setElementType(PropType()); }

// Types that are not floating point report Single, so check the kind before relying on the result.
rtti::FloatKind TProperty::FloatType() const
{
    const rtti::TypeInfo* type = PropType();
    const rtti::FloatType* f = type ? type->asFloat() : nullptr;
    return f ? f->floatKind() : rtti::FloatKind::Single;
}

const rtti::TypeInfo* TProperty::ParentInfo() const
{
    TClass cls = PropClassType();
    return cls ? cls->parent() : nullptr;
}

QString TProperty::UnitName() const
{
    TClass cls = PropClassType();
    return cls ? cls->unitName() : QString();
}

int64_t TProperty::MinInt64Value() const
{
    const rtti::TypeInfo* type = PropType();
    return type && type->kind() == rtti::tkInt64 ? type->asOrdinal()->minValue() : 0;
}

int64_t TProperty::MaxInt64Value() const
{
    const rtti::TypeInfo* type = PropType();
    return type && type->kind() == rtti::tkInt64 ? type->asOrdinal()->maxValue() : 0;
}

// The result is the property info itself and serves as a mark that reading is possible; it is not
// the address of a function to call. SetProc does the same for writing.
const void* TProperty::GetProc() const { return FPropInfo && FPropInfo->isReadable() ? FPropInfo : nullptr; }

const void* TProperty::SetProc() const { return FPropInfo && FPropInfo->isWritable() ? FPropInfo : nullptr; }

int TProperty::NameIndex() const
{
    const rtti::ClassType* declaring = FPropInfo ? FPropInfo->declaringType()->asClass() : nullptr;
    if (!declaring)
        return 0;
    int index = 0;
    // Numbering starts after the parent's published properties: with 4 of them and 2 published
    // ones declared ahead of this property, the index is 6.
    if (TClass parent = declaring->parent())
        for (const rtti::Property* p : parent->properties())
            index += p->isPublished() ? 1 : 0;
    for (const rtti::Property* p : declaring->declaredProperties()) {
        if (p == FPropInfo)
            return index;
        index += p->isPublished() ? 1 : 0;
    }
    return index;
}

int TProperty::EnumCount() const
{
    const rtti::TypeInfo* type = PropType();
    const rtti::EnumType* e = type ? type->asEnum() : nullptr;
    return e ? int(e->names().size()) : 0;
}

TClass TProperty::PropClassType() const
{
    const rtti::TypeInfo* type = PropType();
    return type && type->kind() == rtti::tkClass ? type->asClass() : nullptr;
}

QString TProperty::Names(int64_t ordinal) const
{
    const rtti::TypeInfo* type = PropType();
    const rtti::EnumType* e = type ? type->asEnum() : nullptr;
    return e ? e->nameOf(ordinal) : QString();
}

// An unknown name gives 0 rather than a negative number. Code that must tell it apart asks the
// enumeration type directly, as setText does.
int64_t TProperty::Values(const QString& name) const
{
    const rtti::TypeInfo* type = PropType();
    const rtti::EnumType* e = type ? type->asEnum() : nullptr;
    return e ? std::max<int64_t>(e->ordinalOf(name), 0) : 0;
}

// --- Method types

rtti::MethodKind TProperty::MethodKind() const
{
    const rtti::MethodType* m = rtti::asMethodType(PropType());
    return m ? m->methodKind() : rtti::MethodKind::Procedure;
}

int TProperty::ParamCount() const
{
    const rtti::MethodType* m = rtti::asMethodType(PropType());
    return m ? int(m->params().size()) : 0;
}

unsigned TProperty::ParamFlags(int i) const
{
    const rtti::MethodType* m = rtti::asMethodType(PropType());
    return m && i >= 0 && i < ParamCount() ? m->params()[size_t(i)].flags : 0;
}

QString TProperty::ParamNames(int i) const
{
    const rtti::MethodType* m = rtti::asMethodType(PropType());
    return m && i >= 0 && i < ParamCount() ? m->params()[size_t(i)].name : QString();
}

QString TProperty::ParamTypes(int i) const
{
    const rtti::MethodType* m = rtti::asMethodType(PropType());
    return m && i >= 0 && i < ParamCount() ? m->params()[size_t(i)].typeName : QString();
}

// A parameter Key of type Word flagged Var gives "var Key: Word".
QString TProperty::Parameters(int i) const
{
    const unsigned flags = ParamFlags(i);
    QString r;
    if (flags & rtti::Param::Var)
        r += QStringLiteral("var ");
    if (flags & rtti::Param::Const)
        r += QStringLiteral("const ");
    if (flags & rtti::MethodParam::ArrayOf)
        r += QStringLiteral("array of ");
    return r + ParamNames(i) + QStringLiteral(": ") + ParamTypes(i);
}

QString TProperty::ResultType() const
{
    const rtti::MethodType* m = rtti::asMethodType(PropType());
    return m && m->methodKind() != rtti::MethodKind::Procedure ? m->resultTypeName() : QString();
}

// An event with one plain parameter gives "procedure (Sender: TObject) of object;". Without
// parameters the parentheses are left out.
QString TProperty::MethodDeclaration() const
{
    const bool procedure = MethodKind() == rtti::MethodKind::Procedure;
    QString r = procedure ? QStringLiteral("procedure") : QStringLiteral("function");
    if (ParamCount() > 0) {
        QStringList params;
        for (int i = 0; i < ParamCount(); ++i)
            params << Parameters(i);
        r += QStringLiteral(" (") + params.join(QStringLiteral("; ")) + u')';
    }
    if (!procedure)
        r += QStringLiteral(": ") + ResultType();
    return r + QStringLiteral(" of object;");
}

// --- Values

int64_t TProperty::ordinalValue()
{
    // An entry that is not bound or cannot be read gives 0, so 0 alone does not prove that a value
    // was read.
    if (!FPropInfo || !FInstance || !FPropInfo->isReadable())
        return 0;
    return FPropInfo->getValue(FInstance).asOrdinal();
}

void TProperty::setOrdinalValue(int64_t v)
{
    if (FPropInfo && FInstance && FPropInfo->isWritable())
        FPropInfo->setValue(FInstance, rtti::Value::fromOrdinal(FPropInfo->type(), v));
}

Variant TProperty::variantValue()
{
    // The type test must come before the cast below, which takes the raw data as a Variant.
    if (!FPropInfo || !FInstance || !FPropInfo->isReadable() || FPropInfo->type() != variantType())
        return Variant();
    const rtti::Value v = FPropInfo->getValue(FInstance);
    return v.data() ? *static_cast<const Variant*>(v.data()) : Variant();
}

void TProperty::setVariantValue(const Variant& v)
{
    if (FPropInfo && FInstance && FPropInfo->isWritable() && FPropInfo->type() == variantType())
        FPropInfo->setValue(FInstance, rtti::Value::fromRaw(variantType(), &v));
}

QString TProperty::textOf()
{
    // A custom property without a read procedure reads as empty text.
    if (FPropData)
        return FPropData->GetProc() ? FPropData->GetProc()(FInstance, this) : QString();
    if (IsSetElement())
        return AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    if (IsVariantType())
        return VariantTypeName(OwnerProperty()->variantValue().baseType());
    if (!FPropInfo || !FInstance || !FPropInfo->isReadable())
        return QString();
    const rtti::TypeInfo* type = FPropInfo->type();
    switch (type->kind()) {
    case rtti::tkInteger: {
        const int64_t v = ordinalValue();
        // With 15 names, values 0 to 14 read as names; any other number is shown as digits.
        if (isModalResult(type) && v >= 0 && v < int64_t(std::size(kModalResults)))
            return QString::fromLatin1(kModalResults[v]);
        return QString::number(v);
    }
    case rtti::tkInt64:
        return QString::number(ordinalValue());
    case rtti::tkChar: case rtti::tkWChar:
        return QString(QChar(char16_t(ordinalValue())));
    case rtti::tkEnumeration:
        return Names(ordinalValue());
    case rtti::tkFloat: {
        const double v = FPropInfo->getValue(FInstance).asExtended();
        // Zero reads as empty text for dates and times, and setText turns blank text back into 0,
        // so the two directions agree.
        if (type == rtti::dateTimeType())
            return v == 0 ? QString() : rtl::DateTimeToStr(v);
        if (type == rtti::dateType())
            return v == 0 ? QString() : rtl::DateToStr(v);
        if (type == rtti::timeType())
            return v == 0 ? QString() : rtl::TimeToStr(v);
        return rtl::FloatToStr(v);
    }
    case rtti::tkString: case rtti::tkLString: case rtti::tkWString: case rtti::tkUString:
        return FPropInfo->getValue(FInstance).asString();
    case rtti::tkSet:
        return setTextOf(setElementType(type), uint64_t(ordinalValue()));
    case rtti::tkClass:
        return objectText(FPropInfo->getValue(FInstance).asObject());
    case rtti::tkVariant: {
        const Variant v = variantValue();
        return v.isNull() ? QString() : VariantToString(v);
    }
    // Gives the name of the root script's routine; a handler from elsewhere reads as empty text.
    case rtti::tkMethod:
        return routineOfHandler(FRoot, rtti::methodOf(FPropInfo->getValue(FInstance)));
    default:
        return QString();
    }
}

// A component reads as its name, any other object as its address.
QString TProperty::objectText(const TObject* object) const
{
    if (const TComponent* c = asComponent(const_cast<TObject*>(object)))
        return c->Name();
    // The decimal address, or "0" for nil; objectOfText accepts both.
    return object ? QString::number(object->address()) : QStringLiteral("0");
}

// A menu-item entry other than WindowMenu names no object; a component
// entry names the root's component of that name; any other entry an
// object by its address.
TObject* TProperty::objectOfText(const QString& text) const
{
    const TClass cls = PropClassType();
    const QString t = text.trimmed();
    if (isMenuItemClass(cls) && Name().compare(QLatin1String("WINDOWMENU"), Qt::CaseInsensitive) != 0)
        return nullptr;
    if (isComponentClass(cls)) {
        TComponent* root = asComponent(FRoot);
        // A name the root does not know gives nullptr, not an error, so writing it clears the
        // property. A component found under that name must still fit the class.
        TObject* found = root ? root->FindComponent(t) : nullptr;
        checkFits(found, cls);
        return found;
    }
    return t.isEmpty() ? nullptr : objectAt(rtl::StrToInt64(t), cls);
}

QString TProperty::GetStringValue() { return textOf(); }

// Errors leave here as they were raised. SetStringValue gives them the common message prefix,
// while SetAsInteger, SetAsVariant and SetAsObject call this method directly and pass them on
// unchanged.
void TProperty::setText(const QString& value)
{
    if (FPropData) {
        if (FPropData->SetProc())
            FPropData->SetProc()(FInstance, this, value);
        return;
    }
    if (IsSetElement()) {
        // Any text other than "False", in whatever case, switches the element on.
        SetAsBoolean(value.compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0);
        return;
    }
    if (IsVariantType()) {
        for (const NamedCode& c : kVariantTypes)
            if (rtti::sameName(QString::fromLatin1(c.name), value)) {
                TProperty* owner = OwnerProperty();
                // Converted, never reinterpreted.
                owner->setVariantValue(owner->variantValue().asType(uint16_t(c.code)));
                return;
            }
        // Reached when the text matches no name in the table; the variant has not been touched.
        invalidValue();
    }
    // Writing to a property that is read-only or not bound is ignored without an error.
    if (!FPropInfo || !FInstance || !FPropInfo->isWritable())
        return;
    const rtti::TypeInfo* type = FPropInfo->type();
    switch (type->kind()) {
    case rtti::tkInteger:
        // Names are tried first and numbers after that, so "mrCancel" and "2" both store 2.
        if (isModalResult(type))
            for (size_t i = 0; i < std::size(kModalResults); ++i)
                if (rtti::sameName(QString::fromLatin1(kModalResults[i]), value)) {
                    setOrdinalValue(int64_t(i));
                    return;
                }
        setOrdinalValue(rtl::StrToInt(value));
        break;
    case rtti::tkInt64:
        setOrdinalValue(rtl::StrToInt64(value));
        break;
    case rtti::tkChar: case rtti::tkWChar:
        // Takes the first UTF-16 unit and ignores the rest; empty text stores character 0.
        setOrdinalValue(value.isEmpty() ? 0 : value.at(0).unicode());
        break;
    case rtti::tkEnumeration: {
        const int64_t o = type->asEnum() ? type->asEnum()->ordinalOf(value) : -1;
        if (o < 0)
            invalidValue();
        setOrdinalValue(o);
        break;
    }
    case rtti::tkFloat: {
        // A date keeps its whole days and a time its fraction, so 1.25 becomes 1 for a date and
        // 0.25 for a time.
        double v = 0;
        if (type == rtti::dateTimeType())
            v = value.trimmed().isEmpty() ? 0 : rtl::StrToDateTime(value);
        else if (type == rtti::dateType())
            v = value.trimmed().isEmpty() ? 0 : std::trunc(rtl::StrToDate(value));
        else if (type == rtti::timeType())
            v = value.trimmed().isEmpty() ? 0 : rtl::StrToTime(value) - std::trunc(rtl::StrToTime(value));
        else
            v = rtl::StrToFloat(value);
        FPropInfo->setValue(FInstance, rtti::Value::fromFloat(type, v));
        break;
    }
    case rtti::tkString: case rtti::tkLString: case rtti::tkWString: case rtti::tkUString:
        FPropInfo->setValue(FInstance, rtti::Value::fromString(type, value));
        break;
    case rtti::tkSet:
        // The text replaces the whole set; elements that it does not name are switched off.
        setOrdinalValue(int64_t(setMask(setElementType(type), value)));
        break;
    case rtti::tkClass:
        FPropInfo->setValue(FInstance, rtti::Value::fromObject(objectOfText(value), type->asClass()));
        break;
    case rtti::tkMethod:
        // Blank text becomes the empty name, which removes the handler.
        bindRoutine(FRoot, FInstance, FPropInfo, value.trimmed());
        break;
    case rtti::tkVariant:
        // The text is stored as a string whatever the variant held before, so "12" does not become
        // a number. The type entry below the variant can convert it afterwards.
        setVariantValue(Variant::fromString(value, varOleStr));
        break;
    default:
        break;
    }
}

void TProperty::SetStringValue(const QString& value)
{
    try {
        setText(value);
    } catch (const EPropertyException&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw EPropertyException(QStringLiteral("Invalid property value. ") + e.message());
    }
}

void TProperty::SetAsString(const QString& v)
{
    // Writing the text already shown does nothing, so the property's setter and its side effects
    // do not run.
    if (v != GetStringValue())
        SetStringValue(v);
}

QString TProperty::DisplayValue()
{
    if (TypeKind() != rtti::tkClass || Custom())
        return GetStringValue();
    TObject* object = AsObject();
    if (!object)
        return QString();
    // Must come before the component test, or a menu item that is a component would show its name
    // instead.
    if (isMenuItemClass(object->ClassType()))
        return QStringLiteral("(Menu)");
    if (const TComponent* c = asComponent(object))
        return c->Name();
    return u'(' + object->ClassName() + u')';
}

void TProperty::ValuesList(QStringList& values)
{
    values.clear();
    if (IsVariantType()) {
        for (const NamedCode& c : kVariantTypes)
            values << QString::fromLatin1(c.name);
        return;
    }
    const rtti::TypeInfo* type = PropType();
    if (isModalResult(type)) {
        for (const char* name : kModalResults)
            values << QString::fromLatin1(name);
        return;
    }
    // Listed in ordinal order, so for an enumeration starting at 0 the position in the list equals
    // the value.
    if (const rtti::EnumType* e = type ? type->asEnum() : nullptr)
        for (int64_t o = e->minValue(); o <= e->maxValue(); ++o)
            values << e->nameOf(o);
    // Offers the root's named components that fit the property's class. Unnamed ones are left out
    // because objectOfText could not find them again.
    if (TypeKind() == rtti::tkClass)
        if (const TComponent* root = asComponent(FRoot))
            for (int i = 0; i < root->ComponentCount(); ++i)
                if (TComponent* c = root->Components(i); !c->Name().isEmpty() && IsCompatibleObject(c))
                    values << c->Name();
}

// --- Typed values

int64_t TProperty::AsInteger()
{
    // A custom property has only its text, so the number is parsed from it: set text becomes a
    // mask, other text must be an integer.
    if (FPropData) {
        const QString text = textOf();
        if (const rtti::OrdinalType* element = setElementType(PropType()))
            return int64_t(setMask(element, text));
        return rtl::StrToInt64(text);
    }
    if (IsSetElement())
        return AsBoolean() ? 1 : 0;
    const rtti::TypeKind k = TypeKind();
    if (isOrdinalKind(k))
        return ordinalValue();
    if (k == rtti::tkClass)
        return AsObject() ? AsObject()->address() : 0;
    return 0;
}

void TProperty::SetAsInteger(int64_t v)
{
    // The way back from AsInteger: the number is turned into text, a mask into "[a,c]" form, and
    // handed to the custom write procedure.
    if (FPropData) {
        if (const rtti::OrdinalType* element = setElementType(PropType()))
            setText(setTextOf(element, uint64_t(v)));
        else
            setText(QString::number(v));
        return;
    }
    if (IsSetElement()) {
        SetAsBoolean(v != 0);
        return;
    }
    // For a class entry the number is an address. objectAt refuses it unless a live object of a
    // fitting class is there, and 0 assigns nil.
    const rtti::TypeKind k = TypeKind();
    if (isOrdinalKind(k))
        setOrdinalValue(v);
    else if (k == rtti::tkClass)
        SetAsObject(objectAt(v, PropClassType()));
}

QChar TProperty::AsChar()
{
    const rtti::TypeKind k = TypeKind();
    return k == rtti::tkChar || k == rtti::tkWChar ? QChar(char16_t(ordinalValue())) : QChar();
}

void TProperty::SetAsChar(QChar v)
{
    const rtti::TypeKind k = TypeKind();
    if (k == rtti::tkChar || k == rtti::tkWChar)
        setOrdinalValue(v.unicode());
}

bool TProperty::AsBoolean()
{
    // Tests the element's bit in the owner's mask: with mask 16, ordinal 4 gives (16 >> 4) & 1 =
    // 1. Going through the owner's AsInteger makes this work for custom sets too.
    if (IsSetElement())
        return (uint64_t(OwnerProperty()->AsInteger()) >> elementOrdinal()) & 1u;
    return isOrdinalKind(TypeKind()) && !Custom() ? ordinalValue() != 0 : false;
}

void TProperty::SetAsBoolean(bool v)
{
    if (IsSetElement()) {
        TProperty* owner = OwnerProperty();
        // The owner's whole mask is read, changed and written back. From mask 5, switching ordinal
        // 1 on gives 5 | 2 = 7, and switching ordinal 0 off gives 4. Each change thus runs the
        // owner's setter with the complete set.
        uint64_t mask = uint64_t(owner->AsInteger());
        const uint64_t bit = uint64_t(1) << elementOrdinal();
        mask = v ? (mask | bit) : (mask & ~bit);
        owner->SetAsInteger(int64_t(mask));
        return;
    }
    if (isOrdinalKind(TypeKind()) && !Custom())
        setOrdinalValue(v ? 1 : 0);
}

double TProperty::AsFloat()
{
    if (TypeKind() != rtti::tkFloat || Custom() || !FPropInfo || !FInstance)
        return 0;
    return FPropInfo->getValue(FInstance).asExtended();
}

void TProperty::SetAsFloat(double v)
{
    if (TypeKind() == rtti::tkFloat && !Custom() && FPropInfo && FInstance && FPropInfo->isWritable())
        FPropInfo->setValue(FInstance, rtti::Value::fromFloat(FPropInfo->type(), v));
}

// The whole part of the value counts days and the fraction is the time of day, so 2.75 has date 2
// and time 0.75.
double TProperty::AsDate() { return std::trunc(AsFloat()); }

// Replaces the whole value, so a time of day stored before is lost. SetAsTime drops the days in
// the same way.
void TProperty::SetAsDate(double v) { SetAsFloat(std::trunc(v)); }

double TProperty::AsTime()
{
    const double v = AsFloat();
    return v - std::trunc(v);
}

void TProperty::SetAsTime(double v) { SetAsFloat(v - std::trunc(v)); }

Variant TProperty::AsVariant()
{
    if (Custom() || IsVariantType())
        return Variant(GetStringValue());
    if (IsSetElement())
        return Variant(AsBoolean());
    const rtti::TypeInfo* type = PropType();
    switch (TypeKind()) {
    case rtti::tkEnumeration:
        // A boolean becomes a boolean variant; other enumerations give their ordinal and sets
        // their mask.
        if (type->asEnum() && type->asEnum()->isBoolean())
            return Variant(ordinalValue() != 0);
        return Variant::fromInt64(ordinalValue());
    case rtti::tkInteger: case rtti::tkInt64: case rtti::tkSet:
        return Variant::fromInt64(ordinalValue());
    case rtti::tkChar: case rtti::tkWChar:
        return Variant(QString(AsChar()));
    case rtti::tkFloat:
        return Variant(AsFloat());
    case rtti::tkString: case rtti::tkLString: case rtti::tkWString: case rtti::tkUString:
        return Variant(GetStringValue());
    case rtti::tkClass:
        return ObjectToVariant(AsObject());
    case rtti::tkVariant:
        return variantValue();
    default:
        // Events and unknown kinds have no variant form and give Null.
        return Variant::null();
    }
}

void TProperty::SetAsVariant(const Variant& value)
{
    // A variant that refers to another one is followed first, so the tests below see the actual
    // value.
    const Variant& v = value.deref();
    const rtti::TypeKind k = TypeKind();
    // Must come before the string test, so that a variant property receives the value with its own
    // type instead of passing through text.
    if (k == rtti::tkVariant && !Custom()) {
        setVariantValue(v);
        return;
    }
    // A string is parsed as in setText, so "mrOk" or "[a,b]" works for properties whose stored
    // value is a number.
    if (v.isString() || Custom() || IsVariantType()) {
        setText(VariantToString(v));
        return;
    }
    if (IsSetElement()) {
        SetAsBoolean(VariantToBoolean(v));
        return;
    }
    if (FPropInfo && FInstance && FPropInfo->isWritable())
        FPropInfo->setValue(FInstance, ScrPrepareValue(FPropInfo->type(), v));
}

TObject* TProperty::AsObject()
{
    // A custom property gives its object by way of its text, a component's name or an address.
    if (Custom())
        return objectOfText(textOf());
    if (TypeKind() != rtti::tkClass || !FPropInfo || !FInstance || !FPropInfo->isReadable())
        return nullptr;
    return FPropInfo->getValue(FInstance).asObject();
}

void TProperty::SetAsObject(TObject* v)
{
    // Nil is accepted. On an entry that is not of a class type any object is refused, because
    // there is no class for it to fit.
    if (v && !IsCompatibleObject(v))
        rtti::detail::raiseInvalidCast();
    if (Custom()) {
        setText(objectText(v));
        return;
    }
    if (TypeKind() == rtti::tkClass && FPropInfo && FInstance && FPropInfo->isWritable())
        FPropInfo->setValue(FInstance, rtti::Value::fromObject(v, PropClassType()));
}

TMethod TProperty::AsMethod()
{
    if (TypeKind() != rtti::tkMethod || Custom() || !FPropInfo || !FInstance || !FPropInfo->isReadable())
        return TMethod{};
    return rtti::methodOf(FPropInfo->getValue(FInstance));
}

void TProperty::SetAsMethod(const TMethod& v)
{
    // Stores the handler as it is; unlike setText, this looks up no routine and does not ask the
    // event broker to drop earlier bindings.
    if (TypeKind() == rtti::tkMethod && !Custom() && FPropInfo && FInstance && FPropInfo->isWritable())
        FPropInfo->setValue(FInstance, rtti::methodValue(FPropInfo->type(), v));
}

void TProperty::SetEmulatedOff()
{
    // Set elements and variant type entries have no instance and stay as they are. A custom entry
    // gets the info of the property with its name, if the class has one, and keeps its custom
    // data.
    if (!FInstance || FPropInfo)
        return;
    const QString name = Name();
    if (!name.isEmpty())
        FPropInfo = FInstance->ClassType()->findProperty(name);
}

// Takes over what the entry refers to, but not its owner or its sub-list; the children remain
// those built by this entry's own init.
void TProperty::Assign(const TProperty& source)
{
    FRoot = source.FRoot;
    FInstance = source.FInstance;
    FPropInfo = source.FPropInfo;
    FPropData = source.FPropData;
}

// A null object is not compatible, so callers that allow nil test for it first, as SetAsObject
// does.
bool TProperty::IsCompatibleObject(const TObject* object) const
{
    TClass own = PropClassType();
    return own && object && object->ClassType()->inheritsFrom(own);
}

// Asks about the declared class of the property, not about the object it holds at the moment.
bool TProperty::IsType(TClass cls) const
{
    TClass own = PropClassType();
    return own && cls && own->inheritsFrom(cls);
}
