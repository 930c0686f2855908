// Two programs on one data folder, each a process of its own: a program's
// start leaves alone the catalog swap that another, still running, has in
// progress; a second catalog stage waits for the first; the lock of a
// program that was killed is taken over, and its swap put in order.
#include "common/qstring_print.h"
#include "sync/application.h"
#include "sync/catalog_swap.h"
#include "sync_support.h"
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The other program: sync_peer in a process of its own on the same HOME.
class Peer {
public:
    explicit Peer(const QStringList& args)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SYNC_PEER_PROGRAM), args);
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    // Reads its lines until one starts with prefix (that line), or "" when
    // it ended first.
    QString waitForLine(const QString& prefix)
    {
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines << line;
                if (line.startsWith(prefix))
                    return line;
            }
            if (!m_process.waitForReadyRead(-1) && !m_process.canReadLine())
                return {};
        }
    }
    void goOn()
    {
        if (m_released)
            return;
        m_released = true;
        m_process.write("go\n");
        m_process.waitForBytesWritten(-1);
    }
    // Every line it wrote, once it has ended.
    QStringList finish()
    {
        goOn();
        m_process.waitForFinished(-1);
        waitForLine(QStringLiteral("\x01"));
        return m_lines;
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(-1);  // reaped: the process is gone
    }

private:
    QProcess m_process;
    QStringList m_lines;
    bool m_released = false;
};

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
