// Reflection declarations of the stored class mappings, value lists, the
// local settings row and the table-hash entity.
#include "domain/entity_declare.h"

VORN_RTTI_CLASS(TIBF_AreaItemClassMappingModule, TBOBaseObject)
{
    using Self = TIBF_AreaItemClassMappingModule;
    bo::entity(cls);
    ID_FIELD();
    PROP(MappingModule);
    // No mapped-by field and no foreign join column are given, so the association carries an empty
    // mapped-by text.
    LIST(ClassMappings).many(orm::CascadeAll);
}

VORN_RTTI_CLASS(TIBF_AreaItemClassMapping, TBOBaseObject)
{
    using Self = TIBF_AreaItemClassMapping;
    bo::entity(cls);
    ID_FIELD();
    PROP(TargetType);
    PROP(ClassIdentifier);
    PROP(DisplayGroups);
    PROP(IsControl);
    LIST(Properties).many(orm::CascadeAll);
    PROP(ControllableClassIdentifiers);
}

VORN_RTTI_CLASS(TIBF_MappingProperty, TBOBaseObject)
{
    using Self = TIBF_MappingProperty;
    bo::entity(cls);
    ID_FIELD();
    // The explicit column sets a width of 500 and leaves the value optional. The other properties
    // of this class carry no Column attribute and rely on the automapping that bo::entity
    // declares.
    PROP(Name).column("Name", orm::ColumnNone, 500);
    PROP(ColumnName);
    PROP(DataType);
    PROP(DisplayGroup);
    PROP(ValueListClassType);
    PROP(AllowManualVLEntries);
    PROP(IsReadOnly);
    PROP(IsExcludeFromHash);
}

VORN_RTTI_CLASS(TIBF_ValueList, TBOBaseObject)
{
    using Self = TIBF_ValueList;
    bo::entity(cls);
    ID_FIELD();
    PROP(ClassIdentifier);
    // noSync() marks the field FOrganization, not the property, so code looking for the mark has
    // to read the field's attributes.
    LINK(Organization).assoc(orm::CascadeSaveMerge).noSync();
    PROP(StringValue);
    PROP(FloatValue);
    PROP(IntegerValue);
}

VORN_RTTI_CLASS(TIBF_ValueListMapping, TBOBaseObject)
{
    using Self = TIBF_ValueListMapping;
    bo::entity(cls);
    ID_FIELD();
    PROP(ClassIdentifier);
    PROP(ColumnName);
    PROP(DataType);
}

VORN_RTTI_CLASS(TCOSettings, TBOBaseObject)
{
    using Self = TCOSettings;
    // table() attaches an Inheritance attribute along with the table name, so the two arrive
    // together. The group order is one string holding two names joined by "~~##~~".
    bo::entity(cls).table("COSETTINGS").standAlone().caption("Account").groupOrder("Account~~##~~Connection");
    // Calling idField directly, instead of through ID_FIELD, gives the identifier its own required
    // column name. That name does not follow the table name, so neither can be derived from the
    // other.
    bo::idField(cls, &Self::ID, "VORNSettings_ID");
    const char* icon = "64_0042_icon";
    PROP(PortalURL).detail().group("Account", icon).caption("Portal URL").required();
    PROP(DefaultURL).detail().group("Account", icon).caption("Default URL").required();
    PROP(Company).detail().group("Account", icon).caption("Company").required();
    PROP(Username).detail().group("Account", icon).caption("Username").required();
    // The password is split in two: this line registers the stored field without a property, and
    // the block below registers the property without a field. Persistence attributes would belong
    // here, display attributes there.
    bo::field(cls, "FIBLite_Password", &Self::FIBLite_Password);
    // The property writes through its setter (the secret store), not a field.
    bo::Member pw;
    // The Member is filled by hand because computed(), the helper for a property without a field,
    // takes no setter. Its field list stays empty, so a field modifier such as column() or
    // noSync() chained to it would have no effect.
    pw.props.push_back(cls.property("Password", &Self::Password, &Self::SetPassword).property());
    pw.detail().group("Account", icon).caption("Password").required().password();
    PROP(PortalOid).detail().group("Account", icon).caption("Portal Oid").password();
    // PROP_F is needed because the field is FLibraryVersion, whereas PROP would look for
    // FPortalLibraryVersion. detail(false) attaches an explicit false, which differs from leaving
    // the attribute off.
    PROP_F(PortalLibraryVersion, FLibraryVersion).detail(false).group("Status", "64_0015_icon")
        .caption("Portal Library Version");
    PROP(LastSync).dateTime();
    PROP(AccountLocked);
    PROP(SiteAssessmentDaysFromNow);
    // The list names a foreign join column because TCOFileState declares no link back to the
    // settings that a mapped-by text could name. Organization items take the other route, through
    // their FOrganization field.
    LIST(FileStates).many(orm::CascadeAll).foreign("LIST_CO_FileState_States_ID").detail().list()
        .caption("Suggested Measures");
    PROP(UsageCounter);
    PROP(AppID).detail(false).group("Status", "64_0015_icon").caption("App ID");
    // Property and field names differ here: "Completed" in the property, "Downloaded" in the
    // field. Lookups by name must use the one that fits what they search.
    PROP_F(IsPicklistLibraryDownloadCompleted, FIsPicklistLibraryDownloaded);
    PROP(CurrentPicklistLibraryClass);
    PROP(IsLODownloadCompleted);
    PROP(IsAnchorDownloadCompleted);
    PROP(UpdateLibraryRequested);
    PROP(IsPortalVersionKnown);
    PROP(IsUserAndPasswordCorrect);
    PROP(IsDeviceRegistered);
    // The join column is the link's column name in the settings row. It is not the identifier
    // column of the target, which TCOSyncState declares as "COSyncState_ID".
    LINK(SyncState).join("IBF_SyncState_ID").assoc(orm::CascadeAll);
    PROP(CameraIndex);
    PROP(UserID);
    PROP(FullName);
    PROP(ApplyPriceMethod);
    LINK(UserData).join("IBF_UserData_ID").assoc(orm::CascadeAll);
    PROP(LastSyncLog);
    PROP(IsVKAutoShowModeEnabledOnWindows);
    PROP(LocalNotes);
    PROP(LocalClientInfoNotes);
    PROP(LocalBuildingInfoNotes);
    PROP(LocalProjectInfoNotes);
}

