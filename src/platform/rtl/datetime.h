#pragma once
// Delphi date-times: a double holding days since 1899-12-30, the time of
// day as its fraction.
#include "platform/rtl/formatsettings.h"
#include <QString>
#include <cstdint>

namespace rtl {

using TDateTime = double;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
// Raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime dt);  // 1 = Sunday
TDateTime IncMonth(TDateTime dt, int months);

TDateTime Now();
TDateTime Date();
TDateTime Time();

QString FormatDateTime(const QString& picture, TDateTime dt);
QString FormatDateTime(const QString& picture, TDateTime dt, const FormatSettings& fs);
QString DateToStr(TDateTime dt);
QString TimeToStr(TDateTime dt);
QString DateTimeToStr(TDateTime dt);
QString DateTimeToStr(TDateTime dt, const FormatSettings& fs);
// Raise EConvertError "'%s' is not a valid date" / "time" / "date and time".
TDateTime StrToDate(const QString& s);
TDateTime StrToTime(const QString& s);
TDateTime StrToDateTime(const QString& s);
bool TryStrToDate(const QString& s, TDateTime& out);
bool TryStrToTime(const QString& s, TDateTime& out);
bool TryStrToDateTime(const QString& s, TDateTime& out);

} // namespace rtl
