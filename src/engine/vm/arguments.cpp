// The argument interface of host routines: arguments, array indexes,
// results, write-back of by-reference arguments, and the call context.
#include "engine/errors.h"
#include "engine/vm/machine_internal.h"
#include "engine/host/registry.h"
#include "engine/vm/program.h"
#include "engine/values.h"
#include "engine/host/scriptinfo.h"
#include "engine/host/script_based.h"

using H = TatMachineHandlers;

// The argument count sits in the vByte of the current instruction; with no current instruction
// there are no arguments.
int TatVirtualMachine::InputArgCount() const { return FCurrentInstruction ? FCurrentInstruction->vByte : 0; }

// Arguments lie in consecutive slots, so argument 2 is read from FCurrentInputArgBase + 2. The
// index is not checked here against InputArgCount. A by-reference argument yields the value of its
// target.
Variant TatVirtualMachine::GetInputArg(int index) { return H::slot(*this, FCurrentInputArgBase + index).deref(); }

QString TatVirtualMachine::GetInputArgAsString(int index)
{
    return VariantToString(H::slot(*this, FCurrentInputArgBase + index));
}

QString TatVirtualMachine::GetInputArgAsWideString(int index)
{
    return VariantDeref(H::slot(*this, FCurrentInputArgBase + index)).toString();
}

int32_t TatVirtualMachine::GetInputArgAsInteger(int index)
{
    return VariantToInteger(H::slot(*this, FCurrentInputArgBase + index).deref());
}

int64_t TatVirtualMachine::GetInputArgAsInt64(int index)
{
    return VariantToInt64(H::slot(*this, FCurrentInputArgBase + index).deref());
}

uint64_t TatVirtualMachine::GetInputArgAsUInt64(int index)
{
    return VariantToUInt64(H::slot(*this, FCurrentInputArgBase + index).deref());
}

// Goes through the lenient integer conversion, so any nonzero number counts as True: 2 and -1 do,
// 0 does not.
bool TatVirtualMachine::GetInputArgAsBoolean(int index) { return GetInputArgAsInteger(index) != 0; }

double TatVirtualMachine::GetInputArgAsFloat(int index)
{
    return VariantToFloat(H::slot(*this, FCurrentInputArgBase + index).deref());
}

double TatVirtualMachine::GetInputArgAsDateTime(int index)
{
    return H::slot(*this, FCurrentInputArgBase + index).deref().toDateTime();
}

QChar TatVirtualMachine::GetInputArgAsChar(int index)
{
    return VariantToChar(H::slot(*this, FCurrentInputArgBase + index).deref());
}

QChar TatVirtualMachine::GetInputArgAsWideChar(int index)
{
    return VariantToWideChar(H::slot(*this, FCurrentInputArgBase + index).deref());
}

TObject* TatVirtualMachine::GetInputArgAsObject(int index)
{
    const Variant& v = H::slot(*this, FCurrentInputArgBase + index).deref();
    // Interfaces are taken before the address conversion below. One with no live engine object
    // behind it gives nullptr and raises no error.
    if (v.isInterface())
        return VariantToObject(v);   // a record wrapper, or nil
    const int64_t address = VariantToInt64(v);
    if (address == 0)
        return nullptr;
    // The address comes from a script value, so it is looked up among the live objects before it
    // is used as a pointer. A stale or invented number ends in the error below and is never
    // dereferenced.
    TObject* object = rtti::live::find(address);
    if (!object)
        RuntimeError(QStringLiteral("Invalid object reference"));
    return object;
}

void TatVirtualMachine::checkObjectClass(TObject* obj, TClass cls)
{
    // A nil object fits any class, and without an expected class any object passes.
    if (obj && cls && !obj->InheritsFrom(cls))
        RuntimeError(ExpectedClassText(cls->name()));
}

TClass TatVirtualMachine::GetInputArgAsClass(int index)
{
    const Variant& v = H::slot(*this, FCurrentInputArgBase + index).deref();
    if (VariantToInt64(v) == 0)
        return nullptr;
    // A class reference is carried as the address of its TatClass entry, not of the class itself.
    // The dynamic_cast turns down live objects of other types, and ClassRef then gives the class
    // behind the entry.
    auto* entry = dynamic_cast<TatClass*>(VariantToObject(v));
    if (!entry)
        RuntimeError(QStringLiteral("Invalid class reference"));
    return entry->ClassRef();
}

Variant TatVirtualMachine::GetArrayIndex(int dim) { return H::slot(*this, FCurrentArrayIndexBase + dim).deref(); }

int32_t TatVirtualMachine::GetArrayIndexAsInteger(int dim)
{
    // Unlike the argument getters, an index is converted strictly, so a value that is no integer
    // raises a conversion error.
    return VariantStrictInteger(H::slot(*this, FCurrentArrayIndexBase + dim).deref());
}

QString TatVirtualMachine::GetArrayIndexAsString(int dim)
{
    return VariantToString(H::slot(*this, FCurrentArrayIndexBase + dim));
}

int TatVirtualMachine::ArrayIndexCount() const
{
    const TSimplifiedCode* r = FCurrentInstruction;
    // vInteger1 holds an index count in these two call instructions; others use the field
    // differently (inVarTestDouble keeps an operand there), so they report 0. A negative count
    // also becomes 0.
    return r && (r->OpCode == inCallProc || r->OpCode == inCallClassProc) ? std::max(0, r->vInteger1) : 0;
}

