// The operator records + - * / and the first join of an append by + on
// every pair of a table of values (numbers of each kind at their edges,
// lent elements, values of other kinds): the handlers the fast paths bind
// give what the plain handlers give (value, kind, error raised, stack left),
// and so do scripts on Variant elements run both ways.
#include "pascal_fixture.h"
#include "engine/vm/fast_paths.h"
#include "engine/vm/machine_internal.h"
#include "engine/vm/record_store.h"

#include <cmath>
#include <deque>
#include <limits>

namespace {

using H = TatMachineHandlers;

// Each value with a name for the messages. A lent element is a reference
// to a Variant (as element reads taken by an operator push it).
struct Named {
    const char* name;
    Variant value;
};

std::vector<Named> operandTable(std::deque<Variant>& targets)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    auto lent = [&](Variant v) {
        targets.push_back(std::move(v));
        return Variant::byRef(&targets.back());
    };
    return {
        {"0.5", Variant(0.5)}, {"-7.25", Variant(-7.25)}, {"3.0", Variant(3.0)}, {"0.0", Variant(0.0)},
        {"-0.0", Variant(-0.0)}, {"1e308", Variant(1e308)}, {"-1e308", Variant(-1e308)},
        {"maxdouble", Variant(std::numeric_limits<double>::max())},
        {"denormal", Variant(std::numeric_limits<double>::denorm_min())}, {"1e-300", Variant(1e-300)},
        {"2^63", Variant(9223372036854775808.0)}, {"inf", Variant(inf)}, {"-inf", Variant(-inf)},
        {"nan", Variant(std::numeric_limits<double>::quiet_NaN())},
        {"int 0", Variant(int32_t(0))}, {"int 1", Variant(int32_t(1))}, {"int -1", Variant(int32_t(-1))},
        {"int 7", Variant(int32_t(7))}, {"int 46341", Variant(int32_t(46341))},
        {"int max", Variant(std::numeric_limits<int32_t>::max())},
        {"int min", Variant(std::numeric_limits<int32_t>::min())},
        {"i64 0", Variant::fromInt64(0)}, {"i64 2^31", Variant::fromInt64(2147483648)},
        {"i64 5e12", Variant::fromInt64(5000000000000)}, {"i64 3037000500", Variant::fromInt64(3037000500)},
        {"i64 -3037000500", Variant::fromInt64(-3037000500)},
        {"i64 max", Variant::fromInt64(std::numeric_limits<int64_t>::max())},
        {"i64 min", Variant::fromInt64(std::numeric_limits<int64_t>::min())},
        {"cur 1.2345", Variant::fromCurrency(12345)}, {"cur -1", Variant::fromCurrency(-10000)},
        {"cur max", Variant::fromCurrency(std::numeric_limits<int64_t>::max())},
        {"true", Variant(true)}, {"false", Variant(false)}, {"single 2.5", Variant::fromSingle(2.5f)},
        {"smallint 7", Variant::fromSmallint(7)}, {"date", Variant::fromDate(45000.25)}, {"empty", Variant()},
        {"null", Variant::null()}, {"text 12", Variant(QStringLiteral("12"))},
        {"text x", Variant(QStringLiteral("x"))},
        {"lent 2.5", lent(Variant(2.5))}, {"lent -0.0", lent(Variant(-0.0))}, {"lent inf", lent(Variant(inf))},
        {"lent int 3", lent(Variant(int32_t(3)))}, {"lent int max", lent(Variant(std::numeric_limits<int32_t>::max()))},
        {"lent i64 max", lent(Variant::fromInt64(std::numeric_limits<int64_t>::max()))},
        {"lent cur", lent(Variant::fromCurrency(25000))}, {"lent text 7", lent(Variant(QStringLiteral("7")))},
    };
}

// The value a handler leaves, its kind and bits (a text's text), the stack
// depth and next record it gives, or the error it raised.
QString outcome(TatVirtualMachine& m, TGenericProc handler, TSimplifiedCode& r, const Variant& a, const Variant& b)
{
    const int top = H::stackTopOf(m);
    H::reserve(m, 2);
    Variant* s = H::slotsOf(m);
    s[top] = a;
    s[top + 1] = b;
    H::setStackTop(m, top + 2);
    QString out;
    try {
        const TSimplifiedCode* next = handler(m, r);
        const Variant& v = H::slotsOf(m)[top];
        out = QString::number(v.vt()) + u':'
              + (v.isString() ? v.rawString() : QString::number(v.rawUInt64(), 16)) + QStringLiteral(" depth ")
              + QString::number(H::stackTopOf(m) - top) + QLatin1String(next == r.Next ? "" : " other next");
    } catch (const Exception& e) {
        out = QStringLiteral("raised %1: %2").arg(QString::fromLatin1(e.className()), e.message());
    }
    s = H::slotsOf(m);
    s[top].clear();
    s[top + 1].clear();
    H::setStackTop(m, top);
    return out;
}

