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
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

QByteArray rule(const QString& call, const std::string& kind, int count)
{
    return QByteArray::fromStdString(
        nlohmann::json::array({{{"call", call.toStdString()}, {"count", count}, {"kind", kind}}}).dump());
}

// A fault kind that sets a member of the answer to a JSON value.
std::string setMember(const char* member, const nlohmann::json& value)
{
    return std::string("set:") + member + "=" + value.dump();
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
    // A body that arrives steadily is no time-out however long it takes;
    // the total time-out still ends a request.
    portal.setFaults(rule(QStringLiteral("ValueListTypes"), "slow", 2));
    TCDEValueListTypes steady(&session);
    EXPECT_TRUE(steady.GetValueListTypes(code, error)) << error.toStdString();
    session.totalTimeoutMs = 1000;
    EXPECT_FALSE(steady.GetValueListTypes(code, error));
    EXPECT_EQ(error, QStringLiteral("Exception: Request timed out"));
    session.totalTimeoutMs = TCDEToken::DefaultTotalTimeoutMs();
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
    // The reader takes the first file and breaks on the second, on every
    // try: the first one's rows were written inside the transaction and
    // must go again.
    const TFileGraphReader good = FileGraphReader();
    int calls = 0;
    FileGraphReader() = [&](const QString& text, const TFindObject& find) -> TIBF_File* {
        ++calls;
        if (text.contains(QLatin1String("F-0002")))
            throw EConversionError(QStringLiteral("broken graph"));
        return good(text, find);
    };
    auto engine = NewEngine(portal);
    engine->maxRetryCount = 1;
    const RunRecord run = RunEngine(*engine, {cdessConnect, cdessGetFiles});
    FileGraphReader() = good;
    EXPECT_FALSE(run.success);
    EXPECT_EQ(calls, 4);  // two tries, each stopped at the second file
    EXPECT_EQ(run.errorString, QStringLiteral("broken graph"));
    EXPECT_EQ(run.events.last(), QStringLiteral("end GetFiles GetFiles 0"));
    EXPECT_EQ(snapshot(home), before);
    // The settings row and anchor were read again and are usable.
    TStartupObject* so = GlobalApplication->Startup();
    ASSERT_NE(so->Settings(), nullptr);
    EXPECT_TRUE(so->Settings()->IsUserAndPasswordCorrect());
    ASSERT_NE(so->anchorObject, nullptr);
    EXPECT_EQ(static_cast<TIBF_UserExtension*>(so->anchorObject)->TransferFiles()->Count(), 0);
    EXPECT_TRUE(GlobalLocalDatabase->ObjectManager()->findAll<TIBF_File>().empty());
}

