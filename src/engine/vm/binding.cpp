// Binding of a script's instruction list (handlers, jump targets, classes,
// host members) and the late-bound member access that looks members up by
// name on the actual object at run time.
#include "engine/errors.h"
#include "engine/vm/machine_internal.h"
#include "engine/names.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"
#include "engine/host/rtti_dispatch.h"
#include "engine/vm/fast_paths.h"
#include "engine/vm/program.h"
#include "engine/host/scriptinfo.h"

using H = TatMachineHandlers;
using R = TSimplifiedCode;

namespace {

// The entry of the list named name (any case) nearest the hint; nullptr
// when none or without a list.
template<class List>
auto entryAround(const List* list, int hint, const QString& name) -> decltype(list->Items(0))
{
    if (!list)
        return nullptr;
    const int i = names::indexAround(hint, list->Count(), [&](int k) { return list->Items(k)->Name(); }, name);
    return i >= 0 ? list->Items(i) : nullptr;
}

struct MemberRef {
    uint8_t kind = 0;
    int member = 0;
    int classIndex = 0;
    bool late = false;
};

// A late-bound access holds its kind alone; a bound one names its class as
// well, so the first member of the first class (the internal object of a
// scripter's first script: the "Self" of a form or class script that is
// itself run) is no late access.
MemberRef decodeMemberRef(const R& r)
{
    const uint32_t ref = uint32_t(uint64_t(r.vSave2));
    MemberRef m;
    m.kind = uint8_t(ref & 3);
    m.member = int((ref >> 2) & 0x7FFF);
    m.classIndex = int(ref >> 17);
    m.late = ref >= 1 && ref <= 3 && r.String2().isEmpty();
    return m;
}

// What binding writes into one record. The records whose binding looks up
// a class or a member, which can fail, are bound first, so a failed binding
// leaves the list as it was; the others are bound as they are written.
struct Bound {
    R* record;
    TGenericProc compute;
    void* pointer = nullptr;
    void* pointer2 = nullptr;
    bool setsProc = false;
    TMachineProc proc{};
    uint8_t kind = 0;
    TatClass* memberClass = nullptr;
    bool late = false;
    bool poolString = false;
    QString constant;
};

} // namespace

TatClass* TatVirtualMachine::FindClassForBinding(int hint, const QString& name)
{
    TatClass* cls = entryAround(FServices ? FServices->Classes() : nullptr, hint, name);
    if (!cls)
        RuntimeError(QStringLiteral("Error in loaded compiled code: Class \"%1\" not registered").arg(name));
    return cls;
}

TatProperty* TatVirtualMachine::FindPropertyForBinding(TatClass* cls, int hint, const QString& name,
                                                      const QString& className)
{
    TatProperty* p = entryAround(cls ? cls->Properties() : nullptr, hint, name);
    if (!p)
        RuntimeError(QStringLiteral("Error in loaded compiled code: Property \"%1.%2\" not registered")
                         .arg(cls ? cls->Name() : className, name));
    return p;
}

TatMethod* TatVirtualMachine::FindMethodForBinding(TatClass* cls, int hint, const QString& name,
                                                  const QString& className)
{
    TatMethod* m = entryAround(cls ? cls->Methods() : nullptr, hint, name);
    if (!m)
        RuntimeError(QStringLiteral("Error in loaded compiled code: Method \"%1.%2\" not registered")
                         .arg(cls ? cls->Name() : className, name));
    return m;
}

