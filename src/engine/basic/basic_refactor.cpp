#include "engine/basic/basic_refactor.h"

#include "engine/compiler/script.h"
#include "engine/compiler/usedunits.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"

#include <algorithm>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// Names joined with ", ", broken before a name that would pass column 60.
QString wrapNames(const QStringList& names, int column)
{
    QString out;
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0) {
            out += QStringLiteral(", ");
            column += 1;
        }
        const QString& name = names[i];
        if (column + name.size() > 60) {
            const QString indented = QStringLiteral("  ") + name;
            out += kCrLf + indented;
            column = int(indented.size());
        } else {
            out += name;
            column += int(name.size());
        }
    }
    return out;
}

} // namespace

QString TatBasicRefactor::InternalBuildMethodArgs(const TatMethod* method) const
{
    QStringList items;
    for (int i = 0; i < method->ArgCount(); ++i) {
        QString name, type, def;
        if (i < method->ArgDefs()->Count()) {
            const TatDataDef* d = method->ArgDefs()->Items(i);
            name = d->Name();
            type = d->DataTypeName();
            def = d->DefaultValueText();
        }
        if (name.isEmpty())
            name = QStringLiteral("Param%1").arg(i);
        QString item = method->IsByRefArg(i) ? QStringLiteral("ByRef ") : QString();
        item += name;
        if (!type.isEmpty())
            item += QStringLiteral(" AS ") + type;
        if (!def.isEmpty())
            item += QStringLiteral(" = ") + def;
        items << item;
    }
    return items.join(QStringLiteral(", "));
}

QString TatBasicRefactor::InternalBuildRoutineArgs(const TatRoutineInfo* routine) const
{
    QStringList items;
    const TatVariablesInfo* vars = routine->Variables();
    for (int i = 0; i < routine->ArgCount() && i < vars->Count(); ++i) {
        const TatVariableInfo* v = vars->Items(i);
        QString name = v->VarName();
        if (name.isEmpty())
            name = QStringLiteral("Param%1").arg(i);
        QString item = routine->IsByRefArg(i) ? QStringLiteral("ByRef ") : QString();
        item += name;
        if (!v->TypeDecl().isEmpty())
            item += QStringLiteral(" AS ") + v->TypeDecl();
        items << item;
    }
    return items.join(QStringLiteral(", "));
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
    int p = PosInUpcaseSource(QStringLiteral("#FORM"), 1);
    if (p > 0) {
        // The directive's line is replaced; its line break stays.
        const int cr = int(text.indexOf(u'\r', p - 1));
        text.remove(p - 1, (cr < 0 ? int(text.size()) : cr) - (p - 1));
    } else {
        text.prepend(kCrLf);
        p = 1;
    }
    text.insert(p - 1, QStringLiteral("#FORM %1, %2").arg(formClass, fileName));
    setSourceText(text);
}

QString TatBasicRefactor::RoutineHeader(const TatRoutineInfo* info)
{
    QStringList args;
    const TatVariablesInfo* vars = info->Variables();
    for (int i = 0; i < vars->Count(); ++i) {
        const TatVariableInfo* v = vars->Items(i);
        if (v->ArgIndex() < 0)
            continue;
        QString arg = v->Modifier() == moVar ? QStringLiteral("BYREF ") : QString();
        arg += v->VarName();
        if (!v->TypeDecl().isEmpty())
            arg += QStringLiteral(" AS ") + v->TypeDecl();
        args << arg;
    }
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
    BeginRefactor();
    struct End {
        TatBasicRefactor* r;
        ~End() { r->EndRefactor(); }
    } end{this};
    prepareScript();
    TatScriptInfo* si = FScript->ScriptInfo();
    if (const TatRoutineInfo* existing = si->RoutineByName(info->Name()))
        if (existing->DeclarationInstruction()) {
            int l = 0, c = 0;
            DeclarationLineCol(FScript, existing->DeclarationInstruction(), l, c);
            return l - 1 + 1;
        }
    QStringList lines = FScript->SourceCode();
    int line = 0;
    int column = 0;
    if (const TatRoutineInfo* main = si->MainRoutine(); main && main->DeclarationInstruction()) {
        DeclarationLineCol(FScript, main->DeclarationInstruction(), line, column);
        line -= 1;
        column -= 1;
    }
    line = std::clamp(line, 0, int(lines.size()));
    if (line < lines.size() && column > 0 && !blank(lines[line].left(column))) {
        const QString text = lines[line];
        lines[line] = text.left(column);
        lines.insert(line + 1, text.mid(column));
        ++line;
    }
    if (line > 0 && !blank(lines[line - 1])) {
        lines.insert(line, QString());
        ++line;
    }
    const QStringList skeleton = {RoutineHeader(info), QString(),
                                  info->IsFunction() ? QStringLiteral("END FUNCTION") : QStringLiteral("END SUB"),
                                  QString()};
    for (int i = 0; i < skeleton.size(); ++i)
        lines.insert(line + i, skeleton[i]);
    FScript->SetSourceCode(lines);
    return line + 1;
}

void TatBasicRefactor::AddUsedUnit(const QString& unitNames)
{
    if (!FScript)
        return;
    BeginRefactor();
    struct End {
        TatBasicRefactor* r;
        ~End() { r->EndRefactor(); }
    } end{this};
    prepareScript();
    TatUsedUnits* used = FScript->UsedUnits();
    QStringList fresh;
    for (const QString& part : unitNames.split(u',')) {
        const QString name = part.trimmed();
        if (name.isEmpty() || used->FindByName(name))
            continue;
        if (std::any_of(fresh.begin(), fresh.end(), [&](const QString& n) { return names::sameText(n, name); }))
            continue;
        fresh << name;
    }
    if (fresh.isEmpty())
        return;
    QString text = sourceText();
    if (used->Count() > 0) {
        int at = 0;
        for (int i = 0; i < used->Count(); ++i)
            at = std::max(at, used->Items(i)->DeclSourcePos() + int(used->Items(i)->UnitName().size()));
        --at;  // declaration positions are 1-based
        at = std::clamp(at, 0, int(text.size()));
        const int lineStart = int(text.lastIndexOf(u'\n', at - 1)) + 1;
        const int column = at - lineStart + 1;
        text.insert(at, QStringLiteral(", ") + wrapNames(fresh, column));
    } else {
        // A new clause goes after the #FORM or #CLASS line; without one
        // nothing is written.
        const int form = PosInUpcaseSource(QStringLiteral("#FORM"), 1);
        const int cls = PosInUpcaseSource(QStringLiteral("#CLASS"), 1);
        if (form == 0 && cls == 0)
            return;
        int at = std::max(form, cls) - 1;
        const int cr = int(text.indexOf(u'\r', at));
        at = cr < 0 ? int(text.size()) : cr;
        at = std::min(at + 2, int(text.size()));
        text.insert(at, kCrLf + QStringLiteral("uses") + kCrLf + QStringLiteral("  ") + wrapNames(fresh, 4) + kCrLf);
    }
    setSourceText(text);
}
