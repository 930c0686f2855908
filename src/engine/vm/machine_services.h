#pragma once
// What a machine asks of the scripter that owns its script: the settings of
// its runs, the current script, the user-interface services and the reports
// of its start, stop and pause. The scripter implements it; the machine
// holds this interface, never the scripter.
#include "engine/host/scripter_services.h"

#include <cstdint>
#include <memory>

class IMachineUserInterface;
class TatObject;
class TatMachinePart;
class TatProgram;
class TatVirtualMachine;

// Creates a machine for a program; the process-wide default makes a plain
// TatVirtualMachine, a user-interface layer may install its own class.
using TMachineFactory = TatVirtualMachine* (*)(TatProgram* program);
TMachineFactory DefaultMachineClass();
void SetDefaultMachineClass(TMachineFactory factory);
// The engine's own machine class (the process-wide default until a program
// installs another).
TMachineFactory EngineMachineClass();

class IMachineServices : public IScripterServices {
public:
    // Machine class for new programs (nullptr: programs get no machine) and
    // the nested record loops allowed to their machines.
    virtual TMachineFactory MachineClass() const = 0;
    virtual int MaxNestingDepth() const = 0;
    // How often a running machine lets the user interface handle queued
    // events, in ms of run time (0: never); every new script's machine
    // takes it.
    virtual int ProcessEventsInterval() const { return 0; }
    // The most elements one string or array that a script makes may hold.
    virtual int64_t MaxElements() const = 0;
    // Locals start uninitialized (no clearing of the stack before a run).
    virtual bool PreventStackInitialization() const = 0;
    // The default instance of the scripter's global routines and properties.
    virtual TatObject* InternalInstance() const = 0;
    virtual IMachineUserInterface* UserInterface() const = 0;
    virtual void SetCurrentScript(TatScript* script) = 0;
    // True while the machine of any of the scripter's scripts runs.
    virtual bool Running() const = 0;
    // Sets every machine's paused flag.
    virtual void SetPaused(bool value) = 0;
    // A machine started or stopped; a machine is about to run a routine
    // (label) or the main block (empty label).
    virtual void DoRunningChanged(TatVirtualMachine* machine) = 0;
    virtual void DoBeforeExecute(TatVirtualMachine* machine, const QString& label) = 0;
    // The debugger's part of a machine (its breakpoints, watches and pause
    // wait).
    virtual std::unique_ptr<TatMachinePart> NewMachinePart(TatVirtualMachine* machine) = 0;

protected:
    ~IMachineServices() = default;
};
