// Element runs: the pushes of one to three indexes (each a local, a global
// or an Integer constant) and the read or the store of an element of a
// variable's array at them, as one handler. The plain records they stand
// for:
//   push i [, push j [, push k]], inPushIdxVar | inPushGlobalIdxVar   (hElement, hElementLent)
//   push i [, push j [, push k]], inStoreIdxVar | inStoreIdxVarRef | inStoreGlobalIdxVar
//                                                                     (hElementStore)
// An element of a typed array is read and written in the array's own width
// (arrayElement, storeIntoElementAt). Also the binder's look for them
// (elementAccess) and for the element reads that a comparison or + - * /
// alone reads, pushed as references to the elements (lentReads).
#include "engine/vm/fused_internal.h"

namespace {

// The indexes and the array of an element run (see hElement): false where
// the plain records are to run instead.
struct ElementPlace {
    uint16_t t0, t1 = 0;
    uint64_t b0, b1 = 0;
    bool two;
    Variant* array;
};

[[gnu::always_inline]] inline bool elementPlace(M& m, const R& r, ElementPlace& p)
{
    Variant* const stack = H::slotsOf(m);
    const int base = H::stackBase(m);
    const uint32_t flags = uint32_t(r.vInteger1);
    if (flags & kThreeIndexes) [[unlikely]]
        return false;   // (the shaped handlers took all they take: the records run)
    if (flags & kIndexConst) {
        p.t0 = varInt64;
        p.b0 = r.valueUInt64;
    } else if (!slotValue(stack, int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? base : 0), p.t0, p.b0)) {
        return false;
    }
    p.two = (flags & kTwoIndexes) != 0;
    if (!p.two) {
    } else if (flags & kRightIndexConst) {
        p.t1 = varInt64;
        p.b1 = uint64_t(r.vSave2);
    } else if (!slotValue(stack, int(r.vSmallInt) + (flags & kRightLocal ? base : 0), p.t1, p.b1)) {
        return false;
    }
    const int a = (flags & kStoreLocal ? base : 0) + int(reinterpret_cast<intptr_t>(r.vPointer));
    if (unsigned(a) >= unsigned(M::StackSize))
        return false;
    p.array = stack + a;
    if (p.array->isByRef())
        p.array = p.array->refTarget();
    return true;
}

// The end of an element push of a value that owns something (or over one):
// a copy, or for a lent push a reference to the element.
[[gnu::noinline]] R* pushManaged(M& m, R& r, Variant& dst, const Variant& element)
{
    if ((uint32_t(r.vInteger1) & kLent) && !dst.managed()) {
        dst.setPlain(varByRef | varVariant, reinterpret_cast<uintptr_t>(&element));
        H::setStackTop(m, H::stackTopOf(m) + 1);
        return goOn(m, r);
    }
    // (A text or an array: its holder taken, an array shared.)
    if (!dst.managed() && VariantAccess::isCounted(element)) [[likely]] {
        VariantAccess::addCountedHolder(element);
        fastvalue::copyBits(dst, element);
        H::setStackTop(m, H::stackTopOf(m) + 1);
        return goOn(m, r);
    }
    fastvalue::copy(dst, element);
    H::setStackTop(m, H::stackTopOf(m) + 1);
    return goOn(m, r);
}

// The end of an element store that storeUsual does not take (a text over
// a text, a value of another kind into a typed element), as hElementStore
// ends it.
[[gnu::noinline]] R* storeOther(M& m, R& r, const ElementAt& element, Variant& value, int top)
{
    if (!storeIntoElementAt(element, value)) [[unlikely]]
        return runHead(m, r);
    H::setStackTop(m, top - 1);
    return goOn(m, r);
}

// A read at one index of a value that is no array: a text's character
// (lent where only compared, see lentCharacter), as elementRun reads it;
// anything else runs the head record alone.
template<bool Lent>
[[gnu::noinline]] R* textElement(M& m, R& r, const Variant& text, int64_t i)
{
    const int top = H::stackTopOf(m);
    Variant& dst = H::slotsOf(m)[top];
    if constexpr (Lent) {
        if (!dst.managed() && !(uint32_t(r.vInteger1) & kLentArith))
            if (const Variant* c = lentCharacter(text, varInt64, uint64_t(i))) {
                dst.setPlain(varByRef | varVariant, reinterpret_cast<uintptr_t>(c));
                H::setStackTop(m, top + 1);
                return goOn(m, r);
            }
    }
    if (!textCharacter(text, varInt64, uint64_t(i), dst))
        return runHead(m, r);
    H::setStackTop(m, top + 1);
    return goOn(m, r);
}

} // namespace

