#pragma once
// Delphi's case rules for names and keywords: UpCase and SameText fold the
// letters a-z only; every other character compares exactly, whatever the
// locale.
#include <QStringView>

namespace rtl {

constexpr char16_t UpCase(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

inline bool SameText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0, n = a.size(); i < n; ++i)
        if (UpCase(a[i].unicode()) != UpCase(b[i].unicode()))
            return false;
    return true;
}

// The same with a word of ASCII letters, not copied into a string first.
inline bool SameText(QStringView a, const char* word)
{
    const qsizetype n = a.size();
    for (qsizetype i = 0; i < n; ++i)
        if (!word[i] || UpCase(a[i].unicode()) != UpCase(char16_t(uchar(word[i]))))
            return false;
    return word[n] == 0;
}

} // namespace rtl
