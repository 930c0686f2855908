/*
 * Describes the audit step state to the reflection system and converts it to and from JSON text.
 * FromJSONString either builds a default state or reads the given text, and ToJSONString writes
 * the current object.
 */
#include "domain/models/audit_step_state.h"
#include "domain/models/json_declare.h"
#include <memory>

VORN_RTTI_CLASS_UNIT(JSONAuditStepStateData, TObject, "UJSONAuditStepStateData")
{
    using S = JSONAuditStepStateData;
    models::plainField(cls, "isCompleted", &S::isCompleted);
    models::plainField(cls, "isEnabled", &S::isEnabled);
    models::plainField(cls, "isVisible", &S::isVisible);
    models::plainField(cls, "isLeftButtonVisible", &S::isLeftButtonVisible);
    models::plainField(cls, "isRightButtonVisible", &S::isRightButtonVisible);
    models::plainField(cls, "isInfoButtonVisible", &S::isInfoButtonVisible);
    models::plainField(cls, "leftButtonText", &S::leftButtonText);
    models::plainField(cls, "rightButtonText", &S::rightButtonText);
    models::plainField(cls, "infoButtonText", &S::infoButtonText);
    models::plainField(cls, "leftButtonGlyph", &S::leftButtonGlyph);
    models::plainField(cls, "rightButtonGlyph", &S::rightButtonGlyph);
    models::plainField(cls, "infoButtonGlyph", &S::infoButtonGlyph);
    // Defaults() is not registered, but reflection callers can still reach it by passing an empty
    // text to this method.
    cls.classMethod("FromJSONString", &S::FromJSONString).param("json").givesResult();
    cls.method("ToJSONString", &S::ToJSONString);
}

// The caller owns the returned object. The unique_ptr frees it if a step before release() throws.
// Completed, enabled and left-button visibility stay false, so the left button starts hidden
// although its glyph is set.
JSONAuditStepStateData* JSONAuditStepStateData::Defaults()
{
    auto s = std::make_unique<JSONAuditStepStateData>();
    s->isVisible = true;
    s->isRightButtonVisible = true;
    s->isInfoButtonVisible = true;
    s->rightButtonText = QStringLiteral("Open...");
    s->infoButtonText = QStringLiteral("Info...");
    s->leftButtonGlyph = QStringLiteral("H");
    s->rightButtonGlyph = QStringLiteral("H");
    s->infoButtonGlyph = QStringLiteral("q");
    return s.release();
}

JSONAuditStepStateData* JSONAuditStepStateData::FromJSONString(const QString& json)
{
    // This case is separate because "{}" is not the same as empty text: it leaves isVisible false,
    // whereas the defaults make it true.
    if (json.isEmpty())
        return Defaults();
    return json::JsonToNew<JSONAuditStepStateData>(json);
}

QString JSONAuditStepStateData::ToJSONString() const
{
    return json::ObjectToJson(this);
}
