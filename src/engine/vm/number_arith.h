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
#include "engine/vm/machine_internal.h"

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

// The whole numbers of an Integer and Int64 pair (one at least Int64): an
// Int64 where it does not overflow.
template<Op O>
[[gnu::always_inline]] inline bool wholePair(Variant& a, int64_t x, int64_t y)
{
    if constexpr (O == Op::Slash) {
        return setReal(a, double(x) / double(y));
    } else {
        int64_t r;
        const bool overflow = O == Op::Add   ? __builtin_add_overflow(x, y, &r)
                              : O == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                             : __builtin_mul_overflow(x, y, &r);
        if (overflow) [[unlikely]]
            return false;
        a.setPlain(varInt64, uint64_t(r));
        return true;
    }
}

// The pairs other than two Doubles.
template<Op O>
[[gnu::always_inline]] inline bool otherPair(Variant& a, const Variant& b, uint16_t ta, uint16_t tb)
{
    static_assert(varInteger < 32 && varDouble < 32 && varInt64 < 32);
    if ((ta | tb) >= 32)   // (texts, arrays, references: one test)
        return false;
    if (ta == varInteger && tb == varInteger) {
        const int64_t x = a.rawInt32(), y = b.rawInt32();
        if constexpr (O == Op::Slash) {
            return setReal(a, double(x) / double(y));
        } else {
            // (Two 32-bit numbers: no overflow in 64 bits.)
            const int64_t r = O == Op::Add ? x + y : O == Op::Sub ? x - y : x * y;
            if (r == int64_t(int32_t(r)))
                a.setPlain(varInteger, uint32_t(int32_t(r)));
            else
                a.setPlain(varInt64, uint64_t(r));
            return true;
        }
    }
    double x, y;
    if (ta == varDouble)
        x = a.rawDouble();
    else if (ta == varInteger)
        x = a.rawInt32();
    else if (ta == varInt64) {
        if (tb == varInteger || tb == varInt64)
            return wholePair<O>(a, a.rawInt64(), tb == varInteger ? int64_t(b.rawInt32()) : b.rawInt64());
        x = double(a.rawInt64());
    } else
        return false;
    if (tb == varDouble)
        y = b.rawDouble();
    else if (tb == varInteger)
        y = b.rawInt32();
    else if (tb == varInt64) {
        if (ta == varInteger)
            return wholePair<O>(a, a.rawInt32(), b.rawInt64());
        y = double(b.rawInt64());
    } else
        return false;
    return setReal(a, real<O>(x, y));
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
