#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numbers.h"

#include <QLocale>
#include <algorithm>

namespace rtl {

FormatSettings::FormatSettings()
{
    static const char* const shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const longMonths[12] = {"January", "February", "March", "April",
                                               "May", "June", "July", "August",
                                               "September", "October", "November", "December"};
    static const char* const shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const longDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
        shortMonthNames[i] = QString::fromLatin1(shortMonths[i]);
        longMonthNames[i] = QString::fromLatin1(longMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        shortDayNames[i] = QString::fromLatin1(shortDays[i]);
        longDayNames[i] = QString::fromLatin1(longDays[i]);
    }
}

FormatSettings& formatSettings()
{
    static FormatSettings settings;
    return settings;
}

void pinForTests() { formatSettings() = FormatSettings(); }

} // namespace rtl

// ---------------------------------------------------------------------------
// Settings from a QLocale

namespace rtl {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The first character of a Qt format that separates its fields: outside
// quotes, not a letter, digit, blank or invisible mark.
QChar separatorOf(const QString& qtFormat, QChar fallback)
{
    bool quoted = false;
    for (const QChar c : qtFormat) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetterOrNumber() || c.isSpace() || c.isMark()
            || c.category() == QChar::Other_Format)
            continue;
        return c;
    }
    return fallback;
}

// A character that must print as itself in a Delphi picture.
void appendLiteral(QString& out, QChar c)
{
    if (c == u'"')
        out += QStringLiteral("'\"'");
    else if (c == u'\'')
        out += QStringLiteral("\"'\"");
    else if (isAsciiLetter(c) || c == u'/' || c == u':')
        out += u'"' + QString(c) + u'"';
    else
        out += c;
}

// Converts a Qt date or time format to a Delphi picture: the separator
// becomes "/" (dates) or ":" (times), minutes become "n", a 24-hour "H" an
// "h", the am/pm marker "AMPM"; the time zone is dropped.
QString pictureFromQt(const QString& f, QChar separator, bool time)
{
    QString out;
    const qsizetype n = f.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = f[i];
        if (c == u'\'') {
            if (i + 1 < n && f[i + 1] == u'\'') {
                appendLiteral(out, u'\'');
                i += 2;
                continue;
            }
            ++i;
            while (i < n) {
                if (f[i] == u'\'') {
                    if (i + 1 < n && f[i + 1] == u'\'') {
                        appendLiteral(out, u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                appendLiteral(out, f[i++]);
            }
            continue;
        }
        if (!isAsciiLetter(c)) {
            if (c == separator)
                out += time ? u':' : u'/';
            else
                appendLiteral(out, c);
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && f[i + run] == c)
            ++run;
        const int count = int(run);
        switch (c.unicode()) {
        case u'd':
        case u'M':
        case u'y':
            out += QString(count, c);
            break;
        case u'h':
        case u'H':
            out += QString(std::min(count, 2), u'h');
            break;
        case u'm':
            out += QString(std::min(count, 2), u'n');
            break;
        case u's':
            out += QString(std::min(count, 2), u's');
            break;
        case u'z':
            out += count == 1 ? QStringLiteral("z") : QStringLiteral("zzz");
            break;
        case u'A':
        case u'a':
            // "AP", "ap", "A", "a": the am/pm marker.
            out += QStringLiteral("AMPM");
            if (count == 1 && i + 1 < n && (f[i + 1] == u'P' || f[i + 1] == u'p'))
                ++run;
            break;
        case u't':
            break;
        default:
            for (int k = 0; k < count; ++k)
                appendLiteral(out, c);
            break;
        }
        i += run;
    }
    // Adjacent quoted letters form one quoted run; the dropped time zone
    // may leave empty brackets.
    out.replace(QStringLiteral("\"\""), QString());
    out.replace(QStringLiteral("()"), QString());
    return out.simplified();
}

// Spaces of every width (the locales write narrow and no-break ones) as
// the plain space and without the marks of writing direction, so
// placements compare by their order alone.
QString plainSpaces(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c.category() == QChar::Other_Format)
            continue;
        out += c.isSpace() ? QChar(u' ') : c;
    }
    return out;
}

