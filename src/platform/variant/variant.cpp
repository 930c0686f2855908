/*
 * Implements the storage, conversions and operators of Variant, a value that carries its kind in
 * m_vt and its payload in m_u. String payloads live in pooled cells, and array payloads in counted
 * blocks that are copied when a holder writes to a shared one. The conversions follow references
 * with deref() first and then switch on the kind, raising a cast error where no reading exists.
 * The operators sort both operands into categories, pick a result category and then compute
 * through those same conversions. The cell pool and the kept element blocks are per thread; only
 * the common list of leftover cells is shared between threads, under its lock.
 */
#include "platform/variant/variant.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <mutex>
#include <sys/mman.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// ---------------------------------------------------------------------------
// The pool of string cells. Each thread takes cells from its own free list
// (no lock on the common path); a cell freed on another thread joins that
// thread's list. Blocks are taken from the heap as the pool runs dry and
// kept for reuse; a thread that ends hands its free cells to the pool's
// common list, where the next thread that runs dry takes them.

namespace {

// The link is stored in the memory of the free cell itself, so a free list needs no storage of its
// own. It overwrites whatever string was there, which is why the string must be destroyed first.
struct FreeCell {
    FreeCell* next;
};

constexpr size_t StrCellSize = sizeof(QString) + sizeof(uint64_t);   // a string and its known number

// Under AddressSanitizer a free cell is poisoned, so a string used after its
// last holder let it go is reported as a freed heap block would be.
inline void hideCell(void* cell)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(cell, StrCellSize);
#else
    (void)cell;
#endif
}

// Has to come before a free cell is read or written, its link included. Reading next from a cell
// that is still hidden would itself be reported.
inline void showCell(void* cell)
{
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(cell, StrCellSize);
#else
    (void)cell;
#endif
}

// The fields below are read and changed only with lock held, since threads that end and threads
// that run dry meet here.
struct Leftovers {
    std::mutex lock;
    FreeCell* cells = nullptr;
    // Has a meaning only while cells is not null; it is left stale when the list is taken.
    FreeCell* last = nullptr;
    std::vector<char*> blocks;   // every block, kept for the life of the process
    // The cells never used of ended threads' newest blocks, as ranges:
    // no more than there are blocks (room for them is kept with each block).
    std::vector<std::pair<char*, char*>> untouched;
};

Leftovers& leftovers()
{
    static Leftovers* common = new Leftovers;   // outlives every thread
    return *common;
}

// Trivial, so reaching it costs no initialisation check.
struct StrPool {
    FreeCell* free = nullptr;
    // Valid only while free is not null. freeStr sets it anew whenever it puts a cell on an empty
    // list, so taking the last cell needs no update here.
    FreeCell* last = nullptr;   // the end of the free list
    char* next = nullptr;   // the untouched cells of the newest block
    char* end = nullptr;
};
thread_local StrPool strPool;

// Hands the free cells of an ending thread to the common list, after the
// thread's shared one-character strings (Variant::fromCharacter) went.
struct StrPoolOwner {
    // The write to this flag matters, not its value: it is a use of the thread_local object, which
    // makes the thread construct it and register its destructor.
    bool active = false;
    Variant characters[256];
    ~StrPoolOwner()
    {
        // Done before the free list is read below: a string whose last holder is dropped here goes
        // through freeStr onto this thread's list, and has to be there when the list is handed
        // over.
        for (Variant& c : characters)
            c.clear();
        StrPool& p = strPool;
        FreeCell* cells = p.free;
        FreeCell* last = cells ? p.last : nullptr;
        p.free = nullptr;
        const bool untouched = p.next != p.end;
        if (!cells && !untouched)
            return;
        Leftovers& l = leftovers();
        std::lock_guard guard(l.lock);
        // The cells never used are handed on as they are, not written.
        if (untouched) {
            // Cannot allocate, because takeStrCell reserves room for one range per block before it
            // takes a block. An exception leaving this destructor would end the process.
            l.untouched.emplace_back(p.next, p.end);
            // The range now belongs to the common pool, so this thread must look as if it had run
            // dry and not take from it again.
            p.next = p.end;
        }
        if (!cells)
            return;
        // The end cell is hidden like any free cell, so it is shown just long enough to link the
        // old common list behind it.
        showCell(last);
        last->next = l.cells;
        hideCell(last);
        // The new cells go in front, so the end of a list that already had cells stays the end.
        // Only an empty list gets a new one.
        if (!l.cells)
            l.last = last;
        l.cells = cells;
    }
};
thread_local StrPoolOwner strPoolOwner;

} // namespace

// Returns raw memory in which no string has been constructed yet. The sources are tried from
// cheapest to dearest: the thread's own free list, its untouched range, the common list, a range
// left by an ended thread, and last a new block. The first two need no lock.
Variant::VStr* Variant::takeStrCell()
{
    static_assert(sizeof(VStr) == StrCellSize && StrCellSize >= sizeof(FreeCell) && alignof(VStr) >= alignof(FreeCell));
    static_assert(StrBlockCells * (sizeof(int32_t) + sizeof(VStr)) <= StrBlockSize);
    static_assert(StrBlockCells * sizeof(int32_t) % sizeof(VStr) == 0);   // (no cell across two cache lines)
    StrPool& p = strPool;
    if (FreeCell* c = p.free) [[likely]] {
        showCell(c);
        p.free = c->next;
        return reinterpret_cast<VStr*>(c);
    }
    // Equality is enough as a test, since a range is a whole number of cells and next moves by
    // exactly one cell at a time.
    if (p.next == p.end) {
        strPoolOwner.active = true;   // registers the hand-over at thread end
        Leftovers& l = leftovers();
        std::lock_guard guard(l.lock);
        if (FreeCell* c = l.cells) {
            // The common list is taken whole: one lock for many cells.
            showCell(c);
            // The first cell goes to the caller and the rest become this thread's list. With a
            // single cell in the common list, free ends up null and last is not read until freeStr
            // sets it again.
            p.free = c->next;
            p.last = l.last;
            l.cells = nullptr;
            return reinterpret_cast<VStr*>(c);
        }
        if (!l.untouched.empty()) {
            // A range is put on this list only when it has at least one cell left, so one can be
            // taken at once without another test for the end.
            std::tie(p.next, p.end) = l.untouched.back();
            l.untouched.pop_back();
            void* cell = p.next;
            p.next += sizeof(VStr);
            return static_cast<VStr*>(cell);
        }
        // Both vectors get their room before the block exists. The push_back below then cannot
        // throw and lose the block, and an ending thread can later hand on its range without
        // allocating.
        l.blocks.reserve(l.blocks.size() + 1);
        l.untouched.reserve(l.blocks.size() + 1);
        // The block is aligned to its own size, so clearing the low bits of a cell's address gives
        // the start of its block. One int32_t per cell lies there, ahead of the cells.
        char* block = static_cast<char*>(std::aligned_alloc(StrBlockSize, StrBlockSize));
        if (!block)
            throw std::bad_alloc();
        // (Its cells are taken one after another: its pages made present by
        // one call cost less than a fault each. A system without the call
        // refuses it, and the pages come as they are written.)
        madvise(block, StrBlockSize, MADV_POPULATE_WRITE);
        l.blocks.push_back(block);
        p.next = block + StrBlockCells * sizeof(int32_t);
        p.end = p.next + StrBlockCells * sizeof(VStr);
    }
    void* cell = p.next;
    p.next += sizeof(VStr);
    return static_cast<VStr*>(cell);
}

