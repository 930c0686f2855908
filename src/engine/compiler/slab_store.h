#pragma once
// Objects of one type kept in large slabs of address space, whose pages are
// made present a window at a time as the objects fill them: a page touched
// for the first time one by one costs far more (on a virtual machine more
// so) than a window of pages made present together, and no page is present
// before an object needs it. The slabs stay when the objects are cleared,
// so a later compile of the script reuses memory that is there; a store
// that goes gives its slabs to the next one (a parser made per request).
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>

namespace slab_detail {
// Address space of at least bytes; nullptr when the system gives none.
// present gets how many of its first bytes have their pages present (a
// slab given back by another store is handed on, warm, before new address
// space is taken). Give it back with releaseSlab, the same size and how
// much of it is present.
void* mapSlab(size_t bytes, size_t& present);
void releaseSlab(void* slab, size_t bytes, size_t present);
// Makes the pages of [from, to) present at once (the window's pages
// otherwise fault in one by one when first written).
void populate(void* from, void* to);
// Has the pages of [from, to) made present by a worker thread while the
// caller goes on, so that the objects filling them later find them there;
// ready, unless nullptr, is raised to to when they are. False (nothing done) on a machine
// with a single processor. owner tags the request for cancelAhead.
bool populateAhead(const void* owner, void* from, void* to, std::atomic<char*>* ready);
// Raises ready to at least to.
void raiseReady(std::atomic<char*>& ready, char* to);
// Drops owner's requests that have not run yet and waits for the one that
// runs, so that its address space can be given back.
void cancelAhead(const void* owner);
// The worker thread has been started (a long text was set or compiled).
bool workerRunning();
// A text of this many characters or more is long: its compile has the
// worker make pages and heap ready.
constexpr size_t kLongText = 64 * 1024;
// Starts the worker thread, idle, ahead of a compile that will ask it.
// Started by the compile itself, it often fell behind in the first compile
// of a process, whose own thread then made up to three times as many pages
// present.
void startWorker();
// The page size the stores lay their objects out by.
constexpr size_t kPage = 4096;
// The end of the page that the byte before at lies on.
inline char* pageEnd(char* at)
{
    return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(at) + kPage - 1) / kPage * kPage);
}
// Bytes made present at a time.
constexpr size_t kWindow = 64 * 1024;
// How far ahead of the objects the pages are requested.
constexpr size_t kAhead = 256 * 1024;
} // namespace slab_detail

// C heap made ready beside a compile, for the allocations it is about to
// make: pieces of the heap are taken and the page worker makes their pages
// present and reads them; Release gives them back, and the allocations
// after it are carved from ready pages. The last piece is kept until the
// object goes, so that the others, given back, do not join the top of the
// heap and are not handed back to the system. Nothing is taken without a
// worker (one processor).
class THeapAhead {
public:
    explicit THeapAhead(size_t bytes);
    ~THeapAhead();
    THeapAhead(const THeapAhead&) = delete;
    THeapAhead& operator=(const THeapAhead&) = delete;
    void Release();

private:
    static constexpr size_t kPiece = 120 * 1024;   // below the heap's threshold for mapping a block of its own
    static constexpr size_t kMaxPieces = 64;
    char* m_pieces[kMaxPieces] = {};
    size_t m_count = 0;
    bool m_released = false;
};

template<class T>
class TSlabStore {
public:
    // A store whose size does not follow the script's (one row per grammar
    // rule, say) starts no worker of its own: it asks one only once a long
    // compile has started it.
    explicit TSlabStore(bool startsWorker = true) : m_startsWorker(startsWorker) {}
    ~TSlabStore()
    {
        Clear();
        slab_detail::cancelAhead(this);
        for (const Slab& s : m_slabs)
            slab_detail::releaseSlab(s.data, s.capacity * sizeof(T), size_t(s.asked - reinterpret_cast<char*>(s.data)));
    }
    TSlabStore(const TSlabStore&) = delete;
    TSlabStore& operator=(const TSlabStore&) = delete;

