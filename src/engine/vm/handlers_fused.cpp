// Fused expressions: binding joins common record sequences into one handler
// run (fewer dispatches in loops). The sequences:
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
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numbers.h"

#include <algorithm>
#include <array>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <bit>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

using H = TatMachineHandlers;
using M = TatVirtualMachine;
using R = TSimplifiedCode;
using F = TFusedExpr;

namespace {

// Tail kinds of the runs.
enum TailKind : int { kPush, kStore, kBranch };

// Longest chain of fused runs run from one record-loop pass.
constexpr int MaxChain = 8;

// The expression of a fused run's head.
inline const F& fusedOf(const R& r) { return *static_cast<const F*>(r.Binding()); }
// The string constant right operand of a run that has one (a TFusedMore).
inline const Variant& rightStringOf(const R& r) { return *static_cast<const TFusedMore&>(fusedOf(r)).rightString; }
// The program of a for-loop step or a region (a TFusedMore).
inline const TLoopHandlers* loopOf(const R& r) { return static_cast<const TFusedMore&>(fusedOf(r)).loop; }
[[gnu::noinline]] R* runHead(M& m, R& r) { return fusedOf(r).headHandler(m, r); }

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

[[gnu::always_inline]] inline bool isNumber(uint16_t vt) { return vt == varInteger || vt == varInt64 || vt == varDouble; }
[[gnu::always_inline]] inline bool isText(uint16_t vt) { return vt == varUString || vt == varString || vt == varOleStr; }

[[gnu::always_inline]] inline int64_t intOf(const Variant& v, uint16_t vt)
{
    return vt == varInteger ? int64_t(v.rawInt32()) : v.rawInt64();
}

[[gnu::always_inline]] inline double doubleOf(const Variant& v, uint16_t vt)
{
    return vt == varDouble ? v.rawDouble() : vt == varInteger ? double(v.rawInt32()) : double(v.rawInt64());
}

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
    return op == inPushVar || op == inPushGlobalVar || op == inPushInteger || op == inPushDouble
           || op == inPushString;
}

constexpr bool isArith(TInstruction op) { return op == inOperAdd || op == inOperSub || op == inOperMul || op == inOperSlash; }

// The operators on integers: div, mod and the bitwise ones.
constexpr bool isIntegerOp(TInstruction op)
{
    return op == inOperDiv || op == inOperMod || op == inOperAnd || op == inOperOr || op == inOperXor
           || op == inOperShl || op == inOperShr;
}

// Every two-operand operator a fused run takes.
inline bool isFusedOp(TInstruction op) { return isArith(op) || isCompareOp(op) || isIntegerOp(op); }

// The operators whose result a conditional jump may test in the same run.
constexpr bool testedByJump(TInstruction op) { return isCompareOp(op) || isIntegerOp(op); }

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

// --- Runs of one operator -----------------------------------------------------------

// Where a run's operands come from: its shape (the handler's) tells slots,
// constants and values on the stack apart; the head record holds the rest.
// vInteger1 has the left operand's slot in its low 16 bits and these flags;
// vSmallInt has the right operand's slot. A constant is the head's own
// (valueInt64) or, from the second of two pushes, the one copied into
// vSave2; a string constant (right of a comparison) is the run's own
// (TFusedExpr::rightConst). The stack operands lie at the top (the left one
// below). A store's slot is in vPointer.
enum Shape : int {
    kSlotSlot, kSlotInt, kSlotDouble, kSlotStr, kIntSlot, kDoubleSlot, kConstConst, kStackSlot, kStackInt,
    kStackDouble, kStackStr, kStackStack, kShapes
};
constexpr uint32_t kLeftLocal = 1u << 16;     // the left slot is a local (else a global)
constexpr uint32_t kLeftDouble = 1u << 17;    // the left constant is a Double (else an Int64)
constexpr uint32_t kRightLocal = 1u << 18;
constexpr uint32_t kRightDouble = 1u << 19;
constexpr uint32_t kJumpWhen = 1u << 20;      // a conditional jump jumps when the result is true
constexpr uint32_t kStoreLocal = 1u << 21;    // the store is into a local (else a global)
constexpr uint32_t kIndexConst = 1u << 22;        // an element run's first index is the head's constant
constexpr uint32_t kRightIndexConst = 1u << 23;   // its second index is the constant in vSave2
constexpr uint32_t kTwoIndexes = 1u << 24;        // it has two indexes
constexpr uint32_t kLoopTest = 1u << 25;          // a for loop's test: texts compare as numbers (plain records)
constexpr uint32_t kLent = 1u << 26;              // an element run's element is pushed as a reference (F::lent)
constexpr uint32_t kLentArith = 1u << 27;         // and it is read by + - * / (F::lentArith)

constexpr bool leftOnStack(int s) { return s >= kStackSlot; }
constexpr bool rightOnStack(int s) { return s == kStackStack; }
constexpr bool leftConst(int s) { return s == kIntSlot || s == kDoubleSlot || s == kConstConst; }
constexpr bool stringConst(int s) { return s == kSlotStr || s == kStackStr; }
constexpr bool rightConst(int s)
{
    return s == kSlotInt || s == kSlotDouble || s == kConstConst || s == kStackInt || s == kStackDouble
           || stringConst(s);
}
// The type of a constant operand where the shape tells it (0: the flags do).
constexpr uint16_t leftConstType(int s) { return s == kIntSlot ? varInt64 : s == kDoubleSlot ? varDouble : 0; }
constexpr uint16_t rightConstType(int s)
{
    return s == kSlotInt || s == kStackInt ? varInt64 : s == kSlotDouble || s == kStackDouble ? varDouble : 0;
}
constexpr bool doubleConstant(int s) { return s == kSlotDouble || s == kDoubleSlot || s == kStackDouble; }
constexpr int onStackOf(int shape) { return int(leftOnStack(shape)) + int(rightOnStack(shape)); }

// The value of a slot as its type and payload bits, a reference followed
// one step; false where the plain records are to run instead (a slot
// outside the stack, a reference to a reference).
template<bool Checked = true>
[[gnu::always_inline]] inline bool slotValue(const Variant* stack, int index, uint16_t& vt, uint64_t& bits)
{
    if (Checked && unsigned(index) >= unsigned(M::StackSize)) [[unlikely]]
        return false;
    const Variant* v = stack + index;
    vt = v->vt();
    if (vt & varByRef) [[unlikely]] {
        v = v->refTarget();
        vt = v->vt();
        if (vt & varByRef)
            return false;
    }
    bits = v->rawUInt64();
    return true;
}

[[gnu::always_inline]] inline bool intValue(uint16_t vt, uint64_t bits, int64_t& x)
{
    if (vt == varInt64)
        x = int64_t(bits);
    else if (vt == varInteger)
        x = int32_t(uint32_t(bits));
    else
        return false;
    return true;
}

[[gnu::always_inline]] inline bool doubleValue(uint16_t vt, uint64_t bits, double& x)
{
    int64_t i;
    if (vt == varDouble)
        x = std::bit_cast<double>(bits);
    else if (intValue(vt, bits, i))
        x = double(i);
    else
        return false;
    return true;
}

// Tested on the number itself (no move of it into an integer register on
// the way from the operation to its store).
[[gnu::always_inline]] inline bool isFiniteNumber(double v) { return __builtin_fabs(v) <= __DBL_MAX__; }

[[gnu::always_inline]] inline void narrowest(int64_t v, uint16_t& vt, uint64_t& bits)
{
    if (v == int64_t(int32_t(v))) {
        vt = varInteger;
        bits = uint32_t(int32_t(v));
    } else {
        vt = varInt64;
        bits = uint64_t(v);
    }
}

// Two strings compared by their UTF-16 units, as the plain handler orders
// them: short ones unit by unit here.
[[gnu::noinline]] int compareLongStrings(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

template<TInstruction Op>
[[gnu::always_inline]] inline bool compareStrings(const QString& a, const QString& b)
{
    const qsizetype na = a.size(), nb = b.size();
    if constexpr (Op == inOperEqual || Op == inOperNE) {
        // (the units are reached only for equal lengths)
        const bool equal = na == nb && std::memcmp(a.constData(), b.constData(), size_t(na) * sizeof(QChar)) == 0;
        return (Op == inOperEqual) == equal;
    } else {
        const QChar* x = a.constData();
        const QChar* y = b.constData();
        const qsizetype n = std::min(na, nb);
        if (n > 8)
            return compareValues<Op>(compareLongStrings(a, b), 0);
        for (qsizetype i = 0; i < n; ++i)
            if (x[i] != y[i])
                return compareValues<Op>(int(x[i].unicode()), int(y[i].unicode()));
        return compareValues<Op>(na, nb);
    }
}

// An integer operator's result on two numbers as its plain handler gives
// it; false where that raises (division by zero, overflow).
template<TInstruction Op>
[[gnu::always_inline]] inline bool integerResult(int64_t x, int64_t y, uint16_t& vt, uint64_t& bits)
{
    if constexpr (Op == inOperDiv || Op == inOperMod) {
        if (y == 0 || (y == -1 && x == INT64_MIN)) [[unlikely]]
            return false;
        narrowest(Op == inOperDiv ? fastvalue::quotient(x, y) : fastvalue::remainder(x, y), vt, bits);
    } else {
        uint32_t v;
        if constexpr (Op == inOperAnd) v = uint32_t(x) & uint32_t(y);
        else if constexpr (Op == inOperOr) v = uint32_t(x) | uint32_t(y);
        else if constexpr (Op == inOperXor) v = uint32_t(x) ^ uint32_t(y);
        else if constexpr (Op == inOperShl) v = uint32_t(uint64_t(x) << unsigned(y & 63));
        else v = uint32_t(uint64_t(x) >> unsigned(y & 63));
        vt = varInteger;
        bits = v;
    }
    return true;
}

// The operator's result on two values (type and payload bits) as its plain
// handler gives it: numbers (Integer, Int64, Double) and, for the integer
// operators, Booleans (-1 or 0). False where the plain handler takes its
// general path or raises.
template<TInstruction Op>
[[gnu::always_inline]] inline bool operate(uint16_t ta, uint64_t xa, uint16_t tb, uint64_t xb, uint16_t& vt,
                                           uint64_t& bits)
{
    int64_t x, y;
    double dx, dy;
    if constexpr (isIntegerOp(Op)) {
        // The numbers of the operands (a Double rounded, as the plain
        // handler rounds it).
        if (!intValue(ta, xa, x) && !integerOperand(ta, xa, x)) [[unlikely]]
            return false;
        if (!intValue(tb, xb, y) && !integerOperand(tb, xb, y)) [[unlikely]]
            return false;
        return integerResult<Op>(x, y, vt, bits);
    } else if constexpr (isCompareOp(Op)) {
        bool truth;
        if (intValue(ta, xa, x) && intValue(tb, xb, y))
            truth = compareValues<Op>(x, y);
        else if ((ta == varDouble || tb == varDouble) && doubleValue(ta, xa, dx) && doubleValue(tb, xb, dy))
            truth = compareValues<Op>(dx, dy);
        else if (const QString *sa, *sb; isText(ta) && isText(tb) && Variant::rawStringOf(xa, sa) && Variant::rawStringOf(xb, sb))
            truth = compareStrings<Op>(*sa, *sb);
        else
            return false;
        vt = varBoolean;
        bits = truth ? 1 : 0;
        return true;
    } else {
        if constexpr (Op != inOperSlash) {
            if (ta == varInt64 && tb == varInt64) [[likely]] {
                int64_t v;
                if (arithOverflows<Op>(int64_t(xa), int64_t(xb), v)) [[unlikely]]
                    return false;   // the general routine gives the Double result
                vt = varInt64;
                bits = uint64_t(v);
                return true;
            }
        }
        if (intValue(ta, xa, x) && intValue(tb, xb, y)) {
            if constexpr (Op == inOperSlash) {
                dx = double(x);
                dy = double(y);
            } else if (ta == varInteger && tb == varInteger) {
                narrowest(arith<Op>(x, y), vt, bits);   // no 64-bit overflow from 32-bit operands
                return true;
            } else {
                int64_t v;
                if (arithOverflows<Op>(x, y, v))
                    return false;
                vt = varInt64;
                bits = uint64_t(v);
                return true;
            }
        } else if (!((ta == varDouble || tb == varDouble) && doubleValue(ta, xa, dx) && doubleValue(tb, xb, dy))) {
            return false;   // (numbers of other kinds: the plain records' arithmetic takes them)
        }
        double v;
        if constexpr (Op == inOperSlash) {
            if (dy == 0)
                return false;
            v = dx / dy;
        } else {
            v = arith<Op>(dx, dy);
        }
        if (!isFiniteNumber(v)) [[unlikely]]
            return false;   // the general routine raises or keeps the infinity
        vt = varDouble;
        bits = std::bit_cast<uint64_t>(v);
        return true;
    }
}

} // namespace

namespace {
// The slot a run's push or store tail writes (the store's slot in
// vPointer, kStoreLocal for a local); nullptr where a store's slot is
// outside the stack in use.
template<int TailKind>
[[gnu::always_inline]] inline Variant* tailDestination(M& m, const R& r, int rest)
{
    if constexpr (TailKind == kPush)
        return H::slotsOf(m) + rest;
    const int index = (uint32_t(r.vInteger1) & kStoreLocal ? H::stackBase(m) : 0)
                      + int(reinterpret_cast<intptr_t>(r.vPointer));
    if (unsigned(index) >= unsigned(H::stackUsedOf(m))) [[unlikely]]
        return nullptr;
    return H::slotsOf(m) + index;
}
} // namespace

// A fused run: the operands from their sources, the operator, then the
// tail (push, store into a local or a global, conditional jump). Operands
// and results other than those operate() takes, a destination that owns a
// value, and debugging run the head record alone, so the plain records
// then give the results, errors and positions.
//
// hRun takes the most common operands at once: two Integer or Int64
// values (not through a reference) of + - *, a comparison or an integer
// operator; everything else is hRunMixed's.
template<TInstruction Op, int TailKind, int Shape>
R* H::hRun(M& m, R& r)
{
    if constexpr (stringConst(Shape) && isCompareOp(Op)) {
        // A string compared with a string constant: by their UTF-16 units.
        constexpr int onStack = onStackOf(Shape);
        const int top = m.FStackTop;
        if (m.FDebugFlags || top < onStack || top - onStack + 2 > m.FStackUsed) [[unlikely]]
            return hRunMixed<Op, TailKind, Shape>(m, r);
        Variant* const stack = m.FProcStack;
        Variant* a = stack + top - 1;
        const uint32_t flags = uint32_t(r.vInteger1);
        if constexpr (onStack == 0) {
            const int index = int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? m.FStackBase : 0);
            if (unsigned(index) >= unsigned(M::StackSize)) [[unlikely]]
                return hRunMixed<Op, TailKind, Shape>(m, r);
            a = stack + index;
        }
        const int rest = top - onStack;
        Variant* dst = TailKind == kBranch ? nullptr : tailDestination<TailKind>(m, r, rest);
        // (A for loop's test compares texts as numbers.)
        constexpr bool equality = Op == inOperEqual || Op == inOperNE;
        if (!a->isString() || a->textPending() || (!equality && (flags & kLoopTest))
            || (TailKind != kBranch && (!dst || (dst->managed() && !(onStack > 0 && dst == a))))) [[unlikely]]
            return hRunMixed<Op, TailKind, Shape>(m, r);
        // (A reference is no string: the general path follows it.)
        const bool truth = compareStrings<Op>(a->writtenString(), rightStringOf(r).writtenString());
        if constexpr (onStack > 0)
            a->clear();   // the operand's slot is popped
        if constexpr (TailKind == kBranch) {
            if constexpr (onStack > 0)
                m.FStackTop = rest;
            // A comparison's branch jumps when it is false.
            return truth ? goOn(m, r) : static_cast<R*>(r.vPointer);
        } else {
            dst->setPlain(varBoolean, truth ? 1 : 0);
            if constexpr (TailKind == kPush || onStack > 0)
                m.FStackTop = rest + (TailKind == kPush ? 1 : 0);
            return goOn(m, r);
        }
    } else if constexpr (((isArith(Op) && Op != inOperSlash) || isCompareOp(Op) || isIntegerOp(Op)) && !stringConst(Shape)) {
        constexpr int onStack = onStackOf(Shape);
        const int top = m.FStackTop;
        if (m.FDebugFlags || (onStack > 0 && top < onStack) || top - onStack + 2 > m.FStackUsed) [[unlikely]]
            return hRunMixed<Op, TailKind, Shape>(m, r);
        Variant* const stack = m.FProcStack;
        const int base = m.FStackBase;
        const uint32_t flags = uint32_t(r.vInteger1);
        // An Integer or Int64 slot's number; narrow is cleared for an Int64.
        bool narrow = true;
        auto integerOf = [&narrow](const Variant& v, int64_t& n) {
            if (v.vt() == varInt64) {
                n = v.rawInt64();
                narrow = false;
            } else if (v.vt() == varInteger) {
                n = v.rawInt32();
            } else {
                return false;
            }
            return true;
        };
        int64_t x, y;
        if constexpr (leftOnStack(Shape)) {
            if (!integerOf(stack[top - onStack], x)) [[unlikely]]
                return hRunMixed<Op, TailKind, Shape>(m, r);
        } else if constexpr (leftConst(Shape)) {
            if (leftConstType(Shape) == varDouble || (!leftConstType(Shape) && (flags & kLeftDouble))) [[unlikely]]
                return hRunMixed<Op, TailKind, Shape>(m, r);
            x = r.valueInt64;
            narrow = false;
        } else {
            const int index = int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? base : 0);
            if (unsigned(index) >= unsigned(M::StackSize) || !integerOf(stack[index], x)) [[unlikely]]
                return hRunMixed<Op, TailKind, Shape>(m, r);
        }
        if constexpr (rightOnStack(Shape)) {
            if (!integerOf(stack[top - 1], y)) [[unlikely]]
                return hRunMixed<Op, TailKind, Shape>(m, r);
        } else if constexpr (rightConst(Shape)) {
            if (rightConstType(Shape) == varDouble || (!rightConstType(Shape) && (flags & kRightDouble))) [[unlikely]]
                return hRunMixed<Op, TailKind, Shape>(m, r);
            y = onStack == 1 ? r.valueInt64 : int64_t(r.vSave2);
            narrow = false;
        } else {
            const int index = int(r.vSmallInt) + (flags & kRightLocal ? base : 0);
            if (unsigned(index) >= unsigned(M::StackSize) || !integerOf(stack[index], y)) [[unlikely]]
                return hRunMixed<Op, TailKind, Shape>(m, r);
        }
        const int rest = top - onStack;
        uint16_t vt;
        uint64_t bits;
        if constexpr (isCompareOp(Op)) {
            const bool truth = compareValues<Op>(x, y);
            if constexpr (TailKind == kBranch) {
                if constexpr (onStack > 0)
                    m.FStackTop = rest;
                return truth ? goOn(m, r) : static_cast<R*>(r.vPointer);
            }
            vt = varBoolean;
            bits = truth ? 1 : 0;
        } else if constexpr (isIntegerOp(Op)) {
            if (!integerResult<Op>(x, y, vt, bits)) [[unlikely]]
                return hRunMixed<Op, TailKind, Shape>(m, r);
            if constexpr (TailKind == kBranch) {
                if constexpr (onStack > 0)
                    m.FStackTop = rest;
                // A jump when the result is not 0, or when it is, as the flag says.
                return (bits != 0) == ((flags & kJumpWhen) != 0) ? static_cast<R*>(r.vPointer) : goOn(m, r);
            }
        } else {
            static_assert(TailKind != kBranch, "a jump tests comparisons and integer operators");
            // Two Integers: the narrowest type of the result (no 64-bit
            // overflow); else an Int64, or the general path on overflow.
            int64_t v;
            if (narrow) {
                narrowest(arith<Op>(x, y), vt, bits);
            } else {
                if (arithOverflows<Op>(x, y, v)) [[unlikely]]
                    return hRunMixed<Op, TailKind, Shape>(m, r);
                vt = varInt64;
                bits = uint64_t(v);
            }
        }
        Variant* dst = tailDestination<TailKind>(m, r, rest);
        if (!dst || dst->managed()) [[unlikely]]
            return hRunMixed<Op, TailKind, Shape>(m, r);
        dst->setPlain(vt, bits);
        if constexpr (TailKind == kPush || onStack > 0)
            m.FStackTop = rest + (TailKind == kPush ? 1 : 0);
        return goOn(m, r);
    } else {
        return hRunMixed<Op, TailKind, Shape>(m, r);
    }
}

namespace {
// A comparison of a text (at a, or at b) with an Integer, Int64 or Double,
// as the plain records compare them: the text's number (textNumberOf) and
// the number as Doubles; false for anything else and for a text that does
// not read as such a number.
template<TInstruction Op>
[[gnu::noinline]] bool textBesideNumber(const Variant* a, uint16_t ta, uint64_t xa, const Variant* b, uint16_t tb,
                                        uint64_t xb, uint64_t& bits)
{
    double x, y;
    if (a && isText(ta) && doubleValue(tb, xb, y)) {
        if (!textNumberOf(*a, x))
            return false;
    } else if (b && isText(tb) && doubleValue(ta, xa, x)) {
        if (!textNumberOf(*b, y))
            return false;
    } else {
        return false;
    }
    bits = compareValues<Op>(x, y) ? 1 : 0;
    return true;
}
} // namespace

template<TInstruction Op, int TailKind, int Shape>
[[gnu::noinline]] R* H::hRunMixed(M& m, R& r)
{
    if (m.FDebugFlags) [[unlikely]]
        return runHead(m, r);
    constexpr int onStack = onStackOf(Shape);
    const int top = m.FStackTop;
    // The plain records push the operands not yet on the stack (two values
    // in all): where that overflows, they run and raise it.
    if ((onStack > 0 && top < onStack) || top - onStack + 2 > m.FStackUsed) [[unlikely]]
        return runHead(m, r);
    Variant* const stack = m.FProcStack;
    const int base = m.FStackBase;
    const uint32_t flags = uint32_t(r.vInteger1);
    uint16_t ta, tb;
    uint64_t xa, xb;
    if constexpr (leftOnStack(Shape)) {
        if (!slotValue<false>(stack, top - onStack, ta, xa)) [[unlikely]]   // checked above
            return runHead(m, r);
    } else if constexpr (leftConst(Shape)) {
        ta = leftConstType(Shape) ? leftConstType(Shape) : uint16_t(flags & kLeftDouble ? varDouble : varInt64);
        xa = r.valueUInt64;
    } else if (!slotValue(stack, int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? base : 0), ta, xa)) [[unlikely]] {
        return runHead(m, r);
    }
    if constexpr (rightOnStack(Shape)) {
        if (!slotValue<false>(stack, top - 1, tb, xb)) [[unlikely]]
            return runHead(m, r);
    } else if constexpr (stringConst(Shape)) {
        const Variant& c = rightStringOf(r);
        tb = c.vt();
        xb = c.rawUInt64();
    } else if constexpr (rightConst(Shape)) {
        tb = rightConstType(Shape) ? rightConstType(Shape) : uint16_t(flags & kRightDouble ? varDouble : varInt64);
        xb = onStack == 1 ? r.valueUInt64 : uint64_t(r.vSave2);
    } else if (!slotValue(stack, int(r.vSmallInt) + (flags & kRightLocal ? base : 0), tb, xb)) [[unlikely]] {
        return runHead(m, r);
    }
    if constexpr (isCompareOp(Op))
        if ((flags & kLoopTest) && (isText(ta) || isText(tb))) [[unlikely]]
            return runHead(m, r);
    uint16_t vt;
    uint64_t bits;
    if (!operate<Op>(ta, xa, tb, xb, vt, bits)) [[unlikely]] {
        if constexpr (isCompareOp(Op)) {
            // A text beside a number compares as the number it reads as
            // (held with it, known with it, or its digits).
            auto place = [&](const Variant* v) { return v && v->isByRef() ? v->refTarget() : v; };
            const Variant* pa = nullptr;
            const Variant* pb = nullptr;
            if constexpr (leftOnStack(Shape))
                pa = stack + top - onStack;
            else if constexpr (!leftConst(Shape))
                pa = stack + int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? base : 0);
            if constexpr (rightOnStack(Shape))
                pb = stack + top - 1;
            else if constexpr (!stringConst(Shape) && !rightConst(Shape))
                pb = stack + int(r.vSmallInt) + (flags & kRightLocal ? base : 0);
            if (!textBesideNumber<Op>(place(pa), ta, xa, place(pb), tb, xb, bits))
                return runHead(m, r);
            vt = varBoolean;
        } else {
            return runHead(m, r);
        }
    }
    const int rest = top - onStack;   // the stack without the operands
    // The destination is checked before the operands go: one that owns
    // something (a store over a text) is the plain records', which read
    // the operands again.
    Variant* dst = nullptr;
    if constexpr (TailKind != kBranch) {
        dst = tailDestination<TailKind>(m, r, rest);
        const bool operandSlot = onStack > 0 && dst >= stack + rest && dst < stack + top;
        if (!dst || (dst->managed() && !operandSlot)) [[unlikely]]
            return runHead(m, r);
    }
    if constexpr (onStack > 0) {
        // Operands that own something (strings compared) go with their slots.
        if (stack[rest].managed() || (onStack == 2 && stack[rest + 1].managed())) [[unlikely]] {
            // (in line: a string with other holders, an element read, say,
            // only drops one)
            for (int i = 0; i < onStack; ++i)
                if (stack[rest + i].managed())
                    fastvalue::release(stack[rest + i]);
        }
    }
    if constexpr (TailKind == kBranch) {
        if constexpr (onStack > 0)
            m.FStackTop = rest;
        // A comparison jumps when it is false (binding complements the
        // comparison of a jump when true); an integer operator's result as
        // the flag says.
        const bool jumps = isCompareOp(Op) ? !(bits & 1) : (bits != 0) == ((flags & kJumpWhen) != 0);
        if (jumps)
            return static_cast<R*>(r.vPointer);
        return goOn(m, r);
    } else {
        dst->setPlain(vt, bits);
        if constexpr (TailKind == kPush || onStack > 0)
            m.FStackTop = rest + (TailKind == kPush ? 1 : 0);
        return goOn(m, r);
    }
}

