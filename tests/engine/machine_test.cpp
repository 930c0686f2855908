/*
 * Exercises the script virtual machine by assembling small textual programs, running their
 * routines and comparing results, error texts and machine state. A program usually opens with a
 * global part that jumps to main; p.run with a name runs that routine, and without a name the main
 * block. Routines reach C++ through the host methods that the Machine fixture registers, and those
 * methods may fail, halt or call back into the script. Several tests run one program twice, with
 * and without the exec hook, because the two ways must agree. After a failure or a halt many tests
 * also check that nesting depth, flags and stack are back at rest, so the same machine can be used
 * again.
 */
#include "engine_fixture.h"
#include "engine/values.h"

#include <algorithm>

namespace {

// Arguments have negative slots counted back from the frame, so n is -1, and locals count up from
// 0, so Result is 0. For n below 2, copyvar -1 0 copies n into Result; otherwise each call is
// followed by pushoutput 0, which puts the callee's result on the stack. The first of the two
// results has to stay there, untouched, while the second recursive call runs, because operadd
// takes both. The leading jump carries the global part past the routine bodies.
const char* const kFib = R"(
  .globals
  jump main
  .routine Fib args=n locals=Result function
    pushvar -1
    pushint 2
    operless
    jumpiffalse else
    copyvar -1 0
    jump done
  else:
    pushvar -1
    pushint 1
    opersub
    call Fib 1
    pushoutput 0
    pushvar -1
    pushint 2
    opersub
    call Fib 1
    pushoutput 0
    operadd
    storevar 0
  done:
    pushvar 0
    ret
  main:
  .routine ___MAIN___
    ret
)";

// Global routines of the machine tests.
struct MachineHost {
    int probes = 0;
    // Highest nesting depth seen at a Probe call. A maximum is kept, not the last value, so a
    // level that leaks on some passes of a loop still shows after the loop has ended.
    int maxDepth = 0;
    // Raises a host exception in the middle of a script call. Scripts use it both to enter
    // handlers and, placed behind a jump, as a tripwire that makes the run fail if control gets
    // there.
    void Fail(TatVirtualMachine&) { throw EatRuntimeError(QStringLiteral("boom")); }
    void Probe(TatVirtualMachine& m)
    {
        ++probes;
        maxDepth = std::max(maxDepth, m.NestingDepth());
    }
    void HaltNow(TatVirtualMachine& m) { m.Halt(); }
    // Leaves a halt pending and then raises, so the run ends by an exception while the halted flag
    // is set. The order matters: with the throw first, Halt would not be reached.
    void HaltAndFail(TatVirtualMachine& m)
    {
        m.Halt();
        throw EatRuntimeError(QStringLiteral("after halt"));
    }
    // CallBack(x): runs the script's Twice(x) from inside the host call, returns it + 100.
    void CallBack(TatVirtualMachine& m)
    {
        // The nested run shares the value stack with the routine that is still waiting for this
        // host call. The top is noted first and compared afterwards, since a leftover or missing
        // value would shift the operands of that routine.
        const int top = m.StackTop();
        const Variant r = m.ExecuteSubroutine(QStringLiteral("Twice"), m.GetInputArg(0));
        EXPECT_EQ(m.StackTop(), top);
        // The sum is cast to int32_t so that the Variant holds an Integer, which matches the
        // tkInteger result type given when CallBack is registered.
        m.ReturnOutputArg(Variant(int32_t(r.toInt32() + 100)));
    }
};

// Fixture for tests whose scripts call the host. It registers the methods on the scripter and
// leaves the program to the test, which supplies it with p.build before anything is run.
struct Machine : ::testing::Test {
    // Declared before p so that it is constructed first and destroyed last: the registered methods
    // hold the address of host, and members are destroyed in reverse order of declaration.
    MachineHost host;
    AsmProgram p;
    Machine()
    {
        // The number is the argument count and the type kind describes the result. Methods with
        // tkNone write no output, which the test of unwritten result slots depends on.
        p.scripter.DefineMethod(QStringLiteral("Fail"), 0, tkNone, nullptr, MachineMethod<&MachineHost::Fail>(&host));
        p.scripter.DefineMethod(QStringLiteral("Probe"), 0, tkNone, nullptr, MachineMethod<&MachineHost::Probe>(&host));
        p.scripter.DefineMethod(QStringLiteral("HaltNow"), 0, tkNone, nullptr, MachineMethod<&MachineHost::HaltNow>(&host));
        p.scripter.DefineMethod(QStringLiteral("HaltAndFail"), 0, tkNone, nullptr,
                                MachineMethod<&MachineHost::HaltAndFail>(&host));
        p.scripter.DefineMethod(QStringLiteral("CallBack"), 1, tkInteger, nullptr,
                                MachineMethod<&MachineHost::CallBack>(&host));
    }
};

// Fib(25) is 75025 and takes many thousands of script calls, so a level that is not closed on
// return would show in the nesting depth afterwards.
TEST(MachinePrograms, RecursiveFibonacciThroughScriptCalls)
{
    AsmProgram p(QString::fromLatin1(kFib));
    EXPECT_EQ(p.run(QStringLiteral("Fib"), Variant(int32_t(25))).toInt64(), 75025);
    EXPECT_EQ(p.machine()->NestingDepth(), 0);
    EXPECT_FALSE(p.machine()->Running());
}

