#pragma once
// The text of a script or text file read from its bytes: UTF-8 when the
// bytes are valid UTF-8, otherwise 8-bit text (each byte one character);
// a leading byte-order mark is dropped. The editor and the script engine
// read files this way, so a file reads the same in both.
#include <QByteArray>
#include <QString>

namespace files {

QString DecodeScriptText(const QByteArray& bytes);

} // namespace files
