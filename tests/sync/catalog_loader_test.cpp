// Finding a catalog item's JSON text in its catalog CSV file.
#include "common/qstring_print.h"
#include "sync/catalog_loader.h"
#include "sync/local_database.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CatalogLoader, CutsWhereTheSplitEndedTheFifthField)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QDir().mkpath(GetDatabaseCsvFolder());
    const QUuid id = QUuid::fromString(QStringLiteral("{11111111-AAAA-4BBB-8CCC-111111111111}"));
    const QUuid other = QUuid::createUuid();
    QFile f(QDir(GetDatabaseCsvFolder()).filePath(QStringLiteral("lamps.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The fifth field "1" also occurs inside the GUID.
    f.write("{" + other.toString(QUuid::WithoutBraces).toLatin1() + "},x,y,z,1,\"{\"a\":0}\"\n");
    f.write("{11111111-aaaa-4bbb-8ccc-111111111111},Lamp,\"b,c\",d,1,\"{\"Name\":\"LED\"}\"\n");
    f.write("11111111-AAAA-4BBB-8CCC-111111111112,no,braces,here,1,\"{}\"\n");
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
