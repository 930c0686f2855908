#pragma once
// Line stops held against a trace of what runs: a script runs once with the
// handler of each of its records wrapped, which gives every record that
// actually runs and its routine level, and so the lines the run enters.
// Line steps (F7, F8, mixed with breakpoints) and a breakpoint on each line
// must then stop exactly where that trace says. A host (a scripter set up
// for the script) is made anew for each run.
#include "engine/compiler/script.h"
#include "engine/debug/breakpoints.h"
#include "engine/errors.h"
#include "engine/host/library.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

namespace linetrace {

inline int lineOf(const TSimplifiedCode* r) { return int(uint32_t(r->DebugInfo()) & 0xFFFFF); }

class Host {
public:
    virtual ~Host() = default;
    virtual TatScripter& Scripter() = 0;
};

struct Subject {
    QString name;
    QString text;
    std::function<std::unique_ptr<Host>()> make;
    QString routine;   // run by name, as the IDE runs its routines; empty: the main block
};

inline TatVirtualMachine* machineOf(TatScripter& s) { return s.CurrentScript()->VirtualMachine(); }

// Compiled, bound and with lines: false on a compile error (its text in
// error).
inline bool compile(TatScripter& s, const QString& text, QString* error = nullptr)
{
    try {
        s.SetSourceCode(StringsFromText(text));
        s.Compile();
        s.SolveAbsoluteAddressing();
        if (!s.ExpandedDebugInfo())
            s.ExpandDebugInfo(true);
    } catch (const Exception& e) {
        if (error)
            *error = QString::fromLatin1(e.className()) + QStringLiteral(": ") + e.message();
        return false;
    }
    return s.CurrentScript()->Compiled();
}

// An error of the script ends the run.
inline void run(TatScripter& s, const QString& routine)
{
    try {
        if (routine.isEmpty())
            s.Execute();
        else
            s.ExecuteSubroutine(routine);
    } catch (const Exception&) {
    }
}

// ---------------------------------------------------------------------------
// The trace: every record that runs, with its routine level, taken where
// its handler is called (so a record the machine only looks at as the next
// one, and does not run, is not in it).

struct Ran {
    const TSimplifiedCode* record;   // nil: the record before ended its routine's records (no next one)
    int level;
};

struct Recorder {
    std::unordered_map<const TSimplifiedCode*, TGenericProc> handlers;
    std::vector<Ran> ran;
    size_t cap = 0;
    bool capped = false;
};

inline Recorder*& recorder()
{
    static Recorder* current = nullptr;
    return current;
}

inline TSimplifiedCode* traced(TatVirtualMachine& m, TSimplifiedCode& r)
{
    Recorder& rec = *recorder();
    if (rec.ran.size() >= rec.cap) {
        rec.capped = true;
        m.Halt();
        return nullptr;
    }
    const int level = m.DebugStackLevel();
    rec.ran.push_back({&r, level});
    TSimplifiedCode* next = rec.handlers.at(&r)(m, r);
    if (!next && !m.Halted())
        rec.ran.push_back({nullptr, level});
    if (r.Compute != &traced) {   // the handler bound itself anew
        rec.handlers[&r] = r.Compute;
        r.Compute = &traced;
    }
    return next;
}

// Where the run enters a line. A step: the line differs from the line of
// the record run before, or a routine starts. An entry: where a breakpoint
// on the line stops (the routine's own last line differs, or it starts:
// not where a call made on the line returns). After: the first record with
// a line after a routine's records ended (its last record has no next
// one): a line step in progress at that routine's level or deeper stops
// there, whatever its line (a step over a routine's last line stops in the
// caller, also where the caller's line has the same number); the level of
// the routine that ended, 0 for none. A resume: the first record with a
// line after the run came back to a caller (by a return or by an error).
struct Element {
    int line = 0;
    int level = 0;
    bool step = false;
    bool entry = false;
    bool start = false;
    int after = 0;
    bool resume = false;
    bool operator==(const Element& o) const { return line == o.line && level == o.level; }
};

inline std::ostream& operator<<(std::ostream& os, const Element& e) { return os << e.line << '@' << e.level; }

struct Trace {
    std::vector<Element> elements;
    bool complete = false;   // the run ended within the trace's bound
};

constexpr int kRoutineStart = -1;

// Runs the subject once under the trace (records past the global
// initialization, which the debugger never stops in); after sees the host
// when the run has ended.
inline Trace traceRun(const Subject& s, size_t cap, const std::function<void(Host&)>& after = {})
{
    Trace t;
    std::unique_ptr<Host> host = s.make();
    TatScripter& scripter = host->Scripter();
    if (!compile(scripter, s.text))
        return t;
    Recorder rec;
    rec.cap = cap;
    for (TSimplifiedCode* p = scripter.CurrentScript()->FirstInstruction(); p; p = p->Next) {
        rec.handlers[p] = p->Compute;
        p->Compute = &traced;
    }
    // Every record on its own, none inside a fused run.
    machineOf(scripter)->SetCallExecHookEvent(true);
    recorder() = &rec;
    run(scripter, s.routine);
    recorder() = nullptr;
    t.complete = !rec.capped;
    if (after)
        after(*host);

    std::vector<int> levelLine;
    int last = 0;
    bool afterPrepare = false;
    int ended = 0;       // the level of the routine whose records ended last
    bool back = false;   // the run came back to a caller
    int level = 0;
    for (const Ran& r : rec.ran) {
        if (r.level <= 0)
            continue;
        if (!r.record) {
            ended = r.level;   // a later end (before a line) is a caller's: lower
            continue;
        }
        if (r.level < level)
            back = true;
        level = r.level;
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
        Element e{line, r.level, line != last || start, at != line, start, ended, back};
        ended = 0;
        back = false;
        if (e.step || e.entry || e.after || e.resume)
            t.elements.push_back(e);
        at = line;
        last = line;
    }
    return t;
}

// ---------------------------------------------------------------------------
// Debug runs: the script compiled anew, the hook answering each stop.

struct DebugRun {
    std::unique_ptr<Host> host;
    TatScripter& scripter;
    QString routine;
    std::vector<Element> stops;
    std::function<void()> atStop;   // after the stop is recorded: the next command
    int64_t records = 0;
    int64_t cap;

