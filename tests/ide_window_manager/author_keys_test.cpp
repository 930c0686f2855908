// The main window driven as an author drives it, with keys typed through
// the X server (XTest) to the window the window manager gave the focus:
// completion of what a script declares, run to cursor without a run, and
// what the idle program does while nobody types.
#include "ide_main/main_fixture.h"
#include "window_system.h"

#include "editor/view/completionpopup.h"
#include "engine/compiler/script.h"
#include "engine/debug/script_breaks.h"
#include "ide/caret_rest.h"

#include <QDeadlineTimer>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPointer>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTableWidget>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace idetest;

namespace {

// Keys from the keyboard (X key symbols).
const wm::Key F4{0xffc1}, F5{0xffc2}, F9{0xffc6}, CtrlF2{0xffbf, true}, Return{0xff0d}, Escape{0xff1b}, CtrlSpace{0x20, true},
    CtrlHome{0xff50, true}, Down{0xff54}, End{0xff57}, Left{0xff51}, Right{0xff53}, Tab{0xff09}, F2{0xffbf},
    CtrlA{0x61, true};

// Letters as typed (lower case: their key symbols are their codes).
std::vector<wm::Key> letters(const char* text)
{
    std::vector<wm::Key> keys;
    for (const char* c = text; *c; ++c)
        keys.push_back({quint32(*c)});
    return keys;
}

// Ctrl+Home, then Down to the line and End.
std::vector<wm::Key> toLineEnd(int line)
{
    std::vector<wm::Key> keys{CtrlHome};
    keys.insert(keys.end(), size_t(line), Down);
    keys.push_back(End);
    return keys;
}

struct AuthorKeys : MainWindowTest {
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(waitFor([&] { return !wm::frameOnScreen(win.get()).isNull(); }));
        ASSERT_TRUE(win->LoadProject(exampleProject()));
        wm::activateAsUser(win.get());
        ASSERT_TRUE(waitFor([&] { return win->isActiveWindow(); }));
        editor().setFocus();
    }

    // The stops for one line (run to cursor) the scripts hold.
    int oneLineStops()
    {
        int n = 0;
        TatScripts* scripts = scripter().Scripts();
        for (int i = 0; i < scripts->Count(); ++i) {
            TatScriptBreaks* breaks = scripts->Items(i)->Breaks();
            for (int b = 0; b < breaks->Count(); ++b)
                n += breaks->Items(b)->AutoDestroy();
        }
        return n;
    }

    // The user's keys start a run; each pause is recorded with its line
    // and answered with F9. Returns once the key was handled and no run is
    // left: the log says something, or a stop for one line is left over.
    std::vector<int> runFromKey(const wm::Key& key)
    {
        std::vector<int> pauses;
        win->logPane()->clear();
        auto* timer = new QTimer(qApp);
        bool answered = true;
        QObject::connect(timer, &QTimer::timeout, timer, [&] {
            if (paused() && answered) {
                answered = false;
                pauses.push_back(memo().ActiveLine());
                // From an event of its own: F9 resumes the pause this
                // timer was called from.
                QTimer::singleShot(0, qApp, [&] { wm::typeAsUser({F9}); });
            }
            if (!paused())
                answered = true;
        });
        timer->start(5);
        wm::typeAsUser({key});
        EXPECT_TRUE(waitFor([&] {
            return (!win->logPane()->toPlainText().isEmpty() || oneLineStops() > 0) && !scripter().Running();
        }, 20000));
        timer->stop();
        delete timer;
        return pauses;
    }
};

} // namespace

