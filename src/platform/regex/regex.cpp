// Compiles patterns with PCRE2 and runs tests, replacements and splits over UTF-16 text; the code
// unit width must be defined before pcre2.h so that QString data can be passed without conversion.
// A Regex takes its compiled pattern from a per-thread cache and shares ownership of it. Each
// operation makes its own Matcher, whose offsets are valid only after a find that returned true.
// Replace and Split call find again from the end of the last match until it fails, and Replace
// hands each match to expand, which interprets the replacement text.
#define PCRE2_CODE_UNIT_WIDTH 16
#include "platform/regex/regex.h"
#include <pcre2.h>
#include <QHash>
#include <list>

namespace regex {

// Held through shared_ptr, so a pattern dropped from the cache lives on while a Regex still uses
// it.
struct Regex::Compiled {
    pcre2_code* code = nullptr;
    int groups = 0;
    ~Compiled() { pcre2_code_free(code); }
};

namespace {

// A negative length means PCRE2 does not know the code or the text does not fit the buffer; the
// bare number is reported then.
QString pcreMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    int n = pcre2_get_error_message(code, buffer, 256);
    return n < 0 ? QStringLiteral("error %1").arg(code)
                 : QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n);
}

std::shared_ptr<const Regex::Compiled> compile(const QString& pattern)
{
    pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(ctx, PCRE2_NEWLINE_ANY);
    int error = 0;
    PCRE2_SIZE offset = 0;
    // PCRE2_MATCH_INVALID_UTF lets a subject with a lone surrogate be searched instead of failing
    // the match.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), pattern.size(),
                                     PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY, &error, &offset, ctx);
    // The context is needed only while compiling and is freed before the error check, so both
    // outcomes release it.
    pcre2_compile_context_free(ctx);
    if (!code)
        throw ERegularExpressionError(QStringLiteral("Error in regular expression at offset %1: %2")
                                          .arg(QString::number(offset), pcreMessage(error)));
    auto c = std::make_shared<Regex::Compiled>();
    c->code = code;
    uint32_t count = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &count);
    c->groups = static_cast<int>(count);
    return c;
}

// A small per-thread cache of compiled patterns, newest first.
std::shared_ptr<const Regex::Compiled> cached(const QString& pattern)
{
    constexpr size_t Capacity = 64;
    thread_local std::list<std::pair<QString, std::shared_ptr<const Regex::Compiled>>> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->first == pattern) {
            // Moving the hit to the front keeps the list in order of use, so the entry dropped
            // past 64 is the one unused for longest.
            cache.splice(cache.begin(), cache, it);
            return cache.front().second;
        }
    auto c = compile(pattern);
    cache.emplace_front(pattern, c);
    if (cache.size() > Capacity)
        cache.pop_back();
    return c;
}

// One match: the groups' offsets, or no match.
class Matcher {
public:
    // Keeps the code pointer of c and a reference to subject, so both must outlive the matcher.
    // The match data is sized from the pattern and has room for all its groups.
    Matcher(const Regex::Compiled& c, const QString& subject)
        : m_code(c.code), m_subject(subject), m_data(pcre2_match_data_create_from_pattern(c.code, nullptr))
    {
    }
    ~Matcher() { pcre2_match_data_free(m_data); }

    // Next non-empty match at or after start; false when there is none.
    bool find(qsizetype start)
    {
        // PCRE2_NOTEMPTY rules out empty matches, so callers can go on from a match's end without
        // stepping over a character themselves. The whole subject is passed with an offset, so a
        // lookbehind still sees the text before start.
        int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(m_subject.utf16()), m_subject.size(),
                             static_cast<PCRE2_SIZE>(start), PCRE2_NOTEMPTY, m_data, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH)
            return false;
        if (rc < 0)
            throw ERegularExpressionError(QStringLiteral("Error while matching a regular expression: %1")
                                              .arg(pcreMessage(rc)));
        m_ovector = pcre2_get_ovector_pointer(m_data);
        m_count = pcre2_get_ovector_count(m_data);
        return true;
    }
    qsizetype start(int group = 0) const { return static_cast<qsizetype>(m_ovector[2 * group]); }
    qsizetype end(int group = 0) const { return static_cast<qsizetype>(m_ovector[2 * group + 1]); }
    // The text of a group; empty for a group that did not take part or
    // does not exist.
    QString group(int n) const
    {
        if (n < 0 || static_cast<uint32_t>(n) >= m_count || m_ovector[2 * n] == PCRE2_UNSET)
            return QString();
        return m_subject.mid(start(n), end(n) - start(n));
    }
    int groupNumber(const QString& name) const
    {
        // Negative for an unknown name and for one that several groups share.
        return pcre2_substring_number_from_name(m_code, reinterpret_cast<PCRE2_SPTR>(name.utf16()));
    }

private:
    pcre2_code* m_code;
    const QString& m_subject;
    pcre2_match_data* m_data;
    PCRE2_SIZE* m_ovector = nullptr;
    uint32_t m_count = 0;
};

