#pragma once
// The Basic syntax's grammar text, its reserved-word filter and the parser
// set-up that uses them.
#include <QString>

class TatSyntaxParser;
class TNoTerminalNode;

// The grammar (81 rules, lines separated by CR LF, 3783 characters).
const QString& BasicGrammarText();

// OnAcceptNode filter of rule 56 (<id>): refuses the 40 reserved words
// (compared lower-cased) unless the identifier's parent and grandparent
// nodes come from the same rule, as a member name after a dot does.
bool BasicAcceptIdentifier(TNoTerminalNode* Node);

// Loads the grammar into the parser with the Basic lexical settings: the
// reserved-word filter on <id>, the string delimiter " and the comment forms
// ', "REM " and "#" to the end of the line (the last two only at the start
// of the text or after a blank, ":", CR or LF).
void SetUpBasicParser(TatSyntaxParser& parser);
