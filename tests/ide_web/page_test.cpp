// The audit script page as the main window drives it: a fragment given
// through the window's interface shows inside the page with the style
// sheet and the seven libraries.
#include "web_support.h"
#include "ide/web/web_resources.h"

#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QWebEngineProfile>
#include <algorithm>
#include <memory>

using namespace webtest;

namespace {

class AuditScriptPage : public ::testing::Test {
protected:
    void SetUp() override { window.show(); }
    bool show(const QString& html) { return showFragment(window, view(), html); }
    TCorvaneWebContainer& view() { return *window.htmlContainer; }
    QVariant eval(const QString& expression) { return js(view(), expression); }
    TFrmAuditScriptInfo window;
};

} // namespace

TEST_F(AuditScriptPage, WindowAndEmptyFragment)
{
    EXPECT_EQ(window.windowTitle(), "FrmAuditScriptInfo");
    EXPECT_EQ(window.size(), QSize(729, 595));
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(window.widget(), &window);
    EXPECT_TRUE(view().LocalFileAccess());
    EXPECT_EQ(view().geometry(), window.rect());

    ASSERT_TRUE(show(QString()));
    EXPECT_EQ(eval("document.body.innerHTML").toString(), "");
    EXPECT_EQ(eval("document.compatMode").toString(), "CSS1Compat");
    EXPECT_EQ(eval("document.characterSet").toString(), "UTF-8");
}

TEST_F(AuditScriptPage, LibrariesLoadInOrder)
{
    ASSERT_TRUE(show(QString()));
    EXPECT_EQ(eval("jQuery.fn.jquery").toString(), "3.6.3");
    EXPECT_EQ(eval("Popper.createPopper ? 'popper' : ''").toString(), "popper");
    EXPECT_EQ(eval("bootstrap.Tooltip.VERSION").toString(), "5.2.3");
    EXPECT_EQ(eval("typeof Promise.promisify").toString(), "function");  // Bluebird
    EXPECT_EQ(eval("Chart.version").toString(), "4.2.0");
    EXPECT_EQ(eval("typeof SignaturePad").toString(), "function");
    EXPECT_EQ(eval("typeof html2pdf").toString(), "function");

    // The head holds the style sheet and then each library whole, in
    // order (the parser turns CR LF into LF).
    auto domLength = [](const QString& text) { return QString(text).replace("\r\n", "\n").size(); };
    QVariantList expected;
    for (const char* name : AuditPageScriptResources)
        expected << domLength(LoadResourceText(QLatin1String(name)));
    const QVariantList lengths =
        eval("Array.from(document.head.querySelectorAll('script'), s => s.text.length)").toList();
    ASSERT_EQ(lengths.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(lengths[i].toInt(), expected[i].toInt()) << AuditPageScriptResources[i];
    EXPECT_EQ(eval("document.head.querySelectorAll('style').length").toInt(), 1);
    EXPECT_EQ(eval("document.head.querySelector('style').textContent.length").toInt(),
              domLength("\r\n" + view().GetCustomCSS()));
    EXPECT_EQ(eval("document.head.lastElementChild.tagName").toString(), "SCRIPT");
}

TEST_F(AuditScriptPage, FragmentUsesTheLibraries)
{
    const QString html = R"(
<div id="found"></div>
<script>document.getElementById('found').textContent = (typeof jQuery) + ':' + $('#found').length;</script>
<button id="btn" class="btn btn-primary">Go</button>
<canvas id="chart" width="300" height="200"></canvas>
<script>
  new Chart(document.getElementById('chart'), {
    type: 'bar',
    data: {labels: ['a', 'b'], datasets: [{data: [3, 5], backgroundColor: '#ff0000'}]},
    options: {animation: false, responsive: false}
  });
</script>
<canvas id="sig" width="100" height="50"></canvas>
<script>window.pad = new SignaturePad(document.getElementById('sig'));</script>)";
    ASSERT_TRUE(show(html));
    EXPECT_EQ(eval("document.getElementById('found').textContent").toString(), "function:1");
    EXPECT_EQ(eval("getComputedStyle(document.getElementById('btn')).backgroundColor").toString(),
              "rgb(13, 110, 253)");
    EXPECT_EQ(eval("getComputedStyle(document.body).fontFamily.includes('system-ui')").toBool(), true);
    const int painted = eval(R"((() => {
        const c = document.getElementById('chart');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let n = 0;
        for (let i = 3; i < d.length; i += 4) if (d[i] !== 0) ++n;
        return n; })())").toInt();
    EXPECT_GT(painted, 1000);
    EXPECT_EQ(eval("pad.isEmpty()").toBool(), true);
}

