// Parser object, parse tree, comments, includes, tree scanning and tree edits.
#include "engine/compiler/parser.h"
#include "engine/names.h"
#include "engine/compiler/parser_compiled.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

using namespace parser_detail;

namespace {

const QString& emptyString()
{
    static const QString empty;
    return empty;
}

void deleteHandMade(TNoTerminalNode* node)
{
    delete HandMadeNode::of(node);
}

} // namespace

// ------------------------------------------------------------- NodeVector

void parser_detail::NodeVector::outOfRange()
{
    throw std::out_of_range("NodeVector::at");
}

TNoTerminalNode** parser_detail::ChildArena::takeBlock(uint32_t count)
{
    auto** first = static_cast<TNoTerminalNode**>(block_store_detail::takePoolBlock(this));
    Head* const head = reinterpret_cast<Head*>(first);
    head->used = 0;
    head->index = uint32_t(m_blocks.size());
    m_blocks.push_back(head);
    m_at = first + 1;
    m_left = kSlots - 1;
    return take(count);
}

void parser_detail::ChildArena::giveBlock(Head* head)
{
    m_blocks[head->index] = nullptr;
    block_store_detail::givePoolBlock(head, this);
    ++m_given;
}

void parser_detail::ChildArena::seal()
{
    for (size_t k = 0; k < m_returned.size(); ++k) {
        for (TNoTerminalNode** room = m_returned[k]; room;) {
            auto** const next = reinterpret_cast<TNoTerminalNode**>(room[0]);
            release(room, uint32_t(1) << k);
            room = next;
        }
        m_returned[k] = nullptr;
    }
}

parser_detail::ChildArena::~ChildArena()
{
    for (Head* head : m_blocks)
        if (head)
            block_store_detail::givePoolBlock(head);
    block_store_detail::disownPoolBlocks(this);
}

void parser_detail::NodeVector::grow(ChildArena* arena)
{
    const uint32_t old = capacity();
    const size_t count = size();
    const uint32_t cap = old ? old * 2 : 4;
    const bool inArena = arena && cap <= ChildArena::kLargest;
    const bool large = cap > kSmall;   // the count goes before the children
    auto** heap = inArena ? arena->take(cap) : large ? new TNoTerminalNode*[cap + 1] + 1 : new TNoTerminalNode*[cap];
    std::copy(begin(), end(), heap);
    if (old && !(m_bits & kInArena))
        freeHeap();
    else if (old && arena)
        arena->giveBack(m_heap, old);   // the parser's own arena: its nodes' lists come from it
    m_heap = heap;
    m_bits = uint8_t((m_bits & ~(kCapLog | kInArena)) | (std::countr_zero(cap) + 1) | (inArena ? kInArena : 0));
    if (large) {
        m_small = kLarge;
        std::memcpy(m_heap - 1, &count, sizeof count);
    }
}

// ------------------------------------------------------- TNoTerminalNodes

TNoTerminalNodes::~TNoTerminalNodes()
{
    Clear();
}

TNoTerminalNode* TNoTerminalNodes::Add(int NoTermIndex)
{
    // Children of a pooled node's own list come from the parser's pool; every
    // pooled node in use is then part of the parser's tree.
    TNoTerminalNode* const owner = Node();
    TatSyntaxParser* parser = owner ? owner->atSyntaxParser() : nullptr;
    const bool pooled = parser != nullptr;
    TNoTerminalNode* node = pooled ? parser->allocNode() : &(new HandMadeNode)->node;
    node->reset(NoTermIndex, this);
    m_items.push_back(node, pooled ? &parser->m_childArena : nullptr);
    return node;
}

int TNoTerminalNodes::IndexOf(int NoTerminalIndex) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->NoTerminalIndex() == NoTerminalIndex)
            return int(i);
    return -1;
}

TNoTerminalNode* TNoTerminalNodes::FindByNoTerminalName(const QString& AName) const
{
    TNoTerminalNode* const owner = Node();
    TatSyntaxParser* parser = owner ? owner->atSyntaxParser() : nullptr;
    if (!parser)
        return nullptr;
    const int index = parser->NoTerminals().IndexOf(AName);
    if (index < 0)
        return nullptr;
    const int i = IndexOf(index);
    return i < 0 ? nullptr : m_items[size_t(i)];
}

void TNoTerminalNodes::freeNode(TNoTerminalNode* node)
{
    if (TatSyntaxParser* parser = node->atSyntaxParser())
        parser->releaseNode(node);
    else
        deleteHandMade(node);
}

void TNoTerminalNodes::Delete(int i)
{
    if (i < 0 || i >= Count())
        return;
    TNoTerminalNode* node = m_items[size_t(i)];
    m_items.erase(m_items.begin() + i);
    node->setOwner(nullptr);
    freeNode(node);
}

void TNoTerminalNodes::removeLast()
{
    TNoTerminalNode* node = m_items.back();
    m_items.pop_back();
    node->setOwner(nullptr);
    freeNode(node);
}

