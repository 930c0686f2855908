// Code generation primitives of the script object: instruction labels with
// forward references, the compile-time stacks, member-reference encoding,
// variable declaration and resolution, and the store that folds the push
// before it.
#include "engine/errors.h"
#include "engine/compiler/parser.h"
#include "engine/host/registry.h"
#include "engine/compiler/script.h"
#include "engine/scripter.h"
#include "engine/host/scriptinfo.h"
#include "engine/compiler/usedunits.h"

const char* CompileStackName(TStackType stack)
{
    switch (stack) {
    case stPendingOperators: return "stPendingOperators";
    case stIdentifierList: return "stIdentifierList";
    case stContext: return "stContext";
    case stTempVariables: return "stTempVariables";
    }
    return "";
}

void TatScript::clearCodeGeneration()
{
    ClearCodeLabels();
    ClearCompileStacks();
    FCurrentRoutine = nullptr;
    FUsedUnits->Clear();
    FDeclaredClassName.clear();
    FDeclaredFormFileName.clear();
}

// ---------------------------------------------------------------------------
// Labels

TLabelSpec* TatScript::NewCodeLabel(const QString& name)
{
    TLabelSpec* label = &FLabels.emplace_back();
    label->Name = name;
    FLabelIndex.emplace(name, label);   // a name answers with its first label
    return label;
}

TLabelSpec* TatScript::FindCodeLabel(const QString& name) const
{
    auto it = FLabelIndex.find(name);
    return it == FLabelIndex.end() ? nullptr : it->second;
}

int TatScript::ReferenceCodeLabel(const QString& name)
{
    TLabelSpec* label = FindCodeLabel(name);
    if (!label)
        label = NewCodeLabel(name);
    if (label->Address != -1) {
        const int target = label->Address + 1;
        if (FLastInstruction)
            FLastInstruction->vInteger = target;
        return target;
    }
    label->Refs.push_back(TAddress{FInstructionCounter, FLastInstruction});
    return 0;
}

void TatScript::DefineCodeLabel(const QString& name)
{
    TLabelSpec* label = FindCodeLabel(name);
    if (!label)
        label = NewCodeLabel(name);
    label->Address = FInstructionCounter;
    if (!label->Refs.empty())
        PatchLabelReferences(label);
}

void TatScript::PatchLabelReferences(TLabelSpec* label)
{
    const int32_t target = int32_t(label->Address + 1);
    for (const TAddress& ref : label->Refs)
        if (ref.Code)
            ref.Code->vInteger = target;
    label->Refs.clear();
}

void TatScript::ClearCodeLabels()
{
    FLabelIndex.clear();
    FLabels.clear();
}

void TatScript::CheckUnresolvedLabels()
{
    // Labels of the same name share one entry, so indexing by position keeps
    // creation order even if a report adds nothing.
    for (size_t i = 0; i < FLabels.size(); ++i) {
        TLabelSpec* label = &FLabels[i];
        if (label->Refs.empty())
            continue;
        // A debug snippet calls the routines of the script it runs in.
        if (FIsDebugScript && FDebugMainRoutine && FScriptInfo->RoutineByName(label->Name))
            continue;
        const TAddress& first = label->Refs.front();
        ReportCompileError(QStringLiteral("Unknown method ou subroutine: '%1'").arg(label->Name),
                           first.Code ? first.Code->DebugInfo() : 0);
    }
}

// ---------------------------------------------------------------------------
// Compile-time stacks

void TatScript::PushCompileStack(TStackType stack, const Variant& value)
{
    std::deque<TStackElement>& list = FCompileStacks[stack];
    TStackElement* previous = list.empty() ? nullptr : &list.back();
    TStackElement element;
    element.Previous = previous;
    element.Element = value;
    element.Index = value.isNull() ? -1 : (previous ? previous->Index + 1 : 0);
    list.push_back(std::move(element));
}

void TatScript::PushCompileStackMarker(TStackType stack) { PushCompileStack(stack, Variant::null()); }

