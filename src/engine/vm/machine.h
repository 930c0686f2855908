#pragma once
// The virtual machine: runs one script's instruction list on a stack of
// variants, calls host routines through the argument interface, and routes
// errors into the script's try blocks or into run-time errors.
#include "engine/vm/instructions.h"
#include "engine/vm/machine_services.h"
#include "engine/values.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QString>
#include <algorithm>
#include <functional>
#include <exception>
#include <initializer_list>
#include <limits>
#include <memory>
#include <span>
#include <vector>

class Exception;
class TatProgram;
class TatScript;
class TatVirtualMachine;
class TatCustomScripter;
class TatClass;
class TatProperty;
class TatMethod;
namespace rtti { class Value; }
class TatScriptBreakPoints;
class TatDebugWatches;
class TatWatchBase;
struct TatMachineDebugState;

// A part of a machine that a floor above adds (the debugger's state): the
// machine owns it, tells it when its code is cleared, and hands it the
// pause wait and the polling of events during a run (both off the record
// loop's path: taken only while a debug flag is set).
class TatMachinePart {
public:
    virtual ~TatMachinePart() = default;
    virtual void Clear() {}
    // True while a watch or evaluation snippet runs inside a paused routine.
    virtual bool RunningSnippet() const { return false; }
    virtual void Pause(TatVirtualMachine& machine) = 0;
    virtual void PollEvents(TatVirtualMachine& machine) = 0;
    // After each record while line breakpoints are followed (dfLineBreaks):
    // the line each routine level stands on, and the breakpoint of a line
    // the run enters.
    virtual void TrackLine(TatVirtualMachine&) {}
};

// The debugger's commands that keys pressed in a script's window give
// (F7, F8 and F9 while the script is paused, Ctrl+F2 while it runs).
enum class TDebugCommand { TraceIntoLine, StepOverLine, Resume, Reset };

// What a host supplies for the scripts' user-interface services (message,
// input query, message box) and for the pause wait of a debugged script.
// The scripter passes it to its machines (TatCustomScripter::SetUserInterface).
class IMachineUserInterface {
public:
    virtual ~IMachineUserInterface() = default;
    virtual void ShowMessage(const QString& text) = 0;
    // True when confirmed; value holds the edited text.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // Returns the button code.
    virtual int MessageBox(const QString& text, int flags, const QString& caption) = 0;
    // Handles pending events, waiting for one when none is queued (one pass
    // of a paused machine's wait).
    virtual void ProcessEventsWhilePaused() = 0;
    // Handles the events already queued without waiting (a running script
    // that lets a host see its halt request).
    virtual void ProcessPendingEvents() {}
    // A debugger key pressed in a script's modal form: a host that debugs
    // the script carries the command out as its own debugger action does
    // and answers true; false leaves it to the scripter's own command.
    virtual bool DebugCommand(TDebugCommand) { return false; }
    // True when the host's own windows (a debugger's) must stay usable
    // while a script's modal form is up: the form then holds off the input
    // of the script's forms that were up when it came only.
    virtual bool HostWindowsStayUsable() const { return false; }
};

// Late-bound calls on automation (dispatch) objects; the automation library
// installs one process-wide. invokeFlags: 3 method or property get, 4 put.
class IDispatchCaller {
public:
    enum : int { DispatchMethodOrGet = 3, DispatchPropertyPut = 4 };
    virtual ~IDispatchCaller() = default;
    virtual Variant Invoke(VInterface* dispatch, const QString& name, int invokeFlags,
                           std::vector<Variant>& args) = 0;
};
IDispatchCaller* DispatchCaller();
void SetDispatchCaller(IDispatchCaller* caller);

// The system library's Ord and Chr (engine/vm/ordinals.cpp): the binder
// knows them and runs their calls in line.
void OrdRoutine(void*, TatVirtualMachine& machine);
void ChrRoutine(void*, TatVirtualMachine& machine);

class TatVirtualMachine : public TObject {
    VORN_CLASS(TatVirtualMachine)
public:
    static constexpr int StackSize = 3000;
    static constexpr int TempStackSize = 50;
    // Nested record loops (script calls, try blocks, nested executions)
    // allowed before a run-time error; each is one native recursion level.
    static constexpr int DefaultMaxNestingDepth = 4000;

    explicit TatVirtualMachine(TatProgram* program);
    ~TatVirtualMachine() override;
    TatVirtualMachine(const TatVirtualMachine&) = delete;
    TatVirtualMachine& operator=(const TatVirtualMachine&) = delete;

