#pragma once
// The host class registry: the classes scripts can use, each with its
// properties and methods served by host routines (TMachineProc). Member
// lists answer a name with their last entry of that name; the class list
// with its first. Indexes (class index, member index) are what compiled
// code refers to, so entries keep their position.
#include "engine/vm/instructions.h"
#include "engine/names.h"
#include "engine/values.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QString>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

class IScripterServices;
class TatScript;
class TatClass;
class TatClasses;
class TatProperties;
class TatMethods;
class TDefineClassOptions;
namespace rtti { class TypeInfo; class Property; }

enum TatArgumentModifier : uint8_t { moNone, moConst, moVar };

// Changes whenever a member or class is added, replaced, renamed or removed
// in any registry; caches of member lookups compare it.
uint64_t RegistryGeneration();

// The class of the internal global objects of scripts and scripters: the
// members of its entries are the script's and scripter's global names.
class TatInternalObject : public TObject {
    VORN_CLASS(TatInternalObject)
};

// ---------------------------------------------------------------------------
// Argument definitions

class TatDataDef {
public:
    TatDataDef() = default;
    const QString& Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    TatTypeKind DataType() const { return FDataType; }
    void SetDataType(TatTypeKind v) { FDataType = v; }
    TatArgumentModifier Modifier() const { return FModifier; }
    void SetModifier(TatArgumentModifier v) { FModifier = v; }
    const QString& DataTypeName() const { return FDataTypeName; }
    void SetDataTypeName(const QString& v) { FDataTypeName = v; }
    const QString& DefaultValueText() const { return FDefaultValueText; }
    void SetDefaultValueText(const QString& v) { FDefaultValueText = v; }
    void Assign(const TatDataDef& source) { *this = source; }

private:
    QString FName;
    TatTypeKind FDataType = tkNone;
    TatArgumentModifier FModifier = moNone;
    QString FDataTypeName;
    QString FDefaultValueText;
};

class TatDataDefs {
public:
    explicit TatDataDefs(TatClass* cls = nullptr) : FClass(cls) {}
    TatDataDef* Add(const QString& name = QString(), TatTypeKind dataType = tkNone,
                    TatArgumentModifier modifier = moNone);
    int Count() const { return int(FItems.size()); }
    TatDataDef* Items(int i) const { return FItems.at(size_t(i)).get(); }
    TatDataDef* operator[](int i) const { return Items(i); }
    // Appends blank definitions or deletes from the end until n remain.
    void Resize(int n);
    void Clear() { FItems.clear(); }
    void Assign(const TatDataDefs& source);

private:
    TatClass* FClass;
    std::vector<std::unique_ptr<TatDataDef>> FItems;
};

// ---------------------------------------------------------------------------
// Members

class TatProperty {
public:
    explicit TatProperty(TatProperties* collection);

    TatProperties* Collection() const { return FCollection; }
    int Index() const { return FIndex; }
    TatClass* atClass() const;
    IScripterServices* Scripter() const { return FScripter; }

    const QString& Name() const { return FName; }
    void SetName(const QString& v);
    TatTypeKind DataType() const { return FDataType; }
    void SetDataType(TatTypeKind v) { FDataType = v; }
    const TMachineProc& Getter() const { return FGetter; }
    void SetGetter(TMachineProc v) { FGetter = v; }
    const TMachineProc& Setter() const { return FSetter; }
    void SetSetter(TMachineProc v) { FSetter = v; }
    TClass PropertyClass() const { return FPropertyClass; }
    // Also sets the class name the property's class entry is found by.
    void SetPropertyClass(TClass v);
    const QString& PropertyClassName() const { return FPropertyClassName; }
    void SetPropertyClassName(const QString& v) { FPropertyClassName = v; }
    TatClass* VirtualClass() const { return FVirtualClass; }
    void SetVirtualClass(TatClass* v) { FVirtualClass = v; }
    const rtti::Property* PropInfo() const { return FPropInfo; }
    void SetPropInfo(const rtti::Property* v) { FPropInfo = v; }
    const rtti::TypeInfo* PropType() const { return FPropType; }
    void SetPropType(const rtti::TypeInfo* v) { FPropType = v; }
    const Variant& Value() const { return FValue; }
    void SetValue(const Variant& v) { FValue = v; }
    bool IsClassProp() const { return FIsClassProp; }
    void SetIsClassProp(bool v) { FIsClassProp = v; }
    int IndexCount() const { return FIndexCount; }
    void SetIndexCount(int v) { FIndexCount = v; }
    // A property without indexes of its own that holds a whole value (a
    // script's global reached as a member): indexes reach into its value,
    // as into a variable's.
    bool IndexesReachValue() const { return FIndexesReachValue; }
    void SetIndexesReachValue(bool v) { FIndexesReachValue = v; }
    const QString& LibContext() const { return FLibContext; }
    void SetLibContext(const QString& v) { FLibContext = v; }