void TNoTerminalNodes::Clear()
{
    while (!m_items.empty())
        removeLast();
}

// -------------------------------------------------------- TNoTerminalNode

void TNoTerminalNode::resetIncluded()
{
    if (TatSyntaxParser* parser = atSyntaxParser())
        parser->m_nodeIncludes.erase(this);
    setIncluded(false);
}

TInclude* TNoTerminalNode::include() const
{
    TatSyntaxParser* const parser = atSyntaxParser();
    if (!included() || !parser)
        return nullptr;
    const auto it = parser->m_nodeIncludes.find(this);
    return it == parser->m_nodeIncludes.end() ? nullptr : it->second;
}

void TNoTerminalNode::setInitialPosSlow(int v)
{
    m_inputInitialPos = v;
    TatSyntaxParser* const parser = atSyntaxParser();
    TInclude* include = parser ? parser->m_currentInclude : nullptr;
    if (include) {
        parser->m_nodeIncludes[this] = include;
        setIncluded(true);
    } else if (included()) {
        parser->m_nodeIncludes.erase(this);
        setIncluded(false);
    }
}

void TNoTerminalNode::setFinalPosSlow(int v)
{
    TatSyntaxParser* const parser = atSyntaxParser();
    if (parser && parser->m_currentInclude != Include())
        throw Exception(QStringLiteral(
            "Invalid included input buffer. Each nodes must begin and end on the same input buffer"));
    m_inputFinalPos = v;
}

const QString& TNoTerminalNode::buffer() const
{
    TatSyntaxParser* const parser = atSyntaxParser();
    return parser ? parser->bufferOf(Include()) : emptyString();
}

QString TNoTerminalNode::InputToken() const
{
    return copyText(buffer(), m_inputInitialPos, m_inputFinalPos - m_inputInitialPos + 1);
}

QStringView TNoTerminalNode::inputTokenViewSlow() const { return viewIn(buffer()); }

QString TNoTerminalNode::StrToken() const
{
    const QString token = InputToken();
    TatSyntaxParser* const parser = atSyntaxParser();
    if (!parser)
        return token;
    const TSyntaxComments& comments = parser->m_comments;
    const int len = int(token.size());
    for (int k = 1; k <= len; ++k) {
        for (int c = 0; c < comments.Count(); ++c) {
            const TSyntaxComment* comment = comments.Items(c);
            const QString& open = comment->OpenString();
            if (open.isEmpty() || k + open.size() - 1 > len)
                continue;
            bool match = true;
            for (int i = 0; i < open.size() && match; ++i)
                match = names::foldAscii(token[k - 1 + i].unicode()) == names::foldAscii(open[i].unicode());
            if (!match)
                continue;
            if (comment->PriorDelims().isEmpty() || k == 1 || comment->PriorDelims().contains(token[k - 2]))
                return token.left(k - 1);
        }
    }
    return token;
}

int TNoTerminalNode::InitialPos() const
{
    const TNoTerminalNode* parent = ParentNode();
    return parent ? m_inputInitialPos - parent->m_inputInitialPos + 1 : m_inputInitialPos;
}

void TNoTerminalNode::SetInitialPos(int v)
{
    const TNoTerminalNode* parent = ParentNode();
    SetInputInitialPos(parent ? v + parent->m_inputInitialPos - 1 : v);
}

int TNoTerminalNode::FinalPos() const
{
    const TNoTerminalNode* parent = ParentNode();
    return parent ? m_inputFinalPos - parent->m_inputInitialPos + 1 : m_inputFinalPos;
}

void TNoTerminalNode::SetFinalPos(int v)
{
    const TNoTerminalNode* parent = ParentNode();
    SetInputFinalPos(parent ? v + parent->m_inputInitialPos - 1 : v);
}

QChar TNoTerminalNode::GetInputChar(int i) const
{
    const QString& text = buffer();
    const int pos = m_inputInitialPos + i;
    return pos >= 1 && pos <= text.size() ? text[pos - 1] : QChar();
}

void TNoTerminalNode::ChangeNodeString(const QString& s)
{
    m_nodes.Clear();
    TatSyntaxParser* const parser = atSyntaxParser();
    if (!parser)
        return;
    const int oldFinal = m_inputFinalPos;
    const int d = int(s.size()) - TokenLenght();
    parser->replaceText(Include(), m_inputInitialPos, m_inputFinalPos, s);
    if (d != 0) {
        parser->shiftNodePositions(this, oldFinal, d);
        m_inputFinalPos += d;
    }
}

// --------------------------------------------------------------- comments

void TSyntaxComment::SetOpenString(const QString& v)
{
    m_openString = v;
    ++m_owner->m_version;
}

void TSyntaxComment::SetCloseString(const QString& v)
{
    m_closeString = v;
    ++m_owner->m_version;
}

void TSyntaxComment::SetPriorDelims(const QString& v)
{
    m_priorDelims = v;
    ++m_owner->m_version;
}

