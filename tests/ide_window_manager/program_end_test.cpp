// The program itself (build/bin/vorn-ide) ended while a synchronisation
// runs, as a user or the system ends it: its main window closed by the
// window manager's close button, by Alt+F4, or the program asked to end by
// a signal. Its end stops the run, logs the run's session out and closes
// the database whole: only the database file is left in the data folder,
// no write-ahead log and no shared-memory file.
#include "common/event_wait.h"
#include "common/temporary_home.h"
#include "sync/sync_support.h"
#include "window_system.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

const wm::Key Tab{0xff09}, Return{0xff0d}, Escape{0xff1b}, AltF4{0xffc1, false, false, true};

// The managed top-level window of that title (0 while there is none).
quint32 windowTitled(const QString& title)
{
    for (quint32 w : wm::stacking())
        if (wm::windowTitle(w) == title)
            return w;
    return 0;
}

std::vector<wm::Key> keysOf(const QString& text)
{
    std::vector<wm::Key> keys;
    for (QChar c : text)
        keys.push_back({c.unicode()});
    return keys;
}

} // namespace

TEST(ProgramEnd, EndedDuringASyncTheDatabaseFileIsLeftAlone)
{
    TestPortal portal(QStringLiteral(VORN_SOURCE_DIR "/tests/sync/portal_fixture"));
    const struct {
        const char* way;
        // Ends the program, given its main window.
        std::function<void(QProcess&, quint32)> end;
        int signal;  // the signal that ends the process; 0: it exits
    } ways[] = {
        {"the close button", [](QProcess&, quint32 main) { wm::closeAsUser(main); }, 0},
        {"Alt+F4",
         [](QProcess&, quint32 main) {
             ASSERT_TRUE(waitFor([&] { return wm::activeWindow() == main; }, 20000));
             wm::typeAsUser({AltF4});
         },
         0},
        {"SIGTERM", [](QProcess& ide, quint32) { ::kill(pid_t(ide.processId()), SIGTERM); }, SIGTERM},
        {"SIGHUP", [](QProcess& ide, quint32) { ::kill(pid_t(ide.processId()), SIGHUP); }, SIGHUP},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // The files stage waits for an audit file the portal never sends.
        portal.reset();
        portal.setFaults(R"([{"call": "Files/File", "count": -1, "kind": "delay"}])");
        QTemporaryDir home;
        QProcess ide;
        ide.setProcessEnvironment(EnvironmentWithHome(home.path()));
        ide.setProcessChannelMode(QProcess::MergedChannels);
        ide.start(QStringLiteral(VORN_IDE_PROGRAM), {});
        ASSERT_TRUE(ide.waitForStarted(-1)) << ide.errorString().toStdString();

        // A first start opens the options: the user logs in there and
        // presses Connect (Return), then closes them (Escape); the run goes on.
        quint32 options = 0;
        ASSERT_TRUE(waitFor([&] { return (options = windowTitled(QStringLiteral("Options"))) && wm::activeWindow() == options; },
                            60000))
            << "the options did not open";
        // The keys go where the X server sends them: wait until the options
        // hold the input focus, over the main window shown beneath them.
        ASSERT_TRUE(waitFor(
            [&] {
                return windowTitled(QStringLiteral("VORN IDE")) != 0 && wm::syncWithWindowManager() &&
                       wm::activeWindow() == options && wm::inputFocus() == options;
            },
            60000))
            << "the options never took the keys";
        std::vector<wm::Key> keys = keysOf(QStringLiteral("alice"));
        keys.push_back(Tab);
        for (const wm::Key& k : keysOf(QStringLiteral("Wonder+land/42=")))
            keys.push_back(k);
        keys.push_back(Tab);
        for (const wm::Key& k : keysOf(portal.url()))
            keys.push_back(k);
        keys.push_back(Return);
        wm::typeAsUser(keys);
        ASSERT_TRUE(waitFor([&] { return portal.count(QStringLiteral("Files/File")) > 0; }, 60000))
            << "the run did not reach the files stage";
        wm::typeAsUser({Escape});
        const quint32 main = windowTitled(QStringLiteral("VORN IDE"));
        ASSERT_NE(main, 0u);
        ASSERT_TRUE(waitFor([&] { return windowTitled(QStringLiteral("Options")) == 0; }, 20000));

        w.end(ide, main);
        ASSERT_TRUE(waitFor([&] { return ide.state() == QProcess::NotRunning; }, 60000))
            << "the program did not end: " << ide.readAll().toStdString();
        if (w.signal) {
            EXPECT_EQ(ide.exitStatus(), QProcess::CrashExit);  // by the signal, as its default would
            EXPECT_EQ(ide.exitCode(), w.signal);
        } else {
            EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(ide.exitCode(), 0);
        }
        const QDir data(home.filePath(QStringLiteral("Documents/VOVIRUR")));
        EXPECT_TRUE(data.exists(QStringLiteral("VOVIRUR.sdb")));
        EXPECT_EQ(data.entryList({QStringLiteral("VOVIRUR.sdb-*")}, QDir::Files | QDir::Hidden), QStringList());
        // The run's session was logged out.
        EXPECT_EQ(portal.count(QStringLiteral("Tokens/Token"), QStringLiteral("DELETE")),
                  portal.count(QStringLiteral("Tokens/Token"), QStringLiteral("POST")));
    }
}
