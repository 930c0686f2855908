/*
 * Makes the numeric functions of mathlib callable from scripts. A wrapper reads its arguments from
 * the virtual machine by position, converts them, calls the mathlib function and hands the result
 * back as the output argument, or writes it into the caller's arguments where the routine has var
 * parameters. The table of routines ties script names, parameter counts and signatures to these
 * wrappers, and Init registers the table first, then marks the var parameters and adds the
 * constants. The wrappers keep no state of their own. Arguments are mostly read into locals one
 * statement at a time, because C++ leaves the evaluation order of call arguments open and the
 * leftmost bad argument should be the one that fails.
 */
#include "libraries/math_library.h"
#include "libraries/math_routines.h"
#include "libraries/routine_table.h"

#include "engine/vm/machine.h"
#include "engine/host/registry.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "platform/rtl/exceptions.h"

#include <bit>
#include <cfloat>
#include <cmath>

VORN_CLASS_IMPL(TatMathLibrary, TatScripterLibrary)

namespace {

// Argument readers. Float arguments take the platform's strict conversion
// (a text that is no number, and Null, fail); integer arguments the
// engine's lenient one.
double floatArg(TatVirtualMachine& m, int i) { return m.GetInputArg(i).toDouble(); }
int32_t intArg(TatVirtualMachine& m, int i) { return VariantToInteger(m.GetInputArg(i)); }

// A single-precision argument: a double beyond the single range overflows.
float singleArg(TatVirtualMachine& m, int i)
{
    // The conversion to double comes first, so a text that is no number fails here, before the
    // range is looked at.
    const double d = floatArg(m, i);
    // Infinity and NaN are let through, since both exist in single precision. A finite value above
    // FLT_MAX, about 3.4E38, has no single counterpart: 1E39 raises an overflow.
    if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX))
        rtl::raiseOverflow();
    // Digits beyond single precision are rounded away here, so 0.1 goes on as the nearest single
    // and not as the double the script passed.
    return float(d);
}

// The three return helpers fix the static type of the value, and with it the Variant constructor
// that is chosen. Passing an expression straight to Variant would let its own type decide.
void returnFloat(TatVirtualMachine& m, double v) { m.ReturnOutputArg(Variant(v)); }
void returnInt(TatVirtualMachine& m, int32_t v) { m.ReturnOutputArg(Variant(v)); }
void returnBool(TatVirtualMachine& m, bool v) { m.ReturnOutputArg(Variant(v)); }

// Wrappers of a float function of one or two float arguments.
template<double (*F)(double)>
void float1(void*, TatVirtualMachine& m)
{
    // F is a template argument and not a captured value, so each instantiation is a plain function
    // whose address fits the wrapper column of the table. Errors raised by F pass through and
    // leave the output unset.
    returnFloat(m, F(floatArg(m, 0)));
}
template<double (*F)(double, double)>
void float2(void*, TatVirtualMachine& m)
{
    // The first argument gets its own statement so that it is converted before the second. With
    // both reads inside the call, the compiler could pick either order, and with it which bad
    // argument is reported.
    const double a = floatArg(m, 0);
    returnFloat(m, F(a, floatArg(m, 1)));
}

// A procedure without a result: its two values go back through arguments 1 and 2, which Init
// declares as var parameters.
void sinCos(void*, TatVirtualMachine& m)
{
    const float theta = singleArg(m, 0);
    // The outputs' current values are read (and converted) first.
    float s = float(floatArg(m, 1));
    // The value read is overwritten by SinCos, but the conversion still counts: an output variable
    // holding text that is no number fails the call before anything is computed.
    float c = float(floatArg(m, 2));
    // An infinite angle raises inside this call, before the write-back below, so the script's
    // variables then keep their old values.
    mathlib::SinCos(theta, s, c);
    // The results are stored as singles, matching the Single parameters in the registered
    // signature.
    m.SetInputArg(1, Variant::fromSingle(s));
    m.SetInputArg(2, Variant::fromSingle(c));
}

