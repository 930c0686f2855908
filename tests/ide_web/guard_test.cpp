// The page is the author's preview, not a browser: it reaches no network
// address (WebRTC included), reads files only from the photos and logos
// folders, cannot navigate away or open windows; an http/https link the user
// follows opens in the user's browser once the user has confirmed its
// address.
#include "web_support.h"
#include "domain/case_helpers.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QLabel>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <QUrl>
#include <QWebEngineScript>

using namespace webtest;

namespace {

class PageGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        view().UrlOpener = [this](const QUrl& url) { opened << url; };
    }
    bool show(const QString& html) { return showFragment(window, view(), html); }
    TCorvaneWebContainer& view() { return *window.htmlContainer; }
    QVariant eval(const QString& expression) { return js(view(), expression); }

    // Writes a 4 x 3 PNG; returns its file URL.
    static QString png(const QString& path)
    {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, "PNG"));
        return QUrl::fromLocalFile(path).toString();
    }

    // The link question once it is open (null when none came).
    QDialog* question()
    {
        const bool open =
            waitUntil([this] { return view().LinkQuestion() && view().LinkQuestion()->isVisible(); }, 60000);
        return open ? view().LinkQuestion() : nullptr;
    }
    // The question's text area with the address.
    static QPlainTextEdit* addressArea(QDialog* box) { return box->findChild<QPlainTextEdit*>(); }
    static QString address(QDialog* box) { return addressArea(box)->toPlainText(); }
    static QPushButton* button(QDialog* box, QDialogButtonBox::StandardButton which)
    {
        return box->findChild<QDialogButtonBox*>()->button(which);
    }
    // Answers the open link question by clicking the button.
    void answer(QDialogButtonBox::StandardButton which)
    {
        QDialog* box = question();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(button(box, which), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([this] { return !view().LinkQuestion(); }, 60000));
    }
    // A key pressed in the question where its focus is.
    static void press(QDialog* box, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key, modifiers);
    }

    TFrmAuditScriptInfo window;
    QList<QUrl> opened;
};

const char* const imageState =
    "(id => { const i = document.getElementById(id);"
    " return i.complete ? (i.naturalWidth > 0 ? 'loaded' : 'failed') : 'pending'; })";

// Reads a file URL the way a page script would (a synchronous request, one
// character per byte): its length, or -1 when the request was refused.
const char* const readLength =
    "(url => { try { const x = new XMLHttpRequest(); x.open('GET', url, false);"
    " x.overrideMimeType('text/plain; charset=x-user-defined'); x.send();"
    " return x.responseText.length; } catch (e) { return -1; } })";

} // namespace

TEST_F(PageGuard, ImagesOnlyFromThePhotosAndLogosFolders)
{
    const QString photos = casehelpers::GetPhotosFolder();
    const QString inside = png(photos + "/inside.png");
    const QString logo = png(casehelpers::GetLogosFolder() + "/logo.png");
    const QString root = png(casehelpers::GetWorkingFolder() + "/root.png");
    const QString outside = png(QDir::homePath() + "/outside.png");
    // A link inside the photos folder that leads out of it.
    const QString linked = photos + "/linked.png";
    QFile::remove(linked);
    ASSERT_TRUE(QFile::link(QDir::homePath() + "/outside.png", linked));
    ASSERT_TRUE(show(QStringLiteral("<img id='in' src='%1'><img id='logo' src='%2'><img id='root' src='%3'>"
                                    "<img id='out' src='%4'><img id='link' src='%5'><img id='up' src='%6'>")
                         .arg(inside, logo, root, outside, QUrl::fromLocalFile(linked).toString(),
                              QUrl::fromLocalFile(photos).toString() + "/../../outside.png")));
    const std::pair<const char*, const char*> expected[] = {
        {"in", "loaded"}, {"logo", "loaded"}, {"root", "failed"},
        {"out", "failed"}, {"link", "failed"}, {"up", "failed"},
    };
    for (const auto& [id, state] : expected) {
        ASSERT_TRUE(jsBecomesTrue(view(), QStringLiteral("%1('%2') !== 'pending'").arg(imageState, id))) << id;
        EXPECT_EQ(eval(QStringLiteral("%1('%2')").arg(imageState, id)).toString(), state) << id;
    }
    EXPECT_EQ(eval("document.getElementById('in').naturalWidth").toInt(), 4);

    // Without local file access no file loads.
    view().SetLocalFileAccess(false);
    ASSERT_TRUE(show(QStringLiteral("<img id='in' src='%1'>").arg(inside)));
    ASSERT_TRUE(jsBecomesTrue(view(), QStringLiteral("%1('in') !== 'pending'").arg(imageState)));
    EXPECT_EQ(eval(QStringLiteral("%1('in')").arg(imageState)).toString(), "failed");
}

