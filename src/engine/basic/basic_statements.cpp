// Basic statements: IF (block, single-line, ELSEIF), FOR with STEP, the DO
// and WHILE loops, SELECT CASE, WITH, TRY, EXIT and RETURN.
#include "engine/basic/basic_rules.h"
#include "engine/basic/basic_script.h"
#include "engine/compiler/parser.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"


using namespace basic_rules;

// ---------------------------------------------------------------------------
// IF, ELSEIF, ELSE

void TatBasicScript::thenAfter(TNoTerminalNode* node)
{
    // A third child means that another branch follows THEN, so the end of this one has to lead to
    // the EndIf label. With two children there is nothing to pass over.
    const TNoTerminalNode* ifNode = node->ParentNode();
    if (ifNode && ifNode->Nodes().Count() > 2)
        genBranchEnd(TLabelKey{TLabelKind::EndIf, FCurrentIf});
}

void TatBasicScript::elseIfBefore(TNoTerminalNode* node)
{
    // elseBefore must come first, as it works on the IF that is still current; ifBefore then
    // starts the nested one.
    elseBefore(node);
    ifBefore(node);
}

// ---------------------------------------------------------------------------
// FOR ... [STEP] ... NEXT

void TatBasicScript::forControlAfter(TNoTerminalNode* node)
{
    forControlHead();
    bool negative = false;
    // The sign is read from the source text at compile time: a step written as "-2" sets negative.
    if (const TNoTerminalNode* stepNode = childOf(node->ParentNode(), Step))
        negative = stepNode->InputToken().trimmed().startsWith(QLatin1Char('-'));
    else
        PushCompileStack(stContext, Variant(1.0));
    forControlTail(negative);
}

// ---------------------------------------------------------------------------
// DO WHILE|UNTIL ... LOOP and WHILE ... END WHILE

void TatBasicScript::whileTestAfter(TNoTerminalNode* node)
{
    const bool until = childOf(node, Until) != nullptr;
    // The jump leaves the loop: WHILE goes to the end label when its test is false, UNTIL when it
    // is true.
    genJump(until ? inJumpIfTrue : inJumpIfFalse, TLabelKey{TLabelKind::EndWhile, FCurrentWhile});
}

// ---------------------------------------------------------------------------
// DO ... LOOP WHILE|UNTIL

void TatBasicScript::repeatTestAfter(TNoTerminalNode* node)
{
    const bool until = childOf(node, Until) != nullptr;
    // Here the jump goes back to the start, so the conditions are the reverse of whileTestAfter:
    // UNTIL X > 5 repeats as long as X > 5 is false.
    genJump(until ? inJumpIfFalse : inJumpIfTrue, TLabelKey{TLabelKind::RepeatLoop, FCurrentRepeat});
    // The end label, the target of EXIT DO, lies behind the test. It must be defined before
    // FCurrentRepeat is restored, since its key uses that number.
    DefineCodeLabel(TLabelKey{TLabelKind::EndRepeat, FCurrentRepeat});
    // Brings back the state of the enclosing loop. The loop kind comes off the stack before the
    // repeat number, so they have to be pushed in the opposite order.
    FCurrentLoop = TLoopStatement(PopCompileStackAsInteger(stContext));
    FCurrentRepeat = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// EXIT and RETURN

void TatBasicScript::exitRoutineAfter(TNoTerminalNode* node)
{
    const TatRoutineInfo* routine = CurrentRoutine();
    const bool wantsFunction = node->NoTerminalIndex() == ExitFunction;
    // EXIT SUB in a function, EXIT FUNCTION in a SUB and either one without a current routine are
    // compile errors.
    if (!routine || routine->IsFunction() != wantsFunction) {
        compileError(QStringLiteral("Invalid EXIT"));
        return;
    }
    genJump(inJump, endSubLabel())->SetString(QStringLiteral("EXIT"));
}

void TatBasicScript::exitLoopAfter(TNoTerminalNode* node)
{
    const bool exitFor = node->NoTerminalIndex() == ExitFor;
    TLabelKey label;
    // Only the current loop counts: EXIT FOR in a DO loop inside a FOR matches no case, so the
    // label kind stays None and the error follows.
    if (exitFor && FCurrentLoop == lsFor)
        label = TLabelKey{TLabelKind::EndFor, FCurrentFor};
    else if (!exitFor && FCurrentLoop == lsWhile)
        label = TLabelKey{TLabelKind::EndWhile, FCurrentWhile};
    else if (!exitFor && FCurrentLoop == lsRepeat)
        label = TLabelKey{TLabelKind::EndRepeat, FCurrentRepeat};
    if (label.Kind == TLabelKind::None) {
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
    // RETURN without an expression is accepted in both kinds of routine and only jumps.
    if (childOf(node, Expression)) {
        if (!routine->IsFunction()) {
            compileError(QStringLiteral("RETURN statement cannot return a value from SUB"));
            return;
        }
        // The result's index counts from behind the arguments: with 2 arguments and ResultIndex 0
        // the slot is 2. An index outside the variable list stores nothing.
        const int slot = routine->ResultIndex() + routine->ArgCount();
        if (slot >= 0 && slot < routine->Variables()->Count())
            EmitStoreVariable(routine->Variables()->Items(slot), false);
    }
    // Shares its target and its "EXIT" mark with EXIT SUB and EXIT FUNCTION. The store comes
    // first, because code placed after the jump would not run.
    genJump(inJump, endSubLabel())->SetString(QStringLiteral("EXIT"));
}

// ---------------------------------------------------------------------------
// SELECT CASE

// ---------------------------------------------------------------------------
// WITH

void TatBasicScript::withAfter(TNoTerminalNode*) { PopCompileStack(stTempVariables); }

// ---------------------------------------------------------------------------
// TRY

