// Statements that store into the text they start from, joined with two or
// more pieces (s := s + a + b; a[i] := a[i] + x; Basic s = s & a & b):
// with the fast paths the pieces are appended to the text in place while
// the text has one holder, and the results, the texts held elsewhere and
// the errors of pieces (their messages and positions) are the plain
// records'.
#include "basic_fixture.h"
#include "pascal_fixture.h"
#include "engine/vm/fast_paths.h"

#include <memory>

namespace {

// A scripter of either language with the host routines the cases use:
// Str(x) (the text of x), Part(t, i, n) (n characters of t from i), Len(t)
// (the length of the text t), Cube(n) (an array of n dimensions, bounds 0
// to 2 in each) and Seen(t), which notes where the characters of the text
// t lie.
struct AppendHost {
    std::unique_ptr<PascalHost> host;
    std::vector<const void*> seen;

    explicit AppendHost(bool basic)
        : host(basic ? std::make_unique<BasicHost>() : std::make_unique<PascalHost>())
    {
        TatScripter& s = host->scripter;
        s.DefineMethod(QStringLiteral("Str"), 1, tkUString, nullptr, MachineMethod<&AppendHost::str>(this));
        s.DefineMethod(QStringLiteral("Part"), 3, tkUString, nullptr, MachineMethod<&AppendHost::part>(this));
        s.DefineMethod(QStringLiteral("Seen"), 1, tkNone, nullptr, MachineMethod<&AppendHost::noteSeen>(this));
        s.DefineMethod(QStringLiteral("Len"), 1, tkInteger, nullptr, MachineMethod<&AppendHost::len>(this));
        s.DefineMethod(QStringLiteral("Cube"), 1, tkVariant, nullptr, MachineMethod<&AppendHost::cube>(this));
    }
    void len(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(VariantToString(m.GetInputArg(0)).size()))); }
    void cube(TatVirtualMachine& m)
    {
        const std::vector<int32_t> bounds(size_t(2 * m.GetInputArgAsInteger(0)), 2);
        std::vector<int32_t> spans = bounds;
        for (size_t i = 0; i < spans.size(); i += 2)
            spans[i] = 0;
        m.ReturnOutputArg(Variant::createArray(spans));
    }
    void str(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(VariantToString(m.GetInputArg(0)))); }
    void part(TatVirtualMachine& m)
    {
        const QString t = VariantToString(m.GetInputArg(0));
        m.ReturnOutputArg(Variant(t.mid(m.GetInputArg(1).toInt32() - 1, m.GetInputArg(2).toInt32())));
    }
    void noteSeen(TatVirtualMachine& m) { seen.push_back(m.GetInputArg(0).deref().rawString().constData()); }
    // How often the characters of the texts Seen was given moved.
    int moves() const
    {
        int n = 0;
        for (size_t i = 1; i < seen.size(); ++i)
            n += seen[i] != seen[i - 1];
        return n;
    }
};

// What a run printed, or the error that ended it, and how often the texts
// Seen was given moved.
struct Outcome {
    QString text;
    int moves = 0;
};

// (maxElements: the size limit of a string, if not 0.)
Outcome runWith(bool fast, const QString& source, bool basic, int64_t maxElements = 0)
{
    const bool saved = FastPaths();
    SetFastPaths(fast);
    AppendHost h(basic);
    if (maxElements)
        h.host->scripter.SetMaxElements(maxElements);
    Outcome o;
    const QString error = errorText([&] { o.text = h.host->run(source); });
    SetFastPaths(saved);
    if (!error.isEmpty())
        o.text += QStringLiteral("error: ") + error;
    o.moves = h.moves();
    return o;
}

// The turns of the loops below: the characters of a text appended to in
// place move when its room grows (a few times: it grows by half or more),
// those of a text joined anew at every turn every time.
constexpr int kTurns = 200;
constexpr int kMostMoves = kTurns / 5;

// Where the text lies and what a case declares, makes empty and prints.
struct Target {
    const char* name;
    const char* declare;   // before the main block
    const char* place;     // the text appended to
    const char* wrapOpen;  // the loop runs inside this (a routine)
    const char* wrapClose;
};

