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
//
// Each run has a handler specialised by operator, operand sources and tail
// (straight-line code for the operand types); when the operands are not
// plain numbers it hands over to the general fused run, and that one to
// the head record's own handler. A run whose next record heads another
// fused run (falling through, inside the same try blocks) goes on with it
// directly; chains are short and never circular.
#include "engine/vm/machine_internal.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

using H = TatMachineHandlers;
using M = TatVirtualMachine;
using R = TSimplifiedCode;
using F = TFusedExpr;

namespace {

// Tail kinds of the specialised runs.
enum TailKind : int { kPush, kStoreLocal, kStoreGlobal, kBranch };

// Longest chain of fused runs run from one record-loop pass.
constexpr int MaxChain = 8;

inline const F& fusedOf(const R& r) { return static_cast<const TLateBoundCache*>(r.vPointer)->fused; }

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

// Comparison of two numbers as the plain handlers order them (NaN compares
// equal to everything).
template<TInstruction Op, class T>
[[gnu::always_inline]] inline bool compareValues(T x, T y)
{
    if constexpr (Op == inOperEqual) return !(x < y) && !(y < x);
    else if constexpr (Op == inOperNE) return x < y || y < x;
    else if constexpr (Op == inOperGreater) return y < x;
    else if constexpr (Op == inOperLess) return x < y;
    else if constexpr (Op == inOperGE) return !(x < y);
    else return !(y < x);
}

template<TInstruction Op, class T>
[[gnu::always_inline]] inline T arith(T x, T y)
{
    return Op == inOperAdd ? x + y : Op == inOperSub ? x - y : x * y;
}

template<TInstruction Op>
[[gnu::always_inline]] inline bool arithOverflows(int64_t x, int64_t y, int64_t& v)
{
    return Op == inOperAdd   ? __builtin_add_overflow(x, y, &v)
           : Op == inOperSub ? __builtin_sub_overflow(x, y, &v)
                             : __builtin_mul_overflow(x, y, &v);
}

// --- The general run ------------------------------------------------------------

struct Num {
    uint8_t kind = 0;   // 0 Integer, 1 Int64, 2 Double
    int64_t i = 0;
    double d = 0;
};

inline bool numberOf(const Variant& value, Num& n)
{
    const Variant& v = value.deref();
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

inline bool fetch(const Variant* stack, const F::Operand& o, const Variant& constant, int base, int top, Num& n)
{
    int index;
    switch (o.source) {
    case F::sConst: return numberOf(constant, n);
    case F::sLocal: index = base + o.offset; break;
    case F::sGlobal: index = o.offset; break;
    default: index = top + o.offset; break;
    }
    if (unsigned(index) >= unsigned(M::StackSize))
        return false;
    return numberOf(stack[index], n);
}

// The operator's result as the plain handler gives it; false when the plain
// handler would take its general path (overflow, non-finite, division by 0).
template<TInstruction Op>
inline bool compute(const Num& a, const Num& b, Num& r, bool& truth)
{
    const bool ints = a.kind != 2 && b.kind != 2;
    if constexpr (isCompareOp(Op)) {
        truth = ints ? compareValues<Op>(a.i, b.i) : compareValues<Op>(asDouble(a), asDouble(b));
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
                v = arith<Op>(a.i, b.i);
                r.kind = v == int64_t(int32_t(v)) ? 0 : 1;
            } else {
                if (arithOverflows<Op>(a.i, b.i, v))
                    return false;
                r.kind = 1;
            }
            r.i = v;
            return true;
        }
        r.kind = 2;
        r.d = arith<Op>(asDouble(a), asDouble(b));
        return std::isfinite(r.d);
    }
}

template<TInstruction Op>
inline void store(Variant& v, const Num& n, bool truth)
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

// Goes on after a push or store: with the chained run, or back to the loop.
[[gnu::always_inline]] inline R* goOn(M& m, const R& r)
{
    const uintptr_t next = reinterpret_cast<uintptr_t>(r.vPointer2);
    if (next & 1) {
        R* c = reinterpret_cast<R*>(next - 1);
        H::currentInstruction(m) = c;
        return c->Compute(m, *c);
    }
    return reinterpret_cast<R*>(next);
}

