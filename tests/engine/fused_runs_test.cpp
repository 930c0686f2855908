// Fused runs specialised by operand source and tail, and runs chained into
// the run they fall into: each program gives the same results, errors and
// positions as with every record run on its own (exec hook set, or records
// patched as the debugger patches them).
#include "engine_fixture.h"
#include "pascal_fixture.h"
#include "engine/vm/fast_paths.h"
#include "engine/vm/machine_internal.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"

#include <QRegularExpression>

#include <functional>
#include <optional>
#include <set>
#include <span>

namespace {

enum class Mode { Fused, Hooked, Patched };

// Gives every record line of an assembled program its own source position
// (row = line number), so an error names the record that raised it.
QString withPositions(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (!t.isEmpty() && !t.startsWith(u'.') && !t.endsWith(u':') && !t.startsWith(u';'))
            lines[i] += QStringLiteral(" @%1:3").arg(i + 1);
    }
    return lines.join(u'\n');
}

// Runs routine F and returns the display texts of the array it leaves, then
// the error text ("" when none).
QString runF(const QString& text, Mode mode, int count)
{
    AsmProgram p(withPositions(text));
    p.machine()->SetCallExecHookEvent(mode == Mode::Hooked);
    p.machine()->SetRecordsPatched(mode == Mode::Patched);
    QString result;
    const QString error = errorText([&] {
        const Variant v = p.run(QStringLiteral("F"));
        for (int32_t i = 0; i < count; ++i)
            result += VariantToDisplayText(v.element(&i, 1)) + u' ';
    });
    return result + u'|' + error;
}

// A record heads a statement run (see TFusedExpr::Statement).
bool isStatementRun(const TSimplifiedCode& r)
{
    const TFusedExpr& f = *static_cast<const TFusedExpr*>(r.Binding());
    return r.Compute != f.headHandler && f.statementRun;
}

void expectSameEverywhere(const QString& text, int count, const std::string& what)
{
    const QString fused = runF(text, Mode::Fused, count);
    EXPECT_EQ(fused, runF(text, Mode::Hooked, count)) << what;
    EXPECT_EQ(fused, runF(text, Mode::Patched, count)) << what;
}

// Values of every type the specialised runs take straight, or hand on.
const char* const kValues[] = {
    "pushint 7",
    "pushint -3",
    "pushint 5\n pushint 0\n operor",            // Integer
    "pushint 2147483647\n pushint 0\n operor",   // Integer, the largest
    "pushint 9223372036854775807",              // Int64, the largest
    "pushint 0\n pushint 9223372036854775807\n opersub\n pushint 1\n opersub",   // Int64, the smallest
    "pushdouble 2.5",
    "pushdouble 0",
    "pushdouble 1e308",                         // a product or sum past the Double range overflows
    "pushstring '12'",
    "pushconst null",
    "pushconst true",
    "pushint 7u",
};

const char* const kOperators[] = {"operadd", "opersub", "opermul", "operslash", "operequal", "operne",
                                  "operless", "opergreater", "operle", "operge", "operdiv", "opermod",
                                  "operand", "operor", "operxor", "opershl", "opershr"};

// Compiles and runs a Pascal program, its records capped (so a loop that
// never ends halts) or fused; gives its output, "|" and the error text, and
// with position "@line,col" of the error.
// Grid(h1, h2): a new two-dimensional array with bounds 0..h1 and 0..h2;
// Row(h): a one-dimensional one with bounds 0..h; Kept: the bytes of array
// blocks the thread keeps.
struct GridMaker {
    void make(TatVirtualMachine& m)
    {
        m.ReturnOutputArg(Variant::createArray({0, m.GetInputArgAsInteger(0), 0, m.GetInputArgAsInteger(1)}));
    }
    void row(TatVirtualMachine& m) { m.ReturnOutputArg(Variant::createArray({0, m.GetInputArgAsInteger(0)})); }
    // Typed(high, kind): an array of the element kind with bounds 0 to high.
    void typed(TatVirtualMachine& m)
    {
        m.ReturnOutputArg(Variant::createArray({0, m.GetInputArgAsInteger(0)}, uint16_t(m.GetInputArgAsInteger(1))));
    }
    void kept(TatVirtualMachine& m) { m.ReturnOutputArg(Variant::fromInt64(int64_t(VarElements::keptBytes()))); }
    // HaltNow: the run halts as a host routine halts it.
    void halt(TatVirtualMachine& m) { m.Halt(); }
    // Nesting(n): the run's nesting bound becomes n.
    void nesting(TatVirtualMachine& m) { m.SetMaxNestingDepth(m.GetInputArgAsInteger(0)); }
    // Typed2(h1, h2, kind): a two-dimensional one of the element kind.
    void typed2(TatVirtualMachine& m)
    {
        m.ReturnOutputArg(Variant::createArray({0, m.GetInputArgAsInteger(0), 0, m.GetInputArgAsInteger(1)},
                                               uint16_t(m.GetInputArgAsInteger(2))));
    }
    // Spanned(l1, h1, l2, h2, kind) (also named Bounds): a two-dimensional
    // one of the element kind with bounds l1..h1 and l2..h2; a
    // one-dimensional one l1..h1 where l2 > h2.
    void spanned(TatVirtualMachine& m)
    {
        const int32_t l2 = m.GetInputArgAsInteger(2), h2 = m.GetInputArgAsInteger(3);
        std::vector<int32_t> bounds{m.GetInputArgAsInteger(0), m.GetInputArgAsInteger(1)};
        if (l2 <= h2)
            bounds.insert(bounds.end(), {l2, h2});
        m.ReturnOutputArg(Variant::createArray(bounds, uint16_t(m.GetInputArgAsInteger(4))));
    }
    // Made(bounds, kind): an array of the element kind with the bounds
    // (low and high of each dimension) the array of Integers lists.
    void made(TatVirtualMachine& m)
    {
        const Variant list = m.GetInputArg(0);
        std::vector<int32_t> bounds;
        for (int i = list.lowBound(1); i <= list.highBound(1); ++i)
            bounds.push_back(list.element(&i, 1).toInt32());
        m.ReturnOutputArg(Variant::createArray(bounds, uint16_t(m.GetInputArgAsInteger(1))));
    }
};

void defineGridMakers(PascalHost& h, GridMaker& grid)
{
    h.scripter.DefineMethod(QStringLiteral("Grid"), 2, tkVariant, nullptr, MachineMethod<&GridMaker::make>(&grid));
    h.scripter.DefineMethod(QStringLiteral("Row"), 1, tkVariant, nullptr, MachineMethod<&GridMaker::row>(&grid));
    h.scripter.DefineMethod(QStringLiteral("Typed"), 2, tkVariant, nullptr, MachineMethod<&GridMaker::typed>(&grid));
    h.scripter.DefineMethod(QStringLiteral("Kept"), 0, tkVariant, nullptr, MachineMethod<&GridMaker::kept>(&grid));
    h.scripter.DefineMethod(QStringLiteral("HaltNow"), 0, tkNone, nullptr, MachineMethod<&GridMaker::halt>(&grid));
    h.scripter.DefineMethod(QStringLiteral("Nesting"), 1, tkNone, nullptr, MachineMethod<&GridMaker::nesting>(&grid));
    h.scripter.DefineMethod(QStringLiteral("Typed2"), 3, tkVariant, nullptr, MachineMethod<&GridMaker::typed2>(&grid));
    h.scripter.DefineMethod(QStringLiteral("Spanned"), 5, tkVariant, nullptr, MachineMethod<&GridMaker::spanned>(&grid));
    h.scripter.DefineMethod(QStringLiteral("Bounds"), 5, tkVariant, nullptr, MachineMethod<&GridMaker::spanned>(&grid));
    h.scripter.DefineMethod(QStringLiteral("Made"), 2, tkVariant, nullptr, MachineMethod<&GridMaker::made>(&grid));
}

QString pascalOutcome(const char* program, bool capped, bool position = false)
{
    PascalHost h;
    GridMaker grid;
    defineGridMakers(h, grid);
    h.compile(QString::fromLatin1(program));
    if (capped)
        h.capRecords();
    const QString error = errorText([&] { h.scripter.Execute(); });
    QString outcome = h.output + u'|' + error;
    if (position) {
        const TatVirtualMachine* m = h.script()->VirtualMachine();
        outcome += u'@' + QString::number(m->LastExceptionLine()) + u',' + QString::number(m->LastExceptionCol());
    }
    return outcome;
}

// Routine F sums i for i := 1 to 10 into s and returns [s, i], 55 and 11.
const QString kSumLoop = QStringLiteral(R"(
.globals
jump main
.routine F function locals=i,stop,s
storevarinteger 1 10
storevarinteger 2 0
pushint 1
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
step:
pushint 1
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
)");

// A record patched the way the debugger patches a breakpoint: its handler
// counts a hit, then goes on with the saved copy of the record it replaced
// (kept in its Next, as the debugger keeps it). The record is put back when
// the patch ends.
int gBreakpointHits = 0;
class BreakpointPatch {
public:
    BreakpointPatch(TatVirtualMachine& m, TSimplifiedCode& record) : m_record(record), m_saved(*m_copies.Add())
    {
        m_saved = record;
        record.OpCode = inBreakPoint;
        record.Compute = [](TatVirtualMachine&, TSimplifiedCode& r) -> TSimplifiedCode* {
            ++gBreakpointHits;
            return r.Next;
        };
        record.Next = &m_saved;
        m.SetRecordsPatched(true);
    }
    ~BreakpointPatch() { m_record = m_saved; }
    BreakpointPatch(const BreakpointPatch&) = delete;
    BreakpointPatch& operator=(const BreakpointPatch&) = delete;

private:
    TSimplifiedCode& m_record;
    TRecordStore m_copies;
    TSimplifiedCode& m_saved;
};

} // namespace

// These tests look at the fast paths themselves (and compare them with the
// records run one by one): on whatever VORN_FAST_PATHS says.
class FusedRuns : public ::testing::Test {
protected:
    void SetUp() override { SetFastPaths(true); }
    void TearDown() override { SetFastPaths(FSaved); }

private:
    const bool FSaved = FastPaths();
};

// Each operand source pair and tail kind: local, global and constant
// operands, values on the stack, stores into locals and globals, pushes
// chained into the next run, and both conditional jumps.
TEST_F(FusedRuns, EachSourceAndTailGivesThePlainRecordsResults)
{
    for (const char* left : kValues)
        for (const char* right : kValues)
            for (const char* op : kOperators) {
                const QString text = QStringLiteral(R"(
.globals g0,g1,g2,g3,g4
jump main
.routine F function locals=a,b,c,d,e,k
%1
storevar 0
%2
storevar 1
pushvar 0
storeglobalvar 0
pushvar 1
storeglobalvar 1
; global, global into a global
pushglobalvar 0
pushglobalvar 1
%3
storeglobalvar 2
; local, global into a local
pushvar 0
pushglobalvar 1
%3
storevar 2
; constant, local into a local, chained into two pushes and a store
pushint 3
pushvar 1
%3
storevar 3
pushglobalvar 0
pushdouble 1.5
%3
pushvar 1
pushint 2
%3
%3
storevar 4
; a value on the stack with a global, then with a constant into a global
pushconst true
pushglobalvar 1
%3
pushint 2
%3
storeglobalvar 3
; conditional jumps: local and local, global and constant, constant and
; global, two values on the stack
storevarinteger 5 0
pushvar 0
pushvar 1
%3
jumpiffalse n1
pushvar 5
pushint 1
operadd
storevar 5
n1:
pushglobalvar 0
pushint 4
%3
jumpiftrue n2
pushvar 5
pushint 10
operadd
storevar 5
n2:
pushdouble 0.5
pushglobalvar 1
%3
jumpiffalse n3
pushvar 5
pushint 100
operadd
storevar 5
n3:
pushvar 0
pushvar 1
swap2
swap2
%3
jumpiftrue n4
pushvar 5
pushint 1000
operadd
storevar 5
n4:
pushglobalvar 2
pushvar 2
pushvar 3
pushvar 4
pushglobalvar 3
pushvar 5
arrayof 6
ret
main:
.routine ___MAIN___
ret
)")
                                         .arg(QString::fromLatin1(left), QString::fromLatin1(right),
                                              QString::fromLatin1(op));
                expectSameEverywhere(text, 6, std::string(left) + " | " + right + " | " + op);
            }
}

// x := x op y, which changes x in place: local and global x, y a local, a
// global, an Integer or a Double constant, values of every type.
TEST_F(FusedRuns, InPlaceUpdatesGiveThePlainRecordsResults)
{
    const char* const arithmetic[] = {"operadd", "opersub", "opermul", "operslash"};
    for (const char* left : kValues)
        for (const char* right : kValues)
            for (const char* op : arithmetic) {
                const QString text = QStringLiteral(R"(
.globals g0,g1
jump main
.routine F function locals=a,b,c,d
%1
storevar 0
%2
storevar 1
pushvar 0
storeglobalvar 0
pushvar 0
storevar 2
pushvar 1
storeglobalvar 1
pushvar 0
storevar 3
; local with local, global with local, local with global
pushvar 0
pushvar 1
%3
storevar 0
pushglobalvar 0
pushvar 1
%3
storeglobalvar 0
pushvar 2
pushglobalvar 1
%3
storevar 2
; global with an Integer constant, local with a Double constant
pushglobalvar 1
pushint 3
%3
storeglobalvar 1
pushvar 3
pushdouble 0.5
%3
storevar 3
pushvar 0
pushglobalvar 0
pushvar 2
pushglobalvar 1
pushvar 3
arrayof 5
ret
main:
.routine ___MAIN___
ret
)")
                                         .arg(QString::fromLatin1(left), QString::fromLatin1(right),
                                              QString::fromLatin1(op));
                expectSameEverywhere(text, 5, std::string(left) + " | " + right + " | " + op);
            }
}

// The for-loop shape with local and global counters: the body's store is
// chained to the step, the step (a jump back to the counter's store) to
// the loop test. Starts and steps of each type, sums that leave the
// Integer range and the Int64 range.
TEST_F(FusedRuns, ChainedLoopsGiveThePlainRecordsResults)
{
    const char* const starts[] = {"pushint 1", "pushint 5\n pushint 0\n operor", "pushdouble 0.5",
                                  "pushstring '1'", "pushint 2147483640\n pushint 0\n operor",
                                  "pushint 9223372036854775800"};
    const char* const steps[] = {"pushint 1", "pushdouble 1.5", "pushint 1000000000"};
    const char* const sums[] = {"pushint 0", "pushint 2147483600\n pushint 0\n operor",
                                "pushint 9223372036854775000", "pushdouble 0.25", "pushstring ''"};
    for (const char* start : starts)
        for (const char* step : steps)
            for (const char* sum : sums) {
                const QString text = QStringLiteral(R"(
.globals gi,gs,gn
jump main
.routine F function locals=i,stop,s,n
%1
pushint 4
operadd
storevar 1
%3
storevar 2
storevarinteger 3 0
%1
loop:
storevar 0
pushvar 0
pushvar 1
operle
jumpiffalse done
pushvar 3
pushint 20
operless
jumpiffalse done
pushvar 2
pushvar 0
operadd
storevar 2
pushvar 3
pushint 1
operadd
storevar 3
%2
pushvar 0
operadd
jump loop
done:
%3
storeglobalvar 1
pushint 0
storeglobalvar 2
%1
gloop:
storeglobalvar 0
pushglobalvar 0
pushvar 1
operle
jumpiffalse gdone
pushglobalvar 2
pushint 20
operless
jumpiffalse gdone
pushglobalvar 1
pushglobalvar 0
operadd
storeglobalvar 1
pushglobalvar 2
pushint 1
operadd
storeglobalvar 2
%2
pushglobalvar 0
operadd
jump gloop
gdone:
pushvar 2
pushvar 0
pushglobalvar 1
pushglobalvar 0
arrayof 4
ret
main:
.routine ___MAIN___
ret
)")
                                         .arg(QString::fromLatin1(start), QString::fromLatin1(step),
                                              QString::fromLatin1(sum));
                expectSameEverywhere(text, 4, std::string(start) + " | " + step + " | " + sum);
            }
}

// Statements of two and three operations run as one (x := (a op b) op
// (c op d), x := (a op b) op c): every operator triple, operands from
// locals, globals and constants, and operand values that give Double
// results, integer results, a division by zero (also of an integer), a
// result past the Double range (also one a division would hide: a / inf
// is 0) and values that are no numbers. The first error ends the routine;
// its text and position must be the plain records' too.
TEST_F(FusedRuns, StatementRunsGiveThePlainRecordsResults)
{
    const char* const arithmetic[] = {"operadd", "opersub", "opermul", "operslash"};
    const char* const operands[][4] = {
        {"pushdouble 2.5", "pushint 7", "pushdouble 0.5", "pushint 3"},
        {"pushint 5\n pushint 0\n operor", "pushint 7", "pushint 2", "pushint 5\n pushint 0\n operor"},
        {"pushdouble 1e308", "pushdouble 1e308", "pushdouble 3", "pushdouble -1e308"},
        {"pushdouble 3", "pushdouble 4", "pushdouble 1e308", "pushdouble 10"},
        {"pushdouble 1", "pushdouble 0", "pushdouble 2", "pushint 0"},
        {"pushdouble 1.5", "pushint 9223372036854775807", "pushdouble -0.25", "pushstring '12'"},
        {"pushconst null", "pushdouble 2", "pushint -4", "pushdouble 0.1"},
        {"pushdouble 2.5", "pushint 7", "pushint 9007199254740993", "pushint 1"},   // c op d exact only as integers
        {"pushdouble 2.5", "pushint 7", "pushint 1", "pushint 9007199254740993"},   // also with the constant 3
    };
    int statements = -1;
    for (const char* a : arithmetic)
        for (const char* b : arithmetic)
            for (const char* c : arithmetic)
                for (const auto& v : operands) {
                    const QString text = QStringLiteral(R"(
.globals g0,g1,g2,g3,g4,g5
jump main
.routine F function locals=a,b,c,d,x,y,z
%1
storevar 0
%2
storevar 1
%3
storevar 2
%4
storevar 3
pushvar 0
storeglobalvar 0
pushvar 1
storeglobalvar 1
pushvar 2
storeglobalvar 2
pushvar 3
storeglobalvar 3
; four locals into a local
pushvar 0
pushvar 1
%5
pushvar 2
pushvar 3
%6
%7
storevar 4
; globals and constants into a global
pushglobalvar 0
pushdouble 0.75
%5
pushint 3
pushglobalvar 3
%6
%7
storeglobalvar 4
; three operands into the first operand's own slot, twice
pushvar 0
pushglobalvar 1
%5
pushvar 2
%6
storevar 0
pushdouble 1.25
pushvar 1
%5
pushglobalvar 2
%6
storeglobalvar 2
; one more into a local, after a value left on the stack
pushint 1
pushvar 0
pushvar 3
%5
pushglobalvar 0
pushvar 2
%7
%6
storevar 5
storevar 6
pushvar 4
pushglobalvar 4
pushvar 0
pushglobalvar 2
pushvar 5
pushvar 6
arrayof 6
ret
main:
.routine ___MAIN___
ret
)")
                                             .arg(QString::fromLatin1(v[0]), QString::fromLatin1(v[1]),
                                                  QString::fromLatin1(v[2]), QString::fromLatin1(v[3]),
                                                  QString::fromLatin1(a), QString::fromLatin1(b),
                                                  QString::fromLatin1(c));
                    expectSameEverywhere(text, 6,
                                         std::string(a) + ' ' + b + ' ' + c + " | " + v[0] + " | " + v[1] + " | "
                                             + v[2] + " | " + v[3]);
                    if (statements < 0) {   // the five statements are statement runs
                        AsmProgram p(withPositions(text));
                        p.machine()->InitializeGlobals();   // binds the list
                        statements = 0;
                        for (const TSimplifiedCode* r = p.script->FirstInstruction(); r; r = r->Next)
                            if (r->Binding() && isStatementRun(*r))
                                ++statements;
                    }
                }
    EXPECT_EQ(statements, 5);
}

// An error inside a chained run names its own record and position: a push
// chained into a division by zero, a loop step chained from the body, and
// a loop test chained from the step. Line numbers are the rows.
TEST_F(FusedRuns, ErrorsInsideChainedRunsNameTheirOwnRecord)
{
    const char* const loop = R"(
storevarinteger 1 5
storevarinteger 2 0
storevarinteger 3 1
pushint 1
loop:
storevar 0
pushvar 0
pushvar 1
operle
jumpiffalse done
pushvar 0
pushint 3
operequal
jumpiffalse skip
storevarstring %1 'x'
skip:
pushvar 2
pushvar 0
operadd
storevar 2
pushvar 3
pushvar 0
operadd
jump loop
done:
pushvar 2)";
    const QString stepFails = QString::fromLatin1(loop).arg(3);
    const QString testFails = QString::fromLatin1(loop).arg(1);
    const struct {
        QString body;
        QString start;   // the error text starts with this
        int row;         // of the failing record
    } cases[] = {
        {QStringLiteral("pushint 1\npushint 2\noperadd\npushint 1\npushint 0\noperslash\noperadd\nstorevar 0\npushvar 0"),
         QStringLiteral("Floating point division by zero when evaluating instruction OperSlash"),
         9},
        {stepFails, QStringLiteral("Could not convert variant of type (UnicodeString) into type (Double) when evaluating instruction OperAdd"),
         27},
        {testFails, QStringLiteral("Could not convert variant of type (UnicodeString) into type (Double) when evaluating instruction OperLE"),
         13},
    };
    for (const auto& c : cases) {
        const QString text = withPositions(functionProgram(c.body, QString(), QStringLiteral("a,b,c,d")));
        for (Mode mode : {Mode::Fused, Mode::Hooked}) {
            AsmProgram p(text);
            p.machine()->SetCallExecHookEvent(mode == Mode::Hooked);
            const QString message = errorText([&] { p.run(QStringLiteral("F")); });
            EXPECT_TRUE(message.startsWith(QStringLiteral("RUNTIME ERROR\r\n") + c.start)) << qPrintable(message);
            EXPECT_TRUE(message.contains(QStringLiteral("Source position: %1,3").arg(c.row))) << qPrintable(message);
            EXPECT_TRUE(message.endsWith(QStringLiteral("Position: %1, 3").arg(c.row))) << qPrintable(message);
        }
    }
}

// A record patched the way the debugger patches a breakpoint, at the head of
// a chained run or inside one: with the patched flag set, it is reached on
// every pass and the results stay the plain ones.
TEST_F(FusedRuns, APatchedRecordInsideAChainedRunIsReachedOnEveryPass)
{
    // The records patched: the step's head (pushint 1) and the second record
    // of the loop test (pushvar 1).
    for (const char* patched : {"pushint 1", "pushvar 1"}) {
        AsmProgram p(kSumLoop);
        p.machine()->InitializeGlobals();   // binds the list
        TSimplifiedCode* record = nullptr;
        const bool stepHead = QLatin1String(patched) == QLatin1String("pushint 1");
        for (TSimplifiedCode* r = p.script->FirstInstruction(); r; r = r->Next) {
            if (stepHead && r->OpCode == inPushInteger && r->Next && r->Next->OpCode == inPushVar)
                record = r;
            if (!stepHead && r->OpCode == inPushVar && r->vInteger == 1 && r->Next && r->Next->OpCode == inOperLE)
                record = r;
        }
        ASSERT_TRUE(record);
        Variant v;
        {
            BreakpointPatch patch(*p.machine(), *record);
            gBreakpointHits = 0;
            v = p.run(QStringLiteral("F"));
        }
        int32_t i = 0;
        EXPECT_EQ(v.element(&i, 1).toInt64(), 55) << patched;
        i = 1;
        EXPECT_EQ(v.element(&i, 1).toInt64(), 11) << patched;
        // the step runs 10 times, the test 11 times
        EXPECT_EQ(gBreakpointHits, stepHead ? 10 : 11) << patched;
    }
}

// A run that ends a try block's protected part, or its handler part, goes
// on at the block's boundary and is never chained across it; the finally
// part runs where the plain records run it.
TEST_F(FusedRuns, RunsAtTryBlockBoundariesAreNotChainedAcrossThem)
{
    const QString text = QStringLiteral(R"(
.globals
jump main
.routine F function locals=i,log,x
storevarinteger 1 0
storevarinteger 2 1
pushint 0
loop:
storevar 0
pushvar 0
pushint 4
operless
jumpiffalse done
tryfinally fin endtry
pushvar 2
pushint 2
opermul
storevar 2
fin:
pushvar 1
pushint 10
opermul
pushvar 2
operadd
storevar 1
endtry:
pushvar 2
pushint 1
operadd
storevar 2
pushint 1
pushvar 0
operadd
jump loop
done:
pushvar 1
pushvar 2
arrayof 2
ret
main:
.routine ___MAIN___
ret
)");
    expectSameEverywhere(text, 2, "try");
    EXPECT_EQ(runF(text, Mode::Fused, 2), QStringLiteral("2770 31 |"));
}

