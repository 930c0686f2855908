#include "engine/vm/record_store.h"
#include "engine/compiler/slab_store.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <new>
#include <sys/mman.h>

using record_cold::kBound;
using record_cold::kChunkBytes;
using record_cold::kChunkSlots;
using record_cold::kPair;
using record_cold::kRegionBytes;
using record_cold::kStringMask;
using record_cold::kStringShift;

std::atomic<uintptr_t> record_cold::regionBase{uintptr_t(0) - kRegionBytes};
std::atomic<uintptr_t> record_cold::coldBias{0};

namespace {

// Records made present at a time (64 KiB of them, with their cold words).
constexpr uint32_t kWindowSlots = uint32_t(slab_detail::kWindow / sizeof(TSimplifiedCode));
// Records asked of the slab worker ahead of the one being filled.
constexpr uint32_t kAheadSlots = uint32_t(slab_detail::kAhead / sizeof(TSimplifiedCode));
// Present bytes kept in chunks given back, for the next store.
constexpr size_t kWarmLimit = 32u << 20;

size_t presentBytes(uint32_t slots) { return size_t(slots) * (sizeof(TSimplifiedCode) + 8); }

// The cold words of a chunk.
char* coldOf(char* chunk)
{
    return reinterpret_cast<char*>(record_cold::chunkWord(reinterpret_cast<const TSimplifiedCode*>(chunk)));
}

struct FreeChunk {
    char* base;
    uint32_t present;
};

// The chunks' range and the chunks given back, shared by every store.
struct Pool {
    std::mutex lock;
    char* region = nullptr;
    size_t carved = 0;
    std::vector<FreeChunk> free;
    size_t warm = 0;
};

Pool& pool()
{
    static Pool* p = new Pool;   // never destroyed: stores may go after it
    return *p;
}

FreeChunk acquireChunk()
{
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    if (!p.free.empty()) {
        // The one with the most present pages.
        auto best = std::max_element(p.free.begin(), p.free.end(),
                                     [](const FreeChunk& a, const FreeChunk& b) { return a.present < b.present; });
        const FreeChunk c = *best;
        *best = p.free.back();
        p.free.pop_back();
        p.warm -= presentBytes(c.present);
        return c;
    }
    if (!p.region) {
        // Address space only; a chunk's pages are made usable when it is taken.
        // The records' range, then the cold words' range.
        void* m = mmap(nullptr, kRegionBytes + kRegionBytes / 8 + kChunkBytes, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m == MAP_FAILED)
            throw std::bad_alloc();
        const uintptr_t aligned = (reinterpret_cast<uintptr_t>(m) + kChunkBytes - 1) & ~(kChunkBytes - 1);
        p.region = reinterpret_cast<char*>(aligned);
        record_cold::coldBias.store(aligned + kRegionBytes - (aligned >> 3), std::memory_order_relaxed);
        record_cold::regionBase.store(aligned, std::memory_order_relaxed);
    }
    if (p.carved + kChunkBytes > kRegionBytes)
        throw std::bad_alloc();
    char* base = p.region + p.carved;
    if (mprotect(base, kChunkBytes, PROT_READ | PROT_WRITE) != 0
        || mprotect(coldOf(base), kChunkBytes / 8, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
    p.carved += kChunkBytes;
    return FreeChunk{base, 0};
}

void releaseChunk(char* base, uint32_t present)
{
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    if (p.warm + presentBytes(present) > kWarmLimit) {
        madvise(base, kChunkBytes, MADV_DONTNEED);
        madvise(coldOf(base), kChunkBytes / 8, MADV_DONTNEED);
        present = 0;
    }
    p.warm += presentBytes(present);
    p.free.push_back(FreeChunk{base, present});
}

// Cold data of records outside the chunks.
struct Loose {
    int32_t debug = 0;
    QString string;
    QString string2;
    void* binding = nullptr;
    bool unset() const { return debug == 0 && string.isEmpty() && string2.isEmpty() && !binding; }
};

struct LooseTable {
    std::mutex lock;
    std::unordered_map<const TSimplifiedCode*, Loose> map;
    std::atomic<size_t> count{0};
};

LooseTable& loose()
{
    static LooseTable* t = new LooseTable;   // never destroyed: records may go after it
    return *t;
}

const QString& emptyString()
{
    static const QString s;
    return s;
}

// Finds the entry of r under the lock; nullptr when it has none.
template<class F>
decltype(auto) readLoose(const TSimplifiedCode* r, F&& f)
{
    LooseTable& t = loose();
    std::lock_guard guard(t.lock);
    auto it = t.map.find(r);
    return f(it == t.map.end() ? nullptr : &it->second);
}

// Changes the entry of r; an entry left with nothing set goes.
template<class F>
void editLoose(const TSimplifiedCode* r, F&& f)
{
    LooseTable& t = loose();
    std::lock_guard guard(t.lock);
    auto it = t.map.find(r);
    if (it == t.map.end()) {
        Loose e;
        f(e);
        if (!e.unset())
            t.map.emplace(r, std::move(e));
    } else {
        f(it->second);
        if (it->second.unset())
            t.map.erase(it);
    }
    t.count.store(t.map.size(), std::memory_order_relaxed);
}

uint32_t stringOf(uint64_t v) { return uint32_t(v >> kStringShift) & uint32_t(kStringMask); }

// The string numbers of chunk record r whose word is v: in the word, in its
// pair, or in its side entry while the word holds binding data.
TRecordStore::Pair stringsOf(const TRecordStore* store, const TSimplifiedCode* r, uint64_t v)
{
    if (v & kBound) {
        const TRecordStore::Side* s = store->FindSide(r);
        return s ? TRecordStore::Pair{s->string, s->string2} : TRecordStore::Pair{0, 0};
    }
    return v & kPair ? store->PairAt(stringOf(v)) : TRecordStore::Pair{stringOf(v), 0};
}

} // namespace

// ---------------------------------------------------------------------------
// The accessors' slower paths

int32_t record_cold::debugInfo(const TSimplifiedCode* r)
{
    if (const uint64_t* w = word(r)) {
        if (!(*w & kBound))
            return int32_t(uint32_t(*w >> 32));
        const TRecordStore::Side* s = TRecordStore::Of(r)->FindSide(r);
        return s ? s->debug : 0;
    }
    return readLoose(r, [](const Loose* e) { return e ? e->debug : 0; });
}

void record_cold::setDebugInfo(TSimplifiedCode* r, int32_t value)
{
    if (uint64_t* w = word(r)) {
        if (*w & kBound)
            TRecordStore::Of(r)->SideOf(r).debug = value;
        else
            *w = (*w & 0xFFFFFFFFu) | (uint64_t(uint32_t(value)) << 32);
        return;
    }
    editLoose(r, [&](Loose& e) { e.debug = value; });
}

namespace {
// The first or second string of a record, by the fields that hold it.
const QString& stringField(const TSimplifiedCode* r, uint32_t TRecordStore::Pair::*number, QString Loose::*loose)
{
    if (const uint64_t* w = record_cold::word(r)) {
        const TRecordStore* store = TRecordStore::Of(r);
        const uint32_t id = stringsOf(store, r, *w).*number;
        return id ? store->StringAt(id) : emptyString();
    }
    return readLoose(r, [loose](const Loose* e) -> const QString& { return e ? e->*loose : emptyString(); });
}
} // namespace

const QString& record_cold::string(const TSimplifiedCode* r)
{
    return stringField(r, &TRecordStore::Pair::string, &Loose::string);
}

void record_cold::setString(TSimplifiedCode* r, const QString& value)
{
    if (uint64_t* w = word(r)) {
        TRecordStore* store = TRecordStore::Of(r);
        const uint32_t id = store->Intern(value);
        const uint64_t v = *w;
        if (v & kBound)
            store->SideOf(r).string = id;
        else if (v & kPair)
            store->PairAt(stringOf(v)).string = id;
        else
            *w = (v & ~(kStringMask << kStringShift)) | (uint64_t(id) << kStringShift);
        return;
    }
    editLoose(r, [&](Loose& e) { e.string = value; });
}

const QString& record_cold::string2(const TSimplifiedCode* r)
{
    return stringField(r, &TRecordStore::Pair::string2, &Loose::string2);
}

void record_cold::setString2(TSimplifiedCode* r, const QString& value)
{
    if (uint64_t* w = word(r)) {
        TRecordStore* store = TRecordStore::Of(r);
        const uint32_t id = store->Intern(value);
        const uint64_t v = *w;
        if (v & kBound) {
            store->SideOf(r).string2 = id;
        } else if (v & kPair) {
            store->PairAt(stringOf(v)).string2 = id;
        } else if (id) {
            const uint32_t pair = store->AddPair(stringOf(v), id);
            *w = (v & ~(kStringMask << kStringShift)) | (uint64_t(pair) << kStringShift) | kPair;
        }
        return;
    }
    editLoose(r, [&](Loose& e) { e.string2 = value; });
}

void* record_cold::looseBinding(const TSimplifiedCode* r)
{
    return readLoose(r, [](const Loose* e) { return e ? e->binding : nullptr; });
}

void record_cold::setBinding(TSimplifiedCode* r, void* value)
{
    if (uint64_t* w = word(r)) {
        TRecordStore* store = TRecordStore::Of(r);
        const uint64_t v = *w;
        if (value) {
            if (!(v & kBound)) {
                // The other fields go to the side table while the word holds the binding.
                const TRecordStore::Pair strings = stringsOf(store, r, v);
                TRecordStore::Side& s = store->SideOf(r);
                s.debug = int32_t(uint32_t(v >> 32));
                s.string = strings.string;
                s.string2 = strings.string2;
            }
            *w = uint64_t(reinterpret_cast<uintptr_t>(value)) | kBound;   // data aligned: bit 0 is free
        } else if (v & kBound) {
            uint64_t back = 0;
            if (const TRecordStore::Side* s = store->FindSide(r)) {
                back = uint64_t(uint32_t(s->debug)) << 32;
                if (s->string2)
                    back |= (uint64_t(store->AddPair(s->string, s->string2)) << kStringShift) | kPair;
                else
                    back |= uint64_t(s->string) << kStringShift;
                store->DropSide(r);
            }
            *w = back;
        }
        return;
    }
    editLoose(r, [&](Loose& e) { e.binding = value; });
}

void record_cold::copy(const TSimplifiedCode& from, TSimplifiedCode& to)
{
    const int32_t debug = from.DebugInfo();
    const QString s = from.String();
    const QString s2 = from.String2();
    void* const binding = from.Binding();
    if (word(&to)) {
        to.SetBinding(binding);
        to.SetDebugInfo(debug);
        to.SetString(s);
        to.SetString2(s2);
        return;
    }
    editLoose(&to, [&](Loose& e) {
        e.debug = debug;
        e.string = s;
        e.string2 = s2;
        e.binding = binding;
    });
}

void record_cold::forget(const TSimplifiedCode* r)
{
    LooseTable& t = loose();
    if (t.count.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard guard(t.lock);
    t.map.erase(r);
    t.count.store(t.map.size(), std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// The store

TRecordStore::~TRecordStore()
{
    Clear();
    slab_detail::cancelAhead(this);
    for (const Chunk& c : m_chunks)
        releaseChunk(c.base, std::max(c.present, c.asked));
}

void TRecordStore::Reserve(size_t n)
{
    size_t room = 0;
    for (size_t i = m_current; i < m_chunks.size(); ++i)
        room += kChunkSlots - m_chunks[i].used;
    while (room < n) {
        takeChunk();
        room += kChunkSlots - 1;
    }
}

void TRecordStore::nextChunk()
{
    while (m_current < m_chunks.size() && m_chunks[m_current].used == kChunkSlots)
        ++m_current;
    if (m_current == m_chunks.size())
        takeChunk();
}

void TRecordStore::takeChunk()
{
    m_chunks.reserve(m_chunks.size() + 1);
    const FreeChunk f = acquireChunk();
    reinterpret_cast<Header*>(f.base)->store = this;
    std::atomic<char*>& ready = m_ready.emplace_back(f.base + size_t(f.present) * sizeof(TSimplifiedCode));
    m_chunks.push_back(Chunk{f.base, 1, f.present, f.present, &ready});
}

void TRecordStore::makePresent(Chunk& c, uint32_t slot)
{
    const auto recordAt = [&c](uint32_t s) { return c.base + size_t(s) * sizeof(TSimplifiedCode); };
    const auto coldAt = [&c](uint32_t s) { return coldOf(c.base) + size_t(s) * 8; };
    // The windows up to kAhead beyond the slot are asked of the slab
    // worker, cold words first, so that the records' ready mark covers both.
    // A store that has not filled its first window yet (a short script)
    // asks nothing, unless the worker runs already.
    const uint32_t want = c.asked < kWindowSlots && !slab_detail::workerRunning()
                              ? c.asked
                              : std::min(kChunkSlots, slot + 1 + kAheadSlots);
    while (c.asked < want) {
        const uint32_t upTo = std::min(kChunkSlots, c.asked + kWindowSlots);
        if (!slab_detail::populateAhead(this, coldAt(c.asked), coldAt(upTo), nullptr))
            break;
        slab_detail::populateAhead(this, recordAt(c.asked), recordAt(upTo), c.ready);
        c.asked = upTo;
    }
    const uint32_t ready = uint32_t((c.ready->load(std::memory_order_acquire) - c.base) / sizeof(TSimplifiedCode));
    if (slot < ready) {
        c.present = ready;
        return;
    }
    // The worker is not there yet: the window is made present here, or only
    // the record's own page when the worker is asked for the rest.
    const uint32_t from = std::max(c.present, ready);
    constexpr uint32_t kPageSlots = uint32_t(slab_detail::kPage / sizeof(TSimplifiedCode));
    const uint32_t to = c.asked > slot ? (slot / kPageSlots + 1) * kPageSlots
                                       : std::max(slot + 1, std::min(kChunkSlots, from + kWindowSlots));
    slab_detail::populate(recordAt(from), recordAt(to));
    slab_detail::populate(coldAt(from), coldAt(to));
    slab_detail::raiseReady(*c.ready, recordAt(to));
    c.present = to;
    c.asked = std::max(c.asked, to);
}

void TRecordStore::Clear()
{
    // The records in the chunks hold nothing to destroy: their cold data
    // is the tables below.
    for (Chunk& c : m_chunks)
        c.used = 1;
    m_current = 0;
    m_count = 0;
    m_side.clear();
    m_pairs.clear();
    m_recent.fill(Recent{});
    m_blocks.clear();
    m_strings = 0;
    m_hashes.clear();
    std::fill(m_table.begin(), m_table.end(), 0u);
}

uint32_t TRecordStore::AddPair(uint32_t string, uint32_t string2)
{
    if (m_pairs.size() > kStringMask)
        throw std::bad_alloc();
    m_pairs.push_back(Pair{string, string2});
    return uint32_t(m_pairs.size() - 1);
}

void TRecordStore::grow()
{
    const size_t size = std::max<size_t>(256, m_table.size() * 2);
    m_table.assign(size, 0u);
    const uint32_t mask = uint32_t(size - 1);
    for (uint32_t id = 1; id < m_strings; ++id) {
        uint32_t i = m_hashes[id] & mask;
        while (m_table[i])
            i = (i + 1) & mask;
        m_table[i] = id;
    }
}

uint32_t TRecordStore::intern(const QString& s)
{
    if (m_strings == 0) {
        m_blocks.push_back(std::make_unique<QString[]>(kBlockSize));
        m_hashes.push_back(0);
        m_strings = 1;   // number 0: the empty string
    }
    if (size_t(m_strings + 1) * 2 > m_table.size())
        grow();
    const uint32_t h = uint32_t(qHash(QStringView(s)));
    const uint32_t mask = uint32_t(m_table.size() - 1);
    for (uint32_t i = h & mask;; i = (i + 1) & mask) {
        const uint32_t id = m_table[i];
        if (id == 0) {
            if (m_strings > kStringMask)
                throw std::bad_alloc();
            const uint32_t added = m_strings++;
            if ((added >> kBlockShift) == m_blocks.size())
                m_blocks.push_back(std::make_unique<QString[]>(kBlockSize));
            m_blocks[added >> kBlockShift][added & (kBlockSize - 1)] = s;
            m_hashes.push_back(h);
            m_table[i] = added;
            return added;
        }
        const QString& t = StringAt(id);
        if (m_hashes[id] == h && t.size() == s.size() && (t.constData() == s.constData() || t == s))
            return id;
    }
}
