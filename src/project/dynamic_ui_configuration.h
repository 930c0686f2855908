#pragma once
// Switches and texts with which scripts adapt the audit application's user
// interface (the script object DynamicUIConfiguration).
#include "platform/rtti/object.h"

class JSONDynamicUIConfiguration : public TObject {
    VORN_CLASS(JSONDynamicUIConfiguration)
public:
    // Fields start at their type's zero value; Defaults() turns the photo
    // button on.
    bool isFileUploadButtonEnabled = false;
    bool isNotesAndMeasuresDisabled = false;
    bool isDrawingsDisabled = false;
    bool isBuildingInfoDisabled = false;
    bool isClientInfoDisabled = false;
    bool isAssessmentDateDisabled = false;
    bool isProposalsDisabled = false;
    bool isReadNotesDisabled = false;
    bool isDirectionsDisabled = false;
    bool isAllocationListDisabled = false;
    bool isProgramListDisabled = false;
    bool isClientAddressDisabled = false;
    bool isAddToDoButtonEnabled = false;
    bool isProjectInfoButtonEnabled = false;
    bool isFileUploadButtonDisabled = false;
    bool isEnabledPhotoButton = false;
    bool isAdvancedRegionCollapsed = false;
    bool isShowExistingOnly = false;
    bool isHideAlreadyUsedItems = false;
    bool isAddAreaNameToAreaItemNameDisabled = false;
    bool isAddItemRecommendButtonDisabled = false;
    bool isMenuItemRecommendedInfoHidden = false;
    bool isMenuItemRecommendedChangeOperatingScheduleHidden = false;
    bool isMenuItemRecommendedRemoveHidden = false;
    bool isItemInfoRecommendButtonDisabled = false;
    QString recommendationMeasureButtonText;
    bool isItemInfoAdditionalRecommendationButtonDisabled = false;
    QString additionalMeasureButtonText;
    bool isAddItemCountButtonBypassed = false;
    bool isProposalEditUtilitiesHidden = false;
    bool isProposalCostSavingTabHidden = false;
    bool isProposalOtherTabHidden = false;
    bool isProposalItemCostTabHidden = false;
    QString proposalCostSavingTabText;
    QString proposalOtherTabText;
    QString proposalItemCostTabText;
    bool isAddDeleteProposalHeaderHidden = false;
    bool isAddItemBackButtonHidden = false;
    bool isAddItemAreaBurgerButtonHidden = false;
    bool isAddItemAreaComboDisabled = false;
    bool isHideAddItemSearch = false;

    static JSONDynamicUIConfiguration* Defaults();
    // An empty text or exactly null gives the defaults; white space alone
    // gives nullptr; any other text is read over zero values.
    static JSONDynamicUIConfiguration* FromJSONString(const QString& json);
    QString ToJSONString() const;
};
