#pragma once
// Nullable<T>: a value with a has-value flag. Assigning a plain value (an
// empty text included) makes it present; clear() makes it null. value()
// of a null gives T's zero value, like valueOrDefault().
#include <type_traits>
#include <utility>

template<class T>
class Nullable {
public:
    using ValueType = T;

    Nullable() = default;
    Nullable(const T& v) : m_value(v), m_hasValue(true) {}
    Nullable(T&& v) : m_value(std::move(v)), m_hasValue(true) {}
    template<class U>
        requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T>
                 && !std::is_same_v<std::remove_cvref_t<U>, Nullable>)
    Nullable(U&& v) : m_value(std::forward<U>(v)), m_hasValue(true) {}

    static Nullable null() { return Nullable(); }

    bool hasValue() const { return m_hasValue; }
    bool isNull() const { return !m_hasValue; }
    const T& value() const { return m_value; }
    T valueOrDefault() const { return m_hasValue ? m_value : T(); }

    void clear()
    {
        m_value = T();
        m_hasValue = false;
    }

    // Equal when both are null, or both hold equal values.
    friend bool operator==(const Nullable& a, const Nullable& b)
    {
        return a.m_hasValue == b.m_hasValue && (!a.m_hasValue || a.m_value == b.m_value);
    }

private:
    T m_value = T();
    bool m_hasValue = false;
};