    // The setter's code is assigned.
    bool Writeable() const { return FSetter.Code != nullptr; }
    QString PropTypeName() const;
    QString DisplayName() const { return FName; }

    // Copies the definition (not the class name, not the library context)
    // and rebinds accessors bound to the source or its scripter.
    void Assign(const TatProperty& source);
    // The class entry of the property's value for member access on it:
    // loaded on first use and cached; the generic class for Variant values
    // and unknown classes; nil for other types (objects.cpp).
    void UpdateObjectInfo(TatClass*& currentClass);

private:
    friend class TatProperties;
    friend class TatClass;
    template<class> friend class TatMemberList;
    TatProperties* FCollection;
    int FIndex = -1;
    IScripterServices* FScripter;
    QString FName;
    TatTypeKind FDataType = tkNone;
    TMachineProc FGetter{};
    TMachineProc FSetter{};
    TClass FPropertyClass = nullptr;
    QString FPropertyClassName;
    TatClass* FVirtualClass = nullptr;
    const rtti::Property* FPropInfo = nullptr;
    const rtti::TypeInfo* FPropType = nullptr;
    Variant FValue;
    bool FIsClassProp = false;
    bool FIndexesReachValue = false;
    int FIndexCount = 0;
    QString FLibContext;
};

class TatMethod {
public:
    explicit TatMethod(TatMethods* collection);

    TatMethods* Collection() const { return FCollection; }
    int Index() const { return FIndex; }
    TatClass* atClass() const;
    IScripterServices* Scripter() const { return FScripter; }

    const QString& Name() const { return FName; }
    void SetName(const QString& v);
    const TMachineProc& Proc() const { return FProc; }
    void SetProc(TMachineProc v) { FProc = v; }
    TatTypeKind ResultDataType() const { return FResultDataType; }
    void SetResultDataType(TatTypeKind v) { FResultDataType = v; }
    const rtti::TypeInfo* ResultType() const { return FResultType; }
    void SetResultType(const rtti::TypeInfo* v) { FResultType = v; }
    int ArgCount() const { return FArgCount; }
    // Stores the count and resizes the argument definitions.
    void SetArgCount(int v);
    void* Code() const { return FCode; }
    void SetCode(void* v) { FCode = v; }
    TatDataDefs* ArgDefs() { return &argDefs(); }
    const TatDataDefs* ArgDefs() const { return &argDefs(); }
    void SetArgDefs(const TatDataDefs& v) { argDefs().Assign(v); }
    bool IsClassMethod() const { return FIsClassMethod; }
    void SetIsClassMethod(bool v) { FIsClassMethod = v; }
    int ByRefArgMask() const { return FByRefArgMask; }
    void SetByRefArgMask(int v) { FByRefArgMask = v; }
    int DefArgCount() const { return FDefArgCount; }
    void SetDefArgCount(int v) { FDefArgCount = v; }
    TClass ResultClass() const { return FResultClass; }
    // Also sets the class name the result's class entry is found by.
    void SetResultClass(TClass v);
    const QString& ResultClassName() const { return FResultClassName; }
    void SetResultClassName(const QString& v) { FResultClassName = v; }
    TatClass* ResultVirtualClass() const { return FResultVirtualClass; }
    void SetResultVirtualClass(TatClass* v) { FResultVirtualClass = v; }
    const QString& LibContext() const { return FLibContext; }
    void SetLibContext(const QString& v) { FLibContext = v; }

    QString ResultTypeName() const;
    // The result class descends from the library base class.
    bool ReturnsLibrary() const;
    QString DisplayName() const { return FName; }

    // "Name: Type = Default; ..." sets names, type names and default texts of
    // the argument definitions in order.
    void UpdateParameterHints(const QString& hints);
    // Marks the listed 0-based argument positions as var arguments, then
    // does the same on the same-named method of each descendant class that
    // has the same argument count. A position at or beyond the argument
    // count raises EListError (the positions before it stay marked).
    void SetVarArgs(std::initializer_list<int> positions);
    void SetVarArgs(const std::vector<int>& positions);
    bool IsByRefArg(int n) const;

