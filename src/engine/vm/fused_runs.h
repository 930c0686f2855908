// The handlers of the fused runs of one operator (see fused_runs.cpp for
// the records they stand for), hRun and hRunMixed, as templates by
// operator, tail and operand shape, and the table of one operator's
// handlers. Each operator's are instantiated in a file of its own
// (fused_runs_addsub.cpp, fused_runs_equal.cpp ...: compiling them is
// spread over several units), which runHandler reaches.
#pragma once
#include "engine/vm/fused_internal.h"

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

namespace {
[[gnu::noinline]] inline void releaseOperands(Variant* operands, int n)
{
    for (int i = 0; i < n; ++i)
        if (operands[i].managed())
            fastvalue::release(operands[i]);
}

// A comparison run of two texts (each in a slot or on the stack, one
// reference followed): their UTF-16 units compared at once. Anything else
// (a number, a text held as its number, a for loop's test) is hRunMixed's.
template<TInstruction Op, int TailKind, int Shape>
[[gnu::noinline]] R* textPairRun(M& m, R& r)
{
    constexpr int onStack = onStackOf(Shape);
    Variant* const stack = H::slotsOf(m);
    const int top = H::stackTopOf(m);
    const uint32_t flags = uint32_t(r.vInteger1);
    const Variant* a;
    const Variant* b;
    if constexpr (leftOnStack(Shape)) {
        a = stack + top - onStack;
    } else {
        const int index = int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? H::stackBase(m) : 0);
        if (unsigned(index) >= unsigned(M::StackSize)) [[unlikely]]
            return H::hRunMixed<Op, TailKind, Shape>(m, r);
        a = stack + index;
    }
    if constexpr (rightOnStack(Shape)) {
        b = stack + top - 1;
    } else {
        const int index = int(r.vSmallInt) + (flags & kRightLocal ? H::stackBase(m) : 0);
        if (unsigned(index) >= unsigned(M::StackSize)) [[unlikely]]
            return H::hRunMixed<Op, TailKind, Shape>(m, r);
        b = stack + index;
    }
    if (a->isByRef())
        a = a->refTarget();
    if (b->isByRef())
        b = b->refTarget();
    // Two texts of any kinds (UnicodeString, String, OleStr, mixed)
    // compare by their units, as the general comparison compares them;
    // texts held as their numbers, and a text beside anything else (a
    // number: compared as the number the text reads as), go the general
    // way.
    auto written = [](const Variant* v) {
        const uint16_t t = v->vt();
        return (t == varUString || ((t & ~2) == varString || t == varOleStr)) && !v->textPending();
    };
    if (!written(a) || !written(b) || (flags & kLoopTest)) [[unlikely]]
        return H::hRunMixed<Op, TailKind, Shape>(m, r);
    const int rest = top - onStack;
    Variant* dst = nullptr;
    if constexpr (TailKind == kPush && onStack > 0) {
        dst = stack + rest;   // the left operand's slot
    } else if constexpr (TailKind != kBranch) {
        dst = tailDestination<TailKind>(m, r, rest);
        const bool operandSlot = onStack > 0 && dst >= stack + rest && dst < stack + top;
        if (!dst || (dst->managed() && !operandSlot)) [[unlikely]]
            return H::hRunMixed<Op, TailKind, Shape>(m, r);
    }
    const bool truth = compareStrings<Op>(a->writtenString(), b->writtenString());
    // The operands on the stack go (a text's holder given back); out of
    // line, so the common way (lent or slot operands) calls nothing.
    if constexpr (onStack > 0)
        if (stack[rest].managed() || (onStack == 2 && stack[rest + 1].managed())) [[unlikely]]
            releaseOperands(stack + rest, onStack);
    if constexpr (TailKind == kBranch) {
        if constexpr (onStack > 0)
            H::setStackTop(m, rest);
        return truth ? goOn(m, r) : static_cast<R*>(r.vPointer);
    } else {
        dst->setPlain(varBoolean, truth ? 1 : 0);
        if constexpr (TailKind == kPush || onStack > 0)
            H::setStackTop(m, rest + (TailKind == kPush ? 1 : 0));
        return goOn(m, r);
    }
}
} // namespace

