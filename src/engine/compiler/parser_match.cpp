// The recogniser: matches compiled rule bodies against the input, skipping
// comments after every consumed character, building parse nodes for rule
// references and removing the nodes of abandoned branches at once.
#include "engine/names.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/parser_compiled.h"

#include <algorithm>
#include <memory>

using namespace parser_detail;

namespace {

const char16_t CR = 13;
const char16_t LF = 10;

struct FlagReset {
    bool& flag;
    ~FlagReset() { flag = false; }
};

} // namespace

void TatSyntaxParser::refreshBuffer()
{
    m_buf = reinterpret_cast<const char16_t*>(m_input.constData());
    m_bufLen = int(m_input.size());
    m_noCommentAt = 0;
}

void TatSyntaxParser::setBuffer(const QString& text)
{
    m_input = text;
    refreshBuffer();
}

[[noreturn]] void TatSyntaxParser::raiseGrammarError(int kind, int ruleIndex) const
{
    const QString name = ruleIndex >= 0 && ruleIndex < m_noTerminals.Count()
                             ? m_noTerminals.Items(ruleIndex)->IdS()
                             : QString();
    const char* text = "";
    switch (kind) {
    case geLiteralNotTerminated:
        text = "Incorrect grammar. Literal string not terminated on '%1'";
        break;
    case geSubexpressionNotTerminated:
        text = "Incorrect grammar. Subexpression not terminated on '%1'";
        break;
    case geSubexpressionEmpty:
        text = "Incorrect grammar. Subexpression is empty on '%1'";
        break;
    case geLeftRecursion:
        text = "Incorrect grammar. Rule calls itself without reading input on '%1'";
        break;
    default:
        text = "Incorrect grammar. Reference to an undefined rule on '%1'";
        break;
    }
    throw EParserError(QString::fromLatin1(text).arg(name));
}

// ----------------------------------------------------------------- input

inline bool TatSyntaxParser::atInputEnd(int& p, TParsingResults& R)
{
    if (p <= m_endPos)
        return false;
    if (m_savedInputs.Count() == 0)
        return true;
    return popSavedInput(p, R);
}

// The end of an included buffer: go back to the buffer that included it.
bool TatSyntaxParser::popSavedInput(int& p, TParsingResults& R)
{
    while (p > m_endPos) {
        if (m_savedInputs.Count() == 0)
            return true;
        TSavedInput* saved = m_savedInputs.Items(m_savedInputs.Count() - 1);
        m_currentInclude = saved->SavedInclude;
        p = saved->SavedInputPosition;
        R.MaxInputPos = saved->SavedMaxInputPosition;
        setBuffer(saved->SavedInputBuffer);
        m_endPos = saved->m_savedEndPos;
        m_noCommentAt = 0;
        m_savedInputs.Delete(m_savedInputs.Count() - 1);
        skipComments(p, R);
    }
    return false;
}

inline bool TatSyntaxParser::inputMatchesAt(const QString& s, int p) const
{
    const int len = int(s.size());
    if (p < 1 || p + len - 1 > m_endPos)
        return false;
    const char16_t* t = reinterpret_cast<const char16_t*>(s.constData());
    // Most positions differ at the first character.
    if (len > 0 && names::foldAscii(charAt(p)) != names::foldAscii(t[0]))
        return false;
    for (int i = 1; i < len; ++i)
        if (names::foldAscii(charAt(p + i)) != names::foldAscii(t[i]))
            return false;
    return true;
}

void TatSyntaxParser::rebuildCommentTable()
{
    m_openerFirst.fill(false);
    m_openerNonAscii = false;
    m_openerSecond.fill({0, 0});
    m_openerAnySecond.fill(false);
    for (int i = 0; i < m_comments.Count(); ++i) {
        const QString& open = m_comments.Items(i)->OpenString();
        if (open.isEmpty())
            continue;
        const char16_t c = open[0].unicode();
        if (c < 128) {
            const char16_t second = open.size() > 1 ? names::foldAscii(open[1].unicode()) : 0;
            for (const char16_t first : {c, names::foldAscii(c), char16_t(QChar::toLower(c))}) {
                m_openerFirst[first] = true;
                if (open.size() == 1 || second >= 128)
                    m_openerAnySecond[first] = true;
                else
                    m_openerSecond[first][second / 64] |= uint64_t(1) << (second % 64);
            }
        } else {
            m_openerNonAscii = true;
        }
    }
    m_commentTableVersion = m_comments.Version();
    m_noCommentAt = 0;
}

// Most positions hold no comment opener: decide that without a call. The
// table is never current while remarks are continued on (see
// SetContinueOnRemarks), so one test covers both.
inline void TatSyntaxParser::skipComments(int& p, TParsingResults& R)
{
    if (m_commentTableVersion != m_comments.Version()) {
        if (m_continueOnRemarks) {
            skipCommentsSlow(p, R);
            return;
        }
        rebuildCommentTable();
    }
    if (!commentFreeAt(p))
        skipCommentsSlow(p, R);
}

// No comment starts at p, or p is past the end: skipping comments there
// leaves p. The comment table must be current.
inline bool TatSyntaxParser::commentFreeAt(int p)
{
    // Sequences tried one after another start at the same position.
    if (p == m_noCommentAt || p > m_endPos)
        return true;
    const char16_t c = charAt(p);
    if (c < 128 ? !m_openerFirst[c] : !m_openerNonAscii) {
        m_noCommentAt = p;
        return true;
    }
    // '(' not followed by '*', say: no opener goes on with the next character
    if (c < 128 && !m_openerAnySecond[c]) {
        const char16_t next = p < m_endPos ? names::foldAscii(charAt(p + 1)) : 128;
        if (next >= 128 || !((m_openerSecond[c][next / 64] >> (next % 64)) & 1u)) {
            m_noCommentAt = p;
            return true;
        }
    }
    return false;
}