// Pascal loops and conditions as the front end compiles them, fused and
// with every record on its own.
TEST_F(FusedRuns, PascalLoopsGiveThePlainRecordsResults)
{
    const char* const programs[] = {
        "var s, i: Integer;\nbegin\n s := 0;\n for i := 1 to 1000 do s := s + i;\n WriteLn(s); WriteLn(i);\nend.",
        "var s: Integer;\nfunction Sum(n: Integer): Integer;\nvar i, t: Integer;\nbegin\n t := 0;\n"
        " for i := n downto 1 do t := t + i * i;\n Result := t;\nend;\nbegin\n WriteLn(Sum(100));\nend.",
        "var x: Double; i: Integer;\nbegin\n x := 1.0;\n for i := 1 to 5000 do x := x * 0.999 + 0.5 / i;\n"
        " WriteLn(x);\nend.",
        "var s, i: Integer;\nbegin\n s := 2147483000;\n for i := 1 to 100 do s := s + i * 1000;\n WriteLn(s);\nend.",
        "var x: Double;\nbegin\n x := 0;\n for x := 0 to 3 step 0.25 do WriteLn(x);\n WriteLn(x);\nend.",
        "var i, n: Integer; s: string;\nbegin\n i := 0; n := 0; s := '';\n while i < 200 do\n begin\n"
        "  i := i + 1;\n  if i mod 7 = 0 then continue;\n  if i > 150 then break;\n  n := n + i;\n"
        "  s := s + 'a';\n end;\n WriteLn(n); WriteLn(i); WriteLn(s);\nend.",
        "var i, t: Integer;\nbegin\n t := 0;\n for i := 1 to 10 do\n  try\n   t := t + i;\n   if i = 5 then continue;\n"
        "   t := t * 2;\n  finally\n   t := t - 1;\n  end;\n WriteLn(t);\nend.",
        "var i: Integer; x: Double;\nbegin\n x := 1;\n for i := 3 downto -1 do x := x + 1 / i;\n WriteLn(x);\nend.",
        "var i: Integer; s: string;\nbegin\n s := '5';\n for i := 1 to 3 do s := s + i;\n WriteLn(s);\nend.",
    };
    // The hooked run is bounded (a loop that never ends halts and fails the
    // test) and goes first: the fused run, which has no bound, follows only
    // when nothing failed.
    auto outcomeOf = [](const char* program, bool hooked) { return pascalOutcome(program, hooked); };
    for (const char* program : programs) {
        auto outcome = [&](bool hooked) { return outcomeOf(program, hooked); };
        const QString plain = outcome(true);
        ASSERT_FALSE(HasFailure()) << program;
        const QString fused = outcome(false);
        EXPECT_EQ(fused, plain) << program;
        EXPECT_FALSE(fused.endsWith(u'|') && fused.size() == 1) << program;
    }
    // Steps of other sizes and signs, and a sum read through var parameters
    // (Integer operands past 32 bits give the Int64 sum), with their output.
    const struct {
        const char* program;
        const char* output;
    } known[] = {
        {"var i: Integer;\nbegin\n for i := 5 to 1 step -1 do WriteLn(i);\nend.", "5\n4\n3\n2\n1\n|"},
        {"var i: Integer;\nbegin\n for i := 1 to 10 step 3 do WriteLn(i);\nend.", "1\n4\n7\n10\n|"},
        {"var x: Double;\nbegin\n for x := 0 to 1 step 0.4 do WriteLn(x);\nend.", "0\n0.4\n0.8\n|"},
        {"procedure AddTo(var a: Integer; var b: Integer);\nbegin\n a := a + b;\nend;\nvar x, y: Integer;\n"
         "begin\n x := 2147483647 xor 0;\n y := 1 xor 0;\n AddTo(x, y);\n WriteLn(x);\nend.",
         "2147483648\n|"},
        // A stop value of 32 bits (as Length gives), up and down; the
        // counter ends one past it.
        {"var n, i: Integer;\nbegin\n n := 3 or 0;\n for i := 1 to n do WriteLn(i);\n WriteLn(i);\nend.",
         "1\n2\n3\n4\n|"},
        {"var n, i: Integer;\nbegin\n n := -1 or 0;\n for i := 1 downto n do WriteLn(i);\n WriteLn(i);\nend.",
         "1\n0\n-1\n-2\n|"},
        {"var n, i, s: Integer;\nbegin\n n := 100 or 0; s := 0;\n for i := 1 to n do s := s + i;\n"
         " WriteLn(s); WriteLn(i);\n for i := n downto 1 do s := s - 1;\n WriteLn(s); WriteLn(i);\nend.",
         "5050\n101\n4950\n0\n|"},
    };
    for (const auto& k : known) {
        EXPECT_EQ(outcomeOf(k.program, true), QString::fromLatin1(k.output)) << k.program;
        ASSERT_FALSE(HasFailure()) << k.program;
        EXPECT_EQ(outcomeOf(k.program, false), QString::fromLatin1(k.output)) << k.program;
    }
}

// Array elements read and written as the front end compiles them: indexes
// in locals, globals and constants, arrays in locals, globals and var
// parameters, strings, two dimensions, arrays of arrays, an index outside
// the bounds (reported at its position), indexes of other types and values
// that are no arrays. Fused and with every record on its own.
TEST_F(FusedRuns, ArrayElementsGiveThePlainRecordsResults)
{
    const char* const programs[] = {
        "var a: array[10]; i, k, s: Integer;\nbegin\n for i := 0 to 10 do a[i] := i * i;\n s := 0; k := 3;\n"
        " for i := 0 to 10 do s := s + a[i] + a[k] + a[2];\n WriteLn(s);\n WriteLn(a[11]);\nend.",
        "procedure Fill(var b: Variant; n: Integer);\nvar i: Integer;\nbegin\n for i := 0 to n do b[i] := 'x' + b[i];\nend;\n"
        "var a: array[4]; i: Integer;\nbegin\n for i := 0 to 4 do a[i] := 'v';\n Fill(a, 4);\n"
        " for i := 0 to 4 do WriteLn(a[i]);\n Fill(a, 5);\nend.",
        "function Sum: Integer;\nvar a: array[5]; i, t: Integer;\nbegin\n for i := 0 to 5 do a[i] := i;\n t := 0;\n"
        " for i := 5 downto 0 do t := t + a[i];\n Result := t + a[-1];\nend;\nbegin\n WriteLn(1);\n WriteLn(Sum);\nend.",
        "var s: string; i: Integer; t: string;\nbegin\n s := 'hello'; t := '';\n for i := 1 to 7 do t := t + s[i] + '.';\n"
        " WriteLn(t);\n s[2] := 'XY';\n WriteLn(s);\nend.",
        "var g: Variant; i, j, t: Integer;\nbegin\n g := Grid(3, 2);\n for i := 0 to 3 do\n"
        "  for j := 0 to 2 do g[i, j] := i * 10 + j;\n t := 0;\n for i := 0 to 3 do\n  for j := 0 to 2 do t := t + g[i, j];\n"
        " WriteLn(t);\n WriteLn(g[4, 0]);\nend.",
        // A two-dimensional array shared by assignment, written through one
        // holder (its own copy made first), read through both, not square.
        "var g, h: Variant; i, j: Integer;\nbegin\n g := Grid(2, 3);\n for i := 0 to 2 do\n"
        "  for j := 0 to 3 do g[i, j] := i * 10 + j;\n h := g;\n for i := 0 to 2 do h[i, 1] := h[i, 1] + 100;\n"
        " WriteLn(g[1, 1]); WriteLn(h[1, 1]); WriteLn(g[2, 3] + h[2, 3]);\n WriteLn(h[2, 4]);\nend.",
        "var p: array[3]; i, t: Integer;\nbegin\n for i := 0 to 3 do p[i] := [i, i * 2, 'n'];\n"
        " for i := 0 to 3 do p[i][1] := p[i][1] + p[i][0];\n t := 0;\n for i := 0 to 3 do t := t + p[i][1];\n"
        " WriteLn(t); WriteLn(p[2][2]);\n WriteLn(p[1][3]);\nend.",
        "var a: array[5]; x: Double; s: string; t: Variant;\nbegin\n a[2] := 7; a[3] := 8;\n x := 2.5; s := '3';\n"
        " WriteLn(a[x]); WriteLn(a[s]);\n t := 5;\n WriteLn(t[1]);\nend.",
        "var a, b: array[3]; i: Integer;\nbegin\n for i := 0 to 3 do a[i] := i;\n b := a;\n b[1] := 100;\n"
        " WriteLn(a[1]); WriteLn(b[1]);\n a[0] := a;\n WriteLn(a[3]);\nend.",
    };
    for (const char* program : programs) {
        const QString plain = pascalOutcome(program, true, true);
        ASSERT_FALSE(HasFailure()) << program;
        const QString fused = pascalOutcome(program, false, true);
        EXPECT_EQ(fused, plain) << program;
        EXPECT_FALSE(fused.startsWith(u'|')) << program << ' ' << qPrintable(fused);
    }
}

// Elements of two-dimensional arrays and of arrays held by elements, of
// each element kind, read (into a variable, by arithmetic, compared) and
// written, at indexes in locals, globals, var parameters and constants, in
// either order, three levels deep, an index outside the bounds (reported
// at its position), and an inner array taken into a variable or shared by
// assignment and then changed: the same output, error and position with
// the fast paths as on the plain records alone.
TEST_F(FusedRuns, ElementsOfElementsGiveThePlainRecordsResults)
{
    // Each kind's body fills g (3 x 4) from i and j, sums and compares it,
    // then reads past its second bound.
    const char* const kindBody =
        "var g: Variant; i, j: Integer; s: Double; t: string; n: Integer;\nbegin\n g := Typed2(2, 3, %1);\n"
        " for i := 0 to 2 do\n  for j := 0 to 3 do g[i, j] := (i * 4 + j) * 0.75 - 2;\n"
        " s := 0; n := 0; t := '-0.5';\n for j := 0 to 3 do\n  for i := 2 downto 0 do\n  begin\n"
        "   s := s + g[i, j] * 2 - g[i, 1];\n   if g[i, j] > g[0, 2] then n := n + 1;\n   if g[i, j] = t then n := n + 10;\n  end;\n"
        " i := 1; j := 2; g[i, j] := g[j, i] + g[2, 3];\n"
        " WriteLn(s); WriteLn(n); WriteLn(g[1, 2]); WriteLn(g[i, j] / 3);\n WriteLn(g[1, 4]);\nend.";
    // varSmallint, varInteger, varSingle, varDouble, varCurrency, varOleStr,
    // varBoolean, varVariant, varShortInt, varByte, varWord, varLongWord,
    // varInt64, varUString.
    QStringList programs;
    for (int kind : {2, 3, 4, 5, 6, 8, 11, 12, 16, 17, 18, 19, 20, 258})
        programs << QString::fromLatin1(kindBody).arg(kind);
    const char* const more[] = {
        // Rows in a static array, read and written through both index
        // forms, a row taken out and changed, a row shared and changed.
        "var p: array[3]; r, q, v: Variant; i, j, t: Integer;\nbegin\n for i := 0 to 3 do p[i] := [i, i * 2, 'n', 1.5];\n"
        " for i := 0 to 3 do\n  for j := 0 to 1 do p[i][j] := p[i][j] + p[i][1 - j] * 2;\n"
        " r := p[2]; r[0] := 99; q := p; q[1][1] := -7; v := p[3]; p[3][1] := 55;\n t := 0;\n for i := 3 downto 0 do t := t + p[i][0] - p[i][1];\n"
        " WriteLn(t); WriteLn(p[2][0]); WriteLn(r[0]); WriteLn(q[1][1]); WriteLn(p[1][1]);\n"
        " WriteLn(v[1]); WriteLn(p[3][1]);\n"
        " for i := 0 to 3 do if p[i][2] = 'n' then WriteLn(p[i][2] + 'x');\n WriteLn(p[3][4]);\nend.",
        // The same in a routine's locals, with an index and the array in var
        // parameters, and an outer index out of range.
        "procedure Bump(var a: Variant; var k: Integer);\nvar i: Integer;\nbegin\n for i := 0 to 2 do a[i][k] := a[i][k] * 3 + a[k][i];\nend;\n"
        "function Work: Integer;\nvar rows: Variant; i, k: Integer;\nbegin\n rows := [[1, 2, 3], [4, 5, 6], [7, 8, 9]];\n"
        " k := 1; Bump(rows, k); k := 2; Bump(rows, k);\n Result := 0;\n for i := 0 to 2 do\n"
        "  for k := 0 to 2 do Result := Result * 3 + rows[k][i];\n WriteLn(Result);\n Result := rows[3][0];\nend;\n"
        "begin\n WriteLn(Work);\nend.",
        // Three levels: a cube of rows, its elements read and written.
        "var c: Variant; i, j, k, t: Integer;\nbegin\n c := [[[1, 2], [3, 4]], [[5, 6], [7, 8]]];\n"
        " for i := 0 to 1 do\n  for j := 0 to 1 do\n   for k := 0 to 1 do c[i][j][k] := c[i][j][k] * 10 + c[k][j][i];\n"
        " t := 0;\n for k := 1 downto 0 do\n  for j := 0 to 1 do t := t * 7 + c[j][k][1 - j];\n WriteLn(t);\n WriteLn(c[1][2][0]);\nend.",
        // A two-dimensional Variant array shared by assignment, one holder
        // written (its own copy first), rows of texts, a Variant holding it.
        "var g, h, v: Variant; i, j: Integer;\nbegin\n g := Grid(1, 2);\n for i := 0 to 1 do\n  for j := 0 to 2 do g[i, j] := 'c';\n"
        " h := g; v := h;\n for j := 0 to 2 do h[1, j] := h[1, j] + h[0, j];\n v[0, 0] := 5;\n"
        " WriteLn(g[1, 2]); WriteLn(h[1, 2]); WriteLn(v[0, 0]); WriteLn(g[0, 0]);\n"
        " for i := 0 to 1 do for j := 0 to 2 do if h[i, j] = 'cc' then WriteLn(i * 3 + j);\n WriteLn(g[2, 0]);\nend.",
        // Elements taken by the operator right after them: the value below
        // a text, an Integer sum past 32 bits, an Int64 product past 64, a
        // Double beside an Integer, the order of - and /, a division by zero
        // (at its position).
        "var g: Variant; s: string; k: Integer; x: Double;\nbegin\n g := Grid(1, 2);\n g[0, 0] := 2147483647; g[0, 1] := 3; g[0, 2] := 0.5;\n"
        " g[1, 0] := 4611686018427387904; g[1, 1] := 7; g[1, 2] := 0;\n s := '5'; k := 10; x := 2;\n"
        " WriteLn(s + g[0, 1]); WriteLn(k + g[0, 0]); WriteLn(k - g[0, 1]); WriteLn(x * g[1, 0]);\n"
        " WriteLn(k * g[1, 0]); WriteLn(k / g[0, 2]); WriteLn(k - g[0, 2]); WriteLn(g[1, 1] / g[0, 1]);\n"
        " WriteLn(k / g[1, 2]);\nend.",
        // Indexes of other types and values that are no arrays of arrays.
        "var g, p: Variant; x: Double; s: string;\nbegin\n g := Grid(2, 2); g[1, 1] := 4; p := [[1, 2], 3, 'ab'];\n"
        " x := 1.4; s := '1';\n WriteLn(g[x, s]); WriteLn(p[0][1]); WriteLn(p[2][2]);\n WriteLn(p[1][0]);\nend.",
    };
    for (const char* program : more)
        programs << QString::fromLatin1(program);
    for (const QString& program : programs) {
        const QByteArray text = program.toLatin1();
        SetFastPaths(false);
        const QString plain = pascalOutcome(text.constData(), true, true);
        SetFastPaths(true);
        const QString fast = pascalOutcome(text.constData(), false, true);
        EXPECT_EQ(fast, plain) << text.constData();
        EXPECT_TRUE(plain.contains(u'|') && !plain.startsWith(u'|') && !plain.endsWith(u'|'))
            << text.constData() << ' ' << qPrintable(plain);
    }
}

// Elements of arrays of one and two dimensions with bounds that do not
// start at 0, of each element kind, at indexes of each kind (a loop's
// Int64, an Integer, a Double, a text, a var parameter), read alone, by
// + - * / after values of each kind and compared, written, past each bound
// (the error and its position), written through an array shared by
// assignment, and Variant elements holding texts, arrays, Currency,
// Booleans, Null and numbers past the Double range: the same output, error
// and position with the fast paths as on the plain records alone.
TEST_F(FusedRuns, ElementsAtEachIndexKindAndBoundGiveThePlainRecordsResults)
{
    // g: rows 1..3, columns -2..1 of kind %1; r: a row -1..4 of kind %1;
    // v: a Variant grid of values of other kinds.
    const char* const prelude =
        "procedure Twice(var g: Variant; var i: Integer; var j: Variant);\nbegin\n g[i, j] := g[i, j] * 2 + g[i, j + 1];\n"
        " WriteLn(g[i, j] - g[i, -1]);\nend;\n"
        "var g, r, v, h, jv: Variant; i, j, k: Integer; x, t: Double; s: string; c: Currency;\nbegin\n"
        " g := Spanned(1, 3, -2, 1, %1); r := Spanned(-1, 4, 1, 0, %1); v := Spanned(0, 1, 0, 3, 12);\n"
        " for i := 1 to 3 do\n  for j := -2 to 1 do g[i, j] := i * 4 + j - 1;\n for i := -1 to 4 do r[i] := i * 3 - 2;\n"
        " v[0, 0] := '12'; v[0, 1] := [1, 2]; v[0, 2] := True; v[0, 3] := 2.5;\n"
        " v[1, 0] := 1e300; v[1, 1] := 0.0; v[1, 2] := '7'; v[1, 3] := Null;\n"
        " c := 1.25; k := 2 or 0; x := 1.6; s := '1'; t := 0.5; jv := -2;\n WriteLn(k);\n";
    const char* const bodies[] = {
        // Reads at indexes of each kind, alone, by each operator and compared.
        " for i := 1 to 3 do\n  for j := -2 to 1 do t := t + g[i, j] * 2 - g[k, j] / 4 + r[j + 1] * r[i];\n WriteLn(t);\n"
        " WriteLn(g[k, j - 1]); WriteLn(g[x, s]); WriteLn(r[x] + r[k]); WriteLn(k - g[3, 0]); WriteLn(c * g[1, 1]);\n"
        " WriteLn(s + g[2, -2]); WriteLn(x / g[1, -1]);\n i := -2 or 0; WriteLn(g[1, i] + r[i + 1]); g[3, i] := r[i + 1]; WriteLn(g[3, -2]);\n"
        " for j := -2 to 1 do if g[k, j] > r[j + 1] then WriteLn(j);\n Twice(g, k, jv); WriteLn(g[k, jv]);\n",
        // Writes at indexes of each kind, a shared grid and row written.
        " g[k, 1] := x; g[x, s] := c; r[k] := s; r[x] := t * 3; h := g; h[1, -2] := 99; jv := r; jv[-1] := 5;\n"
        " g[k, 0] := k; WriteLn(g[k, 0] + g[k, 0]); r[k] := k; WriteLn(r[k] + r[k]);\n"
        " for i := 1 to 3 do\n  for j := -2 to 1 do WriteLn(g[i, j] + h[i, j] * 0.5);\n"
        " for i := -1 to 4 do WriteLn(r[i]);\n WriteLn(jv[-1] + r[-1]);\n",
        // Variant elements of other kinds after a Double, an Integer, a text.
        " for i := 0 to 1 do\n  for j := 0 to 3 do\n  begin\n   if j <> 1 then WriteLn(v[i, j]);\n   if j <> 1 then WriteLn(t + v[i, j]);\n"
        "   if j <> 1 then WriteLn(k * v[i, j]);\n   if j <> 1 then WriteLn(s + v[i, j]);\n  end;\n",
        // Past each bound: below and above each, read, read by an operator,
        // written.
        " WriteLn(g[1, 1] + g[3, -2]);\n WriteLn(g[0, 0]);\n",
        " WriteLn(t - g[4, 1]);\n",
        " WriteLn(t * g[2, -3]);\n",
        " g[2, 2] := 1;\n",
        " i := 0; g[i, 0] := 1;\n",
        " WriteLn(r[-2]);\n",
        " r[5] := t;\n",
        " WriteLn(t / v[1, 1]);\n",
        " WriteLn(t + v[0, 1]);\n",
        " WriteLn(v[1, 0] * v[1, 0]);\n",
        // One index into the grid.
        " WriteLn(g[2]);\n",
        " g[2] := t;\n",
    };
    // varVariant, varSmallint, varInteger, varSingle, varDouble, varCurrency,
    // varBoolean, varShortInt, varByte, varWord, varLongWord, varInt64,
    // varUString.
    const size_t completed = 3;   // the bodies before the ones that raise
    for (int kind : {12, 2, 3, 4, 5, 6, 11, 16, 17, 18, 19, 20, 258})
        for (size_t b = 0; b < std::size(bodies); ++b) {
            const QByteArray text =
                (QString::fromLatin1(prelude).arg(kind) + QLatin1String(bodies[b]) + QLatin1String("end.")).toLatin1();
            SetFastPaths(false);
            const QString plain = pascalOutcome(text.constData(), true, true);
            SetFastPaths(true);
            const QString fast = pascalOutcome(text.constData(), false, true);
            EXPECT_EQ(fast, plain) << text.constData();
            EXPECT_EQ(plain.contains(u"RUNTIME ERROR"), b >= completed) << text.constData() << ' ' << qPrintable(plain);
        }
}

// Characters of texts read only to be compared (each pushed as a
// reference to the shared one-character value): with each other, in
// locals and globals, with one-character and longer constants, with a
// character past the shared ones (a unit above 255), past the text's end
// (an empty text), beside numbers (a text of digits, and one that is no
// number, which raises at its position), and joined with + beside them;
// the same output, error and position fused and with every record on its
// own, and the output known.
TEST_F(FusedRuns, TextCharactersComparedGiveThePlainRecordsResults)
{
    const struct {
        const char* program;
        const char* outcome;
    } cases[] = {
        {"function Count(a, b: string; na, nb: Integer): Integer;\nvar i, j, n: Integer;\nbegin\n n := 0;\n"
         " for i := 1 to na do\n  for j := 1 to nb do\n  begin\n"
         "   if a[i] = b[j] then n := n + 1;\n   if a[i] < b[j] then n := n + 100;\n"
         "   if a[i] >= b[j] then n := n + 10000;\n  end;\n Result := n;\nend;\n"
         "var s, t: string;\nbegin\n s := 'abcab'; t := 'bz'#300'a';\n"
         " WriteLn(Count(s, t, 5, 4)); WriteLn(Count(t, s, 4, 5));\nend.",
         "81204\n160404\n|@0,0"},
        {"var s: string; i, k, e, z: Integer;\nbegin\n s := 'abcab'; k := 0; e := 0; z := 0;\n"
         " for i := 1 to 5 do\n begin\n  if s[i] <> 'b' then k := k + 1;\n  if s[i] > 'a' then e := e + 1;\n"
         "  if s[i] = 'ab' then z := z + 1;\n  if 'c' <= s[i] then z := z + 10;\n end;\n"
         " WriteLn(k); WriteLn(e); WriteLn(z);\nend.",
         "3\n3\n10\n|@0,0"},
        {"var s, t, u: string; i: Integer;\nbegin\n s := 'xyz'; t := 'ayc'; u := '';\n"
         " for i := 1 to 4 do\n begin\n  if s[i] = t[i] then u := u + s[i] + t[i] + '=';\n"
         "  if s[i] <> t[i] then u := u + s[i] + '#';\n end;\n WriteLn(u);\nend.",
         "x#yy=z#=\n|@0,0"},
        {"var s: string; i, k: Integer;\nbegin\n s := '59'; k := 0;\n for i := 1 to 2 do\n"
         "  if s[i] = i * 4 + 1 then k := k + 1;\n WriteLn(k);\n s := 'x9';\n"
         " for i := 2 downto 1 do\n  if s[i] < i * 5 then WriteLn(i);\nend.",
         "2\n2\n|RUNTIME ERROR\r\nCould not convert variant of type (UnicodeString) into type (Double) when "
         "evaluating instruction OperLess ($0,$0,$0,$0,'').\r\nStack content is: [2,1,UnicodeString:x9].\r\n"
         "Source position: 9,17\r\nPosition: 9, 17@9,17"},
    };
    for (const auto& c : cases) {
        const QString plain = pascalOutcome(c.program, true, true);
        ASSERT_FALSE(HasFailure()) << c.program;
        EXPECT_EQ(pascalOutcome(c.program, false, true), plain) << c.program;
        EXPECT_EQ(plain, QString::fromLatin1(c.outcome)) << c.program;
    }
}

