// The catalog swap: a process stopped before any rename of a swap, of its
// undo or of a repair leaves a catalog that the next start puts in order
// (old or new, folder and archive together, nothing left over); copies that
// cannot be removed and an old catalog that cannot be put back are told.
#include "common/pinned_path.h"
#include "common/qstring_print.h"
#include "sync/application.h"
#include "sync/catalog_swap.h"
#include "sync/local_database.h"
#include "domain/entities.h"
#include "sync_support.h"
#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The program's next start: the application objects made anew.
void restart()
{
    FreeGlobalApplication();
    GlobalApplication = new TCOApplication();
    GlobalApplication->Startup()->StartWorkingAction();
}

// The catalog's names in the data folder.
QStringList catalogNames(const QString& data)
{
    QStringList names;
    for (const QString& name : QDir(data).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1String("CSV")) || name.startsWith(QLatin1String("csv.zip")))
            names << name;
    names.sort();
    return names;
}

// "none", or the catalog's text when only its folder and archive are there
// and they hold the same one; else what is there.
QString catalogState(const QString& data)
{
    const QStringList names = catalogNames(data);
    if (names.isEmpty())
        return QStringLiteral("none");
    if (names != QStringList{QStringLiteral("CSV"), QStringLiteral("csv.zip")})
        return names.join(QLatin1Char(','));
    const QByteArray folder = readFile(data + QStringLiteral("/CSV/items.csv"));
    const QByteArray archive = readFile(data + QStringLiteral("/csv.zip"));
    return folder == archive ? QString::fromLatin1(folder) : QStringLiteral("mixed %1/%2").arg(folder, archive);
}

void makeCatalog(const QString& data, const QByteArray& text)
{
    QDir(data).mkpath(QStringLiteral("CSV"));
    writeFile(data + QStringLiteral("/CSV/items.csv"), text);
    writeFile(data + QStringLiteral("/csv.zip"), text);
}

// Runs body in a child process that ends right before the rename numbered
// stopAt (0: the first), as a process killed there would.
void stoppedAt(int stopAt, const std::function<void()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        int n = 0;
        TCatalogSwap::BeforeRename() = [&n, stopAt](const QString&, const QString&) {
            if (n++ == stopAt)
                _exit(0);
        };
        try {
            body();
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

TEST(CatalogSwap, AStoppedSwapIsPutInOrderAtTheNextStart)
{
    struct Case {
        bool oldCatalog;
        int stopAt;  // renames with an old catalog: 4 to apply, 4 to undo; without: 2 and 2
        int repairStopAt;  // -1: the repair is not stopped
        const char* after;
    };
    const Case cases[] = {
        // Before the new folder went in the old catalog comes back; after
        // it, the new one is finished.
        {true, 0, -1, "old"}, {true, 1, -1, "old"}, {true, 2, -1, "old"}, {true, 3, -1, "new"},
        // The undo, step by step back.
        {true, 4, -1, "new"}, {true, 5, -1, "new"}, {true, 6, -1, "old"}, {true, 7, -1, "old"}, {true, 8, -1, "old"},
        {false, 0, -1, "none"}, {false, 1, -1, "new"}, {false, 2, -1, "new"}, {false, 3, -1, "new"},
        {false, 4, -1, "none"},
        // A repair stopped in turn is finished by the start after.
        {true, 2, 0, "old"}, {true, 2, 1, "old"}, {true, 3, 0, "new"},
    };
    SyncHome home;
    const QString data = home.dataFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.oldCatalog ? "old catalog, " : "first catalog, ") << "stop at "
                                        << c.stopAt << ", repair stopped at " << c.repairStopAt);
        for (const QString& name : catalogNames(data))
            QFileInfo(data + QLatin1Char('/') + name).isDir() ? QDir(data + QLatin1Char('/') + name).removeRecursively()
                                                               : QFile::remove(data + QLatin1Char('/') + name);
        if (c.oldCatalog)
            makeCatalog(data, "old");
        stoppedAt(c.stopAt, [] {
            TCatalogSwap swap;
            QDir().mkpath(swap.NewFolder());
            writeFile(swap.NewFolder() + QStringLiteral("/items.csv"), "new");
            writeFile(swap.NewArchive(), "new");
            QString error;
            if (swap.Apply(error))
                swap.Close();  // not kept: undone
        });
        if (c.repairStopAt >= 0)
            stoppedAt(c.repairStopAt, [] { RepairCatalogSwaps(); });
        restart();
        EXPECT_EQ(GlobalApplication->Startup()->errorString, QString());
        EXPECT_EQ(catalogState(data), QLatin1String(c.after));
    }
}

