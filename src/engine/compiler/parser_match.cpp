// The recogniser: matches compiled rule bodies against the input, skipping
// comments after every consumed character, building parse nodes for rule
// references and removing the nodes of abandoned branches at once.
#include "engine/names.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/parser_compiled.h"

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

bool TatSyntaxParser::atInputEnd(int& p, TParsingResults& R)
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
        m_savedInputs.Delete(m_savedInputs.Count() - 1);
        skipComments(p, R);
    }
    return false;
}

bool TatSyntaxParser::inputMatchesAt(const QString& s, int p) const
{
    const int len = int(s.size());
    if (p < 1 || p + len - 1 > m_endPos)
        return false;
    const char16_t* t = reinterpret_cast<const char16_t*>(s.constData());
    for (int i = 0; i < len; ++i)
        if (names::foldAscii(charAt(p + i)) != names::foldAscii(t[i]))
            return false;
    return true;
}

void TatSyntaxParser::rebuildCommentTable()
{
    m_openerFirst.fill(false);
    m_openerNonAscii = false;
    for (int i = 0; i < m_comments.Count(); ++i) {
        const QString& open = m_comments.Items(i)->OpenString();
        if (open.isEmpty())
            continue;
        const char16_t c = open[0].unicode();
        if (c < 128) {
            m_openerFirst[c] = true;
            m_openerFirst[names::foldAscii(c)] = true;
            m_openerFirst[QChar::toLower(c)] = true;
        } else {
            m_openerNonAscii = true;
        }
    }
    m_commentTableVersion = m_comments.Version();
}

