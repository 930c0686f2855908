/*
 * Registers the lookup-table classes for run-time type information, tying each JSON member name to
 * a C++ field, and gives the three classes that hold lists their destructors. Ownership runs
 * downward: the root passes its tables to freeAll, and each table passes on its own items.
 */
#include "project/program_lookup_tables.h"
#include "domain/models/json_declare.h"
#include "domain/models/owned.h"

using models::freeAll;
using models::jsonField;

// The list holds raw pointers, which a vector does not delete by itself, so the destructor has to
// hand them over.
JSONProgramLookupTableSimple::~JSONProgramLookupTableSimple() { freeAll(items); }
JSONProgramLookupTableDual::~JSONProgramLookupTableDual() { freeAll(items); }
JSONProgramLookupTables::~JSONProgramLookupTables()
{
    freeAll(simpleTables);
    freeAll(dualTables);
}

VORN_RTTI_CLASS_UNIT(JSONProgramLookupTableSimpleItem, TObject, "UProject")
{
    jsonField(cls, "key", &JSONProgramLookupTableSimpleItem::key);
    jsonField(cls, "value", &JSONProgramLookupTableSimpleItem::value);
}

VORN_RTTI_CLASS_UNIT(JSONProgramLookupTableSimple, TObject, "UProject")
{
    jsonField(cls, "name", &JSONProgramLookupTableSimple::name);
    jsonField(cls, "items", &JSONProgramLookupTableSimple::items);
}

VORN_RTTI_CLASS_UNIT(JSONProgramLookupTableDualItem, TObject, "UProject")
{
    jsonField(cls, "keyPrimary", &JSONProgramLookupTableDualItem::keyPrimary);
    jsonField(cls, "keySecondary", &JSONProgramLookupTableDualItem::keySecondary);
    jsonField(cls, "value", &JSONProgramLookupTableDualItem::value);
}

// The JSON names are separate strings, so renaming a C++ member leaves the JSON format unchanged.
VORN_RTTI_CLASS_UNIT(JSONProgramLookupTableDual, TObject, "UProject")
{
    jsonField(cls, "name", &JSONProgramLookupTableDual::name);
    jsonField(cls, "items", &JSONProgramLookupTableDual::items);
}

VORN_RTTI_CLASS_UNIT(JSONProgramLookupTables, TObject, "UProject")
{
    jsonField(cls, "simpleTables", &JSONProgramLookupTables::simpleTables);
    jsonField(cls, "dualTables", &JSONProgramLookupTables::dualTables);
}
