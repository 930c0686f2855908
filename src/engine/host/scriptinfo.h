#pragma once
// What a script declares: its routines with their arguments and locals,
// its globals, its main routine and kind. The compilers fill it; the
// machine reads it to call routines by name; watches read and write
// variable values through it while the script runs.
#include "engine/vm/instructions.h"
#include "engine/host/registry.h"
#include "engine/names.h"
#include "platform/variant/variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

class TatProgram;
class TatScript;
class TatClass;
class TatScripterLibrary;
class TatScriptInfo;
class TatRoutineInfo;
class TatRoutinesInfo;
class TatVariablesInfo;

enum TatScriptBehavior : uint8_t { sbNormal, sbClass, sbForm };
enum TatCallingConvention : uint8_t { ccStdCall, ccRegister, ccPascal, ccCDecl, ccSafeCall };
enum TatRoutineVisibility : uint8_t { rvPublic, rvPrivate };
enum TatVariableVisibility : uint8_t { vvPublic, vvPrivate };

// System type code of a declared type text (lower-cased, exact): "integer"
// 0, "boolean" 1, ..., "tdatetime" 1112; another text gives 7 with a
// declared class, else -1.
int SystemTypeOf(const QString& typeText, bool hasDeclaredClass);

class TatVariableInfo {
public:
    explicit TatVariableInfo(TatVariablesInfo* collection);

    TatVariablesInfo* Collection() const { return FCollection; }
    int Index() const;

    const QString& VarName() const { return FVarName; }
    void SetVarName(const QString& v);
    int DeclarationSourcePos() const { return FDeclarationSourcePos; }
    void SetDeclarationSourcePos(int v) { FDeclarationSourcePos = v; }
    int ArgIndex() const { return FArgIndex; }
    void SetArgIndex(int v) { FArgIndex = v; }
    TatArgumentModifier Modifier() const { return FModifier; }
    void SetModifier(TatArgumentModifier v) { FModifier = v; }
    bool Global() const { return FGlobal; }
    void SetGlobal(bool v) { FGlobal = v; }
    TatClass* DeclaredClass() const { return FDeclaredClass; }
    void SetDeclaredClass(TatClass* v) { FDeclaredClass = v; }
    QString DeclaredClassName() const;
    void SetDeclaredClassName(const QString& v) { SetTypeFromString(v); }
    const QString& TypeDecl() const { return FTypeDecl; }
    void SetTypeDecl(const QString& v) { FTypeDecl = v; }
    int SystemType() const { return FSystemType; }
    void SetSystemType(int v) { FSystemType = v; }
    TatVariableVisibility Visibility() const { return FVisibility; }
    void SetVisibility(TatVariableVisibility v) { FVisibility = v; }

    // The name starts with "#": an engine-internal variable.
    bool Internal() const { return FVarName.startsWith(u'#'); }
    TatScriptInfo* ScriptInfo() const;
    // The owning routine; nullptr for a global.
    TatRoutineInfo* Routine() const;
    // Frame slot: the index among the globals, or for a routine's variable
    // its index minus the routine's argument count.
    int VarIndex() const;
    // Declared class from the registry, then the system type from TypeDecl.
    void SetTypeFromString(const QString& typeText);
    bool SameDeclaration(const TatVariableInfo* other) const;
    void Assign(const TatVariableInfo& source);

    // The variable's value in the machine while it exists (globals once the
    // global part has run; locals while their routine runs); otherwise
    // EatScriptInfoError.
    Variant Value() const;
    void SetValue(const Variant& v);
    // A global's value where it is kept, to change in place (its elements);
    // nullptr for a routine's variable or a script without a machine.
    Variant* ValueSlot() const;

private:
    friend class TatVariablesInfo;
    TatVariablesInfo* FCollection;
    int FPosition = -1;   // index in the collection, set when added
    QString FVarName;
    int FDeclarationSourcePos = 0;
    int FArgIndex = -1;
    TatArgumentModifier FModifier = moNone;
    TatClass* FDeclaredClass = nullptr;
    bool FGlobal = false;
    QString FTypeDecl;
    int FSystemType = -1;
    TatVariableVisibility FVisibility = vvPublic;
};

class TatVariablesInfo {
public:
    // Owned by a routine (arguments and locals) or by the script
    // information (globals).
    TatVariablesInfo(TatRoutineInfo* routine, TatScriptInfo* scriptInfo) : FRoutine(routine), FScriptInfo(scriptInfo) {}
    TatRoutineInfo* Routine() const { return FRoutine; }
    TatScriptInfo* OwnerScriptInfo() const { return FScriptInfo; }
    int Count() const { return int(FItems.size()); }
    TatVariableInfo* Items(int i) const { return FItems.at(size_t(i)).get(); }
    TatVariableInfo* operator[](int i) const { return Items(i); }
    TatVariableInfo* Add();
    // The last variable of the name; -1 / nullptr when none.
    int IndexOf(const QString& name) const;
    TatVariableInfo* FindByName(const QString& name) const;
    int IndexOfItem(const TatVariableInfo* v) const;
    void Clear()
    {
        FItems.clear();
        FByName.clear();
        FByNameValid = false;
    }
    void Assign(const TatVariablesInfo& source);

private:
    friend class TatVariableInfo;
    void nameChanged(const TatVariableInfo* v, const QString& oldName);

