// Host classes defined from run-time type information, used from Pascal
// scripts compiled by a TatScripter: methods, properties, the default
// indexed property, enumeration constants, records through wrappers,
// freeing rules and error texts.
#include "engine/host/objects.h"
#include "pascal_fixture.h"
#include "rtti_host_classes.h"

using namespace rttihost;

namespace {

// Compiles and runs Pascal text against two host objects that are members of the fixture.
// GoogleTest builds a new fixture for each test, so what one script changes in box or fixed does
// not reach the next test.
struct RttiPascal : ::testing::Test {
    PascalHost h;
    TRcBox box{QStringLiteral("host"), 3};
    TRcFixedBox fixed;

    RttiPascal()
    {
        // TObject's own Free and ClassName, for the classes defined after it.
        h.scripter.DefineClassByRTTI(TObject::StaticClass(), roInclude);
        h.scripter.DefineClassByRTTI(TRcBox::StaticClass());
        // Lets scripts write the members by name, as in Box.Shade := rsDark.
        h.scripter.AddEnumeration(rtti::TypeOf<TRcShade>());
        // The script gets a name for the object but not the right to free it: box and fixed stay
        // with the fixture.
        h.scripter.AddObject(QStringLiteral("Box"), &box);
        h.scripter.AddObject(QStringLiteral("Fixed"), &fixed);
        h.capRecords();
    }
    QString run(const char* text) { return h.run(QString::fromUtf8(text)); }
    // Host routine for scripts, callable only after a test registers it with DefineMethod. It
    // reports the C++ class of the object that arrives as argument 0, or 'nil' if there is none.
    void objectClassName(TatVirtualMachine& m)
    {
        TObject* object = m.GetInputArgAsObject(0);
        m.ReturnOutputArg(Variant(object ? object->ClassName() : QStringLiteral("nil")));
    }
    // The message of the run-time error the script stops with.
    QString runtimeError(const char* text)
    {
        // An empty result means that the script ran to its end, so a comparison with an expected
        // message then fails. Exceptions of other types are not caught here and fail the test
        // themselves.
        try {
            run(text);
        } catch (const EatScripterRuntime& e) {
            return e.OriginalMessage();
        }
        return QString();
    }
};

TEST_F(RttiPascal, MethodsPropertiesAndTheDefaultProperty)
{
    // Scale doubles n in place, so the calls build on each other: n = 3 gives 1 + 6 + 5 = 12, then
    // n = 6 gives 1 + 12 + 10 = 23 with the default C. n is set to 100 before Split, which adds 4.
    // Count is 3 because writing b[2] also creates items 0 and 1.
    EXPECT_EQ(run("var b, n, head;\n"
                  "begin\n"
                  "  WriteLn(Box.Width);\n"
                  "  Box.Width := 10;\n"
                  "  Box.Ratio := 2.5;\n"
                  "  Box.Visible := True;\n"
                  "  Box.Shade := rsDark;\n"
                  "  Box.Shades := 5;\n"
                  "  Box.Name := 'renamed';\n"
                  "  WriteLn(Box.Describe);\n"
                  "  b := TRcBox.Create('made', 4);\n"
                  "  WriteLn(b.Name);\n"
                  "  WriteLn(b.Width * 2);\n"
                  "  n := 3;\n"
                  "  WriteLn(b.Scale(1, n, 5));\n"
                  "  WriteLn(n);\n"
                  "  WriteLn(b.Scale(1, n));\n"
                  "  n := 100;\n"
                  "  b.Split('hello', head, n);\n"
                  "  WriteLn(head);\n"
                  "  WriteLn(n);\n"
                  "  b[2] := 'two';\n"
                  "  WriteLn(b[2]);\n"
                  "  WriteLn(b.Items[2]);\n"
                  "  WriteLn(b.Count);\n"
                  "  WriteLn(TRcBox.Greeting('you'));\n"
                  "  WriteLn(b.ClassName);\n"
                  "  if Box.Shade = rsDark then WriteLn('dark');\n"
                  "  b.Free;\n"
                  "end.\n"),
              QStringLiteral("3\nShape renamed\nmade\n8\n12\n6\n23\nh\n104\ntwo\ntwo\n3\nHello you\nTRcBox\ndark\n"));
    // The assignments must have reached the host's own object, not a copy. Shades was written as
    // the mask 5, which is bits 0 and 2.
    EXPECT_EQ(box.Width, 10);
    EXPECT_EQ(box.Ratio, 2.5);
    EXPECT_TRUE(box.Visible);
    EXPECT_EQ(box.Shade, rsDark);
    EXPECT_EQ(box.Shades, (TRcShades{rsLight, rsDark}));
}

TEST_F(RttiPascal, RecordsReadAndWrittenThroughWrappers)
{
    // Corner derives its point from the width, so c.Y is 2 * 2 = 4.
    box.Width = 2;
    // p is a copy of the record. After the assignment Box.Origin adds up to 5 + 6 = 11, and
    // Offset(10) then changes p alone: p.Sum is 15 + 16 = 31 while Box.Origin.Sum stays 11.
    EXPECT_EQ(run("var p, c;\n"
                  "begin\n"
                  "  p := Box.Origin;\n"
                  "  p.X := 5;\n"
                  "  p.Y := 6;\n"
                  "  Box.Origin := p;\n"
                  "  WriteLn(Box.Origin.X + Box.Origin.Y);\n"
                  "  p.Offset(10);\n"
                  "  WriteLn(p.Sum);\n"
                  "  WriteLn(Box.Origin.Sum);\n"
                  "  c := Box.Corner;\n"
                  "  WriteLn(c.Tag);\n"
                  "  WriteLn(c.Y);\n"
                  "  c := TRcPoint.Create;\n"
                  "  c.Y := 7;\n"
                  "  Box.MoveTo(c);\n"
                  "  c.Free;\n"
                  "end.\n"),
              QStringLiteral("11\n31\n11\ncorner\n4\n"));
    // MoveTo copied the whole record, so the new point's X of 0 replaced the earlier 5, and
    // freeing c afterwards did not disturb Origin.
    EXPECT_EQ(box.Origin.X, 0);
    EXPECT_EQ(box.Origin.Y, 7);
}

// A record value is an object to with, is, as and host routines that take
// objects.
TEST_F(RttiPascal, RecordWrappersAreObjectsToWithIsAsAndObjectArguments)
{
    // Registered before the script that calls it is run. The routine takes one argument, returns a
    // string and is bound to this fixture.
    h.scripter.DefineMethod(QStringLiteral("ObjectClassName"), 1, tkString, nullptr,
                            MachineMethod<&RttiPascal::objectClassName>(this));
    // The type tests look at the record type, so p is a TRcPoint and no TRcBox. A host routine
    // sees the object that carries the record instead, hence TGenericRecordWrapper in the last
    // line.
    EXPECT_EQ(run("var p: TRcPoint;\n  q;\n"
                  "begin\n"
                  "  p := TRcPoint.Create;\n"
                  "  with p do\n"
                  "  begin\n"
                  "    X := 5;\n"
                  "    Y := 6;\n"
                  "  end;\n"
                  "  WriteLn(p.X + p.Y);\n"
                  "  if p is TRcPoint then WriteLn('point');\n"
                  "  if not (p is TRcBox) then WriteLn('no box');\n"
                  "  if not (Box is TRcPoint) then WriteLn('box no point');\n"
                  "  q := p as TRcPoint;\n"
                  "  WriteLn(q.X);\n"
                  "  WriteLn(ObjectClassName(p));\n"
                  "  p.Free;\n"
                  "end.\n"),
              QStringLiteral("11\npoint\nno box\nbox no point\n5\nTGenericRecordWrapper\n"));
    // A failed cast with "as" stops the script with an error; it does not yield nil.
    EXPECT_TRUE(runtimeError("var p, q;\nbegin\n  p := TRcPoint.Create;\n  q := p as TRcBox;\nend.\n")
                    .startsWith(QStringLiteral("Object is not of expected class 'TRcBox'")));
}

TEST_F(RttiPascal, ReadingARecordProperty100000TimesLeavesMemoryFlat)
{
    box.Origin = TRcPoint{2, 3, QString()};
    // Taken after the fixture has made its own objects, so the difference shows only what the run
    // leaves behind.
    const size_t before = rtti::live::count();
    // Each pass reads Origin through a wrapper and adds X = 2, giving 100000 * 2 = 200000.
    EXPECT_EQ(run("var i, s;\n"
                  "begin\n"
                  "  s := 0;\n"
                  "  for i := 1 to 100000 do\n"
                  "    s := s + Box.Origin.X;\n"
                  "  WriteLn(s);\n"
                  "end.\n"),
              QStringLiteral("200000\n"));
    // Allows for a few objects still held after the run. If a wrapper were kept for each read, the
    // count would rise by about 100000.
    EXPECT_LE(rtti::live::count(), before + 4);
}

TEST_F(RttiPascal, FreeingRulesAndErrorTexts)
{
    // Scripts free what they created, never the host's objects.
    EXPECT_EQ(runtimeError("begin\n  Box.Free;\nend.\n"),
              QStringLiteral("Cannot free an object of class 'TRcBox' that the script did not create"));
    // The refused Free must leave the object alive, since box is a member that the fixture
    // destroys itself.
    EXPECT_TRUE(rtti::live::contains(&box));
    // A descendant's read-only default property.
    EXPECT_EQ(run("begin\n  WriteLn(Fixed[4]);\nend.\n"), QStringLiteral("fixed 4\n"));
    // TRcFixedBox redeclares Items without a setter, and the write must not fall back to the one
    // in TRcBox.
    EXPECT_EQ(runtimeError("begin\n  Fixed[1] := 'x';\nend.\n"),
              QStringLiteral("Could not find getter or setter for indexed property."));
    // A record freed by the script is gone for it.
    EXPECT_TRUE(runtimeError("var c;\nbegin\n  c := TRcPoint.Create;\n  c.Free;\n  WriteLn(c.X);\nend.\n")
                    .startsWith(QStringLiteral("Object or Record required to access property: 'X'")));
    // A host error passes to the script as a run-time error (an object is
    // no record).
    EXPECT_TRUE(runtimeError("begin\n  Box.MoveTo(Box);\nend.\n").contains(QStringLiteral("Invalid class typecast")));
    // A text for an Integer parameter converts as routine arguments do.
    EXPECT_EQ(run("begin\n  WriteLn(Box.Kind('x'));\nend.\n"), QStringLiteral("int\n"));
}

} // namespace