// The files the program keeps for itself in the data folder (the database
// the issue's page read and made links of, its journals, the configuration,
// the logo associations, the catalog, projects) cannot be read from the
// page; any file of the photos and logos folders can. Neighbours whose names
// merely start with a readable folder's name are no part of it.
TEST_F(PageGuard, ProgramFilesAreNotReadable)
{
    const QString data = casehelpers::GetWorkingFolder();
    const QString photos = casehelpers::GetPhotosFolder();
    const QString logos = casehelpers::GetLogosFolder();
    casehelpers::GetCsvFolder();
    casehelpers::GetProjectsFolder();
    QDir().mkpath(data + "x");
    QDir().mkpath(photos + "x");
    QDir().mkpath(logos + "x");
    const QByteArray database = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, 'd');
    struct Case { QString path; QByteArray content; bool readable; };
    const Case cases[] = {
        {photos + "/photo.jpg", "JPEG bytes of a photo", true},
        {photos + "/notes.txt", "other file meant for the page", true},
        {logos + "/utility.png", "PNG bytes of a logo", true},
        {data + "/VOVIRUR.sdb", database, false},
        {data + "/VOVIRUR.sdb-journal", database, false},
        {data + "/VOVIRUR.sdb-wal", database, false},
        {data + "/VOVIRUR.sdb-shm", "shared memory", false},
        {data + "/configuration.json", "{\"lastProjectPath\": \"x\"}", false},
        {data + "/csv.zip", "PK zip", false},
        {data + "/CSV/searchIndex.csv", "id;name", false},
        {data + "/PROJECTS/audit.vornproj", "{}", false},
        {logos + "/associations.json", "{\"items\": []}", false},
        {data + "x/photo.jpg", "beside the data folder", false},
        {photos + "x/photo.jpg", "beside the photos folder", false},
        {logos + "x/logo.png", "beside the logos folder", false},
    };
    // The stand-ins go again at the end: the other tests of the program
    // open the real database there.
    struct Cleanup {
        QStringList files;
        ~Cleanup()
        {
            for (const QString& f : files)
                QFile::remove(f);
        }
    } cleanup;
    for (const Case& c : cases) {
        QFile f(c.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.path.toStdString();
        cleanup.files << c.path;
        f.write(c.content);
    }
    // A link in the photos folder to the database.
    cleanup.files << photos + "/database.jpg";
    ASSERT_TRUE(QFile::link(data + "/VOVIRUR.sdb", photos + "/database.jpg"));

    ASSERT_TRUE(show(QStringLiteral("<p>files</p>")));
    auto length = [this](const QString& path) {
        return eval(QStringLiteral("%1('%2')").arg(readLength, QUrl::fromLocalFile(path).toString())).toInt();
    };
    for (const Case& c : cases)
        EXPECT_EQ(length(c.path), c.readable ? c.content.size() : -1) << c.path.toStdString();
    EXPECT_EQ(length(photos + "/database.jpg"), -1);
    EXPECT_EQ(length(photos + "/../VOVIRUR.sdb"), -1);
    EXPECT_EQ(eval(QStringLiteral("%1('%2')").arg(readLength, QUrl::fromLocalFile(photos).toString()
                                                                   + "/%2e%2e/VOVIRUR.sdb")).toInt(), -1);
}

