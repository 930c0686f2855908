#pragma once
// The Basic script: loads the Basic grammar into the script's parser and
// attaches the code generators that turn the parse tree into instruction
// records. The generators mirror the Pascal ones on the Basic rules, with
// Basic's own routines, DIM lists, loops, EXIT and RETURN, NEW calls and
// special words.
#include "engine/compiler/script.h"
#include "engine/pascal/pascal_script.h"

#include <memory>
#include <vector>

class TNoTerminalNode;
class TatClass;
class TatProperty;
class TatMethod;
class TatRoutineInfo;
class TatVariableInfo;

// The script class of the Basic syntax.
TatScriptClass BasicScriptClass();

class TatBasicScript : public TatScript {
    VORN_CLASS(TatBasicScript)
public:
    explicit TatBasicScript(TatScripts* collection);
    ~TatBasicScript() override;

    void Clear() override;
    QString WatchExpressionScript(const QString& varName, const QString& expression) const override;

    // Decodes a string literal: the text between double quotes, "" for one
    // double quote.
    static QString DecodeStringLiteral(QStringView text);

private:
    using PushVarList = std::vector<pSimplifiedCode>;

    // --- helpers --------------------------------------------------------------
    pSimplifiedCode gen(TInstruction opcode);
    pSimplifiedCode genJump(TInstruction opcode, const QString& label);
    int scanningPos() const;
    void compileError(const QString& msg);
    void compileErrorAt(const QString& msg, int pos);
    QString popIdentifier();
    void pushPointer(TStackType stack, const void* p);
    void* popPointer(TStackType stack);
    int routineIndex(const TatRoutineInfo* routine) const;
    QString endSubLabel() const;
    PushVarList* newPushVarList();
    void releasePushVarList(PushVarList* list);
    static QString leadingWord(const TNoTerminalNode* node);
    static int childCount(const TNoTerminalNode* node, int rule);
    static const TNoTerminalNode* childOf(const TNoTerminalNode* node, int rule);

    // --- declarations and routines (basic_declarations.cpp) ------------------
    void programBefore(TNoTerminalNode* node);
    void programAfter(TNoTerminalNode* node);
    void mainBefore(TNoTerminalNode* node);
    void routineEnd(TNoTerminalNode* node);
    void usesAfter(TNoTerminalNode* node, bool isDefault);
    void subroutineBefore(TNoTerminalNode* node);
    void externalAfter(TNoTerminalNode* node);
    void inputArgsAfter(TNoTerminalNode* node);
    void constDeclAfter(TNoTerminalNode* node);
    void varListAfter(TNoTerminalNode* node);
    void labelAfter(TNoTerminalNode* node);
    void declareRoutine(TNoTerminalNode* node, bool isMain);

    // --- statements (basic_statements.cpp) -----------------------------------
    void forBefore(TNoTerminalNode* node);
    void forControlAfter(TNoTerminalNode* node);
    void stepAfter(TNoTerminalNode* node);
    void forAfter(TNoTerminalNode* node);
    void whileBefore(TNoTerminalNode* node);
    void whileTestBefore(TNoTerminalNode* node);
    void whileTestAfter(TNoTerminalNode* node);
    void whileAfter(TNoTerminalNode* node);
    void repeatBefore(TNoTerminalNode* node);
    void repeatTestBefore(TNoTerminalNode* node);
    void repeatTestAfter(TNoTerminalNode* node);
    void ifBefore(TNoTerminalNode* node);
    void ifAfter(TNoTerminalNode* node);
    void thenBefore(TNoTerminalNode* node);
    void thenAfter(TNoTerminalNode* node);
    void elseIfBefore(TNoTerminalNode* node);
    void elseBefore(TNoTerminalNode* node);
    void tryBefore(TNoTerminalNode* node);
    void tryStatementsAfter(TNoTerminalNode* node);
    void tryUpshotAfter(TNoTerminalNode* node);
    void caseBefore(TNoTerminalNode* node);
    void caseAfter(TNoTerminalNode* node);
    void caseExprAfter(TNoTerminalNode* node);
    void caseBranchBefore(TNoTerminalNode* node);
    void caseBranchAfter(TNoTerminalNode* node);
    void caseTestAfter(TNoTerminalNode* node);
    void caseMatchBefore(TNoTerminalNode* node);
    void caseMatchAfter(TNoTerminalNode* node);
    void withAfter(TNoTerminalNode* node);
    void withObjAfter(TNoTerminalNode* node);
    void exitRoutineAfter(TNoTerminalNode* node);
    void exitLoopAfter(TNoTerminalNode* node);
    void returnAfter(TNoTerminalNode* node);

    // --- expressions, calls and names (basic_expressions.cpp) ----------------
    void expressionBefore(TNoTerminalNode* node);
    void expressionAfter(TNoTerminalNode* node);
    void operatorAfter(TNoTerminalNode* node);
    void unaryAfter(TNoTerminalNode* node);
    void popPendingOperator();
    void idAfter(TNoTerminalNode* node);
    void realAfter(TNoTerminalNode* node);
    void hexAfter(TNoTerminalNode* node);
    void stringAfter(TNoTerminalNode* node);
    void vectorAfter(TNoTerminalNode* node);
    void argListBefore(TNoTerminalNode* node);
    void argListAfter(TNoTerminalNode* node);
    void indexingBefore(TNoTerminalNode* node);
    void indexingAfter(TNoTerminalNode* node);
    void pushOutputAfter(TNoTerminalNode* node);
    void resolveElement(TNoTerminalNode* codeNode, TDataOperation operation, bool isNew);

    struct Element;
    bool tryResolve(Element& e);
    bool resolveNew(Element& e);
    void elementVariable(Element& e, TatVariableInfo* v);
    void elementRoutine(Element& e, TatRoutineInfo* r);
    void elementMethod(Element& e, TatMethod* m, int instance, bool late);
    void elementProperty(Element& e, TatProperty* p, int instance, bool late);
    void elementClassReference(Element& e, TatClass* cls, int classIndex);
    bool beginDefaultProperty(Element& e, TatClass* cls);
    void endDefaultProperty(Element& e);
    pSimplifiedCode memberCall(const TatClass* memberClass, int instance);
    void fixByRefPushes(Element& e, const TatRoutineInfo* routine, const TatMethod* method);
    void unresolvedElement(Element& e);
    TatClass* variableClass(const TatVariableInfo* v) const;

    // --- the comment directives ------------------------------------------------
    void extractRemark(int startPos, int finalPos);

    void attachHandlers();
    void resetCounters();

    int FForCount = 0, FCurrentFor = 0;
    int FWhileCount = 0, FCurrentWhile = 0;
    int FRepeatCount = 0, FCurrentRepeat = 0;
    int FIfCount = 0, FCurrentIf = 0;
    int FCaseCount = 0, FCurrentCase = 0;
    int FWithCount = 0, FCurrentWith = 0;
    int FOperatorCount = 0, FCurrentOperator = 0;
    int FCaseVarIndex = 0;
    int FCaseBranchLevel = 0;
    TLoopStatement FCurrentLoop = lsNone;
    TatClass* FCurrentClass = nullptr;
    bool FIsClassReference = false;
    int FByRefArgMask = 0;
    int FLastByRefArgMask = 0;
    bool FThereIsAnySubrot = false;
    std::vector<std::unique_ptr<PushVarList>> FPushVarListObjects;
    std::vector<PushVarList*> FFreePushVarLists;
    PushVarList* FPushVarList = nullptr;
    PushVarList* FLastPushVarList = nullptr;
    // Index of the current routine in the script information (exit labels).
    int FCurrentRoutineIndex = -1;
};
