/*
 * Turns a caret position in a script's text into a completion list or a parameter hint. Both
 * requests end in build, which takes a compiled script from compiledScript, picks a routine with
 * currentRoutine, resolves the names before the last dot class by class, then gathers, sorts and
 * decorates the names that match the last piece. GetParameterHintInfo yields the token that
 * GetParameterHint takes. Positions are 1-based and count in FText, where a line break is CR LF;
 * the copy that is compiled has text overwritten with spaces, not removed, so the same positions
 * hold in both. An optional context carries earlier choices from one request to the next.
 */
#include "engine/debug/code_insight.h"
#include "engine/debug/refactor.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/script.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"
#include "engine/scripter.h"

#include <algorithm>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kMainName = QStringLiteral("___MAIN___");

bool startsWithText(const QString& name, const QString& piece)
{
    // An empty piece matches every name, so a request made right after a dot lists all the
    // members.
    return piece.isEmpty() || name.startsWith(piece, Qt::CaseInsensitive);
}

// Bracket groups the scanners pass over as one unit.
struct Pair {
    QChar open, close;
};

// The index of the opening character of the group whose closing character
// is at i (scanning backwards); -1 when it is not closed.
int groupStartBackward(const QString& text, int i, const std::vector<Pair>& pairs)
{
    for (const Pair& p : pairs) {
        if (text[i] != p.close)
            continue;
        int level = 0;
        for (int k = i; k >= 0; --k) {
            if (text[k] == p.close && p.close != p.open)
                ++level;
            else if (text[k] == p.open)
                --level;
            else if (p.close == p.open && k == i)
                ++level;
            if (level == 0)
                return k;
        }
        return -1;
    }
    // Returning i itself means "no closing bracket here"; TokenAt relies on this, as a matched
    // group always starts before i.
    return i;
}

// The registered class of a member's value; a class the member names by
// reference is registered on demand when the scripter has none of it yet.
TatClass* classNamed(TatCustomScripter* s, TClass cls, const QString& name)
{
    if (!s)
        return nullptr;
    if (cls) {
        TatClass* entry = nullptr;
        s->Classes()->TestCheckLoaded(cls, entry, name);
        return entry;
    }
    return name.isEmpty() ? nullptr : s->ClassByName(name);
}

TatClass* propertyClass(TatCustomScripter* s, const TatProperty* p)
{
    return p ? classNamed(s, p->PropertyClass(), p->PropertyClassName()) : nullptr;
}

TatClass* methodClass(TatCustomScripter* s, const TatMethod* m)
{
    return m ? classNamed(s, m->ResultClass(), m->ResultClassName()) : nullptr;
}

// A property of that name gives the class of its value; only without such
// a property a method gives its result's class.
TatClass* memberClass(TatCustomScripter* s, TatClass* cls, const QString& name)
{
    // cls must not be null; build stops the chain before it calls with one. A property without a
    // known class ends the search here, even if a method has the same name.
    if (TatProperty* p = cls->PropertyByName(name))
        return propertyClass(s, p);
    return methodClass(s, cls->MethodByName(name));
}
} // namespace

// The returned pointer goes into the vector's storage, so it holds only until the next Add, which
// may move the entries.
TCodeCompletionEntry* TCodeCompletionEntries::Add(const QString& token, const QString& value)
{
    FItems.push_back(TCodeCompletionEntry{token, value});
    return &FItems.back();
}

TScripterCodeInsight::TScripterCodeInsight(TatScript* script, const QString& source) : FIntScript(script)
{
    QString text = source;
    // CR LF is first reduced to LF so that the join below doesn't double it, while a lone LF grows
    // to CR LF. The source "a\nb" thus becomes four characters, with b at position 4, and callers
    // must count positions that way.
    text.replace(kCrLf, QStringLiteral("\n"));
    FText = text.split(u'\n').join(kCrLf);
    if (script) {
        // Borrowed from the script, so the script has to outlive this object; only the refactor
        // made in the other branch is owned.
        FRefactor = script->Refactor();
    } else {
        FOwnRefactor = NewRefactorFor(nullptr);
        FRefactor = FOwnRefactor.get();
    }
}