namespace {

// The indexes and the array of an element run (see hElement): false where
// the plain records are to run instead.
struct ElementPlace {
    uint16_t t0, t1 = 0;
    uint64_t b0, b1 = 0;
    bool two;
    Variant* array;
};

[[gnu::always_inline]] inline bool elementPlace(M& m, const R& r, ElementPlace& p)
{
    Variant* const stack = H::slotsOf(m);
    const int base = H::stackBase(m);
    const uint32_t flags = uint32_t(r.vInteger1);
    if (flags & kIndexConst) {
        p.t0 = varInt64;
        p.b0 = r.valueUInt64;
    } else if (!slotValue(stack, int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? base : 0), p.t0, p.b0)) {
        return false;
    }
    p.two = (flags & kTwoIndexes) != 0;
    if (!p.two) {
    } else if (flags & kRightIndexConst) {
        p.t1 = varInt64;
        p.b1 = uint64_t(r.vSave2);
    } else if (!slotValue(stack, int(r.vSmallInt) + (flags & kRightLocal ? base : 0), p.t1, p.b1)) {
        return false;
    }
    const int a = (flags & kStoreLocal ? base : 0) + int(reinterpret_cast<intptr_t>(r.vPointer));
    if (unsigned(a) >= unsigned(M::StackSize))
        return false;
    p.array = stack + a;
    if (p.array->isByRef())
        p.array = p.array->refTarget();
    return true;
}

// The end of an element push of a value that owns something (or over one):
// a copy, or for a lent push a reference to the element.
[[gnu::noinline]] R* pushManaged(M& m, R& r, Variant& dst, const Variant& element)
{
    if ((uint32_t(r.vInteger1) & kLent) && !dst.managed()) {
        dst.setPlain(varByRef | varVariant, reinterpret_cast<uintptr_t>(&element));
        H::setStackTop(m, H::stackTopOf(m) + 1);
        return goOn(m, r);
    }
    // (A text, an element of a text array: its holder taken.)
    if (!dst.managed() && VariantAccess::isString(element)) [[likely]] {
        VariantAccess::addHolder(element);
        fastvalue::copyBits(dst, element);
        H::setStackTop(m, H::stackTopOf(m) + 1);
        return goOn(m, r);
    }
    fastvalue::copy(dst, element);
    H::setStackTop(m, H::stackTopOf(m) + 1);
    return goOn(m, r);
}

} // namespace

// An element push: the pushes of one or two indexes (each from a slot or a
// constant: the left and right operands of Shape, with kIndexConst,
// kRightIndexConst and kTwoIndexes) and the push of the element of a
// variable's array at them (vPointer the slot, kStoreLocal for a local).
// Anything arrayElement does not take, and debugging, run the head record
// alone. Lent (kLent, hElementLent): an element that owns something pushed
// as a reference to it.
template<bool Lent>
[[gnu::always_inline]] inline R* H::elementRun(M& m, R& r)
{
    if (m.FDebugFlags) [[unlikely]]
        return runHead(m, r);
    const int top = m.FStackTop;
    if (top + 2 > m.FStackUsed) [[unlikely]]   // the plain records push up to three values
        return runHead(m, r);
    ElementPlace p;
    if (!elementPlace(m, r, p)) [[unlikely]]
        return runHead(m, r);
    const ElementAt read = p.two ? arrayElement(*p.array, false, p.t0, p.b0, p.t1, p.b1)
                                 : arrayElement(*p.array, false, p.t0, p.b0);
    Variant& dst = m.FProcStack[top];
    if (!read.at) [[unlikely]] {
        if (p.two || !textCharacter(*p.array, p.t0, p.b0, dst))
            return runHead(m, r);
        m.FStackTop = top + 1;
        return goOn(m, r);
    }
    uint16_t vt;
    uint64_t bits;
    if (read.width) {
        vt = read.kind;
        bits = read.bits();
        if (dst.managed()) [[unlikely]] {
            Variant value;
            value.setPlain(vt, bits);
            return pushManaged(m, r, dst, value);   // (not lent: a copy)
        }
    } else {
        const Variant* element = read.variant();
        if (element->managed() || dst.managed()) [[unlikely]] {
            if (!Lent || dst.managed())
                return pushManaged(m, r, dst, *element);
            dst.setPlain(varByRef | varVariant, reinterpret_cast<uintptr_t>(element));
            m.FStackTop = top + 1;
            return goOn(m, r);
        }
        if constexpr (!Lent) {
            fastvalue::copyBits(dst, *element);
            m.FStackTop = top + 1;
            return goOn(m, r);
        }
        vt = element->vt();
        bits = element->rawUInt64();
    }
    if constexpr (Lent) {
        // An element of a typed array of a narrower kind goes to the
        // operator as the number it counts as there (widenedNumber): the
        // same results and result types, on the operators' plain paths. A
        // Boolean only for + - * / (a comparison with a text reads the
        // text as a Boolean). Not a Single: its error texts name it (a
        // Single past the range of Currency), where a Double would be named.
        constexpr uint32_t kWidened = 1u << varSmallint | 1u << varShortInt | 1u << varByte | 1u << varWord
                                      | 1u << varLongWord | 1u << varBoolean;
        if (read.kind != varVariant && vt < 32 && (kWidened >> vt & 1)
            && (vt != varBoolean || (uint32_t(r.vInteger1) & kLentArith)))
            widenedNumber(vt, bits);
    }
    dst.setPlain(vt, bits);
    m.FStackTop = top + 1;
    return goOn(m, r);
}

R* H::hElement(M& m, R& r) { return elementRun<false>(m, r); }
R* H::hElementLent(M& m, R& r) { return elementRun<true>(m, r); }

// An element store: the pushes of the indexes and the store of the value
// below them into the element, in place (see hElement).
R* H::hElementStore(M& m, R& r)
{
    if (m.FDebugFlags) [[unlikely]]
        return runHead(m, r);
    const int top = m.FStackTop;
    if (top < 1 || top + 2 > m.FStackUsed) [[unlikely]]
        return runHead(m, r);
    Variant& value = m.FProcStack[top - 1];
    ElementPlace p;
    if (value.isByRef() || !elementPlace(m, r, p)) [[unlikely]]
        return runHead(m, r);
    const ElementAt element = p.two ? arrayElement(*p.array, true, p.t0, p.b0, p.t1, p.b1)
                                    : arrayElement(*p.array, true, p.t0, p.b0);
    if (!element.at || !storeIntoElementAt(element, value)) [[unlikely]]
        return runHead(m, r);
    m.FStackTop = top - 1;
    return goOn(m, r);
}

