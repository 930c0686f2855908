// The compile driver of scripts: compile errors with their positions,
// silent compiles, repeatable code, the compiled state, source changes and
// run-time errors reported with their positions.
#include "basic_fixture.h"
#include "pascal_fixture.h"

namespace {

TEST(Compiler, CompileErrorsEndWithTheirSourcePosition)
{
    const struct {
        const char* source;
        QString message;
    } cases[] = {
        // The character at the farthest position the parser reached.
        {"begin\n  x := ;\nend.", atSource(QStringLiteral("Syntax error"), 2, 8)},
        {"var a: Integer;\nbegin\n  a := 1 +;\nend.", atSource(QStringLiteral("Syntax error"), 3, 11)},
        {"begin\n  for i := 1 to 2 do WriteLn(i);\nend.",
         atSource(QStringLiteral("Undeclared variable 'i'"), 2, 18)},
        {"begin\n  x := 1;\nend.",
         atSource(QStringLiteral("Unknown identifier or variable is not declared: 'x'"), 2, 5)},
        {"var a: Integer;\n    a: string;\nbegin end.",
         atSource(QStringLiteral("Redeclaration of global identifier 'a'"), 2, 14)},
        {"procedure P;\nvar a, a: Integer;\nbegin end;\nbegin end.",
         atSource(QStringLiteral("Redeclaration of identifier 'a'"), 2, 9)},
        {"const C = 1;\nbegin\n  C := 2;\nend.",
         atSource(QStringLiteral("Cannot assign a value to constant 'C'"), 3, 5)},
        {"procedure P; forward;\nbegin\n  P;\nend.",
         atSource(QStringLiteral("Unknown method ou subroutine: 'P'"), 3, 4)},
        {"begin\n  Foo(1);\nend.", atSource(QStringLiteral("Unknown method or routine: 'Foo'"), 2, 9)},
        {"begin\n  Foo();\nend.", atSource(QStringLiteral("Unknown method or routine: 'Foo'"), 2, 8)},
        {"var a: Integer;\nbegin\n  a := b.c;\nend.",
         atSource(QStringLiteral("Unknown identifier or variable is not declared: 'b'"), 3, 10)},
        {"begin\n  break;\nend.", atSource(QStringLiteral("BREAK allowed only inside FOR, WHILE or REPEAT"), 2, 8)},
        {"procedure P(a: Integer);\nbegin end;\nbegin\n  P;\nend.",
         atSource(QStringLiteral("Not enough actual parameters for subroutine 'P'. Expected 1 parameters"), 4, 4)},
        {"procedure P; begin end;\nprocedure P; begin end;\nbegin end.",
         atSource(QStringLiteral("Illegal reimplementation of routine 'P'.\r\nUse forward clause for prototyping"), 2, 12)},
        {"procedure P(a: Integer); forward;\nprocedure P(b: Integer); begin end;\nbegin end.",
         atSource(QStringLiteral("Implementation of routine 'P' differs from previous declaration"), 2, 14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        PascalHost h;
        EXPECT_EQ(h.compileError(QString::fromLatin1(c.source)), c.message);
        EXPECT_FALSE(h.scripter.Compiled());
    }
}

TEST(Compiler, CompileErrorEventGetsRowAndColumnAndMayAbortSilently)
{
    PascalHost h;
    int row = 0, col = 0;
    QString seen;
    h.scripter.OnCompileError = [&](TatCustomScripter*, QString& msg, int r, int c, bool& show) {
        seen = msg;
        row = r;
        col = c;
        show = false;
    };
    QString className;
    const QString msg = errorText([&] { h.compile(QStringLiteral("begin\n  x := ;\nend.")); }, &className);
    EXPECT_EQ(className, QStringLiteral("EAbort"));
    EXPECT_EQ(seen, QStringLiteral("Syntax error"));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 8);
}

// A compile that makes code, and wants memory for it, gives up the subtrees
// of the statements it scanned, the first first; the binding that follows,
// wanting more, the rest of the tree; a silent compile (code insight) keeps
// its whole tree. Either way the script runs the same.
TEST(Compiler, ACompileWantingMemoryGivesUpScannedStatements)
{
    QString source = QStringLiteral("var s, i: Integer;\nprocedure Add(n: Integer);\nbegin\n  s := s + n;\nend;\n"
                                    "begin\n  s := 0;\n");
    for (int i = 0; i < 3000; ++i)
        source += QStringLiteral("  i := %1; if i mod 3 = 0 then Add(i) else s := s - 1;\n").arg(i);
    source += QStringLiteral("  WriteLn(s);\nend.");
    // The statements of blocks with no children, and all of them.
    auto blockStatements = [](const TatScript* script) {
        int childless = 0, all = 0;
        std::vector<const TNoTerminalNode*> pending{script->Parser()->Node()};
        while (!pending.empty()) {
            const TNoTerminalNode* n = pending.back();
            pending.pop_back();
            for (int i = 0; i < n->Nodes().Count(); ++i) {
                const TNoTerminalNode* child = n->Items(i);
                if (child->NoTerminal() && child->NoTerminal()->IdS() == QStringLiteral("statement")
                    && n->NoTerminal()->IdS() == QStringLiteral("block")) {
                    ++all;
                    childless += child->Nodes().Count() == 0;
                } else {
                    pending.push_back(child);
                }
            }
        }
        return std::pair{childless, all};
    };
    const QString expected = QStringLiteral("%1\n").arg(3 * 999 * 1000 / 2 - 2000);
    PascalHost h;
    block_store_detail::trimPool();   // the code's records take new memory
    h.compile(source);
    const auto [released, all] = blockStatements(h.script());
    EXPECT_EQ(all, 6002);   // the routine's subtree went too
    EXPECT_GT(released, 1000);
    h.output.clear();
    h.scripter.Execute();   // (binds the code first)
    EXPECT_EQ(h.output, expected);
    // Memory wanted while the code is bound takes the scanned statements,
    // then the rest of the tree.
    {
        block_store_detail::trimPool();
        const block_store_detail::ReclaimerScope scope(h.script()->BindingReclaimer());
        std::vector<void*> wanted;
        while (h.script()->Parser()->Node()->Nodes().Count() > 0 && wanted.size() < 500)
            wanted.push_back(block_store_detail::takePoolBlock());
        EXPECT_EQ(h.script()->Parser()->Node()->Nodes().Count(), 0) << wanted.size();
        for (void* block : wanted)
            block_store_detail::givePoolBlock(block);
    }
    h.script()->SilentCompile();
    EXPECT_EQ(blockStatements(h.script()), std::pair(0, 6003));
    h.output.clear();
    h.script()->Compile();
    h.scripter.Execute();
    EXPECT_EQ(h.output, expected);
}

TEST(Compiler, SameSourceGivesTheSameInstructions)
{
    const QString source = QStringLiteral(
        "var g: Integer;\n"
        "function Fact(n: Integer): Integer;\n"
        "begin\n  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);\nend;\n"
        "var i: Integer; s: string;\n"
        "begin\n"
        "  for i := 1 to 10 do begin\n"
        "    if i = 3 then continue;\n    if i > 6 then break;\n"
        "    case i of 1, 2: s := 'a'; 4: s := 'b' else s := 'c' end;\n"
        "    while g < i do g := g + 1;\n"
        "    try WriteLn(Fact(i)); finally g := g - 1 end;\n"
        "  end;\nend.");
    auto dump = [](const TatScript* script) {
        QStringList out;
        for (const TSimplifiedCode* r = script->FirstInstruction(); r; r = r->Next)
            out << listRecord(*r) + QStringLiteral(" @") + QString::number(r->DebugInfo(), 16);
        return out;
    };
    PascalHost h;
    h.compile(source);
    const QStringList first = dump(h.script());
    ASSERT_GT(first.size(), 50);
    h.script()->Compile();
    EXPECT_EQ(dump(h.script()), first);
    PascalHost other;
    other.compile(source);
    EXPECT_EQ(dump(other.script()), first);
}

// A compile that makes code keeps a chain of a name alone (a variable, a
// routine called without arguments) with its name alone, where the silent
// compile of code insight keeps every node: both make the same records at
// the same positions, and declare the same variables at the same places,
// for names alone, with an empty argument list, indexes, members and
// chains of them, by-reference arguments, and Basic's variables declared
// where they are first written.
TEST(Compiler, AFullCompileMakesWhatASilentOneMakes)
{
    const QString pascal[] = {
        QStringLiteral("var g, a: Integer; t: array[4];\n"
                       "function F: Integer;\nbegin\n  Result := g + 1;\nend;\n"
                       "procedure P(var x: Integer; y: Integer);\nbegin\n  x := x + y; g := F;\nend;\n"
                       "procedure Q;\nbegin\n  P(g, a);\nend;\n"
                       "var s: Variant;\nbegin\n  a := 3; g := a * F - F() + t[a mod 4];\n  Q; Q();\n  P(a, g);\n"
                       "  s := [1, [2, 3]]; WriteLn(s[1][0] + s[1, 1]);\n  t[1] := g; WriteLn(t[1]);\n"
                       "  if g > a then WriteLn(F) else WriteLn(g);\nend."),
        QStringLiteral("var x, y: Integer;\nbegin\n  x := y;\n  y := Unknown;\nend."),
    };
    const QString basic[] = {
        QStringLiteral("DIM g\r\nSUB P(BYREF x, y)\r\n  x = x + y\r\nEND SUB\r\nFUNCTION F\r\n  F = g + 1\r\nEND FUNCTION\r\n"
                       "g = 2\r\nk = g + F\r\nP(k, g)\r\nP(k, F())\r\nm = k\r\nWriteLn(m + F)\r\n"),
    };
    auto dump = [](const TatScript* script) {
        QStringList out;
        for (const TSimplifiedCode* r = script->FirstInstruction(); r; r = r->Next)
            out << listRecord(*r) + QStringLiteral(" @") + QString::number(r->DebugInfo(), 16);
        if (const TatRoutineInfo* main = script->ScriptInfo()->MainRoutine())
            for (int i = 0; i < main->Variables()->Count(); ++i)
                out << main->Variables()->Items(i)->VarName() + u'@'
                           + QString::number(main->Variables()->Items(i)->DeclarationSourcePos());
        return out;
    };
    auto both = [&](PascalHost& h, const QString& source) {
        SCOPED_TRACE(source.toStdString());
        h.setSource(source);
        h.script()->SilentCompile();
        h.script()->ExpandDebugInfo(false);   // (as a full compile leaves them)
        const QStringList silent = dump(h.script());
        ASSERT_GT(silent.size(), 5);
        const QString error = errorText([&] { h.script()->Compile(); });
        if (error.isEmpty())
            EXPECT_EQ(dump(h.script()), silent);
        else
            EXPECT_TRUE(error.contains(QStringLiteral("'Unknown'"))) << error.toStdString();
    };
    for (const QString& source : pascal) {
        PascalHost h;
        both(h, source);
    }
    for (const QString& source : basic) {
        BasicHost h;
        h.scripter.SetOptionExplicit(false);
        both(h, source);
    }
}

TEST(Compiler, SilentCompileReportsNothing)
{
    PascalHost h;
    bool reported = false;
    h.scripter.OnCompileError = [&](TatCustomScripter*, QString&, int, int, bool&) { reported = true; };
    // Errors of the code generators are skipped and their normal result
    // produced: the undeclared loop variable is declared, the redeclared
    // name twice, the call of a routine never implemented stays.
    h.setSource(QStringLiteral("procedure Q; forward;\nvar a, a: Integer;\nbegin\n  for k := 1 to 2 do Q;\nend."));
    h.script()->SilentCompile();
    EXPECT_FALSE(reported);
    EXPECT_TRUE(h.script()->SilentCompiled());
    EXPECT_FALSE(h.script()->Compiled());
    TatRoutineInfo* main = h.script()->ScriptInfo()->MainRoutine();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main->VariableByName(QStringLiteral("k")), nullptr);
    EXPECT_EQ(main->Variables()->Count(), 5);   // Result, a, a, #ForStop1, k

    // A syntax error leaves a partial tree, scanned all the same.
    h.setSource(QStringLiteral("var a: Integer;\nbegin\n  a := ;\nend."));
    EXPECT_EQ(errorText([&] { h.script()->SilentCompile(); }), QString());
    EXPECT_FALSE(reported);
    EXPECT_TRUE(h.script()->SilentCompiled());
    EXPECT_FALSE(h.script()->Compiled());
}

TEST(Compiler, CompiledStateFollowsTheSource)
{
    PascalHost h;
    h.compile(QStringLiteral("begin WriteLn(1); end."));
    TatScript* s = h.script();
    EXPECT_TRUE(s->Compiled());
    EXPECT_TRUE(s->SilentCompiled());
    EXPECT_GT(s->InstructionCount(), 0);
    EXPECT_EQ(s->ScriptInfo()->CodeSize(), s->InstructionCount());
    // Unchanged value: nothing happens; false clears.
    const pSimplifiedCode first = s->FirstInstruction();
    s->SetCompiled(true);
    EXPECT_EQ(s->FirstInstruction(), first);
    s->SetCompiled(false);
    EXPECT_FALSE(s->Compiled());
    EXPECT_EQ(s->FirstInstruction(), nullptr);
    EXPECT_EQ(s->InstructionCount(), 0);
    s->SetCompiled(true);
    EXPECT_TRUE(s->Compiled());
    // A new source clears the code.
    h.setSource(QStringLiteral("begin WriteLn(2); end."));
    EXPECT_FALSE(s->Compiled());
    EXPECT_EQ(s->FirstInstruction(), nullptr);
    h.output.clear();
    h.scripter.Execute();   // compiles on demand
    EXPECT_EQ(h.output, QStringLiteral("2\n"));
}

TEST(Compiler, PositionsBecomeRowsAndColumns)
{
    PascalHost h;
    h.compile(QStringLiteral("var g: Integer;\nbegin\ng := 5;\nend."));
    EXPECT_TRUE(h.script()->ExpandedDebugInfo());
    // The store's push of 5 is folded nowhere (global); the push sits on
    // line 3 at the literal.
    const TSimplifiedCode* push = nullptr;
    for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r; r = r->Next)
        if (r->OpCode == inPushInteger)
            push = r;
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->DebugInfo(), int32_t((6u << 20) + 3u));
    // The main block's prepare record is at the first character of line 2.
    const TSimplifiedCode* prepare = h.script()->ScriptInfo()->MainRoutine()->DeclarationInstruction();
    EXPECT_EQ(prepare->DebugInfo(), int32_t((1u << 20) + 2u));
}

