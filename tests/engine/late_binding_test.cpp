/*
 * Checks how the machine reaches members of host objects, both bound to a class at build time and
 * looked up by name at run time. The fixture registers the test classes, assembles one program of
 * small routines and runs these one at a time, passing object references as arguments. Host
 * routines change the objects or note what the machine told them, and the tests compare the
 * results, the objects and the error texts. Classes have to be defined before the program that
 * names them is built, and the hosts must outlive the scripter that calls them.
 */
#include "engine_fixture.h"
#include "engine/values.h"
#include "host_classes.h"

#include <memory>

namespace {

// Routines of the host classes beyond ShapeHost's.
struct ExtraHost {
    // Filled by Names with what the machine reports, so a test can tell a call from a property
    // read that reached the same routine.
    QString method;
    QString property;
    TatClass* currentClass = nullptr;
    // Writes the new value into the argument slot; it reaches the caller's variable because
    // argument 0 is declared as a var argument.
    void IncArg(TatVirtualMachine& m) { m.SetInputArg(0, Variant(int32_t(m.GetInputArgAsInteger(0) + 1))); }
    void Names(TatVirtualMachine& m)
    {
        method = m.CurrentMethodName();
        property = m.CurrentPropertyName();
        currentClass = m.CurrentClass();
        m.ReturnOutputArg(Variant(QStringLiteral("ok")));
    }
};

// Presents itself as an automation object and has no members, so each access to it has to go
// through the installed dispatcher.
struct FakeDispatch : VInterface {
    bool isDispatch() const override { return true; }
};

// Stands in for automation: it notes the name, flags and arguments of the latest request and
// answers 77, a value that no test object holds.
struct RecordingDispatcher : IDispatchCaller {
    QString name;
    int flags = 0;
    int argc = 0;
    Variant first;
    Variant Invoke(VInterface*, const QString& n, int f, std::vector<Variant>& args) override
    {
        name = n;
        flags = f;
        argc = int(args.size());
        // A request without arguments clears the value left by an earlier one.
        first = args.empty() ? Variant() : args[0];
        return Variant(int32_t(77));
    }
};

// An interface value that leads back to an engine object. It does not own the object, which must
// outlive it.
struct Wrapper : VInterface {
    TObject* object;
    explicit Wrapper(TObject* o) : object(o) {}
    TObject* objectReference() override { return object; }
};

// Arguments are addressed backwards from -1, the last one: with args=o,v, -1 is v and -2 is o. A
// call or read pushes the object first and its arguments after it, while a set pushes the value
// first and the object last. "TTestShape.X" is bound to that class; "*.X" is looked up by name on
// the object that arrives. "syntax" marks a member written as a call, and "@21:7" gives the record
// the source position that error texts quote.
const char* const kProgram = R"(
  .globals
  jump main
  .routine BoundGet args=o function
    pushvar -1
    callproc get TTestShape.X 0
    pushoutput 0
    ret
  .routine BoundSet args=o,v
    pushvar -1 @7:3
    pushvar -2
    callproc set TTestShape.X
    ret
  .routine BoundMove args=o,d function
    pushvar -2
    pushvar -1
    callproc call TTestShape.Move 1 syntax
    pushoutput 0
    ret
  .routine LateGet args=o function
    pushvar -1
    callproc get *.X 0
    pushoutput 0
    ret
  .routine LateSet args=o,v
    pushvar -1
    pushvar -2
    callproc set *.X
    ret
  .routine LateMove0 args=o function
    pushvar -1
    callproc call *.Move 0 syntax @21:7
    pushoutput 0
    ret
  .routine LateMove1 args=o function
    pushvar -1
    pushint 5
    callproc call *.Move 1 syntax
    pushoutput 0
    ret
  .routine LateMove3 args=o function
    pushvar -1
    pushint 1
    pushint 2
    pushint 3
    callproc call *.Move 3 syntax
    pushoutput 0
    ret
  .routine LateItem args=o function
    pushvar -1
    pushint 4
    pushint 2
    callproc get *.Items 1 idx=1
    pushoutput 0
    ret
  .routine LateReadMove args=o function
    pushvar -1
    callproc get *.Move 0
    pushoutput 0
    ret
  .routine LateXCalled args=o function
    pushvar -1
    callproc get *.X 0 syntax
    pushoutput 0
    ret
  .routine LateSize args=o function
    pushvar -1
    callproc get *.Size 0
    pushoutput 0
    ret
  .routine SetName args=o
    pushstring 'n'
    pushvar -1
    callproc set *.Name
    ret
  .routine SetMove args=o
    pushint 1
    pushvar -1
    callproc set *.Move
    ret
  .routine Cell args=o function
    pushint 100
    pushint 2
    pushidxvar -1 1
    operadd
    ret
  .routine SetCell args=o
    pushint 9
    pushint 2
    storeidxvar -1 1
    ret
  .routine IsShape args=o function
    pushvar -1
    pushclass TTestShape
    operis
    ret
  .routine Cast args=o function
    pushvar -1
    castclass TTestRect
    ret
  .routine With args=o function
    withobject -1
    callproc get TTestShape.X 0
    pushoutput 0
    ret
  .routine IncVar args=o function locals=n
    storevarinteger 0 41
    pushvar -1
    pushvarbyref 0
    callproc call TTestShape.IncArg 1
    pushvar 0
    ret
  .routine IncConst args=o
    pushvar -1
    pushint 41
    callproc call TTestShape.IncArg 1
    ret
  .routine ClassNames function
    callclassproc call TTestShape.Names 0
    pushoutput 0
    ret
  .routine LateNames args=o function
    pushvar -1
    callproc get *.Names 0
    pushoutput 0
    ret
  main:
  .routine ___MAIN___
    ret
)";

