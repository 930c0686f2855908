#include "ide/web/web_container.h"
#include "domain/case_helpers.h"
#include "ide/web/web_resources.h"
#include "platform/log/logger.h"

#include <QBuffer>
#include <QChildEvent>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QtMath>
#include <QWebEnginePage>
#include <QWebEngineLoadingInfo>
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
    // The first one of each page goes to the program log, so the author
    // learns why nothing showed; the rest of a loop writes nothing.
    void javaScriptAlert(const QUrl&, const QString& text) override { noteDialog("alert", text); }
    bool javaScriptConfirm(const QUrl&, const QString& text) override
    {
        noteDialog("confirm", text);
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString& text, const QString&, QString*) override
    {
        noteDialog("prompt", text);
        return false;
    }

    // Nothing of the page uploads anything, so its file chooser (a file
    // input, the file picker) shows nothing and chooses nothing: no modal
    // dialog holds the IDE, and no file of the user's reaches the page.
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }

private:
    void noteDialog(const char* kind, const QString& text)
    {
        if (m_dialogNoted)
            return;
        m_dialogNoted = true;
        // The page's text on one line, cut short: it is the page's to choose.
        QString shown = text.left(200);
        for (QChar& c : shown)
            if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = QLatin1Char(' ');
        if (text.size() > 200)
            shown += QStringLiteral("...");
        vornlog::GlobalLogger().Add(vornlog::etWarning,
                                    QStringLiteral("Audit script info: the page's %1 was not shown (\"%2\"); "
                                                   "the page's dialogs are not shown")
                                        .arg(QLatin1String(kind), shown));
    }

    TCorvaneWebContainer* m_container;
    bool m_dialogNoted = false;
};

// The question asked before a followed web link opens. The address stands
// whole in a read-only text area (plain text, selectable, wrapped at any
// character since an address has no spaces) that starts a few lines high and
// scrolls, so an address of megabytes keeps the question small; the question
// is never larger than the screen's available area. No is the default;
// Escape and closing the box answer No too.
QDialog* newLinkQuestion(const QString& address, QWidget* parent)
{
    auto* box = new QDialog(parent);
    box->setWindowTitle(QStringLiteral("Open Link"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QStyle* style = box->style();

    auto* icon = new QLabel(box);
    const int iconSize = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    icon->setPixmap(style->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, box).pixmap(iconSize));
    auto* question = new QLabel(QStringLiteral("Open this address in your web browser?"), box);
    question->setTextFormat(Qt::PlainText);

    auto* text = new QPlainTextEdit(box);
    text->setReadOnly(true);
    text->setTabChangesFocus(true);
    text->setWordWrapMode(QTextOption::WrapAnywhere);
    text->setPlainText(address);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, box);
    QPushButton* no = buttons->button(QDialogButtonBox::No);
    no->setDefault(true);
    no->setFocus();
    QObject::connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);

    auto* grid = new QGridLayout(box);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(question, 0, 1);
    grid->addWidget(text, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    // First size: the text area four lines high, about 72 characters wide;
    // the user may make the box larger, up to the screen's available area.
    const QFontMetrics metrics(text->font());
    const int margins = 2 * (text->frameWidth() + qCeil(text->document()->documentMargin()));
    const int line = metrics.lineSpacing();
    text->setFixedHeight(4 * line + margins);
    QSize size = box->sizeHint().expandedTo(QSize(72 * metrics.averageCharWidth(), 0));
    text->setMinimumHeight(line + margins);
    text->setMaximumHeight(QWIDGETSIZE_MAX);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize area = screen->availableGeometry().size();
        box->setMaximumSize(area);
        size = size.boundedTo(area);
    }
    box->resize(size);
    return box;
}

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

QDialog* TCorvaneWebContainer::LinkQuestion() const
{
    return m_linkQuestion;
}

