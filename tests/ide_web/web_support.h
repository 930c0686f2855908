#pragma once
// Shared set-up of the web view tests: a fresh HOME (so the data folder is
// new), the web engine prepared before the application object, and helpers
// that load a fragment and run JavaScript in the page, waiting for the
// page's answers (bounded by processor time, as waitFor is).
#include "ide/web/audit_script_info.h"
#include "ide/web/web_container.h"
#include "common/event_wait.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <functional>
#include <memory>
#include <optional>
#include <gtest/gtest.h>

namespace webtest {

// Starts a load of the page's address (start) and waits for its end on the
// page the view shows then (ReInitialize makes a new page). Only that
// address counts: a spare page that becomes the view's page may still be
// loading the warm-up page, whose end the view passes on too. True when the
// load succeeded.
inline bool pageLoads(TCorvaneWebContainer& view, const std::function<void()>& start)
{
    std::optional<bool> succeeded;
    QObject watching;  // its end disconnects what follows
    auto follow = [&](QWebEnginePage* page) {
        QObject::connect(page, &QWebEnginePage::loadingChanged, &watching, [&](const QWebEngineLoadingInfo& info) {
            if (info.url().adjusted(QUrl::RemoveFragment) == TCorvaneWebContainer::PageUrl()
                && info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                succeeded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
        });
    };
    QWebEnginePage* before = view.page();
    follow(before);
    start();
    if (view.page() != before) {
        QObject::disconnect(before, nullptr, &watching, nullptr);
        follow(view.page());
    }
    return waitFor([&] { return succeeded.has_value(); }, 60000) && *succeeded;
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
    waitFor([&] { return answer->has_value(); }, 60000);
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
