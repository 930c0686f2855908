#pragma once
// Grammar-driven, backtracking syntax parser. A grammar is a list of rules in
// a small bracket notation (one rule per line: "<name>flags:body"); the input
// text is matched against rule 0 and a successful match leaves a parse tree
// whose nodes are rule occurrences. The language front ends supply the
// grammar, comment forms, string delimiter and node handlers, and generate
// code by scanning the tree (ScanSyntaxTree).
//
// Positions are 1-based UTF-16 code-unit positions in the current buffer
// (the main input or an included buffer).
#include "engine/block_store.h"
#include "platform/rtl/exceptions.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

class TatSyntaxParser;
class TNoTerminal;
class TNoTerminalNode;
class TNoTerminalNodes;
class TInclude;
class QObject;

VORN_DECLARE_EXCEPTION(EParserError, Exception)

namespace parser_detail {
struct CompiledBody;
struct NodeChunk;
struct HandMadeNode;
}

// Node handlers of a rule. An empty std::function means "unassigned".
using TNodeScanProc = std::function<void(TNoTerminalNode* Node)>;
using TAcceptNodeProc = std::function<bool(TNoTerminalNode* Node)>;
using TAcceptCharProc = std::function<bool(TNoTerminalNode* Node, int ACurrentPos)>;
using TNodeStringChangeProc = std::function<QString(TNoTerminalNode* Node)>;

// Parser events.
using TExtractRemarkEvent = std::function<void(TatSyntaxParser* AParser, int AStartPos, int AFinalPos)>;
using TNodeNotifyEvent = std::function<void(TNoTerminalNode* Node)>;
using TRefuseInputEvent = std::function<void(TInclude* AInclude, int AInputPos)>;
using TIncludeInputEvent = std::function<void(TatSyntaxParser* AParser, const QString& AName,
                                              QString& AInputBuffer, QObject*& AInfoObject)>;

enum TSyntaxResult { srNotDefined, srCorrect, srIncomplete, srOverFlow, srIncorrect };

struct TParsingResults {
    TSyntaxResult Result = srNotDefined;
    QChar Suggestion;
    int InputPos = 0;
    int SyntaxPos = 0;
    int NoTerminalIndex = 0;
    int MaxInputPos = 0;
    TSyntaxResult LastResult = srNotDefined;
    // The input nests deeper than MaxNesting at MaxInputPos.
    bool NestingTooDeep = false;
};

// ---------------------------------------------------------------- grammar

// One grammar rule.
class TNoTerminal {
public:
    TNoTerminal(const QString& AIdS, const QString& ASyntax);
    ~TNoTerminal();
    TNoTerminal(const TNoTerminal&) = delete;
    TNoTerminal& operator=(const TNoTerminal&) = delete;

    const QString& IdS() const { return m_idS; }
    void SetIdS(const QString& v) { m_idS = v; }
    // The body with rule names replaced by "<index>".
    const QString& Syntax() const { return m_syntax; }
    void SetSyntax(const QString& v);
    // The body as written in the grammar.
    const QString& SyntaxText() const { return m_syntaxText; }
    void SetSyntaxText(const QString& v) { m_syntaxText = v; }

    const TNodeScanProc& OnBeforeNodeScan() const { return m_onBeforeNodeScan; }
    void SetOnBeforeNodeScan(TNodeScanProc v) { m_onBeforeNodeScan = std::move(v); }
    const TNodeScanProc& OnAfterNodeScan() const { return m_onAfterNodeScan; }
    void SetOnAfterNodeScan(TNodeScanProc v) { m_onAfterNodeScan = std::move(v); }
    void AssignNodeScanningEvents(TNodeScanProc AOnBeforeNodeScan, TNodeScanProc AOnAfterNodeScan);
    const TAcceptNodeProc& OnAcceptNode() const { return m_onAcceptNode; }
    void SetOnAcceptNode(TAcceptNodeProc v);
    const TAcceptCharProc& OnAcceptCharacter() const { return m_onAcceptCharacter; }
    void SetOnAcceptCharacter(TAcceptCharProc v);
    const TNodeStringChangeProc& OnNodeStringChange() const { return m_onNodeStringChange; }
    void SetOnNodeStringChange(TNodeStringChangeProc v) { m_onNodeStringChange = std::move(v); }
    bool ReverseScanning() const { return m_reverseScanning; }
    void SetReverseScanning(bool v) { m_reverseScanning = v; }
    // Nothing reads into a node of this rule once it is scanned: a scan that
    // releases scanned nodes (TatSyntaxParser::ScanSyntaxTree) gives up
    // its subtree, the node staying without children.
    bool ReleaseAfterScan() const { return m_releaseAfterScan; }
    void SetReleaseAfterScan(bool v) { m_releaseAfterScan = v; }
    // A match of this rule whose children after its first all matched
    // nothing (no text, no children) keeps its first child alone where the
    // parser is asked to (TatSyntaxParser::SetCompactTails): the scan
    // handlers of the rule tell that shape by its one child.
    bool CompactEmptyTail() const { return m_compactEmptyTail; }
    void SetCompactEmptyTail(bool v) { m_compactEmptyTail = v; }

private:
    friend class TatSyntaxParser;
    friend class TNoTerminals;
    // The compiled form of Syntax, built on first use.
    const parser_detail::CompiledBody& compiled() const
    {
        if (m_compiled)
            return *m_compiled;
        return compileSyntax();
    }
    const parser_detail::CompiledBody& compileSyntax() const;

    QString m_idS;
    QString m_syntax;
    QString m_syntaxText;
    TNodeScanProc m_onBeforeNodeScan;
    TNodeScanProc m_onAfterNodeScan;
    TAcceptNodeProc m_onAcceptNode;
    TAcceptCharProc m_onAcceptCharacter;
    TNodeStringChangeProc m_onNodeStringChange;
    bool m_reverseScanning = false;
    bool m_releaseAfterScan = false;
    bool m_compactEmptyTail = false;
    TatSyntaxParser* m_parser = nullptr;
    mutable std::unique_ptr<parser_detail::CompiledBody> m_compiled;
};

// The grammar: rule index = item index, rule 0 is the start rule.
class TNoTerminals {
public:
    TNoTerminals() = default;
    ~TNoTerminals();
    TNoTerminals(const TNoTerminals&) = delete;
    TNoTerminals& operator=(const TNoTerminals&) = delete;