void intPower(void*, TatVirtualMachine& m)
{
    // The base is a strict float conversion and the exponent a lenient integer one, so the two
    // arguments react differently to Null or text.
    const double base = floatArg(m, 0);
    returnFloat(m, mathlib::IntPower(base, intArg(m, 1)));
}

// Splits x so that x = mantissa * 2^exponent, and returns both halves through var arguments 1 and
// 2. For x = 8 the script receives 0.5 and 4.
void frexp(void*, TatVirtualMachine& m)
{
    const double x = floatArg(m, 0);
    double mantissa = floatArg(m, 1);
    // As in sinCos, the old output values are converted first, here with the lenient integer
    // reader for the exponent, and are then replaced.
    int32_t exponent = intArg(m, 2);
    mathlib::Frexp(x, mantissa, exponent);
    // Both writes come after the computation, with the mantissa as a double and the exponent as a
    // 32-bit integer.
    m.SetInputArg(1, Variant(mantissa));
    m.SetInputArg(2, Variant(exponent));
}

void ldexp(void*, TatVirtualMachine& m)
{
    const double x = floatArg(m, 0);
    // Computes x * 2^p: 3 and 2 give 12. The power is an integer argument, and a result beyond the
    // double range raises an overflow in mathlib.
    returnFloat(m, mathlib::Ldexp(x, intArg(m, 1)));
}

// Where the C library also has a global function of this name, the two are overloads with
// different parameters, and the pointer type of the table column selects this one.
void ceil(void*, TatVirtualMachine& m) { returnInt(m, mathlib::Ceil(floatArg(m, 0))); }
void floor(void*, TatVirtualMachine& m) { returnInt(m, mathlib::Floor(floatArg(m, 0))); }

void min(void*, TatVirtualMachine& m)
{
    const int32_t a = intArg(m, 0);
    // Both operands go through the 32-bit integer conversion before they are compared, so this is
    // an integer minimum even when the script passes floats.
    returnInt(m, mathlib::Min(a, intArg(m, 1)));
}

void max(void*, TatVirtualMachine& m)
{
    const int32_t a = intArg(m, 0);
    returnInt(m, mathlib::Max(a, intArg(m, 1)));
}

void randG(void*, TatVirtualMachine& m)
{
    // Mean is converted before the deviation, and both before a random number is drawn, so a bad
    // argument does not advance the generator.
    const double mean = floatArg(m, 0);
    returnFloat(m, mathlib::RandG(mean, floatArg(m, 1)));
}

void isNan(void*, TatVirtualMachine& m) { returnBool(m, mathlib::IsNan(floatArg(m, 0))); }
void isInfinite(void*, TatVirtualMachine& m) { returnBool(m, mathlib::IsInfinite(floatArg(m, 0))); }
// The result is -1, 0 or 1, the values that Init publishes as NegativeValue, ZeroValue and
// PositiveValue.
void sign(void*, TatVirtualMachine& m) { returnInt(m, mathlib::Sign(intArg(m, 0))); }

void compareValue(void*, TatVirtualMachine& m)
{
    // Epsilon may be left out, so the number of arguments is checked before one is read. When the
    // check fails, the wrapper ends without setting a result.
    if (!ArgCountFits(m, 3))
        return;
    const int count = m.InputArgCount();
    const double a = floatArg(m, 0);
    const double b = floatArg(m, 1);
    // An omitted epsilon becomes 0, which mathlib takes as a request to derive a tolerance and not
    // as an exact comparison: 1 and 1 + 1E-13 compare as equal. The default is also written in the
    // signature text of the table, and the two must agree.
    const double epsilon = count == 3 ? floatArg(m, 2) : 0;
    returnInt(m, mathlib::CompareValue(a, b, epsilon));
}

void sameValue(void*, TatVirtualMachine& m)
{
    if (!ArgCountFits(m, 3))
        return;
    const int count = m.InputArgCount();
    const double a = floatArg(m, 0);
    const double b = floatArg(m, 1);
    // The same default as in compareValue, so that SameValue is true exactly where CompareValue
    // gives 0 for the same arguments.
    const double epsilon = count == 3 ? floatArg(m, 2) : 0;
    returnBool(m, mathlib::SameValue(a, b, epsilon));
}

