/*
 * Implements the string routines as plain functions that know nothing of the virtual machine. The
 * byte versions and SearchBuf convert the text to Windows-1252, work on the bytes and convert the
 * result back, so a character outside that code page comes back as a question mark. Substring
 * routines use one-based positions and meet in copyOf, which handles starts and counts that are
 * out of range. Soundex builds the phonetic code that the comparing and packing functions use, and
 * the decoders rebuild a code from its packed number. The only state kept between calls is the
 * upper-case table, built on first use.
 */
#include "libraries/strutils_routines.h"
#include "platform/rtl/asciicase.h"

#include <algorithm>
#include <array>

namespace strutils {

// ---------------------------------------------------------------------------
// ANSI code page

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five bytes it leaves undefined map
// to the control characters of the same value, as Windows maps them.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a character; '?' when the code page lacks it.
char ansiByte(char16_t c)
{
    // In these ranges the code page agrees with Unicode, so the character's value is the byte. The
    // remaining 32 bytes need the table: the euro sign, 0x20AC, is found at index 0 and gives
    // 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (cp1252High[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

// Every byte value has a character, and ansiByte turns that character back into the same byte.
char16_t ansiChar(uint8_t b)
{
    return b >= 0x80 && b < 0xA0 ? cp1252High[b - 0x80] : char16_t(b);
}

// The ANSI upper-casing of each byte value.
const std::array<uint8_t, 256>& ansiUpper()
{
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QChar upper = QChar(ansiChar(uint8_t(b))).toUpper();
            const char mapped = ansiByte(upper.unicode());
            // A byte whose capital isn't in the code page keeps its value: the capital of the
            // micro sign 0xB5 is U+039C, which ansiByte can only answer with "?". The second test
            // lets the real question mark through. A capital may also lie elsewhere in the page,
            // as 0xFF maps to 0x9F.
            t[size_t(b)] = mapped == '?' && upper != u'?' ? uint8_t(b) : uint8_t(mapped);
        }
        return t;
    }();
    return table;
}

} // namespace

// Gives one byte for each character. A surrogate pair counts as one character, so byte positions
// equal text positions only in a text without pairs.
QByteArray ToAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append('?');   // one character outside the code page
            ++i;
            continue;
        }
        out.append(ansiByte(c.unicode()));
    }
    return out;
}

QString FromAnsi(const QByteArray& bytes)
{
    // The buffer starts uninitialized, so the loop has to fill it to the end. One byte gives one
    // character.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(ansiChar(uint8_t(bytes.at(i))));
    return out;
}

// ---------------------------------------------------------------------------
// Tests and replacements

bool ContainsText(const QString& text, const QString& subText)
{
    // Qt finds an empty text in any text, so without the first test an empty subText would count
    // as contained.
    return !subText.isEmpty() && text.contains(subText, Qt::CaseInsensitive);
}

bool StartsText(const QString& subText, const QString& text) { return text.startsWith(subText, Qt::CaseInsensitive); }
bool EndsText(const QString& subText, const QString& text) { return text.endsWith(subText, Qt::CaseInsensitive); }

bool ContainsStr(const QString& text, const QString& subText)
{
    return !subText.isEmpty() && text.contains(subText, Qt::CaseSensitive);
}

bool StartsStr(const QString& subText, const QString& text) { return text.startsWith(subText, Qt::CaseSensitive); }
bool EndsStr(const QString& subText, const QString& text) { return text.endsWith(subText, Qt::CaseSensitive); }

QString ReplaceText(const QString& text, const QString& fromText, const QString& toText)
{
    // With an empty search text Qt would insert toText around every character. Here the text is
    // returned unchanged instead.
    if (fromText.isEmpty())
        return text;
    // QString::replace changes the string it is called on, hence the copy. Inserted text isn't
    // searched again: replacing x by xx in axb gives axxb.
    QString r = text;
    return r.replace(fromText, toText, Qt::CaseInsensitive);
}

QString ReplaceStr(const QString& text, const QString& fromText, const QString& toText)
{
    if (fromText.isEmpty())
        return text;
    QString r = text;
    return r.replace(fromText, toText, Qt::CaseSensitive);
}

QString DupeString(const QString& text, int32_t count)
{
    return count <= 0 ? QString() : text.repeated(count);
}

