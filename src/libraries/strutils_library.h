#pragma once
// The script library "StrUtils": 30 string routines, the read-only property
// WordDelimiters and the search-option constants on the library's own class
// entry. Registered after "Math", so its IfThen is the one an unqualified
// call reaches.
#include "engine/host/library.h"

class TatStrUtilsLibrary : public TatScripterLibrary {
    VORN_CLASS(TatStrUtilsLibrary)
    VORN_LIBRARY_NAME("StrUtils")
public:
    using TatScripterLibrary::TatScripterLibrary;
    void Init() override;
};
