// Grammar rules: loading a grammar text, translating rule names to indexes
// and compiling rule bodies into element trees.
#include "engine/names.h"
#include "engine/compiler/parser.h"
#include "engine/compiler/parser_compiled.h"

#include <QVarLengthArray>

namespace parser_detail {
namespace {

// Turns one body into a CompiledBody by recursive descent: readElements calls sequence for the
// inside of a literal or bracket pair, and sequence calls readElements back unless the text is
// literal. Both work on half-open, 0-based ranges of m_text, while the positions stored in
// elements are 1-based and count from the start of their own sequence.
class BodyCompiler {
public:
    // Only a pointer into the text is kept, so the QString must outlive the compiler and stay
    // unmodified until the last sequence call.
    explicit BodyCompiler(const QString& text) : m_text(reinterpret_cast<const char16_t*>(text.constData()))
    {
        // No more elements than characters.
        m_body.elems.reserve(size_t(text.size()));
        m_body.seqs.reserve(16);
    }

    // Compiles text[from, to) into a new sequence and returns its index.
    int sequence(int from, int to, bool literal)
    {
        // Elements are gathered locally because nested sequences append to m_body.elems while this
        // one is still being read, and a sequence must be one contiguous run. For a[b]c the inner
        // b is stored first at index 0, then a, the Optional and c at 1 to 3.
        QVarLengthArray<Element, 32> local;
        if (literal) {
            for (int i = from; i < to; ++i)
                local.push_back(charElement(m_text[i], i - from + 1));
        } else {
            readElements(from, to, local);
        }
        Sequence seq;
        seq.length = to - from;
        // Taken only after the nested sequences have been stored. A sequence therefore lies behind
        // everything it contains, and the outermost one gets the highest index, which is why the
        // root has to be passed to take.
        seq.first = int(m_body.elems.size());
        seq.count = int(local.size());
        m_body.elems.insert(m_body.elems.end(), local.begin(), local.end());
        m_body.seqs.push_back(seq);
        return int(m_body.seqs.size()) - 1;
    }

    // Moves the result out, so the compiler must not be used afterwards.
    CompiledBody take(int root)
    {
        m_body.root = root;
        return std::move(m_body);
    }

private:
    static Element charElement(char16_t c, int rel)
    {
        Element e{ElemKind::Char};
        e.ch = c;
        e.up = names::foldAscii(c);
        e.pos = e.failPos = e.incPos = rel;
        e.next = rel + 1;
        return e;
    }

    // Mismatch and end of input are both reported at the last body character of the element: with
    // width 2 at position 3, failPos and incPos are 4 and next is 5.
    static Element simple(ElemKind kind, int rel, int width)
    {
        Element e{kind};
        e.pos = rel;
        e.next = rel + width;
        e.failPos = e.incPos = rel + width - 1;
        return e;
    }

    // The error is stored as an element rather than thrown here, so a faulty part of a body
    // matters only if matching gets that far. Callers stop reading the sequence after adding it,
    // which makes it the last element.
    static Element error(GrammarError kind, int rel)
    {
        Element e{ElemKind::Error};
        e.pos = e.failPos = e.incPos = rel;
        e.next = rel;
        e.arg = kind;
        return e;
    }

    // The number of a rule reference: plain digits read here, any other
    // form as QString reads it.
    static int ruleNumber(QStringView text, bool& ok)
    {
        // Nine digits reach at most 999999999, which fits an int, so the loop below needs no
        // overflow check. Empty text also goes to toInt, which clears ok. So does the -1 that
        // LoadFromStrings writes for an unknown name, because of its minus sign.
        if (text.isEmpty() || text.size() > 9)
            return text.toInt(&ok);
        int n = 0;
        for (const QChar ch : text) {
            if (ch < u'0' || ch > u'9')
                return text.toInt(&ok);
            n = n * 10 + (ch.unicode() - u'0');
        }
        ok = true;
        return n;
    }

    // Position of the bracket closing the one at 'open', counting nested
    // pairs of the same kind and skipping quoted text; -1 when missing.
    int closingBracket(int open, int to, char16_t openCh, char16_t closeCh) const
    {
        // The opening bracket itself counts as 1. In (a(b)c) the depth goes to 2 at the second
        // bracket, back to 1 after b, and reaches 0 at the last character, whose index is
        // returned. Brackets of another kind are passed over here and looked at when the inside is
        // read.
        int depth = 1;
        bool quoted = false;
        for (int k = open + 1; k < to; ++k) {
            const char16_t c = m_text[k];
            if (c == u'"') {
                quoted = !quoted;
            } else if (!quoted) {
                if (c == openCh) {
                    ++depth;
                } else if (c == closeCh) {
                    if (--depth == 0)
                        return k;
                }
            }
        }
        return -1;
    }

