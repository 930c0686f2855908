// Parse-tree helpers shared by the grammars of the front ends.
#include "engine/frontend/front_end_grammar.h"

#include "engine/compiler/parser.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {
// The lengths of the reserved words by first letter (bit n: a word of n
// characters), so that most identifiers are passed without comparing.
struct ReservedIndex {
    const char16_t* const* list = nullptr;
    int count = 0;
    const char16_t* first = nullptr;
    const char16_t* last = nullptr;
    bool usable = true;   // every word starts with a to z and has fewer than 32 characters
    uint32_t lengths[26] = {};
};

const ReservedIndex& reservedIndex(const char16_t* const* reserved, int count)
{
    thread_local ReservedIndex index;
    if (index.list == reserved && index.count == count && count > 0 && index.first == reserved[0]
        && index.last == reserved[count - 1])
        return index;
    index = ReservedIndex{reserved, count, count > 0 ? reserved[0] : nullptr, count > 0 ? reserved[count - 1] : nullptr};
    for (int n = 0; n < count; ++n) {
        const char16_t* r = reserved[n];
        int length = 0;
        while (r[length])
            ++length;
        if (length == 0 || length >= 32 || r[0] < u'a' || r[0] > u'z')
            index.usable = false;
        else
            index.lengths[r[0] - u'a'] |= 1u << length;
    }
    return index;
}
} // namespace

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
    const ReservedIndex& index = reservedIndex(reserved, count);
    if (index.usable
        && (length == 0 || word[0] < u'a' || word[0] > u'z' || !((index.lengths[word[0] - u'a'] >> length) & 1u)))
        return true;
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
