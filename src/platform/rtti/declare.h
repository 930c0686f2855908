/*
 * Turns member pointers into descriptors that can be invoked, read and written through Value
 * objects at run time. A declaration macro defines StaticClass() or StaticType(), which creates
 * the type once and registers a build function; that function puts a builder on the descriptor and
 * runs the declaration body with it. Builder calls append methods, properties and fields through
 * Mutator and give them a thunk object typed on the exact C++ signature. When used, the thunk
 * checks the instance, converts the Values to C++ objects, makes the call and converts the result
 * and var parameters back. Parameters are matched by position, so the order of the calls in a
 * declaration body matters.
 */
#pragma once
// Declaring classes and records to the reflection layer. Include this only
// in the .cpp files that declare types: it generates the invocation and
// access thunks from member pointers at the declaration site.
//
//   // header
//   class TThing : public TObject {
//       VORN_CLASS(TThing)
//   public:
//       int Add(int a, int& b, int c = 1);
//       QString GetName() const;  void SetName(const QString&);
//       int FCount = 0;
//   };
//   // .cpp
//   VORN_RTTI_CLASS(TThing, TObject)
//   {
//       cls.method("Add", &TThing::Add).param("A").param("B").param("C").def(1);
//       cls.property("Name", &TThing::GetName, &TThing::SetName).published();
//       cls.field("FCount", &TThing::FCount).attr<ColumnAttr>("COUNT");
//   }
//
// Members are listed in declaration order. Parameters that are non-const
// lvalue references are var parameters (.param(name, rtti::Param::Out)
// marks an out one). Methods, properties and constructors are public by
// default, class fields private and record fields public.
#include "platform/rtti/typeof.h"
#include <QtGlobal>
#include <tuple>
#include <utility>

namespace rtti::detail {

// Reports a mistake that shows only when a declaration body runs, such as an indexed property
// without index parameters; the static_asserts in the builders catch the others at compile time.
// It does not return, so callers need no way out after it.
[[noreturn]] void declarationError(const StructType* type, const char* member, const char* what);

// Type-erased call of a method. The descriptor is passed in so that parameter flags set after the
// thunk was made are seen at call time. args is a span of mutable Values because var parameters
// are written back into it; cls matters to constructors, and the other invokers ignore it.
struct Invoker {
    virtual ~Invoker() = default;
    virtual Value invoke(const Method& m, void* instance, TClass cls, std::span<Value> args) const = 0;
};

// Type-erased access to a property or field. index carries the values of an indexed property and
// is ignored by the accessors of fields and numbered families. A null address means that there is
// no storage to point at, which is what the property accessors report by keeping this default.
struct Accessor {
    virtual ~Accessor() = default;
    virtual Value get(void* instance, std::span<const Value> index) const = 0;
    virtual void set(void* instance, std::span<const Value> index, const Value& v) const = 0;
    virtual void* address(void* instance) const { return nullptr; }
};

// The one place that fills descriptors while they are being built.
struct Mutator {
    // A type without a build function counts as built at once. The relaxed store orders nothing by
    // itself, so the descriptor has to reach other threads by a synchronised path, such as the
    // initialisation of a function-local static.
    static void setBuild(TypeInfo* t, void (*build)(TypeInfo*, AnyFn), AnyFn arg)
    {
        t->m_build = build;
        t->m_buildArg = arg;
        t->m_state.store(build ? TypeInfo::Unbuilt : TypeInfo::Built, std::memory_order_relaxed);
    }
    static void setNames(TypeInfo* t, const QString& name, const QString& unitName)
    {
        t->m_name = name;
        t->m_unitName = unitName;
    }
    static void setOps(TypeInfo* t, const TypeOps* ops) { t->m_ops = ops; }
    static void addAttribute(Annotated* a, const TCustomAttribute* attr) { a->m_attributes.push_back(attr); }
    static void setVisibility(Member* m, Visibility v) { m->m_visibility = v; }

    // Methods are allocated one by one, so the pointer returned stays good while the list grows
    // and a MethodBuilder can keep it. List order is declaration order.
    static Method* addMethod(StructType* t, const char* name, MethodKind kind)
    {
        auto* m = new Method(t, QString::fromLatin1(name), kind);
        t->m_methods.push_back(m);
        return m;
    }
    // The reference points into the method's parameter vector and may dangle after the next
    // addParam for the same method; use it at once.
    static Param& addParam(Method* m, const TypeInfo* type, bool byRef)
    {
        Param& p = m->m_params.emplace_back();
        p.m_type = type;
        p.m_flags = byRef ? Param::Var : Param::None;
        return p;
    }
    static std::vector<Param>& params(Method* m) { return m->m_params; }
    static void setReturnType(Method* m, const TypeInfo* t) { m->m_returnType = t; }
    static void setGivesResult(Method* m) { m->m_givesResult = true; }
    static void setInvoker(Method* m, Invoker* inv) { m->m_invoker.reset(inv); }
    static void setParamName(Param& p, const char* name) { p.m_name = QString::fromLatin1(name); }
    static void setParamFlags(Param& p, unsigned flags) { p.m_flags = static_cast<uint8_t>(flags); }
    static void setParamType(Param& p, const TypeInfo* t) { p.m_type = t; }
    // Unlike setParamType, this marks the parameter as declared with a type other than the one its
    // thunk converts with. The thunk keeps using TypeTraits of the C++ type, which is why the new
    // type must have the same storage. retagResult, setPropertyType and setFieldType do the same
    // for their parts.
    static void retagParam(Param& p, const TypeInfo* t) { p.m_type = t; p.m_retag = true; }
    static void retagResult(Method* m, const TypeInfo* t) { m->m_returnType = t; m->m_retagResult = true; }
    // The value is cast to the type the parameter has at this moment: def(1) on a double parameter
    // stores the 1 as a double, so a call that falls back on the default needs no further
    // conversion of an int.
    static void setParamDefault(Param& p, const Value& v)
    {
        p.m_hasDefault = true;
        p.m_default = v.cast(p.m_type);
    }
    static void finishMethod(Method* m);

