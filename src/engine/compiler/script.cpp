#include "engine/compiler/script.h"
#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/vm/machine_internal.h"
#include "engine/names.h"
#include "engine/host/objects.h"
#include "engine/compiler/parser.h"
#include "engine/host/registry.h"
#include "engine/compiler/compiler_services.h"
#include "engine/host/scriptinfo.h"
#include "engine/host/event_bridge.h"
#include "engine/compiler/usedunits.h"
#include "engine/host/script_based.h"

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <utility>

VORN_CLASS_IMPL(TatScript, TObject)


// ---------------------------------------------------------------------------
// Life cycle

TatScript::TatScript(TatScripts* collection)
    : TatProgram(collection ? collection->Services() : nullptr, this), FCollection(collection),
      FScripter(collection ? collection->Services() : nullptr)
{
    FUsedUnits = std::make_unique<TatUsedUnits>();
    FInternalObject = std::make_unique<TatInternalObject>();
    FIntInstance = FDefInstances->Add(FInternalObject.get(), QString(),
                                      QStringLiteral("TatInternalObject")
                                          + QString::number(quintptr(FInternalObject.get())));
}

TatScript::~TatScript()
{
    FDestroying = true;
    // Leave the defining script's list; copies of this one forget it.
    SetBaseScript(nullptr);
    for (TatScript* derived : std::exchange(FDerivedScripts, {}))
        derived->FBaseScript = nullptr;
    // The object or form this run script serves goes with it, unless it is
    // the one being destroyed.
    if (TObject* served = FServedObject) {
        FServedObject = nullptr;
        if (IScriptBasedObject* object = AsScriptBasedObject(served); object && !object->ScriptObjectDestroying()) {
            object->ForgetRunScript();
            delete served;
        }
    }
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            // An error of the handler cannot leave a destructor.
        }
    }
    if (VirtualMachine()) {
        try {
            Clear();
        } catch (...) {
            // A script destroyed while it runs keeps no code either way, and
            // its class no members that call into it.
            releaseClassMembers();
            freeInstructions();
        }
    } else {
        freeInstructions();
    }
    FIntInstance = nullptr;
    FDefInstances.reset();
    FInternalObject.reset();
}

void TatScript::SetBaseScript(TatScript* v)
{
    if (v == FBaseScript)
        return;
    if (FBaseScript) {
        auto& list = FBaseScript->FDerivedScripts;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FBaseScript = v;
    if (v) {
        v->FDerivedScripts.push_back(this);
        // Planted now when this copy's code is ready, else when it is bound.
        if (v->FBreaks)
            v->FBreaks->CopyLinked(this);
    }
}

void TatScript::ReplantBreaks()
{
    if (FBaseScript && FBaseScript->FBreaks)
        FBaseScript->FBreaks->CopyLinked(this);
    if (FBreaks)
        FBreaks->CodeReady();
}

void TatScript::SetSourceCode(const QStringList& lines, const QString& joined)
{
    refuseWhileRunning(QStringLiteral("Cannot change script source code while script is running."));
    FSourceCode = lines;
    FSourceJoined = joined;
    if (FParser)
        FParser->SetStrings(lines, joined);
    if (FScripter)
        FScripter->ClearPCode();
    Clear();
    if (!FIsDebugScript && FScripter)
        FScripter->ScriptSourceChanged(this);
}

void TatScript::Clear()
{
    TatVirtualMachine* machine = VirtualMachine();
    if (!machine)
        RaiseNoMachineClass();
    if (FClearing)
        return;
    refuseWhileRunning(QStringLiteral("Cannot clear script while script is running."));
    FClearing = true;
    if (!FCompiling && FRefactoring == 0 && FScripter)
        if (TatScripterEventBroker* broker = FScripter->EventBroker())
            broker->UnsetScriptEvents(this, false);
    if (FLoadedDLL) {
        if (const auto release = ExternalRoutineHooks().Release)
            release(this);
        FLoadedDLL = false;
    }
    if (!FIsDebugScript) {
        try {
            releaseUnitsAndClasses();
        } catch (...) {
            FClearing = false;
            throw;
        }
        FScriptInfo->Clear();
    }
    FCodeStream.clear();
    FCodeStreamPending = false;
    FVirtualMachines.DeleteAllButFirst();
    machine->Clear();
    freeInstructions();
    FCompiled = false;
    FSilentCompiled = false;
    FSolvedAddressing = false;
    FExpandedDebugInfo = false;
    FFileName.clear();
    FFilesRead.clear();
    clearCodeGeneration();
    FClearing = false;
}

namespace {
QByteArray fileDigest(const QByteArray& contents)
{
    return QCryptographicHash::hash(contents, QCryptographicHash::Sha1);
}
} // namespace

void TatScript::NoteFileRead(const QString& path, const QByteArray& contents)
{
    FFilesRead.emplace_back(path, fileDigest(contents));
}

bool TatScript::FilesReadChanged() const
{
    for (const auto& [path, digest] : FFilesRead) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || fileDigest(file.readAll()) != digest)
            return true;
    }
    return false;
}

