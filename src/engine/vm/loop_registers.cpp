// The for-loop registers: a for loop whose body is integer work (or is
// but for statements that call, entered again after each: hLoopEntry),
// and a region of integer statements elsewhere, run as a program of
// register operations (hForLoop, hRegion): the variables read into
// registers once, the body's records (pushes of variables and constants,
// the operators, stores, copies, case tests, jumps, the reads and stores
// of elements at one index, a typed array's in its own width) run there
// as operations, and the variables written back where it ends; anything
// they do not take goes on in the plain records from the start of its
// statement. loop_programs.cpp
// makes the programs; the for loop's step, when its body is not such work,
// is fused_for_steps.cpp's.
#include "engine/vm/loop_program.h"

namespace {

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

// The program's constants into their registers (v and t at the first):
// the first four values and eight types at once, the rest two values and
// eight types a step, with no call to copy. (The lists are padded to that,
// and the register arrays have RegisterRoom entries: the registers the
// padding overwrites are temporaries, written before they are read.)
[[gnu::always_inline]] inline void loadConstants(const TLoopProgram& p, int64_t* v, uint8_t* t)
{
    const int64_t* constants = p.constants.data();
    const uint8_t* types = p.constantTypes.data();
    const size_t nc = p.constantCount;
    __builtin_memcpy(v, constants, 4 * sizeof(int64_t));
    __builtin_memcpy(t, types, 8);
    if (nc > 4) [[unlikely]] {
        for (size_t k = 4; k < nc; k += 2) {
            asm("" : "+r"(k));   // (not turned into a call to copy)
            __builtin_memcpy(v + k, constants + k, 2 * sizeof(int64_t));
        }
        for (size_t k = 8; k < nc; k += 8) {
            asm("" : "+r"(k));
            __builtin_memcpy(t + k, types + k, 8);
        }
    }
}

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
    other |= p.otherConstants;
    loadConstants(p, v + nv, t + nv);
    return true;
}