// A string push that heads a run (whose data took its vPointer2), run on
// its own: the run's copy of the constant.
R* H::hPushRunString(M& m, R& r)
{
    push(m) = rightStringOf(r);
    return r.Next;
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

// A for loop whose body is integer work on variables and constants, as a
// program of register operations (see hForLoop). Each register holds a
// number and its type as the plain records would give it to a variant.
struct TLoopProgram : TLoopHandlers {
    enum Code : uint8_t {
        cAdd, cSub, cMul, cDiv, cMod,
        cDivConst, cModConst,         // by a constant of 32 bits other than 0 and -1
        cAnd, cOr, cXor, cShl, cShr,
        cEqual, cNE, cLess, cLE, cGreater, cGE,
        cNot,                         // d := not a (a Boolean: the number of a is 0)
        cMove,                        // d := a
        cJumpIfFalse, cJumpIfTrue,    // on the truth of a
        cTestIfFalse, cTestIfTrue,    // on a Boolean a, which stays
        cJump,
        cLeave,                       // out of the path: a jump out of the body
        cStepUp, cStepDown,           // the loop's step and test (to or downto)
        cElement,                     // d := element a of array b (an index into arrays); target: its reader
        cElementStore,                // element a of array d := b
        cLoopBack,                    // a jump back to an earlier statement (a loop inside the records)
        cHostConst,                   // d := the value of host constant a (an index into hostConsts)
        cSlash,                       // d := a / b (a Double)
        // + - * as the operands' types last met them (written by cAdd,
        // cSub, cMul where they meet numbers of other kinds): two Doubles'
        // bits, a Double's bits and a whole number (either side), a whole
        // Currency (see rtWholeCurrency) beside a whole number, two whole
        // numbers (Integers or Int64s, met where registers may hold other
        // kinds), a Date and a whole number (either side), Dates and
        // Doubles. Each tests its own types alone and goes back to the
        // general operation on any other.
        cAddDD, cAddDI, cAddID, cAddW, cAddII, cAddTI, cAddIT, cAddTD,
        cSubDD, cSubDI, cSubID, cSubW, cSubII, cSubTI, cSubIT, cSubTD,
        cMulDD, cMulDI, cMulID, cMulW, cMulII, cMulTI, cMulIT, cMulTD,
        // A comparison of two known texts (see rtTextOleStr) or of a known
        // text and an Integer or Int64, written by the comparison where it meets
        // them: tests those types alone and goes back to the general
        // comparison on any other.
        cEqualT, cNET, cLessT, cLET, cGreaterT, cGET,
        // An element store into an array of Singles (see cElementStore),
        // written by the element store where it meets one: a Double, an
        // Integer or an Int64 rounded to a float, without the tests of
        // other kinds; anything else goes back to the general store.
        cElementStoreSingle,
        // The same for an element read as a number (not by a move) from
        // an array of Singles: its Double.
        cElementSingle,
        // The same for an element of an array of Currencies (read by
        // anything): its register (see rtWholeCurrency).
        cElementCurrency,
    };
    // The general operation of a code (an arithmetic form's + - *).
    static constexpr Code generalCode(Code c)
    {
        return c < cAddDD ? c : c < cSubDD ? cAdd : c < cMulDD ? cSub : cMul;
    }
    struct Op {
        // (mutable: a run writes an arithmetic operation's form here)
        mutable Code code;
        uint8_t d = 0, a = 0, b = 0;
        uint16_t target = 0;   // a jump's op
        uint16_t resume = 0;   // the record (in resumeAt) the plain records go on from
    };
    struct Var {
        bool local;
        bool written;
        int32_t offset;
        // Written by a plain store, which replaces a reference in its slot
        // (a store through a reference writes what it refers to).
        bool storedPlain = false;
        // Read by comparisons alone and never written: a text it holds is
        // taken as a reference to it (rtTextRef).
        bool comparedOnly = false;
    };
    // A variable whose array the program reads or writes elements of (one
    // index each): never one of the registers.
    struct ArrayVar {
        bool local;
        int32_t offset;
    };
    static constexpr int MaxRegisters = 64;
    static constexpr size_t MaxArrays = 8;
    std::vector<Op> ops;
    std::vector<ArrayVar> arrays;
    // The records of the host constants the program reads (each the
    // getter's call that binding gave its value at once, hCallConstant):
    // their values are read when the operation runs, as that handler reads
    // them.
    std::vector<const R*> hostConsts;
    // Set when an element operation met a variable that holds no array (a
    // text read character by character), or an array whose elements are
    // all of a kind the registers do not hold (a typed array of
    // currencies, dates or texts, say): the program then gives way to the
    // plain records for good (see hRegion).
    mutable bool noArray = false;
    // After a turn of a loop whose variables the registers did not take (a
    // variable that holds a text, say), the next turns run the step's own
    // handler: the registers are tried again after 1 turn, then after 2,
    // 4 ... 64 while they still fail, so a loop whose variable keeps such a
    // value pays the try on few of its turns (see hForLoop); the same for
    // the runs of a region (see hRegion).
    mutable uint8_t waitTurns = 0;
    mutable uint8_t waitNext = 0;
    // What reads the value of an element operation (its target): only + - *
    // (the element then counts as the number it stands for there, see
    // widenedNumber), a comparison (the same, not for a Boolean), or
    // anything else.
    // kReadByMove: a move or an element store alone (a kind of "anything"):
    // a text element is then held as it stands (rtHeld) instead of leaving.
    enum ElementReader : uint16_t { kReadByAny, kReadByArith, kReadByCompare, kReadByInteger, kReadByMove };
    static constexpr bool readByAny(uint16_t reader) { return reader == kReadByAny || reader == kReadByMove; }
    // Read as a number: by + - * or an integer operator.
    static constexpr bool readByNumber(uint16_t reader) { return reader & 1; }
    static_assert(kReadByArith & kReadByInteger & 1 && !((kReadByAny | kReadByCompare | kReadByMove) & 1));
    // Bit i set for a variable register that only moves and element stores
    // read: a text it holds when the program begins is held as it stands.
    uint64_t heldVars = 0;
    size_t stepOp = 0;                     // where the program starts: the step
    std::vector<R*> resumeAt;              // [0]: the step (its own handler), [1]: the loop's end
    std::vector<Var> vars;                 // the first registers; the counter and the stop value first
    // (The sizes of vars, arrays and constants, read where each run loads
    // its registers.)
    uint8_t varCount = 0, arrayCount = 0, constantCount = 0;
    std::vector<int64_t> constants;        // the registers after them: Int64s and Doubles (their bits)
    std::vector<uint8_t> constantTypes;    // their register types
    // A Double among the constants: the operations test for numbers of
    // other kinds from the start (see runOperations).
    bool otherConstants = false;
    int64_t step = 0;
    int depth = 0;                         // the most values the plain records hold on the stack
    // A body of one operation x := x op y (+ - *, y not x) has turns of its
    // own (see accumulateTurns): its register loop holds x and the counter.
    bool accumulate = false;
    // Bit i set for a variable register that every path through the body
    // writes before it reads it: it may be Empty when the loop begins (a
    // variable the loop assigns first, a case's value).
    uint64_t mayStartEmpty = 0;
    // Both locals and globals among the variables: two of them may be one
    // slot (a global read in the main block), which the registers cannot be.
    bool mayAlias = false;
    // The lowest and highest offsets of the local and of the global
    // variables (arrays' included); an empty range where there are none.
    int64_t localLow = 0, localHigh = -1, globalLow = 0, globalHigh = -1;
    std::vector<uint8_t> written;          // the variables the program writes
};

namespace {

// The types a loop register holds: a number, or a variable still Empty (or
// Null, as a routine's locals begin) that each turn writes before it reads
// it (TLoopProgram::mayStartEmpty); a number of another kind that owns
// nothing (Double, Single, Currency, Date, Smallint...) is rtOther with its
// variant type, its payload bits as the variant's. Only + - *, the
// comparisons, moves and element stores take those; the other operations
// leave on them.
enum RegisterType : uint8_t { rtInteger = 0, rtInt64 = 1, rtBoolean = 2, rtEmpty = 3, rtNull = 4, rtOther = 0x80 };
constexpr uint8_t rtDouble = uint8_t(rtOther) | uint8_t(varDouble);
constexpr uint8_t rtSingle = uint8_t(rtOther) | uint8_t(varSingle);
constexpr uint8_t rtCurrency = uint8_t(rtOther) | uint8_t(varCurrency);
constexpr uint8_t rtDate = uint8_t(rtOther) | uint8_t(varDate);
// A Double or a Date, by one test (their types differ in the bit of 2 alone).
[[gnu::always_inline]] constexpr bool isDoubleOrDate(unsigned t) { return (t | 2) == rtDate; }
static_assert(isDoubleOrDate(rtDouble) && isDoubleOrDate(rtDate) && !isDoubleOrDate(rtCurrency)
              && !isDoubleOrDate(rtSingle) && !isDoubleOrDate(rtDouble - 2));
// The number a text element stands for, read by + - * or a comparison
// alone (never a variable's: see TLoopProgram::ElementReader): it counts
// as that number beside a number, and two such texts leave (they are
// joined and compared as texts).
constexpr uint8_t rtTextNumber = uint8_t(rtOther) | uint8_t(varOleStr);
// A text that is exactly the digits of a whole number (a text held as the
// number, Variant::setTextNumber, or a string known as those digits,
// Variant::exactTextNumber), a variable's or an element's, of each kind of
// text: its text is known without reading it, so it is moved, written back, and compared
// with another such text as that text, and counts as its number (the
// register's bits, a Double's) beside a number, as rtTextNumber does. (The
// bits of rtTextNumber and these, and of no other type: a text is
// (t & 0x8F) == 0x88, a known text (t & 0xCF) == 0xC8.) An element's text
// held as a decimal (Variant::setTextDecimal) with the run's separator and
// read by a comparison alone is one too: its text is its number's short
// decimal text, known as well (see compareTextRegisters).
constexpr uint8_t rtTextOleStr = 0xC8, rtTextString = 0xD8, rtTextUString = 0xE8;
[[gnu::always_inline]] constexpr bool isTextRegister(unsigned t) { return (t & 0x8F) == 0x88; }
// A text held as it stands, whatever its units (a name moved from one
// element to another, say): the register holds the address of a value
// that holds it, a variable's own (loaded from it) or one of the run's
// (HeldValues, a copy taken when it was read). Only moves, element stores
// and the write-back take it; every other operation leaves on it (its bits
// are rtOther's with an Empty's kind, which no operation takes).
constexpr uint8_t rtHeld = uint8_t(rtOther);
// A text of any units, as a pointer to the variant that holds its written
// string (never one held as a number): a variable the program only
// compares and never writes, or an element read by a comparison alone.
// Two such texts compare as texts; beside anything else it counts as the
// number it reads as (textNumberOf), as rtTextNumber does. Only the
// comparisons read it. (Neither a text register nor a known text, nor a
// variant type after rtOther is taken off.)
constexpr uint8_t rtTextRef = 0xFE;
[[gnu::always_inline]] inline bool isKnownText(unsigned t) { return (t & 0xCF) == 0xC8; }
// A Double or a text's number: a register that holds a Double's bits.
[[gnu::always_inline]] constexpr bool holdsDouble(unsigned t) { return t == rtDouble || isTextRegister(t); }
// Of each register type: kHoldsDouble where it holds a Double's bits,
// kTextRegister where it is a text register; two registers' classes
// joined by & tell both at once.
constexpr uint8_t kHoldsDouble = 1, kTextRegister = 2;
constexpr auto registerClasses = [] {
    std::array<uint8_t, 256> c{};
    for (unsigned t = 0; t < c.size(); ++t)
        c[t] = uint8_t((holdsDouble(t) ? kHoldsDouble : 0) | (isTextRegister(t) ? kTextRegister : 0));
    return c;
}();
// The same or an Integer or Int64 (which + - * beside a Double take as a
// Double).
[[gnu::always_inline]] inline bool holdsDoubleOrInteger(unsigned t) { return t <= rtInt64 || holdsDouble(t); }
static_assert((rtTextRef & 7) && !((rtTextOleStr | rtTextString | rtTextUString) & 7));
[[gnu::always_inline]] inline uint16_t textRegisterKind(unsigned t)
{
    return t == rtTextOleStr ? varOleStr : t == rtTextString ? varString : varUString;
}

// A Currency whose units are 0, read from an element, held as its whole
// number (up to 2^39 in size, not its scaled bits). + - * and comparisons
// of it and Integers, Int64s or another such Currency run on the numbers
// where the plain records' scaled sums and products are exact: the same
// results (see loopWholeArith). The integer operators take the number as it
// stands (its rounding is itself); any other operation takes the register
// as the Currency it stands for (wholeToValue). (Not rtOther, and the
// Boolean bit set: an integer path that does not know it leaves on it.)
constexpr uint8_t rtWholeCurrency = 0x26;
[[gnu::always_inline]] inline bool isWhole(unsigned t) { return t == rtWholeCurrency; }
// Of two registers, one whole and none of rtOther.
[[gnu::always_inline]] inline bool wholeAmong(unsigned tx, unsigned ty) { return ((tx | ty) & 0xA0) == 0x20; }
constexpr int64_t wholeCurrencyBound = int64_t(1) << 39;
// The variant type an element store gives a register's number (a whole
// Currency's is a Currency), 0 where the plain records store it (a text,
// an Empty, a Null, a value held as it stands).
[[gnu::always_inline]] constexpr uint16_t storedType(unsigned t)
{
    return t == rtInteger ? varInteger
           : t == rtInt64 ? varInt64
           : t == rtBoolean ? varBoolean
           : t == rtWholeCurrency ? varCurrency
           : (t & 0xCF) == 0xC8 ? 0   // (a known text, see isKnownText)
           : t & rtOther ? uint16_t(t & ~rtOther)
                         : 0;
}
constexpr auto storedTypes = [] {
    std::array<uint8_t, 256> a{};
    for (unsigned t = 0; t < a.size(); ++t)
        a[t] = uint8_t(storedType(t));
    return a;
}();
static_assert(storedTypes[rtWholeCurrency] == varCurrency && storedTypes[rtInt64] == varInt64
              && storedTypes[rtBoolean] == varBoolean && !storedTypes[rtHeld] && !storedTypes[rtTextOleStr]);
// A register a conditional jump leaves on: a number of another kind or a
// whole Currency (the types that have the bits of 0xA0 in common; the
// others are rtInteger to rtNull).
[[gnu::always_inline]] inline bool notTruth(unsigned t) { return t & 0xA0; }
static_assert(!((rtInteger | rtInt64 | rtBoolean | rtEmpty | rtNull) & 0xA0) && (rtWholeCurrency & 0xA0));
// (The sum is taken modulo 2^64: x may be any number, up to INT64_MAX.)
[[gnu::always_inline]] inline bool wholeIn(int64_t x, int64_t bound)
{
    return uint64_t(x) + uint64_t(bound) <= 2 * uint64_t(bound);
}
// The register of a Currency element (its scaled number c): a whole one
// within the bound as its number, any other as the Currency.
[[gnu::always_inline]] inline void currencyRegister(int64_t c, int64_t& v, uint8_t& t)
{
    // (10000 is 16 * 625: c >> 4 times the inverse of 625 modulo 2^64 is
    // c / 10000 where c is a multiple of 10000. A product n within the
    // bound is that quotient only then: n * 625 is then exact and equal
    // to c >> 4 modulo 2^64, so equal to it; with the low 4 bits of c
    // 0, c is n * 10000.)
    constexpr uint64_t inverse625 = 0xd288ce703afb7e91;
    static_assert(inverse625 * 625 == 1);
    const int64_t n = int64_t(uint64_t(c >> 4) * inverse625);
    if (!(c & 15) && wholeIn(n, wholeCurrencyBound)) {
        v = n;
        t = rtWholeCurrency;
    } else {
        v = c;
        t = rtCurrency;
    }
}
// A whole register as the register of the Currency it stands for (in place).
[[gnu::always_inline]] inline void wholeToValue(int64_t& x, uint8_t& t)
{
    x *= 10000;
    t = uint8_t(rtOther) | uint8_t(varCurrency);
}

// The count of decimal digits of the whole part of a number under 1E15 in
// size from the bits of its Double with the sign taken off (0 has one;
// within one power of two lies at most one power of ten): the count
// its exponent (its bit length) gives at least, one more where it reaches
// the next power of ten (the bits of two Doubles of one sign order as
// their numbers).
constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14,
                                  1e15, 1e16, 1e17, 1e18, 1e19};
constexpr auto powersOfTenBits = [] {
    std::array<uint64_t, 20> b{};
    for (size_t n = 0; n < b.size(); ++n)
        b[n] = std::bit_cast<uint64_t>(powersOfTen[n]);
    return b;
}();
constexpr auto digitsByExponent = [] {
    std::array<uint8_t, 2048> d{};
    for (int e = 0; e < 2048; ++e) {
        // (the digits of the least number of that exponent, 2^(e-1023);
        // a number under 1 is 0 here)
        uint8_t n = 1;
        if (e >= 1023 && e < 1023 + 64) {
            const double least = double(uint64_t(1) << (e - 1023));
            while (n < 19 && least >= powersOfTen[n])
                ++n;
        }
        d[size_t(e)] = n;
    }
    return d;
}();
[[gnu::always_inline]] inline int textDigits(uint64_t absBits)
{
    const int least = digitsByExponent[size_t(absBits >> 52)];
    return least + int(absBits >= powersOfTenBits[size_t(least)]);
}

// The known text register type of a text of variant type vt, 0 for any
// other type.
[[gnu::always_inline]] inline uint8_t knownTextType(uint16_t vt)
{
    return vt == varOleStr ? rtTextOleStr : vt == varString ? rtTextString : vt == varUString ? rtTextUString : 0;
}

// knownTextType of a text's variant type (varOleStr, varString or
// varUString) without the tests.
[[gnu::always_inline]] constexpr uint8_t heldTextType(uint16_t vt)
{
    return uint8_t(rtTextOleStr + 16 * ((vt >> 8) + ((vt >> 1) & 1)));
}
static_assert(heldTextType(varOleStr) == rtTextOleStr && heldTextType(varString) == rtTextString
              && heldTextType(varUString) == rtTextUString);

// The register of a value of variant type vt that is a text known exactly
// as the digits of a whole number (see rtTextOleStr); false for any other
// value (a string whose units are not known, or are other than those
// digits: a '+', a leading 0, "-0"; a value of another type).
[[gnu::always_inline]] inline bool knownTextRegister(const Variant& s, uint16_t vt, int64_t& v, uint8_t& t)
{
    // (the register and its type untouched otherwise: they may be the
    // destination's, which the plain records then take back)
    double d;
    const uint8_t type = knownTextType(vt);
    if (!type || !s.exactTextNumber(d))
        return false;
    v = std::bit_cast<int64_t>(d);
    t = type;
    return true;
}

// Two registers of known texts compared as their texts are (by their UTF-16
// units, see compareStrings): the digits of two numbers' whole parts, a '-'
// before those of a negative one, then for a decimal the separator (which
// comes before every digit, the one separator of the run) and its
// fraction's digits (no last 0). A '-' comes before every digit; two
// whole parts of one length compare as their numbers, and where they are
// equal the fractions decide as their numbers (no fraction first): the
// texts then order as the numbers (the bits of their Doubles, the sign
// taken off). Else the shorter whole part scaled to the longer's length
// (times a power of ten) first, and where it is the other's start, it
// comes first (an end or a separator before a digit). Each number has one
// text: equal texts, equal numbers (never -0).
template<TInstruction Op>
[[gnu::always_inline]] inline bool compareTextRegisters(int64_t x, int64_t y)
{
    if constexpr (Op == inOperEqual || Op == inOperNE) {
        // (the digits of a number are its own: equal texts, equal numbers;
        // a text's number is never -0)
        return (Op == inOperEqual) == (x == y);
    } else {
        if ((x ^ y) < 0) [[unlikely]]
            return compareValues<Op>(int(x >= 0), int(y >= 0));
        constexpr uint64_t magnitude = ~(uint64_t(1) << 63);
        const uint64_t ax = uint64_t(x) & magnitude, ay = uint64_t(y) & magnitude;
        const int na = textDigits(ax), nb = textDigits(ay);
        if (na == nb) [[likely]]
            return compareValues<Op>(ax, ay);
        // (whole parts of numbers under 1E15: a scaled one stays under 1E16)
        uint64_t ua = uint64_t(std::bit_cast<double>(ax)), ub = uint64_t(std::bit_cast<double>(ay));
        if (na < nb)
            ua *= uint64_t(powersOfTen[nb - na]);
        else
            ub *= uint64_t(powersOfTen[na - nb]);
        if (ua == ub)
            return compareValues<Op>(na, nb);
        return compareValues<Op>(ua, ub);
    }
}

// Two registers of known texts compared as their texts; a known text and
// an Integer or Int64 as their numbers (what loopCompare gives them); false
// for any other two. (First one test of the types joined by |, the bit of
// 1 taken off, which only those and a few others pass: a known text's bits
// of 0xCF are 0xC8's.)
template<TInstruction Op>
[[gnu::always_inline]] inline bool compareKnownText(int64_t x, unsigned tx, int64_t y, unsigned ty, int64_t& r)
{
    if (((tx | ty) & 0xCE) != 0xC8)
        return false;
    if (isKnownText(tx & ty) && !((tx ^ ty) & 1)) {   // (then neither has the bit of 1)
        r = compareTextRegisters<Op>(x, y);
        return true;
    }
    // (the other then a known text where its bit of 1 is clear)
    if (tx <= rtInt64 && !(ty & 1)) {
        r = compareValues<Op>(double(x), std::bit_cast<double>(y));
        return true;
    }
    if (ty <= rtInt64 && !(tx & 1)) {
        r = compareValues<Op>(std::bit_cast<double>(x), double(y));
        return true;
    }
    return false;
}

// The form of a comparison of two known texts or a known text and a whole
// number (TLoopProgram::cEqualT ...).
constexpr TLoopProgram::Code textComparisonForm(TInstruction op)
{
    using P = TLoopProgram;
    return op == inOperEqual ? P::cEqualT
           : op == inOperNE  ? P::cNET
           : op == inOperLess ? P::cLessT
           : op == inOperLE   ? P::cLET
           : op == inOperGreater ? P::cGreaterT
                                 : P::cGET;
}

// The register type of a value of variant type vt that owns nothing, or
// 0xFF where the registers do not hold it.
[[gnu::always_inline]] inline uint8_t registerTypeOf(uint16_t vt)
{
    switch (vt) {
    case varInteger: return rtInteger;
    case varInt64: return rtInt64;
    case varBoolean: return rtBoolean;
    case varSmallint: case varSingle: case varDouble: case varCurrency: case varDate: case varShortInt: case varByte:
    case varWord: case varLongWord:
        return uint8_t(rtOther | vt);
    default: return 0xFF;
    }
}

// A register that holds a number as its variant type and payload bits (a
// whole register as the Currency it stands for); false for a Boolean, an
// Empty or a Null.
[[gnu::always_inline]] inline bool registerValue(int64_t x, unsigned t, uint16_t& vt, uint64_t& bits)
{
    if (t == rtHeld) {
        return false;
    } else if (t & rtOther) {
        vt = uint16_t(t & ~rtOther);
        bits = uint64_t(x);
    } else if (t <= rtInt64) {
        vt = t == rtInteger ? varInteger : varInt64;
        bits = t == rtInteger ? uint64_t(uint32_t(x)) : uint64_t(x);
    } else if (isWhole(t)) {
        vt = varCurrency;
        bits = uint64_t(x * 10000);
    } else {
        return false;
    }
    return true;
}

// + - * with a number of another kind among numbers: the plain records'
// result (see otherKindsArith); false where those take another path (a
// result that is not finite, an overflow) and for a Boolean or an Empty.

// A Double, a text's number, a Single (which counts as a Double), an
// Integer or an Int64 register as a Double; false for any other.
[[gnu::always_inline]] inline bool loopReal(int64_t x, unsigned t, double& d)
{
    if (t == rtDouble || isTextRegister(t))
        d = std::bit_cast<double>(x);
    else if (t <= rtInt64)
        d = double(x);
    else if (t == rtSingle)
        d = std::bit_cast<float>(uint32_t(x));
    else
        return false;
    return true;
}

// The same, a Date too, for a comparison (which compares a Date beside any
// of those as its Double).
[[gnu::always_inline]] inline bool loopCompared(int64_t x, unsigned t, double& d)
{
    if (isDoubleOrDate(t) || isTextRegister(t))
        d = std::bit_cast<double>(x);
    else if (t <= rtInt64)
        d = double(x);
    else if (t == rtSingle)
        d = std::bit_cast<float>(uint32_t(x));
    else
        return false;
    return true;
}

// A whole-number register (Integer, Int64, or a narrower kind that counts
// as one of those, see widenedNumber) as its number, and whether it counts
// as an Integer; false for any other.
[[gnu::always_inline]] inline bool loopWhole(int64_t x, unsigned t, int64_t& w, bool& narrow)
{
    if (t <= rtInt64) {
        w = x;
        narrow = t == rtInteger;
        return true;
    }
    if (!(t & rtOther) || isTextRegister(t))
        return false;
    uint16_t vt = uint16_t(t & ~rtOther);
    uint64_t bits = uint64_t(x);
    if (vt == varSingle || !widenedNumber(vt, bits))
        return false;
    narrow = vt == varInteger;
    w = narrow ? int64_t(int32_t(uint32_t(bits))) : int64_t(bits);
    return true;
}

// A register beside a text's number as the Double the arithmetic gives it:
// a number of Integer, Int64, Double or a kind widened to those (false for
// a Boolean, Currency, Date, where the plain records go on).
[[gnu::always_inline]] inline bool besideText(int64_t x, unsigned t, double& d)
{
    if (isTextRegister(t) || t == rtDouble) {
        d = std::bit_cast<double>(x);
        return true;
    }
    if (t <= rtInt64) {
        d = double(x);
        return true;
    }
    if (!(t & rtOther))
        return false;
    uint16_t vt = uint16_t(t & ~rtOther);
    uint64_t bits = uint64_t(x);
    if (!widenedNumber(vt, bits))
        return false;
    d = vt == varInteger ? double(int32_t(uint32_t(bits))) : vt == varInt64 ? double(int64_t(bits)) : std::bit_cast<double>(bits);
    return true;
}

template<TInstruction Op>
[[gnu::noinline]] bool loopOtherArith(int64_t x, unsigned tx, int64_t y, unsigned ty, int64_t& v, uint8_t& t)
{
    if (isTextRegister(tx) || isTextRegister(ty)) {
        // (Two texts are joined by +; the others give a Double.)
        double a, b;
        if ((Op == inOperAdd && isTextRegister(tx) && isTextRegister(ty)) || !besideText(x, tx, a) || !besideText(y, ty, b))
            return false;
        const double r = Op == inOperAdd ? a + b : Op == inOperSub ? a - b : a * b;
        if (!std::isfinite(r))
            return false;
        v = std::bit_cast<int64_t>(r);
        t = rtDouble;
        return true;
    }
    uint16_t ta, tb, vt;
    uint64_t xa, xb, bits;
    if (!registerValue(x, tx, ta, xa) || !registerValue(y, ty, tb, xb)
        || !(datesAndCurrencies(Op, ta, xa, tb, xb, vt, bits) || otherKindsArith(Op, ta, xa, tb, xb, vt, bits)))
        return false;
    v = vt == varInteger ? int64_t(int32_t(uint32_t(bits))) : int64_t(bits);
    t = vt == varInteger ? uint8_t(rtInteger) : vt == varInt64 ? uint8_t(rtInt64) : uint8_t(rtOther | vt);
    return true;
}

// + - * of a Date or a Currency and a whole number (Integer, Int64 or a
// narrower kind), as the plain records give them (otherKindsArith): with a
// Date, the Doubles' sum and difference a Date, their product a Double;
// with a Currency, the sum and difference exact, the product through
// Doubles rounded back to the currency's scale. False for anything else and
// where those take another path (an overflow, a result not finite).
template<TInstruction Op>
[[gnu::always_inline]] inline bool loopDateOrCurrencyBesideWhole(int64_t x, unsigned tx, int64_t y, unsigned ty,
                                                                int64_t& v, uint8_t& t)
{
    const bool left = tx == rtDate || tx == rtCurrency;
    const unsigned kind = left ? tx : ty;
    int64_t w;
    bool narrow;
    if ((kind != rtDate && kind != rtCurrency) || !loopWhole(left ? y : x, left ? ty : tx, w, narrow))
        return false;
    const int64_t k = left ? x : y;
    if (kind == rtDate) {
        const double a = left ? std::bit_cast<double>(k) : double(w);
        const double b = left ? double(w) : std::bit_cast<double>(k);
        const double r = Op == inOperAdd ? a + b : Op == inOperSub ? a - b : a * b;
        if (!isFiniteNumber(r))
            return false;
        v = std::bit_cast<int64_t>(r);
        t = Op == inOperMul ? rtDouble : rtDate;
        return true;
    }
    int64_t r;
    if constexpr (Op == inOperMul) {
        // (A whole Currency times a whole number: each step of the Doubles'
        // product is exact while the scaled product stays under 2^53.)
        constexpr int64_t exact = int64_t(1) << 53;
        if (k % 10000 == 0 && !__builtin_mul_overflow(k, w, &r) && r < exact && r > -exact) {
        } else if (!fastvalue::roundedNumber(double(k) / 10000.0 * double(w) * 10000.0, r)) {
            return false;
        }
    } else {
        int64_t scaled;
        if (__builtin_mul_overflow(w, int64_t(10000), &scaled))
            return false;
        const int64_t a = left ? k : scaled, b = left ? scaled : k;
        if (Op == inOperAdd ? __builtin_add_overflow(a, b, &r) : __builtin_sub_overflow(a, b, &r))
            return false;
    }
    v = r;
    t = rtCurrency;
    return true;
}

// Of each register type, its class for loopWholeArith: 1 an Integer or
// an Int64, 2 a whole register, 8 any other.
constexpr auto wholeArithClasses = [] {
    std::array<uint8_t, 256> c{};
    c.fill(8);
    c[rtInteger] = c[rtInt64] = 1;
    c[rtWholeCurrency] = 2;
    return c;
}();

// + - * of a whole register (see rtWholeCurrency) and an Integer, an Int64
// or (not *) another whole register: a whole Currency where every number
// is within 2^39 in size (the scaled sum, and the product through Doubles,
// are then exact). False, nothing changed, for the others. (Only the result
// is tested: a whole register is within the bound (read within it, every
// result kept within it), so a whole number beside it whose sum or
// difference is within it is within twice the bound, and one whose product
// is within it is within it, or the whole register is 0 and the product 0
// either way.)
template<TInstruction Op>
[[gnu::always_inline]] inline bool loopWholeArith(int64_t x, unsigned tx, int64_t y, unsigned ty, int64_t& v, uint8_t& t)
{
    // (A Currency beside a whole number, or beside a Currency but for *:
    // the sum of the two classes 3, or 4 but for *.)
    const unsigned classes = wholeArithClasses[tx] + wholeArithClasses[ty];
    if (Op == inOperMul ? classes != 3 : classes - 3 > 1)
        return false;
    int64_t r;
    if (arithOverflows<Op>(x, y, r) || !wholeIn(r, wholeCurrencyBound))
        return false;
    v = r;
    t = rtWholeCurrency;
    return true;
}

// A comparison of a whole register and an Integer, Int64 or another whole
// register: the plain records compare a Currency and a whole number as
// Doubles, two Currencies exactly, exact for numbers up to 2^53 in size.
// False for the others.
template<TInstruction Op>
[[gnu::always_inline]] inline bool loopWholeCompare(int64_t x, unsigned tx, int64_t y, unsigned ty, int64_t& v)
{
    // (A whole register is within 2^39 and an Integer within 2^31: only an
    // Int64 is tested against the bound.)
    constexpr int64_t exact = int64_t(1) << 53;
    if (!(tx <= rtInt64 || tx == rtWholeCurrency) || !(ty <= rtInt64 || ty == rtWholeCurrency)
        || (tx == rtInt64 && !wholeIn(x, exact)) || (ty == rtInt64 && !wholeIn(y, exact)))
        return false;
    v = compareValues<Op>(x, y);
    return true;
}

// + - * with a Currency: beside a Currency or a whole number at once, the
// others through loopOtherArith.
template<TInstruction Op>
[[gnu::noinline]] bool loopCurrencyArith(int64_t x, unsigned tx, int64_t y, unsigned ty, int64_t& v, uint8_t& t)
{
    uint16_t vt;
    uint64_t bits;
    if (tx == ty && datesAndCurrencies(Op, varCurrency, uint64_t(x), varCurrency, uint64_t(y), vt, bits)) {
        v = int64_t(bits);
        t = rtCurrency;
        return true;
    }
    // A whole register beside the Currency as the Currency it stands for,
    // as registerValue gives it to loopOtherArith.
    if (isWhole(tx) | isWhole(ty)) {
        (isWhole(tx) ? x : y) *= 10000;
        if (datesAndCurrencies(Op, varCurrency, uint64_t(x), varCurrency, uint64_t(y), vt, bits)) {
            v = int64_t(bits);
            t = rtCurrency;
            return true;
        }
        tx = ty = rtCurrency;
    }
    // A Currency beside an Integer (+ -): as loopDateOrCurrencyBesideWhole
    // gives it, at once. (The other is an Integer where the two types
    // differ by the Currency's bits alone: rtInteger is 0.)
    if constexpr (Op != inOperMul) {
        if ((tx ^ ty) == rtCurrency) {
            const int64_t a = tx == rtInteger ? x * 10000 : x, b = ty == rtInteger ? y * 10000 : y;
            if (int64_t r; !(Op == inOperAdd ? __builtin_add_overflow(a, b, &r) : __builtin_sub_overflow(a, b, &r))) {
                v = r;
                t = rtCurrency;
                return true;
            }
        }
    }
    if (loopDateOrCurrencyBesideWhole<Op>(x, tx, y, ty, v, t))
        return true;
    return loopOtherArith<Op>(x, tx, y, ty, v, t);
}

// + - * on two registers: the narrowest type of two Integers, else an Int64,
// or the result of the plain records with a number of another kind (false
// on overflow and for a Boolean, where the plain records go on).
template<TInstruction Op, bool Other>
[[gnu::always_inline]] inline bool loopArith(int64_t x, unsigned tx, int64_t y, unsigned ty, int64_t& v, uint8_t& t)
{
    int64_t z;
    if ((tx | ty) == rtInteger) {
        z = arith<Op>(x, y);
        t = fastvalue::fitsInt32(z) ? rtInteger : rtInt64;
    } else if (!Other && ((tx | ty) & rtBoolean)) [[unlikely]] {
        return false;
    } else if (Other && ((tx | ty) & (rtBoolean | rtOther))) [[unlikely]] {
        // A Currency beside a Currency or a whole number at once, the
        // others beside it through loopOtherArith.
        if ((tx == rtCurrency) | (ty == rtCurrency))
            return loopCurrencyArith<Op>(x, tx, y, ty, v, t);
        // Doubles, texts' numbers (not two texts added: joined) and whole
        // numbers beside them at once.
        double a, b;
        if (loopReal(x, tx, a) && loopReal(y, ty, b) && (Op != inOperAdd || !isTextRegister(tx) || !isTextRegister(ty))) {
            const double r = Op == inOperAdd ? a + b : Op == inOperSub ? a - b : a * b;
            if (!std::isfinite(r))
                return false;
            v = std::bit_cast<int64_t>(r);
            t = rtDouble;
            return true;
        }
        // Dates among Doubles, at once.
        if (tx == rtDate || ty == rtDate) {
            uint16_t vt;
            uint64_t bits;
            if (datesAndCurrencies(Op, uint16_t(tx & ~rtOther), uint64_t(x), uint16_t(ty & ~rtOther), uint64_t(y), vt,
                                   bits)) {
                v = int64_t(bits);
                t = uint8_t(rtOther | vt);
                return true;
            }
            if (loopDateOrCurrencyBesideWhole<Op>(x, tx, y, ty, v, t))
                return true;
            return loopOtherArith<Op>(x, tx, y, ty, v, t);
        }
        // Narrower whole numbers as the Integers (or Int64s) they count as.
        int64_t wa, wb;
        bool na, nb;
        if (loopWhole(x, tx, wa, na) && loopWhole(y, ty, wb, nb)) {
            if (na && nb) {
                z = arith<Op>(wa, wb);
                t = fastvalue::fitsInt32(z) ? rtInteger : rtInt64;
            } else if (arithOverflows<Op>(wa, wb, z)) {
                return false;
            } else {
                t = rtInt64;
            }
            v = z;
            return true;
        }
        return loopOtherArith<Op>(x, tx, y, ty, v, t);   // (false for a Boolean or an Empty)
    } else if (arithOverflows<Op>(x, y, z)) [[unlikely]] {
        return false;
    } else {
        t = rtInt64;
    }
    v = z;
    return true;
}

// A comparison with a number of another kind among numbers, as the plain
// records compare (two currencies exactly, any other two as Doubles);
// false for a Boolean or an Empty.
template<TInstruction Op>
[[gnu::noinline]] bool loopOtherCompare(int64_t x, unsigned tx, int64_t y, unsigned ty, int64_t& v)
{
    // A Currency or a whole register (as the Currency it stands for: see
    // registerValue) beside another such (exactly) or a Double (as
    // Doubles), at once.
    const bool currencyX = tx == rtCurrency || isWhole(tx), currencyY = ty == rtCurrency || isWhole(ty);
    if (currencyX | currencyY) {
        const int64_t cx = isWhole(tx) ? x * 10000 : x, cy = isWhole(ty) ? y * 10000 : y;
        if (currencyX & currencyY) {
            v = compareValues<Op>(cx, cy);
            return true;
        }
        if (currencyX ? ty == rtDouble : tx == rtDouble) {
            const double a = currencyX ? double(cx) / 10000.0 : std::bit_cast<double>(x);
            const double b = currencyY ? double(cy) / 10000.0 : std::bit_cast<double>(y);
            v = compareValues<Op>(a, b);
            return true;
        }
    }
    uint16_t ta, tb;
    uint64_t xa, xb;
    if (isTextRegister(tx) || isTextRegister(ty)) {
        // A text's number beside another number: as Doubles. Two texts
        // compare as texts: here two whose texts are known.
        if (isTextRegister(tx) && isTextRegister(ty)) {
            if (!isKnownText(tx) || !isKnownText(ty))
                return false;
            v = compareTextRegisters<Op>(x, y);
            return true;
        }
        // (beside a Currency as beside a Double, above)
        if (currencyX | currencyY) {
            const double a = currencyX ? double(isWhole(tx) ? x * 10000 : x) / 10000.0 : std::bit_cast<double>(x);
            const double b = currencyY ? double(isWhole(ty) ? y * 10000 : y) / 10000.0 : std::bit_cast<double>(y);
            v = compareValues<Op>(a, b);
            return true;
        }
        (isTextRegister(tx) ? tx : ty) = rtDouble;
    }
    if (!registerValue(x, tx, ta, xa) || !registerValue(y, ty, tb, xb))
        return false;
    if (ta == varCurrency && tb == varCurrency) {
        v = compareValues<Op>(int64_t(xa), int64_t(xb));
        return true;
    }
    auto real = [](uint16_t t, uint64_t bits) {
        widenedNumber(t, bits);
        return t == varInteger ? double(int32_t(uint32_t(bits)))
               : t == varInt64 ? double(int64_t(bits))
               : t == varCurrency ? double(int64_t(bits)) / 10000.0
                                  : std::bit_cast<double>(bits);   // Double, Date
    };
    v = compareValues<Op>(real(ta, xa), real(tb, xb));
    return true;
}

template<TInstruction Op>
inline bool loopCompare(int64_t x, unsigned tx, int64_t y, unsigned ty, int64_t& v);

// A comparison out of line, its result through a value of its own (the
// caller's result then stays in a register).
[[gnu::always_inline]] inline bool outOfLine(bool (*compare)(int64_t, unsigned, int64_t, unsigned, int64_t&), int64_t x,
                                             unsigned tx, int64_t y, unsigned ty, int64_t& v)
{
    int64_t w;
    const bool done = compare(x, tx, y, ty, w);
    v = w;
    return done;
}

// The register a text taken as a reference (rtTextRef) counts as beside
// another register: a known text (see rtTextOleStr) where the text is a
// whole number's digits or a decimal's short text with the run's
// separator, else the number it reads as (rtTextNumber); false where it
// reads as none. What a decimal reading finds is noted with the text
// (Variant::noteTextDecimal): the next comparison of that string, a
// constant assigned again say, reads the note instead of the text.
[[gnu::noinline]] bool textRefRegister(const Variant& s, int64_t& r, unsigned& rt)
{
    const char16_t separator = settingsDecimalSeparator.unicode();
    double d;
    bool exact;
    if (!s.notedTextDecimal(separator, d, exact)) {
        if (!textNumberOf(s, d))
            return false;
        double whole;
        if (s.knownTextNumber(whole)) {
            exact = s.exactTextNumber(whole);
        } else {
            char16_t units[24];
            const QString& text = s.writtenString();
            const int n = rtl::ExactShortDecimal(d) ? rtl::ShortDecimalText(d, separator, units) : 0;
            exact = n && text.size() == n
                    && std::memcmp(text.constData(), units, size_t(n) * sizeof(char16_t)) == 0;
            s.noteTextDecimal(d, separator, exact);
        }
    }
    r = std::bit_cast<int64_t>(d);
    rt = exact ? knownTextType(s.vt()) : rtTextNumber;
    return true;
}

// A comparison with a text taken as a reference (rtTextRef): two such texts
// by their units as the plain records compare texts; one beside another
// register as a known text or the number it reads as (textRefRegister;
// false where it reads as none: the plain records then raise or compare it
// as they do).
template<TInstruction Op>
[[gnu::noinline]] bool loopTextRefCompare(int64_t x, unsigned tx, int64_t y, unsigned ty, int64_t& v)
{
    if (tx == rtTextRef && ty == rtTextRef) {
        const QString *a, *b;
        if (!Variant::rawStringOf(reinterpret_cast<const Variant*>(x)->rawUInt64(), a)
            || !Variant::rawStringOf(reinterpret_cast<const Variant*>(y)->rawUInt64(), b)) [[unlikely]]
            return false;
        v = compareStrings<Op>(*a, *b);
        return true;
    }
    int64_t& r = tx == rtTextRef ? x : y;
    unsigned& rt = tx == rtTextRef ? tx : ty;
    if (!textRefRegister(*reinterpret_cast<const Variant*>(r), r, rt))
        return false;
    // (two known texts at once, as loopOtherCompare compares them)
    if (isKnownText(tx) && isKnownText(ty)) {
        v = compareTextRegisters<Op>(x, y);
        return true;
    }
    return loopCompare<Op>(x, tx, y, ty, v);
}

// A comparison with a number of another kind among numbers: two
// currencies, Doubles, Singles, dates and texts' numbers (not two texts)
// as Doubles, whole numbers of any width at once; the others through
// loopOtherCompare. (A text taken as a reference through loopTextRefCompare.)
template<TInstruction Op>
[[gnu::always_inline]] inline bool loopCompare(int64_t x, unsigned tx, int64_t y, unsigned ty, int64_t& v)
{
    // (Two texts whose texts are known never come here: the comparison
    // takes them first.)
    if ((tx == rtTextRef) | (ty == rtTextRef)) [[unlikely]]
        return outOfLine(loopTextRefCompare<Op>, x, tx, y, ty, v);
    double a, b;
    if (loopReal(x, tx, a) && loopReal(y, ty, b) && (!isTextRegister(tx) || !isTextRegister(ty))) {
        v = compareValues<Op>(a, b);
        return true;
    }
    if (tx == rtCurrency && ty == rtCurrency) {
        v = compareValues<Op>(x, y);
        return true;
    }
    // (Dates beside Doubles and whole numbers.)
    if (loopCompared(x, tx, a) && loopCompared(y, ty, b) && (!isTextRegister(tx) || !isTextRegister(ty))) {
        v = compareValues<Op>(a, b);
        return true;
    }
    int64_t wa, wb;
    bool na, nb;
    if (loopWhole(x, tx, wa, na) && loopWhole(y, ty, wb, nb)) {
        v = compareValues<Op>(wa, wb);
        return true;
    }
    return outOfLine(loopOtherCompare<Op>, x, tx, y, ty, v);
}

// The type of + - * of two Doubles or Dates (datesAndCurrencies): a sum
// with a Date a Date, a difference with one Date a Date (of two a
// Double), a product a Double.
template<TInstruction Op>
[[gnu::always_inline]] inline uint8_t dateAmongDoubles(unsigned ta, unsigned tb)
{
    static_assert((rtDate ^ rtDouble) == 2);
    return uint8_t(Op == inOperMul ? rtDouble : rtDouble | ((Op == inOperAdd ? ta | tb : ta ^ tb) & 2));
}

// + - * of two Doubles.
template<TInstruction Op>
[[gnu::always_inline]] inline double loopDoubleArith(double x, double y)
{
    return Op == inOperAdd ? x + y : Op == inOperSub ? x - y : x * y;
}

// A Double rounded as fastvalue::roundedNumber rounds it, a whole one (the
// common case: a number of digits kept in a Double) at once.
[[gnu::always_inline]] inline bool loopRounded(double d, int64_t& n)
{
#if defined(__x86_64__)
    // (The truncation of a number beyond 64 bits or not a number is
    // INT64_MIN, which is d only where d is -2^63, itself whole.)
    const int64_t w = _mm_cvttsd_si64(_mm_set_sd(d));
    if (double(w) == d) [[likely]] {
        n = w;
        return true;
    }
#endif
    return fastvalue::roundedNumber(d, n);
}

// A Currency (its scaled number c) rounded to the nearest whole number,
// halves to even, in integers: for |c| under 2^43 the same number as the
// plain records' rounding of the Double c / 10000 (that quotient is then
// within 2^-23 of the exact one, and an exact one that is no half is at
// least 1/10000 from the nearest half).
constexpr int64_t currencyExactBound = int64_t(1) << 43;
[[gnu::always_inline]] inline int64_t wholeCurrency(int64_t c)
{
    int64_t q = c / 10000;
    const int64_t rest = c % 10000;
    if (rest > 5000 || (rest == 5000 && (q & 1)))
        ++q;
    else if (rest < -5000 || (rest == -5000 && (q & 1)))
        --q;
    return q;
}

// A Currency (its scaled number c) rounded to a whole number as the plain
// records round it: the Double c / 10000 rounded as roundedNumber rounds
// it. That Double is always under 2^50 in size, so it needs none of the
// range tests.
[[gnu::always_inline]] inline int64_t currencyRounded(int64_t c)
{
    const double d = double(c) / 10000.0;
#if defined(__x86_64__)
    const double big = std::copysign(4503599627370496.0, d);   // (-0 is taken as 0 either way)
    double r = d + big;
    asm("" : "+x"(r));   // (not folded back into d)
    return int64_t(r - big);
#else
    int64_t n;
    fastvalue::roundedNumber(d, n);
    return n;
#endif
}

// The number an integer operator takes of a register (True is -1).
[[gnu::always_inline]] inline int64_t loopNumber(int64_t x, unsigned t) { return t == rtBoolean ? -int64_t(x != 0) : x; }

// The same of any register (see integerOperand): a number of another kind
// or a text's number rounded as the plain records round it; false where
// they go on (an Empty, a Null, a rounding that raises).
[[gnu::noinline]] bool loopOtherInteger(int64_t x, unsigned t, int64_t& n)
{
    if (t == rtTextNumber)
        return fastvalue::roundedNumber(std::bit_cast<double>(x), n);
    if (t == rtCurrency) {
        n = currencyRounded(x);
        return true;
    }
    if (!(t & rtOther) || isKnownText(t))   // (a variable's text: the plain records take it)
        return false;
    return integerOperand(uint16_t(t & ~rtOther), uint64_t(x), n);
}

// The Double a real quotient takes of a register: a number of any kind
// (True as -1, a Currency unscaled) or a text's number; false for an
// Empty or a Null.
[[gnu::always_inline]] inline bool loopQuotientOperand(int64_t x, unsigned t, double& d)
{
    if (isWhole(t)) {   // (a Currency as its number)
        d = double(x);
        return true;
    }
    if (t == rtDouble || t == rtTextNumber || t == rtDate) {
        d = std::bit_cast<double>(x);
        return true;
    }
    if (t <= rtInt64) {
        d = double(x);
        return true;
    }
    if (t == rtBoolean) {
        d = x ? -1.0 : 0.0;
        return true;
    }
    if (t == rtSingle) {
        d = std::bit_cast<float>(uint32_t(x));
        return true;
    }
    if (t == rtCurrency) {
        d = double(x) / 10000.0;
        return true;
    }
    int64_t w;
    bool narrow;
    if (!loopWhole(x, t, w, narrow))
        return false;
    d = double(w);
    return true;
}

// The number an integer operator takes of a register (Other: it may hold a
// number of another kind, a Double at once, the others out of line);
// false where the plain records go on.
template<bool Other>
[[gnu::always_inline]] inline bool loopInteger(int64_t x, unsigned t, int64_t& n)
{
    if (!Other || !(t & rtOther)) [[likely]] {
        n = loopNumber(x, t);
        return true;
    }
    if (t == rtDouble)
        return loopRounded(std::bit_cast<double>(x), n);
    if (t == rtCurrency && x < currencyExactBound && x > -currencyExactBound) {
        n = wholeCurrency(x);
        return true;
    }
    if (t == rtDate)   // (rounded as a Double)
        return loopRounded(std::bit_cast<double>(x), n);
    // (the number through one of its own: the caller's then stays in a
    // register)
    int64_t w;
    const bool done = loopOtherInteger(x, t, w);
    n = w;
    return done;
}

} // namespace

