// Declaration generators shared by the front ends: the jump over the
// routines to the main block, and the units a script uses.
#include "engine/frontend/front_end_script.h"
#include "engine/errors.h"
#include "engine/host/library.h"
#include "engine/code/script_library.h"
#include "engine/compiler/parser.h"
#include "engine/host/scriptinfo.h"
#include "engine/compiler/usedunits.h"

namespace {
// The label and name of the main block (the declaration generators of each
// syntax give the main routine the same name).
const QString kMainName = QStringLiteral("___MAIN___");
} // namespace

void TatFrontEndScript::subroutineBefore(TNoTerminalNode*)
{
    if (FThereIsAnySubrot)
        return;
    genJump(inJump, kMainName);
    FThereIsAnySubrot = true;
}

void TatFrontEndScript::usesAfter(TNoTerminalNode* node, bool isDefault)
{
    for (int i = 0; i < node->Nodes().Count(); ++i) {
        TNoTerminalNode* child = node->Items(i);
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
            compileError(e.message());
        }
        TatUsedUnit* unit = UsedUnits()->Add();
        unit->SetUnitName(name);
        unit->SetIsDefault(isDefault);
        unit->SetIsScript(library && library->InheritsFrom(TatScriptBasedLibrary::StaticClass()));
        unit->SetDeclSourcePos(child->InputInitialPos());
    }
}
