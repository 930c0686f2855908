#pragma once
// The script library "Math": 83 numeric routines and 22 constants on the
// library's own class entry, reachable from every script unqualified or
// through the name Math.
#include "engine/host/library.h"

class TatMathLibrary : public TatScripterLibrary {
    VORN_CLASS(TatMathLibrary)
    VORN_LIBRARY_NAME("Math")
public:
    using TatScripterLibrary::TatScripterLibrary;
    void Init() override;
};
