// A first synchronisation against the test portal under a temporary HOME:
// the rows, the folders, what the portal saw and the notifications.
#include "common/qstring_print.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "platform/rtl/datetime.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync_support.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const std::vector<TCDESyncStage> kFirstRun = {cdessConnect,  cdessGetUser, cdessGetDefinitions,
                                              cdessGetPrograms, cdessGetAreaItems, cdessGetFiles,
                                              cdessPostDownloadActivities, cdessGetPhotos, cdessGetLogos,
                                              cdessDisConnect};

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

nlohmann::json servedFile(const QString& id)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/portal_fixture/files/%1.json").arg(id));
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    return nlohmann::json::parse(f.readAll().toStdString());
}

// A notes member as the server sent it: a text, or no value for null or
// absent.
Nullable<QString> servedText(const nlohmann::json& doc, const char* member)
{
    if (!doc.contains(member) || doc[member].is_null())
        return {};
    return QString::fromStdString(doc[member].get<std::string>());
}

// The stored graphs hold what the server's documents hold: the ids, the
// enumerations by name, the client, the notes texts (slashes unescaped), and
// an area whose back reference leads to its own file.
void expectStoredFilesAsServed(TCorvaneObjectManager& om)
{
    struct Expected {
        const char* id;
        const char* fileId;
        TEnumFileType type;
        TEnumFileState state;
        const char* clientId;
        const char* company;
    };
    const Expected files[] = {
        {"{AAAAAAAA-0000-0000-0000-000000000001}", "F-0001", TEnumFileType::SiteAssessmentData,
         TEnumFileState::New, "{CCCCCCCC-0000-0000-0000-000000000001}", "Acme"},
        {"{AAAAAAAA-0000-0000-0000-000000000002}", "F-0002", TEnumFileType::ProposalData, TEnumFileState::Done,
         "{CCCCCCCC-0000-0000-0000-000000000002}", "Globex"},
        {"{AAAAAAAA-0000-0000-0000-000000000003}", "F-0003", TEnumFileType::InstallationData,
         TEnumFileState::InProgress, "{CCCCCCCC-0000-0000-0000-000000000003}", "Initech"},
    };
    for (const Expected& e : files) {
        SCOPED_TRACE(e.id);
        auto* f = om.find<TIBF_File>(QUuid(QLatin1String(e.id)));
        ASSERT_NE(f, nullptr);
        const nlohmann::json served = servedFile(QLatin1String(e.id));
        ASSERT_TRUE(served.is_object());
        EXPECT_EQ(f->FileID(), QLatin1String(e.fileId));
        EXPECT_EQ(f->FileType(), e.type);
        EXPECT_EQ(f->FileState(), e.state);
        ASSERT_NE(f->ClientInfo(), nullptr);
        EXPECT_EQ(f->ClientInfo()->ID, QUuid(QLatin1String(e.clientId)));
        EXPECT_EQ(f->ClientInfo()->Company(), QLatin1String(e.company));
        EXPECT_EQ(f->FileNotes(), servedText(served, "FileNotes"));
        EXPECT_EQ(f->AreaNotes(), servedText(served, "AreaNotes"));
        EXPECT_EQ(f->SignableDocuments(), servedText(served, "SignableDocuments"));
        EXPECT_TRUE(f->AreaItemNotes().isNull());
    }
    auto* first = om.find<TIBF_File>(QUuid(QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}")));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->FileNotes().valueOrDefault().contains(QStringLiteral("\"photoPath\":\"mobile://photo1.jpg\"")));
    EXPECT_EQ(first->LastModifiedDate(), rtl::EncodeDate(2026, 1, 2) + rtl::EncodeTime(9, 30, 0, 0));
    EXPECT_EQ(om.findAll<TIBF_ClientInfo>().size(), 3u);
    const auto areas = om.findAll<TIBF_Area>();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->Name(), QStringLiteral("K\u00FCche"));
    EXPECT_EQ(areas[0]->File(), first);
    ASSERT_EQ(first->Areas()->Count(), 1);
    EXPECT_EQ(first->Areas()->Items(0), areas[0]);
}

} // namespace

