/*
 * Translates between opcode numbers and their printable names through one table: number to name is
 * an index, name to number a linear scan that ignores case.
 */
#include "engine/vm/instructions.h"

namespace {
// Entry i must name the TInstruction of value i, so a new opcode goes at the same position in both
// lists. With too few entries the tail would be null pointers, which still compiles.
const char* const kNames[InstructionCount] = {
    "Prepare", "PushInteger", "PushDouble", "PushString", "PushConst",
    "PushOutput", "PushClass", "Duplicate", "Duplicate2", "Drop",
    "Swap2", "OperNE", "OperGE", "OperLE", "OperEqual",
    "OperGreater", "OperLess", "OperAdd", "OperConcat", "OperSub",
    "OperOr", "OperXor", "OperMul", "OperSlash", "OperDiv",
    "OperMod", "OperAnd", "OperShl", "OperShr", "OperExp",
    "OperIs", "OperNeg", "OperNot", "JumpIfFalse", "JumpIfTrue",
    "Jump", "StoreVar", "StoreVarRef", "StoreIdxVar", "StoreIdxVarRef",
    "StoreVarInteger", "StoreVarRefInteger", "StoreVarDouble", "StoreVarRefDouble", "StoreVarString",
    "StoreVarRefString", "StoreVarConst", "StoreVarRefConst", "CopyVar", "CopyVarRef",
    "StoreInput", "PushVar", "PushIdxVar", "PushVarByRef", "VarTest",
    "VarTestInteger", "VarTestDouble", "VarTestString", "VarTestVar", "StoreGlobalVar",
    "StoreGlobalIdxVar", "PushGlobalVar", "PushGlobalIdxVar", "PushGlobalVarByRef", "Call",
    "Ret", "ExecFun", "CallProc", "TryFinally", "TryExcept",
    "CallClassProc", "BreakPoint", "Abort", "ArrayOf", "CastClass",
    "WithObject", "GlobalPrepare", "TestIfFalse", "TestIfTrue", "SaveStackValue",
    "LoadStackValue", "InitArray", "CopyGlobalVar",
};
} // namespace

const char* InstructionName(int opcode)
{
    // Both bounds matter because opcode is a signed int: the -1 of a failed InstructionByName
    // gives "" here instead of reading before the table.
    return opcode >= 0 && opcode < InstructionCount ? kNames[opcode] : "";
}

int InstructionByName(const QString& name)
{
    QStringView n(name);
    // "inOperDiv" is matched as "OperDiv" and gives 24. A miss must fall through, not return:
    // "InitArray" also starts with "in", and its rest "itArray" matches nothing.
    if (n.size() > 2 && n.left(2).compare(u"in", Qt::CaseInsensitive) == 0) {
        // "in" followed by a known name; "Integer"-like names never start so.
        for (int i = 0; i < InstructionCount; ++i)
            if (n.mid(2).compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0)
                return i;
    }
    // The whole name is tried here, which finds "InitArray" at 81.
    for (int i = 0; i < InstructionCount; ++i)
        if (n.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
