/*
 * Runs a list of synchronisation stages on a worker thread, retries failed ones after a new login
 * and reports progress through events on the thread that created the engine. Execute claims the
 * process-wide running flag and starts RunStages, which takes each stage through RunHandler inside
 * Attempt. A stage reports through isSuccess and errorString, and Attempt turns its exceptions
 * into the same two members. When the worker has finished, a queued handler frees the flag and
 * calls OnDone, so the starting thread must process events. WriteInTransaction stands apart: it
 * groups database writes and restores the objects in memory when they fail.
 */
#include "sync/sync_engine.h"
#include "domain/logging_setup.h"
#include "platform/rtl/exceptions.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync/portal_services.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>

using logsetup::WriteLogEntry;

namespace {
// One flag for all engines of the process, so only one run is active at a time. Execute claims it;
// the done handler frees it, or the destructor when that handler has not run.
std::atomic<bool> g_running{false};

QString messageOf(const std::exception& e)
{
    if (auto* ex = dynamic_cast<const Exception*>(&e))
        return MessageText(ex->message());
    return MessageText(QString::fromUtf8(e.what()));
}

// When the retries of these stages are used up the run goes on to the next stage; any other failed
// stage ends it.
bool ignorable(TCDESyncStage s)
{
    return s == cdessRegister || s == cdessDisConnect || s == cdessPostDownloadActivities
        || s == cdessPostUploadActivities;
}
} // namespace

TWorkerThread::TWorkerThread(TWorkerMethod method, std::function<void(TWorkerThread*)> DoOnTerminate)
    : workerMethod(std::move(method))
{
    // This object lives in the creating thread: the handler runs there.
    if (DoOnTerminate)
        QObject::connect(this, &QThread::finished, this, [this, DoOnTerminate] { DoOnTerminate(this); });
}

// The caller owns the thread, which is already running on return. It must have finished before the
// pointer is reset, since destroying a running QThread ends the program.
std::unique_ptr<TWorkerThread> TWorkerThreads::ScheduleThread(TWorkerMethod workerMethod,
                                                             std::function<void(TWorkerThread*)> DoOnTerminate)
{
    auto thread = std::make_unique<TWorkerThread>(std::move(workerMethod), std::move(DoOnTerminate));
    thread->start();
    return thread;
}

void TWorkerThread::run()
{
    if (!workerMethod)
        return;
    // An exception leaving run() would terminate the process. RunStages records its own failures,
    // so nothing is reported here.
    try {
        workerMethod(this);
    } catch (...) {
    }
}

// The receiver belongs to the constructing thread, and CallOnUiThread delivers the events there.
// The engine must therefore be created on the thread that is to get them.
TCDESyncThread::TCDESyncThread(const QString& url_, const QString& username_, const QString& pwd_)
    : emailData(NewEmailModel()), url(url_), username(username_), pwd(pwd_),
      tokenObj(std::make_unique<TCDEToken>(url_)), m_receiver(new QObject())
{
    WriteLogEntry(5, QStringLiteral("TSyncBase.Create"));
}

TCDESyncThread::~TCDESyncThread()
{
    if (threadReference) {
        // Set before the abort, so that the request the abort breaks off is already seen as
        // closing: Attempt then passes the exception on instead of trying again.
        m_closing = true;
        tokenObj->Abort();
        // The worker may be waiting for an event call into this thread:
        // deliver those calls (they return at once while closing) until
        // it has finished.
        while (!threadReference->wait(QDeadlineTimer(20)))
            QCoreApplication::sendPostedEvents(m_receiver, QEvent::MetaCall);
        // The done handler goes away with the thread object, so an undelivered one can no longer
        // free the flag. If it was delivered, the flag may by now belong to another engine's run
        // and is left alone.
        if (!m_doneDelivered)
            g_running = false;
    }
    delete m_receiver;
}

bool TCDESyncThread::IsRunning() { return g_running; }

bool TCDESyncThread::Execute()
{
    bool expected = false;
    if (!g_running.compare_exchange_strong(expected, true))
        return false;
    // The finished signal is emitted shortly before the thread really ends, so a previous worker
    // is waited for before its object is replaced.
    if (threadReference)
        threadReference->wait();
    m_doneDelivered = false;
    // The done event runs on this (the UI) thread once RunStages returned.
    threadReference = TWorkerThreads::ScheduleThread([this](TWorkerThread* t) { RunStages(t); },
                                                     [this](TWorkerThread*) {
                                                         // Both flags change before the event, so IsRunning
                                                         // already answers false inside OnDone. Exceptions of
                                                         // the handler stop here because they must not pass
                                                         // through Qt's event loop.
                                                         m_doneDelivered = true;
                                                         g_running = false;
                                                         if (OnDone && !m_closing) {
                                                             try {
                                                                 OnDone(this);
                                                             } catch (...) {
                                                             }
                                                         }
                                                     });
    return true;
}