// Most positions hold no comment opener: decide that without a call.
inline void TatSyntaxParser::skipComments(int& p, TParsingResults& R)
{
    if (!m_continueOnRemarks) {
        if (p > m_endPos)
            return;
        if (m_commentTableVersion != m_comments.Version())
            rebuildCommentTable();
        const char16_t c = charAt(p);
        if (c < 128 ? !m_openerFirst[c] : !m_openerNonAscii)
            return;
    }
    skipCommentsSlow(p, R);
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
// remark handler that remarks read since q are void.
void TatSyntaxParser::refuse(TNoTerminalNodes* nodes, int note, int q)
{
    if (m_lastRemarkPos > q) {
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

// ------------------------------------------------------------ recogniser

bool TatSyntaxParser::matchSeq(TNoTerminalNodes* nodes, const CompiledBody& body, int seqIndex,
                               int startPos, int ruleIndex, TParsingResults& R)
{
    ++m_effort;
    const Sequence& seq = body.seqs[size_t(seqIndex)];
    const Element* el = body.elems.data() + seq.first;
    const Element* const last = el + seq.count;
    const bool targeting = m_targetPos > 0;
    auto accepted = [targeting](const TParsingResults& r) {
        return r.Result == srCorrect || r.Result == srOverFlow || (r.Result == srIncomplete && targeting);
    };

    int s = 1;
    int p = startPos;
    TSyntaxResult status = srNotDefined;
    char16_t suggestion = 0;
    bool flag = true;
    bool eoi = false;
    int failRule = ruleIndex;
    skipComments(p, R);

    // the input ends where element e needs a character
    auto endOfInput = [&](const Element& e) {
        eoi = true;
        status = srIncomplete;
        s = e.incPos;
    };
    // the character at q does not fit element e: it is given back
    auto mismatch = [&](const Element& e, int q) {
        status = srIncorrect;
        s = e.failPos;
        p = q;
    };
    // adopt the failure of a sub-match that started at element e
    auto adopt = [&](const Element& e) {
        if (flag)
            suggestion = R.Suggestion.unicode();
        status = R.Result;
        s = e.pos + R.SyntaxPos;
        p = R.InputPos;
    };

    for (; status == srNotDefined; ++el) {
        if (el == last) {
            s = seq.length + 1;
            status = (atInputEnd(p, R) || eoi) ? srCorrect : srOverFlow;
            break;
        }
        const Element& e = *el;
        switch (e.kind) {
        case ElemKind::Char: {
            if (atInputEnd(p, R)) {
                endOfInput(e);
                if (flag)
                    suggestion = e.ch;
                break;
            }
            const int q = p;
            const char16_t c = charAt(p);
            ++p;
            skipComments(p, R);
            if (names::foldAscii(c) == e.up)
                flag = true;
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
                flag = false;
                break;
            }
            if (ok)
                flag = true;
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
            if (e.kind == ElemKind::Lexeme) {
                ok = m_customLexemes[size_t(e.ch - u'0')].contains(QChar(c));
            } else if (ruleIndex >= 0 && ruleIndex < m_noTerminals.Count()) {
                const TAcceptCharProc& test = m_noTerminals.Items(ruleIndex)->m_onAcceptCharacter;
                ok = test && test(nodes->Node(), q);
            }
            if (ok)
                flag = true;
            else
                mismatch(e, q);
            break;
        }
        case ElemKind::String: {
            if (atInputEnd(p, R)) {
                endOfInput(e);
                suggestion = 0;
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
                    status = srIncomplete;
                    suggestion = 0;
                    s = e.incPos;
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
            flag = false;
            for (;;) {
                if (atInputEnd(p, R)) {
                    eoi = true;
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
                status = srIncomplete;
                s = e.incPos;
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
                status = srIncorrect;
                s = e.failPos;
                p = q - 1;
            }
            break;
        }
        case ElemKind::Optional: {
            const int q = p;
            const int note = nodes->Count();
            matchSeq(nodes, body, e.arg, p, ruleIndex, R);
            if (accepted(R)) {
                p = R.InputPos;
                m_lastRemarkPos = 0;
                flag = true;
            } else {
                refuse(nodes, note, q);
                flag = false;
            }
            break;
        }
        case ElemKind::Repeat: {
            int q = p;
            int note = nodes->Count();
            matchSeq(nodes, body, e.arg, p, ruleIndex, R);
            if (!accepted(R)) {
                refuse(nodes, note, q);
                adopt(e);
                break;
            }
            p = R.InputPos;
            m_lastRemarkPos = 0;
            flag = false;
            for (;;) {
                if (targeting && atInputEnd(p, R))
                    break;
                q = p;
                note = nodes->Count();
                const TInclude* include = m_currentInclude;
                matchSeq(nodes, body, e.arg, p, ruleIndex, R);
                // a step that consumes nothing would repeat for ever: it ends the repetition
                if (!accepted(R) || (R.InputPos == q && m_currentInclude == include)) {
                    refuse(nodes, note, q);
                    break;
                }
                p = R.InputPos;
                m_lastRemarkPos = 0;
            }
            break;
        }
        case ElemKind::Alternatives: {
            const int q = p;
            const int* alts = body.altSeqs.data() + e.arg;
            bool done = false;
            bool haveBest = false;
            TSyntaxResult bestResult = srNotDefined;
            QChar bestSuggestion;
            int bestInputPos = 0;
            int bestSyntaxPos = 0;
            for (int i = 0; i < e.count; ++i) {
                const int note = nodes->Count();
                matchSeq(nodes, body, alts[i], q, ruleIndex, R);
                if (accepted(R)) {
                    p = R.InputPos;
                    m_lastRemarkPos = 0;
                    flag = true;
                    done = true;
                    break;
                }
                refuse(nodes, note, q);
                if (!haveBest) {
                    haveBest = true;
                    bestResult = R.Result;
                    bestSuggestion = R.Suggestion;
                    bestInputPos = R.InputPos;
                    bestSyntaxPos = R.SyntaxPos;
                } else if (R.Result != bestResult || R.Result == srIncorrect) {
                    bestResult = srIncorrect;
                    bestSuggestion = QChar();
                    bestSyntaxPos = 0;
                    if (bestInputPos != R.InputPos)
                        bestInputPos = q;
                } else if (bestSuggestion != R.Suggestion) {
                    bestSuggestion = QChar();
                }
            }
            if (!done) {
                if (flag)
                    suggestion = bestSuggestion.unicode();
                status = bestResult;
                s = e.pos + bestSyntaxPos;
                p = bestInputPos;
            }
            break;
        }
        case ElemKind::Literal: {
            const int q = p;
            matchSeq(nodes, body, e.arg, p, ruleIndex, R);
            if (R.Result == srCorrect || R.Result == srOverFlow) {
                p = R.InputPos;
                m_lastRemarkPos = 0;
                flag = true;
            } else {
                if (m_lastRemarkPos > q) {
                    if (m_onRefuseRemarks)
                        m_onRefuseRemarks(m_currentInclude, q);
                    m_lastRemarkPos = 0;
                }
                adopt(e);
            }
            break;
        }
        case ElemKind::RuleRef: {
            const int n = e.arg;
            if (n < 0 || n >= m_noTerminals.Count())
                raiseGrammarError(geUndefinedRule, ruleIndex);
            TNoTerminal* rule = m_noTerminals.Items(n);
            const CompiledBody& sub = rule->compiled();
            // Entering a rule again where it is already being matched would
            // repeat the same match for ever (left recursion).
            if (size_t(n) >= m_activeRules.size())
                m_activeRules.resize(size_t(n) + 1);
            const ActiveRule outer = m_activeRules[size_t(n)];
            if (outer.pos == p && outer.include == m_currentInclude)
                raiseGrammarError(geLeftRecursion, n);
            m_activeRules[size_t(n)] = ActiveRule{p, m_currentInclude};
            const int q = p;
            const int note = nodes->Count();
            TNoTerminalNode* node = allocNode();
            node->reset(this, n, nodes);
            nodes->m_items.push_back(node);
            node->SetInputInitialPos(p);
            if (m_onNewNode)
                m_onNewNode(node);
            matchSeq(&node->m_nodes, sub, sub.root, p, n, R);
            m_activeRules[size_t(n)] = outer;
            node->SetInputFinalPos(R.InputPos - 1);
            if (accepted(R) && rule->m_onAcceptNode && !rule->m_onAcceptNode(node))
                R.Result = srIncorrect;
            if (accepted(R)) {
                p = R.InputPos;
                m_lastRemarkPos = 0;
                flag = true;
            } else {
                refuse(nodes, note, q);
                adopt(e);
                s = e.pos;
                failRule = n;
            }
            break;
        }
        case ElemKind::Error:
            raiseGrammarError(e.arg, ruleIndex);
        }
    }

    R.Result = status;
    R.InputPos = p;
    R.SyntaxPos = s;
    R.Suggestion = QChar(suggestion);
    if (status != srCorrect && p > R.MaxInputPos) {
        R.NoTerminalIndex = failRule;
        R.MaxInputPos = p;
        R.LastResult = status;
    }
    return status == srCorrect;
}

// ---------------------------------------------------------------- checks

TParsingResults TatSyntaxParser::CheckLanguage()
{
    m_effort = 0;
    TParsingResults R;
    R.MaxInputPos = 0;
    Clear();
    m_endPos = m_targetPos > 0 ? m_targetPos : int(m_input.size());
    m_root->m_noTerminalIndex = 0;
    m_root->SetInputInitialPos(1);
    m_lastRemarkPos = 0;
    m_activeRules.assign(size_t(m_noTerminals.Count()), ActiveRule{});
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
    matchSeq(&m_root->m_nodes, body, body.root, 1, 0, R);
    return R;
}

TParsingResults TatSyntaxParser::CheckExpression()
{
    if (m_parsing)
        throw Exception(QStringLiteral("Cannot check expression when parsing"));
    m_effort = 0;
    TParsingResults R;
    R.MaxInputPos = 0;
    m_endPos = m_targetPos > 0 ? m_targetPos : int(m_input.size());
    m_lastRemarkPos = 0;
    m_activeRules.assign(size_t(m_noTerminals.Count()), ActiveRule{});
    // Nodes go to a scratch list that is dropped afterwards; rule index -1.
    TNoTerminalNode* scratch = allocNode();
    scratch->reset(this, -1, nullptr);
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
    matchSeq(&scratch->m_nodes, body, body.root, 1, -1, R);
    return R;
}
