// Uploads: once the stage succeeds its files leave the device, a locked one
// too (with its remark) and one the failed-file resource took; a failed
// failed-file post stops the stage and no file leaves, not even those
// uploaded before it.
#include "common/qstring_print.h"
#include "domain/entities.h"
#include "domain/class_mapping_helpers.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync/portal_services.h"
#include "sync_support.h"
#include <QFile>
#include <QUuid>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

QStringList transferCompanies()
{
    TLocalDatabase fresh(GlobalLocalDatabase->FilePath());
    QStringList r;
    auto* anchor = fresh.ObjectManager()->findFirst<TIBF_UserExtension>();
    if (anchor)
        for (TIBF_File* f : *anchor->TransferFiles())
            r << (f->ClientInfo() ? f->ClientInfo()->Company() : QString());
    r.sort();
    return r;
}

// Every member of what the server sent is in what went back, with the same
// value; the writer may add members the server left out.
void expectContained(const nlohmann::json& sent, const nlohmann::json& back, const std::string& path)
{
    if (sent.is_object()) {
        ASSERT_TRUE(back.is_object()) << path;
        for (auto it = sent.begin(); it != sent.end(); ++it) {
            ASSERT_TRUE(back.contains(it.key())) << path << "." << it.key();
            expectContained(it.value(), back[it.key()], path + "." + it.key());
        }
    } else if (sent.is_array()) {
        ASSERT_TRUE(back.is_array()) << path;
        ASSERT_EQ(sent.size(), back.size()) << path;
        for (size_t i = 0; i < sent.size(); ++i)
            expectContained(sent[i], back[i], path + "[" + std::to_string(i) + "]");
    } else {
        EXPECT_EQ(sent, back) << path;
    }
}

// The uploads are the domain JSON documents of the downloaded files: the
// format's document start, and every downloaded member back.
void expectDownloadedDocumentsSentBack(TestPortal& portal, int expected)
{
    int uploads = 0;
    for (const auto& call : nlohmann::json::parse(portal.requests().toStdString())) {
        if (call["call"] != "Files/PostOrPutFile")
            continue;
        ++uploads;
        const std::string body = call["body"];
        EXPECT_EQ(body.rfind(R"({"$typename":"IBF_File","$id":1,"$selfcontained":true,"ID":")", 0), 0u) << body;
        const auto back = nlohmann::json::parse(body);
        QFile f(QStringLiteral(TEST_DATA_DIR "/portal_fixture/files/%1.json")
                    .arg(QString::fromStdString(back["ID"].get<std::string>())));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        expectContained(nlohmann::json::parse(f.readAll().toStdString()), back, back["ID"].get<std::string>());
    }
    EXPECT_EQ(uploads, expected);
}

const QString kAcme = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}");

} // namespace

