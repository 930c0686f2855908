#pragma once
// A scripter with the default libraries for Pascal snippets: run a script
// and get what it wrote with WriteLn or the values it handed to the host
// routine Emit(x) (as they are, type code included), evaluate an
// expression and get its value, or get the error a script raises.
#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/host/registry.h"
#include "engine/scripter.h"
#include "engine/values.h"

#include "common/qstring_print.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>


struct ScriptRunner {
    TatScripter scripter;
    QString output;
    QList<Variant> values;

    // With captureWriteLn, WriteLn(x) appends the text of x and a line feed
    // to output in place of the library's text-file WriteLn (as the script
    // runner does); without it the scripts see the library's WriteLn.
    explicit ScriptRunner(bool captureWriteLn = true)
    {
        scripter.DefineMethod(QStringLiteral("Emit"), 1, tkNone, nullptr, MachineMethod<&ScriptRunner::collect>(this));
        if (!captureWriteLn)
            return;
        TatClass* general = scripter.SystemLibrary();
        general->Methods()->Delete(general->Methods()->IndexOf(u"WriteLn"));
        scripter.DefineMethod(QStringLiteral("WriteLn"), 1, tkNone, nullptr,
                              MachineMethod<&ScriptRunner::writeLn>(this));
    }
    void writeLn(TatVirtualMachine& m) { output += VariantToString(m.GetInputArg(0)) + u'\n'; }
    void collect(TatVirtualMachine& m) { values.push_back(m.GetInputArg(0)); }

    void compile(const QString& text)
    {
        scripter.SetSourceCode(text.split(u'\n'));
        scripter.Compile();
    }
    // Runs the script's main block; what it wrote.
    QString run(const QString& text)
    {
        output.clear();
        values.clear();
        compile(text);
        scripter.Execute();
        return output;
    }
    // Runs the script's main block; the values it emitted.
    QList<Variant> emitted(const QString& text)
    {
        run(text);
        return values;
    }
    // The value of a Pascal expression, computed by a script function.
    Variant eval(const QString& expression, const QString& declarations = QString())
    {
        compile(declarations + QStringLiteral("\nfunction F: Variant;\nbegin\n  Result := ") + expression +
                QStringLiteral(";\nend;\nbegin\nend."));
        return scripter.ExecuteSubroutine(QStringLiteral("F"));
    }
    // The text form of an expression's value.
    QString text(const QString& expression) { return VariantToString(eval(expression)); }

    // What a failed run reports: the class of the error the script raised
    // (as LastExceptionClassName shows it), the error's own message (the
    // run-time error text without the machine's instruction details), the
    // position and the whole report around it.
    struct Failure {
        QString className;
        QString message;
        int row = 0;
        int col = 0;
        QString report;
    };
    template<class F>
    Failure failureOf(F&& f)
    {
        Failure r;
        try {
            f();
        } catch (const EatScripterRuntime& e) {
            r.className = scripter.LastExceptionClassName();
            r.report = e.OriginalMessage();
            r.message = r.report;
            if (const qsizetype at = r.message.indexOf(QStringLiteral(" when evaluating instruction")); at >= 0)
                r.message.truncate(at);
            r.row = e.Row();
            r.col = e.Col();
        } catch (const Exception& e) {
            r.className = QString::fromLatin1(e.className());
            r.message = e.message();
        }
        return r;
    }
    Failure failure(const QString& text)
    {
        return failureOf([&] { run(text); });
    }
    // The value with its type as the engine's display text shows it
    // ("Integer:5", "UnicodeString:ab", "Boolean:True", 5 for a 64-bit
    // integer), or the error as "EClassName: message".
    QString shown(const QString& expression)
    {
        QString text;
        const Failure f = failureOf([&] { text = VariantToDisplayText(eval(expression)); });
        return f.className.isEmpty() ? text : f.className + QStringLiteral(": ") + f.message;
    }
    // The compile error's message ("" when it compiles).
    QString compileError(const QString& text)
    {
        try {
            compile(text);
        } catch (const EatCompileError& e) {
            return e.message();
        }
        return QString();
    }
};
