#include "editor/model/lexer.h"

bool TLexVocabulary::IsSymbol(QChar c) const
{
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

namespace {

inline bool startsAt(const QString& s, int pos, const QString& what)
{
    return !what.isEmpty() && QStringView(s).mid(pos).startsWith(what);
}

class Scanner {
public:
    Scanner(const TLexVocabulary& v, TStyle& st, const QString& t, std::vector<TLexSegment>* out)
        : V(v), S(st), T(t), Out(out) {}

    void run()
    {
        const int n = int(T.size());
        int pos = 0;
        clearRunFlags();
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
            bool lineComment = false;
            for (const QString& lc : V.LineComments)
                if (startsAt(T, pos, lc)) {
                    lineComment = true;
                    break;
                }
            if (lineComment) {
                S.isComment += 1;
                S.index = -1;
                put(pos, n - pos);
                S.isComment -= 1;
                return;
            }
            bool opened = false;
            for (const auto& c : V.MultiComments)
                if (startsAt(T, pos, c.Left)) {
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
            if (Out) {
                const int saved = S.index; // symbols and keywords colour their run only
                pos = plain(pos);
                S.index = saved;
            } else
                ++pos;
        }
    }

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
    int pendingStart = 0, pendingLen = 0;
    TStyle pendingStyle;

    void clearRunFlags()
    {
        S.isnumber = S.iskeyWord = S.isdelimiter = S.isURL = S.isHighlight = false;
    }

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

    int inComment(int pos)
    {
        const int n = int(T.size());
        for (int p = pos; p < n; ++p)
            for (const auto& c : V.MultiComments)
                if ((S.ctype == -1 || S.ctype == c.Kind) && startsAt(T, p, c.Right)) {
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
        const int n = int(T.size());
        int p = pos;
        while (p < n) {
            const QChar c = T[p];
            if (!V.Literal.isNull() && c == V.Literal) {
                p += 2; // the literal keeps the next character inside the string
                continue;
            }
            const bool escaped = !V.EscapeChar.isNull() && p > pos && T[p - 1] == V.EscapeChar
                                 && !(p - 2 >= pos && T[p - 2] == V.EscapeChar);
            const bool ends = S.EndBracket.isNull() ? isWordDelimiter(c) : c == S.EndBracket;
            if (ends && !escaped) {
                const int end = S.EndBracket.isNull() ? p : p + 1;
                put(pos, end - pos);
                S.isBracket = false;
                return end;
            }
            ++p;
        }
        if (p > n)
            p = n;
        put(pos, p - pos);
        if (S.EndBracket.isNull() || S.EndBracket == QLatin1Char(' ')) {
            S.isBracket = false; // such a string ends with its line
            S.StartBracket = S.EndBracket = QChar();
        }
        return n;
    }

    bool wordStart(int pos) const
    {
        if (pos == 0)
            return true;
        const QChar p = T[pos - 1];
        return p == QLatin1Char(' ') || V.Symbols.empty() || V.IsSymbol(p);
    }

    int numberEnd(int pos) const
    {
        const int n = int(T.size());
        int b = pos;
        bool hex = false;
        if ((T[b] == QLatin1Char('+') || T[b] == QLatin1Char('-')) && b + 1 < n && T[b + 1].isDigit())
            ++b;
        for (const QString& h : V.HexIdentifiers)
            if (!h.isEmpty() && startsAt(T, b, h)) {
                hex = true;
                b += int(h.size());
                break;
            }
        const int digits = b;
        bool dot = false;
        while (b < n) {
            const QChar c = T[b];
            if (V.NumericChars.contains(c) || (hex && QStringLiteral("ABCDEFabcdef").contains(c))) {
                ++b;
            } else if (!hex && c == QLatin1Char('.') && !dot && b + 1 < n && T[b + 1].isDigit()) {
                dot = true;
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

    int plain(int pos)
    {
        const int n = int(T.size());
        const QChar c = T[pos];
        const bool start = wordStart(pos);
        if (start) {
            const int e = numberEnd(pos);
            if (e > pos) {
                S.isnumber = true;
                put(pos, e - pos);
                return e;
            }
        }
        const bool signBeforeDigit = (c == QLatin1Char('+') || c == QLatin1Char('-')) && pos + 1 < n && T[pos + 1].isDigit();
        for (const auto& s : V.Symbols)
            if (s.Chars.contains(c) && !signBeforeDigit) {
                S.isdelimiter = true;
                S.index = s.Index;
                put(pos, 1);
                return pos + 1;
            }
        if (start && !c.isSpace()) {
            int e = pos;
            while (e < n && !isWordDelimiter(T[e]))
                ++e;
            if (e > pos) {
                const int k = (V.KeyWordPrefix.isEmpty() || T[0] == V.KeyWordPrefix[0])
                                  ? V.KeywordIndex(T.mid(pos, e - pos)) : -1;
                if (k >= 0) {
                    S.iskeyWord = true;
                    S.index = k;
                }
                put(pos, e - pos);
                return e;
            }
        }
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

void TokenizeLine(const TLexVocabulary& vocab, TStyle& state, const QString& line,
                  std::vector<TLexSegment>& out)
{
    Scanner sc(vocab, state, line, &out);
    sc.run();
    sc.flush();
    state.isnumber = state.iskeyWord = state.isdelimiter = state.isURL = state.isHighlight = false;
}
