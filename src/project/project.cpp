/*
 * Turns business-object properties into typed values in the project's flat maps, registers the
 * project classes for run-time type information and routes user messages. AddPropertyValue picks
 * the value field from the declared property type, and AddKeyValue tags the value and stores it,
 * reporting a duplicate key through ShowMessage. The message handler is one per process, shared by
 * all projects.
 */
#include "project/project.h"
#include "domain/models/global_properties.h"
#include "platform/rtti/declare.h"
#include "platform/rtti/typeof.h"
#include <cstdio>

VORN_RTTI_CLASS_UNIT(TResult, TObject, "UProject")
{
    cls.field("dataType", &TResult::dataType);
    cls.field("valueDouble", &TResult::valueDouble);
    cls.field("valueBoolean", &TResult::valueBoolean);
    cls.field("valueString", &TResult::valueString);
    cls.field("valueError", &TResult::valueError);
}

VORN_RTTI_CLASS_UNIT(TProjectProgramValueList, TObject, "UProject")
{
    cls.field("name", &TProjectProgramValueList::name);
    cls.field("values", &TProjectProgramValueList::values);
}

// Only these fields are registered. The project file is written from the maps directly, so a field
// added here is not thereby saved.
VORN_RTTI_CLASS_UNIT(TProject, TObject, "UProject")
{
    cls.field("clientCompanyName", &TProject::clientCompanyName);
    cls.field("buildingType", &TProject::buildingType);
    cls.field("selectedProgramName", &TProject::selectedProgramName);
    cls.field("comment", &TProject::comment);
    cls.field("fileName", &TProject::fileName);
    cls.field("isChanged", &TProject::isChanged);
    cls.field("currentScript", &TProject::currentScript);
}

namespace projectui {

namespace {
MessageHandler& handler()
{
    // Built on first use, so it can be set during static initialisation of another source file.
    static MessageHandler h;
    return h;
}
} // namespace

void SetMessageHandler(MessageHandler h)
{
    // Passing an empty handler brings back the stderr output.
    handler() = std::move(h);
}

void ShowMessage(const QString& text)
{
    if (handler())
        handler()(text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace projectui

QString GuidText(const QUuid& id)
{
    // Gives 38 characters: 32 hex digits, 4 hyphens and 2 braces. The project file reader refuses
    // GUID keys of another length or without braces.
    return id.toString(QUuid::WithBraces).toUpper();
}

TProject::TProject() : FGlobalScriptProperties(std::make_unique<GlobalProperties>()) {}

// Defined here because the header only forward-declares GlobalProperties, and unique_ptr needs the
// complete type to delete it.
TProject::~TProject() = default;

void TProject::AddKeyValue(TResultMap& dict, const QString& key, const TResultPtr& value, TResultDatatype dataType)
{
    // The type is set before the add, so it changes on a shared value even when the key is
    // refused.
    value->dataType = dataType;
    // A duplicate only shows a message and the caller carries on, whereas loading a project file
    // throws on one.
    if (!dict.add(key, value))
        projectui::ShowMessage(QStringLiteral("%1 for property %2 in %3")
                                   .arg(QStringLiteral("Duplicates not allowed"), key,
                                        identifierForDuplicatesNotAllowedException));
}

void TProject::AddPropertyValue(TResultMap& dict, const rtti::Property* property, const QString& name,
                                TObject* instance, const QString& prefix)
{
    const rtti::TypeInfo* t = property->type();
    rtti::Value v = instance ? property->getValue(instance) : rtti::Value();
    auto result = std::make_shared<TResult>();
    const QString key = prefix + name;
    const rtti::NullableType* nullable = t->asNullable();
    const rtti::TypeInfo* inner = nullable ? nullable->innerType() : nullptr;
    // Dereferences nullable, so call it only in branches where inner has matched a type.
    auto present = [&]() { return instance && nullable->hasValue(v.data()); };
    auto isCurrency = [](const rtti::TypeInfo* type) {
        // Currency is recognised by its float kind. The null check matters because inner is null
        // for a type that is not nullable.
        return type && type->asFloat() && type->asFloat()->floatKind() == rtti::FloatKind::Curr;
    };

    if (t == rtti::stringType()) {
        result->valueString = v.asString();
        AddKeyValue(dict, key, result, rdtString);
    } else if (t == rtti::integerType() || t == rtti::doubleType() || isCurrency(t)) {
        // Integers are stored as doubles too: an Integer 7 becomes valueDouble 7 with type
        // rdtDouble.
        result->valueDouble = v.isEmpty() ? 0 : v.asExtended();
        AddKeyValue(dict, key, result, rdtDouble);
    } else if (t == rtti::booleanType()) {
        result->valueBoolean = v.asBoolean();
        AddKeyValue(dict, key, result, rdtBoolean);
    } else if (inner == rtti::integerType() || inner == rtti::doubleType() || isCurrency(inner)) {
        // A null value and a missing instance both give 0, which scripts cannot tell from a stored
        // 0.
        result->valueDouble = present() ? nullable->value(v.data()).asExtended() : 0;
        AddKeyValue(dict, key, result, rdtDouble);
    } else if (inner == rtti::booleanType()) {
        result->valueBoolean = present() && nullable->value(v.data()).asBoolean();
        AddKeyValue(dict, key, result, rdtBoolean);
    } else if (inner == rtti::stringType()) {
        result->valueString = present() ? nullable->value(v.data()).asString() : QString();
        AddKeyValue(dict, key, result, rdtString);
    }
    // Any other type (date-times, GUIDs, 64-bit integers, enumerations,
    // objects) adds nothing.
}
