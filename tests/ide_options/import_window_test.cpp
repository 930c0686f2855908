// The import window on a database of its own: the list, the details, the
// import into a project file that the main window opens.
#include "common/event_wait.h"
#include "common/qstring_print.h"
#include "domain/case_helpers.h"
#include "domain/entities.h"
#include "ide/import_window.h"
#include "ide/options_dialog.h"
#include "ide_support.h"
#include "platform/orm/connection.h"
#include "platform/orm/mapping.h"
#include "project/project.h"
#include "sync/application.h"
#include "sync/local_database.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three audit files: two of Acme (the first with areas of 2, 0 and 5
// items), one of Globex whose program row is gone.
void storeAuditFiles()
{
    TCorvaneObjectManager& om = *GlobalLocalDatabase->ObjectManager();
    auto* program = new TIBF_Program();
    program->SetTitle(QStringLiteral("Weatherization 2026"));
    om.save(program);
    auto* gone = new TIBF_Program();
    gone->SetTitle(QStringLiteral("Withdrawn"));
    om.save(gone);

    const auto file = [&](const char* company, const char* type, const char* label, TIBF_Program* prog) {
        auto* client = new TIBF_ClientInfo();
        client->SetCompany(QString::fromUtf8(company));
        om.save(client);
        auto* building = new TIBF_BuildingInfo();
        building->SetBuildingType(QString::fromUtf8(type));
        building->SetFacilityLabel(QString::fromUtf8(label));
        om.save(building);
        auto* f = new TIBF_File();
        f->SetClientInfo(client);
        f->SetBuildingInfo(building);
        f->SetProgram(prog);
        om.save(f);
        return f;
    };
    TIBF_File* first = file("Acme", "Office", "FL-1", program);
    for (int items : {2, 0, 5}) {
        auto* area = new TIBF_Area();
        area->SetName(QStringLiteral("Area with %1").arg(items));
        area->SetCompareID(QUuid::createUuid());
        area->SetFile(first);
        first->Areas()->Add(area);
        om.save(area);
        for (int i = 0; i < items; ++i) {
            auto* item = new TIBF_AreaItem();
            item->SetClassIdentifier(QStringLiteral("Lamp"));
            item->SetName(QStringLiteral("Lamp %1").arg(i));
            item->SetArea(area);
            area->AreaItems()->Add(item);
            om.save(item);
        }
    }
    file("Acme", "Warehouse", "FL-2", program);
    file("Globex", "School", "FL-3", gone);
    om.flush();
    const orm::EntityMap* map = orm::Mapping::instance().get(TIBF_Program::StaticClass());
    const QString goneId = orm::ObjectManager::idText(gone->ID);
    orm::Connection& c = GlobalLocalDatabase->Connection();
    c.setForeignKeys(false);
    c.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = '%3'")
               .arg(map->table, map->columns[size_t(map->idColumn)].name, goneId));
    c.setForeignKeys(true);
    GlobalLocalDatabase->ClearObjectManager();
}

class ImportWindow : public ::testing::Test {
protected:
    ImportWindow()
    {
        window = std::make_unique<TFormImportFromDatabase>(home.main.widget());
        FormImportFromDatabase = window.get();
    }
    ~ImportWindow() override
    {
        FormImportFromDatabase = nullptr;
        window.reset();
    }

    QStringList items() const
    {
        QStringList r;
        for (int i = 0; i < window->lbFiles->count(); ++i)
            r << window->lbFiles->item(i)->text();
        return r;
    }

    void clickFile(int row)
    {
        QListWidgetItem* item = window->lbFiles->item(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window->lbFiles->viewport(), Qt::LeftButton, {},
                          window->lbFiles->visualItemRect(item).center());
    }

    QStringList details() const { return LinesOf(window->memDetails->toPlainText()); }