// The locale's currency: its symbol, and the decimals and placements of
// symbol and sign (CurrencyFormat 0-3, NegCurrFormat 0-15) that write an
// amount as the locale writes it. A locale without a symbol (the C locale)
// or whose amounts no placement writes keeps the en-US currency; where no
// negative placement fits, the sign goes before the positive one.
void currencyFromLocale(const QLocale& locale, FormatSettings& fs)
{
    const QString symbol = locale.currencySymbol();
    if (symbol.isEmpty())
        return;
    // (large enough that every locale groups its digits)
    const double amount = 1234567.25;
    const QString positive = plainSpaces(locale.toCurrencyString(amount));
    const QString negative = plainSpaces(locale.toCurrencyString(-amount));
    FormatSettings c = fs;
    c.currencyString = symbol;
    const auto writes = [&c](double v, const QString& text) {
        return plainSpaces(FloatToStrF(v, FloatFormat::Currency, 18, c.currencyDecimals, c)) == text;
    };
    for (int decimals = 0; decimals <= 4; ++decimals) {
        for (int format = 0; format < 4; ++format) {
            c.currencyDecimals = quint8(decimals);
            c.currencyFormat = quint8(format);
            if (!writes(amount, positive))
                continue;
            static const quint8 signFirst[4] = {1, 5, 9, 8};   // "-$1", "-1$", "-$ 1", "-1 $"
            c.negCurrFormat = 0;
            while (c.negCurrFormat < 16 && !writes(-amount, negative))
                ++c.negCurrFormat;
            if (c.negCurrFormat == 16)
                c.negCurrFormat = signFirst[format];
            fs = c;
            return;
        }
    }
}

} // namespace

FormatSettings settingsFromLocale(const QLocale& locale)
{
    FormatSettings fs;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (!decimal.isEmpty())
        fs.decimalSeparator = decimal[0];
    fs.thousandSeparator = group.isEmpty() ? QChar() : group[0];

    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString longDate = locale.dateFormat(QLocale::LongFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    fs.dateSeparator = separatorOf(shortDate, u'/');
    fs.timeSeparator = separatorOf(shortTime, u':');
    fs.shortDateFormat = pictureFromQt(shortDate, fs.dateSeparator, false);
    fs.longDateFormat = pictureFromQt(longDate, fs.dateSeparator, false);
    fs.shortTimeFormat = pictureFromQt(shortTime, fs.timeSeparator, true);
    fs.longTimeFormat = pictureFromQt(longTime, fs.timeSeparator, true);
    currencyFromLocale(locale, fs);
    fs.timeAMString = locale.amText();
    fs.timePMString = locale.pmText();

    for (int i = 0; i < 12; ++i) {
        fs.shortMonthNames[size_t(i)] = locale.standaloneMonthName(i + 1, QLocale::ShortFormat);
        fs.longMonthNames[size_t(i)] = locale.standaloneMonthName(i + 1, QLocale::LongFormat);
    }
    // Qt counts days from Monday (1) to Sunday (7); index 0 is Sunday here.
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i;
        fs.shortDayNames[size_t(i)] = locale.standaloneDayName(qtDay, QLocale::ShortFormat);
        fs.longDayNames[size_t(i)] = locale.standaloneDayName(qtDay, QLocale::LongFormat);
    }
    return fs;
}

namespace {

// Whether the locale a category of the environment names (LC_ALL over the
// category over LANG, as the C library reads them) is the C locale, the one
// of a system where no region was chosen.
bool categoryIsC(const char* category)
{
    QByteArray name = qgetenv("LC_ALL");
    if (name.isEmpty())
        name = qgetenv(category);
    if (name.isEmpty())
        name = qgetenv("LANG");
    return name.isEmpty() || name == "C" || name == "POSIX" || name.startsWith("C.") || name.startsWith("POSIX.");
}

} // namespace

void loadFromSystemLocale()
{
    FormatSettings fs = settingsFromLocale(QLocale::system());
    // Qt's C locale has date and time pictures of its own making ("d MMM
    // yyyy"): without a chosen region the defaults stand, as they do for
    // the numbers.
    if (categoryIsC("LC_TIME")) {
        const FormatSettings defaults;
        fs.dateSeparator = defaults.dateSeparator;
        fs.timeSeparator = defaults.timeSeparator;
        fs.shortDateFormat = defaults.shortDateFormat;
        fs.longDateFormat = defaults.longDateFormat;
        fs.shortTimeFormat = defaults.shortTimeFormat;
        fs.longTimeFormat = defaults.longTimeFormat;
        fs.timeAMString = defaults.timeAMString;
        fs.timePMString = defaults.timePMString;
        fs.shortMonthNames = defaults.shortMonthNames;
        fs.longMonthNames = defaults.longMonthNames;
        fs.shortDayNames = defaults.shortDayNames;
        fs.longDayNames = defaults.longDayNames;
    }
    formatSettings() = fs;
}

} // namespace rtl
