/*
 * Lets the user pick a file from the local database and save it as a project on disk. Present()
 * refills the list, a selection goes to lbFilesClick(), which shows the details and enables the
 * button, and btnImportFileClick() converts, saves and opens the project. The rows of lbFiles and
 * the entries of files share their indexes, and SelectedFile() turns one into the other. Filling
 * the list and fetching a selected file are both refused while a synchronisation runs.
 */
#include "ide/import_window.h"
#include "domain/case_helpers.h"
#include "domain/entities.h"
#include "ide/options_dialog.h"
#include "ide/tool_window_support.h"
#include "project/project.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// False as well when there is no options dialog.
bool syncRunning() { return FormOptions && FormOptions->SyncRunning(); }

} // namespace

TFormImportFromDatabase::TFormImportFromDatabase(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Import from Database"));
    resize(545, 546);

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Files in Database:"), this);
    layout->addWidget(Label1);
    lbFiles = new QListWidget(this);
    lbFiles->setFixedHeight(164);
    layout->addWidget(lbFiles);
    Label2 = new QLabel(QStringLiteral("Details:"), this);
    layout->addWidget(Label2);
    // The memos pass Tab on to the next control: the comment and the
    // button are reached by keyboard.
    memDetails = new QPlainTextEdit(this);
    memDetails->setTabChangesFocus(true);
    layout->addWidget(memDetails, 1);
    Label3 = new QLabel(QStringLiteral("User Comment:"), this);
    layout->addWidget(Label3);
    memComment = new QPlainTextEdit(this);
    memComment->setTabChangesFocus(true);
    memComment->setFixedHeight(89);
    layout->addWidget(memComment);
    btnImportFile = new QPushButton(QStringLiteral("Import Selected File"), this);
    // Stays disabled until lbFilesClick() has shown a file's details.
    btnImportFile->setEnabled(false);
    layout->addWidget(btnImportFile);

    sdProject = new QFileDialog(this, QStringLiteral("Save imported Project to VORN IDE directory"));
    sdProject->setAcceptMode(QFileDialog::AcceptSave);
    sdProject->setFileMode(QFileDialog::AnyFile);
    sdProject->setOption(QFileDialog::DontUseNativeDialog);
    sdProject->setDefaultSuffix(QStringLiteral("vornproj"));
    sdProject->setNameFilter(QStringLiteral("VORN IDE Project (*.vornproj)"));

    // The user's pick, by mouse or key: Qt makes the first row current (not
    // selected) when the list gets focus, which picks nothing.
    ide::ArrowsSelectTheCurrentEntry(lbFiles);
    connect(lbFiles, &QListWidget::itemSelectionChanged, this, ide::GuardedSlot(this, [this] { lbFilesClick(); }));
    connect(btnImportFile, &QPushButton::clicked, this, ide::GuardedSlot(this, [this] { btnImportFileClick(); }));
}

TFormImportFromDatabase::~TFormImportFromDatabase() = default;