// Has to run on the thread that called Execute: processing events there delivers the stage events,
// for which the worker blocks, and finally the done handler that ends this loop. Returns at once
// when nothing was started.
void TCDESyncThread::WaitForDone()
{
    while (threadReference && !m_doneDelivered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TCDESyncThread::StopWhenClosing()
{
    if (m_closing)
        throw EAbort(QStringLiteral("The synchronisation was closed"));
}

// Runs f on the receiver's thread and blocks the worker until it returns, which is why the lambda
// can capture by reference. On the receiver's own thread f is called directly, as a blocking
// queued call to itself would deadlock.
void TCDESyncThread::CallOnUiThread(const std::function<void()>& f)
{
    StopWhenClosing();
    if (QThread::currentThread() == m_receiver->thread()) {
        f();
        return;
    }
    // An exception cannot cross the event loop, so it is carried over to the worker and thrown
    // again there. The m_eventFailed mark makes Attempt end the run instead of counting a failed
    // try.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        m_receiver,
        [&] {
            // Closing may begin while the call waits in the queue; the event is then skipped, and
            // the worker throws after the call.
            if (m_closing)
                return;
            try {
                f();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) {
        m_eventFailed = true;
        std::rethrow_exception(failure);
    }
    if (m_closing)
        throw EAbort(QStringLiteral("The synchronisation was closed"));
}

// The three notify methods also overwrite isSuccess, and the start and end ones lastStage, whether
// or not a handler is set. RunStages has to save or reset these values around them.
void TCDESyncThread::NotifyStageStart(TCDESyncStage stage, bool flag)
{
    StopWhenClosing();
    lastStage = stage;
    isSuccess = flag;
    if (OnStageStart)
        CallOnUiThread([&] { OnStageStart(this, lastStage, currentStage, isSuccess); });
}

void TCDESyncThread::NotifyStageEnd(TCDESyncStage stage, bool flag)
{
    StopWhenClosing();
    lastStage = stage;
    isSuccess = flag;
    if (OnStageEnd)
        CallOnUiThread([&] { OnStageEnd(this, lastStage, currentStage, isSuccess); });
}

void TCDESyncThread::NotifyStageProgress(const QString& text, bool flag)
{
    StopWhenClosing();
    progressMessage = text;
    isSuccess = flag;
    if (OnStageProgress)
        CallOnUiThread([&] { OnStageProgress(this, currentStage, progressMessage, isSuccess); });
}

void TCDESyncThread::RunHandler()
{
    StopWhenClosing();
    // An override replaces the built-in handler of its stage completely and has to set isSuccess
    // itself.
    if (auto it = handlerOverrides.find(currentStage); it != handlerOverrides.end()) {
        it->second(*this);
        return;
    }
    switch (currentStage) {
    case cdessNone: isSuccess = false; break;
    case cdessConnect: StageConnect(); break;
    case cdessGetUser: StageGetUser(); break;
    case cdessRegister: StageRegister(); break;
    case cdessGetDefinitions: StageGetDefinitions(); break;
    case cdessGetValueListItems:
    case cdessUpdateValueLists: StageGetValueListItems(); break;
    case cdessGetAreaItems:
    case cdessUpdateAreaItems: StageGetAreaItems(); break;
    case cdessGetPrograms: StageGetPrograms(); break;
    case cdessGetFiles: StageGetFiles(); break;
    case cdessGetSpecificFile: StageGetSpecificFile(); break;
    case cdessGetPhotos: StageGetPhotos(); break;
    case cdessPostFiles: StagePostFiles(); break;
    case cdessPostCurrentFile: StagePostCurrentFile(); break;
    case cdessPostPhotos: StagePostPhotos(); break;
    case cdessPostCurrentFilePhotos: StagePostCurrentFilePhotos(); break;
    case cdessRehashFiles: StageRehashFiles(); break;
    case cdessDisConnect: StageDisconnect(); break;
    case cdessPostDownloadActivities: StagePostDownloadActivities(); break;
    case cdessPostUploadActivities: StagePostUploadActivities(); break;
    case cdessGetLogos: StageGetLogos(); break;
    case cdessUpdateUser: StageUpdateUser(); break;
    case cdessSendEmail: StageSendEmail(); break;
    }
}

// Only failure is recorded here; success is what the step itself sets. Exceptions not derived from
// std::exception pass through and end the run in RunStages.
void TCDESyncThread::Attempt(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        // Closing and a failing event end the run.
        if (m_closing || m_eventFailed)
            throw;
        isSuccess = false;
        errorString = messageOf(e);
        WriteLogEntry(6, QStringLiteral("Stage failed: ") + errorString);
    }
}

void TCDESyncThread::RunStages(TWorkerThread* /*thread*/)
{
    WriteLogEntry(5, QStringLiteral("AcquireWakeLock"));
    lastStage = cdessNone;
    currentStage = cdessNone;
    m_eventFailed = false;
    try {
        for (size_t i = 0; i < executionStages.size(); ++i) {
            currentStage = executionStages[i];
            FcurrentStageIndex = int(i) + 1;
            isSuccess = false;
            int retries = 0;
            bool started = false;
            bool ended = false;
            bool stop = false;
            try {
                NotifyStageStart(lastStage, false);
                started = true;
                for (;;) {
                    // What the stage met besides a refused call (a write the
                    // database or the disk refused, an unreadable answer)
                    // fails the try the same way, with its message.
                    Attempt([this] { RunHandler(); });
                    // A failed login is not tried again. For other stages the new login follows
                    // each failed try, the last one included: with a maxRetryCount of 2 the
                    // handler runs three times, and retries reaches 3 before the loop ends.
                    if (!isSuccess && currentStage != cdessConnect) {
                        // The login clears the error text; the stage's reason
                        // is what the user must read once the stage gives up.
                        const QString reason = errorString;
                        NotifyStageProgress(QStringLiteral("Security Manager: Cloud Server Connecting..."), false);
                        NotifyStageStart(currentStage, false);
                        Attempt([this] {
                            StageDisconnect();
                            StageConnect();
                        });
                        NotifyStageEnd(currentStage, isSuccess);
                        if (!reason.isEmpty())
                            errorString = reason;
                        ++retries;
                        // The new login may have set isSuccess; without this reset a good login
                        // would pass for a successful stage.
                        isSuccess = false;
                    }
                    if (isSuccess || retries > maxRetryCount || currentStage == cdessConnect)
                        break;
                }
                // Taken before the progress events below set isSuccess to false. Each stage
                // overwrites it, so after the run it tells how the last stage tried went.
                FSuccess = isSuccess;
                if (!isSuccess) {
                    if (ignorable(currentStage)) {
                        NotifyStageProgress(
                            QStringLiteral("Operation Failed repeatedly. Issue can be ignored. Continuing..."), false);
                    } else {
                        NotifyStageProgress(QStringLiteral("Finally failed. Cannot ignore this error."), false);
                        ended = true;
                        NotifyStageEnd(lastStage, false);
                        stop = true;
                    }
                }
                if (!stop) {
                    lastStage = currentStage;
                    // Set before the event, so that an end handler that throws is not called a
                    // second time by the catch below.
                    ended = true;
                    NotifyStageEnd(currentStage, isSuccess);
                }
            } catch (...) {
                // A stage cut short never reports success.
                if (started && !ended) {
                    try {
                        NotifyStageEnd(lastStage, false);
                    } catch (...) {
                    }
                }
                throw;
            }
            if (stop)
                break;
        }
        WriteLogEntry(5, QStringLiteral("ReleaseWakeLock"));
    } catch (const std::exception& e) {
        WriteLogEntry(5, QStringLiteral("ReleaseWakeLock"));
        errorString = messageOf(e);
        FSuccess = false;
        WriteLogEntry(6, QStringLiteral("Exception in TCDESyncThread: ") + errorString);
    } catch (...) {
        WriteLogEntry(5, QStringLiteral("ReleaseWakeLock"));
        errorString = QStringLiteral("Unknown error");
        FSuccess = false;
    }
    // A run that ended before its logout (or whose logout failed) leaves
    // no session open on the server, also when it ends because its engine
    // is closed: that logout waits a few seconds at most.
    if (m_loggedIn) {
        if (m_closing)
            tokenObj->DeleteTokenAfterAbort(ClosingLogoutMs);
        else
            tokenObj->DeleteToken();
    }
    m_loggedIn = false;
    // Comes after the logout, the last request of the run, and on the worker, which is the thread
    // that created the network manager.
    tokenObj->ReleaseNetwork();
}

bool TCDESyncThread::IsGenerallyConnected(const QString& url, const QString& username, const QString& pwd,
                                          QString& message)
{
    message.clear();
    TCDEToken session(url);
    int code = 0;
    const bool ok = session.GetToken(username, pwd, code, message);
    // Code 0 with the "Exception: " prefix means that no whole response arrived. An answer such as
    // 401 keeps its own text.
    if (!ok && code == 0 && message.startsWith(QLatin1String("Exception: ")))
        message = QStringLiteral("No internet connection.");
    session.ReleaseNetwork();
    return ok;
}

void WriteInTransaction(const std::function<void()>& writes, bool foreignKeys)
{
    orm::Connection& c = GlobalLocalDatabase->Connection();
    std::unique_lock lock(c.mutex());
    // The pragma is ignored inside a transaction: set before it begins.
    c.setForeignKeys(foreignKeys);
    try {
        {
            orm::Connection::Transaction tx(c);
            writes();
            GlobalLocalDatabase->ObjectManager()->flush();
            tx.commit();
        }
        c.setForeignKeys(true);
    } catch (...) {
        c.setForeignKeys(true);
        // Objects in memory may carry changes that the database did not take, so they are dropped
        // and the settings loaded again before the caller sees the exception.
        GlobalLocalDatabase->ClearObjectManager();
        TStartupObject* so = GlobalApplication->Startup();
        so->ReloadSettings();
        so->CheckAnchorObject();
        throw;
    }
}