void isZero(void*, TatVirtualMachine& m)
{
    if (!ArgCountFits(m, 2))
        return;
    const int count = m.InputArgCount();
    const double a = floatArg(m, 0);
    // Here the optional epsilon is the second argument. Its default of 0 is replaced by 1E-12 in
    // mathlib::IsZero.
    const double epsilon = count == 2 ? floatArg(m, 1) : 0;
    returnBool(m, mathlib::IsZero(a, epsilon));
}

void ifThen(void*, TatVirtualMachine& m)
{
    if (!ArgCountFits(m, 3))
        return;
    const int count = m.InputArgCount();
    // The condition uses the Variant's own toBool, whereas ifThen2 goes through VariantToBoolean,
    // so do not assume that both accept the same values.
    const bool value = m.GetInputArg(0).toBool();
    const int32_t whenTrue = intArg(m, 1);
    // Both alternatives are converted before the choice is made. A value that does not convert
    // therefore fails the call even if the condition would not have picked it.
    const int32_t whenFalse = count == 3 ? intArg(m, 2) : 0;
    returnInt(m, value ? whenTrue : whenFalse);
}

void ifThen2(void*, TatVirtualMachine& m)
{
    const bool value = VariantToBoolean(m.GetInputArg(0));
    // The chosen argument is passed on as the Variant it is, without a conversion, so texts and
    // arrays work as well. The other alternative is not read at all.
    m.ReturnOutputArg(m.GetInputArg(value ? 1 : 2));
}

void randomRange(void*, TatVirtualMachine& m)
{
    const int32_t from = intArg(m, 0);
    // The bounds may come in either order, as mathlib::RandomRange handles a first bound above the
    // second.
    returnInt(m, mathlib::RandomRange(from, intArg(m, 1)));
}

void inRange(void*, TatVirtualMachine& m)
{
    const int32_t value = intArg(m, 0);
    const int32_t lo = intArg(m, 1);
    // Both bounds belong to the range: 10 lies within 1 to 10.
    returnBool(m, mathlib::InRange(value, lo, intArg(m, 2)));
}

void ensureRange(void*, TatVirtualMachine& m)
{
    const int32_t value = intArg(m, 0);
    const int32_t lo = intArg(m, 1);
    // Clamps to the bounds: 15 with bounds 1 and 10 gives 10.
    returnInt(m, mathlib::EnsureRange(value, lo, intArg(m, 2)));
}

void divMod(void*, TatVirtualMachine& m)
{
    // The signed integer is taken over bit by bit as an unsigned one, so -1 becomes 4294967295.
    const uint32_t dividend = uint32_t(intArg(m, 0));
    // Only the low 16 bits of the divisor count: 65537 divides as 1, and 65536 becomes 0 and
    // raises a division by zero.
    const uint16_t divisor = uint16_t(uint32_t(intArg(m, 1)));
    uint16_t result = uint16_t(uint32_t(intArg(m, 2)));
    uint16_t remainder = uint16_t(uint32_t(intArg(m, 3)));
    mathlib::DivMod(dividend, divisor, result, remainder);
    // Quotient and remainder are written back as Word values, and only once DivMod has returned.
    // If it raises, both script variables stay as they were.
    m.SetInputArg(2, Variant::fromWord(result));
    m.SetInputArg(3, Variant::fromWord(remainder));
}

void roundTo(void*, TatVirtualMachine& m)
{
    const double value = floatArg(m, 0);
    // The digit is a power of ten: -2 rounds to hundredths, 3 to thousands. Its range is checked
    // in mathlib, after a reduction to 8 bits.
    returnFloat(m, mathlib::RoundTo(value, intArg(m, 1)));
}

void simpleRoundTo(void*, TatVirtualMachine& m)
{
    if (!ArgCountFits(m, 2))
        return;
    const int count = m.InputArgCount();
    const double value = floatArg(m, 0);
    // Without a second argument the value is rounded to two decimals, as the signature's default
    // says: 3.14159 gives 3.14.
    returnFloat(m, mathlib::SimpleRoundTo(value, count == 2 ? intArg(m, 1) : -2));
}

