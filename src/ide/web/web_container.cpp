#include "ide/web/web_container.h"
#include "domain/case_helpers.h"
#include "ide/web/web_resources.h"

#include <QBuffer>
#include <QChildEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

const char* const TCorvaneWebContainer::Scheme = "vorn-audit";

QUrl TCorvaneWebContainer::PageUrl()
{
    return QUrl(QStringLiteral("vorn-audit://page/index.html"));
}

namespace {

bool isWebLink(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

bool isPageUrl(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment) == TCorvaneWebContainer::PageUrl();
}

// The page with an empty body that a spare page loads (see ReInitialize).
QUrl warmUrl()
{
    return QUrl(QStringLiteral("vorn-audit://page/warm.html"));
}

bool isServedUrl(const QUrl& url)
{
    return isPageUrl(url) || url.adjusted(QUrl::RemoveFragment) == warmUrl();
}

// Serves the container's page (and its warm-up page) from memory; any other
// address of the scheme is not found.
class PageSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    PageSchemeHandler(const TCorvaneWebContainer* container, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), m_container(container) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        try {
            if (job->requestMethod() != "GET" || !isServedUrl(job->requestUrl())) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            auto* buffer = new QBuffer(job);
            buffer->setData(isPageUrl(job->requestUrl()) ? m_container->PageData() : m_container->WarmPageData());
            buffer->open(QIODevice::ReadOnly);
            job->reply(QByteArrayLiteral("text/html"), buffer);
        } catch (...) {
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
        }
    }

private:
    const TCorvaneWebContainer* m_container;
};

// Lets through the page itself, in-page data and the local files the page
// may read; every other request (network addresses above all) is blocked.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    RequestGuard(const TCorvaneWebContainer* container, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_container(container) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        bool allow = false;
        try {
            allow = allowed(info.requestUrl());
        } catch (...) {
        }
        info.block(!allow);
    }

private:
    bool allowed(const QUrl& url) const
    {
        const QString scheme = url.scheme();
        if (scheme == QLatin1String(TCorvaneWebContainer::Scheme))
            return isServedUrl(url);
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob")
            || scheme == QLatin1String("about"))
            return true;
        if (scheme == QLatin1String("file"))
            return url.host().isEmpty() && m_container->MayReadFile(url.toLocalFile());
        return false;
    }

    const TCorvaneWebContainer* m_container;
};

// Takes the first navigation of a window the page asked for: a web link the
// user followed opens in the user's browser; the window itself never
// shows.
class LinkCatcher : public QWebEnginePage {
public:
    LinkCatcher(TCorvaneWebContainer* container, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), m_container(container) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        try {
            if (isMainFrame && type == NavigationTypeLinkClicked)
                m_container->OpenFollowedLink(url);
        } catch (...) {
        }
        deleteLater();
        return false;
    }

private:
    TCorvaneWebContainer* m_container;
};

// The shown page: stays on its own address; a followed web link goes to the
// user's browser instead.
class PreviewPage : public QWebEnginePage {
public:
    PreviewPage(TCorvaneWebContainer* container, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), m_container(container) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        try {
            if (!isMainFrame || isServedUrl(url))
                return true;  // frames inside the page go through the request guard
            if (type == NavigationTypeLinkClicked)
                m_container->OpenFollowedLink(url);
        } catch (...) {
        }
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override
    {
        return new LinkCatcher(m_container, profile(), this);
    }

    // Script errors and console output stay inside the page.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

    // The page's dialogs show nothing: a modal box would hold the whole IDE
    // (a page can raise them in a loop). confirm and prompt answer Cancel;
    // a leave-page question of the page's own navigations is answered Stay.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }

private:
    TCorvaneWebContainer* m_container;
};

} // namespace

TCorvaneWebContainer::TCorvaneWebContainer(QWidget* parent) : QWebEngineView(parent)
{
    UrlOpener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    try {
        for (const QString& folder : {casehelpers::GetPhotosFolder(), casehelpers::GetLogosFolder()})
            m_readableFolders << QFileInfo(folder).canonicalFilePath();
        m_logoAssociations = m_readableFolders.last() + QStringLiteral("/associations.json");
    } catch (const std::exception&) {
        m_readableFolders.clear();  // no data folder: no file is readable
    }
    m_readableFolders.removeAll(QString());
    // An off-the-record profile of its own: nothing of the page is kept on
    // disk, and the handler and guard serve this container only.
    m_profile = new QWebEngineProfile(this);
    m_profile->installUrlSchemeHandler(Scheme, new PageSchemeHandler(this, m_profile));
    m_profile->setUrlRequestInterceptor(new RequestGuard(this, m_profile));
    m_page = NewPage();
    setPage(m_page);
}

TCorvaneWebContainer::~TCorvaneWebContainer()
{
    // The pages (and the windows they asked for) must go before their
    // profile, replaced ones still waiting for deletion and the spare too;
    // the profile, with the handler and guard that read this container, goes
    // while the container is whole: requests still under way reach them as
    // it goes.
    qDeleteAll(findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly));
    m_page = m_spare = nullptr;
    delete m_profile;
    m_profile = nullptr;
}

