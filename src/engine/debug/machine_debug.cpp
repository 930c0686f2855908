// The machine's debug commands: stepping by record and by line, running to
// a record or a line, toggling breakpoints, the pause wait that keeps the
// host's events flowing, and event polling for runs that never pause.
#include "engine/debug/machine_debug.h"
#include "engine/debug/script_breaks.h"
#include "engine/debug/watches.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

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
    if (next && next != stop && next->OpCode == inBreakPoint)
        m.SetNextInstruction(next->Compute(m, *next));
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
            TFlatCallsScope nested(*this, false);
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
            TFlatCallsScope nested(*this, false);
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

pSimplifiedCode TatVirtualMachine::DebugToggleBreakLine(int line)
{
    pSimplifiedCode record = InstructionByLine(line);
    DebugToggleBreakPoint(record);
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
        std::exception_ptr error = d.raised;
        d.raised = nullptr;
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
    if (IMachineUserInterface* ui = Scripter() ? Scripter()->UserInterface() : nullptr)
        ui->ProcessPendingEvents();
}
