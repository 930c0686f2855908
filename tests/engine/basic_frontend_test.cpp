// The Basic front end: literals, reserved words, comments and directives,
// routines and their visibility, EXIT and RETURN, DIM lists with
// initializers, NEW calls and WITH, and the errors each refuses.
#include "basic_fixture.h"
#include "engine/basic/basic_script.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"

namespace {

// Checks the Basic front end from source text to visible result: scripts are compiled and judged
// by what they print, the value Execute returns, the error text or the instruction listing. The
// table tests build a new host for each case, so declarations from one script cannot reach the
// next. PointBasicHost adds a host class whose objects the C++ side owns, which lets scripts call
// NEW, read a property and open a WITH block through callbacks into the fixture.
class TBasicPoint : public TObject {
    VORN_CLASS(TBasicPoint)
public:
    int x = 0;
};

} // namespace

VORN_CLASS_IMPL(TBasicPoint, TObject)

namespace {

// A host class with a class method Create(x) and a property X.
struct PointBasicHost : BasicHost {
    // Owns the objects that scripts create, since a script gets just the raw pointer. Holding them
    // by unique_ptr keeps each address fixed while the vector grows.
    std::vector<std::unique_ptr<TBasicPoint>> made;

    // Argument 0 becomes x. The object enters made before its pointer is returned, so it has an
    // owner by the time the script sees it.
    void create(TatVirtualMachine& m)
    {
        made.push_back(std::make_unique<TBasicPoint>());
        made.back()->x = m.GetInputArgAsInteger(0);
        m.ReturnOutputArg(ObjectToVariant(made.back().get()));
    }
    // The cast is unchecked and relies on this getter being registered on the TBasicPoint class
    // alone.
    void getX(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(static_cast<TBasicPoint*>(m.CurrentObject())->x))); }

    PointBasicHost()
    {
        TatClass* cls = scripter.DefineClass(TBasicPoint::StaticClass());
        // One argument and a result of class TBasicPoint; the final true makes Create callable on
        // the class, with no instance needed.
        cls->DefineMethod(QStringLiteral("Create"), 1, tkClass, TBasicPoint::StaticClass(),
                          MachineMethod<&PointBasicHost::create>(this), true);
        // The empty TMachineProc stands in the setter's place, so X has a read handler and no
        // write handler.
        cls->DefineProp(QStringLiteral("X"), tkInteger, MachineMethod<&PointBasicHost::getX>(this), TMachineProc{});
        // An object whose class is known only at run time.
        scripter.DefineProp(QStringLiteral("Obj"), tkVariant, MachineMethod<&PointBasicHost::create>(this),
                            TMachineProc{});
    }
};

QString run(BasicHost& h, const QStringList& lines) { return h.run(lines.join(QStringLiteral("\r\n"))); }

// Keeps the message and drops the position text after it. The search is for the whole phrase
// because a message may hold a line break itself, as the "Illegal reimplementation" one does. When
// the phrase is absent indexOf gives -1 and left(-1) returns the whole string, so a compile
// without error still yields an empty string.
QString compileError(BasicHost& h, const QStringList& lines)
{
    QString msg = h.compileError(lines.join(QStringLiteral("\r\n")));
    return msg.left(msg.indexOf(QStringLiteral("\r\nSource position")));
}

