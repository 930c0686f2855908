#pragma once
// Grammar and parse-tree helpers shared by the front ends.

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

class TNoTerminalNode;

// A grammar's rules, one a line, as the parser's grammar lines: each line
// stands where the rule stands in the program, not copied.
QStringList GrammarLines(const char16_t* const* rules, size_t count);

// A grammar's reserved words (lower-case, none longer than maxLength),
// indexed once: the lengths of the words by first letter (bit n: a word of
// n characters), so that most identifiers are passed without comparing, and
// the words by first letter, so that the rest are compared with those only.
class ReservedWords {
public:
    ReservedWords(const char16_t* const* list, int count, int maxLength);

private:
    friend bool AcceptIdentifierUnlessReserved(TNoTerminalNode* Node, const ReservedWords& reserved);
    const char16_t* const* m_list;
    int m_count;
    int m_maxLength;
    bool m_indexed = true;   // every word starts with a to z and has fewer than 32 characters
    uint32_t m_lengths[26] = {};
    std::vector<const char16_t*> m_byLetter[26];
};

// The OnAcceptNode test of an identifier: the word is the node's text before
// any comment skipped inside it (its leading letters, digits and
// underscores, lower-cased); a reserved word is refused unless the
// identifier's parent and grandparent come from the same rule, as a member
// name after a dot does.
bool AcceptIdentifierUnlessReserved(TNoTerminalNode* Node, const ReservedWords& reserved);
