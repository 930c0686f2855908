// Reflection layer: type descriptors, members in declaration order with
// ancestors, generic invocation, property and field access, records,
// factories, type lookup and attributes.
#include "platform/rtti/declare.h"
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace rttitest {

// The order is part of what the tests check: rcBlue is ordinal 2, and the set of rcRed and rcBlue
// has the bits 0b101.
VORN_ENUM(TRtColor, rcRed, rcGreen, rcBlue)
using TRtColors = rtti::Set<TRtColor>;

// An attribute that is itself a reflected class, so its arguments can be read both through the C++
// members and by field name through its descriptor.
class ColumnAttr : public TCustomAttribute {
    VORN_CLASS(ColumnAttr)
public:
    // The defaults let a declaration give the name alone, as "THING" and "OWNER_ID" do below.
    explicit ColumnAttr(const QString& name = QString(), int flags = 0, int size = 0)
        : Name(name), Flags(flags), Size(size) {}
    QString Name;
    int Flags;
    int Size;
};
VORN_RTTI_CLASS(ColumnAttr, TCustomAttribute)
{
    cls.field("Name", &ColumnAttr::Name);
    cls.field("Flags", &ColumnAttr::Flags);
    cls.field("Size", &ColumnAttr::Size);
}

// Adds nothing but a class identity of its own. It is there to show that a search for ColumnAttr
// also finds an attribute of a descendant class.
class JoinColumnAttr : public ColumnAttr {
    VORN_CLASS(JoinColumnAttr)
public:
    using ColumnAttr::ColumnAttr;
};
VORN_CLASS_IMPL(JoinColumnAttr, ColumnAttr)

class ListAttr : public TCustomAttribute {
    // Shares just TCustomAttribute with ColumnAttr, so a search for the one must not return the
    // other.
    VORN_CLASS(ListAttr)
public:
    explicit ListAttr(const QString& mappedBy) : MappedBy(mappedBy) {}
    QString MappedBy;
};
VORN_CLASS_IMPL(ListAttr, TCustomAttribute)

struct TRtPoint {
    // There is no constructor, so braces fill X, Y and Tag in this order. X and Y have no
    // initialisers either: a plain local TRtPoint holds undefined numbers, and whoever makes one
    // has to zero it, as Origin{} does.
    VORN_RECORD(TRtPoint)
    int X;
    int Y;
    QString Tag;
    int Sum() const { return X + Y; }
    void Offset(int d) { X += d; Y += d; }
    static int Twice(int a) { return 2 * a; }
};
VORN_RTTI_RECORD(TRtPoint)
{
    // The tests compare the member lists in the order of these calls, so a new member changes the
    // expected lists as well.
    rec.field("X", &TRtPoint::X);
    rec.field("Y", &TRtPoint::Y);
    rec.field("Tag", &TRtPoint::Tag);
    rec.method("Sum", &TRtPoint::Sum);
    rec.method("Offset", &TRtPoint::Offset).param("D");
    rec.method("Twice", &TRtPoint::Twice).param("A");
}

class TRtBase : public TObject {
    VORN_CLASS(TRtBase)
public:
    int FId = 0;
    QString GetName() const { return m_name; }
    void SetName(const QString& v) { m_name = v; }
    // b is changed before the sum is formed, so the result shows that the new value was used: 3, 4
    // and 10 make b 7 and return 20.
    int Add(int a, int& b, int c) { b += a; return a + b + c; }
private:
    QString m_name;
};
VORN_RTTI_CLASS(TRtBase, TObject)
{
    cls.field("FId", &TRtBase::FId);
    cls.property("Name", &TRtBase::GetName, &TRtBase::SetName).published();
    // def(10) belongs to the parameter named just before it, C. The C++ function has no default of
    // its own, so the 10 exists for calls through the descriptor alone.
    cls.method("Add", &TRtBase::Add).param("A").param("B").param("C").def(10);
}

// Has a member for nearly each kind of type the layer describes, with TRtBase below it to test
// inherited members. It owns the list in FItems, while Link merely points at an object that
// belongs to someone else.
class TRtThing : public TRtBase {
    VORN_CLASS(TRtThing)
public:
    TRtThing() = default;
    TRtThing(const QString& title, int count) : Title(title), Count(count) {}
    ~TRtThing() override { delete FItems; }

    QString Title;
    int Count = 0;
    double Ratio = 0;
    bool Active = false;
    TRtColor Color = rcRed;
    TRtColors Colors;
    TRtBase* Link = nullptr;
    TRtPoint Origin{};
    double When = 0;
    Nullable<QString> FNote;
    TList<TRtBase>* FItems = new TList<TRtBase>();
    Proxy<TRtBase> FOwner;

    // value() returns an empty string for an index outside the list, so reading past the end is
    // harmless, unlike operator[].
    QString Item(int i) const { return m_items.value(i); }
    // Grows the list up to the index and leaves empty strings in between: setting item 2 of an
    // empty list makes its size 3. The index must not be negative, since that passes the size test
    // and reaches operator[].
    void SetItem(int i, const QString& v)
    {
        if (m_items.size() <= i)
            m_items.resize(i + 1);
        m_items[i] = v;
    }
    int Size() const { return static_cast<int>(m_items.size()); }
    // Two results through plain references, which look alike in C++. "hello" gives "h" and 4, and
    // an empty text gives an empty head and -1.
    void Split(const QString& text, QString& head, int& rest) const
    {
        head = text.left(1);
        rest = static_cast<int>(text.size()) - 1;
    }
    static QString Greeting(const QString& who) { return "Hello " + who; }

private:
    QStringList m_items;
};
// The unit name makes the class findable as RttiTestUnit.TRtThing. TRtBase is declared without
// one.
VORN_RTTI_CLASS_UNIT(TRtThing, TRtBase, "RttiTestUnit")
{
    cls.attr<ColumnAttr>("THING");
    // The template arguments pick the C++ constructor. It is entered as a method named Create,
    // ahead of the methods declared further down, and therefore comes first in the list of
    // methods.
    cls.constructor<QString, int>("Create").param("ATitle").param("ACount");
    cls.property("Title", &TRtThing::Title, &TRtThing::Title).published();
    cls.property("Count", &TRtThing::Count, &TRtThing::Count);
    cls.property("Ratio", &TRtThing::Ratio, &TRtThing::Ratio);
    cls.property("Active", &TRtThing::Active, &TRtThing::Active);
    cls.property("Color", &TRtThing::Color, &TRtThing::Color);
    cls.property("Colors", &TRtThing::Colors, &TRtThing::Colors);
    cls.property("Link", &TRtThing::Link, &TRtThing::Link);
    cls.property("Origin", &TRtThing::Origin, &TRtThing::Origin);
    // In C++ this is a plain double. The explicit type is what makes the property report TDateTime
    // instead of Double.
    cls.property("When", &TRtThing::When, &TRtThing::When).type(rtti::dateTimeType());
    // No setter is given, which makes the property read-only: writing it raises EPropReadOnly.
    cls.property("Size", &TRtThing::Size);
    cls.indexedProperty("Items", &TRtThing::Item, &TRtThing::SetItem).param("Index").makeDefault();
    // Head and Rest are both non-const references. A reference counts as var by default, so Head
    // needs the explicit Out, which lets a caller pass an empty value for it.
    cls.method("Split", &TRtThing::Split).param("Text").param("Head", rtti::Param::Out).param("Rest");
    cls.classMethod("Greeting", &TRtThing::Greeting).param("Who");
    // A method without a member function behind it: the plus turns the lambda into a plain
    // function pointer, and the object arrives as its first parameter.
    cls.method("Hidden", +[](TRtThing& self) { return self.Count * 2; }).visibility(rtti::Visibility::Private);
    cls.field("FNote", &TRtThing::FNote).attr<ColumnAttr>("NOTE", 2, 100);
    // FOwner is passed as plain text here. Nothing in this declaration ties it to the field of
    // that name.
    cls.field("FItems", &TRtThing::FItems).attr<ListAttr>("FOwner");
    cls.field("FOwner", &TRtThing::FOwner).attr<JoinColumnAttr>("OWNER_ID");
}

// Two classes that reach each other through their members.
class TRtNodeB;
class TRtNodeA : public TObject {
    VORN_CLASS(TRtNodeA)
public:
    TRtNodeB* Other = nullptr;
};
class TRtNodeB : public TObject {
    VORN_CLASS(TRtNodeB)
public:
    TRtNodeA* Other = nullptr;
};
// Stands after both classes because each definition needs the other class complete. Describing A's
// property leads to B and B's leads back to A, so the ring must not send the building of
// descriptors round in circles.
VORN_RTTI_CLASS(TRtNodeA, TObject) { cls.property("Other", &TRtNodeA::Other, &TRtNodeA::Other); }
VORN_RTTI_CLASS(TRtNodeB, TObject) { cls.property("Other", &TRtNodeB::Other, &TRtNodeB::Other); }

// The same shape, used by the concurrency test alone so that its first use
// happens there.
class TRtCycleB;
class TRtCycleA : public TObject {
    VORN_CLASS(TRtCycleA)
public:
    TRtCycleB* Other = nullptr;
};
class TRtCycleB : public TObject {
    VORN_CLASS(TRtCycleB)
public:
    TRtCycleA* Other = nullptr;
};
VORN_RTTI_CLASS(TRtCycleA, TObject) { cls.property("Other", &TRtCycleA::Other, &TRtCycleA::Other); }
VORN_RTTI_CLASS(TRtCycleB, TObject) { cls.property("Other", &TRtCycleB::Other, &TRtCycleB::Other); }

// A type declared through the customisation hook, held as an opaque value.
struct TRtOpaque {
    int V = 0;
};
// The parameter's type alone selects this overload, so the pointer has no name and is not read.
inline const rtti::TypeInfo* vornRttiTypeOf(TRtOpaque*)
{
    // A static local is built once, even with several threads, so repeated calls return the same
    // pointer and types can be compared by address.
    static const rtti::TypeInfo* const t = rtti::detail::newOpaqueType<TRtOpaque>("TRtOpaque", "", rtti::tkVariant);
    return t;
}

// T is deduced from the vector, so the same helper serves properties, methods and fields. Order
// and duplicates are kept, and the tests rely on both.
template<class T>
std::vector<QString> namesOf(const std::vector<const T*>& members)
{
    std::vector<QString> r;
    for (const T* m : members)
        r.push_back(m->name());
    return r;
}

} // namespace rttitest

