// Instruction listings the Pascal front end produces for small constructs:
// declarations of arrays, operator precedence, folded stores, short-circuit
// evaluation, loops, case statements, try blocks and host calls with var
// arguments.
#include "pascal_fixture.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"

namespace {

// The listing of a procedure P's body (after its inPrepare, up to its inRet).
QStringList bodyOfP(PascalHost& h, const QString& declarations, const QString& body)
{
    // The body is wrapped in a procedure so that its variables are locals with fixed indexes and
    // its stores can fold. The empty main block adds nothing to the part that is cut out.
    h.compile(QStringLiteral("procedure P;\r\n") + declarations + QStringLiteral("\r\nbegin\r\n") + body
              + QStringLiteral("\r\nend;\r\nbegin end."));
    const QStringList all = listing(h.script());
    QStringList part = listingPart(all, QStringLiteral("Prepare"), QStringLiteral("Ret"));
    part.removeFirst();
    return part;
}

// The order fixes the variable indexes in the expected listings: a, b and c are 0 to 2, x is 3, y
// 4, s 5, t 6 and q 7, with 0 left out of the output. Hidden variables such as #ForStop1 and
// #Case1 follow at 8. Adding or moving a name here shifts them all.
const QString kLocals = QStringLiteral("var a, b, c, x, y: Integer; s, t: string; q: Boolean;");

TEST(PascalListing, ArrayDeclarations)
{
    PascalHost h;
    h.compile(QStringLiteral("var a, b: array[10];\r\nbegin end."));
    // The bound is pushed once for both names. It stays on the stack while each variable gets an
    // InitArray of its own, and Drop removes it at the end.
    EXPECT_EQ(listing(h.script()),
              (QStringList{"GlobalPrepare i=2", "PushInteger v=10", "InitArray i=1", "StoreGlobalVar s=a",
                           "InitArray i=1", "StoreGlobalVar i=1 s=b", "Drop i=1", "Prepare i=1 s=___MAIN___",
                           "PushVar s=Result", "Ret"}));

    // Locals; the bound 0..10 pushes 10 as well.
    EXPECT_EQ(bodyOfP(h, QStringLiteral("var a, b: array[0..10] of Integer;"), QString()),
              (QStringList{"PushInteger v=10", "InitArray i=1", "StoreVar s=a", "InitArray i=1",
                           "StoreVar i=1 s=b", "Drop i=1"}));
}

TEST(PascalListing, OperatorPrecedence)
{
    PascalHost h;
    // The order of the operators shows the grouping. Operators of equal rank go from left to
    // right, so a - b - c is (a - b) - c. The unary ones bind tightest: not a = b is (not a) = b,
    // and -x ^ 2 is (-x) ^ 2, which gives 9 for x = 3.
    const struct {
        const char* source;
        QStringList code;
    } cases[] = {
        {"x := a + b * c;", {"PushVar s=a", "PushVar i=1 s=b", "PushVar i=2 s=c", "OperMul", "OperAdd",
                             "StoreVar i=3 s=x"}},
        {"x := a - b - c;", {"PushVar s=a", "PushVar i=1 s=b", "OperSub", "PushVar i=2 s=c", "OperSub",
                             "StoreVar i=3 s=x"}},
        {"q := not a = b;", {"PushVar s=a", "OperNot", "PushVar i=1 s=b", "OperEqual", "StoreVar i=7 s=q"}},
        {"x := -x ^ 2;", {"PushVar i=3 s=x", "OperNeg", "PushInteger v=2", "OperExp", "StoreVar i=3 s=x"}},
        {"x := (a + b) * c div 2 mod y;",
         {"PushVar s=a", "PushVar i=1 s=b", "OperAdd", "PushVar i=2 s=c", "OperMul", "PushInteger v=2", "OperDiv",
          "PushVar i=4 s=y", "OperMod", "StoreVar i=3 s=x"}},
        {"q := a < b = (c > x);", {"PushVar s=a", "PushVar i=1 s=b", "OperLess", "PushVar i=2 s=c",
                                   "PushVar i=3 s=x", "OperGreater", "OperEqual", "StoreVar i=7 s=q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(bodyOfP(h, kLocals, QString::fromLatin1(c.source)), c.code);
    }
}

TEST(PascalListing, StoresFoldTheirPush)
{
    PascalHost h;
    // Storing a constant or a plain variable takes one record instead of a push and a store. The
    // text joins the value and the target: abcs is 'abc' stored in s, with i3=3 marking where the
    // name starts, and the empty string shows no length. A comparison leaves its result on the
    // stack, so q := a > b still needs StoreVar.
    EXPECT_EQ(bodyOfP(h, kLocals,
                      QStringLiteral("s := 'abc'; s := ''; t := s; x := 5; x := 2.5; q := Null; q := a > b;")),
              (QStringList{"StoreVarString i=5 i3=3 s=abcs", "StoreVarString i=5 s=s", "CopyVar i=5 i2=6 i3=1 s=st",
                           "StoreVarInteger i=3 v=5 s=x", "StoreVarDouble i=3 d=2.5 s=x",
                           "StoreVarConst b=2 i=7 i3=4 s=NULLq", "PushVar s=a", "PushVar i=1 s=b", "OperGreater",
                           "StoreVar i=7 s=q"}));

    // A var argument is stored through: the Ref forms.
    h.compile(QStringLiteral("procedure P(var r: Integer; var w: string);\r\nvar l: Integer;\r\nbegin\r\n"
                             "  r := 1; w := 'x'; r := l; l := r;\r\nend;\r\nbegin end."));
    const QStringList all = listing(h.script());
    // Arguments have negative indexes, the last one at -1, so r is -2 and w is -1. Writing to r or
    // w uses a Ref form, while reading r in l := r uses the plain CopyVar.
    EXPECT_EQ(listingPart(all, QStringLiteral("StoreVarRefInteger"), QStringLiteral("Ret")),
              (QStringList{"StoreVarRefInteger i=-2 v=1 s=r", "StoreVarRefString i=-1 i3=1 s=xw",
                           "CopyVarRef i2=-2 i3=1 s=lr", "CopyVar i=-2 i3=1 s=rl"}));

    // Globals never fold.
    h.compile(QStringLiteral("var g: string;\r\nbegin g := 'abc'; end."));
    // No end marker is given, so the part runs to the end of the script and takes in the main
    // block's closing records.
    EXPECT_EQ(listingPart(listing(h.script()), QStringLiteral("PushString")),
              (QStringList{"PushString s=abc", "StoreGlobalVar s=g", "PushVar s=Result", "Ret"}));
}

TEST(PascalListing, ShortCircuitAndOr)
{
    PascalHost h;
    // The test after the left operand jumps to the record after the operator.
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("q := (a = 1) or (b = 2) and (c = 3);")),
              (QStringList{"PushVar s=a", "PushInteger v=1", "OperEqual", "TestIfTrue i=15", "PushVar i=1 s=b",
                           "PushInteger v=2", "OperEqual", "TestIfFalse i=14", "PushVar i=2 s=c", "PushInteger v=3",
                           "OperEqual", "OperAnd", "OperOr", "StoreVar i=7 s=q"}));
    // The whole listing is indexed by record number, which lets the jump targets be checked. The
    // test for "and" goes to 14, the OperOr right behind OperAnd at 13, and the test for "or" goes
    // to 15, the final store.
    const QStringList all = listing(h.script());
    ASSERT_GT(all.size(), 15);
    EXPECT_EQ(all[13], QStringLiteral("OperAnd"));
    EXPECT_EQ(all[14], QStringLiteral("OperOr"));

    // A left operand that an arithmetic operator gives is a number, never a
    // Boolean: no test. Any other left operand keeps it.
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("q := (a + b) and c;")),
              (QStringList{"PushVar s=a", "PushVar i=1 s=b", "OperAdd", "PushVar i=2 s=c", "OperAnd",
                           "StoreVar i=7 s=q"}));
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("q := a - 1 or b;")),
              (QStringList{"PushVar s=a", "PushInteger v=1", "OperSub", "PushVar i=1 s=b", "OperOr",
                           "StoreVar i=7 s=q"}));
    // All these operators have the rank of "and", so its left operand is the result of shl, a
    // number, and no test is emitted.
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("q := a * b div c mod 3 shl 1 and c;")).filter(QStringLiteral("Test")),
              QStringList{});
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("q := (a / b) or c;")).filter(QStringLiteral("Test")), QStringList{});
    // The count depends on what stands directly left of the operator. In a + b * c and c that is
    // the product b * c, so there is no test; in a + b and c it is the variable b, so there is
    // one. The results of "not" and of unary minus keep their test.
    const std::pair<const char*, int> tests[] = {{"q := not a and b;", 1}, {"q := -a and b;", 1},
                                                 {"q := (a and b) and c;", 2}, {"q := (a = b) or c;", 1},
                                                 {"q := a + b * c and c;", 0}, {"q := a + b and c;", 1}};
    for (const auto& [source, count] : tests)
        EXPECT_EQ(bodyOfP(h, kLocals, QString::fromLatin1(source)).filter(QStringLiteral("Test")).size(), count)
            << source;

    // Without short-circuit evaluation both operands are always computed and no test is emitted.
    // This comes last because the option stays off for the host.
    h.scripter.SetShortBooleanEval(false);
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("q := a or b;")),
              (QStringList{"PushVar s=a", "PushVar i=1 s=b", "OperOr", "StoreVar i=7 s=q"}));
}

