/*
 * Declares the object graph that the mapper works on. A building holds files, a file holds areas,
 * schedules, utilities and to-dos, and an area holds its items; the element class in each of these
 * lists has a link back to its holder. Area items and the client, building and project infos
 * answer through the same overridden getters for a class identifier, expressions and dynamic
 * visibilities, which are derived from their text fields. The settings row heads a separate group
 * for local state. RegisterDomainEntities has to run before the mapper is used with these classes.
 */
#pragma once
// The entity classes of the local database and of the server's audit data:
// the portal framework (TICF_), the building foundation (TIBF_), the stored
// class mappings and value lists, the local settings row (TCO) and the
// table-hash entity. Each class declares its fields with their getters and
// setters here (entity_macros.h); its reflection declaration in the .cpp
// carries the mapping and the attributes.
#include "domain/entity_macros.h"

// Links and lists name classes that are defined further down, and some pairs such as TIBF_File and
// TIBF_Area name each other, so no order of the definitions would make these declarations
// needless.
class TICF_Organization;
class TICF_OrganizationInformationItem;
class TIBF_Area;
class TIBF_AreaItem;
class TIBF_Building;
class TIBF_BuildingInfo;
class TIBF_ClientInfo;
class TIBF_ControlAreaItem;
class TIBF_File;
class TIBF_LibrarySyncClassState;
class TIBF_LibrarySyncUserState;
class TIBF_OperatingSchedule;
class TIBF_Program;
class TIBF_ProjectInfo;
class TIBF_TieredCost;
class TIBF_TimeRecord;
class TIBF_ToDo;
class TIBF_UserExtension;
class TIBF_UserLinkAssignedToUsers;
class TIBF_UserLinkVisibleToUsers;
class TIBF_UserRequest;
class TIBF_Utility;
class TIBF_AreaItemClassMapping;
class TIBF_MappingProperty;
class TCOSyncState;
class TCOUserData;
class TCOFileState;

// The order carries meaning: FullFileID uses the integer value as an index into its table of
// codes. The first eight names have a code there, the last four have none. A new name placed
// before VerificationData would change the shown IDs of existing files.
VORN_ENUM(TEnumFileType, SiteAssessmentData, ConsolidatedSiteAssessmentData, ProposalData,
          ConsolidatedProposalData, AcceptedProposalData, InstallationData, ConsolidatedInstallationData,
          VerificationData, SiteAssessmentDataNoTransformations, InstallationDataNoTransformations,
          VerificationDataNoTransformations, CallbackNoTransformations)
VORN_ENUM(TEnumFileState, New, InProgress, Done)
VORN_ENUM(TEnumTimeRecordSource, VORN, Portal)

class TICF_Organization : public TBOBaseObject {
    // Organizations nest through IsSubOrganizationOf, a link to the same class, so code that walks
    // upwards follows it until there is no parent. NumberOfAllowableSubOrganizations is nullable,
    // which keeps "not set" apart from a limit of 0.
    VORN_CLASS(TICF_Organization)
    BO_ID
public:
    TICF_Organization() = default;
    BO_PROP(N, QString, Name)
    BO_PROP(N, QString, Description)
    BO_LIST(TICF_OrganizationInformationItem, OrganizationInformationItems)
    BO_PROP(N, QString, FedTaxID)
    BO_PROP(N, QString, StateTaxID)
    BO_PROP(N, bool, AllowCreateOrganizations)
    BO_PROP(N, Nullable<int>, NumberOfAllowableSubOrganizations)
    BO_LINK(N, TICF_Organization, IsSubOrganizationOf)
};

// Declares nothing beyond its ID and the link to the organization, whose
// OrganizationInformationItems list has this class as its element.
class TICF_OrganizationInformationItem : public TBOBaseObject {
    VORN_CLASS(TICF_OrganizationInformationItem)
    BO_ID
public:
    TICF_OrganizationInformationItem() = default;
    BO_LINK(N, TICF_Organization, Organization)
};

// Has no fields besides the ID. It serves as the base of TIBF_UserExtension, which adds the lists
// and the sync state.
class TICF_UserExtension : public TBOBaseObject {
    VORN_CLASS(TICF_UserExtension)
    BO_ID
public:
    TICF_UserExtension() = default;
};

// Ties extra data to an organization by a link instead of widening TICF_Organization itself.
// Derived classes inherit both the ID and OrganizationLink.
class TICF_OrganizationExtension : public TBOBaseObject {
    VORN_CLASS(TICF_OrganizationExtension)
    BO_ID
public:
    TICF_OrganizationExtension() = default;
    BO_LINK(N, TICF_Organization, OrganizationLink)
};

class TICF_ErrorLogEntry : public TBOBaseObject {
    VORN_CLASS(TICF_ErrorLogEntry)
    BO_ID
public:
    TICF_ErrorLogEntry() = default;
    BO_PROP(N, TDateTime, Date)
    BO_PROP(N, QString, ErrorSummary)
    BO_PROP(N, QString, ErrorDetails)
};

