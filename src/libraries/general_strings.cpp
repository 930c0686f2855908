// String routines and number texts of the library "General".
#include "libraries/general_routines.h"
#include "libraries/strutils_routines.h"

#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/values.h"
#include "engine/vm/allocation.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/asciicase.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace general {

namespace {

// Implements the string routines directly on QString and leaves number texts, formatting and
// collation to rtl. Case routines come in two kinds: the plain ones work on character codes, and
// the Ansi ones on Unicode case mapping or the collation. Script positions count from 1 and
// QString positions from 0, so Delete, Insert and Pos convert between them. Delete and Insert
// return nothing and write the changed string back into their argument.
void returnText(M& m, QString text) { m.ReturnOutputArg(Variant(std::move(text))); }

// Only A to Z move, by 32 (A is 65, a is 97); an accented capital such as É stays as it is.
QChar asciiLower(QChar c) { return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c; }

// The difference of the first pair of character codes that differ, else
// of the lengths.
int compareCodes(const QString& a, const QString& b, bool foldAscii)
{
    // Callers should use only the sign. "abc" against "abd" gives 99 - 100 = -1, and "ab" against
    // "abcd" has no differing pair and gives 2 - 4 = -2.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Folding to upper case decides where the codes between Z and a sort: "a" against "_"
        // gives 65 - 95 = -30, while folding to lower case would give 97 - 95 = 2.
        const char16_t ca = foldAscii ? rtl::UpCase(a[i].unicode()) : a[i].unicode();
        const char16_t cb = foldAscii ? rtl::UpCase(b[i].unicode()) : b[i].unicode();
        if (ca != cb)
            return int(ca) - int(cb);
    }
    return int(a.size() - b.size());
}

// Takes in all control codes as well as the space; a no-break space (160) is not trimmed.
bool isBlankOrControl(QChar c) { return c.unicode() <= 32; }

} // namespace

void UpperCase(void*, M& m)
{
    QString s = m.GetInputArgAsString(0);
    for (QChar& c : s)
        c = QChar(rtl::UpCase(c.unicode()));
    returnText(m, std::move(s));
}

void LowerCase(void*, M& m)
{
    QString s = m.GetInputArgAsString(0);
    for (QChar& c : s)
        c = asciiLower(c);
    returnText(m, std::move(s));
}

void CompareStr(void*, M& m)
{
    m.ReturnOutputArg(Variant(compareCodes(m.GetInputArgAsString(0), m.GetInputArgAsString(1), false)));
}

void CompareText(void*, M& m)
{
    m.ReturnOutputArg(Variant(compareCodes(m.GetInputArgAsString(0), m.GetInputArgAsString(1), true)));
}

// Each UTF-16 unit is mapped on its own, so the length never changes
// ("straße" stays six units long; surrogates stay as they are).
static QString mapUnits(QString s, bool upper)
{
    for (QChar& c : s)
        c = upper ? c.toUpper() : c.toLower();
    return s;
}

void AnsiUpperCase(void*, M& m) { returnText(m, mapUnits(m.GetInputArgAsString(0), true)); }
// Unlike LowerCase, this also turns É into é.
void AnsiLowerCase(void*, M& m) { returnText(m, mapUnits(m.GetInputArgAsString(0), false)); }

void AnsiCompareStr(void*, M& m)
{
    // The order comes from the collation and not from character codes, so the sign can differ from
    // that of CompareStr.
    m.ReturnOutputArg(Variant(rtl::AnsiCompareStr(m.GetInputArgAsString(0), m.GetInputArgAsString(1))));
}

void AnsiCompareText(void*, M& m)
{
    m.ReturnOutputArg(Variant(rtl::AnsiCompareText(m.GetInputArgAsString(0), m.GetInputArgAsString(1))));
}

void Trim(void*, M& m)
{
    const QString s = m.GetInputArgAsString(0);
    // The text kept is the half-open range from first to last. For "  ab " they end at 2 and 4,
    // giving "ab"; in an all-blank string first reaches last, the second loop does not run and the
    // result is empty.
    qsizetype first = 0, last = s.size();
    while (first < last && isBlankOrControl(s[first]))
        ++first;
    while (last > first && isBlankOrControl(s[last - 1]))
        --last;
    returnText(m, s.mid(first, last - first));
}

void TrimLeft(void*, M& m)
{
    const QString s = m.GetInputArgAsString(0);
    qsizetype first = 0;
    while (first < s.size() && isBlankOrControl(s[first]))
        ++first;
    returnText(m, s.mid(first));
}

void TrimRight(void*, M& m)
{
    const QString s = m.GetInputArgAsString(0);
    qsizetype last = s.size();
    while (last > 0 && isBlankOrControl(s[last - 1]))
        --last;
    returnText(m, s.left(last));
}

void IsValidIdent(void*, M& m)
{
    const QString s = m.GetInputArgAsString(0);
    // The empty test must come first, as s[0] needs a character. Letters are Unicode letters, so
    // "é1" and "_1" pass, while "1a" and "a.b" fail.
    bool valid = !s.isEmpty() && (s[0].isLetter() || s[0] == u'_');
    for (qsizetype i = 1; valid && i < s.size(); ++i)
        valid = s[i].isLetter() || s[i].isDigit() || s[i] == u'_';
    m.ReturnOutputArg(Variant(valid));
}

void IntToStr(void*, M& m) { returnText(m, rtl::IntToStr(m.GetInputArgAsInt64(0))); }

void IntToHex(void*, M& m)
{
    // Read as 32 bits, whereas IntToStr takes an Int64.
    const int32_t value = m.GetInputArgAsInteger(0);
    const int32_t digits = m.GetInputArgAsInteger(1);
    // The script chooses the length of the text through Digits, so the request is checked before
    // the text is built.
    CheckAllocation(m, digits);
    returnText(m, rtl::IntToHex(value, digits));
}

