/*
 * Converts, builds, compares and computes on Variant values through free functions that keep no
 * state between calls. The lenient numeric conversions switch on the raw type code, parse text
 * with ParseFloatWithComma and turn Null into zero, while the strict ones go straight to the
 * Variant's own methods. Bitwise, shift and integer division operators first reduce their operands
 * to 64-bit integers through VariantRoundedNumber, and division changes to sign and magnitude when
 * a large unsigned operand takes part. Objects travel as plain 64-bit addresses and are looked up
 * among the live objects on the way back. The rest renders display texts, converts open-array
 * records, unpacks source positions and moves ordinals to and from raw memory.
 */
#include "engine/values.h"
#include "engine/errors.h"
#include "platform/rtl/numbers.h"
#include "platform/rtti/object.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

enum class Width { I32, I64, U64 };

bool isTextType(uint16_t vt) { return vt == varOleStr || vt == varString || vt == varUString; }

// Shared by the lenient conversions, VariantRoundedNumber and VariantArrayOfSize, so a fraction is
// rounded by the same rule in each of them.
int64_t roundedDouble(double d) { return rtl::Round(d); }

// The lenient integer family: one decision on the type code, three widths.
template<Width W>
auto lenientInteger(const Variant& v)
{
    using R = std::conditional_t<W == Width::I32, int32_t, std::conditional_t<W == Width::I64, int64_t, uint64_t>>;
    // The Variant's own conversion at the requested width. Its return type is spelled out as R so
    // that every case of the switch below yields the same type.
    auto platform = [&v]() -> R {
        if constexpr (W == Width::I32)
            return v.toInt32();
        else if constexpr (W == Width::I64)
            return v.toInt64();
        else
            return v.toUInt64();
    };
    // The switch looks at the type code of v itself, without deref, so a code that is not listed,
    // such as a reference, ends at the platform conversion at the bottom.
    switch (v.vt()) {
    case varSmallint: case varInteger: case varError: case varByte: case varWord: case varLongWord:
        return platform();
    // A 64-bit value whose signedness differs from the target, or that is read as 32 bits, leaves
    // the switch here and reaches the platform conversion at the end of the function.
    case varInt64:
        if constexpr (W == Width::I64)
            return platform();
        break;
    case varUInt64:
        if constexpr (W == Width::U64)
            return platform();
        break;
    case varSingle: case varDouble: case varCurrency: case varDate:
        // Rounding happens in 64 bits and the cast to R follows, so the 32-bit width keeps the low
        // half: 4294967301.0 becomes 5. For the unsigned width, -1.0 becomes 2^64-1.
        return R(roundedDouble(v.toDouble()));
    case varOleStr: case varString: case varUString:
        // Text takes the same route as a floating value, so "2,9" parses to 2.9 and gives 3, and
        // text without a leading number gives 0.
        return R(roundedDouble(ParseFloatWithComma(v.rawString())));
    // Null and interface values count as 0 here instead of going to the platform conversion.
    case varDispatch: case varUnknown: case varNull:
        return R(0);
    case varBoolean:
        return R(v.rawBool() ? 1 : 0);
    default:
        break;
    }
    if (v.isEmpty())
        return R(0);
    return platform();
}

} // namespace

// ---------------------------------------------------------------------------
// Lenient conversions

int32_t VariantToInteger(const Variant& v) { return lenientInteger<Width::I32>(v); }
int64_t VariantToInt64(const Variant& v) { return lenientInteger<Width::I64>(v); }
uint64_t VariantToUInt64(const Variant& v) { return lenientInteger<Width::U64>(v); }
// Follows the integer conversion, so 0.4 rounds to 0 and is false, and text that does not start
// with a number, even "true", is false as well.
bool VariantToBoolean(const Variant& v) { return VariantToInteger(v) != 0; }

// Floating counterpart of the lenient integers: same treatment of text, Null, interfaces and
// Boolean, but without rounding. True gives 1, whatever number the platform uses for it.
double VariantToFloat(const Variant& v)
{
    switch (v.vt()) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varDate:
    case varError: case varByte: case varWord: case varLongWord:
        return v.toDouble();
    case varOleStr: case varString: case varUString:
        return ParseFloatWithComma(v.rawString());
    case varDispatch: case varUnknown: case varNull:
        return 0;
    case varBoolean:
        return v.rawBool() ? 1 : 0;
    default:
        return v.toDouble();
    }
}

