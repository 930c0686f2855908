// Declaration generators shared by the front ends: the jump over the
// routines to the main block, the units a script uses, a function's result
// variable and the check of an implementation against its forward
// declaration.
#include "engine/frontend/front_end_script.h"
#include "engine/errors.h"
#include "engine/host/library.h"
#include "engine/code/script_library.h"
#include "engine/compiler/parser.h"
#include "engine/host/scriptinfo.h"
#include "engine/compiler/usedunits.h"

// Emits the code and makes the entries that surround a script's routines and used units. A routine
// with a body gets its label and inPrepare instruction from routineStart; declareRoutineEntry
// records LastInstruction as the routine's start, so that instruction has to be emitted first. A
// forward declaration has no start, and its implementation is linked to it as prototype for
// checkPrototype to compare. The current routine and its index are shared state that both
// routineStart and declareRoutineEntry set.
const QString& TatFrontEndScript::mainName()
{
    static const QString name = QStringLiteral("___MAIN___");
    return name;
}

void TatFrontEndScript::setType(TatVariableInfo* v, const QString& typeText)
{
    v->SetTypeDecl(typeText);
    v->SetTypeFromString(typeText);
}

void TatFrontEndScript::declareResult(TatRoutineInfo* routine, const QString& name)
{
    // The routine knows its result by variable index, so the variable is declared first; its type
    // is taken from the routine's ResultTypeDecl, which must be set by then.
    TatVariableInfo* result = DeclareScriptVariable(name, -1, moNone, false, scanningPos());
    routine->SetResultIndex(result->VarIndex());
    setType(result, routine->ResultTypeDecl());
}

bool TatFrontEndScript::routineStart(TNoTerminalNode* node, const QString& name, bool declarationOnly)
{
    // A forward declaration emits nothing, so the label stays free for the implementation.
    if (!declarationOnly) {
        DefineCodeLabel(name);
        pSimplifiedCode prepare = EmitInstruction(inPrepare);
        prepare->SetString(name);
        prepare->SetDebugInfo(node->InputInitialPos());
    }
    // True is returned only when the debug script's main routine has been made current here; in
    // the other cases the current routine is left as it was.
    if (!IsDebugScript() || !DebugMainRoutine() || name != mainName())
        return false;
    TatRoutineInfo* main = DebugMainRoutine();
    SetCurrentRoutine(main);
    main->SetDeclarationInstruction(LastInstruction());
    main->SetIsFunction(false);
    FCurrentRoutineIndex = routineIndex(main);
    return true;
}

TatRoutineInfo* TatFrontEndScript::declareRoutineEntry(const QString& name, bool declarationOnly, bool isFunction,
                                                       const TatRoutineVisibility* visibility)
{
    TatScriptInfo* info = ScriptInfo();
    TatRoutineInfo* routine = nullptr;
    if (TatRoutineInfo* existing = info->RoutineByName(name)) {
        // An entry with a declaration instruction has a body, one without is only a prototype. A
        // second forward is refused in either case, a body only when one is already there.
        if (declarationOnly) {
            compileError(QStringLiteral("Illegal redeclaration of routine '%1'").arg(name));
        } else if (existing->DeclarationInstruction()) {
            compileError(
                QStringLiteral("Illegal reimplementation of routine '%1'.\r\nUse forward clause for prototyping").arg(name));
        } else {
            if (visibility && existing->Visibility() != *visibility)
                compileError(QStringLiteral("Cannot redeclare routine \"%1\" with a different visibility "
                                            "(public/private) than its prototype.")
                                 .arg(name));
            // The prototype gives up its name to the implementation: "Foo" becomes "#Foo" and the
            // new entry is "Foo". A later body for "Foo" then finds an entry with an instruction
            // and is refused as a reimplementation.
            existing->SetName(QStringLiteral("#") + name);
            routine = info->DeclareRoutine(name, LastInstruction(), isFunction);
            routine->SetPrototype(existing);
        }
    }
    // Still null when the name was new, or when compileError returned after reporting. The null
    // instruction is what marks the entry as a forward.
    if (!routine)
        routine = info->DeclareRoutine(name, declarationOnly ? nullptr : LastInstruction(), isFunction);
    SetCurrentRoutine(routine);
    // Relies on the new routine being the last in the list.
    FCurrentRoutineIndex = info->Routines()->Count() - 1;
    return routine;
}

void TatFrontEndScript::checkPrototype(const TatRoutineInfo* routine)
{
    const TatRoutineInfo* prototype = routine->Prototype();
    if (!prototype)
        return;
    const QString msg =
        QStringLiteral("Implementation of routine '%1' differs from previous declaration").arg(routine->Name());
    const TatVariablesInfo* mine = routine->Variables();
    const TatVariablesInfo* theirs = prototype->Variables();
    // Variables are compared by position, so call this while the routine holds only what its
    // prototype also holds: one extra local, 3 against 2, would already count as a difference.
    if (mine->Count() != theirs->Count()) {
        compileError(msg);
        return;
    }
    for (int i = 0; i < mine->Count(); ++i)
        if (!mine->Items(i)->SameDeclaration(theirs->Items(i))) {
            compileErrorAt(msg, mine->Items(i)->DeclarationSourcePos());
            return;
        }
}

void TatFrontEndScript::subroutineBefore(TNoTerminalNode*)
{
    // The flag lets the jump out once, before the first routine; a script without routines gets
    // none.
    if (FThereIsAnySubrot)
        return;
    genJump(inJump, mainName());
    FThereIsAnySubrot = true;
}

void TatFrontEndScript::usesAfter(TNoTerminalNode* node, bool isDefault)
{
    for (int i = 0; i < node->Nodes().Count(); ++i) {
        TNoTerminalNode* child = node->Items(i);
        // Each child takes one identifier, so as many must be waiting as the node has children.
        const QString name = popIdentifier();
        TatScripterLibrary* library = nullptr;
        try {
            library = LoadLibrary(name, isDefault);
        } catch (const EAbort&) {
            throw;
        } catch (const EatCompileError&) {
            // A used unit that does not compile: its error names the unit
            // and the place in it, and goes on as it is.
            throw;
        } catch (const Exception& e) {
            // Other exceptions become a compile error of this script, with their message kept.
            compileError(e.message());
        }
        TatUsedUnit* unit = UsedUnits()->Add();
        unit->SetUnitName(name);
        unit->SetIsDefault(isDefault);
        // With no library the unit is still listed, as not a script.
        unit->SetIsScript(library && library->InheritsFrom(TatScriptBasedLibrary::StaticClass()));
        unit->SetDeclSourcePos(child->InputInitialPos());
    }
}