TEST_F(PageGuard, NoNetworkAddressIsReached)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    const QString html = QStringLiteral(R"(
<img id="img" src="%1/picture.png">
<link rel="stylesheet" href="%1/style.css">
<script src="%1/lib.js"></script>
<iframe src="%1/frame.html"></iframe>
<script>
  window.results = {};
  fetch('%1/data.json').then(() => results.fetch = 'ok', () => results.fetch = 'failed');
  $.ajax({url: '%1/ajax', error: () => results.ajax = 'failed', success: () => results.ajax = 'ok'});
  const ws = new WebSocket('%2/socket');
  ws.onerror = () => results.socket = 'failed';
  ws.onopen = () => results.socket = 'ok';
</script>)").arg(base, QString(base).replace("http:", "ws:"));
    ASSERT_TRUE(show(html));
    ASSERT_TRUE(jsBecomesTrue(view(), "results.fetch && results.ajax && results.socket"));
    EXPECT_EQ(eval("results.fetch").toString(), "failed");
    EXPECT_EQ(eval("results.ajax").toString(), "failed");
    EXPECT_EQ(eval("results.socket").toString(), "failed");
    ASSERT_TRUE(jsBecomesTrue(view(), QStringLiteral("%1('img') !== 'pending'").arg(imageState)));
    EXPECT_EQ(eval(QStringLiteral("%1('img')").arg(imageState)).toString(), "failed");
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_FALSE(server.waitForNewConnection(0));
}

// WebRTC gathers through STUN and TURN servers the page names: by address
// (UDP, TCP) and by host name. A name under .localhost would resolve to the
// test's listeners, so a lookup of any kind would show as a packet or a
// connection there. Nothing may arrive, and no local candidate is gathered
// (its multicast name would go out to the network too).
TEST_F(PageGuard, WebRtcSendsNothingAndLooksNothingUp)
{
    QUdpSocket udp;
    ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
    QTcpServer tcp;
    ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost));
    const quint16 u = udp.localPort();
    const quint16 t = tcp.serverPort();
    // The names may resolve to the IPv6 loopback too: listen there where it can.
    QUdpSocket udp6;
    udp6.bind(QHostAddress::LocalHostIPv6, u);
    QTcpServer tcp6;
    tcp6.listen(QHostAddress::LocalHostIPv6, t);

    const QString html = QStringLiteral(R"(
<script>
  window.made = 0; window.ended = 0; window.candidates = 0;
  function attempt(server, policy) {
    try {
      const pc = new RTCPeerConnection({iceServers: [server], iceTransportPolicy: policy});
      ++made;
      pc.onicecandidate = e => { if (e.candidate && e.candidate.candidate) ++candidates; };
      pc.onicegatheringstatechange = () => { if (pc.iceGatheringState === 'complete') ++ended; };
      pc.createDataChannel('data');
      pc.createOffer().then(o => pc.setLocalDescription(o)).catch(() => ++ended);
    } catch (e) { ++ended; }
  }
  const text = 'page-chosen-text';
  attempt({urls: 'stun:127.0.0.1:%1'}, 'all');
  attempt({urls: 'turn:127.0.0.1:%1?transport=udp', username: text, credential: 'x'}, 'relay');
  attempt({urls: 'turn:127.0.0.1:%2?transport=tcp', username: text, credential: 'x'}, 'relay');
  attempt({urls: 'stun:webrtc-probe.localhost:%1'}, 'all');
  attempt({urls: 'turn:webrtc-probe.localhost:%2?transport=tcp', username: text, credential: 'x'}, 'relay');
</script>)").arg(u).arg(t);
    ASSERT_TRUE(show(html));
    auto arrived = [&] {
        return udp.hasPendingDatagrams() || udp6.hasPendingDatagrams() || tcp.hasPendingConnections()
               || tcp6.hasPendingConnections();
    };
    ASSERT_TRUE(waitFor([&] { return arrived() || eval("ended === 5").toBool(); }, 60000));
    EXPECT_EQ(eval("made").toInt(), 0);  // the page has no WebRTC (NoWebRtcInAnyFrameOrWorld)
    EXPECT_EQ(eval("candidates").toInt(), 0);

    // A datagram and a connection of the test's own go in behind anything
    // the page sent: once they are there, whatever came before is too.
    QUdpSocket sender;
    sender.writeDatagram(QByteArray("control"), QHostAddress::LocalHost, u);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, t);
    ASSERT_TRUE(waitUntil([&] { return udp.hasPendingDatagrams() && tcp.hasPendingConnections(); }, 60000));
    QList<QByteArray> datagrams;
    while (udp.hasPendingDatagrams())
        datagrams << udp.receiveDatagram().data();
    while (udp6.hasPendingDatagrams())
        datagrams << udp6.receiveDatagram().data();
    EXPECT_EQ(datagrams, QList<QByteArray>{"control"});
    int connections = 0;
    while (tcp.nextPendingConnection())
        ++connections;
    EXPECT_EQ(connections, 1);
    EXPECT_FALSE(tcp6.hasPendingConnections());
}

