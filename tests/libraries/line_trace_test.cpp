// Every stop of the debugger is a line whose statement runs next. Scripts
// of every kind (the project's example and benchmark scripts, the scripts
// the fuzzer mutates, and generated scripts covering each statement kind of
// both languages) run once under a trace of the records that actually run,
// which gives the lines the run enters. Line steps (F7, F8, mixed with
// breakpoints) and a breakpoint on each line must then stop exactly where
// that trace says. Each line of a generated script marks its statement with
// a host call, so there the trace is checked against what ran as well.
#include "engine/compiler/script.h"
#include "engine/debug/breakpoints.h"
#include "engine/debug/headless_ui.h"
#include "engine/errors.h"
#include "engine/host/library.h"
#include "engine/host/registry.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"

#include "common/qstring_print.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/resource.h>
#include <unordered_map>
#include <vector>

namespace {

// The object of the scripts' with statements (the global Pt).
class TTracePoint : public TObject {
    VORN_CLASS(TTracePoint)
public:
    int x = 0;
};

} // namespace

VORN_CLASS_IMPL(TTracePoint, TObject)

namespace {

int lineOf(const TSimplifiedCode* r) { return int(uint32_t(r->DebugInfo()) & 0xFFFFF); }

// A scripter with the default libraries, WriteLn writing into a buffer, the
// marks of the generated scripts (M(line) and C(line, value), which gives
// value back) and the object Pt with a property X.
struct TraceHost {
    TatScripter scripter;
    THeadlessUserInterface ui;
    TTracePoint point;
    QString output;
    std::vector<int> marks;
    QString error;   // of the compile

    explicit TraceHost(bool basic)
    {
        TatClass* general = scripter.SystemLibrary();
        general->Methods()->Delete(general->Methods()->IndexOf(u"WriteLn"));
        scripter.DefineMethod(QStringLiteral("WriteLn"), 1, tkNone, nullptr, MachineMethod<&TraceHost::writeLn>(this));
        scripter.DefineMethod(QStringLiteral("M"), 1, tkNone, nullptr, MachineMethod<&TraceHost::mark>(this));
        scripter.DefineMethod(QStringLiteral("C"), 2, tkVariant, nullptr, MachineMethod<&TraceHost::markValue>(this));
        TatClass* cls = scripter.DefineClass(TTracePoint::StaticClass());
        cls->DefineProp(QStringLiteral("X"), tkInteger, MachineMethod<&TraceHost::getX>(this),
                        MachineMethod<&TraceHost::setX>(this));
        scripter.DefineProp(QStringLiteral("Pt"), tkClass, MachineMethod<&TraceHost::getPt>(this), TMachineProc{},
                            TTracePoint::StaticClass());
        if (basic) {
            scripter.SetDefaultLanguage(slBasic);
            scripter.SetCurrentScript(scripter.AddScript(slBasic));
        }
        scripter.SetUserInterface(&ui);
    }
    void writeLn(TatVirtualMachine& m) { output += VariantToString(m.GetInputArg(0)) + u'\n'; }
    void mark(TatVirtualMachine& m) { marks.push_back(m.GetInputArgAsInteger(0)); }
    void markValue(TatVirtualMachine& m)
    {
        marks.push_back(m.GetInputArgAsInteger(0));
        m.ReturnOutputArg(m.GetInputArg(1));
    }
    void getPt(TatVirtualMachine& m) { m.ReturnOutputArg(ObjectToVariant(&point)); }
    void getX(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(point.x))); }
    void setX(TatVirtualMachine& m) { point.x = m.GetInputArgAsInteger(0); }

    TatVirtualMachine* machine() { return scripter.CurrentScript()->VirtualMachine(); }
    // Compiled, bound and with lines: false on a compile error.
    bool compile(const QString& text)
    {
        try {
            scripter.SetSourceCode(StringsFromText(text));
            scripter.Compile();
            scripter.SolveAbsoluteAddressing();
            if (!scripter.ExpandedDebugInfo())
                scripter.ExpandDebugInfo(true);
        } catch (const Exception& e) {
            error = QString::fromLatin1(e.className()) + QStringLiteral(": ") + e.message();
            return false;
        }
        return scripter.CurrentScript()->Compiled();
    }
    // Runs the main block; an error of the script ends the run.
    void run()
    {
        try {
            scripter.Execute();
        } catch (const Exception&) {
        }
    }
};

