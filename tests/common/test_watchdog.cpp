// Linked into every test program: a test that runs without end (a script
// whose loop never ends, a wait that spins) fails with its name once it
// has used VORN_TEST_CPU_SECONDS of processor time, long before CTest's
// time-out; a test that ends by a signal says its name first. The bound is
// processor time, which a busy machine does not stretch: a test that ends
// uses a small part of it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#ifndef VORN_TEST_CPU_SECONDS
#define VORN_TEST_CPU_SECONDS 60
#endif
#define VORN_TEXT_OF(x) #x
#define VORN_TEXT(x) VORN_TEXT_OF(x)

namespace {

// The running test's name, for the signal handlers (which may only write).
char g_test[512] = "(before the first test)";

void say(const char* a, const char* b = "", const char* c = "")
{
    for (const char* s : {a, b, c})
        if (const size_t n = std::strlen(s))
            (void)!::write(STDERR_FILENO, s, n);
}

extern "C" void overTime(int)
{
    say("\n[  FAILED  ] ", g_test, ": ran over " VORN_TEXT(VORN_TEST_CPU_SECONDS) " s of processor time, stopped\n");
    ::_exit(124);
}

extern "C" void crashed(int sig)
{
    const char* name = sig == SIGSEGV ? "SIGSEGV" : sig == SIGBUS ? "SIGBUS" : sig == SIGFPE ? "SIGFPE"
                       : sig == SIGILL ? "SIGILL" : "SIGABRT";
    say("\n[  FAILED  ] ", g_test, ": ended by ");
    say(name, "\n");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

double processorSeconds()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + 1e-6 * double(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
}

class Watchdog : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::snprintf(g_test, sizeof g_test, "%s.%s", test.test_suite_name(), test.name());
        // Each test gets the bound anew: the soft limit of the process's
        // processor time set that far beyond what it has used.
        rlimit limit{};
        if (::getrlimit(RLIMIT_CPU, &limit) != 0)
            return;
        const rlim_t wanted = rlim_t(processorSeconds()) + 1 + VORN_TEST_CPU_SECONDS;
        if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max) {
            limit.rlim_cur = wanted;
            ::setrlimit(RLIMIT_CPU, &limit);
        }
    }
};

bool install()
{
    std::signal(SIGXCPU, overTime);
    // (A sanitizer's own handlers stay: they report more.)
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction now{};
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_DFL && !(now.sa_flags & SA_SIGINFO))
            std::signal(sig, crashed);
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    return true;
}

const bool installed = install();

} // namespace
