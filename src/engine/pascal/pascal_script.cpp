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
    using Handler = void (TduViveroScript::*)(TNoTerminalNode*);
    TNoTerminals& rules = Parser()->NoTerminals();
    auto proc = [this](Handler h) -> TNodeScanProc {
        if (!h)
            return TNodeScanProc();
        return [this, h](TNoTerminalNode* node) { (this->*h)(node); };
    };
    auto on = [&](int rule, Handler before, Handler after) {
        rules.Items(rule)->AssignNodeScanningEvents(proc(before), proc(after));
    };
    auto resolver = [this](TDataOperation op) -> TNodeScanProc {
        return [this, op](TNoTerminalNode* node) { resolveElement(node, op); };
    };

    on(GlobalDecl, &TduViveroScript::globalDeclBefore, nullptr);
    on(Main, &TduViveroScript::mainBefore, &TduViveroScript::routineEnd);
    rules.Items(Uses)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { usesAfter(n, true); });
    rules.Items(Imports)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { usesAfter(n, false); });
    on(Subroutine, &TduViveroScript::subroutineBefore, &TduViveroScript::routineEnd);
    on(External, nullptr, &TduViveroScript::externalAfter);
    on(InputArgs, nullptr, &TduViveroScript::inputArgsAfter);
    on(ConstExpr, nullptr, &TduViveroScript::constExprAfter);
    on(VarList, nullptr, &TduViveroScript::varListAfter);
    on(Statement, nullptr, nullptr);
    on(Block, nullptr, nullptr);
    rules.Items(CallCode)->AssignNodeScanningEvents(resolver(doExec), nullptr);
    rules.Items(CallPtrCode)->AssignNodeScanningEvents(resolver(doAddr), nullptr);
    rules.Items(DataValCode)->AssignNodeScanningEvents(resolver(doRead), nullptr);
    rules.Items(DataRefCode)->AssignNodeScanningEvents(resolver(doWrite), nullptr);
    on(ArgList, &TduViveroScript::argListBefore, &TduViveroScript::argListAfter);
    on(Indexing, &TduViveroScript::indexingBefore, &TduViveroScript::indexingAfter);
    on(Assign, nullptr, nullptr);
    on(PushOutput, nullptr, &TduViveroScript::pushOutputAfter);
    on(For, &TduViveroScript::forBefore, &TduViveroScript::forAfter);
    rules.Items(ForControl)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { forControlAfter(n, false); });
    rules.Items(ForDowntoControl)
        ->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { forControlAfter(n, true); });
    on(Step, nullptr, &TduViveroScript::stepAfter);
    on(While, &TduViveroScript::whileBefore, &TduViveroScript::whileAfter);
    on(WhileControl, &TduViveroScript::whileTestBefore, &TduViveroScript::whileControlAfter);
    on(Repeat, &TduViveroScript::repeatBefore, nullptr);
    on(Until, &TduViveroScript::repeatTestBefore, &TduViveroScript::untilAfter);
    on(If, &TduViveroScript::ifBefore, &TduViveroScript::ifAfter);
    on(Then, &TduViveroScript::thenBefore, &TduViveroScript::thenAfter);
    on(Else, &TduViveroScript::elseBefore, nullptr);
    on(Expression, &TduViveroScript::expressionBefore, &TduViveroScript::expressionAfter);
    on(Operator, nullptr, &TduViveroScript::operatorAfter);
    on(Unary, nullptr, &TduViveroScript::unaryAfter);
    on(Label, nullptr, &TduViveroScript::labelAfter);
    on(Id, nullptr, &TduViveroScript::idAfter);
    on(Real, nullptr, &TduViveroScript::realAfter);
    on(Hex, nullptr, &TduViveroScript::hexAfter);
    on(String, nullptr, &TduViveroScript::stringAfter);
    on(Vector, nullptr, &TduViveroScript::vectorAfter);
    on(Try, &TduViveroScript::tryBefore, nullptr);
    on(TryStatements, nullptr, &TduViveroScript::tryStatementsAfter);
    on(TryUpshot, nullptr, &TduViveroScript::tryUpshotAfter);
    on(Case, &TduViveroScript::caseBefore, &TduViveroScript::caseAfter);
    on(CaseExpr, nullptr, &TduViveroScript::caseExprAfter);
    on(CaseBranch, &TduViveroScript::caseBranchBefore, &TduViveroScript::caseBranchAfter);
    on(CaseTest, nullptr, &TduViveroScript::caseTestAfter);
    on(CaseMatch, &TduViveroScript::caseMatchBefore, &TduViveroScript::caseMatchAfter);
    on(With, nullptr, &TduViveroScript::withAfter);
    on(WithObj, nullptr, &TduViveroScript::withObjAfter);
    on(AsClass, nullptr, &TduViveroScript::asClassAfter);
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
