// Handlers of the records that transfer control: script routine calls,
// host member calls, try blocks, class values, casts and class tests, the
// with-object, abort and breakpoint records.
#include "engine/errors.h"
#include "engine/vm/machine_internal.h"
#include "engine/host/registry.h"
#include "engine/host/rtti_dispatch.h"
#include "engine/vm/program.h"
#include "engine/values.h"
#include "platform/rtti/object.h"

#include <cstring>
#include <exception>
#include <new>

using H = TatMachineHandlers;
using M = TatVirtualMachine;
using R = TSimplifiedCode;

namespace {
const QString kInvalidObjectReference = QStringLiteral("Invalid object reference");

const THostCall* bindingOf(const R& r) { return static_cast<const THostCall*>(r.vPointer2); }

// The object a value names for a cast or a class test: nil for 0 and for a
// counted reference without a live engine object, an error for a value
// that is no number or an address where no object lives.
TObject* testedObject(M& m, const R& r, const Variant& v)
{
    if (v.isInterface())
        return VariantToObject(v);
    const int64_t address = VariantToInt64(v);
    if (address == 0)
        return nullptr;
    TObject* object = rtti::live::find(address);
    if (!object)
        H::errorAt(m, r, kInvalidObjectReference);
    return object;
}

// An object is of a host class entry by inheritance; of a record entry when
// it wraps a record of that entry's type.
bool isOfEntry(const TObject* object, const TatClass* entry)
{
    if (entry->RecordRef()) {
        auto* w = dynamic_cast<const TGenericRecordWrapper*>(object);
        return w && w->RecordType() == PlainRecordType(entry->RecordRef());
    }
    return entry->ClassRef() && object->InheritsFrom(entry->ClassRef());
}
} // namespace

// ---------------------------------------------------------------------------
// Shared helpers

QString H::positionSuffix(M& m, const R& r)
{
    return m.FProgram ? m.FProgram->SourcePositionText(r.DebugInfo()) : QString();
}

// A script that catches the error reads its message alone.
void H::errorAt(M& m, const R& r, const QString& text)
{
    m.RuntimeError(m.FInTryExcept > 0 ? text : text + positionSuffix(m, r));
}

TObject* H::objectOf(const Variant& v) { return VariantToObject(v); }

TatClass* H::classEntryOf(M&, const Variant& v) { return dynamic_cast<TatClass*>(VariantToObject(v)); }

// ---------------------------------------------------------------------------
// Inner runs of try blocks

H::InnerEnd H::innerRun(M& m, R* start, R* stop, int low, int high)
{
    const int depth = nestingDepth(m);
    if (depth >= m.FMaxNestingDepth)
        m.tooDeep();
    // The native stack, at every eighth level (the reserve below the bound
    // holds the levels between).
    if ((depth & 7) == 0)
        m.checkNativeStack();
    // (Calls made here run in loops of their own: see the try blocks' scope.)
    struct Scope {
        M& m;
        R* savedStop;
        Scope(M& machine, R* stop) : m(machine), savedStop(machine.FStopInstruction)
        {
            ++m.FNestingDepth;   // (no frames meanwhile)
            m.FStopInstruction = stop;
        }
        ~Scope()
        {
            --m.FNestingDepth;
            m.FStopInstruction = savedStop;
        }
    } scope(m, stop);

    // The part's first record is a step of its own: the debugger sees it
    // before it runs, as after every record of the part. Where the part
    // ends (at its stop, or leaving the block) the debugger sees the record
    // the run goes on with when the try block's record has done its work.
    R* cur = start;
    if (m.FDebugFlags && cur != stop) [[unlikely]] {
        m.FNextInstruction = cur;
        m.afterRecordDebug();
        cur = m.FNextInstruction;
    }
    while (cur) {
        m.FCurrentInstruction = cur;
        if (cur == stop)
            return InnerEnd::Stop;
        cur = cur->Compute(m, *cur);
        if (cur == &raisedRecord) [[unlikely]]
            return InnerEnd::Raised;   // the error waits in FPendingError
        // A jump out of the block's records leaves the block: the caller's
        // loop continues at the target, so loops around try blocks do not
        // nest native calls.
        if (cur && cur != stop && (cur->vIndex < low || cur->vIndex >= high)) {
            m.FCurrentInstruction = cur;
            return InnerEnd::Left;
        }
        if (m.FDebugFlags) [[unlikely]] {
            if (cur == stop) {
                m.raiseEventError();   // the last record's, inside the part
                continue;
            }
            m.FNextInstruction = cur;
            m.afterRecordDebug();
            cur = m.FNextInstruction;
        }
    }
    m.FCurrentInstruction = nullptr;
    return InnerEnd::Nil;
}