    // Raises EParserError past kMaxRules rules.
    TNoTerminal* Add(const QString& AIdS, const QString& ASyntax);
    static constexpr int kMaxRules = 32767;
    void Delete(int i);
    void Clear();
    // Case-insensitive (A-Z) name lookup; -1 when absent.
    int IndexOf(const QString& IdS) const;
    void LoadFromStrings(const QStringList& List);
    int Count() const { return int(m_items.size()); }
    TNoTerminal* Items(int Index) const { return m_items.at(size_t(Index)).get(); }
    TNoTerminal* operator[](int Index) const { return Items(Index); }

private:
    friend class TatSyntaxParser;
    void retire(std::unique_ptr<TNoTerminal> item);
    std::vector<std::unique_ptr<TNoTerminal>> m_items;
    TatSyntaxParser* m_parser = nullptr;
};

// ------------------------------------------------------------- parse tree

namespace parser_detail {
// The page size the parser lays its pools out by.
constexpr size_t kPage = 4096;

// Room for the short child lists of a parser's nodes, given out in order
// from blocks of the shared pool and kept by a node for its next use. A
// block whose rooms a releasing scan released all goes back to the pool at
// once.
class ChildArena {
public:
    ChildArena() = default;
    ~ChildArena();
    ChildArena(const ChildArena&) = delete;
    ChildArena& operator=(const ChildArena&) = delete;

    // count is a power of two from 2 to kLargest.
    TNoTerminalNode** take(uint32_t count)
    {
        TNoTerminalNode**& returned = m_returned[size_t(std::countr_zero(count))];
        if (returned) {
            TNoTerminalNode** room = returned;
            returned = reinterpret_cast<TNoTerminalNode**>(room[0]);
            return room;
        }
        if (m_left < count)
            return takeBlock(count);
        TNoTerminalNode** room = m_at;
        m_at += count;
        m_left -= count;
        m_blocks.back()->used += count;
        return room;
    }
    // A list outgrew the room: it goes to the next list of that size (its
    // first slot links the rooms given back).
    void giveBack(TNoTerminalNode** room, uint32_t count)
    {
        TNoTerminalNode**& returned = m_returned[size_t(std::countr_zero(count))];
        room[0] = reinterpret_cast<TNoTerminalNode*>(returned);
        returned = room;
    }
    // The room of a node given up: no list takes it again in this tree.
    // The block rooms are still taken from stays.
    void release(TNoTerminalNode** room, uint32_t count)
    {
        Head* const head = headOf(room);
        head->used -= count;
        if (head->used == 0 && head != m_blocks.back())
            giveBlock(head);
    }
    // The rooms given back are taken no more in this tree: released.
    void seal();
    // Blocks given back so far.
    size_t Given() const { return m_given; }
    static constexpr uint32_t kLargest = 16;

private:
    // A block's first slot: the room of it in use (given back counts).
    struct Head {
        uint32_t used;
        uint32_t index;   // in m_blocks
    };
    static constexpr size_t kSlots = block_store_detail::kPoolBlock / sizeof(TNoTerminalNode*);
    static Head* headOf(TNoTerminalNode* const* room)
    {
        return reinterpret_cast<Head*>(reinterpret_cast<uintptr_t>(room) & ~uintptr_t(block_store_detail::kPoolBlock - 1));
    }
    TNoTerminalNode** takeBlock(uint32_t count);
    void giveBlock(Head* head);
    std::vector<Head*> m_blocks;   // taken by this tree, in order; nullptr once given back
    size_t m_given = 0;
    TNoTerminalNode** m_at = nullptr;
    size_t m_left = 0;
    std::array<TNoTerminalNode**, 5> m_returned{};   // by log2 of the size
};

// The child pointers of a node: one child is held in place, more in an
// array of their own (most nodes of a parse tree have one child or none),
// short ones from the parser's arena for the nodes of its pool.
// Clearing keeps the array for the node's next use. The count is kept in
// place for an array of up to kSmall children; a larger array holds it in
// a slot of its own before the children. Its spare bytes hold the owning
// node's rule index, flags and parent (a node takes 24 bytes so).
class NodeVector {
public:
    NodeVector() = default;
    ~NodeVector()
    {
        if (capacity() && !(m_bits & kInArena))
            freeHeap();
    }
    NodeVector(const NodeVector&) = delete;
    NodeVector& operator=(const NodeVector&) = delete;

    size_t size() const { return large() ? largeSize() : m_small; }
    bool empty() const { return size() == 0; }
    TNoTerminalNode** begin() { return capacity() ? m_heap : &m_one; }
    TNoTerminalNode** end() { return begin() + size(); }
    TNoTerminalNode* const* begin() const { return capacity() ? m_heap : &m_one; }
    TNoTerminalNode* const* end() const { return begin() + size(); }
    TNoTerminalNode* operator[](size_t i) const { return begin()[i]; }
    TNoTerminalNode* back() const { return begin()[size() - 1]; }
    // Raises std::out_of_range beyond the end.
    TNoTerminalNode* at(size_t i) const
    {
        if (i >= size())
            outOfRange();
        return begin()[i];
    }
    void push_back(TNoTerminalNode* node, ChildArena* arena = nullptr)
    {
        const uint32_t cap = capacity();
        if (cap == 0 && m_small == 0) {
            m_one = node;
            m_small = 1;
            return;
        }
        const size_t n = size();
        if (n >= cap)
            grow(arena);
        m_heap[n] = node;
        setSize(n + 1);
    }
    void pop_back() { setSize(size() - 1); }
    void clear() { setSize(0); }
    // A list of one child in an array: the child held in place, the array
    // given back (to the arena, for the next list of its size).
    void keepOneInPlace(ChildArena* arena)
    {
        if (size() != 1 || !capacity())
            return;
        TNoTerminalNode* const only = begin()[0];
        if (!(m_bits & kInArena))
            freeHeap();
        else if (arena)
            arena->giveBack(m_heap, capacity());
        m_one = only;
        m_small = 1;
        m_bits = uint8_t(m_bits & ~(kInArena | kCapLog));
    }
    // Empties the list and frees its array (room of the arena goes back to it).
    void drop(ChildArena* arena)
    {
        if (capacity()) {
            if (!(m_bits & kInArena))
                freeHeap();
            else if (arena)
                arena->release(m_heap, capacity());
        }
        m_one = nullptr;
        m_small = 0;
        m_bits = uint8_t(m_bits & ~(kInArena | kCapLog));
    }
    // Takes the other list's children and array (its own given back).
    void takeFrom(NodeVector& other, ChildArena* arena)
    {
        drop(arena);
        m_one = other.m_one;   // the array, or the one child
        m_small = other.m_small;
        m_bits = uint8_t((m_bits & ~(kInArena | kCapLog)) | (other.m_bits & (kInArena | kCapLog)));
        other.m_one = nullptr;
        other.m_small = 0;
        other.m_bits = uint8_t(other.m_bits & ~(kInArena | kCapLog));
    }
    void erase(TNoTerminalNode** at)
    {
        const size_t n = size();
        TNoTerminalNode** e = begin() + n;
        for (TNoTerminalNode** p = at; p + 1 < e; ++p)
            *p = p[1];
        setSize(n - 1);
    }

