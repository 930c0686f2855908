/*
 * Takes the portal login, starts a sync run with it and follows that run in a memo. Control goes
 * from btnConnectClick, which checks the fields and writes them to the settings row, to StartSync,
 * which hooks its handlers to a new engine and gives it a stage list, and then through the
 * engine's events to SyncDone. These steps read the settings row again instead of passing it
 * along. m_running is set once the engine has accepted a run and cleared near the end of SyncDone;
 * Connect is refused in between.
 */
#include "ide/options_dialog.h"
#include "domain/class_mapping_helpers.h"
#include "domain/entities.h"
#include "ide/import_window.h"
#include "ide/tool_window_support.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include "sync/sync_engine.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

namespace {

// The memo texts of one stage; a null text means the stage has none.
struct StageTexts {
    const char* start;
    // Put directly before the text of a progress event: for cdessGetFiles the text "3" gives
    // "Getting Files: 3". When it is null, the event's own text is dropped too.
    const char* progressPrefix;
    const char* end;
};

// A stage without a case here gets three nulls, which the handlers turn into empty memo lines. A
// new stage therefore still runs through the handlers, but shows no texts until it is added.
StageTexts textsOf(TCDESyncStage stage)
{
    switch (stage) {
    case cdessConnect: return {"Connecting to server...", "Stage connect: ", "Connected to server"};
    case cdessGetUser: return {"Getting User Data...", nullptr, "Getting User Data finished"};
    case cdessRegister: return {"Registering Device...", nullptr, "Registering Device finished"};
    case cdessGetDefinitions: return {"Getting Definitions...", nullptr, "Getting Definitions finished"};
    case cdessGetValueListItems:
        return {"Getting value List Items...", "Getting Value List Items: ", "Getting Value List Items finished"};
    case cdessGetAreaItems:
        return {"Getting Catalog Items...", "Getting Catalog Items: ", "Getting Catalog Items finished"};
    case cdessGetPrograms: return {"Getting Programs...", "Getting Programs: ", "Getting Programs finished"};
    case cdessGetFiles: return {"Getting Files...", "Getting Files: ", "Getting Files finished"};
    case cdessGetPhotos: return {"Getting Photos...", "Getting Photos: ", "Updating Photos finished"};
    case cdessUpdateAreaItems:
        return {"Updating Catalog Items...", "Updating Catalog Items: ", "Updating Catalog Items finished"};
    case cdessUpdateValueLists:
        return {"Updating Value Lists...", "Updating Value Lists: ", "Updating Value Lists finished"};
    case cdessPostFiles: return {"Uploading Files...", "Uploading Files: ", "Uploading Files finished"};
    case cdessPostPhotos: return {"Uploading Photos...", "Uploading Photos: ", "Uploading Photos finished"};
    case cdessDisConnect:
        return {"Disconnecting from server...", "Stage disconnect: ", "Disconnected from server"};
    case cdessPostDownloadActivities:
        return {"Posting Download Activities...", "Posting Download Activity: ",
                "Posting Download Activities finished"};
    case cdessPostUploadActivities:
        return {"Posting Upload Activities...", "Posting Upload Activity: ", "Posting Upload Activities finished"};
    case cdessGetLogos: return {"Getting Logos...", "Getting Logos:", "Getting Logos finished"};
    default: return {nullptr, nullptr, nullptr};
    }
}

QString textOrEmpty(const char* text) { return text ? QString::fromLatin1(text) : QString(); }

// Modal: the call returns only when the user has closed the box, so two calls in a row show two
// boxes one after the other.
void showMessage(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, QGuiApplication::applicationDisplayName(), text);
}

// The settings row, read again from the process-wide database.
TCOSettings* reloadedSettings()
{
    // Both failures throw instead of returning null. Callers can use the result unchecked, but
    // have to run where an exception is caught, as in the guarded slots or the try block of
    // SyncDone.
    if (!GlobalApplication)
        throw Exception(QStringLiteral("The local database is not open."));
    TStartupObject* so = GlobalApplication->Startup();
    so->ReloadSettings();
    if (!so->Settings())
        throw Exception(QStringLiteral("The settings row of the local database is missing."));
    return so->Settings();
}

