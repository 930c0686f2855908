// Scripts built to break the engine: very long flat constructs, deep
// nesting, huge allocations. Each is generated here, compiled and run; none
// may crash, and each gives its result or its error.
#include "pascal_fixture.h"

#include <functional>
#include <pthread.h>

namespace {

// Joins n copies of s; n = 0 gives an empty string.
QString repeated(const QString& s, int n)
{
    QString t;
    // Reserving the whole length first avoids regrowing the text during as many as 300,000
    // appends.
    t.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        t += s;
    return t;
}

// One generated script and its single expected text. The source comes from a function, so each
// large script is built only when its turn comes.
struct Shape {
    const char* name;
    std::function<QString()> script;
    QString expected;   // the output, or the compile error's message
};

} // namespace

TEST(HostileScripts, LongFlatConstructsCompileAndRunNestingIsRefused)
{
    const QString deep = QStringLiteral("Nesting too deep");
    const Shape shapes[] = {
        {"else-if chain",
         [] {
             // y starts at -1, so a chain that matched no branch would print -1. x = 19999 matches
             // only the last else-if, which means every earlier condition has to be tested first.
             QString t = QStringLiteral("var x, y;\nbegin\nx := 19999; y := -1;\nif x = 0 then y := 0\n");
             for (int i = 1; i < 20000; ++i)
                 t += QStringLiteral("else if x = %1 then y := %1\n").arg(i);
             return t + QStringLiteral(";\nWriteLn(y);\nend.\n");
         },
         QStringLiteral("19999\n")},
        {"case of 100,000 branches",
         [] {
             // The branches run from 0 to 99999, so 99998 picks the last but one: the search must
             // go nearly to the end and then still leave the case without running the final
             // branch.
             QString t = QStringLiteral("var x, y;\nbegin\nx := 99998;\ncase x of\n");
             for (int i = 0; i < 100000; ++i)
                 t += QStringLiteral("%1: y := %1;\n").arg(i);
             return t + QStringLiteral("end;\nWriteLn(y);\nend.\n");
         },
         QStringLiteral("99998\n")},
        {"300,000 statements",
         [] {
             return QStringLiteral("var x: Integer;\nbegin\nx := 0;\n") + repeated(QStringLiteral("x := x + 1;\n"), 300000)
                    + QStringLiteral("WriteLn(x);\nend.\n");
         },
         QStringLiteral("300000\n")},
        {"sum of 300,000 terms",
         [] {
             // The terms stand side by side at one level, so their number must not count as
             // nesting: 0 plus 300,000 ones prints 300000.
             return QStringLiteral("var x;\nbegin\nx := 0") + repeated(QStringLiteral(" + 1"), 300000)
                    + QStringLiteral(";\nWriteLn(x);\nend.\n");
         },
         QStringLiteral("300000\n")},
        {"900 nested parentheses",
         [] {
             return QStringLiteral("begin\nWriteLn(") + repeated(QStringLiteral("("), 900) + u'7'
                    + repeated(QStringLiteral(")"), 900) + QStringLiteral(");\nend.\n");
         },
         QStringLiteral("7\n")},
        {"900 nested blocks",
         [] {
             return QStringLiteral("begin\n") + repeated(QStringLiteral("begin "), 900) + QStringLiteral("WriteLn(1);")
                    + repeated(QStringLiteral(" end"), 900) + QStringLiteral(";\nend.\n");
         },
         QStringLiteral("1\n")},
        {"100,000 nested parentheses",
         [] {
             return QStringLiteral("begin\nWriteLn(") + repeated(QStringLiteral("("), 100000) + u'7'
                    + repeated(QStringLiteral(")"), 100000) + QStringLiteral(");\nend.\n");
         },
         atSource(deep, 2, 1007)},
        {"100,000 nested blocks",
         [] {
             return QStringLiteral("begin\n") + repeated(QStringLiteral("begin "), 100000)
                    + QStringLiteral("WriteLn(1);") + repeated(QStringLiteral(" end"), 100000)
                    + QStringLiteral(";\nend.\n");
         },
         atSource(deep, 2, 6001)},
        {"100,000 nested ifs",
         [] {
             // Each "if True then " takes 13 columns. 998 of them fill 12974, and column 12982 is
             // the eighth of the next one, right behind its True.
             return QStringLiteral("begin\n") + repeated(QStringLiteral("if True then "), 100000)
                    + QStringLiteral("WriteLn(1);\nend.\n");
         },
         atSource(deep, 2, 12982)},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        PascalHost host;
        host.capRecords();
        const QString script = shape.script();
        QString out;
        const QString error = errorText([&] { out = host.run(script); });
        // An error takes the place of the output, so a script that should print fails the
        // comparison with its error text shown, and one that should be refused fails if it runs.
        EXPECT_EQ(error.isEmpty() ? out : error, shape.expected);
    }
}

