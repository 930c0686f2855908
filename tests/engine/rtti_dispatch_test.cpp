// Calls from assembled scripts into host classes defined from run-time type
// information: the generic invoker (overloads, var and out arguments,
// default arguments, conversions), property, indexed-property and field
// accessors, record wrappers, freeing rules and error texts.
#include "engine_fixture.h"
#include "engine/host/objects.h"
#include "engine/host/rtti_dispatch.h"
#include "rtti_host_classes.h"

using namespace rttihost;

namespace {

struct RttiScripts : ::testing::Test {
    AsmProgram p;
    TRcBox host{QStringLiteral("host"), 3};

    RttiScripts()
    {
        // TObject's own members (Free, Destroy, ClassName) for the classes below.
        p.scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
        p.scripter.DefineClassByRTTI(TRcBox::StaticClass());
        p.scripter.DefineClassByRTTI(TRcFixedBox::StaticClass());
    }
    // Runs body as the function F(a, b, c) with the locals x and y: a is
    // slot -3, b -2, c -1, x 0, y 1.
    Variant run(const QString& body, const Variant& a = Variant::null(), const Variant& b = Variant::null(),
                const Variant& c = Variant::null())
    {
        p.script->Clear();
        p.build(functionProgram(body, QStringLiteral("a,b,c"), QStringLiteral("x,y")));
        return p.machine()->ExecuteSubroutine(QStringLiteral("F"), Variant::arrayOf({a, b, c}));
    }
    QString failure(const QString& body, const Variant& a = Variant::null(), const Variant& b = Variant::null())
    {
        try {
            run(body, a, b);
        } catch (const EatScripterRuntime& e) {
            return e.OriginalMessage();
        }
        return QString();
    }
    static Variant ref(TObject* o) { return ObjectToVariant(o); }
    // Reads member of the object in a (late-bound).
    Variant get(TObject* o, const char* member)
    {
        return run(QStringLiteral("pushvar -3\n callproc get *.%1 0\n pushoutput 0").arg(QLatin1String(member)), ref(o));
    }
    void set(TObject* o, const char* member, const Variant& v)
    {
        run(QStringLiteral("pushvar -2\n pushvar -3\n callproc set *.%1").arg(QLatin1String(member)), ref(o), v);
    }
};

TEST_F(RttiScripts, PropertiesOfEveryKindReadAndWritten)
{
    struct Case {
        const char* member;
        Variant written;
        Variant read;
    };
    const Case cases[] = {
        {"Width", Variant(int32_t(12)), Variant::fromInt64(12)},
        {"Name", Variant(QStringLiteral("box")), Variant(QStringLiteral("box"))},   // inherited
        {"Ratio", Variant(2.5), Variant(2.5)},
        {"Ratio", Variant::fromInt64(3), Variant(3.0)},                             // an integer into a float
        {"Visible", Variant(true), Variant(true)},
        {"Letter", Variant(QStringLiteral("q")), Variant::fromInt64('q')},          // a character reads as its code
        {"Big", Variant::fromInt64(int64_t(1) << 40), Variant::fromInt64(int64_t(1) << 40)},
        {"Shade", Variant(int32_t(rsDark)), Variant::fromInt64(rsDark)},
        {"Shades", Variant(int32_t(5)), Variant(int32_t(5))},
        {"When", Variant::fromDate(45000.5), Variant::fromDate(45000.5)},
        {"Tag", Variant(QStringLiteral("any")), Variant(QStringLiteral("any"))},   // a Variant as it is
        {"Tag", Variant::null(), Variant::null()},
        {"Name", Variant::fromInt64(5), Variant(QStringLiteral("5"))},             // a number into a text
        {"Width", Variant(QStringLiteral("12")), Variant::fromInt64(12)},           // a text into a number
        {"Big", Variant(QStringLiteral("1099511627776")), Variant::fromInt64(int64_t(1) << 40)},
        {"Ratio", Variant(QStringLiteral("0.25")), Variant(0.25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        set(&host, c.member, c.written);
        const Variant r = get(&host, c.member);
        EXPECT_EQ(r.vt(), c.read.vt());
        EXPECT_TRUE(variantops::equal(r, c.read)) << qPrintable(VariantToDisplayText(r));
    }
    EXPECT_EQ(host.Shades, (TRcShades{rsLight, rsDark}));
    // A set is also written from an array of its members.
    set(&host, "Shades", Variant::arrayOf({Variant(int32_t(rsMedium))}));
    EXPECT_EQ(host.Shades, TRcShades{rsMedium});
    // A dynamic array reads as a variant array and is written from one.
    set(&host, "Values", Variant::arrayOf({Variant(int32_t(4)), Variant(int32_t(5))}));
    EXPECT_EQ(host.Values, (QList<int>{4, 5}));
    const Variant values = get(&host, "Values");
    ASSERT_TRUE(values.isArray());
    EXPECT_EQ(values.highBound(1), 1);
    // Read-only and object properties; a public field.
    EXPECT_EQ(get(&host, "Count").toInt64(), 0);
    set(&host, "Link", ref(&host));
    EXPECT_EQ(host.Link, &host);
    set(&host, "Hits", Variant(int32_t(9)));
    EXPECT_EQ(get(&host, "Hits").toInt64(), 9);
}

TEST_F(RttiScripts, BoundMembersAndTheDefaultIndexedProperty)
{
    run(QStringLiteral("pushint 44\n pushvar -3\n callproc set TRcBox.Width"), ref(&host));
    EXPECT_EQ(host.Width, 44);
    EXPECT_EQ(run(QStringLiteral("pushvar -3\n callproc get TRcShape.Name 0\n pushoutput 0"), ref(&host)).toString(),
              QStringLiteral("host"));
    // Items[2] := 'two' through the default property, then read back.
    run(QStringLiteral("pushstring 'two'\n pushint 2\n storeidxvar -3 1"), ref(&host));
    EXPECT_EQ(host.Item(2), QStringLiteral("two"));
    EXPECT_EQ(run(QStringLiteral("pushint 2\n pushidxvar -3 1"), ref(&host)).toString(), QStringLiteral("two"));
    EXPECT_EQ(run(QStringLiteral("pushvar -3\n pushint 2\n callproc get TRcBox.Items 0 idx=1\n pushoutput 0"), ref(&host))
                  .toString(),
              QStringLiteral("two"));
}

TEST_F(RttiScripts, MethodsOverloadsVarOutAndDefaultArguments)
{
    // Scale(a, var b, c = 10): b doubles; the script's variable receives it.
    EXPECT_EQ(run(QStringLiteral("storevarinteger 0 3\n pushvar -3\n pushint 1\n pushvarbyref 0\n pushint 5\n"
                                 " callproc call *.Scale 3 syntax\n pushoutput 0\n pushvar 0\n operconcat"),
                  ref(&host))
                  .toString(),
              QStringLiteral("126"));
    // The default argument fills in when the call leaves it out.
    EXPECT_EQ(run(QStringLiteral("storevarinteger 0 3\n pushvar -3\n pushint 1\n pushvarbyref 0\n"
                                 " callproc call *.Scale 2 syntax\n pushoutput 0"),
                  ref(&host))
                  .toInt64(),
              1 + 6 + 10);
    // Split(text, out head, var rest).
    EXPECT_EQ(run(QStringLiteral("storevarinteger 1 100\n pushvar -3\n pushstring 'hello'\n pushvarbyref 0\n"
                                 " pushvarbyref 1\n callproc call TRcBox.Split 3 syntax\n pushvar 0\n pushvar 1\n"
                                 " operconcat"),
                  ref(&host))
                  .toString(),
              QStringLiteral("h104"));
    // Overloads are chosen by the number of arguments, the first declared
    // of that count winning (Kind(Integer) before Kind(string)).
    EXPECT_EQ(run(QStringLiteral("pushvar -3\n pushint 6\n pushint 7\n callproc call TRcBox.Pick 2 syntax\n pushoutput 0"),
                  ref(&host))
                  .toInt64(),
              42);
    EXPECT_EQ(run(QStringLiteral("pushvar -3\n pushint 6\n callproc call TRcBox.Pick 1 syntax\n pushoutput 0"), ref(&host))
                  .toInt64(),
              6);
    EXPECT_EQ(run(QStringLiteral("pushvar -3\n pushint 6\n callproc call *.Kind 1 syntax\n pushoutput 0"), ref(&host))
                  .toString(),
              QStringLiteral("int"));
    // The text converts to the Integer the first overload takes.
    EXPECT_EQ(run(QStringLiteral("pushvar -3\n pushstring 'x'\n callproc call *.Kind 1 syntax\n pushoutput 0"),
                  ref(&host))
                  .toString(),
              QStringLiteral("int"));
    // Class methods run on the class; parameterless methods read like properties.
    EXPECT_EQ(run(QStringLiteral("pushstring 'you'\n callclassproc call TRcBox.Greeting 1\n pushoutput 0")).toString(),
              QStringLiteral("Hello you"));
    EXPECT_EQ(get(&host, "Describe").toString(), QStringLiteral("Shape host"));
    EXPECT_EQ(get(&host, "ClassName").toString(), QStringLiteral("TRcBox"));
}

TEST_F(RttiScripts, ArgumentConversions)
{
    struct Case {
        QString push;
        const char* method;   // the member reference
        Variant expected;
    };
    const Case cases[] = {
        {QStringLiteral("pushint 2"), "*.Flag", Variant(true)},         // any non-zero value is True
        {QStringLiteral("pushint 0"), "*.Flag", Variant(false)},
        {QStringLiteral("pushint 5"), "*.ShadeMask", Variant::fromInt64(5)},   // a set gets the Integer as its mask
        {QStringLiteral("pushvar -2"), "*.LinkName", Variant(QStringLiteral("host"))},
        {QStringLiteral("pushconst nil"), "*.LinkName", Variant(QStringLiteral("nil"))},
        // What the typed cast does not take converts as routine arguments
        // do: a number into a text, a text or a fraction into a number.
        {QStringLiteral("pushint 5"), "*.Greeting", Variant(QStringLiteral("Hello 5"))},
        {QStringLiteral("pushdouble 2.5"), "*.Greeting", Variant(QStringLiteral("Hello 2.5"))},
        {QStringLiteral("pushstring '7'"), "TRcBox.Pick", Variant::fromInt64(7)},
        {QStringLiteral("pushdouble 2.5"), "TRcBox.Pick", Variant::fromInt64(2)},   // rounded half to even
        {QStringLiteral("pushstring '7'"), "*.Kind", Variant(QStringLiteral("int"))},   // the first overload
        {QStringLiteral("pushstring 'x'"), "TRcBox.Pick", Variant::fromInt64(0)},   // lenient: no number is 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const Variant r = run(QStringLiteral("pushvar -3\n %1\n callproc call %2 1 syntax\n pushoutput 0")
                                  .arg(c.push, QLatin1String(c.method)),
                              ref(&host), ref(&host));
        EXPECT_TRUE(variantops::equal(r, c.expected)) << qPrintable(VariantToDisplayText(r));
    }
    // An object parameter takes only a live object of its class.
    TRcLeaf leaf;
    EXPECT_TRUE(failure(QStringLiteral("pushvar -3\n pushvar -2\n callproc call *.LinkName 1 syntax"), ref(&host), ref(&leaf))
                    .startsWith(QStringLiteral("Object is not of expected class 'TRcShape'")));
    std::unique_ptr<TRcBox> gone(new TRcBox);
    const Variant stale = ref(gone.get());
    gone.reset();
    EXPECT_TRUE(failure(QStringLiteral("pushvar -3\n pushvar -2\n callproc call *.LinkName 1 syntax"), ref(&host), stale)
                    .startsWith(QStringLiteral("Invalid object reference")));
}

TEST_F(RttiScripts, ScriptsCreateAndFreeTheirObjectsButNotTheHosts)
{
    const size_t before = rtti::live::count();
    const Variant created =
        run(QStringLiteral("pushstring 'made'\n pushint 8\n callclassproc call TRcBox.Create 2\n pushoutput 0"));
    auto* box = dynamic_cast<TRcBox*>(VariantToObject(created));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Name, QStringLiteral("made"));
    EXPECT_EQ(box->Width, 8);
    run(QStringLiteral("pushvar -3\n callproc call *.Free 0 syntax"), created);
    EXPECT_EQ(rtti::live::count(), before);
    // The parameterless constructor of an ancestor makes an object of the class called.
    const Variant plain = run(QStringLiteral("callclassproc call TRcBox.Create 0\n pushoutput 0"));
    EXPECT_NE(dynamic_cast<TRcBox*>(VariantToObject(plain)), nullptr);
    run(QStringLiteral("pushvar -3\n callproc call *.Destroy 0 syntax"), plain);
    EXPECT_EQ(rtti::live::count(), before);

    // The host's objects stay: a registered global object, any object the host hands over.
    p.scripter.AddObject(QStringLiteral("HostBox"), &host);
    EXPECT_EQ(failure(QStringLiteral("pushvar -3\n callproc call *.Free 0 syntax"), ref(&host)),
              QStringLiteral("Cannot free an object of class 'TRcBox' that the script did not create"));
    EXPECT_EQ(failure(QStringLiteral("pushvar -3\n callproc call *.Destroy 0 syntax"), ref(&host)),
              QStringLiteral("Cannot free an object of class 'TRcBox' that the script did not create"));
    EXPECT_TRUE(rtti::live::contains(&host));
}

TEST_F(RttiScripts, RecordsTravelAsWrappers)
{
    host.Origin = TRcPoint{3, 4, QStringLiteral("o")};
    // Fields of a record property; the record's methods work on the wrapper's copy.
    EXPECT_EQ(run(QStringLiteral("pushvar -3\n callproc get *.Origin 0\n pushoutput 0\n callproc get *.Y 0\n pushoutput 0"),
                  ref(&host))
                  .toInt64(),
              4);
    EXPECT_EQ(run(QStringLiteral("pushvar -3\n callproc get *.Origin 0\n pushoutput 0\n storevar 0\n"
                                 " pushvar 0\n pushint 10\n callproc call *.Offset 1 syntax\n"
                                 " pushvar 0\n callproc call *.Sum 0 syntax\n pushoutput 0"),
                  ref(&host))
                  .toInt64(),
              27);
    EXPECT_EQ(host.Origin.X, 3);   // the host's record is untouched until it is written back
    // Written through a wrapper: read, change a field, assign the property.
    run(QStringLiteral("pushvar -3\n callproc get *.Origin 0\n pushoutput 0\n storevar 0\n"
                       " pushint 30\n pushvar 0\n callproc set *.X\n"
                       " pushvar 0\n pushvar -3\n callproc set *.Origin"),
        ref(&host));
    EXPECT_EQ(host.Origin.X, 30);
    EXPECT_EQ(host.Origin.Tag, QStringLiteral("o"));
    // A function result of record type, a static record method, a new record passed to a method.
    EXPECT_EQ(run(QStringLiteral("pushvar -3\n callproc call *.Corner 0 syntax\n pushoutput 0\n callproc get *.Tag 0\n"
                                 " pushoutput 0"),
                  ref(&host))
                  .toString(),
              QStringLiteral("corner"));
    EXPECT_EQ(run(QStringLiteral("pushvar -3\n callproc get *.Origin 0\n pushoutput 0\n pushint 21\n"
                                 " callproc call *.Twice 1 syntax\n pushoutput 0"),
                  ref(&host))
                  .toInt64(),
              42);
    run(QStringLiteral("callclassproc call TRcPoint.Create 0\n pushoutput 0\n storevar 0\n"
                       " pushint 7\n pushvar 0\n callproc set TRcPoint.Y\n"
                       " pushvar -3\n pushvar 0\n callproc call *.MoveTo 1 syntax"),
        ref(&host));
    EXPECT_EQ(host.Origin.X, 0);
    EXPECT_EQ(host.Origin.Y, 7);
    // A freed wrapper is gone for the script.
    EXPECT_EQ(failure(QStringLiteral("callclassproc call TRcPoint.Create 0\n pushoutput 0\n storevar 0\n"
                                     " pushvar 0\n callproc call *.Free 0 syntax\n"
                                     " pushvar 0\n callproc get *.X 0")),
              QStringLiteral("Object or Record required to access property: 'X'.\r\nSource position: 10,1"));
}

TEST_F(RttiScripts, ReadingARecordPropertyManyTimesLeavesMemoryFlat)
{
    host.Origin = TRcPoint{5, 6, QString()};
    const QString loop = QStringLiteral(
        " storevarinteger 0 0\n"
        "loop:\n"
        " pushvar 0\n pushint 100000\n operless\n jumpiffalse done\n"
        " pushvar -3\n %1\n pushoutput 0\n %2\n pushoutput 0\n storevar 1\n"
        " pushvar 0\n pushint 1\n operadd\n storevar 0\n jump loop\n"
        "done:\n pushvar 1");
    const size_t before = rtti::live::count();
    // Late-bound and bound access alike.
    EXPECT_EQ(run(loop.arg(QStringLiteral("callproc get *.Origin 0"), QStringLiteral("callproc get *.X 0")), ref(&host))
                  .toInt64(),
              5);
    EXPECT_LE(rtti::live::count(), before + 4);
    EXPECT_EQ(run(loop.arg(QStringLiteral("callproc get TRcBox.Origin 0"), QStringLiteral("callproc get TRcPoint.Y 0")),
                  ref(&host))
                  .toInt64(),
              6);
    EXPECT_LE(rtti::live::count(), before + 4);
    p.script->Clear();
    EXPECT_EQ(rtti::live::count(), before);
}

TEST_F(RttiScripts, ErrorTexts)
{
    // No overload takes the number of arguments: an error, not a silent no-op.
    EXPECT_EQ(failure(QStringLiteral("pushvar -3\n pushint 1\n pushint 2\n pushint 3\n callproc call TRcBox.Pick 3 syntax"),
                      ref(&host)),
              QStringLiteral("There is no overloaded version of 'Pick' that can be called with these arguments"));
    // A descendant redeclares the default property without a writer.
    TRcFixedBox fixed;
    EXPECT_EQ(run(QStringLiteral("pushint 4\n pushidxvar -3 1"), ref(&fixed)).toString(), QStringLiteral("fixed 4"));
    EXPECT_EQ(failure(QStringLiteral("pushstring 'v'\n pushvar -3\n pushint 4\n callproc set TRcBox.Items idx=1"),
                      ref(&fixed)),
              QStringLiteral("Could not find getter or setter for indexed property."));
    // A record method reached with an object that is no record wrapper.
    p.scripter.DefineRecordByRTTI(rtti::TypeOf<TRcPoint>());
    EXPECT_EQ(failure(QStringLiteral("pushvar -3\n callproc call TRcPoint.Sum 0 syntax"), ref(&host)),
              QStringLiteral("Cannot execute record method. No type info available."));
}

} // namespace