// Every transfer file (cdessPostFiles) or the current one, Acme's
// (cdessPostCurrentFile, after the single-file stage fetched it).
TEST(Uploads, FilesLeaveTheDeviceWhenTheStageSucceeds)
{
    struct Case {
        std::string name;
        TCDESyncStage stage;
        std::string faults;
        bool stageSucceeds;
        QStringList staying;
        QStringList messages;
        int failedFilePosts;
        int activities;  // posted after the stage, each naming a file
    };
    const QString acme = QStringLiteral("Acme"), globex = QStringLiteral("Globex"), initech = QStringLiteral("Initech");
    const char* const lockedOnce = R"([{"call": "Files/PostOrPutFile", "count": 1, "kind": "status:409"}])";
    const char* const failsTwice = R"([{"call": "Files/PostOrPutFile", "count": 2, "kind": "status:500"}])";
    const char* const allFail = R"([{"call": "Files/PostOrPutFile", "count": 2, "kind": "status:500"},
                                    {"call": "Files/PutFailedFile", "count": 1, "kind": "status:400"}])";
    const char* const secondFails = R"([{"call": "Files/PostOrPutFile", "count": 1, "kind": "pass"},
                                        {"call": "Files/PostOrPutFile", "count": 2, "kind": "status:500"},
                                        {"call": "Files/PutFailedFile", "count": 1, "kind": "status:400"}])";
    // A locked file's answer names no file: it gets no activity (nor does a
    // file the failed-file resource took).
    std::vector<Case> cases = {
        {"all accepted", cdessPostFiles, "[]", true, {}, {}, 0, 3},
        {"first locked", cdessPostFiles, lockedOnce, true, {}, {QStringLiteral("Acme: File is locked")}, 0, 2},
        {"first taken by the failed-file resource", cdessPostFiles, failsTwice, true, {}, {}, 1, 2},
        {"failed-file post fails too", cdessPostFiles, allFail, false, {acme, globex, initech}, {}, 1, 0},
        {"the second file stops the stage", cdessPostFiles, secondFails, false, {acme, globex, initech}, {}, 1, 0},
        {"current file accepted", cdessPostCurrentFile, "[]", true, {globex, initech}, {}, 0, 1},
        {"current file locked", cdessPostCurrentFile, lockedOnce, true, {globex, initech},
         {QStringLiteral("Acme: File is locked")}, 0, 0},
        {"current file taken by the failed-file resource", cdessPostCurrentFile, failsTwice, true, {globex, initech},
         {}, 1, 0},
        {"current file's failed-file post fails too", cdessPostCurrentFile, allFail, false, {acme, globex, initech},
         {}, 1, 0},
    };
    // Nor does one whose "ID" is no text (each after "first locked", so
    // Acme's file is the first again).
    for (const char* id : {"null", "123", R"({"a": 1})", R"(["x"])"})
        cases.insert(cases.begin() + 2,
                     {std::string("first locked, its id ") + id, cdessPostFiles,
                      std::string(R"([{"call": "Files/PostOrPutFile", "count": 1, "kind": "status:409", "body": {"ID": )")
                          + id + "}}]",
                      true, {}, {QStringLiteral("Acme: File is locked")}, 0, 2});
    TestPortal portal;
    SyncHome home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal.setFaults("[]");
        {
            auto engine = NewEngine(portal);
            ASSERT_TRUE(RunEngine(*engine, {cdessConnect, cdessGetFiles}).success);
        }
        ASSERT_EQ(transferCompanies().size(), 3);
        TCOSettings* settings = GlobalApplication->Startup()->Settings();
        settings->FileStates()->Add(new TCOFileState());
        GlobalLocalDatabase->ObjectManager()->saveOrUpdate(settings);
        GlobalLocalDatabase->ObjectManager()->flush();
        GlobalApplication->currentFile = nullptr;
        portal.reset();
        portal.setFaults(QByteArray::fromStdString(c.faults));
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 0;
        std::vector<TCDESyncStage> stages{cdessConnect, c.stage, cdessPostUploadActivities};
        if (c.stage == cdessPostCurrentFile) {
            engine->fileIDs = QStringList{kAcme};
            stages.insert(stages.begin() + 1, cdessGetSpecificFile);
        }
        const RunRecord run = RunEngine(*engine, stages);
        EXPECT_EQ(run.success, c.stageSucceeds) << run.events.join(QLatin1Char(10)).toStdString();
        EXPECT_EQ(transferCompanies(), c.staying);
        // The settings' file states go with all transfer files.
        EXPECT_EQ(TLocalDatabase(GlobalLocalDatabase->FilePath()).ObjectManager()->count(TCOFileState::StaticClass()) == 0,
                  c.stage == cdessPostFiles && c.stageSucceeds);
        EXPECT_EQ(engine->notificationMessages, c.messages);
        EXPECT_EQ(portal.count(QStringLiteral("Files/PutFailedFile")), c.failedFilePosts);
        int activities = 0;
        for (const auto& call : nlohmann::json::parse(portal.requests().toStdString()))
            if (call["call"] == "FileActivities/Activity") {
                ++activities;
                EXPECT_NE(nlohmann::json::parse(call["body"].get<std::string>())["fileID"], "");
            }
        EXPECT_EQ(activities, c.activities);
        const int sent = c.stage == cdessPostFiles ? 3 : 1;
        if (c.failedFilePosts == 0 && c.messages.isEmpty())
            expectDownloadedDocumentsSentBack(portal, sent);
        if (c.stage == cdessPostCurrentFile) {
            // The current file is let go once it left the device.
            EXPECT_EQ(GlobalApplication->currentFile == nullptr, !c.staying.contains(acme));
            // The upload stages report the id the server gave back.
            if (c.failedFilePosts == 0 && c.messages.isEmpty()) {
                EXPECT_EQ(engine->fileIDs, QStringList{kAcme.mid(1, kAcme.size() - 2)});
            }
        }
    }
    GlobalApplication->currentFile = nullptr;
}