    // The program the machine runs, and the script that program is for the
    // floors above (nullptr for a program built without one).
    TatProgram* Program() const { return FProgram; }
    TatScript* Script() const;
    // The scripter that owns the script (engine/scripter.cpp), and the same
    // as the services the machine asks of it.
    TatCustomScripter* Scripter() const;
    IMachineServices* Services() const { return FServices; }

    // --- State ---------------------------------------------------------------
    const QString& LastExceptionMessage() const { return FLastExceptionMessage; }
    int LastExceptionLine() const { return FLastExceptionLine; }
    int LastExceptionCol() const { return FLastExceptionCol; }
    int LastExceptionHelpContext() const { return FLastExceptionHelpContext; }
    const QString& LastExceptionClassName() const { return FLastExceptionClassName; }
    bool Halted() const { return FHalted; }
    bool Running() const { return FRunning; }
    // True starts Execute (result dropped), false halts.
    void SetRunning(bool value);
    bool Paused() const { return (FDebugFlags & dfPaused) != 0; }
    // On a change: sets the flag, sets the scripter's Paused, fires OnPauseChanged.
    void SetPaused(bool value);
    // The flag alone, without events (the scripter's Paused sets it on every
    // machine). Going on ends a step that has not stopped yet (one whose
    // routine ended, returning or failing, before its next line): it stops
    // nowhere later.
    void SetPausedFlag(bool value)
    {
        setFlag(dfPaused, value);
        if (!value)
            setFlag(dfAutoPause, false);
    }
    bool CallExecHookEvent() const { return (FDebugFlags & dfExecHook) != 0; }
    void SetCallExecHookEvent(bool value) { setFlag(dfExecHook, value); }
    // Set while any record of the script is patched (breakpoints): every
    // record then runs on its own, none as part of a fused expression.
    void SetRecordsPatched(bool value) { setFlag(dfRecordsPatched, value); }
    pSimplifiedCode CurrentInstruction() const { return FCurrentInstruction; }
    pSimplifiedCode NextInstruction() const { return FNextInstruction; }
    void SetNextInstruction(pSimplifiedCode v) { FNextInstruction = v; }
    // Where the innermost inner run (a try block's part) ends; a pause wait
    // does not wait there.
    pSimplifiedCode StopInstruction() const { return FStopInstruction; }
    pSimplifiedCode PrepareInstruction() const { return FPrepareInstruction; }
    bool Initialized() const { return FInitialized; }
    int StackTop() const { return FStackTop; }
    int StackBase() const { return FStackBase; }
    int InTryExcept() const { return FInTryExcept; }
    // Whether a script try-except takes this machine's errors, for a scope:
    // a routine of another script (a unit's, an object's, a form's, an
    // event's routine run by the statement that set off the event) that a
    // script calls from inside a try-except raises into that try, as a
    // routine of its own would (the error goes to the caller's handler as
    // it is, and the host hears nothing of it); an event routine that the
    // application runs has no try around it (its error ends the event and
    // is reported there, whatever try the code it interrupted was in).
    class TTryScope {
    public:
        TTryScope(TatVirtualMachine& machine, bool caught)
            : FMachine(machine), FSaved(machine.FInTryExcept)
        {
            machine.FInTryExcept = caught ? (FSaved > 0 ? FSaved : 1) : 0;
        }
        ~TTryScope() { FMachine.FInTryExcept = FSaved; }
        TTryScope(const TTryScope&) = delete;
        TTryScope& operator=(const TTryScope&) = delete;

