/*
 * Provides the surroundings the sync tests run in and turns what a run leaves behind into text
 * that can be compared. SyncHome points the environment at its own folder and creates the global
 * application, TestPortal runs the Python portal as a child process and steers it over HTTP, and
 * RunEngine drives an engine while recording its callbacks. DatabaseDump and HoldDatabaseLock work
 * on the global database, so it must be open when they are called. Setup failures outside a test
 * body are thrown as exceptions, because constructors cannot use the fatal test assertions.
 */
#include "sync_support.h"
#include "domain/entities.h"
#include "platform/orm/connection.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync/sync_stages.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

void EnsureCoreApplication()
{
    // QCoreApplication keeps references to argc and argv for as long as it lives, so they must be
    // static. The application is created once and shared by the whole test process.
    static int argc = 1;
    static char name[] = "test_sync";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

TestPortal::TestPortal(const QString& fixture)
{
    EnsureCoreApplication();
    const QString folder = fixture.isEmpty() ? QStringLiteral(TEST_DATA_DIR "/portal_fixture") : fixture;
    // Errors of the child go straight to the test's own output, while its standard output stays
    // readable for the port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system's interpreter when there is one: version shims start slowly.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    m_process.start(python,
                    {QStringLiteral(TEST_DATA_DIR "/../../tools/test_portal.py"), folder});
    // Waits for the port line however long a loaded machine takes to start
    // the interpreter; a portal that ends without it ends the wait.
    if (!m_process.waitForStarted(-1))
        throw std::runtime_error("test portal did not start");
    // The loop ends when a complete line has arrived or when waiting fails because the process is
    // gone. In the latter case the prefix check below throws.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(-1)) {
    }
    const QByteArray line = m_process.readLine().trimmed();
    if (!line.startsWith("PORT "))
        throw std::runtime_error("test portal printed no port");
    // "PORT 8123" loses its first five characters and leaves 8123 for the address.
    m_url = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(line.mid(5));
}

TestPortal::~TestPortal()
{
    // The child first sees the end of its input and gets ten seconds to finish by itself before it
    // is killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
}

QByteArray TestPortal::control(const QByteArray& method, const QString& path, const QByteArray& body)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(m_url + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Entering the loop after the finished signal has gone would block forever, so a reply that is
    // already complete skips it.
    if (!reply->isFinished())
        loop.exec();
    const QByteArray answer = reply->readAll();
    // The reply is a child of the local manager and must be deleted while that manager still
    // exists.
    delete reply;
    return answer;
}

void TestPortal::setFaults(const QByteArray& rulesJson) { control("POST", QStringLiteral("/_test/faults"), rulesJson); }
void TestPortal::reset() { control("POST", QStringLiteral("/_test/reset")); }
QByteArray TestPortal::requests() { return control("GET", QStringLiteral("/_test/requests")); }

// An empty method counts the call under every method; otherwise both must match.
int TestPortal::count(const QString& call, const QString& method)
{
    const auto list = nlohmann::json::parse(requests().toStdString());
    int n = 0;
    for (const auto& r : list)
        if (r["call"] == call.toStdString() && (method.isEmpty() || r["method"] == method.toStdString()))
            ++n;
    return n;
}