int compareExactTexts(double a, double b)
{
    const int64_t x = std::bit_cast<int64_t>(a), y = std::bit_cast<int64_t>(b);
    return compareTextRegisters<inOperLess>(x, y) ? -1 : compareTextRegisters<inOperLess>(y, x) ? 1 : 0;
}

namespace {

// The turns of a loop whose body is x := x op y (TLoopProgram::accumulate)
// with x an Int64: the counter and x stay in machine registers, y is the
// counter (YCounter) or a value the loop does not change. Ends as the
// program does: the loop's end (1), the step's own handler on its overflow
// (0), the body's statement on the update's overflow. (Out of line: the
// loop then keeps both values in registers with no moves between them.)
template<bool Up, TInstruction Op, bool YCounter>
[[gnu::noinline]] size_t accumulateTurns(int64_t step, int64_t stop, int64_t& counter, int64_t& x, int64_t y, size_t overflow)
{
    int64_t cv = counter, xv = x;
    size_t resume;
    for (;;) {
        int64_t nc;
        if (__builtin_add_overflow(step, cv, &nc)) [[unlikely]] {
            resume = 0;
            break;
        }
        cv = nc;
        if (Up ? cv > stop : cv < stop) {
            resume = 1;
            break;
        }
        int64_t nx;
        if (arithOverflows<Op>(xv, YCounter ? cv : y, nx)) [[unlikely]] {
            resume = overflow;
            break;
        }
        xv = nx;
    }
    counter = cv;
    x = xv;
    return resume;
}

template<bool Up>
size_t accumulate(const TLoopProgram& p, int64_t* v)
{
    const TLoopProgram::Op& o = p.ops[0];
    const int64_t step = p.step, stop = v[1];
    const bool yCounter = o.b == 0;
    switch (TLoopProgram::generalCode(o.code)) {
    case TLoopProgram::cAdd:
        return yCounter ? accumulateTurns<Up, inOperAdd, true>(step, stop, v[0], v[o.d], 0, o.resume)
                        : accumulateTurns<Up, inOperAdd, false>(step, stop, v[0], v[o.d], v[o.b], o.resume);
    case TLoopProgram::cSub:
        return yCounter ? accumulateTurns<Up, inOperSub, true>(step, stop, v[0], v[o.d], 0, o.resume)
                        : accumulateTurns<Up, inOperSub, false>(step, stop, v[0], v[o.d], v[o.b], o.resume);
    default:
        return yCounter ? accumulateTurns<Up, inOperMul, true>(step, stop, v[0], v[o.d], 0, o.resume)
                        : accumulateTurns<Up, inOperMul, false>(step, stop, v[0], v[o.d], v[o.b], o.resume);
    }
}

} // namespace

