/*
 * Holds what is known of a script's routines, their variables and the globals, and gives access to
 * the variables' values in the machine. Names are found whatever their case through indexes built
 * on demand; a rename goes through nameChanged so that a built index stays right or is dropped.
 * Among equal names the last variable wins, but the first routine. Globals are read from the
 * bottom of the machine's stack, locals relative to the running frame, which works only while
 * their routine runs. Arguments have to be declared before locals, since stack offsets are derived
 * from list positions.
 */
#include "engine/host/scriptinfo.h"
#include "engine/errors.h"
#include "engine/vm/machine.h"
#include "engine/names.h"
#include "engine/vm/machine_services.h"
#include "engine/vm/program.h"

#include <algorithm>

// The table is asked first, so a built-in name wins over a registered class. INTEGER gives 0; a
// name missing from the table gives 7, the code of tobject, when a class was found for it, and -1
// otherwise.
int SystemTypeOf(const QString& typeText, bool hasDeclaredClass)
{
    // Found whatever the case, without a lower-cased copy.
    static const std::unordered_map<QString, int, names::Hash, names::Equal> codes = {
        {QStringLiteral("integer"), 0},      {QStringLiteral("boolean"), 1},    {QStringLiteral("char"), 2},
        {QStringLiteral("extended"), 3},     {QStringLiteral("shortstring"), 4}, {QStringLiteral("pointer"), 5},
        {QStringLiteral("pansichar"), 6},    {QStringLiteral("tobject"), 7},    {QStringLiteral("class"), 8},
        {QStringLiteral("widechar"), 9},     {QStringLiteral("pchar"), 10},     {QStringLiteral("pwidechar"), 10},
        {QStringLiteral("ansistring"), 11},  {QStringLiteral("currency"), 12},  {QStringLiteral("variant"), 13},
        {QStringLiteral("interface"), 14},   {QStringLiteral("widestring"), 15}, {QStringLiteral("int64"), 16},
        {QStringLiteral("string"), 17},      {QStringLiteral("longint"), 100},  {QStringLiteral("cardinal"), 200},
        {QStringLiteral("longword"), 300},   {QStringLiteral("single"), 400},   {QStringLiteral("byte"), 502},
        {QStringLiteral("shortint"), 602},   {QStringLiteral("word"), 709},     {QStringLiteral("smallint"), 809},
        {QStringLiteral("double"), 912},     {QStringLiteral("real"), 1012},    {QStringLiteral("tdatetime"), 1112},
        {QStringLiteral("comp"), 1212},
    };
    auto it = codes.find(QStringView(typeText));
    if (it != codes.end())
        return it->second;
    return hasDeclaredClass ? 7 : -1;
}

// ---------------------------------------------------------------------------
// Variables

TatVariableInfo::TatVariableInfo(TatVariablesInfo* collection) : FCollection(collection) {}

int TatVariableInfo::Index() const
{
    if (!FCollection)
        return -1;
    // The stored position is a shortcut that is trusted only if this very item still sits there;
    // otherwise the list is searched. A variable without a collection has index -1.
    if (FPosition >= 0 && FPosition < FCollection->Count() && FCollection->Items(FPosition) == this)
        return FPosition;
    return FCollection->IndexOfItem(this);
}

void TatVariableInfo::SetVarName(const QString& v)
{
    // The old name is saved first because nameChanged needs both: the old one as a parameter, the
    // new one read from the variable itself.
    const QString old = FVarName;
    FVarName = v;
    if (FCollection)
        FCollection->nameChanged(this, old);
}

QString TatVariableInfo::DeclaredClassName() const { return FDeclaredClass ? FDeclaredClass->Name() : QString(); }

TatRoutineInfo* TatVariableInfo::Routine() const { return FCollection ? FCollection->Routine() : nullptr; }

TatScriptInfo* TatVariableInfo::ScriptInfo() const
{
    if (!FCollection)
        return nullptr;
    // A collection belongs either to a routine or directly to a script. Locals reach the script
    // through their routine, globals through the collection's owner.
    if (TatRoutineInfo* r = FCollection->Routine())
        return r->ScriptInfo();
    return FCollection->OwnerScriptInfo();
}

// Offset of the variable from its frame's base. Arguments lie below the base: with two arguments
// and one local, list positions 0, 1 and 2 become -2, -1 and 0. Globals keep their list position.
// The result changes while arguments are still being declared, because ArgCount grows.
int TatVariableInfo::VarIndex() const
{
    const int index = Index();
    if (TatRoutineInfo* r = Routine())
        return index - r->ArgCount();
    return index;
}