    DebugRun(const Subject& s, int64_t recordCap)
        : host(s.make()), scripter(host->Scripter()), routine(s.routine), cap(recordCap)
    {
        EXPECT_TRUE(compile(scripter, s.text));
        scripter.OnDebugHook = [this](TObject*) {
            stops.push_back({scripter.DebugExecutionLine(), machineOf(scripter)->DebugStackLevel()});
            if (atStop)
                atStop();
            if (scripter.Paused())
                scripter.SetPaused(false);
        };
    }
    // A run of a script that may not end within the bound stays bounded by
    // records (every record then runs on its own).
    void boundRecords()
    {
        machineOf(scripter)->SetCallExecHookEvent(true);
        machineOf(scripter)->OnExecHook = [this](TatVirtualMachine* m) {
            if (++records > cap)
                m->Halt();
        };
    }
    void halt() { scripter.Halt(); }
    // The line when it takes a breakpoint (a routine's heading alone does not).
    int breakOn(int line)
    {
        scripter.DebugToggleBreakLine(line);
        return machineOf(scripter)->BreakPoints()->BreakPointByLine(line) ? line : 0;
    }
    void start(bool paused)
    {
        if (paused)
            scripter.SetPaused(true);
        run(scripter, routine);
    }
};

// The lines a breakpoint can be set on.
inline std::vector<int> breakableLines(const Subject& s)
{
    std::unique_ptr<Host> host = s.make();
    TatScripter& scripter = host->Scripter();
    std::vector<int> lines;
    if (!compile(scripter, s.text))
        return lines;
    std::set<int> all;
    for (const TSimplifiedCode* p = scripter.CurrentScript()->FirstInstruction(); p; p = p->Next)
        if (lineOf(p) > 0)
            all.insert(lineOf(p));
    for (int line : all) {
        scripter.DebugToggleBreakLine(line);
        if (machineOf(scripter)->BreakPoints()->BreakPointByLine(line))
            lines.push_back(line);
    }
    return lines;
}

// Whether a line step started at element i stops at element j (j > i, no
// stop between): F7 (into) at the next step at any depth, F8 (over) at the
// next record of the routine or a caller on another line or a routine's
// start; both after the end of a routine at the step's level or deeper
// (F7: any).
inline bool stepStops(const std::vector<Element>& e, size_t i, size_t j, bool over)
{
    if (!over)
        return e[j].step || e[j].after;
    return e[j].level <= e[i].level
           && (e[j].line != e[i].line || e[j].start || (e[j].after && e[j].after <= e[i].level));
}

// The index of the next stop after element i: F7 (into) or F8 (over), or
// the next entry of a line with a breakpoint, whichever comes first; the
// element count when none is left.
inline size_t nextStop(const std::vector<Element>& e, size_t i, bool over, const std::set<int>& breaks)
{
    for (size_t j = i + 1; j < e.size(); ++j) {
        if (e[j].entry && breaks.count(e[j].line))
            return j;
        if (i == size_t(-1) ? e[j].step : stepStops(e, i, j, over))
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

constexpr size_t kTraceCap = 6000;

// Line steps from the first line that runs, with breakpoints on the given
// lines (lines that take one): each stop is answered by F8 where over (given
// the stop's number) says so, else by F7. A bounded run has every record
// run on its own and halts past a bound of records; else it runs as it
// would in the IDE (fused runs and all, as the fast paths are set).
inline void checkLineSteps(const Subject& s, const Trace& t, const std::vector<int>& breakLines,
                           const std::function<bool(size_t)>& over, size_t cap, bool bounded)
{
    const std::vector<Element>& e = t.elements;
    DebugRun run(s, int64_t(cap) * 20);
    if (bounded)
        run.boundRecords();
    std::set<int> breaks;
    for (int line : breakLines)
        if (run.breakOn(line))
            breaks.insert(line);
    std::vector<Element> expected;
    size_t at = nextStop(e, size_t(-1), false, {});   // the first line that runs
    run.atStop = [&] {
        if (at >= e.size()) {
            run.halt();
            return;
        }
        expected.push_back(e[at]);
        const bool stepOver = over(run.stops.size() - 1);
        at = nextStop(e, at, stepOver, breaks);
        if (stepOver)
            run.scripter.DebugStepOverLine();
        else
            run.scripter.DebugTraceIntoLine();
    };
    run.start(true);
    if (at < e.size())
        expected.push_back(e[at]);   // the stop the run did not make
    else if (!t.complete && run.stops.size() > expected.size())
        run.stops.resize(expected.size());   // past the trace's bound
    expectSame(run.stops, expected, {});
}

// Line steps from the first line: F7 at each stop with a breakpoint on
// every line (a breakpoint's pass counts at exactly the trace's entries of
// its line), then mixed F7 and F8 with breakpoints on some lines.
inline void checkSteps(const Subject& s, const Trace& t, const std::vector<int>& lines, size_t cap)
{
    const std::vector<Element>& e = t.elements;
    {
        SCOPED_TRACE("F7 with a breakpoint on each line");
        DebugRun run(s, int64_t(cap) * 20);
        run.boundRecords();
        std::set<int> breaks;
        for (int line : lines)
            if (run.breakOn(line))
                breaks.insert(line);
        std::vector<Element> expected;
        std::vector<int> hitLines;   // per stop: the line whose breakpoint counted, 0 for none
        for (const Element& x : e)
            if (x.step || x.after || (x.entry && breaks.count(x.line))) {
                expected.push_back(x);
                hitLines.push_back(x.entry && breaks.count(x.line) ? x.line : 0);
            }
        std::vector<int> hits;
        std::map<int, int> passes;
        run.atStop = [&] {
            int hit = 0;
            TatScriptBreakPoints* bps = machineOf(run.scripter)->BreakPoints();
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
                run.scripter.DebugTraceIntoLine();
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
        std::vector<int> breaks;
        for (int line : lines)
            if (rng() % 6 == 0)
                breaks.push_back(line);
        checkLineSteps(s, t, breaks, [&](size_t) { return rng() % 2 == 0; }, cap, true);
    }
}

// A breakpoint on each line alone, the run going on after each stop: it
// stops where the trace enters the line (within the trace's bound).
inline void checkBreakpoints(const Subject& s, const Trace& t, const std::vector<int>& lines, size_t cap)
{
    for (int line : lines) {
        std::vector<Element> expected;
        for (const Element& x : t.elements)
            if (x.entry && x.line == line)
                expected.push_back(x);
        if (!t.complete && expected.empty())
            continue;   // nothing to see within the bound
        SCOPED_TRACE(testing::Message() << "a breakpoint on line " << line);
        DebugRun run(s, int64_t(cap) * 20);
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

// The trace of the subject's first records (cap of them) and the checks of
// steps and breakpoints against it.
inline void checkSubject(const Subject& s, size_t cap = kTraceCap)
{
    SCOPED_TRACE(s.name.toStdString());
    const Trace t = traceRun(s, cap);
    ASSERT_FALSE(t.elements.empty());
    const std::vector<int> lines = breakableLines(s);
    ASSERT_FALSE(lines.empty());
    checkSteps(s, t, lines, cap);
    checkBreakpoints(s, t, lines, cap);
}

} // namespace linetrace
