// The data accessor's classes as scripts see them, and its registration
// with a scripter: the objects VORN and Utilities and the constants the
// accessor's callers use.
#include "engine/host/rtti_dispatch.h"
#include "engine/scripter.h"
#include "platform/rtti/declare.h"
#include "project/accessor_objects.h"
#include "project/data_accessor.h"
#include "project/pdf_annotations.h"

#include <initializer_list>

// Ties each name a script may call to a member function. Scripts depend on the quoted text, not on
// the C++ identifier, so renaming a method in C++ leaves them working while changing a string here
// breaks them. The param calls name the arguments by position and must follow the order of the C++
// signature.
VORN_RTTI_CLASS_UNIT(TDataAccessor, TObject, "UProject")
{
    using A = TDataAccessor;
    cls.method("GetProperty", &A::GetProperty).param("name");
    cls.method("SetProperty", &A::SetProperty).param("name").param("value");
    cls.method("LogString", &A::LogString).param("value");
    cls.method("TableLookup", &A::TableLookup).param("table").param("key");
    cls.method("TableLookupDual", &A::TableLookupDual).param("table").param("primaryKey").param("secondaryKey");
    cls.method("BulkValidation", &A::BulkValidation).param("data");
    cls.method("BulkVornMessage", &A::BulkVornMessage).param("data").param("messagePropertyName");
    cls.method("GlobalPropertyDelete", &A::GlobalPropertyDelete).param("name");
    cls.method("GlobalPropertyDeleteAll", &A::GlobalPropertyDeleteAll);
    cls.method("GlobalPropertyExists", &A::GlobalPropertyExists).param("name");
    cls.method("GlobalPropertiesDump", &A::GlobalPropertiesDump);
    cls.method("GlobalPropertySet", &A::GlobalPropertySet).param("name").param("value");
    cls.method("GlobalPropertyGetAsString", &A::GlobalPropertyGetAsString).param("name");
    cls.method("GlobalPropertyGetAsNumber", &A::GlobalPropertyGetAsNumber).param("name");
    cls.method("GlobalPropertyGetAsBoolean", &A::GlobalPropertyGetAsBoolean).param("name");
    cls.method("SetVisibility", &A::SetVisibility).param("mappedPropertyName").param("visible");
    cls.method("GetVisibility", &A::GetVisibility).param("mappedPropertyName");
    cls.method("SetBackgroundColor", &A::SetBackgroundColor).param("propertyName").param("color");
    cls.method("OverrideValueListItems", &A::OverrideValueListItems).param("propertyName").param("items");
    cls.method("GetPropertyGlobal", &A::GetPropertyGlobal).param("classIdentifier").param("id").param("propertyName");
    cls.method("SearchGlobal", &A::SearchGlobal).param("classIdentifier").param("propertyName").param("searchInExistingItems");
    cls.method("SearchGlobalExistingItemIDS", &A::SearchGlobalExistingItemIDS).param("classIdentifier");
    cls.method("GetAreaNames", &A::GetAreaNames);
    // The three regular expression calls take the input before the pattern; both are strings, so a
    // swapped pair would not be caught by type.
    cls.method("RegExIsMatch", &A::RegExIsMatch).param("input").param("pattern");
    cls.method("RegExReplace", &A::RegExReplace).param("input").param("pattern").param("replacement");
    cls.method("RegExSplit", &A::RegExSplit).param("input").param("pattern");
    cls.method("SetAuditStepHTMLText", &A::SetAuditStepHTMLText).param("text");
    cls.method("SetAuditStepHTMLTextArray", &A::SetAuditStepHTMLTextArray).param("data");
    cls.method("OpenInfo", &A::OpenInfo);
    // The definition leaves its arguments unnamed, so the meaning of each position is read from
    // here: a name, two numbers, then two booleans that go with those numbers in the same order.
    cls.method("SetDefaultOperatingSchedule", &A::SetDefaultOperatingSchedule)
        .param("opName").param("value").param("valueInPeak").param("setValue").param("setValueInPeak");
    cls.method("SearchGlobalRecommendedItemIDS", &A::SearchGlobalRecommendedItemIDS).param("classIdentifier");
    cls.method("GetPropertyGlobalRecommended", &A::GetPropertyGlobalRecommended)
        .param("measureID").param("transformationID").param("propertyName");
    // Returns a TDataAccessorBulkResult, a class that RegisterDataAccessor also defines in the
    // scripter so that scripts can work with the object.
    cls.method("RetrieveGlobalPropertiesRecommendedAndExistingBulk", &A::RetrieveGlobalPropertiesRecommendedAndExistingBulk)
        .param("classIdentifier").param("arrayOfPropertyNames").param("useProposalMeasures").param("proposalID");
    cls.method("GetProposalIDs", &A::GetProposalIDs);
    cls.method("GetRecommendedTargetIDs", &A::GetRecommendedTargetIDs).param("measureid").param("transformationID");
    cls.method("GetInspectionRating", &A::GetInspectionRating).param("measureid").param("transformationID").param("areaid");
    cls.method("SetInspectionRating", &A::SetInspectionRating)
        .param("measureid").param("transformationID").param("areaid").param("rating");
    cls.method("GetDocumentNames", &A::GetDocumentNames);
    cls.method("GetReportNames", &A::GetReportNames);
    cls.method("IsDocumentSigned", &A::IsDocumentSigned).param("documentName");
    cls.method("OpenDocuments", &A::OpenDocuments);
    cls.method("OpenReports", &A::OpenReports);
    cls.method("OpenReport", &A::OpenReport).param("reportName");
    cls.method("OpenDocument", &A::OpenDocument).param("documentName");
    cls.method("OpenArea", &A::OpenArea).param("areaName");
    cls.method("OpenAreaItemExisting", &A::OpenAreaItemExisting).param("areaName").param("areaItemName");
    cls.method("OpenAreaItemExistingByID", &A::OpenAreaItemExistingByID).param("id");
    cls.method("OpenInspectionRating", &A::OpenInspectionRating).param("measureid").param("transformationID").param("areaid");
    cls.method("SetAuditStepDetailText", &A::SetAuditStepDetailText).param("text");
    cls.method("OpenClientInfo", &A::OpenClientInfo);
    cls.method("OpenBuildingInfo", &A::OpenBuildingInfo);
    cls.method("OpenDrawings", &A::OpenDrawings);
    cls.method("IsPDFDocumentProcessed", &A::IsPDFDocumentProcessed).param("documentName");
    cls.method("GetPDFAnnotationItemList", &A::GetPDFAnnotationItemList).param("documentName");
    // Takes the same two arguments as HasPDFAnnotationObject below, so a script can ask first and
    // fetch afterwards with the same pair.
    cls.method("GetPDFAnnotationObject", &A::GetPDFAnnotationObject).param("documentName").param("annotationName");
    cls.method("HasPDFAnnotationObject", &A::HasPDFAnnotationObject).param("documentName").param("annotationName");
    // Accepts the object that RetrieveGlobalPropertiesRecommendedAndExistingBulk returned and only
    // reads it; ownership stays with the accessor.
    cls.method("LogTDataAccessorBulkResult", &A::LogTDataAccessorBulkResult).param("value");
}

