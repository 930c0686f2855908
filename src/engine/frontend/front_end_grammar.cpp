// Grammar and parse-tree helpers shared by the front ends.
#include "engine/frontend/front_end_grammar.h"

#include "engine/compiler/parser.h"

#include <algorithm>
#include <string>
#include <cstdint>
#include <iterator>
#include <vector>

// Turns a grammar's rule table into parser lines and decides whether an identifier is really a
// reserved word. ReservedWords builds its index once, in the constructor, and
// AcceptIdentifierUnlessReserved uses it to pass most words without a comparison. Both the lines
// and the index point into the caller's arrays, which must outlive them.
QStringList GrammarLines(const char16_t* const* rules, size_t count)
{
    QStringList lines;
    lines.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        lines.append(QString::fromRawData(reinterpret_cast<const QChar*>(rules[i]),
                                          qsizetype(std::char_traits<char16_t>::length(rules[i]))));
    return lines;
}

ReservedWords::ReservedWords(const char16_t* const* list, int count, int maxLength)
    : m_list(list), m_count(count), m_maxLength(maxLength)
{
    for (int n = 0; n < count; ++n) {
        const char16_t* r = list[n];
        int length = 0;
        while (r[length])
            ++length;
        // One unfit word turns indexing off for the whole list, as lengths must fit a 32-bit mask.
        // Otherwise "end" sets bit 3 of entry 4.
        if (length == 0 || length >= 32 || r[0] < u'a' || r[0] > u'z')
            m_indexed = false;
        else
            m_lengths[r[0] - u'a'] |= 1u << length;
    }
    // Waits until the whole list is checked, since an unfit first letter would index outside the
    // array.
    if (m_indexed)
        for (int n = 0; n < count; ++n)
            m_byLetter[list[n][0] - u'a'].push_back(list[n]);
}

bool AcceptIdentifierUnlessReserved(TNoTerminalNode* Node, const ReservedWords& reserved)
{
    char16_t word[32];
    // Leaves room in the buffer for the closing zero.
    const int maxLength = std::min(reserved.m_maxLength, int(std::size(word)) - 1);
    int length = 0;
    const QStringView token = Node->InputInitialPos() >= 1 ? Node->InputTokenView() : QStringView();
    for (const QChar c : token) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            break;
        if (length == maxLength)
            return true;  // longer than every reserved word
        char16_t u = c.unicode();
        // Only A to Z are folded; other letters stay as they are and match no indexed word.
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + 32);
        word[length++] = u;
    }
    word[length] = 0;
    // Also guards the lookup below: past this test word[0] is a to z. "foo" goes on only if bit 3
    // of entry 5 is set.
    if (reserved.m_indexed
        && (length == 0 || word[0] < u'a' || word[0] > u'z' || !((reserved.m_lengths[word[0] - u'a'] >> length) & 1u)))
        return true;
    auto equal = [&word](const char16_t* r) {
        int k = 0;
        while (r[k] && r[k] == word[k])
            ++k;
        return !r[k] && !word[k];
    };
    bool isReserved = false;
    if (reserved.m_indexed) {
        for (const char16_t* r : reserved.m_byLetter[word[0] - u'a'])
            if (equal(r)) {
                isReserved = true;
                break;
            }
    } else {
        for (int n = 0; n < reserved.m_count && !isReserved; ++n)
            isReserved = equal(reserved.m_list[n]);
    }
    if (!isReserved)
        return true;
    // A member name after a dot: the parent and grandparent come from the same rule.
    const TNoTerminalNode* parent = Node->ParentNode();
    const TNoTerminalNode* grandParent = parent ? parent->ParentNode() : nullptr;
    // Without a grandparent a reserved word stays refused.
    return parent && grandParent && parent->NoTerminalIndex() == grandParent->NoTerminalIndex();
}
