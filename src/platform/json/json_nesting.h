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

// Parses a whole text into a value. A text that is no JSON, or that nests
// deeper than MaxNesting, gives a discarded value; *tooDeep (when given)
// says whether the nesting was the reason. The parse itself never
// recurses, whatever the text.
nlohmann::ordered_json ParseBounded(const char* begin, const char* end, bool* tooDeep = nullptr);
inline nlohmann::ordered_json ParseBounded(const QByteArray& utf8, bool* tooDeep = nullptr)
{
    return ParseBounded(utf8.constData(), utf8.constData() + utf8.size(), tooDeep);
}

} // namespace json
