#pragma once
// A web view that shows an HTML fragment inside a page of its own: the head
// carries the Bootstrap style sheet and the seven script libraries inline,
// the body is the fragment as given.
//
// The page is served from memory under a URL scheme of the program
// (registered by RegisterAuditScriptScheme before the web engine starts),
// so its size is not limited the way setHtml's is. The page is a preview,
// not a browser: it cannot navigate away or open windows (an http/https
// link the user follows opens in the user's browser once the user has
// confirmed the address), it reaches no network address (its WebRTC, set
// up by PrepareAuditScriptWebEngineEnvironment, sends nothing), its dialogs
// (alert, confirm, prompt, file chooser, colour picker) show nothing, and it
// reads local files only from the photos and logos folders of the data
// folder, and only while LocalFileAccess is on.
#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QWebEngineView>
#include <functional>

class QColorDialog;
class QDialog;
class QWebEngineProfile;
class QWebEnginePage;

class TCorvaneWebContainer : public QWebEngineView {
public:
    // The scheme and address under which the page is served.
    static const char* const Scheme;
    static QUrl PageUrl();

    explicit TCorvaneWebContainer(QWidget* parent = nullptr);
    ~TCorvaneWebContainer() override;

    // The page body. Setting it stores the text only: the page shows the
    // fragment of the last ReInitialize.
    const QString& HTML() const { return FHTML; }
    void SetHTML(const QString& value) { FHTML = value; }

    // Whether the page may load files (file:// addresses below the data
    // folder). Off by default.
    bool LocalFileAccess() const { return m_localFileAccess; }
    void SetLocalFileAccess(bool on) { m_localFileAccess = on; }

    // Builds the page from the resources and the fragment and loads it into
    // another page object with its own renderer: a page stuck in a script
    // loop is dropped (once the new page has loaded), and no handler of the
    // old page (beforeunload) can ask or refuse. That page is a spare made
    // ready, unseen, after the last load: it has loaded the libraries with
    // an empty body (WarmPageData); a spare not done with that yet is
    // dropped and a new page used instead.
    void ReInitialize();
    // The whole page text: head with the style sheet and the scripts, body.
    QString BuildPage() const;

    // The inline scripts of the head, in load order.
    void AddLinks(QStringList& scripts) const;
    // The text of the head's style element.
    QString GetCustomCSS() const;
    // The page body.
    QString GetBody() const;

    // Opens an http/https link the user followed in the page and confirmed;
    // the desktop's browser by default. A navigation counts as followed by
    // the user only after a click or key press in the view (one per input),
    // and the link opens only when the user answers Yes to a question that
    // shows its whole address (No is the default), so a script can neither
    // send the browser anywhere on its own nor hide where it goes.
    std::function<void(const QUrl&)> UrlOpener;
    // Asks about a followed web link (window-modal over the info window, the
    // IDE stays usable); false when there was no user input since the last
    // one or a question is already open.
    bool OpenFollowedLink(const QUrl& url);
    // The open link question, or null.
    QDialog* LinkQuestion() const;

    // The served page (UTF-8) of the last ReInitialize.
    const QByteArray& PageData() const { return m_pageData; }
    // The page with an empty body that the spare page loads.
    const QByteArray& WarmPageData() const { return m_warmPageData; }
    // Whether the page may read a local file: with LocalFileAccess on, a file
    // (links resolved) in the photos or logos folder, which hold what pages
    // show; never the files the program keeps for itself (the database, its
    // journal, the configuration, the logo associations, the catalog).
    bool MayReadFile(const QString& localPath) const;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void declinePicker(QColorDialog* picker);
    QWebEnginePage* NewPage();
    void PageLoaded();
    // Calls then once, when the page reports the end (whatever its outcome)
    // of a load of that address.
    void whenLoaded(QWebEnginePage* page, const QUrl& url, std::function<void()> then);
    void PrepareSpare();
    QString PageAround(const QString& body) const;

    QString FHTML;
    bool m_userActed = false;
    bool m_localFileAccess = false;
    QByteArray m_pageData;
    // Canonical photos and logos folders; empty when they could not be made.
    QStringList m_readableFolders;
    QString m_logoAssociations;
    QPointer<QDialog> m_linkQuestion;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    QWebEnginePage* m_spare = nullptr;
    // Whether the spare's load of the warm-up page has ended.
    bool m_spareReady = false;
    QByteArray m_warmPageData;
};
