/*
 * Fills a database through the object manager so that a benchmark has an audit file of chosen size
 * and repeatable content. The schema is built first, then come the class mapping, the records the
 * file refers to, the file, its area and the items, with one flush at the end. Items are tied to
 * the mapping by the class identifier text Bulk50, and the mapped column names carry the same
 * numbers as the setters that fill them.
 */
#pragma once
// The benchmarks' audit file: one area of N items of a class that maps 50
// properties (20 texts, 20 numbers, 5 integers, 5 Booleans), stored in a
// new local database file with its class mapping, client, building and
// program. The file's identifier is uid(1).
#include "domain/entities.h"
#include "platform/orm/manager.h"
#include "platform/orm/schema.h"

#include <QUuid>

namespace bench {

// Pads n with zeros to 12 decimal digits as the last group, so uid(42) ends in 000000000042 and
// different non-negative numbers give different identifiers.
inline QUuid uid(int n)
{
    return QUuid(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}

inline void storeBulkAuditFile(const QString& path, int items)
{
    orm::Connection db(path);
    // With foreign keys on, referenced rows need to be there first, so client, building and
    // program are saved before the file.
    db.setForeignKeys(true);
    orm::DatabaseManager(db).buildDatabase();
    orm::ObjectManager om(db);

    auto* module = new TIBF_AreaItemClassMappingModule();
    module->SetMappingModule(QStringLiteral("Bench"));
    auto* mapping = new TIBF_AreaItemClassMapping();
    mapping->SetClassIdentifier(QStringLiteral("Bulk50"));
    auto column = [&](const QString& name, const QString& col, const char* type) {
        auto* p = new TIBF_MappingProperty();
        p->SetName(name);
        p->SetColumnName(col);
        p->SetDataType(QString::fromLatin1(type));
        mapping->Properties()->Add(p);
    };
    for (int i = 1; i <= 20; ++i)
        column(QStringLiteral("Text %1").arg(i), QStringLiteral("S100_%1").arg(i), "string");
    for (int i = 1; i <= 20; ++i)
        column(QStringLiteral("Number %1").arg(i), QStringLiteral("F%1").arg(i), "double");
    for (int i = 1; i <= 5; ++i)
        column(QStringLiteral("Count %1").arg(i), QStringLiteral("I%1").arg(i), "int32");
    for (int i = 1; i <= 5; ++i)
        column(QStringLiteral("Flag %1").arg(i), QStringLiteral("B%1").arg(i), "boolean");
    module->ClassMappings()->Add(mapping);
    om.save(module);

    auto* file = new TIBF_File();
    file->ID = uid(1);
    auto* client = new TIBF_ClientInfo();
    client->ID = uid(2);
    client->SetCompany(QStringLiteral("ACME"));
    om.saveWithId(client);
    auto* building = new TIBF_BuildingInfo();
    building->ID = uid(3);
    om.saveWithId(building);
    auto* program = new TIBF_Program();
    program->ID = uid(4);
    om.saveWithId(program);
    file->SetClientInfo(client);
    file->SetBuildingInfo(building);
    file->SetProgram(program);
    om.saveWithId(file);
    auto* area = new TIBF_Area();
    area->ID = uid(5);
    area->SetName(QStringLiteral("Hall"));
    area->SetCompareID(uid(6));
    area->SetFile(file);
    file->Areas()->Add(area);
    om.saveWithId(area);
    for (int n = 0; n < items; ++n) {
        auto* item = new TIBF_AreaItem();
        // Items are numbered from 1000, clear of uid(1) to uid(6) used above.
        item->ID = uid(1000 + n);
        item->SetClassIdentifier(QStringLiteral("Bulk50"));
        item->SetName(QStringLiteral("Item %1").arg(n));
        item->SetArea(area);
        for (int i = 1; i <= 20; ++i) {
            // Values follow from the item and column numbers: item 3 at i = 4 gets the text "Text
            // 3/4" and the number 3.5.
            item->SetS100_(i, QStringLiteral("Text %1/%2").arg(n).arg(i));
            item->SetF(i, n + i / 8.0);
        }
        for (int i = 1; i <= 5; ++i) {
            // For item 3 at i = 4 the integer is 7 and the Boolean false, as 7 is odd.
            item->SetI(i, n + i);
            item->SetB(i, (n + i) % 2 == 0);
        }
        area->AreaItems()->Add(item);
        om.saveWithId(item);
    }
    om.flush();
}

} // namespace bench
