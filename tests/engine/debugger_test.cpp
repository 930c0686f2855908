// The debugger driven headless: a scripted debug hook answers each stop
// with the next command, as the IDE's hook does from its actions.
#include "pascal_fixture.h"

#include "engine/debug/breakpoints.h"
#include "engine/debug/headless_ui.h"
#include "engine/debug/machine_debug.h"
#include "engine/debug/script_breaks.h"
#include "engine/debug/watches.h"

#include <QCoreApplication>
#include <QTimer>
#include <deque>
#include <functional>
#include <sys/resource.h>

namespace {

QCoreApplication* app()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_engine";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    return QCoreApplication::instance();
}

//  1 procedure Inc2(var v: Integer);
//  3   v := v + 2;
// 10     s := s + i;
// 11     Inc2(s);
// 13   WriteLn(s);
const QString kLoop = QStringLiteral(
    "procedure Inc2(var v: Integer);\n"   // 1
    "begin\n"                              // 2
    "  v := v + 2;\n"                      // 3
    "end;\n"                               // 4
    "var i, s: Integer;\n"                 // 5
    "begin\n"                              // 6
    "  s := 0;\n"                          // 7
    "  for i := 1 to 3 do\n"               // 8
    "  begin\n"                            // 9
    "    s := s + i;\n"                    // 10
    "    Inc2(s);\n"                       // 11
    "  end;\n"                             // 12
    "  WriteLn(s);\n"                      // 13
    "end.");

int lineOf(const TSimplifiedCode* r) { return int(uint32_t(r->DebugInfo()) & 0xFFFFF); }

// The records of a line in list order (a patched record counts once).
std::vector<pSimplifiedCode> recordsOfLine(TatScript* s, int line)
{
    std::vector<pSimplifiedCode> out;
    for (pSimplifiedCode p = s->FirstInstruction(); p; p = p->Next)
        if (lineOf(p) == line && p->OpCode != inBreakPoint)
            out.push_back(p);
    return out;
}

// A Pascal scripter whose debug hook runs one queued action per stop and
// records the line of each stop. With no action left the hook resumes.
struct DebugHost : PascalHost {
    THeadlessUserInterface ui;
    std::deque<std::function<void()>> actions;
    std::vector<int> stops;
    std::function<void()> atEachStop;
    int breakpointStops = 0;

    DebugHost()
    {
        // A stop costs more than a record: a loop that never ends halts
        // sooner here.
        capRecords(100'000);
        scripter.DefineMethod(QStringLiteral("Fail"), 1, tkNone, nullptr, MachineMethod<&DebugHost::fail>(this));
        scripter.SetUserInterface(&ui);
        scripter.OnBreakpointStop = [this](TObject*) { ++breakpointStops; };
        scripter.OnDebugHook = [this](TObject*) {
            stops.push_back(scripter.DebugExecutionLine());
            if (atEachStop)
                atEachStop();
            if (actions.empty()) {
                scripter.SetPaused(false);
                return;
            }
            auto action = std::move(actions.front());
            actions.pop_front();
            action();
        };
    }
    TatVirtualMachine* machine() { return script()->VirtualMachine(); }
    void resume() { scripter.SetPaused(false); }
    void fail(TatVirtualMachine& m) { m.RaiseFromHost(EatRuntimeError(m.GetInputArgAsString(0))); }
    QString runCompiled()
    {
        output.clear();
        scripter.Execute();
        return output;
    }
};

} // namespace

