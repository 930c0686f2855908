// Faults: every scheduled stage against every fault kind leaves the
// database and the data folder as they were; a one-shot fault is cured by
// the retry; hostile archives and names write nothing outside the data
// folder; the services' texts per fault kind.
#include "common/event_wait.h"
#include "common/qstring_print.h"
#include "domain/entities.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "platform/json/json_model.h"
#include "platform/orm/connection.h"
#include "sync/portal_services.h"
#include "sync/sync_stages.h"
#include "sync_support.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const std::vector<TCDESyncStage> kFirstRun = {cdessConnect,  cdessGetUser, cdessGetDefinitions,
                                              cdessGetPrograms, cdessGetAreaItems, cdessGetFiles,
                                              cdessPostDownloadActivities, cdessGetPhotos, cdessGetLogos,
                                              cdessDisConnect};

const QString kPassword = QStringLiteral("Wonder+land/42=");

const char* const kKinds[] = {"status:500", "status:401", "status:404", "delay", "short", "badjson", "shape"};

// The time-out of a session that meets a call the portal never answers
// ("delay"): the call ends only by it. Every answer that does come starts
// within milliseconds, far inside it.
constexpr int kNoAnswerTimeoutMs = 1000;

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

// A snapshot without the settings row's table.
QString withoutSettings(const QString& snapshot)
{
    QStringList tables = snapshot.split(QStringLiteral("== "));
    tables.removeIf([](const QString& t) { return t.startsWith(QLatin1String("COSETTINGS\n")); });
    return tables.join(QStringLiteral("== "));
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
            if (kind == std::string("delay"))
                engine->Session()->timeoutMs = kNoAnswerTimeoutMs;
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

// An answer that is no catalog archive is refused as an archive cut short
// is: "The catalog archive cannot be read". An empty answer with status
// 200, the archive cut at any other length, an archive without the search
// index (or without any entry, or with a folder where the index goes), one
// whose entry's data is damaged, and a text. The catalog stages, in the
// first run and in later ones, fail with that text and record nothing: the
// catalog folder, its archive and the database stay as they were, and a
// first run leaves no catalog.
TEST(SyncFaults, AnAnswerThatIsNoCatalogArchiveKeepsTheCatalog)
{
    const QString unreadable = QStringLiteral("The catalog archive cannot be read");
    const QString call = QStringLiteral("AreaItems/AreaItemsForUserAsZIP");
    TestPortal portal;
    SyncHome home;
    const QString data = home.dataFolder();
    const std::vector<std::string> kinds = {"zip-cut:0", "zip-cut:1", "zip-cut:22", "zip-without:searchIndex.csv",
                                            "zip-without:*", "zip-folder-index", "zip-damaged", "status:200"};
    // The first run: nothing is downloaded, so no catalog is there after it.
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, {cdessConnect}).success);
    }
    for (const std::string& kind : kinds) {
        SCOPED_TRACE("first run, " + kind);
        const QString before = snapshot(home);
        portal.setFaults(rule(call, kind, -1));
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 0;
        const RunRecord run = RunEngine(*engine, {cdessConnect, cdessGetAreaItems});
        ASSERT_TRUE(run.done);
        EXPECT_FALSE(run.success);
        EXPECT_EQ(run.errorString, unreadable);
        EXPECT_EQ(snapshot(home), before);
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/CSV")));
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/csv.zip")));
    }
    portal.setFaults("[]");
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, kFirstRun).success);
    }
    const qint64 size = QFileInfo(data + QStringLiteral("/csv.zip")).size();
    ASSERT_GT(size, 100);
    const QString catalog = FolderListing(data + QStringLiteral("/CSV"));
    ASSERT_TRUE(catalog.contains(QLatin1String("searchIndex.csv "))) << catalog.toStdString();
    // Later runs keep the catalog they have, whatever the answer.
    std::vector<std::string> later = kinds;
    for (qint64 cut : {qint64(2), qint64(4), qint64(30), size / 2, size - 22, size - 1})
        later.push_back("zip-cut:" + std::to_string(cut));
    for (const std::string& kind : later) {
        for (TCDESyncStage stage : {cdessUpdateAreaItems, cdessGetAreaItems}) {
            SCOPED_TRACE(StageName(stage).toStdString() + ", " + kind);
            const QString before = snapshot(home);
            portal.setFaults(rule(call, kind, -1));
            auto engine = NewEngine(portal);
            engine->maxRetryCount = 0;
            const RunRecord run = RunEngine(*engine, {cdessConnect, stage});
            ASSERT_TRUE(run.done);
            EXPECT_FALSE(run.success);
            EXPECT_EQ(run.errorString, unreadable);
            EXPECT_EQ(run.endTexts.last(), unreadable);
            EXPECT_EQ(snapshot(home), before);
        }
    }
    // The whole archive, the control: it goes in.
    portal.setFaults(rule(call, "zip-cut:" + std::to_string(size), -1));
    auto engine = NewEngine(portal);
    EXPECT_TRUE(RunEngine(*engine, {cdessConnect, cdessUpdateAreaItems}).success);
    EXPECT_EQ(FolderListing(data + QStringLiteral("/CSV")), catalog);
}

