#pragma once
// Named host objects ("default instances") whose members scripts reach
// without a qualifier: the scripter's list and each script's own.
#include <QString>
#include <memory>
#include <vector>

class TObject;
class TatClass;
class TatClasses;

class TatObject {
public:
    TatObject() = default;
    const QString& Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    TObject* Instance() const { return FInstance; }
    void SetInstance(TObject* v) { FInstance = v; }
    TatClass* atClass() const { return FatClass; }
    void SetatClass(TatClass* v) { FatClass = v; }
    // Name, instance and class entry.
    void Assign(const TatObject& source) { *this = source; }

private:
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

private:
    TatClasses* FClasses;
    std::vector<std::unique_ptr<TatObject>> FItems;
};
