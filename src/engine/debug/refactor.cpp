/*
 * Edits a script's source text on behalf of an editor: it declares routines, adds units to the
 * uses clause, writes the form directive and builds header text. Source edits read the source, as
 * one text or as a list of lines, change it and write it back whole between BeginRefactor and
 * EndRefactor. Where a place depends on declarations, prepareScript runs first, because the
 * positions come from the compiled script. The base class holds the language-neutral steps, and
 * TduViveroRefactor supplies the Pascal wording. Positions in text searches and declarations count
 * from 1, while string and list indexes count from 0, so conversions by one recur throughout.
 */
#include "engine/debug/refactor.h"
#include "engine/compiler/script.h"
#include "engine/compiler/usedunits.h"
#include "engine/frontend/front_end_refactor.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"

#include <algorithm>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const TatArgumentSpelling kPascalArguments = {"var ", ": ", "; "};

bool blank(const QString& s) { return s.trimmed().isEmpty(); }
} // namespace

// Joins names with commas, starting a new indented line before a name that would end past column
// 60. With column 55 a five-letter name still fits (60), and the next name wraps. The comma stays
// on the line before, and a name longer than the limit is not split.
QString TatScriptRefactor::wrapNames(const QStringList& names, int column)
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

// ---------------------------------------------------------------------------
// Base

QString TatScriptRefactor::InternalBuildMethodArgs(const TatMethod*) const { return QString(); }

QString TatScriptRefactor::InternalBuildRoutineArgs(const TatRoutineInfo*) const { return QString(); }

// No property or no index gives an empty string, one index gives "Index", and two give
// "Index0;Index1".
QString TatScriptRefactor::InternalBuildPropertyArgs(const TatProperty* property) const
{
    if (!property || property->IndexCount() <= 0)
        return QString();
    if (property->IndexCount() == 1)
        return QStringLiteral("Index");
    QStringList items;
    for (int i = 0; i < property->IndexCount(); ++i)
        items << QStringLiteral("Index%1").arg(i);
    return items.join(u';');
}

QString TatScriptRefactor::InternalBuildVariableArgs(const TatVariableInfo*) const { return QString(); }

bool TatScriptRefactor::IsSeparatorChar(QChar) const { throw EAbstractError(QStringLiteral("Abstract Error")); }

// The dot counts as part of an identifier, so a qualified name is taken as one word. Letters
// outside ASCII do not count.
bool TatScriptRefactor::IsIdentifierChar(QChar c) const
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_';
}

QString TatScriptRefactor::BuildMethodHeader(const TatMethod*) const
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

QString TatScriptRefactor::BuildPropertyDeclaration(const TatProperty*) const
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

// The temporary info carries only a name and lives only for this call, so the overload that
// receives it must not keep the pointer.
int TatScriptRefactor::DeclareRoutine(const QString& procName)
{
    TatRoutinesInfo none(nullptr);
    TatRoutineInfo info(&none);
    info.SetName(procName);
    return DeclareRoutine(&info);
}

void TatScriptRefactor::BeginRefactor()
{
    if (FScript)
        FScript->BeginRefactoring();
}

void TatScriptRefactor::EndRefactor()
{
    if (FScript)
        FScript->EndRefactoring();
}

QString TatScriptRefactor::sourceText() const { return FScript ? FScript->SourceCode().join(kCrLf) : QString(); }

// Undoes the join in sourceText. Inserted text must break lines with CR LF, since a lone line feed
// would stay inside one list item.
void TatScriptRefactor::setSourceText(const QString& text)
{
    if (FScript)
        FScript->SetSourceCode(text.split(kCrLf));
}

QString TatScriptRefactor::UpcaseSource() const { return names::upperAscii(sourceText()); }

