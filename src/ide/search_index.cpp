#include "ide/search_index.h"
#include <QFile>
#include <QTextStream>

namespace ide {

QStringList SplitSearchIndexLine(const QString& line)
{
    QStringList fields;
    const qsizetype n = line.size();
    if (n == 0)
        return fields;
    qsizetype i = 0;
    while (true) {
        QString field;
        if (line[i] == u'"') {
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        }
        while (i < n && line[i] != u',')
            field += line[i++];
        fields << field;
        if (i >= n)
            break;
        ++i;  // the comma; a comma at the end gives an empty last field
        if (i == n) {
            fields << QString();
            break;
        }
    }
    return fields;
}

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