namespace {
// One row of the constant tables below. The name has to be a Latin-1 literal, since addConstants
// converts it that way.
struct IntConstant {
    const char* name;
    int32_t value;
};

// Adds the constants one by one in table order, each as a 32-bit integer variant.
void addConstants(TatCustomScripter& scripter, std::initializer_list<IntConstant> constants)
{
    for (const IntConstant& c : constants)
        scripter.AddConstant(QString::fromLatin1(c.name), Variant(c.value));
}
} // namespace

// Adds ten colours as integers and four annotation names as strings. Each colour has alpha FF,
// which sets the sign bit, so scripts see negative numbers: 0xFF009900 becomes -16738048. The
// explicit cast is needed because such a value does not fit int32_t and the braces would reject
// the narrowing.
void AddColourAndAnnotationConstants(TatCustomScripter& scripter)
{
    // Colours keep their bit patterns (alpha, red, green, blue) as signed
    // 32-bit integers.
    addConstants(scripter, {
        {"CorvaneBrandGreen", int32_t(0xFF009900u)}, {"CorvaneLightGreen", int32_t(0xFFD6EFD5u)},
        {"CorvanePrimaryBlue", int32_t(0xFF007FCFu)}, {"CorvaneLightBlue", int32_t(0xFFBAE2FBu)},
        {"CorvaneDarkGray", int32_t(0xFF222222u)}, {"CorvaneMediumGray", int32_t(0xFF777777u)},
        {"CorvaneLightGray", int32_t(0xFFCCCCCCu)}, {"CorvaneVeryLightGray", int32_t(0xFFEEEEEEu)},
        {"CorvaneDangerRed", int32_t(0xFFCC0000u)}, {"CorvaneActiveYellow", int32_t(0xFFFFF7CCu)},
    });
    // These strings are the lower-case names that GetPDFAnnotationObject stores in annotationType
    // and HasPDFAnnotationObject compares with. A script can therefore test a type against the
    // constant, provided both sides change together.
    scripter.AddConstant(QStringLiteral("CPDFAnnotationSignature"), Variant(QStringLiteral("signature")));
    scripter.AddConstant(QStringLiteral("CPDFAnnotationCheckmark"), Variant(QStringLiteral("checkmark")));
    scripter.AddConstant(QStringLiteral("CPDFAnnotationText"), Variant(QStringLiteral("text")));
    scripter.AddConstant(QStringLiteral("CPDFAnnotationDate"), Variant(QStringLiteral("date")));
}

