#pragma once
// The script value: a 16-byte tagged value with Delphi's variant type codes.
// Scalars are stored inline and copied without allocation; strings are
// shared with a reference count (copy = increment); arrays keep Delphi's
// value semantics (a copy never sees changes of the original) but are
// shared until one of the holders writes to it (copy on write); a
// by-reference value points at another Variant and owns nothing.
#include <QString>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

class TObject;

enum VarType : uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varDispatch = 0x0009,
    varError = 0x000A,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varUnknown = 0x000D,
    varDecimal = 0x000E,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varUInt64 = 0x0015,
    varString = 0x0100,
    varUString = 0x0102,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    varByRef = 0x4000,
};

// An interface value (automation object or an engine object exposed as an
// interface). Reference counted by the variants that hold it.
class VInterface {
public:
    virtual ~VInterface() = default;
    void addRef() { ++m_refs; }
    void release() { if (--m_refs == 0) delete this; }
    // True for automation (dispatch) objects.
    virtual bool isDispatch() const { return false; }
    // The engine object behind the interface, when it has one.
    virtual TObject* objectReference() { return nullptr; }
private:
    int m_refs = 0;
};

class Variant;
struct VarArray;

struct VarBound {
    int32_t low = 0;
    int32_t count = 0;
};

class Variant {
public:
    Variant() noexcept { m_u.i64 = 0; }
    Variant(const Variant& o) : m_vt(o.m_vt), m_managed(o.m_managed), m_u(o.m_u)
    {
        if (m_managed & Owns)
            addRefSlow();
    }
    Variant(Variant&& o) noexcept : m_vt(o.m_vt), m_managed(o.m_managed), m_u(o.m_u)
    {
        o.m_vt = varEmpty;
        o.m_managed = 0;
    }
    ~Variant()
    {
        if (m_managed & Owns)
            releaseSlow();
    }
    Variant& operator=(const Variant& o)
    {
        // o's value and reference taken first: o may be (or lie inside)
        // what this one releases.
        const uint16_t vt = o.m_vt;
        const uint8_t managed = o.m_managed;
        const Payload u = o.m_u;
        if (managed & Owns)
            o.addRefSlow();
        if (m_managed & Owns)
            releaseSlow();
        m_vt = vt;
        m_managed = managed;
        m_u = u;
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept
    {
        if (this != &o) {
            if (m_managed & Owns)
                releaseSlow();
            m_vt = o.m_vt;
            m_managed = o.m_managed;
            m_u = o.m_u;
            o.m_vt = varEmpty;
            o.m_managed = 0;
        }
        return *this;
    }
    void swap(Variant& o) noexcept
    {
        std::swap(m_vt, o.m_vt);
        std::swap(m_managed, o.m_managed);
        std::swap(m_u, o.m_u);
    }

    // Construction of each kind.
    Variant(int32_t v) noexcept : m_vt(varInteger) { m_u.i64 = 0; m_u.i32 = v; }
    Variant(double v) noexcept : m_vt(varDouble) { m_u.d = v; }
    Variant(bool v) noexcept : m_vt(varBoolean) { m_u.i64 = 0; m_u.b = v; }
    Variant(const QString& s) : m_vt(varUString), m_managed(1) { m_u.str = newStr(s); }
    Variant(QString&& s) : m_vt(varUString), m_managed(1) { m_u.str = newStr(std::move(s)); }
    Variant(const char16_t* s) : Variant(QString::fromUtf16(s)) {}
    explicit Variant(const char* latin1) : Variant(QString::fromLatin1(latin1)) {}

    static Variant null() { Variant v; v.m_vt = varNull; return v; }
    static Variant fromInt32(int32_t v) { return Variant(v); }
    static Variant fromInt64(int64_t v) { Variant r; r.m_vt = varInt64; r.m_u.i64 = v; return r; }
    static Variant fromUInt64(uint64_t v) { Variant r; r.m_vt = varUInt64; r.m_u.u64 = v; return r; }
    static Variant fromSmallint(int16_t v) { Variant r; r.m_vt = varSmallint; r.m_u.i16 = v; return r; }
    static Variant fromShortInt(int8_t v) { Variant r; r.m_vt = varShortInt; r.m_u.i8 = v; return r; }
    static Variant fromByte(uint8_t v) { Variant r; r.m_vt = varByte; r.m_u.u8 = v; return r; }
    static Variant fromWord(uint16_t v) { Variant r; r.m_vt = varWord; r.m_u.u16 = v; return r; }
    static Variant fromLongWord(uint32_t v) { Variant r; r.m_vt = varLongWord; r.m_u.u32 = v; return r; }
    static Variant fromSingle(float v) { Variant r; r.m_vt = varSingle; r.m_u.f = v; return r; }
    static Variant fromDouble(double v) { return Variant(v); }
    static Variant fromCurrency(int64_t scaled) { Variant r; r.m_vt = varCurrency; r.m_u.i64 = scaled; return r; }
    static Variant fromDate(double v) { Variant r; r.m_vt = varDate; r.m_u.d = v; return r; }
    static Variant fromBool(bool v) { return Variant(v); }
    static Variant fromError(int32_t code) { Variant r; r.m_vt = varError; r.m_u.i32 = code; return r; }
    static Variant fromString(const QString& s, uint16_t vt = varUString);
    // The one-character string of a UTF-16 unit. Those of the units below
    // 256 are made once per thread and shared (a copy takes a reference),
    // so reading a text character by character makes no new strings.
    static Variant fromCharacter(char16_t unit);
    // The shared one-character string of a unit below 256 (made on first
    // use, kept for the thread's life: a reference to it stays good), or
    // nullptr for a unit without one.
    static const Variant* sharedCharacter(char16_t unit);
    static Variant fromInterface(VInterface* intf, bool dispatch);
    // A by-reference value pointing at target (not owned).
    static Variant byRef(Variant* target) { Variant r; r.m_vt = varByRef | varVariant; r.m_u.ref = target; return r; }
    // A new array of elemType with the given bounds (pairs of low, high).
    static Variant createArray(const std::vector<int32_t>& lowHighPairs, uint16_t elemType = varVariant);
    // A one-dimensional variant array with bounds 0..n-1 holding items.
    static Variant arrayOf(std::vector<Variant> items);
    // The same holding copies of n values (references followed to their ends).
    static Variant arrayOfValues(const Variant* items, size_t n);

    // Type tests.
    uint16_t vt() const { return m_vt; }
    // Owns a string, array or interface (copying it takes a reference and
    // overwriting it releases one), or is a text held as its number (see
    // setTextNumber). A value that owns nothing is copied by its bytes.
    bool managed() const { return m_managed != 0; }
    uint16_t baseType() const { return m_vt & varTypeMask; }
    bool isEmpty() const { return m_vt == varEmpty; }
    bool isNull() const { return m_vt == varNull; }
    bool isByRef() const { return (m_vt & varByRef) != 0; }
    bool isArray() const { return (m_vt & varArray) != 0 && !(m_vt & varByRef); }
    bool isString() const { return m_vt == varUString || m_vt == varString || m_vt == varOleStr; }
    bool isInterface() const { return m_vt == varDispatch || m_vt == varUnknown; }
    bool isIntegral() const;   // any integer type (not Boolean)
    bool isOrdinal() const;    // integers and Boolean
    bool isFloat() const { return m_vt == varSingle || m_vt == varDouble; }
    bool isNumeric() const;    // integers, floats, currency (not date, not Boolean)

    // Raw payload access (caller checked the type).
    int32_t rawInt32() const { return m_u.i32; }
    int64_t rawInt64() const { return m_u.i64; }
    uint64_t rawUInt64() const { return m_u.u64; }
    double rawDouble() const { return m_u.d; }
    float rawSingle() const { return m_u.f; }
    bool rawBool() const { return m_u.b; }
    const QString& rawString() const
    {
        if (m_managed >= HeldAsNumber) [[unlikely]]
            writeNumberText();
        return m_u.str->s;
    }
    // The string of a string value's payload bits (rawUInt64 of a value that
    // holds a string), false for a text held as its number (payload bit 0).
    static bool rawStringOf(uint64_t payload, const QString*& s)
    {
        if (payload & 1) [[unlikely]]
            return false;
        s = &reinterpret_cast<VStr*>(uintptr_t(payload))->s;
        return true;
    }
    // Whether a string value's text is still to be written: a text held as
    // its number (see setTextNumber and setTextDecimal; rawString writes
    // it).
    bool textPending() const { return m_managed >= HeldAsNumber; }
    // A text held as a whole number (setTextNumber): its number is
    // rawUInt64() & ~3 as a Double's bits.
    bool textHeldAsWhole() const { return m_managed == HeldAsNumber; }
    // A text held as a decimal (setTextDecimal), with either separator.
    bool textHeldAsSomeDecimal() const { return m_managed >= HeldAsDecimal; }
    // The number of a text held as a decimal (setTextDecimal) when it was
    // written with the given decimal separator (the text then reads as it
    // with that separator).
    bool textHeldAsDecimal(char16_t separator, double& d) const
    {
        if (!(m_managed & HeldAsDecimal) || (m_managed & ~HeldNegative) != heldAsDecimal(separator))
            return false;
        d = std::bit_cast<double>((m_u.u64 >> 1) | (uint64_t(m_managed & HeldNegative) << 60));
        return true;
    }
    // What a text held as a decimal written with the given separator has
    // in its flags, its sign left out (0 for a separator none is held
    // with); textHeldAsDecimalWith takes it.
    static uint8_t decimalFlags(char16_t separator) { return heldAsDecimal(separator); }
    // textHeldAsDecimal with decimalFlags of the separator (not 0).
    bool textHeldAsDecimalWith(uint8_t flags, double& d) const
    {
        if ((m_managed & ~HeldNegative) != flags)
            return false;
        d = std::bit_cast<double>((m_u.u64 >> 1) | (uint64_t(m_managed & HeldNegative) << 60));
        return true;
    }
    // rawString of a string value whose text is written: one tested with
    // textPending, or a constant of compiled code (never held as its
    // number).
    const QString& writtenString() const { return m_u.str->s; }
    // The string, made unique to this variant so it can be changed in place.
    QString& mutableString();
    // The whole number a string value's text is known to be the digits of
    // (a sign and up to 15 digits, as the arithmetic reads them; see
    // noteTextNumber), without reading the text.
    bool knownTextNumber(double& d) const
    {
        const uint64_t known = textNumberBits();
        d = std::bit_cast<double>(known & ~uint64_t(3));
        return known & 1;
    }
    // What knownTextNumber and exactTextNumber read, of a string value: 0
    // where nothing is known, else the number's Double bits | 1, | 3 where
    // the text is exactly its digits.
    uint64_t textNumberBits() const
    {
        return m_managed == HeldAsNumber ? m_u.u64 : m_managed == Owns ? m_u.str->number : 0;
    }
    // The same where the text is exactly d's digits (a '-' before those of
    // a negative number; no '+', no leading 0): a text held as a whole
    // number, or a string noted so (see noteTextNumber). The text is then
    // known without reading it.
    bool exactTextNumber(double& d) const
    {
        const uint64_t known = textNumberBits();
        d = std::bit_cast<double>(known & ~uint64_t(3));
        return (known & 3) == 3;
    }
    // Notes that the text reads as d, a whole number under 1E15 in size and
    // not -0: it holds a sign and digits that stand for it; exact where it
    // is d's digits alone (see exactTextNumber). (Any change of the text
    // goes through mutableString or textRewritten, which drop it.)
    void noteTextNumber(double d, bool exact) const
    {
        if (m_managed == Owns)
            m_u.str->number = std::bit_cast<uint64_t>(d) | (exact ? 3 : 1);
    }
    // Notes that the text, read with the decimal separator given (a point
    // or a comma), is the number d, at least 2^-10 and under 2^54 in size,
    // of a text that is not d's digits (see noteTextNumber): exact where it
    // is d's short decimal text (rtl::ShortDecimalText) with that separator.
    // False, nothing noted, for any other number or separator. (Beside the
    // text as number's bits whose lowest two are 2, which knownTextNumber
    // and exactTextNumber take for nothing known.)
    bool noteTextDecimal(double d, char16_t separator, bool exact) const
    {
        const uint64_t bits = std::bit_cast<uint64_t>(d);
        const uint64_t size = (bits & ~(uint64_t(1) << 63)) - decimalLeast;
        if (m_managed != Owns || size >= uint64_t(64) << 52 || !heldAsDecimal(separator))
            return false;
        m_u.str->number = size << 5 | (bits >> 63) << 4 | uint64_t(exact) << 3
                          | uint64_t(separator == u',') << 2 | 2;
        return true;
    }
    // The number noted with a string value's text by noteTextDecimal with
    // the separator given, and whether its text was noted as exact; false
    // where none was noted with that separator.
    bool notedTextDecimal(char16_t separator, double& d, bool& exact) const
    {
        if (m_managed != Owns)
            return false;
        const uint64_t known = m_u.str->number;
        if ((known & 7) != (uint64_t(separator == u',') << 2 | 2) || !heldAsDecimal(separator))
            return false;
        d = std::bit_cast<double>(((known >> 5) + decimalLeast) | (known >> 4 & 1) << 63);
        exact = known >> 3 & 1;
        return true;
    }
    // This value made a text of the given string type that is the digits of
    // d (as for noteTextNumber), held as the number alone: it owns no
    // string (its payload is d's bits | 3, its copies are its bytes), and
    // its digits are written into a string of its own when it is first read
    // as a text (rawString, mutableString). Arithmetic on array elements of
    // a text kind then neither writes nor parses digits, and such an
    // element weighs what a number does.
    void setTextNumber(uint16_t type, double d)
    {
        if (m_managed & Owns)
            releaseSlow();
        m_vt = type;
        m_managed = HeldAsNumber;
        m_pad = 0;
        m_u.u64 = std::bit_cast<uint64_t>(d) | 3;
    }
    // The same for a number that is not whole, d, whose text (as FloatToStr
    // writes it with the decimal separator given, a point or a comma: see
    // canHoldDecimal) is rtl::ShortDecimalText's and reads back as d
    // (rtl::ExactShortDecimal). (Payload: d's bits without its sign, shifted
    // up, | 1; the sign and the separator in the flags.)
    static bool canHoldDecimal(char16_t separator) { return heldAsDecimal(separator) != 0; }
    void setTextDecimal(uint16_t type, double d, char16_t separator)
    {
        if (m_managed & Owns)
            releaseSlow();
        const uint64_t bits = std::bit_cast<uint64_t>(d);
        m_vt = type;
        m_managed = uint8_t(heldAsDecimal(separator) | (bits >> 60 & HeldNegative));
        m_u.u64 = bits << 1 | 1;
    }
    // The text of a value that holds its string alone (stringIsUnique), to
    // be rewritten whole in place. Follow with textRewritten.
    QString& textToRewrite() { return m_u.str->s; }
    // After the text of a value that holds its string alone was rewritten
    // in place: what was known of it is dropped.
    void textRewritten() { m_u.str->number = 0; }
    // True when this variant is the only holder of its string buffer (a
    // text held as its number has none).
    bool stringIsUnique() const { return m_managed == Owns && refsOf(m_u.str) == 1; }
    const void* stringIdentity() const { return m_u.str; }
    Variant* refTarget() const { return m_u.ref; }
    VarArray* arrayData() const { return m_u.arr; }
    VInterface* interfaceRef() const { return m_u.intf; }

    // Following by-reference values to the end of the chain. A chain that
    // comes back to itself (damaged compiled code can store a reference
    // into the variable it refers to) has no end: a chain longer than any
    // that code makes raises EVariantError "Circular variable reference".
    static constexpr int MaxReferenceChain = 64;
    const Variant& deref() const
    {
        const Variant* v = this;
        for (int hops = 0; v->m_vt & varByRef; ++hops) {
            if (hops == MaxReferenceChain) [[unlikely]]
                circularReference();
            v = v->m_u.ref;
        }
        return *v;
    }
    Variant& deref() { return const_cast<Variant&>(std::as_const(*this).deref()); }

    void clear() noexcept
    {
        if (m_managed & Owns)
            releaseSlow();
        m_vt = varEmpty;
        m_managed = 0;
        m_u.i64 = 0;
    }
    void setNull() { clear(); m_vt = varNull; }
    // A value that owns nothing (a number, Boolean, Null, a reference) of the
    // given type and payload bits, written over a value that owns nothing
    // either: the caller checked both.
    void setPlain(uint16_t vt, uint64_t bits)
    {
        m_vt = vt;
        m_managed = 0;
        m_pad = 0;
        m_u.u64 = bits;
    }
    void setInt32(int32_t v) { clear(); m_vt = varInteger; m_u.i32 = v; }
    void setInt64(int64_t v) { clear(); m_vt = varInt64; m_u.i64 = v; }
    void setDouble(double v) { clear(); m_vt = varDouble; m_u.d = v; }
    void setBool(bool v) { clear(); m_vt = varBoolean; m_u.b = v; }

    // Delphi's conversions: they raise EVariantTypeCastError (or
    // EVariantOverflowError) for a value that cannot be converted; Null is
    // refused, Empty is 0, "" or False.
    double toDouble() const;
    int32_t toInt32() const;
    int64_t toInt64() const;
    uint64_t toUInt64() const;
    bool toBool() const;
    QString toString() const;
    int64_t toCurrency() const;   // scaled by 10000
    double toDateTime() const;
    float toSingle() const { return static_cast<float>(toDouble()); }
    // Converts to the given type code (Delphi's VarAsType).
    Variant asType(uint16_t vt) const;

    // Array access (one variant array, any dimension count).
    int dimCount() const;
    int32_t lowBound(int dim = 1) const;   // raise for a non-array or bad dim
    int32_t highBound(int dim = 1) const;
    // The element at the given indexes; raises EVariantBadIndexError out of
    // bounds and EVariantInvalidArgError for a wrong index count.
    Variant element(const int32_t* idx, int n) const;
    // The element of an array that holds Variants (of Variants, texts or
    // interfaces), the array made this holder's own so that the element
    // can be changed in place; nullptr for an array of a number kind, whose
    // elements are written by putElement. Raises as element does.
    Variant* elementToChange(const int32_t* idx, int n);
    // Stores v into the element, converted to the array's element kind.
    void putElement(const int32_t* idx, int n, const Variant& v);
    // Changes the high bound of the last dimension (VarArrayRedim).
    void redim(int32_t newHigh);

private:
    // A string's text lies in a cell of a 64 KB block of the string pool;
    // the reference counts of a block's cells lie together at its start, so
    // copying and dropping strings (an array of names being sorted) touches
    // a few dense cache lines instead of one line per string.
    // Beside the text, the whole number it is known to stand for (its
    // digits, as the arithmetic reads them): 0 when none is known, else the
    // bits of the number as a Double (whose two lowest bits are 0 for a
    // whole number under 2^50) | 1, | 3 where the text is exactly the
    // number's digits (see exactTextNumber); or a decimal's reading (see
    // noteTextDecimal), its two lowest bits 2.
    struct VStr {
        QString s;
        uint64_t number = 0;
    };
    static constexpr uintptr_t StrBlockSize = 65536;
    static constexpr size_t StrBlockCells = 1816;   // a count and a cell each (cells 32-byte aligned)
    // A text held as its number given a string of its own with its digits
    // (the value stays the same text).
    [[gnu::noinline]] void writeNumberText() const;
    static int32_t& refsOf(const VStr* cell)
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(cell);
        const uintptr_t block = a & ~(StrBlockSize - 1);
        return reinterpret_cast<int32_t*>(block)[(a - block - StrBlockCells * sizeof(int32_t)) / sizeof(VStr)];
    }
    static VStr* takeStrCell();
    static void freeStr(VStr* cell) noexcept;
    template<typename S>
    static VStr* newStr(S&& s)
    {
        VStr* cell = new (takeStrCell()) VStr{std::forward<S>(s)};
        refsOf(cell) = 1;
        return cell;
    }
    void addRefSlow() const;
    // The array storage of this value (or the value it refers to), made
    // its own before a write.
    VarArray& mutableArray();
    // Frees arrays whose last holder went, nested ones included, without
    // recursion.
    static void destroyArrays(VarArray* first) noexcept;
    [[noreturn]] static void circularReference();
    void releaseSlow() noexcept;

