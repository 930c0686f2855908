/*
 * Evaluates watch expressions inside a running machine through a small debug script that each
 * watch owns. The expression is wrapped in an assignment to one variable, the machine compiles and
 * runs that snippet, and the value comes back through StoreResult. Machine watches can reuse a
 * compiled snippet until the machine's code generation changes, while scripter watches clear and
 * compile theirs for each evaluation. Failures while compiling or running become a status, and the
 * FBusy count keeps a watch from being re-entered, changed or deleted meanwhile.
 */
#include "engine/debug/watches.h"
#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/scripter.h"
#include "engine/vm/machine.h"

#include <algorithm>

const QString kWatchVariableName = QStringLiteral("_TatDebugWatch_expression_");

// A snippet knows its scripter but is not one of its Scripts: the watch
// that owns it (or the in-process run that makes it) decides its lifetime,
// and its records run in the paused machine, never in a machine of its own
// that the scripter would have to halt, pause or count as running.
std::unique_ptr<TatScript> NewDebugScript(TatCustomScripter* scripter)
{
    if (!scripter)
        return nullptr;
    // The scripter's own script class comes first, then the item class of its script list, and
    // plain TatScript when neither is set.
    TatScriptClass scriptClass = scripter->ScriptClass();
    if (!scriptClass)
        scriptClass = scripter->Scripts()->ItemClass();
    std::unique_ptr<TatScript> script(scriptClass ? scriptClass(scripter->Scripts())
                                                  : new TatScript(scripter->Scripts()));
    script->SetIsDebugScript(true);
    return script;
}

// Marks a watch busy while its snippet compiles or runs.
struct WatchBusy {
    TatWatchBase& w;
    // The count is released by a destructor, so a compile or run that throws still leaves the
    // watch usable.
    explicit WatchBusy(TatWatchBase& watch) : w(watch) { ++w.FBusy; }
    ~WatchBusy() { --w.FBusy; }
};

// ---------------------------------------------------------------------------
// Shared part

TatWatchBase::TatWatchBase(TatCustomScripter* scripter) : FDebugScript(NewDebugScript(scripter)) {}

TatWatchBase::~TatWatchBase() = default;

void TatWatchBase::setSnippet()
{
    if (!FDebugScript)
        return;
    // Lines are split at CR LF only; a lone LF in the text stays inside one source line.
    const QString text = FDebugScript->WatchExpressionScript(kWatchVariableName, FExpression);
    FDebugScript->SetSourceCode(text.split(QStringLiteral("\r\n")));
}

namespace {
// Without a machine this yields nullptr, NewDebugScript then makes no script, and such a watch can
// only report an error status.
TatCustomScripter* scripterOf(TatVirtualMachine* m) { return m ? m->Scripter() : nullptr; }
}

// ---------------------------------------------------------------------------
// Machine watches

TatDebugWatch::TatDebugWatch(TatDebugWatches* collection)
    : TatWatchBase(scripterOf(collection ? collection->Machine() : nullptr)), FCollection(collection)
{
}

TatVirtualMachine* TatDebugWatch::Machine() const { return FCollection ? FCollection->Machine() : nullptr; }

void TatDebugWatch::SetExpression(const QString& text)
{
    if (text == FExpression)
        return;
    // The test comes before any change, so a refused call leaves expression, snippet and status as
    // they were.
    if (busy())
        RaiseScripterFatal(QStringLiteral("Cannot change a watch while it is being evaluated."));
    // setSnippet reads FExpression, so the new text must be stored first.
    FExpression = text;
    setSnippet();
    FWatchStatus = wsNotEvaluated;
}

namespace {
bool sameValue(const Variant& a, const Variant& b)
{
    // Types are compared before values, so an integer 1 followed by a floating-point 1 counts as a
    // change.
    if (a.vt() != b.vt())
        return false;
    if (a.isEmpty() || a.isNull())
        return true;
    try {
        return variantops::equal(a, b);
    } catch (...) {
        return false;   // values the operators cannot compare count as changed
    }
}
} // namespace

void TatDebugWatch::SetLastResult(const Variant& value)
{
    // The flag describes the latest store only: after a Null result, storing 5, 5 and 6 gives
    // changed, unchanged, changed.
    if (!sameValue(value, FLastResult)) {
        FLastResult = value;
        FResultChanged = true;
    } else {
        FResultChanged = false;
    }
}

void TatDebugWatch::CompileAndEvaluate()
{
    FWatchStatus = wsNotEvaluated;
    if (busy()) {
        FWatchStatus = wsRuntimeError;
        return;
    }
    try {
        // The guard ends with this try block, before Evaluate is called below; if it lasted
        // longer, Evaluate would find the watch busy and refuse to run.
        WatchBusy guard(*this);
        TatVirtualMachine* m = Machine();
        // The exception goes straight to the handler below, so a missing or idle machine shows as
        // wsCompileError here, while Evaluate reports it as wsRuntimeError.
        if (!m || !m->Running() || !FDebugScript)
            throw EAbort();
        m->CompileDebugScript(FDebugScript.get());
        // The generation is recorded only after a successful compile. Evaluate then finds it equal
        // to the machine's and runs the snippet instead of calling back here.
        FCompiledGeneration = m->CodeGeneration();
    } catch (...) {
        FWatchStatus = wsCompileError;
        return;
    }
    Evaluate();
}

