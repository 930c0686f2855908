/*
 * Moves whole files between disk and memory as text. Both readers go through readBytes and decode,
 * which picks the encoding from the first bytes; both writers end in WriteAllUtf8, which hands the
 * bytes to files::WriteAtomically. A file that cannot be opened or written raises EInOutError with
 * the path and the cause in its message.
 */
#include "project/text_files.h"
#include "libraries/strutils_routines.h"
#include "platform/files/atomic_write.h"
#include "platform/rtl/exceptions.h"
#include <QFile>
#include <QStringDecoder>

namespace textfiles {

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()), 2);
    return f.readAll();
}

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QString decode(const QByteArray& bytes);

} // namespace

QByteArray ReadAllTextUtf8(const QString& path)
{
    QByteArray bytes = readBytes(path);
    // Pure ASCII is already valid UTF-8, so the bytes go back without a round trip through
    // QString. A byte-order mark has bytes from 0x80 up, so a marked file always reaches decode
    // and loses its mark there.
    if (isAscii(bytes))
        return bytes;
    return decode(bytes).toUtf8();
}

QString ReadAllText(const QString& path)
{
    return decode(readBytes(path));
}

namespace {

QString decode(const QByteArray& bytes)
{
    // The length test comes first so that a file shorter than the mark, an empty one included, is
    // not read past its end.
    auto starts = [&](std::initializer_list<uint8_t> mark) {
        if (bytes.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (uint8_t b : mark)
            if (uint8_t(bytes[i++]) != b)
                return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF}))
        return QString::fromUtf8(bytes.mid(3));
    if (starts({0xFF, 0xFE})) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(bytes.mid(2));
    }
    if (starts({0xFE, 0xFF})) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(bytes.mid(2));
    }
    return strutils::FromAnsi(bytes);
}

} // namespace

void WriteAllText(const QString& path, const QString& text)
{
    WriteAllUtf8(path, text.toUtf8());
}

void WriteAllUtf8(const QString& path, const QByteArray& utf8)
{
    QString error;
    if (!files::WriteAtomically(path, utf8, &error))
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, error), 101);
}

} // namespace textfiles
