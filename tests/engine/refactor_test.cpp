/*
 * Tests the refactor objects that turn script declarations into text and edit a script's source.
 * The text builders get methods, properties and routine infos made directly through the API, so
 * those tests load no source. The editing tests put source into a RefactorHost, call the refactor
 * bound to its script and compare the lines it leaves. Lines returned by DeclareRoutine count from
 * 0, positions from PosInUpcaseSource from 1.
 */
#include "pascal_fixture.h"

#include "engine/basic/basic_refactor.h"
#include "engine/debug/refactor.h"
#include "engine/host/objects.h"

#include <typeinfo>

namespace {

// The base is built before the member, so script() works in the initializer, and the refactor is
// destroyed while the host still exists.
struct RefactorHost : PascalHost {
    std::unique_ptr<TatScriptRefactor> refactor = NewRefactorFor(script());
    QStringList source() const { return script()->SourceCode(); }
};

} // namespace

TEST(Refactor, ArgumentListsHeadersAndPropertyDeclarations)
{
    TatScripter scripter;
    TduViveroRefactor r(nullptr);
    TatClass* cls = scripter.InternalInstance()->atClass();
    const TMachineProc proc{[](void*, TatVirtualMachine&) {}, &scripter};

    TatMethod* m = cls->DefineMethod(QStringLiteral("TestA"), 2, tkNone, nullptr, proc);
    m->ArgDefs()->Items(0)->SetName(QStringLiteral("S"));
    m->ArgDefs()->Items(0)->SetDataTypeName(QStringLiteral("string"));
    // Only argument 0 was given a name and a type. Argument 1 shows as Param1, after its index,
    // with no colon or type.
    EXPECT_EQ(r.BuildMethodArgs(m), "S: string; Param1");
    EXPECT_EQ(r.BuildMethodHeader(m), "procedure TestA(S: string; Param1)");

    TatMethod* f = cls->DefineMethod(QStringLiteral("TestB"), 2, tkInteger, nullptr, proc, false, 1,
                                     QStringLiteral("S: string; Count: Integer = 0"));
    // Index 0 marks S alone as var. The header leaves out the result type although the method is
    // defined with tkInteger; RoutineHeader, tested below, writes it.
    f->SetVarArgs({0});
    EXPECT_EQ(r.BuildMethodArgs(f), "var S: string; Count: Integer = 0");
    EXPECT_EQ(r.BuildMethodHeader(f), "function TestB(var S: string; Count: Integer = 0)");
    TatMethod* none = cls->DefineMethod(QStringLiteral("TestC"), 0, tkNone, nullptr, proc);
    EXPECT_EQ(r.BuildMethodHeader(none), "procedure TestC");

    const struct {
        int indexCount;
        const char* args;
        const char* declaration;
    } props[] = {
        {0, "", "property Items"},
        {1, "Index", "property Items[Index]"},
        {3, "Index0;Index1;Index2", "property Items[Index0;Index1;Index2]"},
    };
    // One index is called plain Index, several are numbered from 0, and with none the brackets go
    // too.
    for (const auto& p : props) {
        TatProperty* prop = cls->DefineProp(QStringLiteral("Items"), tkVariant, proc, TMachineProc{}, nullptr, false,
                                            p.indexCount);
        EXPECT_EQ(r.BuildPropertyArgs(prop), p.args);
        EXPECT_EQ(r.BuildPropertyDeclaration(prop), p.declaration);
    }
    EXPECT_TRUE(r.IsSeparatorChar(u';'));
    // The base class throws for separators but answers for identifier characters itself, counting
    // the dot as one.
    TatScriptRefactor base(nullptr);
    EXPECT_THROW(base.IsSeparatorChar(u';'), EAbstractError);
    EXPECT_TRUE(base.IsIdentifierChar(u'_') && base.IsIdentifierChar(u'.') && !base.IsIdentifierChar(u'('));
}

