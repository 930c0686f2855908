// Reflection declarations of the audit-file entity classes: fields, properties,
// mapping and attributes.
#include "domain/entity_declare.h"

// Registers runtime descriptions of an audit file and the entities around it, so that generic code
// can find members by name and read how each is mapped, captioned and shown. A block sets
// class-wide attributes through bo::entity(cls), then chains further attributes onto one member at
// a time. TIBF_File is the centre: its lists cascade down to areas, schedules and utilities, and
// those children hold a join column back to it. A list and its back link are tied by a string such
// as "FFile", which the compiler does not check, so a rename has to be made on both sides.
VORN_RTTI_CLASS(TIBF_Area, TBOBaseObject)
{
    using Self = TIBF_Area;
    bo::entity(cls).caption("Area").groupOrder("General");
    ID_FIELD();
    PROP(AreaType).detail().list().caption("Area Type").required().size(100);
    PROP(Name).detail().list().caption("Name").required().size(100);
    PROP(Description).detail().list().caption("Description").size(200);
    PROP(Location).detail().list().caption("Location").size(100);
    PROP(Width).detail().list().caption("Width");
    PROP(Depth).detail().list().caption("Depth");
    PROP(Height).detail().list().caption("Height");
    // Goes in through a member pointer and an explicit name instead of PROP. Renaming the C++
    // member breaks the build at the pointer, but the string stays as it was, so code looking the
    // value up by name depends on the string.
    bo::computed(cls, "SquareFeet", &Self::SquareFeet).detail().list().caption("Square Feet");
    PROP(ExistingWatts).detail().list().caption("ExistingWatts");
    // A plain property, not a LINK: the mapping has no join column or cascade from an area to a
    // schedule, so nothing here keeps the value in step when schedules change.
    PROP(Default_Operating_Schedule).detail().caption("Default Operating Schedule").noHash();
    // "FArea" is the back reference on the item side, where TIBF_AreaItem maps its Area link to
    // IBF_AreaItem_Area_ID. The cascade is wide in this direction because items belong to their
    // area.
    LIST(AreaItems).many(orm::CascadeAll, "FArea").detail().list().caption("Area Items");
    // Join columns are named IBF_, class, link, _ID; class Area with link File gives
    // IBF_Area_File_ID. The cascade is narrower than on the owning list, since CascadeAll here
    // would let operations on one area reach its whole file.
    LINK_F(File, "_File").join("IBF_Area_File_ID").assoc(orm::CascadeSaveMerge).detail().list().caption("File");
    // Kept out of the hash so that a new timestamp alone does not make otherwise equal areas
    // differ.
    PROP(LastModifiedDate).caption("Last Modified Date").noHash().dateTime();
    PROP(CompareID).caption("CompareID").noHash();
    PROP(AreaStatus).group("General").caption("Area Status").noHash().size(100);
    PROP(OverrideEnergyReduction).caption("Override Energy Reduction").noHash();
    PROP(ProposedPowerDensity).caption("Proposed Power Density").noHash();
    PROP(AreaCount).detail().list().caption("Area Count").noHash();
    PROP(AreaNotes).caption("Area Notes").noHash();
    PROP(Configuration).noHash();
    PROP(History).noHash();
    PROP(AllowedClassMappingModule).noHash();
    PROP(SUnlimited_1);
    PROP(S8000_1).size(8000);
    // FAMILY is given only the stem S100_, while the PROP above names one full member, S8000_1.
    // The size chained here, 100, therefore applies to the stem and not to a single named
    // property.
    FAMILY(S100_).size(100);
    FAMILY(F);
    FAMILY(I);
    FAMILY(B);
    // Declared with FIELD and no attributes, so it gets no caption, size or display flags, unlike
    // the captioned properties above.
    FIELD(Tags);
}

VORN_RTTI_CLASS(TIBF_Building, TBOBaseObject)
{
    using Self = TIBF_Building;
    bo::entity(cls).caption("Building").groupOrder("");
    ID_FIELD();
    PROP(GoogleAddress).detail().list().caption("Address");
    // Uses CascadeSaveMerge where the lists inside TIBF_File use CascadeAll: a building refers to
    // its files without owning them. The other end is the Building link of TIBF_File, which has
    // the same cascade.
    LIST(Files).many(orm::CascadeSaveMerge, "FBuilding").detail().list().caption("Files");
    PROP(Longitude).detail().list().caption("Longitude");
    PROP(Latitude).detail().list().caption("Latitude");
}

