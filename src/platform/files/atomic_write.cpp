#include "platform/files/atomic_write.h"
#include "platform/rtl/exceptions.h"
#include <QSaveFile>

namespace files {

bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    // Unbuffered, so that a short write is seen here before anything is
    // committed: a buffered write can be cut short at the final flush and
    // the shortened file still committed.
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // A write cut short without an error (part of the bytes went out) is
    // tried again for the rest, so that the failing call names the cause
    // (a full disk, a size limit).
    qint64 written = 0;
    while (ok && written < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            ok = false;
        else
            written += n;
    }
    QString cause;
    if (!ok && f.isOpen()) {
        // Cancelling replaces the error text with its own.
        cause = f.errorString();
        f.cancelWriting();
    }
    if (ok)
        ok = f.commit();
    if (!ok && error)
        *error = cause.isEmpty() ? f.errorString() : cause;
    return ok;
}

void WriteAtomicallyOrRaise(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!WriteAtomically(path, bytes, &error))
        throw EInOutError(QStringLiteral("Cannot write %1: %2").arg(path, error), 5);
}

} // namespace files
