// The audit script info window: time from ReInitialize to the page's
// load-finished signal, with the eight libraries and an empty fragment and
// with a 1.5 MB fragment; the first load (which starts the web engine's
// processes) apart from the following ones, back to back and after two
// seconds without a run (as between an author's runs, when the window has
// made ready what the next run needs), the page build alone, and the
// replacement of a page stuck in a script loop by the next fragment. The
// 1.5 MB page is also loaded, in turns with the window, by a plain web view
// of its own profile that serves the same bytes from memory: the window's
// time against the engine's own.
// Usage: audit_info_bench [runs] (default 10); runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise, with HOME in a temporary
// folder.
#include "ide/web/audit_script_info.h"
#include "ide/web/web_container.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QBuffer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Milliseconds from ReInitialize to loadFinished (-1 when the load failed
// or took over a minute).
double timeLoad(TFrmAuditScriptInfo& window, const QString& html)
{
    window.SetHTML(html);
    QEventLoop loop;
    bool ok = false;
    auto c = QObject::connect(window.htmlContainer, &QWebEngineView::loadFinished, &loop,
                              [&](bool success) { ok = success; loop.quit(); });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const auto t0 = Clock::now();
    window.ReInitialize();
    loop.exec();
    const double t = ms(t0);
    QObject::disconnect(c);
    return ok ? t : -1;
}

// Serves one page for every address of the scheme.
class FixedPage : public QWebEngineUrlSchemeHandler {
public:
    explicit FixedPage(QByteArray page, QObject* parent) : QWebEngineUrlSchemeHandler(parent), m_page(std::move(page)) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        auto* buffer = new QBuffer(job);
        buffer->setData(m_page);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), buffer);
    }

private:
    QByteArray m_page;
};

// Milliseconds from load to loadFinished of a plain view (-1 as above).
double timePlainLoad(QWebEngineView& view, const QUrl& url)
{
    QEventLoop loop;
    bool ok = false;
    auto c = QObject::connect(&view, &QWebEngineView::loadFinished, &loop, [&](bool success) {
        ok = success;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const auto t0 = Clock::now();
    view.load(url);
    loop.exec();
    const double t = ms(t0);
    QObject::disconnect(c);
    return ok ? t : -1;
}

// Shows a page whose script loops without end once loaded; true when it
// got there (its title says so just before the loop).
bool showStuckPage(TFrmAuditScriptInfo& window)
{
    window.SetHTML(QStringLiteral("<p>stuck</p><script>setTimeout(() => { document.title = 'looping';"
                                  " for (;;) {} }, 0)</script>"));
    QEventLoop loop;
    auto c = QObject::connect(window.htmlContainer, &QWebEngineView::titleChanged, &loop, [&](const QString& t) {
        if (t == QLatin1String("looping"))
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    window.ReInitialize();
    loop.exec();
    QObject::disconnect(c);
    return window.htmlContainer->title() == QLatin1String("looping");
}

// Lets the event loop run for a while without a run.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double report(const char* what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("%-46s median %8.1f ms   min %8.1f   max %8.1f   (%zu runs)\n", what, v[v.size() / 2],
                v.front(), v.back(), v.size());
    return v[v.size() / 2];
}

QString largeFragment()
{
    QString html;
    const QString row = QStringLiteral("<p class=\"row-line\">Line %1 of the generated audit report text.</p>\n");
    for (int i = 1; html.size() < 1500 * 1024; ++i)
        html += row.arg(i);
    return html + QStringLiteral("<div id=\"last\">end</div>");
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareAuditScriptWebEngine();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    TFrmAuditScriptInfo window;
    window.show();
    const QString large = largeFragment();
    std::printf("page: %lld bytes with an empty fragment, fragment %lld bytes\n",
                static_cast<long long>(window.htmlContainer->BuildPage().toUtf8().size()),
                static_cast<long long>(large.toUtf8().size()));

    std::printf("%-46s %8.1f ms\n", "first load (engine start), empty fragment", timeLoad(window, QString()));
    std::vector<double> build, empty, big, emptyIdle, bigIdle;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        (void)window.htmlContainer->BuildPage();
        build.push_back(ms(t0));
        empty.push_back(timeLoad(window, QString()));
        big.push_back(timeLoad(window, large));
        idle(2000);
        emptyIdle.push_back(timeLoad(window, QString()));
        idle(2000);
        bigIdle.push_back(timeLoad(window, large));
    }
    // The window and a plain view on the same 1.5 MB page, in turns, each
    // after the same pause.
    window.SetHTML(large);
    QWebEngineProfile plainProfile;
    plainProfile.installUrlSchemeHandler(TCorvaneWebContainer::Scheme,
                                         new FixedPage(window.htmlContainer->BuildPage().toUtf8(), &plainProfile));
    std::vector<double> paired, plain;
    {
        QWebEngineView view;
        auto* page = new QWebEnginePage(&plainProfile, &view);
        view.setPage(page);
        view.resize(window.htmlContainer->size());
        view.show();
        (void)timePlainLoad(view, TCorvaneWebContainer::PageUrl());  // starts its renderer
        for (int i = 0; i < runs; ++i) {
            idle(2000);
            paired.push_back(timeLoad(window, large));
            idle(2000);
            plain.push_back(timePlainLoad(view, TCorvaneWebContainer::PageUrl()));
        }
    }
    std::vector<double> stuck;
    // A failed replacement leaves the page stuck: the runs end there.
    for (int i = 0; i < runs && (stuck.empty() || stuck.back() >= 0); ++i)
        stuck.push_back(showStuckPage(window) ? timeLoad(window, QString()) : -1);
    report("page build alone (eight resources read)", build);
    report("ReInitialize to loaded, empty fragment", empty);
    report("ReInitialize to loaded, 1.5 MB fragment", big);
    report("the same after 2 s without a run, empty", emptyIdle);
    report("the same after 2 s without a run, 1.5 MB", bigIdle);
    report("ReInitialize over a stuck page to loaded", stuck);
    const double window15 = report("1.5 MB, in turns with a plain view: the window", paired);
    const double plain15 = report("1.5 MB, in turns with the window: plain view", plain);
    std::printf("the window's 1.5 MB time is %.1f%% of the plain view's\n", 100.0 * window15 / plain15);
    bool failed = false;
    for (const auto* v : {&empty, &big, &emptyIdle, &bigIdle, &stuck, &paired, &plain})
        failed = failed || std::count(v->begin(), v->end(), -1.0) > 0;
    if (failed)
        std::printf("some loads failed\n");
    return failed ? 1 : 0;
}