// ---------------------------------------------------------------------------
// The trace: every record that runs, with its routine level, taken where
// its handler is called (so a record the machine only looks at as the next
// one, and does not run, is not in it).

struct Ran {
    const TSimplifiedCode* record;
    int level;
};

struct Recorder {
    std::unordered_map<const TSimplifiedCode*, TGenericProc> handlers;
    std::vector<Ran> ran;
    size_t cap = 0;
    bool capped = false;
};

Recorder* recorder = nullptr;

TSimplifiedCode* traced(TatVirtualMachine& m, TSimplifiedCode& r)
{
    Recorder& rec = *recorder;
    if (rec.ran.size() >= rec.cap) {
        rec.capped = true;
        m.Halt();
        return nullptr;
    }
    rec.ran.push_back({&r, m.DebugStackLevel()});
    TSimplifiedCode* next = rec.handlers.at(&r)(m, r);
    if (r.Compute != &traced) {   // the handler bound itself anew
        rec.handlers[&r] = r.Compute;
        r.Compute = &traced;
    }
    return next;
}

// Where the run enters a line. A step: where F7 stops (the line differs
// from the line of the record run before, or a routine starts). An entry:
// where a breakpoint on the line stops (the routine's own last line
// differs, or it starts: not where a call made on the line returns).
struct Element {
    int line = 0;
    int level = 0;
    bool step = false;
    bool entry = false;
    bool start = false;
    bool operator==(const Element& o) const { return line == o.line && level == o.level; }
};

std::ostream& operator<<(std::ostream& os, const Element& e) { return os << e.line << '@' << e.level; }

struct Trace {
    std::vector<Element> elements;
    bool complete = false;   // the run ended within the trace's bound
    std::vector<int> marks;
    QString output;
};

constexpr int kRoutineStart = -1;

// Runs the script's main block once under the trace (records past the
// global initialization, which the debugger never stops in).
Trace traceRun(bool basic, const QString& text, size_t cap)
{
    Trace t;
    TraceHost host(basic);
    if (!host.compile(text))
        return t;
    Recorder rec;
    rec.cap = cap;
    for (TSimplifiedCode* p = host.scripter.CurrentScript()->FirstInstruction(); p; p = p->Next) {
        rec.handlers[p] = p->Compute;
        p->Compute = &traced;
    }
    // Every record on its own, none inside a fused run.
    host.machine()->SetCallExecHookEvent(true);
    recorder = &rec;
    host.run();
    recorder = nullptr;
    t.complete = !rec.capped;
    t.marks = host.marks;
    t.output = host.output;

    std::vector<int> levelLine;
    int last = 0;
    bool afterPrepare = false;
    for (const Ran& r : rec.ran) {
        if (r.level <= 0)
            continue;
        if (size_t(r.level) >= levelLine.size())
            levelLine.resize(size_t(r.level) + 1, kRoutineStart);
        if (r.record->OpCode == inPrepare) {
            levelLine[size_t(r.level)] = kRoutineStart;
            afterPrepare = true;
            continue;
        }
        const int line = lineOf(r.record);
        const bool start = afterPrepare;
        afterPrepare = false;
        if (line == 0)
            continue;
        int& at = levelLine[size_t(r.level)];
        Element e{line, r.level, line != last || start, at != line, start};
        if (e.step || e.entry)
            t.elements.push_back(e);
        at = line;
        last = line;
    }
    return t;
}

// ---------------------------------------------------------------------------
// Debug runs: the script compiled anew, the hook answering each stop.

struct DebugRun {
    TraceHost host;
    std::vector<Element> stops;
    std::function<void()> atStop;   // after the stop is recorded: the next command
    int64_t records = 0;
    int64_t cap;

    DebugRun(bool basic, const QString& text, int64_t recordCap) : host(basic), cap(recordCap)
    {
        EXPECT_TRUE(host.compile(text));
        host.scripter.OnDebugHook = [this](TObject*) {
            stops.push_back({host.scripter.DebugExecutionLine(), host.machine()->DebugStackLevel()});
            if (atStop)
                atStop();
            if (host.scripter.Paused())
                host.scripter.SetPaused(false);
        };
    }
    // A run of a script that may not end within the bound stays bounded by
    // records (every record then runs on its own).
    void boundRecords()
    {
        host.machine()->SetCallExecHookEvent(true);
        host.machine()->OnExecHook = [this](TatVirtualMachine* m) {
            if (++records > cap)
                m->Halt();
        };
    }
    void halt() { host.scripter.Halt(); }
    // The line when it takes a breakpoint (a routine's heading alone does not).
    int breakOn(int line)
    {
        host.scripter.DebugToggleBreakLine(line);
        return host.machine()->BreakPoints()->BreakPointByLine(line) ? line : 0;
    }
    void start(bool paused)
    {
        if (paused)
            host.scripter.SetPaused(true);
        host.run();
    }
};

