/*
 * Binds the program model to its JSON names and releases its parts. A program is the root object:
 * it holds permissions, value lists, measures, funding sources, reports, documents, logos and
 * script lists, each a separately allocated object that it deletes in its destructor. The
 * registrations tell the generic JSON code which member belongs to which name, and the destructors
 * mirror them for the members that own objects. Apart from this binding and releasing, the one
 * active operation is Clone, which copies a property validator together with its expression.
 */
#include "domain/models/program_models.h"
#include "domain/models/json_declare.h"
#include "domain/models/measures.h"
#include "domain/models/owned.h"
#include "domain/models/script_expressions.h"
#include <memory>

using models::freeAll;
using models::jsonField;

// Pairs one expression with two flags, one for existing and one for recommended items. The flags
// are only stored here; the code that runs the validator has to honour them.
VORN_RTTI_CLASS_UNIT(AreaItemPropertyValidator, TObject, "CDEModel_Program")
{
    jsonField(cls, "validateOnExisting", &AreaItemPropertyValidator::validateOnExisting);
    jsonField(cls, "validateOnRecommended", &AreaItemPropertyValidator::validateOnRecommended);
    jsonField(cls, "validator", &AreaItemPropertyValidator::validator);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_ProgramAreaItemProperty, TObject, "CDEModel_Program")
{
    jsonField(cls, "typeName", &TCDEModel_ProgramAreaItemProperty::typeName);
    jsonField(cls, "propertyName", &TCDEModel_ProgramAreaItemProperty::propertyName);
    // The validator is an object of its own, owned by the property entry and deleted with it.
    jsonField(cls, "validator", &TCDEModel_ProgramAreaItemProperty::validator);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_ProgramPermissions, TObject, "CDEModel_Program")
{
    jsonField(cls, "moduleNames", &TCDEModel_ProgramPermissions::moduleNames);
    jsonField(cls, "areaItemTypes", &TCDEModel_ProgramPermissions::areaItemTypes);
    // In contrast to a plain list of names, this list holds allocated entries, which the
    // destructor frees one by one.
    jsonField(cls, "areaItemProperties", &TCDEModel_ProgramPermissions::areaItemProperties);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_ValueListValue, TObject, "CDEModel_Program")
{
    // The capital initial is part of the JSON name, while other classes here begin theirs in lower
    // case. Making the spelling uniform would change the JSON.
    jsonField(cls, "ValueListTypeName", &TCDEModel_ValueListValue::ValueListTypeName);
    jsonField(cls, "Values", &TCDEModel_ValueListValue::Values);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_ValueListValues, TObject, "CDEModel_Program")
{
    // The wrapper class makes the JSON an object with an "items" member rather than a bare array,
    // so the text has the form {"items": [...]}.
    jsonField(cls, "items", &TCDEModel_ValueListValues::items);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_ValueListOverrideManualEntry, TObject, "CDEModel_Program")
{
    jsonField(cls, "ValueListTypeName", &TCDEModel_ValueListOverrideManualEntry::ValueListTypeName);
    // Here "value" is singular and lower case, where the value list class above uses "Values"; the
    // two classes are not interchangeable in JSON.
    jsonField(cls, "value", &TCDEModel_ValueListOverrideManualEntry::value);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_ValueListOverrideManualEntries, TObject, "CDEModel_Program")
{
    jsonField(cls, "items", &TCDEModel_ValueListOverrideManualEntries::items);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_FundingSourceCost, TObject, "CDEModel_Program")
{
    using C = TCDEModel_FundingSourceCost;
    // The alias only shortens the member pointers. The string and the member still have to be kept
    // equal by hand, since the compiler cannot notice a wrong string.
    jsonField(cls, "id", &C::id);
    jsonField(cls, "catalogItemID", &C::catalogItemID);
    jsonField(cls, "productCode", &C::productCode);
    jsonField(cls, "materialPrice", &C::materialPrice);
    jsonField(cls, "materialTaxPercentage", &C::materialTaxPercentage);
    jsonField(cls, "installationPrice", &C::installationPrice);
    jsonField(cls, "installationTaxPercentage", &C::installationTaxPercentage);
    jsonField(cls, "measureCode", &C::measureCode);
    jsonField(cls, "measureTypeCode", &C::measureTypeCode);
    jsonField(cls, "subProgramCode", &C::subProgramCode);
    jsonField(cls, "measureReportGroup", &C::measureReportGroup);
    jsonField(cls, "measureMaxPrice", &C::measureMaxPrice);
    jsonField(cls, "measureMaxCost", &C::measureMaxCost);
    jsonField(cls, "measureMaxCostUnit", &C::measureMaxCostUnit);
    jsonField(cls, "measureMaxCostUnitQty", &C::measureMaxCostUnitQty);
    jsonField(cls, "measurePriority", &C::measurePriority);
    // This name breaks the lower-case pattern of its neighbours and must keep its capital letter
    // to match the JSON.
    jsonField(cls, "BudgetTypeID", &C::BudgetTypeID);
    jsonField(cls, "measureClassification", &C::measureClassification);
    jsonField(cls, "measureReimbursementCode", &C::measureReimbursementCode);
    jsonField(cls, "measureUtilityRebate", &C::measureUtilityRebate);
    // Unlike the parse trees of Measure, the two conditions have no release in this class's
    // destructor, which deletes just the incentive and the applicability.
    jsonField(cls, "measurePreCondition", &C::measurePreCondition);
    jsonField(cls, "measurePostCondition", &C::measurePostCondition);
    jsonField(cls, "measureDeemedSavingsValue", &C::measureDeemedSavingsValue);
    jsonField(cls, "measureDeemedSavingsUnits", &C::measureDeemedSavingsUnits);
    // These last two are the owned objects of a cost item; the destructor deletes both.
    jsonField(cls, "incentive", &C::incentive);
    jsonField(cls, "applicability", &C::applicability);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_FundingSource, TObject, "CDEModel_Program")
{
    jsonField(cls, "id", &TCDEModel_FundingSource::id);
    jsonField(cls, "name", &TCDEModel_FundingSource::name);
    // Each funding source owns its cost items, so the same cost item object must not be put into
    // two sources.
    jsonField(cls, "costItems", &TCDEModel_FundingSource::costItems);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_TFundingSources, TObject, "CDEModel_Program")
{
    // The list is called "fundingSources" in JSON, and the program registers its own member under
    // that name too, so the text nests it twice: {"fundingSources": {"fundingSources": [...]}}.
    jsonField(cls, "fundingSources", &TCDEModel_TFundingSources::fundingSources);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_ProgramReport, TObject, "CDEModel_Program")
{
    jsonField(cls, "id", &TCDEModel_ProgramReport::id);
    jsonField(cls, "title", &TCDEModel_ProgramReport::title);
    jsonField(cls, "content", &TCDEModel_ProgramReport::content);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_ProgramReports, TObject, "CDEModel_Program")
{
    // The same nesting occurs here: the program member "reports" holds an object whose list is
    // again called "reports".
    jsonField(cls, "reports", &TCDEModel_ProgramReports::reports);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_ClassIdentifiers, TObject, "CDEModel_Program")
{
    jsonField(cls, "items", &TCDEModel_ClassIdentifiers::items);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_SignableDocument, TObject, "CDEModel_Program")
{
    jsonField(cls, "id", &TCDEModel_SignableDocument::id);
    jsonField(cls, "title", &TCDEModel_SignableDocument::title);
    jsonField(cls, "docType", &TCDEModel_SignableDocument::docType);
    jsonField(cls, "content", &TCDEModel_SignableDocument::content);
    jsonField(cls, "isRequired", &TCDEModel_SignableDocument::isRequired);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_SignableDocuments, TObject, "CDEModel_Program")
{
    // This wrapper names its list "documents" and not "items", so code that handles the wrappers
    // alike cannot rely on one list name.
    jsonField(cls, "documents", &TCDEModel_SignableDocuments::documents);
}