// Ctrl+Space after the first letters of a name offers what the script
// declares, whatever its label shows after the name: an array with a range
// (whose label holds "..") among them. Enter inserts the bare name.
TEST_F(AuthorKeys, CompletionOffersEveryDeclaredNameAfterItsFirstLetters)
{
    const QString script = QStringLiteral(
        "const Rate = 1.5;\n"                               // 0
        "var names: array[0..3] of string;\n"               // 1
        "    grid: array[0..12] of Double;\n"               // 2
        "    total: Double;\n"                              // 3
        "function Area(w: Double; h: Double): Double;\n"    // 4
        "begin\n"                                           // 5
        "  result := w * h;\n"                              // 6
        "end;\n"                                            // 7
        "procedure Calculate;\n"                            // 8
        "var x;\n"                                          // 9
        "begin\n"                                           // 10
        "  x := ();\n"                                      // 11
        "end;\n");                                          // 12
    struct Row {
        const char* typed;
        const char* inserted;
    };
    const Row rows[] = {
        {"na", "names"}, {"gri", "grid"}, {"tot", "total"}, {"are", "Area"}, {"calc", "Calculate"}, {"rat", "Rate"},
    };
    editor::CompletionPopup* popup = editor().Popup();
    auto typedLine = [](const char* word) { return QStringLiteral("  x := (%1);").arg(QLatin1String(word)); };
    for (const Row& r : rows) {
        setScript(script);
        // Between the brackets of line 11.
        std::vector<wm::Key> keys = toLineEnd(11);
        keys.push_back(Left);
        keys.push_back(Left);
        for (const wm::Key& k : letters(r.typed))
            keys.push_back(k);
        wm::typeAsUser(keys);
        ASSERT_TRUE(waitFor([&] { return memo().Line(11) == typedLine(r.typed); }))
            << r.typed << ": " << memo().Line(11).toStdString();
        // Return accepts the entry chosen in the list; with no list it
        // breaks the line.
        wm::typeAsUser({CtrlSpace, Return});
        ASSERT_TRUE(waitFor([&] { return !popup->isVisible() && memo().Line(11) != typedLine(r.typed); })) << r.typed;
        EXPECT_EQ(memo().Line(11), typedLine(r.inserted)) << r.typed;
    }
}

// Ctrl+Space after an operator written without a blank lists what the
// word after the operator names, and Return puts the chosen name in place
// of that word: the list is filtered by the same word that accepting
// replaces.
TEST_F(AuthorKeys, CompletionAfterAnOperatorWithoutABlankCompletesTheWordAfterIt)
{
    const char* const lines[] = {"  x := x+nv", "  x := x-nv", "  x := x*nv", "  x := x/nv",
                                 "  b := x<nv", "  s := 'a' +nv", "  x := (nv"};
    editor::CompletionPopup* popup = editor().Popup();
    for (const char* line : lines) {
        const QString typed = QString::fromLatin1(line);
        setScript(QStringLiteral("procedure Calculate;\n"  // 0
                                 "var x, b, s, nvalue;\n"  // 1
                                 "begin\n"                 // 2
                                 "%1\n"                    // 3
                                 "end;\n").arg(typed));
        const int lineCount = memo().LineCount();
        wm::typeAsUser(toLineEnd(3));
        ASSERT_TRUE(waitFor([&] { return memo().CurY() == 3 && memo().CurX() == typed.size(); })) << line;
        wm::typeAsUser({CtrlSpace});
        ASSERT_TRUE(waitFor([&] { return popup->isVisible(); })) << line << ": no list";
        EXPECT_TRUE(popup->CurrentEntry().contains(QLatin1String("nvalue"))) << line << ": "
                                                                             << popup->CurrentEntry().toStdString();
        wm::typeAsUser({Return});
        ASSERT_TRUE(waitFor([&] { return !popup->isVisible() && memo().Line(3) != typed; })) << line;
        EXPECT_EQ(memo().Line(3), typed.chopped(2) + QLatin1String("nvalue")) << line;
        EXPECT_EQ(memo().LineCount(), lineCount) << line << ": the line was split";
    }
}

