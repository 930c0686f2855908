// The accessor's core: the property getter and setter with their search
// orders, the conversion of stored values, and LogString.
#include "project/data_accessor.h"
#include "libraries/strutils_routines.h"
#include "platform/rtl/numbers.h"
#include "project/accessor_objects.h"
#include "project/pdf_annotations.h"
#include "project/project.h"
#include <QStringBuilder>

// Stores the project pointer without a check, and null is accepted here. LogText and LogString
// then stay silent, but the property lookups dereference owner and need a project first.
TDataAccessor::TDataAccessor(TProject* project) : owner(project) {}

TDataAccessor::~TDataAccessor() = default;

// Binds the accessor to this project, replacing the owner its constructor stored. The accessor
// must not be null. The write reaches a private field, which TProject may do as a friend.
void TProject::SetAccessorOwner(TDataAccessor* accessor)
{
    accessor->owner = this;
}

QString TDataAccessor::LineText(const Variant& value)
{
    try {
        // Arrays and null are answered before a conversion is tried, so the catch below only
        // serves other values that refuse to become text.
        if (value.isArray() || value.isNull())
            return QString();
        return value.toString();
    } catch (const Exception&) {
        return QString();
    }
}

bool TDataAccessor::Logging() const
{
    return owner && owner->FOnLog;
}

void TDataAccessor::LogText(const QString& text)
{
    if (Logging())
        owner->FOnLog(owner, text);
}

void TDataAccessor::LogString(const Variant& value)
{
    if (!owner || !owner->FOnLog)
        return;
    auto line = [&](const QString& text) { owner->FOnLog(owner, text); };
    if (value.isNull()) {
        line(QStringLiteral("VORN.LogString: IsNull"));
        return;
    }
    if (value.isEmpty()) {
        line(QStringLiteral("VORN.LogString: IsEmpty"));
        return;
    }
    if (value.isArray()) {
        // Elements pass through 8-bit text in the ANSI code page: characters
        // it lacks show as "?". An element without a text form raises.
        auto ansi = [](const Variant& x) { return strutils::FromAnsi(strutils::ToAnsi(x.toString())); };
        line(QStringLiteral("VORN.LogString IsArray:"));
        // Both bounds are inclusive. With low bounds of 0, an array holding "x" and an inner array
        // of "a" and null logs "0: x", "[1,0]: a" and "[1,1]: null".
        for (int32_t i = value.lowBound(1); i <= value.highBound(1); ++i) {
            const Variant& e = value.element(&i, 1);
            if (e.isArray()) {
                // Only one level of nesting is unfolded. An array found inside an inner array goes
                // through the text conversion like a plain value.
                for (int32_t j = e.lowBound(1); j <= e.highBound(1); ++j) {
                    const Variant& x = e.element(&j, 1);
                    QString text = x.isNull() ? QStringLiteral("null")
                                 : x.isEmpty() ? QStringLiteral("empty")
                                               : ansi(x);
                    // The text is inserted last, after both indexes, so a "%1" inside it is logged
                    // as it stands and not taken for a placeholder.
                    line(QStringLiteral("[%1,%2]: %3").arg(i).arg(j).arg(text));
                }
            } else if (e.isNull()) {
                line(QStringLiteral("%1: Null").arg(i));
            } else if (e.isEmpty()) {
                line(QStringLiteral("%1: Empty").arg(i));
            } else {
                line(QStringLiteral("%1: %2").arg(i).arg(ansi(e)));
            }
        }
        return;
    }
    QString text;
    // A single value that cannot become text is caught here and logged as the exception's message,
    // whereas a failing array element ends the call with its exception.
    try {
        text = value.toString();
    } catch (const Exception& e) {
        text = QStringLiteral("VORN.LogString (exception): ") + e.message();
    }
    line(text);
}

// Finds the value for GetProperty: the first map that holds the name wins, with the current item
// ahead of file and area data. The result points at the stored object, not a copy, so it must not
// outlive the map entry.
TResult* TDataAccessor::readOrder(const QString& name) const
{
    const TProject& p = *owner;
    // A map whose switch is off becomes a null entry and is skipped. Importing complete file data
    // also opens the basic map, so with only importCompleteFileData set both are searched, basic
    // first.
    const TResultMap* maps[6] = {
        &p.areaItemData,
        p.showExistingItem ? &p.existingAreaItemData : nullptr,
        &p.defaultFileData,
        p.importBasicFileData || p.importCompleteFileData ? &p.basicFileData : nullptr,
        p.importCompleteFileData ? &p.completeFileData : nullptr,
        &p.areaData,
    };
    for (const TResultMap* m : maps)
        if (m)
            if (const TResultPtr* v = m->find(name))
                return v->get();
    return nullptr;
}

