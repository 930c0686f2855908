// The engine's contract with stub handlers: retries, the login stage,
// ignorable stages, exceptions from handlers and from UI events, one run
// at a time, and closing in the middle of a run.
#include "common/event_wait.h"
#include "common/qstring_print.h"
#include "platform/rtl/exceptions.h"
#include "sync_support.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Engine : public ::testing::Test {
protected:
    TestPortal portal;
    SyncHome home;
};

int logins(TestPortal& p) { return p.count(QStringLiteral("Tokens/Token"), QStringLiteral("POST")); }

} // namespace

TEST_F(Engine, StageNoneIsTriedElevenTimesThenEndsTheRun)
{
    auto engine = NewEngine(portal);
    const RunRecord run = RunEngine(*engine, {cdessConnect, cdessNone, cdessRegister});
    ASSERT_TRUE(run.done);
    EXPECT_FALSE(run.success);
    EXPECT_EQ(logins(portal), 1 + 11);
    EXPECT_EQ(run.events.count(QStringLiteral("progress None Security Manager: Cloud Server Connecting... 0")), 11);
    EXPECT_EQ(run.events.count(QStringLiteral("end None None 1")), 11);  // each re-login succeeded
    ASSERT_GE(run.events.size(), 2);
    EXPECT_EQ(run.events[run.events.size() - 2], QStringLiteral("progress None Finally failed. Cannot ignore this error. 0"));
    EXPECT_EQ(run.events.last(), QStringLiteral("end None None 0"));
    EXPECT_FALSE(run.events.join(QLatin1Char(' ')).contains(QStringLiteral("Register")));
}

TEST_F(Engine, WrongPasswordTriesTheLoginOnce)
{
    auto engine = NewEngine(portal, QStringLiteral("alice"), QStringLiteral("wrong"));
    const RunRecord run = RunEngine(*engine, {cdessConnect, cdessGetUser});
    EXPECT_FALSE(run.success);
    EXPECT_EQ(logins(portal), 1);
    EXPECT_EQ(run.events, (QStringList{QStringLiteral("start None Connect 0"),
                                       QStringLiteral("progress Connect Finally failed. Cannot ignore this error. 0"),
                                       QStringLiteral("end None Connect 0")}));
    EXPECT_FALSE(engine->isConnected);
    EXPECT_EQ(engine->errorString, QStringLiteral("Username or Password is invalid!"));
}

TEST_F(Engine, IgnorableStageContinuesAndRetriesCureAFailure)
{
    auto engine = NewEngine(portal);
    engine->maxRetryCount = 2;
    int tries = 0;
    QStringList positions;  // "i of n" at each try
    auto position = [&positions](TCDESyncThread& e) {
        positions << QStringLiteral("%1 of %2").arg(e.CurrentStageIndex()).arg(e.StagesCount());
    };
    engine->handlerOverrides[cdessPostDownloadActivities] = [&](TCDESyncThread& e) {
        position(e);
        e.isSuccess = false;
    };
    engine->handlerOverrides[cdessRegister] = [&](TCDESyncThread& e) {
        position(e);
        e.isSuccess = ++tries >= 3;
    };
    const RunRecord run = RunEngine(*engine, {cdessConnect, cdessPostDownloadActivities, cdessRegister});
    EXPECT_TRUE(run.success);
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(positions, (QStringList{QStringLiteral("2 of 3"), QStringLiteral("2 of 3"), QStringLiteral("2 of 3"),
                                      QStringLiteral("3 of 3"), QStringLiteral("3 of 3"), QStringLiteral("3 of 3")}));
    // Two re-logins before the third try of the last stage succeeded.
    EXPECT_EQ(run.events.mid(run.events.size() - 7),
              (QStringList{QStringLiteral("progress Register Security Manager: Cloud Server Connecting... 0"),
                           QStringLiteral("start Register Register 0"), QStringLiteral("end Register Register 1"),
                           QStringLiteral("progress Register Security Manager: Cloud Server Connecting... 0"),
                           QStringLiteral("start Register Register 0"), QStringLiteral("end Register Register 1"),
                           QStringLiteral("end Register Register 1")}));
    EXPECT_TRUE(run.events.contains(QStringLiteral(
        "progress PostDownloadActivities Operation Failed repeatedly. Issue can be ignored. Continuing... 0")));
    EXPECT_TRUE(run.events.contains(QStringLiteral("end PostDownloadActivities PostDownloadActivities 0")));
    EXPECT_EQ(logins(portal), 1 + 3 + 2);
}

