// The Pascal script class: grammar, handler attachment, lexical settings,
// comment directives and string literal decoding.
#include "engine/pascal/pascal_script.h"
#include "engine/errors.h"
#include "engine/names.h"
#include "engine/compiler/parser.h"
#include "engine/pascal/pascal_grammar.h"
#include "engine/pascal/pascal_rules.h"
#include "engine/host/scriptinfo.h"
#include "platform/rtl/numbers.h"

VORN_CLASS_IMPL(TduViveroScript, TatScript)

namespace {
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
    TatSyntaxParser* parser = Parser();
    SetUpPascalParser(*parser);
    attachHandlers();
    parser->SetOnExtractRemark([this](TatSyntaxParser*, int startPos, int finalPos) { extractRemark(startPos, finalPos); });
    resetCounters();
}

TduViveroScript::~TduViveroScript() = default;

void TduViveroScript::attachHandlers()
{
    using namespace pascal_rules;
    using S = TduViveroScript;
    TNoTerminals& rules = Parser()->NoTerminals();
    auto on = [&](int rule, TNodeScanProc before, TNodeScanProc after) {
        rules.Items(rule)->AssignNodeScanningEvents(std::move(before), std::move(after));
    };
    auto resolver = [this](TDataOperation op) -> TNodeScanProc {
        return [this, op](TNoTerminalNode* node) { resolveElement(node, op); };
    };

    on(GlobalDecl, MemberScanProc<&S::globalDeclBefore>(this), {});
    on(Main, MemberScanProc<&S::mainBefore>(this), MemberScanProc<&S::routineEnd>(this));
    rules.Items(Uses)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { usesAfter(n, true); });
    rules.Items(Imports)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { usesAfter(n, false); });
    on(Subroutine, MemberScanProc<&S::subroutineBefore>(this), MemberScanProc<&S::routineEnd>(this));
    on(External, {}, MemberScanProc<&S::externalAfter>(this));
    on(InputArgs, {}, MemberScanProc<&S::inputArgsAfter>(this));
    on(ConstExpr, {}, MemberScanProc<&S::constExprAfter>(this));
    on(VarList, {}, MemberScanProc<&S::varListAfter>(this));
    on(Statement, {}, {});
    on(Block, {}, {});
    rules.Items(CallCode)->AssignNodeScanningEvents(resolver(doExec), nullptr);
    rules.Items(CallPtrCode)->AssignNodeScanningEvents(resolver(doAddr), nullptr);
    rules.Items(DataValCode)->AssignNodeScanningEvents(resolver(doRead), nullptr);
    rules.Items(DataRefCode)->AssignNodeScanningEvents(resolver(doWrite), nullptr);
    on(ArgList, MemberScanProc<&S::argListBefore>(this), MemberScanProc<&S::argListAfter>(this));
    on(Indexing, MemberScanProc<&S::indexingBefore>(this), MemberScanProc<&S::indexingAfter>(this));
    on(Assign, {}, {});
    on(PushOutput, {}, MemberScanProc<&S::pushOutputAfter>(this));
    on(For, MemberScanProc<&S::forBefore>(this), MemberScanProc<&S::forAfter>(this));
    rules.Items(ForControl)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { forControlAfter(n, false); });
    rules.Items(ForDowntoControl)
        ->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { forControlAfter(n, true); });
    on(Step, {}, MemberScanProc<&S::stepAfter>(this));
    on(While, MemberScanProc<&S::whileBefore>(this), MemberScanProc<&S::whileAfter>(this));
    on(WhileControl, MemberScanProc<&S::whileTestBefore>(this), MemberScanProc<&S::whileControlAfter>(this));
    on(Repeat, MemberScanProc<&S::repeatBefore>(this), {});
    on(Until, MemberScanProc<&S::repeatTestBefore>(this), MemberScanProc<&S::untilAfter>(this));
    on(If, MemberScanProc<&S::ifBefore>(this), MemberScanProc<&S::ifAfter>(this));
    on(Then, MemberScanProc<&S::thenBefore>(this), MemberScanProc<&S::thenAfter>(this));
    on(Else, MemberScanProc<&S::elseBefore>(this), {});
    on(Expression, MemberScanProc<&S::expressionBefore>(this), MemberScanProc<&S::expressionAfter>(this));
    on(Operator, {}, MemberScanProc<&S::operatorAfter>(this));
    on(Unary, {}, MemberScanProc<&S::unaryAfter>(this));
    on(Label, {}, MemberScanProc<&S::labelAfter>(this));
    on(Id, {}, MemberScanProc<&S::idAfter>(this));
    on(Real, {}, MemberScanProc<&S::realAfter>(this));
    on(Hex, {}, MemberScanProc<&S::hexAfter>(this));
    on(String, {}, MemberScanProc<&S::stringAfter>(this));
    on(Vector, {}, MemberScanProc<&S::vectorAfter>(this));
    on(Try, MemberScanProc<&S::tryBefore>(this), {});
    on(TryStatements, {}, MemberScanProc<&S::tryStatementsAfter>(this));
    on(TryUpshot, {}, MemberScanProc<&S::tryUpshotAfter>(this));
    on(Case, MemberScanProc<&S::caseBefore>(this), MemberScanProc<&S::caseAfter>(this));
    on(CaseExpr, {}, MemberScanProc<&S::caseExprAfter>(this));
    on(CaseBranch, MemberScanProc<&S::caseBranchBefore>(this), MemberScanProc<&S::caseBranchAfter>(this));
    on(CaseTest, {}, MemberScanProc<&S::caseTestAfter>(this));
    on(CaseMatch, MemberScanProc<&S::caseMatchBefore>(this), MemberScanProc<&S::caseMatchAfter>(this));
    on(With, {}, MemberScanProc<&S::withAfter>(this));
    on(WithObj, {}, MemberScanProc<&S::withObjAfter>(this));
    on(AsClass, {}, MemberScanProc<&S::asClassAfter>(this));
}

QString TduViveroScript::WatchExpressionScript(const QString& varName, const QString& expression) const
{
    return QStringLiteral("procedure ____Dummy; begin end;\r\nvar %1;\r\nbegin\r\n  %2 := %3;\r\nend;")
        .arg(varName, varName, expression);
}

// ---------------------------------------------------------------------------
// String literals

QString TduViveroScript::DecodeStringLiteral(QStringView text)
{
    QString out;
    out.reserve(text.size());
    QString digits;
    bool hex = false;
    bool quoted = false;
    auto closeCode = [&]() {
        if (digits.isEmpty())
            return;
        int32_t code = 0;
        const bool ok = rtl::TryStrToInt(hex ? QStringLiteral("$") + digits : digits, code);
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
                i = n;
            } else if (j + 1 < n && text[j + 1] == QLatin1Char('\'')) {
                out += QLatin1Char('\'');   // a doubled quote stands for one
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
    closeCode();
    return out;
}