TSyntaxComment* TSyntaxComments::Add(const QString& AOpenString, const QString& ACloseString)
{
    m_items.push_back(std::unique_ptr<TSyntaxComment>(new TSyntaxComment(this)));
    TSyntaxComment* item = m_items.back().get();
    item->m_openString = AOpenString;
    item->m_closeString = ACloseString;
    ++m_version;
    return item;
}

void TSyntaxComments::Delete(int i)
{
    if (i < 0 || i >= Count())
        return;
    m_items.erase(m_items.begin() + i);
    ++m_version;
}

void TSyntaxComments::Clear()
{
    m_items.clear();
    ++m_version;
}

// --------------------------------------------------------------- includes

TInclude* TIncludes::Add()
{
    m_items.push_back(std::make_unique<TInclude>());
    return m_items.back().get();
}

int TIncludes::IndexOf(const QString& AName) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (names::sameText(m_items[i]->Name, AName))
            return int(i);
    return -1;
}

TInclude* TIncludes::FindByName(const QString& AName) const
{
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : m_items[size_t(i)].get();
}

TSavedInput* TSavedInputs::Add()
{
    m_items.push_back(std::make_unique<TSavedInput>());
    return m_items.back().get();
}

void TSavedInputs::Delete(int i)
{
    if (i >= 0 && i < Count())
        m_items.erase(m_items.begin() + i);
}

// ----------------------------------------------------------------- parser

TatSyntaxParser::TatSyntaxParser()
{
    m_noTerminals.m_parser = this;
    m_comments.Add(QStringLiteral("{"), QStringLiteral("}"));
    m_root = allocNode();
    m_root->reset(0, nullptr);
    refreshBuffer();
}

TatSyntaxParser::~TatSyntaxParser()
{
    // Every pooled node dies with the pool: drop the child links first.
    for (size_t b = 0; b < m_nodeBlocks.size(); ++b)
        if (NodeChunk* const block = m_nodeBlocks[b])
            for (size_t c = 0; c < m_blockBuilt[b]; ++c)
                for (TNoTerminalNode& node : block[c].nodes)
                    node.m_nodes.m_items.clear();
    for (size_t b = 0; b < m_nodeBlocks.size(); ++b)
        if (m_nodeBlocks[b])
            giveNodeBlock(b, true);
    // The blocks given back while parsing hold their chunks still: they go
    // too, and are nobody's.
    block_store_detail::disownPoolBlocks(poolKey(), [](void* block) {
        for (size_t c = 0; c < kChunksPerBlock; ++c)
            static_cast<NodeChunk*>(block)[c].~NodeChunk();
    });
    m_root = nullptr;
    m_noTerminals.m_parser = nullptr;
}

TNoTerminalNode* TatSyntaxParser::nextChunk()
{
    // Nodes are known by numbers of 32 bits.
    if (m_nextChunk == NodeChunk::kMaxChunks)
        throw EParserError(QStringLiteral("The parse tree takes more nodes than a parser holds"));
    const size_t k = m_nextChunk++;
    const size_t b = k / kChunksPerBlock;
    if (b == m_nodeBlocks.size()) {
        m_nodeBlocks.push_back(nullptr);
        m_blockReleased.push_back(0);
        m_blockBuilt.push_back(0);
    }
    if (!m_nodeBlocks[b])
        takeNodeBlock(b);
    // A new block's chunks are made as they are first taken, in order: a
    // small compile touches the pages of the chunks it uses only.
    while (m_blockBuilt[b] <= k % kChunksPerBlock)
        buildChunk(b, m_blockBuilt[b]++);
    // A compile takes the chunks in order: a block's count starts at its first.
    if (k % kChunksPerBlock == 0)
        m_blockReleased[b] = 0;
    NodeChunk* const chunk = m_nodeBlocks[b] + k % kChunksPerBlock;
    chunk->released = 0;
    m_fresh = chunk->nodes + 1;
    m_freshEnd = chunk->nodes + NodeChunk::kNodes;
    return chunk->nodes;
}

// A block of chunks from the shared pool. A block this parser gave back
// (and nobody took since) holds its chunks still, every one of them made and
// every node without children: only the chunks' places are new. The chunks
// of another block are made as they are taken (nextChunk).
void TatSyntaxParser::takeNodeBlock(size_t b)
{
    bool own = false;
    auto* const chunks = static_cast<NodeChunk*>(block_store_detail::takePoolBlock(poolKey(), &own));
    m_nodeBlocks[b] = chunks;
    m_blockBuilt[b] = 0;
    if (!own)
        return;
    for (size_t c = 0; c < kChunksPerBlock; ++c) {
        chunks[c].parser = this;
        chunks[c].index = uint32_t(b * kChunksPerBlock + c);
    }
    m_blockBuilt[b] = kChunksPerBlock;
}

