// The Pascal script class: grammar, handler attachment, lexical settings,
// comment directives and string literal decoding.
#include "engine/pascal/pascal_script.h"
#include "engine/errors.h"
#include "engine/names.h"
#include "engine/compiler/parser.h"
#include "engine/debug/refactor.h"
#include "engine/frontend/scan_handlers.h"
#include "engine/pascal/pascal_grammar.h"
#include "engine/pascal/pascal_rules.h"
#include "engine/host/scriptinfo.h"
#include "platform/rtl/numbers.h"

// Binds the Pascal grammar to the methods that generate code. SetUpParser loads the grammar and
// then attaches handlers to its rules by index, first those shared with other front ends and then
// the ones special to Pascal. The syntax table supplies the shared base class with rule numbers,
// messages and the string decoder. The rest is the factory for new scripts, the script text for
// watch expressions and the decoding of string literals.
VORN_CLASS_IMPL(TduViveroScript, TatScript)

namespace {
// The initialisers have to stay in the order in which the structure declares its fields. The value
// -1 lies outside the rule range 0 to 72, as this grammar has no rule for that entry.
const TatFrontEndSyntax kPascalSyntax = {
    .expressionRule = pascal_rules::Expression,
    .argListRule = pascal_rules::ArgList,
    .fracRule = pascal_rules::Frac,
    .expRule = pascal_rules::Exp,
    .caseTestRule = pascal_rules::CaseTest,
    .caseBranchRule = pascal_rules::CaseBranch,
    .exceptRule = pascal_rules::Except,
    .newCallRule = -1,
    .concatOperator = "XXXX",
    .hexPrefixLength = 1,
    .trimTokens = false,
    .unreadableProperty = "Property '%1' cannot be read",
    .withObjectRequired = "Object required in \"with\" clause",
    .formDirective = u"{$FORM",
    .classDirective = u"{$CLASS",
    .formDirectiveError = "Invalid FORM directive syntax. Correct syntax is: \"$FORM CLASSNAME, FILENAME\"",
    .classDirectiveError = "Invalid CLASS directive syntax. Correct syntax is \"$CLASS CLASSNAME\"",
    .decodeString = &TduViveroScript::DecodeStringLiteral,
};

TatScript* createPascalScript(TatScripts* collection) { return new TduViveroScript(collection); }
} // namespace

TatScriptClass PascalScriptClass() { return &createPascalScript; }

TduViveroScript::TduViveroScript(TatScripts* collection) : TatFrontEndScript(collection, kPascalSyntax)
{
    resetCounters();
}

// The grammar goes first, because attachHandlers looks up rules that exist only once it is loaded.
// It finds them through Parser(), so the argument has to be that same parser. The handlers and the
// remark callback capture this script and must not be called after it is gone.
void TduViveroScript::SetUpParser(TatSyntaxParser& parser)
{
    SetUpPascalParser(parser);
    attachHandlers();
    parser.SetOnExtractRemark([this](TatSyntaxParser*, int startPos, int finalPos) { extractRemark(startPos, finalPos); });
}

TduViveroScript::~TduViveroScript() = default;