// The two logo classes are declared under a unit name of their own, which differs from that of the
// other classes registered here.
VORN_RTTI_CLASS_UNIT(JSONProgramLogo, TObject, "UJSONModelProgramLogos")
{
    jsonField(cls, "utilityName", &JSONProgramLogo::utilityName);
    jsonField(cls, "logoFilename", &JSONProgramLogo::logoFilename);
}

VORN_RTTI_CLASS_UNIT(JSONProgramLogos, TObject, "UJSONModelProgramLogos")
{
    jsonField(cls, "items", &JSONProgramLogos::items);
}

VORN_RTTI_CLASS_UNIT(TCDEModel_Program, TObject, "CDEModel_Program")
{
    using P = TCDEModel_Program;
    // A field left out of this list is not given a JSON name and keeps its initial value after
    // reading, so a new member needs a line here as well as in the class.
    jsonField(cls, "title", &P::title);
    jsonField(cls, "description", &P::description);
    jsonField(cls, "permissions", &P::permissions);
    jsonField(cls, "valueListValues", &P::valueListValues);
    jsonField(cls, "valueListOverrideManualEntries", &P::valueListOverrideManualEntries);
    // The measures come from their own model, whose TMeasures class releases the whole tree below
    // it.
    jsonField(cls, "measures", &P::measures);
    jsonField(cls, "isMultiFamily", &P::isMultiFamily);
    jsonField(cls, "fundingSources", &P::fundingSources);
    jsonField(cls, "reports", &P::reports);
    jsonField(cls, "classIdentifiers", &P::classIdentifiers);
    jsonField(cls, "signableDocuments", &P::signableDocuments);
    jsonField(cls, "useFundingSourceFilteringForExistingItems", &P::useFundingSourceFilteringForExistingItems);
    jsonField(cls, "UsesRecommendations", &P::UsesRecommendations);
    jsonField(cls, "BuildingInfoClassIDForNewFiles", &P::BuildingInfoClassIDForNewFiles);
    // The numbered expressions are five separate members with five JSON names, not an array. A
    // sixth would need a new member and a new line; the client info group below is built the same
    // way.
    jsonField(cls, "SExpressionsBuildingInfoForNewFiles1", &P::SExpressionsBuildingInfoForNewFiles1);
    jsonField(cls, "SExpressionsBuildingInfoForNewFiles2", &P::SExpressionsBuildingInfoForNewFiles2);
    jsonField(cls, "SExpressionsBuildingInfoForNewFiles3", &P::SExpressionsBuildingInfoForNewFiles3);
    jsonField(cls, "SExpressionsBuildingInfoForNewFiles4", &P::SExpressionsBuildingInfoForNewFiles4);
    jsonField(cls, "SExpressionsBuildingInfoForNewFiles5", &P::SExpressionsBuildingInfoForNewFiles5);
    jsonField(cls, "ClientInfoClassIDForNewFiles", &P::ClientInfoClassIDForNewFiles);
    jsonField(cls, "SExpressionsClientInfoForNewFiles1", &P::SExpressionsClientInfoForNewFiles1);
    jsonField(cls, "SExpressionsClientInfoForNewFiles2", &P::SExpressionsClientInfoForNewFiles2);
    jsonField(cls, "SExpressionsClientInfoForNewFiles3", &P::SExpressionsClientInfoForNewFiles3);
    jsonField(cls, "SExpressionsClientInfoForNewFiles4", &P::SExpressionsClientInfoForNewFiles4);
    jsonField(cls, "SExpressionsClientInfoForNewFiles5", &P::SExpressionsClientInfoForNewFiles5);
    jsonField(cls, "FilterColumn", &P::FilterColumn);
    // The tax values and the tax expressions below them are registered independently; neither is
    // computed from the other in this code.
    jsonField(cls, "TaxInstallation", &P::TaxInstallation);
    jsonField(cls, "TaxMaterial", &P::TaxMaterial);
    jsonField(cls, "TaxInstallationExpression", &P::TaxInstallationExpression);
    jsonField(cls, "TaxMaterialExpression", &P::TaxMaterialExpression);
    jsonField(cls, "BuildingInfoFlags", &P::BuildingInfoFlags);
    jsonField(cls, "ProgramLookupTables", &P::ProgramLookupTables);
    jsonField(cls, "IsHideOperatingScheduleFunctionality", &P::IsHideOperatingScheduleFunctionality);
    // The capital initial belongs to the JSON name here as well, as it does for most of the script
    // lists that follow.
    jsonField(cls, "Logos", &P::Logos);
    jsonField(cls, "AuditScriptItems", &P::AuditScriptItems);
    jsonField(cls, "ClientInfoScripts", &P::ClientInfoScripts);
    jsonField(cls, "BuildingInfoScripts", &P::BuildingInfoScripts);
    jsonField(cls, "AreaItemScripts", &P::AreaItemScripts);
    jsonField(cls, "ProjectInfoScripts", &P::ProjectInfoScripts);
}

