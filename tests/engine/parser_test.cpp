// Syntax parser: grammar loading, every element kind, backtracking and node
// bookkeeping, comments and remarks, includes, target position, tree scans
// and tree edits.
#include "engine/compiler/parser.h"
#include "engine/pascal/pascal_grammar.h"

#include <QObject>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Every Strings line ends with CR LF, so grammars that must reach the end of
// the input end with a blank.
TParsingResults parse(TatSyntaxParser& parser, const QString& line)
{
    parser.SetStrings(QStringList{line});
    return parser.CheckLanguage();
}

void setGrammar(TatSyntaxParser& parser, const QStringList& rules)
{
    parser.SetGrammar(rules);
}

QStringList childNames(const TNoTerminalNode* node)
{
    QStringList names;
    for (int i = 0; i < node->Nodes().Count(); ++i)
        names << node->Nodes().Items(i)->NoTerminal()->IdS();
    return names;
}

} // namespace

// ------------------------------------------------------------------ grammar

TEST(ParserGrammar, LoadsRulesAndTranslatesNames)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<Start>:<item> \"<item>\" [<ITEM>]<nothing>"),
                        QStringLiteral("<item>Rx:abc"),
                        QStringLiteral("<other>r:x")});
    const TNoTerminals& rules = parser.NoTerminals();
    ASSERT_EQ(rules.Count(), 3);
    EXPECT_EQ(rules[0]->IdS(), QStringLiteral("Start"));
    EXPECT_EQ(rules[0]->SyntaxText(), QStringLiteral("<item> \"<item>\" [<ITEM>]<nothing>"));
    // names outside quotes become indexes, case-insensitively; unknown names -1
    EXPECT_EQ(rules[0]->Syntax(), QStringLiteral("<1> \"<item>\" [<1>]<-1>"));
    EXPECT_TRUE(rules[1]->ReverseScanning());
    EXPECT_FALSE(rules[2]->ReverseScanning());  // only an upper-case R counts
    EXPECT_EQ(rules.IndexOf(QStringLiteral("OTHER")), 2);
    EXPECT_EQ(rules.IndexOf(QStringLiteral("missing")), -1);
}

TEST(ParserGrammar, ReassigningGrammarRecreatesRules)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<a>:x ")});
    parser.NoTerminals()[0]->SetOnAcceptNode([](TNoTerminalNode*) { return false; });
    setGrammar(parser, {QStringLiteral("<b>:y ")});
    ASSERT_EQ(parser.NoTerminals().Count(), 1);
    EXPECT_FALSE(parser.NoTerminals()[0]->OnAcceptNode());
    EXPECT_EQ(parse(parser, QStringLiteral("y")).Result, srCorrect);

    // no rule: the start body is empty and matches only the empty input
    setGrammar(parser, {});
    parser.SetStrings({});
    EXPECT_EQ(parser.CheckLanguage().Result, srCorrect);
    EXPECT_EQ(parse(parser, QStringLiteral("x")).Result, srOverFlow);
}

TEST(ParserGrammar, DeleteIgnoresIndexOutsideList)
{
    TNoTerminals rules;
    rules.Add(QStringLiteral("a"), QStringLiteral("x"));
    rules.Delete(5);
    rules.Delete(-1);
    EXPECT_EQ(rules.Count(), 1);
    rules.Delete(0);
    EXPECT_EQ(rules.Count(), 0);
}

TEST(ParserGrammar, GrammarErrorsRaiseWhenReached)
{
    struct Case {
        const char* rule;
        const char* message;
    };
    const Case cases[] = {
        {"<lit>:a\"bc", "Incorrect grammar. Literal string not terminated on 'lit'"},
        {"<grp>:a[bc", "Incorrect grammar. Subexpression not terminated on 'grp'"},
        {"<rep>:a(b(c)", "Incorrect grammar. Subexpression not terminated on 'rep'"},
        {"<emp>:a{}", "Incorrect grammar. Subexpression is empty on 'emp'"},
    };
    for (const Case& c : cases) {
        TatSyntaxParser parser;
        setGrammar(parser, {QString::fromUtf8(c.rule)});
        parser.SetStrings({QStringLiteral("abc")});
        try {
            parser.CheckLanguage();
            ADD_FAILURE() << c.rule;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_STREQ(e.className(), "EParserError");
        }
        EXPECT_FALSE(parser.Parsing());
        // a mismatch before the faulty element means it is never read
        EXPECT_EQ(parse(parser, QStringLiteral("x")).Result, srIncorrect) << c.rule;
    }

    // the faulty alternative is read only when the first one fails
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<alt>:{a|[} ")});
    EXPECT_EQ(parse(parser, QStringLiteral("a")).Result, srCorrect);
    EXPECT_THROW(parse(parser, QStringLiteral("b")), EParserError);

    // references to a missing rule and rules that call themselves without
    // reading input are grammar errors too, not a crash
    const std::pair<QStringList, const char*> faulty[] = {
        {{QStringLiteral("<a>:x<missing>")}, "Incorrect grammar. Reference to an undefined rule on 'a'"},
        {{QStringLiteral("<a>:[x]<b>"), QStringLiteral("<b>: <a>")},
         "Incorrect grammar. Rule calls itself without reading input on 'b'"},
    };
    for (const auto& [rules, message] : faulty) {
        setGrammar(parser, rules);
        try {
            parse(parser, QStringLiteral("xy"));
            ADD_FAILURE() << message;
        } catch (const EParserError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(message));
        }
    }
    // a rule may call itself after reading input
    setGrammar(parser, {QStringLiteral("<a>:x[<a>] ")});
    EXPECT_EQ(parse(parser, QStringLiteral("xxx")).Result, srCorrect);
}

// --------------------------------------------------------------- elements

TEST(ParserElements, EachElementKind)
{
    struct Case {
        const char* body;
        const char* input;
        TSyntaxResult result;
        int inputPos;  // 0: not checked
    };
    const Case cases[] = {
        // plain characters: a-z folded on both sides
        {"abc ", "ABC", srCorrect, 6},
        {"ABC ", "abc", srCorrect, 6},
        {"abc ", "abd", srIncorrect, 3},
        {"abc ", "abcd", srOverFlow, 4},
        {"ab c", "ab", srIncomplete, 5},
        // literal: one element, a blank inside matches exactly one blank
        {"\"a b\" ", "a b", srCorrect, 0},
        {"\"a b\" ", "a  b", srIncorrect, 0},
        {"\"a b\" ", "ab", srIncorrect, 0},
        // digit, letter, any
        {"## ", "42", srCorrect, 0},
        {"# ", "x", srIncorrect, 1},
        {"@@@ ", "_zQ", srCorrect, 0},
        {"@ ", "1", srIncorrect, 1},
        {"%% ", "?!", srCorrect, 0},
        // optional group, repetition, alternatives
        {"[x]y ", "y", srCorrect, 0},
        {"[x]y ", "xy", srCorrect, 0},
        {"(ab) ", "ababab", srCorrect, 0},
        {"(ab) ", "ababx", srOverFlow, 5},
        {"(ab)", "x", srIncorrect, 1},
        {"{ab|ac|d} ", "ac", srCorrect, 0},
        {"{ab|ac|d} ", "d", srCorrect, 0},
        {"{ab|ac|d} ", "e", srIncorrect, 1},
        {"{a|{b|c}} ", "c", srCorrect, 0},
        // white space
        {"a b ", "a   b", srCorrect, 0},
        {"a b ", "ab", srCorrect, 0},
        {"a \\b ", "a\r\nb", srCorrect, 0},
        {"a \\b ", "a \t\n b", srCorrect, 0},
        {"a \\b ", "a b", srIncorrect, 1},   // a failed line break reports q - 1
        {"a ^b ", "a \t b", srCorrect, 0},
        {"a ^b ", "a\r\nb", srIncorrect, 1},
        {"a ^b ", "a \r\nb", srIncorrect, 1},
        {"a ^b ", "ab", srIncorrect, 1},
        // word end: a blank is consumed, "(" and ";" are left for the next element
        {"begin~x ", "begin x", srCorrect, 0},
        {"begin~; ", "begin;", srCorrect, 0},
        {"begin~\"(\" ", "begin(", srCorrect, 0},
        {"begin~x ", "beginx", srIncorrect, 6},
        {"begin~ ", "begin", srCorrect, 0},
        // strings: a doubled delimiter is one character, line breaks allowed
        {"$ ", "'it''s'", srCorrect, 0},
        {"$x ", "'a''b'x", srCorrect, 0},
        {"$ ", "'a\r\nb'", srCorrect, 0},
        {"$ ", "abc", srIncorrect, 1},
        {"$ ", "'abc", srIncomplete, 7},
    };
    for (const Case& c : cases) {
        TatSyntaxParser parser;
        setGrammar(parser, {QStringLiteral("<r>:") + QString::fromUtf8(c.body)});
        const TParsingResults r = parse(parser, QString::fromUtf8(c.input));
        EXPECT_EQ(r.Result, c.result) << c.body << " on " << c.input;
        if (c.inputPos) {
            EXPECT_EQ(r.InputPos, c.inputPos) << c.body << " on " << c.input;
        }
    }
}

