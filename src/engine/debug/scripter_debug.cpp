// The scripter's debug interface: each operation works on the machine of
// the current script.
#include "engine/compiler/script.h"
#include "engine/debug/watches.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

TatScriptBreakPoints* TatCustomScripter::BreakPoints() const { return currentMachine()->BreakPoints(); }

TatScripterWatches* TatCustomScripter::Watches() const
{
    // Watches are made on the first request, which is why this const method fills FWatches and
    // casts its own constness away.
    if (!FWatches)
        FWatches.reset(new TatScripterWatches(const_cast<TatCustomScripter*>(this)));
    return FWatches.get();
}

// The deleter is defined where watches.h supplies the full type; deleting through a merely
// declared class would not run its destructor.
void TatCustomScripter::WatchesDeleter::operator()(TatScripterWatches* watches) const { delete watches; }

TatScript* TatCustomScripter::CurrentDebugScript() const
{
    // A run script of an object or form debugs as the class or form script
    // it was copied from: the source the user sees and sets breaks in.
    if (FCurrentScript && FCurrentScript->BaseScript())
        return FCurrentScript->BaseScript();
    // This also covers the case of no current script, where the result is nullptr.
    return FCurrentScript;
}

bool TatCustomScripter::InProcessExecute(const QString& scriptText)
{
    // A missing script or machine gives false instead of an exception. True says only that the
    // text was handed to the machine and the call returned, not what the text produced.
    TatVirtualMachine* machine = FCurrentScript ? FCurrentScript->VirtualMachine() : nullptr;
    if (!machine)
        return false;
    machine->InProcessExecute(scriptText);
    return true;
}

pSimplifiedCode TatCustomScripter::InstructionByLine(int row) const { return currentMachine()->InstructionByLine(row); }

pSimplifiedCode TatCustomScripter::EntryPoint(const QString& label) const { return currentMachine()->EntryPoint(label); }

// The stepping calls keep no machine between them: each one asks for the current machine again, so
// a step after a change of the current script acts on that script's machine.
void TatCustomScripter::DebugTraceInto() { currentMachine()->DebugTraceInto(); }
void TatCustomScripter::DebugStepOver() { currentMachine()->DebugStepOver(); }
void TatCustomScripter::DebugTraceIntoLine() { currentMachine()->DebugTraceIntoLine(); }
void TatCustomScripter::DebugStepOverLine() { currentMachine()->DebugStepOverLine(); }
void TatCustomScripter::DebugRunUntilReturn() { currentMachine()->DebugRunUntilReturn(); }
void TatCustomScripter::DebugRunToPoint(pSimplifiedCode instruction) { currentMachine()->DebugRunToPoint(instruction); }
void TatCustomScripter::DebugRunToLine(int line) { currentMachine()->DebugRunToLine(line); }

bool TatCustomScripter::DebugToggleBreakPoint(pSimplifiedCode instruction)
{
    return currentMachine()->DebugToggleBreakPoint(instruction);
}

pSimplifiedCode TatCustomScripter::DebugToggleBreakLine(int line) { return currentMachine()->DebugToggleBreakLine(line); }

int TatCustomScripter::DebugExecutionLine() const { return currentMachine()->DebugExecutionLine(); }

void TatCustomScripter::SetProcessEventsInterval(int ms)
{
    // Zero and negative values are both stored as 0, so -5 becomes 0 before a machine sees it.
    FProcessEventsInterval = ms > 0 ? ms : 0;
    for (int i = 0; i < FScripts->Count(); ++i) {
        // The setting is pushed to the machines that exist now, in every script and not just the
        // current one.
        TatVirtualMachines* machines = FScripts->Items(i)->VirtualMachines();
        for (int j = 0; j < machines->Count(); ++j)
            machines->Items(j)->SetProcessEventsInterval(FProcessEventsInterval);
    }
}
