#pragma once
// Delphi's locale-aware text comparisons (AnsiCompareStr, AnsiCompareText):
// the user's locale orders the texts; the result is -1, 0 or 1.
#include <QString>

namespace rtl {

int AnsiCompareStr(const QString& a, const QString& b);
// Ignores letter case.
int AnsiCompareText(const QString& a, const QString& b);

} // namespace rtl
