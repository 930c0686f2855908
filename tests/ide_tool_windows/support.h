#pragma once
// The tool windows' tests: one application with a fresh home folder, a
// stand-in main window with a real editor and scripter, and the user's
// moves on the real widgets.
#include "common/qstring_print.h"
#include "ide/tool_windows.h"
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class QComboBox;
class QAbstractItemView;
class QModelIndex;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDataAccessor;
class TDataAccessorUtilities;

namespace tooltest {

// The main window as the tool windows reach it (installed as FormMain
// while it lives).
class StandInMainWindow : public IMainWindow {
public:
    StandInMainWindow();
    ~StandInMainWindow() override;
    QWidget* widget() override;
    TProject* currentProject() const override { return m_project.get(); }
    ScriptEditor* scriptEditor() const override { return m_editor; }
    TatScripter* scripter() const override { return m_scripter.get(); }
    bool LoadProject(const QString&) override { return false; }
    bool OfferToSaveChanges() override { return true; }
    bool OpenProjectFile(const QString&) override { return false; }
    void FillClassMappings() override {}
    void FillDebugProperties() override { ++fillDebugPropertiesCalls; }
    bool ScriptRunning() const override { return false; }
    void PutScript(const QString& script) override;

    int fillDebugPropertiesCalls = 0;
    QStringList putScripts;

private:
    std::unique_ptr<QWidget> m_window;
    ScriptEditor* m_editor;
    std::unique_ptr<TatScripter> m_scripter;
    std::unique_ptr<TProject> m_project;
};

// Answers the next message box with button (a QMessageBox::StandardButton)
// and keeps its text; "(none)" when no message box was open.
void AnswerNextMessageBox(int button, QString* text = nullptr);

// Chooses an entry of a combo box with the keyboard, as a user does.
void ChooseInCombo(QComboBox* box, const QString& text);
// Replaces the text of an edit by typing.
void TypeInto(QWidget* edit, const QString& text);
void ClickIndex(QAbstractItemView* view, const QModelIndex& index);
void ClickTreeNode(QTreeWidget* tree, QTreeWidgetItem* node);
// Clicks the row of a name-value grid whose first column is key.
void ClickGridKey(QTableWidget* grid, const QString& key);
// The rows of a name-value grid, key to value.
QMap<QString, QString> GridRows(const QTableWidget* grid);
QStringList GridKeys(const QTableWidget* grid);
QString ClipboardText();
void SetClipboardText(const QString& text);

} // namespace tooltest