// Defined here because the header only forward declares TatScript and TatScriptRefactor, and the
// unique_ptr members need the complete types to delete them.
TScripterCodeInsight::~TScripterCodeInsight() = default;

// ---------------------------------------------------------------------------
// Tokens

QString TScripterCodeInsight::TokenAt(int inputPos) const
{
    // Size + 1 is still valid: it is the caret behind the last character. Anything outside the
    // range gives an empty token.
    if (inputPos < 1 || inputPos > FText.size() + 1)
        return QString();
    const std::vector<Pair> pairs = {{u'[', u']'}, {u'(', u')'}, {u'{', u'}'}};
    const int end = inputPos - 1;   // characters before the caret
    // First pass, backwards: finds where the chain starts, stepping over whole bracket groups. For
    // "Items[3]" with the caret at 9 it jumps from the "]" at index 7 to index 4 and runs on to
    // the start of the text.
    int i = end - 1;
    while (i >= 0) {
        const int g = groupStartBackward(FText, i, pairs);
        if (g != i) {
            // A closing bracket without its opening one bounds the chain, which then starts right
            // behind it.
            if (g < 0)
                break;
            i = g - 1;
            continue;
        }
        if (!FRefactor->IsIdentifierChar(FText[i]))
            break;
        --i;
    }
    // Second pass, forwards: copies the same stretch without its bracket groups, so "Items[3]"
    // gives "Items". The level counts only brackets of the group's own kind; other kinds inside
    // are passed over with the rest.
    QString token;
    for (int k = i + 1; k < end; ++k) {
        const QChar c = FText[k];
        bool skipped = false;
        for (const Pair& p : pairs) {
            if (c != p.open)
                continue;
            int level = 0;
            int m = k;
            for (; m < end; ++m) {
                if (FText[m] == p.open)
                    ++level;
                else if (FText[m] == p.close && --level == 0)
                    break;
            }
            k = m;
            skipped = true;
            break;
        }
        if (skipped)
            continue;
        if (!FRefactor->IsIdentifierChar(c))
            break;
        token += c;
    }
    return token;
}

