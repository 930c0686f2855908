// Pascal declarations: program layout, main block, uses/imports, global and
// local const and var sections, routines with their arguments and Result,
// forward and external declarations.
#include "engine/errors.h"
#include "engine/host/library.h"
#include "engine/code/script_library.h"
#include "engine/compiler/parser.h"
#include "engine/pascal/pascal_rules.h"
#include "engine/pascal/pascal_script.h"
#include "engine/host/scriptinfo.h"
#include "engine/compiler/usedunits.h"

using namespace pascal_rules;

// Turns the declaration nodes of a Pascal parse tree into script variables, routine entries and
// instructions while the tree is scanned. A routine takes shape over several calls: its label
// declares it, the argument list adds its parameters and Result, const and var sections add
// locals, and routineEnd or externalAfter completes it. CurrentRoutine() is the state they share;
// where it is null, const and var names become global. Names are read from the nodes or taken off
// the identifier stack, which has to be popped once for each identifier used.
void TduViveroScript::globalDeclBefore(TNoTerminalNode* node)
{
    int count = 0;
    for (int i = 0; i < node->Nodes().Count(); ++i) {
        const TNoTerminalNode* section = node->Items(i);
        if (section->NoTerminalIndex() == ConstDecl) {
            // A constant expression declares one name, while a var list may hold several, so
            // variables are counted one level deeper. For "const A = 1; var x, y: Integer;" the
            // count is 1 + 2 = 3.
            count += childCount(section, ConstExpr);
        } else if (section->NoTerminalIndex() == VarDecl) {
            for (int j = 0; j < section->Nodes().Count(); ++j)
                if (section->Items(j)->NoTerminalIndex() == VarList)
                    count += childCount(section->Items(j), Id);
        }
    }
    // Emitted on entry to the node, so it comes ahead of the code that stores the constants'
    // values.
    pSimplifiedCode code = EmitInstruction(inGlobalPrepare);
    code->vInteger = count;
    code->SetDebugInfo(node->InputInitialPos());
}

void TduViveroScript::mainBefore(TNoTerminalNode* node)
{
    // The main block has no label node to supply a name, so one is pushed here for declareRoutine
    // to pop.
    PushCompileStack(stIdentifierList, mainName());
    declareRoutine(node, true);
    TatRoutineInfo* routine = CurrentRoutine();
    // When a debug script's current routine is its debug main routine, that routine keeps its
    // Result and is not registered again.
    if (!routine || (IsDebugScript() && routine == DebugMainRoutine()))
        return;
    ScriptInfo()->SetMainRoutine(routine);
    // The main block has no argument list node, where other functions get their Result, so it is
    // declared here and its index kept for routineEnd.
    if (routine->IsFunction()) {
        TatVariableInfo* result = DeclareScriptVariable(QStringLiteral("Result"), -1, moNone, false, scanningPos());
        routine->SetResultIndex(result->VarIndex());
    }
}

void TduViveroScript::labelAfter(TNoTerminalNode* node) { declareRoutine(node, false); }

void TduViveroScript::declareRoutine(TNoTerminalNode* node, bool isMain)
{
    const QString name = popIdentifier();
    TNoTerminalNode* subroutine = nullptr;
    bool declarationOnly = false;
    if (!isMain) {
        TNoTerminalNode* parent = node->ParentNode();
        // A label sits under the procedure or function node, and that one under the subroutine.
        // The forward or external mark is another child of the subroutine, so it can be looked up
        // before the scan gets there.
        subroutine = parent ? parent->ParentNode() : nullptr;
        if (subroutine)
            for (int i = 0; i < subroutine->Nodes().Count(); ++i) {
                const int rule = subroutine->Items(i)->NoTerminalIndex();
                if (rule == External || rule == Forward)
                    declarationOnly = true;
            }
    }
    if (routineStart(node, name, declarationOnly))
        return;
    // The main block counts as a function, which makes routineEnd push its Result before the
    // return.
    const bool isFunction =
        isMain || (node->ParentNode() && node->ParentNode()->NoTerminalIndex() == pascal_rules::Function);
    TatRoutineInfo* routine = declareRoutineEntry(name, declarationOnly, isFunction);
    if (isFunction && subroutine)
        for (int i = 0; i < subroutine->Nodes().Count(); ++i)
            if (subroutine->Items(i)->NoTerminalIndex() == Id) {
                // Only an Id directly under the subroutine is the result type. In "function F(a:
                // Integer): Double" the Id of F lies under the label and that of a under the
                // arguments, so the first direct one is Double.
                routine->SetResultTypeDecl(leadingWord(subroutine->Items(i)));
                break;
            }
}