// Photo uploads: each photo the stored files name and the photos folder
// holds goes up once under its bare name with its bytes; a name without a
// local file is skipped; a refused upload stops the stage. Nothing stored
// changes.
TEST(Uploads, PhotosGoUpOnceEachFromThePhotosFolder)
{
    struct Case {
        const char* name;
        TCDESyncStage stage;
        const char* current;  // the current file, for the current file's photos
        const char* faults;
        bool stageSucceeds;
        QStringList sent;      // the names the portal received, in order
        QString reason;
    };
    const QStringList both{QStringLiteral("photo1.jpg"), QStringLiteral("photo2.jpg")};
    const char* const refused = R"([{"call": "Photos/Photo", "count": -1, "kind": "status:500"}])";
    std::vector<Case> cases = {
        // Globex's file is done: its photo3.jpg was never downloaded.
        {"all stored files", cdessPostPhotos, nullptr, "[]", true, both, QString()},
        {"a photo the server has already", cdessPostPhotos, nullptr,
         R"([{"call": "Photos/Photo", "count": 1, "kind": "status:409"}])", true, both, QString()},
        {"refused", cdessPostPhotos, nullptr, refused, false, {QStringLiteral("photo1.jpg")},
         QStringLiteral("Connection Failed: Internal Server Error")},
        {"the current file's", cdessPostCurrentFilePhotos, "{AAAAAAAA-0000-0000-0000-000000000001}", "[]", true, both,
         QString()},
        {"a current file whose photo is not here", cdessPostCurrentFilePhotos, "{AAAAAAAA-0000-0000-0000-000000000002}",
         "[]", true, {}, QString()},
        {"no current file", cdessPostCurrentFilePhotos, nullptr, "[]", true, {}, QString()},
    };
    TestPortal portal;
    SyncHome home;
    {
        auto engine = NewEngine(portal);
        ASSERT_TRUE(RunEngine(*engine, {cdessConnect, cdessGetFiles, cdessGetPhotos}).success);
    }
    const QString before = DatabaseDump() + FolderListing(home.dataFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalApplication->currentFile =
            c.current ? GlobalLocalDatabase->ObjectManager()->find<TIBF_File>(QUuid(QLatin1String(c.current))) : nullptr;
        portal.reset();
        portal.setFaults(c.faults);
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 0;
        const RunRecord run = RunEngine(*engine, {cdessConnect, c.stage});
        EXPECT_EQ(run.success, c.stageSucceeds) << run.events.join(QLatin1Char(10)).toStdString();
        if (!c.stageSucceeds) {
            EXPECT_EQ(run.endTexts.value(run.endTexts.size() - 1), c.reason);
        }
        QStringList sent;
        for (const auto& call : nlohmann::json::parse(portal.requests().toStdString())) {
            if (call["call"] != "Photos/Photo" || call["method"] != "PUT")
                continue;
            const auto body = nlohmann::json::parse(call["body"].get<std::string>());
            const QString name = QString::fromStdString(body["name"].get<std::string>());
            sent << name;
            // Base64 in lines of 76, as the portal's photos are stored.
            QFile photo(QStringLiteral(TEST_DATA_DIR "/portal_fixture/photos/") + name);
            ASSERT_TRUE(photo.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(body["data"].get<std::string>())), photo.readAll());
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(DatabaseDump() + FolderListing(home.dataFolder()), before);
    }
    GlobalApplication->currentFile = nullptr;
}

TEST(Uploads, ProfileUpdateAndEmailStages)
{
    TestPortal portal;
    SyncHome home;
    TCOSettings* s = GlobalApplication->Startup()->Settings();
    ASSERT_NE(s, nullptr);
    s->UserData()->SetexternalSystemUserID(QStringLiteral("ext-local"));
    s->UserData()->SetisExternalSystemUserIDUpdated(true);
    GlobalLocalDatabase->ObjectManager()->saveOrUpdate(s);
    GlobalLocalDatabase->ObjectManager()->flush();
    auto engine = NewEngine(portal);
    // A new engine's e-mail is an empty one; the caller fills it.
    EXPECT_EQ(engine->emailData.dump(), R"({"sendTo":"","subject":"","body":"","attachments":[]})");
    engine->emailData["sendTo"] = "x@example.org";
    AddAttachment(engine->emailData, QStringLiteral("application/pdf"), QStringLiteral("a.pdf"), QStringLiteral("QUJD"));
    // The profile fetch keeps the locally changed id; the update sends it.
    const RunRecord run = RunEngine(*engine, {cdessConnect, cdessGetUser, cdessUpdateUser, cdessSendEmail});
    EXPECT_TRUE(run.success) << run.events.join(QLatin1Char(10)).toStdString();
    const auto calls = nlohmann::json::parse(portal.requests().toStdString());
    int posts = 0;
    for (const auto& c : calls)
        if (c["call"] == "Users/User" && c["method"] == "POST") {
            EXPECT_EQ(nlohmann::json::parse(c["body"].get<std::string>())["ExternalSystemUserID"], "ext-local");
            ++posts;
        }
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(portal.count(QStringLiteral("Email"), QStringLiteral("PUT")), 1);
    for (const auto& c : calls)
        if (c["call"] == "Email") {
            EXPECT_EQ(c["body"], R"({"sendTo":"x@example.org","subject":"","body":"","attachments":[)"
                                 R"({"attachment":"QUJD","attachmentType":"application/pdf","attachmentFilename":"a.pdf"}]})");
        }
    TLocalDatabase fresh(GlobalLocalDatabase->FilePath());
    auto* stored = fresh.ObjectManager()->findFirst<TCOSettings>();
    EXPECT_EQ(stored->UserData()->externalSystemUserID().valueOrDefault(), QStringLiteral("ext-local"));
    EXPECT_FALSE(stored->UserData()->isExternalSystemUserIDUpdated().valueOrDefault());
    EXPECT_TRUE(stored->UserData()->isExternalSystemUserIDUpdated().hasValue());
}

