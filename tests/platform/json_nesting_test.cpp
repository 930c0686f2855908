// Reading a text under the nesting bound: what is refused, and why.
#include "common/qstring_print.h"
#include "platform/json/json_nesting.h"
#include <gtest/gtest.h>

// A number beyond what a double holds refuses the text; the reason names
// the member it stands in (an array's element by the array's member, after
// any objects read before it) and the number as written, cut when long.
// Syntax faults give no reason; a number too small for a double is zero.
TEST(JsonNesting, ANumberOutOfRangeIsToldByItsMember)
{
    const std::string digits(10000, '9');
    const struct {
        std::string text;
        QString why;  // "" with read: read; without: refused as no JSON
        bool read = false;
    } cases[] = {
        {R"({"a": 1e400})", "a: 1e400 is out of range"},
        {R"({"a": 1, "b": -1E+400})", "b: -1E+400 is out of range"},
        {R"({"a": {"b": [1, 2, 2e999]}})", "b: 2e999 is out of range"},
        {R"({"list": [{"x": 1}, [3], 1e400], "y": 2})", "list: 1e400 is out of range"},
        {R"({"a": {"x": 1}, "b": 1e400})", "b: 1e400 is out of range"},
        {R"([1e400])", "1e400 is out of range"},
        {"1e400", "1e400 is out of range"},
        {R"({"n": )" + digits + "}", "n: 99999999999999999999... (10000 digits) is out of range"},
        {R"({"n": -)" + digits + ".5e3}", "n: -9999999999999999999... (10002 digits) is out of range"},
        // up to 40 characters a number is shown whole
        {R"({"n": 123456789012345678901234567890123456e300})",
         "n: 123456789012345678901234567890123456e300 is out of range"},
        {R"({"n": 1234567890123456789012345678901234567e300})",
         "n: 12345678901234567890... (40 digits) is out of range"},
        {R"({"a": 1e400)", "a: 1e400 is out of range"},
        {R"({"a": 1e-400, "b": 1e308})", "", true},
        {R"({"a": x})", ""},
        {std::string(600, '[') + std::string(600, ']'), json::NestingTooDeepText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        bool tooDeep = false;
        QString why = QStringLiteral("unset");
        const auto value = json::ParseBounded(c.text.data(), c.text.data() + c.text.size(), &tooDeep, &why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(value.is_discarded(), !c.read);
        EXPECT_EQ(tooDeep, c.why == json::NestingTooDeepText());
    }
}
