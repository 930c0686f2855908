/*
 * Keeps a list of per-property entries in which a missing entry means shown and colour 0. Both
 * changing methods find or append an entry through last() and then set one of its two values,
 * while the reading methods look through first(). Where a name occurs once, both reach the same
 * entry.
 */
#include "domain/dynamic_visibility.h"

namespace {
bool sameName(const QString& a, const QString& b) { return a.toLower() == b.toLower(); }
}

JSONDynamicVisibility* JSONDynamicVisibilities::first(const QString& name) const
{
    for (const auto& i : items)
        if (sameName(i->mappedPropertyName, name))
            return i.get();
    return nullptr;
}

JSONDynamicVisibility* JSONDynamicVisibilities::last(const QString& name) const
{
    JSONDynamicVisibility* found = nullptr;
    for (const auto& i : items)
        if (sameName(i->mappedPropertyName, name))
            found = i.get();
    return found;
}

void JSONDynamicVisibilities::AddOrModify(const QString& name, bool isVisible)
{
    JSONDynamicVisibility* e = last(name);
    if (!e) {
        items.push_back(std::make_unique<JSONDynamicVisibility>());
        e = items.back().get();
        // Stored lower-cased, and the lookup lower-cases both sides, so "Width" and "WIDTH" share
        // one entry.
        e->mappedPropertyName = name.toLower();
        e->backgroundColor = 0;
    }
    e->isVisible = isVisible;
}

void JSONDynamicVisibilities::AddOrModifyColor(const QString& name, quint32 color)
{
    JSONDynamicVisibility* e = last(name);
    if (!e) {
        items.push_back(std::make_unique<JSONDynamicVisibility>());
        e = items.back().get();
        e->mappedPropertyName = name.toLower();
        // The member's default is false, so without this line giving a colour to a property with
        // no entry would also hide it.
        e->isVisible = true;
    }
    e->backgroundColor = color;
}

bool JSONDynamicVisibilities::IsVisible(const QString& name) const
{
    const JSONDynamicVisibility* e = first(name);
    return e ? e->isVisible : true;
}

quint32 JSONDynamicVisibilities::GetBackgroundColor(const QString& name) const
{
    const JSONDynamicVisibility* e = first(name);
    return e ? e->backgroundColor : 0;
}

bool JSONDynamicVisibilities::HasItem(const QString& name) const { return first(name) != nullptr; }
