// Basic statements: IF (block, single-line, ELSEIF), FOR with STEP, the DO
// and WHILE loops, SELECT CASE, WITH, TRY, EXIT and RETURN.
#include "engine/basic/basic_rules.h"
#include "engine/basic/basic_script.h"
#include "engine/compiler/parser.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"

#include <cmath>

using namespace basic_rules;

namespace {
QString numbered(const char* prefix, int n) { return QLatin1String(prefix) + QString::number(n); }

QString caseLabel(int caseNumber, const char* part, int level)
{
    return QStringLiteral("@Case") + QString::number(caseNumber) + QLatin1String(part) + QString::number(level);
}
} // namespace

// ---------------------------------------------------------------------------
// IF, ELSEIF, ELSE

void TatBasicScript::ifBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentIf)));
    FCurrentIf = ++FIfCount;
}

void TatBasicScript::thenBefore(TNoTerminalNode* node)
{
    const TNoTerminalNode* ifNode = node->ParentNode();
    const bool hasElse = ifNode && ifNode->Nodes().Count() > 2;
    genJump(inJumpIfFalse, numbered(hasElse ? "@Else" : "@EndIf", FCurrentIf));
}

void TatBasicScript::thenAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* ifNode = node->ParentNode();
    if (ifNode && ifNode->Nodes().Count() > 2)
        genJump(inJump, numbered("@EndIf", FCurrentIf));
}

void TatBasicScript::elseIfBefore(TNoTerminalNode* node)
{
    elseBefore(node);
    ifBefore(node);
}

void TatBasicScript::elseBefore(TNoTerminalNode*) { DefineCodeLabel(numbered("@Else", FCurrentIf)); }

void TatBasicScript::ifAfter(TNoTerminalNode*)
{
    DefineCodeLabel(numbered("@EndIf", FCurrentIf));
    FCurrentIf = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// FOR ... [STEP] ... NEXT

void TatBasicScript::forBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentFor)));
    FCurrentFor = ++FForCount;
    PushCompileStack(stContext, Variant(int32_t(FCurrentLoop)));
    FCurrentLoop = lsFor;
}

void TatBasicScript::forControlAfter(TNoTerminalNode* node)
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
    bool negative = false;
    if (const TNoTerminalNode* stepNode = childOf(node->ParentNode(), Step))
        negative = stepNode->InputToken().trimmed().startsWith(QLatin1Char('-'));
    else
        PushCompileStack(stContext, Variant(1.0));
    gen(negative ? inOperGE : inOperLE);
    genJump(inJumpIfFalse, numbered("@EndFor", n));
}

void TatBasicScript::stepAfter(TNoTerminalNode* node)
{
    bool ok = false;
    const double step = node->InputToken().trimmed().toDouble(&ok);
    PushCompileStack(stContext, Variant(ok ? step : 0.0));
}

void TatBasicScript::forAfter(TNoTerminalNode*)
{
    const int n = FCurrentFor;
    DefineCodeLabel(numbered("@ForStep", n));
    const double step = PopCompileStackAsFloat(stContext);
    if (step != std::trunc(step))
        gen(inPushDouble)->vDouble = step;
    else
        gen(inPushInteger)->valueInt64 = int64_t(std::llround(step));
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
// DO WHILE|UNTIL ... LOOP and WHILE ... END WHILE

void TatBasicScript::whileBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentWhile)));
    FCurrentWhile = FWhileCount++;
    PushCompileStack(stContext, Variant(int32_t(FCurrentLoop)));
    FCurrentLoop = lsWhile;
}

void TatBasicScript::whileTestBefore(TNoTerminalNode*) { DefineCodeLabel(numbered("@WhileLoop", FCurrentWhile)); }

void TatBasicScript::whileTestAfter(TNoTerminalNode* node)
{
    const bool until = childOf(node, Until) != nullptr;
    genJump(until ? inJumpIfTrue : inJumpIfFalse, numbered("@EndWhile", FCurrentWhile));
}

void TatBasicScript::whileAfter(TNoTerminalNode*)
{
    genJump(inJump, numbered("@WhileLoop", FCurrentWhile));
    DefineCodeLabel(numbered("@EndWhile", FCurrentWhile));
    FCurrentLoop = TLoopStatement(PopCompileStackAsInteger(stContext));
    FCurrentWhile = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// DO ... LOOP WHILE|UNTIL

void TatBasicScript::repeatBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentRepeat)));
    FCurrentRepeat = ++FRepeatCount;
    PushCompileStack(stContext, Variant(int32_t(FCurrentLoop)));
    FCurrentLoop = lsRepeat;
    DefineCodeLabel(numbered("@RepeatLoop", FCurrentRepeat));
}

void TatBasicScript::repeatTestBefore(TNoTerminalNode*) { DefineCodeLabel(numbered("@RepeatTest", FCurrentRepeat)); }

