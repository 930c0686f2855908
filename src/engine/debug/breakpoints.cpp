#include "engine/debug/breakpoints.h"
#include "engine/debug/machine_debug.h"
#include "engine/debug/script_breaks.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"
#include "engine/vm/machine_internal.h"

#include <algorithm>
#include <stdexcept>

namespace {

int lineOf(const TSimplifiedCode* r) { return int(uint32_t(r->DebugInfo()) & 0xFFFFF); }

bool fusable(TInstruction op)
{
    switch (op) {
    case inPushVar: case inPushGlobalVar: case inPushInteger: case inPushDouble: case inPushString:
    case inOperAdd: case inOperSub: case inOperMul: case inOperSlash:
    case inOperNE: case inOperGE: case inOperLE: case inOperEqual: case inOperGreater: case inOperLess:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// One breakpoint

TatScriptBreakPoint::TatScriptBreakPoint(TatScriptBreakPoints* owner) : FOwner(owner) {}

TatScriptBreakPoint::~TatScriptBreakPoint()
{
    restore();
    const std::vector<TatScriptBreak*> breaks = std::move(FNotifyBreaks);
    for (TatScriptBreak* b : breaks)
        b->ForgetBreakPoint(this);
    if (FOriginalInst)
        FOwner->retire(std::move(FOriginalInst));
}

TatVirtualMachine* TatScriptBreakPoint::Machine() const { return FOwner->Machine(); }

void TatScriptBreakPoint::patch(pSimplifiedCode record)
{
    restore();
    if (FOriginalInst)
        FOwner->retire(std::move(FOriginalInst));
    FOriginalInst = FOwner->copyOf(*record);
    FBreakInst = record;
    record->OpCode = inBreakPoint;
    record->Compute = TatMachineHandlers::table()[inBreakPoint];
    record->vPointer = this;
    record->vProc = TMachineProc{&TatScriptBreakPoint::action, this};
    record->Next = FOriginalInst.get();
    // Planted where a paused run stands: that pass has had its stop, so the
    // run goes on with the record's own operation and stops from the next
    // pass on.
    TatVirtualMachine* m = Machine();
    if (m && m->DebugState()->hooking > 0 && m->NextInstruction() == record && record != m->StopInstruction())
        m->SetNextInstruction(FOriginalInst.get());
}

void TatScriptBreakPoint::restore()
{
    if (!FBreakInst)
        return;
    *FBreakInst = *FOriginalInst;
    TatVirtualMachine* m = Machine();
    if (m && m->NextInstruction() == FOriginalInst.get())
        m->SetNextInstruction(FBreakInst);
    FBreakInst = nullptr;
}

void TatScriptBreakPoint::action(void* data, TatVirtualMachine& machine)
{
    static_cast<TatScriptBreakPoint*>(data)->hit(machine);
}

// The record runs: its routine starts (the machine follows its lines from
// here), and the breakpoints of the record itself stop. A line's breakpoint
// stops where the machine sees the run enter the line (HitLine).
void TatScriptBreakPoint::hit(TatVirtualMachine& machine)
{
    if (FRoutineStart)
        machine.DebugState()->RoutineStarts(machine);
    // A watch's expression runs inside the pause: it stops nowhere (as at
    // a line's breakpoint), and a run-to stop waits for the run itself.
    if (machine.RunningSnippet())
        return;
    const bool temporary = FTemporary;
    if (FExplicit) {
        ++FPassCount;
        machine.SetPaused(true);
        if (TatCustomScripter* s = machine.Scripter())
            s->BreakpointStopEvent();
    } else if (temporary) {
        machine.SetPaused(true);
    }
    if (!temporary)
        return;
    // A run-to-point stop goes; the record is restored when nothing else
    // holds it (the run then goes on with the restored record after the
    // pause).
    FTemporary = false;
    if (unused())
        FOwner->deleteItem(this);
}

void TatScriptBreakPoint::HitLine(TatVirtualMachine& machine)
{
    TatScriptBreakPoints* list = FOwner;
    bool normal = FLine;
    std::vector<TatScriptBreak*> once;
    for (TatScriptBreak* b : FNotifyBreaks) {
        if (b->AutoDestroy())
            once.push_back(b);
        else
            normal = true;
    }
    if (normal) {
        ++FPassCount;
        machine.SetPaused(true);
        if (TatCustomScripter* s = machine.Scripter())
            s->BreakpointStopEvent();
    }
    if (once.empty())
        return;
    // One-time holders (a run to the line) go, and the record is restored
    // when nothing else holds it.
    for (TatScriptBreak* b : once) {
        FNotifyBreaks.erase(std::find(FNotifyBreaks.begin(), FNotifyBreaks.end(), b));
        b->ForgetBreakPoint(this);
    }
    if (unused())
        list->deleteItem(this);
    for (TatScriptBreak* b : once)
        b->StoppedOnce();
    list->linesChanged();
}

// ---------------------------------------------------------------------------
// The list

TatScriptBreakPoints::TatScriptBreakPoints(TatVirtualMachine* machine) : FMachine(machine) {}

TatScriptBreakPoints::~TatScriptBreakPoints()
{
    // The records may be gone with their script already: leave them alone.
    for (auto& bp : FItems) {
        bp->FBreakInst = nullptr;
        const std::vector<TatScriptBreak*> breaks = std::move(bp->FNotifyBreaks);
        for (TatScriptBreak* b : breaks)
            b->ForgetBreakPoint(bp.get());
    }
    FSplit.clear();
    FItems.clear();
}

int TatScriptBreakPoints::Count() const
{
    return int(std::count_if(FItems.begin(), FItems.end(), [](const auto& bp) { return bp->stops(); }));
}

TatScriptBreakPoint* TatScriptBreakPoints::Items(int i) const
{
    for (const auto& bp : FItems)
        if (bp->stops() && i-- == 0)
            return bp.get();
    throw std::out_of_range("breakpoint index");
}

TatScriptBreakPoint* TatScriptBreakPoints::ByRecord(const TSimplifiedCode* record) const
{
    if (!record)
        return nullptr;
    for (const auto& bp : FItems)
        if (bp->FBreakInst == record || bp->FOriginalInst.get() == record)
            return bp.get();
    return nullptr;
}

TatScriptBreakPoint* TatScriptBreakPoints::patchable(pSimplifiedCode target, bool create)
{
    if (!target)
        return nullptr;
    if (TatScriptBreakPoint* bp = ByRecord(target))
        return bp;
    if (target->OpCode == inPrepare) {
        pSimplifiedCode next = target->Next;
        if (!next || lineOf(next) != lineOf(target))
            return nullptr;
        target = next;
        if (TatScriptBreakPoint* bp = ByRecord(target))
            return bp;
    }
    if (!create)
        return nullptr;
    // Binding rewrites every record: patch bound code only.
    if (TatScript* s = FMachine->Script(); s && s->Compiled() && !s->SolvedAddressing())
        FMachine->SolveAbsoluteAddressing();
    if (TatScriptBreakPoint* bp = ByRecord(target))
        return bp;   // planted by a line break while binding
    ReleaseRetired();
    restoreFusion();
    FItems.push_back(std::make_unique<TatScriptBreakPoint>(this));
    TatScriptBreakPoint* bp = FItems.back().get();
    bp->patch(target);
    splitFusion();
    return bp;
}

TatScriptBreakPoint* TatScriptBreakPoints::InsertNormalBreak(pSimplifiedCode target)
{
    TatScriptBreakPoint* bp = patchable(target, true);
    if (bp)
        bp->FExplicit = true;
    return bp;
}

TatScriptBreakPoint* TatScriptBreakPoints::InsertTempBreak(pSimplifiedCode target)
{
    TatScriptBreakPoint* bp = patchable(target, true);
    if (bp)
        bp->FTemporary = true;
    return bp;
}

TatScriptBreakPoint* TatScriptBreakPoints::InsertLineBreak(pSimplifiedCode target)
{
    TatScriptBreakPoint* bp = patchable(target, true);
    if (bp && !bp->FLine) {
        bp->FLine = true;
        linesChanged();
    }
    return bp;
}

TatScriptBreakPoint* TatScriptBreakPoints::InsertForBreak(pSimplifiedCode target, TatScriptBreak* owner)
{
    TatScriptBreakPoint* bp = patchable(target, true);
    if (bp && std::find(bp->FNotifyBreaks.begin(), bp->FNotifyBreaks.end(), owner) == bp->FNotifyBreaks.end()) {
        bp->FNotifyBreaks.push_back(owner);
        linesChanged();
    }
    return bp;
}

bool TatScriptBreakPoints::RemoveBreakPoint(pSimplifiedCode target)
{
    TatScriptBreakPoint* bp = patchable(target, false);
    if (!bp || (!bp->FExplicit && !bp->FLine))
        return false;
    const bool line = bp->FLine;
    bp->FExplicit = false;
    bp->FLine = false;
    if (bp->unused())
        deleteItem(bp);
    if (line)
        linesChanged();
    return true;
}

void TatScriptBreakPoints::DetachBreak(TatScriptBreakPoint* bp, TatScriptBreak* owner)
{
    auto it = std::find(bp->FNotifyBreaks.begin(), bp->FNotifyBreaks.end(), owner);
    if (it == bp->FNotifyBreaks.end())
        return;
    bp->FNotifyBreaks.erase(it);
    if (bp->unused())
        deleteItem(bp);
    linesChanged();
}

void TatScriptBreakPoints::ForgetOwner(TatScriptBreakPoint* bp, TatScriptBreak* owner)
{
    auto& breaks = bp->FNotifyBreaks;
    breaks.erase(std::remove(breaks.begin(), breaks.end(), owner), breaks.end());
}

TatScriptBreakPoint* TatScriptBreakPoints::BreakPointByLine(int line) const
{
    for (const auto& bp : FItems)
        if (bp->stops() && bp->FOriginalInst && lineOf(bp->FOriginalInst.get()) == line)
            return bp.get();
    return nullptr;
}

TatScriptBreakPoint* TatScriptBreakPoints::LineBreakPoint(int line) const
{
    for (const auto& bp : FItems)
        if (bp->ForLine() && bp->FOriginalInst && lineOf(bp->FOriginalInst.get()) == line)
            return bp.get();
    return nullptr;
}

template<class F>
void TatScriptBreakPoints::forEachRecord(F&& f) const
{
    for (pSimplifiedCode p = FMachine->Script() ? FMachine->Script()->FirstInstruction() : nullptr; p;) {
        TatScriptBreakPoint* bp = p->OpCode == inBreakPoint ? ByRecord(p) : nullptr;
        f(bp ? bp->FOriginalInst.get() : p);
        p = bp ? bp->FOriginalInst->Next : p->Next;
    }
}

void TatScriptBreakPoints::linesChanged()
{
    // The lines with a breakpoint, and the first records of the routines
    // that hold a record of one of them.
    std::vector<int> lines;
    for (const auto& bp : FItems)
        if (bp->ForLine() && bp->FOriginalInst)
            lines.push_back(lineOf(bp->FOriginalInst.get()));
    std::vector<pSimplifiedCode> starts;
    pSimplifiedCode start = nullptr;
    forEachRecord([&](const TSimplifiedCode* own) {
        if (own->OpCode == inPrepare) {
            start = own->Next;
            return;
        }
        if (start && std::find(lines.begin(), lines.end(), lineOf(own)) != lines.end()
            && std::find(starts.begin(), starts.end(), start) == starts.end())
            starts.push_back(start);
    });
    // A start no longer needed goes; a new one is patched.
    std::vector<TatScriptBreakPoint*> gone;
    for (const auto& bp : FItems) {
        const bool keep = bp->FBreakInst && std::find(starts.begin(), starts.end(), bp->FBreakInst) != starts.end();
        if (bp->FRoutineStart && !keep) {
            bp->FRoutineStart = false;
            if (bp->unused())
                gone.push_back(bp.get());
        }
    }
    for (TatScriptBreakPoint* bp : gone)
        deleteItem(bp);
    for (pSimplifiedCode record : starts)
        if (TatScriptBreakPoint* bp = patchable(record, true))
            bp->FRoutineStart = true;
    FMachine->DebugState()->LinesChanged(*FMachine, std::move(lines));
}

void TatScriptBreakPoints::deleteItem(TatScriptBreakPoint* bp)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == bp; });
    if (it == FItems.end())
        return;
    restoreFusion();
    std::unique_ptr<TatScriptBreakPoint> gone = std::move(*it);
    FItems.erase(it);
    gone.reset();
    splitFusion();
}

