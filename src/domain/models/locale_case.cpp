#include "domain/models/locale_case.h"
#include <QLocale>

namespace models {

QString localeLower(const QString& s)
{
    return QLocale().toLower(s);
}

bool sameLocaleName(const QString& a, const QString& b)
{
    return localeLower(a) == localeLower(b);
}

} // namespace models
