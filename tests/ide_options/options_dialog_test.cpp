// The options dialog driven as a user drives it, against the test portal:
// the login, the stage lists, the memo, the done handler's records and the
// Connect button's state.
#include "common/event_wait.h"
#include "common/qstring_print.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "ide/import_window.h"
#include "ide/options_dialog.h"
#include "ide/select_item_window.h"
#include "ide_support.h"
#include "platform/rtl/datetime.h"
#include "project/project.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync/peer/peer_process.h"
#include "sync/sync_support.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const QString kPassword = QStringLiteral("Wonder+land/42=");

void typeLogin(TFormOptions& dialog, const QString& user, const QString& password, const QString& url)
{
    for (auto [edit, text] : {std::pair{dialog.edtUser, user}, std::pair{dialog.edtPassword, password},
                              std::pair{dialog.edtURL, url}}) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
}

// Clicks Connect and waits for the run's done event.
void connectAndWait(TFormOptions& dialog)
{
    QTest::mouseClick(dialog.btnConnect, Qt::LeftButton);
    ASSERT_NE(dialog.SyncEngine(), nullptr);
    dialog.SyncEngine()->WaitForDone();
    EXPECT_FALSE(dialog.SyncRunning());
}

// The database without the settings row, which records every run.
QString dumpWithoutSettings()
{
    QStringList tables = DatabaseDump().split(QStringLiteral("== "));
    tables.removeIf([](const QString& t) { return t.startsWith(QLatin1String("COSETTINGS\n")); });
    return tables.join(QStringLiteral("== "));
}

class OptionsDialog : public ::testing::Test {
protected:
    OptionsDialog() : portal(QStringLiteral(TEST_DATA_DIR "/../sync/portal_fixture"))
    {
        dialog = std::make_unique<TFormOptions>(home.main.widget());
        FormOptions = dialog.get();
    }
    ~OptionsDialog() override
    {
        FormImportFromDatabase = nullptr;
        FormOptions = nullptr;
        dialog.reset();
    }

    void typeLogin(const QString& user, const QString& password, const QString& url)
    {
        ::typeLogin(*dialog, user, password, url);
    }
    void connectAndWait() { ::connectAndWait(*dialog); }

    QStringList memo() const { return LinesOf(dialog->memStatus->toPlainText()); }
    TCOSettings* settings() const { return GlobalApplication->Startup()->Settings(); }

    TestPortal portal;
    IdeHome home;
    std::unique_ptr<TFormOptions> dialog;
    ModalAnswers answers;
};

// The lines of one run after its three header lines, as the stages of a
// complete run write them; photos: whether the two photos are downloaded.
QStringList completeRun(const std::vector<std::pair<const char*, const char*>>& stages, bool photos = true)
{
    QStringList lines;
    int step = 0;
    for (const auto& [start, end] : stages) {
        lines << QStringLiteral("Processing step %1 of %2").arg(++step).arg(stages.size())
              << QString::fromLatin1(start);
        if (photos && QLatin1String(start) == QLatin1String("Getting Photos..."))
            lines << QStringLiteral("Getting Photos: (1 of 2)") << QStringLiteral("Getting Photos: (2 of 2)");
        lines << QString::fromLatin1(end);
    }
    return lines;
}

// Rebuilds both registries from a database without mappings.
void emptyRegistries(const QString& folder)
{
    TLocalDatabase empty(folder + QStringLiteral("/empty.sdb"));
    GlobalValueListClassMappings().Initialize(*empty.ObjectManager());
    GlobalAreaItemClassMappings().Initialize(*empty.ObjectManager());
}

} // namespace