// Numbers are cut to the bits in mask: with 0xFF, 321 becomes 65, the letter A. Text is not
// masked; its first character is returned as it is, and empty text gives character 0, which also
// spares at(0) an index out of range. Type codes not listed give character 0.
static QChar lenientChar(const Variant& v, uint32_t mask)
{
    switch (v.vt()) {
    case varSmallint: case varInteger: case varError: case varByte: case varWord: case varLongWord:
        return QChar(char16_t(uint32_t(v.toInt32()) & mask));
    case varSingle: case varDouble: case varCurrency: case varDate:
        return QChar(char16_t(uint64_t(roundedDouble(v.toDouble())) & mask));
    case varOleStr: case varString: case varUString:
        return v.rawString().isEmpty() ? QChar(0) : v.rawString().at(0);
    case varBoolean:
        return QChar(char16_t(v.rawBool() ? 1 : 0));
    default:
        return QChar(0);
    }
}

QChar VariantToChar(const Variant& v) { return lenientChar(v, 0xFF); }
QChar VariantToWideChar(const Variant& v) { return lenientChar(v, 0xFFFF); }

// Text is resolved as an element name when typeInfo describes an enumeration. Other values, and
// text without such a type, use the lenient integer conversion, so the text "3" then gives 3.
int64_t VariantToEnumOrdinal(const Variant& v, const rtti::TypeInfo* typeInfo)
{
    if (isTextType(v.vt()) && typeInfo) {
        if (const rtti::EnumType* e = typeInfo->asEnum())
            return e->ordinalOf(v.rawString());
    }
    return VariantToInteger(v);
}

// A one-dimensional array is read as a set: each element's ordinal sets one bit of a 32-bit mask.
// Elements 1 and 3 give 2 + 8 = 10, and an empty array gives 0. Anything else is converted as a
// single ordinal.
int64_t VariantToOrdinal(const Variant& v, const rtti::TypeInfo* typeInfo)
{
    if (v.isArray() && v.dimCount() == 1) {
        // Stays null when typeInfo is not a set type; VariantToEnumOrdinal then treats the
        // elements as plain integers.
        const rtti::TypeInfo* elementType = nullptr;
        if (typeInfo)
            if (const rtti::SetType* set = typeInfo->asSet())
                elementType = set->elementType();
        uint32_t mask = 0;
        const int32_t low = v.lowBound(1), high = v.highBound(1);
        for (int32_t i = low; i <= high; ++i) {
            const Variant& element = v.element(&i, 1);
            const int64_t n = typeInfo ? VariantToEnumOrdinal(element, elementType) : VariantToInteger(element);
            // The & 31 keeps the shift count below the width of the mask, since a shift by 32 or
            // more is undefined in C++.
            mask |= uint32_t(1) << (uint64_t(n) & 31);
        }
        // The mask passes through int32_t, so a set holding element 31 comes back sign-extended as
        // a negative number.
        return int32_t(mask);
    }
    return VariantToEnumOrdinal(v, typeInfo);
}

