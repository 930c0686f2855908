/*
 * Sets up one Qt application for the whole test run, builds and dismantles each test's home, and
 * answers modal dialogs from timer events. Answers wait in a queue, and only the front one is
 * compared with the active modal widget. They must be queued before the call that opens the
 * dialog, because that call blocks while its event loop fires the timer.
 */
#include "ide_support.h"
#include "sync/sync_support.h"
#include "platform/rtl/formatsettings.h"
#include "engine/forms/script_form.h"
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
struct WidgetEnvironment : ::testing::Environment {
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so they must outlive it.
        static int argc = 1;
        static char name[] = "test_ide_options";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        InitScriptEngine();
        rtl::pinForTests();
    }
    void TearDown() override { app.reset(); }
    std::unique_ptr<QApplication> app;
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);
} // namespace

std::optional<QString> TestSecrets::read(const QString& key)
{
    // A missing key gives nullopt, whereas a stored empty string comes back as a value.
    auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

void TestSecrets::write(const QString& key, const QString& value) { values[key] = value; }

IdeHome::IdeHome()
{
    m_home = std::make_unique<SyncHome>();
    setSecretStore(&secrets);
    FormMain = &main;
}

IdeHome::~IdeHome()
{
    FormMain = nullptr;
    m_home.reset();
    setSecretStore(nullptr);
}

QString IdeHome::dataFolder() const { return m_home->dataFolder(); }

void ModalAnswers::messageBox()
{
    next<QMessageBox>([this](QMessageBox* box) {
        texts << box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
}

void ModalAnswers::add(std::function<bool(QWidget*)> accepts, std::function<void(QWidget*)> act)
{
    m_pending.push_back({std::move(accepts), std::move(act)});
    if (!m_armed) {
        m_armed = true;
        QTimer::singleShot(0, this, [this] { check(); });
    }
}

void ModalAnswers::check()
{
    // Cleared before the handler runs, so an answer added from inside it arms its own timer.
    m_armed = false;
    if (m_pending.empty())
        return;
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && m_pending.front().accepts(w)) {
        // Taken off the queue first, since the handler may queue more answers or open a nested
        // dialog.
        Pending p = std::move(m_pending.front());
        m_pending.pop_front();
        p.act(w);
    }
    if (!m_pending.empty()) {
        // The next modal widget opens once this event has returned.
        m_armed = true;
        QTimer::singleShot(5, this, [this] { check(); });
    }
}

// A trailing newline yields a last empty line: "a\n" gives "a" and "".
QStringList LinesOf(const QString& text) { return text.split(QLatin1Char('\n')); }