// Scans from the start of the text and keeps a stack of the brackets still open, then names the
// innermost one that has an identifier before it. In "Foo(a, b" with the caret behind b, the "("
// at position 4 stays open and one comma follows, so token is "Foo" and parIndex 1. Both outputs
// are written only when the result is true.
bool TScripterCodeInsight::GetParameterHintInfo(int inputPos, QString& token, int& parIndex)
{
    struct Open {
        QChar bracket;
        int pos;   // 1-based
    };
    std::vector<Open> stack;
    int commas = 0;
    const int stop = std::min(inputPos - 1, int(FText.size()) + 1);
    for (int pos = 1; pos < stop && pos <= FText.size(); ++pos) {
        const QChar c = FText[pos - 1];
        // Comments in braces and string literals are one unit each.
        if (c == u'{' || c == u'\'' || c == u'"') {
            const QChar close = c == u'{' ? QChar(u'}') : c;
            // pos is 1-based, so used as an index it already points behind the opening character.
            // A doubled quote inside a literal simply reads as two literals in a row.
            const int at = int(FText.indexOf(close, pos));
            // With the caret inside an unfinished literal or comment the scan ends, but the
            // brackets opened before it still count.
            if (at < 0)
                break;
            pos = at + 1;
            continue;
        }
        if (c == u'(' || c == u'[') {
            stack.push_back({c, pos});
            commas = 0;
        } else if (c == u',') {
            ++commas;
        } else if (c == u')' || c == u']') {
            // A closing bracket that doesn't fit the last open one makes the nesting unreliable,
            // so no hint is given at all.
            if (stack.empty() || stack.back().bracket != (c == u')' ? u'(' : u'['))
                return false;
            stack.pop_back();
        } else if (FRefactor->IsSeparatorChar(c)) {
            // A separator ends whatever was still open, so an unclosed bracket in an earlier
            // statement can't claim the caret.
            stack.clear();
        }
    }
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        // The bracket's own position serves as the caret, so TokenAt reads what stands before it.
        // A bare grouping bracket yields no name and the next outer one is tried: "Foo((a" still
        // finds "Foo".
        const QString name = TokenAt(it->pos).trimmed();
        if (!name.isEmpty()) {
            token = name;
            parIndex = commas;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Building the list

TatScript* TScripterCodeInsight::compiledScript(int inputPos)
{
    TatCustomScripter* scripter = FIntScript ? FIntScript->Scripter() : nullptr;
    // In these cases nothing is compiled and the caller works with what the script already holds;
    // the result is null when there is no script.
    if (!FIntScript || FAvoidRecompilation || (scripter && scripter->Running()) || !scripter)
        return FIntScript;
    QString text = FText;
    // The word being typed at the caret is left out of the compile (blanked,
    // so every position stays): the scan needs only the declarations, and a
    // word that is still a reserved one ("to" of "total", "do" of "dot")
    // would end the block that holds them.
    int from = std::min(inputPos - 1, int(text.size()));
    while (from > 0 && FRefactor->IsIdentifierChar(text[from - 1]))
        --from;
    for (int i = from; i < inputPos - 1 && i < text.size(); ++i)
        text[i] = u' ';
    // Created on the first request and reused by later ones. The scripter's own script class comes
    // first, then the item class of its collection, then plain TatScript.
    if (!FOwnScript) {
        TatScriptClass scriptClass = scripter->ScriptClass();
        if (!scriptClass)
            scriptClass = scripter->Scripts()->ItemClass();
        FOwnScript.reset(scriptClass ? scriptClass(scripter->Scripts()) : new TatScript(scripter->Scripts()));
    }
    QStringList lines = text.split(kCrLf);
    FOwnScript->SetSourceCode(lines);
    FOwnScript->Parser()->SetTargetPos(inputPos - 1);
    // Puts the target back to 0 on every way out, an exception included, and only after the second
    // compile, so both compiles and the tries between them see the same target.
    struct ResetTarget {
        TatScript* s;
        ~ResetTarget() { s->Parser()->SetTargetPos(0); }
    } reset{FOwnScript.get()};
    auto compile = [this] {
        try {
            FOwnScript->SilentCompile();
            FOwnScript->ExpandDebugInfo(false);
        } catch (...) {
            // What the scan produced before the error is used.
        }
    };
    compile();
    if (FOwnScript->SyntaxErrorPos() > 0) {
        // The result is ignored on purpose: the tries changed the source and ran the parser again,
        // so whichever source is now set, blanked or original, has to be compiled anew.
        blankFaultyLines(lines, text, inputPos, FOwnScript->SyntaxErrorPos());
        compile();
    }
    return FOwnScript.get();
}

// A statement left unfinished above the caret (a call or an expression still
// being typed) makes the block around it fail to match, and with the block go
// its declarations. Blanks the lines above the caret one at a time, from the
// line where the match ended upwards, until the text up to the caret matches;
// when a blanked line lets the match go further, the next fault is sought
// from where it ends now. Blanking keeps every position, so the caret and the
// declarations stay where they are. True with the script's source set to the
// text that matched; false with its source set back when none is found.
bool TScripterCodeInsight::blankFaultyLines(QStringList& lines, const QString& text, int inputPos, int errorPos)
{
    constexpr int kMaxTries = 8;   // each try parses the text again
    // Zero-based, to index lines directly. startLine clips to the line above it, so the caret's
    // own line is never blanked: with the caret on line index 4, a fault at index 6 starts the
    // search at 3. With the caret on the first line the loop doesn't run.
    const int caretLine = int(text.left(inputPos - 1).count(kCrLf));
    auto startLine = [&](int pos) { return std::min(int(text.left(pos - 1).count(kCrLf)), caretLine - 1); };
    const QStringList original = lines;
    TatSyntaxParser* parser = FOwnScript->Parser();
    for (int k = startLine(errorPos), tries = 0; k >= 0 && tries < kMaxTries;) {
        // Lines already empty or blanked cost no try, so going back down to a later fault doesn't
        // use up the limit.
        if (lines[k].trimmed().isEmpty()) {
            --k;
            continue;
        }
        // Filling keeps the line's length. The line stays blank in later tries even when it
        // brought no progress, so the blanked lines add up.
        lines[k].fill(u' ');
        ++tries;
        FOwnScript->SetSourceCode(lines);
        const TParsingResults r = parser->CheckLanguage();
        if (r.Result == srCorrect)
            return true;
        if (r.MaxInputPos > errorPos) {
            errorPos = r.MaxInputPos;
            k = startLine(errorPos);
        } else {
            --k;
        }
    }
    // Only the script gets its source back; the caller's lines keep their blanks.
    FOwnScript->SetSourceCode(original);
    return false;
}

const TatRoutineInfo* TScripterCodeInsight::currentRoutine(const TatScript* s, int inputPos) const
{
    // QString::left returns the whole string for a negative length, hence the lower bound of 0.
    // The line is 1-based here, unlike in blankFaultyLines.
    const int caretLine = int(FText.left(std::max(inputPos - 1, 0)).count(kCrLf)) + 1;
    const TatRoutineInfo* best = nullptr;
    int bestDistance = 0;
    const TatRoutinesInfo* routines = s->ScriptInfo()->Routines();
    for (int i = 0; i < routines->Count(); ++i) {
        const TatRoutineInfo* r = routines->Items(i);
        if (!r->DeclarationInstruction())
            continue;
        int line = 0, column = 0;
        DeclarationLineCol(s, r->DeclarationInstruction(), line, column);
        if (line >= caretLine)
            continue;
        if (!best || caretLine - line < bestDistance) {
            best = r;
            bestDistance = caretLine - line;
        }
    }
    return best;
}

// Finds the class of the chain's first name, from the innermost scope outwards: the routine's
// variables, the script's default instances, the scripter's, the globals, then a function's
// result.
TatClass* TScripterCodeInsight::firstClass(const TatScript* s, const TatRoutineInfo* routine,
                                           const QString& name) const
{
    TatCustomScripter* scripter = s->Scripter();
    if (routine) {
        if (const TatVariableInfo* v = routine->VariableByName(name)) {
            // A routine variable hides outer names, so the search ends here even when it has no
            // usable class.
            TatClass* cls = v->DeclaredClass();
            return cls && cls->ClassRef() ? cls : nullptr;
        }
    }
    auto fromInstances = [&](const TatObjects* objects) -> TatClass* {
        // Instances are searched from the last to the first, so a later one hides an earlier one.
        // Unlike memberClass, this goes on to the method, and then to the next instance, when the
        // property gives no class.
        for (int i = objects ? objects->Count() - 1 : -1; i >= 0; --i) {
            TatClass* cls = objects->Items(i)->atClass();
            if (!cls)
                continue;
            if (TatClass* c = propertyClass(scripter, cls->PropertyByName(name)))
                return c;
            if (TatClass* c = methodClass(scripter, cls->MethodByName(name)))
                return c;
        }
        return nullptr;
    };
    if (TatClass* c = fromInstances(s->DefInstances()))
        return c;
    if (TatClass* c = fromInstances(scripter ? scripter->DefaultInstances() : nullptr))
        return c;
    if (const TatVariableInfo* g = s->ScriptInfo()->Globals()->FindByName(name); g && g->DeclaredClass())
        return g->DeclaredClass();
    if (const TatRoutineInfo* r = s->ScriptInfo()->RoutineByName(name); r && r->IsFunction() && r->ResultClass())
        return r->ResultClass();
    return nullptr;
}

// Lists the names for the chain in token: the pieces before the last are resolved to a class, and
// the last is the prefix to match, or the full name when exact is set. An unresolved piece gives
// an empty list. The items hold raw pointers to records of the script they were built from, so
// they must not outlive it.
TCodeCompletionList TScripterCodeInsight::build(const QString& token, bool exact, int inputPos, int& defaultIndex)
{
    defaultIndex = -1;
    TCodeCompletionList list;
    TatScript* s = compiledScript(inputPos);
    if (!s)
        return list;
    TatCustomScripter* scripter = s->Scripter();
    const TatRoutineInfo* routine = currentRoutine(s, inputPos);

    QStringList pieces;
    for (const QString& p : token.split(u'.'))
        pieces << p.trimmed();
    if (token.isEmpty())
        pieces = QStringList{QString()};
    const QString last = pieces.back();

    TatClass* cls = nullptr;
    QString chainKey;
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        cls = i == 0 ? firstClass(s, routine, pieces[i]) : memberClass(scripter, cls, pieces[i]);
        if (!cls)
            return list;
        // The key starts with the class name rather than the variable's, so variables of one class
        // share remembered choices. It stays empty for a name without a dot.
        chainKey = i == 0 ? cls->Name() : chainKey + u'.' + pieces[i];
    }

    // Drops an item when the same record is already listed under the same text, as happens when
    // two default instances have the same class. Different records with equal names both stay.
    auto add = [&](TCodeCompletionItem item) {
        const void* object = item.Property ? static_cast<const void*>(item.Property)
                             : item.Method ? static_cast<const void*>(item.Method)
                             : item.Variable ? static_cast<const void*>(item.Variable)
                                             : static_cast<const void*>(item.Routine);
        for (const TCodeCompletionItem& e : list) {
            const void* o = e.Property ? static_cast<const void*>(e.Property)
                            : e.Method ? static_cast<const void*>(e.Method)
                            : e.Variable ? static_cast<const void*>(e.Variable)
                                         : static_cast<const void*>(e.Routine);
            if (o == object && names::sameText(e.Text, item.Text))
                return;
        }
        list.push_back(std::move(item));
    };
    auto addMembers = [&](const TatClass* c, int extra) {
        const TatProperties* props = c->Properties();
        for (int i = 0; i < props->Count(); ++i) {
            const TatProperty* p = props->Items(i);
            if (startsWithText(p->Name(), last))
                add({p->Name(), (p->DataType() == tkMethod ? 3 : 0) + extra, p});
        }
        const TatMethods* methods = c->Methods();
        for (int i = 0; i < methods->Count(); ++i) {
            const TatMethod* m = methods->Items(i);
            if (startsWithText(m->Name(), last))
                add({m->Name(), (m->ResultDataType() != tkNone ? 2 : 1) + extra, nullptr, m});
        }
    };
    auto addVariables = [&](const TatVariablesInfo* vars) {
        for (int i = 0; i < vars->Count(); ++i) {
            const TatVariableInfo* v = vars->Items(i);
            if (!v->Internal() && startsWithText(v->VarName(), last))
                add({v->VarName(), 16, nullptr, nullptr, v});
        }
    };
    if (cls) {
        addMembers(cls, 0);
    } else {
        // Without a chain, everything in scope is offered. The offset of 16 puts a method with a
        // result at 2 + 16 = 18, the same kind as a script function.
        for (const TatObjects* objects : {s->DefInstances(), scripter ? scripter->DefaultInstances() : nullptr})
            for (int i = objects ? objects->Count() - 1 : -1; i >= 0; --i)
                if (const TatClass* c = objects->Items(i)->atClass())
                    addMembers(c, 16);
        const TatRoutinesInfo* routines = s->ScriptInfo()->Routines();
        for (int i = 0; i < routines->Count(); ++i) {
            const TatRoutineInfo* r = routines->Items(i);
            if (names::sameText(r->Name(), kMainName) || r->Internal() || !startsWithText(r->Name(), last))
                continue;
            add({r->Name(), r->IsFunction() ? 18 : 17, nullptr, nullptr, nullptr, r});
        }
        addVariables(s->ScriptInfo()->Globals());
        if (routine)
            addVariables(routine->Variables());
    }
    // The comparison needs bare names, so this and the search for the remembered choice below must
    // run before decorate adds arguments and types to Text.
    if (exact)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const TCodeCompletionItem& e) { return !names::sameText(e.Text, last); }),
                   list.end());
    // A stable sort keeps the gathering order among equal names, so members of default instances
    // stay ahead of script routines and variables.
    std::stable_sort(list.begin(), list.end(), [](const TCodeCompletionItem& a, const TCodeCompletionItem& b) {
        return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });

    if (FContext) {
        const QString key = names::upperAscii(chainKey);
        const QString prefix = names::upperAscii(last);
        TCodeCompletionEntries* entries = FContext->LastEntries();
        // The newest choice is tried first. One that fits the key and prefix but is not in the
        // list leaves defaultIndex at -1, and the search moves on to older ones.
        for (int i = entries->Count() - 1; i >= 0 && defaultIndex < 0; --i) {
            const TCodeCompletionEntry* e = entries->Items(i);
            const QString value = names::upperAscii(e->Value);
            if (names::upperAscii(e->Token) != key || !value.startsWith(prefix))
                continue;
            for (size_t k = 0; k < list.size(); ++k)
                if (names::sameText(list[k].Text, value)) {
                    defaultIndex = int(k);
                    break;
                }
        }
        // Records the chain's key even when no earlier choice was found. A request that ended
        // early, with no script or an unresolved chain, leaves the former key in place.
        FContext->SetLastUsedToken(key);
    }
    for (TCodeCompletionItem& item : list)
        decorate(item);
    return list;
}

