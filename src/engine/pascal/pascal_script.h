#pragma once
// The Pascal script: loads the Pascal grammar into the script's parser and
// attaches the code generators that turn the parse tree into instruction
// records (declarations and routines, statements, expressions and name
// resolution).
#include "engine/frontend/front_end_script.h"

class TNoTerminalNode;
class TatClass;
class TatProperty;
class TatMethod;
class TatRoutineInfo;
class TatVariableInfo;

// The script class of the Pascal syntax.
TatScriptClass PascalScriptClass();

class TduViveroScript : public TatFrontEndScript {
    VORN_CLASS(TduViveroScript)
public:
    explicit TduViveroScript(TatScripts* collection);
    ~TduViveroScript() override;

    QString WatchExpressionScript(const QString& varName, const QString& expression) const override;
    std::unique_ptr<TatScriptRefactor> NewRefactor() override;

    // Decodes a string literal: quoted texts ('' for a quote), #n and #$n
    // character codes; a code that cannot be converted gives ".".
    static QString DecodeStringLiteral(QStringView text);

private:
    // --- declarations and routines (pascal_declarations.cpp) -----------------
    void globalDeclBefore(TNoTerminalNode* node);
    void mainBefore(TNoTerminalNode* node);
    void routineEnd(TNoTerminalNode* node);
    void externalAfter(TNoTerminalNode* node);
    void inputArgsAfter(TNoTerminalNode* node);
    void constExprAfter(TNoTerminalNode* node);
    void varListAfter(TNoTerminalNode* node);
    void labelAfter(TNoTerminalNode* node);
    void declareRoutine(TNoTerminalNode* node, bool isMain);

    // --- statements (pascal_statements.cpp) ----------------------------------
    void forControlAfter(TNoTerminalNode* node, bool downto);
    void whileControlAfter(TNoTerminalNode* node);
    void untilAfter(TNoTerminalNode* node);
    void thenAfter(TNoTerminalNode* node);
    void withAfter(TNoTerminalNode* node);
    // EXIT, BREAK, CONTINUE, ABORT, NOTHING; false when the word is none.
    bool specialStatement(const QString& upperName);

    // --- the words and casts of Pascal (pascal_expressions.cpp) ------------
    void asClassAfter(TNoTerminalNode* node);
    bool resolveSpecialWord(const QString& upperName, TDataOperation operation) override;

    void SetUpParser(TatSyntaxParser& parser) override;
    void attachHandlers();
};