void TatVirtualMachine::SolveAbsoluteAddressing()
{
    if (!FProgram || FProgram->SolvedAddressing())
        return;
    if (!FProgram->Compiled())
        FProgram->Compile();
    // Memory binding takes is looked for first in what the compile no
    // longer needs.
    const block_store_detail::ReclaimerScope reclaim(FProgram->BindingReclaimer());
    // Every record of the list by its position.
    TRecordTable table(FProgram->FRecords);
    table.reserve(size_t(FProgram->InstructionCount()));
    for (R* p = FProgram->FirstInstruction(); p; p = p->Next)
        table.push_back(p);
    const int n = int(table.size());
    auto at = [&](int i) -> R* { return i >= 0 && i < n ? table[size_t(i)] : nullptr; };
    TatClasses* classes = FServices ? FServices->Classes() : nullptr;
    // Without the fast paths every record gets its opcode's plain handler
    // and nothing is fused (see fast_paths.h).
    const bool fast = FastPaths();
    FComputeProcs = fast ? H::table() : H::plainTable();

    // The blank entry that keeps the place of a removed class is found by
    // neither index nor name.
    auto classByIndexOrName = [&](int index, const QString& name, bool byIndex) -> TatClass* {
        if (byIndex && classes && index >= 0 && index < classes->Count() && !classes->Items(index)->IsRemoved())
            return classes->Items(index);
        return FindClassForBinding(index, name);
    };
    auto bindMember = [&](const R& r, Bound& b, MemberRef ref, bool byIndex) {
        if (names::startsWithText(r.String2(), u"TATINTERNALOBJECT") && r.String2().size() > 17 && FProgram->IntInstance()
            && FProgram->IntInstance()->atClass()) {
            ref.classIndex = FProgram->IntInstance()->atClass()->Index();
            byIndex = true;
        }
        TatClass* cls = classByIndexOrName(ref.classIndex, r.String2(), byIndex);
        b.memberClass = cls;
        b.setsProc = true;
        if (ref.kind == mrGet || ref.kind == mrSet) {
            TatProperty* p = byIndex && ref.member < cls->Properties()->Count()
                                 ? cls->Properties()->Items(ref.member)
                                 : FindPropertyForBinding(cls, ref.member, r.String(), r.String2());
            b.proc = ref.kind == mrGet ? p->Getter() : p->Setter();
        } else if (ref.kind == mrCall) {
            TatMethod* m = byIndex && ref.member < cls->Methods()->Count()
                               ? cls->Methods()->Items(ref.member)
                               : FindMethodForBinding(cls, ref.member, r.String(), r.String2());
            b.proc = m->Proc();
        } else {
            b.proc = TMachineProc{nullptr, nullptr};
        }
    };

    auto looksUp = [](TInstruction op) {
        return op == inPushClass || op == inCastClass || op == inCallProc || op == inCallClassProc;
    };
    auto bindOne = [&](R* r) {
        Bound b;
        b.record = r;
        b.compute = r->OpCode < InstructionCount ? FComputeProcs[r->OpCode] : &H::hInvalid;
        switch (r->OpCode) {
        case inJumpIfFalse: case inJumpIfTrue: case inJump: case inTestIfFalse: case inTestIfTrue:
        case inVarTest: case inVarTestInteger: case inVarTestDouble: case inVarTestVar:
            b.pointer = at(r->vInteger);
            break;
        case inPushVar:
            if (fast && r->Next && r->Next->OpCode == inRet)
                b.compute = &H::hPushVarRet;
            break;
        case inCall:
            b.pointer = at(r->vInteger);
            // The push of the call's result that follows it, done on return.
            if (r->Next && r->Next->OpCode == inPushOutput && r->Next->vInteger == 0 && r->Next->Next)
                b.pointer2 = r->Next;
            break;
        case inVarTestString:
            b.pointer = at(r->vInteger);
            b.poolString = true;
            b.constant = r->String().left(r->vInteger3);
            break;
        case inTryFinally: case inTryExcept:
            b.pointer = at(r->vInteger);
            b.pointer2 = at(r->vInteger2);
            break;
        case inPushClass: case inCastClass:
            if (r->vInteger != -1)
                b.pointer = classByIndexOrName(r->vInteger, r->String(), FFastSolving);
            break;
        case inPushString:
            b.poolString = true;
            b.constant = r->String();
            break;
        case inStoreVarString: case inStoreVarRefString:
            b.poolString = true;
            b.constant = r->String().left(r->vInteger3);
            break;
        case inCallProc: {
            const int instance = r->vInteger;
            if (instance >= 0) {
                TatObjects* objects = FServices ? FServices->DefaultInstances() : nullptr;
                if (!objects || instance >= objects->Count())
                    RuntimeError(QStringLiteral("Error in loaded compiled code: Default instance %1 not registered")
                                     .arg(instance));
                b.pointer = objects->Items(instance)->Instance();
            } else if (instance <= -2) {
                TatObjects* objects = FProgram->DefInstances();
                const int64_t own = -int64_t(instance) - 2;
                if (!objects || own >= objects->Count())
                    RuntimeError(QStringLiteral("Error in loaded compiled code: Default instance %1 not registered")
                                     .arg(instance));
                b.pointer = objects->Items(int(own))->Instance();
            }
            const MemberRef ref = decodeMemberRef(*r);
            b.kind = ref.kind;
            if (ref.late) {
                b.late = true;
                b.setsProc = true;
                b.compute = &H::hCallProcLate;
                b.proc = ref.kind == mrGet   ? MachineMethod<&TatVirtualMachine::LateBoundGet>(this)
                         : ref.kind == mrSet ? MachineMethod<&TatVirtualMachine::LateBoundSet>(this)
                                             : MachineMethod<&TatVirtualMachine::LateBoundCall>(this);
            } else {
                bindMember(*r, b, ref, FFastSolving);
            }
            break;
        }
        case inCallClassProc: {
            if (r->vInteger != -1)
                b.pointer = classByIndexOrName(r->vInteger, r->String2(), FFastSolving);
            const MemberRef ref = decodeMemberRef(*r);
            b.kind = ref.kind;
            bindMember(*r, b, ref, FFastSolving);
            break;
        }
        default:
            break;
        }
        return b;
    };
    std::vector<Bound> looked;
    for (R* r : table)
        if (looksUp(r->OpCode))
            looked.push_back(bindOne(r));

    FProgram->ClearBindingData();
    size_t nextLooked = 0;
    for (size_t i = 0; i < table.size(); ++i) {
        R* r = table[i];
        Bound b = looksUp(r->OpCode) ? std::move(looked[nextLooked++]) : bindOne(r);
        r->vIndex = int32_t(i);
        r->Compute = b.compute;
        r->SetBinding(nullptr);
        r->vPointer = b.pointer;
        r->vPointer2 = b.pointer2;
        if (b.poolString)
            r->vPointer2 = const_cast<Variant*>(FProgram->PoolConstant(Variant(b.constant)));
        if (r->OpCode == inCallProc || r->OpCode == inCallClassProc) {
            TBindingStore& store = FProgram->BindingStore();
            THostCall* call = b.late ? store.lateCalls.Add() : store.hostCalls.Add();
            call->kind = b.kind;
            call->memberClass = b.memberClass;
            call->memberRef = r->vSave2;
            r->vPointer2 = call;
        }
        if (b.setsProc)
            r->vProc = b.proc;
        if (r->OpCode == inPrepare)
            FProgram->AddEntryRecord(r);
        if (!fast)
            continue;
        // A constant of a host instance pushed: its value at once.
        if (r->OpCode == inCallProc && !b.late && b.kind == mrGet && r->vByte == 0 && r->vInteger1 == 0 && r->vPointer
            && r->Next && r->Next->OpCode == inPushOutput && r->Next->vInteger == 0 && HostConstantValue(r->vProc))
            r->Compute = &H::hCallConstant;
        // "and" or "or" whose result a conditional jump takes at once.
        if ((r->OpCode == inOperAnd || r->OpCode == inOperOr) && r->Next && r->Next->OpCode == inJumpIfFalse)
            r->Compute = r->OpCode == inOperAnd ? &H::hAndJumpIfFalse : &H::hOrJumpIfFalse;
        // Ord or Chr of one value pushed at once: in line.
        if (r->OpCode == inCallProc && !b.late && r->vByte == 1 && r->vInteger1 == 0 && r->vPointer && r->Next
            && r->Next->OpCode == inPushOutput && r->Next->vInteger == 0
            && (r->vProc.Code == &OrdRoutine || r->vProc.Code == &ChrRoutine))
            r->Compute = r->vProc.Code == &OrdRoutine ? &H::hCallOrd : &H::hCallChr;
        // A jump goes on into its target's handler; not into another jump,
        // so a loop of jumps still passes through the record loop.
        if (r->OpCode == inJump && r->vPointer && static_cast<const R*>(r->vPointer)->OpCode != inJump)
            r->Compute = &H::hJumpOn;
        // A copy goes on into the jump after it when the jump goes to the
        // routine's return (Result := x at the end of a branch): the chain
        // ends there, so no loop runs without passing the record loop.
        if (i > 0 && r->OpCode == inJump && r->Compute == &H::hJumpOn) {
            R* copy = table[i - 1];
            const R* to = static_cast<const R*>(r->vPointer);
            if (copy->OpCode == inCopyVar && copy->Compute == &H::hCopyVar && copy->Next == r
                && to->OpCode == inPushVar && to->Next && to->Next->OpCode == inRet)
                copy->Compute = to->vInteger == copy->vInteger2 ? &H::hCopyVarReturn : &H::hCopyVarJump;
        }
    }
    // (Given back before the runs' data is made.)
    std::vector<Bound>().swap(looked);
    if (fast) {
        // The runs and regions are found with the records reached by their
        // links from every few of them: the table's memory goes first, as
        // the runs take theirs on top of it.
        const TRecordSteps steps(table);
        table.release();
        H::fuseExpressions(*this, steps);
    }
    // What took a fast path, told by the records themselves (a late-bound
    // call's handler is the plain one of its kind; the table is gone).
    const TGenericProc* plain = H::plainTable();
    long long fastRecords = 0;
    for (const R* r = FProgram->FirstInstruction(); r; r = r->Next) {
        const TGenericProc own = r->OpCode >= InstructionCount ? &H::hInvalid
                                 : r->OpCode == inCallProc && r->Compute == &H::hCallProcLate ? &H::hCallProcLate
                                                                                               : plain[r->OpCode];
        fastRecords += r->Binding() != nullptr || r->Compute != own;
    }
    CountFastPathRecords(fastRecords);
    FProgram->FSolvedAddressing = true;
    FFastSolving = true;
    FProgram->ReplantBreaks();
}

