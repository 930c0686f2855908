// The library "Math": its numeric routines as functions (values from Free
// Pascal where it computes as Delphi does, errors, rounding, tolerance,
// random numbers, financial routines) and as scripts call them
// (registration, argument conversion, by-reference outputs, default
// arguments, the IfThen of StrUtils in front of its own, error texts and
// classes).
#include "script_runner.h"

#include "engine/host/registry.h"
#include "libraries/delphi_random.h"
#include "libraries/math_routines.h"

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

using namespace mathlib;

namespace {

// The double nearest to pi. RadToDeg(Pi) is compared with 180 without any tolerance, so a shorter
// literal here would break that case.
constexpr double Pi = 3.141592653589793;
// A NaN compares unequal to everything, itself included, so results that should be NaN are tested
// with std::isnan and not with EXPECT_EQ.
const double NaNValue = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Gives the double with exactly these 64 bits, so an expected value does not depend on how a
// decimal literal is rounded. For instance 0x3FF6A09E667F3BCD is the double nearest to the square
// root of 2.
double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

// One row of a value table. The routine has already run when the row is built, so a row whose call
// raises ends the test before any comparison; calls that should raise go into tables of lambdas
// instead.
struct ValueCase {
    const char* call;
    double got;
    double expected;
};

// The class name and message of what f raises ("" when nothing).
QString raised(const std::function<void()>& f, QString* message = nullptr)
{
    // Runs f at once and turns a library exception into its class name. Exceptions not derived
    // from Exception pass through to the test framework, which reports them as failures.
    try {
        f();
    } catch (const Exception& e) {
        // The text is stored just when something was raised. If f returns normally, *message keeps
        // what it held before, so a caller that reuses the string must not take it as proof that f
        // raised.
        if (message)
            *message = e.message();
        return QString::fromLatin1(e.className());
    }
    // A null QString compares equal to an empty one, so "nothing raised" never matches an expected
    // class name.
    return QString();
}

} // namespace

// Results that Free Pascal computes in extended precision: equal up to the
// last bits of the double.
TEST(MathRoutines, ValuesAsFreePascalComputesThem)
{
    // Angles go in and come out in radians. The reciprocal functions follow from the plain ones:
    // ArcSec(2) is ArcCos(1/2), which is Pi / 3, and ArcCot(2) is the arc tangent of 1/2, about
    // 0.4636. ArcCot(0) must give Pi / 2 although 1/0 has no finite value.
    const ValueCase cases[] = {
        {"Power(2, 0.5)", Power(2, 0.5), fromBits(0x3FF6A09E667F3BCDull)},
        {"Power(1.5, 2.5)", Power(1.5, 2.5), fromBits(0x40060B9FD68A4554ull)},
        {"LogN(3, 81)", LogN(3, 81), 4},
        {"LnXP1(1e-10)", LnXP1(1e-10), fromBits(0x3DDB7CDFD9D1D693ull)},
        {"Tan(1)", Tan(1), fromBits(0x3FF8EB245CBEE3A6ull)},
        {"Cotan(1)", Cotan(1), fromBits(0x3FE48C05D04E1CFEull)},
        {"Secant(1)", Secant(1), fromBits(0x3FFD9CF0F125CC2Aull)},
        {"Cosecant(1)", Cosecant(1), fromBits(0x3FF303AA9620B224ull)},
        {"Cosh(1)", Cosh(1), fromBits(0x3FF8B07551D9F550ull)},
        {"Sinh(1)", Sinh(1), fromBits(0x3FF2CD9FC44EB982ull)},
        {"Tanh(1)", Tanh(1), fromBits(0x3FE85EFAB514F394ull)},
        {"ArcCosh(2)", ArcCosh(2), fromBits(0x3FF5124271980435ull)},
        {"ArcSinh(2)", ArcSinh(2), fromBits(0x3FF719218313D087ull)},
        {"ArcTanh(0.5)", ArcTanh(0.5), fromBits(0x3FE193EA7AAD030Bull)},
        {"ArcTan2(1, -1)", ArcTan2(1, -1), fromBits(0x4002D97C7F3321D2ull)},
        {"ArcCos(0.5)", ArcCos(0.5), fromBits(0x3FF0C152382D7366ull)},
        {"ArcSin(0.5)", ArcSin(0.5), fromBits(0x3FE0C152382D7366ull)},
        {"RadToGrad(1)", RadToGrad(1), fromBits(0x404FD4BBAB8B494Cull)},
        {"RadToCycle(1)", RadToCycle(1), fromBits(0x3FC45F306DC9C883ull)},
        {"GradToRad(100)", GradToRad(100), Pi / 2},
        {"DegToRad(180)", DegToRad(180), Pi},
        {"CycleToRad(1)", CycleToRad(1), 2 * Pi},
        // The reciprocal functions Free Pascal lacks, by their definitions.
        {"CotH(1)", CotH(1), 1.3130352854993315},
        {"SecH(1)", SecH(1), 0.6480542736638855},
        {"CscH(1)", CscH(1), 0.8509181282393216},
        {"ArcCot(2)", ArcCot(2), 0.4636476090008061},
        {"ArcCot(0)", ArcCot(0), Pi / 2},
        {"ArcSec(2)", ArcSec(2), Pi / 3},
        {"ArcCsc(2)", ArcCsc(2), Pi / 6},
        {"ArcCotH(2)", ArcCotH(2), 0.5493061443340548},
        {"ArcSecH(0.5)", ArcSecH(0.5), 1.3169578969248166},
        {"ArcCscH(2)", ArcCscH(2), 0.48121182505960347},
        {"GradToCycle(100)", GradToCycle(100), 0.25},
    };
    // EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place, which leaves
    // room for the extended-precision results to be rounded differently.
    for (const ValueCase& c : cases)
        EXPECT_DOUBLE_EQ(c.got, c.expected) << c.call;
}