TEST(ParserElements, CustomLexemesAndCharacterTest)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:&1&1 "), QStringLiteral("<t>:(&) ")});
    parser.SetCustomLexeme(1, QStringLiteral("xY"));
    EXPECT_EQ(parser.GetCustomLexeme(1), QStringLiteral("xY"));
    EXPECT_EQ(parse(parser, QStringLiteral("Yx")).Result, srCorrect);
    // compared case-sensitively; the failure points at the lexeme digit
    TParsingResults r = parse(parser, QStringLiteral("xy"));
    EXPECT_EQ(r.Result, srIncorrect);
    EXPECT_EQ(r.InputPos, 2);
    EXPECT_EQ(r.SyntaxPos, 4);

    // '&' without digit: the rule's OnAcceptCharacter decides
    TatSyntaxParser tester;
    setGrammar(tester, {QStringLiteral("<t>:(&)")});
    EXPECT_EQ(parse(tester, QStringLiteral("1")).Result, srIncorrect);  // no handler
    std::vector<int> positions;
    tester.NoTerminals()[0]->SetOnAcceptCharacter([&](TNoTerminalNode* node, int pos) {
        EXPECT_EQ(node, tester.Node());
        positions.push_back(pos);
        return tester.Input()[pos - 1].isDigit();
    });
    r = parse(tester, QStringLiteral("12a"));
    EXPECT_EQ(r.Result, srOverFlow);
    EXPECT_EQ(r.InputPos, 3);
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
}

TEST(ParserElements, UnicodeLettersOnlyWhenAllowed)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:(@) ")});
    EXPECT_EQ(parse(parser, QStringLiteral("caf\u00e9")).Result, srOverFlow);
    parser.SetAllowUnicodeIds(true);
    EXPECT_EQ(parse(parser, QStringLiteral("caf\u00e9")).Result, srCorrect);
}

TEST(ParserElements, RepetitionThatConsumesNothingStops)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:([a])")});
    const TParsingResults r = parse(parser, QStringLiteral("aab"));
    EXPECT_EQ(r.Result, srOverFlow);
    EXPECT_EQ(r.InputPos, 3);
}

TEST(ParserElements, EmptyInputAndEmptyRule)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:[a]<e>"), QStringLiteral("<e>:")});
    parser.SetStrings({});
    TParsingResults r = parser.CheckLanguage();
    EXPECT_EQ(r.Result, srCorrect);
    // the empty rule still leaves its node
    ASSERT_EQ(parser.Node()->Nodes().Count(), 1);
    const TNoTerminalNode* e = parser.Node()->Items(0);
    EXPECT_EQ(e->InputInitialPos(), 1);
    EXPECT_EQ(e->InputFinalPos(), 0);
    EXPECT_EQ(e->TokenLenght(), 0);
    EXPECT_EQ(e->InputToken(), QString());

    setGrammar(parser, {QStringLiteral("<r>:a")});
    parser.SetStrings({});
    r = parser.CheckLanguage();
    EXPECT_EQ(r.Result, srIncomplete);
    EXPECT_EQ(r.Suggestion, QLatin1Char('a'));
}

// ----------------------------------------------------------- results

TEST(ParserResults, SuggestionsOfFailedAlternativesAreMerged)
{
    // "~~" consumes the CR LF that ends the line and keeps the suggestion
    // flag set, so the next element meets the end of the input; a blank
    // clears the flag.
    struct Case {
        const char* body;
        TSyntaxResult result;
        char suggestion;
        int syntaxPos;
    };
    const Case cases[] = {
        {"a~~b", srIncomplete, 'b', 4},
        {"a b", srIncomplete, 0, 3},
        {"a~~{b|bc}", srIncomplete, 'b', 5},   // the same expectation is kept
        {"a~~{b|c}", srIncomplete, 0, 5},      // differing expectations
        {"a{~~b|x}", srIncorrect, 0, 2},       // failures of different kinds
    };
    for (const Case& c : cases) {
        TatSyntaxParser parser;
        setGrammar(parser, {QStringLiteral("<r>:") + QString::fromUtf8(c.body)});
        const TParsingResults r = parse(parser, QStringLiteral("a"));
        EXPECT_EQ(r.Result, c.result) << c.body;
        EXPECT_EQ(r.Suggestion, QChar(c.suggestion)) << c.body;
        EXPECT_EQ(r.SyntaxPos, c.syntaxPos) << c.body;
    }
}

TEST(ParserResults, FarthestPositionIsTheErrorPosition)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:{<long>|<short>} "), QStringLiteral("<long>:aaaaX"),
                        QStringLiteral("<short>:aY")});
    TParsingResults r = parse(parser, QStringLiteral("aaaaZ"));
    EXPECT_EQ(r.Result, srIncorrect);
    EXPECT_EQ(r.InputPos, 1);        // differing failure positions: the group's start
    EXPECT_EQ(r.SyntaxPos, 1);
    EXPECT_EQ(r.MaxInputPos, 5);     // where <long> failed
    EXPECT_EQ(r.NoTerminalIndex, 1);
    EXPECT_EQ(r.LastResult, srIncorrect);
    EXPECT_TRUE(parser.Node()->Nodes().Count() == 0);

    // a failure inside a referenced rule maps the syntax position to the reference
    setGrammar(parser, {QStringLiteral("<r>:x<s>"), QStringLiteral("<s>:yz")});
    r = parse(parser, QStringLiteral("xyq"));
    EXPECT_EQ(r.Result, srIncorrect);
    EXPECT_EQ(r.SyntaxPos, 2);
    EXPECT_EQ(r.InputPos, 3);
    EXPECT_EQ(r.MaxInputPos, 3);
    EXPECT_EQ(r.NoTerminalIndex, 1);
    EXPECT_GT(parser.Effort(), 1);
}

