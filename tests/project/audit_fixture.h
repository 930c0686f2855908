#pragma once
// A small audit file held in memory: client ACME, three utilities, two
// areas, items of the classes Ductless, Window and Pump and one of a class
// without a mapping, a program with lookup tables and value lists, global
// properties. Its class mappings serve the import while it lives.
#include "project/mapping_view.h"
#include <QString>
#include <map>
#include <memory>
#include <vector>

class TIBF_File;
class TIBF_Program;
class TIBF_Area;
class TIBF_AreaItem;

struct AuditFixture {
    AuditFixture();
    ~AuditFixture();
    AuditFixture(const AuditFixture&) = delete;
    AuditFixture& operator=(const AuditFixture&) = delete;

    TIBF_File* file = nullptr;
    TIBF_Program* program = nullptr;
    std::vector<TIBF_Area*> areas;
    std::vector<TIBF_AreaItem*> items;  // Ductless, Window, Pump, Gadget
    std::map<QString, projectimport::ClassMapping> mappings;  // lower-cased identifiers

    template<class T>
    T* make()
    {
        auto* p = new T();
        owned.emplace_back(p);
        return p;
    }
    TIBF_Area* addArea(const QString& name, const QString& compareId);
    TIBF_AreaItem* addItem(TIBF_Area* area, const QString& classIdentifier, const QString& name, const QString& id);
    void map(const QString& classIdentifier, TClass target,
             std::initializer_list<std::pair<const char*, const char*>> nameToColumn);

private:
    std::vector<std::unique_ptr<TObject>> owned;
};
