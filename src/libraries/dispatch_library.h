#pragma once
// Late-bound automation calls: a script reads, calls or assigns a member of
// a value holding an automation object, and the machine hands the member's
// name, the kind of access and the argument values to DispatchInvokeByName.
// An automation object offers the dispatch interface below (name lookup
// and invocation by identifier); this platform has no automation server,
// so only objects made in-process (tests, hosts) implement it.
#include "platform/variant/variant.h"

#include <QString>
#include <cstdint>

// Automation invoke flags and the named argument of a property put.
enum : int { DISPATCH_METHOD = 1, DISPATCH_PROPERTYGET = 2, DISPATCH_PROPERTYPUT = 4 };
constexpr int32_t DISPID_PROPERTYPUT = -3;
// Status codes (HRESULT) used by the call layer and the objects.
constexpr int32_t DISP_E_MEMBERNOTFOUND = int32_t(0x80020003);
constexpr int32_t DISP_E_UNKNOWNNAME = int32_t(0x80020006);
constexpr int32_t DISP_E_BADPARAMCOUNT = int32_t(0x8002000E);

// The parameters of one invocation: the argument slots (last argument
// first) and the identifiers of the named arguments.
struct TDispParams {
    Variant* Args = nullptr;
    int32_t ArgCount = 0;
    const int32_t* NamedArgs = nullptr;
    int32_t NamedArgCount = 0;
};

// What an object reports about a failed invocation.
struct TExcepInfo {
    QString Source;
    QString Description;
};

class IAutomationDispatch : public VInterface {
public:
    bool isDispatch() const override { return true; }
    // Status 0 and the member's identifier, or a failure status.
    virtual int32_t GetIDsOfNames(const QString& name, int32_t& dispId) = 0;
    // Status 0 with the member's value in result, or a failure status with
    // what the object tells about it in excepInfo.
    virtual int32_t Invoke(int32_t dispId, int flags, const TDispParams& params, Variant& result,
                           TExcepInfo& excepInfo) = 0;
};

// Looks the name up on the object and invokes it (DispatchInvokeById).
Variant& DispatchInvokeByName(Variant& result, IAutomationDispatch* dispatch, const QString& name, int flags,
                              int argCount, const Variant& args);
// Invokes the member: args is a one-dimensional array of argument values
// (or empty), passed last first; a property put (flags 4) names its value
// as DISPID_PROPERTYPUT. Any status but 0 raises Exception "Status code:
// %s\r\nSource: %s\r\nDescription: %s". At most 64 arguments.
Variant& DispatchInvokeById(Variant& result, IAutomationDispatch* dispatch, int32_t dispId, int flags, int argCount,
                            const Variant& args);

// Installs the machine's late-bound automation calls (once, by the
// default-library registration).
void InstallDispatchCaller();
