// Handlers of the records that move values: routine frames, constants,
// stack manipulation, operators, jumps and case tests, variables and
// indexed access. Numeric work takes inline paths for Integer, Int64 and
// Double operands and falls back to the general variant routines, which
// define the results; the inline paths give the same values.
#include "engine/vm/allocation.h"
#include "engine/errors.h"
#include "engine/vm/machine_internal.h"
#include "engine/vm/number_arith.h"
#include "engine/host/registry.h"
#include "engine/values.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"

#include <array>
#include <cmath>

using H = TatMachineHandlers;
using M = TatVirtualMachine;
using R = TSimplifiedCode;

namespace {

// Both operands are Integer or Int64 (not references): their values, and
// whether both are Integer.
inline bool intPair(const Variant& a, const Variant& b, int64_t& x, int64_t& y, bool& both32)
{
    const uint16_t ta = a.vt(), tb = b.vt();
    if (ta == varInteger)
        x = a.rawInt32();
    else if (ta == varInt64)
        x = a.rawInt64();
    else
        return false;
    if (tb == varInteger)
        y = b.rawInt32();
    else if (tb == varInt64)
        y = b.rawInt64();
    else
        return false;
    both32 = ta == varInteger && tb == varInteger;
    return true;
}

// Both operands are Double, Integer or Int64 with at least one Double.
inline bool floatPair(const Variant& a, const Variant& b, double& x, double& y)
{
    const uint16_t ta = a.vt(), tb = b.vt();
    if (ta != varDouble && tb != varDouble)
        return false;
    if (ta == varDouble)
        x = a.rawDouble();
    else if (ta == varInteger)
        x = a.rawInt32();
    else if (ta == varInt64)
        x = double(a.rawInt64());
    else
        return false;
    if (tb == varDouble)
        y = b.rawDouble();
    else if (tb == varInteger)
        y = b.rawInt32();
    else if (tb == varInt64)
        y = double(b.rawInt64());
    else
        return false;
    return true;
}

inline void setNarrowest(Variant& v, int64_t r)
{
    if (r == int64_t(int32_t(r)))
        fastvalue::setInt32(v, int32_t(r));
    else
        fastvalue::setInt64(v, r);
}

// -1, 0, 1 as the platform's comparison orders numbers (NaN compares equal).
template<class T>
inline int sign(T l, T r) { return l < r ? -1 : (r < l ? 1 : 0); }

enum class Cmp { EQ, NE, GT, LT, GE, LE };

template<Cmp C>
inline bool fromCompare(int c)
{
    switch (C) {
    case Cmp::EQ: return c == 0;
    case Cmp::NE: return c != 0;
    case Cmp::GT: return c > 0;
    case Cmp::LT: return c < 0;
    case Cmp::GE: return c >= 0;
    default: return c <= 0;
    }
}

// The number a for loop's value stands for: a number as it is, a text
// holding an integer that Int64 exactly, another number text its Double;
// false for anything else.
bool loopValue(const Variant& v, Variant& number)
{
    const Variant& d = v.deref();
    if (d.vt() == varInteger || d.vt() == varInt64 || d.vt() == varDouble) {
        number = d;
        return true;
    }
    if (!d.isString())
        return false;
    int64_t i;
    double f;
    if (rtl::TryStrToInt64(d.rawString(), i))
        number = Variant::fromInt64(i);
    else if (rtl::TryStrToFloat(d.rawString(), f))
        number = Variant(f);
    else
        return false;
    return true;
}

// A for loop's test with a text operand: the numbers the values hold
// compared (integers exactly); false when a value holds none.
[[gnu::noinline]] bool compareLoopValues(const Variant& a, const Variant& b, int& c)
{
    Variant x, y;
    if (!(a.deref().isString() || b.deref().isString()) || !loopValue(a, x) || !loopValue(b, y))
        return false;
    int64_t ix, iy;
    bool both32;
    double dx, dy;
    if (intPair(x, y, ix, iy, both32))
        c = sign(ix, iy);
    else if (floatPair(x, y, dx, dy))
        c = sign(dx, dy);
    else
        return false;
    return true;
}

// A text that is exactly the digits of a whole number (a text held as its
// number, say) as that number: two such compare as their texts from their
// numbers (compareExactTexts), so a text held as its number is not given a
// string of digits to compare (and later reads still find it held).
inline bool exactText(const Variant& v, double& d) { return v.isString() && v.exactTextNumber(d); }

// Fast: the inline paths first (see fast_paths.h); otherwise the general
// comparison for everything but a for loop's test of texts.
template<Cmp C, bool Fast = true>
inline void compareOp(M& m, const R& r)
{
    H::need(m, 2);
    Variant& a = H::second(m);
    const Variant& b = H::top(m);
    int64_t x, y;
    bool both32;
    double dx, dy;
    int c;
    if (Fast && intPair(a, b, x, y, both32))
        c = sign(x, y);
    else if (Fast && floatPair(a, b, dx, dy))
        c = sign(dx, dy);
    else if (r.vByte == kForTest && compareLoopValues(a, b, c))
        ;
    else if (!Fast)
        c = variantops::compare(a.deref(), b.deref());
    else if (double na, nb; exactText(a.deref(), na) && exactText(b.deref(), nb))
        c = compareExactTexts(na, nb);   // (their digits not written: see exactText)
    else if (a.isString() && b.isString()) {
        // Two strings: by their UTF-16 units, as the general comparison
        // orders them; (in)equality needs no order.
        if constexpr (C == Cmp::EQ || C == Cmp::NE)
            c = a.rawString() == b.rawString() ? 0 : 1;
        else
            c = sign(QString::compare(a.rawString(), b.rawString(), Qt::CaseSensitive), 0);
    } else
        c = variantops::compare(a.deref(), b.deref());
    fastvalue::setBool(a, fromCompare<C>(c));
    H::drop1(m);
}

enum class Arith { Add, Sub, Mul };

template<Arith A>
inline bool intArith(Variant& a, int64_t x, int64_t y, bool both32)
{
    int64_t r;
    if (both32) {
        r = A == Arith::Add ? x + y : A == Arith::Sub ? x - y : x * y;
        setNarrowest(a, r);
        return true;
    }
    const bool overflow = A == Arith::Add   ? __builtin_add_overflow(x, y, &r)
                          : A == Arith::Sub ? __builtin_sub_overflow(x, y, &r)
                                            : __builtin_mul_overflow(x, y, &r);
    if (overflow)
        return false;   // the general routine gives the Double result
    fastvalue::setInt64(a, r);
    return true;
}

// The kinds of text a value holds.
inline bool isTextKind(uint16_t t) { return t == varOleStr || t == varString || t == varUString; }

// An Integer, Int64 or Double as a Double; false for anything else.
inline bool plainNumber(const Variant& v, uint16_t t, double& d)
{
    switch (t) {
    case varInteger: d = v.rawInt32(); return true;
    case varInt64: d = double(v.rawInt64()); return true;
    case varDouble: d = v.rawDouble(); return true;
    default: return false;
    }
}

// A text of digits with a decimal separator (rtl::TryDecimalToFloat).
[[gnu::noinline]] bool decimalText(const QString& s, double& d)
{
    return rtl::TryDecimalToFloat(s, rtl::formatSettings().decimalSeparator.unicode(), d);
}

// The number of a string value's text of digits (rtl::TryDigitsToFloat),
// also with a decimal separator, as the platform's arithmetic reads it;
// false for any other text. A text of digits' whole number is noted with the
// text (not -0, which reads as -0), as exact where the text has no more
// units than the number's digits and sign (no '+', no leading 0: a text of
// a sign and digits that has as many is those digits).
[[gnu::noinline]] bool textNumberNoted(const Variant& v, double& d)
{
    if (v.textPending() && v.textHeldAsDecimal(rtl::formatSettings().decimalSeparator.unicode(), d))
        return true;
    const QString& s = v.rawString();
    if (rtl::TryDigitsToFloat(s, d)) {
        if (d != 0 || !std::signbit(d)) {
            const int64_t w = int64_t(d);
            uint64_t u = w < 0 ? 0 - uint64_t(w) : uint64_t(w);
            qsizetype units = 1 + qsizetype(w < 0);
            while (u >= 10) {
                u /= 10;
                ++units;
            }
            v.noteTextNumber(d, s.size() == units);
        }
        return true;
    }
    return decimalText(s, d);
}

// textNumberNoted, from the whole number known with the text when there is
// one.
inline bool valueTextNumber(const Variant& v, double& d)
{
    return v.knownTextNumber(d) || textNumberNoted(v, d);
}

// A text's holder given back in line, the value left Empty.
inline void dropText(Variant& v)
{
    if (!VariantAccess::isCounted(v) || VariantAccess::dropCountedHolder(v))
        new (&v) Variant();
    else
        v.clear();
}

// + - * with a text operand that is a sign and digits alone (see
// rtl::TryDigitsToFloat) beside a number or, for - and *, another such
// text: the Double the platform's operators give (two texts added are
// joined). False, nothing done, for anything else.
template<Arith A>
[[gnu::noinline]] bool textArith(Variant& a, const Variant& b)
{
    if (a.isByRef() || b.isByRef() || (A == Arith::Add && a.isString() && b.isString()))
        return false;
    auto number = [](const Variant& v, double& d) {
        if (v.isString())
            return valueTextNumber(v, d);
        uint16_t t = v.vt();
        uint64_t bits = v.rawUInt64();
        widenedNumber(t, bits);
        switch (t) {
        case varInteger: d = int32_t(uint32_t(bits)); return true;
        case varInt64: d = double(int64_t(bits)); return true;
        case varDouble: d = std::bit_cast<double>(bits); return true;
        default: return false;
        }
    };
    double x, y;
    if (!number(a, x) || !number(b, y))
        return false;
    const double r = A == Arith::Add ? x + y : A == Arith::Sub ? x - y : x * y;
    if (!std::isfinite(r))
        return false;
    fastvalue::release(a);   // (a text's holder given back in line)
    a.setPlain(varDouble, std::bit_cast<uint64_t>(r));
    return true;
}

// + - * where an operand is a text of digits alone (see
// rtl::TryDigitsToFloat) and the other one such a text (not for +: two
// texts are joined) or an Integer, Int64 or Double: textArith's Double, the
// operands' texts given back in line (b's slot left Empty). False, nothing
// done, for anything else. (The elements of text arrays in arithmetic.)
template<Arith A>
[[gnu::noinline]] bool textNumbers(Variant& a, Variant& b)
{
    // (An operand may be a lent element: a reference to it.)
    const Variant& x = a.isByRef() ? *a.refTarget() : a;
    const Variant& y = b.isByRef() ? *b.refTarget() : b;
    const uint16_t tx = x.vt(), ty = y.vt();
    const bool sx = isTextKind(tx), sy = isTextKind(ty);
    if (sx ? A == Arith::Add && sy : !sy)
        return false;
    double dx, dy;
    if (!(sx ? valueTextNumber(x, dx) : plainNumber(x, tx, dx))
        || !(sy ? valueTextNumber(y, dy) : plainNumber(y, ty, dy)))
        return false;
    const double r = A == Arith::Add ? dx + dy : A == Arith::Sub ? dx - dy : dx * dy;
    if (!std::isfinite(r))
        return false;
    // A text's holder given back (the slot left Empty); a reference owns
    // nothing.
    if (&x == &a && sx)
        dropText(a);
    a.setPlain(varDouble, std::bit_cast<uint64_t>(r));
    if (&y == &b && sy)
        dropText(b);
    return true;
}

// + - * of numbers of other kinds (elements of typed arrays: see
// widenedNumber and otherKindsArith) and of texts of digits (see
// textArith, and textNumbers for lent elements) into a; false, nothing
// done, for anything else. (Out of line: the plain paths of the handlers
// keep no room for it.)
template<Arith A>
[[gnu::noinline]] bool otherArithOp(Variant& a, Variant& b)
{
    if (!a.managed() && !b.managed() && !a.isByRef() && !b.isByRef()) {
        // Numbers of other kinds as the numbers they count as, Currency
        // and Date.
        uint16_t vt;
        uint64_t bits;
        if (otherKindsArith(A == Arith::Add ? inOperAdd : A == Arith::Sub ? inOperSub : inOperMul, a.vt(),
                            a.rawUInt64(), b.vt(), b.rawUInt64(), vt, bits)) {
            a.setPlain(vt, bits);
            return true;
        }
        return false;
    }
    // (A lent element, a reference to it, is read by textNumbers alone.)
    if (a.isByRef() || b.isByRef())
        return textNumbers<A>(a, b);
    return (a.isString() || b.isString()) && (textNumbers<A>(a, b) || textArith<A>(a, b));
}

// + - * of two values that own nothing and refer to nothing, of which one
// at least is of a kind other than Integer, Int64 and Double: a number of a
// narrower kind as the number it counts as (widenedNumber), then Currency
// and Date (otherKindsArith); false, nothing done, where those leave it to
// the general routine.
template<Arith A>
[[gnu::noinline]] bool kindsArithOp(Variant& a, const Variant& b)
{
    uint16_t ta = a.vt(), tb = b.vt();
    uint64_t xa = a.rawUInt64(), xb = b.rawUInt64();
    constexpr TInstruction op = A == Arith::Add ? inOperAdd : A == Arith::Sub ? inOperSub : inOperMul;
    uint16_t vt;
    uint64_t bits;
    if (ta == varCurrency || ta == varDate || tb == varCurrency || tb == varDate) {
        if (datesAndCurrencies(op, ta, xa, tb, xb, vt, bits)) {
            a.setPlain(vt, bits);
            return true;
        }
    } else {
        widenedNumber(ta, xa);
        widenedNumber(tb, xb);
        auto whole = [](uint16_t t) { return t == varInteger || t == varInt64; };
        auto real = [](uint16_t t, uint64_t x) {
            return t == varDouble ? std::bit_cast<double>(x)
                   : t == varInteger ? double(int32_t(uint32_t(x))) : double(int64_t(x));
        };
        if (whole(ta) && whole(tb)) {
            const int64_t x = ta == varInteger ? int64_t(int32_t(uint32_t(xa))) : int64_t(xa);
            const int64_t y = tb == varInteger ? int64_t(int32_t(uint32_t(xb))) : int64_t(xb);
            if (intArith<A>(a, x, y, ta == varInteger && tb == varInteger))
                return true;
        } else if ((ta == varDouble || whole(ta)) && (tb == varDouble || whole(tb))) {
            const double x = real(ta, xa), y = real(tb, xb);
            const double r = A == Arith::Add ? x + y : A == Arith::Sub ? x - y : x * y;
            if (std::isfinite(r)) {
                fastvalue::setDouble(a, r);
                return true;
            }
        }
    }
    if (!otherKindsArith(op, a.vt(), a.rawUInt64(), b.vt(), b.rawUInt64(), vt, bits))
        return false;
    a.setPlain(vt, bits);
    return true;
}

template<Arith A>
inline void arithOp(M& m)
{
    H::need(m, 2);
    Variant& a = H::second(m);
    const Variant& b = H::top(m);
    int64_t x, y;
    bool both32;
    double dx, dy;
    if (intPair(a, b, x, y, both32)) {
        if (intArith<A>(a, x, y, both32)) {
            H::drop1(m);
            return;
        }
    } else if (floatPair(a, b, dx, dy)) {
        const double r = A == Arith::Add ? dx + dy : A == Arith::Sub ? dx - dy : dx * dy;
        if (std::isfinite(r)) {   // otherwise the general routine raises or keeps the infinity
            fastvalue::setDouble(a, r);
            H::drop1(m);
            return;
        }
    } else if (!((a.vt() | b.vt()) & varByRef) && !a.managed() && !b.managed()) {
        if (kindsArithOp<A>(a, b)) {
            H::drop1(m);
            return;
        }
    } else if ((a.vt() | b.vt()) & varByRef ? textNumbers<A>(a, const_cast<Variant&>(b))
                                             : otherArithOp<A>(a, const_cast<Variant&>(b))) {
        // (A lent element, a reference to it: see textNumbers.)
        H::drop1(m);
        return;
    }
    Variant result = A == Arith::Add   ? variantops::add(a.deref(), b.deref())
                     : A == Arith::Sub ? variantops::sub(a.deref(), b.deref())
                                       : variantops::mul(a.deref(), b.deref());
    a = std::move(result);
    H::drop1(m);
}

// The exact integer of an Integer or Int64 operand; for other values the
// rounded number of the general rule.
inline int64_t numberOf(const Variant& v)
{
    switch (v.vt()) {
    case varInteger: return v.rawInt32();
    case varInt64: return v.rawInt64();
    case varBoolean: return v.rawBool() ? -1 : 0;   // True converts to -1
    default: return VariantRoundedNumber(v);
    }
}

template<class Op>
inline void integerOp(M& m, Op op)
{
    H::need(m, 2);
    Variant& a = H::second(m);
    const Variant& b = H::top(m);
    op(a, numberOf(a.deref()), numberOf(b.deref()));
    H::drop1(m);
}

// The variable the next record stores into, when it is a store of the top
// value into a variable.
Variant* storeTarget(M& m, const R* next)
{
    if (!next)
        return nullptr;
    switch (next->OpCode) {
    case inStoreVar: return &H::local(m, next->vInteger);
    case inStoreVarRef: return &H::local(m, next->vInteger).deref();
    case inStoreGlobalVar: return &H::slot(m, next->vInteger);
    default: return nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Shared helpers

void fastvalue::copySlow(Variant& dst, const Variant& src) { dst = src; }

void fastvalue::moveSlow(Variant& dst, Variant& src) { dst = std::move(src); }

void fastvalue::setSlow(Variant& v, const Variant& value) { v = value; }

void H::constantOf(uint8_t code, Variant& out)
{
    switch (code) {
    case ccTrue: fastvalue::setBool(out, true); break;
    case ccFalse: fastvalue::setBool(out, false); break;
    case ccNull: out.setNull(); break;
    case ccNil: out = Variant::fromByte(0); break;
    default: out.clear(); break;   // Unassigned
    }
}


// ---------------------------------------------------------------------------
// Routine frame

// The general entry of a routine: room checked, the locals' old values
// released.
[[gnu::noinline]] static R* prepareSlow(M& m, R& r)
{
    const int n = r.vInteger;
    if (n < 0 || H::stackTopOf(m) + n > M::StackSize)
        H::stackOverflowOf(m);
    H::reserve(m, n);
    const int top = H::stackTopOf(m);
    for (int i = 0; i < n; ++i)
        H::slotUnchecked(m, top + i).setNull();
    H::setStackTop(m, top + n);
    H::prepareInstruction(m) = &r;
    return r.Next;
}

R* H::hPrepare(M& m, R& r)
{
    const int n = r.vInteger;
    const int top = m.FStackTop;
    if (n < 0 || top + n > m.FStackUsed) [[unlikely]]
        return prepareSlow(m, r);
    Variant* locals = m.FProcStack + top;
    for (int i = 0; i < n; ++i) {
        if (locals[i].managed()) [[unlikely]]
            return prepareSlow(m, r);
        new (&locals[i]) Variant(Variant::null());
    }
    m.FStackTop = top + n;
    m.FPrepareInstruction = &r;
    return r.Next;
}

R* H::hGlobalPrepare(M& m, R& r)
{
    const int n = r.vInteger;
    if (n < 0 || m.FStackTop + n > M::StackSize)
        m.stackOverflow();
    reserve(m, n);
    m.FStackTop += n;
    return r.Next;
}

R* H::hStoreInput(M& m, R& r)
{
    const Variant& input = slot(m, m.FInputBase + m.FInputOffset).deref();
    Variant& dst = local(m, r.vInteger);
    if (&dst != &input)
        dst = input;
    ++m.FInputOffset;
    return r.Next;
}

// ---------------------------------------------------------------------------
// Pushes and stack manipulation

[[gnu::noinline]] static R* pushIntegerSlow(M& m, R& r)
{
    H::integerConstant(r, H::push(m));
    return r.Next;
}

R* H::hPushInteger(M& m, R& r)
{
    const int top = m.FStackTop;
    if (r.vByte || top >= m.FStackUsed || m.FProcStack[top].managed()) [[unlikely]]
        return pushIntegerSlow(m, r);
    m.FProcStack[top].setPlain(varInt64, r.valueUInt64);
    m.FStackTop = top + 1;
    return r.Next;
}

R* H::hPushDouble(M& m, R& r) { fastvalue::setDouble(push(m), r.vDouble); return r.Next; }

R* H::hPushString(M& m, R& r) { push(m) = *static_cast<const Variant*>(r.vPointer2); return r.Next; }

R* H::hPushConst(M& m, R& r) { constantOf(r.vByte, push(m)); return r.Next; }

R* H::hPushOutput(M& m, R& r)
{
    pushResult(m, m.FOutputBase + r.vInteger);
    return r.Next;
}

void H::pushResult(M& m, int index)
{
    Variant& src = slot(m, index);
    Variant& dst = push(m);
    // A result above the stack top (a host routine's, left above its
    // arguments) is moved: the slot keeps no holder of it, so an array the
    // script goes on to write is its variable's alone, not copied.
    if (&src > &dst)
        fastvalue::move(dst, src);
    else if (&dst != &src)
        fastvalue::copy(dst, src);
}

R* H::hDuplicate(M& m, R& r)
{
    need(m, 1);
    const Variant& t = top(m);
    push(m) = t;
    return r.Next;
}

R* H::hDuplicate2(M& m, R& r)
{
    need(m, 2);
    const int second = m.FStackTop - 2, first = m.FStackTop - 1;
    push(m) = m.FProcStack[second];
    push(m) = m.FProcStack[first];
    return r.Next;
}

R* H::hDrop(M& m, R& r) { popN(m, r.vInteger); return r.Next; }

R* H::hSwap2(M& m, R& r)
{
    need(m, 2);
    H::top(m).swap(H::second(m));
    return r.Next;
}

R* H::hArrayOf(M& m, R& r)
{
    const int n = r.vInteger;
    if (n < 0)
        m.stackUnderflow();
    need(m, n);
    // (Arrays hold values, never references.)
    Variant array = Variant::arrayOfValues(m.FProcStack + (m.FStackTop - n), size_t(n));
    m.FStackTop -= n;
    push(m) = std::move(array);
    return r.Next;
}

R* H::hInitArray(M& m, R& r)
{
    need(m, 1);
    const double high = top(m).deref().toDouble();
    if (high >= 0 && high < 9.0e18)
        CheckAllocation(m, int64_t(high) + 1);
    Variant array = VariantArrayOfSize(high);
    push(m) = std::move(array);
    return r.Next;
}

R* H::hSaveStackValue(M& m, R& r)
{
    for (int i = 0; i < r.vInteger; ++i) {
        need(m, 1);
        if (m.FTempStackTop >= M::TempStackSize)
            throw EStackOverflow(QStringLiteral("Temporary stack overflow"));
        m.FTempStack[m.FTempStackTop++] = std::move(top(m));
        H::drop1(m);
    }
    return r.Next;
}

R* H::hLoadStackValue(M& m, R& r)
{
    for (int i = 0; i < r.vInteger; ++i) {
        if (m.FTempStackTop <= 0)
            throw EatRuntimeError(QStringLiteral("Temporary stack underflow"));
        push(m) = std::move(m.FTempStack[--m.FTempStackTop]);
    }
    return r.Next;
}

// ---------------------------------------------------------------------------
// Operators

R* H::hOperEqual(M& m, R& r) { compareOp<Cmp::EQ>(m, r); return r.Next; }
R* H::hOperNE(M& m, R& r) { compareOp<Cmp::NE>(m, r); return r.Next; }
R* H::hOperGreater(M& m, R& r) { compareOp<Cmp::GT>(m, r); return r.Next; }
R* H::hOperLess(M& m, R& r) { compareOp<Cmp::LT>(m, r); return r.Next; }
R* H::hOperGE(M& m, R& r) { compareOp<Cmp::GE>(m, r); return r.Next; }
R* H::hOperLE(M& m, R& r) { compareOp<Cmp::LE>(m, r); return r.Next; }

// Joined strings beyond the size limit are "Out of memory" before they are made.
static void checkJoinedLength(const M& m, const Variant& a, const Variant& b)
{
    const Variant& x = a.deref();
    const Variant& y = b.deref();
    if (x.isString() && y.isString())
        CheckAllocation(m, int64_t(x.rawString().size()) + y.rawString().size());
}

// The same for &, which joins the texts of any two values: a value that is
// no string counts with its text (a number's is short: it is made here only
// where the string beside it comes near the limit).
static void checkConcatLength(const M& m, const Variant& a, const Variant& b)
{
    const Variant& x = a.deref();
    const Variant& y = b.deref();
    const int64_t sx = x.isString() ? x.rawString().size() : 0, sy = y.isString() ? y.rawString().size() : 0;
    if (x.isString() && y.isString()) {
        CheckAllocation(m, sx + sy);
        return;
    }
    constexpr int64_t kShortText = 256;
    if (sx + sy + kShortText > MaxElements(m))
        CheckAllocation(m, int64_t(VariantToString(x).size()) + VariantToString(y).size());
}

// A for loop's step past either end of Int64: the counter keeps its last
// value and the loop ends (the jump back to its test is passed over).
static R* stepsPastInt64(M& m, R& r)
{
    // A text counter steps as its number.
    if (Variant& counter = H::top(m); counter.isString()) {
        Variant number;
        if (loopValue(counter, number))
            counter = number;
    }
    int64_t x, y, sum;
    bool both32;
    R* jump = r.Next;
    if (!intPair(H::second(m), H::top(m), x, y, both32) || both32 || !__builtin_add_overflow(x, y, &sum) || !jump ||
        jump->OpCode != inJump)
        return nullptr;
    H::drop1(m);
    H::drop1(m);
    return jump->Next;
}

// The operators on two plain numbers at once (numberarith), everything
// else on their general paths out of line (so the plain numbers' path needs
// no stack frame). (A for loop's step that passes either end of Int64 is no
// plain sum: numberarith leaves an Int64 overflow to the general path.)
namespace {
[[gnu::noinline]] R* addGeneral(M& m, R& r);
template<Arith A>
[[gnu::noinline]] R* arithGeneral(M& m, R& r)
{
    arithOp<A>(m);
    return r.Next;
}
} // namespace

R* H::hOperAdd(M& m, R& r)
{
    if (numberarith::onStack<numberarith::Op::Add>(m)) [[likely]]
        return r.Next;
    return addGeneral(m, r);
}

R* H::hOperSub(M& m, R& r)
{
    if (numberarith::onStack<numberarith::Op::Sub>(m)) [[likely]]
        return r.Next;
    return arithGeneral<Arith::Sub>(m, r);
}

R* H::hOperMul(M& m, R& r)
{
    if (numberarith::onStack<numberarith::Op::Mul>(m)) [[likely]]
        return r.Next;
    return arithGeneral<Arith::Mul>(m, r);
}

namespace {
R* addGeneral(M& m, R& r)
{
    H::need(m, 2);
    Variant& a = H::second(m);
    const Variant& b = H::top(m);
    // Values that own nothing (numbers; no string, no reference to one)
    // take the arithmetic at once.
    if (!a.managed() && !b.managed() && !a.isByRef() && !b.isByRef()) [[likely]] {
        if (r.vByte == kForStepAdd) [[unlikely]]
            if (R* end = stepsPastInt64(m, r))
                return end;
        arithOp<Arith::Add>(m);
        return r.Next;
    }
    if (r.vByte == kForStepAdd)
        if (R* end = stepsPastInt64(m, r))
            return end;
    // (A text of digits beside a number is no join.)
    if ((a.vt() | b.vt()) & varByRef ? textNumbers<Arith::Add>(a, const_cast<Variant&>(b))
                                     : otherArithOp<Arith::Add>(a, const_cast<Variant&>(b))) {
        H::drop1(m);
        return r.Next;
    }
    checkJoinedLength(m, a, b);
    // s := s + x with s holding its string alone: append in place. The
    // result (value and string type) is the plain path's. (x may be a
    // lent element, a reference to it.)
    const Variant& bs = b.deref();
    if (a.isString() && bs.isString() && (a.vt() == bs.vt() || a.vt() == varUString)) {
        Variant* var = storeTarget(m, r.Next);
        if (var && var != &a && var->vt() == a.vt() && var->stringIdentity() == a.stringIdentity()) {
            a.clear();
            if (var->stringIsUnique()) {
                var->mutableString().append(bs.rawString());
                a = *var;
                H::drop1(m);
                return r.Next;
            }
            a = *var;
        }
        // A left string held by its stack slot alone (a value just made)
        // takes the right one in place: no new string box.
        if (!a.isByRef() && a.stringIsUnique()) {
            a.mutableString().append(bs.rawString());
            H::drop1(m);
            return r.Next;
        }
    }
    arithOp<Arith::Add>(m);
    return r.Next;
}
} // namespace

// The plain twins of the operators (see fast_paths.h): the general variant
// routines for every operand, with what the records themselves add (a for
// loop's step past either end of Int64, its test of texts as numbers, the
// size limit of joined strings, a text joined in place).
namespace {
template<Arith A>
R* plainArith(M& m, R& r)
{
    H::need(m, 2);
    if (A == Arith::Add && r.vByte == kForStepAdd)
        if (R* end = stepsPastInt64(m, r))
            return end;
    Variant& a = H::second(m);
    const Variant& b = H::top(m);
    // Two texts joined: the record's own join (in place where it can).
    if (A == Arith::Add && a.isString() && b.isString())
        return H::hOperAdd(m, r);
    if (A == Arith::Add)
        checkJoinedLength(m, a, b);
    Variant result = A == Arith::Add   ? variantops::add(a.deref(), b.deref())
                     : A == Arith::Sub ? variantops::sub(a.deref(), b.deref())
                                       : variantops::mul(a.deref(), b.deref());
    a = std::move(result);
    H::drop1(m);
    return r.Next;
}

R* plainSlash(M& m, R& r)
{
    H::need(m, 2);
    Variant& a = H::second(m);
    Variant result = variantops::divide(a.deref(), H::top(m).deref());
    a = std::move(result);
    H::drop1(m);
    return r.Next;
}

template<Cmp C>
R* plainCompare(M& m, R& r)
{
    compareOp<C, false>(m, r);
    return r.Next;
}
} // namespace

namespace {
[[gnu::noinline]] R* slashGeneral(M& m, R& r);
}

R* H::hOperSlash(M& m, R& r)
{
    if (numberarith::onStack<numberarith::Op::Slash>(m)) [[likely]]
        return r.Next;
    return slashGeneral(m, r);
}

namespace {
R* slashGeneral(M& m, R& r)
{
    H::need(m, 2);
    Variant& a = H::second(m);
    const Variant& b = H::top(m);
    int64_t x, y;
    bool both32;
    double dx = 0, dy = 0;
    bool numeric = false;
    if (intPair(a, b, x, y, both32)) {
        dx = double(x);
        dy = double(y);
        numeric = true;
    } else if (floatPair(a, b, dx, dy)) {
        numeric = true;
    }
    if (numeric && dy != 0) {
        const double q = dx / dy;
        if (std::isfinite(q)) {
            fastvalue::setDouble(a, q);
            H::drop1(m);
            return r.Next;
        }
    } else if (!numeric && !a.managed() && !b.managed() && !a.isByRef() && !b.isByRef()) {
        uint16_t vt;
        uint64_t bits;
        if (otherKindsArith(inOperSlash, a.vt(), a.rawUInt64(), b.vt(), b.rawUInt64(), vt, bits)) {
            a.setPlain(vt, bits);
            H::drop1(m);
            return r.Next;
        }
    }
    Variant result = variantops::divide(a.deref(), b.deref());
    a = std::move(result);
    H::drop1(m);
    return r.Next;
}
} // namespace

R* H::hOperConcat(M& m, R& r)
{
    need(m, 2);
    Variant& a = H::second(m);
    checkConcatLength(m, a, H::top(m));
    Variant result = VariantConcat(a, H::top(m));
    a = std::move(result);
    H::drop1(m);
    return r.Next;
}

// and, or, xor: the low 32 bits of the operands' numbers; Booleans and
// Integers (the values of comparisons and of these operators) at once,
// other values out of line (so the common path needs no stack frame).
template<class Op>
[[gnu::noinline]] void bitwiseOpOfNumbers(M& m, Op op)
{
    integerOp(m, [op](Variant& a, int64_t x, int64_t y) { fastvalue::setInt32(a, int32_t(op(uint32_t(x), uint32_t(y)))); });
}

template<class Op>
inline R* bitwiseOp(M& m, R& r, Op op)
{
    const int top = H::stackTopOf(m);
    if (top >= 2) [[likely]] {
        Variant& a = H::second(m);
        const Variant& b = H::top(m);
        const uint16_t ta = a.vt(), tb = b.vt();
        if ((ta == varBoolean || ta == varInteger) && (tb == varBoolean || tb == varInteger)) [[likely]] {
            auto bits = [](const Variant& v, uint16_t t) { return t == varBoolean ? (v.rawBool() ? ~0u : 0u) : uint32_t(v.rawInt32()); };
            a.setPlain(varInteger, op(bits(a, ta), bits(b, tb)));
            H::setStackTop(m, top - 1);
            return r.Next;
        }
    }
    bitwiseOpOfNumbers(m, op);
    return r.Next;
}

R* H::hOperOr(M& m, R& r) { return bitwiseOp(m, r, [](uint32_t x, uint32_t y) { return x | y; }); }
R* H::hOperXor(M& m, R& r) { return bitwiseOp(m, r, [](uint32_t x, uint32_t y) { return x ^ y; }); }
R* H::hOperAnd(M& m, R& r) { return bitwiseOp(m, r, [](uint32_t x, uint32_t y) { return x & y; }); }

// "and" or "or" of two Booleans or Integers whose result the conditional
// jump after it takes at once (bound so): the jump made here as the two
// records make it; anything else, and debugging, runs the operator alone.
template<bool Or>
R* H::logicJump(M& m, R& r)
{
    const int top = m.FStackTop;
    if (top >= 2 && !m.FDebugFlags) [[likely]] {
        const Variant& a = second(m);
        const Variant& b = H::top(m);
        const uint16_t ta = a.vt(), tb = b.vt();
        const R& jump = *r.Next;
        if (ta == varBoolean && tb == varBoolean) [[likely]] {
            // (comparisons' results)
            const bool v = Or ? a.rawBool() || b.rawBool() : a.rawBool() && b.rawBool();
            m.FStackTop = top - 2;
            return v ? jump.Next : target(jump);
        }
        if ((ta == varBoolean || ta == varInteger) && (tb == varBoolean || tb == varInteger)) {
            auto bits = [](const Variant& v, uint16_t t) { return t == varBoolean ? (v.rawBool() ? ~0u : 0u) : uint32_t(v.rawInt32()); };
            const uint32_t v = Or ? bits(a, ta) | bits(b, tb) : bits(a, ta) & bits(b, tb);
            m.FStackTop = top - 2;
            return v == 0 ? target(jump) : jump.Next;
        }
    }
    return Or ? hOperOr(m, r) : hOperAnd(m, r);
}

R* H::hAndJumpIfFalse(M& m, R& r) { return logicJump<false>(m, r); }
R* H::hOrJumpIfFalse(M& m, R& r) { return logicJump<true>(m, r); }

R* H::hOperShl(M& m, R& r)
{
    integerOp(m, [](Variant& a, int64_t x, int64_t y) {
        fastvalue::setInt32(a, int32_t(uint32_t(uint64_t(x) << unsigned(y & 63))));
    });
    return r.Next;
}

R* H::hOperShr(M& m, R& r)
{
    integerOp(m, [](Variant& a, int64_t x, int64_t y) {
        fastvalue::setInt32(a, int32_t(uint32_t(uint64_t(x) >> unsigned(y & 63))));
    });
    return r.Next;
}

// Unsigned 64-bit operands beyond the signed range take the general routine.
static bool largeUnsignedOperands(M& m)
{
    H::need(m, 2);
    const uint16_t ta = H::second(m).vt(), tb = H::top(m).vt();
    if ((ta == varInteger || ta == varInt64) && (tb == varInteger || tb == varInt64))
        return false;
    return VariantIsLargeUInt64(H::second(m).deref()) || VariantIsLargeUInt64(H::top(m).deref());
}

static void generalIntegerOp(M& m, Variant (*op)(const Variant&, const Variant&))
{
    Variant& a = H::second(m);
    Variant result = op(a.deref(), H::top(m).deref());
    a = std::move(result);
    H::drop1(m);
}

R* H::hOperDiv(M& m, R& r)
{
    if (largeUnsignedOperands(m)) {
        generalIntegerOp(m, &VariantIntDiv);
        return r.Next;
    }
    integerOp(m, [](Variant& a, int64_t x, int64_t y) {
        if (y == 0)
            rtl::raiseDivByZero();
        if (y == -1 && x == INT64_MIN)
            rtl::raiseIntOverflow();
        setNarrowest(a, fastvalue::quotient(x, y));
    });
    return r.Next;
}

R* H::hOperMod(M& m, R& r)
{
    if (largeUnsignedOperands(m)) {
        generalIntegerOp(m, &VariantIntMod);
        return r.Next;
    }
    integerOp(m, [](Variant& a, int64_t x, int64_t y) {
        if (y == 0)
            rtl::raiseDivByZero();
        if (y == -1 && x == INT64_MIN)
            rtl::raiseIntOverflow();
        setNarrowest(a, fastvalue::remainder(x, y));
    });
    return r.Next;
}

R* H::hOperExp(M& m, R& r)
{
    need(m, 2);
    Variant& a = H::second(m);
    Variant result = VariantPower(a, H::top(m));
    a = std::move(result);
    H::drop1(m);
    return r.Next;
}

R* H::hOperNeg(M& m, R& r)
{
    need(m, 1);
    Variant& a = top(m);
    switch (a.vt()) {
    case varInteger:
        setNarrowest(a, -int64_t(a.rawInt32()));
        return r.Next;
    case varInt64:
        if (a.rawInt64() != INT64_MIN) {
            fastvalue::setInt64(a, -a.rawInt64());
            return r.Next;
        }
        break;
    case varDouble:
        fastvalue::setDouble(a, -a.rawDouble());
        return r.Next;
    default:
        break;
    }
    Variant result = variantops::neg(a.deref());
    a = std::move(result);
    return r.Next;
}

R* H::hOperNot(M& m, R& r)
{
    need(m, 1);
    Variant& a = top(m);
    if (a.vt() == varBoolean) {
        fastvalue::setBool(a, !a.rawBool());   // True is -1, so not True is False
        return r.Next;
    }
    if (a.vt() == varInteger) {
        a.setPlain(varBoolean, a.rawInt32() == 0);
        return r.Next;
    }
    fastvalue::setBool(a, numberOf(a.deref()) == 0);
    return r.Next;
}

// ---------------------------------------------------------------------------
// Jumps and tests

namespace {
inline bool truth(const Variant& v)
{
    if (v.vt() == varBoolean)
        return v.rawBool();
    if (v.vt() == varInteger)   // and, or, xor
        return v.rawInt32() != 0;
    return VariantIsTrue(v);
}

inline bool equalValues(const Variant& a, const Variant& b)
{
    int64_t x, y;
    bool both32;
    double dx, dy;
    if (intPair(a, b, x, y, both32))
        return x == y;
    if (floatPair(a, b, dx, dy))
        return sign(dx, dy) == 0;
    return variantops::equal(a, b);
}
} // namespace

R* H::hJump(M&, R& r) { return target(r); }

// A jump run straight into its target's handler from the record loop (one
// pass of the loop less); elsewhere, and while debugging, a plain jump.
R* H::hJumpOn(M& m, R& r)
{
    R* t = target(r);
    if (!m.FFlatCalls || m.FDebugFlags) [[unlikely]]
        return t;
    m.FCurrentInstruction = t;
    return t->Compute(m, *t);
}

R* H::hJumpIfFalse(M& m, R& r)
{
    need(m, 1);
    const bool t = truth(top(m));
    H::drop1(m);
    if (!t)
        return target(r);
    return r.Next;
}

R* H::hJumpIfTrue(M& m, R& r)
{
    need(m, 1);
    const bool t = truth(top(m));
    H::drop1(m);
    if (t)
        return target(r);
    return r.Next;
}

// Short-circuit tests of "and" and "or": only a Boolean left operand
// decides the result; integer operands always get the bitwise operation.
R* H::hTestIfFalse(M& m, R& r)
{
    // (A Boolean on the top, as a comparison leaves it: at once.)
    if (m.FStackTop > 0) [[likely]] {
        const Variant& t = top(m);
        if (t.vt() == varBoolean)
            return t.rawBool() ? r.Next : target(r);
    }
    need(m, 1);
    const Variant& v = top(m).deref();
    if (v.vt() == varBoolean && !v.rawBool())
        return target(r);
    return r.Next;
}

R* H::hTestIfTrue(M& m, R& r)
{
    if (m.FStackTop > 0) [[likely]] {
        const Variant& t = top(m);
        if (t.vt() == varBoolean)
            return t.rawBool() ? target(r) : r.Next;
    }
    need(m, 1);
    const Variant& v = top(m).deref();
    if (v.vt() == varBoolean && v.rawBool())
        return target(r);
    return r.Next;
}

R* H::hVarTest(M& m, R& r)
{
    need(m, 1);
    const bool c = equalValues(local(m, r.vInteger2).deref(), top(m).deref());
    H::drop1(m);
    if (c == (r.vByte != 0))
        return target(r);
    return r.Next;
}

R* H::hVarTestInteger(M& m, R& r)
{
    const Variant constant(int32_t(r.vInteger3));
    if (equalValues(local(m, r.vInteger2).deref(), constant) == (r.vByte != 0))
        return target(r);
    return r.Next;
}

R* H::hVarTestDouble(M& m, R& r)
{
    const Variant constant(r.vDouble);
    if (equalValues(local(m, r.vInteger1).deref(), constant) == (r.vByte != 0))
        return target(r);
    return r.Next;
}

R* H::hVarTestString(M& m, R& r)
{
    const Variant& constant = *static_cast<const Variant*>(r.vPointer2);
    if (equalValues(local(m, r.vInteger2).deref(), constant) == (r.vByte != 0))
        return target(r);
    return r.Next;
}

R* H::hVarTestVar(M& m, R& r)
{
    if (equalValues(local(m, r.vInteger2).deref(), local(m, r.vInteger3).deref()) == (r.vByte != 0))
        return target(r);
    return r.Next;
}

// ---------------------------------------------------------------------------
// Local and global variables

[[gnu::noinline]] static R* pushVarSlow(M& m, R& r)
{
    const Variant& src = H::local(m, r.vInteger).deref();
    Variant& dst = H::push(m);
    if (&dst != &src)
        fastvalue::copy(dst, src);
    return r.Next;
}

// The value of a local that owns nothing or holds a string or array (its
// holder taken), pushed; false when the general push is needed (a
// reference, an interface, a text held as its number, the edge of the used
// stack).
inline bool H::pushPlainLocal(M& m, const R& r)
{
    const int index = m.FStackBase + r.vInteger;
    const int top = m.FStackTop;
    if (unsigned(index) >= unsigned(m.FStackUsed) || top >= m.FStackUsed) [[unlikely]]
        return false;
    const Variant& src = m.FProcStack[index];
    Variant& dst = m.FProcStack[top];
    if (src.isByRef() || dst.managed()) [[unlikely]]
        return false;
    if (src.managed()) {
        if (!VariantAccess::isCounted(src)) [[unlikely]]
            return false;
        VariantAccess::addCountedHolder(src);
    }
    fastvalue::copyBits(dst, src);
    m.FStackTop = top + 1;
    return true;
}

R* H::hPushVar(M& m, R& r)
{
    if (!pushPlainLocal(m, r)) [[unlikely]]
        return pushVarSlow(m, r);
    return r.Next;
}

// A function's result pushed right before its inRet: the routine ends here
// when it was called from the running record loop; otherwise (debugging,
// nested runs) the inRet record runs on its own.
[[gnu::noinline]] static R* pushVarRetSlow(M& m, R& r)
{
    if (!H::pushPlainLocal(m, r)) [[unlikely]]
        pushVarSlow(m, r);
    // Not past a breakpoint on the inRet record.
    if (H::inLoopFrame(m) && r.Next->OpCode == inRet)
        return H::leaveFrame(m);
    return r.Next;
}

R* H::hPushVarRet(M& m, R& r)
{
    // The common case at once: a plain value pushed where the call's result
    // is taken from (the stack top is the call's output base) goes straight
    // to where the caller's push of the result puts it.
    if (R* next = returnValue(m, *r.Next, m.FStackBase + r.vInteger)) [[likely]]
        return next;
    return pushVarRetSlow(m, r);
}

R* H::hPushVarByRef(M& m, R& r)
{
    // A var argument: a reference to the local (to what it refers to, for
    // a var parameter passed on), pushed over a slot that owns nothing.
    const int index = m.FStackBase + r.vInteger, top = m.FStackTop;
    if (unsigned(index) < unsigned(m.FStackUsed) && top < m.FStackUsed && !m.FProcStack[top].managed()) [[likely]] {
        Variant& target = m.FProcStack[index].deref();
        m.FProcStack[top].setPlain(varByRef | varVariant, uint64_t(reinterpret_cast<uintptr_t>(&target)));
        m.FStackTop = top + 1;
        return r.Next;
    }
    Variant& target = local(m, r.vInteger).deref();
    push(m) = Variant::byRef(&target);
    return r.Next;
}

R* H::hStoreVar(M& m, R& r)
{
    need(m, 1);
    Variant& dst = local(m, r.vInteger);
    fastvalue::move(dst, top(m));   // the popped slot is not read again
    H::drop1(m);
    return r.Next;
}

R* H::hStoreVarRef(M& m, R& r)
{
    // A value that owns nothing stored through a var parameter over one
    // that owns nothing either: by its bits.
    const int index = m.FStackBase + r.vInteger, height = m.FStackTop;
    if (height > 0 && unsigned(index) < unsigned(m.FStackUsed)) [[likely]] {
        Variant& dst = m.FProcStack[index].deref();
        const Variant& src = m.FProcStack[height - 1];
        if (!src.managed() && !src.isByRef() && !dst.managed()) [[likely]] {
            fastvalue::copyBits(dst, src);
            m.FStackTop = height - 1;
            return r.Next;
        }
    }
    need(m, 1);
    Variant& dst = local(m, r.vInteger).deref();
    Variant& src = top(m);
    if (src.isByRef())
        dst = src.deref();
    else
        dst = std::move(src);
    H::drop1(m);
    return r.Next;
}

R* H::hStoreVarInteger(M& m, R& r) { integerConstant(r, local(m, r.vInteger)); return r.Next; }
R* H::hStoreVarRefInteger(M& m, R& r) { integerConstant(r, local(m, r.vInteger).deref()); return r.Next; }
R* H::hStoreVarDouble(M& m, R& r) { fastvalue::setDouble(local(m, r.vInteger), r.vDouble); return r.Next; }
R* H::hStoreVarRefDouble(M& m, R& r) { local(m, r.vInteger).deref().setDouble(r.vDouble); return r.Next; }
R* H::hStoreVarString(M& m, R& r) { local(m, r.vInteger) = *static_cast<const Variant*>(r.vPointer2); return r.Next; }
R* H::hStoreVarRefString(M& m, R& r) { local(m, r.vInteger).deref() = *static_cast<const Variant*>(r.vPointer2); return r.Next; }
R* H::hStoreVarConst(M& m, R& r) { constantOf(r.vByte, local(m, r.vInteger)); return r.Next; }
R* H::hStoreVarRefConst(M& m, R& r) { constantOf(r.vByte, local(m, r.vInteger).deref()); return r.Next; }

R* H::hCopyVar(M& m, R& r)
{
    const Variant& src = local(m, r.vInteger).deref();
    Variant& dst = local(m, r.vInteger2);
    if (&dst != &src)
        fastvalue::copy(dst, src);
    return r.Next;
}

// A copy followed by a jump to the routine's return (Result := x ending a
// branch, bound so): the copy, then the jump and the return in one step
// when the jump and return records are not patched; otherwise the jump
// goes on as its own record would.
R* H::hCopyVarJump(M& m, R& r)
{
    hCopyVar(m, r);
    R* jump = r.Next;
    if (jump->Compute != &hJumpOn || !flatCallPossible(m)) [[unlikely]]
        return jump;
    R* to = target(*jump);
    m.FCurrentInstruction = to;
    return to->Compute(m, *to);
}

// The same copy into the value the routine returns: the copy's source is
// returned itself (the routine's slot it would go to is not read again).
R* H::hCopyVarReturn(M& m, R& r)
{
    // (A patched jump has no target; a patched push or return record is
    // told by the record after the push.)
    if (r.Next->Compute == &hJumpOn) [[likely]] {
        if (R* next = returnValue(m, *target(*r.Next)->Next, m.FStackBase + r.vInteger)) [[likely]]
            return next;
    }
    return hCopyVarJump(m, r);
}

R* H::hCopyVarRef(M& m, R& r)
{
    const Variant& src = local(m, r.vInteger).deref();
    Variant& dst = local(m, r.vInteger2).deref();
    if (&dst != &src)
        fastvalue::copy(dst, src);
    return r.Next;
}

[[gnu::noinline]] static R* pushGlobalSlow(M& m, R& r)
{
    const Variant& src = H::slot(m, r.vInteger).deref();
    Variant& dst = H::push(m);
    if (&dst != &src)
        fastvalue::copy(dst, src);
    return r.Next;
}

R* H::hPushGlobalVar(M& m, R& r)
{
    // A value that owns nothing, pushed by its bits.
    const int index = r.vInteger, top = m.FStackTop;
    if (unsigned(index) >= unsigned(m.FStackUsed) || top >= m.FStackUsed) [[unlikely]]
        return pushGlobalSlow(m, r);
    const Variant& v = m.FProcStack[index];
    Variant& d = m.FProcStack[top];
    if (v.managed() || v.isByRef() || d.managed()) [[unlikely]]
        return pushGlobalSlow(m, r);
    fastvalue::copyBits(d, v);
    m.FStackTop = top + 1;
    return r.Next;
}

R* H::hPushGlobalVarByRef(M& m, R& r)
{
    Variant& target = slot(m, r.vInteger).deref();
    push(m) = Variant::byRef(&target);
    return r.Next;
}

R* H::hStoreGlobalVar(M& m, R& r)
{
    need(m, 1);
    Variant& dst = slot(m, r.vInteger);
    fastvalue::move(dst, top(m));
    H::drop1(m);
    return r.Next;
}

R* H::hCopyGlobalVar(M& m, R& r)
{
    const Variant& src = slot(m, r.vInteger).deref();
    Variant& dst = slot(m, r.vInteger2);
    if (&dst != &src)
        fastvalue::copy(dst, src);
    return r.Next;
}

// ---------------------------------------------------------------------------
// Indexed variables

namespace {
constexpr int kMaxDims = 64;

QString stringError() { return QStringLiteral("String variable has only one dimension"); }
QString notArrayError() { return QStringLiteral("Variable is not an array"); }

int32_t indexAt(M& m, int indexBase, int k) { return H::slot(m, indexBase + k - 1).deref().toInt32(); }

// The registered default property of the object a value carries, with the
// accessor the access needs; nullptr otherwise.
TatProperty* defaultPropertyOf(M& m, const Variant& v, TObject*& object, bool forWriting)
{
    if (v.vt() != varInteger && v.vt() != varInt64)
        return nullptr;
    object = H::objectOf(v);
    if (!object || !m.Services())
        return nullptr;
    TatClass* cls = m.Services()->Classes()->ClassByName(object->ClassName());
    TatProperty* p = cls ? cls->DefaultProperty() : nullptr;
    if (!p)
        return nullptr;
    return (forWriting ? p->Setter().Assigned() : p->Getter().Assigned()) ? p : nullptr;
}

} // namespace

void H::indexedLoad(M& m, const R& r, const Variant& v, int k, int n, int indexBase, Variant& result)
{
    if (v.isArray()) {
        const int d = v.dimCount();
        if (d > kMaxDims)
            m.RuntimeError(notArrayError());
        int32_t idx[kMaxDims];
        const int available = std::min(d, n - k + 1);
        for (int j = 0; j < available; ++j)
            idx[j] = indexAt(m, indexBase, k + j);
        Variant element = v.element(idx, available);   // raises for too few indexes
        if (k + d - 1 == n)
            result = std::move(element);
        else
            indexedLoad(m, r, element, k + d, n, indexBase, result);
        return;
    }
    if (v.isString()) {
        if (k != n)
            m.RuntimeError(stringError());
        const int32_t i = indexAt(m, indexBase, k);
        const QString& s = v.rawString();
        result = (i >= 1 && i <= s.size()) ? Variant::fromCharacter(s.at(i - 1).unicode()) : Variant(QString());
        return;
    }
    TObject* object = nullptr;
    TatProperty* p = defaultPropertyOf(m, v, object, false);
    if (!p)
        m.RuntimeError(notArrayError());
    // The getter's frame: its indexes are those from k on, its result slot
    // lies above all indexes, so nothing live is overwritten.
    const int outputBase = indexBase + n;
    if (outputBase >= M::StackSize)
        m.stackOverflow();
    m.FProcStack[outputBase].setNull();
    runDefaultAccessor(m, *p, p->Getter(), object, indexBase + k - 1, indexBase + k - 1, outputBase);
    result = m.FProcStack[outputBase].deref();
}

void H::indexedStore(M& m, const R& r, Variant& target, int k, int n, int indexBase)
{
    // A copy: the value may be the array written to, which is then copied
    // before the write rather than made to hold itself.
    const Variant value = slot(m, indexBase - 1).deref();
    if (target.isArray()) {
        const int d = target.dimCount();
        if (d > kMaxDims)
            m.RuntimeError(notArrayError());
        int32_t idx[kMaxDims];
        const int available = std::min(d, n - k + 1);
        for (int j = 0; j < available; ++j)
            idx[j] = indexAt(m, indexBase, k + j);
        if (k + d - 1 == n) {
            target.putElement(idx, available, value);
        } else if (Variant* element = target.elementToChange(idx, available)) {
            indexedStore(m, r, *element, k + d, n, indexBase);
        } else {
            // An element of a number kind: a store into it runs the
            // default property of the object it carries, which leaves the
            // number as it is.
            Variant number = target.element(idx, available);
            indexedStore(m, r, number, k + d, n, indexBase);
        }
        return;
    }
    if (target.isString()) {
        if (k != n)
            m.RuntimeError(stringError());
        const int32_t i = indexAt(m, indexBase, k);
        QString s = target.rawString();
        if (i >= 1 && i <= s.size())
            s.remove(i - 1, 1);
        const qsizetype at = std::clamp<qsizetype>(i, 1, s.size() + 1) - 1;
        s.insert(at, VariantToString(value));
        target = Variant(std::move(s));
        return;
    }
    TObject* object = nullptr;
    TatProperty* p = defaultPropertyOf(m, target, object, true);
    if (!p)
        m.RuntimeError(notArrayError());
    const int valueSlot = indexBase - 1;
    const int count = std::min(p->IndexCount() > 0 ? p->IndexCount() : n - k + 1, n - k + 1);
    const int outputBase = indexBase + n;
    if (outputBase >= M::StackSize)
        m.stackOverflow();
    for (int j = 0; j < count && k > 1; ++j)
        m.FProcStack[valueSlot + 1 + j] = m.FProcStack[indexBase + k - 1 + j];
    runDefaultAccessor(m, *p, p->Setter(), object, valueSlot, valueSlot + 1, outputBase);
}

void H::runDefaultAccessor(M& m, const TatProperty& p, const TMachineProc& accessor, TObject* object, int argBase,
                           int indexBase, int outputBase)
{
    TObject* savedObject = m.FCurrentObject;
    TatClass* savedClass = m.FCurrentClass;
    const int savedArgBase = m.FCurrentInputArgBase, savedIndexBase = m.FCurrentArrayIndexBase;
    const int savedOutput = m.FOutputBase, savedTop = m.FStackTop;
    auto restore = [&]() {
        m.FCurrentObject = savedObject;
        m.FCurrentClass = savedClass;
        m.FCurrentInputArgBase = savedArgBase;
        m.FCurrentArrayIndexBase = savedIndexBase;
        m.FOutputBase = savedOutput;
        m.FStackTop = savedTop;
        m.FTempCurrentPropertyName.clear();
    };
    m.FCurrentInputArgBase = argBase;
    m.FCurrentArrayIndexBase = indexBase;
    m.FOutputBase = outputBase;
    m.FStackTop = outputBase;
    m.FCurrentObject = object;
    m.FCurrentClass = nullptr;
    m.FTempCurrentPropertyName = p.Name();
    try {
        accessor(m);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

bool textCharacter(const Variant& text, uint16_t t0, uint64_t b0, Variant& dst)
{
    if (!text.isString())
        return false;
    const QString& s = text.rawString();
    size_t i;
    if (!indexIn(t0, b0, VarBound{1, int32_t(s.size())}, i))
        return false;
    dst = Variant::fromCharacter(s.at(qsizetype(i)).unicode());
    return true;
}

const Variant* lentCharacter(const Variant& text, uint16_t t0, uint64_t b0)
{
    if (!text.isString())
        return nullptr;
    const QString& s = text.rawString();
    size_t i;
    if (!indexIn(t0, b0, VarBound{1, int32_t(s.size())}, i))
        return nullptr;
    return Variant::sharedCharacter(s.at(qsizetype(i)).unicode());
}

namespace {
// The array holding the element at two indexes and the element's offset in
// it (see arrayElement); nullptr where there is none.
[[gnu::always_inline]] inline VarArray* elementArray(const Variant& array, bool forWriting, uint16_t t0, uint64_t b0,
                                                     uint16_t t1, uint64_t b1, size_t& i)
{
    if (!array.isArray())
        return nullptr;
    VarArray* a = array.arrayData();
    if (forWriting && a->refs != 1)
        return nullptr;
    size_t j;
    if (a->bounds.size() == 2) {
        if (!indexIn(t0, b0, a->bounds[0], i) || !indexIn(t1, b1, a->bounds[1], j))
            return nullptr;
        i = i * size_t(a->bounds[1].count) + j;
        return a;
    }
    if (a->bounds.size() != 1 || a->data.packed() || !indexIn(t0, b0, a->bounds[0], i))
        return nullptr;
    const Variant& inner = a->data[i];
    if (!inner.isArray())
        return nullptr;
    a = inner.arrayData();
    if (a->bounds.size() != 1 || (forWriting && a->refs != 1) || !indexIn(t1, b1, a->bounds[0], i))
        return nullptr;
    return a;
}
} // namespace

ElementAt arrayElementOfTwo(const Variant& array, bool forWriting, uint16_t t0, uint64_t b0, uint16_t t1, uint64_t b1)
{
    size_t i;
    VarArray* a = elementArray(array, forWriting, t0, b0, t1, b1, i);
    if (!a)
        return {};
    return elementOf(a, i);
}

ElementAt nestedElement(const Variant& array, const int64_t* x, int n, bool forWriting)
{
    const Variant* v = &array;
    for (int k = 0;;) {
        if (!v->isArray())
            return {};
        VarArray* a = v->arrayData();
        const int d = int(a->bounds.size());
        size_t at;
        if (d == 0 || k + d > n || (forWriting && a->refs != 1) || !offsetOfIndexes(a->bounds.data(), x + k, d, at))
            return {};
        k += d;
        if (k == n)
            return elementOf(a, at);
        if (a->data.packed())
            return {};   // (a number: the general access runs its default property, if any)
        v = &a->data[at];
    }
}

namespace {

// The conversions of a number (or Boolean) to a number of another kind as
// Variant's own (toInt64, toDouble, toCurrency, toBool) give them; false
// where those raise or take a text.
bool wholeOf(const Variant& v, int64_t& x)
{
    switch (v.vt()) {
    case varSmallint: x = int16_t(v.rawInt32()); return true;
    case varInteger: x = v.rawInt32(); return true;
    case varShortInt: x = int8_t(v.rawInt32()); return true;
    case varByte: x = uint8_t(v.rawInt32()); return true;
    case varWord: x = uint16_t(v.rawInt32()); return true;
    case varLongWord: x = uint32_t(v.rawInt32()); return true;
    case varInt64: x = v.rawInt64(); return true;
    case varBoolean: x = v.rawBool() ? -1 : 0; return true;
    case varCurrency: {
        const int64_t scaled = v.rawInt64();   // to the nearest, halves to even
        int64_t q = scaled / 10000;
        const int64_t r = scaled % 10000;
        if (r > 5000 || (r == 5000 && (q & 1)))
            ++q;
        else if (r < -5000 || (r == -5000 && (q & 1)))
            --q;
        x = q;
        return true;
    }
    case varSingle: case varDouble: case varDate: {
        const double d = v.vt() == varSingle ? double(v.rawSingle()) : v.rawDouble();
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return false;
        x = int64_t(std::nearbyint(d));
        return true;
    }
    default: return false;
    }
}

bool realOf(const Variant& v, double& x)
{
    int64_t i;
    switch (v.vt()) {
    case varSingle: x = v.rawSingle(); return true;
    case varDouble: case varDate: x = v.rawDouble(); return true;
    case varCurrency: x = double(v.rawInt64()) / 10000.0; return true;
    default:
        if (!wholeOf(v, i))
            return false;
        x = double(i);
        return true;
    }
}

bool currencyOf(const Variant& v, int64_t& x)
{
    switch (v.vt()) {
    case varCurrency: x = v.rawInt64(); return true;
    case varSingle: case varDouble: case varDate: {
        double d;
        realOf(v, d);
        d *= 10000.0;
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return false;
        x = int64_t(std::nearbyint(d));
        return true;
    }
    default: {
        int64_t i;
        if (!wholeOf(v, i) || i > INT64_MAX / 10000 || i < INT64_MIN / 10000)
            return false;
        x = i * 10000;
        return true;
    }
    }
}

} // namespace

bool textNumberOf(const Variant& v, double& d) { return valueTextNumber(v, d); }

bool textDigitsArith(TInstruction op, Variant& a, Variant& b)
{
    switch (op) {
    case inOperAdd: return textNumbers<Arith::Add>(a, b);
    case inOperSub: return textNumbers<Arith::Sub>(a, b);
    case inOperMul: return textNumbers<Arith::Mul>(a, b);
    default: return false;
    }
}

bool otherKindsArith(TInstruction op, uint16_t ta, uint64_t xa, uint16_t tb, uint64_t xb, uint16_t& vt,
                     uint64_t& bits)
{
    if (datesAndCurrencies(op, ta, xa, tb, xb, vt, bits))
        return true;
    widenedNumber(ta, xa);
    widenedNumber(tb, xb);
    auto isPlain = [](uint16_t t) { return t == varInteger || t == varInt64 || t == varDouble; };
    auto real = [](uint16_t t, uint64_t x) {
        switch (t) {
        case varInteger: return double(int32_t(uint32_t(x)));
        case varInt64: return double(int64_t(x));
        case varCurrency: return double(int64_t(x)) / 10000.0;
        default: return std::bit_cast<double>(x);   // Double, Date
        }
    };
    auto finite = [](double r) { return std::isfinite(r); };
    if (isPlain(ta) && isPlain(tb)) {
        // (Widened: as Integer, Int64 and Double operands.)
        if (op != inOperSlash && ta != varDouble && tb != varDouble) {
            const int64_t x = ta == varInteger ? int64_t(int32_t(uint32_t(xa))) : int64_t(xa);
            const int64_t y = tb == varInteger ? int64_t(int32_t(uint32_t(xb))) : int64_t(xb);
            int64_t r;
            if (ta == varInteger && tb == varInteger) {
                r = op == inOperAdd ? x + y : op == inOperSub ? x - y : x * y;
                vt = fastvalue::fitsInt32(r) ? varInteger : varInt64;
                bits = vt == varInteger ? uint64_t(uint32_t(int32_t(r))) : uint64_t(r);
                return true;
            }
            if (op == inOperAdd ? __builtin_add_overflow(x, y, &r)
                : op == inOperSub ? __builtin_sub_overflow(x, y, &r)
                                  : __builtin_mul_overflow(x, y, &r))
                return false;
            vt = varInt64;
            bits = uint64_t(r);
            return true;
        }
        const double x = real(ta, xa), y = real(tb, xb);
        if (op == inOperSlash && y == 0)
            return false;
        const double r = op == inOperAdd ? x + y : op == inOperSub ? x - y : op == inOperMul ? x * y : x / y;
        if (!finite(r))
            return false;
        vt = varDouble;
        bits = std::bit_cast<uint64_t>(r);
        return true;
    }
    auto number = [&](uint16_t t) { return isPlain(t) || t == varCurrency || t == varDate; };
    if (!number(ta) || !number(tb))
        return false;
    const double x = real(ta, xa), y = real(tb, xb);
    if (op == inOperSlash) {
        if (y == 0 || !finite(x / y))
            return false;
        vt = varDouble;
        bits = std::bit_cast<uint64_t>(x / y);
        return true;
    }
    if (ta == varDate || tb == varDate) {
        // A date: the sum and difference a date (two dates' difference a
        // Double), the product a Double.
        const double r = op == inOperAdd ? x + y : op == inOperSub ? x - y : x * y;
        if (!finite(r))
            return false;
        vt = op == inOperMul || (op == inOperSub && ta == varDate && tb == varDate) ? varDouble : varDate;
        bits = std::bit_cast<uint64_t>(r);
        return true;
    }
    // A currency (scaled by 10000): the others converted to it for + and -;
    // the product of two exact, of one by a number through Doubles.
    auto scaled = [&](uint16_t t, uint64_t v, int64_t& c) {
        if (t == varCurrency) {
            c = int64_t(v);
        } else if (t == varDouble) {
            const double d = std::bit_cast<double>(v) * 10000.0;
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
                return false;
            c = int64_t(std::nearbyint(d));
        } else {
            const int64_t i = t == varInteger ? int64_t(int32_t(uint32_t(v))) : int64_t(v);
            if (i > INT64_MAX / 10000 || i < INT64_MIN / 10000)
                return false;
            c = i * 10000;
        }
        return true;
    };
    int64_t r;
    if (op == inOperMul) {
        if (ta == varCurrency && tb == varCurrency) {
            // The exact product scaled back, to the nearest (halves to even);
            // in 64 bits where it fits.
            int64_t p64;
            if (!__builtin_mul_overflow(int64_t(xa), int64_t(xb), &p64)) {
                int64_t q = p64 / 10000;
                const int64_t rest = p64 % 10000;
                if (rest > 5000 || (rest == 5000 && (q & 1)))
                    ++q;
                else if (rest < -5000 || (rest == -5000 && (q & 1)))
                    --q;
                r = q;
            } else {
                const __int128 p = __int128(int64_t(xa)) * int64_t(xb);
                __int128 q = p / 10000;
                const __int128 rest = p % 10000;
                if (rest > 5000 || (rest == 5000 && (q & 1)))
                    ++q;
                else if (rest < -5000 || (rest == -5000 && (q & 1)))
                    --q;
                if (q > INT64_MAX || q < INT64_MIN)
                    return false;
                r = int64_t(q);
            }
        } else {
            const double d = x * y;
            if (!finite(d) || !scaled(varDouble, std::bit_cast<uint64_t>(d), r))
                return false;
        }
    } else {
        int64_t ca, cb;
        if (!scaled(ta, xa, ca) || !scaled(tb, xb, cb)
            || (op == inOperAdd ? __builtin_add_overflow(ca, cb, &r) : __builtin_sub_overflow(ca, cb, &r)))
            return false;
    }
    vt = varCurrency;
    bits = uint64_t(r);
    return true;
}

const QChar& settingsDecimalSeparator = rtl::formatSettings().decimalSeparator;

bool decimalIntoText(Variant& element, double real, uint16_t type)
{
    // (a number m / 2^f tested in line first: the stores of a loop's
    // halves and quarters)
    if ((type != varOleStr && (type | 2) != varUString)
        || !(rtl::DyadicShortDecimal(real) || rtl::ExactShortDecimal(real)))
        return false;
    const char16_t separator = settingsDecimalSeparator.unicode();
    if (!Variant::canHoldDecimal(separator))
        return false;
    element.setTextDecimal(type, real, separator);
    return true;
}

namespace {
// numberIntoText with a value, left Empty when stored.
[[gnu::always_inline]] inline bool numberTextInPlace(Variant& element, Variant& value, uint16_t type)
{
    if (!numberIntoText(element, value.vt(), value.rawUInt64(), type))
        return false;
    value.setPlain(varEmpty, 0);
    return true;
}
} // namespace

namespace {
// storeIntoManaged after a whole number: a number's short decimal text
// (see rtl::ShortDecimalText) in the element's own text as well, else the
// general conversion. (Out of line: its buffer keeps the whole-number path
// light.)
[[gnu::noinline]] bool storeDecimalOrConverted(Variant& element, Variant& value, uint16_t type)
{
    if (type == varOleStr || type == varString || type == varUString) {
        char16_t units[24];
        int n;
        if (value.vt() == varDouble && element.vt() == type && element.stringIsUnique()
            && (n = rtl::ShortDecimalText(value.rawDouble(), rtl::formatSettings().decimalSeparator.unicode(), units))) {
            QString& text = element.textToRewrite();
            if (text.isDetached() && text.capacity() >= n) {
                QString::DataPointer& d = text.data_ptr();
                std::copy(units, units + n, d.data());
                d.data()[n] = u'\0';
                d.size = n;
                element.textRewritten();
                value.setPlain(varEmpty, 0);
                return true;
            }
        }
    }
    return storeConverted(element, value, type);
}
} // namespace

bool storeIntoManaged(Variant& element, Variant& value, uint16_t type)
{
    if ((type == varOleStr || type == varString || type == varUString) && numberTextInPlace(element, value, type))
        return true;
    return storeDecimalOrConverted(element, value, type);
}

namespace {
// The whole kinds (Smallint, Integer, ShortInt, Byte, Word, LongWord, Int64).
[[gnu::always_inline]] inline bool wholeKind(uint16_t type)
{
    return type == varSmallint || type == varInteger || (type >= varShortInt && type <= varInt64);
}

// A whole number as an element of a whole kind holds it: cut to the kind's
// width (through 32 bits but for an Int64), as storeConverted cuts it.
[[gnu::always_inline]] inline uint64_t wholeAsKind(int64_t x, uint16_t type)
{
    switch (type) {
    case varSmallint: return uint16_t(int16_t(int32_t(x)));
    case varInteger: return uint32_t(int32_t(x));
    case varShortInt: return uint8_t(int8_t(int32_t(x)));
    case varByte: return uint8_t(int32_t(x));
    case varWord: return uint16_t(int32_t(x));
    case varLongWord: return uint32_t(x);
    default: return uint64_t(x);
    }
}

// storeIntoPackedConverted for the rest: a Double or a Date into a whole
// kind (the loops' stores of their fractions) rounded and cut to the
// kind's width as storeConverted converts it (wholeOf), at once; the
// others through storeConverted. (Out of line: the caller's own cases
// keep their code.)
[[gnu::noinline]] bool storeIntoPackedOther(const ElementAt& element, Variant& value)
{
    if (int64_t x; (value.vt() == varDouble || value.vt() == varDate) && wholeKind(element.kind)) {
        if (!fastvalue::roundedNumber(value.rawDouble(), x))
            return false;
        storePacked(element.at, element.width, wholeAsKind(x, element.kind));
        return true;
    }
    Variant converted;
    converted.setPlain(element.kind, 0);
    if (!storeConverted(converted, value, element.kind))
        return false;
    storePacked(element.at, element.width, converted.rawUInt64());
    return true;
}
} // namespace

bool storeIntoPackedConverted(const ElementAt& element, Variant& value)
{
    // A Double into a Currency (the loops' stores of their Doubles), as
    // storeConverted converts it, at once.
    if (value.vt() == varDouble && element.kind == varCurrency) {
        const double d = value.rawDouble() * 10000.0;
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return false;
        const int64_t x = int64_t(std::nearbyint(d));
        std::memcpy(element.at, &x, 8);   // (a Currency's width)
        return true;
    }
    // An Integer into a kind arithmeticAsKind takes of an Int64 alone (a
    // LongWord): as that Int64, which storeConverted converts alike.
    if (uint64_t bits; value.vt() == varInteger
                       && arithmeticAsKind(varInt64, uint64_t(int64_t(value.rawInt32())), element.kind, bits)) {
        storePacked(element.at, element.width, bits);
        return true;
    }
    return storeIntoPackedOther(element, value);
}

bool storeConverted(Variant& element, Variant& value, uint16_t type)
{
    const uint16_t vt = value.vt();
    if (vt == type) {
        fastvalue::move(element, value);
        return true;
    }
    if (type == varOleStr || type == varString || type == varUString) {
        if (numberTextInPlace(element, value, type))
            return true;
        // A number's, a Boolean's or another kind of text's text (none raises).
        int64_t unused;
        if (!value.isString() && !wholeOf(value, unused) && vt != varSingle && vt != varDouble && vt != varDate)
            return false;
        Variant text = Variant::fromString(value.toString(), type);
        fastvalue::release(value);
        fastvalue::move(element, text);
        return true;
    }
    if (value.managed() || element.managed())
        return false;
    int64_t x;
    double d;
    uint64_t bits;
    switch (type) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64:
        if (!wholeOf(value, x))
            return false;
        switch (type) {
        case varSmallint: bits = uint16_t(int16_t(int32_t(x))); break;
        case varInteger: bits = uint32_t(int32_t(x)); break;
        case varShortInt: bits = uint8_t(int8_t(int32_t(x))); break;
        case varByte: bits = uint8_t(int32_t(x)); break;
        case varWord: bits = uint16_t(int32_t(x)); break;
        case varLongWord: bits = uint32_t(x); break;
        default: bits = uint64_t(x); break;
        }
        break;
    case varSingle: case varDouble: case varDate:
        if (!realOf(value, d))
            return false;
        if (type == varSingle)
            bits = std::bit_cast<uint32_t>(float(d));
        else
            bits = std::bit_cast<uint64_t>(d);
        break;
    case varCurrency:
        if (!currencyOf(value, x))
            return false;
        bits = uint64_t(x);
        break;
    case varBoolean:
        if (vt == varSingle || vt == varDouble || vt == varDate) {
            realOf(value, d);
            bits = d != 0;
        } else if (vt == varCurrency) {
            bits = value.rawInt64() != 0;
        } else if (wholeOf(value, x)) {
            bits = x != 0;
        } else {
            return false;
        }
        break;
    default:
        return false;
    }
    element.setPlain(type, bits);
    value.setPlain(varEmpty, 0);
    return true;
}

namespace {

// The element at three or more indexes on the stack from indexBase on (see
// elementAtIndexSlots); out of line, so that the paths of one and two
// indexes stay as short as they were.
template<bool ForWriting>
[[gnu::noinline]] ElementAt elementAtSlots(M& m, const Variant& array, int n, int indexBase)
{
    return elementAtIndexSlots<ForWriting>(array, &H::slotUnchecked(m, indexBase), n);
}

// The element at the indexes on the stack top (see arrayElement); none
// when the general access is needed.
[[gnu::always_inline]] inline ElementAt elementAtTop(M& m, Variant& array, int n, int indexBase, bool forWriting)
{
    if (indexBase < 0) [[unlikely]]
        return {};
    if (n != 1 && n != 2) [[unlikely]]
        return forWriting ? elementAtSlots<true>(m, array, n, indexBase) : elementAtSlots<false>(m, array, n, indexBase);
    const Variant& first = H::slotUnchecked(m, indexBase);
    const Variant& second = H::slotUnchecked(m, indexBase + n - 1);
    if (n == 1)
        return arrayElement(array, forWriting, first.vt(), first.rawUInt64());
    return arrayElement(array, forWriting, first.vt(), first.rawUInt64(), second.vt(), second.rawUInt64());
}

// A push of an element (or of a text's character) read at once; false
// when the general access is needed. A lent push gives a value that owns
// something as a reference to the element: the comparison that reads it
// next runs before anything can change the array, and no holder is taken.
// A read only compared (Compared) also takes a text's character lent
// (lentCharacter); not one that + may join onto a text, whose joins in
// place take values, not references.
template<bool Lent = false, bool Compared = false>
[[gnu::always_inline]] inline bool pushElement(M& m, Variant& array, int n)
{
    const int indexBase = H::stackTopOf(m) - n;
    const ElementAt element = elementAtTop(m, array, n, indexBase, false);
    Variant& dst = H::slotUnchecked(m, indexBase);   // the first index's slot
    if (element.width) {
        // (An index owns nothing: the slot takes the number as it is.)
        dst.setPlain(element.kind, element.bits());
    } else if (Lent && element.at && element.variant()->managed() && !dst.managed()) {
        dst = Variant::byRef(element.variant());
    } else if (element.at) {
        fastvalue::copy(dst, *element.variant());
    } else if (const Variant* c = Compared && n == 1 && indexBase >= 0 && !dst.managed()
                                     ? lentCharacter(array, dst.vt(), dst.rawUInt64()) : nullptr) {
        dst = Variant::byRef(const_cast<Variant*>(c));
    } else if (n != 1 || indexBase < 0 || !textCharacter(array, dst.vt(), dst.rawUInt64(), dst)) {
        return false;
    }
    H::setStackTop(m, indexBase + 1);
    return true;
}

// A store of the value below the indexes into an element in place; false
// when the general access is needed.
bool storeElement(M& m, Variant& array, int n)
{
    const int valueSlot = H::stackTopOf(m) - n - 1;
    if (valueSlot < 0) [[unlikely]]
        return false;
    Variant& value = H::slotUnchecked(m, valueSlot);
    if (value.isByRef()) [[unlikely]]
        return false;
    const ElementAt element = elementAtTop(m, array, n, valueSlot + 1, true);
    if (!element.at || !storeIntoElementAt(element, value))
        return false;
    H::setStackTop(m, valueSlot);
    return true;
}

} // namespace

namespace {

// The array variable of an indexed push or store (a reference followed);
// nullptr for a slot outside the stack in use (the general access extends it).
template<bool Global>
[[gnu::always_inline]] inline const Variant* quickArray(M& m, const R& r)
{
    const int at = (Global ? 0 : H::stackBase(m)) + r.vInteger;
    if (unsigned(at) >= unsigned(H::stackUsedOf(m))) [[unlikely]]
        return nullptr;
    const Variant& v = H::slotUnchecked(m, at);
    return v.isByRef() ? v.refTarget() : &v;
}

// The element at one or two Integer or Int64 indexes on the stack top, the
// first at indexBase (see elementAtIndexes); none for anything else (more
// indexes: the handlers' general parts find them, see pushElement).
template<bool ForWriting>
[[gnu::always_inline]] inline ElementAt quickElement(M& m, const Variant& array, int n, int indexBase)
{
    int64_t i, j;
    if (indexBase < 0 || !indexOfSlot(H::slotUnchecked(m, indexBase), i)) [[unlikely]]
        return {};
    if (n == 1)
        return elementAtIndexes<false, ForWriting>(array, i, 0);
    if (n != 2 || !indexOfSlot(H::slotUnchecked(m, indexBase + 1), j)) [[unlikely]]
        return {};
    return elementAtIndexes<true, ForWriting>(array, i, j);
}

// pushElement for the usual kinds, with no call: a number of a packed
// array or a Variant element that owns nothing (lent: or one that owns
// something, as a reference to it) into the first index's slot.
// The copy of an element that owns something into the first index's slot
// (a text's holder taken, an array shared), and the record after.
[[gnu::noinline]] R* pushCopy(M& m, const R& r, Variant& dst, const Variant& element, int top)
{
    fastvalue::copy(dst, element);
    H::setStackTop(m, top);
    return r.Next;
}

// A push at one index of a value that is no array: a text's character
// (Compared: lent, see lentCharacter), as pushElement pushes it; else the
// handler's general part.
template<bool Global, bool Lent, bool Compared>
[[gnu::noinline, gnu::returns_nonnull]] R* textPush(M& m, R& r, const Variant& text, int indexBase)
{
    Variant& dst = H::slotUnchecked(m, indexBase);
    if (const Variant* c = Compared && !dst.managed() ? lentCharacter(text, dst.vt(), dst.rawUInt64()) : nullptr) {
        dst = Variant::byRef(const_cast<Variant*>(c));
    } else if (!textCharacter(text, dst.vt(), dst.rawUInt64(), dst)) {
        return Compared ? (Global ? H::pushGlobalIdxVarComparedSlow(m, r) : H::pushIdxVarComparedSlow(m, r))
               : Lent   ? (Global ? H::pushGlobalIdxVarLentSlow(m, r) : H::pushIdxVarLentSlow(m, r))
                        : (Global ? H::pushGlobalIdxVarSlow(m, r) : H::pushIdxVarSlow(m, r));
    }
    H::setStackTop(m, indexBase + 1);
    return r.Next;
}

template<bool Global, bool Lent, bool Compared = false>
[[gnu::always_inline]] inline R* quickPush(M& m, R& r)
{
    const int n = r.vByte;
    if (unsigned(n - 1) > 1u || !r.Next) [[unlikely]]   // (nullptr tells the general access to run)
        return nullptr;
    const Variant* array = quickArray<Global>(m, r);
    const int indexBase = H::stackTopOf(m) - n;
    if (!array || indexBase < 0) [[unlikely]]
        return nullptr;
    if (n == 1 && !array->isArray()) [[unlikely]]
        return textPush<Global, Lent, Compared>(m, r, *array, indexBase);
    const ElementAt e = quickElement<false>(m, *array, n, indexBase);
    if (!e.at) [[unlikely]]
        return nullptr;
    Variant& dst = H::slotUnchecked(m, indexBase);   // (an index: owns nothing)
    if (e.width) {
        dst.setPlain(e.kind, e.bits());
    } else if (!e.variant()->managed()) {
        fastvalue::copyBits(dst, *e.variant());
    } else if (Lent) {
        dst.setPlain(varByRef | varVariant, reinterpret_cast<uintptr_t>(e.variant()));
    } else {
        return pushCopy(m, r, dst, *e.variant(), indexBase + 1);
    }
    H::setStackTop(m, indexBase + 1);
    return r.Next;
}

// The store of a value into an element that storeUsual does not take (a
// text over a text, a value of another kind into a typed element), as
// storeElement stores it; where that needs the general store, the handler's
// general part runs.
template<bool Global>
[[gnu::noinline, gnu::returns_nonnull]] R* storeOther(M& m, R& r, const ElementAt& e, Variant& value, int valueSlot)
{
    if (!value.isByRef() && storeIntoElementAt(e, value)) {
        H::setStackTop(m, valueSlot);
        return r.Next;
    }
    return Global ? H::storeGlobalIdxVarSlow(m, r) : H::storeIdxVarSlow(m, r);
}

// storeElement with no call for the usual kinds (see storeUsual); nullptr
// where the handler's general part is to run.
template<bool Global>
[[gnu::always_inline]] inline R* quickStore(M& m, R& r)
{
    const int n = r.vByte;
    if (unsigned(n - 1) > 1u || !r.Next) [[unlikely]]
        return nullptr;
    const Variant* array = quickArray<Global>(m, r);
    const int valueSlot = H::stackTopOf(m) - n - 1;
    if (!array || valueSlot < 0) [[unlikely]]
        return nullptr;
    const ElementAt e = quickElement<true>(m, *array, n, valueSlot + 1);
    if (!e.at) [[unlikely]]
        return nullptr;
    Variant& value = H::slotUnchecked(m, valueSlot);
    if (!storeUsual(e, value)) [[unlikely]]
        return storeOther<Global>(m, r, e, value, valueSlot);
    H::setStackTop(m, valueSlot);
    return r.Next;
}

} // namespace

R* H::hPushIdxVar(M& m, R& r)
{
    if (R* next = quickPush<false, false>(m, r)) [[likely]]
        return next;
    return pushIdxVarSlow(m, r);
}

R* H::pushIdxVarSlow(M& m, R& r)
{
    if (pushElement(m, local(m, r.vInteger).deref(), r.vByte)) [[likely]]
        return r.Next;
    m.FNextInstruction = r.Next;   // a default-property accessor may halt
    const int n = r.vByte;
    popN(m, n);
    const int indexBase = m.FStackTop;
    Variant result;
    indexedLoad(m, r, local(m, r.vInteger).deref(), 1, n, indexBase, result);
    push(m) = std::move(result);
    return m.FNextInstruction;
}

R* H::hPushIdxVarLent(M& m, R& r)
{
    if (!m.FDebugFlags) [[likely]]
        if (R* next = quickPush<false, true>(m, r)) [[likely]]
            return next;
    return pushIdxVarLentSlow(m, r);
}

R* H::pushIdxVarLentSlow(M& m, R& r)
{
    if (!m.FDebugFlags && pushElement<true>(m, local(m, r.vInteger).deref(), r.vByte)) [[likely]]
        return r.Next;
    return hPushIdxVar(m, r);
}

R* H::hPushIdxVarCompared(M& m, R& r)
{
    if (!m.FDebugFlags) [[likely]]
        if (R* next = quickPush<false, true, true>(m, r)) [[likely]]
            return next;
    return pushIdxVarComparedSlow(m, r);
}

R* H::pushIdxVarComparedSlow(M& m, R& r)
{
    if (!m.FDebugFlags && pushElement<true, true>(m, local(m, r.vInteger).deref(), r.vByte)) [[likely]]
        return r.Next;
    return hPushIdxVar(m, r);
}

namespace {
// The lent values below the stack top (bit j of mask: slot top - 1 - j)
// made copies of the elements they refer to.
[[gnu::noinline]] void copyLent(M& m, uint32_t mask)
{
    const int top = H::stackTopOf(m);
    for (int j = 0; mask; ++j, mask >>= 1)
        if ((mask & 1) && top - 1 - j >= 0) {
            Variant& slot = H::slotUnchecked(m, top - 1 - j);
            if (slot.isByRef()) {
                Variant copy = slot.deref();
                slot = std::move(copy);
            }
        }
}

} // namespace

template<bool Global>
R* H::guardedRead(M& m, R& r)
{
    const TFusedMore& g = *static_cast<const TFusedMore*>(r.Binding());
    Variant& array = Global ? H::slot(m, r.vInteger).deref() : H::local(m, r.vInteger).deref();
    if (!m.FDebugFlags && (g.lent ? pushElement<true>(m, array, r.vByte) : pushElement<false>(m, array, r.vByte)))
        [[likely]]
        return r.Next;
    // (The general read may run an accessor.)
    copyLent(m, g.lentBelow);
    return Global ? H::hPushGlobalIdxVar(m, r) : H::hPushIdxVar(m, r);
}

R* H::hPushIdxVarGuarded(M& m, R& r) { return guardedRead<false>(m, r); }
R* H::hPushGlobalIdxVarGuarded(M& m, R& r) { return guardedRead<true>(m, r); }

R* H::hPushGlobalIdxVarLent(M& m, R& r)
{
    if (!m.FDebugFlags) [[likely]]
        if (R* next = quickPush<true, true>(m, r)) [[likely]]
            return next;
    return pushGlobalIdxVarLentSlow(m, r);
}

R* H::pushGlobalIdxVarLentSlow(M& m, R& r)
{
    if (!m.FDebugFlags && pushElement<true>(m, slot(m, r.vInteger).deref(), r.vByte)) [[likely]]
        return r.Next;
    return hPushGlobalIdxVar(m, r);
}

R* H::hPushGlobalIdxVarCompared(M& m, R& r)
{
    if (!m.FDebugFlags) [[likely]]
        if (R* next = quickPush<true, true, true>(m, r)) [[likely]]
            return next;
    return pushGlobalIdxVarComparedSlow(m, r);
}

R* H::pushGlobalIdxVarComparedSlow(M& m, R& r)
{
    if (!m.FDebugFlags && pushElement<true, true>(m, slot(m, r.vInteger).deref(), r.vByte)) [[likely]]
        return r.Next;
    return hPushGlobalIdxVar(m, r);
}

R* H::hPushGlobalIdxVar(M& m, R& r)
{
    if (R* next = quickPush<true, false>(m, r)) [[likely]]
        return next;
    return pushGlobalIdxVarSlow(m, r);
}

R* H::pushGlobalIdxVarSlow(M& m, R& r)
{
    if (pushElement(m, slot(m, r.vInteger).deref(), r.vByte)) [[likely]]
        return r.Next;
    m.FNextInstruction = r.Next;   // a default-property accessor may halt
    const int n = r.vByte;
    popN(m, n);
    const int indexBase = m.FStackTop;
    Variant result;
    indexedLoad(m, r, slot(m, r.vInteger).deref(), 1, n, indexBase, result);
    push(m) = std::move(result);
    return m.FNextInstruction;
}

R* H::hStoreIdxVar(M& m, R& r)
{
    if (R* next = quickStore<false>(m, r)) [[likely]]
        return next;
    return storeIdxVarSlow(m, r);
}

R* H::storeIdxVarSlow(M& m, R& r)
{
    if (storeElement(m, local(m, r.vInteger).deref(), r.vByte)) [[likely]]
        return r.Next;
    m.FNextInstruction = r.Next;   // a default-property accessor may halt
    const int n = r.vByte;
    popN(m, n + 1);
    indexedStore(m, r, local(m, r.vInteger).deref(), 1, n, m.FStackTop + 1);
    return m.FNextInstruction;
}

R* H::hStoreGlobalIdxVar(M& m, R& r)
{
    if (R* next = quickStore<true>(m, r)) [[likely]]
        return next;
    return storeGlobalIdxVarSlow(m, r);
}

R* H::storeGlobalIdxVarSlow(M& m, R& r)
{
    if (storeElement(m, slot(m, r.vInteger).deref(), r.vByte)) [[likely]]
        return r.Next;
    m.FNextInstruction = r.Next;   // a default-property accessor may halt
    const int n = r.vByte;
    popN(m, n + 1);
    indexedStore(m, r, slot(m, r.vInteger).deref(), 1, n, m.FStackTop + 1);
    return m.FNextInstruction;
}

// The plain twins of the element accesses (see fast_paths.h): the general
// indexed load and store, which convert a value into an element of a typed
// array as the platform's VarAsType does.
namespace {
template<bool Global>
R* plainElementRead(M& m, R& r)
{
    m.SetNextInstruction(r.Next);   // a default-property accessor may halt
    const int n = r.vByte;
    H::popN(m, n);
    const int indexBase = H::stackTopOf(m);
    Variant result;
    H::indexedLoad(m, r, (Global ? H::slot(m, r.vInteger) : H::local(m, r.vInteger)).deref(), 1, n, indexBase,
                   result);
    H::push(m) = std::move(result);
    return m.NextInstruction();
}

template<bool Global>
R* plainElementStore(M& m, R& r)
{
    m.SetNextInstruction(r.Next);   // a default-property accessor may halt
    const int n = r.vByte;
    H::popN(m, n + 1);
    H::indexedStore(m, r, (Global ? H::slot(m, r.vInteger) : H::local(m, r.vInteger)).deref(), 1, n,
                    H::stackTopOf(m) + 1);
    return m.NextInstruction();
}
} // namespace

const TGenericProc* H::plainTable()
{
    static const auto procs = [] {
        std::array<TGenericProc, InstructionCount> t;
        std::copy(table(), table() + InstructionCount, t.begin());
        t[inOperAdd] = &plainArith<Arith::Add>;
        t[inOperSub] = &plainArith<Arith::Sub>;
        t[inOperMul] = &plainArith<Arith::Mul>;
        t[inOperSlash] = &plainSlash;
        t[inOperEqual] = &plainCompare<Cmp::EQ>;
        t[inOperNE] = &plainCompare<Cmp::NE>;
        t[inOperGreater] = &plainCompare<Cmp::GT>;
        t[inOperLess] = &plainCompare<Cmp::LT>;
        t[inOperGE] = &plainCompare<Cmp::GE>;
        t[inOperLE] = &plainCompare<Cmp::LE>;
        t[inPushIdxVar] = &plainElementRead<false>;
        t[inPushGlobalIdxVar] = &plainElementRead<true>;
        t[inStoreIdxVar] = &plainElementStore<false>;
        t[inStoreIdxVarRef] = &plainElementStore<false>;
        t[inStoreGlobalIdxVar] = &plainElementStore<true>;
        return t;
    }();
    return procs.data();
}
