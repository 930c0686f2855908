#pragma once
// Free text functions of the editor: the find-expression matcher (a small
// pattern language with comparisons, "&", "^", "!", "*" and "?") with its
// number and date readers, and the word and list searches the lexer and the
// painter share. Positions are 1-based; 0 means not found.
#include "platform/rtl/formatsettings.h"

#include <QString>

namespace editor {

// Tests text against a filter expression; without caseSensitive both are
// upper-cased first. Separators and the date order come from fs.
bool MatchExpression(const QString& expr, const QString& text, bool caseSensitive,
                     const rtl::FormatSettings& fs = rtl::formatSettings());
// The matcher proper, on texts as given. Runs in polynomial time however
// many "*" the expression holds.
bool MatchPattern(const QString& expr, const QString& text,
                  const rtl::FormatSettings& fs = rtl::formatSettings());
// Decimal separator to ".", thousands separators dropped.
QString NormalizeNumber(const QString& s, const rtl::FormatSettings& fs = rtl::formatSettings());
// A date (and optional time) in the order of the short date format.
bool ParseDateTime(const QString& s, double& value,
                   const rtl::FormatSettings& fs = rtl::formatSettings());

// First occurrence of sub in s (ASCII case folded unless caseSensitive):
// rawPos and the result are its position; pos too, except that with
// wholeWord it becomes 0 when the occurrence is not a whole word.
int FindWordPos(const QString& sub, const QString& s, bool caseSensitive, bool wholeWord,
                int& pos, int& rawPos);
// Tab, CR, blank and ! , . : ; = ?
bool IsScanDelimiter(QChar c);
// With a comma in list: the position of the first of its items (in list
// order) that occurs in s; otherwise the position of list itself.
int PosOfAny(const QString& list, const QString& s);
int PosInto(const QString& sub, const QString& s, int& p);
inline void DecCommentLevel(int& level)
{
    if (level > 0)
        --level;
}
// s without its trailing blanks (code 32 only).
QString TrimTrailingBlanks(const QString& s);
// Makes (x1, y1) the earlier of two (column, line) positions.
void OrderPositions(int& x1, int& y1, int& x2, int& y2);
inline void SwapInt(int& a, int& b)
{
    const int t = a;
    a = b;
    b = t;
}

} // namespace editor
