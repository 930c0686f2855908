#pragma once
// Objects of one type at addresses that stay: they are made in blocks
// taken from the heap as the objects fill them. Clearing destroys the
// objects and keeps the blocks for the objects made after it.
#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace block_store_detail {
// Makes the pages of a block just taken present at once: the objects fill
// it next, and pages first touched one by one each cost a fault. The first
// blocks of a process are left to come in as they are used: a short run
// uses little of them.
void populate(void* block, size_t bytes);

// Blocks of kPoolBlock bytes (aligned to their size) are shared by every store
// of the process: a block one store gives back is the next one another
// takes, its pages present already. A compile gives its parse tree's
// blocks back as it makes the code, whose records then fill them.
// A block given back may name its owner: an owner takes back its own
// blocks before others', and learns whether the block is one it gave back
// itself, as it left it. A store's first block is not made present at once
// (first: the store has no other): most stores of a process are small (the
// code of each form and object a script makes), and the pages of a block
// they never use cost nothing.
constexpr size_t kPoolBlock = 64 * 1024;
void* takePoolBlock(const void* owner = nullptr, bool* ownersOwn = nullptr, bool first = false);
void givePoolBlock(void* block, const void* owner = nullptr);
// Gives a block back (of no owner) with its pages given back to the system
// too: memory a process holds at its peak the block no longer adds to. Its
// pages come back, zero-filled, as the one that takes it next writes them.
void givePoolBlockEmptied(void* block);
// An owner that goes makes the blocks it gave back nobody's (each passed
// to `each` first, when given): an owner made later at the same address
// must not take them for its own.
void disownPoolBlocks(const void* owner, void (*each)(void* block) = nullptr);
// While one is set on a thread, a block asked of the empty pool there is
// first asked of it (a compile gives up what it has scanned of its parse
// tree).
struct Reclaimer {
    void (*reclaim)(void* data) = nullptr;
    void* data = nullptr;
};
// Sets a reclaimer on this thread for its life; the one set before comes back.
class ReclaimerScope {
public:
    explicit ReclaimerScope(Reclaimer reclaimer);
    ~ReclaimerScope();
    ReclaimerScope(const ReclaimerScope&) = delete;
    ReclaimerScope& operator=(const ReclaimerScope&) = delete;

private:
    Reclaimer m_before;
};
// Every block in the pool goes back to the heap.
void trimPool();
} // namespace block_store_detail

// Blocks fill most of a pool block by default: they are the pool's.
template<class T, size_t PerBlock = std::max<size_t>(1, block_store_detail::kPoolBlock / sizeof(T))>
class TBlockStore {
public:
    TBlockStore() = default;
    ~TBlockStore()
    {
        Clear();
        for (Block* block : m_blocks)
            freeBlock(block, nullptr);
        if constexpr (kPooled)
            block_store_detail::disownPoolBlocks(this);
    }
    TBlockStore(const TBlockStore&) = delete;
    TBlockStore& operator=(const TBlockStore&) = delete;

    // A new default-constructed object; its address stays until Clear.
    T* Add()
    {
        const size_t block = m_count / PerBlock;
        if (block == m_blocks.size())
            m_blocks.push_back(newBlock(this, m_blocks.empty()));
        T* object = new (m_blocks[block]->at(m_count % PerBlock)) T();
        ++m_count;
        return object;
    }
    // Destroys every object, in the order they were made; the blocks stay.
    void Clear()
    {
        ForEach([](T* object) { object->~T(); });
        m_count = 0;
    }
    // Destroys every object and gives the blocks back (to the pool, for
    // the stores that take memory next).
    void Release()
    {
        Clear();
        for (Block* block : m_blocks)
            freeBlock(block, this);
        m_blocks.clear();
    }
    size_t Count() const { return m_count; }
    // The object made k-th (0-based) since the last clear.
    T& At(size_t k) const { return *m_blocks[k / PerBlock]->at(k % PerBlock); }
    // Calls f for every object, in the order they were made.
    template<class F>
    void ForEach(F&& f) const
    {
        for (size_t k = 0; k < m_count; ++k)
            f(m_blocks[k / PerBlock]->at(k % PerBlock));
    }

private:
    struct Block {
        Block() {}
        T* at(size_t i) { return std::launder(reinterpret_cast<T*>(storage)) + i; }
        alignas(T) unsigned char storage[sizeof(T) * PerBlock];
    };
    static constexpr bool kPooled = sizeof(Block) > block_store_detail::kPoolBlock / 2
                                    && sizeof(Block) <= block_store_detail::kPoolBlock
                                    && alignof(Block) <= block_store_detail::kPoolBlock;
    // A store takes back the blocks it gave, before others' (they are where
    // its objects were).
    static Block* newBlock(const void* owner, bool first)
    {
        if constexpr (kPooled) {
            return new (block_store_detail::takePoolBlock(owner, nullptr, first)) Block;
        } else {
            Block* block = new Block;
            if (!first)
                block_store_detail::populate(block, sizeof(Block));
            return block;
        }
    }
    static void freeBlock(Block* block, const void* owner)
    {
        if constexpr (kPooled)
            block_store_detail::givePoolBlock(block, owner);
        else
            delete block;
    }
    std::vector<Block*> m_blocks;
    size_t m_count = 0;
};
