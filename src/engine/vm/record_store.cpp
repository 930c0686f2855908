/*
 * Hands out instruction records from pool blocks and keeps their position, binding and names apart
 * from the record proper. Binding and names are held in short forms, a distance from the block and
 * a number into a shared table of string pairs; what does not fit goes to a map in the store,
 * keyed by the record's address. Assignment and swap therefore re-encode this data instead of
 * copying bytes. Clear keeps the blocks for reuse, so record pointers from before it are stale.
 */
#include "engine/vm/record_store.h"
#include "engine/block_store.h"

#include <QHash>

#include <algorithm>
#include <utility>

static_assert(record_block::kBytes == block_store_detail::kPoolBlock, "record blocks are pool blocks");

TRecordStore::~TRecordStore()
{
    Clear();
    for (char* block : m_blocks)
        block_store_detail::givePoolBlock(block, nullptr);
}

TSimplifiedCode* TRecordStore::Add()
{
    TSimplifiedCode* record;
    if (!m_free.empty()) {
        record = m_free.back();
        m_free.pop_back();
        record->~TSimplifiedCode();
        record = new (record) TSimplifiedCode();
    } else {
        const size_t block = m_count / record_block::kSlots;
        // After Clear the count starts over while the blocks remain, so a new block is taken only
        // once the kept ones are full.
        if (block == m_blocks.size()) {
            char* b = static_cast<char*>(block_store_detail::takePoolBlock(this, nullptr, m_blocks.empty()));
            *reinterpret_cast<TRecordStore**>(b + record_block::kStoreAt) = this;
            m_blocks.push_back(b);
        }
        record = new (m_blocks[block] + (m_count % record_block::kSlots) * 64) TSimplifiedCode();
        ++m_count;
    }
    // The constructor does not reach this data, and a slot reused after Clear still has its old
    // values. If they point to a map entry that is gone, the erase finds none and does nothing.
    record->SetBinding(nullptr);
    record->SetDebugInfo(0);
    record->setNamesNumber(0);
    return record;
}

// The record must be one of this store's and not yet removed; removed twice, its slot would be
// handed out twice by Add.
void TRecordStore::Remove(TSimplifiedCode* record)
{
    // (Its names' entry stays: other records may share it.)
    record->setNamesNumber(0);
    record->SetBinding(nullptr);
    m_free.push_back(record);
}

void TRecordStore::Clear()
{
    // Records are trivially destroyed: their names go with the store's.
    m_count = 0;
    // These slots are handed out again by counting from 0; left in the free list they would be
    // given to two owners.
    m_free.clear();
    m_names.Clear();
    m_farBindings.clear();
    m_manyNames.clear();
    std::fill(m_index.begin(), m_index.end(), IndexSlot{0, 0});
}

uint32_t TRecordStore::numberOf(const QString& string, const QString& string2)
{
    if (string.isEmpty() && string2.isEmpty())
        return 0;
    const uint32_t hash = uint32_t(qHash(string2, qHash(string, 0)));
    // At most half the slots are in use, so the probing below meets an empty one and ends. A table
    // of 64 grows to 128 when it already holds 32 pairs.
    if (2 * (m_names.Count() + 1) > m_index.size())
        growIndex();
    const size_t mask = m_index.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        IndexSlot& slot = m_index[i];
        if (!slot.number) {
            Names* made = m_names.Add();
            made->string = string;
            made->string2 = string2;
            // Numbers start at 1, because 0 marks an empty slot here and a record without strings.
            slot = {hash, uint32_t(m_names.Count())};
            return slot.number;
        }
        if (slot.hash == hash) {
            const Names& n = names(slot.number);
            if (n.string == string && n.string2 == string2)
                return slot.number;
        }
    }
}

void TRecordStore::growIndex()
{
    std::vector<IndexSlot> index(std::max<size_t>(64, 2 * m_index.size()), IndexSlot{0, 0});
    const size_t mask = index.size() - 1;
    for (const IndexSlot& slot : m_index) {
        if (!slot.number)
            continue;
        size_t i = slot.hash & mask;
        while (index[i].number)
            i = (i + 1) & mask;
        index[i] = slot;
    }
    m_index.swap(index);
}

// ---------------------------------------------------------------------------
// Records by their position

TRecordTable::TRecordTable(const TRecordStore& store)
{
    // (A store without blocks: every record is another store's.)
    m_base = UINTPTR_MAX;
    // The lowest block address, so the distance from it to a record of this store is never
    // negative.
    for (const char* block : store.m_blocks)
        m_base = std::min(m_base, reinterpret_cast<uintptr_t>(block));
}

TRecordTable::~TRecordTable()
{
    for (uint32_t* chunk : m_chunks)
        block_store_detail::givePoolBlock(chunk);
}

void TRecordTable::release()
{
    for (uint32_t* chunk : m_chunks)
        block_store_detail::givePoolBlockEmptied(chunk);
    std::vector<uint32_t*>().swap(m_chunks);
    std::vector<TSimplifiedCode*>().swap(m_other);
    m_size = 0;
}

void TRecordTable::newChunk()
{
    m_chunks.push_back(static_cast<uint32_t*>(block_store_detail::takePoolBlock()));
}

void TRecordTable::pushOther(TSimplifiedCode* record)
{
    // The index is taken before the push, so the third such record is entered as kOther | 2.
    pushEntry(kOther | uint32_t(m_other.size()));
    m_other.push_back(record);
}

