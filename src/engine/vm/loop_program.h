// The register program of a for loop's body or of a region of integer
// statements (see hForLoop, hRegion in loop_registers.cpp), made by
// loop_programs.cpp from the records: its operations, variables, arrays and
// constants, and the types a register holds.
#pragma once
#include "engine/vm/fused_internal.h"

// A for loop whose body is integer work on variables and constants, as a
// program of register operations (see hForLoop). Each register holds a
// number and its type as the plain records would give it to a variant.
struct TLoopProgram : TLoopHandlers {
    enum Code : uint8_t {
        cAdd, cSub, cMul, cDiv, cMod,
        cDivConst, cModConst,         // by a constant of 32 bits other than 0 and -1
        cAnd, cOr, cXor, cShl, cShr,
        cEqual, cNE, cLess, cLE, cGreater, cGE,
        cNot,                         // d := not a (a Boolean: the number of a is 0)
        cMove,                        // d := a
        cJumpIfFalse, cJumpIfTrue,    // on the truth of a
        cTestIfFalse, cTestIfTrue,    // on a Boolean a, which stays
        cJump,
        cLeave,                       // out of the path: a jump out of the body
        cStepUp, cStepDown,           // the loop's step and test (to or downto)
        cElement,                     // d := element a of array b (an index into arrays); target: its reader
        cElementStore,                // element a of array d := b
        cLoopBack,                    // a jump back to an earlier statement (a loop inside the records)
        cHostConst,                   // d := the value of host constant a (an index into hostConsts)
        cSlash,                       // d := a / b (a Double)
        // The same on a two-dimensional array: the element at indexes a and
        // c (c: the second, the dimension that runs along a row).
        cElement2,                    // d := element [a, c] of array b; target: its reader and c
        cElementStore2,               // element [a, c] of array d := b; target: c
        // + - * as the operands' types last met them (written by cAdd,
        // cSub, cMul where they meet numbers of other kinds): two Doubles'
        // bits, a Double's bits and a whole number (either side), a whole
        // Currency (see rtWholeCurrency) beside a whole number, two whole
        // numbers (Integers or Int64s, met where registers may hold other
        // kinds), a Date and a whole number (either side), Dates and
        // Doubles. Each tests its own types alone and goes back to the
        // general operation on any other.
        cAddDD, cAddDI, cAddID, cAddW, cAddII, cAddTI, cAddIT, cAddTD,
        cSubDD, cSubDI, cSubID, cSubW, cSubII, cSubTI, cSubIT, cSubTD,
        cMulDD, cMulDI, cMulID, cMulW, cMulII, cMulTI, cMulIT, cMulTD,
        // A comparison of two known texts (see rtTextOleStr) or of a known
        // text and an Integer or Int64, written by the comparison where it meets
        // them: tests those types alone and goes back to the general
        // comparison on any other.
        cEqualT, cNET, cLessT, cLET, cGreaterT, cGET,
        // An element store into an array of Singles (see cElementStore),
        // written by the element store where it meets one: a Double, an
        // Integer or an Int64 rounded to a float, without the tests of
        // other kinds; anything else goes back to the general store.
        cElementStoreSingle,
        // The same for an element read as a number (not by a move) from
        // an array of Singles: its Double.
        cElementSingle,
        // The same for an element of an array of Currencies (read by
        // anything): its register (see rtWholeCurrency).
        cElementCurrency,
        // An element at three to five indexes: cIndexes, the registers of
        // the indexes past the second (a, then b, then d; target: how many,
        // 1 to 3; a field not used names a again), then the read or store
        // itself as at two indexes (d, a, b and c as there).
        cIndexes,
        cElementN,                    // d := element [a, c, ...] of array b; target: its reader and c
        cElementStoreN,               // element [a, c, ...] of array d := b; target: c
    };
    // The general operation of a code (an arithmetic form's + - *).
    static constexpr Code generalCode(Code c)
    {
        return c < cAddDD ? c : c < cSubDD ? cAdd : c < cMulDD ? cSub : cMul;
    }
    // An element read or store, at one index or more.
    static constexpr bool readsElement(Code c) { return c == cElement || c == cElement2 || c == cElementN; }
    static constexpr bool storesElement(Code c)
    {
        return c == cElementStore || c == cElementStore2 || c == cElementStoreN;
    }
    // An element read or store at two indexes or more: the second in the
    // target's high byte (c).
    static constexpr bool hasSecondIndex(Code c)
    {
        return c == cElement2 || c == cElementStore2 || c == cElementN || c == cElementStoreN;
    }
    // The most indexes of an element a program takes.
    static constexpr int MaxIndexes = 5;
    struct Op {
        // (mutable: a run writes an arithmetic operation's form here)
        mutable Code code;
        uint8_t d = 0, a = 0, b = 0;
        // A jump's op; an element operation's reader (the low byte, see
        // ElementReader) and, at two indexes, the register of its second
        // index, c (the high byte). (An operation stays 8 bytes.)
        uint16_t target = 0;
        uint16_t resume = 0;   // the record (in resumeAt) the plain records go on from
        uint8_t reader() const { return uint8_t(target); }
        uint8_t second() const { return uint8_t(target >> 8); }
    };
    struct Var {
        bool local;
        bool written;
        int32_t offset;
        // Written by a plain store, which replaces a reference in its slot
        // (a store through a reference writes what it refers to).
        bool storedPlain = false;
        // Read by comparisons alone and never written: a text it holds is
        // taken as a reference to it (rtTextRef).
        bool comparedOnly = false;
    };
    // A variable whose array the program reads or writes elements of (at
    // one index or two): never one of the registers.
    struct ArrayVar {
        bool local;
        int32_t offset;
    };
    static constexpr int MaxRegisters = 64;
    // The entries of a run's register arrays: room past the last register
    // for the padding of the constants' lists (see loadConstants).
    static constexpr int RegisterRoom = MaxRegisters + 8;
    static constexpr size_t MaxArrays = 8;
    std::vector<Op> ops;
    std::vector<ArrayVar> arrays;
    // The records of the host constants the program reads (each the
    // getter's call that binding gave its value at once, hCallConstant):
    // their values are read when the operation runs, as that handler reads
    // them.
    std::vector<const R*> hostConsts;
    // Set when an element operation met a variable that holds no array (a
    // text read character by character), or an array whose elements are
    // all of a kind the registers do not hold (a typed array of
    // currencies, dates or texts, say): the program then gives way to the
    // plain records for good (see hRegion).
    mutable bool noArray = false;
    // After a turn of a loop whose variables the registers did not take (a
    // variable that holds a text, say), the next turns run the step's own
    // handler: the registers are tried again after 1 turn, then after 2,
    // 4 ... 64 while they still fail, so a loop whose variable keeps such a
    // value pays the try on few of its turns (see hForLoop); the same for
    // the runs of a region (see hRegion).
    mutable uint8_t waitTurns = 0;
    mutable uint8_t waitNext = 0;
    // Set where a region's entry met values its plain loader declines (see
    // hRegion): its entries go to the general loader from then on.
    mutable bool otherEntries = false;
    // What reads the value of an element operation (its target): only + - *
    // (the element then counts as the number it stands for there, see
    // widenedNumber), a comparison (the same, not for a Boolean), or
    // anything else.
    // kReadByMove: a move or an element store alone (a kind of "anything"):
    // a text element is then held as it stands (rtHeld) instead of leaving.
    enum ElementReader : uint16_t { kReadByAny, kReadByArith, kReadByCompare, kReadByInteger, kReadByMove };
    static constexpr bool readByAny(uint16_t reader) { return reader == kReadByAny || reader == kReadByMove; }
    // Read as a number: by + - * or an integer operator.
    static constexpr bool readByNumber(uint16_t reader) { return reader & 1; }
    static_assert(kReadByArith & kReadByInteger & 1 && !((kReadByAny | kReadByCompare | kReadByMove) & 1));
    // Bit i set for a variable register that only moves and element stores
    // read: a text it holds when the program begins is held as it stands.
    uint64_t heldVars = 0;
    size_t stepOp = 0;                     // where the program starts: the step
    std::vector<R*> resumeAt;              // [0]: the step (its own handler), [1]: the loop's end
    std::vector<Var> vars;                 // the first registers; the counter and the stop value first
    // (The sizes of vars, arrays and constants, read where each run loads
    // its registers.)
    uint8_t varCount = 0, arrayCount = 0, constantCount = 0;
    std::vector<int64_t> constants;        // the registers after them: Int64s and Doubles (their bits)
    std::vector<uint8_t> constantTypes;    // their register types
    // A Double among the constants: the operations test for numbers of
    // other kinds from the start (see runOperations).
    bool otherConstants = false;
    int64_t step = 0;
    int depth = 0;                         // the most values the plain records hold on the stack
    // A body of one operation x := x op y (+ - *, y not x) has turns of its
    // own (see accumulateTurns): its register loop holds x and the counter.
    bool accumulate = false;
    // Bit i set for a variable register that every path through the body
    // writes before it reads it: it may be Empty when the loop begins (a
    // variable the loop assigns first, a case's value).
    uint64_t mayStartEmpty = 0;
    // Both locals and globals among the variables: two of them may be one
    // slot (a global read in the main block), which the registers cannot be.
    bool mayAlias = false;
    // The lowest and highest offsets of the local and of the global
    // variables (arrays' included); an empty range where there are none.
    int64_t localLow = 0, localHigh = -1, globalLow = 0, globalHigh = -1;
    std::vector<uint8_t> written;          // the variables the program writes
    // A region's entry (see hRegion): its variables' slots, the locals'
    // and the globals' in lists of their own (no choice of the frame per
    // variable), each with its register; and the least local offset, or
    // one no frame reaches where a global's offset is below 0 (the entry
    // then always declines).
    struct Slot {
        int32_t offset;
        uint8_t reg;
    };
    // (Each list's variables that every path writes before it reads them,
    // see mayStartEmpty, come last, from localReadCount and
    // globalReadCount on: their values are not read.)
    std::vector<Slot> localSlots, globalSlots;
    uint8_t localSlotCount = 0, globalSlotCount = 0;
    uint8_t localReadCount = 0, globalReadCount = 0;
    int64_t entryLow = 0;
    // A for loop whose body holds statements that call (see
    // registerProgram): the plain records run those, and the program is
    // entered at the body's first record and where the plain records come
    // back to the body's other statements (the record after a call's
    // statement, a jump's target from one), besides its step (see
    // hLoopEntry): each entry's record and the operation it starts at. Its
    // turns that call nothing (a backtracking search's tries that fail)
    // run in the registers from one entry on.
    struct Entry {
        R* record;
        uint16_t op;
    };
    std::vector<Entry> entries;
    R* stepRecord = nullptr;   // (with entries: the step's record)
    // The records of the body such a program runs (from, to: indexes in
    // the list), which no region of integer work takes; the others (the
    // calls' statements, and those it never comes back to between them)
    // the plain records run.
    std::vector<std::pair<int32_t, int32_t>> runRanges;
};

