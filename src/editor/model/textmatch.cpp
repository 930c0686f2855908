/*
 * Decides whether a text meets a filter expression, and holds the word, list and position helpers
 * used around it. A match starts at the beginning of both strings and works on pairs of expression
 * and text offsets, with each pair's result remembered. If a comparison sign lies ahead, the rest
 * is first tried as comparison clauses, by number, date or plain text; when those settle nothing,
 * it is walked as a wildcard pattern, and each "*" sends the tails back through the remembered
 * lookup. Offsets inside the matcher are 0-based, while the search helpers return 1-based
 * positions.
 */
#include "editor/model/textmatch.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/numbers.h"

#include <QStringList>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace editor {

// The decimal separator is tested first, so it wins if both separators are the same character.
// With "," as decimal and "." as thousands separator, "1.234,5" becomes "1234.5".
QString NormalizeNumber(const QString& s, const rtl::FormatSettings& fs)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c == fs.decimalSeparator)
            out += u'.';
        else if (c != fs.thousandSeparator)
            out += c;
    }
    return out;
}

namespace {

// A whole text as an integer: leading blanks and a sign allowed.
bool wholeInt(const QString& s, int& out)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    qsizetype start = i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    if (i == s.size())
        return false;
    for (qsizetype k = i; k < s.size(); ++k)
        if (!s[k].isDigit() || s[k].unicode() > 127)
            return false;
    // Nine digits always fit an int, so the conversion below cannot overflow; longer numbers are
    // refused, even with leading zeros.
    if (s.size() - i > 9)
        return false;
    out = s.mid(start).toInt();
    return true;
}

} // namespace

// Splits at the first two date separators and assigns the three numbers by the order of D, M and Y
// in the short date format. With "dd.mm.yyyy" and "." as separator, "31.12.2024 10:30" gives day
// 31, month 12, year 2024 and the time part " 10:30". The value is written only on success, so a
// caller's variable survives a failed read.
bool ParseDateTime(const QString& s, double& value, const rtl::FormatSettings& fs)
{
    const QString fmt = fs.shortDateFormat.toUpper();
    struct Field { qsizetype at; char which; } order[3] = {
        {fmt.indexOf(u'D'), 'D'}, {fmt.indexOf(u'M'), 'M'}, {fmt.indexOf(u'Y'), 'Y'}};
    // A letter missing from the format sorts behind those present; the stable sort keeps several
    // missing ones in the order D, M, Y.
    for (Field& f : order)
        if (f.at < 0)
            f.at = 1000;
    std::stable_sort(std::begin(order), std::end(order), [](const Field& a, const Field& b) { return a.at < b.at; });

    const qsizetype s1 = s.indexOf(fs.dateSeparator);
    if (s1 < 0)
        return false;
    const qsizetype s2 = s.indexOf(fs.dateSeparator, s1 + 1);
    if (s2 < 0)
        return false;
    // Trimming comes first so that trailing blanks are not taken for the start of a time part.
    QString third = s.mid(s2 + 1).trimmed();
    QString time;
    const qsizetype blank = third.indexOf(u' ');
    if (blank >= 0) {
        // The blank stays at the front of the time; the integer reader skips it before the hour.
        time = third.mid(blank);
        third = third.left(blank);
    }
    int values[3];
    if (!wholeInt(s.left(s1), values[0]) || !wholeInt(s.mid(s1 + 1, s2 - s1 - 1), values[1]) ||
        !wholeInt(third, values[2]))
        return false;
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        switch (order[i].which) {
        case 'D': day = values[i]; break;
        case 'M': month = values[i]; break;
        default: year = values[i]; break;
        }
    }
    if (day > 31 || month > 12)
        return false;
    rtl::TDateTime date = 0;
    if (!rtl::TryEncodeDate(year, month, day, date))
        return false;
    if (time.isEmpty()) {
        value = date;
        return true;
    }
    const qsizetype t1 = time.indexOf(fs.timeSeparator);
    if (t1 < 0)
        return false;
    int hour = 0, minute = 0, second = 0;
    if (!wholeInt(time.left(t1), hour) || hour > 23)
        return false;
    // Seconds are optional: without a second separator everything after the first one must be the
    // minutes, and the seconds stay 0.
    const qsizetype t2 = time.indexOf(fs.timeSeparator, t1 + 1);
    if (t2 >= 0) {
        if (!wholeInt(time.mid(t1 + 1, t2 - t1 - 1), minute) || !wholeInt(time.mid(t2 + 1), second) ||
            second > 60)
            return false;
    } else if (!wholeInt(time.mid(t1 + 1), minute)) {
        return false;
    }
    if (minute > 59)
        return false;
    rtl::TDateTime t = 0;
    if (!rtl::TryEncodeTime(hour, minute, second, 0, t))
        return false;
    value = date + t;
    return true;
}