// Belongs to one file through the File link and holds the area items. The measurements are
// nullable so that a value not entered differs from 0; SquareFeet depends on that and gives no
// value until both Width and Depth are set.
class TIBF_Area : public TBOBaseObject {
    VORN_CLASS(TIBF_Area)
    BO_ID
public:
    TIBF_Area() = default;
    // Adds nothing to the base step. Unlike TIBF_AreaItem::OnSaving, this override does not itself
    // set LastModifiedDate, so code that changes an area has to keep that in mind.
    void OnSaving() override { TBOBaseObject::OnSaving(); }
    BO_PROP(N, QString, AreaType)
    BO_PROP(N, QString, Name)
    BO_PROP(N, QString, Description)
    BO_PROP(N, QString, Location)
    BO_PROP(N, Nullable<double>, Width)
    BO_PROP(N, Nullable<double>, Depth)
    BO_PROP(N, Nullable<double>, Height)
    Nullable<double> SquareFeet() const;
    BO_PROP(N, Nullable<double>, ExistingWatts)
    BO_PROP(N, Nullable<double>, Default_Operating_Schedule)
    BO_LIST(TIBF_AreaItem, AreaItems)
    BO_LINK_F(N, TIBF_File, File, "_File", FFile)
    BO_PROP(S, TDateTime, LastModifiedDate)
    BO_PROP(N, Nullable<QUuid>, CompareID)
    BO_PROP(N, QString, AreaStatus)
    BO_PROP(N, QString, OverrideEnergyReduction)
    BO_PROP(N, QString, ProposedPowerDensity)
    BO_PROP(N, Nullable<int>, AreaCount)
    BO_PROP(N, QString, AreaNotes)
    BO_PROP(S, Nullable<QString>, Configuration)
    BO_PROP(S, Nullable<QString>, History)
    BO_PROP(S, Nullable<QString>, AllowedClassMappingModule)
    BO_PROP(N, Nullable<QString>, SUnlimited_1)
    BO_PROP(N, Nullable<QString>, S8000_1)
    BO_FAMILY(N, Nullable<QString>, S100_, 10)
    BO_FAMILY(N, Nullable<double>, F, 10)
    BO_FAMILY(N, Nullable<int>, I, 10)
    BO_FAMILY(N, Nullable<bool>, B, 10)
    BO_PROP(N, QString, Tags)
};

// Groups the files made for one address; TIBF_File::Building is the link back. Longitude and
// Latitude are nullable because 0 is a valid coordinate and could not stand for "unknown".
class TIBF_Building : public TBOBaseObject {
    VORN_CLASS(TIBF_Building)
    BO_ID
public:
    TIBF_Building() = default;
    BO_PROP(N, QString, GoogleAddress)
    BO_LIST(TIBF_File, Files)
    BO_PROP(N, Nullable<double>, Longitude)
    BO_PROP(N, Nullable<double>, Latitude)
};

// The centre of the audit data: areas, schedules, utilities, to-dos and the user links hang below
// it, while building, program and the three info objects are reached by links. FileID, FileType
// and FileTypeIndex together make up the shown ID, so changing one of them changes what FullFileID
// returns. That ID is put together on each call and has no field of its own.
class TIBF_File : public TBOBaseObject {
    VORN_CLASS(TIBF_File)
    BO_ID
public:
    TIBF_File() = default;
    QString GetRealPowerDensities() const { return QStringLiteral("[]"); }
    // As in TIBF_Area, this override passes straight on to the base and sets no modification date
    // itself.
    void OnSaving() override { TBOBaseObject::OnSaving(); }
    BO_PROP(N, QString, GoogleAddress)
    BO_LINK(N, TIBF_ClientInfo, ClientInfo)
    BO_PROP(N, QString, FileID)
    BO_PROP(N, TEnumFileType, FileType)
    BO_PROP(N, Nullable<int>, FileTypeIndex)
    BO_PROP(N, TEnumFileState, FileState)
    BO_LIST(TIBF_Area, Areas)
    BO_LIST(TIBF_OperatingSchedule, Operating_Schedules)
    BO_PROP(N, Nullable<double>, Default_Operating_Schedule)
    BO_PROP(N, Nullable<double>, Default_Operating_ScheduleInPeak)
    BO_LIST(TIBF_Utility, Utilities)
    BO_LIST(TIBF_UserLinkAssignedToUsers, AssignedToUsers)
    BO_LIST(TIBF_UserLinkVisibleToUsers, VisibleToUsers)
    BO_LINK(N, TIBF_Building, Building)
    QString FullFileID() const;
    BO_PROP(N, bool, Locked)
    BO_LINK_F(N, TIBF_Program, Program, "_Program", FProgram)
    BO_PROP(N, bool, IsArchived)
    BO_LIST(TIBF_ToDo, ToDo)
    BO_PROP(S, TDateTime, LastModifiedDate)
    BO_PROP(N, QString, TransformationGroups)
    BO_LINK(N, TIBF_BuildingInfo, BuildingInfo)
    BO_LINK(N, TIBF_ProjectInfo, ProjectInfo)
    BO_PROP(N, QString, Attachments)
    BO_PROP(N, Nullable<QString>, FileMeasures)
    BO_PROP(N, Nullable<QString>, FileProposals)
    BO_PROP(N, Nullable<QString>, SelectedPrograms)
    BO_PROP(N, Nullable<QString>, ProposalResults)
    BO_PROP(N, Nullable<QString>, AreaItemNotes)
    BO_PROP(N, Nullable<QString>, FileNotes)
    BO_PROP(N, Nullable<QString>, AreaNotes)
    BO_PROP(N, Nullable<QString>, FileDrawings)
    BO_PROP(N, Nullable<QString>, SignableDocuments)
    BO_PROP(N, Nullable<QString>, SelectedFundingSources)
    BO_PROP(S, Nullable<QString>, Configuration)
    BO_PROP(S, Nullable<QString>, History)
    BO_PROP(N, Nullable<QString>, GlobalScriptProperties)
    BO_PROP_F(S, Nullable<QString>, AuditScriptData, FAuditScriptDatas)
};