// The same script is refused and then accepted on one host, so a failed compilation must leave the
// scripter usable and a changed limit must count for the next one.
TEST(HostileScripts, NestingLimitIsASetting)
{
    PascalHost host;
    const QString script = QStringLiteral("begin\nWriteLn(((((1)))));\nend.\n");
    host.scripter.SetMaxNesting(6);
    // Column 13 is the literal 1, behind the seven letters of WriteLn and five opening
    // parentheses.
    EXPECT_EQ(host.compileError(script), atSource(QStringLiteral("Nesting too deep"), 2, 13));
    host.scripter.SetMaxNesting(8);
    EXPECT_EQ(host.run(script), QStringLiteral("1\n"));
}

// The short-circuit test decides only on a Boolean left operand: integer
// operands get the bitwise result; Boolean ones skip the right side.
TEST(HostileScripts, AndOrShortCircuitOnlyOnBooleans)
{
    // Leaves a trace in the script's own output, so the expected text shows both whether the right
    // operand ran and that it ran before the WriteLn.
    struct Touch {
        QString* output;
        void call(TatVirtualMachine& m)
        {
            *output += QStringLiteral("touched ");
            m.ReturnOutputArg(Variant(true));
        }
    };
    PascalHost host;
    Touch touch{&host.output};
    host.scripter.DefineMethod(QStringLiteral("Touch"), 0, tkVariant, nullptr, MachineMethod<&Touch::call>(&touch));
    // The numbers show which operation was done: 12 or 3 is 15 and 12 and 10 is 8, bit by bit. In
    // 3 * 4 and 6 the product comes first, so 12 and 6 gives 4. True counts as -1 in arithmetic:
    // True + True is -2, and -2 and -1 is -2, printed after the trace because a number on the left
    // does not skip Touch.
    const struct {
        const char* statement;
        const char* out;
    } cases[] = {
        {"WriteLn(12 or 3)", "15\n"},
        {"WriteLn(0 or 12)", "12\n"},
        {"WriteLn(12 and 10)", "8\n"},
        {"WriteLn(0 and 12)", "0\n"},
        {"if True or Touch then WriteLn(1)", "1\n"},
        {"if False and Touch then WriteLn(1) else WriteLn(0)", "0\n"},
        {"if False or Touch then WriteLn(1)", "touched 1\n"},
        {"if True and Touch then WriteLn(1)", "touched 1\n"},
        // After an arithmetic operator the left side is a number: the right
        // side always runs. After a comparison it is a Boolean.
        {"WriteLn((2 - 2) or 5)", "5\n"},
        {"WriteLn(3 * 4 and 6)", "4\n"},
        {"if (False + False) or Touch then WriteLn(1)", "touched 1\n"},
        {"WriteLn((True + True) and Touch)", "touched -2\n"},
        {"if (2 - 1 = 0) and Touch then WriteLn(1) else WriteLn(0)", "0\n"},
        {"if not True and Touch then WriteLn(1) else WriteLn(0)", "0\n"},
    };
    // One host serves all the cases, so each expected text holds only if a run starts with empty
    // output.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(host.run(QStringLiteral("begin\n%1;\nend.\n").arg(QLatin1String(c.statement))),
                  QString::fromUtf8(c.out));
    }
}

// A static array or a joined string beyond the size limit is "Out of memory"
// before it is made.
TEST(HostileScripts, StaticArraysAndJoinedStringsBeyondTheLimitAreOutOfMemory)
{
    PascalHost host;
    host.scripter.SetMaxElements(1000);
    // Bounds 0..999 make exactly 1000 elements, which the limit still admits; 0..1000 below makes
    // 1001 and is refused.
    EXPECT_EQ(host.run(QStringLiteral("var a: array[0..999] of Integer;\nbegin\na[999] := 5;\nWriteLn(a[999]);\nend.\n")),
              QStringLiteral("5\n"));
    const QString error = errorText(
        [&] { host.run(QStringLiteral("var a: array[0..1000] of Integer;\nbegin\nWriteLn(1);\nend.\n")); });
    EXPECT_TRUE(error.contains(QStringLiteral("Out of memory"))) << error.toStdString();
    // strings joined beyond the limit
    QString out;
    const QString joined = errorText([&] {
        out = host.run(QStringLiteral("var s, i;\nbegin\ns := 'ab';\nfor i := 1 to 20 do\nbegin\ns := s + s;\n"
                                      "WriteLn(i);\nend;\nend.\n"));
    });
    EXPECT_TRUE(joined.contains(QStringLiteral("Out of memory"))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("Source position: 6,"))) << joined.toStdString();
    // The string has 2 characters at first and 512 after the eighth doubling; the ninth would make
    // 1024, over the limit of 1000. The output is read from the host because run threw before it
    // could assign out.
    EXPECT_EQ(host.output, QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n"));
}