// The cell joins the list of the thread that frees it, whichever thread took it. The order
// matters: the string is destroyed, the link is written into its memory, and only then is the cell
// hidden.
void Variant::freeStr(VStr* cell) noexcept
{
    cell->~VStr();
    StrPool& p = strPool;
    // On an empty list this cell becomes both head and end. Without this the destructor of
    // StrPoolOwner would link the common list behind a stale cell.
    if (!p.free) {
        p.last = reinterpret_cast<FreeCell*>(cell);
        strPoolOwner.active = true;   // a thread that only frees hands them on too
    }
    p.free = new (cell) FreeCell{p.free};
    hideCell(cell);
}

// ---------------------------------------------------------------------------
// Life cycle of managed payloads

void Variant::addRefSlow() const
{
    // The array flag is tested first, because an array's m_vt also carries its element kind and so
    // would not equal varDispatch or varUnknown. What is left after both tests is treated as a
    // string with a real cell, so a text still held as a number must not get here.
    if (m_vt & varArray) {
        ++m_u.arr->refs;   // shared until a holder writes (mutableArray)
    } else if (m_vt == varDispatch || m_vt == varUnknown) {
        if (m_u.intf)
            m_u.intf->addRef();
    } else {
        ++refsOf(m_u.str);
    }
}

void Variant::circularReference()
{
    throw EVariantError(QStringLiteral("Circular variable reference"));
}

// Gives up this holder's share of the payload. Only m_managed is reset; m_vt and m_u keep their
// old contents, so the pointer in m_u may dangle until the caller overwrites it.
void Variant::releaseSlow() noexcept
{
    if (m_vt & varArray) {
        if (--m_u.arr->refs == 0)
            destroyArrays(m_u.arr);
    } else if (m_vt == varDispatch || m_vt == varUnknown) {
        if (m_u.intf)
            m_u.intf->release();
    } else if (--refsOf(m_u.str) == 0) {
        freeStr(m_u.str);
    }
    m_managed = 0;
}

void Variant::destroyArrays(VarArray* first) noexcept
{
    // A deep nesting of arrays is freed level by level through a chain.
    first->nextDead = nullptr;
    // A chain takes the place of recursion, so the depth of nesting costs no stack. If an array
    // holds the same inner array twice and nobody else does, its count goes 2, 1, 0 and it joins
    // the chain once, at the second element.
    VarArray* dead = first;
    while (dead) {
        VarArray* a = dead;
        dead = a->nextDead;
        for (Variant& v : a->data) {
            if (v.m_managed && (v.m_vt & varArray)) {
                VarArray* inner = v.m_u.arr;
                // The element is emptied by hand, since its share is counted down here. Otherwise
                // the delete below would release the inner array a second time.
                v.m_managed = 0;
                v.m_vt = varEmpty;
                if (--inner->refs == 0) {
                    inner->nextDead = dead;
                    dead = inner;
                }
            }
        }
        // Strings and interfaces among the elements are released here, by the elements' own
        // destructors.
        delete a;
    }
}

namespace {

// The large element blocks a thread keeps while a script runs there (see
// VarElements): at most
// MaxCount of them and MaxBytes in all, each of MinBytes to MaxBlockBytes;
// the oldest goes first when a new one does not fit. A block is taken for a
// request of at least half its size, so an array never holds much more
// than it needs.
struct KeptBlocks {
    static constexpr size_t MinBytes = size_t(64) << 10;
    static constexpr size_t MaxBlockBytes = size_t(8) << 20;
    static constexpr size_t MaxBytes = size_t(32) << 20;
    static constexpr int MaxCount = 8;
    struct Block {
        void* data;
        // The full size of the block, which may exceed what its last array used.
        size_t bytes;
    };
    Block blocks[MaxCount];   // oldest first
    int count = 0;
    size_t total = 0;
    int scopes = 0;   // open KeepScopes: blocks are kept while there are any

    // The smallest kept block of bytes to 2 * bytes; nullptr when none.
    void* take(size_t bytes, size_t& got)
    {
        int best = -1;
        // Looks for the tightest fit: a request of 100 KB accepts a kept block of 100 to 200 KB
        // and prefers the smallest of them. Halving the block size, not doubling the request,
        // avoids overflow.
        for (int i = 0; i < count; ++i)
            if (blocks[i].bytes >= bytes && blocks[i].bytes / 2 <= bytes
                && (best < 0 || blocks[i].bytes < blocks[best].bytes))
                best = i;
        if (best < 0)
            return nullptr;
        void* data = blocks[best].data;
        // Reports the real size, so that the array records the whole block as its capacity and
        // later gives it back under that size.
        got = blocks[best].bytes;
        total -= got;
        // Closes the gap without changing the order, because keep() relies on the oldest block
        // being at index 0.
        std::copy(blocks + best + 1, blocks + count, blocks + best);
        --count;
        return data;
    }
    // False when the block is not one to keep (the caller frees it).
    bool keep(void* data, size_t bytes)
    {
#if defined(__SANITIZE_ADDRESS__)
        // (A freed block stays visible to AddressSanitizer.)
        (void)data;
        (void)bytes;
        return false;
#endif
        if (bytes < MinBytes || bytes > MaxBlockBytes || scopes == 0)
            return false;
        // Ends at the latest with an empty store, as one block is at most 8 MB and the limit is 32
        // MB. With four blocks of 8 MB kept, a fifth pushes out the first; with eight small ones,
        // the count does the same.
        while (count == MaxCount || total + bytes > MaxBytes) {
            std::free(blocks[0].data);
            total -= blocks[0].bytes;
            std::copy(blocks + 1, blocks + count, blocks);
            --count;
        }
        blocks[count++] = {data, bytes};
        total += bytes;
        return true;
    }
    void release() noexcept
    {
        for (int i = 0; i < count; ++i)
            std::free(blocks[i].data);
        count = 0;
        total = 0;
    }
    ~KeptBlocks() { release(); }
};
thread_local KeptBlocks keptBlocks;

} // namespace

namespace {
// A large block's whole 2 MB stretches asked for as large pages where the
// system gives them on request: its first write to each then costs one
// fault instead of 512 (a fault is dear, and a large array is written
// through soon after it is made).
void preferLargePages(void* data, size_t bytes)
{
    constexpr uintptr_t Large = uintptr_t(2) << 20;
    if (bytes < Large)
        return;
    // The start is rounded up and the end down to 2 MB borders, so only stretches wholly inside
    // the block are named. A block of 6 MB starting at 3 MB gives 4 MB to 8 MB; one of 2 MB
    // starting at 1 MB gives nothing.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(data) + Large - 1) & ~(Large - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(Large - 1);
#ifdef MADV_HUGEPAGE
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}
} // namespace

// Callers pass a non-zero size; an empty list returns before it gets here. The result holds raw
// bytes, zeroed only on request.
void* VarElements::allocate(bool zeroed)
{
    const size_t bytes = usedBytes();
    void* data = nullptr;
    size_t got = bytes;
    if (bytes >= KeptBlocks::MinBytes && keptBlocks.count) {
        data = keptBlocks.take(bytes, got);
        // A kept block still has the bytes of its former array, so it is cleared here, while
        // calloc gives zeroed memory by itself. Only the bytes in use are cleared; the rest of the
        // capacity stays as it was.
        if (data && zeroed)
            std::memset(data, 0, bytes);
    }
    if (!data) {
        data = zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
        if (!data)
            throw std::bad_alloc();
        preferLargePages(data, bytes);
    }
    // Must be the true size of the block and not the request, since the destructor offers the
    // block to keep() under this figure and the limits are counted with it.
    m_capacity = got;
    return data;
}