TEST(Debugger, BreakpointInALoopStopsOnEveryPassAndRunsTheRecordOnce)
{
    DebugHost h;
    h.compile(kLoop);
    ASSERT_NE(h.scripter.DebugToggleBreakLine(10), nullptr);
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(h.stops, (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(h.breakpointStops, 3);
    ASSERT_EQ(h.scripter.BreakPoints()->Count(), 1);
    EXPECT_EQ(h.scripter.BreakPoints()->Items(0)->PassCount(), 3);
    EXPECT_EQ(h.scripter.BreakPoints()->BreakPointByLine(10), h.scripter.BreakPoints()->Items(0));

    // Toggling again removes it and restores the record.
    const auto patched = h.scripter.InstructionByLine(10);
    EXPECT_EQ(patched->OpCode, inBreakPoint);
    h.scripter.DebugToggleBreakLine(10);
    EXPECT_NE(patched->OpCode, inBreakPoint);
    h.stops.clear();
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_TRUE(h.stops.empty());
}

TEST(Debugger, BreakpointInsideAFusedExpressionStops)
{
    // The second record of "s := s + i" (the push of i) runs inside the
    // fused run of its line; patched, it must stop all the same.
    DebugHost h;
    h.compile(kLoop);
    h.scripter.Execute();   // binds (and fuses) the code
    const auto line10 = recordsOfLine(h.script(), 10);
    ASSERT_GE(line10.size(), 3u);
    h.scripter.DebugToggleBreakPoint(line10[1]);
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(h.stops, (std::vector<int>{10, 10, 10}));
    h.scripter.DebugToggleBreakPoint(line10[1]);
    h.stops.clear();
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_TRUE(h.stops.empty());

    // The loop's test runs inside the fused step of the loop from the second
    // pass on; a breakpoint on its jump stops before every test. (Without
    // the record cap's hook, which makes every record run on its own.)
    h.machine()->SetCallExecHookEvent(false);
    const auto line8 = recordsOfLine(h.script(), 8);
    const auto test = std::find_if(line8.begin(), line8.end(), [](pSimplifiedCode r) { return r->OpCode == inJumpIfFalse; });
    ASSERT_NE(test, line8.end());
    h.scripter.DebugToggleBreakPoint(*test);
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(h.stops, (std::vector<int>{8, 8, 8, 8}));
    h.scripter.DebugToggleBreakPoint(*test);
}

// A for loop whose body calls runs its other statements in registers
// (entered again after the call): a breakpoint on a record of its test, or
// of a statement after the call, stops on every turn that reaches it.
TEST(Debugger, BreakpointInsideALoopThatCallsStopsOnEveryTurn)
{
    DebugHost h;
    h.compile(QStringLiteral("var a: array[10] of Integer; s: Integer;\n"   // 1
                             "procedure Note(k: Integer);\n"                // 2
                             "begin\n"                                      // 3
                             "  s := s + k;\n"                              // 4
                             "end;\n"                                       // 5
                             "var i: Integer;\n"                            // 6
                             "begin\n"                                      // 7
                             "  s := 0; for i := 0 to 9 do a[i] := i mod 3;\n"   // 8
                             "  for i := 0 to 9 do\n"                       // 9
                             "    if a[i] = 2 then\n"                       // 10
                             "    begin\n"                                  // 11
                             "      Note(i);\n"                             // 12
                             "      a[i] := 0;\n"                           // 13
                             "    end;\n"                                   // 14
                             "  WriteLn(s);\n"                              // 15
                             "end."));
    EXPECT_EQ(h.runCompiled(), "15\n");
    h.machine()->SetCallExecHookEvent(false);
    EXPECT_EQ(h.runCompiled(), "15\n");   // (the loop's program made and run)
    for (const auto& [line, turns] : {std::pair{10, 10}, std::pair{13, 3}}) {
        const auto records = recordsOfLine(h.script(), line);
        ASSERT_GE(records.size(), 2u) << line;
        h.scripter.DebugToggleBreakPoint(records[1]);
        h.stops.clear();
        EXPECT_EQ(h.runCompiled(), "15\n") << line;
        EXPECT_EQ(h.stops, std::vector<int>(size_t(turns), line));
        h.scripter.DebugToggleBreakPoint(records[1]);
    }
}

// "x := x * 0.5 + 1.0 / i" runs as one statement unit (its three fused
// runs in one); a breakpoint on any of its records stops on every pass,
// and the value stays the plain one.
TEST(Debugger, BreakpointOnAnyRecordOfAFusedStatementStops)
{
    DebugHost h;
    h.compile(QStringLiteral("var x: Double; i: Integer;\n"   // 1
                             "begin\n"                        // 2
                             "  x := 1;\n"                    // 3
                             "  for i := 1 to 3 do\n"         // 4
                             "    x := x * 0.5 + 1.0 / i;\n"  // 5
                             "  WriteLn(x);\n"                // 6
                             "end."));
    const QString plain = h.runCompiled();   // every record on its own (the record cap's hook)
    EXPECT_EQ(plain, "0.958333333333333\n");
    h.machine()->SetCallExecHookEvent(false);
    EXPECT_EQ(h.runCompiled(), plain);
    const auto line5 = recordsOfLine(h.script(), 5);
    ASSERT_EQ(line5.size(), 8u);
    for (size_t k = 0; k < line5.size(); ++k) {
        SCOPED_TRACE(k);
        h.scripter.DebugToggleBreakPoint(line5[k]);
        h.stops.clear();
        EXPECT_EQ(h.runCompiled(), plain);
        EXPECT_EQ(h.stops, (std::vector<int>{5, 5, 5}));
        h.scripter.DebugToggleBreakPoint(line5[k]);
    }
    h.stops.clear();
    EXPECT_EQ(h.runCompiled(), plain);
    EXPECT_TRUE(h.stops.empty());
}

// A for loop's step runs with its loop's test as one run (the store of the
// counter and the test lie apart from the step's own records), and its
// body in registers, as a while or repeat loop's turns do: a breakpoint on
// any record of the loop's line stops as often as it does when every
// record runs on its own. (The step's push heads the register run that
// comes back to it on every turn.)
TEST(Debugger, BreakpointOnAnyRecordOfALoopsLineStopsAsThePlainRecords)
{
    const struct {
        const char* name;
        int line;   // the loop's line
        const char* source;
    } cases[] = {
        {"for to", 4,
         "var i, s: Integer;\n"        // 1
         "begin\n"                      // 2
         "  s := 0;\n"                  // 3
         "  for i := 1 to 3 do\n"       // 4
         "    s := s + i * 2;\n"        // 5
         "  WriteLn(s);\n"              // 6
         "end."},
        {"for downto", 4,
         "var i, s: Integer;\n"
         "begin\n"
         "  s := 0;\n"
         "  for i := 3 downto 1 do\n"
         "    s := s + i * 2;\n"
         "  WriteLn(s);\n"
         "end."},
        {"while", 4,
         "var i, s: Integer;\n"
         "begin\n"
         "  s := 0; i := 1;\n"
         "  while i <= 3 do\n"
         "  begin s := s + i * 2; i := i + 1; end;\n"
         "  WriteLn(s);\n"
         "end."},
        {"repeat", 6,
         "var i, s: Integer;\n"
         "begin\n"
         "  s := 0; i := 1;\n"
         "  repeat\n"
         "    s := s + i * 2; i := i + 1;\n"
         "  until i > 3;\n"
         "  WriteLn(s);\n"
         "end."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebugHost h;
        h.compile(QString::fromLatin1(c.source));
        const auto records = recordsOfLine(h.script(), c.line);
        ASSERT_GE(records.size(), 4u);
        for (size_t k = 0; k < records.size(); ++k) {
            SCOPED_TRACE(k);
            h.scripter.DebugToggleBreakPoint(records[k]);
            std::vector<int> stops[2];
            for (const bool plain : {true, false}) {
                h.machine()->SetCallExecHookEvent(plain);   // plain: every record on its own
                h.stops.clear();
                EXPECT_EQ(h.runCompiled(), "12\n");
                stops[plain] = h.stops;
            }
            EXPECT_FALSE(stops[true].empty());
            EXPECT_EQ(stops[false], stops[true]);
            h.scripter.DebugToggleBreakPoint(records[k]);
        }
    }
}

// A function's result is pushed and the routine ended in one step, and the
// caller's push of the result is done on return, unless a breakpoint sits
// on the record a step stands for: each is hit on every call.
TEST(Debugger, BreakpointsOnTheRecordsOfAReturnStop)
{
    DebugHost h;
    h.compile(QStringLiteral("function Twice(x: Integer): Integer;\n"   // 1
                             "begin\n"                                 // 2
                             "  Result := x * 2;\n"                    // 3
                             "end;\n"                                  // 4
                             "var i, s: Integer;\n"                    // 5
                             "begin\n"                                 // 6
                             "  s := 0;\n"                             // 7
                             "  for i := 1 to 3 do\n"                  // 8
                             "    s := s + Twice(i);\n"                // 9
                             "  WriteLn(s);\n"                         // 10
                             "end."));
    h.machine()->SetCallExecHookEvent(false);
    EXPECT_EQ(h.runCompiled(), "12\n");
    const struct {
        int line;
        TInstruction op;
    } cases[] = {{4, inRet}, {9, inPushOutput}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto records = recordsOfLine(h.script(), c.line);
        const auto record = std::find_if(records.begin(), records.end(), [&](pSimplifiedCode r) { return r->OpCode == c.op; });
        ASSERT_NE(record, records.end());
        h.scripter.DebugToggleBreakPoint(*record);
        h.stops.clear();
        EXPECT_EQ(h.runCompiled(), "12\n");
        EXPECT_EQ(h.stops, (std::vector<int>{c.line, c.line, c.line}));
        h.scripter.DebugToggleBreakPoint(*record);
    }
}

TEST(Debugger, RemovingTheBreakpointWhilePausedOnItRunsTheRecordOnce)
{
    DebugHost h;
    h.compile(kLoop);
    h.scripter.DebugToggleBreakLine(10);
    h.actions.push_back([&] {
        h.scripter.DebugToggleBreakLine(10);
        // The record itself is next now, not the breakpoint's copy.
        EXPECT_EQ(h.scripter.NextInstruction(), h.scripter.InstructionByLine(10));
        h.resume();
    });
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(h.stops, (std::vector<int>{10}));
}

TEST(Debugger, SteppingStopsWhereEachCommandSays)
{
    struct Case {
        const char* name;
        int breakLine;
        std::function<void(DebugHost&)> command;
        int expectedLine;
    };
    const std::vector<Case> cases = {
        // Line steps from the call on line 11.
        {"trace into line enters the callee", 11, [](DebugHost& h) { h.scripter.DebugTraceIntoLine(); }, 3},
        // The loop's step is on its for line.
        {"step over line stays in the routine", 11, [](DebugHost& h) { h.scripter.DebugStepOverLine(); }, 8},
        // From inside the callee: back in the caller on another line.
        {"run until return", 3, [](DebugHost& h) { h.scripter.DebugRunUntilReturn(); }, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugHost h;
        h.compile(kLoop);
        h.scripter.DebugToggleBreakLine(c.breakLine);
        h.actions.push_back([&] {
            h.scripter.DebugToggleBreakLine(c.breakLine);   // only the step stops now
            c.command(h);
        });
        EXPECT_EQ(h.runCompiled(), "12\n");
        ASSERT_GE(h.stops.size(), 2u);
        EXPECT_EQ(h.stops[0], c.breakLine);
        EXPECT_EQ(h.stops[1], c.expectedLine);
    }
}

TEST(Debugger, TraceIntoACallPausesInTheCalleeAndStepOverRunsItWhole)
{
    for (const bool into : {true, false}) {
        SCOPED_TRACE(into ? "trace into" : "step over");
        DebugHost h;
        h.compile(kLoop);
        h.scripter.Execute();
        pSimplifiedCode call = nullptr;
        for (pSimplifiedCode r : recordsOfLine(h.script(), 11))
            if (r->OpCode == inCall)
                call = r;
        ASSERT_NE(call, nullptr);
        h.scripter.DebugToggleBreakPoint(call);
        int depthAtStop = 0;
        h.actions.push_back([&] {
            h.scripter.DebugToggleBreakPoint(call);
            if (into)
                h.scripter.DebugTraceInto();
            else
                h.scripter.DebugStepOver();
        });
        h.atEachStop = [&] {
            if (h.stops.size() == 2)
                depthAtStop = h.machine()->DebugStackLevel();
        };
        EXPECT_EQ(h.runCompiled(), "12\n");
        ASSERT_GE(h.stops.size(), 2u);
        EXPECT_EQ(h.stops[0], 11);
        if (into) {
            EXPECT_EQ(h.stops[1], 3);   // the callee's first statement
            EXPECT_EQ(depthAtStop, 2);
        } else {
            EXPECT_NE(h.stops[1], 3);
            EXPECT_EQ(depthAtStop, 1);
        }
    }
}

// An instruction step that reaches a breakpoint's record stops before it,
// as the breakpoint's stop of that pass; the next step runs the record's
// own operation.
TEST(Debugger, AnInstructionStepOntoABreakpointRunsItsRecordWithTheNextStep)
{
    for (const bool into : {true, false}) {
        SCOPED_TRACE(into ? "trace into" : "step over");
        DebugHost h;
        h.compile(kLoop);
        h.scripter.Execute();
        const auto line10 = recordsOfLine(h.script(), 10);
        ASSERT_GE(line10.size(), 3u);
        h.scripter.DebugToggleBreakPoint(line10[0]);
        h.scripter.DebugToggleBreakPoint(line10[1]);
        std::vector<pSimplifiedCode> next;
        h.atEachStop = [&] { next.push_back(h.scripter.NextInstruction()); };
        const auto step = [&h, into] { into ? h.scripter.DebugTraceInto() : h.scripter.DebugStepOver(); };
        h.actions = {step, step};
        EXPECT_EQ(h.runCompiled(), "12\n");
        // Stopped on the first breakpoint, stepped onto the second one,
        // stepped past it; then each breakpoint stops on the other passes.
        ASSERT_EQ(next.size(), 7u);
        EXPECT_EQ(lineOf(next[1]), 10);
        EXPECT_EQ(next[2], line10[2]);
        EXPECT_EQ(h.breakpointStops, 6);
        for (const pSimplifiedCode r : {line10[0], line10[1]})
            EXPECT_EQ(h.scripter.BreakPoints()->ByRecord(r)->PassCount(), 3);
    }
}

TEST(Debugger, RunToLineStopsOnceAndStartsTheScript)
{
    DebugHost h;
    h.compile(kLoop);
    h.scripter.Execute();
    h.output.clear();
    // Nothing runs: running to a line starts the main block.
    h.scripter.DebugRunToLine(10);
    EXPECT_EQ(h.output, "12\n");
    EXPECT_EQ(h.stops, (std::vector<int>{10}));
    EXPECT_EQ(h.script()->Breaks()->Count(), 0);
    EXPECT_NE(h.scripter.InstructionByLine(10)->OpCode, inBreakPoint);
    h.stops.clear();
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_TRUE(h.stops.empty());
}

TEST(Debugger, RunToALineWithABreakpointStopsOnceAndKeepsTheBreakpoint)
{
    DebugHost h;
    h.compile(kLoop);
    h.scripter.DebugToggleBreakLine(10);
    h.scripter.DebugRunToLine(10);
    // One stop per pass: the first pass does not stop twice.
    EXPECT_EQ(h.stops, (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(h.scripter.BreakPoints()->Count(), 1);
    EXPECT_EQ(h.scripter.InstructionByLine(10)->OpCode, inBreakPoint);
    // The other way round: a line break and an explicit breakpoint on one
    // record; removing the explicit one leaves the line break working.
    h.script()->Breaks()->ToggleBreak(10);
    h.scripter.DebugToggleBreakLine(10);
    h.stops.clear();
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(h.stops, (std::vector<int>{10, 10, 10}));
    h.script()->Breaks()->ToggleBreak(10);
    EXPECT_EQ(h.scripter.BreakPoints()->Count(), 0);
    EXPECT_NE(h.scripter.InstructionByLine(10)->OpCode, inBreakPoint);
}

TEST(Debugger, LineBreaksArePlantedAgainAfterARecompile)
{
    DebugHost h;
    h.compile(kLoop);
    TatScriptBreaks* breaks = h.script()->Breaks();
    breaks->ToggleBreak(13);
    breaks->ToggleBreak(2);   // no code on that line: kept, nothing planted
    EXPECT_EQ(breaks->Count(), 2);
    EXPECT_TRUE(breaks->FindByLine(2)->BreakList().empty());
    h.compile(kLoop);
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(h.stops, (std::vector<int>{13}));
    breaks->ToggleBreak(13);
    breaks->ToggleBreak(2);
    EXPECT_EQ(breaks->Count(), 0);
}

// Expanding the positions again expands nothing: it only plants the
// source-line breaks anew.
TEST(Debugger, ASecondExpansionOnlyPlantsTheLineBreaksAgain)
{
    DebugHost h;
    h.compile(kLoop);
    h.scripter.SolveAbsoluteAddressing();
    const pSimplifiedCode first = recordsOfLine(h.script(), 7).front();
    const int32_t position = first->DebugInfo();
    EXPECT_EQ(lineOf(first), 7);
    h.script()->Breaks()->ToggleBreak(7);
    EXPECT_EQ(first->OpCode, inBreakPoint);
    h.machine()->BreakPoints()->Clear();   // the planted breakpoint goes
    EXPECT_NE(first->OpCode, inBreakPoint);
    EXPECT_TRUE(h.script()->Breaks()->Items(0)->BreakList().empty());
    h.script()->ExpandDebugInfo(true);
    EXPECT_EQ(first->OpCode, inBreakPoint);
    EXPECT_EQ(h.script()->Breaks()->Items(0)->BreakList().size(), 1u);
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(h.stops, (std::vector<int>{7}));
    EXPECT_EQ(recordsOfLine(h.script(), 7).front()->DebugInfo(), position);
}

TEST(Debugger, HaltWhilePausedEndsTheRunAndANewRunWorks)
{
    DebugHost h;
    h.compile(kLoop);
    h.scripter.DebugToggleBreakLine(13);
    QString refused;
    h.actions.push_back([&] {
        h.scripter.Halt();
        // Until the halted run has ended, no new run starts.
        refused = errorText([&] { h.scripter.ExecuteSubroutine(QStringLiteral("Inc2")); });
    });
    EXPECT_EQ(h.runCompiled(), "");
    EXPECT_FALSE(h.scripter.Running());
    EXPECT_TRUE(refused.contains(QStringLiteral(
        "Script execution is being halted. A new execution can only start after the current execution finishes.")))
        << qPrintable(refused);
    h.scripter.DebugToggleBreakLine(13);
    EXPECT_EQ(h.runCompiled(), "12\n");
}

TEST(Debugger, WatchesAtEachStop)
{
    DebugHost h;
    h.compile(kLoop);
    TatScripterWatch* w = h.scripter.Watches()->Add();
    w->SetExpression(QStringLiteral("i*2"));
    TatScripterWatch* unknown = h.scripter.Watches()->Add();
    unknown->SetExpression(QStringLiteral("nosuchname + 1"));
    std::vector<int> values;
    h.atEachStop = [&] {
        h.scripter.Watches()->EvaluateAll();
        EXPECT_EQ(w->WatchStatus(), wsEvaluated);
        values.push_back(int(VariantToInt64(w->LastResult())));
        EXPECT_EQ(unknown->WatchStatus(), wsCompileError);
    };
    h.scripter.DebugToggleBreakLine(10);
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(values, (std::vector<int>{2, 4, 6}));
    // Nothing runs.
    w->Evaluate();
    EXPECT_EQ(w->WatchStatus(), wsProcessNotAvailable);
    EXPECT_TRUE(w->LastResult().isNull());
}

TEST(Debugger, WatchOfALocalAndAMachineWatchAcrossARecompile)
{
    DebugHost h;
    h.compile(kLoop);
    TatDebugWatch* mw = h.machine()->DebugWatches()->Add();
    mw->SetExpression(QStringLiteral("v"));
    mw->SetAlwaysCompile(false);
    std::vector<int> seen;
    h.atEachStop = [&] {
        h.machine()->DebugWatches()->Evaluate(mw);
        EXPECT_EQ(mw->WatchStatus(), wsEvaluated);
        seen.push_back(int(VariantToInt64(mw->LastResult())));
    };
    h.scripter.DebugToggleBreakLine(3);
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(seen, (std::vector<int>{1, 5, 10}));
    // Recompiled: the snippet is compiled again before it runs, not run
    // against the freed code.
    h.compile(kLoop);
    seen.clear();
    h.scripter.DebugToggleBreakLine(3);
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(seen, (std::vector<int>{1, 5, 10}));
    // Not running: the collection compiles (compile error), the watch alone
    // runs (run-time error).
    mw->SetAlwaysCompile(true);
    mw->FullEvaluate();   // the collection's Evaluate
    EXPECT_EQ(mw->WatchStatus(), wsCompileError);
    mw->Evaluate();
    EXPECT_EQ(mw->WatchStatus(), wsRuntimeError);
}

TEST(Debugger, MachineWatchResultChanged)
{
    TatScripter scripter;
    TatDebugWatch* w = scripter.CurrentScript()->VirtualMachine()->DebugWatches()->Add();
    struct Step {
        Variant value;
        bool changed;
    };
    const std::vector<Step> steps = {
        {Variant(1), true}, {Variant(1), false}, {Variant(QStringLiteral("1")), true}, {Variant(1), true}};
    for (const Step& s : steps) {
        w->SetLastResult(s.value);
        EXPECT_EQ(w->ResultChanged(), s.changed);
    }
}

TEST(Debugger, InProcessExecuteNeedsARunningMachine)
{
    DebugHost h;
    h.compile(kLoop);
    EXPECT_EQ(errorText([&] { h.scripter.InProcessExecute(QStringLiteral("WriteLn(1)")); }),
              "INTERNAL ERROR\r\nScript is not running for debug");
    // While paused: runs in the paused routine and sees its variables.
    h.actions.push_back([&] {
        EXPECT_TRUE(h.scripter.InProcessExecute(QStringLiteral("WriteLn(s * 100)")));
        h.resume();
    });
    h.scripter.DebugToggleBreakLine(13);
    EXPECT_EQ(h.runCompiled(), "1200\n12\n");
}

TEST(Debugger, AnErrorRaisedInsideThePauseIsAnErrorOfThePausedRecord)
{
    DebugHost h;
    h.compile(kLoop);
    h.scripter.OnDebugHook = nullptr;   // the headless user interface waits
    app();
    h.scripter.DebugToggleBreakLine(13);
    // The action's handler catches at its boundary and hands the error on.
    QTimer::singleShot(0, [] {
        try {
            throw EatRuntimeError(QStringLiteral("from an action"));
        } catch (...) {
            EXPECT_TRUE(CaptureExceptionInPause(std::current_exception()));
        }
    });
    const QString error = errorText([&] { h.scripter.Execute(); });
    EXPECT_TRUE(error.contains("from an action")) << error.toStdString();
    // where the run stood paused: before the line's first record
    EXPECT_TRUE(error.contains("Source position: 13,")) << error.toStdString();
    EXPECT_EQ(h.machine()->DebugState()->hooking, 0);
    EXPECT_FALSE(h.scripter.Running());
}

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

TEST(Debugger, APausedScriptWaitsForEventsWithoutSpinning)
{
    // One second paused (resumed by a timer) costs well under a tenth of
    // a second of processor time.
    DebugHost h;
    h.compile(kLoop);
    h.scripter.OnDebugHook = nullptr;
    app();
    h.scripter.DebugToggleBreakLine(13);
    double cpuWhilePaused = -1;
    double start = 0;
    h.scripter.OnBreakpointStop = [&](TObject*) { start = cpuSeconds(); };
    QTimer::singleShot(1000, [&] {
        cpuWhilePaused = cpuSeconds() - start;
        h.scripter.SetPaused(false);
    });
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_GE(cpuWhilePaused, 0);
    EXPECT_LT(cpuWhilePaused, 0.1);
}

TEST(Debugger, AScriptThatNeverPausesCanBeHaltedWhenEventsArePolled)
{
    DebugHost h;
    app();
    h.compile(QStringLiteral("var n: Integer;\nbegin\n  n := 0;\n  while 1 = 1 do\n    n := n + 1;\nend."));
    h.scripter.SolveAbsoluteAddressing();
    h.scripter.SetProcessEventsInterval(50);
    h.machine()->SetCallExecHookEvent(false);  // the script never ends by itself: the event halts it
    QTimer::singleShot(0, [&] { h.scripter.Halt(); });
    h.scripter.Execute();
    EXPECT_FALSE(h.scripter.Running());
}

TEST(Debugger, DebugExecutionLineWithoutANextRecord)
{
    DebugHost h;
    h.compile(kLoop);
    EXPECT_EQ(h.scripter.DebugExecutionLine(), -1);
    EXPECT_FALSE(h.scripter.DebugToggleBreakPoint(nullptr));
    EXPECT_EQ(h.scripter.DebugToggleBreakLine(5000), nullptr);
}

TEST(Debugger, MachineWatchCallingAScriptFunctionFollowsARecompile)
{
    // Without compiling again the snippet would call the freed records of
    // the first compilation.
    const QString source = QStringLiteral(
        "function Twice(n: Integer): Integer;\nbegin\n  Result := n * 2;\nend;\n"
        "var i: Integer;\nbegin\n  for i := 1 to 3 do\n    WriteLn(i);\nend.");
    DebugHost h;
    TatDebugWatch* w = h.machine()->DebugWatches()->Add();
    w->SetExpression(QStringLiteral("Twice(i) + 1"));
    w->SetAlwaysCompile(false);
    std::vector<int> seen;
    h.atEachStop = [&] {
        h.machine()->DebugWatches()->Evaluate(w);
        seen.push_back(w->WatchStatus() == wsEvaluated ? int(VariantToInt64(w->LastResult())) : -1);
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        h.compile(source);
        h.scripter.DebugToggleBreakLine(8);
        seen.clear();
        EXPECT_EQ(h.runCompiled(), "1\n2\n3\n");
        EXPECT_EQ(seen, (std::vector<int>{3, 5, 7}));
    }
}

TEST(Debugger, WhatRunsInsideThePauseCannotFreeTheRunningCode)
{
    DebugHost h;
    h.compile(kLoop);
    const pSimplifiedCode first = h.script()->FirstInstruction();
    QStringList errors;
    h.actions.push_back([&] {
        errors << errorText([&] { h.compile(QStringLiteral("begin\nend.")); });
        errors << errorText([&] { h.scripter.SetCompiled(false); });
        h.resume();
    });
    h.scripter.DebugToggleBreakLine(10);
    h.actions.push_back([&] { h.scripter.DebugToggleBreakLine(10); });
    EXPECT_EQ(h.runCompiled(), "12\n");
    EXPECT_EQ(errors, (QStringList{"Cannot change script source code while script is running.",
                                   "Cannot change compiled property while script is running."}));
    EXPECT_EQ(h.script()->FirstInstruction(), first);
}

TEST(Debugger, UserInterfaceServicesOfTheMachine)
{
    DebugHost h;
    app();
    QCoreApplication::setApplicationName(QStringLiteral("VORN test"));
    TatVirtualMachine* m = h.machine();
    m->DoShowMessage(QStringLiteral("hello"));
    EXPECT_EQ(m->DoMessageBox(QStringLiteral("sure?"), -1, QString()), 1);
    EXPECT_EQ(h.ui.LastFlags, 0);
    EXPECT_EQ(h.ui.LastCaption, "VORN test");
    m->DoMessageBox(QStringLiteral("again"), 4, QStringLiteral("Mine"));
    EXPECT_EQ(h.ui.LastFlags, 4);
    EXPECT_EQ(h.ui.LastCaption, "Mine");
    EXPECT_EQ(h.ui.Messages, (QStringList{"hello", "sure?", "again"}));
    QString value = QStringLiteral("old");
    h.ui.InputValue = QStringLiteral("new");
    EXPECT_TRUE(m->DoInputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
    EXPECT_EQ(value, "new");
    h.ui.InputAccepted = false;
    EXPECT_FALSE(m->DoInputQuery(QStringLiteral("c"), QStringLiteral("p"), value));
    // The machine's debug hook is the scripter's.
    EXPECT_TRUE(bool(m->OnDebugHook()));
    int hooked = 0;
    m->SetOnDebugHook([&](TObject* sender) { hooked += sender == &h.scripter; });
    h.scripter.OnDebugHook(&h.scripter);
    EXPECT_EQ(hooked, 1);
}

TEST(Debugger, WatchStatusesOutsideAPause)
{
    TatScripter scripter;
    TatScripterWatch* sw = scripter.Watches()->Add();
    sw->SetExpression(QStringLiteral("1"));
    sw->SetEnabled(false);
    sw->Evaluate();
    EXPECT_EQ(sw->WatchStatus(), wsNotEvaluated);
    EXPECT_TRUE(sw->LastResult().isNull());
    TatDebugWatches* watches = scripter.CurrentScript()->VirtualMachine()->DebugWatches();
    TatDebugWatch* mw = watches->Add();
    mw->SetExpression(QStringLiteral("1"));
    mw->SetEnabled(false);
    watches->Evaluate(mw);   // disabled: left as it is
    EXPECT_EQ(mw->WatchStatus(), wsNotEvaluated);
    mw->SetEnabled(true);
    watches->Evaluate(mw);
    EXPECT_EQ(mw->WatchStatus(), wsCompileError);
    mw->SetExpression(QStringLiteral("1"));   // the same text: nothing changes
    EXPECT_EQ(mw->WatchStatus(), wsCompileError);
    watches->Reset();
    EXPECT_EQ(mw->WatchStatus(), wsNotEvaluated);
}

namespace {

// Class scripts of both languages: Inc calls Bump on its first body line.
struct ClassScriptCase {
    TScriptLanguage language;
    const char* source;
    int callLine;   // "Bump" inside Inc
    int nextLine;   // the line after it
    int bumpLine;   // Bump's body
};

const ClassScriptCase kClassScripts[] = {
    {slPascal,
     "{$CLASS TCounter}\n"          // 1
     "var Count;\n"                 // 2
     "procedure Bump;\n"            // 3
     "begin\n"                      // 4
     "  Count := Count + 1;\n"      // 5
     "end;\n"                       // 6
     "procedure Inc;\n"             // 7
     "begin\n"                      // 8
     "  Bump;\n"                    // 9
     "  Count := Count + 10;\n"     // 10
     "end;\n"                       // 11
     "begin\n"                      // 12
     "  Count := 0;\n"              // 13
     "end\n",
     9, 10, 5},
    {slBasic,
     "#CLASS TCounter\r\n"          // 1
     "DIM Count\r\n"                // 2
     "SUB Bump\r\n"                 // 3
     "  Count = Count + 1\r\n"      // 4
     "END SUB\r\n"                  // 5
     "SUB Inc\r\n"                  // 6
     "  Bump\r\n"                   // 7
     "  Count = Count + 10\r\n"     // 8
     "END SUB\r\n"                  // 9
     "Count = 0\r\n",               // 10
     7, 8, 4},
};

} // namespace

TEST(Debugger, ABreakInAClassScriptStopsEveryObjectAndStepsInsideItsMethods)
{
    for (const ClassScriptCase& c : kClassScripts) {
        SCOPED_TRACE(c.language == slPascal ? "Pascal" : "Basic");
        DebugHost h;
        TatScript* unit = h.scripter.AddScript(c.language);
        unit->SetUnitName(QStringLiteral("CounterUnit"));
        unit->SetSourceCode(StringsFromText(QString::fromLatin1(c.source)));
        unit->Breaks()->ToggleBreak(c.callLine);
        std::vector<TatScript*> debugScripts;
        std::vector<TObject*> objects;
        h.atEachStop = [&] {
            debugScripts.push_back(h.scripter.CurrentDebugScript());
            objects.push_back(h.scripter.CurrentScript()->ServedObject());
        };
        h.actions.push_back([&] { h.scripter.DebugStepOverLine(); });
        h.actions.push_back([&] { h.resume(); });
        h.actions.push_back([&] { h.scripter.DebugTraceIntoLine(); });
        EXPECT_EQ(h.run(QStringLiteral("uses CounterUnit;\n"
                                       "var a, b;\n"
                                       "begin\n"
                                       "  a := TCounter.Create;\n"
                                       "  b := TCounter.Create;\n"
                                       "  a.Inc; b.Inc; a.Inc;\n"
                                       "  WriteLn(a.Count); WriteLn(b.Count);\n"
                                       "end\n")),
                  QStringLiteral("22\n11\n"));
        // a at the break, a after stepping over Bump, b at the break, b
        // inside Bump after tracing into it, a at the break.
        EXPECT_EQ(h.stops, (std::vector<int>{c.callLine, c.nextLine, c.callLine, c.bumpLine, c.callLine}));
        EXPECT_EQ(debugScripts, std::vector<TatScript*>(5, unit));
        ASSERT_EQ(objects.size(), 5u);
        EXPECT_NE(objects[0], nullptr);
        EXPECT_NE(objects[0], objects[2]);
        EXPECT_EQ(objects, (std::vector<TObject*>{objects[0], objects[0], objects[2], objects[2], objects[0]}));
        // Outside a run the current script debugs as itself.
        EXPECT_EQ(h.scripter.CurrentDebugScript(), h.script());

        // A break set while objects live is planted in each of their copies;
        // removing it takes it out of all of them.
        unit->Breaks()->ToggleBreak(c.callLine);
        EXPECT_EQ(unit->DerivedScripts().size(), 2u);
        unit->Breaks()->ToggleBreak(c.callLine);
        EXPECT_EQ(unit->Breaks()->FindByLine(c.callLine)->BreakList().size(), 2u);
        unit->Breaks()->ToggleBreak(c.callLine);
        h.stops.clear();
        h.scripter.Execute();
        EXPECT_TRUE(h.stops.empty());
    }
}

namespace {

// For loops under the debugger, in both languages: the loop's step and
// test belong to its for line. Each stop is recorded as "line:t" (the
// value of t there, "?" where t is not in scope).
struct ForLoopCase {
    const char* name;
    TScriptLanguage language;
    const char* source;
    int breakLine;          // a line break, removed at the first stop when commands follow (unless kept)
    int runToLine;          // or run to this line
    // One per stop: o step over line, i trace into line, r run until return,
    // c run to cursorLine; then resume.
    const char* commands;
    std::vector<QString> stops;
    const char* output = "6\n";
    bool keepBreak = false;
    int cursorLine = 0;
};

const char* const kForLoop =
    "procedure Calculate;\n"        // 1
    "var i, t: Integer;\n"          // 2
    "begin\n"                       // 3
    "  t := 0;\n"                   // 4
    "  for i := 1 to 3 do\n"        // 5
    "    t := t + i;\n"             // 6
    "  WriteLn(t);\n"               // 7
    "end;\n"                        // 8
    "begin\n"                       // 9
    "  Calculate;\n"                // 10
    "end.";

const char* const kDowntoLoop =
    "procedure Calculate;\n"        // 1
    "var i, t: Integer;\n"          // 2
    "begin\n"                       // 3
    "  t := 0;\n"                   // 4
    "  for i := 3 downto 1 do\n"    // 5
    "    t := t + i;\n"             // 6
    "  WriteLn(t);\n"               // 7
    "end;\n"                        // 8
    "begin\n"                       // 9
    "  Calculate;\n"                // 10
    "end.";

const char* const kNestedLoops =
    "procedure Calculate;\n"        // 1
    "var i, j, t: Integer;\n"       // 2
    "begin\n"                       // 3
    "  t := 0;\n"                   // 4
    "  for i := 1 to 2 do\n"        // 5
    "    for j := 1 to 2 do\n"      // 6
    "      t := t + i * j;\n"       // 7
    "  WriteLn(t);\n"               // 8
    "end;\n"                        // 9
    "begin\n"                       // 10
    "  Calculate;\n"                // 11
    "end.";

const char* const kLoopEndsRoutine =
    "procedure Calculate;\n"        // 1
    "var i, t: Integer;\n"          // 2
    "begin\n"                       // 3
    "  t := 0;\n"                   // 4
    "  for i := 1 to 3 do\n"        // 5
    "    t := t + i;\n"             // 6
    "end;\n"                        // 7
    "begin\n"                       // 8
    "  Calculate;\n"                // 9
    "  WriteLn(6);\n"               // 10
    "end.";

const char* const kCallInLoop =
    "procedure Add(var t: Integer; i: Integer);\n"   // 1
    "begin\n"                                         // 2
    "  t := t + i;\n"                                 // 3
    "end;\n"                                          // 4
    "procedure Calculate;\n"                          // 5
    "var i, t: Integer;\n"                            // 6
    "begin\n"                                         // 7
    "  t := 0;\n"                                     // 8
    "  for i := 1 to 3 do\n"                          // 9
    "    Add(t, i);\n"                                // 10
    "  WriteLn(t);\n"                                 // 11
    "end;\n"                                          // 12
    "begin\n"                                         // 13
    "  Calculate;\n"                                  // 14
    "end.";

const char* const kBasicLoop =
    "SUB Calculate\r\n"             // 1
    "  DIM i, t\r\n"                // 2
    "  t = 0\r\n"                   // 3
    "  FOR i = 1 TO 3\r\n"          // 4
    "    t = t + i\r\n"             // 5
    "  NEXT\r\n"                    // 6
    "  WriteLn(t)\r\n"              // 7
    "END SUB\r\n"                   // 8
    "Calculate\r\n";                // 9

const char* const kBasicNested =
    "SUB Calculate\r\n"             // 1
    "  DIM i, j, t\r\n"             // 2
    "  t = 0\r\n"                   // 3
    "  FOR i = 1 TO 2\r\n"          // 4
    "    FOR j = 1 TO 2\r\n"        // 5
    "      t = t + i * j\r\n"       // 6
    "    NEXT\r\n"                  // 7
    "  NEXT\r\n"                    // 8
    "END SUB\r\n"                   // 9
    "Calculate\r\n"                 // 10
    "WriteLn(9)\r\n";               // 11

const ForLoopCase kForLoopCases[] = {
    {"a break after the loop stops once, when its line runs", slPascal, kForLoop, 7, 0, "", {"7:6"}},
    {"line steps go for line, body, for line, next line", slPascal, kForLoop, 6, 0, "ooooooo",
     {"6:0", "5:1", "6:1", "5:3", "6:3", "5:6", "7:6", "8:6"}},
    {"downto steps the same way", slPascal, kDowntoLoop, 6, 0, "oooooo",
     {"6:0", "5:3", "6:3", "5:5", "6:5", "5:6", "7:6"}},
    {"run to the line after the loop stops once, after the loop", slPascal, kForLoop, 0, 7, "", {"7:6"}},
    {"run until return goes back to the for line", slPascal, kCallInLoop, 3, 0, "r", {"3:0", "9:1"}},
    {"a break after nested loops stops once", slPascal, kNestedLoops, 8, 0, "", {"8:9"}, "9\n"},
    {"nested loops step through both for lines", slPascal, kNestedLoops, 7, 0, "ooooooooooo",
     {"7:0", "6:1", "7:1", "6:3", "5:3", "6:3", "7:3", "6:5", "7:5", "6:9", "5:9", "8:9"}, "9\n"},
    {"a break on the end of a routine that ends in a loop stops once", slPascal, kLoopEndsRoutine, 7, 0, "",
     {"7:6"}},
    {"a loop that ends its routine steps to the routine's end", slPascal, kLoopEndsRoutine, 6, 0, "oooooo",
     {"6:0", "5:1", "6:1", "5:3", "6:3", "5:6", "7:6"}},
    {"Basic: a break after the loop stops once", slBasic, kBasicLoop, 7, 0, "", {"7:6"}},
    {"Basic: line steps go FOR line, body, FOR line", slBasic, kBasicLoop, 5, 0, "oooooo",
     {"5:0", "4:1", "5:1", "4:3", "5:3", "4:6", "7:6"}},
    {"Basic: nested loops step through both FOR lines", slBasic, kBasicNested, 6, 0, "ooooooooooo",
     {"6:0", "5:1", "6:1", "5:3", "4:3", "5:3", "6:3", "5:5", "6:5", "5:9", "4:9", "9:9"}, "9\n"},
};


const char* const kBasicCallInLoop =
    "DIM t\r\n"                    // 1
    "SUB Add(i)\r\n"               // 2
    "  t = t + i\r\n"              // 3
    "END SUB\r\n"                  // 4
    "SUB Calculate\r\n"            // 5
    "  DIM i\r\n"                  // 6
    "  t = 0\r\n"                  // 7
    "  FOR i = 1 TO 3\r\n"         // 8
    "    Add(i)\r\n"               // 9
    "  NEXT\r\n"                   // 10
    "  WriteLn(t)\r\n"             // 11
    "END SUB\r\n"                  // 12
    "Calculate\r\n";               // 13

// A step or a run-to that arrives at a line with a break stops there once;
// the next command runs that line. The break still stops on each later
// arrival.
const char* const kTryFinally =
    "procedure Calculate;\n"        // 1
    "var i, t: Integer;\n"          // 2
    "begin\n"                       // 3
    "  t := 0;\n"                   // 4
    "  for i := 1 to 3 do\n"        // 5
    "  try\n"                       // 6
    "    t := t + i;\n"             // 7
    "  finally\n"                   // 8
    "    t := t + 100;\n"           // 9
    "  end;\n"                      // 10
    "  WriteLn(t);\n"               // 11
    "end;\n"                        // 12
    "begin\n"                       // 13
    "  Calculate;\n"                // 14
    "end.";

const ForLoopCase kArrivalCases[] = {

    {"line steps onto the break in the loop's body stop once per turn", slPascal, kForLoop, 6, 0, "ooooooo",
     {"6:0", "5:1", "6:1", "5:3", "6:3", "5:6", "7:6", "8:6"}, "6\n", true},
    {"resuming from a step's stop on the break runs the line; the next turn stops", slPascal, kForLoop, 6, 0,
     "oo", {"6:0", "5:1", "6:1", "6:3"}, "6\n", true},
    {"trace into a routine stops once on the break of its first line", slPascal, kCallInLoop, 3, 10, "ii",
     {"10:0", "3:0", "4:1", "3:1", "3:3"}, "6\n", true},
    {"run to a line with a break stops there once", slPascal, kForLoop, 6, 0, "oco",
     {"6:0", "5:1", "6:1", "5:3", "6:3"}, "6\n", true, 6},
    {"run to the line the run stands on goes round to it", slPascal, kForLoop, 6, 0, "ooc",
     {"6:0", "5:1", "6:1", "6:3"}, "6\n", false, 6},
    {"a step that reaches the line run to ends the run to it", slPascal, kForLoop, 4, 6, "ooo",
     {"4:", "5:0", "6:0", "5:1"}},
    // The step from the protected part's end stops once before the
    // finally part, which is the break's stop for the pass; the finally
    // part runs once.
    {"a step onto a break at the start of a finally part runs the part once", slPascal, kTryFinally, 9, 0,
     "ooooo", {"9:1", "5:101", "6:101", "7:101", "9:103", "5:203", "9:206"}, "306\n", true},
    {"Basic: line steps onto the break in the loop's body stop once per turn", slBasic, kBasicLoop, 5, 0,
     "oooooo", {"5:0", "4:1", "5:1", "4:3", "5:3", "4:6", "7:6"}, "6\n", true},
    {"Basic: trace into a routine stops once on the break of its first line", slBasic, kBasicCallInLoop, 3, 9,
     "ii", {"9:0", "3:0", "4:1", "3:1", "3:3"}, "6\n", true},
};

// Runs the case's script under the debugger and compares its stops.
void expectStops(const ForLoopCase& c)
{
    SCOPED_TRACE(c.name);
    DebugHost h;
    if (c.language == slBasic) {
        h.scripter.SetDefaultLanguage(slBasic);
        h.scripter.SetCurrentScript(h.scripter.AddScript(slBasic));
        h.capRecords(100'000);
    }
    h.compile(QString::fromLatin1(c.source));
    ASSERT_TRUE(h.script()->Compiled());
    TatScripterWatch* w = h.scripter.Watches()->Add();
    w->SetExpression(QStringLiteral("t"));
    std::vector<QString> stops;
    const char* command = c.commands;
    h.atEachStop = [&] {
        w->Evaluate();
        stops.push_back(QString::number(h.scripter.DebugExecutionLine()) + u':'
                        + (w->WatchStatus() == wsEvaluated ? VariantToString(w->LastResult()) : QStringLiteral("?")));
        if (!*command)
            return;
        if (stops.size() == 1 && c.breakLine && !c.keepBreak)
            h.scripter.DebugToggleBreakLine(c.breakLine);
        const char cmd = *command++;
        h.actions.push_back([&h, &c, cmd] {
            switch (cmd) {
            case 'r': h.scripter.DebugRunUntilReturn(); break;
            case 'i': h.scripter.DebugTraceIntoLine(); break;
            case 'c': h.scripter.DebugRunToLine(c.cursorLine); break;
            default: h.scripter.DebugStepOverLine(); break;
            }
        });
    };
    if (c.breakLine) {
        ASSERT_NE(h.scripter.DebugToggleBreakLine(c.breakLine), nullptr);
    }
    h.output.clear();
    if (c.runToLine)
        h.scripter.DebugRunToLine(c.runToLine);
    else
        h.scripter.Execute();
    EXPECT_EQ(h.output, QString::fromLatin1(c.output));
    EXPECT_EQ(stops, c.stops);
}

} // namespace

// An error raised in a routine's protected part passes its finally part
// and reaches the caller's except part: breaks there stop as the error
// passes, and line steps from the raise go to the finally part, then to
// the except part.
const char* const kRaiseThroughFinally =
    "var t: Integer;\n"                  // 1
    "procedure Check(k: Integer);\n"     // 2
    "begin\n"                            // 3
    "  try\n"                            // 4
    "    if k = 2 then Fail('bad');\n"   // 5
    "    t := t + 1;\n"                  // 6
    "  finally\n"                        // 7
    "    t := t + 10;\n"                 // 8
    "  end;\n"                           // 9
    "end;\n"                             // 10
    "procedure Calculate;\n"             // 11
    "var i: Integer;\n"                  // 12
    "begin\n"                            // 13
    "  for i := 1 to 3 do\n"             // 14
    "  try\n"                            // 15
    "    Check(i);\n"                    // 16
    "  except\n"                         // 17
    "    t := t + 100;\n"                // 18
    "  end;\n"                           // 19
    "  WriteLn(t);\n"                    // 20
    "end;\n"                             // 21
    "begin\n"                            // 22
    "  t := 0;\n"                        // 23
    "  Calculate;\n"                     // 24
    "end.";                               // 25

const ForLoopCase kRaiseCases[] = {
    {"a break in the except part stops once, after the finally part ran", slPascal, kRaiseThroughFinally, 18, 0,
     "", {"18:21"}, "132\n", true},
    {"a break in the finally part stops on each turn", slPascal, kRaiseThroughFinally, 8, 0, "",
     {"8:1", "8:11", "8:122"}, "132\n", true},
    // Without an error the except part is passed over; with one, the
    // routine's end is (the error leaves it without its return).
    {"line steps from the raise go to the finally part, then to the except part", slPascal,
     kRaiseThroughFinally, 5, 0, "oooooooooooooo",
     {"5:0", "6:0", "8:1", "10:11", "14:11", "15:11", "16:11", "5:11", "8:11", "18:21", "14:121", "15:121",
      "16:121", "5:121", "6:121"},
     "132\n", true},
};

TEST(Debugger, ErrorsPassingFinallyPartsAndRoutinesStopWhereTheyRun)
{
    for (const ForLoopCase& c : kRaiseCases)
        expectStops(c);
}

// A break on a branch of a case stops before the branch runs, only when it
// runs; line steps show the case line, the branch that runs and the line
// after the case. The jump back of a while loop belongs to its test, as a
// for loop's step does: a break after the loop stops once, when its line
// runs.
// The loop variable is t, which the stops show.
const char* const kCaseInLoop =
    "procedure Calculate;\n"        // 1
    "var t, s: Integer;\n"          // 2
    "begin\n"                       // 3
    "  s := 0;\n"                   // 4
    "  for t := 0 to 4 do\n"        // 5
    "    case t of\n"               // 6
    "      0: s := s + 1;\n"        // 7
    "      1: s := s + 10;\n"       // 8
    "      2, 3: s := s + 100;\n"   // 9
    "    else\n"                    // 10
    "      s := s + 1000;\n"        // 11
    "    end;\n"                    // 12
    "  WriteLn(s);\n"               // 13
    "end;\n"                        // 14
    "begin\n"                       // 15
    "  Calculate;\n"                // 16
    "end.";

const char* const kBasicSelectInLoop =
    "SUB Calculate\r\n"             // 1
    "  DIM t, s\r\n"                // 2
    "  s = 0\r\n"                   // 3
    "  FOR t = 0 TO 4\r\n"          // 4
    "    SELECT CASE t\r\n"         // 5
    "      CASE 0\r\n"              // 6
    "        s = s + 1\r\n"         // 7
    "      CASE 1\r\n"              // 8
    "        s = s + 10\r\n"        // 9
    "      CASE 2, 3\r\n"           // 10
    "        s = s + 100\r\n"       // 11
    "      CASE ELSE\r\n"           // 12
    "        s = s + 1000\r\n"      // 13
    "    END SELECT\r\n"            // 14
    "  NEXT\r\n"                    // 15
    "  WriteLn(s)\r\n"              // 16
    "END SUB\r\n"                   // 17
    "Calculate\r\n";                // 18

const char* const kWhileLoop =
    "procedure Calculate;\n"        // 1
    "var t: Integer;\n"             // 2
    "begin\n"                       // 3
    "  t := 0;\n"                   // 4
    "  while t < 6 do\n"            // 5
    "    t := t + 2;\n"             // 6
    "  WriteLn(t);\n"               // 7
    "end;\n"                        // 8
    "begin\n"                       // 9
    "  Calculate;\n"                // 10
    "end.";

const ForLoopCase kBranchCases[] = {
    {"a break on a branch stops only in the pass that runs it", slPascal, kCaseInLoop, 8, 0, "", {"8:1"}, "1211\n"},
    {"a break on a label list stops for each value it holds", slPascal, kCaseInLoop, 9, 0, "", {"9:2", "9:3"},
     "1211\n"},
    {"line steps go case line, branch, for line", slPascal, kCaseInLoop, 6, 0, "ooooooo",
     {"6:0", "7:0", "5:0", "6:1", "8:1", "5:1", "6:2", "9:2"}, "1211\n"},
    {"Basic: line steps go SELECT CASE line, branch, FOR line", slBasic, kBasicSelectInLoop, 5, 0, "ooooooo",
     {"5:0", "7:0", "4:0", "5:1", "9:1", "4:1", "5:2", "11:2"}, "1211\n"},
    {"a break after a while loop stops once, when its line runs", slPascal, kWhileLoop, 7, 0, "", {"7:6"}},
    {"line steps go while line, body, while line, next line", slPascal, kWhileLoop, 6, 0, "oooooo",
     {"6:0", "5:2", "6:2", "5:4", "6:4", "5:6", "7:6"}},
};

TEST(Debugger, ForLoopsStopAndStepOnTheirForLine)
{
    for (const ForLoopCase& c : kForLoopCases)
        expectStops(c);
}

TEST(Debugger, AnArrivalAtABreakpointLineStopsOnce)
{
    for (const ForLoopCase& c : kArrivalCases)
        expectStops(c);
}

TEST(Debugger, CaseBranchesAndLoopEndsStopWhereTheirLineRuns)
{
    for (const ForLoopCase& c : kBranchCases)
        expectStops(c);
}

// A for loop whose body is integer work runs it as register operations
// when nothing watches; a breakpoint on the for line or on a line of the
// body stops there on every pass, with the plain values, as with every
// record run on its own (the record cap's hook). The for line is entered
// when the loop starts and at each step, the last one ending the loop.
TEST(Debugger, BreakpointsInAnIntegerLoopStopOnEveryPass)
{
    const QString program = QStringLiteral("var i, s, c: Integer;\n"              // 1
                                           "begin\n"                              // 2
                                           "  s := 0; c := 0;\n"                  // 3
                                           "  for i := 1 to 4 do\n"               // 4
                                           "  begin\n"                            // 5
                                           "    s := s + i mod 3;\n"              // 6
                                           "    if s > 2 then c := c + 1;\n"      // 7
                                           "  end;\n"                             // 8
                                           "  WriteLn(s * 100 + c);\n"            // 9
                                           "end.");
    const struct {
        int line;
        std::vector<int> stops;
    } cases[] = {{4, {4, 4, 4, 4, 4}}, {6, {6, 6, 6, 6}}, {7, {7, 7, 7, 7}}};
    for (bool hooked : {true, false}) {
        for (const auto& c : cases) {
            DebugHost h;
            h.compile(program);
            h.machine()->SetCallExecHookEvent(hooked);
            EXPECT_EQ(h.runCompiled(), "403\n");
            EXPECT_TRUE(h.stops.empty());
            ASSERT_NE(h.scripter.DebugToggleBreakLine(c.line), nullptr) << c.line;
            EXPECT_EQ(h.runCompiled(), "403\n") << c.line << ' ' << hooked;
            EXPECT_EQ(h.stops, c.stops) << c.line << ' ' << hooked;
            // and without the breakpoint no stop, the same output
            h.scripter.DebugToggleBreakLine(c.line);
            h.stops.clear();
            EXPECT_EQ(h.runCompiled(), "403\n") << c.line << ' ' << hooked;
            EXPECT_TRUE(h.stops.empty());
        }
    }
}

// A case statement's tests run as fused runs when nothing watches; the
// debugger stops as with every record run on its own. The tests belong to
// the case line, so a break on a branch stops only when the branch is about
// to run, a label alone on its line holds no record, and line steps go from
// the case line to the branch that runs and on.
TEST(Debugger, BreakpointsAndStepsInACaseStopOnTheBranchThatRuns)
{
    const QString program = QStringLiteral("var i, s: Integer; name: string;\n"               // 1
                                           "begin\n"                                           // 2
                                           "  s := 0;\n"                                       // 3
                                           "  for i := 1 to 4 do\n"                            // 4
                                           "  begin\n"                                         // 5
                                           "    case i of\n"                                   // 6
                                           "      1: s := s + 1;\n"                            // 7
                                           "      2,\n"                                        // 8
                                           "      3: s := s + 10;\n"                           // 9
                                           "    else\n"                                        // 10
                                           "      s := s + 100;\n"                             // 11
                                           "    end;\n"                                        // 12
                                           "    if i = 2 then name := 'b' else name := 'x';\n" // 13
                                           "    case name of\n"                                // 14
                                           "      'a': s := s + 1000;\n"                       // 15
                                           "      'b': s := s + 2000;\n"                       // 16
                                           "    end;\n"                                        // 17
                                           "  end;\n"                                          // 18
                                           "  WriteLn(s);\n"                                   // 19
                                           "end.");
    const struct {
        int line;
        std::vector<int> stops;
    } cases[] = {
        {6, {6, 6, 6, 6}},       // the selection, every turn
        {7, {7}},                // the branch of 1 (i = 1)
        {8, {}},                 // a label alone: no record
        {9, {9, 9}},             // the branch of 2 and 3 (i = 2, 3)
        {10, {}},                // else alone: no record
        {11, {11}},              // the else branch (i = 4)
        {15, {}},                // the branch of 'a', never taken
        {16, {16}},              // the branch of 'b' (i = 2)
    };
    for (bool hooked : {true, false}) {
        for (const auto& c : cases) {
            DebugHost h;
            h.compile(program);
            h.machine()->SetCallExecHookEvent(hooked);
            const bool hasRecord = h.scripter.DebugToggleBreakLine(c.line) != nullptr;
            EXPECT_EQ(hasRecord, c.line != 8 && c.line != 10) << c.line;
            EXPECT_EQ(h.runCompiled(), "2121\n") << c.line << ' ' << hooked;
            EXPECT_EQ(h.stops, c.stops) << c.line << ' ' << hooked;
        }
        // Line steps from the string case of the first turn (no branch runs)
        // into the third: the case line, the branch that runs, the next line.
        DebugHost h;
        h.compile(program);
        h.machine()->SetCallExecHookEvent(hooked);
        h.scripter.DebugToggleBreakLine(14);
        h.atEachStop = [&] {
            if (h.stops.size() != 1)
                return;
            h.scripter.DebugToggleBreakLine(14);
            for (int k = 0; k < 9; ++k)
                h.actions.push_back([&h] { h.scripter.DebugStepOverLine(); });
        };
        EXPECT_EQ(h.runCompiled(), "2121\n") << hooked;
        EXPECT_EQ(h.stops, (std::vector<int>{14, 4, 6, 9, 13, 14, 16, 4, 6, 9})) << hooked;
    }
}

// ---------------------------------------------------------------------------
// Steps stop only on lines whose statement runs next: not on a branch that
// is not taken (the jumps that end a branch belong to no line), not on an
// except part that nothing raised into, and not past the end of what runs
// (a main block without an end line of its own ends with its last line).

namespace {

struct LineStopsCase {
    const char* name;
    TScriptLanguage language;
    const char* source;
    int breakLine;               // 0: the run starts paused (F8 with no run in progress)
    const char* commands;        // per stop: o step over line, i trace into line; then resume
    std::vector<int> stops;
    const char* routine = "";    // run by name, as the IDE runs Calculate; else the main block
};

void expectLineStops(const LineStopsCase& c)
{
    SCOPED_TRACE(c.name);
    DebugHost h;
    if (c.language == slBasic) {
        h.scripter.SetDefaultLanguage(slBasic);
        h.scripter.SetCurrentScript(h.scripter.AddScript(slBasic));
        h.capRecords(100'000);
    }
    h.compile(QString::fromLatin1(c.source));
    ASSERT_TRUE(h.script()->Compiled());
    const char* command = c.commands;
    h.atEachStop = [&] {
        if (!*command)
            return;
        const char cmd = *command++;
        h.actions.push_back([&h, cmd] {
            if (cmd == 'i')
                h.scripter.DebugTraceIntoLine();
            else
                h.scripter.DebugStepOverLine();
        });
    };
    if (c.breakLine)
        ASSERT_NE(h.scripter.DebugToggleBreakLine(c.breakLine), nullptr);
    else
        h.scripter.SetPaused(true);
    if (*c.routine)
        h.scripter.ExecuteSubroutine(QString::fromLatin1(c.routine));
    else
        h.scripter.Execute();
    EXPECT_EQ(h.stops, c.stops);
    EXPECT_FALSE(h.scripter.Running());
    EXPECT_EQ(*command, '\0') << "commands left: " << command;
}

// A loop over a case whose branches are an if ... else, a block ending in
// an if, and a nested case with an else; then a try ... except that raises
// nothing.
const char* const kBranches =
    "procedure Calculate;\n"                                      // 1
    "var i, s, t: Integer;\n"                                     // 2
    "begin\n"                                                     // 3
    "  s := 0;\n"                                                 // 4
    "  for i := 1 to 3 do\n"                                      // 5
    "  begin\n"                                                   // 6
    "    case i of\n"                                             // 7
    "      1: if s = 0 then\n"                                    // 8
    "           s := s + 1\n"                                     // 9
    "         else\n"                                             // 10
    "           s := s - 1;\n"                                    // 11
    "      2: begin\n"                                            // 12
    "           s := s + 10;\n"                                   // 13
    "           if s > 100 then\n"                                // 14
    "             s := 0;\n"                                      // 15
    "         end;\n"                                             // 16
    "    else\n"                                                  // 17
    "      case s of 0: s := 1; else s := s + 5; end;\n"          // 18
    "    end;\n"                                                  // 19
    "    s := s * 2;\n"                                           // 20
    "  end;\n"                                                    // 21
    "  try\n"                                                     // 22
    "    t := 1;\n"                                               // 23
    "  except\n"                                                  // 24
    "    t := 2;\n"                                               // 25
    "  end;\n"                                                    // 26
    "  WriteLn(s + t);\n"                                         // 27
    "end;\n"                                                      // 28
    "begin\n"                                                     // 29
    "  Calculate;\n"                                              // 30
    "end.";                                                       // 31

const char* const kBasicBranches =
    "SUB Calculate\r\n"             // 1
    "  DIM i, s, t\r\n"             // 2
    "  s = 0\r\n"                   // 3
    "  FOR i = 1 TO 3\r\n"          // 4
    "    SELECT CASE i\r\n"         // 5
    "      CASE 1\r\n"              // 6
    "        IF s = 0 THEN\r\n"     // 7
    "          s = s + 1\r\n"       // 8
    "        ELSE\r\n"              // 9
    "          s = s - 1\r\n"       // 10
    "        END IF\r\n"            // 11
    "      CASE 2\r\n"              // 12
    "        s = s + 10\r\n"        // 13
    "        IF s > 100 THEN\r\n"   // 14
    "          s = 0\r\n"           // 15
    "        END IF\r\n"            // 16
    "      CASE ELSE\r\n"           // 17
    "        SELECT CASE s\r\n"     // 18
    "          CASE 0\r\n"          // 19
    "            s = 1\r\n"         // 20
    "          CASE ELSE\r\n"       // 21
    "            s = s + 5\r\n"     // 22
    "        END SELECT\r\n"        // 23
    "    END SELECT\r\n"            // 24
    "    s = s * 2\r\n"             // 25
    "  NEXT\r\n"                    // 26
    "  TRY\r\n"                     // 27
    "    t = 1\r\n"                 // 28
    "  EXCEPT\r\n"                  // 29
    "    t = 2\r\n"                 // 30
    "  END TRY\r\n"                 // 31
    "  WriteLn(s + t)\r\n"          // 32
    "END SUB\r\n"                   // 33
    "Calculate\r\n";                // 34

// The routines of a script the IDE runs by name, with no main block: the
// main routine has no line of the text.
const char* const kNoMainBlock =
    "procedure Calculate;\n"        // 1
    "var t: Integer;\n"             // 2
    "begin\n"                       // 3
    "  t := 1;\n"                   // 4
    "  try\n"                       // 5
    "    t := t + 1;\n"             // 6
    "  finally\n"                   // 7
    "    t := t * 10;\n"            // 8
    "  end;\n"                      // 9
    "  WriteLn(t);\n"               // 10
    "end;\n"                        // 11
    "\n";                           // 12

// A routine whose body is one statement (no begin ... end), called from a
// main block of statements alone: neither has an end line.
const char* const kBodiesWithoutEnd =
    "function Twice(n: Integer): Integer;\n"   // 1
    "  if n > 0 then\n"                        // 2
    "    Result := n * 2\n"                    // 3
    "  else\n"                                 // 4
    "    Result := 1;\n"                       // 5
    "WriteLn(Twice(3));\n"                     // 6
    "WriteLn(Twice(0));\n";                    // 7

// A recursion whose calls return into the line of the routine's own end.
const char* const kRecursion =
    "procedure Down(n: Integer);\n"   // 1
    "begin\n"                         // 2
    "  if n > 0 then Down(n - 1);\n"  // 3
    "end;\n"                          // 4
    "begin\n"                         // 5
    "  Down(2);\n"                    // 6
    "  Down(0);\n"                    // 7
    "end.";                           // 8

// A main block whose "end." is followed by blank lines, as an editor's text
// often is.
const char* const kMainThenBlankLines =
    "var t: Integer;\n"   // 1
    "begin\n"             // 2
    "  t := 1;\n"         // 3
    "  WriteLn(t);\n"     // 4
    "end.\n"              // 5
    "\n"                  // 6
    "\n";                 // 7

} // namespace

TEST(Debugger, StepsStopOnlyOnLinesThatRun)
{
    const LineStopsCase cases[] = {
        {"the branches taken, the try's first statement, the routine's end and the caller", slPascal, kBranches, 7,
         "ooooooooooooooooooo", {7, 8, 9, 20, 5, 7, 13, 14, 20, 5, 7, 18, 20, 5, 22, 23, 27, 28, 31}},
        {"Basic: the same with SELECT CASE and TRY; the main block ends with its last line", slBasic,
         kBasicBranches, 5, "ooooooooooooooooooo", {5, 7, 8, 25, 4, 5, 13, 14, 25, 4, 5, 18, 22, 25, 4, 27, 28, 32, 33}},
        {"a try ... finally is stepped into and through", slPascal, kNoMainBlock, 4, "oooooo", {4, 5, 6, 8, 10, 11},
         "Calculate"},
        {"after the last end of the routine run by name, the next step ends the run", slPascal, kNoMainBlock, 10,
         "oo", {10, 11}, "Calculate"},
        {"a step with no run in progress and no main block stops nowhere", slPascal, kNoMainBlock, 0, "", {}},
        {"trace into a routine without an end line: from its last line back to the caller", slPascal,
         kBodiesWithoutEnd, 0, "iiiiiii", {6, 2, 3, 6, 7, 2, 5, 7}},
        // A step from a routine's last line leaves that routine only: it
        // stops in the caller, on its end line of the same number, at each
        // depth; a step over the call stops on the caller's next line.
        {"steps from the end line of a recursion stop in each caller", slPascal, kRecursion, 6, "iiiioooo",
         {6, 3, 3, 3, 4, 4, 4, 7, 8}},
        {"trace into from the end line of a recursion stops in each caller", slPascal, kRecursion, 6, "iiiiiiiiii",
         {6, 3, 3, 3, 4, 4, 4, 7, 3, 4, 8}},
        {"step over a recursive call stops on the next line of the same routine", slPascal, kRecursion, 6,
         "ioooo", {6, 3, 4, 7, 8}},
        {"the main block ends on its end line, not on the blank lines after it", slPascal, kMainThenBlankLines, 0,
         "ooo", {3, 4, 5}},
        {"a breakpoint on the main block's end line stops there", slPascal, kMainThenBlankLines, 5, "", {5}},
    };
    for (const LineStopsCase& c : cases)
        expectLineStops(c);
}

// A breakpoint on a line stops each time a step would show the run enter
// the line: once for a loop on one line, at each step of a for line, not
// again when a call made on the line returns (a step shows that line again
// to finish it), in each call of a routine and in each run.
const QString kEntries = QStringLiteral("function Twice(n: Integer): Integer;\n"   // 1
                                        "begin\n"                                 // 2
                                        "  Result := n * 2;\n"                    // 3
                                        "end;\n"                                  // 4
                                        "var i, k, s: Integer;\n"                 // 5
                                        "begin\n"                                 // 6
                                        "  s := 0; k := 0;\n"                     // 7
                                        "  while k < 3 do k := k + 1;\n"          // 8
                                        "  repeat k := k - 1 until k = 0;\n"      // 9
                                        "  for i := 1 to 2 do\n"                  // 10
                                        "    s := s + Twice(i) + Twice(s);\n"     // 11
                                        "  WriteLn(s);\n"                         // 12
                                        "end.");                                  // 13

TEST(Debugger, ABreakpointStopsWhereTheRunEntersItsLine)
{
    const struct {
        int line;
        std::vector<int> stops;
    } cases[] = {{8, {8}}, {9, {9}}, {10, {10, 10, 10}}, {11, {11, 11}}, {3, {3, 3, 3, 3}}, {12, {12}}};
    for (bool hooked : {true, false}) {
        for (const auto& c : cases) {
            DebugHost h;
            h.compile(kEntries);
            h.machine()->SetCallExecHookEvent(hooked);
            ASSERT_NE(h.scripter.DebugToggleBreakLine(c.line), nullptr);
            for (int run = 0; run < 2; ++run) {
                h.stops.clear();
                EXPECT_EQ(h.runCompiled(), "10\n");
                EXPECT_EQ(h.stops, c.stops) << c.line << ' ' << hooked << " run " << run;
            }
            EXPECT_EQ(h.scripter.BreakPoints()->BreakPointByLine(c.line)->PassCount(), int(c.stops.size()) * 2);
        }
        // Line steps from the breakpoint show the line again where a call
        // made on it returns.
        DebugHost h;
        h.compile(kEntries);
        h.machine()->SetCallExecHookEvent(hooked);
        h.scripter.DebugToggleBreakLine(11);
        h.atEachStop = [&] {
            if (h.stops.size() == 1) {
                h.scripter.DebugToggleBreakLine(11);
                for (int k = 0; k < 7; ++k)
                    h.actions.push_back([&h] { h.scripter.DebugTraceIntoLine(); });
            }
        };
        EXPECT_EQ(h.runCompiled(), "10\n");
        EXPECT_EQ(h.stops, (std::vector<int>{11, 3, 4, 11, 3, 4, 11, 10})) << hooked;
    }
}

// A breakpoint set while the run is paused stops from then on where the run
// enters its line, also in the routines the paused one returns to; a
// watch that calls a routine with a breakpoint neither stops nor counts.
TEST(Debugger, BreakpointsSetWhilePausedAndWatchesThatCallBreakLines)
{
    for (bool hooked : {true, false}) {
        DebugHost h;
        h.compile(kEntries);
        h.machine()->SetCallExecHookEvent(hooked);
        h.scripter.DebugToggleBreakLine(3);
        h.atEachStop = [&] {
            if (h.stops.size() == 1) {
                h.scripter.DebugToggleBreakLine(3);
                h.scripter.DebugToggleBreakLine(11);   // the line the call returns to: its next entry stops
                h.scripter.DebugToggleBreakLine(12);
            }
        };
        EXPECT_EQ(h.runCompiled(), "10\n");
        EXPECT_EQ(h.stops, (std::vector<int>{3, 11, 12})) << hooked;
    }
    DebugHost h;
    h.compile(kEntries);
    h.scripter.DebugToggleBreakLine(3);
    h.scripter.DebugToggleBreakLine(12);
    TatScripterWatch* w = h.scripter.Watches()->Add();
    w->SetExpression(QStringLiteral("Twice(5)"));
    QString value;
    h.atEachStop = [&] {
        if (h.scripter.DebugExecutionLine() != 12)
            return;
        w->Evaluate();
        value = w->WatchStatus() == wsEvaluated ? VariantToString(w->LastResult()) : QStringLiteral("?");
    };
    EXPECT_EQ(h.runCompiled(), "10\n");
    EXPECT_EQ(value, "10");
    EXPECT_EQ(h.stops, (std::vector<int>{3, 3, 3, 3, 12}));
    EXPECT_EQ(h.scripter.BreakPoints()->BreakPointByLine(3)->PassCount(), 4);
}

// A breakpoint on a record of a routine a watch calls, and a run to such a
// record, neither stop the watch's evaluation nor count (as a line's
// breakpoint does not): the watch gets its value and the run stops at the
// record only when the run itself gets there.
TEST(Debugger, RecordBreakpointsInARoutineAWatchCallsStopOnlyTheRun)
{
    for (const bool runTo : {false, true}) {
        SCOPED_TRACE(runTo ? "run to the record" : "breakpoint on the record");
        DebugHost h;
        h.compile(kEntries);
        h.scripter.DebugToggleBreakLine(7);
        TatScripterWatch* w = h.scripter.Watches()->Add();
        w->SetExpression(QStringLiteral("Twice(5)"));
        pSimplifiedCode inTwice = recordsOfLine(h.script(), 3).front();
        QStringList values;
        h.atEachStop = [&] {
            if (h.scripter.DebugExecutionLine() == 7) {
                if (runTo)
                    h.machine()->DebugRunToPoint(inTwice);
                else
                    h.scripter.DebugToggleBreakPoint(inTwice);
            }
            w->Evaluate();
            values << (w->WatchStatus() == wsEvaluated ? VariantToString(w->LastResult()) : QStringLiteral("?"));
        };
        h.actions.push_back([&] {
            if (!runTo)
                h.resume();
        });
        EXPECT_EQ(h.runCompiled(), "10\n");
        EXPECT_EQ(h.stops, (runTo ? std::vector<int>{7, 3} : std::vector<int>{7, 3, 3, 3, 3}));
        EXPECT_EQ(values, QStringList(h.stops.size(), QStringLiteral("10")));
        if (!runTo)
            EXPECT_EQ(h.scripter.BreakPoints()->BreakPointByLine(3)->PassCount(), 4);
    }
}

// A line that the run enters once stops once however often it loops in
// itself: a one-line loop that is a routine's first statement (the loop
// goes back to the routine's first record), a one-line for loop over an
// if ... else or a case, and an if ... else followed by another statement
// on the same line; the lines after them stop once too.
TEST(Debugger, ABreakpointOnALineThatLoopsInItselfStopsOnce)
{
    const struct {
        const char* name;
        const char* source;
        int line;
        const char* output;
    } cases[] = {
        {"a while loop first in its routine",
         "procedure P(k: Integer);\n"                                        // 1
         "begin\n"                                                           // 2
         "  while k < 3 do k := k + 1;\n"                                    // 3
         "  WriteLn(k);\n"                                                   // 4
         "end;\n"                                                            // 5
         "begin P(0); P(1); end.",                                           // 6
         3, "3\n3\n"},
        {"a repeat loop first in its routine",
         "procedure P(k: Integer);\n"
         "begin\n"
         "  repeat k := k + 1 until k >= 3;\n"
         "  WriteLn(k);\n"
         "end;\n"
         "begin P(0); P(1); end.",
         3, "3\n3\n"},
        {"a for loop first in its routine",
         "procedure P(k: Integer);\n"
         "var i: Integer;\n"
         "begin\n"
         "  for i := 1 to 3 do k := k + i;\n"
         "  WriteLn(k);\n"
         "end;\n"
         "begin P(0); P(1); end.",
         4, "6\n7\n"},
        {"a for loop over an if ... else",
         "procedure P(s: Integer);\n"
         "var i: Integer;\n"
         "begin\n"
         "  s := s * 2;\n"
         "  for i := 1 to 4 do if i mod 2 = 1 then s := s + i else s := s - 1;\n"
         "  WriteLn(s);\n"
         "end;\n"
         "begin P(0); P(1); end.",
         5, "2\n4\n"},
        {"a for loop over an if ... else, first in its routine",
         "procedure P(s: Integer);\n"
         "var i: Integer;\n"
         "begin\n"
         "  for i := 1 to 4 do if i mod 2 = 1 then s := s + i else s := s - 1;\n"
         "  WriteLn(s);\n"
         "end;\n"
         "begin P(0); P(1); end.",
         4, "2\n3\n"},
        {"a for loop over a case",
         "procedure P(s: Integer);\n"
         "var i: Integer;\n"
         "begin\n"
         "  for i := 1 to 3 do case i of 1: s := s + 1; 2: s := s + 10; else s := s + 100; end;\n"
         "  WriteLn(s);\n"
         "end;\n"
         "begin P(0); P(1); end.",
         4, "111\n112\n"},
        {"an if ... else and another statement",
         "procedure P(n: Integer);\n"
         "var s: string;\n"
         "begin\n"
         "  if n > 0 then s := 'a' else s := 'b'; s := s + 'c';\n"
         "  WriteLn(s);\n"
         "end;\n"
         "begin P(1); P(0); end.",
         4, "ac\nbc\n"},
        {"an if ... else and another statement in the main block",
         "var n: Integer; s: string;\n"
         "begin\n"
         "  for n := 0 to 1 do\n"
         "  begin\n"
         "    if n > 0 then s := 'a' else s := 'b'; s := s + 'c';\n"
         "    WriteLn(s);\n"
         "  end;\n"
         "end.",
         5, "bc\nac\n"},
    };
    for (bool hooked : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (hooked ? ", hooked" : ""));
            DebugHost h;
            h.compile(QString::fromLatin1(c.source));
            ASSERT_TRUE(h.script()->Compiled());
            h.machine()->SetCallExecHookEvent(hooked);
            ASSERT_NE(h.scripter.DebugToggleBreakLine(c.line), nullptr);
            ASSERT_NE(h.scripter.DebugToggleBreakLine(c.line + 1), nullptr);
            EXPECT_EQ(h.runCompiled(), QLatin1String(c.output));
            // Each of the two calls (or turns) enters each line once.
            EXPECT_EQ(h.stops, (std::vector<int>{c.line, c.line + 1, c.line, c.line + 1}));
        }
    }
}

// A breakpoint set while paused in a routine, on the line right after the
// line that called it, stops when the run gets there, in the main block
// and in a routine.
TEST(Debugger, ABreakpointSetWhilePausedOnTheLineAfterTheCallStops)
{
    const char* const source =
        "procedure Show(n: Integer);\n"   // 1
        "begin\n"                         // 2
        "  WriteLn(n);\n"                 // 3
        "end;\n"                          // 4
        "procedure Both;\n"               // 5
        "begin\n"                         // 6
        "  Show(1);\n"                    // 7
        "  Show(2);\n"                    // 8
        "end;\n"                          // 9
        "begin\n"                         // 10
        "  Show(0);\n"                    // 11
        "  Both;\n"                       // 12
        "  WriteLn('end');\n"             // 13
        "end.";                           // 14
    const struct {
        int pauseAt;        // the n of the Show call to pause in
        int after;          // the line set while paused there
        std::vector<int> stops;
    } cases[] = {{0, 12, {3, 12}}, {1, 8, {3, 8}}, {2, 13, {3, 13}}};
    for (bool hooked : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.after << (hooked ? ", hooked" : ""));
            DebugHost h;
            h.compile(QString::fromLatin1(source));
            h.machine()->SetCallExecHookEvent(hooked);
            ASSERT_NE(h.scripter.DebugToggleBreakLine(3), nullptr);
            int calls = 0;
            h.atEachStop = [&] {
                if (h.scripter.DebugExecutionLine() != 3)
                    return;
                if (calls++ != c.pauseAt)
                    return;
                h.scripter.DebugToggleBreakLine(3);
                h.scripter.DebugToggleBreakLine(c.after);
            };
            EXPECT_EQ(h.runCompiled(), "0\n1\n2\nend\n");
            const std::vector<int> stops(h.stops.begin() + c.pauseAt, h.stops.end());
            EXPECT_EQ(stops, c.stops);
        }
    }
}
