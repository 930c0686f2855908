#pragma once
// A part of a script that a floor above the compiler adds (its source-line
// breaks, its refactoring). The script owns it and tells it when the code
// is ready again and when a derived copy links to the script.
class TatScript;

class TatScriptPart {
public:
    virtual ~TatScriptPart() = default;
    // The script's code was compiled and bound, or its positions expanded.
    virtual void CodeReady() {}
    // A derived copy of the script was linked to it.
    virtual void CopyLinked(TatScript* copy) {}
};
