/*
 * Converts integers, doubles and currency amounts to text and back, and rounds doubles to 64-bit
 * integers. Currency is an int64 count of ten-thousandths. Floating-point and currency output
 * mostly passes through a DecimalRec: one step produces rounded digits and an exponent, a second
 * lays them out with the separators of a FormatSettings. Float and currency input is scanned into
 * a plain C form first, then converted. Overloads without settings read the shared
 * formatSettings(). The Try functions report bad text by their result, their plain counterparts
 * throw EConvertError, and the Def ones return the given default.
 */
#include "platform/rtl/numbers.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/floattext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace rtl {

// ---------------------------------------------------------------------------
// Decimal digits

namespace detail {

namespace {

constexpr int kDoubleDigits = 18;   // digits taken from the exact expansion
// Enough for the largest int64 magnitude, 9223372036854775808, so the precision never cuts a digit
// off a currency amount.
constexpr int kCurrencyPrecision = 19;

// Rounds the digit string in[0..n) (value 0.in x 10^exponent) half away from
// zero so that at most min(precision, exponent + decimals) digits remain.
DecimalRec roundDigits(const char* in, int n, int exponent, bool negative,
                       int precision, int decimals)
{
    DecimalRec r;
    // The sum is formed in 64 bits so that a large decimals argument cannot overflow. For 12.345
    // (exponent 2) with two decimals, keep is 4.
    const long long keep = std::min<long long>(precision, static_cast<long long>(exponent) + decimals);
    // The first dropped place lies above the first digit, so even a leading 9 is less than half a
    // unit: 0.0009 with two decimals has exponent -3 and keep -1, which gives zero. With keep
    // exactly 0 the first digit still decides the rounding below.
    if (keep < 0)
        return r;
    int k = static_cast<int>(std::min<long long>(keep, n));
    std::memcpy(r.digits, in, static_cast<size_t>(k));
    r.exponent = exponent;
    if (k < n && in[k] >= '5') {
        // Carries through trailing nines. 9.996 with two decimals keeps 999, finds no digit to
        // raise, and becomes a single 1 with the exponent going from 1 to 2, that is 10.00. With
        // nothing kept, 0.006 (exponent -2) becomes 1 with exponent -1, that is 0.01.
        int i = k - 1;
        while (i >= 0 && r.digits[i] == '9') {
            r.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++r.digits[i];
        } else {
            // All kept digits were nines (or none was kept): the value
            // becomes 1 followed by zeros, one decade up.
            r.digits[0] = '1';
            k = 1;
            ++r.exponent;
        }
    }
    // Trailing zeros are dropped, so count covers significant digits only and a value rounded to
    // zero has none. The layout routines put zeros back where a format asks for them.
    while (k > 0 && r.digits[k - 1] == '0')
        --k;
    r.count = k;
    r.digits[k] = 0;
    // Returns before the sign is copied, so -0.001 at two decimals is shown as 0.00 without a
    // minus.
    if (k == 0) {
        r.exponent = 0;
        return r;
    }
    r.negative = negative;
    return r;
}

} // namespace

// Rounds v to at most precision digits and at most decimals places, whichever is stricter. NaN and
// infinity are reported through kind and carry no digits. Negative zero compares equal to 0 and so
// loses its sign here.
DecimalRec floatToDecimal(double v, int precision, int decimals)
{
    DecimalRec r;
    if (std::isnan(v)) {
        r.kind = DecimalRec::NotANumber;
        return r;
    }
    if (std::isinf(v)) {
        r.kind = DecimalRec::Infinite;
        r.negative = v < 0;
        return r;
    }
    if (v == 0)
        return r;
    // d.ddddddddddddddddde[+-]x: 18 correctly rounded significant digits.
    char buf[48];
    // The longest result has 19 characters of mantissa, the "e", a sign and three exponent digits,
    // 24 in all, so the buffer also has room for the terminator written next.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v),
                                   std::chars_format::scientific, kDoubleDigits - 1);
    *res.ptr = 0;
    char digits[kDoubleDigits + 1];
    int n = 0;
    const char* p = buf;
    while (*p != 'e') {
        if (*p != '.')
            digits[n++] = *p;
        ++p;
    }
    ++p;
    // from_chars accepts a leading minus but not a plus, so the plus must be skipped or the
    // exponent would stay 0.
    if (*p == '+')
        ++p;
    int e10 = 0;
    std::from_chars(p, res.ptr, e10);
    // The record reads its digits as 0.ddd while the text was d.dd, hence one more: 1234.5 is
    // written 1.2345e+03 and gets exponent 4.
    return roundDigits(digits, n, e10 + 1, v < 0, precision, decimals);
}

// Works on the integer itself, with no double in between, so all four decimals are exact. The
// implied point stands four digits from the right: 123456 has six digits and exponent 2 (12.3456),
// while 5 has one digit and exponent -3 (0.0005).
DecimalRec currToDecimal(int64_t scaled, int precision, int decimals)
{
    if (scaled == 0)
        return DecimalRec();
    // Negated as unsigned because the lowest int64 has no positive counterpart; its magnitude 2^63
    // fits in uint64.
    const uint64_t mag = scaled < 0 ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    char digits[24];
    const auto res = std::to_chars(digits, digits + sizeof digits, mag);
    const int n = int(res.ptr - digits);
    return roundDigits(digits, n, n - 4, scaled < 0, precision, decimals);
}