namespace {

// Each entry of an archive with its MD5, as FolderListing lists files.
QString archiveListing(const QString& path)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!za)
        return QStringLiteral("<no archive>");
    QStringList lines;
    for (zip_int64_t i = 0, n = zip_get_num_entries(za, 0); i < n; ++i) {
        QByteArray bytes;
        if (zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0)) {
            char buf[65536];
            for (zip_int64_t got; (got = zip_fread(f, buf, sizeof buf)) > 0;)
                bytes.append(buf, got);
            zip_fclose(f);
        }
        lines << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0)) + QLatin1Char(' ')
                + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }
    zip_discard(za);
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// A catalog downloaded through the portal.
struct CatalogRun {
    CatalogRun()
    {
        auto engine = NewEngine(portal);
        first = RunEngine(*engine, {cdessConnect, cdessGetAreaItems}).success;
        served = archiveListing(data + QStringLiteral("/csv.zip"));
    }
    // Only the folder and the archive, holding what the portal serves.
    bool isWhole() const
    {
        return catalogNames(data) == QStringList{QStringLiteral("CSV"), QStringLiteral("csv.zip")}
            && FolderListing(data + QStringLiteral("/CSV")) == served
            && archiveListing(data + QStringLiteral("/csv.zip")) == served;
    }
    RunRecord update(int retries = 10)
    {
        auto engine = NewEngine(portal);
        engine->maxRetryCount = retries;
        return RunEngine(*engine, {cdessConnect, cdessUpdateAreaItems});
    }
    TestPortal portal;
    SyncHome home;
    const QString data = home.dataFolder();
    bool first = false;
    QString served;
};

bool told(const RunRecord& run, const QString& text)
{
    for (const QString& e : run.events)
        if (e.startsWith(QLatin1String("progress UpdateAreaItems ")) && e.contains(text))
            return true;
    return false;
}

} // namespace

// An old catalog folder that keeps a file: the update succeeds and says
// what stayed, every start says it again, and once the file can go the
// next catalog stage removes the copy before its own update.
TEST(CatalogSwap, CopiesThatStayAreTold)
{
    CatalogRun c;
    ASSERT_TRUE(c.first);
    ASSERT_TRUE(c.isWhole());
    const QString csvFile = QDir(c.data + QStringLiteral("/CSV")).entryInfoList(QDir::Files).value(0).filePath();
    ASSERT_FALSE(csvFile.isEmpty());
    Pinned pinned(csvFile);
    if (!pinned.unpin)
        GTEST_SKIP() << "this file system lets nothing be pinned";
    const RunRecord run = c.update();
    EXPECT_TRUE(run.success);
    EXPECT_TRUE(told(run, QStringLiteral("Catalog copies could not be removed from %1: CSV.old-")
                              .arg(QDir::toNativeSeparators(c.data))))
        << run.events.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.events.contains(QStringLiteral("end UpdateAreaItems UpdateAreaItems 1")));
    restart();
    EXPECT_TRUE(GlobalApplication->Startup()->errorString.startsWith(QLatin1String("Catalog copies could not be removed")))
        << GlobalApplication->Startup()->errorString.toStdString();
    pinned.release();
    EXPECT_TRUE(c.update().success);
    EXPECT_TRUE(c.isWhole()) << catalogNames(c.data).join(QLatin1Char(' ')).toStdString();
}

// The flag of a first download cannot be written and the new folder cannot
// be taken out again: the user reads that the old catalog could not be put
// back and what is where, and the next start finishes the new catalog.
TEST(CatalogSwap, ACatalogNotPutBackIsToldAndPutInOrderAtTheNextStart)
{
    CatalogRun c;
    ASSERT_TRUE(c.first);
    TCOSettings* settings = GlobalApplication->Startup()->Settings();
    settings->SyncState()->SetIsAreaItemsDownloaded(false);
    GlobalLocalDatabase->ObjectManager()->saveOrUpdate(settings);
    GlobalLocalDatabase->ObjectManager()->flush();
    const QString csv = c.data + QStringLiteral("/CSV");
    Pinned pinned;
    TCatalogSwap::BeforeRename() = [&](const QString& from, const QString& to) {
        if (from == csv && QFileInfo(to).fileName().startsWith(QLatin1String("CSV.new-")))
            pinned = Pinned(csv);
    };
    const std::function<void()> unlock = HoldDatabaseLock();
    const RunRecord run = c.update(0);
    unlock();
    TCatalogSwap::BeforeRename() = nullptr;
    if (!pinned.unpin)
        GTEST_SKIP() << "this file system lets nothing be pinned";
    pinned.release();
    EXPECT_FALSE(run.success);
    EXPECT_TRUE(told(run, QStringLiteral("The old catalog could not be put back (CSV to CSV.new-")))
        << run.events.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told(run, QStringLiteral("In %1: CSV holds the new catalog's folder; csv.zip.new-")
                              .arg(QDir::toNativeSeparators(c.data))));
    EXPECT_TRUE(told(run, QStringLiteral("The next start puts the catalog in order.")));
    EXPECT_EQ(run.errorString, QStringLiteral("database is locked (BEGIN IMMEDIATE)"));
    restart();
    EXPECT_EQ(GlobalApplication->Startup()->errorString, QString());
    EXPECT_TRUE(c.isWhole()) << catalogNames(c.data).join(QLatin1Char(' ')).toStdString();
}
