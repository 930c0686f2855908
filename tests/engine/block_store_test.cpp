#include "engine/block_store.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {
struct Item {
    uint64_t value = 7;
    QString text;   // an object with something to release
};

struct alignas(4096) Page {
    char bytes[4096];
};

// Address space of the process in bytes.
size_t mappedBytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0;
    if (f) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return size_t(pages) * size_t(sysconf(_SC_PAGESIZE));
}

// Resident memory of the process in bytes.
size_t residentBytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}
} // namespace

// Objects over many blocks keep their values and addresses and are visited
// in the order they were made; a clear destroys them (their strings go) and
// the objects made after it start default-constructed again.
TEST(BlockStore, ObjectsKeepValuesAndAddressesOverBlocksAndClears)
{
    constexpr size_t kCount = 40000;
    TBlockStore<Item> store;
    const QString shared = QString::number(12345) + QStringLiteral(" shared");
    for (int round = 0; round < 3; ++round) {
        std::vector<Item*> items;
        for (size_t i = 0; i < kCount; ++i) {
            Item* item = store.Add();
            ASSERT_EQ(item->value, 7u);
            ASSERT_TRUE(item->text.isNull());
            item->value = i * 3 + round;
            item->text = shared;
            items.push_back(item);
        }
        ASSERT_EQ(store.Count(), kCount);
        for (size_t i = 0; i < kCount; ++i)
            ASSERT_EQ(items[i]->value, i * 3 + round);
        size_t seen = 0;
        store.ForEach([&](const Item* item) { ASSERT_EQ(item, items[seen++]); });
        EXPECT_EQ(seen, kCount);
        EXPECT_FALSE(shared.isDetached());   // held by the items too
        store.Clear();
        EXPECT_TRUE(shared.isDetached());
        EXPECT_EQ(store.Count(), 0u);
    }
}

// Over-aligned objects are placed at their alignment.
TEST(BlockStore, OverAlignedObjectsAreAligned)
{
    TBlockStore<Page, 4> store;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(store.Add()) % 4096, 0u);
}

// Blocks of the shared size go back to the process's pool when their store
// goes, and the next store takes them, last given first; other sizes come
// from the heap.
TEST(BlockStore, BlocksOfThePoolSizeAreSharedByStores)
{
    struct Record {
        char bytes[128];
    };
    constexpr size_t kPerBlock = block_store_detail::kPoolBlock / sizeof(Record);
    std::vector<Record*> firsts;
    {
        TBlockStore<Record, kPerBlock> store;
        for (size_t i = 0; i < 3 * kPerBlock; ++i) {
            Record* r = store.Add();
            if (i % kPerBlock == 0)
                firsts.push_back(r);
        }
    }
    TBlockStore<Page, 16> pages;   // the same block size, another type
    EXPECT_EQ(static_cast<void*>(pages.Add()), static_cast<void*>(firsts[2]));
    TBlockStore<Record, kPerBlock> again;
    EXPECT_EQ(static_cast<void*>(again.Add()), static_cast<void*>(firsts[1]));
}

// A block is its giver's own only while the giver lives: an owner made
// later at the same address (the heap gives addresses again) takes the
// blocks a store there gave back as anyone's, not as blocks it left itself.
TEST(BlockStore, BlocksOfAnOwnerThatWentAreNobodysOwn)
{
    struct Record {
        char bytes[128];
    };
    using Store = TBlockStore<Record>;
    alignas(Store) unsigned char place[sizeof(Store)];
    auto* store = new (place) Store;
    std::memset(static_cast<void*>(store->Add()), 0xA5, sizeof(Record));
    store->Release();   // given back under the store's address
    bool own = false;
    void* block = block_store_detail::takePoolBlock(place, &own);
    EXPECT_TRUE(own);   // the live store takes its own back
    block_store_detail::givePoolBlock(block, place);
    store->~Store();
    own = true;
    block = block_store_detail::takePoolBlock(place, &own);
    EXPECT_FALSE(own);
    block_store_detail::givePoolBlock(block);
}

