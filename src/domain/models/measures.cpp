/*
 * Binds the fields of the measure classes to their JSON member names and defines the destructors
 * that release what those classes own. The registrations let the generic JSON code fill the
 * objects, so there is no parsing here. Ownership forms a tree with TMeasures at the root:
 * deleting it runs down through measures, transformations, actions and targets to the filters and
 * their ranges. A field that holds an object therefore needs two entries in step, one registration
 * and one release in the destructor.
 */
#include "domain/models/measures.h"
#include "domain/models/json_declare.h"
#include "domain/models/owned.h"
#include "domain/models/script_expressions.h"

using models::freeAll;
using models::jsonField;

// The last argument is the unit name declared for the class, not a file name; the global property
// classes are registered under the same one.
VORN_RTTI_CLASS_UNIT(MeasureAreaItemClassHandling, TObject, "ProposalDTOs")
{
    // Without a fourth argument jsonField takes the field name itself as the JSON name, so
    // renaming such a field in both places also changes the JSON.
    jsonField(cls, "allowAreaItems", &MeasureAreaItemClassHandling::allowAreaItems);
    jsonField(cls, "allowControls", &MeasureAreaItemClassHandling::allowControls);
}

VORN_RTTI_CLASS_UNIT(MeasureScopeHandling, TObject, "ProposalDTOs")
{
    jsonField(cls, "allowExistingItems", &MeasureScopeHandling::allowExistingItems);
    jsonField(cls, "allowItemsFromMultipleMeasures", &MeasureScopeHandling::allowItemsFromMultipleMeasures);
}

VORN_RTTI_CLASS_UNIT(FilterPropertyItemRange, TObject, "ProposalDTOs")
{
    jsonField(cls, "from", &FilterPropertyItemRange::from);
    // The member is _to in C++ but "to" in JSON; the explicit fourth argument keeps the underscore
    // out of the text.
    jsonField(cls, "_to", &FilterPropertyItemRange::_to, "to");
}

VORN_RTTI_CLASS_UNIT(FilterPropertyItem, TObject, "ProposalDTOs")
{
    using F = FilterPropertyItem;
    jsonField(cls, "matchOperator", &F::matchOperator);
    jsonField(cls, "invert", &F::invert);
    jsonField(cls, "name", &F::name);
    // As with _to, the JSON name "type" is given separately from the member name.
    jsonField(cls, "_type", &F::_type, "type");
    jsonField(cls, "regexes", &F::regexes);
    jsonField(cls, "ranges", &F::ranges);
}

VORN_RTTI_CLASS_UNIT(FilterPropertiesV1, TObject, "ProposalDTOs")
{
    jsonField(cls, "combineOperator", &FilterPropertiesV1::combineOperator);
    jsonField(cls, "items", &FilterPropertiesV1::items);
}

VORN_RTTI_CLASS_UNIT(Filter, TObject, "ProposalDTOs")
{
    // Here the two names differ entirely: the value arrives as "areaItemType" and is kept in
    // classIdentifier, so a search of the C++ code for the JSON name finds just this line.
    jsonField(cls, "classIdentifier", &Filter::classIdentifier, "areaItemType");
    jsonField(cls, "filterMode", &Filter::filterMode);
    jsonField(cls, "filterHash", &Filter::filterHash);
    jsonField(cls, "transformationID", &Filter::transformationID);
    jsonField(cls, "propertiesV1", &Filter::propertiesV1);
}

VORN_RTTI_CLASS_UNIT(ControlTarget, TObject, "ProposalDTOs")
{
    jsonField(cls, "controlSavingsPercentage", &ControlTarget::controlSavingsPercentage);
    jsonField(cls, "areaCompareID", &ControlTarget::areaCompareID);
    // A nested object: the control target holds a whole Filter of its own, the same class that
    // TransformationV1 uses for its filter.
    jsonField(cls, "filter", &ControlTarget::filter);
}

VORN_RTTI_CLASS_UNIT(AreaTarget, TObject, "ProposalDTOs")
{
    using A = AreaTarget;
    jsonField(cls, "areaCompareID", &A::areaCompareID);
    jsonField(cls, "count", &A::count);
    jsonField(cls, "usedInProposal", &A::usedInProposal);
    jsonField(cls, "controlTargets", &A::controlTargets);
    jsonField(cls, "availableIndicator", &A::availableIndicator);
    jsonField(cls, "inspectionState", &A::inspectionState);
    jsonField(cls, "installationDateTime", &A::installationDateTime);
    jsonField(cls, "isOperatingScheduleChanged", &A::isOperatingScheduleChanged);
    jsonField(cls, "newOperatingSchedule", &A::newOperatingSchedule);
    jsonField(cls, "newOperatingScheduleInPeak", &A::newOperatingScheduleInPeak);
}