// The element of TIBF_AreaItem::ControlledItems. Control is a link to an area item object, whereas
// AreaItemLinkID is a bare identifier: an object that belongs to it has to be looked up
// separately, and nothing in this class checks that the identifier leads to one.
class TIBF_ControlAreaItem : public TBOBaseObject {
    VORN_CLASS(TIBF_ControlAreaItem)
    BO_ID
public:
    TIBF_ControlAreaItem() = default;
    BO_LINK(N, TIBF_AreaItem, Control)
    BO_PROP(S, QUuid, AreaItemLinkID)
    BO_PROP(N, Nullable<int>, ControlledCount)
};

// One of the classified entities, reached from TIBF_File::ProjectInfo; it has no link back to the
// file. Its getter returns the stored class identifier without a default, so an info object that
// was just created reports an empty one.
class TIBF_ProjectInfo : public TBOBaseObject {
    VORN_CLASS(TIBF_ProjectInfo)
    BO_ID
public:
    TIBF_ProjectInfo() = default;
    // These overrides let callers treat classified entities alike through the base class, without
    // knowing which one they hold.
    QString GetClassIdentifier() const override;
    QStringList GetSExpressions() const override;
    // The result is an object built from the DynamicVisibility text, and the caller has to release
    // it. Changes made to it do not reach the entity until it is handed to SetDynamicVisibilities,
    // which writes the text again. It can be null when the stored text is blanks or "null", so
    // test it before use.
    JSONDynamicVisibilities* GetDynamicVisibilities() const override;
    // Writes the object out as text and keeps no pointer to it, so ownership stays with the
    // caller. Passing null stores an empty text.
    void SetDynamicVisibilities(const JSONDynamicVisibilities* value) override;
    BO_PROP(N, Nullable<QString>, ClassIdentifier)
    BO_PROP(N, Nullable<QString>, DynamicVisibility)
    BO_PROP(S, Nullable<QString>, Notes)
    BO_FAMILY(S, Nullable<QString>, SExpressions, 5)
    BO_PROP(S, Nullable<QString>, SUnlimited_1)
    BO_PROP(N, Nullable<QString>, S8000_1)
    BO_FAMILY(N, Nullable<QString>, S100_, 30)
    BO_FAMILY(N, Nullable<double>, F, 30)
    BO_FAMILY(N, Nullable<int>, I, 30)
    BO_FAMILY(S, Nullable<bool>, B, 30)
};

// One price step of a utility, with an upper unit bound and a cost per unit. There is no position
// field, so code that needs the steps in sequence has to order them itself, for example by
// MaxUnit.
class TIBF_TieredCost : public TBOBaseObject {
    VORN_CLASS(TIBF_TieredCost)
    BO_ID
public:
    TIBF_TieredCost() = default;
    BO_PROP(N, QString, Name)
    BO_PROP(N, Nullable<double>, MaxUnit)
    BO_PROP(N, Nullable<double>, CostPerUnit)
    BO_LINK(N, TIBF_Utility, Utility)
};

// Cost, usage and unit cost come in pairs, one plain and one for the peak; each is nullable on its
// own, so a reader cannot infer one from the other. JSONData is declared with its own field name,
// FJSONDatd, which code inside the class has to use as spelled.
class TIBF_Utility : public TBOBaseObject {
    VORN_CLASS(TIBF_Utility)
    BO_ID
public:
    TIBF_Utility() = default;
    BO_PROP(N, QString, Name)
    BO_PROP(N, QString, FuelType)
    BO_LIST(TIBF_TieredCost, TieredCosts)
    BO_LINK_F(N, TIBF_File, File, "_File", FFile)
    BO_PROP(N, Nullable<double>, Cost)
    BO_PROP(N, Nullable<double>, Usage)
    BO_PROP(N, Nullable<double>, CostPeak)
    BO_PROP(N, Nullable<double>, UsagePeak)
    BO_PROP(N, Nullable<QString>, AccountNumber)
    BO_PROP(N, Nullable<double>, UnitCost)
    BO_PROP(N, Nullable<double>, UnitCostPeak)
    BO_PROP_F(N, Nullable<QString>, JSONData, FJSONDatd)
    BO_PROP(N, Nullable<QString>, FuelUnit)
};

// Holds the prefix and the running counters per organization. The class merely stores them: it
// neither builds an ID nor increments a counter, so whoever hands out a number must also save the
// new count. Both counters can be unset, which is not the same as 0.
class TIBF_OrganizationStateStore : public TBOBaseObject {
    VORN_CLASS(TIBF_OrganizationStateStore)
    BO_ID
public:
    TIBF_OrganizationStateStore() = default;
    BO_PROP(N, QString, IDPrefix)
    BO_PROP(N, Nullable<int>, FileIDCounter)
    BO_PROP(N, Nullable<int>, ProjectIDCounter)
    BO_LINK(N, TICF_Organization, Organization)
};

// The ID is inherited from TICF_UserExtension, which is why BO_ID is not repeated here.
// UsageRecords has its counterpart in TIBF_TimeRecord::Backlink, while the element classes of
// TransferFiles and UserRequests declare no link back to the user, so from such an object the user
// cannot be reached directly.
class TIBF_UserExtension : public TICF_UserExtension {
    VORN_CLASS(TIBF_UserExtension)
public:
    TIBF_UserExtension() = default;
    BO_LIST(TIBF_File, TransferFiles)
    BO_LIST(TIBF_TimeRecord, UsageRecords)
    BO_LINK(S, TIBF_LibrarySyncUserState, SyncUserState)
    BO_PROP(S, Nullable<QUuid>, MobileAppID)
    BO_PROP(S, QString, MobileDeviceName)
    BO_LIST(TIBF_UserRequest, UserRequests)
};

