// Snippets run inside a paused or running routine: compiled as a
// continuation of that routine (its variables, the script's globals,
// routines and default instances in scope), bound to the machine that runs
// it, and run with the machine's state saved and restored around the run.
#include "engine/debug/machine_debug.h"
#include "engine/debug/watches.h"
#include "engine/compiler/codegen.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/host/objects.h"
#include "engine/host/scriptinfo.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

#include <utility>
#include <vector>

namespace {
constexpr int kSnippetCounterInit = 100000;
}

void TatVirtualMachine::CompileDebugScript(TatScript* snippet)
{
    if (!FPrepareInstruction || !FProgram || !snippet)
        throw EAbort();
    TatScriptInfo* info = snippet->ScriptInfo();
    TatScriptInfo* running = FProgram->ScriptInfo();
    snippet->SetIsDebugScript(true);
    info->Clear();
    info->SetRoutines(*running->Routines());
    info->SetGlobals(*running->Globals());

    if (FProgram->FDefInstances->Count() == 0)
        RaiseInternalError(QStringLiteral("CompileDebugScript error: FDefInstances.Count must be > 0"));
    // The snippet sees the running script's default instances while it
    // compiles; its own are given back afterwards.
    struct Lend {
        TatScript* snippet;
        TatProgram* owner;
        TatObject* ownInternal;
        Lend(TatScript* s, TatProgram* o) : snippet(s), owner(o), ownInternal(s->FIntInstance)
        {
            std::swap(snippet->FDefInstances, owner->FDefInstances);
            snippet->FIntInstance = snippet->FDefInstances->Items(0);
        }
        ~Lend()
        {
            std::swap(snippet->FDefInstances, owner->FDefInstances);
            snippet->FIntInstance = ownInternal;
        }
    } lend(snippet, FProgram);

    TatRoutineInfo* main = info->RoutineByName(FPrepareInstruction->String());
    if (!main)
        throw EAbort();
    snippet->SetDebugMainRoutine(main);
    snippet->SetCounterInit(kSnippetCounterInit);
    const int pausedLocals = FPrepareInstruction->vInteger;
    const int onStack = FStackTop - (FStackBase + pausedLocals);
    for (int i = 1; i <= onStack; ++i)
        main->DeclareVariable(QStringLiteral("#stack") + QString::number(i), 0, -1, moNone);

    snippet->Compile();
    if (main->DeclarationInstruction() && main->DeclarationInstruction() != FPrepareInstruction)
        main->DeclarationInstruction()->vInteger -= pausedLocals;
    // Calls of the running script's routines: their labels are not in the
    // snippet; the calls go to the routines' records directly.
    std::vector<std::pair<pSimplifiedCode, pSimplifiedCode>> calls;
    for (pSimplifiedCode p = snippet->FirstInstruction(); p; p = p->Next) {
        if (p->OpCode != inCall)
            continue;
        const TLabelSpec* label = snippet->FindCodeLabel(p->String());
        if (label && label->Address >= 0)
            continue;
        const TatRoutineInfo* r = running->RoutineByName(p->String());
        calls.emplace_back(p, r ? r->DeclarationInstruction() : nullptr);
    }
    TatVirtualMachine* own = snippet->VirtualMachine();
    if (!own)
        RaiseNoMachineClass();
    own->SolveAbsoluteAddressing();
    snippet->ExpandDebugInfo(false);
    for (auto& [call, target] : calls)
        call->vPointer = target;
    // Late-bound members were bound to the snippet's own machine.
    for (pSimplifiedCode p = snippet->FirstInstruction(); p; p = p->Next)
        if ((p->OpCode == inCallProc || p->OpCode == inCallClassProc) && p->vProc.Data == own)
            p->vProc.Data = this;
    // A default instance the running script retired (its form freed by the
    // script's own code) is retired in the snippet as well: a watch that
    // reaches it is the run's error, never a call on the freed object.
    for (const auto& [instance, text] : FProgram->FRetiredInstances)
        snippet->RetireInstance(static_cast<const TObject*>(instance), text);
}

