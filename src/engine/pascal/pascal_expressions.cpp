// Pascal's own parts of expressions and name chains: casts with AS and the
// special words (constant values and statement words); the rest is shared
// with the other front ends.
#include "engine/names.h"
#include "engine/host/objects.h"
#include "engine/compiler/parser.h"
#include "engine/pascal/pascal_script.h"
#include "engine/host/registry.h"
#include "engine/scripter.h"

void TduViveroScript::asClassAfter(TNoTerminalNode* node)
{
    const QString className = leadingWord(node);
    if (!FCurrentClass) {
        compileError(QStringLiteral("Object required to cast to '%1'").arg(className));
        return;
    }
    TatClasses* classes = Scripter() ? Scripter()->Classes() : nullptr;
    const int index = classes ? classes->IndexOf(className) : -1;
    pSimplifiedCode code = gen(inCastClass);
    code->vInteger = index;
    code->SetString(className);
    FCurrentClass = index >= 0 ? classes->Items(index) : GenericClass();
}

bool TduViveroScript::resolveSpecialWord(const QString& upperName, TDataOperation operation)
{
    if (operation == doRead) {
        static const char* const values[] = {"TRUE", "FALSE", "NULL", "UNASSIGNED", "NIL"};
        return pushSpecialValue(upperName, values);
    }
    if (operation == doExec)
        return specialStatement(upperName);
    return false;
}
