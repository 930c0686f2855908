#pragma once
// Internals shared by the machine's source files: the handler table and the
// bounds-checked stack helpers the handlers use. Not for use outside the
// engine's machine files.
#include "engine/vm/machine.h"
#include "engine/host/registry.h"
#include "engine/vm/program.h"
#include "engine/block_store.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

class TatMethod;
class TatProperty;
struct TLoopHandlers;

// A fused expression: a few records (operand pushes, an operator, a store
// or a jump) that binding found in a row with no jump into their middle.
// The head record runs them in one handler when the operands are numbers
// and no debug flag is set (a patched record sets one, see
// SetRecordsPatched); otherwise the head runs alone with its own handler
// and the other records follow as usual.
//
// A run reads its operands from the head record itself (their slots and
// sources in vInteger1 and vSmallInt, a constant being the head's own or,
// from a second push, copied into vSave2), vPointer the store slot or the
// jump target, and vPointer2 the record where the run goes on (after a
// conditional jump: when it does not jump); its lowest bit set means that
// record (another fused run, or a plain record such as a call) runs at
// once from this one. The expression itself (for the debugger) is the
// head's binding data (Binding()), which also keeps the head's fields as
// compiled, so the code's stream is written unchanged from bound records.
//
// A for-loop step (push step, push counter, add, jump back to the store of
// the counter, then push counter, push stop, compare, jump if false) is one
// run as well: the head (the step's push) holds the counter and stop slots
// in vInteger1 and vSmallInt, the loop's end in vPointer, its body in
// vPointer2.
struct TFusedExpr {
    // tElement, tElementStore: the pushes of one or two indexes (left and
    // right) and the push of the element of a variable's array at them, or
    // the store of the value below them into it (the array's slot in
    // tailSlot, tailLocal).
    enum Tail : uint8_t { tPush, tStore, tJumpIfFalse, tJumpIfTrue, tPushJump, tForStep, tElement, tElementStore };
    enum Source : uint8_t { sLocal, sGlobal, sConst, sStack };
    // A local or global slot, a constant, or a value on the stack (offset
    // from the stack top: -2, -1). (In four bytes: runs are many. A slot
    // outside kOffsetLimit makes no run.)
    struct Operand {
        Source source : 2 = sStack;
        int32_t offset : 30 = 0;
    };
    static constexpr int32_t kOffsetLimit = 1 << 29;
    static constexpr bool offsetFits(int64_t offset) { return offset >= -kOffsetLimit && offset < kOffsetLimit; }
    TGenericProc headHandler = nullptr;
    // The records other than the head that the run stands for (for a
    // statement run, those of all its runs), by their index in the list:
    // at most two ranges (a run's records and a store or loop test apart
    // from them; the second is a TFusedMore's, covered2); a third widens
    // the last to cover both, so a record it stands for is never missed.
    struct Range {
        int32_t first = 0;
        int32_t count = 0;
    } covered;
    // Calls f with each range the run stands for.
    template<class Fn>
    void forEachRange(Fn&& f) const;
    // Whether pred holds for the index of a record the run stands for.
    template<class Pred>
    bool coversAny(Pred&& pred) const
    {
        bool any = false;
        forEachRange([&](const Range& c) {
            for (int32_t k = 0; k < c.count && !any; ++k)
                any = pred(c.first + k);
        });
        return any;
    }

    // The head's fields the run took over, as compiled: the code's stream
    // is written with them. Most are zero (a push keeps its constant in
    // fields no run takes): a run keeps them only where one is not (see
    // TFusedMore::original).
    struct Original {
        int32_t vInteger1 = 0;
        int16_t vSmallInt = 0;
        intptr_t vSave2 = 0;
        bool zero() const { return vInteger1 == 0 && vSmallInt == 0 && vSave2 == 0; }
    };

    int32_t tailSlot = 0;       // store: the local or global slot
    Operand left;               // for-loop step: the counter
    Operand right;              // for-loop step: the stop value
    TInstruction op = inOperAdd;
    Tail tail = tPush;
    uint8_t onStack = 0;        // operands taken from the stack
    bool tailLocal : 1 = false;
    bool jumpWhen : 1 = false;  // conditional jump: the truth that jumps (the head's vPointer)
    bool loopTest : 1 = false;  // the comparison of a for loop's test (kForTest)
    bool lent : 1 = false;      // tElement: an element only compared is pushed as a reference to it
    bool lentArith : 1 = false; // lent, and read by an arithmetic operator (+ - * /), not a comparison
    // The head runs a statement (a TStatementRun).
    bool statementRun : 1 = false;
    // Binding: the run may go on at once with the record it falls into.
    bool chains : 1 = false;
    // The run is a TFusedMore (or a TStatementRun).
    bool more : 1 = false;

    // A for-loop step's or a region's program (see TFusedMore::loop); nullptr for none.
    const TLoopHandlers* loopOf() const;
    // The head's fields as compiled (see Original).
    Original originalFields() const;

    // A statement x := (a op b) op (c op d) or x := (a op b) op c: the runs
    // of its operations, which follow each other, computed as one in
    // registers (see hFusedStatement). Its operands are locals, globals or
    // constants; it goes on where its last run goes on, and hands over to
    // the first run's own handler (fallback) when an operand or a result is
    // not one it takes. It is the first run's (TStatementRun).
    struct Statement {
        // The operations and the store, from the operands as Doubles (ints:
        // bit k set for an integer operand k) and the slot stored to; the
        // statement is the head's own.
        using Compute = TSimplifiedCode* (*)(TatVirtualMachine&, TSimplifiedCode&, const Statement& statement,
                                             Variant* dst, double x0, double x1, double x2, double x3, unsigned ints);
        struct Leaf {
            double value = 0;     // a constant as a Double
            int32_t offset = 0;   // a slot: the global's index or the local's offset
        } leaf[4];
        unsigned constInts = 0;   // bit k set for an Integer (Int64) constant k
        Compute compute = nullptr;
        int32_t storeSlot = 0;
        bool storeLocal = false;
        const TSimplifiedCode* last = nullptr;
        TGenericProc fallback = nullptr;
    };
};

static_assert(sizeof(TFusedExpr) == 32, "a run's fields are laid out without gaps");

// A run with what few runs need (TFusedExpr::more set): a second range of
// records it stands for, a string constant as its right operand, a
// for-loop step's or a region's program, head fields as compiled that
// are not all zero, or a guard's lent values.
struct TFusedMore : TFusedExpr {
    Range covered2;
    // Adds records to the ranges the run stands for (see covered).
    void cover(int32_t first, int32_t count = 1)
    {
        if (count <= 0)
            return;
        // The first range free or touching (or overlapping) this one; else the last.
        Range* c = &covered2;
        for (Range* r : {&covered, &covered2})
            if (r->count == 0 || (first <= r->first + r->count && r->first <= first + count)) {
                c = r;
                break;
            }
        if (c->count == 0) {
            *c = {first, count};
            return;
        }
        const int32_t end = std::max(c->first + c->count, first + count);
        c->first = std::min(c->first, first);
        c->count = end - c->first;
    }
    // A string constant right operand (the program's pooled copy, which the
    // string push's vPointer2 named before the run took that field).
    const Variant* rightString = nullptr;
    // A for-loop step whose body is integer work the step runs in
    // registers (see hForLoop), or a region's (see hRegion): its program,
    // owned with the binding data.
    const TLoopHandlers* loop = nullptr;
    Original original;
    // An element read between a lent read and the operator that reads the
    // lent value (a guard: the read's own binding data, no run): the slots
    // below the stack top that hold lent values then (bit j: top - 1 - j),
    // made copies before the read runs anything of the host's or the
    // script's (a default property's accessor), which could change the
    // arrays they refer to.
    uint32_t lentBelow = 0;
};

