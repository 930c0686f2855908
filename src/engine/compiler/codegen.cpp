// Code generation primitives of the script object: instruction labels with
// forward references, the compile-time stacks, member-reference encoding,
// variable declaration and resolution, and the store that folds the push
// before it.
#include "engine/errors.h"
#include "engine/compiler/parser.h"
#include "engine/host/registry.h"
#include "engine/compiler/script.h"
#include "engine/compiler/compiler_services.h"
#include "engine/host/scriptinfo.h"
#include "engine/compiler/usedunits.h"
#include <algorithm>

// Turns names, labels and variable accesses met during a compile into operands of instruction
// records. A jump is emitted first and its label referenced next, so a label still undefined can
// remember that record and fill in its target once defined. Labels live in a pool and are looked
// up through a name index, per-kind arrays or a map of keys, which hold plain pointers and must be
// emptied together with it. The compile stacks hold intermediate values in runs separated by Null
// markers. Stores to non-global variables may rewrite the preceding push in place, so they depend
// on what was emitted last.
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

// Returns the compile state to empty, so that no label, stack element, current routine or declared
// class of an earlier compile reaches the next one.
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

QString LabelKeyName(const TLabelKey& key)
{
    // Indexed by the numeric value of TLabelKind, so the order here must follow the enum. Branch
    // and match labels share a prefix and differ by the suffix added below: kind CaseMatch, number
    // 3, level 1 gives "@Case3Match1".
    static const char* const prefixes[] = {"",          "@EndIf",     "@Else",      "@EndWhile", "@WhileLoop",
                                           "@RepeatLoop", "@EndRepeat", "@RepeatTest", "@ForStep",  "@ForLoop",
                                           "@EndFor",   "@EndCase",   "@Case",      "@Case",     "@Oper",
                                           "@EndSub"};
    QString name = QLatin1String(prefixes[size_t(key.Kind)]) + QString::number(key.Number);
    if (key.Kind == TLabelKind::CaseBranch)
        name += QLatin1String("Branch") + QString::number(key.Level);
    else if (key.Kind == TLabelKind::CaseMatch)
        name += QLatin1String("Match") + QString::number(key.Level);
    return name;
}

TLabelSpec* TatScript::NewCodeLabel(const QString& name)
{
    TLabelSpec* label = FLabels.Add();
    label->Name = name;
    FLabelIndex.emplace(name, label);   // a name answers with its first label
    return label;
}

TLabelSpec* TatScript::FindCodeLabel(const QString& name) const
{
    auto it = FLabelIndex.find(name);
    return it == FLabelIndex.end() ? nullptr : it->second;
}

namespace {
// Bounds the per-kind arrays at 16,777,216 entries, so one label with a far-off number goes to the
// map instead of forcing a huge resize.
constexpr int64_t kDenseLabelNumbers = 1 << 24;
}

// The key's number counted from the statement counters' start; -1 for a
// number far from it and for a label of another level than 0.
int64_t TatScript::denseLabelNumber(const TLabelKey& key) const
{
    // Index 0 belongs to the number just below the counters' start: with a start of 100, number 99
    // gives 0, 100 gives 1 and 98 gives -1. The 64-bit arithmetic keeps the subtraction from
    // overflowing.
    const int64_t i = int64_t(key.Number) - (int64_t(CounterInit()) - 1);
    return key.Level == 0 && i >= 0 && i < kDenseLabelNumbers ? i : -1;
}

// Where the label of a dense key is kept; nullptr for another key.
TLabelSpec** TatScript::keyedSlot(const TLabelKey& key)
{
    const int64_t i = denseLabelNumber(key);
    if (i < 0)
        return nullptr;
    std::vector<TLabelSpec*>& labels = FKeyedLabels[size_t(key.Kind)];
    // At least doubles the array, so rising label numbers don't resize it each time: with 8
    // entries, index 8 makes 16. New entries are nullptr, meaning no label yet. A slot pointer
    // returned earlier for the same kind is invalid after a resize.
    if (size_t(i) >= labels.size())
        labels.resize(std::max(size_t(i) + 1, labels.size() * 2), nullptr);
    return &labels[size_t(i)];
}

TLabelSpec* TatScript::FindCodeLabel(const TLabelKey& key) const
{
    // Chooses between array and map by the same test as keyedSlot, so a label is sought where
    // keyedLabel put it. Unlike keyedSlot it doesn't grow the array; an index past the end simply
    // means no label.
    const int64_t i = denseLabelNumber(key);
    if (i >= 0) {
        const std::vector<TLabelSpec*>& labels = FKeyedLabels[size_t(key.Kind)];
        return size_t(i) < labels.size() ? labels[size_t(i)] : nullptr;
    }
    const auto it = FOtherLabels.find(key);
    return it == FOtherLabels.end() ? nullptr : it->second;
}