    // The list is not the child list of a node (one built by hand).
    bool ownerless() const { return m_owner == kOwnerless; }
    void setOwnerless() { m_owner = kOwnerless; }

    // The owning node's data.
    static constexpr uint8_t kNodePooled = 0x40;     // allocated from the parser's node pool
    static constexpr uint8_t kNodeIncluded = 0x80;   // read from an included buffer
    bool nodeFlag(uint8_t flag) const { return m_bits & flag; }
    void setNodeFlag(uint8_t flag, bool on) { m_bits = uint8_t(on ? m_bits | flag : m_bits & ~flag); }
    int nodeRule() const { return m_rule; }
    void setNodeRule(int rule) { m_rule = int16_t(rule); }
    // The parent of a pooled node, by its number in the parser's pool (0: none).
    uint32_t nodeOwner() const { return m_owner; }
    void setNodeOwner(uint32_t owner) { m_owner = owner; }

    // The longest list whose count is kept in place.
    static constexpr uint32_t kSmall = 64;

private:
    static constexpr uint8_t kCapLog = 0x1f;    // capacity 1 << (log - 1); 0: no array
    static constexpr uint8_t kInArena = 0x20;   // the array is the arena's
    static constexpr uint32_t kOwnerless = 0xffffffff;   // see ownerless()
    static constexpr uint8_t kLarge = 0x80;     // in m_small: see large()
    uint32_t capacity() const
    {
        const uint32_t log = m_bits & kCapLog;
        return log ? uint32_t(1) << (log - 1) : 0;
    }
    // The array is larger than kSmall: its count is in the slot before it.
    bool large() const { return int8_t(m_small) < 0; }
    size_t largeSize() const
    {
        size_t n;
        std::memcpy(&n, m_heap - 1, sizeof n);
        return n;
    }
    void setSize(size_t n)
    {
        if (large())
            std::memcpy(m_heap - 1, &n, sizeof n);
        else
            m_small = uint8_t(n);
    }
    // The array is the list's own (not the arena's).
    void freeHeap() { delete[] (large() ? m_heap - 1 : m_heap); }
    void grow(ChildArena* arena);
    [[noreturn]] static void outOfRange();
    union {
        TNoTerminalNode* m_one = nullptr;   // the child while there is no array
        TNoTerminalNode** m_heap;
    };
    int16_t m_rule = 0;
    uint8_t m_small = 0;   // the count, or kLarge
    uint8_t m_bits = 0;    // kCapLog, kInArena and the node's flags
    uint32_t m_owner = 0;
};
static_assert(sizeof(NodeVector) == 16);
} // namespace parser_detail

// The child list of a node.
class TNoTerminalNodes {
public:
    // A list of a node is its child list (Owner is that node); nullptr
    // makes a list of its own.
    explicit TNoTerminalNodes(TNoTerminalNode* Owner = nullptr)
    {
        if (!Owner)
            m_items.setOwnerless();
    }
    ~TNoTerminalNodes();
    TNoTerminalNodes(const TNoTerminalNodes&) = delete;
    TNoTerminalNodes& operator=(const TNoTerminalNodes&) = delete;

    // A new node with the owner's parser and the given rule index, positions -1.
    TNoTerminalNode* Add(int NoTermIndex);
    // First child of that rule, -1 when none.
    int IndexOf(int NoTerminalIndex) const;
    // First child produced by the named rule; nullptr when the name or the child is missing.
    TNoTerminalNode* FindByNoTerminalName(const QString& AName) const;
    void Delete(int i);
    void Clear();
    int Count() const { return int(m_items.size()); }
    TNoTerminalNode* Items(int i) const { return m_items.at(size_t(i)); }
    TNoTerminalNode* operator[](int i) const { return Items(i); }
    // The node that owns the list.
    inline TNoTerminalNode* Node() const;

private:
    // Node() of a node's own list.
    inline TNoTerminalNode* listNode() const;
    friend class TNoTerminalNode;
    friend class TatSyntaxParser;
    void removeLast();
    static void freeNode(TNoTerminalNode* node);
    // The owner is the node that holds the list (see Node()).
    parser_detail::NodeVector m_items;
};

// One matched occurrence of a rule.
class TNoTerminalNode {
public:
    ~TNoTerminalNode() = default;
    TNoTerminalNode(const TNoTerminalNode&) = delete;
    TNoTerminalNode& operator=(const TNoTerminalNode&) = delete;

    // A rule index (at most TNoTerminals::kMaxRules), or -1.
    int NoTerminalIndex() const { return m_nodes.m_items.nodeRule(); }
    void SetNoTerminalIndex(int v) { m_nodes.m_items.setNodeRule(v); }
    int InputInitialPos() const { return m_inputInitialPos; }
    // Also records the parser's CurrentInclude as the node's buffer.
    inline void SetInputInitialPos(int v);
    int InputFinalPos() const { return m_inputFinalPos; }
    // Raises when the parser is reading another buffer than the node's.
    inline void SetInputFinalPos(int v);
    TNoTerminalNodes& Nodes() { return m_nodes; }
    const TNoTerminalNodes& Nodes() const { return m_nodes; }
    // The parser of a node of its pool; nullptr for a node made by hand.
    inline TatSyntaxParser* atSyntaxParser() const;
    TInclude* Include() const { return included() ? include() : nullptr; }

    inline TNoTerminalNodes* OwnerNodes() const;
    inline TNoTerminalNode* ParentNode() const;
    // The node's rule; nullptr without a parser or for an index outside the grammar.
    inline TNoTerminal* NoTerminal() const;
    // The node's text in its buffer.
    QString InputToken() const;
    // The same text as a view into the buffer (valid until the buffer changes).
    inline QStringView InputTokenView() const;
    // The node's text up to the first comment opener in it.
    QString StrToken() const;
    // Positions relative to the parent node (absolute for a node without parent).
    int InitialPos() const;
    void SetInitialPos(int v);
    int FinalPos() const;
    void SetFinalPos(int v);
    int TokenLenght() const { return m_inputFinalPos - m_inputInitialPos + 1; }
    void SetTokenLenght(int v) { SetInputFinalPos(m_inputInitialPos + v - 1); }