// Finds the value SetProperty changes. Here the item's map comes last and the existing item's map
// is not searched, so for a name in both defaultFileData and areaItemData a read takes the item's
// entry and a write the default file's.
TResult* TDataAccessor::writeOrder(const QString& name) const
{
    const TProject& p = *owner;
    const TResultMap* maps[5] = {
        &p.defaultFileData,
        p.importBasicFileData || p.importCompleteFileData ? &p.basicFileData : nullptr,
        p.importCompleteFileData ? &p.completeFileData : nullptr,
        &p.areaData,
        &p.areaItemData,
    };
    for (const TResultMap* m : maps)
        if (m)
            if (const TResultPtr* v = m->find(name))
                return v->get();
    return nullptr;
}

// Lists the names map by map in the order of writeOrder and under the same import switches. A name
// held by two maps appears twice.
void TDataAccessor::logRegisteredProperties()
{
    const TProject& p = *owner;
    LogText(QStringLiteral("List of registered properties:"));
    auto list = [&](const TResultMap& m) {
        for (const auto& entry : m)
            LogText(u'"' + entry.first + u'"');
    };
    list(p.defaultFileData);
    if (p.importBasicFileData || p.importCompleteFileData)
        list(p.basicFileData);
    if (p.importCompleteFileData)
        list(p.completeFileData);
    list(p.areaData);
    list(p.areaItemData);
}

Variant TDataAccessor::ResultToVariant(const QString& name, const TResult& value)
{
    // Asked once up front, so that no log text is built when nobody listens.
    const bool log = Logging();
    switch (value.dataType) {
    case rdtDouble:
        if (log)
            LogText(QStringLiteral("VORN.GetProperty('") % name % QStringLiteral("') => double: ")
                    % rtl::FloatToStr(value.valueDouble));
        return Variant(value.valueDouble);
    case rdtBoolean:
        // True is logged as -1 and false as 0, while the script receives a real boolean.
        if (log)
            LogText(QStringLiteral("VORN.GetProperty('") % name % QStringLiteral("') => boolean: ")
                    % (value.valueBoolean ? QStringLiteral("-1") : QStringLiteral("0")));
        return Variant(value.valueBoolean);
    case rdtString:
        if (log)
            LogText(QStringLiteral("VORN.GetProperty('") % name % QStringLiteral("') => string: ") % value.valueString);
        return Variant(value.valueString);
    case rdtError:
        if (log)
            LogText(QStringLiteral("VORN.GetProperty('") % name % QStringLiteral("') => error: ") % value.valueError);
        // An error reaches the script as its plain text; only the log line tells it from a string.
        return Variant(value.valueError);
    }
    return Variant();
}

Variant TDataAccessor::GetProperty(const QString& name)
{
    if (TResult* v = readOrder(name))
        return ResultToVariant(name, *v);
    LogText(QStringLiteral("Scripter error => Data.GetProperty(), property not found \"%1\"").arg(name));
    logRegisteredProperties();
    // A missing property gives null rather than an exception, so the script runs on and can test
    // for it.
    return Variant::null();
}

void TDataAccessor::SetProperty(const QString& name, const Variant& value)
{
    if (TResult* v = writeOrder(name)) {
        StoreConvertedValue(name, *v, value);
        return;
    }
    LogText(QStringLiteral("Scripter error => Data.SetProperty(), property not found \"%1\"").arg(name));
    logRegisteredProperties();
}

void TDataAccessor::StoreConvertedValue(const QString& name, TResult& stored, const Variant& value)
{
    // The value object is changed in place, so every map holding it sees
    // the change; a failed conversion stores nothing.
    try {
        // The stored type decides the conversion and never changes: a text assigned to an
        // rdtDouble property must convert to a number or the old value stays.
        switch (stored.dataType) {
        case rdtDouble: stored.valueDouble = value.toDouble(); break;
        case rdtBoolean: stored.valueBoolean = value.toBool(); break;
        case rdtString: stored.valueString = value.toString(); break;
        case rdtError: stored.valueError = value.toString(); break;
        }
    } catch (const Exception& e) {
        // All three texts go into one arg() call, which replaces the markers in a single pass, so
        // a "%2" inside the name is left alone.
        LogText(QStringLiteral("Scripter error => VORN.SetProperty('%1', '%2'): %3")
                    .arg(name, LineText(value), e.message()));
        return;
    }
    if (Logging())
        LogText(QStringLiteral("VORN.SetProperty('") % name % QStringLiteral("', '") % LineText(value)
                % QStringLiteral("') => success."));
    // Raised only after a successful store, even when the new value equals the old. The handler
    // gets the script's original value, not the converted one, and its exceptions are not caught
    // here.
    if (owner->FOnDataChanged)
        owner->FOnDataChanged(owner, name, value);
}