bool TCorvaneWebContainer::OpenFollowedLink(const QUrl& url)
{
    if (!isWebLink(url) || !m_userActed || m_linkQuestion || !UrlOpener)
        return false;
    m_userActed = false;
    // The encoded form is what the browser gets (a host in punycode, no
    // look-alike characters).
    QDialog* box = newLinkQuestion(QString::fromLatin1(url.toEncoded()), window());
    connect(box, &QDialog::finished, this, [this, url](int result) {
        m_linkQuestion = nullptr;  // answered; the box deletes itself later
        try {
            if (result == QDialog::Accepted && UrlOpener)
                UrlOpener(url);
        } catch (...) {
        }
    });
    m_linkQuestion = box;
    box->open();  // window-modal over the info window only
    return true;
}

bool TCorvaneWebContainer::event(QEvent* e)
{
    // The page's input widget is a child that the view makes (again after
    // a renderer restart): watch its clicks and key presses. The colour
    // picker of the page (a colour input) is a window the view makes as its
    // child and polishes as it shows it.
    if (e->type() == QEvent::ChildPolished) {
        auto* child = static_cast<QChildEvent*>(e)->child();
        if (auto* picker = qobject_cast<QColorDialog*>(child))
            declinePicker(picker);
        else if (child && child->isWidgetType())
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

void TCorvaneWebContainer::declinePicker(QColorDialog* picker)
{
    // The page's colour picker shows nothing, as its file chooser and its
    // dialogs do: a modal window of the page's would stay over the window
    // when the next run replaces the page. Polished as it is being shown, it
    // is made to stay off screen and not modal (the dialog's own kind only:
    // a native dialog would take the screen again), and it is answered
    // Cancel at once (the view deletes it then); the page's colour input
    // keeps its value.
    picker->setOption(QColorDialog::DontUseNativeDialog);
    picker->setAttribute(Qt::WA_DontShowOnScreen);
    picker->setWindowModality(Qt::NonModal);
    QMetaObject::invokeMethod(picker, &QDialog::reject, Qt::QueuedConnection);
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
    // shows as fast as on a reloaded page. A spare still loading its warm-up
    // page is not used: a load asked of a page that is loading runs into
    // that load, and the page reports one end for both, under the warm-up
    // address, or none at all for the page asked for.
    QWebEnginePage* page = m_spare && m_spareReady ? m_spare : NewPage();
    if (m_spare && page != m_spare)
        m_spare->deleteLater();  // never shown: nothing of it calls back
    m_spare = nullptr;
    m_spareReady = false;
    m_page = page;
    setPage(m_page);
    // The load is over when this page reports the end of a load of the
    // page's address (an end of another address is not this load's); a
    // later ReInitialize makes another page, whose load this one is not.
    whenLoaded(m_page, PageUrl(), [this, page] {
        if (page == m_page)
            PageLoaded();
    });
    m_page->load(PageUrl());
}

void TCorvaneWebContainer::whenLoaded(QWebEnginePage* page, const QUrl& url, std::function<void()> then)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(page, &QWebEnginePage::loadingChanged, this,
                          [connection, url, then = std::move(then)](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus
            || info.url().adjusted(QUrl::RemoveFragment) != url)
            return;
        QObject::disconnect(*connection);
        then();
    });
}

void TCorvaneWebContainer::PageLoaded()
{
    // The pages it replaced go now, their renderers with them: not before,
    // as a page's popups (suggestion list, pickers, select list) call back
    // into it for a while after the view has let go of it.
    for (QWebEnginePage* page : findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly))
        if (page != m_page && page != m_spare)
            page->deleteLater();
    // The next spare loads now: not competing with the page.
    PrepareSpare();
}

void TCorvaneWebContainer::PrepareSpare()
{
    if (m_spare)
        return;
    m_warmPageData = PageAround(QString()).toUtf8();
    QWebEnginePage* spare = NewPage();
    m_spare = spare;
    m_spareReady = false;
    whenLoaded(spare, warmUrl(), [this, spare] {
        if (spare == m_spare)
            m_spareReady = true;
    });
    spare->load(warmUrl());
}