TEST_F(OptionsDialog, OpensModallyOverTheMainWindowWithTheStoredLoginMasked)
{
    TCOSettings* s = settings();
    s->SetUsername(QStringLiteral("alice"));
    s->SetPortalURL(portal.url());
    s->SetPassword(kPassword);
    GlobalLocalDatabase->ObjectManager()->saveOrUpdate(s);
    GlobalLocalDatabase->ObjectManager()->flush();
    // The dialog reads the settings row when it is created.
    dialog = std::make_unique<TFormOptions>(nullptr);
    FormOptions = dialog.get();

    // The main window's first showing: the login was never confirmed.
    ASSERT_FALSE(settings()->IsUserAndPasswordCorrect());
    home.main.window.show();
    bool seen = false;
    answers.next<TFormOptions>([&](TFormOptions* d) {
        seen = true;
        EXPECT_EQ(d, dialog.get());
        EXPECT_TRUE(d->isModal());
        EXPECT_EQ(d->parentWidget(), &home.main.window);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Options"));
        EXPECT_EQ(d->edtUser->text(), QStringLiteral("alice"));
        EXPECT_EQ(d->edtURL->text(), portal.url());
        EXPECT_EQ(d->edtPassword->text(), kPassword);
        EXPECT_EQ(d->edtPassword->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(d->btnConnect->isEnabled());
        EXPECT_TRUE(d->memStatus->isReadOnly());
        QTest::mouseClick(d->btnDone, Qt::LeftButton);
    });
    if (!settings()->IsUserAndPasswordCorrect()) {
        EXPECT_EQ(FormOptions->ShowModal(), QDialog::Rejected);
    }
    EXPECT_TRUE(seen);
}

TEST_F(OptionsDialog, MissingEntriesAreReportedAndNothingStarts)
{
    const struct {
        const char* user;
        const char* password;
        const char* url;
        QStringList messages;
        QLineEdit* TFormOptions::*missing;   // where typing goes on
    } cases[] = {
        {"", "", "http://127.0.0.1:9", {QStringLiteral("Password or Username is missing!")}, &TFormOptions::edtUser},
        {"", "secret", "http://127.0.0.1:9", {QStringLiteral("Password or Username is missing!")},
         &TFormOptions::edtUser},
        {"alice", "", "http://127.0.0.1:9", {QStringLiteral("Password or Username is missing!")},
         &TFormOptions::edtPassword},
        {"alice", "secret", "", {QStringLiteral("Service URL is missing! Contact support!")}, &TFormOptions::edtURL},
        {"", "", "",
         {QStringLiteral("Password or Username is missing!"), QStringLiteral("Service URL is missing! Contact support!")},
         &TFormOptions::edtUser},
    };
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(waitFor([this] { return QApplication::activeWindow() == dialog.get(); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.user, c.password, c.url).toStdString());
        typeLogin(QString::fromLatin1(c.user), QString::fromLatin1(c.password), QString::fromLatin1(c.url));
        answers.texts.clear();
        for (int i = 0; i < c.messages.size(); ++i)
            answers.messageBox();
        QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(answers.texts, c.messages);
        // The field the window gives the keyboard to when it is active again.
        EXPECT_EQ(dialog->focusWidget(), (*dialog).*c.missing);
    }
    // Return in a field presses Connect and says the same.
    typeLogin(QStringLiteral("alice"), QStringLiteral("secret"), QString());
    dialog->edtURL->setFocus(Qt::TabFocusReason);
    answers.texts.clear();
    answers.messageBox();
    QTest::keyClick(dialog->edtURL, Qt::Key_Return);
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("Service URL is missing! Contact support!")});
    EXPECT_EQ(dialog->focusWidget(), dialog->edtURL);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->SyncEngine(), nullptr);
    EXPECT_TRUE(dialog->memStatus->toPlainText().isEmpty());
    EXPECT_TRUE(settings()->Username().isEmpty());
    EXPECT_TRUE(home.secrets.values.isEmpty());
    EXPECT_EQ(portal.count(QStringLiteral("Tokens/Token")), 0);
}

