// The Pascal front end: literals, reserved words, directives, routine
// declarations, libraries, and the resolution of names to variables,
// routines, with-object members, host properties and methods, classes,
// casts and default properties, with the errors each refuses.
#include "pascal_fixture.h"
#include "engine/host/objects.h"
#include "engine/pascal/pascal_script.h"
#include "engine/host/registry.h"
#include "engine/compiler/usedunits.h"

#include <QRegularExpression>

#include <bit>

namespace {

// A host class scripts reach through the global property Pt.
class TFrontPoint : public TObject {
    // VORN_CLASS_IMPL below, outside the unnamed namespace, completes this declaration. The tests
    // need the class record returned by StaticClass() to define script members on the type.
    VORN_CLASS(TFrontPoint)
public:
    int x = 0;
    // Not owned. PointHost points it at a member of its own, and it stays null in the inner
    // object, so a script's Child.Child would get a null object.
    TFrontPoint* child = nullptr;
};

} // namespace

VORN_CLASS_IMPL(TFrontPoint, TObject)

namespace {

// A Pascal host whose scripts can reach one TFrontPoint through differently typed members. The
// handlers are bound to this instance and hand out pointers to its own members, so the host must
// outlive the scripts it runs. Tests set point.x directly before a run and compute the expected
// output from it.
struct PointHost : PascalHost {
    TFrontPoint point;
    TFrontPoint inner;
    // Kept after registration because the class-reference test compares its Index() with the
    // operand of PushClass.
    TatClass* pointClass = nullptr;

    // The cast is unchecked, so this is for handlers registered on pointClass, where the object
    // before the dot is a TFrontPoint. Handlers also registered on the scripter itself, getPt and
    // count, do without it.
    static TFrontPoint* self(TatVirtualMachine& m) { return static_cast<TFrontPoint*>(m.CurrentObject()); }
    // Returns the fixed member and reads no current object, which lets it serve the globals Pt and
    // Obj and also the class method Make, where no instance is given.
    void getPt(TatVirtualMachine& m) { m.ReturnOutputArg(ObjectToVariant(&point)); }
    void getX(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(self(m)->x))); }
    void setX(TatVirtualMachine& m) { self(m)->x = m.GetInputArgAsInteger(0); }
    // Multiplies x by the index so that a result proves both arrived: with x = 6, index 2 gives 12
    // and index 3 gives 18.
    void getItem(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(self(m)->x * m.GetArrayIndexAsInteger(0)))); }
    void child(TatVirtualMachine& m) { m.ReturnOutputArg(ObjectToVariant(self(m)->child)); }
    void count(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(3))); }
    // Gives back the object it was called on. Its declared class has a default property, so Me[2]
    // must call Me first and then Items on the result.
    void me(TatVirtualMachine& m) { m.ReturnOutputArg(ObjectToVariant(self(m))); }
    void nothing(TatVirtualMachine&) {}
    void sum(TatVirtualMachine& m)
    {
        int total = 0;
        // Runs over the arguments actually passed, because the third one is optional: Sum(1, 2)
        // gives 3.
        for (int i = 0; i < m.InputArgCount(); ++i)
            total += m.GetInputArgAsInteger(i);
        m.ReturnOutputArg(Variant(int32_t(total)));
    }

    PointHost()
    {
        // Scripts read 42 through Pt.Child.X, a value the tests never give to point, so a mix-up
        // of the two objects shows in the output.
        point.child = &inner;
        inner.x = 42;
        pointClass = scripter.DefineClass(TFrontPoint::StaticClass());
        pointClass->DefineProp(QStringLiteral("X"), tkInteger, MachineMethod<&PointHost::getX>(this),
                               MachineMethod<&PointHost::setX>(this));
        // The last argument gives Items one index dimension, and the empty TMachineProc leaves it
        // without a setter. Reading Pt.Items with no index is therefore refused.
        TatProperty* items = pointClass->DefineProp(QStringLiteral("Items"), tkInteger,
                                                    MachineMethod<&PointHost::getItem>(this), TMachineProc{},
                                                    nullptr, false, 1);
        // Lets an index directly after an object value mean Items, as in p[2] and Pt[3].
        pointClass->SetDefaultProperty(items);
        // The result class is stated so that a member written after Child, as in Pt.Child.X, can
        // be looked up in TFrontPoint.
        pointClass->DefineMethod(QStringLiteral("Child"), 0, tkClass, TFrontPoint::StaticClass(),
                                 MachineMethod<&PointHost::child>(this));
        pointClass->DefineMethod(QStringLiteral("Count"), 0, tkInteger, nullptr, MachineMethod<&PointHost::count>(this));
        pointClass->DefineProp(QStringLiteral("Me"), tkClass, MachineMethod<&PointHost::me>(this), TMachineProc{},
                               TFrontPoint::StaticClass());
        // The final true makes this a class method, called as TFrontPoint.Make with no instance.
        // It compiles to CallClassProc instead of CallProc.
        pointClass->DefineMethod(QStringLiteral("Make"), 0, tkClass, TFrontPoint::StaticClass(),
                                 MachineMethod<&PointHost::getPt>(this), true);
        scripter.DefineProp(QStringLiteral("Pt"), tkClass, MachineMethod<&PointHost::getPt>(this), TMachineProc{},
                            TFrontPoint::StaticClass());
        // The same getter as Pt, but typed as a Variant with no class. Members after Obj cannot be
        // checked while compiling, which the late-binding and cast tests depend on.
        scripter.DefineProp(QStringLiteral("Obj"), tkVariant, MachineMethod<&PointHost::getPt>(this), TMachineProc{});
        // No setter is given, so an assignment is refused at compile time. As an integer it also
        // serves the errors that ask for an object.
        scripter.DefineProp(QStringLiteral("ReadOnly"), tkInteger, MachineMethod<&PointHost::count>(this),
                            TMachineProc{});
        // tkNone means no result, so using Idle as a value is an error, as is assigning to it.
        scripter.DefineMethod(QStringLiteral("Idle"), 0, tkNone, nullptr, MachineMethod<&PointHost::nothing>(this));
        // Three arguments of which the last one is optional, so calls with two or three are
        // accepted, and the error for one argument speaks of 2 to 3.
        scripter.DefineMethod(QStringLiteral("Sum"), 3, tkInteger, nullptr, MachineMethod<&PointHost::sum>(this),
                              false, 1);
    }
};

