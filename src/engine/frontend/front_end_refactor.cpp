/*
 * Builds the argument list of a declaration as one text, for a registered host method or for a
 * script routine. The caller supplies the punctuation, so the same loop serves each language. An
 * argument is put together as by-reference mark, name and type, and a declaration without
 * arguments gives an empty text.
 */
#include "engine/frontend/front_end_refactor.h"

#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"

#include <QStringList>

QString MethodArgumentsText(const TatMethod* method, const TatArgumentSpelling& spelling)
{
    QStringList items;
    for (int i = 0; i < method->ArgCount(); ++i) {
        QString name, type, def;
        // The definitions may be fewer than the arguments: one without a definition keeps its
        // texts empty and is written as "Param" and its index alone.
        if (i < method->ArgDefs()->Count()) {
            const TatDataDef* d = method->ArgDefs()->Items(i);
            name = d->Name();
            type = d->DataTypeName();
            def = d->DefaultValueText();
        }
        if (name.isEmpty())
            name = QStringLiteral("Param%1").arg(i);
        QString item = method->IsByRefArg(i) ? QLatin1String(spelling.byReference) : QString();
        item += name;
        if (!type.isEmpty())
            item += QLatin1String(spelling.typeAfter) + type;
        if (!def.isEmpty())
            item += QStringLiteral(" = ") + def;
        items << item;
    }
    return items.join(QLatin1String(spelling.between));
}

QString RoutineArgumentsText(const TatRoutineInfo* routine, const TatArgumentSpelling& spelling)
{
    QStringList items;
    const TatVariablesInfo* vars = routine->Variables();
    // The arguments are the first variables of the routine, so stopping at the argument count
    // keeps the others out.
    for (int i = 0; i < routine->ArgCount() && i < vars->Count(); ++i) {
        const TatVariableInfo* v = vars->Items(i);
        QString name = v->VarName();
        if (name.isEmpty())
            name = QStringLiteral("Param%1").arg(i);
        QString item = routine->IsByRefArg(i) ? QLatin1String(spelling.byReference) : QString();
        item += name;
        if (!v->TypeDecl().isEmpty())
            item += QLatin1String(spelling.typeAfter) + v->TypeDecl();
        items << item;
    }
    return items.join(QLatin1String(spelling.between));
}