// Answers the stages must refuse, and the settings that make an answer too
// big: each leaves the database and the data folder as they were, and a
// stage that gives up (after a re-login and a retry) tells why in its last
// end event and at done. A photo or logo that cannot be used is skipped,
// and the next clean run fetches it.
TEST(SyncFaults, RefusedAnswersLeaveNoTraceAndTellWhy)
{
    struct Row {
        const char* name;
        TCDESyncStage stage;
        const char* call;
        std::string kind;            // "" for no fault
        std::function<void()> limit;  // lowers a setting for the row
        bool stageFails;
        QString reason;              // errorString at the last end and at done
        const char* removeBefore;    // a file to miss, so it is fetched
        bool firstSync;              // runs before anything was downloaded
    };
    const std::string readOnlyYes =
        R"({"photoNotes":[{"id":"{N1}","hash":"h","text":"t","photoPath":"mobile://photo1.jpg","isReadOnly":"yes"}],"textNotes":[]})";
    const auto none = [] {};
    const Row table[] = {
        {"first sync, catalog fails", cdessGetAreaItems, "AreaItems/AreaItemsForUserAsZIP", "status:500", none, true,
         QStringLiteral("Connection Failed: Internal Server Error"), nullptr, true},
        {"first sync, archive over the size limit", cdessGetAreaItems, "", "",
         [] { TCatalogLimits::Default().maxExpandedBytes = 10; }, true,
         QStringLiteral("The catalog archive expands to more than 10 bytes"), nullptr, true},
        {"catalog fails after a re-login", cdessGetAreaItems, "AreaItems/AreaItemsForUserAsZIP", "status:500", none,
         true, QStringLiteral("Connection Failed: Internal Server Error"), nullptr, false},
        {"archive over the size limit", cdessGetAreaItems, "", "",
         [] { TCatalogLimits::Default().maxExpandedBytes = 10; }, true,
         QStringLiteral("The catalog archive expands to more than 10 bytes"), nullptr, false},
        {"archive over the entry limit", cdessGetAreaItems, "", "", [] { TCatalogLimits::Default().maxEntries = 2; },
         true, QStringLiteral("The catalog archive holds more than 2 entries"), nullptr, false},
        {"archive over the ratio limit", cdessGetAreaItems, "AreaItems/AreaItemsForUserAsZIP", "zip-bomb:16", none,
         true, QStringLiteral("The catalog archive expands to more than 100 times its size"), nullptr, false},
        {"answer over the size cap", cdessGetFiles, "", "", [] { TCDEToken::DefaultMaxResponseBytes() = 1000; },
         true, QStringLiteral("Exception: The answer is larger than 1000 bytes"), nullptr, false},
        {"file notes a number", cdessGetFiles, "Files/File", setMember("FileNotes", 5), none, true,
         QStringLiteral("Unexpected answer from the server: FileNotes"), nullptr, false},
        {"signable documents no object", cdessGetFiles, "Files/File", setMember("SignableDocuments", "[1]"), none,
         true, QStringLiteral("Unexpected answer from the server: SignableDocuments"), nullptr, false},
        {"a note's flag a text", cdessGetFiles, "Files/File", setMember("FileNotes", readOnlyYes), none, true,
         QStringLiteral("Unexpected answer from the server: isReadOnly"), nullptr, false},
        {"photo without data", cdessGetPhotos, "Photos/Photo", "drop:data", none, false, QString(),
         "PHOTOS/photo2.jpg", false},
        {"photo data null", cdessGetPhotos, "Photos/Photo", setMember("data", nullptr), none, false, QString(),
         "PHOTOS/photo2.jpg", false},
        {"photo data a number", cdessGetPhotos, "Photos/Photo", setMember("data", 5), none, false, QString(),
         "PHOTOS/photo2.jpg", false},
        {"logo data null", cdessGetLogos, "Photos/Photo", setMember("data", nullptr), none, false, QString(),
         "LOGOS/logoB.png", false},
        {"steady slow body within the time-out", cdessGetPrograms, "Programs/Program", "slow", none, false,
         QString(), nullptr, false},
    };
    TestPortal portal;
    SyncHome home;
    bool synced = false;
    const TCatalogLimits limits = TCatalogLimits::Default();
    const qint64 cap = TCDEToken::DefaultMaxResponseBytes();
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        if (!row.firstSync && !synced) {
            portal.setFaults("[]");
            auto engine = NewEngine(portal);
            ASSERT_TRUE(RunEngine(*engine, kFirstRun).success);
            synced = true;
        }
        if (row.firstSync) {
            // The login's own rows first: the row's run must change nothing.
            portal.setFaults("[]");
            auto engine = NewEngine(portal);
            ASSERT_TRUE(RunEngine(*engine, {cdessConnect}).success);
        }
        const QString data = home.dataFolder();
        if (row.removeBefore)
            ASSERT_TRUE(QFile::remove(QDir(data).filePath(QLatin1String(row.removeBefore))));
        const QString before = snapshot(home);
        portal.setFaults(row.kind.empty() ? QByteArray("[]") : rule(QLatin1String(row.call), row.kind, -1));
        row.limit();
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 1;
        const RunRecord run = RunEngine(*engine, {cdessConnect, row.stage});
        TCatalogLimits::Default() = limits;
        TCDEToken::DefaultMaxResponseBytes() = cap;
        ASSERT_TRUE(run.done);
        EXPECT_EQ(run.success, !row.stageFails) << run.events.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(snapshot(home), before);
        if (row.firstSync) {
            EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("CSV"))));
        }
        if (row.stageFails) {
            EXPECT_TRUE(run.events.contains(QStringLiteral("end %1 %1 1").arg(StageName(row.stage))));  // re-login
            ASSERT_FALSE(run.endTexts.isEmpty());
            EXPECT_EQ(run.endTexts.last(), row.reason);
            EXPECT_EQ(run.errorString, row.reason);
        }
        if (row.removeBefore) {
            portal.setFaults("[]");
            auto clean = NewEngine(portal);
            EXPECT_TRUE(RunEngine(*clean, {cdessConnect, row.stage}).success);
            EXPECT_TRUE(QFile::exists(QDir(data).filePath(QLatin1String(row.removeBefore))));
        }
    }
}

// Closing the engine while it extracts a catalog that expands to gigabytes:
// the extraction stops within moments, nothing is swapped in, and the
// destructor returns within a second.
TEST(SyncFaults, ClosingDuringTheExtractionStopsIt)
{
    TestPortal portal;
    SyncHome home;
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, kFirstRun).success);
    }
    const QString before = snapshot(home);
    const TCatalogLimits limits = TCatalogLimits::Default();
    TCatalogLimits::Default().maxExpandedBytes = qint64(1) << 40;
    TCatalogLimits::Default().maxRatio = 1 << 20;
    portal.setFaults(rule(QStringLiteral("AreaItems/AreaItemsForUserAsZIP"), "zip-bomb:3072", -1));
    auto engine = NewEngine(portal);
    engine->Session()->timeoutMs = 30000;
    bool done = false;
    engine->OnDone = [&](TCDESyncThread*) { done = true; };
    qint64 closingMs = -1;
    // The extraction writes into a new folder beside the CSV folder: once it
    // is there, the engine is closed.
    QFileSystemWatcher watcher({home.dataFolder()});
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, [&] {
        if (!engine || QDir(home.dataFolder()).entryList({QStringLiteral("CSV.new-*")}, QDir::Dirs).isEmpty())
            return;
        QElapsedTimer clock;  // monotonic
        clock.start();
        engine.reset();
        closingMs = clock.elapsed();
    });
    engine->SetStages({cdessConnect, cdessGetAreaItems});
    ASSERT_TRUE(engine->Execute());
    while (engine)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    TCatalogLimits::Default() = limits;
    EXPECT_GE(closingMs, 0);
    EXPECT_LT(closingMs, 1000);
    EXPECT_FALSE(done);
    EXPECT_FALSE(TCDESyncThread::IsRunning());
    EXPECT_EQ(snapshot(home), before);
}
