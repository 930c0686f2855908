#pragma once
// The audit script info window: a sizeable top-level window whose web
// container shows the HTML an audit-step script left in the project, inside
// the page the audit application gives it (Bootstrap style sheet and the
// script libraries). Created once at start, shown non-modally.
//
// In main(), before the QApplication exists:
//     PrepareAuditScriptWebEngine();
// and once it exists:
//     FrmAuditScriptInfo = new TFrmAuditScriptInfo(nullptr);
#include "ide/tool_windows.h"
#include <QWidget>

class TCorvaneWebContainer;

// Registers the URL scheme the page is served under, gives the web engine's
// WebRTC no way to the network (AuditScriptWebEngineFlags, added to the
// user's QTWEBENGINE_CHROMIUM_FLAGS) and, when the program runs as root
// (where the web engine's sandbox cannot start), switches the sandbox off
// and logs one line saying so. Call once, before the QApplication is
// constructed; later calls do nothing.
void PrepareAuditScriptWebEngine();
// The engine switches for the user's own (kept; a list of features the
// user switched off gets one more).
QByteArray AuditScriptWebEngineFlags(const QByteArray& userFlags);

class TFrmAuditScriptInfo : public QWidget, public IAuditScriptInfoWindow {
public:
    explicit TFrmAuditScriptInfo(QWidget* parent = nullptr);
    ~TFrmAuditScriptInfo() override;

    QWidget* widget() override { return this; }
    void SetHTML(const QString& html) override;
    void ReInitialize() override;
    void BringToFront() override;

    // Fills the window; local file access on.
    TCorvaneWebContainer* htmlContainer = nullptr;

private:
    void FormCreate();
    // Moves (and if need be shrinks) the window into its screen's available
    // area.
    bool m_placed = false;
};