VORN_RTTI_CLASS(TIBF_File, TBOBaseObject)
{
    using Self = TIBF_File;
    // Registers a callable method under a string name, so callers that go through reflection
    // depend on that exact spelling.
    cls.method("GetRealPowerDensities", &Self::GetRealPowerDensities);
    bo::entity(cls).caption("File").groupOrder("General");
    ID_FIELD();
    PROP(GoogleAddress).caption("Google Address").size(200);
    // ClientInfo, BuildingInfo and ProjectInfo are owned by the file: the join column sits on the
    // file's side, the cascade is CascadeAll, and those three classes declare no link back.
    LINK(ClientInfo).join("IBF_File_ClientInfo_ID").assoc(orm::CascadeAll).detail().caption("Client Info");
    PROP(FileID).caption("File ID");
    PROP(FileType).list().caption("File Type");
    PROP(FileTypeIndex).caption("File Type Index");
    PROP(FileState).list().caption("File State");
    LIST(Areas).many(orm::CascadeAll, "FFile").detail().list().caption("Areas");
    LIST(Operating_Schedules).many(orm::CascadeAll, "FFile").detail().caption("Operating Schedules");
    PROP(Default_Operating_Schedule).detail().caption("Default Operating Schedule");
    PROP(Default_Operating_ScheduleInPeak).detail().caption("Default Peak Operating Schedule");
    LIST(Utilities).many(orm::CascadeAll, "FFile").detail().list().caption("Utilities");
    // Both user lists hold link records, not users; each record points back through FFileBacklink.
    // They are marked noSync, so who is assigned or may see a file stays out of synchronisation.
    LIST(AssignedToUsers).many(orm::CascadeAll, "FFileBacklink").detail().list().caption("Assigned Users").noSync();
    LIST(VisibleToUsers).many(orm::CascadeAll, "FFileBacklink").detail().list().caption("Visible to users").noSync();
    // A building can be shared by several files, hence CascadeSaveMerge and not the CascadeAll
    // used for the owned info objects.
    LINK(Building).join("IBF_File_Building_ID").assoc(orm::CascadeSaveMerge).caption("Building").noSync();
    bo::computed(cls, "FullFileID", &Self::FullFileID).caption("File ID");
    PROP(Locked).caption("Locked");
    // The program is shared too. syncOidOnly restricts synchronisation to its identifier, so a
    // file refers to a program without carrying the program's content along.
    LINK_F(Program, "_Program").join("IBF_File_Program_ID").assoc(orm::CascadeSaveMerge).detail().list().caption("Program").syncOidOnly();
    PROP(IsArchived).caption("Archived");
    LIST(ToDo).many(orm::CascadeAll, "FBacklink").detail().caption("To Do");
    PROP(LastModifiedDate).caption("Last Modified Date").noHash().dateTime();
    PROP(TransformationGroups).group("General").caption("Transformation Groups");
    LINK(BuildingInfo).join("IBF_File_BuildingInfo_ID").assoc(orm::CascadeAll).detail().list().caption("Building Info");
    LINK(ProjectInfo).join("IBF_File_ProjectInfo_ID").assoc(orm::CascadeAll);
    PROP(Attachments).caption("Attchments");
    PROP(FileMeasures).caption("Measures");
    PROP(FileProposals).detail().list().caption("Proposals");
    PROP(SelectedPrograms).detail().list().caption("Selected Programs");
    PROP(ProposalResults).detail(false).list(false).caption("ProposalResults");
    PROP(AreaItemNotes).caption("AreaItemNotes");
    PROP(FileNotes).caption("FileNotes");
    PROP(AreaNotes).caption("AreaNotes");
    PROP(FileDrawings).caption("FileDrawings");
    PROP(SignableDocuments).caption("SignableDocuments");
    PROP(SelectedFundingSources);
    PROP(Configuration).noHash();
    PROP(History).noHash();
    PROP(GlobalScriptProperties).noHash();
    // PROP_F takes the backing field as a second argument because FAuditScriptDatas is not simply
    // F plus the property name.
    PROP_F(AuditScriptData, FAuditScriptDatas).noHash();
}

