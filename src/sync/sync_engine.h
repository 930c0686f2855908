#pragma once
// The synchronisation engine: an ordered list of stages run on a worker
// thread against one portal session. Every stage start, progress text and
// stage end runs its event on the UI thread while the worker waits; an
// exception of an event handler travels back and ends the run. The done
// event follows on the UI thread once the worker has finished.
#include "sync/portal_session.h"
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QObject;

enum TCDESyncStage : uint8_t {
    cdessNone,
    cdessConnect,
    cdessGetUser,
    cdessRegister,
    cdessGetDefinitions,
    cdessGetValueListItems,
    cdessGetAreaItems,
    cdessGetPrograms,
    cdessGetFiles,
    cdessGetSpecificFile,
    cdessGetPhotos,
    cdessUpdateAreaItems,
    cdessUpdateValueLists,
    cdessPostFiles,
    cdessPostCurrentFile,
    cdessPostPhotos,
    cdessPostCurrentFilePhotos,
    cdessRehashFiles,
    cdessDisConnect,
    cdessPostDownloadActivities,
    cdessPostUploadActivities,
    cdessGetLogos,
    cdessUpdateUser,
    cdessSendEmail,
};

class TCDESyncThread;

// The last argument is true when the stage succeeded.
using TNotifyStage = std::function<void(TCDESyncThread* sender, TCDESyncStage lastStage,
                                        TCDESyncStage currentStage, bool succeeded)>;
using TNotifyProgressEvent = std::function<void(TCDESyncThread* sender, TCDESyncStage currentStage,
                                                const QString& amessage, bool succeeded)>;
// The end of a run (sender: the engine); named apart from the other notify
// events, whose sender is any object.
using TSyncNotifyEvent = std::function<void(TCDESyncThread* sender)>;

class TWorkerThread;
using TWorkerMethod = std::function<void(TWorkerThread* threadReference)>;

// The worker thread of one run: runs its method once (swallowing what
// escapes it), then DoOnTerminate on the thread that created it. Its
// owner keeps the reference after the run, so the thread does not free
// itself: the owner joins and frees it.
class TWorkerThread : public QThread {
public:
    TWorkerThread(TWorkerMethod workerMethod, std::function<void(TWorkerThread*)> DoOnTerminate);
protected:
    void run() override;
private:
    TWorkerMethod workerMethod;
};

class TWorkerThreads {
public:
    // A new worker thread, already running.
    static std::unique_ptr<TWorkerThread> ScheduleThread(TWorkerMethod workerMethod,
                                                         std::function<void(TWorkerThread*)> DoOnTerminate);
};

class TCDESyncThread {
public:
    // Created on the UI thread.
    TCDESyncThread(const QString& url, const QString& username, const QString& pwd);
    // Ends a running run: aborts the request in flight, lets the worker
    // finish without running further events (logging its session out,
    // which waits ClosingLogoutMs at most), and joins it. Not from inside
    // one of this engine's own events (the worker waits for that event):
    // post the deletion instead.
    ~TCDESyncThread();
    TCDESyncThread(const TCDESyncThread&) = delete;
    TCDESyncThread& operator=(const TCDESyncThread&) = delete;

    void SetStages(const std::vector<TCDESyncStage>& stages) { executionStages = stages; }
    // Starts a run and returns at once; false when a run of any engine is
    // still in progress (one run at a time).
    bool Execute();
    // Whether a run is in progress in this process.
    static bool IsRunning();
    // Blocks until this engine's run has finished and its done event ran
    // (events keep being delivered meanwhile).
    void WaitForDone();

    static bool IsGenerallyConnected(const QString& url, const QString& username, const QString& pwd,
                                     QString& message);

    TNotifyStage OnStageStart;
    TNotifyProgressEvent OnStageProgress;
    TNotifyStage OnStageEnd;
    TSyncNotifyEvent OnDone;

    bool Success() const { return FSuccess; }
    int StagesCount() const { return int(executionStages.size()); }
    int CurrentStageIndex() const { return FcurrentStageIndex; }
    int DaysAfterToday = 0;

    // The failing call's text. It outlives the re-login before a retry, so
    // the end event of a stage that gave up and the done event tell why.
    QString errorString;
    QStringList notificationMessages;
    bool isConnected = false;
    TJson emailData;  // an empty e-mail model until a caller fills it
    int maxRetryCount = 10;
    static constexpr int ClosingLogoutMs = 5000;
    QStringList fileIDs;
    QStringList fileTypes;
    TCDEToken* Session() const { return tokenObj.get(); }

    // Replaces the handler of a stage (tests).
    std::map<TCDESyncStage, std::function<void(TCDESyncThread&)>> handlerOverrides;

    // Worker side, for the stage handlers.
    bool isSuccess = false;
    TCDESyncStage currentStage = cdessNone;
    TCDESyncStage lastStage = cdessNone;
    void NotifyStageStart(TCDESyncStage stage, bool flag);
    void NotifyStageEnd(TCDESyncStage stage, bool flag);
    void NotifyStageProgress(const QString& text, bool flag);

    // Stage handlers.
    void StageConnect();
    void StageDisconnect();
    void StageGetUser();
    void StageGetDefinitions();
    void StageGetValueListItems();
    void StageGetAreaItems();
    void StageGetPrograms();
    void StageGetFiles();
    void StageGetSpecificFile();
    void StageGetPhotos();
    void StageGetLogos();
    void StagePostDownloadActivities();
    void StagePostUploadActivities();
    void StagePostFiles();
    void StagePostCurrentFile();
    void StagePostPhotos();
    void StagePostCurrentFilePhotos();
    void StageRegister() { isSuccess = true; }
    void StageRehashFiles();
    void StageUpdateUser();
    void StageSendEmail();
    QStringList CollectPhotoFileNames();

private:
    void RunStages(TWorkerThread* thread);
    void RunHandler();
    // Runs one step of a stage; an exception fails it (isSuccess false,
    // errorString its message) unless the run is being closed or an event
    // failed, which end the run.
    void Attempt(const std::function<void()>& step);
    void PostActivities(int activity);
    void PostPhotosOf(const std::vector<class TIBF_File*>& files);
    // Ends the run (EAbort) once the engine is being closed: a closed run
    // neither calls events nor writes anything more, events bound or not.
    void StopWhenClosing();
    // Runs f on the UI thread and waits; rethrows its exception here.
    void CallOnUiThread(const std::function<void()>& f);
    // Records a sync-state flag in its own transaction.
    void RecordOutcome(const std::function<void()>& setFlag);

    QString url;
    QString username;
    QString pwd;
    bool FSuccess = false;
    int FcurrentStageIndex = 0;
    QString progressMessage;
    std::vector<TCDESyncStage> executionStages;
    std::unique_ptr<TCDEToken> tokenObj;
    std::unique_ptr<TWorkerThread> threadReference;
    QObject* m_receiver = nullptr;  // lives on the UI thread
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_doneDelivered{false};
    bool m_eventFailed = false;  // an event handler raised: the run ends
    bool m_loggedIn = false;     // the session holds a login not yet ended
};

// Runs writes in one transaction (foreign keys switched on before it
// begins) and flushes; on failure rolls back, clears the object manager,
// reloads the settings row and anchor and raises again.
void WriteInTransaction(const std::function<void()>& writes, bool foreignKeys = true);