    private:
        TatVirtualMachine& FMachine;
        int FSaved;
    };
    // Events and their errors. An event that a host routine sets off as it
    // runs (the click it makes, the text it changes, the form it shows or
    // closes) runs inside the statement that called it: the event's error
    // is that statement's, raised into the script when the host routine
    // returns, where a try-except takes it and a try-finally runs its
    // finally part. Events a message loop delivers (the user's, a timer's,
    // those of a pause) are the application's: their errors are reported
    // and the run goes on.
    //
    // Each run (Execute, ExecuteSubroutine) notes the thread's event loops
    // and application scopes as it begins; an event raised while they are
    // the same belongs to the innermost run's statement.
    //
    // A scope in which events are the application's: code that delivers
    // queued events (a modal form's wait, a pause, polling), and events the
    // platform's forms handle themselves (OnCreate, OnDestroy).
    class TApplicationEvents {
    public:
        TApplicationEvents();
        ~TApplicationEvents();
        TApplicationEvents(const TApplicationEvents&) = delete;
        TApplicationEvents& operator=(const TApplicationEvents&) = delete;
    };
    // The machine whose statement an event raised now belongs to: the
    // innermost run's, when no message loop or application scope began
    // since that run did; nullptr for the application's events.
    static TatVirtualMachine* EventCaller();
    // Hands the error of an event to the statement of the innermost run
    // (this machine's, as EventCaller gave it): raised into the script
    // once the host routine that set off the event returns. The first
    // error is kept.
    void SetEventError(const Exception& error);
    // Whether an event's error waits for the host routine the innermost run
    // is in: that routine sets off no more events (no handler runs) and
    // returns soon.
    static bool EventFailed();
    // Routine levels: nested record loops and the call frames inside them.
    int DebugStackLevel() const { return FDebugStackLevel + FFrameCount; }
    // Native recursion levels in use (record loops and try-block runs).
    int NestingDepth() const { return FNestingDepth + FFrameCount; }
    // Whether the calling thread's native stack is nearly used up: a run
    // started now could not end before it runs out (a recursion through
    // events, a handler raising its own event again, ends here as the
    // script's stack overflow, however small the stack is). Cheap: one
    // comparison with a bound taken once per thread. With spare, whether
    // no more than that is left above the bound.
    static bool NativeStackLow(size_t spare = 0)
    {
        const char* floor = tNativeStackFloor;
        if (!floor) [[unlikely]]
            floor = nativeStackFloor();
        return static_cast<const char*>(__builtin_frame_address(0)) < floor + spare;
    }
    // The calling thread's native stack: its lowest address and its size
    // (false when not known).
    static bool NativeStackBounds(const char*& low, size_t& size);
    int MaxNestingDepth() const { return FMaxNestingDepth; }
    void SetMaxNestingDepth(int v)
    {
        FMaxNestingDepth = v;
        settleFlatCalls();
    }
    // A value-stack slot; a run-time error outside the stack.
    Variant& StackSlot(int index);

    // The scripter's OnDebugHook (engine/scripter.cpp); without a scripter
    // none, and setting it does nothing.
    const std::function<void(TObject*)>& OnDebugHook() const;
    void SetOnDebugHook(std::function<void(TObject*)> handler);

    // Events (sender: the machine).
    std::function<void(TatVirtualMachine*)> OnExecHook;
    std::function<void(TatVirtualMachine*)> OnPauseChanged;
    std::function<void(TatVirtualMachine*)> OnRunningChanged;

    // --- Execution -------------------------------------------------------------
    Variant Execute(const Variant& input);
    Variant Execute();
    // Runs the routine named label (the main block when empty). input Null:
    // no arguments; a variant array: one argument per element; otherwise
    // the single argument. Arguments are passed by value.
    Variant ExecuteSubroutine(const QString& label, const Variant& input);
    Variant ExecuteSubroutine(const QString& label);
    // Host open-array form: var parameters of the routine get references,
    // and each vtVariant argument receives its final value after the run.
    Variant ExecuteSubroutine(const QString& label, std::span<const TVarRec> args);
    Variant ExecuteSubroutine(const QString& label, std::initializer_list<TVarRec> args)
    {
        return ExecuteSubroutine(label, std::span<const TVarRec>(args.begin(), args.size()));
    }
    void Halt();
    // Runs the script's global part once (as ExecuteSubroutine does before
    // the main block) without running a routine.
    void InitializeGlobals();
    // Reports a run-time error at the current record through the script
    // (EatScripterRuntime); raises EatRuntimeError when the script has no
    // scripter to report to, or inside a script try-except, which takes it.
    [[noreturn]] void RuntimeError(const QString& msg);
    // Raises an error of the script from a host routine, which returns
    // right after it. Called by a host call record (no debugging active),
    // the error waits in the machine once the routine has returned and the
    // machine unwinds its routines and try blocks to the handler that takes
    // it, without a native exception; elsewhere the error is thrown at once.
    void RaiseFromHost(const Exception& error);
    // Drops breakpoints and state, all stack slots Null.
    void Clear();