inline const TLoopHandlers* TFusedExpr::loopOf() const
{
    return more ? static_cast<const TFusedMore*>(this)->loop : nullptr;
}

template<class Fn>
void TFusedExpr::forEachRange(Fn&& f) const
{
    f(covered);
    if (more)
        f(static_cast<const TFusedMore*>(this)->covered2);
}

inline TFusedExpr::Original TFusedExpr::originalFields() const
{
    return more ? static_cast<const TFusedMore*>(this)->original : Original{};
}

// The first run of a statement run, with the statement, in one piece: the
// statement handler reads it from the head's binding data as a run's.
struct TStatementRun : TFusedMore {
    Statement statement;
};

// What a for loop run in registers hands back to (see hForLoop): the
// step's own handler, and the handler of the body's first record (another
// one there means the body is patched).
struct TLoopHandlers {
    virtual ~TLoopHandlers() = default;
    TGenericProc stepHandler = nullptr;
    TGenericProc bodyHandler = nullptr;
};

// Binding data of an inCallProc or inCallClassProc record (in its
// vPointer2): the member kind, the member reference the bound procedure
// replaced in the record (vSave2 as compiled, for the code's stream), and
// the class a bound member belongs to.
struct THostCall {
    uint8_t kind = 0;
    intptr_t memberRef = 0;
    TatClass* memberClass = nullptr;
};

// A late-bound call's: also the cached lookup, valid while the registry
// generation is unchanged and the object's class is the cached one.
struct TLateBoundCache : THostCall {
    uint64_t generation = 0;
    TClass objectClass = nullptr;
    TatClass* entry = nullptr;
    TatProperty* property = nullptr;
    TatMethod* method = nullptr;
};

// What binding adds to a program's records, in blocks (no allocation of
// its own per record), kept for the next binding when cleared.
struct TBindingStore {
    TBlockStore<THostCall> hostCalls;
    TBlockStore<TLateBoundCache> lateCalls;
    TBlockStore<TFusedExpr> runs;
    TBlockStore<TFusedMore> moreRuns;
    TBlockStore<TStatementRun> statements;
    std::vector<std::unique_ptr<TLoopHandlers>> loops;
    void Clear()
    {
        hostCalls.Clear();
        lateCalls.Clear();
        runs.Clear();
        moreRuns.Clear();
        statements.Clear();
        loops.clear();
    }
};

// The offset of an Integer or Int64 index (type and payload bits) inside a
// dimension; false for another value or one outside the bounds.
[[gnu::always_inline]] inline bool indexIn(uint16_t type, uint64_t bits, const VarBound& bound, size_t& offset)
{
    int64_t x;
    if (type == varInt64)
        x = int64_t(bits);
    else if (type == varInteger)
        x = int32_t(uint32_t(bits));
    else
        return false;
    const uint64_t rel = uint64_t(x - bound.low);
    offset = size_t(rel);
    return rel < uint64_t(bound.count);
}

// An element of an array in place: a Variant, or the payload bytes of an
// element of an array of a number kind, which holds them packed (width
// bytes, see packedWidth); at is nullptr for none.
struct ElementAt {
    void* at = nullptr;
    uint16_t kind = 0;    // the array's element kind (varVariant: any value)
    uint8_t width = 0;    // 0: at is a Variant
    Variant* variant() const { return static_cast<Variant*>(at); }
    // A packed element's value: its kind's payload bits.
    uint64_t bits() const { return loadPacked(at, width); }
};

// Element i of an array.
[[gnu::always_inline]] inline ElementAt elementOf(VarArray* a, size_t i)
{
    const unsigned width = a->data.width();
    if (width)
        return {a->data.bytes() + i * width, a->elemType, uint8_t(width)};
    return {a->data.data() + i, a->elemType, 0};
}

// The element of a one-dimensional array value at one index; none for
// anything else (the general access then gives the result or the error).
// With forWriting the array is held by its holder alone, so the element
// can be written in place (converted to the array's element kind: see
// storeIntoElement and storeIntoPacked).
[[gnu::always_inline]] inline ElementAt arrayElement(const Variant& array, bool forWriting, uint16_t t0, uint64_t b0)
{
    if (!array.isArray())
        return {};
    VarArray* a = array.arrayData();
    size_t i;
    if (a->bounds.size() != 1 || !indexIn(t0, b0, a->bounds[0], i) || (forWriting && a->refs != 1))
        return {};
    return elementOf(a, i);
}

// The same at two indexes: of a two-dimensional array, or of the
// one-dimensional array held by an element of a one-dimensional array
// (each array on the way held by its holder alone for writing).
ElementAt arrayElementOfTwo(const Variant& array, bool forWriting, uint16_t t0, uint64_t b0, uint16_t t1, uint64_t b1);

// (A two-dimensional array's element in line; arrays of arrays and
// anything else out of line.)
[[gnu::always_inline]] inline ElementAt arrayElement(const Variant& array, bool forWriting, uint16_t t0, uint64_t b0,
                                                     uint16_t t1, uint64_t b1)
{
    if (array.isArray()) [[likely]] {
        VarArray* a = array.arrayData();
        size_t i, j;
        if (a->bounds.size() == 2 && (!forWriting || a->refs == 1) && indexIn(t0, b0, a->bounds[0], i)
            && indexIn(t1, b1, a->bounds[1], j)) [[likely]]
            return elementOf(a, i * size_t(a->bounds[1].count) + j);
    }
    return arrayElementOfTwo(array, forWriting, t0, b0, t1, b1);
}

// An Integer or Int64 index as it stands in a slot; false for anything else
// (a reference too: the general access follows it).
[[gnu::always_inline]] inline bool indexOfSlot(const Variant& v, int64_t& x)
{
    if (v.vt() == varInteger)
        x = v.rawInt32();
    else if (v.vt() == varInt64)
        x = v.rawInt64();
    else
        return false;
    return true;
}

// The offset of an index inside a dimension; false outside it.
[[gnu::always_inline]] inline bool offsetWithin(int64_t x, const VarBound& bound, size_t& offset)
{
    const uint64_t rel = uint64_t(x - bound.low);
    offset = size_t(rel);
    return rel < uint64_t(bound.count);
}

// The element at one index of a one-dimensional array, or at two: of a
// two-dimensional array, or of the one-dimensional array held by an
// element of a one-dimensional array of Variants (as arrayElement and
// arrayElementOfTwo find it; for writing, each array on the way held by its
// holder alone). None for anything else.
template<bool Two, bool ForWriting>
[[gnu::always_inline]] inline ElementAt elementAtIndexes(const Variant& array, int64_t i, int64_t j)
{
    if (!array.isArray()) [[unlikely]]
        return {};
    VarArray* a = array.arrayData();
    if (ForWriting && a->refs != 1) [[unlikely]]
        return {};
    const VarBound* bounds = a->bounds.data();
    const size_t dims = a->bounds.size();
    size_t x, y;
    if constexpr (!Two) {
        if (dims != 1 || !offsetWithin(i, bounds[0], x)) [[unlikely]]
            return {};
        return elementOf(a, x);
    }
    if (dims == 2) {
        if (!offsetWithin(i, bounds[0], x) || !offsetWithin(j, bounds[1], y)) [[unlikely]]
            return {};
        return elementOf(a, x * size_t(bounds[1].count) + y);
    }
    if (dims != 1 || a->data.width() || !offsetWithin(i, bounds[0], x)) [[unlikely]]
        return {};
    const Variant& inner = a->data.data()[x];
    if (!inner.isArray()) [[unlikely]]
        return {};
    a = inner.arrayData();
    if (a->bounds.size() != 1 || (ForWriting && a->refs != 1) || !offsetWithin(j, a->bounds[0], y)) [[unlikely]]
        return {};
    return elementOf(a, y);
}