// Appends a caption and, below it, a field, so the order of the calls is the order on the page.
// Both widgets belong to parent; the returned pointer does not transfer ownership.
QLineEdit* labelledEdit(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* caption = new QLabel(label, parent);
    auto* edit = new QLineEdit(parent);
    edit->setFixedWidth(225);
    caption->setBuddy(edit);
    layout->addWidget(caption);
    layout->addWidget(edit);
    return edit;
}

} // namespace

QString SyncInProgressText()
{
    return QStringLiteral("A synchronisation is in progress. Please wait until it has finished.");
}

void ShowSyncInProgress(QWidget* parent) { showMessage(parent, SyncInProgressText()); }

TFormOptions::TFormOptions(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Options"));
    resize(800, 600);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget();
    PageControl1->addTab(TabSheet1, QStringLiteral("CDE/Core"));
    outer->addWidget(PageControl1, 1);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(41);
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->addStretch(1);
    btnDone = new QPushButton(QStringLiteral("Done"), Panel1);
    bottom->addWidget(btnDone);
    outer->addWidget(Panel1);

    auto* page = new QVBoxLayout(TabSheet1);
    edtUser = labelledEdit(page, TabSheet1, QStringLiteral("User"));
    edtPassword = labelledEdit(page, TabSheet1, QStringLiteral("Password"));
    // Masked: the password is a secret and never shown.
    edtPassword->setEchoMode(QLineEdit::Password);
    edtURL = labelledEdit(page, TabSheet1, QStringLiteral("URL"));
    btnConnect = new QPushButton(QStringLiteral("Connect"), TabSheet1);
    page->addWidget(btnConnect, 0, Qt::AlignLeft);
    page->addSpacing(12);
    Label1 = new QLabel(QStringLiteral("Log"), TabSheet1);
    page->addWidget(Label1);
    memStatus = new QPlainTextEdit(TabSheet1);
    memStatus->setReadOnly(true);
    memStatus->setTabChangesFocus(true);
    memStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
    memStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memStatus->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memStatus->setMinimumSize(200, 120);
    Label1->setBuddy(memStatus);
    page->addWidget(memStatus, 1);
    // Tab goes from the page's controls on to Done, as they are laid out.
    QWidget::setTabOrder(memStatus, btnDone);
    // Return on the tab header does nothing (the dialog would press its
    // default button), nor in the log: a multi-line field keeps its Return.
    for (QWidget* keeper : {static_cast<QWidget*>(PageControl1->tabBar()), static_cast<QWidget*>(memStatus)})
        for (const int key : {Qt::Key_Return, Qt::Key_Enter})
            new QShortcut(QKeySequence(key), keeper, nullptr, nullptr, Qt::WidgetShortcut);

    connect(btnDone, &QPushButton::clicked, this, ide::GuardedSlot(this, [this] { btnDoneClick(); }));
    connect(btnConnect, &QPushButton::clicked, this, ide::GuardedSlot(this, [this] { btnConnectClick(); }));
    // Comes last because FormCreate writes into the three edits, which have to exist by then.
    ide::Guarded(this, [this] { FormCreate(); });
}

// Defaulted here and not in the class: the unique_ptr needs the complete TCDESyncThread to delete
// it, and the header only declares that class.
TFormOptions::~TFormOptions() = default;

void TFormOptions::FormCreate()
{
    edtUser->setEnabled(true);
    // Uses the settings as they are already loaded, without the reload that Connect does. With no
    // open database or no settings row the fields stay empty and the dialog can still be opened.
    TCOSettings* s = GlobalApplication ? GlobalApplication->Startup()->Settings() : nullptr;
    if (!s)
        return;
    edtUser->setText(s->Username());
    edtPassword->setText(s->Password());
    edtURL->setText(s->PortalURL());
}

int TFormOptions::ShowModal() { return ide::ExecOverMainWindow(this); }

