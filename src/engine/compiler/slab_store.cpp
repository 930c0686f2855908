#include "engine/compiler/slab_store.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {
size_t pageRounded(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}
} // namespace

void* slab_detail::mapSlab(size_t bytes)
{
    void* p = mmap(nullptr, pageRounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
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

void slab_detail::releaseSlab(void* slab, size_t bytes)
{
    if (slab)
        munmap(slab, pageRounded(bytes));
}
