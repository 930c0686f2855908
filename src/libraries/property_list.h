#pragma once
// The published properties of an object as an object inspector shows them:
// a tree of entries built from the reflection layer, each reading and
// writing its value as text, offering its admissible values and describing
// its type. A set expands into one Boolean entry per element, a Variant
// into a "Type" entry, a property holding an object into that object's
// properties (an object already expanded above is not expanded again).
// Registered custom properties add text-valued entries that the type
// information does not have.
//
// There is no component class on this platform: every object property
// expands, an object reads as its address in decimal, and a text names an
// object only through the registry of live objects.
//
// An event (method-typed) entry names a routine of the root's script: the
// run script of a script-based object or form. Writing a name binds the
// event to that routine through the scripter's event bridge (the routine
// must take the event's arguments); the empty text clears the event.
// Reading gives the name of the root's routine the event runs, else empty.
// The reflection layer has no interface types, so no entry is of that kind.
#include "platform/rtl/exceptions.h"
#include "platform/rtti/kinds.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace rtti { class Property; class TypeInfo; }

VORN_DECLARE_EXCEPTION(EPropertyException, Exception)

class TProperty;
class TPropertyList;

using TGetPropertyValue = std::function<QString(TObject* instance, TProperty* property)>;
using TSetPropertyValue = std::function<void(TObject* instance, TProperty* property, const QString& value)>;

class TCustomPropData {
public:
    TCustomPropData(TClass instanceType, const QString& propName, const rtti::TypeInfo* propType, bool descendants,
                    TGetPropertyValue getProc, TSetPropertyValue setProc);
    TClass InstanceType() const { return FInstanceType; }
    const QString& PropName() const { return FPropName; }
    const rtti::TypeInfo* PropType() const { return FPropType; }
    // Also valid for descendants of the instance type.
    bool Descendants() const { return FDescendants; }
    const TGetPropertyValue& GetProc() const { return FGetProc; }
    const TSetPropertyValue& SetProc() const { return FSetProc; }

private:
    TClass FInstanceType;
    QString FPropName;
    const rtti::TypeInfo* FPropType;
    bool FDescendants;
    TGetPropertyValue FGetProc;
    TSetPropertyValue FSetProc;
};

class TCustomPropertiesList {
public:
    // Takes ownership.
    TCustomPropData* Add(std::unique_ptr<TCustomPropData> data);
    int Count() const { return int(FItems.size()); }
    TCustomPropData* Items(int i) const { return FItems.at(size_t(i)).get(); }
    // From the class up through its ancestors: an entry of exactly that
    // class and name (any case), accepted for the class itself or when it
    // is valid for descendants; nullptr when none.
    TCustomPropData* GetPropertyData(TClass instanceType, const QString& propName) const;
    // The entry of exactly that class and name (any case), or nullptr.
    TCustomPropData* FindProperty(TClass instanceType, const QString& propName) const;
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TCustomPropData>> FItems;
};

// The process-wide list, created on first use.
TCustomPropertiesList& CustomPropertiesList();

class TPropertyList {
public:
    explicit TPropertyList(TProperty* owner = nullptr);
    virtual ~TPropertyList();
    TPropertyList(const TPropertyList&) = delete;
    TPropertyList& operator=(const TPropertyList&) = delete;

    virtual TProperty* CreateProperty(const rtti::Property* propInfo, TCustomPropData* propData);
    // The emulated entries of a set (one per element) or a Variant ("Type").
    virtual void AddEmulated(TProperty* p);
    // Rebuilds the entries from the instance.
    virtual void Update();
    // A top-level list compares names (case-sensitive, ordinal); a
    // sub-list asks its top-level list.
    virtual int Compare(TProperty* p1, TProperty* p2);
    // True for every entry: the hook for descendants.
    virtual bool Filter(TProperty* p);

    // nullptr outside 0 .. Count - 1.
    TProperty* Properties(int i) const;
    int Count() const { return int(FProperties.size()); }
    TProperty* Owner() const { return FOwner; }
    TPropertyList* OwnerList() const;
    int Level() const;
    TObject* Root() const { return FRoot; }
    void SetRoot(TObject* v);
    TObject* Instance() const { return FInstance; }
    void SetInstance(TObject* v);
    int IndexOf(const TProperty* item) const;
    // First entry of exactly that name (case-sensitive); -1 when none.
    int IndexOfName(const QString& name) const;
    // A dotted path ("Font.Size"); nullptr for the empty path.
    TProperty* FindProperty(const QString& name) const;

private:
    friend class TProperty;
    void sort(int low, int high);
    // The object is expanded by this list or a list above it.
    bool expands(const TObject* object) const;

