// The audit script info window: time from ReInitialize to the page's
// load-finished signal, with the eight libraries and an empty fragment and
// with a 1.5 MB fragment; the first load (which starts the web engine's
// processes) apart from the following ones, back to back and after two
// seconds without a run (as between an author's runs, when the window has
// made ready what the next run needs), the page build alone, and the
// replacement of a page stuck in a script loop by the next fragment. The
// 1.5 MB page is also loaded, in turns with the window, by a plain web view
// of its own profile that serves the same bytes from memory, each time in a
// fresh page that has loaded the page with an empty body first (as the
// window's spare has): the window's time against the engine's own, and the
// processor time of the page's renderer (which a busy machine changes less)
// against the plain view's.
// Usage: audit_info_bench [runs] (default 10); runs on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise, with HOME in a temporary
// folder.
#include "ide/web/audit_script_info.h"
#include "ide/web/web_container.h"
#include "process_memory.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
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
#include <functional>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A load: milliseconds from its start to loadFinished (-1 when it failed
// or took over a minute), and the processor time of the page's renderer
// meanwhile.
struct Load {
    double ms = -1;
    double rendererMs = -1;
};

Load timed(QWebEngineView& view, const std::function<void()>& start)
{
    QEventLoop loop;
    Load load;
    Clock::time_point t0;
    qint64 renderer = 0;
    double cpu0 = -1;
    // Taken as the page reports it has loaded, before what else answers the
    // signal (the window makes its next spare ready then).
    auto c = QObject::connect(&view, &QWebEngineView::loadFinished, &loop, [&](bool success) {
        if (success)
            load.ms = ms(t0);
        if (cpu0 >= 0 && view.page()->renderProcessPid() == renderer)
            load.rendererMs = bench::processCpuMs(renderer) - cpu0;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    t0 = Clock::now();
    start();
    // The renderer has had nothing of the page yet: the request is served
    // from this thread's event loop.
    renderer = view.page()->renderProcessPid();
    cpu0 = bench::processCpuMs(renderer);
    loop.exec();
    QObject::disconnect(c);
    return load;
}

Load load(TFrmAuditScriptInfo& window, const QString& html)
{
    window.SetHTML(html);
    return timed(*window.htmlContainer, [&] { window.ReInitialize(); });
}

double timeLoad(TFrmAuditScriptInfo& window, const QString& html)
{
    return load(window, html).ms;
}

// Serves the window's page, and its page with an empty body under the
// window's warm-up address.
class FixedPages : public QWebEngineUrlSchemeHandler {
public:
    FixedPages(QByteArray page, QByteArray warm, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), m_page(std::move(page)), m_warm(std::move(warm)) {}
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        auto* buffer = new QBuffer(job);
        buffer->setData(job->requestUrl() == TCorvaneWebContainer::PageUrl() ? m_page : m_warm);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html"), buffer);
    }

private:
    QByteArray m_page;
    QByteArray m_warm;
};

// Waits until the page the window makes ready after a load (its spare, the
// page made last) has loaded.
void waitForSpare(TFrmAuditScriptInfo& window)
{
    const auto pages = window.htmlContainer->findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly);
    if (pages.isEmpty() || pages.last() == window.htmlContainer->page())
        return;
    QEventLoop loop;
    QObject::connect(pages.last(), &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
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

void report(const char* what, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("%-46s median %8.1f ms   min %8.1f   max %8.1f   (%zu runs)\n", what, v[v.size() / 2],
                v.front(), v.back(), v.size());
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
    // after the same pause, and each in a page of its own that has loaded
    // the page with an empty body before the pause (the window's spare, and
    // a new page of the plain view).
    window.SetHTML(large);
    QWebEngineProfile plainProfile;
    plainProfile.installUrlSchemeHandler(TCorvaneWebContainer::Scheme,
                                         new FixedPages(window.htmlContainer->BuildPage().toUtf8(),
                                                        window.htmlContainer->WarmPageData(), &plainProfile));
    std::vector<double> paired, plain, pairedCpu, plainCpu;
    {
        QWebEngineView view;
        view.resize(window.htmlContainer->size());
        view.show();
        (void)load(window, large);
        waitForSpare(window);
        for (int i = 0; i < runs; ++i) {
            idle(2000);
            const Load w = load(window, large);
            waitForSpare(window);
            const QPointer<QWebEnginePage> old = view.page();
            view.setPage(new QWebEnginePage(&plainProfile, &view));
            if (old)
                old->deleteLater();
            (void)timed(view, [&] { view.load(QUrl(QStringLiteral("vorn-audit://page/warm.html"))); });
            idle(2000);
            const Load p = timed(view, [&] { view.load(TCorvaneWebContainer::PageUrl()); });
            paired.push_back(w.ms);
            pairedCpu.push_back(w.rendererMs);
            plain.push_back(p.ms);
            plainCpu.push_back(p.rendererMs);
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
    report("1.5 MB, in turns with a plain view: the window", paired);
    report("1.5 MB, in turns with the window: plain view", plain);
    report("the same, the window's renderer processor time", pairedCpu);
    report("the same, the plain view's renderer processor", plainCpu);
    // Each pair ran within seconds, so under the same load: the middle of
    // the pairs' ratios.
    auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> r;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] > 0 && b[i] > 0)
                r.push_back(100.0 * a[i] / b[i]);
        std::sort(r.begin(), r.end());
        return r.empty() ? -1.0 : r[r.size() / 2];
    };
    std::printf("the window against the plain view, median of the pairs: time %.1f%%, renderer processor time %.1f%%\n",
                ratio(paired, plain), ratio(pairedCpu, plainCpu));
    bool failed = false;
    for (const auto* v : {&empty, &big, &emptyIdle, &bigIdle, &stuck, &paired, &plain})
        failed = failed || std::count(v->begin(), v->end(), -1.0) > 0;
    if (failed)
        std::printf("some loads failed\n");
    return failed ? 1 : 0;
}
