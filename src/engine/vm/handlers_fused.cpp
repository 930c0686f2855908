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
// directly, and so with a call, a return or a push or copy of a variable
// that it falls into; chains are short and never circular.
//
// A for loop's step, its test and the jump out of the loop are one run too:
// counter := step + counter, then into the body or out of the loop.
//
// A statement of two or three operations whose runs follow each other,
// x := (a op b) op (c op d) or x := (a op b) op c, runs as one unit when
// its values give Double results: the operands read by a handler
// specialised by their sources, the operations (each rounded to a Double,
// never contracted into one) and the store by one specialised by the
// operators. Anything else goes on through its runs.
#include "engine/vm/machine_internal.h"

#include <array>
#include <bit>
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

// Operand sources of the specialised runs: those of TFusedExpr, with a
// constant told apart by its type (F::sConst then stands for an Int64 one).
constexpr int kConstDouble = 4;
constexpr int kSources = 5;

// Longest chain of fused runs run from one record-loop pass.
constexpr int MaxChain = 8;

// The expression of a fused run's head.
inline const F& fusedOf(const R& r) { return static_cast<const TLateBoundCache*>(r.Binding())->fused; }
[[gnu::noinline]] R* runHead(M& m, R& r) { return fusedOf(r).headHandler(m, r); }
[[gnu::noinline]] R* runGeneral(M& m, R& r) { return fusedOf(r).general(m, r); }

// The complement of a comparison: true exactly where the comparison is
// false (for NaN too, as the plain handlers order numbers).
constexpr TInstruction complementOf(TInstruction op)
{
    switch (op) {
    case inOperEqual: return inOperNE;
    case inOperNE: return inOperEqual;
    case inOperGreater: return inOperLE;
    case inOperLE: return inOperGreater;
    case inOperLess: return inOperGE;
    default: return inOperLess;   // inOperGE
    }
}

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
[[gnu::always_inline]] inline R* branch(M& m, const R& r, const F& f, bool truth)
{
    if (truth == f.jumpWhen)
        return f.jumpTarget;
    return goOn(m, r);
}

// After a conditional jump of a specialised run: it jumps when the
// comparison (complemented by binding for a jump-if-true) is false.
[[gnu::always_inline]] inline R* branchOnFalse(M& m, const R& r, bool truth)
{
    if (!truth)
        return static_cast<R*>(r.vPointer);
    return goOn(m, r);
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
        return branch(m, r, f, truth);
    }
}


// A run specialised by operator, operand sources and tail kind: Integer,
// Int64 and Double operands read straight from their slots; anything else
// (references, other types, results the plain records raise on) goes to
// the general run. Slow paths leave by tail calls, so the fast path needs
// no saved registers.
namespace {

// An operand of a specialised run, as its type and payload bits: a slot,
// or a constant held in the head record. The left operand's slot or
// constant type is in vInteger1, the right one's in vSmallInt; a constant
// is the head's own or, from the second of two pushes, the one copied into
// vSave2. False for a local slot outside the stack.
template<int S, bool IsLeft, int OnStack>
[[gnu::always_inline]] inline bool fetchOperand(M& m, const R& r, const Variant* stack, int top, uint16_t& vt,
                                                uint64_t& bits)
{
    const int field = IsLeft ? r.vInteger1 : r.vSmallInt;
    const Variant* v;
    if constexpr (S == F::sConst || S == kConstDouble) {
        vt = S == F::sConst ? varInt64 : varDouble;
        bits = IsLeft || OnStack == 1 ? r.valueUInt64 : uint64_t(r.vSave2);
        return true;
    } else if constexpr (S == F::sLocal) {
        const int index = H::stackBase(m) + field;
        if (unsigned(index) >= unsigned(M::StackSize)) [[unlikely]]
            return false;
        v = stack + index;
    } else if constexpr (S == F::sGlobal) {
        v = stack + field;   // checked by binding
    } else {
        v = stack + top + (IsLeft && OnStack == 2 ? -2 : -1);
    }
    vt = v->vt();
    bits = v->rawUInt64();
    return true;
}

// The integer of an Integer or Int64 payload, the number of any of the three.
[[gnu::always_inline]] inline int64_t intValue(uint16_t vt, uint64_t bits)
{
    return vt == varInteger ? int64_t(int32_t(uint32_t(bits))) : int64_t(bits);
}

[[gnu::always_inline]] inline double asDouble(uint16_t vt, uint64_t bits)
{
    return vt == varDouble ? std::bit_cast<double>(bits) : double(intValue(vt, bits));
}

// Tested on the number itself (no move of it into an integer register on
// the way from the operation to its store).
[[gnu::always_inline]] inline bool isFiniteNumber(double v)
{
    return __builtin_fabs(v) <= __DBL_MAX__;
}

// The result of an arithmetic operator on Integer, Int64 and Double operands
// other than two Int64 or two Double, as the plain handler gives it; false
// for other operands and where the plain handler takes its general path.
template<TInstruction Op>
inline bool mixedResult(uint16_t ta, uint64_t xa, uint16_t tb, uint64_t xb, uint16_t& vt, uint64_t& bits)
{
    if (Op != inOperSlash && isInt(ta) && isInt(tb)) {
        int64_t v;
        if ((ta & tb) == varInteger) {   // both Integer: no 64-bit overflow, the narrowest type
            v = arith<Op>(intValue(ta, xa), intValue(tb, xb));
            vt = v == int64_t(int32_t(v)) ? varInteger : varInt64;
        } else if (arithOverflows<Op>(intValue(ta, xa), intValue(tb, xb), v)) {
            return false;
        } else {
            vt = varInt64;
        }
        bits = vt == varInteger ? uint64_t(uint32_t(v)) : uint64_t(v);
        return true;
    }
    if (!isNumber(ta) || !isNumber(tb))
        return false;
    const double x = asDouble(ta, xa), y = asDouble(tb, xb);
    double v;
    if constexpr (Op == inOperSlash) {
        if (y == 0)
            return false;
        v = x / y;
    } else {
        v = arith<Op>(x, y);
    }
    if (!isFiniteNumber(v))
        return false;
    vt = varDouble;
    bits = std::bit_cast<uint64_t>(v);
    return true;
}

} // namespace