// A for loop pushes its start value, saves the limit once in #ForStop1, and stores x at record 4.
// The step at the bottom pushes x plus the increment and jumps back to that same store, so one
// record serves both the first value and the later ones.
TEST(PascalListing, Loops)
{
    PascalHost h;
    // Record indexes: 0 jump to main, 1 prepare, the body from 2.
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("for x := 1 to a do y := x;")),
              (QStringList{"PushInteger v=1", "CopyVar i2=8 i3=1 s=a#ForStop1", "StoreVar i=3 s=x",
                           "PushVar i=3 s=x", "PushVar i=8 s=#ForStop1", "OperLE b=1", "JumpIfFalse i=14",
                           "CopyVar i=3 i2=4 i3=1 s=xy", "PushInteger v=1", "PushVar i=3 s=x", "OperAdd b=1",
                           "Jump i=4"}));
    // A constant limit folds into its store, and downto compares with OperGE and adds -1. Continue
    // jumps to 10, where the step begins; a jump back to the test would skip the step and never
    // end.
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("for x := 3 downto 1 do continue;")),
              (QStringList{"PushInteger v=3", "StoreVarInteger i=8 v=1 s=#ForStop1", "StoreVar i=3 s=x",
                           "PushVar i=3 s=x", "PushVar i=8 s=#ForStop1", "OperGE b=1", "JumpIfFalse i=14",
                           "Jump i=10", "PushInteger v=-1", "PushVar i=3 s=x", "OperAdd b=1", "Jump i=4"}));
    // A fractional step is a double.
    QStringList body = bodyOfP(h, kLocals, QStringLiteral("for x := 0 to 1 step 0.25 do break;"));
    // Records 7 to 10. Break jumps to 14, the same place the failed test goes to, just past the
    // loop.
    EXPECT_EQ(body.mid(5, 4), (QStringList{"OperLE b=1", "JumpIfFalse i=14", "Jump i=14", "PushDouble d=0.25"}));

    // The condition is evaluated at record 2 on every round, and the closing jump returns there. A
    // false result leaves to 11, the record after that jump.
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("while x < 3 do x := x + 1;")),
              (QStringList{"PushVar i=3 s=x", "PushInteger v=3", "OperLess", "JumpIfFalse i=11", "PushVar i=3 s=x",
                           "PushInteger v=1", "OperAdd", "StoreVar i=3 s=x", "Jump i=2"}));
    // Continue jumps to 11, where the until condition starts, so the condition is still tested.
    // The last jump returns to the top while that condition is false.
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("repeat if x = 2 then continue; x := x + 1 until x > 3;")),
              (QStringList{"PushVar i=3 s=x", "PushInteger v=2", "OperEqual", "JumpIfFalse i=7", "Jump i=11",
                           "PushVar i=3 s=x", "PushInteger v=1", "OperAdd", "StoreVar i=3 s=x", "PushVar i=3 s=x",
                           "PushInteger v=3", "OperGreater", "JumpIfFalse i=2"}));
}

