// Program table lookups and searches over the imported items and areas.
#include "domain/models/locale_case.h"
#include "platform/rtl/exceptions.h"
#include "project/data_accessor.h"
#include "project/project.h"
#include <QStringBuilder>

namespace {

// Prints the keys as they are stored, which lets a script writer compare them with the key that
// failed.
void listKeys(TDataAccessor& a, const TLookupTable& table)
{
    for (const auto& row : table)
        a.LogText(u'"' + row.first + u'"');
}

void listTables(TDataAccessor& a, const TLookupTables& tables)
{
    a.LogText(QStringLiteral("List of program tables:"));
    for (const auto& t : tables)
        a.LogText(u'"' + t.first + u'"');
}

// The class identifier an item's values name; empty when they name none.
bool belongsTo(const TResultMap& item, const QString& classIdentifier)
{
    // The match is exact, case included, unlike the table lookups. An item without this value
    // belongs to no class, not even when classIdentifier is empty.
    const TResultPtr* c = item.find(QStringLiteral("Internal.ClassIdentifier"));
    return c && (*c)->valueString == classIdentifier;
}

} // namespace

// Both misses return Null and log what could have been asked for: the table names when the table
// is unknown, the table's keys when only the key is.
Variant TDataAccessor::TableLookup(const QString& table, const QString& key)
{
    // Only the argument is lowered here, so the tables and their keys must already be stored in
    // lower case to be found.
    const TLookupTable* t = owner->programLookupTables.find(models::localeLower(table));
    if (!t) {
        LogText(QStringLiteral("Scripter error => TableLookup(table, key): table \"%1\" not found.").arg(table));
        listTables(*this, owner->programLookupTables);
        return Variant::null();
    }
    if (const QString* v = t->find(models::localeLower(key))) {
        // The line is put together only while logging is on, which spares successful lookups that
        // work. The error lines below have no such test.
        if (Logging())
            LogText(QStringLiteral("Data.TableLookup('") % table % QStringLiteral("', '") % key
                    % QStringLiteral("') => ") % *v);
        return Variant(*v);
    }
    LogText(QStringLiteral("Scripter error => TableLookup(table, key): Lookup key \"%1\" not found in table \"%2\".")
                .arg(key, table));
    LogText(QStringLiteral("List of keys in this table (All keys are converted to lower case):"));
    listKeys(*this, *t);
    return Variant::null();
}

// Works on the same tables as TableLookup; only the way the key is built differs.
Variant TDataAccessor::TableLookupDual(const QString& table, const QString& primaryKey, const QString& secondaryKey)
{
    const TLookupTable* t = owner->programLookupTables.find(models::localeLower(table));
    if (!t) {
        LogText(QStringLiteral("Scripter error => TableLookupDual(table, primaryKey, secondaryKey): table \"%1\" not found.")
                    .arg(table));
        listTables(*this, owner->programLookupTables);
        return Variant::null();
    }
    // "North" and "12" become "North##12" and are looked up as "north##12", so TableLookup with
    // "North##12" finds the same entry. The log keeps the spelling of the caller.
    const QString composite = primaryKey + QStringLiteral("##") + secondaryKey;
    if (const QString* v = t->find(models::localeLower(composite))) {
        if (Logging())
            LogText(QStringLiteral("VORN.TableLookupDual('") % table % QStringLiteral("', '") % primaryKey
                    % QStringLiteral("', '") % secondaryKey % QStringLiteral("') => ") % *v);
        return Variant(*v);
    }
    LogText(QStringLiteral("Scripter error => TableLookupDual(table, primaryKey, secondaryKey): Lookup key \"%1\" not found in table \"%2\".")
                .arg(composite, table));
    LogText(QStringLiteral("Key building rule: primaryKey##secondaryKey. All keys are converted to lower case."));
    LogText(QStringLiteral("List of keys in this table:"));
    listKeys(*this, *t);
    return Variant::null();
}

