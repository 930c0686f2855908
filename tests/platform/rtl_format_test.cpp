// Delphi's Format: directives, argument kinds and the error texts.
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "rtl_test_print.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

using namespace rtl;

namespace {

// The argument's kind matters as much as its value: -1 under %x gives 8 digits as a 32-bit integer
// and 16 as a 64-bit one.
FormatArg i32(int32_t v) { return FormatArg::fromInt(v); }
FormatArg i64(int64_t v) { return FormatArg::fromInt64(v); }
FormatArg dbl(double v) { return FormatArg::fromDouble(v); }
FormatArg str(const char* v) { return FormatArg::fromString(QString::fromUtf8(v)); }
// The amount is given in ten-thousandths: 12345 stands for 1.2345 and shows as $1.23 under %m.
FormatArg curr(int64_t scaled) { return FormatArg::fromCurrency(scaled); }
FormatArg ptr(int64_t v) { FormatArg a; a.kind = FormatArg::Pointer; a.i = v; return a; }
// The cast keeps the 64 bits, and the kind tells Format to read them as unsigned;
// 18446744073709551615 is held as -1 and still printed whole.
FormatArg u64(uint64_t v) { FormatArg a; a.kind = FormatArg::UInt64; a.i = int64_t(v); return a; }
FormatArg chr(char16_t c) { FormatArg a; a.kind = FormatArg::Char; a.s = QString(QChar(c)); return a; }

QString fmt(const char* f, std::initializer_list<FormatArg> args)
{
    const std::vector<FormatArg> v(args);
    return Format(QString::fromUtf8(f), v);
}

QString errorOf(const char* f, std::initializer_list<FormatArg> args)
{
    // The leading :: is needed: inside this namespace the plain name would find this function,
    // which hides the shared helper that takes a callable.
    return ::errorOf([&] { fmt(f, args); });
}

struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* text;
};

// The default is evaluated at the call, so it means the process-wide settings as they stand then.
void expectAll(std::initializer_list<Case> cases, const FormatSettings& fs = formatSettings())
{
    for (const Case& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args, fs), QString::fromUtf8(c.text))
            << c.format;
}

} // namespace

TEST(RtlFormat, IntegerDirectives)
{
    // Precision pads with zeros first and width then pads with spaces: 7 under "%5.3d" becomes
    // "007" and then "  007". The sign does not count towards the precision, so -7 under "%.3d"
    // has three digits after its minus.
    expectAll({
        {"%5.3d", {i32(7)}, "  007"},
        {"%x", {i32(-1)}, "FFFFFFFF"},
        {"%d-%s", {i32(5), str("x")}, "5-x"},
        {"%-5d|", {i32(-3)}, "-3   |"},
        {"%.3d", {i32(-7)}, "-007"},
        {"%.0d", {i32(0)}, "0"},
        {"%.4x", {i32(255)}, "00FF"},
        {"%8x|", {i32(255)}, "      FF|"},
        {"%u", {i32(-1)}, "4294967295"},
        {"%d %d %d", {i64(9000000000LL), i64(9223372036854775807LL), i64(-9223372036854775807LL - 1)},
         "9000000000 9223372036854775807 -9223372036854775808"},
        {"%x %u", {i64(-1), i64(-1)}, "FFFFFFFFFFFFFFFF 18446744073709551615"},
        {"%d", {u64(18446744073709551615ULL)}, "18446744073709551615"},
        {"%D|%X|%U", {i32(10), i32(10), i32(10)}, "10|A|10"},
        {"%p", {ptr(255)}, "00000000000000FF"},
        {"100%% %d%%", {i32(5)}, "100% 5%"},
    });
}

TEST(RtlFormat, StringsIndexesAndStars)
{
    // An index also moves the place from which later directives go on: after "%0:s" a plain "%s"
    // takes argument 1. A star uses up an integer argument for the width, precision or index
    // before the value is taken. For strings the precision cuts the text, while the width never
    // does.
    expectAll({
        {"%s|%5s|%-5s|%.2s|%1:s|%0:s %s", {str("abc"), str("de"), str("fg"), str("hij")},
         "abc|   de|fg   |hi|de|abc de"},
        {"%*d|%-*.*d|%%", {i32(5), i32(42), i32(6), i32(3), i32(7)}, "   42|007   |%"},
        {"%*:s", {i32(1), str("a"), str("b")}, "a"},
        {"%1:-4s|", {str("a"), str("b")}, "b   |"},
        {"%s%s", {chr(u'x'), str("ÿé")}, "xÿé"},
        {"%3s", {str("long")}, "long"},
        {"no directives", {}, "no directives"},
    });
}