// The most indexes an element access finds in line (more go the general way).
constexpr int kMaxLineIndexes = 8;

// The offset of the element at the indexes x[0 .. n-1] in an array of n
// dimensions (bounds b, the last index fastest); false outside them.
[[gnu::always_inline]] inline bool offsetOfIndexes(const VarBound* b, const int64_t* x, int n, size_t& offset)
{
    size_t at = 0;
    for (int k = 0; k < n; ++k) {
        size_t o;
        if (!offsetWithin(x[k], b[k], o)) [[unlikely]]
            return false;
        at = at * size_t(b[k].count) + o;
    }
    offset = at;
    return true;
}

// The element at three or more Integer or Int64 indexes x[0 .. n-1] that
// elementAtMany does not find at once: through arrays held by Variant
// elements, each array taking as many of the indexes as it has dimensions,
// as the general access walks them (for writing, each array on the way
// held by its holder alone). None for anything else.
ElementAt nestedElement(const Variant& array, const int64_t* x, int n, bool forWriting);

// The element at three or more Integer or Int64 indexes x[0 .. n-1]: of an
// array of n dimensions, or through arrays held by elements (see
// nestedElement). None for anything else (the general access then gives
// the result or the error).
template<bool ForWriting>
[[gnu::always_inline]] inline ElementAt elementAtMany(const Variant& array, const int64_t* x, int n)
{
    if (array.isArray()) [[likely]] {
        VarArray* a = array.arrayData();
        if (a->bounds.size() == size_t(n) && (!ForWriting || a->refs == 1)) [[likely]] {
            size_t at;
            if (!offsetOfIndexes(a->bounds.data(), x, n, at)) [[unlikely]]
                return {};
            return elementOf(a, at);
        }
    }
    return nestedElement(array, x, n, ForWriting);
}

// The element at three or more indexes in the slots from first on (n of
// them), each an Integer or Int64 as it stands there (see elementAtMany);
// none for anything else (fewer indexes too).
template<bool ForWriting>
[[gnu::always_inline]] inline ElementAt elementAtIndexSlots(const Variant& array, const Variant* first, int n)
{
    if (n < 3 || n > kMaxLineIndexes) [[unlikely]]
        return {};
    int64_t x[kMaxLineIndexes];
    for (int k = 0; k < n; ++k)
        if (!indexOfSlot(first[k], x[k])) [[unlikely]]
            return {};
    return elementAtMany<ForWriting>(array, x, n);
}

// The one-character string (Variant::fromCharacter) at a 1-based Integer
// or Int64 index of a text value, written to dst; false for anything else
// (the general access then gives the result or the error). dst may be the
// index's own slot.
[[gnu::noinline]] bool textCharacter(const Variant& text, uint16_t t0, uint64_t b0, Variant& dst);

// The same character for a read that a comparison or an operator takes
// next (a lent read): the shared one-character value itself
// (Variant::sharedCharacter), to be pushed as a reference to it, so no
// string is copied in and released again; nullptr where textCharacter is
// to give it.
[[gnu::noinline]] const Variant* lentCharacter(const Variant& text, uint16_t t0, uint64_t b0);

// The count of holders of a string or an array, taken and given back in
// line by the hot handlers (interfaces and a last holder go through the
// variant's own steps).
class VariantAccess {
public:
    // A value that holds a string or an array: its count of holders lies
    // in the block itself, taken and given back in line (an array stays
    // shared until a holder writes to it: the writes look for refs != 1).
    static bool isCounted(const Variant& v)
    {
        return v.m_managed == Variant::Owns && v.m_vt != varDispatch && v.m_vt != varUnknown;
    }
    static int32_t& holdersOf(const Variant& counted)
    {
        return (counted.m_vt & varArray) ? counted.m_u.arr->refs : Variant::refsOf(counted.m_u.str);
    }
    static void addCountedHolder(const Variant& counted) { ++holdersOf(counted); }
    // False for the last holder (the string or array is then to be freed).
    static bool dropCountedHolder(const Variant& counted)
    {
        int32_t& refs = holdersOf(counted);
        if (refs == 1)
            return false;
        --refs;
        return true;
    }
    // Variant::setTextNumber in line where v owns nothing (an element that
    // holds a number, or a text held as its number, stored over again).
    [[gnu::always_inline]] static void setTextNumber(Variant& v, uint16_t type, double d)
    {
        if (v.m_managed & Variant::Owns) [[unlikely]] {
            v.setTextNumber(type, d);
            return;
        }
        v.m_vt = type;
        v.m_managed = Variant::HeldAsNumber;
        v.m_pad = 0;
        v.m_u.u64 = std::bit_cast<uint64_t>(d) | 3;
    }
    // A text held as a whole number (Variant::textHeldAsWhole) made the
    // text of another whole number d, as setTextNumber makes it with the
    // text's own type: its type and flags stay, the number changes.
    [[gnu::always_inline]] static void setHeldWhole(Variant& v, double d)
    {
        v.m_pad = 0;
        v.m_u.u64 = std::bit_cast<uint64_t>(d) | 3;
    }
};

