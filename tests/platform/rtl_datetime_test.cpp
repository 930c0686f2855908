// Delphi date-times: encoding, decoding, FormatDateTime pictures and the
// StrToDate family. Values were cross-checked with Free Pascal where it and
// Delphi agree; rows marked "Delphi" are where Free Pascal differs.
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numbers.h"
#include "rtl_test_print.h"
#include <gtest/gtest.h>
#include <QDate>
#include <QLocale>
#include <cmath>

using namespace rtl;

namespace {

// 2020-02-09 (a Sunday) 14:05:07.045
TDateTime sample()
{
    // Days are the whole part and the time is the fraction, here 50707045 of 86400000
    // milliseconds. Plain addition works only for dates from day 0 on: -1 + 0.25 is -0.75, which
    // reads as 18:00 on 1899-12-30.
    return EncodeDate(2020, 2, 9) + EncodeTime(14, 5, 7, 45);
}

// Restores the process-wide settings after a test changes them.
struct SettingsGuard {
    // A copy taken at construction, so the guard must stand before the first change. The
    // destructor writes it back even when a failed assertion or an exception leaves the test
    // early.
    FormatSettings saved = formatSettings();
    ~SettingsGuard() { formatSettings() = saved; }
};

} // namespace

// Checks day numbers in both directions against fixed values, including the first and last dates
// of the supported range, years 1 to 9999.
TEST(RtlDateTime, EncodeDateCountsDaysFrom18991230)
{
    const struct { int y, m, d; double value; } cases[] = {
        {1899, 12, 30, 0},
        {1899, 12, 29, -1},
        {1900, 1, 1, 2},
        {2020, 2, 29, 43890},
        {1, 1, 1, -693593},
        {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.value, y, m, d);
        // Packing the parts into one number lets a single comparison cover them: 2020-02-29
        // becomes 20200229.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.value;
    }
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    // The last millisecond of a day is still below 1; a fraction of 1 would already be the next
    // day.
    EXPECT_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / 86400000.0);

    // Values just past a limit, plus days their month lacks. 1900-02-29 is among them because a
    // century year is a leap year only if 400 divides it. The Try form reports false where the
    // plain form throws.
    const int badDates[][3] = {{2019, 2, 29}, {2020, 13, 1}, {2020, 0, 1}, {2020, 1, 0},
                               {0, 1, 1}, {10000, 1, 1}, {2020, 4, 31}, {1900, 2, 29}};
    for (const auto& b : badDates) {
        TDateTime dt = 0;
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], dt));
        EXPECT_EQ(errorOf([&] { EncodeDate(b[0], b[1], b[2]); }),
                  QStringLiteral("Invalid argument to date encode"));
    }
    // The hour 24 is refused too, so midnight at the end of a day can only be written as hour 0 of
    // the next.
    const int badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& b : badTimes)
        EXPECT_EQ(errorOf([&] { EncodeTime(b[0], b[1], b[2], b[3]); }),
                  QStringLiteral("Invalid argument to time encode"));
}

TEST(RtlDateTime, DecodeRoundsToTheMillisecondAndReadsTheFractionAsTime)
{
    // The whole part, cut towards zero, gives the date, and the size of the fraction gives the
    // time: -1.25 is day -1 at 06:00, and -0.25 is the same moment as 0.25. 2.999999999 lies
    // 0.0864 ms before midnight and rounds into day 3, for the weekday as well. 36526.99999999
    // lies 0.864 ms before it and rounds to 23:59:59.999, staying on its day. Weekdays run from 1
    // for Sunday to 7 for Saturday.
    const struct { double dt; int y, mo, d, h, mi, s, ms, dow; } cases[] = {
        {0, 1899, 12, 30, 0, 0, 0, 0, 7},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0, 6},
        {-1.75, 1899, 12, 29, 18, 0, 0, 0, 6},
        {-0.25, 1899, 12, 30, 6, 0, 0, 0, 7},
        {1.5, 1899, 12, 31, 12, 0, 0, 0, 1},
        {2.999999999, 1900, 1, 2, 0, 0, 0, 0, 3},          // rounds up to the next day (Delphi)
        {36526.99999999, 2000, 1, 1, 23, 59, 59, 999, 7},
        {2958465.99999, 9999, 12, 31, 23, 59, 59, 136, 6},
        {-693593, 1, 1, 1, 0, 0, 0, 0, 2},
    };
    for (const auto& c : cases) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
        DecodeDate(c.dt, y, mo, d);
        DecodeTime(c.dt, h, mi, s, ms);
        EXPECT_EQ(QDate(y, mo, d), QDate(c.y, c.mo, c.d)) << c.dt;
        // Both times are turned into milliseconds of the day, so one comparison covers four parts.
        EXPECT_EQ(((h * 60 + mi) * 60 + s) * 1000 + ms, ((c.h * 60 + c.mi) * 60 + c.s) * 1000 + c.ms) << c.dt;
        EXPECT_EQ(DayOfWeek(c.dt), c.dow) << c.dt;
    }
}

