#pragma once
// Shared set-up of the web view tests: a fresh HOME (so the data folder is
// new), the web engine prepared before the application object, and helpers
// that load a fragment and run JavaScript in the page, waiting for the
// page's answers (bounded by processor time, as waitFor is).
#include "ide/web/audit_script_info.h"
#include "ide/web/web_container.h"
#include "common/event_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <gtest/gtest.h>

namespace webtest {

// Runs waitFor(cond, cpuMs) and, in addition, gives up when the process
// has sat for stallMs of wall-clock time while stalled() held throughout
// (nothing it waits for is under way): a lost signal then fails the test
// with a message instead of holding the run until the test's time-out. A
// busy machine only slows down what is under way, which stalled() does not
// count.
inline bool waitUnlessStalled(const std::function<bool()>& cond, const std::function<bool()>& stalled,
                              int stallMs, int cpuMs)
{
    QElapsedTimer still;
    still.start();
    bool gaveUp = false;
    const bool held = waitFor([&] {
        if (cond())
            return true;
        if (!stalled())
            still.restart();
        else if (still.elapsed() > stallMs)
            gaveUp = true;
        return gaveUp;
    }, cpuMs);
    return held && !gaveUp;
}

// Starts a load of the page's address (start) and waits for its end on the
// page the view shows then (ReInitialize shows another page). Only that
// address counts: ends of other loads of that page (a spare page's warm-up
// page) are not the load asked for. Every page of the view is followed from
// before start, so no end reported during start is missed, and the load
// must report its start too (a page made by start is followed once start
// returns, so its start may have gone unseen). True when the load
// succeeded; otherwise the test fails with the reason: the load failed or
// reported no start,
// the page reported only the end of another address's load and stopped
// loading, or it sat idle a minute without its end coming.
inline bool pageLoads(TCorvaneWebContainer& view, const std::function<void()>& start)
{
    struct Ends {
        bool started = false;  // a load of the page's address
        std::optional<QWebEngineLoadingInfo::LoadStatus> page;  // its end
        QUrl other;  // the last other address whose load ended
    };
    std::map<const QWebEnginePage*, Ends> ends;
    QObject watching;  // its end disconnects what follows
    auto follow = [&](QWebEnginePage* page) {
        if (!ends.emplace(page, Ends()).second)
            return;
        QObject::connect(page, &QWebEnginePage::loadingChanged, &watching,
                         [&ends, page](const QWebEngineLoadingInfo& info) {
            Ends& e = ends[page];
            const bool ofPage = info.url().adjusted(QUrl::RemoveFragment) == TCorvaneWebContainer::PageUrl();
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
                e.started = e.started || ofPage;
            else if (ofPage)
                e.page = info.status();
            else
                e.other = info.url();
        });
    };
    for (QWebEnginePage* page : view.findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly))
        follow(page);
    follow(view.page());
    start();
    const QPointer<QWebEnginePage> shown = view.page();
    // A page followed from before start has its load's start seen too.
    const bool startSeen = ends.count(shown) > 0;
    follow(shown);  // made by start: its load ends in the event loop at the earliest
    const Ends& e = ends[shown];
    auto idle = [&] { return !shown || !shown->isLoading(); };
    const bool ended =
        waitUnlessStalled([&] { return e.page.has_value() || (!e.other.isEmpty() && idle()); }, idle, 60000, 60000);
    if (e.page.has_value()) {
        if (*e.page != QWebEngineLoadingInfo::LoadSucceededStatus)
            ADD_FAILURE() << "the page's load ended with status " << int(*e.page);
        else if (startSeen && !e.started)
            ADD_FAILURE() << "the page reported the end of its load and never its start: "
                             "the load ran into another one of that page";
        else
            return true;
    } else if (!e.other.isEmpty()) {
        ADD_FAILURE() << "the page reported the end of a load of " << e.other.toString().toStdString()
                      << " and no end of the load of the page";
    } else {
        ADD_FAILURE() << (ended ? "" : "no end of the page's load came; the page ")
                      << (idle() ? "is not loading" : "is still loading");
    }
    return false;
}

// Loads a fragment through the window's interface; true when the page
// reported a successful load.
inline bool showFragment(IAuditScriptInfoWindow& window, TCorvaneWebContainer& view, const QString& html)
{
    window.SetHTML(html);
    return pageLoads(view, [&] { window.ReInitialize(); });
}

// The value of a JavaScript expression in the page (an invalid QVariant
// when no answer came).
inline QVariant js(TCorvaneWebContainer& view, const QString& expression)
{
    // Shared with the callback, which may come after a wait that gave up.
    auto answer = std::make_shared<std::optional<QVariant>>();
    view.page()->runJavaScript(expression, [answer](const QVariant& v) { *answer = v; });
    // A renderer at work answers in the end (a page looping forever gets its
    // answer never, after the CPU bound); two minutes with no answer while the
    // page was not loading means the answer was lost.
    const QPointer<QWebEnginePage> page = view.page();
    if (!waitUnlessStalled([&] { return answer->has_value(); }, [&] { return !page || !page->isLoading(); }, 120000,
                           60000))
        ADD_FAILURE() << "no answer came for " << expression.toStdString();
    return answer->value_or(QVariant());
}

// Runs the event loop until cond holds (checked whenever events came and
// every few milliseconds); false when it did not hold within cpuMs of this
// process's processor time. It never sleeps between checks, so a page that
// talks to the IDE many times a second is served at full speed.
inline bool waitUntil(const std::function<bool()>& cond, int cpuMs = 60000) { return waitFor(cond, cpuMs); }

// Waits until a JavaScript expression is true in the page (asynchronous
// loads, promises), asking again as events come; false when it never
// became true.
inline bool jsBecomesTrue(TCorvaneWebContainer& view, const QString& expression, int cpuMs = 60000)
{
    return waitFor([&] { return js(view, expression).toBool(); }, cpuMs);
}

// Clicks the element of that id as the user would: a real mouse click on
// the view's input widget.
inline void userClick(TCorvaneWebContainer& view, const QString& id)
{
    const QVariantList r = js(view, QStringLiteral(
        "(() => { const b = document.getElementById('%1').getBoundingClientRect();"
        " return [b.left + b.width / 2, b.top + b.height / 2]; })()").arg(id)).toList();
    ASSERT_EQ(r.size(), 2) << id.toStdString();
    QWidget* target = view.focusProxy();
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(r[0].toInt(), r[1].toInt()));
}

// Watches from a timer for modal windows (what the page's dialogs or a
// leave-page question would open) and closes each one it sees, so that a
// test is never held in such a window's own event loop; seen keeps their
// texts.
class ModalWatcher {
public:
    ModalWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            auto* box = qobject_cast<QMessageBox*>(w);
            seen << (box ? box->text() : w->windowTitle());
            w->close();
        });
        m_timer.start(10);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

} // namespace webtest