// A rule that fails at its first character is matched once per check and
// its outcome replayed, and a sequence refused by its first character or a
// name's rest that takes none is settled without being matched step by
// step; a node handler turns that off. Both ways give the same results,
// effort and tree, right and wrong texts alike.
TEST(ParserResults, ReplayedFailuresMatchFullMatching)
{
    const char* const texts[] = {
        "var x: Integer;\r\nbegin x := x + 1; x := (x * 2) div 3 end.",
        "function F(A: Integer): Integer; begin Result := A; if A > 1 then Result := F(A - 1) else Inc(A) end;\r\n"
        "begin F(3); end.",
        "begin { a remark } x := 'it''s' + #13#10; (* another *) while x <> '' do x := Copy(x, 2, 9); end.",
        "begin case x of 1: y := 2; 2, 3: y := $FF else y := -1.5e3 end; try z := [1, 2] finally w := not z end end.",
        "begin x := ; end.",
        "begin if x then begin y := 1 end else repeat until ; end.",
        "procedure P; begin with Obj.Items[1] do Value := 2 end;\r\nbegin P end",
        "begin x := abc? end.",   // the farthest failure right after a name
        "var I, J: Integer;\r\nbegin I := J; J := I{c}+1; K(*x*) := I + J; L//y\r\n := (M) end.",
        "begin a := b;c := d{x}(*y*); e := f(g, h[i]) * (j) end.",
        // names ended by the first character of a comment opener
        "begin Foo(*c*); Bar(1); G(2); Baz (*r*)(3); x := Qux(*s*)+y(z) end.",
        "begin Foo(1); Bar(",
        "zz",
        "ax",
        "ay",
        "aw",
        "av",
        "a \t w",
        "a  v",
    };
    struct Outcome {
        TParsingResults r;
        int effort;
        QStringList tree;
    };
    // Texts read with a grammar of their own. The farthest failure of "zz"
    // comes of a replayed one; the others fail in a sequence that starts
    // with a character or a literal, alone or after a blank.
    const std::map<QString, QStringList> grammars = {
        {QStringLiteral("zz"), {QStringLiteral("<s>:[<a>]z[<a>]w"), QStringLiteral("<a>:<c>"), QStringLiteral("<c>:q")}},
        {QStringLiteral("ax"), {QStringLiteral("<s>:a\"bc\"")}},
        {QStringLiteral("ay"), {QStringLiteral("<s>:a(\"bc\")")}},
        {QStringLiteral("aw"), {QStringLiteral("<s>:a( b)")}},
        {QStringLiteral("av"), {QStringLiteral("<s>:a( \"bc\")")}},
        {QStringLiteral("a \t w"), {QStringLiteral("<s>:a( b)")}},
        {QStringLiteral("a  v"), {QStringLiteral("<s>:a( \"bc\")")}},
    };
    auto check = [&](const QString& text, bool replaying) {
        TatSyntaxParser parser;
        if (const auto own = grammars.find(text); own != grammars.end())
            parser.SetGrammar(own->second);
        else
            SetUpPascalParser(parser);
        if (!replaying)
            parser.SetOnNewNode([](TNoTerminalNode*) {});
        parser.SetStrings(QStringList{text});
        Outcome o{parser.CheckLanguage(), parser.Effort(), {}};
        std::vector<const TNoTerminalNode*> pending{parser.Node()};
        while (!pending.empty()) {
            const TNoTerminalNode* n = pending.back();
            pending.pop_back();
            o.tree << QStringLiteral("%1:%2-%3").arg(n->NoTerminalIndex()).arg(n->InputInitialPos()).arg(n->InputFinalPos());
            for (int i = n->Nodes().Count() - 1; i >= 0; --i)
                pending.push_back(n->Items(i));
        }
        return o;
    };
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        const Outcome a = check(text, true);
        const Outcome b = check(text, false);
        EXPECT_EQ(a.r.Result, b.r.Result) << t;
        EXPECT_EQ(a.r.InputPos, b.r.InputPos) << t;
        EXPECT_EQ(a.r.SyntaxPos, b.r.SyntaxPos) << t;
        EXPECT_EQ(a.r.Suggestion, b.r.Suggestion) << t;
        EXPECT_EQ(a.r.MaxInputPos, b.r.MaxInputPos) << t;
        EXPECT_EQ(a.r.NoTerminalIndex, b.r.NoTerminalIndex) << t;
        EXPECT_EQ(a.r.LastResult, b.r.LastResult) << t;
        EXPECT_EQ(a.effort, b.effort) << t;
        EXPECT_EQ(a.tree, b.tree) << t;
    }
}

// ----------------------------------------------------------------- nodes

TEST(ParserNodes, RefusedBranchesLeaveNoNodesAndAreReportedLastFirst)
{
    struct Case {
        const char* body;
        const char* input;
        QStringList refused;
        QStringList kept;
    };
    const Case cases[] = {
        {"{<a><b>x|<a><b>y} ", "aby", {"b", "a"}, {"a", "b"}},
        {"[<a><b>x]<a> ", "abz", {"b", "a"}, {"a"}},
        {"(<a><b>;) ", "ab;ab", {"b", "a"}, {"a", "b"}},
        {"[<a><b>x]<a><b> ", "ab", {"b", "a"}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        TatSyntaxParser parser;
        setGrammar(parser, {QStringLiteral("<r>:") + QString::fromUtf8(c.body), QStringLiteral("<a>:a"),
                            QStringLiteral("<b>:b")});
        QStringList refused;
        QStringList created;
        parser.SetOnRefuseNode([&](TNoTerminalNode* node) { refused << node->NoTerminal()->IdS(); });
        parser.SetOnNewNode([&](TNoTerminalNode* node) {
            EXPECT_EQ(node->InputFinalPos(), -1);
            created << node->NoTerminal()->IdS();
        });
        parse(parser, QString::fromUtf8(c.input));
        EXPECT_EQ(refused, c.refused) << c.body;
        EXPECT_EQ(childNames(parser.Node()), c.kept) << c.body;
        EXPECT_EQ(created.size(), refused.size() + c.kept.size()) << c.body;
    }
}

TEST(ParserNodes, AcceptNodeRefusalTriesNextAlternative)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:{<id>|<word>} "), QStringLiteral("<id>:(@)"),
                        QStringLiteral("<word>:(@)")});
    parser.NoTerminals()[1]->SetOnAcceptNode(
        [](TNoTerminalNode* node) { return node->InputToken() != QStringLiteral("end"); });
    EXPECT_EQ(parse(parser, QStringLiteral("begin")).Result, srCorrect);
    EXPECT_EQ(childNames(parser.Node()), QStringList{QStringLiteral("id")});
    EXPECT_EQ(parse(parser, QStringLiteral("end")).Result, srCorrect);
    EXPECT_EQ(childNames(parser.Node()), QStringList{QStringLiteral("word")});
}

TEST(ParserNodes, TreePositionsAndTokens)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:(<w>[ ])"), QStringLiteral("<w>:(@)[<n>]"), QStringLiteral("<n>:(#)")});
    ASSERT_EQ(parse(parser, QStringLiteral("ab cd12 ef")).Result, srCorrect);
    TNoTerminalNode* root = parser.Node();
    EXPECT_EQ(root->InputInitialPos(), 1);
    EXPECT_EQ(root->InputFinalPos(), 12);
    ASSERT_EQ(root->Nodes().Count(), 3);
    TNoTerminalNode* w2 = root->Items(1);
    EXPECT_EQ(w2->InputToken(), QStringLiteral("cd12"));
    EXPECT_EQ(w2->InputInitialPos(), 4);
    EXPECT_EQ(w2->InputFinalPos(), 7);
    EXPECT_EQ(w2->ParentNode(), root);
    EXPECT_EQ(w2->OwnerNodes(), &root->Nodes());
    EXPECT_EQ(root->ParentNode(), nullptr);
    EXPECT_EQ(w2->GetInputChar(0), QLatin1Char('c'));
    EXPECT_EQ(w2->GetInputChar(3), QLatin1Char('2'));
    TNoTerminalNode* n = w2->Items(0);
    EXPECT_EQ(n->InputToken(), QStringLiteral("12"));
    EXPECT_EQ(n->InitialPos(), 3);  // relative to the parent
    EXPECT_EQ(n->FinalPos(), 4);
    EXPECT_EQ(root->InitialPos(), 1);
    n->SetInitialPos(2);
    EXPECT_EQ(n->InputInitialPos(), 5);
    n->SetTokenLenght(3);
    EXPECT_EQ(n->InputFinalPos(), 7);

    EXPECT_EQ(root->Nodes().IndexOf(1), 0);
    EXPECT_EQ(root->Nodes().IndexOf(2), -1);
    EXPECT_EQ(w2->Nodes().FindByNoTerminalName(QStringLiteral("N")), n);
    EXPECT_EQ(root->Nodes().FindByNoTerminalName(QStringLiteral("n")), nullptr);
    EXPECT_EQ(root->Nodes().FindByNoTerminalName(QStringLiteral("none")), nullptr);

    EXPECT_EQ(parser.FindNodeByPosition(5), n);
    EXPECT_EQ(parser.FindNodeByPosition(4), w2);
    EXPECT_EQ(parser.FindNodeByPosition(3), root);
    try {
        parser.FindNodeByPosition(13);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tentativa de acessar uma posição inexistente no fonte"));
    }
}

TEST(ParserNodes, NodesBuiltByHand)
{
    TNoTerminalNodes list;
    TNoTerminalNode* node = list.Add(4);
    EXPECT_EQ(node->NoTerminalIndex(), 4);
    EXPECT_EQ(node->InputInitialPos(), -1);
    EXPECT_EQ(node->InputFinalPos(), -1);
    EXPECT_EQ(node->atSyntaxParser(), nullptr);
    EXPECT_EQ(node->NoTerminal(), nullptr);
    node->Nodes().Add(1)->Nodes().Add(2);
    EXPECT_EQ(node->Items(0)->ParentNode(), node);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
}

