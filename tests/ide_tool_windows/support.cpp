#include "support.h"
#include "common/temporary_home.h"
#include "editor/view/scripteditor.h"
#include "engine/scripter.h"
#include "libraries/default_libraries.h"
#include "platform/rtl/formatsettings.h"
#include "project/project.h"
#include "engine/forms/script_form.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// One application for every test, in a home folder of its own so the data
// folder starts empty; the en-US locale and format settings.
class Application : public ::testing::Environment {
public:
    // QApplication keeps references to argc and argv, so they are members that outlive app.
    int argc = 1;
    char name[16] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QTemporaryDir> home;
    void SetUp() override
    {
        home = UseTemporaryHome();
        app = std::make_unique<QApplication>(argc, argv);
        InitScriptEngine();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        rtl::pinForTests();
        RegisterDefaultLibraries();
    }
    void TearDown() override
    {
        // The application goes first, while its home folder still exists; destroying the
        // QTemporaryDir removes the folder.
        app.reset();
        home.reset();
    }
};

const auto* const application = ::testing::AddGlobalTestEnvironment(new Application);

} // namespace

namespace tooltest {

StandInMainWindow::StandInMainWindow()
    : m_window(std::make_unique<QWidget>()), m_scripter(std::make_unique<TatScripter>()),
      m_project(std::make_unique<TProject>())
{
    // The window owns the editor as its Qt parent, hence the raw pointer.
    m_editor = new ScriptEditor(m_window.get());
    (new QVBoxLayout(m_window.get()))->addWidget(m_editor);
    FormMain = this;
}

StandInMainWindow::~StandInMainWindow()
{
    // Cleared without restoring an earlier value, so two instances must not overlap.
    FormMain = nullptr;
}

QWidget* StandInMainWindow::widget()
{
    return m_window.get();
}

void StandInMainWindow::PutScript(const QString& script)
{
    putScripts << script;
    m_editor->Memo().SetText(script);
    // Only CRLF separates lines: "a\r\nb" becomes two, "a\nb" stays one.
    m_scripter->SetSourceCode(script.split(QStringLiteral("\r\n")));
}

void AnswerNextMessageBox(int button, QString* text)
{
    // Call this before the action that opens the box: the queued shot runs inside the box's own
    // modal event loop. The text target must still exist then, and button must be one the box has.
    QTimer::singleShot(0, [button, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (text)
            *text = box ? box->text() : QStringLiteral("(none)");
        if (box)
            box->button(static_cast<QMessageBox::StandardButton>(button))->click();
    });
}

void ChooseInCombo(QComboBox* box, const QString& text)
{
    const int target = box->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    // Home selects entry 0, so target 2 takes two Downs. The count bound ends the loop if Down
    // stops advancing.
    for (int i = 0; i < box->count() && box->currentIndex() < target; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentText(), text);
}

void TypeInto(QWidget* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void ClickIndex(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    // visualRect is in viewport coordinates, so the index has to be scrolled into view first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void ClickTreeNode(QTreeWidget* tree, QTreeWidgetItem* node)
{
    ASSERT_TRUE(node);
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

void ClickGridKey(QTableWidget* grid, const QString& key)
{
    // The search covers every column, so a value equal to the key is skipped below.
    const QList<QTableWidgetItem*> found = grid->findItems(key, Qt::MatchExactly);
    for (QTableWidgetItem* cell : found)
        if (cell->column() == 0) {
            ClickIndex(grid, grid->model()->index(cell->row(), 0));
            return;
        }
    FAIL() << "no row " << key.toStdString();
}

QMap<QString, QString> GridRows(const QTableWidget* grid)
{
    // Sorted by key; for duplicate keys the last row wins. Both cells must hold items.
    QMap<QString, QString> rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        rows.insert(grid->item(r, 0)->text(), grid->item(r, 1)->text());
    return rows;
}

QStringList GridKeys(const QTableWidget* grid)
{
    QStringList keys;
    for (int r = 0; r < grid->rowCount(); ++r)
        keys << (grid->item(r, 0) ? grid->item(r, 0)->text() : QString());
    return keys;
}

QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void SetClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace tooltest
