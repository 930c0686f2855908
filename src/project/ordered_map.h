#pragma once
// A map that keeps insertion order (what the project file and the log show
// follows it) with hashed lookups. Keys compare exactly.
#include <QHash>
#include <utility>
#include <vector>

template<class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    bool contains(const K& key) const { return m_index.contains(key); }
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    // Adds key; false (nothing changed) when it is present.
    bool add(const K& key, V value)
    {
        if (m_index.contains(key))
            return false;
        m_index.insert(key, m_entries.size());
        m_entries.emplace_back(key, std::move(value));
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
        auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_entries[*it].second;
    }
    const V* find(const K& key) const
    {
        auto it = m_index.constFind(key);
        return it == m_index.constEnd() ? nullptr : &m_entries[*it].second;
    }
    bool remove(const K& key)
    {
        auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return false;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(*it));
        m_index.clear();
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_index.insert(m_entries[i].first, i);
        return true;
    }
    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    QHash<K, size_t> m_index;
};