AreaItemPropertyValidator::~AreaItemPropertyValidator() { delete validator; }

AreaItemPropertyValidator* AreaItemPropertyValidator::Clone(const AreaItemPropertyValidator* orig)
{
    // A null original gives a null copy, so a caller can clone an optional validator without
    // checking it first.
    if (!orig)
        return nullptr;
    // The unique_ptr holds the half-built copy, so it is released if cloning the expression
    // throws; release() then hands it to the caller, who must delete it.
    auto v = std::make_unique<AreaItemPropertyValidator>();
    v->validateOnExisting = orig->validateOnExisting;
    v->validateOnRecommended = orig->validateOnRecommended;
    // The expression has to be cloned. Copying the pointer would leave two validators owning one
    // expression, and the second destructor would delete it again.
    v->validator = Expression::Clone(orig->validator);
    return v.release();
}

TCDEModel_ProgramAreaItemProperty::~TCDEModel_ProgramAreaItemProperty() { delete validator; }
// freeAll deletes the entries and then empties the vector; each entry in turn deletes its
// validator.
TCDEModel_ProgramPermissions::~TCDEModel_ProgramPermissions() { freeAll(areaItemProperties); }
TCDEModel_ValueListValues::~TCDEModel_ValueListValues() { freeAll(items); }
TCDEModel_ValueListOverrideManualEntries::~TCDEModel_ValueListOverrideManualEntries() { freeAll(items); }

