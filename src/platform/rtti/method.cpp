/*
 * Moves code/data pairs into and out of boxed values, copying them as plain TMethod whatever event
 * type the value has.
 */
#include "platform/rtti/method.h"

namespace rtti {

MethodType::MethodType(const QString& name, MethodKind kind, std::vector<MethodParam> params,
                       const QString& resultTypeName, const detail::TypeOps* ops)
    : TypeInfo(tkMethod, name, QString()), m_kind(kind), m_params(std::move(params)),
      m_resultTypeName(resultTypeName)
{
    // An inherited member, so the initializer list cannot set it.
    m_ops = ops;
}

TMethod methodOf(const Value& v)
{
    if (v.isEmpty() || !asMethodType(v.type()) || !v.data())
        return TMethod{};
    // Returned by copy, so the result outlives v.
    return *static_cast<const TMethod*>(v.data());
}

Value methodValue(const TypeInfo* methodType, const TMethod& m)
{
    // Every method type holds a TMethod layout (newMethodType checks it).
    return Value::fromRaw(methodType, &m);
}

} // namespace rtti