// Value writes of the hot handlers. A variant that owns nothing (scalars
// and references) is overwritten without the release/add-reference steps,
// as is a string or array that has other holders, and a string or array
// copied takes its holder in line; anything else (an interface, the last
// holder of what is overwritten) goes through the variant's own
// assignment.
namespace fastvalue {
// The general assignments, out of line so the handlers' plain paths need
// no stack frame.
[[gnu::noinline]] void copySlow(Variant& dst, const Variant& src);
[[gnu::noinline]] void moveSlow(Variant& dst, Variant& src);
[[gnu::noinline]] void setSlow(Variant& v, const Variant& value);
// The bytes of a value that owns nothing, over a value that owns nothing:
// copied in the parts Variant::setPlain writes (the type, the owned flag
// with the padding byte after it, the payload), so that each load reads
// back a whole earlier store of the same size right after it was made,
// where one 16-byte load across those stores would wait for them. The
// padding word between them carries nothing.
[[gnu::always_inline]] inline void copyBits(Variant& dst, const Variant& src)
{
    static_assert(sizeof(Variant) == 16);
    const char* s = reinterpret_cast<const char*>(&src);
    char* d = reinterpret_cast<char*>(&dst);
    uint16_t type, flags;
    uint64_t payload;
    std::memcpy(&type, s, 2);
    std::memcpy(&flags, s + 2, 2);
    std::memcpy(&payload, s + 8, 8);
    asm("" : "+r"(type), "+r"(flags), "+r"(payload));   // kept as three copies, not one vector copy
    std::memcpy(d, &type, 2);
    std::memcpy(d + 2, &flags, 2);
    std::memcpy(d + 8, &payload, 8);
}
inline void copy(Variant& dst, const Variant& src)
{
    // (dst's holder given back before src's is taken: where both hold the
    // same block, it has another holder and stays.)
    if ((!src.managed() || VariantAccess::isCounted(src))
        && (!dst.managed() || (VariantAccess::isCounted(dst) && VariantAccess::dropCountedHolder(dst)))) {
        if (src.managed())
            VariantAccess::addCountedHolder(src);
        copyBits(dst, src);
    } else if (&dst != &src) {
        copySlow(dst, src);
    }
}
// dst takes src's value; src is left empty (its ownership moved).
inline void move(Variant& dst, Variant& src)
{
    if (&dst == &src)
        return;
    if (!dst.managed() || (VariantAccess::isCounted(dst) && VariantAccess::dropCountedHolder(dst))) {
        copyBits(dst, src);
        new (&src) Variant();
    } else {
        moveSlow(dst, src);
    }
}
// v let go of its value (left Empty).
inline void release(Variant& v)
{
    if (v.managed() && !(VariantAccess::isCounted(v) && VariantAccess::dropCountedHolder(v)))
        v.clear();
    else
        new (&v) Variant();
}
inline void setInt32(Variant& v, int32_t x)
{
    if (!v.managed())
        v.setPlain(varInteger, uint32_t(x));
    else
        setSlow(v, Variant(x));
}
inline void setInt64(Variant& v, int64_t x)
{
    if (!v.managed())
        v.setPlain(varInt64, uint64_t(x));
    else
        setSlow(v, Variant::fromInt64(x));
}
inline void setDouble(Variant& v, double x)
{
    if (!v.managed())
        v.setPlain(varDouble, std::bit_cast<uint64_t>(x));
    else
        setSlow(v, Variant(x));
}
inline void setBool(Variant& v, bool x)
{
    if (!v.managed())
        v.setPlain(varBoolean, x ? 1 : 0);
    else
        setSlow(v, Variant(x));
}
inline void setNull(Variant& v)
{
    if (!v.managed())
        v.setPlain(varNull, 0);
    else
        v.setNull();
}

// A Double rounded to the nearest whole number, halves to even, as the
// plain records round it (rtl::Round); false where that raises (a number
// not finite or beyond 64 bits).
[[gnu::always_inline]] inline bool roundedNumber(double d, int64_t& n)
{
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) [[unlikely]]
        return false;
    // (A number under 2^52 in size taken 2^52 away from zero and back is
    // rounded by the processor's rounding to the nearest, halves to even,
    // as nearbyint rounds it; a larger one is whole.)
#if defined(__x86_64__)
    constexpr double big = 4503599627370496.0;
    if (__builtin_fabs(d) < big) {
        double r = d < 0 ? d - big : d + big;
        asm("" : "+x"(r));   // (not folded back into d)
        d = d < 0 ? r + big : r - big;
    }
    n = int64_t(d);
#else
    n = int64_t(std::nearbyint(d));
#endif
    return true;
}

// x div y and x mod y for y not 0 and not (INT64_MIN, -1): by a 32-bit
// division where both fit in 32 bits (several times quicker than a 64-bit
// one on common processors).
inline bool fitsInt32(int64_t v) { return uint64_t(v) + 0x80000000u <= 0xFFFFFFFFu; }
inline int64_t quotient(int64_t x, int64_t y)
{
    if (fitsInt32(x) && fitsInt32(y) && y != -1) [[likely]]
        return int32_t(x) / int32_t(y);
    return x / y;
}
inline int64_t remainder(int64_t x, int64_t y)
{
    if (fitsInt32(x) && fitsInt32(y) && y != -1) [[likely]]
        return int32_t(x) % int32_t(y);
    return y == -1 ? 0 : x % y;
}
} // namespace fastvalue

// The number a value of another kind counts as in the machine's
// arithmetic and comparisons, which give the same results and result types
// for it as for that number: Smallint, ShortInt, Byte, Word and Boolean
// (True is -1) as an Integer, LongWord as an Int64, Single as a Double
// (types and payload bits); false, nothing changed, for any other kind.
[[gnu::always_inline]] inline bool widenedNumber(uint16_t& vt, uint64_t& bits)
{
    switch (vt) {
    case varSmallint: bits = uint32_t(int32_t(int16_t(bits))); vt = varInteger; return true;
    case varShortInt: bits = uint32_t(int32_t(int8_t(bits))); vt = varInteger; return true;
    case varByte: bits = uint8_t(bits); vt = varInteger; return true;
    case varWord: bits = uint16_t(bits); vt = varInteger; return true;
    case varBoolean: bits = (bits & 0xFF) ? 0xFFFFFFFFu : 0; vt = varInteger; return true;
    case varLongWord: bits = uint32_t(bits); vt = varInt64; return true;
    case varSingle: bits = std::bit_cast<uint64_t>(double(std::bit_cast<float>(uint32_t(bits)))); vt = varDouble; return true;
    default: return false;
    }
}

// The whole number the integer operators (div, mod, and, or, xor, shl, shr,
// not) take of a value that owns nothing (type and payload bits), as the
// plain records take it: a whole number as itself (True as -1), a Single,
// Double, Date or Currency as its Double rounded to the nearest, halves to
// even; false for any other value and where the rounding raises (a number
// not finite or beyond 64 bits).
[[gnu::always_inline]] inline bool integerOperand(uint16_t vt, uint64_t bits, int64_t& n)
{
    double d;
    switch (vt) {
    case varInteger: n = int32_t(uint32_t(bits)); return true;
    case varInt64: n = int64_t(bits); return true;
    case varBoolean: n = (bits & 0xFF) ? -1 : 0; return true;
    case varSmallint: n = int16_t(uint16_t(bits)); return true;
    case varShortInt: n = int8_t(uint8_t(bits)); return true;
    case varByte: n = uint8_t(bits); return true;
    case varWord: n = uint16_t(bits); return true;
    case varLongWord: n = uint32_t(bits); return true;
    case varDouble: case varDate: d = std::bit_cast<double>(bits); break;
    case varSingle: d = std::bit_cast<float>(uint32_t(bits)); break;
    case varCurrency: d = double(int64_t(bits)) / 10000.0; break;
    default: return false;
    }
    return fastvalue::roundedNumber(d, n);
}

// + - * / of two values (types and payload bits, no references) of which
// at least one is of a kind other than Integer, Int64 and Double: the
// kinds of widenedNumber, Currency and Date, with the results and result
// types of the platform's operators; false where those take another path
// (texts, Null, overflow, a division by zero: the general routine gives
// the result or the error).
[[gnu::noinline]] bool otherKindsArith(TInstruction op, uint16_t ta, uint64_t xa, uint16_t tb, uint64_t xb,
                                       uint16_t& vt, uint64_t& bits);

// The common cases of otherKindsArith at once: dates among Doubles and
// dates; two currencies added or taken away (exact), or multiplied where the
// product of the scaled numbers fits 64 bits (scaled back to the nearest,
// halves to even). False for anything else (otherKindsArith goes on).
[[gnu::always_inline]] inline bool datesAndCurrencies(TInstruction op, uint16_t ta, uint64_t xa, uint16_t tb,
                                                      uint64_t xb, uint16_t& vt, uint64_t& bits)
{
    if ((ta == varDate || ta == varDouble) && (tb == varDate || tb == varDouble) && (ta == varDate || tb == varDate)
        && op != inOperSlash) {
        const double x = std::bit_cast<double>(xa), y = std::bit_cast<double>(xb);
        const double r = op == inOperAdd ? x + y : op == inOperSub ? x - y : x * y;
        if (!std::isfinite(r))
            return false;
        vt = op == inOperMul || (op == inOperSub && ta == varDate && tb == varDate) ? varDouble : varDate;
        bits = std::bit_cast<uint64_t>(r);
        return true;
    }
    if (ta == varCurrency && tb == varCurrency && op != inOperSlash) {
        int64_t r;
        if (op == inOperMul) {
            if (!__builtin_mul_overflow(int64_t(xa), int64_t(xb), &r)) {
                int64_t q = r / 10000;
                const int64_t rest = r % 10000;
                if (rest > 5000 || (rest == 5000 && (q & 1)))
                    ++q;
                else if (rest < -5000 || (rest == -5000 && (q & 1)))
                    --q;
                vt = varCurrency;
                bits = uint64_t(q);
                return true;
            }
        } else {
            if (op == inOperAdd ? __builtin_add_overflow(int64_t(xa), int64_t(xb), &r)
                                : __builtin_sub_overflow(int64_t(xa), int64_t(xb), &r))
                return false;
            vt = varCurrency;
            bits = uint64_t(r);
            return true;
        }
    }
    return false;
}