// A run specialised by operator, operand sources and tail kind: Int64 and
// Double operands read straight from their slots or the head record; any
// other operand (Integer, references, other types), and results the plain
// records raise on or a destination that owns a value, go to the general
// run. Slow paths leave by tail calls, so the fast path needs no saved
// registers.
template<TInstruction Op, int Left, int Right, int TailKind, bool Mixed>
[[gnu::always_inline]] inline R* H::fusedRun(M& m, R& r)
{
    if (m.FDebugFlags) [[unlikely]]
        return runHead(m, r);
    constexpr int onStack = int(Left == F::sStack) + int(Right == F::sStack);
    const int top = m.FStackTop;
    if constexpr (onStack > 0) {
        if (top < onStack) [[unlikely]]
            return runHead(m, r);
    }
    if constexpr (onStack < 2) {   // the pushes of the plain records fit
        if (top - onStack + 2 > m.FStackUsed) [[unlikely]]
            return runHead(m, r);
    }
    Variant* const stack = m.FProcStack;
    uint16_t ta, tb;
    uint64_t xa, xb;
    if (!fetchOperand<Left, true, onStack>(m, r, stack, top, ta, xa)
        || !fetchOperand<Right, false, onStack>(m, r, stack, top, tb, xb)) [[unlikely]]
        return runGeneral(m, r);
    const int rest = top - onStack;

    if constexpr (TailKind == kBranch) {
        bool truth;
        if (ta == varInt64 && tb == varInt64) [[likely]]
            truth = compareValues<Op>(int64_t(xa), int64_t(xb));
        else if (isInt(ta) && isInt(tb))
            truth = compareValues<Op>(intValue(ta, xa), intValue(tb, xb));
        else if (isNumber(ta) && isNumber(tb))
            truth = compareValues<Op>(asDouble(ta, xa), asDouble(tb, xb));
        else
            return runGeneral(m, r);
        m.FStackTop = rest;
        return branchOnFalse(m, r, truth);
    } else {
        Variant* dst;
        if constexpr (TailKind == kPush) {
            dst = stack + rest;
        } else {
            const int index = (TailKind == kStoreLocal ? m.FStackBase : 0) + int(reinterpret_cast<intptr_t>(r.vPointer));
            if (unsigned(index) >= unsigned(m.FStackUsed)) [[unlikely]]
                return runGeneral(m, r);
            dst = stack + index;
        }
        uint16_t vt;
        uint64_t bits;
        const uint32_t pair = (uint32_t(ta) << 16) | tb;
        if (Op != inOperSlash && pair == ((uint32_t(varInt64) << 16) | varInt64)) [[likely]] {
            int64_t v;
            if (arithOverflows<Op>(int64_t(xa), int64_t(xb), v)) [[unlikely]]
                return runGeneral(m, r);
            vt = varInt64;
            bits = uint64_t(v);
        } else if ((ta == varDouble || ta == varInt64) && (tb == varDouble || tb == varInt64)) {
            const double x = asDouble(ta, xa), y = asDouble(tb, xb);
            double v;
            if constexpr (Op == inOperSlash) {
                if (y == 0) [[unlikely]]
                    return runGeneral(m, r);
                v = x / y;
            } else {
                v = arith<Op>(x, y);
            }
            if (!isFiniteNumber(v)) [[unlikely]]
                return runGeneral(m, r);
            vt = varDouble;
            bits = std::bit_cast<uint64_t>(v);
        } else if constexpr (!Mixed) {
            return H::hFusedOpMixed<Op, Left, Right, TailKind>(m, r);
        } else if (!mixedResult<Op>(ta, xa, tb, xb, vt, bits)) {
            return runGeneral(m, r);
        }
        if (dst->managed()) [[unlikely]]
            return runGeneral(m, r);
        dst->setPlain(vt, bits);
        if constexpr (onStack > 0 || TailKind == kPush)
            m.FStackTop = rest + (TailKind == kPush ? 1 : 0);
        return goOn(m, r);
    }
}

template<TInstruction Op, int Left, int Right, int TailKind>
R* H::hFusedOp(M& m, R& r)
{
    return fusedRun<Op, Left, Right, TailKind, false>(m, r);
}

// The same run for operands other than two Int64 or two Double: Integer
// and mixed operands by the plain handler's rules.
template<TInstruction Op, int Left, int Right, int TailKind>
[[gnu::noinline]] R* H::hFusedOpMixed(M& m, R& r)
{
    return fusedRun<Op, Left, Right, TailKind, true>(m, r);
}