// Without indexes in the call, the whole value is the result; otherwise the element they select is
// loaded into a fresh variant.
Variant TatVirtualMachine::ElementAtArrayIndexes(const Variant& value)
{
    const int n = ArrayIndexCount();
    if (n == 0)
        return value.deref();
    Variant result;
    H::indexedLoad(*this, *FCurrentInstruction, value.deref(), 1, n, FCurrentArrayIndexBase, result);
    return result;
}

void TatVirtualMachine::StoreAtArrayIndexes(Variant& target, const Variant& value)
{
    const int n = ArrayIndexCount();
    if (n == 0) {
        target = value.deref();
        return;
    }
    // The indexed store takes its value from right below the indexes: both
    // are copied above the call's output, and let go of afterwards.
    const int valueSlot = FOutputBase + 1;
    // The value takes valueSlot and the indexes the n slots above it. With FOutputBase 10 and two
    // indexes, slots 11 to 13 are used, and the call is refused once 14 reaches StackSize.
    if (valueSlot + n + 1 >= StackSize)
        stackOverflow();
    H::slot(*this, valueSlot) = value.deref();
    for (int i = 0; i < n; ++i)
        H::slot(*this, valueSlot + 1 + i) = H::slot(*this, FCurrentArrayIndexBase + i).deref();
    // Clearing the value slot and the n index slots keeps the stack from holding on to strings or
    // arrays after the store.
    const auto letGo = [&] {
        for (int i = 0; i <= n; ++i)
            H::slot(*this, valueSlot + i).setNull();
    };
    try {
        H::indexedStore(*this, *FCurrentInstruction, target, 1, n, valueSlot + 1);
    } catch (...) {
        // A failed store must clear the slots too, before the error travels on.
        letGo();
        throw;
    }
    letGo();
}

void TatVirtualMachine::ReturnOutputArg(const Variant& value)
{
    // The copy is made before the output slot is written, because value may lie in that slot or
    // inside an array it holds.
    Variant copy = value.deref();
    H::slot(*this, FOutputBase) = std::move(copy);
}

void TatVirtualMachine::ReturnOutputArg(Variant&& value)
{
    // Moving a reference would make the result an alias of a variable, so it goes to the copying
    // overload, which stores the target's value.
    if (value.isByRef()) {
        ReturnOutputArg(std::as_const(value));
        return;
    }
    H::slot(*this, FOutputBase) = std::move(value);
}

void TatVirtualMachine::SetInputArg(int index, const Variant& value)
{
    Variant& arg = H::slot(*this, FCurrentInputArgBase + index);
    // Without a reference there is no caller variable to write to, so this raises an error;
    // SetInputArgIfByRef skips the write silently instead.
    if (!arg.isByRef())
        RuntimeError(QStringLiteral("Method expects argument %1 as variable reference").arg(index));
    // Copied first, since value may be part of the very variable that is overwritten.
    Variant copy = value.deref();
    arg.deref() = std::move(copy);
}

void TatVirtualMachine::SetInputArgIfByRef(int index, const Variant& value)
{
    Variant& arg = H::slot(*this, FCurrentInputArgBase + index);
    if (arg.isByRef()) {
        Variant copy = value.deref();
        arg.deref() = std::move(copy);
    }
}

TatClass* TatVirtualMachine::CurrentClass() const
{
    // A class set for the call wins over the one looked up by the current object's class name.
    // Callers must expect nullptr when neither source is there.
    if (FCurrentClass)
        return FCurrentClass;
    if (FCurrentObject && FServices)
        return FServices->Classes()->ClassByName(FCurrentObject->ClassName());
    return nullptr;
}

QString TatVirtualMachine::CurrentMethodName() const
{
    const TSimplifiedCode* r = FCurrentInstruction;
    // vSmallInt is 1 for a member written as a method call. CurrentPropertyName tests the
    // opposite, so one instruction never supplies both names.
    if (FRunning && r && (r->OpCode == inCallProc || r->OpCode == inCallClassProc) && r->vSmallInt == 1)
        return r->String();
    return QString();
}

QString TatVirtualMachine::CurrentPropertyName() const
{
    // A name set temporarily takes precedence over the instruction's, and holds even when the
    // machine is not running.
    if (!FTempCurrentPropertyName.isEmpty())
        return FTempCurrentPropertyName;
    const TSimplifiedCode* r = FCurrentInstruction;
    if (FRunning && r && (r->OpCode == inCallProc || r->OpCode == inCallClassProc) && r->vSmallInt != 1)
        return r->String();
    return QString();
}

QString TatVirtualMachine::GetScriptClassName(TObject* object)
{
    // Objects of script-defined classes and forms: their script's class.
    if (IScriptBasedObject* scripted = AsScriptBasedObject(object))
        if (TatScript* run = scripted->RunScript())
            if (TatProgram* program = FServices ? FServices->ProgramOf(run) : nullptr)
                return program->ScriptInfo()->ScriptClassName();
    // Reached for ordinary objects, and for script-based ones when the running script or its
    // program cannot be found.
    return QString();
}
