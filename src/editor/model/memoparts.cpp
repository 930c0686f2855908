/*
 * Stores styled text as lines of parts, each kept in a vector. A renderer drives TMemoLines as a
 * segment sink, opening a line and then adding segments, which are copied into parts of the last
 * line. Add and Insert return references into the vector, and a later Add or Insert on the same
 * collection can invalidate them.
 */
#include "editor/model/memoparts.h"

#include "platform/rtl/exceptions.h"

namespace editor {

namespace {

// The return type follows the constness of the vector, so one template serves both overloads of
// Items.
template<class V>
auto& checkedItem(V& items, int index)
{
    if (index < 0 || size_t(index) >= items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items[size_t(index)];
}

// An index equal to the size is allowed and appends.
template<class V>
auto& insertItem(V& items, int index)
{
    if (index < 0 || size_t(index) > items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *items.emplace(items.begin() + index);
}

} // namespace

TMemoPartItem& TMemoParts::Add() { return FItems.emplace_back(); }
TMemoPartItem& TMemoParts::Insert(int index) { return insertItem(FItems, index); }
TMemoPartItem& TMemoParts::Items(int index) { return checkedItem(FItems, index); }
const TMemoPartItem& TMemoParts::Items(int index) const { return checkedItem(FItems, index); }

TMemoLineItem& TMemoLines::Add() { return FItems.emplace_back(); }
TMemoLineItem& TMemoLines::Insert(int index) { return insertItem(FItems, index); }
TMemoLineItem& TMemoLines::Items(int index) { return checkedItem(FItems, index); }
const TMemoLineItem& TMemoLines::Items(int index) const { return checkedItem(FItems, index); }

void TMemoLines::AddSegment(const TTextSegment& segment)
{
    if (segment.Text.isEmpty())
        return;
    // A segment may arrive before any line was begun.
    if (FItems.empty())
        Add();
    TMemoPartItem& p = FItems.back().Parts.Add();
    p.URL = segment.URL;
    p.Color = segment.Color;
    p.BkgColor = segment.BkColor;
    p.FontStyle = segment.Style;
    p.Text = segment.Text;
}

} // namespace editor
