/*
 * Reads a list of name and value pairs from JSON, finds a pair by name and writes the list back as
 * JSON. The list owns its items and deletes them with itself.
 */
#include "domain/models/global_properties.h"
#include "domain/models/json_declare.h"
#include "domain/models/locale_case.h"
#include "domain/models/owned.h"

VORN_RTTI_CLASS_UNIT(GlobalProperty, TObject, "ProposalDTOs")
{
    models::plainField(cls, "name", &GlobalProperty::name);
    models::plainField(cls, "value", &GlobalProperty::value);
}

VORN_RTTI_CLASS_UNIT(GlobalProperties, TObject, "ProposalDTOs")
{
    models::plainField(cls, "items", &GlobalProperties::items);
}

GlobalProperties::~GlobalProperties()
{
    models::freeAll(items);
}

GlobalProperties* GlobalProperties::CreateFromString(const QString& json)
{
    // JsonToNew gives nullptr for an empty, blank or null text, so that case is answered first
    // with an empty list the caller can search at once.
    if (json::IsNoObjectText(json))
        return new GlobalProperties;
    return json::JsonToNew<GlobalProperties>(json);
}

GlobalProperty* GlobalProperties::FindGlobalProperty(const QString& name) const
{
    QString key = models::localeLower(name);
    for (GlobalProperty* p : items)
        if (p && models::localeLower(p->name) == key)
            return p;
    return nullptr;
}

QString GlobalProperties::ToJSONString() const
{
    return json::ObjectToJson(this);
}