// After a conditional jump. A branch, not a selected value: the next
// record is then known before the comparison is.
[[gnu::always_inline]] inline R* branch(const R& r, const F& f, bool truth)
{
    if (truth == f.jumpWhen)
        return f.jumpTarget;
    return static_cast<R*>(r.vPointer2);
}

// --- Specialised runs: operands and results --------------------------------------

[[gnu::always_inline]] inline bool isInt(uint16_t vt) { return vt == varInteger || vt == varInt64; }

[[gnu::always_inline]] inline bool isNumber(uint16_t vt) { return vt == varInteger || vt == varInt64 || vt == varDouble; }

[[gnu::always_inline]] inline int64_t intOf(const Variant& v, uint16_t vt)
{
    return vt == varInteger ? int64_t(v.rawInt32()) : v.rawInt64();
}

[[gnu::always_inline]] inline double doubleOf(const Variant& v, uint16_t vt)
{
    return vt == varDouble ? v.rawDouble() : vt == varInteger ? double(v.rawInt32()) : double(v.rawInt64());
}

} // namespace

// The general run: any shape, Integer, Int64 and Double operands (also
// through references); anything else runs the head record alone.
template<TInstruction Op>
R* H::hFused(M& m, R& r)
{
    const F& f = fusedOf(r);
    // Debugging (stepping, hooks, patched records) sees every record.
    if (m.FDebugFlags) [[unlikely]]
        return f.headHandler(m, r);
    const int top = m.FStackTop;
    const int base = m.FStackBase;
    Num a, b, result;
    bool truth = false;
    // The plain records push the operands not yet on the stack (two values
    // in all): where that overflows, they run and raise it.
    if (top < f.onStack || top - f.onStack + 2 > m.FStackUsed
        || !fetch(m.FProcStack, f.left, f.leftConst, base, top, a)
        || !fetch(m.FProcStack, f.right, f.rightConst, base, top, b) || !compute<Op>(a, b, result, truth))
        return f.headHandler(m, r);
    const int rest = top - f.onStack;   // the stack without the operands
    switch (f.tail) {
    case F::tPush:
    case F::tPushJump:
        store<Op>(m.FProcStack[rest], result, truth);
        m.FStackTop = rest + 1;
        return goOn(m, r);
    case F::tStore: {
        const int slot = f.tailSlot + (f.tailLocal ? base : 0);
        if (unsigned(slot) >= unsigned(m.FStackUsed))
            return f.headHandler(m, r);
        store<Op>(m.FProcStack[slot], result, truth);
        m.FStackTop = rest;
        return goOn(m, r);
    }
    default:
        m.FStackTop = rest;
        return branch(r, f, truth);
    }
}