// x := x op y, x a local or a global (Left, the store's slot), y a slot or
// a constant: two Int64 or two Double operands give the new value in place
// (the slot keeps its type); anything else is the specialised run's.
template<TInstruction Op, int Left, int Right, int TailKind>
R* H::hFusedAccumulate(M& m, R& r)
{
    if (m.FDebugFlags) [[unlikely]]
        return runHead(m, r);
    const int top = m.FStackTop;
    const int used = m.FStackUsed;
    const int index = (Left == F::sLocal ? m.FStackBase : 0) + r.vInteger1;
    // The pushes of the plain records fit; the slot is written.
    if (top + 2 > used || unsigned(index) >= unsigned(used)) [[unlikely]]
        return hFusedOp<Op, Left, Right, TailKind>(m, r);
    Variant* const stack = m.FProcStack;
    Variant& x = stack[index];
    uint16_t tb;
    uint64_t xb;
    if (!fetchOperand<Right, false, 0>(m, r, stack, top, tb, xb)) [[unlikely]]
        return hFusedOp<Op, Left, Right, TailKind>(m, r);
    const uint16_t ta = x.vt();
    if (Op != inOperSlash && ta == varInt64 && tb == varInt64) [[likely]] {
        int64_t v;
        if (arithOverflows<Op>(x.rawInt64(), int64_t(xb), v)) [[unlikely]]
            return hFusedOp<Op, Left, Right, TailKind>(m, r);
        x.setPlain(varInt64, uint64_t(v));
    } else if (ta == varDouble && tb == varDouble) {
        const double y = std::bit_cast<double>(xb);
        double v;
        if constexpr (Op == inOperSlash) {
            if (y == 0) [[unlikely]]
                return hFusedOp<Op, Left, Right, TailKind>(m, r);
            v = x.rawDouble() / y;
        } else {
            v = arith<Op>(x.rawDouble(), y);
        }
        if (!isFiniteNumber(v)) [[unlikely]]
            return hFusedOp<Op, Left, Right, TailKind>(m, r);
        x.setPlain(varDouble, std::bit_cast<uint64_t>(v));
    } else {
        return hFusedOp<Op, Left, Right, TailKind>(m, r);
    }
    return goOn(m, r);
}

namespace {

// The for-loop step with operands of any numeric type (Integer, Int64,
// Double): the results of the plain records, or the records run one by one.
template<TInstruction Op>
[[gnu::noinline]] R* forStepMixed(M& m, R& r, Variant& c, const Variant& s)
{
    const uint16_t tc = c.vt(), ts = s.vt();
    if (!isNumber(tc) || !isNumber(ts) || &c == &s) [[unlikely]]
        return runHead(m, r);
    bool truth;
    if (r.OpCode == inPushInteger && tc != varDouble) {
        int64_t v;
        if (__builtin_add_overflow(r.valueInt64, intOf(c, tc), &v))
            return runHead(m, r);
        c.setPlain(varInt64, uint64_t(v));
        truth = ts == varDouble ? compareValues<Op>(double(v), s.rawDouble()) : compareValues<Op>(v, intOf(s, ts));
    } else {
        const double step = r.OpCode == inPushInteger ? double(r.valueInt64) : r.vDouble;
        const double v = step + doubleOf(c, tc);
        if (!std::isfinite(v))
            return runHead(m, r);
        c.setPlain(varDouble, std::bit_cast<uint64_t>(v));
        truth = compareValues<Op>(v, doubleOf(s, ts));
    }
    return static_cast<R*>(truth ? r.vPointer2 : r.vPointer);
}

} // namespace

// A for-loop step: counter := step + counter, then on into the body while
// the counter compares with the stop value by Op, else out of the loop.
// The step is the head's constant (Integer or Double); the counter and the
// stop value are Integer, Int64 or Double; anything else, and results the
// plain records raise on, run the records one by one.
template<bool CounterGlobal, bool StopGlobal, TInstruction Op, bool IntStep>
R* H::hForStep(M& m, R& r)
{
    if (m.FDebugFlags) [[unlikely]]
        return runHead(m, r);
    const int used = m.FStackUsed;
    const int ci = (CounterGlobal ? 0 : m.FStackBase) + r.vInteger1;
    const int si = (StopGlobal ? 0 : m.FStackBase) + r.vSmallInt;
    // The plain records push two values; the counter is written. (Binding
    // checked global slots and that the counter is not the stop value.)
    if (m.FStackTop + 2 > used || unsigned(ci) >= unsigned(used) || (!StopGlobal && unsigned(si) >= unsigned(M::StackSize)))
        [[unlikely]]
        return runHead(m, r);
    Variant& c = m.FProcStack[ci];
    const Variant& s = m.FProcStack[si];
    const uint16_t ts = s.vt();
    if (!IntStep || c.vt() != varInt64 || (ts != varInt64 && ts != varInteger)) [[unlikely]]
        return forStepMixed<Op>(m, r, c, s);
    int64_t v;
    if (__builtin_add_overflow(r.valueInt64, c.rawInt64(), &v)) [[unlikely]]
        return runHead(m, r);
    c.setPlain(varInt64, uint64_t(v));
    const int64_t stop = ts == varInt64 ? s.rawInt64() : int64_t(s.rawInt32());
    if (compareValues<Op>(v, stop))
        return static_cast<R*>(r.vPointer2);
    return static_cast<R*>(r.vPointer);
}