// An element push: the pushes of one or two indexes (each from a slot or a
// constant: the left and right operands of Shape, with kIndexConst,
// kRightIndexConst and kTwoIndexes) and the push of the element of a
// variable's array at them (vPointer the slot, kStoreLocal for a local).
// Anything arrayElement does not take, and debugging, run the head record
// alone. Lent (kLent, hElementLent): an element that owns something pushed
// as a reference to it.
template<bool Lent>
[[gnu::always_inline]] inline R* H::elementRun(M& m, R& r)
{
    if (m.FDebugFlags) [[unlikely]]
        return runHead(m, r);
    const int top = m.FStackTop;
    if (top + 2 > m.FStackUsed) [[unlikely]]   // the plain records push up to three values
        return runHead(m, r);
    ElementPlace p;
    if (!elementPlace(m, r, p)) [[unlikely]]
        return runHead(m, r);
    const ElementAt read = p.two ? arrayElement(*p.array, false, p.t0, p.b0, p.t1, p.b1)
                                 : arrayElement(*p.array, false, p.t0, p.b0);
    Variant& dst = m.FProcStack[top];
    if (!read.at) [[unlikely]] {
        // A text's character only compared: lent (see lentCharacter).
        if constexpr (Lent) {
            if (!p.two && !dst.managed() && !(uint32_t(r.vInteger1) & kLentArith))
                if (const Variant* c = lentCharacter(*p.array, p.t0, p.b0)) {
                    dst.setPlain(varByRef | varVariant, reinterpret_cast<uintptr_t>(c));
                    m.FStackTop = top + 1;
                    return goOn(m, r);
                }
        }
        if (p.two || !textCharacter(*p.array, p.t0, p.b0, dst))
            return runHead(m, r);
        m.FStackTop = top + 1;
        return goOn(m, r);
    }
    uint16_t vt;
    uint64_t bits;
    if (read.width) {
        vt = read.kind;
        bits = read.bits();
        if (dst.managed()) [[unlikely]] {
            Variant value;
            value.setPlain(vt, bits);
            return pushManaged(m, r, dst, value);   // (not lent: a copy)
        }
    } else {
        const Variant* element = read.variant();
        if (element->managed() || dst.managed()) [[unlikely]] {
            if (!Lent || dst.managed())
                return pushManaged(m, r, dst, *element);
            dst.setPlain(varByRef | varVariant, reinterpret_cast<uintptr_t>(element));
            m.FStackTop = top + 1;
            return goOn(m, r);
        }
        if constexpr (!Lent) {
            fastvalue::copyBits(dst, *element);
            m.FStackTop = top + 1;
            return goOn(m, r);
        }
        vt = element->vt();
        bits = element->rawUInt64();
    }
    if constexpr (Lent) {
        // An element of a typed array of a narrower kind goes to the
        // operator as the number it counts as there (widenedNumber): the
        // same results and result types, on the operators' plain paths. A
        // Boolean only for + - * / (a comparison with a text reads the
        // text as a Boolean). Not a Single: its error texts name it (a
        // Single past the range of Currency), where a Double would be named.
        constexpr uint32_t kWidened = 1u << varSmallint | 1u << varShortInt | 1u << varByte | 1u << varWord
                                      | 1u << varLongWord | 1u << varBoolean;
        if (read.kind != varVariant && vt < 32 && (kWidened >> vt & 1)
            && (vt != varBoolean || (uint32_t(r.vInteger1) & kLentArith)))
            widenedNumber(vt, bits);
    }
    dst.setPlain(vt, bits);
    m.FStackTop = top + 1;
    return goOn(m, r);
}

R* H::hElement(M& m, R& r) { return elementRun<false>(m, r); }
R* H::hElementLent(M& m, R& r) { return elementRun<true>(m, r); }