    TNoTerminalNode* Items(int i) const { return m_nodes.Items(i); }
    // Character at InputInitialPos + i of the node's buffer (#0 outside it).
    QChar GetInputChar(int i) const;
    // Replaces the node's text by s, drops its children and shifts the other nodes.
    void ChangeNodeString(const QString& s);

private:
    friend class TNoTerminalNodes;
    friend class TatSyntaxParser;
    friend struct parser_detail::NodeChunk;
    friend struct parser_detail::HandMadeNode;
    // Nodes are made by TNoTerminalNodes::Add (and a parser's pool).
    TNoTerminalNode() = default;
    inline void reset(int index, TNoTerminalNodes* owner);
    // reset for a node of a parser's pool made a child of one.
    inline void resetChild(int index, const TNoTerminalNode* parent);
    inline void setOwner(TNoTerminalNodes* owner);
    // A node not in a tree (given back to the pool, or waiting to be
    // released) links the next one in place of its positions.
    TNoTerminalNode* link() const
    {
        TNoTerminalNode* next;
        std::memcpy(&next, reinterpret_cast<const char*>(this) + offsetof(TNoTerminalNode, m_inputInitialPos), sizeof next);
        return next;
    }
    void setLink(TNoTerminalNode* next)
    {
        std::memcpy(reinterpret_cast<char*>(this) + offsetof(TNoTerminalNode, m_inputInitialPos), &next, sizeof next);
    }
    void resetIncluded();
    void setInitialPosSlow(int v);
    void setFinalPosSlow(int v);
    const QString& buffer() const;
    QStringView inputTokenViewSlow() const;
    // The node's range of text, cut to it as copyText cuts.
    inline QStringView viewIn(const QString& text) const;

    // The buffer the node was read from (an included one is kept by the
    // parser, for the few nodes that have one).
    TInclude* include() const;

    bool pooled() const { return m_nodes.m_items.nodeFlag(parser_detail::NodeVector::kNodePooled); }
    void setPooled(bool v) { m_nodes.m_items.setNodeFlag(parser_detail::NodeVector::kNodePooled, v); }
    // Read from an included buffer (see include()).
    bool included() const { return m_nodes.m_items.nodeFlag(parser_detail::NodeVector::kNodeIncluded); }
    void setIncluded(bool v) { m_nodes.m_items.setNodeFlag(parser_detail::NodeVector::kNodeIncluded, v); }

    // Also holds the node's rule index, flags and, in a parser's pool,
    // its parent (a node made by hand keeps it before the node: HandMadeNode).
    TNoTerminalNodes m_nodes{this};
    alignas(8) int m_inputInitialPos = -1;   // (a node is known by its 8-byte words: see NodeChunk)
    int m_inputFinalPos = -1;
};

namespace parser_detail {
// The nodes of a parser's pool come in chunks of one page, aligned to
// their size, whose head names the parser: a pooled node finds its
// parser from its own address, and needs no pointer of its own to it. The
// head is written whenever a parser takes the chunk.
// A pooled node is known by its number: its chunk's index and its place in
// the chunk in 8-byte words (never 0: the head comes first; 0 names no node).
struct alignas(kPage) NodeChunk {
    static constexpr size_t kBytes = kPage;
    static constexpr size_t kHead = 16;
    static constexpr size_t kNodes = (kBytes - kHead) / sizeof(TNoTerminalNode);
    static constexpr unsigned kSlotBits = 9;
    // A parser's chunks are numbered below this (its nodes take 32 GB then).
    static constexpr size_t kMaxChunks = size_t(1) << (32 - kSlotBits);
    TatSyntaxParser* parser = nullptr;
    uint32_t index = 0;   // in the parser's list of chunks
    // Nodes of the current tree a releasing scan gave up, with the nodes
    // of the chunk no tree uses (see TatSyntaxParser::ScanSyntaxTree).
    uint32_t released = 0;
    TNoTerminalNode nodes[kNodes];

    static NodeChunk* of(const TNoTerminalNode* node)
    {
        return reinterpret_cast<NodeChunk*>(reinterpret_cast<uintptr_t>(node) & ~uintptr_t(kBytes - 1));
    }
    static uint32_t numberOf(const TNoTerminalNode* node)
    {
        return of(node)->index << kSlotBits | uint32_t((reinterpret_cast<uintptr_t>(node) & (kBytes - 1)) >> 3);
    }
};
static_assert(sizeof(NodeChunk) == NodeChunk::kBytes);
static_assert(offsetof(NodeChunk, nodes) == NodeChunk::kHead);
static_assert(NodeChunk::kBytes >> 3 == size_t(1) << NodeChunk::kSlotBits);
static_assert(sizeof(TNoTerminalNode) % 8 == 0);

// A node made by hand (outside any parser's pool), with its owner list.
struct HandMadeNode {
    TNoTerminalNodes* owner = nullptr;
    TNoTerminalNode node;

    static HandMadeNode* of(const TNoTerminalNode* node)
    {
        return reinterpret_cast<HandMadeNode*>(reinterpret_cast<uintptr_t>(node) - offsetof(HandMadeNode, node));
    }
};
} // namespace parser_detail

// -------------------------------------------------------------- comments

class TSyntaxComments;

class TSyntaxComment {
public:
    const QString& OpenString() const { return m_openString; }
    void SetOpenString(const QString& v);
    const QString& CloseString() const { return m_closeString; }
    void SetCloseString(const QString& v);
    // When not empty the opener counts only at position 1 or right after one of these characters.
    const QString& PriorDelims() const { return m_priorDelims; }
    void SetPriorDelims(const QString& v);

private:
    friend class TSyntaxComments;
    explicit TSyntaxComment(TSyntaxComments* owner) : m_owner(owner) {}
    QString m_openString;
    QString m_closeString;
    QString m_priorDelims;
    TSyntaxComments* m_owner;
};

class TSyntaxComments {
public:
    TSyntaxComments() = default;
    TSyntaxComments(const TSyntaxComments&) = delete;
    TSyntaxComments& operator=(const TSyntaxComments&) = delete;

