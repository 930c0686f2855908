#pragma once
// The class-mapping registries: item class identifier to the mapping of its
// named properties onto the storage columns of an entity class, and
// value-list class to the column of the value-list entity holding its
// entries; both rebuilt from the stored mapping rows.
//
// A rebuild makes a complete new registry off to the side and swaps it in
// at once. Lookups hand out shared pointers into the registry they read, so
// a mapping, its accessors and any view stay alive and unchanged while a
// rebuild on another thread replaces the registry.
//
// Every class here is known to the reflection layer and answers the object
// queries of the reflection helper about itself (TReflectionQueries).
#include "domain/reflection_helper.h"
#include "platform/rtti/types.h"
#include <QHash>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Variant;
class TBOBaseObject;
class TIBF_Program;
class TIBF_ValueList;
namespace orm { class ObjectManager; }

// The items of a comma text, split as a string list's CommaText: commas and
// blanks separate, double quotes group (a doubled quote inside is one).
QStringList ParseCommaText(const QString& text);

class TAreaItemPropertyMappingAccessor : public TObject, public TReflectionQueries<TAreaItemPropertyMappingAccessor> {
    VORN_CLASS(TAreaItemPropertyMappingAccessor)
public:
    TAreaItemPropertyMappingAccessor(const QString& name, bool isValueListManualEntry, const QString& dataType,
                                     bool hasValueList, const QString& displayGroup,
                                     const QString& valueListClassIdentifier, const rtti::Property* rttiProperty,
                                     bool isReadOnly, bool isExcludeFromHash);

    const QString& Name() const { return FName; }
    bool IsValueListManualEntry() const { return FIsValueListManualEntry; }
    const QString& DataType() const { return FDataType; }
    bool HasValueList() const { return FHasValueList; }
    const QString& DisplayGroup() const { return FDisplayGroup; }
    const QString& ValueListClassIdentifier() const { return FValueListClassIdentifier; }
    const rtti::Property* RTTIProperty() const { return FRTTIProperty; }
    bool IsReadOnly() const { return FIsReadOnly; }
    bool IsExcludeFromHash() const { return FIsExcludeFromHash; }

    // The storage column's value on item.
    rtti::Value GetValue(TObject* item) const;
    // Converts a script value by DataType and writes it; never fails.
    void SetValue(TObject* item, const Variant& value) const;
    // Writes a typed value unchanged; conversion errors propagate.
    void SetValue(TObject* item, const rtti::Value& value) const;
    // The program's entries of this property's value list.
    QStringList GetValueListStrings(const TIBF_Program* _program, bool& isManualEntries) const;

    // The class's description for the reflection layer.
    template<class B> static void describe(B& cls);

private:
    friend class TAreaItemClassMappings;
    QString FName;
    bool FIsValueListManualEntry;
    QString FDataType;
    bool FHasValueList;
    QString FDisplayGroup;
    QString FValueListClassIdentifier;
    const rtti::Property* FRTTIProperty;
    bool FIsReadOnly;
    bool FIsExcludeFromHash;
};

class TAreaItemClassMapping : public TObject, public TReflectionQueries<TAreaItemClassMapping> {
    VORN_CLASS(TAreaItemClassMapping)
public:
    TAreaItemClassMapping() : TObject(Unlisted{}) {}
    TAreaItemClassMapping(const TAreaItemClassMapping&) = delete;
    TAreaItemClassMapping& operator=(const TAreaItemClassMapping&) = delete;

    const std::vector<std::unique_ptr<TAreaItemPropertyMappingAccessor>>& Properties() const { return FProperties; }
    // The reader of Properties under its other name (in place of the
    // reflection query of that name).
    const std::vector<std::unique_ptr<TAreaItemPropertyMappingAccessor>>& GetProperties() const { return FProperties; }
    bool IsControl() const { return FIsControl; }
    const QString& MappingModul() const { return FMappingModule; }
    const QStringList& DisplayGroups() const { return FDisplayGroups; }
    const QString& ClassIdentifier() const { return FClassIdentifier; }
    const QString& TargetType() const { return FTargetType; }
    const QString& ControllableClassIdentifiers() const { return FControllableClassIdentifiers; }

    // The class's description for the reflection layer.
    template<class B> static void describe(B& cls);

private:
    friend class TAreaItemClassMappings;
    std::vector<std::unique_ptr<TAreaItemPropertyMappingAccessor>> FProperties;
    bool FIsControl = false;
    QString FMappingModule;
    QStringList FDisplayGroups;
    QString FClassIdentifier;
    QString FTargetType;
    QString FControllableClassIdentifiers;
};

using MappingRef = std::shared_ptr<const TAreaItemClassMapping>;

class TValueListClassMapping : public TObject, public TReflectionQueries<TValueListClassMapping> {
    VORN_CLASS(TValueListClassMapping)
public:
    TValueListClassMapping(const QString& classIdentifier, const rtti::Property* property, const QString& dataType)
        : TObject(Unlisted{}), FClassIdentifier(classIdentifier), FRTTIProperty(property), FDataType(dataType) {}
    const QString& ClassIdentifier() const { return FClassIdentifier; }
    const QString& DataType() const { return FDataType; }
    rtti::Value GetValue(TIBF_ValueList* item) const;
    void SetValue(TIBF_ValueList* item, const rtti::Value& value) const;