// Pascal targets: a global, a local, a var parameter, an element, a
// record's field (an element of an element), an element at two and at
// three indexes (of arrays of two and three dimensions).
const Target kTargets[] = {
    {"global", "var s;\n", "s", "", ""},
    {"local", "", "s", "procedure Run;\nvar s;\nbegin\n", "end;\n"},
    {"var parameter", "var g;\n", "d", "procedure Run(var d);\nbegin\n", "end;\n"},
    {"element", "var a: array[3];\n", "a[1]", "", ""},
    {"field", "", "recs[2][1]", "", ""},
    {"element at two indexes", "", "grid[1, 2]", "", ""},
    {"element at three indexes", "", "cube[2, 0, 1]", "", ""},
};

// The pieces joined at each turn i: texts, characters, a host routine's
// text, parts of a text, array elements, a function's result.
const char* const kShapes[] = {
    "'ab' + ','",
    "Str(i) + ','",
    "Part(u, i mod 3 + 1, 2) + #13#10",
    "alpha[i and 3] + alpha[(i shr 2) and 3]",
    "u[i mod 3 + 1] + 'x' + 'y' + '.'",
    "Pick(i) + '|'",
};

// A program that runs the loop (%1 in it: the target) on the target.
QString pascalProgram(const Target& t, const QString& loopText)
{
    QString src = QStringLiteral("var alpha: array[4]; recs: array[3]; u, i, grid, cube;\n") + QLatin1String(t.declare)
                  + QStringLiteral("function Pick(k);\nbegin\n  Result := alpha[k and 3] + 'p';\nend;\n");
    QString loop = loopText;
    loop.replace(QLatin1String("%1"), QLatin1String(t.place));
    const bool routine = *t.wrapOpen != 0;
    if (routine)
        src += QLatin1String(t.wrapOpen) + loop + QLatin1String(t.wrapClose);
    src += QStringLiteral("begin\n  alpha[0] := 'A'; alpha[1] := 'B'; alpha[2] := 'C'; alpha[3] := 'D';\n"
                          "  u := 'xyz';\n  recs[2] := [0, 1];\n  grid := Cube(2);\n  cube := Cube(3);\n");
    if (QLatin1String(t.name) == QLatin1String("var parameter"))
        src += QStringLiteral("  g := '';\n  Run(g);\n  WriteLn(g);\n");
    else if (routine)
        src += QStringLiteral("  Run;\n");
    else
        src += loop;
    return src + QStringLiteral("end.\n");
}

QString pascalCase(const Target& t, const char* shape)
{
    return pascalProgram(t, QStringLiteral("  %1 := '';\n  for i := 1 to %2 do\n  begin\n    %1 := %1 + %3;\n"
                                           "    Seen(%1);\n  end;\n  WriteLn(%1);\n")
                                .arg(QStringLiteral("%1"), QString::number(kTurns), QLatin1String(shape)));
}

} // namespace

// Every target with every kind of piece: the plain records' text, appended
// in place (its characters move a few times, not at every turn).
TEST(TextAppends, EveryTargetWithEveryPieceAppendsInPlace)
{
    for (const Target& t : kTargets) {
        for (const char* shape : kShapes) {
            const QString src = pascalCase(t, shape);
            const Outcome plain = runWith(false, src, false);
            const Outcome fast = runWith(true, src, false);
            SCOPED_TRACE(src.toStdString());
            EXPECT_FALSE(plain.text.contains(QStringLiteral("error"))) << plain.text.toStdString();
            EXPECT_EQ(fast.text, plain.text) << t.name << ": " << shape;
            EXPECT_LE(fast.moves, kMostMoves) << t.name << ": " << shape << " is joined anew at every turn";
        }
    }
}

// Basic: & and + joins into a variable, a ByRef argument and an element.
TEST(TextAppends, BasicJoinsAppendInPlace)
{
    const struct {
        const char* declare;
        const char* place;
        const char* join;
    } cases[] = {
        {"", "s", "s & u & \",\""},
        {"", "s", "s + \"ab\" + \";\""},
        {"", "s", "s & i & \"-\" & Str(i)"},
        {"", "a[1]", "a[1] & u & \".\""},
        {"", "recs[1][0]", "recs[1][0] + Part(u, 2, 2) + \"|\""},
    };
    for (const auto& c : cases) {
        const QString src = QStringLiteral("DIM s, u, i, a, recs\r\nu = \"xy\"\r\na = [0, 0]\r\nrecs = [0, [0, 1]]\r\n"
                                           "%1 = \"\"\r\nFOR i = 1 TO %2\r\n  %1 = %3\r\n  Seen(%1)\r\nNEXT\r\nWriteLn(%1)\r\n")
                                .arg(QLatin1String(c.place))
                                .arg(kTurns)
                                .arg(QLatin1String(c.join));
        const Outcome plain = runWith(false, src, true);
        const Outcome fast = runWith(true, src, true);
        SCOPED_TRACE(src.toStdString());
        EXPECT_FALSE(plain.text.contains(QStringLiteral("error"))) << plain.text.toStdString();
        EXPECT_EQ(fast.text, plain.text);
        EXPECT_LE(fast.moves, kMostMoves) << c.join << " is joined anew at every turn";
    }
}

