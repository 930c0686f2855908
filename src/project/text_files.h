#pragma once
// Whole text files as the project file and the configuration file use
// them: read with byte-order-mark detection (UTF-8, UTF-16 LE/BE; without
// one the ANSI code page), written as UTF-8 without a mark, replaced
// atomically so a failed write leaves the old file intact.
#include <QString>

namespace textfiles {

// Raises EInOutError when the file cannot be read.
QString ReadAllText(const QString& path);
// The same text as UTF-8 bytes (an ASCII file is taken as it is).
QByteArray ReadAllTextUtf8(const QString& path);
// Raises EInOutError when the file cannot be written.
void WriteAllText(const QString& path, const QString& text);
// The same with text already in UTF-8.
void WriteAllUtf8(const QString& path, const QByteArray& utf8);

} // namespace textfiles
