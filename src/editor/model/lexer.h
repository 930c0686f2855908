#pragma once
// The lexical vocabulary of a language and the scanner over it. One routine
// follows comments and strings (the line states); with a segment sink it also
// recognises symbols, numbers and keywords and cuts the line into segments.
// Both modes leave the same state at the line end. Linear in the line length.
#include "editor/model/lexstate.h"
#include <QSet>
#include <QString>
#include <QStringList>
#include <bitset>
#include <functional>
#include <vector>

struct TLexCommentPair {
    QString Left, Right;
    int Index = -1; // element style whose colours the comment takes; -1 = the comment style
    int Kind = 255; // 255 = the styler's multi-line comment, else the element style index
};

struct TLexBracket {
    QChar Start, End; // End #0: the string ends at a word delimiter
    int Index = -1;
};

struct TLexSymbols {
    QString Chars;
    int Index = -1;
};

struct TLexKeywords {
    QSet<QString> Words; // lower case unless the vocabulary is case-sensitive
    int Index = -1;
};

struct TLexVocabulary {
    std::vector<TLexCommentPair> MultiComments;
    QStringList LineComments;
    std::vector<TLexBracket> Brackets;
    std::vector<TLexSymbols> Symbols;
    std::vector<TLexKeywords> Keywords;
    QChar Literal;        // escapes the next character inside a string
    QChar EscapeChar;
    QString NumericChars = QStringLiteral("0123456789");
    QStringList HexIdentifiers = {QStringLiteral("$")};
    QString KeyWordPrefix;
    bool CaseSensitive = false;
    // block words for the automatic block end (comma-separated lists)
    QString BlockStart, BlockEnd, LineDelimiter;
    bool AutoBlockEnd = false;
    // URL runs: the characters that separate runs (empty: no URLs) and the
    // test of a run; a URL run is neither a comment nor a string.
    QString UrlDelimiters;
    std::function<bool(QStringView)> UrlTest;

    bool IsSymbol(QChar c) const;
    // Symbol characters below 128 as a set, filled on first use.
    mutable std::bitset<128> AsciiSymbols;
    mutable bool SymbolsPrepared = false;
    QString AllSymbols() const;
    int KeywordIndex(const QString& word) const; // -1 when not a keyword
};

// The word starts with a URL scheme ("http://", "www." and the like).
bool IsUrlWord(QStringView word);
// Runs of URL delimiters alternating with runs of other characters, as
// (start, length); a literal character keeps the next one in its run.
std::vector<std::pair<int, int>> SplitUrlRuns(QStringView s, const QString& delimiters, QChar literal);

// One coloured piece of a line: the state it was emitted with.
struct TLexSegment {
    int Start = 0;
    int Length = 0;
    TStyle Style;
};

// The state at the start of the line after `line`, beginning in `state`.
TStyle ScanLineState(const TLexVocabulary& vocab, const TStyle& state, const QString& line);
// The state at column x of `line`, beginning in `state`: what the text
// before x leaves open (a string, a comment, also a line comment, counted
// in isComment) is open there.
TStyle StateAtColumn(const TLexVocabulary& vocab, const TStyle& state, const QString& line, int x);
// Cuts a line into segments (neighbouring runs of equal state merged) and
// leaves the state at the line end in `state`.
void TokenizeLine(const TLexVocabulary& vocab, TStyle& state, const QString& line,
                  std::vector<TLexSegment>& out);