// A handler's exception (a write the database refused, say) fails its try
// like a refused call: the stage is tried again after a new login and, given
// up, ends the run with the message. An event's exception ends the run at
// once. Either way the stage's end event says it failed, and every login of
// the run is ended.
TEST_F(Engine, ExceptionsFromHandlersFailTheTryAndFromEventsEndTheRun)
{
    struct Case {
        const char* name;
        bool inEvent;
        int tries;
        QStringList lastEvents;
    };
    const Case cases[] = {
        {"handler", false, 2,
         {QStringLiteral("end RehashFiles RehashFiles 1"), QStringLiteral("Finally failed. Cannot ignore this error."),
          QStringLiteral("end RehashFiles RehashFiles 0")}},
        {"event", true, 1, {QStringLiteral("half way"), QStringLiteral("end Connect RehashFiles 0")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        portal.reset();
        auto engine = NewEngine(portal);
        engine->maxRetryCount = 1;
        int tries = 0;
        engine->handlerOverrides[cdessRehashFiles] = [&c, &tries](TCDESyncThread& e) {
            ++tries;
            e.isSuccess = true;
            if (!c.inEvent)
                throw EInvalidOperation(QStringLiteral("stage broke"));
            e.NotifyStageProgress(QStringLiteral("half way"), true);
        };
        RunRecord run;
        engine->OnStageProgress = [&](TCDESyncThread*, TCDESyncStage, const QString& text, bool) {
            run.events << text;
            if (text == QLatin1String("half way"))
                throw EInvalidOperation(QStringLiteral("event broke"));
        };
        engine->OnStageEnd = [&](TCDESyncThread*, TCDESyncStage last, TCDESyncStage cur, bool ok) {
            run.events << QStringLiteral("end %1 %2 %3").arg(StageName(last), StageName(cur)).arg(ok);
        };
        engine->OnDone = [&](TCDESyncThread* e) {
            run.done = true;
            run.errorString = e->errorString;
            run.success = e->Success();
        };
        engine->SetStages({cdessConnect, cdessRehashFiles, cdessDisConnect});
        ASSERT_TRUE(engine->Execute());
        EXPECT_FALSE(engine->Execute());  // one run at a time
        engine->WaitForDone();
        EXPECT_TRUE(run.done);
        EXPECT_FALSE(run.success);
        EXPECT_EQ(tries, c.tries);
        EXPECT_EQ(run.errorString, QString::fromLatin1(c.inEvent ? "event broke" : "stage broke"));
        EXPECT_EQ(run.events.mid(run.events.size() - c.lastEvents.size()), c.lastEvents);
        EXPECT_FALSE(run.events.join(QLatin1Char(' ')).contains(QStringLiteral("DisConnect")));
        EXPECT_EQ(portal.count(QStringLiteral("Tokens/Token"), QStringLiteral("DELETE")), logins(portal));
        EXPECT_FALSE(TCDESyncThread::IsRunning());
    }
}

TEST_F(Engine, EmptyStageListStillEndsWithDone)
{
    auto engine = NewEngine(portal);
    const RunRecord run = RunEngine(*engine, {});
    EXPECT_TRUE(run.done);
    EXPECT_TRUE(run.events.isEmpty());
}

TEST_F(Engine, ClosingMidRunAbortsAndJoins)
{
    // Closed while the worker waits for an event call into this thread.
    {
        auto engine = NewEngine(portal);
        bool called = false;
        engine->OnStageStart = [&](TCDESyncThread*, TCDESyncStage, TCDESyncStage, bool) { called = true; };
        engine->SetStages({cdessConnect, cdessRegister});
        ASSERT_TRUE(engine->Execute());
        engine.reset();
        EXPECT_FALSE(called);
        EXPECT_FALSE(TCDESyncThread::IsRunning());
    }
    // Closed while a request is in flight: the portal delays its answer,
    // the request has a long time-out, and closing aborts it (the logout
    // that follows is answered).
    {
        portal.setFaults(R"([{"call": "Programs/AssignedPrograms", "count": 1, "kind": "delay"}])");
        auto engine = NewEngine(portal);
        engine->Session()->timeoutMs = 60000;
        bool done = false;
        engine->OnDone = [&](TCDESyncThread*) { done = true; };
        engine->OnStageStart = [&](TCDESyncThread*, TCDESyncStage, TCDESyncStage cur, bool) {
            if (cur == cdessGetPrograms)
                QTimer::singleShot(0, [&] { engine.reset(); });
        };
        engine->SetStages({cdessConnect, cdessGetPrograms});
        ASSERT_TRUE(engine->Execute());
        ASSERT_TRUE(waitFor([&] { return !engine; }, 30000)) << "the engine freed by a stage's handler never went";
        EXPECT_FALSE(done);
        EXPECT_FALSE(TCDESyncThread::IsRunning());
        // The run's session is logged out all the same.
        EXPECT_EQ(logins(portal), 1);
        EXPECT_EQ(portal.count(QStringLiteral("Tokens/Token"), QStringLiteral("DELETE")), 1);
    }
}