// m_running covers this dialog's run until SyncDone has written its record, even if the engine
// already counts as finished; the static IsRunning does not depend on this dialog's own flag.
bool TFormOptions::SyncRunning() const { return m_running || TCDESyncThread::IsRunning(); }

// The button shows the state at the moment of the call and does not follow later changes by
// itself. That is why btnConnectClick calls this first and then tests both conditions again.
void TFormOptions::UpdateConnectState()
{
    const bool scriptRunning = FormMain && FormMain->ScriptRunning();
    btnConnect->setEnabled(!SyncRunning() && !scriptRunning);
}

void TFormOptions::showEvent(QShowEvent* event)
{
    UpdateConnectState();
    QDialog::showEvent(event);
    // A placement stored on a larger screen comes back inside this one.
    ide::FitToScreen(this);
    edtUser->setFocus();  // typing starts in User
}

// Closes the dialog without storing the fields, which are written only by Connect, and leaves a
// run in progress alone.
void TFormOptions::btnDoneClick() { reject(); }

void TFormOptions::btnConnectClick()
{
    UpdateConnectState();
    if (SyncRunning()) {
        ShowSyncInProgress(this);
        return;
    }
    if (FormMain && FormMain->ScriptRunning()) {
        showMessage(this, QStringLiteral("A script is running. Stop it before you synchronise."));
        return;
    }
    // Both checks run before the method gives up, so the user learns of every gap at once. With
    // all three fields empty two boxes appear, and the focus then goes to User.
    bool failed = false;
    if (edtPassword->text().isEmpty() || edtUser->text().isEmpty()) {
        showMessage(this, QStringLiteral("Password or Username is missing!"));
        failed = true;
    }
    if (edtURL->text().isEmpty()) {
        showMessage(this, QStringLiteral("Service URL is missing! Contact support!"));
        failed = true;
    }
    if (failed) {
        // Typing goes on in the first field that is missing.
        QLineEdit* missing = edtUser->text().isEmpty()       ? edtUser
                             : edtPassword->text().isEmpty() ? edtPassword
                                                             : edtURL;
        missing->setFocus(Qt::OtherFocusReason);
        return;
    }
    // StartSync takes the login from the row it reloads and not from the fields, so the three
    // setters have to come before it.
    TCOSettings* s = reloadedSettings();
    s->SetPassword(edtPassword->text());
    s->SetPortalURL(edtURL->text());
    s->SetUsername(edtUser->text());
    StartSync();
}

// The order of the calls is the order of the list that StartSync hands to the engine.
void TFormOptions::AddSyncStage(TCDESyncStage stage) { m_stages.push_back(stage); }