using namespace rttitest;
using rtti::Value;

TEST(Rtti, TypeDescriptorsOfEveryKind)
{
    struct Case { const rtti::TypeInfo* type; rtti::TypeKind kind; const char* name; };
    // Classes are asked for through a pointer type, records by value. System types go by their
    // bare name on their own but carry the unit inside a generic name: "string", yet
    // "Nullable<System.string>". The last entry has no C++ type of its own, since a TDateTime is a
    // double with another descriptor.
    const Case cases[] = {
        {rtti::TypeOf<int>(), rtti::tkInteger, "Integer"},
        {rtti::TypeOf<uint8_t>(), rtti::tkInteger, "Byte"},
        {rtti::TypeOf<int64_t>(), rtti::tkInt64, "Int64"},
        {rtti::TypeOf<bool>(), rtti::tkEnumeration, "Boolean"},
        {rtti::TypeOf<QChar>(), rtti::tkWChar, "Char"},
        {rtti::TypeOf<double>(), rtti::tkFloat, "Double"},
        {rtti::TypeOf<QString>(), rtti::tkUString, "string"},
        {rtti::TypeOf<TRtColor>(), rtti::tkEnumeration, "TRtColor"},
        {rtti::TypeOf<TRtColors>(), rtti::tkSet, "set of TRtColor"},
        {rtti::TypeOf<TRtBase*>(), rtti::tkClass, "TRtBase"},
        {rtti::TypeOf<TClass>(), rtti::tkClassRef, "TClass"},
        {rtti::TypeOf<TRtPoint>(), rtti::tkRecord, "TRtPoint"},
        {rtti::TypeOf<Nullable<QString>>(), rtti::tkRecord, "Nullable<System.string>"},
        {rtti::TypeOf<Proxy<TRtBase>>(), rtti::tkRecord, "Proxy<TRtBase>"},
        {rtti::TypeOf<QList<int>>(), rtti::tkDynArray, "TArray<System.Integer>"},
        {rtti::TypeOf<QByteArray>(), rtti::tkDynArray, "TBytes"},
        {rtti::TypeOf<QUuid>(), rtti::tkRecord, "TGUID"},
        {rtti::TypeOf<TList<TRtBase>*>(), rtti::tkClass, "TList<TRtBase>"},
        {rtti::dateTimeType(), rtti::tkFloat, "TDateTime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test at a missing descriptor, because the next lines read through the pointer.
        ASSERT_NE(c.type, nullptr);
        EXPECT_EQ(c.type->kind(), c.kind);
        EXPECT_EQ(c.type->name(), QString::fromLatin1(c.name));
    }

    const rtti::EnumType* color = rtti::TypeOf<TRtColor>()->asEnum();
    EXPECT_EQ(color->names(), QStringList({"rcRed", "rcGreen", "rcBlue"}));
    EXPECT_EQ(color->minValue(), 0);
    EXPECT_EQ(color->maxValue(), 2);
    // Names are matched without regard to case, and an unknown name gives -1, which is no ordinal
    // of this type.
    EXPECT_EQ(color->ordinalOf("RCBLUE"), 2);
    EXPECT_EQ(color->ordinalOf("rcPink"), -1);
    EXPECT_EQ(color->nameOf(1), "rcGreen");
    EXPECT_TRUE(rtti::booleanType()->isBoolean());
    EXPECT_FALSE(color->isBoolean());

    EXPECT_EQ(rtti::TypeOf<TRtColors>()->asSet()->elementType(), color);
    // Three members need three bits, so one byte holds the set.
    EXPECT_EQ(rtti::TypeOf<TRtColors>()->asSet()->size(), 1);
    EXPECT_EQ(rtti::TypeOf<QList<int>>()->asDynArray()->elementType(), rtti::integerType());
    EXPECT_EQ(rtti::TypeOf<Nullable<QString>>()->asNullable()->innerType(), rtti::stringType());
    EXPECT_EQ(rtti::TypeOf<Proxy<TRtBase>>()->asLazy()->targetClass(), TRtBase::StaticClass());
    EXPECT_TRUE(rtti::dateTimeType()->isDateTime());
    EXPECT_FALSE(rtti::doubleType()->isDateTime());
    // The limit is returned as a signed 64-bit number. 2^64 - 1 has all bits set and so reads as
    // -1.
    EXPECT_EQ(rtti::uint64Type()->maxValue(), -1);

    const rtti::ClassType* list = TList<TRtBase>::StaticClass();
    // Having list information is what marks a class as a list. TRtThing, which merely has a list
    // as a field, must return null further down.
    ASSERT_NE(list->listInfo(), nullptr);
    EXPECT_EQ(list->listInfo()->itemClass(), TRtBase::StaticClass());
    EXPECT_EQ(list->parent(), TObject::StaticClass());
    EXPECT_EQ(list->unitName(), "System.Generics.Collections");
    EXPECT_EQ(TRtThing::StaticClass()->listInfo(), nullptr);

    // Identity is stable: asking again gives the same descriptor.
    EXPECT_EQ(rtti::TypeOf<Nullable<QString>>(), rtti::TypeOf<Nullable<QString>>());
    EXPECT_EQ(rtti::TypeOf<TRtThing*>(), TRtThing::StaticClass());
}

TEST(Rtti, MembersInDeclarationOrderWithAncestors)
{
    const rtti::ClassType* thing = TRtThing::StaticClass();
    EXPECT_EQ(thing->name(), "TRtThing");
    EXPECT_EQ(thing->parent(), TRtBase::StaticClass());
    EXPECT_TRUE(thing->inheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(TRtBase::StaticClass()->inheritsFrom(thing));

    // The expected order is that of the calls in the declaration block, not the order of the C++
    // members.
    EXPECT_EQ(namesOf(thing->declaredProperties()),
              (std::vector<QString>{"Title", "Count", "Ratio", "Active", "Color", "Colors", "Link", "Origin",
                                    "When", "Size", "Items"}));
    EXPECT_EQ(namesOf(thing->declaredMethods()),
              (std::vector<QString>{"Create", "Split", "Greeting", "Hidden"}));
    EXPECT_EQ(namesOf(thing->declaredFields()), (std::vector<QString>{"FNote", "FItems", "FOwner"}));

    // Own members first, then each ancestor's.
    EXPECT_EQ(namesOf(thing->methods()),
              (std::vector<QString>{"Create", "Split", "Greeting", "Hidden", "Add", "Create", "Destroy", "Free",
                                    "ClassName", "InheritsFrom"}));
    std::vector<QString> props = namesOf(thing->properties());
    // Inherited properties follow the class's own ones, and TRtBase's single property is the last
    // of them.
    EXPECT_EQ(props.back(), "Name");
    EXPECT_EQ(namesOf(thing->fields()), (std::vector<QString>{"FNote", "FItems", "FOwner", "FId"}));
    // Collects the constructor of TRtThing and the one inherited from TObject, nearest class
    // first. A lookup of a single method therefore gets TRtThing's own, which hides the other.
    EXPECT_EQ(namesOf(thing->findMethods("create")), (std::vector<QString>{"Create", "Create"}));
    EXPECT_EQ(thing->findMethods("create")[0]->declaringType(), thing);
    EXPECT_EQ(thing->findProperty("NAME")->declaringType(), TRtBase::StaticClass());
    EXPECT_EQ(thing->findProperty("nothing"), nullptr);

    // Visibility, kinds and property facts.
    EXPECT_TRUE(thing->findProperty("Title")->isPublished());
    EXPECT_EQ(thing->findProperty("Count")->visibility(), rtti::Visibility::Public);
    EXPECT_EQ(thing->findMethod("Hidden")->visibility(), rtti::Visibility::Private);
    // No visibility was given for FNote or for the record's X. A class field then counts as
    // private, although the C++ member is public, and a record field as public.
    EXPECT_EQ(thing->findField("FNote")->visibility(), rtti::Visibility::Private);
    EXPECT_EQ(TRtPoint::StaticType()->findField("X")->visibility(), rtti::Visibility::Public);
    EXPECT_EQ(thing->findMethod("Greeting")->methodKind(), rtti::MethodKind::ClassFunction);
    // The kind follows from the C++ signature: Split returns void and is a procedure, Greeting
    // returns a string and is a function.
    EXPECT_EQ(thing->findMethod("Split")->methodKind(), rtti::MethodKind::Procedure);
    EXPECT_EQ(thing->findMethod("Create")->methodKind(), rtti::MethodKind::Constructor);
    EXPECT_EQ(thing->findMethod("Create")->returnType(), thing);
    EXPECT_EQ(thing->findMethod("Destroy")->methodKind(), rtti::MethodKind::Destructor);
    const rtti::Property* size = thing->findProperty("Size");
    EXPECT_TRUE(size->isReadable());
    EXPECT_FALSE(size->isWritable());
    EXPECT_EQ(thing->findProperty("When")->type(), rtti::dateTimeType());
    EXPECT_EQ(thing->findProperty("Link")->type(), TRtBase::StaticClass());
    EXPECT_EQ(thing->findProperty("Origin")->type(), TRtPoint::StaticType());
}

TEST(Rtti, GenericInvocationWritesBackVarAndOutArguments)
{
    TRtThing t;
    // Add is declared on TRtBase and found here through the descendant. The object passed in later
    // is a TRtThing too.
    const rtti::Method* add = TRtThing::StaticClass()->findMethod("Add");
    ASSERT_EQ(add->parameters().size(), 3u);
    EXPECT_EQ(add->parameters()[1].name(), "B");
    EXPECT_TRUE(add->parameters()[1].isVar());
    EXPECT_FALSE(add->parameters()[0].isByRef());
    EXPECT_EQ(add->defaultArgCount(), 1);
    EXPECT_EQ(add->returnType(), rtti::integerType());

    // Default argument left out; b is var.
    std::vector<Value> args{Value(3), Value(4)};
    // C is left out and filled in with its default 10. b becomes 3 + 4 = 7 before the sum, so the
    // result is 20, and the new b replaces the argument in the vector.
    EXPECT_EQ(add->invoke(&t, args).asInteger(), 3 + 7 + 10);
    EXPECT_EQ(args[1].asInteger(), 7);
    EXPECT_EQ(args[0].asInteger(), 3);

    // The second argument is an Int64 on purpose. It is converted on the way in and comes back as
    // an Integer, so the caller's value changes its type as well as its content.
    std::vector<Value> full{Value(1), Value(int64_t(1)), Value(100)};
    EXPECT_EQ(add->invoke(&t, full).asInteger(), 1 + 2 + 100);
    EXPECT_EQ(full[1].type(), rtti::integerType());  // written back in the parameter's type

    std::vector<Value> tooFew{Value(1)};
    // Only C has a default, so one argument still leaves B open.
    EXPECT_THROW(add->invoke(&t, tooFew), EInvocationError);
    std::vector<Value> wrongType{Value("x"), Value(1)};
    EXPECT_THROW(add->invoke(&t, wrongType), EInvalidCast);

    // Out parameter: its input is ignored, the result comes back.
    const rtti::Method* split = TRtThing::StaticClass()->findMethod("Split");
    EXPECT_TRUE(split->parameters()[1].isOut());
    EXPECT_TRUE(split->parameters()[2].isVar());
    // Head may be empty because it is an out parameter. Rest is var, and so it gets a proper
    // Integer to start from, even though Split does not read it.
    std::vector<Value> sargs{Value("hello"), Value(), Value(0)};
    // A procedure returns an empty Value.
    EXPECT_TRUE(split->invoke(&t, sargs).isEmpty());
    EXPECT_EQ(sargs[1].asString(), "h");
    EXPECT_EQ(sargs[2].asInteger(), 4);

    // Class method on the class; instance method of another class refused.
    std::vector<Value> who{Value("you")};
    EXPECT_EQ(TRtThing::StaticClass()->findMethod("Greeting")->invokeClass(TRtThing::StaticClass(), who).asString(),
              "Hello you");
    TRtBase base;
    std::vector<Value> none;
    // base is a TRtBase but not a TRtThing, and Split works on TRtThing. The object's class has to
    // be tested before the call, because the member function would run on the wrong type.
    EXPECT_THROW(split->invoke(&base, sargs), EInvalidCast);
    EXPECT_THROW(add->invoke(nullptr, args), EAccessViolation);
    t.Count = 21;
    EXPECT_EQ(TRtThing::StaticClass()->findMethod("Hidden")->invoke(&t, none).asInteger(), 42);
}

TEST(Rtti, PropertiesOfEveryKindGetAndSet)
{
    TRtThing t;
    const rtti::ClassType* c = TRtThing::StaticClass();
    // Held by address and left to this function: t points to it through Link and does not delete
    // it.
    TRtBase linked;
    struct Case { const char* name; Value in; };
    TRtPoint p{3, 4, "p"};
    // Basic types have constructors of Value, while enumerations, sets and records go through
    // Value::from. The date names its type explicitly, as a bare double would be a Double. The
    // last property is inherited from TRtBase.
    const Case cases[] = {
        {"Title", Value("abc")},
        {"Count", Value(42)},
        {"Ratio", Value(2.5)},
        {"Active", Value(true)},
        {"Color", Value::from(rcBlue)},
        {"Colors", Value::from(TRtColors{rcRed, rcBlue})},
        {"Link", Value(&linked)},
        {"Origin", Value::from(p)},
        {"When", Value::fromFloat(rtti::dateTimeType(), 45000.5)},
        {"Name", Value("inherited")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const rtti::Property* prop = c->findProperty(k.name);
        ASSERT_NE(prop, nullptr);
        prop->setValue(&t, k.in);
        Value out = prop->getValue(&t);
        // What comes back has to carry the declared type of the property, whatever type the input
        // had.
        EXPECT_EQ(out.type(), prop->type());
        EXPECT_EQ(out.kind(), k.in.kind());
    }
    EXPECT_EQ(t.Title, "abc");
    EXPECT_EQ(t.Count, 42);
    EXPECT_EQ(t.Ratio, 2.5);
    EXPECT_TRUE(t.Active);
    EXPECT_EQ(t.Color, rcBlue);
    EXPECT_TRUE(t.Colors.contains(rcBlue) && !t.Colors.contains(rcGreen));
    EXPECT_EQ(t.Link, &linked);
    EXPECT_EQ(t.Origin.Sum(), 7);
    EXPECT_EQ(t.Origin.Tag, "p");
    EXPECT_EQ(t.When, 45000.5);
    EXPECT_EQ(t.GetName(), "inherited");

    // The ordinal of a set is its bit mask: rcRed is bit 0 and rcBlue is bit 2, together 0b101.
    EXPECT_EQ(c->findProperty("Colors")->getValue(&t).asOrdinal(), 0b101);
    EXPECT_EQ(c->findProperty("Color")->get<TRtColor>(&t), rcBlue);
    EXPECT_EQ(c->findProperty("Origin")->get<TRtPoint>(&t).Y, 4);
    EXPECT_EQ(c->findProperty("Ratio")->getValue(&t).asExtended(), 2.5);
    c->findProperty("Ratio")->set(&t, 7);  // an integer converts to a float
    EXPECT_EQ(t.Ratio, 7.0);

    // Conversions that do not exist, read-only properties, wrong classes.
    EXPECT_THROW(c->findProperty("Count")->setValue(&t, Value("12")), EInvalidCast);
    // Related to TRtBase through TObject alone, so it is an object but not an acceptable target
    // for Link.
    TRtNodeA other;
    EXPECT_THROW(c->findProperty("Link")->setValue(&t, Value(&other)), EInvalidCast);
    EXPECT_THROW(c->findProperty("Size")->setValue(&t, Value(1)), EPropReadOnly);
    EXPECT_THROW(c->findProperty("Title")->getValue(&other), EInvalidCast);
}

TEST(Rtti, IndexedDefaultProperty)
{
    TRtThing t;
    // Found without a name, through the makeDefault mark of the declaration.
    const rtti::Property* items = TRtThing::StaticClass()->defaultProperty();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->name(), "Items");
    EXPECT_TRUE(items->isIndexed());
    ASSERT_EQ(items->indexParameters().size(), 1u);
    EXPECT_EQ(items->indexParameters()[0].name(), "Index");
    EXPECT_EQ(items->indexParameters()[0].type(), rtti::integerType());
    EXPECT_EQ(items->type(), rtti::stringType());

    // Indexes travel as an array of values, one for each index parameter.
    const Value i2[] = {Value(2)};
    items->setValue(&t, i2, Value("two"));
    EXPECT_EQ(t.Item(2), "two");
    EXPECT_EQ(items->getValue(&t, i2).asString(), "two");
    // Writing item 2 into the empty list made it three long. The setter really ran, and Size sees
    // its effect.
    EXPECT_EQ(TRtThing::StaticClass()->findProperty("Size")->getValue(&t).asInteger(), 3);
    // An indexed property read without its index is refused instead of taking some index by
    // default.
    EXPECT_THROW(items->getValue(&t), EInvocationError);
}

TEST(Rtti, FieldsNullableListAndLazyLinkWithAttributes)
{
    TRtThing t;
    const rtti::ClassType* c = TRtThing::StaticClass();

    // Nullable: "" is a present value; an empty Value makes it null.
    const rtti::Field* note = c->findField("fnote");
    ASSERT_NE(note, nullptr);
    const rtti::NullableType* nt = note->type()->asNullable();
    ASSERT_NE(nt, nullptr);
    note->setValue(&t, Value(""));
    EXPECT_TRUE(t.FNote.hasValue());
    EXPECT_EQ(t.FNote.value(), "");
    note->setValue(&t, Value());
    EXPECT_TRUE(t.FNote.isNull());
    t.FNote = QString("x");
    Value nv = note->getValue(&t);
    EXPECT_EQ(nv.type(), nt);
    // Works on the raw storage of the value, since the descriptor does not know the C++ type at
    // the call.
    EXPECT_TRUE(nt->hasValue(nv.data()));
    // Casting to the inner type unwraps the nullable.
    EXPECT_EQ(nv.cast(rtti::stringType()).asString(), "x");
    // Reads the field in place at its address inside t, with no copy of the nullable in between.
    EXPECT_EQ(nt->value(note->address(&t)).asString(), "x");

    const ColumnAttr* col = note->attribute<ColumnAttr>();
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(col->Name, "NOTE");
    EXPECT_EQ(col->Flags, 2);
    EXPECT_EQ(col->Size, 100);
    // The same arguments read generically through the attribute's class.
    auto* attrObj = const_cast<ColumnAttr*>(col);
    // getValue takes a non-const object, hence the cast above. Nothing is written through it.
    EXPECT_EQ(col->ClassType()->findField("Size")->getValue(attrObj).asInteger(), 100);

    // List field: item class and access through the list's class.
    const rtti::Field* items = c->findField("FItems");
    EXPECT_EQ(items->attribute<ListAttr>()->MappedBy, "FOwner");
    // A missing attribute gives null, so callers have to test the result before reading from it.
    EXPECT_EQ(items->attribute<ColumnAttr>(), nullptr);
    TObject* list = items->getValue(&t).asObject();
    // From here on the list is known just as a TObject. Its own class supplies the functions to
    // add, count and fetch items without naming TList<TRtBase>.
    const rtti::ListInfo* li = list->ClassType()->listInfo();
    ASSERT_NE(li, nullptr);
    // Both stand on the stack, so neither the list nor the lazy link may take them over as owner.
    TRtBase b1, b2;
    li->add(list, &b1);
    li->add(list, &b2);
    EXPECT_EQ(li->count(list), 2);
    EXPECT_EQ(li->item(list, 1), &b2);
    TRtNodeA wrong;
    // The typed list would not compile with a TRtNodeA. The generic way has to make that check at
    // run time.
    EXPECT_THROW(li->add(list, &wrong), EInvalidCast);
    EXPECT_THROW(t.FItems->Items(5), EArgumentOutOfRangeException);

    // Lazy link: the attribute of a derived attribute class counts for its
    // ancestor; the loader runs on first read only.
    const rtti::Field* owner = c->findField("FOwner");
    EXPECT_EQ(owner->attribute<ColumnAttr>()->Name, "OWNER_ID");
    EXPECT_EQ(owner->attributesOfKind(ColumnAttr::StaticClass()).size(), 1u);
    EXPECT_TRUE(owner->attributesOfKind(ListAttr::StaticClass()).empty());
    const rtti::LazyType* lt = owner->type()->asLazy();
    ASSERT_NE(lt, nullptr);
    // Counts its calls, which is how the test can tell a cached object from one loaded again.
    struct Loader : ProxyLoader {
        TObject* obj; int calls = 0;
        explicit Loader(TObject* o) : obj(o) {}
        TObject* load() override { ++calls; return obj; }
    };
    // Shared, so the test keeps its own hold on the loader and can read the count after the link
    // has used it.
    auto loader = std::make_shared<Loader>(&b1);
    lt->setLoader(owner->address(&t), loader);
    // Giving the link a loader does not run it.
    EXPECT_FALSE(t.FOwner.isLoaded());
    EXPECT_EQ(lt->object(owner->address(&t)), &b1);
    EXPECT_EQ(t.FOwner.get(), &b1);
    // The read through the descriptor loaded the object, and the read through the C++ link found
    // it already there: two reads, one load.
    EXPECT_EQ(loader->calls, 1);
    lt->setObject(owner->address(&t), &b2);
    EXPECT_EQ(t.FOwner.peek(), &b2);
    // wrong is not a TRtBase. The descriptor sees plain TObject pointers and must compare with the
    // target class itself.
    EXPECT_THROW(lt->setObject(owner->address(&t), &wrong), EInvalidCast);

    // Class attributes.
    EXPECT_EQ(c->attribute<ColumnAttr>()->Name, "THING");
    // The attribute of TRtThing must not show up on its ancestor.
    EXPECT_TRUE(TRtBase::StaticClass()->attributes().empty());

    // Plain field.
    c->findField("FId")->setValue(&t, Value(9));
    EXPECT_EQ(t.FId, 9);
    EXPECT_EQ(c->findField("FId")->get<int>(&t), 9);
}

TEST(Rtti, RecordsCopyZeroInitialiseAndInvoke)
{
    const rtti::RecordType* rt = TRtPoint::StaticType();
    EXPECT_EQ(namesOf(rt->declaredFields()), (std::vector<QString>{"X", "Y", "Tag"}));
    EXPECT_EQ(namesOf(rt->declaredMethods()), (std::vector<QString>{"Sum", "Offset", "Twice"}));

    // Returns raw storage that belongs to the caller, who has to hand it back to destroy of the
    // same descriptor. That call also runs the destructor of the string in Tag.
    void* data = rt->create();
    auto* p = static_cast<TRtPoint*>(data);
    // TRtPoint itself does not initialise X and Y, so the zeros come from create().
    EXPECT_EQ(p->X, 0);
    EXPECT_EQ(p->Y, 0);
    p->X = 5;
    p->Tag = "t";
    TRtPoint copy{};
    rt->copy(&copy, data);
    EXPECT_EQ(copy.X, 5);
    EXPECT_EQ(copy.Tag, "t");
    // Puts the record back to its initial state in place. The storage stays valid and is still to
    // be destroyed.
    rt->reset(data);
    EXPECT_EQ(p->X, 0);
    EXPECT_TRUE(p->Tag.isEmpty());
    rt->destroy(data);

    // Field access and methods on a record held in a Value: changes stay
    // in the value, copies are independent.
    Value v = Value::defaultOf(rt);
    rt->findField("x")->setRecordValue(v.data(), Value(2));
    rt->findField("Y")->setRecordValue(v.data(), Value(3));
    // Taken before Offset runs, as the witness that the copy does not share storage with v.
    Value saved = v;
    std::vector<Value> none;
    EXPECT_EQ(rt->findMethod("Sum")->invoke(v, none).asInteger(), 5);
    std::vector<Value> d{Value(10)};
    rt->findMethod("Offset")->invoke(v, d);
    // Offset added 10 to the 2 inside v itself, giving 12, while the copy still has 2.
    EXPECT_EQ(rt->findField("X")->getRecordValue(v.data()).asInteger(), 12);
    EXPECT_EQ(saved.as<TRtPoint>().X, 2);
    EXPECT_TRUE(rt->findMethod("Twice")->isStatic());
    std::vector<Value> a{Value(21)};
    // A static method has no record to work on, so null is accepted in its place.
    EXPECT_EQ(rt->findMethod("Twice")->invokeRecord(nullptr, a).asInteger(), 42);
    Value notARecord(1);
    EXPECT_THROW(rt->findMethod("Sum")->invoke(notARecord, none), EInvalidCast);
}

TEST(Rtti, FactoryAndConstructors)
{
    const rtti::ClassType* c = TRtThing::StaticClass();
    ASSERT_TRUE(c->hasFactory());
    // The new object belongs to the caller, so it goes straight into an owner.
    std::unique_ptr<TObject> made(c->create());
    EXPECT_EQ(made->ClassType(), c);

    // Own constructor with parameters, invoked on the class.
    std::vector<Value> args{Value("made"), Value(3)};
    Value r = c->findMethod("Create")->invokeClass(c, args);
    // Takes charge of the object before the checks, so it is freed even if the assertion below
    // ends the test early.
    std::unique_ptr<TObject> owned(r.asObject());
    auto* t = r.as<TRtThing*>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Title, "made");
    EXPECT_EQ(t->Count, 3);

    // TObject's Create invoked on a descendant makes that descendant.
    const rtti::Method* objCreate = TObject::StaticClass()->findMethod("Create");
    std::vector<Value> none;
    // The class passed to the call decides what is made, not the class that declares the
    // constructor. The value is typed with the class made as well, not with TObject.
    Value r2 = objCreate->invokeClass(TRtBase::StaticClass(), none);
    EXPECT_EQ(r2.asObject()->ClassType(), TRtBase::StaticClass());
    EXPECT_EQ(r2.type(), TRtBase::StaticClass());

    // The destructor frees it (the live registry no longer knows it).
    TObject* victim = r2.asObject();
    // After this call victim points to freed memory and serves merely as a key for the lookup
    // below.
    TObject::StaticClass()->findMethod("Destroy")->invoke(victim, none);
    EXPECT_FALSE(rtti::live::contains(victim));

    // A constructor with parameters cannot make another class.
    EXPECT_THROW(c->findMethod("Create")->invokeClass(TRtBase::StaticClass(), args), EInvalidCast);
}

TEST(Rtti, TypeLookupByName)
{
    // Makes the types known by name before the lookups. The order of the arguments matters: the
    // last check of this test expects TRtBase ahead of TRtThing.
    rtti::registerTypes<TRtBase, TRtThing, TRtPoint, TRtColor>();
    EXPECT_EQ(rtti::findType("trtthing"), TRtThing::StaticClass());
    EXPECT_EQ(rtti::findType("RttiTestUnit.TRtThing"), TRtThing::StaticClass());
    EXPECT_EQ(rtti::findType("rttitestunit.trtthing"), TRtThing::StaticClass());
    // A unit that does not match is not ignored, even though the bare name would be found.
    EXPECT_EQ(rtti::findType("OtherUnit.TRtThing"), nullptr);
    EXPECT_EQ(rtti::findType("System.Integer"), rtti::integerType());
    EXPECT_EQ(rtti::findType("TArray<System.Integer>"), rtti::TypeOf<QList<int>>());
    EXPECT_EQ(rtti::findClass("TRtColor"), nullptr);  // not a class
    EXPECT_EQ(rtti::findClass("tobject"), TObject::StaticClass());
    EXPECT_EQ(rtti::findType("TNoSuchType"), nullptr);

    // Registration order is stable: a type first used later comes later,
    // and earlier entries keep their places.
    std::vector<const rtti::TypeInfo*> before = rtti::types();
    // This type must not be used anywhere earlier in the program. Otherwise it would already be in
    // the list, and the size would not grow by one.
    const rtti::TypeInfo* fresh = rtti::TypeOf<std::vector<TRtColor>>();
    std::vector<const rtti::TypeInfo*> after = rtti::types();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(after.back(), fresh);
    EXPECT_LT(std::find(after.begin(), after.end(), TRtBase::StaticClass()),
              std::find(after.begin(), after.end(), TRtThing::StaticClass()));
}

TEST(Rtti, ValueCasts)
{
    struct Case { Value in; const rtti::TypeInfo* to; bool ok; };
    TRtThing thing;
    TRtNodeA node;
    // Widening works and loss does not: 5 becomes a double, but 2.5 does not become an integer,
    // nor does a text that looks like a number. An empty value turns into the default of the
    // target. An object is judged by its real class, so the TRtThing passes as a TRtBase and the
    // TRtNodeA does not.
    const Case cases[] = {
        {Value(5), rtti::doubleType(), true},
        {Value(int64_t(1) << 40), rtti::int64Type(), true},
        {Value(2.5), rtti::integerType(), false},
        {Value("12"), rtti::integerType(), false},
        {Value(QChar('x')), rtti::stringType(), true},
        {Value(), rtti::TypeOf<TRtPoint>(), true},
        {Value(&thing), TRtBase::StaticClass(), true},
        {Value(&node), TRtBase::StaticClass(), false},
        {Value(TRtThing::StaticClass()), rtti::classRefType(), true},
        {Value(7), rtti::TypeOf<Nullable<int>>(), true},
        {Value(1), rtti::TypeOf<TRtColor>(), true},
        {Value(2), rtti::booleanType(), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The index identifies the failing entry in the output.
        SCOPED_TRACE(i);
        Value out;
        EXPECT_EQ(cases[i].in.tryCast(cases[i].to, out), cases[i].ok);
        if (cases[i].ok) {
            // A successful cast must take on the target's type, not keep the source's: the
            // TRtThing comes out typed as TRtBase.
            EXPECT_EQ(out.type(), cases[i].to);
        }
    }
    // Any ordinal other than 0 would count as true, and the cast stores it as 1, so two true
    // values compare equal.
    EXPECT_EQ(Value(2).cast(rtti::booleanType()).asOrdinal(), 1);
    // Narrowing keeps the low eight bits instead of failing: 300 - 256 = 44.
    EXPECT_EQ(Value(300).cast(rtti::byteType()).asOrdinal(), 44);
    Value n = Value(7).cast(rtti::TypeOf<Nullable<int>>());
    EXPECT_EQ(n.as<Nullable<int>>().value(), 7);
    EXPECT_EQ(n.cast(rtti::integerType()).asInteger(), 7);
    // A null nullable turns into the default of the inner type, not into an error.
    EXPECT_EQ(Value::from(Nullable<int>()).cast(rtti::integerType()).asInteger(), 0);
    EXPECT_THROW(Value("a").asInteger(), EInvalidCast);
    EXPECT_EQ(Value().asString(), "");

    Value opaque = Value::from(TRtOpaque{5});
    EXPECT_EQ(opaque.kind(), rtti::tkVariant);
    Value copy = opaque;
    // Writes straight into the storage of opaque. The copy made before has its own and still holds
    // 5.
    static_cast<TRtOpaque*>(opaque.data())->V = 6;
    EXPECT_EQ(copy.as<TRtOpaque>().V, 5);
    EXPECT_THROW(Value(1).as<TRtOpaque>(), EInvalidCast);
}

TEST(Rtti, ConcurrentFirstUseBuildsEachDescriptorOnce)
{
    // Both classes reach each other; first use from several threads at once
    // must neither deadlock nor hand out a half-built descriptor.
    std::vector<std::thread> threads;
    // One slot for each thread, sized in advance, so the threads write to different elements and
    // need no lock.
    std::vector<const rtti::ClassType*> seen(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] {
            // Half of the threads enter the ring at A and half at B, the pattern that would lock
            // up if each side held its own lock while waiting for the other.
            TClass c = (i % 2) ? TRtCycleA::StaticClass() : TRtCycleB::StaticClass();
            const rtti::Property* p = c->findProperty("Other");
            // A missing property is recorded as null and fails in the checks after the join,
            // instead of crashing inside a thread.
            seen[i] = p ? p->type()->asClass() : nullptr;
        });
    // The slots may be read once the threads that write them have finished.
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(seen[i], (i % 2) ? TRtCycleB::StaticClass() : TRtCycleA::StaticClass());
    EXPECT_EQ(TRtCycleB::StaticClass()->findProperty("Other")->type(), TRtCycleA::StaticClass());
}

namespace rttitest {

// Plain data made in large numbers: listed only once it is a script value.
class TRtDatum : public TObject {
    VORN_CLASS(TRtDatum)
public:
    // The Unlisted tag tells the base class not to enter the object in the live registry, which
    // spares that cost for data made in bulk.
    TRtDatum() : TObject(Unlisted{}) {}
    int value = 0;
};
VORN_CLASS_IMPL(TRtDatum, TObject)

} // namespace rttitest

TEST(Rtti, UnlistedObjectsEnterTheRegistryWhenTheyBecomeScriptValues)
{
    using rttitest::TRtDatum;
    // The registry is shared by the whole process, so the test compares with the count at its
    // start instead of expecting fixed numbers.
    const size_t before = rtti::live::count();
    // The next serial to be given out, and thus a lower bound for the objects made below.
    const uint64_t from = rtti::live::nextSerial();
    std::vector<std::unique_ptr<TRtDatum>> data;
    for (int i = 0; i < 1000; ++i)
        data.push_back(std::make_unique<TRtDatum>());
    EXPECT_EQ(rtti::live::count(), before);
    TRtDatum* d = data[500].get();
    EXPECT_FALSE(rtti::live::contains(d));

    // Its address as a script carries it: found from then on, with the
    // serial it was made with (so "made during this call" still holds).
    const int64_t address = d->address();
    EXPECT_EQ(rtti::live::find(address), d);
    EXPECT_GE(rtti::live::serial(d), from);
    EXPECT_LT(rtti::live::serial(d), rtti::live::nextSerial());
    // Asking again returns the same value and adds no second entry, which the count right after
    // confirms.
    EXPECT_EQ(d->address(), address);
    EXPECT_EQ(rtti::live::count(), before + 1);

    // A copy is listed as its original was; freeing takes it out again.
    auto copy = std::make_unique<TRtDatum>(*d);
    EXPECT_TRUE(rtti::live::contains(copy.get()));
    TRtDatum plainCopy(*data[0]);
    // Copying an object that was not listed leaves the copy unlisted too.
    EXPECT_FALSE(rtti::live::contains(&plainCopy));
    copy.reset();
    data[500].reset();
    EXPECT_EQ(rtti::live::find(address), nullptr);
    // Both listed objects, data[500] and its copy, are gone, so the count is back where it began.
    // The other data never entered it. The check has to come before plain is made, as that one is
    // listed at once.
    EXPECT_EQ(rtti::live::count(), before);
    // Objects of other classes are listed when they are made.
    TObject plain;
    EXPECT_TRUE(rtti::live::contains(&plain));
}

// The value a script keeps of an object names that object only: once it
// is freed, an object made later at the same address is not found through
// it, and its own value differs.
TEST(Rtti, AFreedObjectsValueNeverNamesAnObjectMadeLaterAtItsAddress)
{
    int reused = 0;
    for (int i = 0; i < 100; ++i) {
        auto* first = new TObject;
        // Kept for comparing places, not for access: it dangles after the delete.
        const TObject* place = first;
        // Has to be asked for while the object lives. It is the value a script would still hold
        // afterwards.
        const int64_t stale = first->address();
        delete first;
        auto* second = new TObject;
        reused += second == place;
        // Holds even when second stands exactly where first stood. The value therefore has to
        // carry more than the place in memory, and the registry must not match on the place alone.
        EXPECT_EQ(rtti::live::find(stale), nullptr);
        EXPECT_NE(second->address(), stale);
        EXPECT_EQ(rtti::live::find(second->address()), second);
        delete second;
    }
    // The heap gives the freed place to the next object of its size (were
    // it never to, the checks above would prove nothing); the address
    // sanitizer's heap holds freed places back.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_GT(reused, 0);
#endif
}