VORN_RTTI_CLASS_UNIT(TransformationActionV1, TObject, "ProposalDTOs")
{
    using T = TransformationActionV1;
    // The member is a string, so the object description stays text inside this action and is not
    // turned into model objects by this registration.
    jsonField(cls, "jsonObject", &T::jsonObject);
    jsonField(cls, "isControl", &T::isControl);
    jsonField(cls, "isNetworkControl", &T::isNetworkControl);
    jsonField(cls, "networkControlLocation", &T::networkControlLocation);
    jsonField(cls, "networkControlCount", &T::networkControlCount);
    jsonField(cls, "unitInstallationCost", &T::unitInstallationCost);
    jsonField(cls, "unitItemCost", &T::unitItemCost);
    jsonField(cls, "unitInstallationPrice", &T::unitInstallationPrice);
    jsonField(cls, "unitItemPrice", &T::unitItemPrice);
    jsonField(cls, "unitMaintenanceItemCost", &T::unitMaintenanceItemCost);
    jsonField(cls, "unitMaintenanceLaborCost", &T::unitMaintenanceLaborCost);
    jsonField(cls, "unitMaintenanceOtherCost", &T::unitMaintenanceOtherCost);
    jsonField(cls, "unitMaterialTax", &T::unitMaterialTax);
    jsonField(cls, "unitInstallationTax", &T::unitInstallationTax);
    // The incentive is an expression tree and not an amount; the unit costs, prices and taxes
    // above are plain numbers.
    jsonField(cls, "incentive", &T::incentive);
    jsonField(cls, "selectedFundingSourceName", &T::selectedFundingSourceName);
    jsonField(cls, "estimatedUnitLifetimeYears", &T::estimatedUnitLifetimeYears);
    jsonField(cls, "note", &T::note);
    jsonField(cls, "targets", &T::targets);
}

VORN_RTTI_CLASS_UNIT(TransformationV1, TObject, "ProposalDTOs")
{
    jsonField(cls, "id", &TransformationV1::id);
    jsonField(cls, "operation", &TransformationV1::operation);
    jsonField(cls, "filter", &TransformationV1::filter);
    jsonField(cls, "actionV1", &TransformationV1::actionV1);
    jsonField(cls, "optionalDeinstallationCost", &TransformationV1::optionalDeinstallationCost);
}

VORN_RTTI_CLASS_UNIT(ManualIncentive, TObject, "ProposalDTOs")
{
    jsonField(cls, "id", &ManualIncentive::id);
    jsonField(cls, "title", &ManualIncentive::title);
    jsonField(cls, "comment", &ManualIncentive::comment);
    jsonField(cls, "amount", &ManualIncentive::amount);
    jsonField(cls, "lockKeyAspects", &ManualIncentive::lockKeyAspects);
}

VORN_RTTI_CLASS_UNIT(CalculatedIncentive, TObject, "ProposalDTOs")
{
    jsonField(cls, "id", &CalculatedIncentive::id);
    jsonField(cls, "title", &CalculatedIncentive::title);
    jsonField(cls, "comment", &CalculatedIncentive::comment);
    // This is where the class differs from ManualIncentive, which registers a fixed amount instead
    // of an expression.
    jsonField(cls, "amountExpression", &CalculatedIncentive::amountExpression);
    jsonField(cls, "lockKeyAspects", &CalculatedIncentive::lockKeyAspects);
}

VORN_RTTI_CLASS_UNIT(AutomaticAreaItemAccessory, TObject, "ProposalDTOs")
{
    jsonField(cls, "id", &AutomaticAreaItemAccessory::id);
    jsonField(cls, "count", &AutomaticAreaItemAccessory::count);
    jsonField(cls, "jsonObject", &AutomaticAreaItemAccessory::jsonObject);
}

VORN_RTTI_CLASS_UNIT(AutomaticAreaItemReplacement, TObject, "ProposalDTOs")
{
    using A = AutomaticAreaItemReplacement;
    jsonField(cls, "id", &A::id);
    jsonField(cls, "choiceConditionParseTree", &A::choiceConditionParseTree);
    jsonField(cls, "jsonObject", &A::jsonObject);
    jsonField(cls, "accessories", &A::accessories);
    jsonField(cls, "unitInstallationCost", &A::unitInstallationCost);
    jsonField(cls, "unitItemCost", &A::unitItemCost);
    jsonField(cls, "incentive", &A::incentive);
    jsonField(cls, "estimatedUnitLifetimeYears", &A::estimatedUnitLifetimeYears);
    // Unlike its neighbours this field gets no JSONNameAttribute and is written under the default
    // naming rule; switching it to jsonField could change its name in the JSON.
    models::plainField(cls, "arrayIndex", &A::arrayIndex);
}