    // The property takes ownership of access. readable and writable are stored beside it because
    // the accessor does not fail on a missing side: PropAccessor then returns an empty Value or
    // ignores the write, and these flags are what tells a caller so beforehand.
    static Property* addProperty(ClassType* t, const char* name, const TypeInfo* type, bool readable,
                                 bool writable, Accessor* access)
    {
        auto* p = new Property(t, QString::fromLatin1(name));
        p->m_type = type;
        p->m_readable = readable;
        p->m_writable = writable;
        p->m_access.reset(access);
        t->m_properties.push_back(p);
        return p;
    }
    static std::vector<Param>& indexParams(Property* p) { return p->m_indexParams; }
    static void setPropertyType(Property* p, const TypeInfo* t) { p->m_type = t; p->m_retag = true; }
    static void setDefault(Property* p) { p->m_isDefault = true; }

    static Field* addField(StructType* t, const char* name, const TypeInfo* type, Accessor* access)
    {
        auto* f = new Field(t, QString::fromLatin1(name));
        f->m_type = type;
        f->m_access.reset(access);
        t->m_fields.push_back(f);
        return f;
    }
    static void setFieldType(Field* f, const TypeInfo* t) { f->m_type = t; f->m_retag = true; }

    // Runs after the declaration body, when names, flags and defaults of the parameters are in
    // place. The methods were created non-const in addMethod, so casting const away here is well
    // defined.
    static void finishStruct(StructType* t)
    {
        for (const Method* m : t->m_methods)
            finishMethod(const_cast<Method*>(m));
    }

    // Allowed type overrides keep the storage (a double seen as TDateTime).
    static bool sameStorage(const TypeInfo* a, const TypeInfo* b);

    // Descriptor internals used by the type registry.
    static void setClassParts(ClassType* c, TClass (*parent)(), TObject* (*factory)(), ClassBuildFn build,
                              AnyFn declare)
    {
        // The parent is kept as a function and not called here, so filling in a class does not
        // create its ancestors; buildClass asks for the parent later.
        c->m_parentFn = parent;
        c->m_factory = factory;
        c->m_classBuild = build;
        c->m_declare = declare;
    }
    // The parent is resolved before the declaration body runs, so the body can count on it. A
    // parent declared with the macro comes back through built(), which puts ancestors before
    // descendants. A null parent function leaves the class a root.
    static void buildClass(ClassType* c)
    {
        if (c->m_parentFn)
            c->m_parent = c->m_parentFn();
        if (c->m_classBuild)
            c->m_classBuild(c, c->m_declare);
    }
    static void setList(ClassType* c, const ListInfo* info) { c->m_list = info; }
    static void setInner(NullableType* t, const TypeInfo* inner, const NullableType::Ops* ops)
    {
        t->m_inner = inner;
        t->m_nullOps = ops;
    }
    static void setTarget(LazyType* t, TClass target, const LazyType::Ops* ops)
    {
        t->m_target = target;
        t->m_lazyOps = ops;
    }
    static void setElement(DynArrayType* t, const TypeInfo* element, const DynArrayType::Ops* ops)
    {
        t->m_element = element;
        t->m_arrayOps = ops;
    }
    // Replaces the type alone; the operations given to setInner stay as they were. The two setters
    // after it treat setTarget and setElement the same way.
    static void setInnerType(NullableType* t, const TypeInfo* inner) { t->m_inner = inner; }
    static void setTargetClass(LazyType* t, TClass target) { t->m_target = target; }
    static void setElementType(DynArrayType* t, const TypeInfo* element) { t->m_element = element; }
};

// ---- function shapes ------------------------------------------------------

template<class... A> struct TypeList {};

// Splits a function type into result, class and parameter list. The const and noexcept forms
// inherit from the plain one, so a const getter and a non-const one look alike to the code below.
// They need their own specialisations because both qualifiers are part of the pointer's type; a
// form without one does not compile.
template<class F> struct FnTraits;
template<class R, class C, class... A>
struct FnTraits<R (C::*)(A...)> {
    using Ret = R; using Self = C; using Args = TypeList<A...>;
    static constexpr bool isMember = true;
};
template<class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template<class R, class C, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template<class R, class C, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};
template<class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R; using Self = void; using Args = TypeList<A...>;
    static constexpr bool isMember = false;
};
template<class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};

// An empty list gives void as its first type, which lets callers test for "no parameters" without
// a separate case.
template<class L> struct First { using type = void; using Rest = TypeList<>; };
template<class A0, class... A> struct First<TypeList<A0, A...>> { using type = A0; using Rest = TypeList<A...>; };

template<class L, class X> struct Prepend;
template<class X, class... Y> struct Prepend<TypeList<Y...>, X> { using type = TypeList<X, Y...>; };

// The last type of a list, and the list without it.
template<class L> struct Last;
// Ends the recursion. For <int, QString, double> the type is double and Init is <int, QString>,
// which splits a setter's parameters into indexes and value. An empty list has no definition, so a
// setter without parameters does not compile.
template<class A> struct Last<TypeList<A>> { using type = A; using Init = TypeList<>; };
template<class A0, class A1, class... A>
struct Last<TypeList<A0, A1, A...>> {
    using type = typename Last<TypeList<A1, A...>>::type;
    using Init = typename Prepend<typename Last<TypeList<A1, A...>>::Init, A0>::type;
};

// X& / const X& / X* / const X* where C is X or derives from it: the
// instance parameter of a free function declared as a method of C.
template<class A, class C>
constexpr int selfMode()
{
    using P = std::remove_cvref_t<A>;
    // Returns the Mode number used by FnInvoker, 0 meaning "an ordinary parameter". With C =
    // TThing derived from TObject, const TObject& gives 2 and TThing* gives 3, while TThing by
    // value and const QString& give 0. is_base_of is also true for the class itself.
    if constexpr (std::is_lvalue_reference_v<A> && std::is_class_v<P>) {
        if constexpr (std::is_base_of_v<P, C>) return 2;
        else return 0;
    } else if constexpr (std::is_pointer_v<P>) {
        using X = std::remove_cv_t<std::remove_pointer_t<P>>;
        if constexpr (std::is_class_v<X> && std::is_base_of_v<X, C>) return 3;
        else return 0;
    } else {
        return 0;
    }
}

