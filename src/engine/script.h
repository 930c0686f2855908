#pragma once
// One script of a scripter: its source, its compiled instruction list, the
// machines that run it, its declarations (script information) and its own
// default instances. The compile driver, code generation, compiled-code
// streams, used units and script-defined classes extend this class.
#include "engine/instructions.h"
#include "platform/rtti/object.h"
#include "platform/variant/variant.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <vector>

class TatCustomScripter;
class TatScripts;
class TatScript;
class TatVirtualMachine;
class TatScriptInfo;
class TatObjects;
class TatObject;
class TatInternalObject;
struct TLateBoundCache;

// The machines of a script; the first is the one in use.
class TatVirtualMachines {
public:
    explicit TatVirtualMachines(TatScript* script);
    ~TatVirtualMachines();
    TatScript* Script() const { return FScript; }
    // A machine of the scripter's machine class; nullptr when the scripter
    // has none.
    TatVirtualMachine* Add();
    int Count() const { return int(FItems.size()); }
    TatVirtualMachine* Items(int i) const { return FItems.at(size_t(i)).get(); }
    void DeleteAllButFirst();

private:
    TatScript* FScript;
    std::vector<std::unique_ptr<TatVirtualMachine>> FItems;
};

class TatScript : public TObject {
    VORN_CLASS(TatScript)
public:
    explicit TatScript(TatScripts* collection);
    ~TatScript() override;
    TatScript(const TatScript&) = delete;
    TatScript& operator=(const TatScript&) = delete;

    TatScripts* Collection() const { return FCollection; }
    TatCustomScripter* Scripter() const { return FScripter; }
    TatVirtualMachines* VirtualMachines() { return &FVirtualMachines; }
    // The machine in use: the first of the collection (nullptr without one).
    TatVirtualMachine* VirtualMachine() const;
    TatScriptInfo* ScriptInfo() const { return FScriptInfo.get(); }
    TatObjects* DefInstances() const { return FDefInstances.get(); }
    TatObject* IntInstance() const { return FIntInstance; }

    // Source lines. Changing them while the script runs raises
    // EatScripterFatal and keeps the text being run; otherwise the script
    // is cleared.
    const QStringList& SourceCode() const { return FSourceCode; }
    void SetSourceCode(const QStringList& lines);
    const QString& UnitName() const { return FUnitName; }
    void SetUnitName(const QString& v) { FUnitName = v; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& v) { FFileName = v; }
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
    // True compiles, false clears; an unchanged value does nothing.
    void SetCompiled(bool value);
    bool SilentCompiled() const { return FSilentCompiled; }
    void SetSilentCompiled(bool v) { FSilentCompiled = v; }
    bool SolvedAddressing() const { return FSolvedAddressing; }
    bool ExpandedDebugInfo() const { return FExpandedDebugInfo; }

    virtual void Clear();
    virtual void Compile();
    void SilentCompile();
    // The compile driver; language front ends provide it. Until one is
    // attached it raises EatInternalError.
    virtual void CompileScript(bool silent);
    // Replaces each record's input position by (column << 20) + line, once;
    // with requiresCompilation compiles and binds first when needed.
    void ExpandDebugInfo(bool requiresCompilation);
    // Binds the list through the machine.
    void SolveAbsoluteAddressing();

    // --- Positions and errors ------------------------------------------------
    // Row and column (1-based) of a 0-based offset into the source text.
    void GetRowColFromSource(int pos, int& row, int& col) const;
    // ".\r\nSource position: row,col" of a record position.
    QString SourcePositionText(int pos) const;
    void GetInstructionRowCol(const TSimplifiedCode* code, int& row, int& col) const;
    // Hands the message to the scripter's DoRuntimeError (which raises);
    // without a scripter nothing happens.
    void RuntimeError(const QString& msg);

    // --- Binding storage (owned with the code) --------------------------------
    // A constant shared by the records of this list.
    const Variant* PoolConstant(const Variant& value);
    TLateBoundCache* NewLateBoundCache();
    void ClearBindingData();

private:
    friend class TatVirtualMachine;
    void freeInstructions();
    pSimplifiedCode allocateRecord();

    TatScripts* FCollection;
    TatCustomScripter* FScripter;
    TatVirtualMachines FVirtualMachines;
    QStringList FSourceCode;
    QString FUnitName;
    QString FFileName;
    bool FIsDebugScript = false;

    pSimplifiedCode FFirstInstruction = nullptr;
    pSimplifiedCode FLastInstruction = nullptr;
    int FInstructionCounter = -1;
    std::vector<std::unique_ptr<TSimplifiedCode[]>> FRecordBlocks;
    int FRecordsInLastBlock = 0;

    bool FCompiled = false;
    bool FSilentCompiled = false;
    bool FSolvedAddressing = false;
    bool FExpandedDebugInfo = false;
    bool FClearing = false;

    std::unique_ptr<TatScriptInfo> FScriptInfo;
    std::unique_ptr<TatObjects> FDefInstances;
    std::unique_ptr<TatInternalObject> FInternalObject;
    TatObject* FIntInstance = nullptr;

    std::deque<Variant> FConstants;
    std::vector<std::unique_ptr<TLateBoundCache>> FLateBoundCaches;
};

class TatScripts {
public:
    explicit TatScripts(TatCustomScripter* scripter) : FScripter(scripter) {}
    ~TatScripts();
    TatCustomScripter* Scripter() const { return FScripter; }
    // A new script of the scripter's script class.
    TatScript* Add();
    int Count() const { return int(FItems.size()); }
    TatScript* Items(int i) const { return FItems.at(size_t(i)).get(); }
    int IndexOf(const TatScript* script) const;
    // The first script with the unit name (any case); nullptr when none.
    TatScript* FindByUnitName(const QString& unitName) const;

private:
    TatCustomScripter* FScripter;
    std::vector<std::unique_ptr<TatScript>> FItems;
};