void doubleDecliningBalance(void*, TatVirtualMachine& m)
{
    const double cost = floatArg(m, 0);
    const double salvage = floatArg(m, 1);
    const int32_t life = intArg(m, 2);
    // The period to compute comes last, after the life of the asset. A period outside the life
    // gives 0 and not an error.
    returnFloat(m, mathlib::DoubleDecliningBalance(cost, salvage, life, intArg(m, 3)));
}

void futureValue(void*, TatVirtualMachine& m)
{
    const double rate = floatArg(m, 0);
    const int32_t nPeriods = intArg(m, 1);
    const double payment = floatArg(m, 2);
    const double presentValue = floatArg(m, 3);
    // The last argument is the payment time: 1, published as ptStartOfPeriod, means payments at
    // the start of a period, and mathlib treats other values as the end.
    returnFloat(m, mathlib::FutureValue(rate, nPeriods, payment, presentValue, intArg(m, 4)));
}

void interestPayment(void*, TatVirtualMachine& m)
{
    const double rate = floatArg(m, 0);
    // The single period comes before the total number of periods. Both are integers, so swapping
    // them would compile, and mostly end in a refused call.
    const int32_t period = intArg(m, 1);
    const int32_t nPeriods = intArg(m, 2);
    const double presentValue = floatArg(m, 3);
    // This local hides the wrapper of the same name within the function, which is why the mathlib
    // routines are called with their namespace.
    const double futureValue = floatArg(m, 4);
    returnFloat(m, mathlib::InterestPayment(rate, period, nPeriods, presentValue, futureValue, intArg(m, 5)));
}

void interestRate(void*, TatVirtualMachine& m)
{
    // The number of periods comes first here, where the neighbouring routines begin with the rate,
    // because the rate is what is being solved for.
    const int32_t nPeriods = intArg(m, 0);
    const double payment = floatArg(m, 1);
    const double presentValue = floatArg(m, 2);
    const double futureValue = floatArg(m, 3);
    returnFloat(m, mathlib::InterestRate(nPeriods, payment, presentValue, futureValue, intArg(m, 4)));
}

void numberOfPeriods(void*, TatVirtualMachine& m)
{
    // No period count is taken, as it is the result. It comes back as a float and need not be
    // whole.
    const double rate = floatArg(m, 0);
    const double payment = floatArg(m, 1);
    const double presentValue = floatArg(m, 2);
    const double futureValue = floatArg(m, 3);
    returnFloat(m, mathlib::NumberOfPeriods(rate, payment, presentValue, futureValue, intArg(m, 4)));
}

void payment(void*, TatVirtualMachine& m)
{
    const double rate = floatArg(m, 0);
    const int32_t nPeriods = intArg(m, 1);
    const double presentValue = floatArg(m, 2);
    const double futureValue = floatArg(m, 3);
    // The result has the opposite sign of the money received: a loan of 1000 over two periods at
    // 0.1 gives about -576.19.
    returnFloat(m, mathlib::Payment(rate, nPeriods, presentValue, futureValue, intArg(m, 4)));
}

void periodPayment(void*, TatVirtualMachine& m)
{
    const double rate = floatArg(m, 0);
    const int32_t period = intArg(m, 1);
    const int32_t nPeriods = intArg(m, 2);
    const double presentValue = floatArg(m, 3);
    const double futureValue = floatArg(m, 4);
    // Takes the same arguments as interestPayment. For equal arguments the two results add up to
    // what Payment returns.
    returnFloat(m, mathlib::PeriodPayment(rate, period, nPeriods, presentValue, futureValue, intArg(m, 5)));
}

void presentValue(void*, TatVirtualMachine& m)
{
    const double rate = floatArg(m, 0);
    const int32_t nPeriods = intArg(m, 1);
    const double payment = floatArg(m, 2);
    const double futureValue = floatArg(m, 3);
    returnFloat(m, mathlib::PresentValue(rate, nPeriods, payment, futureValue, intArg(m, 4)));
}

