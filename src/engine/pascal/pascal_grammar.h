#pragma once
// The Pascal syntax's grammar text, its reserved-word filter and the
// parser set-up that uses them.
#include <QString>

class TatSyntaxParser;
class TNoTerminalNode;

// The grammar (73 rules, each line ending with CR LF, 3462 characters).
const QString& PascalGrammarText();

// OnAcceptNode filter of rule 52 (<id>): refuses the 32 reserved words
// (compared lower-cased, comments skipped inside it cut off) unless the identifier's parent and
// grandparent nodes come from the same rule, as a member name after a dot does.
bool PascalAcceptIdentifier(TNoTerminalNode* Node);

// Loads the grammar into the parser with the Pascal lexical settings: the
// reserved-word filter on <id>, the string delimiter ' and the comment forms
// { }, (* *) and // to the end of the line.
void SetUpPascalParser(TatSyntaxParser& parser);