void TatSyntaxParser::buildChunk(size_t b, size_t c)
{
    NodeChunk* const chunk = new (m_nodeBlocks[b] + c) NodeChunk;
    chunk->parser = this;
    chunk->index = uint32_t(b * kChunksPerBlock + c);
    for (TNoTerminalNode& node : chunk->nodes)
        node.setPooled(true);
}

// The block goes back to the shared pool: its chunks destroyed when the
// parser goes, as it is (every chunk made, as a scan released them all and
// every node without children) when a scan released it.
void TatSyntaxParser::giveNodeBlock(size_t b, bool destroy)
{
    NodeChunk* const chunks = m_nodeBlocks[b];
    Q_ASSERT(destroy || m_blockBuilt[b] == kChunksPerBlock);
    if (destroy)
        for (size_t c = 0; c < m_blockBuilt[b]; ++c)
            chunks[c].~NodeChunk();
    block_store_detail::givePoolBlock(chunks, destroy ? nullptr : poolKey());
    m_nodeBlocks[b] = nullptr;
    ++m_blocksGiven;
}

// Returns every pooled node to the pool at once: the whole tree is dropped
// without walking it.
void TatSyntaxParser::recyclePool()
{
    dropPending();
    m_freeNodes = nullptr;
    m_nextChunk = 0;
    m_fresh = m_freshEnd = nullptr;
}

void TatSyntaxParser::compactEmptyTail(TNoTerminalNode* node)
{
    parser_detail::NodeVector& children = node->m_nodes.m_items;
    const size_t n = children.size();
    if (n < 2)
        return;
    for (size_t i = 1; i < n; ++i) {
        const TNoTerminalNode* child = children[i];
        if (!child->m_nodes.m_items.empty() || child->m_inputFinalPos != child->m_inputInitialPos - 1
            || child->included())
            return;
    }
    while (children.size() > 1)
        node->m_nodes.removeLast();
    children.keepOneInPlace(&m_childArena);
}

void TatSyntaxParser::releaseNode(TNoTerminalNode* node)
{
    // Most refused nodes have no children.
    if (node->m_nodes.m_items.empty() && !m_rebuilding) {
        pushFree(node);
        return;
    }
    // A refused branch can be deep: walk it with a list (its storage kept
    // for the next call), not by recursion.
    std::vector<TNoTerminalNode*> pending = std::move(m_releasing);
    pending.clear();
    pending.push_back(node);
    while (!pending.empty()) {
        TNoTerminalNode* n = pending.back();
        pending.pop_back();
        parser_detail::NodeVector& children = n->m_nodes.m_items;
        for (TNoTerminalNode* child : children) {
            if (child->pooled()) {
                pending.push_back(child);
            } else {
                deleteHandMade(child);
            }
        }
        children.clear();
        if (m_rebuilding) {
            const auto slot = m_tempSlots.find(n);
            if (slot != m_tempSlots.end()) {
                m_tempNodes[slot->second] = nullptr;
                m_tempSlots.erase(slot);
            }
        }
        pushFree(n);
    }
    m_releasing = std::move(pending);
}

void TatSyntaxParser::retireCompiled(std::unique_ptr<CompiledBody> body)
{
    if (m_parsing)
        m_retiredBodies.push_back(std::move(body));
}

void TatSyntaxParser::retireRule(std::unique_ptr<TNoTerminal> rule)
{
    m_retiredRules.push_back(std::move(rule));
}

void TatSyntaxParser::SetGrammar(const QStringList& lines)
{
    m_grammar = lines;
    m_noTerminals.LoadFromStrings(lines);
    m_startBodyText = m_noTerminals.Count() > 0 ? m_noTerminals.Items(0)->Syntax() : QString();
    if (m_startBody)
        retireCompiled(std::move(m_startBody));
    m_startBody.reset();
}

const CompiledBody& TatSyntaxParser::startBody()
{
    // The start body normally is rule 0's body: share its compiled form.
    if (m_noTerminals.Count() > 0 && m_noTerminals.Items(0)->Syntax() == m_startBodyText)
        return m_noTerminals.Items(0)->compiled();
    if (!m_startBody)
        m_startBody = std::make_unique<CompiledBody>(compileBody(m_startBodyText));
    return *m_startBody;
}

void TatSyntaxParser::SetStrings(const QStringList& lines, const QString& joined)
{
    m_strings = lines;
    m_joined = joined;
    m_textDropped = false;
    joinText();
}

namespace {
// Whether text is the lines, each followed by CR LF. A line that is a view
// into the text at its place is compared by its address alone.
bool isJoined(const QStringList& lines, const QString& text)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    if (size != text.size() || text.isNull())
        return false;
    const QChar* at = text.constData();
    for (const QString& line : lines) {
        const qsizetype n = line.size();
        if (line.constData() != at && QStringView(at, n) != QStringView(line))
            return false;
        if (at[n] != QLatin1Char('\r') || at[n + 1] != QLatin1Char('\n'))
            return false;
        at += n + 2;
    }
    return true;
}
} // namespace