// Takes and returns positions counted from 1, with 0 for not found. The text must already be in
// upper case. Callers apply the result to sourceText(), so upcasing has to keep every character at
// its place. In a source of 10 characters, a text of 6 can start at 5 at the latest.
int TatScriptRefactor::PosInUpcaseSource(const QString& text, int start) const
{
    const QString source = UpcaseSource();
    if (start < 1 || start > source.size() - text.size() + 1)
        return 0;
    return int(source.indexOf(text, start - 1)) + 1;
}

// Must run before the source is changed: routine infos, used units and their positions are read
// from this compile and describe the text as it stands now.
void TatScriptRefactor::prepareScript()
{
    if (!FScript)
        return;
    if (!FScript->SilentCompiled())
        FScript->SilentCompile();
    FScript->ExpandDebugInfo(false);
}

int TatScriptRefactor::declareRoutineAs(const TatRoutineInfo* info, const QStringList& skeleton, int bodyLine)
{
    BeginRefactor();
    // The destructor calls EndRefactor on each way out, the early return and exceptions included.
    struct End {
        TatScriptRefactor* r;
        ~End() { r->EndRefactor(); }
    } end{this};
    prepareScript();
    TatScriptInfo* si = FScript->ScriptInfo();
    // A routine that is known but has no declaration record does not count as declared, and a
    // skeleton is written for it.
    if (const TatRoutineInfo* existing = si->RoutineByName(info->Name()))
        if (existing->DeclarationInstruction()) {
            int l = 0, c = 0;
            DeclarationLineCol(FScript, existing->DeclarationInstruction(), l, c);
            return l - 1 + bodyLine;
        }
    QStringList lines = FScript->SourceCode();
    int line = 0;
    int column = 0;
    // The new routine goes in front of the main routine. Without a main routine's record it goes
    // to the top of the source.
    if (const TatRoutineInfo* main = si->MainRoutine(); main && main->DeclarationInstruction()) {
        DeclarationLineCol(FScript, main->DeclarationInstruction(), line, column);
        line -= 1;
        column -= 1;
    }
    // Keeps the index valid for the insertions below; the list size itself is allowed and means
    // appending.
    line = std::clamp(line, 0, int(lines.size()));
    // Other code may stand before the main routine on its line. "end; begin" with column 5 becomes
    // "end; " and "begin", and the skeleton goes between them. Plain indentation is not split off.
    if (line < lines.size() && column > 0 && !blank(lines[line].left(column))) {
        const QString text = lines[line];
        lines[line] = text.left(column);
        lines.insert(line + 1, text.mid(column));
        ++line;
    }
    // Keeps an empty line between the preceding code and the new routine.
    if (line > 0 && !blank(lines[line - 1])) {
        lines.insert(line, QString());
        ++line;
    }
    for (int i = 0; i < skeleton.size(); ++i)
        lines.insert(line + i, skeleton[i]);
    FScript->SetSourceCode(lines);
    return line + bodyLine;
}

// Splits a comma-separated list and drops empty parts, units already used and repeats, so "A,
// ,A,B" gives A and B when neither is used yet.
QStringList TatScriptRefactor::newUnitNames(const QString& unitNames) const
{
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
    return fresh;
}

// Returns false with the text untouched when no unit is used yet; the caller then writes a whole
// clause.
bool TatScriptRefactor::appendToUsesList(QString& text, const QStringList& names) const
{
    TatUsedUnits* used = FScript->UsedUnits();
    if (used->Count() == 0)
        return false;
    int at = 0;
    // Looks for the name that ends furthest on in the source, so the order of the list does not
    // matter.
    for (int i = 0; i < used->Count(); ++i)
        at = std::max(at, used->Items(i)->DeclSourcePos() + int(used->Items(i)->UnitName().size()));
    // A five-letter name at position 7 gives 12, and less one that is 11, the index just behind
    // the name.
    --at;  // declaration positions are 1-based
    at = std::clamp(at, 0, int(text.size()));
    const int lineStart = int(text.lastIndexOf(u'\n', at - 1)) + 1;
    const int column = at - lineStart + 1;
    text.insert(at, QStringLiteral(", ") + wrapNames(names, column));
    return true;
}

