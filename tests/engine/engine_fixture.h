#pragma once
// A scripter whose current script is built with the assembler.
#include "engine/assembler.h"
#include "engine/errors.h"
#include "engine/machine.h"
#include "engine/script.h"
#include "engine/scripter.h"
#include "engine/scriptinfo.h"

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
