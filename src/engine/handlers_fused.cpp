// Fused expressions: binding joins common record sequences into one handler
// run (fewer dispatches in loops). The sequences:
//   push A, push B, operator [, store | jump-if | jump]
//   push B, operator [, store | jump-if | jump]     (A already on the stack)
// (a jump to a store record counts as that store followed by the record
// after it)
//   operator, store | jump-if                         (both on the stack)
// where a push is of a local, a global, an Integer constant or a Double
// constant, and the operator is +, -, *, / or a comparison. The fused run
// takes only Integer, Int64 and Double operands and only results the plain
// records give without raising; anything else runs the head record alone,
// so the results, errors and positions are those of the plain records.
#include "engine/machine_internal.h"

#include <cmath>
#include <vector>

using H = TatMachineHandlers;
using M = TatVirtualMachine;
using R = TSimplifiedCode;
using F = TFusedExpr;

namespace {

struct Num {
    uint8_t kind = 0;   // 0 Integer, 1 Int64, 2 Double
    int64_t i = 0;
    double d = 0;
};

inline bool numberOf(const Variant& v, Num& n)
{
    const uint16_t vt = v.vt();
    if (vt == varInt64) {
        n.kind = 1;
        n.i = v.rawInt64();
        return true;
    }
    if (vt == varInteger) {
        n.kind = 0;
        n.i = v.rawInt32();
        return true;
    }
    if (vt == varDouble) {
        n.kind = 2;
        n.d = v.rawDouble();
        return true;
    }
    return false;
}

inline double asDouble(const Num& n) { return n.kind == 2 ? n.d : double(n.i); }

constexpr bool isCompareOp(TInstruction op)
{
    return op == inOperNE || op == inOperGE || op == inOperLE || op == inOperEqual || op == inOperGreater
           || op == inOperLess;
}

inline bool isPush(TInstruction op)
{
    return op == inPushVar || op == inPushGlobalVar || op == inPushInteger || op == inPushDouble;
}

inline bool isArith(TInstruction op) { return op == inOperAdd || op == inOperSub || op == inOperMul || op == inOperSlash; }

// The operand a push record supplies; false for pushes that cannot be fused.
bool operandOf(const R& r, F::Operand& o)
{
    switch (r.OpCode) {
    case inPushVar: o.offset = r.vInteger; o.baseMask = -1; return true;
    case inPushGlobalVar: o.offset = r.vInteger; return true;
    case inPushInteger:
        if (r.vByte)
            return false;   // unsigned constants take the plain path
        o.value = Variant::fromInt64(r.valueInt64);
        return true;
    case inPushDouble: o.value = Variant(r.vDouble); return true;
    default: return false;
    }
}

inline bool fetch(const Variant* stack, const F::Operand& o, int base, int top, Num& n)
{
    if (o.constant)
        return numberOf(*o.constant, n);
    const int index = o.offset + (base & o.baseMask) + (top & o.topMask);
    if (unsigned(index) >= unsigned(M::StackSize))
        return false;
    return numberOf(stack[index], n);
}

template<class T>
inline int sign(T l, T r) { return l < r ? -1 : (r < l ? 1 : 0); }

// The operator's result as the plain handler gives it; false when the plain
// handler would take its general path (overflow, non-finite, division by 0).
template<TInstruction Op>
inline bool compute(const Num& a, const Num& b, Num& r, bool& truth)
{
    const bool ints = a.kind != 2 && b.kind != 2;
    if constexpr (isCompareOp(Op)) {
        const int c = ints ? sign(a.i, b.i) : sign(asDouble(a), asDouble(b));
        if constexpr (Op == inOperEqual) truth = c == 0;
        else if constexpr (Op == inOperNE) truth = c != 0;
        else if constexpr (Op == inOperGreater) truth = c > 0;
        else if constexpr (Op == inOperLess) truth = c < 0;
        else if constexpr (Op == inOperGE) truth = c >= 0;
        else truth = c <= 0;
        return true;
    } else if constexpr (Op == inOperSlash) {
        const double x = asDouble(a), y = asDouble(b);
        if (y == 0)
            return false;
        r.kind = 2;
        r.d = x / y;
        return std::isfinite(r.d);
    } else {
        if (ints) {
            int64_t v;
            if (a.kind == 0 && b.kind == 0) {
                v = Op == inOperAdd ? a.i + b.i : Op == inOperSub ? a.i - b.i : a.i * b.i;
                r.kind = v == int64_t(int32_t(v)) ? 0 : 1;
            } else {
                const bool overflow = Op == inOperAdd   ? __builtin_add_overflow(a.i, b.i, &v)
                                      : Op == inOperSub ? __builtin_sub_overflow(a.i, b.i, &v)
                                                        : __builtin_mul_overflow(a.i, b.i, &v);
                if (overflow)
                    return false;
                r.kind = 1;
            }
            r.i = v;
            return true;
        }
        const double x = asDouble(a), y = asDouble(b);
        r.kind = 2;
        r.d = Op == inOperAdd ? x + y : Op == inOperSub ? x - y : x * y;
        return std::isfinite(r.d);
    }
}

template<TInstruction Op>
[[gnu::always_inline]] inline void store(Variant& v, const Num& n, bool truth)
{
    if constexpr (isCompareOp(Op)) {
        fastvalue::setBool(v, truth);
    } else {
        if (n.kind == 1)
            fastvalue::setInt64(v, n.i);
        else if (n.kind == 2)
            fastvalue::setDouble(v, n.d);
        else
            fastvalue::setInt32(v, int32_t(n.i));
    }
}

} // namespace