// The lines a breakpoint can be set on.
std::vector<int> breakableLines(bool basic, const QString& text)
{
    TraceHost host(basic);
    std::vector<int> lines;
    if (!host.compile(text))
        return lines;
    std::set<int> all;
    for (const TSimplifiedCode* p = host.scripter.CurrentScript()->FirstInstruction(); p; p = p->Next)
        if (lineOf(p) > 0)
            all.insert(lineOf(p));
    for (int line : all) {
        host.scripter.DebugToggleBreakLine(line);
        if (host.machine()->BreakPoints()->BreakPointByLine(line))
            lines.push_back(line);
    }
    return lines;
}

// The index of the next stop after element i: F7 (into) or F8 (over), or
// the next entry of a line with a breakpoint, whichever comes first; the
// element count when none is left.
size_t nextStop(const std::vector<Element>& e, size_t i, bool over, const std::set<int>& breaks)
{
    for (size_t j = i + 1; j < e.size(); ++j) {
        if (e[j].entry && breaks.count(e[j].line))
            return j;
        if (!e[j].step)
            continue;
        if (!over || (e[j].level <= e[i].level && (e[j].line != e[i].line || e[j].start)))
            return j;
    }
    return e.size();
}

// Sequences compared where they first differ (with what came before).
template<class T>
void expectSame(const std::vector<T>& actual, const std::vector<T>& expected, const std::vector<Element>& context)
{
    size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    if (i == actual.size() && i == expected.size())
        return;
    testing::Message m;
    m << "first difference at " << i << " of " << actual.size() << " / " << expected.size() << ": actual";
    for (size_t k = i >= 6 ? i - 6 : 0; k < std::min(actual.size(), i + 4); ++k)
        m << (k == i ? " [" : " ") << actual[k] << (k == i ? "]" : "");
    m << "; expected";
    for (size_t k = i >= 6 ? i - 6 : 0; k < std::min(expected.size(), i + 4); ++k)
        m << (k == i ? " [" : " ") << expected[k] << (k == i ? "]" : "");
    if (!context.empty()) {
        m << "; stops";
        for (size_t k = i >= 6 ? i - 6 : 0; k < std::min(context.size(), i + 4); ++k)
            m << (k == i ? " [" : " ") << context[k] << (k == i ? "]" : "");
    }
    ADD_FAILURE() << m;
}

struct Subject {
    QString name;
    QString text;
    bool basic = false;
};

constexpr size_t kTraceCap = 6000;