// Scripts use these names exactly as spelled here, and the numbers are what they pass on, so
// neither can change without affecting existing scripts.
void AddStateAndConditionConstants(TatCustomScripter& scripter)
{
    // Numbers are unique only within a group, and not always there. valDefault and valEquals are
    // both 0, so a value has meaning only in its own column of a bulk row. valIgnore,
    // valDontChange and valIsEmpty are all -1 and cannot be told apart afterwards. valTrue is 2
    // and valFalse is 1, so neither may be replaced by a plain boolean converted to a number.
    addConstants(scripter, {
        // Installation states.
        {"CRecommnededInstallationStateNotInstalled", 0}, {"CRecommnededInstallationStateInstalled", 1},
        {"CRecommnededInstallationStateInstalledFailed", 2},
        // Item states.
        {"hisUnchanged", 0}, {"hisAssessed", 1}, {"hisNotInstalled", 2}, {"hisInstalled", 3},
        {"hisInstallFailed", 4}, {"hisNotInspected", 5}, {"hisInspected", 6}, {"hisInspectFailed", 7},
        {"hisNotInstalledCallback", 8}, {"hisInstalledCallback", 9}, {"hisInstallCallbackFailed", 10},
        {"hisCreated", 11}, {"hisDeleted", 12}, {"hisRecovered", 13},
        // Results of bulk rows; -1 changes nothing.
        {"valTrue", 2}, {"valDefault", 0}, {"valFalse", 1},
        {"valIgnore", -1}, {"valDontChange", -1}, {"valIsEmpty", -1},
        // Conditions of bulk rows.
        {"valEquals", 0}, {"valLess", 1}, {"valGreater", 2}, {"valNotEqual", 3}, {"valLessOrEqual", 4},
        {"valGreaterOrEqual", 5}, {"valInRange", 6}, {"valNotInRange", 7}, {"valIsNullOrEmpty", 8},
        {"valIsNotNullOrEmpty", 9}, {"valAlways", 10},
    });
}

// Makes the accessor available to one scripter: first the classes, then the two objects, then the
// constants. Both objects come from the caller; this function neither creates nor frees them. Call
// it for each scripter that is to run such scripts, as everything is added to the one passed in.
void RegisterDataAccessor(TatCustomScripter& scripter, TDataAccessor* accessor, TDataAccessorUtilities* utilities)
{
    scripter.DefineClassByRTTI(TDataAccessor::StaticClass(), QString(), DefaultVisibilityFilter, true);
    // No object of this class is added by name below; scripts meet it as the result of a method of
    // VORN.
    scripter.DefineClassByRTTI(TDataAccessorBulkResult::StaticClass(), QString(), DefaultVisibilityFilter, true);
    scripter.DefineClassByRTTI(TDataAccessorUtilities::StaticClass(), QString(), DefaultVisibilityFilter, true);
    // The name scripts write in front of each call, as in VORN.GetAreaNames. The accessor's log
    // lines start with the same word.
    scripter.AddObject(QStringLiteral("VORN"), accessor);
    scripter.AddObject(QStringLiteral("Utilities"), utilities);
    // The constants need neither object, so a scripter without an accessor can be given them
    // through these two functions alone.
    AddColourAndAnnotationConstants(scripter);
    AddStateAndConditionConstants(scripter);
}