// An archive that reads but is no catalog that can serve is refused whole,
// saying why: two entries that would land in one place on extraction (a
// second, empty search index; names that differ only in case or by a "./"
// part; a file where a folder goes), a search index without an entry (empty,
// blank lines, lines too short), and a class of the index whose catalog file
// is empty or missing. In a first run no catalog is left; in a later one the
// catalog, its archive and the database stay as they were.
TEST(SyncFaults, AnArchiveThatIsNoUsableCatalogIsRefusedSayingWhy)
{
    const QString call = QStringLiteral("AreaItems/AreaItemsForUserAsZIP");
    const QString twice = QStringLiteral("The catalog archive holds an entry twice: ");
    const QString noEntry = QStringLiteral("The catalog's search index holds no entry");
    const struct {
        std::string kind;
        QString reason;
    } cases[] = {
        {"zip-twice:searchIndex.csv", twice + QStringLiteral("searchIndex.csv")},
        {"zip-twice:Lamp.csv", twice + QStringLiteral("Lamp.csv")},
        {"zip-twice:lamp.CSV", twice + QStringLiteral("lamp.CSV")},
        {"zip-twice:./Door.csv", twice + QStringLiteral("./Door.csv")},
        {"zip-twice:Door.csv/x.csv", twice + QStringLiteral("Door.csv/x.csv")},
        {"zip-empty:searchIndex.csv", noEntry},
        {"zip-index:\r\n\r\n", noEntry},
        {"zip-index:Lamp,Lamp,{DDDDDDDD-0000-0000-0000-000000000001},1", noEntry},
        {"zip-empty:*", QStringLiteral("The catalog archive holds an empty catalog file: Door.csv")},
        {"zip-empty:Lamp.csv", QStringLiteral("The catalog archive holds an empty catalog file: Lamp.csv")},
        {"zip-without:Door.csv", QStringLiteral("The catalog archive holds no catalog file for Door: Door.csv")},
    };
    TestPortal portal;
    SyncHome home;
    const QString data = home.dataFolder();
    const auto refused = [&](const std::string& kind, TCDESyncStage stage) {
        portal.setFaults(rule(call, kind, -1));
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 0;
        return RunEngine(*engine, {cdessConnect, stage});
    };
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, {cdessConnect}).success);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE("first run, " + c.kind);
        const QString before = snapshot(home);
        const RunRecord run = refused(c.kind, cdessGetAreaItems);
        ASSERT_TRUE(run.done);
        EXPECT_FALSE(run.success);
        EXPECT_EQ(run.errorString, c.reason);
        EXPECT_EQ(snapshot(home), before);
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/CSV")));
    }
    portal.setFaults("[]");
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, kFirstRun).success);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE("later run, " + c.kind);
        const QString before = snapshot(home);
        const RunRecord run = refused(c.kind, cdessUpdateAreaItems);
        ASSERT_TRUE(run.done);
        EXPECT_FALSE(run.success);
        EXPECT_EQ(run.endTexts.last(), c.reason);
        EXPECT_EQ(snapshot(home), before);
    }
}

// The catalog download itself, for the archive cut at every length short
// of its whole: each is refused with the same text and leaves the catalog
// as it was.
TEST(SyncFaults, TheCatalogArchiveCutAtEveryLengthIsRefused)
{
    LoggedInSession logged;
    const QString data = logged.home.dataFolder();
    TCDEAreaItems areaItems(&logged.session);
    QString error;
    ASSERT_TRUE(areaItems.AreaItemsForUserAsZIP(0, error)) << error.toStdString();
    const qint64 size = QFileInfo(data + QStringLiteral("/csv.zip")).size();
    const QString before = FolderListing(data);
    for (qint64 cut = 0; cut < size; ++cut) {
        logged.portal.setFaults(rule(QStringLiteral("AreaItems/AreaItemsForUserAsZIP"),
                                     "zip-cut:" + std::to_string(cut), -1));
        EXPECT_FALSE(areaItems.AreaItemsForUserAsZIP(0, error)) << cut;
        EXPECT_EQ(error, QStringLiteral("The catalog archive cannot be read")) << cut;
        ASSERT_EQ(FolderListing(data), before) << cut;
    }
}

