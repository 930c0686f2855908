#include "engine/compiler/slab_store.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

namespace {
size_t pageRounded(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}
} // namespace

namespace {
// Slabs given back, kept for the next store up to a limit.
constexpr size_t kCacheLimit = 32u << 20;
struct CachedSlab {
    void* data;
    size_t bytes;
    size_t present;
};
struct SlabCache {
    std::mutex lock;
    std::vector<CachedSlab> slabs;
    size_t bytes = 0;
};
SlabCache& cache()
{
    static SlabCache* c = new SlabCache;   // never destroyed: stores may go after it
    return *c;
}
} // namespace

void* slab_detail::mapSlab(size_t bytes, size_t& present)
{
    bytes = pageRounded(bytes);
    {
        SlabCache& c = cache();
        std::lock_guard guard(c.lock);
        // The smallest cached slab that is large enough.
        auto best = c.slabs.end();
        for (auto it = c.slabs.begin(); it != c.slabs.end(); ++it)
            if (it->bytes >= bytes && (best == c.slabs.end() || it->bytes < best->bytes))
                best = it;
        if (best != c.slabs.end()) {
            void* data = best->data;
            present = std::min(best->present, bytes);
            if (best->bytes > bytes) {
                // The rest stays cached as a slab of its own.
                best->data = static_cast<char*>(best->data) + bytes;
                best->present -= present;
                best->bytes -= bytes;
            } else {
                c.slabs.erase(best);
            }
            c.bytes -= bytes;
            return data;
        }
    }
    present = 0;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void slab_detail::populate(void* from, void* to)
{
    // Whole pages only: the page of from may be present already.
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(from) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(to) + page - 1) / page * page;
#ifdef MADV_POPULATE_WRITE
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);   // a hint: failing, pages fault in as used
#endif
}

void slab_detail::releaseSlab(void* slab, size_t bytes, size_t present)
{
    if (!slab)
        return;
    bytes = pageRounded(bytes);
    {
        SlabCache& c = cache();
        std::lock_guard guard(c.lock);
        if (c.bytes + bytes <= kCacheLimit) {
            c.slabs.push_back(CachedSlab{slab, bytes, present});
            c.bytes += bytes;
            return;
        }
    }
    munmap(slab, bytes);
}

namespace {
// Reads a byte of every page of [from, to). On a virtual machine whose host
// maps a page for the process only when the process first reaches it, that
// first access costs several microseconds even when the page is present;
// made here, it is not paid by the thread that fills the page. The loads
// change nothing, so a page the filling thread has reached already is read
// harmlessly.
void touchPages(void* from, void* to)
{
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t end = reinterpret_cast<uintptr_t>(to);
    for (uintptr_t at = reinterpret_cast<uintptr_t>(from); at < end; at = (at / page + 1) * page)
        (void)__atomic_load_n(reinterpret_cast<const char*>(at), __ATOMIC_RELAXED);
}

// One thread makes requested pages present, in the order asked. A page's
// first write costs the same on any thread, so the compile goes on while
// the pages its next objects need are made ready beside it.
struct Populator {
    struct Request {
        const void* owner;
        void* from;
        void* to;
        std::atomic<char*>* ready;
    };
    std::mutex lock;
    std::condition_variable wake;   // a request came
    std::condition_variable done;   // the running request ended
    std::deque<Request> requests;
    std::deque<Request> later;   // taken when no other request waits
    const void* running = nullptr;

    void run()
    {
        std::unique_lock guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return !requests.empty() || !later.empty(); });
            std::deque<Request>& from = requests.empty() ? later : requests;
            const Request r = from.front();
            from.pop_front();
            running = r.owner;
            guard.unlock();
            slab_detail::populate(r.from, r.to);
            touchPages(r.from, r.to);
            if (r.ready)
                slab_detail::raiseReady(*r.ready, static_cast<char*>(r.to));
            guard.lock();
            running = nullptr;
            done.notify_all();
        }
    }
};

// nullptr on a machine with one processor, or while none was asked for
// (create false). Never destroyed: its thread waits on it until the
// process ends. The thread is started only when first asked (a store past
// its first window, or a long text set or compiled): a process that
// compiles only short scripts stays single-threaded.
std::atomic<Populator*> made{nullptr};

Populator* populator(bool create)
{
    if (!create)
        return made.load(std::memory_order_acquire);
    static Populator* p = [] {
        if (std::thread::hardware_concurrency() < 2)
            return static_cast<Populator*>(nullptr);
        auto* fresh = new Populator;
        std::thread([fresh] { fresh->run(); }).detach();
        made.store(fresh, std::memory_order_release);
        return fresh;
    }();
    return p;
}
} // namespace

void slab_detail::raiseReady(std::atomic<char*>& ready, char* to)
{
    char* seen = ready.load(std::memory_order_relaxed);
    while (seen < to && !ready.compare_exchange_weak(seen, to, std::memory_order_release))
        ;
}

namespace {
bool ask(const void* owner, void* from, void* to, std::atomic<char*>* ready, bool later)
{
    Populator* p = populator(true);
    if (!p)
        return false;
    {
        std::lock_guard guard(p->lock);
        (later ? p->later : p->requests).push_back(Populator::Request{owner, from, to, ready});
    }
    p->wake.notify_one();
    return true;
}
} // namespace

bool slab_detail::populateAhead(const void* owner, void* from, void* to, std::atomic<char*>* ready)
{
    return ask(owner, from, to, ready, false);
}

bool slab_detail::workerRunning() { return populator(false) != nullptr; }

void slab_detail::startWorker() { populator(true); }

void slab_detail::cancelAhead(const void* owner)
{
    Populator* p = populator(false);
    if (!p)
        return;
    std::unique_lock guard(p->lock);
    std::erase_if(p->requests, [owner](const Populator::Request& r) { return r.owner == owner; });
    std::erase_if(p->later, [owner](const Populator::Request& r) { return r.owner == owner; });
    p->done.wait(guard, [p, owner] { return p->running != owner; });
}

namespace {
// The most heap made ready for one compile so far: the heap of a process
// that compiled a script as long before is warm already.
std::atomic<size_t> heapMadeReady{0};
} // namespace

THeapAhead::THeapAhead(size_t bytes)
{
    if (bytes <= heapMadeReady.load(std::memory_order_relaxed) || !populator(true))
        return;
    heapMadeReady.store(bytes, std::memory_order_relaxed);
    while (m_count < kMaxPieces && m_count * kPiece < bytes) {
        char* piece = static_cast<char*>(std::malloc(kPiece));
        if (!piece)
            break;
        m_pieces[m_count++] = piece;
        // after the pages that stores need now
        ask(this, piece, piece + kPiece, nullptr, true);
    }
}

void THeapAhead::Release()
{
    if (m_released)
        return;
    m_released = true;
    // The worker may still read them: what it has not done is dropped.
    slab_detail::cancelAhead(this);
    for (size_t i = 0; i + 1 < m_count; ++i)
        std::free(m_pieces[i]);
}

THeapAhead::~THeapAhead()
{
    Release();
    if (m_count > 0)
        std::free(m_pieces[m_count - 1]);
}