    // Each round reads one element at i and moves i past it. Nothing at or beyond 'to' is looked
    // at, so a nested sequence cannot take characters from the text around it. Any text that is
    // not empty yields at least one element, which compileBody relies on for the steps of a
    // Repeat.
    void readElements(int from, int to, QVarLengthArray<Element, 32>& out)
    {
        int i = from;
        while (i < to) {
            const char16_t c = m_text[i];
            const int rel = i - from + 1;
            switch (c) {
            case u'"': {
                int j = i + 1;
                while (j < to && m_text[j] != u'"')
                    ++j;
                if (j >= to) {
                    out.push_back(error(geLiteralNotTerminated, rel));
                    return;
                }
                Element e{ElemKind::Literal};
                e.pos = e.failPos = e.incPos = rel;
                // j is the 0-based index of the closing quote, so the character behind it has the
                // 1-based position j + 2 - from. For "ab"c with from 0, j is 3 and next is 5, the
                // place of c.
                e.next = j + 1 - from + 1;
                // Passing true keeps characters such as # or < between the quotes plain instead of
                // reading them as elements.
                e.arg = sequence(i + 1, j, true);
                out.push_back(e);
                i = j + 1;
                break;
            }
            case u'<': {
                int j = i + 1;
                while (j < to && m_text[j] != u'>')
                    ++j;
                if (j >= to) {
                    out.push_back(error(geSubexpressionNotTerminated, rel));
                    return;
                }
                bool ok = false;
                const int index = ruleNumber(QStringView(m_text + i + 1, j - i - 1), ok);
                Element e{ElemKind::RuleRef};
                e.pos = e.failPos = e.incPos = rel;
                e.next = j + 1 - from + 1;
                // Text that is not a number gives -1, which can never be the index of a rule.
                e.arg = ok ? index : -1;
                out.push_back(e);
                i = j + 1;
                break;
            }
            case u'[':
            case u'(':
            case u'{': {
                const char16_t closeCh = c == u'[' ? u']' : c == u'(' ? u')' : u'}';
                const int j = closingBracket(i, to, c, closeCh);
                if (j < 0) {
                    out.push_back(error(geSubexpressionNotTerminated, rel));
                    return;
                }
                // Only a pair with nothing at all inside is an error. An empty alternative, as in
                // {a|}, is accepted and becomes a sequence without elements.
                if (j == i + 1) {
                    out.push_back(error(geSubexpressionEmpty, rel));
                    return;
                }
                Element e{c == u'[' ? ElemKind::Optional : c == u'(' ? ElemKind::Repeat : ElemKind::Alternatives};
                e.pos = e.failPos = e.incPos = rel;
                e.next = j + 1 - from + 1;
                if (c == u'{') {
                    // split at '|' outside quotes and nested braces
                    QVarLengthArray<int, 16> alts;
                    int depth = 0;
                    bool quoted = false;
                    int start = i + 1;
                    for (int k = i + 1; k < j; ++k) {
                        const char16_t a = m_text[k];
                        if (a == u'"') {
                            quoted = !quoted;
                        } else if (!quoted) {
                            if (a == u'{') {
                                ++depth;
                            } else if (a == u'}') {
                                --depth;
                            } else if (a == u'|' && depth == 0) {
                                // The indexes are held back in alts because an alternative may
                                // contain braces that add their own entries to altSeqs, and each
                                // group needs a contiguous run. For {a|{b|c}} the inner group
                                // takes entries 0 and 1, so the outer one gets arg 2 and count 2.
                                alts.push_back(sequence(start, k, false));
                                start = k + 1;
                            }
                        }
                    }
                    // The last alternative has no '|' behind it, so it is added here; a group
                    // without any '|' becomes a single alternative.
                    alts.push_back(sequence(start, j, false));
                    e.arg = int(m_body.altSeqs.size());
                    e.count = int(alts.size());
                    m_body.altSeqs.insert(m_body.altSeqs.end(), alts.begin(), alts.end());
                } else {
                    e.arg = sequence(i + 1, j, false);
                }
                out.push_back(e);
                i = j + 1;
                break;
            }
            case u' ': {
                // At the end of the sequence n is 0, which gives a plain Blank. A backslash or
                // caret is special only directly after a blank; elsewhere it is an ordinary
                // character.
                const char16_t n = i + 1 < to ? m_text[i + 1] : 0;
                if (n == u'\\') {
                    out.push_back(simple(ElemKind::BlankNewLine, rel, 2));
                    i += 2;
                } else if (n == u'^') {
                    out.push_back(simple(ElemKind::BlankSameLine, rel, 2));
                    i += 2;
                } else {
                    out.push_back(simple(ElemKind::Blank, rel, 1));
                    ++i;
                }
                break;
            }
            case u'~':
                out.push_back(simple(ElemKind::WordEnd, rel, 1));
                ++i;
                break;
            case u'#':
                out.push_back(simple(ElemKind::Digit, rel, 1));
                ++i;
                break;
            case u'@':
                out.push_back(simple(ElemKind::Letter, rel, 1));
                ++i;
                break;
            case u'$':
                out.push_back(simple(ElemKind::String, rel, 1));
                ++i;
                break;
            case u'%':
                out.push_back(simple(ElemKind::Any, rel, 1));
                ++i;
                break;
            case u'&': {
                const char16_t n = i + 1 < to ? m_text[i + 1] : 0;
                if (n >= u'0' && n <= u'9') {
                    // the digit belongs to the element only once a character was read
                    Element e = simple(ElemKind::Lexeme, rel, 2);
                    // With & at position 3 and its digit at 4, a mismatch is reported at 4, but
                    // input that ends there is reported at 3.
                    e.incPos = rel;
                    e.ch = n;
                    out.push_back(e);
                    i += 2;
                } else {
                    out.push_back(simple(ElemKind::CharTest, rel, 1));
                    ++i;
                }
                break;
            }
            // Closing brackets, '>' and '|' also arrive here when they belong to no open
            // construct, and are matched as plain characters.
            default:
                out.push_back(charElement(c, rel));
                ++i;
                break;
            }
        }
    }