TEST(FirstSync, StoresEverythingTheFixtureHolds)
{
    TestPortal portal;
    SyncHome home;
    auto engine = NewEngine(portal);
    const RunRecord run = RunEngine(*engine, kFirstRun);
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(run.success) << run.errorString.toStdString() << "\n" << run.events.join(QLatin1Char(10)).toStdString();
    EXPECT_FALSE(TCDESyncThread::IsRunning());
    EXPECT_TRUE(engine->isConnected);

    // Notifications: each stage starts after the previous one and ends
    // with its success; the photo stage reports its two downloads.
    QStringList expected;
    TCDESyncStage last = cdessNone;
    for (TCDESyncStage s : kFirstRun) {
        expected << QStringLiteral("start %1 %2 0").arg(StageName(last), StageName(s));
        if (s == cdessGetPhotos)
            expected << QStringLiteral("progress GetPhotos (1 of 2) 1") << QStringLiteral("progress GetPhotos (2 of 2) 1");
        expected << QStringLiteral("end %1 %1 1").arg(StageName(s));
        last = s;
    }
    EXPECT_EQ(run.events, expected);

    // A fresh connection sees the stored rows.
    TLocalDatabase fresh(GlobalLocalDatabase->FilePath());
    auto* om = fresh.ObjectManager();
    auto* settings = om->findFirst<TCOSettings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsUserAndPasswordCorrect());
    EXPECT_EQ(settings->UserID().valueOrDefault(), QStringLiteral("u-alice-1"));
    EXPECT_EQ(settings->FullName().valueOrDefault(), QStringLiteral("Alice Example"));
    TCOSyncState* state = settings->SyncState();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->IsUserLoaded().valueOrDefault());
    EXPECT_TRUE(state->IsClassMappingsLoaded());
    EXPECT_TRUE(state->IsProgramsDownloaded());
    EXPECT_TRUE(state->IsAreaItemsDownloaded());
    EXPECT_TRUE(state->IsFilesDownloaded());
    EXPECT_TRUE(state->IsPhotosDownloaded());
    EXPECT_TRUE(state->IsLogosDownloaded().valueOrDefault());
    TCOUserData* user = settings->UserData();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->email(), QStringLiteral("alice@example.org"));
    EXPECT_EQ(user->city(), QStringLiteral("Springfield"));
    EXPECT_EQ(user->externalSystemUserID().valueOrDefault(), QStringLiteral("ext-7"));
    EXPECT_TRUE(user->externalSystemUserPWD().isNull());

    EXPECT_EQ(om->findAll<TIBF_ValueListMapping>().size(), 2u);
    const auto modules = om->findAll<TIBF_AreaItemClassMappingModule>();
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_TRUE(GlobalAreaItemClassMappings().GetMapping(QStringLiteral("lamp")));
    EXPECT_EQ(GlobalValueListClassMappings().GetMappings().size(), 2);

    auto* p1 = om->find<TIBF_Program>(QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555551}")));
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->Title(), QStringLiteral("Efficiency"));
    EXPECT_TRUE(p1->FilterColumn().hasValue());
    EXPECT_EQ(p1->FilterColumn().value(), QString());
    EXPECT_EQ(p1->TaxMaterial().valueOrDefault(), 7.25);
    EXPECT_TRUE(p1->UseFundingSourceFilteringForExistingItems().valueOrDefault());
    EXPECT_TRUE(p1->Logos().valueOrDefault().contains(QStringLiteral("logoA.png")));
    EXPECT_NE(om->find<TIBF_Program>(QUuid(QStringLiteral("{11111111-2222-3333-4444-555555555552}"))), nullptr);

    auto* anchor = om->findFirst<TIBF_UserExtension>();
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->TransferFiles()->Count(), 3);
    EXPECT_EQ(om->findAll<TIBF_File>().size(), 3u);
    expectStoredFilesAsServed(*om);

    // The folders hold exactly what the fixture references.
    const QString data = home.dataFolder();
    EXPECT_EQ(filesIn(data + QStringLiteral("/CSV")),
              (QStringList{QStringLiteral("Door.csv"), QStringLiteral("Lamp.csv"), QStringLiteral("searchIndex.csv")}));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/csv.zip")));
    EXPECT_EQ(filesIn(data + QStringLiteral("/PHOTOS")),
              (QStringList{QStringLiteral("photo1.jpg"), QStringLiteral("photo2.jpg")}));
    EXPECT_EQ(filesIn(data + QStringLiteral("/LOGOS")),
              (QStringList{QStringLiteral("associations.json"), QStringLiteral("logoA.png"), QStringLiteral("logoB.png")}));
    QFile photo(data + QStringLiteral("/PHOTOS/photo1.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    EXPECT_EQ(photo.readAll(), QByteArray("JPEG-one"));
    EXPECT_EQ(filesIn(data).filter(QStringLiteral("CSV.")).size(), 0);

    // The portal: three download activities, the token intact.
    EXPECT_EQ(portal.count(QStringLiteral("FileActivities/Activity"), QStringLiteral("PUT")), 3);
    const auto calls = nlohmann::json::parse(portal.requests().toStdString());
    int withToken = 0;
    for (const auto& c : calls)
        if (c["query"].contains("accessToken")) {
            EXPECT_EQ(c["query"]["accessToken"], "tok+/=abc") << c["call"];
            ++withToken;
        }
    EXPECT_GT(withToken, 10);
    for (const auto& c : calls)
        if (c["call"] == "FileActivities/Activity") {
            const auto body = nlohmann::json::parse(c["body"].get<std::string>());
            EXPECT_EQ(body["activity"], 0);
            EXPECT_EQ(body["userID"], "u-alice-1");
        }

    // A second download updates the stored objects in place.
    EXPECT_TRUE(RunEngine(*engine, {cdessConnect, cdessGetFiles}).success);
    TLocalDatabase again(GlobalLocalDatabase->FilePath());
    expectStoredFilesAsServed(*again.ObjectManager());
    EXPECT_EQ(again.ObjectManager()->findAll<TIBF_File>().size(), 3u);
    EXPECT_EQ(again.ObjectManager()->findFirst<TIBF_UserExtension>()->TransferFiles()->Count(), 3);
}

TEST(FirstSync, PasswordNeverReachesTheDatabaseFile)
{
    TestPortal portal;
    SyncHome home;
    const QString password = QStringLiteral("Wonder+land/42=");
    TCOSettings* s = GlobalApplication->Startup()->Settings();
    ASSERT_NE(s, nullptr);
    s->SetUsername(QStringLiteral("alice"));
    s->SetPassword(password);
    s->SetPortalURL(portal.url());
    GlobalLocalDatabase->ObjectManager()->saveOrUpdate(s);
    GlobalLocalDatabase->ObjectManager()->flush();
    auto engine = NewEngine(portal, QStringLiteral("alice"), s->Password());
    const RunRecord run = RunEngine(*engine, {cdessConnect, cdessGetUser, cdessDisConnect});
    EXPECT_TRUE(run.success);
    GlobalLocalDatabase->Connection().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString db = GlobalLocalDatabase->FilePath();
    for (const QString& file : {db, db + QStringLiteral("-wal"), db + QStringLiteral("-journal")}) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(password.toUtf8())) << file.toStdString();
        EXPECT_FALSE(bytes.contains(QByteArray("never-stored"))) << file.toStdString();
    }
}