    // m_managed: Owns a string, array or interface; HeldAsNumber, or
    // HeldAsDecimal with its separator's flag (and HeldNegative for a
    // number under 0), a text held as its number (owns nothing).
    static constexpr uint8_t Owns = 1;
    static constexpr uint8_t HeldAsNumber = 2;
    static constexpr uint8_t HeldAsDecimal = 4;
    static constexpr uint8_t HeldNegative = 8;
    static constexpr uint8_t HeldWithComma = 16;
    // The bits of 2^-10, the least number noteTextDecimal takes.
    static constexpr uint64_t decimalLeast = uint64_t(1023 - 10) << 52;
    static constexpr uint8_t heldAsDecimal(char16_t separator)
    {
        return separator == u'.' ? HeldAsDecimal : separator == u',' ? HeldAsDecimal | HeldWithComma : 0;
    }
    uint16_t m_vt = varEmpty;
    uint8_t m_managed = 0;
    uint8_t m_pad = 0;
    uint32_t m_pad2 = 0;
    union Payload {
        int8_t i8;
        uint8_t u8;
        int16_t i16;
        uint16_t u16;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
        float f;
        double d;
        bool b;
        VStr* str;
        VarArray* arr;
        VInterface* intf;
        Variant* ref;
    } m_u;

    friend class VariantAccess;
};