// + - * (op) of a and b where one is a text of digits alone and the other
// one such a text (not for +) or an Integer, Int64 or Double: the
// platform's result (a Double) into a, a text b left Empty; false, nothing done,
// for anything else. (The machine's arithmetic takes texts this way.)
bool textDigitsArith(TInstruction op, Variant& a, Variant& b);

// Two texts that are each exactly the digits of a whole number (see
// Variant::exactTextNumber), a and b those numbers, compared as their texts
// are (by their UTF-16 units): -1, 0 or 1, without writing their digits.
int compareExactTexts(double a, double b);

// The number of a text of digits alone, or of digits with the decimal
// separator (as the machine's arithmetic reads a text beside a number);
// false for any other text. (From the whole number known with the text when
// there is one; a text of digits' number is noted with it.)
[[gnu::noinline]] bool textNumberOf(const Variant& v, double& d);

// Stores value into an element of an array of element kind type (not
// varVariant), converted as the general store converts it (Delphi's
// VarAsType); value's slot is left empty. False, with nothing done, where
// the conversion is left to the general store (a text to read as a
// number, a result out of range: its error).
[[gnu::noinline]] bool storeConverted(Variant& element, Variant& value, uint16_t type);

// The decimal separator of the process's format settings (rtl::formatSettings),
// read without a call: the settings' object stays where it is, and a
// change of its fields is seen at once.
extern const QChar& settingsDecimalSeparator;

// A decimal's text (as FloatToStr writes it) into an element of a text
// kind, held as the number (see Variant::setTextDecimal); false, nothing
// done, for a number whose text is longer or does not read back as it.
[[gnu::noinline]] bool decimalIntoText(Variant& element, double real, uint16_t type);

// A number's text (as IntToStr and FloatToStr write it) into an element of
// a text kind, from the number's type and payload bits: held as the number
// (see Variant::setTextNumber), its text written when it is first read;
// false, nothing done, for anything else (a number of another kind, from
// 1E15 on, or a decimal decimalIntoText does not take; an element kind that
// is no text).
[[gnu::always_inline]] inline bool numberIntoText(Variant& element, uint16_t vt, uint64_t bits, uint16_t type)
{
    double number;
    if (vt == varDouble) {
        const double real = std::bit_cast<double>(bits);
        if (!(std::fabs(real) < 1e15))
            return false;
        number = double(int64_t(real));   // (-0 is written 0: its number is 0)
        if (number != real) [[unlikely]]
            return decimalIntoText(element, real, type);
    } else if (vt == varInteger) {
        number = int32_t(uint32_t(bits));
    } else if (vt == varInt64) {
        const int64_t whole = int64_t(bits);
        if (whole >= 1000000000000000 || whole <= -1000000000000000)
            return false;
        number = double(whole);
    } else if (vt == varSmallint) {
        number = int16_t(uint16_t(bits));
    } else if (vt == varByte) {
        number = uint8_t(bits);
    } else {
        return false;
    }
    if (type != varOleStr && (type | 2) != varUString)
        return false;
    VariantAccess::setTextNumber(element, type, number);
    return true;
}

// storeConverted into an element that owns something (a text: a whole
// number written into the text's own buffer when it holds it alone and has
// room, as IntToStr and FloatToStr write it).
[[gnu::noinline]] bool storeIntoManaged(Variant& element, Variant& value, uint16_t type);

// The results of the arithmetic (an Integer, an Int64, a Double: vt and
// its payload bits) as an element of number kind type holds them (its
// payload bits, out), as storeConverted gives them; false for anything
// else.
[[gnu::always_inline]] inline bool arithmeticAsKind(uint16_t vt, uint64_t bits, uint16_t type, uint64_t& out)
{
    if (vt == varInteger) {
        const int32_t x = int32_t(uint32_t(bits));
        switch (type) {
        case varSmallint: out = uint16_t(int16_t(x)); break;
        case varByte: out = uint8_t(x); break;
        case varShortInt: out = uint8_t(int8_t(x)); break;
        case varWord: out = uint16_t(x); break;
        case varInt64: out = uint64_t(int64_t(x)); break;
        case varDouble: case varDate: out = std::bit_cast<uint64_t>(double(x)); break;
        case varSingle: out = std::bit_cast<uint32_t>(float(double(x))); break;
        case varBoolean: out = x != 0; break;
        case varCurrency: out = uint64_t(int64_t(x) * 10000); break;
        default: return false;
        }
    } else if (vt == varInt64) {
        const int64_t x = int64_t(bits);
        switch (type) {
        case varSmallint: out = uint16_t(int16_t(int32_t(x))); break;
        case varByte: out = uint8_t(int32_t(x)); break;
        case varShortInt: out = uint8_t(int8_t(int32_t(x))); break;
        case varWord: out = uint16_t(int32_t(x)); break;
        case varInteger: out = uint32_t(int32_t(x)); break;
        case varLongWord: out = uint32_t(x); break;
        case varDouble: case varDate: out = std::bit_cast<uint64_t>(double(x)); break;
        case varSingle: out = std::bit_cast<uint32_t>(float(double(x))); break;
        case varBoolean: out = x != 0; break;
        case varCurrency:
            if (x > INT64_MAX / 10000 || x < INT64_MIN / 10000)
                return false;
            out = uint64_t(x * 10000);
            break;
        default: return false;
        }
    } else if (vt == varDouble) {
        const double d = std::bit_cast<double>(bits);
        switch (type) {
        case varDate: out = std::bit_cast<uint64_t>(d); break;
        case varSingle: out = std::bit_cast<uint32_t>(float(d)); break;
        case varBoolean: out = d != 0; break;
        default: return false;
        }
    } else {
        return false;
    }
    return true;
}

// arithmeticAsKind from a value into an element that owns nothing, at
// once; false, nothing done, for anything else.
[[gnu::always_inline]] inline bool arithmeticIntoNumber(Variant& element, Variant& value, uint16_t type)
{
    uint64_t bits;
    if (!arithmeticAsKind(value.vt(), value.rawUInt64(), type, bits))
        return false;
    element.setPlain(type, bits);
    value.setPlain(varEmpty, 0);
    return true;
}

// A value into an element of an array of element kind type in place (see
// arrayElement); false, nothing done, where the general store is needed.
[[gnu::always_inline]] inline bool storeIntoElement(Variant& element, Variant& value, uint16_t type)
{
    if (type != varVariant) {
        if (element.managed()) [[unlikely]]
            return storeIntoManaged(element, value, type);
        if (value.vt() == type) {
            fastvalue::move(element, value);
            return true;
        }
        return arithmeticIntoNumber(element, value, type) || storeConverted(element, value, type);
    }
    fastvalue::move(element, value);   // the popped slot is not read again
    return true;
}