namespace {

// The store of a result into a slot that holds a string, an array or an
// interface (the old value is released), then on with the run.
[[gnu::noinline]] R* putIntAndGoOn(M& m, const R& r, Variant& v, int64_t x, bool int32)
{
    if (int32)
        fastvalue::setInt32(v, int32_t(x));
    else
        fastvalue::setInt64(v, x);
    return goOn(m, r);
}

[[gnu::noinline]] R* putDoubleAndGoOn(M& m, const R& r, Variant& v, double x)
{
    fastvalue::setDouble(v, x);
    return goOn(m, r);
}

// The operand type pairs the specialised runs leave out of their straight
// path: Integer with Integer or Int64, and numbers with Doubles. The store
// goes to dst (the stack top then becomes newTop).
template<TInstruction Op>
[[gnu::noinline]] R* fusedArithMixed(M& m, R& r, const Variant& a, const Variant& b, Variant& dst, int newTop)
{
    const uint16_t ta = a.vt(), tb = b.vt();
    if (isInt(ta) && isInt(tb)) {
        int64_t v;
        bool int32 = false;
        if ((ta & tb) == varInteger) {   // both Integer: no 64-bit overflow
            v = arith<Op>(int64_t(a.rawInt32()), int64_t(b.rawInt32()));
            int32 = v == int64_t(int32_t(v));
        } else if (arithOverflows<Op>(intOf(a, ta), intOf(b, tb), v)) {
            return H::hFused<Op>(m, r);
        }
        H::setStackTop(m, newTop);
        return putIntAndGoOn(m, r, dst, v, int32);
    }
    if (!isNumber(ta) || !isNumber(tb))
        return H::hFused<Op>(m, r);
    const double v = arith<Op>(doubleOf(a, ta), doubleOf(b, tb));
    if (!std::isfinite(v))
        return H::hFused<Op>(m, r);
    H::setStackTop(m, newTop);
    return putDoubleAndGoOn(m, r, dst, v);
}

template<TInstruction Op>
[[gnu::noinline]] R* fusedCompareMixed(M& m, R& r, const Variant& a, const Variant& b, int newTop)
{
    const uint16_t ta = a.vt(), tb = b.vt();
    bool truth;
    if (isInt(ta) && isInt(tb))
        truth = compareValues<Op>(intOf(a, ta), intOf(b, tb));
    else if (isNumber(ta) && isNumber(tb))
        truth = compareValues<Op>(doubleOf(a, ta), doubleOf(b, tb));
    else
        return H::hFused<Op>(m, r);
    H::setStackTop(m, newTop);
    return branch(r, fusedOf(r), truth);
}

} // namespace

// A run specialised by operator, operand sources and tail kind: Integer,
// Int64 and Double operands read straight from their slots; anything else
// (references, other types, results the plain records raise on) goes to
// the general run. Slow paths leave by tail calls, so the fast path needs
// no saved registers.
template<TInstruction Op, int Left, int Right, int TailKind>
R* H::hFusedOp(M& m, R& r)
{
    const F& f = fusedOf(r);
    if (m.FDebugFlags) [[unlikely]]
        return f.headHandler(m, r);
    constexpr int onStack = int(Left == F::sStack) + int(Right == F::sStack);
    const int top = m.FStackTop;
    if constexpr (onStack > 0) {
        if (top < onStack) [[unlikely]]
            return f.headHandler(m, r);
    }
    if constexpr (onStack < 2) {   // the pushes of the plain records fit
        if (top - onStack + 2 > m.FStackUsed) [[unlikely]]
            return f.headHandler(m, r);
    }
    Variant* const stack = m.FProcStack;
    auto operand = [&](const F::Operand& o, const Variant& constant, auto source) -> const Variant* {
        constexpr int S = decltype(source)::value;
        if constexpr (S == F::sLocal) {
            const int index = m.FStackBase + o.offset;
            return unsigned(index) < unsigned(M::StackSize) ? stack + index : nullptr;
        } else if constexpr (S == F::sGlobal) {
            return stack + o.offset;   // checked by binding
        } else if constexpr (S == F::sConst) {
            return &constant;
        } else {
            return stack + top + o.offset;
        }
    };
    const Variant* a = operand(f.left, f.leftConst, std::integral_constant<int, Left>());
    const Variant* b = operand(f.right, f.rightConst, std::integral_constant<int, Right>());
    if constexpr (Left == F::sLocal || Right == F::sLocal) {
        if (!a || !b) [[unlikely]]
            return hFused<Op>(m, r);
    }
    const uint16_t ta = a->vt(), tb = b->vt();
    const int rest = top - onStack;

    if constexpr (TailKind == kBranch) {
        bool truth;
        if (ta == varInt64 && tb == varInt64) [[likely]]
            truth = compareValues<Op>(a->rawInt64(), b->rawInt64());
        else if (ta == varDouble && tb == varDouble)
            truth = compareValues<Op>(a->rawDouble(), b->rawDouble());
        else
            return fusedCompareMixed<Op>(m, r, *a, *b, rest);
        m.FStackTop = rest;
        return branch(r, f, truth);
    } else {
        // The variable or stack slot the result goes to; nullptr outside the used
        // part of the stack.
        auto destination = [&]() -> Variant* {
            if constexpr (TailKind == kPush) {
                return stack + rest;
            } else if constexpr (TailKind == kStoreLocal) {
                const int index = m.FStackBase + f.tailSlot;
                return unsigned(index) < unsigned(m.FStackUsed) ? stack + index : nullptr;
            } else {
                return f.tailSlot < m.FStackUsed ? stack + f.tailSlot : nullptr;   // not negative: checked by binding
            }
        };
        constexpr int newTop = TailKind == kPush ? 1 : 0;
        if constexpr (Op != inOperSlash) {
            if (ta == varInt64 && tb == varInt64) [[likely]] {
                int64_t v;
                Variant* dst = destination();
                if (arithOverflows<Op>(a->rawInt64(), b->rawInt64(), v) || !dst) [[unlikely]]
                    return hFused<Op>(m, r);
                m.FStackTop = rest + newTop;
                if (dst->managed()) [[unlikely]]
                    return putIntAndGoOn(m, r, *dst, v, false);
                new (dst) Variant(Variant::fromInt64(v));
                return goOn(m, r);
            }
            if (ta != varDouble || tb != varDouble) {
                Variant* dst = destination();
                if (!dst) [[unlikely]]
                    return hFused<Op>(m, r);
                return fusedArithMixed<Op>(m, r, *a, *b, *dst, rest + newTop);
            }
        } else {
            if (!isNumber(ta) || !isNumber(tb)) [[unlikely]]
                return hFused<Op>(m, r);
        }
        const double x = doubleOf(*a, ta), y = doubleOf(*b, tb);
        double v;
        if constexpr (Op == inOperSlash) {
            if (y == 0) [[unlikely]]
                return hFused<Op>(m, r);
            v = x / y;
        } else {
            v = arith<Op>(x, y);
        }
        Variant* dst = destination();
        if (!std::isfinite(v) || !dst) [[unlikely]]
            return hFused<Op>(m, r);
        m.FStackTop = rest + newTop;
        if (dst->managed()) [[unlikely]]
            return putDoubleAndGoOn(m, r, *dst, v);
        new (dst) Variant(v);
        return goOn(m, r);
    }
}

