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
        last->FOwner = nullptr;
        delete last;
    }
    if (FOwner) {
        auto& list = FOwner->FComponents;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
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
}
