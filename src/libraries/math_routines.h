#pragma once
// The numeric routines of the script library "Math", as plain functions on
// doubles and integers, with Delphi's results and errors.
//
// Floating point runs with its traps masked; every routine checks its
// operations itself and raises what Delphi raises with its exceptions
// unmasked: EInvalidOp for an invalid operation (a domain error such as
// ArcCos(2), Ln of a negative number, 0/0), EZeroDivide for a finite
// non-zero value divided by zero (Ln(0) counts as one), EOverflow for a
// finite computation that leaves the double range. A NaN operand passes
// through as NaN without an error, an infinite one as the operation gives
// it. Underflow gives 0 or a denormal, as Delphi's masked underflow does.
#include "platform/rtl/exceptions.h"

#include <cstdint>

// Delphi's error of the Math unit's argument checks; its message names the
// routine that refused its arguments ("FutureValue").
VORN_DECLARE_EXCEPTION(EInvalidArgument, EMathError)

namespace mathlib {

// Trigonometry (radians).
double ArcCos(double x);
double ArcSin(double x);
double ArcTan2(double y, double x);
// Sine and cosine in single precision.
void SinCos(float theta, float& sinValue, float& cosValue);
double Tan(double x);
double Cotan(double x);
double Secant(double x);
double Cosecant(double x);
double Hypot(double x, double y);

// Angle units.
double RadToDeg(double radians);
double RadToGrad(double radians);
double RadToCycle(double radians);
double DegToRad(double degrees);
double DegToGrad(double degrees);
double DegToCycle(double degrees);
double GradToRad(double grads);
double GradToDeg(double grads);
double GradToCycle(double grads);
double CycleToRad(double cycles);
double CycleToDeg(double cycles);
double CycleToGrad(double cycles);

// Hyperbolic functions and the inverse functions.
double Cosh(double x);
double Sinh(double x);
double Tanh(double x);
double CotH(double x);
double SecH(double x);
double CscH(double x);
double ArcCot(double x);
double ArcSec(double x);
double ArcCsc(double x);
double ArcCosh(double x);
double ArcSinh(double x);
double ArcTanh(double x);
double ArcCotH(double x);
double ArcSecH(double x);
double ArcCscH(double x);

// Logarithms and powers.
double LnXP1(double x);
double Log10(double x);
double Log2(double x);
double LogN(double base, double x);
// Repeated squaring; a negative exponent gives the reciprocal.
double IntPower(double base, int32_t exponent);
// 1 for exponent 0; 0 for base 0 and a positive exponent; IntPower for an
// integral exponent within the 32-bit range; EInvalidOp for a negative
// base; else e^(exponent * ln base).
double Power(double base, double exponent);
// x = mantissa * 2^exponent, 0.5 <= |mantissa| < 1 (0 gives 0 and 0).
void Frexp(double x, double& mantissa, int32_t& exponent);
double Ldexp(double x, int32_t p);
// The integer above or below x, as a 32-bit integer (the 64-bit integer
// part cut to 32 bits; EInvalidOp beyond the 64-bit range or for NaN).
int32_t Ceil(double x);
int32_t Floor(double x);

// Comparisons and ranges.
int32_t Min(int32_t a, int32_t b);
int32_t Max(int32_t a, int32_t b);
int32_t Sign(int32_t value);
// An epsilon of 0 means max(min(|a|, |b|) * 1E-12, 1E-12).
bool SameValue(double a, double b, double epsilon = 0);
// 0 when SameValue; -1 when b > a; 1 otherwise (a NaN operand gives 1).
int32_t CompareValue(double a, double b, double epsilon = 0);
// |a| <= epsilon; an epsilon of 0 means 1E-12.
bool IsZero(double a, double epsilon = 0);
bool IsNan(double value);
bool IsInfinite(double value);
bool InRange(int32_t value, int32_t min, int32_t max);
// min when value < min, else max when value > max, else value.
int32_t EnsureRange(int32_t value, int32_t min, int32_t max);

// Random numbers from the process's Delphi generator.
// Normal distribution by the polar method.
double RandG(double mean, double stdDev);
// From the smaller bound up to, not including, the larger one.
int32_t RandomRange(int32_t from, int32_t to);

// Integer division of a 32-bit unsigned dividend by a 16-bit divisor into a
// 16-bit quotient and remainder; EDivByZero for a divisor of 0 or a
// quotient above 65535.
void DivMod(uint32_t dividend, uint16_t divisor, uint16_t& result, uint16_t& remainder);

// value rounded to a multiple of 10^digit, halves to even; digit must lie
// in -20 to 20 (else EArgumentException "Invalid argument").
double RoundTo(double value, int32_t digit);
// value rounded to a multiple of 10^digit, halves away from zero.
double SimpleRoundTo(double value, int32_t digit = -2);

// Financial routines. paymentTime 1 means payments at the start of each
// period, any other value at the end. Money paid out is negative.
// Refused arguments raise EInvalidArgument with the routine's name.
double FutureValue(double rate, int32_t nPeriods, double payment, double presentValue, int32_t paymentTime);
double PresentValue(double rate, int32_t nPeriods, double payment, double futureValue, int32_t paymentTime);
double Payment(double rate, int32_t nPeriods, double presentValue, double futureValue, int32_t paymentTime);
double InterestPayment(double rate, int32_t period, int32_t nPeriods, double presentValue, double futureValue,
                       int32_t paymentTime);
double PeriodPayment(double rate, int32_t period, int32_t nPeriods, double presentValue, double futureValue,
                     int32_t paymentTime);
double NumberOfPeriods(double rate, double payment, double presentValue, double futureValue, int32_t paymentTime);
double InterestRate(int32_t nPeriods, double payment, double presentValue, double futureValue, int32_t paymentTime);
double DoubleDecliningBalance(double cost, double salvage, int32_t life, int32_t period);
double SLNDepreciation(double cost, double salvage, int32_t life);
double SYDDepreciation(double cost, double salvage, int32_t life, int32_t period);

} // namespace mathlib
