#pragma once
// The catalog's search index ("searchIndex.csv"): one entry per line,
// five comma-separated fields (search text, class identifier, item id,
// unused, caption); a field may be enclosed in double quotes, and ">><<"
// in the texts stands for a double quote.
#include <QString>
#include <QStringList>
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

// The entries of the index file in file order; lines with fewer than five
// fields are skipped. A missing file gives none. UTF-8 unless a byte-order
// mark says otherwise.
std::vector<TBOSearchItem> ReadSearchIndex(const QString& path);

} // namespace ide