    // The class's description for the reflection layer.
    template<class B> static void describe(B& cls);

private:
    QString FClassIdentifier;
    const rtti::Property* FRTTIProperty;
    QString FDataType;
};

class TValueListClassMappings : public TObject, public TReflectionQueries<TValueListClassMappings> {
    VORN_CLASS(TValueListClassMappings)
public:
    TValueListClassMappings();
    // Rebuilds from the stored value-list mapping rows. A class identifier
    // met twice keeps its first mapping (logged). On an error the registry
    // in use stays as it was.
    void Initialize(orm::ObjectManager& om);
    bool GetHasMapping(const QString& index) const;
    std::shared_ptr<const TValueListClassMapping> GetMapping(const QString& index) const;
    QStringList GetMappings() const;
    const QStringList& SupportedDataTypes() const { return supportedDataTypes; }

private:
    struct Registry {
        QStringList keys;
        QHash<QString, std::shared_ptr<const TValueListClassMapping>> byKey;
    };
    std::shared_ptr<const Registry> current() const;
    mutable std::mutex m_lock;
    std::shared_ptr<const Registry> m_registry;
    QStringList supportedDataTypes;
};

class TAreaItemClassMappings : public TObject, public TReflectionQueries<TAreaItemClassMappings> {
    VORN_CLASS(TAreaItemClassMappings)
public:
    TAreaItemClassMappings();
    // Rebuilds from the stored mapping modules (valueLists answers which
    // value lists have a mapping). A class identifier met twice (compared
    // lower-cased) keeps its first mapping (logged). On an error the
    // registry in use stays as it was.
    void Initialize(orm::ObjectManager& om, const TValueListClassMappings& valueLists);
    void Initialize(orm::ObjectManager& om);  // with the global value-list registry

    // The mapping of the lower-cased identifier, or null.
    MappingRef GetMapping(const QString& index) const;
    QStringList GetMappings() const;
    QStringList GetModuleNames() const;
    QStringList GetListOfClassIdentifiersInModule(const QString& moduleName) const;
    QStringList GetListOfClassIdentifiersInSameModule(const QString& classIdentifier) const;
    const QStringList& SupportedDataTypes() const { return supportedDataTypes; }

private:
    struct Registry {
        QStringList keys;  // lower-cased identifiers in insertion order
        QHash<QString, std::shared_ptr<const TAreaItemClassMapping>> byKey;
    };
    std::shared_ptr<const Registry> current() const;
    static MappingRef refTo(const std::shared_ptr<const Registry>& r, const QString& key);
    mutable std::mutex m_lock;
    std::shared_ptr<const Registry> m_registry;
    QStringList supportedDataTypes;
};

// The view of one object's mapping; it keeps the mapping it found alive.
class TAreaItemClassMappingAccessor : public TObject, public TReflectionQueries<TAreaItemClassMappingAccessor> {
    VORN_CLASS(TAreaItemClassMappingAccessor)
public:
    // Valid when the item's class identifier has a mapping whose target
    // class is the item's class.
    explicit TAreaItemClassMappingAccessor(const TBOBaseObject* item);
    // Valid when the identifier has a mapping.
    explicit TAreaItemClassMappingAccessor(const QString& classIdentifier);

    bool IsValidMapping() const { return FIsMappingValid; }
    const TAreaItemClassMapping* Mapping() const { return FMapping.get(); }
    int PropertyCount() const;
    // nullptr when not valid; "Argument out of range" outside the list.
    const TAreaItemPropertyMappingAccessor* GetPropertyAccessor(int index) const;
    const TAreaItemPropertyMappingAccessor* GetPropertyAccessorByString(const QString& index) const;
    const TAreaItemPropertyMappingAccessor* GetPropertyAccessorByRTTIProperty(const rtti::Property* index) const;
    QString GetPropertyNameByColumnName(const QString& index) const;

    // The class's description for the reflection layer.
    template<class B> static void describe(B& cls);

private:
    bool FIsMappingValid = false;
    MappingRef FMapping;
};

class TTemporaryValueListOverrides : public TObject, public TReflectionQueries<TTemporaryValueListOverrides> {
    VORN_CLASS(TTemporaryValueListOverrides)
public:
    TTemporaryValueListOverrides() : TObject(Unlisted{}) {}
    void AddOverride(const QString& valueListName, const QStringList& items);
    std::optional<QStringList> GetOverride(const QString& valueListName) const;
    void Clear();

private:
    mutable std::mutex m_lock;
    QHash<QString, QStringList> overrides;
};

// The program's entries of a value list and its manual-entry flag
// (isManualEntries keeps its value unless the program overrides it).
QStringList GetProgramValueListStrings(const TIBF_Program* program, const QString& valueListClassIdentifier,
                                       bool& isManualEntries);

TValueListClassMappings& GlobalValueListClassMappings();
TAreaItemClassMappings& GlobalAreaItemClassMappings();
TTemporaryValueListOverrides& GlobalTemporaryValueListOverrides();