namespace {

// The values a run holds for its rtHeld registers, one for each register,
// made when first written and released when the run ends.
class HeldValues {
public:
    HeldValues() = default;
    HeldValues(const HeldValues&) = delete;
    HeldValues& operator=(const HeldValues&) = delete;
    ~HeldValues()
    {
        if (used) [[unlikely]]
            release();
    }
    // Register r holds a copy of value (which may be its own held value).
    [[gnu::noinline]] int64_t hold(unsigned r, const Variant& value)
    {
        Variant* const s = slot(r);
        if (s != &value) {
            // (value is another holder's: letting go of the old value
            // frees nothing it holds)
            if (used >> r & 1) {
                fastvalue::release(*s);
            } else {
                new (s) Variant();
                used |= uint64_t(1) << r;
            }
            fastvalue::copy(*s, value);
        }
        return int64_t(reinterpret_cast<intptr_t>(s));
    }

private:
    Variant* slot(unsigned r) { return reinterpret_cast<Variant*>(storage) + r; }
    [[gnu::noinline]] void release()
    {
        for (uint64_t u = used; u; u &= u - 1)
            slot(unsigned(__builtin_ctzll(u)))->~Variant();
    }
    uint64_t used = 0;
    alignas(Variant) unsigned char storage[TLoopProgram::MaxRegisters * sizeof(Variant)];
};

// The whole number a text holds where an Integer register or a Double's
// (bits) is stored into it (as numberIntoText writes them: -0 as 0);
// false for the others (a Double that is not whole, or from 1E15 on).
[[gnu::always_inline]] inline bool heldWholeOf(uint8_t t, uint64_t bits, double& whole)
{
    if (t == rtInteger) {
        whole = int32_t(uint32_t(bits));
        return true;
    }
    if (t != rtDouble)
        return false;
    const double real = std::bit_cast<double>(bits);
    if (!(std::fabs(real) < 1e15))
        return false;
    whole = double(int64_t(real));
    return whole == real;
}

// The number of a text held as a decimal (Variant::textHeldAsDecimal) as a
// Double's bits, the flags of the run's decimal separator
// (Variant::decimalFlags) read when first needed into flags (nothing the
// operations call changes it). (Out of line: the element read keeps
// nothing across the call.)
[[gnu::noinline]] bool textHeldAsDecimalFirst(const Variant& e, char16_t& flags, int64_t& bits);
[[gnu::noinline]] bool textHeldAsDecimal(const Variant& e, char16_t& flags, int64_t& bits)
{
    // (The first reading apart: this stays a leaf.)
    if (!flags) [[unlikely]]
        return textHeldAsDecimalFirst(e, flags, bits);
    double d;
    if (!e.textHeldAsDecimalWith(uint8_t(flags), d))
        return false;
    bits = std::bit_cast<int64_t>(d);
    return true;
}

bool textHeldAsDecimalFirst(const Variant& e, char16_t& flags, int64_t& bits)
{
    flags = Variant::decimalFlags(rtl::formatSettings().decimalSeparator.unicode());
    return flags && textHeldAsDecimal(e, flags, bits);
}

[[gnu::always_inline]] inline const Variant& heldValue(int64_t x) { return *reinterpret_cast<const Variant*>(intptr_t(x)); }

// A variable's value that is no Integer or Int64 into its register: a
// Boolean, a number of another kind that owns nothing (rtOther), an Empty
// or Null one the program writes before it reads it, or the value a
// reference (a var parameter) refers to, or a text as it stands where
// mayHold (not through a reference); false for any other.
// Gives the variant the register stands for (the one referred to), or
// nullptr.
[[gnu::noinline]] Variant* loadOtherRegister(const TLoopProgram::Var& var, bool mayStartEmpty, bool mayHold, Variant* s,
                                             int64_t& v, uint8_t& t)
{
    const bool referred = s->isByRef();
    if (referred) {
        if (var.storedPlain)
            return nullptr;
        s = s->refTarget();
    }
    const uint16_t vt = s->vt();
    const uint64_t bits = s->rawUInt64();
    if (vt == varInteger) {
        v = int32_t(uint32_t(bits));
        t = rtInteger;
    } else if (vt == varInt64) {
        v = int64_t(bits);
        t = rtInt64;
    } else if (vt == varBoolean) {
        v = int64_t(bits & 0xFF);
        t = rtBoolean;
    } else if ((vt == varEmpty || vt == varNull) && mayStartEmpty) {
        v = 0;
        t = vt == varEmpty ? rtEmpty : rtNull;
    } else if (const uint8_t type = registerTypeOf(vt); type & rtOther && type != 0xFF) {
        v = int64_t(bits);
        t = type;
    } else if (mayHold && !referred && s->isString()) {
        v = int64_t(reinterpret_cast<intptr_t>(s));
        t = rtHeld;
    } else if (knownTextRegister(*s, vt, v, t)) {
    } else if (var.comparedOnly && s->isString() && !s->textPending()) {
        v = int64_t(reinterpret_cast<uintptr_t>(s));
        t = rtTextRef;
    } else {
        return nullptr;
    }
    return s;
}

// The variables of a register program read into registers (their places
// kept for the write back), other set where one is a number of another
// kind (rtOther); false where one is not a value the program takes (a
// string, a reference to a reference, a slot outside the stack, or two
// registers on one variable).
[[gnu::always_inline]] inline bool loadRegisters(M& m, const TLoopProgram& p, int64_t* v, uint8_t* t, Variant** places,
                                                Variant** arrays, bool& other)
{
    const int used = H::stackUsedOf(m);
    const int64_t base = H::stackBase(m);
    // (The slots of every variable inside the stack's used part, tested
    // once on the bounds of their offsets.)
    if (H::stackTopOf(m) + p.depth > used || base + p.localLow < 0 || base + p.localHigh >= used
        || p.globalLow < 0 || p.globalHigh >= used) [[unlikely]]
        return false;
    const size_t nv = p.varCount;
    Variant* const stack = H::slotsOf(m);
    Variant* const frame = stack + base;
    // (The program's fields read once: the stores of types below may alias
    // anything.)
    const TLoopProgram::Var* const vars = p.vars.data();
    const TLoopProgram::ArrayVar* const arrayVars = p.arrays.data();
    const uint64_t mayStartEmpty = p.mayStartEmpty;
    // A local may be the slot of a global only where the ranges of their
    // slots meet (a global read in the main block).
    const bool mayAlias = p.mayAlias && base + p.localLow <= p.globalHigh && base + p.localHigh >= p.globalLow;
    // The variables of the arrays, a reference followed (each element
    // operation looks at what they hold when it runs).
    for (size_t i = 0, na = p.arrayCount; i < na; ++i) {
        Variant* s = (arrayVars[i].local ? frame : stack) + arrayVars[i].offset;
        if (s->isByRef()) [[unlikely]] {
            s = s->refTarget();
            if (s->isByRef())
                return false;
        }
        arrays[i] = s;
    }
    bool referred = false;   // a variable reached through a reference (a var parameter)
    for (size_t i = 0; i < nv; ++i) {
        Variant* const s = (vars[i].local ? frame : stack) + vars[i].offset;
        const uint16_t vt = s->vt();
        const uint64_t bits = s->rawUInt64();
        places[i] = s;
        if (vt == varInteger) [[likely]] {
            v[i] = int32_t(uint32_t(bits));
            t[i] = rtInteger;
        } else if (vt == varInt64) {
            v[i] = int64_t(bits);
            t[i] = rtInt64;
        } else {
            Variant* const held = loadOtherRegister(vars[i], mayStartEmpty >> i & 1, p.heldVars >> i & 1, s, v[i], t[i]);
            if (!held)
                return false;
            if (t[i] & rtOther) [[unlikely]]
                other = true;
            referred |= held != s;
            places[i] = held;
        }
    }
    if (mayAlias || referred) [[unlikely]]
        for (size_t i = 1; i < nv; ++i)
            for (size_t k = 0; k < i; ++k)
                if (places[k] == places[i])
                    return false;
    // (A few constants: copied one by one, not by calls to copy and fill.)
    const int64_t* constants = p.constants.data();
    const uint8_t* types = p.constantTypes.data();
    other |= p.otherConstants;
    for (size_t k = 0, nc = p.constantCount; k < nc; ++k) {
        int64_t c = constants[k];
        uint8_t type = types[k];
        asm("" : "+r"(c), "+r"(type));
        v[nv + k] = c;
        t[nv + k] = type;
    }
    return true;
}

// The variables the program writes, back from their registers.
[[gnu::always_inline]] inline void storeRegisters(const TLoopProgram& p, const int64_t* v, const uint8_t* t,
                                                  Variant* const* places)
{
    for (const uint8_t i : p.written) {
        switch (t[i]) {
        case rtInteger: places[i]->setPlain(varInteger, uint32_t(v[i])); break;
        case rtInt64: places[i]->setPlain(varInt64, uint64_t(v[i])); break;
        case rtBoolean: places[i]->setPlain(varBoolean, uint64_t(v[i])); break;
        case rtNull: places[i]->setPlain(varNull, 0); break;
        case rtEmpty: places[i]->setPlain(varEmpty, 0); break;
        case rtWholeCurrency: places[i]->setPlain(varCurrency, uint64_t(v[i] * 10000)); break;
        case rtTextOleStr:
        case rtTextString:
        case rtTextUString: places[i]->setTextNumber(textRegisterKind(t[i]), std::bit_cast<double>(v[i])); break;
        case rtHeld:
            if (&heldValue(v[i]) != places[i])
                *places[i] = heldValue(v[i]);
            break;
        default: places[i]->setPlain(uint16_t(t[i] & ~rtOther), uint64_t(v[i])); break;   // (rtOther)
        }
    }
}

// Runs the program's operations from o until it leaves them (an operation
// meets what it does not take, a jump leaves the records, a region's end)
// or, for a loop, its test ends the loop; returns where the plain records
// go on (an index into resumeAt).
// Other: registers may hold numbers of other kinds (rtOther); without it
// they hold none (their variables held none) and an element operation that
// meets one hands the run over to runOperations<true> at that operation,
// so the integer operations test no more than their own types.
template<bool Other>
size_t runOperations(const TLoopProgram& p, int64_t* v, uint8_t* t, Variant* const* arrays, HeldValues& h,
                     const TLoopProgram::Op* o)
{
    const TLoopProgram::Op* const ops = p.ops.data();
    // Each operation goes on to the next with a jump of its own (the
    // branch predictor then sees where each one tends to go). (Where the
    // registers hold no other kinds, two whole numbers' forms are the
    // general operations, which then test no more.)
    static const void* const at[] = {
        &&add, &&sub, &&mul, &&div, &&mod, &&divConst, &&modConst, &&and_, &&or_, &&xor_, &&shl, &&shr,
        &&equal, &&ne, &&less, &&le, &&greater, &&ge, &&not_, &&move, &&jumpIfFalse, &&jumpIfTrue, &&testIfFalse,
        &&testIfTrue, &&jump, &&leave, &&stepUp, &&stepDown, &&element, &&elementStore, &&loopBack, &&hostConst,
        &&slash, &&addDD, &&addDI, &&addID, &&addW, Other ? &&addII : &&add, Other ? &&addTI : &&add,
        Other ? &&addIT : &&add, Other ? &&addTD : &&add, &&subDD, &&subDI, &&subID, &&subW, Other ? &&subII : &&sub,
        Other ? &&subTI : &&sub, Other ? &&subIT : &&sub, Other ? &&subTD : &&sub, &&mulDD, &&mulDI, &&mulID, &&mulW,
        Other ? &&mulII : &&mul, Other ? &&mulTI : &&mul, Other ? &&mulIT : &&mul, Other ? &&mulTD : &&mul,
        Other ? &&equalT : &&equal, Other ? &&neT : &&ne, Other ? &&lessT : &&less, Other ? &&leT : &&le,
        Other ? &&greaterT : &&greater, Other ? &&geT : &&ge, Other ? &&elementStoreSingle : &&elementStore,
        Other ? &&elementSingle : &&element, Other ? &&elementCurrency : &&element};
    static_assert(std::size(at) == TLoopProgram::cElementCurrency + 1);
    // Turns of loops inside the records before the plain records take them
    // over (nothing can set a debug flag while they run: they call nothing).
    uint32_t turns = 1u << 30;
    // The flags of a text held as a decimal with the run's separator, read
    // when one is first met (see textHeldAsDecimal).
    char16_t decimalFlags = 0;
    // An operation whose conversion raises (an element store of a Date out
    // of range into a text, say) leaves before it changes anything: the
    // registers are then written back, and the plain records run the
    // statement and raise its error at its place.
    try {
#define LOOP_NEXT goto *at[o->code]
#define LOOP_ON                                                                                                      \
    ++o;                                                                                                               \
    LOOP_NEXT
    LOOP_NEXT;
    // (Doubles and texts' numbers, the registers that hold a Double's bits,
    // and Integers and Int64s beside them, after two whole numbers: what loopArith gives
    // them, with fewer tests. Two texts are joined by +: loopArith leaves
    // on them. A Date beside a whole number the same, the sum and
    // difference a Date: loopDateOrCurrencyBesideWhole.)
#define LOOP_ARITH(L, OP, F)                                                                                         \
    L:                                                                                                                 \
        if (Other && (t[o->a] | t[o->b]) != rtInteger && holdsDouble(t[o->a]) && holdsDouble(t[o->b])                \
            && (OP != inOperAdd || (t[o->a] & t[o->b] & 0x8F) != 0x88)) {                                              \
            o->code = TLoopProgram::F##DD;                                                                             \
            const double r = loopDoubleArith<OP>(std::bit_cast<double>(v[o->a]), std::bit_cast<double>(v[o->b]));     \
            if (!std::isfinite(r)) [[unlikely]]                                                                        \
                goto leave;                                                                                            \
            v[o->d] = std::bit_cast<int64_t>(r);                                                                       \
            t[o->d] = rtDouble;                                                                                        \
            LOOP_ON;                                                                                                   \
        }                                                                                                              \
        if (Other && (t[o->a] | t[o->b]) > rtInt64 && holdsDoubleOrInteger(t[o->a])                                 \
            && holdsDoubleOrInteger(t[o->b]) && (OP != inOperAdd || (t[o->a] & t[o->b] & 0x8F) != 0x88)) {             \
            o->code = t[o->a] <= rtInt64 ? TLoopProgram::F##ID : TLoopProgram::F##DI;                                  \
            const double x = t[o->a] <= rtInt64 ? double(v[o->a]) : std::bit_cast<double>(v[o->a]);                   \
            const double y = t[o->b] <= rtInt64 ? double(v[o->b]) : std::bit_cast<double>(v[o->b]);                   \
            const double r = loopDoubleArith<OP>(x, y);                                                                \
            if (!std::isfinite(r)) [[unlikely]]                                                                        \
                goto leave;                                                                                            \
            v[o->d] = std::bit_cast<int64_t>(r);                                                                       \
            t[o->d] = rtDouble;                                                                                        \
            LOOP_ON;                                                                                                   \
        }                                                                                                              \
        if (Other && ((t[o->a] == rtDate && t[o->b] <= rtInt64) || (t[o->a] <= rtInt64 && t[o->b] == rtDate))) {      \
            o->code = t[o->a] == rtDate ? TLoopProgram::F##TI : TLoopProgram::F##IT;                                   \
            const double x = t[o->a] == rtDate ? std::bit_cast<double>(v[o->a]) : double(v[o->a]);                     \
            const double y = t[o->b] == rtDate ? std::bit_cast<double>(v[o->b]) : double(v[o->b]);                     \
            const double r = loopDoubleArith<OP>(x, y);                                                                \
            if (!std::isfinite(r)) [[unlikely]]                                                                        \
                goto leave;                                                                                            \
            v[o->d] = std::bit_cast<int64_t>(r);                                                                       \
            t[o->d] = OP == inOperMul ? rtDouble : rtDate;                                                             \
            LOOP_ON;                                                                                                   \
        }                                                                                                              \
        if (Other && isDoubleOrDate(t[o->a]) && isDoubleOrDate(t[o->b])) {                                             \
            o->code = TLoopProgram::F##TD;                                                                             \
            goto L##TD;                                                                                                \
        }                                                                                                              \
        if (Other && wholeAmong(t[o->a], t[o->b])) {                                                                   \
            if (loopWholeArith<OP>(v[o->a], t[o->a], v[o->b], t[o->b], v[o->d], t[o->d])) {                          \
                o->code = TLoopProgram::F##W;                                                                          \
                LOOP_ON;                                                                                               \
            }                                                                                                          \
            if (isWhole(t[o->a]))                                                                                      \
                wholeToValue(v[o->a], t[o->a]);                                                                        \
            if (isWhole(t[o->b]))                                                                                      \
                wholeToValue(v[o->b], t[o->b]);                                                                        \
        }                                                                                                              \
        if (Other && (t[o->a] | t[o->b]) <= rtInt64)                                                                  \
            o->code = TLoopProgram::F##II;                                                                             \
        if (!loopArith<OP, Other>(v[o->a], t[o->a], v[o->b], t[o->b], v[o->d], t[o->d])) [[unlikely]]                        \
            goto leave;                                                                                                \
        LOOP_ON;
    LOOP_ARITH(add, inOperAdd, cAdd)
    LOOP_ARITH(sub, inOperSub, cSub)
    LOOP_ARITH(mul, inOperMul, cMul)
    // The forms (see TLoopProgram::cAddDD): what the general operation
    // gives those types, with the tests of those types alone.
    // (An assembler comment of each form's name, no code: the compiler
    // then keeps the forms' ends apart, each with its own jump to the next
    // operation, instead of one end they all jump to.)
#if defined(__x86_64__)
#define LOOP_APART(L) asm volatile("# " #L)
#else
#define LOOP_APART(L)
#endif
#define LOOP_DOUBLES(L, OP, TEST, X, Y, GENERAL) LOOP_REALS(L, OP, TEST, X, Y, rtDouble, GENERAL)
#define LOOP_REALS(L, OP, TEST, X, Y, TYPE, GENERAL)                                                                 \
    L:                                                                                                                 \
        if constexpr (Other) {                                                                                         \
            const unsigned ta = t[o->a], tb = t[o->b];                                                                 \
            if (TEST) {                                                                                                \
                const double r = loopDoubleArith<OP>(X, Y);                                                            \
                if (!std::isfinite(r)) [[unlikely]]                                                                    \
                    goto leave;                                                                                        \
                v[o->d] = std::bit_cast<int64_t>(r);                                                                   \
                t[o->d] = (TYPE);                                                                                      \
                LOOP_APART(L);                                                                                         \
                LOOP_ON;                                                                                               \
            }                                                                                                          \
        }                                                                                                              \
        goto GENERAL;
#define LOOP_FORMS(OP, F, GENERAL)                                                                                   \
    LOOP_DOUBLES(F##DD, OP,                                                                                           \
                 (registerClasses[ta] & registerClasses[tb] & (OP == inOperAdd ? kHoldsDouble | kTextRegister : kHoldsDouble)) \
                     == kHoldsDouble,                                                                                  \
                 std::bit_cast<double>(v[o->a]), std::bit_cast<double>(v[o->b]), GENERAL)                              \
    LOOP_DOUBLES(F##DI, OP, (registerClasses[ta] & kHoldsDouble) && tb <= rtInt64, std::bit_cast<double>(v[o->a]),    \
                 double(v[o->b]), GENERAL)                                                                             \
    LOOP_DOUBLES(F##ID, OP, ta <= rtInt64 && (registerClasses[tb] & kHoldsDouble), double(v[o->a]),                    \
                 std::bit_cast<double>(v[o->b]), GENERAL)                                                              \
    LOOP_REALS(F##TI, OP, ta == rtDate && tb <= rtInt64, std::bit_cast<double>(v[o->a]), double(v[o->b]),             \
               OP == inOperMul ? rtDouble : rtDate, GENERAL)                                                           \
    LOOP_REALS(F##IT, OP, ta <= rtInt64 && tb == rtDate, double(v[o->a]), std::bit_cast<double>(v[o->b]),             \
               OP == inOperMul ? rtDouble : rtDate, GENERAL)                                                           \
    LOOP_REALS(F##TD, OP, isDoubleOrDate(ta) && isDoubleOrDate(tb), std::bit_cast<double>(v[o->a]),                    \
               std::bit_cast<double>(v[o->b]), dateAmongDoubles<OP>(ta, tb), GENERAL)                                  \
    F##W:                                                                                                              \
        if (Other && loopWholeArith<OP>(v[o->a], t[o->a], v[o->b], t[o->b], v[o->d], t[o->d])) {                    \
            LOOP_ON;                                                                                                   \
        }                                                                                                              \
        goto GENERAL;                                                                                                  \
    F##II:   /* (taken only where registers may hold other kinds, see at) */                                          \
        if (Other && (t[o->a] | t[o->b]) <= rtInt64) {                                                                \
            if (!loopArith<OP, false>(v[o->a], t[o->a], v[o->b], t[o->b], v[o->d], t[o->d])) [[unlikely]]            \
                goto leave;                                                                                            \
            LOOP_ON;                                                                                                   \
        }                                                                                                              \
        goto GENERAL;
    LOOP_FORMS(inOperAdd, add, add)
    LOOP_FORMS(inOperSub, sub, sub)
    LOOP_FORMS(inOperMul, mul, mul)
#undef LOOP_FORMS
#undef LOOP_DOUBLES
#undef LOOP_REALS
#undef LOOP_APART
#undef LOOP_ARITH
#define LOOP_DIVIDE(L, F)                                                                                            \
    L: {                                                                                                               \
        int64_t x, y;                                                                                                  \
        if (!loopInteger<Other>(v[o->a], t[o->a], x) || !loopInteger<Other>(v[o->b], t[o->b], y)) [[unlikely]]         \
            goto leave;                                                                                                \
        if (y == 0 || (y == -1 && x == INT64_MIN)) [[unlikely]]                                                        \
            goto leave;                                                                                                \
        const int64_t q = fastvalue::F(x, y);                                                                          \
        v[o->d] = q;                                                                                                   \
        t[o->d] = fastvalue::fitsInt32(q) ? rtInteger : rtInt64;                                                       \
        LOOP_ON;                                                                                                       \
    }
    LOOP_DIVIDE(div, quotient)
    LOOP_DIVIDE(mod, remainder)
#undef LOOP_DIVIDE
    // By a constant of 32 bits other than 0 and -1: no test of it, and a
    // 32-bit division of a 32-bit dividend (the quotient and remainder
    // then fit in 32 bits).
divConst: {
    int64_t x;
    if (!loopInteger<Other>(v[o->a], t[o->a], x)) [[unlikely]]
        goto leave;
    const int64_t y = v[o->b];
    const bool narrow = fastvalue::fitsInt32(x);
    const int64_t q = narrow ? int64_t(int32_t(x) / int32_t(y)) : x / y;
    v[o->d] = q;
    t[o->d] = narrow || fastvalue::fitsInt32(q) ? rtInteger : rtInt64;
    LOOP_ON;
}
modConst: {
    int64_t x;
    if (!loopInteger<Other>(v[o->a], t[o->a], x)) [[unlikely]]
        goto leave;
    const int64_t y = v[o->b];
    v[o->d] = fastvalue::fitsInt32(x) ? int64_t(int32_t(x) % int32_t(y)) : x % y;
    t[o->d] = rtInteger;
    LOOP_ON;
}
#define LOOP_BITS(L, EXPR)                                                                                           \
    L: {                                                                                                               \
        int64_t x, y;                                                                                                  \
        if (!loopInteger<Other>(v[o->a], t[o->a], x) || !loopInteger<Other>(v[o->b], t[o->b], y)) [[unlikely]]         \
            goto leave;                                                                                                \
        v[o->d] = int32_t(EXPR);                                                                                       \
        t[o->d] = rtInteger;                                                                                           \
        LOOP_ON;                                                                                                       \
    }
    LOOP_BITS(and_, uint32_t(x) & uint32_t(y))
    LOOP_BITS(or_, uint32_t(x) | uint32_t(y))
    LOOP_BITS(xor_, uint32_t(x) ^ uint32_t(y))
    LOOP_BITS(shl, uint32_t(uint64_t(x) << unsigned(y & 63)))
    LOOP_BITS(shr, uint32_t(uint64_t(x) >> unsigned(y & 63)))
#undef LOOP_BITS
#define LOOP_COMPARE(L, OP)                                                                                          \
    L: {                                                                                                               \
        int64_t r;                                                                                                     \
        if ((t[o->a] | t[o->b]) & (Other ? rtBoolean | rtOther : rtBoolean)) [[unlikely]] {                            \
            /* (whole registers first: none of rtOther among them, so no text) */                                    \
            if (Other && wholeAmong(t[o->a], t[o->b])) {                                                               \
                if (loopWholeCompare<OP>(v[o->a], t[o->a], v[o->b], t[o->b], r)) {                                     \
                    v[o->d] = r;                                                                                       \
                    t[o->d] = rtBoolean;                                                                               \
                    LOOP_ON;                                                                                           \
                }                                                                                                      \
                if (isWhole(t[o->a]))                                                                                  \
                    wholeToValue(v[o->a], t[o->a]);                                                                    \
                if (isWhole(t[o->b]))                                                                                  \
                    wholeToValue(v[o->b], t[o->b]);                                                                    \
            }                                                                                                          \
            /* (two known texts, or one and a whole number) */                                                        \
            if (Other && compareKnownText<OP>(v[o->a], t[o->a], v[o->b], t[o->b], r)) {                                \
                o->code = textComparisonForm(OP);                                                                      \
                v[o->d] = r;                                                                                           \
                t[o->d] = rtBoolean;                                                                                   \
                LOOP_ON;                                                                                               \
            }                                                                                                          \
            if (!Other || !loopCompare<OP>(v[o->a], t[o->a], v[o->b], t[o->b], r))                                      \
                goto leave;                                                                                            \
        } else {                                                                                                       \
            r = compareValues<OP>(v[o->a], v[o->b]);                                                                   \
        }                                                                                                              \
        v[o->d] = r;                                                                                                   \
        t[o->d] = rtBoolean;                                                                                           \
        LOOP_ON;                                                                                                       \
    }
    LOOP_COMPARE(equal, inOperEqual)
    LOOP_COMPARE(ne, inOperNE)
    LOOP_COMPARE(less, inOperLess)
    LOOP_COMPARE(le, inOperLE)
    LOOP_COMPARE(greater, inOperGreater)
    LOOP_COMPARE(ge, inOperGE)
#undef LOOP_COMPARE
    // The forms of two known texts or one and a whole number (see
    // TLoopProgram::cEqualT; not reached without the tests of other kinds,
    // see at).
#define LOOP_TEXTS(L, OP, GENERAL)                                                                                   \
    L:                                                                                                                 \
        if constexpr (Other) {                                                                                         \
            int64_t r;                                                                                                 \
            if (compareKnownText<OP>(v[o->a], t[o->a], v[o->b], t[o->b], r)) {                                         \
                v[o->d] = r;                                                                                           \
                t[o->d] = rtBoolean;                                                                                   \
                LOOP_ON;                                                                                               \
            }                                                                                                          \
        }                                                                                                              \
        goto GENERAL;
    LOOP_TEXTS(equalT, inOperEqual, equal)
    LOOP_TEXTS(neT, inOperNE, ne)
    LOOP_TEXTS(lessT, inOperLess, less)
    LOOP_TEXTS(leT, inOperLE, le)
    LOOP_TEXTS(greaterT, inOperGreater, greater)
    LOOP_TEXTS(geT, inOperGE, ge)
#undef LOOP_TEXTS
not_: {
    int64_t x;
    if (!loopInteger<Other>(v[o->a], t[o->a], x)) [[unlikely]]
        goto leave;
    v[o->d] = x == 0;
    t[o->d] = rtBoolean;
    LOOP_ON;
}
move:
    if (Other && t[o->a] == rtHeld) [[unlikely]]
        v[o->d] = h.hold(o->d, heldValue(v[o->a]));   // (a copy of its own: the source may change)
    else
        v[o->d] = v[o->a];
    t[o->d] = t[o->a];
    LOOP_ON;
jumpIfFalse:
    if (Other && notTruth(t[o->a])) [[unlikely]]
        goto leave;
    o = v[o->a] != 0 ? o + 1 : ops + o->target;
    LOOP_NEXT;
jumpIfTrue:
    if (Other && notTruth(t[o->a])) [[unlikely]]
        goto leave;
    o = v[o->a] != 0 ? ops + o->target : o + 1;
    LOOP_NEXT;
testIfFalse:
    o = t[o->a] == rtBoolean && v[o->a] == 0 ? ops + o->target : o + 1;
    LOOP_NEXT;
testIfTrue:
    o = t[o->a] == rtBoolean && v[o->a] != 0 ? ops + o->target : o + 1;
    LOOP_NEXT;
jump:
    o = ops + o->target;
    LOOP_NEXT;
    // (Each direction its own test: no look at the code on each turn.)
#define LOOP_STEP(L, TEST)                                                                                           \
    L: {                                                                                                               \
        int64_t c;                                                                                                     \
        if (__builtin_add_overflow(p.step, v[0], &c)) [[unlikely]]                                                     \
            goto leave;   /* resume 0: the step's own handler gives the plain result */                               \
        v[0] = c;                                                                                                      \
        if (TEST) {                                                                                                    \
            o = ops;                                                                                                   \
            LOOP_NEXT;                                                                                                 \
        }                                                                                                              \
        return 1;   /* the loop's end */                                                                               \
    }
    LOOP_STEP(stepUp, c <= v[1])
    LOOP_STEP(stepDown, c >= v[1])
#undef LOOP_STEP
    // An element at an Integer or Int64 index of a one-dimensional array
    // (the plain records' element read, which takes other indexes and
    // values too: those leave).
element: {
    const Variant& a = *arrays[o->b];
    size_t i;
    if (!a.isArray()) [[unlikely]] {
        p.noArray = true;
        goto leave;
    }
    if (t[o->a] != rtInteger && t[o->a] != rtInt64) [[unlikely]]
        goto leave;
    const VarArray* data = a.arrayData();
    if (data->bounds.size() != 1 || !indexIn(varInt64, uint64_t(v[o->a]), data->bounds[0], i)) [[unlikely]]
        goto leave;
    // (A packed element is a number of the array's kind; a Variant holds
    // any value.)
    const Variant* e = nullptr;
    uint16_t kind;
    uint64_t bits;
    if (const unsigned width = data->data.width()) {
        kind = data->elemType;
        // (Doubles, Dates and Currencies, the arrays of 8 bytes that are
        // no whole numbers, at once: what the tests below give them.)
        if constexpr (!Other) {
            // (By the width, the kinds of each at once: a narrower whole
            // number (Smallint, ShortInt, Byte, Word, LongWord) read as a
            // number counts as the Integer or Int64 it widens to
            // (widenedNumber), which these registers hold.)
            const unsigned char* const place = data->data.bytes() + i * width;
            switch (width) {
            case 1: {
                uint8_t x;
                std::memcpy(&x, place, 1);
                bits = x;
                if ((kind == varByte || kind == varShortInt) && !TLoopProgram::readByAny(o->target)) {
                    v[o->d] = kind == varByte ? int64_t(x) : int64_t(int8_t(x));
                    t[o->d] = rtInteger;
                    LOOP_ON;
                }
                break;
            }
            case 2: {
                uint16_t x;
                std::memcpy(&x, place, 2);
                bits = x;
                if ((kind == varSmallint || kind == varWord) && !TLoopProgram::readByAny(o->target)) {
                    v[o->d] = kind == varWord ? int64_t(x) : int64_t(int16_t(x));
                    t[o->d] = rtInteger;
                    LOOP_ON;
                }
                break;
            }
            case 4: {
                uint32_t x;
                std::memcpy(&x, place, 4);
                bits = x;
                if (kind == varInteger) {
                    v[o->d] = int32_t(x);
                    t[o->d] = rtInteger;
                    LOOP_ON;
                }
                if (kind == varLongWord && !TLoopProgram::readByAny(o->target)) {
                    v[o->d] = int64_t(x);
                    t[o->d] = rtInt64;
                    LOOP_ON;
                }
                break;
            }
            default:
                std::memcpy(&bits, place, 8);
                break;
            }
        } else if (width == 8) {
            std::memcpy(&bits, data->data.bytes() + i * 8, 8);
            if (kind == varDouble || kind == varDate) {
                v[o->d] = int64_t(bits);
                t[o->d] = uint8_t(rtOther | kind);
                LOOP_ON;
            }
            if (kind == varCurrency) [[unlikely]] {   // (once: the form reads them after)
                o->code = TLoopProgram::cElementCurrency;
                currencyRegister(int64_t(bits), v[o->d], t[o->d]);
                LOOP_ON;
            }
        } else {
            bits = loadPacked(data->data.bytes() + i * width, width);
        }
    } else {
        e = &data->data[i];
        kind = e->vt();
        bits = e->rawUInt64();
        // A text held as a whole number (always exactly its digits), read
        // by anything but a move: its number by + - * or an integer
        // operator, else the known text; read by a comparison alone, a
        // known text of any kind (texts of every kind compare alike).
        // (First: the tests of the other values cost it more.)
        if (Other && e->textHeldAsWhole() && o->target != TLoopProgram::kReadByMove) {
            // (By an integer operator: the whole number itself, which its
            // rounding keeps; within 1E15, so exact.)
            if (o->target == TLoopProgram::kReadByInteger) {
                const int64_t whole = int64_t(std::bit_cast<double>(bits & ~uint64_t(3)));
                v[o->d] = whole;
                t[o->d] = fastvalue::fitsInt32(whole) ? rtInteger : rtInt64;
                LOOP_ON;
            }
            v[o->d] = int64_t(bits & ~uint64_t(3));
            t[o->d] = TLoopProgram::readByNumber(o->target)           ? rtTextNumber
                      : o->target == TLoopProgram::kReadByCompare ? rtTextOleStr
                                                                  : heldTextType(kind);
            LOOP_ON;
        }
    }
    if (kind == varInteger) {
        v[o->d] = int32_t(uint32_t(bits));
        t[o->d] = rtInteger;
    } else if (kind == varInt64) {
        v[o->d] = int64_t(bits);
        t[o->d] = rtInt64;
    } else if constexpr (!Other) {
        // A LongWord read as a number counts as its Int64 (widenedNumber),
        // which these registers hold. (A packed one is taken above.)
        if (kind == varLongWord && !TLoopProgram::readByAny(o->target)) {
            v[o->d] = int64_t(uint32_t(bits));
            t[o->d] = rtInt64;
            LOOP_ON;
        }
        if (kind != varBoolean || o->target == TLoopProgram::kReadByArith)
            return runOperations<true>(p, v, t, arrays, h, o);
        v[o->d] = int64_t(bits & 0xFF);
        t[o->d] = rtBoolean;
    } else if (e && e->managed()) {   // (before the numbers: texts, in arrays of texts)
        // A text held as a decimal read by + - * or a comparison alone:
        // its number, first (a loop's halves and quarters; see the texts
        // held as numbers below).
        if (e->textHeldAsSomeDecimal() && !TLoopProgram::readByAny(o->target)) {
            int64_t decimal;
            if (!textHeldAsDecimal(*e, decimalFlags, decimal))
                goto leave;
            v[o->d] = decimal;
            t[o->d] = o->target == TLoopProgram::kReadByCompare ? rtTextOleStr : rtTextNumber;
            LOOP_ON;
        }
        // A text whose number is known with its string, read by anything
        // but a move: by + - * or an integer operator its number
        // (rtTextNumber), by anything else the text itself (rtTextOleStr
        // ...) where it is exactly that number's digits.
        if (o->target != TLoopProgram::kReadByMove) {
            const bool byNumber = TLoopProgram::readByNumber(o->target);
            const uint8_t text = knownTextType(kind);
            const uint8_t type = byNumber ? rtTextNumber : text;
            const uint64_t known = text ? e->textNumberBits() : 0;
            if ((byNumber ? (known & 1) != 0 : (known & 3) == 3) && type) [[likely]] {
                v[o->d] = int64_t(known & ~uint64_t(3));
                t[o->d] = type;
                LOOP_ON;
            }
        }
        // A text only moved or stored into an element: held as it stands.
        if (o->target == TLoopProgram::kReadByMove && e->isString()) {
            v[o->d] = h.hold(o->d, *e);
            t[o->d] = rtHeld;
            LOOP_ON;
        }
        // A text of digits read by + - * or a comparison alone: its number
        // (rtTextNumber; first a text held as its number, then the number
        // known with the text). Any other value that owns something leaves;
        // an array of texts read otherwise gives way for good.
        double d = 0;
        if (e->textPending() && !TLoopProgram::readByAny(o->target)) {
            if (e->textHeldAsWhole())
                v[o->d] = int64_t(bits & ~uint64_t(3));
            else if (int64_t decimal; textHeldAsDecimal(*e, decimalFlags, decimal))
                v[o->d] = decimal;
            else
                goto leave;
            // (By a comparison alone: a known text, see rtTextOleStr.)
            t[o->d] = o->target == TLoopProgram::kReadByCompare ? rtTextOleStr : rtTextNumber;
            LOOP_ON;
        }
        bool read = !TLoopProgram::readByAny(o->target) && e->isString();
        if (read && !e->knownTextNumber(d)) [[unlikely]] {
            // A text read by a comparison: the element itself, its number
            // read only beside a number (see loopTextRefCompare).
            if (o->target == TLoopProgram::kReadByCompare) {
                v[o->d] = int64_t(reinterpret_cast<uintptr_t>(e));
                t[o->d] = rtTextRef;
                LOOP_ON;
            }
            double parsed = 0;   // (d's own address is not taken: it stays in a register)
            read = textNumberOf(*e, parsed);
            d = parsed;
        }
        if (!read) [[unlikely]] {
            if (data->elemType != varVariant)   // (every element of a typed array is of its kind)
                p.noArray = true;
            goto leave;
        }
        v[o->d] = std::bit_cast<int64_t>(d);
        t[o->d] = rtTextNumber;
    } else if (kind == varBoolean && o->target != TLoopProgram::kReadByArith) {
        v[o->d] = int64_t(bits & 0xFF);
        t[o->d] = rtBoolean;
    } else if (kind == varDouble || kind == varCurrency || kind == varDate) {
        // (a whole Currency as its number, see rtWholeCurrency)
        if (kind == varCurrency) {
            currencyRegister(int64_t(bits), v[o->d], t[o->d]);
        } else {
            v[o->d] = int64_t(bits);
            t[o->d] = uint8_t(rtOther | kind);
        }
    } else if (kind == varSingle) {   // (a Double to + - * and comparisons)
        if (!TLoopProgram::readByAny(o->target)) {
            if (!e)
                o->code = TLoopProgram::cElementSingle;
            v[o->d] = std::bit_cast<int64_t>(double(std::bit_cast<float>(uint32_t(bits))));
            t[o->d] = rtDouble;
        } else {
            v[o->d] = int64_t(bits);
            t[o->d] = rtSingle;
        }
    } else {
        // A number of a narrower kind read by + - * or a comparison: the
        // number it counts as there (widenedNumber); another number that
        // owns nothing as itself. Any other value leaves; an array whose
        // elements are all of a kind the registers never hold gives way for
        // good.
        uint16_t vt = kind;
        uint64_t wide = bits;
        uint8_t type;
        if (!TLoopProgram::readByAny(o->target) && widenedNumber(vt, wide)) {
            v[o->d] = vt == varInteger ? int64_t(int32_t(uint32_t(wide))) : int64_t(wide);
            t[o->d] = vt == varInteger ? uint8_t(rtInteger) : vt == varInt64 ? uint8_t(rtInt64) : rtDouble;
        } else if (type = registerTypeOf(kind); (type & rtOther) && type != 0xFF) {
            v[o->d] = int64_t(bits);
            t[o->d] = type;
        } else {
            if (data->elemType != varVariant)   // (every element of a typed array is of its kind)
                p.noArray = true;
            goto leave;
        }
    }
    LOOP_ON;
}
    // A number into an element, in place: of an array held by its variable
    // alone, over a value that owns nothing, as a Variant element or an
    // element of the number's own type (no conversion); into an element of
    // another kind converted as the plain records' store converts it
    // (storeIntoElement; a value it leaves to the general store leaves).
elementStore: {
    const Variant& a = *arrays[o->d];
    size_t i;
    if (!a.isArray()) [[unlikely]] {
        p.noArray = true;
        goto leave;
    }
    if (t[o->a] != rtInteger && t[o->a] != rtInt64) [[unlikely]]
        goto leave;
    VarArray* data = a.arrayData();
    const uint8_t vt = t[o->b];
    if (Other && vt == rtHeld) [[unlikely]] {
        // A held text into an element of an array of Variants (over a
        // value that owns nothing or a text) or of texts, as the plain
        // records store it (a copy; none of those stores raises).
        if (data->refs != 1 || data->bounds.size() != 1 || data->data.width()
            || !indexIn(varInt64, uint64_t(v[o->a]), data->bounds[0], i))
            goto leave;
        Variant& e = data->data[i];
        const uint16_t kind = data->elemType;
        if (kind == varVariant ? e.managed() && !e.isString() : !isText(kind))
            goto leave;
        Variant value;
        fastvalue::copy(value, heldValue(v[o->b]));
        if (kind == varVariant)
            fastvalue::move(e, value);   // (over a text or a value that owns nothing)
        else if (!storeIntoElement(e, value, kind))
            goto leave;
        LOOP_ON;
    }
    // (Where registers may hold other kinds, by one look-up.)
    const uint16_t type = Other ? storedTypes[vt]
                          : vt == rtInteger ? varInteger
                          : vt == rtInt64 ? varInt64
                          : vt == rtBoolean ? varBoolean
                                            : 0;   // (no other type without other kinds)
    if (data->refs != 1 || data->bounds.size() != 1 || !type
        || !indexIn(varInt64, uint64_t(v[o->a]), data->bounds[0], i)) [[unlikely]]
        goto leave;
    // (a whole Currency as the Currency it stands for)
    const uint64_t bits = type == varInteger               ? uint64_t(uint32_t(v[o->b]))
                          : Other && vt == rtWholeCurrency ? uint64_t(v[o->b] * 10000)
                                                           : uint64_t(v[o->b]);
    if (const unsigned width = data->data.width()) {
        // A packed element: the number as the element's kind holds it.
        uint64_t kindBits = bits;
        if (data->elemType != type && !arithmeticAsKind(type, bits, data->elemType, kindBits)) {
            // An Integer into a LongWord: as its Int64 (uint32_t of it).
            if (type == varInteger && data->elemType == varLongWord) {
                const uint32_t x = uint32_t(bits);
                std::memcpy(data->data.bytes() + i * 4, &x, 4);
                LOOP_ON;
            }
            Variant value;
            value.setPlain(type, bits);
            if (!storeIntoPackedConverted(elementOf(data, i), value))
                goto leave;
            LOOP_ON;
        }
        if (Other && width == 8) {   // (a Double, Currency, Date or Int64: no test of the others' widths)
            std::memcpy(data->data.bytes() + i * 8, &kindBits, 8);
        } else {
            if (Other && data->elemType == varSingle)
                o->code = TLoopProgram::cElementStoreSingle;
            storePacked(data->data.bytes() + i * width, width, kindBits);
        }
        LOOP_ON;
    }
    Variant& e = data->data[i];
    if (!e.managed()) [[likely]] {
        if (data->elemType == varVariant || data->elemType == type) {
            e.setPlain(type, bits);
            LOOP_ON;
        }
    } else if (double whole; e.textHeldAsWhole() && e.vt() == data->elemType && heldWholeOf(vt, bits, whole)) {
        // An Integer or a whole Double over a text held as its number in
        // an array of texts (a Variant element is no text kind): the
        // element's number alone, as numberIntoText writes it.
        VariantAccess::setHeldWhole(e, whole);
        LOOP_ON;
    } else if (vt == rtDouble ? numberIntoText(e, varDouble, bits, data->elemType)
                              : numberIntoText(e, type, bits, data->elemType)) {
        LOOP_ON;   // (a whole number into a text element: its digits written when read)
    }
    Variant value;
    value.setPlain(type, bits);
    if (data->elemType == varVariant || !storeIntoElement(e, value, data->elemType))
        goto leave;
    LOOP_ON;
}
    // The element store's form for an array of Singles (see
    // TLoopProgram::cElementStoreSingle): what arithmeticAsKind gives a
    // Double, an Integer or an Int64 there.
elementStoreSingle:
    if constexpr (Other) {
        const Variant& a = *arrays[o->d];
        const uint8_t vt = t[o->b];
        size_t i;
        if (a.isArray() && (t[o->a] == rtInteger || t[o->a] == rtInt64) && (vt <= rtInt64 || vt == rtDouble)) {
            VarArray* data = a.arrayData();
            if (data->elemType == varSingle && data->refs == 1 && data->bounds.size() == 1
                && indexIn(varInt64, uint64_t(v[o->a]), data->bounds[0], i)) [[likely]] {
                const float x = vt == rtDouble    ? float(std::bit_cast<double>(v[o->b]))
                                : vt == rtInteger ? float(double(int32_t(v[o->b])))
                                                  : float(double(v[o->b]));
                std::memcpy(data->data.bytes() + i * 4, &x, 4);
                LOOP_ON;
            }
        }
    }
    goto elementStore;
    // The element read's form for an array of Singles (see
    // TLoopProgram::cElementSingle): the element's Double.
elementSingle:
    if constexpr (Other) {
        const Variant& a = *arrays[o->b];
        size_t i;
        if (a.isArray() && (t[o->a] == rtInteger || t[o->a] == rtInt64)) {
            const VarArray* data = a.arrayData();
            if (data->elemType == varSingle && data->bounds.size() == 1
                && indexIn(varInt64, uint64_t(v[o->a]), data->bounds[0], i)) [[likely]] {
                float x;
                std::memcpy(&x, data->data.bytes() + i * 4, 4);
                v[o->d] = std::bit_cast<int64_t>(double(x));
                t[o->d] = rtDouble;
                LOOP_ON;
            }
        }
    }
    goto element;
    // The element read's form for an array of Currencies (see
    // TLoopProgram::cElementCurrency).
elementCurrency:
    if constexpr (Other) {
        const Variant& a = *arrays[o->b];
        size_t i;
        if (a.isArray() && (t[o->a] == rtInteger || t[o->a] == rtInt64)) {
            const VarArray* data = a.arrayData();
            if (data->elemType == varCurrency && data->bounds.size() == 1
                && indexIn(varInt64, uint64_t(v[o->a]), data->bounds[0], i)) [[likely]] {
                int64_t c;
                std::memcpy(&c, data->data.bytes() + i * 8, 8);
                currencyRegister(c, v[o->d], t[o->d]);
                LOOP_ON;
            }
        }
    }
    goto element;
    // A real quotient: a Double, of numbers of any kind and texts' numbers
    // taken as Doubles (True as -1); a divisor 0 and a result that is not
    // finite leave (the plain records raise). (Run with the tests of other
    // kinds: it gives a Double.)
slash: {
    if constexpr (!Other) {
        return runOperations<true>(p, v, t, arrays, h, o);
    } else {
        double x, y;
        if (!loopQuotientOperand(v[o->a], t[o->a], x) || !loopQuotientOperand(v[o->b], t[o->b], y) || y == 0)
            [[unlikely]]
            goto leave;
        const double q = x / y;
        if (!isFiniteNumber(q)) [[unlikely]]
            goto leave;
        v[o->d] = std::bit_cast<int64_t>(q);
        t[o->d] = rtDouble;
        LOOP_ON;
    }
}
loopBack:
    if (--turns == 0) [[unlikely]]
        goto leave;   // (at the statement it jumps back to)
    o = ops + o->target;
    LOOP_NEXT;
    // A host constant's value when it is a number the registers hold (an
    // Integer, Int64 or Boolean); another leaves, and the plain records
    // push it.
hostConst: {
    const Variant* c = HostConstantValue(p.hostConsts[o->a]->vProc);
    if (!c) [[unlikely]]
        goto leave;
    const Variant& x = c->deref();
    switch (x.vt()) {
    case varInteger: v[o->d] = x.rawInt32(); t[o->d] = rtInteger; break;
    case varInt64: v[o->d] = x.rawInt64(); t[o->d] = rtInt64; break;
    case varBoolean: v[o->d] = int64_t(x.rawUInt64() & 0xFF); t[o->d] = rtBoolean; break;
    default: goto leave;
    }
    LOOP_ON;
}
#undef LOOP_ON
#undef LOOP_NEXT
leave:
    return o->resume;
    } catch (...) {
        return o->resume;
    }
}

// The program's operations from start (see runOperations): with the
// tests of other kinds from the start where a variable holds one, else
// from the element operation that meets one.
[[gnu::always_inline]] inline size_t runProgram(const TLoopProgram& p, int64_t* v, uint8_t* t, Variant* const* arrays,
                                               HeldValues& h, const TLoopProgram::Op* start, bool other)
{
    return other ? runOperations<true>(p, v, t, arrays, h, start) : runOperations<false>(p, v, t, arrays, h, start);
}

} // namespace