void TatVariableInfo::SetTypeFromString(const QString& typeText)
{
    // Cleared first so that a missing program or scripter does not leave the class of an earlier
    // type behind.
    FDeclaredClass = nullptr;
    if (TatScriptInfo* info = ScriptInfo())
        if (TatProgram* program = info->Program())
            if (IScripterServices* scripter = program->Services())
                FDeclaredClass = scripter->Classes()->ClassByName(typeText);
    // Has to follow the class lookup, whose outcome decides between 7 and -1 for names outside the
    // table.
    FSystemType = SystemTypeOf(FTypeDecl, FDeclaredClass != nullptr);
}

bool TatVariableInfo::SameDeclaration(const TatVariableInfo* other) const
{
    return other && names::sameText(FVarName, other->FVarName) && FArgIndex == other->FArgIndex
           && FModifier == other->FModifier && FDeclaredClass == other->FDeclaredClass;
}

// Leaves out the type text, the system type and the visibility, which TatVariablesInfo::Assign
// copies itself. The name is stored without nameChanged, so the collection's name index must not
// be in use at this point.
void TatVariableInfo::Assign(const TatVariableInfo& source)
{
    FVarName = source.FVarName;
    FDeclarationSourcePos = source.FDeclarationSourcePos;
    FArgIndex = source.FArgIndex;
    FModifier = source.FModifier;
    FDeclaredClass = source.FDeclaredClass;
    FGlobal = source.FGlobal;
}

namespace {
// Gives null when any link from the variable over its script information and program to the
// machine is missing; callers decide whether that is an error.
TatVirtualMachine* machineOf(const TatVariableInfo* v)
{
    TatScriptInfo* info = v->ScriptInfo();
    TatProgram* program = info ? info->Program() : nullptr;
    return program ? program->VirtualMachine() : nullptr;
}

// The slot of a routine's variable in the running frame, or an error.
Variant& localSlot(const TatVariableInfo* v, TatVirtualMachine* machine, bool writing)
{
    TatRoutineInfo* routine = v->Routine();
    const QString routineName = routine ? routine->Name() : QString();
    // The machine's prepare instruction identifies the routine now running. None means that no
    // routine runs, so there is no frame to look into.
    pSimplifiedCode prepare = machine ? machine->PrepareInstruction() : nullptr;
    if (!prepare)
        RaiseScriptInfoError(QStringLiteral("Variable '%1' is only available while routine '%2' is running")
                                 .arg(v->VarName(), routineName));
    // The frame on top must belong to the variable's own routine, or the offset would hit a slot
    // of another one. Routines are compared by name, whatever the case.
    if (prepare->OpCode != inPrepare || !names::sameText(prepare->String(), routineName)) {
        if (writing)
            RaiseScriptInfoError(QStringLiteral("Variable '%1' is not available during execution of routine '%2'")
                                     .arg(v->VarName(), prepare->String()));
        RaiseScriptInfoError(
            QStringLiteral("Variable '%1' of routine '%2' is not available during execution of routine '%3'")
                .arg(v->VarName(), routineName, prepare->String()));
    }
    // With the base at 10 and two arguments, the arguments are in slots 8 and 9 and the first
    // local in slot 10. In a recursive routine this is the innermost call.
    return machine->StackSlot(machine->StackBase() + v->VarIndex());
}
} // namespace

// A global without a machine reads as an empty Variant, whereas a local outside its running
// routine raises an error. References are followed, so the caller gets the value and not the link.
Variant TatVariableInfo::Value() const
{
    TatVirtualMachine* machine = machineOf(this);
    if (FCollection && !FCollection->Routine()) {
        if (!machine)
            return Variant();
        // Globals have to be set up before their slots are touched, as they may be asked for
        // before the script has run.
        machine->InitializeGlobals();
        return machine->StackSlot(VarIndex()).deref();
    }
    return localSlot(this, machine, false).deref();
}

// Direct access to a global's storage. A local gives nullptr instead of the error that Value
// raises, and so does a missing machine.
Variant* TatVariableInfo::ValueSlot() const
{
    TatVirtualMachine* machine = machineOf(this);
    if (!FCollection || FCollection->Routine() || !machine)
        return nullptr;
    machine->InitializeGlobals();
    return &machine->StackSlot(VarIndex()).deref();
}

void TatVariableInfo::SetValue(const Variant& v)
{
    TatVirtualMachine* machine = machineOf(this);
    if (FCollection && !FCollection->Routine()) {
        // Without a machine there is nowhere to store a global, and the assignment is dropped
        // silently.
        if (!machine)
            return;
        machine->InitializeGlobals();
        machine->StackSlot(VarIndex()) = v.deref();
        return;
    }
    localSlot(this, machine, true) = v.deref();
}