R* H::hTryFinally(M& m, R& r)
{
    R* finallyStart = static_cast<R*>(r.vPointer);
    R* end = static_cast<R*>(r.vPointer2);
    const int oldTop = m.FStackTop, oldTempTop = m.FTempStackTop;
    const size_t oldAppends = m.FAppendMarks.size();
    // Calls made in either part run in loops of their own, which end inside
    // the block: settled once for both parts.
    M::TFlatCallsScope nested(m);
    InnerEnd how = InnerEnd::Stop;
    R* leftTo = nullptr;
    // An error of the protected part, held while the finally part runs;
    // one that is no error of the script goes on natively.
    std::unique_ptr<Exception> error;
    std::exception_ptr foreign;
    try {
        how = innerRun(m, r.Next, finallyStart, r.vIndex + 1, r.vInteger);
        if (how == InnerEnd::Raised)
            error = m.takePending();
        else if (how == InnerEnd::Left)
            leftTo = m.FCurrentInstruction;
    } catch (const Exception& e) {
        error = m.hostCallError(e);
    } catch (const std::bad_alloc&) {
        error = m.hostCallError(EOutOfMemory(QStringLiteral("Out of memory")));
    } catch (...) {
        foreign = std::current_exception();
    }
    R* failing = m.FCurrentInstruction;
    if (error)
        m.recordLastError(*error);
    else if (!foreign)
        m.clearLastError();
    if (error || foreign) {
        m.FStackTop = oldTop;
        m.FTempStackTop = oldTempTop;
        m.FAppendMarks.resize(std::min(m.FAppendMarks.size(), oldAppends));
    }
    // The finally part runs once, whichever way the protected part ended.
    m.FNextInstruction = m.FCurrentInstruction = finallyStart;
    const InnerEnd fin = innerRun(m, finallyStart, end, r.vInteger, r.vInteger2);
    if (fin == InnerEnd::Raised)
        return raised(m);   // an error of the finally part goes on in place of the first
    if (error) {
        // The error goes on from the record that raised it, not from the
        // last record of the finally part.
        m.pend(std::move(error), failing);
        return raised(m);
    }
    if (foreign) {
        m.FCurrentInstruction = failing;
        std::rethrow_exception(foreign);
    }
    if (fin == InnerEnd::Left)
        m.FNextInstruction = m.FCurrentInstruction;
    else if (fin == InnerEnd::Nil || how == InnerEnd::Nil)
        m.FNextInstruction = nullptr;
    else if (how == InnerEnd::Left)
        m.FNextInstruction = leftTo;
    else
        m.FNextInstruction = end;
    return m.FNextInstruction;
}

R* H::hTryExcept(M& m, R& r)
{
    R* exceptStart = static_cast<R*>(r.vPointer);
    R* end = static_cast<R*>(r.vPointer2);
    const int oldTop = m.FStackTop, oldTempTop = m.FTempStackTop;
    const size_t oldAppends = m.FAppendMarks.size();
    M::TFlatCallsScope nested(m);   // (as in hTryFinally)
    ++m.FInTryExcept;
    InnerEnd how = InnerEnd::Stop;
    bool failed = false;
    try {
        how = innerRun(m, r.Next, exceptStart, r.vIndex + 1, r.vInteger);
        if (how == InnerEnd::Raised) {
            // An error passed on without a native exception.
            const std::unique_ptr<Exception> e = m.takePending();
            --m.FInTryExcept;
            m.recordLastError(*e);
            failed = true;
        }
    } catch (const Exception& e) {
        --m.FInTryExcept;
        m.recordLastError(*m.hostCallError(e));
        failed = true;
    } catch (const std::bad_alloc&) {
        // an allocation that failed is the script's "Out of memory"
        --m.FInTryExcept;
        m.recordLastError(*m.hostCallError(EOutOfMemory(QStringLiteral("Out of memory"))));
        failed = true;
    } catch (...) {
        --m.FInTryExcept;
        throw;
    }
    if (!failed) {
        --m.FInTryExcept;
        m.FNextInstruction = how == InnerEnd::Nil ? nullptr : how == InnerEnd::Left ? m.FCurrentInstruction : end;
        return m.FNextInstruction;
    }
    m.FStackTop = oldTop;
    m.FTempStackTop = oldTempTop;
    m.FAppendMarks.resize(std::min(m.FAppendMarks.size(), oldAppends));   // (those the error ended)
    m.FNextInstruction = m.FCurrentInstruction = exceptStart;
    const InnerEnd handled = innerRun(m, exceptStart, end, r.vInteger, r.vInteger2);
    if (handled == InnerEnd::Raised)
        return raised(m);
    m.FNextInstruction = handled == InnerEnd::Nil ? nullptr : handled == InnerEnd::Left ? m.FCurrentInstruction : end;
    return m.FNextInstruction;
}