void TatSyntaxParser::skipCommentsSlow(int& p, TParsingResults& R)
{
    for (;;) {
        const TSyntaxComment* found = nullptr;
        if (p <= m_endPos) {
            for (int i = 0; i < m_comments.Count(); ++i) {
                const TSyntaxComment* comment = m_comments.Items(i);
                const QString& open = comment->OpenString();
                if (open.isEmpty() || !inputMatchesAt(open, p))
                    continue;
                const QString& prior = comment->PriorDelims();
                if (prior.isEmpty() || p == 1 || (p > 1 && prior.contains(QChar(charAt(p - 1))))) {
                    found = comment;
                    break;
                }
            }
            // That depends on the buffer, its end and the comment list alone.
            if (!found && !m_continueOnRemarks)
                m_noCommentAt = p;
        }
        if (found) {
            const int q = p;
            const QString close = found->CloseString();
            p += int(found->OpenString().size());
            int closeAt = 0;
            int depth = 1;
            do {
                if (inputMatchesAt(close, p) && --depth == 0)
                    closeAt = p;
                ++p;
            } while (depth > 0 && p <= m_endPos);
            // an unclosed comment runs to the end of the input
            p = closeAt > 0 ? closeAt + int(close.size()) : m_endPos + 1;
            if (m_onExtractRemark) {
                markProbesUnusable();
                m_processingRemarks = true;
                FlagReset reset{m_processingRemarks};
                m_currentInputPos = p;
                m_currentMaxInputPos = R.MaxInputPos;
                m_lastRemarkPos = p - 1;
                const TExtractRemarkEvent handler = m_onExtractRemark;
                handler(this, q, p - 1);
                p = m_currentInputPos;
                R.MaxInputPos = m_currentMaxInputPos;
                continue;  // comments right after this one are skipped too
            }
            // without a remark handler only this one comment is skipped here
        } else if (m_continueOnRemarks && p <= m_endPos) {
            ++p;
        }
        if (!(m_continueOnRemarks && p <= m_endPos))
            break;
    }
}

// Removes the nodes a refused sub-match added (last first) and tells the
// remark handler that remarks read since q are void. Most refused
// sub-matches added nothing and read no remark.
inline void TatSyntaxParser::refuse(TNoTerminalNodes* nodes, int note, int q)
{
    if (m_lastRemarkPos > q || nodes->Count() > note)
        refuseSlow(nodes, note, q);
}

void TatSyntaxParser::refuseSlow(TNoTerminalNodes* nodes, int note, int q)
{
    if (m_lastRemarkPos > q) {
        markProbesUnusable();
        if (m_onRefuseRemarks)
            m_onRefuseRemarks(m_currentInclude, q);
        m_lastRemarkPos = 0;
    }
    while (nodes->Count() > note) {
        if (m_onRefuseNode)
            m_onRefuseNode(nodes->m_items.back());
        if (nodes->Count() > note)
            nodes->removeLast();
    }
}

// ------------------------------------------------- first-character failures

bool TatSyntaxParser::replayable(const FirstFailure& known, int p) const
{
    // The match would enter a rule already being matched here: it raises.
    for (int i = 0; i < known.rulesCount; ++i) {
        const size_t r = size_t(m_failRules[size_t(known.rulesFrom + i)]);
        if (r < m_activeRules.size() && m_activeRules[r].pos == p && m_activeRules[r].include == m_currentInclude)
            return false;
    }
    return true;
}

// Does what the recorded failed match did: the effort, the remark mark,
// the results and the farthest failure.
void TatSyntaxParser::replay(const FirstFailure& known, int p, TParsingResults& R)
{
    m_effort += known.effort;
    if (known.clearsRemark)
        clearRemarkMark();
    if (!m_probes.empty()) {
        FailureProbe& probe = m_probes.back();
        if (p != probe.start)
            probe.unusable = true;
        if (!probe.haveFirst) {
            probe.haveFirst = true;
            probe.firstStatus = TSyntaxResult(known.firstStatus);
            probe.firstRule = known.firstRule;
        }
        if (!probe.unusable)
            m_probeRules.insert(m_probeRules.end(), m_failRules.begin() + known.rulesFrom,
                                m_failRules.begin() + known.rulesFrom + known.rulesCount);
    }
    R.Result = TSyntaxResult(known.result);
    R.InputPos = p;
    R.SyntaxPos = known.syntaxPos;
    R.Suggestion = QChar(known.suggestion);
    if (p > R.MaxInputPos) {
        R.NoTerminalIndex = known.firstRule;
        R.MaxInputPos = p;
        R.LastResult = TSyntaxResult(known.firstStatus);
    }
}

const TatSyntaxParser::FailureChunk TatSyntaxParser::FailureRow::s_noChunk{};
constinit const TatSyntaxParser::FailureRow TatSyntaxParser::FailureTable::s_none{};

TatSyntaxParser::FirstFailure& TatSyntaxParser::FailureTable::at(int rule, char16_t c)
{
    if (size_t(rule) >= m_rows.size())
        m_rows.resize(size_t(rule) + 1, &s_none);
    // a row and chunks of the table's own stores, or the shared empty ones
    auto* row = const_cast<FailureRow*>(m_rows[size_t(rule)]);
    if (row == &s_none) {
        row = m_store.Add();
        m_rows[size_t(rule)] = row;
    }
    const FailureChunk*& chunk = row->chunks[c >> 4];
    if (chunk == &FailureRow::s_noChunk)
        chunk = m_chunks.Add();
    return const_cast<FailureChunk*>(chunk)->items[c & 15];
}

