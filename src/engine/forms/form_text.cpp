// The reader of the text form format (form_text.h): tokens, values and
// the nesting of objects and collections. Nothing here runs a script's
// handler (see form_life.h for code that does).
#include "engine/forms/form_text.h"
#include "engine/compiler/parser.h"

#include <QSet>

namespace {

// What text holds depends on kind: a String is already unquoted and its #codes decoded, a Binary
// is its hex digits without braces or blanks, a Symbol is one character, and End leaves it empty.
// The line is the one the token starts on.
struct Token {
    enum Kind { End, Name, Integer, Float, String, Binary, Symbol };
    Kind kind = End;
    QString text;
    int line = 1;
};

// Keeps one token read ahead: FToken is filled by the constructor and refilled by each take(), so
// the parser decides by peek() and a malformed token throws while the one before it is being
// taken.
class Lexer {
public:
    explicit Lexer(const QString& text) : FText(text) { advance(); }
    int objects = 0;   // the objects read so far
    // A property or class name as written, one copy of each spelling: the
    // tree's names then share their text (and what is kept by it).
    QString name(const QString& text)
    {
        // The lookup minds case, so Left and left stay two entries. What is returned is the stored
        // QString, whose text is shared by every copy.
        const auto it = FNames.constFind(text);
        if (it != FNames.cend())
            return *it;
        FNames.insert(text);
        return text;
    }
    const Token& peek() const { return FToken; }
    Token take()
    {
        // Copied first, since advance() overwrites FToken. At the end of the text take() gives End
        // again each time, so loops must test for End or for a kind it does not have.
        Token t = FToken;
        advance();
        return t;
    }
    [[noreturn]] void fail(const QString& what) const { failAt(FToken, what); }
    // At the line of a token already taken (the one that does not fit).
    [[noreturn]] static void failAt(const Token& t, const QString& what)
    {
        throw EParserError(QStringLiteral("Form description line %1: %2").arg(t.line).arg(what));
    }

private:
    void advance()
    {
        // Blanks go first so that the line noted is the token's own. The token gets it before its
        // text is read, so an error inside a long {…} block names the line of its opening brace.
        skipBlanks();
        FToken = Token{};
        FToken.line = FLine;
        if (FPos >= FText.size())
            return;
        const QChar c = FText[FPos];
        if (c.isLetter() || c == u'_') {
            const qsizetype start = FPos;
            // A dot belongs to the name, so Font.Size is a single token and a property path needs
            // no joining later.
            while (FPos < FText.size() && (FText[FPos].isLetterOrNumber() || FText[FPos] == u'_' || FText[FPos] == u'.'))
                ++FPos;
            FToken.kind = Token::Name;
            FToken.text = FText.mid(start, FPos - start);
        } else if (c.isDigit() || ((c == u'-' || c == u'+') && FPos + 1 < FText.size() && FText[FPos + 1].isDigit())) {
            const qsizetype start = FPos++;
            bool real = false;
            while (FPos < FText.size()) {
                const QChar d = FText[FPos];
                if (d == u'.' || d == u'e' || d == u'E') {
                    real = true;
                    // The sign of an exponent is stepped over together with its e. Without this
                    // 1.5e-3 would end after 1.5e and leave -3 as a token of its own.
                    if ((d == u'e' || d == u'E') && FPos + 1 < FText.size()
                        && (FText[FPos + 1] == u'-' || FText[FPos + 1] == u'+'))
                        ++FPos;
                } else if (!d.isDigit()) {
                    break;
                }
                ++FPos;
            }
            FToken.kind = real ? Token::Float : Token::Integer;
            FToken.text = FText.mid(start, FPos - start);
            // "7x5" is no number, here on its own line (not the next one).
            if (FPos < FText.size() && (FText[FPos].isLetter() || FText[FPos] == u'_')) {
                qsizetype end = FPos;
                while (end < FText.size() && (FText[end].isLetterOrNumber() || FText[end] == u'_'))
                    ++end;
                fail(QStringLiteral("invalid number %1").arg(FText.mid(start, end - start)));
            }
        } else if (c == u'\'' || c == u'#') {
            FToken.kind = Token::String;
            FToken.text = readString();
        } else if (c == u'{') {
            FToken.kind = Token::Binary;
            FToken.text = readBinary();
        } else {
            // Any other character is passed on as it is; the parser refuses the ones that do not
            // fit where they stand.
            FToken.kind = Token::Symbol;
            FToken.text = c;
            ++FPos;
        }
    }
    void skipBlanks()
    {
        // Only white space is skipped. The format as read here has no comments, and a brace opens
        // binary data.
        while (FPos < FText.size() && FText[FPos].isSpace()) {
            if (FText[FPos] == u'\n')
                ++FLine;
            ++FPos;
        }
    }
    // {hex digits}, over any number of lines: the digits alone.
    QString readBinary()
    {
        QString digits;
        for (++FPos; FPos < FText.size() && FText[FPos] != u'}'; ++FPos) {
            const QChar d = FText[FPos];
            // Line ends within the braces do not pass through skipBlanks, so they are counted
            // here; otherwise the lines of all later tokens would be too low.
            if (d == u'\n')
                ++FLine;
            if (d.isSpace())
                continue;
            if (!isHexDigit(d))
                fail(QStringLiteral("hexadecimal digit expected"));
            digits += d;
        }
        if (FPos >= FText.size())
            fail(QStringLiteral("'}' expected"));
        ++FPos;
        // Two digits make a byte. An empty {} passes and gives no bytes.
        if (digits.size() % 2)
            fail(QStringLiteral("odd number of hexadecimal digits"));
        return digits;
    }
    static bool isHexDigit(QChar d)
    {
        return (d >= u'0' && d <= u'9') || (d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F');
    }
    // 'quoted' parts (a doubled quote stands for one) and #code parts.
    QString readString()
    {
        QString out;
        // Parts that touch make one string: 'a''b'#65 gives a'bA. A blank ends it, and strings
        // further apart need a + between them. As a line end inside quotes is refused, no lines
        // have to be counted here.
        while (FPos < FText.size()) {
            if (FText[FPos] == u'\'') {
                ++FPos;
                for (;;) {
                    if (FPos >= FText.size() || FText[FPos] == u'\n')
                        fail(QStringLiteral("unterminated string"));
                    if (FText[FPos] == u'\'') {
                        if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
                            out += u'\'';
                            FPos += 2;
                            continue;
                        }
                        ++FPos;
                        break;
                    }
                    out += FText[FPos++];
                }
            } else if (FText[FPos] == u'#') {
                const qsizetype start = ++FPos;
                while (FPos < FText.size() && FText[FPos].isDigit())
                    ++FPos;
                bool ok = false;
                // A # without digits fails the conversion and is refused too. Each code is one
                // UTF-16 unit, so a character above 65535 is written as its two surrogates, as in
                // #55357#56832.
                const uint code = FText.mid(start, FPos - start).toUInt(&ok);
                if (!ok || code > 0xFFFF)
                    fail(QStringLiteral("invalid character code"));
                out += QChar(char16_t(code));
            } else {
                break;
            }
        }
        return out;
    }

