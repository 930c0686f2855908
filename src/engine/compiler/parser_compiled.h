#pragma once
// Internals shared by the parser's files. The compiled form of a rule body:
// the body text is read once into a tree of element sequences, so matching
// never re-reads or re-splits rule text.
// Every element keeps its place in the body text (1-based, relative to the
// sequence it belongs to) so failure positions (SyntaxPos) can be reported as
// if the text were being read.
#include <QString>
#include <vector>

namespace parser_detail {

enum class ElemKind : unsigned char {
    Char,          // plain character (also every character of a literal)
    Digit,         // #
    Letter,        // @
    WordEnd,       // ~
    Any,           // %
    String,        // $
    Lexeme,        // & followed by a digit
    CharTest,      // & not followed by a digit
    Blank,         // blank: optional white space
    BlankNewLine,  // blank + backslash: white space holding a line break
    BlankSameLine, // blank + caret: white space within one line
    Optional,      // [ ... ]
    Repeat,        // ( ... )
    Alternatives,  // { a | b | ... }
    Literal,       // " ... "
    RuleRef,       // <n>
    Error          // a grammar error, raised when reached
};

enum GrammarError {
    geLiteralNotTerminated,
    geSubexpressionNotTerminated,
    geSubexpressionEmpty,
    geUndefinedRule,
    geLeftRecursion
};

struct Element {
    ElemKind kind;
    char16_t ch = 0;   // Char: the body character; Lexeme: the digit
    char16_t up = 0;   // Char: the body character with a-z upper-cased
    int pos = 0;       // element start in its sequence (1-based)
    int next = 0;      // position after the element
    int failPos = 0;   // body position reported when the element mismatches
    int incPos = 0;    // body position reported when the input ends at it
    int arg = 0;       // RuleRef: rule index; Optional/Repeat/Literal: sequence;
                       // Alternatives: index into altSeqs; Error: GrammarError
    int count = 0;     // Alternatives: number of alternatives
    // Repeat: of one group of alternatives that each read one character
    // (a letter, a digit or a given character), as names are read.
    bool charRun = false;
};

struct Sequence {
    int length = 0;    // length of the sequence's body text
    int first = 0;     // first element in CompiledBody::elems
    int count = 0;     // number of elements
    bool leaf = false; // no element starts a sub-match (set by compileBody)
    bool oneRule = false; // a rule reference alone (set by compileBody)
    // The character the sequence's first match reads, upper-cased, when its
    // first element is a character or a literal that starts with one, that
    // element alone or after a blank; else 0. A different character (not
    // white space, after a blank) fails the sequence there with SyntaxPos
    // firstFailPos (set by compileBody).
    char16_t firstUp = 0;
    bool firstInLiteral = false;
    bool firstAfterBlank = false;
    int firstFailPos = 0;
};

struct CompiledBody {
    std::vector<Element> elems;
    std::vector<Sequence> seqs;
    std::vector<int> altSeqs;
    int root = 0;
};

// Reads a body (rule names already replaced by indexes) into its compiled form.
CompiledBody compileBody(const QString& body);

// Copy(s, index, count) with 1-based index: out-of-range parts are cut off.
inline QString copyText(const QString& s, int index, int count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return QString();
    return s.mid(index - 1, count);
}

} // namespace parser_detail