// Rewrites Text from a bare name to its display form: a method Find with arguments "S: string" and
// type "Integer" becomes "Find(S: string): Integer". Properties and variables take square
// brackets, and empty arguments or types add nothing. It must run once per item, since it builds
// on the current Text.
void TScripterCodeInsight::decorate(TCodeCompletionItem& item) const
{
    QString args;
    QString type;
    bool brackets = false;
    if (item.Property) {
        args = FRefactor->InternalBuildPropertyArgs(item.Property);
        type = item.Property->PropTypeName();
        brackets = true;
    } else if (item.Method) {
        args = FRefactor->InternalBuildMethodArgs(item.Method);
        type = item.Method->ResultTypeName();
    } else if (item.Variable) {
        args = FRefactor->InternalBuildVariableArgs(item.Variable);
        type = item.Variable->TypeDecl();
        brackets = true;
    } else if (item.Routine) {
        args = FRefactor->InternalBuildRoutineArgs(item.Routine);
        type = item.Routine->ResultTypeDecl();
    }
    // The two-argument arg replaces both places in one pass, so a percent sign followed by a digit
    // in the name can't be taken for a placeholder.
    if (!args.isEmpty())
        item.Text = (brackets ? QStringLiteral("%1[%2]") : QStringLiteral("%1(%2)")).arg(item.Text, args);
    if (!type.isEmpty())
        item.Text += QStringLiteral(": ") + type;
}

