// Faults: every scheduled stage against every fault kind leaves the
// database and the data folder as they were; a one-shot fault is cured by
// the retry; hostile archives and names write nothing outside the data
// folder; the services' texts per fault kind.
#include "common/qstring_print.h"
#include "domain/entities.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "platform/json/json_model.h"
#include "sync/portal_services.h"
#include "sync/sync_stages.h"
#include "sync_support.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const std::vector<TCDESyncStage> kFirstRun = {cdessConnect,  cdessGetUser, cdessGetDefinitions,
                                              cdessGetPrograms, cdessGetAreaItems, cdessGetFiles,
                                              cdessPostDownloadActivities, cdessGetPhotos, cdessGetLogos,
                                              cdessDisConnect};

const char* const kKinds[] = {"status:500", "status:401", "status:404", "delay", "short", "badjson", "shape"};

QByteArray rule(const QString& call, const char* kind, int count)
{
    return QStringLiteral(R"([{"call": "%1", "count": %2, "kind": "%3"}])")
        .arg(call)
        .arg(count)
        .arg(QLatin1String(kind))
        .toUtf8();
}

QString snapshot(const SyncHome& home)
{
    return DatabaseDump() + QStringLiteral("\n--\n") + FolderListing(home.dataFolder());
}

struct StageFault {
    TCDESyncStage stage;
    const char* call;
    bool stageFails;           // photo and logo stages skip the file and succeed
    const char* removeBefore;  // a file of the data folder to miss, so it is fetched
};

} // namespace

TEST(SyncFaults, FailedStageLeavesDatabaseAndFolderAsTheyWere)
{
    const StageFault table[] = {
        {cdessGetUser, "Users/User", true, nullptr},
        {cdessGetDefinitions, "AreaItemTypes/MappingGroups", true, nullptr},
        {cdessGetDefinitions, "ValueListTypes", true, nullptr},
        {cdessGetPrograms, "Programs/Program", true, nullptr},
        {cdessGetPrograms, "Programs/AssignedPrograms", true, nullptr},
        {cdessGetAreaItems, "AreaItems/AreaItemsForUserAsZIP", true, nullptr},
        {cdessGetFiles, "Files/File", true, nullptr},
        {cdessGetFiles, "Files/AssignedFiles", true, nullptr},
        {cdessPostDownloadActivities, "FileActivities/Activity", false, nullptr},
        {cdessGetPhotos, "Photos/Photo", false, "PHOTOS/photo2.jpg"},
        {cdessGetLogos, "Photos/Photo", false, "LOGOS/logoB.png"},
    };
    TestPortal portal;
    SyncHome home;
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, kFirstRun).success);
    }
    for (const StageFault& f : table) {
        SCOPED_TRACE(StageName(f.stage).toStdString() + " " + f.call);
        if (f.removeBefore) {
            ASSERT_TRUE(QFile::remove(QDir(home.dataFolder()).filePath(QLatin1String(f.removeBefore))));
        }
        const QString before = snapshot(home);
        for (const char* kind : kKinds) {
            SCOPED_TRACE(kind);
            portal.setFaults(rule(QLatin1String(f.call), kind, -1));
            auto engine = NewEngine(portal);
            engine->maxRetryCount = 0;
            const RunRecord run = RunEngine(*engine, {cdessConnect, f.stage});
            ASSERT_TRUE(run.done);
            EXPECT_EQ(run.success, !f.stageFails);
            EXPECT_EQ(snapshot(home), before);
            EXPECT_FALSE(TCDESyncThread::IsRunning());
        }
        // A one-shot fault is cured by the retry (a skipped photo or logo
        // by the next run).
        portal.setFaults(rule(QLatin1String(f.call), "status:500", 1));
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 1;
        const RunRecord run = RunEngine(*engine, {cdessConnect, f.stage});
        EXPECT_TRUE(run.success) << run.events.join(QLatin1Char(10)).toStdString();
        if (!f.stageFails) {
            EXPECT_TRUE(RunEngine(*engine, {cdessConnect, f.stage}).success);
        }
        if (f.removeBefore) {
            EXPECT_TRUE(QFile::exists(QDir(home.dataFolder()).filePath(QLatin1String(f.removeBefore))));
        }
    }
}