QString ReverseString(const QString& text)
{
    QString r(text.size(), Qt::Uninitialized);
    QChar* d = r.data();
    qsizetype out = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        // A surrogate pair is written in its old order, since swapped halves would no longer form
        // a character. The extra step back skips the half already written. A surrogate without its
        // partner is copied like any other character.
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) {
            d[out++] = text.at(i - 1);
            d[out++] = text.at(i);
            --i;
        } else {
            d[out++] = text.at(i);
        }
    }
    return r;
}

QString StuffString(const QString& text, uint32_t start, uint32_t length, const QString& subText)
{
    // Joins the first start - 1 characters, subText, and the rest from start + length on: "abcdef"
    // with start 2, length 3 and "X" gives "aXef". The unsigned sums wrap and are then read as
    // signed, so start 0 gives a count of -1, for which Copy returns an empty head.
    return Copy(text, 1, int32_t(start - 1u)) + subText + Copy(text, int32_t(start + length), INT32_MAX);
}

// ---------------------------------------------------------------------------
// Substrings

namespace {

// Start is one-based. A start below 1 is read as 1 without shortening the count, so start -5 with
// count 3 gives the first three units. A count reaching past the end is cut: start 4 and count 10
// on "abcde" give "de". A negative count or a start past the end gives an empty result.
template<class S>
S copyOf(const S& s, int32_t start, int32_t count)
{
    if (count < 0)
        return S();
    const int64_t from = start < 1 ? 1 : start;
    if (from > s.size())
        return S();
    const int64_t available = s.size() - from + 1;
    return s.mid(qsizetype(from - 1), qsizetype(std::min<int64_t>(count, available)));
}

// The start of the last count units of a text of that length.
int32_t rightStart(qsizetype size, int32_t count)
{
    // Size 5 and count 2 give start 4. A count above the size gives a start below 1, which copyOf
    // reads as the whole text. A large negative count can push the sum past 32 bits, hence the
    // 64-bit arithmetic and the clamp.
    const int64_t start = int64_t(size) - count + 1;
    return int32_t(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
}

} // namespace

QString Copy(const QString& text, int32_t start, int32_t count) { return copyOf(text, start, count); }
QByteArray Copy(const QByteArray& bytes, int32_t start, int32_t count) { return copyOf(bytes, start, count); }

QString LeftStr(const QString& text, int32_t count) { return Copy(text, 1, count); }
QString RightStr(const QString& text, int32_t count) { return Copy(text, rightStart(text.size(), count), count); }
QString MidStr(const QString& text, int32_t start, int32_t count) { return Copy(text, start, count); }

QString LeftBStr(const QString& text, int32_t byteCount) { return FromAnsi(Copy(ToAnsi(text), 1, byteCount)); }

QString RightBStr(const QString& text, int32_t byteCount)
{
    const QByteArray bytes = ToAnsi(text);
    // The start comes from the number of bytes, which is smaller than text.size() when the text
    // holds surrogate pairs.
    return FromAnsi(Copy(bytes, rightStart(bytes.size(), byteCount), byteCount));
}

QString MidBStr(const QString& text, int32_t byteStart, int32_t byteCount)
{
    return FromAnsi(Copy(ToAnsi(text), byteStart, byteCount));
}

int32_t PosEx(const QString& subStr, const QString& s, int32_t offset)
{
    if (subStr.isEmpty() || s.isEmpty() || offset < 1 || offset > s.size())
        return 0;
    // indexOf gives -1 when nothing is found, so adding 1 yields 0 for a miss and a one-based
    // position for a hit. For "b" in "abcb" with offset 3 the search starts at index 2, finds
    // index 3 and returns 4.
    return int32_t(s.indexOf(subStr, offset - 1, Qt::CaseSensitive) + 1);
}

// ---------------------------------------------------------------------------
// SearchBuf

bool IsWordDelimiter(uint8_t b)
{
    // Only ASCII letters and digits belong to words. The underscore and the bytes from 0x80 up,
    // accented letters among them, are delimiters.
    return !((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'));
}

// Returns the text from the match to the end of the buffer, not just the matched part, and an
// empty text when nothing matches. Positions inside are zero-based byte positions in the converted
// buffer.
QString SearchBuf(const QString& buf, int32_t bufLen, int32_t selStart, int32_t selLength,
                  const QString& searchString, uint8_t options)
{
    const QByteArray bytes = ToAnsi(buf);
    QByteArray pattern = ToAnsi(searchString);
    // Only the bytes the text has are examined, whatever bufLen says.
    const int64_t size = std::min<int64_t>(bufLen, bytes.size());
    const int64_t n = pattern.size();
    if (size <= 0 || n == 0)
        return QString();

    const bool down = options & soDown;
    const bool wholeWord = options & soWholeWord;
    int64_t start, count;   // first candidate position, candidates left
    if (down) {
        // Searching down starts right behind the selection, and count is the number of positions
        // where the pattern still fits. With size 10, start 4 and a pattern of 3 bytes these are
        // positions 4 to 7, so count is 4.
        start = int64_t(selStart) + selLength;
        count = size - start - n + 1;
        if (count < 0 || start + count > size)
            return QString();
    } else {
        // Searching up starts where the pattern's last byte lies on selStart, and selLength plays
        // no part. With selStart 5 and 3 bytes the start is 3, leaving the four positions 3 to 0.
        start = int64_t(selStart) - n + 1;
        count = start + 1;
    }
    if (start < 0 || start > size)
        return QString();

    // A null table means exact case. Otherwise the pattern is upper-cased once here, and the
    // buffer's bytes are mapped as they are compared.
    const std::array<uint8_t, 256>* upper = nullptr;
    if (!(options & soMatchCase)) {
        upper = &ansiUpper();
        for (char& c : pattern)
            c = char((*upper)[uint8_t(c)]);
    }
    // Positions outside the examined bytes read as delimiters.
    auto delimiterAt = [&](int64_t p) { return p < 0 || p >= size || IsWordDelimiter(uint8_t(bytes[qsizetype(p)])); };
    auto matchesAt = [&](int64_t p) {
        // An upward search may start so near the end that the pattern would stick out, so the
        // range is checked before any byte is read.
        if (p < 0 || p + n > size)
            return false;
        for (int64_t i = 0; i < n; ++i) {
            uint8_t b = uint8_t(bytes[qsizetype(p + i)]);
            if (upper)
                b = (*upper)[b];
            if (b != uint8_t(pattern[qsizetype(i)]))
                return false;
        }
        return true;
    };
    const int step = down ? 1 : -1;
    int64_t p = start;
    // Moves p to the next word start in the search direction, using up a
    // candidate per position skipped; false when none remain.
    auto nextWordStart = [&]() {
        // Leaves the rest of the present word, then the delimiters behind it: from the b in "ab
        // cd" it moves to the c.
        if (down) {
            while (count > 0 && !delimiterAt(p)) {
                ++p;
                --count;
            }
            while (count > 0 && delimiterAt(p)) {
                ++p;
                --count;
            }
            return count > 0;
        }
        while (count > 0 && delimiterAt(p)) {
            --p;
            --count;
        }
        while (count > 0 && !delimiterAt(p)) {
            --p;
            --count;
        }
        // Back to the word's first byte. Running out of candidates here
        // means the word begins the buffer, which is a word start too.
        ++p;
        ++count;
        return true;
    };

    while (count > 0) {
        // A start position inside a word is first tried as it stands, and the test of the byte
        // before it rejects the middle of a word. From then on, or when the start is a delimiter,
        // only word starts are tried.
        if (wholeWord && (p != start || delimiterAt(p))) {
            if (!nextWordStart())
                break;
        }
        // Only the bytes next to the two ends have to be delimiters, so a whole-word pattern may
        // itself contain blanks.
        if (matchesAt(p) && (!wholeWord || (delimiterAt(p + n) && delimiterAt(p - 1))))
            return FromAnsi(bytes.mid(qsizetype(p)));
        p += step;
        --count;
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Soundex

namespace {

// The letter code of a character: 1 to 6 for the consonant groups, 0 for
// vowels, Y and every non-letter, -1 for H and W.
int letterCode(QChar c)
{
    //                          A  B  C  D  E  F  G  H   I  J  K  L  M  N  O  P  Q  R  S  T  U  V  W   X  Y  Z
    static const int codes[26] = {0, 1, 2, 3, 0, 1, 2, -1, 0, 2, 2, 4, 5, 5, 0, 1, 2, 6, 2, 3, 0, 1, -1, 2, 0, 2};
    // Only the 26 ASCII letters are looked up, in either case. An accented letter counts as a
    // non-letter.
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return codes[u - u'A'];
    if (u >= u'a' && u <= u'z')
        return codes[u - u'a'];
    return 0;
}

// The index isn't checked. Callers rely on Soundex having filled the code up to the length they
// asked for.
uint32_t digitAt(const QString& code, qsizetype i)
{
    return uint32_t(code.at(i).unicode()) - uint32_t(u'0');
}

QChar digitChar(int64_t d) { return QChar(char16_t(u'0' + d)); }

} // namespace

// Keeps the first character as a capital and adds a digit for each later consonant whose code
// differs from the one before. "Robert" with length 4 gives R, then 1 for b, 6 for r and 3 for t:
// R163.
QString Soundex(const QString& text, int32_t length)
{
    if (text.isEmpty())
        return QString();
    QString code(QChar(rtl::UpCase(text.at(0).unicode())));
    // The first letter's own code counts as the previous one, so the f in "Pfister" adds nothing
    // and the code is P236.
    int previous = letterCode(text.at(0));
    for (qsizetype i = 1; i < text.size(); ++i) {
        const int c = letterCode(text.at(i));
        if (c > 0 && c != previous) {
            code += digitChar(c);
            if (code.size() == length)
                break;
        }
        // H and W leave the previous code in force, so in "Ashcraft" the c after "sh" repeats the
        // s and is dropped. A vowel sets it to 0, and the same code counts again after it.
        if (c != -1)
            previous = c;
    }
    // Short codes are filled with zeros: "Lee" gives L000.
    if (code.size() < length)
        code += QString(length - code.size(), u'0');
    return code;
}

int32_t SoundexInt(const QString& text, int32_t length)
{
    if (text.isEmpty())
        return 0;
    const QString code = Soundex(text, length);
    // 32-bit arithmetic that wraps, for lengths above 8.
    uint32_t value = uint32_t(code.at(0).unicode()) - uint32_t(u'A');
    if (length > 1) {
        // Packs the letter, the first digit in base 26 and later digits in base 7. R163 gives 17 *
        // 26 + 1 = 443, then 3107, then 21752. The last step multiplies by 9 and adds the length
        // 4: 195772. For lengths up to 8 the remainder by 9 is thus the length.
        value = value * 26u + digitAt(code, 1);
        for (int32_t i = 3; i <= length; ++i)
            value = value * 7u + digitAt(code, i - 1);
    }
    return int32_t(value * 9u + uint32_t(length));
}

QString DecodeSoundexInt(int32_t value)
{
    // Undoes SoundexInt from the last digit to the first. For 195772 the length is 4 and the rest
    // 21752. Dividing by 7 twice leaves the digits 3 and 6, dividing 443 by 26 leaves 1, and the
    // final 17 is the letter R.
    const int64_t length = value % 9;
    int64_t rest = value / 9;
    QString digits;
    for (int64_t i = length; i >= 3; --i) {
        digits.prepend(digitChar(rest % 7));
        rest /= 7;
    }
    if (length > 1) {
        digits.prepend(digitChar(rest % 26));
        rest /= 26;
    }
    return QChar(char16_t(u'A' + rest)) + digits;
}

uint16_t SoundexWord(const QString& text)
{
    // An empty text has no code to pack.
    if (text.isEmpty())
        return 0;
    const QString code = Soundex(text, 4);
    // Uses the number bases of SoundexInt but leaves out the length, which is always 4 here. For a
    // first letter from A to Z the largest value is 25 * 1274 + 6 * 49 + 48 = 32192, which fits in
    // 16 bits.
    uint32_t value = uint32_t(code.at(0).unicode()) - uint32_t(u'A');
    value = value * 26u + digitAt(code, 1);
    value = value * 7u + digitAt(code, 2);
    value = value * 7u + digitAt(code, 3);
    return uint16_t(value);
}

QString DecodeSoundexWord(uint16_t value)
{
    // 1274 is 26 * 7 * 7, the weight of the letter. For 21752 the four steps give 17, 1, 6 and 3,
    // which is R163.
    QString r(QChar(char16_t(u'A' + value / 1274)));
    r += digitChar(value / 49 % 26);
    r += digitChar(value / 7 % 7);
    r += digitChar(value % 7);
    return r;
}

bool SoundexSimilar(const QString& text, const QString& other, int32_t length)
{
    // Two empty texts have equal, empty codes and count as similar. An empty text and one that
    // isn't empty do not.
    return Soundex(text, length) == Soundex(other, length);
}

int32_t SoundexCompare(const QString& text, const QString& other, int32_t length)
{
    const int c = QString::localeAwareCompare(Soundex(text, length), Soundex(other, length));
    // Only the sign of the locale comparison has a meaning, so it is reduced to -1, 0 or 1.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool SoundexProc(const QString& text, const QString& other) { return SoundexSimilar(text, other, 4); }
// Resemblance means sounding alike at length 4: "Robert" and "Rupert" both give R163.
bool ResemblesText(const QString& text, const QString& other) { return SoundexProc(text, other); }

} // namespace strutils
