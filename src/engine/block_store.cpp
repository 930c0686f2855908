#include "engine/block_store.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

void block_store_detail::populate(void* block, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // The whole pages inside the block.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);   // a hint: failing, pages fault in as used
#else
    (void)block;
    (void)bytes;
#endif
}