namespace {

// The turns of a for loop whose body is x := x op y (see hForAccumulate),
// with the counter and x in registers and y the counter (YCounter) or a
// value the loop does not change. Both are written back where the turns
// end: out of the loop, into the body's own run when its update overflows
// (it raises there), or into the step's plain records when the step does.
template<TInstruction Cmp, TInstruction Op, bool YCounter>
[[gnu::always_inline]] inline R* forAccumulateTurns(M& m, R& r, R& body, Variant& c, Variant& x, int64_t stop,
                                                    int64_t y)
{
    const int64_t step = r.valueInt64;
    int64_t cv = c.rawInt64(), xv = x.rawInt64();
    R* next;
    for (;;) {
        int64_t nc;
        if (__builtin_add_overflow(step, cv, &nc)) [[unlikely]] {
            next = nullptr;
            break;
        }
        cv = nc;
        if (!compareValues<Cmp>(cv, stop)) {
            next = static_cast<R*>(r.vPointer);
            break;
        }
        int64_t nx;
        if (arithOverflows<Op>(xv, YCounter ? cv : y, nx)) [[unlikely]] {
            next = &body;
            break;
        }
        xv = nx;
    }
    c.setPlain(varInt64, uint64_t(cv));
    x.setPlain(varInt64, uint64_t(xv));
    return next ? next : fusedOf(r).headHandler(m, r);
}

} // namespace

// A for-loop step (Int64 counter, Integer or Int64 stop, Integer step)
// whose body is one in-place Int64 run x := x op y going back to the step:
// the checks both handlers make on every turn are made once here, and the
// turns run in registers. Anything else (debugging, a hook, a patched
// body, other types, x being the counter or the stop) is the step's own
// handler, so every record then runs as before.
template<TInstruction Cmp, TInstruction Op>
R* H::hForAccumulate(M& m, R& r)
{
    const F& f = fusedOf(r);
    R& body = *static_cast<R*>(r.vPointer2);
    if (m.FDebugFlags || body.Compute != f.bodyHandler) [[unlikely]]
        return f.stepHandler(m, r);
    const F& fb = fusedOf(body);
    const int used = m.FStackUsed;
    const int base = m.FStackBase;
    const int ci = (f.left.source == F::sGlobal ? 0 : base) + r.vInteger1;
    const int si = (f.right.source == F::sGlobal ? 0 : base) + r.vSmallInt;
    const int xi = (fb.tailLocal ? base : 0) + body.vInteger1;
    if (m.FStackTop + 2 > used || unsigned(ci) >= unsigned(used) || unsigned(si) >= unsigned(M::StackSize)
        || unsigned(xi) >= unsigned(used)) [[unlikely]]
        return f.stepHandler(m, r);
    Variant* const stack = m.FProcStack;
    Variant& c = stack[ci];
    const Variant& s = stack[si];
    Variant& x = stack[xi];
    const uint16_t ts = s.vt();
    if (c.vt() != varInt64 || (ts != varInt64 && ts != varInteger) || x.vt() != varInt64 || &x == &c || &x == &s)
        [[unlikely]]
        return f.stepHandler(m, r);
    const int64_t stop = ts == varInt64 ? s.rawInt64() : int64_t(s.rawInt32());
    if (fb.right.source == F::sConst)
        return forAccumulateTurns<Cmp, Op, false>(m, r, body, c, x, stop, int64_t(body.vSave2));
    const int yi = (fb.right.source == F::sLocal ? base : 0) + body.vSmallInt;
    if (unsigned(yi) >= unsigned(M::StackSize)) [[unlikely]]
        return f.stepHandler(m, r);
    const Variant& y = stack[yi];
    if (&y == &c)
        return forAccumulateTurns<Cmp, Op, true>(m, r, body, c, x, stop, 0);
    if (&y == &x || y.vt() != varInt64) [[unlikely]]
        return f.stepHandler(m, r);
    return forAccumulateTurns<Cmp, Op, false>(m, r, body, c, x, stop, y.rawInt64());
}

namespace {

// Operand sources of a statement run's fetch handler.
enum LeafKind : int { kLeafConst, kLeafGlobal, kLeafLocal };

// An operand of a statement run as a Double: the value of a Double,
// Integer or Int64 (bit of ints then set); false for any other value.
template<int Kind>
[[gnu::always_inline]] inline bool statementLeaf(const F::Statement::Leaf& l, const Variant* stack, int base,
                                                 double& x, unsigned& ints, unsigned bit)
{
    if constexpr (Kind == kLeafConst) {
        x = l.value;   // (its bit of ints set from the start)
        return true;
    } else {
        int index = l.offset;   // a global's: checked by binding
        if constexpr (Kind == kLeafLocal) {
            index += base;
            if (unsigned(index) >= unsigned(M::StackSize)) [[unlikely]]
                return false;
        }
        const uint16_t vt = stack[index].vt();
        const uint64_t bits = stack[index].rawUInt64();
        if (vt == varDouble) {
            x = std::bit_cast<double>(bits);
        } else if (vt == varInt64) {
            x = double(int64_t(bits));
            ints |= bit;
        } else if (vt == varInteger) {
            x = double(int32_t(uint32_t(bits)));
            ints |= bit;
        } else {
            return false;
        }
        return true;
    }
}

// One operation of a statement run with a Double result, as the plain
// handler gives it: false for two integer operands of +, - or * (an
// integer result) and a division by zero. Its result is tested for being
// finite only where Finite says so: a result that is not finite gives one
// that is not finite at the end, except as a divisor (x / inf is 0).
template<TInstruction Op, bool Finite>
[[gnu::always_inline]] inline bool statementStep(double x, double y, bool bothInt, double& v)
{
    if constexpr (Op == inOperSlash) {
        if (y == 0) [[unlikely]]
            return false;
        v = x / y;
    } else {
        if (bothInt) [[unlikely]]
            return false;
        v = arith<Op>(x, y);
    }
    return !Finite || isFiniteNumber(v);
}

// The operations of a statement x := (a A b) C (c B d) (four operands) or
// x := (a A b) B c (three), each rounded to a Double on its own as the
// plain records give it, and the store; ints has bit k set for an integer
// operand k.
template<TInstruction A, TInstruction B, TInstruction C, int Leaves>
R* statementCompute(M& m, R& r, const F::Statement& t, Variant* dst, double x0, double x1, double x2, double x3,
                    unsigned ints)
{
    double v0, v1, v;
    // (A result that is not finite, and a finite one at the end only
    // where it divides.)
    if (!statementStep<A, false>(x0, x1, (ints & 3) == 3, v0)) [[unlikely]]
        return t.fallback(m, r);
    if constexpr (Leaves == 4) {
        if (!statementStep<B, C == inOperSlash>(x2, x3, (ints & 12) == 12, v1)
            || !statementStep<C, true>(v0, v1, false, v)) [[unlikely]]
            return t.fallback(m, r);
    } else {
        if (!statementStep<B, true>(v0, x2, false, v)) [[unlikely]]
            return t.fallback(m, r);
    }
    if (dst->managed()) [[unlikely]]
        return t.fallback(m, r);
    dst->setPlain(varDouble, std::bit_cast<uint64_t>(v));
    return goOn(m, *t.last);
}

} // namespace

