// The Pascal grammar text: 73 rules, one per line, in the parser's notation.
// The 0-based line number is the rule index the code generators rely on.
#include "engine/pascal/pascal_grammar.h"

#include "engine/compiler/parser.h"
#include "engine/frontend/front_end_grammar.h"

#include <iterator>
#include <string>
#include "engine/pascal/pascal_rules.h"

namespace {

// Holds the Pascal grammar as a table of rules and loads it into a parser together with the
// lexical settings. A rule's position in the table is its index, and the constants in pascal_rules
// repeat these positions, so inserting, removing or moving a line means renumbering them and the
// code generators with them. SetUpPascalParser passes the table on as separate lines, while
// PascalGrammarText joins the same lines into one text. PascalAcceptIdentifier is called back
// during parsing to keep reserved words from being taken as identifiers.
const char16_t* const kRules[] = {
    u"<program>: [program {@|_}[({@|#|_})][ ;]] [<libraries>] [<globaldecl>] [( <subroutine>)] <main>",  // 0
    u"<globaldecl>:({<constdecl>|<vardecl>})",  // 1
    u"<main>:[[({<constdecl>|<vardecl>})]{<block>[ .] |(<statement> )}]",  // 2
    u"<libraries>:[({<uses>|<imports>} )]",  // 3
    u"<uses>R:uses <id>[( , <id>)][ ;]",  // 4
    u"<imports>R:imports <id>[( , <id>)][ ;]",  // 5
    u"<subroutine>:{<procedure> <inputargs>|<function> <inputargs> [\":\" <id>]} [; ]{<external>|<forward>|[({<constdecl>|<vardecl>})] {<block>|<statement>}}",  // 6
    u"<callingConvention>:{stdcall|safecall|cdecl|pascal|register}",  // 7
    u"<external>:[<callingConvention> [; ]]external <filename> [name '<constname>'] [; ]",  // 8
    u"<filename>:$",  // 9
    u"<forward>:forward[ ;]",  // 10
    u"<procedure>:procedure <label>",  // 11
    u"<function>:function <label>",  // 12
    u"<inputargs>:[\"(\" {<byref>|<byval>}[( ; {<byref>|<byval>})] \")\"]",  // 13
    u"<byref>:var~ <varname>[( , <varname>)][ \":\" <vartype>]",  // 14
    u"<byval>:<varname>[( , <varname>)][ \":\" <vartype>]",  // 15
    u"<constdecl>:(const (<constexpr>[ ;] ))",  // 16
    u"<constexpr>:<constname> \"=\" <expression>",  // 17
    u"<constname>:{@|_}[({@|#|_})]",  // 18
    u"<vardecl>:(var~ (<varlist>[ ;] ))",  // 19
    u"<varlist>:<id>[( , <id>)][ \":\" <vartype>]",  // 20
    u"<varname>:<id>",  // 21
    u"<vartype>:{<arraydecl>|{@|_}[({@|#|_})]}",  // 22
    u"<statement>:{<if>|<for>|<while>|<repeat>|<assign>|<try>|<call>|<case>|<with>}[( ; )]",  // 23
    u"<block>:begin~ [({<block>|<statement>} )]end[ ;]",  // 24
    u"<call>:<id><arg_list><indexing><call_code>[.<call>]",  // 25
    u"<call_code>:[ as <as_class>]",  // 26
    u"<call_ptr>:<id><arg_list><indexing><call_ptr_code>[ . <call_ptr>]",  // 27
    u"<call_ptr_code>:[ as <as_class>]",  // 28
    u"<data_val>:<id><arg_list><indexing><data_val_code>[ . <data_val>]",  // 29
    u"<data_val_code>:[ as <as_class>]",  // 30
    u"<data_ref>:<id><arg_list><indexing><data_ref_code>[ . <data_ref>]",  // 31
    u"<data_ref_code>:[ as <as_class>]",  // 32
    u"<arg_list>:[ \"(\" [<expression> [(, <expression> )]]\")\"]",  // 33
    u"<indexing>:[( \"[\" <expression> [(, <expression> )]\"]\")]",  // 34
    u"<assign>R:<data_ref> := <expression>",  // 35
    u"<push_output>:",  // 36
    u"<for>:{<for_control> [step <step>]|<for_downto_control>} do {<block>|<statement>}",  // 37
    u"<for_control>:for <id> := <expression> to <expression>",  // 38
    u"<for_downto_control>:for <id> := <expression> downto <expression>",  // 39
    u"<step>:[{-|+}](#)[.(#)][e[{-|+}](#)]",  // 40
    u"<while>:while <while_control> do {<block>|<statement>}",  // 41
    u"<while_control>:<expression>",  // 42
    u"<repeat>:repeat [({<block>|<statement>} )] <until>",  // 43
    u"<until>:until <expression>",  // 44
    u"<if>:if~ <expression> <then> [<else>]",  // 45
    u"<then>:then {<block>|<statement>}",  // 46
    u"<else>:else {<block>|<statement>}",  // 47
    u"<expression>:{[<unary>]{<data_val>|\"(\" <expression> \")\"}|<hex>|<real>|<string>|<vector>}[( <operator> {[<unary>]{<data_val>|\"(\" <expression> \")\"}|<hex>|<real>|<string>|<vector>})]",  // 48
    u"<operator>:{\"^\"|*|/|and~|+|-|or~|\"<>\"|\">=\"|\"<=\"|\"=\"|\">\"|\"<\"|div~|mod~|xor~|shl~|shr~|is~}",  // 49
    u"<unary>:{not~ |-|+}",  // 50
    u"<label>:<id>",  // 51
    u"<id>:{@|_}[({@|#|_})]",  // 52
    u"<real>:[{-|+}](#)[<frac>][<exp>]",  // 53
    u"<hex>:\"$\"({#|a|b|c|d|e|f})",  // 54
    u"<frac>:.(#)",  // 55
    u"<exp>:e[{-|+}](#)",  // 56
    u"<string>:({$|\"#\"(#)|\"#$\"({#|a|b|c|d|e|f})})",  // 57
    u"<vector>:\"[\" [<expression> [(, <expression> )]]\"]\"",  // 58
    u"<try>:try~ <try_statements>{<finally>|<except>} <try_upshot>end",  // 59
    u"<finally>:finally",  // 60
    u"<except>:except",  // 61
    u"<try_statements>:[({<block>|<statement>} )]",  // 62
    u"<try_upshot>:[({<block>|<statement>} )]",  // 63
    u"<case>:case <case_expr> of <case_branch> end",  // 64
    u"<case_expr>:<expression>",  // 65
    u"<case_branch>:{<case_test> [(, <case_test> )]: <case_match>[ <case_branch>]|[else {<block>|<statement>}]}",  // 66
    u"<case_test>:<expression>",  // 67
    u"<case_match>:{<block>|<statement>}",  // 68
    u"<with>:with <with_obj> [(, <with_obj> )]do {<block>|<statement>}",  // 69
    u"<with_obj>:<data_val>",  // 70
    u"<as_class>:{@|_}[({@|#|_})]",  // 71
    u"<arraydecl>:array \"[\" [ \"0\" \"..\" ] <real> \"]\"[ of <id>]",  // 72
};

} // namespace