// Child lists of every length, parsed again and again by one parser (its
// nodes and their lists are reused, and lists that grow hand their room to
// others), keep their children in order with their rule, owner and text.
TEST(ParserNodes, ChildListsOfEveryLengthAcrossReparses)
{
    TatSyntaxParser parser;
    // A word either ends in digits or is followed by "!"; the first
    // alternative of <x> builds children before it fails on "!".
    setGrammar(parser, {QStringLiteral("<r>:(<x>[ ])"), QStringLiteral("<x>:{<w><n>|<w>!}"),
                        QStringLiteral("<w>:(@)"), QStringLiteral("<n>:(#)")});
    for (int count : {1, 2, 3, 4, 5, 16, 17, 33, 100, 7, 2, 40, 1, 64, 65, 128, 129, 300, 3, 257, 1}) {
        QStringList words;
        for (int i = 0; i < count; ++i)
            words << (i % 3 == 2 ? QStringLiteral("w!") : QStringLiteral("w%1").arg(i));
        ASSERT_EQ(parse(parser, words.join(QLatin1Char(' '))).Result, srCorrect) << count;
        TNoTerminalNode* root = parser.Node();
        ASSERT_EQ(root->Nodes().Count(), count);
        EXPECT_EQ(root->NoTerminalIndex(), 0);
        for (int i = 0; i < count; ++i) {
            TNoTerminalNode* x = root->Items(i);
            EXPECT_EQ(x->InputToken(), words[i]) << count << ' ' << i;
            EXPECT_EQ(x->NoTerminalIndex(), 1);
            EXPECT_EQ(x->ParentNode(), root);
            EXPECT_EQ(x->atSyntaxParser(), &parser);
            ASSERT_EQ(x->Nodes().Count(), i % 3 == 2 ? 1 : 2);
            EXPECT_EQ(x->Items(0)->NoTerminalIndex(), 2);
            EXPECT_EQ(x->Items(0)->ParentNode(), x);
            EXPECT_EQ(x->Items(0)->Include(), nullptr);
        }
        EXPECT_THROW(root->Items(count), std::out_of_range);
    }
}

// A tree of many pool chunks (more nodes than 16 bits count): every node
// knows its parent and its owner list, also after parses of other sizes
// reused the pool.
TEST(ParserNodes, EveryNodeKnowsItsParentInALargeTree)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:(<x>[ ])"), QStringLiteral("<x>:{<w><n>|<w>!}"),
                        QStringLiteral("<w>:(@)"), QStringLiteral("<n>:(#)")});
    for (int count : {30000, 10, 45000}) {
        QStringList words;
        for (int i = 0; i < count; ++i)
            words << (i % 3 == 2 ? QStringLiteral("w!") : QStringLiteral("w%1").arg(i % 10));
        ASSERT_EQ(parse(parser, words.join(QLatin1Char(' '))).Result, srCorrect) << count;
        TNoTerminalNode* root = parser.Node();
        ASSERT_EQ(root->Nodes().Count(), count);
        EXPECT_EQ(root->ParentNode(), nullptr);
        EXPECT_EQ(root->OwnerNodes(), nullptr);
        size_t nodes = 1;
        int wrong = 0;
        std::vector<TNoTerminalNode*> pending{root};
        while (!pending.empty()) {
            TNoTerminalNode* node = pending.back();
            pending.pop_back();
            for (int i = 0; i < node->Nodes().Count(); ++i) {
                TNoTerminalNode* child = node->Items(i);
                wrong += child->ParentNode() != node || child->OwnerNodes() != &node->Nodes()
                         || child->atSyntaxParser() != &parser;
                pending.push_back(child);
                ++nodes;
            }
        }
        EXPECT_EQ(wrong, 0) << count;
        EXPECT_EQ(nodes, 1 + size_t(count) + size_t(count) / 3 * 2 * 2 + size_t(count % 3) * 2 + size_t(count / 3))
            << count;
        // The positions the parents give are those of the text.
        const TNoTerminalNode* last = root->Items(count - 1)->Items(0);
        EXPECT_EQ(last->InitialPos(), 1);
        EXPECT_EQ(last->ParentNode()->InitialPos(), parser.Input().lastIndexOf(QLatin1Char(' '), -4) + 2);
    }
}

// The nodes of a parser made after another went (it takes over the memory
// that one gave back) name the new parser and its rules.
TEST(ParserNodes, NodesKnowTheirParserAfterAnotherWent)
{
    const QStringList grammar = {QStringLiteral("<r>:(<x>[ ])"), QStringLiteral("<x>:{<w><n>|<w>!}"),
                                 QStringLiteral("<w>:(@)"), QStringLiteral("<n>:(#)")};
    const QString words = QStringLiteral("a1 b2 c3 d4 e5 f6 g7 h8 i9 j0 ").repeated(40);
    for (int round = 0; round < 3; ++round) {
        {
            TatSyntaxParser gone;
            setGrammar(gone, grammar);
            ASSERT_EQ(parse(gone, words).Result, srCorrect);
        }
        TatSyntaxParser parser;
        setGrammar(parser, grammar);
        ASSERT_EQ(parse(parser, words).Result, srCorrect);
        const TNoTerminalNode* root = parser.Node();
        EXPECT_EQ(root->atSyntaxParser(), &parser);
        ASSERT_EQ(root->Nodes().Count(), 400);
        for (int i = 0; i < root->Nodes().Count(); ++i) {
            const TNoTerminalNode* x = root->Items(i);
            EXPECT_EQ(x->atSyntaxParser(), &parser);
            EXPECT_EQ(x->NoTerminal(), parser.NoTerminals().Items(1));
            ASSERT_EQ(x->Nodes().Count(), 2);
            EXPECT_EQ(x->Items(1)->atSyntaxParser(), &parser);
            EXPECT_EQ(x->Items(1)->NoTerminal()->IdS(), QStringLiteral("n"));
        }
    }
}

// Rule indexes fit a node's 16 bits: a larger grammar is refused.
TEST(ParserNodes, GrammarRuleLimit)
{
    TNoTerminals rules;
    for (int i = 0; i < TNoTerminals::kMaxRules; ++i)
        rules.Add(QStringLiteral("r"), QString());
    EXPECT_THROW(rules.Add(QStringLiteral("r"), QString()), EParserError);
    EXPECT_EQ(rules.Count(), TNoTerminals::kMaxRules);
}

// A list built by hand has no owner; its nodes own their child lists, of
// any length, and keep any rule index.
TEST(ParserNodes, LongListsBuiltByHand)
{
    TNoTerminalNodes list;
    EXPECT_EQ(list.Node(), nullptr);
    TNoTerminalNode* node = list.Add(-1);
    const std::vector<int> rules = {0, 1, -1, 7, 300, 32767, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    for (int rule : rules)
        node->Nodes().Add(rule);
    EXPECT_EQ(node->NoTerminalIndex(), -1);
    EXPECT_EQ(node->ParentNode(), nullptr);
    EXPECT_EQ(node->Nodes().Node(), node);
    ASSERT_EQ(node->Nodes().Count(), int(rules.size()));
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(node->Items(int(i))->NoTerminalIndex(), rules[i]);
        EXPECT_EQ(node->Items(int(i))->ParentNode(), node);
    }
    node->Nodes().Delete(2);
    EXPECT_EQ(node->Items(2)->NoTerminalIndex(), 7);
    EXPECT_EQ(node->Nodes().Count(), int(rules.size()) - 1);
    node->Items(0)->SetNoTerminalIndex(12);
    EXPECT_EQ(node->Nodes().IndexOf(12), 0);
    node->Nodes().Clear();
    EXPECT_EQ(node->Nodes().Count(), 0);
    node->Nodes().Add(5);
    EXPECT_EQ(node->Items(0)->NoTerminalIndex(), 5);
    // The list's own array, once it has one, leaves it without an owner.
    for (int i = 0; i < 20; ++i)
        list.Add(i);
    EXPECT_EQ(list.Node(), nullptr);
    EXPECT_EQ(list.Items(20)->ParentNode(), nullptr);
    EXPECT_EQ(list.Items(20)->OwnerNodes(), &list);
    EXPECT_EQ(list.Items(20)->NoTerminalIndex(), 19);
    // Lists longer than their count kept in place, shortened and grown again.
    TNoTerminalNode* parent = list.Items(3);
    for (int i = 0; i < 300; ++i)
        parent->Nodes().Add(i)->Nodes().Add(-i);
    ASSERT_EQ(parent->Nodes().Count(), 300);
    for (int i : {299, 150, 64, 0})
        parent->Nodes().Delete(i);
    ASSERT_EQ(parent->Nodes().Count(), 296);
    std::vector<int> kept;
    for (int i = 0; i < 300; ++i)
        if (i != 299 && i != 150 && i != 64 && i != 0)
            kept.push_back(i);
    for (int i = 0; i < 296; ++i) {
        TNoTerminalNode* child = parent->Items(i);
        ASSERT_EQ(child->NoTerminalIndex(), kept[size_t(i)]) << i;
        EXPECT_EQ(child->ParentNode(), parent);
        EXPECT_EQ(child->Items(0)->ParentNode(), child);
        EXPECT_EQ(child->Items(0)->NoTerminalIndex(), -kept[size_t(i)]);
    }
    EXPECT_THROW(parent->Items(296), std::out_of_range);
    while (parent->Nodes().Count() > 60)
        parent->Nodes().Delete(parent->Nodes().Count() - 1);
    parent->Nodes().Add(1000);
    EXPECT_EQ(parent->Nodes().Count(), 61);
    EXPECT_EQ(parent->Items(60)->NoTerminalIndex(), 1000);
    EXPECT_EQ(parent->Items(59)->NoTerminalIndex(), kept[59]);
    parent->Nodes().Clear();
    parent->Nodes().Add(7);
    EXPECT_EQ(parent->Nodes().Count(), 1);
    EXPECT_EQ(parent->Items(0)->ParentNode(), parent);
}

