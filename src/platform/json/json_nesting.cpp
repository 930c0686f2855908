/*
 * Parses JSON through nlohmann's SAX interface, so that a text can be refused at the very bracket
 * that nests too deep. ParseBounded runs the parse with a BoundedBuilder, which forwards the
 * events to the library's DOM builder and keeps a depth count and a stack of member names beside
 * it. After a refusal its tooDeep or overflow supplies the reason text. NestingDepth is a separate
 * scan that shares only the notion of depth.
 */
#include "platform/json/json_nesting.h"
#include <algorithm>
#include <string>
#include <vector>

namespace json {

namespace {

using J = nlohmann::ordered_json;

// The parser's own value builder, stopped at the first array or object
// past the bound. It keeps the name of the member being read, so that a
// number out of range can be told by it.
struct BoundedBuilder : nlohmann::json_sax<J> {
    // False turns off the DOM builder's own throwing, so an error comes back as a false result and
    // is_errored() instead of an exception.
    explicit BoundedBuilder(J& result) : dom(result, false) {}

    bool null() override { return dom.null(); }
    bool boolean(bool v) override { return dom.boolean(v); }
    bool number_integer(number_integer_t v) override { return dom.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) override { return dom.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) override { return dom.number_float(v, s); }
    bool string(string_t& v) override { return dom.string(v); }
    bool binary(binary_t& v) override { return dom.binary(v); }
    bool start_object(std::size_t n) override
    {
        // Checked before the DOM builder sees the event, so the container past the bound is never
        // created.
        if (!open())
            return false;
        // An empty name until the first key arrives; key() then overwrites it for each member in
        // turn.
        names.emplace_back();
        return dom.start_object(n);
    }
    bool key(string_t& v) override
    {
        names.back() = v;
        return dom.key(v);
    }
    bool end_object() override
    {
        --depth;
        names.pop_back();
        return dom.end_object();
    }
    bool start_array(std::size_t n) override
    {
        if (!open())
            return false;
        // an element is told by the array's member
        names.push_back(names.empty() ? std::string() : names.back());
        return dom.start_array(n);
    }
    bool end_array() override
    {
        --depth;
        names.pop_back();
        return dom.end_array();
    }
    bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) override
    {
        // 406: a number beyond the range of a double
        if (e.id == 406)
            overflow = NumberOutOfRangeText(
                QString::fromStdString(names.empty() ? std::string() : names.back()), token);
        return dom.parse_error(at, token, e);
    }

    // Counts the container being opened: level 512 passes, level 513 sets tooDeep and the false
    // return stops the parser.
    bool open()
    {
        if (++depth <= MaxNesting)
            return true;
        tooDeep = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<J> dom;
    int depth = 0;
    bool tooDeep = false;
    std::vector<std::string> names;  // per open object or array
    QString overflow;
};

} // namespace

QString NestingTooDeepText() { return QStringLiteral("JSON nesting deeper than %1 levels").arg(MaxNesting); }

QString ShortNumberText(const std::string& number)
{
    constexpr std::size_t kWhole = 40, kShown = 20;
    if (number.size() <= kWhole)
        return QString::fromStdString(number);
    QString text = QString::fromStdString(number.substr(0, kShown));
    {
        // Only digits are counted, not a sign, point or exponent: a minus and 400 digits show the
        // minus, 19 digits and "(400 digits)".
        const auto digits = std::count_if(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        text += QStringLiteral("... (%1 digits)").arg(digits);
    }
    return text;
}

QString NumberOutOfRangeText(const QString& member, const std::string& number)
{
    const QString text = ShortNumberText(number) + QStringLiteral(" is out of range");
    return member.isEmpty() ? text : member + QStringLiteral(": ") + text;
}

int NestingDepth(const QByteArray& utf8)
{
    int depth = 0, deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quotation mark does not
            // end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

J ParseBounded(const char* begin, const char* end, bool* tooDeep, QString* why)
{
    J result;
    BoundedBuilder builder(result);
    // Both tests matter: a false from open() ends the parse without a parse_error, which
    // is_errored() alone would miss.
    const bool ok = J::sax_parse(begin, end, &builder) && !builder.dom.is_errored();
    if (tooDeep)
        *tooDeep = builder.tooDeep;
    // For a text that is simply not JSON, overflow was never set and *why stays empty.
    if (why)
        *why = ok ? QString() : builder.tooDeep ? NestingTooDeepText() : builder.overflow;
    // Whatever was built before a refusal is dropped here; freeing a value
    // does not recurse either.
    if (!ok)
        result = J(J::value_t::discarded);
    return result;
}

} // namespace json
