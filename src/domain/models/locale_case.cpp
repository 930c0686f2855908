#include "domain/models/locale_case.h"
#include <QLocale>

namespace models {

QString localeLower(const QString& s)
{
    // ASCII text lower-cases the same in every locale but Turkish and
    // Azerbaijani (dotted and dotless i): take the short way there.
    QLocale locale;
    const QLocale::Language language = locale.language();
    if (language != QLocale::Turkish && language != QLocale::Azerbaijani) {
        bool upper = false;
        for (QChar c : s) {
            if (c.unicode() > 127)
                return locale.toLower(s);
            upper = upper || (c >= u'A' && c <= u'Z');
        }
        if (!upper)
            return s;
        QString r = s;
        for (QChar& c : r)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        return r;
    }
    return locale.toLower(s);
}

bool sameLocaleName(const QString& a, const QString& b)
{
    return localeLower(a) == localeLower(b);
}

} // namespace models
