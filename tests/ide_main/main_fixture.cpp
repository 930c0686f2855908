#include "main_fixture.h"
#include "common/temporary_home.h"
#include "common/window_wait.h"

#include "domain/case_helpers.h"
#include "ide/tool_windows.h"
#include "platform/rtl/formatsettings.h"
#include "engine/forms/script_form.h"

#include <QFile>

namespace idetest {

namespace {

const QString kWatcherName = QStringLiteral("modalWatcher");

// A watcher for a box or dialog that did not come goes with its test: it
// must not answer a box of the next test (and write into its finished
// test's variables).
class DropWatchers : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (qApp)
            qDeleteAll(qApp->findChildren<QTimer*>(kWatcherName, Qt::FindDirectChildrenOnly));
    }
};

QTimer* newWatcher()
{
    auto* timer = new QTimer(qApp);
    timer->setObjectName(kWatcherName);
    return timer;
}

} // namespace

void Application::SetUp()
{
    home = UseTemporaryHome();
    // The offscreen screen of a small laptop, 1024 x 768: windows whose
    // placement was kept on a larger screen must come back inside it.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString screen = home->filePath(QStringLiteral("screen.json"));
        QFile f(screen);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1024, "height": 768}]})");
            f.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.toLocal8Bit());
        }
    }
    app = std::make_unique<QApplication>(argc, argv);
    InitScriptEngine();
    QApplication::setQuitOnLastWindowClosed(false);
    rtl::pinForTests();
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropWatchers);
}

void Application::TearDown()
{
    app.reset();
    home.reset();
}

namespace {

// Runs reply on the first modal message box that appears.
void onNextBox(ModalAnswer* answer, const std::function<void(QMessageBox*)>& reply)
{
    QTimer* timer = newWatcher();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, reply, answer, bound = WaitBound(10000)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && bound.over()) {
            // No box came: the watcher goes, so it answers no later one.
            timer->stop();
            timer->deleteLater();
        }
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        if (answer) {
            answer->text = box->text();
            answer->seen = true;
        }
        reply(box);
    });
    timer->start(10);
}

} // namespace

void keyOnNextBox(Qt::Key key, Qt::KeyboardModifiers mods, ModalAnswer* answer)
{
    onNextBox(answer, [key, mods](QMessageBox* box) {
        // The box has the keyboard, as it has for a user.
        box->activateWindow();
        QApplication::setActiveWindow(box);
        QTest::keyClick(box, key, mods);
        // A key that answers nothing leaves the box open: it goes, so the
        // test ends.
        if (box->isVisible())
            QTimer::singleShot(1000, box, [box] { box->reject(); });
    });
}

void answerNextBox(QMessageBox::StandardButton button, ModalAnswer* answer)
{
    onNextBox(answer, [button](QMessageBox* box) {
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

void acceptNextDialog(const std::function<void(QDialog*)>& fill)
{
    QTimer* timer = newWatcher();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fill, bound = WaitBound(10000)] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg && bound.over()) {
            timer->stop();
            timer->deleteLater();
        }
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        if (fill)
            fill(dlg);
        dlg->accept();
    });
    timer->start(10);
}

QStringList logLines(TFormMain& w)
{
    QString text = w.logPane()->toPlainText();
    if (text.isEmpty())
        return {};
    return text.split(u'\n');
}

QString exampleProject() { return QStringLiteral(VORN_SOURCE_DIR "/examples/example.vornproj"); }

void MainWindowTest::SetUp()
{
    // Each test starts as under CTest, without an earlier test's placement
    // or last project.
    QFile::remove(casehelpers::GetConfigurationFilePath());
    openWindow();
}

void MainWindowTest::TearDown()
{
    if (win && win->scripter()->Running())
        win->scripter()->Halt();
    win.reset();
}

void MainWindowTest::openWindow()
{
    win = std::make_unique<TFormMain>();
    win->show();
    win->activateWindow();
    ASSERT_TRUE(waitForExposed(win.get()));
    // The first showing's preparation clears the log pane.
    ASSERT_TRUE(waitFor([this] { return !win->logPane()->toPlainText().startsWith(QLatin1String("memLog")); }));
}

void MainWindowTest::key(int k, Qt::KeyboardModifiers mods)
{
    // A closed dialog may leave no window active on the offscreen platform;
    // the user's keys go to the main window's editor.
    if (!win->isActiveWindow()) {
        win->activateWindow();
        QApplication::setActiveWindow(win.get());
    }
    win->scriptEditor()->setFocus();
    QTest::keyClick(win->scriptEditor(), Qt::Key(k), mods);
}

void MainWindowTest::setScript(const QString& text)
{
    win->PutScript(text);
}

bool MainWindowTest::enabled(const char* action)
{
    QAction* a = win->action(QString::fromLatin1(action));
    return a && a->isEnabled();
}

void MainWindowTest::runWithSteps(int startKey, Qt::KeyboardModifiers mods)
{
    // Each step runs once the machine stands paused again; a guard halts a
    // run whose steps went wrong, so a failing test ends instead of hanging.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, bound = WaitBound(20000)] {
        if (bound.over()) {
            ADD_FAILURE() << "run did not end";
            timer->stop();
            win->scripter()->Halt();
            return;
        }
        // A run still paused after its last step waits for the guard above.
        if (QApplication::activeModalWidget() || !paused() || steps.empty())
            return;
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
    });
    timer->start(5);
    key(startKey, mods);
    timer->stop();
    timer->deleteLater();
}

void MainWindowTest::runRecordingPauses(std::vector<int>& pauses)
{
    steps.push_back([this, &pauses] {
        pauses.push_back(memo().ActiveLine());
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F9);
    steps.clear();
}

} // namespace idetest

::testing::Environment* const ideEnvironment = ::testing::AddGlobalTestEnvironment(new idetest::Application);