void TatSyntaxParser::joinText()
{
    // Read through a const list: a non-const walk would detach the list
    // from the caller's copy and keep a second array of lines alive.
    const QStringList& lines = std::as_const(m_strings);
    QString text;
    if (isJoined(lines, m_joined)) {
        text = m_joined;   // the caller's text: no second copy of the source
    } else {
        m_joined = QString();   // (another text: not kept)
        qsizetype size = 0;
        for (const QString& line : lines)
            size += line.size() + 2;
        text.reserve(size);
        for (const QString& line : lines) {
            text += line;
            text += QLatin1String("\r\n");
        }
    }
    m_mainInput = text;
    m_textOfStrings = true;
    m_textDropped = false;
    if (!m_currentInclude)
        setBuffer(text);
}

void TatSyntaxParser::DropText()
{
    if (m_textDropped || !m_textOfStrings || m_parsing || m_currentInclude || m_savedInputs.Count() > 0)
        return;
    m_mainInput = QString();
    setBuffer(QString());
    m_textDropped = true;
}

void TatSyntaxParser::SetInput(const QString& v)
{
    if (!m_processingRemarks)
        throw Exception(QStringLiteral("SetInput should only be called when processing input remarks"));
    if (m_currentInclude) {
        m_currentInclude->InputBuffer = v;
    } else {
        m_mainInput = v;
        m_textOfStrings = false;
    }
    setBuffer(v);
}

void TatSyntaxParser::SetCurrentInputPos(int v)
{
    if (!m_processingRemarks)
        throw Exception(QStringLiteral("SetCurrentInputPos should only be called when processing input remarks"));
    m_currentInputPos = v;
}

void TatSyntaxParser::SetCurrentMaxInputPos(int v)
{
    if (!m_processingRemarks)
        throw Exception(QStringLiteral("SetCurrentMaxInputPos should only be called when processing input remarks"));
    m_currentMaxInputPos = v;
}

void TatSyntaxParser::SetContinueOnRemarks(bool v)
{
    if (!m_processingRemarks)
        throw Exception(QStringLiteral("SetContinueOnRemarks should only be called when processing input remarks"));
    m_continueOnRemarks = v;
    if (v)
        m_commentTableVersion = 0;   // comments are then skipped the slow way
}

QString TatSyntaxParser::GetCustomLexeme(int i) const
{
    return i >= 0 && i < int(m_customLexemes.size()) ? m_customLexemes[size_t(i)] : QString();
}

void TatSyntaxParser::SetCustomLexeme(int i, const QString& Value)
{
    if (i >= 0 && i < int(m_customLexemes.size()))
        m_customLexemes[size_t(i)] = Value;
}

void TatSyntaxParser::Clear()
{
    if (m_parsing)
        throw Exception(QStringLiteral("Cannot clear parser when parsing"));
    // A check that ended by an exception inside an included buffer leaves that
    // buffer as the input: go back to the main input.
    if (m_savedInputs.Count() > 0)
        setBuffer(m_mainInput);
    if (m_rebuilding)
        releaseNode(m_root);
    else
        recyclePool();
    m_root = allocNode();
    m_root->reset(0, nullptr);
    m_scanningInputPos = 0;
    m_savedInputs.Clear();
    m_nodeIncludes.clear();
    m_includes.Clear();
    m_currentInclude = nullptr;
    if (m_continueOnRemarks) {
        m_continueOnRemarks = false;
        m_commentTableVersion = 0;   // rebuilt when next needed
    }
}

void TatSyntaxParser::IncludeInput(const QString& AName)
{
    if (!m_processingRemarks)
        throw Exception(QStringLiteral("IncludeInput should only be called when processing input remarks"));
    TSavedInput* saved = m_savedInputs.Add();
    saved->SavedInclude = m_currentInclude;
    saved->SavedInputPosition = m_currentInputPos;
    saved->SavedMaxInputPosition = m_currentMaxInputPos;
    saved->SavedInputBuffer = m_input;
    saved->m_savedEndPos = m_endPos;
    m_currentInputPos = 1;
    m_currentMaxInputPos = 0;
    TInclude* include = m_includes.FindByName(AName);
    if (!include) {
        QString buffer;
        QObject* info = nullptr;
        if (m_onIncludeInput)
            m_onIncludeInput(this, AName, buffer, info);
        include = m_includes.Add();
        include->Name = AName;
        include->InfoObject = info;
        include->InputBuffer = buffer;
    }
    m_currentInclude = include;
    setBuffer(include->InputBuffer);
    // The end of an included buffer is its own length.
    m_endPos = m_bufLen;
    m_noCommentAt = 0;
}

// ------------------------------------------------------------ tree scans