TEST(SyncFaults, HostileArchivesAndNamesStayInsideTheDataFolder)
{
    TestPortal portal;
    SyncHome home;
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, kFirstRun).success);
    }
    const QString documents = QDir(home.dataFolder()).absoluteFilePath(QStringLiteral(".."));
    QFile canary(QDir(documents).filePath(QStringLiteral("canary.txt")));
    ASSERT_TRUE(canary.open(QIODevice::WriteOnly));
    canary.write("untouched");
    canary.close();
    QFile::remove(QStringLiteral("/tmp/escaped_absolute.csv"));
    const QString outside = FolderListing(home.path());

    const QString before = snapshot(home);
    for (const char* kind : {"zip-dotdot", "zip-absolute", "zip-link"}) {
        SCOPED_TRACE(kind);
        portal.setFaults(rule(QStringLiteral("AreaItems/AreaItemsForUserAsZIP"), kind, -1));
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 0;
        const RunRecord run = RunEngine(*engine, {cdessConnect, cdessGetAreaItems});
        EXPECT_FALSE(run.success);
        EXPECT_EQ(snapshot(home), before);
        EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/escaped_absolute.csv")));
    }
    // Logo names chosen by the server: only bare names are fetched.
    for (const char* name : {"../escaped.png", "..", ".", "", "/tmp/escaped.png", "sub/dir.png"}) {
        SCOPED_TRACE(name);
        portal.setFaults(QStringLiteral(R"([{"call": "Programs/Program", "count": -1, "kind": "name:%1"}])")
                             .arg(QLatin1String(name))
                             .toUtf8());
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 0;
        const RunRecord run = RunEngine(*engine, {cdessConnect, cdessGetPrograms, cdessGetLogos});
        EXPECT_TRUE(run.success);
        EXPECT_EQ(QDir(home.dataFolder() + QStringLiteral("/LOGOS")).entryList(QDir::Files).size(), 3);
    }
    // Only the data folder changed: the canary and everything else beside
    // it are as they were.
    QStringList outsideNow = FolderListing(home.path()).split(QLatin1Char('\n'));
    QStringList outsideBefore = outside.split(QLatin1Char('\n'));
    const QString dataPrefix = QStringLiteral("Documents/VOVIRUR");
    auto strip = [&](QStringList l) {
        l.erase(std::remove_if(l.begin(), l.end(), [&](const QString& s) { return s.startsWith(dataPrefix); }), l.end());
        return l;
    };
    EXPECT_EQ(strip(outsideNow), strip(outsideBefore));
    ASSERT_TRUE(canary.open(QIODevice::ReadOnly));
    EXPECT_EQ(canary.readAll(), QByteArray("untouched"));
}

TEST(SyncFaults, ServiceCallsReportEachFaultKind)
{
    TestPortal portal;
    SyncHome home;
    TCDEToken session(portal.url());
    session.timeoutMs = 1000;
    int code = 0;
    QString error;
    ASSERT_TRUE(session.GetToken(QStringLiteral("alice"), QStringLiteral("Wonder+land/42="), code, error));
    struct Case {
        const char* kind;
        QString text;  // a text ending in "*" is a prefix
    };
    const Case cases[] = {
        {"status:500", QStringLiteral("Connection Failed: Internal Server Error")},
        {"status:401", QStringLiteral("Username or Password is invalid!")},
        {"status:503", QString()},
        {"delay", QStringLiteral("Exception: *")},
        {"short", QStringLiteral("Exception: *")},
        {"badjson", WrongShapeText()},
        {"shape", WrongShapeText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        portal.setFaults(rule(QStringLiteral("ValueListTypes"), c.kind, 1));
        TCDEValueListTypes service(&session);
        EXPECT_FALSE(service.GetValueListTypes(code, error));
        EXPECT_TRUE(service.data.empty());
        if (c.text.endsWith(QLatin1Char('*'))) {
            EXPECT_TRUE(error.startsWith(c.text.chopped(1))) << error.toStdString();
        } else {
            EXPECT_EQ(error, c.text);
        }
    }
    // An activity that got no answer fails.
    portal.setFaults(rule(QStringLiteral("FileActivities/Activity"), "delay", 1));
    TCDEFileActivities activities(&session);
    EXPECT_FALSE(activities.PutActivity(QStringLiteral("f"), QStringLiteral("ProposalData"), 0, 0, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Exception: ")));
    portal.setFaults(rule(QStringLiteral("FileActivities/Activity"), "status:404", 1));
    EXPECT_FALSE(activities.PutActivity(QStringLiteral("f"), QStringLiteral("ProposalData"), 0, 0, error));
    EXPECT_EQ(error, QStringLiteral("File not on core!"));
    // A wrong password empties the token and no prompt ever opens.
    EXPECT_FALSE(session.GetToken(QStringLiteral("alice"), QStringLiteral("nope"), code, error));
    EXPECT_EQ(code, 401);
    EXPECT_TRUE(session.Token().isEmpty());
}

TEST(SyncFaults, WriteFailureRollsBackAndReloads)
{
    TestPortal portal;
    SyncHome home;
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, {cdessConnect, cdessGetUser}).success);
    }
    ASSERT_TRUE(GlobalApplication->Startup()->CheckAnchorObject());
    const QString before = snapshot(home);
    // The reader takes the first file and breaks on the second: the first
    // one's rows were written inside the transaction and must go again.
    const TFileGraphReader good = FileGraphReader();
    int calls = 0;
    FileGraphReader() = [&](const QString& text, const TFindObject& find) -> TIBF_File* {
        if (++calls == 2)
            throw EConversionError(QStringLiteral("broken graph"));
        return good(text, find);
    };
    auto engine = NewEngine(portal);
    const RunRecord run = RunEngine(*engine, {cdessConnect, cdessGetFiles});
    FileGraphReader() = good;
    EXPECT_FALSE(run.success);
    EXPECT_EQ(run.errorString, QStringLiteral("broken graph"));
    EXPECT_EQ(snapshot(home), before);
    // The settings row and anchor were read again and are usable.
    TStartupObject* so = GlobalApplication->Startup();
    ASSERT_NE(so->Settings(), nullptr);
    EXPECT_TRUE(so->Settings()->IsUserAndPasswordCorrect());
    ASSERT_NE(so->anchorObject, nullptr);
    EXPECT_EQ(static_cast<TIBF_UserExtension*>(so->anchorObject)->TransferFiles()->Count(), 0);
    EXPECT_TRUE(GlobalLocalDatabase->ObjectManager()->findAll<TIBF_File>().empty());
}
