#pragma once
// Replaces a file atomically: the bytes go to a temporary file beside it,
// which takes the file's place only when every byte was written. A failed
// write (no rights, a full disk, a size limit) leaves the old file intact.
#include <QByteArray>
#include <QString>

namespace files {

// False on failure, with the reason in *error when given.
bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same; a failure raises EInOutError "Cannot write <path>: <reason>".
void WriteAtomicallyOrRaise(const QString& path, const QByteArray& bytes);

} // namespace files