TEST(SyncFaults, ServiceCallsReportEachFaultKind)
{
    LoggedInSession logged;
    TestPortal& portal = logged.portal;
    TCDEToken& session = logged.session;
    int code = 0;
    QString error;
    // Only the calls that get no answer, or one in steady parts, meet the
    // short time-out.
    auto timeout = [&](int ms) { session.timeoutMs = ms; };
    struct Case {
        const char* kind;
        QString text;  // a text ending in "*" is a prefix
    };
    const Case cases[] = {
        {"status:500", QStringLiteral("Connection Failed: Internal Server Error")},
        {"status:401", QStringLiteral("Username or Password is invalid!")},
        // Other statuses tell the status and the server's text.
        {"status:503", QStringLiteral(R"(HTTP 503 Service Unavailable: {"error": "fault"})")},
        {"status:302", QStringLiteral(R"(HTTP 302 Found: {"error": "fault"})")},
        {"delay", QStringLiteral("Exception: *")},
        {"short", QStringLiteral("Exception: *")},
        {"badjson", WrongShapeText()},
        {"shape", WrongShapeText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        portal.setFaults(rule(QStringLiteral("ValueListTypes"), c.kind, 1));
        TCDEValueListTypes service(&session);
        timeout(c.kind == std::string("delay") ? kNoAnswerTimeoutMs : TCDEToken::DefaultTimeoutMs());
        EXPECT_FALSE(service.GetValueListTypes(code, error));
        EXPECT_TRUE(service.data.empty());
        if (c.text.endsWith(QLatin1Char('*'))) {
            EXPECT_TRUE(error.startsWith(c.text.chopped(1))) << error.toStdString();
        } else {
            EXPECT_EQ(error, c.text);
        }
    }
    // A body that arrives steadily (a part every 0.05 s, 1.5 s in all) is
    // no time-out however long it takes; the total time-out still ends a
    // request whose body never ends.
    portal.setFaults(rule(QStringLiteral("ValueListTypes"), "slow", 1));
    TCDEValueListTypes steady(&session);
    timeout(kNoAnswerTimeoutMs);
    EXPECT_TRUE(steady.GetValueListTypes(code, error)) << error.toStdString();
    portal.setFaults(rule(QStringLiteral("ValueListTypes"), "trickle", 1));
    session.totalTimeoutMs = 1000;
    EXPECT_FALSE(steady.GetValueListTypes(code, error));
    EXPECT_EQ(error, QStringLiteral("Exception: Request timed out"));
    session.totalTimeoutMs = TCDEToken::DefaultTotalTimeoutMs();
    // An activity that got no answer counts as sent, with the reason.
    portal.setFaults(rule(QStringLiteral("FileActivities/Activity"), "delay", 1));
    TCDEFileActivities activities(&session);
    EXPECT_TRUE(activities.PutActivity(QStringLiteral("f"), QStringLiteral("ProposalData"), 0, 0, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Exception: "))) << error.toStdString();
    timeout(TCDEToken::DefaultTimeoutMs());
    portal.setFaults(rule(QStringLiteral("FileActivities/Activity"), "status:404", 1));
    EXPECT_FALSE(activities.PutActivity(QStringLiteral("f"), QStringLiteral("ProposalData"), 0, 0, error));
    EXPECT_EQ(error, QStringLiteral("File not on core!"));
    // A wrong password empties the token and no prompt ever opens.
    EXPECT_FALSE(session.GetToken(QStringLiteral("alice"), QStringLiteral("nope"), code, error));
    EXPECT_EQ(code, 401);
    EXPECT_TRUE(session.Token().isEmpty());
}

// An answer cut short after a megabyte of text, for every call a run
// makes: whatever the run shows (progress and end texts, the error at
// done) is one bounded line that still says what happened.
TEST(SyncFaults, CutAnswersGiveBoundedTexts)
{
    struct Row {
        std::vector<TCDESyncStage> stages;  // after the login
        const char* call;
        const char* before = nullptr;  // a rule ahead of the cut: "call", "kind"
    };
    const Row table[] = {
        {{cdessConnect}, "Tokens/Token"},
        {{cdessGetUser}, "Users/User"},
        {{cdessGetDefinitions}, "ValueListTypes"},
        {{cdessGetDefinitions}, "AreaItemTypes/MappingGroups"},
        {{cdessGetPrograms}, "Programs/AssignedPrograms"},
        {{cdessGetPrograms}, "Programs/Program"},
        {{cdessGetAreaItems}, "AreaItems/AreaItemsForUserAsZIP"},
        {{cdessGetFiles}, "Files/AssignedFiles"},
        {{cdessGetFiles}, "Files/File"},
        {{cdessGetFiles, cdessPostDownloadActivities}, "FileActivities/Activity"},
        {{cdessPostFiles}, "Files/PutFailedFile", R"("call": "Files/PostOrPutFile", "kind": "status:500")"},
        {{cdessPostPhotos}, "Photos/Photo"},
        {{cdessSendEmail}, "Email"},
        // Last: the failed-file resource takes the files off the device.
        {{cdessPostFiles}, "Files/PostOrPutFile"},
    };
    TestPortal portal;
    SyncHome home;
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, kFirstRun).success);
    }
    for (const Row& row : table) {
        SCOPED_TRACE(row.call);
        QByteArray rules = "[";
        if (row.before)
            rules += QByteArray("{") + row.before + R"(, "count": -1}, )";
        rules += QStringLiteral(R"({"call": "%1", "count": -1, "kind": "short:1000000"}])").arg(QLatin1String(row.call)).toUtf8();
        portal.setFaults(rules);
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 0;
        std::vector<TCDESyncStage> stages{cdessConnect};
        for (TCDESyncStage s : row.stages)
            if (s != cdessConnect)
                stages.push_back(s);
        const RunRecord run = RunEngine(*engine, stages);
        ASSERT_TRUE(run.done);
        const QStringList texts = run.events + run.endTexts + QStringList{run.errorString};
        bool told = false;
        for (const QString& t : texts) {
            EXPECT_LT(t.size(), 500) << t.left(600).toStdString();
            EXPECT_FALSE(t.contains(QLatin1Char('\n')));
            told = told || t.contains(QLatin1String("Exception: "));
        }
        EXPECT_TRUE(told) << texts.join(QLatin1Char('\n')).left(3000).toStdString();
    }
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

// Answers the stages must refuse, the settings that make an answer too big,
// a database or disk that refuses the stage's writes, and logins that cannot
// be made: each leaves the database and the data folder as they were, and a
// stage that gives up (after a re-login and a retry) shows the failure lines
// and tells why in its last end event and at done; every login of the run
// is ended. A photo or logo that cannot be used is skipped, and the next
// clean run fetches it.
TEST(SyncFaults, RefusedAnswersLeaveNoTraceAndTellWhy)
{
    // Sets the machine or a setting up for one run; gives what undoes it.
    using SetUp = std::function<std::function<void()>()>;
    struct Row {
        const char* name;
        TCDESyncStage stage;          // runs after the login; cdessConnect: the login itself
        const char* call = "";
        std::string kind = {};        // "" for no fault
        SetUp setUp = {};
        bool stageFails = true;
        QString reason = {};          // errorString at the last end and at done
        const char* removeBefore = nullptr;  // a file to miss, so it is fetched
        bool firstSync = false;       // runs before anything was downloaded
        bool noScheme = false;        // the service address without "http://"
    };
    TestPortal portal;
    SyncHome home;
    const TCatalogLimits limits = TCatalogLimits::Default();
    const qint64 cap = TCDEToken::DefaultMaxResponseBytes();
    const auto catalogLimit = [](qint64 TCatalogLimits::*limit, qint64 value) -> SetUp {
        return [=] {
            TCatalogLimits::Default().*limit = value;
            return std::function<void()>();
        };
    };
    const int idle = TCDEToken::DefaultTimeoutMs();
    const SetUp shortTimeout = [] {
        TCDEToken::DefaultTimeoutMs() = kNoAnswerTimeoutMs;
        return std::function<void()>();
    };
    const auto sizeCap = [](qint64 bytes) -> SetUp {
        return [=] {
            TCDEToken::DefaultMaxResponseBytes() = bytes;
            return std::function<void()>();
        };
    };
    const SetUp lockedDatabase = [] { return HoldDatabaseLock(); };
    // A broken link where the catalog folder goes: the new folder cannot
    // be renamed in.
    const SetUp catalogFolderInTheWay = [&home] {
        const QString csv = QDir(home.dataFolder()).filePath(QStringLiteral("CSV"));
        QFile::link(QDir(home.path()).filePath(QStringLiteral("nowhere")), csv);
        return std::function<void()>([csv] { QFile::remove(csv); });
    };
    // No file may grow beyond a size (the system refuses the write that
    // would, as a full disk does): the write-ahead log is emptied first, so
    // every write of the database grows it. bytes() gives the size.
    const auto filesUpTo = [](std::function<qint64()> bytes) -> SetUp {
        return [bytes] {
            GlobalLocalDatabase->Connection().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit limit = old;
            limit.rlim_cur = rlim_t(bytes());
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &limit);
            return std::function<void()>([old, oldHandler] {
                setrlimit(RLIMIT_FSIZE, &old);
                std::signal(SIGXFSZ, oldHandler);
            });
        };
    };
    const SetUp diskFull = filesUpTo([] { return 0; });
    // The catalog's files are extracted in name order (Door.csv, Lamp.csv,
    // searchIndex.csv), then its archive is written: room for the first two
    // and not the index, or for every file and not the archive.
    const QString catalogArchive = QDir(home.dataFolder()).filePath(QStringLiteral("csv.zip"));
    const SetUp diskFullAtTheIndex = filesUpTo([] { return 100; });
    const SetUp diskFullAtTheArchive = filesUpTo([catalogArchive] { return QFileInfo(catalogArchive).size() - 1; });
    // The largest answer of the files stage: one of the audit files, which
    // the portal sends as they are stored.
    qint64 largest = 0;
    const QDir served(QStringLiteral(TEST_DATA_DIR "/portal_fixture/files"));
    for (const QFileInfo& f : served.entryInfoList(QDir::Files))
        largest = std::max(largest, f.size());
    ASSERT_GT(largest, QFileInfo(QStringLiteral(TEST_DATA_DIR "/portal_fixture/AssignedFiles.json")).size());
    const std::string readOnlyYes =
        R"({"photoNotes":[{"id":"{N1}","hash":"h","text":"t","photoPath":"mobile://photo1.jpg","isReadOnly":"yes"}],"textNotes":[]})";
    const QString address = portal.url().mid(int(strlen("http://")));
    const QString tooDeep = QStringLiteral("Unexpected answer from the server: JSON nesting deeper than 512 levels");
    const QString unexpected = QStringLiteral("Unexpected answer from the server: ");
    const std::string tenThousandDigits(10000, '9');
    const Row table[] = {
        {.name = "first sync, catalog fails", .stage = cdessGetAreaItems, .call = "AreaItems/AreaItemsForUserAsZIP",
         .kind = "status:500", .reason = QStringLiteral("Connection Failed: Internal Server Error"), .firstSync = true},
        {.name = "first sync, archive over the size limit", .stage = cdessGetAreaItems,
         .setUp = catalogLimit(&TCatalogLimits::maxExpandedBytes, 10),
         .reason = QStringLiteral("The catalog archive expands to more than 10 bytes"), .firstSync = true},
        {.name = "first sync, database locked", .stage = cdessGetFiles, .setUp = lockedDatabase,
         .reason = QStringLiteral("database is locked (BEGIN IMMEDIATE)"), .firstSync = true},
        // The catalog's archive, folder and flag change together: a swap
        // that fails after the archive is in, and a flag that cannot be
        // written after the swap, put the old ones back.
        {.name = "first sync, catalog folder cannot be swapped in", .stage = cdessGetAreaItems,
         .setUp = catalogFolderInTheWay, .reason = QStringLiteral("The catalog folder cannot be replaced"),
         .firstSync = true},
        {.name = "first sync, catalog swapped in but database locked", .stage = cdessGetAreaItems,
         .setUp = lockedDatabase, .reason = QStringLiteral("database is locked (BEGIN IMMEDIATE)"), .firstSync = true},
        {.name = "first sync, disk full", .stage = cdessGetFiles, .setUp = diskFull,
         .reason = QStringLiteral("disk I/O error (COMMIT)"), .firstSync = true},
        {.name = "address without a scheme", .stage = cdessConnect,
         .reason = QStringLiteral("Exception: The service address \"%1\" must start with http:// or https://")
                       .arg(address),
         .firstSync = true, .noScheme = true},
        {.name = "login answered 404", .stage = cdessConnect, .call = "Tokens/Token", .kind = "status:404",
         .reason = QStringLiteral(R"(HTTP 404 Not Found: {"error": "fault"})"), .firstSync = true},
        // A login whose token is no text, or empty, is no login.
        {.name = "login token a number", .stage = cdessConnect, .call = "Tokens/Token", .kind = setMember("token", 5),
         .reason = QStringLiteral("Unexpected answer from the server: token"), .firstSync = true},
        {.name = "login token null", .stage = cdessConnect, .call = "Tokens/Token", .kind = setMember("token", nullptr),
         .reason = QStringLiteral("Unexpected answer from the server: token"), .firstSync = true},
        {.name = "login token empty", .stage = cdessConnect, .call = "Tokens/Token", .kind = setMember("token", ""),
         .reason = QStringLiteral("Unexpected answer from the server: token"), .firstSync = true},
        {.name = "login without a token", .stage = cdessConnect, .call = "Tokens/Token", .kind = "drop:token",
         .reason = QStringLiteral("Unexpected answer from the server: token"), .firstSync = true},
        // The profile stage's own login ends the run's first one.
        {.name = "profile read after the login", .stage = cdessGetUser, .stageFails = false},
        // Every failed call tells its status and the server's text, never
        // the bytes of an archive.
        {.name = "program answered 404", .stage = cdessGetPrograms, .call = "Programs/Program", .kind = "status:404",
         .reason = QStringLiteral(R"(HTTP 404 Not Found: {"error": "fault"})")},
        {.name = "definitions redirected", .stage = cdessGetDefinitions, .call = "ValueListTypes",
         .kind = "status:302", .reason = QStringLiteral(R"(HTTP 302 Found: {"error": "fault"})")},
        {.name = "catalog archive cut short", .stage = cdessGetAreaItems, .call = "AreaItems/AreaItemsForUserAsZIP",
         .kind = "short", .reason = QStringLiteral("Exception: Connection closed")},
        {.name = "catalog fails after a re-login", .stage = cdessGetAreaItems,
         .call = "AreaItems/AreaItemsForUserAsZIP", .kind = "status:500",
         .reason = QStringLiteral("Connection Failed: Internal Server Error")},
        {.name = "archive over the size limit", .stage = cdessGetAreaItems,
         .setUp = catalogLimit(&TCatalogLimits::maxExpandedBytes, 10),
         .reason = QStringLiteral("The catalog archive expands to more than 10 bytes")},
        {.name = "archive over the entry limit", .stage = cdessGetAreaItems,
         .setUp = catalogLimit(&TCatalogLimits::maxEntries, 2),
         .reason = QStringLiteral("The catalog archive holds more than 2 entries")},
        {.name = "archive over the ratio limit", .stage = cdessGetAreaItems, .call = "AreaItems/AreaItemsForUserAsZIP",
         .kind = "zip-bomb:16", .reason = QStringLiteral("The catalog archive expands to more than 100 times its size")},
        // The bytes really expanded count, whatever the headers say.
        {.name = "archive whose headers understate its size", .stage = cdessGetAreaItems,
         .call = "AreaItems/AreaItemsForUserAsZIP", .kind = "zip-understated:16",
         .reason = QStringLiteral("The catalog archive expands to more than 100 times its size")},
        {.name = "answer as large as the size cap", .stage = cdessGetFiles, .setUp = sizeCap(largest),
         .stageFails = false},
        {.name = "answer one byte over the size cap", .stage = cdessGetFiles, .setUp = sizeCap(largest - 1),
         .reason = QStringLiteral("Exception: The answer is larger than %1 bytes").arg(largest - 1)},
        {.name = "database locked", .stage = cdessGetFiles, .setUp = lockedDatabase,
         .reason = QStringLiteral("database is locked (BEGIN IMMEDIATE)")},
        {.name = "disk full while the catalog is extracted", .stage = cdessUpdateAreaItems,
         .setUp = diskFullAtTheIndex,
         .reason = QStringLiteral("The catalog entry cannot be written: searchIndex.csv: File too large")},
        {.name = "disk full while the catalog archive is written", .stage = cdessUpdateAreaItems,
         .setUp = diskFullAtTheArchive, .reason = QStringLiteral("The catalog archive cannot be written: File too large")},
        {.name = "disk full while a photo is written", .stage = cdessGetPhotos, .setUp = diskFull,
         .reason = QStringLiteral("*File too large"), .removeBefore = "PHOTOS/photo2.jpg"},
        {.name = "file notes a number", .stage = cdessGetFiles, .call = "Files/File",
         .kind = setMember("FileNotes", 5), .reason = QStringLiteral("Unexpected answer from the server: FileNotes")},
        {.name = "signable documents no object", .stage = cdessGetFiles, .call = "Files/File",
         .kind = setMember("SignableDocuments", "[1]"),
         .reason = QStringLiteral("Unexpected answer from the server: SignableDocuments")},
        {.name = "a note's flag a text", .stage = cdessGetFiles, .call = "Files/File",
         .kind = setMember("FileNotes", readOnlyYes),
         .reason = QStringLiteral("Unexpected answer from the server: isReadOnly")},
        {.name = "photo without data", .stage = cdessGetPhotos, .call = "Photos/Photo", .kind = "drop:data",
         .stageFails = false, .removeBefore = "PHOTOS/photo2.jpg"},
        {.name = "photo data null", .stage = cdessGetPhotos, .call = "Photos/Photo",
         .kind = setMember("data", nullptr), .stageFails = false, .removeBefore = "PHOTOS/photo2.jpg"},
        {.name = "photo data a number", .stage = cdessGetPhotos, .call = "Photos/Photo", .kind = setMember("data", 5),
         .stageFails = false, .removeBefore = "PHOTOS/photo2.jpg"},
        {.name = "logo data null", .stage = cdessGetLogos, .call = "Photos/Photo", .kind = setMember("data", nullptr),
         .stageFails = false, .removeBefore = "LOGOS/logoB.png"},
        {.name = "steady slow body within the time-out", .stage = cdessGetPrograms, .call = "Programs/Program",
         .kind = "slow", .setUp = shortTimeout, .stageFails = false},
        // Every answer is read under one nesting bound: a value nested
        // deeper anywhere fails the stage with one line, before anything
        // copies or writes it. The program answer is an object, so its
        // member nested 511 deep reaches the bound and one more passes it
        // (a member the stage does not store).
        {.name = "program member nested to the bound", .stage = cdessGetPrograms, .call = "Programs/Program",
         .kind = "nest:signableDocuments=511", .stageFails = false},
        {.name = "program member nested past the bound", .stage = cdessGetPrograms, .call = "Programs/Program",
         .kind = "nest:signableDocuments=512", .reason = tooDeep},
        {.name = "program member nested 100,000 deep", .stage = cdessGetPrograms, .call = "Programs/Program",
         .kind = "nest:valueListValues.items=100000", .reason = tooDeep},
        {.name = "assigned file's fileInfo nested 100,000 deep", .stage = cdessGetFiles,
         .call = "Files/AssignedFiles", .kind = "nest:0.fileInfo.extra=100000", .reason = tooDeep},
        {.name = "audit file nested 100,000 deep", .stage = cdessGetFiles, .call = "Files/File",
         .kind = "nest:Extra=100000", .reason = tooDeep},
        {.name = "profile nested 100,000 deep", .stage = cdessGetUser, .call = "Users/User",
         .kind = "nest:address=100000", .reason = tooDeep},
        {.name = "class mappings nested 100,000 deep", .stage = cdessGetDefinitions,
         .call = "AreaItemTypes/MappingGroups", .kind = "nest:0.ClassMappings.0.Properties=100000",
         .reason = tooDeep},
        // A number beyond what a double holds (too long, or too large
        // either way) refuses the answer, naming its member and the number
        // (cut when long); one the member's kind cannot take refuses the
        // audit file, saying why.
        {.name = "program number of 10,000 digits", .stage = cdessGetPrograms, .call = "Programs/Program",
         .kind = "raw:TaxMaterial=" + tenThousandDigits,
         .reason = unexpected + QStringLiteral("TaxMaterial: 99999999999999999999... (10000 digits) is out of range")},
        {.name = "program number 1e400", .stage = cdessGetPrograms, .call = "Programs/Program",
         .kind = "raw:TaxInstallation=1e400", .reason = unexpected + QStringLiteral("TaxInstallation: 1e400 is out of range")},
        {.name = "program number -1E+400", .stage = cdessGetPrograms, .call = "Programs/Program",
         .kind = "raw:TaxMaterial=-1E+400", .reason = unexpected + QStringLiteral("TaxMaterial: -1E+400 is out of range")},
        {.name = "program list number of 10,000 digits, negative", .stage = cdessGetPrograms,
         .call = "Programs/AssignedPrograms", .kind = "raw:0.id=-" + tenThousandDigits,
         .reason = unexpected + QStringLiteral("id: -9999999999999999999... (10000 digits) is out of range")},
        {.name = "class mapping number in an array", .stage = cdessGetDefinitions,
         .call = "AreaItemTypes/MappingGroups", .kind = "raw:0.ClassMappings=[1, 2e999]",
         .reason = unexpected + QStringLiteral("ClassMappings: 2e999 is out of range")},
        {.name = "value list types number 1e400", .stage = cdessGetDefinitions, .call = "ValueListTypes",
         .kind = "raw:0.DataType=1e400", .reason = unexpected + QStringLiteral("DataType: 1e400 is out of range")},
        {.name = "profile number of 10,000 digits", .stage = cdessGetUser, .call = "Users/User",
         .kind = "raw:zip=" + tenThousandDigits,
         .reason = unexpected + QStringLiteral("zip: 99999999999999999999... (10000 digits) is out of range")},
        {.name = "assigned files number 1e400", .stage = cdessGetFiles, .call = "Files/AssignedFiles",
         .kind = "raw:0.fileInfo.size=1e400", .reason = unexpected + QStringLiteral("size: 1e400 is out of range")},
        {.name = "audit file number of 10,000 digits", .stage = cdessGetFiles, .call = "Files/File",
         .kind = "raw:Areas.0.Width=" + tenThousandDigits,
         .reason = unexpected + QStringLiteral("Width: 99999999999999999999... (10000 digits) is out of range")},
        {.name = "audit file whole number with a fraction", .stage = cdessGetFiles, .call = "Files/File",
         .kind = "raw:FileTypeIndex=1.5", .reason = QStringLiteral("FileTypeIndex: 1.5 is not a whole number")},
        {.name = "audit file whole number too large", .stage = cdessGetFiles, .call = "Files/File",
         .kind = "raw:FileTypeIndex=3000000000", .reason = QStringLiteral("FileTypeIndex: 3000000000 is out of range")},
        {.name = "audit file whole number too small", .stage = cdessGetFiles, .call = "Files/File",
         .kind = "raw:Areas.0.AreaCount=-2147483649",
         .reason = QStringLiteral("AreaCount: -2147483649 is out of range")},
        {.name = "audit file whole number past 64 bits", .stage = cdessGetFiles, .call = "Files/File",
         .kind = "raw:Areas.0.I1=99999999999999999999", .reason = QStringLiteral("I1: 1e+20 is out of range")},
        {.name = "audit file whole number with an exponent", .stage = cdessGetFiles, .call = "Files/File",
         .kind = "raw:Areas.0.I2=-5e12", .reason = QStringLiteral("I2: -5000000000000.0 is out of range")},
        {.name = "login number of 10,000 digits", .stage = cdessConnect, .call = "Tokens/Token",
         .kind = "raw:userID=" + tenThousandDigits,
         .reason = unexpected + QStringLiteral("userID: 99999999999999999999... (10000 digits) is out of range"),
         .firstSync = true},
    };
    bool synced = false;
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
        if (row.removeBefore) {
            ASSERT_TRUE(QFile::remove(QDir(data).filePath(QLatin1String(row.removeBefore))));
        }
        const QString before = snapshot(home);
        portal.reset();
        portal.setFaults(row.kind.empty() ? QByteArray("[]") : rule(QLatin1String(row.call), row.kind, -1));
        const std::function<void()> undo = row.setUp ? row.setUp() : std::function<void()>();
        auto engine = row.noScheme ? std::make_unique<TCDESyncThread>(address, QStringLiteral("alice"), kPassword)
                                   : NewEngine(portal);
        engine->maxRetryCount = 1;
        std::vector<TCDESyncStage> stages{cdessConnect};
        if (row.stage != cdessConnect)
            stages.push_back(row.stage);
        const RunRecord run = RunEngine(*engine, stages);
        if (undo)
            undo();
        TCatalogLimits::Default() = limits;
        TCDEToken::DefaultMaxResponseBytes() = cap;
        TCDEToken::DefaultTimeoutMs() = idle;
        ASSERT_TRUE(run.done);
        EXPECT_EQ(run.success, !row.stageFails) << run.events.join(QLatin1Char('\n')).toStdString();
        if (row.stage == cdessConnect) {
            // A refused login is recorded in the settings row, and nothing
            // else changes.
            EXPECT_EQ(withoutSettings(snapshot(home)), withoutSettings(before));
            TLocalDatabase fresh(GlobalLocalDatabase->FilePath());
            EXPECT_FALSE(fresh.ObjectManager()->findFirst<TCOSettings>()->IsUserAndPasswordCorrect());
        } else {
            EXPECT_EQ(snapshot(home), before);
        }
        if (row.firstSync && row.stage == cdessGetAreaItems) {
            EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("CSV"))));
        }
        if (row.stageFails) {
            const QString stage = StageName(row.stage);
            if (row.stage != cdessConnect) {
                EXPECT_TRUE(run.events.contains(QStringLiteral("end %1 %1 1").arg(stage)));  // re-login
            }
            EXPECT_TRUE(run.events.contains(QStringLiteral("progress %1 Finally failed. Cannot ignore this error. 0").arg(stage)));
            EXPECT_TRUE(run.events.last().startsWith(QLatin1String("end ")));
            EXPECT_TRUE(run.events.last().endsWith(QStringLiteral(" %1 0").arg(stage))) << run.events.last().toStdString();
            ASSERT_FALSE(run.endTexts.isEmpty());
            if (row.reason.startsWith(QLatin1Char('*'))) {
                EXPECT_TRUE(run.endTexts.last().endsWith(row.reason.mid(1))) << run.endTexts.last().toStdString();
            } else {
                EXPECT_EQ(run.endTexts.last(), row.reason);
            }
            EXPECT_EQ(run.errorString, run.endTexts.last());
        }
        // Every login of the run was ended.
        if (!row.noScheme) {
            EXPECT_EQ(portal.count(QStringLiteral("Tokens/Token"), QStringLiteral("DELETE")),
                      row.stage == cdessConnect ? 0 : portal.count(QStringLiteral("Tokens/Token"), QStringLiteral("POST")));
        }
        if (row.removeBefore) {
            portal.setFaults("[]");
            auto clean = NewEngine(portal);
            EXPECT_TRUE(RunEngine(*clean, {cdessConnect, row.stage}).success);
            EXPECT_TRUE(QFile::exists(QDir(data).filePath(QLatin1String(row.removeBefore))));
        }
    }
}

