#pragma once
// The options dialog: the portal login of the settings row and the only
// place that starts a synchronisation. Connect stores the login, picks the
// stages from the stored sync state and starts an engine; its events write
// one memo line each; the done handler records the run in the settings row.
#include "ide/tool_windows.h"
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TCDESyncThread;
enum TCDESyncStage : uint8_t;

// The message of an action refused while a synchronisation runs.
QString SyncInProgressText();
// Shows a message box with that text over parent.
void ShowSyncInProgress(QWidget* parent);

class TFormOptions : public QDialog, public IOptionsWindow {
public:
    explicit TFormOptions(QWidget* parent = nullptr);
    // Ends a run still in progress (its engine aborts and joins).
    ~TFormOptions() override;

    QWidget* widget() override { return this; }
    int ShowModal() override;
    bool SyncRunning() const override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* btnDone = nullptr;
    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPassword = nullptr;
    QLineEdit* edtURL = nullptr;
    QPushButton* btnConnect = nullptr;
    QPlainTextEdit* memStatus = nullptr;
    QLabel* Label1 = nullptr;

    // The engine of the most recent Connect (null before the first).
    TCDESyncThread* SyncEngine() const { return syncThread.get(); }

    void FormCreate();
    void btnConnectClick();
    void btnDoneClick();
    void StartSync();
    void AddSyncStage(TCDESyncStage stage);
    void SyncStageStart(TCDESyncThread* sender, TCDESyncStage lastStage, TCDESyncStage currentStage, bool succeeded);
    void SyncStageEnd(TCDESyncThread* sender, TCDESyncStage lastStage, TCDESyncStage currentStage, bool succeeded);
    void SyncStageProgress(TCDESyncThread* sender, TCDESyncStage currentStage, const QString& amessage,
                           bool succeeded);
    void SyncDone(TCDESyncThread* sender);
    QString SyncFailureText() const;

    // Connect is enabled unless a run is in progress or a script runs.
    void UpdateConnectState();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddLine(const QString& text);

    std::unique_ptr<TCDESyncThread> syncThread;
    std::vector<TCDESyncStage> m_stages;
    // The lines the events and run headers added, which the done handler
    // stores as the sync log.
    QStringList m_logLines;
    bool m_running = false;
    // The flags of the reloaded sync state, read by SyncFailureText.
    struct DoneFlags {
        bool classMappings = false, areaItems = false, programs = false, files = false, photos = false;
    } m_doneFlags;
};
