#pragma once
// Member macros of the entity classes: each declares the mapped field (its
// name is the property's with a leading F) with the property's getter and
// setter. Setter kinds: N notifying (reports the name and whether the value
// differs, then stores), S silent (stores), I ignoring (does nothing).
#include "domain/bobase.h"
#include "platform/rtti/list.h"
#include "platform/rtti/proxy.h"
#include <QUuid>

using TDateTime = double;
using TTime = double;

namespace bo {
// The list object an entity owns: made by its constructor, freed with it
// (not its items).
template<class T>
Proxy<TList<T>> newList()
{
    Proxy<TList<T>> p;
    p.set(new TList<T>());
    return p;
}
template<class T>
struct ListGuard {
    Proxy<TList<T>>& p;
    explicit ListGuard(Proxy<TList<T>>& proxy) : p(proxy) {}
    ListGuard(const ListGuard&) = delete;
    ~ListGuard() { delete p.peek(); }
};
} // namespace bo

#define BO_SET_N(name, field, v) notifyChange(name, field, v);
#define BO_SET_S(name, field, v) field = v;
#define BO_SET_I(name, field, v) (void)(v);

#define BO_PROP_F(K, Type, Name, Field)                                      \
public:                                                                      \
    Type Field{};                                                            \
    const Type& Name() const { return Field; }                               \
    void Set##Name(const Type& v) { BO_SET_##K(QStringLiteral(#Name), Field, v) }

#define BO_PROP(K, Type, Name) BO_PROP_F(K, Type, Name, F##Name)

// A numbered family Name1 ... NameN over one array member.
#define BO_FAMILY(K, Type, Name, N)                                          \
public:                                                                      \
    Type F##Name[N]{};                                                       \
    Type Name(int n) const { return F##Name[n - 1]; }                        \
    void Set##Name(int n, const Type& v)                                     \
    {                                                                        \
        BO_SET_##K(QStringLiteral(#Name) + QString::number(n), F##Name[n - 1], v)  \
    }

#define BO_LINKSET_N(name, field, v)                                         \
    PropertyChanged(name, field.get() != v);                                 \
    field.set(v);
#define BO_LINKSET_S(name, field, v) field.set(v);
#define BO_LINKSET_I(name, field, v) (void)(v);

// A lazily loaded link; the getter loads it on first read, the setter
// stores the object and marks the link loaded.
#define BO_LINK_F(K, Class, Getter, PropName, Field)                         \
public:                                                                      \
    Proxy<Class> Field;                                                      \
    Class* Getter() { return Field.get(); }                                  \
    void Set##Getter(Class* v) { BO_LINKSET_##K(QStringLiteral(PropName), Field, v) }

#define BO_LINK(K, Class, Name) BO_LINK_F(K, Class, Name, #Name, F##Name)

// A list the entity owns (not its items), loaded on first read.
#define BO_LIST(Class, Name)                                                 \
public:                                                                      \
    Proxy<TList<Class>> F##Name = bo::newList<Class>();                      \
    TList<Class>* Name() { return F##Name.get(); }                           \
private:                                                                     \
    bo::ListGuard<Class> m_own##Name{F##Name};                               \
public:

// The identifier field of an entity class.
#define BO_ID                                                                \
public:                                                                      \
    QUuid ID;
