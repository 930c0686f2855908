#include "platform/rtti/object.h"
#include "platform/rtti/declare.h"
#include <mutex>
#include <unordered_map>

namespace {
struct Registry {
    std::mutex mutex;
    // Each live object with its serial number (never reused).
    std::unordered_map<const TObject*, uint64_t> objects;
    uint64_t nextSerial = 1;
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
    r.objects.emplace(this, r.nextSerial++);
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
uint64_t serial(const TObject* obj)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.objects.find(obj);
    return it == r.objects.end() ? 0 : it->second;
}
uint64_t nextSerial()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.nextSerial;
}
size_t count()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.objects.size();
}
} // namespace live

} // namespace rtti
