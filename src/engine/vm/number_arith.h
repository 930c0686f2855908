#pragma once
// + - * / of the two values on the stack top when both are plain numbers
// (Double, Integer, Int64), in line in the operator handlers and the first
// join of an append (a[i] := a[i] + x on numbers). A Double pair is tested
// first, so other values pay one compare before their general path. The
// results are those of the handlers' general paths: Integer with Integer
// gives the narrowest whole kind (+ - *), Int64 with a whole number an
// Int64, a Double with any of them a Double, / always a Double. Whatever
// the general routine treats otherwise (an Int64 overflow, a result that is
// not finite, a division by zero, any other kind) is left to it.
#include "engine/vm/fused_internal.h"

#include <bit>
#include <cstdint>

namespace numberarith {

enum class Op { Add, Sub, Mul, Slash };

template<Op O>
[[gnu::always_inline]] inline double real(double x, double y)
{
    return O == Op::Add ? x + y : O == Op::Sub ? x - y : O == Op::Mul ? x * y : x / y;
}

// A finite Double result written over a (a number: it owns nothing).
[[gnu::always_inline]] inline bool setReal(Variant& a, double r)
{
    const double z = r - r;   // 0 for a finite r, NaN for an infinity or NaN
    if (z != z) [[unlikely]]
        return false;
    a.setPlain(varDouble, std::bit_cast<uint64_t>(r));
    return true;
}

// The pairs other than two Doubles: the fused runs' arithmetic (operate).
template<Op O>
[[gnu::always_inline]] inline bool otherPair(Variant& a, const Variant& b, uint16_t ta, uint16_t tb)
{
    constexpr TInstruction I = O == Op::Add ? inOperAdd : O == Op::Sub ? inOperSub : O == Op::Mul ? inOperMul
                                                                                                  : inOperSlash;
    uint16_t vt;
    uint64_t bits;
    if (!operate<I>(ta, a.rawUInt64(), tb, b.rawUInt64(), vt, bits))
        return false;
    a.setPlain(vt, bits);
    return true;
}

// a := a op b where both are plain numbers (see above); false, nothing
// done, for anything else.
template<Op O>
[[gnu::always_inline]] inline bool apply(Variant& a, const Variant& b)
{
    const uint16_t ta = a.vt(), tb = b.vt();
    if (ta == varDouble && tb == varDouble) [[likely]]
        return setReal(a, real<O>(a.rawDouble(), b.rawDouble()));
    return otherPair<O>(a, b, ta, tb);
}

// The two values on the stack top replaced by their result (see apply);
// false, the stack as it was, where the general path has to run.
template<Op O>
[[gnu::always_inline]] inline bool onStack(TatVirtualMachine& m)
{
    using H = TatMachineHandlers;
    const int top = H::stackTopOf(m);
    if (top < 2) [[unlikely]]
        return false;
    Variant* const s = H::slotsOf(m) + top;
    if (!apply<O>(s[-2], s[-1]))
        return false;
    H::setStackTop(m, top - 1);
    return true;
}

} // namespace numberarith