void slnDepreciation(void*, TatVirtualMachine& m)
{
    const double cost = floatArg(m, 0);
    const double salvage = floatArg(m, 1);
    // The same amount applies to each period, so no period argument is read.
    returnFloat(m, mathlib::SLNDepreciation(cost, salvage, intArg(m, 2)));
}

void sydDepreciation(void*, TatVirtualMachine& m)
{
    const double cost = floatArg(m, 0);
    const double salvage = floatArg(m, 1);
    const int32_t life = intArg(m, 2);
    returnFloat(m, mathlib::SYDDepreciation(cost, salvage, life, intArg(m, 3)));
}

// The value-type tests look at the argument as it is.
bool isOrdinalType(uint16_t vt)
{
    // The type code is compared as a whole, so an array of integers, whose code carries the
    // varArray flag, is not ordinal. Booleans are.
    switch (vt) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varUInt64: case varBoolean:
        return true;
    default:
        return false;
    }
}

// Currency counts as a float although it is stored as a scaled integer. A date is not in the list
// and gives false.
bool isFloatType(uint16_t vt) { return vt == varSingle || vt == varDouble || vt == varCurrency; }

void varIsEmpty(void*, TatVirtualMachine& m) { returnBool(m, m.GetInputArg(0).isEmpty()); }

void varIsClear(void*, TatVirtualMachine& m)
{
    // One copy serves both tests, and the interface pointer is read only after the type test has
    // shown that there is one.
    const Variant v = m.GetInputArg(0);
    returnBool(m, v.isEmpty() || (v.isInterface() && v.interfaceRef() == nullptr));
}

void varIsOrdinal(void*, TatVirtualMachine& m) { returnBool(m, isOrdinalType(m.GetInputArg(0).vt())); }
void varIsFloat(void*, TatVirtualMachine& m) { returnBool(m, isFloatType(m.GetInputArg(0).vt())); }

void varIsNumeric(void*, TatVirtualMachine& m)
{
    // Looks at the type and not at the content: the text "12" is not numeric, while a Boolean is,
    // because it counts as ordinal.
    const uint16_t vt = m.GetInputArg(0).vt();
    returnBool(m, isOrdinalType(vt) || isFloatType(vt));
}

void varIsStr(void*, TatVirtualMachine& m) { returnBool(m, m.GetInputArg(0).isString()); }
// varArray is a flag combined with the element type, hence the mask and not a comparison.
void varIsArray(void*, TatVirtualMachine& m) { returnBool(m, (m.GetInputArg(0).vt() & varArray) != 0); }

using namespace mathlib;

