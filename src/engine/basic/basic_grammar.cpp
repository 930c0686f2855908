// The Basic grammar text: 81 rules, one per line, in the parser's notation.
// The 0-based line number is the rule index the code generators rely on.
#include "engine/basic/basic_grammar.h"

#include "engine/basic/basic_rules.h"
#include "engine/compiler/parser.h"
#include "engine/frontend/front_end_grammar.h"

#include <iterator>
#include <string>

namespace {

// Holds the Basic grammar as a table of rules and prepares a parser to use it. SetUpBasicParser
// hands the rules to the parser, then hooks the keyword check onto the identifier rule and sets
// the string and comment marks; BasicGrammarText offers the same rules as one text. A rule's
// position is its identity: inserting, removing or moving a row shifts the rows after it, so the
// constants in basic_rules must change along with it. For example, basic_rules::Id has to keep
// naming the row that defines <id>, or the keyword check lands on another rule.
const char16_t* const kRules[] = {
    u"<program>: [({<uses>|<imports>} )] [( {<globaldecl>|<constdecl>})] [( {<subroutine>|<function>})] <main> ",  // 0
    u"<main>:[( <statement>[ :])]",  // 1
    u"<uses>R:uses <id>[( , <id>)][ ;]",  // 2
    u"<imports>R:imports <id>[( , <id>)][ ;]",  // 3
    u"<subroutine>:[<subvisibility>~ ]sub <label> {<external>|<inputargs>{ <forward>|[( <statement>[ :])] end sub}}",  // 4
    u"<function>:[<subvisibility>~ ]function <label> {<external>[ as <argtype>]|<inputargs>[ as <argtype>]{ <forward>|[( <statement>[ :])] end function}}",  // 5
    u"<subvisibility>:{public|private}",  // 6
    u"<external>:lib <filename>[ alias <externalName>] [<callingConvention>] <inputargs>",  // 7
    u"<filename>:$",  // 8
    u"<externalName>:$",  // 9
    u"<callingConvention>:{stdcall|safecall|cdecl|pascal|register}",  // 10
    u"<inputargs>:[\"(\" {<byref>|<byval>}[( , {<byref>|<byval>})] \")\"]",  // 11
    u"<forward>:forward",  // 12
    u"<byref>:byref~ <id>[ as <argtype>]",  // 13
    u"<byval>:[byval~] <id>[ as <argtype>]",  // 14
    u"<argtype>:{@|_}[({@|#|_})]",  // 15
    u"<vardecl>:dim~ <varlist>[( , <varlist>)]",  // 16
    u"<constdecl>:const~ <id> \"=\" <expression>",  // 17
    u"<varlist>:<id>[( , <id>)][ \"as\" <argtype>][ \"=\" <expression>]",  // 18
    u"<globaldecl>:<globalvisibility>~ <varlist>[( , <varlist>)]",  // 19
    u"<globalvisibility>:{public|private|dim}",  // 20
    u"<statement>:{<constdecl>|<vardecl>|<if>|<for>|<do_loop>|<whileend>|<assign>|<try>|<call>|<case>|<exit>|<return>|<with>}",  // 21
    u"<call>:<id><arg_list><indexing><call_code>[.<call>]",  // 22
    u"<call_code>:",  // 23
    u"<data_val>:<id><arg_list><indexing><data_val_code>[.<data_val>]",  // 24
    u"<data_val_code>:",  // 25
    u"<data_ref>:<id><arg_list><indexing><data_ref_code>[.<data_ref>]",  // 26
    u"<data_ref_code>:",  // 27
    u"<new_call>:\"new\"~ <id><arg_list><new_call_code>",  // 28
    u"<new_call_code>:",  // 29
    u"<arg_list>:[ \"(\" [<expression> [(, <expression> )]]\")\"]",  // 30
    u"<indexing>:[( \"[\" <expression> [(, <expression> )]\"]\")]",  // 31
    u"<assign>R:[\"set \"] <data_ref> = <expression>",  // 32
    u"<push_output>:",  // 33
    u"<for>:<for_control>[ step <step>][( <statement>[ :])] next",  // 34
    u"<for_control>:for <id> = <expression> to <expression>",  // 35
    u"<step>:[{-|+}](#)[.(#)][e[{-|+}](#)]",  // 36
    u"<do_loop>:do~ {<test_loop>|<loop_test>}",  // 37
    u"<test_loop>:<test_loop_expr>[( <statement>[ :])] loop",  // 38
    u"<test_loop_expr>:{<while>|<until>} <expression>",  // 39
    u"<loop_test>:[( <statement>[ :])] loop <loop_test_expr>",  // 40
    u"<loop_test_expr>:{<while>|<until>} <expression>",  // 41
    u"<while>:while",  // 42
    u"<until>:until",  // 43
    u"<whileend>:while <whileend_expr>[( <statement>[ :])] end while",  // 44
    u"<whileend_expr>:<expression>",  // 45
    u"<if>:{if <expression> <then> [{<elseif>|<else>}] end if|if ^<expression> ^<then_single>[ ^<else_single>][ ^\"end if\"]}",  // 46
    u"<then>:then \\( <statement>[ :])",  // 47
    u"<then_single>:then( ^<statement>[ ^\":\"])",  // 48
    u"<elseif>:elseif <expression> <then> [{<elseif>|<else>}]",  // 49
    u"<else>:else( <statement>[ :])",  // 50
    u"<else_single>:else( ^<statement>[ ^\":\"])",  // 51
    u"<expression>:{[<unary>]{<new_call>|<data_val>|\"(\" <expression> \")\"}|<hex>|<real>|<string>|<vector>}[( <operator> {[<Unary>]{<new_call>|<data_val>|\"(\" <expression> \")\"}|<hex>|<real>|<string>|<vector>})]",  // 52
    u"<operator>:{\"^\"|*|/|and~|+|-|or~|\"<>\"|\">=\"|\"<=\"|\"=\"|\">\"|\"<\"|\"&\"|div~|mod~|xor~|shl~|shr~|is~}",  // 53
    u"<unary>:{not~ |-|+}",  // 54
    u"<label>:<id>",  // 55
    u"<id>:{@|_}[({@|#|_})]",  // 56
    u"<real>:[{-|+}](#)[<frac>][<exp>]",  // 57
    u"<hex>:\"0x\"({#|a|b|c|d|e|f})",  // 58
    u"<frac>:.(#)",  // 59
    u"<exp>:e[{-|+}](#)",  // 60
    u"<string>:$",  // 61
    u"<vector>:\"[\" [<expression> [(, <expression> )]]\"]\"",  // 62
    u"<try>:try <try_statements> {<finally>|<except>} <try_upshot> end[ try][ :]",  // 63
    u"<finally>:finally",  // 64
    u"<except>:{catch|except}",  // 65
    u"<try_statements>:[( <statement>[ :])]",  // 66
    u"<try_upshot>:[( <statement>[ :])]",  // 67
    u"<case>:select case <case_expr> <case_branch> end select",  // 68
    u"<case_expr>:<expression>",  // 69
    u"<case_branch>:[{case else( <statement>[ :])|case <case_test>[( , <case_test>)] <case_match>[ <case_branch>]}]",  // 70
    u"<case_test>:<expression>",  // 71
    u"<case_match>:[( <statement>[ :])]",  // 72
    u"<exit>:exit {<exit_sub>|<exit_function>|<exit_do>|<exit_for>}",  // 73
    u"<exit_sub>:sub",  // 74
    u"<exit_function>:function",  // 75
    u"<exit_do>:do",  // 76
    u"<exit_for>:for",  // 77
    u"<return>:return[ ^<expression>]",  // 78
    u"<with>:with <with_obj>[( <statement>[ :])] end with",  // 79
    u"<with_obj>:{<new_call>|<data_val>}",  // 80
};

} // namespace