void TatScript::emptyCompileStack(TStackType stack)
{
    const QString msg = QStringLiteral("Empty stack when trying to pop element ") + QLatin1String(CompileStackName(stack));
    RuntimeError(msg);
    // Without a scripter the report does not raise; the compile cannot go on.
    RaiseRuntimeError(msg);
}

Variant TatScript::PopCompileStack(TStackType stack)
{
    std::deque<TStackElement>& list = FCompileStacks[stack];
    if (list.empty())
        emptyCompileStack(stack);
    Variant value = std::move(list.back().Element);
    list.pop_back();
    return value;
}

QString TatScript::PopCompileStackAsString(TStackType stack) { return PopCompileStack(stack).toString(); }
double TatScript::PopCompileStackAsFloat(TStackType stack) { return PopCompileStack(stack).toDouble(); }
int TatScript::PopCompileStackAsInteger(TStackType stack) { return PopCompileStack(stack).toInt32(); }
bool TatScript::PopCompileStackAsBoolean(TStackType stack) { return PopCompileStack(stack).toBool(); }

Variant TatScript::PeekCompileStack(TStackType stack)
{
    std::deque<TStackElement>& list = FCompileStacks[stack];
    if (list.empty())
        emptyCompileStack(stack);
    return list.back().Element;
}

int TatScript::PeekCompileStackAsInteger(TStackType stack) { return PeekCompileStack(stack).toInt32(); }

bool TatScript::PeekCompileStackIsMarker(TStackType stack)
{
    std::deque<TStackElement>& list = FCompileStacks[stack];
    if (list.empty())
        emptyCompileStack(stack);
    return list.back().Element.isNull();
}

bool TatScript::CompileStackIsEmpty(TStackType stack) const { return FCompileStacks[stack].empty(); }

TStackElement* TatScript::GetCompileStackTop(TStackType stack)
{
    std::deque<TStackElement>& list = FCompileStacks[stack];
    return list.empty() ? nullptr : &list.back();
}

void TatScript::ClearCompileStacks()
{
    for (auto& list : FCompileStacks)
        list.clear();
}

// ---------------------------------------------------------------------------
// Member references

namespace {
void encodeMemberRef(int memberIndex, const TatClass* cls, uint8_t kind, TSimplifiedCode* code)
{
    code->vSave1 = 0;
    const uint32_t classIndex = cls && cls->Index() >= 0 ? uint32_t(cls->Index()) : 0u;
    const uint32_t value = (uint32_t(memberIndex) << 2) + (classIndex << 17) + kind;
    code->vSave2 = intptr_t(int32_t(value));   // sign-extended
    if (cls)
        code->SetString2(cls->Name());
}

void encodeLate(uint8_t kind, TSimplifiedCode* code)
{
    code->vSave1 = 0;
    code->vSave2 = intptr_t(kind);
}
} // namespace

void TatScript::EncodeGetterRef(const TatProperty* member, TSimplifiedCode* code)
{
    if (member)
        encodeMemberRef(member->Index(), member->atClass(), mrGet, code);
    else
        encodeLate(mrGet, code);
}

void TatScript::EncodeSetterRef(const TatProperty* member, TSimplifiedCode* code)
{
    if (member)
        encodeMemberRef(member->Index(), member->atClass(), mrSet, code);
    else
        encodeLate(mrSet, code);
}

void TatScript::EncodeMethodRef(const TatMethod* member, TSimplifiedCode* code)
{
    if (member)
        encodeMemberRef(member->Index(), member->atClass(), mrCall, code);
    else
        encodeLate(mrCall, code);
}

// ---------------------------------------------------------------------------
// Variables