    // Clicks Import; the save dialog is answered with name (cancelled
    // when empty).
    void importAs(const QString& name)
    {
        QString folder;
        answers.next<QFileDialog>([&](QFileDialog* d) {
            folder = d->directory().absolutePath();
            if (name.isEmpty()) {
                d->reject();
                return;
            }
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->clear();
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::mouseClick(window->btnImportFile, Qt::LeftButton);
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(folder, QDir(casehelpers::GetProjectsFolder()).absolutePath());
    }

    IdeHome home;
    std::unique_ptr<TFormImportFromDatabase> window;
    ModalAnswers answers;
};

} // namespace

TEST_F(ImportWindow, EmptyDatabase)
{
    window->Present();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Import from Database"));
    EXPECT_EQ(window->lbFiles->count(), 0);
    EXPECT_EQ(window->memDetails->toPlainText(), QStringLiteral("Select a file from the list above"));
    EXPECT_FALSE(window->btnImportFile->isEnabled());
    EXPECT_TRUE(window->memComment->toPlainText().isEmpty());
}

TEST_F(ImportWindow, ListsEveryFileAndShowsEachOnesDetails)
{
    storeAuditFiles();
    window->Present();
    EXPECT_EQ(items(), (QStringList{QStringLiteral("Acme"), QStringLiteral("Acme"), QStringLiteral("Globex")}));
    EXPECT_FALSE(window->btnImportFile->isEnabled());

    clickFile(0);
    EXPECT_EQ(details(), (QStringList{QStringLiteral("Company: Acme"), QStringLiteral("Building Type: Office"),
                                      QStringLiteral("Facility Label: FL-1"),
                                      QStringLiteral("Program: Weatherization 2026"), QStringLiteral("Areas: 3"),
                                      QStringLiteral("Existing Items: 7")}));
    EXPECT_TRUE(window->btnImportFile->isEnabled());
    clickFile(1);
    EXPECT_EQ(details(), (QStringList{QStringLiteral("Company: Acme"), QStringLiteral("Building Type: Warehouse"),
                                      QStringLiteral("Facility Label: FL-2"),
                                      QStringLiteral("Program: Weatherization 2026"), QStringLiteral("Areas: 0"),
                                      QStringLiteral("Existing Items: 0")}));
    // A program row that is gone shows an empty title.
    clickFile(2);
    EXPECT_EQ(details().value(3), QStringLiteral("Program: "));

    // Present starts over.
    window->Present();
    EXPECT_EQ(window->memDetails->toPlainText(), QStringLiteral("Select a file from the list above"));
    EXPECT_FALSE(window->btnImportFile->isEnabled());
}

// The window opens with nothing picked, even once the list has the focus
// (Qt then makes its first row current): the hint, the button disabled, a
// press on it does nothing. Only the user's pick, by key or mouse, shows a
// file and lets it be imported.
TEST_F(ImportWindow, OpensWithNothingPickedAndImportsOnlyAfterAPick)
{
    storeAuditFiles();
    window->Present();
    QApplication::setActiveWindow(window.get());
    window->lbFiles->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return window->lbFiles->hasFocus(); }, 10000));
    QCoreApplication::processEvents();
    const QString hint = QStringLiteral("Select a file from the list above");
    EXPECT_EQ(window->memDetails->toPlainText(), hint);
    // (An enabled button would open the save dialog, which nobody answers.)
    ASSERT_FALSE(window->btnImportFile->isEnabled());
    QTest::mouseClick(window->btnImportFile, Qt::LeftButton);
    QTest::keyClick(window->lbFiles, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(home.main.loadedFiles.isEmpty());
    EXPECT_EQ(home.main.fillClassMappingsCalls, 0);

    // A key picks the second file.
    QTest::keyClick(window->lbFiles, Qt::Key_Down);
    EXPECT_EQ(details().value(1), QStringLiteral("Building Type: Warehouse"));
    EXPECT_TRUE(window->btnImportFile->isEnabled());
    // A click picks the first, which is imported.
    clickFile(0);
    EXPECT_EQ(details().value(1), QStringLiteral("Building Type: Office"));
    importAs(QStringLiteral("picked"));
    EXPECT_EQ(home.main.loadedFiles,
              QStringList{QDir(casehelpers::GetProjectsFolder()).filePath(QStringLiteral("picked.vornproj"))});
    EXPECT_EQ(home.main.currentProject()->buildingType, QStringLiteral("Office"));
}

// Up on the first file, the row the focus comes to, picks it: an arrow that
// cannot move picks the row it stays on, as one that moves picks the row
// it moves to.
TEST_F(ImportWindow, UpOnTheFirstFilePicksIt)
{
    storeAuditFiles();
    window->Present();
    QApplication::setActiveWindow(window.get());
    window->lbFiles->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return window->lbFiles->hasFocus(); }, 10000));
    ASSERT_EQ(window->lbFiles->currentRow(), 0);
    ASSERT_FALSE(window->btnImportFile->isEnabled());
    QTest::keyClick(window->lbFiles, Qt::Key_Up);
    EXPECT_EQ(details().value(1), QStringLiteral("Building Type: Office"));
    EXPECT_TRUE(window->btnImportFile->isEnabled());
}

