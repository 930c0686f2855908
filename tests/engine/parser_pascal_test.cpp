// The Pascal grammar on the syntax parser: the stored grammar text, whole
// programs, syntax error positions and the reserved-word filter.
#include "engine/compiler/parser.h"
#include "engine/pascal/pascal_grammar.h"
#include "engine/pascal/pascal_rules.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets the parser up the way the Pascal front end does.
class PascalParser : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so rules or switches that one test changes on the
    // parser don't reach the next.
    void SetUp() override
    {
        SetUpPascalParser(parser);
        // The handler gets the first and last position of a remark, counted from 1 and both
        // included. So from 1 to 4 is read as mid(0, 4), four characters.
        parser.SetOnExtractRemark([this](TatSyntaxParser* p, int from, int to) {
            remarks << p->Input().mid(from - 1, to - from + 1);
        });
    }

    // Parses the source and leaves the tree in parser.Node() for find and tokensOf, which
    // therefore show the latest check only. The remarks are emptied first because one test may
    // check many sources on the same parser.
    TParsingResults check(const QString& source)
    {
        remarks.clear();
        parser.SetStrings(StringsFromText(source));
        return parser.CheckLanguage();
    }

    // First node of the rule in a depth-first walk.
    static const TNoTerminalNode* find(const TNoTerminalNode* node, int rule)
    {
        // The node passed in may itself be the answer. It is dereferenced at once, so a null
        // result of an earlier find must be caught before it is passed on.
        if (node->NoTerminalIndex() == rule)
            return node;
        for (int i = 0; i < node->Nodes().Count(); ++i)
            if (const TNoTerminalNode* found = find(node->Nodes().Items(i), rule))
                return found;
        return nullptr;
    }

    // Adds the text of every node of the rule, a parent before its children. The walk goes on
    // below a match, so nested nodes of the same rule are listed too, and a node that matched
    // nothing adds an empty string.
    static void collect(const TNoTerminalNode* node, int rule, QStringList& out)
    {
        if (node->NoTerminalIndex() == rule)
            out << node->StrToken();
        for (int i = 0; i < node->Nodes().Count(); ++i)
            collect(node->Nodes().Items(i), rule, out);
    }

    // Starts at the children of the root, so the root's own text is not in the list even if its
    // rule is asked for.
    QStringList tokensOf(int rule) const
    {
        QStringList out;
        for (int i = 0; i < parser.Node()->Nodes().Count(); ++i)
            collect(parser.Node()->Nodes().Items(i), rule, out);
        return out;
    }

    TatSyntaxParser parser;
    QStringList remarks;
};

} // namespace

TEST_F(PascalParser, GrammarTextIsStoredExactly)
{
    const QString& text = PascalGrammarText();
    EXPECT_EQ(text.size(), 3462);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 73);
    // This must stop the test on failure, since the table below reads rules by number up to 72,
    // the last of 73.
    ASSERT_EQ(parser.NoTerminals().Count(), 73);
    const struct {
        int index;
        const char* name;
        bool reverse;
    } rules[] = {{0, "program", false}, {4, "uses", true},   {5, "imports", true}, {23, "statement", false},
                 {35, "assign", true},  {36, "push_output", false}, {52, "id", false}, {72, "arraydecl", false}};
    for (const auto& r : rules) {
        EXPECT_EQ(parser.NoTerminals()[r.index]->IdS(), QString::fromUtf8(r.name));
        EXPECT_EQ(parser.NoTerminals()[r.index]->ReverseScanning(), r.reverse) << r.name;
    }
    // every rule name resolves
    for (int i = 0; i < parser.NoTerminals().Count(); ++i)
        EXPECT_FALSE(parser.NoTerminals()[i]->Syntax().contains(QStringLiteral("<-1>"))) << i;
    // The stored syntax names other rules by their index: <52> is id, as in the table above. Rule
    // 25 names itself after the dot, which is how a chain of members can be of any length. A
    // change in the order of the rules changes these numbers.
    EXPECT_EQ(parser.NoTerminals()[25]->Syntax(), QStringLiteral("<52><33><34><26>[.<25>]"));
}