// Reads the number at the start of the text and ignores what follows it; without any digits the
// result is 0. For "-,5e2x" the comma becomes a point, the parts collected are "-", ".5" and "e2",
// a zero is inserted to make "-0.5e2", and the result is -50.
double ParseFloatWithComma(const QString& text)
{
    QString s = text;
    // Just the first comma is replaced. "1,234.5" becomes "1.234.5", and parsing stops at the
    // second point with 1.234.
    const qsizetype comma = s.indexOf(u',');
    if (comma >= 0)
        s[comma] = u'.';
    // The longest leading part of the form: blanks, sign, digits, "." digits,
    // exponent. Collected as ASCII for a locale-independent parse.
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s[i] == u' ')
        ++i;
    QByteArray number;
    // A plus sign is skipped but not copied, because std::from_chars does not accept a leading
    // plus.
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-')
            number += '-';
        ++i;
    }
    bool digits = false;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') {
        number += char(s[i].unicode());
        ++i;
        digits = true;
    }
    if (i < n && s[i] == u'.') {
        QByteArray frac = ".";
        qsizetype j = i + 1;
        while (j < n && s[j] >= u'0' && s[j] <= u'9') {
            frac += char(s[j].unicode());
            ++j;
        }
        // A point counts if digits stand on at least one side of it: "5." and ".5" are numbers, a
        // lone "." is not.
        if (frac.size() > 1 || digits) {
            number += frac;
            digits = digits || frac.size() > 1;
            i = j;
        }
    }
    if (!digits)
        return 0;
    // The exponent is gathered separately and appended only once a digit has been seen, so "12e"
    // and "12e+" both give 12.
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        QByteArray exponent = "e";
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            exponent += char(s[j++].unicode());
        bool expDigits = false;
        while (j < n && s[j] >= u'0' && s[j] <= u'9') {
            exponent += char(s[j++].unicode());
            expDigits = true;
        }
        if (expDigits)
            number += exponent;
    }
    if (number.endsWith('.'))
        number.chop(1);
    if (number.startsWith('.'))
        number.prepend('0');
    else if (number.startsWith("-."))
        number.insert(1, '0');
    double value = 0;
    const char* first = number.constData();
    const char* last = first + number.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // std::from_chars leaves value untouched when the result is out of range, so without this
    // branch "1e400" would return 0. The sign of the exponent tells the two cases apart: "1e400"
    // gives infinity and "-1e-400" gives -0.0.
    if (ec == std::errc::result_out_of_range) {
        // Overflow gives an infinity, underflow zero.
        const bool negative = number.startsWith('-');
        const qsizetype e = number.indexOf('e');
        const bool bigExponent = e >= 0 && number.at(e + 1) != '-';
        if (bigExponent || e < 0)
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return negative ? -0.0 : 0.0;
    }
    return value;
}

// Looks through a reference first, so a reference to Null also gives a null QString instead of
// reaching toString.
QString VariantToString(const Variant& v)
{
    const Variant& d = v.deref();
    if (d.isNull())
        return QString();
    return d.toString();
}

// For an array, the element count of its first dimension: bounds 0 and 4 give 5. For other values,
// the length of their text in UTF-16 units, so Null has length 0.
int VariantLength(const Variant& v)
{
    const Variant& d = v.deref();
    if (d.isArray())
        return d.highBound(1) - d.lowBound(1) + 1;
    return int(VariantToString(d).size());
}

int VariantLowBound(const Variant& v) { return v.lowBound(1); }
int VariantHighBound(const Variant& v) { return v.highBound(1); }

// ---------------------------------------------------------------------------
// Strict conversions and tests

int32_t VariantStrictInteger(const Variant& v) { return v.toInt32(); }
// The strict conversions skip the type-code switch above; how text, Null or out-of-range values
// fare is up to the Variant's own methods.
int64_t VariantAsInt64(const Variant& v) { return v.toInt64(); }
bool VariantIsTrue(const Variant& v) { return v.toBool(); }

bool VariantIsNull(const Variant& v) { return v.isNull(); }
bool VariantIsString(const Variant& v) { return v.isString(); }
bool VariantIsOrdinal(const Variant& v) { return v.isOrdinal(); }
bool VariantIsByRef(const Variant& v) { return v.isByRef(); }

// ---------------------------------------------------------------------------
// Construction

Variant DoubleToVariant(double v) { return Variant(v); }
Variant StringToVariant(const QString& v) { return Variant(v); }
Variant BooleanToVariant(bool v) { return Variant(v); }
Variant IntegerToVariant(int32_t v) { return Variant(v); }
Variant Int64ToVariant(int64_t v) { return Variant::fromInt64(v); }
Variant UInt64ToVariant(uint64_t v) { return Variant::fromUInt64(v); }
// The 64 bits are kept and just labelled: with all bits set, the result is 2^64-1 when isUnsigned
// is true and -1 otherwise.
Variant Ordinal64ToVariant(uint64_t v, bool isUnsigned)
{
    return isUnsigned ? Variant::fromUInt64(v) : Variant::fromInt64(int64_t(v));
}
void VariantAssign(Variant& dest, const Variant& src) { dest = src; }

