#pragma once
// The records of a script, in chunks of address space (record_cold): each
// chunk has a header slot and the records, and one cold word per slot in
// the cold words' range. The chunks come from one process-wide range; the pages of a chunk
// are made present a window at a time as records fill it. A store keeps
// its chunks when cleared, so a later compile reuses present memory; a
// store that goes gives its chunks back for the next one.
//
// The store also holds what the cold words refer to: each distinct string
// once (a record keeps its number), the pairs of strings of records with a
// second string, and a side table for the records with binding data.
#include "engine/vm/instructions.h"

#include <QString>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class TRecordStore {
public:
    TRecordStore() = default;
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    // Room for at least n more records without a further chunk.
    void Reserve(size_t n);
    // A new default record (no strings, position 0); its address stays
    // until Clear.
    TSimplifiedCode* Add()
    {
        if (m_current == m_chunks.size() || m_chunks[m_current].used == record_cold::kChunkSlots)
            nextChunk();
        Chunk& c = m_chunks[m_current];
        const uint32_t slot = c.used;
        if (slot >= c.present)
            makePresent(c, slot);
        TSimplifiedCode* r = new (c.base + size_t(slot) * sizeof(TSimplifiedCode)) TSimplifiedCode();
        *record_cold::chunkWord(r) = 0;
        ++c.used;
        ++m_count;
        return r;
    }
    // Drops every record and the strings; the chunks (and their present
    // pages) stay.
    void Clear();
    size_t Count() const { return m_count; }

    // The number of a string in the table (0: the empty string).
    uint32_t Intern(const QString& s)
    {
        if (s.isEmpty())
            return 0;
        // A string sharing the characters of one seen lately is found by
        // their address (the entry keeps them, so the address is theirs).
        // The names records take share their variable's or routine's copy.
        Recent& r = m_recent[(reinterpret_cast<uintptr_t>(s.constData()) >> 4) & (m_recent.size() - 1)];
        if (r.string.constData() == s.constData() && r.string.size() == s.size())
            return r.id;
        const uint32_t id = intern(s);
        r.string = s;
        r.id = id;
        return id;
    }
    const QString& StringAt(uint32_t id) const { return m_blocks[id >> kBlockShift][id & (kBlockSize - 1)]; }

    // The strings of a record with a second string.
    struct Pair {
        uint32_t string;
        uint32_t string2;
    };
    uint32_t AddPair(uint32_t string, uint32_t string2);
    Pair& PairAt(uint32_t index) { return m_pairs[index]; }
    const Pair& PairAt(uint32_t index) const { return m_pairs[index]; }

    // Cold fields of a record with binding data (its word holds the data).
    struct Side {
        int32_t debug = 0;
        uint32_t string = 0;
        uint32_t string2 = 0;
    };
    Side& SideOf(const TSimplifiedCode* r) { return m_side[r]; }
    const Side* FindSide(const TSimplifiedCode* r) const
    {
        auto it = m_side.find(r);
        return it == m_side.end() ? nullptr : &it->second;
    }
    void DropSide(const TSimplifiedCode* r) { m_side.erase(r); }

    // The store a chunk record belongs to.
    static TRecordStore* Of(const TSimplifiedCode* r)
    {
        const uintptr_t chunk = reinterpret_cast<uintptr_t>(r) & ~(record_cold::kChunkBytes - 1);
        return reinterpret_cast<const Header*>(chunk)->store;
    }

private:
    struct Header {
        TRecordStore* store;
    };
    struct Chunk {
        char* base;
        uint32_t used;      // slots in use, the header's included
        uint32_t present;   // slots whose record and cold word are present
        uint32_t asked;     // slots present or asked of the slab worker
        std::atomic<char*>* ready;   // the worker's mark: records present up to here
    };
    struct Recent {
        QString string;
        uint32_t id = 0;
    };
    static constexpr int kBlockShift = 8;
    static constexpr uint32_t kBlockSize = 1u << kBlockShift;

    void nextChunk();
    void takeChunk();
    void makePresent(Chunk& c, uint32_t slot);
    uint32_t intern(const QString& s);
    void grow();

    std::vector<Chunk> m_chunks;
    std::deque<std::atomic<char*>> m_ready;   // the chunks' ready marks, where the worker finds them
    size_t m_current = 0;
    size_t m_count = 0;
    // Strings by number, in blocks that do not move.
    std::vector<std::unique_ptr<QString[]>> m_blocks;
    uint32_t m_strings = 0;
    // Open-addressed table of string numbers by hash, and each string's hash.
    std::vector<uint32_t> m_table;
    std::vector<uint32_t> m_hashes;
    std::array<Recent, 256> m_recent;
    std::vector<Pair> m_pairs;
    std::unordered_map<const TSimplifiedCode*, Side> m_side;
};