// A block taken back is the taker's own only when the taker itself gave it
// back (and still lives): never one of nobody's, nor another owner's, nor
// one of an owner that went, whichever the pool hands out.
TEST(BlockStore, AnOwnersOwnBlocksAreThoseItGaveBackAlone)
{
    using namespace block_store_detail;
    trimPool();
    int ownerA = 0, ownerB = 0, ownerC = 0;   // (three addresses)
    const void* const a = &ownerA;
    const void* const b = &ownerB;
    const void* const c = &ownerC;
    struct Case {
        const char* what;
        const void* giver;   // nullptr: nobody's
        const void* taker;
        bool disowned;       // the giver went before the take
        bool own;
    };
    const Case cases[] = {
        {"its own", a, a, false, true},
        {"nobody's, taken by an owner", nullptr, a, false, false},
        {"nobody's, taken by nobody", nullptr, nullptr, false, false},
        {"another owner's", b, a, false, false},
        {"an owner's, taken by nobody", b, nullptr, false, false},
        {"its own, after it went", a, a, true, false},
        {"another's that went", b, a, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        void* given = takePoolBlock();
        givePoolBlock(given, k.giver);
        if (k.disowned)
            disownPoolBlocks(k.giver);
        bool own = !k.own;
        void* taken = takePoolBlock(k.taker, &own);
        EXPECT_EQ(taken, given);
        EXPECT_EQ(own, k.own);
        givePoolBlock(taken);
        // with blocks of others in the pool, given before and after it
        void* before = takePoolBlock();
        void* mine = takePoolBlock();
        void* after = takePoolBlock();
        givePoolBlock(before, c);
        givePoolBlock(mine, k.giver);
        givePoolBlock(after, k.giver == b ? c : b);
        if (k.disowned)
            disownPoolBlocks(k.giver);
        std::vector<void*> blocks;
        for (int n = 0; n < 3; ++n) {
            own = true;
            blocks.push_back(takePoolBlock(k.taker, &own));
            EXPECT_EQ(own, k.own && blocks.back() == mine) << "block " << n;
        }
        if (k.own)
            EXPECT_EQ(blocks.front(), mine);   // its own first
        for (void* block : blocks)
            givePoolBlock(block);
        trimPool();
    }
}

// Blocks the pool takes from the system are aligned to their size and cost
// their own pages alone (no bookkeeping of the heap's beside each); the
// pool's trim gives them all back.
TEST(BlockStore, FreshPoolBlocksCostTheirOwnPagesAlone)
{
    using namespace block_store_detail;
    trimPool();
    constexpr size_t kBlocks = 256;
    std::vector<void*> blocks;
    blocks.reserve(kBlocks);
    [[maybe_unused]] const size_t before = residentBytes();
    for (size_t i = 0; i < kBlocks; ++i) {
        void* block = takePoolBlock();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kPoolBlock, 0u);
        std::memset(block, int(i), kPoolBlock);
        blocks.push_back(block);
    }
#if !defined(__SANITIZE_ADDRESS__)   // (the sanitizer build's blocks are the heap's, for it to see them)
    const size_t taken = residentBytes() - before;
    EXPECT_GE(taken, kBlocks * kPoolBlock);
    // A page a block more would be 1 MB here.
    EXPECT_LE(taken, kBlocks * kPoolBlock + 256 * 1024);
#endif
    for (size_t i = 0; i < kBlocks; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[kPoolBlock - 1], static_cast<unsigned char>(i));
    for (void* block : blocks)
        givePoolBlock(block);
    trimPool();
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LE(residentBytes(), before + 256 * 1024);
#endif
}

// A process near its address limit, with room for a few blocks but not for
// a run of them, still gets blocks one by one.
TEST(BlockStore, BlocksComeOneByOneNearTheAddressLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves address space of its own";
#else
    using namespace block_store_detail;
    trimPool();
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    // Room for six blocks mapped one by one (each with room to align it),
    // not for a run of sixteen.
    std::vector<void*> blocks;
    blocks.reserve(4);
    rlimit tight = before;
    tight.rlim_cur = rlim_t(mappedBytes() + 6 * 2 * kPoolBlock);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    bool failed = false;
    for (int i = 0; i < 4 && !failed; ++i) {
        try {
            blocks.push_back(takePoolBlock());
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }
    setrlimit(RLIMIT_AS, &before);
    EXPECT_FALSE(failed);
    for (void* block : blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kPoolBlock, 0u);
        std::memset(block, 1, kPoolBlock);
        givePoolBlock(block);
    }
    trimPool();
#endif
}
