/*
 * Converts between TDateTime, a count of days whose fraction is the time of day, and calendar
 * fields or text. Decoding goes through toTimeStamp, which rounds to whole milliseconds before
 * date and time are separated; encoding checks its ranges and builds the value directly. For
 * negative values the fraction still counts forward from midnight, so code that joins a date and a
 * time subtracts the time when the date is below zero. DateTimeWriter walks a format picture and
 * Scanner walks input text, both guided by FormatSettings. The Try functions return false where
 * their plain counterparts raise EConvertError.
 */
#include "platform/rtl/datetime.h"
#include "platform/rtl/asciicase.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"

#include <QDateTime>
#include <cmath>
#include <cstdlib>

namespace rtl {

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
// Day number of 1899-12-30 counted from 0001-01-01 as day 1, minus one.
constexpr int64_t kDateDelta = 693594;

const int kMonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// The value split as Delphi's DateTimeToTimeStamp does: rounded to the
// millisecond first, the day number (1 = 0001-01-01) and the time of day
// taken from the absolute millisecond count, so the fraction is the time
// whatever the sign.
struct TimeStamp {
    int64_t date;
    int64_t time;
};

TimeStamp toTimeStamp(TDateTime dt)
{
    // Rounding before the split lets 23:59:59.9996 carry into the next day as 00:00. For -1.25 the
    // count is -108000000 ms: the quotient -1 gives 1899-12-29 and the absolute remainder 21600000
    // gives 06:00.
    const int64_t ms = Round(dt * double(kMSecsPerDay));
    return {kDateDelta + ms / kMSecsPerDay, std::llabs(ms % kMSecsPerDay)};
}

struct Decoded {
    int year, month, day, hour, min, sec, msec, dayOfWeek;
};

// Peels whole cycles of 400, 100, 4 and 1 years off the zero-based day count, then walks the
// months. Day 0 and below give year, month and day 0.
void decodeDays(int64_t t, int& year, int& month, int& day)
{
    if (t <= 0) {
        year = month = day = 0;
        return;
    }
    constexpr int64_t d1 = 365, d4 = d1 * 4 + 1, d100 = d4 * 25 - 1, d400 = d100 * 4 + 1;
    --t;
    int64_t y = 1;
    y += (t / d400) * 400;
    t %= d400;
    int64_t i = t / d100;
    int64_t d = t % d100;
    // The last day of a 400-year cycle lies past four full centuries: day 146097 leaves 146096,
    // where i is 4 and d is 0. It belongs to the fourth century, so one is given back, and the
    // result is 0400-12-31.
    if (i == 4) {
        --i;
        d += d100;
    }
    y += i * 100;
    y += (d / d4) * 4;
    d %= d4;
    i = d / d1;
    d %= d1;
    if (i == 4) {
        --i;
        d += d1;
    }
    y += i;
    const int* table = kMonthDays[IsLeapYear(int(y)) ? 1 : 0];
    int m = 0;
    while (d >= table[m]) {
        d -= table[m];
        ++m;
    }
    year = int(y);
    month = m + 1;
    day = int(d) + 1;
}

Decoded decode(TDateTime dt)
{
    const TimeStamp ts = toTimeStamp(dt);
    Decoded r{};
    decodeDays(ts.date, r.year, r.month, r.day);
    r.hour = int(ts.time / 3600000);
    r.min = int(ts.time / 60000 % 60);
    r.sec = int(ts.time / 1000 % 60);
    r.msec = int(ts.time % 1000);
    // 1 is Sunday and 7 is Saturday: day 693594, 1899-12-30, leaves 6 and gives 7. Adding 7 keeps
    // the remainder from going negative for dates before year 1.
    r.dayOfWeek = int(((ts.date % 7) + 7) % 7) + 1;
    return r;
}

[[noreturn]] void convertError(const QString& text)
{
    throw EConvertError(text);
}

} // namespace