namespace {

// Positions count from the first significant digit, and those outside the record give 0. That
// supplies both the zeros after the point and the trailing ones: for 0.005 (digit 5, exponent -2)
// the range -2 to 1 writes "005".
void appendDigits(QString& out, const DecimalRec& r, int from, int to)
{
    for (int i = from; i < to; ++i)
        out += (i >= 0 && i < r.count) ? QChar(QLatin1Char(r.digits[i])) : QChar(u'0');
}

// minDigits only pads with zeros; a longer exponent is written in full.
void appendExponent(QString& out, int exp, int minDigits, bool plus)
{
    if (exp < 0) {
        out += u'-';
        exp = -exp;
    } else if (plus) {
        out += u'+';
    }
    out += QString::number(exp).rightJustified(minDigits, u'0');
}

// "-ddd,ddd.dd" style integer part with optional grouping.
QString integerPart(const DecimalRec& r, QChar thousandSep, bool grouped)
{
    QString digits;
    if (r.exponent > 0)
        appendDigits(digits, r, 0, r.exponent);
    else
        digits = QStringLiteral("0");
    if (!grouped || thousandSep.isNull())
        return digits;
    QString out;
    const int len = int(digits.size());
    for (int i = 0; i < len; ++i) {
        out += digits[i];
        // A separator follows a digit when the number of digits still to come is a multiple of
        // three, so 1234567 gets one after the 1 and one after the 4.
        const int left = len - 1 - i;
        if (left > 0 && left % 3 == 0)
            out += thousandSep;
    }
    return out;
}

// Writes just the significant digits. Scientific form is used when the integer part exceeds the
// precision or more than three zeros follow the point: 0.0001 (exponent -3) stays as it is,
// 0.00001 (exponent -4) becomes 1E-5. A positive exponent gets no plus.
QString generalText(const DecimalRec& r, int precision, int expDigits, const FormatSettings& fs)
{
    if (r.isZero())
        return QStringLiteral("0");
    QString out;
    if (r.negative)
        out += u'-';
    if (r.exponent > precision || r.exponent < -3) {
        appendDigits(out, r, 0, 1);
        if (r.count > 1) {
            out += fs.decimalSeparator;
            appendDigits(out, r, 1, r.count);
        }
        out += u'E';
        appendExponent(out, r.exponent - 1, expDigits, false);
    } else if (r.exponent <= 0) {
        out += u'0';
        out += fs.decimalSeparator;
        appendDigits(out, r, r.exponent, r.count);
    } else {
        appendDigits(out, r, 0, r.exponent);
        if (r.count > r.exponent) {
            out += fs.decimalSeparator;
            appendDigits(out, r, r.exponent, r.count);
        }
    }
    return out;
}

// Unlike the general form, this fills the mantissa with zeros up to the precision and puts a sign
// on the exponent in both directions. Zero takes exponent 0, since its record has no leading digit
// to count from.
QString exponentText(const DecimalRec& r, int precision, int expDigits, const FormatSettings& fs)
{
    QString out;
    if (r.negative)
        out += u'-';
    appendDigits(out, r, 0, 1);
    if (precision > 1) {
        out += fs.decimalSeparator;
        appendDigits(out, r, 1, precision);
    }
    out += u'E';
    appendExponent(out, r.isZero() ? 0 : r.exponent - 1, expDigits, true);
    return out;
}

// Leaves the sign to the caller, because currency formats place it in different spots. The
// fraction starts at index r.exponent, which may be negative: 0.05 (exponent -1) with two digits
// reads positions -1 and 0 and gives "05".
QString fixedText(const DecimalRec& r, int digits, bool grouped, const FormatSettings& fs)
{
    QString out = integerPart(r, fs.thousandSeparator, grouped);
    if (digits > 0) {
        out += fs.decimalSeparator;
        appendDigits(out, r, r.exponent, r.exponent + digits);
    }
    return out;
}

// Places the amount (without sign) and the currency string as Delphi's
// CurrencyFormat and NegCurrFormat say.
QString currencyText(const QString& amount, bool negative, const FormatSettings& fs)
{
    const QString& c = fs.currencyString;
    if (!negative) {
        switch (fs.currencyFormat) {
        case 1: return amount + c;
        case 2: return c + u' ' + amount;
        case 3: return amount + u' ' + c;
        default: return c + amount;
        }
    }
    // Code 0 and values above 15 share the default, the parenthesised form with the currency
    // string in front.
    switch (fs.negCurrFormat) {
    case 1: return u'-' + c + amount;
    case 2: return c + u'-' + amount;
    case 3: return c + amount + u'-';
    case 4: return u'(' + amount + c + u')';
    case 5: return u'-' + amount + c;
    case 6: return amount + u'-' + c;
    case 7: return amount + c + u'-';
    case 8: return u'-' + amount + u' ' + c;
    case 9: return u'-' + c + u' ' + amount;
    case 10: return amount + u' ' + c + u'-';
    case 11: return c + u' ' + amount + u'-';
    case 12: return c + u' ' + u'-' + amount;
    case 13: return amount + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + amount + u')';
    case 15: return u'(' + amount + u' ' + c + u')';
    default: return u'(' + c + amount + u')';
    }
}

// The last step shared by doubles and currency. The record must already be rounded for the format,
// because nothing is rounded here.
QString textFromDecimal(const DecimalRec& r, FloatFormat format, int precision, int digits,
                        const FormatSettings& fs)
{
    if (r.kind == DecimalRec::NotANumber)
        return QStringLiteral("NAN");
    if (r.kind == DecimalRec::Infinite)
        return r.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Fixed formats fall back to the general one when the integer part has
    // more digits than the precision.
    if (format != FloatFormat::Exponent && r.exponent > precision)
        format = FloatFormat::General;
    // digits has two meanings: decimals for the fixed formats, minimum exponent width for General
    // and Exponent. A fixed format that fell back to General above therefore uses its decimals as
    // the exponent width, at most 4.
    const int expDigits = std::clamp(digits, 0, 4);
    switch (format) {
    case FloatFormat::General:
        return generalText(r, precision, expDigits, fs);
    case FloatFormat::Exponent:
        return exponentText(r, precision, expDigits, fs);
    case FloatFormat::Fixed:
    case FloatFormat::Number: {
        const QString body = fixedText(r, digits, format == FloatFormat::Number, fs);
        return r.negative ? u'-' + body : body;
    }
    case FloatFormat::Currency:
        return currencyText(fixedText(r, digits, true, fs), r.negative, fs);
    }
    return QString();
}

// Tells the formats where digits counts decimals and so limits the rounding from those where
// precision alone does.
bool hasDecimals(FloatFormat f)
{
    return f == FloatFormat::Fixed || f == FloatFormat::Number || f == FloatFormat::Currency;
}

} // namespace