// The completion list opens when the author pauses after a "." or "(",
// not merely because one was typed: every key stops the completion timer.
// Typed on at an author's pace, each key leaves no timer running (but the
// start tokens'), and the Return ends the line instead of accepting an
// entry of a list opened meanwhile.
TEST_F(AuthorKeys, TypingOnAfterADotOrABracketLeavesNoCompletionPendingAndReturnEndsTheLine)
{
    const struct {
        const char* text;
        int paceMs;
    } rows[] = {{"x := Abs(x);", 300}, {"sl.Clear;", 80}};
    QTimer* completionTimer = editor().CompletionTimer();
    for (const auto& row : rows) {
        setScript(QStringLiteral("procedure Calculate;\n"  // 0
                                 "var x, sl;\n"            // 1
                                 "begin\n"                 // 2
                                 "\n"                      // 3
                                 "end;\n"));
        wm::typeAsUser(toLineEnd(3));
        ASSERT_TRUE(waitFor([&] { return memo().CurY() == 3; }));
        const QString text = QString::fromLatin1(row.text);
        QString running;  // the keys after which the timer ran
        for (int i = 0; i < text.size(); ++i) {
            wm::typeAsUser({{text[i].unicode()}});
            // Handled: typed into the line, or into the list opened by a
            // pause the machine made longer than the author's.
            ASSERT_TRUE(waitFor([&] { return memo().Line(3) == text.left(i + 1); }))
                << row.text << ": key " << i << " not typed, line " << memo().Line(3).toStdString();
            if (completionTimer->isActive())
                running += text[i];
            // The author's pause before the next key.
            bool paced = false;
            QTimer::singleShot(row.paceMs, qApp, [&paced] { paced = true; });
            ASSERT_TRUE(waitFor([&] { return paced; })) << "the author's pause after key " << i;
        }
        wm::typeAsUser({Return});
        ASSERT_TRUE(waitFor([&] { return memo().CurY() == 4 || memo().Line(3) != text; }))
            << row.text << ": Return not handled";
        EXPECT_EQ(running, text.contains(u'(') ? QStringLiteral("(") : QStringLiteral(".")) << row.text;
        EXPECT_EQ(memo().Line(3), text) << row.text;
        EXPECT_EQ(memo().CurY(), 4) << row.text;
        EXPECT_FALSE(editor().Popup()->isVisible()) << row.text;
    }
}

// A completion list left open when a run starts closes with the run's
// key: F9 to a breakpoint, F4. Kept open, it was refilled at the
// pause and its Return put another routine into the script under the run.
TEST_F(AuthorKeys, RunKeysCloseTheCompletionListLeftOpen)
{
    const QString script = QStringLiteral(
        "procedure Count;\n"              // 0
        "begin\n"                         // 1
        "end;\n"                          // 2
        "procedure Calculate;\n"          // 3
        "begin\n"                         // 4
        "  vorn.LogString('a');\n"        // 5
        "  Count;\n"                      // 6
        "end;\n");                        // 7
    editor::CompletionPopup* popup = editor().Popup();
    const struct {
        wm::Key key;
        const char* name;
    } rows[] = {{F9, "F9"}, {F4, "F4"}};
    for (const auto& row : rows) {
        setScript(script);
        // A breakpoint on line 5 (F9 pauses there).
        wm::typeAsUser(toLineEnd(5));
        ASSERT_TRUE(waitFor([&] { return memo().CurY() == 5; })) << row.name;
        wm::typeAsUser({F5});
        ASSERT_TRUE(waitFor([&] { return memo().BreakPoint(5); })) << row.name;
        // The list of the names after "Co" of line 6.
        wm::typeAsUser(toLineEnd(6));
        wm::typeAsUser({Left, Left, Left, Left});
        ASSERT_TRUE(waitFor([&] { return memo().CurY() == 6 && memo().CurX() == 4; })) << row.name;
        wm::typeAsUser({CtrlSpace});
        ASSERT_TRUE(waitFor([&] { return popup->isVisible(); })) << row.name << ": no list";
        // At the pause (seen from a timer: the pause runs an event loop of
        // its own) the list is checked and Ctrl+F2 ends the run.
        bool sawPause = false, listAtPause = true;
        QString lineAtPause;
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [&] {
            if (paused() && !sawPause) {
                sawPause = true;
                listAtPause = popup->isVisible();
                lineAtPause = memo().Line(6);
                QTimer::singleShot(0, qApp, [&] { wm::typeAsUser({CtrlF2}); });
            }
        });
        timer->start(5);
        wm::typeAsUser({row.key});
        EXPECT_TRUE(waitFor([&] { return sawPause && !scripter().Running(); }, 20000)) << row.name;
        timer->stop();
        delete timer;
        EXPECT_TRUE(sawPause) << row.name << ": no pause";
        EXPECT_FALSE(listAtPause) << row.name;
        EXPECT_EQ(lineAtPause, QStringLiteral("  Count;")) << row.name;
        EXPECT_FALSE(popup->isVisible()) << row.name;
        EXPECT_EQ(memo().Line(6), QStringLiteral("  Count;")) << row.name;
    }
}