// Line steps from the first line: F7 at each stop with a breakpoint on
// every line (a breakpoint's pass counts at exactly the trace's entries of
// its line), then mixed F7 and F8 with breakpoints on some lines.
void checkSteps(const Subject& s, const Trace& t, const std::vector<int>& lines)
{
    const std::vector<Element>& e = t.elements;
    {
        SCOPED_TRACE("F7 with a breakpoint on each line");
        DebugRun run(s.basic, s.text, int64_t(kTraceCap) * 20);
        run.boundRecords();
        std::set<int> breaks;
        for (int line : lines)
            if (run.breakOn(line))
                breaks.insert(line);
        std::vector<Element> expected;
        std::vector<int> hitLines;   // per stop: the line whose breakpoint counted, 0 for none
        for (const Element& x : e)
            if (x.step || (x.entry && breaks.count(x.line))) {
                expected.push_back(x);
                hitLines.push_back(x.entry && breaks.count(x.line) ? x.line : 0);
            }
        std::vector<int> hits;
        std::map<int, int> passes;
        run.atStop = [&] {
            int hit = 0;
            TatScriptBreakPoints* bps = run.host.machine()->BreakPoints();
            for (int i = 0; i < bps->Count(); ++i) {
                TatScriptBreakPoint* bp = bps->Items(i);
                const int line = lineOf(&bp->OriginalInst());
                if (bp->PassCount() != passes[line]) {
                    hit = hit ? -1 : line;   // two at one stop: -1
                    passes[line] = bp->PassCount();
                }
            }
            hits.push_back(hit);
            if (run.stops.size() >= expected.size())
                run.halt();
            else
                run.host.scripter.DebugTraceIntoLine();
        };
        run.start(true);
        if (!t.complete && run.stops.size() > expected.size()) {
            run.stops.resize(expected.size());   // past the trace's bound
            hits.resize(expected.size());
        }
        expectSame(run.stops, expected, {});
        expectSame(hits, hitLines, run.stops);
    }
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "F7 and F8 mixed, seed " << seed);
        std::mt19937 rng(seed);
        DebugRun run(s.basic, s.text, int64_t(kTraceCap) * 20);
        run.boundRecords();
        std::set<int> breaks;
        for (int line : lines)
            if (rng() % 6 == 0 && run.breakOn(line))
                breaks.insert(line);
        std::vector<Element> expected;
        size_t at = nextStop(e, size_t(-1), false, {});   // the first line of the main block
        run.atStop = [&] {
            if (at >= e.size()) {
                run.halt();
                return;
            }
            expected.push_back(e[at]);
            const bool over = rng() % 2 == 0;
            at = nextStop(e, at, over, breaks);
            if (over)
                run.host.scripter.DebugStepOverLine();
            else
                run.host.scripter.DebugTraceIntoLine();
        };
        run.start(true);
        if (at < e.size())
            expected.push_back(e[at]);   // the stop the run did not make
        else if (!t.complete && run.stops.size() > expected.size())
            run.stops.resize(expected.size());   // past the trace's bound
        expectSame(run.stops, expected, {});
    }
}

// A breakpoint on each line alone, the run going on after each stop: it
// stops where the trace enters the line (within the trace's bound).
void checkBreakpoints(const Subject& s, const Trace& t, const std::vector<int>& lines)
{
    for (int line : lines) {
        std::vector<Element> expected;
        for (const Element& x : t.elements)
            if (x.entry && x.line == line)
                expected.push_back(x);
        if (!t.complete && expected.empty())
            continue;   // nothing to see within the bound
        SCOPED_TRACE(testing::Message() << "a breakpoint on line " << line);
        DebugRun run(s.basic, s.text, int64_t(kTraceCap) * 20);
        // A run that ends by itself goes without the record bound, its
        // fused runs and all.
        if (!t.complete)
            run.boundRecords();
        ASSERT_TRUE(run.breakOn(line));
        run.atStop = [&] {
            if (!t.complete && run.stops.size() >= expected.size())
                run.halt();
        };
        run.start(false);
        expectSame(run.stops, expected, {});
    }
}

void checkSubject(const Subject& s)
{
    SCOPED_TRACE(s.name.toStdString());
    const Trace t = traceRun(s.basic, s.text, kTraceCap);
    ASSERT_FALSE(t.elements.empty());
    const std::vector<int> lines = breakableLines(s.basic, s.text);
    ASSERT_FALSE(lines.empty());
    checkSteps(s, t, lines);
    checkBreakpoints(s, t, lines);
}

// ---------------------------------------------------------------------------
// Generated scripts: random nestings of every statement kind. Each line's
// statement is marked: M(line), or C(line, value) inside an expression, so
// the lines the trace enters can be checked against the marks that ran.
// Free lines run without a mark: a for loop's (its start and steps), a try
// block's, a with statement's and the end of a routine.

class Generator {
public:
    Generator(bool basic, uint32_t seed) : FBasic(basic), FRng(seed) {}
    QString Text() const { return FLines.join(u'\n') + u'\n'; }
    const std::set<int>& FreeLines() const { return FFree; }
    void Build();

private:
    struct Ctx {
        int depth = 1;
        int loop = 0;           // the innermost loop: 0 none, 1 for, 2 while or do, 3 repeat
        bool canRaise = false;  // inside a try ... except
    };
    static constexpr int kMaxDepth = 3;

