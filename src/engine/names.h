#pragma once
// Name comparison of the engine: letters A to Z without regard to case,
// every other character exactly (no locale), as the run-time layer's UpCase
// and SameText do, and a hash that agrees with it.
#include "platform/rtl/asciicase.h"

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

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

// Upper-cases A to Z only.
inline QString upperAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = QChar(foldAscii(c.unicode()));
    return r;
}

} // namespace names