// Runs each body as the function F and compares the type and value of what is left. The shift
// cases show how 64-bit work meets a 32-bit result: 3 shifted left by 31 is 0x180000000, whose low
// half 0x80000000 reads as -2147483648. Shifting -1 right by 60 brings in zeros and leaves 15,
// while shifting it by 16 leaves a low half of all ones, which reads as -1 again.
TEST(MachinePrograms, OperatorsFollowTheValueRules)
{
    // The body leaves its answer on top of the stack, where F returns it. Binary operators take
    // the left operand from below the right one, so 7 then 2 before operdiv means 7 div 2.
    struct Case {
        const char* body;
        const char* expected;
    } cases[] = {
        // Logical operators on Booleans give integers.
        {"pushconst true\n pushconst false\n operor", "Integer:-1"},
        {"pushint 5\n pushint 3\n operand", "Integer:1"},
        {"pushint 5\n pushint 3\n operxor", "Integer:6"},
        {"pushint 0\n opernot", "Boolean:True"},
        {"pushint 2\n opernot", "Boolean:False"},
        {"pushconst true\n opernot", "Boolean:False"},
        // Integer division and remainder truncate towards zero.
        {"pushint 7\n pushint 2\n operdiv", "Integer:3"},
        {"pushint -7\n pushint 2\n operdiv", "Integer:-3"},
        {"pushint -7\n pushint 2\n opermod", "Integer:-1"},
        {"pushdouble 2.5\n pushint 1\n operdiv", "Integer:2"},
        // A quotient beyond 32 bits widens to Int64; UInt64 operands count
        // with their own value, not their signed bit pattern.
        {"pushint 9223372036854775807\n pushint 2\n operdiv", "4611686018427387903"},
        {"pushint 18446744073709551615u\n pushint 10\n opermod", "Integer:5"},
        {"pushint 18446744073709551615u\n pushint 2\n operdiv", "9223372036854775807"},
        {"pushint 18446744073709551615u\n pushint 1\n operdiv", "18446744073709551615"},
        {"pushint -7\n pushint 18446744073709551615u\n operdiv", "Integer:0"},
        {"pushint 18446744073709551615u\n pushint 255\n operand", "Integer:255"},
        {"pushint 18446744073709551614u\n pushint 1\n operor", "Integer:-1"},
        {"pushint 18446744073709551615u\n pushint 1\n operxor", "Integer:-2"},
        // Shifts work in 64 bits; the Integer result keeps the low 32 bits.
        {"pushint 1\n pushint 40\n opershl", "Integer:0"},
        {"pushint 3\n pushint 31\n opershl", "Integer:-2147483648"},
        {"pushint -1\n pushint 60\n opershr", "Integer:15"},
        {"pushint -1\n pushint 16\n opershr", "Integer:-1"},
        {"pushint 2\n pushint 10\n operexp", "Double:1024"},
        // Integer constants are Int64; Integer operands overflow into Int64.
        {"pushint 2\n pushint 3\n operadd", "5"},
        {"pushint 2147483647\n pushint 0\n operor\n pushint 1\n pushint 0\n operor\n operadd", "2147483648"},
        {"pushint 9223372036854775807\n pushint 1\n operadd", "Double:9.22337203685478E18"},
        {"pushint 6\n pushint 7\n opermul", "42"},
        {"pushint 7\n pushint 2\n operslash", "Double:3.5"},
        {"pushdouble 0.1\n pushdouble 0.2\n operadd", "Double:0.3"},
        {"pushint 3\n pushdouble 0.5\n opersub", "Double:2.5"},
        {"pushint 5\n operneg", "-5"},
        {"pushint 5u\n pushint 1u\n operadd", "6"},
        // Strings.
        {"pushstring 'ab'\n pushstring 'cd'\n operadd", "UnicodeString:abcd"},
        {"pushstring '1'\n pushint 2\n operadd", "Double:3"},
        {"pushconst null\n pushstring 'x'\n operconcat", "UnicodeString:x"},
        {"pushint 1\n pushstring 'x'\n operconcat", "UnicodeString:1x"},
        // Comparisons.
        {"pushstring 'a'\n pushstring 'b'\n operless", "Boolean:True"},
        {"pushint 1\n pushdouble 1.0\n operequal", "Boolean:True"},
        {"pushint 2\n pushint 3\n operge", "Boolean:False"},
        {"pushint 3\n pushint 3\n operle", "Boolean:True"},
        {"pushconst null\n pushconst null\n operequal", "Boolean:True"},
        {"pushconst null\n pushint 0\n operne", "Boolean:True"},
        {"pushconst true\n pushconst true\n operequal", "Boolean:True"},
        {"pushconst nil", "Byte:0"},
        {"pushconst unassigned", "Empty"},
        // Arrays and their elements.
        {"pushint 1\n pushstring 'b'\n arrayof 2\n storevar 0\n pushint 1\n pushidxvar 0 1", "UnicodeString:b"},
        {"pushstring 'abc'\n storevar 0\n pushint 2\n pushidxvar 0 1", "UnicodeString:b"},
        {"pushstring 'abc'\n storevar 0\n pushint 9\n pushidxvar 0 1", "UnicodeString:"},
        {"pushstring 'abc'\n storevar 0\n pushstring 'XY'\n pushint 2\n storeidxvar 0 1\n pushvar 0", "UnicodeString:aXYc"},
        {"pushint 2\n initarray\n storevar 0\n drop 1\n pushint 7\n pushint 2\n storeidxvar 0 1\n pushint 2\n pushidxvar 0 1",
         "7"},
        // Temporary stack.
        {"pushint 1\n pushint 2\n savestackvalue 2\n pushint 3\n drop 1\n loadstackvalue 2\n opersub", "-1"},
        {"pushint 1\n pushint 2\n swap2\n opersub", "1"},
        {"pushint 4\n duplicate\n opermul", "16"},
    };
    for (const Case& c : cases) {
        // A local for the array cases.
        AsmProgram p(functionProgram(QString::fromLatin1(c.body), QString(), QStringLiteral("a")));
        // The display text carries the type name in front of the value, so a result with the right
        // number but the wrong type fails. 64-bit integers print without a name: adding the
        // constants 2 and 3 gives a bare 5, while the Integer result of 7 div 2 prints as
        // Integer:3.
        EXPECT_EQ(VariantToDisplayText(p.run(QStringLiteral("F"))), QString::fromLatin1(c.expected)) << c.body;
    }
}

TEST(MachinePrograms, IndexingErrorsAndTheRefusedUserFunctionRecord)
{
    // Builds and runs a body as F with one local a, and returns the text of the error. Assembling
    // happens inside the guarded call too, so an error raised there would also come back as text.
    auto failure = [](const char* body) {
        return errorText([&] {
            AsmProgram p(functionProgram(QString::fromLatin1(body), QString(), QStringLiteral("a")));
            p.run(QStringLiteral("F"));
        });
    };
    // Two indexes are pushed and the record asks for two, but a string takes one. The suffix @4:9
    // gives the record its source row and column, which return at the end of the message as
    // Position: 4, 9.
    EXPECT_TRUE(failure("pushstring 'abc'\n storevar 0\n pushint 1\n pushint 1\n pushidxvar 0 2 @4:9")
                    .startsWith(QStringLiteral("RUNTIME ERROR\r\nString variable has only one dimension\r\nPosition: 4, 9")));
    EXPECT_TRUE(failure("pushint 5\n storevar 0\n pushint 1\n pushidxvar 0 1")
                    .contains(QStringLiteral("Variable is not an array")));
    EXPECT_TRUE(failure("execfun").contains(QStringLiteral("Use methods instead of obsolete user functions")));
}

