// The machine's debug commands: stepping by record and by line, running to
// a record or a line, toggling breakpoints, the pause wait that keeps the
// host's events flowing, and event polling for runs that never pause.
#include "engine/debug/machine_debug.h"
#include "engine/debug/script_breaks.h"
#include "engine/debug/watches.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {
// The machines whose pause wait runs, innermost last.
std::vector<TatVirtualMachine*>& waitingMachines()
{
    static std::vector<TatVirtualMachine*> machines;
    return machines;
}

// The machine stops before its next record. When that record is patched by
// a breakpoint, this stop is the breakpoint's stop for this pass: its action
// runs now (pass count, event, one-time stops go) and the record's own
// operation is next, so going on does not stop there a second time. At the
// end of an inner run the wait does not stop; the caller's stop there takes it.
void takeBreakPointAtStop(TatVirtualMachine& m, pSimplifiedCode stop)
{
    pSimplifiedCode next = m.NextInstruction();
    if (next && next != stop && next->OpCode == inBreakPoint) {
        bool& stopping = m.DebugState()->stopping;
        stopping = true;
        m.SetNextInstruction(next->Compute(m, *next));
        stopping = false;
    }
}

int lineOf(const TSimplifiedCode* r) { return int(uint32_t(r->DebugInfo()) & 0xFFFFF); }

// A routine level's line: not known yet (a level the run was at before the
// machine followed it), and the start of the routine (the next line is
// entered).
constexpr int kLineUnknown = -2;
constexpr int kRoutineStart = -1;

// The record listed before the record (the call a routine returned to).
const TSimplifiedCode* recordBefore(const TatVirtualMachine& m, const TSimplifiedCode* record)
{
    const TSimplifiedCode* before = nullptr;
    for (const TSimplifiedCode* p = m.Program() ? m.Program()->FirstInstruction() : nullptr; p; p = p->Next) {
        if (p->vIndex == record->vIndex)
            return before;
        if (p->OpCode != inBreakPoint)
            before = p;
    }
    return nullptr;
}
} // namespace

TatMachineDebugState::TatMachineDebugState(TatVirtualMachine* machine)
    : breakPoints(machine), watches(std::make_unique<TatDebugWatches>(machine))
{
}

TatMachineDebugState::~TatMachineDebugState() = default;

std::unique_ptr<TatMachinePart> TatCustomScripter::NewMachinePart(TatVirtualMachine* machine)
{
    return std::make_unique<TatMachineDebugState>(machine);
}

TatMachineDebugState* TatVirtualMachine::DebugState() const
{
    if (!FDebug)
        FDebug = std::make_unique<TatMachineDebugState>(const_cast<TatVirtualMachine*>(this));
    return static_cast<TatMachineDebugState*>(FDebug.get());
}

void TatMachineDebugState::Clear()
{
    breakPoints.Clear();
    ++codeGeneration;
    breakLines.clear();
    if (TatVirtualMachine* m = breakPoints.Machine())
        unfollow(*m);
}

// ---------------------------------------------------------------------------
// Line breakpoints

int& TatMachineDebugState::levelLine(int level)
{
    if (size_t(level) >= levelLines.size())
        levelLines.resize(size_t(level) + 16, kLineUnknown);
    return levelLines[size_t(level)];
}

void TatMachineDebugState::follow(TatVirtualMachine& m, int from)
{
    followedFrom = from;
    m.setFlag(TatVirtualMachine::dfLineBreaks, true);
}

void TatMachineDebugState::unfollow(TatVirtualMachine& m)
{
    followedFrom = INT_MAX;
    m.setFlag(TatVirtualMachine::dfLineBreaks, false);
}

void TatMachineDebugState::LinesChanged(TatVirtualMachine& m, std::vector<int> lines)
{
    breakLines = std::move(lines);
    if (breakLines.empty()) {
        unfollow(m);
        return;
    }
    // Set while a run is in progress: the levels it stands at are followed
    // from now on, the lines of those below known when the run comes back
    // to them.
    if (m.Running() && snippets == 0) {
        const int level = m.DebugStackLevel();
        for (int l = 1; l <= level && l < followedFrom; ++l)
            levelLine(l) = kLineUnknown;
        if (level >= 1 && level < followedFrom)
            levelLine(level) = m.NextInstruction() ? lineOf(m.NextInstruction()) : kLineUnknown;
        follow(m, 1);
    }
}