namespace {
// A run of + - * / whose operands are numbers (Double, Integer, Int64; a
// reference followed one step) where hRun's integers end: two Doubles at
// once, others as operate() takes them; everything else (an overflow, a
// debugger's run, the stack's ends) hRunMixed's.
template<TInstruction Op, int TailKind, int Shape>
[[gnu::noinline]] R* numbersRun(M& m, R& r)
{
    static_assert(isArith(Op) && TailKind != kBranch && !stringConst(Shape));
    constexpr int onStack = onStackOf(Shape);
    const int top = H::stackTopOf(m);
    if (H::debugging(m) || (onStack > 0 && top < onStack) || top - onStack + 2 > H::stackUsedOf(m)) [[unlikely]]
        return H::hRunMixed<Op, TailKind, Shape>(m, r);
    Variant* const stack = H::slotsOf(m);
    const uint32_t flags = uint32_t(r.vInteger1);
    uint16_t ta, tb;
    uint64_t xa, xb;
    if constexpr (leftOnStack(Shape)) {
        if (!slotValue<false>(stack, top - onStack, ta, xa)) [[unlikely]]
            return H::hRunMixed<Op, TailKind, Shape>(m, r);
    } else if constexpr (leftConst(Shape)) {
        ta = leftConstType(Shape) ? leftConstType(Shape) : uint16_t(flags & kLeftDouble ? varDouble : varInt64);
        xa = r.valueUInt64;
    } else if (!slotValue(stack, int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? H::stackBase(m) : 0), ta, xa))
        [[unlikely]] {
        return H::hRunMixed<Op, TailKind, Shape>(m, r);
    }
    if constexpr (rightOnStack(Shape)) {
        if (!slotValue<false>(stack, top - 1, tb, xb)) [[unlikely]]
            return H::hRunMixed<Op, TailKind, Shape>(m, r);
    } else if constexpr (rightConst(Shape)) {
        tb = rightConstType(Shape) ? rightConstType(Shape) : uint16_t(flags & kRightDouble ? varDouble : varInt64);
        xb = onStack == 1 ? r.valueUInt64 : uint64_t(r.vSave2);
    } else if (!slotValue(stack, int(r.vSmallInt) + (flags & kRightLocal ? H::stackBase(m) : 0), tb, xb)) [[unlikely]] {
        return H::hRunMixed<Op, TailKind, Shape>(m, r);
    }
    uint16_t vt = varDouble;
    uint64_t bits;
    if (ta == varDouble && tb == varDouble) [[likely]] {
        const double x = std::bit_cast<double>(xa), y = std::bit_cast<double>(xb);
        const double v = Op == inOperSlash ? x / y : arith<Op>(x, y);
        // (0 for a finite v; NaN for an infinity, a NaN, and so for any
        // division by 0, which the general routine raises or keeps.)
        const double z = v - v;
        if (z != z) [[unlikely]]
            return H::hRunMixed<Op, TailKind, Shape>(m, r);
        bits = std::bit_cast<uint64_t>(v);
    } else if (!operate<Op>(ta, xa, tb, xb, vt, bits)) {
        return H::hRunMixed<Op, TailKind, Shape>(m, r);
    }
    const int rest = top - onStack;   // the stack without the operands (numbers: they own nothing)
    Variant* dst = tailDestination<TailKind>(m, r, rest);
    if (!dst || dst->managed()) [[unlikely]]
        return H::hRunMixed<Op, TailKind, Shape>(m, r);
    dst->setPlain(vt, bits);
    if constexpr (TailKind == kPush || onStack > 0)
        H::setStackTop(m, rest + (TailKind == kPush ? 1 : 0));
    return goOn(m, r);
}
} // namespace

