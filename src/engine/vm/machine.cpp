#include "engine/vm/machine.h"
#include "engine/errors.h"
#include "engine/vm/machine_internal.h"
#include "engine/names.h"
#include "engine/host/registry.h"
#include "engine/vm/program.h"
#include "engine/host/scriptinfo.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
TatVirtualMachine* createPlainMachine(TatProgram* program) { return new TatVirtualMachine(program); }
TMachineFactory g_defaultMachineClass = &createPlainMachine;
} // namespace

TMachineFactory DefaultMachineClass() { return g_defaultMachineClass; }
void SetDefaultMachineClass(TMachineFactory factory) { g_defaultMachineClass = factory; }
TMachineFactory EngineMachineClass() { return &createPlainMachine; }

VORN_CLASS_IMPL(TatVirtualMachine, TObject)

namespace {
IDispatchCaller* g_dispatchCaller = nullptr;
}

IDispatchCaller* DispatchCaller() { return g_dispatchCaller; }
void SetDispatchCaller(IDispatchCaller* caller) { g_dispatchCaller = caller; }

namespace {
constexpr size_t kStackBytes = size_t(TatVirtualMachine::StackSize) * sizeof(Variant);

// Zeroed pages are Empty values (no type, nothing owned).
Variant* mapStack()
{
    void* p = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<Variant*>(p);
}

// Calls f(begin, end) for the runs of slots from `from` up that lie in
// pages present in memory: slots past those in use may have been written
// (a getter's result above its indexes); a page never written holds Empty
// values, and is not read (reading it would make it present).
template<class F>
void forWrittenSlots(Variant* stack, int from, F f)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t pages = (kStackBytes + page - 1) / page;
    unsigned char present[64];
    if (pages > sizeof present || page % sizeof(Variant) != 0 || mincore(stack, kStackBytes, present) != 0) {
        f(from, TatVirtualMachine::StackSize);
        return;
    }
    const int perPage = int(page / sizeof(Variant));
    for (size_t p = 0; p < pages; ++p) {
        const int begin = std::max(from, int(p) * perPage);
        const int end = std::min(TatVirtualMachine::StackSize, int(p + 1) * perPage);
        if ((present[p] & 1) && begin < end)
            f(begin, end);
    }
}
} // namespace

TatVirtualMachine::TatVirtualMachine(TatProgram* program)
    : FProgram(program), FServices(program ? program->Services() : nullptr), FComputeProcs(TatMachineHandlers::table()),
      FProcStack(mapStack())
{
}

TatScript* TatVirtualMachine::Script() const { return FProgram ? FProgram->Script() : nullptr; }

TatVirtualMachine::~TatVirtualMachine()
{
    for (int i = 0; i < FStackHigh; ++i)
        FProcStack[i].~Variant();
    forWrittenSlots(FProcStack, FStackHigh, [this](int begin, int end) {
        for (int i = begin; i < end; ++i)
            FProcStack[i].~Variant();
    });
    munmap(FProcStack, kStackBytes);
}

void TatVirtualMachine::Clear()
{
    if (FDebug)
        FDebug->Clear();
    FDebugStackLevel = 0;
    FNestingDepth = 0;
    FFrameCount = 0;
    settleFlatCalls();
    FRunning = false;
    setHalted(false);
    FMainBegin = nullptr;
    FInitialized = false;
    FInTryExcept = 0;
    FStackTop = 0;
    FTempStackTop = 0;
    FCurrentInstruction = nullptr;
    FNextInstruction = nullptr;
    FPrepareInstruction = nullptr;
    FStopInstruction = nullptr;
    FCurrentObject = nullptr;
    FCurrentClass = nullptr;
    FCurrentOleObject.clear();
    FHostCatches = nullptr;
    FPendingError.reset();
    FPendingRecord = nullptr;
    // Every slot becomes Null: those in use now; those in use before hold
    // Null already; those never in use become Null as they first come into
    // use (extendUsed). The first time, also what was written past them.
    for (int i = 0; i < FStackUsed; ++i)
        FProcStack[i].setNull();
    if (!FStackNulled)
        forWrittenSlots(FProcStack, FStackUsed, [this](int begin, int end) {
            for (int i = begin; i < end; ++i)
                if (FProcStack[i].vt() != varEmpty)
                    FProcStack[i].setNull();
        });
    FStackNulled = true;
    FStackUsed = 0;
    for (Variant& v : FTempStack)
        v.clear();
}

Variant& TatVirtualMachine::StackSlot(int index)
{
    if (unsigned(index) >= unsigned(FStackUsed))
        extendUsed(index + 1);
    return FProcStack[index];
}