TEST_F(AuditScriptPage, LargeFragmentShowsWhole)
{
    QString html;
    const QString row = QStringLiteral("<p class=\"row-line\">Line %1 of the generated audit report text.</p>\n");
    int rows = 0;
    while (html.size() < 1500 * 1024)
        html += row.arg(++rows);
    html += QStringLiteral("<div id=\"last\">end of report</div>");
    ASSERT_GT(html.toUtf8().size(), 1500 * 1024);
    ASSERT_TRUE(show(html));
    EXPECT_EQ(eval("document.getElementById('last').textContent").toString(), "end of report");
    EXPECT_EQ(eval("document.querySelectorAll('p.row-line').length").toInt(), rows);
    EXPECT_EQ(eval("jQuery.fn.jquery").toString(), "3.6.3");
}

TEST_F(AuditScriptPage, SettingHtmlWithoutReInitializeLeavesThePage)
{
    ASSERT_TRUE(show(QStringLiteral("<p id='v'>first</p>")));
    window.SetHTML(QStringLiteral("<p id='v'>second</p>"));
    EXPECT_EQ(view().HTML(), "<p id='v'>second</p>");
    EXPECT_EQ(eval("document.getElementById('v').textContent").toString(), "first");

    // A reload from inside the page shows the page of the last
    // ReInitialize too.
    ASSERT_TRUE(pageLoads(view(), [&] { eval("location.reload()"); }));
    EXPECT_EQ(eval("document.getElementById('v').textContent").toString(), "first");

    ASSERT_TRUE(pageLoads(view(), [&] { window.ReInitialize(); }));
    EXPECT_EQ(eval("document.getElementById('v').textContent").toString(), "second");
}

// The page shows the fragment of the last ReInitialize whatever came
// before: ReInitialize calls in quick succession, reloads from inside the
// page and from the view, and a ReInitialize at each stage of the spare
// page's warm-up load (just made, its warm-up page come, that load over).
// Each time the end of the load of the page asked for is reported, and the
// pages replaced go.
TEST_F(AuditScriptPage, LastReInitializeShowsAfterAnySequence)
{
    int serial = 0;
    QString last;
    auto next = [&] {
        last = QStringLiteral("fragment %1").arg(++serial);
        window.SetHTML(QStringLiteral("<p id='v'>%1</p>").arg(last));
    };
    auto shown = [&] { return eval("document.getElementById('v').textContent").toString(); };
    auto pages = [&] { return view().findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly); };
    // The spare page: made after the last load, loading the warm-up page.
    auto spare = [&]() -> QWebEnginePage* {
        for (QWebEnginePage* page : pages())
            if (page != view().page() && page->requestedUrl().fileName() == QLatin1String("warm.html"))
                return page;
        return nullptr;
    };

    for (int burst : {2, 3, 5}) {
        ASSERT_TRUE(pageLoads(view(), [&] {
            for (int i = 0; i < burst; ++i) {
                next();
                window.ReInitialize();
            }
        })) << burst;
        EXPECT_EQ(shown(), last) << burst;
        // The pages it replaced go; the page and a new spare stay.
        EXPECT_TRUE(waitUntil([&] { return pages().size() == 2 && spare(); })) << burst << ": " << pages().size();
    }

    // Each ReInitialize comes while the spare made by the one before is at
    // a stage of its warm-up load: just made, its warm-up page come, the
    // page shown reloaded meanwhile (from inside and from the view, which
    // shows the last fragment again), or that load over.
    enum Stage { Made, Committed, Reloaded, Loaded };
    for (int round = 0; round < 3; ++round) {
        for (Stage stage : {Made, Committed, Reloaded, Loaded}) {
            const std::string what = std::to_string(round) + "/" + std::to_string(int(stage));
            QPointer<QWebEnginePage> warming = spare();
            ASSERT_TRUE(warming) << what;
            // The stage may have come already: its signal then is not
            // waited for.
            bool committed = !warming->url().isEmpty();
            bool loaded = committed && !warming->isLoading();
            QObject watching;
            QObject::connect(warming, &QWebEnginePage::urlChanged, &watching, [&] { committed = true; });
            QObject::connect(warming, &QWebEnginePage::loadingChanged, &watching,
                             [&](const QWebEngineLoadingInfo& info) {
                if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                    loaded = true;
            });
            if (stage == Committed) {
                ASSERT_TRUE(waitUntil([&] { return committed || loaded; })) << what;
            } else if (stage == Loaded) {
                ASSERT_TRUE(waitUntil([&] { return loaded; })) << what;
            } else if (stage == Reloaded) {
                window.SetHTML(QStringLiteral("<p id='v'>not shown</p>"));
                ASSERT_TRUE(pageLoads(view(), [&] { eval("location.reload()"); })) << what;
                EXPECT_EQ(shown(), last) << what;
                ASSERT_TRUE(pageLoads(view(), [&] { view().reload(); })) << what;
                EXPECT_EQ(shown(), last) << what;
            }
            next();
            ASSERT_TRUE(pageLoads(view(), [&] { window.ReInitialize(); })) << what;
            EXPECT_EQ(shown(), last) << what;
        }
    }
}