// A for loop (Int64 counter, Integer or Int64 stop value, Integer step)
// whose body is a program of register operations: the variables and the
// counter are read into registers once, the turns run there, and the
// variables the body writes are written back where the program ends: at
// the loop's end, or where an operation meets what it does not take (an
// overflow, a division by zero, a Boolean in arithmetic) or a jump leaves
// the body; the plain records go on from the start of that statement and
// give its result or error. The exec hook (which caps or halts a run) and
// event polling set a debug flag, and nothing runs here then; the body
// calls nothing, so no flag can be set while the turns run. A breakpoint
// on any record of the loop splits the step's run (its covered records).
// Other values (a string, a reference to a reference) run the step's own
// handler.
R* H::hForLoop(M& m, R& r)
{
    const TLoopProgram& p = static_cast<const TLoopProgram&>(*loopOf(r));
    if (m.FDebugFlags || static_cast<R*>(r.vPointer2)->Compute != p.bodyHandler) [[unlikely]]
        return p.stepHandler(m, r);
    int64_t v[TLoopProgram::MaxRegisters];
    uint8_t t[TLoopProgram::MaxRegisters];
    Variant* places[TLoopProgram::MaxRegisters];
    Variant* arrays[TLoopProgram::MaxArrays];
    HeldValues held;   // (released after the write-back)
    // The counter as the step's own handler takes it; the stop value is
    // not written by the body.
    if (p.waitTurns) [[unlikely]] {
        --p.waitTurns;
        return p.stepHandler(m, r);
    }
    bool other = false;
    if (!loadRegisters(m, p, v, t, places, arrays, other) || t[0] != rtInt64 || t[1] > rtInt64) [[unlikely]] {
        p.waitNext = p.waitNext ? uint8_t(std::min(2 * p.waitNext, 64)) : 1;
        p.waitTurns = p.waitNext;
        return p.stepHandler(m, r);
    }
    p.waitNext = 0;
    const TLoopProgram::Op* const ops = p.ops.data();
    size_t resume;
    if (p.accumulate && t[ops->d] == rtInt64 && t[ops->b] <= rtInt64)
        resume = ops[p.stepOp].code == TLoopProgram::cStepUp ? accumulate<true>(p, v) : accumulate<false>(p, v);
    else
        resume = runProgram(p, v, t, arrays, held, ops + p.stepOp, other);
    storeRegisters(p, v, t, places);
    if (p.noArray) [[unlikely]]
        r.Compute = p.stepHandler;   // (see hRegion)
    if (resume == 0)
        return p.stepHandler(m, r);
    return p.resumeAt[resume];
}

// A region of statements that are integer work (see fuseExpressions),
// loops of its own included: its
// variables read into registers, its operations run there, and the
// variables it writes written back where it ends: at the record after it,
// where a jump leaves it, or at the start of a statement whose operation
// meets what it does not take, from where the plain records go on (the
// head's own handler when that is the first one). Debugging, and values
// the registers do not take, run the head's own handler.
R* H::hRegion(M& m, R& r)
{
    const TLoopProgram& p = static_cast<const TLoopProgram&>(*loopOf(r));
    if (m.FDebugFlags) [[unlikely]]
        return p.stepHandler(m, r);
    int64_t v[TLoopProgram::MaxRegisters];
    uint8_t t[TLoopProgram::MaxRegisters];
    Variant* places[TLoopProgram::MaxRegisters];
    Variant* arrays[TLoopProgram::MaxArrays];
    // (As a loop's turns, see hForLoop: after the registers did not take
    // the variables, the next runs of the region go to the head's own
    // handler, 1, 2, 4 ... 64 of them while they still do not.)
    if (p.waitTurns) [[unlikely]] {
        --p.waitTurns;
        return p.stepHandler(m, r);
    }
    HeldValues held;   // (released after the write-back)
    bool other = false;
    if (!loadRegisters(m, p, v, t, places, arrays, other)) [[unlikely]] {
        p.waitNext = p.waitNext ? uint8_t(std::min(2 * p.waitNext, 64)) : 1;
        p.waitTurns = p.waitNext;
        return p.stepHandler(m, r);
    }
    p.waitNext = 0;
    const size_t resume = runProgram(p, v, t, arrays, held, p.ops.data(), other);
    storeRegisters(p, v, t, places);
    // A variable of its element operations held no array (a text): the
    // plain records run the head from now on, as they run the rest.
    if (p.noArray) [[unlikely]]
        r.Compute = p.stepHandler;
    if (resume == 0) [[unlikely]]
        return p.stepHandler(m, r);
    return p.resumeAt[resume];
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
    const F::Statement& t = static_cast<const TStatementRun&>(fusedOf(r)).statement;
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

// The handlers of an operator by tail kind and shape; nullptr where the
// operator takes no such run (a jump after an arithmetic operator, a Double
// constant beside an integer operator).
template<TInstruction Op, int I>
constexpr TGenericProc runEntry()
{
    constexpr int tail = I / kShapes, shape = I % kShapes;
    if constexpr ((tail == kBranch && !testedByJump(Op)) || (isIntegerOp(Op) && doubleConstant(shape))
                  || (stringConst(shape) && !isCompareOp(Op)))
        return nullptr;
    else
        return &H::hRun<Op, tail, shape>;
}

template<TInstruction Op, int... I>
constexpr std::array<TGenericProc, sizeof...(I)> runTable(std::integer_sequence<int, I...>)
{
    return {{runEntry<Op, I>()...}};
}

template<TInstruction Op>
TGenericProc runFor(int tailKind, int shape)
{
    static constexpr auto table = runTable<Op>(std::make_integer_sequence<int, 3 * kShapes>());
    return table[size_t(tailKind * kShapes + shape)];
}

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
    switch (tailKind == kBranch && f.tail == F::tJumpIfTrue && isCompareOp(f.op) ? complementOf(f.op) : f.op) {
    case inOperAdd: return runFor<inOperAdd>(tailKind, shape);
    case inOperSub: return runFor<inOperSub>(tailKind, shape);
    case inOperMul: return runFor<inOperMul>(tailKind, shape);
    case inOperSlash: return runFor<inOperSlash>(tailKind, shape);
    case inOperEqual: return runFor<inOperEqual>(tailKind, shape);
    case inOperNE: return runFor<inOperNE>(tailKind, shape);
    case inOperGreater: return runFor<inOperGreater>(tailKind, shape);
    case inOperLess: return runFor<inOperLess>(tailKind, shape);
    case inOperGE: return runFor<inOperGE>(tailKind, shape);
    case inOperLE: return runFor<inOperLE>(tailKind, shape);
    case inOperDiv: return runFor<inOperDiv>(tailKind, shape);
    case inOperMod: return runFor<inOperMod>(tailKind, shape);
    case inOperAnd: return runFor<inOperAnd>(tailKind, shape);
    case inOperOr: return runFor<inOperOr>(tailKind, shape);
    case inOperXor: return runFor<inOperXor>(tailKind, shape);
    case inOperShl: return runFor<inOperShl>(tailKind, shape);
    default: return runFor<inOperShr>(tailKind, shape);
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
    case inPushString: o.source = F::sConst; constant = *static_cast<const Variant*>(r.vPointer2); return true;
    default: return false;
    }
}

// A run's operands fit its head record's fields (see Shape): slots of 16
// bits, globals inside the stack.
bool fitsHead(const F& f)
{
    auto fits = [](const F::Operand& o) {
        if (o.source == F::sGlobal)
            return o.offset >= 0 && o.offset < M::StackSize;
        return o.source != F::sLocal || (o.offset >= INT16_MIN && o.offset <= INT16_MAX);
    };
    const bool slotted = f.tail == F::tStore || f.tail == F::tElement || f.tail == F::tElementStore;
    return fits(f.left) && fits(f.right) && (!slotted || f.tailLocal || (f.tailSlot >= 0 && f.tailSlot < M::StackSize));
}

// Writes what a run reads into its head record (see Shape).
void placeInHead(R& head, const F& f, const Variant& leftConst, const Variant& rightConst, const R* jumpTarget)
{
    auto slot = [](const F::Operand& o) { return o.source == F::sLocal || o.source == F::sGlobal ? o.offset : 0; };
    uint32_t flags = uint16_t(int16_t(slot(f.left)));
    if (f.left.source == F::sLocal)
        flags |= kLeftLocal;
    if (f.left.source == F::sConst && leftConst.vt() == varDouble)
        flags |= kLeftDouble;
    if (f.right.source == F::sLocal)
        flags |= kRightLocal;
    if (f.right.source == F::sConst && rightConst.vt() == varDouble)
        flags |= kRightDouble;
    if (f.jumpWhen)
        flags |= kJumpWhen;
    if (f.tail == F::tStore && f.tailLocal)
        flags |= kStoreLocal;
    if (f.loopTest)
        flags |= kLoopTest;
    head.vInteger1 = int32_t(flags);
    head.vSmallInt = int16_t(slot(f.right));
    if (f.right.source == F::sConst && f.onStack == 0)   // the second push's constant
        head.vSave2 = rightConst.vt() == varDouble ? std::bit_cast<intptr_t>(rightConst.rawDouble())
                                                    : intptr_t(rightConst.rawInt64());
    const bool element = f.tail == F::tElement || f.tail == F::tElementStore;
    if (element) {
        uint32_t more = 0;
        if (f.left.source == F::sConst)
            more |= kIndexConst;
        if (f.right.source != F::sStack)
            more |= kTwoIndexes;
        if (f.right.source == F::sConst)
            more |= kRightIndexConst;
        if (f.tailLocal)
            more |= kStoreLocal;
        if (f.lent)
            more |= kLent;
        if (f.lentArith)
            more |= kLentArith;
        head.vInteger1 = int32_t(uint32_t(head.vInteger1) | more);
    }
    if (f.tail == F::tStore || element)
        head.vPointer = reinterpret_cast<void*>(intptr_t(f.tailSlot));
    else if (f.tail == F::tJumpIfFalse || f.tail == F::tJumpIfTrue)
        head.vPointer = const_cast<R*>(jumpTarget);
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

namespace {
// The number of indexes (1 or 2) pushed from the record at i on by pushes
// of a local, a global or an Integer constant, right before the read or
// write of an element of a variable's array at them; 0 for anything else.
int elementAccess(const TRecordTable& table, const std::vector<bool>& leader, size_t i)
{
    auto indexPush = [](const R* r) {
        return r->OpCode == inPushVar || r->OpCode == inPushGlobalVar || (r->OpCode == inPushInteger && !r->vByte);
    };
    auto access = [](const R* r) {
        switch (r->OpCode) {
        case inPushIdxVar: case inPushGlobalIdxVar: case inStoreIdxVar: case inStoreIdxVarRef:
        case inStoreGlobalIdxVar:
            return true;
        default:
            return false;
        }
    };
    const size_t n = table.size();
    if (!indexPush(table[i]) || i + 1 >= n || leader[i + 1])
        return 0;
    if (access(table[i + 1]) && table[i + 1]->vByte == 1)
        return 1;
    if (indexPush(table[i + 1]) && i + 2 < n && !leader[i + 2] && access(table[i + 2]) && table[i + 2]->vByte == 2)
        return 2;
    return 0;
}

// The element reads (inPushIdxVar, inPushGlobalIdxVar) whose value only a
// comparison or an arithmetic operator (+ - * /) reads, and that before
// anything can change an array: each record up to that operator pushes a
// variable or a constant, applies an operator to values above the
// element's, or reads another element: of the same variable (an array, as
// the first read found it: no accessor runs), or of another one, which
// runs nothing of the host's or the script's where its variable holds an
// array and otherwise first makes the lent values copies (its guard, see
// TFusedExpr::lentBelow); and nothing jumps in between. Such a read may
// push a reference to the element instead of a copy (no holder taken and
// given back); the operator follows references. Debugging reads copies.
struct LentReads {
    std::vector<bool> lent;
    std::vector<bool> arith;        // lent, read by an arithmetic operator
    // The element reads that guard lent values, in order, each once, with
    // its TFusedExpr::lentBelow (few reads have one: no entry per record).
    std::vector<std::pair<size_t, uint32_t>> guards;
};

LentReads lentReads(const TRecordTable& table, const std::vector<bool>& leader)
{
    const size_t n = table.size();
    LentReads out{std::vector<bool>(n, false), std::vector<bool>(n, false), {}};
    constexpr size_t Reach = 16;   // records looked at after the read
    std::vector<std::pair<size_t, uint32_t>> guards;
    for (size_t i = 0; i < n; ++i) {
        const R& read = *table[i];
        if (read.OpCode != inPushIdxVar && read.OpCode != inPushGlobalIdxVar)
            continue;
        size_t depth = 1;   // values from the element's up
        guards.clear();
        for (size_t k = i + 1; k < n && k <= i + Reach && !leader[k]; ++k) {
            const R& r = *table[k];
            const TInstruction op = r.OpCode;
            if (isPush(op) || op == inPushConst) {
                ++depth;
            } else if (op == read.OpCode && r.vInteger == read.vInteger && r.vByte >= 1 && depth > r.vByte) {
                depth -= size_t(r.vByte) - 1;
            } else if ((op == inPushIdxVar || op == inPushGlobalIdxVar) && r.vByte >= 1 && depth > r.vByte
                       && depth <= 32) {
                guards.emplace_back(k, uint32_t(1) << (depth - 1));   // (the element's slot: top - depth)
                depth -= size_t(r.vByte) - 1;
            } else if (isCompareOp(op) && r.vByte != kForTest && depth <= 2) {
                out.lent[i] = true;   // the element is one of the compared values
                break;
            } else if (isArith(op) && r.vByte != kForStepAdd && depth <= 2) {
                out.lent[i] = true;   // the element is an operand
                out.arith[i] = true;
                break;
            } else if (isFusedOp(op) && depth >= 3) {
                --depth;
            } else if ((op == inOperNeg || op == inOperNot) && depth >= 2) {
            } else {
                break;
            }
        }
        if (out.lent[i])
            out.guards.insert(out.guards.end(), guards.begin(), guards.end());
    }
    // By read, their bits joined.
    std::sort(out.guards.begin(), out.guards.end());
    size_t kept = 0;
    for (const auto& [k, bit] : out.guards) {
        if (kept && out.guards[kept - 1].first == k)
            out.guards[kept - 1].second |= bit;
        else
            out.guards[kept++] = {k, bit};
    }
    out.guards.resize(kept);
    return out;
}
} // namespace

namespace {
// Short-circuit conditions in a register program. The records of
// (A) and (B) test A and jump past B and the "and" when A is False, to the
// test of the whole (the same for "or" with True): two passes make that one
// test fewer and no "and" where the value only decides a jump.
//  - A test of a Boolean register that lands on a conditional jump on the
//    same register (or on a plain jump) goes where that one would go: the
//    register's truth is known there.
//  - An "and" of a register known True (an "or" of one known False) and
//    one known to be a Boolean or a whole number of 32 bits, whose result
//    only a conditional jump after it reads, is that jump on the other
//    register: the same truth, and the values are not read after the jump
//    (the stack is empty there).
//  - A test of a register that holds an Integer there (an "and" of a chain
//    of three gives one) never jumps: it goes.
// None drops an operation that can leave: a test, and "and" and "or" of
// those values, never do.
using LoopOp = TLoopProgram::Op;

constexpr bool isConditional(TLoopProgram::Code c) { return c >= TLoopProgram::cJumpIfFalse && c <= TLoopProgram::cTestIfTrue; }
constexpr bool jumpsOnFalse(TLoopProgram::Code c) { return c == TLoopProgram::cJumpIfFalse || c == TLoopProgram::cTestIfFalse; }
constexpr bool hasTarget(TLoopProgram::Code c)
{
    return (c >= TLoopProgram::cJumpIfFalse && c <= TLoopProgram::cJump) || c == TLoopProgram::cLoopBack;
}

// What a pass knows of a stack register at an operation: its kind, from
// the least known up (Unvisited: no path seen yet).
// kLogic: a Boolean or an Integer; kInt: an Integer ("and", "or" ... of
// Booleans give -1 or 0), which a test never takes for a Boolean.
enum Known : uint8_t { kUnknown, kLogic, kInt, kBool, kTrue, kFalse, kUnvisited };

constexpr Known meetKnown(Known x, Known y)
{
    if (x == y || y == kUnvisited)
        return x;
    if (x == kUnvisited)
        return y;
    if (x >= kBool && y >= kBool)
        return kBool;
    if (x >= kLogic && y >= kLogic)
        return kLogic;
    return kUnknown;
}

void shortenConditions(TLoopProgram& p, unsigned firstTemp)
{
    using P = TLoopProgram;
    std::vector<LoopOp>& ops = p.ops;
    const size_t n = ops.size();
    // 1. Tests that land on tests of their register go on where those go.
    for (LoopOp& o : ops) {
        if (o.code != P::cTestIfFalse && o.code != P::cTestIfTrue)
            continue;
        const bool truth = o.code == P::cTestIfTrue;   // the register's value where it jumps
        size_t to = o.target;
        for (size_t steps = 0; steps < n && to < n; ++steps) {
            const LoopOp& x = ops[to];
            if (x.code == P::cJump)
                to = x.target;
            else if (isConditional(x.code) && x.a == o.a)
                to = jumpsOnFalse(x.code) != truth ? x.target : to + 1;
            else
                break;
        }
        if (to < n)
            o.target = uint16_t(to);
    }
    // 2. What each operation knows of the stack registers, over every path
    // (the entries, op 0 and the step, begin statements: nothing known).
    const unsigned temps = std::min<unsigned>(unsigned(p.depth), P::MaxRegisters);
    if (!temps)
        return;
    using State = std::array<Known, P::MaxRegisters>;
    State none;
    none.fill(kUnknown);
    State unvisited;
    unvisited.fill(kUnvisited);
    std::vector<State> at(n, unvisited);
    std::vector<uint32_t> incoming(n, 0);
    for (const LoopOp& o : ops)
        if (hasTarget(o.code) && o.target < n)
            ++incoming[o.target];
    std::vector<size_t> work;
    auto reach = [&](size_t i, const State& s) {
        if (i >= n)
            return;
        bool changed = false;
        for (unsigned k = 0; k < temps; ++k) {
            const Known m = meetKnown(at[i][k], s[k]);
            changed |= m != at[i][k];
            at[i][k] = m;
        }
        if (changed)
            work.push_back(i);
    };
    reach(0, none);
    reach(p.stepOp, none);
    while (!work.empty()) {
        const size_t i = work.back();
        work.pop_back();
        const LoopOp& o = ops[i];
        State s = at[i];
        const bool tempA = o.a >= firstTemp && o.a < firstTemp + temps;
        switch (o.code) {
        case P::cTestIfFalse: case P::cTestIfTrue: {
            if (!tempA) {
                reach(o.target, s);
                reach(i + 1, s);
                break;
            }
            Known& k = s[o.a - firstTemp];
            const Known before = k;
            k = o.code == P::cTestIfFalse ? kFalse : kTrue;
            reach(o.target, s);
            k = before >= kBool ? (o.code == P::cTestIfFalse ? kTrue : kFalse) : before;
            reach(i + 1, s);
            break;
        }
        case P::cJumpIfFalse: case P::cJumpIfTrue:
            reach(o.target, none);   // (the stack is empty after it)
            reach(i + 1, none);
            break;
        case P::cJump:
            reach(o.target, s);
            break;
        case P::cLoopBack:
            reach(o.target, none);
            break;
        case P::cLeave: case P::cStepUp: case P::cStepDown:
            break;   // (the step goes on at op 0, an entry)
        case P::cElementStore:
            reach(i + 1, s);
            break;
        default: {
            if (o.d >= firstTemp && o.d < firstTemp + temps) {
                Known k = kUnknown;
                if (o.code >= P::cEqual && o.code <= P::cNot)
                    k = kBool;
                else if (o.code >= P::cAnd && o.code <= P::cShr)
                    k = kInt;
                else if (o.code == P::cMove && tempA)
                    k = s[o.a - firstTemp];
                s[o.d - firstTemp] = k;
            }
            reach(i + 1, s);
            break;
        }
        }
    }
    // 3. Tests of registers that hold an Integer there (the result of an
    // "and" before the next "and" of a chain) never jump: gone. "and" /
    // "or" with a known side, read only by the jump after it: that jump.
    std::vector<bool> dead(n, false);
    for (size_t i = 0; i < n; ++i)
        if ((ops[i].code == P::cTestIfFalse || ops[i].code == P::cTestIfTrue) && ops[i].a >= firstTemp
            && ops[i].a < firstTemp + temps && at[i][ops[i].a - firstTemp] == kInt)
            dead[i] = true;
    for (size_t j = 0; j + 1 < n; ++j) {
        LoopOp& o = ops[j];
        const LoopOp& jump = ops[j + 1];
        if ((o.code != P::cAnd && o.code != P::cOr) || o.d != o.a || o.a < firstTemp || o.a >= firstTemp + temps
            || o.b < firstTemp || o.b >= firstTemp + temps || incoming[j + 1]
            || (jump.code != P::cJumpIfFalse && jump.code != P::cJumpIfTrue) || jump.a != o.d)
            continue;
        const Known left = at[j][o.a - firstTemp], right = at[j][o.b - firstTemp];
        if (left != (o.code == P::cAnd ? kTrue : kFalse) || right < kLogic || right == kUnvisited)
            continue;
        o = LoopOp{jump.code, 0, o.b, 0, jump.target, jump.resume};
        dead[j + 1] = true;
    }
    // The operations left, their jumps to their new places (a dropped
    // one's place is the next one's).
    std::vector<uint16_t> place(n + 1, 0);
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        place[i] = uint16_t(kept);
        if (!dead[i])
            ops[kept++] = ops[i];
    }
    place[n] = uint16_t(kept);
    if (kept == n)
        return;
    ops.resize(kept);
    for (LoopOp& o : ops)
        if (hasTarget(o.code))
            o.target = place[o.target];
    p.stepOp = place[p.stepOp];
}
} // namespace