// storeIntoPacked for a value other than a number of the element's kind
// or a result of the arithmetic (see storeConverted).
[[gnu::noinline]] bool storeIntoPackedConverted(const ElementAt& element, Variant& value);

// A value into a packed element (see ElementAt), converted as the general
// store converts it (a value that owns something is left empty); false,
// nothing done, where the general store is needed (a text to read as a
// number, a result out of range: its error).
[[gnu::always_inline]] inline bool storeIntoPacked(const ElementAt& element, Variant& value)
{
    uint64_t bits;
    if (value.vt() == element.kind)
        bits = value.rawUInt64();
    else if (!arithmeticAsKind(value.vt(), value.rawUInt64(), element.kind, bits))
        return storeIntoPackedConverted(element, value);
    storePacked(element.at, element.width, bits);
    return true;
}

// A value into an element in place (see ElementAt), as storeIntoElement
// and storeIntoPacked store it.
[[gnu::always_inline]] inline bool storeIntoElementAt(const ElementAt& element, Variant& value)
{
    return element.width ? storeIntoPacked(element, value) : storeIntoElement(*element.variant(), value, element.kind);
}

// A store of the usual kinds into an element in place, with no call: a
// number of the element's kind (or a result of the arithmetic) into a
// packed element, or any value but a reference into a Variant element that
// owns nothing or holds a string or array with other holders (the value's
// slot left Empty). False, nothing done, for anything else
// (storeIntoElementAt takes those).
[[gnu::always_inline]] inline bool storeUsual(const ElementAt& element, Variant& value)
{
    if (element.width) {
        uint64_t bits;
        if (value.vt() == element.kind)
            bits = value.rawUInt64();
        else if (!arithmeticAsKind(value.vt(), value.rawUInt64(), element.kind, bits))
            return false;
        storePacked(element.at, element.width, bits);
        return true;
    }
    Variant& place = *element.variant();
    if (element.kind != varVariant || value.isByRef())
        return false;
    // (A string or array over which this is not the last holder: given
    // back in line.)
    if (place.managed() && !(VariantAccess::isCounted(place) && VariantAccess::dropCountedHolder(place)))
        return false;
    fastvalue::copyBits(place, value);   // (the value's slot is popped: not read again)
    new (&value) Variant();
    return true;
}

struct TatMachineHandlers {
    using M = TatVirtualMachine;
    using R = TSimplifiedCode;

    static const TGenericProc* table();
    // The table without the fast paths (see fast_paths.h): the operators and
    // element accesses by the general variant routines alone.
    static const TGenericProc* plainTable();

    // --- Frame registers ----------------------------------------------------------
    // The registers of the machine and of its call frames, read and written
    // in two 16-byte halves (the four bases; the host-call bases and the
    // prepare record): a call saves and sets them, a return restores them,
    // and each half is then read back from one store.
    using Regs = M::TFrameRegisters;
    using RegsLow = int32_t __attribute__((vector_size(16)));    // base, input base, output base, input offset
    using RegsHigh = uint64_t __attribute__((vector_size(16)));  // argument and index bases, prepare record
    static RegsLow regsLow(const Regs& r)
    {
        static_assert(sizeof(Regs) == 32 && offsetof(Regs, argBase) == 16 && offsetof(Regs, prepare) == 24);
        RegsLow v;
        std::memcpy(&v, &r, 16);
        return v;
    }
    static RegsHigh regsHigh(const Regs& r)
    {
        RegsHigh v;
        std::memcpy(&v, reinterpret_cast<const char*>(&r) + 16, 16);
        return v;
    }
    static void setRegs(Regs& r, const RegsLow& low, const RegsHigh& high)
    {
        std::memcpy(static_cast<void*>(&r), &low, 16);
        std::memcpy(reinterpret_cast<char*>(&r) + 16, &high, 16);
    }

    // --- Stack helpers (bounds-checked) -----------------------------------------
    static Variant& push(M& m)
    {
        if (m.FStackTop >= m.FStackUsed) [[unlikely]]
            m.extendUsed(m.FStackTop + 1);
        return m.FProcStack[m.FStackTop++];
    }
    static void popN(M& m, int n)
    {
        if (n < 0 || m.FStackTop < n) [[unlikely]]
            m.stackUnderflow();
        m.FStackTop -= n;
    }
    static void need(M& m, int n)
    {
        if (m.FStackTop < n) [[unlikely]]
            m.stackUnderflow();
    }
    // A slot to read or write (writing needs it inside the used part).
    static Variant& slot(M& m, int index)
    {
        if (unsigned(index) >= unsigned(m.FStackUsed)) [[unlikely]]
            m.extendUsed(index + 1);
        return m.FProcStack[index];
    }
    // Room for n more values above the stack top.
    static void reserve(M& m, int n)
    {
        if (m.FStackTop + n > m.FStackUsed) [[unlikely]]
            m.extendUsed(m.FStackTop + n);
    }
    static Variant& local(M& m, int n) { return slot(m, m.FStackBase + n); }
    static Variant& slotUnchecked(M& m, int index) { return m.FProcStack[index]; }
    static Variant* slotsOf(M& m) { return m.FProcStack; }
    static int stackBase(const M& m) { return m.FStackBase; }
    static Variant& top(M& m) { return m.FProcStack[m.FStackTop - 1]; }
    static Variant& second(M& m) { return m.FProcStack[m.FStackTop - 2]; }
    static void drop1(M& m) { --m.FStackTop; }
    static R* target(const R& r) { return static_cast<R*>(r.vPointer); }
    static R*& currentInstruction(M& m) { return m.FCurrentInstruction; }
    static void setStackTop(M& m, int top) { m.FStackTop = top; }
    static void setOutputBase(M& m, int base) { m.FOutputBase = base; }
    static int stackTopOf(const M& m) { return m.FStackTop; }
    static int stackUsedOf(const M& m) { return m.FStackUsed; }
    [[noreturn]] static void stackOverflowOf(M& m) { m.stackOverflow(); }
    static R*& prepareInstruction(M& m) { return m.FPrepareInstruction; }
    static int nestingDepth(const M& m) { return m.NestingDepth(); }
    [[noreturn]] static void tooDeep(M& m) { m.tooDeep(); }
    // A script call may get a frame in the running record loop.
    static bool flatCallPossible(const M& m) { return m.FFlatCalls && !m.FDebugFlags; }
    // The machine runs records one by one for a debugger (steps, breakpoints, watches).
    static bool debugging(const M& m) { return m.FDebugFlags != 0; }
    // The running routine was called from the running record loop and ends
    // there (no debugging, no halt): leaveFrame may end it (see M::FFlatBase).
    static bool inLoopFrame(const M& m) { return m.FFrameCount > m.FFlatBase; }
    // The caller's state back from the innermost frame; the stack top is
    // the callee's stack base (the call's, arguments included).
    [[gnu::always_inline]] static void popFrame(M& m, const M::TCallFrame& f, int count)
    {
        m.FFrameCount = count - 1;
        m.FRegisters = f.regs;
        m.FOutputBase = f.outputBase;
    }
    // Ends the running routine of a frame in the record loop and returns the
    // caller's next record (M::returnFromFrame, the common case inline).
    static R* leaveFrame(M& m)
    {
        const int count = m.FFrameCount;
        const M::TCallFrame& f = m.FFrames[size_t(count - 1)];
        const R* call = f.call;
        const int top = m.FInputBase;   // the call's first argument
        const R* push = static_cast<const R*>(call->vPointer2);
        if (push && push->OpCode != inPushOutput) [[unlikely]]
            push = nullptr;   // a breakpoint on it: the record runs
        const int out = f.outputBase;
        if (top < 0 || (push && (unsigned(out) >= unsigned(m.FStackUsed) || top >= m.FStackUsed
                                 || m.FProcStack[out].managed() || m.FProcStack[top].managed()))) [[unlikely]]
            return m.returnFromFrame();
        popFrame(m, f, count);
        R* next;
        if (push) {
            if (top != out)
                fastvalue::copyBits(m.FProcStack[top], m.FProcStack[out]);
            m.FStackTop = top + 1;
            next = push->Next;
        } else {
            m.FStackTop = top;
            next = call->Next;
        }
        m.FNextInstruction = next;
        return next;
    }
    // A routine's direct return with a value: the value in slot index (a
    // local or an argument of the routine) becomes the result the caller's
    // next record pushes, where that push puts it (the push of the value,
    // the inRet record ret and leaveFrame in one step); nil when any
    // condition of that fails (a call from another loop, debugging, a halt,
    // a patched record, an unbalanced stack), nothing done then. A value
    // that owns nothing over slots that own nothing goes by its bits here;
    // others go through returnHeld.
    [[gnu::always_inline]] static R* returnValue(M& m, const R& ret, int index)
    {
        const int count = m.FFrameCount;
        if (count <= m.FFlatBase || ret.OpCode != inRet) [[unlikely]]
            return nullptr;
        const M::TCallFrame& f = m.FFrames[size_t(count - 1)];
        const R* push = static_cast<const R*>(f.call->vPointer2);
        // The call's first argument's slot, where the result goes: the
        // routine's input base (set by the call, kept by the routine).
        const int top = m.FInputBase;
        const int out = f.outputBase;
        const int used = m.FStackUsed;
        if (!push || push->OpCode != inPushOutput || m.FStackTop != out || out >= used || top < 0
            || unsigned(index) >= unsigned(used)) [[unlikely]]
            return nullptr;
        Variant* s = m.FProcStack;
        const Variant& src = s[index];
        Variant& dst = s[top];
        if (src.managed() || src.isByRef() || dst.managed() || s[out].managed()) [[unlikely]]
            return returnHeld(m, push, index);
        fastvalue::copyBits(dst, src);
        popFrame(m, f, count);
        m.FStackTop = top + 1;
        R* next = push->Next;   // (binding gives the call no push that is the last record)
        m.FNextInstruction = next;
        if (!next)
            __builtin_unreachable();
        return next;
    }
    // returnValue's general transfer: a value that owns something moved
    // (the routine's slot holds it no longer), a reference's target copied,
    // and the values of the result's slot and of the push's slot released
    // once the routine has ended, as the push and the return would.
    [[gnu::noinline, gnu::returns_nonnull]] static R* returnHeld(M& m, const R* push, int index);
    static void growFrames(M& m) { m.growFrames(); }