void TFormImportFromDatabase::keyPressEvent(QKeyEvent* event)
{
    // A key its control leaves unused comes here, as it comes to a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormImportFromDatabase::RefillFiles()
{
    files.clear();
    {
        // Clearing a list with a selected row could signal a selection change and run
        // lbFilesClick() in the middle of the refill.
        const QSignalBlocker quiet(lbFiles);
        lbFiles->clear();
    }
    // Without a database the list just stays empty.
    if (GlobalLocalDatabase)
        files = GlobalLocalDatabase->ObjectManager()->findAll<TIBF_File>();
    {
        const QSignalBlocker quiet(lbFiles);
        for (TIBF_File* f : files) {
            TIBF_ClientInfo* client = f->ClientInfo();
            // A file without client information still gets a row, with empty text; skipping it
            // would shift the rows after it against files.
            lbFiles->addItem(client ? client->Company() : QString());
        }
    }
    memDetails->setPlainText(QStringLiteral("Select a file from the list above"));
    btnImportFile->setEnabled(false);
}

void TFormImportFromDatabase::Present()
{
    ide::Guarded(this, [this] {
        // The synchronisation's worker uses the database's object manager.
        if (syncRunning()) {
            // The message is shown over this window if it is visible or there is no main window,
            // otherwise over the main window.
            ShowSyncInProgress(isVisible() || !FormMain ? this : FormMain->widget());
            return;
        }
        RefillFiles();
        ide::ShowToolWindow(this);
    });
}

TIBF_File* TFormImportFromDatabase::SelectedFile()
{
    // No selection gives -1 and so null, ahead of the synchronisation check, so no message appears
    // when nothing is picked.
    const QList<QListWidgetItem*> picked = lbFiles->selectedItems();
    const int row = picked.isEmpty() ? -1 : lbFiles->row(picked.constFirst());
    if (row < 0 || row >= int(files.size()))
        return nullptr;
    // Checked again here, since a synchronisation may have begun after the list was filled.
    if (syncRunning()) {
        ShowSyncInProgress(this);
        return nullptr;
    }
    return files[size_t(row)];
}

void TFormImportFromDatabase::lbFilesClick()
{
    TIBF_File* f = SelectedFile();
    if (!f)
        return;
    TIBF_ClientInfo* client = f->ClientInfo();
    TIBF_BuildingInfo* building = f->BuildingInfo();
    TIBF_Program* program = f->Program();
    // Totals the items over all areas: two areas with 3 and 4 items give 7.
    int items = 0;
    TList<TIBF_Area>* areas = f->Areas();
    for (int i = 0; i < areas->Count(); ++i)
        items += areas->Items(i)->AreaItems()->Count();
    memDetails->clear();
    memDetails->appendPlainText(QStringLiteral("Company: %1").arg(client ? client->Company() : QString()));
    memDetails->appendPlainText(
        QStringLiteral("Building Type: %1").arg(building ? building->BuildingType() : QString()));
    memDetails->appendPlainText(
        QStringLiteral("Facility Label: %1").arg(building ? building->FacilityLabel() : QString()));
    memDetails->appendPlainText(QStringLiteral("Program: %1").arg(program ? program->Title() : QString()));
    memDetails->appendPlainText(QStringLiteral("Areas: %1").arg(areas->Count()));
    memDetails->appendPlainText(QStringLiteral("Existing Items: %1").arg(items));
    btnImportFile->setEnabled(true);
}

void TFormImportFromDatabase::btnImportFileClick()
{
    TIBF_File* f = SelectedFile();
    if (!f)
        return;
    // A working object, filled before the dialog opens and released below whether or not it was
    // saved.
    auto project = std::make_unique<TProject>();
    project->ImportFromFile(f, memComment->toPlainText());
    sdProject->setDirectory(casehelpers::GetProjectsFolder());
    // The dialog offers the name chosen last.
    if (!m_lastFileName.isEmpty())
        sdProject->selectFile(QFileInfo(m_lastFileName).fileName());
    // Set only once SaveToDiskFile() has returned, so a cancelled dialog or a refused offer opens
    // nothing.
    QString saved;
    if (sdProject->exec() == QDialog::Accepted && !sdProject->selectedFiles().isEmpty()) {
        const QString name = sdProject->selectedFiles().constFirst();
        // Remembered even if the offer below is then cancelled, so the next import suggests this
        // name.
        m_lastFileName = name;
        // The open project's unsaved work is offered for saving before the
        // file is written: saved after it, it could go over the imported
        // project (the same file). Cancel writes nothing.
        if (!FormMain || FormMain->OfferToSaveChanges()) {
            project->SaveToDiskFile(name);
            saved = name;
        }
    }
    // The imported object is released before the main window opens the saved file by its name.
    project.reset();
    if (!FormMain)
        return;
    if (!saved.isEmpty())
        FormMain->OpenProjectFile(saved);
    // Runs after a cancelled import too.
    FormMain->FillClassMappings();
}
