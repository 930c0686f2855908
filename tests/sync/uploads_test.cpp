// Uploads: a transfer file leaves the device only when the server took it
// (the upload or the failed-file resource); a locked one stays with its
// remark; a failed failed-file post stops the stage and removes nothing.
#include "common/qstring_print.h"
#include "domain/entities.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync_support.h"
#include <QFile>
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
void expectDownloadedDocumentsSentBack(TestPortal& portal)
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
    EXPECT_EQ(uploads, 3);
}

} // namespace

TEST(Uploads, OnlyAcceptedFilesLeaveTheDevice)
{
    struct Case {
        const char* name;
        const char* faults;
        bool stageSucceeds;
        QStringList staying;
        QStringList messages;
        int failedFilePosts;
    };
    const Case cases[] = {
        {"all accepted", "[]", true, {}, {}, 0},
        {"first locked", R"([{"call": "Files/PostOrPutFile", "count": 1, "kind": "status:409"}])", true,
         {QStringLiteral("Acme")}, {QStringLiteral("Acme: File is locked")}, 0},
        {"first taken by the failed-file resource",
         R"([{"call": "Files/PostOrPutFile", "count": 2, "kind": "status:500"}])", true, {}, {}, 1},
        {"failed-file post fails too",
         R"([{"call": "Files/PostOrPutFile", "count": 2, "kind": "status:500"},
             {"call": "Files/PutFailedFile", "count": 1, "kind": "status:400"}])",
         false, {QStringLiteral("Acme"), QStringLiteral("Globex"), QStringLiteral("Initech")}, {}, 1},
    };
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
        portal.reset();
        portal.setFaults(c.faults);
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 0;
        const RunRecord run = RunEngine(*engine, {cdessConnect, cdessPostFiles});
        EXPECT_EQ(run.success, c.stageSucceeds) << run.events.join(QLatin1Char(10)).toStdString();
        EXPECT_EQ(transferCompanies(), c.staying);
        EXPECT_EQ(engine->notificationMessages, c.messages);
        EXPECT_EQ(portal.count(QStringLiteral("Files/PutFailedFile")), c.failedFilePosts);
        if (c.failedFilePosts == 0 && c.staying.isEmpty())
            expectDownloadedDocumentsSentBack(portal);
    }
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
    engine->emailData = {{"sendTo", "x@example.org"}, {"subject", "s"}, {"body", "b"}, {"attachments", TJson::array()}};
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
    TLocalDatabase fresh(GlobalLocalDatabase->FilePath());
    auto* stored = fresh.ObjectManager()->findFirst<TCOSettings>();
    EXPECT_EQ(stored->UserData()->externalSystemUserID().valueOrDefault(), QStringLiteral("ext-local"));
    EXPECT_FALSE(stored->UserData()->isExternalSystemUserIDUpdated().valueOrDefault());
    EXPECT_TRUE(stored->UserData()->isExternalSystemUserIDUpdated().hasValue());
}

TEST(Uploads, StartUpCreatesOneSettingsRowAndOneAnchor)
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
}