    TatRoutineInfo* FRoutine;
    TatScriptInfo* FScriptInfo;
    std::vector<std::unique_ptr<TatVariableInfo>> FItems;
    // The last variable of each (non-empty) name, built on the first lookup
    // among more than kLinearLookup variables and kept up to date while
    // variables are added and named.
    static constexpr int kLinearLookup = 12;
    mutable std::unordered_map<QString, int, names::Hash, names::Equal> FByName;
    mutable bool FByNameValid = false;
};

class TatRoutineInfo {
public:
    explicit TatRoutineInfo(TatRoutinesInfo* collection);

    TatRoutinesInfo* Collection() const { return FCollection; }
    const QString& Name() const { return FName; }
    void SetName(const QString& v);
    TatVariablesInfo* Variables() { return &FVariables; }
    const TatVariablesInfo* Variables() const { return &FVariables; }
    void SetVariables(const TatVariablesInfo& v) { FVariables.Assign(v); }
    pSimplifiedCode DeclarationInstruction() const { return FDeclarationInstruction; }
    void SetDeclarationInstruction(pSimplifiedCode v) { FDeclarationInstruction = v; }
    bool IsFunction() const { return FIsFunction; }
    void SetIsFunction(bool v) { FIsFunction = v; }
    int ArgCount() const { return FArgCount; }
    void SetArgCount(int v) { FArgCount = v; }
    int ByRefArgMask() const { return FByRefArgMask; }
    void SetByRefArgMask(int v) { FByRefArgMask = v; }
    int ResultIndex() const { return FResultIndex; }
    void SetResultIndex(int v) { FResultIndex = v; }
    TatRoutineInfo* Prototype() const { return FPrototype; }
    void SetPrototype(TatRoutineInfo* v) { FPrototype = v; }
    TatCallingConvention CallingConvention() const { return FCallingConvention; }
    void SetCallingConvention(TatCallingConvention v) { FCallingConvention = v; }
    const QString& ExternalDll() const { return FExternalDll; }
    void SetExternalDll(const QString& v) { FExternalDll = v; }
    const QString& ExternalName() const { return FExternalName; }
    void SetExternalName(const QString& v) { FExternalName = v; }
    const QString& ResultTypeDecl() const { return FResultTypeDecl; }
    // Stores the text and resolves the result class from it.
    void SetResultTypeDecl(const QString& v);
    QString ResultClassName() const;
    // Resolves the result class from the name without storing it as type text.
    void SetResultClassName(const QString& v);
    TatClass* ResultClass() const { return FResultClass; }
    TClass ResultClassRef() const;
    TatRoutineVisibility Visibility() const { return FVisibility; }
    void SetVisibility(TatRoutineVisibility v) { FVisibility = v; }

    TatVariableInfo* VariableByName(const QString& name) const { return FVariables.FindByName(name); }
    int LocalVarCount() const { return FVariables.Count() - FArgCount; }
    TatScriptInfo* ScriptInfo() const;
    // Appends a variable; an argument (argIndex >= 0) raises ArgCount, a var
    // argument sets its bit in ByRefArgMask.
    TatVariableInfo* DeclareVariable(const QString& name, int sourcePos, int argIndex, TatArgumentModifier modifier);
    bool IsByRefArg(int n) const { return (FByRefArgMask & int(1u << (unsigned(n) & 31))) != 0; }
    bool Internal() const { return FName.startsWith(u'#'); }
    void Assign(const TatRoutineInfo& source);
    // Makes an external routine (ExternalDll, ExternalName and
    // CallingConvention filled) callable: loads the library "_DLL_" of the
    // routine's scripter and binds the routine as a method of its class.
    // Nothing of the routine's own library is loaded or resolved here.
    // Binding lists the unit "_DLL_" among the script's used units, unless
    // listUnit is false (code read from a stream lists it already).
    void PrepareExternalClass(bool listUnit = true);

private:
    void resolveResultClass(const QString& name);

    friend class TatRoutinesInfo;
    TatRoutinesInfo* FCollection;
    int FPosition = -1;   // index in the collection, set when added
    TatVariablesInfo FVariables;
    QString FName;
    pSimplifiedCode FDeclarationInstruction = nullptr;
    bool FIsFunction = false;
    int FArgCount = 0;
    int FByRefArgMask = 0;
    int FResultIndex = 0;
    TatRoutineInfo* FPrototype = nullptr;
    TatCallingConvention FCallingConvention = ccStdCall;
    QString FExternalDll;
    QString FExternalName;
    QString FResultTypeDecl;
    TatClass* FResultClass = nullptr;
    TatRoutineVisibility FVisibility = rvPublic;
};