    int pick(int n) { return int(FRng() % uint32_t(n)); }
    // Appends a line at the depth; '#' becomes the line's number, '@' the
    // depth (the loop variables of a depth).
    void add(int depth, QString text, bool free = false)
    {
        const int number = int(FLines.size()) + 1;
        text.replace(u'#', QString::number(number)).replace(u'@', QString::number(depth));
        FLines.append(QString(depth * 2, u' ') + text);
        if (free)
            FFree.insert(number);
    }
    QString cond()
    {
        static const char* const pascal[] = {"g mod 2 = 0", "g > 3", "g mod 3 <> 1", "(g > 1) and (g < 6)"};
        static const char* const basic[] = {"g MOD 2 = 0", "g > 3", "g MOD 3 <> 1", "(g > 1) AND (g < 6)"};
        return QString::fromLatin1((FBasic ? basic : pascal)[pick(4)]);
    }
    void statements(const Ctx& c, int count);
    void simple(const Ctx& c);
    void pascalStatement(const Ctx& c);
    void basicStatement(const Ctx& c);
    void pascalBody(const Ctx& c);

    bool FBasic;
    std::mt19937 FRng;
    QStringList FLines;
    std::set<int> FFree;
};

void Generator::statements(const Ctx& c, int count)
{
    for (int i = 0; i < count; ++i) {
        if (c.depth >= kMaxDepth || pick(5) < 2)
            simple(c);
        else if (FBasic)
            basicStatement(c);
        else
            pascalStatement(c);
    }
}

// A statement of one line: a mark, calls of the script's routines from an
// expression, and (where they may run) raising, leaving a loop and going on
// with its next turn.
void Generator::simple(const Ctx& c)
{
    const int d = c.depth;
    switch (pick(8)) {
    case 0: add(d, FBasic ? "M(#)" : "M(#);"); break;
    case 1: add(d, FBasic ? "Bump(C(#, 2))" : "Bump(C(#, 2));"); break;
    case 2: add(d, FBasic ? "g = Twice(C(#, g)) MOD 7" : "g := Twice(C(#, g)) mod 7;"); break;
    case 3: add(d, FBasic ? "Leave(C(#, g MOD 3))" : "Leave(C(#, g mod 3));"); break;
    case 4:
        if (FBasic)
            add(d, "g = Half(C(#, g))");
        else
            add(d, "if C(#, " + cond() + ") then M(#) else M(#);");
        break;
    case 5:
        if (!c.canRaise)
            add(d, FBasic ? "M(#)" : "M(#);");
        else if (pick(2))
            add(d, FBasic ? "Risky(C(#, g))" : "Risky(C(#, g));");
        else
            add(d, FBasic ? "IF C(#, g MOD 2 = 0) THEN Raise(\"r\")" : "if C(#, g mod 2 = 0) then Raise('r');");
        break;
    default:
        if (c.loop == 0) {
            add(d, FBasic ? "M(#)" : "M(#);");
        } else if (FBasic) {
            add(d, QStringLiteral("IF C(#, g MOD 3 = 1) THEN EXIT ") + (c.loop == 1 ? "FOR" : "DO"));
        } else {
            add(d, pick(2) ? "if C(#, g mod 3 = 1) then break;" : "if C(#, g mod 3 = 2) then continue;");
        }
        break;
    }
}

// A then part, a loop's body: one statement or a block.
void Generator::pascalBody(const Ctx& c)
{
    Ctx in = c;
    in.depth = c.depth + 1;
    if (pick(3) == 0) {
        statements(in, 1);
        return;
    }
    add(c.depth, "begin");
    statements(in, 1 + pick(3));
    add(c.depth, "end;");
}