// The variables the program writes, back from their registers.
[[gnu::always_inline]] inline void storeRegisters(const TLoopProgram& p, const int64_t* v, const uint8_t* t,
                                                  Variant* const* places)
{
    for (const uint8_t i : p.written) {
        if (t[i] == rtInteger) [[likely]] {
            places[i]->setPlain(varInteger, uint32_t(v[i]));
            continue;
        }
        if (t[i] == rtInt64) {   // (a loop's counter: no switch)
            places[i]->setPlain(varInt64, uint64_t(v[i]));
            continue;
        }
        switch (t[i]) {
        case rtBoolean: places[i]->setPlain(varBoolean, uint64_t(v[i])); break;
        case rtUnread: break;   // (never written: it holds what it held)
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

// An array of arrays read at two indexes (a[i][j], or a[i, j] on one):
// array becomes the one-dimensional array that element x of the
// one-dimensional array of Variants holds, and offset y's place in it, as
// the plain records find it; for a store the outer array is held by its
// variable alone (the inner one's holder is tested where it is stored).
// False for anything else.
inline bool rowOf(VarArray*& array, int64_t x, int64_t y, bool forWriting, size_t& offset)
{
    size_t i;
    if (array->bounds.size() != 1 || array->data.packed() || (forWriting && array->refs != 1)
        || !indexIn(varInt64, uint64_t(x), array->bounds[0], i))
        return false;
    const Variant& inner = array->data[i];
    if (!inner.isArray())
        return false;
    array = inner.arrayData();
    return array->bounds.size() == 1 && indexIn(varInt64, uint64_t(y), array->bounds[0], offset);
}

// The place of the element at two indexes x, y: in a two-dimensional
// array, or (array becoming the row) in a row of an array of rows, see
// rowOf. False where the plain records are to find it.
[[gnu::always_inline]] inline bool elementAt2(VarArray*& array, int64_t x, int64_t y, bool forWriting,
                                              size_t& offset)
{
    if (array->bounds.size() != 2) [[unlikely]]
        return rowOf(array, x, y, forWriting, offset);
    size_t i, j;
    if (!indexIn(varInt64, uint64_t(x), array->bounds[0], i)
        || !indexIn(varInt64, uint64_t(y), array->bounds[1], j)) [[unlikely]]
        return false;
    offset = i * size_t(array->bounds[1].count) + j;
    return true;
}

// The indexes of an element operation at three to five (o, the list
// before it, see TLoopProgram::cIndexes) and their count; false where one
// is no Integer or Int64.
[[gnu::always_inline]] inline bool indexesOf(const TLoopProgram::Op* o, const int64_t* v, const uint8_t* t,
                                             int64_t* x, int& n)
{
    const TLoopProgram::Op& list = o[-1];
    n = 2 + list.target;
    x[0] = v[o->a];
    x[1] = v[o->second()];
    x[2] = v[list.a];
    x[3] = v[list.b];
    x[4] = v[list.d];
    // (A field the list does not use names its first index again.)
    return (t[o->a] | t[o->second()] | t[list.a] | t[list.b] | t[list.d]) <= rtInt64;
}

// The place of the element at the indexes x[0 .. n-1] (n of three or more):
// in an array of n dimensions, or (array becoming the one that holds it)
// through arrays held by elements, each taking as many of the indexes as
// it has dimensions; for a store every array on the way but the last is
// held by its holder alone (the last one's holder is tested where it is
// stored). False where the plain records are to find it.
[[gnu::always_inline]] inline bool elementAtN(VarArray*& array, const int64_t* x, int n, bool forWriting,
                                              size_t& offset)
{
    if (array->bounds.size() == size_t(n)) [[likely]]
        return offsetOfIndexes(array->bounds.data(), x, n, offset);
    for (int k = 0;;) {
        const int d = int(array->bounds.size());
        if (d == 0 || k + d > n || !offsetOfIndexes(array->bounds.data(), x + k, d, offset))
            return false;
        k += d;
        if (k == n)
            return true;
        if (array->data.packed() || (forWriting && array->refs != 1))
            return false;
        const Variant& inner = array->data[offset];
        if (!inner.isArray())
            return false;
        array = inner.arrayData();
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
        &&slash, &&element2, &&elementStore2, &&addDD, &&addDI, &&addID, &&addW, Other ? &&addII : &&add, Other ? &&addTI : &&add,
        Other ? &&addIT : &&add, Other ? &&addTD : &&add, &&subDD, &&subDI, &&subID, &&subW, Other ? &&subII : &&sub,
        Other ? &&subTI : &&sub, Other ? &&subIT : &&sub, Other ? &&subTD : &&sub, &&mulDD, &&mulDI, &&mulID, &&mulW,
        Other ? &&mulII : &&mul, Other ? &&mulTI : &&mul, Other ? &&mulIT : &&mul, Other ? &&mulTD : &&mul,
        Other ? &&equalT : &&equal, Other ? &&neT : &&ne, Other ? &&lessT : &&less, Other ? &&leT : &&le,
        Other ? &&greaterT : &&greater, Other ? &&geT : &&ge, Other ? &&elementStoreSingle : &&elementStore,
        Other ? &&elementSingle : &&element, Other ? &&elementCurrency : &&element, &&indexes, &&elementN,
        &&elementStoreN};
    static_assert(std::size(at) == TLoopProgram::cElementStoreN + 1);
    // Turns of loops inside the records before the plain records take them
    // over (nothing can set a debug flag while they run: they call nothing).
    uint32_t turns = 1u << 30;
    // The flags of a text held as a decimal with the run's separator, read
    // when one is first met (see textHeldAsDecimal).
    char16_t decimalFlags = 0;
    // The array and the element (its offset in the data) an element read
    // or store works on, found at one index or two.
    VarArray* atArray = nullptr;
    size_t atIndex = 0;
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
    if (!a.isArray()) [[unlikely]] {
        p.noArray = true;
        goto leave;
    }
    if (t[o->a] > rtInt64) [[unlikely]]   // (rtInteger or rtInt64)
        goto leave;
    atArray = a.arrayData();
    if (atArray->bounds.size() != 1 || !indexIn(varInt64, uint64_t(v[o->a]), atArray->bounds[0], atIndex)) [[unlikely]]
        goto leave;
}
elementAt: {
    const VarArray* const data = atArray;
    const size_t i = atIndex;
    // (A packed element is a number of the array's kind; a Variant holds
    // any value.)
    const Variant* e = nullptr;
    uint16_t kind;
    uint64_t bits;
    if (const unsigned width = data->data.width()) [[unlikely]] {   // (Variant arrays first)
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
                if ((kind == varByte || kind == varShortInt) && !TLoopProgram::readByAny(o->reader())) {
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
                if ((kind == varSmallint || kind == varWord) && !TLoopProgram::readByAny(o->reader())) {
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
                if (kind == varLongWord && !TLoopProgram::readByAny(o->reader())) {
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
                if (o->code == TLoopProgram::cElement)   // (the form reads one index)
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
        if (Other && e->textHeldAsWhole() && o->reader() != TLoopProgram::kReadByMove) {
            // (By an integer operator: the whole number itself, which its
            // rounding keeps; within 1E15, so exact.)
            if (o->reader() == TLoopProgram::kReadByInteger) {
                const int64_t whole = int64_t(std::bit_cast<double>(bits & ~uint64_t(3)));
                v[o->d] = whole;
                t[o->d] = fastvalue::fitsInt32(whole) ? rtInteger : rtInt64;
                LOOP_ON;
            }
            v[o->d] = int64_t(bits & ~uint64_t(3));
            t[o->d] = TLoopProgram::readByNumber(o->reader())           ? rtTextNumber
                      : o->reader() == TLoopProgram::kReadByCompare ? rtTextOleStr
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
        if (kind == varLongWord && !TLoopProgram::readByAny(o->reader())) {
            v[o->d] = int64_t(uint32_t(bits));
            t[o->d] = rtInt64;
            LOOP_ON;
        }
        if (kind != varBoolean || o->reader() == TLoopProgram::kReadByArith)
            return runOperations<true>(p, v, t, arrays, h, o);
        v[o->d] = int64_t(bits & 0xFF);
        t[o->d] = rtBoolean;
    } else if (e && e->managed()) {   // (before the numbers: texts, in arrays of texts)
        // A text held as a decimal read by + - * or a comparison alone:
        // its number, first (a loop's halves and quarters; see the texts
        // held as numbers below).
        if (e->textHeldAsSomeDecimal() && !TLoopProgram::readByAny(o->reader())) {
            int64_t decimal;
            if (!textHeldAsDecimal(*e, decimalFlags, decimal))
                goto leave;
            v[o->d] = decimal;
            t[o->d] = o->reader() == TLoopProgram::kReadByCompare ? rtTextOleStr : rtTextNumber;
            LOOP_ON;
        }
        // A text whose number is known with its string, read by anything
        // but a move: by + - * or an integer operator its number
        // (rtTextNumber), by anything else the text itself (rtTextOleStr
        // ...) where it is exactly that number's digits.
        if (o->reader() != TLoopProgram::kReadByMove) {
            const bool byNumber = TLoopProgram::readByNumber(o->reader());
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
        if (o->reader() == TLoopProgram::kReadByMove && e->isString()) {
            v[o->d] = h.hold(o->d, *e);
            t[o->d] = rtHeld;
            LOOP_ON;
        }
        // A text of digits read by + - * or a comparison alone: its number
        // (rtTextNumber; first a text held as its number, then the number
        // known with the text). Any other value that owns something leaves;
        // an array of texts read otherwise gives way for good.
        double d = 0;
        if (e->textPending() && !TLoopProgram::readByAny(o->reader())) {
            if (e->textHeldAsWhole())
                v[o->d] = int64_t(bits & ~uint64_t(3));
            else if (int64_t decimal; textHeldAsDecimal(*e, decimalFlags, decimal))
                v[o->d] = decimal;
            else
                goto leave;
            // (By a comparison alone: a known text, see rtTextOleStr.)
            t[o->d] = o->reader() == TLoopProgram::kReadByCompare ? rtTextOleStr : rtTextNumber;
            LOOP_ON;
        }
        bool read = !TLoopProgram::readByAny(o->reader()) && e->isString();
        if (read && !e->knownTextNumber(d)) [[unlikely]] {
            // A text read by a comparison: the element itself, its number
            // read only beside a number (see loopTextRefCompare).
            if (o->reader() == TLoopProgram::kReadByCompare) {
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
    } else if (kind == varBoolean && o->reader() != TLoopProgram::kReadByArith) {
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
        if (!TLoopProgram::readByAny(o->reader())) {
            if (!e && o->code == TLoopProgram::cElement)   // (the form reads one index)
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
        if (!TLoopProgram::readByAny(o->reader()) && widenedNumber(vt, wide)) {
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
    if (!a.isArray()) [[unlikely]] {
        p.noArray = true;
        goto leave;
    }
    if (t[o->a] > rtInt64) [[unlikely]]   // (rtInteger or rtInt64)
        goto leave;
    atArray = a.arrayData();
    if (atArray->bounds.size() != 1 || !indexIn(varInt64, uint64_t(v[o->a]), atArray->bounds[0], atIndex)) [[unlikely]]
        goto leave;
}
elementStoreAt: {
    VarArray* const data = atArray;
    const size_t i = atIndex;
    const uint8_t vt = t[o->b];
    if (Other && vt == rtHeld) [[unlikely]] {
        // A held text into an element of an array of Variants (over a
        // value that owns nothing or a text) or of texts, as the plain
        // records store it (a copy; none of those stores raises).
        if (data->refs != 1 || data->data.width())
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
    if (data->refs != 1 || !type) [[unlikely]]
        goto leave;
    // (a whole Currency as the Currency it stands for)
    const uint64_t bits = type == varInteger               ? uint64_t(uint32_t(v[o->b]))
                          : Other && vt == rtWholeCurrency ? uint64_t(v[o->b] * 10000)
                                                           : uint64_t(v[o->b]);
    if (const unsigned width = data->data.width()) [[unlikely]] {   // (Variant arrays first)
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
            if (Other && data->elemType == varSingle && o->code == TLoopProgram::cElementStore)
                o->code = TLoopProgram::cElementStoreSingle;   // (the form reads one index)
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
    // An element at two Integer or Int64 indexes of a two-dimensional
    // array, read or stored as one at one index (the plain records take
    // other indexes and arrays of arrays: those leave).
element2: {
    const Variant& a = *arrays[o->b];
    if (!a.isArray()) [[unlikely]] {
        p.noArray = true;
        goto leave;
    }
    atArray = a.arrayData();
    if ((t[o->a] | t[o->second()]) > rtInt64
        || !elementAt2(atArray, v[o->a], v[o->second()], false, atIndex)) [[unlikely]]
        goto leave;
    goto elementAt;
}
elementStore2: {
    const Variant& a = *arrays[o->d];
    if (!a.isArray()) [[unlikely]] {
        p.noArray = true;
        goto leave;
    }
    atArray = a.arrayData();
    if ((t[o->a] | t[o->second()]) > rtInt64
        || !elementAt2(atArray, v[o->a], v[o->second()], true, atIndex)) [[unlikely]]
        goto leave;
    goto elementStoreAt;
}
    // An element at three to five Integer or Int64 indexes (the ones past
    // the second listed in the operation before it, see
    // TLoopProgram::cIndexes), read or stored as one at one index: of an
    // array of as many dimensions, or through arrays held by elements (the
    // plain records take other indexes: those leave).
indexes:
    LOOP_ON;
elementN: {
    const Variant& a = *arrays[o->b];
    if (!a.isArray()) [[unlikely]] {
        p.noArray = true;
        goto leave;
    }
    atArray = a.arrayData();
    int64_t x[TLoopProgram::MaxIndexes];
    int n;
    if (!indexesOf(o, v, t, x, n) || !elementAtN(atArray, x, n, false, atIndex)) [[unlikely]]
        goto leave;
    goto elementAt;
}
elementStoreN: {
    const Variant& a = *arrays[o->d];
    if (!a.isArray()) [[unlikely]] {
        p.noArray = true;
        goto leave;
    }
    atArray = a.arrayData();
    int64_t x[TLoopProgram::MaxIndexes];
    int n;
    if (!indexesOf(o, v, t, x, n) || !elementAtN(atArray, x, n, true, atIndex)) [[unlikely]]
        goto leave;
    goto elementStoreAt;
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

namespace {
// After the registers did not take a loop's or region's variables: its
// next 1, 2, 4 ... 64 runs (doubling while they still do not) go to the
// head's own handler.
inline void waitLonger(const TLoopProgram& p)
{
    p.waitNext = p.waitNext ? uint8_t(std::min(2 * p.waitNext, 64)) : 1;
    p.waitTurns = p.waitNext;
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
    int64_t v[TLoopProgram::RegisterRoom];
    uint8_t t[TLoopProgram::RegisterRoom];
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
        waitLonger(p);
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
namespace {
[[gnu::noinline]] R* runRegion(M& m, R& r, const TLoopProgram& p);
[[gnu::noinline]] R* regionEntry(M& m, R& r, const TLoopProgram& p);
[[gnu::noinline]] R* regionAfter(M& m, R& r, const TLoopProgram& p, size_t resume);
[[gnu::noinline]] R* runEntry(M& m, R& r, const TLoopEntry& e);
[[gnu::noinline]] R* entryAfter(M& m, R& r, const TLoopEntry& e, size_t resume);

// The region's operations on the registers loaded, their variables written
// back, and where the records go on.
[[gnu::always_inline]] inline R* runLoaded(M& m, R& r, const TLoopProgram& p, int64_t* v, uint8_t* t,
                                           Variant* const* places, Variant* const* arrays, bool other)
{
    size_t resume;
    {
        HeldValues held;   // (released after the write-back)
        resume = runProgram(p, v, t, arrays, held, p.ops.data(), other);
        storeRegisters(p, v, t, places);
    }
    if (resume == 0 || p.noArray || p.waitNext) [[unlikely]]
        return regionAfter(m, r, p, resume);
    return p.resumeAt[resume];
}

// The registers of a region whose variables all hold Integers or Int64s
// (but those every path writes before it reads them, which hold anything
// that owns nothing: their values are not read) in slots of their own (no
// local in a global's) and whose arrays'
// variables hold no reference, the usual case, with nothing kept live for
// the other kinds; false for any other case (and for slots outside the
// stack), which loadRegisters then takes from the start. The entry's
// lists (see TLoopProgram::localSlots) read the locals and the globals by
// a loop each, and the stack's bounds are tested by two comparisons.
[[gnu::always_inline]] inline bool loadRegionRegisters(M& m, const TLoopProgram& p, int64_t* v, uint8_t* t,
                                                      Variant** places, Variant** arrays)
{
    const int64_t used = H::stackUsedOf(m);
    const int64_t base = H::stackBase(m);
    // (Every slot read below the stack's used part, and the plain records'
    // stack room too; no local's below 0, nor a global's: see entryLow.)
    if (base + p.entryLow < 0 || base + p.localHigh >= used || int64_t(H::stackTopOf(m)) + p.depth > used
        || p.globalHigh >= used) [[unlikely]]
        return false;
    if (p.mayAlias && base + p.localLow <= p.globalHigh && base + p.localHigh >= p.globalLow) [[unlikely]]
        return false;
    Variant* const stack = H::slotsOf(m);
    Variant* const frame = stack + base;
    const TLoopProgram::ArrayVar* const arrayVars = p.arrays.data();
    for (size_t i = 0, na = p.arrayCount; i < na; ++i) {
        Variant* const s = (arrayVars[i].local ? frame : stack) + arrayVars[i].offset;
        if (s->isByRef()) [[unlikely]]
            return false;
        arrays[i] = s;
    }
    const auto load = [&](Variant* s, size_t i) {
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
            return false;
        }
        return true;
    };
    // (A variable every path writes before it reads it: its place alone,
    // which holds nothing that owns (the write-back writes over it) and no
    // reference.)
    const auto place = [&](Variant* s, size_t i) {
        places[i] = s;
        t[i] = rtUnread;
        return !(s->isByRef() || s->managed());
    };
    const TLoopProgram::Slot* const locals = p.localSlots.data();
    for (const TLoopProgram::Slot *s = locals, *e = s + p.localReadCount; s != e; ++s)
        if (!load(frame + s->offset, s->reg)) [[unlikely]]
            return false;
    for (const TLoopProgram::Slot *s = locals + p.localReadCount, *e = locals + p.localSlotCount; s != e; ++s)
        if (!place(frame + s->offset, s->reg)) [[unlikely]]
            return false;
    const TLoopProgram::Slot* const globals = p.globalSlots.data();
    for (const TLoopProgram::Slot *s = globals, *e = s + p.globalReadCount; s != e; ++s)
        if (!load(stack + s->offset, s->reg)) [[unlikely]]
            return false;
    for (const TLoopProgram::Slot *s = globals + p.globalReadCount, *e = globals + p.globalSlotCount; s != e; ++s)
        if (!place(stack + s->offset, s->reg)) [[unlikely]]
            return false;
    loadConstants(p, v + p.varCount, t + p.varCount);
    return true;
}
} // namespace

R* H::hRegion(M& m, R& r)
{
    const TLoopProgram& p = static_cast<const TLoopProgram&>(*loopOf(r));
    if (m.FDebugFlags) [[unlikely]]
        return p.stepHandler(m, r);
    // (As a loop's turns, see hForLoop: after the registers did not take
    // the variables, the next runs of the region go to the head's own
    // handler, 1, 2, 4 ... 64 of them while they still do not; such a run
    // is told here, before the registers' frame is set up.)
    if (p.waitTurns) [[unlikely]] {
        --p.waitTurns;
        return p.stepHandler(m, r);
    }
    // (A region that once met what its plain entry declines, a Double
    // say, goes to the general one from then on: no entry pays for both.)
    if (p.otherEntries) [[unlikely]]
        return regionEntry(m, r, p);
    return runRegion(m, r, p);
}

R* H::hLoopEntry(M& m, R& r)
{
    const TLoopEntry& e = static_cast<const TLoopEntry&>(*loopOf(r));
    const TLoopProgram& p = *e.program;
    if (m.FDebugFlags || p.noArray) [[unlikely]]
        return e.stepHandler(m, r);
    if (p.waitTurns) [[unlikely]] {
        --p.waitTurns;
        return e.stepHandler(m, r);
    }
    return runEntry(m, r, e);
}

namespace {
R* runRegion(M& m, R& r, const TLoopProgram& p)
{
    int64_t v[TLoopProgram::RegisterRoom];
    uint8_t t[TLoopProgram::RegisterRoom];
    Variant* places[TLoopProgram::MaxRegisters];
    Variant* arrays[TLoopProgram::MaxArrays];
    if (!loadRegionRegisters(m, p, v, t, places, arrays)) [[unlikely]] {
        p.otherEntries = true;
        return regionEntry(m, r, p);
    }
    return runLoaded(m, r, p, v, t, places, arrays, p.otherConstants);
}

// A region's entry by the general loader, where its variables once held
// other kinds (a Double, a reference, a local in a global's slot); where
// the registers do not take them the next runs wait (see hForLoop).
R* regionEntry(M& m, R& r, const TLoopProgram& p)
{
    int64_t v[TLoopProgram::RegisterRoom];
    uint8_t t[TLoopProgram::RegisterRoom];
    Variant* places[TLoopProgram::MaxRegisters];
    Variant* arrays[TLoopProgram::MaxArrays];
    bool other = p.otherConstants;
    if (p.otherEntries || !loadRegionRegisters(m, p, v, t, places, arrays)) {
        p.otherEntries = true;
        other = false;
        if (!loadRegisters(m, p, v, t, places, arrays, other)) {
            waitLonger(p);
            return p.stepHandler(m, r);
        }
    }
    return runLoaded(m, r, p, v, t, places, arrays, other);
}

// A for loop's program entered at a record of its body (see
// TLoopProgram::entries): as a region's run, from the entry's operation,
// the counter an Int64 and the stop value an Integer or Int64 (as
// hForLoop takes them); where the registers do not take the variables, or
// the run leaves at the entry's own statement, the entry's own handler
// runs it and the next entries wait (see hForLoop).
R* runEntry(M& m, R& r, const TLoopEntry& e)
{
    const TLoopProgram& p = *e.program;
    int64_t v[TLoopProgram::RegisterRoom];
    uint8_t t[TLoopProgram::RegisterRoom];
    Variant* places[TLoopProgram::MaxRegisters];
    Variant* arrays[TLoopProgram::MaxArrays];
    bool other = p.otherConstants;
    if (p.otherEntries || !loadRegionRegisters(m, p, v, t, places, arrays)) [[unlikely]] {
        p.otherEntries = true;
        other = false;
        if (!loadRegisters(m, p, v, t, places, arrays, other)) {
            waitLonger(p);
            return e.stepHandler(m, r);
        }
    }
    if ((t[0] | t[1]) > rtInt64) [[unlikely]] {
        waitLonger(p);
        return e.stepHandler(m, r);
    }
    // (An Integer counter, at a loop's first turn from an Integer bound:
    // the step's own handler makes it an Int64, and the next entry runs.)
    if (t[0] == rtInteger) [[unlikely]]
        return e.stepHandler(m, r);
    size_t resume;
    {
        HeldValues held;   // (released after the write-back)
        resume = runProgram(p, v, t, arrays, held, p.ops.data() + e.op, other);
        storeRegisters(p, v, t, places);
    }
    R* const next = p.resumeAt[resume];
    if (next == &r || resume == 0 || p.noArray || p.waitNext) [[unlikely]]
        return entryAfter(m, r, e, resume);
    return next;
}

R* entryAfter(M& m, R& r, const TLoopEntry& e, size_t resume)
{
    const TLoopProgram& p = *e.program;
    // (A variable of its element operations held no array: the plain
    // records run each entry from its next run, see hLoopEntry.)
    if (p.noArray)
        r.Compute = e.stepHandler;
    // The step met what the registers do not take: its own handler.
    if (resume == 0)
        return p.stepHandler(m, *p.stepRecord);
    R* const next = p.resumeAt[resume];
    if (next == &r) {
        waitLonger(p);
        return e.stepHandler(m, r);
    }
    p.waitNext = 0;
    return next;
}

// Where a region's run ends other than at a record of its own (the
// registers written back).
R* regionAfter(M& m, R& r, const TLoopProgram& p, size_t resume)
{
    // A variable of its element operations held no array (a text): the
    // plain records run the head from now on, as they run the rest.
    if (p.noArray)
        r.Compute = p.stepHandler;
    // Back at the head (its first operation met what the registers do not
    // take, an element that holds an array): the next runs wait as after
    // variables the registers did not take.
    if (resume == 0) {
        waitLonger(p);
        return p.stepHandler(m, r);
    }
    p.waitNext = 0;
    return p.resumeAt[resume];
}
} // namespace