// ---------------------------------------------------------------------------
// Encoding and decoding

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > DaysInAMonth(year, month))
        return false;
    const int* table = kMonthDays[IsLeapYear(year) ? 1 : 0];
    int64_t days = day;
    for (int m = 0; m < month - 1; ++m)
        days += table[m];
    // Leap days of the years before this one are y/4 - y/100 + y/400; this year's own comes from
    // the table. For 1899-12-30 the sum is 692770 + 474 - 18 + 4 + 364 = 693594, so the result is
    // 0.
    const int64_t y = year - 1;
    out = double(y * 365 + y / 4 - y / 100 + y / 400 + days - kDateDelta);
    return true;
}

// The upper limits are exclusive, so 24:00 is refused, and out is left alone then. 06:00 gives
// 21600000 / 86400000 = 0.25.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out)
{
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0
        || msec >= 1000)
        return false;
    out = double(int64_t(hour) * 3600000 + min * 60000 + sec * 1000 + msec) / double(kMSecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime dt = 0;
    if (!TryEncodeDate(year, month, day, dt))
        convertError(QStringLiteral("Invalid argument to date encode"));
    return dt;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime dt = 0;
    if (!TryEncodeTime(hour, min, sec, msec, dt))
        convertError(QStringLiteral("Invalid argument to time encode"));
    return dt;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day)
{
    decodeDays(toTimeStamp(dt).date, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec)
{
    const Decoded d = decode(dt);
    hour = d.hour;
    min = d.min;
    sec = d.sec;
    msec = d.msec;
}

int DayOfWeek(TDateTime dt)
{
    return decode(dt).dayOfWeek;
}

// 2024-01-31 plus 1 month becomes 2024-02-29, as the day is cut to the new month's length. A
// result outside the years 1 to 9999 raises EConvertError through EncodeDate.
TDateTime IncMonth(TDateTime dt, int months)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(dt, year, month, day);
    const int sign = months >= 0 ? 1 : -1;
    year += months / 12;
    month += months % 12;
    // The remainder moves the month by 11 at most, so one correction is enough: February minus 3
    // gives month -1, which becomes November of the year before.
    if (month < 1 || month > 12) {
        year += sign;
        month -= sign * 12;
    }
    day = std::min(day, DaysInAMonth(year, month));
    TDateTime result = EncodeDate(year, month, day);
    // The time of day of the original value stays.
    const double time = std::fabs(dt - std::trunc(dt));
    return result >= 0 ? result + time : result - time;
}