TEST(PascalListing, IfAndCase)
{
    PascalHost h;
    // Without an else part the false jump goes to 7, straight past the branch, and no closing jump
    // is needed.
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("if a = 1 then x := 1;")),
              (QStringList{"PushVar s=a", "PushInteger v=1", "OperEqual", "JumpIfFalse i=7",
                           "StoreVarInteger i=3 v=1 s=x"}));
    // With else, the first branch ends in a jump to 9. Without it, execution would run on into the
    // second store at 8.
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("if a = 1 then x := 1 else x := 2;")),
              (QStringList{"PushVar s=a", "PushInteger v=1", "OperEqual", "JumpIfFalse i=8",
                           "StoreVarInteger i=3 v=1 s=x", "Jump i=9", "StoreVarInteger i=3 v=2 s=x"}));
    // The first tests of a branch jump to its match when equal, the last one
    // to the next branch when not equal.
    EXPECT_EQ(bodyOfP(h, kLocals, QStringLiteral("case a of 1, 2: x := 1; 3: x := 2; else x := 3 end;")),
              (QStringList{"CopyVar i2=8 i3=1 s=a#Case1", "PushInteger v=1", "VarTest b=1 i=7 i2=8 s=#Case1",
                           "PushInteger v=2", "VarTest i=9 i2=8 s=#Case1", "StoreVarInteger i=3 v=1 s=x",
                           "Jump i=14", "PushInteger v=3", "VarTest i=13 i2=8 s=#Case1",
                           "StoreVarInteger i=3 v=2 s=x", "Jump i=14", "StoreVarInteger i=3 v=3 s=x"}));
}