// F4 with no run starts Calculate as F9 does and pauses at the caret's
// line; a stop that the run never reached goes with the run, so the next
// F9 runs through.
TEST_F(AuthorKeys, RunToCursorWithoutARunStartsCalculateAndStopsAtTheCaretsLine)
{
    setScript(QStringLiteral(
        "procedure Never;\n"                                // 0
        "begin\n"                                           // 1
        "  vorn.LogString('Never');\n"                      // 2
        "end;\n"                                            // 3
        "procedure Calculate;\n"                            // 4
        "begin\n"                                           // 5
        "  vorn.LogString('Line 6');\n"                     // 6
        "  vorn.LogString('Line 7');\n"                     // 7
        "end;\n"));                                         // 8
    const QString started = QStringLiteral("Processing procedure Calculate");

    const QStringList whole{started, QStringLiteral("Line 6"), QStringLiteral("Line 7")};

    // The caret on line 7: F4 pauses there, F9 goes on.
    wm::typeAsUser(toLineEnd(7));
    ASSERT_TRUE(waitFor([&] { return memo().CurY() == 7; }));
    ASSERT_EQ(runFromKey(F4), std::vector<int>{7});
    EXPECT_EQ(logLines(*win), whole);
    EXPECT_EQ(oneLineStops(), 0);
    // F9 after it runs without a stop.
    EXPECT_EQ(runFromKey(F9), std::vector<int>{});
    EXPECT_EQ(logLines(*win), whole);

    // The caret in a routine that Calculate does not call: the run ends
    // without a pause, and so does the next F9.
    wm::typeAsUser(toLineEnd(2));
    ASSERT_TRUE(waitFor([&] { return memo().CurY() == 2; }));
    EXPECT_EQ(runFromKey(F4), std::vector<int>{});
    EXPECT_EQ(logLines(*win), whole);
    EXPECT_EQ(oneLineStops(), 0);
    wm::typeAsUser(toLineEnd(6));
    ASSERT_TRUE(waitFor([&] { return memo().CurY() == 6; }));
    EXPECT_EQ(runFromKey(F9), std::vector<int>{});
    EXPECT_EQ(logLines(*win), whole);
}

