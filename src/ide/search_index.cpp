#include "ide/search_index.h"
#include "domain/models/locale_case.h"
#include "sync/catalog_loader.h"
#include <QFile>
#include <QStringDecoder>
#include <QStringMatcher>
#include <QUuid>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>

namespace ide {

QStringList SplitSearchIndexLine(const QString& line) { return SplitCatalogLine(line); }

namespace {

// Appends a field's text, with ">><<" as a double quote when asked (the
// marker looked for by its first character).
void appendText(QString& out, QStringView text, bool markers)
{
    if (markers)
        for (qsizetype from = 0, m; (m = text.indexOf(u'>', from)) >= 0;) {
            if (text.mid(m, 4) != u">><<") {
                from = m + 1;
                continue;
            }
            out += text.left(m);
            out += u'"';
            text = text.mid(m + 4);
            from = 0;
        }
    out += text;
}

// An item id in the usual form: braced upper-case hexadecimal digits in
// groups of 8, 4, 4, 4 and 12.
bool isUsualId(QStringView id)
{
    if (id.size() != 38 || id.front() != u'{' || id.back() != u'}')
        return false;
    for (qsizetype i = 1; i < 37; ++i) {
        const char16_t c = id[i].unicode();
        const bool ok = i == 9 || i == 14 || i == 19 || i == 24 ? c == u'-'
                                                                 : (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
        if (!ok)
            return false;
    }
    return true;
}

// The GUID of an id in the usual form.
QUuid usualId(QStringView id)
{
    const auto hex = [id](qsizetype at, int digits) {
        uint32_t v = 0;
        for (int k = 0; k < digits; ++k) {
            const char16_t c = id[at + k].unicode();
            v = v * 16 + (c <= u'9' ? c - u'0' : c - u'A' + 10);
        }
        return v;
    };
    return QUuid(hex(1, 8), ushort(hex(10, 4)), ushort(hex(15, 4)), uchar(hex(20, 2)), uchar(hex(22, 2)),
                 uchar(hex(25, 2)), uchar(hex(27, 2)), uchar(hex(29, 2)), uchar(hex(31, 2)), uchar(hex(33, 2)),
                 uchar(hex(35, 2)));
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
    m_entries.clear();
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
    // No more code units than the file has bytes; pages reserved and not
    // written cost no memory.
    m_text.reserve(file.size());
    preferHugePages(m_text);
    QHash<QString, uint32_t> classes;

    // The file a block at a time: UTF-8, or what a byte-order mark says.
    std::optional<QStringDecoder> decode;
    QString pending;
    for (bool atEnd = false; !atEnd;) {
        const QByteArray block = file.read(1 << 20);
        atEnd = block.isEmpty();
        if (!decode)
            decode.emplace(QStringConverter::encodingForData(block).value_or(QStringConverter::Utf8));
        pending += (*decode)(block);
        qsizetype lineStart = 0;
        for (;;) {
            qsizetype lineEnd = pending.indexOf(u'\n', lineStart);
            if (lineEnd < 0 && !atEnd)
                break;
            if (lineEnd < 0)
                lineEnd = pending.size();
            const qsizetype next = lineEnd + 1;
            if (lineEnd > lineStart && pending[lineEnd - 1] == u'\r')
                --lineEnd;
            addLine(QStringView(pending).mid(lineStart, lineEnd - lineStart), classes);
            lineStart = next;
            if (lineStart >= pending.size())
                break;
        }
        pending.remove(0, std::min(lineStart, pending.size()));
    }
}

void SearchIndex::addLine(QStringView line, QHash<QString, uint32_t>& classes)
{
    // The fields of the line (the split rules of SplitSearchIndexLine):
    // the search text and caption go straight into the buffer; the class
    // identifier and item id are read where they stand (a quoted one is
    // taken out of its quotes aside); the rest is passed over.
    const qsizetype entryStart = m_text.size();
    Span texts[2];
    QStringView cls, id;
    QString unquoted[3];
    int count = 0;
    for (qsizetype i = 0; !line.isEmpty(); ++count) {
        const bool inBuffer = count == 0 || count == 4;
        const bool quoted = i < line.size() && line[i] == u'"';
        if (!inBuffer && !quoted) {
            const qsizetype comma = line.indexOf(u',', i);
            const QStringView field = line.mid(i, (comma < 0 ? line.size() : comma) - i);
            if (count == 1)
                cls = field;
            else if (count == 2)
                id = field;
            if (comma < 0) {
                ++count;
                break;
            }
            i = comma + 1;
            continue;
        }
        QString& out = inBuffer ? m_text : unquoted[std::min(count, 3) - 1];
        if (!inBuffer)
            out.clear();
        const qsizetype at = out.size();
        if (quoted) {
            // Up to the closing quote; a doubled quote stands for one.
            for (++i;;) {
                const qsizetype quote = line.indexOf(u'"', i);
                appendText(out, line.mid(i, (quote < 0 ? line.size() : quote) - i), inBuffer);
                if (quote < 0) {
                    i = line.size();
                    break;
                }
                i = quote + 1;
                if (i < line.size() && line[i] == u'"') {
                    out += u'"';
                    ++i;
                    continue;
                }
                break;
            }
        }
        const qsizetype comma = line.indexOf(u',', i);
        const qsizetype end = comma < 0 ? line.size() : comma;
        appendText(out, line.mid(i, end - i), inBuffer);
        if (inBuffer)
            texts[count == 0 ? 0 : 1] = {uint32_t(at), uint32_t(out.size() - at)};
        else if (count == 1)
            cls = out;
        else if (count == 2)
            id = out;
        if (comma < 0) {
            ++count;
            break;
        }
        i = comma + 1;
    }
    if (count < 5) {
        m_text.truncate(entryStart);
        return;
    }
    Entry e;
    e.search = texts[0];
    e.caption = texts[1];
    // A caption like the search text is kept once.
    if (text(e.caption) == text(e.search)) {
        m_text.truncate(e.caption.at);
        e.caption = e.search;
    }
    // An item id in the usual form (braced, upper case) is kept as a GUID.
    if (isUsualId(id))
        e.id = usualId(id);
    if (e.id.isNull()) {
        e.itemId = {uint32_t(m_text.size()), uint32_t(id.size())};
        m_text += id;
    }
    // A class identifier is kept once for all its entries (looked up
    // without a copy of its text).
    auto found = classes.constFind(QString::fromRawData(cls.data(), cls.size()));
    if (found == classes.constEnd()) {
        const QString name = cls.toString();
        found = classes.insert(name, uint32_t(m_classes.size()));
        m_classes << name;
        m_classesLower << models::localeLower(name);
    }
    e.cls = *found;
    m_entries.push_back(e);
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

std::vector<uint32_t> SearchIndex::containing(const std::vector<uint32_t>& candidates, const QString& text) const
{
    if (text.isEmpty())
        return candidates;
    const QStringMatcher matcher(text, Qt::CaseInsensitive);
    std::vector<uint32_t> rows;
    for (const uint32_t i : candidates) {
        const Span s = m_entries[i].search;
        if (s.length >= uint32_t(text.size()) && matcher.indexIn(QStringView(m_text).mid(s.at, s.length)) >= 0)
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