// An array grown by doubling inside a routine (the new array in a local,
// the old one's elements copied, the global given the new one while the
// local still holds it) keeps every value, fused and with every record on
// its own; the large blocks let go of during the run are kept for it and
// go back to the heap when the run ends.
TEST_F(FusedRuns, ArraysGrownInsideARoutineKeepTheirValues)
{
    const char* const program =
        "var a: Variant; n, cap: Integer;\nprocedure Push(v: Integer);\nvar b: Variant; j: Integer;\nbegin\n"
        " if n = cap then\n begin\n  b := Row(cap * 2 + 1);\n  for j := 0 to n - 1 do b[j] := a[j];\n  a := b;\n"
        "  cap := cap * 2 + 2;\n end;\n a[n] := v;\n n := n + 1;\nend;\n"
        "var round, i, total, most: Integer;\nbegin\n total := 0; most := 0;\n for round := 1 to 3 do\n begin\n"
        "  n := 0; cap := 4; a := Row(cap - 1);\n  for i := 1 to 9000 do Push(i * 7 + round);\n"
        "  for i := 0 to n - 1 do total := (total + a[i] * (i mod 5)) mod 1000003;\n"
        "  if Kept > most then most := Kept;\n end;\n WriteLn(total); WriteLn(cap); WriteLn(most > 0);\n"
        " WriteLn(a[0] + a[n - 1]); WriteLn(a[n]);\nend.";
    const QString plain = pascalOutcome(program, true);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(pascalOutcome(program, false), plain);
    int64_t total = 0;
    for (int round = 1; round <= 3; ++round)
        for (int i = 0; i < 9000; ++i)
            total = (total + int64_t((i + 1) * 7 + round) * (i % 5)) % 1000003;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer build keeps no freed block (each stays visible to it).
    const char* const keptSome = "False";
#else
    const char* const keptSome = "True";
#endif
    EXPECT_EQ(plain, QStringLiteral("%1\n12286\n%2\n63013\n\n|").arg(total).arg(QLatin1String(keptSome)));
    EXPECT_EQ(VarElements::keptBytes(), 0u);
}

// Regions of integer statements outside for loops (a routine's body, a
// while loop's turn, branches) run in registers: their results, the values
// they leave in their variables (a Result never written stays Null) and
// the errors and positions where an operation does not take its values (an
// overflow past Int64, a division by zero, a Boolean or a Double, a var
// parameter, a global that is also read as a local) are those of the plain
// records, and the regions are formed.
TEST_F(FusedRuns, IntegerRegionsGiveThePlainRecordsResults)
{
    const char* const programs[] = {
        // bit mixing in a function, its Result written last
        "function Mix(h, k: Integer): Integer;\nbegin\n h := (h xor k) and 16777215;\n"
        " h := h xor ((h shl 7) and 16777215);\n h := h xor (h shr 9);\n Result := h xor ((h shl 3) and 16777215);\n"
        "end;\nvar i, h: Integer;\nbegin\n h := 1;\n for i := 1 to 300 do h := Mix(h, i);\n WriteLn(h);\n"
        " WriteLn(Mix(True, 5)); WriteLn(Mix(2.5, 1)); WriteLn(Mix('7', 1));\nend.",
        // a test with short-circuit or over Booleans, a jump out, an else branch
        "var n, r: Integer;\nfunction Open(x, y: Integer): Boolean;\nbegin\n"
        " if (x < 0) or (y < 0) or (x >= n) or (y >= n) then\n  Result := False\n else\n"
        "  Result := (x * 7 + y * 13 + r) mod 11 <> 5;\nend;\nvar x, y, c: Integer;\nbegin\n n := 20; r := 3; c := 0;\n"
        " for x := -1 to 20 do\n  for y := -1 to 20 do\n   if Open(x, y) then c := c + 1;\n WriteLn(c);\nend.",
        // overflow past Int64 and a division by zero caught, then not caught
        "function F(a, b: Integer): Integer;\nvar t: Integer;\nbegin\n t := a * 3 + b;\n t := t * t - a;\n"
        " t := t div (b - 2) + t mod 7;\n t := t * a - b * 5 + t div 3;\n Result := t * a - b;\nend;\n"
        "begin\n WriteLn(F(5, 4));\n"
        " WriteLn(F(3037000499, 1));\n try\n  WriteLn(F(5, 2));\n except\n  WriteLn('caught');\n end;\n"
        " WriteLn(F(9223372036854775807, 3));\n WriteLn(F(1, 2));\nend.",
        // a Result written on one path only, Booleans and not
        "function G(n: Integer): Integer;\nvar p, q: Boolean;\nbegin\n p := n > 3;\n q := not p and (n mod 2 = 0);\n"
        " if p or q then\n begin\n  Result := n * 10 + 1;\n  Result := Result - n xor 3;\n"
        "  Result := Result * 7 - (Result shr 2) + n;\n end;\nend;\n"
        "var i: Integer;\nbegin\n for i := 0 to 6 do WriteLn(G(i));\nend.",
        // a while loop whose turn is a region, its test jumping back
        "function Collatz(n: Integer): Integer;\nvar steps: Integer;\nbegin\n steps := 0;\n while n <> 1 do\n begin\n"
        "  if n mod 2 = 0 then n := n div 2 else n := 3 * n + 1;\n  steps := steps + 1;\n end;\n Result := steps;\nend;\n"
        "begin\n WriteLn(Collatz(27)); WriteLn(Collatz(97)); WriteLn(Collatz(1));\nend.",
        // a var parameter and a global read through it
        "var g: Integer;\nprocedure Bump(var x: Integer; d: Integer);\nbegin\n x := x * 2 + d;\n"
        " x := x - d * 3 + g;\n x := x + g mod 5 - (x shr 3);\nend;\nvar i, h: Integer;\nbegin\n g := 1; h := 2;\n"
        " for i := 1 to 20 do\n begin\n  Bump(g, i);\n  Bump(h, i);\n end;\n WriteLn(g); WriteLn(h);\nend.",
        // Double and string values in a region's variables
        "function H(a, b: Integer): Integer;\nbegin\n Result := a + b * 2;\n Result := Result * Result - a;\n"
        " Result := Result mod 1000 + b * 3 - (Result shl 2);\nend;\nbegin\n WriteLn(H(3, 4)); WriteLn(H(2.5, 1));\n"
        " WriteLn(H('3', 4));\n"
        " WriteLn(H(Null, 1));\nend.",
        // a region entered on every turn of a loop that holds a call (its
        // locals and globals, Integers and an Int64 past 32 bits, written
        // and read), then with a Double, a text and an Empty in a
        // variable it reads
        "var g, big, stride: Integer; a: array[8] of Integer;\nfunction Id(x: Integer): Integer;\nbegin\n Result := x;\nend;\n"
        "procedure Walk(n: Integer);\nvar i, s, t: Integer;\nbegin\n s := 0; t := 1; stride := 3;\n for i := 0 to n do\n begin\n"
        "  s := s + a[i mod 8] * g + big;\n  t := (t * 3 + s) mod 1000003 - i;\n  a[i mod 8] := t - g * stride;\n"
        "  g := Id(g) + 1;\n end;\n WriteLn(s); WriteLn(t); WriteLn(g);\nend;\n"
        "begin\n g := 2; big := 5000000000;\n Walk(40);\n big := 7;\n Walk(20);\n big := 2.5;\n Walk(10);\n"
        " big := '12';\n Walk(5);\n big := Unassigned;\n Walk(3);\nend.",
        // a region entered on every turn whose locals and globals take
        // turns among its variables: a global read and written, one read
        // only (then a Double, then an Integer again), an Int64 one, a
        // parameter read only, a local written before it is read (Null at
        // the call), one read and written, a global and a local array
        "var g1, g2, big: Integer; ga: array[6] of Integer;\nfunction Id(x: Integer): Integer;\nbegin\n Result := x;\n"
        "end;\nfunction Walk(a, n: Integer): Integer;\nvar i, u, w: Integer; la: array[6] of Integer;\nbegin\n w := 1;\n"
        " for i := 0 to 5 do la[i] := i;\n for i := 0 to n do\n begin\n  u := g1 * 3 + a - ga[i mod 6];\n"
        "  w := (w * 7 + u + g2) mod 1000003 + big mod 1000;\n  g1 := g1 + w mod 11 - u mod 5;\n"
        "  la[i mod 6] := w - g1;\n  g2 := Id(g2);\n end;\n Result := w + la[2] + u;\nend;\nvar k: Integer;\n"
        "begin\n g1 := 4; g2 := -9; big := 6000000007;\n for k := 0 to 5 do ga[k] := k * k - 3;\n"
        " WriteLn(Walk(5, 30)); WriteLn(g1);\n g2 := 2.5;\n WriteLn(Walk(2, 8)); WriteLn(g1);\n g2 := 3;\n"
        " WriteLn(Walk(3, 4)); WriteLn(g1);\nend.",
        // a global every path writes before it reads it, holding a Double,
        // a text or an Int64 when the region begins: left before it is
        // written (a division by zero the plain records raise), it keeps
        // what it held; else the region writes it
        "var g: Variant;\nprocedure Put(a: Integer);\nvar t: Integer;\nbegin\n t := 100 div a;\n g := t * 3 + 1;\n"
        " g := g * 2 - a;\n g := g + a mod 7;\n g := g * 5 - t;\n g := g xor (t shl 2);\n g := g + (g shr 3) - a * 2;\n"
        "end;\nprocedure Attempt(x: Variant; a: Integer);\nbegin\n g := x;\n"
        " try\n  Put(a);\n except\n  WriteLn('caught');\n end;\n WriteLn(g);\nend;\nbegin\n Attempt(2.5, 0); Attempt(2.5, 11);\n"
        " Attempt('x', 0); Attempt('x', 12); Attempt(4611686018427387904, 0); Attempt(Null, 13);\nend.",
        // the same through a var parameter and an array held by one: the
        // registers read what they refer to and write it back
        "var total: Integer; cells: Variant;\nfunction Id(x: Integer): Integer;\nbegin\n Result := x;\nend;\n"
        "procedure Tally(var acc: Integer; var c: Variant; n: Integer);\nvar i, k: Integer;\nbegin\n"
        " for i := 1 to n do\n begin\n  k := i mod 4;\n  acc := acc + c[k] * i - k;\n  c[k] := c[k] + acc mod 7;\n"
        "  k := Id(k);\n end;\nend;\nvar i: Integer;\nbegin\n total := 3; cells := Row(3);\n"
        " for i := 0 to 3 do cells[i] := i;\n Tally(total, cells, 30);\n WriteLn(total);\n"
        " for i := 0 to 3 do WriteLn(cells[i]);\nend.",
    };
    for (const char* program : programs) {
        const QString plain = pascalOutcome(program, true, true);
        ASSERT_FALSE(HasFailure()) << program;
        EXPECT_FALSE(plain.startsWith(u'|')) << program << ' ' << qPrintable(plain);
        EXPECT_EQ(pascalOutcome(program, false, true), plain) << program;
    }
    // The regions are formed (and not undone by their first runs).
    int regions = 0;
    for (const char* program : programs) {
        PascalHost h;
        GridMaker grid;
        defineGridMakers(h, grid);
        h.compile(QString::fromLatin1(program));
        errorText([&] { h.scripter.Execute(); });
        for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r; r = r->Next)
            regions += r->Compute == &TatMachineHandlers::hRegion;
    }
    EXPECT_GE(regions, 5);
    // (The value Lua 5.4 prints for the same mixing.)
    EXPECT_EQ(pascalOutcome(programs[0], false).section(u'\n', 0, 0), QStringLiteral("7708229"));
}

// A straight statement too short to pay for a region's entry and exit
// (an element's square added up) stays with the stack's runs, and so does
// work behind a short test that may skip it (the test alone is what every
// run is sure to do; an if whose else branch calls leaves the region
// there); a longer straight run, or enough work before the test, is a
// region. Each gives the plain records' output.
TEST_F(FusedRuns, ShortStraightStatementsStayWithTheStack)
{
    const auto program = [](const char* body) {
        return QStringLiteral("var d: array[4] of Integer;\nfunction Id(x: Integer): Integer;\nbegin\n Result := x;\nend;\n"
                              "var k, n, s, q, r, z: Integer;\nbegin\n for k := 0 to 3 do d[k] := k * 3 - 4;\n"
                              " s := 1; q := 2; r := 3; z := 0;\n for n := 0 to 99 do\n begin\n  k := n mod 4;\n  %1\n"
                              "  z := Id(z) + 1;\n end;\n WriteLn(s); WriteLn(q); WriteLn(r);\nend.")
            .arg(QLatin1String(body))
            .toLatin1();
    };
    const struct {
        const char* body;
        bool region;
    } cases[] = {
        {"s := s + d[k] * d[k];", false},
        {"if k > 0 then s := s + d[k] * d[k];", false},
        {"if d[k] = d[3 - k] then s := s + d[k] * d[k] + k else q := Id(q) + k;", false},
        {"s := s + d[k] * k; q := q + d[k] - k; s := s - q mod 5 + k; if k > 0 then r := r + d[k] * d[k];", true},
        {"s := s + d[k] * d[k]; q := q + d[k] * k; r := r + d[k] - k; s := s - q mod 5;", true},
    };
    for (const auto& c : cases) {
        const QByteArray text = program(c.body);
        const QString plain = pascalOutcome(text.constData(), true, true);
        EXPECT_FALSE(plain.startsWith(u'|')) << c.body << ' ' << qPrintable(plain);
        EXPECT_EQ(pascalOutcome(text.constData(), false, true), plain) << c.body;
        PascalHost h;
        h.compile(QString::fromLatin1(text));
        errorText([&] { h.scripter.Execute(); });
        int regions = 0;
        for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r; r = r->Next)
            regions += r->Compute == &TatMachineHandlers::hRegion;
        EXPECT_EQ(regions > 0, c.region) << c.body << ": " << regions;
    }
}

// A region whose local is the slot of a global (a routine run from the
// outermost call, its local -1 the last global): the registers refuse the
// run, and the plain records give the values of one slot.
TEST_F(FusedRuns, ARegionsLocalThatIsAGlobalRunsAsTheRecords)
{
    QString body;
    for (int i = 0; i < 3; ++i)
        body += QStringLiteral("pushvar -1\npushint 3\noperadd\nstoreglobalvar 1\npushglobalvar 1\npushint 2\nopermul\n"
                               "storevar -1\npushvar -1\npushglobalvar 1\noperadd\npushvar 0\noperadd\nstorevar 0\n"
                               "pushglobalvar 1\npushvar -1\nopermul\npushvar 0\nopersub\nstorevar 1\n");
    const QString text = QStringLiteral(".globals g0,g1\njump main\n.routine F function locals=a,b\npushint 7\n"
                                        "storeglobalvar 1\nstorevarinteger 0 5\npushstring 'x'\ndrop 1\n%1pushglobalvar 1\npushvar 0\npushvar 1\n"
                                        "arrayof 3\nret\nmain:\n.routine ___MAIN___\nret\n")
                             .arg(body);
    expectSameEverywhere(text, 3, "a local on a global's slot");
    EXPECT_EQ(runF(text, Mode::Fused, 3), QStringLiteral("98 333 9271 |"));
    AsmProgram p(text);
    p.run(QStringLiteral("F"));
    int regions = 0;
    for (const TSimplifiedCode* r = p.script->FirstInstruction(); r; r = r->Next)
        regions += r->Compute == &TatMachineHandlers::hRegion;
    EXPECT_EQ(regions, 1);
}

// Host constants inside regions (True and False, a constant of the host):
// each run reads the constant's value as the plain records do, also after
// the host set it again; a value the registers do not take (a text, a
// Double) leaves them at its statement. Fused and on the plain records the
// outputs agree, and the routines' bodies run as regions.
TEST_F(FusedRuns, HostConstantsInsideRegionsAreReadWhenTheyRun)
{
    const QString program = QStringLiteral(
        "var n: Integer;\nfunction Open(x, y: Integer): Boolean;\nbegin\n"
        " if (x < 0) or (y < 0) or (x >= n) or (y >= n) then\n  Result := False\n else\n"
        "  Result := (x * 7 + y * 13 + Limit) mod 11 <> 5;\nend;\n"
        "function Turn(x: Integer): Integer;\nbegin\n if x > Limit then\n  Result := x - Limit * 2\n else\n"
        "  Result := x * 3 + Limit;\n if Open(x, Result) = True then Result := Result + 1;\nend;\n"
        "var i, s: Integer;\nbegin\n n := 20; s := 0;\n for i := -2 to 21 do s := s * 3 mod 1000003 + Turn(i);\n"
        " WriteLn(s);\nend.");
    const Variant limits[] = {Variant(int32_t(3)), Variant::fromInt64(5000000000), Variant(true), Variant(QStringLiteral("4")),
                              Variant(2.5), Variant(int32_t(-7))};
    // The plain records' outputs, or the fused ones with the count of host
    // constants read inside regions.
    auto outputs = [&](bool capped, int* inRegions) {
        PascalHost h;
        h.scripter.AddConstant(QStringLiteral("Limit"), limits[0]);
        h.compile(program);
        if (capped)
            h.capRecords();
        QString out;
        for (const Variant& limit : limits) {
            h.scripter.AddConstant(QStringLiteral("Limit"), limit);
            h.output.clear();
            const QString error = errorText([&] { h.scripter.Execute(); });
            out += h.output + error + u'|';
        }
        if (!inRegions)
            return out;
        std::vector<const TSimplifiedCode*> records;
        for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r; r = r->Next)
            records.push_back(r);
        for (const TSimplifiedCode* r : records) {
            if (r->Compute != &TatMachineHandlers::hRegion)
                continue;
            const auto* run = static_cast<const TFusedExpr*>(r->Binding());
            *inRegions += run->coversAny([&](int32_t k) {
                return size_t(k) < records.size() && records[size_t(k)]->OpCode == inCallProc;
            });
        }
        return out;
    };
    int regionsWithConstants = 0;
    const QString plain = outputs(true, nullptr);
    EXPECT_EQ(outputs(false, &regionsWithConstants), plain);
    EXPECT_EQ(plain.count(u'|'), 6) << qPrintable(plain);
    EXPECT_TRUE(plain.startsWith(QStringLiteral("-995216\n|5000509786\n|"))) << qPrintable(plain);
    // (Open's body, with False and Limit, and Turn's first statement.)
    EXPECT_GE(regionsWithConstants, 2);
}

// Integer work on array elements in registers: a linked list kept as next
// indexes, a hash table probed with xor and shifts, a queue of a
// breadth-first search, each in declared and Variant arrays, as globals
// and as a routine's locals; while and repeat loops that run as regions
// of their own. Elements the registers do not take (a Double, a string,
// Empty, an index out of range, a Double index, an array of another
// element kind, an array shared with another variable, a variable that
// is an array and then a number) leave the registers at their statement:
// output, values, error and its position are those of the records run one
// by one.
TEST_F(FusedRuns, ElementsInRegistersGiveThePlainRecordsResults)
{
    const char* const programs[] = {
        // a linked list walked with prev := cur; cur := nxt[cur], globals
        "var nxt, val: array[100]; i, j, cur, prev, steps, t: Integer;\nbegin\n j := 0;\n"
        " for i := 1 to 99 do\n begin\n  nxt[j] := (j + 37) mod 100;\n  val[j] := j * 3;\n  j := (j + 37) mod 100;\n end;\n"
        " nxt[j] := 0; val[j] := 1;\n cur := 5; prev := -1; steps := 0; t := 0;\n while steps < 250 do\n begin\n"
        "  t := (t + val[cur] + prev) mod 1000;\n  prev := cur;\n  cur := nxt[cur];\n  steps := steps + 1;\n end;\n"
        " WriteLn(t); WriteLn(cur); WriteLn(prev);\n val[7] := 2.5;\n cur := 0; t := 0;\n"
        " repeat\n  t := t + val[cur];\n  cur := nxt[cur];\n until cur = 0;\n WriteLn(t);\n nxt[3] := 'x';\n cur := 0;\n"
        " while cur <> 3 do cur := nxt[cur];\n cur := nxt[cur];\n WriteLn(cur);\nend.",
        // the same in a routine over a Variant array it makes, a shared copy left as it was
        "function Walk(n, start: Integer): Integer;\nvar nxt, keep: Variant; i, cur, t: Integer;\nbegin\n"
        " nxt := Row(n - 1);\n for i := 0 to n - 1 do nxt[i] := (i * 7 + 3) mod n;\n keep := nxt;\n"
        " cur := start; t := 0;\n for i := 1 to 3 * n do\n begin\n  t := t + cur;\n  nxt[cur] := (nxt[cur] + 1) mod n;\n"
        "  cur := nxt[cur];\n end;\n Result := t * 1000 + keep[start];\nend;\n"
        "begin\n WriteLn(Walk(50, 3)); WriteLn(Walk(7, 9));\nend.",
        // hashing into an open-addressed table, xor, shl, shr and and
        "var keys, table: array[255]; i, k, h, probes, found: Integer;\nbegin\n"
        " for i := 0 to 99 do keys[i] := (i * 2654435 + 12345) and 1048575;\n for i := 0 to 255 do table[i] := -1;\n"
        " probes := 0;\n for i := 0 to 99 do\n begin\n  k := keys[i];\n  h := ((k shl 5) xor (k shr 3) xor k) and 255;\n"
        "  while (table[h] >= 0) and (table[h] <> k) do\n  begin\n   h := (h + 1) and 255;\n   probes := probes + 1;\n"
        "  end;\n  table[h] := k;\n end;\n found := 0;\n for i := 0 to 199 do\n begin\n  k := keys[i mod 100] + i div 100;\n"
        "  h := ((k shl 5) xor (k shr 3) xor k) and 255;\n  while (table[h] >= 0) and (table[h] <> k) do h := (h + 1) and 255;\n"
        "  if table[h] = k then found := found + 1;\n end;\n WriteLn(probes); WriteLn(found);\n h := 256;\n"
        " while table[h] <> 0 do h := h + 1;\nend.",
        // a breadth-first search over edge lists in arrays, as a routine's locals
        "function Far(n: Integer): Integer;\nvar head, link, dest, queue, dist: array[300]; m, i, u, v, e, qh, qt: Integer;\n"
        "begin\n m := 0;\n for i := 0 to n - 1 do head[i] := -1;\n for i := 0 to n - 1 do\n begin\n"
        "  v := (i * 7 + 1) mod n;\n  dest[m] := v; link[m] := head[i]; head[i] := m; m := m + 1;\n"
        "  dest[m] := i; link[m] := head[v]; head[v] := m; m := m + 1;\n end;\n for i := 0 to n - 1 do dist[i] := -1;\n"
        " dist[0] := 0; queue[0] := 0; qh := 0; qt := 1;\n while qh < qt do\n begin\n  u := queue[qh];\n  qh := qh + 1;\n"
        "  e := head[u];\n  while e >= 0 do\n  begin\n   v := dest[e];\n   if dist[v] < 0 then\n   begin\n"
        "    dist[v] := dist[u] + 1;\n    queue[qt] := v;\n    qt := qt + 1;\n   end;\n   e := link[e];\n  end;\n end;\n"
        " Result := dist[n - 1] * 1000 + qt;\nend;\nbegin\n WriteLn(Far(100)); WriteLn(Far(150));\nend.",
        // elements of other kinds and typed arrays: Int64, Boolean, Double, Empty, strings, Integer and Byte kinds
        "var a, b, c: Variant; i, s: Integer;\nbegin\n a := Typed(9, 3);\n b := Typed(9, 17);\n"
        " c := Row(10);\n for i := 0 to 9 do a[i] := i * 300;\n for i := 0 to 9 do b[i] := a[i];\n"
        " for i := 1 to 10 do c[i] := i * 5000000000;\n s := 0;\n for i := 0 to 9 do s := s + a[i] + b[i] + c[i + 1] mod 7;\n"
        " WriteLn(s);\n c[4] := True; c[6] := 1.5;\n s := 0;\n i := 1;\n while i <= 10 do\n begin\n  s := s + c[i] * 2;\n"
        "  i := i + 1;\n end;\n WriteLn(s);\n c[9] := Unassigned;\n i := 1;\n while i < 10 do\n begin\n  s := s - c[i];\n"
        "  i := i + 1;\n end;\n WriteLn(s);\n c[2] := '12';\n for i := 1 to 3 do s := s + c[i];\n WriteLn(s);\n"
        " i := 0;\n while i < 20 do\n begin\n  a[i] := i;\n  i := i + 1;\n end;\nend.",
        // numbers stored into typed arrays by a loop in registers, converted
        // to each kind (Smallint, Integer, Single, Double, Currency, Date,
        // OleStr, Boolean, Byte, Int64, String), then one out of a kind's range
        "var kinds: array[10]; a: Variant; k, i, s: Integer;\nbegin\n"
        " kinds[0] := 2; kinds[1] := 3; kinds[2] := 4; kinds[3] := 5; kinds[4] := 6; kinds[5] := 7; kinds[6] := 8;\n"
        " kinds[7] := 11; kinds[8] := 17; kinds[9] := 20; kinds[10] := 256;\n"
        " for k := 0 to 10 do\n begin\n  a := Typed(9, kinds[k]);\n  for i := 0 to 9 do a[i] := i * 7 - 20;\n"
        "  s := 0;\n  for i := 0 to 9 do a[i] := a[i] - 1 + i * 2;\n  for i := 0 to 9 do s := s + a[i];\n"
        "  WriteLn(s); WriteLn(a[3]);\n end;\n a := Typed(9, 2);\n for i := 0 to 9 do a[i] := i * 5000;\nend.",
        // loops inside a for loop's body: while, repeat, break; a local written
        // only inside an inner loop that may not turn, then read (Null: the
        // plain records' result)
        "function F(n: Integer): Integer;\nvar i, j, x, s: Integer;\nbegin\n s := 0;\n for i := 1 to n do\n begin\n"
        "  j := i;\n  while j > 3 do\n  begin\n   x := j;\n   j := j - 2;\n  end;\n  s := s + x;\n end;\n Result := s;\nend;\n"
        "function G(n: Integer): Integer;\nvar i, j, s: Integer;\nbegin\n s := 0;\n for i := 1 to n do\n begin\n"
        "  j := 0;\n  repeat\n   j := j + 3;\n   if j mod 7 = 0 then Break;\n   s := s + j;\n  until j > i;\n"
        "  while True do\n  begin\n   j := j - 1;\n   if j < i then Break;\n  end;\n  s := s + j;\n end;\n Result := s;\nend;\n"
        "begin\n WriteLn(G(30)); WriteLn(F(2)); WriteLn(F(9));\nend.",
        // an array variable given a number inside the loop, a Double index
        "var a: array[5]; i, t: Integer; x: Double;\nbegin\n for i := 0 to 5 do a[i] := i;\n t := 0; i := 0;\n"
        " while i < 5 do\n begin\n  t := t + a[i];\n  i := i + 1;\n  if i = 4 then x := 1.5;\n end;\n WriteLn(t);\n"
        " i := 0;\n while i < 3 do\n begin\n  t := t + a[x];\n  i := i + 1;\n end;\n WriteLn(t);\n"
        " i := 0;\n while i < 3 do\n begin\n  t := t + a[i];\n  i := i + 1;\n  if i = 2 then a := 7;\n end;\nend.",
    };
    for (const char* program : programs) {
        const QString plain = pascalOutcome(program, true, true);
        ASSERT_FALSE(HasFailure()) << program;
        EXPECT_FALSE(plain.startsWith(u'|')) << program << ' ' << qPrintable(plain);
        EXPECT_EQ(pascalOutcome(program, false, true), plain) << program;
    }
    // The element reads and writes run in registers: regions and for
    // loops are formed over them (and not undone by their first runs).
    int programsInRegisters = 0;
    for (const char* program : programs) {
        PascalHost h;
        GridMaker grid;
        defineGridMakers(h, grid);
        h.compile(QString::fromLatin1(program));
        errorText([&] { h.scripter.Execute(); });
        bool any = false;
        for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r; r = r->Next)
            any |= r->Compute == &TatMachineHandlers::hRegion || r->Compute == &TatMachineHandlers::hForLoop;
        programsInRegisters += any;
    }
    EXPECT_EQ(programsInRegisters, int(std::size(programs)));
    // Texts read character by character where the registers take array
    // elements: the plain records' results, and the region gives way to
    // them for good after its first turn.
    const char* const texts =
        "var a, b: string; i, j, n: Integer;\nbegin\n a := 'abcabca'; b := 'bca'; n := 0;\n for i := 1 to 7 do\n"
        " begin\n  j := 1;\n  while j <= 3 do\n  begin\n   if a[i] = b[j] then n := n + 1;\n   j := j + 1;\n"
        "  end;\n end;\n WriteLn(n);\nend.";
    EXPECT_EQ(pascalOutcome(texts, false, true), pascalOutcome(texts, true, true));
    PascalHost h;
    h.compile(QString::fromLatin1(texts));
    EXPECT_EQ(errorText([&] { h.scripter.Execute(); }), QString());
    EXPECT_EQ(h.output, QStringLiteral("7\n"));
    for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r; r = r->Next)
        EXPECT_NE(r->Compute, &TatMachineHandlers::hRegion);
}