void Generator::pascalStatement(const Ctx& c)
{
    const int d = c.depth;
    Ctx in = c;
    in.depth = d + 1;
    switch (pick(10)) {
    case 0:   // if without else
        add(d, "if C(#, " + cond() + ") then");
        pascalBody(c);
        break;
    case 1:   // if with else, the else on a line of its own or after end
        add(d, "if C(#, " + cond() + ") then");
        add(d, "begin");
        statements(in, 1 + pick(2));
        if (pick(2)) {
            add(d, "end");
            add(d, "else");
            pascalBody(c);
        } else {
            add(d, "end else begin");
            statements(in, 1 + pick(2));
            add(d, "end;");
        }
        break;
    case 2: {   // case with a list of labels, a block, a nested case, an else
        add(d, "case C(#, g mod 4) of");
        add(in.depth, "0: M(#);");
        add(in.depth, "1, 2:");
        add(in.depth, "begin");
        Ctx branch = in;
        branch.depth = in.depth + 1;
        statements(branch, 1 + pick(2));
        add(in.depth, "end;");
        if (pick(2)) {
            add(d, "else");
            pascalBody(c);
        }
        add(d, "end;");
        break;
    }
    case 3: {   // for loops: up, down, with a step, on one line
        Ctx loop = c;
        loop.loop = 1;
        switch (pick(4)) {
        case 0: add(d, "for i@ := 1 to 3 do", true); break;
        case 1: add(d, "for i@ := 3 downto 1 do", true); break;
        case 2: add(d, "for i@ := 1 to 5 step 2 do", true); break;
        default: add(d, "for i@ := 1 to 2 do M(#);", true); return;
        }
        pascalBody(loop);
        break;
    }
    case 4: {   // while loops: the count first, so continue goes on counting
        add(d, "k@ := C(#, 0);");
        if (pick(3) == 0) {
            add(d, "while C(#, k@ < 2) do k@ := k@ + 1;");
            break;
        }
        add(d, "while C(#, k@ < 2) do");
        add(d, "begin");
        add(in.depth, QStringLiteral("k%1 := k%1 + C(#, 1);").arg(d));
        Ctx loop = in;
        loop.loop = 2;
        statements(loop, 1 + pick(2));
        add(d, "end;");
        break;
    }
    case 5: {   // repeat loops
        add(d, "k@ := C(#, 0);");
        if (pick(3) == 0) {
            add(d, "repeat k@ := k@ + 1 until C(#, k@ >= 2);");
            break;
        }
        add(d, "repeat");
        add(in.depth, QStringLiteral("k%1 := k%1 + C(#, 1);").arg(d));
        Ctx loop = in;
        loop.loop = 3;
        statements(loop, 1 + pick(2));
        add(d, "until C(#, k@ >= 2);");
        break;
    }
    case 6: {   // try ... except: what the protected part raises is caught
        add(d, "try", true);
        Ctx guarded = in;
        guarded.canRaise = true;
        statements(guarded, 1 + pick(3));
        add(d, "except");
        statements(in, 1 + pick(2));
        add(d, "end;");
        break;
    }
    case 7:   // try ... finally
        add(d, "try", true);
        statements(in, 1 + pick(3));
        add(d, "finally");
        statements(in, 1 + pick(2));
        add(d, "end;");
        break;
    case 8:   // with
        add(d, "with Pt do", true);
        add(d, "begin");
        add(in.depth, "X := X + C(#, 1);");
        statements(in, pick(2));
        add(d, "end;");
        break;
    default:   // an if whose then part is a loop or another if
        add(d, "if C(#, " + cond() + ") then");
        pascalStatement(in);
        break;
    }
}

void Generator::basicStatement(const Ctx& c)
{
    const int d = c.depth;
    Ctx in = c;
    in.depth = d + 1;
    switch (pick(9)) {
    case 0:   // IF with ELSEIF and ELSE parts
        add(d, "IF C(#, " + cond() + ") THEN");
        statements(in, 1 + pick(2));
        if (pick(2)) {
            add(d, "ELSEIF C(#, " + cond() + ") THEN");
            statements(in, 1 + pick(2));
        }
        if (pick(2)) {
            add(d, "ELSE");
            statements(in, 1 + pick(2));
        }
        add(d, "END IF");
        break;
    case 1:
        add(d, "IF C(#, " + cond() + ") THEN M(#) ELSE M(#)");
        break;
    case 2:   // SELECT CASE with a list and an else
        add(d, "SELECT CASE C(#, g MOD 4)");
        add(in.depth, "CASE 0");
        {
            Ctx branch = in;
            branch.depth = in.depth + 1;
            statements(branch, 1);
            add(in.depth, "CASE 1, 2");
            statements(branch, 1 + pick(2));
            if (pick(2)) {
                add(in.depth, "CASE ELSE");
                statements(branch, 1 + pick(2));
            }
        }
        add(d, "END SELECT");
        break;
    case 3: {   // FOR up, down, with a step
        Ctx loop = in;
        loop.loop = 1;
        switch (pick(3)) {
        case 0: add(d, "FOR i@ = 1 TO 3", true); break;
        case 1: add(d, "FOR i@ = 3 TO 1 STEP -1", true); break;
        default: add(d, "FOR i@ = 1 TO 5 STEP 2", true); break;
        }
        statements(loop, 1 + pick(2));
        add(d, "NEXT");
        break;
    }
    case 4: {   // the test in front: DO WHILE, DO UNTIL, WHILE ... END WHILE
        add(d, "k@ = C(#, 0)");
        const int form = pick(3);
        add(d, form == 0 ? "DO WHILE C(#, k@ < 2)" : form == 1 ? "DO UNTIL C(#, k@ >= 2)" : "WHILE C(#, k@ < 2)");
        add(in.depth, QStringLiteral("k%1 = k%1 + C(#, 1)").arg(d));
        Ctx loop = in;
        loop.loop = 2;
        statements(loop, 1 + pick(2));
        add(d, form == 2 ? "END WHILE" : "LOOP");
        break;
    }
    case 5: {   // the test at the end: LOOP WHILE, LOOP UNTIL
        add(d, "k@ = C(#, 0)");
        add(d, "DO");
        add(in.depth, QStringLiteral("k%1 = k%1 + C(#, 1)").arg(d));
        Ctx loop = in;
        loop.loop = 3;
        statements(loop, 1 + pick(2));
        add(d, pick(2) ? "LOOP WHILE C(#, k@ < 2)" : "LOOP UNTIL C(#, k@ >= 2)");
        break;
    }
    case 6: {   // TRY ... EXCEPT (or CATCH)
        add(d, "TRY", true);
        Ctx guarded = in;
        guarded.canRaise = true;
        statements(guarded, 1 + pick(3));
        add(d, pick(2) ? "EXCEPT" : "CATCH");
        statements(in, 1 + pick(2));
        add(d, "END TRY");
        break;
    }
    case 7:
        add(d, "TRY", true);
        statements(in, 1 + pick(3));
        add(d, "FINALLY");
        statements(in, 1 + pick(2));
        add(d, "END TRY");
        break;
    default:
        add(d, "WITH Pt", true);
        add(in.depth, "X = X + C(#, 1)");
        statements(in, pick(2));
        add(d, "END WITH");
        break;
    }
}