    TSyntaxComment* Add(const QString& AOpenString, const QString& ACloseString);
    void Delete(int i);
    void Clear();
    int Count() const { return int(m_items.size()); }
    TSyntaxComment* Items(int Index) const { return m_items.at(size_t(Index)).get(); }
    TSyntaxComment* operator[](int Index) const { return Items(Index); }
    // Changes with every edit of the list or of an item.
    unsigned Version() const { return m_version; }

private:
    friend class TSyntaxComment;
    std::vector<std::unique_ptr<TSyntaxComment>> m_items;
    unsigned m_version = 1;
};

// -------------------------------------------------------------- includes

class TInclude {
public:
    QString Name;
    QObject* InfoObject = nullptr;  // supplied by the include handler, not owned
    QString InputBuffer;
};

class TIncludes {
public:
    TIncludes() = default;
    TIncludes(const TIncludes&) = delete;
    TIncludes& operator=(const TIncludes&) = delete;
    TInclude* Add();
    int IndexOf(const QString& AName) const;
    TInclude* FindByName(const QString& AName) const;
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    TInclude* Items(int i) const { return m_items.at(size_t(i)).get(); }

private:
    std::vector<std::unique_ptr<TInclude>> m_items;
};

// The input state saved when an include begins.
class TSavedInput {
public:
    TInclude* SavedInclude = nullptr;
    int SavedInputPosition = 0;
    int SavedMaxInputPosition = 0;
    QString SavedInputBuffer;

private:
    friend class TatSyntaxParser;
    int m_savedEndPos = 0;
};

// Used as a stack; the last item is the innermost.
class TSavedInputs {
public:
    TSavedInputs() = default;
    TSavedInputs(const TSavedInputs&) = delete;
    TSavedInputs& operator=(const TSavedInputs&) = delete;
    TSavedInput* Add();
    void Delete(int i);
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    TSavedInput* Items(int i) const { return m_items.at(size_t(i)).get(); }

private:
    std::vector<std::unique_ptr<TSavedInput>> m_items;
};

// ----------------------------------------------------------------- parser

class TatSyntaxParser {
public:
    TatSyntaxParser();
    ~TatSyntaxParser();
    TatSyntaxParser(const TatSyntaxParser&) = delete;
    TatSyntaxParser& operator=(const TatSyntaxParser&) = delete;

    // Matches the whole input against rule 0 and builds the tree. Syntax
    // errors are results (MaxInputPos is the farthest position reached);
    // grammar errors raise EParserError when the recogniser reaches them,
    // including a reference to a rule name that no rule has and a rule that
    // is entered again at the position where it is already being matched.
    // A repetition ends at a step that consumes nothing.
    TParsingResults CheckLanguage();
    // While set, a match of a rule marked CompactEmptyTail whose children
    // after its first matched nothing keeps its first child alone: for a
    // tree that only a compile's scan reads (its handlers know that shape).
    void SetCompactTails(bool v) { m_compactTails = v; }
    // Matches the input against rule 0 (rule index -1) without keeping a
    // tree: nodes go to a scratch list that is dropped afterwards. The tree of
    // the last CheckLanguage is left as it is.
    TParsingResults CheckExpression();
    // Scans the whole tree; returns true. A releasing scan (a compile that
    // makes code) moves each scanned node of a rule marked ReleaseAfterScan
    // to a node of its own; its subtree is given up when memory is wanted
    // (see Reclaimer), the first scanned first, and its blocks go back to
    // the pool; once the scan has ended, the rest of the tree after them
    // (the root keeps no children).
    bool ScanSyntaxTree(bool releaseScanned = false);
    void ScanNode(TNoTerminalNode* ANode);
    // What gives the subtrees of the statements a releasing scan scanned
    // when memory is wanted: set during the scan, and by the code's binding
    // (until the tree goes).
    block_store_detail::Reclaimer Reclaimer();
    void Clear();

    // The deepest node whose positions contain p.
    TNoTerminalNode* FindNodeByPosition(int p) const;
    // Applies every rule's OnNodeStringChange, children first; returns Input.
    QString RebuildFromNodes();
    bool TestInputString(int APos, const QString& s, bool ACaseSensitive) const;
    // Starts reading an included buffer; only from a remark handler. An
    // include not read yet is asked of OnIncludeInput, which fills an empty
    // buffer; an included buffer ends at its own length.
    void IncludeInput(const QString& AName);
    QString GetCustomLexeme(int i) const;
    void SetCustomLexeme(int i, const QString& Value);

    bool Parsing() const { return m_parsing; }
    int Effort() const { return m_effort; }
    TNoTerminalNode* Node() const { return m_root; }
    TNoTerminals& NoTerminals() { return m_noTerminals; }
    const TNoTerminals& NoTerminals() const { return m_noTerminals; }
    const QStringList& Grammar() const { return m_grammar; }
    // Reloads every rule (their handlers must be assigned again).
    void SetGrammar(const QStringList& lines);
    const QString& Input() const
    {
        restoreText();
        return m_input;
    }
    // Only while a remark handler runs.
    void SetInput(const QString& v);
    const QStringList& Strings() const { return m_strings; }
    // Sets Input to the lines, each followed by CR LF. A caller that holds
    // that text already (the lines views into it) passes it as joined: the
    // input shares it instead of a copy, when it is that text.
    void SetStrings(const QStringList& lines, const QString& joined = QString());
    // The main input joined from the lines goes until it is read again
    // (joined anew then): a compile that gave up its tree reads it no more.
    // Kept while an included buffer is read, and once the text was changed
    // other than by SetStrings.
    void DropText();
    int ScanningInputPos() const { return m_scanningInputPos; }
    // For a handler that stands for a node the tree left out (see
    // TNoTerminal::CompactEmptyTail): the position that node had.
    void SetScanningInputPos(int pos) { m_scanningInputPos = pos; }
    bool DisableBranching() const { return m_disableBranching; }
    void SetDisableBranching(bool v) { m_disableBranching = v; }
    QChar StringDelimitter() const { return m_stringDelimitter; }
    void SetStringDelimitter(QChar v)
    {
        m_stringDelimitter = v;
        grammarChanged();
    }
    int CurrentInputPos() const { return m_currentInputPos; }
    void SetCurrentInputPos(int v);
    int CurrentMaxInputPos() const { return m_currentMaxInputPos; }
    void SetCurrentMaxInputPos(int v);
    bool ContinueOnRemarks() const { return m_continueOnRemarks; }
    void SetContinueOnRemarks(bool v);
    int TargetPos() const { return m_targetPos; }
    void SetTargetPos(int v) { m_targetPos = v; }
    bool AllowUnicodeIds() const { return m_allowUnicodeIds; }
    void SetAllowUnicodeIds(bool v)
    {
        m_allowUnicodeIds = v;
        grammarChanged();
    }
    // How deep rule matches may nest: a rule reached from the end of the rule
    // that reaches it, or at that rule's start, does not nest deeper.
    int MaxNesting() const { return m_maxNesting; }
    void SetMaxNesting(int v) { m_maxNesting = v; }
    TSyntaxComments& Comments() { return m_comments; }
    TSavedInputs& SavedInputs() { return m_savedInputs; }
    TIncludes& Includes() { return m_includes; }
    TInclude* CurrentInclude() const { return m_currentInclude; }
    bool ProcessingRemarks() const { return m_processingRemarks; }

