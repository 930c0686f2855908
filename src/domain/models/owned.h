#pragma once
// Ownership helpers of the JSON models: every model owns the objects and
// arrays of objects it holds.
#include <vector>

namespace models {

template<class T>
void freeAll(std::vector<T*>& items)
{
    for (T* p : items)
        delete p;
    items.clear();
}

} // namespace models