void TatBasicScript::repeatTestAfter(TNoTerminalNode* node)
{
    const bool until = childOf(node, Until) != nullptr;
    genJump(until ? inJumpIfFalse : inJumpIfTrue, numbered("@RepeatLoop", FCurrentRepeat));
    DefineCodeLabel(numbered("@EndRepeat", FCurrentRepeat));
    FCurrentLoop = TLoopStatement(PopCompileStackAsInteger(stContext));
    FCurrentRepeat = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// EXIT and RETURN

void TatBasicScript::exitRoutineAfter(TNoTerminalNode* node)
{
    const TatRoutineInfo* routine = CurrentRoutine();
    const bool wantsFunction = node->NoTerminalIndex() == ExitFunction;
    if (!routine || routine->IsFunction() != wantsFunction) {
        compileError(QStringLiteral("Invalid EXIT"));
        return;
    }
    genJump(inJump, endSubLabel())->vString = QStringLiteral("EXIT");
}

void TatBasicScript::exitLoopAfter(TNoTerminalNode* node)
{
    const bool exitFor = node->NoTerminalIndex() == ExitFor;
    QString label;
    if (exitFor && FCurrentLoop == lsFor)
        label = numbered("@EndFor", FCurrentFor);
    else if (!exitFor && FCurrentLoop == lsWhile)
        label = numbered("@EndWhile", FCurrentWhile);
    else if (!exitFor && FCurrentLoop == lsRepeat)
        label = numbered("@EndRepeat", FCurrentRepeat);
    if (label.isEmpty()) {
        compileError(QStringLiteral("Invalid EXIT"));
        return;
    }
    genJump(inJump, label);
}

void TatBasicScript::returnAfter(TNoTerminalNode* node)
{
    TatRoutineInfo* routine = CurrentRoutine();
    if (!routine)
        return;
    if (childOf(node, Expression)) {
        if (!routine->IsFunction()) {
            compileError(QStringLiteral("RETURN statement cannot return a value from SUB"));
            return;
        }
        const int slot = routine->ResultIndex() + routine->ArgCount();
        if (slot >= 0 && slot < routine->Variables()->Count())
            EmitStoreVariable(routine->Variables()->Items(slot), false);
    }
    genJump(inJump, endSubLabel())->vString = QStringLiteral("EXIT");
}

// ---------------------------------------------------------------------------
// SELECT CASE

void TatBasicScript::caseBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentCase)));
    FCurrentCase = ++FCaseCount;
    PushCompileStack(stContext, Variant(int32_t(FCaseVarIndex)));
}

void TatBasicScript::caseExprAfter(TNoTerminalNode*)
{
    TatVariableInfo* v = DeclareScriptVariable(numbered("#Case", FCurrentCase), -1, moNone, false);
    FCaseVarIndex = v->VarIndex();
    EmitStoreVariable(v, false);
}

void TatBasicScript::caseBranchBefore(TNoTerminalNode*)
{
    ++FCaseBranchLevel;
    DefineCodeLabel(caseLabel(FCurrentCase, "Branch", FCaseBranchLevel));
}

void TatBasicScript::caseTestAfter(TNoTerminalNode* node)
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

void TatBasicScript::caseMatchBefore(TNoTerminalNode*)
{
    DefineCodeLabel(caseLabel(FCurrentCase, "Match", FCaseBranchLevel));
}

void TatBasicScript::caseMatchAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* branch = node->ParentNode();
    const int count = branch ? branch->Nodes().Count() : 0;
    if (count > 0 && branch->Items(count - 1)->NoTerminalIndex() == CaseBranch)
        genJump(inJump, numbered("@EndCase", FCurrentCase));
}

void TatBasicScript::caseBranchAfter(TNoTerminalNode*) { --FCaseBranchLevel; }

void TatBasicScript::caseAfter(TNoTerminalNode*)
{
    DefineCodeLabel(numbered("@EndCase", FCurrentCase));
    FCaseVarIndex = PopCompileStackAsInteger(stContext);
    FCurrentCase = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// WITH

void TatBasicScript::withObjAfter(TNoTerminalNode*)
{
    if (!FCurrentClass)
        compileError(QStringLiteral("Object or variable required in \"with\" clause"));
    else if (FCurrentClass == GenericClass())
        compileError(QStringLiteral("Undefined class in \"with\" clause. \r\nCast the expression to a known class or "
                                    "use a variable that was declared with a defined class"));
    FCurrentWith = ++FWithCount;
    TatVariableInfo* v = DeclareScriptVariable(numbered("#With", FCurrentWith), -1, moNone, false);
    v->SetDeclaredClass(FCurrentClass);
    EmitStoreVariable(v, false);
    pushPointer(stTempVariables, v);
}

void TatBasicScript::withAfter(TNoTerminalNode*) { PopCompileStack(stTempVariables); }

// ---------------------------------------------------------------------------
// TRY

void TatBasicScript::tryBefore(TNoTerminalNode* node)
{
    const bool isExcept = node->Nodes().Count() > 1 && node->Items(1)->NoTerminalIndex() == Except;
    pSimplifiedCode code = gen(isExcept ? inTryExcept : inTryFinally);
    pushPointer(stContext, code);
    pushPointer(stContext, code);
}

void TatBasicScript::tryStatementsAfter(TNoTerminalNode*)
{
    if (auto* code = static_cast<pSimplifiedCode>(popPointer(stContext)))
        code->vInteger = InstructionCounter() + 1;
}

void TatBasicScript::tryUpshotAfter(TNoTerminalNode*)
{
    if (auto* code = static_cast<pSimplifiedCode>(popPointer(stContext)))
        code->vInteger2 = InstructionCounter() + 1;
}
