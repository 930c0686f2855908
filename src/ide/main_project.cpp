// The main window's project files, its configuration file ("configuration.json"
// with the placement of its windows and the last project) and its closing.
#include "ide/main_window.h"

#include "domain/case_helpers.h"
#include "editor/view/scripteditor.h"
#include "engine/scripter.h"
#include "ide/tool_window_support.h"
#include "platform/rtl/exceptions.h"
#include "project/configuration.h"
#include "project/project.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <utility>

namespace {

const QString kProjectFilter = QStringLiteral("VORN IDE Project (*.vornproj)");

TRect rectOf(const QWidget* w)
{
    const QRect g = w->geometry();
    TRect r;
    r.Left = g.x();
    r.Top = g.y();
    r.Right = g.x() + g.width();
    r.Bottom = g.y() + g.height();
    return r;
}

// A stored rectangle is applied only when it is larger than 64 pixels each
// way (and no larger than a window can be; the corners come from a file).
void ApplyStoredBounds(QWidget* w, const TRect& r)
{
    if (!w)
        return;
    const qint64 width = qint64(r.Right) - r.Left;
    const qint64 height = qint64(r.Bottom) - r.Top;
    if (width > 64 && height > 64 && width <= QWIDGETSIZE_MAX && height <= QWIDGETSIZE_MAX)
        w->setGeometry(r.Left, r.Top, int(width), int(height));
}

template<class W>
QWidget* widgetOf(W* window)
{
    return window ? window->widget() : nullptr;
}

} // namespace

// --------------------------------------------------------------------------- loading

bool TFormMain::LoadProject(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    // Unsaved work is offered for saving first, as closing does.
    if (!askSaveQuestion())
        return false;
    return OpenProjectFile(fileName);
}

bool TFormMain::OfferToSaveChanges() { return askSaveQuestion(); }

bool TFormMain::OpenProjectFile(const QString& fileName)
{
    bool loaded = false;
    guarded([&] {
        try {
            loaded = loadProjectFile(fileName);
        } catch (Exception& e) {
            // The reader's texts name no file: a first line says which
            // (file errors name it already).
            if (!e.inheritsFrom("EInOutError"))
                e.setMessage(QStringLiteral("Cannot load the project file \"%1\".\n%2")
                                 .arg(QDir::toNativeSeparators(fileName), e.message()));
            throw;
        }
    });
    return loaded;
}

bool TFormMain::loadProjectFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    // A file that fails to load raises here and leaves the project as it was.
    // A file that holds no project gives a new, empty one: the previous
    // project's texts, options and script must not be saved into it.
    if (!m_project->LoadFromDiskFile(fileName))
        m_project->ClearTextsFlagsAndScript();
    // A paused run must not go on over another project's data.
    if (ScriptRunning())
        atScripter1->Halt();
    if (FormProjectView)
        FormProjectView->ProjectReplaced();
    m_configuration->lastProjectPath = fileName;
    rememberProjectFile();
    // The editor shows the loaded project's script, also an empty one: the
    // previous project's text must not be saved into this project later.
    ScrMemo1->Memo().SetText(m_project->currentScript);
    ScrMemo1->Memo().SetModified(false);
    ScrMemo1->Refresh();
    FModified = true;
    FLastModifiedAnswer = 0;
    setScripterSource(ScrMemo1->Memo().Lines().ToStringList());
    updateCaption();
    FillClassMappings();
    FillDebugProperties();
    return true;
}

void TFormMain::updateCaption()
{
    setWindowTitle(QStringLiteral("VORN IDE - %1 (%2)").arg(m_project->clientCompanyName, m_project->fileName));
}

