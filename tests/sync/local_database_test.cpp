// The local database: first start, schema update keeping rows and a
// backup, a failed update keeping the old file, clearing, saving with an
// identifier, the password, and two connections used from two threads.
#include "common/qstring_print.h"
#include "domain/entities.h"
#include "sync/local_database.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Checks how the local database starts, upgrades, clears, protects the password and shares its
// file, with each test in a temporary HOME of its own. A test opens a TLocalDatabase on the
// default path or on one from filePath, in places after rawFile has prepared an older schema
// there. It then works through the object manager and checks the outcome through raw SQL, a second
// connection or a reopened database, so that objects still in memory cannot hide what was stored.
class LocalDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        // The default path is expected directly under HOME, in Documents, so settings of the
        // desktop session that could redirect that folder are removed first.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override { qputenv("HOME", oldHome); }

    QString filePath(const char* name) const { return home.filePath(QString::fromLatin1(name)); }

    // A file made by raw SQL.
    void rawFile(const QString& path, const QStringList& statements)
    {
        // The connection is local, so it is closed before the caller opens the same file as a
        // TLocalDatabase.
        orm::Connection c(path);
        for (const QString& s : statements)
            c.exec(s);
    }

    // Deletes the folder when the fixture is destroyed, which is after TearDown and after the
    // databases local to the test body have closed.
    QTemporaryDir home;
    QByteArray oldHome;
};

} // namespace

TEST_F(LocalDb, FirstStartCreatesFolderAndBuildsAValidSchema)
{
    TLocalDatabase db;
    EXPECT_EQ(db.FilePath(), QDir(home.path()).filePath(QStringLiteral("Documents/VOVIRUR/VOVIRUR.sdb")));
    EXPECT_TRUE(QFile::exists(db.FilePath()));
    EXPECT_EQ(db.LastSchemaAction(), TLocalDatabase::SchemaAction::Built);
    EXPECT_TRUE(db.DatabaseManager()->validateDatabase());
    EXPECT_TRUE(db.Connection().foreignKeys());
    {
        // The pragma would be ignored inside a transaction: refused there.
        orm::Connection::Transaction tx(db.Connection());
        EXPECT_THROW(db.Connection().setForeignKeys(false), EOrmError);
        tx.commit();
    }
    EXPECT_TRUE(db.Connection().foreignKeys());
    EXPECT_EQ(GetDatabaseCsvFolder(), QDir(home.path()).filePath(QStringLiteral("Documents/VOVIRUR/CSV")));
    // Opened on the same default path while the first database is still open. The schema is
    // already complete, so this start must change nothing.
    TLocalDatabase again;
    EXPECT_EQ(again.LastSchemaAction(), TLocalDatabase::SchemaAction::None);
}