// The type a parameter is held in while the call runs: const QString& and QString& are both held
// as a QString, so a reference parameter has an object of its own to bind to.
template<class A> using Store = std::remove_cvref_t<A>;
// True for int&, false for int, const int&, int&& and int*. What a function writes through a plain
// pointer is therefore not copied back to the caller's Value.
template<class A>
constexpr bool isOutRef = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

// For classes, instance must have been made from a TObject*, not from a C*: with several bases the
// two addresses can differ, and the void* is turned back into a TObject* first. A null instance or
// one of another class makes the dynamic_cast give null and raises.
template<class C>
C* castInstance(void* instance)
{
    if constexpr (std::is_base_of_v<TObject, C>) {
        C* c = dynamic_cast<C*>(static_cast<TObject*>(instance));
        if (!c)
            raiseInvalidCast();
        return c;
    } else {
        // Records carry no run-time type to test, so here the caller vouches for the pointer.
        return static_cast<C*>(instance);
    }
}

// An out parameter starts as a fresh default value and whatever the caller put in the slot is not
// even converted, so an empty or unfitting Value does no harm there. A type without a default
// constructor has no such start and is converted from the slot even when marked out.
template<class A>
Store<A> argFrom(const Value& v, const Param& p)
{
    using S = Store<A>;
    if constexpr (std::is_default_constructible_v<S>)
        if (p.isOut())
            return S();
    return TypeTraits<S>::from(v);
}

// Lvalue reference parameters get the local object itself, so that what the function writes is
// there for writeBack. The others get it moved, which lets types that cannot be copied be passed
// by value; their emptied locals are not read again.
template<class A, class S>
decltype(auto) pass(S& s)
{
    if constexpr (std::is_lvalue_reference_v<A>)
        return (s);
    else
        return std::move(s);
}

// Does nothing for parameters that are not var, so the invokers can apply it to the whole
// parameter list without picking.
template<class A, class S>
void writeBack(Value& slot, const S& local)
{
    if constexpr (isOutRef<A>)
        slot = TypeTraits<S>::to(local);
}

// A void call is not an expression that to() could take, hence the separate branch with an empty
// Value. A function returning const QString& is converted as a QString.
template<class R, class Call>
Value resultOf(Call&& call)
{
    if constexpr (std::is_void_v<R>) {
        call();
        return Value();
    } else {
        return TypeTraits<Store<R>>::to(call());
    }
}

// Mode: 0 no instance (class method), 1 member function, 2 free function
// taking the instance by reference, 3 by pointer.
template<class F, int Mode, class Self, class Args>
struct FnInvoker;

// A... leaves out the instance parameter of modes 2 and 3, so args[I], params[I] and the I-th type
// belong together. Self may be a base of the declaring class when the member is inherited.
template<class F, int Mode, class Self, class... A>
struct FnInvoker<F, Mode, Self, TypeList<A...>> final : Invoker {
    F fn;
    explicit FnInvoker(F f) : fn(f) {}

    // The Values are indexed without a count check: args must hold one per declared parameter,
    // defaults already filled in.
    Value invoke(const Method& m, void* instance, TClass, std::span<Value> args) const override
    {
        return impl(m, instance, args, std::index_sequence_for<A...>{});
    }

    template<size_t... I>
    Value impl(const Method& m, void* instance, [[maybe_unused]] std::span<Value> args, std::index_sequence<I...>) const
    {
        [[maybe_unused]] const auto& params = m.parameters();
        // The braces make the conversions run from left to right, and they are finished before the
        // function is entered. If one of them throws, the function has not been called.
        std::tuple<Store<A>...> locals{argFrom<A>(args[I], params[I])...};
        // The function is called through a copy: GCC 12's optimised
        // UndefinedBehaviorSanitizer build takes this->fn read inside the
        // lambda for a read through a null pointer.
        const F f = fn;
        // decltype(auto) keeps a returned reference a reference. It may refer to one of the
        // locals, for instance when the function returns its own var parameter; that is fine
        // because the locals outlive the conversion to a Value.
        Value result = resultOf<typename FnTraits<F>::Ret>([&]() -> decltype(auto) {
            if constexpr (Mode == 0)
                return f(pass<A>(std::get<I>(locals))...);
            else if constexpr (Mode == 1)
                return (castInstance<Self>(instance)->*f)(pass<A>(std::get<I>(locals))...);
            else if constexpr (Mode == 2)
                return f(*castInstance<Self>(instance), pass<A>(std::get<I>(locals))...);
            else
                return f(castInstance<Self>(instance), pass<A>(std::get<I>(locals))...);
        });
        (writeBack<A>(args[I], std::get<I>(locals)), ...);
        // Reached only when the call did not throw; after an exception in the function the var
        // slots still hold the Values that were passed in.
        return result;
    }
};

// The instance argument is ignored and cls chooses what is made: null or C's own class constructs
// a C here, another class goes through that class's factory.
template<class C, class... A>
struct CtorInvoker final : Invoker {
    Value invoke(const Method& m, void*, TClass cls, std::span<Value> args) const override
    {
        TClass own = C::StaticClass();
        // The C++ constructor known here makes a C and nothing else. Without parameters the job
        // can be handed to cls->create(); with parameters there is no way to pass them on, so the
        // call raises instead of making an object of the wrong class.
        if (cls && cls != own) {
            // A descendant class: made by its own factory.
            if constexpr (sizeof...(A) == 0)
                return Value::fromObject(cls->create(), cls);
            else
                throw ENotSupportedException(QStringLiteral("%1.%2 cannot construct an instance of %3")
                                                 .arg(own->name(), m.name(), cls->name()));
        }
        // Decided at compile time, because `new C` in impl would not compile for an abstract
        // class. It comes after the test for another class, so a parameterless constructor
        // declared on an abstract class still works when invoked on a concrete descendant.
        if constexpr (std::is_abstract_v<C>)
            throw ENotSupportedException(QStringLiteral("Cannot create an instance of abstract class %1")
                                             .arg(own->name()));
        else
            return impl(m, args, own, std::index_sequence_for<A...>{});
    }