// -------------------------------------------------------------- comments

TEST(ParserComments, CommentsAreSkippedAfterEveryCharacter)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:<id> := <id> "), QStringLiteral("<id>:(@)")});
    std::vector<std::pair<int, int>> remarks;
    parser.SetOnExtractRemark([&](TatSyntaxParser* p, int from, int to) {
        EXPECT_EQ(p, &parser);
        EXPECT_TRUE(p->ProcessingRemarks());
        remarks.emplace_back(from, to);
    });
    // inside a word, between tokens, two in a row
    ASSERT_EQ(parse(parser, QStringLiteral("ab{x}c :={1}{2} d")).Result, srCorrect);
    EXPECT_EQ(parser.Node()->Items(0)->InputToken(), QStringLiteral("ab{x}c"));
    EXPECT_EQ(parser.Node()->Items(0)->StrToken(), QStringLiteral("ab"));
    EXPECT_FALSE(parser.ProcessingRemarks());
    ASSERT_FALSE(remarks.empty());
    EXPECT_EQ(remarks.front(), std::make_pair(3, 5));

    // an unclosed comment swallows the rest of the input without an error
    EXPECT_EQ(parse(parser, QStringLiteral("a := b {never closed")).Result, srCorrect);

    // without a remark handler only one comment is skipped at a time
    parser.SetOnExtractRemark(nullptr);
    EXPECT_EQ(parse(parser, QStringLiteral("a :={1} b")).Result, srCorrect);
    EXPECT_NE(parse(parser, QStringLiteral("a :={1}{2} b")).Result, srCorrect);
}

TEST(ParserComments, PriorDelimitersAndClosingStrings)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:(%)")});
    parser.Comments().Clear();
    parser.Comments().Add(QStringLiteral("rem "), QStringLiteral("\r"))->SetPriorDelims(QStringLiteral(" :\r\n"));
    parser.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
    std::vector<std::pair<int, int>> remarks;
    parser.SetOnExtractRemark([&](TatSyntaxParser*, int from, int to) { remarks.emplace_back(from, to); });
    // 1: at the start; "xREM" is text; after ':' it is a comment again
    parse(parser, QStringLiteral("REM a\r\nxREM b:rem c\r\n(* (* *) d"));
    const std::vector<std::pair<int, int>> expected = {{1, 6}, {15, 20}, {22, 29}};
    EXPECT_EQ(remarks, expected);
    // an opener's first character alone, an opener in another case, an
    // opener's first character last in the input
    remarks.clear();
    parse(parser, QStringLiteral("(a) re (*c*) Rem x\r\n("));
    const std::vector<std::pair<int, int>> second = {{8, 12}, {14, 19}};
    EXPECT_EQ(remarks, second);

    // StrToken cuts at the first opener that counts, respecting prior delimiters
    setGrammar(parser, {QStringLiteral("<r>:<t>"), QStringLiteral("<t>:(%)")});
    parser.SetOnExtractRemark(nullptr);
    parse(parser, QStringLiteral("aREM b rem c"));
    EXPECT_EQ(parser.Node()->Items(0)->StrToken(), QStringLiteral("aREM b "));
}

TEST(ParserComments, RemarkHandlerMovesInputAndRefusedRemarksAreReported)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:{abc|abd} ")});
    // "{skip}" makes the handler jump over the next three characters
    parser.SetOnExtractRemark([&](TatSyntaxParser* p, int from, int to) {
        if (p->Input().mid(from - 1, to - from + 1) == QStringLiteral("{skip}"))
            p->SetCurrentInputPos(p->CurrentInputPos() + 3);
    });
    std::vector<int> refused;
    parser.SetOnRefuseRemarks([&](TInclude* include, int pos) {
        EXPECT_EQ(include, nullptr);
        refused.push_back(pos);
    });
    EXPECT_EQ(parse(parser, QStringLiteral("ab{skip}xxxd")).Result, srCorrect);
    // the first alternative read the remark and was refused from position 1
    EXPECT_EQ(refused, std::vector<int>{1});

    // ContinueOnRemarks skips everything up to the remark that clears it
    TatSyntaxParser cond;
    setGrammar(cond, {QStringLiteral("<r>:a b ")});
    cond.SetOnExtractRemark([&](TatSyntaxParser* p, int from, int to) {
        const QString text = p->Input().mid(from - 1, to - from + 1);
        if (text == QStringLiteral("{off}"))
            p->SetContinueOnRemarks(true);
        else if (text == QStringLiteral("{on}"))
            p->SetContinueOnRemarks(false);
    });
    EXPECT_EQ(parse(cond, QStringLiteral("a {off} x y z {on} b")).Result, srCorrect);
    EXPECT_FALSE(cond.ContinueOnRemarks());
}

TEST(ParserComments, RemarkOnlySettersRefuseOutsideRemarks)
{
    TatSyntaxParser parser;
    const std::pair<std::function<void()>, const char*> calls[] = {
        {[&] { parser.SetCurrentInputPos(1); }, "SetCurrentInputPos should only be called when processing input remarks"},
        {[&] { parser.SetCurrentMaxInputPos(1); },
         "SetCurrentMaxInputPos should only be called when processing input remarks"},
        {[&] { parser.SetContinueOnRemarks(true); },
         "SetContinueOnRemarks should only be called when processing input remarks"},
    };
    for (const auto& [call, message] : calls) {
        try {
            call();
            ADD_FAILURE() << message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(message));
        }
    }
    EXPECT_THROW(parser.SetInput(QStringLiteral("x")), Exception);
    EXPECT_THROW(parser.IncludeInput(QStringLiteral("x")), Exception);
}

TEST(ParserComments, HandlerExceptionsPassThroughAndResetState)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:a<s> "), QStringLiteral("<s>:b")});
    parser.SetOnExtractRemark([](TatSyntaxParser*, int, int) { throw EConvertError(QStringLiteral("remark")); });
    parser.SetStrings({QStringLiteral("a{x}b")});
    EXPECT_THROW(parser.CheckLanguage(), EConvertError);
    EXPECT_FALSE(parser.Parsing());
    EXPECT_FALSE(parser.ProcessingRemarks());

    parser.SetOnExtractRemark(nullptr);
    parser.NoTerminals()[1]->SetOnAcceptNode([](TNoTerminalNode*) -> bool { throw EAbort(); });
    EXPECT_THROW(parser.CheckLanguage(), EAbort);
    EXPECT_FALSE(parser.Parsing());

    // a check cannot start another one: Clear refuses while parsing
    parser.NoTerminals()[1]->SetOnAcceptNode([&](TNoTerminalNode*) {
        parser.Clear();
        return true;
    });
    try {
        parser.CheckLanguage();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot clear parser when parsing"));
    }
    EXPECT_FALSE(parser.Parsing());
}