namespace {
// Where hRun's integers end: numbersRun for + - *, else hRunMixed.
template<TInstruction Op, int TailKind, int Shape>
constexpr TGenericProc afterIntegers()
{
    if constexpr (isArith(Op))
        return &numbersRun<Op, TailKind, Shape>;
    else
        return &H::hRunMixed<Op, TailKind, Shape>;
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
        // (A lent element or character is a reference to it: followed.)
        const Variant* text = a->isByRef() ? a->refTarget() : a;
        if (!text->isString() || text->textPending() || (!equality && (flags & kLoopTest))
            || (TailKind != kBranch && (!dst || (dst->managed() && !(onStack > 0 && dst == a))))) [[unlikely]]
            return hRunMixed<Op, TailKind, Shape>(m, r);
        const bool truth = compareStrings<Op>(text->writtenString(), rightStringOf(r).writtenString());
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
    } else if constexpr (Op == inOperSlash && !stringConst(Shape)) {
        return numbersRun<Op, TailKind, Shape>(m, r);   // (a quotient is no integer)
    } else if constexpr ((isArith(Op) || isCompareOp(Op) || isIntegerOp(Op)) && !stringConst(Shape)) {
        // Anything but integers: numbersRun for + - * (the general run after
        // it), else hRunMixed (two texts compared: textPairRun).
        constexpr TGenericProc other = afterIntegers<Op, TailKind, Shape>();
        constexpr int onStack = onStackOf(Shape);
        const int top = m.FStackTop;
        if (m.FDebugFlags || (onStack > 0 && top < onStack) || top - onStack + 2 > m.FStackUsed) [[unlikely]]
            return other(m, r);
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
        // (Two texts compared: textPairRun.)
        constexpr bool textPair = isCompareOp(Op) && !leftConst(Shape) && !rightConst(Shape);
        if constexpr (leftOnStack(Shape)) {
            if (!integerOf(stack[top - onStack], x)) [[unlikely]]
                return textPair ? textPairRun<Op, TailKind, Shape>(m, r) : other(m, r);
        } else if constexpr (leftConst(Shape)) {
            if (leftConstType(Shape) == varDouble || (!leftConstType(Shape) && (flags & kLeftDouble))) [[unlikely]]
                return other(m, r);
            x = r.valueInt64;
            narrow = false;
        } else {
            const int index = int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? base : 0);
            if (unsigned(index) >= unsigned(M::StackSize) || !integerOf(stack[index], x)) [[unlikely]]
                return textPair ? textPairRun<Op, TailKind, Shape>(m, r) : other(m, r);
        }
        if constexpr (rightOnStack(Shape)) {
            if (!integerOf(stack[top - 1], y)) [[unlikely]]
                return other(m, r);
        } else if constexpr (rightConst(Shape)) {
            if (rightConstType(Shape) == varDouble || (!rightConstType(Shape) && (flags & kRightDouble))) [[unlikely]]
                return other(m, r);
            y = onStack == 1 ? r.valueInt64 : int64_t(r.vSave2);
            narrow = false;
        } else {
            const int index = int(r.vSmallInt) + (flags & kRightLocal ? base : 0);
            if (unsigned(index) >= unsigned(M::StackSize) || !integerOf(stack[index], y)) [[unlikely]]
                return other(m, r);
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
                return other(m, r);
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
                    return other(m, r);
                vt = varInt64;
                bits = uint64_t(v);
            }
        }
        Variant* dst = tailDestination<TailKind>(m, r, rest);
        if (!dst || dst->managed()) [[unlikely]]
            return other(m, r);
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
} // namespace

namespace fused {
// A run's handler by its operator (a comparison's jump when true already
// turned into its complement's jump when false): each operator's handlers
// in a file of its own, two or three light ones in one.
TGenericProc addSubRun(TInstruction op, int tailKind, int shape);
TGenericProc mulSlashRun(TInstruction op, int tailKind, int shape);
TGenericProc equalRun(TInstruction op, int tailKind, int shape);
TGenericProc notEqualRun(TInstruction op, int tailKind, int shape);
TGenericProc lessRun(TInstruction op, int tailKind, int shape);
TGenericProc greaterOrEqualRun(TInstruction op, int tailKind, int shape);
TGenericProc greaterRun(TInstruction op, int tailKind, int shape);
TGenericProc lessOrEqualRun(TInstruction op, int tailKind, int shape);
TGenericProc divRun(TInstruction op, int tailKind, int shape);
TGenericProc modRun(TInstruction op, int tailKind, int shape);
TGenericProc logicRun(TInstruction op, int tailKind, int shape);
TGenericProc shiftRun(TInstruction op, int tailKind, int shape);
} // namespace fused