// The made-up label of the key, made when there is none yet.
TLabelSpec* TatScript::keyedLabel(const TLabelKey& key)
{
    if (TLabelSpec* label = FindCodeLabel(key))
        return label;
    TLabelSpec* label = FLabels.Add();
    label->Key = key;
    if (TLabelSpec** slot = keyedSlot(key))
        *slot = label;
    else
        FOtherLabels.emplace(key, label);
    return label;
}

// Returns the jump operand for the record just emitted: the target when the label is defined,
// otherwise 0 as a placeholder until the definition patches it. An unknown name gets an undefined
// label here.
int TatScript::ReferenceCodeLabel(const QString& name)
{
    TLabelSpec* label = FindCodeLabel(name);
    if (!label)
        label = NewCodeLabel(name);
    return referenceLabel(label);
}

int TatScript::ReferenceCodeLabel(const TLabelKey& key) { return referenceLabel(keyedLabel(key)); }

int TatScript::referenceLabel(TLabelSpec* label)
{
    // A label already defined is a backward jump and needs no bookkeeping. Address is the last
    // record before the label, so execution resumes one further: address 7 gives target 8.
    if (label->Address != -1) {
        const int target = label->Address + 1;
        if (FLastInstruction)
            FLastInstruction->vInteger = target;
        return target;
    }
    // A forward jump is appended to the label's chain with the record it belongs to. The first
    // reference stays at the head, which is where CheckUnresolvedLabels takes its error position
    // from.
    TLabelRef* ref = FLabelRefs.Add();
    ref->Ref = TAddress{FInstructionCounter, FLastInstruction};
    if (label->LastRef)
        label->LastRef->Next = ref;
    else
        label->FirstRef = ref;
    label->LastRef = ref;
    return 0;
}

void TatScript::DefineCodeLabel(const QString& name)
{
    TLabelSpec* label = FindCodeLabel(name);
    if (!label)
        label = NewCodeLabel(name);
    defineLabel(label);
}

void TatScript::DefineCodeLabel(const TLabelKey& key) { defineLabel(keyedLabel(key)); }

// Binds the label to the current end of the code and settles the jumps waiting for it. Defining it
// again moves it for later references; jumps already patched keep their earlier target.
void TatScript::defineLabel(TLabelSpec* label)
{
    label->Address = FInstructionCounter;
    if (label->HasRefs())
        PatchLabelReferences(label);
}

void TatScript::PatchLabelReferences(TLabelSpec* label)
{
    const int32_t target = int32_t(label->Address + 1);
    for (const TLabelRef* ref = label->FirstRef; ref; ref = ref->Next)
        if (ref->Ref.Code)
            ref->Ref.Code->vInteger = target;
    // An empty chain marks the references as settled; otherwise CheckUnresolvedLabels would report
    // the label. The reference objects themselves stay in their pool until it is cleared.
    label->FirstRef = label->LastRef = nullptr;
}

void TatScript::ClearCodeLabels()
{
    // The lookups go before the pools, since they point at labels the pools own.
    FLabelIndex.clear();
    for (std::vector<TLabelSpec*>& labels : FKeyedLabels)
        labels.clear();   // the room stays for the next compile
    FOtherLabels.clear();
    FLabels.Clear();
    FLabelRefs.Clear();
}

// Also gives up the pools' memory, which ClearCodeLabels alone does not ask for. It must come
// after the unresolved-label check, which still reads the labels and their references.
void TatScript::ReleaseCodeLabels()
{
    ClearCodeLabels();
    FLabels.Release();
    FLabelRefs.Release();
}

void TatScript::CheckUnresolvedLabels()
{
    // In creation order; gathered first, as a report may run a handler.
    std::vector<std::pair<QString, int>> unresolved;
    FLabels.ForEach([&](const TLabelSpec* label) {
        // References left in the chain mean the label was used but not defined; a label defined or
        // merely created has none.
        if (!label->HasRefs())
            return;
        // A debug snippet calls the routines of the script it runs in.
        if (FIsDebugScript && FDebugMainRoutine && !label->Name.isEmpty() && FScriptInfo->RoutineByName(label->Name))
            return;
        const TAddress& first = label->FirstRef->Ref;
        unresolved.emplace_back(label->DisplayName(), first.Code ? first.Code->DebugInfo() : 0);
    });
    // In a compile that reports, the scripter raises on the first error, so the earliest created
    // unresolved label is the one shown. In a silent compile, or without a scripter, the loop runs
    // through and reports nothing.
    for (const auto& [name, position] : unresolved)
        ReportCompileError(QStringLiteral("Unknown method ou subroutine: '%1'").arg(name), position);
}

