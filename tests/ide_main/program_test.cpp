// The program as it is started: build/bin/vorn-ide on the offscreen
// platform with a home folder of its own, until its main window has been
// shown, then ended.
#include "main_fixture.h"
#include "common/temporary_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace idetest;

namespace {

// How many descriptors of the process are open on the file.
int openCount(qint64 pid, const QString& file)
{
    const QString target = QFileInfo(file).canonicalFilePath();
    int n = 0;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (!target.isEmpty() && fd.symLinkTarget() == target)
            ++n;
    return n;
}

} // namespace

TEST(Program, StartsInAFreshHomeShowsItsWindowsAndEnds)
{
    QTemporaryDir home;
    QProcessEnvironment env = EnvironmentWithHome(home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess ide;
    ide.setProcessEnvironment(env);
    ide.setProcessChannelMode(QProcess::MergedChannels);
    ide.start(QStringLiteral(VORN_IDE_PROGRAM), {});
    ASSERT_TRUE(ide.waitForStarted(-1)) << ide.errorString().toStdString();

    // The main window's creation opens the process-wide local database in
    // the new data folder; its first showing, after the other ten windows
    // exist and the message loop runs, opens its own second connection.
    const QString database = home.filePath(QStringLiteral("Documents/VOVIRUR/VOVIRUR.sdb"));
    const bool shown = waitFor(
        [&] { return ide.state() != QProcess::Running || openCount(ide.processId(), database) >= 2; }, 60000);
    const QString output = QString::fromLocal8Bit(ide.readAll());
    ASSERT_EQ(ide.state(), QProcess::Running) << "ended by itself, exit code " << ide.exitCode() << ":\n"
                                             << output.toStdString();
    EXPECT_TRUE(shown) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("Documents/VORN Logs"))));
    // Nothing has shown a page yet: the web engine is not in the program.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(ide.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("libQt6WebEngine"));

    // Waits for the end the signal brings, however long a busy machine
    // takes to deliver it.
    ide.terminate();
    EXPECT_TRUE(ide.waitForFinished(-1));
}