    // Binds the script's list (handlers, targets, classes, members).
    virtual void SolveAbsoluteAddressing();
    TatClass* FindClassForBinding(int hint, const QString& name);
    TatProperty* FindPropertyForBinding(TatClass* cls, int hint, const QString& name, const QString& className);
    TatMethod* FindMethodForBinding(TatClass* cls, int hint, const QString& name, const QString& className);
    // Late-bound member access (bound into vProc of late inCallProc records).
    void LateBoundGet(TatVirtualMachine& machine);
    void LateBoundSet(TatVirtualMachine& machine);
    void LateBoundCall(TatVirtualMachine& machine);

    // The first inPrepare record named label (any case); run-time error when none.
    pSimplifiedCode EntryPoint(const QString& label);
    // The first record on the line; nullptr when none.
    pSimplifiedCode InstructionByLine(int row) const;
    // Line of the next record; -1 when none.
    int DebugExecutionLine() const;

    // --- Argument interface of host routines -----------------------------------
    int InputArgCount() const;
    Variant GetInputArg(int index);
    Variant GetInputArgAsVariant(int index) { return GetInputArg(index); }
    QString GetInputArgAsString(int index);
    QString GetInputArgAsWideString(int index);
    int32_t GetInputArgAsInteger(int index);
    int64_t GetInputArgAsInt64(int index);
    uint64_t GetInputArgAsUInt64(int index);
    bool GetInputArgAsBoolean(int index);
    double GetInputArgAsFloat(int index);
    double GetInputArgAsDateTime(int index);
    QChar GetInputArgAsChar(int index);
    QChar GetInputArgAsWideChar(int index);
    // The live object the argument carries; nullptr for nil. A value naming
    // no live object is a run-time error.
    TObject* GetInputArgAsObject(int index);
    // The same, also checked to be of class T (or nil).
    template<class T>
    T* GetInputArgAsObjectOf(int index)
    {
        TObject* obj = GetInputArgAsObject(index);
        checkObjectClass(obj, T::StaticClass());
        return static_cast<T*>(obj);
    }
    // The class reference of a class entry value (as pushed by inPushClass).
    TClass GetInputArgAsClass(int index);
    Variant GetArrayIndex(int dim);
    int32_t GetArrayIndexAsInteger(int dim);
    QString GetArrayIndexAsString(int dim);
    // How many indexes the host call being served was given (a property
    // read or written with indexes).
    int ArrayIndexCount() const;
    // The element of a value at all the indexes of the host call being
    // served, and the store of a value into that element of a target: as an
    // indexed variable reads and writes it (nested arrays, a text's
    // character, an object's default property). For a property that holds
    // a whole value, such as a script's global reached as a member.
    Variant ElementAtArrayIndexes(const Variant& value);
    void StoreAtArrayIndexes(Variant& target, const Variant& value);
    void ReturnOutputArg(const Variant& value);
    void ReturnOutputArg(Variant&& value);
    void ReturnOutputArgAsVariant(const Variant& value) { ReturnOutputArg(value); }
    // Writes through a by-reference argument; run-time error
    // "Method expects argument %d as variable reference" otherwise.
    void SetInputArg(int index, const Variant& value);
    void SetInputArgIfByRef(int index, const Variant& value);
    // Typed values (rtti_dispatch.cpp): the result as a script value
    // (ScrValueToVariant: a record becomes a new record wrapper), and a
    // by-reference argument written with an object as its reference, an
    // Integer as an Integer, another ordinal as a 64-bit integer.
    void ReturnOutputArgValue(const rtti::Value& value);
    void SetInputArgValue(int index, const rtti::Value& value);

    // The object of the host call (nil for class calls and automation
    // objects). For a member bound at compile time the machine has checked
    // that it is nil or of the member's class.
    TObject* CurrentObject() const { return FCurrentObject; }
    // The value the call's object came from (an interface value when the
    // object is reached through an interface, such as a record wrapper).
    const Variant& CurrentOleObject() const { return FCurrentOleObject; }
    TatClass* CurrentClass() const;
    QString CurrentMethodName() const;
    QString CurrentPropertyName() const;
    // Script class name of a script-based object; empty for host objects
    // (script-defined classes and forms hook in here).
    virtual QString GetScriptClassName(TObject* object);
    // The run script of a script form being created (code/script_objects.cpp).
    TatScript* CreateFormInstanceScript(TObject* form);