// A width of zero means that the elements are full Variants; any other width is the number of
// bytes of a packed element. An empty list owns no block.
VarElements::VarElements(size_t n, unsigned width) : m_size(n), m_width(uint8_t(width))
{
    if (n == 0)
        return;
    // (An Empty variant is all zero bytes, and so is the zero of each
    // number kind.)
    m_data = allocate(true);
}

VarElements::VarElements(const VarElements& other) : m_size(other.m_size), m_width(other.m_width)
{
    if (m_size == 0)
        return;
    // Not zeroed, as the copy below fills the bytes in use. Packed elements are plain numbers and
    // can be copied as bytes; Variants are copied one by one, so that shared payloads gain a
    // holder.
    m_data = allocate(false);
    if (m_width)
        std::memcpy(m_data, other.m_data, usedBytes());
    else
        std::uninitialized_copy(other.begin(), other.end(), data());
}

VarElements::~VarElements()
{
    // The elements go before the block does, because a kept block is handed out again as raw
    // memory.
    std::destroy(begin(), end());
    if (m_data && !keptBlocks.keep(m_data, m_capacity))
        std::free(m_data);
}

// Scopes may nest, and the count is per thread, so a scope has to end on the thread that opened
// it.
VarElements::KeepScope::KeepScope() noexcept
{
    ++keptBlocks.scopes;
}

// Only the outermost scope frees the kept blocks. From then on keep() refuses blocks, so nothing
// piles up outside a scope.
VarElements::KeepScope::~KeepScope()
{
    if (--keptBlocks.scopes == 0)
        keptBlocks.release();
}

// Counts the blocks of the calling thread only, at their full size.
size_t VarElements::keptBytes() noexcept
{
    return keptBlocks.total;
}

// The way to an array that may be written. While others hold the same array, this value first gets
// its own copy, so a write is not seen through the other holders.
VarArray& Variant::mutableArray()
{
    Variant& d = deref();
    if (!(d.m_vt & varArray))
        throw EVariantInvalidArgError(QStringLiteral("Variant is not an array"));
    VarArray* shared = d.m_u.arr;
    // The copy is complete before the counts change: if it throws, this value still holds the
    // shared array. The count cannot reach zero by the decrement, since there was another holder.
    if (shared->refs != 1) {
        auto own = std::make_unique<VarArray>();
        own->elemType = shared->elemType;
        own->bounds = shared->bounds;
        own->data = VarElements(shared->data);   // one level: nested arrays are shared in turn
        --shared->refs;
        d.m_u.arr = own.release();
    }
    return *d.m_u.arr;
}

// Works on this value itself, without deref, and leaves it with a string cell that no other value
// shares. The text comes from one of three places: written from the held number, copied from a
// shared cell, or already its own.
QString& Variant::mutableString()
{
    if (m_managed >= HeldAsNumber)
        writeNumberText();
    else if (refsOf(m_u.str) != 1) {
        VStr* copy = newStr(m_u.str->s);
        --refsOf(m_u.str);
        m_u.str = copy;
    }
    m_u.str->number = 0;   // the caller changes the text
    return m_u.str->s;
}

// Turns a text that so far exists only as its number into a real string cell. Until then m_u holds
// the number and not a pointer, so the number has to be read before m_u.str is set.
void Variant::writeNumberText() const
{
    VStr* cell;
    if (m_managed & HeldAsDecimal) {
        double d;
        // The separator kept with the value is used, not the current setting, so the text comes
        // out the same even if the setting has changed since.
        const char16_t separator = m_managed & HeldWithComma ? u',' : u'.';
        textHeldAsDecimal(separator, d);
        char16_t units[24];
        const int n = rtl::ShortDecimalText(d, separator, units);
        cell = newStr(QString(reinterpret_cast<const QChar*>(units), n));
    } else {
        const uint64_t known = m_u.u64;
        // The two low bits are marks and not part of the number, so they are cleared before the
        // bits are read as a double.
        const int64_t w = int64_t(std::bit_cast<double>(known & ~uint64_t(3)));
        char16_t units[24];
        char16_t* end = units + 24;
        char16_t* p = end;
        // The negation is done in unsigned arithmetic, which also holds for the lowest int64_t,
        // whose positive counterpart does not fit. For -42, u is 42 and the digits are written
        // backwards from the end of the buffer: 2, 4, then the sign.
        uint64_t u = w < 0 ? 0 - uint64_t(w) : uint64_t(w);
        // Tests after the first digit, so that zero is written as 0 and not as nothing.
        do {
            *--p = char16_t(u'0' + u % 10);
            u /= 10;
        } while (u);
        if (w < 0)
            *--p = u'-';
        cell = newStr(QString(reinterpret_cast<const QChar*>(p), end - p));
        cell->number = known | 3;   // (its digits exactly)
    }
    // (The same text: a value read as a text is given its string in place.)
    Variant& self = const_cast<Variant&>(*this);
    // Set only after the cell was made: if newStr throws, the value is still intact in its number
    // form.
    self.m_u.str = cell;
    self.m_managed = Owns;
}

// Units below 256 come as a further holder of the thread's shared string, so repeated single
// characters need no new cell; others get a string of their own.
Variant Variant::fromCharacter(char16_t unit)
{
    if (unit >= 256)
        return Variant(QString(QChar(unit)));
    return *sharedCharacter(unit);
}

// The result belongs to the calling thread and lasts until that thread ends. It is nullptr for
// units from 256 up, which the caller has to handle.
const Variant* Variant::sharedCharacter(char16_t unit)
{
    if (unit >= 256)
        return nullptr;
    StrPoolOwner& owner = strPoolOwner;
    owner.active = true;
    Variant& c = owner.characters[unit];
    // Still Empty means that this character was not asked for before on this thread; the string is
    // made on first use and then stays.
    if (c.isEmpty())
        c = Variant(QString(QChar(unit)));
    return &c;
}

// Only relabels the string, so vt has to be one of the string kinds; the payload is a string
// whatever vt says.
Variant Variant::fromString(const QString& s, uint16_t vt)
{
    Variant r(s);
    r.m_vt = vt;
    return r;
}

// Takes a share of its own, and the caller keeps the one it has. A null interface keeps its kind
// but is not marked as managed, so there is nothing to release.
Variant Variant::fromInterface(VInterface* intf, bool dispatch)
{
    Variant r;
    r.m_vt = dispatch ? varDispatch : varUnknown;
    r.m_u.intf = intf;
    if (intf) {
        intf->addRef();
        r.m_managed = 1;
    }
    return r;
}

namespace {
[[noreturn]] void arrayCreateError()
{
    throw EVariantArrayCreateError(QStringLiteral("Error creating variant or safe array"));
}
} // namespace

