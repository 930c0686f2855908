#pragma once
// Waiting inside a GoogleTest test for what the event loop brings: an event
// loop runs (it sleeps until an event comes) and the condition is checked
// every few milliseconds until it holds; the caller asserts the result
// (ASSERT_TRUE(waitFor(...))). A wait is for the event, never for the
// clock: its bound is the processor time this process spends meanwhile, so
// a busy machine only makes it longer, while a loop that spins without the
// event coming fails it. A condition that never holds while the process
// idles is ended by the test's own time-out.
#include <QCoreApplication>
#include <QEventLoop>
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
    if (condition())
        return true;
    // An event loop of its own, as the code under test runs in: objects
    // whose deletion was posted go meanwhile.
    QEventLoop loop;
    QTimer check;
    bool held = false;
    const qint64 start = processCpuMs();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        held = condition();
        if (held || processCpuMs() - start > cpuMs)
            loop.quit();
    });
    check.start(5);
    loop.exec();
    return held;
}
