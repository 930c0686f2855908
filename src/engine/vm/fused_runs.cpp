// Fused runs of one operator: binding joins common record sequences into
// one handler run (fewer dispatches in loops). The plain records a run
// stands for:
//   push A, push B, operator [, store | jump-if | jump]
//   push B, operator [, store | jump-if | jump]     (A already on the stack)
// (a jump to a store record counts as that store followed by the record
// after it)
//   operator, store | jump-if                         (both on the stack)
//   push B, case test                  (B against the case's value, a local)
// where a push is of a local, a global, an Integer, Double or string
// constant (a string only right of a comparison), a case test compares for
// equality and jumps as its flag says, and the operator is any two-operand
// operator on numbers:
// + - * /, the comparisons, div, mod, and, or, xor, shl and shr (a
// conditional jump after a comparison or an integer operator). A run takes
// Integer, Int64 and Double operands (and Booleans for the integer
// operators), also through a reference, and only results the plain records
// give without raising; anything else runs the head record alone, so the
// results, errors and positions are those of the plain records.
//
// Each run has a handler chosen by its operator and tail; the operands'
// sources and types are told apart as it runs. A run whose next record
// heads another fused run (falling through, inside the same try blocks)
// goes on with it directly, and so with a call, a return or a push or copy
// of a variable that it falls into; chains are short and never circular.
//
// Here: the handler of a string push that heads a run, and the choice of a
// run's handler by its operator, tail and shape (runHandler); the handlers
// themselves are fused_runs.h's, instantiated by the files of each group of
// operators. fuse_expressions.cpp finds the sequences.
#include "engine/vm/fused_runs.h"

// A string push that heads a run (whose data took its vPointer2), run on
// its own: the run's copy of the constant.
R* H::hPushRunString(M& m, R& r)
{
    push(m) = rightStringOf(r);
    return r.Next;
}

namespace {

bool isStringConst(const F::Operand& o, const Variant& c) { return o.source == F::sConst && c.isString(); }

// The shape of a run's operands; kShapes for none (a string constant other
// than a comparison's right operand).
int shapeOf(const F& f, const Variant& leftConst, const Variant& rightConst)
{
    auto constant = [](const Variant& c, int ifInt, int ifDouble, int ifString) {
        return c.vt() == varDouble ? ifDouble : c.isString() ? ifString : ifInt;
    };
    const bool leftConstant = f.left.source == F::sConst, rightConstant = f.right.source == F::sConst;
    if (isStringConst(f.left, leftConst) || (isStringConst(f.right, rightConst) && (leftConstant || !isCompareOp(f.op))))
        return kShapes;
    if (f.left.source == F::sStack) {
        if (f.right.source == F::sStack)
            return kStackStack;
        return rightConstant ? constant(rightConst, kStackInt, kStackDouble, kStackStr) : kStackSlot;
    }
    if (leftConstant)
        return rightConstant ? kConstConst : constant(leftConst, kIntSlot, kDoubleSlot, kShapes);
    return rightConstant ? constant(rightConst, kSlotInt, kSlotDouble, kSlotStr) : kSlotSlot;
}

} // namespace

namespace fused {

// The handler of a run by its operator, tail and shape; nullptr for none.
TGenericProc runHandler(const F& f, const Variant& leftConst, const Variant& rightConst)
{
    const int tailKind = f.tail == F::tJumpIfFalse || f.tail == F::tJumpIfTrue ? kBranch
                         : f.tail == F::tStore                                 ? kStore
                                                                               : kPush;
    const int shape = shapeOf(f, leftConst, rightConst);
    if (shape == kShapes)
        return nullptr;
    // A comparison's branch jumps when it is false: a jump when true takes
    // the complementary comparison.
    const TInstruction op
        = tailKind == kBranch && f.tail == F::tJumpIfTrue && isCompareOp(f.op) ? complementOf(f.op) : f.op;
    switch (op) {
    case inOperAdd: case inOperSub: return addSubRun(op, tailKind, shape);
    case inOperMul: case inOperSlash: return mulSlashRun(op, tailKind, shape);
    case inOperEqual: return equalRun(op, tailKind, shape);
    case inOperNE: return notEqualRun(op, tailKind, shape);
    case inOperLess: return lessRun(op, tailKind, shape);
    case inOperGE: return greaterOrEqualRun(op, tailKind, shape);
    case inOperGreater: return greaterRun(op, tailKind, shape);
    case inOperLE: return lessOrEqualRun(op, tailKind, shape);
    case inOperDiv: return divRun(op, tailKind, shape);
    case inOperMod: return modRun(op, tailKind, shape);
    case inOperAnd: case inOperOr: case inOperXor: return logicRun(op, tailKind, shape);
    default: return shiftRun(op, tailKind, shape);
    }
}

} // namespace fused
