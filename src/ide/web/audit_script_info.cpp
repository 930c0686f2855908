#include "ide/web/audit_script_info.h"
#include "ide/tool_window_support.h"
#include "ide/web/web_container.h"
#include "platform/log/logger.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineUrlScheme>
#include <cstdio>
#include <unistd.h>

QByteArray AuditScriptWebEngineFlags(const QByteArray& userFlags)
{
    // The engine's WebRTC sends nothing, whatever a page does with it (the
    // page has no use for peer connections): it may only use proxied TCP,
    // so it gathers no local candidate and sends no UDP (no STUN); it
    // publishes no multicast name for a local address, so nothing joins the
    // multicast group of local names; and no host name or address resolves
    // in the engine, so it looks nothing up and connects nowhere. (A peer
    // connection still has the engine look up its default route, which
    // sends nothing.) Nothing else of the engine needs the network: the
    // guard of each container blocks every other request.
    //
    // The engine reads only the last --disable-features switch: the
    // feature goes into each of the user's lists, or into one of its own.
    static const QRegularExpression userList(QStringLiteral("(^|\\s)(--disable-features=\"?)"));
    const QString mdns = QStringLiteral("WebRtcHideLocalIpsWithMdns");
    QString flags = QString::fromLocal8Bit(userFlags);
    if (flags.contains(userList))
        flags.replace(userList, QStringLiteral("\\1\\2") + mdns + u',');
    else
        flags += QStringLiteral(" --disable-features=") + mdns;
    flags += QStringLiteral(" --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
                            " --host-resolver-rules=\"MAP * ~NOTFOUND\"");
    return flags.trimmed().toLocal8Bit();
}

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

    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", AuditScriptWebEngineFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));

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
