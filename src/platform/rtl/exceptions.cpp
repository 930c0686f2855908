/*
 * Holds the end point of the class-name ancestry test, the UTF-8 text behind what(), and helpers
 * that throw standard errors with fixed messages.
 */
#include "platform/rtl/exceptions.h"

bool Exception::inheritsFrom(const char* name) const
{
    return qstrcmp(name, "Exception") == 0 || qstrcmp(name, "TObject") == 0;
}

const char* Exception::what() const noexcept
{
    // Kept in the object so the returned pointer outlives this call; setMessage clears it.
    if (m_what.isEmpty())
        m_what = m_message.toUtf8();
    return m_what.constData();
}

namespace rtl {
void raiseDivByZero() { throw EDivByZero(QStringLiteral("Division by zero")); }
void raiseZeroDivide() { throw EZeroDivide(QStringLiteral("Floating point division by zero")); }
void raiseInvalidOp() { throw EInvalidOp(QStringLiteral("Invalid floating point operation")); }
void raiseOverflow() { throw EOverflow(QStringLiteral("Floating point overflow")); }
void raiseIntOverflow() { throw EIntOverflow(QStringLiteral("Integer overflow")); }
void raiseRangeError() { throw ERangeError(QStringLiteral("Range check error")); }
}