// ---------------------------------------------------------------------------
// Script routine calls

// A call the fast path of hCall leaves: errors, a call that runs in a loop
// of its own, a call stack to grow.
[[gnu::noinline]] static R* callSlow(M& m, R& r)
{
    R* callee = H::target(r);
    if (!callee)
        m.RuntimeError(QStringLiteral("Invalid subroutine call. Entry point should be a \"Prepare\" instruction"));
    if (H::nestingDepth(m) >= m.MaxNestingDepth())
        H::tooDeep(m);   // reported at the call record
    if (H::flatCallPossible(m)) {
        H::growFrames(m);
        return H::hCall(m, r);
    }
    m.SetNextInstruction(r.Next);   // the callee's loop gives it back (nil after a halt)
    H::currentInstruction(m) = callee;
    H::setOutputBase(m, m.StackTop() + callee->vInteger);
    H::runCallee(m, r.vByte);
    if (H::errorWaits(m)) [[unlikely]]
        return H::raised(m);
    H::popN(m, r.vByte);
    return m.NextInstruction();
}

// The frame, and the callee's inPrepare record next.
R* H::callUnprepared(M& m, R& r)
{
    R* callee = target(r);
    const int top = m.FStackTop;
    const int count = m.FFrameCount;
    M::TCallFrame& f = m.FFrames[size_t(count)];
    m.FFrameCount = count + 1;
    f.call = &r;
    f.outputBase = top + callee->vInteger;
    f.regs = m.FRegisters;
    m.FStackBase = top;
    m.FInputBase = top - r.vByte;
    m.FOutputBase = f.outputBase;
    m.FInputOffset = 0;
    return callee;
}

// A call whose callee's locals own something (left by an earlier call):
// their values released, each left Null (as the callee's inPrepare record
// leaves them), then the call.
[[gnu::noinline]] static R* callReleasing(M& m, R& r, Variant* locals, int n)
{
    for (int i = 0; i < n; ++i)
        locals[i].setNull();
    return H::hCall(m, r);
}

// A script call. From the record loop (and without debugging) the callee
// runs in the same loop: the caller's state goes on the call stack and
// comes back when the callee ends (M::returnFromFrame).
R* H::hCall(M& m, R& r)
{
    R* callee = target(r);
    const int count = m.FFrameCount;
    if (count >= m.FFrameRoom || !callee) [[unlikely]]
        return callSlow(m, r);
    const int top = m.FStackTop;
    const int n = callee->vInteger;
    const int outputBase = top + n;
    // The callee's inPrepare record is done here: its locals become Null
    // (those that own something released first). A patched inPrepare
    // record, or locals past the used part of the stack, run the record.
    if (callee->OpCode != inPrepare || unsigned(n) > unsigned(m.FStackUsed - top)) [[unlikely]]
        return callUnprepared(m, r);
    Variant* locals = m.FProcStack + top;
    for (int i = 0; i < n; ++i) {
        if (locals[i].managed()) [[unlikely]]
            return callReleasing(m, r, locals + i, n - i);
        // Null over a value that owns nothing, written whole.
        const uint64_t null[2] = {varNull, 0};
        std::memcpy(static_cast<void*>(&locals[i]), null, sizeof(Variant));
    }
    M::TCallFrame& f = m.FFrames[size_t(count)];
    m.FFrameCount = count + 1;
    f.call = &r;
    f.outputBase = outputBase;
    // The caller's registers, and the callee's, each half written whole:
    // the next call or return reads them back whole.
    RegsHigh high = regsHigh(m.FRegisters);
    setRegs(f.regs, regsLow(m.FRegisters), high);
    high[1] = reinterpret_cast<uintptr_t>(callee);   // the prepare record
    setRegs(m.FRegisters, RegsLow{top, top - r.vByte, outputBase, 0}, high);
    m.FStackTop = outputBase;
    // The callee's first record runs right away, as the record loop would
    // run it next.
    R* first = callee->Next;
    if (!first) [[unlikely]]
        return nullptr;
    m.FCurrentInstruction = first;
    return first->Compute(m, *first);
}