TEST_F(OptionsDialog, FirstRunRecordsTheSyncAndTheNextRunTakesListA)
{
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    const double before = rtl::Now();
    QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
    // A run is in progress: Connect is disabled until its done event.
    EXPECT_TRUE(dialog->SyncRunning());
    EXPECT_FALSE(dialog->btnConnect->isEnabled());
    // Empty the registries while the last stage runs: the done handler
    // builds them again.
    QObject::connect(dialog->memStatus, &QPlainTextEdit::textChanged, dialog.get(), [this] {
        if (dialog->memStatus->toPlainText().endsWith(QLatin1String("Disconnecting from server...")))
            emptyRegistries(home.dataFolder());
    });
    ASSERT_NE(dialog->SyncEngine(), nullptr);
    dialog->SyncEngine()->WaitForDone();
    EXPECT_FALSE(dialog->SyncRunning());
    EXPECT_TRUE(dialog->btnConnect->isEnabled());

    QStringList lines = memo();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("User: alice"));
    EXPECT_EQ(lines[1], QStringLiteral("URL: ") + portal.url());
    EXPECT_TRUE(lines[2].startsWith(QLatin1String("Date: ")));
    EXPECT_EQ(lines.mid(3), completeRun({{"Connecting to server...", "Connected to server"},
                                         {"Getting User Data...", "Getting User Data finished"},
                                         {"Getting Definitions...", "Getting Definitions finished"},
                                         {"Getting Programs...", "Getting Programs finished"},
                                         {"Getting Catalog Items...", "Getting Catalog Items finished"},
                                         {"Getting Files...", "Getting Files finished"},
                                         {"Posting Download Activities...", "Posting Download Activities finished"},
                                         {"Getting Photos...", "Updating Photos finished"},
                                         {"Getting Logos...", "Getting Logos finished"},
                                         {"Disconnecting from server...", "Disconnected from server"}}));
    EXPECT_EQ(portal.count(QStringLiteral("FileActivities/Activity")), 3);

    // The settings row as a fresh connection reads it.
    {
        TLocalDatabase fresh(GlobalLocalDatabase->FilePath());
        auto* row = fresh.ObjectManager()->findFirst<TCOSettings>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Username(), QStringLiteral("alice"));
        EXPECT_EQ(row->PortalURL(), portal.url());
        EXPECT_TRUE(row->IsUserAndPasswordCorrect());
        EXPECT_TRUE(row->SyncState()->IsFirstSyncDone());
        EXPECT_GE(row->LastSync(), before);
        EXPECT_LE(row->LastSync(), rtl::Now());
        EXPECT_EQ(row->LastSyncLog().valueOrDefault(), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        // The password went to the secret store, never into the row.
        EXPECT_TRUE(row->FIBLite_Password.isEmpty());
        EXPECT_EQ(home.secrets.values.value(QStringLiteral("portal password")), kPassword);
    }
    EXPECT_TRUE(GlobalAreaItemClassMappings().GetMapping(QStringLiteral("lamp")));
    EXPECT_EQ(GlobalValueListClassMappings().GetMappings().size(), 2);

    // The next run: logos are there, so list A with its nine stages; no
    // download activities.
    portal.reset();
    connectAndWait();
    lines = memo();
    const qsizetype second = lines.lastIndexOf(QStringLiteral("User: alice"));
    ASSERT_GT(second, 0);
    EXPECT_EQ(lines.mid(second + 3),
              completeRun({{"Connecting to server...", "Connected to server"},
                           {"Getting User Data...", "Getting User Data finished"},
                           {"Getting Definitions...", "Getting Definitions finished"},
                           {"Getting Programs...", "Getting Programs finished"},
                           {"Getting Files...", "Getting Files finished"},
                           {"Getting Photos...", "Updating Photos finished"},
                           {"Updating Catalog Items...", "Updating Catalog Items finished"},
                           {"Getting Logos...", "Getting Logos finished"},
                           {"Disconnecting from server...", "Disconnected from server"}},
                          false));
    EXPECT_EQ(portal.count(QStringLiteral("FileActivities/Activity")), 0);
}

// Once a run has finished, Return starts no other: not on the tab header
// (where it does nothing), and not in an edit, where the default button is
// then Done.
TEST_F(OptionsDialog, AfterARunReturnStartsNoOtherRun)
{
    dialog->show();
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog.get());
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    dialog->btnConnect->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog->btnConnect, Qt::Key_Space);
    ASSERT_NE(dialog->SyncEngine(), nullptr);
    dialog->SyncEngine()->WaitForDone();
    ASSERT_TRUE(dialog->btnConnect->isEnabled());
    const auto runs = [this] { return memo().count(QStringLiteral("User: alice")); };
    ASSERT_EQ(runs(), 1);

    // Back to the tab header with Shift+Tab, then Return.
    QTabBar* header = dialog->PageControl1->tabBar();
    for (int i = 0; i < 8 && QApplication::focusWidget() != header; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), header);
    QTest::keyClick(header, Qt::Key_Return);
    EXPECT_FALSE(dialog->SyncRunning());
    EXPECT_TRUE(dialog->isVisible());

    dialog->edtUser->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog->edtUser, Qt::Key_Return);
    EXPECT_FALSE(dialog->SyncRunning());
    EXPECT_FALSE(dialog->isVisible());
    if (dialog->SyncRunning())
        dialog->SyncEngine()->WaitForDone();
    EXPECT_EQ(runs(), 1);
}