bool TatSyntaxParser::ScanSyntaxTree(bool releaseScanned)
{
    if (!releaseScanned) {
        ScanNode(m_root);
        return true;
    }
    dropPending();
    m_releaseScanned = true;
    struct Releasing {
        bool& on;
        ~Releasing() { on = false; }
    } releasing{m_releaseScanned};
    // While the scan runs, a block asked of an empty pool (the code made,
    // or another script compiled meanwhile) is first looked for in the
    // statements scanned so far.
    const block_store_detail::ReclaimerScope reclaim(Reclaimer());
    ScanNode(m_root);
    // The code is made: what binding wants after the statements' subtrees
    // may take the rest of the tree.
    m_scanDone = true;
    return true;
}

block_store_detail::Reclaimer TatSyntaxParser::Reclaimer()
{
    return {[](void* parser) { static_cast<TatSyntaxParser*>(parser)->reclaim(); }, this};
}

void TatSyntaxParser::dropPending()
{
    m_pendingRelease.clear();
    m_walked = 0;
    m_sealed = false;
    m_scanDone = false;
}

// A releasing scan counts the nodes no tree holds as released: those given
// back (the list is dropped) and those of the current chunk not taken yet,
// with their child arrays.
void TatSyntaxParser::sealPool()
{
    for (TNoTerminalNode* node = m_freeNodes; node;) {
        TNoTerminalNode* const next = nextFree(node);
        node->m_nodes.m_items.drop(&m_childArena);
        releasedNode(node);
        node = next;
    }
    m_freeNodes = nullptr;
    m_childArena.seal();
    if (m_fresh != m_freshEnd) {
        for (TNoTerminalNode* node = m_fresh; node != m_freshEnd; ++node)
            node->m_nodes.m_items.drop(&m_childArena);
        NodeChunk* const chunk = NodeChunk::of(m_fresh);
        chunk->released += uint32_t(m_freshEnd - m_fresh);
        m_fresh = m_freshEnd;
        if (chunk->released == NodeChunk::kNodes)
            chunkReleased(chunk);
    }
}

void TatSyntaxParser::releasedNode(TNoTerminalNode* n)
{
    if (n->included())
        n->resetIncluded();
    if (!n->pooled()) {
        deleteHandMade(n);
    } else if (NodeChunk* chunk = NodeChunk::of(n); ++chunk->released == NodeChunk::kNodes) {
        chunkReleased(chunk);
    }
}

// A scanned node of a rule released after its scan moves to a node taken
// now, in its parent's slot, with its children: the nodes left of a tree
// gather in chunks of their own. Its subtree waits until memory is wanted.
void TatSyntaxParser::scanned(TNoTerminalNode* node, TNoTerminalNode** slot, size_t pendingMark)
{
    // Statements scanned inside this one go with it (those released
    // already are childless nodes of its subtree).
    if (m_pendingRelease.size() > pendingMark) {
        m_pendingRelease.resize(pendingMark);
        m_walked = std::min(m_walked, pendingMark);
    }
    if (slot && node->pooled()) {
        TNoTerminalNode* const moved = allocNode();
        moved->reset(node->NoTerminalIndex(), node->OwnerNodes());
        moved->m_inputInitialPos = node->m_inputInitialPos;
        moved->m_inputFinalPos = node->m_inputFinalPos;
        if (node->included()) {
            moved->setIncluded(true);
            m_nodeIncludes[moved] = m_nodeIncludes[node];
        }
        moved->m_nodes.m_items.takeFrom(node->m_nodes.m_items, &m_childArena);
        for (TNoTerminalNode* child : moved->m_nodes.m_items)
            child->setOwner(&moved->m_nodes);
        *slot = moved;
        releasedNode(node);
        node = moved;
    }
    m_pendingRelease.push_back(node);
}

// Memory is wanted: the subtrees of the statements scanned are released,
// the first first, until a block goes back to the pool.
// Once the scan is done and they are all released, the rest of the tree
// goes (the root stays, without children).
void TatSyntaxParser::reclaim()
{
    const bool restWaits = m_scanDone && m_root && !m_root->m_nodes.m_items.empty();
    if (m_walked == m_pendingRelease.size() && !restWaits)
        return;   // nothing scanned waits (a silent compile keeps its tree)
    const size_t given = m_blocksGiven + m_childArena.Given();
    if (!m_sealed) {
        sealPool();
        m_sealed = true;
    }
    while (m_blocksGiven + m_childArena.Given() == given && m_walked < m_pendingRelease.size())
        releaseSubtree(m_pendingRelease[m_walked++]);
    if (m_blocksGiven + m_childArena.Given() == given && restWaits) {
        // (The statements released are childless nodes of it now.)
        m_pendingRelease.clear();
        m_walked = 0;
        releaseSubtree(m_root);
    }
}

// The subtree below a node: its nodes are released and the node keeps no
// children.
void TatSyntaxParser::releaseSubtree(TNoTerminalNode* node)
{
    // Children with children of their own wait, linked in place of their
    // positions (no list owns them any more); the others (most nodes) go at once.
    TNoTerminalNode* waiting = nullptr;
    auto visit = [&](TNoTerminalNode* n) __attribute__((always_inline)) {
        for (TNoTerminalNode* child : n->m_nodes.m_items) {
            if (child->m_nodes.m_items.empty()) {
                child->m_nodes.m_items.drop(&m_childArena);
                releasedNode(child);
            } else {
                child->setLink(waiting);
                waiting = child;
            }
        }
        n->m_nodes.m_items.drop(&m_childArena);
    };
    visit(node);
    while (waiting) {
        TNoTerminalNode* const n = waiting;
        waiting = n->link();
        visit(n);
        releasedNode(n);
    }
}

