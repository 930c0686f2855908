/*
 * Builds and keeps the instruction list that a machine runs, a singly linked chain of records
 * taken from FRecords. Code is appended through EmitInstruction or AttachInstruction, then marked
 * ready by SetCodeBuilt. Binding stores its constants, blocks and entry records here, and they
 * live until freeInstructions or ClearBindingData drops them. FSolvedAddressing tells whether
 * records hold compiled or bound operands, and FExpandedDebugInfo how their positions are read.
 */
#include "engine/vm/program.h"
#include "engine/host/objects.h"
#include "engine/host/scriptinfo.h"
#include "engine/vm/machine_internal.h"

// ---------------------------------------------------------------------------
// Machines

TatVirtualMachines::TatVirtualMachines(TatProgram* program) : FProgram(program) {}

TatVirtualMachines::~TatVirtualMachines() = default;

TatVirtualMachine* TatVirtualMachines::Add()
{
    // Services that answer nullptr leave the program without a machine; the process-wide default
    // is asked only when there are no services at all.
    IMachineServices* services = FProgram->Services();
    TMachineFactory factory = services ? services->MachineClass() : DefaultMachineClass();
    if (!factory)
        return nullptr;
    FItems.emplace_back(factory(FProgram));
    TatVirtualMachine* machine = FItems.back().get();
    if (services)
        machine->SetMaxNestingDepth(services->MaxNestingDepth());
    return machine;
}

// The first machine stays because VirtualMachine() hands it out as the one in use; pointers to the
// others dangle after this.
void TatVirtualMachines::DeleteAllButFirst()
{
    if (FItems.size() > 1)
        FItems.erase(FItems.begin() + 1, FItems.end());
}

// ---------------------------------------------------------------------------
// Life cycle

TatProgram::TatProgram(IMachineServices* services, TatScript* script)
    : FServices(services), FScript(script), FVirtualMachines(this)
{
    FScriptInfo = std::make_unique<TatScriptInfo>(this);
    FDefInstances = std::make_unique<TatObjects>(FServices ? FServices->Classes() : nullptr);
    // Last, because the factory gets this program, whose script information and default instances
    // must exist by then.
    FVirtualMachines.Add();
}

TatProgram::~TatProgram() = default;

// ---------------------------------------------------------------------------
// The instruction list

pSimplifiedCode TatProgram::EmitInstruction(TInstruction opcode)
{
    pSimplifiedCode code = FRecords.Add();
    code->OpCode = opcode;
    AttachInstruction(code);
    return code;
}

void TatProgram::AttachInstruction(pSimplifiedCode code)
{
    // The counter starts at -1, so the first record gets index 0.
    ++FInstructionCounter;
    code->Next = nullptr;
    if (FLastInstruction)
        FLastInstruction->Next = code;
    else
        FFirstInstruction = code;
    FLastInstruction = code;
}

pSimplifiedCode TatProgram::DetachLastInstruction()
{
    pSimplifiedCode last = FLastInstruction;
    if (!last || last == FFirstInstruction)
        return nullptr;
    // Records have no backward link, so the new last one is found by walking from the first: with
    // A, B, C the walk stops at B and the counter falls from 2 to 1.
    pSimplifiedCode before = FFirstInstruction;
    while (before->Next != last)
        before = before->Next;
    FLastInstruction = before;
    --FInstructionCounter;
    return last;
}

void TatProgram::freeInstructions()
{
    FFirstInstruction = nullptr;
    FLastInstruction = nullptr;
    FInstructionCounter = -1;
    FRecords.Clear();
    ClearBindingData();
}

void TatProgram::SetCodeBuilt(bool positionsExpanded)
{
    FCompiled = true;
    FSilentCompiled = true;
    FSolvedAddressing = false;
    FExpandedDebugInfo = positionsExpanded;
    FScriptInfo->SetCodeSize(InstructionCount());
    FScriptInfo->SetUnitName(FUnitName);
}

// ---------------------------------------------------------------------------
// Binding storage

const Variant* TatProgram::PoolConstant(const Variant& value)
{
    // A deque does not move its elements on push_back, so addresses given out earlier hold until
    // ClearBindingData.
    FConstants.push_back(value);
    return &FConstants.back();
}

TBindingStore& TatProgram::BindingStore()
{
    if (!FBindingStore)
        FBindingStore = std::make_unique<TBindingStore>();
    return *FBindingStore;
}

void TatProgram::ClearBindingData()
{
    FConstants.clear();
    if (FBindingStore)
        FBindingStore->Clear();
    FEntryRecords.clear();
}

void TatProgram::RetireInstance(const TObject* instance, const QString& text)
{
    // The address serves only as a key for RetiredInstanceText and the comparison below; it is not
    // dereferenced.
    FRetiredInstances.emplace_back(instance, text);
    // Only calls bound to a default instance (not those whose object a
    // with statement sets).
    for (pSimplifiedCode r = FFirstInstruction; r; r = r->Next)
        if (r->OpCode == inCallProc && r->vInteger != -1 && r->vPointer == instance)
            r->Compute = &TatMachineHandlers::hRetiredInstance;
}

TatProgram::StreamFields TatProgram::CompiledFields(const TSimplifiedCode& r) const
{
    StreamFields f{uint64_t(r.valueInt64), uint64_t(r.vSave2), r.vInteger1, r.vSmallInt};
    const bool hostCall = r.OpCode == inCallProc || r.OpCode == inCallClassProc;
    if (hostCall)
        f.data = 0;
    if (!FSolvedAddressing)
        return f;
    // Binding has replaced these operands: a host call's second half comes back from its
    // THostCall, a fused run's fields from originalFields().
    if (hostCall) {
        f.save2 = uint64_t(static_cast<const THostCall*>(r.vPointer2)->memberRef);
    } else if (const auto* run = static_cast<const TFusedExpr*>(r.Binding())) {
        const TFusedExpr::Original o = run->originalFields();
        f.save2 = uint64_t(o.vSave2);
        f.vInteger1 = o.vInteger1;
        f.vSmallInt = o.vSmallInt;
    }
    return f;
}

QString TatProgram::RetiredInstanceText(const void* instance) const
{
    for (const auto& [retired, text] : FRetiredInstances)
        if (retired == instance)
            return text;
    return QString();
}

// ---------------------------------------------------------------------------
// Positions

void TatProgram::GetRowColFromSource(int pos, int& row, int& col) const
{
    row = 0;
    col = 0;
}

// A record position, expanded or still an offset, as row and column.
void TatProgram::positionRowCol(int pos, int& row, int& col) const
{
    if (FExpandedDebugInfo) {
        row = int(uint32_t(pos) & 0xFFFFF);
        col = int(uint32_t(pos) >> 20);
    } else {
        GetRowColFromSource(pos, row, col);
    }
}

QString TatProgram::SourcePositionText(int pos) const
{
    int row, col;
    positionRowCol(pos, row, col);
    return QStringLiteral(".\r\nSource position: ") + QString::number(row) + u',' + QString::number(col);
}

void TatProgram::GetInstructionRowCol(const TSimplifiedCode* code, int& row, int& col) const
{
    row = 0;
    col = 0;
    if (code)
        positionRowCol(code->DebugInfo(), row, col);
}
