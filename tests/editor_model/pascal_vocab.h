/*
 * Builds by value the small Pascal vocabulary that the scanner and random-edit tests hand to a
 * memo or straight to the tokenizer. Callers keep the result in a local declared before the memo
 * that is given its address, so the vocabulary outlives that memo.
 */
#pragma once
// A Pascal vocabulary for the tests: { } and (* *) comments, // line
// comments, '...' strings, the usual symbols and a few keywords.
#include "editor/model/lexer.h"

inline TLexVocabulary PascalVocabulary()
{
    TLexVocabulary v;
    v.MultiComments.push_back({QStringLiteral("{"), QStringLiteral("}"), -1, 255});
    v.MultiComments.push_back({QStringLiteral("(*"), QStringLiteral("*)"), 3, 3});
    v.LineComments << QStringLiteral("//");
    v.Brackets.push_back({QLatin1Char('\''), QLatin1Char('\''), 1});
    v.Symbols.push_back({QStringLiteral("+-*/=<>()[].,:;^@"), 2});
    TLexKeywords k;
    k.Index = 0;
    // Lower case is enough here: the scanner test counts Begin, BEGIN and begin as three keywords.
    for (const char* w : {"begin", "end", "var", "if", "then", "else", "procedure", "function", "try",
                          "finally", "except", "case", "of", "for", "to", "do", "while", "repeat", "until",
                          "program", "record", "class", "interface", "in"})
        k.Words.insert(QString::fromLatin1(w));
    v.Keywords.push_back(k);
    v.BlockStart = QStringLiteral("begin,try,case,class,record,interface");
    v.BlockEnd = QStringLiteral("end");
    v.LineDelimiter = QStringLiteral(";");
    v.AutoBlockEnd = true;
    return v;
}
