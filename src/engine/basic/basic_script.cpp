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
    using Handler = void (TatBasicScript::*)(TNoTerminalNode*);
    TNoTerminals& rules = Parser()->NoTerminals();
    auto proc = [this](Handler h) -> TNodeScanProc {
        if (!h)
            return TNodeScanProc();
        return [this, h](TNoTerminalNode* node) { (this->*h)(node); };
    };
    auto on = [&](int rule, Handler before, Handler after) {
        rules.Items(rule)->AssignNodeScanningEvents(proc(before), proc(after));
    };
    auto resolver = [this](TDataOperation op, bool isNew) -> TNodeScanProc {
        return [this, op, isNew](TNoTerminalNode* node) { resolveElement(node, op, isNew); };
    };

    on(Program, &TatBasicScript::programBefore, &TatBasicScript::programAfter);
    on(Main, &TatBasicScript::mainBefore, &TatBasicScript::routineEnd);
    rules.Items(Uses)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { usesAfter(n, true); });
    rules.Items(Imports)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) { usesAfter(n, false); });
    on(Subroutine, &TatBasicScript::subroutineBefore, &TatBasicScript::routineEnd);
    on(Function, &TatBasicScript::subroutineBefore, &TatBasicScript::routineEnd);
    on(External, nullptr, &TatBasicScript::externalAfter);
    on(InputArgs, nullptr, &TatBasicScript::inputArgsAfter);
    // Each name list stores its own initializer right after computing it, so
    // the value on the stack is always the one of the list being declared.
    on(VarList, nullptr, &TatBasicScript::varListAfter);
    on(ConstDecl, nullptr, &TatBasicScript::constDeclAfter);
    on(Statement, nullptr, nullptr);
    rules.Items(CallCode)->AssignNodeScanningEvents(resolver(doExec, false), nullptr);
    rules.Items(DataValCode)->AssignNodeScanningEvents(resolver(doRead, false), nullptr);
    rules.Items(DataRefCode)->AssignNodeScanningEvents(resolver(doWrite, false), nullptr);
    rules.Items(NewCallCode)->AssignNodeScanningEvents(resolver(doRead, true), nullptr);
    on(ArgList, &TatBasicScript::argListBefore, &TatBasicScript::argListAfter);
    on(Indexing, &TatBasicScript::indexingBefore, &TatBasicScript::indexingAfter);
    on(Assign, nullptr, nullptr);
    on(PushOutput, nullptr, &TatBasicScript::pushOutputAfter);
    on(For, &TatBasicScript::forBefore, &TatBasicScript::forAfter);
    on(ForControl, nullptr, &TatBasicScript::forControlAfter);
    on(Step, nullptr, &TatBasicScript::stepAfter);
    on(TestLoop, &TatBasicScript::whileBefore, &TatBasicScript::whileAfter);
    on(TestLoopExpr, &TatBasicScript::whileTestBefore, &TatBasicScript::whileTestAfter);
    on(LoopTest, &TatBasicScript::repeatBefore, nullptr);
    on(LoopTestExpr, &TatBasicScript::repeatTestBefore, &TatBasicScript::repeatTestAfter);
    on(WhileEnd, &TatBasicScript::whileBefore, &TatBasicScript::whileAfter);
    on(WhileEndExpr, &TatBasicScript::whileTestBefore, &TatBasicScript::whileTestAfter);
    on(If, &TatBasicScript::ifBefore, &TatBasicScript::ifAfter);
    on(Then, &TatBasicScript::thenBefore, &TatBasicScript::thenAfter);
    on(ThenSingle, &TatBasicScript::thenBefore, &TatBasicScript::thenAfter);
    on(ElseIf, &TatBasicScript::elseIfBefore, &TatBasicScript::ifAfter);
    on(Else, &TatBasicScript::elseBefore, nullptr);
    on(ElseSingle, &TatBasicScript::elseBefore, nullptr);
    on(Expression, &TatBasicScript::expressionBefore, &TatBasicScript::expressionAfter);
    on(Operator, nullptr, &TatBasicScript::operatorAfter);
    on(Unary, nullptr, &TatBasicScript::unaryAfter);
    on(Label, nullptr, &TatBasicScript::labelAfter);
    on(Id, nullptr, &TatBasicScript::idAfter);
    on(Real, nullptr, &TatBasicScript::realAfter);
    on(Hex, nullptr, &TatBasicScript::hexAfter);
    on(String, nullptr, &TatBasicScript::stringAfter);
    on(Vector, nullptr, &TatBasicScript::vectorAfter);
    on(Try, &TatBasicScript::tryBefore, nullptr);
    on(TryStatements, nullptr, &TatBasicScript::tryStatementsAfter);
    on(TryUpshot, nullptr, &TatBasicScript::tryUpshotAfter);
    on(Case, &TatBasicScript::caseBefore, &TatBasicScript::caseAfter);
    on(CaseExpr, nullptr, &TatBasicScript::caseExprAfter);
    on(CaseBranch, &TatBasicScript::caseBranchBefore, &TatBasicScript::caseBranchAfter);
    on(CaseTest, nullptr, &TatBasicScript::caseTestAfter);
    on(CaseMatch, &TatBasicScript::caseMatchBefore, &TatBasicScript::caseMatchAfter);
    on(ExitSub, nullptr, &TatBasicScript::exitRoutineAfter);
    on(ExitFunction, nullptr, &TatBasicScript::exitRoutineAfter);
    on(ExitDo, nullptr, &TatBasicScript::exitLoopAfter);
    on(ExitFor, nullptr, &TatBasicScript::exitLoopAfter);
    on(Return, nullptr, &TatBasicScript::returnAfter);
    on(With, nullptr, &TatBasicScript::withAfter);
    on(WithObj, nullptr, &TatBasicScript::withObjAfter);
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