void Generator::Build()
{
    if (FBasic) {
        for (const char* l : {"DIM g", "SUB Bump(n)", "  g = g + C(#, n)"})
            add(0, l);
        add(0, "END SUB", true);
        for (const char* l : {"FUNCTION Twice(n)", "  IF C(#, n > 50) THEN", "    Twice = C(#, 0)", "  ELSE",
                              "    Twice = C(#, n) * 2", "  END IF"})
            add(0, l);
        add(0, "END FUNCTION", true);
        for (const char* l : {"SUB Leave(n)", "  M(#)", "  IF C(#, n > 1) THEN EXIT SUB", "  M(#)"})
            add(0, l);
        add(0, "END SUB", true);
        for (const char* l : {"FUNCTION Half(n)", "  IF C(#, n > 3) THEN RETURN 1", "  Half = C(#, n)"})
            add(0, l);
        add(0, "END FUNCTION", true);
        add(0, "SUB Risky(n)");
        add(1, "TRY", true);
        for (const char* l : {"  M(#)", "  IF C(#, n MOD 2 = 0) THEN Raise(\"even\")", "FINALLY", "  M(#)", "END TRY"})
            add(1, l);
        add(0, "END SUB", true);
        add(0, "SUB Body");
        add(1, "DIM i1, i2, i3, k1, k2, k3");
        statements(Ctx{}, 4 + pick(3));
        add(0, "END SUB", true);
        for (const char* l : {"g = C(#, 1)", "M(#) : Body", "WriteLn(C(#, g))"})
            add(0, l);
        return;
    }
    for (const char* l : {"var g: Integer;", "procedure Bump(n: Integer);", "begin", "  g := g + C(#, n);"})
        add(0, l);
    add(0, "end;", true);
    for (const char* l : {"function Twice(n: Integer): Integer;", "begin", "  if C(#, n > 50) then",
                          "    Result := C(#, 0)", "  else", "    Result := C(#, n) * 2;"})
        add(0, l);
    add(0, "end;", true);
    for (const char* l : {"procedure Leave(n: Integer);", "begin", "  M(#);", "  if C(#, n > 1) then exit;", "  M(#);"})
        add(0, l);
    add(0, "end;", true);
    add(0, "procedure Risky(n: Integer);");
    add(0, "begin");
    add(1, "try", true);
    for (const char* l : {"  M(#);", "  if C(#, n mod 2 = 0) then Raise('even');", "finally", "  M(#);", "end;"})
        add(1, l);
    add(0, "end;", true);
    for (const char* l : {"procedure Body;", "var i1, i2, i3, k1, k2, k3: Integer;", "begin"})
        add(0, l);
    statements(Ctx{}, 4 + pick(3));
    add(0, "end;", true);
    for (const char* l : {"begin", "  g := C(#, 1);", "  M(#); Body;", "  WriteLn(C(#, g));"})
        add(0, l);
    add(0, "end.", true);
}