// An element store: the pushes of the indexes and the store of the value
// below them into the element, in place (see hElement).
R* H::hElementStore(M& m, R& r)
{
    // (While an append's pieces wait, the value may be one of them: its
    // store is the append's, see fused_appends.cpp.)
    if (m.FDebugFlags || !m.FAppendMarks.empty()) [[unlikely]]
        return runHead(m, r);
    const int top = m.FStackTop;
    if (top < 1 || top + 2 > m.FStackUsed) [[unlikely]]
        return runHead(m, r);
    Variant& value = m.FProcStack[top - 1];
    ElementPlace p;
    if (value.isByRef() || !elementPlace(m, r, p)) [[unlikely]]
        return runHead(m, r);
    const ElementAt element = p.two ? arrayElement(*p.array, true, p.t0, p.b0, p.t1, p.b1)
                                    : arrayElement(*p.array, true, p.t0, p.b0);
    if (!element.at || !storeIntoElementAt(element, value)) [[unlikely]]
        return runHead(m, r);
    m.FStackTop = top - 1;
    return goOn(m, r);
}

namespace {

// Where a run's indexes come from, fixed at binding: one or two, each a
// slot (a local or a global, as the flags say) or the head's constant; or
// three, where the flags say which (see kThreeIndexes).
enum ElementShape : int { kOneSlot, kOneConst, kTwoSlotSlot, kTwoSlotConst, kTwoConstSlot, kTwoConstConst, kThree };
constexpr int dimsOf(int s) { return s == kThree ? 3 : s >= kTwoSlotSlot ? 2 : 1; }
constexpr bool firstConst(int s) { return s == kOneConst || s == kTwoConstSlot || s == kTwoConstConst; }
constexpr bool secondConst(int s) { return s == kTwoSlotConst || s == kTwoConstConst; }

// The index held by a slot of the stack in use (indexOfSlot); false outside it.
[[gnu::always_inline]] inline bool slotIndex(const Variant* stack, int index, int64_t& x)
{
    if (unsigned(index) >= unsigned(M::StackSize)) [[unlikely]]
        return false;
    return indexOfSlot(stack[index], x);
}

// An Int64 or Integer index in a slot of the stack in use; false for
// anything else. Int64 first: a for loop's counter holds one, and so does a
// routine's Integer parameter it was passed to.
[[gnu::always_inline]] inline bool quickIndex(const Variant* stack, int index, int64_t& x)
{
    if (unsigned(index) >= unsigned(M::StackSize)) [[unlikely]]
        return false;
    const Variant& v = stack[index];
    const uint16_t t = v.vt();
    if (t == varInt64) [[likely]] {
        x = v.rawInt64();
        return true;
    }
    x = v.rawInt32();
    return t == varInteger;
}

// The indexes of a run of the given shape (Quick: Int64 or Integer ones
// alone, see quickIndex).
template<int Shape, bool Quick = false>
[[gnu::always_inline]] inline bool shapedIndexes(const Variant* stack, int base, const R& r, uint32_t flags,
                                                 int64_t& i, int64_t& j, int64_t& k)
{
    constexpr auto read = Quick ? &quickIndex : &slotIndex;
    if constexpr (Shape == kThree) {
        if (flags & kIndexConst)
            i = int64_t(r.valueUInt64);
        else if (!read(stack, int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? base : 0), i))
            return false;
        const uint64_t rest = uint64_t(r.vSave2);
        const int32_t second = int32_t(uint32_t(rest)), third = int32_t(uint32_t(rest >> 32));
        if (flags & kRightIndexConst)
            j = second;
        else if (!read(stack, second + (flags & kRightLocal ? base : 0), j))
            return false;
        if (flags & kThirdIndexConst)
            k = third;
        else if (!read(stack, third + (flags & kThirdLocal ? base : 0), k))
            return false;
        return true;
    }
    if constexpr (firstConst(Shape))
        i = int64_t(r.valueUInt64);
    else if (!read(stack, int(int16_t(uint16_t(flags))) + (flags & kLeftLocal ? base : 0), i))
        return false;
    if constexpr (dimsOf(Shape) == 2) {
        if constexpr (secondConst(Shape))
            j = int64_t(r.vSave2);
        else if (!read(stack, int(r.vSmallInt) + (flags & kRightLocal ? base : 0), j))
            return false;
    }
    return true;
}

