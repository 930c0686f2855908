#pragma once
// TList<T>: the generic list class of entity lists, a TObject holding
// pointers to objects of class T that it does not own. Its run-time class
// is named "TList<Unit.TItem>" and carries the item class and item access
// (rtti::ClassType::listInfo).
#include "platform/rtti/types.h"
#include <QList>

namespace rtti::detail {
TClass newListClass(TClass (*itemClass)(), TObject* (*factory)(), const ListInfo* info);
}

template<class T>
class TList : public TObject {
public:
    static TClass StaticClass();
    TClass ClassType() const override { return StaticClass(); }

    int Count() const { return static_cast<int>(m_items.size()); }
    // Raises EArgumentOutOfRangeException "Argument out of range".
    T* Items(int index) const
    {
        if (index < 0 || index >= Count())
            throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
        return m_items[index];
    }
    int Add(T* item)
    {
        m_items.append(item);
        return Count() - 1;
    }
    void Clear() { m_items.clear(); }
    void Delete(int index)
    {
        Items(index);
        m_items.removeAt(index);
    }
    int IndexOf(const T* item) const { return static_cast<int>(m_items.indexOf(const_cast<T*>(item))); }
    int Remove(const T* item)
    {
        int i = IndexOf(item);
        if (i >= 0)
            m_items.removeAt(i);
        return i;
    }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    QList<T*> m_items;
};

template<class T>
TClass TList<T>::StaticClass()
{
    static const rtti::ListInfo info{
        &T::StaticClass,
        [](const TObject* l) { return static_cast<const TList*>(l)->Count(); },
        [](const TObject* l, int i) -> TObject* { return static_cast<const TList*>(l)->Items(i); },
        [](TObject* l, TObject* item) { static_cast<TList*>(l)->Add(rtti::detail::checkedCast<T>(item)); },
        [](TObject* l) { static_cast<TList*>(l)->Clear(); },
    };
    static const TClass cls = rtti::detail::newListClass(
        &T::StaticClass, []() -> TObject* { return new TList(); }, &info);
    return rtti::detail::built(cls);
}