// In each pair the first method runs when the scan enters a node and the second when it leaves,
// after the children have produced their code.
void TduViveroScript::attachHandlers()
{
    using namespace pascal_rules;
    using S = TduViveroScript;
    attachSharedHandlers({.uses = Uses, .imports = Imports, .subroutine = Subroutine, .statement = Statement,
                          .call = Call, .callCode = CallCode, .dataVal = DataVal, .dataValCode = DataValCode,
                          .dataRef = DataRef, .dataRefCode = DataRefCode,
                          .argList = ArgList, .indexing = Indexing, .assign = Assign, .pushOutput = PushOutput,
                          .forLoop = For, .step = Step, .whileLoop = While, .repeatLoop = Repeat, .ifStatement = If,
                          .elseBranch = Else, .expression = Expression, .operatorRule = Operator, .unary = Unary,
                          .id = Id, .real = Real, .hex = Hex, .string = String, .vector = Vector, .tryBlock = Try,
                          .tryStatements = TryStatements, .tryUpshot = TryUpshot, .caseStatement = Case,
                          .caseExpr = CaseExpr, .caseBranch = CaseBranch, .caseTest = CaseTest,
                          .caseMatch = CaseMatch, .withObj = WithObj});
    TNoTerminals& rules = Parser()->NoTerminals();
    const TMemberScanProcs<S> on(rules, this);

    on.set<&S::globalDeclBefore, nullptr>(GlobalDecl);
    on.set<&S::mainBefore, &S::routineEnd>(Main);
    // Subroutine was also passed to the shared handlers; here it gets routineEnd, which closes the
    // main block in the same way.
    on.set<&S::subroutineBefore, &S::routineEnd>(Subroutine);
    on.set<nullptr, &S::externalAfter>(External);
    on.set<nullptr, &S::inputArgsAfter>(InputArgs);
    on.set<nullptr, &S::constExprAfter>(ConstExpr);
    on.set<nullptr, &S::varListAfter>(VarList);
    on.set<nullptr, nullptr>(Block);
    // Resolved on entry, so the element is known before asClassAfter handles an "as" cast inside
    // the node.
    rules.Items(CallPtrCode)->AssignNodeScanningEvents(
        [this](TNoTerminalNode* node) { resolveElement(node, doAddr); }, nullptr);
    // One method serves both loop forms; the flag tells it whether the loop counts down.
    rules.Items(ForControl)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { forControlAfter(n, false); });
    rules.Items(ForDowntoControl)
        ->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { forControlAfter(n, true); });
    on.set<&S::whileTestBefore, &S::whileControlAfter>(WhileControl);
    on.set<&S::repeatTestBefore, &S::untilAfter>(Until);
    on.set<&S::thenBefore, &S::thenAfter>(Then);
    on.set<nullptr, &S::labelAfter>(Label);
    on.set<nullptr, &S::withAfter>(With);
    on.set<nullptr, &S::asClassAfter>(AsClass);
}

QString TduViveroScript::WatchExpressionScript(const QString& varName, const QString& expression) const
{
    // The procedure has an empty body, and the value is assigned to a variable of the main block.
    // With W and a + b the block reads "W := a + b;". The markers are filled in a single pass, so
    // a %1 inside the expression is left as it is.
    return QStringLiteral("procedure ____Dummy; begin end;\r\nvar %1;\r\nbegin\r\n  %2 := %3;\r\nend;")
        .arg(varName, varName, expression);
}

std::unique_ptr<TatScriptRefactor> TduViveroScript::NewRefactor() { return std::make_unique<TduViveroRefactor>(this); }

// ---------------------------------------------------------------------------
// String literals

QString TduViveroScript::DecodeStringLiteral(QStringView text)
{
    // Outside quotes the characters gather in digits until a #, $, quote or the end closes the
    // code. 'It''s'#13#$41 gives It's, then character 13, then A, since hexadecimal 41 is 65.
    QString out;
    out.reserve(text.size());
    QString digits;
    bool hex = false;
    bool quoted = false;
    auto closeCode = [&]() {
        // Nothing is pending at the start, after a quoted part or between # and $, so no character
        // may be added then.
        if (digits.isEmpty())
            return;
        int32_t code = 0;
        const bool ok = rtl::TryStrToInt(hex ? QStringLiteral("$") + digits : digits, code);
        // Only the low 16 bits are kept: #$10041 gives character $41, an A.
        out += ok ? QChar(char16_t(uint32_t(code) & 0xFFFF)) : QLatin1Char('.');
        digits.clear();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            // the characters up to the next quote at once
            qsizetype j = i;
            while (j < n && text[j] != QLatin1Char('\''))
                ++j;
            out += text.mid(i, j - i);
            if (j == n) {
                // The closing quote is missing: the rest of the text has been taken as it stands
                // and the loop ends.
                i = n;
            } else if (j + 1 < n && text[j + 1] == QLatin1Char('\'')) {
                out += QLatin1Char('\'');   // a doubled quote stands for one
                // Stops on the second quote of the pair; the loop's own step moves past it, still
                // inside the quoted part.
                i = j + 1;
            } else {
                quoted = false;
                i = j;
            }
            continue;
        }
        if (c == QLatin1Char('#') || c == QLatin1Char('$') || c == QLatin1Char('\'')) {
            closeCode();
            if (c == QLatin1Char('#'))
                hex = false;
            else if (c == QLatin1Char('$'))
                hex = true;
            else
                quoted = true;
        } else {
            digits += c;
        }
    }
    // A code at the very end, as in 'a'#10, has no following mark to close it.
    closeCode();
    return out;
}
