#pragma once
// Waiting inside a GoogleTest test for what the event loop brings: events
// are processed (sleeping until one comes, waking every few milliseconds)
// and the condition is checked until it holds; the caller asserts the result
// (ASSERT_TRUE(waitFor(...))). A wait is for the event, never for the
// clock: its bound is the processor time this process spends meanwhile, so
// a busy machine only makes it longer, while a loop that spins without the
// event coming fails it. A condition that never holds while the process
// idles ends after a minute of the clock, a bound no busy machine reaches.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <ctime>
#include <functional>

// The processor time this process has used so far, all its threads, in
// milliseconds.
inline qint64 processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The clock's bound of every wait: a condition that never holds while the
// process idles fails by the caller's message, not at the test's time-out.
constexpr qint64 kWaitWallMs = 60000;

// The bound of a wait that is not a waitFor loop (a guard timer that ends a
// run or a watch that went wrong): over once the process has spent cpuMs of
// processor time since it began, or a minute of the clock has passed.
class WaitBound {
public:
    explicit WaitBound(qint64 cpuMs) : m_cpuMs(cpuMs), m_start(processCpuMs()) { m_wall.start(); }
    bool over() const { return processCpuMs() - m_start > m_cpuMs || m_wall.elapsed() > kWaitWallMs; }

private:
    qint64 m_cpuMs;
    qint64 m_start;
    QElapsedTimer m_wall;
};

inline bool waitFor(const std::function<bool()>& condition, int cpuMs = 5000)
{
    QTimer wake;
    wake.start(5);
    const WaitBound bound(cpuMs);
    while (!condition()) {
        if (bound.over())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Objects whose deletion was posted go, as a returning loop deletes
        // them: after the events posted before them, as a loop sends them
        // in turn (a call Qt queued with an object that a later deletion
        // frees, as an item view's editor ending with Return and losing the
        // focus, runs while the object is still there).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}
