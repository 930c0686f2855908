#include "ide/search_index.h"
#include "domain/models/locale_case.h"
#include "sync/catalog_loader.h"
#include <QFile>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <bit>
#include <optional>
#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/stat.h>

namespace ide {

QStringList SplitSearchIndexLine(const QString& line) { return SplitCatalogLine(line); }

namespace {

// The first position from i on (below n) of a unit equal to a, b or c; n
// when there is none. Eight units at a time where the processor allows.
qsizetype findAny(const char16_t* s, qsizetype n, qsizetype i, char16_t a, char16_t b, char16_t c)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a));
    const __m128i vb = _mm_set1_epi16(short(b));
    const __m128i vc = _mm_set1_epi16(short(c));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)), _mm_cmpeq_epi16(v, vc));
        if (const int mask = _mm_movemask_epi8(hits))
            return i + (std::countr_zero(unsigned(mask)) >> 1);
    }
#endif
    for (; i < n; ++i)
        if (s[i] == a || s[i] == b || s[i] == c)
            return i;
    return n;
}

qsizetype findEither(const char16_t* s, qsizetype n, qsizetype i, char16_t a, char16_t b)
{
    return findAny(s, n, i, a, b, b);
}

// A field of a line from position i (the split rules of
// SplitSearchIndexLine): a field that starts with a double quote runs to its
// closing quote, a doubled quote standing for one, and on to the comma; any
// other runs to the comma. Its text is written from out on (out is moved
// past it), with ">><<" as one double quote when Markers is set; a null out
// passes over the field. Returns the position after the comma, or -1 when
// the field ends the line.
template <bool Markers>
qsizetype readField(const char16_t* s, qsizetype n, qsizetype i, char16_t*& out)
{
    // The text from i up to the next unit that ends the run (stop, or the
    // first of a marker), copied; returns that unit's position.
    const auto run = [&](qsizetype from, char16_t stop) {
        const qsizetype to = findEither(s, n, from, stop, Markers ? u'>' : stop);
        if (out) {
            std::copy(s + from, s + to, out);
            out += to - from;
        }
        return to;
    };
    // A marker at i, given s[i] is '>'.
    const auto marker = [s, n](qsizetype at) {
        return at + 3 < n && s[at + 1] == u'>' && s[at + 2] == u'<' && s[at + 3] == u'<';
    };
    const auto put = [&out](char16_t c) {
        if (out)
            *out++ = c;
    };
    if (i < n && s[i] == u'"') {
        for (++i;;) {
            i = run(i, u'"');
            if (i >= n)
                return -1;
            if (s[i] == u'>') {
                if (marker(i)) {
                    put(u'"');
                    i += 4;
                } else {
                    put(u'>');
                    ++i;
                }
                continue;
            }
            if (i + 1 < n && s[i + 1] == u'"') {  // a doubled quote
                put(u'"');
                i += 2;
                continue;
            }
            ++i;  // the closing quote
            break;
        }
    }
    for (;;) {
        i = run(i, u',');
        if (i >= n)
            return -1;
        if (s[i] == u',')
            return i + 1;
        if (marker(i)) {
            put(u'"');
            i += 4;
        } else {
            put(u'>');
            ++i;
        }
    }
}

// The value of an upper-case hexadecimal digit, -1 for any other unit
// (a table: the digits of ids come in no order a branch could foresee).
struct HexDigits {
    signed char value[128];
    constexpr HexDigits() : value()
    {
        for (int c = 0; c < 128; ++c)
            value[c] = c >= '0' && c <= '9' ? (c - '0') : c >= 'A' && c <= 'F' ? (c - 'A' + 10) : -1;
    }
};
constexpr HexDigits hexDigits;
inline int hexDigit(char16_t c) { return c < 128 ? hexDigits.value[c] : -1; }