// A list that names an entry more than once (an audit file, a program, a
// note's photo under one note id, a logo shared by utilities): each entry is
// fetched and reported once, and the database and the data folder end as
// they were before the entry was missed.
TEST(SyncFaults, AnEntryListedAgainIsFetchedAndReportedOnce)
{
    struct Count {
        const char* call;
        int n;
    };
    struct Row {
        const char* name;
        std::vector<TCDESyncStage> stages;  // after the login
        const char* call;
        std::string kind;
        // Stores the doubled list first (the fault then applies to this
        // run, not to the row's); "" when the row's run meets the fault.
        std::vector<TCDESyncStage> prepare;
        const char* remove;  // a file the row's run fetches again
        std::vector<Count> counts;
    };
    const std::string oneIdTwice = nlohmann::json(
        {{"photoNotes",
          {{{"id", "{N1}"}, {"hash", "h"}, {"text", "a"}, {"photoPath", "mobile://photo1.jpg"}, {"isReadOnly", false}},
           {{"id", "{N1}"}, {"hash", "h"}, {"text", "b"}, {"photoPath", "portal://photo1.jpg"}, {"isReadOnly", false}}}},
         {"textNotes", nlohmann::json::array()}}).dump();
    // Utilities in the order the associations keep once the logo is gone
    // again: the one whose file stays first.
    const nlohmann::json sharedLogo = {
        {"items",
         {{{"utilityName", "Gas"}, {"logoFilename", "logoB.png"}},
          {{"utilityName", "Electric"}, {"logoFilename", "logoA.png"}},
          {{"utilityName", "Water"}, {"logoFilename", "logoA.png"}},
          {{"utilityName", "Heat"}, {"logoFilename", "logoA.png"}}}}};
    const Row table[] = {
        {"an audit file listed three times", {cdessGetFiles, cdessPostDownloadActivities}, "Files/AssignedFiles",
         "repeat:3", {}, nullptr, {{"Files/File", 3}, {"FileActivities/Activity", 3}}},
        {"a program listed twice", {cdessGetPrograms}, "Programs/AssignedPrograms", "repeat:2", {}, nullptr,
         {{"Programs/Program", 2}}},
        {"two notes of one id naming one photo", {cdessGetPhotos}, "Files/File", setMember("FileNotes", oneIdTwice),
         {cdessGetFiles}, "PHOTOS/photo1.jpg", {{"Photos/Photo", 1}}},
        {"one logo file for three utilities", {cdessGetLogos}, "Programs/Program", setMember("Logos", sharedLogo),
         {cdessGetPrograms, cdessGetLogos}, "LOGOS/logoA.png", {{"Photos/Photo", 1}}},
    };
    TestPortal portal;
    SyncHome home;
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, kFirstRun).success);
    }
    const QString data = home.dataFolder();
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const QByteArray fault = rule(QLatin1String(row.call), row.kind, -1);
        if (!row.prepare.empty()) {
            QFile::remove(QDir(data).filePath(QStringLiteral("LOGOS/associations.json")));
            portal.setFaults(fault);
            auto engine = NewEngine(portal);
            std::vector<TCDESyncStage> stages{cdessConnect};
            stages.insert(stages.end(), row.prepare.begin(), row.prepare.end());
            ASSERT_TRUE(RunEngine(*engine, stages).success);
        }
        const QString before = snapshot(home);
        if (row.remove) {
            ASSERT_TRUE(QFile::remove(QDir(data).filePath(QLatin1String(row.remove))));
        }
        portal.reset();
        portal.setFaults(row.prepare.empty() ? fault : QByteArray("[]"));
        auto engine = NewEngine(portal);
        std::vector<TCDESyncStage> stages{cdessConnect};
        stages.insert(stages.end(), row.stages.begin(), row.stages.end());
        const RunRecord run = RunEngine(*engine, stages);
        EXPECT_TRUE(run.success) << run.events.join(QLatin1Char('\n')).toStdString();
        for (const QString& e : run.events)
            EXPECT_FALSE(e.endsWith(QLatin1String(" 0")) && !e.startsWith(QLatin1String("start "))) << e.toStdString();
        for (const Count& c : row.counts)
            EXPECT_EQ(portal.count(QLatin1String(c.call)), c.n) << c.call;
        EXPECT_EQ(snapshot(home), before);
    }
}

