#pragma once
// What a machine runs: an instruction list with what binding adds to it
// (pooled constants, late-bound caches, the entry records of routines), the
// declarations the code refers to (script information), the default
// instances it reads and the machines that run it. A script of the compiler
// floor is a program that also has a source, a parser and a compile driver;
// the rare steps that need them (compiling on demand, raising a run-time
// error through the scripter, positions from source offsets, the compiled
// code's stream, the debugger's breaks) are the hooks below, which a script
// overrides. A program built without a compiler (TatAssembler, an embedder)
// runs as it is.
#include "engine/block_store.h"
#include "engine/names.h"
#include "engine/vm/record_store.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QString>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class IMachineServices;
class TatProgram;
class TatScript;
class TatScriptInfo;
class TatObjects;
class TatObject;
class TatVirtualMachine;
struct TBindingStore;

// The machines of a program; the first is the one in use.
class TatVirtualMachines {
public:
    explicit TatVirtualMachines(TatProgram* program);
    ~TatVirtualMachines();
    TatProgram* Program() const { return FProgram; }
    // A machine of the services' machine class (the default class without
    // services); nullptr when there is none.
    TatVirtualMachine* Add();
    int Count() const { return int(FItems.size()); }
    TatVirtualMachine* Items(int i) const { return FItems.at(size_t(i)).get(); }
    void DeleteAllButFirst();

private:
    TatProgram* FProgram;
    std::vector<std::unique_ptr<TatVirtualMachine>> FItems;
};

class TatProgram : public TObject {
public:
    // A program with its first machine; services may be nullptr (no
    // scripter: host classes, if any, come through the assembler's records).
    explicit TatProgram(IMachineServices* services) : TatProgram(services, nullptr) {}
    ~TatProgram() override;
    TatProgram(const TatProgram&) = delete;
    TatProgram& operator=(const TatProgram&) = delete;

    IMachineServices* Services() const { return FServices; }
    // The script this program is, as the floors above know it (nullptr for
    // a program built without one).
    TatScript* Script() const { return FScript; }
    TatVirtualMachines* VirtualMachines() { return &FVirtualMachines; }
    // The machine in use: the first of the collection (nullptr without one).
    TatVirtualMachine* VirtualMachine() const
    {
        return FVirtualMachines.Count() > 0 ? FVirtualMachines.Items(0) : nullptr;
    }
    TatScriptInfo* ScriptInfo() const { return FScriptInfo.get(); }
    TatObjects* DefInstances() const { return FDefInstances.get(); }
    TatObject* IntInstance() const { return FIntInstance; }
    const QString& UnitName() const { return FUnitName; }
    void SetUnitName(const QString& v) { FUnitName = v; }
    // A watch or in-process snippet compiled against a paused script.
    bool IsDebugScript() const { return FIsDebugScript; }
    void SetIsDebugScript(bool v) { FIsDebugScript = v; }

    // --- The instruction list ------------------------------------------------
    pSimplifiedCode FirstInstruction() const { return FFirstInstruction; }
    pSimplifiedCode LastInstruction() const { return FLastInstruction; }
    // 0-based index of the last record appended; -1 when empty.
    int InstructionCounter() const { return FInstructionCounter; }
    int InstructionCount() const { return FInstructionCounter + 1; }
    // Appends a zero-filled record with the opcode (no source position).
    pSimplifiedCode EmitInstruction(TInstruction opcode);
    // Unlinks the last record (at least two must exist) and returns it.
    pSimplifiedCode DetachLastInstruction();
    // Appends a record made earlier.
    void AttachInstruction(pSimplifiedCode code);
    // Marks code built directly (without the compiler) as compiled; with
    // positionsExpanded its records already hold (column << 20) + line.
    void SetCodeBuilt(bool positionsExpanded);

    // --- States -------------------------------------------------------------
    bool Compiled() const { return FCompiled; }
    bool SilentCompiled() const { return FSilentCompiled; }
    void SetSilentCompiled(bool v) { FSilentCompiled = v; }
    bool SolvedAddressing() const { return FSolvedAddressing; }
    bool ExpandedDebugInfo() const { return FExpandedDebugInfo; }

