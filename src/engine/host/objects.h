#pragma once
// Named host objects ("default instances") whose members scripts reach
// without a qualifier: the scripter's list and each script's own. Also the
// generic class (the compile-time class of a value whose class is known
// only at run time) and the implicit class references that compiled code
// uses to load the classes it relies on again.
#include <QString>
#include <memory>
#include <vector>

class TObject;
class TatClass;
class TatClasses;
class TatMethod;
class TatProperty;
class TatObjects;
class TatProgram;
struct TatClassRef;

// The process-wide class entry without members outside every registry:
// members reached through it are bound by name at run time.
TatClass* GenericClass();

class TatObject {
public:
    explicit TatObject(TatObjects* collection = nullptr) : FCollection(collection) {}
    TatObjects* Collection() const { return FCollection; }
    const QString& Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    TObject* Instance() const { return FInstance; }
    void SetInstance(TObject* v) { FInstance = v; }
    TatClass* atClass() const { return FatClass; }
    // Binds the entry of the same name in the objects' registry; a name the
    // registry does not know raises EatDefinitionError "Undefined default
    // instance class '%s'" and leaves no class.
    void SetatClass(TatClass* v);
    // Name, instance and class entry.
    void Assign(const TatObject& source)
    {
        FName = source.FName;
        FInstance = source.FInstance;
        FatClass = source.FatClass;
    }

private:
    friend class TatObjects;
    TatObjects* FCollection;
    QString FName;
    TObject* FInstance = nullptr;   // owned by the host
    TatClass* FatClass = nullptr;
};

class TatObjects {
public:
    explicit TatObjects(TatClasses* classes) : FClasses(classes) {}
    TatClasses* Classes() const { return FClasses; }
    int Count() const { return int(FItems.size()); }
    TatObject* Items(int i) const { return FItems.at(size_t(i)).get(); }
    TatObject* operator[](int i) const { return Items(i); }
    // The first object of the name; -1 when none.
    int IndexOf(const QString& name) const;
    // Adds an instance under name (its class name, or a library's name,
    // when empty) with the class entry loaded for it under className. An
    // existing name returns the existing object. A nil instance raises
    // EatDefinitionError "Invalid duVivero default instance".
    TatObject* Add(TObject* instance, const QString& name, const QString& className);
    void Delete(int index);
    // From the last object to the first: the first whose class has a method
    // (property) of the name gives its index and the member; -1 and nullptr
    // when none.
    int FindInstanceByMethodName(const QString& methodName, TatMethod*& method) const;
    int FindInstanceByPropertyName(const QString& propertyName, TatProperty*& property) const;
    // From the last object to the first, the first whose class has the name.
    TatObject* FindInstanceByClassName(const QString& className) const;

private:
    TatClasses* FClasses;
    std::vector<std::unique_ptr<TatObject>> FItems;
};

// Implicit class references read back from compiled code, bound to the
// script being loaded.
class TatClassRefs {
public:
    explicit TatClassRefs(TatProgram* program) : FProgram(program) {}
    ~TatClassRefs();
    TatProgram* Program() const { return FProgram; }
    TatClassRef* Add(int classIndex, int elementIndex, int elementClassIndex, bool elementIsMethod,
                     const QString& className, const QString& elementName, const QString& elementClassName);
    int Count() const { return int(FItems.size()); }
    TatClassRef* Items(int i) const { return FItems.at(size_t(i)).get(); }
    // Loads the class that the reference's member gives: the member's class
    // (the loading script's internal class for "TatInternalObject..."
    // names), the member by index and name, then its result class. Any
    // failure raises EatInternalError "Error loading implicit class
    // reference.\r\n" + the message.
    void CheckLoaded(const TatClassRef* ref) const;

private:
    TatProgram* FProgram;
    std::vector<std::unique_ptr<TatClassRef>> FItems;
};
