// Pascal statements: if, for, while, repeat, case, with, try blocks and the
// special statements EXIT, BREAK, CONTINUE, ABORT and NOTHING.
#include "engine/host/objects.h"
#include "engine/compiler/parser.h"
#include "engine/pascal/pascal_rules.h"
#include "engine/pascal/pascal_script.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"

#include <cmath>

using namespace pascal_rules;

namespace {
QString numbered(const char* prefix, int n) { return QLatin1String(prefix) + QString::number(n); }

QString caseLabel(int caseNumber, const char* part, int level)
{
    return QStringLiteral("@Case") + QString::number(caseNumber) + QLatin1String(part) + QString::number(level);
}
} // namespace

// ---------------------------------------------------------------------------
// if

void TduViveroScript::ifBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentIf)));
    FCurrentIf = ++FIfCount;
}

void TduViveroScript::thenBefore(TNoTerminalNode* node)
{
    const TNoTerminalNode* ifNode = node->ParentNode();
    const bool hasElse = ifNode && ifNode->Nodes().Count() > 2;
    genJump(inJumpIfFalse, numbered(hasElse ? "@Else" : "@EndIf", FCurrentIf));
}

void TduViveroScript::thenAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* ifNode = node->ParentNode();
    if (ifNode && ifNode->Nodes().Count() == 3)
        genJump(inJump, numbered("@EndIf", FCurrentIf));
}

void TduViveroScript::elseBefore(TNoTerminalNode*) { DefineCodeLabel(numbered("@Else", FCurrentIf)); }

void TduViveroScript::ifAfter(TNoTerminalNode*)
{
    DefineCodeLabel(numbered("@EndIf", FCurrentIf));
    FCurrentIf = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// for

void TduViveroScript::forBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentFor)));
    FCurrentFor = ++FForCount;
    PushCompileStack(stContext, Variant(int32_t(FCurrentLoop)));
    FCurrentLoop = lsFor;
}

void TduViveroScript::forControlAfter(TNoTerminalNode* node, bool downto)
{
    const int n = FCurrentFor;
    TatVariableInfo* stop = DeclareScriptVariable(numbered("#ForStop", n), -1, moNone, false);
    EmitStoreVariable(stop, false);
    DefineCodeLabel(numbered("@ForLoop", n));
    const QString name = popIdentifier();
    TatVariableInfo* v = ResolveVariable(name);
    const bool global = v->Global();
    pSimplifiedCode store = gen(global ? inStoreGlobalVar : v->Modifier() == moVar ? inStoreVarRef : inStoreVar);
    store->vInteger = v->VarIndex();
    store->vString = v->VarName();
    PushCompileStack(stContext, v->VarName());
    PushCompileStack(stContext, Variant(int32_t(v->VarIndex())));
    PushCompileStack(stContext, Variant(global));
    pSimplifiedCode push = gen(global ? inPushGlobalVar : inPushVar);
    push->vInteger = v->VarIndex();
    push->vString = v->VarName();
    pSimplifiedCode pushStop = gen(inPushVar);
    pushStop->vInteger = stop->VarIndex();
    pushStop->vString = stop->VarName();
    bool negative = downto;
    if (downto) {
        PushCompileStack(stContext, Variant(-1.0));
    } else {
        const TNoTerminalNode* forNode = node->ParentNode();
        const TNoTerminalNode* stepNode = nullptr;
        if (forNode)
            for (int i = 0; i < forNode->Nodes().Count(); ++i)
                if (forNode->Items(i)->NoTerminalIndex() == Step)
                    stepNode = forNode->Items(i);
        if (stepNode)
            negative = stepNode->InputToken().trimmed().startsWith(QLatin1Char('-'));
        else
            PushCompileStack(stContext, Variant(1.0));
    }
    gen(negative ? inOperGE : inOperLE);
    genJump(inJumpIfFalse, numbered("@EndFor", n));
}

void TduViveroScript::stepAfter(TNoTerminalNode* node)
{
    bool ok = false;
    const double step = node->InputToken().trimmed().toDouble(&ok);
    PushCompileStack(stContext, Variant(ok ? step : 0.0));
}