void TatVirtualMachine::extendUsed(int end)
{
    if (end <= 0 || end > StackSize)
        stackOverflow();
    // A little more than asked, so pushes rarely come here.
    FStackUsed = std::max(FStackUsed, std::min(int(StackSize), end + 32));
    if (FStackUsed > FStackHigh) {
        // (A slot written past those in use keeps what it holds.)
        if (FStackNulled)
            for (int i = FStackHigh; i < FStackUsed; ++i)
                if (FProcStack[i].vt() == varEmpty)
                    FProcStack[i].setNull();
        FStackHigh = FStackUsed;
    }
}

void TatVirtualMachine::RaiseFromHost(const Exception& error)
{
    if (!FHostCatches || FHostCatches != FCurrentInstruction || FDebugFlags || FPendingError)
        error.raise();
    pend(std::unique_ptr<Exception>(error.clone()), FCurrentInstruction);
    FHostCatches = nullptr;
}

void TatVirtualMachine::pend(std::unique_ptr<Exception> error, pSimplifiedCode at)
{
    FPendingError = std::move(error);
    FPendingRecord = at;
}

std::unique_ptr<Exception> TatVirtualMachine::takePending()
{
    FCurrentInstruction = FPendingRecord;
    return std::move(FPendingError);
}

void TatVirtualMachine::throwPending()
{
    const std::unique_ptr<Exception> e = takePending();
    if (!e)
        RuntimeError(QStringLiteral("Undefined instruction"));
    e->raise();
    __builtin_unreachable();
}

void TatVirtualMachine::stackOverflow() { throw EStackOverflow(QStringLiteral("Script stack overflow")); }

// ---------------------------------------------------------------------------
// Events and their errors (see machine.h)

namespace {
// A run of a script on this thread (executeCore), the innermost first.
struct TRunMark {
    TatVirtualMachine* machine;
    int loops;         // the thread's event loops running as it began
    int application;   // the application scopes then
    std::unique_ptr<Exception> eventError;
    TRunMark* outer;
};
thread_local TRunMark* tInnermostRun = nullptr;
thread_local int tApplicationScopes = 0;

int eventLoops() { return QThread::currentThread()->loopLevel(); }

// Whether a run of the machine holds an event's error.
bool eventErrorWaits(const TatVirtualMachine* machine)
{
    for (const TRunMark* run = tInnermostRun; run; run = run->outer)
        if (run->machine == machine && run->eventError)
            return true;
    return false;
}
} // namespace

TatVirtualMachine::TApplicationEvents::TApplicationEvents() { ++tApplicationScopes; }

TatVirtualMachine::TApplicationEvents::~TApplicationEvents() { --tApplicationScopes; }

TatVirtualMachine* TatVirtualMachine::EventCaller()
{
    const TRunMark* run = tInnermostRun;
    if (!run || run->application != tApplicationScopes || run->loops != eventLoops())
        return nullptr;
    return run->machine;
}

void TatVirtualMachine::SetEventError(const Exception& error)
{
    TRunMark* run = tInnermostRun;
    if (!run || run->machine != this || run->eventError)
        return;
    run->eventError.reset(error.clone());
    setFlag(dfEventError, true);
}

bool TatVirtualMachine::EventFailed() { return tInnermostRun && tInnermostRun->eventError; }

std::unique_ptr<Exception> TatVirtualMachine::takeEventError()
{
    TRunMark* run = tInnermostRun;
    if (!run || run->machine != this || !run->eventError)
        return nullptr;
    std::unique_ptr<Exception> error = std::move(run->eventError);
    setFlag(dfEventError, eventErrorWaits(this));
    return error;
}

void TatVirtualMachine::raiseEventError()
{
    if (FDebugFlags & dfEventError)
        if (std::unique_ptr<Exception> error = takeEventError())
            error->raise();
}

std::unique_ptr<Exception> TatVirtualMachine::hostCallError(const Exception& error)
{
    if (FDebugFlags & dfEventError) [[unlikely]]
        if (std::unique_ptr<Exception> event = takeEventError())
            return event;
    return std::unique_ptr<Exception>(error.clone());
}

namespace {
// The part of a thread's native stack kept free below the deepest nested
// run: room for what runs between two checks (Qt delivering an event and
// painting, a dialog, a sanitizer's report) and for unwinding.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kNativeStackReserve = 1024 * 1024;
#else
constexpr size_t kNativeStackReserve = 256 * 1024;
#endif
} // namespace