// Stores the address as a number, so the Variant does not keep the object alive; a null pointer is
// stored as 0. VariantToObject is the way back.
Variant ObjectToVariant(const TObject* obj)
{
    return Variant::fromInt64(obj ? obj->address() : 0);
}

Variant PointerToVariant(const void* p)
{
    return Variant::fromInt64(static_cast<int64_t>(reinterpret_cast<intptr_t>(p)));
}

Variant VariantArrayOfSize(double n)
{
    const int64_t high = roundedDouble(n);
    // Checked while the bound is still 64 bits wide; after the cast to int32_t an oversized value
    // would have wrapped and could no longer be recognised.
    if (high > INT32_MAX || high < INT32_MIN)
        throw EVariantArrayCreateError(QStringLiteral("Error creating variant or safe array"));
    return Variant::createArray({0, int32_t(high)});
}

// Accepts an interface or a number holding an address, and returns null when no live object is
// found. The number is handed to the registry of live objects and not cast to a pointer, so a
// stale or arbitrary integer does not lead to a dereference here.
TObject* VariantToObject(const Variant& v)
{
    if (v.deref().isInterface()) {
        const Variant& i = v.deref();
        VInterface* intf = i.interfaceRef();
        // An interface of the dispatch kind, whether told by its type code or by the interface
        // itself, has no object to offer, and a null interface is caught before objectReference is
        // called.
        if (i.vt() == varDispatch || !intf || intf->isDispatch())
            return nullptr;
        TObject* obj = intf->objectReference();
        return obj && rtti::live::contains(obj) ? obj : nullptr;
    }
    int64_t address = 0;
    // A value that cannot be converted to an integer counts as "no object", so an Exception from
    // the conversion does not reach the caller.
    try {
        address = VariantToInt64(v);
    } catch (const Exception&) {
        return nullptr;
    }
    return address ? rtti::live::find(address) : nullptr;
}

// Reverses PointerToVariant by casting the number back. Unlike VariantToObject there is no lookup,
// so the caller must know that the address is still valid.
void* VariantToPointer(const Variant& v)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(VariantToInt64(v)));
}

// ---------------------------------------------------------------------------
// References

const Variant& VariantDeref(const Variant& v) { return v.isByRef() ? *v.refTarget() : v; }

void VariantCopyDeref(Variant& dest, const Variant& v) { dest = VariantDeref(v); }

// Writes through the reference into the variable behind it. If v is not a reference, nothing
// happens. Taking value.deref() stores the value itself, not a reference to it.
void VariantAssignByRef(Variant& v, const Variant& value)
{
    if (v.isByRef())
        v.deref() = value.deref();
}

// Refers to the variable behind target, so making a reference from a reference does not build a
// chain. It is made from that variable's address, so the variable must outlive the use of dest.
void VariantMakeRef(Variant& dest, Variant& target) { dest = Variant::byRef(&target.deref()); }

// ---------------------------------------------------------------------------
// Operators

Variant VariantAdd(const Variant& a, const Variant& b) { return variantops::add(a, b); }
Variant VariantSub(const Variant& a, const Variant& b) { return variantops::sub(a, b); }
Variant VariantMul(const Variant& a, const Variant& b) { return variantops::mul(a, b); }
Variant VariantDivide(const Variant& a, const Variant& b) { return variantops::divide(a, b); }
Variant VariantNeg(const Variant& a) { return variantops::neg(a); }

// Both sides pass through VariantToString, so Null adds nothing: Null joined with "a" is "a".
Variant VariantConcat(const Variant& a, const Variant& b)
{
    QString s = VariantToString(a);
    s += VariantToString(b);
    return Variant(std::move(s));
}

// The common integer form of operands. An unsigned value above the signed range keeps its bits and
// turns negative, 2^64-1 becoming -1; magnitudeOf therefore tests for varUInt64 before calling
// this.
int64_t VariantRoundedNumber(const Variant& v)
{
    const Variant& d = v.deref();
    if (d.vt() == varInteger)
        return d.rawInt32();
    // Integers are taken exactly: a detour through a Double would change
    // 64-bit values beyond 2^53. Everything else is its Double, rounded.
    if (d.vt() == varUInt64)
        return int64_t(d.rawUInt64());
    if (d.isIntegral())
        return d.toInt64();
    return roundedDouble(d.toDouble());
}

