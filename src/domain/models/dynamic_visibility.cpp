/*
 * Keeps a list of display settings per name, looks entries up regardless of case, and turns the
 * list to and from JSON. The changing calls search with last() and fall back to append(), while
 * the questions go through first(); a name without an entry reads as visible with colour 0. The
 * list owns its entries and frees them in its destructor.
 */
#include "domain/models/dynamic_visibility.h"
#include "domain/models/json_declare.h"
#include "domain/models/locale_case.h"
#include "domain/models/owned.h"
#include <memory>

VORN_RTTI_CLASS_UNIT(JSONDynamicVisibility, TObject, "UJSONDynamicVisibility")
{
    // These fields carry no declared JSON name, so their names in stored text follow the default
    // rule; renaming one here can make existing text unreadable.
    models::plainField(cls, "mappedPropertyName", &JSONDynamicVisibility::mappedPropertyName);
    models::plainField(cls, "isVisible", &JSONDynamicVisibility::isVisible);
    models::plainField(cls, "backgroundColor", &JSONDynamicVisibility::backgroundColor);
}

VORN_RTTI_CLASS_UNIT(JSONDynamicVisibilities, TObject, "UJSONDynamicVisibility")
{
    models::plainField(cls, "items", &JSONDynamicVisibilities::items);
}

JSONDynamicVisibilities::~JSONDynamicVisibilities()
{
    models::freeAll(items);
}

JSONDynamicVisibility* JSONDynamicVisibilities::first(const QString& name) const
{
    QString key = models::localeLower(name);
    for (JSONDynamicVisibility* v : items)
        if (v && models::localeLower(v->mappedPropertyName) == key)
            return v;
    return nullptr;
}

JSONDynamicVisibility* JSONDynamicVisibilities::last(const QString& name) const
{
    QString key = models::localeLower(name);
    // The direction matters only with duplicates: for entries a, b, a this returns the third,
    // where first() returns the first.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (*it && models::localeLower((*it)->mappedPropertyName) == key)
            return *it;
    return nullptr;
}

JSONDynamicVisibility* JSONDynamicVisibilities::append(const QString& name)
{
    // The unique_ptr frees the entry if push_back throws; after release() the list is the owner
    // and the caller merely borrows the pointer.
    auto v = std::make_unique<JSONDynamicVisibility>();
    v->mappedPropertyName = models::localeLower(name);
    items.push_back(v.get());
    return v.release();
}

void JSONDynamicVisibilities::AddOrModify(const QString& name, bool isVisible)
{
    JSONDynamicVisibility* v = last(name);
    if (!v)
        v = append(name);  // colour 0
    v->isVisible = isVisible;
}

void JSONDynamicVisibilities::AddOrModifyColor(const QString& name, uint32_t color)
{
    JSONDynamicVisibility* v = last(name);
    if (!v) {
        v = append(name);
        // A new entry starts hidden, but a name without an entry counts as visible, so giving it a
        // colour must not hide it.
        v->isVisible = true;
    }
    v->backgroundColor = color;
}

bool JSONDynamicVisibilities::IsVisible(const QString& name) const
{
    JSONDynamicVisibility* v = first(name);
    return v ? v->isVisible : true;
}

uint32_t JSONDynamicVisibilities::GetBackgroundColor(const QString& name) const
{
    JSONDynamicVisibility* v = first(name);
    return v ? v->backgroundColor : 0;
}

bool JSONDynamicVisibilities::HasItem(const QString& name) const
{
    return first(name) != nullptr;
}

QString JSONDynamicVisibilities::ToJSONString() const
{
    return json::ObjectToJson(this);
}

JSONDynamicVisibilities* JSONDynamicVisibilities::FromJSONString(const QString& json)
{
    return json::JsonToNew<JSONDynamicVisibilities>(json);
}