// A statement run: its operands fetched by their sources (K0..K3), then
// computed and stored by the handler of its operators (statement.compute).
// Anything the plain records would do otherwise (integer results, errors,
// a stack without room for their pushes, debugging) goes to the first
// run's handler, and the runs then go as they go without this one.
template<int K0, int K1, int K2, int K3, int Leaves>
R* H::hFusedStatement(M& m, R& r)
{
    const F::Statement& t = fusedOf(r).statement;
    if (m.FDebugFlags) [[unlikely]]
        return t.fallback(m, r);
    const int used = m.FStackUsed;
    const int base = m.FStackBase;
    // The plain records hold up to Leaves - 1 values above the stack top.
    const int dst = t.storeSlot + (t.storeLocal ? base : 0);
    if (m.FStackTop + Leaves - 1 > used || unsigned(dst) >= unsigned(used)) [[unlikely]]
        return t.fallback(m, r);
    Variant* const stack = m.FProcStack;
    double x0, x1, x2, x3 = 0;
    unsigned ints = t.constInts;
    if (!statementLeaf<K0>(t.leaf[0], stack, base, x0, ints, 1) || !statementLeaf<K1>(t.leaf[1], stack, base, x1, ints, 2)
        || !statementLeaf<K2>(t.leaf[2], stack, base, x2, ints, 4)) [[unlikely]]
        return t.fallback(m, r);
    if constexpr (Leaves == 4) {
        if (!statementLeaf<K3>(t.leaf[3], stack, base, x3, ints, 8)) [[unlikely]]
            return t.fallback(m, r);
    }
    return t.compute(m, r, t, stack + dst, x0, x1, x2, x3, ints);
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
    auto constant = [](int s) { return s == F::sConst || s == kConstDouble; };
    if (left == F::sStack)
        return true;
    return right != F::sStack && !(constant(left) && constant(right));
}

template<TInstruction Op, int TailKind, int I>
constexpr TGenericProc specialisedEntry()
{
    constexpr int left = I / kSources, right = I % kSources;
    if constexpr (specialisedSources(left, right))
        return &H::hFusedOp<Op, left, right, TailKind>;
    else
        return nullptr;
}

template<TInstruction Op, int TailKind, int... I>
constexpr std::array<TGenericProc, kSources * kSources> specialisedTable(std::integer_sequence<int, I...>)
{
    return {{specialisedEntry<Op, TailKind, I>()...}};
}

template<TInstruction Op, int TailKind>
TGenericProc specialisedFor(int left, int right)
{
    static constexpr std::array<TGenericProc, kSources * kSources> table =
        specialisedTable<Op, TailKind>(std::make_integer_sequence<int, kSources * kSources>());
    return table[size_t(left * kSources + right)];
}

// The in-place run of x := x op y (see hFusedAccumulate).
template<TInstruction Op, int Left>
TGenericProc accumulateFor(int right)
{
    constexpr int tail = Left == F::sLocal ? kStoreLocal : kStoreGlobal;
    switch (right) {
    case F::sLocal: return &H::hFusedAccumulate<Op, Left, F::sLocal, tail>;
    case F::sGlobal: return &H::hFusedAccumulate<Op, Left, F::sGlobal, tail>;
    case F::sConst: return &H::hFusedAccumulate<Op, Left, F::sConst, tail>;
    case kConstDouble: return &H::hFusedAccumulate<Op, Left, kConstDouble, tail>;
    default: return nullptr;
    }
}