    void Assign(const TatMethod& source);
    // As TatProperty::UpdateObjectInfo, for the method's result.
    void UpdateObjectInfo(TatClass*& currentClass);

private:
    friend class TatMethods;
    friend class TatClass;
    template<class> friend class TatMemberList;
    // The argument definitions as the argument count and the parameter
    // hints make them. A library defines hundreds of routines whose
    // definitions most runs never read: they are made at the first look.
    TatDataDefs& argDefs() const
    {
        if (FArgDefsPending)
            makeArgDefs();
        return FArgDefs;
    }
    void makeArgDefs() const;
    void applyParameterHints(QStringView hints) const;
    TatMethods* FCollection;
    int FIndex = -1;
    IScripterServices* FScripter;
    QString FName;
    TMachineProc FProc{};
    TatTypeKind FResultDataType = tkNone;
    const rtti::TypeInfo* FResultType = nullptr;
    int FArgCount = 0;
    void* FCode = nullptr;
    mutable TatDataDefs FArgDefs;
    mutable QString FPendingHints;        // hints not yet applied to FArgDefs
    mutable bool FArgDefsPending = false;  // FArgDefs not yet sized to FArgCount, or hints pending
    bool FIsClassMethod = false;
    int FByRefArgMask = 0;
    int FDefArgCount = 0;
    TClass FResultClass = nullptr;
    QString FResultClassName;
    TatClass* FResultVirtualClass = nullptr;
    QString FLibContext;
};

// A member list: position is the member index; a name answers with the
// last entry of that name (hash kept in step with the list).
template<class T>
class TatMemberList {
public:
    int Count() const { return int(FItems.size()); }
    T* Items(int i) const { return FItems.at(size_t(i)).get(); }
    T* operator[](int i) const { return Items(i); }
    // The last entry of the name; -1 when none.
    int IndexOf(QStringView name) const;
    T* ByName(QStringView name) const
    {
        const int i = IndexOf(name);
        return i >= 0 ? FItems[size_t(i)].get() : nullptr;
    }
    void Delete(int index);
    void Clear();
    TatClass* atClass() const { return FClass; }

protected:
    explicit TatMemberList(TatClass* cls) : FClass(cls) {}
    T* appendItem(std::unique_ptr<T> item);
    void renamed() { FIndexDirty = true; }
    void rebuildIndex() const;

    TatClass* FClass;
    std::vector<std::unique_ptr<T>> FItems;
    QStringView nameAt(int i) const { return FItems[size_t(i)]->Name(); }
    mutable names::NameIndex FIndex;
    mutable bool FIndexDirty = false;

    friend class TatProperty;
    friend class TatMethod;
};

class TatProperties : public TatMemberList<TatProperty> {
public:
    explicit TatProperties(TatClass* cls) : TatMemberList(cls) {}
    // Appends a blank property.
    TatProperty* Add();
    // Appends a blank property of the name (indexed as it is appended).
    TatProperty* Add(const QString& name);
    TatProperty* PropertyByName(QStringView name) const { return ByName(name); }
    // The last class property of the name.
    TatProperty* ClassPropertyByName(QStringView name) const;
    void Assign(const TatProperties& source);
    // Appends a property from a published property of a host class: its
    // name and kind, accessors that read and write it on the current
    // object (rtti_published.cpp).
    TatProperty* AddByRTTI(const rtti::Property* propInfo);
};

class TatMethods : public TatMemberList<TatMethod> {
public:
    explicit TatMethods(TatClass* cls) : TatMemberList(cls) {}
    // Appends a blank method.
    TatMethod* Add();
    // Appends a blank method of the name (indexed as it is appended).
    TatMethod* Add(const QString& name);
    TatMethod* MethodByName(QStringView name) const { return ByName(name); }
    // The last class method of the name.
    TatMethod* ClassMethodByName(QStringView name) const;
    void Assign(const TatMethods& source);
};

// The member that made a class load implicitly; kept so compiled code can
// load the same classes again.
struct TatClassRef {
    int ClassIndex = -1;
    int ElementIndex = -1;
    bool ElementIsMethod = false;
    QString ElementName;
    QString ClassName;
    QString ElementClassName;
    int ElementClassIndex = -1;
};

// ---------------------------------------------------------------------------
// Classes

class TatClass : public TObject {
    VORN_CLASS(TatClass)
public:
    explicit TatClass(TatClasses* collection);
    ~TatClass() override;
    TatClass(const TatClass&) = delete;
    TatClass& operator=(const TatClass&) = delete;

