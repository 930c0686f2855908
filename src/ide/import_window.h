#pragma once
// The import window: lists the audit files stored in the local database,
// shows a few details of the selected one and imports it into a new
// project file, which the main window then opens.
#include "ide/tool_windows.h"
#include <QString>
#include <QWidget>
#include <vector>

class QFileDialog;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TIBF_File;

class TFormImportFromDatabase : public QWidget, public IImportWindow {
public:
    explicit TFormImportFromDatabase(QWidget* parent = nullptr);
    ~TFormImportFromDatabase() override;

    QWidget* widget() override { return this; }
    // Refills the list and shows the window (refused while a
    // synchronisation runs).
    void Present() override;

    QLabel* Label1 = nullptr;
    QListWidget* lbFiles = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* memDetails = nullptr;
    QPushButton* btnImportFile = nullptr;
    QPlainTextEdit* memComment = nullptr;
    QLabel* Label3 = nullptr;
    QFileDialog* sdProject = nullptr;

    void lbFilesClick();
    void btnImportFileClick();
    // Steps of Present without showing: the list from the database, the
    // hint text, the import button disabled.
    void RefillFiles();

protected:
    // Escape closes the window, as it closes the dialogs.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The selected file; null when none is selected or a synchronisation
    // runs (refused with a message: its worker uses the entities' manager).
    TIBF_File* SelectedFile();

    // The audit files listed, in list order; they belong to the object
    // manager of the process-wide database.
    std::vector<TIBF_File*> files;
    QString m_lastFileName;
};
