#include "platform/rtl/collation.h"

#include <QCollator>
#include <QLocale>

namespace rtl {

namespace {
// One collator per thread and case rule, made for the system locale on
// first use (making one per comparison would dominate sorting).
int compare(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    thread_local QCollator sensitive = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    thread_local QCollator insensitive = [] {
        QCollator c(QLocale::system());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int r = (cs == Qt::CaseSensitive ? sensitive : insensitive).compare(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}
} // namespace

int AnsiCompareStr(const QString& a, const QString& b) { return compare(a, b, Qt::CaseSensitive); }
int AnsiCompareText(const QString& a, const QString& b) { return compare(a, b, Qt::CaseInsensitive); }

} // namespace rtl
