// Parse-tree helpers shared by the grammars of the front ends.
#include "engine/frontend/front_end_grammar.h"

#include "engine/compiler/parser.h"

#include <algorithm>
#include <iterator>

bool AcceptIdentifierUnlessReserved(TNoTerminalNode* Node, const char16_t* const* reserved, int count, int maxLength)
{
    char16_t word[32];
    maxLength = std::min(maxLength, int(std::size(word)) - 1);
    int length = 0;
    const QStringView token = Node->InputInitialPos() >= 1 ? Node->InputTokenView() : QStringView();
    for (const QChar c : token) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            break;
        if (length == maxLength)
            return true;  // longer than every reserved word
        char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + 32);
        word[length++] = u;
    }
    word[length] = 0;
    bool isReserved = false;
    for (int n = 0; n < count; ++n) {
        const char16_t* r = reserved[n];
        int k = 0;
        while (r[k] && r[k] == word[k])
            ++k;
        if (!r[k] && !word[k]) {
            isReserved = true;
            break;
        }
    }
    if (!isReserved)
        return true;
    // A member name after a dot: the parent and grandparent come from the same rule.
    const TNoTerminalNode* parent = Node->ParentNode();
    const TNoTerminalNode* grandParent = parent ? parent->ParentNode() : nullptr;
    return parent && grandParent && parent->NoTerminalIndex() == grandParent->NoTerminalIndex();
}