// The refactor a script gets is its language's; a script of no language
// gets the neutral one, and no script at all Pascal's.
TEST(Refactor, AScriptsRefactorIsItsLanguages)
{
    TatCustomScripter plain;
    TatScripter scripter;
    const struct {
        const char* language;
        TatScript* script;
        const std::type_info& refactor;
    } cases[] = {
        {"none", plain.CurrentScript(), typeid(TatScriptRefactor)},
        {"Pascal", scripter.AddScript(slPascal), typeid(TduViveroRefactor)},
        {"Basic", scripter.AddScript(slBasic), typeid(TatBasicRefactor)},
        {"no script", nullptr, typeid(TduViveroRefactor)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        std::unique_ptr<TatScriptRefactor> made = NewRefactorFor(c.script);
        EXPECT_EQ(typeid(*made), c.refactor);
        EXPECT_EQ(made->Script(), c.script);
        if (c.script) {
            EXPECT_EQ(typeid(*c.script->Refactor()), c.refactor);
            // Two calls give the same object: the script keeps its refactor, whereas
            // NewRefactorFor hands the caller one to own.
            EXPECT_EQ(c.script->Refactor(), c.script->Refactor());
        }
    }
}

TEST(Refactor, RoutineHeaderGroupsArguments)
{
    TatRoutinesInfo routines(nullptr);
    TatRoutineInfo info(&routines);
    info.SetName(QStringLiteral("Calc"));
    info.SetIsFunction(true);
    info.SetResultTypeDecl(QStringLiteral("Double"));
    // A and B share modifier and type, so the header writes them as one group; S differs and
    // starts its own.
    for (const char* n : {"A", "B"})
        info.DeclareVariable(QString::fromLatin1(n), 0, 0, moVar)->SetTypeDecl(QStringLiteral("Integer"));
    info.DeclareVariable(QStringLiteral("S"), 0, 2, moNone)->SetTypeDecl(QStringLiteral("string"));
    // Declared with -1 where the arguments have 0 and 2, Local does not appear in the header.
    info.DeclareVariable(QStringLiteral("Local"), 0, -1, moNone);
    EXPECT_EQ(TduViveroRefactor::RoutineHeader(&info), "function Calc(var A, B: Integer; S: string): Double;");
    TatRoutineInfo proc(&routines);
    proc.SetName(QStringLiteral("Foo"));
    EXPECT_EQ(TduViveroRefactor::RoutineHeader(&proc), "procedure Foo;");
}

TEST(Refactor, FormDirective)
{
    RefactorHost h;
    h.setSource(QStringLiteral("begin\nend."));
    h.refactor->UpdateFormHeader(QStringLiteral("TForm1"), QStringLiteral("f.dfm"));
    EXPECT_EQ(h.source(), (QStringList{"{$FORM TForm1, f.dfm}", "begin", "end."}));
    h.refactor->UpdateFormHeader(QStringLiteral("TForm2"), QStringLiteral("g.dfm"));
    EXPECT_EQ(h.source(), (QStringList{"{$FORM TForm2, g.dfm}", "begin", "end."}));
}

TEST(Refactor, UsesEntries)
{
    // A repeated unit is added once, and x matches X. Without a uses clause a new one goes before
    // begin, after a form directive and a blank line if there is one. The last case wraps: three
    // names fill 55 characters, counting the space left after the comma, and the fourth moves to
    // the next line.
    const struct {
        const char* source;
        const char* units;
        QStringList expected;
    } cases[] = {
        {"uses X;\nbegin\nend.", "A,B,A", {"uses X, A, B;", "begin", "end."}},
        {"uses X;\nbegin\nend.", "x", {"uses X;", "begin", "end."}},
        {"begin\nend.", "A,B", {"uses", "  A, B;", "begin", "end."}},
        {"{$FORM TF, f.dfm}\nbegin\nend.", "A", {"{$FORM TF, f.dfm}", "", "uses", "  A;", "begin", "end."}},
        {"begin\nend.", "Alpha01234567890,Beta01234567890,Gamma01234567890,Delta01234567890",
         {"uses", "  Alpha01234567890, Beta01234567890, Gamma01234567890, ", "  Delta01234567890;", "begin", "end."}},
    };
    for (const auto& c : cases) {
        RefactorHost h;
        h.setSource(QString::fromLatin1(c.source));
        h.refactor->AddUsedUnit(QString::fromLatin1(c.units));
        EXPECT_EQ(h.source(), c.expected) << c.source << " + " << c.units;
    }
}

TEST(Refactor, RoutineSkeletonGoesBeforeTheMainBlock)
{
    for (const bool blankBefore : {true, false}) {
        RefactorHost h;
        QStringList lines;
        for (int i = 0; i < 9; ++i)
            lines << QStringLiteral("var v%1: Integer;").arg(i);
        lines << (blankBefore ? QString() : QStringLiteral("var last: Integer;"));
        lines << QStringLiteral("begin") << QStringLiteral("end.");   // begin on line 10 (0-based)
        h.script()->SetSourceCode(lines);
        const int at = blankBefore ? 10 : 11;
        EXPECT_EQ(h.refactor->DeclareRoutine(QStringLiteral("Foo")), at + 2);
        const QStringList out = h.source();
        EXPECT_EQ(out.mid(at, 5), (QStringList{"procedure Foo;", "begin", "", "end;", ""}));
        EXPECT_EQ(out.mid(at + 5), (QStringList{"begin", "end."}));
        // Declared already: the line inside it.
        EXPECT_EQ(h.refactor->DeclareRoutine(QStringLiteral("Foo")), at + 2);
    }
}

TEST(Refactor, SkeletonSplitsALineThatHoldsTheMainBlocksStart)
{
    RefactorHost h;
    h.setSource(QStringLiteral("var x: Integer; begin\nend."));
    EXPECT_EQ(h.refactor->DeclareRoutine(QStringLiteral("Foo")), 4);
    EXPECT_EQ(h.source(),
              (QStringList{"var x: Integer; ", "", "procedure Foo;", "begin", "", "end;", "", "begin", "end."}));
}

TEST(Refactor, PositionInTheUpperCaseSource)
{
    RefactorHost h;
    h.setSource(QStringLiteral("begin\nend."));
    // END is at 8 because BEGIN takes 1 to 5 and the line break counts as two characters. A match
    // that begins before start is not found, and lower-case text finds nothing because the source
    // searched is in upper case.
    const struct {
        const char* text;
        int start;
        int expected;
    } cases[] = {{"END", 1, 8}, {"BEGIN", 1, 1}, {"BEGIN", 2, 0}, {"END", 0, 0}, {"END.", 9, 0}, {"end", 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(h.refactor->PosInUpcaseSource(QString::fromLatin1(c.text), c.start), c.expected) << c.text;
    TduViveroRefactor none(nullptr);
    EXPECT_EQ(none.DeclareRoutine(QStringLiteral("Foo")), 0);
    none.AddUsedUnit(QStringLiteral("A"));   // nothing to edit: nothing happens
}
