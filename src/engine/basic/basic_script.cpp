// The Basic script class: grammar, handler attachment, lexical settings,
// comment directives and string literal decoding.
#include "engine/basic/basic_script.h"
#include "engine/basic/basic_grammar.h"
#include "engine/basic/basic_rules.h"
#include "engine/compiler/parser.h"
#include "engine/errors.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"

VORN_CLASS_IMPL(TatBasicScript, TatScript)

namespace {
const TatFrontEndSyntax kBasicSyntax = {
    .expressionRule = basic_rules::Expression,
    .argListRule = basic_rules::ArgList,
    .fracRule = basic_rules::Frac,
    .expRule = basic_rules::Exp,
    .caseTestRule = basic_rules::CaseTest,
    .caseBranchRule = basic_rules::CaseBranch,
    .exceptRule = basic_rules::Except,
    .newCallRule = basic_rules::NewCall,
    .concatOperator = "&",
    .hexPrefixLength = 2,
    .trimTokens = true,
    .unreadableProperty = "Property '%1' cannot be readed",
    .withObjectRequired = "Object or variable required in \"with\" clause",
    .formDirective = u"#FORM",
    .classDirective = u"#CLASS",
    .formDirectiveError = "Invalid FORM directive syntax. Correct syntax is: \"#FORM CLASSNAME, FILENAME\"",
    .classDirectiveError = "Invalid CLASS directive syntax. Correct syntax is \"#CLASS CLASSNAME\"",
    .decodeString = &TatBasicScript::DecodeStringLiteral,
};

TatScript* createBasicScript(TatScripts* collection) { return new TatBasicScript(collection); }
} // namespace

TatScriptClass BasicScriptClass() { return &createBasicScript; }

TatBasicScript::TatBasicScript(TatScripts* collection) : TatFrontEndScript(collection, kBasicSyntax)
{
    TatSyntaxParser* parser = Parser();
    SetUpBasicParser(*parser);
    attachHandlers();
    parser->SetOnExtractRemark([this](TatSyntaxParser*, int startPos, int finalPos) { extractRemark(startPos, finalPos); });
    resetCounters();
}

TatBasicScript::~TatBasicScript() = default;

