#pragma once
// Delphi-compatible number texts: IntToStr, IntToHex, StrToInt family,
// FloatToStr, FloatToStrF, FormatFloat, StrToFloat family, CurrToStr.
#include "platform/rtl/formatsettings.h"
#include <QString>
#include <array>
#include <bit>
#include <cstdint>

namespace rtl {

enum class FloatFormat { General, Exponent, Fixed, Number, Currency };

QString IntToStr(int64_t v);
QString UIntToStr(uint64_t v);
// Digits is the minimum count; negative 32-bit values show as 8 hex digits
// (IntToHex(-1, 2) = "FFFFFFFF"), the 64-bit overload as 16.
QString IntToHex(int32_t v, int digits);
QString IntToHex64(int64_t v, int digits);

// Delphi's StrToInt rules: blanks around, sign, decimal or $/0x hex digits;
// failures raise EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(const QString& s);
int64_t StrToInt64(const QString& s);
bool TryStrToInt(const QString& s, int32_t& out);
bool TryStrToInt64(const QString& s, int64_t& out);
int32_t StrToIntDef(const QString& s, int32_t def);
int64_t StrToInt64Def(const QString& s, int64_t def);

// 15 significant digits, general format ("0.3", "1E20", "1.5E-7").
QString FloatToStr(double v);
QString FloatToStr(double v, const FormatSettings& fs);
// The text FloatToStr writes for a number that is not whole, at least
// 0.001 and below 1E15 in magnitude, whose 15 significant digits end within
// 15 decimals (0.5, -30.25): written into out (room for 24 units) with the
// decimal separator given; its length, 0 (nothing written) for any other
// number (the general writing then gives its text).
int ShortDecimalText(double v, char16_t separator, char16_t* out);
// The number of ShortDecimalText as its digits and the count of them after
// the separator; false where ShortDecimalText writes nothing.
bool ShortDecimalParts(double v, uint64_t& digits, int& decimals);
// Whether v has a ShortDecimalText and is the number that text reads as
// (the Double nearest to it), so that writing and reading give v back.
bool ExactShortDecimal(double v);

namespace detail {
// 5^f, and the bound under which m * 5^f stays under 1E15, for f to 15.
constexpr auto kPowersOfFive = [] {
    std::array<uint64_t, 16> p{};
    p[0] = 1;
    for (size_t f = 1; f < p.size(); ++f)
        p[f] = p[f - 1] * 5;
    return p;
}();
constexpr auto kFiveBounds = [] {
    std::array<uint64_t, 16> b{};
    for (size_t f = 0; f < b.size(); ++f)
        b[f] = (uint64_t(1000000000000000) - 1) / kPowersOfFive[f] + 1;
    return b;
}();

// The parts of a from 0.001 to under 1E15 at once where it is m / 2^f, m
// odd, f from 1 to 15, m * 5^f under 1E15: its decimals are exactly f,
// ending in 5, and every product the general search takes first (k < f)
// is exact and not whole, so it finds the same; its text reads back as a
// (m * 5^f and 10^f are exact). False for any other number (a whole one
// has f <= 0; a is a normal number).
[[gnu::always_inline]] inline bool dyadicDecimalParts(double a, uint64_t& digits, int& decimals)
{
    const uint64_t bits = std::bit_cast<uint64_t>(a);
    const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int zeros = std::countr_zero(mantissa);
    const int f = 1075 - int(bits >> 52) - zeros;
    const uint64_t m = mantissa >> zeros;
    if (unsigned(f - 1) > 14 || m >= kFiveBounds[size_t(f)])
        return false;
    digits = m * kPowersOfFive[size_t(f)];
    decimals = f;
    return true;
}
} // namespace detail

// Whether v is, in size, at least 0.001 and m / 2^f, m odd, f from 1 to 15,
// m * 5^f under 1E15 (its short decimal text has f decimals, ending in 5):
// a number ExactShortDecimal takes, tested in line. (False says nothing:
// ExactShortDecimal may still take it.)
[[gnu::always_inline]] inline bool DyadicShortDecimal(double v)
{
    const double a = std::bit_cast<double>(std::bit_cast<uint64_t>(v) & ~(uint64_t(1) << 63));
    uint64_t digits;
    int decimals;
    return a >= 0.001 && detail::dyadicDecimalParts(a, digits, decimals);
}
QString FloatToStrF(double v, FloatFormat format, int precision, int digits);
QString FloatToStrF(double v, FloatFormat format, int precision, int digits,
                    const FormatSettings& fs);
QString FormatFloat(const QString& picture, double v);
QString FormatFloat(const QString& picture, double v, const FormatSettings& fs);
// Currency is a 64-bit integer scaled by 10000.
QString CurrToStr(int64_t scaled);
QString CurrToStr(int64_t scaled, const FormatSettings& fs);

// Delphi's StrToFloat: blanks around, sign, digits with the decimal
// separator, exponent; failures raise EConvertError
// "'%s' is not a valid floating point value".
double StrToFloat(const QString& s);
double StrToFloat(const QString& s, const FormatSettings& fs);
bool TryStrToFloat(const QString& s, double& out);
// A text that is a sign and up to 15 digits alone: its whole number, exactly
// as TryStrToFloat reads it ("-0" is -0); false for any other text (which
// TryStrToFloat may still read).
// (In line: the machine's arithmetic reads texts of digits with it.)
inline bool TryDigitsToFloat(const QString& s, double& out)
{
    const qsizetype n = s.size();
    if (n == 0 || n > 16)
        return false;
    const char16_t* c = reinterpret_cast<const char16_t*>(s.constData());
    if (n == 1) {   // (a digit alone)
        const unsigned digit = unsigned(c[0]) - u'0';
        if (digit > 9)
            return false;
        out = double(digit);
        return true;
    }
    const bool negative = c[0] == u'-';
    const qsizetype first = negative || c[0] == u'+' ? 1 : 0;
    if (first == n || n - first > 15)
        return false;
    int64_t whole = 0;
    for (qsizetype i = first; i < n; ++i) {
        const unsigned digit = unsigned(c[i]) - u'0';
        if (digit > 9)
            return false;
        whole = whole * 10 + digit;
    }
    out = negative ? -double(whole) : double(whole);
    return true;
}
// A text that is a sign and up to 15 digits with one decimal separator
// among them (no blanks, no exponent): its number, exactly as
// TryStrToFloat reads it; false for any other text (which TryStrToFloat
// may still read).
bool TryDecimalToFloat(const QString& s, char16_t separator, double& out);
bool TryStrToFloat(const QString& s, double& out, const FormatSettings& fs);
double StrToFloatDef(const QString& s, double def);
// Text to currency (scaled by 10000), raising as StrToFloat.
// "True"/"False" (any case), else a number (non-zero is True);
// EConvertError "'%s' is not a valid boolean value" otherwise.
bool StrToBool(const QString& s);
bool TryStrToBool(const QString& s, bool& out);

int64_t StrToCurr(const QString& s);
bool TryStrToCurr(const QString& s, int64_t& out);

// Rounding as Delphi's Round: to nearest, halves to even; raises
// EInvalidOp for NaN/infinity and values out of the 64-bit range.
int64_t Round(double v);
int64_t Trunc(double v);

} // namespace rtl
