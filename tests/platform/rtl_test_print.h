#pragma once
// Test helpers of the run-time layer: readable QString values in failures
// and the message of an expected EConvertError.
#include "common/qstring_print.h"
#include "platform/rtl/exceptions.h"
#include <QString>
#include <ostream>


// The message of the EConvertError that f raises, or "<no error>".
template <typename F>
QString errorOf(F f)
{
    try {
        f();
    } catch (const EConvertError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