// -------------------------------------------------------------- includes

TEST(ParserIncludes, RemarkHandlerIncludesBuffers)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:a<x> c<x> "), QStringLiteral("<x>:b")});
    int requests = 0;
    QObject info;
    parser.SetOnIncludeInput([&](TatSyntaxParser*, const QString& name, QString& buffer, QObject*& infoObject) {
        ++requests;
        EXPECT_EQ(name, QStringLiteral("INC"));
        buffer = QStringLiteral("b ");
        infoObject = &info;
    });
    parser.SetOnExtractRemark([](TatSyntaxParser* p, int from, int to) {
        if (p->Input().mid(from - 1, to - from + 1) == QStringLiteral("{$I inc}"))
            p->IncludeInput(QStringLiteral("INC"));
    });
    ASSERT_EQ(parse(parser, QStringLiteral("a{$I inc}c{$I inc}")).Result, srCorrect);
    EXPECT_EQ(requests, 1);  // the second time the include is found by name
    ASSERT_EQ(parser.Includes().Count(), 1);
    TInclude* include = parser.Includes().Items(0);
    EXPECT_EQ(include->InfoObject, &info);
    EXPECT_EQ(parser.Includes().FindByName(QStringLiteral("Inc")), include);
    ASSERT_EQ(parser.Node()->Nodes().Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TNoTerminalNode* x = parser.Node()->Items(i);
        EXPECT_EQ(x->Include(), include);
        EXPECT_EQ(x->InputInitialPos(), 1);
        EXPECT_EQ(x->InputToken(), QStringLiteral("b"));
    }
    EXPECT_EQ(parser.CurrentInclude(), nullptr);
    EXPECT_EQ(parser.SavedInputs().Count(), 0);
    EXPECT_EQ(parser.Input(), QStringLiteral("a{$I inc}c{$I inc}\r\n"));
}

// ------------------------------------------------------------ target pos

TEST(ParserTarget, TextCutAtTargetIsAcceptedUpToIt)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:(<stmt>)"), QStringLiteral("<stmt>:<id> \"=\" <id>;"),
                        QStringLiteral("<id>:(@)")});
    parser.SetStrings({QStringLiteral("a=b;cd=ef;g=h;")});
    parser.SetTargetPos(8);  // inside "ef"
    int created = 0;
    parser.SetOnNewNode([&](TNoTerminalNode*) { ++created; });
    TParsingResults r = parser.CheckLanguage();
    EXPECT_EQ(r.Result, srCorrect);
    EXPECT_EQ(created, 6);  // no step is tried past the target
    TNoTerminalNode* root = parser.Node();
    ASSERT_EQ(root->Nodes().Count(), 2);  // the repetition stopped at the target
    TNoTerminalNode* second = root->Items(1);
    ASSERT_EQ(second->Nodes().Count(), 2);
    EXPECT_EQ(second->Items(1)->InputToken(), QStringLiteral("e"));

    // without a target the same cut text is incomplete and keeps no partial node
    parser.SetTargetPos(0);
    parser.SetOnNewNode(nullptr);
    parser.SetStrings({QStringLiteral("a=b;cd=")});
    r = parser.CheckLanguage();
    EXPECT_EQ(r.Result, srOverFlow);
    EXPECT_EQ(parser.Node()->Nodes().Count(), 1);
    EXPECT_EQ(r.MaxInputPos, 10);  // where <id> met the end of the input
}

// ------------------------------------------------------------------ scans

TEST(ParserScan, HandlersRunInTreeOrder)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:<a> <b> "), QStringLiteral("<a>:x<c>"),
                        QStringLiteral("<b>R:y<c>-<c>"), QStringLiteral("<c>:(#)")});
    ASSERT_EQ(parse(parser, QStringLiteral("x1 y2-3")).Result, srCorrect);

    QStringList log;
    for (int i = 0; i < parser.NoTerminals().Count(); ++i) {
        TNoTerminal* rule = parser.NoTerminals()[i];
        rule->AssignNodeScanningEvents(
            [&log, &parser](TNoTerminalNode* n) {
                log << QStringLiteral("+%1@%2").arg(n->InputToken()).arg(parser.ScanningInputPos());
            },
            [&log, &parser](TNoTerminalNode* n) {
                log << QStringLiteral("-%1@%2").arg(n->InputToken()).arg(parser.ScanningInputPos());
            });
    }
    EXPECT_TRUE(parser.ScanSyntaxTree());
    EXPECT_EQ(log.join(QLatin1Char(' ')),
              QStringLiteral("+x1 y2-3\r\n@1 +x1@1 +1@2 -1@2 -x1@2 +y2-3@4 +3@7 -3@7 +2@5 -2@5 -y2-3@7 "
                             "-x1 y2-3\r\n@9"));

    // a before-handler that sets DisableBranching keeps the scan out of the children
    log.clear();
    parser.NoTerminals()[1]->SetOnBeforeNodeScan([&](TNoTerminalNode*) {
        log << QStringLiteral("a");
        parser.SetDisableBranching(true);
    });
    parser.NoTerminals()[1]->SetOnAfterNodeScan(nullptr);
    parser.NoTerminals()[0]->AssignNodeScanningEvents(nullptr, nullptr);
    parser.NoTerminals()[2]->AssignNodeScanningEvents(nullptr, nullptr);
    parser.ScanNode(parser.Node());
    EXPECT_EQ(log.join(QLatin1Char(' ')), QStringLiteral("a +3@7 -3@7 +2@5 -2@5"));
}

// A releasing scan gives up the subtrees of a marked rule's scanned nodes,
// the first first, when memory is wanted (a block asked of the empty pool),
// until a block is free: the handlers saw each subtree whole, later
// siblings still see the node with its rule and text, and a released node
// keeps no children. The blocks go to what takes memory next; a second
// parse builds the same tree. While nothing wants memory, the tree stays
// whole.
TEST(ParserScan, AReleasingScanGivesUpScannedSubtreesWhenMemoryIsWanted)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:(<s> )"), QStringLiteral("<s>:<e>;"),
                        QStringLiteral("<e>:<t>[(+<t>)]"), QStringLiteral("<t>:(#)")});
    TNoTerminals& rules = parser.NoTerminals();
    rules[1]->SetReleaseAfterScan(true);
    // Enough statements to fill many blocks of the node pool.
    QStringList statements;
    for (int i = 0; i < 3000; ++i)
        statements << QStringLiteral("%1+%2+3;").arg(i).arg(i % 7);
    const QString input = statements.join(QLatin1Char(' '));

    // What the scan makes: a record per statement, in blocks of the pool.
    struct Record {
        char bytes[128];
    };
    std::unique_ptr<TBlockStore<Record>> made;
    std::set<uintptr_t> madeIn;   // the blocks the records took
    QStringList log;
    int sum = 0;
    int index = 0;   // of the statement scanned
    uintptr_t low = UINTPTR_MAX, high = 0;   // where the nodes lie
    rules[3]->SetOnAfterNodeScan([&](TNoTerminalNode* n) {
        sum += n->InputToken().toInt();
        low = std::min(low, reinterpret_cast<uintptr_t>(n));
        high = std::max(high, reinterpret_cast<uintptr_t>(n));
    });
    rules[1]->SetOnAfterNodeScan([&](TNoTerminalNode* n) {
        // the statement's own subtree is whole while it is scanned
        log << QStringLiteral("%1:%2").arg(n->InputToken()).arg(n->Items(0)->Nodes().Count());
        if (index > 0) {   // the statement before it is still there, with its rule and text
            const TNoTerminalNode* previous = n->ParentNode()->Items(index - 1);
            log << QStringLiteral("<%1 %2>").arg(previous->NoTerminal()->IdS(), previous->InputToken());
        }
        ++index;
        if (made)
            madeIn.insert(reinterpret_cast<uintptr_t>(made->Add()) & ~uintptr_t(block_store_detail::kPoolBlock - 1));
    });
    // The first statements are left in their place, with their text,
    // without children, the others whole: how many are released (-1 when
    // the tree is otherwise).
    auto childless = [&] {
        const TNoTerminalNode* root = parser.Node();
        int released = 0;
        for (int i = 0; i < root->Nodes().Count(); ++i) {
            const TNoTerminalNode* n = root->Items(i);
            if (n->NoTerminalIndex() != 1 || n->InputToken() != statements[i])
                return -1;
            if (n->Nodes().Count() == 0 && released == i)
                ++released;
            else if (n->Nodes().Count() != 1)
                return -1;
        }
        return released;
    };

    auto scan = [&](bool release, bool wanting) {
        log.clear();
        sum = 0;
        index = 0;
        parser.SetStrings(QStringList{input});
        EXPECT_EQ(parser.CheckLanguage().Result, srCorrect);
        // The pool empty, the records take new memory.
        if (wanting) {
            block_store_detail::trimPool();
            made = std::make_unique<TBlockStore<Record>>();
        }
        parser.ScanSyntaxTree(release);
        return log;
    };
    const QStringList kept = scan(false, true);
    made.reset();
    ASSERT_EQ(kept.size(), 2 * 3000 - 1);   // a line per statement, one per statement before it
    EXPECT_EQ(kept.first(), QStringLiteral("0+0+3;:3"));
    EXPECT_EQ(kept[2], QStringLiteral("<s 0+0+3;>"));
    EXPECT_EQ(childless(), 0);
    const int expectedSum = sum;

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(scan(true, true), kept);
        EXPECT_EQ(sum, expectedSum);
        const int released = childless();
        EXPECT_GT(released, 500);
        EXPECT_LT(released, 3000);
        // The next block a store of the process takes is one the tree gave
        // back: the last the records took, or one where the nodes were.
        made.reset();
        TBlockStore<Record> store;
        const auto at = reinterpret_cast<uintptr_t>(store.Add());
        EXPECT_TRUE(madeIn.count(at) || (at >= low - 65536 && at <= high)) << std::hex << at << " " << low << " " << high;
        madeIn.clear();
    }
    // Nothing wants memory: the tree stays whole.
    EXPECT_EQ(scan(true, false), kept);
    EXPECT_EQ(childless(), 0);
    // A scan that keeps the tree after releasing ones sees it whole again.
    EXPECT_EQ(scan(false, false), kept);
    EXPECT_EQ(childless(), 0);
}