TEST(RtlDateTime, CalendarHelpers)
{
    EXPECT_TRUE(IsLeapYear(2020));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2019));
    EXPECT_EQ(DaysInAMonth(2020, 2), 29);
    EXPECT_EQ(DaysInAMonth(2019, 2), 28);
    EXPECT_EQ(DaysInAMonth(2019, 12), 31);
    EXPECT_EQ(DaysInAMonth(2019, 4), 30);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);  // a Sunday
}

TEST(RtlDateTime, IncMonthClampsTheDayAndKeepsTheTime)
{
    // The month moves first and the day is then cut to the new month's length, so January 31
    // becomes February 29 in 2020. In the row for -1.25 the result crosses day 0, and the fraction
    // has to change sign with it: day 30 at 06:00 is 30.25, whereas adding 31 days to -1.25 would
    // give 29.75, which is 18:00 a day earlier.
    const struct { double dt; int months; double result; } cases[] = {
        {EncodeDate(2020, 1, 31) + 0.25, 1, 43890.25},       // 2020-02-29 06:00
        {EncodeDate(2020, 3, 31), -1, 43890},
        {EncodeDate(2020, 1, 15), -13, 43449},               // 2018-12-15
        {EncodeDate(2019, 12, 31), 14, 44255},               // 2021-02-28
        {EncodeDate(2020, 12, 15), 1, EncodeDate(2021, 1, 15)},
        {EncodeDate(2020, 1, 15), -1, EncodeDate(2019, 12, 15)},
        {-1.25, 1, 30.25},                                    // 1900-01-29 06:00
        {EncodeDate(2020, 5, 5), 0, EncodeDate(2020, 5, 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncMonth(c.dt, c.months), c.result) << c.dt << " + " << c.months;
    // One month further would be January 10000, beyond the last date that can be encoded.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(RtlDateTime, NowDateAndTimeAgree)
{
    const TDateTime before = Now();
    const TDateTime date = Date();
    const TDateTime time = Time();
    // Date must be a whole number of days, and Time a fraction from 0 up to but not including 1.
    EXPECT_EQ(date, std::trunc(date));
    EXPECT_GE(time, 0.0);
    EXPECT_LT(time, 1.0);
    const QDate today = QDate::currentDate();
    int y = 0, m = 0, d = 0;
    DecodeDate(before, y, m, d);
    // The clock is read more than once, so midnight may pass between Now and currentDate; a
    // difference of one day is therefore accepted.
    EXPECT_LE(std::abs(QDate(y, m, d).daysTo(today)), 1);
}

TEST(RtlDateTime, FormatDateTimePictures)
{
    const TDateTime dt = sample();
    // An "m" run means minutes when the hour came last before it, and the month otherwise: "hh:mm"
    // gives 14:05, but "mm/dd ss mm" ends in 02. An unquoted letter such as the x in "hh x mm"
    // breaks that link; quoted text, spaces and separators do not. An am/pm marker further on
    // switches the hour to the 12-hour clock, so the picture has to be looked at ahead of the
    // hour. "c" leaves out the time at exact midnight, and an empty picture works like "c".
    const struct { const char* pic; double v; const char* text; } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", dt, "2020-02-09 14:05:07.045"},
        {"c", dt, "2/9/2020 2:05:07 PM"},
        {"", dt, "2/9/2020 2:05:07 PM"},
        {"c", EncodeDate(2020, 1, 1), "1/1/2020"},
        {"d dd ddd dddd", dt, "9 09 Sun Sunday"},
        {"ddddd", dt, "2/9/2020"},
        {"dddddd", dt, "Sunday, February 9, 2020"},
        {"m mm mmm mmmm", dt, "2 02 Feb February"},
        {"yy yyyy y yyy", dt, "20 2020 20 2020"},
        {"h hh n nn s ss z zz zzz", dt, "14 14 5 05 7 07 45 045 045"},
        {"t", dt, "2:05 PM"},
        {"tt", dt, "2:05:07 PM"},
        {"am/pm AM/PM a/p A/P ampm", dt, "pm PM p P PM"},
        {"Am/pM|hh Am/Pm", dt, "pM|02 Pm"},
        {"h:mm am/pm", dt, "2:05 pm"},
        {"hh:nn a/p", EncodeTime(0, 1, 0, 0), "12:01 a"},
        {"h", EncodeTime(12, 0, 0, 0), "12"},
        {"h ampm", EncodeTime(12, 0, 0, 0), "12 PM"},
        {"h ampm", 0, "12 AM"},
        {"hh \"a\" ampm", dt, "02 a PM"},       // quoted text is no am/pm marker
        {"hh ab ampm", dt, "14 ab PM"},         // the first "a" decides
        {"hh'ampm'", dt, "14ampm"},
        {"hh:mm", dt, "14:05"},
        {"hhmmm", dt, "1405"},
        {"hh \"mm\" mm", dt, "14 mm 05"},       // Delphi: only letters end the hour
        {"nn hh mm", dt, "05 14 05"},           // Delphi
        {"mm/dd ss mm", dt, "02/09 07 02"},
        {"hh'x'mm", dt, "14x05"},
        {"hh x mm", dt, "14 x 02"},
        {"\"unterminated", dt, "unterminated"},
        {"dD", dt, "99"},                       // runs are of the same character
        {"e ee g", dt, "2020 2020 A.D."},
        {"yyyy/m/d mmm|mmmm|ddd", -693594, "0000/0/0 ||Sun"},   // before 0001-01-01: month 0 has no name
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pic), c.v), QString::fromUtf8(c.text)) << c.pic;
}

