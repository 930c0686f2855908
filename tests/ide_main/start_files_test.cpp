// The files the program reads at start, broken: each is set aside with the
// time in its name, the window starts with what a missing file gives, and
// the log pane and one message say which file and why.
#include "main_fixture.h"
#include "common/pinned_path.h"

#include "domain/case_helpers.h"
#include "domain/entities.h"
#include "project/configuration.h"
#include "project/project.h"
#include "sync/application.h"
#include "sync/local_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace idetest;

namespace {

QString dataFolder() { return casehelpers::GetWorkingFolder(); }

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files set aside beside name, oldest first.
QStringList setAside(const QString& folder, const QString& name)
{
    return QDir(folder).entryList({name + QStringLiteral(".unreadable-*")}, QDir::Files, QDir::Name);
}

void removeSetAside(const QString& folder, const QString& name)
{
    for (const QString& f : setAside(folder, name))
        QFile::remove(QDir(folder).filePath(f));
}

// The program's start: the main window is created and shown; the one
// message of the start is answered. Returns the message (empty: none came).
struct Start {
    std::unique_ptr<TFormMain> win;
    ModalAnswer message;
    void run()
    {
        answerNextBox(QMessageBox::Ok, &message);
        win = std::make_unique<TFormMain>();
        win->show();
        ASSERT_TRUE(waitFor([this] { return message.seen; }));
    }
    ~Start()
    {
        if (win)
            win->close();
    }
};

} // namespace

TEST(StartFiles, AConfigurationThatCannotBeReadIsSetAsideAndTheDefaultsUsed)
{
    const struct {
        const char* what;
        QByteArray text;
        const char* says = nullptr;  // a part of the reason, when given
    } cases[] = {
        {"a rectangle of three numbers", R"({"posMain":[1,2,3]})"},
        {"an array", "[1]"},
        {"no JSON", "nonsense"},
        {"a rectangle as text", R"({"posMain":"x"})"},
        {"a flag as text", R"({"visibleOptions":"yes"})"},
        {"a path as a number", R"({"lastProjectPath":12})"},
        {"an empty rectangle", R"({"posClassMapping":[]})"},
        {"a rectangle holding text", R"({"posMain":[10,10,"900",700,[10,10],[900,700]]})"},
        {"a rectangle holding 1e10", R"({"posOptions":[10,10,1e10,700,[10,10],[1e10,700]]})"},
        {"a point array too short", R"({"posMain":[10,10,900,700,[10],[900,700]]})"},
        // Numbers beyond a 32-bit integer are refused, not cut to one.
        {"a corner past 32 bits", R"({"posMain":[10,10,4294968196,700,[10,10],[4294968196,700]]})",
         "'posMain': 4294968196 is out of range"},
        {"a corner below 32 bits", R"({"posMain":[-2147483649,10,900,700,[-2147483649,10],[900,700]]})",
         "'posMain': -2147483649 is out of range"},
        {"a tool box width past 32 bits", R"({"toolBoxWidth":99999999999})",
         "'toolBoxWidth': 99999999999 is out of range"},
    };
    const QString path = casehelpers::GetConfigurationFilePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.text);
        Start start;
        start.run();
        TFormMain& win = *start.win;
        // The defaults of a missing file.
        EXPECT_TRUE(win.configuration()->lastProjectPath.isEmpty());
        EXPECT_EQ(win.configuration()->posMain, TRect());
        EXPECT_FALSE(win.configuration()->visibleOptions);
        EXPECT_EQ(win.windowTitle(), QStringLiteral("VORN IDE"));
        // The file kept, under a new name.
        EXPECT_FALSE(QFileInfo::exists(path));
        const QStringList aside = setAside(dataFolder(), QStringLiteral("configuration.json"));
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(QDir(dataFolder()).filePath(aside[0])), c.text);
        // The message and the log name the file, the reason and the new name.
        EXPECT_TRUE(start.message.text.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" could not be read: ")))
            << start.message.text.toStdString();
        EXPECT_TRUE(start.message.text.contains(aside[0])) << start.message.text.toStdString();
        if (c.says) {
            EXPECT_TRUE(start.message.text.contains(QLatin1String(c.says))) << start.message.text.toStdString();
        }
        EXPECT_TRUE(logLines(win).join(u'\n').contains(start.message.text));
        // Closing writes a sound configuration again.
        ASSERT_TRUE(win.close());
        std::unique_ptr<TConfiguration> written(TConfiguration::LoadFromFile(path));
        EXPECT_TRUE(written);
        removeSetAside(dataFolder(), QStringLiteral("configuration.json"));
        QFile::remove(path);
    }
}

