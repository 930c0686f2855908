#include "ide/search_index.h"
#include "domain/models/locale_case.h"
#include "sync/catalog_loader.h"
#include <QFile>
#include <QStringDecoder>
#include <QStringMatcher>
#include <QUuid>
#include <optional>
#include <sys/stat.h>

namespace ide {

QStringList SplitSearchIndexLine(const QString& line) { return SplitCatalogLine(line); }

namespace {

// Appends a field's text, with ">><<" as a double quote when asked.
void appendText(QString& out, QStringView text, bool markers)
{
    if (markers)
        for (qsizetype m; (m = text.indexOf(u">><<")) >= 0; text = text.mid(m + 4)) {
            out += text.left(m);
            out += u'"';
        }
    out += text;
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
    // the search text, item id and caption go straight into the buffer,
    // the class identifier aside, the rest nowhere.
    const qsizetype entryStart = m_text.size();
    Span fields[5];
    QString cls, id, other;
    int count = 0;
    for (qsizetype i = 0; !line.isEmpty(); ++count) {
        QString& out = count == 0 || count == 4 ? m_text : count == 1 ? cls : count == 2 ? id : other;
        other.clear();
        const qsizetype at = out.size();
        const bool markers = count == 0 || count == 4;
        if (i < line.size() && line[i] == u'"') {
            // Up to the closing quote; a doubled quote stands for one.
            for (++i;;) {
                const qsizetype quote = line.indexOf(u'"', i);
                appendText(out, line.mid(i, (quote < 0 ? line.size() : quote) - i), markers);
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
        appendText(out, line.mid(i, end - i), markers);
        if (count < 5)
            fields[count] = {uint32_t(at), uint32_t(out.size() - at)};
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
    e.search = fields[0];
    e.caption = fields[4];
    // A caption like the search text is kept once.
    if (text(e.caption) == text(e.search)) {
        m_text.truncate(e.caption.at);
        e.caption = e.search;
    }
    // An item id in the usual form (braced, upper case) is kept as a GUID.
    e.id = QUuid::fromString(id);
    if (e.id.isNull() || id != e.id.toString(QUuid::WithBraces).toUpper()) {
        e.id = QUuid();
        e.itemId = {uint32_t(m_text.size()), uint32_t(id.size())};
        m_text += id;
    }
    // A class identifier is kept once for all its entries.
    auto found = classes.constFind(cls);
    if (found == classes.constEnd()) {
        found = classes.insert(cls, uint32_t(m_classes.size()));
        m_classes << cls;
        m_classesLower << models::localeLower(cls);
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
