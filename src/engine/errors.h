#pragma once
// The engine's error classes and the routines that raise them with their
// fixed message frames. Compile and run-time errors are reported through
// the scripter (TatCustomScripter::DoCompileError / DoRuntimeError), which
// lets the host rewrite them or turn them into a silent abort.
#include "platform/rtl/exceptions.h"
#include <QString>

class TatScript;

// A script does not compile; the message ends with the source position.
VORN_DECLARE_EXCEPTION(EatCompileError, Exception)
// Raised by host routines and by the library argument checks; message as given.
VORN_DECLARE_EXCEPTION(EatRuntimeError, Exception)
// The engine's state does not allow the request ("INTERNAL ERROR\r\n" + text).
VORN_DECLARE_EXCEPTION(EatInternalError, Exception)
// An invalid host registration ("Definition ERROR\r\n" + text).
VORN_DECLARE_EXCEPTION(EatDefinitionError, Exception)
// A script variable's value requested while it does not exist ("ScriptInfo ERROR\r\n" + text).
VORN_DECLARE_EXCEPTION(EatScriptInfoError, Exception)
// An operation refused while a script runs, or an unsupported host value.
VORN_DECLARE_EXCEPTION(EatScripterFatal, Exception)

// A run-time error of a script as reported to the host:
// "RUNTIME ERROR\r\n<message>\r\nPosition: <row>, <col>".
class EatScripterRuntime : public Exception {
public:
    EatScripterRuntime(TatScript* script, int row, int col, const QString& msg);

    int Row() const { return m_row; }
    int Col() const { return m_col; }
    const QString& OriginalMessage() const { return m_originalMessage; }
    TatScript* Script() const { return m_script; }

    const char* className() const override { return "EatScripterRuntime"; }
    bool inheritsFrom(const char* n) const override
    {
        return qstrcmp(n, "EatScripterRuntime") == 0 || Exception::inheritsFrom(n);
    }
    Exception* clone() const override { return new EatScripterRuntime(*this); }
    [[noreturn]] void raise() const override { throw *this; }

private:
    TatScript* m_script;
    int m_col;
    int m_row;
    QString m_originalMessage;
};

// "Object or Record required to access method: '<name>'" ("property" for
// a property access).
QString ObjectRequiredText(bool method, const QString& name);
// "Object is not of expected class '<className>'".
QString ExpectedClassText(const QString& className);

[[noreturn]] void RaiseScripterFatal(const QString& msg);
[[noreturn]] void RaiseScriptInfoError(const QString& msg);
[[noreturn]] void RaiseRuntimeError(const QString& msg);
[[noreturn]] void RaiseDefinitionError(const QString& msg);
[[noreturn]] void RaiseInternalError(const QString& msg);
[[noreturn]] void RaiseNoMachineClass();
[[noreturn]] void RaiseNoScriptFormClass();