TatVariableInfo* TatScript::DeclareScriptVariable(const QString& name, int argIndex, TatArgumentModifier modifier,
                                                  bool global, int sourcePos)
{
    const int scanning = FParser->ScanningInputPos();
    if (sourcePos == -1)
        sourcePos = scanning;
    if (global || !FCurrentRoutine) {
        TatVariablesInfo* globals = FScriptInfo->Globals();
        if (globals->FindByName(name))
            ReportCompileError(QStringLiteral("Redeclaration of global identifier '%1'").arg(name), scanning);
        TatVariableInfo* v = globals->Add();
        v->SetVarName(name);
        v->SetArgIndex(argIndex);
        v->SetModifier(modifier);
        v->SetGlobal(true);
        v->SetDeclarationSourcePos(sourcePos);
        return v;
    }
    if (FCurrentRoutine->VariableByName(name))
        ReportCompileError(QStringLiteral("Redeclaration of identifier '%1'").arg(name), sourcePos);
    return FCurrentRoutine->DeclareVariable(name, sourcePos, argIndex, modifier);
}

TatVariableInfo* TatScript::ResolveVariable(const QString& name)
{
    if (FCurrentRoutine)
        if (TatVariableInfo* v = FCurrentRoutine->VariableByName(name))
            return v;
    if (TatVariableInfo* v = FScriptInfo->Globals()->FindByName(name))
        return v;
    const int scanning = FParser->ScanningInputPos();
    const bool optionExplicit = FScripter ? FScripter->OptionExplicit() : false;
    if (optionExplicit && !FSilentCompilation)
        ReportCompileError(QStringLiteral("Undeclared variable '%1'").arg(name), scanning);
    return DeclareScriptVariable(name, -1, moNone, false, scanning);
}

void TatScript::EmitStoreVariable(TatVariableInfo* variable, bool allowConst)
{
    const int scanning = FParser->ScanningInputPos();
    const QString& name = variable->VarName();
    if (variable->Modifier() == moConst && !allowConst)
        ReportCompileError(QStringLiteral("Cannot assign a value to constant '%1'").arg(name), scanning);
    const int index = variable->VarIndex();
    if (variable->Global()) {
        if (variable->Modifier() == moVar)
            ReportCompileError(QStringLiteral("Internal error: Trying to generate StoreGlobalVarRef(%1)").arg(name),
                               scanning);
        pSimplifiedCode code = EmitInstruction(inStoreGlobalVar);
        code->vInteger = index;
        code->SetString(name);
        code->SetDebugInfo(scanning);
        return;
    }
    const bool ref = variable->Modifier() == moVar;
    pSimplifiedCode last = FLastInstruction;
    if (last) {
        switch (last->OpCode) {
        case inPushInteger:
            last->OpCode = ref ? inStoreVarRefInteger : inStoreVarInteger;
            last->vInteger = index;
            last->SetString(name);
            return;
        case inPushDouble:
            last->OpCode = ref ? inStoreVarRefDouble : inStoreVarDouble;
            last->vInteger = index;
            last->SetString(name);
            return;
        case inPushString:
        case inPushConst:
            last->OpCode = last->OpCode == inPushString ? (ref ? inStoreVarRefString : inStoreVarString)
                                                        : (ref ? inStoreVarRefConst : inStoreVarConst);
            last->vInteger = index;
            last->vInteger3 = int32_t(last->String().size());
            last->SetString(last->String() + name);
            return;
        case inPushVar:
            last->OpCode = ref ? inCopyVarRef : inCopyVar;
            last->vInteger2 = index;
            last->vInteger3 = int32_t(last->String().size());
            last->SetString(last->String() + name);
            return;
        default:
            break;
        }
    }
    pSimplifiedCode code = EmitInstruction(ref ? inStoreVarRef : inStoreVar);
    code->vInteger = index;
    code->SetString(name);
    code->SetDebugInfo(scanning);
}

void TatScript::EmitVarTest(int varIndex, const QString& varName, const QString& labelName, uint8_t flag)
{
    pSimplifiedCode code = EmitInstruction(inVarTest);
    code->vInteger = ReferenceCodeLabel(labelName);
    code->vByte = flag;
    code->vInteger2 = varIndex;
    code->SetString(varName);
    code->SetDebugInfo(FParser->ScanningInputPos());
}