// A block whose chunks are all released goes back to the shared pool: the
// records the scan makes next take it.
void TatSyntaxParser::chunkReleased(NodeChunk* chunk)
{
    const size_t b = chunk->index / kChunksPerBlock;
    if (++m_blockReleased[b] == kChunksPerBlock)
        giveNodeBlock(b, false);
}

void TatSyntaxParser::ScanNode(TNoTerminalNode* ANode)
{
    // Depth-first with a list of open nodes: a deep tree (long else-if
    // chains, case branches) needs no native stack.
    struct Open {
        TNoTerminalNode* node;
        TNoTerminal* rule;
        int next;  // next child to scan (counting down when reversed)
        bool reverse;
        size_t pendingMark;   // statements scanned before it (see scanned())
    };
    std::vector<Open> open;
    open.reserve(64);
    auto after = [&](TNoTerminalNode* node, TNoTerminal* rule, size_t pendingMark) __attribute__((always_inline)) {
        if (!rule)
            return;
        if (rule->m_onAfterNodeScan) {
            m_scanningInputPos = node->m_inputFinalPos;
            rule->m_onAfterNodeScan(node);
        }
        if (rule->m_releaseAfterScan && m_releaseScanned) {
            // The node's place in its parent's list (the child just scanned).
            TNoTerminalNode** slot = nullptr;
            if (!open.empty()) {
                Open& parent = open.back();
                const int i = parent.reverse ? parent.next + 1 : parent.next - 1;
                parser_detail::NodeVector& items = parent.node->m_nodes.m_items;
                if (i >= 0 && size_t(i) < items.size() && items[size_t(i)] == node)
                    slot = items.begin() + i;
            }
            scanned(node, slot, pendingMark);
        }
    };
    const std::vector<std::unique_ptr<TNoTerminal>>& rules = m_noTerminals.m_items;
    auto enter = [&](TNoTerminalNode* node) __attribute__((always_inline)) {
        m_disableBranching = false;
        // NoTerminal(), at once for a node of this parser
        const int index = node->NoTerminalIndex();
        TNoTerminal* rule = node->atSyntaxParser() != this ? node->NoTerminal()
                            : unsigned(index) < rules.size() ? rules[size_t(index)].get()
                                                              : nullptr;
        if (rule && rule->m_onBeforeNodeScan) {
            m_scanningInputPos = node->m_inputInitialPos;
            rule->m_onBeforeNodeScan(node);
        }
        // A node without children (or whose children are not scanned) is
        // done at once.
        const size_t pendingMark = m_pendingRelease.size();
        if (m_disableBranching || node->m_nodes.Count() == 0) {
            after(node, rule, pendingMark);
            return;
        }
        const bool reverse = rule && rule->m_reverseScanning;
        open.push_back(Open{node, rule, reverse ? node->m_nodes.Count() - 1 : 0, reverse, pendingMark});
    };
    enter(ANode);
    while (!open.empty()) {
        Open& top = open.back();
        TNoTerminalNodes& children = top.node->m_nodes;
        TNoTerminalNode* child = nullptr;
        if (top.reverse) {
            while (top.next >= 0 && top.next >= children.Count())
                --top.next;
            if (top.next >= 0)
                child = children.m_items[size_t(top.next--)];
        } else if (top.next < children.Count()) {
            child = children.m_items[size_t(top.next++)];
        }
        if (child) {
            enter(child);
            continue;
        }
        const Open done = top;
        open.pop_back();
        after(done.node, done.rule, done.pendingMark);
    }
}

TNoTerminalNode* TatSyntaxParser::FindNodeByPosition(int p) const
{
    TNoTerminalNode* node = m_root;
    if (!node || p < node->m_inputInitialPos || p > node->m_inputFinalPos)
        throw Exception(QStringLiteral("Tentativa de acessar uma posição inexistente no fonte"));
    for (;;) {
        TNoTerminalNode* next = nullptr;
        for (TNoTerminalNode* child : node->m_nodes.m_items) {
            if (p >= child->m_inputInitialPos && p <= child->m_inputFinalPos) {
                next = child;
                break;
            }
        }
        if (!next)
            return node;
        node = next;
    }
}

bool TatSyntaxParser::TestInputString(int APos, const QString& s, bool ACaseSensitive) const
{
    restoreText();
    for (int i = 0; i < s.size(); ++i) {
        const int pos = APos + i;
        if (pos < 1 || pos > m_mainInput.size())
            return false;
        const QChar a = m_mainInput[pos - 1];
        const QChar b = s[i];
        if (ACaseSensitive ? a != b : a.toLower() != b.toLower())
            return false;
    }
    return true;
}