// A text held elsewhere too is joined anew, and the other holder keeps
// its value: a variable given the text, a second element holding it, a
// var parameter's variable passed as the piece too, two var parameters
// of one variable, a piece that changes the variable or reads it. Then
// the same statement appends in place again once the text is its
// variable's alone.
TEST(TextAppends, TextsHeldElsewhereKeepTheirValues)
{
    const char* const prelude =
        "var s, t, i, a: array[3];\n"
        "procedure Both(var d, e);\nbegin\n  d := d + e + '.' + e;\nend;\n"
        "procedure Twice(var d; x);\nbegin\n  d := d + x + x;\nend;\n"
        "function Bump;\nbegin\n  s := s + '!';\n  Result := '?';\nend;\n"
        "function Peek;\nbegin\n  Result := s;\nend;\n";
    const struct {
        const char* statements;   // s is 'ab' before them
        const char* printed;
        const char* place;        // appended to in the loop after
    } cases[] = {
        {"t := s; s := s + 'x' + 'y'; WriteLn(t); WriteLn(s);", "ab\nabxy\n", "s"},
        {"a[1] := s; a[2] := a[1]; a[1] := a[1] + 'x' + 'y'; WriteLn(a[2]); WriteLn(a[1]);", "ab\nabxy\n", "a[1]"},
        {"a[1] := s; s := ''; a[1] := a[1] + 'x' + 'y'; WriteLn(a[1]);", "abxy\n", "a[1]"},
        {"Twice(s, s); WriteLn(s);", "ababab\n", "s"},
        {"Both(s, s); WriteLn(s);", "abab.ab\n", "s"},
        {"s := s + Bump + '#'; WriteLn(s);", "ab?#\n", "s"},
        {"s := s + Peek + s + '#'; WriteLn(s);", "ababab#\n", "s"},
        {"s := s + 'x' + s; WriteLn(s);", "abxab\n", "s"},
    };
    for (const auto& c : cases) {
        const QString src = QLatin1String(prelude)
                            + QStringLiteral("begin\n  s := 'ab';\n  %1\n  for i := 1 to %2 do\n  begin\n"
                                             "    %3 := %3 + 'x' + 'y';\n    Seen(%3);\n  end;\n  WriteLn(Part(%3, 1, 9));\nend.\n")
                                  .arg(QLatin1String(c.statements))
                                  .arg(kTurns)
                                  .arg(QLatin1String(c.place));
        const Outcome plain = runWith(false, src, false);
        const Outcome fast = runWith(true, src, false);
        SCOPED_TRACE(src.toStdString());
        EXPECT_TRUE(fast.text.startsWith(QLatin1String(c.printed))) << fast.text.toStdString();
        EXPECT_EQ(fast.text, plain.text);
        EXPECT_LE(fast.moves, kMostMoves);
    }
}

