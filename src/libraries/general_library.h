#pragma once
// The library "General": the scripts' basic vocabulary of string, number
// and date routines, arithmetic, values and arrays, dialogs, the current
// folder, text files, access to the running machine and scripter, the
// properties that describe the last exception, and TObject's Create and
// Free. A default library: every scripter creates it, so its routines need
// no uses clause.
#include "engine/host/library.h"

class TatSystemLibrary : public TatScripterLibrary {
    VORN_CLASS(TatSystemLibrary)
    VORN_LIBRARY_NAME("General")
public:
    explicit TatSystemLibrary(TatCustomScripter* scripter) : TatScripterLibrary(scripter) {}
    void Init() override;
};

// The system beep behind the script routine Beep. The libraries link no
// user-interface toolkit: a host with one installs its beep here (nullptr
// restores the default, which writes the bell character to standard error).
using TSystemBeep = void (*)();
void SetSystemBeep(TSystemBeep beep);
