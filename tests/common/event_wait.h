#pragma once
// Waiting inside a GoogleTest test for what the event loop brings: events
// are processed (sleeping until one comes, waking every few milliseconds)
// and the condition is checked until it holds; the caller asserts the result
// (ASSERT_TRUE(waitFor(...))). A wait is for the event, never for the
// clock: its bound is the processor time this process spends meanwhile, so
// a busy machine only makes it longer, while a loop that spins without the
// event coming fails it. A condition that never holds while the process
// idles is ended by the test's own time-out.
#include <QCoreApplication>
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

inline bool waitFor(const std::function<bool()>& condition, int cpuMs = 5000)
{
    QTimer wake;
    wake.start(5);
    const qint64 start = processCpuMs();
    while (!condition()) {
        if (processCpuMs() - start > cpuMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Objects whose deletion was posted go, as a returning loop deletes
        // them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}