TEST(RtlDateTime, FormatDateTimeUsesTheSettings)
{
    FormatSettings fs;
    // The "/" and ":" in a picture stand for the separators of the settings, so dd/mm/yyyy comes
    // out as 09.02.2020 and hh:nn:ss as 14-05-07. These settings are passed as an argument and
    // leave the process-wide ones alone, so no guard is needed.
    fs.dateSeparator = u'.';
    fs.timeSeparator = u'-';
    fs.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.longTimeFormat = QStringLiteral("hh:nn:ss");
    // Month names are indexed from 0, so entry 1 is February.
    fs.longMonthNames[1] = QStringLiteral("Februar");
    EXPECT_EQ(FormatDateTime(QStringLiteral("c|mmmm"), sample(), fs),
              QStringLiteral("09.02.2020 14-05-07|Februar"));
    EXPECT_EQ(DateTimeToStr(sample(), fs), QStringLiteral("09.02.2020 14-05-07"));
    // Nested formats stop after two levels instead of recursing for ever.
    fs.shortDateFormat = QStringLiteral("ddddd");
    // The short date picture refers to itself here. The nested part ends as empty text, and the
    // rest of the outer picture is still written.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd|x"), sample(), fs), QStringLiteral("|x"));
}

TEST(RtlDateTime, DateAndTimeTexts)
{
    EXPECT_EQ(DateToStr(sample()), QStringLiteral("2/9/2020"));
    EXPECT_EQ(TimeToStr(sample()), QStringLiteral("2:05:07 PM"));
    // The 12-hour clock has no hour 0, so midnight shows as 12. TimeToStr writes it out, while
    // DateTimeToStr drops the time of a whole day.
    EXPECT_EQ(TimeToStr(0), QStringLiteral("12:00:00 AM"));
    EXPECT_EQ(DateTimeToStr(sample()), QStringLiteral("2/9/2020 2:05:07 PM"));
    EXPECT_EQ(DateTimeToStr(EncodeDate(2020, 2, 9)), QStringLiteral("2/9/2020"));
    EXPECT_EQ(DateTimeToStr(-1.25), QStringLiteral("12/29/1899 6:00:00 AM"));
}

