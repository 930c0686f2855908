#pragma once
// Source-line breaks: breakpoints a script keeps by line. Each break plants
// an instruction breakpoint on the first record of its line every time the
// script's code is ready (compiled, bound, positions expanded), so it
// survives recompiles. A break marked AutoDestroy stops once and goes away
// (run to line).
#include <memory>
#include <vector>

class TatScript;
class TatScriptBreaks;
class TatScriptBreakPoint;

class TatScriptBreak {
public:
    explicit TatScriptBreak(TatScriptBreaks* collection);
    // Removes the breakpoints it planted.
    ~TatScriptBreak();
    TatScriptBreak(const TatScriptBreak&) = delete;
    TatScriptBreak& operator=(const TatScriptBreak&) = delete;

    TatScriptBreaks* Collection() const { return FCollection; }
    TatScript* Script() const;
    int Line() const { return FLine; }
    // A new line re-plants the break; the same line does nothing.
    void SetLine(int line);
    bool AutoDestroy() const { return FAutoDestroy; }
    void SetAutoDestroy(bool v) { FAutoDestroy = v; }
    const std::vector<TatScriptBreakPoint*>& BreakList() const { return FBreakList; }

    // Removes the planted breakpoints and plants again.
    void Replant();
    // Called by a breakpoint that goes away.
    void ForgetBreakPoint(TatScriptBreakPoint* bp);
    // An AutoDestroy break stopped: the scripter pauses, the break is freed.
    void StoppedOnce();

private:
    friend class TatScriptBreaks;
    void removeBreakPoints();

    TatScriptBreaks* FCollection;
    int FLine = -1;
    std::vector<TatScriptBreakPoint*> FBreakList;
    bool FAutoDestroy = false;
};

// The breaks of a script (its Breaks).
class TatScriptBreaks {
public:
    explicit TatScriptBreaks(TatScript* script) : FScript(script) {}
    // The script and its machines go with it: nothing is restored.
    ~TatScriptBreaks();
    TatScriptBreaks(const TatScriptBreaks&) = delete;
    TatScriptBreaks& operator=(const TatScriptBreaks&) = delete;

    TatScript* Script() const { return FScript; }
    TatScriptBreak* Add();
    int Count() const { return int(FItems.size()); }
    TatScriptBreak* Items(int i) const { return FItems.at(size_t(i)).get(); }
    // The first break of the line; nullptr when none.
    TatScriptBreak* FindByLine(int line) const;
    // Frees the break of the line, or adds one for it.
    void ToggleBreak(int line);
    // Frees one break (removing its breakpoints).
    void Delete(TatScriptBreak* brk);
    // Re-plants every break (after the code was compiled and bound).
    void ReplantAll();

private:
    TatScript* FScript;
    std::vector<std::unique_ptr<TatScriptBreak>> FItems;
};