    template<size_t... I>
    Value impl(const Method& m, [[maybe_unused]] std::span<Value> args, TClass own, std::index_sequence<I...>) const
    {
        [[maybe_unused]] const auto& params = m.parameters();
        std::tuple<Store<A>...> locals{argFrom<A>(args[I], params[I])...};
        // Var parameters are supported as for functions: the constructor works on the locals, and
        // these are copied back once the object exists.
        C* obj = new C(pass<A>(std::get<I>(locals))...);
        (writeBack<A>(args[I], std::get<I>(locals)), ...);
        return Value::fromObject(obj, own);
    }
};

struct DtorInvoker final : Invoker {
    Value invoke(const Method&, void* instance, TClass, std::span<Value>) const override
    {
        // As in castInstance, the pointer must stem from a TObject*. Deleting null does nothing;
        // otherwise the caller's pointer is dangling afterwards.
        delete static_cast<TObject*>(instance);
        return Value();
    }
};

// ---- property and field access -------------------------------------------

// Shape of a property reader or writer.
template<class F, class C, class = void>
struct AccessShape {
    // The catch-all for unsupported types. It exists so that the builders can fail with a readable
    // static_assert. A lambda lands here too, since its closure type is not a pointer: pass it to
    // property() as +[](const TThing& t) { ... }.
    static constexpr bool valid = false;
};
template<class C>
struct AccessShape<std::nullptr_t, C> {
    // nullptr is valid but absent. Its empty Index lets a write-only property pass the test in
    // property() for readers without parameters.
    static constexpr bool valid = true, present = false, isField = false;
    using Index = TypeList<>;
};
// A field: V S::*.
template<class V, class S, class C>
    requires(!std::is_function_v<V>)
struct AccessShape<V S::*, C> {
    // The requires clause above is needed because a member function pointer also matches V S::*,
    // with V being a function type.
    static constexpr bool valid = true, present = true, isField = true;
    using ValueType = V; using Self = S; using Index = TypeList<>;
};
// A member function, or a free function taking the instance first.
template<class F, class C>
    requires(std::is_member_function_pointer_v<F> || std::is_pointer_v<F>)
struct AccessShape<F, C> {
    using T = FnTraits<F>;
    // A free function without parameters has void as its first type, for which selfMode gives 0,
    // so it is refused as an accessor like one whose first parameter is not the instance.
    static constexpr int mode = T::isMember ? 1 : selfMode<typename First<typename T::Args>::type, C>();
    // Params leaves out the instance. A getter's Params are thus its index types, and a setter's
    // are the index types followed by the value.
    static constexpr bool valid = mode != 0, present = true, isField = false;
    using Self = std::conditional_t<T::isMember, typename T::Self,
                                    std::remove_cv_t<std::remove_pointer_t<Store<typename First<typename T::Args>::type>>>>;
    using Params = std::conditional_t<T::isMember, typename T::Args, typename First<typename T::Args>::Rest>;
    using Ret = typename T::Ret;
    using Index = Params;  // as a reader
};

// Makes the call for the three ways of taking an instance, so that PropAccessor has to deal only
// with converting values. A... are the index types.
template<class Shape, class F, class Args>
struct Caller;
template<class Shape, class F, class... A>
struct Caller<Shape, F, TypeList<A...>> {
    template<class... X>
    static decltype(auto) call(F fn, void* instance, X&&... x)
    {
        using Self = typename Shape::Self;
        if constexpr (Shape::mode == 1)
            return (castInstance<Self>(instance)->*fn)(std::forward<X>(x)...);
        else if constexpr (Shape::mode == 2)
            return fn(*castInstance<Self>(instance), std::forward<X>(x)...);
        else
            return fn(castInstance<Self>(instance), std::forward<X>(x)...);
    }
    // Reader: the index values converted to the parameter types.
    template<size_t... I>
    static decltype(auto) read(F fn, void* instance, [[maybe_unused]] std::span<const Value> index,
                               std::index_sequence<I...>)
    {
        // index must hold at least as many Values as the getter has parameters; their number is
        // not tested here. For a plain property the pack is empty and index is not touched.
        return call(fn, instance, TypeTraits<Store<A>>::from(index[I])...);
    }
};

// V is the C++ type of the property, and both directions convert through it. A setter taking a
// type other than the getter's therefore receives a V and relies on the C++ conversion from it.
template<class V, class R, class W, class C>
struct PropAccessor final : Accessor {
    R reader;
    W writer;
    PropAccessor(R r, W w) : reader(r), writer(w) {}

    Value get(void* instance, std::span<const Value> index) const override
    {
        using RS = AccessShape<R, C>;
        if constexpr (!RS::present) {
            return Value();
        } else if constexpr (RS::isField) {
            return TypeTraits<V>::to(castInstance<typename RS::Self>(instance)->*reader);
        } else {
            using Idx = typename RS::Index;
            // The empty TypeList object is a tag: it carries the index types into readWith, where
            // they can be deduced as a pack.
            return readWith(instance, index, Idx{});
        }
    }

    template<class... I>
    Value readWith(void* instance, std::span<const Value> index, TypeList<I...>) const
    {
        using RS = AccessShape<R, C>;
        return TypeTraits<V>::to(Caller<RS, R, TypeList<I...>>::read(reader, instance, index,
                                                                      std::index_sequence_for<I...>{}));
    }