// host and extra are declared before p and so destroyed after it, because the scripter's members
// are defined with their addresses.
struct LateBinding : ::testing::Test {
    ShapeHost host;
    ExtraHost extra;
    AsmProgram p;
    TTestShape shape;
    TTestSquare square;
    TTestOther other;
    TatClass* shapeClass = nullptr;

    LateBinding()
    {
        TatCustomScripter& s = p.scripter;
        shapeClass = s.DefineClass(TTestShape::StaticClass());
        shapeClass->DefineProp(QStringLiteral("X"), tkInteger, MachineMethod<&ShapeHost::GetX>(&host),
                               MachineMethod<&ShapeHost::SetX>(&host));
        // The empty setter makes Name read-only, which the SetName routine relies on for its
        // error.
        shapeClass->DefineProp(QStringLiteral("Name"), tkUString, MachineMethod<&ShapeHost::GetName>(&host), TMachineProc{});
        // Two parameters with a trailing 1 give the range "1 to 2" that the error texts quote.
        shapeClass->DefineMethod(QStringLiteral("Move"), 2, tkInteger, nullptr, MachineMethod<&ShapeHost::Move>(&host),
                                 false, 1);
        // Marking argument 0 as var makes the machine demand a variable there and carry the new
        // value back to it.
        shapeClass->DefineMethod(QStringLiteral("IncArg"), 1, tkNone, nullptr, MachineMethod<&ExtraHost::IncArg>(&extra))
            ->SetVarArgs({0});
        shapeClass->DefineMethod(QStringLiteral("Names"), 0, tkUString, nullptr, MachineMethod<&ExtraHost::Names>(&extra),
                                 true);
        TatProperty* cells = shapeClass->DefineProp(QStringLiteral("Cells"), tkInteger,
                                                    MachineMethod<&ShapeHost::GetCell>(&host),
                                                    MachineMethod<&ShapeHost::SetCell>(&host), nullptr, false, 1);
        // As the default property, Cells answers when a script indexes the object itself, as the
        // Cell and SetCell routines do.
        shapeClass->SetDefaultProperty(cells);
        s.DefineClass(TTestSquare::StaticClass());
        // TTestUnregistered is left out here, because a later test needs its class to be unknown
        // at first.
        s.DefineClass(TTestOther::StaticClass());
        p.build(QString::fromLatin1(kProgram));
        shape.X = 10;
        shape.Cells[2] = 5;
        square.X = 20;
    }

    // A null b means a single argument, passed as it is; two are passed together as an array. A
    // null second argument therefore cannot be tested through this helper.
    Variant run(const char* routine, const Variant& a = Variant::null(), const Variant& b = Variant::null())
    {
        if (b.isNull())
            return p.machine()->ExecuteSubroutine(QString::fromLatin1(routine), a);
        return p.machine()->ExecuteSubroutine(QString::fromLatin1(routine), Variant::arrayOf({a, b}));
    }
    // Gives the error text of a run, or an empty string when it succeeds; the routine's result is
    // dropped.
    QString failure(const char* routine, const Variant& a = Variant::null())
    {
        return errorText([&] { run(routine, a); });
    }
    static Variant ref(TObject* o) { return ObjectToVariant(o); }
};

