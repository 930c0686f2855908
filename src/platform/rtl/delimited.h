#pragma once
// Delphi's delimited texts of string lists (DelimitedText, CommaText): the
// items joined by a delimiter, quoted where they must be, and split again.
#include <QChar>
#include <QString>
#include <QStringList>

namespace rtl {

// The items joined by the delimiter. An item holding the delimiter, the
// quote or (unless strict) a blank or control character is quoted, its
// quotes doubled; a list of one empty item is two quotes.
QString JoinDelimited(const QStringList& items, QChar delimiter, QChar quote, bool strict = false);
// The items of a delimited text, which ends at its first NUL: quoted items
// up to their closing quote (doubled quotes are one); unless strict, blanks
// and control characters separate items as the delimiter does and are
// skipped around them. A text ending in a delimiter ends in an empty item.
QStringList SplitDelimited(const QString& text, QChar delimiter, QChar quote, bool strict = false);

} // namespace rtl
