#pragma once
// A scripter for Pascal scripts with a host routine WriteLn(x) that writes
// the display text of x and a line break into a buffer, the text of a
// compile error at its position, and a compact listing of compiled code for
// comparisons.
#include "engine_fixture.h"
#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "engine/host/scriptinfo.h"
#include "engine/values.h"

#include "common/qstring_print.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// The records a script's runs may execute before the test gives up on it:
// past the bound the run halts and the test fails, so a loop that never
// ends fails at once instead of running into the time-out. A run with the
// bound runs every record on its own (none as part of a fused expression);
// tests of the fused runs compare both ways themselves. Five million
// simple records take about a tenth of a second.
constexpr int64_t kRecordCap = 5'000'000;

inline void capRecords(TatVirtualMachine* machine, int64_t limit = kRecordCap)
{
    machine->SetCallExecHookEvent(true);
    machine->OnExecHook = [limit, records = int64_t(0)](TatVirtualMachine* m) mutable {
        if (++records <= limit)
            return;
        if (records == limit + 1)
            ADD_FAILURE() << "the script ran more than " << limit << " records: halted";
        m->Halt();
    };
}

struct PascalHost {
    TatScripter scripter;
    QString output;

    PascalHost()
    {
        scripter.DefineMethod(QStringLiteral("WriteLn"), 1, tkNone, nullptr,
                              MachineMethod<&PascalHost::writeLn>(this));
    }
    void writeLn(TatVirtualMachine& m) { output += VariantToString(m.GetInputArg(0)) + u'\n'; }

    TatScript* script() const { return scripter.CurrentScript(); }
    // Bounds the runs of the current script (see kRecordCap).
    void capRecords(int64_t limit = kRecordCap) { ::capRecords(script()->VirtualMachine(), limit); }
    void setSource(const QString& text) { scripter.SetSourceCode(StringsFromText(text)); }
    void compile(const QString& text)
    {
        setSource(text);
        scripter.Compile();
    }
    // Compiles and runs the main block; returns what WriteLn wrote.
    QString run(const QString& text)
    {
        output.clear();
        compile(text);
        scripter.Execute();
        return output;
    }
    // The message of the compile error the text gives ("" when none).
    QString compileError(const QString& text)
    {
        return errorText([&] { compile(text); });
    }
};

// A compile error's message as the scripter reports it at a row and column.
inline QString atSource(const QString& msg, int row, int col)
{
    return msg + QStringLiteral(".\r\nSource position: ") + QString::number(row) + u',' + QString::number(col);
}

// One record: the opcode's name and the operands it uses, those that are
// zero or empty left out: b= vByte, i= vInteger, i1= vInteger1, i2= and
// i3= vInteger2/3, v= the integer constant, d= the double constant,
// ref= the member reference (hex), s= String(), c= String2().
inline QString listRecord(const TSimplifiedCode& r)
{
    QString t = QString::fromLatin1(InstructionName(r.OpCode));
    auto add = [&](const char* key, const QString& value) { t += u' ' + QLatin1String(key) + u'=' + value; };
    if (r.vByte)
        add("b", QString::number(r.vByte));
    if (r.vSmallInt)
        add("sm", QString::number(r.vSmallInt));
    if (r.vInteger)
        add("i", QString::number(r.vInteger));
    if (r.vInteger1)
        add("i1", QString::number(r.vInteger1));
    switch (r.OpCode) {
    case inPushInteger: case inStoreVarInteger: case inStoreVarRefInteger:
        add("v", r.vByte ? QString::number(r.valueUInt64) : QString::number(r.valueInt64));
        break;
    case inPushDouble: case inStoreVarDouble: case inStoreVarRefDouble:
        add("d", QString::number(r.vDouble));
        break;
    case inCallProc: case inCallClassProc:
        add("ref", QString::number(uint32_t(r.vSave2), 16));
        break;
    case inStoreVarString: case inStoreVarRefString: case inStoreVarConst: case inStoreVarRefConst:
    case inCopyVar: case inCopyVarRef: case inVarTest: case inTryFinally: case inTryExcept:
    case inPushVarByRef: case inPushGlobalVarByRef:
        if (r.vInteger2)
            add("i2", QString::number(r.vInteger2));
        if (r.vInteger3)
            add("i3", QString::number(r.vInteger3));
        break;
    default:
        break;
    }
    if (!r.String().isEmpty())
        add("s", r.String());
    if (!r.String2().isEmpty())
        add("c", r.String2());
    return t;
}

inline QStringList listing(const TatScript* script)
{
    QStringList out;
    for (const TSimplifiedCode* r = script->FirstInstruction(); r; r = r->Next)
        out << listRecord(*r);
    return out;
}

// The records from the first one whose text starts with `from` up to, not
// including, the first one after it that starts with `to` (to the end when
// `to` is empty).
inline QStringList listingPart(const QStringList& all, const QString& from, const QString& to = QString())
{
    QStringList out;
    bool in = false;
    for (const QString& line : all) {
        if (!in && line.startsWith(from))
            in = true;
        else if (in && !to.isEmpty() && line.startsWith(to))
            break;
        if (in)
            out << line;
    }
    return out;
}
