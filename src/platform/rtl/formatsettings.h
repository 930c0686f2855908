#pragma once
// One explicit format-settings object, Delphi's FormatSettings: filled from
// the user's locale at start (loadFromSystemLocale) and pinned in tests
// (pinForTests gives the en-US defaults).
#include <QString>
#include <array>

class QLocale;

namespace rtl {

struct FormatSettings {
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    QChar listSeparator = u',';
    QString currencyString = QStringLiteral("$");
    quint8 currencyFormat = 0;      // Delphi CurrencyFormat (0: "$1")
    quint8 negCurrFormat = 0;       // Delphi NegCurrFormat (0: "($1)")
    quint8 currencyDecimals = 2;
    QString shortDateFormat = QStringLiteral("M/d/yyyy");
    QString longDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QString shortTimeFormat = QStringLiteral("h:mm AMPM");
    QString longTimeFormat = QStringLiteral("h:mm:ss AMPM");
    std::array<QString, 12> shortMonthNames;
    std::array<QString, 12> longMonthNames;
    std::array<QString, 7> shortDayNames;   // index 0 is Sunday
    std::array<QString, 7> longDayNames;
    quint16 twoDigitYearCenturyWindow = 50;

    FormatSettings();  // en-US defaults with English month and day names
};

// The process-wide settings every routine reads unless given its own.
FormatSettings& formatSettings();
// Fills formatSettings() from the user's locale (QLocale::system(), from
// LC_ALL, LC_TIME, LC_NUMERIC and LANG; with the C locale for the times, the
// en-US date and time pictures): the IDE and the script runner both start
// with it, so a script prints the same texts in both.
void loadFromSystemLocale();
// The settings of a locale: separators, date and time formats converted to
// Delphi pictures, month and day names (standalone forms), am/pm texts;
// the currency symbol, decimals and placements; the rest en-US.
FormatSettings settingsFromLocale(const QLocale& locale);
// Resets formatSettings() to the en-US defaults (tests call this).
void pinForTests();

} // namespace rtl