// Elements at two indexes in registers: tables, grids and matrices of
// Variant and typed arrays and arrays of rows, in for loops and in
// regions, globals and a routine's locals. What the registers do not take (an index out of
// either bound, a Double index, an element that is no number, an array
// shared with another variable, an array read at one index) leaves them
// at its statement: output, values, error and its
// position are those of the records run one by one.
TEST_F(FusedRuns, TwoDimensionalElementsInRegistersGiveThePlainRecordsResults)
{
    const char* const programs[] = {
        // a longest-common-subsequence table in a routine, its sequences in Variant arrays
        "function Lcs(a, b: Variant; la, lb: Integer): Integer;\nvar t: Variant; i, j: Integer;\nbegin\n"
        " t := Bounds(0, la, 0, lb, 12);\n for i := 0 to la do t[i, 0] := 0;\n"
        " for j := 0 to lb do t[0, j] := 0;\n for i := 1 to la do\n  for j := 1 to lb do\n"
        "   if a[i] = b[j] then t[i, j] := t[i - 1, j - 1] + 1\n"
        "   else if t[i - 1, j] >= t[i, j - 1] then t[i, j] := t[i - 1, j] else t[i, j] := t[i, j - 1];\n"
        " Result := t[la, lb];\nend;\nvar a, b: Variant; i: Integer;\nbegin\n"
        " a := Row(40); b := Row(30);\n"
        " for i := 1 to 40 do a[i] := (i * 7) mod 5;\n for i := 1 to 30 do b[i] := (i * 3) mod 4;\n"
        " WriteLn(Lcs(a, b, 40, 30)); WriteLn(Lcs(b, a, 30, 40));\nend.",
        // a game-of-life step over arrays with lower bounds other than 0, in while loops (regions)
        "var g, n: Variant; i, j, di, dj, c, gen, alive: Integer;\nbegin\n"
        " g := Bounds(1, 12, -2, 9, 12);\n n := Bounds(1, 12, -2, 9, 12);\n"
        " for i := 1 to 12 do for j := -2 to 9 do g[i, j] := (i * 5 + j * 3) mod 7 div 4;\n"
        " for gen := 1 to 4 do\n begin\n  i := 2;\n  while i <= 11 do\n  begin\n   j := -1;\n"
        "   while j <= 8 do\n   begin\n    c := 0;\n    di := -1;\n    while di <= 1 do\n    begin\n"
        "     dj := -1;\n     while dj <= 1 do\n     begin\n"
        "      if (di <> 0) or (dj <> 0) then c := c + g[i + di, j + dj];\n      dj := dj + 1;\n     end;\n"
        "     di := di + 1;\n    end;\n"
        "    if (c = 3) or ((c = 2) and (g[i, j] = 1)) then n[i, j] := 1 else n[i, j] := 0;\n"
        "    j := j + 1;\n   end;\n   i := i + 1;\n  end;\n"
        "  for i := 2 to 11 do for j := -1 to 8 do g[i, j] := n[i, j];\n end;\n alive := 0;\n"
        " for i := 1 to 12 do for j := -2 to 9 do alive := alive * 2 mod 1000003 + g[i, j];\n"
        " WriteLn(alive);\nend.",
        // matrix products into a Variant array from typed arrays (Double, Single, Currency, Byte, Smallint)
        "var a, b, c: Variant; i, j, k, n, kind: Integer; s: Double;\nbegin\n n := 6;\n"
        " for kind := 0 to 4 do\n begin\n  if kind = 0 then a := Bounds(0, n - 1, 0, n - 1, 5)\n"
        "  else if kind = 1 then a := Bounds(0, n - 1, 0, n - 1, 4)\n"
        "  else if kind = 2 then a := Bounds(0, n - 1, 0, n - 1, 6)\n"
        "  else if kind = 3 then a := Bounds(0, n - 1, 0, n - 1, 17)\n"
        "  else a := Bounds(0, n - 1, 0, n - 1, 2);\n"
        "  b := Bounds(0, n - 1, 0, n - 1, 3);\n  c := Bounds(0, n - 1, 0, n - 1, 12);\n"
        "  for i := 0 to n - 1 do\n   for j := 0 to n - 1 do\n   begin\n"
        "    a[i, j] := (i * 3 + j) mod 10 / 4;\n    b[i, j] := (i + j * 7) mod 10 - 4;\n    c[i, j] := 0;\n"
        "   end;\n  for i := 0 to n - 1 do\n   for j := 0 to n - 1 do\n    for k := 0 to n - 1 do\n"
        "     c[i, j] := c[i, j] + a[i, k] * b[k, j];\n  s := 0;\n"
        "  for i := 0 to n - 1 do for j := 0 to n - 1 do s := s + c[i, j] * (i + 1) - a[j, i];\n"
        "  WriteLn(s);\n end;\nend.",
        // a second index past its bound: the error at its place
        "var g: Variant; i, j, s: Integer;\nbegin\n g := Bounds(0, 3, 0, 4, 12);\n"
        " for i := 0 to 3 do for j := 0 to 4 do g[i, j] := i + j;\n s := 0; i := 0;\n while i < 4 do\n"
        " begin\n  j := 0;\n  while j < 6 do\n  begin\n   s := s + g[i, j];\n   j := j + 1;\n  end;\n"
        "  i := i + 1;\n end;\n WriteLn(s);\nend.",
        // a first index below its bound (lower bound 2)
        "var g: Variant; i, j, s: Integer;\nbegin\n g := Bounds(2, 5, -3, 0, 12);\n"
        " for i := 2 to 5 do for j := -3 to 0 do g[i, j] := i * j;\n s := 0;\n for i := 5 downto 1 do\n"
        "  for j := -3 to 0 do\n   s := s + g[i, j] * 2;\n WriteLn(s);\nend.",
        // a store at a second index past its bound
        "var g: Variant; i, j, s: Integer;\nbegin\n g := Bounds(0, 4, 1, 3, 12);\n s := 0;\n"
        " for i := 0 to 4 do\n  for j := 1 to 4 do\n  begin\n   s := s + i;\n   g[i, j] := s;\n  end;\n"
        " WriteLn(s);\nend.",
        // elements that are no numbers: texts of digits and not, a Double, a Boolean, Empty
        "var g, h: Variant; i, j, s: Integer; t: Variant;\nbegin\n g := Bounds(0, 2, 0, 3, 12);\n"
        " h := Bounds(0, 2, 0, 3, 12);\n"
        " for i := 0 to 2 do for j := 0 to 3 do g[i, j] := i * 4 + j;\n"
        " g[0, 1] := '12'; g[1, 2] := 2.5; g[2, 0] := True; g[2, 3] := 'x';\n"
        " for i := 0 to 2 do for j := 0 to 3 do h[i, j] := g[i, j];\n s := 0;\n"
        " for i := 0 to 2 do for j := 0 to 2 do if g[i, j] > 3 then s := s + 1;\n WriteLn(s);\n"
        " for i := 0 to 2 do for j := 0 to 3 do begin t := h[i, j]; g[i, j] := t; end;\n"
        " WriteLn(g[0, 1] + g[2, 3]);\n for i := 0 to 1 do for j := 0 to 3 do s := s * 2 + g[i, j];\n"
        " WriteLn(s);\n g[1, 1] := Unassigned;\n for i := 0 to 1 do for j := 0 to 3 do s := s - g[i, j];\n"
        " WriteLn(s);\n for i := 0 to 2 do for j := 0 to 3 do s := s + g[i, j];\n WriteLn(s);\nend.",
        // an array shared with another variable (and a value parameter) stored
        // into; a transposed copy through a variable
        "function Fill(g: Variant; n: Integer): Integer;\nvar keep: Variant; i, j: Integer;\nbegin\n"
        " keep := g;\n for i := 0 to n do for j := 0 to n do g[i, j] := g[i, j] + i * j;\n"
        " Result := keep[n, n] * 1000 + g[n, n];\nend;\nvar g, k, t: Variant; i, j: Integer;\nbegin\n"
        " g := Bounds(0, 3, 0, 3, 12);\n for i := 0 to 3 do for j := 0 to 3 do g[i, j] := i + j;\n"
        " k := g;\n i := 0;\n"
        " while i <= 3 do begin j := 0; while j <= 3 do begin g[i, j] := g[i, j] * 2; j := j + 1; end; i := i + 1; end;\n"
        " WriteLn(k[3, 3] * 100 + g[3, 3]);\n WriteLn(Fill(g, 3)); WriteLn(g[3, 3]);\n"
        " for i := 0 to 3 do for j := 0 to 3 do begin t := k[j, i] * 10 + g[i, j]; g[i, j] := t; end;\n"
        " for i := 0 to 3 do for j := 0 to 3 do begin t := g[j, i]; k[i, j] := t; end;\n"
        " WriteLn(k[1, 3] * 1000 + k[3, 1]);\nend.",
        // arrays of arrays at two indexes, Int64 indexes, an array of two dimensions read at one index
        "var a, g: Variant; i, j, s: Integer; big: Int64;\nbegin\n a := Row(3);\n"
        " for i := 0 to 3 do begin a[i] := Row(4); for j := 0 to 4 do a[i][j] := i * 5 + j; end;\n"
        " s := 0;\n for i := 0 to 3 do for j := 0 to 4 do s := s + a[i, j];\n WriteLn(s);\n"
        " for i := 0 to 3 do for j := 0 to 4 do a[i, j] := s - i;\n WriteLn(a[3, 4]);\n"
        " g := Bounds(0, 3, 0, 4, 12);\n big := 5000000000;\n"
        " for i := 0 to 3 do for j := 0 to 4 do g[i, j] := i;\n"
        " for i := 0 to 3 do for j := 0 to 4 do s := s + g[big - 4999999997, j] + g[i, big - 4999999996];\n"
        " WriteLn(s);\n i := 0;\n while i < 3 do begin s := s + g[i]; i := i + 1; end;\n WriteLn(s);\nend.",
        // a Double index, first and second
        "var g: Variant; i, j, s: Integer; x: Double;\nbegin\n g := Bounds(0, 3, 0, 4, 12);\n"
        " for i := 0 to 3 do for j := 0 to 4 do g[i, j] := i * j;\n s := 0; i := 0;\n"
        " while i < 3 do begin s := s + g[i, 2]; i := i + 1; if i = 2 then x := 1.5; end;\n WriteLn(s);\n"
        " i := 0;\n while i < 3 do begin s := s + g[x, i]; i := i + 1; end;\n WriteLn(s);\nend.",
        // arrays of arrays at two indexes, a row and the outer array shared
        // with other variables and stored into, a second index past a row's end
        "var a, r, k: Variant; i, j, s: Integer;\nbegin\n a := Row(3);\n"
        " for i := 0 to 3 do begin a[i] := Row(4); for j := 0 to 4 do a[i][j] := i * 5 + j; end;\n r := a[2];\n"
        " for i := 0 to 3 do for j := 0 to 4 do a[i, j] := a[i, j] * 2 + 1;\n WriteLn(r[4] * 1000 + a[2, 4]);\n"
        " k := a;\n for i := 0 to 3 do for j := 0 to 4 do a[i][j] := a[i][j] + i;\n"
        " WriteLn(k[3, 4] * 1000 + a[3, 4]);\n s := 0;\n"
        " i := 0;\n while i <= 3 do\n begin\n  j := 0;\n  while j <= 5 do\n  begin\n   s := s + a[i][j] * 2;\n"
        "   j := j + 1;\n  end;\n  i := i + 1;\n end;\n WriteLn(s);\nend.",
        // a store at a first index below its bound (lower bound 1), in a region
        "var g: Variant; i, j, s: Integer;\nbegin\n g := Bounds(1, 3, 0, 2, 12);\n s := 0; i := 3;\n"
        " while i >= 0 do\n begin\n  j := 0;\n  while j <= 2 do\n  begin\n   g[i, j] := i * j + s;\n"
        "   s := s + 1;\n   j := j + 1;\n  end;\n  i := i - 1;\n end;\nend.",
        // second indexes that are no Integers: a Double, read and stored, a
        // Boolean, a Null
        "var g, e: Variant; i, j, s: Integer; x: Double; b: Boolean;\nbegin\n g := Grid(3, 4);\n x := 2;\n"
        " for i := 0 to 3 do for j := 0 to 4 do g[i, j] := i * j + 1;\n s := 0;\n"
        " for i := 0 to 3 do g[i, x] := g[i, x] + 1;\n for i := 0 to 3 do s := s + g[i, 2];\n WriteLn(s);\n"
        " x := 1.5;\n for i := 0 to 3 do s := s + g[i, x];\n WriteLn(s);\n b := False;\n"
        " for i := 0 to 3 do s := s + g[i, b];\n WriteLn(s);\n for i := 0 to 3 do s := s + g[i, e];\n"
        " WriteLn(s);\nend.",
        // stores and reads of each element kind of typed arrays, then one out of a kind's range
        "var kinds: Variant; a: Variant; k, i, j, s: Integer;\nbegin\n"
        " kinds := Row(10);\n"
        " kinds[0] := 2; kinds[1] := 3; kinds[2] := 4; kinds[3] := 5; kinds[4] := 6; kinds[5] := 7; kinds[6] := 8;\n"
        " kinds[7] := 11; kinds[8] := 17; kinds[9] := 20; kinds[10] := 256;\n for k := 0 to 10 do\n begin\n"
        "  a := Bounds(0, 3, 1, 3, kinds[k]);\n"
        "  for i := 0 to 3 do for j := 1 to 3 do a[i, j] := i * 7 - 20 + j;\n  s := 0;\n"
        "  for i := 0 to 3 do for j := 1 to 3 do a[i, j] := a[i, j] - 1 + i * 2;\n"
        "  for i := 0 to 3 do for j := 1 to 3 do s := s + a[i, j];\n  WriteLn(s); WriteLn(a[3, 2]);\n end;\n"
        " a := Bounds(0, 3, 0, 3, 2);\n"
        " for i := 0 to 3 do for j := 0 to 3 do a[i, j] := i * 50000;\nend.",
    };
    // The records of elements at two indexes, reads and stores, that a
    // region or a for loop's program (or a region alone) covers after a run.
    auto inRegisters = [](const char* program, bool regionsOnly = false) {
        PascalHost h;
        GridMaker grid;
        defineGridMakers(h, grid);
        h.compile(QString::fromLatin1(program));
        errorText([&] { h.scripter.Execute(); });
        std::vector<const TSimplifiedCode*> records;
        for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r; r = r->Next)
            records.push_back(r);
        std::set<size_t> covered;
        for (const TSimplifiedCode* r : records) {
            if (r->Compute != &TatMachineHandlers::hRegion
                && (regionsOnly || r->Compute != &TatMachineHandlers::hForLoop))
                continue;
            static_cast<const TFusedExpr*>(r->Binding())->coversAny([&](int32_t k) {
                const TSimplifiedCode* x = size_t(k) < records.size() ? records[size_t(k)] : nullptr;
                if (x && x->vByte == 2
                    && (x->OpCode == inPushIdxVar || x->OpCode == inPushGlobalIdxVar || x->OpCode == inStoreIdxVar
                        || x->OpCode == inStoreGlobalIdxVar))
                    covered.insert(size_t(k));
                return false;
            });
        }
        return covered.size();
    };
    for (const char* program : programs) {
        const QString plain = pascalOutcome(program, true, true);
        ASSERT_FALSE(HasFailure()) << program;
        EXPECT_EQ(pascalOutcome(program, false, true), plain) << program;
        EXPECT_GE(inRegisters(program), 1u) << program;
    }
    // (The life step's while loops, their two reads and two stores, as regions.)
    EXPECT_EQ(inRegisters(programs[1], true), 4u);
    // (The errors are the ones each case is about.)
    const QString bounds = QStringLiteral("Variant or safe array index out of bounds");
    EXPECT_TRUE(pascalOutcome(programs[3], true, true).contains(bounds + QStringLiteral(" when evaluating instruction PushGlobalIdxVar")));
    EXPECT_TRUE(pascalOutcome(programs[4], true, true).endsWith(u"@8,20"));
    EXPECT_TRUE(pascalOutcome(programs[5], true, true).contains(bounds + QStringLiteral(" when evaluating instruction StoreGlobalIdxVar")));
    EXPECT_TRUE(pascalOutcome(programs[1], true, true).startsWith(u"699900\n|"));
}

namespace {
// The records of elements at three indexes or more (reads and stores)
// that a region or a for loop's program covers after a run of the
// program, and those an element run at three indexes stands for.
struct ManyIndexRecords {
    size_t inRegisters = 0;
    size_t inRuns = 0;
};

ManyIndexRecords manyIndexRecords(const QString& program)
{
    PascalHost h;
    GridMaker grid;
    defineGridMakers(h, grid);
    h.compile(program);
    errorText([&] { h.scripter.Execute(); });
    std::vector<const TSimplifiedCode*> records;
    for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r; r = r->Next)
        records.push_back(r);
    auto many = [&](int32_t k) {
        const TSimplifiedCode* x = size_t(k) < records.size() ? records[size_t(k)] : nullptr;
        return x && x->vByte >= 3
               && (x->OpCode == inPushIdxVar || x->OpCode == inPushGlobalIdxVar || x->OpCode == inStoreIdxVar
                   || x->OpCode == inStoreGlobalIdxVar);
    };
    std::set<int32_t> registers, runs;
    for (const TSimplifiedCode* r : records) {
        const auto* f = static_cast<const TFusedExpr*>(r->Binding());
        if (!f)
            continue;
        std::set<int32_t>* into = r->Compute == &TatMachineHandlers::hRegion
                                          || r->Compute == &TatMachineHandlers::hForLoop
                                      ? &registers
                                  : f->tail == TFusedExpr::tElement || f->tail == TFusedExpr::tElementStore ? &runs
                                                                                                          : nullptr;
        if (into)
            f->coversAny([&](int32_t k) {
                if (many(k))
                    into->insert(k);
                return false;
            });
    }
    return {registers.size(), runs.size()};
}

} // namespace

