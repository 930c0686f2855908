// Finding a catalog item's JSON text in its catalog CSV file.
#include "common/qstring_print.h"
#include "domain/domain_json.h"
#include "domain/entities.h"
#include "sync/catalog_loader.h"
#include "sync/sync_stages.h"
#include <memory>
#include "sync/local_database.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Tests the way from a catalog item's GUID to its JSON text and on to an object. The first two
// tests point HOME at a temporary folder, write a small CSV file into the catalog folder and look
// items up by GUID and catalog name, then put HOME back. The last one needs no catalog: it sends a
// file object through the installed JSON writer and reader and compares what returns.
TEST(CatalogLoader, CutsWhereTheSplitEndedTheFifthField)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // Set before GetDatabaseCsvFolder is first called, so that a folder derived from HOME lies in
    // the temporary directory.
    qputenv("HOME", home.path().toUtf8());
    QDir().mkpath(GetDatabaseCsvFolder());
    const QUuid id = QUuid::fromString(QStringLiteral("{11111111-AAAA-4BBB-8CCC-111111111111}"));
    const QUuid other = QUuid::createUuid();
    QFile f(QDir(GetDatabaseCsvFolder()).filePath(QStringLiteral("lamps.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The fifth field "1" also occurs inside the GUID.
    f.write("{" + other.toString(QUuid::WithoutBraces).toLatin1() + "},x,y,z,1,\"{\"a\":0}\"\n");
    // The GUID is in lower case here and in upper case in id, yet must match. The quoted "b,c"
    // counts as one field, so the fifth ends after the 1 and the rest is the JSON, whose inner
    // quotes are not doubled; only the outer pair is taken off.
    f.write("{11111111-aaaa-4bbb-8ccc-111111111111},Lamp,\"b,c\",d,1,\"{\"Name\":\"LED\"}\"\n");
    f.write("11111111-AAAA-4BBB-8CCC-111111111112,no,braces,here,1,\"{}\"\n");
    // Closing flushes the buffered rows before the loader opens the file by its name.
    f.close();

    EXPECT_EQ(CatalogItemJsonText(id, QStringLiteral("lamps")), QStringLiteral("{\"Name\":\"LED\"}"));
    EXPECT_EQ(CatalogItemJsonText(id, QStringLiteral("../../elsewhere/lamps")),
              QStringLiteral("{\"Name\":\"LED\"}"));  // a bare file name
    EXPECT_FALSE(CatalogItemJsonText(id, QStringLiteral("missing")));
    EXPECT_FALSE(CatalogItemJsonText(QUuid::createUuid(), QStringLiteral("lamps")));
    EXPECT_FALSE(CatalogItemJsonText(QUuid::fromString(QStringLiteral("{11111111-AAAA-4BBB-8CCC-111111111112}")),
                                     QStringLiteral("lamps")));  // no braces: no match
    EXPECT_EQ(LoadCatalogAreaItem(QUuid::createUuid(), QStringLiteral("lamps")), nullptr);
    qputenv("HOME", oldHome);
}

TEST(CatalogLoader, ReadsTheItemFromItsDomainJson)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QDir().mkpath(GetDatabaseCsvFolder());
    TIBF_AreaItem source;
    source.ID = QUuid::fromString(QStringLiteral("{22222222-AAAA-4BBB-8CCC-222222222222}"));
    source.SetClassIdentifier(QStringLiteral("Ductless"));
    source.SetName(QStringLiteral("Mini-split \u00FC"));
    source.SetMaterialCost(12.5);
    TCorvaneJsonSerializer writer;
    const QString json = writer.ToJson(&source);
    QFile f(QDir(GetDatabaseCsvFolder()).filePath(QStringLiteral("units.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{22222222-AAAA-4BBB-8CCC-222222222222},Unit,b,c,d,\"" + json.toUtf8() + "\"\n");
    // The GUID can be found, but its JSON breaks off after the first key, so the lookup works and
    // the parsing has to fail.
    f.write("{22222222-AAAA-4BBB-8CCC-222222222223},Broken,b,c,d,\"{\"$typename\":\n");
    f.close();

    // The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<TIBF_AreaItem> item(
        LoadCatalogAreaItem(source.ID, QStringLiteral("units")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ClassIdentifier(), QStringLiteral("Ductless"));
    EXPECT_EQ(item->Name(), QStringLiteral("Mini-split \u00FC"));
    EXPECT_EQ(item->MaterialCost().valueOrDefault(), 12.5);
    // Each read gives an object of its own; a malformed text gives none.
    std::unique_ptr<TIBF_AreaItem> again(LoadCatalogAreaItem(source.ID, QStringLiteral("units")));
    ASSERT_TRUE(again);
    // Means something only because item is still alive: a freed object's address could be used
    // again.
    EXPECT_NE(again.get(), item.get());
    EXPECT_EQ(LoadCatalogAreaItem(QUuid::fromString(QStringLiteral("{22222222-AAAA-4BBB-8CCC-222222222223}")),
                                  QStringLiteral("units")),
              nullptr);
    qputenv("HOME", oldHome);
}

TEST(FileGraphs, TheDomainJsonReaderAndWriterAreInstalled)
{
    ASSERT_TRUE(FileGraphReader());
    ASSERT_TRUE(FileGraphWriter());
    TIBF_File file;
    file.ID = QUuid::fromString(QStringLiteral("{33333333-AAAA-4BBB-8CCC-333333333333}"));
    file.SetFileID(QStringLiteral("F-1"));
    const QString json = FileGraphWriter()(&file);
    // Owns the objects the reader asks for, so it has to outlive read, which is a plain pointer.
    std::vector<std::unique_ptr<TObject>> made;
    // Creates a new object of the requested class on each call and ignores the string argument, so
    // no existing object is reused.
    TIBF_File* read = FileGraphReader()(json, [&made](TClass cls, const QString&) -> TObject* {
        made.emplace_back(cls->create());
        return made.back().get();
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ID, file.ID);
    EXPECT_EQ(read->FileID(), QStringLiteral("F-1"));
}