// Takes a low and a high bound per dimension, the first dimension first. The bounds 1, 3, 0, 4
// make counts of 3 and 5 and a total of 15 elements.
Variant Variant::createArray(const std::vector<int32_t>& lowHigh, uint16_t elemType)
{
    if (lowHigh.empty() || lowHigh.size() % 2 != 0)
        arrayCreateError();
    auto a = std::make_unique<VarArray>();
    a->elemType = elemType;
    size_t total = 1;
    for (size_t i = 0; i < lowHigh.size(); i += 2) {
        // Computed in 64 bits, as high minus low can exceed 32. A high bound one below the low one
        // gives an empty dimension and is accepted. The test that follows divides instead of
        // multiplying: for 50000 by 50000, 2147483647 / 50000 is 42949, less than 50000, so it
        // raises.
        int64_t count = int64_t(lowHigh[i + 1]) - lowHigh[i] + 1;
        // A total beyond the 32-bit range would wrap or exhaust memory.
        if (count < 0 || (count > 0 && total > size_t(INT32_MAX) / size_t(count)))
            arrayCreateError();
        a->bounds.push_back({lowHigh[i], int32_t(count)});
        total *= size_t(count);
    }
    const unsigned width = packedWidth(elemType);
    if (elemType != varVariant && !width) {
        // (Raises for a kind no array is made of. A packed array's zero
        // bytes are its new elements: zero converted to its kind.)
        const Variant init = elemType == varOleStr || elemType == varString || elemType == varUString
                                 ? Variant::fromString(QString(), elemType)
                                 : Variant::fromInt32(0).asType(elemType);
        // These elements are full Variants, so the zeroed block makes them Empty and they are then
        // set to the start value of their kind. Packed and varVariant arrays skip this, as their
        // zeroed block is already right.
        a->data = VarElements(total);
        for (Variant& v : a->data)
            v = init;
    } else {
        a->data = VarElements(total, width);
    }
    Variant r;
    r.m_vt = varArray | elemType;
    r.m_managed = 1;
    // The array is let go by its unique_ptr only here, so an exception in the steps above frees
    // it.
    r.m_u.arr = a.release();
    return r;
}

// The items are moved, not copied, so their payloads change hands without a new holder. The bounds
// run from 0 to the number of items less one.
Variant Variant::arrayOf(std::vector<Variant> items)
{
    auto* a = new VarArray;
    a->bounds.push_back({0, int32_t(items.size())});
    a->data = VarElements(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        a->data[i] = std::move(items[i]);
    Variant r;
    r.m_vt = varArray | varVariant;
    r.m_managed = 1;
    r.m_u.arr = a;
    return r;
}

// Copies the values behind references, so the array does not depend on the variables the items may
// refer to.
Variant Variant::arrayOfValues(const Variant* items, size_t n)
{
    auto a = std::make_unique<VarArray>();
    a->bounds.push_back({0, int32_t(n)});
    a->data = VarElements(n);
    for (size_t i = 0; i < n; ++i)
        a->data[i] = items[i].deref();
    Variant r;
    r.m_vt = varArray | varVariant;
    r.m_managed = 1;
    r.m_u.arr = a.release();
    return r;
}

// Looks at this value's own kind, without deref; a caller with a possible reference follows it
// first, as toCurrency does. Booleans are left out here and added by isOrdinal.
bool Variant::isIntegral() const
{
    switch (m_vt) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varUInt64:
        return true;
    default:
        return false;
    }
}

bool Variant::isOrdinal() const { return isIntegral() || m_vt == varBoolean; }

bool Variant::isNumeric() const
{
    // Dates are not counted as numeric, although the arithmetic below computes with them.
    return isIntegral() || m_vt == varSingle || m_vt == varDouble || m_vt == varCurrency;
}

// ---------------------------------------------------------------------------
// Type names and conversion errors

QString VarTypeAsText(uint16_t vt)
{
    // Indexed by the kind's code, so the order is fixed. The entry $000F fills the unnamed code
    // 15; without it ShortInt would move from 16 to 15 and the names after it would be wrong too.
    static const char* const names[] = {
        "Empty", "Null", "Smallint", "Integer", "Single", "Double", "Currency", "Date",
        "OleStr", "Dispatch", "Error", "Boolean", "Variant", "Unknown", "Decimal", "$000F",
        "ShortInt", "Byte", "Word", "LongWord", "Int64", "UInt64"};
    uint16_t base = vt & varTypeMask;
    QString text;
    if (base < sizeof(names) / sizeof(names[0]))
        text = QString::fromLatin1(names[base]);
    else if (base == varString)
        text = QStringLiteral("String");
    else if (base == varUString)
        text = QStringLiteral("UnicodeString");
    else
        text = QStringLiteral("$%1").arg(base, 4, 16, QLatin1Char('0')).toUpper();
    // The prefixes are added from the inside out, so a reference to an array of integers reads
    // ByRef Array Integer.
    if (vt & varArray)
        text = QStringLiteral("Array ") + text;
    if (vt & varByRef)
        text = QStringLiteral("ByRef ") + text;
    return text;
}