    const char16_t* m_text;
    CompiledBody m_body;
};

} // namespace

// Builds the tree, then derives the matching hints in three passes over the flat vectors. The leaf
// pass must finish for all sequences first, since the next one reads the leaf flag of literals.
CompiledBody compileBody(const QString& body)
{
    BodyCompiler compiler(body);
    const int root = compiler.sequence(0, int(body.size()), false);
    CompiledBody compiled = compiler.take(root);
    for (Sequence& seq : compiled.seqs) {
        seq.leaf = true;
        // Depends on the order of ElemKind: kinds that start a sub-match, and Error, must stay at
        // Optional or behind it. A sequence without elements counts as a leaf.
        for (int i = 0; i < seq.count && seq.leaf; ++i)
            seq.leaf = compiled.elems[size_t(seq.first + i)].kind < ElemKind::Optional;
        seq.oneRule = seq.count == 1 && compiled.elems[size_t(seq.first)].kind == ElemKind::RuleRef;
    }
    for (Sequence& seq : compiled.seqs) {
        if (seq.count == 0)
            continue;
        // Only a plain Blank is skipped, and only if another element follows; the two stricter
        // blanks leave firstUp at 0.
        seq.firstAfterBlank = seq.count > 1 && compiled.elems[size_t(seq.first)].kind == ElemKind::Blank;
        const Element& e = compiled.elems[size_t(seq.first + (seq.firstAfterBlank ? 1 : 0))];
        if (e.kind == ElemKind::Char) {
            seq.firstUp = e.up;
            seq.firstFailPos = e.failPos;
        } else if (e.kind == ElemKind::Literal) {
            const Sequence& literal = compiled.seqs[size_t(e.arg)];
            // An empty literal has no element of its own, but the index is still valid because the
            // sequence holding the literal is stored behind it. The count test below then rejects
            // it.
            const Element& c = compiled.elems[size_t(literal.first)];
            if (literal.leaf && literal.count > 0 && c.kind == ElemKind::Char) {
                seq.firstUp = c.up;
                seq.firstInLiteral = true;
                // Converts a position within the literal to one in the enclosing sequence. For
                // "ab" at position 1, the a has failPos 1 inside the quotes, giving 2.
                seq.firstFailPos = e.pos + c.failPos;
            }
        }
    }
    // Marks repeats such as ({@|#|_}), whose step is one group of at least two alternatives, each
    // a single letter, digit or plain character. With ({@|"_"}) the flag stays false, because a
    // quoted character is a Literal element.
    for (Element& e : compiled.elems) {
        if (e.kind != ElemKind::Repeat)
            continue;
        const Sequence& step = compiled.seqs[size_t(e.arg)];
        const Element& group = compiled.elems[size_t(step.first)];
        if (step.count != 1 || group.kind != ElemKind::Alternatives || group.count < 2)
            continue;
        bool oneCharacter = true;
        for (int i = 0; i < group.count && oneCharacter; ++i) {
            const Sequence& alternative = compiled.seqs[size_t(compiled.altSeqs[size_t(group.arg + i)])];
            // For an empty alternative this reads an element of some other sequence, which does no
            // harm since the count test below turns the alternative down.
            const ElemKind kind = compiled.elems[size_t(alternative.first)].kind;
            oneCharacter = alternative.count == 1
                           && (kind == ElemKind::Char || kind == ElemKind::Digit || kind == ElemKind::Letter);
        }
        e.charRun = oneCharacter;
    }
    return compiled;
}

} // namespace parser_detail

