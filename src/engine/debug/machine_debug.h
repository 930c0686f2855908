#pragma once
// The debugging state a machine keeps: its breakpoints and watches, the
// nesting of its pause waits with the error captured inside one, and the
// event polling of a run that never pauses.
#include "engine/debug/breakpoints.h"
#include "engine/vm/machine.h"

#include <chrono>
#include <climits>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class TatVirtualMachine;
class TatDebugWatches;

struct TatMachineDebugState : TatMachinePart {
    explicit TatMachineDebugState(TatVirtualMachine* machine);
    ~TatMachineDebugState() override;
    // The machine's code is cleared (recompile): breakpoints go, the
    // generation counts up.
    void Clear() override;
    void Pause(TatVirtualMachine& machine) override { machine.debugPause(); }
    void PollEvents(TatVirtualMachine& machine) override { machine.pollEvents(); }

    // Line breakpoints (breakpoints.h). The machine follows the line each
    // routine level stands on from the start of a routine that holds a line
    // with a breakpoint (or, for one set while a run is in progress, from
    // then on for that whole run) until it leaves that routine; a record
    // that enters a line with a breakpoint hits it.
    void TrackLine(TatVirtualMachine& machine) override;
    void RoutineStarts(TatVirtualMachine& machine);
    void LinesChanged(TatVirtualMachine& machine, std::vector<int> lines);

    TatScriptBreakPoints breakPoints;
    std::unique_ptr<TatDebugWatches> watches;
    int hooking = 0;
    std::exception_ptr raised;
    int pollIntervalMs = 0;
    int pollCountdown = 0;
    std::chrono::steady_clock::time_point lastPoll;
    uint64_t codeGeneration = 0;
    // The lines with a breakpoint; per routine level, the line it stands
    // on; the lowest level followed.
    std::vector<int> breakLines;
    std::vector<int> levelLines;
    int followedFrom = INT_MAX;
    // Set while a pause takes the breakpoint of the record it stops before
    // (that stop is the record's line entered).
    bool stopping = false;
    // Watch and evaluation snippets run inside the paused routine: they
    // leave the line following alone.
    int snippets = 0;
    bool RunningSnippet() const override { return snippets > 0; }

private:
    void follow(TatVirtualMachine& machine, int from);
    void unfollow(TatVirtualMachine& machine);
    int& levelLine(int level);
};

// Hands an error raised by host code inside the innermost pause wait to
// that wait, which raises it as the paused record's error; false when no
// wait runs (the host then reports it itself). Hosts call this at the
// boundary of their event handlers.
bool CaptureExceptionInPause(std::exception_ptr error);
