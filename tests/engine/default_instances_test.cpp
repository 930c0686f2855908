// Default instances, the class of a member's value with on-demand class
// loading, implicit class references and the generic class.
#include "pascal_fixture.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"

namespace {

// Empty host classes. The tests tell them apart by registered name and instance address, so none
// needs members of its own.
class TDefLibA : public TObject {
    VORN_CLASS(TDefLibA)
};
class TDefLibB : public TObject {
    VORN_CLASS(TDefLibB)
};
class TDefValue : public TObject {
    VORN_CLASS(TDefValue)
};

} // namespace

VORN_CLASS_IMPL(TDefLibA, TObject)
VORN_CLASS_IMPL(TDefLibB, TObject)
VORN_CLASS_IMPL(TDefValue, TObject)

namespace {

// The two routines differ only in the number returned, so a script's output shows which one was
// called: 1 for value, 2 for other.
struct Procs {
    void value(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(1))); }
    void other(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(2))); }
};

TEST(DefaultInstances, LaterInstancesAnswerFirst)
{
    TatScripter scripter;
    Procs procs;
    TDefLibA a;
    TDefLibB b;
    TatObjects* objects = scripter.DefaultInstances();
    // The list may not start empty, so expected positions are counted from this baseline instead
    // of from zero.
    const int before = objects->Count();
    // UsesObject hands back the class of the registered instance, which lets the routine be
    // defined on it directly. Both classes get the same method name on purpose, to make the lookup
    // ambiguous.
    scripter.UsesObject(&a)->DefineMethod(QStringLiteral("IfThen"), 0, tkInteger, nullptr,
                                          MachineMethod<&Procs::value>(&procs));
    scripter.UsesObject(&b)->DefineMethod(QStringLiteral("IfThen"), 0, tkInteger, nullptr,
                                          MachineMethod<&Procs::other>(&procs));
    TatMethod* m = nullptr;
    // With a at index before and b at before + 1, a search from the front would return before.
    // Getting before + 1 shows the last registration wins. The lower-case spelling also checks
    // that case is ignored.
    EXPECT_EQ(objects->FindInstanceByMethodName(QStringLiteral("ifthen"), m), before + 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->atClass()->Name(), QStringLiteral("TDefLibB"));
    TatProperty* p = nullptr;
    // IfThen exists only as a method, so the property search must report -1 and leave the out
    // parameter null.
    EXPECT_EQ(objects->FindInstanceByPropertyName(QStringLiteral("IfThen"), p), -1);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(objects->FindInstanceByClassName(QStringLiteral("tdefliba"))->Instance(), &a);
    EXPECT_TRUE(scripter.ClassByName(QStringLiteral("TDefLibB"))->IsDefaultInstance());

    // A script sees the later library's routine.
    PascalHost h;
    // This host has its own scripter, so the instances and their methods are registered again
    // here, in the same order.
    h.scripter.UsesObject(&a)->DefineMethod(QStringLiteral("IfThen"), 0, tkInteger, nullptr,
                                            MachineMethod<&Procs::value>(&procs));
    h.scripter.UsesObject(&b)->DefineMethod(QStringLiteral("IfThen"), 0, tkInteger, nullptr,
                                            MachineMethod<&Procs::other>(&procs));
    EXPECT_EQ(h.run(QStringLiteral("begin WriteLn(IfThen); end.")), QStringLiteral("2\n"));

    // An existing name keeps its instance.
    TDefLibA another;
    // The second Add differs only in the case of the name. It must return the existing entry and
    // leave its instance as &a, not switch it to &another.
    TatObject* first = objects->Add(&a, QStringLiteral("Shared"), QString());
    EXPECT_EQ(objects->Add(&another, QStringLiteral("SHARED"), QString()), first);
    EXPECT_EQ(first->Instance(), &a);

    EXPECT_EQ(errorText([&] { objects->Add(nullptr, QStringLiteral("X"), QString()); }),
              QStringLiteral("Definition ERROR\r\nInvalid duVivero default instance"));
    // This class is never added to the scripter; it only carries a name, which the error message
    // has to quote.
    TatClass unknown(nullptr);
    unknown.SetName(QStringLiteral("TNowhere"));
    EXPECT_EQ(errorText([&] { first->SetatClass(&unknown); }),
              QStringLiteral("Definition ERROR\r\nUndefined default instance class 'TNowhere'"));
    // After the refused assignment the entry reports no class, and it still accepts a class the
    // scripter knows.
    EXPECT_EQ(first->atClass(), nullptr);
    first->SetatClass(scripter.ClassByName(QStringLiteral("TDefLibB")));
    EXPECT_EQ(first->atClass(), scripter.ClassByName(QStringLiteral("TDefLibB")));
}