void TatMachineDebugState::RoutineStarts(TatVirtualMachine& m)
{
    const int level = m.DebugStackLevel();
    if (snippets > 0 || level >= followedFrom)
        return;   // followed already (a start inside a followed routine, a loop back to the first record)
    // A pause before the first record takes it as the line entered; else
    // the record entering is the next one the machine sees.
    pSimplifiedCode next = m.NextInstruction();
    levelLine(level) = stopping && next ? lineOf(next) : kRoutineStart;
    follow(m, level);
    if (stopping && next)
        if (TatScriptBreakPoint* bp = breakPoints.LineBreakPoint(lineOf(next)))
            bp->HitLine(m);
}

void TatMachineDebugState::TrackLine(TatVirtualMachine& m)
{
    if (snippets > 0)
        return;
    const int level = m.DebugStackLevel();
    if (level < followedFrom) {
        unfollow(m);   // the followed routine returned
        return;
    }
    if (const TSimplifiedCode* cur = m.CurrentInstruction(); cur && cur->OpCode == inPrepare) {
        // A routine starts: a new run where the last one was followed from
        // its start level, so the routines with breakpoints decide again.
        if (level <= followedFrom) {
            unfollow(m);
            return;
        }
        levelLine(level) = kRoutineStart;
    }
    const TSimplifiedCode* next = m.NextInstruction();
    if (!next)
        return;
    const int line = lineOf(next);
    int& at = levelLine(level);
    if (line == 0 || line == at)
        return;
    // Back at a level whose line was not followed: the call that returned
    // is the record listed before.
    bool enters = true;
    if (at == kLineUnknown) {
        const TSimplifiedCode* call = recordBefore(m, next);
        enters = !call || lineOf(call) != line;
    }
    at = line;
    if (enters && std::find(breakLines.begin(), breakLines.end(), line) != breakLines.end())
        if (TatScriptBreakPoint* bp = breakPoints.LineBreakPoint(line))
            bp->HitLine(m);
}

TatScriptBreakPoints* TatVirtualMachine::BreakPoints() const { return &DebugState()->breakPoints; }

TatDebugWatches* TatVirtualMachine::DebugWatches() const { return DebugState()->watches.get(); }

uint64_t TatVirtualMachine::CodeGeneration() const { return DebugState()->codeGeneration; }

// ---------------------------------------------------------------------------
// Stepping

void TatVirtualMachine::DebugTraceInto()
{
    if (Paused()) {
        pSimplifiedCode next = FNextInstruction;
        if (next) {
            // Runs inside the pause wait, still paused: a call pauses again
            // at the callee's first record.
            TFlatCallsScope nested(*this);
            FCurrentInstruction = next;
            FNextInstruction = next->Next;
            FNextInstruction = next->Compute(*this, *next);
            if (Paused())
                takeBreakPointAtStop(*this, FStopInstruction);
        } else {
            SetPaused(false);
        }
    }
    if (Scripter())
        Scripter()->SingleDebugHookEvent();
}

void TatVirtualMachine::DebugStepOver()
{
    if (Paused()) {
        pSimplifiedCode next = FNextInstruction;
        SetPaused(false);
        if (next) {
            TFlatCallsScope nested(*this);
            FCurrentInstruction = next;
            FNextInstruction = next->Next;
            FNextInstruction = next->Compute(*this, *next);
            // At a routine's end the pause holds for the caller's next record.
            if (!FHalted) {
                SetPaused(true);
                takeBreakPointAtStop(*this, FStopInstruction);
            }
        }
    }
    if (Scripter())
        Scripter()->SingleDebugHookEvent();
}

void TatVirtualMachine::DebugTraceIntoLine()
{
    if (Paused()) {
        setFlag(dfAutoPause, true);
        FAutoPauseCurLine = DebugExecutionLine();
        FMaxPauseStackLevel = INT_MAX;
        setFlag(dfPaused, false);
    }
    if (Scripter())
        Scripter()->SingleDebugHookEvent();
}

void TatVirtualMachine::DebugStepOverLine()
{
    if (Paused()) {
        setFlag(dfAutoPause, true);
        FAutoPauseCurLine = DebugExecutionLine();
        FMaxPauseStackLevel = DebugStackLevel();
        setFlag(dfPaused, false);
    }
    if (Scripter())
        Scripter()->SingleDebugHookEvent();
}

void TatVirtualMachine::DebugRunUntilReturn()
{
    if (Paused()) {
        setFlag(dfAutoPause, true);
        FAutoPauseCurLine = DebugExecutionLine();
        FMaxPauseStackLevel = DebugStackLevel() - 1;
        setFlag(dfPaused, false);
    }
    if (Scripter())
        Scripter()->SingleDebugHookEvent();
}

