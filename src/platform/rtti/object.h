#pragma once
// TObject, the root of every object that scripts can hold, and the registry
// of live objects. Objects travel inside script values as 64-bit integers;
// before such a value is dereferenced it is looked up here, so a stale or
// forged value is an error, never a crash.
#include <QString>
#include <cstdint>

namespace rtti { class ClassType; }
using TClass = const rtti::ClassType*;

class TObject {
public:
    TObject();
    TObject(const TObject&);
    TObject& operator=(const TObject&) { return *this; }
    virtual ~TObject();

    // Run-time class of the object; every class that scripts can see
    // declares itself with VORN_CLASS, which overrides this.
    virtual TClass ClassType() const;
    static TClass StaticClass();

    QString ClassName() const;
    bool InheritsFrom(TClass cls) const;

    // Address as carried in script values.
    int64_t address() const { return static_cast<int64_t>(reinterpret_cast<intptr_t>(this)); }
};

// Declares the run-time class of a TObject descendant inside its body. The
// matching descriptor is defined once in the .cpp with VORN_CLASS_IMPL (or by
// the reflection layer's class declaration).
#define VORN_CLASS(Name)                                                     \
public:                                                                      \
    static TClass StaticClass();                                             \
    TClass ClassType() const override { return Name::StaticClass(); }       \
private:

namespace rtti {

// Minimal class descriptor: name, parent, factory. The reflection layer
// extends it with members (methods, properties, fields, attributes).
class ClassType {
public:
    ClassType(const char* name, TClass parent, const char* unitName = "");
    virtual ~ClassType();

    const QString& name() const { return m_name; }
    const QString& unitName() const { return m_unitName; }
    TClass parent() const { return m_parent; }
    bool inheritsFrom(TClass other) const;

private:
    QString m_name;
    QString m_unitName;
    TClass m_parent;
};

// Live-object registry. Thread-safe.
namespace live {
// The live object at this address, or nullptr when none lives there.
TObject* find(int64_t address);
bool contains(const TObject* obj);
size_t count();
}

} // namespace rtti

// Defines the descriptor of a class declared with VORN_CLASS, for classes
// that need no members visible to reflection.
#define VORN_CLASS_IMPL(Name, Parent)                                        \
    TClass Name::StaticClass() {                                             \
        static const rtti::ClassType cls(#Name, Parent::StaticClass());      \
        return &cls;                                                         \
    }
