#pragma once
// The instruction record of compiled scripts, the instruction set, and the
// two procedure types the machine calls: the handler of a record
// (TGenericProc) and a host routine (TMachineProc).
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

class TatVirtualMachine;
struct TSimplifiedCode;
using pSimplifiedCode = TSimplifiedCode*;

enum TInstruction : uint8_t {
    inPrepare, inPushInteger, inPushDouble, inPushString, inPushConst,
    inPushOutput, inPushClass, inDuplicate, inDuplicate2, inDrop,
    inSwap2, inOperNE, inOperGE, inOperLE, inOperEqual,
    inOperGreater, inOperLess, inOperAdd, inOperConcat, inOperSub,
    inOperOr, inOperXor, inOperMul, inOperSlash, inOperDiv,
    inOperMod, inOperAnd, inOperShl, inOperShr, inOperExp,
    inOperIs, inOperNeg, inOperNot, inJumpIfFalse, inJumpIfTrue,
    inJump, inStoreVar, inStoreVarRef, inStoreIdxVar, inStoreIdxVarRef,
    inStoreVarInteger, inStoreVarRefInteger, inStoreVarDouble, inStoreVarRefDouble, inStoreVarString,
    inStoreVarRefString, inStoreVarConst, inStoreVarRefConst, inCopyVar, inCopyVarRef,
    inStoreInput, inPushVar, inPushIdxVar, inPushVarByRef, inVarTest,
    inVarTestInteger, inVarTestDouble, inVarTestString, inVarTestVar, inStoreGlobalVar,
    inStoreGlobalIdxVar, inPushGlobalVar, inPushGlobalIdxVar, inPushGlobalVarByRef, inCall,
    inRet, inExecFun, inCallProc, inTryFinally, inTryExcept,
    inCallClassProc, inBreakPoint, inAbort, inArrayOf, inCastClass,
    inWithObject, inGlobalPrepare, inTestIfFalse, inTestIfTrue, inSaveStackValue,
    inLoadStackValue, inInitArray, inCopyGlobalVar,
};

constexpr int InstructionCount = 83;

// The opcode's name without its "in" prefix ("OperDiv"), as run-time error
// texts show it; "" for a value outside the set.
const char* InstructionName(int opcode);
// Opcode of a name with or without the prefix, ignoring case; -1 when none.
int InstructionByName(const QString& name);

// Constant codes of inPushConst and inStoreVarConst.
enum TConstCode : uint8_t { ccTrue = 0, ccFalse = 1, ccNull = 2, ccUnassigned = 3, ccNil = 4 };

// Member reference kinds of inCallProc and inCallClassProc.
enum TMemberRefKind : uint8_t { mrGet = 1, mrSet = 2, mrCall = 3 };

// A host routine: a function called with its data (the object it belongs
// to) and the running machine. It counts as assigned only when both parts
// are set. Trivial on purpose: it lives in the record's operand overlay.
struct TMachineProc {
    using CodeFn = void (*)(void* data, TatVirtualMachine& machine);
    CodeFn Code;
    void* Data;

    bool Assigned() const { return Code != nullptr && Data != nullptr; }
    void operator()(TatVirtualMachine& machine) const { Code(Data, machine); }
    friend bool operator==(const TMachineProc& a, const TMachineProc& b)
    {
        return a.Code == b.Code && a.Data == b.Data;
    }
};

namespace machineproc_detail {
template<class M> struct MethodClass;
template<class C> struct MethodClass<void (C::*)(TatVirtualMachine&)> { using type = C; };
}

// Binds a member function void C::f(TatVirtualMachine&) of an object as a
// host routine: MachineMethod<&TMyLibrary::GetFoo>(this).
template<auto Method>
TMachineProc MachineMethod(typename machineproc_detail::MethodClass<decltype(Method)>::type* object)
{
    using C = typename machineproc_detail::MethodClass<decltype(Method)>::type;
    return TMachineProc{[](void* data, TatVirtualMachine& m) { (static_cast<C*>(data)->*Method)(m); },
                        static_cast<void*>(object)};
}

// The handler of a record: called with the machine running the list and
// the record itself; returns the record to run next (nil ends the routine).
// Handlers that run other code (calls, host routines, try blocks) keep the
// machine's NextInstruction up to date and return it, so a halt is seen.
using TGenericProc = TSimplifiedCode* (*)(TatVirtualMachine& machine, TSimplifiedCode& code);

class TRecordStore;