// Gives a 32-bit Variant when the value fits and a 64-bit one otherwise: 2147483647 stays 32-bit,
// 2147483648 does not.
static Variant narrowest(int64_t r)
{
    if (r >= INT32_MIN && r <= INT32_MAX)
        return Variant(int32_t(r));
    return Variant::fromInt64(r);
}

// Or, Xor and And work on the low 32 bits of each operand and return a signed 32-bit result:
// 4294967297 or 2 gives 3.
Variant VariantIntOr(const Variant& a, const Variant& b)
{
    return Variant(int32_t(uint32_t(VariantRoundedNumber(a)) | uint32_t(VariantRoundedNumber(b))));
}

Variant VariantIntXor(const Variant& a, const Variant& b)
{
    return Variant(int32_t(uint32_t(VariantRoundedNumber(a)) ^ uint32_t(VariantRoundedNumber(b))));
}

Variant VariantIntAnd(const Variant& a, const Variant& b)
{
    return Variant(int32_t(uint32_t(VariantRoundedNumber(a)) & uint32_t(VariantRoundedNumber(b))));
}

// Shifts in 64 bits and then keeps the low 32 as a signed number: 1 shifted by 31 gives
// -2147483648, by 32 gives 0. The count is taken modulo 64, because a shift by 64 or more is
// undefined in C++.
Variant VariantShl(const Variant& a, const Variant& b)
{
    const uint64_t x = uint64_t(VariantRoundedNumber(a));
    const unsigned s = unsigned(VariantRoundedNumber(b) & 63);
    return Variant(int32_t(uint32_t(x << s)));
}

// The operand is widened to 64 bits before an unsigned shift, so copies of the sign bit move into
// the low half: -8 shifted by 1 gives -4, while -1 shifted by 60 gives 15.
Variant VariantShr(const Variant& a, const Variant& b)
{
    const uint64_t x = uint64_t(VariantRoundedNumber(a));
    const unsigned s = unsigned(VariantRoundedNumber(b) & 63);
    return Variant(int32_t(uint32_t(x >> s)));
}

// Must run before / or %. Both cases are undefined in C++, the second because 2^63 does not fit in
// int64_t; that holds for the remainder too, although its mathematical value is 0.
static void checkDivision(int64_t x, int64_t y)
{
    if (y == 0)
        rtl::raiseDivByZero();
    if (y == -1 && x == INT64_MIN)
        rtl::raiseIntOverflow();
}

namespace {
// A number as sign and magnitude, so unsigned 64-bit values beyond the
// signed range divide with their own value.
struct Magnitude {
    bool negative;
    uint64_t value;
};

Magnitude magnitudeOf(const Variant& v)
{
    const Variant& d = v.deref();
    if (d.vt() == varUInt64)
        return Magnitude{false, d.rawUInt64()};
    const int64_t n = VariantRoundedNumber(d);
    // Subtracting from an unsigned zero gives the magnitude of INT64_MIN, 2^63, which negating the
    // signed value could not.
    return n < 0 ? Magnitude{true, 0 - uint64_t(n)} : Magnitude{false, uint64_t(n)};
}

// Picks the smallest fitting form: 32-bit, signed 64-bit, then unsigned 64-bit for positive values
// above INT64_MAX. Negative results may reach a magnitude of 2^63, exactly INT64_MIN; beyond that
// an overflow is raised.
Variant fromMagnitude(Magnitude m)
{
    if (!m.negative)
        return m.value <= uint64_t(INT64_MAX) ? narrowest(int64_t(m.value)) : Variant::fromUInt64(m.value);
    if (m.value > uint64_t(INT64_MAX) + 1)
        rtl::raiseIntOverflow();
    return narrowest(int64_t(0 - m.value));
}

bool hasLargeUInt64(const Variant& a, const Variant& b)
{
    return VariantIsLargeUInt64(a.deref()) || VariantIsLargeUInt64(b.deref());
}
} // namespace

