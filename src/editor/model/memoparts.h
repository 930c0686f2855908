#pragma once
// Styled parts: a line-by-line collection of text pieces with their colours
// and font styles, filled from segments (one line item per rendered line).
#include "editor/model/segments.h"

#include <vector>

namespace editor {

struct TMemoPartItem {
    TColor Color = clBlack;
    QString Text;
    bool URL = false;
    TColor BkgColor = clNone;
    TFontStyles FontStyle = 0;
};

class TMemoParts {
public:
    TMemoPartItem& Add();
    TMemoPartItem& Insert(int index);
    // Raise EListError for an index outside the collection.
    TMemoPartItem& Items(int index);
    const TMemoPartItem& Items(int index) const;
    void SetItem(int index, const TMemoPartItem& item) { Items(index) = item; }
    int Count() const { return int(FItems.size()); }

private:
    std::vector<TMemoPartItem> FItems;
};

struct TMemoLineItem {
    TMemoParts Parts;
};

class TMemoLines : public TSegmentSink {
public:
    TMemoLineItem& Add();
    TMemoLineItem& Insert(int index);
    TMemoLineItem& Items(int index);
    const TMemoLineItem& Items(int index) const;
    void SetItem(int index, const TMemoLineItem& item) { Items(index) = item; }
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

    // Each rendered line gets its own item; a non-empty segment becomes a
    // part of the last item.
    void BeginLine() override { Add(); }
    void AddSegment(const TTextSegment& segment) override;

private:
    std::vector<TMemoLineItem> FItems;
};

} // namespace editor
