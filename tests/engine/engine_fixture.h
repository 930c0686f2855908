#pragma once
// A scripter whose current script is built with the assembler.
#include "engine/vm/assembler.h"
#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "engine/host/scriptinfo.h"

#include <QString>
#include <gtest/gtest.h>

struct AsmProgram {
    TatCustomScripter scripter;
    TatScript* script = nullptr;

    AsmProgram() : script(scripter.CurrentScript()) {}
    explicit AsmProgram(const QString& text) : AsmProgram() { build(text); }

    void build(const QString& text)
    {
        TatAssembler a(*script);
        a.Assemble(text);
        a.Finish();
    }
    TatVirtualMachine* machine() const { return script->VirtualMachine(); }
    Variant run(const QString& label = QString(), const Variant& input = Variant::null())
    {
        return machine()->ExecuteSubroutine(label, input);
    }
};

// A program whose function F (with the arguments and locals named, "a,b")
// runs body, which starts on line 4; the main block does nothing.
inline QString functionProgram(const QString& body, const QString& args = QString(), const QString& locals = QString())
{
    return QStringLiteral(".globals\n jump main\n.routine F function args=%1 locals=%2\n%3\n ret\nmain:\n"
                          ".routine ___MAIN___\n ret\n")
        .arg(args, locals, body);
}

// The message of the exception a callable raises ("" when none), and its class.
template<class F>
QString errorText(F&& f, QString* className = nullptr)
{
    try {
        f();
    } catch (const Exception& e) {
        if (className)
            *className = QString::fromLatin1(e.className());
        return e.message();
    }
    return QString();
}