void TatVirtualMachine::DebugRunToPoint(pSimplifiedCode instruction)
{
    BreakPoints()->InsertTempBreak(instruction);
    SetPaused(false);
    if (Scripter())
        Scripter()->SetRunning(true);
    else
        SetRunning(true);
    if (Scripter())
        Scripter()->SingleDebugHookEvent();
}

void TatVirtualMachine::DebugRunToLine(int line)
{
    if (TatScript* script = Script()) {
        TatScriptBreak* brk = script->Breaks()->Add();
        brk->SetAutoDestroy(true);
        brk->SetLine(line);
    }
    SetPaused(false);
    if (Scripter())
        Scripter()->SetRunning(true);
    else
        SetRunning(true);
    if (Scripter())
        Scripter()->SingleDebugHookEvent();
}

bool TatVirtualMachine::DebugToggleBreakPoint(pSimplifiedCode instruction)
{
    if (!instruction)
        return false;
    if (BreakPoints()->RemoveBreakPoint(instruction))
        return true;
    BreakPoints()->InsertNormalBreak(instruction);
    return false;
}

// A line's breakpoint patches its first record and stops where the run
// enters the line (breakpoints.h).
pSimplifiedCode TatVirtualMachine::DebugToggleBreakLine(int line)
{
    pSimplifiedCode record = InstructionByLine(line);
    if (record && !BreakPoints()->RemoveBreakPoint(record))
        BreakPoints()->InsertLineBreak(record);
    return record;
}

// ---------------------------------------------------------------------------
// The pause wait

void TatVirtualMachine::debugPause()
{
    takeBreakPointAtStop(*this, FStopInstruction);
    // Nothing to stop at (the routine ended): the pause holds for the
    // caller's next record.
    if (!FNextInstruction)
        return;
    TatMachineDebugState& d = *DebugState();
    ++d.hooking;
    waitingMachines().push_back(this);
    struct Unhook {
        TatVirtualMachine* m;
        TatMachineDebugState& d;
        ~Unhook()
        {
            auto& w = waitingMachines();
            for (auto it = w.end(); it != w.begin();) {
                if (*--it == m) {
                    w.erase(it);
                    break;
                }
            }
            --d.hooking;
        }
    } unhook{this, d};

    // The events the wait delivers are the application's.
    const TApplicationEvents application;
    if (Scripter())
        Scripter()->SingleDebugHookEvent();
    IMachineUserInterface* ui = Scripter() ? Scripter()->UserInterface() : nullptr;
    do {
        const bool hooked = Scripter() && Scripter()->DebugHookEvent();
        if (!hooked) {
            if (!ui) {
                // Nothing can end this pause: go on running.
                setFlag(dfPaused, false);
                break;
            }
            ui->ProcessEventsWhilePaused();
        }
    } while (Paused() && FNextInstruction && FNextInstruction != FStopInstruction && !d.raised);
    if (d.raised) {
        // The error is the paused record's: the one the run stands before
        // (a step or a line's breakpoint pauses after the record before it).
        std::exception_ptr error = d.raised;
        d.raised = nullptr;
        if (FNextInstruction)
            FCurrentInstruction = FNextInstruction;
        std::rethrow_exception(error);
    }
}

bool TatVirtualMachine::CapturePauseException(std::exception_ptr error)
{
    if (DebugState()->hooking == 0 || !error)
        return false;
    if (!DebugState()->raised)
        DebugState()->raised = error;
    return true;
}

bool CaptureExceptionInPause(std::exception_ptr error)
{
    auto& w = waitingMachines();
    return !w.empty() && w.back()->CapturePauseException(error);
}

// ---------------------------------------------------------------------------
// Event polling

void TatVirtualMachine::SetProcessEventsInterval(int ms)
{
    DebugState()->pollIntervalMs = ms > 0 ? ms : 0;
    DebugState()->pollCountdown = 0;
    DebugState()->lastPoll = std::chrono::steady_clock::now();
    setFlag(dfPollEvents, ms > 0);
}

void TatVirtualMachine::pollEvents()
{
    TatMachineDebugState& d = *DebugState();
    // The clock is read every 256 records only.
    if (--d.pollCountdown > 0)
        return;
    d.pollCountdown = 256;
    const auto now = std::chrono::steady_clock::now();
    if (now - d.lastPoll < std::chrono::milliseconds(d.pollIntervalMs))
        return;
    d.lastPoll = now;
    if (IMachineUserInterface* ui = Scripter() ? Scripter()->UserInterface() : nullptr) {
        const TApplicationEvents application;
        ui->ProcessPendingEvents();
    }
}
