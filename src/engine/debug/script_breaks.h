#pragma once
// Source-line breaks: breakpoints a script keeps by line. Each break plants
// an instruction breakpoint on the first record of its line every time the
// script's code is ready (compiled, bound, positions expanded), so it
// survives recompiles. It plants in the script's own machine and in those
// of the script's derived copies (the run scripts of the objects and forms
// of a class or form script), so a break in a class script stops every
// object of the class. A break marked AutoDestroy stops once and goes away
// (run to line).
#include "engine/compiler/script_part.h"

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

    // Removes the planted breakpoints and plants again, in the script and
    // in each of its derived copies.
    void Replant();
    // Plants in one script (the break's own or a copy of it) when that
    // script's code is ready; nothing when it is planted there already.
    void PlantIn(TatScript* script);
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
class TatScriptBreaks : public TatScriptPart {
public:
    explicit TatScriptBreaks(TatScript* script) : FScript(script) {}
    // The script and its machines go with it: nothing is restored.
    ~TatScriptBreaks() override;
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
    // Frees the AutoDestroy breaks that have not stopped (a run to a line
    // that the run never reached).
    void DeleteAutoDestroy();
    // Re-plants every break (after the code was compiled and bound); in a
    // derived copy the breaks of the script it was copied from are planted
    // in it first.
    void ReplantAll();
    // Plants every break in a derived copy of the script (linked to it, or
    // its code just bound).
    void PlantIn(TatScript* copy);
    // The script's part: its own breaks re-planted; all of them planted in
    // a copy linked to it.
    void CodeReady() override;
    void CopyLinked(TatScript* copy) override { PlantIn(copy); }

private:
    TatScript* FScript;
    std::vector<std::unique_ptr<TatScriptBreak>> FItems;
};
