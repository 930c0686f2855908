// Ord and Chr, whose calls run in line where their argument allows it: the
// values (type included) and errors the library routines give, with the
// fast paths on and off, and the calls bound in line.
#include "script_runner.h"
#include "engine/compiler/script.h"
#include "engine/vm/fast_paths.h"
#include "engine/vm/machine_internal.h"

#include <functional>

namespace {

QString errorText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    return QString();
}

struct FastPathsScope {
    bool saved = FastPaths();
    explicit FastPathsScope(bool on) { SetFastPaths(on); }
    ~FastPathsScope() { SetFastPaths(saved); }
};

// What a program emitted (each value's type code and text), then its error.
QString outcome(const QString& program, bool fast)
{
    FastPathsScope scope(fast);
    ScriptRunner runner;
    QString text;
    const QString error = errorText([&] { runner.run(program); });
    for (const Variant& v : runner.values)
        text += QString::number(v.vt()) + u':' + VariantToString(v) + u' ';
    return text + u'|' + error;
}

const char* const kDeclarations =
    "var s, e, w, d: string; v, a: Variant; i, k: Integer; x: Double; b: Boolean;\n"
    "begin\n s := 'aZ'; e := ''; w := #300 + 'q'; d := IntToStr(7);\n a := VarArrayCreate([0, 1], 12);\n"
    " a[0] := 'xy'; a[1] := 66; i := 2; k := 1; x := 2.6; b := True;\n";

} // namespace

// Each kind of argument: texts (of one and more units, empty, a unit above
// 255, a text held as its number), characters read from texts (in range and
// past the end), elements of a variant array, Integers, Int64s past 32 bits,
// Doubles, Booleans and Null; the same values and types with the fast paths
// on and off, and as the library gives them.
TEST(Ordinals, OrdAndChrGiveTheLibraryValuesForEachKindOfArgument)
{
    const struct {
        const char* statements;
        const char* emitted;
    } cases[] = {
        {"Emit(Ord(s)); Emit(Ord(e)); Emit(Ord(w)); Emit(Ord(d));", "20:97 20:0 20:300 20:55 "},
        {"Emit(Ord(s[k])); Emit(Ord(s[i])); Emit(Ord(s[i + 1])); Emit(Ord(w[k]));", "20:97 20:90 20:0 20:300 "},
        {"Emit(Ord(a[0])); Emit(Ord(a[k])); Emit(Ord(a[0][2]));", "20:120 20:66 20:121 "},
        {"Emit(Ord(65)); Emit(Ord(i * 40)); Emit(Ord(4294967296 + 5)); Emit(Ord(-3));", "20:65 20:80 20:5 20:-3 "},
        {"Emit(Ord(x)); Emit(Ord(b)); Emit(Ord(v)); v := Null; Emit(Ord(v));", "20:0 20:-1 20:0 20:0 "},
        {"Emit(Chr(65)); Emit(Chr(i + 95)); Emit(Chr(4294967296 + 66)); Emit(Chr(300));",
         "258:A 258:a 258:B 258:\u012c "},
        {"Emit(Chr(x)); Emit(Chr(a[1])); Emit(Chr(65536 + 67)); Emit(Chr(-1) = #65535);", "258:\x03 258:B 258:C 11:True "},
        {"Emit(Chr(Ord(s[i])) + Chr(Ord('b'))); Emit(Ord(Chr(k + 64)));", "258:Zb 20:65 "},
    };
    for (const auto& c : cases) {
        const QString program = QString::fromLatin1(kDeclarations) + QString::fromUtf8(c.statements) + "\nend.";
        const QString plain = outcome(program, false);
        EXPECT_EQ(outcome(program, true), plain) << c.statements;
        EXPECT_EQ(plain, QString::fromUtf8(c.emitted) + u'|') << c.statements;
    }
}

// Calls of Ord and Chr whose result is pushed at once are bound to run in
// line (not through the host call's set-up); a call of another routine is
// not.
TEST(Ordinals, OrdAndChrCallsAreBoundInLine)
{
    FastPathsScope scope(true);
    ScriptRunner runner;
    runner.run(QStringLiteral("var s: string; n: Integer;\nbegin\n s := 'abc';\n n := Ord(s[2]) + Length(s);\n"
                              " s := Chr(n);\n Emit(s);\nend."));
    ASSERT_EQ(runner.values.size(), 1);
    EXPECT_EQ(VariantToString(runner.values[0]), QStringLiteral("e"));
    QStringList inLine, notInLine;
    for (const TSimplifiedCode* r = runner.scripter.CurrentScript()->FirstInstruction(); r; r = r->Next)
        if (r->OpCode == inCallProc)
            (r->Compute == &TatMachineHandlers::hCallProc ? notInLine : inLine) << r->String();
    EXPECT_EQ(inLine, QStringList({QStringLiteral("Ord"), QStringLiteral("Chr")}));
    EXPECT_EQ(notInLine, QStringList({QStringLiteral("Length"), QStringLiteral("Emit")}));
}