// Arrays are shared until written: every holder keeps its own value.
TEST(HostileScripts, SharedArraysKeepValueSemantics)
{
    // Assigning an array into its own element must store the old value, not a cycle: after a :=
    // [[1], 2] and a[0][0] := a, the path a[0][0][0][0] reaches the old 1. The last case wraps 7
    // in 20,000 arrays and peels off 19,999, so b is [7] at the end and b[0] gives 7.
    const struct {
        const char* statements;
        const char* out;
    } cases[] = {
        {"a := [1, 2]; b := a; b[0] := 9; WriteLn(a[0]); WriteLn(b[0])", "1\n9\n"},
        {"a := [[1, 2], 3]; b := a; b[0][1] := 7; WriteLn(a[0][1]); WriteLn(b[0][1])", "2\n7\n"},
        {"a := [[1, 2], 3]; b := a; a[0][0] := 5; WriteLn(a[0][0]); WriteLn(b[0][0])", "5\n1\n"},
        {"a := [1, 2]; a[0] := a; WriteLn(a[0][0]); WriteLn(a[1])", "1\n2\n"},
        {"a := [[1], 2]; a[0][0] := a; WriteLn(a[0][0][0][0]); WriteLn(a[1])", "1\n2\n"},
        {"a := [1]; b := [a, a]; b[0][0] := 4; WriteLn(a[0]); WriteLn(b[1][0]); WriteLn(b[0][0])", "1\n1\n4\n"},
        {"a := 7; for i := 1 to 20000 do a := [a]; b := a; a := 0; for i := 1 to 19999 do b := b[0]; WriteLn(b[0])",
         "7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements);
        PascalHost host;
        host.capRecords();
        EXPECT_EQ(host.run(QStringLiteral("var a, b, i;\nbegin\n%1;\nend.\n").arg(QLatin1String(c.statements))),
                  QString::fromUtf8(c.out));
    }
}

// Name lookups of the compiler are hashed: many declarations compile fast.
TEST(HostileScripts, ManyDeclarationsCompile)
{
    QString globals = QStringLiteral("var v0");
    for (int i = 1; i < 100000; ++i)
        globals += QStringLiteral(", v%1").arg(i);
    QString routines;
    for (int i = 0; i < 20000; ++i)
        routines += QStringLiteral("procedure p%1;\nbegin\nend;\n").arg(i);
    PascalHost host;
    // The body uses the last of the 100,000 names, v0 to v99999, so the lookup must find a name
    // declared at the very end. An empty text means that it compiled.
    EXPECT_EQ(host.compileError(globals + QStringLiteral(";\nbegin\nv99999 := 1;\nend.\n")), QString());
    EXPECT_EQ(host.run(routines + QStringLiteral("var v;\nbegin\np19999;\nv := 2;\nWriteLn(v);\nend.\n")),
              QStringLiteral("2\n"));
}

// A recursion whose every level runs a try block nests native runs of the
// machine: on a thread with a small native stack it ends with the script's
// stack overflow before that stack runs out, and a shallow one still runs.
TEST(HostileScripts, DeepNativeNestingEndsBeforeTheThreadsStackRunsOut)
{
    // F adds 1 on the way back from each level, so F(n) prints n and a lost level would show. The
    // recursive call stands inside the try, which keeps one protected part open per level.
    const QString script = QStringLiteral(
        "function F(n);\nbegin\n  try\n    if n = 0 then Result := 0 else Result := F(n - 1) + 1;\n  finally\n  end;\n"
        "end;\nbegin\n  WriteLn(F(%1));\nend.\n");
    for (const size_t kb : {512, 1024, 2048}) {
        // Depth 20 must succeed on every stack size, while 1300 may either finish or end with the
        // script's overflow error.
        for (const int depth : {20, 1300}) {
            SCOPED_TRACE(QStringLiteral("%1 KB, depth %2").arg(kb).arg(depth).toStdString());
            struct Run {
                QString text, output, error;
            } run{script.arg(depth)};
            // A lambda without captures converts to the plain function pointer that pthread_create
            // takes, so the data travels through the void pointer.
            auto body = [](void* p) -> void* {
                auto* r = static_cast<Run*>(p);
                // The host is made and run on the new thread, so the machine's native calls use
                // the limited stack. errorText turns a script error into text here, since an
                // exception must not leave a thread's start routine.
                PascalHost host;
                r->error = errorText([&] { r->output = host.run(r->text); });
                return nullptr;
            };
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            pthread_attr_setstacksize(&attr, kb * 1024);
            pthread_t thread;
            ASSERT_EQ(pthread_create(&thread, &attr, body, &run), 0);
            // run lives in this loop's scope and is written by the thread, so the join must come
            // before its results are read and before it goes out of scope.
            pthread_join(thread, nullptr);
            pthread_attr_destroy(&attr);
            if (depth == 20)
                EXPECT_EQ(run.output, QStringLiteral("20\n"));
            else
                EXPECT_TRUE(run.output == QStringLiteral("1300\n") || run.error.contains(QStringLiteral("Script stack overflow")))
                    << run.output.toStdString() << run.error.toStdString();
        }
    }
}
