// Double statements: a statement of two or three operations whose runs
// follow each other, x := (a op b) op (c op d) or x := (a op b) op c, runs
// as one unit when its values give Double results: the operands read by a
// handler specialised by their sources, the operations (each rounded to a
// Double, never contracted into one) and the store by one specialised by
// the operators. Anything else goes on through its runs. The plain records
// it stands for:
//   push a, push b, op A | push c, push d, op B | op C, store x
//   push a, push b, op A | push c, op B, store x
// (pushes of locals, globals and Integer or Double constants; + - * /).
#include "engine/vm/fused_internal.h"

namespace {

// An operand of a statement run as a Double: the value of a Double,
// Integer or Int64 (bit of ints then set); false for any other value.
template<int Kind>
[[gnu::always_inline]] inline bool statementLeaf(const F::Statement::Leaf& l, const Variant* stack, int base,
                                                 double& x, unsigned& ints, unsigned bit)
{
    if constexpr (Kind == kLeafConst) {
        x = l.value;   // (its bit of ints set from the start)
        return true;
    } else {
        int index = l.offset;   // a global's: checked by binding
        if constexpr (Kind == kLeafLocal) {
            index += base;
            if (unsigned(index) >= unsigned(M::StackSize)) [[unlikely]]
                return false;
        }
        const uint16_t vt = stack[index].vt();
        const uint64_t bits = stack[index].rawUInt64();
        if (vt == varDouble) {
            x = std::bit_cast<double>(bits);
        } else if (vt == varInt64) {
            x = double(int64_t(bits));
            ints |= bit;
        } else if (vt == varInteger) {
            x = double(int32_t(uint32_t(bits)));
            ints |= bit;
        } else {
            return false;
        }
        return true;
    }
}

// One operation of a statement run with a Double result, as the plain
// handler gives it: false for two integer operands of +, - or * (an
// integer result) and a division by zero. Its result is tested for being
// finite only where Finite says so: a result that is not finite gives one
// that is not finite at the end, except as a divisor (x / inf is 0).
template<TInstruction Op, bool Finite>
[[gnu::always_inline]] inline bool statementStep(double x, double y, bool bothInt, double& v)
{
    if constexpr (Op == inOperSlash) {
        if (y == 0) [[unlikely]]
            return false;
        v = x / y;
    } else {
        if (bothInt) [[unlikely]]
            return false;
        v = arith<Op>(x, y);
    }
    return !Finite || isFiniteNumber(v);
}

// The operations of a statement x := (a A b) C (c B d) (four operands) or
// x := (a A b) B c (three), each rounded to a Double on its own as the
// plain records give it, and the store; ints has bit k set for an integer
// operand k.
template<TInstruction A, TInstruction B, TInstruction C, int Leaves>
R* statementCompute(M& m, R& r, const F::Statement& t, Variant* dst, double x0, double x1, double x2, double x3,
                    unsigned ints)
{
    double v0, v1, v;
    // (A result that is not finite, and a finite one at the end only
    // where it divides.)
    if (!statementStep<A, false>(x0, x1, (ints & 3) == 3, v0)) [[unlikely]]
        return t.fallback(m, r);
    if constexpr (Leaves == 4) {
        if (!statementStep<B, C == inOperSlash>(x2, x3, (ints & 12) == 12, v1)
            || !statementStep<C, true>(v0, v1, false, v)) [[unlikely]]
            return t.fallback(m, r);
    } else {
        if (!statementStep<B, true>(v0, x2, false, v)) [[unlikely]]
            return t.fallback(m, r);
    }
    if (dst->managed()) [[unlikely]]
        return t.fallback(m, r);
    dst->setPlain(varDouble, std::bit_cast<uint64_t>(v));
    return goOn(m, *t.last);
}

} // namespace

