/*
 * Turns source-line breaks into instruction breakpoints in the machines of a script and its
 * derived copies. A new line or newly ready code leads to Replant, which takes the old breakpoints
 * out and then offers each script to PlantIn. FBreakList holds plain pointers to breakpoints that
 * belong to the machines' collections, so the link between a break and a breakpoint must be
 * dropped before either of them goes away.
 */
#include "engine/debug/script_breaks.h"
#include "engine/debug/breakpoints.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

#include <algorithm>

TatScriptBreak::TatScriptBreak(TatScriptBreaks* collection) : FCollection(collection) {}

TatScriptBreak::~TatScriptBreak() { removeBreakPoints(); }

TatScript* TatScriptBreak::Script() const { return FCollection ? FCollection->Script() : nullptr; }

void TatScriptBreak::SetLine(int line)
{
    if (line == FLine)
        return;
    FLine = line;
    Replant();
}

void TatScriptBreak::removeBreakPoints()
{
    // The entry leaves the list before DetachBreak is called, so a ForgetBreakPoint call for the
    // same breakpoint finds nothing left to erase. Reading the front afresh each time keeps the
    // loop valid if the list changes meanwhile.
    while (!FBreakList.empty()) {
        TatScriptBreakPoint* bp = FBreakList.front();
        FBreakList.erase(FBreakList.begin());
        bp->Collection()->DetachBreak(bp, this);
    }
}

void TatScriptBreak::Replant()
{
    removeBreakPoints();
    TatScript* s = Script();
    if (!s)
        return;
    PlantIn(s);
    for (TatScript* copy : s->DerivedScripts())
        PlantIn(copy);
}

void TatScriptBreak::PlantIn(TatScript* s)
{
    // A script that fails this test is skipped without an error; the CodeReady call that follows
    // binding plants the break then.
    if (!s || !s->Compiled() || !s->SolvedAddressing() || !s->ExpandedDebugInfo())
        return;
    TatVirtualMachine* m = s->VirtualMachine();
    if (!m)
        return;
    pSimplifiedCode record = m->InstructionByLine(FLine);
    if (!record)
        return;
    TatScriptBreakPoint* bp = m->BreakPoints()->InsertForBreak(record, this);
    // The breakpoint is listed once even when PlantIn runs twice for a script, because
    // removeBreakPoints detaches once for each entry.
    if (bp && std::find(FBreakList.begin(), FBreakList.end(), bp) == FBreakList.end())
        FBreakList.push_back(bp);
}

void TatScriptBreak::ForgetBreakPoint(TatScriptBreakPoint* bp)
{
    FBreakList.erase(std::remove(FBreakList.begin(), FBreakList.end(), bp), FBreakList.end());
}

void TatScriptBreak::StoppedOnce()
{
    TatScript* s = Script();
    if (s && s->Scripter())
        s->Scripter()->SetPaused(true);
    // Delete frees this object, so it must stay the last statement: no member may be touched after
    // it.
    if (FCollection)
        FCollection->Delete(this);
}

TatScriptBreaks::~TatScriptBreaks()
{
    for (auto& b : FItems) {
        // ForgetOwner replaces DetachBreak here, and clearing the list leaves the break's own
        // destructor nothing to detach.
        for (TatScriptBreakPoint* bp : b->FBreakList)
            bp->Collection()->ForgetOwner(bp, b.get());
        b->FBreakList.clear();
    }
}

TatScriptBreak* TatScriptBreaks::Add()
{
    FItems.push_back(std::make_unique<TatScriptBreak>(this));
    return FItems.back().get();
}

TatScriptBreak* TatScriptBreaks::FindByLine(int line) const
{
    for (const auto& b : FItems)
        if (b->Line() == line)
            return b.get();
    return nullptr;
}

void TatScriptBreaks::ToggleBreak(int line)
{
    if (TatScriptBreak* b = FindByLine(line))
        Delete(b);
    else
        Add()->SetLine(line);
}

void TatScriptBreaks::Delete(TatScriptBreak* brk)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == brk; });
    if (it == FItems.end())
        return;
    // The break is moved out first, so its destructor runs when FItems no longer lists it.
    std::unique_ptr<TatScriptBreak> gone = std::move(*it);
    FItems.erase(it);
}

void TatScriptBreaks::DeleteAutoDestroy()
{
    std::vector<std::unique_ptr<TatScriptBreak>> gone;
    for (auto it = FItems.begin(); it != FItems.end();) {
        if ((*it)->AutoDestroy()) {
            gone.push_back(std::move(*it));
            it = FItems.erase(it);
        } else {
            ++it;
        }
    }
}

void TatScriptBreaks::ReplantAll()
{
    // The base's breaks go into this copy alone; CodeReady then handles the script's own breaks.
    if (TatScript* base = FScript->BaseScript())
        base->Breaks()->PlantIn(FScript);
    CodeReady();
}

void TatScriptBreaks::CodeReady()
{
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->Replant();
}

void TatScriptBreaks::PlantIn(TatScript* copy)
{
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->PlantIn(copy);
}

// The script's breaks are made on first use.
TatScriptBreaks* TatScript::Breaks() const
{
    if (!FBreaks)
        FBreaks = std::make_unique<TatScriptBreaks>(const_cast<TatScript*>(this));
    return static_cast<TatScriptBreaks*>(FBreaks.get());
}