TatSyntaxParser::FirstFailure* TatSyntaxParser::probedFailure(const FailureProbe& probe)
{
    const char16_t c = charAt(probe.start);
    return c < 128 ? &m_firstFailures.at(probe.rule, c) : nullptr;
}

// Records the failure of the watched rule match that has ended.
void TatSyntaxParser::recordFailure(const FailureProbe& probe, const TParsingResults& R)
{
    FirstFailure* entry = probedFailure(probe);
    if (!entry)
        return;
    FirstFailure& known = *entry;
    known.epoch = m_failEpoch;
    known.hopeless = false;
    known.result = uint8_t(R.Result);
    known.firstStatus = uint8_t(probe.firstStatus);
    known.clearsRemark = probe.clearsRemark;
    known.suggestion = R.Suggestion.unicode();
    known.syntaxPos = R.SyntaxPos;
    known.firstRule = probe.firstRule;
    known.effort = m_effort - probe.effort;
    known.rulesFrom = int(m_failRules.size());
    known.rulesCount = int(m_probeRules.size()) - probe.rulesFrom;
    m_failRules.insert(m_failRules.end(), m_probeRules.begin() + probe.rulesFrom, m_probeRules.end());
}

void TatSyntaxParser::markHopeless(const FailureProbe& probe)
{
    if (FirstFailure* known = probedFailure(probe)) {
        known->epoch = m_failEpoch;
        known->hopeless = true;
    }
}

// The watched rule match has ended with R: a failure at its first
// character that read nothing and called no handler is recorded.
inline void TatSyntaxParser::endProbe(bool accepted, const TParsingResults& R)
{
    const FailureProbe& ended = m_probes.back();
    if (!accepted && !ended.unusable && ended.haveFirst && ended.epoch == m_failEpoch && R.InputPos == ended.start)
        recordFailure(ended, R);
    else if (ended.epoch == m_failEpoch)
        markHopeless(ended);
    const bool unusable = ended.unusable, clearsRemark = ended.clearsRemark, haveFirst = ended.haveFirst;
    const TSyntaxResult firstStatus = ended.firstStatus;
    const int firstRule = ended.firstRule, rulesFrom = ended.rulesFrom;
    m_probes.pop_back();
    if (m_probes.empty()) {
        m_probeRules.clear();
        return;
    }
    FailureProbe& outer = m_probes.back();
    outer.unusable = outer.unusable || unusable;
    outer.clearsRemark = outer.clearsRemark || clearsRemark;
    if (!outer.haveFirst && haveFirst) {
        outer.haveFirst = true;
        outer.firstStatus = firstStatus;
        outer.firstRule = firstRule;
    }
    // An unusable match needs no list of the rules it entered.
    if (outer.unusable)
        m_probeRules.resize(size_t(rulesFrom));
}

void TatSyntaxParser::resetFailures()
{
    grammarChanged();
    m_probes.clear();
    m_probeRules.clear();
    m_failRules.clear();
}

// ------------------------------------------------------------ recogniser

namespace {

// The outcome so far of a sequence being matched.
struct SeqState {
    int s;
    TSyntaxResult status;
    char16_t suggestion;
    bool flag;
    bool eoi;
};

// One sequence being matched. The recogniser keeps these on its own stack,
// so neither nesting in the input nor long right-recursive chains use the
// native stack.
struct MatchFrame : SeqState {
    TNoTerminalNodes* nodes;
    const CompiledBody* body;
    const Element* el;
    const Element* last;
    int seqLength;
    int ruleIndex;
    int p;
    int failRule;
    // nesting: counted rule matches below this frame, where the rule that
    // owns the sequence started, and whether the sequence ends its rule (a
    // rule reached from there nests no deeper)
    int depth;
    int ruleStart;
    bool tail;
    // state of the element waiting for a sub-match
    bool waiting;
    bool repeating;
    bool haveBest;
    char16_t bestSuggestion;
    int q;
    int note;
    int index;
    TSyntaxResult bestResult;
    int bestInputPos;
    int bestSyntaxPos;
    int outerPos;
    const TInclude* include;
    TNoTerminalNode* node;
    const TInclude* outerInclude;
    bool probing;   // the rule reference waiting is watched for a first-character failure
};

// Ends the check when the input nests deeper than allowed.
struct NestingTooDeep {
    int pos;
};

} // namespace

