#include "platform/rtti/object.h"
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

TClass TObject::StaticClass()
{
    static const rtti::ClassType cls("TObject", nullptr, "System");
    return &cls;
}

TClass TObject::ClassType() const { return StaticClass(); }

QString TObject::ClassName() const { return ClassType()->name(); }

bool TObject::InheritsFrom(TClass cls) const { return ClassType()->inheritsFrom(cls); }

namespace rtti {

ClassType::ClassType(const char* name, TClass parent, const char* unitName)
    : m_name(QString::fromLatin1(name)), m_unitName(QString::fromLatin1(unitName)), m_parent(parent)
{
}

ClassType::~ClassType() = default;

bool ClassType::inheritsFrom(TClass other) const
{
    for (TClass c = this; c; c = c->m_parent)
        if (c == other)
            return true;
    return false;
}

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