// A parser made where another owner of pool blocks was (code insight makes
// and drops one per request) takes that owner's blocks back as new ones:
// its nodes are its own, whatever the blocks held before.
TEST(ParserScan, AParserMadeWhereAStoreWasParsesOnItsOwnNodes)
{
    QStringList statements;
    for (int i = 0; i < 3000; ++i)
        statements << QStringLiteral("%1+%2;").arg(i).arg(i % 7);
    const QString input = statements.join(QLatin1Char(' '));
    struct Record {
        char bytes[128];
    };
    using Store = TBlockStore<Record>;
    constexpr size_t kPlace = std::max(sizeof(Store), sizeof(TatSyntaxParser));
    alignas(Store) alignas(TatSyntaxParser) unsigned char place[kPlace];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // a store at the place writes its blocks full and gives them back
        auto* store = new (place) Store;
        for (int i = 0; i < 2000; ++i)
            std::memset(static_cast<void*>(store->Add()), round ? 0xFF : 0, sizeof(Record));
        store->Release();
        store->~Store();
        auto* parser = new (place) TatSyntaxParser;
        setGrammar(*parser, {QStringLiteral("<r>:(<s> )"), QStringLiteral("<s>:<e>;"),
                             QStringLiteral("<e>:<t>[(+<t>)]"), QStringLiteral("<t>:(#)")});
        parser->SetStrings(QStringList{input});
        EXPECT_EQ(parser->CheckLanguage().Result, srCorrect);
        EXPECT_EQ(parser->Node()->Nodes().Count(), 3000);
        parser->~TatSyntaxParser();
    }
}

// Parsers made and dropped one after another, and one beside them that
// lives on (code insight makes one per request beside the script's own):
// the node blocks a dropped parser gave back, its nodes destroyed, are new
// blocks to the next parser wherever it is made, and the one that lives on
// takes back its own as it left them. Nodes with many children (their
// lists on the heap) in every tree.
TEST(ParserScan, ParsersMadeAndDroppedTakeEachOthersFreedBlocksAsNew)
{
    auto inputOf = [](int statements, int terms) {
        QStringList list;
        for (int i = 0; i < statements; ++i) {
            QStringList sum;
            for (int t = 0; t < terms; ++t)
                sum << QString::number((i + t) % 10);
            list << sum.join(u'+') + u';';
        }
        return list.join(u' ');
    };
    const QStringList grammar = {QStringLiteral("<r>:(<s> )"), QStringLiteral("<s>:<e>;"),
                                 QStringLiteral("<e>:<t>[(+<t>)]"), QStringLiteral("<t>:(#)")};
    auto parse = [&](TatSyntaxParser& parser, int statements, int terms) {
        parser.SetStrings(QStringList{inputOf(statements, terms)});
        EXPECT_EQ(parser.CheckLanguage().Result, srCorrect);
        const TNoTerminalNode* root = parser.Node();
        ASSERT_EQ(root->Nodes().Count(), statements);
        for (int i = 0; i < statements; i += 97) {
            const TNoTerminalNode* e = root->Items(i)->Items(0);
            ASSERT_EQ(e->Nodes().Count(), terms) << "statement " << i;
            EXPECT_EQ(e->Items(terms - 1)->InputToken(), QString::number((i + terms - 1) % 10));
        }
    };
    TatSyntaxParser lasting;
    setGrammar(lasting, grammar);
    parse(lasting, 1500, 3);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        {
            auto dropped = std::make_unique<TatSyntaxParser>();
            setGrammar(*dropped, grammar);
            parse(*dropped, 2000 + 500 * round, 40);
            if (round % 2)
                parse(*dropped, 300, 25);   // the blocks of the larger tree given back while it lives
        }
        parse(lasting, 1500 + 700 * round, 3 + round * 7);
        auto next = std::make_unique<TatSyntaxParser>();
        setGrammar(*next, grammar);
        parse(*next, 2500, 30);
    }
}

// ------------------------------------------------------------ tree edits

TEST(ParserEdits, RebuildFromNodesAppliesNodeTexts)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:(<w>[ ])"), QStringLiteral("<w>:(@)[<n>]"), QStringLiteral("<n>:(#)")});
    ASSERT_EQ(parse(parser, QStringLiteral("ab cd12 ef")).Result, srCorrect);
    parser.NoTerminals()[1]->SetOnNodeStringChange([](TNoTerminalNode* n) {
        // the children were rebuilt first
        return n->InputToken().toUpper() + QLatin1Char('!');
    });
    parser.NoTerminals()[2]->SetOnNodeStringChange([](TNoTerminalNode*) { return QStringLiteral("7"); });
    EXPECT_EQ(parser.RebuildFromNodes(), QStringLiteral("AB! CD7! EF!\r\n"));
    TNoTerminalNode* root = parser.Node();
    EXPECT_EQ(root->InputFinalPos(), 14);
    ASSERT_EQ(root->Nodes().Count(), 3);
    EXPECT_EQ(root->Items(0)->InputToken(), QStringLiteral("AB!"));
    EXPECT_EQ(root->Items(1)->InputToken(), QStringLiteral("CD7!"));
    EXPECT_EQ(root->Items(1)->Nodes().Count(), 0);  // changed nodes drop their children
    EXPECT_EQ(root->Items(2)->InputToken(), QStringLiteral("EF!"));

    // one node changed directly shifts the nodes after it
    root->Items(0)->ChangeNodeString(QStringLiteral("x"));
    EXPECT_EQ(parser.Input(), QStringLiteral("x CD7! EF!\r\n"));
    EXPECT_EQ(root->Items(1)->InputToken(), QStringLiteral("CD7!"));
    EXPECT_EQ(root->Items(2)->InputToken(), QStringLiteral("EF!"));
    EXPECT_EQ(root->InputFinalPos(), 12);
}