// ---------------------------------------------------------------------------
// Pascal

QString TduViveroRefactor::InternalBuildMethodArgs(const TatMethod* method) const
{
    return MethodArgumentsText(method, kPascalArguments);
}

QString TduViveroRefactor::InternalBuildRoutineArgs(const TatRoutineInfo* routine) const
{
    return RoutineArgumentsText(routine, kPascalArguments);
}

QString TduViveroRefactor::BuildMethodHeader(const TatMethod* method) const
{
    QString args = InternalBuildMethodArgs(method);
    if (!args.isEmpty())
        args = u'(' + args + u')';
    // The arg call with several values fills all the places in one pass, so a percent sign within
    // a value is not replaced again.
    return (method->ResultDataType() != tkNone ? QStringLiteral("function %1%2") : QStringLiteral("procedure %1%2"))
        .arg(method->Name(), args);
}

QString TduViveroRefactor::BuildPropertyDeclaration(const TatProperty* property) const
{
    QString args = InternalBuildPropertyArgs(property);
    if (!args.isEmpty())
        args = u'[' + args + u']';
    return QStringLiteral("property %1%2").arg(property->Name(), args);
}

// Replaces the first form directive where it stands, or puts a new one on its own line at the top.
void TduViveroRefactor::UpdateFormHeader(const QString& formClass, const QString& fileName)
{
    if (!FScript)
        return;
    BeginRefactor();
    struct End {
        TduViveroRefactor* r;
        ~End() { r->EndRefactor(); }
    } end{this};
    QString text = sourceText();
    int p = PosInUpcaseSource(QStringLiteral("{$FORM"), 1);
    if (p > 0) {
        // The brace index counts from 0 and p from 1: for "{$FORM A, b}" at the top, p is 1 and
        // the brace is at 11, so 12 characters go.
        const int close = int(text.indexOf(u'}', p - 1));
        text.remove(p - 1, close < 0 ? text.size() - (p - 1) : close - (p - 1) + 1);
    } else {
        text.prepend(kCrLf);
        p = 1;
    }
    text.insert(p - 1, QStringLiteral("{$FORM %1, %2}").arg(formClass, fileName));
    setSourceText(text);
}

// Neighbouring arguments of the same type and modifier share one group: A and B of Integer
// followed by a var C of String give "(A, B: Integer; var C: String)". Arguments keep the order of
// the variables list.
QString TduViveroRefactor::RoutineHeader(const TatRoutineInfo* info)
{
    QStringList groups;
    QString names;
    QString groupType;
    TatArgumentModifier groupModifier = moNone;
    bool open = false;
    // Writes out the group being collected. It runs when the type or modifier changes and once
    // more after the loop, or the last group would be lost.
    auto close = [&]() {
        if (!open)
            return;
        QString g = groupModifier == moVar ? QStringLiteral("var ") : QString();
        g += names;
        if (!groupType.isEmpty())
            g += QStringLiteral(": ") + groupType;
        groups << g;
        open = false;
    };
    const TatVariablesInfo* vars = info->Variables();
    for (int i = 0; i < vars->Count(); ++i) {
        const TatVariableInfo* v = vars->Items(i);
        // A negative argument index marks a variable that is not an argument.
        if (v->ArgIndex() < 0)
            continue;
        if (open && names::sameText(v->TypeDecl(), groupType) && v->Modifier() == groupModifier) {
            names += QStringLiteral(", ") + v->VarName();
            continue;
        }
        close();
        open = true;
        names = v->VarName();
        groupType = v->TypeDecl();
        groupModifier = v->Modifier();
    }
    close();
    QString list = groups.join(QStringLiteral("; "));
    if (!list.isEmpty())
        list = u'(' + list + u')';
    if (info->IsFunction()) {
        const QString result = info->ResultTypeDecl().isEmpty() ? QString() : QStringLiteral(": ") + info->ResultTypeDecl();
        return QStringLiteral("function %1%2%3;").arg(info->Name(), list, result);
    }
    return QStringLiteral("procedure %1%2;").arg(info->Name(), list);
}