// The array variable of a run (a reference followed); nullptr outside the stack.
[[gnu::always_inline]] inline const Variant* shapedArray(Variant* stack, int base, const R& r, uint32_t flags)
{
    const int at = (flags & kStoreLocal ? base : 0) + int(reinterpret_cast<intptr_t>(r.vPointer));
    if (unsigned(at) >= unsigned(M::StackSize)) [[unlikely]]
        return nullptr;
    const Variant* array = stack + at;
    return array->isByRef() ? array->refTarget() : array;
}

// The kinds a lent read widens (see elementRun): those go the general way.
constexpr uint32_t kWidenedKinds = 1u << varSmallint | 1u << varShortInt | 1u << varByte | 1u << varWord
                                   | 1u << varLongWord | 1u << varBoolean;

// A value's type, owned flag and the padding byte after it as one word: a
// value of a kind that owns nothing has the kind alone, so one compare
// tells both (a padding byte that is not 0 only fails the compare).
[[gnu::always_inline]] inline uint32_t typeWord(const Variant& v)
{
    uint32_t w;
    std::memcpy(&w, static_cast<const void*>(&v), 4);
    return w;
}

// A Double's payload written over a Double that owns nothing (its type
// word stays).
[[gnu::always_inline]] inline void setDoubleBits(Variant& v, uint64_t bits)
{
    std::memcpy(reinterpret_cast<char*>(static_cast<void*>(&v)) + 8, &bits, 8);
}

// The array of Dims dimensions (one to three) that array holds and the
// offset of the element at the indexes in it, its bounds read once; false
// for anything else (an array of arrays, a value that is no array, an
// index outside the bounds: the shaped handlers take those). For writing,
// the array is held by its holder alone.
template<int Dims, bool ForWriting>
[[gnu::always_inline]] inline bool quickElement(const Variant& array, int64_t i, int64_t j, int64_t k, VarArray*& a,
                                                size_t& x)
{
    if ((array.vt() & (varArray | varByRef)) != varArray) [[unlikely]]
        return false;
    a = array.arrayData();
    if (ForWriting && a->refs != 1) [[unlikely]]
        return false;
    const VarBound* const b = a->bounds.data();
    if (a->bounds.size() != size_t(Dims)) [[unlikely]]
        return false;
    x = size_t(uint64_t(i - b[0].low));
    if (x >= size_t(b[0].count)) [[unlikely]]
        return false;
    if constexpr (Dims >= 2) {
        const size_t y = size_t(uint64_t(j - b[1].low));
        if (y >= size_t(b[1].count)) [[unlikely]]
            return false;
        x = x * size_t(b[1].count) + y;
    }
    if constexpr (Dims == 3) {
        const size_t z = size_t(uint64_t(k - b[2].low));
        if (z >= size_t(b[2].count)) [[unlikely]]
            return false;
        x = x * size_t(b[2].count) + z;
    }
    return true;
}

// The element at a run's indexes (see elementAtIndexes, elementAtMany).
template<int Shape, bool ForWriting>
[[gnu::always_inline]] inline ElementAt shapedElement(const Variant& array, int64_t i, int64_t j, int64_t k)
{
    if constexpr (Shape == kThree) {
        const int64_t x[3] = {i, j, k};
        return elementAtMany<ForWriting>(array, x, 3);
    } else {
        return elementAtIndexes<dimsOf(Shape) == 2, ForWriting>(array, i, j);
    }
}

// The record an operator fused into a read hands on to.
[[gnu::always_inline]] inline R* afterOperator(const R& r)
{
    return reinterpret_cast<R*>(reinterpret_cast<uintptr_t>(r.vPointer2) & ~uintptr_t(1))->Next;
}

// An element's number taken at once by the operator fused after its read,
// where the value below is a number and operate gives the result: that
// value replaced by it; false, nothing done, otherwise.
template<TInstruction Op>
[[gnu::always_inline]] inline bool operateOnLeft(Variant* stack, int top, uint16_t vt, uint64_t bits)
{
    if (top < 1)
        return false;
    Variant& left = stack[top - 1];
    uint16_t rt;
    uint64_t rb;
    if (left.managed() || !isNumber(left.vt()) || !isNumber(vt) || !operate<Op>(left.vt(), left.rawUInt64(), vt, bits, rt, rb))
        return false;
    left.setPlain(rt, rb);
    return true;
}

} // namespace