void TatDebugWatch::Evaluate()
{
    FWatchStatus = wsNotEvaluated;
    if (busy()) {
        FWatchStatus = wsRuntimeError;
        return;
    }
    TatVirtualMachine* m = Machine();
    // A snippet compiled before the script was recompiled may call records
    // that are gone: it compiles again first.
    if (m && m->Running() && FDebugScript && FDebugScript->FirstInstruction()
        && FCompiledGeneration != m->CodeGeneration()) {
        CompileAndEvaluate();
        return;
    }
    try {
        WatchBusy guard(*this);
        if (!m || !m->Running())
            throw EAbort();
        m->RunDebugScript(FDebugScript.get(), this);
    } catch (...) {
        FWatchStatus = wsRuntimeError;
    }
}

void TatDebugWatch::FullEvaluate()
{
    // Going through the collection adds the checks for a disabled watch and an empty expression,
    // which a direct call to Evaluate does not make.
    if (FCollection)
        FCollection->Evaluate(this);
}

TatDebugWatches::~TatDebugWatches() = default;

TatDebugWatch* TatDebugWatches::Add()
{
    FItems.push_back(std::make_unique<TatDebugWatch>(this));
    return FItems.back().get();
}

void TatDebugWatches::Delete(TatDebugWatch* watch)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == watch; });
    if (it == FItems.end())
        return;
    // Deleting now would free the snippet the machine is running and the watch that WatchBusy
    // still refers to.
    if (watch->busy())
        RaiseScripterFatal(QStringLiteral("Cannot delete a watch while it is being evaluated."));
    FItems.erase(it);
}

void TatDebugWatches::Evaluate(TatDebugWatch* watch)
{
    if (!watch || !watch->Enabled() || watch->Expression().isEmpty())
        return;
    // With AlwaysCompile off, only wsNotEvaluated forces a compile here. A watch that ended in an
    // error status goes to Evaluate, which compiles again only if the code generation has moved
    // on.
    if (watch->AlwaysCompile() || watch->WatchStatus() == wsNotEvaluated)
        watch->CompileAndEvaluate();
    else
        watch->Evaluate();
}

void TatDebugWatches::CompileAndEvaluate(TatDebugWatch* watch)
{
    if (!watch || !watch->Enabled() || watch->Expression().isEmpty())
        return;
    watch->CompileAndEvaluate();
}

void TatDebugWatches::EvaluateAll()
{
    for (size_t i = 0; i < FItems.size(); ++i)
        Evaluate(FItems[i].get());
}

void TatDebugWatches::CompileAndEvaluateAll()
{
    for (size_t i = 0; i < FItems.size(); ++i)
        CompileAndEvaluate(FItems[i].get());
}

void TatDebugWatches::Reset()
{
    for (auto& w : FItems) {
        // A busy watch is left out because its snippet is still in use by the run.
        if (w->busy())
            continue;
        if (w->FDebugScript)
            w->FDebugScript->Clear();
        // This goes through the change test too, so a watch that held 5 is marked as changed by
        // the reset, and one that already held Null is not.
        w->SetLastResult(Variant::null());
        w->FWatchStatus = wsNotEvaluated;
    }
}

// ---------------------------------------------------------------------------
// Scripter watches

TatScripterWatch::TatScripterWatch(TatScripterWatches* collection)
    : TatWatchBase(collection ? collection->Scripter() : nullptr), FCollection(collection)
{
    FLastResult = Variant::null();
}

TatCustomScripter* TatScripterWatch::Scripter() const { return FCollection ? FCollection->Scripter() : nullptr; }

void TatScripterWatch::reset()
{
    // Evaluate compiles right after this without calling setSnippet, so it relies on Clear leaving
    // the snippet's source in place.
    if (FDebugScript)
        FDebugScript->Clear();
    FLastResult = Variant::null();
    FWatchStatus = wsNotEvaluated;
}

void TatScripterWatch::SetExpression(const QString& text)
{
    if (text == FExpression)
        return;
    if (busy())
        RaiseScripterFatal(QStringLiteral("Cannot change a watch while it is being evaluated."));
    reset();
    FExpression = text;
    setSnippet();
}

void TatScripterWatch::Evaluate()
{
    if (busy()) {
        FWatchStatus = wsRuntimeError;
        return;
    }
    // The old result goes before the checks, so a disabled watch, or one without a machine, ends
    // as not evaluated with Null instead of showing a stale value.
    reset();
    TatCustomScripter* s = Scripter();
    TatScript* current = s ? s->CurrentScript() : nullptr;
    TatVirtualMachine* m = current ? current->VirtualMachine() : nullptr;
    if (!m || !FDebugScript)
        return;
    reset();
    if (!FEnabled)
        return;
    // A machine that exists but is idle has a status of its own, unlike in machine watches, where
    // it counts as an error.
    if (!m->Running()) {
        FWatchStatus = wsProcessNotAvailable;
        return;
    }
    // One guard spans both compile and run, since both are called directly here and no method in
    // between tests busy.
    WatchBusy guard(*this);
    try {
        m->CompileDebugScript(FDebugScript.get());
    } catch (...) {
        FWatchStatus = wsCompileError;
        return;
    }
    try {
        m->RunDebugScript(FDebugScript.get(), this);
    } catch (...) {
        FWatchStatus = wsRuntimeError;
    }
}

TatScripterWatches::~TatScripterWatches() = default;

TatScripterWatch* TatScripterWatches::Add()
{
    FItems.push_back(std::make_unique<TatScripterWatch>(this));
    return FItems.back().get();
}

void TatScripterWatches::Delete(TatScripterWatch* watch)
{
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == watch; });
    if (it == FItems.end())
        return;
    // The check follows the lookup, so a watch that is not in this collection is ignored without
    // being dereferenced.
    if (watch->busy())
        RaiseScripterFatal(QStringLiteral("Cannot delete a watch while it is being evaluated."));
    FItems.erase(it);
}

void TatScripterWatches::EvaluateAll()
{
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->Evaluate();
}