void TduViveroScript::forAfter(TNoTerminalNode*)
{
    const int n = FCurrentFor;
    DefineCodeLabel(numbered("@ForStep", n));
    const double step = PopCompileStackAsFloat(stContext);
    if (step != std::trunc(step)) {
        gen(inPushDouble)->vDouble = step;
    } else {
        gen(inPushInteger)->valueInt64 = int64_t(std::llround(step));
    }
    const bool global = PopCompileStackAsBoolean(stContext);
    const int index = PopCompileStackAsInteger(stContext);
    const QString name = PopCompileStackAsString(stContext);
    pSimplifiedCode push = gen(global ? inPushGlobalVar : inPushVar);
    push->vInteger = index;
    push->vString = name;
    gen(inOperAdd);
    genJump(inJump, numbered("@ForLoop", n));
    DefineCodeLabel(numbered("@EndFor", n));
    FCurrentLoop = TLoopStatement(PopCompileStackAsInteger(stContext));
    FCurrentFor = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// while

void TduViveroScript::whileBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentWhile)));
    FCurrentWhile = FWhileCount++;
    PushCompileStack(stContext, Variant(int32_t(FCurrentLoop)));
    FCurrentLoop = lsWhile;
}

void TduViveroScript::whileControlBefore(TNoTerminalNode*) { DefineCodeLabel(numbered("@WhileLoop", FCurrentWhile)); }

void TduViveroScript::whileControlAfter(TNoTerminalNode*)
{
    genJump(inJumpIfFalse, numbered("@EndWhile", FCurrentWhile));
}

void TduViveroScript::whileAfter(TNoTerminalNode*)
{
    genJump(inJump, numbered("@WhileLoop", FCurrentWhile));
    DefineCodeLabel(numbered("@EndWhile", FCurrentWhile));
    FCurrentLoop = TLoopStatement(PopCompileStackAsInteger(stContext));
    FCurrentWhile = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// repeat

void TduViveroScript::repeatBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentRepeat)));
    FCurrentRepeat = ++FRepeatCount;
    PushCompileStack(stContext, Variant(int32_t(FCurrentLoop)));
    FCurrentLoop = lsRepeat;
    DefineCodeLabel(numbered("@RepeatLoop", FCurrentRepeat));
}

void TduViveroScript::untilBefore(TNoTerminalNode*) { DefineCodeLabel(numbered("@RepeatTest", FCurrentRepeat)); }

void TduViveroScript::untilAfter(TNoTerminalNode*)
{
    genJump(inJumpIfFalse, numbered("@RepeatLoop", FCurrentRepeat));
    DefineCodeLabel(numbered("@EndRepeat", FCurrentRepeat));
    FCurrentLoop = TLoopStatement(PopCompileStackAsInteger(stContext));
    FCurrentRepeat = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// Special statements

bool TduViveroScript::specialStatement(const QString& upperName)
{
    if (upperName == QLatin1String("EXIT")) {
        genJump(inJump, endSubLabel())->vString = QStringLiteral("EXIT");
        return true;
    }
    if (upperName == QLatin1String("BREAK") || upperName == QLatin1String("CONTINUE")) {
        const bool isBreak = upperName == QLatin1String("BREAK");
        QString label;
        switch (FCurrentLoop) {
        case lsFor: label = numbered(isBreak ? "@EndFor" : "@ForStep", FCurrentFor); break;
        case lsWhile: label = numbered(isBreak ? "@EndWhile" : "@WhileLoop", FCurrentWhile); break;
        case lsRepeat: label = numbered(isBreak ? "@EndRepeat" : "@RepeatTest", FCurrentRepeat); break;
        case lsNone:
            compileError(isBreak ? QStringLiteral("BREAK allowed only inside FOR, WHILE or REPEAT")
                                 : QStringLiteral("CONTINUE allowed only inside FOR, WHILE or REPEAT"));
            return true;
        }
        genJump(inJump, label);
        return true;
    }
    if (upperName == QLatin1String("ABORT")) {
        gen(inAbort);
        return true;
    }
    return upperName == QLatin1String("NOTHING");
}

// ---------------------------------------------------------------------------
// case

void TduViveroScript::caseBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentCase)));
    FCurrentCase = ++FCaseCount;
    PushCompileStack(stContext, Variant(int32_t(FCaseVarIndex)));
}

