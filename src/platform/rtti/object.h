#pragma once
// TObject, the root of every object that scripts can hold, and the registry
// of live objects. Objects travel inside script values as 64-bit integers:
// an object's serial number, which no later object takes, above 2^46 (no
// small number a script computes names an object), so a value kept after
// its object was freed names nothing, even when a new object lies at the
// same address. Before such a value is dereferenced it is looked up here,
// so a stale or forged value is an error, never a crash.
//
// The class descriptor itself (rtti::ClassType) is declared in
// platform/rtti/types.h; this header stays small because every class
// includes it.
#include <QString>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace rtti { class ClassType; }
using TClass = const rtti::ClassType*;

class TObject {
public:
    TObject();
    // A copy is a new object; it is listed as its original was.
    TObject(const TObject&);
    TObject& operator=(const TObject&) { return *this; }
    virtual ~TObject();

    // Run-time class of the object; every class that scripts can see
    // declares itself with VORN_CLASS, which overrides this.
    virtual TClass ClassType() const;
    static TClass StaticClass();

    QString ClassName() const;
    bool InheritsFrom(TClass cls) const;

    // The integer that stands for the object in script values (its serial
    // number; live::find gives the object back while it lives). An object
    // made unlisted is entered in the registry of live objects here, the
    // first time it becomes a script value.
    int64_t address() const
    {
        uint64_t state = m_state.load(std::memory_order_acquire);
        if (!(state & kListed))
            enlist();
        return static_cast<int64_t>((state & ~kListed) | kIdentityBase);
    }
    // Added to the serial number in a script value.
    static constexpr uint64_t kIdentityBase = uint64_t(1) << 46;

protected:
    // For plain data that comes in large numbers (a project's values):
    // the object gets its serial number but is not entered in the registry
    // of live objects, which takes a lock and a table slot, until address()
    // first makes it a script value.
    struct Unlisted {};
    explicit TObject(Unlisted) noexcept;

private:
    static constexpr uint64_t kListed = uint64_t(1) << 63;
    void enlist() const;
    // The serial number, with kListed while the registry holds the object.
    mutable std::atomic<uint64_t> m_state;
};

// Declares the run-time class of a TObject descendant inside its body. The
// matching descriptor is defined once in a .cpp, with VORN_CLASS_IMPL (no
// members) or VORN_RTTI_CLASS (platform/rtti/declare.h, with members).
#define VORN_CLASS(Name)                                                     \
public:                                                                      \
    static TClass StaticClass();                                             \
    TClass ClassType() const override { return Name::StaticClass(); }       \
private:

namespace rtti {

// Live-object registry. Thread-safe.
namespace live {
// The live object a script value's integer (TObject::address) stands for,
// or nullptr when that object has gone (or none ever had it).
TObject* find(int64_t address);
bool contains(const TObject* obj);
// Serial number of the live object at this address (numbers are never
// reused, so a number kept with an address tells whether the object there
// is still the same one); 0 when none lives there.
uint64_t serial(const TObject* obj);
// The serial number the next object created will get: objects whose serial
// is at least a number read before a call were created during the call.
uint64_t nextSerial();
size_t count();
}

namespace detail {
using AnyFn = void (*)();
using ClassBuildFn = void (*)(ClassType*, AnyFn declare);

// Creates (and lists in the type registry) a class descriptor whose parent,
// members and attributes are filled in later, on first use, by build().
ClassType* newClassType(const char* name, const char* unitName, TClass (*parent)(),
                        TObject* (*factory)(), ClassBuildFn build, AnyFn declare);
// Completes a descriptor made by newClassType (once, thread-safe) and
// returns it.
TClass built(const ClassType* cls);

template<class C>
constexpr TObject* (*factoryFor())()
{
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
        return []() -> TObject* { return new C(); };
    else
        return nullptr;
}
} // namespace detail

} // namespace rtti

// Defines the descriptor of a class declared with VORN_CLASS, for classes
// that need no members visible to reflection.
#define VORN_CLASS_IMPL(Name, Parent)                                        \
    TClass Name::StaticClass() {                                             \
        static const TClass cls = ::rtti::detail::newClassType(              \
            #Name, "", &Parent::StaticClass,                                 \
            ::rtti::detail::factoryFor<Name>(), nullptr, nullptr);           \
        return ::rtti::detail::built(cls);                                   \
    }

// The full class descriptor (name(), parent(), inheritsFrom(), members).
#include "platform/rtti/types.h"