TEST_F(LocalDb, OldSchemaGetsItsColumnsAndKeepsRowsAndABackup)
{
    const QString path = filePath("old.sdb");
    const QString id = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    // Only the key and the title exist here, so the update has to supply the remaining columns and
    // tables before validateDatabase can succeed.
    rawFile(path, {QStringLiteral("CREATE TABLE IBF_PROGRAM (IBF_Program_ID CHAR(38) NOT NULL PRIMARY KEY, "
                                  "TITLE VARCHAR(100) NOT NULL)"),
                   QStringLiteral("INSERT INTO IBF_PROGRAM VALUES ('%1', 'Weatherization')").arg(id)});
    TLocalDatabase db(path);
    EXPECT_EQ(db.LastSchemaAction(), TLocalDatabase::SchemaAction::Updated);
    EXPECT_TRUE(db.DatabaseManager()->validateDatabase());
    auto* prog = db.ObjectManager()->find<TIBF_Program>(QUuid::fromString(id));
    ASSERT_NE(prog, nullptr);
    EXPECT_EQ(prog->Title(), QStringLiteral("Weatherization"));
    EXPECT_EQ(prog->ModulePermissions(), QString());  // added with its zero default
    EXPECT_TRUE(prog->MeasureLibrary().isNull());
    ASSERT_FALSE(db.BackupPath().isEmpty());
    orm::Connection backup(db.BackupPath());
    EXPECT_EQ(backup.scalar(QStringLiteral("SELECT TITLE FROM IBF_PROGRAM")).toString(), QStringLiteral("Weatherization"));
    EXPECT_EQ(backup.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('IBF_PROGRAM')")).toInt(), 2);
}

TEST_F(LocalDb, FailedUpdateKeepsTheOldFileAndBuildsANewOne)
{
    const QString path = filePath("broken.sdb");
    rawFile(path, {QStringLiteral("CREATE TABLE IBF_PROGRAM (IBF_Program_ID CHAR(38) NOT NULL PRIMARY KEY, "
                                  "TITLE VARCHAR(100) NOT NULL)"),
                   QStringLiteral("INSERT INTO IBF_PROGRAM VALUES ('{11111111-2222-3333-4444-555555555555}', 'Kept')"),
                   // A view cannot take new columns: the update fails.
                   QStringLiteral("CREATE VIEW IBF_TIME_RECORD AS SELECT 1 AS X")});
    TLocalDatabase db(path);
    EXPECT_EQ(db.LastSchemaAction(), TLocalDatabase::SchemaAction::Rebuilt);
    EXPECT_TRUE(db.DatabaseManager()->validateDatabase());
    // The rebuilt file starts empty. The old row is not carried over and is found only in the file
    // moved aside.
    EXPECT_EQ(db.ObjectManager()->count(TIBF_Program::StaticClass()), 0);
    ASSERT_TRUE(QFile::exists(db.MovedAsidePath()));
    orm::Connection old(db.MovedAsidePath());
    EXPECT_EQ(old.scalar(QStringLiteral("SELECT TITLE FROM IBF_PROGRAM")).toString(), QStringLiteral("Kept"));
    // The failed update rolled back: no column was added to the old file.
    EXPECT_EQ(old.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('IBF_PROGRAM')")).toInt(), 2);
}

TEST_F(LocalDb, ClearingAndSavingWithAnIdentifier)
{
    TLocalDatabase db(filePath("clear.sdb"));
    auto* settings = new TCOSettings();
    settings->FileStates()->Add(new TCOFileState());
    settings->FileStates()->Add(new TCOFileState());
    db.ObjectManager()->save(settings);
    // Only the settings object was passed to save. The count of 3 is that object plus the two file
    // states reached through its list.
    EXPECT_EQ(db.ObjectManager()->managedCount(), 3u);
    // Even with no table to clear, the call empties the object manager: the managed count drops
    // from 3 to 0 while both file state rows remain. The settings pointer is therefore not used
    // after this.
    db.ClearSpecificBOList(TBOBaseObject::StaticClass());  // no table: nothing removed
    EXPECT_EQ(db.ObjectManager()->managedCount(), 0u);
    EXPECT_TRUE(db.Connection().foreignKeys());
    EXPECT_EQ(db.ObjectManager()->count(TCOFileState::StaticClass()), 2);
    db.ClearSpecificBOList(TCOFileState::StaticClass());
    EXPECT_EQ(db.ObjectManager()->count(TCOFileState::StaticClass()), 0);
    EXPECT_EQ(db.ObjectManager()->count(TCOSettings::StaticClass()), 1);
    EXPECT_TRUE(db.Connection().foreignKeys());

    auto* prog = new TIBF_Program();
    prog->ID = QUuid::createUuid();
    db.ObjectManager()->CorvaneSaveWithID(prog);
    auto* twin = new TIBF_Program();
    twin->ID = prog->ID;
    // The refused object does not pass to the manager, so the test still owns twin and deletes it,
    // whereas prog stays managed.
    EXPECT_THROW(db.ObjectManager()->CorvaneSaveWithID(twin), EObjectAlreadyPersistent);
    delete twin;

    auto* anchor = new TIBF_UserExtension();
    anchor->TransferFiles()->Add(new TIBF_File());
    db.ObjectManager()->save(anchor);
    // Removes the anchor and the file saved through its list but leaves the program, which counts
    // as library data and goes only with ClearLibrary below.
    db.ClearAllNonLibraryObjects();
    EXPECT_EQ(db.ObjectManager()->count(TIBF_UserExtension::StaticClass()), 0);
    EXPECT_EQ(db.ObjectManager()->count(TIBF_File::StaticClass()), 0);
    EXPECT_EQ(db.ObjectManager()->count(TIBF_Program::StaticClass()), 1);
    db.ClearLibrary();
    EXPECT_EQ(db.ObjectManager()->count(TIBF_Program::StaticClass()), 0);
}

TEST_F(LocalDb, PasswordNeverReachesTheFile)
{
    const QString path = filePath("pw.sdb");
    {
        // The inner scope closes this database, so the later Password check works on an object
        // loaded from the file and not on the one set here.
        TLocalDatabase db(path);
        auto* s = new TCOSettings();
        s->SetUsername(QStringLiteral("ann"));
        s->SetPassword(QStringLiteral("p@ss"));
        db.ObjectManager()->save(s);
        db.ObjectManager()->flush();
        // Raw SQL bypasses the object mapping and shows what the column itself holds. The flush
        // before it makes sure that pending changes are written.
        EXPECT_EQ(db.Connection().scalar(QStringLiteral("SELECT IBLITE_PASSWORD FROM COSETTINGS")).toString(),
                  QString());
    }
    TLocalDatabase db(path);
    auto* s = db.ObjectManager()->findFirst<TCOSettings>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Password(), QStringLiteral("p@ss"));
}

TEST_F(LocalDb, WorkerFlushesWhileTheOtherConnectionReads)
{
    const QString path = filePath("shared.sdb");
    // Two connections to one file, each with its own object manager. The worker uses only main,
    // while this thread uses mine and also queries main.
    TLocalDatabase main(path);
    TLocalDatabase mine(path);
    auto* anchor = new TIBF_UserExtension();
    main.ObjectManager()->save(anchor);
    // An exception leaving a thread function would end the process, so it is carried over here and
    // checked after the join.
    std::exception_ptr workerError;
    std::thread worker([&] {
        try {
            for (int i = 0; i < 200; ++i) {
                auto* f = new TIBF_File();
                f->SetFileID(QString::number(i));
                anchor->TransferFiles()->Add(f);
                // Flushing once per file lets the other connection see the count grow in steps.
                // The new file needs no save of its own because it hangs on the managed anchor.
                main.ObjectManager()->flush();
            }
        } catch (...) {
            workerError = std::current_exception();
        }
    });
    qint64 seen = 0;
    // Catching exceptions here also guarantees that the join is reached. Destroying a thread that
    // is still joinable would terminate the process.
    EXPECT_NO_THROW({
        while (seen < 200) {
            seen = mine.ObjectManager()->count(TIBF_File::StaticClass());
            mine.ObjectManager()->findAll(TIBF_File::StaticClass());
            // Drops the objects just loaded, so the next pass reads rows afresh. It comes before
            // the new program is saved, so no unflushed object is lost.
            mine.ClearObjectManager();
            // This connection writes too: it waits for the worker's
            // transaction instead of failing as locked.
            auto* prog = new TIBF_Program();
            mine.ObjectManager()->save(prog);
            mine.ObjectManager()->flush();
            // The worker's own manager, from this thread, under its lock.
            main.ObjectManager()->count(TIBF_File::StaticClass());
            main.ObjectManager()->find<TIBF_UserExtension>(anchor->ID);
        }
    });
    // Must come before workerError is read, since the worker may write it until it ends.
    worker.join();
    EXPECT_FALSE(workerError);
    // The last pass cleared this manager after counting 200 files, so the anchor and its list are
    // loaded anew and cannot show an earlier, shorter state.
    EXPECT_EQ(mine.ObjectManager()->findFirst<TIBF_UserExtension>()->TransferFiles()->Count(), 200);
}