QWebEnginePage* TCorvaneWebContainer::NewPage()
{
    auto* page = new PreviewPage(this, m_profile, this);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    return page;
}

bool TCorvaneWebContainer::MayReadFile(const QString& localPath) const
{
    if (!m_localFileAccess)
        return false;
    const QString path = QFileInfo(localPath).canonicalFilePath();
    if (path.isEmpty() || path == m_logoAssociations)
        return false;
    for (const QString& folder : m_readableFolders)
        if (path.startsWith(folder + u'/'))
            return true;
    return false;
}

QMessageBox* TCorvaneWebContainer::LinkQuestion() const
{
    return m_linkQuestion;
}

bool TCorvaneWebContainer::OpenFollowedLink(const QUrl& url)
{
    if (!isWebLink(url) || !m_userActed || m_linkQuestion || !UrlOpener)
        return false;
    m_userActed = false;
    // The encoded form is what the browser gets (a host in punycode, no
    // look-alike characters); plain text, so nothing in it is markup. A
    // zero-width space every 40 characters lets a long address wrap instead
    // of being cut off.
    const QString address = QString::fromLatin1(url.toEncoded());
    QString shown;
    shown.reserve(address.size() + address.size() / 40 + 1);
    for (qsizetype i = 0; i < address.size(); i += 40) {
        if (i > 0)
            shown += QChar(0x200B);
        shown += QStringView(address).mid(i, 40);
    }
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Open Link"),
                                QStringLiteral("Open this address in your web browser?\n\n") + shown,
                                QMessageBox::Yes | QMessageBox::No, window());
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, url] {
        m_linkQuestion = nullptr;  // answered; the box deletes itself later
        try {
            if (box->clickedButton() == box->button(QMessageBox::Yes) && UrlOpener)
                UrlOpener(url);
        } catch (...) {
        }
    });
    m_linkQuestion = box;
    box->open();
    return true;
}

bool TCorvaneWebContainer::event(QEvent* e)
{
    // The page's input widget is a child that the view makes (again after
    // a renderer restart): watch its clicks and key presses.
    if (e->type() == QEvent::ChildPolished) {
        auto* child = static_cast<QChildEvent*>(e)->child();
        if (child && child->isWidgetType())
            child->installEventFilter(this);
    }
    return QWebEngineView::event(e);
}

bool TCorvaneWebContainer::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::KeyPress)
        m_userActed = true;
    return QWebEngineView::eventFilter(watched, e);
}

void TCorvaneWebContainer::AddLinks(QStringList& scripts) const
{
    for (const char* name : AuditPageScriptResources)
        scripts.append(LoadResourceText(QLatin1String(name)));
}

QString TCorvaneWebContainer::GetCustomCSS() const
{
    return LoadResourceText(QLatin1String(AuditPageStyleResource)) + u'\r';
}

QString TCorvaneWebContainer::GetBody() const
{
    return FHTML;
}

QString TCorvaneWebContainer::BuildPage() const
{
    return PageAround(GetBody());
}

QString TCorvaneWebContainer::PageAround(const QString& body) const
{
    QStringList scripts;
    AddLinks(scripts);
    const QString css = GetCustomCSS();
    qsizetype size = css.size() + body.size() + 256;
    for (const QString& s : scripts)
        size += s.size() + 20;
    QString page;
    page.reserve(size);
    page += QLatin1String("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<style>\r\n");
    page += css;
    page += QLatin1String("</style>\r\n");
    for (const QString& s : scripts) {
        page += QLatin1String("<script>");
        page += s;
        page += QLatin1String("</script>\r\n");
    }
    page += QLatin1String("</head>\r\n<body>");
    page += body;
    // Nothing after the body's end tag: the parser would add it to the body.
    page += QLatin1String("</body></html>");
    return page;
}

void TCorvaneWebContainer::ReInitialize()
{
    m_pageData = BuildPage().toUtf8();
    m_userActed = false;  // input went to the old page
    // The spare's renderer has run the libraries already, so the fragment
    // shows as fast as on a reloaded page. The old page goes once control
    // is back in the event loop (it may be the sender of what called this);
    // its renderer ends with it.
    QPointer<QWebEnginePage> old = m_page;
    m_page = m_spare ? m_spare : NewPage();
    m_spare = nullptr;
    setPage(m_page);
    if (old)
        old->deleteLater();
    // The next spare loads once this page has: not competing with it.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this] { PrepareSpare(); }, Qt::SingleShotConnection);
    m_page->load(PageUrl());
}

void TCorvaneWebContainer::PrepareSpare()
{
    if (m_spare)
        return;
    m_warmPageData = PageAround(QString()).toUtf8();
    m_spare = NewPage();
    m_spare->load(warmUrl());
}