    // --- Values ---------------------------------------------------------------------
    static void constantOf(uint8_t code, Variant& out);
    // Pushes the result in slot index (inPushOutput).
    static void pushResult(M& m, int index);
    static void integerConstant(const R& r, Variant& out)
    {
        if (r.vByte)
            out = Variant::fromUInt64(r.valueUInt64);
        else
            fastvalue::setInt64(out, r.valueInt64);
    }
    static QString positionSuffix(M& m, const R& r);
    [[noreturn]] static void errorAt(M& m, const R& r, const QString& text);
    static TObject* objectOf(const Variant& v);
    static TatClass* classEntryOf(M& m, const Variant& v);

    // --- Indexed access -------------------------------------------------------------
    static void indexedLoad(M& m, const R& r, const Variant& v, int k, int n, int indexBase, Variant& result);
    static void indexedStore(M& m, const R& r, Variant& target, int k, int n, int indexBase);
    // Runs the accessor of the object's default property with its arguments
    // from argBase, its indexes from indexBase and its result slot (the
    // stack top meanwhile) at outputBase, then restores the call context.
    static void runDefaultAccessor(M& m, const TatProperty& p, const TMachineProc& accessor, TObject* object,
                                   int argBase, int indexBase, int outputBase);

    // --- Try blocks ------------------------------------------------------------------
    // How an inner run ended: at its stop record, with no record left, by a
    // jump out of the block's records, or by an error waiting in
    // FPendingError.
    enum class InnerEnd { Stop, Nil, Left, Raised };
    static InnerEnd innerRun(M& m, R* start, R* stop, int low, int high);
    // The record a handler returns when a script error waits in
    // FPendingError (raised by a host routine through RaiseFromHost, or
    // passed on by a try block or a routine call): an inner run and the
    // record loop take the waiting error from it; any other loop that
    // reaches it runs it, which throws it.
    static R& raisedRecord;
    static R* hRaised(M&, R&);
    // The raised record for a handler to return with the error waiting;
    // while debugging, the error is thrown instead.
    static R* raised(M& m);
    static bool errorWaits(const M& m) { return m.FPendingError != nullptr; }
    // A script call in a record loop of its own, the error that leaves it
    // kept waiting.
    static void runCallee(M& m, int argc) { m.runInstructions(argc); }
    // Called after a host routine: the raised record when it left an error.
    [[gnu::always_inline]] static R* afterHostCall(M& m)
    {
        m.FHostCatches = nullptr;
        if (m.FPendingError) [[unlikely]]
            return &raisedRecord;
        return m.FNextInstruction;
    }

