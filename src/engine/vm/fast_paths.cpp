/*
 * Keeps two independent process-wide atomics: a switch seeded from the environment and a running
 * total of records.
 */
#include "engine/vm/fast_paths.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
// On unless the environment says "0" (or "off", "false", "no").
bool fromEnvironment()
{
    const char* v = std::getenv("VORN_FAST_PATHS");
    if (!v)
        return true;
    // The match is exact and case-sensitive, so "OFF" leaves the paths on.
    for (const char* off : {"0", "off", "false", "no"})
        if (std::strcmp(v, off) == 0)
            return false;
    return true;
}

std::atomic<bool>& setting()
{
    // Initialized once, thread-safely, on first use; a later store overrides the environment.
    static std::atomic<bool> on{fromEnvironment()};
    return on;
}
} // namespace

bool FastPaths() { return setting().load(std::memory_order_relaxed); }

void SetFastPaths(bool on) { setting().store(on, std::memory_order_relaxed); }

namespace {
std::atomic<long long> g_fastPathRecords{0};
} // namespace

long long FastPathRecords() { return g_fastPathRecords.load(std::memory_order_relaxed); }

// Concurrent adds lose no counts, but relaxed order publishes no other data.
void CountFastPathRecords(long long records) { g_fastPathRecords.fetch_add(records, std::memory_order_relaxed); }