QString floatToText(double v, FloatFormat format, int precision, int digits,
                    const FormatSettings& fs)
{
    precision = std::clamp(precision, 2, kDoubleDigits);
    if (hasDecimals(format))
        digits = std::clamp(digits, 0, kDoubleDigits);
    // With 9999 decimals the precision is the only limit, even for the smallest denormals, whose
    // exponent is about -323.
    const DecimalRec r = floatToDecimal(v, precision, hasDecimals(format) ? digits : 9999);
    return textFromDecimal(r, format, precision, digits, fs);
}

QString currToText(int64_t scaled, FloatFormat format, int digits, const FormatSettings& fs)
{
    if (hasDecimals(format))
        digits = std::clamp(digits, 0, kDoubleDigits);
    // An amount has at most 15 integer digits, or 16 after a carry, below the precision of 19, so
    // the fixed formats never fall back to General here.
    const DecimalRec r = currToDecimal(scaled, kCurrencyPrecision, hasDecimals(format) ? digits : 9999);
    return textFromDecimal(r, format, kCurrencyPrecision, digits, fs);
}

} // namespace detail

// ---------------------------------------------------------------------------
// Integers

QString IntToStr(int64_t v) { return QString::number(v); }

QString UIntToStr(uint64_t v) { return QString::number(v); }

// digits is a minimum: shorter texts are padded with zeros, longer ones are not cut.
static QString hexText(uint64_t v, int digits)
{
    return QString::number(v, 16).toUpper().rightJustified(digits, u'0');
}

// Passing through uint32_t keeps the sign from spreading into the upper half: -1 gives FFFFFFFF,
// not sixteen F digits.
QString IntToHex(int32_t v, int digits) { return hexText(static_cast<uint32_t>(v), digits); }

QString IntToHex64(int64_t v, int digits) { return hexText(static_cast<uint64_t>(v), digits); }

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Delphi's Val for integers: leading blanks, a sign, decimal digits or
// hexadecimal digits after "$", "x", "0x"; nothing may follow. Decimal
// values must fit the signed range; hexadecimal ones the unsigned range of
// the width and are taken as its bit pattern.
bool parseInteger(const QString& s, int bits, int64_t& out)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    // The prefix comes after the sign, so "-$10" is -16. A prefix with no digit after it is
    // refused by the length check that follows.
    if (i < n && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= n)
        return false;
    // bits selects the 32-bit limits; other values mean 64 bits.
    const uint64_t unsignedMax = bits == 32 ? 0xFFFFFFFFull : ~uint64_t(0);
    const uint64_t signedMax = bits == 32 ? 0x7FFFFFFFull : 0x7FFFFFFFFFFFFFFFull;
    uint64_t mag = 0;
    for (; i < n; ++i) {
        if (hex) {
            const int d = hexValue(s[i]);
            // Tested before the shift, which would otherwise push bits out at the top. Since the
            // value is tested and not the length, leading zeros are unlimited.
            if (d < 0 || mag > (unsignedMax >> 4))
                return false;
            mag = (mag << 4) | uint64_t(d);
        } else {
            const char16_t c = s[i].unicode();
            if (c < '0' || c > '9')
                return false;
            const uint64_t d = c - '0';
            // Allows magnitudes up to signedMax + 1, because the sign is settled only after the
            // loop. In 32 bits with mag 214748364, a next digit of 8 passes and a 9 fails.
            if (mag > (signedMax + 1 - d) / 10)
                return false;
            mag = mag * 10 + d;
        }
    }
    if (hex) {
        // The digits are read as a bit pattern, so "$FFFFFFFF" is -1 in 32 bits and 4294967295 in
        // 64.
        const int64_t v = bits == 32 ? int64_t(int32_t(uint32_t(mag))) : int64_t(mag);
        // Negating as unsigned avoids signed overflow for the lowest value. The 32-bit result is
        // then wrapped again: "-$80000000" yields -2147483648.
        out = negative ? int64_t(uint64_t(0) - uint64_t(v)) : v;
        if (bits == 32)
            out = int32_t(uint32_t(uint64_t(out)));
        return true;
    }
    // The one extra magnitude the loop let through is valid only with a minus: "-2147483648"
    // passes, "2147483648" does not.
    if (mag > signedMax + (negative ? 1 : 0))
        return false;
    out = negative ? int64_t(uint64_t(0) - mag) : int64_t(mag);
    return true;
}

