/*
 * Registers the configuration's fields and its JSON writer with the runtime type information, and
 * creates configurations from defaults or from JSON text. FromJSONString sorts its input first: an
 * absent configuration goes to Defaults(), blank text gives no object, and the rest goes to the
 * JSON reader. The objects share no state, so changing one leaves the others as they were.
 */
#include "project/dynamic_ui_configuration.h"
#include "platform/json/json_model.h"
#include "platform/rtti/declare.h"
#include <memory>

// Each registered name is a string of its own beside the member pointer, so renaming a member in
// the class does not rename it here. A new field needs its own line in this list, which follows
// the declaration order of the header.
VORN_RTTI_CLASS_UNIT(JSONDynamicUIConfiguration, TObject, "UJSONDynamicUIConfiguration")
{
    using D = JSONDynamicUIConfiguration;
    // This switch and isFileUploadButtonDisabled further down are separate fields. Both start
    // false and nothing here keeps them opposite, so code that sets one has to consider the other.
    cls.field("isFileUploadButtonEnabled", &D::isFileUploadButtonEnabled).visibility(rtti::Visibility::Public);
    cls.field("isNotesAndMeasuresDisabled", &D::isNotesAndMeasuresDisabled).visibility(rtti::Visibility::Public);
    cls.field("isDrawingsDisabled", &D::isDrawingsDisabled).visibility(rtti::Visibility::Public);
    cls.field("isBuildingInfoDisabled", &D::isBuildingInfoDisabled).visibility(rtti::Visibility::Public);
    cls.field("isClientInfoDisabled", &D::isClientInfoDisabled).visibility(rtti::Visibility::Public);
    cls.field("isAssessmentDateDisabled", &D::isAssessmentDateDisabled).visibility(rtti::Visibility::Public);
    cls.field("isProposalsDisabled", &D::isProposalsDisabled).visibility(rtti::Visibility::Public);
    cls.field("isReadNotesDisabled", &D::isReadNotesDisabled).visibility(rtti::Visibility::Public);
    cls.field("isDirectionsDisabled", &D::isDirectionsDisabled).visibility(rtti::Visibility::Public);
    cls.field("isAllocationListDisabled", &D::isAllocationListDisabled).visibility(rtti::Visibility::Public);
    cls.field("isProgramListDisabled", &D::isProgramListDisabled).visibility(rtti::Visibility::Public);
    cls.field("isClientAddressDisabled", &D::isClientAddressDisabled).visibility(rtti::Visibility::Public);
    cls.field("isAddToDoButtonEnabled", &D::isAddToDoButtonEnabled).visibility(rtti::Visibility::Public);
    cls.field("isProjectInfoButtonEnabled", &D::isProjectInfoButtonEnabled).visibility(rtti::Visibility::Public);
    cls.field("isFileUploadButtonDisabled", &D::isFileUploadButtonDisabled).visibility(rtti::Visibility::Public);
    // The one switch whose value depends on how the object was made: true from Defaults(), false
    // in a plainly constructed object.
    cls.field("isEnabledPhotoButton", &D::isEnabledPhotoButton).visibility(rtti::Visibility::Public);
    cls.field("isAdvancedRegionCollapsed", &D::isAdvancedRegionCollapsed).visibility(rtti::Visibility::Public);
    cls.field("isShowExistingOnly", &D::isShowExistingOnly).visibility(rtti::Visibility::Public);
    cls.field("isHideAlreadyUsedItems", &D::isHideAlreadyUsedItems).visibility(rtti::Visibility::Public);
    cls.field("isAddAreaNameToAreaItemNameDisabled", &D::isAddAreaNameToAreaItemNameDisabled).visibility(rtti::Visibility::Public);
    cls.field("isAddItemRecommendButtonDisabled", &D::isAddItemRecommendButtonDisabled).visibility(rtti::Visibility::Public);
    cls.field("isMenuItemRecommendedInfoHidden", &D::isMenuItemRecommendedInfoHidden).visibility(rtti::Visibility::Public);
    cls.field("isMenuItemRecommendedChangeOperatingScheduleHidden", &D::isMenuItemRecommendedChangeOperatingScheduleHidden).visibility(rtti::Visibility::Public);
    cls.field("isMenuItemRecommendedRemoveHidden", &D::isMenuItemRecommendedRemoveHidden).visibility(rtti::Visibility::Public);
    cls.field("isItemInfoRecommendButtonDisabled", &D::isItemInfoRecommendButtonDisabled).visibility(rtti::Visibility::Public);
    // One of the five text fields among the switches; like the others it starts as an empty
    // string.
    cls.field("recommendationMeasureButtonText", &D::recommendationMeasureButtonText).visibility(rtti::Visibility::Public);
    cls.field("isItemInfoAdditionalRecommendationButtonDisabled", &D::isItemInfoAdditionalRecommendationButtonDisabled).visibility(rtti::Visibility::Public);
    cls.field("additionalMeasureButtonText", &D::additionalMeasureButtonText).visibility(rtti::Visibility::Public);
    cls.field("isAddItemCountButtonBypassed", &D::isAddItemCountButtonBypassed).visibility(rtti::Visibility::Public);
    cls.field("isProposalEditUtilitiesHidden", &D::isProposalEditUtilitiesHidden).visibility(rtti::Visibility::Public);
    cls.field("isProposalCostSavingTabHidden", &D::isProposalCostSavingTabHidden).visibility(rtti::Visibility::Public);
    cls.field("isProposalOtherTabHidden", &D::isProposalOtherTabHidden).visibility(rtti::Visibility::Public);
    cls.field("isProposalItemCostTabHidden", &D::isProposalItemCostTabHidden).visibility(rtti::Visibility::Public);
    cls.field("proposalCostSavingTabText", &D::proposalCostSavingTabText).visibility(rtti::Visibility::Public);
    cls.field("proposalOtherTabText", &D::proposalOtherTabText).visibility(rtti::Visibility::Public);
    cls.field("proposalItemCostTabText", &D::proposalItemCostTabText).visibility(rtti::Visibility::Public);
    cls.field("isAddDeleteProposalHeaderHidden", &D::isAddDeleteProposalHeaderHidden).visibility(rtti::Visibility::Public);
    cls.field("isAddItemBackButtonHidden", &D::isAddItemBackButtonHidden).visibility(rtti::Visibility::Public);
    cls.field("isAddItemAreaBurgerButtonHidden", &D::isAddItemAreaBurgerButtonHidden).visibility(rtti::Visibility::Public);
    cls.field("isAddItemAreaComboDisabled", &D::isAddItemAreaComboDisabled).visibility(rtti::Visibility::Public);
    cls.field("isHideAddItemSearch", &D::isHideAddItemSearch).visibility(rtti::Visibility::Public);
    // Only the writer is registered as a method. Defaults() and FromJSONString() are static and
    // are not in this list.
    cls.method("ToJSONString", &D::ToJSONString);
}