VORN_RTTI_CLASS_UNIT(Measure, TObject, "ProposalDTOs")
{
    using M = Measure;
    jsonField(cls, "id", &M::id);
    jsonField(cls, "templateMeasureID", &M::templateMeasureID);
    jsonField(cls, "collectorMeasureID", &M::collectorMeasureID);
    jsonField(cls, "programID", &M::programID);
    jsonField(cls, "title", &M::title);
    jsonField(cls, "description", &M::description);
    // The conditions are registered twice, as text here and as parse trees further down. They are
    // independent fields, and nothing in this class derives one from the other.
    jsonField(cls, "preCondition", &M::preCondition);
    jsonField(cls, "postCondition", &M::postCondition);
    jsonField(cls, "uniqueMeasureCode", &M::uniqueMeasureCode);
    jsonField(cls, "userRemark", &M::userRemark);
    jsonField(cls, "measureType", &M::measureType);
    jsonField(cls, "preConditionParseTree", &M::preConditionParseTree);
    jsonField(cls, "postConditionParseTree", &M::postConditionParseTree);
    jsonField(cls, "preConditionScope", &M::preConditionScope);
    jsonField(cls, "postConditionScope", &M::postConditionScope);
    jsonField(cls, "areaItemClassHandling", &M::areaItemClassHandling);
    jsonField(cls, "scopeHandling", &M::scopeHandling);
    jsonField(cls, "controlPlacement", &M::controlPlacement);
    jsonField(cls, "isSingleAreaMeasure", &M::isSingleAreaMeasure);
    jsonField(cls, "singleAreaID", &M::singleAreaID);
    jsonField(cls, "lockMeasureKeyAspects", &M::lockMeasureKeyAspects);
    // The JSON name is singular although the value is a list of strings; it has to stay that way
    // to match the text.
    jsonField(cls, "scopeMeasureIDs", &M::scopeMeasureIDs, "scopeMeasureID");
    jsonField(cls, "transformations", &M::transformations);
    jsonField(cls, "manualIncentives", &M::manualIncentives);
    jsonField(cls, "calculatedIncentives", &M::calculatedIncentives);
    jsonField(cls, "lifeTimeInYears", &M::lifeTimeInYears);
    jsonField(cls, "automaticAreaItems", &M::automaticAreaItems);
    jsonField(cls, "usage", &M::usage);
    jsonField(cls, "preConditionDataRequirements", &M::preConditionDataRequirements);
}

VORN_RTTI_CLASS_UNIT(TMeasures, TObject, "ProposalDTOs")
{
    jsonField(cls, "items", &TMeasures::items);
}

// Only the range objects need releasing; the strings and the regex list release themselves.
FilterPropertyItem::~FilterPropertyItem() { freeAll(ranges); }
FilterPropertiesV1::~FilterPropertiesV1() { freeAll(items); }
// A filter without properties holds a null pointer here, and deleting null does nothing, so no
// check is needed.
Filter::~Filter() { delete propertiesV1; }
ControlTarget::~ControlTarget() { delete filter; }
AreaTarget::~AreaTarget() { freeAll(controlTargets); }

TransformationActionV1::~TransformationActionV1()
{
    // The header only forward-declares Expression. This destructor has to stay where
    // script_expressions.h is included, because deleting an incomplete type would not run its
    // destructor properly.
    delete incentive;
    freeAll(targets);
}

TransformationV1::~TransformationV1()
{
    // The filter and the action are separate branches of the tree, so their order does not matter;
    // deleting the action goes on to its area targets, their control targets and the filters of
    // those.
    delete filter;
    delete actionV1;
}

CalculatedIncentive::~CalculatedIncentive() { delete amountExpression; }

AutomaticAreaItemReplacement::~AutomaticAreaItemReplacement()
{
    // The entry holds two separate expressions, one for the choice and one for the incentive, and
    // releases each. They must not point to the same object, or it would be deleted twice.
    delete choiceConditionParseTree;
    freeAll(accessories);
    delete incentive;
}

Measure::~Measure()
{
    // The pointers come first and the lists after them, but no step relies on another. Each part
    // may be missing: a null pointer and an empty vector both pass without effect.
    delete preConditionParseTree;
    delete postConditionParseTree;
    delete areaItemClassHandling;
    delete scopeHandling;
    freeAll(transformations);
    freeAll(manualIncentives);
    freeAll(calculatedIncentives);
    freeAll(automaticAreaItems);
    // This list holds Expression pointers directly, so freeAll also needs the complete type here.
    freeAll(preConditionDataRequirements);
}

// One delete of the root releases the whole tree, so pointers to measures or to anything below
// them are invalid afterwards.
TMeasures::~TMeasures() { freeAll(items); }
