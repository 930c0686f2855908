// Pascal statements: if, for, while, repeat, case, with, try blocks and the
// special statements EXIT, BREAK, CONTINUE, ABORT and NOTHING.
#include "engine/host/objects.h"
#include "engine/compiler/parser.h"
#include "engine/pascal/pascal_rules.h"
#include "engine/pascal/pascal_script.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"


using namespace pascal_rules;

// ---------------------------------------------------------------------------
// if

void TduViveroScript::thenAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* ifNode = node->ParentNode();
    // Condition, then and else make three children. Without an else there are two, and no jump
    // over an else part is needed.
    if (ifNode && ifNode->Nodes().Count() == 3)
        genBranchEnd(TLabelKey{TLabelKind::EndIf, FCurrentIf});
}

// ---------------------------------------------------------------------------
// for

void TduViveroScript::forControlAfter(TNoTerminalNode* node, bool downto)
{
    // The head comes first and the tail last; between them the step goes onto the context stack,
    // except where the loop has a step node.
    forControlHead();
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
    forControlTail(negative);
}

// ---------------------------------------------------------------------------
// while

void TduViveroScript::whileControlAfter(TNoTerminalNode*)
{
    genJump(inJumpIfFalse, TLabelKey{TLabelKind::EndWhile, FCurrentWhile});
}

// ---------------------------------------------------------------------------
// repeat

void TduViveroScript::untilAfter(TNoTerminalNode*)
{
    // A false condition repeats the body. The labels use the current repeat number, so the
    // enclosing loop's values are restored only after both are done, the loop kind first and the
    // number second.
    genJump(inJumpIfFalse, TLabelKey{TLabelKind::RepeatLoop, FCurrentRepeat});
    DefineCodeLabel(TLabelKey{TLabelKind::EndRepeat, FCurrentRepeat});
    FCurrentLoop = TLoopStatement(PopCompileStackAsInteger(stContext));
    FCurrentRepeat = PopCompileStackAsInteger(stContext);
}

// ---------------------------------------------------------------------------
// Special statements

bool TduViveroScript::specialStatement(const QString& upperName)
{
    if (upperName == QLatin1String("EXIT")) {
        // The target is the label routineEnd places before it pushes Result, so the value assigned
        // so far is returned.
        genJump(inJump, endSubLabel())->SetString(QStringLiteral("EXIT"));
        return true;
    }
    if (upperName == QLatin1String("BREAK") || upperName == QLatin1String("CONTINUE")) {
        const bool isBreak = upperName == QLatin1String("BREAK");
        TLabelKey label;
        // The innermost loop decides. CONTINUE goes to the step of a for, the start of a while and
        // the test of a repeat, so the loop still advances or checks its condition; BREAK goes to
        // the end label.
        switch (FCurrentLoop) {
        case lsFor: label = TLabelKey{isBreak ? TLabelKind::EndFor : TLabelKind::ForStep, FCurrentFor}; break;
        case lsWhile: label = TLabelKey{isBreak ? TLabelKind::EndWhile : TLabelKind::WhileLoop, FCurrentWhile}; break;
        case lsRepeat: label = TLabelKey{isBreak ? TLabelKind::EndRepeat : TLabelKind::RepeatTest, FCurrentRepeat}; break;
        case lsNone:
            compileError(isBreak ? QStringLiteral("BREAK allowed only inside FOR, WHILE or REPEAT")
                                 : QStringLiteral("CONTINUE allowed only inside FOR, WHILE or REPEAT"));
            // The word was recognised even though it is misplaced, so the caller is not told to
            // treat it as an unknown name.
            return true;
        }
        genJump(inJump, label);
        return true;
    }
    if (upperName == QLatin1String("ABORT")) {
        gen(inAbort);
        return true;
    }
    // NOTHING is accepted without emitting an instruction; other words give false.
    return upperName == QLatin1String("NOTHING");
}

// ---------------------------------------------------------------------------
// case

// ---------------------------------------------------------------------------
// with

void TduViveroScript::withAfter(TNoTerminalNode* node)
{
    // The last child is the body and the ones before it are the objects: "with a, b do" has three
    // children and pops two entries.
    for (int i = 0; i < node->Nodes().Count() - 1; ++i)
        PopCompileStack(stTempVariables);
}

// ---------------------------------------------------------------------------
// try

