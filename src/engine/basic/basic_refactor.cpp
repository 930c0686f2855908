/*
 * Writes Basic declaration texts and edits a script's source. The argument builders and
 * RoutineHeader only return strings, while UpdateFormHeader and AddUsedUnit fetch the whole text
 * with sourceText(), change it locally and hand it back with setSourceText(), all between
 * BeginRefactor and EndRefactor. DeclareRoutine combines RoutineHeader with the matching END line
 * and leaves the insertion to declareRoutineAs. Without a script the editing methods do nothing.
 */
#include "engine/basic/basic_refactor.h"

#include "engine/compiler/script.h"
#include "engine/compiler/usedunits.h"
#include "engine/frontend/front_end_refactor.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"

#include <algorithm>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const TatArgumentSpelling kBasicArguments = {"ByRef ", " AS ", ", "};
} // namespace

QString TatBasicRefactor::InternalBuildMethodArgs(const TatMethod* method) const
{
    return MethodArgumentsText(method, kBasicArguments);
}

QString TatBasicRefactor::InternalBuildRoutineArgs(const TatRoutineInfo* routine) const
{
    return RoutineArgumentsText(routine, kBasicArguments);
}

void TatBasicRefactor::UpdateFormHeader(const QString& formClass, const QString& fileName)
{
    if (!FScript)
        return;
    BeginRefactor();
    struct End {
        TatBasicRefactor* r;
        ~End() { r->EndRefactor(); }
    } end{this};
    QString text = sourceText();
    // Found positions count from 1, with 0 for none, while QString counts from 0; hence the p - 1
    // below.
    int p = PosInUpcaseSource(QStringLiteral("#FORM"), 1);
    if (p > 0) {
        // The directive's line is replaced; its line break stays.
        const int cr = int(text.indexOf(u'\r', p - 1));
        text.remove(p - 1, (cr < 0 ? int(text.size()) : cr) - (p - 1));
    } else {
        // The new empty line receives the directive in front of its CR LF.
        text.prepend(kCrLf);
        p = 1;
    }
    // Both places are filled in one pass, so a "%2" inside formClass stays as it is.
    text.insert(p - 1, QStringLiteral("#FORM %1, %2").arg(formClass, fileName));
    setSourceText(text);
}

QString TatBasicRefactor::RoutineHeader(const TatRoutineInfo* info)
{
    QStringList args;
    const TatVariablesInfo* vars = info->Variables();
    for (int i = 0; i < vars->Count(); ++i) {
        const TatVariableInfo* v = vars->Items(i);
        // Variables() also lists variables that are not arguments; a negative ArgIndex marks them.
        if (v->ArgIndex() < 0)
            continue;
        QString arg = v->Modifier() == moVar ? QStringLiteral("BYREF ") : QString();
        arg += v->VarName();
        if (!v->TypeDecl().isEmpty())
            arg += QStringLiteral(" AS ") + v->TypeDecl();
        args << arg;
    }
    // Without arguments the parentheses go too: "SUB Run", not "SUB Run()".
    const QString list = args.isEmpty() ? QString() : u'(' + args.join(QStringLiteral(", ")) + u')';
    if (info->IsFunction()) {
        const QString result = info->ResultTypeDecl().isEmpty() ? QString() : QStringLiteral(" AS ") + info->ResultTypeDecl();
        return QStringLiteral("FUNCTION %1%2%3").arg(info->Name(), list, result);
    }
    return QStringLiteral("SUB %1%2").arg(info->Name(), list);
}

int TatBasicRefactor::DeclareRoutine(const TatRoutineInfo* info)
{
    if (!FScript || !info)
        return 0;
    return declareRoutineAs(info,
                            {RoutineHeader(info), QString(),
                             info->IsFunction() ? QStringLiteral("END FUNCTION") : QStringLiteral("END SUB"), QString()},
                            1);
}

void TatBasicRefactor::AddUsedUnit(const QString& unitNames)
{
    if (!FScript)
        return;
    BeginRefactor();
    // The destructor keeps Begin and End paired on the early returns below as well.
    struct End {
        TatBasicRefactor* r;
        ~End() { r->EndRefactor(); }
    } end{this};
    prepareScript();
    const QStringList fresh = newUnitNames(unitNames);
    if (fresh.isEmpty())
        return;
    QString text = sourceText();
    if (!appendToUsesList(text, fresh)) {
        // A new clause goes after the #FORM or #CLASS line; without one
        // nothing is written.
        const int form = PosInUpcaseSource(QStringLiteral("#FORM"), 1);
        const int cls = PosInUpcaseSource(QStringLiteral("#CLASS"), 1);
        if (form == 0 && cls == 0)
            return;
        // A missing directive counts as 0, so max picks the one present, or the later of two.
        int at = std::max(form, cls) - 1;
        const int cr = int(text.indexOf(u'\r', at));
        at = cr < 0 ? int(text.size()) : cr;
        // Steps over the CR LF: a CR at 20 gives 22, the start of the next line. The cap covers a
        // directive that ends the text, where the inserted leading CR LF then closes its line.
        at = std::min(at + 2, int(text.size()));
        text.insert(at, kCrLf + QStringLiteral("uses") + kCrLf + QStringLiteral("  ") + wrapNames(fresh, 4) + kCrLf);
    }
    setSourceText(text);
}
