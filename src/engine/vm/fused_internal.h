// What the fused handlers share: the run a head record carries and how it
// goes on (chains), where a run's operands come from (the shapes and the
// flags of its head's fields), a slot's number, the operators on numbers as
// the plain operator records give them, and the binder's entries into the
// files of each kind of run. Which records become which runs is
// fuse_expressions.cpp's; each handler's file says what it stands for.
#pragma once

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
#include <cstring>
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
[[gnu::noinline]] inline R* runHead(M& m, R& r) { return fusedOf(r).headHandler(m, r); }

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
// An element run at three indexes: the first as at one or two, the second
// and third in the low and high halves of vSave2, each a constant of 32
// bits (kRightIndexConst, kThirdIndexConst) or a slot (a local with
// kRightLocal, kThirdLocal; else a global).
constexpr uint32_t kThreeIndexes = 1u << 28;
constexpr uint32_t kThirdLocal = 1u << 29;
constexpr uint32_t kThirdIndexConst = 1u << 30;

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
// them: four units at a time.
// The first n units of x and y: true when they are the same, else the
// first unit that differs in each.
[[gnu::always_inline]] inline bool sameUnits(const char16_t* x, const char16_t* y, qsizetype n, char16_t& ux,
                                             char16_t& uy)
{
    const char16_t* const end = x + n;
    for (; end - x >= 4; x += 4, y += 4) {
        uint64_t u, v;
        std::memcpy(&u, x, 8);
        std::memcpy(&v, y, 8);
        if (u != v) {
            // (units lie little-endian: the lowest set bit is in the first that differs)
            const int k = std::countr_zero(u ^ v) / 16;
            ux = x[k];
            uy = y[k];
            return false;
        }
    }
    for (; x != end; ++x, ++y)
        if (*x != *y) {
            ux = *x;
            uy = *y;
            return false;
        }
    return true;
}

template<TInstruction Op>
[[gnu::always_inline]] inline bool compareStrings(const QString& a, const QString& b)
{
    const qsizetype na = a.size(), nb = b.size();
    // (The units as they lie: none are read of an empty string, whose
    // pointer may be null.)
    const char16_t* x = a.data_ptr().data();
    const char16_t* y = b.data_ptr().data();
    char16_t ux, uy;
    if constexpr (Op == inOperEqual || Op == inOperNE) {
        // (the units are reached only for equal lengths)
        bool equal = na == nb;
        if (equal && x != y)
            equal = sameUnits(x, y, na, ux, uy);
        return (Op == inOperEqual) == equal;
    } else {
        const qsizetype n = std::min(na, nb);
        if (x == y || sameUnits(x, y, n, ux, uy))
            return compareValues<Op>(na, nb);
        return compareValues<Op>(int(ux), int(uy));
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
// Operand sources of a statement run's fetch handler.
enum LeafKind : int { kLeafConst, kLeafGlobal, kLeafLocal };
} // namespace

struct TLoopProgram;

// The binder's entries into the files of the handlers it binds.
namespace fused {

// fused_runs.cpp: the handler of a run by its operator, tail and shape;
// nullptr for none.
TGenericProc runHandler(const F& f, const Variant& leftConst, const Variant& rightConst);

// fused_elements.cpp

// The number of indexes (1, 2 or 3) pushed from the record at i on by
// pushes of a local, a global or an Integer constant, right before the read
// or write of an element of a variable's array at them; 0 for anything else.
int elementAccess(const TRecordSteps& table, const std::vector<bool>& leader, size_t i);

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
LentReads lentReads(const TRecordSteps& table, const std::vector<bool>& leader);

// fused_appends.cpp: binds the joins and the store of each statement that
// stores into the text it starts from (see hAppendPiece).
void appendChains(const TRecordSteps& table);

// fused_statements.cpp: the operations of a statement run by its operators
// (C unused with three leaves), and its fetch handler by its leaves' kinds.
F::Statement::Compute statementCompute(int leaves, TInstruction a, TInstruction b, TInstruction c);
TGenericProc statementFetch(int leaves, const int* kinds);

// fused_for_steps.cpp: the handler of a for loop's step by where its counter
// and stop value live, its test (inOperLE or inOperGE) and whether the step
// is an Integer.
TGenericProc forStepHandler(bool counterGlobal, bool stopGlobal, TInstruction op, bool intStep);

// loop_programs.cpp: a for loop's register program (see hForLoop), nullptr
// where its body is not integer work (holes: but for statements that call,
// see TLoopProgram::entries); the run a record heads as a TFusedMore; the
// regions of integer work (see hRegion), made last.
std::unique_ptr<TLoopProgram> loopProgram(const TRecordSteps& table, const R& head, const F& step, bool holes);
TFusedMore* moreRunAt(TBindingStore& binding, R& head);
void makeRegions(M& m, const TRecordSteps& table, const std::vector<bool>& tryEdge);

} // namespace fused