template<TInstruction Op, int Tail>
R* H::hFused(M& m, R& r)
{
    const F& f = static_cast<TLateBoundCache*>(r.vPointer)->fused;
    // Debugging (stepping, hooks, patched records) sees every record.
    if (m.FDebugFlags) [[unlikely]]
        return f.headHandler(m, r);
    const int top = m.FStackTop;
    const int base = m.FStackBase;
    Num a, b, result;
    bool truth = false;
    if (top < f.onStack || !fetch(m.FProcStack, f.left, base, top, a) || !fetch(m.FProcStack, f.right, base, top, b)
        || !compute<Op>(a, b, result, truth))
        return f.headHandler(m, r);
    const int rest = top - f.onStack;   // the stack without the operands
    if constexpr (Tail == F::tPush || Tail == F::tPushJump) {
        if (rest >= M::StackSize)
            return f.headHandler(m, r);
        store<Op>(m.FProcStack[rest], result, truth);
        m.FStackTop = rest + 1;
        return Tail == F::tPush ? static_cast<R*>(r.vPointer2) : f.jumpTarget;
    } else if constexpr (Tail == F::tStore) {
        const int slot = f.tailOffset + (base & f.tailBaseMask);
        if (unsigned(slot) >= unsigned(M::StackSize))
            return f.headHandler(m, r);
        store<Op>(m.FProcStack[slot], result, truth);
        m.FStackTop = rest;
        return static_cast<R*>(r.vPointer2);
    } else if constexpr (Tail == F::tJumpIfFalse) {
        m.FStackTop = rest;
        return truth ? static_cast<R*>(r.vPointer2) : f.jumpTarget;
    } else {
        m.FStackTop = rest;
        return truth ? f.jumpTarget : static_cast<R*>(r.vPointer2);
    }
}

namespace {

template<TInstruction Op>
TGenericProc fusedFor(int tail)
{
    switch (tail) {
    case F::tPush: return &H::hFused<Op, F::tPush>;
    case F::tStore: return &H::hFused<Op, F::tStore>;
    case F::tJumpIfFalse: return &H::hFused<Op, F::tJumpIfFalse>;
    case F::tJumpIfTrue: return &H::hFused<Op, F::tJumpIfTrue>;
    default: return &H::hFused<Op, F::tPushJump>;
    }
}

TGenericProc fusedHandler(TInstruction op, int tail)
{
    switch (op) {
    case inOperAdd: return fusedFor<inOperAdd>(tail);
    case inOperSub: return fusedFor<inOperSub>(tail);
    case inOperMul: return fusedFor<inOperMul>(tail);
    case inOperSlash: return fusedFor<inOperSlash>(tail);
    case inOperEqual: return fusedFor<inOperEqual>(tail);
    case inOperNE: return fusedFor<inOperNE>(tail);
    case inOperGreater: return fusedFor<inOperGreater>(tail);
    case inOperLess: return fusedFor<inOperLess>(tail);
    case inOperGE: return fusedFor<inOperGE>(tail);
    default: return fusedFor<inOperLE>(tail);
    }
}

} // namespace