bool TatSyntaxParser::matchSeq(TNoTerminalNodes* rootNodes, const CompiledBody& rootBody, int rootSeq,
                               int startPos, int rootRule, TParsingResults& R)
{
    const bool targeting = m_targetPos > 0;
    // Failures replayed and names read at once: without handlers that watch
    // every node, outside code insight's partial checks.
    const bool shortcuts = !targeting && !m_onNewNode && !m_onRefuseNode;
    // srCorrect, srOverFlow and, when targeting, srIncomplete: one test of a mask
    const unsigned acceptedResults =
        (1u << srCorrect) | (1u << srOverFlow) | (targeting ? 1u << srIncomplete : 0u);
    auto accepted = [acceptedResults](const TParsingResults& r) {
        return ((acceptedResults >> unsigned(r.Result)) & 1u) != 0;
    };

    // Matches element e, one that reads input without a sub-match.
    auto step = [&](const Element& e, SeqState& st, int& p, TNoTerminalNodes* nodes, int ruleIndex)
                    __attribute__((always_inline)) {
        // the input ends where element e needs a character
        auto endOfInput = [&st](const Element& e) {
            st.eoi = true;
            st.status = srIncomplete;
            st.s = e.incPos;
        };
        // the character at q does not fit element e: it is given back
        auto mismatch = [&st, &p](const Element& e, int q) {
            st.status = srIncorrect;
            st.s = e.failPos;
            p = q;
        };
        switch (e.kind) {
        case ElemKind::Char: {
            if (atInputEnd(p, R)) {
                endOfInput(e);
                if (st.flag)
                    st.suggestion = e.ch;
                break;
            }
            const int q = p;
            const char16_t c = charAt(p);
            ++p;
            skipComments(p, R);
            if (names::foldAscii(c) == e.up)
                st.flag = true;
            else
                mismatch(e, q);
            break;
        }
        case ElemKind::Digit:
        case ElemKind::Letter:
        case ElemKind::WordEnd:
        case ElemKind::Any: {
            if (atInputEnd(p, R)) {
                endOfInput(e);
                break;
            }
            const int q = p;
            const char16_t c = charAt(p);
            ++p;
            skipComments(p, R);
            bool ok;
            if (e.kind == ElemKind::Digit) {
                ok = c >= u'0' && c <= u'9';
            } else if (e.kind == ElemKind::Letter) {
                const char16_t u = names::foldAscii(c);
                ok = u == u'_' || (u >= u'A' && u <= u'Z') || (m_allowUnicodeIds && QChar(c).isLetter());
            } else if (e.kind == ElemKind::WordEnd) {
                if (c <= 32) {
                    ok = true;
                } else if (c == u'(' || c == u';') {
                    p = q;  // given back, flag unchanged
                    break;
                } else {
                    ok = false;
                }
            } else {
                st.flag = false;
                break;
            }
            if (ok)
                st.flag = true;
            else
                mismatch(e, q);
            break;
        }
        case ElemKind::Lexeme:
        case ElemKind::CharTest: {
            if (atInputEnd(p, R)) {
                endOfInput(e);
                break;
            }
            const int q = p;
            const char16_t c = charAt(p);
            ++p;
            bool ok = false;
            markProbesUnusable();
            if (e.kind == ElemKind::Lexeme) {
                ok = m_customLexemes[size_t(e.ch - u'0')].contains(QChar(c));
            } else if (ruleIndex >= 0 && ruleIndex < m_noTerminals.Count()) {
                const TAcceptCharProc& test = m_noTerminals.Items(ruleIndex)->m_onAcceptCharacter;
                ok = test && test(nodes->Node(), q);
            }
            if (ok)
                st.flag = true;
            else
                mismatch(e, q);
            break;
        }
        case ElemKind::String: {
            if (atInputEnd(p, R)) {
                endOfInput(e);
                st.suggestion = 0;
                break;
            }
            const char16_t delim = m_stringDelimitter.unicode();
            if (charAt(p) != delim) {
                mismatch(e, p);
                break;
            }
            ++p;
            for (;;) {
                if (p > m_endPos) {
                    st.status = srIncomplete;
                    st.suggestion = 0;
                    st.s = e.incPos;
                    break;
                }
                const char16_t c = charAt(p);
                ++p;
                if (c == delim) {
                    if (p <= m_endPos && charAt(p) == delim) {
                        ++p;  // a doubled delimiter stands for one
                        continue;
                    }
                    break;
                }
            }
            break;
        }
        case ElemKind::Blank:
            st.flag = false;
            for (;;) {
                if (atInputEnd(p, R)) {
                    st.eoi = true;
                    break;
                }
                if (charAt(p) > 32)
                    break;
                ++p;
                skipComments(p, R);
            }
            break;
        case ElemKind::BlankNewLine:
        case ElemKind::BlankSameLine: {
            const int q = p;
            if (atInputEnd(p, R)) {
                st.status = srIncomplete;
                st.s = e.incPos;
                break;
            }
            const bool newLine = e.kind == ElemKind::BlankNewLine;
            char16_t c = charAt(p);
            bool ok = c <= 32 && (newLine || (c != CR && c != LF));
            bool sawLineBreak = c == CR || c == LF;
            if (ok) {
                ++p;
                skipComments(p, R);
                while (!atInputEnd(p, R) && (c = charAt(p)) <= 32) {
                    if (c == CR || c == LF) {
                        if (!newLine) {
                            ok = false;
                            break;
                        }
                        sawLineBreak = true;
                    }
                    ++p;
                    skipComments(p, R);
                }
                if (newLine && !sawLineBreak)
                    ok = false;
            }
            if (!ok) {
                st.status = srIncorrect;
                st.s = e.failPos;
                p = q - 1;
            }
            break;
        }
        default:
            break;
        }
    };
    // Hands the outcome of a sequence to whoever started it, through R.
    auto finish = [&](const SeqState& st, int p, int failRule) __attribute__((always_inline)) {
        R.Result = st.status;
        R.InputPos = p;
        R.SyntaxPos = st.s;
        R.Suggestion = QChar(st.suggestion);
        if (st.status != srCorrect && p > R.MaxInputPos) {
            R.NoTerminalIndex = failRule;
            R.MaxInputPos = p;
            R.LastResult = st.status;
        }
        if (!m_probes.empty()) {
            FailureProbe& probe = m_probes.back();
            if (p != probe.start)
                probe.unusable = true;
            if (st.status != srCorrect && !probe.haveFirst) {
                probe.haveFirst = true;
                probe.firstStatus = st.status;
                probe.firstRule = failRule;
            }
        }
    };
    // Matches a sequence that starts no sub-match at once, without a frame.
    auto runLeaf = [&](TNoTerminalNodes* nodes, const CompiledBody& body, const Sequence& seq, int p,
                       int ruleIndex) {
        ++m_effort;
        skipComments(p, R);
        const Element* el = body.elems.data() + seq.first;
        const Element* const last = el + seq.count;
        SeqState st{1, srNotDefined, 0, true, false};
        for (; st.status == srNotDefined; ++el) {
            if (el == last) {
                st.s = seq.length + 1;
                st.status = (atInputEnd(p, R) || st.eoi) ? srCorrect : srOverFlow;
                break;
            }
            step(*el, st, p, nodes, ruleIndex);
        }
        finish(st, p, ruleIndex);
    };

    // Frames of the sequences being matched, innermost last. A push may
    // move the frames: a frame reference is not used after a push.
    int capacity = 256;
    std::unique_ptr<MatchFrame[]> frames(new MatchFrame[size_t(capacity)]);
    int top = 0;
    // Starts matching a sequence of a body at p.
    auto push = [&](TNoTerminalNodes* nodes, const CompiledBody& body, int seqIndex, int p, int ruleIndex,
                    int depth, bool tail, int ruleStart) __attribute__((always_inline)) {
        ++m_effort;
        skipComments(p, R);
        const Sequence& seq = body.seqs[size_t(seqIndex)];
        if (top == capacity) {
            std::unique_ptr<MatchFrame[]> more(new MatchFrame[size_t(capacity) * 2]);
            std::copy(frames.get(), frames.get() + capacity, more.get());
            frames = std::move(more);
            capacity *= 2;
        }
        MatchFrame& f = frames[size_t(top++)];
        f.nodes = nodes;
        f.body = &body;
        f.el = body.elems.data() + seq.first;
        f.last = f.el + seq.count;
        f.seqLength = seq.length;
        f.ruleIndex = ruleIndex;
        f.s = 1;
        f.p = p;
        f.failRule = ruleIndex;
        f.depth = depth;
        f.ruleStart = ruleStart < 0 ? p : ruleStart;
        f.status = srNotDefined;
        f.suggestion = 0;
        f.flag = true;
        f.eoi = false;
        f.tail = tail;
        f.waiting = false;
    };
    // A sequence of one rule reference whose match fails at its first
    // character as recorded before (as most alternatives tried do): does at
    // once what the sequence's frame would do, without the frame. False,
    // having done nothing, in every other case (left to the frame).
    auto replayOneRule = [&](const MatchFrame& f, const Sequence& seq, int p, bool tail) {
        if (!shortcuts || m_continueOnRemarks || p > m_endPos || m_currentInclude != nullptr)
            return false;
        const char16_t c = charAt(p);
        // no comment at p: skipping comments there does nothing
        if (c >= 128 || m_commentTableVersion != m_comments.Version() || m_openerFirst[c])
            return false;
        const Element& e = f.body->elems[size_t(seq.first)];
        const int n = e.arg;
        if (n < 0 || n >= m_noTerminals.Count())
            return false;
        const FirstFailure& known = m_firstFailures.find(n, c);
        if (known.epoch != m_failEpoch || known.hopeless || known.result == srNotDefined)
            return false;
        if (size_t(n) >= m_activeRules.size())
            return false;
        const ActiveRule& outer = m_activeRules[size_t(n)];
        if (outer.pos == p && outer.include == m_currentInclude)
            return false;
        if (!tail && p != f.ruleStart && f.depth + 1 > m_maxNesting)
            return false;
        if (!replayable(known, p))
            return false;
        ++m_effort;
        replay(known, p, R);
        refuse(f.nodes, f.nodes->Count(), p);
        // the frame's outcome: the rule's failure, at the reference
        R.SyntaxPos = e.pos;
        return true;
    };
    // A sequence that starts with a character, or a literal that starts
    // with one, alone or after a blank, at an input character that is
    // another (as most sequences tried are): it fails at once with what its
    // match would leave, without a frame or a call. A blank before reads
    // nothing at a character that is not white space. False, having done
    // nothing, in every other case.
    auto failsAtFirst = [&](const Sequence& seq, int p, int ruleIndex) {
        if (p > m_endPos || m_commentTableVersion != m_comments.Version())
            return false;
        const char16_t c = charAt(p);
        if (names::foldAscii(c) == seq.firstUp || (seq.firstAfterBlank && c <= 32) || !commentFreeAt(p))
            return false;
        if (seq.firstInLiteral) {
            // the literal's frame would void remarks read after the character
            if (!commentFreeAt(p + 1))
                return false;
            m_effort += 2;   // the sequence and its literal
        } else {
            ++m_effort;
            // the match reads the character, skips comments after it, and gives it back
            int after = p + 1;
            skipComments(after, R);
        }
        SeqState st{seq.firstFailPos, srIncorrect, 0, true, false};
        finish(st, p, ruleIndex);
        return true;
    };
    // Starts a sub-match of a sequence of the frame's own body.
    auto sub = [&](MatchFrame& f, int seqIndex, int p, bool tail) __attribute__((always_inline)) {
        f.waiting = true;
        f.p = p;
        const Sequence& seq = f.body->seqs[size_t(seqIndex)];
        if (seq.firstUp && shortcuts && failsAtFirst(seq, p, f.ruleIndex))
            return;
        if (seq.leaf) {
            runLeaf(f.nodes, *f.body, seq, p, f.ruleIndex);
            return;
        }
        if (seq.oneRule && replayOneRule(f, seq, p, tail))
            return;
        const int depth = f.depth, ruleStart = f.ruleStart;
        push(f.nodes, *f.body, seqIndex, p, f.ruleIndex, depth, tail, ruleStart);
    };

    // A repetition of one-character alternatives (the rest of a name) over
    // plain text, ended by a character none of them takes: read at once,
    // with what matching it step by step leaves (effort, farthest failure,
    // results, frame state). A repetition that takes no character (the
    // rest of a one-letter name) fails as its first step does. False leaves
    // it to the step by step matching.
    auto charRun = [&](MatchFrame& f, const Element& e, int& p) {
        if (m_continueOnRemarks || m_currentInclude || m_savedInputs.Count() > 0 || m_lastRemarkPos > p
            || m_commentTableVersion != m_comments.Version())
            return false;
        const CompiledBody& body = *f.body;
        const Element& group = body.elems[size_t(body.seqs[size_t(e.arg)].first)];
        // The first alternative that takes c, -1 when none does.
        auto taking = [&](char16_t c) {
            for (int i = 0; i < group.count; ++i) {
                const Sequence& alternative = body.seqs[size_t(body.altSeqs[size_t(group.arg + i)])];
                const Element& a = body.elems[size_t(alternative.first)];
                bool ok;
                if (a.kind == ElemKind::Char) {
                    ok = names::foldAscii(c) == a.up;
                } else if (a.kind == ElemKind::Digit) {
                    ok = c >= u'0' && c <= u'9';
                } else {
                    const char16_t u = names::foldAscii(c);
                    ok = u == u'_' || (u >= u'A' && u <= u'Z') || (m_allowUnicodeIds && QChar(c).isLetter());
                }
                if (ok)
                    return i;
            }
            return -1;
        };
        auto plain = [this](int q) {
            const char16_t c = charAt(q);
            return c < 128 ? !m_openerFirst[c] : !m_openerNonAscii;
        };
        int q = p;
        int effort = 0;
        for (; q <= m_endPos && plain(q); ++q) {
            const int i = taking(charAt(q));
            if (i < 0)
                break;
            effort += 2 + i;   // the step's sequence and the alternatives tried
        }
        // The character that ends the run may start a comment opener without
        // starting a comment there ('(' before a name's arguments, say).
        if (q > m_endPos || !commentFreeAt(q) || taking(charAt(q)) >= 0)
            return false;
        if (q == p) {
            // each alternative reads the character and skips comments after it
            if (p < m_endPos && !plain(p + 1))
                return false;
            // the step's frame and its alternatives, each refused at p
            m_effort += 1 + group.count;
            SeqState st{group.pos, srIncorrect, 0, true, false};
            finish(st, p, f.ruleIndex);
            // the repetition fails as its first step did
            f.q = p;
            f.note = f.nodes->Count();
            f.repeating = false;
            if (f.flag)
                f.suggestion = 0;
            f.status = srIncorrect;
            f.s = e.pos + group.pos;
            return true;
        }
        m_effort += effort + 1 + group.count;
        clearRemarkMark();
        markProbesUnusable();
        // The last character taken left the farthest failure, an overflow of
        // an alternative; the alternatives that refuse the end fail there.
        if (q > R.MaxInputPos) {
            R.NoTerminalIndex = f.ruleIndex;
            R.MaxInputPos = q;
            R.LastResult = srOverFlow;
        }
        R.Result = srIncorrect;
        R.InputPos = q;
        R.SyntaxPos = group.pos;
        R.Suggestion = QChar();
        f.repeating = true;
        f.flag = false;
        f.q = q;
        f.note = f.nodes->Count();
        f.include = m_currentInclude;
        p = q;
        return true;
    };

    push(rootNodes, rootBody, rootSeq, startPos, rootRule, 0, true, -1);

    for (;;) {
        MatchFrame& f = frames[size_t(top - 1)];
        // the position is kept in a local while the frame is worked on and
        // stored back before a sub-match is pushed
        int p = f.p;
        // adopt the failure of a sub-match that started at element e
        auto adopt = [&f, &p, &R](const Element& e) {
            if (f.flag)
                f.suggestion = R.Suggestion.unicode();
            f.status = R.Result;
            f.s = e.pos + R.SyntaxPos;
            p = R.InputPos;
        };
        bool called = false;

        if (f.waiting) {
            // a sub-match of the current element has ended: R holds its result
            f.waiting = false;
            const Element& e = *f.el;
            switch (e.kind) {
            case ElemKind::Optional:
                if (accepted(R)) {
                    p = R.InputPos;
                    clearRemarkMark();
                    f.flag = true;
                } else {
                    refuse(f.nodes, f.note, f.q);
                    f.flag = false;
                }
                break;
            case ElemKind::Repeat:
                if (!f.repeating) {
                    if (!accepted(R)) {
                        refuse(f.nodes, f.note, f.q);
                        adopt(e);
                        break;
                    }
                    f.repeating = true;
                    f.flag = false;
                } else if (!accepted(R) || (R.InputPos == f.q && m_currentInclude == f.include)) {
                    // a step that consumes nothing would repeat for ever: it ends the repetition
                    refuse(f.nodes, f.note, f.q);
                    break;
                }
                p = R.InputPos;
                clearRemarkMark();
                if (targeting && atInputEnd(p, R))
                    break;
                f.q = p;
                f.note = f.nodes->Count();
                f.include = m_currentInclude;
                sub(f, e.arg, p, false);
                called = true;
                break;
            case ElemKind::Alternatives: {
                if (accepted(R)) {
                    p = R.InputPos;
                    clearRemarkMark();
                    f.flag = true;
                    break;
                }
                refuse(f.nodes, f.note, f.q);
                if (!f.haveBest) {
                    f.haveBest = true;
                    f.bestResult = R.Result;
                    f.bestSuggestion = R.Suggestion.unicode();
                    f.bestInputPos = R.InputPos;
                    f.bestSyntaxPos = R.SyntaxPos;
                } else if (R.Result != f.bestResult || R.Result == srIncorrect) {
                    f.bestResult = srIncorrect;
                    f.bestSuggestion = 0;
                    f.bestSyntaxPos = 0;
                    if (f.bestInputPos != R.InputPos)
                        f.bestInputPos = f.q;
                } else if (f.bestSuggestion != R.Suggestion.unicode()) {
                    f.bestSuggestion = 0;
                }
                if (++f.index < e.count) {
                    f.note = f.nodes->Count();
                    sub(f, f.body->altSeqs[size_t(e.arg + f.index)], f.q, f.tail && f.el + 1 == f.last);
                    called = true;
                    break;
                }
                if (f.flag)
                    f.suggestion = f.bestSuggestion;
                f.status = f.bestResult;
                f.s = e.pos + f.bestSyntaxPos;
                p = f.bestInputPos;
                break;
            }
            case ElemKind::Literal:
                if (R.Result == srCorrect || R.Result == srOverFlow) {
                    p = R.InputPos;
                    clearRemarkMark();
                    f.flag = true;
                } else {
                    if (m_lastRemarkPos > f.q) {
                        markProbesUnusable();
                        if (m_onRefuseRemarks)
                            m_onRefuseRemarks(m_currentInclude, f.q);
                        m_lastRemarkPos = 0;
                    }
                    adopt(e);
                }
                break;
            case ElemKind::RuleRef: {
                const int n = e.arg;
                m_activeRules[size_t(n)] = ActiveRule{f.outerPos, f.outerInclude};
                TNoTerminalNode* node = f.node;
                // SetInputFinalPos, knowing the node's parser.
                if (node->included() || m_currentInclude)
                    node->setFinalPosSlow(R.InputPos - 1);
                else
                    node->m_inputFinalPos = R.InputPos - 1;
                TNoTerminal* rule = m_noTerminals.Items(n);
                if (accepted(R) && rule->m_onAcceptNode) {
                    markProbesUnusable();
                    if (!rule->m_onAcceptNode(node))
                        R.Result = srIncorrect;
                }
                if (f.probing)
                    endProbe(accepted(R), R);
                if (accepted(R)) {
                    if (m_compactTails && rule->m_compactEmptyTail)
                        compactEmptyTail(node);
                    p = R.InputPos;
                    clearRemarkMark();
                    f.flag = true;
                } else {
                    refuse(f.nodes, f.note, f.q);
                    adopt(e);
                    f.s = e.pos;
                    f.failRule = n;
                }
                break;
            }
            default:
                break;
            }
            if (called)
                continue;
            ++f.el;
        }

        while (f.status == srNotDefined) {
            if (f.el == f.last) {
                f.s = f.seqLength + 1;
                f.status = (atInputEnd(p, R) || f.eoi) ? srCorrect : srOverFlow;
                break;
            }
            const Element& e = *f.el;
            const bool lastElement = f.el + 1 == f.last;
            switch (e.kind) {
            case ElemKind::Char:
            case ElemKind::Digit:
            case ElemKind::Letter:
            case ElemKind::WordEnd:
            case ElemKind::Any:
            case ElemKind::Lexeme:
            case ElemKind::CharTest:
            case ElemKind::String:
            case ElemKind::Blank:
            case ElemKind::BlankNewLine:
            case ElemKind::BlankSameLine:
                step(e, f, p, f.nodes, f.ruleIndex);
                break;
            case ElemKind::Optional:
                f.q = p;
                f.note = f.nodes->Count();
                sub(f, e.arg, p, f.tail && lastElement);
                called = true;
                break;
            case ElemKind::Repeat:
                if (e.charRun && shortcuts && charRun(f, e, p))
                    break;
                f.q = p;
                f.note = f.nodes->Count();
                f.repeating = false;
                sub(f, e.arg, p, false);
                called = true;
                break;
            case ElemKind::Alternatives:
                f.q = p;
                f.index = 0;
                f.haveBest = false;
                f.bestResult = srNotDefined;
                f.bestSuggestion = 0;
                f.bestInputPos = 0;
                f.bestSyntaxPos = 0;
                f.note = f.nodes->Count();
                sub(f, f.body->altSeqs[size_t(e.arg)], p, f.tail && lastElement);
                called = true;
                break;
            case ElemKind::Literal:
                f.q = p;
                sub(f, e.arg, p, false);
                called = true;
                break;
            case ElemKind::RuleRef: {
                const int n = e.arg;
                if (n < 0 || n >= m_noTerminals.Count())
                    raiseGrammarError(geUndefinedRule, f.ruleIndex);
                TNoTerminal* rule = m_noTerminals.m_items[size_t(n)].get();
                const CompiledBody& body = rule->compiled();
                // Entering a rule again where it is already being matched would
                // repeat the same match for ever (left recursion).
                if (size_t(n) >= m_activeRules.size())
                    m_activeRules.resize(size_t(n) + 1);
                const ActiveRule outer = m_activeRules[size_t(n)];
                if (outer.pos == p && outer.include == m_currentInclude)
                    raiseGrammarError(geLeftRecursion, n);
                // A rule that ends the rule it is reached from, or starts where
                // that one starts, continues its level; any other nests one deeper.
                int depth = f.depth;
                if (!(f.tail && lastElement) && p != f.ruleStart && ++depth > m_maxNesting)
                    throw NestingTooDeep{p};
                // A failure at this character recorded before is replayed.
                const bool recordable = shortcuts && !m_continueOnRemarks && p <= m_endPos
                                        && m_currentInclude == nullptr && charAt(p) < 128
                                        && m_commentTableVersion == m_comments.Version() && !m_openerFirst[charAt(p)];
                f.probing = false;
                if (recordable) {
                    const FirstFailure* entry = &m_firstFailures.find(n, charAt(p));
                    if (entry->epoch != m_failEpoch) {
                        m_probes.push_back(FailureProbe{p, n, m_effort, int(m_probeRules.size()), m_failEpoch});
                        f.probing = true;
                    } else if (!entry->hopeless && replayable(*entry, p)) {
                        replay(*entry, p, R);
                        f.q = p;
                        refuse(f.nodes, f.nodes->Count(), p);
                        adopt(e);
                        f.s = e.pos;
                        f.failRule = n;
                        break;
                    }
                }
                if (!m_probes.empty() && !m_probes.back().unusable)
                    m_probeRules.push_back(n);
                m_activeRules[size_t(n)] = ActiveRule{p, m_currentInclude};
                f.outerPos = outer.pos;
                f.outerInclude = outer.include;
                f.q = p;
                f.note = f.nodes->Count();
                TNoTerminalNode* node = allocNode();
                node->resetChild(n, f.nodes->listNode());
                f.nodes->m_items.push_back(node, &m_childArena);
                // SetInputInitialPos, knowing the node's parser (reset left
                // it of no included buffer).
                if (m_currentInclude)
                    node->setInitialPosSlow(p);
                else
                    node->m_inputInitialPos = p;
                f.node = node;
                if (m_onNewNode)
                    m_onNewNode(node);
                f.waiting = true;
                f.p = p;
                const Sequence& root = body.seqs[size_t(body.root)];
                if (root.leaf)
                    runLeaf(&node->m_nodes, body, root, p, n);
                else
                    push(&node->m_nodes, body, body.root, p, n, depth, true, -1);
                called = true;
                break;
            }
            case ElemKind::Error:
                raiseGrammarError(e.arg, f.ruleIndex);
            }
            if (called)
                break;
            ++f.el;
        }
        if (called)
            continue;

        finish(f, p, f.failRule);
        const bool correct = f.status == srCorrect;
        if (--top == 0)
            return correct;
    }
}

