#pragma once
// A web view that shows an HTML fragment inside a page of its own: the head
// carries the Bootstrap style sheet and the seven script libraries inline,
// the body is the fragment as given.
//
// The page is served from memory under a URL scheme of the program
// (registered by PrepareAuditScriptWebEngine before the application object
// exists), so its size is not limited the way setHtml's is. The page is a
// preview, not a browser: it cannot navigate away or open windows (an
// http/https link the user follows opens in the user's browser), it reaches
// no network address, and it reads local files only below the data folder,
// and only while LocalFileAccess is on.
#include <QByteArray>
#include <QStringList>
#include <QWebEngineView>
#include <functional>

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

    // Builds the page from the resources and the fragment and loads it.
    void ReInitialize();
    // The whole page text: head with the style sheet and the scripts, body.
    QString BuildPage() const;

    // The inline scripts of the head, in load order.
    void AddLinks(QStringList& scripts) const;
    // The text of the head's style element.
    QString GetCustomCSS() const;
    // The page body.
    QString GetBody() const;

    // Opens an http/https link the user followed in the page; the desktop's
    // browser by default. A navigation counts as followed by the user only
    // after a click or key press in the view (one per input), so a script
    // cannot send the browser anywhere on its own.
    std::function<void(const QUrl&)> UrlOpener;
    // Gives a followed web link to UrlOpener; false when there was no user
    // input since the last one.
    bool OpenFollowedLink(const QUrl& url);

    // The served page (UTF-8) of the last ReInitialize.
    const QByteArray& PageData() const { return m_pageData; }
    // The data folder whose files the page may read, canonical; empty when
    // it could not be made.
    const QString& FileRoot() const { return m_fileRoot; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString FHTML;
    bool m_userActed = false;
    bool m_localFileAccess = false;
    QByteArray m_pageData;
    QString m_fileRoot;
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
};
