/*
 * Checks the matching of a text against a filter expression, the date parsing behind it, and small
 * helpers that scan a line. An expression is a wildcard pattern or a comparison, and comparisons
 * can be joined. A comparison reads both sides as numbers or dates where the format settings allow
 * it and otherwise compares them as strings. Many inputs are picked so that the wrong kind of
 * comparison would give the opposite result.
 */
#include "editor/model/textmatch.h"

#include "common/qstring_print.h"

#include <gtest/gtest.h>

using namespace editor;

TEST(MatchExpression, Table)
{
    rtl::FormatSettings fs;  // en-US: "." decimal, "," thousands, M/d/yyyy
    // ">10" against "9" is false only when compared as numbers, since the string "9" sorts after
    // "10". "&" needs both sides to hold and "^" is satisfied by one: for ">5 ^ <0", 7 passes the
    // first, -3 the second, and 2 neither. A "*" may stand for nothing, while "?" needs exactly
    // one character, so "a?c" rejects "ac".
    struct Case { const char* expr; const char* text; bool result; } cases[] = {
        {">10", "12", true},        {">10", "9", false},       {">=10", "10", true},
        {">10", "10", false},       {"<=10", "10", true},      {"<10", "11", false},
        {">5&<10", "7", true},      {">5&<10", "12", false},
        {">5 ^ <0", "7", true},     {">5 ^ <0", "-3", true},   {">5 ^ <0", "2", false},
        {">b", "c", true},          {">b", "a", false},
        {">1,000.5", "1000.6", true},
        {">1/2/2020", "3/15/2020", true}, {">1/2/2020", "1/1/2020", false},
        {"a*z", "abcz", true},      {"a*z", "az", true},       {"a*z", "a", false},
        {"a?c", "abc", true},       {"a?c", "ac", false},      {"*", "", true},
        {"**", "x", true},          {"\"ab\"", "ab", true},
        {"!abc", "abd", true},      {"!abc", "abc", false},    {"ab!c", "xyz", false},
        {"ABC", "abc", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchExpression(QLatin1String(c.expr), QLatin1String(c.text), false, fs), c.result)
            << c.expr << " / " << c.text;
    EXPECT_FALSE(MatchExpression(QStringLiteral("ABC"), QStringLiteral("abc"), true, fs));
}

TEST(MatchExpression, SeparatorsAndDatesFromTheFormatSettings)
{
    rtl::FormatSettings de;
    de.decimalSeparator = u',';
    de.thousandSeparator = u'.';
    de.dateSeparator = u'.';
    de.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    EXPECT_TRUE(MatchExpression(QStringLiteral(">01.02.2020"), QStringLiteral("15.03.2020"), false, de));
    // As strings "15.01.2020" would be the greater one, so the false result proves that the two
    // are compared as dates.
    EXPECT_FALSE(MatchExpression(QStringLiteral(">01.02.2020"), QStringLiteral("15.01.2020"), false, de));
    // Not a date: the two compare as strings ("3" > "0").
    EXPECT_TRUE(MatchExpression(QStringLiteral(">01.02.2020"), QStringLiteral("31.02.2020"), false, de));
    // With "/" between the parts of a date, the dots in the next expressions can only separate
    // thousands. 999 then fails against 1000.5, although the string "999" sorts after "1.000,5".
    de.dateSeparator = u'/';
    EXPECT_TRUE(MatchExpression(QStringLiteral(">1.000,5"), QStringLiteral("1000,6"), false, de));
    EXPECT_FALSE(MatchExpression(QStringLiteral(">1.000,5"), QStringLiteral("999"), false, de));
    EXPECT_EQ(NormalizeNumber(QStringLiteral("1.234,5"), de), QStringLiteral("1234.5"));
}

TEST(MatchExpression, ManyStarsStayPolynomial)
{
    // Backtracking over every split would take 40 choose 20 steps here.
    const QString expr = QString(QStringLiteral("a*")).repeated(20) + QStringLiteral("b");
    // The twenty "a" of the pattern leave 60 of the 80 characters to the stars. Without a "b" at
    // the end each way of sharing them out fails, which is the costly case; the second check adds
    // the "b" and matches.
    const QString text = QString(80, u'a');
    EXPECT_FALSE(MatchPattern(expr, text));
    EXPECT_TRUE(MatchPattern(expr, text + u'b'));
}

TEST(ParseDateTime, Fields)
{
    rtl::FormatSettings fs;
    fs.dateSeparator = u'.';
    fs.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    // Fields must exist in the calendar and on the clock: 31 February, month 13, hour 24 and
    // minute 60 are refused. An hour needs its minutes, and the date needs its year.
    struct Case { const char* text; bool ok; } cases[] = {
        {"15.03.2020", true}, {"15.03.2020 10:30", true}, {"15.03.2020 10:30:15", true},
        {"31.02.2020", false}, {"15.13.2020", false}, {"15.03.2020 24:00", false},
        {"15.03.2020 10", false}, {"15.03.2020 10:60", false}, {"15.03", false}, {"x.03.2020", false},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(ParseDateTime(QLatin1String(c.text), v, fs), c.ok) << c.text;
    }
    double a = 0, b = 0;
    ASSERT_TRUE(ParseDateTime(QStringLiteral("01.01.2000 12:00"), a, fs));
    ASSERT_TRUE(ParseDateTime(QStringLiteral("01.01.2000"), b, fs));
    // The unit is one day, so twelve hours make 0.5.
    EXPECT_DOUBLE_EQ(a - b, 0.5);
}

TEST(LineScanFunctions, Searches)
{
    int pos = -1, raw = -1;
    // The return value and raw give the first hit, here inside "this" at 3. pos is set only when
    // that hit stands alone as a word and is 0 otherwise; the separate "is" at 6 is not reported.
    EXPECT_EQ(FindWordPos(QStringLiteral("is"), QStringLiteral("this is"), false, true, pos, raw), 3);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(raw, 3);
    EXPECT_EQ(FindWordPos(QStringLiteral("is"), QStringLiteral("is,"), false, true, pos, raw), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(FindWordPos(QStringLiteral("IS"), QStringLiteral("x is"), false, false, pos, raw), 3);
    EXPECT_EQ(FindWordPos(QStringLiteral("IS"), QStringLiteral("x is"), true, false, pos, raw), 0);

    EXPECT_EQ(PosOfAny(QStringLiteral("//,{"), QStringLiteral("x := 1; { note }")), 9);
    // The order of the list decides, not the place in the line: "//" stands at 3, but "{" is
    // listed first and is found at 6.
    EXPECT_EQ(PosOfAny(QStringLiteral("{,//"), QStringLiteral("a // {")), 6);
    // Empty items are skipped, and the comma is just the separator of the list, so the one in
    // "a,b" is not found.
    EXPECT_EQ(PosOfAny(QStringLiteral(",,"), QStringLiteral("a,b")), 0);
    EXPECT_EQ(PosOfAny(QStringLiteral("//"), QStringLiteral("a//")), 2);
    int p = -1;
    EXPECT_EQ(PosInto(QStringLiteral("b"), QStringLiteral("ab"), p), 2);
    EXPECT_EQ(p, 2);

    // Only spaces are cut from the end; the tab stops the trimming and stays.
    EXPECT_EQ(TrimTrailingBlanks(QStringLiteral("a \t  ")), QStringLiteral("a \t"));
    for (QChar c : QStringLiteral("\t\r !,.:;=?"))
        EXPECT_TRUE(IsScanDelimiter(c));
    EXPECT_FALSE(IsScanDelimiter(u'_'));

    // The level stops at 0, so a surplus closing delimiter cannot make it negative.
    int level = 1;
    DecCommentLevel(level);
    DecCommentLevel(level);
    EXPECT_EQ(level, 0);

    // Rows are compared before columns. On the same row 5 and 2 are swapped, while a start on row
    // 3 stays ahead of an end on row 4 even though its column is larger.
    int x1 = 5, y1 = 3, x2 = 2, y2 = 3;
    OrderPositions(x1, y1, x2, y2);
    EXPECT_EQ(x1, 2);
    x1 = 5, y1 = 3, x2 = 2, y2 = 4;
    OrderPositions(x1, y1, x2, y2);
    EXPECT_EQ(x1, 5);
}
