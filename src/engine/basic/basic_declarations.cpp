// Basic declarations: the program and its main block, USES and IMPORTS,
// SUB and FUNCTION routines with their visibility, arguments and result
// variable, FORWARD and LIB declarations, DIM lists and CONST.
#include "engine/basic/basic_rules.h"
#include "engine/basic/basic_script.h"
#include "engine/code/script_library.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/usedunits.h"
#include "engine/errors.h"
#include "engine/host/library.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"

using namespace basic_rules;

// Turns the parsed declarations of a Basic program into routine and variable entries plus the
// instructions around them. The handlers run as the syntax tree is walked and talk to each other
// through the compile stack and CurrentRoutine(): identifiers are pushed as they are met, and each
// declaration has to pop its own or later ones read the wrong name. A routine starts at its label,
// gets its arguments and result variable next, and is closed by routineEnd. Two counts, globals
// and locals, are known only at the end and are written back into instructions emitted earlier.
void TatBasicScript::programBefore(TNoTerminalNode* node)
{
    pSimplifiedCode code = EmitInstruction(inGlobalPrepare);
    code->SetDebugInfo(node->InputInitialPos());
}

// The number of globals is complete only after the whole tree has been walked, so it is patched
// into the program's first instruction here.
void TatBasicScript::programAfter(TNoTerminalNode*)
{
    if (pSimplifiedCode first = FirstInstruction())
        first->vInteger = ScriptInfo()->Globals()->Count();
}

void TatBasicScript::mainBefore(TNoTerminalNode* node)
{
    // The main block has no label in the source, so its name is pushed by hand for declareRoutine
    // to pop.
    PushCompileStack(stIdentifierList, mainName());
    declareRoutine(node, true);
    TatRoutineInfo* routine = CurrentRoutine();
    // A debug script that runs inside the existing debug main routine keeps that routine and its
    // result variable; registering again would replace them.
    if (!routine || (IsDebugScript() && routine == DebugMainRoutine()))
        return;
    ScriptInfo()->SetMainRoutine(routine);
    TatVariableInfo* result = DeclareScriptVariable(QStringLiteral("Main"), -1, moNone, false, scanningPos());
    routine->SetResultIndex(result->VarIndex());
}

void TatBasicScript::labelAfter(TNoTerminalNode* node) { declareRoutine(node, false); }

// Shared by the main block and by labels. For a label, the parent node is the SUB or FUNCTION, and
// its other children tell whether a body follows.
void TatBasicScript::declareRoutine(TNoTerminalNode* node, bool isMain)
{
    const QString name = popIdentifier();
    const TNoTerminalNode* subroutine = isMain ? nullptr : node->ParentNode();
    const bool declarationOnly = subroutine && (childOf(subroutine, External) || childOf(subroutine, Forward));
    // For the main block subroutine is null here, so childOf has to accept a null node. Without a
    // visibility word the routine is public.
    const TNoTerminalNode* visibility = childOf(subroutine, SubVisibility);
    const bool isPrivate =
        visibility && names::sameText(visibility->InputToken().trimmed(), QStringLiteral("private"));
    if (routineStart(node, name, declarationOnly))
        return;
    // The main block counts as a function, which makes routineEnd push its result before the
    // return.
    const bool isFunction = isMain || (subroutine && subroutine->NoTerminalIndex() == Function);
    const TatRoutineVisibility routineVisibility = isPrivate ? rvPrivate : rvPublic;
    TatRoutineInfo* routine = declareRoutineEntry(name, declarationOnly, isFunction, &routineVisibility);
    // A routine that already has a prototype keeps the result type recorded for it.
    if (isFunction && subroutine && !routine->Prototype())
        if (const TNoTerminalNode* type = childOf(subroutine, ArgType))
            routine->SetResultTypeDecl(leadingWord(type));
    routine->SetVisibility(routineVisibility);
}

// Declares the arguments from the tree and not from the stack. For (a, byref b), a becomes moNone
// and b moVar, in source order.
void TatBasicScript::inputArgsAfter(TNoTerminalNode* node)
{
    TatRoutineInfo* routine = CurrentRoutine();
    if (!routine)
        return;
    // The identifiers of the arguments lie on the stack in order: the last on top.
    int argCount = 0;
    for (int g = 0; g < node->Nodes().Count(); ++g) {
        const int rule = node->Items(g)->NoTerminalIndex();
        if (rule == ByRef || rule == ByVal)
            ++argCount;
    }
    // The popped names are discarded; this only restores the stack to what it was before the
    // argument list.
    for (int i = 0; i < argCount; ++i)
        popIdentifier();
    for (int g = 0; g < node->Nodes().Count(); ++g) {
        TNoTerminalNode* arg = node->Items(g);
        const int rule = arg->NoTerminalIndex();
        if (rule != ByRef && rule != ByVal)
            continue;
        const TNoTerminalNode* id = childOf(arg, Id);
        if (!id)
            continue;
        TatVariableInfo* v = DeclareScriptVariable(leadingWord(id), routine->ArgCount(), rule == ByRef ? moVar : moNone,
                                                   false, id->InputInitialPos());
        if (const TNoTerminalNode* type = childOf(arg, ArgType))
            setType(v, leadingWord(type));
    }
    // The result variable carries the function's own name and is declared after the arguments, an
    // order the slot calculation in routineEnd depends on.
    if (routine->IsFunction())
        declareResult(routine, routine->Name());
    checkPrototype(routine);
}