// The text is put together on the first call and kept for the life of the program, so the returned
// reference stays valid and later calls cost nothing.
const QString& PascalGrammarText()
{
    static const QString text = [] {
        QString t;
        for (const char16_t* rule : kRules) {
            t += QString::fromUtf16(rule);
            // The last rule gets its line end too, so 73 rules contribute 146 characters of line
            // ends.
            t += QLatin1String("\r\n");
        }
        return t;
    }();
    return text;
}

// The parent test tells "end" as a keyword from "x.End" as a member. After the dot the identifier
// lies in a call inside another call, the same rule twice, and is accepted. At the start of a
// statement its call lies in a statement node, so the word is refused and the block can close.
bool PascalAcceptIdentifier(TNoTerminalNode* Node)
{
    // Entries have to be in lower case, since the identifier is lowered before it is compared.
    // Words the grammar uses but this list leaves out, such as name or external, pass this filter
    // and can still serve as identifiers.
    static const char16_t* const reserved[] = {
        u"begin", u"end", u"var", u"try", u"except", u"finally", u"do", u"if",
        u"then", u"while", u"for", u"repeat", u"until", u"case", u"with", u"not",
        u"and", u"or", u"xor", u"div", u"mod", u"shl", u"shr", u"is",
        u"as", u"procedure", u"function", u"program", u"to", u"step", u"const", u"forward"};
    // Built once and shared by later calls, as the filter runs for identifier nodes throughout a
    // parse.
    static const ReservedWords words(reserved, int(std::size(reserved)), 9);
    return AcceptIdentifierUnlessReserved(Node, words);
}

// Has to run before handlers are attached to the rules, because those are looked up by index in
// the grammar loaded here.
void SetUpPascalParser(TatSyntaxParser& parser)
{
    // The table is split once for the whole program; parsers set up later reuse the same lines.
    static const QStringList lines = GrammarLines(kRules, std::size(kRules));
    parser.SetGrammar(lines);
    // The rule object is fetched by its index, so this can only follow SetGrammar. A script's
    // handlers for the same rule are attached separately and leave the filter's job to this
    // callback.
    parser.NoTerminals().Items(pascal_rules::Id)->SetOnAcceptNode(
        [](TNoTerminalNode* node) { return PascalAcceptIdentifier(node); });   // a direct call
    parser.SetStringDelimitter(QLatin1Char('\''));
    // Drops the comment forms the parser already has, so that only the three added below count.
    parser.Comments().Clear();
    parser.Comments().Add(QStringLiteral("{"), QStringLiteral("}"));
    parser.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
    // The comment ends at the carriage return, the first character of a CR LF line end, which
    // leaves the line feed outside it.
    parser.Comments().Add(QStringLiteral("//"), QStringLiteral("\r"));
}