TCodeCompletionList TScripterCodeInsight::GetCodeCompletion(int inputPos, int& defaultIndex)
{
    return build(TokenAt(inputPos), false, inputPos, defaultIndex);
}

TCodeCompletionList TScripterCodeInsight::CreateCodeCompletionList(int inputPos, int& defaultIndex)
{
    return GetCodeCompletion(inputPos, defaultIndex);
}

// Reads the parameters back out of the decorated text of the single exact match, so it depends on
// the format decorate writes. Because it goes through build, it also updates the context's last
// used token.
QString TScripterCodeInsight::GetParameterHint(const QString& token, int inputPos)
{
    int ignored = -1;
    const TCodeCompletionList list = build(token, true, inputPos, ignored);
    if (list.size() != 1)
        return QString();
    const QString& text = list.front().Text;
    QString inner;
    int open = int(text.indexOf(u'('));
    if (open >= 0) {
        const int close = int(text.indexOf(u')', open));
        // A length of -1 makes mid take the rest of the text, so a missing closing bracket still
        // gives a hint.
        inner = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
    } else if ((open = int(text.indexOf(u'['))) >= 0) {
        const int close = int(text.indexOf(u']', open));
        inner = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    return inner.isEmpty() ? QStringLiteral("<no parameters expected>") : inner;
}
