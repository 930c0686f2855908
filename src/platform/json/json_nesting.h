#pragma once
// The one bound on how deeply arrays and objects may nest in a JSON text
// that comes from outside (a portal answer, a domain JSON document, a
// model's text). A deeper text is refused as it is read, before anything is
// built from it, so no copy, writer or reader of what was read recurses
// deeper than the bound (a copy or a dump of a value nested 100,000 deep
// would overflow a thread's stack).
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace json {

constexpr int MaxNesting = 512;

// "JSON nesting deeper than 512 levels"
QString NestingTooDeepText();

// The deepest nesting of arrays and objects in a text, counted without
// parsing it (brackets inside strings do not count).
int NestingDepth(const QByteArray& utf8);

// A number as the text wrote it; one longer than 40 characters cut after
// its first 20 ("12345678901234567890... (10000 digits)").
QString ShortNumberText(const std::string& number);
// "<member>: <number> is out of range", the number as ShortNumberText
// gives it; without a member (a number outside any object) the number alone.
QString NumberOutOfRangeText(const QString& member, const std::string& number);

// Parses a whole text into a value. A text that is no JSON, that nests
// deeper than MaxNesting, or that holds a number beyond the range of a
// double (1e400, a whole number of 400 digits), gives a discarded value;
// *tooDeep (when given) says whether the nesting was the reason, and *why
// what was refused when it is more than the text's not being JSON: the
// nesting, or the number and the member it stands in (an array's element
// that of the array). The parse itself never recurses, whatever the text.
nlohmann::ordered_json ParseBounded(const char* begin, const char* end, bool* tooDeep = nullptr,
                                    QString* why = nullptr);
inline nlohmann::ordered_json ParseBounded(const QByteArray& utf8, bool* tooDeep = nullptr, QString* why = nullptr)
{
    return ParseBounded(utf8.constData(), utf8.constData() + utf8.size(), tooDeep, why);
}

} // namespace json
