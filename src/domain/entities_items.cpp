// Reflection declarations of the item and record entity classes: fields, properties,
// mapping and attributes.
#include "domain/entity_declare.h"

// Registers runtime descriptions of the records that hang off an audit file or a user: measured
// items, schedules, client and building data, to-dos, time records and synchronisation state.
// Child records carry a join column and a link back to their owner, whose list names that link by
// string, while some records have no link back and are reached from the owner alone. The noHash
// marks decide which properties count when content is compared by hash, so adding or removing one
// changes which edits make two records differ. Attribute chains apply to the single member they
// start from.
VORN_RTTI_CLASS(TIBF_AreaItem, TBOBaseObject)
{
    using Self = TIBF_AreaItem;
    // The order string holds three group names split by ~~##~~: General, Deemed Savings,
    // Financial. Names must match the group() strings below exactly; Recommendation Item, Energy
    // Consumption Rate and Control Savings are used there but have no place in this order.
    bo::entity(cls).caption("Item").groupOrder("General~~##~~Deemed Savings~~##~~Financial");
    ID_FIELD();
    PROP(ClassIdentifier).detail(false).list(false).caption("Class Identifier").size(64);
    PROP(MeasureUnit).noHash().size(100);
    PROP(Name).detail().list().caption("Name").size(128);
    PROP(IsRecommendationItem).detail().group("Recommendation Item").caption("IsRecommendationItem").noHash();
    PROP(IsExistingAndRecommended).noHash();
    PROP(MustBeChanged).noHash();
    PROP(IsAllFundingSources).noHash();
    // The four cost and incentive properties share the Financial group and are all noHash, so a
    // change of price alone leaves the item's hash as it was.
    PROP(MaterialCost).detail().list().group("Financial").caption("Material Cost").noHash();
    PROP(LaborCost).detail().list().group("Financial").caption("Labor Cost").noHash();
    PROP(MaintenanceCostPerYear).detail().list().group("Financial").caption("Other Costs").noHash();
    PROP(UtilityUnitIncentive).detail().list().group("Financial").caption("Utility Unit Incentive").noHash();
    // Back link for AreaItems in TIBF_Area, which names it "FArea". It is noHash, so the same item
    // placed in two areas can still hash alike.
    LINK(Area).join("IBF_AreaItem_Area_ID").assoc(orm::CascadeSaveMerge).caption("Area").noHash();
    LINK(Organization).join("IBF_AreaItem_Organization_ID").assoc(orm::CascadeSaveMerge).caption("Organization").noHash();
    PROP(LastModifiedDate).caption("Last Modified Date").noHash().dateTime();
    // A stored hash must stay out of the hash input, or writing it would alter the next result.
    PROP(AreaItemHashID).caption("Area Item Hash ID").noHash();
    PROP(NeedsIdentification).caption("NeedsIdentification");
    // Both schedule values are plain properties, not links to TIBF_OperatingSchedule, so the
    // mapping enforces no relation between them and the file's schedule list.
    PROP(Operating_Schedule).detail().caption("Operating Schedule").noHash();
    PROP(Operating_ScheduleInPeak).detail().caption("Operating Schedule in peak demand").noHash();
    PROP(ItemCount).caption("Item Count").noHash();
    PROP(PowerDensityExempt).detail().list().group("General").caption("Power Density Exempt").noHash();
    // The deemed savings carry no noHash, in contrast to the costs, so editing one changes the
    // item's hash.
    PROP(DeemedSavingElectricity).detail().group("Deemed Savings").caption("Deemed Saving Electricity");
    PROP(DeemedSavingGas).detail().group("Deemed Savings").caption("Deemed Saving Gas");
    PROP(DeemedSavingOil).detail().group("Deemed Savings").caption("Deemed Saving Oil");
    PROP(DeemedSavingWater).detail().group("Deemed Savings").caption("Deemed Saving Water");
    // Propane and Other have no group, caption or display flags, but like the four savings above
    // they still count in the hash.
    PROP(DeemedSavingPropane);
    PROP(DeemedSavingOther);
    PROP(EnergyConsumptionRateElectricity).detail().group("Energy Consumption Rate").caption("Energy Consumption Rate Electricity");
    PROP(EnergyConsumptionRateGas).detail().group("Energy Consumption Rate").caption("Energy Consumption Rate Gas");
    PROP(EnergyConsumptionRateOil).detail().group("Energy Consumption Rate").caption("Energy Consumption Rate Oil");
    PROP(EnergyConsumptionRateWater).detail().group("Energy Consumption Rate").caption("Energy Consumption Rate Water");
    PROP(EnergyConsumptionRatePropane);
    PROP(EnergyConsumptionRateOther);
    PROP(MeasureID).noHash().size(64);
    PROP(AdditionalNote).noHash();
    PROP(InstallerID).noHash();
    PROP(Configuration).noHash();
    PROP(History).noHash();
    PROP(FilterProperty).noHash();
    PROP(DynamicVisibility).noHash();
    // Each entry is a TIBF_ControlAreaItem whose Control link points back here. CascadeAll makes
    // the entries follow this item; the items they control are held there by a plain ID and are
    // not reached.
    LIST(ControlledItems).many(orm::CascadeAll, "FControl").detail(false).list(false).caption("Controlled Items").noHash();
    PROP(ControlEnergyConsumptionRateSavingsPercentage).detail().group("Control Savings").caption("Savings Electricity [%]");
    // The column argument goes with the length: -1 for the unlimited text, which has no size(),
    // then 8000 and 100 beside equal sizes below. Change column and size together.
    PROP(SUnlimited_1).column(-1);
    PROP(S8000_1).column(8000).size(8000);
    FAMILY(S100_).column(100).size(100);
    FAMILY(F);
    FAMILY(I);
    FAMILY(B);
    // Left out of the hash here, whereas the client and building info classes declare the same
    // family without noHash.
    FAMILY(SExpressions).noHash();
    // These two are bare fields with no property attributes, so they have no caption, group or
    // noHash mark.
    FIELD(OtherCosts);
    FIELD(UseDeemedSavings);
}