TEST(RtlDateTime, StrToDateFollowsTheShortDateOrder)
{
    SettingsGuard guard;
    formatSettings().twoDigitYearCenturyWindow = 0;   // two-digit years in this century
    // Integer division cuts the year to its century: 2024 / 100 * 100 is 2000.
    const int century = QDate::currentDate().year() / 100 * 100;
    const int thisYear = QDate::currentDate().year();
    // The number of year digits decides, not the value: "20" gets the century added, while "020"
    // is taken literally as the year 20. Without a year the current one is used. A trailing
    // separator, a fifth year digit or a separator other than the one set refuses the text.
    const struct { const char* text; bool ok; QDate date; } mdy[] = {
        {"2/9/2020", true, QDate(2020, 2, 9)},
        {" 2 / 9 / 2020 ", true, QDate(2020, 2, 9)},
        {"02/09/20", true, QDate(century + 20, 2, 9)},
        {"2/9", true, QDate(thisYear, 2, 9)},
        {"2/9/020", true, QDate(20, 2, 9)},
        {"2/30/2020", false, {}},
        {"2-9-2020", false, {}},
        {"2/9/2020x", false, {}},
        {"2/9/20201", false, {}},
        {"2/9/", false, {}},
        {"2", false, {}},
        {"", false, {}},
    };
    for (const auto& c : mdy) {
        // Starts at a value that is none of the expected dates, so a success that leaves the
        // result unwritten is noticed.
        TDateTime v = -1;
        EXPECT_EQ(TryStrToDate(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            int y = 0, m = 0, d = 0;
            DecodeDate(v, y, m, d);
            EXPECT_EQ(QDate(y, m, d), c.date) << c.text;
        }
    }

    // The order of day, month and year is taken from this picture, so the picture and the
    // separator are changed together before parsing.
    formatSettings().shortDateFormat = QStringLiteral("dd.MM.yyyy");
    formatSettings().dateSeparator = u'.';
    EXPECT_EQ(StrToDate(QStringLiteral("09.02.2020")), EncodeDate(2020, 2, 9));
    EXPECT_EQ(StrToDate(QStringLiteral("9.2")), EncodeDate(thisYear, 2, 9));
    formatSettings().shortDateFormat = QStringLiteral("yyyy-MM-dd");
    formatSettings().dateSeparator = u'-';
    EXPECT_EQ(StrToDate(QStringLiteral("2020-02-09")), EncodeDate(2020, 2, 9));
    EXPECT_EQ(StrToDate(QStringLiteral("20-02-09")), EncodeDate(century + 20, 2, 9));
    // With only two parts the year is left out of the picture's order, so yyyy-MM-dd reads them as
    // month and day.
    EXPECT_EQ(StrToDate(QStringLiteral("2-9")), EncodeDate(thisYear, 2, 9));

    // Still under yyyy-MM-dd, so the second part, 31, is read as a month and fails. The message
    // quotes the text as it was given.
    EXPECT_EQ(errorOf([] { StrToDate(QStringLiteral("31-31-2020")); }),
              QStringLiteral("'31-31-2020' is not a valid date"));
}

TEST(RtlDateTime, TwoDigitYearWindow)
{
    SettingsGuard guard;
    formatSettings().twoDigitYearCenturyWindow = 50;
    // The window covers the hundred years from here on, so two digits fit exactly one year in it.
    // In 2025 it would start at 1975: 75 gives 1975, and 74 gives 2074.
    const int base = QDate::currentDate().year() - 50;
    // The last two entries are the first and the last year of the window, where an error of one
    // would show.
    for (int yy : {0, 49, 50, 99, base % 100, (base + 99) % 100}) {
        // Padded to two digits, since the rule is for years written with two: 0 becomes "1/1/00".
        const QString text = QStringLiteral("1/1/%1").arg(yy, 2, 10, QChar(u'0'));
        int y = 0, m = 0, d = 0;
        DecodeDate(StrToDate(text), y, m, d);
        EXPECT_GE(y, base) << qPrintable(text);
        EXPECT_LT(y, base + 100) << qPrintable(text);
        EXPECT_EQ(y % 100, yy) << qPrintable(text);
    }
}

TEST(RtlDateTime, StrToTimeReadsHoursMinutesSecondsAndMarkers)
{
    // The part after the point is a count of milliseconds, not a decimal fraction: ".45" is 45 ms,
    // not 450. With a marker the hour must lie between 1 and 12, so "0:00 PM" and "13:00 PM" fail,
    // and 12 AM becomes hour 0. The marker may stand before or after the time.
    const struct { const char* text; bool ok; int h, m, s, ms; } cases[] = {
        {"14:05", true, 14, 5, 0, 0},
        {"14:05:07", true, 14, 5, 7, 0},
        {"14:05:07.45", true, 14, 5, 7, 45},
        {"2:05 PM", true, 14, 5, 0, 0},
        {"2:05pm", true, 14, 5, 0, 0},
        {"PM 2:05", true, 14, 5, 0, 0},
        {"12:00 AM", true, 0, 0, 0, 0},
        {"12:30 PM", true, 12, 30, 0, 0},
        {" 7 ", true, 7, 0, 0, 0},
        {"0:00 PM", false, 0, 0, 0, 0},
        {"13:00 PM", false, 0, 0, 0, 0},
        {"24:00", false, 0, 0, 0, 0},
        {"12:60", false, 0, 0, 0, 0},
        {"12:", false, 0, 0, 0, 0},
        {"12:00 XM", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TDateTime v = -1;
        EXPECT_EQ(TryStrToTime(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, EncodeTime(c.h, c.m, c.s, c.ms)) << c.text;
        }
    }
    EXPECT_EQ(errorOf([] { StrToTime(QStringLiteral("25:00")); }),
              QStringLiteral("'25:00' is not a valid time"));
}

TEST(RtlDateTime, StrToDateTimeTakesADateWithAnOptionalTime)
{
    // "12/29/1899 6:00" must be -1.25: on a date before day 0 the time is subtracted, as -1 + 0.25
    // would name another moment. A time alone falls on day 0. The rows are in month/day/year
    // order, so they rely on earlier tests having restored the settings.
    const struct { const char* text; bool ok; double value; } cases[] = {
        {"2/9/2020", true, EncodeDate(2020, 2, 9)},
        {"2/9/2020 2:05:07 PM", true, EncodeDate(2020, 2, 9) + EncodeTime(14, 5, 7, 0)},
        {"2/9/2020 14:05", true, EncodeDate(2020, 2, 9) + EncodeTime(14, 5, 0, 0)},
        {"12/29/1899 6:00", true, -1.25},
        {"14:05", true, EncodeTime(14, 5, 0, 0)},
        {"2/9/2020 14:05 x", false, 0},
        {"2/9/2020 x", false, 0},
        {"x", false, 0},
    };
    for (const auto& c : cases) {
        TDateTime v = -99;
        EXPECT_EQ(TryStrToDateTime(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // The date part is fine and only the hour is bad, yet the message quotes the whole text.
    EXPECT_EQ(errorOf([] { StrToDateTime(QStringLiteral("2/9/2020 25:00")); }),
              QStringLiteral("'2/9/2020 25:00' is not a valid date and time"));
}

TEST(RtlDateTime, SettingsFromALocaleGiveDelphiPictures)
{
    const TDateTime dt = sample();
    // The settings are built as a separate value, so the German, American, Spanish and Korean
    // pictures are tested without touching the process-wide ones.
    const FormatSettings de = settingsFromLocale(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(de.decimalSeparator, u',');
    EXPECT_EQ(de.thousandSeparator, u'.');
    EXPECT_EQ(de.dateSeparator, u'.');
    EXPECT_EQ(de.shortTimeFormat, QStringLiteral("hh:nn"));
    EXPECT_EQ(FloatToStr(1234.5, de), QStringLiteral("1234,5"));
    // The German short date has a two-digit year, and the long time adds the seconds that
    // shortTimeFormat lacks.
    EXPECT_EQ(DateTimeToStr(dt, de), QStringLiteral("09.02.20 14:05:07"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd|ddd mmm"), dt, de),
              QStringLiteral("Sonntag, 9. Februar 2020|So Feb"));

    const FormatSettings us = settingsFromLocale(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(us.longTimeFormat, QStringLiteral("h:nn:ss AMPM"));   // time zone dropped
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd tt"), dt, us),
              QStringLiteral("Sunday, February 9, 2020 2:05:07 PM"));

    // Literal letters stay literal; the am/pm marker may come first.
    const FormatSettings es = settingsFromLocale(QLocale(QStringLiteral("es_ES")));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd"), dt, es),
              QStringLiteral("domingo, 9 de febrero de 2020"));
    const FormatSettings ko = settingsFromLocale(QLocale(QStringLiteral("ko_KR")));
    EXPECT_EQ(FormatDateTime(QStringLiteral("t"), dt, ko), QStringLiteral("오후 2:05"));

    // The parsers read the same settings back.
    SettingsGuard guard;
    // From here on the process-wide settings change, as the parsers called below take no settings
    // argument. The guard above puts them back at the end of the test.
    formatSettings() = de;
    // A four-digit year is read although the picture writes only two digits.
    EXPECT_EQ(StrToDate(QStringLiteral("09.02.2020")), EncodeDate(2020, 2, 9));
    EXPECT_EQ(StrToDateTime(QStringLiteral("09.02.2020 14:05:07")), EncodeDate(2020, 2, 9) + EncodeTime(14, 5, 7, 0));
    EXPECT_EQ(StrToFloat(QStringLiteral("1,5")), 1.5);

    // Replaces the German settings with those of the machine running the test, so the expected
    // separator is asked from QLocale instead of being fixed.
    loadFromSystemLocale();
    EXPECT_EQ(formatSettings().decimalSeparator, QLocale::system().decimalPoint().at(0));
}
