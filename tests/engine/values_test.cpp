/*
 * Checks the engine's value helpers: lenient conversions of a Variant to numbers, characters and
 * text, the operator routines, references, host argument records, object handles and raw memory
 * access. Most tests build a Variant, pass it to one helper and compare the value or the resulting
 * type tag; wrong operands are expected to throw a specific exception class. Table-driven tests
 * keep their rows in a local Case array. The tests share no state, so they can run in any order.
 */
#include "engine_fixture.h"
#include "engine/vm/record_store.h"
#include "engine/values.h"
#include "platform/rtti/object.h"

namespace {

struct Dispatch : VInterface {
    bool isDispatch() const override { return true; }
};

TEST(Values, LenientIntegerConversions)
{
    auto* d = new Dispatch;
    const Variant dispatch = Variant::fromInterface(d, true);
    // Halves go to the even neighbour, in text as in doubles: "2,5" gives 2 and "3,5" gives 4.
    // 2147483648.0 is 2^31, so its low 32 bits are 0x80000000, which reads as the lowest int32_t.
    struct Case {
        const char* what;
        Variant value;
        int32_t expected;
    } cases[] = {
        {"text with comma rounds down", Variant(QStringLiteral("2,5")), 2},
        {"text with comma rounds half to even", Variant(QStringLiteral("3,5")), 4},
        {"True is 1", Variant(true), 1},
        {"False is 0", Variant(false), 0},
        {"Null", Variant::null(), 0},
        {"Empty", Variant(), 0},
        {"automation object", dispatch, 0},
        {"double beyond 32 bits keeps the low bits", Variant(2147483648.0), int32_t(0x80000000u)},
        {"double halves to even", Variant(2.5), 2},
        {"text not starting with a number", Variant(QStringLiteral("abc")), 0},
        {"text with a tail", Variant(QStringLiteral("12abc")), 12},
        {"Int64", Variant::fromInt64(7), 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VariantToInteger(c.value), c.expected) << c.what;
    // The exponent counts as part of the number, and the result does not fit 32 bits.
    EXPECT_EQ(VariantToInt64(Variant(QStringLiteral("1e10"))), 10000000000LL);
    EXPECT_EQ(VariantToUInt64(Variant::fromUInt64(~0ull)), ~0ull);
    EXPECT_FALSE(VariantToBoolean(Variant(QStringLiteral("0"))));
    EXPECT_TRUE(VariantToBoolean(Variant(2.7)));
    // The last row of the table is the platform's conversion, which refuses arrays.
    EXPECT_THROW(VariantToInteger(Variant::arrayOf({Variant(1)})), EVariantTypeCastError);
}

TEST(Values, ParseFloatWithComma)
{
    // The first comma acts as the decimal point and a second one ends the number, so "1,234,567"
    // is 1.234 and not a grouped integer. Parsing keeps the longest valid prefix: "1e" has no
    // exponent digits and stays 1, while text without a leading number gives 0.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"12,5", 12.5}, {"1,234,567", 1.234}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"1.5e2", 150}, {"  -3", -3}, {".5", 0.5}, {"7.", 7}, {"1e", 1}, {"+", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ParseFloatWithComma(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(Values, CharactersFloatsAndLengths)
{
    // 321 is 0x141. The narrow conversion keeps the low byte, 0x41 or 65; the wide one keeps all
    // of it.
    EXPECT_EQ(VariantToChar(Variant(int32_t(321))).unicode(), 65);
    EXPECT_EQ(VariantToWideChar(Variant(int32_t(321))).unicode(), 321);
    EXPECT_EQ(VariantToChar(Variant(QStringLiteral("xy"))), QChar(u'x'));
    EXPECT_EQ(VariantToChar(Variant(QString())).unicode(), 0);
    EXPECT_EQ(VariantToChar(Variant(true)).unicode(), 1);
    EXPECT_DOUBLE_EQ(VariantToFloat(Variant(QStringLiteral("2,25"))), 2.25);
    EXPECT_DOUBLE_EQ(VariantToFloat(Variant(true)), 1);
    EXPECT_EQ(VariantLength(Variant(QStringLiteral("hello"))), 5);
    // The bounds 1 and 4 are both inclusive, hence four elements.
    EXPECT_EQ(VariantLength(Variant::createArray({1, 4})), 4);
    EXPECT_EQ(VariantToString(Variant::null()), QString());
    Variant target(QStringLiteral("deep"));
    Variant ref1 = Variant::byRef(&target);
    EXPECT_EQ(VariantToString(ref1), QStringLiteral("deep"));
}

TEST(Values, OrdinalsAndSets)
{
    // Each array element sets one bit. 0 sets bit 0, and the result 3 shows 33 landing on bit 1
    // (33 mod 32).
    EXPECT_EQ(VariantToOrdinal(Variant::arrayOf({Variant(0), Variant(33)}), nullptr), 3);
    EXPECT_EQ(VariantToOrdinal(Variant(QStringLiteral("5")), nullptr), 5);
}

TEST(Values, OperatorRoutines)
{
    EXPECT_EQ(VariantConcat(Variant::null(), Variant(QStringLiteral("x"))).toString(), QStringLiteral("x"));
    // The shift is logical over 64 bits: -1 is 64 one bits, and moving them right by 60 leaves
    // four, which is 15. An arithmetic shift would give -1.
    EXPECT_EQ(VariantShr(Variant(-1), Variant(60)).toInt64(), 15);
    // Shifts work in 64 bits and keep the low 32 bits: 1 shl 40 is 0.
    EXPECT_EQ(VariantShl(Variant(1), Variant(40)).toInt64(), 0);
    EXPECT_EQ(VariantShl(Variant(1), Variant(40)).vt(), varInteger);
    // True enters the bitwise operators as -1, all bits set, although VariantToInteger turns it
    // into 1.
    EXPECT_EQ(VariantIntOr(Variant(true), Variant(false)).toInt32(), -1);
    EXPECT_FALSE(VariantIsZero(Variant(true)));
    EXPECT_EQ(VariantIntAnd(Variant(5), Variant(3)).toInt32(), 1);
    // Division truncates toward zero and the remainder takes the dividend's sign, so -3 * 2 + -1
    // gives back -7.
    EXPECT_EQ(VariantIntDiv(Variant(-7), Variant(2)).toInt32(), -3);
    EXPECT_EQ(VariantIntMod(Variant(-7), Variant(2)).toInt32(), -1);
    EXPECT_EQ(VariantIntDiv(Variant(2.5), Variant(1)).toInt32(), 2);
    EXPECT_EQ(VariantPower(Variant(2), Variant(10)).vt(), varDouble);
    EXPECT_DOUBLE_EQ(VariantPower(Variant(2), Variant(10)).toDouble(), 1024);
    EXPECT_THROW(VariantIntDiv(Variant(1), Variant(0)), EDivByZero);
    EXPECT_THROW(VariantPower(Variant(-8.0), Variant(0.5)), EInvalidOp);
    // Int64 operands are used exactly (no detour through a Double).
    EXPECT_EQ(VariantIntDiv(Variant::fromInt64(9007199254740993LL), Variant(1)).toInt64(), 9007199254740993LL);
    // UInt64 operands keep their unsigned value: 2^64 - 1 ends in the digit 5, whereas reading it
    // as -1 would leave -1. Half of it just fits Int64; divided by -1 it does not, so that throws.
    EXPECT_EQ(VariantIntMod(Variant::fromUInt64(~0ull), Variant(10)).toInt64(), 5);
    EXPECT_EQ(VariantIntDiv(Variant::fromUInt64(~0ull), Variant(2)).toInt64(), INT64_MAX);
    EXPECT_THROW(VariantIntDiv(Variant::fromUInt64(~0ull), Variant(-1)), EIntOverflow);
}

TEST(Values, DisplayText)
{
    // Declared outside the table because the byRef row points at it.
    Variant x(QStringLiteral("x"));
    struct Case {
        Variant value;
        const char* expected;
    } cases[] = {
        {Variant(int32_t(5)), "Integer:5"},
        {Variant::fromInt64(5), "5"},
        {Variant(true), "Boolean:True"},
        {Variant(), "Empty"},
        {Variant::null(), "Null"},
        {Variant(1.5), "Double:1.5"},
        {Variant(QStringLiteral("s")), "UnicodeString:s"},
        {Variant::fromString(QStringLiteral("a"), varString), "String:a"},
        {Variant::arrayOf({Variant(1)}), "(unknown)"},
        {Variant::byRef(&x), "x"},
        {Variant::fromByte(7), "Byte:7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VariantToDisplayText(c.value), QString::fromLatin1(c.expected));
}

TEST(Values, ReferencesNeverNest)
{
    Variant target(int32_t(1));
    Variant first = Variant::byRef(&target);
    Variant second;
    // Making a reference from a reference takes over its target, so second points at target and
    // not at first.
    VariantMakeRef(second, first);
    EXPECT_EQ(second.refTarget(), &target);
    VariantAssignByRef(second, Variant(int32_t(9)));
    EXPECT_EQ(target.toInt32(), 9);
    EXPECT_EQ(&VariantDeref(first), &target);
}

TEST(Values, HostOpenArrays)
{
    Variant v(int32_t(3));
    EXPECT_EQ(VarRecToVariant(TVarRec(int32_t(4))).vt(), varInteger);
    EXPECT_EQ(VarRecToVariant(TVarRec(int64_t(4))).vt(), varInt64);
    EXPECT_EQ(VarRecToVariant(TVarRec::ansiString(QStringLiteral("a"))).vt(), varString);
    EXPECT_EQ(VarRecToVariant(TVarRec(QStringLiteral("a"))).vt(), varUString);
    EXPECT_EQ(VarRecToVariant(TVarRec(&v)).toInt32(), 3);
    EXPECT_EQ(VarRecToVariant(TVarRec::currency(25000)).vt(), varCurrency);
    QString cls;
    EXPECT_EQ(errorText([] { VarRecToVariant(TVarRec::ofKind(TVarRec::vtPointer)); }, &cls),
              QStringLiteral("Unsupported parameter type in array of const: 5"));
    EXPECT_EQ(cls, QStringLiteral("EatScripterFatal"));
}

TEST(Values, ObjectsTravelAsCheckedAddresses)
{
    auto* object = new TObject;
    const Variant v = ObjectToVariant(object);
    EXPECT_EQ(v.vt(), varInt64);
    EXPECT_EQ(VariantToObject(v), object);
    // Read before the delete, since the object cannot be asked afterwards. The stale address must
    // then convert to nullptr, not to a dangling pointer.
    const int64_t address = object->address();
    delete object;
    EXPECT_EQ(VariantToObject(Variant::fromInt64(address)), nullptr);
    EXPECT_EQ(VariantToObject(Variant(QStringLiteral("text"))), nullptr);
    EXPECT_EQ(ObjectToVariant(nullptr).toInt64(), 0);
}

TEST(Values, PositionsAndRawMemory)
{
    // The low 20 bits hold the line and the bits above them the column, both counted from 1. The
    // helpers return them from 0: 7 becomes 6 and 3 becomes 2.
    EXPECT_EQ(SourcePosLine((3 << 20) + 7), 6);
    EXPECT_EQ(SourcePosCol((3 << 20) + 7), 2);
    EXPECT_EQ(GetInstructionLine(nullptr), -1);
    TRecordStore records;
    TSimplifiedCode* prepare = records.Add();
    prepare->OpCode = inPrepare;
    TSimplifiedCode* push = records.Add();
    push->OpCode = inPushInteger;
    EXPECT_FALSE(IsExecutableInstruction(nullptr, prepare));
    EXPECT_TRUE(IsExecutableInstruction(nullptr, push));
    uint32_t word = 0xFFFFFFFF;
    // Only the lowest byte, 0x34, is stored and the other three keep their 0xFF. Reading two bytes
    // then gives 0xFF34, without sign extension.
    WriteOrdinalBySize(&word, 0x1234, 1);
    EXPECT_EQ(word, 0xFFFFFF34u);
    EXPECT_EQ(ReadOrdinalBySize(&word, 2), 0xFF34);
    EXPECT_EQ(TypeKindToAtTypeKind(18), tkUString);
}

} // namespace
