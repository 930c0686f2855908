#include "platform/rtti/object.h"
#include "platform/rtti/declare.h"
#include <mutex>
#include <unordered_set>

namespace {
struct Registry {
    std::mutex mutex;
    std::unordered_set<const TObject*> objects;
};
Registry& registry()
{
    static Registry* r = new Registry;  // never destroyed: objects may outlive statics
    return *r;
}
} // namespace

TObject::TObject()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.objects.insert(this);
}

TObject::TObject(const TObject&) : TObject() {}

TObject::~TObject()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.objects.erase(this);
}

// TObject's own members: the constructor every class inherits (it makes an
// instance of the class it is invoked on through that class's factory),
// the destructor, Free, ClassName and InheritsFrom.
static void declareTObject(rtti::ClassBuilder<TObject>& cls)
{
    cls.constructor<>("Create");
    cls.destructor("Destroy");
    cls.method("Free", +[](TObject* self) { delete self; });
    cls.method("ClassName", &TObject::ClassName);
    cls.method("InheritsFrom", &TObject::InheritsFrom).param("AClass");
}

TClass TObject::StaticClass()
{
    static const TClass cls = rtti::detail::newClassType(
        "TObject", "System", nullptr, rtti::detail::factoryFor<TObject>(), &rtti::detail::buildClass<TObject>,
        reinterpret_cast<rtti::detail::AnyFn>(&declareTObject));
    return rtti::detail::built(cls);
}

TClass TObject::ClassType() const { return StaticClass(); }

QString TObject::ClassName() const { return ClassType()->name(); }

bool TObject::InheritsFrom(TClass cls) const { return ClassType()->inheritsFrom(cls); }

namespace rtti {

namespace live {
TObject* find(int64_t address)
{
    auto* p = reinterpret_cast<const TObject*>(static_cast<intptr_t>(address));
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.objects.count(p) ? const_cast<TObject*>(p) : nullptr;
}
bool contains(const TObject* obj)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.objects.count(obj) != 0;
}
size_t count()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.objects.size();
}
} // namespace live

} // namespace rtti
