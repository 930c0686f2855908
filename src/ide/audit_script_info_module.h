#pragma once
// The audit script info window as the program has it: the window and its
// web engine live in a module of their own ("vorn-ide-web.so" beside the
// program), loaded when the window first shows a page. Until then the
// program holds neither the web engine nor the graphics context the engine
// renders through, which together are most of an idle program's memory.
//
// In main(), before the QApplication exists:
//     PrepareAuditScriptWebEngineEnvironment();
// and once it exists:
//     FrmAuditScriptInfo = new ide::DeferredAuditScriptInfo();
#include "ide/tool_windows.h"
#include <QByteArray>
#include <QString>
#include <memory>

// The engine switches for the user's own QTWEBENGINE_CHROMIUM_FLAGS: the
// page's WebRTC gets no way to the network (the user's switches are kept;
// a list of features the user switched off gets one more).
QByteArray AuditScriptWebEngineFlags(const QByteArray& userFlags);

// Adds AuditScriptWebEngineFlags to the environment the web engine reads
// when it starts and, when the program runs as root (where the engine's
// sandbox cannot start), switches the sandbox off and logs one line saying
// so. Call once, before the QApplication is constructed; later calls do
// nothing.
void PrepareAuditScriptWebEngineEnvironment();

namespace ide {

// Stands for the audit script info window until its first use, then makes
// it from the module and passes every call on to it.
class DeferredAuditScriptInfo : public IAuditScriptInfoWindow {
public:
    // The module's file: by default "vorn-ide-web.so" in the program's folder.
    explicit DeferredAuditScriptInfo(QString modulePath = QString());
    ~DeferredAuditScriptInfo() override;

    // Each makes the window first; a module that cannot be loaded raises
    // an Exception that says why.
    QWidget* widget() override;
    void SetHTML(const QString& html) override;
    void ReInitialize() override;
    void BringToFront() override;

    // The window once made, else null.
    IAuditScriptInfoWindow* window() const { return m_window.get(); }

private:
    IAuditScriptInfoWindow& made();

    QString m_modulePath;
    std::unique_ptr<IAuditScriptInfoWindow> m_window;
};

} // namespace ide