using namespace parser_detail;

// ------------------------------------------------------------ TNoTerminal

TNoTerminal::TNoTerminal(const QString& AIdS, const QString& ASyntax)
    : m_idS(AIdS), m_syntax(ASyntax)
{
}

// Defined here because destroying m_compiled needs the complete CompiledBody type from
// parser_compiled.h.
TNoTerminal::~TNoTerminal() = default;

void TNoTerminal::SetOnAcceptNode(TAcceptNodeProc v)
{
    m_onAcceptNode = std::move(v);
    if (m_parser)
        m_parser->grammarChanged();
}

void TNoTerminal::SetOnAcceptCharacter(TAcceptCharProc v)
{
    m_onAcceptCharacter = std::move(v);
    if (m_parser)
        m_parser->grammarChanged();
}

// Stores a body whose rule references are already indexes; names are not translated here.
// m_syntaxText keeps its value, so it can go on holding the form with names.
void TNoTerminal::SetSyntax(const QString& v)
{
    m_syntax = v;
    if (m_parser)
        m_parser->grammarChanged();
    if (m_compiled) {
        // With a parser attached the old tree is handed over instead of destroyed, since a running
        // check may still be walking it. Either way m_compiled ends up null, so the tree of the
        // old text is not used again.
        if (m_parser)
            m_parser->retireCompiled(std::move(m_compiled));
        m_compiled.reset();
    }
}

// Replaces both handlers together and, unlike the accept handlers, does not report a grammar
// change.
void TNoTerminal::AssignNodeScanningEvents(TNodeScanProc AOnBeforeNodeScan, TNodeScanProc AOnAfterNodeScan)
{
    m_onBeforeNodeScan = std::move(AOnBeforeNodeScan);
    m_onAfterNodeScan = std::move(AOnAfterNodeScan);
}

// Compiles on every call and replaces the stored tree, so a reference from an earlier call is dead
// afterwards. The rule keeps ownership of the result.
const CompiledBody& TNoTerminal::compileSyntax() const
{
    m_compiled = std::make_unique<CompiledBody>(compileBody(m_syntax));
    return *m_compiled;
}

// ----------------------------------------------------------- TNoTerminals

TNoTerminals::~TNoTerminals() = default;

// The limit is tested before anything changes, so a throw leaves the list as it was. The returned
// pointer is owned by the list but stays valid when the list grows, because each rule is allocated
// separately.
TNoTerminal* TNoTerminals::Add(const QString& AIdS, const QString& ASyntax)
{
    // A parse node keeps its rule index in 16 bits.
    if (m_items.size() >= size_t(kMaxRules))
        throw EParserError(QStringLiteral("A grammar has at most %1 rules").arg(kMaxRules));
    m_items.push_back(std::make_unique<TNoTerminal>(AIdS, ASyntax));
    m_items.back()->m_parser = m_parser;
    if (m_parser)
        m_parser->grammarChanged();
    return m_items.back().get();
}

// When no check is running, the rule is destroyed as item goes out of scope.
void TNoTerminals::retire(std::unique_ptr<TNoTerminal> item)
{
    // A rule removed while a check runs may still be in use by the recogniser.
    if (m_parser && m_parser->Parsing())
        m_parser->retireRule(std::move(item));
}

void TNoTerminals::Delete(int i)
{
    if (i < 0 || i >= Count())
        return;
    // The rule is moved out before its slot is erased, so it survives until retire decides what
    // becomes of it. An index out of range was ignored above.
    std::unique_ptr<TNoTerminal> item = std::move(m_items[size_t(i)]);
    m_items.erase(m_items.begin() + i);
    if (m_parser)
        m_parser->grammarChanged();
    retire(std::move(item));
}

