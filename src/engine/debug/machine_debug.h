#pragma once
// The debugging state a machine keeps: its breakpoints and watches, the
// nesting of its pause waits with the error captured inside one, and the
// event polling of a run that never pauses.
#include "engine/debug/breakpoints.h"
#include "engine/vm/machine.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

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

    TatScriptBreakPoints breakPoints;
    std::unique_ptr<TatDebugWatches> watches;
    int hooking = 0;
    std::exception_ptr raised;
    int pollIntervalMs = 0;
    int pollCountdown = 0;
    std::chrono::steady_clock::time_point lastPoll;
    uint64_t codeGeneration = 0;
};

// Hands an error raised by host code inside the innermost pause wait to
// that wait, which raises it as the paused record's error; false when no
// wait runs (the host then reports it itself). Hosts call this at the
// boundary of their event handlers.
bool CaptureExceptionInPause(std::exception_ptr error);
