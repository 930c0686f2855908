#pragma once
// Objects of one type kept in large slabs of address space, whose pages are
// made present a window at a time as the objects fill them: a page touched
// for the first time one by one costs far more (on a virtual machine more
// so) than a window of pages made present together, and no page is present
// before an object needs it. The slabs stay when the objects are cleared,
// so a later compile of the script reuses memory that is there; a store
// that goes gives its slabs to the next one (a parser made per request).
#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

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
// Bytes made present at a time.
constexpr size_t kWindow = 64 * 1024;
} // namespace slab_detail

template<class T>
class TSlabStore {
public:
    TSlabStore() = default;
    ~TSlabStore()
    {
        Clear();
        for (const Slab& s : m_slabs)
            slab_detail::releaseSlab(s.data, s.capacity * sizeof(T), size_t(s.present - reinterpret_cast<char*>(s.data)));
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
        if (need > s.present) {
            char* const end = reinterpret_cast<char*>(s.data + s.capacity);
            char* const upTo = std::max(need, std::min(end, s.present + slab_detail::kWindow));
            slab_detail::populate(s.present, upTo);
            s.present = upTo;
        }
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
        T* data;
        size_t capacity;
        size_t used;
        char* present;   // the pages up to here are present
    };
    size_t capacity() const
    {
        size_t n = 0;
        for (const Slab& s : m_slabs)
            n += s.capacity;
        return n;
    }
    void addSlab(size_t objects)
    {
        objects = std::max(objects, kMinObjects);
        size_t present = 0;
        void* data = slab_detail::mapSlab(objects * sizeof(T), present);
        if (!data)
            throw std::bad_alloc();
        m_slabs.push_back(Slab{static_cast<T*>(data), objects, 0, static_cast<char*>(data) + present});
    }

    std::vector<Slab> m_slabs;
    size_t m_current = 0;
    size_t m_count = 0;
};