TEST(Compiler, RuntimeErrorReachesTheErrorEventWithItsPosition)
{
    PascalHost h;
    int row = 0, col = 0, calls = 0;
    h.scripter.OnRuntimeError = [&](TatCustomScripter*, QString&, int r, int c, bool&) {
        ++calls;
        row = r;
        col = c;
    };
    const QString msg = errorText(
        [&] { h.run(QStringLiteral("var z: Integer;\nbegin\n  z := 0;\n  WriteLn(10 div z);\nend.")); });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(row, 4);
    EXPECT_GT(col, 10);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("RUNTIME ERROR\r\n"))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("Source position: 4,"))) << msg.toStdString();
}

// not of Null follows one rule whether the operand is written as a constant
// or held in a variable: the conversion error of the operator.
TEST(Compiler, NotOfNullFailsTheSameForAConstantAndAVariable)
{
    const char* const programs[] = {
        "begin\n  WriteLn(not (Null));\nend.",
        "var v;\nbegin\n  v := Null;\n  WriteLn(not v);\nend.",
        "var v;\nbegin\n  v := not (Null);\nend.",
    };
    for (const char* program : programs) {
        PascalHost h;
        const QString msg = errorText([&] { h.run(QString::fromLatin1(program)); });
        EXPECT_TRUE(msg.contains(QStringLiteral("Could not convert variant of type (Null) into type (Double) when "
                                                "evaluating instruction OperNot")))
            << program << ' ' << msg.toStdString();
    }
}

