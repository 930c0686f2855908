#pragma once
// The catalog's search index ("searchIndex.csv"): one entry per line,
// five comma-separated fields (search text, class identifier, item id,
// unused, caption); a field may be enclosed in double quotes, and ">><<"
// in the texts stands for a double quote.
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

struct TBOSearchItem {
    QString searchstring;     // shown as the entry's caption and searched
    QString objectCaption;
    QString classIdentifier;
    QString itemId;           // the item's GUID as text
};

namespace ide {

// The fields of one line: commas separate, blanks do not; a field that
// starts with a double quote runs to its closing quote and may hold
// commas, a doubled quote inside standing for one. An empty line has none.
QStringList SplitSearchIndexLine(const QString& line);

// The index read once into a compact form: the texts of all entries one
// after another in one buffer, each class identifier once, item ids as
// GUIDs; a catalog of 200,000 entries is a few allocations, and a fresh
// page of memory is costly enough that its size is its reading time.
class SearchIndex {
public:
    // Reads the file; lines with fewer than five fields are skipped. A
    // missing file gives no entries. UTF-8 unless a byte-order mark says
    // otherwise.
    void read(const QString& path);
    // Reads the file unless it is the one read last and unchanged since:
    // the same file (not another one put in its place), its size and
    // modification time as they were. True when it read.
    bool readIfChanged(const QString& path);

    size_t size() const { return m_entries.size(); }
    QStringView searchString(size_t i) const { return text(m_search[i]); }
    QStringView caption(size_t i) const { return text(m_entries[i].caption); }
    QString itemId(size_t i) const
    {
        const Entry& e = m_entries[i];
        return e.id.isNull() ? text(e.itemId).toString() : e.id.toString(QUuid::WithBraces).toUpper();
    }
    const QString& classIdentifier(size_t i) const { return m_classes[m_entries[i].cls]; }
    TBOSearchItem item(size_t i) const;

    // The entries, in file order, whose class identifier equals the given
    // one when both are lower-cased (all entries for a null text).
    std::vector<uint32_t> ofClass(const QString& classIdentifier) const;
    // Those of the candidates whose search text contains the text, both
    // upper-cased unit by unit (all of them for an empty text).
    std::vector<uint32_t> containing(const std::vector<uint32_t>& candidates, const QString& text) const;

private:
    struct Span {
        uint32_t at = 0, length = 0;
    };
    struct Entry {
        Span caption, itemId;
        uint32_t cls = 0;
        QUuid id;  // an item id in the usual form, else null and the text
    };
    // What tells a file from the one read before; no stamp for a file
    // that is not there.
    struct Stamp {
        uint64_t device = 0, inode = 0;
        int64_t size = 0, modified = 0;  // modified: nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    // The class identifiers read so far, by their exact text: positions in
    // m_classes, in a table of cells (position + 1, 0 for none).
    struct ClassTable {
        std::vector<uint32_t> cells;
        // The position of name in names; names.size() when it is not there.
        uint32_t find(QStringView name, const QStringList& names) const;
        // Indexes names[index], the names before it indexed already.
        void add(uint32_t index, const QStringList& names);
        static size_t hash(QStringView name);
    };
    void addLine(QStringView line, ClassTable& classes);
    QStringView text(Span s) const { return QStringView(m_text).mid(s.at, s.length); }

    QString m_text;               // while read: m_used units written of its size
    qsizetype m_used = 0;
    std::deque<Entry> m_entries;  // a deque grows without copying
    // The entries' search texts apart, in entry order: a search reads them
    // and nothing else.
    std::vector<Span> m_search;
    QStringList m_classes;
    QStringList m_classesLower;
    bool m_read = false;
    QString m_path;
    std::optional<Stamp> m_stamp;
};

// The entries of the index file in file order (see SearchIndex::read).
std::vector<TBOSearchItem> ReadSearchIndex(const QString& path);

} // namespace ide
