#pragma once
// The state of one audit step and its three buttons, filled by audit-step
// scripts (the script object State).
#include "platform/rtti/object.h"

class JSONAuditStepStateData : public TObject {
    VORN_CLASS(JSONAuditStepStateData)
public:
    // Fields start at their type's zero value; Defaults() gives the
    // defaults a new step shows.
    bool isCompleted = false;
    bool isEnabled = false;
    bool isVisible = false;
    bool isLeftButtonVisible = false;
    bool isRightButtonVisible = false;
    bool isInfoButtonVisible = false;
    QString leftButtonText;
    QString rightButtonText;
    QString infoButtonText;
    QString leftButtonGlyph;
    QString rightButtonGlyph;
    QString infoButtonGlyph;

    static JSONAuditStepStateData* Defaults();
    // An empty text gives the defaults; a text without a JSON object (white
    // space, null) gives nullptr; any other text is read over zero values.
    static JSONAuditStepStateData* FromJSONString(const QString& json);
    QString ToJSONString() const;
};