// Closes a routine that has a body; one without a declaration instruction has no code to finish.
void TatBasicScript::routineEnd(TNoTerminalNode* node)
{
    TatRoutineInfo* routine = CurrentRoutine();
    if (!routine || !routine->DeclarationInstruction())
        return;
    // The label stands before the result is pushed, so a jump to it still returns the current
    // result value.
    DefineCodeLabel(endSubLabel());
    // The return stands on the END SUB or END FUNCTION line; the main block
    // has no end line, so its return belongs to none and a step from its
    // last statement ends the run.
    const bool endLine = node && node->NoTerminalIndex() != Main;
    if (routine->IsFunction()) {
        pSimplifiedCode push = gen(inPushVar);
        if (!endLine)
            push->SetDebugInfo(0);
        // The result index does not count the arguments, while the variable list does. With two
        // arguments and result index 0, the name is found in slot 2.
        push->vInteger = routine->ResultIndex();
        // The result variable's name: "Main" for the main block, else the function's own.
        const int slot = routine->ResultIndex() + routine->ArgCount();
        const TatVariablesInfo* variables = routine->Variables();
        push->SetString(slot >= 0 && slot < variables->Count() ? variables->Items(slot)->VarName() : routine->Name());
    }
    // Locals can be declared anywhere in the body, so their number is written into the opening
    // instruction only now.
    routine->DeclarationInstruction()->vInteger = routine->LocalVarCount();
    pSimplifiedCode ret = gen(inRet);
    if (!endLine)
        ret->SetDebugInfo(0);
}

// Declares the names of one list, as globals when no routine is open and as locals otherwise. Only
// a global declaration that begins with PRIVATE makes them private; DIM and PUBLIC both give
// public variables.
void TatBasicScript::varListAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* list = node->ParentNode();
    bool isPrivate = false;
    if (list && list->NoTerminalIndex() == GlobalDecl)
        if (const TNoTerminalNode* word = childOf(list, GlobalVisibility))
            isPrivate = names::sameText(word->InputToken().trimmed(), QStringLiteral("private"));
    const TNoTerminalNode* typeNode = childOf(node, ArgType);
    const bool hasInitializer = childOf(node, Expression) != nullptr;
    const bool global = CurrentRoutine() == nullptr;
    int names = 0;
    TatVariableInfo* first = nullptr;
    for (int i = 0; i < node->Nodes().Count(); ++i) {
        TNoTerminalNode* id = node->Items(i);
        if (id->NoTerminalIndex() != Id)
            continue;
        ++names;
        TatVariableInfo* v = DeclareScriptVariable(leadingWord(id), -1, moNone, global, id->InputInitialPos());
        v->SetVisibility(isPrivate ? vvPrivate : vvPublic);
        // For dim a, b = 5 the value 5 is already on the stack: it is stored in a, then a is
        // pushed and stored in b.
        if (hasInitializer) {
            // The initializer's one value goes to the first name; each further
            // name copies it from there, so every name gets the value and the
            // value stack stays balanced.
            if (first) {
                pSimplifiedCode push = gen(first->Global() ? inPushGlobalVar : inPushVar);
                push->vInteger = first->VarIndex();
                push->SetString(first->VarName());
            } else {
                first = v;
            }
            EmitStoreVariable(v, false);
        }
        if (typeNode)
            setType(v, leadingWord(typeNode));
    }
    // The names were pushed before the initializer, which left the stack as it found it.
    for (int i = 0; i < names; ++i)
        popIdentifier();
}

// By now the value expression has left its result on the stack, and the store takes it from there.
// The constant is global when declared outside a routine.
void TatBasicScript::constDeclAfter(TNoTerminalNode* node)
{
    const TNoTerminalNode* nameNode = childOf(node, Id);
    if (!nameNode)
        return;
    popIdentifier();
    TatVariableInfo* v =
        DeclareScriptVariable(leadingWord(nameNode), -1, moConst, CurrentRoutine() == nullptr, nameNode->InputInitialPos());
    // The flag is true here and false for ordinary variables, which marks this store as the one
    // that initializes a constant.
    EmitStoreVariable(v, true);
}

// Completes a LIB declaration. Its argument list is a child of this node, so the arguments are
// already declared.
void TatBasicScript::externalAfter(TNoTerminalNode* node)
{
    TatRoutineInfo* routine = CurrentRoutine();
    if (!routine)
        return;
    // Stays in force both when no convention is written and when the word is stdcall.
    TatCallingConvention convention = ccStdCall;
    if (const TNoTerminalNode* word = childOf(node, CallingConvention)) {
        const QString text = word->InputToken().trimmed().toLower();
        if (text == QLatin1String("register"))
            convention = ccRegister;
        else if (text == QLatin1String("safecall"))
            convention = ccSafeCall;
        else if (text == QLatin1String("cdecl"))
            convention = ccCDecl;
        else if (text == QLatin1String("pascal"))
            convention = ccPascal;
    }
    routine->SetCallingConvention(convention);
    if (const TNoTerminalNode* file = childOf(node, Filename))
        routine->SetExternalDll(DecodeStringLiteral(file->InputToken()));
    const TNoTerminalNode* alias = childOf(node, ExternalName);
    // Without an ALIAS the routine's own name is used, so this must come before the name gets its
    // prefix below.
    routine->SetExternalName(alias ? DecodeStringLiteral(alias->InputToken()) : routine->Name());
    // Runs after the convention, library and external name are set. An EAbort passes through
    // unchanged, while another Exception is reported as a compile error with its message.
    try {
        routine->PrepareExternalClass();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        compileError(e.message());
    }
    routine->SetName(QStringLiteral("@") + routine->Name());
}