// A read of the usual kinds: a number of a packed array, a Variant
// element that owns nothing, or (lent) one that owns something, pushed as
// a reference to it; all else, and debugging, through the general handler.
// Every way out is a jump, so the read needs no stack frame. With an
// operator Op (+ - * / right after the read, the element its right
// operand): a number read is taken by the operator at once, where the value
// below is a number and the operator's plain handler would give its result
// without its general path (operate); the run then goes on after the
// operator's record, which otherwise runs as usual.
template<bool Lent, int Shape, TInstruction Op>
[[gnu::noinline]] R* H::elementRead(M& m, R& r)
{
    constexpr TGenericProc general = Lent ? &H::hElementLent : &H::hElement;
    const int top = m.FStackTop;
    if (m.FDebugFlags || top + 2 > m.FStackUsed) [[unlikely]]
        return general(m, r);
    Variant* const stack = m.FProcStack;
    const int base = m.FStackBase;
    const uint32_t flags = uint32_t(r.vInteger1);
    int64_t i, j = 0, k = 0;
    if (!shapedIndexes<Shape>(stack, base, r, flags, i, j, k)) [[unlikely]]
        return general(m, r);
    const Variant* array = shapedArray(stack, base, r, flags);
    if (!array) [[unlikely]]
        return general(m, r);
    if constexpr (dimsOf(Shape) == 1)
        if (!array->isArray()) [[unlikely]]
            return textElement<Lent>(m, r, *array, i);
    const ElementAt e = shapedElement<Shape, false>(*array, i, j, k);
    Variant& dst = stack[top];
    if (!e.at || dst.managed()) [[unlikely]]
        return general(m, r);
    uint16_t vt;
    uint64_t bits;
    if (e.width) {
        vt = e.kind;
        bits = e.bits();
    } else {
        const Variant* element = e.variant();
        if (element->managed()) {
            if constexpr (!Lent) {
                // A copy: a text's or array's holder taken in line (an
                // array shared), anything else through pushManaged.
                if (!VariantAccess::isCounted(*element)) [[unlikely]]
                    return pushManaged(m, r, dst, *element);
                VariantAccess::addCountedHolder(*element);
                fastvalue::copyBits(dst, *element);
                m.FStackTop = top + 1;
                return goOn(m, r);
            }
            dst.setPlain(varByRef | varVariant, reinterpret_cast<uintptr_t>(element));
            m.FStackTop = top + 1;
            return goOn(m, r);
        }
        vt = element->vt();
        bits = element->rawUInt64();
    }
    if (Lent && e.kind != varVariant && vt < 32 && (kWidenedKinds >> vt & 1)) [[unlikely]]
        return general(m, r);
    if constexpr (Op != inPrepare)
        if (operateOnLeft<Op>(stack, top, vt, bits)) [[likely]]
            return afterOperator(r);
    dst.setPlain(vt, bits);
    m.FStackTop = top + 1;
    return goOn(m, r);
}