    // --- User-interface services ----------------------------------------------
    // Forward to the scripter's user interface when one is installed; without
    // one: no message, no input (false), button 0, and a pause that cannot
    // be serviced ends at once.
    virtual void DoShowMessage(const QString& text);
    virtual bool DoInputQuery(const QString& caption, const QString& prompt, QString& value);
    virtual int DoMessageBox(const QString& text, int flags, const QString& caption);
    // The pause wait of the debugger's part; without a debugger nothing can
    // end a pause, so the run goes on.
    virtual void DoPause();
    virtual void RunningChanged();

    // --- Debugging (engine/debug) ---------------------------------------------
    TatScriptBreakPoints* BreakPoints() const;
    TatDebugWatches* DebugWatches() const;
    // Made on first use by the debugger floor (engine/debug/machine_debug.cpp).
    TatMachineDebugState* DebugState() const;
    // A watch's or an evaluation's snippet runs inside the machine: its
    // errors are the watch's status, never reported to the scripter's
    // handlers.
    bool RunningSnippet() const { return FDebug && FDebug->RunningSnippet(); }
    void DebugTraceInto();
    void DebugStepOver();
    void DebugTraceIntoLine();
    void DebugStepOverLine();
    void DebugRunUntilReturn();
    void DebugRunToPoint(pSimplifiedCode instruction);
    void DebugRunToLine(int line);
    bool DebugToggleBreakPoint(pSimplifiedCode instruction);
    pSimplifiedCode DebugToggleBreakLine(int line);
    // Compiles and runs the text inside the running routine; internal error
    // "Script is not running for debug" when the machine does not run.
    void InProcessExecute(const QString& scriptText);
    // A snippet compiled as a continuation of the paused routine, and its run
    // with the machine's state saved and restored (the watch, when given,
    // receives the result).
    void CompileDebugScript(TatScript* snippet);
    void RunDebugScript(TatScript* snippet, TatWatchBase* watch);
    // While a pause wait runs: keeps an error raised by host code inside the
    // wait; the wait raises it as the paused record's error. False when no
    // wait runs.
    bool CapturePauseException(std::exception_ptr error);
    // With ms > 0 the machine lets its user interface handle queued events
    // about every ms milliseconds of run time (a halt request is then seen
    // by a script that never pauses); 0 turns it off.
    void SetProcessEventsInterval(int ms);
    // Counts the clears of the machine's code (each recompile).
    uint64_t CodeGeneration() const;

    // --- Record loop ---------------------------------------------------------------
    // Runs from CurrentInstruction in a new frame with argc arguments below;
    // returns the number of values the routine added to the stack. Script
    // calls made by its records run in the same loop, each with a frame on
    // the machine's call stack, unless debugging is active or the call is
    // made from a nested run of records (try blocks, stepping, snippets),
    // which run the callee in a loop of its own as before. An error that
    // leaves the routine is thrown.
    int RunInstructions(int argc);
    // Runs a routine from its inPrepare record with argc pushed arguments.
    Variant RunFromEntry(pSimplifiedCode entry, int argc);

protected:
    friend struct TatMachineHandlers;
    friend class TatScript;
    friend struct TatMachineDebugState;

