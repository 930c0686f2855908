#pragma once
// The Basic script: loads the Basic grammar into the script's parser and
// attaches the code generators that turn the parse tree into instruction
// records: the generators shared with Pascal on the Basic rules, and
// Basic's own routines, DIM lists, loops, EXIT and RETURN and special words.
#include "engine/frontend/front_end_script.h"

class TNoTerminalNode;
class TatClass;
class TatProperty;
class TatMethod;
class TatRoutineInfo;
class TatVariableInfo;

// The script class of the Basic syntax.
TatScriptClass BasicScriptClass();

class TatBasicScript : public TatFrontEndScript {
    VORN_CLASS(TatBasicScript)
public:
    explicit TatBasicScript(TatScripts* collection);
    ~TatBasicScript() override;

    QString WatchExpressionScript(const QString& varName, const QString& expression) const override;
    std::unique_ptr<TatScriptRefactor> NewRefactor() override;

    // Decodes a string literal: the text between double quotes, "" for one
    // double quote.
    static QString DecodeStringLiteral(QStringView text);

private:
    // The first child of the node made by the rule; nullptr when none.
    static const TNoTerminalNode* childOf(const TNoTerminalNode* node, int rule);

    // --- declarations and routines (basic_declarations.cpp) ------------------
    void programBefore(TNoTerminalNode* node);
    void programAfter(TNoTerminalNode* node);
    void mainBefore(TNoTerminalNode* node);
    void routineEnd(TNoTerminalNode* node);
    void externalAfter(TNoTerminalNode* node);
    void inputArgsAfter(TNoTerminalNode* node);
    void constDeclAfter(TNoTerminalNode* node);
    void varListAfter(TNoTerminalNode* node);
    void labelAfter(TNoTerminalNode* node);
    void declareRoutine(TNoTerminalNode* node, bool isMain);

    // --- statements (basic_statements.cpp) -----------------------------------
    void forControlAfter(TNoTerminalNode* node);
    void whileTestAfter(TNoTerminalNode* node);
    void repeatTestAfter(TNoTerminalNode* node);
    void thenAfter(TNoTerminalNode* node);
    void elseIfBefore(TNoTerminalNode* node);
    void withAfter(TNoTerminalNode* node);
    void exitRoutineAfter(TNoTerminalNode* node);
    void exitLoopAfter(TNoTerminalNode* node);
    void returnAfter(TNoTerminalNode* node);

    // --- the special words of Basic (basic_expressions.cpp) ----------------
    bool resolveSpecialWord(const QString& upperName, TDataOperation operation) override;

    void SetUpParser(TatSyntaxParser& parser) override;
    void attachHandlers();
};