// The log is a multi-line field: Return and Enter there are its own and
// press no button (no run starts), while Escape still closes the dialog.
TEST_F(OptionsDialog, ReturnInTheLogPressesNoButton)
{
    dialog->show();
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog.get());
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    dialog->btnConnect->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog->btnConnect, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dialog->memStatus);
    QTest::keyClick(dialog->memStatus, Qt::Key_Return);
    QTest::keyClick(dialog->memStatus, Qt::Key_Enter, Qt::KeypadModifier);
    const bool started = dialog->SyncEngine() != nullptr;
    if (dialog->SyncRunning())
        dialog->SyncEngine()->WaitForDone();
    EXPECT_FALSE(started);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog->memStatus);
    QTest::keyClick(dialog->memStatus, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(OptionsDialog, WrongPasswordGivesTheFailureReport)
{
    typeLogin(QStringLiteral("alice"), QStringLiteral("wrong"), portal.url());
    connectAndWait();
    const QStringList lines = memo();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(3), (QStringList{QStringLiteral("Processing step 1 of 10"),
                                         QStringLiteral("Connecting to server..."),
                                         QStringLiteral("Stage connect: Finally failed. Cannot ignore this error."),
                                         QStringLiteral("Failed: Username or Password is invalid!"),
                                         QStringLiteral("Failed: No Connection Username or Password is invalid!"),
                                         QStringLiteral("Try again or contact support.")}));
    EXPECT_FALSE(settings()->IsUserAndPasswordCorrect());
    EXPECT_FALSE(settings()->SyncState()->IsFirstSyncDone());
    // The stored log ends before the report.
    EXPECT_TRUE(settings()->LastSyncLog().valueOrDefault().endsWith(
        QStringLiteral("Failed: Username or Password is invalid!\r\n")));
    EXPECT_TRUE(dialog->btnConnect->isEnabled());

    // Nor does the next run's stored log hold it: it holds the lines of
    // both runs but the report.
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    connectAndWait();
    QStringList logged = memo();
    logged.removeAll(QStringLiteral("Failed: No Connection Username or Password is invalid!"));
    logged.removeAll(QStringLiteral("Try again or contact support."));
    ASSERT_EQ(logged.size(), memo().size() - 2);
    EXPECT_EQ(settings()->LastSyncLog().valueOrDefault(), logged.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// A first run in which one download gives up: the report names the first
// download missing, and the first synchronisation stays undone (the
// registries are not rebuilt by the done handler).
TEST(OptionsDialogFirstRun, AFailedDownloadLeavesTheFirstSyncUndone)
{
    struct Row {
        const char* name;
        const char* faults;
        const char* blocked;  // a folder where the stage must write that file
        QString report;
        bool programs, areaItems, files, photos;
    };
    const Row table[] = {
        // The logins around each retry succeeded: the report names the first
        // missing download (programs came before the catalog).
        {"catalog", R"([{"call": "AreaItems/AreaItemsForUserAsZIP", "count": -1, "kind": "status:500"}])", nullptr,
         QStringLiteral("Failed: Catalogs not loaded"), true, false, false, false},
        // A photo that cannot be written fails its stage after the others
        // all arrived.
        {"photos", "[]", "PHOTOS/photo1.jpg", QStringLiteral("Failed: Photos not loaded"), true, true, true, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        TestPortal portal(QStringLiteral(TEST_DATA_DIR "/../sync/portal_fixture"));
        IdeHome home;
        TFormOptions dialog(home.main.widget());
        FormOptions = &dialog;
        portal.setFaults(row.faults);
        if (row.blocked) {
            ASSERT_TRUE(QDir().mkpath(QDir(home.dataFolder()).filePath(QLatin1String(row.blocked))));
        }
        typeLogin(dialog, QStringLiteral("alice"), kPassword, portal.url());
        connectAndWait(dialog);
        FormOptions = nullptr;
        const QStringList lines = LinesOf(dialog.memStatus->toPlainText());
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{row.report, QStringLiteral("Try again or contact support.")}));
        TLocalDatabase fresh(GlobalLocalDatabase->FilePath());
        TCOSyncState* state = fresh.ObjectManager()->findFirst<TCOSettings>()->SyncState();
        EXPECT_FALSE(state->IsFirstSyncDone());
        EXPECT_TRUE(state->IsClassMappingsLoaded());
        EXPECT_EQ(state->IsProgramsDownloaded(), row.programs);
        EXPECT_EQ(state->IsAreaItemsDownloaded(), row.areaItems);
        EXPECT_EQ(state->IsFilesDownloaded(), row.files);
        EXPECT_EQ(state->IsPhotosDownloaded(), row.photos);
    }
}

// A run that fails shows the failure lines with the reason in the memo, and
// leaves the database (but the settings row's record of the run) and the
// data folder as they were: a database another connection holds, a login
// answered 404, an address without a scheme.
TEST(OptionsDialogFirstRun, AFailingRunSaysWhyInTheMemo)
{
    using SetUp = std::function<std::function<void()>()>;
    struct Row {
        const char* name;
        bool synced;        // after a complete first run
        const char* faults;
        bool noScheme;
        SetUp setUp;
        QStringList lastLines;  // %1: the address
        const char* errorBox;   // the done handler's record fails too
        bool loggedIn;          // the run's login succeeded
    };
    const SetUp none = [] { return std::function<void()>(); };
    const SetUp locked = [] { return HoldDatabaseLock(); };
    const QString noLogin = QStringLiteral("Stage connect: Finally failed. Cannot ignore this error.");
    const Row table[] = {
        {"database locked", true, "[]", false, locked,
         {QStringLiteral("Getting Definitions finished"), QString(),
          QStringLiteral("Failed: database is locked (BEGIN IMMEDIATE)")},
         "database is locked", true},
        // The login's record is refused; the report follows all the same.
        {"first run, database locked", false, "[]", false, locked,
         {noLogin, QStringLiteral("Failed: database is locked (BEGIN IMMEDIATE)"),
          QStringLiteral("Failed: Class Mappings not loaded"), QStringLiteral("Try again or contact support.")},
         "database is locked", true},
        {"login answered 404", false, R"([{"call": "Tokens/Token", "count": 1, "kind": "status:404"}])", false, none,
         {noLogin, QStringLiteral(R"(Failed: HTTP 404 Not Found: {"error": "fault"})"),
          QStringLiteral(R"(Failed: No Connection HTTP 404 Not Found: {"error": "fault"})"),
          QStringLiteral("Try again or contact support.")},
         nullptr, false},
        {"address without a scheme", false, "[]", true, none,
         {noLogin,
          QStringLiteral("Failed: Exception: The service address \"%1\" must start with http:// or https://"),
          QStringLiteral("Failed: No Connection Exception: The service address \"%1\" must start with http:// or "
                         "https://"),
          QStringLiteral("Try again or contact support.")},
         nullptr, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        TestPortal portal(QStringLiteral(TEST_DATA_DIR "/../sync/portal_fixture"));
        const QString address = portal.url().mid(int(strlen("http://")));
        IdeHome home;
        TFormOptions dialog(home.main.widget());
        FormOptions = &dialog;
        if (row.synced) {
            typeLogin(dialog, QStringLiteral("alice"), kPassword, portal.url());
            connectAndWait(dialog);
            ASSERT_TRUE(GlobalApplication->Startup()->Settings()->SyncState()->IsFirstSyncDone());
        }
        // Connect stores the anchor row when there is none yet.
        ASSERT_TRUE(GlobalApplication->Startup()->CheckAnchorObject());
        const QString before = dumpWithoutSettings();
        const QString folder = FolderListing(home.dataFolder());
        portal.reset();
        portal.setFaults(row.faults);
        const auto undo = row.setUp();
        ModalAnswers answers;
        if (row.errorBox)
            answers.messageBox();
        typeLogin(dialog, QStringLiteral("alice"), kPassword, row.noScheme ? address : portal.url());
        connectAndWait(dialog);
        if (undo)
            undo();
        FormOptions = nullptr;
        EXPECT_TRUE(answers.done());
        if (row.errorBox) {
            ASSERT_EQ(answers.texts.size(), 1);
            EXPECT_TRUE(answers.texts[0].startsWith(QLatin1String(row.errorBox))) << answers.texts[0].toStdString();
        }
        const QStringList lines = LinesOf(dialog.memStatus->toPlainText());
        QStringList expected;
        for (const QString& line : row.lastLines)
            expected << (line.contains(QLatin1String("%1")) ? line.arg(address) : line);
        ASSERT_GE(lines.size(), expected.size());
        EXPECT_EQ(lines.mid(lines.size() - expected.size()), expected);
        EXPECT_EQ(dumpWithoutSettings(), before);
        EXPECT_EQ(FolderListing(home.dataFolder()), folder);
        // The run's session was logged out at its end (none was made when
        // the login failed).
        const auto calls = nlohmann::json::parse(portal.requests().toStdString());
        if (row.loggedIn) {
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back()["call"], "Tokens/Token");
            EXPECT_EQ(calls.back()["method"], "DELETE");
        } else {
            EXPECT_EQ(portal.count(QStringLiteral("Tokens/Token"), QStringLiteral("DELETE")), 0);
        }
    }
}

TEST_F(OptionsDialog, AFailingStageSaysWhyAndLeavesTheDatabaseAsItWas)
{
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    connectAndWait();
    ASSERT_TRUE(settings()->SyncState()->IsFirstSyncDone());
    const QString before = dumpWithoutSettings();
    const QString folder = FolderListing(home.dataFolder());

    // The definitions fail on every try; the stages before them store
    // what they stored before.
    portal.setFaults(R"([{"call": "AreaItemTypes/MappingGroups", "count": -1, "kind": "status:500"}])");
    connectAndWait();
    EXPECT_EQ(dumpWithoutSettings(), before);
    EXPECT_EQ(FolderListing(home.dataFolder()), folder);
    EXPECT_EQ(memo().constLast(), QStringLiteral("Failed: Connection Failed: Internal Server Error"));
}

// A catalog answer that is no catalog archive (an empty answer with status
// 200, an archive without the catalog's search index), or no catalog that
// can serve (a second, empty search index; catalog files all empty), fails
// the catalog update with the archive's line instead of finishing it; the
// catalog of the last run stays, and Select Item still lists its items.
TEST_F(OptionsDialog, AnAnswerThatIsNoCatalogKeepsTheCatalogSelectItemLists)
{
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    connectAndWait();
    ASSERT_TRUE(settings()->SyncState()->IsFirstSyncDone());
    const QString catalog = FolderListing(home.dataFolder() + QStringLiteral("/CSV"));
    const auto archive = [this] {
        QFile zip(home.dataFolder() + QStringLiteral("/csv.zip"));
        return zip.open(QIODevice::ReadOnly) ? zip.readAll() : QByteArray();
    };
    const QByteArray downloaded = archive();
    ASSERT_FALSE(downloaded.isEmpty());
    // The items Select Item lists from the catalog.
    const auto listed = [] {
        TProject project;
        TFormSelectItem select;
        select.project = &project;
        int rows = -1;
        QTimer::singleShot(0, &select, [&] {
            rows = select.slFromCatalog->model()->rowCount();
            select.reject();
        });
        select.Present();
        return rows;
    };
    ASSERT_EQ(listed(), 2);
    const struct {
        const char* kind;
        const char* line;
    } cases[] = {
        {"zip-cut:0", "Failed: The catalog archive cannot be read"},
        {"zip-without:searchIndex.csv", "Failed: The catalog archive cannot be read"},
        {"zip-twice:searchIndex.csv", "Failed: The catalog archive holds an entry twice: searchIndex.csv"},
        {"zip-empty:*", "Failed: The catalog archive holds an empty catalog file: Door.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        portal.setFaults(QStringLiteral(R"([{"call": "AreaItems/AreaItemsForUserAsZIP", "count": -1, "kind": "%1"}])")
                             .arg(QLatin1String(c.kind))
                             .toUtf8());
        connectAndWait();
        const QStringList lines = memo();
        const QStringList run = lines.mid(lines.lastIndexOf(QStringLiteral("User: alice")));
        // every try fails (each re-login's end says "finished"), and the
        // run ends there
        EXPECT_EQ(run.mid(run.size() - 2),
                  (QStringList{QStringLiteral("Updating Catalog Items: Finally failed. Cannot ignore this error."),
                               QString::fromLatin1(c.line)}))
            << run.join(u'\n').toStdString();
        EXPECT_FALSE(run.contains(QStringLiteral("Getting Logos...")));
        EXPECT_EQ(FolderListing(home.dataFolder() + QStringLiteral("/CSV")), catalog);
        EXPECT_EQ(archive(), downloaded);
        EXPECT_EQ(listed(), 2);
    }
}

// A number in an answer that is too long or out of range fails the run
// with a line that names the member and the number (cut when long) and
// says why; the data folder stays as it was (the stages before the failing
// one store their rows anew).
TEST_F(OptionsDialog, ANumberOutOfRangeIsToldByItsMember)
{
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    connectAndWait();
    ASSERT_TRUE(settings()->SyncState()->IsFirstSyncDone());
    const QString folder = FolderListing(home.dataFolder());
    const std::string digits(10000, '9');
    const struct {
        const char* call;
        std::string kind;
        const char* line;
    } cases[] = {
        {"Programs/Program", "raw:TaxMaterial=" + digits,
         "Failed: Unexpected answer from the server: TaxMaterial: 99999999999999999999... (10000 digits) is out of range"},
        {"Programs/Program", "raw:TaxInstallation=-1e400",
         "Failed: Unexpected answer from the server: TaxInstallation: -1e400 is out of range"},
        {"Files/File", "raw:FileTypeIndex=2.5", "Failed: FileTypeIndex: 2.5 is not a whole number"},
        {"Files/File", "raw:Areas.0.AreaCount=1e10", "Failed: AreaCount: 10000000000.0 is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        portal.setFaults(QByteArray::fromStdString(
            nlohmann::json::array({{{"call", c.call}, {"count", -1}, {"kind", c.kind}}}).dump()));
        connectAndWait();
        EXPECT_EQ(memo().constLast(), QString::fromLatin1(c.line));
        EXPECT_EQ(FolderListing(home.dataFolder()), folder);
    }
}

