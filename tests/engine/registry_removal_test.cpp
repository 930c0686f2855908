// Taking classes and routines out of a scripter's vocabulary while code
// compiled before still binds to the right entries.
#include "pascal_fixture.h"
#include "host_classes.h"

#include "engine/host/registry.h"

namespace {

// PascalHost is a base class, so its scripter already exists when the initialiser of classes asks
// it for the registry. The class entries are held as plain pointers, which lets the tests check
// identity as well as name.
struct Removal : PascalHost, ::testing::Test {
    ShapeHost host;
    TTestShape shape;
    TatClasses& classes = *scripter.Classes();
    TatClass* other = nullptr;
    TatClass* shapeEntry = nullptr;

    Removal()
    {
        // TTestOther comes first, so removing it would move TTestShape if
        // positions were not kept.
        other = scripter.DefineClass(TTestOther::StaticClass());
        // Twice doubles its argument, so 21 must print 42. The trailing true is what lets scripts
        // call it on the class name, without an object.
        other->DefineMethod(QStringLiteral("Twice"), 1, tkInteger, nullptr,
                            TMachineProc{[](void*, TatVirtualMachine& m) {
                                             m.ReturnOutputArg(Variant(2 * m.GetInputArgAsInteger(0)));
                                         },
                                         &host},
                            true);
        shapeEntry = scripter.DefineClass(TTestShape::StaticClass());
        shapeEntry->DefineProp(QStringLiteral("X"), tkInteger, MachineMethod<&ShapeHost::GetX>(&host),
                               MachineMethod<&ShapeHost::SetX>(&host));
        // Of the two arguments the last may be left out, which the call Shape.Move(3) relies on.
        shapeEntry->DefineMethod(QStringLiteral("Move"), 2, tkInteger, nullptr,
                                 MachineMethod<&ShapeHost::Move>(&host), false, 1);
        scripter.AddObject(QStringLiteral("Shape"), &shape);
    }
    // Runs what was compiled last without compiling again, so a test can change the registry
    // between the two steps and see how the old code reacts.
    QString executeError()
    {
        return errorText([&] { scripter.Execute(); });
    }
};

TEST_F(Removal, ARemovedClassIsUnknownWhileTheOtherEntriesKeepTheirPlaces)
{
    const int count = classes.Count();
    const int otherIndex = other->Index();
    const int shapeIndex = shapeEntry->Index();
    classes.Remove(other);
    // The slot of a removed class stays in the list as a blank entry. Were it erased, every later
    // index would drop by one and code carrying such an index would look in the wrong place.
    EXPECT_EQ(classes.Count(), count);
    EXPECT_EQ(classes.ClassByName(u"TTestOther"), nullptr);
    EXPECT_EQ(classes.IndexOf(u"TTestOther"), -1);
    EXPECT_TRUE(classes.Items(otherIndex)->IsRemoved());
    EXPECT_EQ(classes.Items(otherIndex)->Methods()->Count(), 0);
    EXPECT_EQ(classes.ClassByName(u""), nullptr);
    EXPECT_EQ(shapeEntry->Index(), shapeIndex);
    EXPECT_EQ(classes.ClassByName(u"TTestShape"), shapeEntry);
    EXPECT_TRUE(compileError(QStringLiteral("begin\n  WriteLn(TTestOther.Twice(2));\nend."))
                    .contains(QStringLiteral("'TTestOther'")));

    // Nothing, blank entries and entries of another registry are ignored.
    TatCustomScripter another;
    // Same class and same name, but owned by another scripter: removal has to go by the entry
    // itself, not by what it is called.
    TatClass* foreign = another.DefineClass(TTestOther::StaticClass());
    classes.Remove(nullptr);
    classes.Remove(classes.Items(otherIndex));
    classes.Remove(foreign);
    EXPECT_EQ(classes.Count(), count);
    EXPECT_EQ(another.ClassByName(QStringLiteral("TTestOther")), foreign);

    // Registering the class again gives a new entry at the end.
    TatClass* again = scripter.DefineClass(TTestOther::StaticClass());
    // count was taken before the removal, so an index equal to it means the blank slot was not
    // filled again.
    EXPECT_EQ(again->Index(), count);
    EXPECT_EQ(classes.ClassByName(u"TTestOther"), again);
}

TEST_F(Removal, CodeCompiledBeforeARemovalBindsToTheSameEntries)
{
    // X starts at 4 and Move(3) brings it to 7, so 7 is printed twice and is also left in the host
    // object.
    compile(QStringLiteral("begin\n  Shape.X := 4;\n  WriteLn(Shape.Move(3));\n  WriteLn(Shape.X);\nend."));
    // Guards the premise: the code is compiled but not yet bound, so the removal falls between the
    // two steps.
    ASSERT_FALSE(script()->SolvedAddressing());
    classes.Remove(other);
    scripter.Execute();
    EXPECT_EQ(output, QStringLiteral("7\n7\n"));
    EXPECT_EQ(shape.X, 7);
}

TEST_F(Removal, CodeBoundToARemovedClassKeepsRunning)
{
    // The first run binds the call to Twice; the second, after the removal, uses that binding and
    // looks up no class by name.
    EXPECT_EQ(run(QStringLiteral("begin\n  WriteLn(TTestOther.Twice(21));\nend.")), QStringLiteral("42\n"));
    classes.Remove(other);
    output.clear();
    scripter.Execute();
    EXPECT_EQ(output, QStringLiteral("42\n"));
}

TEST_F(Removal, CodeBoundAfterItsClassWasRemovedFindsNoClass)
{
    // Compiled only, unlike the test above. The name was known to the compiler, so the failure can
    // show up only when Execute binds the call.
    compile(QStringLiteral("begin\n  WriteLn(TTestOther.Twice(21));\nend."));
    classes.Remove(other);
    EXPECT_TRUE(executeError().contains(QStringLiteral("Class \"TTestOther\" not registered"))) << executeError().toStdString();
    EXPECT_TRUE(output.isEmpty());
}

TEST_F(Removal, CachedValueClassesOfARemovedClassAreLookedUpAgain)
{
    TatProperty* owner = shapeEntry->DefineProp(QStringLiteral("Partner"), tkClass, MachineMethod<&ShapeHost::GetX>(&host),
                                                TMachineProc{}, TTestOther::StaticClass());
    TatClass* cached = nullptr;
    owner->UpdateObjectInfo(cached);
    ASSERT_EQ(cached, other);
    classes.Remove(other);
    // The property had kept the entry it found. The removal has to clear that pointer too, or the
    // property would go on answering with a removed class.
    EXPECT_EQ(owner->VirtualClass(), nullptr);
    // The next use loads the class anew, as for a class never registered.
    owner->UpdateObjectInfo(cached);
    ASSERT_NE(cached, nullptr);
    // cached still held the removed entry when it was passed in, so the call must replace a
    // non-null pointer, not just fill an empty one.
    EXPECT_NE(cached, other);
    EXPECT_EQ(classes.ClassByName(u"TTestOther"), cached);
}

TEST_F(Removal, ARemovedRoutineIsGoneWhileCodeBoundBeforeKeepsRunning)
{
    TatMethod* first = scripter.DefineMethod(
        QStringLiteral("First"), 0, tkInteger, nullptr,
        TMachineProc{[](void*, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(1)); }, &host});
    scripter.DefineMethod(QStringLiteral("Second"), 0, tkInteger, nullptr,
                          TMachineProc{[](void*, TatVirtualMachine& m) { m.ReturnOutputArg(Variant(2)); }, &host});
    // Routines defined on the scripter live in a class entry as well, and removing one goes
    // through that entry.
    TatClass* globals = first->atClass();
    const int count = globals->Methods()->Count();
    EXPECT_EQ(run(QStringLiteral("begin\n  WriteLn(First);\n  WriteLn(Second);\nend.")), QStringLiteral("1\n2\n"));

    globals->RemoveMethod(first);
    // Unlike a class, a removed method leaves no blank slot: the list gets shorter and Second
    // moves up one place.
    EXPECT_EQ(globals->Methods()->Count(), count - 1);
    EXPECT_EQ(globals->MethodByName(u"First"), nullptr);
    output.clear();
    scripter.Execute();
    EXPECT_EQ(output, QStringLiteral("1\n2\n"));
    EXPECT_TRUE(compileError(QStringLiteral("begin\n  WriteLn(First);\nend.")).contains(QStringLiteral("'First'")));
    // Newly compiled code must find Second at its new place.
    EXPECT_EQ(run(QStringLiteral("begin\n  WriteLn(Second);\nend.")), QStringLiteral("2\n"));

    // A method of another class, or none, is not removed.
    globals->RemoveMethod(nullptr);
    globals->RemoveMethod(other->MethodByName(u"Twice"));
    EXPECT_EQ(globals->Methods()->Count(), count - 1);
    EXPECT_NE(other->MethodByName(u"Twice"), nullptr);
}

} // namespace
