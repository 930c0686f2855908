/*
 * Carries a script's late-bound member access to an automation object. The caller installed in the
 * machine packs the argument vector into a variant array, the name is resolved to an identifier,
 * and the identifier is invoked with the arguments in reverse order. A nonzero status from the
 * object and the checks made here both end in raiseStatus, which turns them into one Exception
 * text.
 */
#include "libraries/dispatch_library.h"
#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"

#include <array>

namespace {

constexpr int kMaxArgs = 64;

[[noreturn]] void raiseStatus(int32_t status, const TExcepInfo& info)
{
    throw Exception(QStringLiteral("Status code: %1\r\nSource: %2\r\nDescription: %3")
                        .arg(QString::number(status), info.Source, info.Description));
}

// The machine's side: every late-bound member access on an automation value.
class AutomationCaller : public IDispatchCaller {
public:
    Variant Invoke(VInterface* dispatch, const QString& name, int invokeFlags, std::vector<Variant>& args) override
    {
        // The cast also yields null for a null dispatch, so both cases report member not found.
        auto* target = dynamic_cast<IAutomationDispatch*>(dispatch);
        if (!target)
            raiseStatus(DISP_E_MEMBERNOTFOUND, TExcepInfo{});
        Variant result;
        const Variant array = args.empty() ? Variant() : Variant::arrayOf(args);
        DispatchInvokeByName(result, target, name, invokeFlags, int(args.size()), array);
        return result;
    }
};

} // namespace

Variant& DispatchInvokeByName(Variant& result, IAutomationDispatch* dispatch, const QString& name, int flags,
                              int argCount, const Variant& args)
{
    int32_t dispId = 0;
    // A name the object does not know invokes nothing.
    if (const int32_t status = dispatch->GetIDsOfNames(name, dispId); status != 0)
        raiseStatus(status, TExcepInfo{});
    return DispatchInvokeById(result, dispatch, dispId, flags, argCount, args);
}

Variant& DispatchInvokeById(Variant& result, IAutomationDispatch* dispatch, int32_t dispId, int flags, int argCount,
                            const Variant& args)
{
    // Checked before the loop, since argSlots has exactly kMaxArgs places.
    if (argCount < 0 || argCount > kMaxArgs)
        raiseStatus(DISP_E_BADPARAMCOUNT, TExcepInfo{});
    std::array<Variant, kMaxArgs> argSlots;
    const Variant& list = args.deref();
    const bool hasArgs = !list.isEmpty() && !list.isNull();
    const int low = hasArgs && list.isArray() ? list.lowBound(1) : 0;
    for (int k = 0; k < argCount; ++k) {
        // With three arguments and a low bound of 0, slots 0, 1 and 2 take elements 2, 1 and 0.
        const int32_t index = low + argCount - 1 - k;
        argSlots[size_t(k)] = hasArgs ? list.element(&index, 1).deref() : Variant();
    }
    static const int32_t propertyPut = DISPID_PROPERTYPUT;
    TDispParams params;
    params.Args = argSlots.data();
    params.ArgCount = argCount;
    if (flags == DISPATCH_PROPERTYPUT) {
        params.NamedArgs = &propertyPut;
        params.NamedArgCount = 1;
    }
    TExcepInfo info;
    const int32_t status = dispatch->Invoke(dispId, flags, params, result, info);
    if (status != 0)
        raiseStatus(status, info);
    return result;
}

void InstallDispatchCaller()
{
    // The machine is given the address of this object, so it must outlive the function.
    static AutomationCaller caller;
    SetDispatchCaller(&caller);
}
