#pragma once
// The instruction record of compiled scripts, the instruction set, and the
// two procedure types the machine calls: the handler of a record
// (TGenericProc) and a host routine (TMachineProc).
#include <QString>
#include <atomic>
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

// Where the cold part of a record (source position, names, binding data)
// lives. The records of a script are kept in chunks of kChunkBytes aligned
// to their size, all in one range of address space (see record_store.h);
// slot 0 of a chunk is its header. Each record has one word of cold data
// in a second range, an eighth of the first, at the place of the record's
// address divided by 8: a record finds it with a shift and an add. A
// record elsewhere (on the stack, a copy on the heap) keeps its cold data
// in a process-wide table instead.
namespace record_cold {
constexpr uintptr_t kChunkBytes = uintptr_t(1) << 21;
constexpr uint32_t kChunkSlots = uint32_t(kChunkBytes / 64);
constexpr uintptr_t kRegionBytes = uintptr_t(32) << 30;
// The word: with bit 0 set, the binding data pointer plus one (the other
// fields are then in the store's side table); otherwise the position in
// the high 32 bits and in bits 2..31 the number of the record's string in
// the store's table or, with bit 1 set, of the pair of strings (a record
// with a second string) in the store's table of pairs.
constexpr uint64_t kBound = 1;
constexpr uint64_t kPair = 2;
constexpr int kStringShift = 2;
constexpr uint64_t kStringMask = (uint64_t(1) << 30) - 1;

// Start of the records' range; before it is made, a value no record
// address falls after. coldBias: the cold words' range less an eighth of
// regionBase.
extern std::atomic<uintptr_t> regionBase;
extern std::atomic<uintptr_t> coldBias;

inline bool inChunk(const TSimplifiedCode* r)
{
    return reinterpret_cast<uintptr_t>(r) - regionBase.load(std::memory_order_relaxed) < kRegionBytes;
}
// The cold word of a record in a chunk.
inline uint64_t* chunkWord(const TSimplifiedCode* r)
{
    return reinterpret_cast<uint64_t*>((reinterpret_cast<uintptr_t>(r) >> 3) + coldBias.load(std::memory_order_relaxed));
}
// The cold word of a record in a chunk; nullptr for any other record.
inline uint64_t* word(const TSimplifiedCode* r) { return inChunk(r) ? chunkWord(r) : nullptr; }

// The slower paths of the accessors below.
int32_t debugInfo(const TSimplifiedCode* r);
void setDebugInfo(TSimplifiedCode* r, int32_t value);
const QString& string(const TSimplifiedCode* r);
void setString(TSimplifiedCode* r, const QString& value);
const QString& string2(const TSimplifiedCode* r);
void setString2(TSimplifiedCode* r, const QString& value);
void* looseBinding(const TSimplifiedCode* r);
void setBinding(TSimplifiedCode* r, void* value);
// Gives to to the cold data of from (to's own goes).
void copy(const TSimplifiedCode& from, TSimplifiedCode& to);
// Drops the table entry of a record outside the chunks.
void forget(const TSimplifiedCode* r);
} // namespace record_cold

// One instruction record: the fields the record loop and the handlers read
// on every pass, in one cache line. The source position, the names and the
// binding data are read through the accessors (see record_cold).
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

    TSimplifiedCode() { std::memset(static_cast<void*>(&vSave1), 0, 2 * sizeof(intptr_t)); }
    TSimplifiedCode(const TSimplifiedCode& o)
    {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&o), sizeof(TSimplifiedCode));
        record_cold::copy(o, *this);
    }
    TSimplifiedCode& operator=(const TSimplifiedCode& o)
    {
        if (this != &o) {
            std::memcpy(static_cast<void*>(this), static_cast<const void*>(&o), sizeof(TSimplifiedCode));
            record_cold::copy(o, *this);
        }
        return *this;
    }
    ~TSimplifiedCode()
    {
        if (!record_cold::word(this))
            record_cold::forget(this);
    }

    // Source position: a parser input position until the script expands it
    // into (column << 20) + line.
    int32_t DebugInfo() const
    {
        const uint64_t* w = record_cold::word(this);
        return w && !(*w & record_cold::kBound) ? int32_t(uint32_t(*w >> 32)) : record_cold::debugInfo(this);
    }
    void SetDebugInfo(int32_t value)
    {
        uint64_t* w = record_cold::word(this);
        if (w && !(*w & record_cold::kBound))
            *w = (*w & 0xFFFFFFFFu) | (uint64_t(uint32_t(value)) << 32);
        else
            record_cold::setDebugInfo(this, value);
    }
    const QString& String() const { return record_cold::string(this); }
    void SetString(const QString& value) { record_cold::setString(this, value); }
    const QString& String2() const { return record_cold::string2(this); }
    void SetString2(const QString& value) { record_cold::setString2(this, value); }
    // Binding data that only some handlers read (the expression a fused run
    // stands for).
    void* Binding() const
    {
        if (const uint64_t* w = record_cold::word(this)) [[likely]] {
            const uint64_t v = *w;
            return v & record_cold::kBound ? reinterpret_cast<void*>(uintptr_t(v - record_cold::kBound)) : nullptr;
        }
        return record_cold::looseBinding(this);
    }
    void SetBinding(void* value) { record_cold::setBinding(this, value); }
    // Whether the record is in a chunk, and the binding data of one that
    // is and has some (one load, for handlers that read it on every pass).
    bool InChunk() const { return record_cold::inChunk(this); }
    void* ChunkBinding() const
    {
        return reinterpret_cast<void*>(uintptr_t(*record_cold::chunkWord(this) - record_cold::kBound));
    }
};

static_assert(sizeof(TSimplifiedCode) == 64, "a record is one cache line");
