#pragma once
// Internal to the run-time layer: the decimal digits of a double or a
// currency value and Delphi's float-to-text formats over them. Shared by
// numbers.cpp and format.cpp; not for other callers.
#include "platform/rtl/numbers.h"
#include <cstdint>

namespace rtl::detail {

// A value as 0.d1d2d3... x 10^exponent, digits without trailing zeros.
// Zero has no digits, exponent 0 and is never negative.
struct DecimalRec {
    enum Kind { Finite, Infinite, NotANumber };
    Kind kind = Finite;
    bool negative = false;
    int exponent = 0;
    int count = 0;
    char digits[24] = {};

    bool isZero() const { return kind == Finite && count == 0; }
};

// The exact decimal expansion of v taken to 18 significant digits, then
// rounded half away from zero to at most `precision` significant digits
// and at most `decimals` digits after the decimal point.
DecimalRec floatToDecimal(double v, int precision, int decimals);
// The same for a currency value (scaled by 10000); all its digits are exact.
DecimalRec currToDecimal(int64_t scaled, int precision, int decimals);

// Delphi's FloatToText over a double or a currency value.
QString floatToText(double v, FloatFormat format, int precision, int digits,
                    const FormatSettings& fs);
QString currToText(int64_t scaled, FloatFormat format, int digits, const FormatSettings& fs);

} // namespace rtl::detail