static_assert(sizeof(Variant) == 16, "script values are 16 bytes");

// The bytes an element of kind vt takes in an array of that kind when the
// array holds its elements packed: the size of the kind's payload for the
// number kinds and Boolean (a WordBool's two bytes), whose values own
// nothing; 0 for the kinds an array holds as Variants (Variant, the texts,
// the interfaces). A packed element's bytes are the low bytes of the
// payload of a Variant of the kind holding the same value (the bytes above
// them 0).
constexpr unsigned packedWidth(uint16_t vt)
{
    switch (vt) {
    case varShortInt: case varByte: return 1;
    case varSmallint: case varWord: case varBoolean: return 2;
    case varInteger: case varSingle: case varLongWord: return 4;
    case varDouble: case varCurrency: case varDate: case varInt64: case varUInt64: return 8;
    default: return 0;
    }
}

// The payload bits of a packed element of the given width (see packedWidth).
[[gnu::always_inline]] inline uint64_t loadPacked(const void* at, unsigned width)
{
    switch (width) {
    case 1: { uint8_t x; std::memcpy(&x, at, 1); return x; }
    case 2: { uint16_t x; std::memcpy(&x, at, 2); return x; }
    case 4: { uint32_t x; std::memcpy(&x, at, 4); return x; }
    default: { uint64_t x; std::memcpy(&x, at, 8); return x; }
    }
}