TEST_F(LateBinding, BoundMembersReadWriteAndCall)
{
    EXPECT_EQ(run("BoundGet", ref(&shape)).toInt32(), 10);
    run("BoundSet", ref(&shape), Variant(int32_t(33)));
    EXPECT_EQ(shape.X, 33);
    EXPECT_EQ(run("BoundMove", ref(&shape), Variant(int32_t(2))).toInt32(), 35);
    // A descendant's object fits the member's class.
    EXPECT_EQ(run("BoundGet", ref(&square)).toInt32(), 20);
    // With reads X after the set to 33 and the move by 2, so it sees 35 and not the fixture's 10.
    EXPECT_EQ(run("With", ref(&shape)).toInt32(), 35);
}

TEST_F(LateBinding, LateBoundMembersFoundByNameOnTheObject)
{
    EXPECT_EQ(run("LateGet", ref(&square)).toInt32(), 20);
    // The same call site with an object whose class lacks the member.
    EXPECT_TRUE(failure("LateGet", ref(&other)).contains(QStringLiteral("Unknown property or method: 'X'")));
    run("LateSet", ref(&shape), Variant(int32_t(8)));
    EXPECT_EQ(shape.X, 8);
    // X is 8 from the set before, and the routine pushes 5: 8 + 5 = 13.
    EXPECT_EQ(run("LateMove1", ref(&shape)).toInt32(), 13);
    // A method reached by a property read gets its arguments checked too.
    EXPECT_EQ(run("LateNames", ref(&shape)).toString(), QStringLiteral("ok"));
    // The routine was reached by a read, so the machine reports its name as the property and
    // leaves the method name empty.
    EXPECT_EQ(extra.property, QStringLiteral("Names"));
    EXPECT_TRUE(extra.method.isEmpty());
}

TEST_F(LateBinding, ErrorTextsOfLateBoundAccess)
{
    // LateMove0's call record carries @21:7, so the whole text can be compared here. The other
    // routines give no position for the failing record, and their checks stop before it.
    const QString suffix = QStringLiteral(".\r\nSource position: 21,7");
    EXPECT_EQ(failure("LateMove0", ref(&shape)),
              QStringLiteral("RUNTIME ERROR\r\nNot enough actual parameters for method 'Move'. Expected 1 to 2 parameters")
                  + suffix + QStringLiteral("\r\nPosition: 21, 7"));
    EXPECT_TRUE(failure("LateMove3", ref(&shape))
                    .startsWith(QStringLiteral("RUNTIME ERROR\r\nToo many parameters for method 'Move'. Expected 2 parameters.\r\nSource position: ")));
    EXPECT_TRUE(failure("LateXCalled", ref(&shape))
                    .startsWith(QStringLiteral("RUNTIME ERROR\r\nProperty 'X' cannot be called as a method.\r\n")));
    EXPECT_TRUE(failure("LateMove1", Variant(QStringLiteral("abc")))
                    .startsWith(QStringLiteral("RUNTIME ERROR\r\nObject or Record required to access method: 'Move'.\r\n")));
    // 12345 is a number that refers to no live object, so the access is refused before X is looked
    // up.
    EXPECT_TRUE(failure("LateGet", Variant(int32_t(12345)))
                    .startsWith(QStringLiteral("RUNTIME ERROR\r\nObject or Record required to access property: 'X'.\r\n")));
    EXPECT_TRUE(failure("LateSize", ref(&shape)).contains(QStringLiteral("Unknown property or method: 'Size'")));
    // A method reached by a read sees only the arguments the read brought.
    EXPECT_TRUE(failure("LateReadMove", ref(&shape))
                    .contains(QStringLiteral("Not enough actual parameters for method 'Move'. Expected 1 to 2 parameters")));
    EXPECT_TRUE(failure("SetName", ref(&shape)).contains(QStringLiteral("Property 'Name' cannot be written")));
    EXPECT_TRUE(failure("SetMove", ref(&shape)).contains(QStringLiteral("Assign to method 'Move' is not allowed")));
}

TEST_F(LateBinding, VarArgumentsWriteBackOnlyToVariables)
{
    // The local variable goes in by reference as 41 and is pushed again after the call, so 42
    // proves the write-back. IncConst pushes the bare literal, which has no variable to write to.
    EXPECT_EQ(run("IncVar", ref(&shape)).toInt32(), 42);
    EXPECT_TRUE(failure("IncConst", ref(&shape))
                    .startsWith(QStringLiteral("RUNTIME ERROR\r\nMethod expects argument 0 as variable reference\r\nPosition: ")));
}

