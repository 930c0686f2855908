/*
 * Checks matching, replacing and splitting, first on Regex objects and then through the class
 * functions that TRegEx exposes by its runtime type information. The table tests turn a row's
 * UTF-8 text into QStrings and build a new Regex for it, so rows share no state. Failures arrive
 * as ERegularExpressionError by either route, both for a pattern that does not compile and for a
 * search that runs out of its limit.
 */
#include "platform/regex/regex.h"
#include "platform/regex/regex_record.h"
#include "platform/rtti/value.h"
#include <vector>
#include <gtest/gtest.h>
#include "rtl_test_print.h"

using regex::Regex;

// IsMatch searches the whole input rather than anchoring at its start. In "bbb" the pattern "a*"
// finds only empty matches, so the answer is false, while "bab" has a real "a" at index 1.
TEST(Regex, MatchOptions)
{
    struct Case {
        const char* input;
        const char* pattern;
        bool match;
    } cases[] = {
        {"bbb", "a*", false},  // the empty match does not count
        {"bab", "a*", true},
        {"ABC", "abc", false},
        {"ABC", "(?i)abc", true},
        {"x\ny", "^y", false},  // ^ and $ at the input's ends only
        {"x\ny", "x$", false},
        {"12345\n", "^\\d{5}$", false},  // no "$" before a final line break
        {"12345", "^\\d{5}$", true},
        {"x\r\ny", "x.y", false},
        {"\u00FCber", "^.{4}$", true},  // one character, not two bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(Regex(QString::fromUtf8(c.pattern)).IsMatch(QString::fromUtf8(c.input)), c.match)
            << c.input << " / " << c.pattern;
}

// A numbered reference takes the longest number that is a group of the pattern: "$12" is "l" with
// twelve groups, but group 1 followed by a plain "2" when there is only one. Text outside the
// match stays, which is why "ab" ends as "a2b".
TEST(Regex, ReplacementReferences)
{
    struct Case {
        const char* input;
        const char* pattern;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"2023-07-10", "(\\d+)-(\\d+)-(\\d+)", "$3.$2.$1", "10.07.2023"},
        {"a1b22", "\\d+", "[$&]", "a[1]b[22]"},
        {"ab", "(a)", "\\1\\1", "aab"},
        {"ab", "(a)", "$12", "a2b"},  // no group 12: group 1, then "2"
        {"abcdefghijkl", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "$12$1", "la"},
        {"key=val", "(?<k>\\w+)=(?<v>\\w+)", "${v}:${k}|\\g<k>|${2}", "val:key|key|val"},
        {"xay", "a", "[$`|$'|$_]", "x[x|y|xay]y"},
        {"ab", "(a)(b)?", "$+", "b"},
        {"hello world", "(\\w+) (\\w+)", "\\U1 \\L1 \\F2 \\I0", "HELLO hello World Hello World"},
        {"a", "a", "$$ \\$ \\\\", "$ $ \\"},
        {"a", "a", "$9|${x}|\\g<x>", "||"},  // missing groups insert nothing
        {"a", "a", "$ \\q {", "$ \\q {"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Regex(QString::fromUtf8(c.pattern)).Replace(QString::fromUtf8(c.input), QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.result))
            << c.input << " / " << c.pattern << " / " << c.replacement;
}

TEST(Regex, SplitPieces)
{
    // Joining with a bar makes empty pieces visible: "a,b,,c" shows its empty third piece as two
    // bars in a row.
    auto split = [](const char* input, const char* pattern) {
        return Regex(QString::fromUtf8(pattern)).Split(QString::fromUtf8(input)).join(u'|');
    };
    EXPECT_EQ(split("a,b,,c", ","), QStringLiteral("a|b||c"));
    EXPECT_EQ(split(",a,", ","), QStringLiteral("|a|"));
    // A group in the separator pattern keeps the captured text as a piece of its own; without the
    // group the digits are dropped.
    EXPECT_EQ(split("a1b2c", "(\\d)"), QStringLiteral("a|1|b|2|c"));
    EXPECT_EQ(split("a1b2c", "\\d"), QStringLiteral("a|b|c"));
    EXPECT_EQ(split("abc", "x"), QStringLiteral("abc"));
    // Tested on the list itself, because an empty list and a list of one empty string would both
    // join to "".
    EXPECT_TRUE(Regex(QStringLiteral(",")).Split(QString()).isEmpty());
}

TEST(Regex, Errors)
{
    try {
        // The pattern is compiled in the constructor, so the error comes before any matching. "(a"
        // has two characters, and offset 2 is its end, where the closing parenthesis is still
        // missing.
        Regex r(QStringLiteral("(a"));
        FAIL();
    } catch (const ERegularExpressionError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Error in regular expression at offset 2: ")))
            << e.message().toStdString();
    }
    // Catastrophic backtracking stops at the library's limit with an error,
    // never as "no match".
    QString input = QString(40, u'a') + u'!';
    // Both branches of (a|a) match the same letter, so 40 letters can be read in 2^40 ways, and
    // the final "!" makes them fail.
    EXPECT_THROW(Regex(QStringLiteral("^(a|a)*$")).IsMatch(input), ERegularExpressionError);
    // A lone surrogate in the input is no crash.
    QString odd = QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y");
    EXPECT_TRUE(Regex(QStringLiteral("y")).IsMatch(odd));
}

// The record type TRegEx: its type information carries the layer's three
// operations as class functions.
TEST(Regex, TheRecordTypeCallsTheLayer)
{
    const rtti::RecordType* type = TRegEx::StaticType();
    EXPECT_EQ(type->name(), QStringLiteral("TRegEx"));
    // The arguments go in the order input, then pattern. A class function has no record to work
    // on, hence the nullptr in the calls.
    std::vector<rtti::Value> match{rtti::Value(QStringLiteral("ZIP 12345")), rtti::Value(QStringLiteral("\\d{5}"))};
    EXPECT_TRUE(type->findMethod("IsMatch")->isStatic());
    EXPECT_TRUE(type->findMethod("IsMatch")->invokeRecord(nullptr, match).as<bool>());
    std::vector<rtti::Value> replace{rtti::Value(QStringLiteral("a-b-c")), rtti::Value(QStringLiteral("-")),
                                     rtti::Value(QStringLiteral("+"))};
    EXPECT_EQ(type->findMethod("Replace")->invokeRecord(nullptr, replace).as<QString>(), QStringLiteral("a+b+c"));
    std::vector<rtti::Value> split{rtti::Value(QStringLiteral("a,b")), rtti::Value(QStringLiteral(","))};
    EXPECT_EQ(type->findMethod("Split")->invokeRecord(nullptr, split).as<QStringList>(), QStringList({"a", "b"}));
    // The error must pass through the reflected call with its type unchanged, so that callers can
    // catch it as they do for a direct one.
    std::vector<rtti::Value> bad{rtti::Value(QStringLiteral("x")), rtti::Value(QStringLiteral("("))};
    EXPECT_THROW(type->findMethod("IsMatch")->invokeRecord(nullptr, bad), ERegularExpressionError);
}