TDateTime Now()
{
    static const QDate base(1899, 12, 30);
    // The clock is read once, so date and time belong to the same instant even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return double(base.daysTo(now.date()))
           + double(now.time().msecsSinceStartOfDay()) / double(kMSecsPerDay);
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time()
{
    const TDateTime now = Now();
    return now - std::trunc(now);
}

// ---------------------------------------------------------------------------
// FormatDateTime

namespace {

class DateTimeWriter {
public:
    DateTimeWriter(TDateTime dt, const FormatSettings& fs) : m_fs(fs), m_d(decode(dt)) {}

    void append(QStringView format);
    QString result() const { return m_out; }

private:
    void number(int value, int digits) { m_out += QString::number(value).rightJustified(digits, u'0'); }
    static bool startsWithCI(QStringView s, qsizetype at, QStringView what)
    {
        return s.mid(at).startsWith(what, Qt::CaseInsensitive);
    }

    const FormatSettings& m_fs;
    const Decoded m_d;
    QString m_out;
    int m_level = 0;
};

// Reads the format one token at a time. lastToken and the 12-hour flag are local, so a nested
// format starts afresh and does not affect the outer one; the level limit also ends a settings
// format that refers to itself.
void DateTimeWriter::append(QStringView f)
{
    // Nested formats ("c", "ddddd", "t") go at most two levels deep.
    if (m_level >= 2)
        return;
    ++m_level;
    char16_t lastToken = u' ';
    bool use12Hour = false;
    const qsizetype n = f.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar starter = f[i++];
        char16_t token = UpCase(starter.unicode());
        if (token >= u'A' && token <= u'Z') {
            // "m" right after an hour means minutes.
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            // Separators and quoted text do not reach this line, so in "hh:mm" the m still follows
            // an hour. It is stored as N, which makes a second "mm" the month again.
            lastToken = token;
        }
        // Repeats of exactly the same character.
        auto count = [&]() {
            // i already stands past the starter, so the run's length is one more than what is
            // skipped here. The same letter in the other case starts a new token.
            const qsizetype start = i;
            while (i < n && f[i] == starter)
                ++i;
            return int(i - start) + 1;
        };
        switch (token) {
        case u'Y': {
            const int c = count();
            if (c <= 2)
                number(m_d.year % 100, 2);
            else
                number(m_d.year, 4);
            break;
        }
        case u'G':
            count();
            m_out += QStringLiteral("A.D.");
            break;
        case u'E': {
            const int c = count();
            number(m_d.year, c <= 1 ? 1 : 2);
            break;
        }
        case u'M': {
            const int c = count();
            // A date before 0001-01-01 decodes as month 0, which has no name.
            if (c <= 2)
                number(m_d.month, c);
            else if (m_d.month >= 1 && m_d.month <= 12)
                m_out += (c == 3 ? m_fs.shortMonthNames : m_fs.longMonthNames)[size_t(m_d.month - 1)];
            break;
        }
        case u'D': {
            const int c = count();
            switch (c) {
            case 1:
            case 2: number(m_d.day, c); break;
            // The name lists must begin with Sunday, as dayOfWeek 1 is index 0.
            case 3: m_out += m_fs.shortDayNames[size_t(m_d.dayOfWeek - 1)]; break;
            case 4: m_out += m_fs.longDayNames[size_t(m_d.dayOfWeek - 1)]; break;
            case 5: append(m_fs.shortDateFormat); break;
            default: append(m_fs.longDateFormat); break;
            }
            break;
        }
        case u'H': {
            const int c = count();
            // A 12-hour clock when an am/pm marker follows before the next
            // hour (quoted text does not count).
            bool quoted = false;
            // Any unquoted a ends the search, marker or not. Once set, the flag stays on for later
            // hours in this format.
            for (qsizetype p = i; p < n; ++p) {
                const QChar ch = f[p];
                if ((ch == u'a' || ch == u'A') && !quoted) {
                    if (startsWithCI(f, p, u"AM/PM") || startsWithCI(f, p, u"A/P")
                        || startsWithCI(f, p, u"AMPM"))
                        use12Hour = true;
                    break;
                }
                if (ch == u'h' || ch == u'H')
                    break;
                if (ch == u'\'' || ch == u'"')
                    quoted = !quoted;
            }
            int h = m_d.hour;
            if (use12Hour) {
                if (h == 0)
                    h = 12;
                else if (h > 12)
                    h -= 12;
            }
            number(h, std::min(c, 2));
            break;
        }
        case u'N':
            number(m_d.min, std::min(count(), 2));
            break;
        case u'S':
            number(m_d.sec, std::min(count(), 2));
            break;
        case u'Z':
            number(m_d.msec, count() <= 1 ? 1 : 3);
            break;
        case u'T':
            append(count() == 1 ? m_fs.shortTimeFormat : m_fs.longTimeFormat);
            break;
        case u'A': {
            const qsizetype at = i - 1;
            if (startsWithCI(f, at, u"AM/PM")) {
                // The marker is copied from the format itself, which keeps its letter case:
                // "am/pm" prints pm at 18:00.
                m_out += f.mid(m_d.hour >= 12 ? at + 3 : at, 2);
                i = at + 5;
                use12Hour = true;
            } else if (startsWithCI(f, at, u"A/P")) {
                m_out += f.mid(m_d.hour >= 12 ? at + 2 : at, 1);
                i = at + 3;
                use12Hour = true;
            } else if (startsWithCI(f, at, u"AMPM")) {
                m_out += m_d.hour < 12 ? m_fs.timeAMString : m_fs.timePMString;
                i = at + 4;
                use12Hour = true;
            } else {
                m_out += starter;
            }
            break;
        }
        case u'C':
            count();
            append(m_fs.shortDateFormat);
            // At exact midnight the time is left out, so a pure date prints as a date alone.
            if (m_d.hour != 0 || m_d.min != 0 || m_d.sec != 0 || m_d.msec != 0) {
                m_out += u' ';
                append(m_fs.longTimeFormat);
            }
            break;
        case u'/':
            if (!m_fs.dateSeparator.isNull())
                m_out += m_fs.dateSeparator;
            break;
        case u':':
            if (!m_fs.timeSeparator.isNull())
                m_out += m_fs.timeSeparator;
            break;
        case u'\'':
        case u'"': {
            const qsizetype start = i;
            while (i < n && f[i] != starter)
                ++i;
            m_out += f.mid(start, i - start);
            if (i < n)
                ++i;
            break;
        }
        default:
            m_out += starter;
            break;
        }
    }
    --m_level;
}

} // namespace

