// Global script properties, visibility, background colour and value-list
// overrides.
#include "domain/models/global_properties.h"
#include "domain/models/locale_case.h"
#include "platform/rtl/numbers.h"
#include "project/data_accessor.h"
#include "project/project.h"
#include <memory>

// A list read from a file may hold null entries (a JSON null among the
// items); they name nothing and are passed over.

GlobalProperty* TDataAccessor::FindGlobalScriptProperty(const QString& name)
{
    // Both sides are lowered with the same function, so names match whatever their case. With
    // several matches the first in the list is returned; it still belongs to the list, so don't
    // keep the pointer across a delete.
    const QString key = models::localeLower(name);
    for (GlobalProperty* p : owner->FGlobalScriptProperties->items)
        if (p && models::localeLower(p->name) == key)
            return p;
    LogText(QStringLiteral("Global Property not found in getter: \"%1\"").arg(key));
    return nullptr;
}

void TDataAccessor::GlobalPropertySet(const QString& name, const Variant& value)
{
    // The text first: a value without one (an array, an object) stops the
    // script before anything is stored.
    const QString text = value.isNull() ? QString() : value.toString();
    // Setting a new name also logs the "not found" line of the search before the "Added" line. A
    // found entry keeps its first spelling: setting "Rate" and then "RATE" leaves one entry, named
    // "Rate", with the second value.
    if (GlobalProperty* p = FindGlobalScriptProperty(name)) {
        p->value = text;
        LogText(QStringLiteral("Set Global Property %1:%2 ").arg(p->name, text));
    } else {
        auto added = std::make_unique<GlobalProperty>();
        added->name = name;
        added->value = text;
        // The list holds plain pointers and owns the entry from here on; GlobalPropertyDelete is
        // what frees a single one.
        owner->FGlobalScriptProperties->items.push_back(added.release());
        LogText(QStringLiteral("Added Global Property %1:%2 ").arg(name, text));
    }
    // Raised on each set, even when the text is the same as before. The handler may be unset,
    // hence the test.
    if (owner->FOnGlobaPropertiesChanged)
        owner->FOnGlobaPropertiesChanged(this);
}

// A missing property and one holding an empty text both give an empty text; GlobalPropertyExists
// tells them apart.
QString TDataAccessor::GlobalPropertyGetAsString(const QString& name)
{
    if (GlobalProperty* p = FindGlobalScriptProperty(name))
        return p->value;
    LogText(QStringLiteral("Global Property %1 does not exist").arg(name));
    return QString();
}

// 0 stands for a missing property, for a text that is no number and for a real 0; the log line is
// the only difference.
double TDataAccessor::GlobalPropertyGetAsNumber(const QString& name)
{
    GlobalProperty* p = FindGlobalScriptProperty(name);
    if (!p) {
        LogText(QStringLiteral("Global Property %1 does not exist").arg(name));
        return 0;
    }
    double d = 0;
    if (!rtl::TryStrToFloat(p->value, d)) {
        LogText(QStringLiteral("Global Property %1:%2 does not convert to number").arg(p->name, p->value));
        return 0;
    }
    return d;
}