R* H::returnHeld(M& m, const R* push, int index)
{
    Variant* s = m.FProcStack;
    const int count = m.FFrameCount;
    const M::TCallFrame& f = m.FFrames[size_t(count - 1)];
    const int top = m.FInputBase, out = f.outputBase;
    Variant value;
    if (s[index].isByRef())
        value = s[index].deref();
    else
        value = std::move(s[index]);
    // The slots' old values go when the routine has ended (a release may
    // run code that uses the stack).
    Variant oldResult(std::move(s[top]));
    Variant oldOutput(std::move(s[out]));
    new (&s[top]) Variant(std::move(value));
    popFrame(m, f, count);
    m.FStackTop = top + 1;
    R* next = push->Next;
    m.FNextInstruction = next;
    return next;
}

// The routine ends: back in the caller right here when the call came from
// this record loop, otherwise the loop that runs the routine ends.
R* H::hRet(M& m, R&)
{
    if (inLoopFrame(m))
        return leaveFrame(m);
    return nullptr;
}

R* H::hExecFun(M& m, R&) { m.RuntimeError(QStringLiteral("Use methods instead of obsolete user functions")); }

// ---------------------------------------------------------------------------
// Host calls

void H::setUpHostCall(M& m, R& r)
{
    m.FOutputBase = m.FStackTop;
    popN(m, r.vInteger1);
    m.FCurrentArrayIndexBase = m.FStackTop;
    auto takeObject = [&]() {
        if (r.vPointer) {
            m.FCurrentObject = static_cast<TObject*>(r.vPointer);
            return;
        }
        popN(m, 1);
        const Variant& v = m.FProcStack[m.FStackTop];
        m.FCurrentOleObject = v;
        // Only a live object is taken; anything else leaves no object.
        m.FCurrentObject = objectOf(v.deref());
    };
    if (r.vByte == 255) {
        takeObject();
        popN(m, 1);
        m.FCurrentInputArgBase = m.FStackTop;
    } else {
        popN(m, r.vByte);
        m.FCurrentInputArgBase = m.FStackTop;
        takeObject();
    }
    m.FCurrentClass = nullptr;
}

void H::callMember(M& m, R& r)
{
    if (!r.vProc.Assigned()) [[unlikely]] {
        const THostCall* b = bindingOf(r);
        const uint8_t kind = b ? b->kind : uint8_t(mrCall);
        if (kind == mrGet)
            errorAt(m, r, QStringLiteral("Property '%1' cannot be readed").arg(r.String()));
        if (kind == mrSet)
            errorAt(m, r, QStringLiteral("Property '%1' cannot be written").arg(r.String()));
        errorAt(m, r, QStringLiteral("Method '%1' was not defined").arg(r.String()));
    }
    r.vProc(m);
}

R* H::hCallProc(M& m, R& r)
{
    m.FNextInstruction = r.Next;   // a host routine may halt
    setUpHostCall(m, r);
    if (!r.vPointer) {
        // The object came from the stack: it must be an object of the
        // member's class (an automation or interface value goes on as is).
        const THostCall* b = bindingOf(r);
        TatClass* memberClass = b ? b->memberClass : nullptr;
        TClass expected = memberClass ? memberClass->ClassRef() : nullptr;
        if (m.FCurrentObject) {
            if (expected && !m.FCurrentObject->InheritsFrom(expected))
                errorAt(m, r, ExpectedClassText(memberClass->Name()));
        } else if (expected && !m.FCurrentOleObject.deref().isInterface()) {
            errorAt(m, r, ObjectRequiredText(b->kind == mrCall, r.String()));
        }
    }
    m.FHostCatches = m.FDebugFlags ? nullptr : &r;
    callMember(m, r);
    return afterHostCall(m);
}