// ---------------------------------------------------------------------------
// Late-bound access

namespace {

enum class LateKind { Get, Set, Call };

struct LateTarget {
    TatProperty* property = nullptr;
    TatMethod* method = nullptr;
};

} // namespace

// Settles the object of a late-bound access: true for the object path
// (CurrentObject set), false when the automation dispatcher is to be used.
static bool settleObject(TatVirtualMachine& m, TObject*& current, TatClass*& currentClass, const Variant& ole,
                         LateKind kind, const R& r)
{
    if (current)
        return true;
    const Variant& value = ole.deref();
    if (value.isInterface() && value.interfaceRef()) {
        VInterface* intf = value.interfaceRef();
        if (value.vt() == varDispatch || intf->isDispatch())
            return false;
        TObject* object = intf->objectReference();
        if (object && rtti::live::contains(object)) {
            current = object;
            currentClass = nullptr;
            return true;
        }
    }
    H::errorAt(m, r, ObjectRequiredText(kind == LateKind::Call, r.String()));
}

// Finds the class entry of the object (registering its class on first use)
// and the member named by the record, through the record's cache.
static LateTarget lookUp(TatVirtualMachine& m, TObject* object, const R& r, LateKind kind)
{
    TLateBoundCache* cache = r.Compute == &H::hCallProcLate ? static_cast<TLateBoundCache*>(r.vPointer2) : nullptr;
    // A record wrapper's entry is its record type's.
    QString scriptClassName = RecordWrapperTypeName(object);
    if (scriptClassName.isEmpty())
        scriptClassName = m.GetScriptClassName(object);
    const TClass objectClass = object->ClassType();
    if (cache && scriptClassName.isEmpty() && cache->entry && cache->objectClass == objectClass
        && cache->generation == RegistryGeneration())
        return LateTarget{cache->property, cache->method};
    TatClass* entry = nullptr;
    IMachineServices* scripter = m.Services();
    if (!scripter)
        H::errorAt(m, r, QStringLiteral("Unknown property or method: '%1'").arg(r.String()));
    scripter->Classes()->TestCheckLoaded(objectClass, entry, scriptClassName);
    LateTarget t;
    if (entry) {
        if (kind != LateKind::Call)
            t.property = entry->PropertyByName(r.String());
        if (!t.property)
            t.method = entry->MethodByName(r.String());
    }
    if (cache && scriptClassName.isEmpty() && entry) {
        cache->entry = entry;
        cache->objectClass = objectClass;
        cache->property = t.property;
        cache->method = t.method;
        cache->generation = RegistryGeneration();
    }
    return t;
}

