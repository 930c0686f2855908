#include "ide/system_end_requests.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ide {

namespace {

// The handler writes the signal's number into the pipe (all a handler may
// safely do); the event loop reads it.
int g_pipe[2] = {-1, -1};
std::atomic<int> g_signal{0};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

} // namespace

void TakeSystemEndRequests(std::function<void()> onRequest)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onRequest = std::move(onRequest)] {
        char number = 0;
        while (::read(g_pipe[0], &number, 1) == 1) {
            int none = 0;
            if (g_signal.compare_exchange_strong(none, number) && onRequest)
                onRequest();
        }
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        // A signal the starter set to be ignored (nohup, a background job)
        // stays ignored.
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int SystemEndSignal() { return g_signal.load(); }

void EndBySystemEndSignal()
{
    const int signal = g_signal.load();
    if (!signal)
        return;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace ide