// Elements at three indexes and more, of each element kind: read alone,
// by + - * / and compared, written and read-modified-written, at indexes in
// locals, globals and constants, in for loops and while loops (registers),
// beside calls (the stack's runs) and in a routine's locals; arrays of
// four to nine dimensions, bounds that do not start at 0, arrays held by
// elements (a row of grids, a grid of rows, rows of rows of rows), an
// array shared with another variable written; and what each way leaves to
// the general access: an index past either bound of each dimension, a
// Double, text or Null index, too few indexes. The same output, error and
// position with the fast paths as on the plain records alone, and the
// registers and the element runs take the records.
TEST_F(FusedRuns, ElementsAtThreeIndexesAndMoreGiveThePlainRecordsResults)
{
    const char* const prelude =
        "var e0, e1, e2, e3: Integer; a, b, h, g: Variant; i, j, k, l, s: Integer; x: Double; q: string; z: Variant;\n"
        "function Id(n: Integer): Integer;\nbegin\n Result := n;\nend;\n"
        "function Cube(c: Variant; n: Integer): Integer;\nvar i, j, k, t: Integer; w: Variant;\nbegin\n"
        " w := Made([0, n, 0, n, 0, n], 12);\n t := 0;\n"
        " for i := 0 to n do for j := 0 to n do for k := 0 to n do w[i, j, k] := c[i, j, k] + i - k;\n"
        " for i := 1 to n do for j := 1 to n do for k := 1 to n do\n"
        "  if w[i - 1, j, k] > w[i, j - 1, k - 1] then w[i, j, k] := w[i, j, k] + w[i - 1, j, k] else t := t + w[i, j, k - 1];\n"
        " Result := t * 1000 + w[n, n, n];\nend;\n"
        "function Mixed(n: Integer): Integer;\nvar k, t: Integer;\nbegin\n t := 0;\n"
        " for k := 0 to 2 do for j := -2 to 1 do\n"
        "  begin\n   t := t * 3 + a[n, j, k] - Id(a[1, k - 2, k]) + a[n, 1, k];\n   a[n, j, k] := Id(t mod 7);\n  end;\n"
        " Result := t;\nend;\n"
        "begin\n e0 := 1; e1 := 0; e2 := 2; e3 := 1;\n a := Made([1, 3, -2, 1, 0, 2], %1);\n x := 1.5; q := '0'; s := 0;\n"
        " for i := 1 to 3 do for j := -2 to 1 do for k := 0 to 2 do a[i, j, k] := i * 7 + j * 3 - k * 5;\n";
    const char* const bodies[] = {
        // For loops in registers: read-modify-writes, reads by each
        // operator, comparisons; the third index innermost and outermost.
        " for i := 1 to 3 do for j := -2 to 1 do for k := 0 to 2 do a[i, j, k] := a[i, j, k] * 2 - a[i, -1 - j, 2 - k];\n"
        " for k := 0 to 2 do for j := -2 to 1 do for i := 1 to 3 do if a[i, j, k] > a[4 - i, j, k] then s := s + 1;\n"
        " for k := 2 downto 0 do for i := 1 to 3 do s := s * 3 + a[i, 1, k] - a[i, -2, k] div 3;\n"
        " WriteLn(s);\n x := 0;\n for i := 1 to 3 do for j := -2 to 1 do for k := 0 to 2 do x := x + a[i, j, k] / 4;\n"
        " WriteLn(x);\n for i := 1 to 3 do for j := -2 to 1 do for k := 0 to 2 do WriteLn(a[i, j, k]);\n",
        // While loops (regions) and a routine's locals, constant indexes.
        " i := 1;\n while i <= 3 do\n begin\n  j := -2;\n  while j <= 1 do\n  begin\n   k := 0;\n"
        "   while k <= 2 do\n   begin\n    a[i, j, k] := a[i, j, k] + a[1, 1, 0] - a[3, j, 2] * 2;\n    k := k + 1;\n"
        "   end;\n   j := j + 1;\n  end;\n  i := i + 1;\n end;\n WriteLn(Cube(Made([0, 4, 0, 4, 0, 4], %1), 4));\n"
        " for i := 1 to 3 do for j := -2 to 1 do for k := 0 to 2 do WriteLn(a[i, j, k] + a[1, -2, 0]);\n",
        // Beside calls (the stack's element runs): indexes in locals,
        // globals and constants, each operator, stores of each kind of value.
        " for i := 1 to 3 do for j := -2 to 1 do for k := 0 to 2 do\n"
        "  a[i, j, k] := a[i, j, k] + Id(k) * a[i, -2, 1] - a[3, j, 0];\n"
        " for i := 1 to 3 do for j := -2 to 1 do for k := 0 to 2 do WriteLn(Id(a[i, j, k]) * 2 - a[i, j, k] / 8);\n"
        " for i := 1 to 3 do for j := -2 to 1 do for k := 0 to 2 do if a[i, j, k] < a[i, j, 2 - k] then WriteLn(Id(a[i, j, k]));\n"
        " a[1, 1, 1] := x; a[2, 0, 2] := q; a[3, -1, 0] := True; WriteLn(a[1, 1, 1] + a[2, 0, 2] - a[3, -1, 0]);\n"
        " WriteLn(Mixed(2));\n for i := 1 to 3 do for j := -2 to 1 do for k := 0 to 2 do WriteLn(a[i, j, k]);\n",
        // Four to nine dimensions: in registers (up to five), in line (up
        // to eight) and in the general access.
        " b := Made([0, 1, 0, 2, 0, 1, 0, 2], %1);\n"
        " for i := 0 to 1 do for j := 0 to 2 do for k := 0 to 1 do for l := 0 to 2 do b[i, j, k, l] := i * 27 + j * 9 + k * 3 + l;\n"
        " for i := 0 to 1 do for j := 0 to 2 do for k := 0 to 1 do for l := 0 to 2 do s := s + b[i, j, k, l] * (l + 1) + Id(b[1, j, 0, l]);\n"
        " WriteLn(s);\n b := Made([0, 1, 0, 1, 0, 1, 0, 1, 0, 2], %1);\n"
        " for i := 0 to 1 do for j := 0 to 1 do for l := 0 to 2 do b[i, j, 1, i, l] := i + j * 2 + l * 4;\n"
        " for i := 0 to 1 do for j := 0 to 1 do for l := 0 to 2 do s := s * 2 + b[i, j, 1, i, l] + b[j, i, 0, 1, l];\n"
        " WriteLn(s);\n b := Made([0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 2], %1);\n"
        " for i := 0 to 1 do for l := 0 to 2 do b[i, 1, 0, i, 1, l] := i * 5 + l;\n"
        " for i := 0 to 1 do for l := 0 to 2 do s := s + b[i, 1, 0, i, 1, l] * b[1, 1, 0, 1, 1, l];\n WriteLn(s);\n"
        " b := Made([0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 2], %1);\n"
        " for i := 0 to 1 do for l := 0 to 2 do b[i, 1, 0, i, 1, 0, 1, 1, l] := i * 5 + l;\n"
        " for i := 0 to 1 do for l := 0 to 2 do s := s + b[i, 1, 0, i, 1, 0, 1, 1, l] - b[1, 1, 0, 1, 1, 0, 1, 1, l];\n"
        " WriteLn(s);\n",
        // Arrays held by elements: a row of grids, a grid of rows, rows of
        // rows of rows; a grid shared with another variable, written.
        " g := Made([0, 2], 12);\n for i := 0 to 2 do g[i] := Made([0, 1, 0, 3], %1);\n"
        " for i := 0 to 2 do for j := 0 to 1 do for k := 0 to 3 do g[i, j, k] := i * 8 + j * 4 + k;\n"
        " h := g[1];\n for i := 0 to 2 do for j := 0 to 1 do for k := 0 to 3 do g[i, j, k] := g[i, j, k] * 3 - Id(1);\n"
        " for i := 0 to 2 do for j := 0 to 1 do for k := 0 to 3 do s := s + g[i, j, k] - h[j, k];\n WriteLn(s);\n"
        " g := Made([0, 1, 0, 2], 12);\n for i := 0 to 1 do for j := 0 to 2 do g[i, j] := Made([1, 3], %1);\n"
        " for i := 0 to 1 do for j := 0 to 2 do for k := 1 to 3 do g[i, j, k] := i - j + k * 10;\n"
        " for i := 0 to 1 do for j := 0 to 2 do for k := 1 to 3 do s := s * 2 + g[i, j, k];\n WriteLn(s);\n"
        " g := Made([0, 1], 12);\n for i := 0 to 1 do begin g[i] := Made([0, 1], 12);\n"
        "  for j := 0 to 1 do g[i, j] := Made([0, 2], %1); end;\n"
        " for i := 0 to 1 do for j := 0 to 1 do for k := 0 to 2 do g[i, j, k] := i * 6 + j * 3 + k;\n"
        " h := g;\n for i := 0 to 1 do for j := 0 to 1 do for k := 0 to 2 do g[i, j, k] := g[i, j, k] + h[1 - i, j, k];\n"
        " for i := 0 to 1 do for j := 0 to 1 do for k := 0 to 2 do WriteLn(g[i, j, k] - h[i, j, k]);\n"
        " h := a;\n for k := 0 to 2 do a[1, 0, k] := a[1, 0, k] + 100;\n WriteLn(a[1, 0, 1] - h[1, 0, 1]);\n",
        // Indexes of other kinds: a Double, a text, an Int64.
        " WriteLn(a[x, 0, 1] + a[2, q, 1]);\n a[x, q, 2] := a[3, q, x] - 1;\n i := 5000000000 - 4999999999;\n"
        " for k := 0 to 2 do a[i, q, k] := a[i, 0, k] + a[x, -1, k];\n for k := 0 to 2 do WriteLn(a[1, 0, k] - a[2, 0, k]);\n",
        // Past each bound of each dimension, read and written, in registers
        // and beside calls; too few indexes; an index that is Null.
        " for i := 1 to 4 do for k := 0 to 2 do s := s + a[i, 0, k];\n",
        " for j := -3 to 1 do for k := 0 to 2 do a[1, j, k] := s;\n",
        " for k := 0 to 3 do s := s + Id(a[2, 1, k]);\n",
        " for i := 1 to 3 do a[i, 1, i - 2] := Id(i);\n",
        " WriteLn(a[1, 1]);\n",
        " a[2, 0] := 5;\n",
        " WriteLn(a[1, 0, z]);\n",
    };
    const size_t completed = 6;   // the bodies before the ones that raise
    // (%1: the element kind.)
    auto program = [&](size_t b, int kind) {
        QString text = QString::fromLatin1(prelude) + QLatin1String(bodies[b]) + QLatin1String("end.");
        return text.replace(QLatin1String("%1"), QString::number(kind));
    };
    // varVariant, varSmallint, varInteger, varSingle, varDouble, varCurrency,
    // varBoolean, varShortInt, varByte, varInt64, varUString.
    for (int kind : {12, 2, 3, 4, 5, 6, 11, 16, 17, 20, 258})
        for (size_t b = 0; b < std::size(bodies); ++b) {
            const QByteArray text = program(b, kind).toLatin1();
            SetFastPaths(false);
            const QString plain = pascalOutcome(text.constData(), true, true);
            SetFastPaths(true);
            const QString fast = pascalOutcome(text.constData(), false, true);
            EXPECT_EQ(fast, plain) << text.constData();
            // (Texts of digits joined by + may stop the first bodies too.)
            if (kind != 258 || b >= completed)
                EXPECT_EQ(plain.contains(u"RUNTIME ERROR"), b >= completed) << text.constData() << ' ' << qPrintable(plain);
        }
    // The registers take the loops' records at three indexes (and up to
    // five), the element runs those beside calls.
    EXPECT_GE(manyIndexRecords(program(0, 12)).inRegisters, 5u);
    EXPECT_GE(manyIndexRecords(program(1, 12)).inRegisters, 8u);
    EXPECT_GE(manyIndexRecords(program(2, 12)).inRuns, 6u);
    EXPECT_GE(manyIndexRecords(program(3, 12)).inRegisters, 4u);
}

namespace {
// Values of every number kind an array's elements may hold (and a few
// others), with their edges.
std::vector<Variant> kindValues()
{
    std::vector<Variant> v = {
        Variant::fromSmallint(7), Variant::fromSmallint(-32768), Variant::fromShortInt(-5), Variant::fromByte(200),
        Variant::fromWord(60000), Variant::fromLongWord(4000000000u), Variant(true), Variant(false),
        Variant::fromSingle(2.5f), Variant::fromSingle(-3.25e30f), Variant::fromCurrency(12345678),
        Variant::fromCurrency(-5000), Variant::fromCurrency(INT64_MAX / 3), Variant::fromCurrency(1),
        Variant::fromCurrency(-1), Variant::fromCurrency(15000), Variant::fromCurrency(25000),
        Variant::fromCurrency(-15000), Variant::fromDate(45000.25),
        Variant::fromDate(-1.5), Variant(int32_t(3)), Variant(int32_t(-2147483647 - 1)), Variant(int32_t(0)),
        Variant::fromInt64(5000000000000), Variant::fromInt64(INT64_MAX), Variant(0.5), Variant(2.5), Variant(3.5),
        Variant(-7.5), Variant(1e308), Variant(0.0), Variant(1e19), Variant::fromUInt64(UINT64_MAX), Variant(),
        Variant::null(), Variant(QStringLiteral("12")), Variant(QStringLiteral("x")),
        Variant::fromString(QStringLiteral("-3"), varOleStr)};
    return v;
}

// A value's type and payload (a text's text), or the error it raised.
QString outcomeOf(const std::function<Variant()>& f)
{
    try {
        const Variant v = f();
        if (v.isString())
            return QString::number(v.vt()) + u':' + v.rawString();
        return QString::number(v.vt()) + u':' + QString::number(v.rawUInt64(), 16);
    } catch (const std::exception& e) {
        return QStringLiteral("raised: ") + QString::fromUtf8(e.what());
    }
}
} // namespace

// The machine's own arithmetic on numbers of other kinds (a Smallint, a
// Byte, a Single, a Currency, a Date, a Boolean: elements of typed arrays)
// gives what the platform's operators give, value and result type, or
// leaves the pair to them; the pairs of those kinds with numbers it takes
// itself.
TEST_F(FusedRuns, OtherKindsArithmeticGivesThePlatformResults)
{
    const std::vector<Variant> values = kindValues();
    const std::pair<TInstruction, Variant (*)(const Variant&, const Variant&)> ops[] = {
        {inOperAdd, &variantops::add}, {inOperSub, &variantops::sub}, {inOperMul, &variantops::mul},
        {inOperSlash, &variantops::divide}};
    int taken = 0;
    for (const auto& [op, platform] : ops)
        for (const Variant& a : values)
            for (const Variant& b : values) {
                uint16_t vt = 0;
                uint64_t bits = 0;
                if (a.managed() || b.managed()
                    || !otherKindsArith(op, a.vt(), a.rawUInt64(), b.vt(), b.rawUInt64(), vt, bits))
                    continue;
                ++taken;
                const QString want = outcomeOf([&] { return platform(a, b); });
                Variant got;
                got.setPlain(vt, bits);
                EXPECT_EQ(outcomeOf([&] { return got; }), want)
                    << InstructionName(op) << ' ' << qPrintable(VariantToDisplayText(a)) << ' '
                    << qPrintable(VariantToDisplayText(b));
            }
    EXPECT_GT(taken, 2000);
}

// A store into an element of an array of each element kind converts the
// value as the platform's conversion does (value, kind, error), in place
// or by the general store.
// Texts of digits in + - * (elements of text arrays: the machine reads
// them as numbers at once) give the platform's results, value and type;
// every other text (blanks, a decimal separator, an exponent, a hex text,
// too many digits, none) is left to the platform's own reading. Texts as
// the machine writes them back: whole numbers as IntToStr and FloatToStr
// write them, in the element's own text, others as the platform converts.
TEST_F(FusedRuns, TextsOfDigitsInArithmeticGiveThePlatformResults)
{
    const char* const texts[] = {"12", "-0", "+7", "0", "007", "-15", " 12", "12 ", "2,5", "2.5", "1e3", "$1F", "",
                                 "abc", "-", "+", "999999999999999", "-999999999999999", "9999999999999999",
                                 "1234567890123456", "4294967296"};
    std::vector<Variant> values;
    for (const char* t : texts)
        for (const uint16_t kind : {varUString, varOleStr, varString})
            values.push_back(Variant::fromString(QString::fromLatin1(t), kind));
    for (const Variant& v : {Variant(int32_t(3)), Variant(int32_t(-2147483647 - 1)), Variant::fromInt64(INT64_MAX),
                             Variant::fromInt64(-5000000000), Variant(0.5), Variant(-0.0), Variant(1e308),
                             Variant(std::nan("")), Variant(true), Variant::fromSmallint(4), Variant::null(), Variant()})
        values.push_back(v);
    const std::pair<TInstruction, Variant (*)(const Variant&, const Variant&)> ops[] = {
        {inOperAdd, &variantops::add}, {inOperSub, &variantops::sub}, {inOperMul, &variantops::mul}};
    int taken = 0;
    for (const auto& [op, platform] : ops)
        for (const Variant& a : values)
            for (const Variant& b : values) {
                Variant x = a, y = b;
                if (!textDigitsArith(op, x, y))
                    continue;
                ++taken;
                EXPECT_TRUE(!b.isString() || y.isEmpty());
                EXPECT_EQ(outcomeOf([&] { return x; }), outcomeOf([&] { return platform(a, b); }))
                    << InstructionName(op) << ' ' << qPrintable(VariantToDisplayText(a)) << ' '
                    << qPrintable(VariantToDisplayText(b));
            }
    EXPECT_GT(taken, 1000);
    // Two texts are joined by +, never read as numbers.
    Variant x = Variant(QStringLiteral("1")), y = Variant(QStringLiteral("2"));
    EXPECT_FALSE(textDigitsArith(inOperAdd, x, y));
    // Numbers into text elements that hold their texts alone, long enough
    // for any number's text (written in place) and short (a new text).
    const Variant numbers[] = {Variant(-0.0), Variant(0.0), Variant(3.0), Variant(-5.0), Variant(2.5), Variant(1e15),
                               Variant(999999999999999.0), Variant(-999999999999999.0), Variant(1e14 + 0.5),
                               Variant(123456789012345.0), Variant(1e-300), Variant(std::nan("")), Variant(INFINITY),
                               Variant(int32_t(-2147483647 - 1)), Variant::fromInt64(INT64_MIN),
                               Variant::fromInt64(INT64_MAX), Variant::fromSmallint(-7), Variant::fromByte(255),
                               Variant(true), Variant::fromCurrency(25000)};
    std::vector<Variant> stored(std::begin(numbers), std::end(numbers));
    for (const double d : {0.5, -0.25, 30.125, 0.001, 0.00099, 1e14 + 0.5, 0.1 + 0.2, 1.0 / 3, 12.5e-3, -999.75})
        stored.push_back(Variant(d));
    for (auto store : {&storeConverted, &storeIntoManaged})
        for (const uint16_t kind : {varOleStr, varString, varUString})
            for (const QString& old : {QStringLiteral("x"), QString(30, u'y')})
                for (const Variant& value : stored) {
                    const QString want = outcomeOf([&] { return value.asType(kind); });
                    Variant element = Variant::fromString(old, kind);
                    Variant slot = value;
                    if (!store(element, slot, kind))
                        continue;
                    EXPECT_EQ(outcomeOf([&] { return element; }), want)
                        << kind << ' ' << qPrintable(VariantToDisplayText(value));
                    EXPECT_TRUE(slot.isEmpty());
                }
    // (As Free Pascal writes them: no sign for a negative zero, 1E15.)
    Variant element = Variant::fromString(QString(30, u'y'), varOleStr), slot = Variant(-0.0);
    ASSERT_TRUE(storeConverted(element, slot, varOleStr));
    EXPECT_EQ(element.rawString(), QStringLiteral("0"));
    slot = Variant(1e15);
    ASSERT_TRUE(storeConverted(element, slot, varOleStr));
    EXPECT_EQ(element.rawString(), QStringLiteral("1E15"));
    // Through scripts: the read-modify-write of text elements, whole and
    // not, fused and with every record on its own.
    const char* const program =
        "var a, b, c: Variant; i, j, k, n: Integer;\nbegin\n n := 4;\n a := Typed(n * n, 256);\n b := Typed(n * n, 8);\n"
        " c := Typed(n * n, 258);\n for i := 0 to n * n do\n begin\n  a[i] := i - 5;\n  b[i] := (i mod 3) * 1.5;\n"
        "  c[i] := i * 7 mod 5;\n end;\n b[3] := ' 4'; b[4] := '1e2'; b[5] := '-0'; c[6] := '+3';\n"
        " for k := 1 to 3 do\n  for i := 0 to n - 1 do\n   for j := 0 to n - 1 do\n"
        "    a[i * n + j] := a[i * n + j] + b[i * n + k] * c[k * n + j] - a[j] * 2;\n"
        " for i := 0 to n * n do WriteLn(a[i] + '|' + b[i] + '|' + c[i]);\n a[2] := a[2] + a[3];\n WriteLn(a[2]);\n"
        " a[1] := 'x'; a[0] := a[0] * a[1];\nend.";
    const QString plain = pascalOutcome(program, true, true);
    // (Texts joined by +; an error where a text is no number, at its place.)
    EXPECT_TRUE(plain.contains(QStringLiteral("19.52\n|")) && plain.endsWith(QStringLiteral("@21,33"))) << qPrintable(plain);
    EXPECT_EQ(pascalOutcome(program, false, true), plain);
}

TEST_F(FusedRuns, StoresIntoTypedElementsConvertAsThePlatform)
{
    const uint16_t kinds[] = {varSmallint, varInteger, varSingle, varDouble, varCurrency, varDate, varOleStr,
                              varBoolean, varShortInt, varByte, varWord, varLongWord, varInt64, varUInt64,
                              varString, varUString};
    int inPlace = 0;
    for (const uint16_t kind : kinds)
        for (const Variant& value : kindValues()) {
            const QString want = outcomeOf([&] { return value.asType(kind); });
            Variant element = Variant::fromInt32(0).asType(kind);
            Variant slot = value;
            if (!storeConverted(element, slot, kind))
                continue;
            ++inPlace;
            EXPECT_EQ(outcomeOf([&] { return element; }), want)
                << kind << ' ' << qPrintable(VariantToDisplayText(value));
            EXPECT_TRUE(slot.isEmpty());
        }
    EXPECT_GT(inPlace, 300);
    // Through scripts: each kind read, changed and written back, fused and
    // with every record on its own.
    const char* const program =
        "var a: Variant; k, i: Integer; kinds: array[10];\nbegin\n"
        " kinds[0] := 2; kinds[1] := 4; kinds[2] := 6; kinds[3] := 7; kinds[4] := 11; kinds[5] := 17;\n"
        " kinds[6] := 19; kinds[7] := 8; kinds[8] := 20; kinds[9] := 3; kinds[10] := 18;\n"
        " for k := 0 to 10 do\n begin\n  a := Typed(3, kinds[k]);\n  for i := 0 to 3 do a[i] := i * 3 + 0.5;\n"
        "  for i := 1 to 3 do a[i] := a[i] * a[i - 1] + a[i] / 4 - 1;\n"
        "  WriteLn(a[0]); WriteLn(a[1]); WriteLn(a[2]); WriteLn(a[3]);\n end;\n"
        " a := Typed(1, 2);\n a[0] := 40000;\n WriteLn(a[0]);\n a[1] := 1e30;\nend.";
    const QString plain = pascalOutcome(program, true, true);
    EXPECT_FALSE(plain.startsWith(u'|')) << qPrintable(plain);
    EXPECT_EQ(pascalOutcome(program, false, true), plain);
}

// Pascal statements of two and three operations as the front end compiles
// them (locals, globals, var parameters, Integer and Double values, a
// division by zero caught and one not caught), fused and with every
// record on its own.
TEST_F(FusedRuns, PascalStatementsGiveThePlainRecordsResults)
{
    const char* const programs[] = {
        "function G(n: Integer): Double;\nvar x, y: Double; i: Integer;\nbegin\n x := 1; y := 2;\n"
        " for i := 1 to n do\n begin\n  x := x * 0.5 + y / i;\n  y := (x - y) * (x + 1.5);\n  y := y / 3 - x;\n"
        " end;\n Result := x + y;\nend;\nbegin\n WriteLn(G(50));\nend.",
        "var s, i: Integer;\nbegin\n s := 1;\n for i := 1 to 40 do s := s * 2 + i * 3;\n WriteLn(s);\n"
        " s := 2147483000;\n for i := 1 to 3 do s := s + 1000 - i;\n WriteLn(s);\nend.",
        "var x: Double; i: Integer;\nbegin\n x := 0;\n for i := 3 downto -1 do x := x * 2 + 1 / i;\n WriteLn(x);\nend.",
        "var x, y: Double; i: Integer;\nbegin\n x := 1; y := 0;\n try\n  for i := 1 to 5 do x := (x + i) / (y * i);\n"
        " except\n  WriteLn(i);\n end;\n WriteLn(x);\nend.",
        "var x: Double; i: Integer;\nbegin\n x := 1e300;\n for i := 1 to 5 do x := x * 1e10 + i / 2;\n WriteLn(x);\nend.",
        "procedure Advance(var x: Double; k: Integer);\nbegin\n x := x * 0.25 + k / 4;\nend;\nvar x: Double; i: Integer;\n"
        "begin\n x := 8;\n for i := 1 to 10 do Advance(x, i);\n WriteLn(x);\nend.",
        "var x: Double; s: string; i: Integer;\nbegin\n x := 1; s := '2';\n for i := 1 to 3 do x := x * s + i / 4;\n"
        " WriteLn(x);\nend.",
    };
    auto outcomeOf = [](const char* program, bool hooked) { return pascalOutcome(program, hooked); };
    for (const char* program : programs) {
        const QString plain = outcomeOf(program, true);
        ASSERT_FALSE(HasFailure()) << program;
        EXPECT_EQ(outcomeOf(program, false), plain) << program;
    }
}

// Branches that end a function with Result := x (the copy, the jump to
// the return and the return in one step), and runs chained into a record
// other branches jump to: recursion, a var parameter, strings, a Result
// that held a string, Exit, a try block around the branch, an error after
// the return, and an if-else whose branches join. Fused and with every
// record on its own.
TEST_F(FusedRuns, BranchesEndingTheRoutineGiveThePlainRecordsResults)
{
    const char* const programs[] = {
        "function Fib(n: Integer): Integer;\nbegin\n if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);\n"
        "end;\nbegin\n WriteLn(Fib(15));\nend.",
        "function Abs2(var x: Integer): Integer;\nbegin\n if x > 0 then Result := x else Result := -x;\nend;\n"
        "var a, b: Integer;\nbegin\n a := 5; b := -7;\n WriteLn(Abs2(a) + Abs2(b));\nend.",
        "function Pick(b: Boolean; s, t: string): string;\nbegin\n if b then Result := s else Result := t;\nend;\n"
        "begin\n WriteLn(Pick(True, 'a', 'b') + Pick(False, 'c', 'd'));\nend.",
        "function F(n: Integer): Variant;\nbegin\n Result := 'text';\n if n > 0 then Result := n else Result := 'neg';\n"
        "end;\nbegin\n WriteLn(F(3)); WriteLn(F(-1));\nend.",
        "function G(n: Integer): Integer;\nvar k: Integer;\nbegin\n k := n * 2;\n if n > 3 then\n begin\n"
        "  Result := k;\n  Exit;\n end;\n Result := G(n + 1) + 1;\nend;\nbegin\n WriteLn(G(0));\nend.",
        "var c: Integer;\nfunction H(n: Integer): Integer;\nbegin\n try\n  if n > 0 then Result := n else Result := 1;\n"
        " finally\n  c := c + 1;\n end;\nend;\nbegin\n c := 0;\n WriteLn(H(4) + H(-4)); WriteLn(c);\nend.",
        "function D(n: Integer): Integer;\nbegin\n if n = 0 then Result := n else Result := n - 1;\nend;\n"
        "begin\n WriteLn(10 div D(1));\nend.",
        "var i, x, y: Integer;\nbegin\n y := 0;\n for i := 1 to 20 do\n begin\n"
        "  if i mod 3 = 0 then x := i else x := y - i;\n  y := y + x * 2;\n end;\n WriteLn(y);\nend.",
    };
    for (const char* program : programs) {
        const QString plain = pascalOutcome(program, true, true);
        ASSERT_FALSE(HasFailure()) << program;
        EXPECT_EQ(pascalOutcome(program, false, true), plain) << program;
    }
    EXPECT_EQ(pascalOutcome(programs[0], false), QStringLiteral("610\n|"));
    // The first program's leaves take the joined path.
    PascalHost h;
    h.compile(QString::fromLatin1(programs[0]));
    h.scripter.Execute();
    int joined = 0;
    for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r; r = r->Next)
        joined += r->Compute == &TatMachineHandlers::hCopyVarJump || r->Compute == &TatMachineHandlers::hCopyVarReturn;
    EXPECT_EQ(joined, 1);
}

