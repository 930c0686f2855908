#pragma once
// The audit script info window: a sizeable top-level window whose web
// container shows the HTML an audit-step script left in the project, inside
// the page the audit application gives it (Bootstrap style sheet and the
// script libraries). Shown non-modally. The program makes it from a module
// of its own at its first use (ide/audit_script_info_module.h); a program
// that links it makes it itself:
//
// In main(), before the QApplication exists:
//     PrepareAuditScriptWebEngine();
// and once it exists:
//     FrmAuditScriptInfo = new TFrmAuditScriptInfo(nullptr);
#include "ide/audit_script_info_module.h"
#include "ide/tool_windows.h"
#include <QWidget>

class TCorvaneWebContainer;

// Registers the URL scheme the page is served under. Call before the web
// engine's first object is made; later calls do nothing.
void RegisterAuditScriptScheme();

// PrepareAuditScriptWebEngineEnvironment and RegisterAuditScriptScheme,
// and the context sharing the web engine needs, for a program that links
// the window: call once, before the QApplication is constructed.
void PrepareAuditScriptWebEngine();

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
