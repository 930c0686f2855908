#pragma once
// Name comparison of the engine: letters A to Z without regard to case,
// every other character exactly (no locale), as the run-time layer's UpCase
// and SameText do, and a hash that agrees with it.
#include "platform/rtl/asciicase.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace names {

inline char16_t foldAscii(char16_t c) { return rtl::UpCase(c); }

inline bool sameText(QStringView a, QStringView b) { return rtl::SameText(a, b); }

inline bool startsWithText(QStringView s, QStringView prefix)
{
    return s.size() >= prefix.size() && sameText(s.left(prefix.size()), prefix);
}

// FNV-1a over the characters, each passed through fold: names are short.
template<class Fold>
inline size_t hashChars(QStringView s, Fold fold)
{
    uint64_t h = 1469598103934665603ull;
    for (QChar c : s) {
        h ^= fold(c.unicode());
        h *= 1099511628211ull;
    }
    return size_t(h);
}

inline size_t hashText(QStringView s) { return hashChars(s, foldAscii); }

struct Hash {
    using is_transparent = void;
    size_t operator()(QStringView s) const { return hashText(s); }
    size_t operator()(const QString& s) const { return hashText(s); }
};

struct Equal {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return sameText(a, b); }
};

// Texts as written, every character exactly.
struct ExactHash {
    using is_transparent = void;
    size_t operator()(QStringView s) const { return hashChars(s, [](char16_t c) { return c; }); }
};

struct ExactEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
};

// The index of the entry named name nearest hint (hint, hint - 1, hint + 1,
// hint - 2, ...) among 0 to count - 1, or -1. A hint outside the list (one
// read from compiled code, say) starts at the nearer end.
template<class NameAt>
int indexAround(int hint, int count, NameAt nameAt, QStringView name)
{
    if (count <= 0)
        return -1;
    const int h = hint < 0 ? 0 : hint >= count ? count - 1 : hint;
    if (sameText(nameAt(h), name))
        return h;
    for (int d = 1; h - d >= 0 || h + d < count; ++d) {
        if (h - d >= 0 && sameText(nameAt(h - d), name))
            return h - d;
        if (h + d < count && sameText(nameAt(h + d), name))
            return h + d;
    }
    return -1;
}

// Positions in a list by name (names compared as sameText): open addressing
// over the positions, the names read from the list itself through nameAt
// (position -> name), so an entry is eight bytes and no copy of its name.
class NameIndex {
public:
    template<class NameAt>
    int find(QStringView name, NameAt nameAt) const
    {
        if (m_slots.empty())
            return -1;
        const uint32_t h = uint32_t(hashText(name));
        for (size_t i = h & mask();; i = (i + 1) & mask()) {
            const uint64_t slot = m_slots[i];
            if (!slot)
                return -1;
            if (uint32_t(slot >> 32) == h && sameText(nameAt(position(slot)), name))
                return position(slot);
        }
    }
    // Indexes position under its name; one already there of that name
    // stays (keepFirst) or gives way.
    template<class NameAt>
    void add(int position, NameAt nameAt, bool keepFirst)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        const QStringView name = nameAt(position);
        const uint32_t h = uint32_t(hashText(name));
        for (size_t i = h & mask();; i = (i + 1) & mask()) {
            uint64_t& slot = m_slots[i];
            if (!slot) {
                slot = uint64_t(h) << 32 | uint32_t(position + 1);
                ++m_count;
                return;
            }
            if (uint32_t(slot >> 32) == h && sameText(nameAt(this->position(slot)), name)) {
                if (!keepFirst)
                    slot = uint64_t(h) << 32 | uint32_t(position + 1);
                return;
            }
        }
    }
    void clear()
    {
        m_slots.clear();
        m_count = 0;
    }
    void reserve(size_t count)
    {
        while (count * 2 > m_slots.size())
            grow();
    }

private:
    static int position(uint64_t slot) { return int(uint32_t(slot)) - 1; }
    size_t mask() const { return m_slots.size() - 1; }
    void grow()
    {
        std::vector<uint64_t> old(m_slots.empty() ? 16 : m_slots.size() * 2, 0);
        old.swap(m_slots);
        for (const uint64_t slot : old)
            if (slot)
                for (size_t i = (slot >> 32) & mask();; i = (i + 1) & mask())
                    if (!m_slots[i]) {
                        m_slots[i] = slot;
                        break;
                    }
    }
    std::vector<uint64_t> m_slots;   // hash << 32 | position + 1; 0: empty
    size_t m_count = 0;
};

// Upper-cases A to Z only.
inline QString upperAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = QChar(foldAscii(c.unicode()));
    return r;
}

} // namespace names