TRecordSteps::TRecordSteps(const TRecordTable& table) : m_size(table.size())
{
    // Rounded up: were kStep 4, a table of 10 would keep 3 records, those at 0, 4 and 8.
    m_kept.reserve((m_size + kStep - 1) / kStep);
    for (size_t i = 0; i < m_size; i += kStep)
        m_kept.push_back(table[i]);
    m_record = m_size ? m_kept[0] : nullptr;
    m_recent[0] = m_record;
}

// ---------------------------------------------------------------------------
// The cold data of a record

namespace {
const QString& noName()
{
    static const QString empty;
    return empty;
}
} // namespace

void* TSimplifiedCode::farBinding() const { return store()->m_farBindings.at(this); }

void TSimplifiedCode::SetBinding(void* value)
{
    int32_t& distance = cold<int32_t>(record_block::kBindingAt);
    // The old map entry goes first, or it would outlive the binding it belongs to.
    if (distance == record_block::kFarBinding)
        store()->m_farBindings.erase(this);
    const intptr_t bytes = reinterpret_cast<intptr_t>(value) - intptr_t(blockBase());
    const intptr_t steps = bytes / record_block::kBindingStep;
    // A distance of 0 means no binding and kFarBinding sends the reader to the map, so an address
    // that would give either value, lies off the step or is too far away goes to the map. Were the
    // step 8, an address 80 bytes below the block base would be held as -10.
    if (!value)
        distance = 0;
    else if (bytes % record_block::kBindingStep == 0 && steps != 0 && steps > record_block::kFarBinding
             && steps <= INT32_MAX)
        distance = int32_t(steps);
    else {
        distance = record_block::kFarBinding;
        store()->m_farBindings[this] = value;
    }
}

uint32_t TSimplifiedCode::manyNamesNumber() const { return store()->m_manyNames.at(this); }

void TSimplifiedCode::setNamesNumber(uint32_t number)
{
    uint16_t& held = cold<uint16_t>(record_block::kNamesAt);
    if (held == record_block::kManyNames)
        store()->m_manyNames.erase(this);
    // kManyNames itself marks a number kept in the map, so only smaller ones are held in the 16
    // bits.
    if (number < record_block::kManyNames) {
        held = uint16_t(number);
    } else {
        held = record_block::kManyNames;
        store()->m_manyNames[this] = number;
    }
}

const QString& TSimplifiedCode::String() const
{
    const uint32_t number = namesNumber();
    return number ? store()->names(number).string : noName();
}

const QString& TSimplifiedCode::String2() const
{
    const uint32_t number = namesNumber();
    return number ? store()->names(number).string2 : noName();
}

void TSimplifiedCode::SetString(const QString& value)
{
    const uint32_t number = namesNumber();
    if (!number) {
        setNamesNumber(value.isEmpty() ? 0 : store()->numberOf(value, QString()));
        return;
    }
    // (The entry may be another record's too: it is left as it is.)
    const TRecordStore::Names& n = store()->names(number);
    // numberOf may add an entry while it still reads n.string2, so this relies on m_names not
    // moving its entries.
    if (n.string != value)
        setNamesNumber(store()->numberOf(value, n.string2));
}

void TSimplifiedCode::SetString2(const QString& value)
{
    const uint32_t number = namesNumber();
    if (!number) {
        setNamesNumber(value.isEmpty() ? 0 : store()->numberOf(QString(), value));
        return;
    }
    const TRecordStore::Names& n = store()->names(number);
    if (n.string2 != value)
        setNamesNumber(store()->numberOf(n.string, value));
}

TSimplifiedCode& TSimplifiedCode::operator=(const TSimplifiedCode& other)
{
    if (this == &other)
        return *this;
    // The hot fields are plain data: copied as they lie.
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(TSimplifiedCode));
    SetDebugInfo(other.DebugInfo());
    // A distance counts from the record's own block and a names number from its own store, so
    // neither can be copied as it stands between blocks or stores.
    SetBinding(other.Binding());
    setNamesNumber(store() == other.store() ? other.namesNumber() : store()->numberOf(other.String(), other.String2()));
    return *this;
}

void swap(TSimplifiedCode& a, TSimplifiedCode& b)
{
    if (&a == &b)
        return;
    alignas(TSimplifiedCode) unsigned char hot[sizeof(TSimplifiedCode)];
    // Next is swapped with the rest, and nothing here relinks the records that point at a or b.
    std::memcpy(hot, static_cast<const void*>(&a), sizeof hot);
    std::memcpy(static_cast<void*>(&a), static_cast<const void*>(&b), sizeof hot);
    std::memcpy(static_cast<void*>(&b), hot, sizeof hot);
    std::swap(a.cold<int32_t>(record_block::kDebugInfoAt), b.cold<int32_t>(record_block::kDebugInfoAt));
    // (Held as distances from each one's block.)
    void* const binding = a.Binding();
    a.SetBinding(b.Binding());
    b.SetBinding(binding);
    if (a.store() == b.store()) {
        const uint32_t number = a.namesNumber();
        a.setNamesNumber(b.namesNumber());
        b.setNamesNumber(number);
    } else {
        // Taken before a gets its new number; after that a.String() would already give b's text.
        const QString string = a.String();
        const QString string2 = a.String2();
        a.setNamesNumber(a.store()->numberOf(b.String(), b.String2()));
        b.setNamesNumber(b.store()->numberOf(string, string2));
    }
}