void TatScript::refuseWhileRunning(const QString& msg) const
{
    for (int i = 0; i < FVirtualMachines.Count(); ++i)
        if (FVirtualMachines.Items(i)->Running())
            RaiseScripterFatal(msg);
}

void TatScript::SetCompiled(bool value)
{
    if (value == FCompiled)
        return;
    if (value)
        Compile();
    else
        Clear();
}

void TatScript::Compile() { CompileScript(false); }

void TatScript::SilentCompile() { CompileScript(true); }

// ---------------------------------------------------------------------------
// The instruction list

void TatScript::SolveAbsoluteAddressing()
{
    TatVirtualMachine* machine = VirtualMachine();
    if (!machine)
        RaiseNoMachineClass();
    machine->SolveAbsoluteAddressing();
}

// ---------------------------------------------------------------------------
// Positions

void TatScript::ExpandDebugInfo(bool requiresCompilation)
{
    // Expanded once; asked again, only the breakpoints are planted anew.
    if (FExpandedDebugInfo) {
        ReplantBreaks();
        return;
    }
    TatVirtualMachine* machine = VirtualMachine();
    if (!machine)
        RaiseNoMachineClass();
    if (requiresCompilation && !FCompiled)
        Compile();
    if (requiresCompilation && !FSolvedAddressing)
        machine->SolveAbsoluteAddressing();
    // 1-based positions of the LF characters of the parser input (each line
    // followed by CR LF).
    std::vector<int> lineFeeds;
    lineFeeds.reserve(size_t(FSourceCode.size()));
    int position = 0;
    for (const QString& line : std::as_const(FSourceCode)) {   // no detach: the list stays shared with its owner
        position += int(line.size()) + 2;
        lineFeeds.push_back(position);
    }
    // Records mostly follow the text: the line of the record before is
    // tried first.
    auto before = lineFeeds.begin();
    for (pSimplifiedCode p = FFirstInstruction; p; p = p->Next) {
        const int pos = p->DebugInfo();
        if (pos <= 0)
            continue;   // a record of no line of the text keeps 0
        const bool sameLine = before != lineFeeds.end() && *before >= pos
                              && (before == lineFeeds.begin() || *(before - 1) < pos);
        if (!sameLine)
            before = std::lower_bound(lineFeeds.begin(), lineFeeds.end(), pos);
        const int line = 1 + int(before - lineFeeds.begin());
        const int column = before == lineFeeds.begin() ? pos : pos - *(before - 1);
        p->SetDebugInfo(int32_t((uint32_t(column) << 20) + uint32_t(line)));
    }
    FExpandedDebugInfo = true;
    ReplantBreaks();
}

void TatScript::GetRowColFromSource(int pos, int& row, int& col) const
{
    GetRowColFromStrings(FSourceCode, pos, row, col);
}

// Binding takes memory first from the statements the compile scanned.
// A script without a parser (it read its code) has no parse tree to give up.
block_store_detail::Reclaimer TatScript::BindingReclaimer()
{
    return FParser ? FParser->Reclaimer() : block_store_detail::Reclaimer{};
}

void TatScript::makeParser()
{
    FParser = std::make_unique<TatSyntaxParser>();
    FParser->SetStrings(FSourceCode, FSourceJoined);
    SetUpParser(*FParser);
}

void TatScript::SetUpParser(TatSyntaxParser&) {}

void TatScript::RuntimeError(const QString& msg)
{
    if (FScripter)
        FScripter->DoRuntimeError(msg, this);
}

// ---------------------------------------------------------------------------
// Script list

TatScripts::~TatScripts()
{
    while (!FItems.empty())
        FItems.pop_back();
}

TatScript* TatScripts::Add()
{
    TatScriptClass scriptClass = FScripter ? FScripter->ScriptClass() : nullptr;
    if (!scriptClass)
        scriptClass = FItemClass;
    FItems.push_back(std::unique_ptr<TatScript>(scriptClass ? scriptClass(this) : new TatScript(this)));
    TatScript* script = FItems.back().get();
    // The run scripts of the forms and objects a script creates let events
    // through as the scripter's other machines do.
    if (const int ms = FScripter ? FScripter->ProcessEventsInterval() : 0; ms > 0)
        if (TatVirtualMachine* machine = script->VirtualMachine())
            machine->SetProcessEventsInterval(ms);
    return script;
}

void TatScripts::Delete(TatScript* script)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->get() == script) {
            std::unique_ptr<TatScript> owned = std::move(*it);
            FItems.erase(it);
            if (FScripter && FScripter->CurrentScript() == script)
                FScripter->SetCurrentScript(FItems.empty() ? nullptr : FItems.front().get());
            return;
        }
}

int TatScripts::IndexOf(const TatScript* script) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == script)
            return int(i);
    return -1;
}

TatScript* TatScripts::FindByUnitName(const QString& unitName) const
{
    for (const auto& s : FItems)
        if (names::sameText(s->UnitName(), unitName))
            return s.get();
    return nullptr;
}