    void set(void* instance, std::span<const Value> index, const Value& v) const override
    {
        using WS = AccessShape<W, C>;
        // Writing a property without a writer is silently ignored; callers that want an error have
        // to look at the writable flag first.
        if constexpr (!WS::present) {
            return;
        } else if constexpr (WS::isField) {
            castInstance<typename WS::Self>(instance)->*writer = TypeTraits<V>::from(v);
        } else {
            using Idx = typename Last<typename WS::Params>::Init;
            // For a setter (int, const QString&, double), Idx is <int, const QString&> and the
            // sequence is 0, 1; the double is the value and is not taken from index.
            writeWith(instance, index, v, Idx{}, std::make_index_sequence<std::tuple_size_v<ToTuple<Idx>>>{});
        }
    }

    // Used only to count the types of a list, since std::tuple_size does not know TypeList.
    template<class L> struct ToTupleT;
    template<class... I> struct ToTupleT<TypeList<I...>> { using type = std::tuple<I...>; };
    template<class L> using ToTuple = typename ToTupleT<L>::type;

    template<class... I, size_t... N>
    void writeWith(void* instance, [[maybe_unused]] std::span<const Value> index, const Value& v, TypeList<I...>,
                   std::index_sequence<N...>) const
    {
        using WS = AccessShape<W, C>;
        // The value goes last, after the indexes. C++ leaves the order in which arguments are
        // evaluated open, so these conversions must not depend on one another.
        Caller<WS, W, TypeList<I...>>::call(writer, instance, TypeTraits<Store<I>>::from(index[N])...,
                                            TypeTraits<V>::from(v));
    }
};

template<class M, class S>
struct FieldAccessor final : Accessor {
    M S::* member;
    explicit FieldAccessor(M S::* m) : member(m) {}
    Value get(void* instance, std::span<const Value>) const override
    {
        return TypeTraits<M>::to(castInstance<S>(instance)->*member);
    }
    void set(void* instance, std::span<const Value>, const Value& v) const override
    {
        castInstance<S>(instance)->*member = TypeTraits<M>::from(v);
    }
    // Points straight at the member, so writes through it skip the conversion in set. The pointer
    // is good as long as the instance lives.
    void* address(void* instance) const override { return &(castInstance<S>(instance)->*member); }
};

// Element i of an array member: one field of a numbered family.
template<class M, size_t N, class S>
struct ElementAccessor final : Accessor {
    // C++ has no member pointer to a single array element, so the pointer names the whole array
    // and i picks the element. i counts from 0 and must be below N, which fieldFamily's loop sees
    // to; the field named prefix1 has i = 0.
    M (S::*member)[N];
    size_t i;
    ElementAccessor(M (S::*m)[N], size_t index) : member(m), i(index) {}
    Value get(void* instance, std::span<const Value>) const override
    {
        return TypeTraits<M>::to((castInstance<S>(instance)->*member)[i]);
    }
    void set(void* instance, std::span<const Value>, const Value& v) const override
    {
        (castInstance<S>(instance)->*member)[i] = TypeTraits<M>::from(v);
    }
    void* address(void* instance) const override { return &(castInstance<S>(instance)->*member)[i]; }
};

// Property n of a numbered family: reader V (int), writer void (int, V),
// with the 1-based number bound.
template<class V, class S>
struct FamilyPropAccessor final : Accessor {
    using Reader = V (S::*)(int) const;
    using Writer = void (S::*)(int, const V&);
    Reader reader;
    Writer writer;
    // Handed to reader and writer unchanged, so prefix1 calls them with 1. Accessors over an array
    // have to subtract one themselves.
    int n;
    FamilyPropAccessor(Reader r, Writer w, int number) : reader(r), writer(w), n(number) {}
    Value get(void* instance, std::span<const Value>) const override
    {
        return TypeTraits<V>::to((castInstance<S>(instance)->*reader)(n));
    }
    void set(void* instance, std::span<const Value>, const Value& v) const override
    {
        // writer is null for a family declared read-only; the write is then dropped, as in
        // PropAccessor.
        if (writer)
            (castInstance<S>(instance)->*writer)(n, TypeTraits<V>::from(v));
    }
};

// A new attribute of class A, made from args, on target.
template<class A, class... Args>
void attach(Annotated* target, Args&&... args)
{
    static_assert(std::is_base_of_v<TCustomAttribute, A>, "attributes derive from TCustomAttribute");
    // A new attribute object is made per call and the target stores its pointer, so an attribute
    // is not shared between two members.
    Mutator::addAttribute(target, new A(std::forward<Args>(args)...));
}

// The comma fold runs from left to right, which makes the position in the descriptor equal to the
// index the invoker uses. Names are still empty here and come from MethodBuilder::param.
template<class... A>
void addParamList([[maybe_unused]] Method* m, TypeList<A...>)
{
    (Mutator::addParam(m, TypeOf<Store<A>>(), isOutRef<A>), ...);
}
// Null stands for "no result", which is how a procedure is told from a function whose result is an
// empty Value.
template<class R>
const TypeInfo* returnTypeOf()
{
    if constexpr (std::is_void_v<R>)
        return nullptr;
    else
        return TypeOf<Store<R>>();
}

} // namespace rtti::detail

