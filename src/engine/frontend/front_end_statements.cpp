// Statement generators shared by the front ends: conditionals, the loop
// frames and their labels, case selection and try blocks.
#include "engine/frontend/front_end_script.h"
#include "engine/host/objects.h"
#include "engine/compiler/parser.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
// Names of internal variables: put together in a buffer, one string made of it.
struct LabelText {
    char text[96];
    char* at = text;
    LabelText& operator<<(const char* part)
    {
        const size_t length = std::strlen(part);
        if (at + length + 12 <= text + sizeof text) {   // room left for a number
            std::memcpy(at, part, length);
            at += length;
        }
        return *this;
    }
    LabelText& operator<<(int n)
    {
        at = std::to_chars(at, text + sizeof text, n).ptr;
        return *this;
    }
    QString string() const { return QString::fromLatin1(text, at - text); }
};

QString numbered(const char* prefix, int n) { return (LabelText() << prefix << n).string(); }
} // namespace

// ---------------------------------------------------------------------------
// if statements

void TatFrontEndScript::ifBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentIf)));
    FCurrentIf = ++FIfCount;
}

void TatFrontEndScript::thenBefore(TNoTerminalNode* node)
{
    const TNoTerminalNode* ifNode = node->ParentNode();
    const bool hasElse = ifNode && ifNode->Nodes().Count() > 2;
    genJump(inJumpIfFalse, TLabelKey{hasElse ? TLabelKind::Else : TLabelKind::EndIf, FCurrentIf});
}

void TatFrontEndScript::elseBefore(TNoTerminalNode*) { DefineCodeLabel(TLabelKey{TLabelKind::Else, FCurrentIf}); }

void TatFrontEndScript::ifAfter(TNoTerminalNode*)
{
    DefineCodeLabel(TLabelKey{TLabelKind::EndIf, FCurrentIf});
    FCurrentIf = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// for statements

void TatFrontEndScript::forBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentFor)));
    FCurrentFor = ++FForCount;
    PushCompileStack(stContext, Variant(int32_t(FCurrentLoop)));
    FCurrentLoop = lsFor;
}

// An integer step is kept exact (a Double holds only 53 bits of it).
void TatFrontEndScript::stepAfter(TNoTerminalNode* node)
{
    const QString text = node->InputToken().trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) {
        PushCompileStack(stContext, Variant::fromInt64(whole));
        return;
    }
    const double step = text.toDouble(&ok);
    PushCompileStack(stContext, Variant(ok ? step : 0.0));
}

void TatFrontEndScript::forAfter(TNoTerminalNode* node)
{
    const int n = FCurrentFor;
    DefineCodeLabel(TLabelKey{TLabelKind::ForStep, n});
    // The step belongs to the loop's control, not to what follows the loop:
    // it carries the position of the test it jumps back to (the end of the
    // for control), so a line break after the loop stops only when that
    // line runs and a line step goes from the body back to the for line.
    const int control = node->Nodes().Count() > 0 ? node->Items(0)->InputFinalPos() : scanningPos();
    auto atControl = [control](pSimplifiedCode code) {
        code->SetDebugInfo(control);
        return code;
    };
    const Variant step = PopCompileStack(stContext);
    const double real = step.toDouble();
    if (step.vt() == varInt64) {
        atControl(gen(inPushInteger))->valueInt64 = step.rawInt64();
    } else if (real != std::trunc(real) || !(std::fabs(real) < 0x1p63)) {
        atControl(gen(inPushDouble))->vDouble = real;
    } else {
        atControl(gen(inPushInteger))->valueInt64 = int64_t(real);
    }
    const bool global = PopCompileStackAsBoolean(stContext);
    const int index = PopCompileStackAsInteger(stContext);
    const QString name = PopCompileStackAsString(stContext);
    pSimplifiedCode push = atControl(gen(global ? inPushGlobalVar : inPushVar));
    push->vInteger = index;
    push->SetString(name);
    atControl(gen(inOperAdd))->vByte = kForStepAdd;
    atControl(genJump(inJump, TLabelKey{TLabelKind::ForLoop, n}));
    DefineCodeLabel(TLabelKey{TLabelKind::EndFor, n});
    FCurrentLoop = TLoopStatement(PopCompileStackAsInteger(stContext));
    FCurrentFor = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// while statements

void TatFrontEndScript::whileBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentWhile)));
    FCurrentWhile = FWhileCount++;
    PushCompileStack(stContext, Variant(int32_t(FCurrentLoop)));
    FCurrentLoop = lsWhile;
}