bool TatVirtualMachine::NativeStackBounds(const char*& low, size_t& size)
{
    pthread_attr_t attr;
    void* start = nullptr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return false;
    const bool known = pthread_attr_getstack(&attr, &start, &size) == 0;
    pthread_attr_destroy(&attr);
    low = static_cast<const char*>(start);
    return known;
}

namespace {
// The lowest address of the calling thread's stack that a nested run may
// start below: the stack's end plus the reserve (at most half the stack).
const char* computeNativeStackFloor()
{
    const char* low = nullptr;
    size_t size = 0;
    if (!TatVirtualMachine::NativeStackBounds(low, size) || !low || size == 0)
        return nullptr;
    return low + std::min(kNativeStackReserve, size / 2);
}
} // namespace

thread_local const char* TatVirtualMachine::tNativeStackFloor = nullptr;

// Out of line: the loops that check keep no frame of their own for it.
void TatVirtualMachine::checkNativeStack()
{
    if (NativeStackLow()) [[unlikely]]
        stackOverflow();
}

const char* TatVirtualMachine::nativeStackFloor()
{
    // A stack whose bounds are not known is never low.
    const char* floor = computeNativeStackFloor();
    tNativeStackFloor = floor ? floor : reinterpret_cast<const char*>(uintptr_t(1));
    return tNativeStackFloor;
}

void TatVirtualMachine::stackUnderflow() { throw EatRuntimeError(QStringLiteral("Script stack underflow")); }

void TatVirtualMachine::tooDeep()
{
    throw EStackOverflow(QStringLiteral("Too many nested calls (more than %1 levels)").arg(FMaxNestingDepth));
}

// ---------------------------------------------------------------------------
// State

void TatVirtualMachine::SetRunning(bool value)
{
    if (value == FRunning)
        return;
    if (value)
        Execute();
    else
        Halt();
}

void TatVirtualMachine::SetPaused(bool value)
{
    if (value == Paused())
        return;
    setFlag(dfPaused, value);
    if (FServices)
        FServices->SetPaused(value);
    if (OnPauseChanged)
        OnPauseChanged(this);
}

void TatVirtualMachine::Halt()
{
    FCurrentInstruction = nullptr;
    FNextInstruction = nullptr;
    setHalted(FRunning || FInGlobalInit);
    SetPaused(false);
}

void TatVirtualMachine::RuntimeError(const QString& msg)
{
    // Inside a script try-except the error is the script's to take: it is
    // no run-time error of the run, and the host hears nothing of it; nor of
    // an error of a watch's snippet, which the watch takes as its status.
    if (FProgram && FInTryExcept == 0 && !RunningSnippet())
        FProgram->RuntimeError(msg);
    throw EatRuntimeError(msg);
}

void TatVirtualMachine::CheckNotHalted()
{
    if (FHalted)
        RuntimeError(QStringLiteral(
            "Script execution is being halted. A new execution can only start after the current execution finishes."));
}

void TatVirtualMachine::clearLastError()
{
    FLastExceptionMessage.clear();
    FLastExceptionHelpContext = 0;
    FLastExceptionClassName.clear();
    FLastExceptionLine = 0;
    FLastExceptionCol = 0;
}

void TatVirtualMachine::recordLastError(const Exception& e)
{
    FLastExceptionMessage = e.message();
    FLastExceptionHelpContext = e.helpContext();
    FLastExceptionClassName = QString::fromLatin1(e.className());
    if (FCurrentInstruction && FLastExceptionLine == 0 && FLastExceptionCol == 0 && FProgram)
        FProgram->GetInstructionRowCol(FCurrentInstruction, FLastExceptionLine, FLastExceptionCol);
}

void TatVirtualMachine::RunningChanged()
{
    if (OnRunningChanged)
        OnRunningChanged(this);
    if (FServices && !(FProgram && FProgram->IsDebugScript()))
        FServices->DoRunningChanged(this);
}

// ---------------------------------------------------------------------------
// Record loop

void TatVirtualMachine::runLoop()
{
    pSimplifiedCode cur = FCurrentInstruction;
    for (;;) {
        while (cur) {
            FCurrentInstruction = cur;
            cur = cur->Compute(*this, *cur);
            if (FDebugFlags) [[unlikely]] {
                FNextInstruction = cur;
                afterRecordDebug();
                cur = FNextInstruction;
            }
        }
        // The routine ended: back in the caller when it called from this
        // loop; the call record's own step follows, as after a nested loop.
        // (An error waiting ends the loop: RunInstructions unwinds it.)
        if (FFrameCount <= FFrameBase || FPendingError)
            break;
        cur = returnFromFrame();
        if (FDebugFlags) [[unlikely]] {
            FNextInstruction = cur;
            afterRecordDebug();
            cur = FNextInstruction;
        }
    }
    FCurrentInstruction = nullptr;
}