TEST_F(OptionsDialog, ClosedMidRunTheRunFinishesIntoTheMemo)
{
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    answers.next<TFormOptions>([](TFormOptions* d) {
        QTest::mouseClick(d->btnConnect, Qt::LeftButton);
        QTest::mouseClick(d->btnDone, Qt::LeftButton);
    });
    dialog->ShowModal();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->SyncRunning());
    ASSERT_NE(dialog->SyncEngine(), nullptr);
    dialog->SyncEngine()->WaitForDone();

    QStringList shown;
    answers.next<TFormOptions>([&](TFormOptions* d) {
        shown = LinesOf(d->memStatus->toPlainText());
        EXPECT_TRUE(d->btnConnect->isEnabled());
        QTest::mouseClick(d->btnDone, Qt::LeftButton);
    });
    dialog->ShowModal();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.size(), 3 + 10 * 3 + 2);
    EXPECT_EQ(shown.constLast(), QStringLiteral("Disconnected from server"));
}

// The IDE closed while its catalog stage waits for another program's
// catalog lock: the run ends without waiting further, and its session is
// logged out as after any other end of a run (the profile stage's login
// ended the first session already).
TEST_F(OptionsDialog, ClosedWhileWaitingForAnotherProgramTheSessionIsLoggedOut)
{
    Peer peer({QStringLiteral("catalog"), portal.url(), QStringLiteral("pause")});
    ASSERT_EQ(peer.waitForLine(QStringLiteral("paused")), QStringLiteral("paused"));
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
    const QString waiting = QStringLiteral("Another program is updating the catalog of this data folder.");
    auto waits = [&] { return !memo().filter(waiting).isEmpty(); };
    waitFor([&] { return waits() || !dialog->SyncRunning(); }, 30000);
    ASSERT_TRUE(waits()) << memo().join(u'\n').toStdString();
    // The other program's login and the IDE's two.
    EXPECT_EQ(portal.count(QStringLiteral("Tokens/Token"), QStringLiteral("POST")), 1 + 2);
    // The IDE's exit frees its windows.
    FormOptions = nullptr;
    dialog.reset();
    EXPECT_FALSE(TCDESyncThread::IsRunning());
    EXPECT_EQ(portal.count(QStringLiteral("Tokens/Token"), QStringLiteral("DELETE")), 2);
    const QStringList lines = peer.finish();
    EXPECT_TRUE(lines.contains(QStringLiteral("done 1"))) << lines.join(u'\n').toStdString();
}