namespace {

// Every timer event and paint event that reaches the main window or one
// of its children, and the process's processor time meanwhile.
struct IdleWatch : QObject {
    QWidget* window;
    int timers = 0, paints = 0;
    QStringList seen;
    explicit IdleWatch(QWidget* w) : window(w) { qApp->installEventFilter(this); }
    ~IdleWatch() override { qApp->removeEventFilter(this); }
    bool inWindow(QObject* o) const
    {
        for (; o; o = o->parent())
            if (o == window)
                return true;
        return false;
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const bool timer = e->type() == QEvent::Timer, paint = e->type() == QEvent::Paint;
        if ((timer || paint) && inWindow(o)) {
            (timer ? timers : paints) += 1;
            if (seen.size() < 20)
                seen << QString::fromLatin1(o->metaObject()->className()) + u' ' + o->objectName()
                            + (timer ? QStringLiteral(" timer") : QStringLiteral(" paint"));
        }
        return false;
    }
};

// The event loop runs for ms of the clock (the idle program is watched
// for that long; nothing is waited for).
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// The idle program wakes for nothing: once the user has left it alone, the
// caret of the editor and that of the log show steadily, no timer of the
// main window runs and nothing is painted. A key or a click brings the
// blinking back.
TEST_F(AuthorKeys, TheIdleProgramWakesForNothingWhereverTheCaretStands)
{
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    ASSERT_GT(flash, 0);
    // The rest starts sooner than for a user, so the test is short; the
    // watched stretch is four blinks long.
    win->caretRest().SetRestAfterMs(1000);
    QTimer* caret = editor().findChild<QTimer*>(QStringLiteral("caretTimer"));
    ASSERT_TRUE(caret);
    struct Place {
        const char* name;
        QWidget* widget;
        std::function<void()> reach;
    };
    const Place places[] = {
        {"editor", &editor(), [] { wm::typeAsUser({Right}); }},
        {"log", win->logPane(), [this] {
             win->logPane()->appendPlainText(QStringLiteral("a line of the log"));
             EXPECT_TRUE(wm::clickAsUser(wm::widgetOnScreen(win->logPane()).center()));
         }},
    };
    for (const Place& p : places) {
        p.reach();
        ASSERT_TRUE(waitFor([&] { return p.widget->hasFocus(); })) << p.name;
        // Blinking while the user works.
        EXPECT_FALSE(win->caretRest().Resting()) << p.name;
        if (p.widget == &editor())
            EXPECT_TRUE(caret->isActive());
        // The rest comes a second after the last key or click (the clock
        // only ends a wait that went wrong).
        const QDeadlineTimer giveUp(60000);
        while (!win->caretRest().Resting() && !giveUp.hasExpired())
            idleFor(100);
        ASSERT_TRUE(win->caretRest().Resting()) << p.name;
        // The caret shown for good is painted before the watch begins.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const qint64 cpu = processCpuMs();
        IdleWatch watch(win.get());
        idleFor(2 * flash);
        EXPECT_EQ(watch.timers, 0) << p.name << ": " << watch.seen.join(u", ").toStdString();
        EXPECT_EQ(watch.paints, 0) << p.name << ": " << watch.seen.join(u", ").toStdString();
        // Nothing ran: a wide margin for what the watching itself costs.
        EXPECT_LT(processCpuMs() - cpu, 200) << p.name;
        EXPECT_FALSE(caret->isActive());
        EXPECT_TRUE(p.widget->hasFocus()) << p.name;
    }
    // A key brings the editor's blinking back.
    editor().setFocus();
    wm::typeAsUser({Right});
    EXPECT_TRUE(waitFor([&] { return !win->caretRest().Resting() && caret->isActive(); }));
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), flash);
}