// The straight line of the read (see elementRead) for Integer or Int64
// indexes into an array of one or two dimensions, a Double by a Double
// tried first where an operator takes the element; anything else goes on
// to elementRead, which takes or hands on each case as before.
template<bool Lent, int Shape, TInstruction Op>
[[gnu::always_inline]] inline R* H::elementQuick(M& m, R& r)
{
    constexpr TGenericProc usual = &H::elementRead<Lent, Shape, Op>;
    const int top = m.FStackTop;
    if (m.FDebugFlags || top + 2 > m.FStackUsed) [[unlikely]]
        return usual(m, r);
    Variant* const stack = m.FProcStack;
    const uint32_t flags = uint32_t(r.vInteger1);
    int64_t i, j = 0, k = 0;
    if (!shapedIndexes<Shape, true>(stack, m.FStackBase, r, flags, i, j, k)) [[unlikely]]
        return usual(m, r);
    const Variant* array = shapedArray(stack, m.FStackBase, r, flags);
    if (!array) [[unlikely]]
        return usual(m, r);
    if constexpr (dimsOf(Shape) == 1)
        if (!array->isArray()) [[unlikely]]
            return textElement<Lent>(m, r, *array, i);   // (a text's character, as elementRead reads it)
    VarArray* a;
    size_t x;
    if (!quickElement<dimsOf(Shape), false>(*array, i, j, k, a, x)) [[unlikely]]
        return usual(m, r);
    uint16_t vt;
    uint64_t bits;
    if (a->elemType == varVariant) [[likely]] {
        const Variant* element = a->data.data() + x;
        if constexpr (Op != inPrepare) {
            Variant& left = stack[top - 1];
            uint16_t rt;
            uint64_t rb;
            if (top >= 1 && typeWord(*element) == varDouble && typeWord(left) == varDouble
                && operate<Op>(varDouble, left.rawUInt64(), varDouble, element->rawUInt64(), rt, rb)) [[likely]] {
                setDoubleBits(left, rb);
                return afterOperator(r);
            }
        }
        if (element->managed()) [[unlikely]] {
            Variant& dst = stack[top];
            if (dst.managed()) [[unlikely]]
                return usual(m, r);
            if constexpr (!Lent) {
                // A copy: a text's or array's holder taken in line (an
                // array shared), anything else through pushManaged.
                if (!VariantAccess::isCounted(*element)) [[unlikely]]
                    return pushManaged(m, r, dst, *element);
                VariantAccess::addCountedHolder(*element);
                fastvalue::copyBits(dst, *element);
                m.FStackTop = top + 1;
                return goOn(m, r);
            }
            dst.setPlain(varByRef | varVariant, reinterpret_cast<uintptr_t>(element));
            m.FStackTop = top + 1;
            return goOn(m, r);
        }
        vt = element->vt();
        bits = element->rawUInt64();
    } else {
        const unsigned width = a->data.width();
        if (!width) [[unlikely]]
            return usual(m, r);   // (texts, interfaces)
        vt = a->elemType;
        bits = loadPacked(a->data.bytes() + x * width, width);
        if (Lent && vt < 32 && (kWidenedKinds >> vt & 1)) [[unlikely]]
            return usual(m, r);
    }
    if constexpr (Op != inPrepare)
        if (operateOnLeft<Op>(stack, top, vt, bits)) [[likely]]
            return afterOperator(r);
    Variant& dst = stack[top];
    if (dst.managed()) [[unlikely]]
        return usual(m, r);
    dst.setPlain(vt, bits);
    m.FStackTop = top + 1;
    return goOn(m, r);
}

template<bool Lent, int Shape>
R* H::hElementShaped(M& m, R& r)
{
    return elementQuick<Lent, Shape, inPrepare>(m, r);
}

template<int Shape, TInstruction Op>
R* H::hElementShapedOp(M& m, R& r)
{
    return elementQuick<true, Shape, Op>(m, r);
}

// A store of the usual kinds: Integer or Int64 indexes into an array of
// one or two dimensions held by its holder alone, a value that is no
// reference into a Variant element that owns nothing (moved: the value's
// slot left Empty), or a number of the element's kind (or a result of the
// arithmetic) into a packed element; all else through elementStore.
template<int Shape>
R* H::hElementStoreShaped(M& m, R& r)
{
    const int top = m.FStackTop;
    if (m.FDebugFlags || !m.FAppendMarks.empty() || top < 1 || top + 2 > m.FStackUsed) [[unlikely]]
        return elementStore<Shape>(m, r);
    Variant* const stack = m.FProcStack;
    const uint32_t flags = uint32_t(r.vInteger1);
    int64_t i, j = 0, k = 0;
    if (!shapedIndexes<Shape, true>(stack, m.FStackBase, r, flags, i, j, k)) [[unlikely]]
        return elementStore<Shape>(m, r);
    const Variant* array = shapedArray(stack, m.FStackBase, r, flags);
    if (!array) [[unlikely]]
        return elementStore<Shape>(m, r);
    VarArray* a;
    size_t x;
    if (!quickElement<dimsOf(Shape), true>(*array, i, j, k, a, x)) [[unlikely]]
        return elementStore<Shape>(m, r);
    Variant& value = stack[top - 1];
    if (a->elemType == varVariant) [[likely]] {
        Variant& place = a->data.data()[x];
        // (A text or array over which this is not the last holder: its
        // holder given back in line.)
        if (value.isByRef()
            || (place.managed() && !(VariantAccess::isCounted(place) && VariantAccess::dropCountedHolder(place))))
            [[unlikely]]
            return elementStore<Shape>(m, r);
        fastvalue::copyBits(place, value);   // (the value's slot is popped: not read again)
        new (&value) Variant();
    } else if (!a->data.width() || !storeUsual(elementOf(a, x), value)) [[unlikely]] {
        return elementStore<Shape>(m, r);
    }
    m.FStackTop = top - 1;
    return goOn(m, r);
}