// -------------------------------------------------------------- tree edits

const QString& TatSyntaxParser::bufferOf(const TInclude* include) const
{
    if (!include)
        restoreText();
    return include ? include->InputBuffer : m_mainInput;
}

void TatSyntaxParser::replaceText(TInclude* include, int from, int to, const QString& s)
{
    const QString& old = bufferOf(include);
    const QString text = copyText(old, 1, from - 1) + s + copyText(old, to + 1, int(old.size()));
    if (include) {
        include->InputBuffer = text;
        if (m_currentInclude == include)
            setBuffer(text);
    } else {
        m_mainInput = text;
        m_textOfStrings = false;
        if (!m_currentInclude)
            setBuffer(text);
    }
}

void TatSyntaxParser::shiftOne(TNoTerminalNode* node, int oldFinal, int d)
{
    if (node->m_inputInitialPos >= oldFinal) {
        node->m_inputInitialPos += d;
        node->m_inputFinalPos += d;
    } else if (node->m_inputFinalPos >= oldFinal) {
        node->m_inputFinalPos += d;
    }
}

void TatSyntaxParser::shiftTree(TNoTerminalNode* node, TNoTerminalNode* changed, int oldFinal, int d)
{
    std::vector<TNoTerminalNode*> pending{node};
    while (!pending.empty()) {
        TNoTerminalNode* n = pending.back();
        pending.pop_back();
        if (n != changed)
            shiftOne(n, oldFinal, d);
        pending.insert(pending.end(), n->m_nodes.m_items.begin(), n->m_nodes.m_items.end());
    }
}

void TatSyntaxParser::shiftNodePositions(TNoTerminalNode* changed, int oldFinal, int d)
{
    if (m_rebuilding) {
        for (TNoTerminalNode* node : m_tempNodes)
            if (node && node != changed)
                shiftOne(node, oldFinal, d);
    } else if (m_root) {
        shiftTree(m_root, changed, oldFinal, d);
    }
}

void TatSyntaxParser::collectNodes(TNoTerminalNode* node)
{
    // pre-order, children in order
    std::vector<TNoTerminalNode*> pending{node};
    while (!pending.empty()) {
        TNoTerminalNode* n = pending.back();
        pending.pop_back();
        m_tempNodes.push_back(n);
        const parser_detail::NodeVector& children = n->m_nodes.m_items;
        for (size_t i = children.size(); i-- > 0;)
            pending.push_back(children[i]);
    }
}

void TatSyntaxParser::rebuildNode(TNoTerminalNode* node)
{
    // children first, then the node
    std::vector<std::pair<TNoTerminalNode*, int>> open{{node, 0}};
    while (!open.empty()) {
        auto& [n, next] = open.back();
        if (next < n->m_nodes.Count()) {
            TNoTerminalNode* child = n->m_nodes.Items(next++);
            open.emplace_back(child, 0);
            continue;
        }
        TNoTerminalNode* done = n;
        open.pop_back();
        TNoTerminal* rule = done->NoTerminal();
        if (rule && rule->m_onNodeStringChange)
            done->ChangeNodeString(rule->m_onNodeStringChange(done));
    }
}

QString TatSyntaxParser::RebuildFromNodes()
{
    restoreText();
    m_tempNodes.clear();
    collectNodes(m_root);
    std::stable_sort(m_tempNodes.begin(), m_tempNodes.end(),
                     [](const TNoTerminalNode* a, const TNoTerminalNode* b) {
                         return a->m_inputFinalPos > b->m_inputFinalPos;
                     });
    m_tempSlots.clear();
    m_tempSlots.reserve(m_tempNodes.size());
    for (size_t i = 0; i < m_tempNodes.size(); ++i)
        m_tempSlots.emplace(m_tempNodes[i], i);
    m_rebuilding = true;
    struct Done {
        TatSyntaxParser* parser;
        ~Done()
        {
            parser->m_tempSlots.clear();
            parser->m_tempNodes.clear();
            parser->m_rebuilding = false;
        }
    } done{this};
    rebuildNode(m_root);
    return m_input;
}

// ------------------------------------------------------------- utilities

void GetRowColFromStrings(const QStringList& Strings, int APos, int& Row, int& Col)
{
    qsizetype total = 0;
    for (const QString& line : Strings)
        total += line.size() + 2;
    if (APos >= total) {
        Row = int(Strings.size()) + 1;
        Col = 1;
        return;
    }
    qsizetype start = 0;
    for (int i = 0; i < Strings.size(); ++i) {
        const qsizetype len = Strings[i].size();
        if (APos <= start + len + 1) {
            Row = i + 1;
            Col = int(std::min<qsizetype>(APos - start + 1, len));
            return;
        }
        start += len + 2;
    }
    Row = int(Strings.size()) + 1;
    Col = 1;
}

