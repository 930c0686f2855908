/*
 * Registers the JSON names of the script and expression classes and gives them their copying,
 * freeing and text conversion. Registration pairs a key with a member, and the conversions hand
 * whole objects to JsonToNew and ObjectToJson, so no key is parsed by hand here. Operand and
 * Expression call each other when cloned and when destroyed, which carries the work down the tree
 * level by level. Parents delete the children they point to, so a child must belong to a single
 * parent.
 */
#include "domain/models/script_expressions.h"
#include "domain/models/json_declare.h"
#include "domain/models/owned.h"
#include <memory>

using models::jsonField;

// The quoted name is the key and the member pointer is its target. Renaming a C++ member leaves
// the JSON format alone, while changing the string breaks the match with existing data. Leading
// underscores are part of the keys.
VORN_RTTI_CLASS_UNIT(Operand, TObject, "ProposalDTOs")
{
    jsonField(cls, "_type", &Operand::_type);
    jsonField(cls, "_variable", &Operand::_variable);
    jsonField(cls, "_literal", &Operand::_literal);
    jsonField(cls, "_expression", &Operand::_expression);
}

VORN_RTTI_CLASS_UNIT(Expression, TObject, "ProposalDTOs")
{
    jsonField(cls, "_operator", &Expression::_operator);
    // Three fixed slots under three keys, not an array, so an expression with fewer operands
    // simply has null in the unused ones.
    jsonField(cls, "_operand1", &Expression::_operand1);
    jsonField(cls, "_operand2", &Expression::_operand2);
    jsonField(cls, "_operand3", &Expression::_operand3);
    jsonField(cls, "resultStoragePropertyName", &Expression::resultStoragePropertyName);
}

VORN_RTTI_CLASS_UNIT(ScriptExpression, TObject, "ProposalDTOs")
{
    jsonField(cls, "version", &ScriptExpression::version);
    jsonField(cls, "script", &ScriptExpression::script);
    jsonField(cls, "resultStoragePropertyName", &ScriptExpression::resultStoragePropertyName);
}

// A member added to Expressions needs its own line here to get a key in this list.
VORN_RTTI_CLASS_UNIT(Expressions, TObject, "ProposalDTOs")
{
    using E = Expressions;
    jsonField(cls, "importBasicFileData", &E::importBasicFileData);
    jsonField(cls, "importCompleteFileData", &E::importCompleteFileData);
    jsonField(cls, "isJSONResult", &E::isJSONResult);
    jsonField(cls, "isStoreResultInItem", &E::isStoreResultInItem);
    jsonField(cls, "jsonResultPropertyName", &E::jsonResultPropertyName);
    jsonField(cls, "evaluateOnAddToArea", &E::evaluateOnAddToArea);
    jsonField(cls, "evaluateOnItemInfoButton", &E::evaluateOnItemInfoButton);
    jsonField(cls, "evaluateOnItemInfoButtonText", &E::evaluateOnItemInfoButtonText);
    jsonField(cls, "evaluateOnItemInfoClose", &E::evaluateOnItemInfoClose);
    jsonField(cls, "evaluateOnProposalCalculation", &E::evaluateOnProposalCalculation);
    jsonField(cls, "evaluateOnItemInfoPropertyChange", &E::evaluateOnItemInfoPropertyChange);
    jsonField(cls, "evaluateOnIsCompleteQuery", &E::evaluateOnIsCompleteQuery);
    jsonField(cls, "evaluateOnBeforeItemDeleting", &E::evaluateOnBeforeItemDeleting);
    jsonField(cls, "evaluateOnItemInfoOpen", &E::evaluateOnItemInfoOpen);
    jsonField(cls, "evaluateOnFTSiteAssessmentData", &E::evaluateOnFTSiteAssessmentData);
    jsonField(cls, "evaluateOnFTProposalData", &E::evaluateOnFTProposalData);
    jsonField(cls, "evaluateOnFTInstallationData", &E::evaluateOnFTInstallationData);
    jsonField(cls, "evaluateOnFTVerificationData", &E::evaluateOnFTVerificationData);
    jsonField(cls, "evaluateOnFTSiteAssessmentDataNoTransformations",
              &E::evaluateOnFTSiteAssessmentDataNoTransformations);
    jsonField(cls, "evaluateOnFTInstallationDataNoTransformations",
              &E::evaluateOnFTInstallationDataNoTransformations);
    jsonField(cls, "evaluateOnFTVerificationDataNoTransformations",
              &E::evaluateOnFTVerificationDataNoTransformations);
    jsonField(cls, "evaluateOnFTCallbackNoTransformations", &E::evaluateOnFTCallbackNoTransformations);
    jsonField(cls, "classIdentifier", &E::classIdentifier);
    jsonField(cls, "isExisting", &E::isExisting);
    // Parse trees and script texts travel as two separate lists under two keys; an object may fill
    // either, both or neither.
    jsonField(cls, "_expressions", &E::_expressions);
    jsonField(cls, "_scriptExpressions", &E::_scriptExpressions);
}

