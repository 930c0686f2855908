#pragma once
// Method pointers (Delphi's TMethod: code and data) and method types
// (tkMethod): the events of host classes.
//
//   // header: an event type whose handlers take the sender
//   struct TClickEvent : TEvent<TObject*> {};
//   inline const rtti::MethodType* vornRttiTypeOf(TClickEvent*)
//   {
//       static const auto* t = rtti::newMethodType<TClickEvent>(
//           "TNotifyEvent", rtti::MethodKind::Procedure, {{"Sender", "TObject"}});
//       return t;
//   }
//   // the class holds a field TClickEvent FOnClick, declared as a property
//   // cls.property("OnClick", &TButton::FOnClick, &TButton::FOnClick).published();
//   // and fires it with FOnClick(this).
//
// A handler's code is a plain function taking the data part first, then the
// event's arguments.
#include "platform/rtti/typeof.h"

#include <initializer_list>
#include <vector>

struct TMethod {
    void* Code = nullptr;
    void* Data = nullptr;
    friend bool operator==(const TMethod&, const TMethod&) = default;
};

// Assigned only when both the code and the data part are set.
inline bool IsMethodAssigned(const TMethod& m) { return m.Code != nullptr && m.Data != nullptr; }

// A typed event: a method pointer (same layout as TMethod) that calls its
// handler with the arguments A...
template<class... A>
struct TEvent {
    using Handler = void (*)(void* data, A...);
    TMethod Method;

    bool Assigned() const { return IsMethodAssigned(Method); }
    void Set(Handler code, void* data)
    {
        Method.Code = reinterpret_cast<void*>(code);
        Method.Data = data;
    }
    // Calls the handler when one is assigned.
    void operator()(A... args) const
    {
        if (Assigned())
            reinterpret_cast<Handler>(Method.Code)(Method.Data, args...);
    }
};

namespace rtti {

// One parameter of a method type. Flags: Param::Var, Param::Const,
// Param::Out, and ArrayOf for an open array parameter.
struct MethodParam {
    enum : unsigned { ArrayOf = 8 };
    QString name;
    QString typeName;
    unsigned flags = 0;
};

class MethodType : public TypeInfo {
public:
    MethodType(const QString& name, MethodKind kind, std::vector<MethodParam> params, const QString& resultTypeName,
               const detail::TypeOps* ops);
    MethodKind methodKind() const { return m_kind; }
    const std::vector<MethodParam>& params() const { return m_params; }
    // Functions only; empty for procedures.
    const QString& resultTypeName() const { return m_resultTypeName; }

private:
    MethodKind m_kind;
    std::vector<MethodParam> m_params;
    QString m_resultTypeName;
};

// The method type of a type, or nullptr.
inline const MethodType* asMethodType(const TypeInfo* type)
{
    return type && type->kind() == tkMethod ? dynamic_cast<const MethodType*>(type) : nullptr;
}

// A method type whose values are held as T (a TEvent or TMethod layout).
template<class T>
const MethodType* newMethodType(const char* name, MethodKind kind, std::initializer_list<MethodParam> params,
                                const char* resultTypeName = "")
{
    static_assert(sizeof(T) == sizeof(TMethod), "a method pointer has the layout of TMethod");
    return new MethodType(QString::fromLatin1(name), kind, std::vector<MethodParam>(params),
                          QString::fromLatin1(resultTypeName), detail::opsOf<T>());
}

// The method pointer held by a value of a method type (unassigned for an
// empty value or another type).
TMethod methodOf(const Value& v);
// A value of a method type holding the method pointer.
Value methodValue(const TypeInfo* methodType, const TMethod& m);

} // namespace rtti