TEST(BasicFrontEnd, StringLiterals)
{
    // The outer quotes are delimiters and each doubled quote inside stands for one: four quotes in
    // a row leave a single quote, two leave an empty string.
    const struct {
        const char* text;
        QString value;
    } cases[] = {
        {"\"a\"\"b\"", QStringLiteral("a\"b")},
        {"\"\"", QString()},
        {"\"it's\"", QStringLiteral("it's")},
        {"\"\"\"\"", QStringLiteral("\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TatBasicScript::DecodeStringLiteral(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(BasicFrontEnd, ProgramsRun)
{
    // Several outputs rest on one rule each. "DIM a, b = 1" gives both names 1. S(x, y) turns x
    // into 3 through ByRef while the ByVal y stays 2, hence "32". EXIT DO leaves the inner loop
    // alone, so FOR finishes and i ends at 4. Concatenation binds weaker than MOD, DIV and ^, so
    // 1, 3 and 8 join to "138". Array indexes start at 0, so a[1] is 2.
    const struct {
        QStringList source;
        const char* output;
    } cases[] = {
        {{"DIM a, b = 1", "DIM c = 2, d = 3", "WriteLn(a & b & c & d)"}, "1123\n"},
        {{"DIM a AS Integer = 3", "WriteLn(a + 1)"}, "4\n"},
        {{"FUNCTION F(a)", "  F = a * 2", "END FUNCTION", "WriteLn(F(21))"}, "42\n"},
        {{"SUB S(ByRef a, ByVal b)", "  a = a + b", "  b = 0", "END SUB", "DIM x = 1, y = 2", "S(x, y)", "WriteLn(x & y)"},
         "32\n"},
        {{"SUB S", "  WriteLn(1)", "  EXIT SUB", "  WriteLn(2)", "END SUB", "S()"}, "1\n"},
        {{"WriteLn(1)", "EXIT FUNCTION", "WriteLn(2)"}, "1\n"},
        {{"DIM i", "FOR i = 1 TO 3", "  DO", "    EXIT DO", "  LOOP WHILE TRUE", "NEXT", "WriteLn(i)"}, "4\n"},
        {{"CONST K = 5", "WriteLn(K * 2)"}, "10\n"},
        {{"DIM xREM", "xREM = 5 : WriteLn(xREM) REM tail", "REM WriteLn(1)", "WriteLn(2) : REM x", "# WriteLn(3)"},
         "5\n2\n"},
        {{"IF 1 < 2 THEN WriteLn(\"a\") : WriteLn(\"b\") ELSE WriteLn(\"c\") END IF"}, "a\nb\n"},
        {{"IF TRUE AND NOT FALSE THEN WriteLn(1 < 2)", "WriteLn(7 MOD 3 & 7 DIV 2 & 2 ^ 3)"}, "True\n138\n"},
        {{"DIM a", "a = [1, 2, 3]", "WriteLn(a[1])"}, "2\n"},
    };
    for (const auto& c : cases) {
        BasicHost h;
        h.capRecords();
        EXPECT_EQ(run(h, c.source), QString::fromLatin1(c.output)) << c.source.join(u'|').toStdString();
    }
}

TEST(BasicFrontEnd, MainResult)
{
    BasicHost h;
    h.compile(QStringLiteral("Main = 5"));
    EXPECT_EQ(VariantToString(h.scripter.Execute()), QStringLiteral("5"));
    // RETURN stores 6 as the result and leaves the main block, so the assignment of 7 is not
    // reached.
    h.compile(QStringLiteral("RETURN 6\r\nMain = 7"));
    EXPECT_EQ(VariantToString(h.scripter.Execute()), QStringLiteral("6"));
}

TEST(BasicFrontEnd, Errors)
{
    // EXIT must match its surroundings: the main block refuses EXIT SUB though it accepts EXIT
    // FUNCTION in ProgramsRun, and EXIT FOR fails inside a DO even when a FOR encloses that DO.
    const struct {
        QStringList source;
        const char* message;
    } cases[] = {
        {{"EXIT SUB"}, "Invalid EXIT."},
        {{"FUNCTION F", "  EXIT SUB", "END FUNCTION"}, "Invalid EXIT."},
        {{"DIM i", "FOR i = 1 TO 2", "  DO", "    EXIT FOR", "  LOOP UNTIL i", "NEXT"}, "Invalid EXIT."},
        {{"EXIT DO"}, "Invalid EXIT."},
        {{"SUB P", "  RETURN 5", "END SUB"}, "RETURN statement cannot return a value from SUB."},
        {{"DIM x", "x = NEW TNoSuchClass(1)"}, "Unknown class or create method not found in class: 'TNoSuchClass'."},
        {{"PRIVATE SUB P FORWARD", "PUBLIC SUB P", "END SUB"},
         "Cannot redeclare routine \"P\" with a different visibility (public/private) than its prototype."},
        {{"SUB P(a) FORWARD", "SUB P(a, b)", "END SUB"}, "Implementation of routine 'P' differs from previous declaration."},
        {{"SUB P", "END SUB", "SUB P", "END SUB"}, "Illegal reimplementation of routine 'P'.\r\nUse forward clause for prototyping."},
        {{"SUB P FORWARD", "SUB P FORWARD"}, "Illegal redeclaration of routine 'P'."},
        {{"FUNCTION F", "END FUNCTION", "WITH F()", "END WITH"}, "Object or variable required in \"with\" clause."},
        {{"DIM x", "WITH x", "END WITH"},
         "Undefined class in \"with\" clause. \r\nCast the expression to a known class or use a variable that was "
         "declared with a defined class."},
        {{"#FORM TForm1"}, "Invalid FORM directive syntax. Correct syntax is: \"#FORM CLASSNAME, FILENAME\"."},
        {{"#CLASS"}, "Invalid CLASS directive syntax. Correct syntax is \"#CLASS CLASSNAME\"."},
        {{"DIM Next"}, "Syntax error."},
        {{"y = 1"}, "Unknown identifier or variable is not declared: 'y'."},
    };
    for (const auto& c : cases) {
        BasicHost h;
        EXPECT_EQ(compileError(h, c.source), QString::fromLatin1(c.message)) << c.source.join(u'|').toStdString();
    }
}

TEST(BasicFrontEnd, NamesAndDirectives)
{
    PointBasicHost h;
    // Lets x, y, New and Is be assigned without DIM; otherwise they would fail as undeclared, like
    // y in the Errors test.
    h.scripter.SetOptionExplicit(false);
    // Reserved words are member names after a dot; New and Is are no reserved words.
    EXPECT_EQ(compileError(h, {"x = Obj.Loop", "y = Obj.Next", "New = 1", "Is = 2"}), QString());
    // The quote turns the first line into a comment. Read as a directive it would be refused,
    // because #FORM needs a file name too.
    EXPECT_EQ(compileError(h, {"' #FORM TForm1", "#CLASS TScripted"}), QString());
    EXPECT_EQ(h.script()->DeclaredClassName(), QStringLiteral("TScripted"));
    // A form directive reads its form file from the search folders.
    EXPECT_EQ(compileError(h, {"#form TMyForm , my.dfm", "x = 1"}), QStringLiteral("Cannot find form file \"my.dfm\"."));
    // The file name is recorded even though loading the form failed, and the spaces around the
    // comma are not part of it.
    EXPECT_EQ(h.script()->DeclaredFormFileName(), QStringLiteral("my.dfm"));

    // Routines keep their visibility; a second compile of the same text
    // numbers its labels and hidden variables the same way.
    const QStringList source = {"PRIVATE SUB Hidden", "END SUB", "SUB Shown", "END SUB", "DIM i",
                                "FOR i = 1 TO 2", "  IF i THEN Shown()", "NEXT"};
    h.compile(source.join(QStringLiteral("\r\n")));
    const QStringList first = listing(h.script());
    const TatScriptInfo* info = h.script()->ScriptInfo();
    EXPECT_EQ(info->RoutineByName(QStringLiteral("Hidden"))->Visibility(), rvPrivate);
    // Shown carries no visibility word, so public is the default.
    EXPECT_EQ(info->RoutineByName(QStringLiteral("Shown"))->Visibility(), rvPublic);
    // The added line break changes the text but not the code. A counter carried over from the
    // first compile would alter names such as #ForStop1 and make the listings differ.
    h.compile(source.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(listing(h.script()), first);
}

TEST(BasicFrontEnd, NewCallsAndWith)
{
    PointBasicHost h;
    EXPECT_EQ(run(h, {"DIM p = NEW TBasicPoint(7)", "WriteLn(p.X)", "WITH NEW TBasicPoint(3)", "  WriteLn(X)",
                      "END WITH"}),
              QStringLiteral("7\n3\n"));
    // One object for each NEW: WITH evaluates its expression once and the bare X in its body reads
    // that same object.
    EXPECT_EQ(h.made.size(), 2u);
}

} // namespace