void TatVirtualMachine::RunDebugScript(TatScript* snippet, TatWatchBase* watch)
{
    if (!snippet || !snippet->FirstInstruction())
        RaiseInternalError(QStringLiteral("Debugger script not compiled"));
    // The snippet's own globals take slots past the running script's
    // globals, which the running routines use: they are given back after.
    const int globalsFrom = FProgram ? int(FProgram->ScriptInfo()->Globals()->Count()) : 0;
    const int globalsTo = std::min(int(snippet->ScriptInfo()->Globals()->Count()), int(StackSize));
    std::vector<Variant> shadowed;
    for (int i = std::max(globalsFrom, 0); i < globalsTo; ++i)
        shadowed.push_back(FProcStack[i]);

    struct Saved {
        TatVirtualMachine& m;
        uint32_t flags = m.FDebugFlags;
        pSimplifiedCode current = m.FCurrentInstruction, next = m.FNextInstruction, prepare = m.FPrepareInstruction;
        int top = m.FStackTop, base = m.FStackBase, inputBase = m.FInputBase, outputBase = m.FOutputBase;
        int inputOffset = m.FInputOffset, argBase = m.FCurrentInputArgBase, indexBase = m.FCurrentArrayIndexBase;
        int tempTop = m.FTempStackTop;
        TObject* object = m.FCurrentObject;
        TatClass* cls = m.FCurrentClass;
        Variant oleObject = m.FCurrentOleObject;
        Variant output = unsigned(m.FOutputBase) < unsigned(StackSize) ? m.FProcStack[m.FOutputBase] : Variant();
        int globalsFrom;
        std::vector<Variant>& shadowed;
        ~Saved()
        {
            // A halt inside the run keeps the machine halted.
            const bool halted = m.FHalted;
            m.FDebugFlags = flags;
            m.settleFlatCalls();
            m.FCurrentInstruction = halted ? nullptr : current;
            m.FNextInstruction = halted ? nullptr : next;
            m.FPrepareInstruction = prepare;
            m.FStackTop = top;
            m.FStackBase = base;
            m.FInputBase = inputBase;
            m.FOutputBase = outputBase;
            m.FInputOffset = inputOffset;
            m.FCurrentInputArgBase = argBase;
            m.FCurrentArrayIndexBase = indexBase;
            m.FTempStackTop = tempTop;
            m.FCurrentObject = object;
            m.FCurrentClass = cls;
            m.FCurrentOleObject = oleObject;
            if (unsigned(outputBase) < unsigned(StackSize))
                m.FProcStack[outputBase] = output;
            for (size_t i = 0; i < shadowed.size(); ++i)
                m.FProcStack[std::max(globalsFrom, 0) + int(i)] = shadowed[i];
        }
    } saved{.m = *this, .globalsFrom = globalsFrom, .shadowed = shadowed};

    setFlag(dfPaused | dfAutoPause | dfExecHook | dfPollEvents | dfLineBreaks, false);
    // The paused run's line following stays as it is (a routine the
    // snippet calls starts no following).
    struct Snippet {
        int& count;
        explicit Snippet(int& c) : count(c) { ++count; }
        ~Snippet() { --count; }
    } snippetRuns(DebugState()->snippets);
    TFlatCallsScope nested(*this);
    pSimplifiedCode cur = snippet->FirstInstruction();
    while (cur) {
        FCurrentInstruction = cur;
        cur = cur->Compute(*this, *cur);
    }
    if (!watch)
        return;
    int slot = -1;
    const int g = snippet->ScriptInfo()->Globals()->IndexOf(kWatchVariableName);
    if (g >= 0) {
        slot = g;
    } else if (TatRoutineInfo* main = snippet->DebugMainRoutine()) {
        if (TatVariableInfo* v = main->VariableByName(kWatchVariableName))
            slot = FStackBase + v->VarIndex();
    }
    if (slot < 0 || slot >= StackSize) {
        watch->FWatchStatus = wsRuntimeError;
        return;
    }
    watch->StoreResult(FProcStack[slot].deref());
    watch->FWatchStatus = wsEvaluated;
}

void TatVirtualMachine::InProcessExecute(const QString& scriptText)
{
    if (!FRunning)
        RaiseInternalError(QStringLiteral("Script is not running for debug"));
    std::unique_ptr<TatScript> snippet = NewDebugScript(Scripter());
    if (!snippet)
        RaiseInternalError(QStringLiteral("Script is not running for debug"));
    QString text = scriptText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    snippet->SetSourceCode(text.split(u'\n'));
    CompileDebugScript(snippet.get());
    RunDebugScript(snippet.get(), nullptr);
}