[[noreturn]] void invalidInteger(const QString& s)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

} // namespace

// out is written only on success, so a caller's earlier value survives bad text. The 64-bit
// version behaves the same, as parseInteger stores its result last.
bool TryStrToInt(const QString& s, int32_t& out)
{
    int64_t v = 0;
    if (!parseInteger(s, 32, v))
        return false;
    out = int32_t(v);
    return true;
}

bool TryStrToInt64(const QString& s, int64_t& out) { return parseInteger(s, 64, out); }

int32_t StrToInt(const QString& s)
{
    int32_t v = 0;
    if (!TryStrToInt(s, v))
        invalidInteger(s);
    return v;
}

int64_t StrToInt64(const QString& s)
{
    int64_t v = 0;
    if (!TryStrToInt64(s, v))
        invalidInteger(s);
    return v;
}

// The default also replaces numbers that are well formed but out of range.
int32_t StrToIntDef(const QString& s, int32_t def)
{
    int32_t v = 0;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(const QString& s, int64_t def)
{
    int64_t v = 0;
    return TryStrToInt64(s, v) ? v : def;
}

// ---------------------------------------------------------------------------
// Floats to text

QString FloatToStr(double v) { return FloatToStr(v, formatSettings()); }

namespace {
// These powers are all exact as doubles, so a product or quotient with one of them is rounded only
// once. Indexes run from 0 to 15.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
} // namespace

namespace {
using detail::dyadicDecimalParts;

// Finds whole digits and a count of decimals that describe |v|, for example 1 and 1 for 0.1. False
// means only that this short way does not apply; the caller must then use the general conversion.
// The sign is left to the caller.
[[gnu::always_inline]] inline bool shortDecimalParts(double v, uint64_t& digits, int& decimals)
{
    const double a = std::fabs(v);
    // Written as a negated range so that NaN, for which both comparisons are false, is turned away
    // too.
    if (!(a >= 0.001 && a < 1e15))
        return false;
    if (dyadicDecimalParts(a, digits, decimals))
        return true;
    // (Wholeness tested by truncating to 64 bits: every number here is
    // under 1E15.)
    if (double(int64_t(a)) == a)
        return false;
    // The fewest decimals k whose scaled number n = v * 10^k is whole (as
    // the product rounds): v lies within 2^-53 of n / 10^k, relatively, and
    // n has at most 15 digits, so its 15 significant digits are n's. A
    // last digit 0 is left to the general writing (which drops it).
    for (int k = 1; k < 16; ++k) {
        const double scaled = a * kPowersOfTen[k];
        // Larger products would need more than 15 digits, and further steps only make them larger.
        if (scaled >= 1e15)
            return false;
        const int64_t n = int64_t(scaled);
        if (double(n) != scaled)
            continue;
        if (uint64_t(n) % 10 == 0)
            return false;
        digits = uint64_t(n);
        decimals = k;
        return true;
    }
    return false;
}
} // namespace

bool ShortDecimalParts(double v, uint64_t& digits, int& decimals) { return shortDecimalParts(v, digits, decimals); }

// Tells whether the short decimal reads back as exactly v. The scaled search accepts a product
// that became whole by rounding, so its result is divided back and compared; digits and power are
// both exact, which makes the quotient the double nearest to that decimal.
bool ExactShortDecimal(double v)
{
    uint64_t n;
    int k;
    const double a = std::fabs(v);
    if (a >= 0.001 && a < 1e15 && dyadicDecimalParts(a, n, k))
        return true;
    // The order matters: n and k are filled only when shortDecimalParts succeeds.
    return shortDecimalParts(v, n, k) && double(n) / kPowersOfTen[k] == a;
}

// Writes the text into out without a terminator and returns its length. A return of 0 means there
// is no short form and out is untouched.
int ShortDecimalText(double v, char16_t separator, char16_t* out)
{
    uint64_t n;
    int k;
    if (!ShortDecimalParts(v, n, k))
        return 0;
    char16_t digits[20];
    int count = 0;
    for (; n; n /= 10)
        digits[count++] = char16_t(u'0' + n % 10);
    // Digits are collected from the last one back, so zeros added here end up in front. For 0.05
    // (n 5, k 2) the single digit grows to three, and the separator goes after the one at index k,
    // leaving two decimals.
    while (count <= k)   // a leading 0 before the separator
        digits[count++] = u'0';
    int length = 0;
    if (v < 0)
        out[length++] = u'-';
    for (int i = count - 1; i >= 0; --i) {
        out[length++] = digits[i];
        if (i == k)
            out[length++] = separator;
    }
    return length;
}

// Tries the cheap ways first and leaves the rest to the general format at 15 digits. NaN and
// infinity fail the earlier tests and get their names there; 1E15 has 16 integer digits and comes
// out as "1E15".
QString FloatToStr(double v, const FormatSettings& fs)
{
    // A whole number of up to 15 digits is its digits (no separator, no
    // exponent; -0 is 0), as the general format writes it.
    if (std::fabs(v) < 1e15 && v == std::trunc(v))
        return QString::number(static_cast<int64_t>(v));
    char16_t text[24];
    if (const int n = ShortDecimalText(v, fs.decimalSeparator.unicode(), text))
        return QString(reinterpret_cast<const QChar*>(text), n);
    return detail::floatToText(v, FloatFormat::General, 15, 0, fs);
}

QString FloatToStrF(double v, FloatFormat format, int precision, int digits)
{
    return FloatToStrF(v, format, precision, digits, formatSettings());
}

QString FloatToStrF(double v, FloatFormat format, int precision, int digits,
                    const FormatSettings& fs)
{
    return detail::floatToText(v, format, precision, digits, fs);
}

QString CurrToStr(int64_t scaled) { return CurrToStr(scaled, formatSettings()); }

// General format drops trailing zeros, so a scaled 12500 is written 1.25.
QString CurrToStr(int64_t scaled, const FormatSettings& fs)
{
    return detail::currToText(scaled, FloatFormat::General, 0, fs);
}

// ---------------------------------------------------------------------------
// FormatFloat

namespace {

// One section of a number picture, split into its parts.
struct PictureItem {
    enum Kind { Digit, Point, Text, Exponent };
    Kind kind;
    QString text;        // Text: literal text; Exponent: "E" or "e"
    bool plus = false;   // Exponent: "E+" (sign always) rather than "E-"
    int expDigits = 0;   // Exponent: minimum digit count
};

// Placeholder indexes run through the integer part and on into the fraction. "#,##0.00" has
// intCount 4, fracCount 2, firstZero 3 and lastZero 6.
struct Picture {
    std::vector<PictureItem> items;
    int intCount = 0;        // digit placeholders before the decimal point
    int fracCount = 0;       // ... after it
    int firstZero = -1;      // index of the first "0" placeholder
    int lastZero = 0;        // index after the last "0" placeholder
    bool thousands = false;
    bool scientific = false;
};

// Splits the picture at ";" outside quotes; at most three sections count.
std::vector<QStringView> pictureSections(QStringView pic)
{
    // The views point into the caller's picture, which must outlive them.
    std::vector<QStringView> out;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        // Only the same kind of quote closes a quoted part, so a double quote may hold an
        // apostrophe. An unclosed quote hides the semicolons after it.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            out.push_back(pic.mid(start, i - start));
            start = i + 1;
            // Text after a third semicolon is ignored.
            if (out.size() == 3)
                return out;
        }
    }
    // Adds the last section even when it is empty, so the result has at least one element and
    // FormatFloat may index it without a check.
    out.push_back(pic.mid(start));
    return out;
}

