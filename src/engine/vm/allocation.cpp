/*
 * Caps the size of one string or array at the limit of the machine's services, or at 268,435,456
 * elements without services.
 */
#include "engine/vm/allocation.h"

#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"

int64_t MaxElements(const TatVirtualMachine& m)
{
    if (const IMachineServices* scripter = m.Services())
        return scripter->MaxElements();
    return int64_t(256) * 1024 * 1024;
}

void CheckAllocation(const TatVirtualMachine& m, int64_t elements)
{
    if (elements > MaxElements(m))
        throw EOutOfMemory(QStringLiteral("Out of memory"));
}