TEST(StartFiles, ADatabaseFileThatIsDamagedOrNoDatabaseIsSetAsideAndANewOneBuilt)
{
    const QString db = dataFolder() + QStringLiteral("/VOVIRUR.sdb");
    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"no database", [&] { writeFile(db, "garbage, no database at all"); }},
        {"its pages overwritten",
         [&] {
             QFile f(db);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.seek(100);
             f.write(QByteArray(int(f.size()) - 100, '\0'));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A sound database of an earlier run; the program starts with no
        // connection open on it.
        FreeGlobalApplication();
        { TLocalDatabase earlier; }
        ASSERT_TRUE(QFileInfo::exists(db));
        c.damage();
        QFile::remove(db + QStringLiteral("-wal"));
        QFile::remove(db + QStringLiteral("-shm"));
        const QByteArray damaged = readFile(db);

        Start start;
        start.run();
        // A new database with a new settings row.
        ASSERT_TRUE(start.win->settingsObject());
        EXPECT_FALSE(start.win->settingsObject()->IsUserAndPasswordCorrect());
        const QStringList aside = setAside(dataFolder(), QStringLiteral("VOVIRUR.sdb"));
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(readFile(QDir(dataFolder()).filePath(aside[0])), damaged);
        EXPECT_TRUE(start.message.text.startsWith(QDir::toNativeSeparators(db) + QStringLiteral(" could not be read: ")))
            << start.message.text.toStdString();
        EXPECT_TRUE(start.message.text.contains(aside[0])) << start.message.text.toStdString();
        removeSetAside(dataFolder(), QStringLiteral("VOVIRUR.sdb"));
    }
}

// An earlier run ended without closing its database: the write-ahead log
// and shared-memory files lie beside it. They go aside with the damaged
// file, the log whole, and the new database takes nothing from it.
TEST(StartFiles, TheLogFilesOfADamagedDatabaseGoAsideWithIt)
{
    const QString db = dataFolder() + QStringLiteral("/VOVIRUR.sdb");
    const QString suffixes[] = {QStringLiteral("-wal"), QStringLiteral("-shm")};
    FreeGlobalApplication();
    QFile::remove(db);
    for (const QString& s : suffixes)
        QFile::remove(db + s);
    // A sound database of an earlier run, then a table written to its log
    // by a connection still open: the files copied then are what a crash
    // leaves. Its pages overwritten after the header, the database reads
    // its first page from the log and the rest damaged.
    { TLocalDatabase earlier; }
    QTemporaryDir scratch;
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &conn), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(conn,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           " CREATE TABLE FromTheOldLog(x); INSERT INTO FromTheOldLog VALUES(1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const QString& s : suffixes)
        ASSERT_TRUE(QFile::copy(db + s, scratch.filePath(s))) << s.toStdString();
    sqlite3_close(conn);
    for (const QString& s : suffixes)
        ASSERT_TRUE(QFile::copy(scratch.filePath(s), db + s)) << s.toStdString();
    {
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(100);
        f.write(QByteArray(int(f.size()) - 100, '\0'));
    }
    const QByteArray damaged = readFile(db);
    const QByteArray log = readFile(db + QStringLiteral("-wal"));
    ASSERT_FALSE(log.isEmpty());

    Start start;
    start.run();
    ASSERT_TRUE(start.win->settingsObject());
    const QStringList aside = setAside(dataFolder(), QStringLiteral("VOVIRUR.sdb"));
    ASSERT_EQ(aside.size(), 3) << aside.join(u' ').toStdString();
    EXPECT_EQ(readFile(QDir(dataFolder()).filePath(aside[0])), damaged);
    EXPECT_EQ(aside[1], aside[0] + QStringLiteral("-shm"));
    EXPECT_EQ(aside[2], aside[0] + QStringLiteral("-wal"));
    EXPECT_EQ(readFile(QDir(dataFolder()).filePath(aside[2])), log);

    sqlite3* fresh = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.toUtf8().constData(), &fresh, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(fresh, "SELECT count(*) FROM sqlite_master WHERE name = 'FromTheOldLog'", -1, &q,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 0);
    sqlite3_finalize(q);
    sqlite3_close(fresh);
    removeSetAside(dataFolder(), QStringLiteral("VOVIRUR.sdb"));
}

