#include "engine/compiler/slab_store.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

namespace {
size_t pageRounded(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}
} // namespace

namespace {
// Slabs given back, kept for the next store up to a limit.
constexpr size_t kCacheLimit = 32u << 20;
struct CachedSlab {
    void* data;
    size_t bytes;
    size_t present;
};
struct SlabCache {
    std::mutex lock;
    std::vector<CachedSlab> slabs;
    size_t bytes = 0;
};
SlabCache& cache()
{
    static SlabCache* c = new SlabCache;   // never destroyed: stores may go after it
    return *c;
}
} // namespace

void* slab_detail::mapSlab(size_t bytes, size_t& present)
{
    bytes = pageRounded(bytes);
    {
        SlabCache& c = cache();
        std::lock_guard guard(c.lock);
        // The smallest cached slab that is large enough.
        auto best = c.slabs.end();
        for (auto it = c.slabs.begin(); it != c.slabs.end(); ++it)
            if (it->bytes >= bytes && (best == c.slabs.end() || it->bytes < best->bytes))
                best = it;
        if (best != c.slabs.end()) {
            void* data = best->data;
            present = std::min(best->present, bytes);
            if (best->bytes > bytes) {
                // The rest stays cached as a slab of its own.
                best->data = static_cast<char*>(best->data) + bytes;
                best->present -= present;
                best->bytes -= bytes;
            } else {
                c.slabs.erase(best);
            }
            c.bytes -= bytes;
            return data;
        }
    }
    present = 0;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void slab_detail::populate(void* from, void* to)
{
    // Whole pages only: the page of from may be present already.
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(from) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(to) + page - 1) / page * page;
#ifdef MADV_POPULATE_WRITE
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);   // a hint: failing, pages fault in as used
#endif
}

void slab_detail::releaseSlab(void* slab, size_t bytes, size_t present)
{
    if (!slab)
        return;
    bytes = pageRounded(bytes);
    {
        SlabCache& c = cache();
        std::lock_guard guard(c.lock);
        if (c.bytes + bytes <= kCacheLimit) {
            c.slabs.push_back(CachedSlab{slab, bytes, present});
            c.bytes += bytes;
            return;
        }
    }
    munmap(slab, bytes);
}