// Returns a new object on each call, so a caller may change it without affecting later defaults.
JSONDynamicUIConfiguration* JSONDynamicUIConfiguration::Defaults()
{
    auto d = std::make_unique<JSONDynamicUIConfiguration>();
    d->isEnabledPhotoButton = true;
    // release() gives up the smart pointer's ownership, so the caller has to see that the object
    // is freed.
    return d.release();
}

// Three outcomes have to be told apart: empty text gives the defaults, a single space gives
// nullptr, and "{}" gives an object with zero values, its photo button off. Callers must therefore
// check for nullptr.
JSONDynamicUIConfiguration* JSONDynamicUIConfiguration::FromJSONString(const QString& json)
{
    // The comparison is exact and case-sensitive. Text such as " null " or "NULL" does not match
    // and goes on to the JSON reader.
    if (json.isEmpty() || json == QLatin1String("null"))
        return Defaults();
    // Has to follow the test above, because empty text also trims to empty and would otherwise
    // yield nullptr instead of the defaults.
    if (json.trimmed().isEmpty())
        return nullptr;
    // Nothing is caught here, so an exception from the reader goes to the caller. The defaults are
    // not applied to this text: if it leaves out isEnabledPhotoButton, the field stays false.
    return json::JsonToNew<JSONDynamicUIConfiguration>(json);
}

QString JSONDynamicUIConfiguration::ToJSONString() const
{
    // Passes the object itself and changes nothing in it, so it can be called on a const
    // configuration.
    return json::ObjectToJson(this);
}
