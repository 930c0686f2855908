#pragma once
// Name comparison of the engine: letters A to Z without regard to case,
// every other character exactly (no locale), and a hash that agrees with it.
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>

namespace names {

inline char16_t foldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

inline bool sameText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const QChar* pa = a.data();
    const QChar* pb = b.data();
    for (qsizetype i = 0, n = a.size(); i < n; ++i)
        if (foldAscii(pa[i].unicode()) != foldAscii(pb[i].unicode()))
            return false;
    return true;
}

inline bool startsWithText(QStringView s, QStringView prefix)
{
    return s.size() >= prefix.size() && sameText(s.left(prefix.size()), prefix);
}

inline size_t hashText(QStringView s)
{
    uint64_t h = 1469598103934665603ull;
    for (QChar c : s) {
        h ^= foldAscii(c.unicode());
        h *= 1099511628211ull;
    }
    return size_t(h);
}

struct Hash {
    using is_transparent = void;
    size_t operator()(QStringView s) const { return hashText(s); }
    size_t operator()(const QString& s) const { return hashText(s); }
};

struct Equal {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return sameText(a, b); }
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