    const TExtractRemarkEvent& OnExtractRemark() const { return m_onExtractRemark; }
    void SetOnExtractRemark(TExtractRemarkEvent v) { m_onExtractRemark = std::move(v); }
    const TNodeNotifyEvent& OnRefuseNode() const { return m_onRefuseNode; }
    void SetOnRefuseNode(TNodeNotifyEvent v) { m_onRefuseNode = std::move(v); }
    const TRefuseInputEvent& OnRefuseRemarks() const { return m_onRefuseRemarks; }
    void SetOnRefuseRemarks(TRefuseInputEvent v) { m_onRefuseRemarks = std::move(v); }
    const TIncludeInputEvent& OnIncludeInput() const { return m_onIncludeInput; }
    void SetOnIncludeInput(TIncludeInputEvent v) { m_onIncludeInput = std::move(v); }
    const TNodeNotifyEvent& OnNewNode() const { return m_onNewNode; }
    void SetOnNewNode(TNodeNotifyEvent v) { m_onNewNode = std::move(v); }

private:
    friend class TNoTerminal;
    friend class TNoTerminals;
    friend class TNoTerminalNode;
    friend class TNoTerminalNodes;
    // node pool: the nodes given back, last first, then the chunks' nodes in order
    TNoTerminalNode* allocNode()
    {
        TNoTerminalNode* node = m_freeNodes;
        if (node)
            m_freeNodes = nextFree(node);
        else if (m_fresh != m_freshEnd)
            node = m_fresh++;
        else
            node = nextChunk();
        node->m_nodes.m_items.clear();  // links left by the node's last use
        return node;
    }
    // A free node links the next one in place of its positions.
    static TNoTerminalNode* nextFree(TNoTerminalNode* node) { return node->link(); }
    void pushFree(TNoTerminalNode* node)
    {
        node->setLink(m_freeNodes);
        m_freeNodes = node;
    }
    // The pooled node of that number (see NodeChunk).
    TNoTerminalNode* nodeNumbered(uint32_t number) const
    {
        const uint32_t k = number >> parser_detail::NodeChunk::kSlotBits;
        const uint32_t words = number & ((uint32_t(1) << parser_detail::NodeChunk::kSlotBits) - 1);
        return reinterpret_cast<TNoTerminalNode*>(reinterpret_cast<char*>(m_nodeBlocks[k / kChunksPerBlock] + k % kChunksPerBlock) + words * 8);
    }
    TNoTerminalNode* nextChunk();
    // The key the node blocks are given back to the pool under: a member no
    // store of blocks starts at, so that no other owner shares it.
    const void* poolKey() const { return &m_nodeBlocks; }
    void takeNodeBlock(size_t b);
    void buildChunk(size_t b, size_t c);
    void giveNodeBlock(size_t b, bool destroy);
    void releaseNode(TNoTerminalNode* node);
    // releasing scans
    void sealPool();
    void scanned(TNoTerminalNode* node, TNoTerminalNode** slot, size_t pendingMark);
    void reclaim();
    void dropPending();
    void releaseSubtree(TNoTerminalNode* node);
    void releasedNode(TNoTerminalNode* node);
    void chunkReleased(parser_detail::NodeChunk* chunk);
    void recyclePool();
    void retireCompiled(std::unique_ptr<parser_detail::CompiledBody> body);
    void retireRule(std::unique_ptr<TNoTerminal> rule);

    // The recorded first-character failures no longer hold.
    void grammarChanged() { ++m_failEpoch; }
    void markProbesUnusable()
    {
        if (!m_probes.empty())
            m_probes.back().unusable = true;
    }
    void clearRemarkMark()
    {
        m_lastRemarkPos = 0;
        if (!m_probes.empty())
            m_probes.back().clearsRemark = true;
    }

    // recogniser (parser_match.cpp)
    TParsingResults runCheck(TNoTerminalNode* target, int ruleIndex);
    bool matchSeq(TNoTerminalNodes* nodes, const parser_detail::CompiledBody& body, int seqIndex,
                  int startPos, int ruleIndex, TParsingResults& R);
    void matchInput(TNoTerminalNodes* nodes, const parser_detail::CompiledBody& body, int ruleIndex,
                    TParsingResults& R);
    const parser_detail::CompiledBody& startBody();
    void setBuffer(const QString& text);
    // The main input joined again from the lines if DropText dropped it.
    void restoreText() const
    {
        if (m_textDropped)
            const_cast<TatSyntaxParser*>(this)->joinText();
    }
    void joinText();
    char16_t charAt(int p) const { return unsigned(p - 1) < unsigned(m_bufLen) ? m_buf[p - 1] : char16_t(0); }
    void refreshBuffer();
    bool atInputEnd(int& p, TParsingResults& R);
    bool popSavedInput(int& p, TParsingResults& R);
    void skipComments(int& p, TParsingResults& R);
    bool commentFreeAt(int p);
    void skipCommentsSlow(int& p, TParsingResults& R);
    bool inputMatchesAt(const QString& s, int p) const;
    void rebuildCommentTable();
    void refuse(TNoTerminalNodes* nodes, int note, int q);
    void refuseSlow(TNoTerminalNodes* nodes, int note, int q);
    [[noreturn]] void raiseGrammarError(int kind, int ruleIndex) const;

    // tree edits
    static void shiftOne(TNoTerminalNode* node, int oldFinal, int d);
    void shiftNodePositions(TNoTerminalNode* changed, int oldFinal, int d);
    void shiftTree(TNoTerminalNode* node, TNoTerminalNode* changed, int oldFinal, int d);
    void collectNodes(TNoTerminalNode* node);
    void rebuildNode(TNoTerminalNode* node);
    const QString& bufferOf(const TInclude* include) const;
    void replaceText(TInclude* include, int from, int to, const QString& s);

