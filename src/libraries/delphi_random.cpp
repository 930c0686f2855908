/*
 * Keeps one process-wide seed in an atomic and derives each float or integer draw from the seed
 * value that a compare-and-swap step has just stored.
 */
#include "libraries/delphi_random.h"

#include <atomic>

namespace delphi_random {
namespace {

std::atomic<uint32_t> seed{0};

// Advances the seed and returns the new one.
uint32_t next()
{
    uint32_t current = seed.load(std::memory_order_relaxed);
    uint32_t following;
    do {
        following = current * 0x08088405u + 1u;
    } while (!seed.compare_exchange_weak(current, following, std::memory_order_relaxed));
    return following;
}

} // namespace

double Random()
{
    constexpr double twoToMinus32 = 1.0 / 4294967296.0;
    return double(next()) * twoToMinus32;
}

int32_t Random(int32_t range)
{
    // With a range of 10 and a new seed of 0x80000000 the product is 0x500000000, whose high half
    // is 5.
    const uint64_t product = uint64_t(uint32_t(range)) * uint64_t(next());
    return int32_t(uint32_t(product >> 32));
}

int32_t RandSeed() { return int32_t(seed.load(std::memory_order_relaxed)); }

void SetRandSeed(int32_t value) { seed.store(uint32_t(value), std::memory_order_relaxed); }

} // namespace delphi_random