// Where the cold data of a record lies. Records are made only by a record
// store (engine/vm/record_store.h), in blocks of kBytes aligned to their
// size: a block holds kSlots records, then for each slot its binding data,
// its source position and the number of its names (0: none; kManyNames:
// a number that needs more than two bytes, kept by the store), and last the
// store the block belongs to. A record finds its own from its address.
// The binding data is held as its distance from the block in steps of
// kBindingStep bytes (0: none): binding data lies in pool blocks near the
// records. Data farther away, or not on a step, is kFarBinding there and
// kept by the store.
namespace record_block {
constexpr size_t kBytes = 64 * 1024;
constexpr size_t kSlots = (kBytes - 16) / (64 + 4 + 4 + 2);
constexpr size_t kBindingAt = kSlots * 64;
constexpr intptr_t kBindingStep = 8;
constexpr int32_t kFarBinding = INT32_MIN;
constexpr size_t kDebugInfoAt = kBindingAt + kSlots * 4;
constexpr size_t kNamesAt = kDebugInfoAt + kSlots * 4;
constexpr uint16_t kManyNames = UINT16_MAX;
constexpr size_t kStoreAt = (kNamesAt + kSlots * 2 + alignof(void*) - 1) / alignof(void*) * alignof(void*);
static_assert(kStoreAt + sizeof(void*) <= kBytes);
} // namespace record_block

// One instruction record: the fields the record loop and the handlers read
// on every pass, in one cache line. The source position, the names and the
// binding data lie beside the record in its block (see record_block), read
// and set through the accessors below. Records are made by a record store;
// assigning one record to another copies all of it, cold data too.
struct alignas(64) TSimplifiedCode {
    TInstruction OpCode = inPrepare;
    uint8_t vByte = 0;
    int16_t vSmallInt = 0;
    int32_t vInteger = 0;
    int32_t vInteger1 = 0;
    // 0-based position of the record in its list, set when the list is
    // bound; try blocks use it to tell when a jump leaves their range.
    int32_t vIndex = 0;
    pSimplifiedCode Next = nullptr;
    TGenericProc Compute = nullptr;
    void* vPointer = nullptr;
    void* vPointer2 = nullptr;
    // Operand overlay: one storage read per opcode in one of these forms.
    union {
        double vDouble;
        TMachineProc vProc;
        struct {
            int32_t vInteger2;
            int32_t vInteger3;
        };
        struct {
            intptr_t vSave1;   // shares storage with vProc.Code
            intptr_t vSave2;   // shares storage with vProc.Data
        };
        int64_t valueInt64;
        uint64_t valueUInt64;
    };

    TSimplifiedCode(const TSimplifiedCode&) = delete;
    TSimplifiedCode& operator=(const TSimplifiedCode& other);
    // Exchanges two records whole, cold data too.
    friend void swap(TSimplifiedCode& a, TSimplifiedCode& b);

    // Source position: a parser input position until the script expands it
    // into (column << 20) + line.
    int32_t DebugInfo() const { return cold<int32_t>(record_block::kDebugInfoAt); }
    void SetDebugInfo(int32_t value) { cold<int32_t>(record_block::kDebugInfoAt) = value; }
    // Names (most records have none: they cost those nothing but their number).
    const QString& String() const;
    void SetString(const QString& value);
    const QString& String2() const;
    void SetString2(const QString& value);
    // Binding data that only some handlers read (the expression a fused run
    // stands for).
    void* Binding() const
    {
        const int32_t distance = cold<int32_t>(record_block::kBindingAt);
        if (distance == record_block::kFarBinding) [[unlikely]]
            return farBinding();
        return distance ? reinterpret_cast<void*>(blockBase() + intptr_t(distance) * record_block::kBindingStep)
                        : nullptr;
    }
    void SetBinding(void* value);

private:
    friend class TRecordStore;
    TSimplifiedCode() { std::memset(static_cast<void*>(&vSave1), 0, 2 * sizeof(intptr_t)); }
    ~TSimplifiedCode() = default;

    uintptr_t blockBase() const { return reinterpret_cast<uintptr_t>(this) & ~uintptr_t(record_block::kBytes - 1); }
    // The slot's entry of the table at offset `at` of the record's block.
    template<class T>
    T& cold(size_t at) const
    {
        const uintptr_t base = blockBase();
        return reinterpret_cast<T*>(base + at)[(reinterpret_cast<uintptr_t>(this) - base) / 64];
    }
    void* farBinding() const;
    uint32_t namesNumber() const
    {
        const uint16_t number = cold<uint16_t>(record_block::kNamesAt);
        return number == record_block::kManyNames ? manyNamesNumber() : number;
    }
    uint32_t manyNamesNumber() const;
    void setNamesNumber(uint32_t number);
    TRecordStore* store() const { return *reinterpret_cast<TRecordStore**>(blockBase() + record_block::kStoreAt); }
};

static_assert(sizeof(TSimplifiedCode) == 64, "a record is one cache line");

// vByte of the add that steps a for loop's counter: a step past either end
// of Int64 leaves the loop (the record after the jump back is its end), so
// a loop to the largest or smallest Int64 ends after its last turn.
// A text counter (a loop from a text bound) steps as the number it holds,
// an integer exactly.
constexpr uint8_t kForStepAdd = 1;
// vByte of the comparison that tests a for loop's counter against its stop
// value: texts compare as the numbers they hold (integers exactly), so a
// loop runs exactly the turns whose values lie between its bounds.
constexpr uint8_t kForTest = 1;