    // --- Binding storage (owned with the code) --------------------------------
    // A constant shared by the records of this list.
    const Variant* PoolConstant(const Variant& value);
    // The blocks of host-call data, fused runs and loop programs that
    // binding fills (engine/vm/machine_internal.h).
    TBindingStore& BindingStore();
    void ClearBindingData();
    // The default instance the bound calls of these records reach is gone
    // (a form freed while its handler runs): each such call is now the
    // run-time error text, never a call on the freed object.
    void RetireInstance(const TObject* instance, const QString& text);
    QString RetiredInstanceText(const void* instance) const;
    // The fields of a record that the compiled-code stream holds and that
    // binding may replace, as compiled: the operand overlay's two halves
    // (a host call's first half, an address once bound, is written as 0),
    // vInteger1 and vSmallInt.
    struct StreamFields {
        uint64_t data = 0;
        uint64_t save2 = 0;
        int32_t vInteger1 = 0;
        int16_t vSmallInt = 0;
    };
    StreamFields CompiledFields(const TSimplifiedCode& r) const;
    // The record after r in list order as compiled: a record a breakpoint
    // patched is skipped for its copy, which follows it.
    pSimplifiedCode CompiledNext(const TSimplifiedCode* r) const { return unpatched(r->Next); }
    pSimplifiedCode CompiledFirst() const { return unpatched(FFirstInstruction); }
    // The first inPrepare record of each routine name (any case), noted by
    // binding; nullptr when the name has none or the list is not bound.
    void AddEntryRecord(pSimplifiedCode record) { FEntryRecords.try_emplace(record->String(), record); }
    pSimplifiedCode EntryRecord(const QString& label) const
    {
        const auto it = FEntryRecords.find(label);
        return it == FEntryRecords.end() ? nullptr : it->second;
    }

    // --- Positions --------------------------------------------------------------
    // ".\r\nSource position: row,col" of a record position.
    QString SourcePositionText(int pos) const;
    void GetInstructionRowCol(const TSimplifiedCode* code, int& row, int& col) const;

    // --- Hooks of the floors above (rare paths) ---------------------------------
    // Compiles the source; a program without one has nothing to compile.
    virtual void Compile() {}
    // Raises the run-time error through the scripter; a program without one
    // leaves it to the machine (EatRuntimeError).
    virtual void RuntimeError(const QString& msg) {}
    // Replaces each record's input position by (column << 20) + line, once;
    // with requiresCompilation compiles and binds first when needed. A
    // program without a source keeps its positions.
    virtual void ExpandDebugInfo(bool requiresCompilation) {}
    // Row and column (1-based) of a 0-based offset into the source text;
    // 0, 0 without a source.
    virtual void GetRowColFromSource(int pos, int& row, int& col) const;
    // The code is ready (bound, or positions expanded): the debugger's
    // breaks are planted again.
    virtual void ReplantBreaks() {}
    // What gives memory back while the code is bound (the parse tree the
    // compile scanned); none by default.
    virtual block_store_detail::Reclaimer BindingReclaimer() { return {}; }

private:
    // p, or the copy that follows it when a breakpoint patched it.
    pSimplifiedCode unpatched(pSimplifiedCode p) const
    {
        while (FSolvedAddressing && p && p->OpCode == inBreakPoint && p->Next && p->Next->vIndex == p->vIndex)
            p = p->Next;
        return p;
    }

protected:
    // script: the script this program is (its own address, for the floors
    // above), or nullptr.
    TatProgram(IMachineServices* services, TatScript* script);
    // Drops the records and what binding added to them.
    void freeInstructions();

    IMachineServices* FServices;
    TatScript* FScript;
    // First: the machines go last, after the code they run.
    TatVirtualMachines FVirtualMachines;
    QString FUnitName;
    bool FIsDebugScript = false;

    pSimplifiedCode FFirstInstruction = nullptr;
    pSimplifiedCode FLastInstruction = nullptr;
    int FInstructionCounter = -1;
    // The records; their blocks are kept for the next compile.
    TRecordStore FRecords;

    bool FCompiled = false;
    bool FSilentCompiled = false;
    bool FSolvedAddressing = false;
    bool FExpandedDebugInfo = false;

    std::unique_ptr<TatScriptInfo> FScriptInfo;
    std::unique_ptr<TatObjects> FDefInstances;
    TatObject* FIntInstance = nullptr;

    std::deque<Variant> FConstants;
    std::unique_ptr<TBindingStore> FBindingStore;
    std::unordered_map<QString, pSimplifiedCode, names::Hash, names::Equal> FEntryRecords;
    std::vector<std::pair<const void*, QString>> FRetiredInstances;

private:
    friend class TatVirtualMachine;
    void positionRowCol(int pos, int& row, int& col) const;
};
