// The system library's Ord and Chr, and their calls run in line: a call of
// either with one argument whose result is pushed right after it (the
// call, then inPushOutput) leaves the result where that push leaves it,
// without the call's set-up, for the arguments they take at once (a text
// or an Integer for Ord, an Integer for Chr); anything else, and
// debugging, runs the call itself.
#include "engine/vm/machine_internal.h"
#include "engine/values.h"

using H = TatMachineHandlers;
using M = TatVirtualMachine;
using R = TSimplifiedCode;

void OrdRoutine(void*, M& m)
{
    const Variant v = m.GetInputArg(0);
    int64_t result = 0;
    if (VariantIsOrdinal(v))
        result = int32_t(VariantAsInt64(v));
    else if (VariantIsString(v))
        result = v.rawString().isEmpty() ? 0 : v.rawString()[0].unicode();
    m.ReturnOutputArg(Variant::fromInt64(result));
}

void ChrRoutine(void*, M& m) { m.ReturnOutputArg(Variant::fromCharacter(uint16_t(m.GetInputArgAsInteger(0)))); }

namespace {
// The argument of a call run in line (one reference followed), or nullptr
// where the call is to run.
[[gnu::always_inline]] inline Variant* argumentOf(M& m)
{
    const int top = H::stackTopOf(m);
    if (top < 1) [[unlikely]]
        return nullptr;
    return H::slotsOf(m) + top - 1;
}

// The call's result in the argument's slot, as the call and the push of
// its output leave it (the output base where the call puts it).
[[gnu::always_inline]] inline R* pushed(M& m, R& r)
{
    H::setOutputBase(m, H::stackTopOf(m));
    return r.Next->Next;
}
} // namespace

R* H::hCallOrd(M& m, R& r)
{
    Variant* slot = m.FDebugFlags ? nullptr : argumentOf(m);
    if (!slot) [[unlikely]]
        return hCallProc(m, r);
    const Variant* v = slot->isByRef() ? slot->refTarget() : slot;
    int64_t code;
    switch (v->vt()) {
    case varInteger:
        code = v->rawInt32();
        break;
    case varInt64:
        code = int32_t(v->rawInt64());
        break;
    case varUString: case varString: case varOleStr:
        if (v->textPending()) [[unlikely]]
            return hCallProc(m, r);
        code = v->writtenString().isEmpty() ? 0 : v->writtenString().front().unicode();
        break;
    default:
        return hCallProc(m, r);
    }
    if (slot->managed())
        fastvalue::release(*slot);
    slot->setPlain(varInt64, uint64_t(code));
    return pushed(m, r);
}

R* H::hCallChr(M& m, R& r)
{
    Variant* slot = m.FDebugFlags ? nullptr : argumentOf(m);
    if (!slot) [[unlikely]]
        return hCallProc(m, r);
    const Variant* v = slot->isByRef() ? slot->refTarget() : slot;
    int64_t n;
    if (v->vt() == varInteger)
        n = v->rawInt32();
    else if (v->vt() == varInt64 && v->rawInt64() == int32_t(v->rawInt64()))
        n = v->rawInt64();
    else
        return hCallProc(m, r);
    const Variant* c = Variant::sharedCharacter(char16_t(uint16_t(n)));
    if (!c) [[unlikely]]
        return hCallProc(m, r);
    fastvalue::copy(*slot, *c);
    return pushed(m, r);
}