void TatVirtualMachine::restoreFrame(const TCallFrame& f)
{
    if (!FHalted)
        FNextInstruction = f.call->Next;
    FStackTop = FStackBase;
    FRegisters = f.regs;
    FOutputBase = f.outputBase;
}

void TatVirtualMachine::growFrames()
{
    const int capacity = std::max(64, FFrameCapacity * 2);
    auto frames = std::make_unique<TCallFrame[]>(size_t(capacity));
    std::copy(FFrames.get(), FFrames.get() + FFrameCount, frames.get());
    FFrames = std::move(frames);
    FFrameCapacity = capacity;
    settleFlatCalls();
}

pSimplifiedCode TatVirtualMachine::returnFromFrame()
{
    const TCallFrame& f = FFrames[size_t(--FFrameCount)];
    restoreFrame(f);
    FCurrentInstruction = nullptr;
    TatMachineHandlers::popN(*this, f.call->vByte);
    // A call whose result is pushed next: the push happens here (the
    // record then runs only where debugging sees every record).
    if (const auto* push = static_cast<const TSimplifiedCode*>(f.call->vPointer2);
        push && push->OpCode == inPushOutput && !FHalted && !FDebugFlags) {
        TatMachineHandlers::pushResult(*this, FOutputBase);
        FNextInstruction = push->Next;
    }
    return FNextInstruction;
}

void TatVirtualMachine::afterRecordDebug()
{
    // The host call that ran set off an event that failed: its error is the
    // call's, before the debugger sees the next record.
    raiseEventError();
    if ((FDebugFlags & dfLineBreaks) && FDebug)
        FDebug->TrackLine(*this);
    // A record of line 0 belongs to no line of the text (a jump that ends a
    // branch, the end of a main block without text of its own): the run
    // neither steps onto it nor pauses before it, but at the record after.
    if ((FDebugFlags & (dfAutoPause | dfPaused)) && DebugExecutionLine() != 0) {
        if (FDebugFlags & dfAutoPause) {
            // A routine's first line is a step of its own, also where the
            // caller's line has the same number.
            const bool routineStarts = FCurrentInstruction && FCurrentInstruction->OpCode == inPrepare;
            if ((DebugExecutionLine() != FAutoPauseCurLine || routineStarts)
                && DebugStackLevel() <= FMaxPauseStackLevel) {
                setFlag(dfPaused, true);
                setFlag(dfAutoPause, false);
            }
        }
        if (FDebugFlags & dfPaused)
            DoPause();
    }
    if ((FDebugFlags & dfExecHook) && OnExecHook)
        OnExecHook(this);
    if ((FDebugFlags & dfPollEvents) && FDebug)
        FDebug->PollEvents(*this);
}

TatMachinePart* TatVirtualMachine::debugPart()
{
    if (!FDebug && FServices)
        FDebug = FServices->NewMachinePart(this);
    return FDebug.get();
}

void TatVirtualMachine::DoPause()
{
    if (TatMachinePart* debug = debugPart()) {
        debug->Pause(*this);
        return;
    }
    // The pause holds for the caller's next record when the routine ended.
    if (FNextInstruction)
        setFlag(dfPaused, false);
}

int TatVirtualMachine::RunInstructions(int argc)
{
    const int added = runInstructions(argc);
    if (FPendingError) [[unlikely]]
        throwPending();
    return added;
}

