/*
 * Gives the machine's instruction handlers one common shape and one way to reach the value stack.
 * A handler receives the machine and the record being run, takes its operands from FProcStack and
 * leaves its result there. FStackTop is the index of the next free slot and FStackBase the start
 * of the running routine's frame; the helpers and handlers share both. Operands are checked with
 * need before top, second or drop1 touch them, while push, popN and slot check for themselves.
 */
#pragma once
// Internals shared by the machine's source files: the handler table and the
// bounds-checked stack helpers the handlers use. Not for use outside the
// engine's machine files.
#include "engine/machine.h"
#include "engine/registry.h"
#include "engine/script.h"

class TatMethod;
class TatProperty;

// Binding data of an inCallProc record (in its vPointer2): the member kind,
// the class a bound member belongs to, and for a late-bound record the
// cached lookup, valid while the registry generation is unchanged and the
// object's class is the cached one.
struct TLateBoundCache {
    uint8_t kind = 0;
    TatClass* memberClass = nullptr;
    uint64_t generation = 0;
    TClass objectClass = nullptr;
    // These three are plain pointers that the cache does not own. They mean something only after
    // both the generation and objectClass have been compared.
    TatClass* entry = nullptr;
    TatProperty* property = nullptr;
    TatMethod* method = nullptr;
};

struct TatMachineHandlers {
    using M = TatVirtualMachine;
    using R = TSimplifiedCode;

    // Returns the start of the array without its length, so an index has to be in range before it
    // is used here.
    static const TGenericProc* table();

    // --- Stack helpers (bounds-checked) -----------------------------------------
    static Variant& push(M& m)
    {
        // The stack is full when FStackTop equals StackSize, so the test comes before the
        // increment and slot StackSize - 1 is still usable. The returned slot holds whatever was
        // left in it, and the caller must assign it.
        if (m.FStackTop >= M::StackSize) [[unlikely]]
            m.stackOverflow();
        return m.FProcStack[m.FStackTop++];
    }
    static void popN(M& m, int n)
    {
        // A negative n would raise the top instead of lowering it: with FStackTop 5, n = -2 would
        // give 7.
        if (n < 0 || m.FStackTop < n) [[unlikely]]
            m.stackUnderflow();
        // Only the index moves; popped values stay in their slots, with the strings or arrays they
        // hold, until overwritten.
        m.FStackTop -= n;
    }
    static void need(M& m, int n)
    {
        // Checks without popping. With one value on the stack, need(m, 1) passes and need(m, 2)
        // reports an underflow.
        if (m.FStackTop < n) [[unlikely]]
            m.stackUnderflow();
    }
    static Variant& slot(M& m, int index)
    {
        // The unsigned cast catches both ends in one test, as -1 becomes 4294967295. The limit is
        // the whole array, not FStackTop, so a slot above the top passes.
        if (unsigned(index) >= unsigned(M::StackSize)) [[unlikely]]
            m.stackOverflow();
        return m.FProcStack[index];
    }
    // n may be negative: with FStackBase 10, n = -2 gives slot 8. TatVariableInfo::VarIndex yields
    // such numbers for arguments, which come before the locals.
    static Variant& local(M& m, int n) { return slot(m, m.FStackBase + n); }
    static Variant& top(M& m) { return m.FProcStack[m.FStackTop - 1]; }
    static Variant& second(M& m) { return m.FProcStack[m.FStackTop - 2]; }
    // A reference taken with top before the drop still reads the old value, until a later push
    // hands the slot out again.
    static void drop1(M& m) { --m.FStackTop; }
    // The cast is unchecked, so it is valid only for a record whose vPointer holds another record.
    static R* target(const R& r) { return static_cast<R*>(r.vPointer); }

    // --- Values ---------------------------------------------------------------------
    static void constantOf(uint8_t code, Variant& out);
    static void integerConstant(const R& r, Variant& out);
    static QString positionSuffix(M& m, const R& r);
    [[noreturn]] static void errorAt(M& m, const R& r, const QString& text);
    static TObject* objectOf(const Variant& v);
    static TatClass* classEntryOf(M& m, const Variant& v);

    // --- Indexed access -------------------------------------------------------------
    static void indexedLoad(M& m, const R& r, const Variant& v, int k, int n, int indexBase, Variant& result);
    // The target is not const because an element is changed inside it; indexedLoad only reads its
    // variable and delivers through result.
    static void indexedStore(M& m, const R& r, Variant& target, int k, int n, int indexBase);

