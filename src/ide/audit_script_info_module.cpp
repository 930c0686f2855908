#include "ide/audit_script_info_module.h"
#include "platform/log/logger.h"
#include "platform/rtl/exceptions.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

// Qt's own setter of the context that every context shares with (QtGui
// exports it; the getter is QOpenGLContext::globalShareContext).
void qt_gl_set_global_share_context(QOpenGLContext* context);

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

void PrepareAuditScriptWebEngineEnvironment()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;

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

namespace ide {

namespace {

QOpenGLContext* ourShareContext = nullptr;

void deleteShareContext()
{
    if (QOpenGLContext::globalShareContext() == ourShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete ourShareContext;
    ourShareContext = nullptr;
}

// The context the web engine shares its rendering with the windows through,
// made as the engine makes it when it starts with the program.
void prepareShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    ourShareContext = new QOpenGLContext;
    ourShareContext->setFormat(QSurfaceFormat::defaultFormat());
    ourShareContext->create();
    qt_gl_set_global_share_context(ourShareContext);
    qAddPostRoutine(deleteShareContext);
}

} // namespace

DeferredAuditScriptInfo::DeferredAuditScriptInfo(QString modulePath) : m_modulePath(std::move(modulePath))
{
    if (m_modulePath.isEmpty())
        m_modulePath = QCoreApplication::applicationDirPath() + QStringLiteral("/vorn-ide-web.so");
}

DeferredAuditScriptInfo::~DeferredAuditScriptInfo() = default;

IAuditScriptInfoWindow& DeferredAuditScriptInfo::made()
{
    if (m_window)
        return *m_window;
    prepareShareContext();
    // The module stays loaded until the program ends: the window is its.
    QLibrary module(m_modulePath);
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    using Make = IAuditScriptInfoWindow* (*)();
    const auto make = reinterpret_cast<Make>(module.resolve("vorn_make_audit_script_info"));
    if (!make)
        throw Exception(QStringLiteral("The audit script info window cannot be shown: %1").arg(module.errorString()));
    m_window.reset(make());
    return *m_window;
}

QWidget* DeferredAuditScriptInfo::widget() { return made().widget(); }

void DeferredAuditScriptInfo::SetHTML(const QString& html) { made().SetHTML(html); }

void DeferredAuditScriptInfo::ReInitialize() { made().ReInitialize(); }

void DeferredAuditScriptInfo::BringToFront() { made().BringToFront(); }

} // namespace ide
