#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "engine/host/scriptinfo.h"

EatScripterRuntime::EatScripterRuntime(TatScript* script, int row, int col, const QString& msg)
    : Exception(QStringLiteral("RUNTIME ERROR\r\n%1\r\nPosition: %2, %3").arg(msg, QString::number(row), QString::number(col))),
      m_script(script), m_col(col), m_row(row), m_originalMessage(msg)
{
}

QString ObjectRequiredText(bool method, const QString& name)
{
    return method ? QStringLiteral("Object or Record required to access method: '%1'").arg(name)
                  : QStringLiteral("Object or Record required to access property: '%1'").arg(name);
}

QString ExpectedClassText(const QString& className)
{
    return QStringLiteral("Object is not of expected class '%1'").arg(className);
}

void RaiseScripterFatal(const QString& msg) { throw EatScripterFatal(msg); }
void RaiseScriptInfoError(const QString& msg) { throw EatScriptInfoError(QStringLiteral("ScriptInfo ERROR\r\n") + msg); }
void RaiseRuntimeError(const QString& msg) { throw EatRuntimeError(msg); }
void RaiseDefinitionError(const QString& msg) { throw EatDefinitionError(QStringLiteral("Definition ERROR\r\n") + msg); }
void RaiseInternalError(const QString& msg) { throw EatInternalError(QStringLiteral("INTERNAL ERROR\r\n") + msg); }

void RaiseNoMachineClass()
{
    RaiseInternalError(QStringLiteral(
        "Virtual Machine class not specified. Please add unit \"ScripterInit\" to the uses clause of your application"));
}

void RaiseNoScriptFormClass()
{
    RaiseInternalError(QStringLiteral(
        "DefaultScriptFormClass class not specified. Please add unit \"ScripterInit\" to the uses clause of your application"));
}

// ---------------------------------------------------------------------------
// Error reporting of the scripter

void TatCustomScripter::DoCompileError(QString msg, int row, int col, TatScript* script)
{
    bool showException = true;
    if (script && !script->UnitName().isEmpty())
        msg = QStringLiteral("Unit ") + script->UnitName() + QStringLiteral(": ") + msg;
    if (!script || !script->IsDebugScript())
        CompileErrorEvent(msg, row, col, showException);
    if (!showException)
        throw EAbort();
    throw EatCompileError(msg + QStringLiteral(".\r\nSource position: ") + QString::number(row) + u','
                          + QString::number(col));
}

void TatCustomScripter::DoRuntimeError(QString msg, TatScript* script)
{
    int row = 0, col = 0;
    if (script) {
        TatVirtualMachine* machine = script->VirtualMachine();
        if (machine && machine->CurrentInstruction())
            script->GetInstructionRowCol(machine->CurrentInstruction(), row, col);
    }
    bool showException = true;
    QString name;
    if (script) {
        name = script->UnitName();
        if (name.isEmpty())
            name = script->ScriptInfo()->UnitName();
    }
    if (!name.isEmpty())
        msg = QStringLiteral("File library ") + name + QStringLiteral(": ") + msg;
    if ((!script || !script->IsDebugScript()) && OnRuntimeError)
        OnRuntimeError(this, msg, row, col, showException);
    if (!showException)
        throw EAbort();
    throw EatScripterRuntime(script, row, col, msg);
}
