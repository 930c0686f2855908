#pragma once
// The Pascal syntax's grammar text and its reserved-word filter.
#include <QString>

class TNoTerminalNode;

// The grammar (73 rules, each line ending with CR LF, 3462 characters).
const QString& PascalGrammarText();

// OnAcceptNode filter of rule 52 (<id>): refuses the 32 reserved words
// (compared lower-cased, comments skipped inside it cut off) unless the identifier's parent and
// grandparent nodes come from the same rule, as a member name after a dot does.
bool PascalAcceptIdentifier(TNoTerminalNode* Node);