// The binding data of a record where a for loop's program with entries
// is entered (see TLoopProgram::entries): the program and the operation;
// stepHandler is the record's own handler.
struct TLoopEntry : TLoopHandlers {
    const TLoopProgram* program = nullptr;
    uint16_t op = 0;
};

namespace {

// The types a loop register holds: a number, or a variable still Empty (or
// Null, as a routine's locals begin) that each turn writes before it reads
// it (TLoopProgram::mayStartEmpty); a number of another kind that owns
// nothing (Double, Single, Currency, Date, Smallint...) is rtOther with its
// variant type, its payload bits as the variant's. Only + - *, the
// comparisons, moves and element stores take those; the other operations
// leave on them.
enum RegisterType : uint8_t { rtInteger = 0, rtInt64 = 1, rtBoolean = 2, rtEmpty = 3, rtNull = 4, rtOther = 0x80 };
// A variable's register not read when a region's run began (a variable
// every path writes before it reads it, TLoopProgram::localReadCount): no
// operation reads it, and it is written back only once written.
constexpr uint8_t rtUnread = 5;
constexpr uint8_t rtDouble = uint8_t(rtOther) | uint8_t(varDouble);
constexpr uint8_t rtSingle = uint8_t(rtOther) | uint8_t(varSingle);
constexpr uint8_t rtCurrency = uint8_t(rtOther) | uint8_t(varCurrency);
constexpr uint8_t rtDate = uint8_t(rtOther) | uint8_t(varDate);

} // namespace
