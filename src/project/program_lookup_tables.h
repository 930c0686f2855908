/*
 * Declares a three-level tree of plain data: a root with two lists of tables, named tables with a
 * list of items, and items holding only strings. Parents hold their children by raw pointer and
 * pass them to freeAll when destroyed, so a child must belong to one parent only.
 */
#pragma once
// The JSON model of a program's lookup tables: simple tables looked up by
// one key, dual tables by two.
#include "platform/rtti/object.h"
#include <vector>

class JSONProgramLookupTableSimpleItem : public TObject {
    VORN_CLASS(JSONProgramLookupTableSimpleItem)
public:
    QString key;
    QString value;
};

class JSONProgramLookupTableSimple : public TObject {
    VORN_CLASS(JSONProgramLookupTableSimple)
public:
    JSONProgramLookupTableSimple() = default;
    // Copying is deleted because a copy would share the raw item pointers, and both destructors
    // would then release them.
    JSONProgramLookupTableSimple(const JSONProgramLookupTableSimple&) = delete;
    JSONProgramLookupTableSimple& operator=(const JSONProgramLookupTableSimple&) = delete;
    ~JSONProgramLookupTableSimple() override;
    QString name;
    std::vector<JSONProgramLookupTableSimpleItem*> items;
};

// The two key parts stay in separate fields, so ("a", "bc") and ("ab", "c") remain different keys.
class JSONProgramLookupTableDualItem : public TObject {
    VORN_CLASS(JSONProgramLookupTableDualItem)
public:
    QString keyPrimary;
    QString keySecondary;
    QString value;
};

class JSONProgramLookupTableDual : public TObject {
    VORN_CLASS(JSONProgramLookupTableDual)
public:
    JSONProgramLookupTableDual() = default;
    JSONProgramLookupTableDual(const JSONProgramLookupTableDual&) = delete;
    JSONProgramLookupTableDual& operator=(const JSONProgramLookupTableDual&) = delete;
    ~JSONProgramLookupTableDual() override;
    QString name;
    // A plain vector: order is kept, and repeated key pairs are not rejected here.
    std::vector<JSONProgramLookupTableDualItem*> items;
};

class JSONProgramLookupTables : public TObject {
    VORN_CLASS(JSONProgramLookupTables)
public:
    JSONProgramLookupTables() = default;
    JSONProgramLookupTables(const JSONProgramLookupTables&) = delete;
    JSONProgramLookupTables& operator=(const JSONProgramLookupTables&) = delete;
    ~JSONProgramLookupTables() override;
    std::vector<JSONProgramLookupTableSimple*> simpleTables;
    std::vector<JSONProgramLookupTableDual*> dualTables;
};