TEST_F(OptionsDialog, ConnectIsRefusedWhileAScriptRuns)
{
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    home.main.scriptRunning = true;
    answers.next<TFormOptions>([](TFormOptions* d) {
        EXPECT_FALSE(d->btnConnect->isEnabled());
        QTest::mouseClick(d->btnDone, Qt::LeftButton);
    });
    dialog->ShowModal();

    // A script that started while the dialog was open: the press refuses.
    home.main.scriptRunning = false;
    answers.next<TFormOptions>([&](TFormOptions* d) {
        EXPECT_TRUE(d->btnConnect->isEnabled());
        home.main.scriptRunning = true;
        answers.messageBox();
        QTest::mouseClick(d->btnConnect, Qt::LeftButton);
        EXPECT_FALSE(d->btnConnect->isEnabled());
        QTest::mouseClick(d->btnDone, Qt::LeftButton);
    });
    dialog->ShowModal();
    EXPECT_EQ(answers.texts, QStringList{QStringLiteral("A script is running. Stop it before you synchronise.")});
    EXPECT_EQ(dialog->SyncEngine(), nullptr);
    EXPECT_EQ(portal.count(QStringLiteral("Tokens/Token")), 0);
}

TEST_F(OptionsDialog, TheImportWindowRefusesDuringARunAndIsRefilledAfterIt)
{
    TFormImportFromDatabase import(home.main.widget());
    FormImportFromDatabase = &import;
    typeLogin(QStringLiteral("alice"), kPassword, portal.url());
    connectAndWait();
    import.Present();
    ASSERT_EQ(import.lbFiles->count(), 3);
    import.lbFiles->setCurrentRow(0);
    ASSERT_TRUE(import.btnImportFile->isEnabled());

    QTest::mouseClick(dialog->btnConnect, Qt::LeftButton);
    ASSERT_TRUE(dialog->SyncRunning());
    answers.messageBox();
    QTest::mouseClick(import.btnImportFile, Qt::LeftButton);
    answers.messageBox();
    import.Present();
    answers.messageBox();
    import.lbFiles->setCurrentRow(1);
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(answers.texts, QStringList(3, SyncInProgressText()));
    EXPECT_TRUE(home.main.loadedFiles.isEmpty());

    // The done handler dropped the listed entities: the list is built again.
    dialog->SyncEngine()->WaitForDone();
    EXPECT_EQ(import.lbFiles->count(), 3);
    EXPECT_EQ(import.lbFiles->currentRow(), -1);
    EXPECT_FALSE(import.btnImportFile->isEnabled());
    import.lbFiles->setCurrentRow(0);
    EXPECT_TRUE(import.btnImportFile->isEnabled());
    EXPECT_TRUE(import.memDetails->toPlainText().startsWith(QLatin1String("Company: ")));
}

