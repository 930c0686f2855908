/*
 * Data classes for two ways of expressing logic: trees of Expression and Operand nodes, and
 * scripts kept as text. Expressions bundles both kinds with flags that tell when to evaluate them,
 * while AuditScriptExpression carries one script with its own flags. JSONAuditScripts and
 * JSONProgramExpressions are the outer lists and convert to and from JSON text. Nothing here
 * evaluates an expression or runs a script; the classes store, copy and free.
 */
#pragma once
// Item scripts, audit-step scripts and expression parse trees as the
// programs carry them in JSON.
#include "platform/rtti/object.h"
#include <vector>

// Operand points to Expression and Expression points back to Operand, so one of the two has to be
// declared ahead of its definition.
class Expression;

class Operand : public TObject {
    VORN_CLASS(Operand)
public:
    Operand() = default;
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;
    ~Operand() override;
    // Deep copy: the nested expression is cloned when present.
    static Operand* Clone(const Operand* orig);

    // Clone copies the type, the variable, the literal and the nested expression without looking
    // at _type. Nothing in the class checks that they agree, so the code that fills an operand has
    // to keep them consistent.
    QString _type;
    QString _variable;
    QString _literal;
    Expression* _expression = nullptr;
};

class Expression : public TObject {
    VORN_CLASS(Expression)
public:
    Expression() = default;
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;
    ~Expression() override;
    // Deep copy: operands the original has are cloned, absent ones stay
    // absent.
    static Expression* Clone(const Expression* orig);

    QString _operator;
    // The operands belong to this node and are deleted with it. To reuse an operand in another
    // expression, clone it; sharing the pointer would delete it twice.
    Operand* _operand1 = nullptr;
    Operand* _operand2 = nullptr;
    Operand* _operand3 = nullptr;
    QString resultStoragePropertyName;
};

class ScriptExpression : public TObject {
    VORN_CLASS(ScriptExpression)
public:
    QString version;
    QString script;
    QString resultStoragePropertyName;
};

class Expressions : public TObject {
    VORN_CLASS(Expressions)
public:
    Expressions() = default;
    Expressions(const Expressions&) = delete;
    Expressions& operator=(const Expressions&) = delete;
    ~Expressions() override;

    // The flags are independent booleans, so several evaluation points may be on at once, and a
    // new object has them all off.
    bool importBasicFileData = false;
    bool importCompleteFileData = false;
    bool isJSONResult = false;
    bool isStoreResultInItem = false;
    QString jsonResultPropertyName;
    bool evaluateOnAddToArea = false;
    bool evaluateOnItemInfoButton = false;
    QString evaluateOnItemInfoButtonText;
    bool evaluateOnItemInfoClose = false;
    bool evaluateOnProposalCalculation = false;
    bool evaluateOnItemInfoPropertyChange = false;
    bool evaluateOnIsCompleteQuery = false;
    bool evaluateOnBeforeItemDeleting = false;
    bool evaluateOnItemInfoOpen = false;
    bool evaluateOnFTSiteAssessmentData = false;
    bool evaluateOnFTProposalData = false;
    bool evaluateOnFTInstallationData = false;
    bool evaluateOnFTVerificationData = false;
    // Site assessment, installation and verification have both a plain flag and a
    // NoTransformations one. Proposal has the plain form alone, and callback the NoTransformations
    // form alone.
    bool evaluateOnFTSiteAssessmentDataNoTransformations = false;
    bool evaluateOnFTInstallationDataNoTransformations = false;
    bool evaluateOnFTVerificationDataNoTransformations = false;
    bool evaluateOnFTCallbackNoTransformations = false;
    QString classIdentifier;
    bool isExisting = false;
    std::vector<Expression*> _expressions;
    std::vector<ScriptExpression*> _scriptExpressions;
};

class AuditScriptExpression : public TObject {
    VORN_CLASS(AuditScriptExpression)
public:
    QString version;
    // Separate from the position in JSONAuditScripts::scripts: the class does not keep that vector
    // sorted by this number, and equal numbers are possible.
    int32_t order = 0;
    bool evaluateOnFTSiteAssessmentData = false;
    bool evaluateOnFTProposalData = false;
    bool evaluateOnFTInstallationData = false;
    bool evaluateOnFTVerificationData = false;
    bool evaluateOnFTSiteAssessmentDataNoTransformations = false;
    bool evaluateOnFTInstallationDataNoTransformations = false;
    bool evaluateOnFTVerificationDataNoTransformations = false;
    bool evaluateOnFTCallbackNoTransformations = false;
    QString script;
    QString title;
    QString scriptID;
};

class JSONAuditScripts : public TObject {
    VORN_CLASS(JSONAuditScripts)
public:
    JSONAuditScripts() = default;
    JSONAuditScripts(const JSONAuditScripts&) = delete;
    JSONAuditScripts& operator=(const JSONAuditScripts&) = delete;
    ~JSONAuditScripts() override;
    // An empty text gives an empty object; a text without a JSON object
    // gives nullptr.
    static JSONAuditScripts* FromJSONString(const QString& jsonString);
    QString ToJSONString() const;

    // Owned: the destructor frees the entries, so a pointer taken from here is dead once the list
    // is gone.
    std::vector<AuditScriptExpression*> scripts;
};

class JSONProgramExpressions : public TObject {
    VORN_CLASS(JSONProgramExpressions)
public:
    JSONProgramExpressions() = default;
    JSONProgramExpressions(const JSONProgramExpressions&) = delete;
    JSONProgramExpressions& operator=(const JSONProgramExpressions&) = delete;
    ~JSONProgramExpressions() override;
    // The caller owns the result and has to test it for nullptr before use.
    static JSONProgramExpressions* FromJSONString(const QString& jsonString);
    QString ToJSONString() const;

    std::vector<Expressions*> items;
};