// The lines entered that are not free, each once where it repeats, are the
// marks that ran.
void checkMarks(const Generator& g, const Trace& t)
{
    std::vector<int> entered, marked;
    auto append = [&](std::vector<int>& to, int line) {
        if (!g.FreeLines().count(line) && (to.empty() || to.back() != line))
            to.push_back(line);
    };
    for (const Element& e : t.elements)
        if (e.entry)
            append(entered, e.line);
    for (int line : t.marks)
        append(marked, line);
    expectSame(entered, marked, {});
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6;
}

} // namespace

// The scripts of the project: those the fuzzer mutates (every .pas below
// tests, bench/scripts and examples) and their Basic twins.
TEST(LineTrace, ProjectScriptsStopOnlyWhereTheirLinesRun)
{
    const QString root = QDir(QStringLiteral(TEST_DATA_DIR "/../..")).canonicalPath();
    std::vector<Subject> subjects;
    for (const char* dir : {"tests", "bench/scripts", "examples"}) {
        QDirIterator it(root + u'/' + QLatin1String(dir), {QStringLiteral("*.pas"), QStringLiteral("*.bas")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            subjects.push_back({QDir(root).relativeFilePath(path), QString::fromUtf8(f.readAll()),
                                path.endsWith(QLatin1String(".bas"))});
        }
    }
    std::sort(subjects.begin(), subjects.end(), [](const Subject& a, const Subject& b) { return a.name < b.name; });
    ASSERT_GE(subjects.size(), 50u);
    int traced = 0;
    for (const Subject& s : subjects) {
        if (s.text.contains(QLatin1String("AssignFile")))
            continue;   // writes a file where it runs
        TraceHost probe(s.basic);
        if (!probe.compile(s.text))
            continue;   // a script of another host (its own routines)
        ++traced;
        checkSubject(s);
    }
    EXPECT_GE(traced, 45);
}

// Generated scripts of both languages: what the trace enters is what ran
// (the marks), and the debugger stops where the trace says.
TEST(LineTrace, EveryStatementKindStopsOnlyWhereItsLinesRun)
{
    for (const bool basic : {false, true}) {
        QString all;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            Generator g(basic, seed);
            g.Build();
            all += g.Text();
            const Subject s{QStringLiteral("generated %1 %2").arg(basic ? "Basic" : "Pascal").arg(seed), g.Text(), basic};
            SCOPED_TRACE(s.name.toStdString() + ":\n" + s.text.toStdString());
            TraceHost probe(basic);
            ASSERT_TRUE(probe.compile(s.text)) << probe.error.toStdString();
            const Trace t = traceRun(basic, s.text, 200000);
            ASSERT_TRUE(t.complete);
            ASSERT_FALSE(t.output.isEmpty()) << "the script ran to its end";
            checkMarks(g, t);
            checkSubject(s);
        }
        // The scripts hold every statement kind of the language.
        const char* const pascal[] = {"else", "end else begin", "case ", "1, 2:", "downto", " step ", "do M(",
                                      "while ", "do k", "repeat", "until", "try", "except", "finally", "with ",
                                      "break", "continue", "Raise('r')", "Risky(C(", "Twice(C(", "Leave(C("};
        const char* const basic_[] = {"ELSEIF", "ELSE", "THEN M(", "SELECT CASE", "CASE 1, 2", "CASE ELSE", "STEP -1",
                                      "STEP 2", "DO WHILE", "DO UNTIL", "LOOP WHILE", "LOOP UNTIL", "END WHILE",
                                      "EXIT FOR", "EXIT DO", "EXIT SUB", "RETURN", "EXCEPT", "CATCH", "FINALLY",
                                      "WITH", "Raise(\"r\")", "Risky(C(", "Twice(C(", "Leave(C(", "Half(C("};
        for (const char* kind : basic ? std::vector<const char*>(std::begin(basic_), std::end(basic_))
                                      : std::vector<const char*>(std::begin(pascal), std::end(pascal)))
            EXPECT_TRUE(all.contains(QLatin1String(kind))) << (basic ? "Basic: " : "Pascal: ") << kind;
    }
}