// Carries the settings that files link to through TIBF_File::Program. The class IDs and
// expressions for new files mirror the class identifier and SExpressions of the client and
// building infos. Both expression families have five places as in those classes, so a change of
// one size calls for the same change in the other. The nullable flags have three states, and a
// reader must decide what unset means.
class TIBF_Program : public TBOBaseObject {
    VORN_CLASS(TIBF_Program)
    BO_ID
public:
    TIBF_Program() = default;
    BO_PROP(N, QString, Title)
    BO_PROP(N, QString, Description)
    BO_PROP(N, QString, ModulePermissions)
    BO_LINK(N, TICF_Organization, Owner)
    BO_PROP(N, QString, ClassIdentifiers)
    BO_PROP(N, QString, ValueListValues)
    BO_PROP(N, QString, ValueListOverrideManualEntries)
    BO_PROP(N, Nullable<QString>, MeasureLibrary)
    BO_PROP(N, Nullable<bool>, IsMultiFamily)
    BO_PROP(N, Nullable<bool>, UsesRecommendations)
    BO_PROP(N, Nullable<QString>, FundingSources)
    BO_PROP(N, Nullable<QString>, Reports)
    BO_PROP(N, Nullable<QString>, SignableDocuments)
    BO_PROP(N, Nullable<bool>, UseFundingSourceFilteringForExistingItems)
    BO_PROP(N, Nullable<QString>, BuildingInfoClassIDForNewFiles)
    BO_FAMILY(S, Nullable<QString>, SExpressionsBuildingInfoForNewFiles, 5)
    BO_PROP(N, Nullable<QString>, ClientInfoClassIDForNewFiles)
    BO_FAMILY(S, Nullable<QString>, SExpressionsClientInfoForNewFiles, 5)
    BO_PROP(N, Nullable<QString>, FilterColumn)
    BO_PROP(N, Nullable<double>, TaxInstallation)
    BO_PROP(N, Nullable<double>, TaxMaterial)
    BO_PROP(N, Nullable<QString>, TaxInstallationExpression)
    BO_PROP(N, Nullable<QString>, TaxMaterialExpression)
    BO_PROP(N, Nullable<QString>, BuildingInfoFlags)
    BO_PROP(N, Nullable<QString>, ProgramLookupTables)
    BO_PROP(N, Nullable<bool>, IsHideOperatingScheduleFunctionality)
    BO_PROP(N, Nullable<QString>, Logos)
    BO_PROP(S, Nullable<QString>, AuditScriptItems)
    BO_PROP(S, Nullable<QString>, ClientInfoScripts)
    BO_PROP(S, Nullable<QString>, BuildingInfoScripts)
    BO_PROP(S, Nullable<QString>, AreaItemScripts)
    BO_PROP(S, Nullable<QString>, ProjectInfoScripts)
};

// ID and OrganizationLink come from the base class; this class adds the two business fields and
// therefore leaves out BO_ID.
class TIBF_OrganizationExtensionForBuildings : public TICF_OrganizationExtension {
    VORN_CLASS(TIBF_OrganizationExtensionForBuildings)
public:
    TIBF_OrganizationExtensionForBuildings() = default;
    BO_PROP(S, QString, BusinessType)
    BO_PROP(S, QString, BusinessFunction)
};

