// Arithmetic, values and arrays of the library "General". Floating-point
// results are checked explicitly (traps stay masked): an invalid operation
// raises EInvalidOp, an overflow EOverflow, the logarithm of 0 EZeroDivide.
#include "libraries/general_routines.h"
#include "libraries/delphi_random.h"

#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/values.h"
#include "engine/vm/allocation.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace general {

namespace {

void returnFloat(M& m, double value) { m.ReturnOutputArg(Variant(value)); }

// The result of a floating-point function of x, with the errors Delphi
// raises where the processor would signal them.
double checked(double result, double x)
{
    if (std::isnan(result) && !std::isnan(x))
        rtl::raiseInvalidOp();
    if (std::isinf(result) && std::isfinite(x))
        rtl::raiseOverflow();
    return result;
}

} // namespace

void VarIsNull(void*, M& m) { m.ReturnOutputArg(Variant(m.GetInputArgAsVariant(0).isNull())); }

void Round(void*, M& m) { m.ReturnOutputArg(Variant::fromInt64(rtl::Round(m.GetInputArgAsFloat(0)))); }
void Trunc(void*, M& m) { m.ReturnOutputArg(Variant::fromInt64(rtl::Trunc(m.GetInputArgAsFloat(0)))); }

void Dec(void*, M& m) { m.SetInputArg(0, Variant(int32_t(uint32_t(m.GetInputArgAsInteger(0)) - 1u))); }
void Inc(void*, M& m) { m.SetInputArg(0, Variant(int32_t(uint32_t(m.GetInputArgAsInteger(0)) + 1u))); }

void High(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(VariantHighBound(m.GetInputArg(0))))); }
void Low(void*, M& m) { m.ReturnOutputArg(Variant(int32_t(VariantLowBound(m.GetInputArg(0))))); }

void VarArrayHighBound(void*, M& m)
{
    const Variant a = m.GetInputArgAsVariant(0);
    m.ReturnOutputArg(Variant(a.highBound(m.GetInputArgAsInteger(1))));
}

void VarArrayLowBound(void*, M& m)
{
    const Variant a = m.GetInputArgAsVariant(0);
    m.ReturnOutputArg(Variant(a.lowBound(m.GetInputArgAsInteger(1))));
}

void VarArrayCreate(void*, M& m)
{
    const Variant bounds = m.GetInputArg(0);
    if (!bounds.isArray() || bounds.dimCount() != 1)
        RaiseRuntimeError(QStringLiteral("Invalid array dimension"));
    std::vector<int32_t> list;
    for (int32_t i = bounds.lowBound(1), high = bounds.highBound(1); i <= high; ++i)
        list.push_back(VariantToInteger(bounds.element(&i, 1)));
    // The platform sizes the array by the product of the dimensions' counts:
    // a product beyond the 32-bit range is refused here, before it could wrap.
    int64_t total = 1;
    for (size_t i = 0; i + 1 < list.size(); i += 2) {
        const int64_t count = int64_t(list[i + 1]) - list[i] + 1;
        if (count > 0 && total > INT32_MAX / count)
            throw EVariantArrayCreateError(QStringLiteral("Error creating variant or safe array"));
        total *= std::max<int64_t>(count, 0);
    }
    CheckAllocation(m, total);
    const int32_t varType = m.GetInputArgAsInteger(1);
    m.ReturnOutputArgAsVariant(Variant::createArray(list, uint16_t(varType)));
}

void Random(void*, M& m)
{
    if (m.InputArgCount() == 0)
        returnFloat(m, delphi_random::Random());
    else
        m.ReturnOutputArg(Variant(delphi_random::Random(m.GetInputArgAsInteger(0))));
}

void Assigned(void*, M& m)
{
    // An object travels as its address; a counted reference (a record
    // wrapper, an automation object) as an interface value.
    const Variant p = m.GetInputArg(0);
    const bool assigned = p.isInterface() ? p.interfaceRef() != nullptr : m.GetInputArgAsObject(0) != nullptr;
    m.ReturnOutputArg(Variant(assigned));
}

void SetOf(void*, M& m)
{
    m.ReturnOutputArg(Variant(int32_t(VariantToOrdinal(m.GetInputArg(0), nullptr))));
}

void Sin(void*, M& m)
{
    const double x = m.GetInputArgAsFloat(0);
    returnFloat(m, checked(std::sin(x), x));
}

void Cos(void*, M& m)
{
    const double x = m.GetInputArgAsFloat(0);
    returnFloat(m, checked(std::cos(x), x));
}

void Abs(void*, M& m) { returnFloat(m, std::fabs(m.GetInputArgAsFloat(0))); }
void ArcTan(void*, M& m) { returnFloat(m, std::atan(m.GetInputArgAsFloat(0))); }

void Exp(void*, M& m)
{
    const double x = m.GetInputArgAsFloat(0);
    returnFloat(m, checked(std::exp(x), x));
}

void Frac(void*, M& m)
{
    const double x = m.GetInputArgAsFloat(0);
    returnFloat(m, checked(x - std::trunc(x), x));
}

void Int(void*, M& m) { returnFloat(m, std::trunc(m.GetInputArgAsFloat(0))); }

void Ln(void*, M& m)
{
    const double x = m.GetInputArgAsFloat(0);
    if (x == 0)
        rtl::raiseZeroDivide();
    if (x < 0)
        rtl::raiseInvalidOp();
    returnFloat(m, std::log(x));
}

void Odd(void*, M& m) { m.ReturnOutputArg(Variant((m.GetInputArgAsInteger(0) & 1) != 0)); }

void Sqr(void*, M& m)
{
    const double x = m.GetInputArgAsFloat(0);
    returnFloat(m, checked(x * x, x));
}

void Sqrt(void*, M& m)
{
    const double x = m.GetInputArgAsFloat(0);
    if (x < 0)
        rtl::raiseInvalidOp();
    returnFloat(m, std::sqrt(x));
}

} // namespace general
