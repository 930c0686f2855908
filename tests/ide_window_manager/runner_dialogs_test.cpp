// The script runner's dialogs on a display, as a user answers them with the
// keyboard: ShowMessage raised by a modal form's button is a box over that
// form, and InputQuery a dialog whose typed text the script reads.
#include "common/event_wait.h"
#include "window_system.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

const wm::Key Return{0xff0d};

// The managed top-level window of that title (0 while there is none).
quint32 windowTitled(const QString& title)
{
    for (quint32 w : wm::stacking())
        if (wm::windowTitle(w) == title)
            return w;
    return 0;
}

// Waits until that window is up and the window manager gave it the
// keyboard.
quint32 activeTitled(const QString& title)
{
    quint32 found = 0;
    waitFor([&] { return (found = windowTitled(title)) != 0 && wm::activeWindow() == found; }, 20000);
    return found;
}

} // namespace

TEST(RunnerDialogs, AMessageIsABoxOverTheModalFormAndAQueryReadsWhatIsTyped)
{
    QProcess runner;
    runner.setProgram(QStringLiteral(VORN_SCRIPTRUN));
    runner.setArguments({QStringLiteral(VORN_SOURCE_DIR "/tests/scriptrun/forms/ask_typed.pas")});
    runner.start();
    ASSERT_TRUE(runner.waitForStarted());

    // Return with no name: the default OK says so in a box over the form.
    const quint32 form = activeTitled(QStringLiteral("Ask"));
    ASSERT_NE(form, 0u);
    wm::typeAsUser({Return});
    const quint32 box = activeTitled(QStringLiteral("scriptrun"));
    ASSERT_NE(box, 0u);
    EXPECT_EQ(wm::transientFor(box), form);
    // The box goes; a name and Return close the form.
    wm::typeAsUser({Return});
    ASSERT_EQ(activeTitled(QStringLiteral("Ask")), form);
    wm::typeAsUser({{'b'}, {'o'}, {'b'}, Return});
    // The query's text replaced by what is typed, then the last message.
    ASSERT_NE(activeTitled(QStringLiteral("Name")), 0u);
    wm::typeAsUser({{'z'}, Return});
    ASSERT_NE(activeTitled(QStringLiteral("scriptrun")), 0u);
    wm::typeAsUser({Return});

    ASSERT_TRUE(waitFor([&] { return runner.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    EXPECT_EQ(runner.readAllStandardOutput(), QByteArray("True\nbob\nTrue\nz\n"));
}