namespace {
// The register program of a for loop from its step (head: an Integer step
// constant, see hForLoop) and its body, the records from the body's first
// one up to the step; or, without a step, of a region of records from
// first to end (see hRegion), which ends with a leave to the record at
// end. nullptr where the records hold anything but pushes of variables and
// Integer and Double constants, the integer and comparison operators, not, stores of
// values (also through a reference: a var parameter), copies of locals and constants into variables (other
// than a loop's counter and stop value), case tests, reads and writes of
// elements at one index of arrays held by variables (which are never
// registers), and jumps forward inside the records or out of them (in a
// region also back to its first record: a loop of its own, whose turns
// read and write the variables once), with the plain records' stack empty
// between statements. The table gives the records by their position (a
// record table, or steps once it has gone).
template<class Table>
std::unique_ptr<TLoopProgram> registerProgram(const Table& table, size_t first, size_t end, const R& head,
                                              const F* step)
{
    using P = TLoopProgram;
    if (first >= end || end - first > 4096 || end >= table.size())
        return nullptr;
    auto program = std::make_unique<P>();
    P& p = *program;
    // resumeAt[0]: the head (its own handler); a loop's [1]: the loop's end.
    if (step) {
        p.step = head.valueInt64;
        p.resumeAt = {nullptr, static_cast<R*>(head.vPointer)};
    } else {
        p.resumeAt = {nullptr};
    }
    // Registers while translating: a variable's index, a constant's with
    // kConst, a stack value's depth with kTemp.
    constexpr unsigned kConst = 0x1000, kTemp = 0x2000;
    auto var = [&p](bool local, int32_t offset) {
        for (size_t i = 0; i < p.vars.size(); ++i)
            if (p.vars[i].local == local && p.vars[i].offset == offset)
                return unsigned(i);
        p.vars.push_back({local, false, offset});
        return unsigned(p.vars.size() - 1);
    };
    // A loop's counter and stop value are its first two registers.
    const unsigned reserved = step ? 2 : 0;
    if (step) {
        var(step->left.source == F::sLocal, step->left.offset);
        if (var(step->right.source == F::sLocal, step->right.offset) != 1)
            return nullptr;
        p.vars[0].written = true;
    }
    auto storeVar = [&](const R& store, unsigned& d) {
        for (const P::ArrayVar& x : p.arrays)
            if (x.local == (store.OpCode != inStoreGlobalVar) && x.offset == store.vInteger)
                return false;   // (an array's variable is no register)
        d = var(store.OpCode != inStoreGlobalVar, store.vInteger);
        p.vars[d].written = true;
        p.vars[d].storedPlain |= store.OpCode != inStoreVarRef;
        return d >= reserved;   // never the counter or the stop value
    };

    struct Pending {
        P::Code code;
        unsigned d = 0, a = 0, b = 0;
        size_t target = 0;   // a record (from first), or kOut + a leave's resume
        size_t resume = 0;
        unsigned array = 0;  // an element operation's array (an index into p.arrays)
        uint16_t reader = P::kReadByAny;   // an element operation's (see TLoopProgram::ElementReader)
        bool back = false;   // a jump back to an earlier statement (target: its record)
        size_t backResume = 0;   // where the plain records go on from there
    };
    // The array of an element operation: a variable that is never a register.
    auto arrayVar = [&p](bool local, int32_t offset, unsigned& index) {
        for (const P::Var& x : p.vars)
            if (x.local == local && x.offset == offset)
                return false;
        for (size_t i = 0; i < p.arrays.size(); ++i)
            if (p.arrays[i].local == local && p.arrays[i].offset == offset) {
                index = unsigned(i);
                return true;
            }
        if (p.arrays.size() >= P::MaxArrays)
            return false;
        p.arrays.push_back({local, offset});
        index = unsigned(p.arrays.size() - 1);
        return true;
    };
    // The register of an Integer or Double constant (of a push or a folded
    // store).
    auto constantOf = [&p](const R& rec) {
        const bool real = rec.OpCode == inPushDouble || rec.OpCode == inStoreVarDouble;
        const int64_t bits = real ? std::bit_cast<int64_t>(rec.vDouble) : rec.valueInt64;
        const uint8_t type = real ? rtDouble : uint8_t(rtInt64);
        for (size_t i = 0; i < p.constants.size(); ++i)
            if (p.constants[i] == bits && p.constantTypes[i] == type)
                return kConst + unsigned(i);
        p.constants.push_back(bits);
        p.constantTypes.push_back(type);
        p.otherConstants |= real;
        return kConst + unsigned(p.constants.size() - 1);
    };
    constexpr size_t kOut = size_t(1) << 20;
    std::vector<Pending> ops;
    std::vector<size_t> opAt(end - first + 1, 0);
    // What jumps inside the body expect where they land: the stack and the
    // statement that began it.
    struct Landing {
        bool set = false;
        std::vector<unsigned> stack;
        size_t resume = 0;
    };
    std::vector<Landing> landing(end - first + 1);
    // The records a statement begins at (the stack empty there), and where
    // the plain records go on from them: the targets of jumps back.
    std::vector<bool> startsAt(end - first + 1, false);
    std::vector<size_t> resumeOf(end - first + 1, 0);
    std::vector<unsigned> stack;
    size_t resume = 0;
    size_t depth = step ? 2 : 0;   // the step's test pushes two values
    bool reachable = true;
    // A jump's target: a record after k in the body or the step, or out of
    // the body (at an empty stack); false for anything else.
    auto jumpTo = [&](size_t k, const R* target, Pending& op) {
        if (!target)
            return false;
        const size_t at = size_t(target->vIndex);
        if (at >= table.size() || table[at] != target)
            return false;
        if (at >= first && at <= k && stack.empty() && startsAt[at - first]) {
            // Back to a statement already read: a loop inside the records
            // (a region's loop back to its head, a while loop in a body).
            op.target = at - first;
            op.back = true;
            op.backResume = resumeOf[at - first];
            return true;
        }
        if (at <= k || at > end) {
            // (A loop's body is left only out of it; a region's records
            // may also be left back to an earlier one of them.)
            if (!stack.empty() || (step && at >= first && at <= end))
                return false;
            op.target = kOut + p.resumeAt.size();
            p.resumeAt.push_back(const_cast<R*>(target));
            return true;
        }
        Landing& l = landing[at - first];
        if (l.set && (l.stack != stack || (!stack.empty() && l.resume != resume)))
            return false;
        if (at == end && !stack.empty())
            return false;
        l = {true, stack, resume};
        op.target = at - first;
        return true;
    };
    for (size_t k = first; k < end; ++k) {
        const R& rec = *table[k];
        Landing& l = landing[k - first];
        if (l.set) {
            if (reachable && (l.stack != stack || (!stack.empty() && l.resume != resume)))
                return nullptr;
            stack = l.stack;
            resume = l.resume;
            reachable = true;
        }
        if (!reachable) {   // no path through the body comes here (a case's jump after a break)
            opAt[k - first] = ops.size();
            continue;
        }
        if (stack.empty()) {   // a statement begins: the plain records go on from here
            if (!step && k == first) {
                resume = 0;   // (the head's own handler)
            } else {
                resume = p.resumeAt.size();
                p.resumeAt.push_back(table[k]);
            }
        }
        opAt[k - first] = ops.size();
        startsAt[k - first] = stack.empty();
        resumeOf[k - first] = resume;
        Pending op{P::cMove};
        op.resume = resume;
        switch (rec.OpCode) {
        case inPushVar: case inPushGlobalVar:
            for (const P::ArrayVar& x : p.arrays)
                if (x.local == (rec.OpCode == inPushVar) && x.offset == rec.vInteger)
                    return nullptr;   // (an array's variable is no register)
            stack.push_back(var(rec.OpCode == inPushVar, rec.vInteger));
            break;
        case inPushIdxVar: case inPushGlobalIdxVar: {
            // An element at one index: into the variable a store after it
            // writes (one statement: nothing jumps to the store), else a
            // value on the stack.
            if (rec.vByte != 1 || stack.empty() || !arrayVar(rec.OpCode == inPushIdxVar, rec.vInteger, op.array))
                return nullptr;
            op.code = P::cElement;
            op.a = stack.back();
            stack.pop_back();
            const R* next = k + 1 < end ? table[k + 1] : nullptr;
            if (stack.empty() && next
                && (next->OpCode == inStoreVar || next->OpCode == inStoreGlobalVar || next->OpCode == inStoreVarRef)
                && !landing[k + 1 - first].set) {
                if (!storeVar(*next, op.d))
                    return nullptr;
                ++k;
            } else {
                op.d = kTemp + unsigned(stack.size());
                stack.push_back(op.d);
            }
            ops.push_back(op);
            break;
        }
        case inStoreIdxVar: case inStoreGlobalIdxVar:
            // The value below the index into the element: a statement's end.
            if (rec.vByte != 1 || stack.size() != 2 || !arrayVar(rec.OpCode == inStoreIdxVar, rec.vInteger, op.array))
                return nullptr;
            op.code = P::cElementStore;
            op.a = stack.back();
            op.b = stack.front();
            stack.clear();
            ops.push_back(op);
            break;
        case inCallProc: {
            // A host constant (its getter's call and the push of its
            // result, which binding made one step): its value.
            if (rec.Compute != &H::hCallConstant || k + 1 >= end || table[k + 1]->OpCode != inPushOutput
                || landing[k + 1 - first].set || p.hostConsts.size() > 0xFF)
                return nullptr;
            ++k;
            op.code = P::cHostConst;
            op.a = unsigned(p.hostConsts.size());
            p.hostConsts.push_back(&rec);
            const R* next = k + 1 < end ? table[k + 1] : nullptr;
            if (stack.empty() && next
                && (next->OpCode == inStoreVar || next->OpCode == inStoreGlobalVar || next->OpCode == inStoreVarRef)
                && !landing[k + 1 - first].set) {
                if (!storeVar(*next, op.d))
                    return nullptr;
                ++k;
            } else {
                op.d = kTemp + unsigned(stack.size());
                stack.push_back(op.d);
            }
            ops.push_back(op);
            break;
        }
        case inPushInteger: case inPushDouble:
            if (rec.OpCode == inPushInteger && rec.vByte)
                return nullptr;
            stack.push_back(constantOf(rec));
            break;
        case inStoreVar: case inStoreGlobalVar: case inStoreVarRef:
            if (stack.size() != 1 || !storeVar(rec, op.d))
                return nullptr;
            op.a = stack.back();
            stack.pop_back();
            ops.push_back(op);
            break;
        case inCopyVar: case inStoreVarInteger: case inStoreVarDouble: {
            if (!stack.empty() || (rec.OpCode == inStoreVarInteger && rec.vByte))
                return nullptr;
            if (rec.OpCode == inCopyVar) {
                op.a = var(true, rec.vInteger);
                op.d = var(true, rec.vInteger2);
            } else {
                op.a = constantOf(rec);
                op.d = var(true, rec.vInteger);
            }
            if (op.d < reserved)
                return nullptr;
            p.vars[op.d].written = true;
            p.vars[op.d].storedPlain = true;
            ops.push_back(op);
            break;
        }
        case inVarTest: {
            // The pushed value and the case's value (a local) compared, then
            // a jump when they are equal or when not, as the test's flag says.
            if (stack.size() != 1)
                return nullptr;
            op.code = P::cEqual;
            op.a = var(true, rec.vInteger2);
            op.b = stack.back();
            stack.pop_back();
            op.d = kTemp;
            ops.push_back(op);
            Pending jump{rec.vByte ? P::cJumpIfTrue : P::cJumpIfFalse, 0, kTemp};
            jump.resume = resume;
            if (!jumpTo(k, static_cast<const R*>(rec.vPointer), jump))
                return nullptr;
            ops.push_back(jump);
            break;
        }
        case inJumpIfFalse: case inJumpIfTrue: case inJump:
            if (rec.OpCode == inJump) {
                op.code = P::cJump;
            } else {
                if (stack.size() != 1)
                    return nullptr;
                op.code = rec.OpCode == inJumpIfFalse ? P::cJumpIfFalse : P::cJumpIfTrue;
                op.a = stack.back();
                stack.pop_back();
            }
            if (!stack.empty() || !jumpTo(k, static_cast<const R*>(rec.vPointer), op))
                return nullptr;
            reachable = rec.OpCode != inJump;
            ops.push_back(op);
            break;
        case inTestIfFalse: case inTestIfTrue:
            // The value stays where it is tested: in the register of its depth.
            if (stack.empty())
                return nullptr;
            if (stack.back() != kTemp + stack.size() - 1) {
                op.d = kTemp + unsigned(stack.size() - 1);
                op.a = stack.back();
                stack.back() = op.d;
                ops.push_back(op);
            }
            op.code = rec.OpCode == inTestIfFalse ? P::cTestIfFalse : P::cTestIfTrue;
            op.a = stack.back();
            if (!jumpTo(k, static_cast<const R*>(rec.vPointer), op) || op.target >= kOut || op.back)
                return nullptr;
            ops.push_back(op);
            break;
        default: {
            static constexpr std::pair<TInstruction, P::Code> codes[] = {
                {inOperAdd, P::cAdd}, {inOperSub, P::cSub}, {inOperMul, P::cMul}, {inOperDiv, P::cDiv},
                {inOperMod, P::cMod}, {inOperAnd, P::cAnd}, {inOperOr, P::cOr}, {inOperXor, P::cXor},
                {inOperShl, P::cShl}, {inOperShr, P::cShr}, {inOperEqual, P::cEqual}, {inOperNE, P::cNE},
                {inOperLess, P::cLess}, {inOperLE, P::cLE}, {inOperGreater, P::cGreater}, {inOperGE, P::cGE},
                {inOperNot, P::cNot}, {inOperSlash, P::cSlash}};
            const auto c = std::find_if(std::begin(codes), std::end(codes), [&](const auto& e) { return e.first == rec.OpCode; });
            const size_t operands = rec.OpCode == inOperNot ? 1 : 2;
            if (c == std::end(codes) || stack.size() < operands)
                return nullptr;
            op.code = c->second;
            op.b = stack.back();
            if (operands == 2)
                stack.pop_back();
            op.a = stack.back();
            stack.pop_back();
            // An element whose value only this operator reads (a stack value
            // goes to the operator that pops it on every path) may count as
            // the number it stands for.
            // (An integer operator takes a text's number rounded.)
            const bool arithmetic = op.code == P::cAdd || op.code == P::cSub || op.code == P::cMul || op.code == P::cSlash;
            const bool integer = (op.code >= P::cDiv && op.code <= P::cShr) || op.code == P::cNot;
            if (arithmetic || integer || (op.code >= P::cEqual && op.code <= P::cGE))
                for (const unsigned x : {op.a, op.b})
                    for (size_t j = ops.size(); x >= kTemp && j-- > 0;)
                        if (ops[j].d == x) {   // (the operation that pushed it)
                            if (ops[j].code == P::cElement)
                                ops[j].reader = arithmetic ? P::kReadByArith
                                                : integer  ? P::kReadByInteger
                                                           : P::kReadByCompare;
                            break;
                        }
            if ((op.code == P::cDiv || op.code == P::cMod) && op.b >= kConst && op.b < kTemp
                && p.constantTypes[op.b - kConst] == rtInt64) {
                const int64_t d = p.constants[op.b - kConst];
                if (d != 0 && d != -1 && fastvalue::fitsInt32(d))
                    op.code = op.code == P::cDiv ? P::cDivConst : P::cModConst;
            }
            // Straight into the variable a store after it writes (one
            // statement: nothing jumps to the store).
            const R* next = k + 1 < end ? table[k + 1] : nullptr;
            if (stack.empty() && next
                && (next->OpCode == inStoreVar || next->OpCode == inStoreGlobalVar || next->OpCode == inStoreVarRef)
                && !landing[k + 1 - first].set) {
                if (!storeVar(*next, op.d))
                    return nullptr;
                ++k;
            } else {
                op.d = kTemp + unsigned(stack.size());
                stack.push_back(op.d);
            }
            ops.push_back(op);
            break;
        }
        }
        depth = std::max(depth, stack.size());
    }
    if (reachable && !stack.empty())
        return nullptr;
    for (const P::ArrayVar& x : p.arrays)
        for (const P::Var& y : p.vars)
            if (x.local == y.local && x.offset == y.offset)
                return nullptr;   // (an array's variable is no register)
    opAt[end - first] = ops.size();
    if (step) {
        ops.push_back({step->op == inOperLE ? P::cStepUp : P::cStepDown});
    } else {
        Pending done{P::cLeave};
        done.resume = p.resumeAt.size();
        p.resumeAt.push_back(table[end]);
        ops.push_back(done);
    }
    // A conditional jump out of the body goes through a leave of its own;
    // a jump out of it is one. (Targets are ops through opAt.)
    const size_t count = ops.size();
    for (size_t i = 0; i < count; ++i) {
        if (ops[i].back) {
            // (A conditional one through a jump back of its own.)
            Pending back{P::cLoopBack, 0, 0, 0, ops[i].target, ops[i].backResume};
            if (ops[i].code == P::cJump) {
                ops[i] = back;
            } else {
                opAt.push_back(ops.size());
                ops[i].target = opAt.size() - 1;
                ops.push_back(back);
            }
            continue;
        }
        if (ops[i].target < kOut)
            continue;
        const Pending leave{P::cLeave, 0, 0, 0, 0, ops[i].target - kOut};
        if (ops[i].code == P::cJump) {
            ops[i] = leave;
        } else {
            opAt.push_back(ops.size());
            ops[i].target = opAt.size() - 1;
            ops.push_back(leave);
        }
    }
    const size_t nv = p.vars.size(), nc = p.constants.size();
    if (nv + nc + depth > size_t(P::MaxRegisters) || ops.size() > 0xFFFF || p.resumeAt.size() > 0xFFFF)
        return nullptr;
    auto reg = [&](unsigned x) {
        return uint8_t(x >= kTemp ? nv + nc + (x - kTemp) : x >= kConst ? nv + (x - kConst) : x);
    };
    for (const Pending& op : ops) {
        const bool jumps = op.code >= P::cJumpIfFalse && op.code <= P::cJump;
        if (op.code == P::cElement)
            p.ops.push_back({op.code, reg(op.d), reg(op.a), uint8_t(op.array), op.reader, uint16_t(op.resume)});
        else if (op.code == P::cElementStore)
            p.ops.push_back({op.code, uint8_t(op.array), reg(op.a), reg(op.b), 0, uint16_t(op.resume)});
        else if (op.code == P::cLoopBack)
            p.ops.push_back({op.code, 0, 0, 0, uint16_t(opAt[op.target]), uint16_t(op.resume)});
        else if (op.code == P::cHostConst)
            p.ops.push_back({op.code, reg(op.d), uint8_t(op.a), 0, 0, uint16_t(op.resume)});
        else
            p.ops.push_back({op.code, reg(op.d), reg(op.a), reg(op.b), uint16_t(jumps ? opAt[op.target] : 0),
                             uint16_t(op.resume)});
    }
    p.stepOp = opAt[end - first];
    p.depth = int(depth);
    shortenConditions(p, unsigned(nv + nc));
    // The variables some path through the body reads before it writes them
    // (passes in order until the jumps back change nothing: a pass sees
    // every path through the jumps forward).
    std::vector<uint64_t> written(p.ops.size(), ~uint64_t(0));   // on every path to the operation
    written[0] = 0;
    uint64_t readFirst = 0;
    for (bool again = true; again;) {
    again = false;
    readFirst = 0;
    for (size_t i = 0; i < p.stepOp; ++i) {
        const P::Op& o = p.ops[i];
        const uint64_t w = written[i];
        auto read = [&](uint8_t x) {
            if (x < nv && !(w >> x & 1))
                readFirst |= uint64_t(1) << x;
        };
        const bool jumps = (o.code >= P::cJumpIfFalse && o.code <= P::cJump) || o.code == P::cLoopBack;
        uint64_t out = w;
        if (o.code == P::cHostConst) {
            // (reads no register)
        } else if (o.code == P::cDivConst || o.code == P::cModConst || o.code == P::cMove || o.code == P::cElement
            || jumps) {
            if (o.code != P::cJump && o.code != P::cLoopBack)
                read(o.a);
        } else {
            read(o.a);
            read(o.b);
        }
        // (An element store's d is its array, no register.)
        if (!jumps && o.code != P::cElementStore && o.d < nv)
            out |= uint64_t(1) << o.d;
        if (jumps) {
            // (A conditional jump back goes through a jump back of its own
            // after the body's operations.)
            size_t to = o.target;
            if (to >= p.stepOp && p.ops[to].code == P::cLoopBack)
                to = p.ops[to].target;
            if (to <= i && (written[to] & out) != written[to])
                again = true;   // (a jump back: its statement is seen again)
            written[to] &= out;
        }
        if (o.code != P::cJump && o.code != P::cLoopBack && i + 1 < written.size())
            written[i + 1] &= out;
    }
    }
    p.mayStartEmpty = ~readFirst;
    // The variable registers only moves and element stores (their values)
    // read, and the element reads whose value a move or an element store
    // takes next: texts there are held as they stand (see rtHeld).
    uint64_t onlyMoved = nv >= 64 ? ~uint64_t(0) : (uint64_t(1) << nv) - 1;
    if (step)
        onlyMoved &= ~uint64_t(3);   // (the counter and the stop value)
    auto movedOnly = [](const P::Op& o, uint8_t r) {
        return (o.code == P::cMove && o.a == r) || (o.code == P::cElementStore && o.b == r && o.a != r);
    };
    for (const P::Op& o : p.ops) {
        switch (o.code) {
        case P::cMove: case P::cHostConst: case P::cJump: case P::cLeave: case P::cLoopBack: case P::cStepUp:
        case P::cStepDown:
            break;
        case P::cElement: case P::cElementStore: case P::cDivConst: case P::cModConst: case P::cNot:
        case P::cJumpIfFalse: case P::cJumpIfTrue: case P::cTestIfFalse: case P::cTestIfTrue:
            if (o.a < nv)
                onlyMoved &= ~(uint64_t(1) << o.a);
            break;
        default:
            for (const uint8_t r : {o.a, o.b})
                if (r < nv)
                    onlyMoved &= ~(uint64_t(1) << r);
            break;
        }
    }
    p.heldVars = onlyMoved;
    for (size_t i = 0; i < p.ops.size(); ++i) {
        P::Op& o = p.ops[i];
        if (o.code != P::cElement || o.target != P::kReadByAny)
            continue;
        bool hold = o.d < nv && (onlyMoved >> o.d & 1);
        // (A value on the stack: the next operation that names its
        // register, with no jump before it.)
        for (size_t j = i + 1; o.d >= nv && j < p.ops.size(); ++j) {
            const P::Op& x = p.ops[j];
            if (movedOnly(x, o.d)) {
                hold = true;
                break;
            }
            if ((x.code >= P::cJumpIfFalse && x.code <= P::cStepDown) || x.code == P::cLoopBack || x.d == o.d
                || x.a == o.d || x.b == o.d)
                break;
        }
        if (hold)
            o.target = P::kReadByMove;
    }
    // The variables only the comparisons read (never the counter or the
    // stop value, and none the program writes).
    uint64_t readOtherwise = step ? 3 : 0;
    for (const P::Op& o : p.ops) {
        auto read = [&](uint8_t x) {
            if (x < nv)
                readOtherwise |= uint64_t(1) << x;
        };
        switch (o.code) {
        case P::cEqual: case P::cNE: case P::cLess: case P::cLE: case P::cGreater: case P::cGE:
        case P::cJump: case P::cLeave: case P::cStepUp: case P::cStepDown: case P::cLoopBack: case P::cHostConst:
            break;
        case P::cDivConst: case P::cModConst: case P::cNot: case P::cMove: case P::cElement:
        case P::cJumpIfFalse: case P::cJumpIfTrue: case P::cTestIfFalse: case P::cTestIfTrue:
            read(o.a);
            break;
        default:   // (the other operators, an element store's index and value)
            read(o.a);
            read(o.b);
            break;
        }
    }
    for (size_t i = 0; i < nv; ++i)
        p.vars[i].comparedOnly = !p.vars[i].written && !(readOtherwise >> i & 1);
    for (size_t i = 0; i < nv; ++i) {
        p.mayAlias |= p.vars[i].local != p.vars[0].local;
        if (p.vars[i].written)
            p.written.push_back(uint8_t(i));
    }
    p.varCount = uint8_t(nv);
    p.arrayCount = uint8_t(p.arrays.size());
    p.constantCount = uint8_t(nc);
    // (Every offset inside the range of its kind; an empty range tests
    // nothing: low 0, high -1, and the stack top is never below 0.)
    bool anyLocal = false, anyGlobal = false;
    auto bound = [&](bool local, int32_t offset) {
        int64_t& low = local ? p.localLow : p.globalLow;
        int64_t& high = local ? p.localHigh : p.globalHigh;
        bool& any = local ? anyLocal : anyGlobal;
        low = any ? std::min(low, int64_t(offset)) : offset;
        high = any ? std::max(high, int64_t(offset)) : offset;
        any = true;
    };
    for (const P::Var& x : p.vars)
        bound(x.local, x.offset);
    for (const P::ArrayVar& x : p.arrays)
        bound(x.local, x.offset);
    const P::Op& only = p.ops[0];
    p.accumulate = step && p.stepOp == 1 && (only.code == P::cAdd || only.code == P::cSub || only.code == P::cMul)
                   && only.d == only.a && only.d >= 2 && only.d < nv && only.b != only.d;
    // Programs stay for the code's life: their lists take no more than they hold.
    p.ops.shrink_to_fit();
    p.arrays.shrink_to_fit();
    p.hostConsts.shrink_to_fit();
    p.resumeAt.shrink_to_fit();
    p.vars.shrink_to_fit();
    p.constants.shrink_to_fit();
    p.constantTypes.shrink_to_fit();
    p.written.shrink_to_fit();
    return program;
}

std::unique_ptr<TLoopProgram> loopProgram(const TRecordTable& table, const R& head, const F& step)
{
    return registerProgram(table, size_t(static_cast<const R*>(head.vPointer2)->vIndex), size_t(head.vIndex), head,
                           &step);
}

// The run a record heads as a TFusedMore (moved into one if it is not).
TFusedMore* moreRunAt(TBindingStore& binding, R& head)
{
    F* f = static_cast<F*>(head.Binding());
    if (f->more)
        return static_cast<TFusedMore*>(f);
    TFusedMore* more = binding.moreRuns.Add();
    static_cast<F&>(*more) = *f;
    more->more = true;   // (its head's fields as compiled were all zero)
    head.SetBinding(static_cast<F*>(more));
    return more;
}

// Regions of integer work (see hRegion), made last: the records by their
// position through steps, as the record table has gone by then.
void makeRegions(M& m, const TRecordSteps& table, const std::vector<bool>& tryEdge)
{
    const size_t n = table.size();
    TBindingStore& binding = m.Program()->BindingStore();
    auto runAt = [&table](size_t k) { return static_cast<F*>(table[k]->Binding()); };
    auto moreAt = [&](size_t k) { return moreRunAt(binding, *table[k]); };
    // Regions of integer work elsewhere (a routine's statements, a while
    // loop's turn, a branch): records of the kinds a register program
    // takes, outside the loops above and within one try block part, run
    // from their first record in registers (see hRegion) where they hold
    // enough work to pay for reading and writing their variables.
    std::vector<bool> taken(n, false);   // a loop's or a for step's records
    for (size_t k = 0; k < n; ++k) {
        const F* f = runAt(k);
        if (!f || (f->tail != F::tForStep && !f->loopOf()))
            continue;
        taken[k] = true;
        f->forEachRange([&](const F::Range& c) {
            for (int32_t j = 0; j < c.count; ++j)
                if (c.first + j >= 0 && size_t(c.first + j) < n)
                    taken[size_t(c.first + j)] = true;
        });
    }
    // The change of the plain records' stack depth a record of a region
    // makes; 2 for one a region does not take.
    auto depthChange = [&table](const R& r) -> int {
        switch (r.OpCode) {
        case inPushVar: case inPushGlobalVar: return 1;
        // A host constant: its getter's call pushes its value (with the
        // push of the result after it, which the call's step includes).
        case inCallProc: return r.Compute == &H::hCallConstant ? 1 : 2;
        case inPushOutput:
            return r.vIndex > 0 && table[size_t(r.vIndex - 1)]->Compute == &H::hCallConstant ? 0 : 2;
        case inPushIdxVar: case inPushGlobalIdxVar: return r.vByte == 1 ? 0 : 2;
        case inStoreIdxVar: case inStoreGlobalIdxVar: return r.vByte == 1 ? -2 : 2;
        case inPushInteger: return r.vByte ? 2 : 1;
        case inPushDouble: return 1;
        case inStoreVarInteger: return r.vByte ? 2 : 0;
        case inStoreVarDouble: return 0;
        case inCopyVar: case inJump: case inTestIfFalse: case inTestIfTrue: case inOperNot: return 0;
        case inStoreVar: case inStoreGlobalVar: case inStoreVarRef: case inVarTest: case inJumpIfFalse:
        case inJumpIfTrue:
        case inOperAdd: case inOperSub: case inOperMul: case inOperSlash: case inOperDiv: case inOperMod: case inOperAnd:
        case inOperOr: case inOperXor: case inOperShl: case inOperShr: case inOperEqual: case inOperNE:
        case inOperLess: case inOperLE: case inOperGreater: case inOperGE:
            return -1;
        default: return 2;
        }
    };
    constexpr size_t MinRegionRecords = 8, MaxRegionLength = 256, MaxRegionVariables = 8, MaxRegionConstants = 12;
    // The heads of loops (records a later one jumps back to), and the last
    // record that jumps back to each: a region takes a loop whose head is
    // not its own first record only whole (its jumps back inside it), and
    // otherwise ends before its head, so that each turn of the loop can run
    // as a region of its own (inside a region it would run record by
    // record).
    std::vector<bool> loopHead(n, false);
    // (Kept for the heads only: most records head no loop.)
    std::unordered_map<size_t, size_t> lastBack;
    for (size_t k = 0; k < n; ++k) {
        const R& r = *table[k];
        const bool jumps = r.OpCode == inJump || r.OpCode == inJumpIfFalse || r.OpCode == inJumpIfTrue;
        if (jumps && r.vPointer && size_t(static_cast<const R*>(r.vPointer)->vIndex) <= k) {
            const size_t to = size_t(static_cast<const R*>(r.vPointer)->vIndex);
            loopHead[to] = true;
            size_t& last = lastBack[to];
            last = std::max(last, k);
        }
    }
    // The region from record i on, if one pays (see hRegion); gives where
    // the search goes on. wholeLoops: it may hold loops whose heads are not
    // its first record, whole.
    auto regionAt = [&](size_t i, bool wholeLoops) -> size_t {
        // (After a jump at its head, a region's records would be reached
        // only by jumps into its middle, which run them one by one.)
        if (taken[i] || depthChange(*table[i]) == 2 || table[i]->OpCode == inJump)
            return i + 1;
        // The ends of its statements (the stack back where it began), the
        // longest first; none inside a loop it holds whole.
        std::vector<size_t> ends;
        int depth = 0;
        size_t whole = 0;   // the least end past the loops it holds
        for (size_t j = i; j < n && j < i + MaxRegionLength && !taken[j] && (j == i || !tryEdge[j]); ++j) {
            if (j != i && loopHead[j]) {
                if (!wholeLoops)
                    break;
                whole = std::max(whole, lastBack.at(j) + 1);
            }
            const int d = depthChange(*table[j]);
            if (d == 2 || depth + d < 0)
                break;
            depth += d;
            if (depth == 0 && j + 1 >= whole)
                ends.push_back(j + 1);
        }
        // The longest, one in the middle and the shortest worth a region
        // are tried (a few tries per statement: binding stays linear in the
        // length of a long flat script).
        std::unique_ptr<TLoopProgram> region;
        size_t end = i;
        size_t worth = 0;
        while (worth < ends.size() && ends[worth] - i < MinRegionRecords)
            ++worth;
        if (worth < ends.size()) {
            const size_t tries[] = {ends.size() - 1, (worth + ends.size() - 1) / 2, worth};
            for (size_t k = 0; k < std::size(tries) && !region; ++k) {
                if (k > 0 && tries[k] >= tries[k - 1])
                    continue;
                end = ends[tries[k]];
                region = registerProgram(table, i, end, *table[i], nullptr);
            }
        }
        // Each run reads all its variables and constants: a region with many
        // (a long case statement) costs more than the path through it saves,
        // and so would each part of it, unless it holds a loop of its own,
        // whose turns read and write them once; so does one whose first
        // statements leave it at once (a branch of one statement jumping
        // out).
        const bool loops = region && std::any_of(region->ops.begin(), region->ops.end(), [](const TLoopProgram::Op& o) {
            return o.code == TLoopProgram::cLoopBack;
        });
        if (region && !loops
            && (region->vars.size() > MaxRegionVariables || region->constants.size() > MaxRegionConstants)) {
            return end;
        }
        // The records run from the head on the path that falls through each
        // conditional jump, up to where it leaves the region.
        size_t path = 0;
        for (size_t k = i; k < end;) {
            const R& r = *table[k];
            const bool jumps = r.OpCode == inJump || r.OpCode == inJumpIfFalse || r.OpCode == inJumpIfTrue
                               || r.OpCode == inVarTest;
            const size_t to = jumps && r.vPointer ? size_t(static_cast<const R*>(r.vPointer)->vIndex) : 0;
            if (jumps && to >= i && to <= k && region) {
                // A loop of the region's own: its variables are read and
                // written once for all its turns (counted as three).
                path *= 3;
                break;
            }
            if (jumps && (to <= k || to > end))
                break;
            // (An element's read or write costs the plain records about
            // three records' dispatches.)
            const bool element = r.OpCode == inPushIdxVar || r.OpCode == inPushGlobalIdxVar
                                 || r.OpCode == inStoreIdxVar || r.OpCode == inStoreGlobalIdxVar;
            path += element ? 4 : 1;
            k = r.OpCode == inJump ? to : k + 1;
        }
        // (About three records' dispatches pay for reading a variable into a
        // register, as many for writing it back, and half of one for a
        // constant; a loop of the region's own pays for them with its
        // turns.)
        if (region && !loops
            && (path < MinRegionRecords
                || path < 3 * (region->vars.size() + region->written.size()) + region->constants.size() / 2)) {
            return end;
        }
        if (!region)
            return ends.empty() ? i + 1 : ends[0];
        R* head = table[i];
        TFusedMore* f;
        if (runAt(i)) {
            f = moreAt(i);
        } else {
            f = binding.moreRuns.Add();
            f->more = true;
            f->headHandler = head->Compute;
            f->original = {head->vInteger1, head->vSmallInt, head->vSave2};
            head->SetBinding(static_cast<F*>(f));
        }
        region->stepHandler = head->Compute;
        f->loop = region.get();
        f->cover(int32_t(i + 1), int32_t(end - i - 1));
        binding.loops.push_back(std::move(region));
        head->Compute = &H::hRegion;
        return end;
    };
    // Regions that hold whole loops first, then the loops inside them as
    // regions of their own: where a turn leaves the outer region, the
    // plain records go on into the loop's own region.
    std::vector<std::pair<size_t, size_t>> outer;
    for (size_t i = 0; i < n;) {
        const size_t next = regionAt(i, true);
        if (table[i]->Compute == &H::hRegion)
            outer.emplace_back(i, next);
        i = next;
    }
    for (const auto& [head, end] : outer)
        for (size_t i = head + 1; i < end;)
            i = loopHead[i] && table[i]->Compute != &H::hRegion ? regionAt(i, false) : i + 1;
}
} // namespace