// Truncates toward zero. With a large unsigned operand the magnitudes are divided and the signs
// combined: 18446744073709551614 by -2 divides to 9223372036854775807 and returns it negated.
Variant VariantIntDiv(const Variant& a, const Variant& b)
{
    if (hasLargeUInt64(a, b)) {
        const Magnitude x = magnitudeOf(a), y = magnitudeOf(b);
        if (y.value == 0)
            rtl::raiseDivByZero();
        return fromMagnitude(Magnitude{x.negative != y.negative, x.value / y.value});
    }
    const int64_t x = VariantRoundedNumber(a), y = VariantRoundedNumber(b);
    checkDivision(x, y);
    return narrowest(x / y);
}

Variant VariantIntMod(const Variant& a, const Variant& b)
{
    if (hasLargeUInt64(a, b)) {
        const Magnitude x = magnitudeOf(a), y = magnitudeOf(b);
        if (y.value == 0)
            rtl::raiseDivByZero();
        // The remainder takes the sign of the dividend, as the % operator does in the ordinary
        // path: -7 mod 3 is -1, and -7 mod 2^63 is -7.
        return fromMagnitude(Magnitude{x.negative, x.value % y.value});
    }
    const int64_t x = VariantRoundedNumber(a), y = VariantRoundedNumber(b);
    checkDivision(x, y);
    return narrowest(x % y);
}

Variant VariantPower(const Variant& a, const Variant& b)
{
    const double x = a.deref().toDouble(), y = b.deref().toDouble();
    const double r = std::pow(x, y);
    // A NaN that the operands did not bring in means the power is undefined, as for -8 to the
    // power 0.5. A NaN operand passes through without an error.
    if (std::isnan(r) && !std::isnan(x) && !std::isnan(y))
        rtl::raiseInvalidOp();
    // An infinity from finite operands has two causes: zero raised to a negative power counts as a
    // division by zero, and a result too large for a double, such as 10 to the power 400, as an
    // overflow.
    if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) {
        if (x == 0)
            rtl::raiseZeroDivide();
        rtl::raiseOverflow();
    }
    return Variant(r);
}

// Tests the rounded value, so 0.4 counts as zero.
bool VariantIsZero(const Variant& a) { return VariantRoundedNumber(a) == 0; }
bool VariantEqual(const Variant& a, const Variant& b) { return variantops::equal(a, b); }
bool VariantGreater(const Variant& a, const Variant& b) { return variantops::greater(a, b); }
bool VariantGreaterEqual(const Variant& a, const Variant& b) { return variantops::greaterEqual(a, b); }
bool VariantLess(const Variant& a, const Variant& b) { return variantops::less(a, b); }
bool VariantLessEqual(const Variant& a, const Variant& b) { return variantops::lessEqual(a, b); }

// ---------------------------------------------------------------------------
// Texts

QString VariantToDisplayText(const Variant& v)
{
    // The whole conversion is guarded, so a value whose text cannot be produced shows as
    // "(unknown)" instead of throwing. Empty and Null return before any conversion, and type codes
    // without a prefix, such as varInt64, show their text alone.
    try {
        const char* prefix = nullptr;
        switch (v.vt()) {
        case varEmpty: return QStringLiteral("Empty");
        case varNull: return QStringLiteral("Null");
        case varSmallint: prefix = "Smallint:"; break;
        case varInteger: prefix = "Integer:"; break;
        case varSingle: prefix = "Single:"; break;
        case varDouble: prefix = "Double:"; break;
        case varCurrency: prefix = "Currency:"; break;
        case varDate: prefix = "Date:"; break;
        case varOleStr: prefix = "OleStr:"; break;
        case varDispatch: prefix = "Dispatch:"; break;
        case varError: prefix = "Error:"; break;
        case varBoolean: prefix = "Boolean:"; break;
        case varVariant: prefix = "Variant:"; break;
        case varUnknown: prefix = "Unknown:"; break;
        case varByte: prefix = "Byte:"; break;
        case varWord: prefix = "Word:"; break;
        case varLongWord: prefix = "Longword:"; break;
        case varString: prefix = "String:"; break;
        case varUString: prefix = "UnicodeString:"; break;
        case varArray: prefix = "Array:"; break;
        case varByRef: prefix = "ByRef:"; break;
        default: break;
        }
        const QString text = VariantToString(v);
        return prefix ? QLatin1String(prefix) + text : text;
    } catch (...) {
        return QStringLiteral("(unknown)");
    }
}