namespace rtti {

// Holds a Method pointer and a position in its parameters. Finish a chain on one builder: a second
// builder made for the same Method starts naming at the first parameter again.
class MethodBuilder {
public:
    explicit MethodBuilder(Method* m) : m_method(m) {}
    // Names the next parameter; flags Var, Out, Const (non-const reference
    // parameters are var already).
    MethodBuilder& param(const char* name, unsigned flags = Param::None);
    // Default value of the parameter named last.
    template<class T>
    MethodBuilder& def(const T& value)
    {
        // Acts on the parameter named last, so param() has to come first. The Value takes the type
        // of the C++ literal and is brought to the parameter's type in setParamDefault.
        detail::Mutator::setParamDefault(lastParam("def"), Value::from(value));
        return *this;
    }
    // Without this overload a literal such as "abc" would go to the template as a char array. The
    // text is read as UTF-8, unlike member and parameter names, which are read as Latin-1.
    MethodBuilder& def(const char* value) { return def(QString::fromUtf8(value)); }
    // Declared type of the parameter named last (same storage, e.g. TDateTime
    // for a double).
    MethodBuilder& type(const TypeInfo* t);
    MethodBuilder& returns(const TypeInfo* t);
    // The object returned is new and handed to the caller.
    MethodBuilder& givesResult()
    {
        detail::Mutator::setGivesResult(m_method);
        return *this;
    }
    MethodBuilder& visibility(Visibility v);
    MethodBuilder& published() { return visibility(Visibility::Published); }
    template<class A, class... Args>
    MethodBuilder& attr(Args&&... args)
    {
        detail::attach<A>(m_method, std::forward<Args>(args)...);
        return *this;
    }
    Method* method() const { return m_method; }
private:
    Param& lastParam(const char* what);
    Method* m_method;
    size_t m_next = 0;
};

// Works like MethodBuilder, with m_next counting the index parameters. These exist with their
// types before the builder is handed out; param() gives them names.
class PropertyBuilder {
public:
    explicit PropertyBuilder(Property* p) : m_property(p) {}
    PropertyBuilder& visibility(Visibility v);
    PropertyBuilder& published() { return visibility(Visibility::Published); }
    // Names the next index parameter of an indexed property.
    PropertyBuilder& param(const char* name);
    // The class's default indexed property.
    PropertyBuilder& makeDefault();
    PropertyBuilder& type(const TypeInfo* t);
    template<class A, class... Args>
    PropertyBuilder& attr(Args&&... args)
    {
        detail::attach<A>(m_property, std::forward<Args>(args)...);
        return *this;
    }
    Property* property() const { return m_property; }
private:
    Property* m_property;
    size_t m_next = 0;
};

class FieldBuilder {
public:
    explicit FieldBuilder(Field* f) : m_field(f) {}
    FieldBuilder& visibility(Visibility v);
    FieldBuilder& type(const TypeInfo* t);
    template<class A, class... Args>
    FieldBuilder& attr(Args&&... args)
    {
        detail::attach<A>(m_field, std::forward<Args>(args)...);
        return *this;
    }
    Field* field() const { return m_field; }
private:
    Field* m_field;
};

// The members of a numbered family (S100_1 ... S100_50), declared by one
// line; attributes go to every member.
class FamilyBuilder {
public:
    explicit FamilyBuilder(std::vector<Annotated*> members) : m_members(std::move(members)) {}
    template<class A, class... Args>
    FamilyBuilder& attr(const Args&... args)
    {
        // The arguments are taken by const reference and copied for each member. Forwarding them,
        // as the single-member builders do, could leave them moved from after the first attribute.
        for (Annotated* m : m_members)
            detail::attach<A>(m, args...);
        return *this;
    }
    const std::vector<Annotated*>& members() const { return m_members; }
private:
    std::vector<Annotated*> m_members;
};

// What classes and records share. Inherited C++ members can be declared as members of C too, since
// the tests ask for a base of C and not for C itself.
template<class C>
class StructBuilder {
public:
    StructBuilder(StructType* t, Visibility fieldVisibility) : m_type(t), m_fieldVisibility(fieldVisibility) {}

    // A member function (instance method), a static function (class
    // method), or a free function / captureless lambda taking the instance
    // (C&, const C&, C*) first (instance method).
    template<class F>
    MethodBuilder method(const char* name, F fn)
    {
        // The unary plus turns a captureless lambda into a plain function pointer and the call
        // starts over with that type. A lambda with captures has no such conversion and does not
        // compile.
        if constexpr (std::is_class_v<F>) {
            return method(name, +fn);
        } else {
            using T = detail::FnTraits<F>;
            if constexpr (T::isMember) {
                static_assert(std::is_base_of_v<typename T::Self, C>, "method of another class");
                return make<F, 1, typename T::Self, typename T::Args>(name, fn, false);
            } else {
                using A0 = typename detail::First<typename T::Args>::type;
                // A static function counts as an instance method when its first parameter fits C.
                // static bool Same(const TThing& a, const TThing& b) becomes an instance method
                // with one parameter here; declare it with classMethod to get a class method with
                // two.
                constexpr int mode = std::is_void_v<A0> ? 0 : detail::selfMode<A0, C>();
                if constexpr (mode == 0)
                    return make<F, 0, void, typename T::Args>(name, fn, true);
                else
                    return make<F, mode, std::remove_cv_t<std::remove_pointer_t<detail::Store<A0>>>,
                                typename detail::First<typename T::Args>::Rest>(name, fn, false);
            }
        }
    }

    // A static function as a class method.
    template<class F>
    MethodBuilder classMethod(const char* name, F fn)
    {
        if constexpr (std::is_class_v<F>) {
            return classMethod(name, +fn);
        } else {
            using T = detail::FnTraits<F>;
            static_assert(!T::isMember, "class methods are static functions");
            return make<F, 0, void, typename T::Args>(name, fn, true);
        }
    }

    template<class M, class S>
    FieldBuilder field(const char* name, M S::* member)
    {
        static_assert(std::is_base_of_v<S, C>, "field of another class");
        Field* f = detail::Mutator::addField(m_type, name, TypeOf<M>(), new detail::FieldAccessor<M, S>(member));
        // The default of the struct kind, set at once so that a later visibility() on the builder
        // can override it.
        detail::Mutator::setVisibility(f, m_fieldVisibility);
        return FieldBuilder(f);
    }

    // Fields prefix1 ... prefixN over the elements of an array member.
    template<class M, class S, size_t N>
    FamilyBuilder fieldFamily(const char* prefix, M (S::*member)[N])
    {
        static_assert(std::is_base_of_v<S, C>, "field of another class");
        std::vector<Annotated*> made;
        for (size_t i = 0; i < N; ++i) {
            // With prefix "S100_" and 50 elements the names run from S100_1 to S100_50. addField
            // copies the text into a QString, so the buffer may end with each turn of the loop.
            const QByteArray name = QByteArray(prefix) + QByteArray::number(qulonglong(i + 1));
            Field* f = detail::Mutator::addField(m_type, name.constData(), TypeOf<M>(),
                                                 new detail::ElementAccessor<M, N, S>(member, i));
            detail::Mutator::setVisibility(f, m_fieldVisibility);
            made.push_back(f);
        }
        return FamilyBuilder(std::move(made));
    }