namespace {

[[noreturn]] void castError(uint16_t from, uint16_t to)
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void overflowError(uint16_t from, uint16_t to)
{
    throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void invalidOp()
{
    throw EVariantInvalidOpError(QStringLiteral("Invalid variant operation"));
}

int64_t roundToInt64(double d, uint16_t from, uint16_t to)
{
    // Written as a negated range test so that NaN, which fails any comparison, also raises. The
    // upper limit is 2^63 and is excluded, since it does not fit; casting a value outside the
    // range would be undefined.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        overflowError(from, to);
    return static_cast<int64_t>(std::nearbyint(d));   // default rounding: halves to even
}

// A value scaled by 10000 (a currency) divided back, to the nearest
// integer, halves to even.
template<class T>
T unscaleCurrency(T scaled)
{
    // The division truncates toward zero, so the remainder has the sign of the value. 25000 gives
    // 2 with remainder 5000 and stays at the even 2; 35000 gives 3 with the same remainder and
    // becomes 4; -35000 becomes -4.
    T q = scaled / 10000;
    const T r = scaled % 10000;
    if (r > 5000 || (r == 5000 && (q & 1)))
        ++q;
    else if (r < -5000 || (r == -5000 && (q & 1)))
        --q;
    return q;
}

// Narrow kinds are cut to their own width and sign: the low bits 0xFFFF read as -1 for varSmallint
// and as 65535 for varWord. True is -1. A varUInt64 above INT64_MAX comes back negative, so arith,
// neg and compare look at the raw unsigned value first. Other kinds give 0, which the operators
// use for Empty.
int64_t intValue(const Variant& v)
{
    switch (v.vt()) {
    case varSmallint: return int16_t(v.rawInt32());
    case varInteger: return v.rawInt32();
    case varShortInt: return int8_t(v.rawInt32());
    case varByte: return uint8_t(v.rawInt32());
    case varWord: return uint16_t(v.rawInt32());
    case varLongWord: return uint32_t(v.rawInt32());
    case varInt64: return v.rawInt64();
    case varUInt64: return int64_t(v.rawUInt64());
    case varBoolean: return v.rawBool() ? -1 : 0;
    case varError: return v.rawInt32();
    default: return 0;
    }
}

bool stringToDouble(const QString& s, double& out)
{
    if (rtl::TryStrToFloat(s, out))
        return true;
    int64_t i;
    if (rtl::TryStrToInt64(s, i)) {   // hexadecimal texts
        out = double(i);
        return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Conversions

double Variant::toDouble() const
{
    const Variant& v = deref();
    switch (v.m_vt) {
    case varEmpty: return 0;
    case varSingle: return v.m_u.f;
    case varDouble: case varDate: return v.m_u.d;
    // A currency is an integer count of ten-thousandths: 12345 is 1.2345.
    case varCurrency: return double(v.m_u.i64) / 10000.0;
    case varUInt64: return double(v.m_u.u64);
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varBoolean:
        return double(intValue(v));
    case varOleStr: case varString: case varUString: {
        // A text held as its number, or whose whole number is known with
        // it, reads as that number: its text is neither written nor parsed.
        double d;
        // A pending decimal is offered together with the separator now in force. When
        // textHeldAsDecimal refuses it, the value is parsed as a text like any other.
        if (v.knownTextNumber(d)
            || (v.textPending() && v.textHeldAsDecimal(rtl::formatSettings().decimalSeparator.unicode(), d)))
            return d;
        if (!stringToDouble(v.rawString(), d))
            castError(v.m_vt, varDouble);
        return d;
    }
    // Null ends here too and raises, so code that lets Null through has to test for it before
    // converting, as arith and divide do.
    default:
        castError(v.m_vt, varDouble);
    }
}

int64_t Variant::toInt64() const
{
    const Variant& v = deref();
    switch (v.m_vt) {
    case varEmpty: return 0;
    case varSingle: case varDouble: case varDate: return roundToInt64(v.toDouble(), v.m_vt, varInt64);
    case varCurrency: return unscaleCurrency(v.m_u.i64);
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varUInt64: case varBoolean:
        return intValue(v);
    case varOleStr: case varString: case varUString: {
        int64_t i;
        // The integer reading comes first because a double holds whole numbers exactly only up to
        // 2^53: the text 9007199254740993 would lose its last digit. Only a text that is no
        // integer, such as 2.5, goes through the rounding below.
        if (rtl::TryStrToInt64(v.rawString(), i))
            return i;
        double d;
        if (rtl::TryStrToFloat(v.rawString(), d))
            return roundToInt64(d, v.m_vt, varInt64);
        castError(v.m_vt, varInt64);
    }
    default:
        castError(v.m_vt, varInt64);
    }
}

int32_t Variant::toInt32() const
{
    const Variant& v = deref();
    if (v.m_vt == varInteger)
        return v.m_u.i32;
    switch (v.m_vt) {
    case varOleStr: case varString: case varUString: {
        int64_t i;
        if (rtl::TryStrToInt64(v.rawString(), i))
            return int32_t(i);
        double d;
        if (rtl::TryStrToFloat(v.rawString(), d))
            return int32_t(roundToInt64(d, v.m_vt, varInteger));
        castError(v.m_vt, varInteger);
    }
    // toInt64 would refuse these as well, but its message would name Int64 as the target; raised
    // here, it names Integer. The same goes for arrays below.
    case varNull: case varDispatch: case varUnknown: case varVariant: case varDecimal:
        castError(v.m_vt, varInteger);
    default:
        if (v.m_vt & varArray)
            castError(v.m_vt, varInteger);
        return int32_t(v.toInt64());
    }
}

uint64_t Variant::toUInt64() const
{
    const Variant& v = deref();
    if (v.m_vt == varUInt64)
        return v.m_u.u64;
    // Doubles from 2^63 up to 2^64 fit the unsigned range but would raise in toInt64, so they are
    // taken here: 1e19 gives 10000000000000000000. Everything else goes through the signed
    // reading, and a negative value wraps, -1 giving the highest uint64_t.
    if (v.m_vt == varSingle || v.m_vt == varDouble || v.m_vt == varDate) {
        double d = v.toDouble();
        if (d >= 9223372036854775808.0 && d < 18446744073709551616.0)
            return uint64_t(std::nearbyint(d));
    }
    return uint64_t(v.toInt64());
}

bool Variant::toBool() const
{
    const Variant& v = deref();
    switch (v.m_vt) {
    case varBoolean: return v.m_u.b;
    case varEmpty: return false;
    case varSingle: case varDouble: case varDate: return v.toDouble() != 0;
    case varCurrency: return v.m_u.i64 != 0;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varUInt64:
        return intValue(v) != 0;
    case varOleStr: case varString: case varUString: {
        const QString& s = v.rawString();
        // The two words are matched in any letter case before a number is tried. A text that is
        // neither word nor number raises and does not count as false.
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d;
        if (stringToDouble(s, d))
            return d != 0;
        castError(v.m_vt, varBoolean);
    }
    default:
        castError(v.m_vt, varBoolean);
    }
}

QString Variant::toString() const
{
    const Variant& v = deref();
    switch (v.m_vt) {
    case varEmpty: return QString();
    case varOleStr: case varString: case varUString: return v.rawString();
    case varBoolean: return v.m_u.b ? QStringLiteral("True") : QStringLiteral("False");
    case varSingle: return rtl::FloatToStr(double(v.m_u.f));
    case varDouble: return rtl::FloatToStr(v.m_u.d);
    case varDate: return rtl::DateTimeToStr(v.m_u.d);
    case varCurrency: return rtl::CurrToStr(v.m_u.i64);
    case varUInt64: return rtl::UIntToStr(v.m_u.u64);
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
        return rtl::IntToStr(intValue(v));
    // Null, arrays and interfaces have no text and raise; Empty was given one above.
    default:
        castError(v.m_vt, varUString);
    }
}

// Returns the amount times 10000, not the amount itself.
int64_t Variant::toCurrency() const
{
    const Variant& v = deref();
    switch (v.m_vt) {
    case varCurrency: return v.m_u.i64;
    case varOleStr: case varString: case varUString: {
        int64_t c;
        if (rtl::TryStrToCurr(v.rawString(), c))
            return c;
        castError(v.m_vt, varCurrency);
    }
    default: {
        // Whole numbers are scaled as integers, since a pass through double could drop digits
        // above 2^53. The limit is tested before the multiplication; the largest amount that
        // passes is 922337203685477.
        if (v.isIntegral() || v.m_vt == varBoolean || v.m_vt == varEmpty) {
            int64_t i = intValue(v);
            if (i > INT64_MAX / 10000 || i < INT64_MIN / 10000)
                overflowError(v.m_vt, varCurrency);
            return i * 10000;
        }
        double d = v.toDouble() * 10000.0;
        // Same form as in roundToInt64: NaN fails the comparisons and is reported as an overflow.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            overflowError(v.m_vt, varCurrency);
        return int64_t(std::nearbyint(d));
    }
    }
}

double Variant::toDateTime() const
{
    const Variant& v = deref();
    if (v.isString()) {
        rtl::TDateTime dt;
        // A date text is tried first; a text that is not a date may still be a number, which is
        // taken as the date's serial value.
        if (rtl::TryStrToDateTime(v.rawString(), dt))
            return dt;
        double d;
        if (rtl::TryStrToFloat(v.rawString(), d))
            return d;
        castError(v.m_vt, varDate);
    }
    try {
        return v.toDouble();
    } catch (const EVariantTypeCastError&) {
        castError(v.m_vt, varDate);
    }
}

// Converts into a new value and leaves this one as it is. When the kind already matches, the value
// itself is returned, which also covers arrays of the same element kind.
Variant Variant::asType(uint16_t vt) const
{
    const Variant& v = deref();
    if (v.m_vt == vt)
        return v;
    switch (vt) {
    case varEmpty: return Variant();
    case varNull: return Variant::null();
    case varSmallint: return Variant::fromSmallint(int16_t(v.toInt32()));
    case varInteger: return Variant::fromInt32(v.toInt32());
    case varShortInt: return Variant::fromShortInt(int8_t(v.toInt32()));
    case varByte: return Variant::fromByte(uint8_t(v.toInt32()));
    case varWord: return Variant::fromWord(uint16_t(v.toInt32()));
    case varLongWord: return Variant::fromLongWord(uint32_t(v.toInt64()));
    case varInt64: return Variant::fromInt64(v.toInt64());
    case varUInt64: return Variant::fromUInt64(v.toUInt64());
    case varSingle: return Variant::fromSingle(v.toSingle());
    case varDouble: return Variant::fromDouble(v.toDouble());
    case varCurrency: return Variant::fromCurrency(v.toCurrency());
    case varDate: return Variant::fromDate(v.toDateTime());
    case varBoolean: return Variant::fromBool(v.toBool());
    case varOleStr: case varString: case varUString: return Variant::fromString(v.toString(), vt);
    // varVariant as a target means any kind will do, so the value keeps the one it has.
    case varVariant: return v;
    default: castError(v.m_vt, vt);
    }
}

// ---------------------------------------------------------------------------
// Arrays

namespace {
// The reference points into the array held by v, so it must not be used after v lets that array
// go.
const VarArray& arrayOrRaise(const Variant& v)
{
    const Variant& d = v.deref();
    if (!(d.vt() & varArray))
        throw EVariantInvalidArgError(QStringLiteral("Variant is not an array"));
    return *d.arrayData();
}

// Turns one index per dimension into a position, with the last dimension running fastest. With the
// bounds 1..3 and 0..4, the index (2, 3) gives offsets 1 and 3 and the position 1 * 5 + 3 = 8.
// redim depends on this layout.
size_t flatIndex(const VarArray& a, const int32_t* idx, int n)
{
    if (n != int(a.bounds.size()))
        throw EVariantInvalidArgError(QStringLiteral("Invalid argument"));
    size_t flat = 0;
    for (int i = 0; i < n; ++i) {
        // Taken in 64 bits, as an index far from a low bound of the other sign would overflow 32.
        int64_t rel = int64_t(idx[i]) - a.bounds[i].low;
        if (rel < 0 || rel >= a.bounds[i].count)
            throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
        flat = flat * size_t(a.bounds[i].count) + size_t(rel);
    }
    return flat;
}
} // namespace

// A value that is no array has 0 dimensions and does not raise, so this can serve as a test before
// the bounds are asked for.
int Variant::dimCount() const
{
    const Variant& d = deref();
    return (d.m_vt & varArray) ? int(d.m_u.arr->bounds.size()) : 0;
}

// Dimensions are counted from 1, while bounds is indexed from 0.
int32_t Variant::lowBound(int dim) const
{
    const VarArray& a = arrayOrRaise(*this);
    if (dim < 1 || dim > int(a.bounds.size()))
        throw EVariantInvalidArgError(QStringLiteral("Invalid argument"));
    return a.bounds[dim - 1].low;
}

int32_t Variant::highBound(int dim) const
{
    const VarArray& a = arrayOrRaise(*this);
    if (dim < 1 || dim > int(a.bounds.size()))
        throw EVariantInvalidArgError(QStringLiteral("Invalid argument"));
    // For an empty dimension this is one below the low bound, so a loop from low to high runs zero
    // times.
    return a.bounds[dim - 1].low + a.bounds[dim - 1].count - 1;
}

Variant VarArray::elementValue(size_t i) const
{
    // A packed element is only bytes, so its kind comes from the array's elemType and a Variant is
    // built around it.
    if (const unsigned width = data.width()) {
        Variant v;
        v.setPlain(elemType, loadPacked(data.bytes() + i * width, width));
        return v;
    }
    return data[i];
}

Variant Variant::element(const int32_t* idx, int n) const
{
    const VarArray& a = arrayOrRaise(*this);
    return a.elementValue(flatIndex(a, idx, n));
}

// Returns a pointer into the array so that the caller can change an element in place. Packed
// arrays have no Variant to point to and give nullptr; such elements are written with putElement.
// The pointer is no longer good once the array is resized.
Variant* Variant::elementToChange(const int32_t* idx, int n)
{
    const VarArray& shared = arrayOrRaise(*this);
    // The index is checked against the array as it is, so a bad one raises before a shared array
    // is copied. The position holds for the copy as well, because its bounds are the same.
    const size_t i = flatIndex(shared, idx, n);
    if (shared.data.packed())
        return nullptr;
    return &mutableArray().data[i];
}

void Variant::putElement(const int32_t* idx, int n, const Variant& value)
{
    // The value is taken first: when it is (or holds) this array, the write
    // below then goes to a copy of its own, and no array ever holds itself.
    const uint16_t elemType = arrayOrRaise(*this).elemType;
    // The conversion also runs before the array is touched: if the value cannot become the element
    // kind, the array is neither copied nor changed.
    Variant v = elemType == varVariant ? value.deref() : value.asType(elemType);
    VarArray& a = mutableArray();
    const size_t i = flatIndex(a, idx, n);
    // After asType the payload bits are those of the element kind, so they can be stored directly
    // at the element's width.
    if (const unsigned width = a.data.width())
        storePacked(a.data.bytes() + i * width, width, v.m_u.u64);
    else
        a.data[i] = std::move(v);
}

// Changes the high bound of the last dimension only; the low bound and the other dimensions stay.
void Variant::redim(int32_t newHigh)
{
    VarArray& a = mutableArray();
    VarBound& last = a.bounds.back();
    int64_t newCount = int64_t(newHigh) - last.low + 1;
    if (newCount < 0)
        arrayCreateError();
    // The number of rows, that is, runs of the last dimension; it is 1 for an array of one
    // dimension.
    size_t outer = 1;
    for (size_t i = 0; i + 1 < a.bounds.size(); ++i)
        outer *= size_t(a.bounds[i].count);
    const unsigned width = a.data.width();
    VarElements data(outer * size_t(newCount), width);
    const int64_t kept = std::min<int64_t>(newCount, last.count);
    // Row by row, as the start of a row moves with the row length: going from 2 by 3 to 2 by 5,
    // the second row moves from position 3 to 5. Elements may be moved out of the old block, since
    // mutableArray made this value its only holder.
    for (size_t o = 0; o < outer; ++o) {
        if (width)
            std::memcpy(data.bytes() + o * size_t(newCount) * width, a.data.bytes() + o * size_t(last.count) * width,
                        size_t(kept) * width);
        else
            for (int64_t j = 0; j < kept; ++j)
                data[o * newCount + j] = std::move(a.data[o * last.count + j]);
    }
    // Changed only after the loop, which still needs the old count to find the rows.
    last.count = int32_t(newCount);
    a.data = std::move(data);
}

// ---------------------------------------------------------------------------
// Operators

namespace variantops {
namespace {

enum class Cat { Empty, Null, Int, Int64, UInt64, Float, Cur, Date, Str, Bool, Err };

// Cat::Int takes only kinds that fit into 32 signed bits, which arith relies on. varLongWord goes
// up to 4294967295 and so counts as Int64. Kinds not named here, arrays and interfaces among them,
// are no operands.
Cat category(uint16_t vt)
{
    switch (vt) {
    case varEmpty: return Cat::Empty;
    case varNull: return Cat::Null;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: return Cat::Int;
    case varLongWord: case varInt64: return Cat::Int64;
    case varUInt64: return Cat::UInt64;
    case varSingle: case varDouble: return Cat::Float;
    case varCurrency: return Cat::Cur;
    case varDate: return Cat::Date;
    case varOleStr: case varString: case varUString: return Cat::Str;
    case varBoolean: return Cat::Bool;
    default: return Cat::Err;
    }
}

[[noreturn]] void operandError(const Variant& v)
{
    if (v.vt() & varArray)
        castError(v.vt(), varDouble);
    invalidOp();
}

// Raises for an operand that no operator takes.
void checkOperands(const Variant& a, Cat ca, const Variant& b, Cat cb)
{
    if (ca == Cat::Err)
        operandError(a);
    if (cb == Cat::Err)
        operandError(b);
}

enum class Op { Add, Sub, Mul };

// Separates a result that went wrong here from one that came in that way. NaN from operands that
// are not NaN, such as infinity minus infinity, raises an invalid operation, and infinity from
// finite operands an overflow; a NaN or infinite operand is passed on.
double checkedFloat(double r, double a, double b)
{
    if (std::isfinite(r))
        return r;
    if (std::isnan(r) && !std::isnan(a) && !std::isnan(b))
        rtl::raiseInvalidOp();
    if (std::isinf(r) && std::isfinite(a) && std::isfinite(b))
        rtl::raiseOverflow();
    return r;
}

double floatOp(Op op, double a, double b)
{
    switch (op) {
    case Op::Add: return checkedFloat(a + b, a, b);
    case Op::Sub: return checkedFloat(a - b, a, b);
    default: return checkedFloat(a * b, a, b);
    }
}

uint16_t stringResultType(uint16_t a, uint16_t b)
{
    if (a == b)
        return a;
    return varUString;
}

// Result category of an arithmetic operation on two non-null operands.
Cat resultCategory(Cat a, Cat b)
{
    // The order of the tests is the precedence. Only two texts give a text, so a text 5 with the
    // integer 3 is computed as Float. Date wins over Currency and Currency over Float. Booleans
    // reach the end and count as Int, so True plus True is -2.
    if (a == Cat::Str && b == Cat::Str) return Cat::Str;
    if (a == Cat::Date || b == Cat::Date) return Cat::Date;
    if (a == Cat::Cur || b == Cat::Cur) return Cat::Cur;
    if (a == Cat::Str || b == Cat::Str || a == Cat::Float || b == Cat::Float) return Cat::Float;
    if (a == Cat::UInt64 && b == Cat::UInt64) return Cat::UInt64;
    if (a == Cat::Int64 || b == Cat::Int64 || a == Cat::UInt64 || b == Cat::UInt64) return Cat::Int64;
    return Cat::Int;
}

int64_t currencyMul(int64_t a, int64_t b)
{
    // Both factors carry the scale of 10000, so it is divided out once: 1.5 * 2.5 is 15000 * 25000
    // = 375000000, which becomes 37500, or 3.75. The product can exceed 64 bits, so it is formed
    // in 128.
    const __int128 q = unscaleCurrency(__int128(a) * b);
    if (q > INT64_MAX || q < INT64_MIN)
        rtl::raiseOverflow();
    return int64_t(q);
}

Variant arith(Op op, const Variant& x, const Variant& y)
{
    const Variant& a = x.deref();
    const Variant& b = y.deref();
    Cat ca = category(a.vt()), cb = category(b.vt());
    // Tested before checkOperands, so Null with an operand that would otherwise raise still gives
    // Null.
    if (ca == Cat::Null || cb == Cat::Null)
        return Variant::null();
    checkOperands(a, ca, b, cb);
    if (ca == Cat::Empty && cb == Cat::Empty)
        return Variant();
    // Empty takes the role of the other operand's zero.
    if (ca == Cat::Empty)
        ca = (cb == Cat::Str) ? Cat::Str : Cat::Int;
    // Both cannot be Empty here, so the other category is a real one. Its conversions then read
    // the Empty operand as zero.
    if (cb == Cat::Empty)
        cb = (ca == Cat::Str) ? Cat::Str : Cat::Int;

    Cat rc = resultCategory(ca, cb);
    switch (rc) {
    case Cat::Str:
        // Two texts are joined only by Add; Sub and Mul read them as numbers, so 7 minus 2 as
        // texts is the double 5. An Empty operand does not affect the result's string kind, which
        // is then that of the other text.
        if (op == Op::Add) {
            QString s = a.toString();
            s += b.toString();
            return Variant::fromString(s, stringResultType(a.isEmpty() ? b.vt() : a.vt(),
                                                           b.isEmpty() ? a.vt() : b.vt()));
        }
        return Variant(floatOp(op, a.toDouble(), b.toDouble()));
    case Cat::Int: {
        int64_t ia = intValue(a), ib = intValue(b);
        // Cannot overflow: the operands fit 32 bits, so a product is at most 2^62. The result
        // widens only when it must: 2147483647 + 1 becomes an Int64.
        int64_t r = op == Op::Add ? ia + ib : op == Op::Sub ? ia - ib : ia * ib;
        if (r >= INT32_MIN && r <= INT32_MAX)
            return Variant(int32_t(r));
        return Variant::fromInt64(r);
    }
    case Cat::Int64: {
        // An unsigned operand beyond INT64_MAX would turn negative in intValue, so the operation
        // is done in doubles, as it is when the 64-bit result overflows below.
        if ((ca == Cat::UInt64 && a.rawUInt64() > uint64_t(INT64_MAX)) ||
            (cb == Cat::UInt64 && b.rawUInt64() > uint64_t(INT64_MAX)))
            return Variant(floatOp(op, a.toDouble(), b.toDouble()));
        int64_t ia = intValue(a), ib = intValue(b), r;
        bool ovf = op == Op::Add ? __builtin_add_overflow(ia, ib, &r)
                 : op == Op::Sub ? __builtin_sub_overflow(ia, ib, &r)
                                 : __builtin_mul_overflow(ia, ib, &r);
        if (ovf)
            return Variant(floatOp(op, double(ia), double(ib)));
        return Variant::fromInt64(r);
    }
    case Cat::UInt64: {
        uint64_t ua = a.rawUInt64(), ub = b.rawUInt64(), r;
        // Subtracting the larger from the smaller counts as an overflow too, so 2 - 5 gives the
        // double -3 and not a huge unsigned number.
        bool ovf = op == Op::Add ? __builtin_add_overflow(ua, ub, &r)
                 : op == Op::Sub ? __builtin_sub_overflow(ua, ub, &r)
                                 : __builtin_mul_overflow(ua, ub, &r);
        if (ovf)
            return Variant(floatOp(op, double(ua), double(ub)));
        return Variant::fromUInt64(r);
    }
    case Cat::Float:
        return Variant(floatOp(op, a.toDouble(), b.toDouble()));
    case Cat::Cur: {
        if (op == Op::Mul) {
            if (ca == Cat::Cur && cb == Cat::Cur)
                return Variant::fromCurrency(currencyMul(a.toCurrency(), b.toCurrency()));
            // A currency times another kind goes through double and is rounded back to four
            // decimals. Only the product of two currencies is kept in integers.
            const Variant& cur = ca == Cat::Cur ? a : b;
            const Variant& other = ca == Cat::Cur ? b : a;
            double r = floatOp(op, cur.toDouble(), other.toDouble());
            return Variant::fromCurrency(Variant(r).toCurrency());
        }
        int64_t ca64 = a.toCurrency(), cb64 = b.toCurrency(), r;
        // Mul has returned above, so what is not Add is Sub. An overflow raises here, where the
        // integer kinds fall back to a double.
        bool ovf = op == Op::Add ? __builtin_add_overflow(ca64, cb64, &r)
                                 : __builtin_sub_overflow(ca64, cb64, &r);
        if (ovf)
            rtl::raiseOverflow();
        return Variant::fromCurrency(r);
    }
    case Cat::Date: {
        double r = floatOp(op, a.toDouble(), b.toDouble());
        // The distance between two dates is a plain number, and so is a product. Other sums and
        // differences stay dates, such as a date plus 1.
        if (op == Op::Sub && ca == Cat::Date && cb == Cat::Date)
            return Variant(r);
        if (op == Op::Mul)
            return Variant(r);
        return Variant::fromDate(r);
    }
    default:
        invalidOp();
    }
}

} // namespace

Variant add(const Variant& a, const Variant& b) { return arith(Op::Add, a, b); }
Variant sub(const Variant& a, const Variant& b) { return arith(Op::Sub, a, b); }
Variant mul(const Variant& a, const Variant& b) { return arith(Op::Mul, a, b); }

Variant divide(const Variant& x, const Variant& y)
{
    const Variant& a = x.deref();
    const Variant& b = y.deref();
    Cat ca = category(a.vt()), cb = category(b.vt());
    if (ca == Cat::Null || cb == Cat::Null)
        return Variant::null();
    checkOperands(a, ca, b, cb);
    // Division is done in doubles for all kinds, so integers do not truncate: 7 / 2 is 3.5.
    double da = a.toDouble(), db = b.toDouble();
    if (db == 0) {
        // Zero or NaN over zero has no meaningful value and raises an invalid operation; any other
        // dividend raises a division by zero. An Empty divisor reads as zero and ends here too.
        if (da == 0 || std::isnan(da))
            rtl::raiseInvalidOp();
        rtl::raiseZeroDivide();
    }
    return Variant(checkedFloat(da / db, da, db));
}

Variant neg(const Variant& x)
{
    const Variant& a = x.deref();
    switch (category(a.vt())) {
    case Cat::Null: return Variant::null();
    case Cat::Empty: return Variant(int32_t(0));
    case Cat::Int: case Cat::Bool: {
        // Done in 64 bits, so negating -2147483648 gives 2147483648 as an Int64. True, being -1,
        // becomes 1.
        int64_t r = -intValue(a);
        if (r >= INT32_MIN && r <= INT32_MAX)
            return Variant(int32_t(r));
        return Variant::fromInt64(r);
    }
    case Cat::Int64:
        // INT64_MIN has no positive counterpart in 64 bits, so its negation is returned as a
        // double.
        if (a.vt() == varInt64 && a.rawInt64() == INT64_MIN)
            return Variant(-double(INT64_MIN));
        return Variant::fromInt64(-intValue(a));
    case Cat::UInt64:
        // The signed kinds cannot hold the negation of a value this large exactly in general, so
        // it also becomes a double; smaller ones become an Int64.
        if (a.rawUInt64() > uint64_t(INT64_MAX))
            return Variant(-double(a.rawUInt64()));
        return Variant::fromInt64(-int64_t(a.rawUInt64()));
    case Cat::Float: return Variant(-a.toDouble());
    case Cat::Cur: return Variant::fromCurrency(-a.toCurrency());
    case Cat::Date: return Variant::fromDate(-a.toDouble());
    case Cat::Str: return Variant(-a.toDouble());
    default: operandError(a);
    }
}

// Gives -1, 0 or 1. The tests go from the special pairs to the general one, and the exact
// comparisons come before the one in doubles.
int compare(const Variant& x, const Variant& y)
{
    const Variant& a = x.deref();
    const Variant& b = y.deref();
    Cat ca = category(a.vt()), cb = category(b.vt());
    // Null equals Null and sorts before any other value. As this is decided before checkOperands,
    // Null can be compared even with an array.
    if (ca == Cat::Null || cb == Cat::Null) {
        if (ca == cb)
            return 0;
        return ca == Cat::Null ? -1 : 1;
    }
    checkOperands(a, ca, b, cb);
    if (ca == Cat::Empty && cb == Cat::Empty)
        return 0;
    auto sign = [](auto l, auto r) { return l < r ? -1 : (r < l ? 1 : 0); };
    if (ca == Cat::Str && cb == Cat::Str) {
        int c = QString::compare(a.rawString(), b.rawString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if ((ca == Cat::Str && cb == Cat::Empty) || (ca == Cat::Empty && cb == Cat::Str)) {
        int c = QString::compare(a.isEmpty() ? QString() : a.rawString(),
                                 b.isEmpty() ? QString() : b.rawString(), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // The text is read as a Boolean, so one that cannot be read that way raises. With True as -1,
    // True sorts before False, as in the integer comparison below.
    if (ca == Cat::Bool && cb == Cat::Str)
        return sign(int(a.rawBool() ? -1 : 0), int(b.toBool() ? -1 : 0));
    if (ca == Cat::Str && cb == Cat::Bool)
        return sign(int(a.toBool() ? -1 : 0), int(b.rawBool() ? -1 : 0));
    auto isInt = [](Cat c) { return c == Cat::Int || c == Cat::Int64 || c == Cat::Bool || c == Cat::Empty; };
    if (isInt(ca) && isInt(cb))
        return sign(intValue(a), intValue(b));
    if (ca == Cat::UInt64 && cb == Cat::UInt64)
        return sign(a.rawUInt64(), b.rawUInt64());
    if ((ca == Cat::UInt64 && isInt(cb)) || (isInt(ca) && cb == Cat::UInt64)) {
        // 128 bits hold both ranges, so -1 is less than 18446744073709551615; as 64-bit integers
        // the two would be the same bits.
        __int128 l = ca == Cat::UInt64 ? __int128(a.rawUInt64()) : __int128(intValue(a));
        __int128 r = cb == Cat::UInt64 ? __int128(b.rawUInt64()) : __int128(intValue(b));
        return sign(l, r);
    }
    if (ca == Cat::Cur && cb == Cat::Cur)
        return sign(a.rawInt64(), b.rawInt64());
    // What is left is compared as numbers, so the text 10 is greater than the integer 9. A text
    // that is not a number raises.
    double da = a.toDouble(), db = b.toDouble();
    return sign(da, db);
}

// These five rest on compare alone, so they share its treatment of Null and raise for the same
// operands.
bool equal(const Variant& a, const Variant& b) { return compare(a, b) == 0; }
bool less(const Variant& a, const Variant& b) { return compare(a, b) < 0; }
bool lessEqual(const Variant& a, const Variant& b) { return compare(a, b) <= 0; }
bool greater(const Variant& a, const Variant& b) { return compare(a, b) > 0; }
bool greaterEqual(const Variant& a, const Variant& b) { return compare(a, b) >= 0; }

} // namespace variantops
