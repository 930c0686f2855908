// Uploads: a transfer file leaves the device only when the server took it
// (the upload or the failed-file resource); a locked one stays with its
// remark; a failed failed-file post stops the stage and removes nothing.
#include "common/qstring_print.h"
#include "domain/entities.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync/sync_stages.h"
#include "sync_support.h"
#include <gtest/gtest.h>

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