    // An attribute of the type itself.
    template<class A, class... Args>
    StructBuilder& attr(Args&&... args)
    {
        detail::attach<A>(m_type, std::forward<Args>(args)...);
        return *this;
    }

protected:
    // The common end of the method declarations. Mode and Self say how the invoker reaches the
    // instance, Args is the list without it, and isClassMethod goes with Mode 0.
    template<class F, int Mode, class Self, class Args>
    MethodBuilder make(const char* name, F fn, bool isClassMethod)
    {
        using R = typename detail::FnTraits<F>::Ret;
        MethodKind kind = std::is_void_v<R>
            ? (isClassMethod ? MethodKind::ClassProcedure : MethodKind::Procedure)
            : (isClassMethod ? MethodKind::ClassFunction : MethodKind::Function);
        Method* m = detail::Mutator::addMethod(m_type, name, kind);
        // The parameters have to exist before the builder is returned, because its param() and
        // def() calls only fill in entries made here.
        detail::addParamList(m, Args{});
        detail::Mutator::setReturnType(m, detail::returnTypeOf<R>());
        detail::Mutator::setInvoker(m, new detail::FnInvoker<F, Mode, Self, Args>(fn));
        return MethodBuilder(m);
    }

    StructType* m_type;
    Visibility m_fieldVisibility;
};

// Adds constructors, destructors and properties, which records do not get. The base keeps the type
// as a StructType, but the one passed in is a ClassType; that is what makes the static_casts to
// ClassType below valid.
template<class C>
class ClassBuilder : public StructBuilder<C> {
public:
    explicit ClassBuilder(ClassType* t) : StructBuilder<C>(t, Visibility::Private) {}

    // A constructor taking A...; invoked on the class, it returns the new
    // object.
    template<class... A>
    MethodBuilder constructor(const char* name = "Create")
    {
        // The parameter types cannot be deduced and are written out, as in cls.constructor<int,
        // const QString&>(). They must suit a call of a constructor of C. Each overload is
        // declared by a call of its own.
        Method* m = detail::Mutator::addMethod(this->m_type, name, MethodKind::Constructor);
        detail::addParamList(m, detail::TypeList<A...>{});
        // This runs while C itself is being built, so StaticClass() enters built() for the same
        // class a second time, and that nested call has to return the unfinished class.
        detail::Mutator::setReturnType(m, C::StaticClass());
        detail::Mutator::setInvoker(m, new detail::CtorInvoker<C, A...>());
        return MethodBuilder(m);
    }

    // A destructor: invoking it frees the object.
    MethodBuilder destructor(const char* name = "Destroy")
    {
        Method* m = detail::Mutator::addMethod(this->m_type, name, MethodKind::Destructor);
        detail::Mutator::setInvoker(m, new detail::DtorInvoker());
        return MethodBuilder(m);
    }

    // A property read and written through a field, a getter / setter member
    // function, a free function taking the instance first, or nullptr (not
    // readable / not writable).
    template<class R, class W = std::nullptr_t>
    PropertyBuilder property(const char* name, R reader, W writer = nullptr)
    {
        using RS = detail::AccessShape<R, C>;
        static_assert(RS::valid, "property reader: a field, getter or nullptr");
        // The accessor of a plain property is meant to be called with no index values; a getter
        // with parameters would read past the end of that empty span.
        static_assert(std::is_same_v<typename RS::Index, detail::TypeList<>>,
                      "a reader with parameters: use indexedProperty");
        return makeProperty<R, W>(name, reader, writer, false);
    }

    // Properties prefix1 ... prefixCount read by reader(n) and written by
    // writer(n, value) (nullptr: read-only).
    template<class V, class S>
    FamilyBuilder propertyFamily(const char* prefix, int count, V (S::*reader)(int) const,
                                 void (S::*writer)(int, const V&) = nullptr)
    {
        static_assert(std::is_base_of_v<S, C>, "property of another class");
        std::vector<Annotated*> made;
        // Numbers start at 1, and a count of 0 or less declares nothing. The accessor gets its own
        // n, so one getter serves the whole family.
        for (int n = 1; n <= count; ++n) {
            const QByteArray name = QByteArray(prefix) + QByteArray::number(n);
            Property* p = detail::Mutator::addProperty(static_cast<ClassType*>(this->m_type), name.constData(),
                                                       TypeOf<V>(), true, writer != nullptr,
                                                       new detail::FamilyPropAccessor<V, S>(reader, writer, n));
            detail::Mutator::setVisibility(p, Visibility::Public);
            made.push_back(p);
        }
        return FamilyBuilder(std::move(made));
    }

    // An indexed property: reader V (I...), writer void (I..., V).
    template<class R, class W = std::nullptr_t>
    PropertyBuilder indexedProperty(const char* name, R reader, W writer = nullptr)
    {
        return makeProperty<R, W>(name, reader, writer, true);
    }

private:
    // The reader decides the type, and the writer is asked only when there is no reader: a getter
    // returning const QString& gives QString. The result is wrapped in std::type_identity and used
    // only inside decltype, so no object of the property's type has to be made.
    template<class R, class W>
    static auto valueTypeOf()
    {
        using RS = detail::AccessShape<R, C>;
        using WS = detail::AccessShape<W, C>;
        static_assert(RS::valid && WS::valid, "property accessors: a field, a getter / setter or nullptr");
        if constexpr (RS::present) {
            if constexpr (RS::isField)
                return std::type_identity<typename RS::ValueType>{};
            else
                return std::type_identity<detail::Store<typename RS::Ret>>{};
        } else {
            static_assert(WS::present, "a property needs a reader or a writer");
            if constexpr (WS::isField)
                return std::type_identity<typename WS::ValueType>{};
            else
                return std::type_identity<detail::Store<typename detail::Last<typename WS::Params>::type>>{};
        }
    }