QString TypeInfoName(const rtti::TypeInfo* typeInfo) { return typeInfo ? typeInfo->name() : QString(); }
QString PropInfoName(const rtti::Property* propInfo) { return propInfo ? propInfo->name() : QString(); }

// ---------------------------------------------------------------------------
// Host open arrays

Variant VarRecToVariant(const TVarRec& rec)
{
    switch (rec.VType) {
    case TVarRec::vtInteger: return Variant(int32_t(rec.VInt));
    case TVarRec::vtBoolean: return Variant(rec.VInt != 0);
    case TVarRec::vtChar: return Variant(rec.VStr.left(1));
    case TVarRec::vtExtended: return Variant(rec.VExtended);
    case TVarRec::vtString: return Variant(rec.VStr);
    case TVarRec::vtObject: return ObjectToVariant(static_cast<const TObject*>(rec.VPtr));
    case TVarRec::vtWideChar: return Variant(rec.VStr.left(1));
    case TVarRec::vtAnsiString: return Variant::fromString(rec.VStr, varString);
    case TVarRec::vtCurrency: return Variant::fromCurrency(rec.VInt);
    case TVarRec::vtVariant: return rec.VVariant ? *rec.VVariant : Variant();
    case TVarRec::vtInt64: return Variant::fromInt64(rec.VInt);
    case TVarRec::vtUnicodeString: return Variant::fromString(rec.VStr, varUString);
    default:
        RaiseScripterFatal(QStringLiteral("Unsupported parameter type in array of const: %1").arg(int(rec.VType)));
    }
}

// ---------------------------------------------------------------------------
// Positions and records

int SourcePosLine(int pos) { return int(uint32_t(pos) & 0xFFFFF) - 1; }
int SourcePosCol(int pos) { return int(uint32_t(pos) >> 20) - 1; }
int GetInstructionLine(const TSimplifiedCode* code) { return code ? SourcePosLine(code->DebugInfo()) : -1; }
int GetInstructionCol(const TSimplifiedCode* code) { return code ? SourcePosCol(code->DebugInfo()) : -1; }

// ---------------------------------------------------------------------------
// Raw memory and small helpers

void WriteOrdinalBySize(void* dest, int64_t value, int size)
{
    // Sizes 1 and 2 keep the low bytes, so 300 written with size 1 stores 44. Any other size
    // writes four bytes, which dest must have room for. Copying with memcpy allows an unaligned
    // dest.
    if (size == 1) {
        const uint8_t b = uint8_t(value);
        std::memcpy(dest, &b, 1);
    } else if (size == 2) {
        const uint16_t w = uint16_t(value);
        std::memcpy(dest, &w, 2);
    } else {
        const uint32_t d = uint32_t(value);
        std::memcpy(dest, &d, 4);
    }
}

// One and two bytes are read as unsigned, four as signed: -1 written with size 1 reads back as
// 255, with size 4 as -1. Any size other than 1 or 2 reads four bytes.
int64_t ReadOrdinalBySize(const void* src, int size)
{
    if (size == 1) {
        uint8_t b;
        std::memcpy(&b, src, 1);
        return b;
    }
    if (size == 2) {
        uint16_t w;
        std::memcpy(&w, src, 2);
        return w;
    }
    int32_t d;
    std::memcpy(&d, src, 4);
    return d;
}

TatTypeKind TypeKindToAtTypeKind(int platformKind)
{
    // The number carries over unchanged, so both enumerations must agree on their values between
    // tkNone and tkMRecord; a kind outside that range becomes tkNone.
    return platformKind >= tkNone && platformKind <= tkMRecord ? TatTypeKind(platformKind) : tkNone;
}

bool SameGUID(const QUuid& a, const QUuid& b) { return a == b; }