// The GUID of an item id in the usual form (braced upper-case hexadecimal
// digits in groups of 8, 4, 4, 4 and 12); null for any other text.
QUuid usualId(QStringView id)
{
    if (id.size() != 38 || id.front() != u'{' || id.back() != u'}')
        return QUuid();
    uchar bytes[16];
    int k = 0;
    for (qsizetype i = 1; i < 37;) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (id[i] != u'-')
                return QUuid();
            ++i;
            continue;
        }
        const int high = hexDigit(id[i].unicode());
        const int low = hexDigit(id[i + 1].unicode());
        if ((high | low) < 0)
            return QUuid();
        const int pair = high * 16 + low;
        i += 2;
        bytes[k++] = uchar(pair);
    }
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
}

// Asks for huge pages for the reserved memory of a large text: the index's
// text is written once front to back, and on a virtual machine a fault per
// small page costs more than reading what goes into it.
void preferHugePages(QString& text)
{
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    auto from = reinterpret_cast<uintptr_t>(text.data());
    const uintptr_t to = (from + size_t(text.capacity()) * sizeof(QChar)) & ~(huge - 1);
    from = (from + huge - 1) & ~(huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

template <typename Stamp>
Stamp stampOf(const struct stat& st)
{
    return {uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
            int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

} // namespace

uint32_t SearchIndex::ClassTable::find(QStringView name, const QStringList& names) const
{
    if (!cells.empty())
        for (size_t i = hash(name) & (cells.size() - 1);; i = (i + 1) & (cells.size() - 1)) {
            const uint32_t at = cells[i];
            if (!at)
                break;
            if (names[qsizetype(at - 1)] == name)
                return at - 1;
        }
    return uint32_t(names.size());
}

void SearchIndex::ClassTable::add(uint32_t index, const QStringList& names)
{
    if ((index + 1) * 2 > cells.size()) {
        // Twice as many cells, every name placed again.
        cells.assign(std::max<size_t>(16, cells.size() * 2), 0);
        for (uint32_t k = 0; k < index; ++k)
            add(k, names);
    }
    for (size_t i = hash(names[qsizetype(index)]) & (cells.size() - 1);; i = (i + 1) & (cells.size() - 1))
        if (!cells[i]) {
            cells[i] = index + 1;
            return;
        }
}

size_t SearchIndex::ClassTable::hash(QStringView name)
{
    uint64_t h = 1469598103934665603ull;
    for (const QChar c : name)
        h = (h ^ c.unicode()) * 1099511628211ull;
    return size_t(h ^ (h >> 29));
}

bool SearchIndex::readIfChanged(const QString& path)
{
    struct stat st;
    std::optional<Stamp> now;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        now = stampOf<Stamp>(st);
    if (m_read && path == m_path && now == m_stamp)
        return false;
    read(path);
    return true;
}

void SearchIndex::read(const QString& path)
{
    m_text.clear();
    m_used = 0;
    m_entries.clear();
    m_search.clear();
    m_search.shrink_to_fit();
    m_classes.clear();
    m_classesLower.clear();
    m_read = true;
    m_path = path;
    m_stamp.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The stamp of the file as opened: a change while it is read shows at
    // the next look.
    struct stat st;
    if (::fstat(file.handle(), &st) == 0)
        m_stamp = stampOf<Stamp>(st);
    // No more code units than the file has bytes (a line's texts are no
    // longer than the line); pages reserved and not written cost no memory.
    m_text = QString(qsizetype(std::max<qint64>(file.size(), 0)), Qt::Uninitialized);
    preferHugePages(m_text);
    m_used = 0;
    ClassTable classes;

    // The file a block at a time: UTF-8, or what a byte-order mark says;
    // the block and its text in buffers kept for the whole file.
    std::optional<QStringDecoder> decode;
    constexpr qsizetype kBlock = 1 << 20;
    std::vector<char> bytes(kBlock);
    std::vector<char16_t> pending;   // the text of the blocks not yet read as lines
    qsizetype kept = 0;              // units in pending (a line not yet ended)
    for (bool atEnd = false; !atEnd;) {
        const qint64 got = file.read(bytes.data(), kBlock);
        atEnd = got <= 0;
        const QByteArrayView block(bytes.data(), got > 0 ? got : 0);
        if (!decode)
            decode.emplace(QStringConverter::encodingForData(block).value_or(QStringConverter::Utf8));
        // Grown when need be, never shrunk: a vector zeroes what it grows by.
        pending.resize(std::max(pending.size(), size_t(kept + decode->requiredSpace(block.size()))));
        kept = reinterpret_cast<char16_t*>(decode->appendToBuffer(reinterpret_cast<QChar*>(pending.data() + kept), block))
               - pending.data();
        const char16_t* const units = pending.data();
        qsizetype lineStart = 0;
        for (;;) {
            qsizetype lineEnd = findEither(units, kept, lineStart, u'\n', u'\n');
            if (lineEnd == kept && !atEnd)
                break;
            const qsizetype next = lineEnd + 1;
            if (lineEnd > lineStart && units[lineEnd - 1] == u'\r')
                --lineEnd;
            addLine(QStringView(units + lineStart, lineEnd - lineStart), classes);
            lineStart = next;
            if (lineStart >= kept)
                break;
        }
        lineStart = std::min(lineStart, kept);
        std::copy(pending.begin() + lineStart, pending.begin() + kept, pending.begin());
        kept -= lineStart;
    }
    m_text.truncate(m_used);
}

void SearchIndex::addLine(QStringView line, ClassTable& classes)
{
    if (line.isEmpty())
        return;
    // The search text and caption go straight into the buffer; the class
    // identifier and item id are read where they stand (a quoted one is
    // taken out of its quotes aside); the fourth field is passed over.
    if (m_used + line.size() > m_text.size()) {
        // More text than the file's size promised (it grew while read).
        m_text.resize(std::max(m_text.size() * 2, m_used + line.size()));
    }
    char16_t* const buffer = reinterpret_cast<char16_t*>(m_text.data());
    const char16_t* const s = line.utf16();
    const qsizetype n = line.size();
    const qsizetype entryStart = m_used;
    char16_t* out = buffer + m_used;
    const auto toBuffer = [&](qsizetype& i, Span& span) {
        span.at = uint32_t(out - buffer);
        i = readField<true>(s, n, i, out);
        span.length = uint32_t(out - buffer - span.at);
    };
    // A field read in place unless quoted.
    QString unquoted[2];
    const auto inPlace = [&](qsizetype& i, QStringView& field, QString& aside) {
        if (i < n && s[i] != u'"') {
            const qsizetype end = findEither(s, n, i, u',', u',');
            field = QStringView(s + i, end - i);
            i = end < n ? end + 1 : -1;
            return;
        }
        char16_t* none = nullptr;
        const qsizetype from = i;
        i = readField<false>(s, n, i, none);
        // Again, now that its length is known.
        aside.resize((i < 0 ? n : i) - from);
        char16_t* to = reinterpret_cast<char16_t*>(aside.data());
        char16_t* const start = to;
        readField<false>(s, n, from, to);
        aside.truncate(to - start);
        field = aside;
    };
    Entry e;
    Span search;
    QStringView cls, id;
    qsizetype i = 0;
    toBuffer(i, search);
    if (i >= 0)
        inPlace(i, cls, unquoted[0]);
    if (i >= 0)
        inPlace(i, id, unquoted[1]);
    if (i >= 0) {
        char16_t* none = nullptr;
        i = readField<false>(s, n, i, none);
    }
    if (i < 0) {  // fewer than five fields
        m_used = entryStart;
        return;
    }
    toBuffer(i, e.caption);
    m_used = out - buffer;
    // A caption like the search text is kept once.
    if (text(e.caption) == text(search)) {
        m_used = e.caption.at;
        e.caption = search;
    }
    // An item id in the usual form (braced, upper case) is kept as a GUID.
    e.id = usualId(id);
    if (e.id.isNull()) {
        e.itemId = {uint32_t(m_used), uint32_t(id.size())};
        std::copy(id.utf16(), id.utf16() + id.size(), buffer + m_used);
        m_used += id.size();
    }
    // A class identifier is kept once for all its entries (looked up
    // without a copy of its text).
    e.cls = classes.find(cls, m_classes);
    if (e.cls == uint32_t(m_classes.size())) {
        m_classes << cls.toString();
        m_classesLower << models::localeLower(m_classes.constLast());
        classes.add(e.cls, m_classes);
    }
    m_entries.push_back(e);
    m_search.push_back(search);
}

TBOSearchItem SearchIndex::item(size_t i) const
{
    return {searchString(i).toString(), caption(i).toString(), classIdentifier(i), itemId(i)};
}

std::vector<uint32_t> SearchIndex::ofClass(const QString& classIdentifier) const
{
    std::vector<uint32_t> rows;
    if (classIdentifier.isNull()) {
        rows.resize(m_entries.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = uint32_t(i);
        return rows;
    }
    const QString lower = models::localeLower(classIdentifier);
    std::vector<bool> wanted(size_t(m_classes.size()));
    for (qsizetype c = 0; c < m_classes.size(); ++c)
        wanted[size_t(c)] = m_classesLower[c] == lower;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (wanted[m_entries[i].cls])
            rows.push_back(uint32_t(i));
    return rows;
}

namespace {

// A code unit upper-cased on its own (the simple mapping, which keeps the
// text's length): ASCII from a table, the rest as QChar maps it.
struct UpperUnits {
    char16_t ascii[128];
    constexpr UpperUnits() : ascii()
    {
        for (char16_t c = 0; c < 128; ++c)
            ascii[c] = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    }
    char16_t operator()(char16_t c) const { return c < 128 ? ascii[c] : QChar::toUpper(c); }
};
constexpr UpperUnits upper;

// Whether text contains the pattern (already upper-cased, not empty),
// comparing upper-cased code units.
inline bool containsUpper(QStringView text, QStringView pattern)
{
    const char16_t* const s = text.utf16();
    const char16_t* const p = pattern.utf16();
    const qsizetype m = pattern.size();
    const qsizetype starts = text.size() - m + 1;   // positions where the pattern fits
    const auto matchesAt = [&](qsizetype at) {
        qsizetype k = 1;
        while (k < m && upper(s[at + k]) == p[k])
            ++k;
        return k == m;
    };
    const char16_t first = p[0];
    if (first < 128) {
        // The units whose upper case is an ASCII unit: itself, its lower
        // case, and for I and S a dotless i and a long s.
        const bool letter = first >= u'A' && first <= u'Z';
        const char16_t lower = letter ? char16_t(first + 32) : first;
        const char16_t other = first == u'I' ? u'\u0131' : first == u'S' ? u'\u017F' : first;
        for (qsizetype at = 0; (at = findAny(s, starts, at, first, lower, other)) < starts; ++at)
            if (matchesAt(at))
                return true;
        return false;
    }
    for (qsizetype at = 0; at < starts; ++at)
        if (upper(s[at]) == first && matchesAt(at))
            return true;
    return false;
}

} // namespace

std::vector<uint32_t> SearchIndex::containing(const std::vector<uint32_t>& candidates, const QString& text) const
{
    if (text.isEmpty())
        return candidates;
    QString pattern = text;
    for (QChar& c : pattern)
        c = QChar(upper(c.unicode()));
    std::vector<uint32_t> rows;
    const char16_t* const texts = reinterpret_cast<const char16_t*>(m_text.constData());
    for (const uint32_t i : candidates) {
        const Span span = m_search[i];
        if (containsUpper(QStringView(texts + span.at, span.length), pattern))
            rows.push_back(i);
    }
    return rows;
}

std::vector<TBOSearchItem> ReadSearchIndex(const QString& path)
{
    SearchIndex index;
    index.read(path);
    std::vector<TBOSearchItem> items;
    items.reserve(index.size());
    for (size_t i = 0; i < index.size(); ++i)
        items.push_back(index.item(i));
    return items;
}

} // namespace ide