// Writes the low width bytes of payload bits into a packed element.
[[gnu::always_inline]] inline void storePacked(void* at, unsigned width, uint64_t bits)
{
    switch (width) {
    case 1: { const uint8_t x = uint8_t(bits); std::memcpy(at, &x, 1); break; }
    case 2: { const uint16_t x = uint16_t(bits); std::memcpy(at, &x, 2); break; }
    case 4: { const uint32_t x = uint32_t(bits); std::memcpy(at, &x, 4); break; }
    default: std::memcpy(at, &bits, 8); break;
    }
}

// The elements of an array in one block: Variants, or the packed payloads
// of an array of a number kind (width bytes each, see packedWidth). A new
// block is zero-filled memory, and zero bytes are an Empty variant and the
// zero of every number kind: an array is made without a pass over its
// elements, and the pages of a large one are touched first where it is
// written.
//
// While a script runs on a thread (a KeepScope is open there), a large
// block that an array lets go of is kept for the next large array (a few
// blocks, a bounded total), so that a script that makes large arrays again
// and again (an array grown by doubling, a matrix made per call) writes
// into memory it had instead of into fresh pages, which the system hands
// out zero-filled one fault at a time. The blocks go back to the heap when
// the thread's outermost scope ends.
class VarElements {
public:
    VarElements() = default;
    // n zero-filled elements: Empty Variants (width 0) or packed zeros.
    explicit VarElements(size_t n, unsigned width = 0);
    VarElements(const VarElements& other);
    VarElements(VarElements&& other) noexcept
        : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity), m_width(other.m_width)
    {
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
    }
    VarElements& operator=(VarElements&& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_width, other.m_width);
        return *this;
    }
    VarElements& operator=(const VarElements&) = delete;
    ~VarElements();

    size_t size() const { return m_size; }
    // 0 for Variants, else the bytes of a packed element.
    unsigned width() const { return m_width; }
    bool packed() const { return m_width != 0; }
    // The Variants of a block of Variants; begin() to end() is empty for a
    // packed block.
    Variant* data() { return static_cast<Variant*>(m_data); }
    const Variant* data() const { return static_cast<const Variant*>(m_data); }
    Variant& operator[](size_t i) { return data()[i]; }
    const Variant& operator[](size_t i) const { return data()[i]; }
    Variant* begin() { return data(); }
    Variant* end() { return data() + (m_width ? 0 : m_size); }
    const Variant* begin() const { return data(); }
    const Variant* end() const { return data() + (m_width ? 0 : m_size); }
    // The bytes of a packed block.
    unsigned char* bytes() { return static_cast<unsigned char*>(m_data); }
    const unsigned char* bytes() const { return static_cast<const unsigned char*>(m_data); }
    // Bytes of the block that hold elements.
    size_t usedBytes() const { return m_size * (m_width ? m_width : sizeof(Variant)); }

    // Large blocks let go of on this thread are kept while a scope is open
    // (the engine opens one around each script run).
    class KeepScope {
    public:
        KeepScope() noexcept;
        ~KeepScope();
        KeepScope(const KeepScope&) = delete;
        KeepScope& operator=(const KeepScope&) = delete;
    };
    // Bytes this thread keeps.
    static size_t keptBytes() noexcept;

