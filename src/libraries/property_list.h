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
// A component reads as its name and a text names the root's component of
// that name; an entry holding any other object expands into that object's
// entries, reads as the object's address in decimal, and a text names an
// object only through the registry of live objects.
//
// An event (method-typed) entry names a routine of the root's script: the
// run script of a script-based object or form. Writing a name binds the
// event to that routine through the scripter's event bridge (the routine
// must take the event's arguments); the empty text clears the event.
// Reading gives the name of the root's routine the event runs, else empty.
// The reflection layer has no interface types, so no entry is of that kind,
// and its properties carry no stored, index or default specifiers: every
// entry describes itself as a property declared without them.
#include "platform/rtl/exceptions.h"
#include "platform/rtti/kinds.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rtti { class Property; class TypeInfo; }
struct TMethod;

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
    // The descriptor the entry's type data comes from: its type, none for
    // the element entries of a set and the "Type" entry of a Variant.
    const rtti::TypeInfo* TypeData() const;
    QString TypeName() const;
    rtti::TypeKind TypeKind() const;
    // Ordinal types: the storage of a value; sets: the storage of the set
    // (by its size); SByte (0) for other kinds.
    rtti::OrdType OrdType() const;
    int64_t MinValue() const;
    int64_t MaxValue() const;
    // Enumerations: the enumeration itself (the layer has no subranges).
    const rtti::TypeInfo* BaseType() const;
    int EnumCount() const;
    // Sets: the element type.
    const rtti::TypeInfo* CompType() const;
    // Floats: Single, Double, Extended...; Single (0) for other kinds.
    rtti::FloatKind FloatType() const;
    // Short strings only, which the layer does not have: always 0.
    int MaxLength() const { return 0; }
    TClass PropClassType() const;
    // Classes: the parent class's descriptor, and the unit of the class.
    const rtti::TypeInfo* ParentInfo() const;
    QString UnitName() const;
    // Interfaces: no type of the layer is one, so nil, 0, the null GUID and
    // the empty text.
    const rtti::TypeInfo* IntfParent() const { return nullptr; }
    unsigned IntfFlags() const { return 0; }
    QUuid GUID() const { return QUuid(); }
    QString IntfUnit() const { return QString(); }
    // 64-bit integer types: their bounds; 0 for other kinds.
    int64_t MinInt64Value() const;
    int64_t MaxInt64Value() const;

    // --- Declaration (all zero for emulated entries)
    // The reader and the writer: a handle (the property's descriptor) when
    // the property can be read or written, nullptr otherwise.
    const void* GetProc() const;
    const void* SetProc() const;
    // True for every property (none is declared "stored False").
    bool IsStored() const { return FPropInfo != nullptr; }
    // No index specifier: Delphi's 0x80000000 as an unsigned 16-bit value.
    uint16_t Index() const { return 0; }
    // No default specifier: Delphi's "no default" (0x80000000).
    int32_t Default() const { return FPropInfo ? INT32_MIN : 0; }
    // The position of the property among the published properties of its
    // declaring class, the ancestors' first.
    int NameIndex() const;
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
    QChar AsWChar() { return AsChar(); }
    void SetAsWChar(QChar v) { SetAsChar(v); }
    bool AsBoolean();
    void SetAsBoolean(bool v);
    double AsFloat();
    void SetAsFloat(double v);
    double AsDateTime() { return AsFloat(); }
    void SetAsDateTime(double v) { SetAsFloat(v); }
    // The integral part (the date) and the fractional part (the time);
    // writing stores that part of the value given.
    double AsDate();
    void SetAsDate(double v);
    double AsTime();
    void SetAsTime(double v);
    QString AsString() { return GetStringValue(); }
    // Calls SetStringValue only when the text differs.
    void SetAsString(const QString& v);
    Variant AsVariant();
    // A text goes in by the text rules (names of elements, set texts,
    // numbers); any other value converts to the property's type.
    void SetAsVariant(const Variant& v);
    TObject* AsObject();
    void SetAsObject(TObject* v);
    // Method-typed properties: the handler; empty for other kinds.
    TMethod AsMethod();
    void SetAsMethod(const TMethod& v);
    // No entry is of an interface type: nil, and writing does nothing.
    VInterface* AsInterface() { return nullptr; }
    void SetAsInterface(VInterface*) {}

    void SetEmulatedOn() { FPropInfo = nullptr; }
    void SetEmulatedOff();
    void Assign(const TProperty& source);
    // The object's class is the property's class or descends from it.
    bool IsCompatibleObject(const TObject* object) const;
    // The property's class is cls or descends from it.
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
    QString objectText(const TObject* object) const;
    TObject* objectOfText(const QString& text) const;

    TPropertyList* FOwner;
    TObject* FRoot;
    TObject* FInstance;
    const rtti::Property* FPropInfo;
    TCustomPropData* FPropData;
    std::unique_ptr<TPropertyList> FProperties;
};

// "Unassigned" 0, "Null" 1, ... "String" 256; empty for another code.
QString VariantTypeName(int vt);