// The label of the test at the top of a while loop.
void TatFrontEndScript::whileTestBefore(TNoTerminalNode*) { DefineCodeLabel(TLabelKey{TLabelKind::WhileLoop, FCurrentWhile}); }

// The jump back belongs to the loop's test, as a for loop's step does, not
// to the statement after the loop, where the scan stands by then.
void TatFrontEndScript::whileAfter(TNoTerminalNode* node)
{
    pSimplifiedCode jump = genJump(inJump, TLabelKey{TLabelKind::WhileLoop, FCurrentWhile});
    if (node->Nodes().Count() > 0)
        jump->SetDebugInfo(node->Items(0)->InputFinalPos());
    DefineCodeLabel(TLabelKey{TLabelKind::EndWhile, FCurrentWhile});
    FCurrentLoop = TLoopStatement(PopCompileStackAsInteger(stContext));
    FCurrentWhile = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// repeat statements

void TatFrontEndScript::repeatBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentRepeat)));
    FCurrentRepeat = ++FRepeatCount;
    PushCompileStack(stContext, Variant(int32_t(FCurrentLoop)));
    FCurrentLoop = lsRepeat;
    DefineCodeLabel(TLabelKey{TLabelKind::RepeatLoop, FCurrentRepeat});
}

// The label of the test at the end of a repeat loop.
void TatFrontEndScript::repeatTestBefore(TNoTerminalNode*) { DefineCodeLabel(TLabelKey{TLabelKind::RepeatTest, FCurrentRepeat}); }

// ---------------------------------------------------------------------------
// case statements

void TatFrontEndScript::caseBefore(TNoTerminalNode*)
{
    PushCompileStack(stContext, Variant(int32_t(FCurrentCase)));
    FCurrentCase = ++FCaseCount;
    PushCompileStack(stContext, Variant(int32_t(FCaseVarIndex)));
    PushCompileStack(stContext, Variant(int32_t(FCaseSelectorPos)));
}

void TatFrontEndScript::caseExprAfter(TNoTerminalNode* node)
{
    FCaseSelectorPos = node->InputFinalPos();
    TatVariableInfo* v = DeclareScriptVariable(numbered("#Case", FCurrentCase), -1, moNone, false);
    FCaseVarIndex = v->VarIndex();
    EmitStoreVariable(v, false);
}

// A branch's tests belong to the selection of its case, not to the line of
// their labels: they carry the position of the case's selector, so that a
// line's break and a line step find a branch on its line only where the
// branch runs. The record before the tests is kept until the branch ends.
void TatFrontEndScript::caseBranchBefore(TNoTerminalNode*)
{
    ++FCaseBranchLevel;
    DefineCodeLabel(TLabelKey{TLabelKind::CaseBranch, FCurrentCase, FCaseBranchLevel});
    pushPointer(stContext, LastInstruction());
}

void TatFrontEndScript::caseTestAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* branch = node->ParentNode();
    bool anotherTest = false;
    if (branch) {
        const TNoTerminalNodes& siblings = branch->Nodes();
        for (int i = 0; i + 1 < siblings.Count(); ++i)
            if (siblings.Items(i) == node) {
                anotherTest = siblings.Items(i + 1)->NoTerminalIndex() == FSyntax.caseTestRule;
                break;
            }
    }
    const QString varName = numbered("#Case", FCurrentCase);
    if (anotherTest)
        EmitVarTest(FCaseVarIndex, varName, TLabelKey{TLabelKind::CaseMatch, FCurrentCase, FCaseBranchLevel}, 1);
    else
        EmitVarTest(FCaseVarIndex, varName, TLabelKey{TLabelKind::CaseBranch, FCurrentCase, FCaseBranchLevel + 1}, 0);
}

void TatFrontEndScript::caseMatchBefore(TNoTerminalNode*)
{
    const auto before = static_cast<pSimplifiedCode>(peekPointer(stContext));
    for (pSimplifiedCode test = before ? before->Next : nullptr; test; test = test->Next)
        test->SetDebugInfo(FCaseSelectorPos);
    DefineCodeLabel(TLabelKey{TLabelKind::CaseMatch, FCurrentCase, FCaseBranchLevel});
}

