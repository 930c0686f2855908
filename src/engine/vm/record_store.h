#pragma once
// The instruction records of a list, in blocks of the shared pool: each
// block holds its records and, beside them, their cold data (binding data,
// source positions, the numbers of their names) and the store it belongs
// to (see record_block in instructions.h). The names themselves are kept
// by the store, each pair of them once: records with the same names share
// their entry.
#include "engine/block_store.h"
#include "engine/vm/instructions.h"

#include <QString>
#include <array>
#include <unordered_map>
#include <vector>

class TRecordStore {
public:
    TRecordStore() = default;
    ~TRecordStore();
    TRecordStore(const TRecordStore&) = delete;
    TRecordStore& operator=(const TRecordStore&) = delete;

    // A new zero-filled record with no position, names or binding data; its
    // address stays until it is removed or the store cleared.
    TSimplifiedCode* Add();
    // The record goes; its slot is the next one Add gives.
    void Remove(TSimplifiedCode* record);
    // Every record goes; the blocks stay for the records made next.
    void Clear();
    // Records in the store.
    size_t Count() const { return m_count - m_free.size(); }

private:
    friend struct TSimplifiedCode;
    friend class TRecordTable;
    friend void swap(TSimplifiedCode& a, TSimplifiedCode& b);
    struct Names {
        QString string;
        QString string2;
    };
    // The names of a record by their number (1-based). An entry never
    // changes once made: a record given other names takes another entry.
    const Names& names(uint32_t number) const { return m_names.At(number - 1); }
    // The number of the entry of these names, made if there is none yet;
    // 0 for two empty names.
    uint32_t numberOf(const QString& string, const QString& string2);
    void growIndex();

    std::vector<char*> m_blocks;
    // Slots used so far (including those removed since).
    size_t m_count = 0;
    std::vector<TSimplifiedCode*> m_free;
    // In blocks of the pool, as the records: a name read from one record
    // stays while another gets names, and the names take the blocks the
    // parse tree gives back.
    TBlockStore<Names> m_names;
    // The entries by the hash of their names (open addressing, at most half
    // full; number 0: a free slot).
    struct IndexSlot {
        uint32_t hash;
        uint32_t number;
    };
    std::vector<IndexSlot> m_index;
    // Binding data too far from its record's block to be held there, by record.
    std::unordered_map<const TSimplifiedCode*, void*> m_farBindings;
    // Names numbers of kManyNames and over, by record.
    std::unordered_map<const TSimplifiedCode*, uint32_t> m_manyNames;
};

// The records of a list by their 0-based position, four bytes each
// (binding indexes every record of a list at once): a record by its
// distance in records from the lowest block of the store (the store's
// blocks lie near each other), any other by its place in a list of its
// own. The records stay where they are while it is read.
class TRecordTable {
public:
    explicit TRecordTable(const TRecordStore& store);
    ~TRecordTable();
    TRecordTable(const TRecordTable&) = delete;
    TRecordTable& operator=(const TRecordTable&) = delete;
    void reserve(size_t count) { m_chunks.reserve((count + kChunk - 1) / kChunk); }
    void push_back(TSimplifiedCode* record)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(record);
        if (address >= m_base && (address - m_base) / 64 < kOther) [[likely]]
            pushEntry(uint32_t((address - m_base) / 64));
        else
            pushOther(record);
    }
    size_t size() const { return m_size; }
    // The entries go back to the pool, their pages to the system: the
    // table reads nothing after it (a binding's last scans read the
    // records through steps, see TRecordSteps).
    void release();
    [[gnu::always_inline]] TSimplifiedCode* operator[](size_t i) const
    {
        const uint32_t entry = m_chunks[i / kChunk][i % kChunk];
        if (entry & kOther) [[unlikely]]
            return m_other[entry & ~kOther];
        return reinterpret_cast<TSimplifiedCode*>(m_base + uintptr_t(entry) * 64);
    }

    class iterator {
    public:
        iterator(const TRecordTable* table, size_t i) : m_table(table), m_i(i) {}
        TSimplifiedCode* operator*() const { return (*m_table)[m_i]; }
        iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_i != other.m_i; }

    private:
        const TRecordTable* m_table;
        size_t m_i;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    static constexpr uint32_t kOther = 1u << 31;
    // Entries in chunks of a pool block each: binding takes them from what
    // the compile no longer needs (see ReclaimerScope), as it does its
    // runs, and gives them back when it is done.
    static constexpr size_t kChunk = block_store_detail::kPoolBlock / sizeof(uint32_t);
    void pushEntry(uint32_t entry)
    {
        if (m_size % kChunk == 0) [[unlikely]]
            newChunk();
        m_chunks.back()[m_size % kChunk] = entry;
        ++m_size;
    }
    void newChunk();
    void pushOther(TSimplifiedCode* record);
    uintptr_t m_base = 0;
    std::vector<uint32_t*> m_chunks;
    size_t m_size = 0;
    std::vector<TSimplifiedCode*> m_other;
};

// The records of a list by their position, kept for every kStep-th one
// alone (an eighth of a table's memory): the others are reached by
// the links from it (a record's Next is the record after it in the list,
// as the table was made). Reading the record after the last one read, or
// one of the few before it, takes a step or none; any other at most
// kStep - 1 steps.
class TRecordSteps {
public:
    explicit TRecordSteps(const TRecordTable& table);
    size_t size() const { return m_size; }
    TSimplifiedCode* operator[](size_t i) const
    {
        // One of the last records passed.
        if (i <= m_at && m_at - i < kRecent && i >= m_recentFrom) [[likely]]
            return m_recent[i % kRecent];
        // From the record kept at or before i where that is nearer.
        if (i < m_at || i - m_at > i % kStep) {
            m_at = i - i % kStep;
            m_record = m_kept[i / kStep];
            m_recentFrom = m_at;
            m_recent[m_at % kRecent] = m_record;
        }
        while (m_at < i) {
            m_record = m_record->Next;
            m_recent[++m_at % kRecent] = m_record;
        }
        return m_record;
    }

    // In order, by the links (the reads' place is kept).
    class iterator {
    public:
        iterator(TSimplifiedCode* record, size_t left) : m_record(record), m_left(left) {}
        TSimplifiedCode* operator*() const { return m_record; }
        iterator& operator++()
        {
            m_record = m_record->Next;
            --m_left;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_left != other.m_left; }

    private:
        TSimplifiedCode* m_record;
        size_t m_left;
    };
    iterator begin() const { return {m_size ? m_kept[0] : nullptr, m_size}; }
    iterator end() const { return {nullptr, 0}; }

private:
    static constexpr size_t kStep = 16;
    static constexpr size_t kRecent = 16;
    std::vector<TSimplifiedCode*> m_kept;
    size_t m_size = 0;
    // The last record read and its position, and the records passed on the
    // way to it from m_recentFrom on (the last kRecent of them, by position).
    mutable size_t m_at = 0;
    mutable TSimplifiedCode* m_record = nullptr;
    mutable size_t m_recentFrom = 0;
    mutable std::array<TSimplifiedCode*, kRecent> m_recent{};
};
