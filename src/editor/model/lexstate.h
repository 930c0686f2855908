#pragma once
// The lexical state in which a line begins: carried from line to line by the
// scanner and cached on the lines.
#include <QChar>

struct TStyle {
    int isComment = 0;        // comment nesting level
    bool isBracket = false;   // inside a string
    bool isnumber = false;    // per run flags
    bool iskeyWord = false;
    bool isdelimiter = false;
    bool isURL = false;
    bool isHighlight = false;
    QChar EndBracket;         // closing character of the open string
    QChar StartBracket;       // opening character of the open string
    int index = -1;           // element style whose colours the run takes
    int ctype = -1;           // kind of the open multi-line comment

    bool operator==(const TStyle&) const = default;
};
