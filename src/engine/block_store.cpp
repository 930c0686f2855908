#include "engine/block_store.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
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

namespace {
// The blocks given back, the last first. Kept for the life of the process
// (never destroyed: stores of static objects give blocks back at exit).
struct BlockPool {
    std::mutex lock;
    std::vector<std::pair<void*, const void*>> blocks;   // with the owner that gave it back
};
BlockPool& blockPool()
{
    static BlockPool* pool = new BlockPool;
    return *pool;
}
} // namespace

void* block_store_detail::takePoolBlock(const void* owner, bool* ownersOwn)
{
    if (ownersOwn)
        *ownersOwn = false;
    {
        BlockPool& pool = blockPool();
        const std::lock_guard<std::mutex> guard(pool.lock);
        if (!pool.blocks.empty()) {
            // An owner takes a block it gave back, when one is among the
            // last given, before any other.
            size_t at = pool.blocks.size() - 1;
            if (owner)
                for (size_t k = at, seen = 0; seen < 64; --k, ++seen) {
                    if (pool.blocks[k].second == owner) {
                        at = k;
                        break;
                    }
                    if (k == 0)
                        break;
                }
            const auto [block, givenBy] = pool.blocks[at];
            pool.blocks[at] = pool.blocks.back();
            pool.blocks.pop_back();
            if (ownersOwn)
                *ownersOwn = owner && givenBy == owner;
            return block;
        }
    }
    // Aligned to its size: what lies in a block finds the block.
    void* block = std::aligned_alloc(kPoolBlock, kPoolBlock);
    if (!block)
        throw std::bad_alloc();
    populate(block, kPoolBlock);
    return block;
}

void block_store_detail::givePoolBlock(void* block, const void* owner)
{
    BlockPool& pool = blockPool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    pool.blocks.emplace_back(block, owner);
}