VORN_RTTI_CLASS(TIBF_ControlAreaItem, TBOBaseObject)
{
    using Self = TIBF_ControlAreaItem;
    bo::entity(cls).caption("Control Area Item").groupOrder("");
    ID_FIELD();
    // The other end of ControlledItems in TIBF_AreaItem, which names this link as "FControl".
    LINK(Control).join("IBF_ControlAreaItem_Control_ID").assoc(orm::CascadeSaveMerge).detail().list().caption("Control").required();
    // The controlled item is held as a plain required value, in contrast to the Control link
    // above. No join or cascade reaches that item, so code using the value must cope with an item
    // that no longer exists.
    PROP(AreaItemLinkID).detail().list().caption("Area Item").required();
    PROP(ControlledCount).detail().list().caption("ControlledCount");
}

VORN_RTTI_CLASS(TIBF_ProjectInfo, TBOBaseObject)
{
    using Self = TIBF_ProjectInfo;
    bo::entity(cls).caption("Project").groupOrder("");
    ID_FIELD();
    PROP(ClassIdentifier).detail(false).list(false).caption("Class Identifier");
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

VORN_RTTI_CLASS(TIBF_TieredCost, TBOBaseObject)
{
    using Self = TIBF_TieredCost;
    bo::entity(cls).caption("Tiered Cost").groupOrder("General");
    ID_FIELD();
    PROP(Name).detail().list().group("General").caption("Name").required();
    PROP(MaxUnit).detail().list().group("General").caption("Max Units").required();
    PROP(CostPerUnit).detail().list().group("General").caption("Cost per unit").required();
    // Closes the pair with TieredCosts in TIBF_Utility, which refers to it as "FUtility"; change
    // the two together.
    LINK(Utility).join("IBF_TieredCost_Utility_ID").assoc(orm::CascadeSaveMerge).caption("Backlink");
}

VORN_RTTI_CLASS(TIBF_Utility, TBOBaseObject)
{
    using Self = TIBF_Utility;
    bo::entity(cls).caption("Utility").groupOrder("General");
    ID_FIELD();
    PROP(Name).detail().list().group("General").caption("Name").required();
    // Passes false as the second valueList argument, while the other valueList calls on these
    // entities pass true.
    PROP(FuelType).detail().list().group("General").caption("Fuel Type").required().valueList("IBF_FuelType", false);
    LIST(TieredCosts).many(orm::CascadeAll, "FUtility").detail().group("General").caption("Tiered Costs");
    LINK_F(File, "_File").join("IBF_Utility_File_ID").assoc(orm::CascadeSaveMerge).caption("File");
    PROP(Cost).detail().list().caption("Cost");
    PROP(Usage).detail().list().caption("Usage");
    PROP(CostPeak).detail().list().caption("Cost Peak");
    PROP(UsagePeak).detail().list().caption("Usage Peak");
    PROP(AccountNumber).detail().list().group("General").caption("Account Number");
    PROP(UnitCost);
    PROP(UnitCostPeak);
    // The backing field is named explicitly, and the spelling has to match the member declared in
    // the class.
    PROP_F(JSONData, FJSONDatd);
    PROP(FuelUnit);
}

VORN_RTTI_CLASS(TIBF_OrganizationStateStore, TBOBaseObject)
{
    using Self = TIBF_OrganizationStateStore;
    bo::entity(cls).caption("Organization State Store").groupOrder("");
    ID_FIELD();
    PROP(IDPrefix).detail().list().caption("ID Prefix").required();
    PROP(FileIDCounter).detail().list().caption("File ID COunter");
    PROP(ProjectIDCounter).detail().list().caption("Project ID Counter");
    LINK(Organization).join("IBF_OrganizationStateStore_Organization_ID").assoc(orm::CascadeSaveMerge).detail().list().caption("Organization").required();
}

VORN_RTTI_CLASS(TIBF_UserExtension, TICF_UserExtension)
{
    using Self = TIBF_UserExtension;
    // Derives from TICF_UserExtension, not TBOBaseObject, and has no ID_FIELD of its own, unlike
    // the entities built directly on TBOBaseObject.
    bo::entity(cls).anchor().caption("User Extension").groupOrder("General");
    // No back reference is named, so the relation rests on the foreign column, called LIST_IBF_,
    // class, list, _ID. This list is marked for synchronisation in both directions, while the
    // other members here are noSync.
    LIST(TransferFiles).many(orm::CascadeAll).foreign("LIST_IBF_UserExtension_TransferFiles_ID").syncIn().syncOut().detail().list().caption("Transfer Files");
    LIST(UsageRecords).many(orm::CascadeAll, "FBacklink").detail().list().group("General").caption("Usage Records").noSync();
    LINK(SyncUserState).join("IBF_UserExtension_SyncUserState_ID").assoc(orm::CascadeAll).detail().list().group("General").caption("Sync User State").noSync();
    PROP(MobileAppID).caption("Mobile App ID").noSync();
    PROP(MobileDeviceName).caption("Mobile Device Name").noSync();
    LIST(UserRequests).many(orm::CascadeAll).noSync();
}

VORN_RTTI_CLASS(TIBF_Program, TBOBaseObject)
{
    using Self = TIBF_Program;
    bo::entity(cls).caption("Program").groupOrder("General");
    ID_FIELD();
    PROP(Title).detail().list().caption("Title").required();
    PROP(Description).detail().list().caption("Description");
    PROP(ModulePermissions).caption("ModulePermissions");
    // Saves and merges reach the owner, but the link itself is kept out of synchronisation.
    LINK(Owner).join("IBF_Program_Owner_ID").assoc(orm::CascadeSaveMerge).caption("Owner").noSync();
    PROP(ClassIdentifiers).caption("ClassIdentifiers");
    PROP(ValueListValues).caption("ValueListValues");
    PROP(ValueListOverrideManualEntries).group("General").caption("Value List Override Manual Entries");
    PROP(MeasureLibrary).caption("Measure Library");
    PROP(IsMultiFamily).detail().caption("Is Multi Family");
    PROP(UsesRecommendations).caption("UsesRecommendations");
    PROP(FundingSources).caption("Funding Source Library");
    PROP(Reports).caption("Reports");
    PROP(SignableDocuments).caption("SignableDocuments");
    PROP(UseFundingSourceFilteringForExistingItems).caption("UseFundingSourceFilteringForExistingItems");
    // The class ID and the expression family below it form a pair for new building info; the next
    // two lines repeat the pair for client info. Extend both pairs alike.
    PROP(BuildingInfoClassIDForNewFiles);
    FAMILY(SExpressionsBuildingInfoForNewFiles);
    PROP(ClientInfoClassIDForNewFiles);
    FAMILY(SExpressionsClientInfoForNewFiles);
    PROP(FilterColumn);
    PROP(TaxInstallation);
    PROP(TaxMaterial);
    PROP(TaxInstallationExpression);
    PROP(TaxMaterialExpression);
    PROP(BuildingInfoFlags);
    PROP(ProgramLookupTables);
    PROP(IsHideOperatingScheduleFunctionality);
    PROP(Logos);
    PROP(AuditScriptItems);
    PROP(ClientInfoScripts);
    PROP(BuildingInfoScripts);
    PROP(AreaItemScripts);
    PROP(ProjectInfoScripts);
}

// Extends TICF_OrganizationExtension and, like the user extension, declares no ID_FIELD, adding
// just two value-list properties.
VORN_RTTI_CLASS(TIBF_OrganizationExtensionForBuildings, TICF_OrganizationExtension)
{
    using Self = TIBF_OrganizationExtensionForBuildings;
    bo::entity(cls).caption("Organization Extension Building").groupOrder("");
    PROP(BusinessType).detail().list().caption("Business Type").valueList("IBF_VL_OrganizationBusinessType", true);
    PROP(BusinessFunction).detail().list().caption("Business Function")
        .valueList("IBF_VL_OrganizationBusinessFunction", true);
}