    TatClasses* Collection() const { return FCollection; }
    int Index() const { return FIndex; }
    IScripterServices* Scripter() const;

    const QString& Name() const { return FName; }
    void SetName(const QString& v);
    TatProperties* Properties() { return &FProperties; }
    const TatProperties* Properties() const { return &FProperties; }
    void SetProperties(const TatProperties& v) { FProperties.Assign(v); }
    TatMethods* Methods() { return &FMethods; }
    const TatMethods* Methods() const { return &FMethods; }
    void SetMethods(const TatMethods& v) { FMethods.Assign(v); }
    TClass ClassRef() const { return FClassRef; }
    void SetClassRef(TClass v) { FClassRef = v; }
    const rtti::TypeInfo* RecordRef() const { return FRecordRef; }
    void SetRecordRef(const rtti::TypeInfo* v) { FRecordRef = v; }
    const QString& AncestorName() const { return FAncestorName; }
    void SetAncestorName(const QString& v) { FAncestorName = v; }
    TatClass* Ancestor() const { return FAncestor; }
    const std::vector<TatClass*>& Descendants() const { return FDescendants; }
    TatProperty* DefaultProperty() const { return FDefaultProperty; }
    // Stores the default property and hands it down to descendants without one.
    void SetDefaultProperty(TatProperty* v);
    TatScript* BaseScript() const { return FBaseScript; }
    void SetBaseScript(TatScript* v) { FBaseScript = v; }
    TatClassRef* ImplicitClassRef() const { return FImplicitClassRef.get(); }
    void SetImplicitClassRef(std::unique_ptr<TatClassRef> v) { FImplicitClassRef = std::move(v); }
    bool IsImplicit() const { return FImplicitClassRef != nullptr; }
    const QString& LibContext() const { return FLibContext; }

    // A host class: the entry has a class reference.
    bool IsHostClass() const { return FClassRef != nullptr; }
    // The blank entry that holds the place of a removed class
    // (TatClasses::Remove).
    bool IsRemoved() const { return FRemoved; }
    // The class reference descends from TatInternalObject.
    bool IsInternalObjectClass() const;
    // The class reference descends from the library base class.
    bool IsLibraryClass() const;

    // Properties. Add... always appends; Set... replaces the property of the
    // name in place or appends; Define... go through SetProp (DefineNewProp
    // through AddProp) and add nothing for a Variant property without
    // accessors and class. Registration on a host class is handed down to
    // descendants that have no member of the name.
    TatProperty* AddProp(const QString& name, TatTypeKind dataType, TMachineProc getter, TMachineProc setter,
                         TClass propertyClass = nullptr, bool isClassProp = false, int indexCount = 0);
    TatProperty* SetProp(const QString& name, TatTypeKind dataType, TMachineProc getter, TMachineProc setter,
                         TClass propertyClass = nullptr, bool isClassProp = false, int indexCount = 0);
    TatProperty* DefineProp(const QString& name, TatTypeKind dataType, TMachineProc getter, TMachineProc setter,
                            TClass propertyClass = nullptr, bool isClassProp = false, int indexCount = 0);
    TatProperty* DefineNewProp(const QString& name, TatTypeKind dataType, TMachineProc getter, TMachineProc setter,
                               TClass propertyClass = nullptr, bool isClassProp = false, int indexCount = 0);
    void AddIntegerProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
    void DefineIntegerProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
    void AddStringProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
    void DefineStringProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
    void AddBooleanProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
    void DefineBooleanProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
    void AddFloatProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
    void DefineFloatProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
    void AddVariantProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
    void DefineVariantProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
    void AddObjectProp(const QString& name, TMachineProc getter, TMachineProc setter, TClass propertyClass,
                       bool isClassProp = false);
    void DefineObjectProp(const QString& name, TMachineProc getter, TMachineProc setter, TClass propertyClass,
                          bool isClassProp = false);

    // Methods. AddProc always appends; SetProc replaces in place or appends,
    // then applies the parameter hints.
    TatMethod* AddProc(const QString& name, void* code, int argCount, TatTypeKind resultDataType, TMachineProc proc,
                       TClass resultClass = nullptr, bool isClassMethod = false, int defArgCount = 0);
    TatMethod* SetProc(const QString& name, void* code, int argCount, TatTypeKind resultDataType, TMachineProc proc,
                       TClass resultClass = nullptr, bool isClassMethod = false, int defArgCount = 0,
                       const QString& parameterHints = QString());
    TatMethod* AddMethod(const QString& name, int argCount, TatTypeKind resultDataType, TClass resultClass,
                         TMachineProc proc, bool isClassMethod = false, int defArgCount = 0);
    TatMethod* DefineNewMethod(const QString& name, int argCount, TatTypeKind resultDataType, TClass resultClass,
                               TMachineProc proc, bool isClassMethod = false, int defArgCount = 0);
    TatMethod* DefineMethod(const QString& name, int argCount, TatTypeKind resultDataType, TClass resultClass,
                            TMachineProc proc, bool isClassMethod = false, int defArgCount = 0,
                            const QString& parameterHints = QString());