int TatVirtualMachine::runInstructions(int argc)
{
    const int depth = NestingDepth();
    if (depth >= FMaxNestingDepth)
        tooDeep();
    // The native stack, at every eighth level (the reserve below the bound
    // holds the levels between).
    if ((depth & 7) == 0)
        checkNativeStack();
    const int oldTop = FStackTop;
    const int savedBase = FStackBase;
    const int savedInputBase = FInputBase;
    const int savedOutputBase = FOutputBase;
    const int savedInputOffset = FInputOffset;
    const int savedArgBase = FCurrentInputArgBase;
    const int savedIndexBase = FCurrentArrayIndexBase;
    const pSimplifiedCode savedPrepare = FPrepareInstruction;
    const pSimplifiedCode savedNext = FNextInstruction;
    const int frameBase = FFrameCount;
    const int savedFrameBase = FFrameBase;
    // Calls made by the loop's records get frames in it (until it ends);
    // the bounds found here come back as they were when only the loop's
    // own settling was made meanwhile (see TFlatCallsScope).
    const bool savedFlat = FFlatCalls;
    const uint64_t savedBounds = FFlatBounds;
    const uint64_t savedSettles = FFlatSettles;
    // (The appends of statements an error ended here end with them.)
    const size_t appendMarks = FAppendMarks.size();

    FInputBase = oldTop - argc;
    FInputOffset = 0;
    ++FDebugStackLevel;
    ++FNestingDepth;   // (settled as the loop starts)
    FStackBase = oldTop;

    // (In line at each use: no closure of the saved values is made.)
    auto restore = [&]() __attribute__((always_inline)) {
        if (!FHalted)
            FNextInstruction = savedNext;
        const int added = FStackTop - oldTop;
        --FDebugStackLevel;
        --FNestingDepth;
        FStackBase = savedBase;
        FInputBase = savedInputBase;
        FOutputBase = savedOutputBase;
        FInputOffset = savedInputOffset;
        FCurrentInputArgBase = savedArgBase;
        FCurrentArrayIndexBase = savedIndexBase;
        FPrepareInstruction = savedPrepare;
        FStackTop = oldTop;
        FFrameBase = savedFrameBase;
        FFlatCalls = savedFlat;
        if (FFlatSettles == savedSettles + 1) [[likely]] {
            FFlatBounds = savedBounds;
            FFlatSettles = savedSettles;
        } else {
            settleFlatCalls();
        }
        if (FAppendMarks.size() > appendMarks)
            FAppendMarks.resize(appendMarks);
        return added;
    };
    try {
        FFrameBase = frameBase;
        FFlatCalls = true;
        settleFlatCalls();
        runLoop();
        FFlatCalls = savedFlat;
    } catch (const Exception& e) {
        FFlatCalls = savedFlat;
        pend(hostCallError(e), FCurrentInstruction);
    } catch (const std::bad_alloc&) {
        FFlatCalls = savedFlat;
        // an allocation that failed is the script's "Out of memory"
        pend(hostCallError(EOutOfMemory(QStringLiteral("Out of memory"))), FCurrentInstruction);
    } catch (...) {
        FFlatCalls = savedFlat;
        // No error of the script: the routines end and it goes on as it is.
        while (FFrameCount > frameBase)
            restoreFrame(FFrames[size_t(--FFrameCount)]);
        restore();
        throw;
    }
    if (FPendingError) [[unlikely]] {
        // The routines called from this loop end one by one, innermost
        // first, each passing the error on as its own loop would.
        while (FFrameCount > frameBase) {
            restoreFrame(FFrames[size_t(--FFrameCount)]);
            routePending();
        }
        restore();
        routePending();
        return 0;
    }
    return restore();
}

void TatVirtualMachine::routePending()
{
    if (FInTryExcept > 0)
        return;   // an enclosing script try-except takes it as it is
    std::unique_ptr<Exception> e = takePending();
    recordLastError(*e);
    // The scripter's run-time error and the silent abort go on unchanged;
    // another error becomes the run-time error the script reports (which
    // its program throws; a program without a scripter leaves it as it is).
    // A compile error of text compiled during the run (Interpret) stays a
    // compile error too.
    if (FProgram && !dynamic_cast<const EatScripterRuntime*>(e.get()) && !dynamic_cast<const EAbort*>(e.get())
        && !dynamic_cast<const EatCompileError*>(e.get())) {
        try {
            FProgram->RuntimeError(runtimeErrorText(*e));
        } catch (const Exception& converted) {
            e.reset(converted.clone());
        }
    }
    pend(std::move(e), FCurrentInstruction);
}

