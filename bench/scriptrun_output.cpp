// The script runner's standard output (scriptrun_output.h).
//
// One thread writes (the program's main thread); a signal handler may run
// on any thread, also in the middle of a write. They share the buffer by
// two lock-free atomics: gFilled, the bytes of the buffer that are complete
// (a line is copied in before gFilled moves past it), and gState, who may
// write the buffer out: the program (kFlushing) or, once a signal ends the
// run, the handler (kEnding). A signal while the program writes leaves the
// rest to it: that write ends the run by the signal when it is done.
#include "scriptrun_output.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace runner_output {

namespace {

constexpr size_t kSize = 1 << 16;
char gBuffer[kSize];
std::atomic<size_t> gFilled{0};

enum : int { kIdle, kFlushing, kEnding };
std::atomic<int> gState{kIdle};
// The signal that ends the run.
std::atomic<int> gSignal{0};

static_assert(std::atomic<size_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

bool gLineByLine = false;
int gFailure = 0;

// Writes the bytes to standard output. False when it stopped short: an
// error (its number in error), or a signal that ends the run interrupted a
// write that waited (error 0). Only calls that are safe in a signal handler.
bool writeAll(const char* p, size_t n, int& error)
{
    while (n > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, p, n);
        if (written > 0) {
            p += written;
            n -= size_t(written);
            continue;
        }
        if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (gState.load() == kEnding)
                return false;
            if (errno != EINTR) {
                // Standard output was left non-blocking by whoever opened
                // it: wait until it takes bytes again.
                pollfd out{STDOUT_FILENO, POLLOUT, 0};
                ::poll(&out, 1, -1);
            }
            continue;
        }
        error = written < 0 ? errno : EIO;
        return false;
    }
    return true;
}

// Ends the process by the signal, as it would have ended without a handler.
// Inside the handler the signal stays blocked until the handler returns,
// and is delivered then.
void endBy(int signal, bool inHandler)
{
    struct sigaction plain{};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
    if (!inHandler)
        ::_exit(128 + signal);
}

void onSignal(int signal)
{
    const int saved = errno;
    gSignal.store(signal);
    int state = gState.load();
    for (;;) {
        if (state == kIdle) {
            if (gState.compare_exchange_weak(state, kEnding)) {
                int error = 0;
                writeAll(gBuffer, gFilled.load(std::memory_order_acquire), error);
                endBy(signal, true);
                break;
            }
        } else if (state == kFlushing) {
            // The program is writing the buffer out: it ends the run when
            // that write is done (or at once, when the write waits).
            if (gState.compare_exchange_weak(state, kEnding))
                break;
        } else {
            break;   // another signal is ending the run already
        }
    }
    errno = saved;
}

// Writes the bytes out as the buffer's owner. From the buffer itself, it is
// empty afterwards.
void writeOut(const char* p, size_t n)
{
    int state = kIdle;
    if (!gState.compare_exchange_strong(state, kFlushing)) {
        // A handler on another thread is writing the buffer out and ends
        // the process.
        for (;;)
            ::pause();
    }
    // After a failed write the lines are lost: nothing more is written, so
    // that no later line appears after a gap.
    int error = 0;
    if (gFailure == 0 && !writeAll(p, n, error) && error != 0)
        gFailure = error;
    if (p == gBuffer)
        gFilled.store(0, std::memory_order_relaxed);
    state = kFlushing;
    if (!gState.compare_exchange_strong(state, kIdle))
        endBy(gSignal.load(), false);
}

} // namespace

void Start()
{
    gLineByLine = ::isatty(STDOUT_FILENO) == 1;
    // The signals not ignored at the start (a shell's background job
    // ignores SIGINT, and keeps ignoring it). No SA_RESTART: a write that
    // waits for a reader who never reads ends when the signal comes.
    struct sigaction handler{};
    handler.sa_handler = onSignal;
    sigemptyset(&handler.sa_mask);
    sigaddset(&handler.sa_mask, SIGINT);
    sigaddset(&handler.sa_mask, SIGTERM);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction before{};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(signal, &handler, nullptr);
    }
    std::atexit(Flush);
}

void WriteLine(const char* data, size_t size)
{
    size_t filled = gFilled.load(std::memory_order_relaxed);
    if (size >= kSize - filled) {
        Flush();
        filled = 0;
        if (size >= kSize) {
            writeOut(data, size);
            size = 0;
        }
    }
    std::memcpy(gBuffer + filled, data, size);
    gBuffer[filled + size] = '\n';
    gFilled.store(filled + size + 1, std::memory_order_release);
    if (gLineByLine)
        Flush();
}

void Flush()
{
    if (const size_t filled = gFilled.load(std::memory_order_relaxed))
        writeOut(gBuffer, filled);
}

int Failure()
{
    return gFailure;
}

} // namespace runner_output