TEST(PascalListing, TryBlocks)
{
    PascalHost h;
    // The first operand of each try record is where its finally or except part begins, and the
    // second is the record after the whole statement. The finally part is record 5 and ends before
    // 6, where the second try starts; its except part is record 8 and ends before 9.
    EXPECT_EQ(bodyOfP(h, kLocals,
                      QStringLiteral("try x := 1; y := 2; finally x := 3; end; try x := 4; except x := 5; end;")),
              (QStringList{"TryFinally i=5 i2=6", "StoreVarInteger i=3 v=1 s=x", "StoreVarInteger i=4 v=2 s=y",
                           "StoreVarInteger i=3 v=3 s=x", "TryExcept i=8 i2=9", "StoreVarInteger i=3 v=4 s=x",
                           "StoreVarInteger i=3 v=5 s=x"}));
}

TEST(PascalListing, RoutinesAndCalls)
{
    PascalHost h;
    h.compile(QStringLiteral("function F(n: Integer; var r: Integer): Integer;\r\nbegin\r\n  if n > 0 then exit;\r\n"
                             "  Result := n;\r\nend;\r\nvar k: Integer;\r\nbegin\r\n  k := F(1, k);\r\nend."));
    // Exit jumps to 8, the push of Result, so an early exit still returns a value. The call's i=1
    // is the Prepare record of F. k, declared after the function, is a local of the main block at
    // index 1, behind Result, so it is passed with PushVarByRef and no GlobalPrepare appears.
    EXPECT_EQ(listing(h.script()),
              (QStringList{"Jump i=10", "Prepare i=1 s=F", "PushVar i=-2 s=n", "PushInteger v=0", "OperGreater",
                           "JumpIfFalse i=7", "Jump i=8 s=EXIT", "CopyVar i=-2 i3=1 s=nResult", "PushVar s=Result",
                           "Ret", "Prepare i=2 s=___MAIN___", "PushInteger v=1", "PushVarByRef i=1 s=k",
                           "Call b=2 i=1 s=F", "PushOutput", "StoreVar i=1 s=k", "PushVar s=Result", "Ret"}));
}

TEST(PascalListing, HostMethodWithVarArgument)
{
    PascalHost h;
    struct Counter {
        // Writes the doubled value back into argument 0. The caller sees it only if that argument
        // was passed by reference.
        void twice(TatVirtualMachine& m) { m.SetInputArg(0, Variant(int32_t(m.GetInputArgAsInteger(0) * 2))); }
    } counter;
    TatMethod* twice = h.scripter.DefineMethod(QStringLiteral("Twice"), 2, tkNone, nullptr,
                                               MachineMethod<&Counter::twice>(&counter));
    // Argument numbers count from 0, so the first argument is the var one. That is why Twice(n, n)
    // pushes n by reference and then by value.
    twice->SetVarArgs({0});
    TatMethod* writeLn = h.scripter.InternalInstance()->atClass()->MethodByName(QStringLiteral("WriteLn"));
    ASSERT_NE(writeLn, nullptr);
    // Rebuilds the expected method reference: 3 in the low bits, the method index from bit 2 and
    // the class index from bit 17, in hexadecimal. Method 5 of class 1 would be 20 + 131072 + 3 =
    // 131095, or 20017. The indexes are looked up, so registering more methods does not break the
    // test.
    auto ref = [](const TatMethod* m) {
        return QString::number((uint32_t(m->Index()) << 2) + (uint32_t(m->atClass()->Index()) << 17) + 3, 16);
    };
    const QString cls = h.scripter.InternalInstance()->atClass()->Name();
    h.compile(QStringLiteral("var n: Integer;\r\nbegin\r\n  n := 4;\r\n  Twice(n, n);\r\n  WriteLn(n);\r\nend."));
    EXPECT_EQ(listingPart(listing(h.script()), QStringLiteral("PushGlobalVarByRef"), QStringLiteral("PushVar")),
              (QStringList{"PushGlobalVarByRef s=n", "PushGlobalVar s=n",
                           "CallProc b=2 sm=1 ref=" + ref(twice) + " s=Twice c=" + cls, "PushGlobalVar s=n",
                           "CallProc b=1 sm=1 ref=" + ref(writeLn) + " s=WriteLn c=" + cls}));
    // Clears anything written before, so that the comparison sees just this run of the script
    // compiled above.
    h.output.clear();
    h.scripter.Execute();
    // n starts at 4 and prints as 8, which shows that the host's SetInputArg reached the script
    // variable.
    EXPECT_EQ(h.output, QStringLiteral("8\n"));

    EXPECT_EQ(h.compileError(QStringLiteral("var n: Integer;\r\nbegin\r\n  Twice(n + 1, n);\r\nend.")),
              QStringLiteral("Method 'Twice' expects variable reference.\r\nSource position: 3,9"));
}

} // namespace