// Joins the rules into one text, built on the first call and kept for the life of the program, so
// the returned reference stays valid.
const QString& BasicGrammarText()
{
    static const QString text = [] {
        QString t;
        for (const char16_t* rule : kRules) {
            // The line break goes between rules only, never before the first or after the last. 81
            // rules give 80 breaks, and splitting the text again yields the same indexes.
            if (!t.isEmpty())
                t += QLatin1String("\r\n");
            t += QString::fromUtf16(rule);
        }
        return t;
    }();
    return text;
}

// Refuses keywords as identifiers, since the <id> rule alone would match them. A statement can be
// a call made of a bare <id>, so without this check the END of END SUB could be read as a call and
// the routine would never find its end.
bool BasicAcceptIdentifier(TNoTerminalNode* Node)
{
    // TRUE, FALSE, NULL, EMPTY and NOTHING are left out on purpose of the lookup: they have no
    // rule of their own, so they must parse as identifiers to reach resolveSpecialWord. A word
    // added here can no longer name a variable, argument or routine in any script.
    static const char16_t* const reserved[] = {
        u"sub", u"uses", u"imports", u"function", u"end", u"if", u"then", u"else", u"elseif", u"do",
        u"loop", u"until", u"for", u"to", u"while", u"step", u"next", u"select", u"case", u"with",
        u"dim", u"const", u"public", u"private", u"not", u"and", u"or", u"xor", u"div", u"mod",
        u"shl", u"shr", u"exit", u"try", u"except", u"catch", u"finally", u"return", u"as", u"forward"};
    // Built once, because the check runs again for each identifier candidate. The count comes from
    // the array, so adding a word needs no second change for it.
    static const ReservedWords words(reserved, int(std::size(reserved)), 8);
    return AcceptIdentifierUnlessReserved(Node, words);
}

// Order matters: the grammar is set first because the identifier rule is looked up among the
// parser's rules right after.
void SetUpBasicParser(TatSyntaxParser& parser)
{
    // The split lines are shared by every parser set up here, so the table is converted only once.
    static const QStringList lines = GrammarLines(kRules, std::size(kRules));
    parser.SetGrammar(lines);
    parser.NoTerminals().Items(basic_rules::Id)->SetOnAcceptNode(
        [](TNoTerminalNode* node) { return BasicAcceptIdentifier(node); });   // a direct call
    // Strings use the double quote, which leaves the apostrophe free to open a comment.
    parser.SetStringDelimitter(QLatin1Char('"'));
    // Drops whatever comment marks the parser already had, so that only the three Basic forms
    // below apply.
    parser.Comments().Clear();
    // An apostrophe has no condition on what precedes it, so it may directly follow code, as in x
    // = 1'note.
    parser.Comments().Add(QStringLiteral("'"), QStringLiteral("\r"));
    // REM needs a space, colon or line break in front of it. In THEOREM = 1 the letters REM and a
    // space also occur, but an O precedes them, so no comment starts.
    parser.Comments().Add(QStringLiteral("REM "), QStringLiteral("\r"))->SetPriorDelims(QStringLiteral(" :\r\n"));
    // The same condition keeps a # that directly follows a letter or digit from starting a
    // comment.
    parser.Comments().Add(QStringLiteral("#"), QStringLiteral("\r"))->SetPriorDelims(QStringLiteral(" :\r\n"));
}
