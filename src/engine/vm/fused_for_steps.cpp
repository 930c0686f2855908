// A for loop's step, its test and the jump out of the loop as one run
// (hForStep): counter := step + counter, then into the body or out of the
// loop. It stands for the records
//   push step, push counter, add, jump to the store of the counter,
//   store counter, push counter, push stop, compare (<= or >=), jump-if-false
// A loop whose body is integer work runs in registers instead
// (loop_registers.cpp), this run standing for the step where they do not
// take the values.
#include "engine/vm/fused_internal.h"

namespace {

// The for-loop step with operands of any numeric type (Integer, Int64,
// Double): the results of the plain records, or the records run one by one.
template<TInstruction Op>
[[gnu::noinline]] R* forStepMixed(M& m, R& r, Variant& c, const Variant& s)
{
    const uint16_t tc = c.vt(), ts = s.vt();
    if (!isNumber(tc) || !isNumber(ts) || &c == &s) [[unlikely]]
        return runHead(m, r);
    bool truth;
    if (r.OpCode == inPushInteger && tc != varDouble) {
        int64_t v;
        if (__builtin_add_overflow(r.valueInt64, intOf(c, tc), &v))
            return runHead(m, r);
        c.setPlain(varInt64, uint64_t(v));
        truth = ts == varDouble ? compareValues<Op>(double(v), s.rawDouble()) : compareValues<Op>(v, intOf(s, ts));
    } else {
        const double step = r.OpCode == inPushInteger ? double(r.valueInt64) : r.vDouble;
        const double v = step + doubleOf(c, tc);
        if (!std::isfinite(v))
            return runHead(m, r);
        c.setPlain(varDouble, std::bit_cast<uint64_t>(v));
        truth = compareValues<Op>(v, doubleOf(s, ts));
    }
    return static_cast<R*>(truth ? r.vPointer2 : r.vPointer);
}

} // namespace

// A for-loop step: counter := step + counter, then on into the body while
// the counter compares with the stop value by Op, else out of the loop.
// The step is the head's constant (Integer or Double); the counter and the
// stop value are Integer, Int64 or Double; anything else, and results the
// plain records raise on, run the records one by one.
template<bool CounterGlobal, bool StopGlobal, TInstruction Op, bool IntStep>
R* H::hForStep(M& m, R& r)
{
    if (m.FDebugFlags) [[unlikely]]
        return runHead(m, r);
    const int used = m.FStackUsed;
    const int ci = (CounterGlobal ? 0 : m.FStackBase) + r.vInteger1;
    const int si = (StopGlobal ? 0 : m.FStackBase) + r.vSmallInt;
    // The plain records push two values; the counter is written. (Binding
    // checked global slots and that the counter is not the stop value.)
    if (m.FStackTop + 2 > used || unsigned(ci) >= unsigned(used) || (!StopGlobal && unsigned(si) >= unsigned(M::StackSize)))
        [[unlikely]]
        return runHead(m, r);
    Variant& c = m.FProcStack[ci];
    const Variant& s = m.FProcStack[si];
    const uint16_t ts = s.vt();
    if (!IntStep || c.vt() != varInt64 || (ts != varInt64 && ts != varInteger)) [[unlikely]]
        return forStepMixed<Op>(m, r, c, s);
    int64_t v;
    if (__builtin_add_overflow(r.valueInt64, c.rawInt64(), &v)) [[unlikely]]
        return runHead(m, r);
    c.setPlain(varInt64, uint64_t(v));
    const int64_t stop = ts == varInt64 ? s.rawInt64() : int64_t(s.rawInt32());
    if (compareValues<Op>(v, stop))
        return static_cast<R*>(r.vPointer2);
    return static_cast<R*>(r.vPointer);
}

namespace fused {

template<bool CounterGlobal, bool StopGlobal>
TGenericProc forStepFor(TInstruction op, bool intStep)
{
    if (intStep)
        return op == inOperLE ? &H::hForStep<CounterGlobal, StopGlobal, inOperLE, true>
                              : &H::hForStep<CounterGlobal, StopGlobal, inOperGE, true>;
    return op == inOperLE ? &H::hForStep<CounterGlobal, StopGlobal, inOperLE, false>
                          : &H::hForStep<CounterGlobal, StopGlobal, inOperGE, false>;
}

TGenericProc forStepHandler(bool counterGlobal, bool stopGlobal, TInstruction op, bool intStep)
{
    return counterGlobal ? (stopGlobal ? forStepFor<true, true>(op, intStep) : forStepFor<true, false>(op, intStep))
                         : (stopGlobal ? forStepFor<false, true>(op, intStep) : forStepFor<false, false>(op, intStep));
}

} // namespace fused
