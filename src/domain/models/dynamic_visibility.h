#pragma once
// Per mapped property of an item: whether it is shown and its background
// colour, kept by the entities as JSON text in their DynamicVisibility
// column.
#include "platform/rtti/object.h"
#include <cstdint>
#include <vector>

class JSONDynamicVisibility : public TObject {
    VORN_CLASS(JSONDynamicVisibility)
public:
    QString mappedPropertyName;
    bool isVisible = false;
    uint32_t backgroundColor = 0;
};

class JSONDynamicVisibilities : public TObject {
    VORN_CLASS(JSONDynamicVisibilities)
public:
    JSONDynamicVisibilities() = default;
    JSONDynamicVisibilities(const JSONDynamicVisibilities&) = delete;
    JSONDynamicVisibilities& operator=(const JSONDynamicVisibilities&) = delete;
    ~JSONDynamicVisibilities() override;

    std::vector<JSONDynamicVisibility*> items;

    // Changing operations take the last entry whose name matches (names
    // compared after locale-aware lower-casing); a new entry stores the
    // name lower-cased.
    void AddOrModify(const QString& name, bool isVisible);
    void AddOrModifyColor(const QString& name, uint32_t color);
    // Reading operations take the first matching entry.
    bool IsVisible(const QString& name) const;
    uint32_t GetBackgroundColor(const QString& name) const;
    bool HasItem(const QString& name) const;

    // JSON text of the list; a new list from a text (nullptr for an empty,
    // blank or null text).
    QString ToJSONString() const;
    static JSONDynamicVisibilities* FromJSONString(const QString& json);

private:
    JSONDynamicVisibility* first(const QString& name) const;
    JSONDynamicVisibility* last(const QString& name) const;
    JSONDynamicVisibility* append(const QString& name);
};