// A statement run: its operands fetched by their sources (K0..K3), then
// computed and stored by the handler of its operators (statement.compute).
// Anything the plain records would do otherwise (integer results, errors,
// a stack without room for their pushes, debugging) goes to the first
// run's handler, and the runs then go as they go without this one.
template<int K0, int K1, int K2, int K3, int Leaves>
R* H::hFusedStatement(M& m, R& r)
{
    const F::Statement& t = static_cast<const TStatementRun&>(fusedOf(r)).statement;
    if (m.FDebugFlags) [[unlikely]]
        return t.fallback(m, r);
    const int used = m.FStackUsed;
    const int base = m.FStackBase;
    // The plain records hold up to Leaves - 1 values above the stack top.
    const int dst = t.storeSlot + (t.storeLocal ? base : 0);
    if (m.FStackTop + Leaves - 1 > used || unsigned(dst) >= unsigned(used)) [[unlikely]]
        return t.fallback(m, r);
    Variant* const stack = m.FProcStack;
    double x0, x1, x2, x3 = 0;
    unsigned ints = t.constInts;
    if (!statementLeaf<K0>(t.leaf[0], stack, base, x0, ints, 1) || !statementLeaf<K1>(t.leaf[1], stack, base, x1, ints, 2)
        || !statementLeaf<K2>(t.leaf[2], stack, base, x2, ints, 4)) [[unlikely]]
        return t.fallback(m, r);
    if constexpr (Leaves == 4) {
        if (!statementLeaf<K3>(t.leaf[3], stack, base, x3, ints, 8)) [[unlikely]]
            return t.fallback(m, r);
    }
    return t.compute(m, r, t, stack + dst, x0, x1, x2, x3, ints);
}

namespace {

constexpr TInstruction kArith[] = {inOperAdd, inOperSub, inOperMul, inOperSlash};

constexpr int arithIndex(TInstruction op)
{
    return op == inOperAdd ? 0 : op == inOperSub ? 1 : op == inOperMul ? 2 : 3;
}

// The operations of a statement run by a * 16 + b * 4 + c (four operands),
// by a * 4 + b (three: C is then always +, unused).
template<int... I>
constexpr auto computeTable4(std::integer_sequence<int, I...>)
{
    return std::array<F::Statement::Compute, sizeof...(I)>{
        {&statementCompute<kArith[I / 16], kArith[I / 4 % 4], kArith[I % 4], 4>...}};
}

template<int... I>
constexpr auto computeTable3(std::integer_sequence<int, I...>)
{
    return std::array<F::Statement::Compute, sizeof...(I)>{
        {&statementCompute<kArith[I / 4], kArith[I % 4], inOperAdd, 3>...}};
}

} // namespace

namespace fused {

F::Statement::Compute statementCompute(int leaves, TInstruction a, TInstruction b, TInstruction c)
{
    static constexpr auto four = computeTable4(std::make_integer_sequence<int, 64>());
    static constexpr auto three = computeTable3(std::make_integer_sequence<int, 16>());
    if (leaves == 4)
        return four[size_t(arithIndex(a) * 16 + arithIndex(b) * 4 + arithIndex(c))];
    return three[size_t(arithIndex(a) * 4 + arithIndex(b))];
}

// The fetch handler of a statement run by its operand kinds (LeafKind), by
// k0 * 27 + k1 * 9 + k2 * 3 + k3 (four operands), k0 * 9 + k1 * 3 + k2 (three).
template<int... I>
constexpr auto fetchTable4(std::integer_sequence<int, I...>)
{
    return std::array<TGenericProc, sizeof...(I)>{{&H::hFusedStatement<I / 27, I / 9 % 3, I / 3 % 3, I % 3, 4>...}};
}

template<int... I>
constexpr auto fetchTable3(std::integer_sequence<int, I...>)
{
    return std::array<TGenericProc, sizeof...(I)>{{&H::hFusedStatement<I / 9, I / 3 % 3, I % 3, 0, 3>...}};
}

TGenericProc statementFetch(int leaves, const int* kinds)
{
    static constexpr auto four = fetchTable4(std::make_integer_sequence<int, 81>());
    static constexpr auto three = fetchTable3(std::make_integer_sequence<int, 27>());
    if (leaves == 4)
        return four[size_t(kinds[0] * 27 + kinds[1] * 9 + kinds[2] * 3 + kinds[3])];
    return three[size_t(kinds[0] * 9 + kinds[1] * 3 + kinds[2])];
}

} // namespace fused