void TduViveroScript::inputArgsAfter(TNoTerminalNode* node)
{
    TatRoutineInfo* routine = CurrentRoutine();
    if (!routine)
        return;
    for (int g = 0; g < node->Nodes().Count(); ++g) {
        TNoTerminalNode* group = node->Items(g);
        const int groupRule = group->NoTerminalIndex();
        if (groupRule != ByRef && groupRule != ByVal)
            continue;
        const TatArgumentModifier modifier = groupRule == ByRef ? moVar : moNone;
        const int count = group->Nodes().Count();
        // The type, when given, is the last child and holds for the whole group: "a, b: Integer"
        // has two names and then the type at index 2. Without it the names are declared untyped.
        TNoTerminalNode* typeNode =
            count > 0 && group->Items(count - 1)->NoTerminalIndex() == pascal_rules::VarType ? group->Items(count - 1) : nullptr;
        const QString typeText = typeNode ? typeNode->InputToken().trimmed() : QString();
        for (int i = 0; i < count; ++i) {
            TNoTerminalNode* child = group->Items(i);
            if (child == typeNode || child->Nodes().Count() == 0)
                continue;
            TNoTerminalNode* id = child->Items(0);
            // The argument count reached so far is the position of the next argument, so the order
            // of the nodes is the order of the parameters.
            TatVariableInfo* v =
                DeclareScriptVariable(leadingWord(id), routine->ArgCount(), modifier, false, id->InputInitialPos());
            if (typeNode)
                setType(v, typeText);
            // The name came from the node, but its entry on the identifier stack still has to go,
            // or a later popIdentifier would get it.
            popIdentifier();
        }
    }
    // Reached with an empty argument list too, so a function without parameters still gets its
    // Result. The prototype check comes last, when arguments and Result are in place.
    if (routine->IsFunction())
        declareResult(routine, QStringLiteral("Result"));
    checkPrototype(routine);
}

void TduViveroScript::routineEnd(TNoTerminalNode* node)
{
    TatRoutineInfo* routine = CurrentRoutine();
    if (!routine || !routine->DeclarationInstruction())
        return;
    // EXIT jumps to this label. It stands before the push of Result, so a function left by EXIT
    // returns its Result as well.
    DefineCodeLabel(endSubLabel());
    // The return stands on the line of the body's end; a body that is no
    // begin ... end block (a main block of statements alone, or none, a
    // routine of one statement) has no such line, so its return belongs to
    // none and a step from the body's last line ends the routine.
    // That line is the block's own: the main block's node also takes in
    // the blank lines after its "end.", which the return would stand on.
    const int count = node ? node->Nodes().Count() : 0;
    const bool endLine = count > 0 && node->Items(count - 1)->NoTerminalIndex() == Block;
    const int endPos = endLine ? node->Items(count - 1)->InputFinalPos() : 0;
    if (routine->IsFunction()) {
        pSimplifiedCode push = gen(inPushVar);
        push->vInteger = routine->ResultIndex();
        push->SetString(QStringLiteral("Result"));
        push->SetDebugInfo(endPos);
    }
    // The number of locals is known only after the body has been scanned, so it is written back
    // into the instruction emitted at the routine's start.
    routine->DeclarationInstruction()->vInteger = routine->LocalVarCount();
    gen(inRet)->SetDebugInfo(endPos);
}