// ---------------------------------------------------------------------------
// Compile-time stacks

std::deque<TStackElement>& TatScript::compileStack(TStackType stack)
{
    // Each stack is created on first use; a stack not used yet is a null pointer, which the
    // functions that bypass this one must test for.
    std::unique_ptr<std::deque<TStackElement>>& list = FCompileStacks[stack];
    if (!list)
        list = std::make_unique<std::deque<TStackElement>>();
    return *list;
}

void TatScript::PushCompileStack(TStackType stack, const Variant& value)
{
    std::deque<TStackElement>& list = compileStack(stack);
    // Keeping a pointer to the element below works because a deque doesn't move its elements when
    // others are pushed or popped at the end. A vector would leave these links dangling.
    TStackElement* previous = list.empty() ? nullptr : &list.back();
    // A marker's -1 makes the next element start again at 0: pushing a, marker, b, c gives indexes
    // 0, -1, 0, 1. The top index plus one is thus the number of elements above the nearest marker.
    const int index = value.isNull() ? -1 : (previous ? previous->Index + 1 : 0);
    list.push_back(TStackElement{previous, value, index});   // the elements below stay where they are
}

// Null is the marker itself, so an ordinary value that is Null would also count as one and restart
// the numbering.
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
    std::deque<TStackElement>& list = compileStack(stack);
    // The call doesn't return, which is what keeps back() from being used on an empty deque.
    if (list.empty())
        emptyCompileStack(stack);
    Variant value = std::move(list.back().Element);
    list.pop_back();
    return value;
}

// The typed pops remove the element before converting it, so it is gone whatever the conversion
// gives.
QString TatScript::PopCompileStackAsString(TStackType stack) { return PopCompileStack(stack).toString(); }
double TatScript::PopCompileStackAsFloat(TStackType stack) { return PopCompileStack(stack).toDouble(); }
int TatScript::PopCompileStackAsInteger(TStackType stack) { return PopCompileStack(stack).toInt32(); }
bool TatScript::PopCompileStackAsBoolean(TStackType stack) { return PopCompileStack(stack).toBool(); }

Variant TatScript::PeekCompileStack(TStackType stack)
{
    std::deque<TStackElement>& list = compileStack(stack);
    if (list.empty())
        emptyCompileStack(stack);
    return list.back().Element;
}

int TatScript::PeekCompileStackAsInteger(TStackType stack) { return PeekCompileStack(stack).toInt32(); }

// An empty stack raises an error here rather than answering false, so a loop that pops down to a
// marker must have pushed one first.
bool TatScript::PeekCompileStackIsMarker(TStackType stack)
{
    std::deque<TStackElement>& list = compileStack(stack);
    if (list.empty())
        emptyCompileStack(stack);
    return list.back().Element.isNull();
}

bool TatScript::CompileStackIsEmpty(TStackType stack) const
{
    return !FCompileStacks[stack] || FCompileStacks[stack]->empty();
}

// Gives nullptr for an empty stack instead of raising. The pointer holds until that element is
// popped or the stack cleared, and Previous leads from it to the elements below.
TStackElement* TatScript::GetCompileStackTop(TStackType stack)
{
    std::deque<TStackElement>* list = FCompileStacks[stack].get();
    return !list || list->empty() ? nullptr : &list->back();
}

void TatScript::ClearCompileStacks()
{
    for (auto& list : FCompileStacks)
        if (list)
            list->clear();
}

// ---------------------------------------------------------------------------
// Member references