TEST(Compiler, SourceCannotChangeWhileTheScriptRuns)
{
    PascalHost h;
    QString fatal;
    struct Changer {
        PascalHost* h;
        QString* fatal;
        void change(TatVirtualMachine&)
        {
            *fatal = errorText([&] { h->setSource(QStringLiteral("begin end.")); });
        }
    } changer{&h, &fatal};
    h.scripter.DefineMethod(QStringLiteral("Change"), 0, tkNone, nullptr, MachineMethod<&Changer::change>(&changer));
    const QString source = QStringLiteral("begin\n  Change;\n  WriteLn('still here');\nend.");
    EXPECT_EQ(h.run(source), QStringLiteral("still here\n"));
    EXPECT_EQ(fatal, QStringLiteral("Cannot change script source code while script is running."));
    EXPECT_EQ(h.script()->SourceCode(), StringsFromText(source));
}

TEST(Compiler, OptionExplicitOffDeclaresAssignedNames)
{
    PascalHost h;
    h.scripter.SetOptionExplicit(false);
    EXPECT_EQ(h.run(QStringLiteral("procedure P;\nbegin\n  x := 5;\n  WriteLn(x);\nend;\n"
                                   "begin\n  P;\n  y := 'main';\n  WriteLn(y);\nend.")),
              QStringLiteral("5\nmain\n"));
    EXPECT_NE(h.script()->ScriptInfo()->RoutineByName(QStringLiteral("P"))->VariableByName(QStringLiteral("x")),
              nullptr);
    // Reading a name nobody declared stays an error.
    EXPECT_EQ(h.compileError(QStringLiteral("begin\n  x := y;\nend.")),
              atSource(QStringLiteral("Unknown identifier or variable is not declared: 'y'"), 2, 9));
}

} // namespace