    // state
    bool m_parsing = false;
    int m_effort = 0;
    TNoTerminalNode* m_root = nullptr;
    TNoTerminals m_noTerminals;
    QString m_startBodyText;
    std::unique_ptr<parser_detail::CompiledBody> m_startBody;
    QStringList m_grammar;
    QString m_input;       // the buffer being read
    QString m_mainInput;   // the main input
    QStringList m_strings;
    // The lines joined, as the caller of SetStrings held them (may be empty).
    QString m_joined;
    // m_mainInput is the lines joined (SetStrings), not changed since.
    bool m_textOfStrings = false;
    // m_mainInput and m_input were dropped (see DropText).
    bool m_textDropped = false;
    int m_scanningInputPos = 0;
    bool m_disableBranching = false;
    QChar m_stringDelimitter = QLatin1Char('\'');
    std::array<QString, 10> m_customLexemes;
    int m_currentInputPos = 0;
    int m_currentMaxInputPos = 0;
    int m_endPos = 0;  // end of the buffer being read (the target position when set)
    int m_targetPos = 0;
    TSyntaxComments m_comments;
    TExtractRemarkEvent m_onExtractRemark;
    TNodeNotifyEvent m_onRefuseNode;
    TRefuseInputEvent m_onRefuseRemarks;
    bool m_continueOnRemarks = false;
    TIncludeInputEvent m_onIncludeInput;
    TSavedInputs m_savedInputs;
    TInclude* m_currentInclude = nullptr;
    bool m_processingRemarks = false;
    TIncludes m_includes;
    int m_lastRemarkPos = 0;
    TNodeNotifyEvent m_onNewNode;
    bool m_allowUnicodeIds = false;
    int m_maxNesting = 1000;

    // fast access to the buffer being read
    const char16_t* m_buf = nullptr;
    int m_bufLen = 0;
    // first characters of the comment openers (both cases), rebuilt when the
    // list changes; m_commentTableVersion is 0 (never current) while remarks
    // are continued on
    std::array<bool, 128> m_openerFirst{};
    bool m_openerNonAscii = false;
    // per first character: the second characters (A-Z folded, as bits) of
    // the openers it starts, or any when one is a single character or goes
    // on with a character of 128 or above
    std::array<std::array<uint64_t, 2>, 128> m_openerSecond{};
    std::array<bool, 128> m_openerAnySecond{};
    unsigned m_commentTableVersion = 0;
    // A position of the buffer found to start no comment (0: none), while
    // the buffer, its end and the comment list stay as they are.
    int m_noCommentAt = 0;

    // node pool: nodes are reused; abandoned branches go back to the free list
    // The chunks come in blocks of the shared block pool; a block whose
    // nodes a releasing scan gave up goes back to it (nullptr here).
    static constexpr size_t kChunksPerBlock = block_store_detail::kPoolBlock / sizeof(parser_detail::NodeChunk);
    std::vector<parser_detail::NodeChunk*> m_nodeBlocks;
    std::vector<uint8_t> m_blockReleased;   // per block: its chunks wholly released
    std::vector<uint8_t> m_blockBuilt;      // per block: its chunks made so far (the first ones)
    static_assert(kChunksPerBlock < 256);
    size_t m_nextChunk = 0;   // the chunk whose nodes come after m_freshEnd
    TNoTerminalNode* m_fresh = nullptr;   // nodes of the current chunk not used yet
    TNoTerminalNode* m_freshEnd = nullptr;
    TNoTerminalNode* m_freeNodes = nullptr;   // nodes given back
    bool m_releaseScanned = false;   // a releasing scan runs (see ScanSyntaxTree)
    bool m_compactTails = false;     // see SetCompactTails
    // The node's children after its first given up where they all matched
    // nothing (see TNoTerminal::CompactEmptyTail).
    void compactEmptyTail(TNoTerminalNode* node);
    // The statements a releasing scan scanned, their subtrees released up
    // to m_walked (kept until the tree goes).
    std::vector<TNoTerminalNode*> m_pendingRelease;
    size_t m_walked = 0;
    bool m_sealed = false;      // the nodes no tree holds are counted released
    bool m_scanDone = false;    // the releasing scan ended: the whole tree may go
    size_t m_blocksGiven = 0;   // node blocks given back
    parser_detail::ChildArena m_childArena;
    // releaseNode's list of nodes still to release (kept between calls)
    std::vector<TNoTerminalNode*> m_releasing;

    // RebuildFromNodes: every node of the tree, sorted by descending InputFinalPos
    std::vector<TNoTerminalNode*> m_tempNodes;
    // The slot of each node in that list (kept out of the nodes, which
    // need it only then).
    std::unordered_map<const TNoTerminalNode*, size_t> m_tempSlots;
    // The included buffer of each node read from one.
    std::unordered_map<const TNoTerminalNode*, TInclude*> m_nodeIncludes;
    bool m_rebuilding = false;

    // start position of the innermost match of each rule (left-recursion guard)
    struct ActiveRule {
        int pos = -1;
        const TInclude* include = nullptr;
    };
    std::vector<ActiveRule> m_activeRules;

    // A rule match that fails at its first character without reading it
    // (as most alternatives tried do) has an outcome that depends on the
    // rule and that character alone: it is recorded once and replayed, for
    // ASCII characters, until the grammar changes or the next check.
    struct FirstFailure {
        uint32_t epoch = 0;   // valid while it equals m_failEpoch
        uint8_t result = srNotDefined;   // a TSyntaxResult
        uint8_t firstStatus = srNotDefined;   // of the first sequence that failed
        bool clearsRemark = false;
        // The rule read this character or was accepted here: it is not
        // watched again at it (it would read it or be accepted again).
        bool hopeless = false;
        char16_t suggestion = 0;
        int syntaxPos = 0;
        int firstRule = 0;   // the rule of the first sequence that failed
        int effort = 0;
        int rulesFrom = 0;   // the rules entered, in m_failRules
        int rulesCount = 0;
    };
    // A rule match being watched for such a failure.
    struct FailureProbe {
        int start;
        int rule;
        int effort;
        int rulesFrom;   // in m_probeRules
        uint32_t epoch;
        bool unusable = false;
        bool clearsRemark = false;
        bool haveFirst = false;
        TSyntaxResult firstStatus = srNotDefined;
        int firstRule = 0;
    };
    bool replayable(const FirstFailure& known, int p) const;
    void replay(const FirstFailure& known, int p, TParsingResults& R);
    void endProbe(bool accepted, const TParsingResults& R);
    void recordFailure(const FailureProbe& probe, const TParsingResults& R);
    void markHopeless(const FailureProbe& probe);
    // The entry a watched match records into; nil at a character of 128 or above.
    FirstFailure* probedFailure(const FailureProbe& probe);
    void resetFailures();
    static_assert(sizeof(FirstFailure) == 32);
    // The entries of a rule, one per character below 128, in chunks of 16
    // characters. A rule gets its row, and a row its chunk, when a failure
    // there is first recorded: a short script fills few of them.
    struct FailureChunk {
        FirstFailure items[16];
    };
    struct FailureRow {
        constexpr FailureRow() { std::fill(std::begin(chunks), std::end(chunks), &s_noChunk); }
        const FailureChunk* chunks[8];
        static const FailureChunk s_noChunk;
    };
    class FailureTable {
    public:
        // The entry of the rule at c (below 128); one never valid (epoch 0)
        // while the rule has no chunk for c.
        const FirstFailure& find(int rule, char16_t c) const
        {
            const FailureRow* row = size_t(rule) < m_rows.size() ? m_rows[size_t(rule)] : &s_none;
            return row->chunks[c >> 4]->items[c & 15];
        }
        // The entry, the rule's row and chunk made (never valid entries) if
        // need be.
        FirstFailure& at(int rule, char16_t c);