QString TatVirtualMachine::runtimeErrorText(const Exception& e) const
{
    const TSimplifiedCode* r = FCurrentInstruction;
    if (!r)
        return QStringLiteral("Undefined instruction");
    auto hex = [](int32_t v) { return QString::number(uint32_t(v), 16).toUpper(); };
    // A value's text is cut after its first 65,536 characters: the text of
    // a string that ran out of memory must not take as much again.
    constexpr qsizetype kShown = 65536;
    QStringList stack;
    // The stack as the plain records hold it: the pieces an append keeps
    // waiting above its text (FAppendMarks) shown joined with it.
    size_t marks = FAppendMarks.size();
    while (marks > 0 && FAppendMarks[marks - 1].slot + FAppendMarks[marks - 1].pieces >= FStackTop)
        --marks;
    int plainTop = FStackTop;
    for (size_t k = 0; k < marks; ++k)
        plainTop -= FAppendMarks[k].pieces;
    Variant joined;
    for (int i = FStackTop - 1, shown = 0; i >= 0 && shown < 4; --i, ++shown) {
        const Variant* itemAt = &FProcStack[i];
        if (marks > 0 && i == FAppendMarks[marks - 1].slot + FAppendMarks[marks - 1].pieces) {
            const TAppendMark& mark = FAppendMarks[--marks];
            QString text;
            for (int k = mark.slot; k <= i; ++k)
                text += FProcStack[k].deref().rawString();
            joined = Variant::fromString(text, FProcStack[mark.slot].deref().vt());
            itemAt = &joined;
            i = mark.slot;
        }
        const Variant& item = *itemAt;
        const Variant* target = &item;
        try {
            target = &item.deref();
        } catch (...) {
            // (A reference that leads nowhere shows as the display text has it.)
        }
        const Variant& v = *target;
        if (!v.isString() || v.rawString().size() <= kShown) {
            stack.append(VariantToDisplayText(item));
            continue;
        }
        // (With its kind first, as the whole would be shown.)
        const char* kind = item.vt() == varString ? "String:" : item.vt() == varOleStr ? "OleStr:"
                           : item.vt() == varUString                               ? "UnicodeString:"
                                                                                   : "ByRef:";
        stack.append(QLatin1String(kind) + v.rawString().left(kShown) + QStringLiteral("..."));
    }
    if (plainTop > 4)
        stack.append(QStringLiteral("..."));
    QString text = QStringLiteral("%1 when evaluating instruction %2 ($%3,$%4,$%5,$%6,'%7').\r\nStack content is: [%8]")
                       .arg(e.message(), QLatin1String(InstructionName(r->OpCode)), hex(r->vInteger), hex(r->vByte),
                            hex(r->vInteger2), hex(r->vInteger3), r->String(), stack.join(u','));
    return text + (FProgram ? FProgram->SourcePositionText(r->DebugInfo()) : QString());
}

// ---------------------------------------------------------------------------
// Running routines

void TatVirtualMachine::ensureReady()
{
    if (!FProgram)
        RaiseNoMachineClass();
    if (!FProgram->Compiled())
        FProgram->Compile();
    if (!FProgram->SolvedAddressing())
        SolveAbsoluteAddressing();
    if (!FProgram->ExpandedDebugInfo())
        FProgram->ExpandDebugInfo(false);
}

bool TatVirtualMachine::runGlobalInitialization()
{
    FInGlobalInit = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FInGlobalInit};
    TFlatCallsScope nested(*this);
    pSimplifiedCode cur = FProgram->FirstInstruction();
    while (cur && cur->OpCode != inPrepare) {
        FCurrentInstruction = cur;
        cur = cur->Compute(*this, *cur);
        // No pausing here, but the exec hook sees these records too: a loop
        // among them (damaged code) is stopped by it like any other.
        if ((FDebugFlags & dfExecHook) && OnExecHook) [[unlikely]] {
            FNextInstruction = cur;
            OnExecHook(this);
            cur = FNextInstruction;
        }
    }
    FCurrentInstruction = nullptr;
    FNextInstruction = nullptr;
    if (FHalted) {
        // Halted: the globals are not set up; the next run starts over.
        setHalted(false);
        FStackTop = 0;
        return false;
    }
    FMainBegin = cur;
    FInitialStackTop = FStackTop;
    FInitialized = true;
    return true;
}

void TatVirtualMachine::resetUpperSlots()
{
    FAppendMarks.clear();
    if (FServices && FServices->PreventStackInitialization())
        return;
    int globals = FProgram ? FProgram->ScriptInfo()->Globals()->Count() : 0;
    globals = std::clamp(globals, 0, int(StackSize));
    // Slots from FStackUsed up hold Null already.
    for (int i = globals; i < FStackUsed; ++i)
        FProcStack[i].setNull();
    FStackUsed = std::min(FStackUsed, globals);
}

void TatVirtualMachine::InitializeGlobals()
{
    if (FInitialized)
        return;
    if (FServices)
        FServices->DoBeforeExecute(this, QString());
    ensureReady();
    if (FPrepareInstruction || FInGlobalInit || FInitialized)
        return;
    FStackTop = 0;
    runGlobalInitialization();
}

pSimplifiedCode TatVirtualMachine::EntryPoint(const QString& label)
{
    if (FProgram && FProgram->SolvedAddressing()) {
        if (pSimplifiedCode p = FProgram->EntryRecord(label))
            return p;
        RuntimeError(QStringLiteral("Subroutine '%1' does not exist in script").arg(label));
    }
    for (pSimplifiedCode p = FProgram ? FProgram->FirstInstruction() : nullptr; p; p = p->Next)
        if (p->OpCode == inPrepare && names::sameText(p->String(), label))
            return p;
    RuntimeError(QStringLiteral("Subroutine '%1' does not exist in script").arg(label));
}