// The store of hElementStoreShaped for every case it takes (indexes from
// references, arrays of arrays, values of other kinds); what it does not
// take goes to hElementStore.
template<int Shape>
[[gnu::noinline]] R* H::elementStore(M& m, R& r)
{
    const int top = m.FStackTop;
    if (m.FDebugFlags || !m.FAppendMarks.empty() || top < 1 || top + 2 > m.FStackUsed) [[unlikely]]
        return hElementStore(m, r);
    Variant* const stack = m.FProcStack;
    const int base = m.FStackBase;
    const uint32_t flags = uint32_t(r.vInteger1);
    Variant& value = stack[top - 1];
    int64_t i, j = 0, k = 0;
    if (value.isByRef() || !shapedIndexes<Shape>(stack, base, r, flags, i, j, k)) [[unlikely]]
        return hElementStore(m, r);
    const Variant* array = shapedArray(stack, base, r, flags);
    if (!array) [[unlikely]]
        return hElementStore(m, r);
    const ElementAt e = shapedElement<Shape, true>(*array, i, j, k);
    if (!e.at) [[unlikely]]
        return hElementStore(m, r);
    if (!storeUsual(e, value)) [[unlikely]]
        return storeOther(m, r, e, value, top);
    m.FStackTop = top - 1;
    return goOn(m, r);
}

TGenericProc H::elementHandler(bool store, bool lent, int indexes, bool leftConst, bool rightConst, TInstruction op)
{
    const int shape = indexes == 3 ? kThree
                      : indexes == 1 ? (leftConst ? kOneConst : kOneSlot)
                      : leftConst ? (rightConst ? kTwoConstConst : kTwoConstSlot)
                                  : (rightConst ? kTwoSlotConst : kTwoSlotSlot);
    static constexpr TGenericProc reads[7] = {
        &H::hElementShaped<false, kOneSlot>, &H::hElementShaped<false, kOneConst>,
        &H::hElementShaped<false, kTwoSlotSlot>, &H::hElementShaped<false, kTwoSlotConst>,
        &H::hElementShaped<false, kTwoConstSlot>, &H::hElementShaped<false, kTwoConstConst>,
        &H::hElementShaped<false, kThree>};
    static constexpr TGenericProc lentReads[7] = {
        &H::hElementShaped<true, kOneSlot>, &H::hElementShaped<true, kOneConst>,
        &H::hElementShaped<true, kTwoSlotSlot>, &H::hElementShaped<true, kTwoSlotConst>,
        &H::hElementShaped<true, kTwoConstSlot>, &H::hElementShaped<true, kTwoConstConst>,
        &H::hElementShaped<true, kThree>};
    static constexpr TGenericProc stores[7] = {
        &H::hElementStoreShaped<kOneSlot>, &H::hElementStoreShaped<kOneConst>,
        &H::hElementStoreShaped<kTwoSlotSlot>, &H::hElementStoreShaped<kTwoSlotConst>,
        &H::hElementStoreShaped<kTwoConstSlot>, &H::hElementStoreShaped<kTwoConstConst>,
        &H::hElementStoreShaped<kThree>};
#define SHAPES(op) {&H::hElementShapedOp<kOneSlot, op>, &H::hElementShapedOp<kOneConst, op>, \
        &H::hElementShapedOp<kTwoSlotSlot, op>, &H::hElementShapedOp<kTwoSlotConst, op>, \
        &H::hElementShapedOp<kTwoConstSlot, op>, &H::hElementShapedOp<kTwoConstConst, op>, \
        &H::hElementShapedOp<kThree, op>}
    static constexpr TGenericProc operated[4][7] = {SHAPES(inOperAdd), SHAPES(inOperSub), SHAPES(inOperMul),
                                                    SHAPES(inOperSlash)};
