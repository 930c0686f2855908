#include "platform/rtti/object.h"
#include "platform/rtti/declare.h"
#include <mutex>
#include <vector>

namespace {

// Live objects and their serial numbers in an open-addressing table keyed
// by address (linear probing, deletion by backward shift): registering and
// unregistering an object allocates nothing.
class LiveTable {
public:
    LiveTable() : m_slots(1024) {}

    void insert(const TObject* obj, uint64_t serial)
    {
        if ((m_size + 1) * 2 > m_slots.size())
            grow();
        place(obj, serial);
        ++m_size;
    }
    void erase(const TObject* obj)
    {
        size_t i = find(obj);
        if (i == npos)
            return;
        const size_t mask = m_slots.size() - 1;
        // Backward shift: move later entries of the probe run into the gap.
        size_t gap = i;
        for (size_t j = (gap + 1) & mask; m_slots[j].obj; j = (j + 1) & mask) {
            const size_t home = slotOf(m_slots[j].obj);
            if (((j - home) & mask) >= ((j - gap) & mask)) {
                m_slots[gap] = m_slots[j];
                gap = j;
            }
        }
        m_slots[gap] = Slot{};
        --m_size;
    }
    // The serial of a live object; 0 when none lives at the address.
    uint64_t serial(const TObject* obj) const
    {
        size_t i = find(obj);
        return i == npos ? 0 : m_slots[i].serial;
    }
    size_t size() const { return m_size; }

private:
    struct Slot {
        const TObject* obj = nullptr;
        uint64_t serial = 0;
    };
    static constexpr size_t npos = ~size_t(0);

    size_t slotOf(const TObject* obj) const
    {
        uint64_t h = reinterpret_cast<uintptr_t>(obj);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return static_cast<size_t>(h) & (m_slots.size() - 1);
    }
    size_t find(const TObject* obj) const
    {
        if (!obj)
            return npos;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = slotOf(obj); m_slots[i].obj; i = (i + 1) & mask)
            if (m_slots[i].obj == obj)
                return i;
        return npos;
    }
    void place(const TObject* obj, uint64_t serial)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = slotOf(obj);
        while (m_slots[i].obj && m_slots[i].obj != obj)
            i = (i + 1) & mask;
        m_slots[i] = Slot{obj, serial};
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& s : old)
            if (s.obj)
                place(s.obj, s.serial);
    }

    std::vector<Slot> m_slots;
    size_t m_size = 0;
};

struct Registry {
    std::mutex mutex;
    // Each listed live object with its serial number.
    LiveTable objects;
};
Registry& registry()
{
    static Registry* r = new Registry;  // never destroyed: objects may outlive statics
    return *r;
}

// Serial numbers are never reused; every object takes one when it is made.
std::atomic<uint64_t> g_nextSerial{1};
} // namespace

TObject::TObject() : m_state(g_nextSerial.fetch_add(1, std::memory_order_relaxed))
{
    enlist();
}

TObject::TObject(Unlisted) noexcept : m_state(g_nextSerial.fetch_add(1, std::memory_order_relaxed)) {}

TObject::TObject(const TObject& other) : m_state(g_nextSerial.fetch_add(1, std::memory_order_relaxed))
{
    if (other.m_state.load(std::memory_order_relaxed) & kListed)
        enlist();
}

void TObject::enlist() const
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const uint64_t state = m_state.load(std::memory_order_relaxed);
    if (state & kListed)
        return;
    r.objects.insert(this, state);
    m_state.store(state | kListed, std::memory_order_release);
}

TObject::~TObject()
{
    if (!(m_state.load(std::memory_order_acquire) & kListed))
        return;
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
    return r.objects.serial(p) ? const_cast<TObject*>(p) : nullptr;
}
bool contains(const TObject* obj)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.objects.serial(obj) != 0;
}
uint64_t serial(const TObject* obj)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.objects.serial(obj);
}
uint64_t nextSerial()
{
    return g_nextSerial.load(std::memory_order_relaxed);
}
size_t count()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.objects.size();
}
} // namespace live

} // namespace rtti