TatVariableInfo* TatVariablesInfo::Add()
{
    FItems.push_back(std::make_unique<TatVariableInfo>(this));
    // Items are held by pointer, so a returned variable keeps its address as the list grows. It is
    // still nameless here and enters a built index through SetVarName.
    FItems.back()->FPosition = Count() - 1;
    return FItems.back().get();
}

void TatVariablesInfo::nameChanged(const TatVariableInfo* v, const QString& oldName)
{
    // The same name in another case keeps its place in the index.
    if (!FByNameValid || names::sameText(oldName, v->VarName()))
        return;
    // The index maps a name to the last variable bearing it. If this variable held the entry for
    // its old name, an earlier namesake may have to take over, which only a rebuild can find.
    const int i = v->Index();
    if (!oldName.isEmpty()) {
        // the old name may now belong to an earlier variable: look again later
        const auto it = FByName.find(oldName);
        if (it != FByName.end() && it->second == i) {
            FByNameValid = false;
            FByName.clear();
            return;
        }
    }
    if (v->VarName().isEmpty())
        return;
    // A new key starts at 0, which max replaces by the position. If variable 2 takes a name whose
    // entry is 5, the entry stays 5, so the later variable goes on hiding the earlier one.
    int& last = FByName[v->VarName()];
    last = std::max(last, i);
}

// Returns the last variable of that name, or -1. Nameless variables are never put in the index, so
// an empty name is searched for directly, also from the end.
int TatVariablesInfo::IndexOf(const QString& name) const
{
    if (name.isEmpty()) {
        for (int i = Count() - 1; i >= 0; --i)
            if (FItems[size_t(i)]->VarName().isEmpty())
                return i;
        return -1;
    }
    if (!FByNameValid) {
        // A routine's few variables are looked through; an index pays from
        // a dozen or so on.
        if (Count() <= kLinearLookup) {
            for (int i = Count() - 1; i >= 0; --i)
                if (names::sameText(FItems[size_t(i)]->VarName(), name))
                    return i;
            return -1;
        }
        FByName.clear();
        // Going upwards lets a later variable overwrite an earlier namesake, which gives the same
        // answer as the backward search above.
        for (int i = 0; i < Count(); ++i)
            if (!FItems[size_t(i)]->VarName().isEmpty())
                FByName[FItems[size_t(i)]->VarName()] = i;
        FByNameValid = true;
    }
    const auto it = FByName.find(name);
    return it == FByName.end() ? -1 : it->second;
}

TatVariableInfo* TatVariablesInfo::FindByName(const QString& name) const
{
    const int i = IndexOf(name);
    return i >= 0 ? FItems[size_t(i)].get() : nullptr;
}

int TatVariablesInfo::IndexOfItem(const TatVariableInfo* v) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == v)
            return int(i);
    return -1;
}

void TatVariablesInfo::Assign(const TatVariablesInfo& source)
{
    // Clear would empty the source as well if a list were assigned to itself.
    if (&source == this)
        return;
    Clear();
    for (const auto& v : source.FItems) {
        TatVariableInfo* copy = Add();
        copy->Assign(*v);
        // These are the fields that TatVariableInfo::Assign does not copy.
        copy->SetTypeDecl(v->TypeDecl());
        copy->SetSystemType(v->SystemType());
        copy->SetVisibility(v->Visibility());
    }
}

// ---------------------------------------------------------------------------
// Routines

TatRoutineInfo::TatRoutineInfo(TatRoutinesInfo* collection) : FCollection(collection), FVariables(this, nullptr) {}

TatScriptInfo* TatRoutineInfo::ScriptInfo() const { return FCollection ? FCollection->ScriptInfo() : nullptr; }

// An argIndex of 0 or more makes the variable an argument, a negative one a local. The argument
// count feeds VarIndex, so the arguments must come first in the list.
TatVariableInfo* TatRoutineInfo::DeclareVariable(const QString& name, int sourcePos, int argIndex,
                                                 TatArgumentModifier modifier)
{
    TatVariableInfo* v = FVariables.Add();
    v->SetVarName(name);
    v->SetDeclarationSourcePos(sourcePos);
    v->SetArgIndex(argIndex);
    v->SetModifier(modifier);
    if (argIndex >= 0)
        ++FArgCount;
    // Bit n marks argument n as passed by reference: var arguments 0 and 2 give 1 + 4 = 5. Masking
    // with 31 keeps the shift within the 32 bits, so argument 32 shares the bit of argument 0.
    if (modifier == moVar)
        FByRefArgMask |= int(1u << (unsigned(argIndex) & 31));
    return v;
}

