#pragma once
// Parse-tree helpers shared by the grammars of the front ends.

class TNoTerminalNode;

// The OnAcceptNode test of an identifier: the word is the node's text before
// any comment skipped inside it (its leading letters, digits and
// underscores, lower-cased); a word of the reserved list (lower-case, none
// longer than maxLength) is refused unless the identifier's parent and
// grandparent come from the same rule, as a member name after a dot does.
bool AcceptIdentifierUnlessReserved(TNoTerminalNode* Node, const char16_t* const* reserved, int count, int maxLength);