// The getter of a host constant and the push of its result: the value
// the getter returns pushed where the getter would leave it, without the
// call's set-up. Debugging runs the call.
R* H::hCallConstant(M& m, R& r)
{
    const int top = m.FStackTop;
    if (m.FDebugFlags || top >= m.FStackUsed) [[unlikely]]
        return hCallProc(m, r);
    m.FOutputBase = top;
    fastvalue::copy(m.FProcStack[top], HostConstantValue(r.vProc)->deref());
    m.FStackTop = top + 1;
    return r.Next->Next;
}

R* H::hCallProcLate(M& m, R& r)
{
    m.FNextInstruction = r.Next;   // a host routine may halt
    setUpHostCall(m, r);
    m.FHostCatches = m.FDebugFlags ? nullptr : &r;
    r.vProc(m);
    return afterHostCall(m);
}

R* H::hRetiredInstance(M& m, R& r) { errorAt(m, r, m.FProgram->RetiredInstanceText(r.vPointer)); }

// A class-method call (a constructor of any kind) that hands back an object
// created during the call gives it to the script, which may free it.
R* H::hCallClassProc(M& m, R& r)
{
    m.FNextInstruction = r.Next;   // a host routine may halt
    m.FOutputBase = m.FStackTop;
    popN(m, r.vInteger1);
    m.FCurrentArrayIndexBase = m.FStackTop;
    m.FCurrentObject = nullptr;
    m.FCurrentOleObject.setNull();
    m.FCurrentClass = static_cast<TatClass*>(r.vPointer);
    popN(m, r.vByte == 255 ? 1 : r.vByte);
    m.FCurrentInputArgBase = m.FStackTop;
    const int outputBase = m.FOutputBase;
    const uint64_t createdFrom = rtti::live::nextSerial();
    m.FHostCatches = m.FDebugFlags ? nullptr : &r;
    callMember(m, r);
    if (R* raised = afterHostCall(m); raised == &raisedRecord) [[unlikely]]
        return raised;
    const Variant& result = m.FProcStack[outputBase];
    if (result.isIntegral() && !result.isByRef()) {
        TObject* object = VariantToObject(result);
        if (object && rtti::live::serial(object) >= createdFrom)
            ScriptObjects::Adopt(object);
    }
    return m.FNextInstruction;
}

R* H::hWithObject(M& m, R& r)
{
    R* next = r.Next;
    if (!next)
        return r.Next;
    // A breakpoint on the call keeps the call itself in its copy (its Next).
    if (next->OpCode == inBreakPoint && next->Next)
        next = next->Next;
    TObject* object = objectOf(local(m, r.vInteger).deref());
    const THostCall* b = next->OpCode == inCallProc ? bindingOf(*next) : nullptr;
    if (!object)
        errorAt(m, *next, ObjectRequiredText(!b || b->kind == mrCall, next->String()));
    if (b && next->Compute == &H::hCallProc && b->memberClass && b->memberClass->ClassRef()
        && !object->InheritsFrom(b->memberClass->ClassRef()))
        errorAt(m, *next, ExpectedClassText(b->memberClass->Name()));
    next->vPointer = object;
    return r.Next;
}

// ---------------------------------------------------------------------------
// Classes

R* H::hPushClass(M& m, R& r)
{
    if (!r.vPointer) {
        TatClass* cls = m.FServices ? m.FServices->Classes()->ClassByName(r.String()) : nullptr;
        if (!cls)
            errorAt(m, r, QStringLiteral("Invalid class reference '%1'").arg(r.String()));
        r.vPointer = cls;
    }
    push(m) = ObjectToVariant(static_cast<TatClass*>(r.vPointer));
    return r.Next;
}