TEST(PascalFrontEnd, StringLiterals)
{
    // Inside quotes a doubled quote stands for one, and # is plain text. Outside quotes, # takes a
    // decimal code or, after $, a hexadecimal one, so #65 and #$41 are both A. A code far out of
    // range, 99999999999, becomes a point, and an unclosed literal runs to the end of the text.
    const struct {
        const char* text;
        QString value;
    } cases[] = {
        {"'It''s'", QStringLiteral("It's")},
        {"#65#66", QStringLiteral("AB")},
        {"#$41", QStringLiteral("A")},
        {"'a'#13#10'b'", QStringLiteral("a\r\nb")},
        {"'x'#99999999999'y'", QStringLiteral("x.y")},
        {"''", QString()},
        {"'#65'", QStringLiteral("#65")},
        {"''''", QStringLiteral("'")},
        {"'a''''b'#33", QStringLiteral("a''b!")},
        {"'open", QStringLiteral("open")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TduViveroScript::DecodeStringLiteral(QString::fromLatin1(c.text)), c.value) << c.text;

    PascalHost h;
    // The same rules through the compiler and a run: #33 and #$21 are both the exclamation mark,
    // so two of them follow the decoded text.
    EXPECT_EQ(h.run(QStringLiteral("begin WriteLn('It''s' + #33#$21); end.")), QStringLiteral("It's!!\n"));
}

TEST(PascalFrontEnd, NumberLiterals)
{
    PascalHost h;
    // Compiles v := literal and returns the third record, which is the push: GlobalPrepare and the
    // main Prepare come before it. v has to stay a global, since a store to a local would fold the
    // push away. A listing that is too short gives an empty string, so the comparison fails
    // instead of an index going out of range.
    auto pushed = [&](const QString& literal) {
        h.compile(QStringLiteral("var v: Variant;\r\nbegin v := ") + literal + QStringLiteral("; end."));
        const QStringList all = listing(h.script());
        return all.size() > 2 ? all[2] : QString();
    };
    // Hexadecimal literals are read as 32-bit signed values, so eight F digits give -1.
    EXPECT_EQ(pushed(QStringLiteral("$FFFFFFFF")), QStringLiteral("PushInteger v=-1"));
    // Nine digits do not fit in 32 bits. The leading 1 is dropped and the low eight digits remain.
    EXPECT_EQ(pushed(QStringLiteral("$123456789")), QStringLiteral("PushInteger v=591751049"));   // $23456789
    EXPECT_EQ(pushed(QStringLiteral("$ff")), QStringLiteral("PushInteger v=255"));
    // The sign is taken into the constant: there is one push of -5 and no OperNeg.
    EXPECT_EQ(pushed(QStringLiteral("-5")), QStringLiteral("PushInteger v=-5"));
    // The largest signed 64-bit value, 2^63 - 1. The next literal is one higher: it is still
    // pushed as an integer, but the record carries b=1 and the listing shows the value as
    // unsigned.
    EXPECT_EQ(pushed(QStringLiteral("9223372036854775807")), QStringLiteral("PushInteger v=9223372036854775807"));
    EXPECT_EQ(pushed(QStringLiteral("9223372036854775808")),
              QStringLiteral("PushInteger b=1 v=9223372036854775808"));
    // An exponent or a point makes the literal a double even when its value is whole, as 150 is
    // here.
    EXPECT_EQ(pushed(QStringLiteral("1.5e2")), QStringLiteral("PushDouble d=150"));
    EXPECT_EQ(pushed(QStringLiteral("2E-1")), QStringLiteral("PushDouble d=0.2"));
    // Literals with a point or an exponent hold exactly the number Qt reads
    // from their text, the smallest, largest and subnormal ones too.
    for (const char* literal : {"0.1", "0.30000000000000004", "+1.5", "-2.5e-3", "1.7976931348623157e308",
                                "2.2250738585072014e-308", "4.9e-324", "0.0", "123456789012345678901234567890.5",
                                "1e23", "9007199254740993.0"}) {
        const QString text = QString::fromLatin1(literal);
        h.compile(QStringLiteral("var v: Variant;\r\nbegin v := ") + text + QStringLiteral("; end."));
        const TSimplifiedCode* r = h.script()->FirstInstruction();
        // Searches for the push instead of using a fixed record number. With no PushDouble the
        // loop ends on null, and the assertion below stops the test before r is read.
        while (r && r->OpCode != inPushDouble)
            r = r->Next;
        ASSERT_NE(r, nullptr) << literal;
        // Compares bit patterns, so a last-digit rounding difference or a wrong sign on zero would
        // fail. For example, 9007199254740993.0 is 2^53 + 1, which a double cannot hold, and both
        // sides must round it to the same neighbour.
        EXPECT_EQ(std::bit_cast<uint64_t>(r->vDouble), std::bit_cast<uint64_t>(text.toDouble())) << literal;
    }
    QString className;
    // 2^64 is one more than an unsigned 64-bit integer can hold, so the literal is refused rather
    // than wrapped or turned into a double.
    EXPECT_EQ(errorText([&] { pushed(QStringLiteral("18446744073709551616")); }, &className),
              QStringLiteral("'18446744073709551616' is not a valid integer value"));
    EXPECT_EQ(className, QStringLiteral("EConvertError"));
}

TEST(PascalFrontEnd, ReservedWordsAndSpecialWords)
{
    PointHost h;
    // Member names after a dot may be reserved words (late-bound here).
    EXPECT_EQ(h.compileError(QStringLiteral("var v: Variant;\r\nbegin v := Obj.Until; v := Obj.Begin; end.")),
              QString());
    // Without a dot before it, a reserved word cannot start an assignment while explicit
    // declarations are required.
    EXPECT_TRUE(h.compileError(QStringLiteral("begin\r\n  Until := 1;\r\nend.")).startsWith(QStringLiteral("Syntax error")));
    // With the option off, the undeclared reserved word Else is accepted as an assignment target.
    // The option is set back afterwards because the rest of the test uses the same host.
    h.scripter.SetOptionExplicit(false);
    EXPECT_EQ(h.compileError(QStringLiteral("begin Else := 1; end.")), QString());
    h.scripter.SetOptionExplicit(true);

    // The assignments sit in a procedure so that v is a local and each store folds into one
    // StoreVarConst. The mixed case of the words shows that case does not matter.
    h.compile(QStringLiteral("procedure P;\r\nvar v: Variant;\r\nbegin v := nil; v := unassigned; v := Null; NOTHING; end;\r\n"
                             "begin end."));
    // The listing joins the constant's name and the variable's, with i3 matching the length of the
    // first part: 3 for NIL, 10 for UNASSIGNED, 4 for NULL. NOTHING as a statement leaves no
    // record, so Ret follows directly.
    EXPECT_EQ(listingPart(listing(h.script()), QStringLiteral("StoreVarConst"), QStringLiteral("Prepare")),
              (QStringList{"StoreVarConst b=4 i3=3 s=NILv", "StoreVarConst b=3 i3=10 s=UNASSIGNEDv",
                           "StoreVarConst b=2 i3=4 s=NULLv", "Ret"}));
    // ABORT ends the run silently.
    QString className;
    // The message is ignored and the exception class is what counts. The output must end after the
    // first WriteLn, because Abort leaves the run before the second.
    errorText([&] { h.run(QStringLiteral("begin WriteLn(1); Abort; WriteLn(2); end.")); }, &className);
    EXPECT_EQ(className, QStringLiteral("EAbort"));
    EXPECT_EQ(h.output, QStringLiteral("1\n"));
    // A declared name comes first: a variable named Exit is a variable.
    EXPECT_EQ(h.run(QStringLiteral("var Exit: Integer;\r\nbegin Exit := 3; WriteLn(Exit); end.")),
              QStringLiteral("3\n"));
}

TEST(PascalFrontEnd, Directives)
{
    PascalHost h;
    const QString formMsg =
        QStringLiteral("Invalid FORM directive syntax. Correct syntax is: \"$FORM CLASSNAME, FILENAME\"");
    const QString classMsg = QStringLiteral("Invalid CLASS directive syntax. Correct syntax is \"$CLASS CLASSNAME\"");
    // A FORM directive needs both a class name and a file name. The first source lacks the file
    // and the second the class, and both get the same message. startsWith leaves room for the text
    // that follows it.
    EXPECT_TRUE(h.compileError(QStringLiteral("{$FORM TForm1}\r\nbegin end.")).startsWith(formMsg));
    EXPECT_TRUE(h.compileError(QStringLiteral("{$FORM , x.dfm}\r\nbegin end.")).startsWith(formMsg));
    EXPECT_TRUE(h.compileError(QStringLiteral("{$CLASS }\r\nbegin end.")).startsWith(classMsg));
    // A directive counts only in a brace comment. In a parenthesis-star comment, or in braces
    // behind a line comment, the text is ignored and no class name is recorded.
    EXPECT_EQ(h.compileError(QStringLiteral("(*$FORM TForm1, f.dfm*)\r\n// {$CLASS X}\r\nbegin end.")), QString());
    EXPECT_TRUE(h.script()->DeclaredClassName().isEmpty());
    // A form directive reads its form file from the search folders.
    EXPECT_EQ(h.compileError(QStringLiteral("{$formx TForm1, f}\r\nbegin end.")),
              QStringLiteral("Cannot find form file \"f\"."));
    // Both names are recorded even though the compile failed on the absent form file. The
    // directive was also written in lower case with an extra letter, formx, and was still taken as
    // FORM.
    EXPECT_EQ(h.script()->DeclaredClassName(), QStringLiteral("TForm1"));
    EXPECT_EQ(h.script()->DeclaredFormFileName(), QStringLiteral("f"));
    // Compiling another source replaces the class name and clears the form file name, since CLASS
    // gives no file.
    EXPECT_EQ(h.compileError(QStringLiteral("{$CLASS TMyThing}\r\nbegin end.")), QString());
    EXPECT_EQ(h.script()->DeclaredClassName(), QStringLiteral("TMyThing"));
    EXPECT_TRUE(h.script()->DeclaredFormFileName().isEmpty());
    // Setting a source without directives is enough to clear the recorded name; no compile is
    // asked for here.
    h.setSource(QStringLiteral("begin end."));
    EXPECT_TRUE(h.script()->DeclaredClassName().isEmpty());
}

TEST(PascalFrontEnd, WatchExpressionScriptAssignsTheExpression)
{
    PascalHost h;
    // The expression is copied into the text as it stands: A is declared nowhere, yet building the
    // script raises no error. The given name is used twice, as the declared variable and as the
    // target of the assignment.
    const QString text = h.script()->WatchExpressionScript(QStringLiteral("W"), QStringLiteral("A + 1"));
    EXPECT_EQ(text, QStringLiteral("procedure ____Dummy; begin end;\r\nvar W;\r\nbegin\r\n  W := A + 1;\r\nend;"));
}

TEST(PascalFrontEnd, RoutineDeclarations)
{
    PascalHost h;
    // No routines: no jump; routines: one jump, before the first.
    h.compile(QStringLiteral("begin end."));
    // With no routine bodies in front of the main block there is nothing to skip.
    EXPECT_EQ(listing(h.script()).filter(QStringLiteral("Jump")).size(), 0);
    h.compile(QStringLiteral("procedure A; begin end;\r\nprocedure B; begin end;\r\nbegin end."));
    const QStringList all = listing(h.script());
    // A single jump passes over both routine bodies. The pattern is anchored so that it matches
    // the instruction name at the start of a record, not text further along.
    EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^Jump"))).size(), 1);
    EXPECT_TRUE(all.first().startsWith(QStringLiteral("Jump")));

    // A function without parentheses has Result; a procedure has none.
    h.compile(QStringLiteral("function F: Integer; begin Result := 7; end;\r\nprocedure P; begin end;\r\n"
                             "begin WriteLn(F); end."));
    // Fetched again after each compile under test, since the routine records belong to the script
    // just compiled.
    TatScriptInfo* info = h.script()->ScriptInfo();
    EXPECT_NE(info->RoutineByName(QStringLiteral("F"))->VariableByName(QStringLiteral("Result")), nullptr);
    EXPECT_EQ(info->RoutineByName(QStringLiteral("P"))->VariableByName(QStringLiteral("Result")), nullptr);
    // The result type is kept as the text written in the declaration.
    EXPECT_EQ(info->RoutineByName(QStringLiteral("F"))->ResultTypeDecl(), QStringLiteral("Integer"));

    // Forward declarations: calls before the implementation reach it.
    EXPECT_EQ(h.run(QStringLiteral("function Even(n: Integer): Boolean; forward;\r\n"
                                   "function Odd(n: Integer): Boolean;\r\nbegin\r\n"
                                   "  if n = 0 then Result := False else Result := Even(n - 1);\r\nend;\r\n"
                                   "function Even(n: Integer): Boolean;\r\nbegin\r\n"
                                   "  if n = 0 then Result := True else Result := Odd(n - 1);\r\nend;\r\n"
                                   "begin WriteLn(Even(10)); WriteLn(Odd(7)); end.")),
              QStringLiteral("True\nTrue\n"));
    // Besides the implemented routine, a record named #Even exists for the forward declaration.
    // Code that walks the routine list will meet it too.
    EXPECT_NE(h.script()->ScriptInfo()->RoutineByName(QStringLiteral("#Even")), nullptr);

    // A body must repeat its forward declaration, both in which parameters are var and in how many
    // there are. Forward is refused after an earlier forward and also after a body. The remaining
    // cases cover calls: too many arguments, a constant passed to a var parameter, assigning to a
    // call and indexing a call.
    const struct {
        const char* source;
        const char* message;
    } errors[] = {
        {"procedure P(var a: Integer); forward;\r\nprocedure P(a: Integer); begin end;\r\nbegin end.",
         "Implementation of routine 'P' differs from previous declaration"},
        {"procedure P(a, b: Integer); forward;\r\nprocedure P(a: Integer); begin end;\r\nbegin end.",
         "Implementation of routine 'P' differs from previous declaration"},
        {"procedure P; forward;\r\nprocedure P; forward;\r\nbegin end.", "Illegal redeclaration of routine 'P'"},
        {"procedure P; begin end;\r\nprocedure P; forward;\r\nbegin end.", "Illegal redeclaration of routine 'P'"},
        {"procedure P(a: Integer); begin end;\r\nbegin P(1, 2); end.",
         "Too many parameters for subroutine 'P'. Expected 1 parameters"},
        {"procedure P(var a: Integer); begin end;\r\nbegin P(1); end.", "Subroutine 'P' expects variable reference"},
        {"function F: Integer; begin end;\r\nbegin F(1) := 2; end.", "Assign to routine 'F' is not allowed"},
        {"function F: Integer; begin end;\r\nbegin WriteLn(F[1]); end.", "Call indexation as an array is not supported"},
    };
    // The messages are compared as prefixes. On a mismatch the source is compiled a second time to
    // print what was actually reported.
    for (const auto& e : errors)
        EXPECT_TRUE(h.compileError(QString::fromLatin1(e.source)).startsWith(QLatin1String(e.message)))
            << e.source << " -> " << h.compileError(QString::fromLatin1(e.source)).toStdString();
}

TEST(PascalFrontEnd, ExternalDeclarations)
{
    PascalHost h;
    // The engine alone has no library of external routines ("_DLL_" comes
    // with the default libraries).
    EXPECT_TRUE(h.compileError(QStringLiteral("procedure P; external 'lib.dll';\r\nbegin end."))
                    .contains(QStringLiteral("Library '_DLL_' not found")));
    // What the declaration records (a silent compile goes on past the report).
    h.setSource(QStringLiteral("procedure P; external 'lib.dll';\r\n"
                               "function F(A: Integer): Integer; stdcall; external 'k.dll' name 'G';\r\nbegin end."));
    // Needed here because a normal compile would stop at the absent library before the
    // declarations could be inspected.
    h.script()->SilentCompile();
    TatScriptInfo* info = h.script()->ScriptInfo();
    // External routines are recorded under their name with @ in front, so looking up plain P would
    // not find this record.
    TatRoutineInfo* p = info->RoutineByName(QStringLiteral("@P"));
    TatRoutineInfo* f = info->RoutineByName(QStringLiteral("@F"));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(f, nullptr);
    // With no convention written, register is the default. F below states stdcall and gets that
    // instead.
    EXPECT_EQ(p->CallingConvention(), ccRegister);
    EXPECT_EQ(p->ExternalDll(), QStringLiteral("lib.dll"));
    // Without a name clause the routine's own name is used as the external one. F has the clause,
    // so its external name is G.
    EXPECT_EQ(p->ExternalName(), QStringLiteral("P"));
    // An external routine has no body in the script, so there is no instruction to point to.
    EXPECT_EQ(p->DeclarationInstruction(), nullptr);
    EXPECT_EQ(f->CallingConvention(), ccStdCall);
    EXPECT_EQ(f->ExternalDll(), QStringLiteral("k.dll"));
    EXPECT_EQ(f->ExternalName(), QStringLiteral("G"));
    EXPECT_EQ(f->ArgCount(), 1);
}

TEST(PascalFrontEnd, UsesAndImportsLoadLibraries)
{
    PascalHost h;
    QStringList loaded;
    // Stands in for a library loader. It marks each name as handled without supplying a library
    // object, which is enough for the compile to go on, and leaves Missing unhandled to provoke
    // the error.
    h.scripter.OnLoadLibrary = [&](TatCustomScripter*, const QString& name, bool isDefault, TatScripterLibrary*&,
                                   bool& handled) {
        // The sign records how the library was requested: uses passes isDefault as true, shown as
        // +, and imports passes false, shown as -.
        loaded << name + (isDefault ? QStringLiteral("+") : QStringLiteral("-"));
        handled = name != QLatin1String("Missing");
    };
    h.compile(QStringLiteral("uses A, B;\r\nimports C;\r\nbegin end."));
    EXPECT_EQ(loaded, (QStringList{"A+", "B+", "C-"}));
    TatUsedUnits* units = h.script()->UsedUnits();
    ASSERT_EQ(units->Count(), 3);
    EXPECT_EQ(units->Items(1)->UnitName(), QStringLiteral("B"));
    EXPECT_TRUE(units->Items(1)->IsDefault());
    EXPECT_FALSE(units->Items(2)->IsDefault());
    // Positions count from 1: in "uses A" the name A is the sixth character.
    EXPECT_EQ(units->Items(0)->DeclSourcePos(), 6);
    // The reported column 13 is the semicolon just after Missing, which fills columns 6 to 12.
    EXPECT_EQ(h.compileError(QStringLiteral("uses Missing;\r\nbegin end.")),
              atSource(QStringLiteral("INTERNAL ERROR\r\nLibrary 'Missing' not found"), 1, 13));
}

// The four output lines follow from the lookup order. Show writes its local Sum, 5. Idle runs the
// script's procedure. V(4) calls the function although a variable v exists, names being
// case-insensitive, and gives 8. In the main block no local Sum is in the way, so Sum(1, 2)
// reaches the host and gives 3.
TEST(PascalFrontEnd, NamesResolveInOrder)
{
    PointHost h;
    // A local variable hides a host routine; a script routine hides a host
    // method; a variable read with arguments is a routine call.
    EXPECT_EQ(h.run(QStringLiteral("procedure Show;\r\nvar Sum: Integer;\r\nbegin Sum := 5; WriteLn(Sum); end;\r\n"
                                   "procedure Idle; begin WriteLn('script'); end;\r\n"
                                   "function V(n: Integer): Integer; begin Result := n * 2; end;\r\n"
                                   "var v: Integer;\r\n"
                                   "begin Show; Idle; v := 1; WriteLn(V(4)); WriteLn(Sum(1, 2)); end.")),
              QStringLiteral("5\nscript\n8\n3\n"));
}

TEST(PascalFrontEnd, HostObjectsPropertiesAndMethods)
{
    PointHost h;
    // The output is traced from this 5. Adding 1 gives 6, the child has 42, the indexes 2 and 3
    // give 12 and 18, and the with block raises x to 60. The late-bound read and the cast by name
    // then both see 60, while Count and Sum(1, 2) each give 3.
    h.point.x = 5;
    EXPECT_EQ(h.run(QStringLiteral("var p: TFrontPoint; v: Variant;\r\nbegin\r\n"
                                   "  Pt.X := Pt.X + 1;\r\n  WriteLn(Pt.X);\r\n"
                                   "  WriteLn(Pt.Child.X);\r\n"
                                   "  p := Pt;\r\n  WriteLn(p[2]);\r\n  WriteLn(Pt[3]);\r\n"
                                   "  with Pt do X := X * 10;\r\n  WriteLn(Pt.X);\r\n"
                                   "  v := Obj;\r\n  WriteLn(v.X);\r\n  WriteLn(TFrontPoint(Obj).X);\r\n"
                                   "  WriteLn(Obj as TFrontPoint.Count);\r\n"
                                   "  WriteLn(Sum(1, 2));\r\nend.")),
              QStringLiteral("6\n42\n12\n18\n60\n60\n60\n3\n3\n"));

    // The cast by name emits nothing; "as" emits the cast; p[2] reads the
    // default property with its index set aside.
    const QStringList all = listing(h.script());
    EXPECT_EQ(all.filter(QStringLiteral("CastClass")).size(), 1);
    const QStringList defaultRead = listingPart(all, QStringLiteral("SaveStackValue"), QStringLiteral("CallProc"));
    // The saved index is loaded again after p is pushed, so it lies above the object when the
    // property call is made.
    EXPECT_EQ(defaultRead, (QStringList{"SaveStackValue i=1", "PushGlobalVar s=p", "LoadStackValue i=1"}));

    // A with object's member whose value has a default property: the index
    // is set aside before the with record, which must stay next to its call.
    h.point.x = 7;
    EXPECT_EQ(h.run(QStringLiteral("begin with Pt do WriteLn(Me[2]); end.")), QStringLiteral("14\n"));
    // The end marker asks for b=1 so that the part runs past the calls of Me and Items and stops
    // before WriteLn, which takes one argument.
    QStringList withPart = listingPart(listing(h.script()), QStringLiteral("SaveStackValue"), QStringLiteral("CallProc b=1"));
    // Seven records are expected: save the index, with object, call Me, push its result, load the
    // index, call Items, push the value. The size is asserted because fixed positions are read
    // below.
    ASSERT_EQ(withPart.size(), 7) << withPart.join(u'|').toStdString();
    EXPECT_EQ(withPart[1], QStringLiteral("WithObject i=1 s=#With1"));
    // Calls are matched in pieces, because the rest of the record holds values that depend on how
    // the members were registered.
    EXPECT_TRUE(withPart[2].startsWith(QStringLiteral("CallProc i=-1"))) << withPart[2].toStdString();
    EXPECT_TRUE(withPart[2].contains(QStringLiteral("s=Me")));
    EXPECT_EQ(withPart.mid(3, 2), (QStringList{"PushOutput", "LoadStackValue i=1"}));
    EXPECT_TRUE(withPart[5].contains(QStringLiteral("i1=1")) && withPart[5].contains(QStringLiteral("s=Items")));
    EXPECT_EQ(withPart[6], QStringLiteral("PushOutput"));

    // The last with object is searched first; each has its own variable.
    EXPECT_EQ(h.run(QStringLiteral("begin with Pt, Pt.Child do WriteLn(X); with Pt.Child, Pt do WriteLn(X); end.")),
              QStringLiteral("42\n7\n"));
    // Two statements with two objects each use four variables, numbered on through the routine, so
    // the second statement does not reuse those of the first.
    EXPECT_NE(h.script()->ScriptInfo()->MainRoutine()->VariableByName(QStringLiteral("#With4")), nullptr);

    // Class references: a class method through the class, the class as a value.
    EXPECT_EQ(h.run(QStringLiteral("var c: Variant;\r\nbegin WriteLn(TFrontPoint.Make.X); c := TFrontPoint; end.")),
              QStringLiteral("7\n"));
    const QStringList classPart = listing(h.script());
    EXPECT_EQ(classPart.filter(QStringLiteral("CallClassProc")).size(), 1);
    // The class used as a value compiles to a push of its index. One match means that the call
    // TFrontPoint.Make does not push the class this way as well.
    EXPECT_EQ(classPart.filter(QStringLiteral("PushClass i=") + QString::number(h.pointClass->Index())).size(), 1);
    // An unknown class in a cast: index -1, later members late-bound.
    h.compile(QStringLiteral("begin WriteLn(Obj as TUnknown.X); end."));
    const QStringList late = listingPart(listing(h.script()), QStringLiteral("CastClass"), QStringLiteral("PushOutput"));
    EXPECT_EQ(late, (QStringList{"CastClass i=-1 s=TUnknown", "CallProc i=-1 ref=1 s=X"}));
}

TEST(PascalFrontEnd, ResolutionErrors)
{
    PointHost h;
    // The sources rely on what PointHost registers: Idle has no result, ReadOnly is an integer
    // without a setter, Items needs one index and Sum takes two or three arguments. An unknown
    // member gets a different message when it is called with arguments than when it is read.
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"var x: Integer;\r\nbegin x; end.", "Variable 'x' cannot be called as a function or routine"},
        {"var x: Integer;\r\nbegin x := Idle; end.", "Method 'Idle' not result any value"},
        {"var x: Integer;\r\nbegin x := Pt.Count.Foo; end.", "Method 'Count' not result an object"},
        {"begin Sum(1); end.", "Not enough actual parameters for method 'Sum'. Expected 2 to 3 parameters"},
        {"begin Sum(1, 2, 3, 4); end.", "Too many parameters for method 'Sum'. Expected 3 parameters"},
        {"begin ReadOnly := 1; end.", "Property 'ReadOnly' cannot be written"},
        {"begin ReadOnly; end.", "Property 'ReadOnly' cannot be called as a method"},
        {"begin WriteLn(Pt.Items); end.", "Invalid array indexing for property 'Items'. Expected 1 dimensions"},
        {"begin WriteLn(Pt.Nope); end.", "Unknown member identifier: 'Nope'"},
        {"begin Pt.Nope(1); end.", "Unknown member method: 'Nope'"},
        {"begin WriteLn(ReadOnly.Foo); end.", "Object required to access member: 'Foo'"},
        {"begin WriteLn(Foo); end.", "Unknown identifier or variable is not declared: 'Foo'"},
        {"begin Idle := 1; end.", "Assign to method 'Idle' is not allowed"},
        {"begin WriteLn(Pt.Count[1]); end.", "Method indexation as an array is not supported"},
        {"var x: Integer;\r\nbegin with x do WriteLn(1); end.", "Undefined class in \"with\" clause. \r\n"},
        {"begin with ReadOnly do WriteLn(1); end.", "Object required in \"with\" clause"},
        {"var x: Integer;\r\nbegin WriteLn(ReadOnly as TFrontPoint); end.", "Object required to cast to 'TFrontPoint'"},
        {"begin continue; end.", "CONTINUE allowed only inside FOR, WHILE or REPEAT"},
    };
    for (const auto& c : cases) {
        // Compared as a prefix, since text such as a source position may follow the message. The
        // one host serves all the cases, so no source may depend on the one before it.
        const QString got = h.compileError(QString::fromLatin1(c.source));
        EXPECT_TRUE(got.startsWith(QLatin1String(c.message))) << c.source << " -> " << got.toStdString();
    }
}