TEST_F(PascalParser, ProgramsParse)
{
    // Only the syntax is checked here. The third program uses Done, Count and Obj without
    // declaring them and must still parse.
    const char* programs[] = {
        // recursion, if/else on one line
        "function Fib(n: Integer): Integer;\n"
        "begin\n"
        "  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);\n"
        "end;\n"
        "begin\n"
        "  Writeln(IntToStr(Fib(27)));\n"
        "end.\n",
        // nested blocks, string routines
        "var s: string; i, n: Integer;\n"
        "begin\n"
        "  s := '';\n"
        "  n := 0;\n"
        "  for i := 1 to 200000 do\n"
        "  begin\n"
        "    s := s + Chr(65 + (i mod 26));\n"
        "    if Copy(s, Length(s), 1) = 'Z' then n := n + 1;\n"
        "  end;\n"
        "  Writeln(IntToStr(Length(s)) + ' ' + IntToStr(n) + ' ' + IntToStr(Pos('XYZ', s)));\n"
        "end.\n",
        // header, libraries, constants, every statement form, comments
        "program Demo;\n"
        "uses Classes, SysUtils;\n"
        "imports Extra;\n"
        "const Max = $FF; Name = 'it''s'#13#10#$41;\n"
        "var Items: array[0..10] of Variant;\n"
        "    Total: Double;\n"
        "procedure Swap(var A, B; C: Integer); forward;\n"
        "function Beep(Freq: Integer): Boolean; stdcall; external 'kernel32.dll' name 'Beep';\n"
        "procedure Swap(var A, B; C: Integer);\n"
        "var T: Variant;\n"
        "begin\n"
        "  T := A; A := B; B := T;\n"
        "end;\n"
        "{$FORM TForm1, Form1.dfm}\n"
        "begin\n"
        "  (* block comment *) Total := -1.5e-3 * (2 + 3) / 4 div 1 mod 7; // line comment\n"
        "  for i := 10 downto 1 do Items[i] := [i, i * 2, 'x'];\n"
        "  for i := 0 to 1 step 0.5 do Inc(i);\n"
        "  while not Done and (Count >= 3) do Count := Count - 1;\n"
        "  repeat Inc(i); until (i > 5) or (i shl 2 <> 8);\n"
        "  case i of\n"
        "    1, 2: ShowMessage('low');\n"
        "    3: begin Beep(440); end;\n"
        "  else\n"
        "    ShowMessage('high');\n"
        "  end;\n"
        "  with Form1.Edit1, Other do Text := Caption;\n"
        "  try\n"
        "    Obj := TStringList.Create;\n"
        "    TStringList(Obj).Add('a');\n"
        "    List := Obj as TStringList;\n"
        "  finally\n"
        "    Obj.Free;\n"
        "  end;\n"
        "  try X := 1 except on := 2 end;\n"
        "  Result := Obj.Items[0].Value is TObject;\n"
        "end.\n",
        // a bare statement sequence as main part
        "x := 1;\ny := x + 1;\n",
        // empty source
        "",
    };
    for (const char* program : programs) {
        const TParsingResults r = check(QString::fromUtf8(program));
        // A failure prints up to 20 characters of the input from the farthest position reached,
        // which points at the construct the grammar refused.
        EXPECT_EQ(r.Result, srCorrect) << program << "\nstopped at " << r.MaxInputPos << ": "
                                       << parser.Input().mid(r.MaxInputPos - 1, 20).toStdString();
    }
}