void TduViveroScript::varListAfter(TNoTerminalNode* node)
{
    const int count = node->Nodes().Count();
    TNoTerminalNode* typeNode =
        count > 0 && node->Items(count - 1)->NoTerminalIndex() == pascal_rules::VarType ? node->Items(count - 1) : nullptr;
    // A plain type name has no child nodes; an array type has the array declaration as its single
    // child.
    const bool isArray = typeNode && typeNode->Nodes().Count() == 1
                         && typeNode->Items(0)->NoTerminalIndex() == ArrayDecl;
    const QString typeText = typeNode ? typeNode->InputToken().trimmed() : QString();
    // Variables declared inside the main block fall under the routine that mainBefore declared, so
    // they are not global.
    const bool global = CurrentRoutine() == nullptr;
    int names = 0;
    for (int i = 0; i < count; ++i) {
        TNoTerminalNode* id = node->Items(i);
        if (id->NoTerminalIndex() != Id)
            continue;
        ++names;
        const QString name = leadingWord(id);
        TatVariableInfo* v = DeclareScriptVariable(name, -1, moNone, global, id->InputInitialPos());
        if (typeNode)
            setType(v, typeText);
        if (isArray) {
            // Each name gets an array of its own, but the drop after the loop comes once for the
            // list. "a, b: array[5] of Integer" gives init, store a, init, store b, drop.
            gen(inInitArray)->vInteger = 1;
            pSimplifiedCode store = gen(v->Global() ? inStoreGlobalVar : inStoreVar);
            store->vInteger = v->VarIndex();
            store->SetString(name);
        }
    }
    if (isArray)
        gen(inDrop)->vInteger = 1;
    // One pop for each name counted above; the type node at the end of the list is not among them.
    for (int i = 0; i < names; ++i)
        popIdentifier();
}

void TduViveroScript::constExprAfter(TNoTerminalNode* node)
{
    if (node->Nodes().Count() == 0)
        return;
    TNoTerminalNode* nameNode = node->Items(0);
    // The scan has already been through the expression, so its value is ready for the store below.
    // The name is a ConstName node and not an Id, which is why no identifier is popped here.
    TatVariableInfo* v =
        DeclareScriptVariable(leadingWord(nameNode), -1, moConst, CurrentRoutine() == nullptr, nameNode->InputInitialPos());
    EmitStoreVariable(v, true);
}

void TduViveroScript::externalAfter(TNoTerminalNode* node)
{
    TatRoutineInfo* routine = CurrentRoutine();
    if (!routine)
        return;
    int i = 0;
    // Stays in force when no convention is written and also for the word register, which matches
    // none of the comparisons below.
    TatCallingConvention convention = ccRegister;
    if (node->Nodes().Count() > 0 && node->Items(0)->NoTerminalIndex() == CallingConvention) {
        const QString word = node->Items(0)->InputToken().trimmed().toLower();
        if (word == QLatin1String("stdcall"))
            convention = ccStdCall;
        else if (word == QLatin1String("safecall"))
            convention = ccSafeCall;
        else if (word == QLatin1String("cdecl"))
            convention = ccCDecl;
        else if (word == QLatin1String("pascal"))
            convention = ccPascal;
        // Moves past the convention. In "stdcall; external 'lib.dll' name 'Foo'" the file is child
        // 1 and the name child 2; without stdcall they are children 0 and 1.
        i = 1;
    }
    routine->SetCallingConvention(convention);
    if (i < node->Nodes().Count())
        routine->SetExternalDll(DecodeStringLiteral(node->Items(i)->InputToken().trimmed()));
    routine->SetExternalName(i + 1 < node->Nodes().Count() ? node->Items(i + 1)->InputToken().trimmed()
                                                           : routine->Name());
    try {
        routine->PrepareExternalClass();
    } catch (const EAbort&) {
        // Caught ahead of the general handler so that an abort passes on unchanged instead of
        // being reported as a compile error.
        throw;
    } catch (const Exception& e) {
        compileError(e.message());
    }
    // Comes last because the external name above falls back on the plain routine name; from here
    // on Foo is called @Foo.
    routine->SetName(QStringLiteral("@") + routine->Name());
}