TEST_F(ImportWindow, ImportSavesAndTheMainWindowOpensTheProject)
{
    storeAuditFiles();
    window->Present();
    clickFile(0);
    QTest::keyClicks(window->memComment, QStringLiteral("first look"));
    importAs(QStringLiteral("acme"));

    const QString saved = QDir(casehelpers::GetProjectsFolder()).filePath(QStringLiteral("acme.vornproj"));
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(home.main.loadedFiles, QStringList{saved});
    EXPECT_EQ(home.main.window.windowTitle(), QStringLiteral("VORN IDE - acme.vornproj"));
    EXPECT_EQ(home.main.fillClassMappingsCalls, 1);
    TProject* p = home.main.currentProject();
    EXPECT_EQ(p->clientCompanyName, QStringLiteral("Acme"));
    EXPECT_EQ(p->buildingType, QStringLiteral("Office"));
    EXPECT_EQ(p->selectedProgramName, QStringLiteral("Weatherization 2026"));
    EXPECT_EQ(p->comment, QStringLiteral("first look"));
    EXPECT_EQ(p->areasData.size(), 3);
    // The window stays as it was.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->btnImportFile->isEnabled());
    EXPECT_EQ(window->lbFiles->currentRow(), 0);

    // A file whose program row is gone imports all the same.
    clickFile(2);
    importAs(QStringLiteral("globex"));
    EXPECT_EQ(home.main.loadedFiles.size(), 2);
    EXPECT_EQ(home.main.currentProject()->clientCompanyName, QStringLiteral("Globex"));
    EXPECT_TRUE(home.main.currentProject()->selectedProgramName.isEmpty());
}

TEST_F(ImportWindow, CancellingTheSaveDialogChangesNothing)
{
    storeAuditFiles();
    window->Present();
    clickFile(1);
    home.main.window.setWindowTitle(QStringLiteral("VORN IDE - before.vornproj"));
    TProject* before = home.main.currentProject();
    importAs(QString());
    EXPECT_TRUE(home.main.loadedFiles.isEmpty());
    EXPECT_EQ(home.main.currentProject(), before);
    EXPECT_EQ(home.main.window.windowTitle(), QStringLiteral("VORN IDE - before.vornproj"));
    EXPECT_TRUE(QDir(casehelpers::GetProjectsFolder()).entryList(QDir::Files).isEmpty());
}

// The pick taken back (Ctrl and a click on the picked file): Import does
// nothing, no save dialog, no project.
TEST_F(ImportWindow, AfterThePickIsTakenBackImportDoesNothing)
{
    storeAuditFiles();
    window->Present();
    clickFile(1);
    ASSERT_TRUE(window->btnImportFile->isEnabled());
    QListWidgetItem* picked = window->lbFiles->item(1);
    QTest::mouseClick(window->lbFiles->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      window->lbFiles->visualItemRect(picked).center());
    ASSERT_TRUE(window->lbFiles->selectedItems().isEmpty());
    bool saveDialog = false;
    answers.next<QFileDialog>([&](QFileDialog* d) {
        saveDialog = true;
        d->reject();
    });
    QTest::mouseClick(window->btnImportFile, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(saveDialog);
    EXPECT_TRUE(home.main.loadedFiles.isEmpty());
    EXPECT_EQ(home.main.fillClassMappingsCalls, 0);
}

// Escape closes the window as it closes the dialogs, wherever the focus is
// in it; the comment typed so far stays for the next showing.
TEST_F(ImportWindow, EscapeClosesTheWindow)
{
    storeAuditFiles();
    const struct {
        const char* what;
        QWidget* focus;
    } cases[] = {
        {"file list", window->lbFiles},
        {"details", window->memDetails},
        {"comment", window->memComment},
        {"import button", window->btnImportFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->Present();
        clickFile(0);
        ASSERT_TRUE(window->isVisible());
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        c.focus->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return c.focus->hasFocus(); }, 10000));
        if (c.focus == window->memComment)
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kept"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(window->memComment->toPlainText(), QStringLiteral("kept"));
    EXPECT_TRUE(home.main.loadedFiles.isEmpty());
}

// Memos that are not code editors pass Tab on to the next control (the
// import window's details and comment, the options dialog's log): the
// comment and the Import button are reached by keyboard.
TEST_F(ImportWindow, MemosPassTabOnToTheNextControl)
{
    // (Made first: it reads the settings row, which storing the audit files drops.)
    TFormOptions options(home.main.widget());
    storeAuditFiles();
    window->Present();
    clickFile(0);
    const struct {
        const char* what;
        QWidget* window;
        QPlainTextEdit* memo;
        QWidget* next;
    } cases[] = {
        {"details", window.get(), window->memDetails, window->memComment},
        {"comment", window.get(), window->memComment, window->btnImportFile},
        {"sync log", &options, options.memStatus, options.btnDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.window->show();
        c.window->activateWindow();
        QApplication::setActiveWindow(c.window);
        c.memo->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return c.memo->hasFocus(); }, 10000));
        const QString text = c.memo->toPlainText();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(c.memo->toPlainText(), text);
        EXPECT_EQ(QApplication::focusWidget(), c.next);
    }
    options.hide();
}