void H::fuseExpressions(M& m, const std::vector<R*>& table)
{
    const size_t n = table.size();
    // Records execution may reach other than from the record before them.
    std::vector<bool> leader(n, false);
    auto mark = [&](const void* target) {
        if (target)
            leader[size_t(static_cast<const R*>(target)->vIndex)] = true;
    };
    for (R* r : table) {
        switch (r->OpCode) {
        case inJumpIfFalse: case inJumpIfTrue: case inJump: case inCall: case inTestIfFalse: case inTestIfTrue:
        case inVarTest: case inVarTestInteger: case inVarTestDouble: case inVarTestString: case inVarTestVar:
            mark(r->vPointer);
            break;
        case inTryFinally: case inTryExcept:
            mark(r->vPointer);
            mark(r->vPointer2);
            mark(r->Next);
            break;
        default:
            break;
        }
    }
    // Try blocks (record, first record after its handler part): a jump may
    // take a store with it only within the same blocks.
    std::vector<std::pair<int, int>> tries;
    for (R* r : table)
        if (r->OpCode == inTryFinally || r->OpCode == inTryExcept)
            tries.emplace_back(r->vIndex, r->vInteger2);
    auto sameTryBlocks = [&](int a, int b) {
        for (const auto& [t, end] : tries)
            if ((t < a && a < end) != (t < b && b < end))
                return false;
        return true;
    };
    auto isOperator = [&](size_t k) { return isArith(table[k]->OpCode) || isCompareOp(table[k]->OpCode); };
    TatScript* script = m.Script();
    size_t i = 0;
    while (i < n) {
        R* head = table[i];
        F f;
        size_t k;   // index of the operator record
        if (isPush(head->OpCode) && i + 2 < n && isPush(table[i + 1]->OpCode) && isOperator(i + 2) && !leader[i + 1]
            && !leader[i + 2] && operandOf(*head, f.left) && operandOf(*table[i + 1], f.right)) {
            k = i + 2;
        } else if (isPush(head->OpCode) && i + 1 < n && isOperator(i + 1) && !leader[i + 1]
                   && operandOf(*head, f.right)) {
            f.left.offset = -1;   // the value below the pushed one
            f.left.topMask = -1;
            f.onStack = 1;
            k = i + 1;
        } else if (isOperator(i) && i + 1 < n && !leader[i + 1]
                   && (table[i + 1]->OpCode == inStoreVar || table[i + 1]->OpCode == inStoreGlobalVar
                       || (isCompareOp(head->OpCode)
                           && (table[i + 1]->OpCode == inJumpIfFalse || table[i + 1]->OpCode == inJumpIfTrue)))) {
            f.left.offset = -2;
            f.left.topMask = -1;
            f.right.offset = -1;
            f.right.topMask = -1;
            f.onStack = 2;
            k = i;
        } else {
            ++i;
            continue;
        }
        f.op = table[k]->OpCode;
        size_t last = k;
        R* continueAt = nullptr;
        if (k + 1 < n && !leader[k + 1]) {
            const R* t = table[k + 1];
            if (t->OpCode == inStoreVar || t->OpCode == inStoreGlobalVar) {
                f.tail = F::tStore;
                f.tailOffset = t->vInteger;
                f.tailBaseMask = t->OpCode == inStoreVar ? -1 : 0;
                last = k + 1;
            } else if (isCompareOp(f.op) && (t->OpCode == inJumpIfFalse || t->OpCode == inJumpIfTrue)) {
                f.tail = t->OpCode == inJumpIfFalse ? F::tJumpIfFalse : F::tJumpIfTrue;
                f.jumpTarget = static_cast<R*>(t->vPointer);
                last = k + 1;
            } else if (t->OpCode == inJump && k > i) {
                R* target = static_cast<R*>(t->vPointer);
                if (target && (target->OpCode == inStoreVar || target->OpCode == inStoreGlobalVar)
                    && sameTryBlocks(target->vIndex, t->vIndex)) {
                    // A jump to a store (the step of a for loop jumping back
                    // to where the counter is stored): store here and go on
                    // after the store record.
                    f.tail = F::tStore;
                    f.tailOffset = target->vInteger;
                    f.tailBaseMask = target->OpCode == inStoreVar ? -1 : 0;
                    continueAt = target->Next;
                } else {
                    f.tail = F::tPushJump;
                    f.jumpTarget = target;
                }
                last = k + 1;
            }
        }
        if (last == i) {   // an operator alone is not worth a fused run
            ++i;
            continue;
        }
        f.after = continueAt ? continueAt : table[last]->Next;
        f.headHandler = head->Compute;
        TLateBoundCache* data = script->NewLateBoundCache();
        data->fused = f;
        F& stored = data->fused;
        if (stored.left.value.vt() != varEmpty)
            stored.left.constant = &stored.left.value;
        if (stored.right.value.vt() != varEmpty)
            stored.right.constant = &stored.right.value;
        head->vPointer = data;
        head->vPointer2 = f.after;
        head->Compute = fusedHandler(f.op, f.tail);
        i = last + 1;
    }
}
