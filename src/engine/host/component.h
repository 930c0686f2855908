#pragma once
// A named object that owns the components created with it as their owner
// and frees them with itself: the base of forms, their controls and data
// modules as scripts and hosts see them.
#include "engine/names.h"
#include "platform/rtti/object.h"

#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

class TComponent : public TObject {
    VORN_CLASS(TComponent)
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const QString& Name() const { return FName; }
    void SetName(const QString& v);
    TComponent* Owner() const { return FOwner; }
    // Owned components in the order they were added.
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int i) const { return FComponents.at(size_t(i)); }
    // The owned component of the name (A-Z in any case); nullptr when none.
    TComponent* FindComponent(const QString& name) const;
    // Takes a component without an owner into the owned components.
    void InsertComponent(TComponent* component);
    // True once destruction has begun.
    bool ComponentDestroying() const { return FDestroying; }

protected:
    // Descendants whose destruction needs more than the base's set it first.
    void markDestroying() { FDestroying = true; }

private:
    using Named = std::unordered_multimap<QString, TComponent*, names::Hash, names::Equal>;
    void unindex(TComponent* component);
    void index(TComponent* component);
    QString FName;
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    // The named ones among them, by name: finding one (and so checking that
    // a name is free) takes the same time however many there are. Made at
    // the first: most components (the controls of a form) own none.
    std::unique_ptr<Named> FNamed;
    bool FDestroying = false;
};

// The object is a component whose destruction has begun: freeing it again
// (from a handler its going runs) must do nothing.
inline bool FreeingUnderWay(const TObject* object)
{
    const auto* component = dynamic_cast<const TComponent*>(object);
    return component && component->ComponentDestroying();
}
