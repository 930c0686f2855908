#include "platform/files/atomic_write.h"
#include <QSaveFile>

namespace files {

bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    // Unbuffered, so that a short write is seen here before anything is
    // committed: a buffered write can be cut short at the final flush and
    // the shortened file still committed.
    QSaveFile f(path);
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (ok && f.write(bytes) != bytes.size()) {
        ok = false;
        f.cancelWriting();
    }
    if (ok)
        ok = f.commit();
    if (!ok && error)
        *error = f.errorString();
    return ok;
}

} // namespace files