// The classified entity with the most fields, held by an area. Properties without a column of
// their own are kept in the numbered families, whose sizes differ from those of the info classes:
// SExpressions has ten places here against five there. Loops over a family must take the size of
// the class at hand.
class TIBF_AreaItem : public TBOBaseObject {
    VORN_CLASS(TIBF_AreaItem)
    BO_ID
public:
    TIBF_AreaItem() = default;
    // On each save, runs the base step, then stamps LastModifiedDate in UTC and refreshes
    // AreaItemHashID if the computed hash differs. Values set by hand to either field are
    // therefore replaced when the item is saved.
    void OnSaving() override;
    QString GetClassIdentifier() const override;
    QStringList GetSExpressions() const override;
    JSONDynamicVisibilities* GetDynamicVisibilities() const override;
    void SetDynamicVisibilities(const JSONDynamicVisibilities* value) override;
    // A plain string here, whereas the three info classes have a nullable one; the getter returns
    // it unchanged and applies no default.
    BO_PROP(N, QString, ClassIdentifier)
    BO_PROP(N, Nullable<QString>, MeasureUnit)
    BO_PROP(N, QString, Name)
    BO_PROP(N, Nullable<bool>, IsRecommendationItem)
    BO_PROP(N, Nullable<bool>, IsExistingAndRecommended)
    BO_PROP(S, Nullable<bool>, MustBeChanged)
    BO_PROP(N, Nullable<bool>, IsAllFundingSources)
    BO_PROP(N, Nullable<double>, MaterialCost)
    BO_PROP(N, Nullable<double>, LaborCost)
    BO_PROP(N, Nullable<double>, MaintenanceCostPerYear)
    BO_PROP(N, Nullable<double>, UtilityUnitIncentive)
    BO_LINK(N, TIBF_Area, Area)
    BO_LINK(N, TICF_Organization, Organization)
    BO_PROP(S, TDateTime, LastModifiedDate)
    BO_PROP(N, QString, AreaItemHashID)
    BO_PROP(I, bool, NeedsIdentification)
    BO_PROP(N, Nullable<double>, Operating_Schedule)
    BO_PROP(N, Nullable<double>, Operating_ScheduleInPeak)
    BO_PROP(N, Nullable<int>, ItemCount)
    BO_PROP(N, Nullable<bool>, PowerDensityExempt)
    BO_PROP(N, Nullable<double>, DeemedSavingElectricity)
    BO_PROP(N, Nullable<double>, DeemedSavingGas)
    BO_PROP(N, Nullable<double>, DeemedSavingOil)
    BO_PROP(N, Nullable<double>, DeemedSavingWater)
    BO_PROP(N, Nullable<double>, DeemedSavingPropane)
    BO_PROP(N, Nullable<double>, DeemedSavingOther)
    BO_PROP(N, Nullable<double>, EnergyConsumptionRateElectricity)
    BO_PROP(N, Nullable<double>, EnergyConsumptionRateGas)
    BO_PROP(N, Nullable<double>, EnergyConsumptionRateOil)
    BO_PROP(N, Nullable<double>, EnergyConsumptionRateWater)
    BO_PROP(N, Nullable<double>, EnergyConsumptionRatePropane)
    BO_PROP(N, Nullable<double>, EnergyConsumptionRateOther)
    BO_PROP(N, Nullable<QString>, MeasureID)
    BO_PROP(N, Nullable<QString>, AdditionalNote)
    BO_PROP(N, Nullable<QString>, InstallerID)
    BO_PROP(S, Nullable<QString>, Configuration)
    BO_PROP(S, Nullable<QString>, History)
    BO_PROP(N, Nullable<QString>, FilterProperty)
    BO_PROP(N, Nullable<QString>, DynamicVisibility)
    BO_LIST(TIBF_ControlAreaItem, ControlledItems)
    BO_PROP(N, Nullable<double>, ControlEnergyConsumptionRateSavingsPercentage)
    BO_PROP(N, Nullable<QString>, SUnlimited_1)
    BO_PROP(N, Nullable<QString>, S8000_1)
    BO_FAMILY(N, Nullable<QString>, S100_, 50)
    BO_FAMILY(N, Nullable<double>, F, 70)
    BO_FAMILY(N, Nullable<int>, I, 20)
    BO_FAMILY(S, Nullable<bool>, B, 50)
    BO_FAMILY(N, Nullable<QString>, SExpressions, 10)
    BO_PROP(N, Nullable<double>, OtherCosts)
    BO_PROP(N, Nullable<bool>, UseDeemedSavings)
};

// Element of TIBF_File::AssignedToUsers. It declares the file side of the relation and no user.
class TIBF_UserLinkAssignedToUsers : public TBOBaseObject {
    VORN_CLASS(TIBF_UserLinkAssignedToUsers)
    BO_ID
public:
    TIBF_UserLinkAssignedToUsers() = default;
    BO_LINK(N, TIBF_File, FileBacklink)
};

// Has the same shape as TIBF_UserLinkAssignedToUsers but is a class of its own, which keeps the
// two lists of a file apart: being assigned to a file and being able to see it are recorded
// independently.
class TIBF_UserLinkVisibleToUsers : public TBOBaseObject {
    VORN_CLASS(TIBF_UserLinkVisibleToUsers)
    BO_ID
public:
    TIBF_UserLinkVisibleToUsers() = default;
    BO_LINK(N, TIBF_File, FileBacklink)
};

// A stretch of usage time belonging to the user extension in Backlink. Source tells by its enum
// whether the record stems from VORN or from the portal.
class TIBF_TimeRecord : public TBOBaseObject {
    VORN_CLASS(TIBF_TimeRecord)
    BO_ID
public:
    TIBF_TimeRecord() = default;
    BO_PROP(S, TTime, UsageTime)
    BO_PROP(S, TDateTime, SyncDate)
    BO_PROP(S, TEnumTimeRecordSource, Source)
    BO_LINK(S, TIBF_UserExtension, Backlink)
};

// Pairs a class name with a state, both as text. Nothing here keeps a name from occurring twice in
// the list of one TIBF_LibrarySyncUserState, so code that adds a state should look for an existing
// one first.
class TIBF_LibrarySyncClassState : public TBOBaseObject {
    VORN_CLASS(TIBF_LibrarySyncClassState)
    BO_ID
public:
    TIBF_LibrarySyncClassState() = default;
    BO_PROP(S, QString, ClassName)
    BO_PROP(S, QString, State)
};

// Reached from TIBF_UserExtension::SyncUserState. It has one date for the whole library and the
// finer states per class in the list; this class does not update the one when the other changes.
class TIBF_LibrarySyncUserState : public TBOBaseObject {
    VORN_CLASS(TIBF_LibrarySyncUserState)
    BO_ID
public:
    TIBF_LibrarySyncUserState() = default;
    BO_PROP(S, TDateTime, LastSyncDate)
    BO_LIST(TIBF_LibrarySyncClassState, ClassStates)
};

// A named schedule of one file. The operating schedule fields of files, areas and area items are
// plain numbers, not links to this class, so changing HoursPerYear here leaves those numbers as
// they are.
class TIBF_OperatingSchedule : public TBOBaseObject {
    VORN_CLASS(TIBF_OperatingSchedule)
    BO_ID
public:
    TIBF_OperatingSchedule() = default;
    BO_PROP(N, QString, Name)
    BO_PROP(N, Nullable<double>, HoursPerYear)
    BO_PROP(N, Nullable<double>, HoursPerYearInPeak)
    BO_LINK_F(N, TIBF_File, File, "_File", FFile)
};

