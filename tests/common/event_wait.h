#pragma once
// Waiting inside a GoogleTest test for what the event loop brings: events
// are processed until the condition holds or the time is up, and the
// caller asserts the result (ASSERT_TRUE(waitFor(...))), so a condition
// that never holds fails the test.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

inline bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