// Turns one section into items in drawing order and counts its placeholders. Characters with no
// special meaning become literal text, so there is no such thing as an invalid picture.
Picture parsePicture(QStringView sec)
{
    Picture p;
    bool seenPoint = false;
    bool afterExponent = false;
    auto addText = [&p](QStringView t) {
        if (!p.items.empty() && p.items.back().kind == PictureItem::Text)
            p.items.back().text += t;
        else
            p.items.push_back({PictureItem::Text, t.toString()});
    };
    const qsizetype n = sec.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sec[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            // Without a closing quote the literal runs to the end of the section.
            while (j < n && sec[j] != c)
                ++j;
            addText(sec.mid(i + 1, j - i - 1));
            i = j;
        } else if ((c == u'0' || c == u'#') && !afterExponent) {
            const int index = p.intCount + p.fracCount;
            if (c == u'0') {
                if (p.firstZero < 0)
                    p.firstZero = index;
                p.lastZero = index + 1;
            }
            (seenPoint ? p.fracCount : p.intCount)++;
            p.items.push_back({PictureItem::Digit, QString()});
        } else if (c == u'.' && !afterExponent) {
            // Only the first point counts; later ones are dropped without a trace.
            if (!seenPoint) {
                seenPoint = true;
                p.items.push_back({PictureItem::Point, QString()});
            }
        } else if (c == u',' && !afterExponent) {
            // A comma draws nothing where it stands. Anywhere before an exponent it turns on
            // grouping for the whole integer part.
            p.thousands = true;
        } else if ((c == u'E' || c == u'e') && !afterExponent && i + 2 < n
                   && (sec[i + 1] == u'+' || sec[i + 1] == u'-') && sec[i + 2] == u'0') {
            PictureItem e{PictureItem::Exponent, QString(c)};
            e.plus = sec[i + 1] == u'+';
            // Moves to the first 0 of the exponent. The loop stops one past the last 0, and the
            // step back makes up for the increment of the outer loop.
            i += 2;
            while (i < n && sec[i] == u'0') {
                ++e.expDigits;
                ++i;
            }
            --i;
            e.expDigits = std::min(e.expDigits, 4);
            p.items.push_back(e);
            p.scientific = true;
            // After the exponent, digits, points and commas are plain text, so the placeholder
            // counts no longer change.
            afterExponent = true;
        } else {
            addText(sec.mid(i, 1));
        }
    }
    return p;
}

