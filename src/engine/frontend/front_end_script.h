#pragma once
// The part of a script's code generators that the Pascal and Basic front
// ends share: helpers, expressions and operators, literals, argument lists
// and the resolution of name chains. Each front end derives from it, names
// the rules and words of its syntax, and adds its declarations, statements
// and special words.
#include "engine/compiler/script.h"

#include <memory>
#include <vector>

class TNoTerminalNode;
class TatClass;
class TatProperty;
class TatMethod;
class TatRoutineInfo;
class TatVariableInfo;
enum TatRoutineVisibility : uint8_t;

enum TLoopStatement : uint8_t { lsNone, lsFor, lsWhile, lsRepeat };

// What the shared generators need to know of a syntax.
struct TatFrontEndSyntax {
    int expressionRule;
    int argListRule;
    int fracRule;
    int expRule;
    int caseTestRule;
    int caseBranchRule;
    int exceptRule;
    // The rule of a NEW call chain; -1 when the syntax has none.
    int newCallRule;
    // The token of the concatenation operator.
    const char* concatOperator;
    // Characters before the digits of a hexadecimal literal.
    int hexPrefixLength;
    // Whether a node's leading word is taken after trimming its text.
    bool trimTokens;
    // The error text of a read of a write-only property (%1: its name).
    const char* unreadableProperty;
    // The error text of a with clause on something that is no object.
    const char* withObjectRequired;
    // The comment directives that declare a form and a class, and the error
    // texts of their wrong forms.
    const char16_t* formDirective;
    const char16_t* classDirective;
    const char* formDirectiveError;
    const char* classDirectiveError;
    // Decodes the text of a string literal.
    QString (*decodeString)(QStringView text);
};

class TatFrontEndScript : public TatScript {
public:
    TatFrontEndScript(TatScripts* collection, const TatFrontEndSyntax& syntax);
    ~TatFrontEndScript() override;

    void Clear() override;

protected:
    // The by-reference pushes of an argument list (pooled).
    using PushVarList = std::vector<pSimplifiedCode>;

    // --- helpers --------------------------------------------------------------
    pSimplifiedCode gen(TInstruction opcode);
    pSimplifiedCode genJump(TInstruction opcode, const QString& label);
    pSimplifiedCode genJump(TInstruction opcode, const TLabelKey& label);
    // The jump that ends a branch (of an if, a case): it belongs to no line
    // of the text, as it runs after whichever statement of the branch ran
    // last, so the debugger neither stops before it nor shows a line for it.
    void genBranchEnd(const TLabelKey& label);
    int scanningPos() const;
    void compileError(const QString& msg);
    void compileErrorAt(const QString& msg, int pos);
    QString popIdentifier();
    void pushPointer(TStackType stack, const void* p);
    void* popPointer(TStackType stack);
    void* peekPointer(TStackType stack);
    int routineIndex(const TatRoutineInfo* routine) const;
    TLabelKey endSubLabel() const;
    PushVarList* newPushVarList();
    void releasePushVarList(PushVarList* list);
    // The identifier at the start of a node's text (letters, digits, "_").
    QString leadingWord(const TNoTerminalNode* node) const;
    QStringView leadingWordView(const TNoTerminalNode* node) const;
    // The number of the node's children made by the rule.
    static int childCount(const TNoTerminalNode* node, int rule);
    void resetCounters();
    // A comment of the text, from startPos to finalPos (1-based): a FORM or
    // CLASS directive declares a form or class of the script.
    void extractRemark(int startPos, int finalPos);

    // The rules of the constructs both syntaxes have, by their numbers in
    // the syntax's grammar, and the attachment of the shared handlers to
    // them (each syntax attaches its own to the rest).
    // (call, dataVal, dataRef: the chains <id><arg_list><indexing><code>
    // [.<chain>] whose code rules are callCode, dataValCode, dataRefCode.)
    struct SharedRules {
        int uses, imports, subroutine, statement, call, callCode, dataVal, dataValCode, dataRef, dataRefCode, argList,
            indexing, assign,
            pushOutput, forLoop, step, whileLoop, repeatLoop, ifStatement, elseBranch, expression, operatorRule,
            unary, id, real, hex, string, vector, tryBlock, tryStatements, tryUpshot, caseStatement, caseExpr,
            caseBranch, caseTest, caseMatch, withObj;
    };
    void attachSharedHandlers(const SharedRules& r);