VORN_RTTI_CLASS(TIBF_UserLinkAssignedToUsers, TBOBaseObject)
{
    using Self = TIBF_UserLinkAssignedToUsers;
    bo::entity(cls).caption("Link User").groupOrder("");
    ID_FIELD();
    // The AssignedToUsers list of TIBF_File names this link as "FFileBacklink". The record has the
    // same shape as the visible-to one below, but a separate class and join column keep the two
    // relations apart.
    LINK(FileBacklink).join("IBF_UserLinkAssignedToUsers_FileBacklink_ID").assoc(orm::CascadeSaveMerge).detail().list().caption("File");
}

VORN_RTTI_CLASS(TIBF_UserLinkVisibleToUsers, TBOBaseObject)
{
    using Self = TIBF_UserLinkVisibleToUsers;
    bo::entity(cls).caption("Link User").groupOrder("");
    ID_FIELD();
    LINK(FileBacklink).join("IBF_UserLinkVisibleToUsers_FileBacklink_ID").assoc(orm::CascadeSaveMerge).detail().list().caption("Backlink");
}

VORN_RTTI_CLASS(TIBF_TimeRecord, TBOBaseObject)
{
    using Self = TIBF_TimeRecord;
    bo::entity(cls).caption("Time Record").groupOrder("General");
    ID_FIELD();
    // Marked time(), while SyncDate below is dateTime(); the two attributes are not
    // interchangeable.
    PROP(UsageTime).detail().list().group("General").caption("Usage Time").time();
    PROP(SyncDate).detail().list().group("General").caption("Sync Date").dateTime();
    PROP(Source).detail().list().group("General").caption("Source");
    LINK(Backlink).join("IBF_TimeRecord_Backlink_ID").assoc(orm::CascadeSaveMerge).caption("Backlink");
}

// Has no link to its owner; TIBF_LibrarySyncUserState holds these records through a foreign column
// instead.
VORN_RTTI_CLASS(TIBF_LibrarySyncClassState, TBOBaseObject)
{
    using Self = TIBF_LibrarySyncClassState;
    bo::entity(cls).caption("Library Sync State").groupOrder("General");
    ID_FIELD();
    PROP(ClassName).detail().list().group("General").caption("Class Name");
    PROP(State).detail().list().caption("State");
}

VORN_RTTI_CLASS(TIBF_LibrarySyncUserState, TBOBaseObject)
{
    using Self = TIBF_LibrarySyncUserState;
    bo::entity(cls).caption("Library Sync User State").groupOrder("General");
    ID_FIELD();
    PROP(LastSyncDate).detail().list().group("General").caption("Last Sync Date").dateTime();
    // With no back reference to name, the list gives its foreign column directly. For list
    // ClassStates in LibrarySyncUserState the pattern yields
    // LIST_IBF_LibrarySyncUserState_ClassStates_ID.
    LIST(ClassStates).many(orm::CascadeAll).foreign("LIST_IBF_LibrarySyncUserState_ClassStates_ID").detail().list().group("General").caption("Class States");
}

VORN_RTTI_CLASS(TIBF_OperatingSchedule, TBOBaseObject)
{
    using Self = TIBF_OperatingSchedule;
    bo::entity(cls).caption("Operating Schedule").groupOrder("General");
    ID_FIELD();
    PROP(Name).detail().list().group("General").caption("Name").required();
    PROP(HoursPerYear).detail().list().group("General").caption("Hours Per Year");
    PROP(HoursPerYearInPeak).detail().list().group("General").caption("Hours Per Year in peak demand");
    // Pairs with Operating_Schedules in TIBF_File, whose "FFile" refers to this link. The narrow
    // cascade keeps operations on one schedule from spreading over the file.
    LINK_F(File, "_File").join("IBF_OperatingSchedule_File_ID").assoc(orm::CascadeSaveMerge).caption("Backlink");
}