    TatProperty* PropertyByName(QStringView name) const { return FProperties.PropertyByName(name); }
    TatMethod* MethodByName(QStringView name) const { return FMethods.MethodByName(name); }
    TatProperty* ClassPropertyByName(QStringView name) const { return FProperties.ClassPropertyByName(name); }
    TatMethod* ClassMethodByName(QStringView name) const { return FMethods.ClassMethodByName(name); }
    // The class itself or its nearest ancestor of the name; nullptr when none.
    TatClass* CastFromString(const QString& className);
    // Frees the property of the name, if there is one.
    void RemoveProperty(const QString& name);
    // Frees a method entry of this class (MethodByName's); the methods after
    // it move up one place, as RemoveProperty's properties do. Code bound
    // before keeps running; code compiled before and not yet bound is to be
    // compiled again.
    void RemoveMethod(TatMethod* method);
    // Links the entry to the ancestor entry of the name and copies the
    // ancestor's members (once; internal-object classes copy nothing).
    void LinkAncestor(const QString& ancestorName);
    // Records the member whose value made this class load (objects.cpp).
    void SetImplicitElement(const TatProperty* property);
    void SetImplicitElement(const TatMethod* method);
    // One of the scripter's default instances has this entry as its class.
    bool IsDefaultInstance() const;

    // Constants, host variables, host objects and enumeration values as
    // properties of the class (class_values.cpp). A host variable is read
    // and written in place; it must outlive the scripts' use of it.
    void AddConstant(const QString& name, const Variant& value);
    // One Integer constant per value name; Boolean types add nothing.
    void AddEnumeration(const rtti::TypeInfo* typeInfo);
    void AddVariable(const QString& name, Variant& var);
    void AddVariable(const QString& name, double& var);
    void AddVariable(const QString& name, float& var);
    void AddVariable(const QString& name, QString& var);
    void AddVariable(const QString& name, int32_t& var);
    void AddVariable(const QString& name, bool& var);
    // A read-only object property (AddDelphiObjectProp).
    void AddObject(const QString& name, TObject* object) { AddDelphiObjectProp(name, object); }
    void AddDelphiObjectProp(const QString& name, TObject* object);
    // Properties from published type information (AddByRTTI) come with the
    // published-type layer.

private:
    friend class TatClasses;
    bool propagates() const { return IsHostClass() && !IsInternalObjectClass() && !IsLibraryClass(); }
    bool receivesPropagation() const { return !IsInternalObjectClass() && !IsLibraryClass(); }
    void claimLibContext(QString& memberContext) const;
    TatProperty* storeProp(TatProperty* p, const QString& name, TatTypeKind dataType, TMachineProc getter,
                           TMachineProc setter, TClass propertyClass, bool isClassProp, int indexCount);
    TatMethod* storeProc(TatMethod* m, const QString& name, void* code, int argCount, TatTypeKind resultDataType,
                         TMachineProc proc, TClass resultClass, bool isClassMethod, int defArgCount);

    TatClasses* FCollection;
    int FIndex = -1;
    QString FName;
    TatProperties FProperties;
    TatMethods FMethods;
    TClass FClassRef = nullptr;
    const rtti::TypeInfo* FRecordRef = nullptr;
    QString FAncestorName;
    TatClass* FAncestor = nullptr;
    std::vector<TatClass*> FDescendants;
    TatProperty* FDefaultProperty = nullptr;
    TatScript* FBaseScript = nullptr;
    std::unique_ptr<TatClassRef> FImplicitClassRef;
    QString FLibContext;
    bool FRemoved = false;
};

class TatClasses {
public:
    explicit TatClasses(IScripterServices* scripter);
    ~TatClasses();
    TatClasses(const TatClasses&) = delete;
    TatClasses& operator=(const TatClasses&) = delete;