// The page has no WebRTC at all, so it cannot start what sends packets on
// the machine's networks: no peer-connection constructor nor any other of
// its interfaces in the page, in its frames of every kind (those of other
// origins report themselves), in frames a script makes and reaches at once,
// or in the worlds of the program's own scripts.
TEST_F(PageGuard, NoWebRtcInAnyFrameOrWorld)
{
    const QString probe = QStringLiteral(
        "const names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel', 'RTCSessionDescription',"
        " 'RTCIceCandidate', 'RTCRtpSender', 'RTCRtpReceiver', 'RTCRtpTransceiver', 'RTCCertificate',"
        " 'RTCDtlsTransport', 'RTCIceTransport', 'RTCSctpTransport', 'RTCPeerConnectionIceEvent',"
        " 'RTCDataChannelEvent', 'RTCTrackEvent'];"
        " const rtc = w => names.filter(n => n in w)"
        "   .concat(Object.getOwnPropertyNames(w).filter(n => /RTC/.test(n) && !names.includes(n)))"
        "   .concat((() => { try { new w.RTCPeerConnection(); return ['constructed']; } catch (e) { return []; } })());");
    const QString report = probe + QStringLiteral(" parent.postMessage({frame: '%1', names: rtc(self)}, '*');");
    const QString html = QStringLiteral(R"(
<iframe id="static" srcdoc="<p>static</p>"></iframe>
<iframe sandbox="allow-scripts" srcdoc="<script>%2</script>"></iframe>
<iframe src="data:text/html,<script>%3</script>"></iframe>
<iframe></iframe>
<script>
  %1
  window.reports = {};
  addEventListener('message', e => reports[e.data.frame] = e.data.names);
  reports.main = rtc(window);
  reports.parsed = rtc(window[3]);  // the empty frame above, made by the parser
  // Frames a script makes and reaches before anything of theirs ran.
  const made = document.createElement('iframe');
  document.body.appendChild(made);
  reports.made = rtc(made.contentWindow);
  reports.indexed = rtc(window[window.length - 1]);
  const inner = made.contentDocument.createElement('iframe');
  made.contentDocument.body.appendChild(inner);
  reports.nested = rtc(inner.contentWindow);
  const written = document.createElement('iframe');
  document.body.appendChild(written);
  written.contentDocument.open();
  written.contentDocument.write('<p>written</p>');
  written.contentDocument.close();
  reports.written = rtc(written.contentWindow);
  const blob = document.createElement('iframe');
  blob.src = URL.createObjectURL(new Blob([`<script>%4<\/script>`], {type: 'text/html'}));
  document.body.appendChild(blob);
  window.addEventListener('load', () => reports.static = rtc(document.getElementById('static').contentWindow));
</script>)")
                             .arg(probe, QString(report).arg("sandboxed").toHtmlEscaped(),
                                  QString::fromLatin1(QUrl::toPercentEncoding(QString(report).arg("data"))),
                                  QString(report).arg("blob"));
    ASSERT_TRUE(show(html));
    const QStringList frames = {"main", "parsed", "made", "indexed", "nested", "written", "static", "sandboxed", "data", "blob"};
    EXPECT_TRUE(jsBecomesTrue(view(), QStringLiteral("Object.keys(reports).length >= %1").arg(frames.size())))
        << eval("JSON.stringify(reports)").toString().toStdString();
    for (const QString& frame : frames)
        EXPECT_EQ(eval(QStringLiteral("JSON.stringify(reports['%1'])").arg(frame)).toString().toStdString(), "[]")
            << frame.toStdString();

    for (const quint32 world : {QWebEngineScript::ApplicationWorld, QWebEngineScript::UserWorld}) {
        QVariant names;
        bool answered = false;
        view().page()->runJavaScript(probe + QStringLiteral(" JSON.stringify(rtc(window));"), world,
                                     [&](const QVariant& v) {
                                         names = v;
                                         answered = true;
                                     });
        ASSERT_TRUE(waitUntil([&] { return answered; }, 60000)) << world;
        EXPECT_EQ(names.toString().toStdString(), "[]") << world;
    }
}

