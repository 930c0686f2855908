// Two programs on one data folder, each a process of its own: a program's
// start leaves alone the catalog swap that another, still running, has in
// progress; a second catalog stage waits for the first; the lock of a
// program that was killed is taken over, and its swap put in order; the
// lock holds whatever becomes of a file "catalog.lock" in the folder.
#include "common/qstring_print.h"
#include "sync/application.h"
#include "sync/catalog_swap.h"
#include "sync_support.h"
#include "peer/peer_process.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QStringList catalogNames(const QString& data)
{
    QStringList names;
    for (const QString& name : QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1String("CSV")) || name.startsWith(QLatin1String("csv.zip")))
            names << name;
    names.sort();
    return names;
}

// The program's next start in this process.
void restart()
{
    FreeGlobalApplication();
    GlobalApplication = new TCOApplication();
    GlobalApplication->Startup()->StartWorkingAction();
}

const QString kWaiting = QStringLiteral("Another program is updating the catalog of this data folder.");

// A data folder with a catalog from the portal, and what a whole catalog
// looks like there.
struct SharedFolder {
    SharedFolder()
    {
        auto engine = NewEngine(portal);
        EXPECT_TRUE(RunEngine(*engine, {cdessConnect, cdessGetAreaItems}).success);
        whole = FolderListing(data + QStringLiteral("/CSV"));
    }
    bool isWhole() const
    {
        return catalogNames(data) == QStringList{QStringLiteral("CSV"), QStringLiteral("csv.zip")}
            && FolderListing(data + QStringLiteral("/CSV")) == whole;
    }
    int downloads() { return portal.count(QStringLiteral("AreaItems/AreaItemsForUserAsZIP")); }
    QStringList peerArgs() const { return {QStringLiteral("catalog"), portal.url(), QStringLiteral("pause")}; }
    TestPortal portal;
    SyncHome home;
    const QString data = home.dataFolder();
    QString whole;
};

} // namespace

// A program starts while another is in the middle of its catalog swap: the
// start's repair touches nothing of it, and the other ends with the whole
// new catalog at its first try.
TEST(TwoPrograms, AStartLeavesAnotherProgramsSwapAlone)
{
    SharedFolder f;
    Peer peer(f.peerArgs());
    ASSERT_EQ(peer.waitForLine(QStringLiteral("paused")), QStringLiteral("paused"));
    const QStringList during = catalogNames(f.data);
    ASSERT_EQ(during.size(), 4) << during.join(u' ').toStdString();  // CSV, its new copy, csv.zip, its new copy
    restart();
    EXPECT_EQ(GlobalApplication->Startup()->errorString, QString());
    EXPECT_EQ(catalogNames(f.data), during);
    const QStringList lines = peer.finish();
    EXPECT_TRUE(lines.contains(QStringLiteral("done 1"))) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.filter(QStringLiteral("Security Manager")).size()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(f.downloads(), 2);
    EXPECT_TRUE(f.isWhole()) << catalogNames(f.data).join(u' ').toStdString();
}

// Two catalog stages at once: the second says so and waits for the first,
// then runs its own; both end well, nothing is left over.
TEST(TwoPrograms, ASecondCatalogStageWaitsForTheFirst)
{
    SharedFolder f;
    Peer peer(f.peerArgs());
    ASSERT_EQ(peer.waitForLine(QStringLiteral("paused")), QStringLiteral("paused"));
    auto engine = NewEngine(f.portal);
    bool told = false;
    RunRecord run;
    engine->OnStageProgress = [&](TCDESyncThread*, TCDESyncStage, const QString& text, bool) {
        if (text.startsWith(kWaiting)) {
            told = true;
            peer.goOn();  // the first goes on while this one waits
        }
    };
    engine->OnDone = [&](TCDESyncThread* e) { run.success = e->Success(); };
    engine->SetStages({cdessConnect, cdessUpdateAreaItems});
    ASSERT_TRUE(engine->Execute());
    engine->WaitForDone();
    EXPECT_TRUE(told);
    EXPECT_TRUE(run.success);
    const QStringList lines = peer.finish();
    EXPECT_TRUE(lines.contains(QStringLiteral("done 1"))) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.filter(QStringLiteral("Security Manager")).size()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(f.downloads(), 3);
    EXPECT_TRUE(f.isWhole()) << catalogNames(f.data).join(u' ').toStdString();
}

