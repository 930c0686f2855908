#include "ide/web/audit_script_info.h"
#include "ide/tool_window_support.h"
#include "ide/web/web_container.h"
#include "platform/log/logger.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineUrlScheme>
#include <cstdio>
#include <unistd.h>

void PrepareAuditScriptWebEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;

    QWebEngineUrlScheme scheme(TCorvaneWebContainer::Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure like https; allowed to show local files (the guard of each
    // container limits them to the data folder).
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // The page may reach no network, WebRTC included: WebRTC may only use
    // proxied TCP (no UDP, no STUN, no local candidates or their multicast
    // names), and no host name or address resolves in the engine, so it
    // looks nothing up and connects nowhere. Nothing else of the engine
    // needs the network: the guard of each container blocks every other
    // request.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
             " --host-resolver-rules=\"MAP * ~NOTFOUND\"";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());

    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        const QString line = QStringLiteral("Running as root: the web view of the audit script info window runs without its sandbox");
        vornlog::Logger& log = vornlog::GlobalLogger();
        const auto& providers = log.Providers();
        if (std::any_of(providers.begin(), providers.end(),
                        [](const auto& p) { return p->Accepts(vornlog::etWarning); }))
            log.Add(vornlog::etWarning, line);
        else
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    }
}

TFrmAuditScriptInfo::TFrmAuditScriptInfo(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmAuditScriptInfo"));
    setWindowTitle(QStringLiteral("FrmAuditScriptInfo"));
    resize(729, 595);
    FormCreate();
}

TFrmAuditScriptInfo::~TFrmAuditScriptInfo() = default;

void TFrmAuditScriptInfo::FormCreate()
{
    htmlContainer = new TCorvaneWebContainer(this);
    htmlContainer->SetLocalFileAccess(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(htmlContainer);
}

void TFrmAuditScriptInfo::SetHTML(const QString& html)
{
    htmlContainer->SetHTML(html);
}

void TFrmAuditScriptInfo::ReInitialize()
{
    htmlContainer->ReInitialize();
}

void TFrmAuditScriptInfo::BringToFront()
{
    if (!m_placed) {
        // First showing: centred on the screen the user works on.
        m_placed = true;
        const QWidget* active = QApplication::activeWindow();
        const QScreen* s = active ? active->screen() : screen();
        if (s)
            move(s->availableGeometry().center() - rect().center());
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    ide::FitToScreen(this);
    raise();
    activateWindow();
}
