#include "engine/block_store.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Bytes of blocks taken from the heap so far by the process.
std::atomic<size_t> g_blockBytes{0};
// A process whose blocks stay below this does little work (a short script):
// its pages come in as they are used, and a page never used costs nothing.
constexpr size_t kPopulateFrom = 256 * 1024;
} // namespace

void block_store_detail::populate(void* block, size_t bytes)
{
    if (g_blockBytes.fetch_add(bytes, std::memory_order_relaxed) < kPopulateFrom)
        return;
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
// Blocks come from the system in runs mapped at once, each aligned to its
// size. A heap block aligned to its size would also touch a page or two
// of the heap's own bookkeeping around it: an eighth more memory per block.
// A run's blocks not taken yet cost address space only. Under the address
// sanitizer blocks stay the heap's, so it sees them.
#if defined(__SANITIZE_ADDRESS__)
void* newBlock() { return std::aligned_alloc(block_store_detail::kPoolBlock, block_store_detail::kPoolBlock); }
void freeBlock(void* block) { std::free(block); }
#else
constexpr size_t kRunBlocks = 16;
// count blocks aligned to their size; nullptr when the system has no room.
char* mapBlocks(size_t count)
{
    constexpr size_t kBlock = block_store_detail::kPoolBlock;
    // One block more, for the alignment; the ends beyond the blocks go back.
    const size_t bytes = (count + 1) * kBlock;
    void* const mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const uintptr_t from = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t begin = (from + kBlock - 1) & ~uintptr_t(kBlock - 1);
    const uintptr_t end = begin + count * kBlock;
    if (begin > from)
        munmap(mapped, begin - from);
    if (from + bytes > end)
        munmap(reinterpret_cast<void*>(end), from + bytes - end);
    return reinterpret_cast<char*>(begin);
}
void* newBlock()
{
    constexpr size_t kBlock = block_store_detail::kPoolBlock;
    static std::mutex lock;
    static char* next = nullptr;
    static size_t left = 0;
    const std::lock_guard<std::mutex> guard(lock);
    if (left == 0) {
        next = mapBlocks(kRunBlocks);
        if (!next)   // (a process near its address limit may still have room for one)
            return mapBlocks(1);
        left = kRunBlocks;
    }
    void* const block = next;
    next += kBlock;
    --left;
    return block;
}
void freeBlock(void* block) { munmap(block, block_store_detail::kPoolBlock); }
#endif

// The blocks given back, by the owner that gave them (nullptr: none), each
// with the order it was given in. Kept for the life of the process (never
// destroyed: stores of static objects give blocks back at exit).
struct BlockPool {
    struct Given {
        void* block;
        uint64_t order;
    };
    std::mutex lock;
    std::unordered_map<const void*, std::vector<Given>> byOwner;
    size_t count = 0;
    uint64_t given = 0;
};
BlockPool& blockPool()
{
    static BlockPool* pool = new BlockPool;
    return *pool;
}

thread_local block_store_detail::Reclaimer t_reclaimer;
thread_local bool t_reclaiming = false;

// A block for an owner: the last one it gave back when there is one, else
// the last one given back; nullptr when the pool is empty.
void* popBlock(const void* owner, bool* ownersOwn)
{
    BlockPool& pool = blockPool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    if (pool.count == 0)
        return nullptr;
    auto it = pool.byOwner.find(owner);
    if (it == pool.byOwner.end()) {
        // every list kept holds a block; the owners giving blocks are few
        it = pool.byOwner.begin();
        for (auto other = it; other != pool.byOwner.end(); ++other)
            if (other->second.back().order > it->second.back().order)
                it = other;
    }
    std::vector<BlockPool::Given>& blocks = it->second;
    void* const block = blocks.back().block;
    blocks.pop_back();
    if (ownersOwn)
        *ownersOwn = owner && it->first == owner;
    if (blocks.empty())
        pool.byOwner.erase(it);
    --pool.count;
    return block;
}
} // namespace

block_store_detail::ReclaimerScope::ReclaimerScope(Reclaimer reclaimer) : m_before(t_reclaimer)
{
    t_reclaimer = reclaimer;
}

block_store_detail::ReclaimerScope::~ReclaimerScope() { t_reclaimer = m_before; }

void block_store_detail::disownPoolBlocks(const void* owner, void (*each)(void* block))
{
    if (!owner)
        return;
    BlockPool& pool = blockPool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    const auto it = pool.byOwner.find(owner);
    if (it == pool.byOwner.end())
        return;
    std::vector<BlockPool::Given> blocks = std::move(it->second);
    pool.byOwner.erase(it);
    // merged into nobody's by the order they were given in
    std::vector<BlockPool::Given>& nobodys = pool.byOwner[nullptr];
    for (const BlockPool::Given& given : blocks)
        if (each)
            each(given.block);
    const auto middle = nobodys.insert(nobodys.end(), blocks.begin(), blocks.end());
    std::inplace_merge(nobodys.begin(), middle, nobodys.end(),
                       [](const BlockPool::Given& a, const BlockPool::Given& b) { return a.order < b.order; });
}

void block_store_detail::trimPool()
{
    BlockPool& pool = blockPool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    for (const auto& [owner, blocks] : pool.byOwner)
        for (const BlockPool::Given& given : blocks)
            freeBlock(given.block);
    pool.byOwner.clear();
    pool.count = 0;
}

void* block_store_detail::takePoolBlock(const void* owner, bool* ownersOwn, bool first)
{
    if (ownersOwn)
        *ownersOwn = false;
    if (void* block = popBlock(owner, ownersOwn))
        return block;
    if (t_reclaimer.reclaim && !t_reclaiming) {
        t_reclaiming = true;
        struct Done {
            ~Done() { t_reclaiming = false; }
        } done;
        t_reclaimer.reclaim(t_reclaimer.data);
        if (void* block = popBlock(owner, ownersOwn))
            return block;
    }
    // Aligned to its size: what lies in a block finds the block.
    void* block = newBlock();
    if (!block)
        throw std::bad_alloc();
    if (!first)
        populate(block, kPoolBlock);
    else
        g_blockBytes.fetch_add(kPoolBlock, std::memory_order_relaxed);
    return block;
}

void block_store_detail::givePoolBlockEmptied(void* block)
{
#if !defined(__SANITIZE_ADDRESS__)
    madvise(block, kPoolBlock, MADV_DONTNEED);   // (failing, the pages stay: nothing else changes)
#endif
    givePoolBlock(block);
}

void block_store_detail::givePoolBlock(void* block, const void* owner)
{
    BlockPool& pool = blockPool();
    const std::lock_guard<std::mutex> guard(pool.lock);
    pool.byOwner[owner].push_back({block, ++pool.given});
    ++pool.count;
}
