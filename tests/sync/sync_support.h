#pragma once
// Shared set-up of the synchronisation tests: a temporary HOME with the
// application objects, the test portal as a child process, its controls,
// and snapshots of the database and data folder.
#include "sync/sync_engine.h"
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

void EnsureCoreApplication();

// The test portal on the fixture folder; stops with this object.
class TestPortal {
public:
    explicit TestPortal(const QString& fixture = QString());
    ~TestPortal();
    QString url() const { return m_url; }
    // POST /_test/faults with a JSON array text.
    void setFaults(const QByteArray& rulesJson);
    void reset();
    // The calls received, as JSON text of an array.
    QByteArray requests();
    // Number of received calls of this name (and method when given).
    int count(const QString& call, const QString& method = QString());

private:
    QByteArray control(const QByteArray& method, const QString& path, const QByteArray& body = {});
    QProcess m_process;
    QString m_url;
};

// A temporary HOME with GlobalApplication started in it.
class SyncHome {
public:
    SyncHome();
    ~SyncHome();
    QString dataFolder() const;
    QString path() const { return m_dir.path(); }
private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
};

// Every table's rows as text, and every file of the data folder with its
// MD5 (the database files excluded).
QString DatabaseDump();
QString FolderListing(const QString& folder);

// The test portal, a temporary HOME and a session logged in as the
// fixture's user.
struct LoggedInSession {
    LoggedInSession();
    TestPortal portal;
    SyncHome home;
    TCDEToken session;
};

// Runs an engine over the stages and waits for its done event; records
// every notification as a line.
struct RunRecord {
    QStringList events;
    QStringList endTexts;  // the engine's errorString at each end event
    bool done = false;
    bool success = false;
    QString errorString;
};
RunRecord RunEngine(TCDESyncThread& engine, const std::vector<TCDESyncStage>& stages);
std::unique_ptr<TCDESyncThread> NewEngine(const TestPortal& portal, const QString& user = QStringLiteral("alice"),
                                          const QString& password = QStringLiteral("Wonder+land/42="));

QString StageName(TCDESyncStage s);

// Another connection takes the local database's write lock and keeps it
// until the returned function runs; meanwhile the process-wide connection
// waits for a lock only briefly.
std::function<void()> HoldDatabaseLock();