    // --- Handlers --------------------------------------------------------------------
    static R* hPrepare(M&, R&);
    static R* hPushInteger(M&, R&);
    static R* hPushDouble(M&, R&);
    static R* hPushString(M&, R&);
    static R* hPushConst(M&, R&);
    static R* hPushOutput(M&, R&);
    static R* hPushClass(M&, R&);
    static R* hDuplicate(M&, R&);
    static R* hDuplicate2(M&, R&);
    static R* hDrop(M&, R&);
    static R* hSwap2(M&, R&);
    static R* hOperNE(M&, R&);
    static R* hOperGE(M&, R&);
    static R* hOperLE(M&, R&);
    static R* hOperEqual(M&, R&);
    static R* hOperGreater(M&, R&);
    static R* hOperLess(M&, R&);
    static R* hOperAdd(M&, R&);
    static R* hOperConcat(M&, R&);
    static R* hOperSub(M&, R&);
    static R* hOperOr(M&, R&);
    static R* hOperXor(M&, R&);
    static R* hOperMul(M&, R&);
    static R* hOperSlash(M&, R&);
    static R* hOperDiv(M&, R&);
    static R* hOperMod(M&, R&);
    static R* hOperAnd(M&, R&);
    // and / or followed by inJumpIfFalse: the jump made with it
    static R* hAndJumpIfFalse(M&, R&);
    static R* hOrJumpIfFalse(M&, R&);
    template<bool Or>
    static R* logicJump(M&, R&);
    static R* hOperShl(M&, R&);
    static R* hOperShr(M&, R&);
    static R* hOperExp(M&, R&);
    static R* hOperIs(M&, R&);
    static R* hOperNeg(M&, R&);
    static R* hOperNot(M&, R&);
    static R* hJumpIfFalse(M&, R&);
    static R* hJumpIfTrue(M&, R&);
    static R* hJump(M&, R&);
    static R* hJumpOn(M&, R&);   // a jump to a record that is no jump
    static R* hStoreVar(M&, R&);
    static R* hStoreVarRef(M&, R&);
    static R* hStoreIdxVar(M&, R&);
    static R* hStoreVarInteger(M&, R&);
    static R* hStoreVarRefInteger(M&, R&);
    static R* hStoreVarDouble(M&, R&);
    static R* hStoreVarRefDouble(M&, R&);
    static R* hStoreVarString(M&, R&);
    static R* hStoreVarRefString(M&, R&);
    static R* hStoreVarConst(M&, R&);
    static R* hStoreVarRefConst(M&, R&);
    static R* hCopyVar(M&, R&);
    static R* hCopyVarJump(M&, R&);   // a copy right before a jump
    static R* hCopyVarReturn(M&, R&);   // the same, of the value the routine returns
    static R* hCopyVarRef(M&, R&);
    static R* hStoreInput(M&, R&);
    static R* hPushVar(M&, R&);
    static R* hPushVarRet(M&, R&);   // a push of a local right before inRet
    static bool pushPlainLocal(M& m, const R& r);
    static R* hPushIdxVar(M&, R&);
    // An element read only by the comparison that follows: pushed as a
    // reference to the element (see fuseExpressions).
    static R* hPushIdxVarLent(M&, R&);
    static R* hPushIdxVarCompared(M&, R&);
    static R* hPushVarByRef(M&, R&);
    static R* hVarTest(M&, R&);
    static R* hVarTestInteger(M&, R&);
    static R* hVarTestDouble(M&, R&);
    static R* hVarTestString(M&, R&);
    static R* hVarTestVar(M&, R&);
    static R* hStoreGlobalVar(M&, R&);
    static R* hStoreGlobalIdxVar(M&, R&);
    static R* hPushGlobalVar(M&, R&);
    static R* hPushGlobalIdxVar(M&, R&);
    static R* hPushGlobalIdxVarLent(M&, R&);
    static R* hPushGlobalIdxVarCompared(M&, R&);
    // An element read with lent values below it (see TFusedExpr::lentBelow).
    static R* hPushIdxVarGuarded(M&, R&);
    static R* hPushGlobalIdxVarGuarded(M&, R&);
    template<bool Global>
    static R* guardedRead(M&, R&);
    static R* hPushGlobalVarByRef(M&, R&);
    static R* hCall(M&, R&);
    // hCall's frame for a callee whose inPrepare record runs as a record.
    static R* callUnprepared(M&, R&);
    static R* hRet(M&, R&);
    static R* hExecFun(M&, R&);
    static R* hCallProc(M&, R&);       // member bound at compile time
    static R* hCallProcLate(M&, R&);   // member looked up by name at run time
    static R* hCallConstant(M&, R&);   // a host constant's getter, the push of its value after it
    static R* hCallOrd(M&, R&);        // Ord's call, the push of its result after it (ordinals.cpp)
    static R* hCallChr(M&, R&);        // Chr's call, the same
    static R* hRetiredInstance(M&, R&);   // a call of a default instance that is gone
    static R* hTryFinally(M&, R&);
    static R* hTryExcept(M&, R&);
    static R* hCallClassProc(M&, R&);
    static R* hBreakPoint(M&, R&);
    static R* hAbort(M&, R&);
    static R* hArrayOf(M&, R&);
    static R* hCastClass(M&, R&);
    static R* hWithObject(M&, R&);
    static R* hGlobalPrepare(M&, R&);
    static R* hTestIfFalse(M&, R&);
    static R* hTestIfTrue(M&, R&);
    static R* hSaveStackValue(M&, R&);
    static R* hLoadStackValue(M&, R&);
    static R* hInitArray(M&, R&);
    static R* hCopyGlobalVar(M&, R&);
    static R* hInvalid(M&, R&);
    // Fused expressions: a run by its operator, tail kind and operand shape.
    template<TInstruction Op, int TailKind, int Shape>
    static R* hRun(M&, R&);
    template<TInstruction Op, int TailKind, int Shape>
    static R* hRunMixed(M&, R&);
    static R* hPushRunString(M&, R&);
    // The push of an array element at indexes pushed just before, and the
    // store into one.
    // The general parts of the indexed pushes and stores, out of line so
    // that their paths for the usual kinds need no stack frame.
    [[gnu::noinline]] static R* pushIdxVarSlow(M&, R&);
    [[gnu::noinline]] static R* pushIdxVarLentSlow(M&, R&);
    [[gnu::noinline]] static R* pushIdxVarComparedSlow(M&, R&);
    [[gnu::noinline]] static R* pushGlobalIdxVarLentSlow(M&, R&);
    [[gnu::noinline]] static R* pushGlobalIdxVarComparedSlow(M&, R&);
    [[gnu::noinline]] static R* pushGlobalIdxVarSlow(M&, R&);
    [[gnu::noinline]] static R* storeIdxVarSlow(M&, R&);
    [[gnu::noinline]] static R* storeGlobalIdxVarSlow(M&, R&);
    static R* hElement(M&, R&);
    static R* hElementLent(M&, R&);
    template<bool Lent>
    static R* elementRun(M&, R&);
    static R* hElementStore(M&, R&);
    // The same for the usual cases, by where the indexes come from (see
    // ElementShape in fused_elements.cpp): an element that owns nothing (or
    // one lent), of an array of one to three dimensions or an array held by
    // an element, read or stored with no stack frame; anything else goes
    // on to the general handlers above.
    template<bool Lent, int Shape>
    static R* hElementShaped(M&, R&);
    template<int Shape>
    static R* hElementStoreShaped(M&, R&);
    // A lent read whose element the operator Op (+ - * /) right after it
    // takes as its right operand: numbers operated at once.
    template<int Shape, TInstruction Op>
    static R* hElementShapedOp(M&, R&);
    template<bool Lent, int Shape, TInstruction Op>
    static R* elementRead(M&, R&);
    // Their straight lines for Integer or Int64 indexes into an array of
    // as many dimensions; anything else goes on to the two above.
    template<bool Lent, int Shape, TInstruction Op>
    static R* elementQuick(M&, R&);
    template<int Shape>
    static R* elementStore(M&, R&);
    // The element handler for a run's shape (fuse_expressions.cpp): one,
    // two or three indexes, the first two of them constants or not (at
    // three the flags tell, see kThreeIndexes); op: the operator right
    // after a lent read (inPrepare for none).
    static TGenericProc elementHandler(bool store, bool lent, int indexes, bool leftConst, bool rightConst,
                                       TInstruction op);
    // A statement that stores into the text it starts from: its joins keep
    // the pieces on the stack and its store appends them (fused_appends.cpp).
    using AppendMark = M::TAppendMark;
    static R* hAppendPiece(M&, R&);
    static R* hAppendAdd(M&, R&);
    [[gnu::noinline]] static R* appendPiece(M&, R&);
    static R* hAppendStore(M&, R&);
    template<bool CounterGlobal, bool StopGlobal, TInstruction Op, bool IntStep>
    static R* hForStep(M&, R&);
    static R* hForLoop(M&, R&);
    // A for loop's program entered elsewhere than at its step (see
    // TLoopProgram::entries).
    static R* hLoopEntry(M&, R&);
    // A region of integer statements run in registers.
    static R* hRegion(M&, R&);
    template<int K0, int K1, int K2, int K3, int Leaves>
    static R* hFusedStatement(M&, R&);

    // Binding: fuses expression records of the bound list (table in list order).
    static void fuseExpressions(M& m, const TRecordSteps& table);

    // Shared part of the two inCallProc handlers; returns false when the
    // record's procedure must not run (error raised inside).
    static void setUpHostCall(M& m, R& r);
    static void callMember(M& m, R& r);
};