// Classified entity for the client of a file, linked from TIBF_File::ClientInfo and without a link
// back. An unset or empty class identifier is reported as "DefaultClientInfoMapping", though the
// field itself stays as it was. MailingSameAsProperty is a mere flag: no method here copies the
// street address into the mailing fields, so readers have to test it before they use them.
class TIBF_ClientInfo : public TBOBaseObject {
    VORN_CLASS(TIBF_ClientInfo)
    BO_ID
public:
    TIBF_ClientInfo() = default;
    // Deliberately empty in effect: the base step is not called, so work added to
    // TBOBaseObject::OnSaving does not run for client infos.
    void OnSaving() override {}
    QString GetClassIdentifier() const override;
    QStringList GetSExpressions() const override;
    JSONDynamicVisibilities* GetDynamicVisibilities() const override;
    void SetDynamicVisibilities(const JSONDynamicVisibilities* value) override;
    BO_PROP(N, Nullable<QString>, ClassIdentifier)
    BO_PROP(N, QString, Company)
    BO_PROP(N, QString, Title)
    BO_PROP(N, QString, FirstName)
    BO_PROP(N, QString, LastName)
    BO_PROP(N, QString, PreferredName)
    BO_PROP(N, QString, PhoneCell)
    BO_PROP(N, QString, EmailPrimary)
    BO_PROP(N, QString, EmailSecondary)
    BO_PROP(N, QString, PhoneBusiness)
    BO_PROP(N, QString, PhoneHome)
    BO_PROP(N, QString, PhoneFax)
    BO_PROP(N, QString, WebAddress)
    BO_PROP(N, QString, StreetAddress1)
    BO_PROP(N, QString, StreetAddress2)
    BO_PROP(N, QString, SuiteOrUnit)
    BO_PROP(N, QString, City)
    BO_PROP(N, QString, State)
    BO_PROP(N, QString, Zip)
    BO_PROP(N, bool, MailingSameAsProperty)
    BO_PROP(N, QString, MailingStreetAddress1)
    BO_PROP(N, QString, MailingStreetAddress2)
    BO_PROP(N, QString, MailingSuiteOrUnit)
    BO_PROP(N, QString, MailingCity)
    BO_PROP(N, QString, MailingState)
    BO_PROP(N, QString, MailingZip)
    BO_PROP(N, Nullable<QString>, DynamicVisibility)
    BO_PROP(S, Nullable<QString>, Notes)
    BO_FAMILY(S, Nullable<QString>, SExpressions, 5)
    BO_PROP(N, Nullable<QString>, SUnlimited_1)
    BO_PROP(N, Nullable<QString>, S8000_1)
    BO_FAMILY(N, Nullable<QString>, S100_, 50)
    BO_FAMILY(N, Nullable<double>, F, 30)
    BO_FAMILY(N, Nullable<int>, I, 30)
    BO_FAMILY(S, Nullable<bool>, B, 30)
};

// Serves both as a simple task and as a step of an audit. The fields for the step are nullable and
// stay unset for a simple task; IsAuditStep can also be unset, so test for a value before reading
// it as true or false.
class TIBF_ToDo : public TBOBaseObject {
    VORN_CLASS(TIBF_ToDo)
    BO_ID
public:
    TIBF_ToDo() = default;
    BO_PROP(N, QString, Task)
    BO_PROP(N, bool, Completed)
    BO_LINK(N, TIBF_File, Backlink)
    BO_PROP(S, Nullable<bool>, IsAuditStep)
    BO_PROP(S, Nullable<QString>, AuditStepDetailText)
    BO_PROP(S, Nullable<QString>, AuditStepHTMLText)
    BO_PROP(S, Nullable<QString>, AuditStepTitle)
    BO_PROP(S, Nullable<QString>, AuditStepStateData)
    BO_PROP(S, Nullable<QString>, AuditStepScript)
};

// Classified entity for the building data of a file, separate from TIBF_Building, which holds the
// address and coordinates. An unset or empty class identifier is reported as
// "DefaultBuildingInfoMapping". It has five expressions like the other infos, but its numbered
// families have the sizes 50, 70, 20 and 50.
class TIBF_BuildingInfo : public TBOBaseObject {
    VORN_CLASS(TIBF_BuildingInfo)
    BO_ID
public:
    TIBF_BuildingInfo() = default;
    QString GetClassIdentifier() const override;
    QStringList GetSExpressions() const override;
    JSONDynamicVisibilities* GetDynamicVisibilities() const override;
    void SetDynamicVisibilities(const JSONDynamicVisibilities* value) override;
    BO_PROP(N, Nullable<QString>, ClassIdentifier)
    BO_PROP(N, QString, BuildingType)
    BO_PROP(N, QString, FacilityLabel)
    BO_PROP(N, Nullable<double>, TotalArea)
    BO_PROP(N, Nullable<int>, YearBuilt)
    BO_PROP(N, QString, BuildingStatus)
    BO_PROP(N, QString, ProposedPowerDensity)
    BO_PROP(N, Nullable<QString>, DynamicVisibility)
    BO_PROP(S, Nullable<QString>, Notes)
    BO_FAMILY(N, Nullable<QString>, SExpressions, 5)
    BO_PROP(N, Nullable<QString>, SUnlimited_1)
    BO_PROP(N, Nullable<QString>, S8000_1)
    BO_FAMILY(N, Nullable<QString>, S100_, 50)
    BO_FAMILY(N, Nullable<double>, F, 70)
    BO_FAMILY(N, Nullable<int>, I, 20)
    BO_FAMILY(S, Nullable<bool>, B, 50)
};

