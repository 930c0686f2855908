// Reflection declarations of the portal-framework entity classes: fields, properties,
// mapping and attributes.
#include "domain/entity_declare.h"

VORN_RTTI_CLASS(TICF_Organization, TBOBaseObject)
{
    using Self = TICF_Organization;
    bo::entity(cls).caption("Organization").groupOrder("General");
    ID_FIELD();
    PROP(Name).detail().list().caption("Name").required();
    PROP(Description).detail().list().caption("Description");
    // The mapped-by text must match the field name that LINK(Organization) registers on the item
    // class, which is "FOrganization", with the leading F. Nothing checks the string at compile
    // time, so renaming that link means changing it here too. LIST passes a null setter: callers
    // change the list's contents, not the list object.
    LIST(OrganizationInformationItems).many(orm::CascadeAll, "FOrganization").detail().list().caption("Organization Information Items");
    PROP(FedTaxID).detail().list().group("General").caption("Fed Tax ID");
    PROP(StateTaxID).detail().list().group("General").caption("State Tax ID");
    PROP(AllowCreateOrganizations).caption("Allow Create Organizations");
    PROP(NumberOfAllowableSubOrganizations).caption("Number of Allowable Sub Organizations");
    // An organization links to another of its own class here, its parent. The association cascades
    // with CascadeSaveMerge, unlike the CascadeAll of the item list above.
    LINK(IsSubOrganizationOf).join("ICF_Organization_IsSubOrganizationOf_ID").assoc(orm::CascadeSaveMerge).caption("Is Suborganization of");
}

VORN_RTTI_CLASS(TICF_OrganizationInformationItem, TBOBaseObject)
{
    using Self = TICF_OrganizationInformationItem;
    bo::entity(cls).caption("Organization Information Item").groupOrder("");
    ID_FIELD();
    LINK(Organization).join("ICF_OrganizationInformationItem_Organization_ID").assoc(orm::CascadeSaveMerge).caption("Organization");
}

VORN_RTTI_CLASS(TICF_UserExtension, TBOBaseObject)
{
    using Self = TICF_UserExtension;
    bo::entity(cls).caption("User Extension").groupOrder("");
    ID_FIELD();
}

VORN_RTTI_CLASS(TICF_OrganizationExtension, TBOBaseObject)
{
    using Self = TICF_OrganizationExtension;
    bo::entity(cls).caption("Organization Extension").groupOrder("");
    ID_FIELD();
    LINK(OrganizationLink).join("ICF_OrganizationExtension_OrganizationLink_ID").assoc(orm::CascadeSaveMerge).detail().caption("Organization");
}

VORN_RTTI_CLASS(TICF_ErrorLogEntry, TBOBaseObject)
{
    using Self = TICF_ErrorLogEntry;
    bo::entity(cls).caption("Error").groupOrder("General");
    ID_FIELD();
    // TDateTime is an alias of double, so the declared C++ type cannot tell a date from a number.
    // dateTime() retags both the field and the property, and code that compares type descriptors
    // then sees a date-time.
    PROP(Date).detail().list().group("General").caption("Date").dateTime();
    PROP(ErrorSummary).detail().list().group("General").caption("Summary");
    PROP(ErrorDetails).detail().group("General").caption("Details");
}

