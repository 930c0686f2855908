// Number texts: expected values agree with Free Pascal's SysUtils where it
// and Delphi agree; rows marked "Delphi" are where Free Pascal differs.
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/floattext.h"
#include "rtl_test_print.h"
#include <QLocale>
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <random>
#include <limits>

using namespace rtl;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Swaps the two separators of the default settings, so a call that ignores the settings passed to
// it shows at once: 1234567.891 must come out as 1.234.567,89 and not 1,234,567.89. The fields
// left alone keep the defaults.
FormatSettings germanLike()
{
    FormatSettings fs;
    fs.decimalSeparator = u',';
    fs.thousandSeparator = u'.';
    fs.currencyString = QStringLiteral("€");
    fs.currencyFormat = 3;   // "1 €"
    fs.negCurrFormat = 8;    // "-1 €"
    return fs;
}

} // namespace

TEST(RtlNumbers, FloatToStrIsGeneralWith15Digits)
{
    // The value is rounded to 15 significant digits and trailing zeros are dropped, so 0.1 + 0.2,
    // which is 0.30000000000000004, reads 0.3. Plain notation holds up to 15 integer digits and
    // down to 0.0001. 1e15 has 16 digits and turns to 1E15, and 9999999999999999 first rounds up
    // to 1E16. The sign of a negative zero is not shown.
    const struct { double v; const char* text; } cases[] = {
        {0.3, "0.3"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {9999999999999999.0, "1E16"},
        {1e14, "100000000000000"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},            // Delphi
        {0.000123456, "0.000123456"},
        {12345.678, "12345.678"},
        {100, "100"},
        {-1.5, "-1.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {std::nan(""), "NAN"},
        {kInf, "INF"},
        {-kInf, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.v), QString::fromUtf8(c.text)) << c.v;
    EXPECT_EQ(FloatToStr(-1234.5, germanLike()), QStringLiteral("-1234,5"));
}

// Short decimal texts are written and read at once (ShortDecimalText,
// TryDecimalToFloat): the same texts and numbers as the general writing
// (15 significant digits) and the full reading give, over numbers of few
// decimals, numbers near the edges of the short form, and any others,
// with both separators.
TEST(RtlNumbers, ShortDecimalsAreWrittenAndReadAsTheGeneralWay)
{
    // The fixed seed makes repeated runs of one build draw the same numbers, so a failure can be
    // repeated.
    std::mt19937_64 random(7);
    // Picked by hand around the limits: 0.00099999 lies just under 0.001, 1e15 - 0.5 needs 16
    // digits, and 4503599627370495.5 is the last double below 2^52, above which doubles have no
    // fraction.
    std::vector<double> values = {0.5,   -0.5,   0.001, -0.001, 0.00099999, 0.0015, 1e15 - 0.5, 999999999999999.9,
                                  99999999999999.9, 0.1 + 0.2, 1.0 / 3, 2.5e-3, 30.25, -7.125, 1e-300, 0.3,
                                  123456789.012345, 0.000123, 1.005, 2.675, 1e14 + 0.5, 4503599627370495.5};
    for (int i = 0; i < 40000; ++i) {
        const int k = int(random() % 16);
        const double scale = std::pow(10.0, k);
        // Lies between -10^15 and 10^15 - 1, so it has at most 16 digits.
        const int64_t n = int64_t(random() % 2000000000000000ull) - 1000000000000000;
        // The remainder by a random power of two, 2^0 to 2^53, varies the size of the number while
        // keeping its sign. With n = 12345, a shift of 10 and k = 2 it is 12345 % 1024 = 57, and
        // the value is 0.57.
        values.push_back(double(n % (int64_t(1) << (random() % 54))) / scale);
        // Random bits reach the whole range of doubles, including infinities, NaN and denormals,
        // which the short form has to refuse or write like the general one.
        values.push_back(std::bit_cast<double>(random()));
        // Eighths from -6250 to 6249.875 are exact in binary. Adding 0.1 to about half of them
        // gives neighbours that are not.
        values.push_back(double(int64_t(random() % 100000) - 50000) / 8 + (random() % 2 ? 0.1 : 0.0));
    }
    // Odd multiples of 2^-f whose decimals come near 15 digits.
    for (int f = 1; f <= 17; ++f) {
        // m / 2^f equals m * 5^f / 10^f, so its decimal digits are those of m * 5^f, and these
        // pass 15 digits where m passes 10^15 / 5^f. For f = 1 the bound is 2 * 10^14: m =
        // 199999999999999 gives 99999999999999.5 with 15 digits, and m = 200000000000001 gives
        // 100000000000000.5 with 16.
        const int64_t bound = int64_t(1e15 / std::pow(5.0, f));
        // Even values of m are skipped because they reduce to a smaller f: 6 / 2^3 is 3 / 2^2.
        for (int64_t m = std::max<int64_t>(bound - 3, 1); m <= bound + 3; ++m)
            if (m % 2) {
                // ldexp changes the exponent alone, so the value is exactly m / 2^f with no
                // rounding of its own.
                values.push_back(std::ldexp(double(m), -f));
                values.push_back(-std::ldexp(double(m), -f));
            }
        // Few significant digits but f decimals: 2^-10 is 0.0009765625, which probes the small end
        // as the loop above probes the long one.
        values.push_back(std::ldexp(1.0, -f));
        values.push_back(std::ldexp(3.0, -f));
    }
    FormatSettings dot;
    int written = 0, read = 0, dyadic = 0;
    for (const FormatSettings& fs : {dot, germanLike()}) {
        const char16_t sep = fs.decimalSeparator.unicode();
        for (const double v : values) {
            char16_t units[24];
            // n is the length of the text in units, or 0 where the number has no short form. The
            // text is built from pointer and length below, so nothing here relies on a terminating
            // zero.
            const int n = ShortDecimalText(v, sep, units);
            // Exact where its short text reads back as it.
            if (sep == u'.') {
                // (the test in line takes only numbers the full test takes)
                if (DyadicShortDecimal(v)) {
                    // The relation holds one way: the quick test may turn down a number that the
                    // full test accepts, but whatever it accepts the full test must accept too.
                    ++dyadic;
                    EXPECT_TRUE(ExactShortDecimal(v)) << v;
                }
                // True has to mean both that a short text exists and that strtod reads that text
                // back as the same double. 0.1 + 0.2 fails this, as 0.3 reads back as a different
                // double. strtod expects a point, which is why the check belongs to the pass with
                // the point.
                EXPECT_EQ(ExactShortDecimal(v),
                          n && std::strtod(QString(reinterpret_cast<const QChar*>(units), n).toLatin1().constData(),
                                           nullptr) == v)
                    << v;
            }
            if (n) {
                ++written;
                EXPECT_EQ(QString(reinterpret_cast<const QChar*>(units), n),
                          detail::floatToText(v, FloatFormat::General, 15, 0, fs))
                    << v;
            }
            // Read back: as the full reading reads the text (the separator
            // as a point, for strtod).
            const QString text = detail::floatToText(v, FloatFormat::General, 15, 0, fs);
            double fast = 0;
            // A refusal is allowed here and just leaves the number uncounted. What is accepted has
            // to match the full reading.
            if (TryDecimalToFloat(text, sep, fast)) {
                ++read;
                QString plain = text;
                plain.replace(QChar(sep), u'.');
                const double full = std::strtod(plain.toLatin1().constData(), nullptr);
                // Comparing bits rather than values also tells -0.0 from 0.0, which == treats as
                // equal.
                EXPECT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(full)) << qPrintable(text);
            }
        }
    }
    // Without these floors the loop would pass even if the short functions refused every number,
    // since a refusal is not a failure above. The first two counts add up both separators, the
    // dyadic one just the pass with the point.
    EXPECT_GT(written, 40000);
    EXPECT_GT(read, 40000);
    EXPECT_GT(dyadic, 10000);
    // Texts the short reading leaves to the full one.
    double d = 0;
    // Being refused does not make a text invalid: ".5", "1e5" and " 1.5" are numbers to the
    // general reading. The caller has to fall back on it when the answer is false.
    for (const char* t : {"", "-", ".5", "5.", "1..2", "1.2.3", " 1.5", "1.5 ", "1e5", "1.5e2", "0.1234567890123456",
                          "1,5", "$1F", "+"})
        EXPECT_FALSE(TryDecimalToFloat(QString::fromLatin1(t), u'.', d)) << t;
    // Texts an author types, of 15, 16 and 17 digits: read as the full
    // reading reads them, or left to it.
    for (const char* t : {"9999999999999.999", "99999999999999.99", "999999999999999", "123456789012.345",
                          "9007199254740993", "-900719925474099.3", "1234567890123.4567", "0.999999999999999",
                          "0.9999999999999999", "4503599627370495.5", "-9999999999999.999"}) {
        // Cleared for each text, so a call that returns true without storing a result cannot pass
        // on the number of the text before.
        d = 0;
        // 9007199254740993 is 2^53 + 1, which no double holds. strtod gives 9007199254740992, and
        // a short reading that takes the text has to round the same way.
        if (TryDecimalToFloat(QString::fromLatin1(t), u'.', d))
            EXPECT_EQ(std::bit_cast<uint64_t>(d), std::bit_cast<uint64_t>(std::strtod(t, nullptr))) << t;
    }
    ASSERT_TRUE(TryDecimalToFloat(QStringLiteral("-0.0"), u'.', d));
    // -0.0 == 0.0 is true, so the sign has to be asked for by itself.
    EXPECT_TRUE(std::signbit(d));
    ASSERT_TRUE(TryDecimalToFloat(QStringLiteral("+2,25"), u',', d));
    EXPECT_EQ(d, 2.25);
}

TEST(RtlNumbers, FloatToStrFFormats)
{
    using FF = FloatFormat;
    // prec counts significant digits. digits means decimals for Fixed, Number and Currency, and
    // the least number of exponent digits for Exponent and General, where 5 still gives four:
    // E+0005. Exact halves go away from zero, so 0.125 becomes 0.13 and 2.5 becomes 3, judged on
    // the stored double. A value that rounds to zero loses its minus. 123.456 has three integer
    // digits, so General with a precision of 2 switches to 1.2E2.
    const struct { double v; FF f; int prec; int digits; const char* text; } cases[] = {
        {1000, FF::Exponent, 15, 3, "1.00000000000000E+003"},
        {1000, FF::Exponent, 4, 0, "1.000E+3"},
        {1e5, FF::Exponent, 15, 5, "1.00000000000000E+0005"},   // Delphi: 15 digits
        {-0.00012345, FF::Exponent, 3, 2, "-1.23E-04"},
        {0, FF::Exponent, 15, 3, "0.00000000000000E+000"},
        {1234567.891, FF::Number, 15, 2, "1,234,567.89"},
        {1234567.891, FF::Fixed, 15, 2, "1234567.89"},
        {0.125, FF::Fixed, 15, 2, "0.13"},
        {2.675, FF::Fixed, 15, 2, "2.67"},     // the double is 2.67499999...
        {0.5, FF::Fixed, 15, 0, "1"},
        {2.5, FF::Fixed, 15, 0, "3"},
        {-0.001, FF::Fixed, 15, 2, "0.00"},
        {0, FF::Fixed, 15, 3, "0.000"},
        {999.999, FF::Fixed, 15, 2, "1000.00"},
        // More integer digits than the precision: general format (Delphi).
        {1e15, FF::Fixed, 15, 2, "1E15"},
        {1e20, FF::Fixed, 15, 0, "1E20"},
        {1e16, FF::Number, 15, 0, "1E16"},
        {123.456, FF::General, 2, 0, "1.2E2"},
        {123.456, FF::General, 3, 0, "123"},
        {123.456, FF::General, 1, 0, "1.2E2"},   // precision is at least 2
        {1e-20, FF::General, 15, 3, "1E-020"},   // Digits pads the exponent
        {0, FF::General, 15, 3, "0"},
        {1234567.891, FF::Currency, 15, 2, "$1,234,567.89"},
        {-1234567.891, FF::Currency, 15, 2, "($1,234,567.89)"},
        {kInf, FF::Fixed, 15, 2, "INF"},
    };
    // Several values occur under more than one format, so the message carries the format number as
    // well.
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.v, c.f, c.prec, c.digits), QString::fromUtf8(c.text))
            << c.v << " format " << int(c.f);

    const FormatSettings de = germanLike();
    EXPECT_EQ(FloatToStrF(1234567.891, FF::Number, 15, 2, de), QStringLiteral("1.234.567,89"));
    // The currency formats 3 and 8 from germanLike put the symbol last after a space, and the two
    // decimals asked for pad 1234.5 to 1.234,50.
    EXPECT_EQ(FloatToStrF(1234.5, FF::Currency, 15, 2, de), QStringLiteral("1.234,50 €"));
    EXPECT_EQ(FloatToStrF(-1234.5, FF::Currency, 15, 2, de), QStringLiteral("-1.234,50 €"));
}

