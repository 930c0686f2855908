#pragma once
// Replaces a file atomically: the bytes go to a temporary file beside it,
// which takes the file's place only when every byte was written. A failed
// write (no rights, a full disk, a size limit) leaves the old file intact.
#include <QByteArray>
#include <QString>
#include <QFileDevice>
#include <memory>
#include <optional>

class QSaveFile;

namespace files {

// Writes every byte to an open file. A write cut short without an error
// (part of the bytes went out, as at a full disk or a size limit) is tried
// again for the rest, so that the write that fails names the cause; false
// then, with the file's error text in *cause when given.
bool WriteFully(QFileDevice& file, const char* data, qint64 size, QString* cause = nullptr);

// False on failure, with the reason in *error when given.
bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same; a failure raises EInOutError "Cannot write <path>: <reason>".
void WriteAtomicallyOrRaise(const QString& path, const QByteArray& bytes);

// The same for content written piece by piece, so that a large file is
// never held whole in memory.
class AtomicWriter {
public:
    explicit AtomicWriter(const QString& path);
    ~AtomicWriter();  // a writer not committed leaves the old file as it was
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    // False once a write failed; later writes do nothing.
    bool write(const char* data, qint64 size);
    // Replaces the file when every write succeeded; false otherwise, with
    // the reason in *error when given.
    bool commit(QString* error = nullptr);

private:
    std::unique_ptr<QSaveFile> m_file;
    bool m_ok = false;
    QString m_cause;
    std::optional<QFileDevice::Permissions> m_mode;  // of the file replaced
};

} // namespace files