void TNoTerminals::Clear()
{
    std::vector<std::unique_ptr<TNoTerminal>> old;
    // The list is already empty when the parser hears of the change, while the rules themselves
    // still live in old.
    old.swap(m_items);
    if (m_parser)
        m_parser->grammarChanged();
    for (auto& item : old)
        retire(std::move(item));
}

// When names repeat, the lowest index wins, the same choice LoadFromStrings makes.
int TNoTerminals::IndexOf(const QString& IdS) const
{
    for (int i = 0; i < Count(); ++i)
        if (names::sameText(m_items[size_t(i)]->m_idS, IdS))
            return i;
    return -1;
}

// Replaces the whole grammar in two passes. All rules are added first, so that a body can refer to
// a rule defined further down. Too many lines make Add throw, and by then the previous rules are
// gone.
void TNoTerminals::LoadFromStrings(const QStringList& List)
{
    Clear();
    m_items.reserve(size_t(List.size()));
    for (const QString& line : List) {
        // "<name>flags:body", cut as Copy cuts (1-based, clipped).
        const int lt = int(line.indexOf(QLatin1Char('<'))) + 1;
        // A missing mark gives 0. In <Name>R:abc the marks are at 1, 6 and 8, so the name is cut
        // from 2 with length 4, the flags from 7 with length 1, and the body from 9 to the end.
        // Without a colon the whole line becomes the body.
        const int gt = int(line.indexOf(QLatin1Char('>'))) + 1;
        const int colon = int(line.indexOf(QLatin1Char(':'))) + 1;
        const auto cut = [&line](int index, int count) {
            if (index < 1)
                index = 1;
            return count <= 0 || index > line.size() ? QStringView() : QStringView(line).mid(index - 1, count);
        };
        TNoTerminal* rule = Add(cut(lt + 1, gt - lt - 1).toString(), cut(colon + 1, int(line.size())).toString());
        if (cut(gt + 1, colon - gt - 1).contains(QLatin1Char('R')))
            rule->m_reverseScanning = true;
    }

    // Replace every <name> outside quotes by <index> (the first rule of
    // the name, -1 for none). Quoted text, a name's quotes among it, is
    // copied as it stands.
    names::NameIndex ruleIndex;
    // ruleName returns views into the rules' own names, so neither the names nor the order of
    // m_items may change while ruleIndex is in use.
    ruleIndex.reserve(m_items.size());
    const auto ruleName = [this](int i) { return QStringView(m_items[size_t(i)]->m_idS); };
    for (size_t i = 0; i < m_items.size(); ++i)
        ruleIndex.add(int(i), ruleName, true);
    QVarLengthArray<char16_t, 64> name;
    QVarLengthArray<char16_t, 512> out;
    // With rules A and B at 0 and 1, the body "<A>"<B> becomes "<A>"<1>: the quoted part is left
    // alone.
    for (const auto& item : m_items) {
        const QString body = item->m_syntax;
        item->m_syntaxText = body;
        // Every character gives at most the 12 of "<" index ">".
        out.resize(body.size() * 12);
        // Writing through this pointer is not bounds-checked, so it relies on the resize above,
        // and out must not be resized again until the text has been copied.
        char16_t* to = out.data();
        const char16_t* from = reinterpret_cast<const char16_t*>(body.constData());
        const char16_t* const end = from + body.size();
        bool quoted = false;
        bool inName = false;
        for (; from != end; ++from) {
            const char16_t c = *from;
            if (c == u'"') {
                *to++ = c;
                quoted = !quoted;
            } else if (quoted) {
                *to++ = c;
            } else if (c == u'<') {
                inName = true;
                name.clear();
            } else if (c == u'>') {
                inName = false;
                const int found = ruleIndex.find(QStringView(name.constData(), name.size()), ruleName);
                *to++ = u'<';
                if (found < 0) {
                    *to++ = u'-';
                    *to++ = u'1';
                } else {
                    char16_t digits[12];
                    int n = 0;
                    // Digits come out lowest first and are written back in reverse: 205 is
                    // collected as 5, 0, 2. The n == 0 test makes rule 0 produce one digit instead
                    // of none.
                    for (unsigned v = unsigned(found); n == 0 || v; v /= 10)
                        digits[n++] = char16_t(u'0' + v % 10);
                    while (n)
                        *to++ = digits[--n];
                }
                *to++ = u'>';
                name.clear();
            } else if (inName) {
                name.append(c);
            } else {
                *to++ = c;
            }
        }
        // The QString copies the characters, so out can be reused for the next rule. Going through
        // SetSyntax also drops any tree compiled from the untranslated body.
        item->SetSyntax(QString(reinterpret_cast<const QChar*>(out.constData()), to - out.constData()));
    }
}