// Refers to sender and file by text IDs and has no links, so it can exist without either object
// being present locally. The title of the program is likewise held as text and does not follow a
// later renaming.
class TIBF_UserRequest : public TBOBaseObject {
    VORN_CLASS(TIBF_UserRequest)
    BO_ID
public:
    TIBF_UserRequest() = default;
    BO_PROP(N, QString, SenderID)
    BO_PROP(N, QString, FileID)
    BO_PROP(N, QString, OriginalProgramTitle)
    BO_PROP(N, QString, Comment)
    BO_PROP(N, bool, IsDeclined)
};

// Top of three levels: a module lists class mappings, and each mapping lists its properties. The
// lists run downwards only, as neither lower class declares a link to its holder.
class TIBF_AreaItemClassMappingModule : public TBOBaseObject {
    VORN_CLASS(TIBF_AreaItemClassMappingModule)
    BO_ID
public:
    TIBF_AreaItemClassMappingModule() = default;
    BO_PROP(N, QString, MappingModule)
    BO_LIST(TIBF_AreaItemClassMapping, ClassMappings)
};

// Describes one class by its ClassIdentifier, the same kind of text that classified entities
// return from GetClassIdentifier. The match is by text, not by link, so renaming an identifier
// here does not change entities that already carry it.
class TIBF_AreaItemClassMapping : public TBOBaseObject {
    VORN_CLASS(TIBF_AreaItemClassMapping)
    BO_ID
public:
    TIBF_AreaItemClassMapping() = default;
    BO_PROP(N, Nullable<QString>, TargetType)
    BO_PROP(N, QString, ClassIdentifier)
    BO_PROP(N, QString, DisplayGroups)
    BO_PROP(N, bool, IsControl)
    BO_LIST(TIBF_MappingProperty, Properties)
    BO_PROP(N, Nullable<QString>, ControllableClassIdentifiers)
};

// Ties the name of a property to the column that holds its value, with the data type given as
// text. Since entities store values by column, changing ColumnName makes the property read another
// column and does not move existing values.
class TIBF_MappingProperty : public TBOBaseObject {
    VORN_CLASS(TIBF_MappingProperty)
    BO_ID
public:
    TIBF_MappingProperty() = default;
    BO_PROP(N, QString, Name)
    BO_PROP(N, QString, ColumnName)
    BO_PROP(N, QString, DataType)
    BO_PROP(N, QString, DisplayGroup)
    BO_PROP(N, QString, ValueListClassType)
    BO_PROP(N, bool, AllowManualVLEntries)
    BO_PROP(N, Nullable<bool>, IsReadOnly)
    BO_PROP(N, Nullable<bool>, IsExcludeFromHash)
};

// One row per value, with separate fields for text, floating-point and integer values. The class
// does not enforce which of them is filled; the two numeric ones are nullable, so a stored 0 can
// be told from no value.
class TIBF_ValueList : public TBOBaseObject {
    VORN_CLASS(TIBF_ValueList)
    BO_ID
public:
    TIBF_ValueList() = default;
    BO_PROP(N, QString, ClassIdentifier)
    BO_LINK(I, TICF_Organization, Organization)
    BO_PROP(N, QString, StringValue)
    BO_PROP(N, Nullable<double>, FloatValue)
    BO_PROP(N, Nullable<int>, IntegerValue)
};

// Relates a class identifier to a column and a data type. It shares the ClassIdentifier text with
// TIBF_ValueList but has no link to it, so the two have to be kept in agreement by whoever writes
// them.
class TIBF_ValueListMapping : public TBOBaseObject {
    VORN_CLASS(TIBF_ValueListMapping)
    BO_ID
public:
    TIBF_ValueListMapping() = default;
    BO_PROP(N, QString, ClassIdentifier)
    BO_PROP(N, QString, ColumnName)
    BO_PROP(N, QString, DataType)
};