// Walks the items until class and id both fit, then answers from that item alone. A miss gives
// Empty, not the Null of the table lookups, and compareBulk treats the two differently.
Variant TDataAccessor::GetPropertyGlobal(const QString& classIdentifier, const QString& id, const QString& propertyName)
{
    for (const auto& [itemId, item] : owner->areaItemsData) {
        if (!belongsTo(item, classIdentifier))
            continue;
        // The ids are compared as text, so id must be written exactly as GuidText writes it. Each
        // item of the class passed on the way adds a log line: a match on the third one comes
        // after two "not found" lines.
        if (GuidText(itemId) != id) {
            LogText(QStringLiteral("VORN.GetPropertyGlobal: id %1 not found in classidentifer %2").arg(id, classIdentifier));
            continue;
        }
        const TResultPtr* v = item.find(propertyName);
        // The right item was found, so a missing property ends the search rather than moving on to
        // other items.
        if (!v) {
            LogText(QStringLiteral("VORN.GetPropertyGlobal: property %1 is not in the classidentifer %2")
                        .arg(propertyName, classIdentifier));
            return Variant();
        }
        Variant result = ResultToVariant(propertyName, **v);
        LogText(QStringLiteral("VORN.GetPropertyGlobal(%1, %2, %3) => %4")
                    .arg(classIdentifier, id, propertyName, LineText(result)));
        return result;
    }
    LogText(QStringLiteral("VORNGetPropertyGlobal: classidentifer %1 not found").arg(classIdentifier));
    return Variant();
}

// The result is an array in every case: with searchInExistingItems false, or with no item of the
// class, it is just empty.
Variant TDataAccessor::SearchGlobal(const QString& classIdentifier, const QString& propertyName,
                                    bool searchInExistingItems)
{
    LogText(QStringLiteral("VORN.SearchGlobal(%1, %2, %3)")
                .arg(classIdentifier, propertyName, searchInExistingItems ? QStringLiteral("-1") : QStringLiteral("0")));
    std::vector<Variant> values;
    if (searchInExistingItems)
        for (const auto& entry : owner->areaItemsData) {
            const TResultMap& item = entry.second;
            if (!belongsTo(item, classIdentifier))
                continue;
            // An item without the property is logged and adds no entry. With three items of which
            // one lacks it, this gives two values while SearchGlobalExistingItemIDS gives three
            // ids, so don't pair the two arrays by position.
            if (const TResultPtr* v = item.find(propertyName))
                values.push_back(ResultToVariant(propertyName, **v));
            else
                LogText(QStringLiteral("SearchGlobal: property %1 is not in the classidentifer %2")
                            .arg(propertyName, classIdentifier));
        }
    return Variant::arrayOf(std::move(values));
}

// Lists the items in the order SearchGlobal walks them. The texts come from GuidText and so have
// the form GetPropertyGlobal expects for its id.
Variant TDataAccessor::SearchGlobalExistingItemIDS(const QString& classIdentifier)
{
    LogText(QStringLiteral("VORN.SearchGlobalExistingItemIDS(%1)").arg(classIdentifier));
    std::vector<Variant> ids;
    for (const auto& [itemId, item] : owner->areaItemsData)
        if (belongsTo(item, classIdentifier))
            ids.emplace_back(GuidText(itemId));
    return Variant::arrayOf(std::move(ids));
}

Variant TDataAccessor::GetAreaNames()
{
    std::vector<Variant> names;
    for (const auto& entry : owner->areasData) {
        const TResultPtr* v = entry.second.find(QStringLiteral("Area.Name"));
        // One area without a name stops the call with an exception; no shorter list is returned.
        // SearchGlobal, in contrast, passes over an item that lacks its property.
        if (!v)
            throw EListError(QStringLiteral("Item not found"));
        // Takes the stored text as it is, without ResultToVariant, so each entry is a text.
        names.emplace_back((*v)->valueString);
    }
    return Variant::arrayOf(std::move(names));
}