// A piece that fails, after texts were appended in place: the error's
// message, its instruction, the stack content and its position are the
// plain records', and the text is as the plain records leave it (caught).
TEST(TextAppends, APieceThatFailsReportsThePlainRecordsError)
{
    const char* const prelude =
        "var s, i, z, alpha: array[4];\n"
        "function Fetch(k);\nbegin\n  Result := alpha[k];\nend;\n";
    const char* const failing[] = {
        "s := s + 'a' + alpha[i] + 'b';",           // an index out of range
        "s := s + alpha[i] + 'b' + 'c';",           // ... in the first piece
        "s := s + 'a' + 'b' + Fetch(i);",           // ... in a called function
        "s := s + Str(10 div z) + 'b';",            // a division by zero
        "s := s + 'a' + Part(s, 1, i) + Str(i div z);",
    };
    for (const char* statement : failing) {
        for (bool caught : {false, true}) {
            const QString body = caught ? QStringLiteral("try\n    %1\n  except\n    WriteLn('caught');\n  end;\n"
                                                         "  WriteLn(s);\n  s := s + '.' + 'end';\n  WriteLn(s);\n")
                                                .arg(QLatin1String(statement))
                                        : QLatin1String(statement) + QStringLiteral("\n");
            const QString src = QLatin1String(prelude)
                                + QStringLiteral("begin\n  alpha[0] := 'A';\n  s := 'kept';\n  z := 0;\n"
                                                 "  for i := 1 to %1 do\n  begin\n    s := s + 'A' + alpha[0];\n"
                                                 "    Seen(s);\n  end;\n  i := 9;\n  %2end.\n")
                                      .arg(kTurns)
                                      .arg(body);
            const Outcome plain = runWith(false, src, false);
            const Outcome fast = runWith(true, src, false);
            SCOPED_TRACE(src.toStdString());
            EXPECT_EQ(fast.text, plain.text);
            if (caught)
                EXPECT_TRUE(fast.text.contains(QStringLiteral("caught\nkept"))) << fast.text.toStdString();
            else
                EXPECT_TRUE(fast.text.contains(QStringLiteral("Source position: 16,")) ||
                            fast.text.contains(QStringLiteral("Source position: 4,")))
                    << fast.text.toStdString();
            EXPECT_LE(fast.moves, kMostMoves);
        }
    }
}

// A text that appends would grow past the size limit of a string (lowered
// here: no test needs gigabytes) is "Out of memory" at the statement that
// would pass it, and keeps the text that statement found: with the fast
// paths as on the plain records, the same message, position and text, for
// every target, joins of one piece and of several, and in Basic joins by &
// with numbers among the pieces or numbers alone (the text of a number
// counts as the text it joins).
TEST(TextAppends, ATextPastTheSizeLimitIsOutOfMemoryAtTheSameStatement)
{
    constexpr int64_t kLimit = 1000;
    const char* const joins[] = {"%1 + 'abc' + Str(i) + ','", "%1 + 'abcdefg'", "%1 + u + alpha[i and 3] + 'p'"};
    for (const Target& t : kTargets) {
        for (const char* join : joins) {
            for (bool caught : {false, true}) {
                const QString statement = QStringLiteral("%1 := ") + QLatin1String(join) + u';';
                const QString loop =
                    caught ? QStringLiteral("  %1 := '';\n  try\n    for i := 1 to 400 do\n      %2\n  except\n"
                                            "    WriteLn('caught at ' + Str(i) + ', ' + Str(Len(%1)));\n  end;\n"
                                            "  WriteLn(Part(%1, Len(%1) - 9, 10));\n")
                                 .arg(QStringLiteral("%1"), statement)
                           : QStringLiteral("  %1 := '';\n  for i := 1 to 400 do\n    %2\n").arg(QStringLiteral("%1"), statement);
                const QString src = pascalProgram(t, loop);
                const Outcome plain = runWith(false, src, false, kLimit);
                const Outcome fast = runWith(true, src, false, kLimit);
                SCOPED_TRACE(src.toStdString());
                EXPECT_EQ(fast.text, plain.text);
                EXPECT_TRUE(plain.text.contains(caught ? QStringLiteral("caught at ") : QStringLiteral("Out of memory")))
                    << plain.text.toStdString();
            }
        }
    }
    const char* const basic[] = {"s = s & i & \",\"", "s = s & \",\" & i", "a[1] = a[1] & u & i & \".\"",
                                 "recs[1][0] = recs[1][0] + u + \"|\"", "s = s & i", "s = s & i & i"};
    for (const char* statement : basic) {
        const QString src = QStringLiteral("DIM s, u, i, a, recs\r\nu = \"xy\"\r\na = [0, \"\"]\r\nrecs = [0, [\"\", 1]]\r\n"
                                           "s = \"\"\r\nFOR i = 1 TO 400\r\n  %1\r\nNEXT\r\n")
                                .arg(QLatin1String(statement));
        const Outcome plain = runWith(false, src, true, kLimit);
        const Outcome fast = runWith(true, src, true, kLimit);
        SCOPED_TRACE(src.toStdString());
        EXPECT_EQ(fast.text, plain.text);
        EXPECT_TRUE(plain.text.contains(QStringLiteral("Out of memory"))) << plain.text.toStdString();
    }
}