// Draws mag, which must not be negative, in two stages: the digits are rounded and trimmed to the
// picture's limits, then dealt out to the placeholders as the items are walked.
QString formatWithPicture(const Picture& p, double mag, bool sign, const FormatSettings& fs)
{
    const int total = p.intCount + p.fracCount;
    // A "0" forces its own place and those between it and the point. "#,##0.00" needs at least one
    // integer digit and two decimals, so 1234.5 becomes 1,234.50.
    const int minInt = (p.firstZero >= 0 && p.firstZero < p.intCount) ? p.intCount - p.firstZero : 0;
    const int minFrac = std::max(0, p.lastZero - p.intCount);

    detail::DecimalRec r;
    int exponentValue = 0;
    QString intDigits;
    if (p.scientific) {
        r = detail::floatToDecimal(mag, std::clamp(total, 1, 18), 9999);
        // The mantissa takes as many integer digits as there are integer placeholders. With
        // "0.00E+00", 1234 is rounded to 123 with exponent 4, leaving 4 - 1 = 3 and the text
        // 1.23E+03.
        exponentValue = r.isZero() ? 0 : r.exponent - p.intCount;
        for (int i = 0; i < p.intCount; ++i)
            intDigits += i < r.count ? QChar(QLatin1Char(r.digits[i])) : QChar(u'0');
        // Leading zeros occur here only when the value is zero; they are cut to the required
        // count, but one stays.
        const int keep = std::max(minInt, 1);
        while (intDigits.size() > keep && intDigits[0] == u'0')
            intDigits.remove(0, 1);
        r.exponent = p.intCount;  // the fraction starts after the mantissa's integer digits
    } else {
        r = detail::floatToDecimal(mag, 18, p.fracCount);
        // From 18 integer digits on, the picture is given up together with its literal text, and
        // the general format takes over.
        if (r.exponent >= 18) {
            QString g = detail::floatToText(mag, FloatFormat::General, 15, 0, fs);
            return sign ? u'-' + g : g;
        }
        // A value below 1 yields no integer digits at all, so 0.5 with "#.##" starts with the
        // separator. Only a "0" placeholder brings a leading zero back.
        for (int i = 0; i < r.exponent; ++i)
            intDigits += i < r.count ? QChar(QLatin1Char(r.digits[i])) : QChar(u'0');
        if (intDigits.size() < minInt)
            intDigits.prepend(QString(minInt - intDigits.size(), u'0'));
    }
    QString frac;
    for (int i = 0; i < p.fracCount; ++i) {
        // A negative index stands for the zeros between the point and the first digit: 0.05 has
        // exponent -1 and reads positions -1 and 0.
        const int idx = r.exponent + i;
        frac += (idx >= 0 && idx < r.count) ? QChar(QLatin1Char(r.digits[idx])) : QChar(u'0');
    }
    // Zeros that only a "#" asked for are removed; those up to the last "0" stay.
    while (frac.size() > minFrac && frac.endsWith(u'0'))
        frac.chop(1);

    // Integer digits, each with the thousands separator that follows it.
    std::vector<QString> units;
    const int len = int(intDigits.size());
    for (int i = 0; i < len; ++i) {
        QString u(intDigits[i]);
        const int left = len - 1 - i;
        if (p.thousands && !p.scientific && left > 0 && left % 3 == 0 && !fs.thousandSeparator.isNull())
            u += fs.thousandSeparator;
        units.push_back(u);
    }

    QString out;
    // The minus goes before any literal text that opens the section.
    if (sign)
        out += u'-';
    int intSeen = 0;
    int fracSeen = 0;
    size_t nextUnit = 0;
    for (const PictureItem& item : p.items) {
        switch (item.kind) {
        case PictureItem::Text:
            out += item.text;
            break;
        // The separator is not drawn here but with the first fraction placeholder, once it is
        // known whether any decimals are left.
        case PictureItem::Point:
            break;
        case PictureItem::Digit:
            if (intSeen < p.intCount) {
                // Surplus leading digits go to the first placeholder.
                const int remainingSlots = p.intCount - intSeen;
                const int remainingUnits = int(units.size() - nextUnit);
                // Digits are aligned to the right. With "00-00", 12345 has five units for four
                // places, so the first takes two and the text is 123-45. With fewer units than
                // places, the leading places draw nothing.
                int take = 0;
                if (intSeen == 0 && remainingUnits > remainingSlots)
                    take = remainingUnits - remainingSlots + 1;
                else if (remainingUnits >= remainingSlots)
                    take = 1;
                for (int k = 0; k < take; ++k)
                    out += units[nextUnit++];
                ++intSeen;
            } else {
                if (fracSeen == 0) {
                    // No integer placeholders: the integer digits go here.
                    while (nextUnit < units.size())
                        out += units[nextUnit++];
                    // When no decimal survived the trimming the separator is left out too, so 3
                    // with "0.##" is just 3.
                    if (!frac.isEmpty())
                        out += fs.decimalSeparator;
                }
                if (fracSeen < frac.size())
                    out += frac[fracSeen];
                ++fracSeen;
            }
            break;
        case PictureItem::Exponent:
            out += item.text;
            detail::appendExponent(out, exponentValue, item.expDigits, item.plus);
            break;
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString& picture, double v)
{
    return FormatFloat(picture, v, formatSettings());
}

// Chooses a section by the sign of v and hands over the magnitude. NaN and infinity ignore the
// picture.
QString FormatFloat(const QString& picture, double v, const FormatSettings& fs)
{
    if (!std::isfinite(v))
        return detail::floatToText(v, FloatFormat::General, 15, 0, fs);
    const std::vector<QStringView> sections = pictureSections(picture);
    // Zero uses the third section, a negative value the second; an absent
    // or empty section falls back to the first, which then shows the sign.
    size_t index = 0;
    if (v == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        index = 2;
    else if (v < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        index = 1;
    const QStringView section = sections[index];
    // Possible only for the first section, since the others were chosen for not being empty. v is
    // passed with its sign, as no picture is there to show it.
    if (section.isEmpty())
        return detail::floatToText(v, FloatFormat::General, 15, 0, fs);
    // A section of its own for negative values must write its own mark: "0.00;(0.00)" turns -2.5
    // into (2.50), with no minus added.
    const bool sign = v < 0 && index == 0;
    return formatWithPicture(parsePicture(section), std::fabs(v), sign, fs);
}

// ---------------------------------------------------------------------------
// Text to floats

namespace {

// The number's characters in the C form ("-12.5e3") after Delphi's
// TextToFloat grammar: blanks around, sign, digits with the settings'
// decimal separator, exponent. At least one digit before or after the
// separator; an exponent needs digits.
bool scanFloatText(const QString& s, const FormatSettings& fs, std::string& out)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && s[i] == u' ')
        ++i;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        // A plus is dropped because from_chars refuses a leading one. A sign in the exponent is
        // kept in either form.
        if (s[i] == u'-')
            out += '-';
        ++i;
    }
    auto isDigit = [&](qsizetype k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
    int digitCount = 0;
    while (isDigit(i)) {
        out += char(s[i++].unicode());
        ++digitCount;
    }
    if (i < n && s[i] == fs.decimalSeparator) {
        out += '.';
        ++i;
        while (isDigit(i)) {
            out += char(s[i++].unicode());
            ++digitCount;
        }
    }
    // Accepts "5" followed by the separator, and the separator followed by "5", but not a
    // separator alone.
    if (digitCount == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        out += 'e';
        ++i;
        if (i < n && (s[i] == u'-' || s[i] == u'+'))
            out += char(s[i++].unicode());
        if (!isDigit(i))
            return false;
        while (isDigit(i))
            out += char(s[i++].unicode());
    }
    while (i < n && s[i] == u' ')
        ++i;
    // Anything left after the trailing blanks, such as a second separator or a thousands
    // separator, makes the text invalid.
    return i == n;
}

// The exponent of a scanned number, from the text after its "e": sign and
// digits, its size capped at 10^8.
long long exponentValue(const char* p, const char* last)
{
    bool negative = false;
    if (p < last && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    long long exp = 0;
    // The cap keeps a long run of digits from overflowing, and it is still far beyond the range of
    // a double.
    for (; p < last; ++p)
        exp = std::min<long long>(exp * 10 + (*p - '0'), 100000000);
    return negative ? -exp : exp;
}

// Exact text-to-double conversion; values beyond the double range fail,
// values below its smallest denormal become zero.
bool textToDouble(const std::string& text, double& out)
{
    double v = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto res = std::from_chars(first, last, v);
    if (res.ec == std::errc()) {
        out = v;
        return true;
    }
    // Range errors go on, because from_chars reports overflow and underflow with the same code and
    // leaves v unset.
    if (res.ec != std::errc::result_out_of_range)
        return false;
    // Out of range: tell overflow from underflow by the decimal exponent.
    const char* p = first;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Builds the exponent of the number read as 0.ddd x 10^e10: "123" gives 3 and "0.001" gives
    // -2. The written exponent is then added.
    long long e10 = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; p < last && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
        } else if (!seenNonZero) {
            if (*p != '0')
                seenNonZero = true;
            if (afterPoint && !seenNonZero)
                --e10;
            if (seenNonZero && !afterPoint)
                ++e10;
        } else if (!afterPoint) {
            ++e10;
        }
    }
    if (p < last)
        e10 += exponentValue(p + 1, last);
    // Out-of-range numbers lie far from 1, so the sign of the exponent is enough. "1e400" gives
    // 401 and fails; "1e-400" gives -399 and becomes zero with its sign kept.
    if (e10 > 0)
        return false;
    out = negative ? -0.0 : 0.0;
    return true;
}

[[noreturn]] void invalidFloat(const QString& s)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
}

} // namespace