// The local settings row. Its password is never stored in the row: the
// mapped field stays empty and the password lives in the secret store
// (secret_store.h).
class TCOSettings : public TBOBaseObject {
    // Head of the local state: SyncState and UserData hang on it by links, and FileStates holds a
    // row per tracked file. Some properties name a field that differs from their own name, for
    // instance PortalLibraryVersion with FLibraryVersion.
    VORN_CLASS(TCOSettings)
    BO_ID
public:
    // Starts with camera index 0 and two days for site assessments, both in nullable fields.
    TCOSettings();
    // Sets the null UUID, after which the object no longer carries the identity of the row it came
    // from.
    void ClearID() { ID = QUuid(); }
    BO_PROP(S, QString, PortalURL)
    BO_PROP(S, QString, DefaultURL)
    BO_PROP(S, QString, Company)
    BO_PROP(S, QString, Username)
    // Always empty in the file.
    QString FIBLite_Password;
    // Const, yet the first call may fill the cache from the secret store. With nothing stored it
    // returns the default value instead of failing.
    QString Password() const;
    // Replaces the cached text and the stored one together; FIBLite_Password is left alone.
    void SetPassword(const QString& v);
    BO_PROP(S, Nullable<QUuid>, PortalOid)
    BO_PROP_F(S, QString, PortalLibraryVersion, FLibraryVersion)
    BO_PROP(S, TDateTime, LastSync)
    BO_PROP(S, Nullable<bool>, AccountLocked)
    BO_PROP(S, Nullable<int>, SiteAssessmentDaysFromNow)
    BO_LIST(TCOFileState, FileStates)
    BO_PROP(S, int, UsageCounter)
    BO_PROP(S, Nullable<QString>, AppID)
    BO_PROP_F(S, bool, IsPicklistLibraryDownloadCompleted, FIsPicklistLibraryDownloaded)
    BO_PROP(S, QString, CurrentPicklistLibraryClass)
    BO_PROP(S, bool, IsLODownloadCompleted)
    BO_PROP(S, bool, IsAnchorDownloadCompleted)
    BO_PROP(S, bool, UpdateLibraryRequested)
    BO_PROP(S, bool, IsPortalVersionKnown)
    BO_PROP(S, bool, IsUserAndPasswordCorrect)
    BO_PROP(S, Nullable<bool>, IsDeviceRegistered)
    BO_LINK(S, TCOSyncState, SyncState)
    BO_PROP(S, Nullable<int>, CameraIndex)
    BO_PROP(S, Nullable<QString>, UserID)
    BO_PROP(S, Nullable<QString>, FullName)
    BO_PROP(S, Nullable<int>, ApplyPriceMethod)
    BO_LINK(S, TCOUserData, UserData)
    BO_PROP(S, Nullable<QString>, LastSyncLog)
    BO_PROP(S, Nullable<bool>, IsVKAutoShowModeEnabledOnWindows)
    BO_PROP(S, Nullable<QString>, LocalNotes)
    BO_PROP(S, Nullable<QString>, LocalClientInfoNotes)
    BO_PROP(S, Nullable<QString>, LocalBuildingInfoNotes)
    BO_PROP(S, Nullable<QString>, LocalProjectInfoNotes)
private:
    // Mutable because the const getter fills it. Having no value means that nothing has been
    // obtained from the store so far. The cache belongs to this object, while the store uses one
    // key for all settings objects.
    mutable Nullable<QString> m_password;
};

// Progress of a synchronisation, with a flag for each kind of data. The flags are independent:
// setting IsFirstSyncDone changes no other, so a restart has to reset them one by one.
// IsLogosDownloaded and IsUserLoaded are nullable and can also be unset, which a plain comparison
// with false may miss.
class TCOSyncState : public TBOBaseObject {
    VORN_CLASS(TCOSyncState)
    BO_ID
public:
    TCOSyncState() = default;
    BO_PROP(S, bool, IsFirstSyncDone)
    BO_PROP(S, bool, IsUpdateInProgress)
    BO_PROP(S, bool, IsClassMappingsLoaded)
    BO_PROP(S, bool, IsValueListsDownloaded)
    BO_PROP(S, bool, IsAreaItemsDownloaded)
    BO_PROP(S, bool, IsProgramsDownloaded)
    BO_PROP(S, bool, IsPhotosDownloaded)
    BO_PROP(S, bool, IsFilesDownloaded)
    BO_PROP(S, Nullable<bool>, IsLogosDownloaded)
    BO_PROP(S, QString, LastAreaItemClassIdentifier)
    BO_PROP(S, Nullable<bool>, IsUserLoaded)
};

// Details of the user, linked from TCOSettings::UserData. The organization appears as a name and
// an ID in text form, not as a link to TICF_Organization, so it needs no such object in the local
// database.
class TCOUserData : public TBOBaseObject {
    VORN_CLASS(TCOUserData)
    BO_ID
public:
    TCOUserData() = default;
    BO_PROP(S, QString, FullName)
    // Named like its column: address() of the object is TObject's.
    BO_PROP_F(S, QString, address_, Faddress)
    BO_PROP(S, QString, zip)
    BO_PROP(S, QString, email)
    BO_PROP(S, QString, phone1)
    BO_PROP(S, QString, phone2)
    BO_PROP(S, QString, fax)
    BO_PROP(S, QString, organization)
    BO_PROP(S, QString, city)
    BO_PROP(S, QString, state)
    BO_PROP(S, QString, organizationID)
    BO_PROP(S, QString, role)
    BO_PROP(S, QString, appContainer)
    BO_PROP(S, Nullable<QString>, externalSystemUserID)
    BO_PROP(S, Nullable<bool>, isExternalSystemUserIDUpdated)
    BO_PROP(S, Nullable<QString>, externalSystemUserPWD)
};

// Local state for one file. FileOid is a bare identifier and not a link to TIBF_File, so the row
// can be there without the file and has to be matched by comparing IDs. Several flags are
// nullable: for IsNewAndLocal and IsModified, unset is a third state beside true and false.
class TCOFileState : public TBOBaseObject {
    VORN_CLASS(TCOFileState)
    BO_ID
public:
    TCOFileState() = default;
    BO_PROP(S, Nullable<QUuid>, FileOid)
    BO_PROP(S, bool, MarkedAsDone)
    BO_PROP(S, Nullable<bool>, IsNewAndLocal)
    BO_PROP(S, Nullable<bool>, IsModified)
    BO_PROP(S, Nullable<QString>, InstallationCheckListState)
    BO_PROP(S, Nullable<QString>, DynamicUIConfiguration)
};

// Table hashes of the local database; nothing reads or writes a row.
class TBOTableHash : public TBOBaseObject {
    // Still registered, as the last entity in RegisterDomainEntities, so the mapper knows the
    // class like the others.
    VORN_CLASS(TBOTableHash)
    BO_ID
public:
    TBOTableHash() = default;
    BO_PROP(S, QString, TypeName)
    BO_PROP(S, QString, Hash)
};

// Makes every entity class known to the mapper and the type lookup, in a
// fixed order (the anchor search takes the last match, the type lookup by
// name the first). Idempotent.
void RegisterDomainEntities();
