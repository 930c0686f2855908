#pragma once
// A scripter with the default libraries that compiles and runs Pascal
// snippets; the host routine Emit(x) collects the values a script hands it
// (as they are, type code included).
#include "engine/errors.h"
#include "engine/machine.h"
#include "engine/script.h"
#include "engine/scripter.h"
#include "engine/values.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

struct ScriptRunner {
    TatScripter scripter;
    QList<Variant> values;

    ScriptRunner()
    {
        scripter.DefineMethod(QStringLiteral("Emit"), 1, tkNone, nullptr, MachineMethod<&ScriptRunner::collect>(this));
    }
    void collect(TatVirtualMachine& m) { values.push_back(m.GetInputArg(0)); }

    // Compiles and runs the script; the values it emitted.
    QList<Variant> run(const QString& text)
    {
        values.clear();
        scripter.SetSourceCode(text.split(u'\n'));
        scripter.Compile();
        scripter.Execute();
        return values;
    }
    // The value of one expression.
    Variant eval(const QString& expression)
    {
        const QList<Variant> out = run(QStringLiteral("Emit(%1);").arg(expression));
        return out.isEmpty() ? Variant() : out.first();
    }
    // The text form of an expression's value.
    QString text(const QString& expression) { return VariantToString(eval(expression)); }

    // The run-time error a script stops with: the message and class of the
    // error the routine raised, and the report around it ("" when the
    // script runs through).
    struct Failure {
        QString message;
        QString className;
        QString report;
    };
    Failure failure(const QString& text)
    {
        try {
            run(text);
        } catch (const EatScripterRuntime& e) {
            const TatVirtualMachine* machine = scripter.CurrentScript()->VirtualMachine();
            if (!machine)
                return {e.OriginalMessage(), QString(), e.OriginalMessage()};
            return {machine->LastExceptionMessage(), machine->LastExceptionClassName(), e.OriginalMessage()};
        }
        return {};
    }
    // The compile error's message ("" when it compiles).
    QString compileError(const QString& text)
    {
        try {
            scripter.SetSourceCode(text.split(u'\n'));
            scripter.Compile();
        } catch (const EatCompileError& e) {
            return e.message();
        }
        return QString();
    }
};
