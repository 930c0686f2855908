/*
 * Expands a format string by copying literal text and replacing each % directive with a converted
 * argument. The Format overloads build a Formatter for a single run, which reads index, width and
 * precision in order and hands the type letter to convert. Integers and strings are rendered here,
 * while floating point and currency values go to the shared float-to-text code. A position in the
 * format and an argument index advance together through the run, and any mismatch ends it with an
 * exception, so no partial text is returned.
 */
#include "platform/rtl/format.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/floattext.h"

#include <algorithm>
#include <limits>

namespace rtl {

namespace {

// Delphi names the format string (its first 31 characters) in both errors.
QString errorText(const QString& fmt)
{
    return fmt.left(31);
}

[[noreturn]] void invalidFormat(const QString& fmt)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument")
                            .arg(errorText(fmt)));
}

[[noreturn]] void missingArgument(const QString& fmt)
{
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(errorText(fmt)));
}

// Serves one run only: the position and argument index are never reset. It keeps references to the
// format string and settings and a view of the arguments, so these must outlive it.
class Formatter {
public:
    Formatter(const QString& fmt, std::span<const FormatArg> args, const FormatSettings& fs,
              qsizetype maxLength)
        : m_fmt(fmt), m_args(args), m_fs(fs), m_maxLength(maxLength) {}

    QString run();

private:
    const FormatArg& nextArg()
    {
        // The index may come straight from an index: prefix, so it is checked on every access.
        if (m_argIndex >= m_args.size())
            missingArgument(m_fmt);
        return m_args[m_argIndex++];
    }
    // Digits or "*" (an Integer argument); -1 when neither is there.
    int readNumber();
    QString convert(QChar type, int prec);
    QString integerText(const FormatArg& a, char16_t type, int prec);
    QString floatText(const FormatArg& a, char16_t type, int prec);

    const QString& m_fmt;
    std::span<const FormatArg> m_args;
    const FormatSettings& m_fs;
    qsizetype m_maxLength;
    size_t m_argIndex = 0;
    qsizetype m_pos = 0;
};

int Formatter::readNumber()
{
    const qsizetype n = m_fmt.size();
    // A "*" uses up an argument before the value does, so "%*.*f" takes width, precision and value
    // in that order. The argument may be negative, which later means no padding or a precision of
    // 0.
    if (m_pos < n && m_fmt[m_pos] == u'*') {
        ++m_pos;
        const FormatArg& a = nextArg();
        if (a.kind != FormatArg::Integer)
            invalidFormat(m_fmt);
        if (a.i > m_maxLength)
            throw EOutOfMemory(QStringLiteral("Out of memory"));
        return int(a.i);
    }
    if (m_pos >= n || m_fmt[m_pos] < u'0' || m_fmt[m_pos] > u'9')
        return -1;
    long long v = 0;
    while (m_pos < n && m_fmt[m_pos] >= u'0' && m_fmt[m_pos] <= u'9') {
        // Checking after every digit keeps v far from overflowing, however long the digit run is.
        v = v * 10 + (m_fmt[m_pos].unicode() - u'0');
        // a number beyond the Integer range is no width or precision
        if (v > 0x7FFFFFFF)
            invalidFormat(m_fmt);
        ++m_pos;
    }
    if (v > m_maxLength)
        throw EOutOfMemory(QStringLiteral("Out of memory"));
    return int(v);
}

QString Formatter::integerText(const FormatArg& a, char16_t type, int prec)
{
    bool negative = false;
    uint64_t mag = 0;
    switch (a.kind) {
    case FormatArg::Integer:
        if (type == u'd') {
            negative = a.i < 0;
            // Negating in unsigned arithmetic also gives the right magnitude for the lowest 64-bit
            // value, which has no positive counterpart.
            mag = negative ? uint64_t(0) - uint64_t(a.i) : uint64_t(a.i);
        } else {
            // Cut to 32 bits before widening, so -1 with "x" gives FFFFFFFF and not sixteen
            // digits.
            mag = uint32_t(int32_t(a.i));
        }
        break;
    case FormatArg::Int64:
        if (type == u'd') {
            negative = a.i < 0;
            mag = negative ? uint64_t(0) - uint64_t(a.i) : uint64_t(a.i);
        } else {
            mag = uint64_t(a.i);
        }
        break;
    case FormatArg::UInt64:
        mag = uint64_t(a.i);
        break;
    default:
        invalidFormat(m_fmt);
    }
    // Precision is the minimum number of digits, and the sign is added after the zeros: "%.3d" of
    // -5 gives -005. The -1 of an absent precision pads nothing.
    const QString digits = (type == u'x' ? QString::number(mag, 16).toUpper() : QString::number(mag))
                               .rightJustified(prec, u'0');
    return negative ? u'-' + digits : digits;
}

