#pragma once
// Catalog items from the CSV files the catalog download extracted: one line
// per item, its first field the item's GUID and, after the fifth field, the
// item's domain JSON text.
#include <QString>
#include <QUuid>
#include <optional>

#include <QStringList>
#include <vector>

class TIBF_AreaItem;

// The fields of one line of a catalog file or of the search index:
// comma-separated, a field that starts with a quote runs to the closing
// quote (doubled quotes inside stand for one) and on to the next comma. With
// ends, ends[i] is the offset just after field i's raw text.
QStringList SplitCatalogLine(const QString& line, std::vector<qsizetype>* ends = nullptr);

// The domain JSON text of the catalog item ID in the catalog's file, or
// nothing (no file, no such line, a line too short). The catalog name is
// reduced to a bare file name.
std::optional<QString> CatalogItemJsonText(const QUuid& ID, const QString& catalogName);

// A new area item read from the catalog, owned by the caller and held by no
// object manager; nullptr on any failure.
TIBF_AreaItem* LoadCatalogAreaItem(const QUuid& ID, const QString& catalogName);

class TDeSerializeStringToAreaItem {
public:
    // JSONString: Base64 text of a domain JSON object.
    static TIBF_AreaItem* DeSerializeStringToAreaItem(const QString& JSONString);
};
