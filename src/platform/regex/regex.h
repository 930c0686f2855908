#pragma once
// Regular expressions over PCRE2 (16-bit): patterns compiled with Unicode,
// any line break as newline, case-sensitive, "^" and "$" at the input's
// very start and end only (no "$" before a final line break); matches must
// not be empty.
// Replacement texts use the Perl-style references ($1, ${name}, \g<name>,
// $&, $`, $', $_, $+, \U1 \L1 \F1 \I1, $$ \$ \\).
#include "platform/rtl/exceptions.h"
#include <QStringList>
#include <memory>

// "Error in regular expression at offset %d: %s", and a match that hits
// the library's match or depth limit.
VORN_DECLARE_EXCEPTION(ERegularExpressionError, Exception)

namespace regex {

class Regex {
public:
    // Raises ERegularExpressionError for an invalid pattern. Compiled
    // patterns are cached per thread.
    explicit Regex(const QString& pattern);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    int GroupCount() const;
    bool IsMatch(const QString& input) const;
    // Every match, left to right without overlap, replaced by replacement
    // with its references expanded.
    QString Replace(const QString& input, const QString& replacement) const;
    // The pieces between matches (with the last group of each match when the
    // pattern has groups); an empty input gives no pieces, no match the
    // input alone.
    QStringList Split(const QString& input) const;

    struct Compiled;
private:
    std::shared_ptr<const Compiled> m_code;
};

} // namespace regex
