#pragma once
// The limit on the size of one string or array that a script makes.
#include <cstdint>

class TatVirtualMachine;

// The most elements one string or array may hold in scripts of the machine.
int64_t MaxElements(const TatVirtualMachine& m);
// Raises EOutOfMemory "Out of memory" when elements exceed MaxElements; called
// before the string or array is allocated.
void CheckAllocation(const TatVirtualMachine& m, int64_t elements);
