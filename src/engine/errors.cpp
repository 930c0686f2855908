/*
 * Builds the engine's error texts and throws its exception types. Definition, script info and
 * internal errors get a heading line before the message, while fatal and runtime errors pass it on
 * unchanged.
 */
#include "engine/errors.h"

// Message "Bad" at row 3, column 7 gives the lines "RUNTIME ERROR", "Bad" and "Position: 3, 7";
// the bare message is kept apart. All three values are filled in by one arg call, so a "%2" inside
// the message is not replaced.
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
    // Raised through RaiseInternalError, so callers catch EatInternalError and the text gains its
    // heading.
    RaiseInternalError(QStringLiteral(
        "Virtual Machine class not specified. Please add unit \"ScripterInit\" to the uses clause of your application"));
}

void RaiseNoScriptFormClass()
{
    RaiseInternalError(QStringLiteral(
        "DefaultScriptFormClass class not specified. Please add unit \"ScripterInit\" to the uses clause of your application"));
}
