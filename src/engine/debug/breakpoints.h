#pragma once
// Instruction breakpoints: a record patched in place so that running it
// calls a breakpoint action before the record's own operation (kept in a
// copy) runs. A record is patched by one breakpoint at most; the explicit
// breakpoint of the host, a run-to-point stop and the source-line breaks
// that planted on the same record share it.
//
// A breakpoint set for a line (DebugToggleBreakLine, a source-line break)
// patches the line's first record but stops where stepping would show the
// line: each time the run enters the line within a routine's run, at any
// of its records (a for line: when the loop starts and at each step), not
// when the line's first record runs again without the run having left the
// line, nor when a call made on the line returns. The machine follows the
// line each routine level stands on while it runs a routine that holds
// such a line (the first record of each such routine is patched to start
// that), so a breakpoint in a routine that never runs costs nothing.
#include "engine/vm/record_store.h"

#include <memory>
#include <utility>
#include <vector>

class TatVirtualMachine;
class TatScriptBreak;
class TatScriptBreakPoints;

// The copy of a patched record, in the breakpoints' own record store.
struct TRecordCopyDeleter {
    TRecordStore* store = nullptr;
    void operator()(TSimplifiedCode* record) const { store->Remove(record); }
};
using TRecordCopy = std::unique_ptr<TSimplifiedCode, TRecordCopyDeleter>;

class TatScriptBreakPoint {
public:
    explicit TatScriptBreakPoint(TatScriptBreakPoints* owner);
    // Restores the record and tells the source-line breaks that planted it.
    ~TatScriptBreakPoint();
    TatScriptBreakPoint(const TatScriptBreakPoint&) = delete;
    TatScriptBreakPoint& operator=(const TatScriptBreakPoint&) = delete;

    TatScriptBreakPoints* Collection() const { return FOwner; }
    TatVirtualMachine* Machine() const;
    // The record as it was before patching (its own handler and operands;
    // its Next is the record's own next record).
    const TSimplifiedCode& OriginalInst() const { return *FOriginalInst; }
    // The patched record; nullptr when nothing is patched.
    pSimplifiedCode BreakInst() const { return FBreakInst; }
    int PassCount() const { return FPassCount; }
    // The source-line breaks that planted this breakpoint.
    const std::vector<TatScriptBreak*>& NotifyBreaks() const { return FNotifyBreaks; }
    // Set by InsertNormalBreak, cleared by RemoveBreakPoint.
    bool Explicit() const { return FExplicit; }
    // Stops where the run enters its record's line (see above): set by
    // InsertLineBreak or held by a source-line break.
    bool ForLine() const { return FLine || !FNotifyBreaks.empty(); }
    // The line entered (the machine's line following): the pass counts,
    // the run pauses, a one-time break goes.
    void HitLine(TatVirtualMachine& machine);

private:
    friend class TatScriptBreakPoints;
    void patch(pSimplifiedCode record);
    void restore();
    // The action of the patched record.
    static void action(void* data, TatVirtualMachine& machine);
    void hit(TatVirtualMachine& machine);
    // A breakpoint the host sees (not only a routine's start kept for the
    // line following).
    bool stops() const { return FExplicit || FTemporary || ForLine(); }
    bool unused() const { return !stops() && !FRoutineStart; }

    TatScriptBreakPoints* FOwner;
    TRecordCopy FOriginalInst;
    pSimplifiedCode FBreakInst = nullptr;
    int FPassCount = 0;
    bool FExplicit = false;
    bool FTemporary = false;
    bool FLine = false;
    // The first record of a routine holding a line breakpoint: running it
    // starts the line following.
    bool FRoutineStart = false;
    std::vector<TatScriptBreak*> FNotifyBreaks;
};

// The breakpoints of one machine.
class TatScriptBreakPoints {
public:
    explicit TatScriptBreakPoints(TatVirtualMachine* machine);
    ~TatScriptBreakPoints();
    TatScriptBreakPoints(const TatScriptBreakPoints&) = delete;
    TatScriptBreakPoints& operator=(const TatScriptBreakPoints&) = delete;

    TatVirtualMachine* Machine() const { return FMachine; }
    // The breakpoints, in the order they were set.
    int Count() const;
    TatScriptBreakPoint* Items(int i) const;

    // nil gives nil. An inPrepare record is never patched: its next record
    // is used when it is on the same line, else nil. A record patched
    // already keeps its breakpoint, which is returned.
    TatScriptBreakPoint* InsertNormalBreak(pSimplifiedCode target);
    // Stops once, then goes away (unless something else holds the record).
    TatScriptBreakPoint* InsertTempBreak(pSimplifiedCode target);
    // The breakpoint of the record's line (see above), as InsertNormalBreak
    // for the record.
    TatScriptBreakPoint* InsertLineBreak(pSimplifiedCode target);
    // Drops the explicit breakpoint of the record (of the record or of its
    // line); true when there was one.
    bool RemoveBreakPoint(pSimplifiedCode target);
    // The breakpoint that stops where the run enters the line (nullptr when
    // none).
    TatScriptBreakPoint* LineBreakPoint(int line) const;
    // The first breakpoint whose record is on the line; nullptr when none.
    TatScriptBreakPoint* BreakPointByLine(int line) const;
    // The breakpoint patching the record (nullptr when none).
    TatScriptBreakPoint* ByRecord(const TSimplifiedCode* record) const;

    // Source-line breaks: plant for a break, and forget a break.
    TatScriptBreakPoint* InsertForBreak(pSimplifiedCode target, TatScriptBreak* owner);
    void DetachBreak(TatScriptBreakPoint* bp, TatScriptBreak* owner);
    // The break goes with its script: forget it, touching no record.
    void ForgetOwner(TatScriptBreakPoint* bp, TatScriptBreak* owner);

    // Removes every breakpoint; the copies they kept are freed once the
    // machine no longer runs (a paused run may still be on one).
    void Clear();
    // Frees the copies of removed breakpoints when the machine does not run.
    void ReleaseRetired();

private:
    friend class TatScriptBreakPoint;
    TatScriptBreakPoint* patchable(pSimplifiedCode target, bool create);
    void deleteItem(TatScriptBreakPoint* bp);
    // After a change of the line breakpoints: the lines kept for the
    // machine, the first records of the routines that hold them patched,
    // and a run in progress followed from here on.
    void linesChanged();
    // Calls f with the fields of each record in list order (a patched
    // record's copy, which holds its own).
    template<class F> void forEachRecord(F&& f) const;
    void retire(TRecordCopy copy);
    // A copy of the record (its cold data too), for a breakpoint to patch it.
    TRecordCopy copyOf(const TSimplifiedCode& record);
    // Fused expression runs that would run a patched record inside them run
    // record by record while it is patched; every other run stays fused.
    void restoreFusion();
    void splitFusion();

    TatVirtualMachine* FMachine;
    // First: the copies go last, after the breakpoints and retired copies
    // that hold them.
    TRecordStore FCopies;
    std::vector<std::unique_ptr<TatScriptBreakPoint>> FItems;
    std::vector<TRecordCopy> FRetired;
    std::vector<std::pair<pSimplifiedCode, TGenericProc>> FSplit;
};