void TatBasicScript::attachHandlers()
{
    using namespace basic_rules;
    using S = TatBasicScript;
    TNoTerminals& rules = Parser()->NoTerminals();
    auto on = [&](int rule, TNodeScanProc before, TNodeScanProc after) {
        rules.Items(rule)->AssignNodeScanningEvents(std::move(before), std::move(after));
    };
    auto resolver = [this](TDataOperation op, bool isNew) -> TNodeScanProc {
        return [this, op, isNew](TNoTerminalNode* node) { resolveElement(node, op, isNew); };
    };

    on(Program, MemberScanProc<&S::programBefore>(this), MemberScanProc<&S::programAfter>(this));
    on(Main, MemberScanProc<&S::mainBefore>(this), MemberScanProc<&S::routineEnd>(this));
    rules.Items(Uses)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { usesAfter(n, true); });
    rules.Items(Imports)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { usesAfter(n, false); });
    on(Subroutine, MemberScanProc<&S::subroutineBefore>(this), MemberScanProc<&S::routineEnd>(this));
    on(Function, MemberScanProc<&S::subroutineBefore>(this), MemberScanProc<&S::routineEnd>(this));
    on(External, {}, MemberScanProc<&S::externalAfter>(this));
    on(InputArgs, {}, MemberScanProc<&S::inputArgsAfter>(this));
    // Each name list stores its own initializer right after computing it, so
    // the value on the stack is always the one of the list being declared.
    on(VarList, {}, MemberScanProc<&S::varListAfter>(this));
    on(ConstDecl, {}, MemberScanProc<&S::constDeclAfter>(this));
    on(Statement, {}, {});
    rules.Items(CallCode)->AssignNodeScanningEvents(resolver(doExec, false), nullptr);
    rules.Items(DataValCode)->AssignNodeScanningEvents(resolver(doRead, false), nullptr);
    rules.Items(DataRefCode)->AssignNodeScanningEvents(resolver(doWrite, false), nullptr);
    rules.Items(NewCallCode)->AssignNodeScanningEvents(resolver(doRead, true), nullptr);
    on(ArgList, MemberScanProc<&S::argListBefore>(this), MemberScanProc<&S::argListAfter>(this));
    on(Indexing, MemberScanProc<&S::indexingBefore>(this), MemberScanProc<&S::indexingAfter>(this));
    on(Assign, {}, {});
    on(PushOutput, {}, MemberScanProc<&S::pushOutputAfter>(this));
    on(For, MemberScanProc<&S::forBefore>(this), MemberScanProc<&S::forAfter>(this));
    on(ForControl, {}, MemberScanProc<&S::forControlAfter>(this));
    on(Step, {}, MemberScanProc<&S::stepAfter>(this));
    on(TestLoop, MemberScanProc<&S::whileBefore>(this), MemberScanProc<&S::whileAfter>(this));
    on(TestLoopExpr, MemberScanProc<&S::whileTestBefore>(this), MemberScanProc<&S::whileTestAfter>(this));
    on(LoopTest, MemberScanProc<&S::repeatBefore>(this), {});
    on(LoopTestExpr, MemberScanProc<&S::repeatTestBefore>(this), MemberScanProc<&S::repeatTestAfter>(this));
    on(WhileEnd, MemberScanProc<&S::whileBefore>(this), MemberScanProc<&S::whileAfter>(this));
    on(WhileEndExpr, MemberScanProc<&S::whileTestBefore>(this), MemberScanProc<&S::whileTestAfter>(this));
    on(If, MemberScanProc<&S::ifBefore>(this), MemberScanProc<&S::ifAfter>(this));
    on(Then, MemberScanProc<&S::thenBefore>(this), MemberScanProc<&S::thenAfter>(this));
    on(ThenSingle, MemberScanProc<&S::thenBefore>(this), MemberScanProc<&S::thenAfter>(this));
    on(ElseIf, MemberScanProc<&S::elseIfBefore>(this), MemberScanProc<&S::ifAfter>(this));
    on(Else, MemberScanProc<&S::elseBefore>(this), {});
    on(ElseSingle, MemberScanProc<&S::elseBefore>(this), {});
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
    on(ExitSub, {}, MemberScanProc<&S::exitRoutineAfter>(this));
    on(ExitFunction, {}, MemberScanProc<&S::exitRoutineAfter>(this));
    on(ExitDo, {}, MemberScanProc<&S::exitLoopAfter>(this));
    on(ExitFor, {}, MemberScanProc<&S::exitLoopAfter>(this));
    on(Return, {}, MemberScanProc<&S::returnAfter>(this));
    on(With, {}, MemberScanProc<&S::withAfter>(this));
    on(WithObj, {}, MemberScanProc<&S::withObjAfter>(this));
}

QString TatBasicScript::WatchExpressionScript(const QString& varName, const QString& expression) const
{
    return QStringLiteral("SUB ____Dummy____ END SUB\r\nDIM %1\r\n%2 = %3").arg(varName, varName, expression);
}

// ---------------------------------------------------------------------------
// Helpers

const TNoTerminalNode* TatBasicScript::childOf(const TNoTerminalNode* node, int rule)
{
    if (node)
        for (int i = 0; i < node->Nodes().Count(); ++i)
            if (node->Items(i)->NoTerminalIndex() == rule)
                return node->Items(i);
    return nullptr;
}

// ---------------------------------------------------------------------------
// String literals

QString TatBasicScript::DecodeStringLiteral(QStringView text)
{
    QString out;
    qsizetype i = text.indexOf(u'"');
    if (i < 0)
        return out;
    out.reserve(text.size());
    for (++i; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            if (i + 1 < text.size() && text[i + 1] == u'"') {
                out += c;
                ++i;
                continue;
            }
            break;
        }
        out += c;
    }
    return out;
}