void StrToInt(void*, M& m) { m.ReturnOutputArg(Variant(rtl::StrToInt(m.GetInputArgAsString(0)))); }

void StrToIntDef(void*, M& m)
{
    const QString s = m.GetInputArgAsString(0);
    m.ReturnOutputArg(Variant(rtl::StrToIntDef(s, m.GetInputArgAsInteger(1))));
}

void FloatToStr(void*, M& m) { returnText(m, rtl::FloatToStr(m.GetInputArgAsFloat(0))); }

void Format(void*, M& m)
{
    const Variant args = m.GetInputArg(1);
    // The loop below passes a single index to element(), which suits one dimension only.
    if (!args.isArray() || args.dimCount() != 1)
        RaiseRuntimeError(QStringLiteral("Format function expects second argument as a variant vector"));
    std::vector<rtl::FormatArg> entries;
    // The bounds come from the array, which need not start at 0. An empty one, such as 0 to -1,
    // reserves nothing and skips the loop; the max keeps a negative count from becoming a huge
    // size_t.
    const int32_t low = args.lowBound(1), high = args.highBound(1);
    entries.reserve(size_t(std::max(0, high - low + 1)));
    for (int32_t i = low; i <= high; ++i) {
        const Variant& e = args.element(&i, 1);
        switch (e.vt()) {
        case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
            entries.push_back(rtl::FormatArg::fromInt(e.toInt32()));
            break;
        case varInt64: {
            // Scripts compute every integer as an Int64; one in the Integer
            // range is the Integer it stands for (so %x and %u of -1 give 32
            // bits, and it may give a "*" width), a larger one an Int64.
            const int64_t v = e.rawInt64();
            entries.push_back(v >= INT32_MIN && v <= INT32_MAX ? rtl::FormatArg::fromInt(int32_t(v))
                                                               : rtl::FormatArg::fromInt64(v));
            break;
        }
        // A date goes in as its plain number, so it suits the float formats and is not turned into
        // date text.
        case varSingle: case varDouble: case varDate:
            entries.push_back(rtl::FormatArg::fromDouble(e.toDouble()));
            break;
        case varCurrency:
            entries.push_back(rtl::FormatArg::fromCurrency(e.toCurrency()));
            break;
        case varBoolean:
            entries.push_back(rtl::FormatArg::fromBool(e.rawBool()));
            break;
        case varOleStr: case varString: case varUString:
            entries.push_back(rtl::FormatArg::fromString(e.rawString()));
            break;
        // One element of another kind, Null and Empty included, fails the whole call.
        default:
            RaiseRuntimeError(QStringLiteral("Illegal argument to Format function"));
        }
    }
    // The limit is passed on because a width in the format string can make the text long whatever
    // the arguments are.
    returnText(m, rtl::Format(m.GetInputArgAsString(0), entries, rtl::formatSettings(), MaxElements(m)));
}

void FormatFloat(void*, M& m)
{
    const QString picture = m.GetInputArgAsString(0);
    returnText(m, rtl::FormatFloat(picture, m.GetInputArgAsFloat(1)));
}

void StrToFloat(void*, M& m) { m.ReturnOutputArg(Variant(rtl::StrToFloat(m.GetInputArgAsString(0)))); }

void Copy(void*, M& m)
{
    const QString s = m.GetInputArgAsString(0);
    const int32_t index = m.GetInputArgAsInteger(1);
    // The third argument is the one default in the routine table; without it the count is as large
    // as an Integer allows, which asks for the rest of the string.
    const int32_t count = m.InputArgCount() >= 3 ? m.GetInputArgAsInteger(2) : INT32_MAX;
    returnText(m, strutils::Copy(s, index, count));
}

void Delete(void*, M& m)
{
    QString s = m.GetInputArgAsString(0);
    const int64_t index = m.GetInputArgAsInteger(1);
    const int64_t count = m.GetInputArgAsInteger(2);
    // QString::remove counts a negative position from the end, so index 0 must not reach it. For
    // "abcdef", index 5 and count 10, the count is cut to 6 - 5 + 1 = 2 and "abcd" remains.
    // Out-of-range input leaves the string unchanged.
    if (index >= 1 && index <= s.size() && count > 0)
        s.remove(index - 1, std::min<int64_t>(count, s.size() - index + 1));
    m.SetInputArg(0, Variant(std::move(s)));
}

void Insert(void*, M& m)
{
    const QString sub = m.GetInputArgAsString(0);
    QString dest = m.GetInputArgAsString(1);
    const int64_t index = m.GetInputArgAsInteger(2);
    // QString::insert pads with spaces when the position lies past the end, so the position is
    // clamped: "X" into "abc" at 10 gives "abcX", and an index below 1 inserts at the front. The
    // 64-bit index keeps the subtraction from overflowing.
    if (!sub.isEmpty())
        dest.insert(std::clamp<int64_t>(index - 1, 0, dest.size()), sub);
    m.SetInputArg(1, Variant(std::move(dest)));
}

void Pos(void*, M& m)
{
    const QString sub = m.GetInputArgAsString(0);
    const QString s = m.GetInputArgAsString(1);
    // indexOf gives -1 for no match, which becomes 0. An empty text would be found at the start
    // and give 1, so it is answered with 0 beforehand.
    m.ReturnOutputArg(Variant(sub.isEmpty() ? 0 : int32_t(s.indexOf(sub) + 1)));
}

// Reads the raw value, since a conversion to string would lose an array's element count.
void Length(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(VariantLength(m.GetInputArg(0))))); }

void VarToStr(void*, M& m) { returnText(m, m.GetInputArgAsString(0)); }

} // namespace general
