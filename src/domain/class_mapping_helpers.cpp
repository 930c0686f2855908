/*
 * Loads the tables that map class identifiers to entity properties and answers lookups on them.
 * The value-list registry has to be filled first, because loading the item classes asks it which
 * properties have a value list. Each Initialize builds a new registry aside and swaps it in under
 * a lock; readers take a shared pointer to the current one and work on it without the lock. A
 * class mapping accessor finds the mapping for an item or identifier and gives empty answers when
 * it does not fit; its property accessors then read and write items through reflection.
 */
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "domain/models/locale_case.h"
#include "domain/models/program_models.h"
#include "platform/json/json_model.h"
#include "platform/log/logger.h"
#include "platform/orm/manager.h"
#include "platform/rtti/declare.h"
#include "platform/rtti/typeof.h"
#include "platform/variant/variant.h"

using models::localeLower;

// Splits at commas and at blanks, with quotes protecting both: the text a b,"c, d" gives the three
// items a, b and c, d. An empty or blank text gives an empty list.
QStringList ParseCommaText(const QString& text)
{
    // The string list's delimited-text rule with ',' and '"'.
    QStringList items;
    const QChar* p = text.constData();
    const QChar* end = p + text.size();
    // Code 0 is left out of the blanks because it ends the text, as the next test shows.
    auto blank = [&](const QChar* q) { return q < end && q->unicode() >= 1 && q->unicode() <= 32; };
    auto atEnd = [&](const QChar* q) { return q >= end || q->unicode() == 0; };
    while (blank(p))
        ++p;
    while (!atEnd(p)) {
        QString item;
        if (*p == u'"') {
            ++p;
            while (!atEnd(p)) {
                if (*p == u'"') {
                    // Inside quotes a doubled quote stands for one quote character. A quote that
                    // is never closed runs to the end of the text.
                    if (p + 1 < end && p[1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    // Steps over the closing quote. Text that follows it directly starts a new
                    // item, so "a"b gives a and b.
                    ++p;
                    break;
                }
                item += *p++;
            }
        } else {
            const QChar* start = p;
            // The item may turn out empty when a comma comes at once: "a,,b" gives a, an empty
            // item and b.
            while (!atEnd(p) && p->unicode() > 32 && *p != u',')
                ++p;
            item = QString(start, p - start);
        }
        items.append(item);
        while (blank(p))
            ++p;
        if (!atEnd(p) && *p == u',') {
            // A comma as the very last character stands for one more empty item, which the outer
            // loop would not reach: "a," gives two items. With a blank after the comma, as in "a,
            // ", this test fails and only a is returned.
            if (atEnd(p + 1))
                items.append(QString());
            // The first step passes the comma itself, the others the blanks behind it.
            do
                ++p;
            while (blank(p));
        }
    }
    return items;
}

// ---------------------------------------------------------------------------

TAreaItemPropertyMappingAccessor::TAreaItemPropertyMappingAccessor(
    const QString& name, bool isValueListManualEntry, const QString& dataType, bool hasValueList,
    const QString& displayGroup, const QString& valueListClassIdentifier, const rtti::Property* rttiProperty,
    bool isReadOnly, bool isExcludeFromHash)
    : TObject(Unlisted{}), FName(name), FIsValueListManualEntry(isValueListManualEntry), FDataType(dataType), FHasValueList(hasValueList),
      FDisplayGroup(displayGroup), FValueListClassIdentifier(valueListClassIdentifier), FRTTIProperty(rttiProperty),
      FIsReadOnly(isReadOnly), FIsExcludeFromHash(isExcludeFromHash)
{
}

rtti::Value TAreaItemPropertyMappingAccessor::GetValue(TObject* item) const
{
    // The item has to be of the class in which the property was looked up at load time; nothing
    // here checks that.
    return FRTTIProperty->getValue(item);
}

void TAreaItemPropertyMappingAccessor::SetValue(TObject* item, const rtti::Value& value) const
{
    FRTTIProperty->setValue(item, value);
}

void TAreaItemPropertyMappingAccessor::SetValue(TObject* item, const Variant& value) const
{
    try {
        // FDataType comes from the reflected type's name or qualified name, so it is compared in
        // lower case against both kinds of spelling.
        const QString type = localeLower(FDataType);
        rtti::Value v;
        // The plain types convert whatever arrives. The nullable ones further down test for null
        // first and then store an empty Nullable, so null stays distinct from 0, false or an empty
        // text. An operating schedule is handled as a nullable double.
        if (type == u"string")
            v = rtti::Value(value.toString());
        else if (type == u"integer")
            v = rtti::Value(value.toInt32());
        else if (type == u"double")
            v = rtti::Value(value.toDouble());
        else if (type == u"boolean")
            v = rtti::Value(value.toBool());
        else if (type == u"date")
            v = rtti::Value::fromFloat(rtti::dateTimeType(), value.toDateTime());
        else if (type == u"nullable<system.integer>")
            v = rtti::Value::from(value.isNull() ? Nullable<int>() : Nullable<int>(value.toInt32()));
        else if (type == u"nullable<system.double>" || type == u"operatingschedule")
            v = rtti::Value::from(value.isNull() ? Nullable<double>() : Nullable<double>(value.toDouble()));
        else if (type == u"nullable<system.boolean>")
            v = rtti::Value::from(value.isNull() ? Nullable<bool>() : Nullable<bool>(value.toBool()));
        else if (type == u"nullable<system.string>")
            v = rtti::Value::from(value.isNull() ? Nullable<QString>() : Nullable<QString>(value.toString()));
        // Inside the try block, so that an Exception raised by the property write is swallowed
        // just like a failed conversion.
        FRTTIProperty->setValue(item, v);
    } catch (const Exception&) {
        // A value that does not convert leaves the column as the write left it.
    }
}

QStringList TAreaItemPropertyMappingAccessor::GetValueListStrings(const TIBF_Program* _program,
                                                                  bool& isManualEntries) const
{
    // Set before anything else, so that the mapping's own flag holds when there is no value list
    // or the program does not override it.
    isManualEntries = FIsValueListManualEntry;
    if (!FHasValueList)
        return QStringList();
    return GetProgramValueListStrings(_program, FValueListClassIdentifier, isManualEntries);
}

// Looks up what a program says about one value list: the manual-entry flag and the values. The
// flag is written only when an override entry matches, so the caller sets it to its default
// beforehand. Without a program, or without a matching entry, the list is empty.
QStringList GetProgramValueListStrings(const TIBF_Program* program, const QString& valueListClassIdentifier,
                                       bool& isManualEntries)
{
    QStringList result;
    if (!program)
        return result;
    if (!program->ValueListOverrideManualEntries().isEmpty()) {
        // The caller owns the model made from the JSON text, hence the unique_ptr; the result may
        // be null and is tested before use.
        std::unique_ptr<TCDEModel_ValueListOverrideManualEntries> overrides(
            json::JsonToNew<TCDEModel_ValueListOverrideManualEntries>(program->ValueListOverrideManualEntries()));
        if (overrides)
            for (const TCDEModel_ValueListOverrideManualEntry* e : overrides->items)
                if (e && e->ValueListTypeName == valueListClassIdentifier) {
                    // The first matching entry wins, and names are compared with their case.
                    isManualEntries = e->value;
                    break;
                }
    }
    // Independent of the step above: a program may override the flag without giving values, or
    // give values without touching the flag.
    if (!program->ValueListValues().isEmpty()) {
        std::unique_ptr<TCDEModel_ValueListValues> values(
            json::JsonToNew<TCDEModel_ValueListValues>(program->ValueListValues()));
        if (values)
            for (const TCDEModel_ValueListValue* e : values->items)
                if (e && e->ValueListTypeName == valueListClassIdentifier) {
                    // Copied out, because the model is deleted at the end of this block.
                    result = e->Values;
                    break;
                }
    }
    return result;
}

// ---------------------------------------------------------------------------

rtti::Value TValueListClassMapping::GetValue(TIBF_ValueList* item) const
{
    return FRTTIProperty->getValue(item);
}

void TValueListClassMapping::SetValue(TIBF_ValueList* item, const rtti::Value& value) const
{
    FRTTIProperty->setValue(item, value);
}

namespace {
bool isSupported(const QStringList& supported, const QString& dataType)
{
    // Case is ignored, so a stored "Int32" matches the supported "int32".
    const QString lower = localeLower(dataType);
    for (const QString& s : supported)
        if (localeLower(s) == lower)
            return true;
    return false;
}

// Duplicates are reported but do not stop the load; the callers then skip the later mapping.
void logDuplicate(const char* registry, const QString& identifier)
{
    vornlog::GlobalLogger().Add(vornlog::etWarning,
                                QStringLiteral("%1: duplicate class identifier \"%2\"; the first mapping is kept")
                                    .arg(QString::fromLatin1(registry), identifier));
}
} // namespace

// Starts with an empty registry instead of a null pointer, so lookups made before Initialize find
// nothing but still work.
TValueListClassMappings::TValueListClassMappings()
    : TObject(Unlisted{}), m_registry(std::make_shared<Registry>()),
      supportedDataTypes{QStringLiteral("string"), QStringLiteral("double"), QStringLiteral("int32")}
{
}

// The lock covers only the copy of the pointer. The caller's copy keeps that registry alive, so a
// later Initialize cannot pull it away in the middle of a lookup.
std::shared_ptr<const TValueListClassMappings::Registry> TValueListClassMappings::current() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_registry;
}

void TValueListClassMappings::Initialize(orm::ObjectManager& om)
{
    // Filled aside: if the database query throws, the registry in use stays as it was.
    auto next = std::make_shared<Registry>();
    const TClass valueList = TIBF_ValueList::StaticClass();
    for (TIBF_ValueListMapping* row : om.findAll<TIBF_ValueListMapping>()) {
        // A row whose column is no property of the value-list entity is left out, since there
        // would be nothing to read or write.
        const rtti::Property* p = valueList->findProperty(row->ColumnName());
        if (!p)
            continue;
        // The stored type is kept as written when it is supported; an empty or unsupported one
        // gives way to the property's own qualified type name.
        const QString dataType = row->DataType().isEmpty() || !isSupported(supportedDataTypes, row->DataType())
                                     ? p->type()->qualifiedName()
                                     : row->DataType();
        // Identifiers are compared with their case here, unlike those of the item classes below.
        if (next->byKey.contains(row->ClassIdentifier())) {
            logDuplicate("Value lists", row->ClassIdentifier());
            continue;
        }
        // The list keeps the order of the rows and grows together with the map, so each key in it
        // can be found there.
        next->keys.append(row->ClassIdentifier());
        next->byKey.insert(row->ClassIdentifier(),
                           std::make_shared<TValueListClassMapping>(row->ClassIdentifier(), p, dataType));
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_registry = std::move(next);
}

bool TValueListClassMappings::GetHasMapping(const QString& index) const
{
    // An empty identifier means that no value list was named, so it is answered before any lookup.
    return !index.isEmpty() && current()->byKey.contains(index);
}

std::shared_ptr<const TValueListClassMapping> TValueListClassMappings::GetMapping(const QString& index) const
{
    // Null when the identifier is unknown. The mapping is shared, so the caller may hold it beyond
    // a reload.
    return current()->byKey.value(index);
}

QStringList TValueListClassMappings::GetMappings() const
{
    return current()->keys;
}

// ---------------------------------------------------------------------------

TAreaItemClassMappings::TAreaItemClassMappings()
    : TObject(Unlisted{}), m_registry(std::make_shared<Registry>()),
      supportedDataTypes{QStringLiteral("string"), QStringLiteral("double"),  QStringLiteral("int32"),
                         QStringLiteral("boolean"), QStringLiteral("date"), QStringLiteral("OperatingSchedule")}
{
}

std::shared_ptr<const TAreaItemClassMappings::Registry> TAreaItemClassMappings::current() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_registry;
}

// Takes the registry as an argument, so that a caller can make several lookups in the same one.
// The key has to be in lower case already, as the registry stores it.
MappingRef TAreaItemClassMappings::refTo(const std::shared_ptr<const Registry>& r, const QString& key)
{
    auto it = r->byKey.constFind(key);
    if (it == r->byKey.constEnd())
        return MappingRef();
    // The mapping keeps its whole registry alive.
    return MappingRef(r, it.value().get());
}

void TAreaItemClassMappings::Initialize(orm::ObjectManager& om)
{
    // GlobalValueListClassMappings has to be initialized before this call, or none of the
    // properties gets a value list.
    Initialize(om, GlobalValueListClassMappings());
}

void TAreaItemClassMappings::Initialize(orm::ObjectManager& om, const TValueListClassMappings& valueLists)
{
    auto next = std::make_shared<Registry>();
    auto add = [&](std::shared_ptr<TAreaItemClassMapping> m) {
        // Keyed in lower case: "Wall" and "WALL" are the same class, and the one added first
        // stays.
        const QString key = localeLower(m->FClassIdentifier);
        if (next->byKey.contains(key)) {
            logDuplicate("Item classes", m->FClassIdentifier);
            return;
        }
        next->keys.append(key);
        next->byKey.insert(key, std::move(m));
    };
    // Added ahead of the database rows, so these identifiers win over rows of the same name. They
    // have a target but no properties.
    const std::pair<const char*, const char*> builtIns[] = {{"DefaultClientInfoMapping", "IBF_ClientInfo"},
                                                          {"DefaultBuildingInfoMapping", "IBF_BuildingInfo"}};
    for (const auto& [identifier, target] : builtIns) {
        auto m = std::make_shared<TAreaItemClassMapping>();
        m->FMappingModule = QStringLiteral("Default");
        m->FClassIdentifier = QString::fromLatin1(identifier);
        m->FTargetType = QString::fromLatin1(target);
        add(std::move(m));
    }

    // This table and the next run in parallel: one index picks both the name and the class. A new
    // target needs an entry at the same place in both and a higher bound in the search loop below.
    const QString targets[] = {QStringLiteral("IBF_AreaItem"), QStringLiteral("IBF_ClientInfo"),
                               QStringLiteral("IBF_BuildingInfo"), QStringLiteral("IBF_ProjectInfo")};
    const TClass targetClasses[] = {TIBF_AreaItem::StaticClass(), TIBF_ClientInfo::StaticClass(),
                                    TIBF_BuildingInfo::StaticClass(), TIBF_ProjectInfo::StaticClass()};
    for (TIBF_AreaItemClassMappingModule* module : om.findAll<TIBF_AreaItemClassMappingModule>()) {
        for (TIBF_AreaItemClassMapping* row : *module->ClassMappings()) {
            const QString stored = row->TargetType().valueOrDefault();
            // An empty target type means index 0, the area item, and skips the search. Other texts
            // start at -1 and have to match exactly: "IBF_ProjectInfo" ends at 3, an unknown name
            // stays at -1 and the row is dropped.
            int target = stored.isEmpty() ? 0 : -1;
            for (int i = 0; i < 4 && target < 0; ++i)
                if (stored == targets[i])
                    target = i;
            if (target < 0)
                continue;
            auto m = std::make_shared<TAreaItemClassMapping>();
            m->FIsControl = row->IsControl();
            m->FControllableClassIdentifiers = row->ControllableClassIdentifiers().valueOrDefault();
            m->FMappingModule = module->MappingModule();
            m->FDisplayGroups = ParseCommaText(row->DisplayGroups());
            m->FClassIdentifier = row->ClassIdentifier();
            // Taken from the table instead of the row, so a row without a target type is stored as
            // "IBF_AreaItem".
            m->FTargetType = targets[target];
            for (TIBF_MappingProperty* prop : *row->Properties()) {
                // The column is looked up in the target's class, so the same name may be valid for
                // one target and skipped for another.
                const rtti::Property* p = targetClasses[target]->findProperty(prop->ColumnName());
                if (!p)
                    continue;
                // Only decides which name of the property's type the accessor gets below: a
                // supported or empty text leads to the short name, any other to the qualified one.
                // The stored text itself is not passed on.
                const QString dataType = isSupported(supportedDataTypes, prop->DataType()) ? QString()
                                                                                            : prop->DataType();
                // True only for lists that are already in the value-list registry at this moment.
                const bool hasValueList = valueLists.GetHasMapping(prop->ValueListClassType());
                const bool readOnly = prop->IsReadOnly().valueOrDefault();
                const bool noHash = prop->IsExcludeFromHash().valueOrDefault();
                // A property gets at most one accessor per class. When a second row names the same
                // column, it overwrites the settings of the first accessor, which keeps its
                // position and data type; the later name then applies.
                TAreaItemPropertyMappingAccessor* existing = nullptr;
                for (const auto& a : m->FProperties)
                    if (a->FRTTIProperty == p) {
                        existing = a.get();
                        break;
                    }
                if (existing) {
                    existing->FName = prop->Name();
                    existing->FIsValueListManualEntry = prop->AllowManualVLEntries();
                    existing->FHasValueList = hasValueList;
                    existing->FValueListClassIdentifier = prop->ValueListClassType();
                    existing->FDisplayGroup = prop->DisplayGroup();
                    existing->FIsReadOnly = readOnly;
                    existing->FIsExcludeFromHash = noHash;
                    continue;
                }
                // The mapping owns its accessors, so plain pointers to them are valid only while a
                // reference to the mapping is held.
                m->FProperties.push_back(std::make_unique<TAreaItemPropertyMappingAccessor>(
                    prop->Name(), prop->AllowManualVLEntries(),
                    dataType.isEmpty() ? p->type()->name() : p->type()->qualifiedName(), hasValueList,
                    prop->DisplayGroup(), prop->ValueListClassType(), p, readOnly, noHash));
            }
            // Added once its properties are complete. If the identifier is a duplicate, the
            // mapping is dropped together with them.
            add(std::move(m));
        }
    }
    // Only the swap is locked, so readers are not held up while the database is read.
    std::lock_guard<std::mutex> lock(m_lock);
    m_registry = std::move(next);
}

MappingRef TAreaItemClassMappings::GetMapping(const QString& index) const
{
    if (index.isEmpty())
        return MappingRef();
    // Lowered to match the stored keys, so callers may use any case.
    return refTo(current(), localeLower(index));
}

QStringList TAreaItemClassMappings::GetMappings() const
{
    // These are the lower-case keys, not the stored spelling, with the built-in mappings first.
    return current()->keys;
}

QStringList TAreaItemClassMappings::GetModuleNames() const
{
    // One registry for the whole method: the keys and the map belong together even if Initialize
    // swaps in a new one meanwhile.
    const auto r = current();
    QStringList names;
    for (const QString& key : r->keys) {
        const auto& m = r->byKey.value(key);
        // Only modules with area items are listed. The built-in mappings target other entities, so
        // "Default" appears only if an area item class uses it too.
        if (m->TargetType() != u"IBF_AreaItem")
            continue;
        bool seen = false;
        // Names that differ only in case count as one module, and the spelling met first is
        // returned.
        for (const QString& n : names)
            seen = seen || n.compare(m->MappingModul(), Qt::CaseInsensitive) == 0;
        if (!seen)
            names.append(m->MappingModul());
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

// Unlike GetModuleNames, this does not filter by target, so "Default" yields the built-in mappings
// as well. Returns lower-case keys in load order, or an empty list for an unknown module.
QStringList TAreaItemClassMappings::GetListOfClassIdentifiersInModule(const QString& moduleName) const
{
    const auto r = current();
    const QString wanted = localeLower(moduleName);
    QStringList keys;
    for (const QString& key : r->keys)
        if (localeLower(r->byKey.value(key)->MappingModul()) == wanted)
            keys.append(key);
    return keys;
}

QStringList TAreaItemClassMappings::GetListOfClassIdentifiersInSameModule(const QString& classIdentifier) const
{
    const auto r = current();
    // Looked up in the same registry that is searched below, not through GetMapping, which could
    // see a newer one.
    const MappingRef m = classIdentifier.isEmpty() ? MappingRef() : refTo(r, localeLower(classIdentifier));
    if (!m)
        return QStringList();
    const QString wanted = localeLower(m->MappingModul());
    QStringList keys;
    // The given class is part of the result, as it belongs to its own module.
    for (const QString& key : r->keys)
        if (localeLower(r->byKey.value(key)->MappingModul()) == wanted)
            keys.append(key);
    return keys;
}

// ---------------------------------------------------------------------------

TAreaItemClassMappingAccessor::TAreaItemClassMappingAccessor(const TBOBaseObject* item) : TObject(Unlisted{})
{
    if (!item)
        return;
    FMapping = GlobalAreaItemClassMappings().GetMapping(item->GetClassIdentifier());
    // The item's class has to be "T" plus the target type: a mapping for "IBF_AreaItem" fits a
    // "TIBF_AreaItem". On a mismatch FMapping stays set but the accessor counts as invalid, which
    // stops the methods below from using properties of another class.
    FIsMappingValid = FMapping && QStringLiteral("T") + FMapping->TargetType() == item->ClassName();
}

TAreaItemClassMappingAccessor::TAreaItemClassMappingAccessor(const QString& classIdentifier)
    : TObject(Unlisted{}), FMapping(GlobalAreaItemClassMappings().GetMapping(classIdentifier))
{
    // There is no item to compare with here, so finding the mapping is enough.
    FIsMappingValid = FMapping != nullptr;
}

int TAreaItemClassMappingAccessor::PropertyCount() const
{
    // Zero for an invalid mapping, so a loop over the count simply does nothing.
    return FIsMappingValid ? static_cast<int>(FMapping->Properties().size()) : 0;
}

const TAreaItemPropertyMappingAccessor* TAreaItemClassMappingAccessor::GetPropertyAccessor(int index) const
{
    // Checked before the range: an invalid mapping returns nullptr for any index, and only a valid
    // one raises the exception.
    if (!FIsMappingValid)
        return nullptr;
    if (index < 0 || index >= PropertyCount())
        throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
    // The pointer belongs to the mapping, so it must not be deleted or kept beyond the last
    // reference to the mapping.
    return FMapping->Properties()[index].get();
}

const TAreaItemPropertyMappingAccessor*
TAreaItemClassMappingAccessor::GetPropertyAccessorByString(const QString& index) const
{
    // Callers cannot tell an invalid mapping from an unknown name: both give nullptr.
    if (!FIsMappingValid)
        return nullptr;
    const QString wanted = localeLower(index);
    for (const auto& a : FMapping->Properties())
        if (localeLower(a->Name()) == wanted)
            return a.get();
    return nullptr;
}

const TAreaItemPropertyMappingAccessor*
TAreaItemClassMappingAccessor::GetPropertyAccessorByRTTIProperty(const rtti::Property* index) const
{
    if (!FIsMappingValid)
        return nullptr;
    // Compared by address. There is at most one hit, because loading keeps a single accessor per
    // property.
    for (const auto& a : FMapping->Properties())
        if (a->RTTIProperty() == index)
            return a.get();
    return nullptr;
}

// Goes from the entity's property name to the name the mapping gives it, the reverse of looking up
// an accessor by name.
QString TAreaItemClassMappingAccessor::GetPropertyNameByColumnName(const QString& index) const
{
    if (!FIsMappingValid)
        return QString();
    const QString wanted = localeLower(index);
    for (const auto& a : FMapping->Properties())
        if (localeLower(a->RTTIProperty()->name()) == wanted)
            return a->Name();
    return QString();
}

// ---------------------------------------------------------------------------

void TTemporaryValueListOverrides::AddOverride(const QString& valueListName, const QStringList& items)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A second override for the same list replaces the first one.
    overrides.insert(valueListName, items);
}

std::optional<QStringList> TTemporaryValueListOverrides::GetOverride(const QString& valueListName) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = overrides.constFind(valueListName);
    // No override is different from an override with an empty list, which is returned as such.
    if (it == overrides.constEnd())
        return std::nullopt;
    return it.value();
}

void TTemporaryValueListOverrides::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    overrides.clear();
}

