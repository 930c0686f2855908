/*
 * Splits a line into styled segments and tracks which comment or string stays open from one line
 * to the next. All three entry points run the same Scanner over a TStyle: TokenizeLine also
 * collects segments, while ScanLineState and StateAtColumn pass no output and only want the state.
 * Lines must be scanned in order, each starting from the state the one before left. Flags such as
 * isnumber or iskeyWord belong to one run and are cleared before the state is handed back; comment
 * and string fields carry over.
 */
#include "editor/model/lexer.h"

#include <algorithm>

// The first call gathers the ASCII symbols into a bit set that later calls reuse, so a change to
// Symbols takes effect for them only after SymbolsPrepared is false again. Other characters are
// searched for in the lists each time.
bool TLexVocabulary::IsSymbol(QChar c) const
{
    if (!SymbolsPrepared) {
        AsciiSymbols.reset();
        for (const auto& s : Symbols)
            for (QChar ch : s.Chars)
                if (ch.unicode() < 128)
                    AsciiSymbols.set(ch.unicode());
        SymbolsPrepared = true;
    }
    if (c.unicode() < 128)
        return AsciiSymbols.test(c.unicode());
    for (const auto& s : Symbols)
        if (s.Chars.contains(c))
            return true;
    return false;
}

QString TLexVocabulary::AllSymbols() const
{
    QString r;
    for (const auto& s : Symbols)
        r += s.Chars;
    return r;
}

// Only the word is lowered, so without CaseSensitive the lists must hold lower-case words to
// match. The first list with the word decides the index.
int TLexVocabulary::KeywordIndex(const QString& word) const
{
    if (Keywords.empty())
        return -1;
    const QString key = CaseSensitive ? word : word.toLower();
    for (const auto& k : Keywords)
        if (k.Words.contains(key))
            return k.Index;
    return -1;
}