namespace {

// Matches one expression against one text. It keeps references to both strings and to the
// settings, so these must outlive it, and its remembered results hold for that pair only.
class Matcher {
public:
    Matcher(const QString& expr, const QString& text, const rtl::FormatSettings& fs)
        : E(expr), T(text), FS(fs), FDot(fs)
    {
        // Numbers reach the float reader already normalised, so this copy of the settings expects
        // "." whatever the user's separator is.
        FDot.decimalSeparator = u'.';
        FDot.thousandSeparator = QChar(0xFFFF);
        // Whether the expression from a position on holds a character that
        // starts a comparison clause.
        FClauseFrom.assign(size_t(E.size()) + 1, false);
        for (qsizetype i = E.size() - 1; i >= 0; --i)
            FClauseFrom[size_t(i)] = FClauseFrom[size_t(i) + 1] || E[i] == u'>' || E[i] == u'<' ||
                                     E[i] == u'!';
    }

    // The expression from ei on against the text from ti on.
    bool Match(qsizetype ei, qsizetype ti)
    {
        // Both offsets share one 64-bit key, the expression offset in the upper half. Without the
        // memo, several "*" would try the same pairs again and again, with time growing
        // exponentially.
        const quint64 key = quint64(ei) << 32 | quint64(ti);
        const auto it = FMemo.find(key);
        if (it != FMemo.end())
            return it->second;
        const bool r = Evaluate(ei, ti);
        FMemo.emplace(key, r);
        return r;
    }

private:
    bool Evaluate(qsizetype ei, qsizetype ti)
    {
        if (FClauseFrom[size_t(ei)]) {
            const QString expr = E.mid(ei);
            const QString text = T.mid(ti);
            bool decided = false;
            const bool r = Clauses(expr, text, decided);
            if (decided)
                return r;
        }
        return Wildcard(ei, ti);
    }

    // The operand of a comparison that starts at i (after its operator).
    static QString Operand(const QString& expr, qsizetype i)
    {
        while (i < expr.size() && expr[i] == u' ')
            ++i;
        QString op;
        bool quoted = false;
        for (; i < expr.size(); ++i) {
            const QChar c = expr[i];
            if (c == u'"') {
                quoted = !quoted;
                continue;
            }
            if (c == u' ' || (!quoted && (c == u'&' || c == u'|')))
                break;
            op += c;
        }
        return op;
    }

    bool Number(const QString& s, double& v) const
    {
        return rtl::TryStrToFloat(NormalizeNumber(s, FS), v, FDot);
    }

    // Numbers are compared by value, so "9" comes before "10", which as text it would not. Two
    // dates are compared as dates, even if they also read as numbers: with "." as both thousands
    // and date separator, "01.02.2024" would otherwise become 1022024. Mixed kinds fall back to
    // the first 255 characters as text. Only the sign of the result counts.
    int Compare(const QString& text, const QString& operand) const
    {
        double a = 0, b = 0, da = 0, db = 0;
        const bool na = Number(text, a), nb = Number(operand, b);
        const bool ta = ParseDateTime(text, da, FS), tb = ParseDateTime(operand, db, FS);
        if (na && nb && !ta && !tb)
            return a < b ? -1 : a > b ? 1 : 0;
        if (ta && tb)
            return da < db ? -1 : da > db ? 1 : 0;
        return QStringView(text).left(255).compare(QStringView(operand).left(255), Qt::CaseSensitive);
    }

    // Evaluates the first ">" and the first "<" of the expression. For ">=10&<20" the text "15"
    // passes both and gives true, while "25" fails the second and gives a decided false. With
    // decided left false the result means nothing, and the caller goes on to the wildcard walk.
    bool Clauses(const QString& expr, const QString& text, bool& decided) const
    {
        const bool hasGtChar = expr.contains(u'>'), hasLtChar = expr.contains(u'<');
        const bool hasNot = expr.contains(u'!');
        bool gt = true, lt = true;
        if (hasGtChar) {
            qsizetype i = expr.indexOf(u'>') + 1;
            const bool inclusive = i < expr.size() && expr[i] == u'=';
            const int c = Compare(text, Operand(expr, inclusive ? i + 1 : i));
            gt = inclusive ? c >= 0 : c > 0;
        }
        if (hasLtChar) {
            qsizetype i = expr.indexOf(u'<') + 1;
            const bool inclusive = i < expr.size() && expr[i] == u'=';
            const int c = Compare(text, Operand(expr, inclusive ? i + 1 : i));
            lt = inclusive ? c <= 0 : c < 0;
        }
        const bool hasGt = hasGtChar || hasNot, hasLt = hasLtChar || hasNot;
        decided = true;
        if (expr.contains(u'^') && (hasGt || hasLt))
            return gt || lt;
        if (expr.contains(u'&') && hasGt && hasLt)
            return gt && lt;
        // Without a joining sign that applied above, one comparison that holds is enough; a failed
        // one leaves the wildcard walk to decide.
        if ((hasGtChar && gt) || (hasLtChar && lt))
            return true;
        decided = false;
        return false;
    }