// Script calls and returns of each kind of value, run in the caller's
// loop and with every record on its own: results that own text (built,
// an argument's, a var parameter's, over an argument that owns text),
// locals left holding text by the previous call (a Result left unassigned
// is Null again), a result no one takes,
// var parameters passed on and stored through, Doubles and arrays, an
// error inside a call. Each gives what the program prints.
TEST_F(FusedRuns, CallsAndReturnsOfEveryKindGiveTheNestedCallsResults)
{
    const struct {
        const char* program;
        const char* printed;
    } cases[] = {
        {"function Rep(s: string; n: Integer): string;\nbegin\n if n = 0 then Result := '' else Result := s + Rep(s, n - 1);\n"
         "end;\nbegin\n WriteLn(Rep('ab', 3));\nend.",
         "ababab\n|"},
        {"function First(s, t: string): string;\nbegin\n Result := s;\nend;\n"
         "begin\n WriteLn(First('x', 'y') + First('p', 'q') + First('r', 's'));\nend.",
         "xpr\n|"},
        {"function Get(var x: string): string;\nbegin\n Result := x;\nend;\n"
         "var a: string;\nbegin\n a := 'v';\n WriteLn(Get(a) + Get(a) + a);\nend.",
         "vvv\n|"},
        {"function Pick(var x: string; b: Boolean): string;\nbegin\n if b then Result := x else Result := '-';\nend;\n"
         "var a, s: string;\nbegin\n a := 'v';\n s := Pick(a, True);\n a := 'w';\n WriteLn(s + Pick(a, False) + a);\nend.",
         "v-w\n|"},
        {"function L(s: string): string;\nvar t: string;\nbegin\n t := s + '-';\n Result := t + t;\nend;\n"
         "var i: Integer; s: string;\nbegin\n s := '';\n for i := 1 to 3 do s := s + L(s);\n WriteLn(s);\nend.",
         "--------------------------\n|"},
        {"function U(n: Integer): string;\nbegin\n if n > 0 then Result := 'p';\nend;\n"
         "begin\n WriteLn(U(1));\n WriteLn(U(0));\n WriteLn(U(2));\nend.",
         "p\n\np\n|"},
        {"function K(s: string): string;\nvar t: string;\nbegin\n Result := t;\n t := s;\nend;\n"
         "begin\n WriteLn(K('a'));\n WriteLn(K('b'));\nend.",
         "\n\n|"},
        {"var c: Integer;\nfunction F(n: Integer): Integer;\nbegin\n c := c + n;\n Result := c;\nend;\n"
         "begin\n c := 0;\n F(3);\n F(4);\n WriteLn(F(0));\nend.",
         "7\n|"},
        {"procedure Count(n: Integer; var acc: Integer);\nbegin\n if n < 2 then acc := acc + n\n"
         " else begin\n  Count(n - 1, acc);\n  Count(n - 2, acc);\n end;\nend;\n"
         "procedure Twice(var x: Integer);\nbegin\n Count(10, x);\n x := x * 2;\nend;\n"
         "var t: Integer;\nbegin\n t := 1;\n Twice(t);\n WriteLn(t);\nend.",
         "112\n|"},
        {"procedure Put(var s: string; t: string);\nbegin\n s := s + t;\nend;\n"
         "var a: string; i: Integer;\nbegin\n a := 'x';\n for i := 1 to 3 do Put(a, 'yz');\n WriteLn(a);\nend.",
         "xyzyzyz\n|"},
        {"function H(n: Integer): Double;\nbegin\n if n < 2 then Result := n * 0.5 else Result := H(n - 1) + H(n - 2);\n"
         "end;\nbegin\n WriteLn(H(10));\nend.",
         "27.5\n|"},
        {"function V(n: Integer): Variant;\nbegin\n Result := [n, n * n];\nend;\n"
         "var a: Variant; i, t: Integer;\nbegin\n t := 0;\n for i := 1 to 4 do\n begin\n  a := V(i);\n  t := t + a[1];\n end;\n"
         " WriteLn(t);\nend.",
         "30\n|"},
        // Try blocks around calls: nested tries in a recursion, with calls after them
        {"var fins: Integer;\nfunction F(n: Integer): Integer;\nbegin\n try\n  try\n   if n = 0 then Result := 1 div n;\n"
         "   Result := F(n - 1) + 1;\n  finally\n   fins := fins + 1;\n  end;\n except\n  Result := -100;\n end;\n"
         " if n mod 2 = 0 then Result := Result + F(n div 4) * 1000;\nend;\n"
         "begin\n fins := 0;\n WriteLn(F(6));\n WriteLn(fins);\nend.",
         "-200097\n3991\n|"},
        // errors raised out of deep calls inside a try, and past one that only finalizes
        {"var c, i: Integer;\nfunction Deep(n, stop: Integer): Integer;\nbegin\n if n = stop then Result := n div (n - stop);\n"
         " if n = 0 then Result := 0 else Result := Deep(n - 1, stop) + 1;\nend;\n"
         "procedure P(stop: Integer);\nbegin\n try\n  c := c + Deep(30, stop);\n except\n  WriteLn(stop);\n"
         " end;\n c := c + Deep(20, -1);\nend;\n"
         "begin\n c := 0;\n for i := 0 to 3 do P(i * 15 - 5);\n try\n  P(5);\n  Deep(3, 2);\n finally\n  WriteLn(c);\n end;\nend.",
         nullptr},
        // Exit inside a try-finally inside a loop, from a recursion
        {"var cnt, s, j: Integer;\nfunction Find(k: Integer): Integer;\nvar i: Integer;\nbegin\n Result := -1;\n"
         " for i := 0 to 10 do\n begin\n  try\n   if i = k then\n   begin\n    Result := i * 2 + Find(k - 1);\n    Exit;\n"
         "   end;\n  finally\n   cnt := cnt + 1;\n   Result := Result + i;\n  end;\n end;\nend;\n"
         "begin\n cnt := 0; s := 0;\n for j := 0 to 12 do s := s + Find(j);\n WriteLn(s);\n WriteLn(cnt);\nend.",
         "1362\n429\n|"},
        // a halt inside a try part of a routine called from the main block's loop ends the run there
        {"procedure Stop(n: Integer);\nbegin\n if n > 0 then Stop(n - 1) else\n try\n  WriteLn('in');\n  HaltNow;\n"
         " finally\n  WriteLn('fin');\n end;\n WriteLn('not');\nend;\n"
         "begin\n Stop(3);\n WriteLn('after');\nend.",
         nullptr},
        // the nesting bound lowered by a routine called inside a try part: the recursion after the block meets it
        {"function R(n: Integer): Integer;\nbegin\n if n = 0 then Result := 0 else Result := R(n - 1) + 1;\nend;\n"
         "procedure Bound(n: Integer);\nbegin\n Nesting(n);\nend;\n"
         "begin\n WriteLn(R(300));\n try\n  Bound(40);\n finally\n end;\n WriteLn(R(100));\nend.",
         nullptr},
        {"function D(n: Integer): Integer;\nbegin\n Result := 10 div n;\nend;\n"
         "function E(n: Integer): Integer;\nbegin\n Result := D(n) + 1;\nend;\nbegin\n WriteLn(E(5));\n WriteLn(E(0));\nend.",
         nullptr},
    };
    for (const auto& c : cases) {
        const QString nested = pascalOutcome(c.program, true, true);
        ASSERT_FALSE(HasFailure()) << c.program;
        EXPECT_EQ(pascalOutcome(c.program, false, true), nested) << c.program;
        if (c.printed)
            EXPECT_EQ(pascalOutcome(c.program, false), QString::fromLatin1(c.printed)) << c.program;
    }
}

// At the top of the value stack the plain records' pushes overflow: the
// fused runs raise the same error there, and run one slot lower.
TEST_F(FusedRuns, AtTheStackLimitRunsRaiseThePlainOverflow)
{
    const char* const runs[] = {
        "pushvar 0\n pushint 2\n operadd\n storevar 0",                         // two pushes, a store
        "pushvar 0\n pushint 2\n operless\n jumpiffalse out\n out:",           // two pushes, a jump
        "pushconst true\n pushint 2\n opermul\n storevar 0",                   // one push onto the stack
    };
    for (const char* run : runs)
        for (int locals : {TatVirtualMachine::StackSize - 3, TatVirtualMachine::StackSize - 2,
                           TatVirtualMachine::StackSize - 1}) {
            QStringList names;
            for (int i = 0; i < locals; ++i)
                names << QStringLiteral("v%1").arg(i);
            const QString text = functionProgram(
                QStringLiteral("storevarinteger 0 5\n%1\npushint 1\narrayof 1").arg(QString::fromLatin1(run)), QString(),
                names.join(u','));
            const QString fused = runF(text, Mode::Fused, 1);
            EXPECT_EQ(fused, runF(text, Mode::Hooked, 1)) << run << ' ' << locals;
            EXPECT_EQ(fused.contains(QLatin1String("Script stack overflow")), locals == TatVirtualMachine::StackSize - 1)
                << run << ' ' << locals << ' ' << qPrintable(fused);
        }
}

// Statement runs hold up to three values above the stack top in the plain
// records: near the top they raise the plain overflow where those do.
TEST_F(FusedRuns, AtTheStackLimitStatementRunsRaiseThePlainOverflow)
{
    const char* const statements[] = {
        "pushvar 0\n pushdouble 2\n opermul\n pushdouble 1\n pushvar 0\n operslash\n operadd\n storevar 0",
        "pushvar 0\n pushdouble 2\n opermul\n pushdouble 1\n opersub\n storevar 0",
    };
    for (const char* statement : statements) {
        int overflows = 0;
        for (int locals = TatVirtualMachine::StackSize - 5; locals < TatVirtualMachine::StackSize; ++locals) {
            QStringList names;
            for (int i = 0; i < locals; ++i)
                names << QStringLiteral("v%1").arg(i);
            const QString text = functionProgram(
                QStringLiteral("pushdouble 5\nstorevar 0\n%1\npushvar 0\narrayof 1").arg(QString::fromLatin1(statement)),
                QString(), names.join(u','));
            const QString fused = runF(text, Mode::Fused, 1);
            EXPECT_EQ(fused, runF(text, Mode::Hooked, 1)) << statement << ' ' << locals;
            overflows += fused.contains(QLatin1String("Script stack overflow"));
        }
        EXPECT_GT(overflows, 0) << statement;
        EXPECT_LT(overflows, 5) << statement;
    }
}

// A for loop whose body is one in-place Int64 update x := x op y runs its
// turns from the step: the sum, the counter's final value, and the error
// and its position where the step or the update overflows are those of
// the records run one by one (to and downto, locals and globals, y the
// counter, a constant or another variable, and the shapes it leaves to the
// step's own handler).
TEST_F(FusedRuns, ForLoopsOfOneInPlaceUpdateGiveThePlainRecordsResults)
{
    const char* const programs[] = {
        "var s, i: Integer;\nbegin\n s := 0;\n for i := 1 to 1000 do s := s + i;\n WriteLn(s); WriteLn(i);\nend.",
        "function F(n: Integer): Integer;\nvar i, t: Integer;\nbegin\n t := 7;\n for i := n downto 1 do t := t - i;\n"
        " WriteLn(i);\n Result := t;\nend;\nbegin\n WriteLn(F(300));\nend.",
        "var s, i, k: Integer;\nbegin\n s := 1; k := 3;\n for i := 1 to 20 do s := s * k;\n WriteLn(s); WriteLn(i);\n"
        " for i := 10 downto 1 do s := s + 5;\n WriteLn(s); WriteLn(i);\nend.",
        "function F: Integer;\nvar i: Integer;\nbegin\n Result := 0;\n for i := 5 to 4 do Result := Result + i;\n"
        " WriteLn(i);\nend;\nbegin\n WriteLn(F);\nend.",
        // the update leaves Int64 on the way
        "var s, i: Integer;\nbegin\n s := 9223372036854775807 - 300;\n for i := 1 to 100 do s := s + i;\n"
        " WriteLn(s);\nend.",
        "function F: Integer;\nvar i, t: Integer;\nbegin\n t := -9223372036854775807 + 50;\n"
        " for i := 20 downto 1 do t := t - i;\n Result := t;\nend;\nbegin\n WriteLn(F);\nend.",
        "var s, i: Integer;\nbegin\n s := 3;\n for i := 1 to 100 do s := s * i;\n WriteLn(s);\nend.",
        "var s, i: Integer;\nbegin\n s := 3;\n for i := 1 to 300 do s := s * i;\n WriteLn(s);\nend.",
        // the counter at the Int64 and Integer edges
        "var s, i: Integer;\nbegin\n s := 0;\n for i := 9223372036854775807 - 5 to 9223372036854775807 - 1 do s := s + i;\n"
        " WriteLn(s); WriteLn(i);\nend.",
        "var s, i: Integer;\nbegin\n s := 0;\n for i := 2147483640 to 2147483647 do s := s + i;\n WriteLn(s); WriteLn(i);\n"
        " for i := -2147483640 downto -2147483648 do s := s - i;\n WriteLn(s); WriteLn(i);\nend.",
        // x the stop, x the other operand, the counter updated
        "var n, i: Integer;\nbegin\n n := 10;\n for i := 1 to n do n := n + i;\n WriteLn(n); WriteLn(i);\nend.",
        "var s, i: Integer;\nbegin\n s := 1;\n for i := 1 to 30 do s := s + s;\n WriteLn(s); WriteLn(i);\nend.",
        "var s, i: Integer;\nbegin\n s := 0;\n for i := 1 to 10 do i := i + 1;\n WriteLn(i);\nend.",
        // Double values are the step's own handler's
        "var s: Double; i: Integer;\nbegin\n s := 0.5;\n for i := 1 to 10 do s := s + i;\n WriteLn(s); WriteLn(i);\nend.",
    };
    auto outcomeOf = [](const char* program, bool hooked) { return pascalOutcome(program, hooked, true); };
    for (const char* program : programs) {
        const int failed = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const QString plain = outcomeOf(program, true);
        // (the hooked run halts a loop that never ends, failing the test)
        ASSERT_EQ(::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(), failed)
            << program;
        EXPECT_EQ(outcomeOf(program, false), plain) << program;
    }
    // An update past Int64 goes on in Double, as the plain add does.
    EXPECT_EQ(outcomeOf(programs[0], false), QStringLiteral("500500\n1001\n|@0,0"));
    EXPECT_EQ(outcomeOf(programs[4], false), QStringLiteral("9.22337203685478E18\n|@0,0"));
    // and a Double product past its range raises at the update
    const QString overflow = outcomeOf(programs[7], false);
    EXPECT_TRUE(overflow.contains(QLatin1String("Floating point overflow")) && overflow.endsWith(QLatin1String("@4,32")))
        << qPrintable(overflow);
}

// d := d op y on a Double past its range is "Floating point overflow" at
// the update, never an infinity stored (local and global d, y a constant
// or a variable, in a loop and alone), fused and with every record on its
// own.
TEST_F(FusedRuns, InPlaceDoubleUpdatesPastTheRangeOverflow)
{
    const char* const programs[] = {
        "var d, big: Double;\nbegin\n d := 1e308; big := 10;\n d := d * big;\n WriteLn(d);\nend.",
        "procedure P;\nvar d: Double; i: Integer;\nbegin\n d := 1e300;\n for i := 1 to 10 do d := d * 1e10;\n"
        " WriteLn(d);\nend;\nbegin\n P;\nend.",
        "var d: Double;\nbegin\n d := 1.7e308;\n d := d + 1.7e308;\n WriteLn(d);\nend.",
        "procedure P;\nvar d, e: Double;\nbegin\n d := -1e308; e := 1e-10;\n d := d / e;\n WriteLn(d);\nend;\n"
        "begin\n P;\nend.",
    };
    for (const char* program : programs) {
        const QString plain = pascalOutcome(program, true, true);
        ASSERT_FALSE(HasFailure()) << program;
        EXPECT_TRUE(plain.startsWith(QLatin1String("|")) && plain.contains(QLatin1String("Floating point overflow")))
            << program << ": " << qPrintable(plain);
        EXPECT_EQ(pascalOutcome(program, false, true), plain) << program;
    }
}

// The step runs the loop of such a body itself, and hands it back to the
// records when the body record is patched (a breakpoint there is reached
// on every turn, with the plain results).
TEST_F(FusedRuns, AForLoopOfOneInPlaceUpdateStopsAtABreakpointInItsBody)
{
    for (bool patch : {false, true}) {
        AsmProgram p(kSumLoop);
        p.machine()->InitializeGlobals();   // binds the list
        TSimplifiedCode* body = nullptr;
        TSimplifiedCode* step = nullptr;
        for (TSimplifiedCode* r = p.script->FirstInstruction(); r; r = r->Next) {
            if (r->OpCode == inPushVar && r->vInteger == 2 && r->Next && r->Next->Next
                && r->Next->Next->OpCode == inOperAdd)
                body = r;
            if (r->OpCode == inPushInteger && r->Next && r->Next->OpCode == inPushVar)
                step = r;
        }
        ASSERT_TRUE(body && step);
        const TFusedExpr& f = *static_cast<const TFusedExpr*>(step->Binding());
        ASSERT_TRUE(f.loopOf() && f.loopOf()->stepHandler);
        EXPECT_NE(step->Compute, f.loopOf()->stepHandler);
        EXPECT_EQ(body->Compute, f.loopOf()->bodyHandler);
        Variant v;
        {
            std::optional<BreakpointPatch> breakpoint;
            if (patch)
                breakpoint.emplace(*p.machine(), *body);
            gBreakpointHits = 0;
            v = p.run(QStringLiteral("F"));
        }
        int32_t i = 0;
        EXPECT_EQ(v.element(&i, 1).toInt64(), 55) << patch;
        i = 1;
        EXPECT_EQ(v.element(&i, 1).toInt64(), 11) << patch;
        EXPECT_EQ(gBreakpointHits, patch ? 10 : 0);
    }
}

namespace {

// Runs routine F like runF, each value with its type code ("7:3").
QString runTyped(const QString& text, Mode mode, int count)
{
    AsmProgram p(withPositions(text));
    p.machine()->SetCallExecHookEvent(mode == Mode::Hooked);
    QString result;
    const QString error = errorText([&] {
        const Variant v = p.run(QStringLiteral("F"));
        for (int32_t i = 0; i < count; ++i) {
            const Variant e = v.element(&i, 1);
            result += VariantToDisplayText(e) + u':' + QString::number(e.vt()) + u' ';
        }
    });
    return result + u'|' + error;
}

// Whether a for loop of the script runs its body as register operations.
bool hasRegisterLoop(const TatScript* script)
{
    for (const TSimplifiedCode* r = script->FirstInstruction(); r; r = r->Next)
        if (r->Compute == &TatMachineHandlers::hForLoop)
            return true;
    return false;
}

} // namespace

// A for loop whose body is integer work runs it as register operations:
// every operator on every value the records meet (Integer, Int64 at both
// ends, Boolean, Double, string, Null) and operand (the counter, a
// variable, constants 5, 0 and -1), gives the values and types of the
// plain records, and their error where they raise one; where an operation
// does not take its values (overflow, division by zero, a Boolean in
// arithmetic, another type), the plain records go on from its statement.
TEST_F(FusedRuns, IntegerForLoopBodiesGiveThePlainRecordsValuesAndTypes)
{
    const char* const starts[] = {
        "pushint 7",
        "pushint -3",
        "pushint 2147483647\n pushint 0\n operor",
        "pushint 9223372036854775807",
        "pushint 0\n pushint 9223372036854775807\n opersub\n pushint 1\n opersub",
        "pushconst true",
        "pushdouble 2.5",
        "pushstring '12'",
        "pushconst null",
    };
    const char* const operands[] = {"pushvar 0", "pushvar 3", "pushint 5", "pushint 0", "pushint -1"};
    // t: an Integer, a Boolean, an Int64 (only where t is the operand)
    const char* const others[] = {"pushint 9\n pushint 0\n operor", "pushconst true", "pushint -4294967296"};
    int registerLoops = 0, programs = 0;
    for (const char* start : starts)
        for (const char* operand : operands)
            for (const char* other : others)
                for (const char* op : kOperators) {
                    if (other != others[0] && QLatin1String(operand) != QLatin1String("pushvar 3"))
                        continue;
                    if (QLatin1String(op) == QLatin1String("operslash"))
                        continue;
                    // s := s op y; u := (not s) xor 3 over 40 turns.
                    const QString text = QStringLiteral(R"(
.globals
jump main
.routine F function locals=i,stop,s,t,u
storevarinteger 1 40
%1
storevar 2
%4
storevar 3
pushint 0
storevar 4
pushint 1
loop:
storevar 0
pushvar 0
pushvar 1
operle
jumpiffalse done
pushvar 2
%2
%3
storevar 2
pushvar 2
opernot
pushint 3
operxor
storevar 4
pushint 1
pushvar 0
operadd
jump loop
done:
pushvar 2
pushvar 4
pushvar 0
arrayof 3
ret
main:
.routine ___MAIN___
ret
)")
                                             .arg(QLatin1String(start), QLatin1String(operand), QLatin1String(op), QLatin1String(other));
                    const std::string what = std::string(start) + " / " + operand + " / " + other + " / " + op;
                    const QString plain = runTyped(text, Mode::Hooked, 3);
                    EXPECT_EQ(runTyped(text, Mode::Fused, 3), plain) << what;
                    AsmProgram p(text);
                    p.machine()->InitializeGlobals();   // binds the list
                    registerLoops += hasRegisterLoop(p.script);
                    ++programs;
                }
    // (every body above is integer work)
    EXPECT_EQ(registerLoops, programs);
}

// Pascal for loops of integer work as the front end compiles them (several
// statements, conditions with and/or, else, break and continue, nested
// loops, globals, locals and Booleans), and the values they leave to the
// step's own handler (a Double, a string, a var parameter): the output, the
// error and its position are those of the records run one by one.
namespace {
// The program's outcome (output, error and, with position, its place) on
// the plain records, run first and capped so that a loop that never ends
// fails there at once, then unhooked: the same, and the output given
// unless it is "". False when the capped run failed: the caller stops
// before running the program unhooked again.
bool sameOutcome(const char* program, const char* output, bool position)
{
    auto parts = [] { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); };
    const int failed = parts();
    const QString plain = pascalOutcome(program, true, position);
    // (the hooked run halts a loop that never ends, failing the test)
    EXPECT_EQ(parts(), failed) << program;
    if (parts() != failed)
        return false;
    EXPECT_EQ(pascalOutcome(program, false, position), plain) << program;
    if (*output) {
        EXPECT_EQ(plain, QString::fromLatin1(output)) << program;
    }
    return true;
}
} // namespace