TEST_F(LateBinding, ObjectReferencesAreCheckedAgainstTheLiveObjects)
{
    // A live object of another class on a member bound to TTestShape.
    EXPECT_TRUE(failure("BoundGet", ref(&other)).contains(QStringLiteral("Object is not of expected class 'TTestShape'")));
    EXPECT_TRUE(failure("With", ref(&other)).contains(QStringLiteral("Object is not of expected class 'TTestShape'")));
    // A value that names no live object: no object at all.
    auto gone = std::make_unique<TTestShape>();
    // The reference is taken while the object lives and kept past its end, so every access below
    // must notice that the object is gone without reading from it.
    const Variant stale = ref(gone.get());
    gone.reset();
    EXPECT_TRUE(failure("BoundGet", stale).contains(QStringLiteral("Object or Record required to access property: 'X'")));
    EXPECT_TRUE(failure("LateGet", stale).contains(QStringLiteral("Object or Record required to access property: 'X'")));
    EXPECT_TRUE(failure("With", stale).contains(QStringLiteral("Object or Record required to access property: 'X'")));
    // A cast and an is-test name the bad reference itself, a member access asks for an object, and
    // indexing finds no array: each kind of access has its own text for the same dead object.
    EXPECT_TRUE(failure("Cast", stale).contains(QStringLiteral("Invalid object reference")));
    EXPECT_TRUE(failure("IsShape", stale).contains(QStringLiteral("Invalid object reference")));
    EXPECT_TRUE(failure("Cell", stale).contains(QStringLiteral("Variable is not an array")));
    // Zero is nil, a case of its own with its own message, not an invalid reference.
    EXPECT_TRUE(failure("Cast", Variant(int32_t(0))).contains(QStringLiteral("Invalid object to type cast (nil).\r\n")));
}

TEST_F(LateBinding, ClassValuesCastsAndIsTests)
{
    EXPECT_TRUE(run("IsShape", ref(&square)).toBool());
    EXPECT_FALSE(run("IsShape", ref(&other)).toBool());
    // An is-test on nil answers False, where a cast of nil fails.
    EXPECT_FALSE(run("IsShape", Variant::fromInt64(0)).toBool());
    // A cast checks the class and passes the same reference on, so the result is still the
    // object's address.
    EXPECT_EQ(run("Cast", ref(&square)).toInt64(), square.address());
    // TTestShape is the base of TTestRect, so a plain shape does not fit the cast, while a square
    // does.
    EXPECT_TRUE(failure("Cast", ref(&shape)).contains(QStringLiteral("Object is not of expected class 'TTestRect'")));
    // A class call sees the class entry and the call syntax.
    EXPECT_EQ(run("ClassNames").toString(), QStringLiteral("ok"));
    EXPECT_EQ(extra.currentClass, shapeClass);
    EXPECT_EQ(extra.method, QStringLiteral("Names"));
}

TEST_F(LateBinding, DefaultPropertyAccessorsGetAProperFrame)
{
    EXPECT_EQ(run("Cell", ref(&shape)).toInt32(), 105);   // the 100 below the index survives the getter
    EXPECT_EQ(host.lastProperty, QStringLiteral("Cells"));
    run("SetCell", ref(&square));
    // SetCell pushes the value 9 and then the index 2. TTestSquare defines no default property of
    // its own, so the store goes through the one inherited from TTestShape.
    EXPECT_EQ(square.Cells[2], 9);
    EXPECT_EQ(run("Cell", ref(&square)).toInt32(), 109);
    EXPECT_TRUE(failure("Cell", ref(&other)).contains(QStringLiteral("Variable is not an array")));
}

TEST_F(LateBinding, RegistryChangesReachCachedLookupsAndClassesLoadOnDemand)
{
    // This failing lookup comes first on purpose: a remembered miss for Size must not hide the
    // property defined on the next line. Size uses GetX, so it then reads the 10 in X.
    EXPECT_TRUE(failure("LateSize", ref(&shape)).contains(QStringLiteral("Unknown property or method: 'Size'")));
    shapeClass->DefineProp(QStringLiteral("Size"), tkInteger, MachineMethod<&ShapeHost::GetX>(&host), TMachineProc{});
    EXPECT_EQ(run("LateSize", ref(&shape)).toInt32(), 10);
    // An object of a class nobody registered: its class is registered on first use.
    TTestUnregistered stranger;
    EXPECT_EQ(p.scripter.ClassByName(QStringLiteral("TTestUnregistered")), nullptr);
    EXPECT_TRUE(failure("LateGet", ref(&stranger)).contains(QStringLiteral("Unknown property or method: 'X'")));
    // The lookup of X failed, yet it registered the stranger's class on the way.
    EXPECT_NE(p.scripter.ClassByName(QStringLiteral("TTestUnregistered")), nullptr);
}