// One record that stores a constant or copies a variable has to act as the push and store it
// stands for. Both forms are run as separate programs and their display texts compared, which
// covers the type as well: 7u must stay unsigned in both.
TEST(MachinePrograms, FoldedRecordsGiveTheResultOfThePairTheyReplace)
{
    struct Case {
        const char* folded;
        const char* plain;
    } cases[] = {
        {"storevarconst 0 null", "pushconst null\n storevar 0"},
        {"storevarinteger 0 7u", "pushint 7u\n storevar 0"},
        {"storevarstring 0 'abc'", "pushstring 'abc'\n storevar 0"},
        {"storevardouble 0 2.5", "pushdouble 2.5\n storevar 0"},
        {"storevarinteger 1 3\n copyvar 1 0", "storevarinteger 1 3\n pushvar 1\n storevar 0"},
    };
    for (const Case& c : cases) {
        // Adds a pushvar 0 to the body, because the stores leave nothing on the stack and the
        // function returns what is on top. Local b exists for the copyvar case, which fills slot 1
        // and copies it to slot 0.
        auto run = [](const char* body) {
            AsmProgram p(functionProgram(QString::fromLatin1(body) + QStringLiteral("\n pushvar 0"), QString(),
                                         QStringLiteral("a,b")));
            return VariantToDisplayText(p.run(QStringLiteral("F")));
        };
        EXPECT_EQ(run(c.folded), run(c.plain)) << c.folded;
    }
    // Through a reference: a var argument receives the unsigned constant.
    AsmProgram p(QStringLiteral(R"(
      .globals g
      jump main
      .routine SetIt args=var:x
        storevarrefinteger -1 7u
        ret
      main:
      .routine ___MAIN___
        pushglobalvarbyref 0
        call SetIt 1
        ret
    )"));
    p.run();
    // Slot 0 at the bottom of the stack is the global g. SetIt received a reference to it, so the
    // value has to arrive there and not in the argument slot, with the unsigned type that the
    // suffix u asks for.
    EXPECT_EQ(p.machine()->StackSlot(0).vt(), varUInt64);
    EXPECT_EQ(p.machine()->StackSlot(0).toInt64(), 7);
}

// Binding fuses push/operator/store/jump sequences; with a debug flag set
// every record runs on its own. Both ways give the same results.
TEST(MachinePrograms, FusedExpressionsGiveThePlainRecordsResults)
{
    // Each operand is paired with each other one and with itself. The last entry is not the same
    // as a plain constant: operor turns the Int64 constant into a 32-bit Integer at its upper
    // limit, so adding 1 has to widen. The zero and the text 'ab' are there to bring out failing
    // combinations as well as results.
    const char* const operands[] = {"pushint 7", "pushint -3", "pushint 9223372036854775807", "pushdouble 2.5",
                                    "pushdouble 0", "pushstring 'ab'", "pushconst null", "pushint 2147483647\n pushint 0\n operor"};
    const char* const operators[] = {"operadd", "opersub", "opermul", "operslash", "operless", "operge", "operequal", "operne"};
    for (const char* left : operands)
        for (const char* right : operands)
            for (const char* op : operators) {
                // One routine holds several shapes: variable with variable, variable with
                // constant, a store to a local and to a global, a result used by a conditional
                // jump, and a duplicated operand. The pushvar 2 before the comparison stays on the
                // stack, raised by 1 when the jump is not taken. It becomes the first of the four
                // values that arrayof 4 gathers; the global, b and a follow.
                const QString text = QStringLiteral(R"(
                  .globals g
                  jump main
                  .routine F function locals=a,b,r
                    %1
                    storevar 0
                    %2
                    storevar 1
                    pushvar 0
                    pushvar 1
                    %3
                    storevar 2
                    pushvar 0
                    pushint 1
                    %3
                    storeglobalvar 0
                    pushvar 2
                    pushvar 0
                    pushvar 1
                    %3
                    jumpiffalse no
                    pushint 1
                    operadd
                  no:
                    pushvar 0
                    pushvar 1
                    operne
                    pushint 2
                    %3
                    storevar 1
                    pushvar 0
                    duplicate
                    %3
                    storevar 0
                    pushglobalvar 0
                    pushvar 1
                    pushvar 0
                    arrayof 4
                    ret
                  main:
                  .routine ___MAIN___
                    ret
                )").arg(QString::fromLatin1(left), QString::fromLatin1(right), QString::fromLatin1(op));
                // Runs the same text on a new machine, so nothing carries over between the two
                // ways. The hook flag is set before the run and selects the plain, record by
                // record way.
                auto outcome = [&](bool hooked) {
                    AsmProgram p(text);
                    p.machine()->SetCallExecHookEvent(hooked);
                    QString result;
                    // A failing run counts as an outcome too. The result text is filled in after
                    // the run has returned, so an error leaves it empty and the comparison rests
                    // on the message, which names the instruction and the stack. Both ways must
                    // therefore fail at the same record, not merely both fail.
                    const QString error = errorText([&] {
                        const Variant v = p.run(QStringLiteral("F"));
                        for (int32_t i = 0; i < 4; ++i)
                            result += VariantToDisplayText(v.element(&i, 1)) + u' ';
                    });
                    return result + u'|' + error;
                };
                EXPECT_EQ(outcome(false), outcome(true)) << left << ' ' << right << ' ' << op;
            }
}

// The for-loop shape: the step jumps back to the store of the counter.
TEST(MachinePrograms, FusedLoopStepsGiveThePlainRecordsResults)
{
    // The text start makes the first additions mix a string with a number. The two large starts
    // are already above the limit of 10, so there the first comparison ends the loop and the sum
    // stays 0.
    const char* const starts[] = {"pushint 1", "pushdouble 0.5", "pushstring '1'", "pushint 9223372036854775800",
                                  "pushint 2147483647\n pushint 0\n operor"};
    const char* const steps[] = {"pushint 1", "pushdouble 1.5", "pushint 3"};
    for (const char* start : starts)
        for (const char* step : steps) {
            const QString text = QStringLiteral(R"(
              .globals
              jump main
              .routine F function locals=i,stop,sum
                storevarinteger 1 10
                storevarinteger 2 0
                %1
              loop:
                storevar 0
                pushvar 0
                pushvar 1
                operle
                jumpiffalse done
                pushvar 2
                pushvar 0
                operadd
                storevar 2
                %2
                pushvar 0
                operadd
                jump loop
              done:
                pushvar 2
                pushvar 0
                arrayof 2
                ret
              main:
              .routine ___MAIN___
                ret
            )").arg(QString::fromLatin1(start), QString::fromLatin1(step));
            auto outcome = [&](bool hooked) {
                AsmProgram p(text);
                p.machine()->SetCallExecHookEvent(hooked);
                const Variant v = p.run(QStringLiteral("F"));
                QString result;
                for (int32_t i = 0; i < 2; ++i)
                    result += VariantToDisplayText(v.element(&i, 1)) + u' ';
                return result;
            };
            EXPECT_EQ(outcome(false), outcome(true)) << start << ' ' << step;
        }
}

// A step that leaves a try block by its jump back to the counter's store:
// the finally part runs before the store, fused or not.
TEST(MachinePrograms, FusedStepLeavingATryBlockStoresAfterTheFinallyPart)
{
    // The log takes one decimal digit per finally part, namely the counter value it saw. The
    // passes see 0, 1 and 2, and the pass that leaves for done sees 3, so the log grows 0, 1, 12,
    // 123. Storing the new counter before the finally part would log 1, 2, 3 and 3 and give 1233.
    // The computed step has to wait on the stack while the finally part runs.
    const QString text = QStringLiteral(R"(
      .globals
      jump main
      .routine F function locals=i,log
        storevarinteger 1 0
        pushint 0
      loop:
        storevar 0
        tryfinally fin endtry
        pushvar 0
        pushint 3
        operless
        jumpiffalse done
        pushint 1
        pushvar 0
        operadd
        jump loop
      fin:
        pushvar 1
        pushint 10
        opermul
        pushvar 0
        operadd
        storevar 1
      endtry:
        jump loop
      done:
        pushvar 1
        ret
      main:
      .routine ___MAIN___
        ret
    )");
    for (bool hooked : {false, true}) {
        AsmProgram p(text);
        p.machine()->SetCallExecHookEvent(hooked);
        EXPECT_EQ(p.run(QStringLiteral("F")).toInt64(), 123) << hooked;
    }
}

TEST(MachinePrograms, ErrorsInsideFusedExpressionsNameTheirOwnRecord)
{
    // The four records carry different columns of row 2, so the position tells which of them is
    // blamed. The division is the one that fails and must be reported with its own column 9, not
    // with the 1 of the first push or the 12 of the store.
    AsmProgram p(functionProgram(QStringLiteral("pushint 1 @2:1\n pushint 0 @2:5\n operslash @2:9\n storevar 0 @2:12")));
    const QString message = errorText([&] { p.run(QStringLiteral("F")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("RUNTIME ERROR\r\nFloating point division by zero when evaluating instruction OperSlash")))
        << qPrintable(message);
    EXPECT_TRUE(message.endsWith(QStringLiteral("Position: 2, 9")));
}

// s := s + x appends in place when s holds its string alone, and so does a
// string just made; the result is the plain path's, and a copy of the
// string held elsewhere is untouched.
TEST(MachinePrograms, AppendingToAStringVariable)
{
    // Four routines cover the ways a string can be owned. Append grows a global, Shared copies the
    // text before appending, Loop appends a thousand times to one local, and Temps chains
    // operators so that intermediate strings are grown. Main has to run before Append, since it
    // gives s its starting text.
    AsmProgram p(QStringLiteral(R"(
      .globals s,t
      jump main
      .routine Append
        pushglobalvar 0
        pushstring 'x'
        operadd
        storeglobalvar 0
        ret
      .routine Shared function locals=a,b
        storevarstring 0 'a'
        pushvar 0
        storevar 1
        pushvar 0
        pushstring 'b'
        operadd
        storevar 0
        pushvar 1
        pushstring '|'
        operconcat
        pushvar 0
        operconcat
        ret
      .routine Loop function locals=s,i
        storevarstring 0 ''
        storevarinteger 1 0
      again:
        pushvar 1
        pushint 1000
        operless
        jumpiffalse done
        pushvar 0
        pushstring 'ab'
        operadd
        storevar 0
        pushvar 1
        pushint 1
        operadd
        storevar 1
        jump again
      done:
        pushvar 0
        ret
      .routine Temps function locals=a,b
        storevarstring 0 'p'
        pushvar 0
        pushstring 'q'
        operadd
        pushvar 0
        operadd
        pushvar 0
        operadd
        storevar 1
        pushvar 1
        pushstring '|'
        operadd
        pushvar 0
        operadd
        pushstring '|'
        operadd
        pushvar 1
        operadd
        ret
      main:
      .routine ___MAIN___
        pushstring 'start'
        storeglobalvar 0
        ret
    )"));
    // Slot 1 took a copy of 'a' before slot 0 was appended to, so the copy must still read 'a'
    // while slot 0 reads 'ab'. Growing the shared text in place would give 'ab|ab'.
    EXPECT_EQ(p.run(QStringLiteral("Shared")).toString(), QStringLiteral("a|ab"));
    const QString looped = p.run(QStringLiteral("Loop")).toString();
    EXPECT_EQ(looped.size(), 2000);
    EXPECT_EQ(looped, QStringLiteral("ab").repeated(1000));
    // A string just made by an operator takes the next one in place; the
    // variables it was made of keep their texts.
    const Variant temps = p.run(QStringLiteral("Temps"));
    // Slot 1 becomes 'p' + 'q' + 'p' + 'p', that is 'pqpp', and slot 0 must remain 'p' although it
    // was an operand three times. The second chain starts from slot 1 and reads it again at the
    // end, so any change made to it while appending would show in the last part.
    EXPECT_EQ(temps.toString(), QStringLiteral("pqpp|p|pqpp"));
    EXPECT_EQ(temps.vt(), varUString);
    p.run();
    p.run(QStringLiteral("Append"));
    // The identity is taken after a first Append, so the comparison is between two states of a
    // string the script has built itself, and not with the constant that main stored.
    const void* before = p.machine()->StackSlot(0).stringIdentity();
    p.run(QStringLiteral("Append"));
    EXPECT_EQ(p.machine()->StackSlot(0).toString(), QStringLiteral("startxx"));
    EXPECT_EQ(p.machine()->StackSlot(0).stringIdentity(), before);   // appended in place
    EXPECT_EQ(p.machine()->StackSlot(0).vt(), varUString);
    // Another holder of the string: the plain path, the holder keeps its text.
    const Variant held = p.machine()->StackSlot(0);
    p.run(QStringLiteral("Append"));
    EXPECT_EQ(held.toString(), QStringLiteral("startxx"));
    EXPECT_EQ(p.machine()->StackSlot(0).toString(), QStringLiteral("startxxx"));
}

// What a routine leaves on the stack decides the form of its result: nothing gives Null, and two
// values give an array with bounds 0 and 1 in the order they were pushed, so 'b' is element 1. An
// unknown name is a run-time error at position 0, 0, since no record was being executed.
TEST(MachinePrograms, ResultsByCount)
{
    AsmProgram p(QStringLiteral(R"(
      .globals
      jump main
      .routine None
        ret
      .routine Two
        pushint 1
        pushstring 'b'
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    EXPECT_TRUE(p.run(QStringLiteral("None")).isNull());
    const Variant two = p.run(QStringLiteral("Two"));
    ASSERT_TRUE(two.isArray());
    EXPECT_EQ(two.lowBound(), 0);
    EXPECT_EQ(two.highBound(), 1);
    int32_t i = 1;
    EXPECT_EQ(two.element(&i, 1).toString(), QStringLiteral("b"));
    EXPECT_EQ(errorText([&] { p.run(QStringLiteral("Foo")); }),
              QStringLiteral("RUNTIME ERROR\r\nSubroutine 'Foo' does not exist in script\r\nPosition: 0, 0"));
}

// A string on the stack shows its first 65,536 characters: the report of
// an error about a string too large to hold must not take as much again.
TEST_F(Machine, AVeryLongStringOnTheStackIsShownCut)
{
    // The arguments a and b are what the stack text shows, topmost first, so the long string b
    // comes before a. The division is there to raise an error while they are on the stack.
    p.build(functionProgram(QStringLiteral("pushint 7 @2:3\n pushint 0 @2:8\n operdiv @3:5"), QStringLiteral("a,b")));
    const QString longText(100000, u'w');
    const QString message = errorText([&] {
        p.machine()->ExecuteSubroutine(QStringLiteral("F"), Variant::arrayOf({Variant(int32_t(4)), Variant(longText)}));
    });
    EXPECT_TRUE(message.contains(QStringLiteral("Stack content is: [UnicodeString:%1...,Integer:4].").arg(QString(65536, u'w'))))
        << message.size();
    // The shown part takes 65536 characters, which leaves fewer than 464 for the rest of the
    // message. A second copy of the text anywhere in it would go far over the limit.
    EXPECT_LT(message.size(), 66000);
}

TEST_F(Machine, DivisionByZeroWithoutHandlerReportsInstructionStackAndPosition)
{
    // The operands 7 and 0 do not appear in the expected stack text; what is listed are the two
    // arguments. The position @3:5 belongs to operdiv and appears both in the message body and in
    // its closing line.
    p.build(functionProgram(QStringLiteral("pushint 7 @2:3\n pushint 0 @2:8\n operdiv @3:5"), QStringLiteral("a,b")));
    QString cls;
    const QString message = errorText(
        [&] { p.machine()->ExecuteSubroutine(QStringLiteral("F"), Variant::arrayOf({Variant(int32_t(4)), Variant(QStringLiteral("s"))})); },
        &cls);
    EXPECT_EQ(cls, QStringLiteral("EatScripterRuntime"));
    EXPECT_EQ(message, QStringLiteral("RUNTIME ERROR\r\nDivision by zero when evaluating instruction OperDiv ($0,$0,$0,$0,'')."
                                      "\r\nStack content is: [UnicodeString:s,Integer:4].\r\nSource position: 3,5"
                                      "\r\nPosition: 3, 5"));
    // The machine keeps the bare message and the class of the original error, while the caller
    // receives the framed text in an EatScripterRuntime. Code that needs the cause should read
    // these values and not take the message apart.
    EXPECT_EQ(p.machine()->LastExceptionMessage(), QStringLiteral("Division by zero"));
    EXPECT_EQ(p.machine()->LastExceptionClassName(), QStringLiteral("EDivByZero"));
    EXPECT_EQ(p.machine()->LastExceptionLine(), 3);
    EXPECT_EQ(p.machine()->LastExceptionCol(), 5);
    EXPECT_FALSE(p.machine()->Running());
    EXPECT_FALSE(p.machine()->Halted());

    // The scripter's handler sees the text and may turn it into a silent abort.
    QString seen;
    int seenRow = 0;
    // The handler receives the text before the RUNTIME ERROR heading is put in front, as the check
    // on seen shows. Setting show to false changes what the caller gets: an EAbort in place of the
    // error with its message.
    p.scripter.OnRuntimeError = [&](TatCustomScripter*, QString& msg, int row, int, bool& show) {
        seen = msg;
        seenRow = row;
        show = false;
    };
    EXPECT_THROW(p.machine()->ExecuteSubroutine(QStringLiteral("F"), Variant(int32_t(1))), EAbort);
    EXPECT_TRUE(seen.startsWith(QStringLiteral("Division by zero when evaluating instruction OperDiv")));
    EXPECT_EQ(seenRow, 3);
}

// An error in a routine called from a routine is reported at the record
// that raised it, with the stack as that routine's level left it; every
// level ends, and the scripter's handler sees the error once.
TEST_F(Machine, AnErrorInACalledRoutineIsReportedOnceAtItsRecord)
{
    // F calls G with 4 and 2, and G divides its second argument by 0. H wraps a call of F in a
    // try-except, two levels away from the failing record, and returns 9 from its handler.
    p.build(QStringLiteral(R"(
      .globals
      jump main
      .routine G args=x,y locals=t function
        pushvar -2
        pushvar -1
        pushint 0 @7:9
        operdiv @7:11
        ret
      .routine F args=a locals=u function
        pushstring 'keep'
        pushvar -1
        pushint 2
        call G 2
        pushoutput 0
        ret
      .routine H function
        tryexcept handler done
        pushint 5
        call F 1
        pushoutput 0
        drop 1
      handler:
        pushint 9
      done:
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    int reported = 0;
    QString seen;
    p.scripter.OnRuntimeError = [&](TatCustomScripter*, QString& msg, int, int, bool&) {
        ++reported;
        seen = msg;
    };
    const QString message = errorText([&] { p.run(QStringLiteral("F"), Variant(int32_t(4))); });
    // Read from the top, 2 and 4 are the arguments of G, 'keep' is what F had pushed before them,
    // and Null is the unset local u of F. The values that G itself had pushed are gone by then,
    // and the dots stand for what lies deeper.
    EXPECT_EQ(message, QStringLiteral("RUNTIME ERROR\r\nDivision by zero when evaluating instruction OperDiv ($0,$0,$0,$0,'')."
                                      "\r\nStack content is: [2,Integer:4,UnicodeString:keep,Null,...].\r\nSource position: 7,11"
                                      "\r\nPosition: 7, 11"));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(p.machine()->LastExceptionLine(), 7);
    EXPECT_EQ(p.machine()->LastExceptionCol(), 11);
    EXPECT_EQ(p.machine()->NestingDepth(), 0);
    EXPECT_EQ(p.machine()->DebugStackLevel(), 0);
    EXPECT_FALSE(p.machine()->Running());
    // Caught by a try-except further out, the error ends the levels inside it.
    EXPECT_EQ(p.run(QStringLiteral("H")).toInt64(), 9);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(p.machine()->LastExceptionMessage(), QStringLiteral("Division by zero"));
}

TEST_F(Machine, StackTextShowsTheTopFourValues)
{
    // Five arguments and four shown values: the list starts at the last argument, and the dots
    // stand for the first one.
    p.build(functionProgram(QStringLiteral("pushint 1\n pushint 0\n operdiv"), QStringLiteral("a,b,c,d,e")));
    const QString message = errorText([&] {
        p.machine()->ExecuteSubroutine(QStringLiteral("F"), Variant::arrayOf({Variant(1), Variant(2), Variant(3),
                                                                               Variant(4), Variant(5)}));
    });
    EXPECT_TRUE(message.contains(QStringLiteral("[Integer:5,Integer:4,Integer:3,Integer:2,...]"))) << qPrintable(message);
}

TEST_F(Machine, TryExceptCatchesAHostRoutineErrorAndGoesOn)
{
    // In F the error is caught and the division comes after the end label, so it is outside the
    // protected part and must reach the caller. The 10 pushed before Fail is still on the stack
    // when the exception comes. G jumps over its handler when nothing fails, so its result 3
    // proves that the handler ran.
    p.build(QStringLiteral(R"(
      .globals
      jump main
      .routine F function locals=Result
        storevarinteger 0 1
        tryexcept handler end
        pushint 10
        callglobal call Fail 0
        storevar 0
      handler:
        storevarinteger 0 2
      end:
        pushint 1
        pushint 0
        operdiv @9:4
        ret
      .routine G function locals=Result
        tryexcept h2 e2
        callglobal call Fail 0
        jump e2
      h2:
        storevarinteger 0 3
      e2:
        pushvar 0
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    EXPECT_EQ(p.run(QStringLiteral("G")).toInt32(), 3);
    EXPECT_EQ(p.machine()->LastExceptionMessage(), QStringLiteral("boom"));
    EXPECT_EQ(p.machine()->LastExceptionClassName(), QStringLiteral("EatRuntimeError"));
    // The count of open try-except blocks must be back at 0 once the handler has finished;
    // otherwise a later error could be taken for one that a script handler will deal with.
    EXPECT_EQ(p.machine()->InTryExcept(), 0);
    // An error after the try block is reported again with instruction and position.
    const QString message = errorText([&] { p.run(QStringLiteral("F")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("RUNTIME ERROR\r\nDivision by zero when evaluating instruction OperDiv")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("Position: 9, 4")));
}

TEST_F(Machine, ErrorInsideTryFinallyRunsTheFinallyPartThenReachesTheCaller)
{
    // The global count rises by 1 whenever the finally part of Inner runs. F tells its two ways
    // apart by its result: 1 if the call returns normally, 2 if the error gets as far as the
    // handler.
    p.build(QStringLiteral(R"(
      .globals count
      jump main
      .routine Inner
        tryfinally fin end
        callglobal call Fail 0
      fin:
        pushglobalvar 0
        pushint 1
        operadd
        storeglobalvar 0
      end:
        ret
      .routine F function locals=Result
        storevarinteger 0 0
        tryexcept h e
        call Inner 0
        storevarinteger 0 1
      h:
        storevarinteger 0 2
      e:
        pushvar 0
        ret
      main:
      .routine ___MAIN___
        pushint 0
        storeglobalvar 0
        ret
    )"));
    EXPECT_EQ(p.run(QStringLiteral("F")).toInt32(), 2);
    EXPECT_EQ(p.machine()->StackSlot(0).toInt32(), 1);
    // Without a handler the caller gets the host routine's message framed.
    EXPECT_TRUE(errorText([&] { p.run(QStringLiteral("Inner")); })
                    .startsWith(QStringLiteral("RUNTIME ERROR\r\nboom when evaluating instruction CallProc")));
    // The counter has gone from 1 to 2, so the finally part also ran when no script handler was
    // waiting, and it ran exactly once in this run.
    EXPECT_EQ(p.machine()->StackSlot(0).toInt32(), 2);
}

TEST_F(Machine, ExitInsideTryFinallyReturnsTheResultTheFinallyPartLeft)
{
    // The odd numbers mark places that must not be reached: 99 behind the jump and 77 between the
    // end of the block and the exit label. In F the 5 becomes 50 in the finally part, and control
    // then goes on at the target of the jump. Normal runs off the end of the block instead and
    // continues behind it, so 5 becomes 50 and then 51.
    p.build(QStringLiteral(R"(
      .globals
      jump main
      .routine F function locals=Result
        storevarinteger 0 1
        tryfinally fin end
        storevarinteger 0 5
        jump exit
        storevarinteger 0 99
      fin:
        pushvar 0
        pushint 10
        opermul
        storevar 0
      end:
        storevarinteger 0 77
      exit:
        pushvar 0
        ret
      .routine Normal function locals=Result
        storevarinteger 0 1
        tryfinally fin2 end2
        storevarinteger 0 5
      fin2:
        pushvar 0
        pushint 10
        opermul
        storevar 0
      end2:
        pushvar 0
        pushint 1
        operadd
        storevar 0
        pushvar 0
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    EXPECT_EQ(p.run(QStringLiteral("F")).toInt64(), 50);
    EXPECT_EQ(p.run(QStringLiteral("Normal")).toInt64(), 51);
}

TEST_F(Machine, LoopWithContinueInsideTryFinallyRunsInConstantNativeStack)
{
    // Each pass leaves the try block by a jump to the loop head, which has to close the block and
    // run the finally part before going on. If a pass were run from within the one before it, the
    // depth would grow a million times. The last block leaves a try-except by a jump; its handler
    // calls Fail, so entering it without an error would be noticed.
    p.build(QStringLiteral(R"(
      .globals i,finals
      jump main
      main:
      .routine ___MAIN___
        pushint 0
        storeglobalvar 0
        pushint 0
        storeglobalvar 1
      loop:
        pushglobalvar 0
        pushint 1000000
        operless
        jumpiffalse done
        tryfinally fin endtry
        pushglobalvar 0
        pushint 1
        operadd
        storeglobalvar 0
        callglobal call Probe 0
        jump loop
        callglobal call Fail 0
      fin:
        pushglobalvar 1
        pushint 1
        operadd
        storeglobalvar 1
      endtry:
        jump loop
      done:
        tryexcept h e
      inner:
        jump after
      h:
        callglobal call Fail 0
      e:
      after:
        ret
    )"));
    p.run();
    EXPECT_EQ(p.machine()->StackSlot(0).toInt32(), 1000000);
    EXPECT_EQ(p.machine()->StackSlot(1).toInt32(), 1000000);   // each finally part ran once
    EXPECT_EQ(host.probes, 1000000);
    EXPECT_LE(host.maxDepth, 2);   // the main loop and one try block, whatever the pass
    EXPECT_EQ(p.machine()->InTryExcept(), 0);
}

TEST_F(Machine, RunawayRecursionEndsInARunTimeError)
{
    // R keeps no values of its own, so the limit on nesting stops it first. WithLocal needs value
    // stack at each level and runs out of that before it reaches the same depth, so the two
    // routines end at different limits.
    p.build(QStringLiteral(R"(
      .globals
      jump main
      .routine R
        call R 0
        ret
      .routine WithLocal function locals=Result
        call WithLocal 0
        pushoutput 0
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    const QString message = errorText([&] { p.run(QStringLiteral("R")); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("RUNTIME ERROR\r\nToo many nested calls (more than 4000 levels) "
                                                  "when evaluating instruction Call")))
        << qPrintable(message);
    EXPECT_EQ(p.machine()->NestingDepth(), 0);
    EXPECT_FALSE(p.machine()->Running());
    // A recursion that fills the value stack first ends the same way.
    EXPECT_TRUE(errorText([&] { p.run(QStringLiteral("WithLocal")); }).contains(QStringLiteral("Script stack overflow")));
    // The limit is a setting of the scripter.
    p.scripter.SetMaxNestingDepth(50);
    EXPECT_TRUE(errorText([&] { p.run(QStringLiteral("R")); }).contains(QStringLiteral("more than 50 levels")));
    EXPECT_TRUE(p.run().isNull());
}

TEST_F(Machine, StackBoundsAreRunTimeErrors)
{
    // Flood pushes in a loop without calling anything, so the value stack and not the nesting
    // limit has to stop it. Under drops more than is there. Temp saves two values, then a third
    // inside the try block, and asks for three in the handler.
    p.build(QStringLiteral(R"(
      .globals
      jump main
      .routine Flood
      again:
        pushint 1
        jump again
      .routine Under
        drop 5
        ret
      .routine Temp function
        pushint 1
        pushint 2
        savestackvalue 2
        tryexcept h e
        pushint 3
        savestackvalue 1
        callglobal call Fail 0
      h:
        loadstackvalue 3
      e:
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    EXPECT_TRUE(errorText([&] { p.run(QStringLiteral("Flood")); })
                    .startsWith(QStringLiteral("RUNTIME ERROR\r\nScript stack overflow when evaluating instruction PushInteger")));
    EXPECT_TRUE(errorText([&] { p.run(QStringLiteral("Under")); }).contains(QStringLiteral("Script stack underflow")));
    // The temporary stack's top is restored with the value stack's when the
    // error is caught: the except part finds two saved values, not three.
    EXPECT_TRUE(errorText([&] { p.run(QStringLiteral("Temp")); }).contains(QStringLiteral("Temporary stack underflow")));
    // The machine is usable afterwards.
    EXPECT_TRUE(p.run().isNull());
}

// Damaged code can put a reference into the variable it refers to (by a
// push onto that slot, a store or a copy); reading the variable then is a
// run-time error instead of an endless walk along the reference.
TEST(MachinePrograms, AReferenceBackToItsOwnVariableIsARunTimeError)
{
    // With locals a and b in slots 0 and 1, the first value pushed lands in slot 2. So
    // pushvarbyref 2 writes a reference to slot 2 into slot 2 itself. The second body stores a
    // reference to slot 0 in slot 0, and in the third duplicate copies a reference to slot 3 into
    // slot 3.
    const char* const bodies[] = {
        "pushvarbyref 2\n pushvar 2",
        "pushvarbyref 0\n storevar 0\n pushvar 0",
        "pushvarbyref 3\n duplicate\n pushvar 3",
    };
    for (const char* body : bodies) {
        AsmProgram p(functionProgram(QString::fromLatin1(body), QString(), QStringLiteral("a,b")));
        EXPECT_TRUE(errorText([&] { p.run(QStringLiteral("F")); })
                        .startsWith(QStringLiteral(
                            "RUNTIME ERROR\r\nCircular variable reference when evaluating instruction PushVar")))
            << body << ": " << errorText([&] { p.run(QStringLiteral("F")); }).toStdString();
        // The bad reference may still lie in the stack area when the next run starts, so a run of
        // the main block checks that the machine gets past it.
        EXPECT_TRUE(p.run().isNull()) << body;
    }
    // A global one shows in the error's stack text without being followed.
    AsmProgram g(QStringLiteral(
        ".globals g\n jump main\nmain:\n.routine ___MAIN___\n pushglobalvarbyref 0\n storeglobalvar 0\n pushglobalvar 0\n ret\n"));
    // The failing global lies in the stack area that the message prints. Resolving it there would
    // repeat the walk that has just been refused, so it is shown as (unknown).
    EXPECT_TRUE(errorText([&] { g.run(); })
                    .startsWith(QStringLiteral("RUNTIME ERROR\r\nCircular variable reference when evaluating instruction "
                                               "PushGlobalVar ($0,$0,$0,$0,'').\r\nStack content is: [(unknown)]")));
}

TEST_F(Machine, HaltEndsEveryLevelAndTheNextRunStartsNormally)
{
    // The value left in g tells how far control went: 99 would mean going on after the halt inside
    // the block, 77 going on behind it, and 42 going on in the caller F. The finally part writes
    // 5, which is what has to remain.
    p.build(QStringLiteral(R"(
      .globals g
      jump main
      .routine Deep
        tryfinally fin end
        callglobal call HaltNow 0
        pushint 99
        storeglobalvar 0
      fin:
        pushint 5
        storeglobalvar 0
      end:
        pushint 77
        storeglobalvar 0
        ret
      .routine F function
        call Deep 0
        pushint 42
        storeglobalvar 0
        pushint 1
        ret
      .routine G
        callglobal call HaltAndFail 0
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    // F would return 1 if it ran to its end; a halted run gives Null instead.
    EXPECT_TRUE(p.run(QStringLiteral("F")).isNull());
    EXPECT_EQ(p.machine()->StackSlot(0).toInt32(), 5);   // the finally part ran, the callers did not go on
    EXPECT_FALSE(p.machine()->Halted());
    EXPECT_FALSE(p.machine()->Running());
    // A halt whose run ends by an error leaves no halted flag behind either.
    EXPECT_EQ(errorText([&] { p.run(QStringLiteral("G")); }),
              QStringLiteral("RUNTIME ERROR\r\nUndefined instruction\r\nPosition: 0, 0"));   // a halt drops the record
    EXPECT_EQ(p.machine()->LastExceptionMessage(), QStringLiteral("after halt"));
    EXPECT_FALSE(p.machine()->Halted());
    EXPECT_TRUE(p.run(QStringLiteral("F")).isNull());
    EXPECT_EQ(p.machine()->StackSlot(0).toInt32(), 5);
}

TEST_F(Machine, HostRoutineCallsBackIntoTheRunningScript)
{
    // F leaves 1000 on the stack across the host call and adds the result afterwards. With 21 the
    // script's Twice gives 42, the host makes it 142, and the sum is 1142. A nested run that
    // disturbed the stack or ended the outer run would break this.
    p.build(QStringLiteral(R"(
      .globals
      jump main
      .routine Twice args=x function
        pushvar -1
        pushint 2
        opermul
        ret
      .routine F args=a function
        pushint 1000
        pushvar -1
        callglobal call CallBack 1
        pushoutput 0
        operadd
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    EXPECT_EQ(p.run(QStringLiteral("F"), Variant(int32_t(21))).toInt32(), 1142);
    EXPECT_FALSE(p.machine()->Running());
}

TEST_F(Machine, OpenArrayArgumentsWriteVarParametersBack)
{
    // With two arguments x is slot -2 and step is slot -1. After the addition the routine also
    // stores a reference to x in the global keep, which would point to a C++ variable of the
    // caller once the call is over.
    p.build(QStringLiteral(R"(
      .globals keep
      jump main
      .routine Inc args=var:x,step
        pushvar -2
        pushvar -1
        operadd
        storevarref -2
        pushvarbyref -2
        storeglobalvar 0
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    Variant v(int32_t(5));
    // The pointer form of TVarRec marks a variable to be written back, while the plain integer is
    // passed as a value. The script sees 5 and 3, and v holds 8 when the call returns.
    p.machine()->ExecuteSubroutine(QStringLiteral("Inc"), {TVarRec(&v), TVarRec(int32_t(3))});
    EXPECT_EQ(v.toInt64(), 8);
    // A reference the script kept to the argument does not outlive the call.
    EXPECT_FALSE(p.machine()->StackSlot(0).isByRef());
    // The global must hold the value that the reference led to, and not lose it: 8 is the sum, so
    // the replacement took place after the routine had written it.
    EXPECT_EQ(p.machine()->StackSlot(0).toInt64(), 8);
    EXPECT_EQ(errorText([&] { p.machine()->ExecuteSubroutine(QStringLiteral("Inc"), {TVarRec::ofKind(TVarRec::vtClass)}); }),
              QStringLiteral("Unsupported parameter type in array of const: 8"));
}

TEST_F(Machine, GlobalsAreInitialisedOnceAndSlotsAboveThemReset)
{
    // The two records before the jump belong to the global part. Bump returns 1 and then 2, which
    // would be 1 both times if that part ran before each call. The 42 and 43 land in slots 1 and
    // 2, just above the global, and are then dropped.
    p.build(QStringLiteral(R"(
      .globals counter
      pushint 0
      storeglobalvar 0
      jump main
      .routine Bump function
        pushglobalvar 0
        pushint 1
        operadd
        storeglobalvar 0
        pushint 42
        pushint 43
        drop 2
        pushglobalvar 0
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    EXPECT_EQ(p.run(QStringLiteral("Bump")).toInt64(), 1);
    EXPECT_EQ(p.run(QStringLiteral("Bump")).toInt64(), 2);
    // Dropping a value lowers the top without wiping the slot, as the 43 found further down shows.
    // That the slot reads Null here comes from the reset that belongs to a run, and
    // SetPreventStackInitialization turns that reset off.
    EXPECT_TRUE(p.machine()->StackSlot(2).isNull());
    p.scripter.SetPreventStackInitialization(true);
    p.run(QStringLiteral("Bump"));
    EXPECT_EQ(p.machine()->StackSlot(2).toInt64(), 43);
}

// A result slot that a call left unwritten reads Null in a later run, not
// what an earlier run left there, unless the stack is kept between runs.
TEST_F(Machine, AnUnwrittenResultSlotReadsWhatTheStackResetLeft)
{
    // Leave puts 42 into the first slot above the global. Probe takes no arguments and writes no
    // output, so the pushoutput in Peek reads whatever that same slot holds: Null after a reset,
    // and 42 when the stack is kept.
    p.build(QStringLiteral(R"(
      .globals counter
      jump main
      .routine Leave
        pushint 42
        pushint 43
        drop 2
        ret
      .routine Peek function
        callglobal call Probe 0
        pushoutput 0
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    p.run(QStringLiteral("Leave"));
    EXPECT_TRUE(p.run(QStringLiteral("Peek")).isNull());
    p.scripter.SetPreventStackInitialization(true);
    p.run(QStringLiteral("Leave"));
    EXPECT_EQ(p.run(QStringLiteral("Peek")).toInt64(), 42);
}

TEST_F(Machine, EventsAroundARun)
{
    p.build(QString::fromLatin1(kFib));
    QStringList events;
    p.scripter.OnBeforeExecute = [&](TatVirtualMachine*, const QString& label) { events << QStringLiteral("before ") + label; };
    p.scripter.OnRunningChanged = [&](TObject* sender) {
        events << QStringLiteral("running %1").arg(static_cast<TatVirtualMachine*>(sender)->Running());
    };
    p.run(QStringLiteral("Fib"), Variant(int32_t(3)));
    // Fib(3) calls itself several times, yet each event is seen once for entering and once for
    // leaving the run. Calls between script routines are not runs of their own. The before event
    // comes first, ahead of the change to running.
    EXPECT_EQ(events, (QStringList{QStringLiteral("before Fib"), QStringLiteral("running 1"), QStringLiteral("running 0")}));
}

TEST_F(Machine, ExecHookFiresAfterEachRecord)
{
    p.build(functionProgram(QStringLiteral("pushint 1\n pushint 2\n operadd")));
    int hooks = 0;
    // Both parts are needed here: the handler to count with, and the flag below that makes the
    // machine call it.
    p.machine()->OnExecHook = [&](TatVirtualMachine*) { ++hooks; };
    p.machine()->SetCallExecHookEvent(true);
    // With the flag set the two pushes and the addition must each count as a record of their own,
    // even though such a sequence can be fused when no hook is wanted.
    EXPECT_EQ(p.run(QStringLiteral("F")).toInt64(), 3);
    EXPECT_EQ(hooks, 7);   // the global part (prepare, jump), then prepare, two pushes, add, ret
}

TEST(MachineScripter, ARoutineWithoutMachineRunsNothingAndAMainBlockIsAnError)
{
    TatCustomScripter scripter;
    // The class is cleared before the script is added, so the new script comes without a machine.
    // Doing it afterwards would not test the same thing.
    scripter.SetMachineClass(nullptr);
    TatScript* bare = scripter.Scripts()->Add();
    EXPECT_EQ(bare->VirtualMachine(), nullptr);
    // A routine by a label whose script has no machine, or whose address
    // names no script: nothing runs, the result stays unassigned.
    const TVarRec none[] = {TVarRec(int32_t(1))};
    // A label may carry the address of a script in brackets before the routine name, written as a
    // decimal number. Here the first address is real but its script has no machine, and the other
    // two belong to no script.
    for (const QString& label : {QStringLiteral("[%1]Foo").arg(quintptr(bare)), QStringLiteral("[0]F"),
                                 QStringLiteral("[12345]F")}) {
        SCOPED_TRACE(label.toStdString());
        EXPECT_EQ(scripter.ExecuteSubroutine(label, Variant::null()).vt(), varEmpty);
        EXPECT_EQ(scripter.ExecuteSubroutineAsVariant(label, none).vt(), varEmpty);
    }
    scripter.SetCurrentScript(bare);
    EXPECT_EQ(scripter.ExecuteSubroutine(QStringLiteral("Foo")).vt(), varEmpty);
    // InProcessExecute reports the lack of a machine by returning false, while Execute below
    // raises an error. A caller of the first has to look at the result.
    EXPECT_FALSE(scripter.InProcessExecute(QStringLiteral("x := 1")));
    const QString noMachine = QStringLiteral(
        "INTERNAL ERROR\r\nVirtual Machine class not specified. Please add unit \"ScripterInit\" to the uses clause of your application");
    EXPECT_EQ(errorText([&] { scripter.Execute(); }), noMachine);
    // With no current script there is nothing to run, which has an error text of its own,
    // different from that of a script without a machine.
    scripter.SetCurrentScript(nullptr);
    EXPECT_EQ(errorText([&] { scripter.Execute(); }), QStringLiteral("INTERNAL ERROR\r\nDefault script is not available"));
}

TEST(MachineScripter, RoutinesOfAnotherScriptByAddress)
{
    TatCustomScripter scripter;
    TatScript* other = scripter.Scripts()->Add();
    // The assembler writes into the script it is given, and Finish has to follow Assemble before
    // the routine is called.
    TatAssembler a(*other);
    a.Assemble(QString::fromLatin1(kFib));
    a.Finish();
    // The address in the label selects the script for this one call, and Fib(10) is 55. The check
    // below makes sure that the current script has not been switched by it.
    EXPECT_EQ(scripter.ExecuteSubroutine(QStringLiteral("[%1]Fib").arg(quintptr(other)), Variant(int32_t(10))).toInt64(), 55);
    EXPECT_EQ(scripter.CurrentScript(), scripter.Scripts()->Items(0));
}

} // namespace