// The library of external routines installs these at start (the engine
// knows it only by its name "_DLL_").
struct TExternalRoutineHooks {
    // Binds the routine as a method of the library instance; listUnit adds
    // the used unit "_DLL_" to the routine's script.
    void (*Bind)(TatRoutineInfo* routine, TatScripterLibrary* library, bool listUnit) = nullptr;
    // Removes and frees the scripter's library instances created for the
    // script (the script is being cleared).
    void (*Release)(TatScript* script) = nullptr;
};
const TExternalRoutineHooks& ExternalRoutineHooks();
void SetExternalRoutineHooks(const TExternalRoutineHooks& hooks);

class TatRoutinesInfo {
public:
    explicit TatRoutinesInfo(TatScriptInfo* scriptInfo) : FScriptInfo(scriptInfo) {}
    TatScriptInfo* ScriptInfo() const { return FScriptInfo; }
    int Count() const { return int(FItems.size()); }
    TatRoutineInfo* Items(int i) const { return FItems.at(size_t(i)).get(); }
    TatRoutineInfo* operator[](int i) const { return Items(i); }
    TatRoutineInfo* Add();
    // The first routine of the name; -1 when none.
    int IndexOf(const QString& name) const;
    void GetNames(QStringList& names) const;
    void Clear()
    {
        FItems.clear();
        FByName.clear();
        FByNameValid = false;
    }
    void Assign(const TatRoutinesInfo& source);

private:
    friend class TatRoutineInfo;
    void nameChanged(const TatRoutineInfo* r, const QString& oldName);

    TatScriptInfo* FScriptInfo;
    std::vector<std::unique_ptr<TatRoutineInfo>> FItems;
    // The first routine of each (non-empty) name, built on first lookup and
    // kept up to date while routines are added and named.
    mutable std::unordered_map<QString, int, names::Hash, names::Equal> FByName;
    mutable bool FByNameValid = false;
};

class TatScriptInfo {
public:
    explicit TatScriptInfo(TatProgram* program);

    TatRoutinesInfo* Routines() { return &FRoutines; }
    const TatRoutinesInfo* Routines() const { return &FRoutines; }
    void SetRoutines(const TatRoutinesInfo& v) { FRoutines.Assign(v); }
    TatVariablesInfo* Globals() { return &FGlobals; }
    const TatVariablesInfo* Globals() const { return &FGlobals; }
    void SetGlobals(const TatVariablesInfo& v) { FGlobals.Assign(v); }
    QString MainRoutineName() const;
    // The routine of the name, or nullptr when there is none.
    void SetMainRoutineName(const QString& v);
    TatRoutineInfo* MainRoutine() const { return FMainRoutine; }
    void SetMainRoutine(TatRoutineInfo* v) { FMainRoutine = v; }
    const QString& ScriptClassName() const { return FScriptClassName; }
    void SetScriptClassName(const QString& v) { FScriptClassName = v; }
    const QString& FormResource() const { return FFormResource; }
    void SetFormResource(const QString& v) { FFormResource = v; }
    TatScriptBehavior Behavior() const { return FBehavior; }
    void SetBehavior(TatScriptBehavior v) { FBehavior = v; }
    const QString& UnitName() const { return FUnitName; }
    void SetUnitName(const QString& v) { FUnitName = v; }
    int CodeSize() const { return FCodeSize; }
    void SetCodeSize(int v) { FCodeSize = v; }
    // The program the information declares, and the script it is for the
    // floors above (nullptr for a program built without one).
    TatProgram* Program() const { return FProgram; }
    TatScript* Script() const { return FScript; }
    bool IsForm() const { return FBehavior == sbForm; }
    bool IsClass() const { return FBehavior == sbClass; }

    // Empties routines, globals, form resource, class and unit name;
    // behaviour back to sbNormal (main routine and code size stay).
    void Clear();
    TatRoutineInfo* RoutineByName(const QString& name) const;
    // Always appends.
    TatRoutineInfo* DeclareRoutine(const QString& name, pSimplifiedCode declInstruction, bool isFunction);
    // Rebuilds the routine list from the inPrepare records of the script's
    // code and counts the records into CodeSize.
    void RebuildRoutines();
    // The same from the code's inPrepare records, given in code order, and
    // its record count (a reader that has them at hand).
    void RebuildRoutines(const std::vector<pSimplifiedCode>& entries, int codeSize);

private:
    TatRoutinesInfo FRoutines;
    int FCodeSize = 0;
    TatVariablesInfo FGlobals;
    TatProgram* FProgram;
    TatScript* FScript;
    TatRoutineInfo* FMainRoutine = nullptr;
    QString FScriptClassName;
    QString FFormResource;
    TatScriptBehavior FBehavior = sbNormal;
    QString FUnitName;
};