    // Address space for at least n objects in all without a further slab.
    void Reserve(size_t n)
    {
        if (n > capacity())
            addSlab(n - capacity());
    }
    // A new default-constructed object; its address stays until Clear.
    T* Add()
    {
        while (m_current < m_slabs.size() && m_slabs[m_current].used == m_slabs[m_current].capacity)
            ++m_current;
        if (m_current == m_slabs.size())
            addSlab(std::max(kMinObjects, capacity() / 4));
        Slab& s = m_slabs[m_current];
        T* const at = s.data + s.used;
        char* const need = reinterpret_cast<char*>(at + 1);
        if (need > s.readySeen)
            makeReady(s, need);
        T* object = new (at) T();
        ++s.used;
        ++m_count;
        return object;
    }
    // Destroys every object; the slabs (and their present pages) stay.
    void Clear()
    {
        for (Slab& s : m_slabs) {
            for (size_t i = 0; i < s.used; ++i)
                s.data[i].~T();
            s.used = 0;
        }
        m_current = 0;
        m_count = 0;
    }
    size_t Count() const { return m_count; }
    // Calls f for every object, in the order they were added.
    template<class F>
    void ForEach(F&& f) const
    {
        for (const Slab& s : m_slabs)
            for (size_t i = 0; i < s.used; ++i)
                f(s.data + i);
    }

private:
    static constexpr size_t kMinObjects = (256 * 1024 + sizeof(T) - 1) / sizeof(T);
    struct Slab {
        Slab(T* d, size_t c, char* p) : data(d), capacity(c), asked(p), ready(p), readySeen(p) {}
        T* data;
        size_t capacity;
        size_t used = 0;
        char* asked;                // pages up to here are present or asked for
        std::atomic<char*> ready;   // pages up to here are present
        char* readySeen;            // ready when last read
        char* end() const { return reinterpret_cast<char*>(data + capacity); }
    };
    size_t capacity() const
    {
        size_t n = 0;
        for (const Slab& s : m_slabs)
            n += s.capacity;
        return n;
    }
    // The pages the object ending at need lies on are not known to be
    // present: pages up to kAhead beyond it are asked of the worker, a
    // window at a time; those the worker has not made present yet are made
    // present here at once.
    __attribute__((noinline)) void makeReady(Slab& s, char* need)
    {
        // A store that has not filled its first window yet (a short
        // script) asks nothing, unless the worker runs already; nor does a
        // store that starts no worker.
        const bool early = !m_startsWorker || s.asked - reinterpret_cast<char*>(s.data) < std::ptrdiff_t(slab_detail::kWindow);
        const char* want = early && !slab_detail::workerRunning() ? s.asked : std::min(s.end(), need + slab_detail::kAhead);
        while (s.asked < want) {
            char* const upTo = std::min(s.end(), s.asked + slab_detail::kWindow);
            if (!slab_detail::populateAhead(this, s.asked, upTo, &s.ready))
                break;
            s.asked = upTo;
        }
        s.readySeen = s.ready.load(std::memory_order_acquire);
        if (need <= s.readySeen)
            return;
        // Only the object's own pages when the worker is asked for the rest.
        char* const upTo = std::min(s.end(), s.asked >= need ? slab_detail::pageEnd(need)
                                                             : std::max(need, s.readySeen + slab_detail::kWindow));
        slab_detail::populate(s.readySeen, upTo);
        slab_detail::raiseReady(s.ready, upTo);
        s.asked = std::max(s.asked, upTo);
        s.readySeen = upTo;
    }
    void addSlab(size_t objects)
    {
        objects = std::max(objects, kMinObjects);
        size_t present = 0;
        void* data = slab_detail::mapSlab(objects * sizeof(T), present);
        if (!data)
            throw std::bad_alloc();
        m_slabs.emplace_back(static_cast<T*>(data), objects, static_cast<char*>(data) + present);
    }

    bool m_startsWorker = true;
    // A deque: the worker raises a slab's ready mark where it lies.
    std::deque<Slab> m_slabs;
    size_t m_current = 0;
    size_t m_count = 0;
};