TEST_F(FusedRuns, PascalForLoopsOfIntegerWorkGiveThePlainRecordsResults)
{
    const struct {
        const char* program;
        bool registers;   // the loop's body runs as register operations
        const char* output;   // "": compared with the plain records only
    } cases[] = {
        {"var s, i: Integer;\nbegin\n s := 0;\n for i := 1 to 1000 do s := s + i mod 7;\n WriteLn(s); WriteLn(i);\nend.",
         true, "3003\n1001\n|@0,0"},
        {"var i, s, c: Integer;\nbegin\n s := 0; c := 0;\n for i := 1 to 3000 do\n begin\n  s := s + i mod 7;\n"
         "  if i div 3 mod 5 = 2 then c := c + 1;\n  if (i mod 11 > 5) and (s mod 13 < 4) then c := c - 1;\n end;\n"
         " WriteLn(s); WriteLn(c);\nend.",
         true, ""},
        {"function F(n: Integer): Integer;\nvar i, t, u, c: Integer;\nbegin\n t := 1; u := 5; c := 0;\n"
         " for i := n downto 1 do\n begin\n  t := t xor (i * 3);\n  u := (u shl 3) shr 1 + i div 7;\n"
         "  if (i and 1 = 0) or (t > u) then c := c + 1 else c := c - 2;\n end;\n WriteLn(t); WriteLn(u); WriteLn(i);\n"
         " Result := c;\nend;\nbegin\n WriteLn(F(500));\nend.",
         true, ""},
        {"var s, i: Integer;\nbegin\n s := 0;\n for i := 1 to 100 do\n begin\n  if i mod 10 = 0 then continue;\n"
         "  s := s + i;\n  if s > 1000 then break;\n end;\n WriteLn(s); WriteLn(i);\nend.",
         true, "1028\n47\n|@0,0"},
        {"var s, i: Integer;\nbegin\n s := 0;\n for i := 1 to 10 do s := s + 100 div (i - 5);\n WriteLn(s);\nend.",
         true, ""},
        {"var s, i: Integer;\nbegin\n s := 0;\n for i := 1 to 10 do\n begin\n  s := s + 1;\n  s := s + i mod (i - 3);\n"
         " end;\n WriteLn(s);\nend.",
         true, ""},
        // an Int64 sum past its range goes on in Double, a 32-bit one in Int64
        {"var s, c, i: Integer;\nbegin\n s := 9223372036854775807 - 50; c := 0;\n for i := 1 to 20 do\n begin\n"
         "  s := s + i;\n  c := c + i mod 3;\n end;\n WriteLn(s); WriteLn(c);\nend.",
         true, ""},
        {"var s, i: Integer;\nbegin\n s := 2147483000;\n for i := 1 to 100 do\n begin\n  s := s + i * 1000;\n"
         "  s := s - 1;\n end;\n WriteLn(s);\nend.",
         true, "2152532900\n|@0,0"},
        // the step past Int64: the plain records go on with a Double counter
        {"var s, c, i: Integer;\nbegin\n s := 0; c := 0;\n for i := 9223372036854775807 - 3 to 9223372036854775807 do\n"
         " begin\n  s := s + i mod 5;\n  if i > 9223372036854775805 then c := c + 1;\n  if c = 3 then break;\n end;\n"
         " WriteLn(s); WriteLn(c); WriteLn(i);\nend.",
         true, ""},
        {"var s, i, j: Integer;\nbegin\n s := 0;\n for j := 1 to 30 do\n  for i := 1 to j do s := s + (i xor j);\n"
         " WriteLn(s); WriteLn(i); WriteLn(j);\nend.",
         true, ""},
        {"var b: Boolean; c, i: Integer;\nbegin\n b := False; c := 0;\n for i := 1 to 10 do\n begin\n"
         "  b := (i mod 3 = 0) or b;\n  if b then c := c + 1;\n  if not b then c := c + 10;\n end;\n WriteLn(c);\nend.",
         true, "28\n|@0,0"},
        {"var x: Double; c, i: Integer;\nbegin\n x := 0.5; c := 0;\n for i := 1 to 10 do\n begin\n"
         "  x := x + i mod 3;\n  c := c + 1;\n end;\n WriteLn(x); WriteLn(c);\nend.",
         true, "10.5\n10\n|@0,0"},
        {"var s: string; c, i: Integer;\nbegin\n s := '5'; c := 0;\n for i := 1 to 3 do\n begin\n  s := s + i;\n"
         "  c := c + 1;\n end;\n WriteLn(s); WriteLn(c);\nend.",
         true, "11\n3\n|@0,0"},
        // a var parameter read and written through its reference; two of
        // them referring to one variable (the registers refuse that turn)
        {"procedure P(var a: Integer);\nvar i: Integer;\nbegin\n for i := 1 to 10 do\n begin\n  a := a + i mod 3;\n"
         "  a := a * 2;\n end;\nend;\nvar x: Integer;\nbegin\n x := 1;\n P(x);\n WriteLn(x);\nend.",
         true, "3362\n|@0,0"},
        {"procedure P(var a, b: Integer);\nvar i: Integer;\nbegin\n for i := 1 to 10 do\n begin\n  a := a + i;\n"
         "  b := b * 2 - a;\n end;\nend;\nvar x, y: Integer;\nbegin\n x := 1; y := 1;\n P(x, x);\n P(x, y);\n"
         " WriteLn(x); WriteLn(y);\nend.",
         true, ""},
        // and, or, xor on Integers are bitwise: both operands count, whatever the left one is
        {"var s, i: Integer;\nbegin\n s := 0;\n for i := 1 to 8 do s := s + ((i and 4) or 1);\n WriteLn(s);\nend.",
         true, "24\n|@0,0"},
        {"var s, i: Integer;\nbegin\n s := 0;\n for i := 1 to 8 do s := s + ((i or 0) and 6);\n WriteLn(s);\nend.",
         true, "24\n|@0,0"},
        {"var s, i, z: Integer;\nbegin\n s := 0; z := 0;\n for i := 1 to 8 do\n begin\n  z := i and 1;\n"
         "  s := s + (z or (i * 2)) + (z and (i - 1));\n end;\n WriteLn(s);\nend.",
         true, "76\n|@0,0"},
        // the smallest Int64 by -1 overflows: the plain records give the result (no trap)
        {"var s, d, m, i: Integer;\nbegin\n s := -9223372036854775807 - 1; m := 0; d := -1;\n for i := 1 to 2 do\n"
         " begin\n  m := s mod d;\n  d := s div d;\n end;\n WriteLn(d); WriteLn(m);\nend.",
         true, ""},
        {"var s, m, i: Integer;\nbegin\n s := -9223372036854775807 - 1; m := 0;\n for i := 1 to 2 do\n"
         " begin\n  m := m + s mod -1;\n  m := m + s div -1;\n end;\n WriteLn(m);\nend.",
         true, ""},
        // ... also in a later turn, after turns the registers ran
        {"var s, d, m, i: Integer;\nbegin\n s := -9223372036854775807 - 1; d := 3; m := 0;\n for i := 1 to 3 do\n"
         " begin\n  m := s div d;\n  d := d - 2;\n end;\n WriteLn(m);\nend.",
         true, "|RUNTIME ERROR\r\nInteger overflow when evaluating instruction OperDiv ($0,$0,$0,$0,'').\r\n"
               "Stack content is: [3,-9223372036854775808,-1,-9223372036854775808].\r\nSource position: 6,14\r\n"
               "Position: 6, 14@6,14"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sameOutcome(c.program, c.output, true));
        PascalHost h;
        h.compile(QString::fromLatin1(c.program));
        errorText([&] { h.scripter.Execute(); });
        EXPECT_EQ(hasRegisterLoop(h.script()), c.registers) << c.program;
    }
}

namespace {
// The records where a for loop's program is entered besides its step (a
// body that calls, see TLoopProgram::entries).
int loopEntries(const TatScript* script)
{
    int n = 0;
    for (const TSimplifiedCode* r = script->FirstInstruction(); r; r = r->Next)
        n += r->Compute == &TatMachineHandlers::hLoopEntry;
    return n;
}
} // namespace

// For loops whose bodies call a script routine or a host routine: the
// plain records run each statement that calls, the loop's program the
// others, entered again after the call and where a jump from it lands.
// Backtracking searches (tries set and cleared around a recursive call),
// results of calls in conditions and sums, Exit, Break and Continue beside
// calls, callees that change the loop's variables (a var parameter, a
// global it reads, the array it reads, a variable's kind), errors raised
// by a callee or by a statement after a call, loops from Integer bounds
// and downward: the output, the error and its position are those of the
// records run one by one.
TEST_F(FusedRuns, PascalForLoopsThatCallGiveThePlainRecordsResults)
{
    const struct {
        const char* program;
        int entries;          // records the loops' programs are entered at, besides the steps
        const char* output;   // "": compared with the plain records only
    } cases[] = {
        // N-queens: the tries that fail run in the registers, a call per success
        {"var cols, d1, d2: Variant; n, count: Integer;\nprocedure Place(row: Integer);\nvar c: Integer;\nbegin\n"
         " if row = n then begin count := count + 1; Exit; end;\n for c := 0 to n - 1 do\n"
         "  if not cols[c] and not d1[row + c] and not d2[row - c + n - 1] then\n  begin\n"
         "   cols[c] := True; d1[row + c] := True; d2[row - c + n - 1] := True;\n   Place(row + 1);\n"
         "   cols[c] := False; d1[row + c] := False; d2[row - c + n - 1] := False;\n  end;\nend;\n"
         "var i: Integer;\nbegin\n n := 6; count := 0;\n cols := Typed(n, 12);\n"
         " d1 := Typed(2 * n, 12); d2 := Typed(2 * n, 12);\n"
         " for i := 0 to 2 * n do begin d1[i] := False; d2[i] := False; if i <= n then cols[i] := False; end;\n"
         " Place(0);\n WriteLn(count);\nend.",
         2, "4\n|@0,0"},
        // a function's result summed, and one that ends the search (Exit inside the loop)
        {"var a: array[10] of Integer; calls: Integer;\nfunction Count(k, m: Integer): Integer;\nvar i: Integer;\n"
         "begin\n calls := calls + 1;\n Result := 0;\n if k = 0 then begin Result := 1; Exit; end;\n"
         " for i := m to 5 do\n  if a[i] = 0 then\n  begin\n   a[i] := k;\n   Result := Result + Count(k - 1, i + 1) * 2;\n"
         "   a[i] := 0;\n  end;\nend;\nfunction Find(k: Integer): Boolean;\nvar i: Integer;\nbegin\n"
         " Result := False;\n if k = 0 then begin Result := a[2] + a[3] = 3; Exit; end;\n for i := 0 to 4 do\n"
         "  if a[i] = 0 then\n  begin\n   a[i] := k;\n   if Find(k - 1) then\n   begin\n    Result := True;\n    Exit;\n"
         "   end;\n   a[i] := 0;\n  end;\nend;\nvar i: Integer;\nbegin\n for i := 0 to 9 do a[i] := 0;\n calls := 0;\n"
         " WriteLn(Count(3, 0)); WriteLn(calls);\n WriteLn(Find(2)); for i := 0 to 4 do WriteLn(a[i]);\nend.",
         4, ""},
        // Break and Continue beside a call; a host routine's call (WriteLn)
        {"var s: Integer;\nprocedure Add(x: Integer);\nbegin\n s := s + x;\nend;\nvar i: Integer;\nbegin\n s := 0;\n"
         " for i := 1 to 40 do\n begin\n  if i mod 3 = 0 then Continue;\n  if i mod 7 = 0 then Add(i);\n"
         "  if s > 60 then Break;\n  if i mod 11 = 0 then WriteLn(i * 100);\n end;\n"
         " WriteLn(s); WriteLn(i);\nend.",
         -1, "1100\n2200\n84\n35\n|@0,0"},
        // the callee changes what the loop reads: a var parameter, a global, the array and its variable
        {"var g, limit: Integer; a: Variant;\nprocedure Bump(var x: Integer);\nbegin\n x := x * 2 + g;\n g := g + 1;\n"
         " if x > 50 then limit := 3;\n if g = 4 then a := Typed(20, 12);\n a[g] := x;\nend;\n"
         "var i, s: Integer;\nbegin\n g := 0; limit := 100; s := 1;\n a := Typed(20, 12);\n"
         " for i := 0 to 20 do a[i] := i;\n for i := 1 to 20 do\n begin\n  if a[i] > limit then Continue;\n"
         "  s := s + a[i];\n  if i mod 2 = 0 then Bump(s);\n  s := s + g;\n end;\n WriteLn(s); WriteLn(g); WriteLn(limit);\nend.",
         -1, ""},
        // the callee gives the loop's variables other kinds (a Double, a string) and back
        {"var x: Variant;\nprocedure Other(k: Integer);\nbegin\n if k = 3 then x := 2.5;\n if k = 9 then x := '7';\n"
         " if k = 12 then x := 4;\nend;\nvar i, c: Integer;\nbegin\n x := 1; c := 0;\n for i := 1 to 12 do\n begin\n"
         "  c := c + 1;\n  if c mod 2 = 0 then x := x + 1;\n  if c mod 3 = 0 then Other(i);\n end;\n WriteLn(x); WriteLn(c);\nend.",
         -1, ""},
        // loops from Integer bounds (parameters), upward and downward
        {"var t: array[40] of Boolean; hits: Integer;\nprocedure Mark(k: Integer);\nbegin\n t[k] := True; hits := hits + k;\n"
         "end;\nprocedure Run(a, b: Integer);\nvar i: Integer;\nbegin\n for i := b downto a do\n"
         "  if not t[i] and (i mod 3 <> 1) then Mark(i);\n for i := a to b do\n  if t[i] then t[i] := False else Mark(i);\n"
         "end;\nvar i: Integer;\nbegin\n for i := 0 to 39 do t[i] := False;\n hits := 0;\n Run(2, 30); Run(5, 9);\n"
         " WriteLn(hits);\nend.",
         -1, ""},
        // an error raised by the callee, and by a statement after the call, caught around the loop
        {"var s: Integer;\nfunction Div2(k: Integer): Integer;\nbegin\n Result := 100 div (k - 7);\nend;\n"
         "var i, d: Integer;\nbegin\n s := 0;\n try\n  for i := 1 to 10 do\n  begin\n   if i mod 2 = 1 then s := s + Div2(i);\n"
         "   s := s + 1;\n  end;\n except\n  WriteLn(i);\n end;\n d := 5;\n"
         " for i := 1 to 10 do\n begin\n  if i > 3 then s := s + Div2(i + 10);\n  s := s + 100 div (d - i);\n end;\n WriteLn(s);\nend.",
         -1, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sameOutcome(c.program, c.output, true));
        PascalHost h;
        GridMaker grid;
        defineGridMakers(h, grid);
        h.compile(QString::fromLatin1(c.program));
        errorText([&] { h.scripter.Execute(); });
        if (c.entries >= 0) {
            EXPECT_EQ(loopEntries(h.script()), c.entries) << c.program;
        } else {
            EXPECT_GT(loopEntries(h.script()), 0) << c.program;
        }
    }
}


namespace {
struct KnownOutput {
    const char* program;
    const char* output;
};

// Each program writes its output on the plain records and the same unhooked.
void expectOutputs(std::span<const KnownOutput> cases)
{
    for (const KnownOutput& c : cases)
        ASSERT_TRUE(sameOutcome(c.program, c.output, false));
}
} // namespace

// A for loop whose stop value is an end of Int64 ends after its last turn:
// the counter cannot step past it, and keeps its last value.
TEST_F(FusedRuns, ForLoopsToTheEndsOfInt64EndAfterTheirLastTurn)
{
    const KnownOutput cases[] = {
        // one in-place update, a register program, a body of other values
        {"var c, i: Integer;\nbegin\n c := 0;\n for i := 9223372036854775807 - 2 to 9223372036854775807 do c := c + 1;\n"
         " WriteLn(c); WriteLn(i);\nend.",
         "3\n9223372036854775807\n|"},
        {"var c, i: Integer;\nbegin\n c := 0;\n for i := -9223372036854775807 + 1 downto -9223372036854775807 - 1 do"
         " c := c + 1;\n WriteLn(c); WriteLn(i);\nend.",
         "3\n-9223372036854775808\n|"},
        {"var c, s, i: Integer;\nbegin\n c := 0; s := 0;\n for i := 9223372036854775807 - 3 to 9223372036854775807 do\n"
         " begin\n  c := c + 1;\n  s := s xor (i and 7);\n end;\n WriteLn(c); WriteLn(s);\nend.",
         "4\n0\n|"},
        {"var t: string; i: Integer;\nbegin\n t := '';\n for i := -9223372036854775807 + 2 downto -9223372036854775807 - 1 do"
         " t := t + 'x';\n WriteLn(t);\nend.",
         "xxxx\n|"},
        {"var c, i: Integer;\nbegin\n c := 0;\n for i := 9223372036854775807 - 3 to 9223372036854775807 step 2 do"
         " c := c + 1;\n WriteLn(c); WriteLn(i);\nend.",
         "2\n9223372036854775806\n|"},
        // steps near the ends: only the turns whose values lie between the bounds
        {"var c, i: Integer;\nbegin\n c := 0;\n for i := 1 to 2 step 9223372036854775807 do c := c + 1;\n"
         " WriteLn(c); WriteLn(i);\nend.",
         "1\n1\n|"},
        {"var c, i: Integer;\nbegin\n c := 0;\n for i := 9223372036854775807 to 0 step -9223372036854775807 do"
         " c := c + 1;\n WriteLn(c); WriteLn(i);\nend.",
         "2\n-9223372036854775807\n|"},
        // bounds given as texts step and compare as the numbers they hold
        {"var c, i: Integer;\nbegin\n c := 0;\n for i := '9223372036854775805' to '9223372036854775806' do"
         " c := c + 1;\n WriteLn(c); WriteLn(i);\nend.",
         "2\n9223372036854775807\n|"},
        {"var c, i: Integer;\nbegin\n c := 0;\n for i := '9' to '10' do c := c + i;\n WriteLn(c);\nend.", "19\n|"},
        // a loop inside a routine, run again after it ended at the stop
        {"function F: Integer;\nvar c, i: Integer;\nbegin\n c := 0;\n for i := 9223372036854775806 to 9223372036854775807 do\n"
         "  c := c + i mod 3;\n Result := c;\nend;\nbegin\n WriteLn(F + F);\nend.",
         "2\n|"},
    };
    expectOutputs(cases);
}

// Values at the edges of their kinds through the general handlers: the
// negated smallest Integer of a call result or an expression, the last
// character of a string written by its index.
TEST_F(FusedRuns, EdgeValuesGiveTheirResultsThroughTheGeneralHandlers)
{
    const KnownOutput cases[] = {
        {"function F: Integer;\nbegin\n Result := -2147483647 - 1;\nend;\nbegin\n WriteLn(-F);\nend.", "2147483648\n|"},
        {"var x: Integer;\nbegin\n x := -2147483647;\n WriteLn(-(x - 1));\n WriteLn(-(x - 1) - 1);\nend.",
         "2147483648\n2147483647\n|"},
        {"function F: Integer;\nbegin\n Result := -9223372036854775807 - 1;\nend;\nbegin\n WriteLn(-F);\nend.",
         "9.22337203685478E18\n|"},
        {"var s: string; n: Integer;\nbegin\n s := 'abc'; n := 3;\n s[n] := 'Z';\n WriteLn(s);\n s[3] := 'Y';\n"
         " WriteLn(s);\nend.",
         "abZ\nabY\n|"},
        {"var s: string; i: Integer;\nbegin\n s := 'abcd';\n for i := 1 to 4 do s[i] := 'x';\n WriteLn(s);\nend.",
         "xxxx\n|"},
        {"var s: string;\nbegin\n s := 'x';\n s[1] := 'z';\n WriteLn(s);\nend.", "z\n|"},
    };
    expectOutputs(cases);
}

// The nesting limit lets exactly its number of levels run and refuses one more.
TEST_F(FusedRuns, TheNestingLimitRunsItsLevelsAndRefusesOneMore)
{
    const char* program = "function R(n: Integer): Integer;\nbegin\n if n <= 1 then Result := 1"
                          " else Result := R(n - 1) + 1;\nend;\nbegin\nend.";
    for (int limit : {10, 50, 300}) {
        PascalHost h;
        h.compile(QString::fromLatin1(program));
        h.scripter.SetMaxNestingDepth(limit);
        Variant result;
        const QString ok = errorText([&] { result = h.scripter.ExecuteSubroutine(QStringLiteral("R"), Variant(int32_t(limit))); });
        EXPECT_TRUE(ok.isEmpty()) << limit << ": " << ok.toStdString();
        EXPECT_EQ(result.toInt64(), limit);
        const QString refused =
            errorText([&] { h.scripter.ExecuteSubroutine(QStringLiteral("R"), Variant(int32_t(limit + 1))); });
        EXPECT_TRUE(refused.contains(QStringLiteral("more than %1 levels").arg(limit))) << refused.toStdString();
    }
}