TEST(RtlNumbers, CurrencyFormatsPlaceSignAndSymbol)
{
    FormatSettings fs;
    // The position in the array is the value of negCurrFormat, so the order must not change. Entry
    // 8, "-1.50 $", is the form germanLike uses.
    const char* negative[16] = {"($1.50)", "-$1.50", "$-1.50", "$1.50-", "(1.50$)", "-1.50$",
                                "1.50-$", "1.50$-", "-1.50 $", "-$ 1.50", "1.50 $-", "$ 1.50-",
                                "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
    for (int i = 0; i < 16; ++i) {
        fs.negCurrFormat = quint8(i);
        EXPECT_EQ(FloatToStrF(-1.5, FloatFormat::Currency, 15, 2, fs), QString::fromLatin1(negative[i])) << i;
    }
    // Indexed by currencyFormat in the same way, with its own numbering: 3 here is the form with
    // the symbol last after a space.
    const char* positive[4] = {"$1.50", "1.50$", "$ 1.50", "1.50 $"};
    for (int i = 0; i < 4; ++i) {
        fs.currencyFormat = quint8(i);
        EXPECT_EQ(FloatToStrF(1.5, FloatFormat::Currency, 15, 2, fs), QString::fromLatin1(positive[i])) << i;
    }
}

// A locale's own currency replaces the en-US one: symbol, decimals and
// where symbol and sign stand.
TEST(RtlNumbers, CurrencyOfALocale)
{
    struct Row {
        const char* locale;
        const char* positive;
        const char* negative;
    };
    // The yen has no decimals, so 1234.5 is rounded to 1,235 on both sides of zero. The Swedish
    // group mark is a no-break space, written as an escape because it looks like a plain one. The
    // Hebrew texts carry no direction marks and the Swedish one a plain hyphen, whatever the
    // locale itself supplies.
    const Row rows[] = {
        {"C", "$1,234.50", "($1,234.50)"},
        {"en_US", "$1,234.50", "($1,234.50)"},
        {"de_DE", "1.234,50 \u20ac", "-1.234,50 \u20ac"},
        {"pt_BR", "R$ 1.234,50", "R$ -1.234,50"},
        {"ja_JP", "\uffe51,235", "(\uffe51,235)"},
        {"he_IL", "1,234.50 \u20aa", "-1,234.50 \u20aa"},   // the locale marks the direction
        {"sv_SE", "1\u00a0234,50 kr", "-1\u00a0234,50 kr"},  // the locale's minus is no "-"
    };
    for (const Row& r : rows) {
        const FormatSettings fs = settingsFromLocale(QLocale(QString::fromLatin1(r.locale)));
        // The decimals are handed over as an argument taken from the same settings. A fixed 2 here
        // would give the yen decimals it does not have.
        EXPECT_EQ(FloatToStrF(1234.5, FloatFormat::Currency, 18, fs.currencyDecimals, fs), QString::fromUtf8(r.positive))
            << r.locale;
        EXPECT_EQ(FloatToStrF(-1234.5, FloatFormat::Currency, 18, fs.currencyDecimals, fs),
                  QString::fromUtf8(r.negative))
            << r.locale;
    }
}

TEST(RtlNumbers, FormatFloatPictures)
{
    // 0 forces a digit and # shows one just where the number has it, so "#" of 0 is empty. A comma
    // anywhere turns grouping on: "0.00,0" writes 1,234.500. Surplus integer digits go in at the
    // first placeholder, so "x0x0x" of 123 is x12x3x. Halves go away from zero but on the stored
    // double: 0.125 gives 0.13, while 0.15 is stored slightly low and gives 0.1.
    const struct { const char* pic; double v; const char* text; } cases[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -0.5, "-0.50"},
        {"#,##0", -1234567, "-1,234,567"},
        {"0,000", 12, "0,012"},
        {"0.00,0", 1234.5, "1,234.500"},
        {"0", -2.5, "-3"},
        {"0", 2.5, "3"},
        {"0", 0.4, "0"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 2.675, "2.67"},
        {"0.00", 1.005, "1.00"},
        {"0.0", 0.05, "0.1"},
        {"0.0", 0.15, "0.1"},
        {"0.0", 999.96, "1000.0"},
        {"0.00", -0.001, "-0.00"},          // sign of the value, as Delphi
        {"000", 5, "005"},
        {"00000", 123, "00123"},
        {"#", 0, ""},
        {"#", 0.6, "1"},
        {"#.##", 0.5, ".5"},
        {".00", 12.5, "12.50"},
        {"0.", 5, "5"},
        {"0.##", 1.5, "1.5"},
        {"0.#0", 1.2, "1.20"},
        {"##0.0#", 12.345, "12.35"},
        {"#0.0#", 0, "0.0"},
        {"x0x0x", 123, "x12x3x"},
        {"0x0x0", 1, "0x0x1"},
        {"0.x0", 1.25, "1x.3"},
        {"0.0.0", 1.25, "1.25"},
        {"\"x\"0'y'", 5, "x5y"},
        {"x0", -5, "-x5"},
        {"0.00%", 0.5, "0.50%"},
        {"'#'0\"0\"", 7, "#70"},
        {"\"ab", 1, "ab"},
        {"abc", -1.5, "-abc"},
        {"", 1.5, "1.5"},
        {"0E", 5, "5E"},
        // Scientific.
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"00.00E+00", 1234.5, "12.35E+02"},
        {"#.##E-00", 1234.5, "1.23E03"},
        {"0.0E+0", 0.000123, "1.2E-4"},
        {"0.0E-0", 0.000123, "1.2E-4"},
        {"0.00e+000", -1234.5, "-1.23e+003"},
        {"0.00E+00", 9.999, "1.00E+01"},
        {"#0.0E+0", 12345, "12.3E+3"},
        {"0E+0", 0, "0E+0"},
        {"0E+00000", 1.5, "2E+0000"},
        // Sections: positive;negative;zero, empty sections fall back to the first.
        {"0.0;(0.0);zero", -1.25, "(1.3)"},
        {"0.0;(0.0);zero", 0, "zero"},
        {"0.0;(0.0);zero", 0.01, "0.0"},
        {"0.0;(0.0);zero", -0.0, "zero"},
        {"0.0;(0.0)", 0, "0.0"},
        {"0.0;;zero", -1.25, "-1.3"},        // Delphi
        {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
        {"0;'a;b'", -1, "a;b"},
        // Beyond 18 integer digits the general format takes over.
        {"0.0", 1e20, "1E20"},
        {"#,##0", -1e20, "-1E20"},
        {"0", 5e16, "50000000000000000"},
        {"0.000", 123456789012.3456, "123456789012.346"},
        {"0", std::nan(""), "NAN"},
        {"0", -kInf, "-INF"},
    };
    // The section is chosen from the value before rounding: 0.01 uses the positive one and prints
    // 0.0, not zero. A negative section brings its own sign marks, so -1.25 prints (1.3) without a
    // minus. Where that section is empty the first one is used and the minus returns: -1.3.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pic), c.v), QString::fromUtf8(c.text))
            << c.pic << " of " << c.v;

    // Comma and point in the picture are fixed marks for grouping and decimals. The characters
    // written come from the settings.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.891, germanLike()),
              QStringLiteral("1.234.567,89"));
}