// Numbers are tried before words: "-1" and "0.5" are true and "0" is false. After that only "true"
// and "false" count, in any case, so "yes" is logged and gives false.
bool TDataAccessor::GlobalPropertyGetAsBoolean(const QString& name)
{
    GlobalProperty* p = FindGlobalScriptProperty(name);
    if (!p) {
        LogText(QStringLiteral("Global Property %1 does not exist").arg(name));
        return false;
    }
    double d = 0;
    if (rtl::TryStrToFloat(p->value, d))
        return d != 0;
    if (p->value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (p->value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    LogText(QStringLiteral("Global Property %1:%2 does not convert to boolean").arg(p->name, p->value));
    return false;
}

// Matches like FindGlobalScriptProperty but writes no log line, so a script can probe for a name
// quietly.
bool TDataAccessor::GlobalPropertyExists(const QString& name)
{
    const QString key = models::localeLower(name);
    for (GlobalProperty* p : owner->FGlobalScriptProperties->items)
        if (p && models::localeLower(p->name) == key)
            return true;
    return false;
}

// Removes every entry that matches, not just the first, so a list with both "Rate" and "RATE"
// loses both. Returns false, and raises no event, when nothing matched.
bool TDataAccessor::GlobalPropertyDelete(const QString& name)
{
    const QString key = models::localeLower(name);
    auto& items = owner->FGlobalScriptProperties->items;
    bool removed = false;
    for (auto it = items.begin(); it != items.end();) {
        if (*it && models::localeLower((*it)->name) == key) {
            // Freed before the erase, which drops only the pointer. erase returns the next
            // position, so the iterator moves on by itself only in the other branch.
            delete *it;
            it = items.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // The event lets the IDE's list drop what is gone.
    if (removed && owner->FOnGlobaPropertiesChanged)
        owner->FOnGlobaPropertiesChanged(this);
    return removed;
}

// Puts a new list in place of the old one, so pointers and references into the old list must not
// be used afterwards. Unlike GlobalPropertyDelete, it raises the event and returns true even when
// the list was already empty.
bool TDataAccessor::GlobalPropertyDeleteAll()
{
    owner->FGlobalScriptProperties = std::make_unique<GlobalProperties>();
    if (owner->FOnGlobaPropertiesChanged)
        owner->FOnGlobaPropertiesChanged(this);
    return true;
}

void TDataAccessor::GlobalPropertiesDump()
{
    LogText(QStringLiteral("List of global properties:"));
    for (GlobalProperty* p : owner->FGlobalScriptProperties->items)
        if (p)
            LogText(QStringLiteral("%1 : %2").arg(p->name, p->value));
}

// When writeOrder accepts the name, this method itself just logs the call and keeps no visibility.
// The log shows True as -1, the number compareBulk also uses for it.
void TDataAccessor::SetVisibility(const QString& mappedPropertyName, bool visible)
{
    if (writeOrder(mappedPropertyName)) {
        LogText(QStringLiteral("VORN.SetVisibility('%1', %2) => success.")
                    .arg(mappedPropertyName, visible ? QStringLiteral("-1") : QStringLiteral("0")));
        return;
    }
    LogText(QStringLiteral("Scripter error => Data.SetVisibility(), property not found \"%1\"").arg(mappedPropertyName));
    logRegisteredProperties();
}

// The name is not looked up, so an unknown one gives true as well, and an earlier SetVisibility
// with false changes nothing here.
bool TDataAccessor::GetVisibility(const QString& mappedPropertyName)
{
    LogText(QStringLiteral("VORN.GetVisibility('%1') => success. Not implemented in Vorn IDE, always returns true")
                .arg(mappedPropertyName));
    return true;
}

// Returns whether writeOrder accepted the name; ApplyValidationOutcome does not use the result.
// The colour is logged as a signed number, so 0x80000000 appears as -2147483648.
bool TDataAccessor::SetBackgroundColor(const QString& propertyName, int32_t color)
{
    if (writeOrder(propertyName)) {
        LogText(QStringLiteral("VORN.SetBackgroundColor('%1', %2) => success.").arg(propertyName, QString::number(color)));
        return true;
    }
    LogText(QStringLiteral("Scripter error => Data.SetBackgroundColor(), property not found \"%1\"").arg(propertyName));
    logRegisteredProperties();
    return false;
}

bool TDataAccessor::OverrideValueListItems(const QString& propertyName, const Variant& items)
{
    // The name is checked before the items, so a call wrong in both is reported for its name only.
    if (!owner->areaItemData.contains(propertyName)) {
        LogText(QStringLiteral("Scripter error => Data.OverrideValueListItems(), property not found \"%1\"").arg(propertyName));
        LogText(QStringLiteral("List of registered properties:"));
        for (const auto& entry : owner->areaItemData)
            LogText(u'"' + entry.first + u'"');
        return false;
    }
    // True means a known name and an array, no more: the entries are not read or stored.
    if (items.isArray()) {
        LogText(QStringLiteral("VORN.OverrideValueListItems -> function was called. No execution in IDE. Property exists. "
                               "items is an Array. ValueList cannot be checked"));
        return true;
    }
    LogText(QStringLiteral("Scripter error => Data.OverrideValueListItems(), parameter items must be an array \"%1\"")
                .arg(LineText(items)));
    return false;
}
