#include "ide/web/audit_script_info.h"
#include "ide/tool_window_support.h"
#include "ide/web/web_container.h"

#include <QApplication>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebEngineUrlScheme>

void RegisterAuditScriptScheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme(TCorvaneWebContainer::Scheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure like https; allowed to show local files (the guard of each
    // container limits them to the data folder).
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void PrepareAuditScriptWebEngine()
{
    PrepareAuditScriptWebEngineEnvironment();
    RegisterAuditScriptScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
    // Escape closes the window as Alt+F4 does. The page takes every Escape
    // for itself (none comes back as unused), so the window's shortcut
    // goes first; a list the page opens is a popup of its own and keeps it.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close, Qt::WindowShortcut);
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