QString capitalizeFirst(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

QString capitalizeWords(QString s)
{
    // Digits count as part of a word: "2nd-hand car" becomes "2nd-Hand Car".
    bool start = true;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isLetterOrNumber()) {
            if (start)
                s[i] = s[i].toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    return s;
}

// Reads a group number at pos (one digit, or two when that group exists);
// -1 when there is no digit. pos moves past what was read.
int groupAt(const QString& r, qsizetype& pos, int groups)
{
    if (pos >= r.size() || !r[pos].isDigit() || r[pos].unicode() > u'9')
        return -1;
    int n = r[pos].unicode() - u'0';
    ++pos;
    // With 12 groups "12" is group 12; with 5 groups it is group 1 and the 2 stays as text. A
    // single digit is returned unchecked, and expand gives no text for a group beyond the count.
    if (pos < r.size() && r[pos].unicode() >= u'0' && r[pos].unicode() <= u'9') {
        int two = n * 10 + (r[pos].unicode() - u'0');
        if (two <= groups) {
            ++pos;
            return two;
        }
    }
    return n;
}

// Each turn handles one reference and jumps past it with continue. Leaving a switch by break means
// the sequence was not understood: then only its first character is copied and the next turn reads
// on from the character after it, so "${}" comes out unchanged.
QString expand(const QString& r, const Matcher& m, const QString& input, int groups)
{
    QString out;
    qsizetype i = 0;
    auto groupText = [&](int n) { return n <= groups ? m.group(n) : QString(); };
    while (i < r.size()) {
        QChar c = r[i];
        if (c != u'$' && c != u'\\') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= r.size()) {
            out += c;
            ++i;
            continue;
        }
        QChar d = r[i + 1];
        qsizetype p = i + 1;
        int n = groupAt(r, p, groups);
        if (n >= 0) {
            out += groupText(n);
            i = p;
            continue;
        }
        if (c == u'$') {
            switch (d.unicode()) {
            case u'$': out += u'$'; i += 2; continue;
            case u'&': out += m.group(0); i += 2; continue;
            case u'`': out += input.left(m.start()); i += 2; continue;
            case u'\'': out += input.mid(m.end()); i += 2; continue;
            case u'_': out += input; i += 2; continue;
            case u'+': out += groups > 0 ? m.group(groups) : QString(); i += 2; continue;
            case u'{': {
                qsizetype close = r.indexOf(u'}', i + 2);
                // An empty or unclosed name is no reference. A number is tried first, then a name;
                // an unknown one is replaced by nothing.
                if (close > i + 2) {
                    QString ref = r.mid(i + 2, close - i - 2);
                    bool isNumber = false;
                    int g = ref.toInt(&isNumber);
                    if (!isNumber)
                        g = m.groupNumber(ref);
                    if (g >= 0)
                        out += groupText(g);
                    i = close + 1;
                    continue;
                }
                break;
            }
            default: break;
            }
        } else {
            switch (d.unicode()) {
            case u'\\': out += u'\\'; i += 2; continue;
            case u'$': out += u'$'; i += 2; continue;
            case u'g':
                if (i + 2 < r.size() && r[i + 2] == u'<') {
                    qsizetype close = r.indexOf(u'>', i + 3);
                    if (close > i + 3) {
                        QString ref = r.mid(i + 3, close - i - 3);
                        bool isNumber = false;
                        int g = ref.toInt(&isNumber);
                        if (!isNumber)
                            g = m.groupNumber(ref);
                        if (g >= 0)
                            out += groupText(g);
                        i = close + 1;
                        continue;
                    }
                }
                break;
            case u'U': case u'u': case u'L': case u'l': case u'F': case u'f': case u'I': case u'i': {
                qsizetype q = i + 2;
                int g = groupAt(r, q, groups);
                if (g >= 0) {
                    QString t = groupText(g);
                    switch (d.toUpper().unicode()) {
                    case u'U': t = t.toUpper(); break;
                    case u'L': t = t.toLower(); break;
                    case u'F': t = capitalizeFirst(t); break;
                    default: t = capitalizeWords(t); break;
                    }
                    out += t;
                    i = q;
                    continue;
                }
                break;
            }
            default: break;
            }
        }
        out += c;  // any other sequence is copied unchanged
        ++i;
    }
    return out;
}

} // namespace

Regex::Regex(const QString& pattern) : m_code(cached(pattern)) {}
Regex::~Regex() = default;

int Regex::GroupCount() const
{
    return m_code->groups;
}

bool Regex::IsMatch(const QString& input) const
{
    // A pattern that finds only empty matches, such as x* on "abc", gives false.
    Matcher m(*m_code, input);
    return m.find(0);
}

// For \d+ replaced by # in "a1b22", the matches at 1-2 and 3-5 give "a#" and "b#", then the empty
// tail. The search runs over input and not over out, so a replacement is never searched again.
QString Regex::Replace(const QString& input, const QString& replacement) const
{
    Matcher m(*m_code, input);
    QString out;
    qsizetype pos = 0;
    while (pos <= input.size() && m.find(pos)) {
        out += input.mid(pos, m.start() - pos);
        out += expand(replacement, m, input, m_code->groups);
        pos = m.end();
    }
    out += input.mid(pos);
    return out;
}

QStringList Regex::Split(const QString& input) const
{
    QStringList pieces;
    if (input.isEmpty())
        return pieces;
    Matcher m(*m_code, input);
    qsizetype pos = 0;
    // Adjacent separators and one at either end give empty pieces: "," on "a,,b," yields a, an
    // empty piece, b and an empty piece.
    while (pos <= input.size() && m.find(pos)) {
        pieces << input.mid(pos, m.start() - pos);
        // A last group that took no part still adds an empty piece.
        if (m_code->groups > 0)
            pieces << m.group(m_code->groups);
        pos = m.end();
    }
    pieces << input.mid(pos);
    return pieces;
}

} // namespace regex