TEST(ParserEdits, TestInputStringAndClear)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:(<w>) "), QStringLiteral("<w>:@")});
    ASSERT_EQ(parse(parser, QStringLiteral("Hello")).Result, srCorrect);
    EXPECT_TRUE(parser.TestInputString(2, QStringLiteral("ell"), true));
    EXPECT_FALSE(parser.TestInputString(2, QStringLiteral("ELL"), true));
    EXPECT_TRUE(parser.TestInputString(2, QStringLiteral("ELL"), false));
    EXPECT_FALSE(parser.TestInputString(6, QStringLiteral("\r\nx"), true));  // input ends first

    parser.NoTerminals()[1]->SetOnBeforeNodeScan([](TNoTerminalNode*) {});
    parser.ScanSyntaxTree();
    EXPECT_GT(parser.ScanningInputPos(), 0);
    parser.Clear();
    EXPECT_EQ(parser.ScanningInputPos(), 0);
    EXPECT_EQ(parser.Node()->Nodes().Count(), 0);
}

// A compile drops the joined text once it has scanned the tree; every
// reader of the text or of a node's token gets it joined again, the same.
TEST(ParserEdits, DroppedTextIsJoinedAgainForEachReader)
{
    const QStringList lines = {QStringLiteral("ab cd12"), QStringLiteral("ef")};
    const QString joined = QStringLiteral("ab cd12\r\nef\r\n");
    struct Reader {
        const char* name;
        std::function<void(TatSyntaxParser&)> read;
    };
    const std::vector<Reader> readers = {
        {"Input", [&](TatSyntaxParser& p) { EXPECT_EQ(p.Input(), joined); }},
        {"TestInputString", [](TatSyntaxParser& p) { EXPECT_TRUE(p.TestInputString(4, QStringLiteral("CD12"), false)); }},
        {"InputTokenView", [](TatSyntaxParser& p) { EXPECT_EQ(p.Node()->Items(1)->InputTokenView(), u"cd12"); }},
        {"InputToken", [](TatSyntaxParser& p) { EXPECT_EQ(p.Node()->Items(2)->InputToken(), QStringLiteral("ef")); }},
        {"GetInputChar", [](TatSyntaxParser& p) { EXPECT_EQ(p.Node()->Items(1)->GetInputChar(2), QLatin1Char('1')); }},
        {"RebuildFromNodes", [&](TatSyntaxParser& p) { EXPECT_EQ(p.RebuildFromNodes(), joined); }},
        {"ChangeNodeString",
         [](TatSyntaxParser& p) {
             p.Node()->Items(0)->ChangeNodeString(QStringLiteral("xyz"));
             EXPECT_EQ(p.Input(), QStringLiteral("xyz cd12\r\nef\r\n"));
             EXPECT_EQ(p.Node()->Items(1)->InputToken(), QStringLiteral("cd12"));
             // An edited text is not the lines': it is never dropped.
             p.DropText();
             EXPECT_EQ(p.Input(), QStringLiteral("xyz cd12\r\nef\r\n"));
         }},
        {"CheckLanguage",
         [&](TatSyntaxParser& p) {
             ASSERT_EQ(p.CheckLanguage().Result, srCorrect);
             ASSERT_EQ(p.Node()->Nodes().Count(), 3);
             EXPECT_EQ(p.Node()->Items(2)->InputToken(), QStringLiteral("ef"));
             EXPECT_EQ(p.Input(), joined);
         }},
        {"CheckExpression", [](TatSyntaxParser& p) { EXPECT_EQ(p.CheckExpression().Result, srCorrect); }},
        {"SetStrings",
         [](TatSyntaxParser& p) {
             p.SetStrings({QStringLiteral("gh")});
             EXPECT_EQ(p.Input(), QStringLiteral("gh\r\n"));
         }},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        TatSyntaxParser parser;
        setGrammar(parser, {QStringLiteral("<r>:(<w>[ ]) "), QStringLiteral("<w>:(@)[<n>]"), QStringLiteral("<n>:(#)")});
        parser.SetStrings(lines);
        ASSERT_EQ(parser.CheckLanguage().Result, srCorrect);
        ASSERT_EQ(parser.Node()->Nodes().Count(), 3);
        parser.DropText();
        reader.read(parser);
        // Joined anew, dropped and joined once more: the same text.
        const QString read = parser.Input();
        parser.DropText();
        EXPECT_EQ(parser.Input(), read);
    }
}

TEST(ParserChecks, CheckExpressionKeepsNoTree)
{
    TatSyntaxParser parser;
    setGrammar(parser, {QStringLiteral("<r>:(<w>) "), QStringLiteral("<w>:@")});
    ASSERT_EQ(parse(parser, QStringLiteral("ab")).Result, srCorrect);
    TNoTerminalNode* root = parser.Node();
    parser.SetStrings({QStringLiteral("abc1")});
    const TParsingResults r = parser.CheckExpression();
    EXPECT_EQ(r.Result, srOverFlow);
    EXPECT_EQ(r.MaxInputPos, 4);
    EXPECT_FALSE(parser.Parsing());
    EXPECT_EQ(parser.Node(), root);
    EXPECT_EQ(parser.Node()->Nodes().Count(), 2);
}

// --------------------------------------------------------- row and column

TEST(ParserRowCol, OffsetsToRowAndColumn)
{
    const QStringList lines = {QStringLiteral("abc"), QString(), QStringLiteral("de")};
    // text: a b c CR LF | CR LF | d e CR LF  (11 characters)
    const int cases[][3] = {
        {0, 1, 1}, {2, 1, 3}, {3, 1, 3}, {4, 1, 3},  // CR and LF give the line's last column
        {5, 2, 0}, {6, 2, 0},                       // an empty line gives column 0
        {7, 3, 1}, {10, 3, 2},
        {11, 4, 1}, {500, 4, 1},                    // at or beyond the end: the row after the last
    };
    for (const auto& c : cases) {
        int row = 0;
        int col = 0;
        GetRowColFromStrings(lines, c[0], row, col);
        EXPECT_EQ(row, c[1]) << c[0];
        EXPECT_EQ(col, c[2]) << c[0];
    }
}

TEST(ParserRowCol, StringsFromTextSplitsLikeAStringList)
{
    EXPECT_EQ(StringsFromText(QStringLiteral("a\r\nb\nc\rd\r\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(StringsFromText(QStringLiteral("a\r\n\r\n")), (QStringList{QStringLiteral("a"), QString()}));
    EXPECT_TRUE(StringsFromText(QString()).isEmpty());
}


// The text a caller passes with the lines is the input only when it is the
// lines each followed by CR LF (it is then shared, not copied); any other
// text is ignored and the lines are joined as always.
TEST(ParserInput, JoinedTextIsTheInputOnlyWhenItIsTheLinesJoined)
{
    const QString joined = QStringLiteral("ab\r\n\r\ncd\r\n");
    // The lines as views into the joined text, and as strings of their own.
    const QStringList views = {QString::fromRawData(joined.constData(), 2), QString::fromRawData(joined.constData() + 4, 0),
                               QString::fromRawData(joined.constData() + 6, 2)};
    const QStringList own = {QStringLiteral("ab"), QString(), QStringLiteral("cd")};
    struct Case {
        const char* what;
        QStringList lines;
        QString text;
        bool shared;
    };
    const Case cases[] = {
        {"views into the text", views, joined, true},
        {"lines of their own, the same text", own, joined, true},
        {"another character", own, QStringLiteral("ab\r\n\r\ncx\r\n"), false},
        {"line feeds alone", own, QStringLiteral("ab\n\ncd\n\n\n"), false},
        {"breaks turned round", own, QStringLiteral("ab\n\r\n\rcd\r\n"), false},
        {"no break after the last line", own, QStringLiteral("ab\r\n\r\ncd"), false},
        {"more after the lines", own, joined + QStringLiteral("x\r\n"), false},
        {"a line less", QStringList{own[0], own[1]}, joined, false},
        {"no text", own, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TatSyntaxParser parser;
        parser.SetStrings(c.lines, c.text);
        QString expected;
        for (const QString& line : c.lines)
            expected += line + QStringLiteral("\r\n");
        EXPECT_EQ(parser.Input(), expected);
        EXPECT_EQ(parser.Input().constData() == c.text.constData(), c.shared);
        // Dropped and read again: the same.
        parser.DropText();
        EXPECT_EQ(parser.Input(), expected);
        EXPECT_EQ(parser.Input().constData() == c.text.constData(), c.shared);
        // Lines set again without a text: joined from the lines.
        parser.SetStrings(c.lines);
        EXPECT_EQ(parser.Input(), expected);
        EXPECT_NE(parser.Input().constData(), c.text.constData());
    }
}