namespace {
// Arm(x): turns on an exec hook that halts the run after 100,000 records
// (when armed is set), as a Stop arriving while the script runs.
struct HaltingHook {
    bool armed = false;
    int64_t records = 0;
    void install(TatVirtualMachine& m)
    {
        m.SetCallExecHookEvent(true);
        m.OnExecHook = [this](TatVirtualMachine* machine) {
            if (++records > 100'000)
                machine->Halt();
        };
    }
    void arm(TatVirtualMachine& m)
    {
        if (armed)
            install(m);
    }
};
} // namespace

// A loop of a billion turns stops where the exec hook halts the run (the
// record cap, the IDE's Stop): with the hook set nothing runs in registers,
// also when the hook is set by a routine the script called before the loop.
TEST_F(FusedRuns, ALongIntegerLoopStopsWhenTheRunIsHalted)
{
    const QString program = QStringLiteral(
        "var s, i: Integer;\nbegin\n s := 0;\n Arm(s);\n for i := 1 to 1000000000 do\n begin\n"
        "  s := s + i mod 7;\n  if s mod 5 = 1 then s := s + 1;\n end;\n WriteLn(s);\nend.");
    for (bool fromScript : {false, true}) {
        PascalHost h;
        HaltingHook hook;
        hook.armed = fromScript;
        h.scripter.DefineMethod(QStringLiteral("Arm"), 1, tkNone, nullptr, MachineMethod<&HaltingHook::arm>(&hook));
        h.compile(program);
        if (!fromScript)
            hook.install(*h.script()->VirtualMachine());
        EXPECT_EQ(errorText([&] { h.scripter.Execute(); }), QString()) << fromScript;
        EXPECT_EQ(h.output, QString()) << fromScript;
        EXPECT_EQ(hook.records, 100'001) << fromScript;
        EXPECT_TRUE(hasRegisterLoop(h.script())) << fromScript;
    }
}

namespace {
// The case tests of a script that run as fused runs: the push before an
// inVarTest record has a handler of its own.
int fusedCaseTests(const TatScript* script)
{
    int count = 0;
    const TGenericProc* plain = TatMachineHandlers::table();
    for (const TSimplifiedCode* r = script->FirstInstruction(); r && r->Next; r = r->Next)
        count += r->Next->OpCode == inVarTest && r->Compute != plain[r->OpCode];
    return count;
}
} // namespace

// Case statements as the front end compiles them: Integer labels dense and
// spread, lists, else, negative and Int64 labels, string labels (equal
// lengths, prefixes, the empty string), values of every kind against them
// (Double, string, Boolean, Null, Empty, an array, which raises), labels
// that are variables, case values in locals, globals and expressions,
// break and continue in a case, nested cases. Each test runs as one fused
// run; in a for loop of integer work the body runs in registers (the
// case's value still Empty when the loop begins). Output, error and its
// position are those of the records run one by one.
TEST_F(FusedRuns, CaseStatementsGiveThePlainRecordsResults)
{
    const struct {
        const char* program;
        int fusedTests;
        bool registers;
        const char* output;   // "": compared with the plain records only
    } cases[] = {
        {"var i, s, n, code: Integer;\nbegin\n s := 0; n := 0;\n for i := 1 to 50 do\n begin\n  code := i mod 13;\n"
         "  case code of\n   0: s := s + 1;\n   1, 2: s := s + code;\n   3: n := n + 2;\n   5, 7, 9: s := s - 1;\n"
         "   11: n := n + code;\n  else\n   n := n - 1;\n  end;\n end;\n WriteLn(s); WriteLn(n);\nend.",
         8, true, "3\n33\n|@0,0"},
        {"function F(k: Integer): Integer;\nvar i, t, code: Integer;\nbegin\n t := 0;\n for i := 1 to k do\n begin\n"
         "  code := i * 7 mod 40;\n  case code of\n   0: t := t + 100;\n   -1, 39: t := t - 3;\n   20: t := t xor i;\n"
         "  end;\n  case i mod 3 + 1 of\n   1: t := t + 1;\n   2: t := t + 2;\n  else\n   t := t * 2 mod 1000;\n  end;\n"
         " end;\n Result := t;\nend;\nbegin\n WriteLn(F(200));\nend.",
         6, true, ""},
        {"var i, s: Integer;\nbegin\n s := 0;\n for i := 1 to 100 do\n  case i mod 5 of\n   0: continue;\n"
         "   3: begin if i > 60 then break; end;\n  else\n   s := s + i;\n  end;\n WriteLn(s); WriteLn(i);\nend.",
         2, true, "1197\n63\n|@0,0"},
        {"var i, s: Integer; k: Integer;\nbegin\n s := 0; k := 4;\n for i := 1 to 20 do\n  case i of\n   k: s := s + 1000;\n"
         "   9223372036854775807, -9223372036854775807: s := s - 1;\n   2147483648: s := 0;\n   1, 3, 5:\n"
         "    case i * 2 of\n     2: s := s + 10;\n     6, 10: s := s + 100;\n    end;\n  else\n   s := s + 1;\n  end;\n"
         " WriteLn(s);\nend.",
         10, true, "1226\n|@0,0"},
        {"var names: array[7]; i, s: Integer; r, name: string;\nbegin\n names[0] := 'AB'; names[1] := 'ABC';"
         " names[2] := ''; names[3] := 'BA'; names[4] := 'ab'; names[5] := 'ABCD'; names[6] := 'X'; names[7] := 'AC';\n"
         " r := ''; s := 0;\n for i := 0 to 7 do\n begin\n  name := names[i];\n  case name of\n   'AB': r := r + '1';\n"
         "   'ABC', 'AC': r := r + '2';\n   '': r := r + '3';\n   'BA', 'X': r := r + '4';\n  else\n"
         "   r := r + '-';\n  end;\n  if name = 'ABCD' then s := s + 1;\n  if name <> 'AB' then s := s + 10;\n"
         "  if name < 'B' then s := s + 100;\n end;\n WriteLn(r); WriteLn(s);\nend.",
         6, false, "1234--42\n571\n|@0,0"},
        {"var a: array[9]; i: Integer; r: string;\nbegin\n a[0] := 1; a[1] := 2.0; a[2] := '3'; a[3] := True;"
         " a[4] := Null; a[5] := 9223372036854775807; a[6] := 2.5; a[7] := 'x'; a[8] := 3;\n r := '';\n"
         " for i := 0 to 9 do\n  case a[i] of\n   1: r := r + 'a';\n   2, 3: r := r + 'b';\n   2.5: r := r + 'c';\n"
         "   'x', '3': r := r + 'd';\n   9223372036854775807: r := r + 'e';\n   True: r := r + 'f';\n  else\n"
         "   r := r + '-';\n  end;\n WriteLn(r);\nend.",
         7, false, ""},
        {"var a: array[2]; b: Variant; s: Integer;\nbegin\n s := 0; b := a;\n case 2 of\n  1: s := 1;\n  2: s := 2;\n end;\n"
         " WriteLn(s);\n case b of\n  1: s := 3;\n else\n  s := 4;\n end;\n WriteLn(s);\nend.",
         3, false, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sameOutcome(c.program, c.output, true));
        PascalHost h;
        h.compile(QString::fromLatin1(c.program));
        errorText([&] { h.scripter.Execute(); });
        EXPECT_EQ(fusedCaseTests(h.script()), c.fusedTests) << c.program;
        EXPECT_EQ(hasRegisterLoop(h.script()), c.registers) << c.program;
    }
}

// A value compared with a string constant (the right operand) by every
// comparison, from a local, a global and the stack, with each tail, and as
// a case test: values of every kind, strings equal, of other lengths, of
// the same length and other units, empty; and an operator that takes no
// string constant (its records run as they are).
TEST_F(FusedRuns, ComparisonsWithAStringConstantGiveThePlainRecordsResults)
{
    const char* const values[] = {"pushstring 'abc'", "pushstring 'abd'", "pushstring 'ab'", "pushstring ''",
                                  "pushstring '12'",  "pushint 12",        "pushdouble 12",   "pushconst null",
                                  "pushconst true",   "pushint 0\n pushint 0\n arrayof 2"};
    const char* const constants[] = {"'abc'", "''", "'12'"};
    const char* const operators[] = {"operequal", "operne", "operless", "opergreater", "operle", "operge", "operadd"};
    for (const char* value : values)
        for (const char* constant : constants)
            for (const char* op : operators) {
                const QString text = QStringLiteral(R"(
.globals g0,g1
jump main
.routine F function locals=a,b,c,k
%1
storevar 0
pushvar 0
storeglobalvar 0
storevarinteger 3 0
; a local into a local, a global into a global
pushvar 0
pushstring %2
%3
storevar 1
pushglobalvar 0
pushstring %2
%3
storeglobalvar 1
; jumps: a local, a global, a value on the stack
pushvar 0
pushstring %2
%3
jumpiffalse n1
pushvar 3
pushint 1
operadd
storevar 3
n1:
pushglobalvar 0
pushstring %2
%3
jumpiftrue n2
pushvar 3
pushint 10
operadd
storevar 3
n2:
pushvar 0
pushconst true
swap2
pushstring %2
%3
swap2
drop 1
jumpiffalse n3
pushvar 3
pushint 100
operadd
storevar 3
n3:
; a case test: jump when equal, then when not
pushstring %2
vartest m1 0 1
pushvar 3
pushint 1000
operadd
storevar 3
m1:
pushstring %2
vartest m2 0 0
pushvar 3
pushint 10000
operadd
storevar 3
m2:
pushvar 1
pushglobalvar 1
pushvar 3
arrayof 3
ret
main:
.routine ___MAIN___
ret
)")
                                         .arg(QString::fromLatin1(value), QString::fromLatin1(constant),
                                              QString::fromLatin1(op));
                expectSameEverywhere(text, 3, std::string(value) + " | " + constant + " | " + op);
            }
}

// Elements read only by the comparison after them (pushed as references to
// the elements) and host constants pushed at once: every operator and
// operand position, elements of one and two dimensions, of arrays in
// arrays and of a var parameter, values of other kinds, an index out of
// range, and a comparison whose other side changes the array before the
// comparison runs (the element read first is the value compared). The
// same outcome as with every record on its own.
TEST_F(FusedRuns, ComparedElementsAndHostConstantsGiveThePlainRecordsResults)
{
    const struct {
        const char* program;
        const char* output;
    } cases[] = {
        // a bubble sort: both sides elements, the right one at a computed index
        {"var w: array[7]; i, j, n, swaps: Integer; t: string; done: Boolean;\nbegin\n"
         " w[0] := 'pear'; w[1] := 'Apple'; w[2] := 'fig'; w[3] := 'apple'; w[4] := 'fi'; w[5] := ''; w[6] := 'zz';"
         " w[7] := 'fig';\n n := 7; swaps := 0;\n repeat\n  done := True;\n  for j := 1 to n do\n"
         "   if w[j] < w[j - 1] then\n   begin t := w[j]; w[j] := w[j - 1]; w[j - 1] := t; swaps := swaps + 1;"
         " done := False; end;\n  n := n - 1;\n until done;\n WriteLn(swaps);\n"
         " for i := 0 to 7 do WriteLn(w[i]);\nend.",
         "13\n\nApple\napple\nfi\nfig\nfig\npear\nzz\n|@0,0"},
        // every operator, the element left and right, against an element, a
        // variable and a constant
        {"var a: array[3]; s: string; i, j, c: Integer;\nbegin\n a[0] := 'b'; a[1] := 'a'; a[2] := 'b'; a[3] := 'bb';"
         " s := 'b'; c := 0;\n for i := 0 to 3 do\n  for j := 0 to 3 do\n  begin\n"
         "   if a[i] = a[j] then c := c + 1; if a[i] <> a[j] then c := c + 10; if a[i] < a[j] then c := c + 100;\n"
         "   if a[i] > a[j] then c := c + 1000; if a[i] <= a[j] then c := c + 10000; if a[i] >= a[j] then c := c + 100000;\n"
         "  end;\n for i := 0 to 3 do\n begin\n  if a[i] < s then c := c + 1000000; if s < a[i] then c := c + 10000000;\n"
         "  if a[i] >= 'b' then c := c + 100000000;\n end;\n WriteLn(c);\n WriteLn(a[1] < a[2 - 1 + 1]);"
         " WriteLn(a[3] = a[3]);\nend.",
         "312215606\nTrue\nTrue\n|@0,0"},
        // two dimensions, arrays in arrays, a var parameter, local arrays
        {"procedure Order(var b: Variant; n: Integer);\nvar i, j: Integer; t: Variant;\nbegin\n for i := 1 to n do\n"
         "  for j := i downto 1 do\n   if b[j - 1] > b[j] then begin t := b[j]; b[j] := b[j - 1]; b[j - 1] := t; end;\nend;\n"
         "function Count: Integer;\nvar p: array[2]; i, j: Integer;\nbegin\n p[0] := ['x', 'k']; p[1] := ['a', 'k']; p[2] := ['x', 'q'];\n"
         " Result := 0;\n for i := 0 to 2 do for j := 0 to 2 do\n  if p[i][0] < p[j][0] then Result := Result + 1"
         " else if p[i][1] = p[j][1] then Result := Result + 10;\nend;\n"
         "var a: array[4]; g, L: Variant; i, j, c: Integer;\nbegin\n L := ['A', 'B', 'C', 'D'];\n a[0] := 'd'; a[1] := 'b'; a[2] := 'e'; a[3] := 'a'; a[4] := 'c';\n"
         " Order(a, 4);\n WriteLn(a[0] + a[1] + a[2] + a[3] + a[4]);\n WriteLn(Count);\n g := Grid(2, 2); c := 0;\n"
         " for i := 0 to 2 do for j := 0 to 2 do g[i, j] := L[(i * 7 + j * 5) mod 4];\n"
         " for i := 0 to 2 do for j := 0 to 2 do if g[i, j] < g[j, i] then c := c + 1;\n WriteLn(c);\nend.",
         "abcde\n42\n2\n|@0,0"},
        // the other side changes the array first: the element read before is compared
        {"var a: array[2]; n: Integer;\n"
         "function Shrink: string;\nbegin\n a[0] := 'zzz'; a := ['m'];\n Result := 'n';\nend;\n"
         "function At: Integer;\nbegin\n a[0] := 'z'; a[1] := 'a';\n Result := 2;\nend;\n"
         "begin\n a[0] := 'b'; a[1] := 'c'; a[2] := 'd';\n WriteLn(a[0] < Shrink);\n a := ['b', 'c', 'd'];\n"
         " WriteLn(a[0] < a[At]);\n a := ['b', 'c', 'd'];\n WriteLn(a[0] + a[1] < Shrink);\n n := 0;\n"
         " a := ['b', 'c', 'd'];\n if a[1] > a[At - 1] then n := 1;\n WriteLn(n);\nend.",
         "True\nTrue\nTrue\n1\n|@0,0"},
        // values of other kinds, and an index out of range inside a try
        {"var a: array[4]; i, c: Integer;\nbegin\n a[0] := '10'; a[1] := 9; a[2] := 2.5; a[3] := Null; a[4] := 'x';\n"
         " c := 0;\n for i := 0 to 2 do if a[i] > a[i + 1 - 1] then c := c + 1;\n WriteLn(a[0] > a[1]); WriteLn(a[1] < a[0]);\n"
         " WriteLn(a[2] < a[1]); WriteLn(a[0] = '10');\n try\n  WriteLn(a[4] < a[5]);\n except\n  WriteLn('out');\n end;\n"
         " WriteLn(a[4] <> a[4]);\n a[1] := [1, 2];\n WriteLn(a[0] < a[1]);\nend.",
         ""},
        // host constants in loops: Booleans, colours, a string
        {"var i, c: Integer; b: Boolean;\nbegin\n c := 0;\n for i := 1 to 5 do\n begin\n  b := False;\n"
         "  if i > 2 then b := True;\n  if b = True then c := c + 1;\n end;\n WriteLn(c);\n WriteLn(Null = Null);\nend.",
         "3\nTrue\n|@0,0"},
    };
    for (const auto& c : cases)
        sameOutcome(c.program, c.output, true);
}

namespace {
class TLentProbe : public TObject {
    VORN_CLASS(TLentProbe)
};
} // namespace

VORN_CLASS_IMPL(TLentProbe, TObject)

namespace {
// Runs a Pascal program with Probe, an object whose default property
// At[i] first runs the script's procedure Touch, then gives i * 2; its
// records capped or fused, as pascalOutcome.
QString probeOutcome(const char* program, bool capped)
{
    struct Host : PascalHost {
        TLentProbe probe;
        void get(TatVirtualMachine& m) { m.ReturnOutputArg(ObjectToVariant(&probe)); }
        void at(TatVirtualMachine& m)
        {
            const int i = m.GetArrayIndexAsInteger(0);
            scripter.ExecuteSubroutine(QStringLiteral("Touch"));
            m.ReturnOutputArg(Variant(int32_t(i * 2)));
        }
    } h;
    GridMaker grid;
    defineGridMakers(h, grid);
    TatClass* probeClass = h.scripter.DefineClass(TLentProbe::StaticClass());
    probeClass->SetDefaultProperty(probeClass->DefineProp(QStringLiteral("At"), tkInteger,
                                                          MachineMethod<&Host::at>(&h), TMachineProc{}, nullptr,
                                                          false, 1));
    h.scripter.DefineProp(QStringLiteral("Probe"), tkVariant, MachineMethod<&Host::get>(&h), TMachineProc{});
    h.compile(QString::fromLatin1(program));
    if (capped)
        h.capRecords();
    const QString error = errorText([&] { h.scripter.Execute(); });
    return h.output + u'|' + error;
}
} // namespace

// Elements read only by the + - * / after them (pushed as references to
// the elements), with another element read in between: of an array, and
// of an object whose default property runs script code that changes or
// replaces the array the first element lies in (that element is read as
// it was before). Texts of digits and numbers, globals and locals, one and
// two dimensions; the same outcome as with every record on its own.
TEST_F(FusedRuns, ElementsReadByArithmeticKeepTheirValuesWhenAnAccessorChangesTheArray)
{
    const char* const programs[] = {
        // globals: a text array replaced, a number array changed, two dimensions
        "var a, b: array[2]; c, g: Variant; i: Integer;\n"
        "procedure Touch;\nbegin\n a[0] := 'zzz'; a := ['7', '8', '9']; b[0] := 100; c[1, 1] := '40';\nend;\n"
        "begin\n g := Probe;\n a[0] := '5'; a[1] := '6'; b[0] := 3; b[1] := 4; c := Grid(2, 2);\n"
        " for i := 0 to 2 do c[i, i] := '1' + (i * 7 mod 10);\n"
        " WriteLn(a[0] * g[1]);\n a := ['5', '6', '7'];\n WriteLn(a[0] + g[1] * a[1]);\n"
        " WriteLn(b[0] - g[2]);\n WriteLn(a[2] / g[2]);\n WriteLn(c[1, 1] * g[1] + c[1, 1]);\n"
        " a := ['5', '6', '7'];\n WriteLn(a[1] - a[0] * g[3]);\n"
        " for i := 0 to 2 do a[i] := a[i] * b[i mod 2] + a[i];\n WriteLn(a[0]); WriteLn(a[1]); WriteLn(a[2]);\nend.",
        // locals in a routine, the array a var parameter
        "var keep: Variant;\nprocedure Touch;\nbegin\n keep[0] := 'x'; keep := [1];\nend;\n"
        "function Work(var v: Variant): Variant;\nvar g, w: Variant; i: Integer;\nbegin\n g := Probe; w := Typed(2, 8);\n"
        " for i := 0 to 2 do w[i] := i + 3;\n keep := w;\n Result := w[0] * g[1] + w[1] * g[2];\n"
        " keep := v;\n Result := Result + v[1] * g[1];\nend;\n"
        "var a: Variant;\nbegin\n a := Typed(2, 256);\n a[0] := 4; a[1] := 5; a[2] := 6;\n WriteLn(Work(a));\n"
        " WriteLn(a[1]);\nend.",
    };
    for (const char* program : programs) {
        const QString plain = probeOutcome(program, true);
        EXPECT_TRUE(plain.endsWith(u'|')) << qPrintable(plain);
        EXPECT_EQ(probeOutcome(program, false), plain) << program;
    }
    EXPECT_EQ(probeOutcome(programs[0], false).section(u'\n', 0, 1), QStringLiteral("10\n21"));
}

// A host constant set again after the script was compiled: the next run
// reads the new value, also where the constant is pushed at once.
TEST_F(FusedRuns, AHostConstantSetAgainIsReadAtTheNextRun)
{
    PascalHost h;
    h.scripter.AddConstant(QStringLiteral("Limit"), Variant(int32_t(3)));
    h.compile(QStringLiteral("var i, c: Integer;\nbegin\n c := 0;\n for i := 1 to 10 do if i <= Limit then c := c + 1;\n"
                             " WriteLn(c);\n WriteLn(Limit);\nend."));
    h.scripter.Execute();
    h.scripter.AddConstant(QStringLiteral("Limit"), Variant(QStringLiteral("7")));
    h.scripter.Execute();
    EXPECT_EQ(h.output, QStringLiteral("3\n3\n7\n7\n"));
}

// "and" and "or" whose result a conditional jump takes at once: of
// Booleans (comparisons, after their short-circuit tests), of Integers (bit
// by bit, 0 false), of a Boolean beside an Integer, and of a Double and a
// Null, which the operator takes its general way; the same output and
// error fused and with every record on its own, and the output known.
TEST_F(FusedRuns, AndOrBeforeAJumpGiveThePlainRecordsResults)
{
    const struct {
        const char* program;
        const char* outcome;
    } cases[] = {
        {"var i, n: Integer; s: string;\nbegin\n n := 0; s := 'abxcd';\n for i := 1 to 6 do\n begin\n"
         "  if (i > 2) and (i < 5) then n := n + 1;\n  if (i = 1) or (i = 6) then n := n + 10;\n"
         "  if (i < 6) and (s[i] <> 'x') or (i = 3) then n := n + 100;\n end;\n i := 5;\n"
         " while (i > 0) and (s[i] <> 'x') do i := i - 1;\n WriteLn(n); WriteLn(i);\nend.",
         "522\n3\n|@0,0"},
        {"var i, n: Integer;\nbegin\n n := 0;\n for i := 1 to 6 do\n begin\n  if i and 2 then n := n + 1;\n"
         "  if (i = 3) and 4 then n := n + 10;\n  if (i = 3) or 0 then n := n + 100;\n"
         "  if i or (i > 9) then n := n + 1000;\n  if (i and 1) or (i and 4) then n := n + 10000;\n end;\n"
         " WriteLn(n);\nend.",
         "56113\n|@0,0"},
        {"var i, n: Integer; x: Double;\nbegin\n n := 0; x := 2.6;\n for i := 1 to 4 do\n"
         "  if (i > 1) and x then n := n + i;\n WriteLn(n);\nend.",
         nullptr},
        {"var i, n: Integer; v: Variant;\nbegin\n n := 0; v := Null;\n for i := 1 to 3 do\n"
         "  if (i > 1) or v then n := n + i;\n WriteLn(n);\nend.",
         nullptr},
    };
    for (const auto& c : cases) {
        const QString plain = pascalOutcome(c.program, true, true);
        ASSERT_FALSE(HasFailure()) << c.program;
        EXPECT_EQ(pascalOutcome(c.program, false, true), plain) << c.program;
        if (c.outcome)
            EXPECT_EQ(plain, QString::fromLatin1(c.outcome)) << c.program;
    }
    // The operators before the jumps are bound to make the jump with them.
    PascalHost h;
    h.run(QString::fromLatin1(cases[1].program));
    int bound = 0;
    for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r; r = r->Next)
        if ((r->OpCode == inOperAnd || r->OpCode == inOperOr) && r->Next && r->Next->OpCode == inJumpIfFalse)
            bound += r->Compute != &TatMachineHandlers::hOperAnd && r->Compute != &TatMachineHandlers::hOperOr ? 1 : 0;
    EXPECT_EQ(bound, 5);
}

// Texts compared with each other by all six operators: as locals, globals,
// elements of an array (read lent) and results of + joins, of lengths
// around the four units compared at once, differing at each place, empty,
// one a prefix of the other, long and equal, with units above 127 and
// above 32767 (surrogates), and texts of digits; the same marks fused and
// with every record on its own.
TEST_F(FusedRuns, TextsComparedGiveThePlainRecordsResults)
{
    const char* const program =
        "var t: array[15]; g, h: string; i, j: Integer; out: string;\n"
        "function Marks(a, b: string): string;\n"
        "begin\n Result := '';\n if a = b then Result := Result + '=';\n if a <> b then Result := Result + '#';\n"
        " if a < b then Result := Result + '<';\n if a <= b then Result := Result + 'l';\n"
        " if a > b then Result := Result + '>';\n if a >= b then Result := Result + 'g';\nend;\n"
        "begin\n t[0] := ''; t[1] := 'a'; t[2] := 'abcd'; t[3] := 'abce'; t[4] := 'abcde'; t[5] := 'abcdefgh';\n"
        " t[6] := 'abcdefgi'; t[7] := 'abcdefghi'; t[8] := 'b'; t[9] := 'A' + #233;\n t[10] := 'A' + #55357 + #56832;\n"
        " t[11] := 'A' + #65279; t[12] := '10'; t[13] := '9';\n"
        " t[14] := 'abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz';\n t[15] := t[14] + '';\n"
        " out := '';\n for i := 0 to 15 do\n  for j := 0 to 15 do\n  begin\n   g := t[i]; h := t[j];\n"
        "   out := out + Marks(g, h);\n   if t[i] < t[j] then out := out + '1';\n   if t[i] = h then out := out + '2';\n"
        "   if (g + 'x') > (h + 'x') then out := out + '3';\n   if (t[i] >= h) and (g <> t[j]) then out := out + '4';\n"
        "   out := out + ' ';\n  end;\n WriteLn(out);\nend.";
    const QString plain = pascalOutcome(program, true, true);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(pascalOutcome(program, false, true), plain);
    EXPECT_TRUE(plain.endsWith(QStringLiteral("|@0,0"))) << qPrintable(plain);
    // (the empty text before every other, and 'x' after 'ax')
    EXPECT_TRUE(plain.startsWith(QStringLiteral("=lg2 #<l13 "))) << qPrintable(plain.left(40));
}

// Two texts of any kinds (String, OleStr, UnicodeString, mixed) compare by
// their units; texts held as their numbers (numbers stored into typed text
// arrays) and texts beside numbers (compared as the numbers they read as)
// as the plain records compare them: as elements, as parameters and as
// values on the stack.
TEST_F(FusedRuns, TextsOfEveryKindComparedGiveThePlainRecordsResults)
{
    const char* const program =
        "var s, w, u: Variant; v: array[40]; n, i, j, k: Integer; out: string;\n"
        "function Marks(a, b: Variant): string;\n"
        "begin\n Result := '';\n if a = b then Result := Result + '=';\n if a <> b then Result := Result + '#';\n"
        " if a < b then Result := Result + '<';\n if a <= b then Result := Result + 'l';\n"
        " if a > b then Result := Result + '>';\n if a >= b then Result := Result + 'g';\nend;\n"
        "function Id(a: Variant): Variant;\nbegin\n Result := a;\nend;\n"
        "procedure Fill(var t: Variant);\nbegin\n"
        " t[0] := ''; t[1] := 'abc'; t[2] := 'abd'; t[3] := 'abcd'; t[4] := '10'; t[5] := '9';\n"
        " t[6] := 'abcdefghijk'; t[7] := 'A' + #233; t[8] := 12; t[9] := 9; t[10] := -3; t[11] := 2.5;\nend;\n"
        "begin\n s := Typed(11, 256); w := Typed(11, 8); u := Typed(11, 258);\n Fill(s); Fill(w); Fill(u);\n"
        " n := 0;\n for i := 0 to 11 do\n begin\n  v[n] := s[i]; v[n + 1] := w[i]; v[n + 2] := u[i];\n  n := n + 3;\n end;\n"
        " out := '';\n for i := 0 to n - 1 do\n  for j := 0 to n - 1 do\n  begin\n"
        "   out := out + Marks(v[i], v[j]);\n   if v[i] < v[j] then out := out + '1';\n   if v[i] = v[j] then out := out + '2';\n"
        "   if Id(v[i]) >= v[j] then out := out + '3';\n   if v[i] <> Id(v[j]) then out := out + '4';\n   out := out + ' ';\n"
        "  end;\n WriteLn(out);\n"
        // texts of digits of each kind beside numbers: compared as numbers
        " out := '';\n for i := 12 to n - 1 do\n  if (i < 18) or (i >= 24) then\n  for k := 0 to 3 do\n  begin\n"
        "   if k = 0 then u := 9 else if k = 1 then u := 10 else if k = 2 then u := 2.5 else u := 12;\n"
        "   out := out + Marks(v[i], u) + Marks(u, v[i]);\n   if v[i] < u then out := out + '1';\n   if u = v[i] then out := out + '2';\n"
        "   out := out + ' ';\n  end;\n WriteLn(out);\nend.";
    const QString plain = pascalOutcome(program, true, true);
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(pascalOutcome(program, false, true), plain);
    EXPECT_TRUE(plain.endsWith(QStringLiteral("|@0,0"))) << qPrintable(plain);
    // ('' of each kind equal to each other and before every other text; '10' before '9' as texts, after 9 as a number)
    EXPECT_TRUE(plain.startsWith(QStringLiteral("=lg23 =lg23 =lg23 #<l14 "))) << qPrintable(plain.left(60));
}