TEST(Uploads, StartUpSettingsRowAnchorAndRegistries)
{
    SyncHome home;
    TStartupObject* so = GlobalApplication->Startup();
    ASSERT_NE(so->Settings(), nullptr);
    const QString appId = so->Settings()->AppID().valueOrDefault();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
                    .match(appId)
                    .hasMatch())
        << appId.toStdString();
    EXPECT_FALSE(so->Settings()->IsUserAndPasswordCorrect());
    ASSERT_TRUE(so->CheckAnchorObject());
    TObject* anchor = so->anchorObject;
    ASSERT_TRUE(so->CheckAnchorObject());
    EXPECT_EQ(so->anchorObject, anchor);
    so->StartWorkingAction();
    EXPECT_EQ(so->Settings()->AppID().valueOrDefault(), appId);
    EXPECT_EQ(GlobalLocalDatabase->ObjectManager()->findAll<TCOSettings>().size(), 1u);
    EXPECT_EQ(GlobalLocalDatabase->ObjectManager()->findAll<TIBF_UserExtension>().size(), 1u);
    {
        // The default row was stored with its parts and its flags off.
        TLocalDatabase fresh(GlobalLocalDatabase->FilePath());
        auto* stored = fresh.ObjectManager()->findFirst<TCOSettings>();
        ASSERT_NE(stored, nullptr);
        EXPECT_FALSE(stored->IsPicklistLibraryDownloadCompleted() || stored->IsLODownloadCompleted()
                     || stored->IsAnchorDownloadCompleted() || stored->UpdateLibraryRequested());
        EXPECT_EQ(stored->CurrentPicklistLibraryClass(), QString());
        EXPECT_NE(stored->SyncState(), nullptr);
        EXPECT_NE(stored->UserData(), nullptr);
    }

    // A stored row without an application id receives a new one.
    auto* om = GlobalLocalDatabase->ObjectManager();
    so->Settings()->SetAppID(Nullable<QString>());
    om->saveOrUpdate(so->Settings());
    om->flush();
    so->ClearForAccountChange();
    so->StartWorkingAction();
    ASSERT_NE(so->Settings(), nullptr);
    EXPECT_TRUE(so->Settings()->AppID().hasValue());
    EXPECT_NE(so->Settings()->AppID().valueOrDefault(), appId);
    EXPECT_EQ(TLocalDatabase(GlobalLocalDatabase->FilePath()).ObjectManager()->findFirst<TCOSettings>()->AppID(),
              so->Settings()->AppID());

    // The registries are built at start only after a confirmed login and a
    // first synchronisation.
    GlobalValueListClassMappings().Initialize(*om);
    auto* mapping = new TIBF_ValueListMapping();
    mapping->SetClassIdentifier(QStringLiteral("Colors"));
    mapping->SetColumnName(QStringLiteral("StringValue"));
    om->save(mapping);
    so->Settings()->SetIsUserAndPasswordCorrect(true);
    om->saveOrUpdate(so->Settings());
    om->flush();
    so->StartWorkingAction();
    EXPECT_TRUE(GlobalValueListClassMappings().GetMappings().isEmpty());
    so->Settings()->SyncState()->SetIsFirstSyncDone(true);
    so->StartWorkingAction();
    EXPECT_EQ(GlobalValueListClassMappings().GetMappings(), QStringList{QStringLiteral("Colors")});

    GlobalValueListClassMappings().Initialize(*om);
}