#undef SHAPES
    if (!store && lent) {
        switch (op) {
        case inOperAdd: return operated[0][shape];
        case inOperSub: return operated[1][shape];
        case inOperMul: return operated[2][shape];
        case inOperSlash: return operated[3][shape];
        default: break;
        }
    }
    return store ? stores[shape] : lent ? lentReads[shape] : reads[shape];
}

namespace fused {
int elementAccess(const TRecordSteps& table, const std::vector<bool>& leader, size_t i)
{
    auto indexPush = [](const R* r) {
        return r->OpCode == inPushVar || r->OpCode == inPushGlobalVar || (r->OpCode == inPushInteger && !r->vByte);
    };
    auto access = [](const R* r) {
        switch (r->OpCode) {
        case inPushIdxVar: case inPushGlobalIdxVar: case inStoreIdxVar: case inStoreIdxVarRef:
        case inStoreGlobalIdxVar:
            return true;
        default:
            return false;
        }
    };
    const size_t n = table.size();
    if (!indexPush(table[i]) || i + 1 >= n || leader[i + 1])
        return 0;
    if (access(table[i + 1]) && table[i + 1]->vByte == 1)
        return 1;
    if (!indexPush(table[i + 1]) || i + 2 >= n || leader[i + 2])
        return 0;
    if (access(table[i + 2]) && table[i + 2]->vByte == 2)
        return 2;
    if (indexPush(table[i + 2]) && i + 3 < n && !leader[i + 3] && access(table[i + 3]) && table[i + 3]->vByte == 3)
        return 3;
    return 0;
}

LentReads lentReads(const TRecordSteps& table, const std::vector<bool>& leader)
{
    const size_t n = table.size();
    LentReads out{std::vector<bool>(n, false), std::vector<bool>(n, false), {}};
    constexpr size_t Reach = 16;   // records looked at after the read
    std::vector<std::pair<size_t, uint32_t>> guards;
    for (size_t i = 0; i < n; ++i) {
        const R& read = *table[i];
        if (read.OpCode != inPushIdxVar && read.OpCode != inPushGlobalIdxVar)
            continue;
        size_t depth = 1;   // values from the element's up
        guards.clear();
        for (size_t k = i + 1; k < n && k <= i + Reach && !leader[k]; ++k) {
            const R& r = *table[k];
            const TInstruction op = r.OpCode;
            if (isPush(op) || op == inPushConst) {
                ++depth;
            } else if (op == read.OpCode && r.vInteger == read.vInteger && r.vByte >= 1 && depth > r.vByte) {
                depth -= size_t(r.vByte) - 1;
            } else if ((op == inPushIdxVar || op == inPushGlobalIdxVar) && r.vByte >= 1 && depth > r.vByte
                       && depth <= 32) {
                guards.emplace_back(k, uint32_t(1) << (depth - 1));   // (the element's slot: top - depth)
                depth -= size_t(r.vByte) - 1;
            } else if (isCompareOp(op) && r.vByte != kForTest && depth <= 2) {
                out.lent[i] = true;   // the element is one of the compared values
                break;
            } else if (isArith(op) && r.vByte != kForStepAdd && depth <= 2) {
                out.lent[i] = true;   // the element is an operand
                out.arith[i] = true;
                break;
            } else if (isFusedOp(op) && depth >= 3) {
                --depth;
            } else if ((op == inOperNeg || op == inOperNot) && depth >= 2) {
            } else {
                break;
            }
        }
        if (out.lent[i])
            out.guards.insert(out.guards.end(), guards.begin(), guards.end());
    }
    // By read, their bits joined.
    std::sort(out.guards.begin(), out.guards.end());
    size_t kept = 0;
    for (const auto& [k, bit] : out.guards) {
        if (kept && out.guards[kept - 1].first == k)
            out.guards[kept - 1].second |= bit;
        else
            out.guards[kept++] = {k, bit};
    }
    out.guards.resize(kept);
    return out;
}
} // namespace fused