    // Walks both strings in step until one rule settles the result. A "!" inverts the outcome of
    // everything after it, but a mismatch before it is reached still fails: "a!b" accepts "ac" and
    // rejects both "ab" and "xb".
    bool Wildcard(qsizetype i, qsizetype j)
    {
        bool negate = false;
        bool result = false;
        for (;;) {
            if (i == E.size()) {
                result = j == T.size();
                break;
            }
            const QChar c = E[i];
            if (c == u'*') {
                while (i < E.size() && E[i] == u'*')
                    ++i;
                result = false;
                // Tries the rest of the expression on every tail of the text, the empty one first,
                // so a closing "*" succeeds at once. The offset i has already passed the stars, so
                // the recursion always moves forward and ends.
                for (qsizetype k = T.size(); k >= j; --k) {
                    if (Match(i, k)) {
                        result = true;
                        break;
                    }
                }
                break;
            }
            // Quotes are skipped here and match no character of the text.
            if (c == u'"') {
                ++i;
            } else if (c == u'!') {
                negate = true;
                ++i;
            } else if (c == u'?') {
                if (j == T.size()) {
                    result = false;
                    break;
                }
                ++i;
                ++j;
            } else if (j < T.size() && T[j] == c) {
                ++i;
                ++j;
            } else {
                result = false;
                break;
            }
        }
        return negate ? !result : result;
    }

    const QString& E;
    const QString& T;
    const rtl::FormatSettings& FS;
    rtl::FormatSettings FDot;
    std::vector<bool> FClauseFrom;
    std::unordered_map<quint64, bool> FMemo;
};

} // namespace

bool MatchPattern(const QString& expr, const QString& text, const rtl::FormatSettings& fs)
{
    return Matcher(expr, text, fs).Match(0, 0);
}

bool MatchExpression(const QString& expr, const QString& text, bool caseSensitive,
                     const rtl::FormatSettings& fs)
{
    if (caseSensitive)
        return MatchPattern(expr, text, fs);
    return MatchPattern(expr.toUpper(), text.toUpper(), fs);
}

// ---------------------------------------------------------------- searches

bool IsScanDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u'\t': case u'\r': case u' ': case u'!': case u',': case u'.':
    case u':': case u';': case u'=': case u'?':
        return true;
    default:
        return false;
    }
}

namespace {

// Folds only a to z and keeps the length, so a position found in the folded copy also holds in the
// original; full Unicode upper-casing can lengthen a string.
QString asciiUpper(QString s)
{
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return s;
}

} // namespace

int FindWordPos(const QString& sub, const QString& s, bool caseSensitive, bool wholeWord, int& pos,
                int& rawPos)
{
    const int p = sub.isEmpty() ? 0
                  : caseSensitive ? int(s.indexOf(sub)) + 1
                                  : int(asciiUpper(s).indexOf(asciiUpper(sub))) + 1;
    pos = rawPos = p;
    if (wholeWord && p > 0) {
        // Turns the 1-based p into the 0-based neighbours of the hit. A blank or the start of the
        // text must stand before it, a scan delimiter or the end after it. Only the first
        // occurrence is tested: "int" in "print int" gives p 3 and pos 0.
        const qsizetype before = p - 2, after = p - 1 + sub.size();
        if ((before >= 0 && s[before] != u' ') || (after < s.size() && !IsScanDelimiter(s[after])))
            pos = 0;
    }
    return p;
}

int PosOfAny(const QString& list, const QString& s)
{
    if (!list.contains(u','))
        return list.isEmpty() ? 0 : int(s.indexOf(list)) + 1;
    for (const QString& item : list.split(u',')) {
        // An empty item, as in "a,,b", would be found at the start of every text, so it is passed
        // over.
        if (item.isEmpty())
            continue;
        const qsizetype p = s.indexOf(item);
        if (p >= 0)
            return int(p) + 1;
    }
    return 0;
}

int PosInto(const QString& sub, const QString& s, int& p)
{
    // Searching for an empty string would succeed at index 0; here it counts as not found.
    p = sub.isEmpty() ? 0 : int(s.indexOf(sub)) + 1;
    return p;
}

QString TrimTrailingBlanks(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

void OrderPositions(int& x1, int& y1, int& x2, int& y2)
{
    // Lines are compared before columns: (9, 1) stays ahead of (2, 3), while (5, 2) and (1, 2) are
    // swapped.
    if (y2 < y1 || (y2 == y1 && x2 < x1)) {
        SwapInt(x1, x2);
        SwapInt(y1, y2);
    }
}

} // namespace editor