TEST_F(AuditScriptPage, NonAsciiFragment)
{
    const QString text = QString::fromUtf8("Energieausweis \xC3\xA9\xC3\xA8 \xE2\x82\xAC 10 \xF0\x9F\x8F\xA0");
    ASSERT_TRUE(show(QStringLiteral("<p id='t'>%1</p>").arg(text)));
    EXPECT_EQ(eval("document.getElementById('t').textContent").toString(), text);
}

// A page stuck in a script loop, during its load or after it, is replaced
// by the next ReInitialize: the new fragment shows and the stuck renderer
// ends.
TEST_F(AuditScriptPage, StuckPageIsReplacedByTheNextReInitialize)
{
    const std::pair<const char*, const char*> stuck[] = {
        {"while loading", "<p>old</p><script>document.title = 'looping'; for (;;) {}</script>"},
        {"after loading", "<p>old</p><script>setTimeout(() => { document.title = 'looping'; for (;;) {} }, 0)</script>"},
    };
    for (const auto& [when, html] : stuck) {
        window.SetHTML(QString::fromLatin1(html));
        window.ReInitialize();
        ASSERT_TRUE(webtest::waitUntil([this] { return view().title() == "looping"; }, 60000)) << when;
        const qint64 renderer = view().page()->renderProcessPid();
        ASSERT_GT(renderer, 0) << when;
        ASSERT_TRUE(show(QStringLiteral("<p id='fresh'>new fragment</p>"))) << when;
        EXPECT_EQ(eval("document.getElementById('fresh').textContent").toString(), "new fragment") << when;
        EXPECT_TRUE(webtest::waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(renderer)); },
                                    60000))
            << when;
    }
}

// A beforeunload handler neither asks nor keeps its page when the IDE
// shows the next fragment, also after the user clicked in the page (which
// arms such handlers).
TEST_F(AuditScriptPage, BeforeUnloadNeitherAsksNorRefuses)
{
    const QString html = QStringLiteral(R"(<div id="%1" style="height:40px">%1</div>
<script>addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; });</script>)");
    ModalWatcher watcher;
    ASSERT_TRUE(show(html.arg("first")));
    for (const char* next : {"second", "third"}) {
        webtest::userClick(view(), eval("document.body.firstElementChild.id").toString());
        ASSERT_TRUE(show(html.arg(next))) << next;
        EXPECT_EQ(eval(QStringLiteral("document.getElementById('%1').textContent").arg(next)).toString(), next);
    }
    EXPECT_TRUE(watcher.seen.isEmpty()) << watcher.seen.join(" | ").toStdString();
}

// The window destroyed while requests are on their way to the page's
// handler: frames of the page load the served page over and over, and the
// spare page is there. The handler and the request guard read the container
// (the page text they serve, the readable folders), and requests under way
// reach them while their profile is being destroyed; so the profile must go
// in the container's own destructor, while the container is still whole.
// A request reaching them later reads freed memory, which a run does not
// reliably show: the test checks that order itself.
TEST(AuditScriptWindow, DestroyedWhileRequestsAreUnderWay)
{
    auto window = std::make_unique<TFrmAuditScriptInfo>();
    window->show();
    TCorvaneWebContainer* view = window->htmlContainer;
    ASSERT_TRUE(showFragment(*window, *view, QStringLiteral(R"(<script>
  window.loaded = 0;
  function more() {
    const frame = document.createElement('iframe');
    frame.sandbox = '';
    frame.onload = () => { document.title = 'loaded ' + ++loaded; frame.remove(); more(); };
    frame.src = 'vorn-audit://page/warm.html';
    document.body.append(frame);
  }
</script>)")));
    ASSERT_TRUE(waitUntil([view] {
        const auto pages = view->findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly);
        return std::any_of(pages.begin(), pages.end(), [view](QWebEnginePage* p) { return p != view->page(); });
    }));  // the spare
    js(*view, "for (let i = 0; i < 4; ++i) more()");
    ASSERT_TRUE(waitUntil([view] { return view->title().mid(7).toInt() >= 8; })) << view->title().toStdString();

    bool containerWhole = false;
    QObject::connect(view->page()->profile(), &QObject::destroyed, [&containerWhole, view] {
        containerWhole = dynamic_cast<TCorvaneWebContainer*>(static_cast<QObject*>(view)) != nullptr;
    });
    window.reset();
    EXPECT_TRUE(containerWhole);
}