TEST(PascalFrontEnd, UnknownElementHandlerMayRegisterTheName)
{
    PointHost h;
    QStringList asked;
    // Called when a name cannot be resolved. Each query is logged as name and argument count, with
    // exec added when the name is used as a statement.
    h.scripter.OnUnknownElement = [&](TatCustomScripter* s, TElementContext& c) {
        asked << c.ElementName + QStringLiteral("/") + QString::number(c.ArgCount)
                     + (c.Operation == doExec ? QStringLiteral("/exec") : QString());
        if (c.ElementName == QLatin1String("Later")) {
            // The argument count must match the call Later(1), or the repeated lookup would find
            // the method and then refuse the call.
            s->DefineMethod(QStringLiteral("Later"), 1, tkNone, nullptr, MachineMethod<&PointHost::nothing>(&h));
            // Asks the compiler to look the name up again. Without it the new method would go
            // unused and the compile would fail as it does for Never.
            c.RepeatChecking = true;
        }
    };
    EXPECT_EQ(h.compileError(QStringLiteral("begin Later(1); end.")), QString());
    EXPECT_TRUE(h.compileError(QStringLiteral("begin Never; end.")).startsWith(QStringLiteral("Unknown identifier")));
    // One query per name: after the method is registered, the repeated lookup finds Later and does
    // not ask again.
    EXPECT_EQ(asked, (QStringList{"Later/1/exec", "Never/0/exec"}));
}

} // namespace