static void checkArgumentCount(TatVirtualMachine& m, const R& r, const TatMethod* method)
{
    const int a = r.vByte == 255 ? 1 : r.vByte;
    const int c = method->ArgCount();
    const int d = method->DefArgCount();
    if (a < c - d) {
        if (d > 0)
            H::errorAt(m, r, QStringLiteral("Not enough actual parameters for method '%1'. Expected %2 to %3 parameters")
                                 .arg(r.String())
                                 .arg(c - d)
                                 .arg(c));
        H::errorAt(m, r, QStringLiteral("Not enough actual parameters for method '%1'. Expected %2 parameters")
                             .arg(r.String())
                             .arg(c));
    }
    if (a > c)
        H::errorAt(m, r, QStringLiteral("Too many parameters for method '%1'. Expected %2 parameters")
                             .arg(r.String())
                             .arg(c));
}

static Variant dispatch(TatVirtualMachine& m, const R& r, int flags, std::vector<Variant>& args, const Variant& ole)
{
    IDispatchCaller* caller = DispatchCaller();
    if (!caller)
        H::errorAt(m, r, QStringLiteral("Cannot access '%1' of an automation object: no automation dispatcher is installed")
                             .arg(r.String()));
    return caller->Invoke(ole.deref().interfaceRef(), r.String(), flags, args);
}