    // The accessor is created with the property, even if one side is absent; RS::present and
    // WS::present become its readable and writable flags.
    template<class R, class W>
    PropertyBuilder makeProperty(const char* name, R reader, W writer, bool indexed)
    {
        using V = typename decltype(valueTypeOf<R, W>())::type;
        using RS = detail::AccessShape<R, C>;
        using WS = detail::AccessShape<W, C>;
        Property* p = detail::Mutator::addProperty(static_cast<ClassType*>(this->m_type), name, TypeOf<V>(),
                                                   RS::present, WS::present,
                                                   new detail::PropAccessor<V, R, W, C>(reader, writer));
        detail::Mutator::setVisibility(p, Visibility::Public);
        // The index types come from the getter when there is one, else from the setter without its
        // last parameter. The indexes of the two are not compared here. Two fields, or a getter
        // without parameters, leave the list empty, which is noticed when the class is built and
        // not at compile time.
        if (indexed) {
            if constexpr (RS::present && !RS::isField)
                addIndex(p, typename RS::Index{});
            else if constexpr (WS::present && !WS::isField)
                addIndex(p, typename detail::Last<typename WS::Params>::Init{});
            if (p->indexParameters().empty())
                detail::declarationError(this->m_type, name, "an indexed property needs index parameters");
        }
        return PropertyBuilder(p);
    }

    template<class... I>
    static void addIndex([[maybe_unused]] Property* p, detail::TypeList<I...>)
    {
        (addOneIndex(p, TypeOf<detail::Store<I>>()), ...);
    }
    // Adds an unnamed entry with its type; the order of these calls is the order in which Values
    // are expected in index.
    static void addOneIndex(Property* p, const TypeInfo* t)
    {
        auto& params = detail::Mutator::indexParams(p);
        Param& x = params.emplace_back();
        detail::Mutator::setParamType(x, t);
    }
};

// Records get fields, methods and attributes; their fields start out public.
template<class C>
class RecordBuilder : public StructBuilder<C> {
public:
    explicit RecordBuilder(RecordType* t) : StructBuilder<C>(t, Visibility::Public) {}
};

namespace detail {

// Instantiated per class, so that the registry can keep a plain function pointer and still run the
// declaration body with the right builder type.
template<class C>
void buildClass(ClassType* t, AnyFn declare)
{
    ClassBuilder<C> b(t);
    // declare must be converted back to exactly the function type it had in the macro, since
    // calling it through another one is undefined. Both sides are instantiated with the same Name,
    // which keeps them in step.
    if (declare)
        reinterpret_cast<void (*)(ClassBuilder<C>&)>(declare)(b);
    Mutator::finishStruct(t);
}

// Takes a TypeInfo* because it is stored through the general build hook of a type; the cast down
// holds for types made by newRecordType.
template<class C>
void buildRecord(TypeInfo* t, AnyFn declare)
{
    RecordBuilder<C> b(static_cast<RecordType*>(t));
    if (declare)
        reinterpret_cast<void (*)(RecordBuilder<C>&)>(declare)(b);
    Mutator::finishStruct(static_cast<RecordType*>(t));
}

} // namespace detail
} // namespace rtti

// Defines Name::StaticClass() (declared with VORN_CLASS) and opens the body
// that declares the members through `cls`.
#define VORN_RTTI_CLASS(Name, Parent) VORN_RTTI_CLASS_UNIT(Name, Parent, "")
// Name is pasted into a function name, so it must be a bare identifier without a namespace in
// front. The static is initialised once, even with several threads, and holds the class before
// built() starts; a declaration body may therefore call Name::StaticClass() again without
// re-entering the initialisation. Parent is passed as a function address and is not called at this
// point.
#define VORN_RTTI_CLASS_UNIT(Name, Parent, Unit)                                                     \
    static void vornRttiDeclare_##Name(::rtti::ClassBuilder<Name>& cls);                             \
    TClass Name::StaticClass()                                                                       \
    {                                                                                                \
        static const TClass vornClass = ::rtti::detail::newClassType(                                \
            #Name, Unit, &Parent::StaticClass, ::rtti::detail::factoryFor<Name>(),                   \
            &::rtti::detail::buildClass<Name>,                                                       \
            reinterpret_cast<::rtti::detail::AnyFn>(&vornRttiDeclare_##Name));                       \
        return ::rtti::detail::built(vornClass);                                                     \
    }                                                                                                \
    static void vornRttiDeclare_##Name([[maybe_unused]] ::rtti::ClassBuilder<Name>& cls)

// Defines Name::StaticType() (declared with VORN_RECORD) and opens the body
// that declares the fields and methods through `rec`.
#define VORN_RTTI_RECORD(Name) VORN_RTTI_RECORD_UNIT(Name, "")
// Follows the class macro, with ensureTypeBuilt in the place of built(). Building is kept out of
// the static's initialiser for the same reason: a method of the record that takes or returns the
// record itself can ask for StaticType() during the build.
#define VORN_RTTI_RECORD_UNIT(Name, Unit)                                                            \
    static void vornRttiDeclare_##Name(::rtti::RecordBuilder<Name>& rec);                            \
    const ::rtti::RecordType* Name::StaticType()                                                     \
    {                                                                                                \
        static ::rtti::RecordType* const vornRecord = ::rtti::detail::newRecordType(                 \
            #Name, Unit, ::rtti::detail::opsOf<Name>(), &::rtti::detail::buildRecord<Name>,          \
            reinterpret_cast<::rtti::detail::AnyFn>(&vornRttiDeclare_##Name));                      \
        ::rtti::ensureTypeBuilt(vornRecord);                                                         \
        return vornRecord;                                                                           \
    }                                                                                                \
    static void vornRttiDeclare_##Name([[maybe_unused]] ::rtti::RecordBuilder<Name>& rec)
