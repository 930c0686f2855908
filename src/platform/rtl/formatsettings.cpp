#include "platform/rtl/formatsettings.h"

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
