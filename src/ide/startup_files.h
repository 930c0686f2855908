#pragma once
// Files the program reads at start that cannot be read: each is set aside
// (renamed beside itself with the time), so the next start does not meet
// it again and the user still has it, and the start goes on without it.
#include <QString>

#include <exception>

namespace ide {

// Renames the file to "<path>.unreadable-<yyyyMMdd-HHmmss>"; the new path,
// or empty when it could not be renamed.
QString SetFileAside(const QString& path);
// The same for a database file, with its write-ahead log and shared-memory
// files, which belong to it.
QString SetDatabaseAside(const QString& path);
// Whether SQLite finds the file no database or a damaged one (rather than
// one it could not open for another reason, such as a lock).
bool IsDamagedDatabase(const QString& path);

// The text of an error for the user.
QString ErrorText(const std::exception& e);

} // namespace ide