TCDEModel_FundingSourceCost::~TCDEModel_FundingSourceCost()
{
    // Both expressions are optional to this code, since deleting a null pointer has no effect.
    // They must be two distinct objects.
    delete incentive;
    delete applicability;
}

TCDEModel_FundingSource::~TCDEModel_FundingSource() { freeAll(costItems); }
// The release runs down in steps: the list deletes its sources, each source its cost items, and
// each cost item its two expressions.
TCDEModel_TFundingSources::~TCDEModel_TFundingSources() { freeAll(fundingSources); }
TCDEModel_ProgramReports::~TCDEModel_ProgramReports() { freeAll(reports); }
TCDEModel_SignableDocuments::~TCDEModel_SignableDocuments() { freeAll(documents); }
JSONProgramLogos::~JSONProgramLogos() { freeAll(items); }

TCDEModel_Program::~TCDEModel_Program()
{
    // Each delete is independent of the others, so the order carries no meaning, and a part that
    // is null is passed over. Code that takes a part out of the program has to set the member to
    // null, or the part is deleted here while still in use. A new owned part needs its own line in
    // this destructor.
    delete permissions;
    delete valueListValues;
    delete valueListOverrideManualEntries;
    // This needs the complete TMeasures type from measures.h; with only a forward declaration the
    // tree below it would not be released properly.
    delete measures;
    delete fundingSources;
    delete reports;
    delete classIdentifiers;
    delete signableDocuments;
    delete Logos;
    // The script lists are deleted as whole objects, and releasing their contents is left to their
    // own destructors.
    delete AuditScriptItems;
    delete ClientInfoScripts;
    delete BuildingInfoScripts;
    delete AreaItemScripts;
    delete ProjectInfoScripts;
}
