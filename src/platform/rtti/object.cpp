#include "platform/rtti/object.h"
#include "platform/rtti/declare.h"
#include <mutex>
#include <vector>

namespace {

// A map of non-zero 64-bit keys to 64-bit values in an open-addressing
// table (linear probing, deletion by backward shift): entering and removing
// a key allocates nothing. The live objects are kept twice: by address,
// with their serial numbers, and by serial number, with their addresses.
// The table starts small (a run's start lists a few dozen objects; each
// page of a larger table would be one more page fault) and doubles.
class LiveTable {
public:
    LiveTable() : m_slots(64) {}

    void insert(uint64_t key, uint64_t value)
    {
        if ((m_size + 1) * 2 > m_slots.size())
            grow();
        place(key, value);
        ++m_size;
    }
    void erase(uint64_t key)
    {
        size_t i = find(key);
        if (i == npos)
            return;
        const size_t mask = m_slots.size() - 1;
        // Backward shift: move later entries of the probe run into the gap.
        size_t gap = i;
        for (size_t j = (gap + 1) & mask; m_slots[j].key; j = (j + 1) & mask) {
            const size_t home = slotOf(m_slots[j].key);
            if (((j - home) & mask) >= ((j - gap) & mask)) {
                m_slots[gap] = m_slots[j];
                gap = j;
            }
        }
        m_slots[gap] = Slot{};
        --m_size;
    }
    // The value of a key; 0 when the key is not there.
    uint64_t value(uint64_t key) const
    {
        size_t i = find(key);
        return i == npos ? 0 : m_slots[i].value;
    }
    size_t size() const { return m_size; }

private:
    struct Slot {
        uint64_t key = 0;
        uint64_t value = 0;
    };
    static constexpr size_t npos = ~size_t(0);

    size_t slotOf(uint64_t h) const
    {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return static_cast<size_t>(h) & (m_slots.size() - 1);
    }
    size_t find(uint64_t key) const
    {
        if (!key)
            return npos;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = slotOf(key); m_slots[i].key; i = (i + 1) & mask)
            if (m_slots[i].key == key)
                return i;
        return npos;
    }
    void place(uint64_t key, uint64_t value)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = slotOf(key);
        while (m_slots[i].key && m_slots[i].key != key)
            i = (i + 1) & mask;
        m_slots[i] = Slot{key, value};
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& s : old)
            if (s.key)
                place(s.key, s.value);
    }

    std::vector<Slot> m_slots;
    size_t m_size = 0;
};

uint64_t keyOf(const TObject* obj) { return reinterpret_cast<uintptr_t>(obj); }

struct Registry {
    std::mutex mutex;
    // Each listed live object: by address its serial number, by serial
    // number its address.
    LiveTable bySerial;
    LiveTable byAddress;

    void insert(const TObject* obj, uint64_t serial)
    {
        byAddress.insert(keyOf(obj), serial);
        bySerial.insert(serial, keyOf(obj));
    }
    void erase(const TObject* obj, uint64_t serial)
    {
        byAddress.erase(keyOf(obj));
        bySerial.erase(serial);
    }
    uint64_t serial(const TObject* obj) const { return byAddress.value(keyOf(obj)); }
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
    r.insert(this, state);
    m_state.store(state | kListed, std::memory_order_release);
}

TObject::~TObject()
{
    const uint64_t state = m_state.load(std::memory_order_acquire);
    if (!(state & kListed))
        return;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.erase(this, state & ~kListed);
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
TObject* find(int64_t identity)
{
    const uint64_t serial = static_cast<uint64_t>(identity) - TObject::kIdentityBase;
    if (serial >= TObject::kIdentityBase)
        return nullptr;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return reinterpret_cast<TObject*>(static_cast<uintptr_t>(r.bySerial.value(serial)));
}
bool contains(const TObject* obj)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.serial(obj) != 0;
}
uint64_t serial(const TObject* obj)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.serial(obj);
}
uint64_t nextSerial()
{
    return g_nextSerial.load(std::memory_order_relaxed);
}
size_t count()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.byAddress.size();
}
} // namespace live

} // namespace rtti
