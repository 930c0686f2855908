#include "engine/host/component.h"
#include "engine/names.h"

#include <algorithm>

VORN_CLASS_IMPL(TComponent, TObject)

TComponent::TComponent(TComponent* owner) : FOwner(owner)
{
    if (owner)
        owner->FComponents.push_back(this);
}

TComponent::~TComponent()
{
    FDestroying = true;
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        unindex(last);
        last->FOwner = nullptr;
        // One whose destruction is under way (which ran a script's handler
        // that freed this owner) ends it itself.
        if (!last->FDestroying)
            delete last;
    }
    if (FOwner) {
        FOwner->unindex(this);
        auto& list = FOwner->FComponents;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TComponent::SetName(const QString& v)
{
    if (FOwner)
        FOwner->unindex(this);
    FName = v;
    if (FOwner)
        FOwner->index(this);
}

void TComponent::index(TComponent* component)
{
    if (component->FName.isEmpty())
        return;
    if (!FNamed)
        FNamed = std::make_unique<Named>();
    FNamed->emplace(component->FName, component);
}

void TComponent::unindex(TComponent* component)
{
    if (component->FName.isEmpty() || !FNamed)
        return;
    // Walked from the first of the name until the component: equal_range
    // would walk every component of the name first, and an owner of many
    // of one name (forms of one class) freeing them took quadratic time.
    const auto& same = FNamed->key_eq();
    for (auto at = FNamed->find(component->FName); at != FNamed->end() && same(at->first, component->FName); ++at)
        if (at->second == component) {
            FNamed->erase(at);
            return;
        }
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty() || !FNamed)
        return nullptr;
    const auto at = FNamed->find(name);
    if (at == FNamed->end())
        return nullptr;
    if (const auto next = std::next(at); next == FNamed->end() || !FNamed->key_eq()(next->first, name))
        return at->second;
    // A name more than one has (the host's components need not differ):
    // the first of them in order.
    for (TComponent* c : FComponents)
        if (names::sameText(c->Name(), name))
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->FOwner || component == this)
        return;
    component->FOwner = this;
    FComponents.push_back(component);
    index(component);
}