bool TryStrToFloat(const QString& s, double& out) { return TryDigitsToFloat(s, out) || TryStrToFloat(s, out, formatSettings()); }

// Accepts the two words in any letter case, and otherwise a number, where nonzero means true.
// Blanks are allowed around a number but not around a word.
bool TryStrToBool(const QString& s, bool& out)
{
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    double d = 0;
    if (!TryStrToFloat(s, d))
        return false;
    out = d != 0;
    return true;
}

bool StrToBool(const QString& s)
{
    bool out = false;
    if (!TryStrToBool(s, out))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(s));
    return out;
}

// A quick reading for plain numbers of up to 15 digits. False means only that the text is not of
// this simple form; blanks, exponents and a separator at either end are left to the full scan.
bool TryDecimalToFloat(const QString& s, char16_t separator, double& out)
{
    const qsizetype n = s.size();
    // Fifteen digits, a sign and a separator make 17 characters. The limit also keeps whole far
    // from overflowing before the digits are counted.
    if (n == 0 || n > 17)
        return false;
    const char16_t* c = reinterpret_cast<const char16_t*>(s.constData());
    qsizetype i = c[0] == u'-' || c[0] == u'+' ? 1 : 0;
    const bool negative = c[0] == u'-';
    int64_t whole = 0;
    int count = 0, decimals = -1;   // (-1: no separator yet)
    for (; i < n; ++i) {
        // Characters below "0" wrap round to large unsigned values, so one comparison rejects both
        // sides.
        const unsigned digit = unsigned(c[i]) - u'0';
        if (digit <= 9) {
            whole = whole * 10 + digit;
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else if (c[i] == separator && decimals < 0 && count > 0 && i + 1 < n) {
            decimals = 0;   // (digits on both sides)
        } else {
            return false;
        }
    }
    // Up to 15 digits stay below 2^53, so the conversion of whole to double is exact.
    if (count == 0 || count > 15)
        return false;
    // (Both exact: the quotient is the nearest number, as the full reading
    // gives it.)
    const double x = decimals > 0 ? double(whole) / kPowersOfTen[decimals] : double(whole);
    out = negative ? -x : x;
    return true;
}

bool TryStrToFloat(const QString& s, double& out, const FormatSettings& fs)
{
    // The full scan runs only after the short ways have declined, and it alone decides that a text
    // is invalid.
    if (TryDigitsToFloat(s, out) || TryDecimalToFloat(s, fs.decimalSeparator.unicode(), out))
        return true;
    std::string text;
    return scanFloatText(s, fs, text) && textToDouble(text, out);
}

double StrToFloat(const QString& s) { return StrToFloat(s, formatSettings()); }

double StrToFloat(const QString& s, const FormatSettings& fs)
{
    double v = 0;
    if (!TryStrToFloat(s, v, fs))
        invalidFloat(s);
    return v;
}

double StrToFloatDef(const QString& s, double def)
{
    double v = 0;
    return TryStrToFloat(s, v) ? v : def;
}

// Never goes through a double, so amounts near the int64 limits keep their last decimal. "1.23455"
// gives digits 123455 and, after scaling, a shift of -1: 12345 is kept, the dropped 5 is a tie,
// and the odd 12345 rises to 12346, that is 1.2346.
bool TryStrToCurr(const QString& s, int64_t& out)
{
    std::string text;
    if (!scanFloatText(s, formatSettings(), text))
        return false;
    // Exact decimal to currency: digits and the decimal exponent, scaled by
    // 10^4 and rounded half to even at the fourth decimal.
    bool negative = false;
    std::string digits;
    long long pointShift = 0;  // value = digits x 10^pointShift
    size_t i = 0;
    if (text[i] == '-') {
        negative = true;
        ++i;
    }
    bool afterPoint = false;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            afterPoint = true;
            continue;
        }
        digits += text[i];
        if (afterPoint)
            --pointShift;
    }
    if (i < text.size())
        pointShift += exponentValue(text.data() + i + 1, text.data() + text.size());
    // Scales by 10^4 to the unit in which currency is stored.
    pointShift += 4;
    // Integer part: digits[0 .. size + pointShift).
    const long long intLen = static_cast<long long>(digits.size()) + pointShift;
    // The negative side reaches one further. The sum needs 128 bits because it is multiplied by
    // ten before it is compared.
    const unsigned __int128 limit = negative ? (unsigned __int128)1 << 63 : ((unsigned __int128)1 << 63) - 1;
    unsigned __int128 acc = 0;
    for (long long k = 0; k < intLen; ++k) {
        // Positions past the written digits are zeros that come from a positive exponent, as in
        // "5e3".
        const int d = k < static_cast<long long>(digits.size()) ? digits[size_t(k)] - '0' : 0;
        acc = acc * 10 + unsigned(d);
        if (acc > limit)
            return false;
    }
    // Rounding from the first dropped digit and whatever follows it.
    const long long first = std::max<long long>(intLen, 0);
    // With a negative intLen the first dropped place is a zero in front of the digits, so nothing
    // is rounded: "1e-6" has intLen -1 and gives 0.
    if (intLen >= 0 && first < static_cast<long long>(digits.size())) {
        const int d = digits[size_t(first)] - '0';
        bool rest = false;
        for (size_t k = size_t(first) + 1; k < digits.size(); ++k)
            rest = rest || digits[k] != '0';
        if (d > 5 || (d == 5 && (rest || (acc & 1))))
            ++acc;
        // Checked again because rounding up can step just past the limit.
        if (acc > limit)
            return false;
    }
    out = negative ? int64_t(uint64_t(0) - uint64_t(acc)) : int64_t(uint64_t(acc));
    return true;
}