    TProperty* FOwner;
    std::vector<std::unique_ptr<TProperty>> FProperties;
    TObject* FRoot = nullptr;
    TObject* FInstance = nullptr;
};

class TProperty {
public:
    TProperty(TPropertyList* owner, TObject* root, TObject* instance, const rtti::Property* propInfo,
              TCustomPropData* propData);
    virtual ~TProperty();
    TProperty(const TProperty&) = delete;
    TProperty& operator=(const TProperty&) = delete;

    virtual TPropertyList* CreatePropertyList();
    virtual QString DisplayValue();
    virtual QString GetStringValue();
    // Failures become EPropertyException "Invalid property value. %s"; the
    // property keeps its value.
    virtual void SetStringValue(const QString& value);
    virtual void ValuesList(QStringList& values);

    // --- Identity
    QString Name() const;
    QString FullName() const;
    TPropertyList* Owner() const { return FOwner; }
    TProperty* OwnerProperty() const { return FOwner ? FOwner->Owner() : nullptr; }
    int Level() const;
    TObject* Root() const { return FRoot; }
    TObject* Instance() const { return FInstance; }
    TPropertyList* Properties() const { return FProperties.get(); }
    const rtti::Property* PropInfo() const { return FPropInfo; }
    TCustomPropData* PropData() const { return FPropData; }
    bool Emulated() const { return FPropInfo == nullptr; }
    bool Custom() const { return FPropData != nullptr; }
    // A set element or the "Type" entry of a Variant.
    bool IsSetElement() const;
    bool IsVariantType() const;

    // --- Type
    const rtti::TypeInfo* PropType() const;
    QString TypeName() const;
    rtti::TypeKind TypeKind() const;
    int64_t MinValue() const;
    int64_t MaxValue() const;
    int EnumCount() const;
    TClass PropClassType() const;
    // Enumerations: the name of an ordinal, the ordinal of a name (0 when
    // not an enumeration or unknown).
    QString Names(int64_t ordinal) const;
    int64_t Values(const QString& name) const;

    // --- Method types
    rtti::MethodKind MethodKind() const;
    int ParamCount() const;
    unsigned ParamFlags(int i) const;
    QString ParamNames(int i) const;
    QString ParamTypes(int i) const;
    QString Parameters(int i) const;
    QString ResultType() const;
    QString MethodDeclaration() const;

    // --- Typed values
    int64_t AsInteger();
    void SetAsInteger(int64_t v);
    QChar AsChar();
    void SetAsChar(QChar v);
    bool AsBoolean();
    void SetAsBoolean(bool v);
    double AsFloat();
    void SetAsFloat(double v);
    double AsDateTime() { return AsFloat(); }
    void SetAsDateTime(double v) { SetAsFloat(v); }
    double AsDate();
    double AsTime();
    QString AsString() { return GetStringValue(); }
    // Calls SetStringValue only when the text differs.
    void SetAsString(const QString& v);
    Variant AsVariant();
    TObject* AsObject();
    void SetAsObject(TObject* v);

    void SetEmulatedOn() { FPropInfo = nullptr; }
    void SetEmulatedOff();
    void Assign(const TProperty& source);
    bool IsCompatibleObject(const TObject* object) const;
    bool IsType(TClass cls) const;
    bool IsCompatible(const TProperty* p) const { return p && p->PropType() == PropType(); }

private:
    friend class TPropertyList;
    void init();
    // The index of this entry in its owner list (set elements).
    int indexInOwner() const;
    int64_t elementOrdinal() const;
    rtti::TypeKind realKind() const;
    int64_t ordinalValue();
    void setOrdinalValue(int64_t v);
    Variant variantValue();
    void setVariantValue(const Variant& v);
    QString textOf();
    void setText(const QString& value);

    TPropertyList* FOwner;
    TObject* FRoot;
    TObject* FInstance;
    const rtti::Property* FPropInfo;
    TCustomPropData* FPropData;
    std::unique_ptr<TPropertyList> FProperties;
};

// "Unassigned" 0, "Null" 1, ... "String" 256; empty for another code.
QString VariantTypeName(int vt);