VORN_RTTI_CLASS(TIBF_ClientInfo, TBOBaseObject)
{
    using Self = TIBF_ClientInfo;
    bo::entity(cls).caption("Client Info").groupOrder("");
    ID_FIELD();
    // Switched off explicitly for both the detail and list views, so the identifier is mapped but
    // not offered for display.
    PROP(ClassIdentifier).detail(false).list(false).caption("Class Identifier");
    PROP(Company).detail().list().caption("Company").size(100);
    PROP(Title).detail().caption("Title").size(100);
    PROP(FirstName).detail().list().caption("First Name").size(100);
    PROP(LastName).detail().list().caption("Last Name").size(100);
    PROP(PreferredName).detail().list().caption("Preferred Name").size(100);
    PROP(PhoneCell).detail().list().caption("Cell Phone").size(100);
    PROP(EmailPrimary).detail().list().caption("Primary Email").size(100);
    PROP(EmailSecondary).detail().caption("Secondary Email").size(100);
    PROP(PhoneBusiness).detail().list().caption("Business Phone").size(100);
    PROP(PhoneHome).detail().caption("Home Phone").size(100);
    PROP(PhoneFax).detail().list().caption("Fax").size(100);
    PROP(WebAddress).detail().caption("Web Address").size(200);
    PROP(StreetAddress1).detail().caption("Street Address 1").size(200);
    PROP(StreetAddress2).detail().caption("Street Address 2").size(200);
    PROP(SuiteOrUnit).detail().caption("Suite or Unit").size(100);
    PROP(City).detail().caption("City").size(100);
    PROP(State).detail().caption("State").size(100);
    PROP(Zip).detail().caption("Zip").size(100);
    PROP(MailingSameAsProperty).detail().caption("Mailing Same As Property");
    PROP(MailingStreetAddress1).detail().caption("Mailing Street Address 1").size(200);
    PROP(MailingStreetAddress2).detail().caption("Mailing Street Address 2").size(100);
    PROP(MailingSuiteOrUnit).detail().caption("Mailing Suite or Unit").size(100);
    PROP(MailingCity).detail().caption("Mailing City").size(100);
    PROP(MailingState).detail().caption("Mailing State").size(100);
    PROP(MailingZip).detail().caption("Mailing Zip").size(100);
    PROP(DynamicVisibility).noHash();
    PROP(Notes).noHash();
    // Takes part in the hash, unlike DynamicVisibility and Notes just above, so editing an
    // expression makes the client info count as changed.
    FAMILY(SExpressions);
    PROP(SUnlimited_1);
    PROP(S8000_1).size(8000);
    FAMILY(S100_).size(100);
    FAMILY(F);
    FAMILY(I);
    FAMILY(B);
}

VORN_RTTI_CLASS(TIBF_ToDo, TBOBaseObject)
{
    using Self = TIBF_ToDo;
    bo::entity(cls).caption("To Do").groupOrder("");
    ID_FIELD();
    PROP(Task).detail().list().caption("Task").size(300);
    PROP(Completed).detail().list().caption("Completed");
    LINK(Backlink).join("IBF_ToDo_Backlink_ID").assoc(orm::CascadeSaveMerge).caption("Backlink");
    // From here on the members have no caption or display flags; they extend a plain task with
    // audit step data.
    PROP(IsAuditStep);
    PROP(AuditStepDetailText);
    PROP(AuditStepHTMLText);
    PROP(AuditStepTitle);
    PROP(AuditStepStateData);
    PROP(AuditStepScript);
}

VORN_RTTI_CLASS(TIBF_BuildingInfo, TBOBaseObject)
{
    using Self = TIBF_BuildingInfo;
    bo::entity(cls).caption("Building Info").groupOrder("General");
    ID_FIELD();
    PROP(ClassIdentifier).detail(false).list(false).caption("Class Identifier");
    // The choices come from a value list looked up by name, so the string has to match that list's
    // name. The stored text is limited to 100.
    PROP(BuildingType).detail().list().group("General").caption("Building Type").valueList("IBF_VL_BuildingType", true).size(100);
    PROP(FacilityLabel).detail().list().group("General").caption("Facility Label").size(100);
    PROP(TotalArea).detail().list().group("General").caption("Total Area");
    PROP(YearBuilt).detail().list().group("General").caption("Year Built");
    PROP(BuildingStatus).detail().list().group("General").caption("Building Status").valueList("IBF_VL_BuildingStatus", true).size(100);
    PROP(ProposedPowerDensity).caption("Proposed Power Density");
    PROP(DynamicVisibility).noHash();
    PROP(Notes).noHash();
    FAMILY(SExpressions);
    PROP(SUnlimited_1);
    PROP(S8000_1).size(8000);
    FAMILY(S100_).size(100);
    FAMILY(F);
    FAMILY(I);
    FAMILY(B);
}

// The entity sets no caption or group order and declares no links. TIBF_UserExtension owns these
// records through UserRequests, which is noSync.
VORN_RTTI_CLASS(TIBF_UserRequest, TBOBaseObject)
{
    using Self = TIBF_UserRequest;
    bo::entity(cls);
    ID_FIELD();
    PROP(SenderID);
    // Sender and file are kept as plain values without a join or cascade, so a request can outlive
    // the file it mentions.
    PROP(FileID);
    PROP(OriginalProgramTitle);
    PROP(Comment);
    PROP(IsDeclined);
}