    // --- Try blocks ------------------------------------------------------------------
    enum class InnerEnd { Stop, Nil, Left };
    static InnerEnd innerRun(M& m, R* start, R* stop, int low, int high);

    // --- Handlers --------------------------------------------------------------------
    static void hPrepare(M&, R&);
    static void hPushInteger(M&, R&);
    static void hPushDouble(M&, R&);
    static void hPushString(M&, R&);
    static void hPushConst(M&, R&);
    static void hPushOutput(M&, R&);
    static void hPushClass(M&, R&);
    static void hDuplicate(M&, R&);
    static void hDuplicate2(M&, R&);
    static void hDrop(M&, R&);
    static void hSwap2(M&, R&);
    static void hOperNE(M&, R&);
    static void hOperGE(M&, R&);
    static void hOperLE(M&, R&);
    static void hOperEqual(M&, R&);
    static void hOperGreater(M&, R&);
    static void hOperLess(M&, R&);
    static void hOperAdd(M&, R&);
    static void hOperConcat(M&, R&);
    static void hOperSub(M&, R&);
    static void hOperOr(M&, R&);
    static void hOperXor(M&, R&);
    static void hOperMul(M&, R&);
    static void hOperSlash(M&, R&);
    static void hOperDiv(M&, R&);
    static void hOperMod(M&, R&);
    static void hOperAnd(M&, R&);
    static void hOperShl(M&, R&);
    static void hOperShr(M&, R&);
    static void hOperExp(M&, R&);
    static void hOperIs(M&, R&);
    static void hOperNeg(M&, R&);
    static void hOperNot(M&, R&);
    static void hJumpIfFalse(M&, R&);
    static void hJumpIfTrue(M&, R&);
    static void hJump(M&, R&);
    static void hStoreVar(M&, R&);
    static void hStoreVarRef(M&, R&);
    static void hStoreIdxVar(M&, R&);
    static void hStoreVarInteger(M&, R&);
    static void hStoreVarRefInteger(M&, R&);
    static void hStoreVarDouble(M&, R&);
    static void hStoreVarRefDouble(M&, R&);
    static void hStoreVarString(M&, R&);
    static void hStoreVarRefString(M&, R&);
    static void hStoreVarConst(M&, R&);
    static void hStoreVarRefConst(M&, R&);
    static void hCopyVar(M&, R&);
    static void hCopyVarRef(M&, R&);
    static void hStoreInput(M&, R&);
    static void hPushVar(M&, R&);
    static void hPushIdxVar(M&, R&);
    static void hPushVarByRef(M&, R&);
    static void hVarTest(M&, R&);
    static void hVarTestInteger(M&, R&);
    static void hVarTestDouble(M&, R&);
    static void hVarTestString(M&, R&);
    static void hVarTestVar(M&, R&);
    static void hStoreGlobalVar(M&, R&);
    static void hStoreGlobalIdxVar(M&, R&);
    static void hPushGlobalVar(M&, R&);
    static void hPushGlobalIdxVar(M&, R&);
    static void hPushGlobalVarByRef(M&, R&);
    static void hCall(M&, R&);
    static void hRet(M&, R&);
    static void hExecFun(M&, R&);
    static void hCallProc(M&, R&);       // member bound at compile time
    // When one record meets objects of different classes in turn, the cached lookup does not fit
    // and the name is looked up again.
    static void hCallProcLate(M&, R&);   // member looked up by name at run time
    static void hTryFinally(M&, R&);
    static void hTryExcept(M&, R&);
    static void hCallClassProc(M&, R&);
    static void hBreakPoint(M&, R&);
    static void hAbort(M&, R&);
    static void hArrayOf(M&, R&);
    static void hCastClass(M&, R&);
    static void hWithObject(M&, R&);
    static void hGlobalPrepare(M&, R&);
    static void hTestIfFalse(M&, R&);
    static void hTestIfTrue(M&, R&);
    static void hSaveStackValue(M&, R&);
    static void hLoadStackValue(M&, R&);
    static void hInitArray(M&, R&);
    static void hCopyGlobalVar(M&, R&);
    static void hInvalid(M&, R&);

    // Shared part of the two inCallProc handlers; returns false when the
    // record's procedure must not run (error raised inside).
    static void setUpHostCall(M& m, R& r);
    static void callMember(M& m, R& r);
};
