// Times the scripts that used to break the engine or hit a speed cliff:
// long flat constructs, many declarations, a deep nesting of arrays. Each
// is generated, compiled and run once; the time and the outcome are printed.
//   hostile_bench
#include "engine/compiler/parser.h"
#include "engine/errors.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

// Collects what a script prints, without separators or line ends; each script here calls WriteLn
// at most once.
struct Host {
    QString output;
    void writeLn(TatVirtualMachine& m) { output += VariantToString(m.GetInputArg(0)); }
};

QString repeated(const QString& s, int n)
{
    QString t;
    // Reserves the full length first, so that appending hundreds of thousands of pieces does not
    // reallocate again and again.
    t.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        t += s;
    return t;
}

} // namespace

int main()
{
    struct Shape {
        const char* name;
        std::function<QString()> script;
        // When false the script is only compiled, and its outcome reads "compiled" instead of its
        // output.
        bool run;
    };
    const Shape shapes[] = {
        {"20,000 else-ifs", [] {
             // x matches only the last branch, so the run has to test all 20,000 conditions, the
             // first if included. The semicolon comes after the whole chain, as one before an else
             // would end the statement.
             QString t = QStringLiteral("var x, y;\nbegin\nx := 19999;\nif x = 0 then y := 0\n");
             for (int i = 1; i < 20000; ++i)
                 t += QStringLiteral("else if x = %1 then y := %1\n").arg(i);
             return t + QStringLiteral(";\nWriteLn(y);\nend.\n");
         }, true},
        {"case of 100,000 branches", [] {
             // The labels run from 0 to 99999 and x selects the last one.
             QString t = QStringLiteral("var x, y;\nbegin\nx := 99999;\ncase x of\n");
             for (int i = 0; i < 100000; ++i)
                 t += QStringLiteral("%1: y := %1;\n").arg(i);
             return t + QStringLiteral("end;\nWriteLn(y);\nend.\n");
         }, true},
        {"300,000 statements", [] {
             return QStringLiteral("var x: Integer;\nbegin\nx := 0;\n") + repeated(QStringLiteral("x := x + 1;\n"), 300000)
                    + QStringLiteral("WriteLn(x);\nend.\n");
         }, true},
        {"sum of 300,000 terms", [] {
             return QStringLiteral("var x;\nbegin\nx := 0") + repeated(QStringLiteral(" + 1"), 300000)
                    + QStringLiteral(";\nWriteLn(x);\nend.\n");
         }, true},
        {"100,000 nested parentheses (refused)", [] {
             return QStringLiteral("begin\nWriteLn(") + repeated(QStringLiteral("("), 100000) + u'1'
                    + repeated(QStringLiteral(")"), 100000) + QStringLiteral(");\nend.\n");
         }, true},
        {"100,000 globals (compile only)", [] {
             // v0 stands in the opening text, so the loop starts at 1 and ends with v99999, the
             // variable the body assigns.
             QString t = QStringLiteral("var v0");
             for (int i = 1; i < 100000; ++i)
                 t += QStringLiteral(", v%1").arg(i);
             return t + QStringLiteral(";\nbegin\nv99999 := 1;\nend.\n");
         }, false},
        {"a := [a] 20,000 times", [] {
             // Each pass wraps the previous value in a new array, giving 20,000 levels. Setting a
             // to 0 afterwards replaces the nest while the script is still being timed.
             return QStringLiteral("var a, i;\nbegin\na := 0;\nfor i := 1 to 20000 do a := [a];\na := 0;\nWriteLn(i);\nend.\n");
         }, true},
    };
    for (const Shape& shape : shapes) {
        // Declared before the scripter, so it is destroyed after it: the WriteLn method registered
        // below holds its address.
        Host host;
        TatScripter scripter;
        scripter.DefineMethod(QStringLiteral("WriteLn"), 1, tkNone, nullptr, MachineMethod<&Host::writeLn>(&host));
        // The text is built before the timer starts, so generating it does not count.
        const QString text = shape.script();
        QElapsedTimer timer;
        timer.start();
        QString outcome;
        // A script the engine refuses throws an Exception; its message becomes the outcome and the
        // remaining shapes still run.
        try {
            scripter.SetSourceCode(StringsFromText(text));
            scripter.Compile();
            if (shape.run)
                scripter.Execute();
            outcome = shape.run ? host.output : QStringLiteral("compiled");
        } catch (const Exception& e) {
            // Keeps the first line of the message, so that each shape stays on one row of the
            // table.
            outcome = e.message().section(u'\n', 0, 0).trimmed();
        }
        // The clock is read here, before the scripter is destroyed, so its teardown is not
        // counted. For a refused script the figure is the time until the refusal.
        std::printf("%-40s %8.3f s  %s\n", shape.name, double(timer.nsecsElapsed()) / 1e9, qPrintable(outcome));
    }
    return 0;
}