private:
    // Room for the block's elements (m_size, m_width set), from the kept
    // blocks or the heap; m_capacity is set to the bytes the block holds.
    void* allocate(bool zeroed);
    void* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;   // bytes the block holds (usedBytes() or more)
    uint8_t m_width = 0;
};

// Storage of a variant array: element type, bounds per dimension and the
// elements (row-major, last index fastest), packed for a number kind (see
// packedWidth).
struct VarArray {
    uint16_t elemType = varVariant;
    int32_t refs = 1;                // holders sharing the storage
    std::vector<VarBound> bounds;
    VarElements data;
    VarArray* nextDead = nullptr;    // chain of arrays being freed
    // The value of element i (of a packed array, or of Variants).
    Variant elementValue(size_t i) const;
};

// Delphi's name of a variant type code ("Integer", "UnicodeString", "Array Variant", ...).
QString VarTypeAsText(uint16_t vt);

// Delphi's variant operators. Arithmetic follows Delphi's promotion: Null
// gives Null, Empty counts as 0 (or "" beside a string), two strings add by
// concatenation, a string beside a number is read as a number, a 32-bit
// integer sum that overflows gives the Int64 result.
namespace variantops {
Variant add(const Variant& a, const Variant& b);
Variant sub(const Variant& a, const Variant& b);
Variant mul(const Variant& a, const Variant& b);
Variant divide(const Variant& a, const Variant& b);   // real quotient
Variant neg(const Variant& a);
// Comparisons; Null equals only Null and is below every other value.
bool equal(const Variant& a, const Variant& b);
bool less(const Variant& a, const Variant& b);
bool lessEqual(const Variant& a, const Variant& b);
bool greater(const Variant& a, const Variant& b);
bool greaterEqual(const Variant& a, const Variant& b);
// -1, 0, 1.
int compare(const Variant& a, const Variant& b);
} // namespace variantops
