#pragma once
// Options of defining a host class for scripts from its run-time type
// information: which members (by visibility), whether the walk follows the
// types it meets, and what happens to an entry that exists already.
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace rtti { class Property; class Field; }

enum TMemberVisibility : uint8_t { mvPrivate, mvProtected, mvPublic, mvPublished };

class TMemberVisibilitySet {
public:
    constexpr TMemberVisibilitySet() = default;
    constexpr TMemberVisibilitySet(std::initializer_list<TMemberVisibility> items)
    {
        for (TMemberVisibility v : items)
            FBits = uint8_t(FBits | (1u << v));
    }
    constexpr bool Contains(TMemberVisibility v) const { return (FBits >> v) & 1u; }
    constexpr uint8_t Bits() const { return FBits; }
    friend constexpr bool operator==(TMemberVisibilitySet, TMemberVisibilitySet) = default;

private:
    uint8_t FBits = 0;
};

// Public and published: the members a class shows scripts by default.
inline constexpr TMemberVisibilitySet DefaultVisibilityFilter{mvPublic, mvPublished};

enum TRedefineOption : uint8_t {
    roNone,       // an entry bound to a host class is returned unchanged
    roInclude,    // walk again, keeping the members that exist
    roOverwrite,  // empty the entry and walk again
};

class TDefineClassOptions {
public:
    TDefineClassOptions() = default;

    TMemberVisibilitySet VisibilityFilter() const { return FVisibilityFilter; }
    void SetVisibilityFilter(TMemberVisibilitySet v) { FVisibilityFilter = v; }
    // Register the classes and enumerations that members reach.
    bool Recursive() const { return FRecursive; }
    void SetRecursive(bool v) { FRecursive = v; }
    TRedefineOption Redefine() const { return FRedefine; }
    void SetRedefine(TRedefineOption v) { FRedefine = v; }
    // Properties and fields walked instead of the class's own, when set.
    bool CustomProperties() const { return FCustomProperties; }
    void SetCustomProperties(bool v) { FCustomProperties = v; }
    const std::vector<const rtti::Property*>& Properties() const { return FProperties; }
    void SetProperties(std::vector<const rtti::Property*> v) { FProperties = std::move(v); }
    bool CustomFields() const { return FCustomFields; }
    void SetCustomFields(bool v) { FCustomFields = v; }
    const std::vector<const rtti::Field*>& Fields() const { return FFields; }
    void SetFields(std::vector<const rtti::Field*> v) { FFields = std::move(v); }

private:
    bool FRecursive = false;
    TMemberVisibilitySet FVisibilityFilter = DefaultVisibilityFilter;
    TRedefineOption FRedefine = roNone;
    std::vector<const rtti::Property*> FProperties;
    std::vector<const rtti::Field*> FFields;
    bool FCustomProperties = false;
    bool FCustomFields = false;
};
