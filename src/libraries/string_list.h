#pragma once
// The string list scripts use (Delphi's TStringList): an ordered list of
// texts with line, comma and delimited text forms, name=value lines and an
// optional sorted mode. Texts compare by the user's locale ignoring case.
// Scripts reach it through a class registered from its type information.
#include "platform/rtl/exceptions.h"
#include "platform/rtti/typeof.h"

#include <QStringList>

VORN_DECLARE_EXCEPTION(EStringListError, EListError)

// What Add does on a sorted list with a text already there.
VORN_ENUM(TDuplicates, dupIgnore, dupAccept, dupError)

class TStringList : public TObject {
    VORN_CLASS(TStringList)
public:
    int32_t Count() const { return int32_t(FItems.size()); }
    // Strings, the default indexed property; writing is refused on a sorted
    // list.
    QString Get(int32_t index) const;
    void Put(int32_t index, const QString& s);
    // The new text's index: the end, or its place in a sorted list (there
    // a duplicate is ignored with the existing index, or refused, as
    // Duplicates says).
    int32_t Add(const QString& s);
    // Refused on a sorted list; index may be Count.
    void Insert(int32_t index, const QString& s);
    void Delete(int32_t index);
    void Clear() { FItems.clear(); }
    // The first index of the text, -1 when absent.
    int32_t IndexOf(const QString& s) const;
    // Each line ends with CR LF; setting splits at CR, LF and CR LF.
    QString Text() const;
    void SetText(const QString& text);
    // DelimitedText with a comma and double quotes.
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar c) { FDelimiter = c; }
    // Items joined by the delimiter, quoted with double quotes when they
    // hold the delimiter, the quote, a blank or a control character.
    // Setting splits at the delimiter and at blanks outside quotes.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    // The part of a line before its first "=" (empty without one).
    QString Names(int32_t index) const;
    // The part after "=" of the first line whose name is name; empty when
    // none. Setting an empty value deletes that line; setting another value
    // replaces it, or adds name=value when there is none.
    QString Values(const QString& name) const;
    void SetValues(const QString& name, const QString& value);
    bool Sorted() const { return FSorted; }
    // Switching on sorts the list.
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    // Sorts an unsorted list (a sorted one already is).
    void Sort();

    const QStringList& Items() const { return FItems; }

private:
    // Binary search of a sorted list: true when found; index is the text's
    // place (the first equal one unless duplicates are accepted).
    bool Find(const QString& s, int32_t& index) const;
    int32_t IndexOfName(const QString& name) const;
    void CheckIndex(int32_t index, int32_t limit) const;
    void QuickSort(int32_t l, int32_t r);

    QStringList FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    QChar FDelimiter = u',';
    QChar FQuoteChar = u'"';
};
