#pragma once
// Proxy<T>: a lazily loaded link to an object of class T (an entity or a
// list of entities). A link is either loaded (holding an object or nil) or
// unloaded with a loader that gives the object on first read. The link
// does not own the object.
#include "platform/rtti/types.h"
#include <memory>

template<class T>
class Proxy {
public:
    Proxy() = default;

    // The linked object, loaded first when the link is not loaded yet.
    T* get()
    {
        if (!m_loaded) {
            m_value = rtti::detail::checkedCast<T>(m_loader ? m_loader->load() : nullptr);
            m_loaded = true;
        }
        return m_value;
    }
    // The object held now, without loading.
    T* peek() const { return m_value; }
    // Stores the object and marks the link loaded.
    void set(T* obj)
    {
        m_value = obj;
        m_loaded = true;
    }
    bool isLoaded() const { return m_loaded; }
    const std::shared_ptr<ProxyLoader>& loader() const { return m_loader; }
    // Installs a loader and marks the link unloaded. The object held so far
    // stays (peek) until the first read replaces it with the loader's: a
    // list object owned by its entity is kept and filled by its loader.
    void setLoader(std::shared_ptr<ProxyLoader> loader)
    {
        m_loader = std::move(loader);
        m_loaded = false;
    }

private:
    T* m_value = nullptr;
    bool m_loaded = true;
    std::shared_ptr<ProxyLoader> m_loader;
};