// Closing the engine while it extracts a catalog that expands to gigabytes:
// the extraction stops within moments, nothing is swapped in, and the
// destructor returns having spent far less processor time than the
// extraction would (a few milliseconds when quiet against many seconds).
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
    qint64 closingCpuMs = -1;
    // The extraction writes into a new folder beside the CSV folder: once it
    // is there, the engine is closed.
    QFileSystemWatcher watcher({home.dataFolder()});
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, [&] {
        if (!engine || QDir(home.dataFolder()).entryList({QStringLiteral("CSV.new-*")}, QDir::Dirs).isEmpty())
            return;
        const qint64 start = processCpuMs();
        engine.reset();
        closingCpuMs = processCpuMs() - start;
    });
    engine->SetStages({cdessConnect, cdessGetAreaItems});
    ASSERT_TRUE(engine->Execute());
    const bool freed = waitFor([&] { return !engine; }, 30000);
    TCatalogLimits::Default() = limits;
    ASSERT_TRUE(freed) << "the engine was never freed while it wrote the new catalog";
    EXPECT_GE(closingCpuMs, 0);
    EXPECT_LT(closingCpuMs, 1000);
    EXPECT_FALSE(done);
    EXPECT_FALSE(TCDESyncThread::IsRunning());
    EXPECT_EQ(snapshot(home), before);
}