namespace {
void encodeMemberRef(int memberIndex, const TatClass* cls, uint8_t kind, TSimplifiedCode* code)
{
    code->vSave1 = 0;
    // A missing class, or one with a negative index, is encoded as class 0.
    const uint32_t classIndex = cls && cls->Index() >= 0 ? uint32_t(cls->Index()) : 0u;
    // Packs the kind into bits 0-1, the member index into bits 2-16 and the class index from bit
    // 17 up. Member 5 of class 3 gives 20 + 393216 + kind. The parts are added, so a member index
    // must stay below 32768 or it carries into the class.
    const uint32_t value = (uint32_t(memberIndex) << 2) + (classIndex << 17) + kind;
    // A class index of 16384 or more sets bit 31 and makes the stored value negative; a reader has
    // to take the low 32 bits as unsigned before shifting.
    code->vSave2 = intptr_t(int32_t(value));   // sign-extended
    if (cls)
        code->SetString2(cls->Name());
}

void encodeLate(uint8_t kind, TSimplifiedCode* code)
{
    // With no member known, the kind alone is stored and the second string is left as it was.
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

// A property has one index for both accesses, so the kind alone tells this reference from the one
// EncodeGetterRef makes.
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
    const int scanning = Parser()->ScanningInputPos();
    if (sourcePos == -1)
        sourcePos = scanning;
    // Outside a routine every declaration is global, whatever the caller asked for.
    if (global || !FCurrentRoutine) {
        TatVariablesInfo* globals = FScriptInfo->Globals();
        // In a silent compile or without a scripter the report returns, and the duplicate is added
        // all the same.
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
    // Checks the current routine alone, so a local may carry the name of a global and hide it in
    // ResolveVariable.
    if (FCurrentRoutine->VariableByName(name))
        ReportCompileError(QStringLiteral("Redeclaration of identifier '%1'").arg(name), sourcePos);
    return FCurrentRoutine->DeclareVariable(name, sourcePos, argIndex, modifier);
}

// Looks in the current routine, then among the globals, and declares the name when neither has it,
// so callers get a variable rather than nullptr. The implicit one is local inside a routine and
// global outside.
TatVariableInfo* TatScript::ResolveVariable(const QString& name)
{
    if (FCurrentRoutine)
        if (TatVariableInfo* v = FCurrentRoutine->VariableByName(name))
            return v;
    if (TatVariableInfo* v = FScriptInfo->Globals()->FindByName(name))
        return v;
    const int scanning = Parser()->ScanningInputPos();
    const bool optionExplicit = FScripter ? FScripter->OptionExplicit() : false;
    // A report raises and ends the resolution; a silent compile goes on and declares the variable,
    // so that it can continue past the name.
    if (optionExplicit && !FSilentCompilation)
        ReportCompileError(QStringLiteral("Undeclared variable '%1'").arg(name), scanning);
    return DeclareScriptVariable(name, -1, moNone, false, scanning);
}

void TatScript::EmitStoreVariable(TatVariableInfo* variable, bool allowConst)
{
    const int scanning = Parser()->ScanningInputPos();
    const QString& name = variable->VarName();
    if (variable->Modifier() == moConst && !allowConst)
        ReportCompileError(QStringLiteral("Cannot assign a value to constant '%1'").arg(name), scanning);
    const int index = variable->VarIndex();
    // Globals get a store record of their own and return before the folding below, which covers
    // other variables only.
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
    // When the value was pushed by the last record, that record becomes a combined push-and-store.
    // No record is added, so the instruction count stays as it was, and the record keeps the
    // push's source position.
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
            // The length is taken before the name is appended, since it marks where the literal
            // ends: 'abc' stored in Total gives "abcTotal" with 3 here.
            last->vInteger3 = int32_t(last->String().size());
            last->SetString(last->String() + name);
            return;
        case inPushVar:
            last->OpCode = ref ? inCopyVarRef : inCopyVar;
            // The target goes to vInteger2, leaving the push's vInteger intact. Both names share
            // the string: copying X to Sum gives "XSum" with a split at 1.
            last->vInteger2 = index;
            last->vInteger3 = int32_t(last->String().size());
            last->SetString(last->String() + name);
            return;
        default:
            break;
        }
    }
    // Reached when there is no last record or it is not a push that can be folded, such as the end
    // of a calculation.
    pSimplifiedCode code = EmitInstruction(ref ? inStoreVarRef : inStoreVar);
    code->vInteger = index;
    code->SetString(name);
    code->SetDebugInfo(scanning);
}

void TatScript::EmitVarTest(int varIndex, const QString& varName, const TLabelKey& label, uint8_t flag)
{
    pSimplifiedCode code = EmitInstruction(inVarTest);
    // The record has to be emitted before this call, because a forward reference attaches to the
    // last instruction. For an undefined label the 0 stored here is replaced when the label is
    // defined.
    code->vInteger = ReferenceCodeLabel(label);
    code->vByte = flag;
    code->vInteger2 = varIndex;
    code->SetString(varName);
    code->SetDebugInfo(Parser()->ScanningInputPos());
}