void TduViveroScript::caseExprAfter(TNoTerminalNode*)
{
    TatVariableInfo* v = DeclareScriptVariable(numbered("#Case", FCurrentCase), -1, moNone, false);
    FCaseVarIndex = v->VarIndex();
    EmitStoreVariable(v, false);
}

void TduViveroScript::caseBranchBefore(TNoTerminalNode*)
{
    ++FCaseBranchLevel;
    DefineCodeLabel(caseLabel(FCurrentCase, "Branch", FCaseBranchLevel));
}

void TduViveroScript::caseTestAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* branch = node->ParentNode();
    bool anotherTest = false;
    if (branch) {
        const TNoTerminalNodes& siblings = branch->Nodes();
        for (int i = 0; i + 1 < siblings.Count(); ++i)
            if (siblings.Items(i) == node) {
                anotherTest = siblings.Items(i + 1)->NoTerminalIndex() == CaseTest;
                break;
            }
    }
    const QString varName = numbered("#Case", FCurrentCase);
    if (anotherTest)
        EmitVarTest(FCaseVarIndex, varName, caseLabel(FCurrentCase, "Match", FCaseBranchLevel), 1);
    else
        EmitVarTest(FCaseVarIndex, varName, caseLabel(FCurrentCase, "Branch", FCaseBranchLevel + 1), 0);
}

void TduViveroScript::caseMatchBefore(TNoTerminalNode*)
{
    DefineCodeLabel(caseLabel(FCurrentCase, "Match", FCaseBranchLevel));
}

void TduViveroScript::caseMatchAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* branch = node->ParentNode();
    const int count = branch ? branch->Nodes().Count() : 0;
    if (count > 0 && branch->Items(count - 1)->NoTerminalIndex() == CaseBranch)
        genJump(inJump, numbered("@EndCase", FCurrentCase));
}

void TduViveroScript::caseBranchAfter(TNoTerminalNode*) { --FCaseBranchLevel; }

void TduViveroScript::caseAfter(TNoTerminalNode*)
{
    DefineCodeLabel(numbered("@EndCase", FCurrentCase));
    FCaseVarIndex = PopCompileStackAsInteger(stContext);
    FCurrentCase = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// with

void TduViveroScript::withObjAfter(TNoTerminalNode*)
{
    if (!FCurrentClass)
        compileError(QStringLiteral("Object required in \"with\" clause"));
    else if (FCurrentClass == GenericClass())
        compileError(QStringLiteral("Undefined class in \"with\" clause. \r\nCast the expression to a known class or "
                                    "use a variable that was declared with a defined class"));
    FCurrentWith = ++FWithCount;
    TatVariableInfo* v = DeclareScriptVariable(numbered("#With", FCurrentWith), -1, moNone, false);
    v->SetDeclaredClass(FCurrentClass);
    EmitStoreVariable(v, false);
    pushPointer(stTempVariables, v);
}

void TduViveroScript::withAfter(TNoTerminalNode* node)
{
    for (int i = 0; i < node->Nodes().Count() - 1; ++i)
        PopCompileStack(stTempVariables);
}

// ---------------------------------------------------------------------------
// try

void TduViveroScript::tryBefore(TNoTerminalNode* node)
{
    const bool isExcept = node->Nodes().Count() > 1 && node->Items(1)->NoTerminalIndex() == Except;
    pSimplifiedCode code = gen(isExcept ? inTryExcept : inTryFinally);
    pushPointer(stContext, code);
    pushPointer(stContext, code);
}

void TduViveroScript::tryStatementsAfter(TNoTerminalNode*)
{
    if (auto* code = static_cast<pSimplifiedCode>(popPointer(stContext)))
        code->vInteger = InstructionCounter() + 1;
}

void TduViveroScript::tryUpshotAfter(TNoTerminalNode*)
{
    if (auto* code = static_cast<pSimplifiedCode>(popPointer(stContext)))
        code->vInteger2 = InstructionCounter() + 1;
}
