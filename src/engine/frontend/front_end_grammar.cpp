// Parse-tree helpers shared by the grammars of the front ends.
#include "engine/frontend/front_end_grammar.h"

#include "engine/compiler/parser.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {
// The lengths of the reserved words by first letter (bit n: a word of n
// characters), so that most identifiers are passed without comparing, and
// the words by first letter, so that the rest are compared with those only.
struct ReservedIndex {
    const char16_t* const* list = nullptr;
    int count = 0;
    const char16_t* first = nullptr;
    const char16_t* last = nullptr;
    bool usable = true;   // every word starts with a to z and has fewer than 32 characters
    uint32_t lengths[26] = {};
    std::vector<const char16_t*> byLetter[26];
};

const ReservedIndex& reservedIndex(const char16_t* const* reserved, int count)
{
    thread_local ReservedIndex index;
    if (index.list == reserved && index.count == count && count > 0 && index.first == reserved[0]
        && index.last == reserved[count - 1])
        return index;
    index = ReservedIndex{};
    index.list = reserved;
    index.count = count;
    index.first = count > 0 ? reserved[0] : nullptr;
    index.last = count > 0 ? reserved[count - 1] : nullptr;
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
    if (index.usable)
        for (int n = 0; n < count; ++n)
            index.byLetter[reserved[n][0] - u'a'].push_back(reserved[n]);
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
    auto equal = [&word](const char16_t* r) {
        int k = 0;
        while (r[k] && r[k] == word[k])
            ++k;
        return !r[k] && !word[k];
    };
    bool isReserved = false;
    if (index.usable) {
        for (const char16_t* r : index.byLetter[word[0] - u'a'])
            if (equal(r)) {
                isReserved = true;
                break;
            }
    } else {
        for (int n = 0; n < count && !isReserved; ++n)
            isReserved = equal(reserved[n]);
    }
    if (!isReserved)
        return true;
    // A member name after a dot: the parent and grandparent come from the same rule.
    const TNoTerminalNode* parent = Node->ParentNode();
    const TNoTerminalNode* grandParent = parent ? parent->ParentNode() : nullptr;
    return parent && grandParent && parent->NoTerminalIndex() == grandParent->NoTerminalIndex();
}