bool IsUrlWord(QStringView w)
{
    static const char* const prefixes[] = {"http://", "mailto:", "www.", "https://", "ftp://", "nntp://", "file://"};
    for (const char* p : prefixes)
        if (w.startsWith(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}

std::vector<std::pair<int, int>> SplitUrlRuns(QStringView s, const QString& delimiters, QChar literal)
{
    std::vector<std::pair<int, int>> runs;
    const int n = int(s.size());
    int start = 0;
    int kind = 0; // 0 none, 1 text, 2 delimiters
    for (int i = 0; i < n;) {
        // The literal and the character after it stay in the current run, whatever they are. i can
        // pass n here, which is why the last run is measured with n.
        if (!literal.isNull() && s[i] == literal) {
            i += 2;
            continue;
        }
        const int k = delimiters.contains(s[i]) ? 2 : 1;
        if (kind != 0 && k != kind) {
            runs.push_back({start, i - start});
            start = i;
        }
        kind = k;
        ++i;
    }
    if (n > start)
        runs.push_back({start, n - start});
    return runs;
}

namespace {

// A match must fit in before end, so a mark cut off there is not seen. An empty mark matches
// nothing; otherwise an unset one would match everywhere.
inline bool startsAt(const QString& s, int pos, int end, const QString& what)
{
    return !what.isEmpty() && QStringView(s).mid(pos, end - pos).startsWith(what);
}

// Works through one text and changes the caller's state in place. It keeps references to
// vocabulary, state and text, so all three must outlive it.
class Scanner {
public:
    Scanner(const TLexVocabulary& v, TStyle& st, const QString& t, std::vector<TLexSegment>* out)
        : V(v), S(st), T(t), Out(out),
          noDelimiters(out && std::all_of(v.Symbols.begin(), v.Symbols.end(),
                                          [](const TLexSymbols& s) { return s.Chars.isEmpty(); }))
    {
    }

    // The text is the start of a line: a string that ends with its line
    // is still open at the text's end, and so is a line comment.
    bool linePrefix = false;

    void run()
    {
        clearRunFlags();
        if (V.UrlDelimiters.isEmpty()) {
            runRange(0, int(T.size()));
        } else {
            for (const auto& [a, len] : SplitUrlRuns(T, V.UrlDelimiters, V.Literal)) {
                const QStringView r = QStringView(T).mid(a, len);
                if (!V.UrlDelimiters.contains(r[0]) && (V.UrlTest ? V.UrlTest(r) : IsUrlWord(r))) {
                    S.isURL = true;
                    put(a, len);
                } else if (lineComment) {
                    put(a, len);
                } else
                    runRange(a, a + len);
            }
        }
        if (lineComment && !linePrefix)
            S.isComment -= 1; // a line comment ends with its line
    }

    // Tests by priority: an open comment, then an open string, and only outside both the marks
    // that open something new. This way a quote in a comment, or a comment mark in a string, opens
    // nothing.
    void runRange(int from, int n)
    {
        N = n;
        int pos = from;
        while (pos < n) {
            if (S.isComment > 0) {
                pos = inComment(pos);
                continue;
            }
            if (S.isBracket) {
                pos = inString(pos);
                continue;
            }
            // line comment: the rest of the line
            for (const QString& lc : V.LineComments)
                if (startsAt(T, pos, n, lc)) {
                    lineComment = true;
                    break;
                }
            if (lineComment) {
                S.isComment += 1;
                S.index = -1;
                put(pos, n - pos);
                return;
            }
            bool opened = false;
            for (const auto& c : V.MultiComments)
                if (startsAt(T, pos, n, c.Left)) {
                    // The state is changed before put, so the opening mark already has the
                    // comment's style; inComment emits the closing mark before it resets the
                    // state, for the same reason.
                    S.isComment = 1;
                    S.index = c.Index;
                    S.ctype = c.Kind;
                    put(pos, int(c.Left.size()));
                    pos += int(c.Left.size());
                    opened = true;
                    break;
                }
            if (opened)
                continue;
            for (const auto& b : V.Brackets)
                if (!b.Start.isNull() && T[pos] == b.Start) {
                    S.isBracket = true;
                    S.StartBracket = b.Start;
                    S.EndBracket = b.End;
                    S.index = b.Index;
                    put(pos, 1);
                    ++pos;
                    opened = true;
                    break;
                }
            if (opened)
                continue;
            // Without output, plain text cannot change the carried state, so symbols, numbers and
            // words need no analysis.
            if (Out) {
                const int saved = S.index; // symbols and keywords colour their run only
                pos = plain(pos);
                S.index = saved;
            } else
                ++pos;
        }
    }

    // put holds the newest segment back so that it can grow; without a final flush the last one of
    // the line would be lost.
    void flush()
    {
        if (Out && pendingLen > 0)
            Out->push_back({pendingStart, pendingLen, pendingStyle});
        pendingLen = 0;
    }

private:
    const TLexVocabulary& V;
    TStyle& S;
    const QString& T;
    std::vector<TLexSegment>* Out;
    // no symbol characters at all: every position starts a word
    const bool noDelimiters;
    int N = 0;
    // End of the last number or symbol, -1 for none.
    int runEnd = -1;
    bool lineComment = false;
    int pendingStart = 0, pendingLen = 0;
    TStyle pendingStyle;

    void clearRunFlags()
    {
        S.isnumber = S.iskeyWord = S.isdelimiter = S.isURL = S.isHighlight = false;
    }

    // Adds a run in the current style. It joins the pending segment when it follows directly and
    // the styles are equal, so two plain blanks become one segment of length 2. The run flags are
    // cleared even without output, so callers set them anew before each call.
    void put(int start, int len)
    {
        if (Out && len > 0) {
            if (pendingLen > 0 && pendingStyle == S && pendingStart + pendingLen == start)
                pendingLen += len;
            else {
                flush();
                pendingStart = start;
                pendingLen = len;
                pendingStyle = S;
            }
        }
        clearRunFlags();
    }

    // Looks for the nearest closing mark of the kind that opened the comment; a ctype of -1
    // accepts any kind. When none is found, the rest is comment and the state stays open.
    int inComment(int pos)
    {
        const int n = N;
        for (int p = pos; p < n; ++p)
            for (const auto& c : V.MultiComments)
                if ((S.ctype == -1 || S.ctype == c.Kind) && startsAt(T, p, n, c.Right)) {
                    const int end = p + int(c.Right.size());
                    put(pos, end - pos);
                    S.isComment = 0;
                    S.ctype = -1;
                    return end;
                }
        put(pos, n - pos);
        return n;
    }

    bool isWordDelimiter(QChar c) const
    {
        return c.isSpace() || V.IsSymbol(c) || c == QLatin1Char(';');
    }

    int inString(int pos)
    {
        const int n = N;
        int p = pos;
        while (p < n) {
            const QChar c = T[p];
            if (!V.Literal.isNull() && c == V.Literal) {
                p += 2; // the literal keeps the next character inside the string
                continue;
            }
            // One escape character in front keeps the end mark inside the string. Nothing before
            // pos is consulted, so the opening mark cannot count as an escape.
            const bool escaped = !V.EscapeChar.isNull() && p > pos && T[p - 1] == V.EscapeChar
                                 && !(p - 2 >= pos && T[p - 2] == V.EscapeChar);
            // A string without an end mark is a single word: it stops at a delimiter, which is
            // left for the next step, while a real end mark is part of the string.
            const bool ends = S.EndBracket.isNull() ? isWordDelimiter(c) : c == S.EndBracket;
            if (ends && !escaped) {
                const int end = S.EndBracket.isNull() ? p : p + 1;
                put(pos, end - pos);
                S.isBracket = false;
                return end;
            }
            ++p;
        }
        // A literal as the last character moves p one past the end.
        if (p > n)
            p = n;
        put(pos, p - pos);
        if (!linePrefix && (S.EndBracket.isNull() || S.EndBracket == QLatin1Char(' '))) {
            S.isBracket = false; // such a string ends with its line
            S.StartBracket = S.EndBracket = QChar();
        }
        return n;
    }

    bool wordStart(int pos) const
    {
        if (pos == 0 || pos == runEnd)
            return true; // after a number or a symbol a new word starts
        const QChar p = T[pos - 1];
        return p == QLatin1Char(' ') || noDelimiters || V.IsSymbol(p);
    }

    // Returns the end of the number at pos, or pos when there is none. With digits as numeric
    // characters and the dot as a symbol, "1..5" and "1.2.3" both give only the "1", while "12e+5"
    // is taken whole.
    int numberEnd(int pos) const
    {
        const int n = N;
        int b = pos;
        bool hex = false;
        if ((T[b] == QLatin1Char('+') || T[b] == QLatin1Char('-')) && b + 1 < n && T[b + 1].isDigit())
            ++b;
        for (const QString& h : V.HexIdentifiers)
            if (!h.isEmpty() && startsAt(T, b, n, h)) {
                hex = true;
                b += int(h.size());
                break;
            }
        // Taken after the sign and hex prefix, so that neither makes a number by itself.
        const int digits = b;
        int firstDot = -1;
        while (b < n) {
            const QChar c = T[b];
            if (V.NumericChars.contains(c) || (hex && QStringLiteral("ABCDEFabcdef").contains(c))) {
                ++b;
            } else if (!hex && c == QLatin1Char('.') && firstDot >= 0) {
                b = firstDot; // a number holds one dot: a second one cuts it before the first
                break;
            } else if (!hex && c == QLatin1Char('.') && b + 1 < n && T[b + 1].isDigit()) {
                firstDot = b;
                ++b;
            } else if (!hex && (c == QLatin1Char('E') || c == QLatin1Char('e')) && b > digits) {
                ++b;
                if (b < n && (T[b] == QLatin1Char('+') || T[b] == QLatin1Char('-')))
                    ++b;
            } else
                break;
        }
        if (b == digits)
            return pos;
        // a number is followed by a blank, a symbol, ';' or the line end
        if (b < n && !isWordDelimiter(T[b]))
            return pos;
        return b;
    }

    // Takes one step over a symbol, a number, a word or a single character, tried in that order,
    // and returns the position after it.
    int plain(int pos)
    {
        const int n = N;
        const QChar c = T[pos];
        const bool start = wordStart(pos);
        // symbols before numbers (the dots of a range are symbols), but a
        // sign before a digit is no symbol
        const bool signBeforeDigit = (c == QLatin1Char('+') || c == QLatin1Char('-')) && pos + 1 < n && T[pos + 1].isDigit();
        for (const auto& s : V.Symbols)
            if (s.Chars.contains(c) && !signBeforeDigit) {
                S.isdelimiter = true;
                S.index = s.Index;
                put(pos, 1);
                return runEnd = pos + 1;
            }
        if (start) {
            const int e = numberEnd(pos);
            if (e > pos) {
                S.isnumber = true;
                put(pos, e - pos);
                return runEnd = e;
            }
        }
        if (start && !c.isSpace()) {
            int e = pos;
            while (e < n && !isWordDelimiter(T[e]))
                ++e;
            if (e > pos) {
                // With a prefix set, keywords count only in lines that begin with the prefix's
                // first character, wherever the word stands.
                const int k = (V.KeyWordPrefix.isEmpty() || T[0] == V.KeyWordPrefix[0])
                                  ? V.KeywordIndex(T.mid(pos, e - pos)) : -1;
                if (k >= 0) {
                    S.iskeyWord = true;
                    S.index = k;
                } else if (noDelimiters) {
                    // the next position starts a word too: the digit of
                    // "x1" is a number
                    put(pos, 1);
                    return pos + 1;
                }
                put(pos, e - pos);
                return e;
            }
        }
        // Blanks and characters inside no recognised word go one at a time; put joins them again.
        put(pos, 1);
        return pos + 1;
    }
};

} // namespace

TStyle ScanLineState(const TLexVocabulary& vocab, const TStyle& state, const QString& line)
{
    TStyle s = state;
    Scanner sc(vocab, s, line, nullptr);
    sc.run();
    s.isnumber = s.iskeyWord = s.isdelimiter = s.isURL = s.isHighlight = false;
    return s;
}

TStyle StateAtColumn(const TLexVocabulary& vocab, const TStyle& state, const QString& line, int x)
{
    TStyle s = state;
    // left() with a negative count would return the whole line, so x is held at 0 or more. The
    // copy must stay alive while the scanner refers to it.
    const QString before = line.left(std::max(x, 0));
    Scanner sc(vocab, s, before, nullptr);
    sc.linePrefix = true;
    sc.run();
    s.isnumber = s.iskeyWord = s.isdelimiter = s.isURL = s.isHighlight = false;
    return s;
}

// Leaves in state what the next line must start from, and appends to out without clearing it.
void TokenizeLine(const TLexVocabulary& vocab, TStyle& state, const QString& line,
                  std::vector<TLexSegment>& out)
{
    Scanner sc(vocab, state, line, &out);
    sc.run();
    sc.flush();
    state.isnumber = state.iskeyWord = state.isdelimiter = state.isURL = state.isHighlight = false;
}
