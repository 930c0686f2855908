// Declaration texts and source edits of Basic scripts: argument lists, the
// #FORM line, routine skeletons before the main block and USES entries.
#include "basic_fixture.h"
#include "engine/basic/basic_refactor.h"
#include "engine/host/objects.h"

namespace {

// Checks how Basic declarations are written as text and how a script's source lines are edited.
// The builders work on method and routine descriptions filled in by hand, with no script behind
// them. The editing tests go through BasicRefactorHost, whose refactor object is bound to the
// host's script, and compare the full list of source lines after each call, so a misplaced or
// extra blank line fails too.
struct BasicRefactorHost : BasicHost {
    // Initialized after the BasicHost base, whose constructor has already made a Basic script
    // current; script() would not give that script any earlier.
    std::unique_ptr<TatScriptRefactor> refactor = NewRefactorFor(script());
    QStringList source() const { return script()->SourceCode(); }
};

TEST(BasicRefactor, ArgumentLists)
{
    TatScripter scripter;
    TatBasicRefactor r(nullptr);
    TatClass* cls = scripter.InternalInstance()->atClass();
    const TMachineProc proc{[](void*, TatVirtualMachine&) {}, &scripter};
    // Three parameters are declared but the text names just two, so the third is given a name from
    // its zero-based index, Param2.
    TatMethod* f = cls->DefineMethod(QStringLiteral("TestB"), 3, tkInteger, nullptr, proc, false, 1,
                                     QStringLiteral("S: string; Count: Integer = 0"));
    // Index 0 is S, which is why it alone gets ByRef in the text below.
    f->SetVarArgs({0});
    EXPECT_EQ(r.BuildMethodArgs(f), "ByRef S AS string, Count AS Integer = 0, Param2");
    EXPECT_TRUE(r.IsSeparatorChar(u':') && r.IsSeparatorChar(u'\n') && r.IsSeparatorChar(u'\r'));
    EXPECT_FALSE(r.IsSeparatorChar(u';'));
    // Basic offers no method header text, so the call must throw rather than return an empty
    // string.
    EXPECT_THROW(r.BuildMethodHeader(f), EAbstractError);

    TatRoutinesInfo routines(nullptr);
    TatRoutineInfo info(&routines);
    info.SetName(QStringLiteral("Calc"));
    info.SetIsFunction(true);
    info.SetResultTypeDecl(QStringLiteral("Integer"));
    info.DeclareVariable(QStringLiteral("a"), 0, 0, moNone);
    info.DeclareVariable(QStringLiteral("b"), 0, 1, moVar)->SetTypeDecl(QStringLiteral("Integer"));
    // Position -1 marks a local, which the argument list leaves out; a and b have positions 0 and
    // 1.
    info.DeclareVariable(QStringLiteral("Local"), 0, -1, moNone);
    EXPECT_EQ(r.InternalBuildRoutineArgs(&info), "a, ByRef b AS Integer");
    // The header spells BYREF in capitals where InternalBuildRoutineArgs gives ByRef, and these
    // comparisons are case-sensitive.
    EXPECT_EQ(TatBasicRefactor::RoutineHeader(&info), "FUNCTION Calc(a, BYREF b AS Integer) AS Integer");
    TatRoutineInfo sub(&routines);
    sub.SetName(QStringLiteral("Foo"));
    EXPECT_EQ(TatBasicRefactor::RoutineHeader(&sub), "SUB Foo");
}

TEST(BasicRefactor, FormDirective)
{
    BasicRefactorHost h;
    h.setSource(QStringLiteral("DIM x\r\nx = 1"));
    h.refactor->UpdateFormHeader(QStringLiteral("TForm1"), QStringLiteral("f.dfm"));
    EXPECT_EQ(h.source(), (QStringList{"#FORM TForm1, f.dfm", "DIM x", "x = 1"}));
    // A second call replaces the directive line instead of putting another above it.
    h.refactor->UpdateFormHeader(QStringLiteral("TForm2"), QStringLiteral("g.dfm"));
    EXPECT_EQ(h.source(), (QStringList{"#FORM TForm2, g.dfm", "DIM x", "x = 1"}));
}

TEST(BasicRefactor, UsesEntries)
{
    // A unit is added once however often it is listed, so "A,B,A" adds A and B, and names match
    // without regard to case, so "math" finds Math.
    const struct {
        const char* source;
        const char* units;
        QStringList expected;
    } cases[] = {
        {"USES Math\r\nDIM x", "A,B,A", {"USES Math, A, B", "DIM x"}},
        {"USES Math\r\nDIM x", "math", {"USES Math", "DIM x"}},
        // Without a uses clause the clause goes after the directive line,
        // and without a directive nowhere.
        {"#CLASS TMine\r\nDIM x", "A", {"#CLASS TMine", "", "uses", "  A", "DIM x"}},
        {"DIM x", "A", {"DIM x"}},
    };
    for (const auto& c : cases) {
        BasicRefactorHost h;
        h.setSource(QString::fromLatin1(c.source));
        h.refactor->AddUsedUnit(QString::fromLatin1(c.units));
        EXPECT_EQ(h.source(), c.expected) << c.source << " + " << c.units;
    }
}

TEST(BasicRefactor, RoutineSkeletonGoesBeforeTheMainBlock)
{
    BasicRefactorHost h;
    h.script()->SetSourceCode({"SUB Old", "END SUB", "DIM x", "x = 1"});
    TatRoutinesInfo routines(nullptr);
    TatRoutineInfo info(&routines);
    info.SetName(QStringLiteral("Calc"));
    info.SetIsFunction(true);
    info.SetResultTypeDecl(QStringLiteral("Integer"));
    info.DeclareVariable(QStringLiteral("a"), 0, 0, moNone);
    info.DeclareVariable(QStringLiteral("b"), 0, 1, moVar)->SetTypeDecl(QStringLiteral("Integer"));
    // The answer is a zero-based line index: the header lands on 3, the empty body line on 4 and
    // END FUNCTION on 5. The DIM already belongs to the main block, so the routine goes above it.
    EXPECT_EQ(h.refactor->DeclareRoutine(&info), 4);
    EXPECT_EQ(h.source(), (QStringList{"SUB Old", "END SUB", "", "FUNCTION Calc(a, BYREF b AS Integer) AS Integer", "",
                                       "END FUNCTION", "", "DIM x", "x = 1"}));
    // The new text compiles; a routine declared already answers the line
    // inside it.
    h.scripter.Compile();
    EXPECT_EQ(h.refactor->DeclareRoutine(QStringLiteral("Old")), 1);
    EXPECT_EQ(h.refactor->DeclareRoutine(QStringLiteral("Calc")), 4);
}

} // namespace
