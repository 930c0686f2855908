/*
 * Keeps an ordered list of texts and publishes it to scripts through type information. Loading a
 * whole text, in line, comma or delimited form, clears the list and passes the pieces one by one
 * through Add, so sorted mode and the duplicates rule apply to loaded text too. In sorted mode Add
 * and IndexOf share the binary search in Find, which works only while the items stand in compare
 * order. That is why writing or inserting at a chosen index is refused there, and why sorting
 * comes before the list is marked sorted.
 */
#include "libraries/string_list.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/delimited.h"
#include "platform/rtti/declare.h"

#include <utility>

VORN_RTTI_CLASS_UNIT(TStringList, TObject, "Classes")
{
    using S = TStringList;
    cls.property("Count", &S::Count);
    cls.indexedProperty("Strings", &S::Get, &S::Put).param("Index").makeDefault();
    cls.method("Add", &S::Add).param("S");
    cls.method("Insert", &S::Insert).param("Index").param("S");
    cls.method("Delete", &S::Delete).param("Index");
    cls.method("Clear", &S::Clear);
    cls.method("IndexOf", &S::IndexOf).param("S");
    cls.method("Sort", &S::Sort);
    cls.property("Text", &S::Text, &S::SetText);
    cls.property("CommaText", &S::CommaText, &S::SetCommaText);
    cls.property("Delimiter", &S::Delimiter, &S::SetDelimiter);
    cls.property("DelimitedText", &S::DelimitedText, &S::SetDelimitedText);
    cls.indexedProperty("Names", &S::Names).param("Index");
    cls.indexedProperty("Values", &S::Values, &S::SetValues).param("Name");
    cls.property("Sorted", &S::Sorted, &S::SetSorted);
    cls.property("Duplicates", &S::Duplicates, &S::SetDuplicates);
}

namespace {

[[noreturn]] void sortedListError()
{
    throw EStringListError(QStringLiteral("Operation not allowed on sorted list"));
}

// QuickSort and Find must use the same ordering, or the binary search would miss items that are in
// the list.
int compare(const QString& a, const QString& b) { return rtl::AnsiCompareText(a, b); }

// A text ends at its first NUL character, as in the list's text forms.
QStringView untilNul(const QString& text)
{
    // The result is a view into the argument, so the argument must stay alive while the view is
    // used.
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? QStringView(text) : QStringView(text).left(nul);
}

} // namespace