TEST(FirstSync, ValueListFilesCatalogSwapAndSingleFile)
{
    TestPortal portal;
    SyncHome home;
    const QString csv = home.dataFolder() + QStringLiteral("/CSV");
    QDir().mkpath(csv);
    QFile stale(csv + QStringLiteral("/Stale.csv"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    auto engine = NewEngine(portal);
    RunRecord run = RunEngine(*engine, {cdessConnect, cdessGetDefinitions, cdessUpdateValueLists, cdessUpdateAreaItems});
    EXPECT_TRUE(run.success) << run.events.join(QLatin1Char(10)).toStdString();
    EXPECT_TRUE(run.events.contains(QStringLiteral("progress UpdateValueLists Colors (1 of 2) 1")));
    auto content = [&](const char* name) {
        QFile f(csv + QLatin1Char('/') + QLatin1String(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // The catalog swap replaced the folder, then the value lists were
    // written into it again by a later run.
    EXPECT_FALSE(QFile::exists(stale.fileName()));
    run = RunEngine(*engine, {cdessConnect, cdessUpdateValueLists});
    EXPECT_EQ(content("Colors.csv"), QByteArray("Red\r\n"));
    // Floats written as the run-time library writes them: at most 15
    // significant digits, an exponent "E" without a plus sign or zeros.
    EXPECT_EQ(content("Sizes.csv"), QByteArray("1.5\r\n0\r\n1E-5\r\n1E15\r\n-1.23456789012346E17\r\n"));

    // One audit file by id becomes the current file; two ids are refused.
    engine->fileIDs = QStringList{QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000002}")};
    run = RunEngine(*engine, {cdessConnect, cdessGetSpecificFile, cdessPostDownloadActivities});
    EXPECT_TRUE(run.success);
    ASSERT_NE(GlobalApplication->currentFile, nullptr);
    EXPECT_EQ(GlobalApplication->currentFile->ClientInfo()->Company(), QStringLiteral("Globex"));
    EXPECT_EQ(portal.count(QStringLiteral("Files/File")), 1);
    // The activity names the file's type as the server described it.
    EXPECT_EQ(engine->fileTypes, QStringList{QStringLiteral("ProposalData")});
    EXPECT_EQ(portal.count(QStringLiteral("FileActivities/Activity")), 1);
    for (const auto& r : nlohmann::json::parse(portal.requests().toStdString()))
        if (r["call"] == "FileActivities/Activity") {
            EXPECT_EQ(nlohmann::json::parse(r["body"].get<std::string>())["fileType"], "ProposalData");
        }
    engine->fileIDs = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    engine->maxRetryCount = 0;
    run = RunEngine(*engine, {cdessConnect, cdessGetSpecificFile});
    EXPECT_FALSE(run.success);
    EXPECT_TRUE(run.events.contains(QStringLiteral("progress GetSpecificFile Missing fileid during GetSpecificFile 0")));
}

// A value list of whole numbers holds each as the portal sent it when it
// fits 64 bits, decided on the number's text; a value list of numbers
// holds each as the run-time library writes it. Any other value (too
// large, with a fraction, no number) fails the stage with a text naming
// the class, the value as sent (cut when long) and why, and no file is
// written; a number beyond a double refuses the whole answer, naming it.
TEST(FirstSync, NumberValueListsHoldWhatThePortalSent)
{
    struct Case {
        const char* column;   // the class's column: "IntegerValue" or "FloatValue"
        const char* value;    // the item's value as the answer writes it; nullptr: absent
        const char* line;     // the file's line; nullptr: refused
        const char* why = nullptr;  // refused: why, after the value
        const char* shown = nullptr;  // refused: the value as the text shows it, when not as written
        const char* answer = nullptr; // the whole answer refused: the text
    };
    static const std::string tenThousandDigits(10000, '9');
    const Case cases[] = {
        {"IntegerValue", "2147483648", "2147483648"},
        {"IntegerValue", "-2147483649", "-2147483649"},
        {"IntegerValue", "9223372036854775807", "9223372036854775807"},
        {"IntegerValue", "-9223372036854775808", "-9223372036854775808"},
        {"IntegerValue", "-9223372036854775808.0", "-9223372036854775808"},
        {"IntegerValue", "-9.2233720368547758e18", "-9223372036854775800"},
        {"IntegerValue", "5.0", "5"},
        {"IntegerValue", "1e18", "1000000000000000000"},
        {"IntegerValue", "250E-2", nullptr, "is not a whole number"},
        {"IntegerValue", "null", "0"},
        {"IntegerValue", nullptr, "0"},
        {"IntegerValue", "9223372036854775808", nullptr, "is out of range"},
        // 2^63 written as a decimal is past the range as well.
        {"IntegerValue", "9.223372036854775808e18", nullptr, "is out of range"},
        {"IntegerValue", "9223372036854775808.0", nullptr, "is out of range"},
        {"IntegerValue", "-9223372036854775809", nullptr, "is out of range"},
        {"IntegerValue", "1.0000000000000001", nullptr, "is not a whole number"},
        {"IntegerValue", "1E300", nullptr, "is out of range"},
        {"IntegerValue", "-1E19", nullptr, "is out of range"},
        {"IntegerValue", "1.5", nullptr, "is not a whole number"},
        {"IntegerValue", "\"12\"", nullptr, "is not a number"},
        {"IntegerValue", "true", nullptr, "is not a number"},
        // Longer numbers are shown cut; one beyond a double refuses the
        // whole answer, naming its member.
        {"IntegerValue", "1" "000000000000000000000000", nullptr, "is out of range"},
        {"IntegerValue", "1000000000000000000000000000000000000000000000.0", nullptr, "is out of range",
         "10000000000000000000... (47 digits)"},
        {"IntegerValue", tenThousandDigits.c_str(), nullptr, nullptr, nullptr,
         "Unexpected answer from the server: IntegerValue: 99999999999999999999... (10000 digits) is out of range"},
        {"IntegerValue", "-1e400", nullptr, nullptr, nullptr,
         "Unexpected answer from the server: IntegerValue: -1e400 is out of range"},
        {"FloatValue", "1E400", nullptr, nullptr, nullptr,
         "Unexpected answer from the server: FloatValue: 1E400 is out of range"},
        {"FloatValue", "2.5", "2.5"},
        {"FloatValue", "7", "7"},
        {"FloatValue", "-1E19", "-1E19"},
        {"FloatValue", "null", "0"},
        {"FloatValue", nullptr, "0"},
        {"FloatValue", "\"2.5\"", nullptr, "is not a number"},
        {"FloatValue", "false", nullptr, "is not a number"},
        {"FloatValue", "{\"v\":1}", nullptr, "is not a number"},
        {"FloatValue", "[1.5]", nullptr, "is not a number"},
    };
    // The tests' portal with two more value lists, of whole numbers and of
    // numbers; their items are served as written.
    QTemporaryDir fixture;
    for (const QString& name : QDir(QStringLiteral(TEST_DATA_DIR "/portal_fixture")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/portal_fixture/") + name, fixture.filePath(name)));
    ASSERT_TRUE(QDir(fixture.path()).mkdir(QStringLiteral("ValueListItems")));
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(fixture.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write(QStringLiteral("ValueListTypes.json"),
          R"([{"ClassIdentifier": "Counts", "ColumnName": "IntegerValue", "DataType": "Int"},
              {"ClassIdentifier": "Amounts", "ColumnName": "FloatValue", "DataType": "Float"}])");
    TestPortal portal(fixture.path());
    SyncHome home;
    auto engine = NewEngine(portal);
    ASSERT_TRUE(RunEngine(*engine, {cdessConnect, cdessGetDefinitions}).success);
    engine->maxRetryCount = 0;
    const QString csv = home.dataFolder() + QStringLiteral("/CSV/");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + (c.value ? c.value : "absent"));
        const QString classIdentifier = QLatin1String(c.column) == QLatin1String("IntegerValue")
                                            ? QStringLiteral("Counts")
                                            : QStringLiteral("Amounts");
        for (const char* name : {"Counts", "Amounts"})
            QFile::remove(csv + QLatin1String(name) + QStringLiteral(".csv"));
        // A good item before the one tried in its class, and one in the
        // other class: a refusal writes no file at all.
        const QByteArray item = c.value ? QByteArray(R"({"id": "1", ")") + c.column + "\": " + c.value + "}"
                                        : QByteArray(R"({"id": "1"})");
        write(QStringLiteral("ValueListItems/Counts.json"),
              QByteArray(R"([{"id": "0", "IntegerValue": 7})") + (classIdentifier == u"Counts" ? ", " + item : "") + "]");
        write(QStringLiteral("ValueListItems/Amounts.json"),
              QByteArray(R"([{"id": "0", "FloatValue": 7})") + (classIdentifier == u"Amounts" ? ", " + item : "") + "]");
        const RunRecord run = RunEngine(*engine, {cdessConnect, cdessUpdateValueLists});
        QFile f(csv + classIdentifier + QStringLiteral(".csv"));
        if (c.line) {
            EXPECT_TRUE(run.success) << run.events.join(u'\n').toStdString();
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("7\r\n") + c.line + "\r\n");
        } else {
            const QString text = c.answer ? QString::fromLatin1(c.answer)
                                          : QStringLiteral("Invalid %1 in value list %2: %3 %4")
                                                .arg(QLatin1String(c.column), classIdentifier,
                                                     QLatin1String(c.shown ? c.shown : c.value), QLatin1String(c.why));
            EXPECT_FALSE(run.success);
            // a refused answer is told with the stage's flag as it stood
            EXPECT_TRUE(run.events.contains(QStringLiteral("progress UpdateValueLists %1 %2").arg(text, c.answer ? "1" : "0")))
                << run.events.join(u'\n').toStdString();
            EXPECT_EQ(run.errorString, text);
            EXPECT_FALSE(f.exists());
            EXPECT_FALSE(QFile::exists(csv + QStringLiteral("Counts.csv")));
        }
    }
}

// A download activity that gets no answer counts as sent: the stage goes
// on with the next file and needs no new login. One the server does not
// know fails the stage, which is tried again and then given up while the
// run goes on.
TEST(FirstSync, UnansweredActivitiesAreNotRetried)
{
    struct Case {
        const char* kind;
        bool stageSucceeds;
        int activities;
        int logins;
    };
    const Case cases[] = {
        {"short", true, 3, 1},
        {"status:404", false, 2, 3},  // a new login after each of the two tries
    };
    TestPortal portal;
    SyncHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        portal.reset();
        portal.setFaults(QStringLiteral(R"([{"call": "FileActivities/Activity", "count": -1, "kind": "%1"}])")
                             .arg(QLatin1String(c.kind))
                             .toUtf8());
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 1;
        const RunRecord run =
            RunEngine(*engine, {cdessConnect, cdessGetFiles, cdessPostDownloadActivities, cdessDisConnect});
        EXPECT_TRUE(run.success) << run.events.join(QLatin1Char(10)).toStdString();
        EXPECT_TRUE(run.events.contains(QStringLiteral("end PostDownloadActivities PostDownloadActivities %1")
                                            .arg(int(c.stageSucceeds))));
        EXPECT_EQ(run.events.contains(QStringLiteral("progress PostDownloadActivities File not on core! 0")),
                  !c.stageSucceeds);
        // The reason an activity went unconfirmed is shown, once per file.
        EXPECT_EQ(run.events.filter(QRegularExpression(QStringLiteral("^progress PostDownloadActivities Exception: .* 1$")))
                      .size(),
                  c.stageSucceeds ? 3 : 0);
        EXPECT_EQ(portal.count(QStringLiteral("FileActivities/Activity"), QStringLiteral("PUT")), c.activities);
        EXPECT_EQ(portal.count(QStringLiteral("Tokens/Token"), QStringLiteral("POST")), c.logins);
    }
}