namespace {

TGenericProc generalHandler(TInstruction op)
{
    switch (op) {
    case inOperAdd: return &H::hFused<inOperAdd>;
    case inOperSub: return &H::hFused<inOperSub>;
    case inOperMul: return &H::hFused<inOperMul>;
    case inOperSlash: return &H::hFused<inOperSlash>;
    case inOperEqual: return &H::hFused<inOperEqual>;
    case inOperNE: return &H::hFused<inOperNE>;
    case inOperGreater: return &H::hFused<inOperGreater>;
    case inOperLess: return &H::hFused<inOperLess>;
    case inOperGE: return &H::hFused<inOperGE>;
    default: return &H::hFused<inOperLE>;
    }
}

// Operand source pairs with a specialised run: both from slots or
// constants (not two constants), or the left one on the stack.
constexpr bool specialisedSources(int left, int right)
{
    if (left == F::sStack)
        return true;
    return right != F::sStack && !(left == F::sConst && right == F::sConst);
}

template<TInstruction Op, int TailKind, int I>
constexpr TGenericProc specialisedEntry()
{
    constexpr int left = I / 4, right = I % 4;
    if constexpr (specialisedSources(left, right))
        return &H::hFusedOp<Op, left, right, TailKind>;
    else
        return nullptr;
}

template<TInstruction Op, int TailKind, int... I>
constexpr std::array<TGenericProc, 16> specialisedTable(std::integer_sequence<int, I...>)
{
    return {{specialisedEntry<Op, TailKind, I>()...}};
}

template<TInstruction Op, int TailKind>
TGenericProc specialisedFor(int left, int right)
{
    static constexpr std::array<TGenericProc, 16> table =
        specialisedTable<Op, TailKind>(std::make_integer_sequence<int, 16>());
    return table[size_t(left * 4 + right)];
}

template<TInstruction Op>
TGenericProc arithFor(int tailKind, int left, int right)
{
    switch (tailKind) {
    case kPush: return specialisedFor<Op, kPush>(left, right);
    case kStoreLocal: return specialisedFor<Op, kStoreLocal>(left, right);
    default: return specialisedFor<Op, kStoreGlobal>(left, right);
    }
}

// The specialised handler of a run; nullptr when it has none.
TGenericProc specialisedHandler(const F& f)
{
    const int left = f.left.source, right = f.right.source;
    auto globalOk = [](const F::Operand& o) {
        return o.source != F::sGlobal || (o.offset >= 0 && o.offset < M::StackSize);
    };
    if (!globalOk(f.left) || !globalOk(f.right))
        return nullptr;
    if (f.tail == F::tJumpIfFalse || f.tail == F::tJumpIfTrue) {
        switch (f.op) {
        case inOperEqual: return specialisedFor<inOperEqual, kBranch>(left, right);
        case inOperNE: return specialisedFor<inOperNE, kBranch>(left, right);
        case inOperGreater: return specialisedFor<inOperGreater, kBranch>(left, right);
        case inOperLess: return specialisedFor<inOperLess, kBranch>(left, right);
        case inOperGE: return specialisedFor<inOperGE, kBranch>(left, right);
        case inOperLE: return specialisedFor<inOperLE, kBranch>(left, right);
        default: return nullptr;
        }
    }
    if (!isArith(f.op))
        return nullptr;   // comparisons giving a Boolean value: the general run
    int tailKind = kPush;
    if (f.tail == F::tStore) {
        if (!f.tailLocal && (f.tailSlot < 0 || f.tailSlot >= M::StackSize))
            return nullptr;
        tailKind = f.tailLocal ? kStoreLocal : kStoreGlobal;
    }
    switch (f.op) {
    case inOperAdd: return arithFor<inOperAdd>(tailKind, left, right);
    case inOperSub: return arithFor<inOperSub>(tailKind, left, right);
    case inOperMul: return arithFor<inOperMul>(tailKind, left, right);
    default: return arithFor<inOperSlash>(tailKind, left, right);
    }
}

// The operand a push record supplies; false for pushes that cannot be fused.
bool operandOf(const R& r, F::Operand& o, Variant& constant)
{
    switch (r.OpCode) {
    case inPushVar: o.source = F::sLocal; o.offset = r.vInteger; return true;
    case inPushGlobalVar: o.source = F::sGlobal; o.offset = r.vInteger; return true;
    case inPushInteger:
        if (r.vByte)
            return false;   // unsigned constants take the plain path
        o.source = F::sConst;
        constant = Variant::fromInt64(r.valueInt64);
        return true;
    case inPushDouble: o.source = F::sConst; constant = Variant(r.vDouble); return true;
    default: return false;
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
    // Fused runs by head index, and the record each may chain to.
    std::vector<F*> runs(n, nullptr);
    std::vector<const R*> chainTo(n, nullptr);
    size_t i = 0;
    while (i < n) {
        R* head = table[i];
        F f;
        size_t k;   // index of the operator record
        if (isPush(head->OpCode) && i + 2 < n && isPush(table[i + 1]->OpCode) && isOperator(i + 2) && !leader[i + 1]
            && !leader[i + 2] && operandOf(*head, f.left, f.leftConst)
            && operandOf(*table[i + 1], f.right, f.rightConst)) {
            k = i + 2;
        } else if (isPush(head->OpCode) && i + 1 < n && isOperator(i + 1) && !leader[i + 1]
                   && operandOf(*head, f.right, f.rightConst)) {
            f.left = F::Operand{F::sStack, -1};   // the value below the pushed one
            f.onStack = 1;
            k = i + 1;
        } else if (isOperator(i) && i + 1 < n && !leader[i + 1]
                   && (table[i + 1]->OpCode == inStoreVar || table[i + 1]->OpCode == inStoreGlobalVar
                       || (isCompareOp(head->OpCode)
                           && (table[i + 1]->OpCode == inJumpIfFalse || table[i + 1]->OpCode == inJumpIfTrue)))) {
            f.left = F::Operand{F::sStack, -2};
            f.right = F::Operand{F::sStack, -1};
            f.onStack = 2;
            k = i;
        } else {
            ++i;
            continue;
        }
        f.op = table[k]->OpCode;
        size_t last = k;
        R* continueAt = nullptr;
        R* jumpTarget = nullptr;
        if (k + 1 < n && !leader[k + 1]) {
            const R* t = table[k + 1];
            if (t->OpCode == inStoreVar || t->OpCode == inStoreGlobalVar) {
                f.tail = F::tStore;
                f.tailSlot = t->vInteger;
                f.tailLocal = t->OpCode == inStoreVar;
                last = k + 1;
            } else if (isCompareOp(f.op) && (t->OpCode == inJumpIfFalse || t->OpCode == inJumpIfTrue)) {
                f.tail = t->OpCode == inJumpIfFalse ? F::tJumpIfFalse : F::tJumpIfTrue;
                jumpTarget = static_cast<R*>(t->vPointer);
                last = k + 1;
            } else if (t->OpCode == inJump && k > i) {
                R* target = static_cast<R*>(t->vPointer);
                if (target && (target->OpCode == inStoreVar || target->OpCode == inStoreGlobalVar)
                    && sameTryBlocks(target->vIndex, t->vIndex)) {
                    // A jump to a store (the step of a for loop jumping back
                    // to where the counter is stored): store here and go on
                    // after the store record.
                    f.tail = F::tStore;
                    f.tailSlot = target->vInteger;
                    f.tailLocal = target->OpCode == inStoreVar;
                    continueAt = target->Next;
                } else {
                    f.tail = F::tPushJump;
                    jumpTarget = target;
                }
                last = k + 1;
            }
        }
        if (last == i) {   // an operator alone is not worth a fused run
            ++i;
            continue;
        }
        R* after = continueAt ? continueAt : table[last]->Next;
        R* goesOn = after;
        switch (f.tail) {
        case F::tJumpIfFalse: f.jumpTarget = jumpTarget; f.jumpWhen = false; break;
        case F::tJumpIfTrue: f.jumpTarget = jumpTarget; f.jumpWhen = true; break;
        case F::tPushJump: goesOn = jumpTarget; break;
        default:
            // Reached only from this run: it may go on with a fused run there.
            if (after && !leader[size_t(after->vIndex)])
                chainTo[i] = after;
            break;
        }
        f.headHandler = head->Compute;
        TLateBoundCache* data = script->NewLateBoundCache();
        data->fused = std::move(f);
        runs[i] = &data->fused;
        TGenericProc handler = specialisedHandler(data->fused);
        head->vPointer = data;
        head->vPointer2 = goesOn;
        head->Compute = handler ? handler : generalHandler(data->fused.op);
        i = last + 1;
    }

    // Chains: a run goes on with the run it falls into, at most MaxChain
    // runs from one head; a circle of runs is cut.
    std::vector<int> depth(n, -1);   // -1 not settled, -2 being settled
    // Each chain is followed with a list up to a settled run, a circle or its
    // end, then settled backwards: long chains need no native stack.
    std::vector<size_t> path;
    for (size_t h = 0; h < n; ++h) {
        if (!runs[h] || depth[h] >= 0)
            continue;
        path.clear();
        size_t x = h;
        int next = 0;
        bool lastChains = true;   // the last run on the path falls into another
        for (;;) {
            if (depth[x] >= 0) {
                next = depth[x];
                break;
            }
            if (depth[x] == -2) {
                next = MaxChain;   // a circle: the run that closes it does not chain
                break;
            }
            depth[x] = -2;
            path.push_back(x);
            const R* c = chainTo[x];
            if (!c || !runs[size_t(c->vIndex)]) {
                lastChains = false;
                break;
            }
            x = size_t(c->vIndex);
        }
        for (size_t k = path.size(); k-- > 0;) {
            const size_t at = path[k];
            int d = 0;
            if ((k + 1 < path.size() || lastChains) && next + 1 < MaxChain) {
                table[at]->vPointer2 = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(chainTo[at]) | 1);
                d = next + 1;
            }
            depth[at] = d;
            next = d;
        }
    }
}
