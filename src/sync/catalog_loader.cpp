/*
 * Fetches a single item from a catalog's CSV file and builds its entity. CatalogItemJsonText scans
 * for the line whose first field is the ID and cuts the JSON out of it, using the field ends that
 * SplitCatalogLine reports; LoadCatalogAreaItem passes that text on as base64, which
 * DeSerializeStringToAreaItem decodes and reads. The item goes to the caller, while the other
 * objects made on the way stay in a list that lasts for the run.
 */
#include "sync/catalog_loader.h"
#include "domain/domain_json.h"
#include <memory>
#include <vector>
#include "domain/entities.h"
#include "sync/local_database.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The line breaks stand between the lines, with none after the last: 100 characters become 76, a
// break and 24. QByteArray::fromBase64 skips the breaks when the text is decoded.
QString base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QString out;
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i > 0)
            out += QStringLiteral("\r\n");
        out += QString::fromLatin1(b64.mid(i, 76));
    }
    return out;
}

} // namespace

// The line "a ""b""",c gives the fields a "b" and c, with ends 9 and 11: each end is the index of
// the comma after the field, or the line length for the last one. An empty line has no fields, but
// a trailing comma adds an empty last field.
QStringList SplitCatalogLine(const QString& line, std::vector<qsizetype>* ends)
{
    QStringList fields;
    if (ends)
        ends->clear();
    qsizetype i = 0;
    const qsizetype n = line.size();
    if (n == 0)
        return fields;
    while (true) {
        QString field;
        if (i < n && line[i] == u'"') {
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
            // Text between a closing quote and the next comma is kept as part of the field: "a"b
            // becomes ab.
            while (i < n && line[i] != u',')
                field += line[i++];
        } else {
            while (i < n && line[i] != u',')
                field += line[i++];
        }
        fields << field;
        if (ends)
            ends->push_back(i);
        if (i >= n)
            break;
        ++i;  // the comma
    }
    return fields;
}


std::optional<QString> CatalogItemJsonText(const QUuid& ID, const QString& catalogName)
{
    // Any folder part is dropped, so "sub/x" looks for x.csv directly in the CSV folder.
    const QString name = QFileInfo(catalogName).fileName();
    if (name.isEmpty())
        return std::nullopt;
    QFile file(QDir(GetDatabaseCsvFolder()).filePath(name + QStringLiteral(".csv")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The first field is upper-cased before the comparison, so its case does not matter, but it
    // must have the braces.
    const QString id = ID.toString(QUuid::WithBraces).toUpper();
    QTextStream in(&file);
    std::vector<qsizetype> ends;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList fields = SplitCatalogLine(line, &ends);
        if (fields.isEmpty() || fields[0].toUpper() != id)
            continue;
        // Five fields are needed for ends[4] to exist. A matching line with fewer ends the search;
        // later lines are not tried.
        if (fields.size() < 5)
            return std::nullopt;
        // The text starts after the comma and quote that follow the fifth
        // field where the split ended it, and loses its closing quote.
        QString json = line.mid(ends[4] + 2);
        // With ends[4] at 40, the comma is at 40, the quote at 41 and the text starts at 42. It is
        // cut from the raw line, so commas inside the JSON do no harm, and doubled quotes stay
        // doubled.
        json.chop(1);
        return json;
    }
    return std::nullopt;
}

TIBF_AreaItem* LoadCatalogAreaItem(const QUuid& ID, const QString& catalogName)
{
    // A missing file, an unknown ID and a failed read all end in null, so the caller cannot tell
    // them apart.
    try {
        const std::optional<QString> json = CatalogItemJsonText(ID, catalogName);
        if (!json)
            return nullptr;
        return TDeSerializeStringToAreaItem::DeSerializeStringToAreaItem(base64Lines(json->toUtf8()));
    } catch (const std::exception&) {
        return nullptr;
    }
}

namespace {

// Objects a catalog item refers to belong to no object manager; they are
// kept here for the rest of the run, as long as the item may use them.
std::vector<std::unique_ptr<TObject>>& catalogObjects()
{
    static std::vector<std::unique_ptr<TObject>> objects;
    return objects;
}

} // namespace

TIBF_AreaItem* TDeSerializeStringToAreaItem::DeSerializeStringToAreaItem(const QString& JSONString)
{
    const QString text = QString::fromUtf8(QByteArray::fromBase64(JSONString.toLatin1()));
    TCorvaneJsonDeserializer reader;
    // Owns every new object while the reader runs, so an exception frees them all.
    std::vector<std::unique_ptr<TObject>> made;
    // Every object asked for is a new instance of its class.
    reader.OnFindObject = [&made](TCorvaneJsonDeserializer&, TClass objectClass, const QString&) -> TObject* {
        if (!objectClass || !objectClass->hasFactory())
            return nullptr;
        made.emplace_back(objectClass->create());
        return made.back().get();
    };
    TObject* read = reader.FromJsonText(text, TIBF_AreaItem::StaticClass());
    auto* item = dynamic_cast<TIBF_AreaItem*>(read);
    // Ownership is split here. If the result is no TIBF_AreaItem, item is null, the objects all go
    // to the lasting list and the caller gets null.
    for (auto& obj : made) {
        if (obj.get() == item)
            obj.release();  // the caller's
        else
            catalogObjects().push_back(std::move(obj));
    }
    return item;
}