    private:
        static const FailureRow s_none;
        std::vector<const FailureRow*> m_rows;   // &s_none: no row
        TBlockStore<FailureRow, 64> m_store;
        TBlockStore<FailureChunk, 32> m_chunks;
    };
    FailureTable m_firstFailures;
    std::vector<FailureProbe> m_probes;
    std::vector<int> m_probeRules;
    std::vector<int> m_failRules;
    uint32_t m_failEpoch = 1;

    // grammar parts replaced while a check runs, freed when it ends
    std::vector<std::unique_ptr<parser_detail::CompiledBody>> m_retiredBodies;
    std::vector<std::unique_ptr<TNoTerminal>> m_retiredRules;
};

static_assert(sizeof(void*) != 8 || sizeof(TNoTerminalNode) == 24, "a parse node takes 24 bytes");

inline TatSyntaxParser* TNoTerminalNode::atSyntaxParser() const
{
    return pooled() ? parser_detail::NodeChunk::of(this)->parser : nullptr;
}

// The common case inline: a node of its parser's main input.
inline QStringView TNoTerminalNode::InputTokenView() const
{
    TatSyntaxParser* const parser = atSyntaxParser();
    if (!parser || included() || parser->m_textDropped)
        return inputTokenViewSlow();
    return viewIn(parser->m_mainInput);
}

inline QStringView TNoTerminalNode::viewIn(const QString& text) const
{
    const int from = std::max(m_inputInitialPos, 1);
    const int count = m_inputFinalPos - m_inputInitialPos + 1;
    if (count <= 0 || from > text.size())
        return QStringView();
    return QStringView(text).mid(from - 1, count);
}

inline TNoTerminal* TNoTerminalNode::NoTerminal() const
{
    const int index = NoTerminalIndex();
    TatSyntaxParser* const parser = atSyntaxParser();
    if (!parser || unsigned(index) >= unsigned(parser->m_noTerminals.Count()))
        return nullptr;
    return parser->m_noTerminals.Items(index);
}

inline TNoTerminalNode* TNoTerminalNodes::Node() const
{
    return m_items.ownerless() ? nullptr : listNode();
}

inline TNoTerminalNode* TNoTerminalNodes::listNode() const
{
    // The child list of a node is its member m_nodes.
    constexpr size_t at = offsetof(TNoTerminalNode, m_nodes);
    return reinterpret_cast<TNoTerminalNode*>(reinterpret_cast<char*>(const_cast<TNoTerminalNodes*>(this)) - at);
}

// The common cases inline: a node of the main input, read while no
// included buffer is.
inline void TNoTerminalNode::reset(int index, TNoTerminalNodes* owner)
{
    SetNoTerminalIndex(index);
    m_inputInitialPos = -1;
    m_inputFinalPos = -1;
    if (included())
        resetIncluded();
    setOwner(owner);
}

inline void TNoTerminalNode::resetChild(int index, const TNoTerminalNode* parent)
{
    SetNoTerminalIndex(index);
    m_inputInitialPos = -1;
    m_inputFinalPos = -1;
    if (included())
        resetIncluded();
    m_nodes.m_items.setNodeOwner(parser_detail::NodeChunk::numberOf(parent));
}

inline TNoTerminalNodes* TNoTerminalNode::OwnerNodes() const
{
    if (!pooled())
        return parser_detail::HandMadeNode::of(this)->owner;
    const uint32_t owner = m_nodes.m_items.nodeOwner();
    return owner ? &parser_detail::NodeChunk::of(this)->parser->nodeNumbered(owner)->m_nodes : nullptr;
}

inline TNoTerminalNode* TNoTerminalNode::ParentNode() const
{
    if (!pooled()) {
        const TNoTerminalNodes* const owner = parser_detail::HandMadeNode::of(this)->owner;
        return owner ? owner->Node() : nullptr;
    }
    const uint32_t owner = m_nodes.m_items.nodeOwner();
    return owner ? parser_detail::NodeChunk::of(this)->parser->nodeNumbered(owner) : nullptr;
}

// The owner of a pooled node is a pooled node of its parser (or none).
inline void TNoTerminalNode::setOwner(TNoTerminalNodes* owner)
{
    if (pooled())
        m_nodes.m_items.setNodeOwner(owner ? parser_detail::NodeChunk::numberOf(owner->Node()) : 0);
    else
        parser_detail::HandMadeNode::of(this)->owner = owner;
}

inline void TNoTerminalNode::SetInputInitialPos(int v)
{
    if (included() || (pooled() && atSyntaxParser()->m_currentInclude)) {
        setInitialPosSlow(v);
        return;
    }
    m_inputInitialPos = v;
}

inline void TNoTerminalNode::SetInputFinalPos(int v)
{
    if (included() || (pooled() && atSyntaxParser()->m_currentInclude)) {
        setFinalPosSlow(v);
        return;
    }
    m_inputFinalPos = v;
}

// Converts a 0-based offset in the text of a string list (each line followed
// by CR LF) into a 1-based row and column.
void GetRowColFromStrings(const QStringList& Strings, int APos, int& Row, int& Col);

// Splits a text into lines the way a string list takes its text: at CR LF,
// CR or LF; a line break at the very end adds no empty line (defined below
// the compiler, with the reading of source files: engine/host/library.cpp).
QStringList StringsFromText(const QString& text);
