/*
 * Computes the numeric routines behind the script library "Math": trigonometry, logarithms,
 * comparisons, random numbers, rounding and finance. Small checked steps such as divide, multiply
 * and ln turn a silent infinity or NaN into the matching error, while a NaN operand generally
 * passes through quietly, and most of the larger routines are built from them. The financial
 * routines other than depreciation share one equation linking present value, payment and future
 * value, and refuse unsolvable input with EInvalidArgument. Nothing is kept between calls here,
 * though the random routines draw from the delphi_random generator.
 */
#include "libraries/math_routines.h"
#include "libraries/delphi_random.h"
#include "platform/rtl/numbers.h"

#include <cmath>
#include <limits>

namespace mathlib {
namespace {

constexpr double Pi = 3.141592653589793;
constexpr double TwoPi = 6.283185307179586;
constexpr double HalfPi = 1.5707963267948966;

// The checked steps. Each raises what an unmasked invalid-operation,
// zero-divide or overflow exception would raise for that step.

// A result that is NaN although no operand was: an invalid operation.
double invalidChecked(double r, double operand)
{
    // acos(2) is NaN from an ordinary operand and raises; a NaN passed in comes back as NaN.
    if (std::isnan(r) && !std::isnan(operand))
        rtl::raiseInvalidOp();
    return r;
}

double divide(double a, double b)
{
    // The zero divisor is handled before dividing: 0 / 0 is an invalid operation, another
    // numerator over 0 a zero divide. A NaN numerator skips both.
    if (b == 0 && !std::isnan(a)) {
        if (a == 0)
            rtl::raiseInvalidOp();
        rtl::raiseZeroDivide();
    }
    const double r = a / b;
    // Finite operands with an infinite quotient mean overflow, as for 1E308 / 0.1. An infinite
    // numerator may rightly give infinity.
    if (std::isinf(r) && std::isfinite(a) && std::isfinite(b))
        rtl::raiseOverflow();
    if (std::isnan(r) && !std::isnan(a) && !std::isnan(b))
        rtl::raiseInvalidOp();   // infinity / infinity
    return r;
}

double ln(double x)
{
    // NaN fails both comparisons and reaches std::log, which returns it unchanged.
    if (x < 0)
        rtl::raiseInvalidOp();
    if (x == 0)
        rtl::raiseZeroDivide();
    return std::log(x);
}

double multiply(double a, double b)
{
    const double r = a * b;
    if (std::isinf(r) && std::isfinite(a) && std::isfinite(b))
        rtl::raiseOverflow();
    if (std::isnan(r) && !std::isnan(a) && !std::isnan(b))
        rtl::raiseInvalidOp();   // 0 * infinity
    return r;
}

double exponential(double x)
{
    const double r = std::exp(x);
    // Reached from x of about 710 upwards. A very negative x quietly underflows to 0.
    if (std::isinf(r) && std::isfinite(x))
        rtl::raiseOverflow();
    return r;
}

// A function of one operand that is defined everywhere but on a domain
// edge where it is infinite (zero divide) or outside its domain (invalid).
double finiteOrOverflow(double r, double x)
{
    // Called for its exception alone; the value it returns is r itself.
    invalidChecked(r, x);
    if (std::isinf(r) && std::isfinite(x))
        rtl::raiseOverflow();
    return r;
}

// base^e by repeated squaring, unchecked.
double powerBySquaring(double base, uint32_t e)
{
    // Walks the bits of e from the lowest. For 3^5, binary 101, result becomes 3, square goes to 9
    // and then 81, and result ends as 243. An exponent of 0 gives 1 for whatever base.
    double result = 1;
    double square = base;
    while (e != 0) {
        if (e & 1u)
            result *= square;
        e >>= 1;
        if (e != 0)
            square *= square;
    }
    return result;
}

// Being marked noreturn, it lets InterestRate end in a call to it without a return value.
[[noreturn]] void refuse(const char* routine)
{
    throw EInvalidArgument(QString::fromLatin1(routine));
}

// The terms of the time-value-of-money equation
// PresentValue * C + Payment * A + FutureValue = 0.
struct Compounding {
    // Growth of one unit over the whole term, (1 + rate)^n.
    double C;
    // Value at the end of the term of one unit paid per period. At 0.1 over two periods C is 1.21
    // and A is 2.1.
    double A;
};

Compounding compounding(double rate, int32_t nPeriods, int32_t paymentTime)
{
    Compounding t;
    const double n = nPeriods;
    // The general formula would be 0 / 0 here. Without interest nothing grows, and n payments
    // simply add up to n.
    if (rate == 0) {
        t.C = 1;
        t.A = n;
    } else if (std::fabs(rate) < 6.1E-5) {
        t.C = std::exp(n * std::log1p(rate));
        // With a tiny rate, C - 1 would lose most of its digits, so A comes from the first terms
        // of its series. For n = 12 and rate 0.00001 it is 12.00066.
        t.A = n * ((n - 1) * rate / 2 + 1);
    } else {
        // Unchecked: a C beyond the double range is refused or taken to its
        // limit by the callers.
        t.C = nPeriods < 0 ? 1 / powerBySquaring(1 + rate, 0u - uint32_t(nPeriods))
                           : powerBySquaring(1 + rate, uint32_t(nPeriods));
        t.A = (t.C - 1) / rate;
    }
    // Payments at the start of a period earn interest for one period more: 2.1 becomes 2.31.
    // Values other than 1 count as end of period.
    if (paymentTime == 1)
        t.A *= 1 + rate;
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Trigonometry

double ArcCos(double x) { return invalidChecked(std::acos(x), x); }
double ArcSin(double x) { return invalidChecked(std::asin(x), x); }
double ArcTan2(double y, double x) { return std::atan2(y, x); }

void SinCos(float theta, float& sinValue, float& cosValue)
{
    // Tested before the outputs are written, so they stay untouched when this raises.
    if (std::isinf(theta))
        rtl::raiseInvalidOp();
    sinValue = std::sin(theta);
    cosValue = std::cos(theta);
}

double Tan(double x) { return invalidChecked(std::tan(x), x); }
// At 0 the tangent is 0, and divide reports a zero divide instead of returning infinity.
double Cotan(double x) { return divide(1, Tan(x)); }
double Secant(double x) { return divide(1, invalidChecked(std::cos(x), x)); }
double Cosecant(double x) { return divide(1, invalidChecked(std::sin(x), x)); }

double Hypot(double x, double y)
{
    // std::hypot avoids overflow in the intermediate squares: 3E200 and 4E200 give 5E200, although
    // their squares exceed the double range.
    const double r = std::hypot(x, y);
    if (std::isinf(r) && std::isfinite(x) && std::isfinite(y))
        rtl::raiseOverflow();
    return r;
}

// ---------------------------------------------------------------------------
// Angle units

double RadToDeg(double radians) { return multiply(radians, 57.29577951308232); }
double RadToGrad(double radians) { return multiply(radians, 63.66197723675813); }
// Conversions with a factor below 1 cannot overflow and go unchecked; those with a factor above 1
// use multiply.
double RadToCycle(double radians) { return radians / TwoPi; }
double DegToRad(double degrees) { return degrees * 0.017453292519943295; }
double DegToGrad(double degrees) { return multiply(degrees, 1.1111111111111112); }
double DegToCycle(double degrees) { return DegToRad(degrees) / TwoPi; }
double GradToRad(double grads) { return grads * 0.015707963267948967; }
double GradToDeg(double grads) { return grads * 0.9; }
double GradToCycle(double grads) { return GradToRad(grads) / TwoPi; }
double CycleToRad(double cycles) { return multiply(cycles, TwoPi); }
double CycleToDeg(double cycles) { return multiply(cycles, 360); }
double CycleToGrad(double cycles) { return multiply(cycles, 400); }

// ---------------------------------------------------------------------------
// Hyperbolic functions and inverses

double Cosh(double x) { return finiteOrOverflow(std::cosh(x), x); }
double Sinh(double x) { return finiteOrOverflow(std::sinh(x), x); }
double Tanh(double x) { return std::tanh(x); }
double CotH(double x) { return divide(1, Tanh(x)); }
// A large x raises the overflow of Cosh; the result does not fade to 0.
double SecH(double x) { return divide(1, Cosh(x)); }
double CscH(double x) { return divide(1, Sinh(x)); }

double ArcCot(double x)
{
    // 1 / x has no value at 0, so the limit from the positive side is returned. Negative x gives
    // negative angles: ArcCot(-1) is about -0.785.
    if (x == 0)
        return HalfPi;
    return std::atan(1 / x);
}

// For |x| < 1 the reciprocal lies outside [-1, 1] and ArcCos raises an invalid operation.
// ArcSec(2) is ArcCos(0.5), about 1.047.
double ArcSec(double x) { return ArcCos(divide(1, x)); }
double ArcCsc(double x) { return ArcSin(divide(1, x)); }
double ArcCosh(double x) { return invalidChecked(std::acosh(x), x); }
double ArcSinh(double x) { return std::asinh(x); }

double ArcTanh(double x)
{
    // At exactly 1 and -1 the function has a pole, reported as a zero divide. Beyond them
    // std::atanh gives NaN, which becomes an invalid operation.
    if (std::fabs(x) == 1)
        rtl::raiseZeroDivide();
    return invalidChecked(std::atanh(x), x);
}

// The inverse of coth, defined for |x| > 1: ArcTanh(1 / x).
double ArcCotH(double x)
{
    // Also keeps 0 away from the division below. |x| = 1 passes and ends as the zero divide of
    // ArcTanh.
    if (std::fabs(x) < 1)
        rtl::raiseInvalidOp();
    return ArcTanh(1 / x);
}

// The inverse of sech, defined for 0 < x <= 1: ArcCosh(1 / x).
double ArcSecH(double x) { return ArcCosh(divide(1, x)); }

// The inverse of csch, defined for x <> 0: ArcSinh(1 / x).
double ArcCscH(double x) { return ArcSinh(divide(1, x)); }

// ---------------------------------------------------------------------------
// Logarithms and powers

double LnXP1(double x)
{
    if (x < -1)
        rtl::raiseInvalidOp();
    if (x == -1)
        rtl::raiseZeroDivide();
    // log1p keeps the digits of a small x: 1E-20 comes back as 1E-20, where 1 + x would round to 1
    // and give 0.
    return std::log1p(x);
}

double Log10(double x)
{
    ln(x);   // the domain checks
    return std::log10(x);
}

double Log2(double x)
{
    ln(x);
    return std::log2(x);
}

// A base of 1 has the logarithm 0, so divide raises a zero divide, or an invalid operation if x is
// 1 too.
double LogN(double base, double x) { return divide(ln(x), ln(base)); }

double IntPower(double base, int32_t exponent)
{
    // The sign is removed in unsigned arithmetic, because negating -2147483648 as an int32_t would
    // overflow.
    const double result = powerBySquaring(base, exponent < 0 ? 0u - uint32_t(exponent) : uint32_t(exponent));
    if (exponent < 0) {
        // 1 / infinity is 0, as an underflow of the reciprocal gives it.
        if (std::isinf(result) && std::isfinite(base))
            return 1 / result;
        // 2^-3 is computed as 1 / 8. A base of 0 with a negative exponent raises a zero divide
        // here.
        return divide(1, result);
    }
    if (std::isinf(result) && std::isfinite(base))
        rtl::raiseOverflow();
    return result;
}

double Power(double base, double exponent)
{
    // Comes first, so 0^0 is 1, and so is a NaN base to the power 0.
    if (exponent == 0)
        return 1;
    if (base == 0 && exponent > 0)
        return 0;
    // Whole exponents go through squaring, which allows negative bases: Power(-2, 3) is -8. The
    // bound keeps the cast to int32_t defined.
    if (std::isfinite(exponent) && std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0)
        return IntPower(base, int32_t(exponent));
    if (base < 0)
        rtl::raiseInvalidOp();
    // Power(2, 0.5) is exp(0.5 * 0.693), about 1.414. A base of 0 with a negative fractional
    // exponent raises in ln.
    return exponential(multiply(exponent, ln(base)));
}

void Frexp(double x, double& mantissa, int32_t& exponent)
{
    int e = 0;
    mantissa = std::frexp(x, &e);
    exponent = e;
}

double Ldexp(double x, int32_t p)
{
    const double r = std::ldexp(x, p);
    if (std::isinf(r) && std::isfinite(x))
        rtl::raiseOverflow();
    return r;
}

int32_t Ceil(double x)
{
    const int64_t whole = rtl::Trunc(x);
    // Keeps the low 32 bits, so a whole part beyond the int32_t range wraps without an error.
    int32_t r = int32_t(uint32_t(uint64_t(whole)));
    // Truncation went toward zero, which is already the ceiling for negatives: -2.1 stays -2,
    // while 2.1 goes from 2 to 3.
    if (x > double(whole))
        r = int32_t(uint32_t(r) + 1u);
    return r;
}

int32_t Floor(double x)
{
    const int64_t whole = rtl::Trunc(x);
    int32_t r = int32_t(uint32_t(uint64_t(whole)));
    // The mirror case: -2.1 was truncated to -2 and moves down to -3.
    if (x < double(whole))
        r = int32_t(uint32_t(r) - 1u);
    return r;
}

// ---------------------------------------------------------------------------
// Comparisons and ranges

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t Sign(int32_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

bool SameValue(double a, double b, double epsilon)
{
    // The tolerance scales with the smaller magnitude but does not drop below 1E-12. For 1000 and
    // 1000.0000000005 it is 1E-9, so they are the same.
    if (epsilon == 0) {
        const double smaller = std::fabs(a) < std::fabs(b) ? std::fabs(a) : std::fabs(b);
        const double scaled = smaller * 1E-12;
        epsilon = scaled > 1E-12 ? scaled : 1E-12;
    }
    if (a > b)
        return a - b <= epsilon;
    return b - a <= epsilon;
}

int32_t CompareValue(double a, double b, double epsilon)
{
    if (SameValue(a, b, epsilon))
        return 0;
    // A NaN operand is not the same as anything and fails this comparison too, so the result is 1.
    return b > a ? -1 : 1;
}

bool IsZero(double a, double epsilon)
{
    if (epsilon == 0)
        epsilon = 1E-12;
    return std::fabs(a) <= epsilon;
}

bool IsNan(double value) { return std::isnan(value); }
bool IsInfinite(double value) { return std::isinf(value); }
bool InRange(int32_t value, int32_t min, int32_t max) { return value >= min && value <= max; }

int32_t EnsureRange(int32_t value, int32_t min, int32_t max)
{
    // The lower bound is tested first, so with crossed bounds 10 and 1 a value of 5 gives 10.
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

// ---------------------------------------------------------------------------
// Random numbers

double RandG(double mean, double stdDev)
{
    double u, s;
    // The polar method: draw points in the square from -1 to 1 until one falls inside the unit
    // circle. How many random numbers a call uses therefore varies.
    do {
        u = 2 * delphi_random::Random() - 1;
        const double v = 2 * delphi_random::Random() - 1;
        s = u * u + v * v;
    } while (s >= 1);
    // The factor turns u into a normally distributed value of mean 0 and deviation 1, which is
    // then stretched and shifted.
    return multiply(multiply(u, std::sqrt(divide(-2 * ln(s), s))), stdDev) + mean;
}

int32_t RandomRange(int32_t from, int32_t to)
{
    // The distance wraps in 32 bits, as Delphi's integer arithmetic does.
    if (from > to)
        return int32_t(uint32_t(delphi_random::Random(int32_t(uint32_t(from) - uint32_t(to)))) + uint32_t(to));
    // The upper bound is excluded: from 5 to 8 the distance is 3, and Random(3) yields 0 to 2,
    // hence 5 to 7.
    return int32_t(uint32_t(delphi_random::Random(int32_t(uint32_t(to) - uint32_t(from)))) + uint32_t(from));
}

// ---------------------------------------------------------------------------
// Integer division

void DivMod(uint32_t dividend, uint16_t divisor, uint16_t& result, uint16_t& remainder)
{
    // The quotient has to fit in 16 bits, so 65536 / 1 raises as well. Zero is tested first so
    // that the division is not attempted.
    if (divisor == 0 || dividend / divisor > 0xFFFFu)
        rtl::raiseDivByZero();
    result = uint16_t(dividend / divisor);
    remainder = uint16_t(dividend % divisor);
}

// ---------------------------------------------------------------------------
// Rounding

double RoundTo(double value, int32_t digit)
{
    // The doubles nearest to 10^-20 ... 10^20.
    static const double powers[41] = {
        1E-20, 1E-19, 1E-18, 1E-17, 1E-16, 1E-15, 1E-14, 1E-13, 1E-12, 1E-11, 1E-10, 1E-9, 1E-8, 1E-7,
        1E-6,  1E-5,  1E-4,  1E-3,  1E-2,  1E-1,  1E0,   1E1,   1E2,   1E3,   1E4,   1E5,   1E6,  1E7,
        1E8,   1E9,   1E10,  1E11,  1E12,  1E13,  1E14,  1E15,  1E16,  1E17,  1E18,  1E19,  1E20};
    // Only the low 8 bits count, read as a signed number: 258 acts as 2.
    const int digits = int8_t(uint8_t(uint32_t(digit)));
    if (digits < -20 || digits > 20)
        throw EArgumentException(QStringLiteral("Invalid argument"));
    // RoundTo(1234.567, -2) multiplies by powers[22] = 100, rounds 123456.7 to 123457 and
    // multiplies by powers[18] = 0.01, giving 1234.57.
    double scaled = multiply(value, powers[20 - digits]);
    // From 2^52 upwards a double has no fraction left to round. The test also keeps NaN and huge
    // values away from the integer rounding.
    if (std::fabs(scaled) < 4503599627370496.0)
        scaled = double(rtl::Round(scaled));   // halves to even
    return multiply(scaled, powers[20 + digits]);
}

double SimpleRoundTo(double value, int32_t digit)
{
    const double factor = IntPower(10, int8_t(uint8_t(uint32_t(digit))));
    const double quotient = divide(value, factor);
    // Half a unit is added away from zero and the rest cut off, so 2.5 gives 3 and -2.5 gives -3,
    // where RoundTo gives 2 and -2.
    const double shifted = value < 0 ? quotient - 0.5 : quotient + 0.5;
    return multiply(std::trunc(shifted), factor);
}

// ---------------------------------------------------------------------------
// Financial routines

double FutureValue(double rate, int32_t nPeriods, double payment, double presentValue, int32_t paymentTime)
{
    // At -1 or below the growth factor 1 + rate is no longer positive, and the equation loses its
    // meaning.
    if (rate <= -1)
        refuse("FutureValue");
    const Compounding t = compounding(rate, nPeriods, paymentTime);
    if (t.C > 1E16)
        refuse("FutureValue");
    // The equation solved for FutureValue: paying -100 twice at 0.1 with nothing at the start
    // gives 100 * 2.1 = 210.
    return -payment * t.A - presentValue * t.C;
}

double PresentValue(double rate, int32_t nPeriods, double payment, double futureValue, int32_t paymentTime)
{
    if (rate <= -1)
        refuse("PresentValue");
    const Compounding t = compounding(rate, nPeriods, paymentTime);
    if (std::isinf(t.C))   // A / C tends to timing / rate, FutureValue / C to 0
        return -payment * (paymentTime == 1 ? 1 + rate : 1) / rate;
    return divide(-payment * t.A - futureValue, t.C);
}

double Payment(double rate, int32_t nPeriods, double presentValue, double futureValue, int32_t paymentTime)
{
    if (rate <= -1)
        refuse("Payment");
    const Compounding t = compounding(rate, nPeriods, paymentTime);
    if (std::isinf(t.C))   // C / A tends to rate / timing, FutureValue / A to 0
        return -presentValue * rate / (paymentTime == 1 ? 1 + rate : 1);
    // With no periods A is 0 and divide raises, as no payment can settle the balance.
    return divide(-presentValue * t.C - futureValue, t.A);
}

double InterestPayment(double rate, int32_t period, int32_t nPeriods, double presentValue, double futureValue,
                       int32_t paymentTime)
{
    if (rate <= -1 || period < 1 || period > nPeriods)
        refuse("InterestPayment");
    const Compounding t = compounding(rate, nPeriods, paymentTime);
    // The growth over the periods before this one. C does not depend on the payment time, so 0
    // will do.
    const double cp = compounding(rate, period - 1, 0).C;
    // For 1000 over two periods at 0.1, period 1 gives -1000 * 0.21 / 2.1 = -100, one period's
    // interest on the full amount.
    return divide(futureValue * (cp - 1) - presentValue * (t.C - cp), t.A);
}

double PeriodPayment(double rate, int32_t period, int32_t nPeriods, double presentValue, double futureValue,
                     int32_t paymentTime)
{
    if (rate <= -1 || period < 1 || period > nPeriods)
        refuse("PeriodPayment");
    const Compounding t = compounding(rate, nPeriods, paymentTime);
    const double cp = compounding(rate, period - 1, 0).C;
    // The principal share grows with cp: -476.19 in period 1 of that example, which with the
    // interest of -100 makes the payment of -576.19.
    return divide((-futureValue - presentValue) * cp, t.A);
}

double NumberOfPeriods(double rate, double payment, double presentValue, double futureValue, int32_t paymentTime)
{
    if (rate <= -1)
        refuse("NumberOfPeriods");
    const double p = paymentTime == 1 ? payment * (1 + rate) : payment;
    const double a = presentValue * rate + p;
    const double c = -(presentValue + futureValue);
    // The payment just covers the interest, so the balance stays the same and no number of periods
    // is determined.
    if (a == 0)
        refuse("NumberOfPeriods");
    if (std::fabs(rate) < 6.1E-5)
        return c / a;
    // x is C - 1 from the solved equation. With 1000, -576.19 and 0.1 it is 0.21, and ln 1.21 / ln
    // 1.1 gives 2 periods.
    const double x = c * rate / a;
    if (x <= -1)
        refuse("NumberOfPeriods");
    return std::log1p(x) / std::log1p(rate);
}

double InterestRate(int32_t nPeriods, double payment, double presentValue, double futureValue, int32_t paymentTime)
{
    if (nPeriods < 1)
        refuse("InterestRate");
    // With every value of one sign, every term of the equation has that
    // sign: no rate solves it.
    if ((presentValue >= 0 && payment >= 0 && futureValue >= 0)
        || (presentValue <= 0 && payment <= 0 && futureValue <= 0))
        refuse("InterestRate");
    // Newton steps on the continuously compounded rate q (1 + rate = e^q),
    // from q = 0.
    const double n = nPeriods;
    const bool atStart = paymentTime == 1;
    double q = 0;
    for (int step = 0; step < 15; ++step) {
        // Whatever q becomes, the rate stays at or above -1, so the steps need no separate bound.
        const double rate = std::expm1(q);
        const double x = 1 + rate;
        const double C = std::exp(n * q);
        double A, dA;   // A and its derivative by the rate
        // The series is needed from the first step on, where the rate is 0 and the general formula
        // would divide by it.
        if (std::fabs(rate) < 6.1E-5) {
            A = n * ((n - 1) * rate / 2 + 1);
            dA = n * (n - 1) / 2 + n * (n - 1) * (n - 2) / 3 * rate;
        } else {
            A = (C - 1) / rate;
            // The quotient rule applied to (C - 1) / rate, with n * C / x as the derivative of C.
            dA = (n * C / x * rate - (C - 1)) / (rate * rate);
        }
        const double timing = atStart ? x : 1;
        const double f = presentValue * C + payment * A * timing + futureValue;
        // Derivative by q (d rate / d q = x).
        const double df = presentValue * n * C + payment * (dA * x * timing + (atStart ? A * x : 0));
        // An overflow or a flat slope leaves no usable step, so the search is given up.
        if (!std::isfinite(f) || !std::isfinite(df) || df == 0)
            refuse("InterestRate");
        const double delta = f / df;
        q -= delta;
        if (!std::isfinite(q))
            refuse("InterestRate");
        // The relative part fits ordinary rates, and the absolute part lets a solution near 0 end
        // the loop.
        if (std::fabs(delta) < 1E-15 + 1E-12 * std::fabs(q))
            return std::expm1(q);
    }
    refuse("InterestRate");
}

double DoubleDecliningBalance(double cost, double salvage, int32_t life, int32_t period)
{
    if (period < 1 || period > life || life < 1 || cost <= salvage)
        return 0;
    // With a life of 2 or less the share would be 1 or more and leave no positive book value, so
    // period 1 takes the whole amount.
    if (life <= 2)
        return period == 1 ? cost - salvage : 0;
    const double share = 2.0 / life;
    const double book = cost * IntPower(1 - share, period - 1);
    double depreciation = book * share;
    // Stops at the salvage value. With cost 1000, salvage 100 and life 5, period 5 starts at 129.6
    // and takes 29.6 instead of 51.84.
    if (depreciation > book - salvage)
        depreciation = book - salvage;
    return depreciation < 0 ? 0 : depreciation;
}

double SLNDepreciation(double cost, double salvage, int32_t life)
{
    if (life < 1)
        refuse("SLNDepreciation");
    return (cost - salvage) / life;
}

double SYDDepreciation(double cost, double salvage, int32_t life, int32_t period)
{
    // A period within the life implies a life of at least 1, so the divisor below cannot be 0.
    if (period < 1 || period > life || cost <= salvage)
        return 0;
    const double l = life, p = period;
    // The weight is the remaining periods over the sum 1 to life, both doubled: for 900 over 5,
    // period 1 takes 900 * 10 / 30 = 300.
    return (cost - salvage) * (2 * l - 2 * p + 2) / (l * (l + 1));
}

} // namespace mathlib