    IScripterServices* Scripter() const { return FScripter; }
    int RegLevel() const { return FRegLevel; }
    int Count() const { return int(FItems.size()); }
    TatClass* Items(int i) const { return FItems.at(size_t(i)).get(); }
    TatClass* operator[](int i) const { return Items(i); }

    // The first entry of the name; -1 / nullptr when none.
    int IndexOf(QStringView name) const;
    TatClass* ClassByName(QStringView name) const;
    // Appends a blank entry.
    TatClass* Add();
    // Takes an entry out of the registry: names no longer find it, and a
    // blank entry (IsRemoved) keeps its position, so the indexes of the
    // other entries, which compiled code holds, stay valid. The entry itself
    // lives on, unreachable, until the registry ends: code bound to it keeps
    // running, and code bound afterwards by index reports the class as not
    // registered. Member values cached as being of its class are looked up
    // again. Anything else (not an entry of this registry, a blank entry)
    // is ignored.
    void Remove(TatClass* entry);

    // Registration by class reference under className (its own name when
    // empty); an entry that already has a class reference is returned as
    // it is. An alias entry derives from the class's own entry.
    TatClass* AddClass(TClass cls, const QString& className = QString());
    // A record-type entry (the name is required until the reflection layer
    // supplies record type names).
    TatClass* AddRecordClass(const rtti::TypeInfo* typeInfo, const QString& name);
    // On-demand loading of a class (registration by class reference; from
    // run-time type information when the scripter's AutoLoadClassUsingRTTI
    // is set, once the reflection layer provides it).
    TatClass* LoadClass(TClass cls, const QString& className);
    // The entry of className (the class's own name when empty); loads the
    // class when the entry is missing or has no class reference, and then
    // returns true.
    bool TestCheckLoaded(TClass cls, TatClass*& currentClass, const QString& className);
    // Entries with an implicit class reference (objects.cpp).
    int ImplicitClassCount() const;
    // Registration from run-time type information: the class's members of
    // the visibilities asked for, served by the generic invoker and
    // accessors; the ancestors first (rtti_classes.cpp).
    TatClass* DefineClass(TClass cls, const TDefineClassOptions& options, const QString& className = QString());
    // A record type's entry with "Create" and "Free"; ByRTTI adds its fields
    // and methods.
    TatClass* DefineRecord(const rtti::TypeInfo* typeInfo, const QString& recordName = QString());
    TatClass* DefineRecordByRTTI(const rtti::TypeInfo* typeInfo);
    // Takes over the content of another registry: each of its entries, by
    // name, gets the other's definition (class and record references,
    // ancestor, default property, members as copies). Entries and members
    // are updated in place or appended, never removed, so class and member
    // indexes and everything bound to them stay valid; accessors, cached
    // class entries and links that named the other registry's entries and
    // members name their counterparts here.
    void Assign(const TatClasses& source);

private:
    friend class TatClass;
    // Raises the registration level for one registration call (library
    // context of the entries it names).
    struct RegistrationScope {
        explicit RegistrationScope(TatClasses* c) : classes(c) { ++classes->FRegLevel; }
        ~RegistrationScope() { --classes->FRegLevel; }
        TatClasses* classes;
    };
    TatClass* fetchOrAppend(const QString& name);
    void applyLibContext(TatClass* entry) const;
    void nameChanged();
    void rebuildIndex() const;
    // Hook of the reflection layer: lists the published properties of cls on
    // the entry (through the scripter's type filter). Nothing until then.
    void AddPublishedProperties(TatClass* entry, TClass cls);
    // Loading of what a class reference alone does not define: a record
    // entry (bound to the record wrapper class), and any class when the
    // scripter's AutoLoadClassUsingRTTI is set; nullptr otherwise.
    TatClass* LoadByRTTI(TClass cls, const QString& className);

    IScripterServices* FScripter;
    int FRegLevel = 0;
    std::vector<std::unique_ptr<TatClass>> FItems;
    std::vector<std::unique_ptr<TatClass>> FRemovedEntries;
    QStringView nameAt(int i) const;
    mutable names::NameIndex FIndex;
    mutable bool FIndexDirty = false;
};

// The class of a host type's values: a record's is the record wrapper class
// (with the record type's name, which finds the record's entry); nullable
// and lazy types give their inner type's (rtti_classes.cpp).
TClass RttiTypeToClass(const rtti::TypeInfo* type);
QString RttiTypeToClassName(const rtti::TypeInfo* type);

// The value a constant's getter (TatClass::AddConstant and the like)
// returns, read where it is kept; nullptr for any other host routine.
const Variant* HostConstantValue(const TMachineProc& getter);