// The limit is exclusive: Count() for an existing item, Count() + 1 for Insert, which may also
// append.
void TStringList::CheckIndex(int32_t index, int32_t limit) const
{
    if (index < 0 || index >= limit)
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TStringList::Get(int32_t index) const
{
    CheckIndex(index, Count());
    return FItems[index];
}

void TStringList::Put(int32_t index, const QString& s)
{
    if (FSorted)
        sortedListError();
    CheckIndex(index, Count());
    FItems[index] = s;
}

// Halves the range until low passes high. If the text is absent, low is then the place where it
// belongs, so index is useful even when the result is false.
bool TStringList::Find(const QString& s, int32_t& index) const
{
    bool found = false;
    int32_t low = 0;
    int32_t high = Count() - 1;
    while (low <= high) {
        const int32_t i = low + (high - low) / 2;
        const int c = compare(FItems[i], s);
        if (c < 0) {
            low = i + 1;
        } else {
            high = i - 1;
            if (c == 0) {
                found = true;
                // With duplicates accepted the search goes on to the left and ends at the first
                // equal item: in a, b, b, c a search for b gives index 1. In the other modes low
                // passes high here, and the item just hit is the answer.
                if (FDuplicates != dupAccept)
                    low = i;
            }
        }
    }
    index = low;
    return found;
}

int32_t TStringList::Add(const QString& s)
{
    int32_t index = Count();
    // An unsorted list skips Find, so index stays at the end and the duplicates rule has no
    // effect. On a sorted list Find replaces index with the place that keeps the order.
    if (FSorted && Find(s, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    }
    FItems.insert(index, s);
    return index;
}

void TStringList::Insert(int32_t index, const QString& s)
{
    if (FSorted)
        sortedListError();
    CheckIndex(index, Count() + 1);
    FItems.insert(index, s);
}

void TStringList::Delete(int32_t index)
{
    CheckIndex(index, Count());
    FItems.removeAt(index);
}

int32_t TStringList::IndexOf(const QString& s) const
{
    if (FSorted) {
        int32_t index = -1;
        // Find sets index for an absent text as well, so its result decides, not the index.
        return Find(s, index) ? index : -1;
    }
    for (int32_t i = 0; i < Count(); ++i)
        if (compare(FItems[i], s) == 0)
            return i;
    return -1;
}

QString TStringList::Text() const
{
    QString text;
    for (const QString& s : FItems) {
        text += s;
        text += QLatin1String("\r\n");
    }
    return text;
}

void TStringList::SetText(const QString& text)
{
    Clear();
    const QStringView t = untilNul(text);
    qsizetype i = 0;
    // A pass takes one line, then at most one CR and at most one LF, so CR LF counts as a single
    // break. A blank line between two breaks becomes an empty item, while a break at the very end
    // adds none.
    while (i < t.size()) {
        const qsizetype start = i;
        while (i < t.size() && t[i] != u'\r' && t[i] != u'\n')
            ++i;
        Add(t.mid(start, i - start).toString());
        if (i < t.size() && t[i] == u'\r')
            ++i;
        if (i < t.size() && t[i] == u'\n')
            ++i;
    }
}

QString TStringList::DelimitedText() const { return rtl::JoinDelimited(FItems, FDelimiter, FQuoteChar); }

void TStringList::SetDelimitedText(const QString& text)
{
    // The text is split in full before the old items are dropped.
    const QStringList items = rtl::SplitDelimited(text, FDelimiter, FQuoteChar);
    Clear();
    for (const QString& item : items)
        Add(item);
}

QString TStringList::CommaText() const
{
    // DelimitedText reads the delimiter from its field, so the comma is put there for the length
    // of the join and the old character is set back afterwards. The cast is needed because this
    // method is const.
    TStringList* self = const_cast<TStringList*>(this);
    const QChar delimiter = std::exchange(self->FDelimiter, u',');
    const QString text = DelimitedText();
    self->FDelimiter = delimiter;
    return text;
}

void TStringList::SetCommaText(const QString& text)
{
    const QChar delimiter = std::exchange(FDelimiter, u',');
    // Add throws on a refused duplicate in a sorted list, so the list's own delimiter is put back
    // on that path too.
    try {
        SetDelimitedText(text);
    } catch (...) {
        FDelimiter = delimiter;
        throw;
    }
    FDelimiter = delimiter;
}

QString TStringList::Names(int32_t index) const
{
    const QString s = Get(index);
    const qsizetype eq = s.indexOf(u'=');
    return eq < 0 ? QString() : s.left(eq);
}

int32_t TStringList::IndexOfName(const QString& name) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        const qsizetype eq = FItems[i].indexOf(u'=');
        // A line without "=" has no name and is passed over, even when name is empty. The first
        // "=" splits: a=b=c has the name a and the value b=c.
        if (eq >= 0 && compare(FItems[i].left(eq), name) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& name) const
{
    const int32_t i = IndexOfName(name);
    return i < 0 ? QString() : FItems[i].mid(FItems[i].indexOf(u'=') + 1);
}

void TStringList::SetValues(const QString& name, const QString& value)
{
    // Replacing goes through Put, which refuses a sorted list. Deleting a line or adding a new one
    // works in both modes.
    const int32_t i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // A new line is added whole, so a sorted list takes it in its place.
    if (i < 0)
        Add(name + u'=' + value);
    else
        Put(i, name + u'=' + value);
}

void TStringList::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    // This must run while FSorted is still false, because Sort does nothing on a list already
    // marked sorted. Switching the mode off keeps the present order.
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::Sort()
{
    if (!FSorted && Count() > 1)
        QuickSort(0, Count() - 1);
}

void TStringList::QuickSort(int32_t l, int32_t r)
{
    // Partitions around the middle item and recurses into the smaller part
    // only, so the depth stays logarithmic.
    while (l < r) {
        int32_t i = l;
        int32_t j = r;
        int32_t p = l + (r - l) / 2;
        do {
            while (compare(FItems[i], FItems[p]) < 0)
                ++i;
            while (compare(FItems[j], FItems[p]) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    FItems.swapItemsAt(i, j);
                // The comparisons read the middle item through its index, so p has to follow when
                // a swap moves it. In c, a, b the middle item a is swapped to index 0 and p goes
                // from 1 to 0.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - l < r - i) {
            if (l < j)
                QuickSort(l, j);
            l = i;
        } else {
            if (i < r)
                QuickSort(i, r);
            r = j;
        }
    }
}
