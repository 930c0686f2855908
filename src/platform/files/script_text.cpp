/*
 * Decodes the bytes as UTF-8 first and starts over from the same bytes as Latin-1 if that reports
 * an error.
 */
#include "platform/files/script_text.h"
#include <QStringDecoder>

namespace files {

QString DecodeScriptText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace files
