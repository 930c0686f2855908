#pragma once
// Delphi's Format engine: directives %[index:][-][width][.precision]type with
// types d u e f g n m p s x and "*" for width/precision from the arguments.
#include "platform/rtl/formatsettings.h"
#include <QString>
#include <span>
#include <cstdint>

namespace rtl {

// One entry of an "array of const".
struct FormatArg {
    enum Kind { Integer, Int64, UInt64, Extended, Currency, Boolean, Char,
                String, Pointer, Object } kind = Integer;
    int64_t i = 0;         // Integer, Int64, UInt64 (bit pattern), Currency (scaled), Pointer, Boolean
    double d = 0;          // Extended
    QString s;             // String, Char

    static FormatArg fromInt(int32_t v) { FormatArg a; a.kind = Integer; a.i = v; return a; }
    static FormatArg fromInt64(int64_t v) { FormatArg a; a.kind = Int64; a.i = v; return a; }
    static FormatArg fromDouble(double v) { FormatArg a; a.kind = Extended; a.d = v; return a; }
    static FormatArg fromCurrency(int64_t scaled) { FormatArg a; a.kind = Currency; a.i = scaled; return a; }
    static FormatArg fromBool(bool v) { FormatArg a; a.kind = Boolean; a.i = v; return a; }
    static FormatArg fromString(const QString& v) { FormatArg a; a.kind = String; a.s = v; return a; }
};

// Raises EConvertError "Format '%s' invalid or incompatible with argument"
// or "No argument for format '%s'".
QString Format(const QString& fmt, std::span<const FormatArg> args);
QString Format(const QString& fmt, std::span<const FormatArg> args, const FormatSettings& fs);
// As above; a width or precision beyond maxLength raises EOutOfMemory
// "Out of memory" before anything is allocated.
QString Format(const QString& fmt, std::span<const FormatArg> args, const FormatSettings& fs, qsizetype maxLength);

} // namespace rtl