// Results that are exact (in Free Pascal as here, or as the library defines
// them).
TEST(MathRoutines, ExactValues)
{
    // The edge rows fix some rules: an exponent of 0 gives 1 even for a NaN base, and a result too
    // small for a double becomes 0 without an error. Ldexp(1, -1080) is 2^-1080, below the
    // smallest subnormal 2^-1074, so it gives 0. IntPower(10, -400) underflows likewise, while an
    // exponent of +400 raises an overflow.
    const ValueCase cases[] = {
        {"Power(-2, 3)", Power(-2, 3), -8},
        {"Power(10, -2)", Power(10, -2), 0.01},
        {"Power(0, 5)", Power(0, 5), 0},
        {"Power(7, 0)", Power(7, 0), 1},
        {"Power(NaN, 0)", Power(NaNValue, 0), 1},
        {"IntPower(2, 10)", IntPower(2, 10), 1024},
        {"IntPower(2, -2)", IntPower(2, -2), 0.25},
        {"IntPower(1.1, 7)", IntPower(1.1, 7), fromBits(0x3FFF2DF1FB5A7ED7ull)},
        {"IntPower(3, -3)", IntPower(3, -3), fromBits(0x3FA2F684BDA12F68ull)},
        {"IntPower(-2, 5)", IntPower(-2, 5), -32},
        {"IntPower(5, 0)", IntPower(5, 0), 1},
        {"IntPower(10, -400)", IntPower(10, -400), 0},
        {"Log10(1000)", Log10(1000), 3},
        {"Log2(8)", Log2(8), 3},
        {"Hypot(3, 4)", Hypot(3, 4), 5},
        {"RadToDeg(pi)", RadToDeg(Pi), 180},
        {"DegToGrad(90)", DegToGrad(90), 100},
        {"DegToCycle(90)", DegToCycle(90), 0.25},
        {"GradToDeg(100)", GradToDeg(100), 90},
        {"CycleToDeg(0.5)", CycleToDeg(0.5), 180},
        {"CycleToGrad(0.25)", CycleToGrad(0.25), 100},
        {"Ldexp(3, 4)", Ldexp(3, 4), 48},
        {"Ldexp(1, -1080)", Ldexp(1, -1080), 0},
    };
    // Compares with ==, so one wrong last bit fails. Rows belong here when the result must match
    // exactly, and in the table of the test above when the last bits may differ.
    for (const ValueCase& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.call;

    // Ceil goes towards plus infinity and Floor towards minus infinity, so the negative arguments
    // tell them apart from truncation and from rounding away from zero: Ceil(-1.2) is -1 and
    // Floor(-1.2) is -2. Whole numbers stay as they are.
    EXPECT_EQ(Ceil(1.2), 2);
    EXPECT_EQ(Ceil(-1.2), -1);
    EXPECT_EQ(Ceil(2), 2);
    EXPECT_EQ(Floor(-1.2), -2);
    EXPECT_EQ(Floor(1.8), 1);
    EXPECT_EQ(Floor(-2), -2);

    // Both outputs start at 9, which is no valid answer for the calls below, so an output left
    // unwritten shows up.
    double mantissa = 9;
    int32_t exponent = 9;
    // Splits the value into a mantissa whose magnitude is at least 0.5 and below 1, and a power of
    // two: 8 = 0.5 * 2^4, not 1 * 2^3.
    Frexp(8, mantissa, exponent);
    EXPECT_EQ(mantissa, 0.5);
    EXPECT_EQ(exponent, 4);
    // The sign stays with the mantissa, and a magnitude below 0.5 needs a negative exponent: -0.3
    // = -0.6 * 2^-1.
    Frexp(-0.3, mantissa, exponent);
    EXPECT_DOUBLE_EQ(mantissa, -0.6);
    EXPECT_EQ(exponent, -1);
    // Zero cannot be scaled into the range from 0.5 to 1, so both outputs become 0. They still
    // hold -0.6 and -1 from the call before, so this also shows that they are written.
    Frexp(0, mantissa, exponent);
    EXPECT_EQ(mantissa, 0);
    EXPECT_EQ(exponent, 0);

    // 5 lies outside the range of sine and cosine, so it cannot be mistaken for a result.
    float s = 5, c = 5;
    SinCos(0, s, c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
    SinCos(1, s, c);
    // The float argument selects the single-precision overload. A sine computed as a double and
    // compared with s could differ, because s holds no more than a float's precision.
    EXPECT_EQ(s, std::sin(1.0f));   // single precision
    EXPECT_EQ(c, std::cos(1.0f));
}

// Floating-point errors are checked, not trapped: invalid operations,
// divisions of a finite value by zero (and ln 0) and overflows raise the
// Delphi exception; a NaN operand passes through.
TEST(MathRoutines, FloatingPointErrors)
{
    // The calls are wrapped in lambdas so that each one runs inside raised(). The class depends on
    // the kind of failure: LogN(1, 5) divides ln 5 by ln 1 = 0 and raises EZeroDivide, while
    // LogN(1, 1) is 0 / 0 and raises EInvalidOp. In the same way ArcTanh(1) hits a pole and
    // ArcTanh(2) lies outside the domain. SecH(1000) raises EOverflow although its true value is
    // close to 0, since the cosh it divides by is out of range.
    const struct {
        const char* call;
        std::function<void()> f;
        const char* className;
    } cases[] = {
        {"ArcCos(2)", [] { ArcCos(2); }, "EInvalidOp"},
        {"ArcSin(-1.5)", [] { ArcSin(-1.5); }, "EInvalidOp"},
        {"Tan(Inf)", [] { Tan(Inf); }, "EInvalidOp"},
        {"Cotan(0)", [] { Cotan(0); }, "EZeroDivide"},
        {"Cosecant(0)", [] { Cosecant(0); }, "EZeroDivide"},
        {"CotH(0)", [] { CotH(0); }, "EZeroDivide"},
        {"CscH(0)", [] { CscH(0); }, "EZeroDivide"},
        {"Cosh(1000)", [] { Cosh(1000); }, "EOverflow"},
        {"Sinh(-1000)", [] { Sinh(-1000); }, "EOverflow"},
        {"SecH(1000)", [] { SecH(1000); }, "EOverflow"},
        {"Hypot(1.5e308, 1.5e308)", [] { Hypot(1.5e308, 1.5e308); }, "EOverflow"},
        {"RadToDeg(1e308)", [] { RadToDeg(1e308); }, "EOverflow"},
        {"ArcSec(0)", [] { ArcSec(0); }, "EZeroDivide"},
        {"ArcSec(0.5)", [] { ArcSec(0.5); }, "EInvalidOp"},
        {"ArcCosh(0.5)", [] { ArcCosh(0.5); }, "EInvalidOp"},
        {"ArcTanh(1)", [] { ArcTanh(1); }, "EZeroDivide"},
        {"ArcTanh(2)", [] { ArcTanh(2); }, "EInvalidOp"},
        {"ArcCotH(0.5)", [] { ArcCotH(0.5); }, "EInvalidOp"},
        {"ArcCotH(1)", [] { ArcCotH(1); }, "EZeroDivide"},
        {"ArcSecH(0)", [] { ArcSecH(0); }, "EZeroDivide"},
        {"ArcSecH(2)", [] { ArcSecH(2); }, "EInvalidOp"},
        {"ArcCscH(0)", [] { ArcCscH(0); }, "EZeroDivide"},
        {"LnXP1(-1)", [] { LnXP1(-1); }, "EZeroDivide"},
        {"LnXP1(-2)", [] { LnXP1(-2); }, "EInvalidOp"},
        {"Log10(0)", [] { Log10(0); }, "EZeroDivide"},
        {"Log10(-1)", [] { Log10(-1); }, "EInvalidOp"},
        {"Log2(-1)", [] { Log2(-1); }, "EInvalidOp"},
        {"LogN(1, 5)", [] { LogN(1, 5); }, "EZeroDivide"},
        {"LogN(1, 1)", [] { LogN(1, 1); }, "EInvalidOp"},
        {"IntPower(10, 400)", [] { IntPower(10, 400); }, "EOverflow"},
        {"IntPower(0, -1)", [] { IntPower(0, -1); }, "EZeroDivide"},
        {"Power(-8, 1/3)", [] { Power(-8, 1.0 / 3); }, "EInvalidOp"},
        {"Power(0, -0.5)", [] { Power(0, -0.5); }, "EZeroDivide"},
        {"Power(0, -2)", [] { Power(0, -2); }, "EZeroDivide"},
        {"Power(10, 400)", [] { Power(10, 400); }, "EOverflow"},
        {"Power(10, 400.5)", [] { Power(10, 400.5); }, "EOverflow"},
        {"Ldexp(1, 2000)", [] { Ldexp(1, 2000); }, "EOverflow"},
        {"Ceil(1e300)", [] { Ceil(1e300); }, "EInvalidOp"},
        {"Floor(NaN)", [] { Floor(NaNValue); }, "EInvalidOp"},
        {"SinCos(Inf)", [] { float s, c; SinCos(std::numeric_limits<float>::infinity(), s, c); }, "EInvalidOp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raised(c.f), QString::fromLatin1(c.className)) << c.call;

    // The table checks classes; the texts are checked here, once for each of the three classes.
    QString message;
    EXPECT_EQ(raised([] { ArcCos(2); }, &message), QStringLiteral("EInvalidOp"));
    EXPECT_EQ(message, QStringLiteral("Invalid floating point operation"));
    // The class name is dropped because the table has already tested this call. If nothing were
    // raised, message would keep the previous text and the next comparison would fail.
    raised([] { Cotan(0); }, &message);
    EXPECT_EQ(message, QStringLiteral("Floating point division by zero"));
    raised([] { Cosh(1000); }, &message);
    EXPECT_EQ(message, QStringLiteral("Floating point overflow"));

    // NaN and infinite operands pass through as the operation gives them.
    EXPECT_TRUE(std::isnan(ArcCos(NaNValue)));
    // A NaN operand has to be told apart from a negative one, which raises EInvalidOp in Log10.
    EXPECT_TRUE(std::isnan(Log10(NaNValue)));
    EXPECT_TRUE(std::isnan(Power(NaNValue, 0.5)));
    // An infinite result counts as an overflow when it comes from finite operands. Here the
    // operand is infinite already, so Cosh returns it and does not raise as Cosh(1000) does.
    EXPECT_EQ(Cosh(Inf), Inf);
    EXPECT_EQ(Log10(Inf), Inf);
}

// The second argument is the power of ten to round to, so -2 means two decimals and 3 means
// thousands. RoundTo sends halves to the even neighbour, SimpleRoundTo sends them away from zero:
// -2.5 gives -2 with the first and -3 with the second.
TEST(MathRoutines, RoundToHalvesToEvenAfterScaling)
{
    // Traced: RoundTo(0.125, -2) scales to 12.5, takes the even 12 and gives 0.12; RoundTo(0.375,
    // -2) scales to 37.5 and gives 0.38; RoundTo(12345, 1) scales to 1234.5 and gives 12340. At
    // 2^52 doubles are 1 apart, so adding 0.5 to 2^52 + 1 would already round up to 2^52 + 2; the
    // row requires that the value comes back unchanged. SimpleRoundTo(1.235) leaves out its digit,
    // which is then -2.
    const ValueCase cases[] = {
        // 1.235 * 100 is 123.50000000000001 in doubles: up (Free Pascal,
        // which divides, gives 1.23).
        {"RoundTo(1.235, -2)", RoundTo(1.235, -2), 1.24},
        {"RoundTo(2.5, 0)", RoundTo(2.5, 0), 2},
        {"RoundTo(3.5, 0)", RoundTo(3.5, 0), 4},
        {"RoundTo(-2.5, 0)", RoundTo(-2.5, 0), -2},
        {"RoundTo(0.125, -2)", RoundTo(0.125, -2), 0.12},
        {"RoundTo(0.375, -2)", RoundTo(0.375, -2), 0.38},
        {"RoundTo(12345, 1)", RoundTo(12345, 1), 12340},
        {"RoundTo(12355, 1)", RoundTo(12355, 1), 12360},
        {"RoundTo(1234567, 3)", RoundTo(1234567, 3), 1235000},
        {"RoundTo(1.5, 256)", RoundTo(1.5, 256), 2},   // the digit's low 8 bits
        {"RoundTo(2^52 + 1, 0)", RoundTo(4503599627370497.0, 0), 4503599627370497.0},
        {"SimpleRoundTo(1.235, -2)", SimpleRoundTo(1.235), 1.24},
        {"SimpleRoundTo(-2.5, 0)", SimpleRoundTo(-2.5, 0), -3},
        {"SimpleRoundTo(2.5, 0)", SimpleRoundTo(2.5, 0), 3},
        {"SimpleRoundTo(1234.5678, 1)", SimpleRoundTo(1234.5678, 1), 1230},
        // 12346 * 0.1 in doubles (Free Pascal divides by 10 and gets 1234.6).
        {"SimpleRoundTo(1234.5678, -1)", SimpleRoundTo(1234.5678, -1), 1234.6000000000001},
        {"SimpleRoundTo(-1234.5678, -3)", SimpleRoundTo(-1234.5678, -3), fromBits(0xC0934A45A1CAC083ull)},
        {"SimpleRoundTo(2.675, -2)", SimpleRoundTo(2.675, -2), fromBits(0x400570A3D70A3D71ull)},
    };
    // Exact comparison matters here: 1234.6000000000001 and 1234.6 are neighbouring doubles, which
    // a tolerance of a few last bits would treat as the same.
    for (const ValueCase& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.call;

    // A digit of 21 or -21 is refused with an exception, not clamped.
    QString message;
    EXPECT_EQ(raised([] { RoundTo(1, 21); }, &message), QStringLiteral("EArgumentException"));
    EXPECT_EQ(message, QStringLiteral("Invalid argument"));
    EXPECT_EQ(raised([] { RoundTo(1, -21); }), QStringLiteral("EArgumentException"));
    // The digit 20 is still accepted: 1.5E20 scales to 1.5, a half, which goes to the even 2 and
    // back to 2E20.
    EXPECT_EQ(RoundTo(1.5E20, 20), 2E20);
}

TEST(MathRoutines, ComparisonsWithinATolerance)
{
    // With no third argument the limit for numbers near 1 lies between 1E-13 and 1E-11. A third
    // argument replaces it with an absolute tolerance.
    EXPECT_TRUE(SameValue(1, 1 + 1E-13));
    EXPECT_FALSE(SameValue(1, 1 + 1E-11));
    EXPECT_TRUE(SameValue(1, 1.001, 0.01));
    EXPECT_FALSE(SameValue(1, 1.1, 0.01));
    // The default tolerance scales with the smaller magnitude.
    EXPECT_TRUE(SameValue(1E20, 1E20 + 1E7));
    // The limit between 1E-13 and 1E-11 at 1 grows with the numbers, so at 1E20 it lies between
    // 1E7 and 1E9. A fixed tolerance of that small size would have called the pair above
    // different.
    EXPECT_FALSE(SameValue(1E20, 1E20 + 1E9));
    // NaN is not the same as itself, so SameValue cannot be used to look for it; IsNan can.
    EXPECT_FALSE(SameValue(NaNValue, NaNValue));

    // Returns -1, 0 or 1 for less, equal and greater. Equality within the tolerance goes before
    // the order: 1 and 1 + 1E-13 give 0 although the first is smaller.
    EXPECT_EQ(CompareValue(1, 2), -1);
    EXPECT_EQ(CompareValue(2, 1), 1);
    EXPECT_EQ(CompareValue(1, 1 + 1E-13), 0);
    EXPECT_EQ(CompareValue(1, 1.05, 0.1), 0);
    // A NaN on either side gives 1. Swapping the arguments therefore does not flip the sign, so
    // code that sorts with CompareValue must keep NaN values out.
    EXPECT_EQ(CompareValue(NaNValue, 1), 1);
    EXPECT_EQ(CompareValue(1, NaNValue), 1);

    EXPECT_TRUE(IsZero(1E-13));
    // The tolerance is inclusive and applies to the magnitude: -1E-12 still counts as zero, and so
    // does 0.5 with a tolerance of 0.5.
    EXPECT_TRUE(IsZero(-1E-12));
    EXPECT_FALSE(IsZero(1E-11));
    EXPECT_TRUE(IsZero(0.5, 0.5));

    EXPECT_TRUE(IsNan(NaNValue));
    // NaN and the infinities share the same exponent bits, so the two tests must not answer for
    // each other.
    EXPECT_FALSE(IsNan(Inf));
    EXPECT_TRUE(IsInfinite(-Inf));
    // The largest finite double is the value next to infinity and must not count as infinite.
    EXPECT_FALSE(IsInfinite(std::numeric_limits<double>::max()));

    // Both bounds belong to the range, so 5 is inside 1 to 5.
    EXPECT_TRUE(InRange(5, 1, 5));
    EXPECT_FALSE(InRange(6, 1, 5));
    EXPECT_EQ(EnsureRange(7, 1, 5), 5);
    EXPECT_EQ(EnsureRange(0, 5, 1), 5);   // below AMin wins over above AMax
    EXPECT_EQ(EnsureRange(3, 1, 5), 3);
    // Sign returns -1, 0 or 1, never the magnitude.
    EXPECT_EQ(Sign(-7), -1);
    EXPECT_EQ(Sign(0), 0);
    EXPECT_EQ(Sign(3), 1);
}

TEST(MathRoutines, DivModSplitsInto16BitParts)
{
    uint16_t q = 0, r = 0;
    // 17 = 3 * 5 + 2. The quotient and the remainder come back through 16-bit references, while
    // the dividend may be larger than 16 bits.
    DivMod(17, 5, q, r);
    EXPECT_EQ(q, 3);
    EXPECT_EQ(r, 2);
    DivMod(196605, 3, q, r);   // quotient 65535, the largest
    EXPECT_EQ(q, 65535);
    EXPECT_EQ(r, 0);

    // A known value in both outputs, to see after the failing calls whether either was touched.
    q = r = 7;
    QString message;
    EXPECT_EQ(raised([&] { DivMod(17, 0, q, r); }, &message), QStringLiteral("EDivByZero"));
    EXPECT_EQ(message, QStringLiteral("Division by zero"));
    // 100000 / 1 does not fit into 16 bits. It is reported with the same class as a zero divisor
    // and is not cut down to its low 16 bits.
    EXPECT_EQ(raised([&] { DivMod(100000, 1, q, r); }), QStringLiteral("EDivByZero"));
    // Checked after both failures: DivMod must write its outputs after the checks have passed, so
    // a caller that catches the error still has its old values.
    EXPECT_EQ(q, 7);
    EXPECT_EQ(r, 7);
}

// The process's Delphi generator: RandomRange draws once, from the smaller
// bound; RandG draws pairs by the polar method.
TEST(MathRoutines, RandomNumbersFromTheSharedGenerator)
{
    // The generator's state is shared by the whole process, so the seed is set here to make the
    // draws below repeatable.
    delphi_random::SetRandSeed(12345);
    const int32_t a = RandomRange(20, 10);
    const int32_t b = RandomRange(10, 20);
    // Restores the seed so that the two draws can be replayed in the same order. This holds as
    // long as RandomRange takes exactly one draw per call.
    delphi_random::SetRandSeed(12345);
    // The bounds 20 and 10 give the same result as 10 and 20: the smaller bound plus a draw below
    // their distance, so 10 to 19.
    EXPECT_EQ(a, 10 + delphi_random::Random(10));
    EXPECT_EQ(b, 10 + delphi_random::Random(10));

    // Equal bounds leave nothing to choose, yet the state must move on. Returning early without a
    // draw would shift the numbers that later calls receive in a seeded run.
    const int32_t seed = delphi_random::RandSeed();
    EXPECT_EQ(RandomRange(5, 5), 5);
    EXPECT_NE(delphi_random::RandSeed(), seed);   // one draw all the same

    // Collects the different values drawn, to show that the range is covered and not just
    // respected.
    std::set<int32_t> seen;
    for (int i = 0; i < 500; ++i) {
        // The larger bound is excluded, also when it comes first: 10 and 1 give 1 to 9.
        const int32_t v = RandomRange(10, 1);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 9);
        seen.insert(v);
        // Negative bounds follow the same rule: -3 to 2, with 3 left out.
        const int32_t w = RandomRange(-3, 3);
        ASSERT_GE(w, -3);
        ASSERT_LE(w, 2);
    }
    // The nine values 1 to 9 must each turn up. With 500 draws a missing one is practically
    // impossible for an even spread, and the seed set above keeps the run repeatable.
    EXPECT_EQ(seen.size(), 9u);

    // A fixed seed, so that the statistical limits below either hold in each run or in none.
    delphi_random::SetRandSeed(1);
    double sum = 0, squares = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        // The arguments are the mean and the standard deviation. The sums of the values and of
        // their squares are enough to estimate both, without storing the draws.
        const double v = RandG(5, 2);
        sum += v;
        squares += v * v;
    }
    const double mean = sum / n;
    // The mean of 4000 values with deviation 2 has a standard error of 2 / sqrt(4000), about 0.03,
    // so 0.15 allows nearly five of them.
    EXPECT_NEAR(mean, 5, 0.15);
    // The variance is the mean of the squares minus the square of the mean; its root must be near
    // the 2 passed to RandG.
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 2, 0.15);
}

// Money received is positive and money paid is negative, so a loan of 1000 gives negative
// payments. The last argument of the payment routines is 0 when payments fall at the end of a
// period and 1 when they fall at its start. Rates are fractions per period: 0.05 is 5 percent.
TEST(MathRoutines, FinancialRoutines)
{
    // Traced: PresentValue(0.25, 1, 0, 125, 0) is -125 / 1.25 = -100. SYDDepreciation weighs the
    // 900 to write off by 3/6, 2/6 and 1/6, so year 1 gives 450 and year 3 gives 150.
    // DoubleDecliningBalance over 5 years takes 40 percent of what is left: 400, 240, 144, 86.4.
    // In year 5 it would take 51.84 of the remaining 129.6, but the value may not fall below the
    // salvage of 100, so it takes 29.6.
    const ValueCase cases[] = {
        {"FutureValue(0, 10, -100, 0, 0)", FutureValue(0, 10, -100, 0, 0), 1000},
        {"FutureValue(0.05, 10, -100, -1000, 0)", FutureValue(0.05, 10, -100, -1000, 0), 2886.6838803323244},
        {"FutureValue(0.05, 10, -100, -1000, 1)", FutureValue(0.05, 10, -100, -1000, 1), 2949.57334301007},
        // Below 6.1E-5 the annuity factor is n * ((n - 1) * r / 2 + 1).
        {"FutureValue(1E-5, 10, -100, -1000, 0)", FutureValue(1E-5, 10, -100, -1000, 0),
         100 * 10 * (9 * 1E-5 / 2 + 1) + 1000 * std::exp(10 * std::log1p(1E-5))},
        {"PresentValue(0.25, 1, 0, 125, 0)", PresentValue(0.25, 1, 0, 125, 0), -100},
        {"PresentValue(0.05, 10, -100, -1000, 1)", PresentValue(0.05, 10, -100, -1000, 1), 1424.69542110516},
        {"Payment(0.05, 10, 1000, 0, 0)", Payment(0.05, 10, 1000, 0, 0), -129.504574965457},
        {"Payment(0.05, 10, 1000, 100, 1)", Payment(0.05, 10, 1000, 100, 1), -130.909554725717},
        {"Payment(0, 10, 1000, 0, 0)", Payment(0, 10, 1000, 0, 0), -100},
        {"InterestPayment(0.05, 1, 10, 1000, 0, 0)", InterestPayment(0.05, 1, 10, 1000, 0, 0), -50},
        {"PeriodPayment(0.05, 1, 10, 1000, 0, 0)", PeriodPayment(0.05, 1, 10, 1000, 0, 0), -129.504574965457 + 50},
        {"NumberOfPeriods(0.05, -129.5, 1000, 0, 0)", NumberOfPeriods(0.05, -129.5, 1000, 0, 0), 10.0004553742617},
        {"NumberOfPeriods(0.05, -129.5, 1000, 0, 1)", NumberOfPeriods(0.05, -129.5, 1000, 0, 1), 9.39563325507112},
        {"NumberOfPeriods(0, -100, 1000, 0, 0)", NumberOfPeriods(0, -100, 1000, 0, 0), 10},
        // The rates that solve the equations exactly.
        {"InterestRate(10, -129.5, 1000, 0, 0)", InterestRate(10, -129.5, 1000, 0, 0), 0.049992725493822333},
        {"InterestRate(10, -129.5, 1000, 0, 1)", InterestRate(10, -129.5, 1000, 0, 1), 0.062716145638291160},
        {"InterestRate(10, -100, 1000, 0, 0)", InterestRate(10, -100, 1000, 0, 0), 0},
        {"SLNDepreciation(1000, 100, 3)", SLNDepreciation(1000, 100, 3), 300},
        {"SYDDepreciation(1000, 100, 3, 1)", SYDDepreciation(1000, 100, 3, 1), 450},
        {"SYDDepreciation(1000, 100, 3, 3)", SYDDepreciation(1000, 100, 3, 3), 150},
        {"SYDDepreciation(1000, 100, 3, 4)", SYDDepreciation(1000, 100, 3, 4), 0},
        {"DoubleDecliningBalance(1000, 100, 5, 1)", DoubleDecliningBalance(1000, 100, 5, 1), 400},
        {"DoubleDecliningBalance(1000, 100, 5, 3)", DoubleDecliningBalance(1000, 100, 5, 3), 144},
        {"DoubleDecliningBalance(1000, 100, 5, 5)", DoubleDecliningBalance(1000, 100, 5, 5), 29.6},
        {"DoubleDecliningBalance(1000, 100, 2, 1)", DoubleDecliningBalance(1000, 100, 2, 1), 900},
        {"DoubleDecliningBalance(1000, 100, 2, 2)", DoubleDecliningBalance(1000, 100, 2, 2), 0},
        {"DoubleDecliningBalance(100, 1000, 5, 1)", DoubleDecliningBalance(100, 1000, 5, 1), 0},
        {"DoubleDecliningBalance(1000, 100, 5, 0)", DoubleDecliningBalance(1000, 100, 5, 0), 0},
    };
    for (const ValueCase& c : cases) {
        // A relative tolerance would be 0 for an expected 0, so these rows get a small absolute
        // one.
        if (c.expected == 0)
            EXPECT_NEAR(c.got, 0, 1E-15) << c.call;
        else
            EXPECT_NEAR(c.got, c.expected, std::fabs(c.expected) * 1E-13) << c.call;
    }
    // The principal and interest parts of a period add up to the payment.
    for (int period = 1; period <= 10; ++period) {
        // InterestPayment is the interest of the period and PeriodPayment the principal. Their
        // shares change from period to period while the sum stays the same, here with a future
        // value and payments at the start of the period.
        EXPECT_NEAR(PeriodPayment(0.07, period, 10, 5000, 200, 1) + InterestPayment(0.07, period, 10, 5000, 200, 1),
                    Payment(0.07, 10, 5000, 200, 1), 1E-9)
            << period;
    }
    // A compounding factor beyond the double range: the limits.
    EXPECT_DOUBLE_EQ(PresentValue(1, 2000, -100, 0, 0), 100);
    // At a rate of 1 the factor is 2^2000, beyond the largest double near 2^1024. Over so many
    // periods the payment approaches the interest alone, 1000 * 1, and must not turn into a NaN
    // from infinity divided by infinity.
    EXPECT_DOUBLE_EQ(Payment(1, 2000, 1000, 0, 0), -1000);

    // Refused arguments name the routine.
    const struct {
        // Traced: FutureValue(1, 60, ...) compounds to 2^60, about 1.15E18, which is above the
        // limit. For NumberOfPeriods a debt of 1000 at 0.1 costs 100 of interest per period, so
        // payments of 100 never reduce it and payments of 50 let it grow: no number of periods
        // solves either.
        std::function<void()> f;
        const char* name;
    } refused[] = {
        {[] { FutureValue(-1, 10, -100, 0, 0); }, "FutureValue"},
        {[] { FutureValue(1, 60, -100, 0, 0); }, "FutureValue"},   // C above 1E16
        {[] { PresentValue(-2, 10, -100, 0, 0); }, "PresentValue"},
        {[] { Payment(-1, 10, 1000, 0, 0); }, "Payment"},
        {[] { InterestPayment(0.05, 0, 10, 1000, 0, 0); }, "InterestPayment"},
        {[] { InterestPayment(0.05, 11, 10, 1000, 0, 0); }, "InterestPayment"},
        {[] { PeriodPayment(-1, 1, 10, 1000, 0, 0); }, "PeriodPayment"},
        {[] { NumberOfPeriods(-1, -100, 1000, 0, 0); }, "NumberOfPeriods"},
        {[] { NumberOfPeriods(0.1, -100, 1000, 0, 0); }, "NumberOfPeriods"},   // a = 0
        {[] { NumberOfPeriods(0.1, -50, 1000, 0, 0); }, "NumberOfPeriods"},    // c * r / a <= -1
        {[] { InterestRate(0, -100, 1000, 0, 0); }, "InterestRate"},
        {[] { InterestRate(10, 100, 1000, 0, 0); }, "InterestRate"},   // every value of one sign
        {[] { SLNDepreciation(1000, 100, 0); }, "SLNDepreciation"},
    };
    // The message is just the routine's name. The class EInvalidArgument is not the
    // EArgumentException that RoundTo raises, so a handler for one must not be expected to catch
    // the other.
    for (const auto& c : refused) {
        // Declared inside the loop, so the text of an earlier case cannot satisfy a later one.
        QString message;
        EXPECT_EQ(raised(c.f, &message), QStringLiteral("EInvalidArgument")) << c.name;
        EXPECT_EQ(message, QString::fromLatin1(c.name));
    }
}

// ---------------------------------------------------------------------------
// Through scripts

TEST(MathLibrary, RegistersItsRoutinesAndConstantsInOrder)
{
    ScriptRunner r;
    const TatClass* cls = r.scripter.ClassByName(QStringLiteral("TatMathLibrary"));
    // ASSERT and not EXPECT, because the pointer is used right below and a null would crash the
    // test program.
    ASSERT_NE(cls, nullptr);
    // The count and the names at positions 0, 21 and 82 tie down the registration order. A routine
    // added or moved in the library changes these numbers, and the test has to follow.
    ASSERT_EQ(cls->Methods()->Count(), 83);
    EXPECT_EQ(cls->Methods()->Items(0)->Name(), QStringLiteral("ArcCos"));
    EXPECT_EQ(cls->Methods()->Items(21)->Name(), QStringLiteral("Cot"));
    EXPECT_EQ(cls->Methods()->Items(82)->Name(), QStringLiteral("VarIsArray"));

    // What the registration must state for a sample of routines. Bit i of byRefMask stands for
    // argument i, counted from 0: 0b110 marks the second and third argument of SinCos, 0b1100 the
    // third and fourth of DivMod. defArgCount is the number of arguments a call may leave out, and
    // tkNone marks a routine without a result.
    const struct {
        const char* name;
        int argCount;
        int defArgCount;
        TatTypeKind kind;
        int byRefMask;
        const char* firstArg;
    } methods[] = {
        {"SinCos", 3, 0, tkNone, 0b110, "Theta"},
        {"Frexp", 3, 0, tkNone, 0b110, "X"},
        {"DivMod", 4, 0, tkNone, 0b1100, "Dividend"},
        {"Ceil", 1, 0, tkInteger, 0, "X"},
        {"Sign", 1, 0, tkEnumeration, 0, "AValue"},
        {"CompareValue", 3, 1, tkEnumeration, 0, "A"},
        {"SameValue", 3, 1, tkVariant, 0, "A"},
        {"IsZero", 2, 1, tkVariant, 0, "A"},
        {"IfThen", 3, 1, tkInteger, 0, "AValue"},
        {"IfThen2", 3, 0, tkVariant, 0, "AValue"},
        {"SimpleRoundTo", 2, 1, tkVariant, 0, "AValue"},
        {"InterestPayment", 6, 0, tkVariant, 0, "Rate"},
    };
    for (const auto& m : methods) {
        const TatMethod* method = cls->MethodByName(QString::fromLatin1(m.name));
        ASSERT_NE(method, nullptr) << m.name;
        EXPECT_EQ(method->ArgCount(), m.argCount) << m.name;
        EXPECT_EQ(method->DefArgCount(), m.defArgCount) << m.name;
        EXPECT_EQ(method->ResultDataType(), m.kind) << m.name;
        EXPECT_EQ(method->ByRefArgMask(), m.byRefMask) << m.name;
        EXPECT_EQ(method->ArgDefs()->Items(0)->Name(), QString::fromLatin1(m.firstArg)) << m.name;
    }
    // The default is stored as text together with a type name, so both are checked: leaving out
    // the third argument must mean the Integer 0.
    const TatMethod* ifThen = cls->MethodByName(QStringLiteral("IfThen"));
    EXPECT_EQ(ifThen->ArgDefs()->Items(2)->DefaultValueText(), QStringLiteral("0"));
    EXPECT_EQ(ifThen->ArgDefs()->Items(2)->DataTypeName(), QStringLiteral("Integer"));

    // Constants: value types and bits.
    const struct {
        const char* name;
        uint16_t vt;
        double value;
    } constants[] = {
        {"ptEndOfPeriod", varByte, 0},  {"ptStartOfPeriod", varByte, 1}, {"rmTruncate", varByte, 3},
        {"exPrecision", varByte, 5},    {"NegativeValue", varShortInt, -1}, {"ZeroValue", varByte, 0},
        {"PositiveValue", varShortInt, 1},
    };
    // The type is checked as well as the number: -1 does not fit into an unsigned Byte, so
    // NegativeValue is a ShortInt, and so is PositiveValue, while ZeroValue is a Byte.
    for (const auto& c : constants) {
        const Variant v = r.eval(QString::fromLatin1(c.name));
        EXPECT_EQ(v.vt(), c.vt) << c.name;
        EXPECT_EQ(v.toDouble(), c.value) << c.name;
    }
    // Compared by bits because a NaN equals nothing as a number. The expected NaN has its sign bit
    // set, as the leading FFF8 shows, and MinSingle is 2^-126 widened to a double.
    const struct {
        const char* name;
        uint64_t bits;
    } floats[] = {
        {"MinSingle", 0x3810000000000000ull}, {"MaxSingle", 0x47EFFFFFE0000000ull},
        {"MinDouble", 0x0010000000000000ull}, {"MaxDouble", 0x7FEFFFFFFFFFFFFFull},
        {"NaN", 0xFFF8000000000000ull},       {"Infinity", 0x7FF0000000000000ull},
        {"NegInfinity", 0xFFF0000000000000ull},
    };
    for (const auto& c : floats) {
        const Variant v = r.eval(QString::fromLatin1(c.name));
        // rawDouble reads the stored value without conversion, so the type has to be settled
        // first.
        ASSERT_EQ(v.vt(), varDouble) << c.name;
        EXPECT_EQ(std::bit_cast<uint64_t>(v.rawDouble()), c.bits) << c.name;
    }
}

TEST(MathLibrary, ConvertsArgumentsByTheirHints)
{
    ScriptRunner r;
    // Float arguments: numbers and numeric texts; results are doubles.
    const Variant hypot = r.eval(QStringLiteral("Hypot('3', 4)"));
    // The text '3' is converted before the call, and the result stays a double although 5 is a
    // whole number.
    EXPECT_EQ(hypot.vt(), varDouble);
    EXPECT_EQ(hypot.rawDouble(), 5);
    EXPECT_EQ(r.text(QStringLiteral("Power(2, 10)")), QStringLiteral("1024"));
    // Integer arguments: lenient (floats rounded, first comma a decimal point).
    EXPECT_EQ(r.text(QStringLiteral("Min(1.6, 1.2)")), QStringLiteral("1"));
    // Min and Max take integers, so the arguments are rounded before they are compared: Min(1.6,
    // 1.2) compares 2 with 1 and gives 1, not 1.2.
    EXPECT_EQ(r.text(QStringLiteral("Max(2, 3)")), QStringLiteral("3"));
    // '3,5' is read as 3.5 and rounded to 4, which then wins over 2.
    EXPECT_EQ(r.text(QStringLiteral("Max('3,5', 2)")), QStringLiteral("4"));
    EXPECT_EQ(r.text(QStringLiteral("IntPower(2, '3')")), QStringLiteral("8"));
    // An integer argument accepts Null as 0, unlike the float argument of Tan below, which refuses
    // it.
    EXPECT_EQ(r.text(QStringLiteral("Sign(Null)")), QStringLiteral("0"));
    // Integer results are 32-bit integers, Booleans Booleans.
    const Variant ceil = r.eval(QStringLiteral("Ceil(1.2)"));
    EXPECT_EQ(ceil.vt(), varInteger);
    EXPECT_EQ(ceil.rawInt32(), 2);
    // -2.6 is rounded to -3 first; Sign then gives -1.
    EXPECT_EQ(r.eval(QStringLiteral("Sign(-2.6)")).rawInt32(), -1);
    EXPECT_EQ(r.eval(QStringLiteral("CompareValue(1, 2)")).rawInt32(), -1);
    const Variant inRange = r.eval(QStringLiteral("InRange(5, 1, 5)"));
    EXPECT_EQ(inRange.vt(), varBoolean);
    EXPECT_TRUE(inRange.rawBool());
    EXPECT_EQ(r.text(QStringLiteral("EnsureRange(7, 1, 5)")), QStringLiteral("5"));
    EXPECT_EQ(r.text(QStringLiteral("IsNan(NaN)")), QStringLiteral("True"));
    EXPECT_EQ(r.text(QStringLiteral("IsInfinite(NegInfinity)")), QStringLiteral("True"));
    EXPECT_EQ(r.text(QStringLiteral("IsNan(MaxDouble)")), QStringLiteral("False"));

    // A float argument that is no number fails with the conversion error.
    ScriptRunner::Failure f = r.failure(QStringLiteral("Emit(Tan(Null));"));
    // The conversion fails before Tan runs, so the script sees a type cast error and not a
    // floating-point one.
    EXPECT_EQ(f.className, QStringLiteral("EVariantTypeCastError"));
    EXPECT_EQ(f.message, QStringLiteral("Could not convert variant of type (Null) into type (Double)"));
    f = r.failure(QStringLiteral("Emit(ArcTan2('x', 1));"));
    EXPECT_EQ(f.className, QStringLiteral("EVariantTypeCastError"));
}

TEST(MathLibrary, DefaultArgumentsAndBothIfThens)
{
    ScriptRunner r;
    // The left-out digit is -2 for scripts too, so this rounds to two decimals.
    EXPECT_EQ(r.text(QStringLiteral("SimpleRoundTo(1.235)")), QStringLiteral("1.24"));
    EXPECT_EQ(r.text(QStringLiteral("SimpleRoundTo(-2.5, 0)")), QStringLiteral("-3"));
    EXPECT_EQ(r.text(QStringLiteral("RoundTo(1.235, -2)")), QStringLiteral("1.24"));
    EXPECT_EQ(r.text(QStringLiteral("RoundTo(2.5, 0)")), QStringLiteral("2"));
    // The tolerance may be left out here as in the C++ routine; the next line passes one.
    EXPECT_EQ(r.text(QStringLiteral("SameValue(1, 1 + 1E-13)")), QStringLiteral("True"));
    EXPECT_EQ(r.text(QStringLiteral("SameValue(1, 1.001, 0.01)")), QStringLiteral("True"));
    EXPECT_EQ(r.text(QStringLiteral("IsZero(1E-13)")), QStringLiteral("True"));
    EXPECT_EQ(r.text(QStringLiteral("IsZero(0.3, 0.5)")), QStringLiteral("True"));

    // Through the library's name: Math's IfThen with integers.
    const Variant five = r.eval(QStringLiteral("Math.IfThen(True, 5)"));
    // IfThen is registered by two libraries, and the prefix decides which one answers. Math's
    // version converts its values to integers.
    EXPECT_EQ(five.vt(), varInteger);
    EXPECT_EQ(five.rawInt32(), 5);
    // The third argument is missing, so its default 0 comes back.
    EXPECT_EQ(r.eval(QStringLiteral("Math.IfThen(False, 5)")).rawInt32(), 0);
    // '7,5' is read as 7.5 and rounded to 8 because this IfThen returns integers.
    EXPECT_EQ(r.eval(QStringLiteral("Math.IfThen(False, 5, '7,5')")).rawInt32(), 8);
    // Unqualified: StrUtils' IfThen, with texts.
    const Variant x = r.eval(QStringLiteral("IfThen(True, 'x')"));
    // The result type shows which routine ran: Math's IfThen would have to turn 'x' into an
    // integer.
    EXPECT_EQ(x.vt(), varUString);
    EXPECT_EQ(x.rawString(), QStringLiteral("x"));
    // Here the missing third argument stands for an empty text, not for 0.
    EXPECT_EQ(r.text(QStringLiteral("IfThen(False, 'x')")), QString());
    // IfThen2: the lenient truth of AValue, the values unconverted.
    EXPECT_EQ(r.text(QStringLiteral("IfThen2(1, 'a', 'b')")), QStringLiteral("a"));
    // The condition is rounded like an integer argument: '0,4' is 0.4, becomes 0 and counts as
    // False.
    EXPECT_EQ(r.text(QStringLiteral("IfThen2('0,4', 'a', 'b')")), QStringLiteral("b"));
    // 2.5 comes back as a double, where Math's IfThen would have rounded it.
    EXPECT_EQ(r.eval(QStringLiteral("IfThen2(True, 2.5, 'b')")).vt(), varDouble);
}

TEST(MathLibrary, ByReferenceOutputs)
{
    ScriptRunner r;
    // S, C and M get values that can be read as floats, because float outputs are converted on the
    // way in as well; the text '2' is enough for that. E, Q and R are never assigned, and the
    // integer outputs still work.
    QList<Variant> v = r.emitted(QStringLiteral("var S, C, M, E, Q, R;\n"
                                            "begin\n"
                                            "  S := 0; C := '2'; M := 0;\n"
                                            "  SinCos(0, S, C); Emit(S); Emit(C);\n"
                                            "  Frexp(8, M, E); Emit(M); Emit(E);\n"
                                            "  DivMod(17, 5, Q, R); Emit(Q); Emit(R);\n"
                                            "end;"));
    // Stops here if an Emit is missing, as the indexes below would run past the end of the list.
    ASSERT_EQ(v.size(), 6);
    EXPECT_EQ(v[0].vt(), varSingle);
    EXPECT_EQ(v[0].rawSingle(), 0.0f);
    // C held the text '2' before the call. The output replaces both value and type, so the
    // variable now holds a Single.
    EXPECT_EQ(v[1].vt(), varSingle);
    EXPECT_EQ(v[1].rawSingle(), 1.0f);
    EXPECT_EQ(v[2].vt(), varDouble);
    EXPECT_EQ(v[2].rawDouble(), 0.5);
    EXPECT_EQ(v[3].vt(), varInteger);
    EXPECT_EQ(v[3].rawInt32(), 4);
    // The parts of DivMod come back as Words, matching its 16-bit references, while the exponent
    // of Frexp is a 32-bit integer.
    EXPECT_EQ(v[4].vt(), varWord);
    EXPECT_EQ(v[4].toInt32(), 3);
    EXPECT_EQ(v[5].vt(), varWord);
    EXPECT_EQ(v[5].toInt32(), 2);

    // An output variable holding Null cannot be read as a float: the call
    // fails before anything is written.
    ScriptRunner::Failure f = r.failure(QStringLiteral("var S, C; begin C := 5; SinCos(0, S, C); end;"));
    // S was declared but never assigned, so it holds Null and its conversion fails; C alone has a
    // usable value.
    EXPECT_EQ(f.className, QStringLiteral("EVariantTypeCastError"));

    // A failing DivMod leaves its outputs alone.
    v = r.emitted(QStringLiteral("var Q, R;\n"
                             "begin\n"
                             "  Q := 'q'; R := 'r';\n"
                             "  try DivMod(17, 0, Q, R); except Emit(LastExceptionClassName); Emit(LastExceptionMessage); end;\n"
                             "  try DivMod(100000, 1, Q, R); except Emit(LastExceptionClassName); end;\n"
                             "  Emit(Q); Emit(R);\n"
                             "end;"));
    // Two texts from the first handler, one from the second, then Q and R.
    ASSERT_EQ(v.size(), 5);
    EXPECT_EQ(VariantToString(v[0]), QStringLiteral("EDivByZero"));
    EXPECT_EQ(VariantToString(v[1]), QStringLiteral("Division by zero"));
    EXPECT_EQ(VariantToString(v[2]), QStringLiteral("EDivByZero"));
    // The letters are no numbers, yet the calls fail with EDivByZero and not with a cast error, so
    // the old contents of Q and R do not stop DivMod. Their survival shows that nothing is written
    // back after a failure.
    EXPECT_EQ(VariantToString(v[3]), QStringLiteral("q"));
    EXPECT_EQ(VariantToString(v[4]), QStringLiteral("r"));
}

TEST(MathLibrary, ErrorsReachTheScriptWithTheirClassAndText)
{
    ScriptRunner r;
    // One or more calls for each exception class the routines raise for bad operands, to show that
    // class and text arrive in the script unchanged. For the financial routines the text is the
    // routine's name.
    const struct {
        const char* script;
        const char* className;
        const char* message;
    } cases[] = {
        {"Emit(ArcCos(2));", "EInvalidOp", "Invalid floating point operation"},
        {"Emit(Log10(0));", "EZeroDivide", "Floating point division by zero"},
        {"Emit(Power(10, 400));", "EOverflow", "Floating point overflow"},
        {"Emit(Power(-8, 0.5));", "EInvalidOp", "Invalid floating point operation"},
        {"Emit(RoundTo(1, 21));", "EArgumentException", "Invalid argument"},
        {"Emit(Payment(-1, 10, 1000, 0, 0));", "EInvalidArgument", "Payment"},
        {"Emit(SLNDepreciation(1000, 100, 0));", "EInvalidArgument", "SLNDepreciation"},
    };
    for (const auto& c : cases) {
        const ScriptRunner::Failure f = r.failure(QString::fromLatin1(c.script));
        EXPECT_EQ(f.className, QString::fromLatin1(c.className)) << c.script;
        EXPECT_EQ(f.message, QString::fromLatin1(c.message)) << c.script;
    }
    // The report names the routine's call and its position.
    const ScriptRunner::Failure f = r.failure(QStringLiteral("var X;\nbegin\n  X := Cotan(0);\nend;"));
    // The report opens with the exception's own message; the place of the call comes after it.
    EXPECT_TRUE(f.report.startsWith(QStringLiteral("Floating point division by zero"))) << f.report.toStdString();
    EXPECT_TRUE(f.report.contains(QStringLiteral("Cotan"))) << f.report.toStdString();
}

TEST(MathLibrary, ValueTypeTestsLookAtTheValueAsItIs)
{
    ScriptRunner r;
    // These constants give the script values of types that its plain literals in the table do not
    // have. A date is neither float nor numeric for the tests below although it is built from a
    // double, while a currency value is both.
    r.scripter.AddConstant(QStringLiteral("ADate"), Variant::fromDate(45000.5));
    r.scripter.AddConstant(QStringLiteral("ACurrency"), Variant::fromCurrency(15000));
    r.scripter.AddConstant(QStringLiteral("AnInt64"), Variant::fromInt64(1));
    r.scripter.AddConstant(QStringLiteral("AnAnsiText"), Variant::fromString(QStringLiteral("a"), varString));
    // An interface that points to nothing: VarIsClear must accept it just like an unassigned
    // value.
    r.scripter.AddConstant(QStringLiteral("NoInterface"), Variant::fromInterface(nullptr, true));
    // The tests look at the stored type and convert nothing: '1' is neither ordinal nor numeric
    // although it reads as a number. Null and '' are not empty; an unassigned variable is.
    const struct {
        const char* call;
        bool expected;
    } cases[] = {
        {"VarIsEmpty(V)", true},
        {"VarIsEmpty(Null)", false},
        {"VarIsEmpty('')", false},
        {"VarIsClear(V)", true},
        {"VarIsClear(NoInterface)", true},
        {"VarIsClear(0)", false},
        {"VarIsOrdinal(True)", true},
        {"VarIsOrdinal(AnInt64)", true},
        {"VarIsOrdinal(1.5)", false},
        {"VarIsOrdinal('1')", false},
        {"VarIsFloat(1.5)", true},
        {"VarIsFloat(ACurrency)", true},
        {"VarIsFloat(ADate)", false},
        {"VarIsFloat(1)", false},
        {"VarIsNumeric(1)", true},
        {"VarIsNumeric(ACurrency)", true},
        {"VarIsNumeric(ADate)", false},
        {"VarIsNumeric('1')", false},
        {"VarIsStr('')", true},
        {"VarIsStr(AnAnsiText)", true},
        {"VarIsStr(1)", false},
        {"VarIsArray(VarArrayCreate([0, 2], 12))", true},
        {"VarIsArray([1, 2])", true},
        {"VarIsArray('a')", false},
    };
    for (const auto& c : cases) {
        // V is set to Unassigned explicitly, because a variable that is just declared holds Null,
        // for which VarIsEmpty gives False.
        const QList<Variant> v = r.emitted(QStringLiteral("var V; begin V := Unassigned; Emit(%1); end;").arg(QLatin1String(c.call)));
        ASSERT_EQ(v.size(), 1) << c.call;
        // The type is checked first, so an integer 0 or 1 in place of a Boolean would be noticed.
        EXPECT_EQ(v[0].vt(), varBoolean) << c.call;
        EXPECT_EQ(v[0].rawBool(), c.expected) << c.call;
    }
}

TEST(MathLibrary, RandomRoutinesInScripts)
{
    ScriptRunner r;
    // With equal bounds the result is certain, so it can be compared without setting a seed.
    EXPECT_EQ(r.text(QStringLiteral("RandomRange(5, 5)")), QStringLiteral("5"));
    // No seed is set here, so the test relies on the range alone, again with the larger bound
    // first.
    const QList<Variant> v = r.emitted(QStringLiteral("var I; begin for I := 1 to 200 do Emit(RandomRange(10, 1)); end;"));
    ASSERT_EQ(v.size(), 200);
    for (const Variant& x : v) {
        ASSERT_EQ(x.vt(), varInteger);
        ASSERT_GE(x.rawInt32(), 1);
        // 10 is the excluded bound, so 9 is the largest value allowed.
        ASSERT_LE(x.rawInt32(), 9);
    }
    // The number itself is random; what can be checked is that a double arrives.
    EXPECT_EQ(r.eval(QStringLiteral("RandG(0, 1)")).vt(), varDouble);
}