template<TInstruction Op>
TGenericProc accumulateFor(bool local, int right)
{
    return local ? accumulateFor<Op, F::sLocal>(right) : accumulateFor<Op, F::sGlobal>(right);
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
    auto sourceOf = [](const F::Operand& o, const Variant& constant) {
        return o.source == F::sConst && constant.vt() == varDouble ? kConstDouble : int(o.source);
    };
    const int left = sourceOf(f.left, f.leftConst), right = sourceOf(f.right, f.rightConst);
    auto globalOk = [](const F::Operand& o) {
        return o.source != F::sGlobal || (o.offset >= 0 && o.offset < M::StackSize);
    };
    if (!globalOk(f.left) || !globalOk(f.right))
        return nullptr;
    if (f.tail == F::tJumpIfFalse || f.tail == F::tJumpIfTrue) {
        // A specialised branch jumps when its comparison is false.
        switch (f.tail == F::tJumpIfTrue ? complementOf(f.op) : f.op) {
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
        // x := x op y: the value changes in place.
        if (f.left.source == (f.tailLocal ? F::sLocal : F::sGlobal) && f.left.offset == f.tailSlot
            && right != F::sStack) {
            switch (f.op) {
            case inOperAdd: return accumulateFor<inOperAdd>(f.tailLocal, right);
            case inOperSub: return accumulateFor<inOperSub>(f.tailLocal, right);
            case inOperMul: return accumulateFor<inOperMul>(f.tailLocal, right);
            default: return accumulateFor<inOperSlash>(f.tailLocal, right);
            }
        }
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

// Writes what a specialised run reads into its head record (see TFusedExpr);
// false when an operand does not fit the record's fields.
bool placeInHead(R& head, const F& f)
{
    auto fits16 = [](int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    if (f.left.source == F::sConst)
        head.vInteger1 = f.leftConst.vt();
    else if (f.left.source != F::sStack)
        head.vInteger1 = f.left.offset;
    if (f.right.source == F::sConst) {
        head.vSmallInt = int16_t(f.rightConst.vt());
        if (f.onStack == 0)   // the second push's constant
            head.vSave2 = f.rightConst.vt() == varDouble ? std::bit_cast<intptr_t>(f.rightConst.rawDouble())
                                                          : intptr_t(f.rightConst.rawInt64());
    } else if (f.right.source != F::sStack) {
        if (!fits16(f.right.offset))
            return false;
        head.vSmallInt = int16_t(f.right.offset);
    }
    if (f.tail == F::tStore)
        head.vPointer = reinterpret_cast<void*>(intptr_t(f.tailSlot));
    else if (f.tail == F::tJumpIfFalse || f.tail == F::tJumpIfTrue)
        head.vPointer = f.jumpTarget;
    return true;
}

constexpr TInstruction kArith[] = {inOperAdd, inOperSub, inOperMul, inOperSlash};

constexpr int arithIndex(TInstruction op)
{
    return op == inOperAdd ? 0 : op == inOperSub ? 1 : op == inOperMul ? 2 : 3;
}

// The operations of a statement run by a * 16 + b * 4 + c (four operands),
// by a * 4 + b (three: C is then always +, unused).
template<int... I>
constexpr auto computeTable4(std::integer_sequence<int, I...>)
{
    return std::array<F::Statement::Compute, sizeof...(I)>{
        {&statementCompute<kArith[I / 16], kArith[I / 4 % 4], kArith[I % 4], 4>...}};
}

template<int... I>
constexpr auto computeTable3(std::integer_sequence<int, I...>)
{
    return std::array<F::Statement::Compute, sizeof...(I)>{
        {&statementCompute<kArith[I / 4], kArith[I % 4], inOperAdd, 3>...}};
}

F::Statement::Compute statementCompute(int leaves, TInstruction a, TInstruction b, TInstruction c)
{
    static constexpr auto four = computeTable4(std::make_integer_sequence<int, 64>());
    static constexpr auto three = computeTable3(std::make_integer_sequence<int, 16>());
    if (leaves == 4)
        return four[size_t(arithIndex(a) * 16 + arithIndex(b) * 4 + arithIndex(c))];
    return three[size_t(arithIndex(a) * 4 + arithIndex(b))];
}

// The fetch handler of a statement run by its operand kinds (LeafKind), by
// k0 * 27 + k1 * 9 + k2 * 3 + k3 (four operands), k0 * 9 + k1 * 3 + k2 (three).
template<int... I>
constexpr auto fetchTable4(std::integer_sequence<int, I...>)
{
    return std::array<TGenericProc, sizeof...(I)>{{&H::hFusedStatement<I / 27, I / 9 % 3, I / 3 % 3, I % 3, 4>...}};
}

template<int... I>
constexpr auto fetchTable3(std::integer_sequence<int, I...>)
{
    return std::array<TGenericProc, sizeof...(I)>{{&H::hFusedStatement<I / 9, I / 3 % 3, I % 3, 0, 3>...}};
}

TGenericProc statementFetch(int leaves, const int* kinds)
{
    static constexpr auto four = fetchTable4(std::make_integer_sequence<int, 81>());
    static constexpr auto three = fetchTable3(std::make_integer_sequence<int, 27>());
    if (leaves == 4)
        return four[size_t(kinds[0] * 27 + kinds[1] * 9 + kinds[2] * 3 + kinds[3])];
    return three[size_t(kinds[0] * 9 + kinds[1] * 3 + kinds[2])];
}

// Plain records a fused run goes on with directly (one pass of the record
// loop less): calls, returns, and the pushes and copies of variables.
bool runsFromChain(TInstruction op)
{
    switch (op) {
    case inCall: case inRet: case inPushVar: case inPushGlobalVar: case inPushOutput: case inCopyVar:
        return true;
    default:
        return false;
    }
}

template<bool CounterGlobal, bool StopGlobal>
TGenericProc forStepFor(TInstruction op, bool intStep)
{
    if (intStep)
        return op == inOperLE ? &H::hForStep<CounterGlobal, StopGlobal, inOperLE, true>
                              : &H::hForStep<CounterGlobal, StopGlobal, inOperGE, true>;
    return op == inOperLE ? &H::hForStep<CounterGlobal, StopGlobal, inOperLE, false>
                          : &H::hForStep<CounterGlobal, StopGlobal, inOperGE, false>;
}

} // namespace

void H::fuseExpressions(M& m, const std::vector<R*>& table)
{
    const size_t n = table.size();
    // Records execution may reach other than from the record before them.
    std::vector<bool> leader(n, false);
    // Where a try block's parts begin and end: a run is never chained
    // across them (the block's own loop stops there).
    std::vector<bool> tryEdge(n, false);
    auto mark = [&](const void* target, bool edge = false) {
        if (!target)
            return;
        const size_t at = size_t(static_cast<const R*>(target)->vIndex);
        leader[at] = true;
        if (edge)
            tryEdge[at] = true;
    };
    for (R* r : table) {
        switch (r->OpCode) {
        case inJumpIfFalse: case inJumpIfTrue: case inJump: case inCall: case inTestIfFalse: case inTestIfTrue:
        case inVarTest: case inVarTestInteger: case inVarTestDouble: case inVarTestString: case inVarTestVar:
            mark(r->vPointer);
            break;
        case inTryFinally: case inTryExcept:
            mark(r->vPointer, true);
            mark(r->vPointer2, true);
            mark(r->Next, true);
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
        TGenericProc forStep = nullptr;
        R* forBody = nullptr;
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
                    // The loop test after the store: the step, the test and
                    // the jump out of the loop in one run.
                    const R* t1 = target->Next;
                    const R* t2 = t1 ? t1->Next : nullptr;
                    const R* t3 = t2 ? t2->Next : nullptr;
                    const R* t4 = t3 ? t3->Next : nullptr;
                    const TInstruction counterPush = f.tailLocal ? inPushVar : inPushGlobalVar;
                    if (f.op == inOperAdd && k == i + 2 && f.left.source == F::sConst
                        && f.right.source == (f.tailLocal ? F::sLocal : F::sGlobal) && f.right.offset == f.tailSlot
                        && t4 && t1->OpCode == counterPush && t1->vInteger == f.tailSlot
                        && (t2->OpCode == inPushVar || t2->OpCode == inPushGlobalVar) && t2->vInteger >= INT16_MIN
                        && t2->vInteger <= INT16_MAX && (t3->OpCode == inOperLE || t3->OpCode == inOperGE)
                        && t4->OpCode == inJumpIfFalse && sameTryBlocks(t4->vIndex, t->vIndex)
                        && (f.tailLocal || (f.tailSlot >= 0 && f.tailSlot < M::StackSize))
                        && (t2->OpCode == inPushVar || (t2->vInteger >= 0 && t2->vInteger < M::StackSize))
                        && !(t2->OpCode == counterPush && t2->vInteger == f.tailSlot)) {
                        const bool stopGlobal = t2->OpCode == inPushGlobalVar;
                        const bool intStep = head->OpCode == inPushInteger;
                        forStep = f.tailLocal ? (stopGlobal ? forStepFor<false, true>(t3->OpCode, intStep)
                                                            : forStepFor<false, false>(t3->OpCode, intStep))
                                              : (stopGlobal ? forStepFor<true, true>(t3->OpCode, intStep)
                                                            : forStepFor<true, false>(t3->OpCode, intStep));
                        f.tail = F::tForStep;
                        f.left = F::Operand{f.tailLocal ? F::sLocal : F::sGlobal, f.tailSlot};
                        f.right = F::Operand{stopGlobal ? F::sGlobal : F::sLocal, t2->vInteger};
                        f.op = t3->OpCode;
                        f.jumpTarget = static_cast<R*>(t4->vPointer);
                        forBody = t4->Next;
                        f.covered = {target, t1, t2, t3, t4};
                    }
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
        for (size_t c = i + 1; c <= last; ++c)
            f.covered.push_back(table[c]);
        if (continueAt && !forStep)
            f.covered.push_back(static_cast<const R*>(table[last]->vPointer));   // the store jumped to
        R* after = continueAt ? continueAt : table[last]->Next;
        R* goesOn = after;
        switch (f.tail) {
        case F::tPushJump: goesOn = jumpTarget; break;
        case F::tForStep: goesOn = forBody; break;
        default:
            if (f.tail == F::tJumpIfFalse || f.tail == F::tJumpIfTrue) {
                f.jumpTarget = jumpTarget;
                f.jumpWhen = f.tail == F::tJumpIfTrue;
            }
            // The record it falls into (for a conditional jump: when it does
            // not jump) may run from it at once, jumped to from elsewhere or
            // not, unless a try block's part begins or ends there.
            if (after && !tryEdge[size_t(after->vIndex)])
                chainTo[i] = after;
            break;
        }
        f.headHandler = head->Compute;
        f.general = forStep ? f.headHandler : generalHandler(f.op);
        TLateBoundCache* data = script->NewLateBoundCache();
        data->fused = std::move(f);
        const F& e = data->fused;
        runs[i] = &data->fused;
        head->SetBinding(data);
        head->vPointer2 = goesOn;
        if (forStep) {
            head->vInteger1 = e.left.offset;
            head->vSmallInt = int16_t(e.right.offset);
            head->vPointer = e.jumpTarget;
            head->Compute = forStep;
        } else {
            TGenericProc handler = specialisedHandler(e);
            head->Compute = handler && placeInHead(*head, e) ? handler : e.general;
        }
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
                // A plain record the run falls into may run from it at once
                // and ends the chain (not a jump, which goes on itself).
                lastChains = c && runsFromChain(c->OpCode);
                next = 0;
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

    // Statements of two or three operations whose runs follow each other:
    //   push a, push b, op A | push c, push d, op B | op C, store x
    //   push a, push b, op A | push c, op B, store x
    // The first run's head runs the statement; its own handler stays for
    // what the statement run does not take.
    auto leafOk = [](const F::Operand& o) {
        return o.source == F::sLocal || o.source == F::sConst
               || (o.source == F::sGlobal && o.offset >= 0 && o.offset < M::StackSize);
    };
    // Only where the plain records would go from one run to the next with
    // nothing in between (no jump into the statement: a try block's end is
    // one too).
    for (size_t i = 0; i + 3 < n; ++i) {
        F* a = runs[i];
        F* b = runs[i + 3];
        if (!a || !b || leader[i + 3] || a->tail != F::tPush || a->onStack != 0 || !isArith(a->op)
            || !isArith(b->op))
            continue;
        size_t lastHead;
        F* store;
        int leaves;
        if (b->onStack == 0 && b->tail == F::tPush && i + 6 < n && runs[i + 6] && !leader[i + 6]
            && runs[i + 6]->onStack == 2 && runs[i + 6]->tail == F::tStore && isArith(runs[i + 6]->op)) {
            leaves = 4;
            lastHead = i + 6;
            store = runs[i + 6];
        } else if (b->onStack == 1 && b->tail == F::tStore) {
            leaves = 3;
            lastHead = i + 3;
            store = b;
        } else {
            continue;
        }
        if (!leafOk(a->left) || !leafOk(a->right) || !leafOk(b->right) || (leaves == 4 && !leafOk(b->left))
            || (!store->tailLocal && (store->tailSlot < 0 || store->tailSlot >= M::StackSize)))
            continue;
        F::Statement& t = a->statement;
        const std::pair<const F::Operand*, const Variant*> leaf[4] = {
            {&a->left, &a->leftConst}, {&a->right, &a->rightConst},
            {leaves == 4 ? &b->left : &b->right, leaves == 4 ? &b->leftConst : &b->rightConst},
            {&b->right, &b->rightConst}};
        int kinds[4] = {};
        for (int k = 0; k < leaves; ++k) {
            const F::Operand& o = *leaf[k].first;
            F::Statement::Leaf& l = t.leaf[k];
            l.offset = o.offset;
            kinds[k] = o.source == F::sLocal ? kLeafLocal : o.source == F::sGlobal ? kLeafGlobal : kLeafConst;
            if (o.source == F::sConst) {
                const Variant& c = *leaf[k].second;
                const bool integer = c.vt() != varDouble;
                l.value = integer ? double(c.rawInt64()) : c.rawDouble();
                t.constInts |= integer ? 1u << k : 0u;
            }
        }
        t.storeSlot = store->tailSlot;
        t.storeLocal = store->tailLocal;
        t.last = table[lastHead];
        t.fallback = table[i]->Compute;
        // The debugger splits the statement where any of its records is patched.
        for (size_t c = i + 3; c <= lastHead; c += 3) {
            a->covered.push_back(table[c]);
            a->covered.insert(a->covered.end(), runs[c]->covered.begin(), runs[c]->covered.end());
        }
        t.compute = statementCompute(leaves, a->op, b->op, leaves == 4 ? store->op : inOperAdd);
        table[i]->Compute = statementFetch(leaves, kinds);
        i = lastHead;
    }

    // For loops with an Integer step whose body is one in-place run
    // x := x op y (Int64 add, subtract or multiply; y a slot or an Integer
    // constant) going back to the step: the step runs the loop itself.
    for (size_t i = 0; i < n; ++i) {
        F* f = runs[i];
        R* head = table[i];
        if (!f || f->tail != F::tForStep || head->OpCode != inPushInteger || !head->vPointer2)
            continue;
        R* body = static_cast<R*>(head->vPointer2);
        F* fb = runs[size_t(body->vIndex)];
        if (!fb || fb->tail != F::tStore || fb->onStack != 0
            || fb->left.source != (fb->tailLocal ? F::sLocal : F::sGlobal) || fb->left.offset != fb->tailSlot
            || !(fb->right.source == F::sLocal || fb->right.source == F::sGlobal
                 || (fb->right.source == F::sConst && fb->rightConst.vt() != varDouble))
            || (fb->op != inOperAdd && fb->op != inOperSub && fb->op != inOperMul)
            || body->Compute != specialisedHandler(*fb)
            || reinterpret_cast<R*>(reinterpret_cast<uintptr_t>(body->vPointer2) & ~uintptr_t(1)) != head)
            continue;
        const bool le = f->op == inOperLE;
        TGenericProc combined;
        switch (fb->op) {
        case inOperAdd:
            combined = le ? &H::hForAccumulate<inOperLE, inOperAdd> : &H::hForAccumulate<inOperGE, inOperAdd>;
            break;
        case inOperSub:
            combined = le ? &H::hForAccumulate<inOperLE, inOperSub> : &H::hForAccumulate<inOperGE, inOperSub>;
            break;
        default:
            combined = le ? &H::hForAccumulate<inOperLE, inOperMul> : &H::hForAccumulate<inOperGE, inOperMul>;
            break;
        }
        f->stepHandler = head->Compute;
        f->bodyHandler = body->Compute;
        head->Compute = combined;
    }
}
