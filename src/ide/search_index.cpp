#include "ide/search_index.h"
#include "sync/catalog_loader.h"
#include <QFile>
#include <QTextStream>

namespace ide {

QStringList SplitSearchIndexLine(const QString& line) { return SplitCatalogLine(line); }

std::vector<TBOSearchItem> ReadSearchIndex(const QString& path)
{
    std::vector<TBOSearchItem> items;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return items;
    QTextStream in(&file);  // UTF-8, or what a byte-order mark says
    const QString quote = QStringLiteral("\"");
    const QString marker = QStringLiteral(">><<");
    while (!in.atEnd()) {
        const QStringList f = SplitSearchIndexLine(in.readLine());
        if (f.size() < 5)
            continue;
        items.push_back({QString(f[0]).replace(marker, quote), QString(f[4]).replace(marker, quote), f[1], f[2]});
    }
    return items;
}

} // namespace ide