TEST_F(OptionsDialog, EachEventAddsOneLineWithTheStagesTexts)
{
    typeLogin(QStringLiteral("alice"), QStringLiteral("wrong"), portal.url());
    connectAndWait();
    TCDESyncThread* engine = dialog->SyncEngine();
    // The lines one event adds.
    const auto added = [&](const std::function<void()>& event) {
        const qsizetype before = memo().size();
        event();
        return memo().mid(before);
    };
    const auto lastAfter = [&](const std::function<void()>& event) {
        const QStringList lines = added(event);
        EXPECT_EQ(lines.size(), 1);
        return lines.value(0);
    };
    // A start adds the step line and its text.
    EXPECT_EQ(added([&] { dialog->SyncStageStart(engine, cdessNone, cdessGetValueListItems, false); }),
              (QStringList{QStringLiteral("Processing step 1 of 10"), QStringLiteral("Getting value List Items...")}));
    EXPECT_EQ(lastAfter([&] { dialog->SyncStageEnd(engine, cdessNone, cdessGetValueListItems, true); }),
              QStringLiteral("Getting Value List Items finished"));
    EXPECT_EQ(lastAfter([&] { dialog->SyncStageProgress(engine, cdessGetLogos, QStringLiteral("Logo.png"), true); }),
              QStringLiteral("Getting Logos:Logo.png"));
    EXPECT_EQ(lastAfter([&] { dialog->SyncStageProgress(engine, cdessGetUser, QStringLiteral("not shown"), true); }),
              QString());
    EXPECT_EQ(lastAfter([&] {
                  dialog->SyncStageProgress(engine, cdessGetFiles, QStringLiteral("two\r\nlines\r\n"), false);
              }),
              QStringLiteral("Getting Files: twolines"));
    EXPECT_EQ(added([&] { dialog->SyncStageStart(engine, cdessNone, cdessRehashFiles, false); }),
              (QStringList{QStringLiteral("Processing step 1 of 10"), QString()}));
}