// Without a program or scripter the class found earlier stays; otherwise the result of the lookup
// replaces it.
void TatRoutineInfo::resolveResultClass(const QString& name)
{
    if (TatScriptInfo* info = ScriptInfo())
        if (TatProgram* program = info->Program())
            if (IScripterServices* scripter = program->Services())
                FResultClass = scripter->Classes()->ClassByName(name);
}

void TatRoutineInfo::SetResultTypeDecl(const QString& v)
{
    FResultTypeDecl = v;
    resolveResultClass(v);
}

QString TatRoutineInfo::ResultClassName() const { return FResultClass ? FResultClass->Name() : QString(); }

// Changes the class alone; the declared type text stays as it was, unlike in SetResultTypeDecl.
void TatRoutineInfo::SetResultClassName(const QString& v) { resolveResultClass(v); }

TClass TatRoutineInfo::ResultClassRef() const { return FResultClass ? FResultClass->ClassRef() : nullptr; }

namespace {
// One set of hooks shared by all scripts of the process. Bind must be installed before
// PrepareExternalClass is called, which otherwise raises an error.
TExternalRoutineHooks g_externalHooks;
}

const TExternalRoutineHooks& ExternalRoutineHooks() { return g_externalHooks; }
void SetExternalRoutineHooks(const TExternalRoutineHooks& hooks) { g_externalHooks = hooks; }

// Hands this routine to the installed Bind hook together with the _DLL_ library, loaded through
// the scripter. A routine that has no scripter behind it ends in an error.
void TatRoutineInfo::PrepareExternalClass(bool listUnit)
{
    TatScriptInfo* info = ScriptInfo();
    TatProgram* program = info ? info->Program() : nullptr;
    IScripterServices* scripter = program ? program->Services() : nullptr;
    if (!scripter)
        RaiseInternalError(QStringLiteral("Default script is not available"));
    TatScripterLibrary* library = scripter->LoadLibrary(QStringLiteral("_DLL_"), true, false);
    if (!g_externalHooks.Bind)
        RaiseInternalError(QStringLiteral("Library '_DLL_' not found"));
    g_externalHooks.Bind(this, library, listUnit);
}

void TatRoutineInfo::Assign(const TatRoutineInfo& source)
{
    // Copying the variables goes through Add, not DeclareVariable, so the argument count and the
    // by-reference mask are not built up on the way and are copied below.
    FVariables.Assign(source.FVariables);
    SetName(source.FName);
    // The copy points at the same instruction record and result class as the source; neither is
    // duplicated.
    FDeclarationInstruction = source.FDeclarationInstruction;
    FIsFunction = source.FIsFunction;
    FArgCount = source.FArgCount;
    FByRefArgMask = source.FByRefArgMask;
    FResultIndex = source.FResultIndex;
    FCallingConvention = source.FCallingConvention;
    FExternalDll = source.FExternalDll;
    FExternalName = source.FExternalName;
    FResultTypeDecl = source.FResultTypeDecl;
    FResultClass = source.FResultClass;
}

void TatRoutineInfo::SetName(const QString& v)
{
    const QString old = FName;
    FName = v;
    if (FCollection)
        FCollection->nameChanged(this, old);
}

TatRoutineInfo* TatRoutinesInfo::Add()
{
    FItems.push_back(std::make_unique<TatRoutineInfo>(this));
    FItems.back()->FPosition = Count() - 1;
    return FItems.back().get();
}

void TatRoutinesInfo::nameChanged(const TatRoutineInfo* r, const QString& oldName)
{
    // The same name in another case keeps its place in the index.
    if (!FByNameValid || names::sameText(oldName, r->Name()))
        return;
    const int i = r->FPosition;
    // Checks that the stored position still holds this routine. If not, the index cannot be
    // adjusted in place and is dropped, to be rebuilt by the next lookup.
    const bool placed = i >= 0 && i < Count() && FItems[size_t(i)].get() == r;
    const auto old = oldName.isEmpty() ? FByName.end() : FByName.find(oldName);
    if (!placed || (old != FByName.end() && old->second == i)) {
        // the old name may now belong to a later routine: look again later
        FByNameValid = false;
        FByName.clear();
        return;
    }
    if (r->Name().isEmpty())
        return;
    // Here the first routine of a name wins, so the smaller position is kept: routine 1 renamed to
    // a name held by 4 takes the entry over. try_emplace is needed because a key defaulting to 0
    // would always win against min.
    const auto [it, added] = FByName.try_emplace(r->Name(), i);
    if (!added)
        it->second = std::min(it->second, i);
}