TEST_F(PageGuard, LinksOpenOutsideOnlyForTheWebAndOnlyWhenConfirmed)
{
    const QString html = QStringLiteral(R"(
<p id="marker">page</p>
<a id="https" href="https://example.com/report?x=1" style="display:block;height:30px">https</a>
<a id="http" href="http://example.com/" style="display:block;height:30px">http</a>
<a id="blank" href="https://example.com/blank" target="_blank" style="display:block;height:30px">blank</a>
<a id="file" href="%1" style="display:block;height:30px">file</a>
<a id="ftp" href="ftp://example.com/x" style="display:block;height:30px">ftp</a>
<a id="anchor" href="#marker" style="display:block;height:30px">anchor</a>)")
                             .arg(QUrl::fromLocalFile(casehelpers::GetWorkingFolder() + "/x.html").toString());
    ASSERT_TRUE(show(html));
    const std::pair<const char*, const char*> links[] = {
        {"https", "https://example.com/report?x=1"}, {"http", "http://example.com/"},
        {"blank", "https://example.com/blank"},
    };
    for (const auto& [id, expected] : links) {
        userClick(view(), id);
        QDialog* box = question();
        ASSERT_NE(box, nullptr) << id;
        EXPECT_EQ(address(box), expected) << id;
        EXPECT_TRUE(opened.isEmpty());  // nothing before the answer
        answer(QDialogButtonBox::Yes);
        ASSERT_EQ(opened.size(), 1) << id;
        EXPECT_EQ(opened.takeFirst(), QUrl(expected));
    }
    // The other links ask nothing and open nothing; a last web link shows
    // that their clicks were handled.
    userClick(view(), "file");
    userClick(view(), "ftp");
    userClick(view(), "anchor");
    userClick(view(), "https");
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(address(question()), "https://example.com/report?x=1");
    answer(QDialogButtonBox::No);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(eval("document.getElementById('marker').textContent").toString(), "page");
    EXPECT_EQ(view().page()->url().adjusted(QUrl::RemoveFragment), TCorvaneWebContainer::PageUrl());
}

