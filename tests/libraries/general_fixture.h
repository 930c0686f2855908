#pragma once
// A scripter with the default libraries for Pascal snippets: run a script
// and get what it wrote with WriteLn, evaluate an expression and get its
// value, or get the error a script raises.
#include "engine/errors.h"
#include "engine/machine.h"
#include "engine/registry.h"
#include "engine/scripter.h"
#include "engine/values.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct GeneralScript {
    TatScripter scripter;
    QString output;

    // With captureWriteLn, WriteLn(x) appends the text of x and a line feed
    // to output in place of the library's text-file WriteLn (as the script
    // runner does); without it the scripts see the library's WriteLn.
    explicit GeneralScript(bool captureWriteLn = true)
    {
        if (!captureWriteLn)
            return;
        TatClass* general = scripter.SystemLibrary();
        general->Methods()->Delete(general->Methods()->IndexOf(u"WriteLn"));
        scripter.DefineMethod(QStringLiteral("WriteLn"), 1, tkNone, nullptr,
                              MachineMethod<&GeneralScript::writeLn>(this));
    }
    void writeLn(TatVirtualMachine& m) { output += VariantToString(m.GetInputArg(0)) + u'\n'; }

    void compile(const QString& text)
    {
        scripter.SetSourceCode(text.split(u'\n'));
        scripter.Compile();
    }
    // Runs the script's main block; what it wrote.
    QString run(const QString& text)
    {
        output.clear();
        compile(text);
        scripter.Execute();
        return output;
    }
    // The value of a Pascal expression, computed by a script function.
    Variant eval(const QString& expression, const QString& declarations = QString())
    {
        compile(declarations + QStringLiteral("\nfunction F: Variant;\nbegin\n  Result := ") + expression +
                QStringLiteral(";\nend;\nbegin\nend."));
        return scripter.ExecuteSubroutine(QStringLiteral("F"));
    }
    // What a failed run reports: the class of the error the script raised
    // (as LastExceptionClassName shows it), the error's own message (the
    // run-time error text without the machine's instruction details) and
    // the position.
    struct Failure {
        QString className;
        QString message;
        int row = 0;
        int col = 0;
    };
    template<class F>
    Failure failureOf(F&& f)
    {
        Failure r;
        try {
            f();
        } catch (const EatScripterRuntime& e) {
            r.className = scripter.LastExceptionClassName();
            r.message = e.OriginalMessage();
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
};