    // A reference, not a copy: the text must outlive the lexer.
    const QString& FText;
    QSet<QString> FNames;
    qsizetype FPos = 0;
    int FLine = 1;
    Token FToken;
};

// The kind is tested as well as the text, because the quoted string '+' has the same text as the
// symbol.
bool isSymbol(const Token& t, char16_t c) { return t.kind == Token::Symbol && t.text.size() == 1 && t.text[0] == c; }

bool isWord(const Token& t, const char* word)
{
    return t.kind == Token::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Items of one list or collection: far more than any control takes, and
// few enough that reading them stays quick and small.
constexpr qsizetype MaxListItems = 50000;
constexpr qsizetype MaxCollectionItems = 10000;
constexpr int MaxObjects = MaxFormObjects;
// Objects and values nested deeper than this are refused, so a description
// cannot exhaust the stack.
constexpr int MaxNesting = 64;

// The first token picks the form of the value, and on return the lexer stands at the first token
// after it. Lists and collections call this again with depth + 1; name only serves the error
// messages.
TFormValue parseValue(Lexer& lex, int depth, const QString& name)
{
    if (depth > MaxNesting)
        lex.fail(QStringLiteral("values nested more than %1 deep").arg(MaxNesting));
    TFormValue v;
    const Token t = lex.take();
    switch (t.kind) {
    case Token::Integer: {
        bool fits = false;
        v.integer = t.text.toLongLong(&fits);
        if (fits) {
            v.kind = TFormValue::Integer;
            return v;
        }
        // A whole number beyond 64 bits keeps its size as a real number, so
        // the property it is given refuses it as out of its range.
        v.kind = TFormValue::Float;
        v.integer = 0;
        v.number = t.text.toDouble();
        return v;
    }
    case Token::Float:
        v.kind = TFormValue::Float;
        v.number = t.text.toDouble();
        return v;
    case Token::String:
        v.kind = TFormValue::String;
        v.text = t.text;
        while (isSymbol(lex.peek(), u'+')) {
            lex.take();
            if (lex.peek().kind != Token::String)
                lex.fail(QStringLiteral("string expected"));
            v.text += lex.take().text;
        }
        return v;
    case Token::Name:
        v.kind = TFormValue::Identifier;
        v.text = t.text;
        return v;
    case Token::Binary:
        v.kind = TFormValue::Binary;
        // The lexer let only hex digits in even number through, so fromHex has nothing to skip:
        // {0A ff} gives two bytes.
        v.bytes = QByteArray::fromHex(t.text.toLatin1());
        return v;
    case Token::Symbol:
        if (isSymbol(t, u'[')) {
            v.kind = TFormValue::Set;
            // The end of the text is no Name, so an unclosed set fails here instead of looping. An
            // empty [] gives no items, and a comma just before the bracket is accepted.
            while (!isSymbol(lex.peek(), u']')) {
                if (lex.peek().kind != Token::Name)
                    lex.fail(QStringLiteral("set element expected"));
                v.items << lex.take().text;
                if (isSymbol(lex.peek(), u','))
                    lex.take();
                else if (!isSymbol(lex.peek(), u']'))
                    lex.fail(QStringLiteral("',' or ']' expected"));
            }
            lex.take();
            return v;
        }
        if (isSymbol(t, u'<')) {
            // A collection: "item" blocks of properties.
            v.kind = TFormValue::Collection;
            while (!isSymbol(lex.peek(), u'>')) {
                // The token is already taken, so the error goes to its own line through failAt;
                // fail would give the line of the token after it. An unclosed collection ends here
                // too, as End is not "item".
                if (const Token head = lex.take(); !isWord(head, "item"))
                    Lexer::failAt(head, QStringLiteral("'item' expected"));
                if (qsizetype(v.collection.size()) == MaxCollectionItems)
                    lex.fail(QStringLiteral("%1 has more than %2 items").arg(name).arg(MaxCollectionItems));
                // The reference stays good while the item is read: nested collections are built in
                // their own value, and this one grows only at the next item.
                std::vector<TFormProperty>& item = v.collection.emplace_back();
                while (!isWord(lex.peek(), "end")) {
                    if (lex.peek().kind != Token::Name)
                        lex.fail(QStringLiteral("property name expected"));
                    TFormProperty p;
                    // Read before the name is taken, since peek() then moves on to the '='.
                    p.line = lex.peek().line;
                    p.name = lex.name(lex.take().text);
                    if (const Token eq = lex.take(); !isSymbol(eq, u'='))
                        Lexer::failAt(eq, QStringLiteral("'=' expected"));
                    p.value = parseValue(lex, depth + 1, p.name);
                    item.push_back(std::move(p));
                }
                lex.take();
            }
            lex.take();
            // For a collection, integer carries the number of its items.
            v.integer = qint64(v.collection.size());
            return v;
        }
        if (isSymbol(t, u'(')) {
            v.kind = TFormValue::List;
            while (!isSymbol(lex.peek(), u')')) {
                // Tested here so that an unclosed list is reported as a missing ')' and not as a
                // missing value.
                if (lex.peek().kind == Token::End)
                    lex.fail(QStringLiteral("')' expected"));
                if (v.items.size() == MaxListItems)
                    lex.fail(QStringLiteral("%1 has more than %2 items").arg(name).arg(MaxListItems));
                // Items are separated by blanks alone; a comma is refused as no value. 'a' 'b' are
                // two items, 'a' + 'b' is one.
                const TFormValue item = parseValue(lex, depth + 1, name);
                if (item.kind == TFormValue::Set || item.kind == TFormValue::List || item.kind == TFormValue::Binary
                    || item.kind == TFormValue::Collection)
                    lex.fail(QStringLiteral("value expected"));
                // Items are kept as text only, so the identifier True and the string 'True' look
                // the same afterwards, and +007 is kept as 7.
                v.items << (item.kind == TFormValue::Integer ? QString::number(item.integer)
                            : item.kind == TFormValue::Float ? QString::number(item.number)
                                                             : item.text);
            }
            lex.take();
            return v;
        }
        break;
    case Token::End:
        break;
    }
    Lexer::failAt(t, QStringLiteral("property value expected"));
}

// Reads one object from its heading to its "end", calling itself for each object inside.
// Properties and children may be mixed in the text but are kept in separate lists, each in the
// order read. The three opening words are treated alike and which one was used is not kept.
std::unique_ptr<TFormObject> parseObject(Lexer& lex, int depth)
{
    if (depth > MaxNesting)
        lex.fail(QStringLiteral("objects nested more than %1 deep").arg(MaxNesting));
    // A bounded number of components: each is a control of the form.
    if (++lex.objects > MaxObjects)
        lex.fail(QStringLiteral("more than %1 components").arg(MaxObjects));
    const Token head = lex.take();
    if (!isWord(head, "object") && !isWord(head, "inherited") && !isWord(head, "inline"))
        Lexer::failAt(head, QStringLiteral("'object' expected"));
    auto object = std::make_unique<TFormObject>();
    object->line = head.line;
    if (lex.peek().kind != Token::Name)
        lex.fail(QStringLiteral("identifier expected"));
    // Whether this is a name or a class shows only at the next token: "object Ok: TButton" gives
    // both, "object TButton" a class and an empty name.
    QString first = lex.take().text;
    if (isSymbol(lex.peek(), u':')) {
        lex.take();
        if (lex.peek().kind != Token::Name)
            lex.fail(QStringLiteral("class name expected"));
        object->name = first;
        object->className = lex.name(lex.take().text);
    } else {
        object->className = lex.name(first);
    }
    for (;;) {
        // A reference to the lexer's own token, which changes with every take(); what is needed of
        // it must be read before that.
        const Token& t = lex.peek();
        if (t.kind == Token::End)
            lex.fail(QStringLiteral("'end' expected"));
        // Tested ahead of the property case, as "end" and the opening words are Names too and
        // would be read as properties.
        if (isWord(t, "end")) {
            lex.take();
            return object;
        }
        if (isWord(t, "object") || isWord(t, "inherited") || isWord(t, "inline")) {
            object->children.push_back(parseObject(lex, depth + 1));
            continue;
        }
        if (t.kind != Token::Name)
            lex.fail(QStringLiteral("property name expected"));
        TFormProperty p;
        p.line = t.line;
        p.name = lex.name(lex.take().text);
        if (!isSymbol(lex.peek(), u'='))
            lex.fail(QStringLiteral("'=' expected"));
        lex.take();
        // Value nesting is counted from 0 for each property, apart from the depth of the objects
        // around it.
        p.value = parseValue(lex, 0, p.name);
        object->properties.push_back(std::move(p));
    }
}

} // namespace

std::unique_ptr<TFormObject> ParseFormText(const QString& text)
{
    Lexer lex(text);
    auto root = parseObject(lex, 0);
    if (lex.peek().kind != Token::End)
        lex.fail(QStringLiteral("end of description expected"));
    return root;
}
