// The page is the author's preview, not a browser: it reaches no network
// address, reads files only below the data folder, cannot navigate away or
// open windows; an http/https link the user follows opens in the user's
// browser.
#include "web_support.h"
#include "domain/case_helpers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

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

    // Clicks the element of that id as the user would.
    void click(const QString& id)
    {
        const QVariantList r = eval(QStringLiteral(
            "(() => { const b = document.getElementById('%1').getBoundingClientRect();"
            " return [b.left + b.width / 2, b.top + b.height / 2]; })()").arg(id)).toList();
        ASSERT_EQ(r.size(), 2);
        QWidget* target = view().focusProxy();
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(r[0].toInt(), r[1].toInt()));
    }

    TFrmAuditScriptInfo window;
    QList<QUrl> opened;
};

const char* const imageState =
    "(id => { const i = document.getElementById(id);"
    " return i.complete ? (i.naturalWidth > 0 ? 'loaded' : 'failed') : 'pending'; })";

} // namespace

TEST_F(PageGuard, FilesOnlyBelowTheDataFolder)
{
    const QString photos = casehelpers::GetPhotosFolder();
    const QString inside = png(photos + "/inside.png");
    const QString outside = png(QDir::homePath() + "/outside.png");
    // A link inside the data folder that leads out of it.
    const QString linked = photos + "/linked.png";
    QFile::remove(linked);
    ASSERT_TRUE(QFile::link(QDir::homePath() + "/outside.png", linked));
    ASSERT_TRUE(show(QStringLiteral("<img id='in' src='%1'><img id='out' src='%2'><img id='link' src='%3'>"
                                    "<img id='up' src='%4'>")
                         .arg(inside, outside, QUrl::fromLocalFile(linked).toString(),
                              QUrl::fromLocalFile(photos).toString() + "/../../outside.png")));
    for (const char* id : {"in", "out", "link", "up"})
        ASSERT_TRUE(jsBecomesTrue(view(), QStringLiteral("%1('%2') !== 'pending'").arg(imageState, id))) << id;
    EXPECT_EQ(eval(QStringLiteral("%1('in')").arg(imageState)).toString(), "loaded");
    EXPECT_EQ(eval("document.getElementById('in').naturalWidth").toInt(), 4);
    EXPECT_EQ(eval(QStringLiteral("%1('out')").arg(imageState)).toString(), "failed");
    EXPECT_EQ(eval(QStringLiteral("%1('link')").arg(imageState)).toString(), "failed");
    EXPECT_EQ(eval(QStringLiteral("%1('up')").arg(imageState)).toString(), "failed");

    // Without local file access no file loads.
    view().SetLocalFileAccess(false);
    ASSERT_TRUE(show(QStringLiteral("<img id='in' src='%1'>").arg(inside)));
    ASSERT_TRUE(jsBecomesTrue(view(), QStringLiteral("%1('in') !== 'pending'").arg(imageState)));
    EXPECT_EQ(eval(QStringLiteral("%1('in')").arg(imageState)).toString(), "failed");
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

TEST_F(PageGuard, LinksOpenOutsideOnlyForTheWeb)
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
    int expected = 0;
    for (const char* id : {"https", "http", "blank"}) {
        click(id);
        ++expected;
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == expected; }, 60000)) << id;
    }
    EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://example.com/report?x=1"), QUrl("http://example.com/"),
                                    QUrl("https://example.com/blank")}));
    // The other links open nothing; a last web link shows that their
    // clicks were handled.
    click("file");
    click("ftp");
    click("anchor");
    click("https");
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() > 3; }, 60000));
    EXPECT_EQ(opened.size(), 4);
    EXPECT_EQ(eval("document.getElementById('marker').textContent").toString(), "page");
    EXPECT_EQ(view().page()->url().adjusted(QUrl::RemoveFragment), TCorvaneWebContainer::PageUrl());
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
}
