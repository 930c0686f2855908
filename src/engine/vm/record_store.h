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
};
