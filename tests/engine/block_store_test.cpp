#include "engine/block_store.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <vector>

namespace {
struct Item {
    uint64_t value = 7;
    QString text;   // an object with something to release
};

struct alignas(4096) Page {
    char bytes[4096];
};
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