TEST_F(PascalParser, TreeHoldsNodesOfEmptyRules)
{
    ASSERT_EQ(check(QStringLiteral("begin\n  Obj.Items[1] := F(2, 'a''b');\nend.")).Result, srCorrect);
    // Each find starts from the node found before, so this also proves the nesting: the assignment
    // lies in a statement, in a block, in the main part. The asserts between them keep a null from
    // being walked.
    const TNoTerminalNode* main = find(parser.Node(), pascal_rules::Main);
    ASSERT_NE(main, nullptr);
    const TNoTerminalNode* block = find(main, pascal_rules::Block);
    ASSERT_NE(block, nullptr);
    const TNoTerminalNode* statement = find(block, pascal_rules::Statement);
    ASSERT_NE(statement, nullptr);
    const TNoTerminalNode* assign = find(statement, pascal_rules::Assign);
    ASSERT_NE(assign, nullptr);
    // The assignment's text ends before the semicolon, which belongs to the rule around it.
    EXPECT_EQ(assign->InputToken(), QStringLiteral("Obj.Items[1] := F(2, 'a''b')"));
    EXPECT_EQ(tokensOf(pascal_rules::Id),
              (QStringList{QStringLiteral("Obj"), QStringLiteral("Items"), QStringLiteral("F")}));
    // A string's text is kept as written, with its outer quotes and the doubled quote inside.
    EXPECT_EQ(tokensOf(pascal_rules::String), QStringList{QStringLiteral("'a''b'")});
    // an argument list and an indexing node after every identifier, empty or not
    EXPECT_EQ(tokensOf(pascal_rules::ArgList), (QStringList{QString(), QString(), QStringLiteral("(2, 'a''b')")}));
    // The lists run parallel to the identifiers Obj, Items, F: the second entry holds the index of
    // Items, the third argument list belongs to F. Code that pairs them by position relies on the
    // empty entries.
    EXPECT_EQ(tokensOf(pascal_rules::Indexing), (QStringList{QString(), QStringLiteral("[1]"), QString()}));
}

// Asked to (a compile that makes code), the parser keeps a chain whose
// argument list, indexes and code matched nothing with its name alone;
// otherwise, and for a chain with any of them or a member after it, every
// node stays.
TEST_F(PascalParser, CompactTailsKeepAChainOfANameAloneWithItsName)
{
    // Marking the rules is not enough by itself: the parser's own switch, set in the loop below,
    // must be on too. The pass with false shows that marked rules then keep all their nodes.
    for (const int rule : {pascal_rules::DataVal, pascal_rules::DataRef, pascal_rules::Call})
        parser.NoTerminals().Items(rule)->SetCompactEmptyTail(true);
    const QString source = QStringLiteral("begin\n  x := a + F(1) + G() + b.c[2] + d;\n  P;\n  Q(x);\nend.");
    // Gives for each node of the rule the text of its first child, the name, and the number of its
    // children. Items(0) is read unchecked, so the rule must keep at least its name even when
    // compacted.
    auto children = [this](int rule) {
        QStringList out;
        std::function<void(const TNoTerminalNode*)> walk = [&](const TNoTerminalNode* node) {
            if (node->NoTerminalIndex() == rule)
                out << node->Nodes().Items(0)->InputToken() + u':' + QString::number(node->Nodes().Count());
            for (int i = 0; i < node->Nodes().Count(); ++i)
                walk(node->Nodes().Items(i));
        };
        walk(parser.Node());
        return out;
    };
    // Both passes use the same parser, so the second also shows that the switch can be turned off
    // again between parses.
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        parser.SetCompactTails(compact);
        ASSERT_EQ(check(source).Result, srCorrect);
        const QString alone = compact ? QStringLiteral("1") : QStringLiteral("4");
        EXPECT_EQ(children(pascal_rules::DataRef), QStringList{QStringLiteral("x:") + alone});
        // A full node has 4 children: the name, argument list, indexes and code. G() stays at 4
        // because its empty parentheses are matched text. In b.c[2] the member is a fifth child of
        // b, and c, itself a node of this rule, follows b in the walk. The last x is the argument
        // of Q.
        EXPECT_EQ(children(pascal_rules::DataVal),
                  (QStringList{QStringLiteral("a:") + alone, QStringLiteral("F:4"), QStringLiteral("G:4"),
                               QStringLiteral("b:5"), QStringLiteral("c:4"), QStringLiteral("d:") + alone,
                               QStringLiteral("x:") + alone}));
        EXPECT_EQ(children(pascal_rules::Call), (QStringList{QStringLiteral("P:") + alone, QStringLiteral("Q:4")}));
    }
}