QString FormatDateTime(const QString& picture, TDateTime dt)
{
    return FormatDateTime(picture, dt, formatSettings());
}

QString FormatDateTime(const QString& picture, TDateTime dt, const FormatSettings& fs)
{
    DateTimeWriter w(dt, fs);
    w.append(picture.isEmpty() ? QStringView(u"C") : QStringView(picture));
    return w.result();
}

QString DateToStr(TDateTime dt)
{
    return FormatDateTime(formatSettings().shortDateFormat, dt);
}

QString TimeToStr(TDateTime dt)
{
    return FormatDateTime(formatSettings().longTimeFormat, dt);
}

QString DateTimeToStr(TDateTime dt) { return DateTimeToStr(dt, formatSettings()); }

QString DateTimeToStr(TDateTime dt, const FormatSettings& fs)
{
    return FormatDateTime(QString(), dt, fs);
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

enum class DateOrder { MDY, DMY, YMD };

// The order of the first of the letters E, Y, M, D in the short date format.
DateOrder dateOrder(const QString& format)
{
    // "yyyy-mm-dd" gives YMD and "dd.mm.yyyy" DMY; a format without these letters counts as MDY.
    for (QChar c : format) {
        switch (UpCase(c.unicode())) {
        case u'E':
        case u'Y': return DateOrder::YMD;
        case u'M': return DateOrder::MDY;
        case u'D': return DateOrder::DMY;
        default: break;
        }
    }
    return DateOrder::MDY;
}

// A cursor over the input. The reading methods skip leading spaces, and skipped spaces stay
// consumed even when the item itself is not found.
class Scanner {
public:
    Scanner(const QString& s, const FormatSettings& fs) : m_s(s), m_fs(fs) {}

    bool atEnd() const { return m_pos >= m_s.size(); }
    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype p) { m_pos = p; }

    void blanks()
    {
        while (m_pos < m_s.size() && m_s[m_pos] == u' ')
            ++m_pos;
    }
    // Up to four digits (reading stops once the value reaches 1000).
    bool number(int& value, int& length)
    {
        blanks();
        qsizetype i = m_pos;
        int v = 0;
        // The limit of 1000 cuts "20240115" after 2024, and keeps v at 9999 at most.
        while (i < m_s.size() && m_s[i] >= u'0' && m_s[i] <= u'9' && v < 1000) {
            v = v * 10 + (m_s[i].unicode() - u'0');
            ++i;
        }
        if (i == m_pos)
            return false;
        length = int(i - m_pos);
        m_pos = i;
        value = v;
        return true;
    }
    bool character(QChar c)
    {
        blanks();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool symbol(const QString& sym)
    {
        if (sym.isEmpty())
            return false;
        blanks();
        if (QStringView(m_s).mid(m_pos, sym.size()).compare(sym, Qt::CaseInsensitive) == 0) {
            m_pos += sym.size();
            return true;
        }
        return false;
    }

    // An am/pm marker (the settings' texts or "AM", "PM"): the hours it
    // adds, 0 or 12; -1 when there is none.
    int marker()
    {
        if (symbol(m_fs.timeAMString) || symbol(QStringLiteral("AM")))
            return 0;
        if (symbol(m_fs.timePMString) || symbol(QStringLiteral("PM")))
            return 12;
        return -1;
    }

    bool date(TDateTime& out);
    bool time(TDateTime& out);

private:
    const QString& m_s;
    const FormatSettings& m_fs;
    qsizetype m_pos = 0;
};

int currentYear()
{
    return QDate::currentDate().year();
}

// Reads two or three numbers with the date separator between them; without a third, the current
// year is used. Trailing spaces are consumed so that the caller can test atEnd or read a time.
bool Scanner::date(TDateTime& out)
{
    const DateOrder order = dateOrder(m_fs.shortDateFormat);
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(number(n1, l1) && character(m_fs.dateSeparator) && number(n2, l2)))
        return false;
    int y = 0, m = 0, d = 0;
    if (character(m_fs.dateSeparator)) {
        if (!number(n3, l3))
            return false;
        // The number of digits typed decides, not the value: "0024" is the year 24, while "24"
        // goes through the window.
        int yearLength = l3;
        switch (order) {
        case DateOrder::MDY: y = n3; m = n1; d = n2; break;
        case DateOrder::DMY: y = n3; m = n2; d = n1; break;
        case DateOrder::YMD: y = n1; m = n2; d = n3; yearLength = l1; break;
        }
        if (yearLength <= 2) {
            // Two-digit years fall in the window that ends
            // twoDigitYearCenturyWindow years before the current year.
            const int window = m_fs.twoDigitYearCenturyWindow;
            // With a current year of 2024 and a window of 50, base is 1974: 80 becomes 1980, while
            // 30 becomes 1930, lies below base and moves to 2030. A window of 0 stays in the
            // current year's century.
            const int base = currentYear() - window;
            y += base / 100 * 100;
            if (window > 0 && y < base)
                y += 100;
        }
    } else {
        y = currentYear();
        if (order == DateOrder::DMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    blanks();
    return TryEncodeDate(y, m, d, out);
}

// The marker may stand before or after the numbers. Minutes, seconds and the fraction are
// optional, each needing the one before it, so "5 PM" gives 17:00.
bool Scanner::time(TDateTime& out)
{
    int baseHour = marker();
    if (baseHour >= 0)
        blanks();
    int hour = 0, min = 0, sec = 0, msec = 0, len = 0;
    if (!number(hour, len))
        return false;
    if (character(m_fs.timeSeparator)) {
        if (!number(min, len))
            return false;
        if (character(m_fs.timeSeparator)) {
            if (!number(sec, len))
                return false;
            if (character(m_fs.decimalSeparator) && !number(msec, len))
                return false;
        }
    }
    if (baseHour < 0)
        baseHour = marker();
    if (baseHour >= 0) {
        if (hour == 0 || hour > 12)
            return false;
        // On a 12-hour clock 12 stands for 0: 12 AM becomes 0 and 12 PM becomes 12.
        if (hour == 12)
            hour = 0;
        hour += baseHour;
    }
    blanks();
    return TryEncodeTime(hour, min, sec, msec, out);
}

} // namespace

bool TryStrToDate(const QString& s, TDateTime& out)
{
    Scanner sc(s, formatSettings());
    TDateTime v = 0;
    if (!sc.date(v) || !sc.atEnd())
        return false;
    out = v;
    return true;
}

bool TryStrToTime(const QString& s, TDateTime& out)
{
    Scanner sc(s, formatSettings());
    TDateTime v = 0;
    if (!sc.time(v) || !sc.atEnd())
        return false;
    out = v;
    return true;
}

// Tries a date, alone or followed by a time, then the whole text as a time. The retry matters when
// both separators are the same: with a dot for both, "10.11.12 PM" first reads as a date and then
// succeeds as 22:11:12.
bool TryStrToDateTime(const QString& s, TDateTime& out)
{
    Scanner sc(s, formatSettings());
    TDateTime date = 0;
    if (!sc.date(date))
        return TryStrToTime(s, out);
    TDateTime time = 0;
    if (!sc.atEnd() && !(sc.time(time) && sc.atEnd()))
        return TryStrToTime(s, out);
    // 1899-12-29 06:00 is -1 - 0.25 = -1.25, which decodes to the same date and time.
    out = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime StrToDate(const QString& s)
{
    TDateTime v = 0;
    if (!TryStrToDate(s, v))
        convertError(QStringLiteral("'%1' is not a valid date").arg(s));
    return v;
}

TDateTime StrToTime(const QString& s)
{
    TDateTime v = 0;
    if (!TryStrToTime(s, v))
        convertError(QStringLiteral("'%1' is not a valid time").arg(s));
    return v;
}

TDateTime StrToDateTime(const QString& s)
{
    TDateTime v = 0;
    if (!TryStrToDateTime(s, v))
        convertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return v;
}

} // namespace rtl
