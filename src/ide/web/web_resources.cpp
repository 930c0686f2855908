/*
 * Turns a resource built into the program into text with uniform line ends: the loader reads the
 * bytes whole, the converter decodes them and rewrites the line ends in one pass.
 */
#include "ide/web/web_resources.h"
#include <QFile>

QString TextWithCrLfLines(const QByteArray& utf8)
{
    QByteArrayView bytes(utf8);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString text = QString::fromUtf8(bytes);
    QString out;
    // A lone LF or CR grows by one character, so this holds lines averaging 32 or more; the 2
    // covers an unterminated last line.
    out.reserve(text.size() + text.size() / 32 + 2);
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    while (p < end) {
        const QChar* start = p;
        while (p < end && *p != u'\r' && *p != u'\n')
            ++p;
        out.append(start, p - start);
        out.append(QLatin1String("\r\n"));
        // Steps over one line end only, so "a\n\nb" keeps its empty middle line.
        if (p < end && *p++ == u'\r' && p < end && *p == u'\n')
            ++p;  // CR LF is one line end
    }
    return out;
}

QString LoadResourceText(const QString& name)
{
    QFile file(QStringLiteral(":/webassets/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
    return TextWithCrLfLines(file.readAll());
}