void TatFrontEndScript::caseMatchAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* branch = node->ParentNode();
    const int count = branch ? branch->Nodes().Count() : 0;
    if (count > 0 && branch->Items(count - 1)->NoTerminalIndex() == FSyntax.caseBranchRule)
        genBranchEnd(TLabelKey{TLabelKind::EndCase, FCurrentCase});
}

void TatFrontEndScript::caseBranchAfter(TNoTerminalNode*)
{
    popPointer(stContext);
    --FCaseBranchLevel;
}

void TatFrontEndScript::caseAfter(TNoTerminalNode*)
{
    DefineCodeLabel(TLabelKey{TLabelKind::EndCase, FCurrentCase});
    FCaseSelectorPos = PopCompileStackAsInteger(stContext);
    FCaseVarIndex = PopCompileStackAsInteger(stContext);
    FCurrentCase = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// try statements

void TatFrontEndScript::tryBefore(TNoTerminalNode* node)
{
    const bool isExcept = node->Nodes().Count() > 1 && node->Items(1)->NoTerminalIndex() == FSyntax.exceptRule;
    pSimplifiedCode code = gen(isExcept ? inTryExcept : inTryFinally);
    pushPointer(stContext, code);
    pushPointer(stContext, code);
}

void TatFrontEndScript::tryStatementsAfter(TNoTerminalNode*)
{
    if (auto* code = static_cast<pSimplifiedCode>(popPointer(stContext)))
        code->vInteger = InstructionCounter() + 1;
}

void TatFrontEndScript::tryUpshotAfter(TNoTerminalNode*)
{
    if (auto* code = static_cast<pSimplifiedCode>(popPointer(stContext)))
        code->vInteger2 = InstructionCounter() + 1;
}

// ---------------------------------------------------------------------------
// for control and with objects

// The common part of a for control: the stop kept in a hidden variable, the
// loop label, the control variable stored and kept on the context stack for
// the loop's end, and the variable and the stop pushed for the test.
void TatFrontEndScript::forControlHead()
{
    const int n = FCurrentFor;
    TatVariableInfo* stop = DeclareScriptVariable(numbered("#ForStop", n), -1, moNone, false);
    EmitStoreVariable(stop, false);
    DefineCodeLabel(TLabelKey{TLabelKind::ForLoop, n});
    const QString name = popIdentifier();
    TatVariableInfo* v = ResolveVariable(name);
    const bool global = v->Global();
    pSimplifiedCode store = gen(global ? inStoreGlobalVar : v->Modifier() == moVar ? inStoreVarRef : inStoreVar);
    store->vInteger = v->VarIndex();
    store->SetString(v->VarName());
    PushCompileStack(stContext, v->VarName());
    PushCompileStack(stContext, Variant(int32_t(v->VarIndex())));
    PushCompileStack(stContext, Variant(global));
    pSimplifiedCode push = gen(global ? inPushGlobalVar : inPushVar);
    push->vInteger = v->VarIndex();
    push->SetString(v->VarName());
    pSimplifiedCode pushStop = gen(inPushVar);
    pushStop->vInteger = stop->VarIndex();
    pushStop->SetString(stop->VarName());
}

// The test against the stop: a negative step counts down.
void TatFrontEndScript::forControlTail(bool negative)
{
    gen(negative ? inOperGE : inOperLE)->vByte = kForTest;
    genJump(inJumpIfFalse, TLabelKey{TLabelKind::EndFor, FCurrentFor});
}

void TatFrontEndScript::withObjAfter(TNoTerminalNode*)
{
    if (!FCurrentClass)
        compileError(QString::fromLatin1(FSyntax.withObjectRequired));
    else if (FCurrentClass == GenericClass())
        compileError(QStringLiteral("Undefined class in \"with\" clause. \r\nCast the expression to a known class or "
                                    "use a variable that was declared with a defined class"));
    FCurrentWith = ++FWithCount;
    TatVariableInfo* v = DeclareScriptVariable(numbered("#With", FCurrentWith), -1, moNone, false);
    v->SetDeclaredClass(FCurrentClass);
    EmitStoreVariable(v, false);
    pushPointer(stTempVariables, v);
}