    enum : uint32_t {
        dfAutoPause = 1, dfPaused = 2, dfExecHook = 4, dfRecordsPatched = 8, dfPollEvents = 16, dfLineBreaks = 32,
        // An event's error waits for the running host call (SetEventError).
        dfEventError = 64
    };
    // The frame of the running routine (the fields of the same names).
    struct TFrameRegisters {
        int base, inputBase, outputBase, inputOffset, argBase, indexBase;
        pSimplifiedCode prepare;
    };
    void setFlag(uint32_t flag, bool on)
    {
        FDebugFlags = on ? (FDebugFlags | flag) : (FDebugFlags & ~flag);
        settleFlatCalls();
    }
    void setHalted(bool on)
    {
        FHalted = on;
        settleFlatCalls();
    }
    void afterRecordDebug();
    // The debugger's part, made by the services when there is none yet;
    // nullptr without services.
    TatMachinePart* debugPart();
    // The pause wait and the event polling (engine/debug/machine_debug.cpp).
    void debugPause();
    void pollEvents();
    void runLoop();
    // What a script call running in the caller's loop saved of the caller's
    // state (the state the nested loop of a call saves and restores).
    // (The stack top at the call, arguments included, is the callee's
    // stack base.)
    struct TCallFrame {
        pSimplifiedCode call;      // the inCall record
        int outputBase;            // the call's: the caller's output base after it
        TFrameRegisters regs;      // the caller's
    };
    // Ends the innermost call frame: the caller's state back, the arguments
    // popped (and the result pushed when the call's next record pushes it);
    // returns the caller's next record (nil after a halt).
    [[gnu::noinline]] pSimplifiedCode returnFromFrame();
    void restoreFrame(const TCallFrame& f);
    // RunInstructions with an error that leaves the routine kept waiting
    // (FPendingError) for the caller's handler.
    int runInstructions(int argc);
    // A script error waiting to be taken, raised at the record at.
    void pend(std::unique_ptr<Exception> error, pSimplifiedCode at);
    // The waiting error, taken; the current record is the one that raised it.
    std::unique_ptr<Exception> takePending();
    // The waiting error thrown from the record that raised it.
    [[noreturn]] void throwPending();
    // One routine level of the waiting error leaving a record loop: passed
    // on as it is while a script try-except runs, otherwise recorded and
    // turned into the run-time error the script reports (which then waits).
    void routePending();
    // The run-time error's text for an error at the current record.
    QString runtimeErrorText(const Exception& e) const;
    // The error of an event that the innermost run's host call set off,
    // when that run is this machine's (taken: its wait ends); nullptr
    // otherwise.
    std::unique_ptr<Exception> takeEventError();
    // Raises that error when it waits (after the record that set it off,
    // also where an inner run ends at that record).
    void raiseEventError();
    // The error a host call of this machine ended with: an event's error
    // that it set off before goes first (the host code after the event
    // ran on only to return).
    std::unique_ptr<Exception> hostCallError(const Exception& error);
    // No script call gets a frame in the running record loop, for a scope,
    // and no routine of the loop's frames ends in it: the first frame of
    // the loop is put past any. The bounds the scope found come back as
    // they were when nothing settled them meanwhile (a loop that ends puts
    // its own settling back so: see runInstructions), else they are
    // settled again.
    struct TFlatCallsScope {
        TatVirtualMachine& m;
        bool saved;
        int savedFrameBase;
        uint64_t savedBounds;
        uint64_t savedSettles;
        explicit TFlatCallsScope(TatVirtualMachine& machine)
            : m(machine), saved(machine.FFlatCalls), savedFrameBase(machine.FFrameBase),
              savedBounds(machine.FFlatBounds), savedSettles(machine.FFlatSettles)
        {
            m.FFlatCalls = false;
            m.FFrameBase = m.FFlatBase = std::numeric_limits<int>::max();
            m.FFrameRoom = 0;
        }
        ~TFlatCallsScope()
        {
            m.FFlatCalls = saved;
            m.FFrameBase = savedFrameBase;
            if (m.FFlatSettles == savedSettles) [[likely]]
                m.FFlatBounds = savedBounds;
            else
                m.settleFlatCalls();
        }
        TFlatCallsScope(const TFlatCallsScope&) = delete;
        TFlatCallsScope& operator=(const TFlatCallsScope&) = delete;
    };
    // Runs the records before the main entry; false when it was halted.
    bool runGlobalInitialization();
    void ensureReady();
    void CheckNotHalted();
    void clearLastError();
    void recordLastError(const Exception& e);
    void resetUpperSlots();
    Variant executeCore(const QString& label, std::vector<Variant>& args);
    void checkObjectClass(TObject* obj, TClass cls);
    [[noreturn]] void stackOverflow();
    [[noreturn]] void stackUnderflow();
    // Makes slots up to index (exclusive end) writable: raises the bound of
    // the used part of the stack; stack overflow beyond the stack.
    [[gnu::noinline]] void extendUsed(int end);
    [[noreturn]] void tooDeep();
    // A run nested in native code (a host routine or an event calling back
    // into a script, a try block's inner run) finds room left on the
    // thread's native stack (NativeStackLow), else it ends with the
    // script's stack overflow.
    [[gnu::noinline]] void checkNativeStack();
    // The bound of NativeStackLow on this thread, taken the first time.
    static thread_local const char* tNativeStackFloor;
    static const char* nativeStackFloor();

