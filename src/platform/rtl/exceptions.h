#pragma once
// The exception hierarchy of the run-time layer: every error carries the
// Delphi class name scripts see (LastExceptionClassName), a message and a
// help context. EAbort is the silent abort.
#include <QString>
#include <QByteArray>
#include <cstdint>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const QString& message = QString(), int helpContext = 0)
        : m_message(message), m_helpContext(helpContext) {}
    ~Exception() override = default;

    const QString& message() const { return m_message; }
    void setMessage(const QString& m) { m_message = m; m_what.clear(); }
    int helpContext() const { return m_helpContext; }
    void setHelpContext(int h) { m_helpContext = h; }

    // The Delphi class name ("EConvertError", ...).
    virtual const char* className() const { return "Exception"; }
    // Ancestry test by Delphi class name (used by "on E: EClass do").
    virtual bool inheritsFrom(const char* name) const;
    virtual Exception* clone() const { return new Exception(*this); }
    [[noreturn]] virtual void raise() const { throw *this; }

    const char* what() const noexcept override;

private:
    QString m_message;
    int m_helpContext = 0;
    mutable QByteArray m_what;
};

// Declares an exception class with its Delphi name and ancestor.
#define VORN_DECLARE_EXCEPTION(Name, Base)                                   \
    class Name : public Base {                                               \
    public:                                                                  \
        using Base::Base;                                                    \
        const char* className() const override { return #Name; }            \
        bool inheritsFrom(const char* n) const override {                    \
            return qstrcmp(n, #Name) == 0 || Base::inheritsFrom(n);          \
        }                                                                    \
        Exception* clone() const override { return new Name(*this); }       \
        [[noreturn]] void raise() const override { throw *this; }           \
    };

VORN_DECLARE_EXCEPTION(EAbort, Exception)
VORN_DECLARE_EXCEPTION(EConvertError, Exception)
VORN_DECLARE_EXCEPTION(EArgumentException, Exception)
VORN_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
VORN_DECLARE_EXCEPTION(EListError, Exception)
VORN_DECLARE_EXCEPTION(EInvalidCast, Exception)
VORN_DECLARE_EXCEPTION(EInvalidPointer, Exception)
VORN_DECLARE_EXCEPTION(EInvalidOperation, Exception)
VORN_DECLARE_EXCEPTION(EOutOfMemory, Exception)
VORN_DECLARE_EXCEPTION(EStackOverflow, Exception)
VORN_DECLARE_EXCEPTION(EAccessViolation, Exception)
VORN_DECLARE_EXCEPTION(ENotSupportedException, Exception)
VORN_DECLARE_EXCEPTION(EOSError, Exception)

VORN_DECLARE_EXCEPTION(EVariantError, Exception)
VORN_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
VORN_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError)
VORN_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError)
VORN_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError)
VORN_DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError)
VORN_DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError)

VORN_DECLARE_EXCEPTION(EExternal, Exception)
VORN_DECLARE_EXCEPTION(EMathError, EExternal)
VORN_DECLARE_EXCEPTION(EInvalidOp, EMathError)
VORN_DECLARE_EXCEPTION(EZeroDivide, EMathError)
VORN_DECLARE_EXCEPTION(EOverflow, EMathError)
VORN_DECLARE_EXCEPTION(EUnderflow, EMathError)
VORN_DECLARE_EXCEPTION(EIntError, EExternal)
VORN_DECLARE_EXCEPTION(EDivByZero, EIntError)
VORN_DECLARE_EXCEPTION(ERangeError, EIntError)
VORN_DECLARE_EXCEPTION(EIntOverflow, EIntError)

// I/O errors carry Delphi's I/O error number.
class EInOutError : public Exception {
public:
    EInOutError(const QString& message, int errorCode)
        : Exception(message), m_errorCode(errorCode) {}
    int errorCode() const { return m_errorCode; }
    const char* className() const override { return "EInOutError"; }
    bool inheritsFrom(const char* n) const override {
        return qstrcmp(n, "EInOutError") == 0 || Exception::inheritsFrom(n);
    }
    Exception* clone() const override { return new EInOutError(*this); }
    [[noreturn]] void raise() const override { throw *this; }
private:
    int m_errorCode;
};

// Automation errors; EOleSysError carries the system result code (HRESULT)
// of the failed call.
VORN_DECLARE_EXCEPTION(EOleError, Exception)
class EOleSysError : public EOleError {
public:
    EOleSysError(const QString& message, int32_t errorCode)
        : EOleError(message), m_errorCode(errorCode) {}
    int32_t errorCode() const { return m_errorCode; }
    const char* className() const override { return "EOleSysError"; }
    bool inheritsFrom(const char* n) const override {
        return qstrcmp(n, "EOleSysError") == 0 || EOleError::inheritsFrom(n);
    }
    Exception* clone() const override { return new EOleSysError(*this); }
    [[noreturn]] void raise() const override { throw *this; }
private:
    int32_t m_errorCode;
};

// Standard texts of the run-time library errors.
namespace rtl {
[[noreturn]] void raiseDivByZero();       // EDivByZero "Division by zero"
[[noreturn]] void raiseZeroDivide();      // EZeroDivide "Floating point division by zero"
[[noreturn]] void raiseInvalidOp();       // EInvalidOp "Invalid floating point operation"
[[noreturn]] void raiseOverflow();        // EOverflow "Floating point overflow"
[[noreturn]] void raiseIntOverflow();     // EIntOverflow "Integer overflow"
[[noreturn]] void raiseRangeError();      // ERangeError "Range check error"
}
