#pragma once
// Shared set-up of the web view tests: a fresh HOME (so the data folder is
// new), the web engine prepared before the application object, and helpers
// that load a fragment and run JavaScript in the page with bounded waits.
#include "ide/web/audit_script_info.h"
#include "ide/web/web_container.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <gtest/gtest.h>

namespace webtest {

// Loads a fragment through the window's interface; true when the page
// reported a successful load.
inline bool showFragment(IAuditScriptInfoWindow& window, TCorvaneWebContainer& view, const QString& html)
{
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    window.SetHTML(html);
    window.ReInitialize();
    if (!loaded.wait(60000))
        return false;
    return loaded.last().value(0).toBool();
}

// The value of a JavaScript expression in the page (an invalid QVariant
// when no answer came).
inline QVariant js(TCorvaneWebContainer& view, const QString& expression)
{
    QVariant result;
    bool answered = false;
    QEventLoop loop;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    view.page()->runJavaScript(expression, [&](const QVariant& v) {
        result = v;
        answered = true;
        loop.quit();
    });
    if (!answered)
        loop.exec();
    return result;
}

// Waits until a JavaScript expression is true in the page (asynchronous
// loads, promises); false when it never became true.
inline bool jsBecomesTrue(TCorvaneWebContainer& view, const QString& expression, int attempts = 600)
{
    for (int i = 0; i < attempts; ++i) {
        if (js(view, expression).toBool())
            return true;
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return false;
}

} // namespace webtest