R* H::hCastClass(M& m, R& r)
{
    if (!r.vPointer) {
        TatClass* cls = m.FServices ? m.FServices->Classes()->ClassByName(r.String()) : nullptr;
        if (!cls)
            errorAt(m, r, QStringLiteral("Invalid type cast. Class '%1' is not valid").arg(r.String()));
        r.vPointer = cls;
    }
    const TatClass* target = static_cast<TatClass*>(r.vPointer);
    need(m, 1);
    TObject* object = testedObject(m, r, top(m).deref());
    if (!object)
        errorAt(m, r, QStringLiteral("Invalid object to type cast (nil)"));
    if (!isOfEntry(object, target))
        errorAt(m, r, ExpectedClassText(r.String()));
    return r.Next;
}

R* H::hOperIs(M& m, R& r)
{
    need(m, 2);
    Variant& a = m.FProcStack[m.FStackTop - 2];
    bool result = false;
    if (TObject* object = testedObject(m, r, a.deref())) {
        TatClass* entry = classEntryOf(m, top(m).deref());
        if (!entry)
            errorAt(m, r, QStringLiteral("Invalid class reference"));
        result = isOfEntry(object, entry);
    }
    a.setBool(result);
    --m.FStackTop;
    return r.Next;
}

// ---------------------------------------------------------------------------
// Other control records

R* H::hAbort(M&, R&) { throw EAbort(); }

R* H::hBreakPoint(M& m, R& r)
{
    m.FNextInstruction = r.Next;   // a host routine may halt
    if (r.vProc.Assigned())
        r.vProc(m);
    return m.FNextInstruction;
}

// In a store of its own, kept for the life of the process.
R& H::raisedRecord = []() -> R& {
    static TRecordStore* store = new TRecordStore;
    R* r = store->Add();
    r->Compute = &H::hRaised;
    return *r;
}();

R* H::hRaised(M& m, R&)
{
    // The record loop ends here and unwinds the waiting error (see
    // M::runInstructions); a loop that does not take it throws it from
    // the record that raised it.
    if (m.FFlatCalls && !m.FDebugFlags)
        return nullptr;
    m.throwPending();
}

R* H::raised(M& m)
{
    if (m.FDebugFlags) [[unlikely]]
        m.throwPending();   // every record the debugger sees is a record of the script
    return &raisedRecord;
}

R* H::hInvalid(M& m, R& r)
{
    m.RuntimeError(QStringLiteral("Invalid instruction code %1").arg(int(r.OpCode)));
    return r.Next;
}

// ---------------------------------------------------------------------------
// Handler table, indexed by opcode

const TGenericProc* H::table()
{
    static const TGenericProc procs[InstructionCount] = {
        &hPrepare, &hPushInteger, &hPushDouble, &hPushString, &hPushConst,
        &hPushOutput, &hPushClass, &hDuplicate, &hDuplicate2, &hDrop,
        &hSwap2, &hOperNE, &hOperGE, &hOperLE, &hOperEqual,
        &hOperGreater, &hOperLess, &hOperAdd, &hOperConcat, &hOperSub,
        &hOperOr, &hOperXor, &hOperMul, &hOperSlash, &hOperDiv,
        &hOperMod, &hOperAnd, &hOperShl, &hOperShr, &hOperExp,
        &hOperIs, &hOperNeg, &hOperNot, &hJumpIfFalse, &hJumpIfTrue,
        &hJump, &hStoreVar, &hStoreVarRef, &hStoreIdxVar, &hStoreIdxVar,
        &hStoreVarInteger, &hStoreVarRefInteger, &hStoreVarDouble, &hStoreVarRefDouble, &hStoreVarString,
        &hStoreVarRefString, &hStoreVarConst, &hStoreVarRefConst, &hCopyVar, &hCopyVarRef,
        &hStoreInput, &hPushVar, &hPushIdxVar, &hPushVarByRef, &hVarTest,
        &hVarTestInteger, &hVarTestDouble, &hVarTestString, &hVarTestVar, &hStoreGlobalVar,
        &hStoreGlobalIdxVar, &hPushGlobalVar, &hPushGlobalIdxVar, &hPushGlobalVarByRef, &hCall,
        &hRet, &hExecFun, &hCallProc, &hTryFinally, &hTryExcept,
        &hCallClassProc, &hBreakPoint, &hAbort, &hArrayOf, &hCastClass,
        &hWithObject, &hGlobalPrepare, &hTestIfFalse, &hTestIfTrue, &hSaveStackValue,
        &hLoadStackValue, &hInitArray, &hCopyGlobalVar,
    };
    return procs;
}