void TatVirtualMachine::LateBoundGet(TatVirtualMachine& m)
{
    const R* r = m.FCurrentInstruction;
    if (!r)
        m.RuntimeError(QStringLiteral("Undefined instruction"));
    if (!settleObject(m, m.FCurrentObject, m.FCurrentClass, m.FCurrentOleObject, LateKind::Get, *r)) {
        // Automation: the read passes the call's indexes alone.
        std::vector<Variant> args;
        for (int i = 0; i < r->vInteger1; ++i)
            args.push_back(m.GetArrayIndex(i));
        m.ReturnOutputArg(dispatch(m, *r, IDispatchCaller::DispatchMethodOrGet, args, m.FCurrentOleObject));
        return;
    }
    const LateTarget t = lookUp(m, m.FCurrentObject, *r, LateKind::Get);
    if (t.property) {
        if (r->vSmallInt == 1)
            H::errorAt(m, *r, QStringLiteral("Property '%1' cannot be called as a method").arg(r->String()));
        if (!t.property->Getter().Assigned())
            H::errorAt(m, *r, QStringLiteral("Property '%1' cannot be readed").arg(r->String()));
        t.property->Getter()(m);
        return;
    }
    if (t.method) {
        if (!t.method->Proc().Assigned())
            H::errorAt(m, *r, QStringLiteral("Method '%1' was not defined").arg(r->String()));
        // The method sees only the arguments the read brought.
        checkArgumentCount(m, *r, t.method);
        t.method->Proc()(m);
        return;
    }
    H::errorAt(m, *r, QStringLiteral("Unknown property or method: '%1'").arg(r->String()));
}

void TatVirtualMachine::LateBoundSet(TatVirtualMachine& m)
{
    const R* r = m.FCurrentInstruction;
    if (!r)
        m.RuntimeError(QStringLiteral("Undefined instruction"));
    if (!settleObject(m, m.FCurrentObject, m.FCurrentClass, m.FCurrentOleObject, LateKind::Set, *r)) {
        std::vector<Variant> args;
        for (int i = 0; i < r->vInteger1; ++i)
            args.push_back(m.GetArrayIndex(i));
        args.push_back(m.GetInputArg(0));
        dispatch(m, *r, IDispatchCaller::DispatchPropertyPut, args, m.FCurrentOleObject);
        return;
    }
    const LateTarget t = lookUp(m, m.FCurrentObject, *r, LateKind::Set);
    if (t.property) {
        if (!t.property->Setter().Assigned())
            H::errorAt(m, *r, QStringLiteral("Property '%1' cannot be written").arg(r->String()));
        t.property->Setter()(m);
        return;
    }
    if (t.method)
        H::errorAt(m, *r, QStringLiteral("Assign to method '%1' is not allowed").arg(r->String()));
    H::errorAt(m, *r, QStringLiteral("Unknown property: '%1'").arg(r->String()));
}

void TatVirtualMachine::LateBoundCall(TatVirtualMachine& m)
{
    const R* r = m.FCurrentInstruction;
    if (!r)
        m.RuntimeError(QStringLiteral("Undefined instruction"));
    if (!settleObject(m, m.FCurrentObject, m.FCurrentClass, m.FCurrentOleObject, LateKind::Call, *r)) {
        std::vector<Variant> args;
        for (int i = 0; i < r->vByte; ++i)
            args.push_back(m.GetInputArg(i));
        m.ReturnOutputArg(dispatch(m, *r, IDispatchCaller::DispatchMethodOrGet, args, m.FCurrentOleObject));
        return;
    }
    const LateTarget t = lookUp(m, m.FCurrentObject, *r, LateKind::Call);
    if (!t.method)
        H::errorAt(m, *r, QStringLiteral("Unknown method: '%1'").arg(r->String()));
    if (!t.method->Proc().Assigned())
        H::errorAt(m, *r, QStringLiteral("Method '%1' was not defined").arg(r->String()));
    checkArgumentCount(m, *r, t.method);
    t.method->Proc()(m);
}