    // Hot state first.
    int FStackTop = 0;
    // Slots from here up hold Null: what a run wrote lies below, so
    // clearing the stack after a run clears only up to here.
    int FStackUsed = 0;
    pSimplifiedCode FNextInstruction = nullptr;
    pSimplifiedCode FCurrentInstruction = nullptr;
    uint32_t FDebugFlags = 0;
    // The running routine's frame, saved and restored whole around a call.
    union {
        struct {
            int FStackBase;
            int FInputBase;
            int FOutputBase;
            int FInputOffset;
            int FCurrentInputArgBase;
            int FCurrentArrayIndexBase;
            pSimplifiedCode FPrepareInstruction;
        };
        TFrameRegisters FRegisters{};
    };
    int FTempStackTop = 0;
    int FNestingDepth = 0;
    int FMaxNestingDepth = DefaultMaxNestingDepth;
    // Set while the record loop runs a handler directly: a script call then
    // gets a frame on the call stack instead of a nested loop.
    bool FFlatCalls = false;
    // Set while a host call record (no debugging active) runs its host
    // routine: an error it raises through RaiseFromHost waits in
    // FPendingError, and the record hands the raised record (see
    // TatMachineHandlers::raisedRecord) to the loop that runs it.
    const TSimplifiedCode* FHostCatches = nullptr;   // the host call record then
    // A script error on its way to the handler that takes it: the loops,
    // try blocks and routine calls pass it on without a native exception.
    std::unique_ptr<Exception> FPendingError;
    pSimplifiedCode FPendingRecord = nullptr;        // the record that raised it
    int FFrameCount = 0;
    int FFrameBase = 0;   // first frame of the innermost record loop
    int FFrameCapacity = 0;
    // The frame count up to which a script call gets a frame in the running
    // loop: none without flat calls or with a debug flag set, else as the
    // call stack's room and the nesting bound allow. And the frames above
    // which a routine ends in the running loop: none with a debug flag set
    // or after a halt, else those above the loop's first. Settled where any
    // of what they depend on changes.
    // (Both in one word: a scope saves and puts them back at once.)
    union {
        struct {
            int FFrameRoom;
            int FFlatBase;
        };
        uint64_t FFlatBounds = 0;
    };
    // Counts the settlings in force: a scope that puts the bounds back as
    // they were puts the count back too (see TFlatCallsScope).
    uint64_t FFlatSettles = 0;
    void settleFlatCalls()
    {
        ++FFlatSettles;
        FFrameRoom = FFlatCalls && !FDebugFlags ? std::min(FFrameCapacity, FMaxNestingDepth - FNestingDepth) : 0;
        FFlatBase = FDebugFlags || FHalted ? std::numeric_limits<int>::max() : FFrameBase;
    }
    std::unique_ptr<TCallFrame[]> FFrames;
    [[gnu::noinline]] void growFrames();
    int FDebugStackLevel = 0;
    // The appends in progress (see fused_appends.cpp): statements that store
    // into the text they start from, whose pieces wait on the stack above
    // that text (slot) until the store; innermost last.
    struct TAppendMark {
        int slot;         // the stack slot of the text the statement started from
        int pieces;       // the pieces waiting above it
        int64_t length;   // the length of the text and the pieces together
    };
    std::vector<TAppendMark> FAppendMarks;
    TObject* FCurrentObject = nullptr;
    TatClass* FCurrentClass = nullptr;
    Variant FCurrentOleObject;

    TatProgram* FProgram;
    IMachineServices* FServices;
    QString FLastExceptionMessage;
    int FLastExceptionLine = 0;
    int FLastExceptionCol = 0;
    int FLastExceptionHelpContext = 0;
    QString FLastExceptionClassName;
    bool FHalted = false;
    bool FRunning = false;
    bool FInitialized = false;
    bool FFastSolving = true;
    bool FInGlobalInit = false;
    int FInTryExcept = 0;
    int FAutoPauseCurLine = 0;
    int FMaxPauseStackLevel = 0;
    pSimplifiedCode FMainBegin = nullptr;
    pSimplifiedCode FStopInstruction = nullptr;
    int FInitialStackTop = 0;
    QString FTempCurrentPropertyName;
    const TGenericProc* FComputeProcs;
    mutable std::unique_ptr<TatMachinePart> FDebug;

    bool FStackNulled = false;   // Clear has made every slot Null once
    // The slots below this have been in use; those above are still the
    // zeroed pages they were made as (Empty, not yet present in memory).
    int FStackHigh = 0;
    // StackSize slots in pages of their own, taken as they are first
    // written: most machines (each form's or object's) use a few of them.
    Variant* FProcStack;
    Variant FTempStack[TempStackSize];
};