void TatScriptBreakPoints::Clear()
{
    restoreFusion();
    while (!FItems.empty()) {
        std::unique_ptr<TatScriptBreakPoint> gone = std::move(FItems.back());
        FItems.pop_back();
    }
    ReleaseRetired();
}

void TatScriptBreakPoints::retire(TRecordCopy copy) { FRetired.push_back(std::move(copy)); }

TRecordCopy TatScriptBreakPoints::copyOf(const TSimplifiedCode& record)
{
    TRecordCopy copy(FCopies.Add(), TRecordCopyDeleter{&FCopies});
    *copy = record;
    return copy;
}

void TatScriptBreakPoints::ReleaseRetired()
{
    if (!FMachine->Running())
        FRetired.clear();
}

void TatScriptBreakPoints::restoreFusion()
{
    for (auto& [record, compute] : FSplit)
        record->Compute = compute;
    FSplit.clear();
}

void TatScriptBreakPoints::splitFusion()
{
    if (FItems.empty() || !FMachine->Script())
        return;
    // The records in list order (a patched record's copy stands in for it).
    std::vector<pSimplifiedCode> table;
    for (pSimplifiedCode p = FMachine->Script()->FirstInstruction(); p;) {
        table.push_back(p);
        TatScriptBreakPoint* bp = p->OpCode == inBreakPoint ? ByRecord(p) : nullptr;
        p = bp ? bp->FOriginalInst->Next : p->Next;
    }
    const TGenericProc* plain = TatMachineHandlers::table();
    auto patched = [&](const TSimplifiedCode* r) { return r && r->OpCode == inBreakPoint && ByRecord(r); };
    for (size_t i = 0; i < table.size(); ++i) {
        pSimplifiedCode head = table[i];
        if (TatScriptBreakPoint* bp = patched(head) ? ByRecord(head) : nullptr)
            head = bp->FOriginalInst.get();
        if (!fusable(head->OpCode) || head->Compute == plain[head->OpCode] || !head->Binding())
            continue;
        const TFusedExpr& f = *static_cast<const TFusedExpr*>(head->Binding());
        if (!f.headHandler)
            continue;
        // The records the run stands for: its operand pushes, the operator,
        // the tail record (and the store a jump goes to, and a loop's test).
        // A register program's turns also come back through the head
        // itself: patched, its breakpoint would stop on the first turn only.
        const bool covers = (f.loopOf() && patched(table[i]))
                            || f.coversAny([&](int32_t k) { return k >= 0 && size_t(k) < table.size() && patched(table[size_t(k)]); });
        if (covers) {
            FSplit.emplace_back(head, head->Compute);
            head->Compute = f.headHandler;
        }
    }
}
