// The script runner's dialogs on a display, as a user answers them with the
// keyboard: ShowMessage raised by a modal form's button is a box over that
// form, and InputQuery a dialog whose typed text the script reads. A modal
// form closed by the window manager (Alt+F4, the title bar's close button)
// is cancelled, and its close query sees the cancel.
#include "common/event_wait.h"
#include "window_system.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

const wm::Key Return{0xff0d}, AltF4{0xffc1, false, false, true};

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

// tests/scriptrun/forms/closing_dialog.pas shows a dialog whose close query
// refuses any close but a cancel while its field is empty, four times with
// the field empty; each query adds the modal result it saw to the caption.
// Closed by Alt+F4 and by the close button at the right end of openbox's
// title bar, the dialog is cancelled though its field is empty; Return (its
// default OK) is refused and leaves it up, and Alt+F4 then cancels it; with
// the field filled in, Return closes it with OK.
TEST(RunnerDialogs, TheWindowManagersCloseCancelsTheDialogWhateverItsFieldsHold)
{
    QProcess runner;
    runner.setProgram(QStringLiteral(VORN_SCRIPTRUN));
    runner.setArguments({QStringLiteral(VORN_SOURCE_DIR "/tests/scriptrun/forms/closing_dialog.pas")});
    runner.start();
    ASSERT_TRUE(runner.waitForStarted());
    auto titled = [](quint32 window, const char* title) {
        return waitFor([&] { return wm::windowTitle(window) == QLatin1String(title); }, 20000);
    };
    // Whether the close query the window's close asked saw mrCancel and let
    // the dialog go: the caption, once it is no longer the one shown, adds
    // what the query saw, unless the dialog went (its window may go with
    // it) and the next round's came.
    auto cancelled = [](quint32 window, const QString& shown, int next) {
        QString now;
        bool gone = false;
        waitFor([&] {
            now = wm::windowTitle(window);
            gone = windowTitled(QStringLiteral("Entry %1").arg(next)) != 0;
            return gone || (now != shown && !now.isEmpty());
        }, 20000);
        const bool yes = gone || now == shown + QStringLiteral(" 2");
        EXPECT_TRUE(yes) << "the caption after the close: " << now.toStdString();
        return yes;
    };

    const quint32 first = activeTitled(QStringLiteral("Entry 1"));
    ASSERT_NE(first, 0u);
    wm::typeAsUser({AltF4});
    ASSERT_TRUE(cancelled(first, QStringLiteral("Entry 1"), 2)) << "Alt+F4";

    const quint32 second = activeTitled(QStringLiteral("Entry 2"));
    ASSERT_NE(second, 0u);
    const QRect frame = wm::frameOnScreen(second);
    const int bar = wm::windowOnScreen(second).top() - frame.top();
    ASSERT_GT(bar, 0) << "the window manager gave the dialog no title bar";
    EXPECT_TRUE(wm::clickAsUser({frame.right() - bar / 2, frame.top() + bar / 2}))
        << "the window manager passed no click on";
    ASSERT_TRUE(cancelled(second, QStringLiteral("Entry 2"), 3)) << "the close button";

    const quint32 third = activeTitled(QStringLiteral("Entry 3"));
    ASSERT_NE(third, 0u);
    wm::typeAsUser({Return});
    ASSERT_TRUE(titled(third, "Entry 3 1")) << "OK asked no close query";
    wm::typeAsUser({AltF4});
    ASSERT_TRUE(cancelled(third, QStringLiteral("Entry 3 1"), 4)) << "Alt+F4 after a refused OK";

    const quint32 fourth = activeTitled(QStringLiteral("Entry 4"));
    ASSERT_NE(fourth, 0u);
    wm::typeAsUser({{'1'}, {'2'}, Return});

    ASSERT_TRUE(waitFor([&] { return runner.state() == QProcess::NotRunning; }, 20000))
        << "the dialog is still up: " << runner.readAllStandardOutput().toStdString();
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    EXPECT_EQ(runner.readAllStandardOutput().toStdString(),
              "result 2, queries 2\n"
              "result 2, queries 2\n"
              "result 2, queries 1 2\n"
              "result 1, queries 1\n");
}