// A value a grid of the tool box refuses (a text for a number) is told in a
// box as the edit ends with Tab. Answered with Return, the box gives the
// focus back to the grid, where the value stands as before: the next Tab
// goes on from the grid and types nothing into the script. Each step is
// waited for in turn; a step that never comes fails the test by its name,
// with the time each earlier step took and the window the window manager
// holds active.
TEST_F(AuthorKeys, ABoxOverARefusedGridEditGivesTheFocusBackToTheGrid)
{
    QAction* edit = win->action(QStringLiteral("acEditSelectedProperty"));
    if (!edit->isChecked())
        edit->trigger();
    QTableWidget* grid = win->debugProperties();
    int row = 0;
    while (row < grid->rowCount() && grid->item(row, 0)->text() != QLatin1String("Cost"))
        ++row;
    ASSERT_LT(row, grid->rowCount());
    const QString value = grid->item(row, 1)->text();
    const QString script = memo().Text();
    grid->setCurrentCell(row, 1);
    grid->setFocus();
    ASSERT_TRUE(waitFor([&] { return grid->hasFocus(); }));

    QElapsedTimer clock;
    clock.start();
    std::string passed;
    QPointer<QMessageBox> box;
    // Waits (up to a minute of the clock) for a step; false, with the test
    // failed by the step's name, when it never comes.
    auto step = [&](const char* name, const std::function<bool()>& came) {
        const qint64 from = clock.elapsed();
        if (waitFor(came, int(kWaitWallMs))) {
            passed += QStringLiteral(" %1 (%2 ms);").arg(QLatin1String(name)).arg(clock.elapsed() - from).toStdString();
            return true;
        }
        QWidget* focus = QApplication::focusWidget();
        const quint32 active = wm::activeWindow();
        ADD_FAILURE() << "never came: " << name << ", after" << (passed.empty() ? std::string(" nothing") : passed)
                      << " the window manager's active window: "
                      << (active == 0 ? std::string("none")
                          : box && active == quint32(box->winId()) ? std::string("the box")
                          : active == quint32(win->winId()) ? std::string("the main window")
                                                            : wm::windowTitle(active).toStdString())
                      << ", the program's: "
                      << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none")
                      << ", the focus: " << (focus ? focus->metaObject()->className() : "none");
        return false;
    };

    // The box runs a loop of its own until it is answered: it is watched
    // from there, and answered as the user answers it, once it has the
    // keyboard. The window manager may leave the keyboard with the main
    // window as the box shows (it prevents a new window from taking the
    // focus the user typed into just before), while Qt takes the box for
    // the active window all the same: the user then clicks the box (a
    // pager's request), and types once the window manager has given it
    // the keyboard. A box that never gets the keyboard is closed after a
    // minute, which fails the step.
    qint64 boxAt = -1, boxActiveAt = -1, askedAt = -1;
    QElapsedTimer boxClock;
    auto* answer = new QTimer(qApp);
    QObject::connect(answer, &QTimer::timeout, answer, [&] {
        auto* up = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!up || boxActiveAt >= 0)
            return;
        if (!box) {
            box = up;
            boxAt = clock.elapsed();
            boxClock.start();
        }
        const bool keyboard = wm::activeWindow() == quint32(box->winId());
        // (Asked again each second while it has not taken.)
        if (!keyboard && box->isActiveWindow() && wm::viewable(box) && (askedAt < 0 || boxClock.elapsed() - askedAt > 1000)) {
            askedAt = boxClock.elapsed();
            wm::activateAsUser(box);
        }
        if (keyboard && box->isActiveWindow()) {
            boxActiveAt = clock.elapsed();
            wm::typeAsUser({Return});
        } else if (boxClock.elapsed() > kWaitWallMs) {
            boxActiveAt = -2;
            box->reject();
        }
    });
    answer->start(5);
    std::vector<wm::Key> keys{F2, CtrlA};
    for (const wm::Key& k : letters("abc"))
        keys.push_back(k);
    keys.push_back(Tab);
    wm::typeAsUser(keys);
    // (The box is gone once closed.)
    const bool closed = step("the box closed", [&] { return boxAt >= 0 && boxActiveAt != -1 && !QApplication::activeModalWidget(); });
    answer->stop();
    delete answer;
    passed += QStringLiteral(" (the box came at %1 ms, active at %2 ms);").arg(boxAt).arg(boxActiveAt).toStdString();
    ASSERT_TRUE(closed);
    ASSERT_GE(boxAt, 0) << "never came: the box";
    ASSERT_GE(boxActiveAt, 0) << "never came: the box active, after" << passed;
    ASSERT_TRUE(step("the main window active", [&] { return win->isActiveWindow(); }));
    ASSERT_TRUE(step("the focus in the grid", [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == grid || grid->isAncestorOf(focus));
    }));
    EXPECT_EQ(grid->item(row, 1)->text(), value);
    // One more Tab goes on from the grid (to the next control of the tool
    // box) and leaves the script as it was.
    wm::typeAsUser({Tab});
    EXPECT_TRUE(step("the focus past the grid", [&] {
        QWidget* now = QApplication::focusWidget();
        return memo().Text() != script || (now && now != grid && !grid->isAncestorOf(now));
    }));
    EXPECT_EQ(memo().Text(), script);
    if (getenv("VORN_STEP_TIMES"))
        std::printf("steps:%s\n", passed.c_str());
}