TEST(RtlNumbers, CurrToStrShowsUpToFourDecimals)
{
    // The integer is the amount times 10000, so 12345 is 1.2345, and trailing zeros are dropped.
    // The two limits check that no digit is lost on the way. The lowest one has no positive
    // counterpart in 64 bits, so it cannot simply be negated.
    const struct { int64_t scaled; const char* text; } cases[] = {
        {0, "0"},
        {10000, "1"},
        {12345, "1.2345"},
        {-5000, "-0.5"},
        {1, "0.0001"},
        {std::numeric_limits<int64_t>::max(), "922337203685477.5807"},
        {std::numeric_limits<int64_t>::min(), "-922337203685477.5808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrToStr(c.scaled), QString::fromLatin1(c.text)) << c.scaled;
    EXPECT_EQ(CurrToStr(-12345, germanLike()), QStringLiteral("-1,2345"));
}

TEST(RtlNumbers, IntegerTexts)
{
    // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(UIntToStr(18446744073709551615ULL), QStringLiteral("18446744073709551615"));
    EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
    // The second argument is a least width and does not cut: a negative number shows its full
    // two's complement, eight digits here and sixteen for the 64-bit form.
    EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(IntToHex(0xABC, 0), QStringLiteral("ABC"));
    EXPECT_EQ(IntToHex64(-1, 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(IntToHex64(0x1234, 8), QStringLiteral("00001234"));
}

TEST(RtlNumbers, StrToIntFollowsVal)
{
    // Leading spaces are skipped, but trailing ones and tabs are refused. A sign stands before the
    // hex prefix, so -$10 is -16 and $-1 is refused. Hex digits may fill all 32 bits, which makes
    // $FFFFFFFF -1, while the decimal 2147483648 is out of range.
    const struct { const char* text; bool ok; int32_t value; } cases[] = {
        {"12", true, 12},
        {"  12", true, 12},
        {"+5", true, 5},
        {"-5", true, -5},
        {"007", true, 7},
        {"$FF", true, 255},
        {"0x1f", true, 31},
        {"0X1F", true, 31},
        {"x1f", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},            // Delphi rejects the overflow
        {"-2147483649", false, 0},
        {"$100000000", false, 0},
        {"12 ", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"- 5", false, 0},
        {"+-5", false, 0},
        {"$-1", false, 0},
        {"\t5", false, 0},
    };
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
        // What v holds after a refusal is left open. The 0 in those entries is filler.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(StrToIntDef(QStringLiteral("x"), 42), 42);
    EXPECT_EQ(StrToInt(QStringLiteral(" -17")), -17);
    EXPECT_EQ(errorOf([] { StrToInt(QStringLiteral("12abc")); }),
              QStringLiteral("'12abc' is not a valid integer value"));
}

TEST(RtlNumbers, StrToInt64Range)
{
    // The same rules with 64 bits: sixteen F digits are -1, and a 1 followed by sixteen zeros
    // needs a 65th bit and is refused.
    const struct { const char* text; bool ok; int64_t value; } cases[] = {
        {"9223372036854775807", true, 9223372036854775807LL},
        {"-9223372036854775808", true, -9223372036854775807LL - 1},
        {"9223372036854775808", false, 0},
        {"$FFFFFFFFFFFFFFFF", true, -1},
        {"$8000000000000000", true, -9223372036854775807LL - 1},
        {"$10000000000000000", false, 0},
        {"9000000000", true, 9000000000LL},
    };
    for (const auto& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(TryStrToInt64(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775808"), -1), -1);
    EXPECT_EQ(errorOf([] { StrToInt64(QStringLiteral("")); }),
              QStringLiteral("'' is not a valid integer value"));
}

TEST(RtlNumbers, StrToFloatUsesTheDecimalSeparator)
{
    // Spaces are allowed at both ends, unlike in integers. Too small a number becomes 0 and counts
    // as read, while 1e400 is refused. Group marks are not accepted. The texts of digits alone go
    // past 15 digits, and 12345678901234567890 is above the signed 64-bit limit, so summing it up
    // in an int64_t would overflow.
    const struct { const char* text; bool ok; double value; } cases[] = {
        {" 1.5 ", true, 1.5},
        {"+1", true, 1},
        {"1.", true, 1},
        {".5", true, 0.5},
        {"-1.5e-3", true, -0.0015},
        {"1E+05", true, 1e5},
        {"0.1", true, 0.1},
        {"1e-400", true, 0},
        {"1,5", false, 0},
        {"1,000", false, 0},
        {".", false, 0},
        {"", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"1e400", false, 0},
        {"1 .5", false, 0},
        {"- 1", false, 0},
        {"0x10", false, 0},
        {"$10", false, 0},
        {"1.5.2", false, 0},
        {"1d5", false, 0},
        {"INF", false, 0},
        // a sign and digits alone
        {"40", true, 40},
        {"007", true, 7},
        {"+7", true, 7},
        {"-12", true, -12},
        {"123456789012345", true, 123456789012345.0},
        {"-999999999999999", true, -999999999999999.0},
        {"1234567890123456", true, 1234567890123456.0},
        {"12345678901234567890", true, 12345678901234567890.0},
        {"-", false, 0},
        {"+", false, 0},
        {"--1", false, 0},
        {"12a", false, 0},
    };
    for (const auto& c : cases) {
        // No entry expects -99, so a call that reports success without storing a result is caught.
        double v = -99;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    double zero = 1;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("-0"), zero));
    EXPECT_TRUE(zero == 0 && std::signbit(zero));
    const FormatSettings de = germanLike();
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("1,5"), v, de));
    EXPECT_EQ(v, 1.5);
    // With these settings the point is the group mark, and reading refuses it even where it is
    // placed correctly, as in 1.000,5.
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1.5"), v, de));
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1.000,5"), v, de));
    EXPECT_EQ(StrToFloatDef(QStringLiteral("abc"), 2.5), 2.5);
    EXPECT_EQ(errorOf([] { StrToFloat(QStringLiteral("1,5")); }),
              QStringLiteral("'1,5' is not a valid floating point value"));
}

TEST(RtlNumbers, StrToCurrIsExactToFourDecimals)
{
    // The result is the amount times 10000. Beyond four decimals halves go to the even neighbour:
    // 0.00005 is 0.5 units and gives 0, 0.00015 is 1.5 units and gives 2, and 0.000051 is above
    // the half and gives 1. The limits have 19 digits, more than a double can keep, so they do not
    // survive a detour through one.
    const struct { const char* text; bool ok; int64_t scaled; } cases[] = {
        {"1.2345", true, 12345},
        {"-0.5", true, -5000},
        {"0.1", true, 1000},
        {"1e2", true, 1000000},
        {"0.00005", true, 0},          // halves to even
        {"0.00015", true, 2},
        {"0.000051", true, 1},
        {"922337203685477.5807", true, 9223372036854775807LL},
        {"-922337203685477.5808", true, -9223372036854775807LL - 1},
        {"922337203685477.5808", false, 0},
        {"1e300", false, 0},
        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        int64_t v = -99;
        EXPECT_EQ(TryStrToCurr(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.scaled) << c.text;
        }
    }
    EXPECT_EQ(errorOf([] { StrToCurr(QStringLiteral("x")); }),
              QStringLiteral("'x' is not a valid floating point value"));
}

TEST(RtlNumbers, RoundHalvesToEvenAndTruncCutsTowardZero)
{
    // 4503599627370497 is 2^52 + 1, where doubles are 1 apart. Adding 0.5 and cutting would give
    // 4503599627370498, so this entry rules out that way of rounding. -2^63 is the lowest result
    // and has to pass.
    const struct { double v; int64_t round; int64_t trunc; } cases[] = {
        {2.5, 2, 2},
        {3.5, 4, 3},
        {-2.5, -2, -2},
        {-3.5, -4, -3},
        {2.4999999999999996, 2, 2},
        {-2.7, -3, -2},
        {0.5, 0, 0},
        {1.5, 2, 1},
        {-0.4, 0, 0},
        {4503599627370497.0, 4503599627370497LL, 4503599627370497LL},
        {-9223372036854775808.0, -9223372036854775807LL - 1, -9223372036854775807LL - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Round(c.v), c.round) << c.v;
        EXPECT_EQ(Trunc(c.v), c.trunc) << c.v;
    }
    // 9223372036854775808.0 is 2^63, one above the largest int64_t. Converting such values,
    // infinities or NaN directly is undefined in C++, so the range has to be tested before the
    // conversion.
    for (double bad : {std::nan(""), kInf, -kInf, 9223372036854775808.0, 1e300}) {
        EXPECT_THROW(Round(bad), EInvalidOp) << bad;
        EXPECT_THROW(Trunc(bad), EInvalidOp) << bad;
    }
}