int TduViveroRefactor::DeclareRoutine(const TatRoutineInfo* info)
{
    if (!FScript || !info)
        return 0;
    // The 2 is the index of the empty line between begin and end, and the last empty line sets the
    // routine apart from what follows.
    return declareRoutineAs(info, {RoutineHeader(info), QStringLiteral("begin"), QString(), QStringLiteral("end;"), QString()},
                            2);
}

void TduViveroRefactor::AddUsedUnit(const QString& unitNames)
{
    if (!FScript)
        return;
    BeginRefactor();
    struct End {
        TduViveroRefactor* r;
        ~End() { r->EndRefactor(); }
    } end{this};
    prepareScript();
    const QStringList fresh = newUnitNames(unitNames);
    // With nothing new to add, the source is not written back.
    if (fresh.isEmpty())
        return;
    QString text = sourceText();
    if (!appendToUsesList(text, fresh)) {
        const int form = PosInUpcaseSource(QStringLiteral("{$FORM"), 1);
        const int cls = PosInUpcaseSource(QStringLiteral("{$CLASS"), 1);
        int at = 0;
        if (form > 0 || cls > 0) {
            // The clause goes below whichever directive comes later. For "{$FORM A, b}" followed
            // by a line break, the CR is at 12 and the clause starts at 14. The limit covers a
            // directive on the last line with no break after it.
            at = std::max(form, cls) - 1;
            const int cr = int(text.indexOf(u'\r', at));
            at = cr < 0 ? int(text.size()) : cr;
            at = std::min(at + 2, int(text.size()));
        }
        QString clause = QStringLiteral("uses") + kCrLf + QStringLiteral("  ") + wrapNames(fresh, 4) + u';' + kCrLf;
        if (at != 0)
            clause.prepend(kCrLf);
        text.insert(at, clause);
    }
    setSourceText(text);
}

void DeclarationLineCol(const TatScript* script, const TSimplifiedCode* record, int& line, int& column)
{
    line = int(uint32_t(record->DebugInfo()) & 0xFFFFF);
    column = int(uint32_t(record->DebugInfo()) >> 20);
    const QStringList& lines = script->SourceCode();
    int l = line - 1, c = std::max(column - 1, 0);
    while (l >= 0 && l < lines.size()) {
        const QString& text = lines[l];
        while (c < text.size() && text[c].isSpace())
            ++c;
        if (c < text.size()) {
            line = l + 1;
            column = c + 1;
            return;
        }
        ++l;
        c = 0;
    }
}

std::unique_ptr<TatScriptRefactor> NewRefactorFor(TatScript* script)
{
    // Without a script, Pascal's: the engine's own language.
    if (!script)
        return std::make_unique<TduViveroRefactor>(nullptr);
    return script->NewRefactor();
}

// The base class raises EAbstractError for method headers and property declarations, so those need
// a language's own refactor.
std::unique_ptr<TatScriptRefactor> TatScript::NewRefactor() { return std::make_unique<TatScriptRefactor>(this); }

// The script's refactor is made on first use.
TatScriptRefactor* TatScript::Refactor()
{
    if (!FRefactor)
        FRefactor = NewRefactorFor(this);
    return static_cast<TatScriptRefactor*>(FRefactor.get());
}

// Returns what the refactor's DeclareRoutine gives, the body's place, or 0 without a refactor.
int TatScript::DeclareRoutine(const QString& name)
{
    TatScriptRefactor* refactor = Refactor();
    return refactor ? refactor->DeclareRoutine(name) : 0;
}
