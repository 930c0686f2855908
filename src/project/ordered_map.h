#pragma once
// A map that keeps insertion order (what the project file and the log show
// follows it) with hashed lookups. Keys compare exactly.
//
// The entries sit in one vector; the index is a table of entry numbers
// (open addressing, linear probing), 4 bytes a slot, so that a project's
// many small maps cost little beside their entries.
#include <QHash>
#include <cstdint>
#include <utility>
#include <vector>

template<class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    bool contains(const K& key) const { return indexOf(key) != npos; }
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    void reserve(size_t n)
    {
        m_entries.reserve(n);
        if (slotsFor(n) > m_slots.size())
            rehash(slotsFor(n));
    }
    // Adds key; false (nothing changed) when it is present.
    bool add(const K& key, V value)
    {
        if (slotsFor(m_entries.size() + 1) > m_slots.size())
            rehash(slotsFor(m_entries.size() + 1));
        const size_t mask = m_slots.size() - 1;
        size_t i = hashOf(key) & mask;
        for (; m_slots[i]; i = (i + 1) & mask)
            if (m_entries[m_slots[i] - 1].first == key)
                return false;
        m_entries.emplace_back(key, std::move(value));
        m_slots[i] = static_cast<uint32_t>(m_entries.size());
        return true;
    }
    // Sets key, adding it at the end when missing.
    void set(const K& key, V value)
    {
        if (V* v = find(key))
            *v = std::move(value);
        else
            add(key, std::move(value));
    }
    V* find(const K& key)
    {
        const size_t i = indexOf(key);
        return i == npos ? nullptr : &m_entries[i].second;
    }
    const V* find(const K& key) const
    {
        const size_t i = indexOf(key);
        return i == npos ? nullptr : &m_entries[i].second;
    }
    bool remove(const K& key)
    {
        const size_t i = indexOf(key);
        if (i == npos)
            return false;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
        rehash(m_slots.size());
        return true;
    }
    void clear()
    {
        m_entries.clear();
        m_slots.clear();
    }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

private:
    static constexpr size_t npos = ~size_t(0);

    static size_t hashOf(const K& key) { return qHash(key, size_t(0x9E3779B97F4A7C15ULL)); }
    // A table at most half full, at least 8 slots.
    static size_t slotsFor(size_t n)
    {
        size_t n8 = 8;
        while (n8 < 2 * n)
            n8 *= 2;
        return n8;
    }
    size_t indexOf(const K& key) const
    {
        if (m_slots.empty())
            return npos;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hashOf(key) & mask; m_slots[i]; i = (i + 1) & mask)
            if (m_entries[m_slots[i] - 1].first == key)
                return m_slots[i] - 1;
        return npos;
    }
    void rehash(size_t size)
    {
        m_slots.assign(size, 0);
        const size_t mask = size - 1;
        for (size_t e = 0; e < m_entries.size(); ++e) {
            size_t i = hashOf(m_entries[e].first) & mask;
            while (m_slots[i])
                i = (i + 1) & mask;
            m_slots[i] = static_cast<uint32_t>(e + 1);
        }
    }

    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_slots;  // entry number + 1; 0 is a free slot
};