void TFormOptions::StartSync()
{
    if (GlobalApplication)
        GlobalApplication->Startup()->CheckAnchorObject();
    TCOSettings* s = reloadedSettings();
    // The run header goes through AddLine and so becomes part of the stored log. It names user and
    // URL but must not include the password.
    AddLine(QStringLiteral("User: ") + s->Username());
    AddLine(QStringLiteral("URL: ") + s->PortalURL());
    AddLine(QStringLiteral("Date: ") + rtl::DateTimeToStr(rtl::Now()));

    // The engine of the previous run has finished and its done event has
    // returned (Connect is refused meanwhile): it can go now.
    syncThread.reset();
    // Created only after the reset above. A plain assignment would build the new engine while the
    // old one still existed.
    syncThread = std::make_unique<TCDESyncThread>(s->PortalURL(), s->Username(), s->Password());
    // All four callbacks are set before Execute, so that the first stage already finds its
    // handler. They write to widgets, so they have to be called on the GUI thread.
    syncThread->OnStageStart = [this](TCDESyncThread* e, TCDESyncStage last, TCDESyncStage cur, bool ok) {
        SyncStageStart(e, last, cur, ok);
    };
    syncThread->OnStageEnd = [this](TCDESyncThread* e, TCDESyncStage last, TCDESyncStage cur, bool ok) {
        SyncStageEnd(e, last, cur, ok);
    };
    syncThread->OnStageProgress = [this](TCDESyncThread* e, TCDESyncStage cur, const QString& text, bool ok) {
        SyncStageProgress(e, cur, text, ok);
    };
    syncThread->OnDone = [this](TCDESyncThread* e) { SyncDone(e); };

    // Stands in for a row that has no sync state yet. The reference below may bind to it, so it
    // has to live as long as that reference.
    TCOSyncState none;
    const TCOSyncState& state = s->SyncState() ? *s->SyncState() : none;
    m_stages.clear();
    // The logos flag separates a refresh from a first download. Once it is set, each run gets the
    // same nine stages; before that, only the parts whose flags are still unset are fetched, so an
    // interrupted first download goes on where it stopped.
    if (state.IsLogosDownloaded().valueOrDefault()) {
        for (TCDESyncStage st : {cdessConnect, cdessGetUser, cdessGetDefinitions, cdessGetPrograms, cdessGetFiles,
                                 cdessGetPhotos, cdessUpdateAreaItems, cdessGetLogos, cdessDisConnect})
            AddSyncStage(st);
    } else {
        // With no flag set this branch gives ten stages. If only files and logos are missing it
        // gives five: connect, files, download activities, logos, disconnect.
        AddSyncStage(cdessConnect);
        if (!state.IsUserLoaded().valueOrDefault())
            AddSyncStage(cdessGetUser);
        if (!state.IsClassMappingsLoaded())
            AddSyncStage(cdessGetDefinitions);
        if (!state.IsProgramsDownloaded())
            AddSyncStage(cdessGetPrograms);
        if (!state.IsAreaItemsDownloaded())
            AddSyncStage(cdessGetAreaItems);
        // The download activities are posted only in a run that also fetches files, and after
        // them.
        if (!state.IsFilesDownloaded()) {
            AddSyncStage(cdessGetFiles);
            AddSyncStage(cdessPostDownloadActivities);
        }
        if (!state.IsPhotosDownloaded())
            AddSyncStage(cdessGetPhotos);
        // Needs no test of its own, since this branch is taken only while the logos flag is unset.
        AddSyncStage(cdessGetLogos);
        AddSyncStage(cdessDisConnect);
    }
    syncThread->SetStages(m_stages);
    // A refused start leaves m_running false, so Connect is not blocked by it. The header lines
    // written above stay in the memo and in the log.
    if (!syncThread->Execute()) {
        ShowSyncInProgress(this);
        return;
    }
    // OnDone must not arrive inside Execute: SyncDone clears this flag, and setting it afterwards
    // would leave Connect disabled.
    m_running = true;
    UpdateConnectState();
}

// Line breaks are removed, not replaced, so "a\r\nb" becomes "ab". This keeps one event to one
// line, both in the memo and in the stored log, where SyncDone adds its own line ends.
void TFormOptions::AddLine(const QString& text)
{
    QString line = text;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    memStatus->appendPlainText(line);
    m_logLines.append(line);
}

// Writes two lines, the step count and the stage's start text. It reads the count from syncThread,
// which is assigned before any event can come.
void TFormOptions::SyncStageStart(TCDESyncThread*, TCDESyncStage, TCDESyncStage currentStage, bool)
{
    AddLine(QStringLiteral("Processing step %1 of %2")
                .arg(syncThread->CurrentStageIndex())
                .arg(syncThread->StagesCount()));
    AddLine(textOrEmpty(textsOf(currentStage).start));
}

void TFormOptions::SyncStageEnd(TCDESyncThread*, TCDESyncStage, TCDESyncStage currentStage, bool succeeded)
{
    if (succeeded)
        AddLine(textOrEmpty(textsOf(currentStage).end));
    else
        AddLine(QStringLiteral("Failed: ") + syncThread->errorString);
}

void TFormOptions::SyncStageProgress(TCDESyncThread*, TCDESyncStage currentStage, const QString& amessage, bool)
{
    const char* prefix = textsOf(currentStage).progressPrefix;
    AddLine(prefix ? QString::fromLatin1(prefix) + amessage : QString());
}