// A program killed in the middle of its swap leaves its lock to the next
// taker: the next start puts the catalog in order, and a catalog stage
// then runs without waiting.
TEST(TwoPrograms, AKilledProgramsLockIsTakenOver)
{
    SharedFolder f;
    {
        Peer peer(f.peerArgs());
        ASSERT_EQ(peer.waitForLine(QStringLiteral("paused")), QStringLiteral("paused"));
        peer.kill();
    }
    EXPECT_EQ(catalogNames(f.data).size(), 4);
    restart();
    EXPECT_EQ(GlobalApplication->Startup()->errorString, QString());
    EXPECT_TRUE(f.isWhole()) << catalogNames(f.data).join(u' ').toStdString();
    auto engine = NewEngine(f.portal);
    const RunRecord run = RunEngine(*engine, {cdessConnect, cdessUpdateAreaItems});
    EXPECT_TRUE(run.success);
    EXPECT_TRUE(run.events.filter(kWaiting).isEmpty()) << run.events.join(u'\n').toStdString();
    EXPECT_TRUE(f.isWhole());
}

// The lock is no file that can be taken away from its holder: whatever
// becomes of a file "catalog.lock" in the data folder while a program
// holds the lock (removed, replaced by a folder or by a link), another
// program's start leaves that program's swap alone and its catalog stage
// waits for it. A link leading out of the data folder leads nowhere: what
// lies at its end (or does not) stays as it was.
TEST(TwoPrograms, TheLockHoldsWhateverBecomesOfALockFile)
{
    enum Kind { Removed, Folder, DanglingLink, LinkToAFile };
    for (const Kind kind : {Removed, Folder, DanglingLink, LinkToAFile}) {
        SCOPED_TRACE(int(kind));
        SharedFolder f;
        const QString lockFile = f.data + QStringLiteral("/catalog.lock");
        const QString outside = f.home.path() + QStringLiteral("/outside.lock");
        if (kind == LinkToAFile) {
            QFile file(outside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        auto lockFileGoes = [&] {
            QFile::remove(lockFile);
            switch (kind) {
            case Removed:
                break;
            case Folder:
                ASSERT_TRUE(QDir().mkdir(lockFile));
                break;
            case DanglingLink:
            case LinkToAFile:
                ASSERT_TRUE(QFile::link(outside, lockFile));
                break;
            }
        };
        // Before any program takes the lock, and while one holds it.
        lockFileGoes();
        Peer peer(f.peerArgs());
        ASSERT_EQ(peer.waitForLine(QStringLiteral("paused")), QStringLiteral("paused"));
        const QStringList during = catalogNames(f.data);
        ASSERT_EQ(during.size(), 4) << during.join(u' ').toStdString();
        if (QFileInfo(lockFile).isDir())
            QDir(lockFile).removeRecursively();
        lockFileGoes();
        restart();
        EXPECT_EQ(GlobalApplication->Startup()->errorString, QString());
        EXPECT_EQ(catalogNames(f.data), during);

        auto engine = NewEngine(f.portal);
        bool told = false;
        bool success = false;
        engine->OnStageProgress = [&](TCDESyncThread*, TCDESyncStage, const QString& text, bool) {
            if (text.startsWith(kWaiting)) {
                told = true;
                peer.goOn();
            }
        };
        engine->OnDone = [&](TCDESyncThread* e) { success = e->Success(); };
        engine->SetStages({cdessConnect, cdessUpdateAreaItems});
        ASSERT_TRUE(engine->Execute());
        engine->WaitForDone();
        EXPECT_TRUE(told);
        EXPECT_TRUE(success);
        const QStringList lines = peer.finish();
        EXPECT_TRUE(lines.contains(QStringLiteral("done 1"))) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(f.isWhole()) << catalogNames(f.data).join(u' ').toStdString();
        QFile file(outside);
        if (kind == LinkToAFile) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("kept"));
        } else {
            EXPECT_FALSE(file.exists());
        }
    }
}