int64_t StrToCurr(const QString& s)
{
    int64_t v = 0;
    if (!TryStrToCurr(s, v))
        invalidFloat(s);
    return v;
}

// ---------------------------------------------------------------------------
// Rounding

namespace {
// 2^63 is exact as a double but 2^63 - 1 is not, so the range test includes the lower bound and
// excludes the upper one.
constexpr double kTwo63 = 9223372036854775808.0;

int64_t checkedInt64(double r)
{
    // Must come before the cast, which is undefined in C++ for values outside int64. The negated
    // form catches NaN as well.
    if (!(r >= -kTwo63 && r < kTwo63))
        raiseInvalidOp();
    return static_cast<int64_t>(r);
}
} // namespace

// Rounds halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t Round(double v)
{
    if (!std::isfinite(v))
        raiseInvalidOp();
    double r = std::floor(v);
    // Measured from the floor, so diff is not negative for negative values either: -2.5 has floor
    // -3 and diff 0.5, and since -3 is odd the result is -2.
    const double diff = v - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0))
        r += 1;
    return checkedInt64(r);
}

// Cuts the fraction toward zero, so -2.7 gives -2.
int64_t Trunc(double v)
{
    if (!std::isfinite(v))
        raiseInvalidOp();
    return checkedInt64(std::trunc(v));
}

} // namespace rtl
