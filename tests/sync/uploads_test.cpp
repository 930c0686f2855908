// Uploads: a transfer file leaves the device only when the server took it
// (the upload or the failed-file resource); a locked one stays with its
// remark; a failed failed-file post stops the stage and removes nothing.
#include "common/qstring_print.h"
#include "domain/entities.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync/sync_stages.h"
#include "sync_support.h"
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
    FileGraphWriter() = [](TIBF_File* f) {
        return QStringLiteral(R"({"$selfcontained": true, "FileState": %1})").arg(int(f->FileState()));
    };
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
    }
    FileGraphWriter() = nullptr;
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