// Works in a fixed order: read the flags, store the run, mark the first sync as done if all parts
// are there, then bring the dialog back to rest. The last part has to run even if the database
// work throws, so the exception is kept and raised again at the end.
void TFormOptions::SyncDone(TCDESyncThread*)
{
    std::exception_ptr failure;
    // Tells an incomplete sync from flags that could not be read. In the second case the failure
    // text would name a missing part without any grounds.
    bool flagsRead = false;
    bool firstSyncDone = false;
    // Cleared first, so that an exception before the new flags are read does not leave those of
    // the previous run.
    m_doneFlags = {};
    try {
        // Empties the object manager before the reload, so that the flags come from the database
        // and not from objects loaded before the run. Entity pointers from before this call must
        // not be used afterwards.
        GlobalLocalDatabase->ClearObjectManager();
        TCOSettings* s = reloadedSettings();
        GlobalApplication->Startup()->CheckAnchorObject();
        TCOSyncState* state = s->SyncState();
        if (state) {
            m_doneFlags = {state->IsClassMappingsLoaded(), state->IsAreaItemsDownloaded(),
                           state->IsProgramsDownloaded(), state->IsFilesDownloaded(), state->IsPhotosDownloaded()};
            firstSyncDone = state->IsFirstSyncDone();
        }
        // Set before anything is saved, so a later write error does not suppress the report of an
        // incomplete sync.
        flagsRead = true;
        TCorvaneObjectManager* om = GlobalLocalDatabase->ObjectManager();
        // Set for failed runs too: it records the last attempt, not the last success.
        s->SetLastSync(rtl::Now());
        om->saveOrUpdate(s);
        // The event lines of every run so far; the failure reports are
        // not part of it.
        QString log;
        for (const QString& line : m_logLines)
            log += line + QStringLiteral("\r\n");
        s->SetLastSyncLog(log);
        // Flushed before the first-sync step, so that time and log are already written if that
        // step throws.
        om->flush();
        const DoneFlags& f = m_doneFlags;
        // All five parts must be present. If only the photos are missing, the mark is not set here
        // and the mappings below are not initialised.
        if (state && f.classMappings && f.areaItems && f.programs && f.files && f.photos) {
            state->SetIsFirstSyncDone(true);
            om->saveOrUpdate(s);
            om->flush();
            firstSyncDone = true;
            GlobalValueListClassMappings().Initialize(*om);
            GlobalAreaItemClassMappings().Initialize(*om);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Two memo lines, also when the run's record could not be written.
    if (flagsRead && !firstSyncDone)
        memStatus->appendPlainText(SyncFailureText() + QStringLiteral("\nTry again or contact support."));
    // Has to be cleared before UpdateConnectState, which reads it through SyncRunning and would
    // otherwise keep Connect disabled.
    m_running = false;
    UpdateConnectState();
    // Return goes on to Done now, not to another run.
    btnDone->setDefault(true);
    // The entities the import window listed were dropped with the manager.
    if (auto* import = dynamic_cast<TFormImportFromDatabase*>(FormImportFromDatabase))
        ide::Guarded(import, [import] { import->RefillFiles(); });
    // Raised only now, when the button state and the import window have been dealt with, so that a
    // database error cannot leave the dialog stuck in its running state.
    if (failure)
        ide::Guarded(this, [&failure] { std::rethrow_exception(failure); });
}

// Names only the first gap in a fixed order, with the connection before the flags. If catalogs and
// photos are both missing, the result is "Failed: Catalogs not loaded".
QString TFormOptions::SyncFailureText() const
{
    QString reason;
    if (!syncThread || !syncThread->isConnected)
        reason = QStringLiteral("No Connection ") + (syncThread ? syncThread->errorString : QString());
    else if (!m_doneFlags.classMappings)
        reason = QStringLiteral("Class Mappings not loaded");
    else if (!m_doneFlags.areaItems)
        reason = QStringLiteral("Catalogs not loaded");
    else if (!m_doneFlags.programs)
        reason = QStringLiteral("Programs not loaded");
    else if (!m_doneFlags.files)
        reason = QStringLiteral("Files not loaded");
    else if (!m_doneFlags.photos)
        reason = QStringLiteral("Photos not loaded");
    return QStringLiteral("Failed: ") + reason;
}