    // --- declarations shared by the syntaxes (front_end_declarations.cpp) ---
    // The routine of the main block ("___MAIN___", the same in both syntaxes).
    static const QString& mainName();
    // A variable's type as written, and the kind it names.
    static void setType(TatVariableInfo* v, const QString& typeText);
    // The variable a function's result is kept in, named as the syntax
    // names it, typed as the function's result.
    void declareResult(TatRoutineInfo* routine, const QString& name);
    // The code label and prepare record of a routine being implemented (not
    // for a declaration alone); true for the main block of a debug snippet,
    // which stands for the routine it is evaluated in: nothing more is
    // declared then.
    bool routineStart(TNoTerminalNode* node, const QString& name, bool declarationOnly);
    // The routine's entry in the script information, made the current
    // routine: a new one, or one implementing an earlier forward
    // declaration, which must then have the same visibility where the syntax
    // gives one (visibility not null); a second declaration or
    // implementation is a compile error.
    TatRoutineInfo* declareRoutineEntry(const QString& name, bool declarationOnly, bool isFunction,
                                        const TatRoutineVisibility* visibility = nullptr);
    // A routine implemented after its forward declaration declares the same
    // arguments: otherwise the compile error, at the first that differs.
    void checkPrototype(const TatRoutineInfo* routine);
    void subroutineBefore(TNoTerminalNode* node);
    void usesAfter(TNoTerminalNode* node, bool isDefault);

    // --- statements shared by the syntaxes (front_end_statements.cpp) -------
    void ifBefore(TNoTerminalNode* node);
    void thenBefore(TNoTerminalNode* node);
    void elseBefore(TNoTerminalNode* node);
    void ifAfter(TNoTerminalNode* node);
    void forBefore(TNoTerminalNode* node);
    void stepAfter(TNoTerminalNode* node);
    void forAfter(TNoTerminalNode* node);
    void whileBefore(TNoTerminalNode* node);
    void whileTestBefore(TNoTerminalNode* node);
    void whileAfter(TNoTerminalNode* node);
    void repeatBefore(TNoTerminalNode* node);
    void repeatTestBefore(TNoTerminalNode* node);
    void caseBefore(TNoTerminalNode* node);
    void caseExprAfter(TNoTerminalNode* node);
    void caseBranchBefore(TNoTerminalNode* node);
    void caseTestAfter(TNoTerminalNode* node);
    void caseMatchBefore(TNoTerminalNode* node);
    void caseMatchAfter(TNoTerminalNode* node);
    void caseBranchAfter(TNoTerminalNode* node);
    void caseAfter(TNoTerminalNode* node);
    void tryBefore(TNoTerminalNode* node);
    void tryStatementsAfter(TNoTerminalNode* node);
    void tryUpshotAfter(TNoTerminalNode* node);
    void withObjAfter(TNoTerminalNode* node);
    // The parts of a for control before and after the syntax's own step.
    void forControlHead();
    void forControlTail(bool negative);

    // --- expressions, calls and names (front_end_script.cpp) -----------------
    void expressionBefore(TNoTerminalNode* node);
    void expressionAfter(TNoTerminalNode* node);
    void operatorAfter(TNoTerminalNode* node);
    void unaryAfter(TNoTerminalNode* node);
    void popPendingOperator();
    // The last record emitted is an arithmetic operator (its value a number).
    bool leftIsNumber() const;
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
    // isNew: the chain is NEW ClassName(arguments).
    void resolveElement(TNoTerminalNode* codeNode, TDataOperation operation, bool isNew = false);
    // A chain a compile's parse kept with its name alone (no argument
    // list, indexes or code node: see TNoTerminal::CompactEmptyTail): its
    // name resolved as its empty code node would resolve it.
    void resolveBareChain(TNoTerminalNode* chain, TDataOperation operation);
    // Resolves an element of a chain, the position of its code given.
    void resolveChainElement(TNoTerminalNode* chain, int codePos, TDataOperation operation, bool isNew);

    // A word of the syntax that stands alone in a chain (a constant value or
    // a statement word); true when it was compiled.
    virtual bool resolveSpecialWord(const QString& upperName, TDataOperation operation) = 0;
    // Pushes the constant whose code is the index of the name in the list.
    bool pushSpecialValue(const QString& upperName, const char* const (&values)[5]);

    TLoopStatement FCurrentLoop = lsNone;
    int FForCount = 0, FCurrentFor = 0;
    int FWhileCount = 0, FCurrentWhile = 0;
    int FRepeatCount = 0, FCurrentRepeat = 0;
    int FIfCount = 0, FCurrentIf = 0;
    int FCaseCount = 0, FCurrentCase = 0;
    int FWithCount = 0, FCurrentWith = 0;
    int FOperatorCount = 0, FCurrentOperator = 0;
    int FCaseVarIndex = 0;
    int FCaseSelectorPos = 0;   // where the selector of the innermost case ends
    int FCaseBranchLevel = 0;
    TatClass* FCurrentClass = nullptr;
    bool FIsClassReference = false;
    int FByRefArgMask = 0;
    int FLastByRefArgMask = 0;
    bool FThereIsAnySubrot = false;
    // Owner of every argument-list list; released lists are reused.
    std::vector<std::unique_ptr<PushVarList>> FPushVarListObjects;
    std::vector<PushVarList*> FFreePushVarLists;
    PushVarList* FPushVarList = nullptr;
    PushVarList* FLastPushVarList = nullptr;
    // Index of the current routine in the script information (exit labels).
    int FCurrentRoutineIndex = -1;

private:
    struct Element;
    // Names read so far, each kept once: a name pushed again shares it.
    struct Words;
    std::unique_ptr<Words> FWords;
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

    const TatFrontEndSyntax FSyntax;
};
