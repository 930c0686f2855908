// The Basic script class: grammar, handler attachment, lexical settings,
// comment directives and string literal decoding.
#include "engine/basic/basic_script.h"
#include "engine/basic/basic_grammar.h"
#include "engine/basic/basic_refactor.h"
#include "engine/basic/basic_rules.h"
#include "engine/compiler/parser.h"
#include "engine/frontend/scan_handlers.h"
#include "engine/errors.h"
#include "engine/host/scriptinfo.h"
#include "engine/names.h"

VORN_CLASS_IMPL(TatBasicScript, TatScript)

namespace {
// What the shared front end is told about Basic: the rule numbers it must recognise, the lexical
// details, the directives and the error texts. The numbers come from basic_rules, so they have to
// agree with the grammar loaded by SetUpBasicParser.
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

// The script class is passed around as a pointer to this factory function; each call makes a new
// script for the given collection.
TatScript* createBasicScript(TatScripts* collection) { return new TatBasicScript(collection); }
} // namespace

TatScriptClass BasicScriptClass() { return &createBasicScript; }

TatBasicScript::TatBasicScript(TatScripts* collection) : TatFrontEndScript(collection, kBasicSyntax)
{
    resetCounters();
}

void TatBasicScript::SetUpParser(TatSyntaxParser& parser)
{
    // The grammar has to be loaded before the handlers are attached, because attachHandlers looks
    // the rules up by their index in the parser.
    SetUpBasicParser(parser);
    attachHandlers();
    // The callback holds this script's pointer, so the parser must not report a comment after the
    // script is gone.
    parser.SetOnExtractRemark([this](TatSyntaxParser*, int startPos, int finalPos) { extractRemark(startPos, finalPos); });
}

TatBasicScript::~TatBasicScript() = default;

void TatBasicScript::attachHandlers()
{
    using namespace basic_rules;
    using S = TatBasicScript;
    // Ties the generators shared with other syntaxes to the Basic rules. A DO loop with its test
    // in front (TestLoop) takes the while generator, one with its test after LOOP (LoopTest) the
    // repeat generator.
    attachSharedHandlers({.uses = Uses, .imports = Imports, .subroutine = Subroutine, .statement = Statement,
                          .call = Call, .callCode = CallCode, .dataVal = DataVal, .dataValCode = DataValCode,
                          .dataRef = DataRef, .dataRefCode = DataRefCode,
                          .argList = ArgList, .indexing = Indexing, .assign = Assign, .pushOutput = PushOutput,
                          .forLoop = For, .step = Step, .whileLoop = TestLoop, .repeatLoop = LoopTest, .ifStatement = If,
                          .elseBranch = Else, .expression = Expression, .operatorRule = Operator, .unary = Unary,
                          .id = Id, .real = Real, .hex = Hex, .string = String, .vector = Vector, .tryBlock = Try,
                          .tryStatements = TryStatements, .tryUpshot = TryUpshot, .caseStatement = Case,
                          .caseExpr = CaseExpr, .caseBranch = CaseBranch, .caseTest = CaseTest,
                          .caseMatch = CaseMatch, .withObj = WithObj});
    TNoTerminals& rules = Parser()->NoTerminals();
    const TMemberScanProcs<S> on(rules, this);

    // In each set<> the first handler runs before the node's children are scanned and the second
    // after them; nullptr leaves that side without one.
    on.set<&S::programBefore, &S::programAfter>(Program);
    on.set<&S::mainBefore, &S::routineEnd>(Main);
    on.set<&S::subroutineBefore, &S::routineEnd>(Subroutine);
    on.set<&S::subroutineBefore, &S::routineEnd>(Function);
    on.set<nullptr, &S::externalAfter>(External);
    on.set<nullptr, &S::inputArgsAfter>(InputArgs);
    // Each name list stores its own initializer right after computing it, so
    // the value on the stack is always the one of the list being declared.
    on.set<nullptr, &S::varListAfter>(VarList);
    on.set<nullptr, &S::constDeclAfter>(ConstDecl);
    rules.Items(Function)->SetReleaseAfterScan(true);
    // A lambda is needed here because resolveElement takes more than the node: the code part of a
    // NEW call is resolved as a read, before its children.
    rules.Items(NewCallCode)->AssignNodeScanningEvents(
        [this](TNoTerminalNode* node) { resolveElement(node, doRead, true); }, nullptr);
    on.set<nullptr, &S::forControlAfter>(ForControl);
    on.set<&S::whileTestBefore, &S::whileTestAfter>(TestLoopExpr);
    on.set<&S::repeatTestBefore, &S::repeatTestAfter>(LoopTestExpr);
    // WHILE ... END WHILE has rules of its own but shares the test handlers with DO WHILE|UNTIL,
    // so a change to whileTestAfter affects both forms.
    on.set<&S::whileBefore, &S::whileAfter>(WhileEnd);
    on.set<&S::whileTestBefore, &S::whileTestAfter>(WhileEndExpr);
    on.set<&S::thenBefore, &S::thenAfter>(Then);
    on.set<&S::thenBefore, &S::thenAfter>(ThenSingle);
    // ELSEIF is compiled as an IF nested in the ELSE of the one before: elseIfBefore starts both,
    // and ifAfter ends the inner IF.
    on.set<&S::elseIfBefore, &S::ifAfter>(ElseIf);
    on.set<&S::elseBefore, nullptr>(ElseSingle);
    on.set<nullptr, &S::labelAfter>(Label);
    // Each pair of EXIT rules shares one handler, which tells them apart by the node's rule index.
    on.set<nullptr, &S::exitRoutineAfter>(ExitSub);
    on.set<nullptr, &S::exitRoutineAfter>(ExitFunction);
    on.set<nullptr, &S::exitLoopAfter>(ExitDo);
    on.set<nullptr, &S::exitLoopAfter>(ExitFor);
    on.set<nullptr, &S::returnAfter>(Return);
    on.set<nullptr, &S::withAfter>(With);
}

QString TatBasicScript::WatchExpressionScript(const QString& varName, const QString& expression) const
{
    // For the variable W and the expression A + 1 this gives an empty SUB followed by the main
    // code "DIM W" and "W = A + 1". All places are filled in one pass, so a "%1" within the
    // expression is left alone.
    return QStringLiteral("SUB ____Dummy____ END SUB\r\nDIM %1\r\n%2 = %3").arg(varName, varName, expression);
}

std::unique_ptr<TatScriptRefactor> TatBasicScript::NewRefactor() { return std::make_unique<TatBasicRefactor>(this); }

// ---------------------------------------------------------------------------
// Helpers

const TNoTerminalNode* TatBasicScript::childOf(const TNoTerminalNode* node, int rule)
{
    // A null node is accepted, so forControlAfter can pass ParentNode() unchecked. Only direct
    // children are looked at: a match deeper in the tree, such as one in a nested statement, does
    // not count.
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
    // Whatever stands before the first quote is skipped; text without a quote gives an empty
    // string.
    qsizetype i = text.indexOf(u'"');
    if (i < 0)
        return out;
    // The result cannot be longer than the literal, so one allocation is enough.
    out.reserve(text.size());
    for (++i; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // Two quotes in a row yield one, and the extra ++i passes the second so that it is not
            // taken for the end: "a""b" decodes to a"b.
            if (i + 1 < text.size() && text[i + 1] == u'"') {
                out += c;
                ++i;
                continue;
            }
            // A single quote ends the literal and the rest is ignored. If none comes, the loop
            // takes everything to the end of the text.
            break;
        }
        out += c;
    }
    return out;
}