// The eight evaluateOnFT names match those of Expressions, but no common base holds them. A new
// flag of this family has to be added to both classes and both registration blocks if both are to
// carry it.
VORN_RTTI_CLASS_UNIT(AuditScriptExpression, TObject, "ProposalDTOs")
{
    using A = AuditScriptExpression;
    jsonField(cls, "version", &A::version);
    jsonField(cls, "order", &A::order);
    jsonField(cls, "evaluateOnFTSiteAssessmentData", &A::evaluateOnFTSiteAssessmentData);
    jsonField(cls, "evaluateOnFTProposalData", &A::evaluateOnFTProposalData);
    jsonField(cls, "evaluateOnFTInstallationData", &A::evaluateOnFTInstallationData);
    jsonField(cls, "evaluateOnFTVerificationData", &A::evaluateOnFTVerificationData);
    jsonField(cls, "evaluateOnFTSiteAssessmentDataNoTransformations",
              &A::evaluateOnFTSiteAssessmentDataNoTransformations);
    jsonField(cls, "evaluateOnFTInstallationDataNoTransformations",
              &A::evaluateOnFTInstallationDataNoTransformations);
    jsonField(cls, "evaluateOnFTVerificationDataNoTransformations",
              &A::evaluateOnFTVerificationDataNoTransformations);
    jsonField(cls, "evaluateOnFTCallbackNoTransformations", &A::evaluateOnFTCallbackNoTransformations);
    jsonField(cls, "script", &A::script);
    jsonField(cls, "title", &A::title);
    jsonField(cls, "scriptID", &A::scriptID);
}

VORN_RTTI_CLASS_UNIT(JSONAuditScripts, TObject, "ProposalDTOs")
{
    jsonField(cls, "scripts", &JSONAuditScripts::scripts);
}

VORN_RTTI_CLASS_UNIT(JSONProgramExpressions, TObject, "ProposalDTOs")
{
    jsonField(cls, "items", &JSONProgramExpressions::items);
}

Operand::~Operand()
{
    // Runs ~Expression, which deletes its operands in turn, so one delete at the root releases the
    // whole tree. Deleting a null pointer does nothing.
    delete _expression;
}

Operand* Operand::Clone(const Operand* orig)
{
    if (!orig)
        return nullptr;
    // The unique_ptr holds the half-built copy, so an exception from the nested Clone frees what
    // exists so far. The child pointer starts null, which keeps the destructor correct at that
    // point.
    auto o = std::make_unique<Operand>();
    o->_type = orig->_type;
    o->_variable = orig->_variable;
    o->_literal = orig->_literal;
    // The recursion ends where an operand has no nested expression, since Expression::Clone
    // returns nullptr for nullptr. The structure has to be a tree: a cycle would never stop.
    o->_expression = Expression::Clone(orig->_expression);
    return o.release();
}

Expression::~Expression()
{
    delete _operand1;
    delete _operand2;
    delete _operand3;
}

Expression* Expression::Clone(const Expression* orig)
{
    if (!orig)
        return nullptr;
    auto e = std::make_unique<Expression>();
    e->_operator = orig->_operator;
    e->resultStoragePropertyName = orig->resultStoragePropertyName;
    // Slots keep their positions. If the original has operands 1 and 3 but not 2, the copy gets
    // two new operands and null in slot 2. Should the third clone throw, destroying e also frees
    // the first.
    e->_operand1 = Operand::Clone(orig->_operand1);
    e->_operand2 = Operand::Clone(orig->_operand2);
    e->_operand3 = Operand::Clone(orig->_operand3);
    return e.release();
}

Expressions::~Expressions()
{
    // The vectors hold raw pointers and would not delete the objects themselves, so both lists are
    // released here.
    models::freeAll(_expressions);
    models::freeAll(_scriptExpressions);
}

JSONAuditScripts::~JSONAuditScripts()
{
    models::freeAll(scripts);
}

JSONAuditScripts* JSONAuditScripts::FromJSONString(const QString& jsonString)
{
    // A null QString also counts as empty, so an unset text gives a new object without scripts.
    // Other text, even a single space, goes to the parser.
    if (jsonString.isEmpty())
        return new JSONAuditScripts;
    return json::JsonToNew<JSONAuditScripts>(jsonString);
}

QString JSONAuditScripts::ToJSONString() const
{
    return json::ObjectToJson(this);
}

JSONProgramExpressions::~JSONProgramExpressions()
{
    models::freeAll(items);
}

// Follows the same steps as JSONAuditScripts::FromJSONString, so a non-empty text without a JSON
// object gives nullptr and callers have to test for it. The caller owns the returned object.
JSONProgramExpressions* JSONProgramExpressions::FromJSONString(const QString& jsonString)
{
    if (jsonString.isEmpty())
        return new JSONProgramExpressions;
    return json::JsonToNew<JSONProgramExpressions>(jsonString);
}

QString JSONProgramExpressions::ToJSONString() const
{
    return json::ObjectToJson(this);
}
