#include "engine/compiler/slab_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {
struct Item {
    uint64_t value = 7;
    char pad[56];
};
} // namespace

// Objects spread over many windows and several slabs, filled while the
// worker makes pages ahead present, keep their values; a store that goes
// while pages are still asked of the worker gives its slabs to the next
// store, whose objects start default-constructed.
TEST(SlabStore, ObjectsKeepTheirValuesAcrossWindowsSlabsAndStores)
{
    constexpr size_t kCount = 40000;   // about 2.5 MB: well past the first slab
    for (int round = 0; round < 3; ++round) {
        TSlabStore<Item> store;
        std::vector<Item*> items;
        for (size_t i = 0; i < kCount; ++i) {
            Item* item = store.Add();
            ASSERT_EQ(item->value, 7u);
            item->value = i * 3 + round;
            items.push_back(item);
        }
        ASSERT_EQ(store.Count(), kCount);
        for (size_t i = 0; i < kCount; ++i)
            ASSERT_EQ(items[i]->value, i * 3 + round);
        size_t seen = 0;
        store.ForEach([&](const Item* item) { ASSERT_EQ(item, items[seen++]); });
        EXPECT_EQ(seen, kCount);
        store.Clear();
        EXPECT_EQ(store.Add()->value, 7u);
    }
}

// Stores on several threads at once share the worker and the slabs given back.
TEST(SlabStore, StoresOnSeveralThreads)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 4; ++round) {
                TSlabStore<Item> store;
                std::vector<Item*> items;
                for (uint64_t i = 0; i < 20000; ++i) {
                    Item* item = store.Add();
                    failures[t] += item->value != 7;
                    item->value = i ^ uint64_t(t);
                    items.push_back(item);
                }
                for (uint64_t i = 0; i < items.size(); ++i)
                    failures[t] += items[i]->value != (i ^ uint64_t(t));
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// Heap made ready ahead is given back once, whether released first or only
// when it goes, and allocations after it are sound; a request no longer
// than one made before takes nothing.
TEST(SlabStore, HeapAheadGivesItsPiecesBackOnce)
{
    for (size_t bytes : {size_t(3) << 20, size_t(1) << 20, size_t(4) << 20}) {
        {
            THeapAhead ahead(bytes);
            ahead.Release();
            std::vector<std::vector<char>> blocks;
            for (int i = 0; i < 200; ++i)
                blocks.emplace_back(size_t(1000 + i * 37), char(i));
            for (int i = 0; i < 200; ++i)
                ASSERT_EQ(blocks[size_t(i)].back(), char(i));
        }
        THeapAhead unreleased(bytes + 1);
    }
}