int TatRoutinesInfo::IndexOf(const QString& name) const
{
    if (name.isEmpty()) {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i]->Name().isEmpty())
                return int(i);
        return -1;
    }
    if (!FByNameValid) {
        FByName.clear();
        // Going downwards makes the earliest routine of a name the last one written, and so the
        // one found.
        for (int i = Count() - 1; i >= 0; --i)
            if (!FItems[size_t(i)]->Name().isEmpty())
                FByName[FItems[size_t(i)]->Name()] = i;
        FByNameValid = true;
    }
    const auto it = FByName.find(name);
    return it == FByName.end() ? -1 : it->second;
}

void TatRoutinesInfo::GetNames(QStringList& list) const
{
    list.clear();
    // The names are in list order, nameless routines included, so a position in the result is also
    // the routine's index.
    for (const auto& r : FItems)
        list.append(r->Name());
}

void TatRoutinesInfo::Assign(const TatRoutinesInfo& source)
{
    if (&source == this)
        return;
    Clear();
    for (const auto& r : source.FItems)
        Add()->Assign(*r);
}

// ---------------------------------------------------------------------------
// Script information

TatScriptInfo::TatScriptInfo(TatProgram* program)
    : FRoutines(this), FGlobals(nullptr, this), FProgram(program), FScript(program ? program->Script() : nullptr)
{
}

QString TatScriptInfo::MainRoutineName() const { return FMainRoutine ? FMainRoutine->Name() : QString(); }

// The routine must be declared already: an unknown name leaves no main routine. Since the routine
// and not its name is kept, a later rename shows in MainRoutineName.
void TatScriptInfo::SetMainRoutineName(const QString& v) { FMainRoutine = RoutineByName(v); }

void TatScriptInfo::Clear()
{
    // Must run before the list is cleared, because it reads the routine. A main routine from
    // another collection is kept. The program, the script and the code size are not reset here.
    if (FMainRoutine && FMainRoutine->Collection() == &FRoutines)
        FMainRoutine = nullptr;   // the routine it named is freed with the list
    FRoutines.Clear();
    FGlobals.Clear();
    FFormResource.clear();
    FScriptClassName.clear();
    FUnitName.clear();
    FBehavior = sbNormal;
}

TatRoutineInfo* TatScriptInfo::RoutineByName(const QString& name) const
{
    const int i = FRoutines.IndexOf(name);
    return i >= 0 ? FRoutines.Items(i) : nullptr;
}

// Adds a routine even if the name is taken; RoutineByName then goes on finding the earlier one.
TatRoutineInfo* TatScriptInfo::DeclareRoutine(const QString& name, pSimplifiedCode declInstruction, bool isFunction)
{
    TatRoutineInfo* r = FRoutines.Add();
    r->SetName(name);
    r->SetDeclarationInstruction(declInstruction);
    r->SetIsFunction(isFunction);
    return r;
}

void TatScriptInfo::RebuildRoutines()
{
    FCodeSize = 0;
    if (!FProgram)
        return;
    // Walks the whole chain of code records, counting them, and takes a routine from each
    // inPrepare record. Ten records with two differently named inPrepare among them give a code
    // size of 10 and two routines.
    for (pSimplifiedCode p = FProgram->FirstInstruction(); p; p = p->Next) {
        ++FCodeSize;
        if (p->OpCode != inPrepare)
            continue;
        // A known routine is reused, so its variables and pointers to it survive. Routines that no
        // longer occur in the code are not removed.
        TatRoutineInfo* r = RoutineByName(p->String());
        if (!r)
            r = FRoutines.Add();
        r->SetName(p->String());
        r->SetDeclarationInstruction(p);
    }
}

// Does the same without walking the code: the caller passes the routines' inPrepare records, none
// of them null, and the number of records. Neither is checked against the program.
void TatScriptInfo::RebuildRoutines(const std::vector<pSimplifiedCode>& entries, int codeSize)
{
    FCodeSize = 0;
    if (!FProgram)
        return;
    for (pSimplifiedCode p : entries) {
        TatRoutineInfo* r = RoutineByName(p->String());
        if (!r)
            r = FRoutines.Add();
        r->SetName(p->String());
        r->SetDeclarationInstruction(p);
    }
    FCodeSize = codeSize;
}