void TFormMain::acFileLoadProjectExecute()
{
    QFileDialog dlg(this, QStringLiteral("Load VORN IDE Project"), casehelpers::GetProjectsFolder(), kProjectFilter);
    dlg.setObjectName(QStringLiteral("odLoadProject"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("vornproj"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        LoadProject(dlg.selectedFiles().first());
}

void TFormMain::acFileImportFromDatabaseExecute()
{
    if (FormImportFromDatabase)
        FormImportFromDatabase->Present();
}

// --------------------------------------------------------------------------- saving

void TFormMain::takeOpenCellEdits()
{
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        const QModelIndex index = view->currentIndex();
        QWidget* cellEditor = index.isValid() ? view->indexWidget(index) : nullptr;
        // The window opens no persistent editors: an editor is an edit.
        if (!cellEditor)
            continue;
        QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
        emit delegate->commitData(cellEditor);
        emit delegate->closeEditor(cellEditor, QAbstractItemDelegate::NoHint);
    }
}

bool TFormMain::saveProjectTo(const QString& fileName)
{
    takeOpenCellEdits();
    m_project->currentScript = editorText();
    // Raises when the file cannot be written; the old file stays.
    m_project->SaveToDiskFile(fileName);
    ScrMemo1->Memo().SetModified(false);
    if (fileName == m_project->fileName)
        rememberProjectFile();
    return true;
}

void TFormMain::rememberProjectFile()
{
    const QFileInfo file(m_project->fileName);
    m_projectOnDisk.file = m_project->fileName;
    m_projectOnDisk.known = !m_project->fileName.isEmpty() && file.exists();
    m_projectOnDisk.modified = file.lastModified();
    m_projectOnDisk.size = file.size();
}

bool TFormMain::projectFileChangedOnDisk() const
{
    if (!m_projectOnDisk.known || m_projectOnDisk.file != m_project->fileName)
        return false;
    const QFileInfo file(m_projectOnDisk.file);
    return file.exists()
           && (file.lastModified() != m_projectOnDisk.modified || file.size() != m_projectOnDisk.size);
}

void TFormMain::checkProjectFileOnDisk()
{
    // Not while a run goes on (it would end it) nor inside the question.
    if (m_checkingProjectFile || ScriptRunning() || !m_projectOnDisk.known
        || m_projectOnDisk.file != m_project->fileName)
        return;
    m_checkingProjectFile = true;
    const QString name = QDir::toNativeSeparators(m_projectOnDisk.file);
    if (!QFileInfo::exists(m_projectOnDisk.file)) {
        // Said once. The project now lives only in this window, so closing
        // or loading another offers to save it.
        m_projectOnDisk.known = false;
        m_project->isChanged = true;
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("The project file\n%1\nwas deleted or moved by another program.\n"
                                            "Save the project to keep it.")
                                 .arg(name));
    }
    else if (projectFileChangedOnDisk()) {
        // Asked once for each change; No keeps this window's project.
        rememberProjectFile();
        takeOpenCellEdits();
        const bool unsaved = m_project->isChanged || ScrMemo1->Memo().Modified();
        QString text = QStringLiteral("The project file\n%1\nwas changed by another program.\n").arg(name);
        text += unsaved ? QStringLiteral("Load it again and lose the unsaved changes made here?")
                        : QStringLiteral("Do you want to load it again?");
        const auto answer = QMessageBox::question(this, QStringLiteral("Confirm"), text,
                                                  QMessageBox::Yes | QMessageBox::No,
                                                  unsaved ? QMessageBox::No : QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            OpenProjectFile(m_projectOnDisk.file);
    }
    m_checkingProjectFile = false;
}

bool TFormMain::mayOverwriteProjectFile()
{
    if (!projectFileChangedOnDisk())
        return true;
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Confirm"),
        QStringLiteral("The project file\n%1\nwas changed by another program since it was loaded or saved here.\n"
                       "Do you want to overwrite it?")
            .arg(QDir::toNativeSeparators(m_project->fileName)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void TFormMain::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        // Left for another program (no window of this one takes over), not
        // for a dialog or tool window of this program.
        m_wentToAnotherProgram = !QApplication::activeWindow();
        return;
    }
    if (!std::exchange(m_wentToAnotherProgram, false))
        return;
    // After the activation is through: the question is a window of its own.
    QTimer::singleShot(0, this, [this] { guarded([this] { checkProjectFileOnDisk(); }); });
}

bool TFormMain::acSaveExecute()
{
    takeOpenCellEdits();
    if (!m_project->fileName.isEmpty() && QFileInfo::exists(m_project->fileName)) {
        // A project file is written only when something in it changed:
        // saving an unchanged project leaves its file as it is (a file
        // written elsewhere keeps its own spelling of the same content).
        if (!m_project->isChanged && !ScrMemo1->Memo().Modified() && editorText() == m_project->currentScript)
            return true;
        if (!mayOverwriteProjectFile())
            return false;
        return saveProjectTo(m_project->fileName);
    }
    if (!m_project->fileName.isEmpty())
        QMessageBox::information(this, QStringLiteral("Information"),
                                 QStringLiteral("The project file\n%1\nno longer exists.\n"
                                                "Choose where to save the project.")
                                     .arg(QDir::toNativeSeparators(m_project->fileName)));
    return acFileSaveAsExecute();
}

bool TFormMain::acFileSaveAsExecute()
{
    QFileDialog dlg(this, QStringLiteral("Save Project"), casehelpers::GetProjectsFolder(), kProjectFilter);
    dlg.setObjectName(QStringLiteral("sdSaveProject"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(QStringLiteral("vornproj"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    const QString fileName = dlg.selectedFiles().first();
    saveProjectTo(fileName);
    // The new file is the project's file from now on.
    m_project->fileName = fileName;
    m_configuration->lastProjectPath = fileName;
    rememberProjectFile();
    updateCaption();
    return true;
}

bool TFormMain::askSaveQuestion()
{
    takeOpenCellEdits();
    if (!m_project->isChanged && !ScrMemo1->Memo().Modified())
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QStringLiteral("The project has unsaved changes.\nDo you want to save them now?"),
                    QMessageBox::Yes | QMessageBox::Cancel | QMessageBox::Ignore, this);
    box.setDefaultButton(QMessageBox::Yes);
    // Yes and Cancel have their keys (Alt+Y, Escape); Ignore gets Alt+I.
    box.button(QMessageBox::Ignore)->setText(QStringLiteral("&Ignore"));
    const int answer = box.exec();
    if (answer == QMessageBox::Ignore)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    bool saved = false;
    guarded([&] {
        if (m_project->fileName.isEmpty())
            saved = acFileSaveAsExecute();
        else
            saved = mayOverwriteProjectFile() && saveProjectTo(m_project->fileName);
    });
    return saved;
}

// --------------------------------------------------------------------------- placement

void TFormMain::RestoreWindowPlacement()
{
    const TConfiguration& c = *m_configuration;
    ApplyStoredBounds(this, c.posMain);
    setToolBoxWidth(c.toolBoxWidth);
    ApplyStoredBounds(widgetOf(formClassMapping), c.posClassMapping);
    ApplyStoredBounds(widgetOf(FormProjectView), c.posProjectView);
    ApplyStoredBounds(widgetOf(FormSelectItem), c.posSelectItem);
    ApplyStoredBounds(widgetOf(formValueList), c.posValueList);
    ApplyStoredBounds(widgetOf(FormViewExpressions), c.posViewExpressions);
    ApplyStoredBounds(widgetOf(FormOptions), c.posOptions);
    // A window shown again stays reachable when the screen is smaller now.
    auto showIf = [](QWidget* w, bool visible) {
        if (!w)
            return;
        if (visible) {
            ide::PlaceFirstTime(w);
            ide::KeepAboveMainWindow(w);
        }
        w->setVisible(visible);
        if (visible)
            ide::FitToScreen(w);
    };
    showIf(widgetOf(formClassMapping), c.visibleClassMapping);
    showIf(widgetOf(FormProjectView), c.visibleProjectView);
    showIf(widgetOf(FormSelectItem), c.visibleSelectItem);
    showIf(widgetOf(formValueList), c.visibleValueList);
    showIf(widgetOf(FormViewExpressions), c.visibleViewExpressions);
}

void TFormMain::SaveWindowPlacement()
{
    TConfiguration& c = *m_configuration;
    c.posMain = rectOf(this);
    c.toolBoxWidth = toolBoxWidth();
    auto store = [](QWidget* w, TRect& pos, bool* visible) {
        if (!w)
            return;
        // A window that was never placed (never shown, no place restored)
        // has no place to keep: an empty rectangle leaves it its first
        // place at the next start, not the screen's corner.
        const bool placed = w->isVisible() || w->testAttribute(Qt::WA_Moved);
        pos = placed ? rectOf(w) : TRect{};
        if (visible)
            *visible = w->isVisible();
    };
    store(widgetOf(formClassMapping), c.posClassMapping, &c.visibleClassMapping);
    store(widgetOf(FormProjectView), c.posProjectView, &c.visibleProjectView);
    store(widgetOf(FormSelectItem), c.posSelectItem, &c.visibleSelectItem);
    store(widgetOf(formValueList), c.posValueList, &c.visibleValueList);
    store(widgetOf(FormViewExpressions), c.posViewExpressions, &c.visibleViewExpressions);
    store(widgetOf(FormOptions), c.posOptions, nullptr);
    c.SaveToFile(casehelpers::GetConfigurationFilePath());
}

// --------------------------------------------------------------------------- closing

void TFormMain::closeEvent(QCloseEvent* e)
{
    bool allowed = false;
    guarded([&] {
        // Unsaved work first.
        if (!askSaveQuestion())
            return;
        // The placement is not the user's work: a configuration file that
        // cannot be written is said, and the window closes all the same.
        guarded([this] { SaveWindowPlacement(); });
        if (ScriptRunning()) {
            const auto answer = QMessageBox::question(
                this, QStringLiteral("Confirm"), QStringLiteral("Script debug session in progress. Terminate?"),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
            if (answer != QMessageBox::Yes)
                return;
        }
        atScripter1->Halt();
        allowed = true;
    });
    if (!allowed) {
        e->ignore();
        return;
    }
    e->accept();
    // The tool windows go with the main window; the program ends.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->hide();
    QCoreApplication::quit();
}

void TFormMain::EndOnSystemRequest()
{
    atScripter1->Halt();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->hide();
    // Every loop ends, a modal one's too, without the windows' close
    // events (which would ask about unsaved work).
    QCoreApplication::exit(0);
}

// --------------------------------------------------------------------------- project events

void TFormMain::ProjectLog(const QString& text) { LogLine(text); }

void TFormMain::ProjectDataChanged(const QString& key, const Variant& value)
{
    QString text;
    try {
        text = value.toString();
    } catch (const Exception&) {
        return;
    }
    QTableWidget* grid = vleDebugProperties;
    m_gridUpdating = true;
    int row = 0;
    while (row < grid->rowCount() && grid->item(row, 0)->text() != key)
        ++row;
    if (row == grid->rowCount()) {
        grid->insertRow(row);
        auto* k = new QTableWidgetItem(key);
        k->setFlags(k->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, 0, k);
        grid->setItem(row, 1, new QTableWidgetItem());
    }
    grid->item(row, 1)->setText(text);
    m_gridUpdating = false;
}