pSimplifiedCode TatVirtualMachine::InstructionByLine(int row) const
{
    for (pSimplifiedCode p = FProgram ? FProgram->FirstInstruction() : nullptr; p; p = p->Next)
        if (int(uint32_t(p->DebugInfo()) & 0xFFFFF) == row)
            return p;
    return nullptr;
}

int TatVirtualMachine::DebugExecutionLine() const
{
    return FNextInstruction ? int(uint32_t(FNextInstruction->DebugInfo()) & 0xFFFFF) : -1;
}

Variant TatVirtualMachine::RunFromEntry(pSimplifiedCode entry, int argc)
{
    CheckNotHalted();
    Variant result = Variant::null();
    const pSimplifiedCode previousNext = FNextInstruction;
    const pSimplifiedCode previousCurrent = FCurrentInstruction;
    if (!entry || !FProgram || !FProgram->FirstInstruction())
        return result;
    FCurrentInstruction = entry;
    FNextInstruction = nullptr;
    if (entry->OpCode != inPrepare)
        RuntimeError(QStringLiteral("Invalid subroutine call. Entry point should be a \"Prepare\" instruction"));
    clearLastError();
    const bool anyRunning = FServices ? FServices->Running() : FRunning;
    FRunning = true;
    TatScript* previousScript = FServices ? FServices->CurrentScript() : nullptr;
    if (FServices)
        FServices->SetCurrentScript(Script());
    if (!FPrepareInstruction)
        RunningChanged();

    auto finish = [&]() {
        if (FStackTop >= argc)
            FStackTop -= argc;
        if (!FPrepareInstruction) {
            FNextInstruction = nullptr;
            FCurrentOleObject.clear();
            FRunning = false;
            RunningChanged();
        } else {
            FNextInstruction = FHalted ? nullptr : previousNext;
            FCurrentInstruction = FHalted ? nullptr : previousCurrent;
        }
        if (FServices)
            FServices->SetCurrentScript(previousScript);
        if (!anyRunning)
            SetPaused(false);
    };
    try {
        const int n = RunInstructions(argc) - entry->vInteger;
        const int first = FStackTop + entry->vInteger;
        if (n == 1) {
            result = StackSlot(first).deref();
        } else if (n > 1) {
            std::vector<Variant> values;
            values.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                values.push_back(StackSlot(first + i).deref());
            result = Variant::arrayOf(std::move(values));
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (!FPrepareInstruction)
        setHalted(false);
    return result;
}

Variant TatVirtualMachine::executeCore(const QString& label, std::vector<Variant>& args)
{
    checkNativeStack();
    if (FServices)
        FServices->DoBeforeExecute(this, label);
    const bool nested = FPrepareInstruction != nullptr || FInGlobalInit;
    if (!nested && !FRunning)
        setHalted(false);
    CheckNotHalted();
    ensureReady();
    pSimplifiedCode entry = nullptr;
    if (!label.isEmpty()) {
        if (!FProgram->ScriptInfo()->RoutineByName(label))
            RuntimeError(QStringLiteral("Subroutine '%1' does not exist in script").arg(label));
        entry = EntryPoint(label);
    }
    const int savedTop = FStackTop;
    // Events this run's host calls set off belong to its statements.
    TRunMark mark{this, eventLoops(), tApplicationScopes, nullptr, tInnermostRun};
    tInnermostRun = &mark;
    struct Unmark {
        TRunMark& mark;
        ~Unmark()
        {
            tInnermostRun = mark.outer;
            if (mark.eventError) {
                mark.eventError.reset();
                mark.machine->setFlag(dfEventError, eventErrorWaits(mark.machine));
            }
        }
    } unmark{mark};
    // A nested run (a host routine calling back) works above the host call's
    // values and gives the host routine its call context back afterwards.
    TObject* const savedObject = FCurrentObject;
    TatClass* const savedClass = FCurrentClass;
    const Variant savedOleObject = nested ? FCurrentOleObject : Variant();
    const QString savedPropertyName = FTempCurrentPropertyName;
    if (nested) {
        // Above the host call's values, and above all the run holds: a run
        // paused in the debugger (an event delivered during the pause) made
        // no host call, and its last one's base may lie below its frames.
        FStackTop = std::max(FOutputBase, FStackTop);
    } else {
        resetUpperSlots();
        if (FInitialized) {
            FStackTop = FInitialStackTop;
        } else {
            FStackTop = 0;
            if (!runGlobalInitialization()) {
                resetUpperSlots();
                return Variant::null();
            }
        }
    }
    if (label.isEmpty())
        entry = FMainBegin;

    // A nested run's native frames weigh about three script calls: it counts so.
    const int extraDepth = nested ? 2 : 0;
    auto finish = [&]() {
        FNestingDepth -= extraDepth;
        settleFlatCalls();
        if (nested) {
            FStackTop = savedTop;
            FCurrentObject = savedObject;
            FCurrentClass = savedClass;
            FCurrentOleObject = savedOleObject;
            FTempCurrentPropertyName = savedPropertyName;
        } else {
            resetUpperSlots();
            setHalted(false);
        }
    };
    FNestingDepth += extraDepth;
    settleFlatCalls();
    // Large array blocks let go of during the run are kept for its next
    // arrays, and given back when the outermost run ends.
    const VarElements::KeepScope keepBlocks;
    Variant result;
    try {
        if (FStackTop < 0 || FStackTop + int(args.size()) > StackSize)
            stackOverflow();
        if (FStackTop + int(args.size()) > FStackUsed)
            extendUsed(FStackTop + int(args.size()));
        for (Variant& a : args)
            FProcStack[FStackTop++] = std::move(a);
        result = RunFromEntry(entry, int(args.size()));
        // An event's error that no record of the run took (raised as the
        // run ended) ends it.
        if (mark.eventError && !FHalted) [[unlikely]]
            takeEventError()->raise();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return result;
}

Variant TatVirtualMachine::Execute(const Variant& input) { return ExecuteSubroutine(QString(), input); }

Variant TatVirtualMachine::Execute() { return Execute(Variant::null()); }

Variant TatVirtualMachine::ExecuteSubroutine(const QString& label) { return ExecuteSubroutine(label, Variant::null()); }

Variant TatVirtualMachine::ExecuteSubroutine(const QString& label, const Variant& input)
{
    std::vector<Variant> args;
    const Variant& in = input.deref();
    if (in.isArray()) {
        const VarArray& a = *in.arrayData();
        for (size_t i = 0; i < a.data.size(); ++i)
            args.push_back(a.elementValue(i).deref());
    } else if (!in.isNull()) {
        args.push_back(in);
    }
    return executeCore(label, args);
}

Variant TatVirtualMachine::ExecuteSubroutine(const QString& label, std::span<const TVarRec> args)
{
    // Converted first: an unsupported kind fails before anything runs.
    std::vector<Variant> values;
    values.reserve(args.size());
    for (const TVarRec& rec : args)
        values.push_back(VarRecToVariant(rec));
    const TatRoutineInfo* routine =
        label.isEmpty() || !FProgram ? nullptr : FProgram->ScriptInfo()->RoutineByName(label);
    std::vector<Variant> pushed;
    pushed.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (routine && i < 32 && routine->IsByRefArg(int(i)))
            pushed.push_back(Variant::byRef(&values[i]));
        else
            pushed.push_back(values[i]);
    }
    // References into the local values must not outlive this call.
    auto forgetReferences = [&]() {
        const Variant* low = values.data();
        const Variant* high = values.data() + values.size();
        auto fix = [&](Variant& v) {
            if (v.isByRef() && v.refTarget() >= low && v.refTarget() < high)
                v = Variant(*v.refTarget());
        };
        for (int i = 0; i < FStackUsed; ++i)   // slots above hold Null
            fix(FProcStack[i]);
        for (Variant& v : FTempStack)
            fix(v);
        fix(FCurrentOleObject);
    };
    Variant result;
    try {
        result = executeCore(label, pushed);
    } catch (...) {
        forgetReferences();
        throw;
    }
    forgetReferences();
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].VType == TVarRec::vtVariant && args[i].VVariant)
            *args[i].VVariant = values[i];
    return result;
}

// ---------------------------------------------------------------------------
// User-interface services

void TatVirtualMachine::DoShowMessage(const QString& text)
{
    if (IMachineUserInterface* ui = FServices ? FServices->UserInterface() : nullptr)
        ui->ShowMessage(text);
}

bool TatVirtualMachine::DoInputQuery(const QString& caption, const QString& prompt, QString& value)
{
    if (IMachineUserInterface* ui = FServices ? FServices->UserInterface() : nullptr)
        return ui->InputQuery(caption, prompt, value);
    return false;
}

int TatVirtualMachine::DoMessageBox(const QString& text, int flags, const QString& caption)
{
    // An empty caption shows the application's title; flags -1 mean 0.
    const QString title =
        caption.isEmpty() && QCoreApplication::instance() ? QCoreApplication::applicationName() : caption;
    if (IMachineUserInterface* ui = FServices ? FServices->UserInterface() : nullptr)
        return ui->MessageBox(text, flags == -1 ? 0 : flags, title);
    return 0;
}