// A page that clicks a link itself, even right after a real click of the
// user somewhere else in the page, sends the browser nowhere unless the
// user says Yes to the question with the exact address; Enter takes the
// default No.
TEST_F(PageGuard, ScriptClickOnALinkOpensOnlyWhatTheUserConfirms)
{
    const QString leak = "https://example.com/collect?d=SQLite%20format%203%00";
    ASSERT_TRUE(show(QStringLiteral(R"(
<div id="somewhere" style="height:40px">text the user clicks</div>
<a id="leak" href="%1">hidden</a>
<a id="other" href="https://example.com/other" style="display:block;height:30px">other</a>)").arg(leak)));

    // Without user input the script's click asks nothing: the user's own
    // click on another link afterwards brings the question for that one.
    eval("document.getElementById('leak').click()");
    userClick(view(), "other");
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(address(question()), "https://example.com/other");
    answer(QDialogButtonBox::No);

    // After a real click elsewhere the script's click brings the question;
    // Enter answers No.
    userClick(view(), "somewhere");
    eval("document.getElementById('leak').click()");
    QDialog* box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Open Link");
    QStringList texts;
    for (const QLabel* label : box->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Open this address in your web browser?")) << texts.join('|').toStdString();
    EXPECT_EQ(address(box), QString::fromLatin1(QUrl(leak).toEncoded()));
    EXPECT_TRUE(button(box, QDialogButtonBox::No)->isDefault());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    press(box, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return !view().LinkQuestion(); }, 60000));
    EXPECT_TRUE(opened.isEmpty());

    // Only Yes opens it, the address as asked.
    userClick(view(), "somewhere");
    eval("document.getElementById('leak').click()");
    answer(QDialogButtonBox::Yes);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(leak)});
}

// An address of megabytes (what a page makes of a file it read) is shown
// whole and exact in a read-only text area that scrolls, inside a question
// that fits the screen's available area: the user can read it, select it
// and copy it. Escape answers No.
TEST_F(PageGuard, LongAddressIsShownWholeInAQuestionThatFitsTheScreen)
{
    ASSERT_TRUE(show(QStringLiteral(R"(
<a id="long" style="display:block;height:30px">long</a>
<script>document.getElementById('long').href =
  'https://example.com/collect?d=' + 'SQLite format 3 <b>&amp;'.repeat(40000) + '&end=1';</script>)")));
    const QString expected = eval("document.getElementById('long').href").toString();
    ASSERT_GT(expected.size(), 1'000'000);

    userClick(view(), "long");
    QDialog* box = question();
    ASSERT_NE(box, nullptr);
    const QRect area = box->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(box->frameGeometry())) << box->frameGeometry().height() << " in " << area.height();
    QPlainTextEdit* text = addressArea(box);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), expected);
    EXPECT_EQ(QUrl(text->toPlainText()), QUrl(expected));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->isVisible());
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(button(box, QDialogButtonBox::No)->isDefault());
    EXPECT_EQ(box->focusWidget(), button(box, QDialogButtonBox::No));

    // Selected and copied with the keyboard, as a user checks or keeps it.
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(box->focusWidget(), text);
    press(box, Qt::Key_A, Qt::ControlModifier);
    press(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().selectedText(), expected);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    press(box, Qt::Key_Delete);
    press(box, Qt::Key_X);
    EXPECT_EQ(text->toPlainText(), expected);  // typing changes nothing

    const QPointer<QDialog> answered = box;
    press(box, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([this] { return !view().LinkQuestion(); }, 60000));
    EXPECT_TRUE(opened.isEmpty());
    // The box and its text go (deferred: the key came from outside an event loop).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(answered.isNull());
}

TEST_F(PageGuard, ScriptsCannotNavigateOrOpenWindows)
{
    ASSERT_TRUE(show(QStringLiteral("<p id='marker'>page</p>")));
    EXPECT_EQ(eval("window.open('https://example.com/popup') === null").toBool(), true);
    eval("location.href = 'https://example.com/away'");
    eval(QStringLiteral("location.href = '%1'")
             .arg(QUrl::fromLocalFile(casehelpers::GetWorkingFolder()).toString()));
    eval("location.href = 'vorn-audit://page/other.html'");
    EXPECT_EQ(eval("document.getElementById('marker').textContent").toString(), "page");
    EXPECT_EQ(view().page()->url(), TCorvaneWebContainer::PageUrl());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(view().LinkQuestion(), nullptr);
}