QString Formatter::floatText(const FormatArg& a, char16_t type, int prec)
{
    // For "e" and "g" the directive's precision is passed as the precision; for "f", "n" and "m"
    // it becomes the digits value, with precision fixed at 18.
    FloatFormat format = FloatFormat::General;
    int precision = 15;
    int digits = 0;
    switch (type) {
    case u'e':
        format = FloatFormat::Exponent;
        precision = prec < 0 ? 15 : prec;
        digits = 3;
        break;
    case u'f':
        format = FloatFormat::Fixed;
        precision = 18;
        digits = prec < 0 ? 2 : prec;
        break;
    case u'g':
        format = FloatFormat::General;
        precision = prec < 0 ? 15 : prec;
        digits = 0;
        break;
    case u'n':
        format = FloatFormat::Number;
        precision = 18;
        digits = prec < 0 ? 2 : prec;
        break;
    default:  // 'm'
        format = FloatFormat::Currency;
        precision = 18;
        digits = prec < 0 ? m_fs.currencyDecimals : prec;
        break;
    }
    if (a.kind == FormatArg::Extended)
        return detail::floatToText(a.d, format, precision, digits, m_fs);
    if (a.kind == FormatArg::Currency)
        return detail::currToText(a.i, format, digits, m_fs);
    invalidFormat(m_fmt);
}

QString Formatter::convert(QChar typeChar, int prec)
{
    char16_t type = typeChar.unicode();
    // Type letters work in either case; the hexadecimal output is upper case for both "x" and "X".
    if (type >= u'A' && type <= u'Z')
        type = char16_t(type + 32);
    switch (type) {
    case u'd':
    case u'u':
    case u'x':
        return integerText(nextArg(), type, prec);
    case u'e':
    case u'f':
    case u'g':
    case u'n':
    case u'm':
        return floatText(nextArg(), type, prec);
    case u'p': {
        const FormatArg& a = nextArg();
        if (a.kind != FormatArg::Pointer)
            invalidFormat(m_fmt);
        return QStringLiteral("%1").arg(uint64_t(a.i), 16, 16, QChar(u'0')).toUpper();
    }
    case u's': {
        const FormatArg& a = nextArg();
        if (a.kind != FormatArg::String && a.kind != FormatArg::Char)
            invalidFormat(m_fmt);
        // For text the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
        return prec >= 0 && prec < a.s.size() ? a.s.left(prec) : a.s;
    }
    default:
        invalidFormat(m_fmt);
    }
}

QString Formatter::run()
{
    QString out;
    const qsizetype n = m_fmt.size();
    while (m_pos < n) {
        const qsizetype next = m_fmt.indexOf(u'%', m_pos);
        if (next < 0) {
            out += QStringView(m_fmt).mid(m_pos);
            break;
        }
        out += QStringView(m_fmt).mid(m_pos, next - m_pos);
        m_pos = next + 1;
        if (m_pos < n && m_fmt[m_pos] == u'%') {
            out += u'%';
            ++m_pos;
            continue;
        }
        // %[index:][-][width][.precision]type
        int number = readNumber();
        // The number just read is an index only if a colon follows; otherwise it is the width. -2
        // marks it as used up, so the width is read afresh, while -1 means no number was there. In
        // "%1:-8.3d" the 1 becomes the index, 8 the width and 3 the precision, and 42 prints as
        // 042 followed by five blanks.
        if (m_pos < n && m_fmt[m_pos] == u':') {
            if (number < 0)
                invalidFormat(m_fmt);
            // Later directives carry on from here: "%0:s %s" prints arguments 0 and 1.
            m_argIndex = size_t(number);
            ++m_pos;
            number = -2;
        }
        bool left = false;
        if (m_pos < n && m_fmt[m_pos] == u'-') {
            left = true;
            ++m_pos;
            number = -2;
        }
        const int width = number == -2 ? readNumber() : number;
        int prec = -1;
        if (m_pos < n && m_fmt[m_pos] == u'.') {
            ++m_pos;
            // A point without digits means precision 0, unlike no point at all, which leaves -1.
            prec = std::max(readNumber(), 0);
        }
        // The text ended before a type letter, as in "100%"; a literal percent sign must be
        // doubled.
        if (m_pos >= n)
            invalidFormat(m_fmt);
        const QString text = convert(m_fmt[m_pos++], prec);
        // Width is a minimum: longer text is never cut, and a negative width adds nothing.
        if (width > text.size()) {
            const QString pad(width - text.size(), u' ');
            out += left ? text + pad : pad + text;
        } else {
            out += text;
        }
    }
    return out;
}

} // namespace

QString Format(const QString& fmt, std::span<const FormatArg> args)
{
    return Format(fmt, args, formatSettings());
}

QString Format(const QString& fmt, std::span<const FormatArg> args, const FormatSettings& fs)
{
    // This limit equals the largest number readNumber accepts from the format text, so a literal
    // width or precision cannot raise EOutOfMemory here.
    return Formatter(fmt, args, fs, std::numeric_limits<int32_t>::max()).run();
}

QString Format(const QString& fmt, std::span<const FormatArg> args, const FormatSettings& fs, qsizetype maxLength)
{
    // maxLength is compared with each width and precision on its own, not with the length of the
    // whole result.
    return Formatter(fmt, args, fs, maxLength).run();
}

} // namespace rtl