TEST(DefaultInstances, MemberValuesLoadTheirClassOnce)
{
    TatScripter scripter;
    Procs procs;
    TatClass* holder = scripter.DefineClass(TDefLibA::StaticClass());
    // All members share a getter that would return the integer 1, even those declared tkClass.
    // That does not matter, because the checks below concern the declared type and class, not a
    // value read from the member.
    TatProperty* variantProp =
        holder->DefineProp(QStringLiteral("V"), tkVariant, MachineMethod<&Procs::value>(&procs), TMachineProc{});
    TatProperty* intProp =
        holder->DefineProp(QStringLiteral("I"), tkInteger, MachineMethod<&Procs::value>(&procs), TMachineProc{});
    TatProperty* objectProp = holder->DefineProp(QStringLiteral("O"), tkClass, MachineMethod<&Procs::value>(&procs),
                                                 TMachineProc{}, TDefValue::StaticClass());
    TatMethod* objectMethod = holder->DefineMethod(QStringLiteral("M"), 0, tkClass, TDefValue::StaticClass(),
                                                   MachineMethod<&Procs::value>(&procs));

    // A deliberately bogus non-null pointer, never dereferenced: it shows that UpdateObjectInfo
    // overwrites its argument. A variant gives the generic class, while an integer gives null.
    TatClass* cls = reinterpret_cast<TatClass*>(1);
    variantProp->UpdateObjectInfo(cls);
    EXPECT_EQ(cls, GenericClass());
    intProp->UpdateObjectInfo(cls);
    EXPECT_EQ(cls, nullptr);

    // Declaring O and M with TDefValue has not loaded that class yet; the first resolution has to
    // do it.
    ASSERT_EQ(scripter.ClassByName(QStringLiteral("TDefValue")), nullptr);
    const int implicitBefore = scripter.Classes()->ImplicitClassCount();
    const int count = scripter.Classes()->Count();
    objectProp->UpdateObjectInfo(cls);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Name(), QStringLiteral("TDefValue"));
    // Only growth is required, since loading may register more than one class. The implicit count
    // below must rise by exactly one.
    EXPECT_GT(scripter.Classes()->Count(), count);
    // The reference records which member triggered the load: its name, whether it is a method, and
    // the class that owns it.
    ASSERT_NE(cls->ImplicitClassRef(), nullptr);
    EXPECT_EQ(cls->ImplicitClassRef()->ElementName, QStringLiteral("O"));
    EXPECT_FALSE(cls->ImplicitClassRef()->ElementIsMethod);
    EXPECT_EQ(cls->ImplicitClassRef()->ElementClassName, QStringLiteral("TDefLibA"));
    EXPECT_EQ(cls->ImplicitClassRef()->ClassIndex, cls->Index());
    EXPECT_EQ(scripter.Classes()->ImplicitClassCount(), implicitBefore + 1);
    // The second resolution loads nothing and keeps the reference.
    const int loaded = scripter.Classes()->Count();
    TatClass* again = nullptr;
    // M resolves to the same class. Had it replaced the reference, ElementName would now read M
    // instead of O.
    objectMethod->UpdateObjectInfo(again);
    EXPECT_EQ(again, cls);
    EXPECT_EQ(scripter.Classes()->Count(), loaded);
    EXPECT_EQ(cls->ImplicitClassRef()->ElementName, QStringLiteral("O"));

    // Deferred resolution: the generic class, nothing loaded.
    TatScripter deferred;
    deferred.SetDeferObjectResolution(true);
    TatClass* h2 = deferred.DefineClass(TDefLibA::StaticClass());
    TatProperty* p2 = h2->DefineProp(QStringLiteral("O"), tkClass, MachineMethod<&Procs::value>(&procs),
                                     TMachineProc{}, TDefValue::StaticClass());
    // cls still points at the first scripter's TDefValue, so the comparison below also proves it
    // was overwritten.
    p2->UpdateObjectInfo(cls);
    EXPECT_EQ(cls, GenericClass());
    // Class lists belong to each scripter: TDefValue is loaded in the first one but remains
    // unknown here.
    EXPECT_EQ(deferred.ClassByName(QStringLiteral("TDefValue")), nullptr);
}

TEST(DefaultInstances, ImplicitClassReferencesLoadClassesAgain)
{
    PascalHost h;
    Procs procs;
    TatScript* script = h.script();
    // The element is a property of the script's own internal class, named
    // with another run's address.
    TatProperty* p = script->DefineScriptProperty(QStringLiteral("Value"), tkClass, MachineMethod<&Procs::value>(&procs),
                                                  TMachineProc{}, TDefValue::StaticClass());
    TatClassRefs refs(script);
    // The stored class name carries a number from elsewhere, so an exact name match cannot be
    // relied on to find the element's owner.
    TatClassRef* ref = refs.Add(-1, p->Index(), 12345, false, QStringLiteral("TDefValue"), QStringLiteral("Value"),
                                QStringLiteral("TatInternalObject98765"));
    ASSERT_EQ(h.scripter.ClassByName(QStringLiteral("TDefValue")), nullptr);
    // CheckLoaded is judged by its side effect: TDefValue, absent just before, must now be known
    // to the scripter.
    refs.CheckLoaded(ref);
    EXPECT_NE(h.scripter.ClassByName(QStringLiteral("TDefValue")), nullptr);

    // Objects the script publishes to itself.
    TDefValue published;
    script->AddObject(QStringLiteral("Mine"), &published);
    EXPECT_EQ(h.run(QStringLiteral("var v: Variant;\r\nbegin v := Mine; WriteLn(v = Mine); end.")),
              QStringLiteral("True\n"));
    // Once removed, the name must fail at compile time. Removal also comes before published goes
    // out of scope, which happens ahead of h because locals are destroyed in reverse order.
    script->RemoveObject(QStringLiteral("Mine"));
    EXPECT_TRUE(h.compileError(QStringLiteral("begin WriteLn(Mine); end.")).startsWith(QStringLiteral("Unknown identifier")));

    // No class has this name, so the load must raise an error. Only the start of the message is
    // compared, and the full text is printed if the check fails.
    TatClassRef* broken = refs.Add(-1, 0, 0, true, QStringLiteral("X"), QStringLiteral("Gone"),
                                   QStringLiteral("TNoSuchClass"));
    const QString msg = errorText([&] { refs.CheckLoaded(broken); });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("INTERNAL ERROR\r\nError loading implicit class reference.\r\n")))
        << msg.toStdString();
}

} // namespace