TValueListClassMappings& GlobalValueListClassMappings()
{
    // Created on first use and empty until Initialize is called on it.
    static TValueListClassMappings registry;
    return registry;
}

TAreaItemClassMappings& GlobalAreaItemClassMappings()
{
    static TAreaItemClassMappings registry;
    return registry;
}

TTemporaryValueListOverrides& GlobalTemporaryValueListOverrides()
{
    static TTemporaryValueListOverrides overrides;
    return overrides;
}

// ---------------------------------------------------------------------------
// The classes as the reflection layer describes them: their fields and
// read-only properties of the layer's types.

// The field F<Name> and its read-only property <Name>.
#define FIELD_PROPERTY(Name)                                                 \
    cls.field("F" #Name, &T::F##Name);                                       \
    cls.property(#Name, &T::Name);

// A template, so it works with whatever builder type the registration below passes in. As a member
// it can name the class's own fields whatever their access.
template<class B>
void TAreaItemPropertyMappingAccessor::describe(B& cls)
{
    using T = TAreaItemPropertyMappingAccessor;
    // Registers the pair "FName" and "Name"; the lines below do the same for their names.
    FIELD_PROPERTY(Name)
    FIELD_PROPERTY(IsValueListManualEntry)
    FIELD_PROPERTY(DataType)
    FIELD_PROPERTY(HasValueList)
    FIELD_PROPERTY(DisplayGroup)
    FIELD_PROPERTY(ValueListClassIdentifier)
    FIELD_PROPERTY(IsReadOnly)
    FIELD_PROPERTY(IsExcludeFromHash)
}

template<class B>
void TAreaItemClassMapping::describe(B& cls)
{
    using T = TAreaItemClassMapping;
    FIELD_PROPERTY(IsControl)
    cls.field("FMappingModule", &T::FMappingModule);
    // Written out by hand because field and property names differ: the macro would look for a
    // member called MappingModule.
    cls.property("MappingModul", &T::MappingModul);
    FIELD_PROPERTY(ClassIdentifier)
    FIELD_PROPERTY(TargetType)
    FIELD_PROPERTY(ControllableClassIdentifiers)
}

template<class B>
void TValueListClassMapping::describe(B& cls)
{
    using T = TValueListClassMapping;
    FIELD_PROPERTY(ClassIdentifier)
    FIELD_PROPERTY(DataType)
}

template<class B>
void TAreaItemClassMappingAccessor::describe(B& cls)
{
    using T = TAreaItemClassMappingAccessor;
    // Also by hand, as FIsMappingValid and IsValidMapping do not share a name; PropertyCount is
    // computed and has no field.
    cls.field("FIsMappingValid", &T::FIsMappingValid);
    cls.property("IsValidMapping", &T::IsValidMapping);
    cls.property("PropertyCount", &T::PropertyCount);
}

#undef FIELD_PROPERTY

// The text names the unit under which the class is registered; the classes below use the same one.
VORN_RTTI_CLASS_UNIT(TAreaItemPropertyMappingAccessor, TObject, "ClassMappingHelpers")
{
    TAreaItemPropertyMappingAccessor::describe(cls);
}
VORN_RTTI_CLASS_UNIT(TAreaItemClassMapping, TObject, "ClassMappingHelpers") { TAreaItemClassMapping::describe(cls); }
VORN_RTTI_CLASS_UNIT(TValueListClassMapping, TObject, "ClassMappingHelpers") { TValueListClassMapping::describe(cls); }
VORN_RTTI_CLASS_UNIT(TAreaItemClassMappingAccessor, TObject, "ClassMappingHelpers")
{
    TAreaItemClassMappingAccessor::describe(cls);
}
// Registered without members, so reflection knows the class but lists none of its fields or
// methods here.
VORN_RTTI_CLASS_UNIT(TValueListClassMappings, TObject, "ClassMappingHelpers") {}
VORN_RTTI_CLASS_UNIT(TAreaItemClassMappings, TObject, "ClassMappingHelpers") {}
VORN_RTTI_CLASS_UNIT(TTemporaryValueListOverrides, TObject, "ClassMappingHelpers")
{
    // Only Clear is registered; overrides are added and read from C++ code.
    cls.method("Clear", &TTemporaryValueListOverrides::Clear);
}