void H::fuseExpressions(M& m, TRecordTable& table)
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
    // Element reads only compared: pushed as references to the elements.
    LentReads lentOut = lentReads(table, leader);
    const std::vector<bool>& lent = lentOut.lent;
    for (size_t k = 0; k < n; ++k)
        if (lent[k])
            table[k]->Compute = table[k]->OpCode == inPushIdxVar ? &H::hPushIdxVarLent : &H::hPushGlobalIdxVarLent;
    auto isOperator = [&](size_t k) { return isFusedOp(table[k]->OpCode); };
    TBindingStore& binding = m.Program()->BindingStore();
    // The fused run a record heads (its binding data; binding cleared it).
    auto runAt = [&table](size_t k) { return static_cast<F*>(table[k]->Binding()); };
    size_t i = 0;
    while (i < n) {
        R* head = table[i];
        // (Made a TFusedMore only where it needs one: see TFusedMore.)
        TFusedMore f;
        Variant leftConst;   // a constant left operand (the head's; the run keeps no copy)
        // A constant right operand, and the push that gives it: the run
        // keeps it only as a string's pooled copy (see TFusedMore).
        Variant rightConst;
        const R* rightPush = nullptr;
        size_t k;   // index of the operator record
        bool caseTest = false;
        if (isPush(head->OpCode) && i + 2 < n && isPush(table[i + 1]->OpCode) && isOperator(i + 2) && !leader[i + 1]
            && !leader[i + 2] && operandOf(*head, f.left, leftConst)
            && operandOf(*table[i + 1], f.right, rightConst)) {
            rightPush = table[i + 1];
            k = i + 2;
        } else if (isPush(head->OpCode) && i + 1 < n && isOperator(i + 1) && !leader[i + 1]
                   && operandOf(*head, f.right, rightConst)) {
            rightPush = head;
            f.left = F::Operand{F::sStack, -1};   // the value below the pushed one
            f.onStack = 1;
            k = i + 1;
        } else if (isPush(head->OpCode) && i + 1 < n && table[i + 1]->OpCode == inVarTest && !leader[i + 1]
                   && operandOf(*head, f.right, rightConst)) {
            rightPush = head;
            // A case test: the pushed value and the case's value (a local)
            // compared for equality, a jump as the test's flag says.
            f.left = F::Operand{F::sLocal, table[i + 1]->vInteger2};
            k = i + 1;
            caseTest = true;
        } else if (isOperator(i) && i + 1 < n && !leader[i + 1]
                   && (table[i + 1]->OpCode == inStoreVar || table[i + 1]->OpCode == inStoreGlobalVar
                       || (testedByJump(head->OpCode)
                           && (table[i + 1]->OpCode == inJumpIfFalse || table[i + 1]->OpCode == inJumpIfTrue)))) {
            f.left = F::Operand{F::sStack, -2};
            f.right = F::Operand{F::sStack, -1};
            f.onStack = 2;
            k = i;
        } else if (const int indexes = elementAccess(table, leader, i); indexes > 0) {
            // An element at one or two indexes pushed just before.
            k = i + size_t(indexes);
            operandOf(*head, f.left, leftConst);
            if (indexes == 2 && operandOf(*table[i + 1], f.right, rightConst))
                rightPush = table[i + 1];
            const TInstruction access = table[k]->OpCode;
            f.tail = access == inPushIdxVar || access == inPushGlobalIdxVar ? F::tElement : F::tElementStore;
            f.tailSlot = table[k]->vInteger;
            f.tailLocal = access != inPushGlobalIdxVar && access != inStoreGlobalIdxVar;
            f.lent = lent[k];
            f.lentArith = lentOut.arith[k];
        } else {
            ++i;
            continue;
        }
        f.op = caseTest ? inOperEqual : table[k]->OpCode;
        f.loopTest = !caseTest && isCompareOp(f.op) && table[k]->vByte == kForTest;
        size_t last = k;
        R* continueAt = nullptr;
        R* jumpTarget = nullptr;
        TGenericProc forStep = nullptr;
        R* forBody = nullptr;
        if (caseTest) {
            f.tail = table[k]->vByte ? F::tJumpIfTrue : F::tJumpIfFalse;
            jumpTarget = static_cast<R*>(table[k]->vPointer);
        } else if (f.tail != F::tElement && f.tail != F::tElementStore && k + 1 < n && !leader[k + 1]) {
            const R* t = table[k + 1];
            if (t->OpCode == inStoreVar || t->OpCode == inStoreGlobalVar) {
                f.tail = F::tStore;
                f.tailSlot = t->vInteger;
                f.tailLocal = t->OpCode == inStoreVar;
                last = k + 1;
            } else if (testedByJump(f.op) && (t->OpCode == inJumpIfFalse || t->OpCode == inJumpIfTrue)) {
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
                        jumpTarget = static_cast<R*>(t4->vPointer);
                        forBody = t4->Next;
                        f.cover(target->vIndex, 5);   // the store, t1 .. t4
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
        TGenericProc handler = forStep ? forStep : fitsHead(f) ? runHandler(f, leftConst, rightConst) : nullptr;
        if (f.tail == F::tElement || f.tail == F::tElementStore)
            handler = !fitsHead(f) ? nullptr : f.tail == F::tElement    ? (f.lent ? &H::hElementLent : &H::hElement)
                                                                 : &H::hElementStore;
        if (!handler) {
            ++i;
            continue;
        }
        f.cover(int32_t(i + 1), int32_t(last - i));
        if (continueAt && !forStep)
            f.cover(static_cast<const R*>(table[last]->vPointer)->vIndex);   // the store jumped to
        R* after = continueAt ? continueAt : table[last]->Next;
        R* goesOn = after;
        switch (f.tail) {
        case F::tPushJump: goesOn = jumpTarget; break;
        case F::tForStep: goesOn = forBody; break;
        default:
            if (f.tail == F::tJumpIfFalse || f.tail == F::tJumpIfTrue) {
                f.jumpWhen = f.tail == F::tJumpIfTrue;
            }
            // The record it falls into (for a conditional jump: when it does
            // not jump) may run from it at once, jumped to from elsewhere or
            // not, unless a try block's part begins or ends there.
            if (after && !tryEdge[size_t(after->vIndex)])
                f.chains = true;
            break;
        }
        // A string push's constant is in vPointer2, which the run takes:
        // on its own it pushes the run's copy.
        f.headHandler = head->OpCode == inPushString ? &H::hPushRunString : head->Compute;
        // (Read before the head's vPointer2 takes where the run goes on.)
        const Variant* rightString = f.right.source == F::sConst && rightConst.isString() && rightPush
                                         ? static_cast<const Variant*>(rightPush->vPointer2)
                                         : nullptr;
        const F::Original original{head->vInteger1, head->vSmallInt, head->vSave2};
        F* data;
        if (rightString || !original.zero() || f.covered2.count) {
            TFusedMore* more = binding.moreRuns.Add();
            *more = f;
            more->more = true;
            more->rightString = rightString;
            more->original = original;
            data = more;
        } else {
            data = binding.runs.Add();
            *data = static_cast<const F&>(f);
        }
        const F& e = *data;
        head->SetBinding(data);
        head->vPointer2 = goesOn;
        if (forStep) {
            head->vInteger1 = e.left.offset;
            head->vSmallInt = int16_t(e.right.offset);
            head->vPointer = jumpTarget;
        } else {
            placeInHead(*head, e, leftConst, rightConst, jumpTarget);
        }
        head->Compute = handler;
        i = last + 1;
    }

    // Chains: a run goes on with the run it falls into, at most MaxChain
    // runs from one head; a circle of runs is cut.
    std::vector<int8_t> depth(n, -1);   // -1 not settled, -2 being settled
    // Each chain is followed with a list up to a settled run, a circle or its
    // end, then settled backwards: long chains need no native stack.
    std::vector<size_t> path;
    for (size_t h = 0; h < n; ++h) {
        if (depth[h] >= 0 || !runAt(h))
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
            // The record the run falls into and may go on with (where it
            // goes on, its vPointer2, still without the chain's mark).
            const R* c = runAt(x)->chains ? static_cast<const R*>(table[x]->vPointer2) : nullptr;
            if (!c || !runAt(size_t(c->vIndex))) {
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
                table[at]->vPointer2 = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(table[at]->vPointer2) | 1);
                d = next + 1;
            }
            depth[at] = int8_t(d);
            next = d;
        }
    }
    // (Given back before the statement runs and the regions are made.)
    std::vector<int8_t>().swap(depth);
    std::vector<size_t>().swap(path);

    // The run record k heads as a TFusedMore (moved into one if it is not).
    auto moreAt = [&](size_t k) { return moreRunAt(binding, *table[k]); };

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
        F* a = runAt(i);
        F* b = runAt(i + 3);
        if (!a || !b || leader[i + 3] || a->tail != F::tPush || a->onStack != 0 || !isArith(a->op)
            || !isArith(b->op))
            continue;
        size_t lastHead;
        F* store;
        int leaves;
        F* c = i + 6 < n ? runAt(i + 6) : nullptr;
        if (b->onStack == 0 && b->tail == F::tPush && c && !leader[i + 6] && c->onStack == 2 && c->tail == F::tStore
            && isArith(c->op)) {
            leaves = 4;
            lastHead = i + 6;
            store = c;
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
        F::Statement t;
        // A left constant is its head's push (of a number: the runs are
        // arithmetic).
        auto headConst = [](const R& head) {
            return head.OpCode == inPushDouble ? Variant(head.vDouble) : Variant::fromInt64(head.valueInt64);
        };
        const Variant aLeft = headConst(*table[i]), bLeft = headConst(*table[i + 3]);
        // A right constant is the second push's (a: push, push, op; b the
        // same with four leaves), or the head's own (b: push, op).
        const Variant aRight = headConst(*table[i + 1]), bRight = headConst(*table[leaves == 4 ? i + 4 : i + 3]);
        const std::pair<const F::Operand*, const Variant*> leaf[4] = {
            {&a->left, &aLeft}, {&a->right, &aRight},
            {leaves == 4 ? &b->left : &b->right, leaves == 4 ? &bLeft : &bRight},
            {&b->right, &bRight}};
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
        t.compute = statementCompute(leaves, a->op, b->op, leaves == 4 ? store->op : inOperAdd);
        // The first run, with the statement, moves to a statement run.
        TStatementRun* run = binding.statements.Add();
        if (a->more)
            static_cast<TFusedMore&>(*run) = static_cast<const TFusedMore&>(*a);
        else
            static_cast<F&>(*run) = *a;
        run->more = true;
        run->statement = t;
        run->statementRun = true;
        // The debugger splits the statement where any of its records is patched.
        for (size_t c = i + 3; c <= lastHead; c += 3) {
            run->cover(int32_t(c));
            runAt(c)->forEachRange([&](const F::Range& covered) { run->cover(covered.first, covered.count); });
        }
        table[i]->SetBinding(static_cast<F*>(run));
        table[i]->Compute = statementFetch(leaves, kinds);
        i = lastHead;
    }

    // The guards of lent values (see lentReads): element reads given their
    // own handler and binding data (no run; an element read heads none
    // here, and a region headed by one later keeps this data as its own).
    for (const auto& [k, below] : lentOut.guards) {
        R* r = table[k];
        const F::Original original{r->vInteger1, r->vSmallInt, r->vSave2};
        F* g;
        if (original.zero()) {
            g = binding.runs.Add();
        } else {
            TFusedMore* more = binding.moreRuns.Add();
            more->more = true;
            more->original = original;
            g = more;
        }
        g->lentBelow = below;
        g->lent = lent[k];
        g->headHandler = r->OpCode == inPushIdxVar ? &H::hPushIdxVarGuarded : &H::hPushGlobalIdxVarGuarded;
        r->SetBinding(g);
        r->Compute = g->headHandler;
    }
    // (Read no more: given back before the loops' and regions' programs
    // are made.)
    std::vector<bool>().swap(leader);
    lentOut = LentReads();

    // For loops with an Integer step whose body is integer work the step
    // runs in registers (see hForLoop).
    for (size_t i = 0; i < n; ++i) {
        F* f = runAt(i);
        R* head = table[i];
        if (!f || f->tail != F::tForStep || head->OpCode != inPushInteger || head->vByte || !head->vPointer2)
            continue;
        std::unique_ptr<TLoopProgram> loop = loopProgram(table, *head, *f);
        if (!loop)
            continue;
        loop->stepHandler = head->Compute;
        loop->bodyHandler = static_cast<R*>(head->vPointer2)->Compute;
        TFusedMore* step = moreAt(i);
        step->loop = loop.get();
        binding.loops.push_back(std::move(loop));
        head->Compute = &H::hForLoop;
        // The step stands for the body too: the debugger splits the run
        // where any of its records is patched.
        const size_t body = size_t(static_cast<R*>(head->vPointer2)->vIndex);
        step->cover(int32_t(body), int32_t(i - body));
    }

    // The regions are found with the records reached by their links from
    // every few of them: the table's memory goes first, as the region
    // programs would take theirs on top of it.
    const TRecordSteps steps(table);
    table.release();
    makeRegions(m, steps, tryEdge);
}