// Matches the whole input, turning a nesting beyond the limit into a result.
void TatSyntaxParser::matchInput(TNoTerminalNodes* nodes, const CompiledBody& body, int ruleIndex,
                                 TParsingResults& R)
{
    try {
        matchSeq(nodes, body, body.root, 1, ruleIndex, R);
    } catch (const NestingTooDeep& deep) {
        R.Result = srIncorrect;
        R.LastResult = srIncorrect;
        R.InputPos = deep.pos;
        R.MaxInputPos = deep.pos;
        R.NestingTooDeep = true;
    }
}

// ---------------------------------------------------------------- checks

TParsingResults TatSyntaxParser::CheckLanguage()
{
    m_effort = 0;
    TParsingResults R;
    R.MaxInputPos = 0;
    Clear();
    restoreText();
    m_endPos = m_targetPos > 0 ? m_targetPos : int(m_input.size());
    m_noCommentAt = 0;
    m_root->SetNoTerminalIndex(0);
    m_root->SetInputInitialPos(1);
    m_lastRemarkPos = 0;
    m_activeRules.assign(size_t(m_noTerminals.Count()), ActiveRule{});
    resetFailures();
    const CompiledBody& body = startBody();
    m_parsing = true;
    struct Done {
        TatSyntaxParser* parser;
        TParsingResults& R;
        ~Done()
        {
            parser->m_parsing = false;
            parser->m_root->m_inputFinalPos = R.InputPos - 1;
            parser->m_retiredBodies.clear();
            parser->m_retiredRules.clear();
        }
    } done{this, R};
    matchInput(&m_root->m_nodes, body, 0, R);
    return R;
}

TParsingResults TatSyntaxParser::CheckExpression()
{
    if (m_parsing)
        throw Exception(QStringLiteral("Cannot check expression when parsing"));
    restoreText();
    m_effort = 0;
    TParsingResults R;
    R.MaxInputPos = 0;
    m_endPos = m_targetPos > 0 ? m_targetPos : int(m_input.size());
    m_noCommentAt = 0;
    m_lastRemarkPos = 0;
    m_activeRules.assign(size_t(m_noTerminals.Count()), ActiveRule{});
    resetFailures();
    // Nodes go to a scratch list that is dropped afterwards; rule index -1.
    TNoTerminalNode* scratch = allocNode();
    scratch->reset(-1, nullptr);
    const CompiledBody& body = startBody();
    m_parsing = true;
    struct Done {
        TatSyntaxParser* parser;
        TNoTerminalNode* scratch;
        ~Done()
        {
            parser->m_parsing = false;
            parser->releaseNode(scratch);
            parser->m_retiredBodies.clear();
            parser->m_retiredRules.clear();
        }
    } done{this, scratch};
    matchInput(&scratch->m_nodes, body, -1, R);
    return R;
}