TEST_F(LateBinding, AutomationAndInterfaceValues)
{
    const Variant dispatch = Variant::fromInterface(new FakeDispatch, true);
    // This check has to run before a dispatcher is installed below.
    EXPECT_TRUE(failure("LateMove1", dispatch)
                    .contains(QStringLiteral("Cannot access 'Move' of an automation object: no automation dispatcher is installed")));
    RecordingDispatcher dispatcher;
    SetDispatchCaller(&dispatcher);
    EXPECT_EQ(run("LateMove1", dispatch).toInt32(), 77);
    EXPECT_EQ(dispatcher.name, QStringLiteral("Move"));
    EXPECT_EQ(dispatcher.flags, IDispatchCaller::DispatchMethodOrGet);
    EXPECT_EQ(dispatcher.argc, 1);
    // A read passes the indexes alone.
    EXPECT_EQ(run("LateItem", dispatch).toInt32(), 77);
    EXPECT_EQ(dispatcher.name, QStringLiteral("Items"));
    EXPECT_EQ(dispatcher.argc, 1);
    // LateItem pushes 4 and then the index 2 with idx=1; only the 2 arrives.
    EXPECT_EQ(dispatcher.first.toInt32(), 2);
    run("LateSet", dispatch, Variant(int32_t(1)));
    EXPECT_EQ(dispatcher.flags, IDispatchCaller::DispatchPropertyPut);
    // The dispatcher is a local object, so it must be taken out before this scope ends.
    SetDispatchCaller(nullptr);
    // An interface implemented by an engine object resolves to the object.
    const Variant wrapped = Variant::fromInterface(new Wrapper(&shape), false);
    EXPECT_EQ(run("LateGet", wrapped).toInt32(), 10);
}

TEST_F(LateBinding, BindingByNameReportsMissingMembers)
{
    // Code whose member reference names an index that no longer fits is
    // bound by name after a load; a missing member is reported by name.
    AsmProgram q;
    TatClass* c = q.scripter.DefineClass(TTestShape::StaticClass());
    c->DefineMethod(QStringLiteral("First"), 0, tkNone, nullptr, MachineMethod<&ShapeHost::Nothing>(&host));
    c->DefineMethod(QStringLiteral("Second"), 0, tkNone, nullptr, MachineMethod<&ShapeHost::Nothing>(&host));
    q.build(QStringLiteral(".globals\n jump main\nmain:\n.routine ___MAIN___\n pushint 0\n callproc call TTestShape.Second 0\n ret\n"));
    TSimplifiedCode* call = q.script->FirstInstruction();
    while (call->OpCode != inCallProc)
        call = call->Next;
    // Only the name is changed; the index from the build still fits Second, so solving the
    // addresses must succeed although no member is called Third.
    call->SetString(QStringLiteral("Third"));
    // By index (as compiled) the record binds; by name it does not.
    q.script->SolveAbsoluteAddressing();
    AsmProgram r;
    TatClass* c2 = r.scripter.DefineClass(TTestShape::StaticClass());
    c2->DefineMethod(QStringLiteral("Only"), 0, tkNone, nullptr, MachineMethod<&ShapeHost::Nothing>(&host));
    r.build(QStringLiteral(".globals\n jump main\nmain:\n.routine ___MAIN___\n pushint 0\n castclass TTestShape\n ret\n"));
    TSimplifiedCode* cast = r.script->FirstInstruction();
    while (cast->OpCode != inCastClass)
        cast = cast->Next;
    // No class has the index 999, so binding falls back to the name, and that is not registered
    // either.
    cast->vInteger = 999;
    cast->SetString(QStringLiteral("TNoSuchClass"));
    EXPECT_EQ(errorText([&] { r.run(); }),
              QStringLiteral("RUNTIME ERROR\r\nError in loaded compiled code: Class \"TNoSuchClass\" not registered\r\nPosition: 0, 0"));
    // A failed binding must not leave the script marked as solved, or a later run would use
    // records that were never bound.
    EXPECT_FALSE(r.script->SolvedAddressing());
}

} // namespace