// In registration order.
const LibraryRoutine routines[] = {
    {u"ArcCos", 1, tkVariant, 0, u"X: Extended", float1<ArcCos>},
    {u"ArcSin", 1, tkVariant, 0, u"X: Extended", float1<ArcSin>},
    {u"ArcTan2", 2, tkVariant, 0, u"Y: Extended; X: Extended", float2<ArcTan2>},
    {u"SinCos", 3, tkNone, 0, u"Theta: Single; Sin: Single; Cos: Single", sinCos},
    {u"Tan", 1, tkVariant, 0, u"X: Single", float1<Tan>},
    {u"Cotan", 1, tkVariant, 0, u"X: Single", float1<Cotan>},
    {u"Secant", 1, tkVariant, 0, u"X: Single", float1<Secant>},
    {u"Cosecant", 1, tkVariant, 0, u"X: Single", float1<Cosecant>},
    {u"Hypot", 2, tkVariant, 0, u"X: Single; Y: Single", float2<Hypot>},
    {u"RadToDeg", 1, tkVariant, 0, u"Radians: Single", float1<RadToDeg>},
    {u"RadToGrad", 1, tkVariant, 0, u"Radians: Single", float1<RadToGrad>},
    {u"RadToCycle", 1, tkVariant, 0, u"Radians: Single", float1<RadToCycle>},
    {u"DegToRad", 1, tkVariant, 0, u"Degrees: Single", float1<DegToRad>},
    {u"DegToGrad", 1, tkVariant, 0, u"Degrees: Single", float1<DegToGrad>},
    {u"DegToCycle", 1, tkVariant, 0, u"Degrees: Single", float1<DegToCycle>},
    {u"GradToRad", 1, tkVariant, 0, u"Grads: Single", float1<GradToRad>},
    {u"GradToDeg", 1, tkVariant, 0, u"Grads: Single", float1<GradToDeg>},
    {u"GradToCycle", 1, tkVariant, 0, u"Grads: Single", float1<GradToCycle>},
    {u"CycleToRad", 1, tkVariant, 0, u"Cycles: Single", float1<CycleToRad>},
    {u"CycleToDeg", 1, tkVariant, 0, u"Cycles: Single", float1<CycleToDeg>},
    {u"CycleToGrad", 1, tkVariant, 0, u"Cycles: Single", float1<CycleToGrad>},
    // Wrappers of their own, computing as Cotan, Secant and Cosecant.
    {u"Cot", 1, tkVariant, 0, u"X: Single", float1<Cotan>},
    {u"Sec", 1, tkVariant, 0, u"X: Single", float1<Secant>},
    {u"Csc", 1, tkVariant, 0, u"X: Single", float1<Cosecant>},
    {u"Cosh", 1, tkVariant, 0, u"X: Single", float1<Cosh>},
    {u"Sinh", 1, tkVariant, 0, u"X: Single", float1<Sinh>},
    {u"Tanh", 1, tkVariant, 0, u"X: Single", float1<Tanh>},
    {u"CotH", 1, tkVariant, 0, u"X: Single", float1<CotH>},
    {u"SecH", 1, tkVariant, 0, u"X: Single", float1<SecH>},
    {u"CscH", 1, tkVariant, 0, u"X: Single", float1<CscH>},
    {u"ArcCot", 1, tkVariant, 0, u"X: Single", float1<ArcCot>},
    {u"ArcSec", 1, tkVariant, 0, u"X: Single", float1<ArcSec>},
    {u"ArcCsc", 1, tkVariant, 0, u"X: Single", float1<ArcCsc>},
    {u"ArcCosh", 1, tkVariant, 0, u"X: Single", float1<ArcCosh>},
    {u"ArcSinh", 1, tkVariant, 0, u"X: Single", float1<ArcSinh>},
    {u"ArcTanh", 1, tkVariant, 0, u"X: Single", float1<ArcTanh>},
    {u"ArcCotH", 1, tkVariant, 0, u"X: Single", float1<ArcCotH>},
    {u"ArcSecH", 1, tkVariant, 0, u"X: Single", float1<ArcSecH>},
    {u"ArcCscH", 1, tkVariant, 0, u"X: Single", float1<ArcCscH>},
    {u"LnXP1", 1, tkVariant, 0, u"X: Single", float1<LnXP1>},
    {u"Log10", 1, tkVariant, 0, u"X: Single", float1<Log10>},
    {u"Log2", 1, tkVariant, 0, u"X: Single", float1<Log2>},
    {u"LogN", 2, tkVariant, 0, u"Base: Single; X: Single", float2<LogN>},
    {u"IntPower", 2, tkVariant, 0, u"Base: Single; Exponent: Integer", intPower},
    {u"Power", 2, tkVariant, 0, u"Base: Extended; Exponent: Extended", float2<Power>},
    {u"Frexp", 3, tkNone, 0, u"X: Extended; Mantissa: Extended; Exponent: Integer", frexp},
    {u"Ldexp", 2, tkVariant, 0, u"X: Single; P: Integer", ldexp},
    {u"Ceil", 1, tkInteger, 0, u"X: Single", ceil},
    {u"Floor", 1, tkInteger, 0, u"X: Single", floor},
    {u"Min", 2, tkInteger, 0, u"A: Integer; B: Integer", min},
    {u"Max", 2, tkInteger, 0, u"A: Integer; B: Integer", max},
    {u"RandG", 2, tkVariant, 0, u"Mean: Single; StdDev: Single", randG},
    {u"IsNan", 1, tkVariant, 0, u"AValue: Double", isNan},
    {u"IsInfinite", 1, tkVariant, 0, u"AValue: Single", isInfinite},
    {u"Sign", 1, tkEnumeration, 0, u"AValue: Integer", sign},
    {u"CompareValue", 3, tkEnumeration, 1, u"A: Extended; B: Extended; Epsilon: Extended = 0", compareValue},
    {u"SameValue", 3, tkVariant, 1, u"A: Extended; B: Extended; Epsilon: Extended = 0", sameValue},
    {u"IsZero", 2, tkVariant, 1, u"A: Extended; Epsilon: Extended = 0", isZero},
    {u"IfThen", 3, tkInteger, 1, u"AValue: Boolean; ATrue: Integer; AFalse: Integer = 0", ifThen},
    {u"IfThen2", 3, tkVariant, 0, u"AValue: Boolean; ATrue: Variant; AFalse: Variant", ifThen2},
    {u"RandomRange", 2, tkInteger, 0, u"AFrom: Integer; ATo: Integer", randomRange},
    {u"InRange", 3, tkVariant, 0, u"AValue: Integer; AMin: Integer; AMax: Integer", inRange},
    {u"EnsureRange", 3, tkInteger, 0, u"AValue: Integer; AMin: Integer; AMax: Integer", ensureRange},
    {u"DivMod", 4, tkNone, 0, u"Dividend: Cardinal; Divisor: Word; Result: Word; Remainder: Word", divMod},
    {u"RoundTo", 2, tkVariant, 0, u"AValue: Extended; ADigit: TRoundToEXRangeExtended", roundTo},
    {u"SimpleRoundTo", 2, tkVariant, 1, u"AValue: Single; ADigit: TRoundToRange = -2", simpleRoundTo},
    {u"DoubleDecliningBalance", 4, tkVariant, 0, u"Cost: Extended; Salvage: Extended; Life: Integer; Period: Integer",
     doubleDecliningBalance},
    {u"FutureValue", 5, tkVariant, 0,
     u"Rate: Extended; NPeriods: Integer; Payment: Extended; PresentValue: Extended; PaymentTime: TPaymentTime",
     futureValue},
    {u"InterestPayment", 6, tkVariant, 0,
     u"Rate: Extended; Period: Integer; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
     u"PaymentTime: TPaymentTime",
     interestPayment},
    {u"InterestRate", 5, tkVariant, 0,
     u"NPeriods: Integer; Payment: Extended; PresentValue: Extended; FutureValue: Extended; PaymentTime: TPaymentTime",
     interestRate},
    {u"NumberOfPeriods", 5, tkVariant, 0,
     u"Rate: Extended; Payment: Extended; PresentValue: Extended; FutureValue: Extended; PaymentTime: TPaymentTime",
     numberOfPeriods},
    {u"Payment", 5, tkVariant, 0,
     u"Rate: Extended; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; PaymentTime: TPaymentTime",
     payment},
    {u"PeriodPayment", 6, tkVariant, 0,
     u"Rate: Extended; Period: Integer; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
     u"PaymentTime: TPaymentTime",
     periodPayment},
    {u"PresentValue", 5, tkVariant, 0,
     u"Rate: Extended; NPeriods: Integer; Payment: Extended; FutureValue: Extended; PaymentTime: TPaymentTime",
     presentValue},
    {u"SLNDepreciation", 3, tkVariant, 0, u"Cost: Extended; Salvage: Extended; Life: Integer", slnDepreciation},
    {u"SYDDepreciation", 4, tkVariant, 0, u"Cost: Extended; Salvage: Extended; Life: Integer; Period: Integer",
     sydDepreciation},
    {u"VarIsEmpty", 1, tkVariant, 0, u"V: Variant", varIsEmpty},
    {u"VarIsClear", 1, tkVariant, 0, u"V: Variant", varIsClear},
    {u"VarIsOrdinal", 1, tkVariant, 0, u"V: Variant", varIsOrdinal},
    {u"VarIsFloat", 1, tkVariant, 0, u"V: Variant", varIsFloat},
    {u"VarIsNumeric", 1, tkVariant, 0, u"V: Variant", varIsNumeric},
    {u"VarIsStr", 1, tkVariant, 0, u"V: Variant", varIsStr},
    {u"VarIsArray", 1, tkVariant, 0, u"A: Variant", varIsArray},
};
// Guards the count when rows are added or removed. In a row, the number after the result type
// tells how many trailing parameters have a default; the five routines with a 1 there are those
// whose wrappers call ArgCountFits, so change both together.
static_assert(std::size(routines) == 83);

