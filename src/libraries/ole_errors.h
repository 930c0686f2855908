#pragma once
// Delphi's automation errors. There is no automation server on this
// platform, so creating or getting an automation object by class name
// fails as it does on Windows for a class name that is not registered.
#include "platform/rtl/exceptions.h"

VORN_DECLARE_EXCEPTION(EOleError, Exception)

// An automation call failed with a system result code (HRESULT).
class EOleSysError : public EOleError {
public:
    EOleSysError(const QString& message, int32_t errorCode) : EOleError(message), m_errorCode(errorCode) {}
    int32_t errorCode() const { return m_errorCode; }
    const char* className() const override { return "EOleSysError"; }
    bool inheritsFrom(const char* n) const override
    {
        return qstrcmp(n, "EOleSysError") == 0 || EOleError::inheritsFrom(n);
    }
    Exception* clone() const override { return new EOleSysError(*this); }
    [[noreturn]] void raise() const override { throw *this; }

private:
    int32_t m_errorCode;
};

// CO_E_CLASSSTRING: the class name names no registered automation class.
constexpr int32_t CO_E_CLASSSTRING = int32_t(0x800401F3u);