TEST(StartFiles, ALastProjectThatCannotBeReadIsSetAsideAndThePlacementStillRestored)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("broken.vornproj"));
    writeFile(project, R"({"clientCompanyName": "ACME", "defaultFileData": 5})");
    TConfiguration c;
    c.lastProjectPath = project;
    c.posMain = {30, 40, 730, 640};
    c.SaveToFile(casehelpers::GetConfigurationFilePath());

    Start start;
    start.run();
    EXPECT_EQ(start.win->windowTitle(), QStringLiteral("VORN IDE"));
    EXPECT_TRUE(start.win->currentProject()->fileName.isEmpty());
    EXPECT_EQ(start.win->geometry(), QRect(30, 40, 700, 600));
    EXPECT_FALSE(QFileInfo::exists(project));
    const QStringList aside = setAside(dir.path(), QStringLiteral("broken.vornproj"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(start.message.text.startsWith(QDir::toNativeSeparators(project) + QStringLiteral(" could not be read: ")))
        << start.message.text.toStdString();
    EXPECT_TRUE(start.win->configuration()->lastProjectPath.isEmpty());
    QFile::remove(casehelpers::GetConfigurationFilePath());
}

// A catalog update that a stopped process left half done (the old archive
// set aside, the new folder and archive beside the old folder) is undone
// before the window reads the catalog; a copy of another one that cannot be
// removed is named in the start's message and the log.
TEST(StartFiles, AnInterruptedCatalogUpdateIsUndoneAndACopyThatStaysIsTold)
{
    const QDir data(dataFolder());
    auto make = [&](const QString& name, const QByteArray& text) {
        data.mkpath(QFileInfo(data.filePath(name)).path());
        writeFile(data.filePath(name), text);
    };
    make(QStringLiteral("CSV/items.csv"), "old");
    make(QStringLiteral("csv.zip.old-1"), "old");
    make(QStringLiteral("CSV.new-1/items.csv"), "new");
    make(QStringLiteral("csv.zip.new-1"), "new");
    make(QStringLiteral("CSV.old-2/held/items.csv"), "older");
    Pinned pinned(data.filePath(QStringLiteral("CSV.old-2/held/items.csv")));
    if (!pinned.unpin)
        GTEST_SKIP() << "this file system lets nothing be pinned";

    Start start;
    start.run();
    EXPECT_EQ(readFile(data.filePath(QStringLiteral("CSV/items.csv"))), "old");
    EXPECT_EQ(readFile(data.filePath(QStringLiteral("csv.zip"))), "old");
    for (const char* gone : {"CSV.new-1", "csv.zip.new-1", "csv.zip.old-1"})
        EXPECT_FALSE(QFileInfo::exists(data.filePath(QLatin1String(gone)))) << gone;
    EXPECT_EQ(start.message.text, QStringLiteral("Catalog copies could not be removed from %1: CSV.old-2")
                                      .arg(QDir::toNativeSeparators(data.path())));
    EXPECT_TRUE(logLines(*start.win).join(u'\n').contains(start.message.text));
    pinned.release();
    for (const char* name : {"CSV", "CSV.old-2"})
        QDir(data.filePath(QLatin1String(name))).removeRecursively();
    QFile::remove(data.filePath(QStringLiteral("csv.zip")));
}