// Reinterprets the bits without a numeric conversion, so the limits, infinities and NaN below are
// exact and do not depend on how a decimal literal is rounded.
double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

} // namespace

// Registers everything on the library's own class entry. The order matters: the routines must be
// defined before MethodByName can find them.
void TatMathLibrary::Init()
{
    TatClass* cls = Scripter()->DefineClass(ClassType());
    DefineLibraryRoutines(cls, routines, this);
    // Positions count from 0 and must match those the wrappers pass to SetInputArg: 1 and 2 in
    // sinCos and frexp, 2 and 3 in divMod.
    cls->MethodByName(u"SinCos")->SetVarArgs({1, 2});
    cls->MethodByName(u"Frexp")->SetVarArgs({1, 2});
    cls->MethodByName(u"DivMod")->SetVarArgs({2, 3});

    // The value 1 of ptStartOfPeriod is what the financial routines compare their paymentTime
    // with, so these two numbers cannot be changed on their own.
    cls->AddConstant(QStringLiteral("ptEndOfPeriod"), Variant::fromByte(0));
    cls->AddConstant(QStringLiteral("ptStartOfPeriod"), Variant::fromByte(1));
    cls->AddConstant(QStringLiteral("rmNearest"), Variant::fromByte(0));
    cls->AddConstant(QStringLiteral("rmDown"), Variant::fromByte(1));
    cls->AddConstant(QStringLiteral("rmUp"), Variant::fromByte(2));
    cls->AddConstant(QStringLiteral("rmTruncate"), Variant::fromByte(3));
    cls->AddConstant(QStringLiteral("exInvalidOp"), Variant::fromByte(0));
    cls->AddConstant(QStringLiteral("exDenormalized"), Variant::fromByte(1));
    cls->AddConstant(QStringLiteral("exZeroDivide"), Variant::fromByte(2));
    cls->AddConstant(QStringLiteral("exOverflow"), Variant::fromByte(3));
    cls->AddConstant(QStringLiteral("exUnderflow"), Variant::fromByte(4));
    cls->AddConstant(QStringLiteral("exPrecision"), Variant::fromByte(5));
    // The smallest normalized single, 2^-126, widened to a double. MaxSingle is likewise FLT_MAX
    // widened, the limit that singleArg applies.
    cls->AddConstant(QStringLiteral("MinSingle"), Variant(fromBits(0x3810000000000000ull)));
    cls->AddConstant(QStringLiteral("MaxSingle"), Variant(fromBits(0x47EFFFFFE0000000ull)));
    cls->AddConstant(QStringLiteral("MinDouble"), Variant(fromBits(0x0010000000000000ull)));
    cls->AddConstant(QStringLiteral("MaxDouble"), Variant(fromBits(0x7FEFFFFFFFFFFFFFull)));
    // A quiet NaN with the sign bit set. It is unequal to itself, so scripts have to test with
    // IsNan and not by comparison.
    cls->AddConstant(QStringLiteral("NaN"), Variant(fromBits(0xFFF8000000000000ull)));
    cls->AddConstant(QStringLiteral("Infinity"), Variant(fromBits(0x7FF0000000000000ull)));
    cls->AddConstant(QStringLiteral("NegInfinity"), Variant(fromBits(0xFFF0000000000000ull)));
    // A ShortInt, because an unsigned byte cannot hold -1. The three values match the results of
    // Sign and CompareValue.
    cls->AddConstant(QStringLiteral("NegativeValue"), Variant::fromShortInt(-1));
    cls->AddConstant(QStringLiteral("ZeroValue"), Variant::fromByte(0));
    cls->AddConstant(QStringLiteral("PositiveValue"), Variant::fromShortInt(1));
}