TEST_F(PascalParser, CommentsReachTheRemarkHandler)
{
    ASSERT_EQ(check(QStringLiteral("{$FORM TForm1, F.dfm}\nbegin // note\n  x := 1; (* x *)\nend.")).Result,
              srCorrect);
    EXPECT_TRUE(remarks.contains(QStringLiteral("{$FORM TForm1, F.dfm}")));
    // The lines are joined with CR LF in the parser's input, and a line comment runs up to and
    // including the CR. Code that compares such a remark must allow for that last character.
    EXPECT_TRUE(remarks.contains(QStringLiteral("// note\r")));
    EXPECT_TRUE(remarks.contains(QStringLiteral("(* x *)")));
}

TEST_F(PascalParser, SyntaxErrorIsReportedAtTheFarthestPosition)
{
    struct Case {
        const char* source;
        int row;
        int col;
    };
    // Rows and columns count from 1. In the first case the plus stands in column 10 and the
    // semicolon, where an operand is missing, in column 11. The unclosed string is reported at row
    // 4 of a text of three lines, just past its end.
    const Case cases[] = {
        {"begin\n  x := 1 +;\nend.", 2, 11},
        {"begin\n  x := 1;\n  y := (2 * x;\nend.", 3, 14},
        {"procedure P;\nbegin\n  P;\nend;\nbegin\n  P;\n  while x do y := 1 +* 2;\nend.", 7, 22},
        {"begin\n  x := 'unclosed;\nend.", 4, 1},
        {"begin\n  x := 1;\nend. extra", 3, 6},
    };
    for (const Case& c : cases) {
        const TParsingResults r = check(QString::fromUtf8(c.source));
        // Only failure is asked for, not a certain result code; the position is what the cases pin
        // down.
        EXPECT_NE(r.Result, srCorrect) << c.source;
        int row = 0;
        int col = 0;
        // the compile driver reports the character at MaxInputPos (0-based offset - 1)
        GetRowColFromStrings(parser.Strings(), r.MaxInputPos - 1, row, col);
        EXPECT_EQ(row, c.row) << c.source;
        EXPECT_EQ(col, c.col) << c.source;
    }
}

TEST_F(PascalParser, ReservedWordsOnlyAsMemberNames)
{
    struct Case {
        const char* statement;
        bool accepted;
    };
    // The same word is judged by its place: Until is refused at the start of a statement and
    // accepted after a dot, also in the middle of a chain. UNTIL(1) shows that case makes no
    // difference.
    const Case cases[] = {
        {"Obj.Until;", true},
        {"x := Obj.Begin;", true},
        {"Obj.Repeat := 1;", true},
        {"Else := 1;", true},    // not reserved
        {"Until := 1;", false},
        {"x := End;", false},
        {"UNTIL(1);", false},
        {"Obj.Until.Then;", true},
    };
    for (const Case& c : cases) {
        const QString source = QStringLiteral("begin\n  %1\nend.").arg(QString::fromUtf8(c.statement));
        EXPECT_EQ(check(source).Result == srCorrect, c.accepted) << c.statement;
    }
    // "Until := 1": the error is the reserved word itself
    const TParsingResults r = check(QStringLiteral("begin\n  Until := 1;\nend."));
    int row = 0;
    int col = 0;
    GetRowColFromStrings(parser.Strings(), r.MaxInputPos - 1, row, col);
    EXPECT_EQ(row, 2);
    // Until fills columns 3 to 7, so the position reported is column 8, the one right behind the
    // word.
    EXPECT_EQ(col, 8);
}

TEST_F(PascalParser, TargetPositionKeepsTheTreeUpToTheCursor)
{
    // check() can't be used here, as it sets the text and parses in one go. The target position
    // has to be set between the two, and it is worked out from the input that SetStrings builds.
    parser.SetStrings({QStringLiteral("begin"), QStringLiteral("  Form1.Edit1.Te"), QStringLiteral("end.")});
    // the cursor after "Te"
    parser.SetTargetPos(int(parser.Input().indexOf(QStringLiteral("Te"))) + 2);
    const TParsingResults r = parser.CheckLanguage();
    EXPECT_EQ(r.Result, srCorrect);
    // The unfinished last name must be in the tree along with the names before it, so the chain up
    // to the cursor can be read from the nodes.
    EXPECT_EQ(tokensOf(pascal_rules::Id),
              (QStringList{QStringLiteral("Form1"), QStringLiteral("Edit1"), QStringLiteral("Te")}));
}
