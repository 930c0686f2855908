#include "platform/files/atomic_write.h"
#include "platform/rtl/exceptions.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

namespace files {

namespace {

constexpr QFileDevice::Permissions kModeBits =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
    | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
    | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kWriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

} // namespace

AtomicWriter::AtomicWriter(const QString& path) : m_file(std::make_unique<QSaveFile>(path))
{
    // A file that nobody may write is refused for every user: the rights
    // check alone lets the superuser replace it.
    const QFileInfo existing(path);
    if (existing.exists()) {
        m_mode = existing.permissions() & kModeBits;
        if (!(*m_mode & kWriteBits)) {
            m_cause = QCoreApplication::translate("QSaveFile", "Existing file %1 is not writable").arg(path);
            return;
        }
    }
    // Unbuffered, so that a short write is seen here before anything is
    // committed: a buffered write can be cut short at the final flush and
    // the shortened file still committed.
    m_ok = m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

AtomicWriter::~AtomicWriter()
{
    if (m_file->isOpen())
        m_file->cancelWriting();
}

bool WriteFully(QFileDevice& file, const char* data, qint64 size, QString* cause)
{
    for (qint64 written = 0; written < size;) {
        const qint64 n = file.write(data + written, size - written);
        if (n <= 0) {
            if (cause)
                *cause = file.errorString();
            return false;
        }
        written += n;
    }
    return true;
}

bool AtomicWriter::write(const char* data, qint64 size)
{
    // The cause is kept from the write that failed: the writes after it
    // would find the file's error text replaced by the cancelling's own.
    if (m_ok && !WriteFully(*m_file, data, size, &m_cause)) {
        m_ok = false;
        m_file->cancelWriting();
    }
    return m_ok;
}

bool AtomicWriter::commit(QString* error)
{
    if (m_ok)
        m_ok = m_file->commit();
    // The replaced file keeps its mode (the temporary file gets the writer's
    // own rights added).
    if (m_ok && m_mode)
        QFile::setPermissions(m_file->fileName(), *m_mode);
    if (!m_ok && error)
        *error = m_cause.isEmpty() ? m_file->errorString() : m_cause;
    return m_ok;
}

bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    AtomicWriter w(path);
    w.write(bytes.constData(), bytes.size());
    return w.commit(error);
}

void WriteAtomicallyOrRaise(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!WriteAtomically(path, bytes, &error))
        throw EInOutError(QStringLiteral("Cannot write %1: %2").arg(path, error), 5);
}

} // namespace files