SyncHome::SyncHome()
{
    EnsureCoreApplication();
    m_oldHome = qgetenv("HOME");
    // The environment must be changed before the application is created, so that the folders it
    // looks up lie inside the test's own directory. The XDG variables would take precedence over
    // HOME and are therefore removed.
    qputenv("HOME", m_dir.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DOCUMENTS_DIR");
    GlobalApplication = new TCOApplication();
    GlobalApplication->Startup()->StartWorkingAction();
}

SyncHome::~SyncHome()
{
    // The application goes before the database, and both pointers are reset so that the next
    // SyncHome starts from nothing.
    delete GlobalApplication;
    GlobalApplication = nullptr;
    delete GlobalLocalDatabase;
    GlobalLocalDatabase = nullptr;
    qputenv("HOME", m_oldHome);
}

QString SyncHome::dataFolder() const { return GetDatabaseFolder(); }

// The session is built from the portal's address, so the portal must be declared before it in the
// class.
LoggedInSession::LoggedInSession() : session(portal.url())
{
    int code = 0;
    QString error;
    if (!session.GetToken(QStringLiteral("alice"), QStringLiteral("Wonder+land/42="), code, error))
        throw std::runtime_error("login at the test portal failed: " + error.toStdString());
}

QString DatabaseDump()
{
    orm::Connection& c = GlobalLocalDatabase->Connection();
    QString out;
    orm::Statement tables(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    QStringList names;
    while (tables.step())
        names << tables.value(0).toString();
    for (const QString& t : names) {
        out += QStringLiteral("== ") + t + QLatin1Char('\n');
        orm::Statement rows(c, QStringLiteral("SELECT * FROM \"%1\"").arg(t));
        QStringList lines;
        while (rows.step()) {
            QStringList cells;
            // Null gets a visible marker, because an empty string would otherwise look the same in
            // the dump.
            for (int i = 0; i < rows.columnCount(); ++i)
                cells << (rows.isNull(i) ? QStringLiteral("<null>") : rows.value(i).toString());
            lines << cells.join(QLatin1Char('|'));
        }
        // A query without ORDER BY promises no row order. Sorting the finished lines makes two
        // dumps equal whenever their rows are.
        lines.sort();
        out += lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    return out;
}

QString FolderListing(const QString& folder)
{
    QStringList lines;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = root.relativeFilePath(path);
        // The prefix also covers files SQLite puts beside the database, such as a journal. Their
        // bytes can differ while the rows are the same, and DatabaseDump compares the rows.
        if (rel.startsWith(QLatin1String("VOVIRUR.sdb")))
            continue;
        QFile f(path);
        QString hash = QStringLiteral("dir");
        // A file is listed with the hash of its contents, so a changed file shows up even when its
        // name stays the same.
        if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
            hash = QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
        lines << rel + QLatin1Char(' ') + hash;
    }
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

std::function<void()> HoldDatabaseLock()
{
    // A second connection holds the exclusive lock, and the shared pointer keeps it open as long
    // as a copy of the returned function exists. The wait of the main connection drops to 20 ms so
    // that blocked statements fail quickly. Calling the function releases the lock and sets the
    // wait to 5000 ms, so it must be called while the database is still open.
    auto holder = std::make_shared<orm::Connection>(GlobalLocalDatabase->FilePath());
    holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    sqlite3_busy_timeout(GlobalLocalDatabase->Connection().handle(), 20);
    return [holder] {
        holder->exec(QStringLiteral("ROLLBACK"));
        sqlite3_busy_timeout(GlobalLocalDatabase->Connection().handle(), 5000);
    };
}

QString StageName(TCDESyncStage s)
{
    // The stage value is the index, so the names must stay in the order of the enumeration, and a
    // new stage needs its name at the same position.
    static const char* const names[] = {"None", "Connect", "GetUser", "Register", "GetDefinitions",
        "GetValueListItems", "GetAreaItems", "GetPrograms", "GetFiles", "GetSpecificFile", "GetPhotos",
        "UpdateAreaItems", "UpdateValueLists", "PostFiles", "PostCurrentFile", "PostPhotos",
        "PostCurrentFilePhotos", "RehashFiles", "DisConnect", "PostDownloadActivities",
        "PostUploadActivities", "GetLogos", "UpdateUser", "SendEmail"};
    return QString::fromLatin1(names[s]);
}

std::unique_ptr<TCDESyncThread> NewEngine(const TestPortal& portal, const QString& user, const QString& password)
{
    // The engine receives only the address, so the portal must outlive every run.
    return std::make_unique<TCDESyncThread>(portal.url(), user, password);
}

RunRecord RunEngine(TCDESyncThread& engine, const std::vector<TCDESyncStage>& stages)
{
    // The handlers write into this local record, so every event has to arrive before the function
    // returns; WaitForDone sees to that.
    RunRecord r;
    auto ui = QThread::currentThread();
    engine.OnStageStart = [&r, ui](TCDESyncThread*, TCDESyncStage last, TCDESyncStage cur, bool ok) {
        // Stage starts must arrive on the calling thread, which is why the record needs no lock.
        EXPECT_EQ(QThread::currentThread(), ui);
        r.events << QStringLiteral("start %1 %2 %3").arg(StageName(last), StageName(cur)).arg(ok);
    };
    engine.OnStageEnd = [&r](TCDESyncThread* e, TCDESyncStage last, TCDESyncStage cur, bool ok) {
        r.events << QStringLiteral("end %1 %2 %3").arg(StageName(last), StageName(cur)).arg(ok);
        // The error text is copied at each stage end, since a later stage may change it.
        r.endTexts << e->errorString;
    };
    engine.OnStageProgress = [&r](TCDESyncThread*, TCDESyncStage cur, const QString& text, bool ok) {
        r.events << QStringLiteral("progress %1 %2 %3").arg(StageName(cur), text).arg(ok);
    };
    engine.OnDone = [&r](TCDESyncThread* e) {
        r.done = true;
        r.success = e->Success();
        r.errorString = e->errorString;
    };
    engine.SetStages(stages);
    EXPECT_TRUE(engine.Execute());
    engine.WaitForDone();
    return r;
}