struct Machine {
    AsmProgram p{QStringLiteral(".globals\n jump main\nmain:\n.routine ___MAIN___\n ret\n")};
    TRecordStore records;
    TSimplifiedCode* next = records.Add();
    Machine() { p.run(); }
    TSimplifiedCode& record(TInstruction op, intptr_t piece = 0)
    {
        TSimplifiedCode& r = *records.Add();
        r.OpCode = op;
        r.Next = next;
        r.vPointer = reinterpret_cast<void*>(piece);
        return r;
    }
};

} // namespace

// Every pair of the table through + - * / as bound with the fast paths and
// as the plain records run them; the first join of an append by + (a[i] :=
// a[i] + x) on every pair that holds no text, too.
TEST(NumberOperators, EveryPairGivesThePlainRecordsResults)
{
    Machine machine;
    TatVirtualMachine& m = *machine.p.machine();
    std::deque<Variant> targets;
    const std::vector<Named> values = operandTable(targets);
    struct Handler {
        TInstruction op;
        TGenericProc fast;
        intptr_t piece;
    };
    const Handler handlers[] = {{inOperAdd, H::table()[inOperAdd], 0},   {inOperSub, H::table()[inOperSub], 0},
                                {inOperMul, H::table()[inOperMul], 0},   {inOperSlash, H::table()[inOperSlash], 0},
                                {inOperAdd, &H::hAppendAdd, 1}};
    int numbers = 0;
    for (const Handler& h : handlers) {
        TSimplifiedCode& r = machine.record(h.op, h.piece);
        for (const Named& a : values)
            for (const Named& b : values) {
                if (h.piece && (a.value.deref().isString() || b.value.deref().isString()))
                    continue;   // (a text joined waits for the append's store)
                const QString plain = outcome(m, H::plainTable()[h.op], r, a.value, b.value);
                EXPECT_EQ(outcome(m, h.fast, r, a.value, b.value), plain)
                    << InstructionName(h.op) << (h.piece ? " (append) " : " ") << a.name << ", " << b.name;
                numbers += !plain.startsWith(u"raised") && !a.value.isByRef() && a.value.vt() != varCurrency;
            }
    }
    EXPECT_GT(numbers, 3000);
}

// A script's statements a[i] := a[i] + x on the Variant elements of an
// array at the kinds' edges (an Integer sum past 2^31, Int64 and Double
// beside Integers, -0, a product past the Double range that raises), run
// with the fast paths and on the plain records: the same output and error,
// the adds bound to the append's number path.
TEST(NumberOperators, ElementUpdatesAtTheEdgesGiveThePlainRecordsResults)
{
    const char* const program = R"(
var a: array[8]; b: array[8]; i, k: Integer; x: Double;
begin
  a[0] := 1.5; b[0] := 2.25;
  a[1] := 2147483647; b[1] := 1;
  a[2] := 9223372036854775806; b[2] := 1;
  a[3] := -0.0; b[3] := -0.0;
  a[4] := 46341; b[4] := 46341;
  a[5] := 7; b[5] := 0.5;
  a[6] := 3000000000; b[6] := -3;
  a[7] := 1e300; b[7] := 1e300;
  for k := 1 to 2 do
    for i := 0 to 7 do
    begin
      a[i] := a[i] + b[i];
      WriteLn(a[i]);
      a[i] := a[i] - b[i] * k;
      WriteLn(a[i]);
    end;
  x := -0.0;
  for i := 0 to 6 do
  begin
    a[i] := a[i] + x;
    WriteLn(a[i] / (b[i] - 4));
  end;
  WriteLn(b[7] * b[7]);
end.
)";
    const bool saved = FastPaths();
    QString outs[2];
    int appendAdds = 0;
    for (int fast = 0; fast < 2; ++fast) {
        SetFastPaths(fast == 1);
        PascalHost h;
        h.compile(QString::fromLatin1(program));
        const QString error = errorText([&] { h.scripter.Execute(); });
        outs[fast] = h.output + u'|' + error;
        for (const TSimplifiedCode* r = h.script()->FirstInstruction(); r && fast; r = r->Next)
            appendAdds += r->Compute == &H::hAppendAdd;
    }
    SetFastPaths(saved);
    EXPECT_EQ(outs[1], outs[0]);
    EXPECT_TRUE(outs[0].contains(u"2147483648")) << qPrintable(outs[0]);
    EXPECT_FALSE(outs[0].endsWith(u'|')) << "no error at the last product: " << qPrintable(outs[0]);
    EXPECT_GE(appendAdds, 2) << "the element updates are not bound to the append's number path";
}