TEST(RtlFormat, FloatDirectives)
{
    // Exact halves round away from zero, so 0.125 gives 0.13; 2.675 gives 2.67 because the nearest
    // double lies just below it. Under %e the precision counts the digits before the point too,
    // with at least two shown. %g changes to an exponent when the whole part has more digits than
    // the precision, as with 1234.5 under "%.3g".
    expectAll({
        {"%.2f", {dbl(0.125)}, "0.13"},
        {"%f", {dbl(1.0 / 3)}, "0.33"},
        {"%.0f", {dbl(2.5)}, "3"},
        {"%.2f", {dbl(-0.001)}, "0.00"},
        {"%.2f", {dbl(2.675)}, "2.67"},
        {"%10.2f|%-10.2f|", {dbl(3.14159), dbl(3.14159)}, "      3.14|3.14      |"},
        {"%.20f", {dbl(0.1)}, "0.100000000000000006"},   // at most 18 decimals
        {"%f", {dbl(1e20)}, "1E20"},                      // beyond 18 digits: general
        {"%e", {dbl(1000)}, "1.00000000000000E+003"},
        {"%e", {dbl(-0.00012345)}, "-1.23450000000000E-004"},
        {"%.3e", {dbl(1000)}, "1.00E+003"},
        {"%.0e", {dbl(1000)}, "1.0E+003"},
        {"%e", {dbl(0)}, "0.00000000000000E+000"},
        {"%g", {dbl(1.0 / 3)}, "0.333333333333333"},
        {"%g", {dbl(1e20)}, "1E20"},
        {"%g", {dbl(0.00001)}, "1E-5"},
        {"%g", {dbl(0)}, "0"},
        {"%.3g", {dbl(1234.5)}, "1.23E3"},
        {"%.3g", {dbl(0.00012345)}, "0.000123"},
        {"%5g|", {dbl(1.5)}, "  1.5|"},
        {"%n", {dbl(1234567.891)}, "1,234,567.89"},
        {"%.0n", {dbl(1234567.891)}, "1,234,568"},
        {"%m", {dbl(1234567.891)}, "$1,234,567.89"},
        {"%m", {dbl(-1234567.891)}, "($1,234,567.89)"},
        {"%.5m", {dbl(1.5)}, "$1.50000"},
        {"%.2m", {dbl(0)}, "$0.00"},
        {"%m", {curr(12345)}, "$1.23"},
        {"%.3f|%f", {curr(15), curr(-15)}, "0.002|0.00"},
        {"%g", {curr(-12345000)}, "-1234.5"},
        {"%f", {dbl(std::numeric_limits<double>::infinity())}, "INF"},
    });

    // The decimal separator applies to %e as well, but currencyDecimals only to %m: 2.25 is cut to
    // one decimal there while %n keeps two.
    FormatSettings fs;
    fs.decimalSeparator = u',';
    fs.thousandSeparator = u'.';
    fs.currencyDecimals = 1;
    expectAll({
        {"%n|%.2f|%m|%e", {dbl(1234567.891), dbl(0.125), dbl(2.25), dbl(1.5)},
         "1.234.567,89|0,13|$2,3|1,50000000000000E+000"},
    }, fs);
}

TEST(RtlFormat, IncompatibleArgumentsAndBadDirectives)
{
    // The %1 is a place marker for QString::arg, not a directive of Format.
    const char* invalid = "Format '%1' invalid or incompatible with argument";
    // Kinds are not converted into each other: %f refuses an integer and %d a double. A format
    // that ends before its directive letter, such as "abc%" or "%5", gives the same error, and so
    // does a star that meets a string.
    const struct { const char* format; std::vector<FormatArg> args; } bad[] = {
        {"%d", {str("x")}},
        {"%s", {i32(1)}},
        {"%f", {i32(1)}},
        {"%d", {dbl(1)}},
        {"%d", {FormatArg::fromBool(true)}},
        {"%s", {FormatArg::fromBool(true)}},
        {"%x", {curr(1)}},
        {"%p", {i64(1)}},
        {"%z", {i32(1)}},
        {"abc%", {i32(1)}},
        {"%5", {i32(1)}},
        {"%*d", {str("5"), i32(1)}},
    };
    for (const auto& c : bad) {
        const QString f = QString::fromUtf8(c.format);
        try {
            Format(f, c.args);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << c.format << " did not fail";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(invalid).arg(f)) << c.format;
        }
    }
    // The message names the format string, at most 31 characters of it.
    EXPECT_EQ(errorOf("Customer %s has %d orders in total, %s", {str("a"), str("b")}),
              QStringLiteral("Format 'Customer %s has %d orders in to' invalid or incompatible with argument"));
}

TEST(RtlFormat, MissingArguments)
{
    EXPECT_EQ(errorOf("%d %d", {i32(1)}), QStringLiteral("No argument for format '%d %d'"));
    EXPECT_EQ(errorOf("%3:d", {i32(1)}), QStringLiteral("No argument for format '%3:d'"));
    // The star takes the 5 as the width, which leaves no value for the directive itself.
    EXPECT_EQ(errorOf("%*d", {i32(5)}), QStringLiteral("No argument for format '%*d'"));
    EXPECT_EQ(errorOf("%s", {}), QStringLiteral("No argument for format '%s'"));
}