VORN_RTTI_CLASS(TCOSyncState, TBOBaseObject)
{
    using Self = TCOSyncState;
    bo::entity(cls).table("COSYNC_STATE").standAlone();
    bo::idField(cls, &Self::ID, "COSyncState_ID");
    PROP(IsFirstSyncDone);
    PROP(IsUpdateInProgress);
    PROP(IsClassMappingsLoaded);
    PROP(IsValueListsDownloaded);
    PROP(IsAreaItemsDownloaded);
    PROP(IsProgramsDownloaded);
    PROP(IsPhotosDownloaded);
    PROP(IsFilesDownloaded);
    PROP(IsLogosDownloaded);
    PROP(LastAreaItemClassIdentifier);
    PROP(IsUserLoaded);
}

VORN_RTTI_CLASS(TCOUserData, TBOBaseObject)
{
    using Self = TCOUserData;
    bo::entity(cls).table("COUSER_DATA").standAlone();
    bo::idField(cls, &Self::ID, "COUserData_ID");
    PROP(FullName);
    // The accessors end in an underscore while the property is plain "address". PROP derives all
    // names from one word and cannot express that, so the call is written out.
    bo::prop(cls, "address", "Faddress", &Self::Faddress, &Self::address_, &Self::Setaddress_);
    PROP(zip);
    PROP(email);
    PROP(phone1);
    PROP(phone2);
    PROP(fax);
    PROP(organization);
    PROP(city);
    PROP(state);
    PROP(organizationID);
    PROP(role);
    PROP(appContainer);
    PROP(externalSystemUserID);
    PROP(isExternalSystemUserIDUpdated);
    PROP(externalSystemUserPWD);
}

VORN_RTTI_CLASS(TCOFileState, TBOBaseObject)
{
    using Self = TCOFileState;
    bo::entity(cls).table("COFILE_STATE").standAlone().caption("File State").groupOrder("");
    bo::idField(cls, &Self::ID, "COFileState_ID");
    PROP(FileOid).caption("File Oid");
    PROP(MarkedAsDone).caption("Marked as Done");
    PROP(IsNewAndLocal);
    PROP(IsModified);
    PROP(InstallationCheckListState);
    PROP(DynamicUIConfiguration);
}

VORN_RTTI_CLASS(TBOTableHash, TBOBaseObject)
{
    using Self = TBOTableHash;
    // Without table(), this class gets neither a Table nor an Inheritance attribute, unlike the
    // other stand-alone classes declared here.
    bo::entity(cls).standAlone().caption("Tabel Hashes").groupOrder("Account~~##~~Connection");
    bo::idField(cls, &Self::ID, "BOTableHash_ID");
    PROP(TypeName);
    PROP(Hash);
}
