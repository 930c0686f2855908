#include "engine/vm/record_store.h"
#include "engine/block_store.h"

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
        if (block == m_blocks.size()) {
            char* b = static_cast<char*>(block_store_detail::takePoolBlock(this, nullptr, m_blocks.empty()));
            *reinterpret_cast<TRecordStore**>(b + record_block::kStoreAt) = this;
            m_blocks.push_back(b);
        }
        record = new (m_blocks[block] + (m_count % record_block::kSlots) * 64) TSimplifiedCode();
        ++m_count;
    }
    record->SetBinding(nullptr);
    record->SetDebugInfo(0);
    record->namesNumber() = 0;
    return record;
}

void TRecordStore::Remove(TSimplifiedCode* record)
{
    if (const uint32_t number = record->namesNumber()) {
        names(number) = Names();
        m_freeNames.push_back(number);
        record->namesNumber() = 0;
    }
    m_free.push_back(record);
}

void TRecordStore::Clear()
{
    // Records are trivially destroyed: their names go with the store's.
    m_count = 0;
    m_free.clear();
    m_names.Clear();
    m_freeNames.clear();
}

uint32_t TRecordStore::newNames()
{
    if (!m_freeNames.empty()) {
        const uint32_t number = m_freeNames.back();
        m_freeNames.pop_back();
        return number;
    }
    m_names.Add();
    return uint32_t(m_names.Count());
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

QString& TSimplifiedCode::namesFor(bool second)
{
    uint32_t& number = namesNumber();
    if (!number)
        number = store()->newNames();
    TRecordStore::Names& n = store()->names(number);
    return second ? n.string2 : n.string;
}

void TSimplifiedCode::SetString(const QString& value)
{
    if (value.isEmpty() && !namesNumber())
        return;
    namesFor(false) = value;
}

void TSimplifiedCode::SetString2(const QString& value)
{
    if (value.isEmpty() && !namesNumber())
        return;
    namesFor(true) = value;
}

TSimplifiedCode& TSimplifiedCode::operator=(const TSimplifiedCode& other)
{
    if (this == &other)
        return *this;
    // The hot fields are plain data: copied as they lie.
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(TSimplifiedCode));
    SetDebugInfo(other.DebugInfo());
    SetBinding(other.Binding());
    SetString(other.String());
    SetString2(other.String2());
    return *this;
}

void swap(TSimplifiedCode& a, TSimplifiedCode& b)
{
    if (&a == &b)
        return;
    alignas(TSimplifiedCode) unsigned char hot[sizeof(TSimplifiedCode)];
    std::memcpy(hot, static_cast<const void*>(&a), sizeof hot);
    std::memcpy(static_cast<void*>(&a), static_cast<const void*>(&b), sizeof hot);
    std::memcpy(static_cast<void*>(&b), hot, sizeof hot);
    std::swap(a.cold<int32_t>(record_block::kDebugInfoAt), b.cold<int32_t>(record_block::kDebugInfoAt));
    std::swap(a.cold<void*>(record_block::kBindingAt), b.cold<void*>(record_block::kBindingAt));
    if (a.store() == b.store()) {
        std::swap(a.namesNumber(), b.namesNumber());
    } else {
        const QString string = a.String();
        const QString string2 = a.String2();
        a.SetString(b.String());
        a.SetString2(b.String2());
        b.SetString(string);
        b.SetString2(string2);
    }
}
