// Date and time routines of the library "General". Date and time results
// are date values (the variant date type).
#include "libraries/general_routines.h"

#include "engine/vm/machine.h"
#include "platform/rtl/datetime.h"

namespace general {

namespace {

// Each routine reads its script arguments from the machine by index and passes them to the rtl
// function of the same name. Most give back one value through returnDate or returnText, while
// DecodeDate and DecodeTime write several parts back into their own arguments. Nothing is kept
// between calls, so the routines need no order among themselves.
void returnDate(M& m, double value) { m.ReturnOutputArg(Variant::fromDate(value)); }
void returnText(M& m, QString text) { m.ReturnOutputArg(Variant(std::move(text))); }
// A Word argument: the lenient integer, cut to 16 bits.
int wordArg(M& m, int index) { return uint16_t(m.GetInputArgAsInteger(index)); }

} // namespace

// The cut in wordArg comes before any check in rtl: a month of 65537 arrives as 1, and -1 arrives
// as 65535.
void EncodeDate(void*, M& m) { returnDate(m, rtl::EncodeDate(wordArg(m, 0), wordArg(m, 1), wordArg(m, 2))); }

void EncodeTime(void*, M& m)
{
    returnDate(m, rtl::EncodeTime(wordArg(m, 0), wordArg(m, 1), wordArg(m, 2), wordArg(m, 3)));
}

// Gives no result; the parts go into arguments 1 to 3, the positions that varArgs in
// general_library.cpp lists for this routine. Both places must change together.
void DecodeDate(void*, M& m)
{
    int year, month, day;
    rtl::DecodeDate(m.GetInputArgAsDateTime(0), year, month, day);
    m.SetInputArg(1, Variant::fromWord(uint16_t(year)));
    m.SetInputArg(2, Variant::fromWord(uint16_t(month)));
    m.SetInputArg(3, Variant::fromWord(uint16_t(day)));
}

void DecodeTime(void*, M& m)
{
    int hour, min, sec, msec;
    rtl::DecodeTime(m.GetInputArgAsDateTime(0), hour, min, sec, msec);
    m.SetInputArg(1, Variant::fromWord(uint16_t(hour)));
    m.SetInputArg(2, Variant::fromWord(uint16_t(min)));
    m.SetInputArg(3, Variant::fromWord(uint16_t(sec)));
    m.SetInputArg(4, Variant::fromWord(uint16_t(msec)));
}

void DayOfWeek(void*, M& m)
{
    m.ReturnOutputArg(Variant::fromWord(uint16_t(rtl::DayOfWeek(m.GetInputArgAsDateTime(0)))));
}

void Date(void*, M& m) { returnDate(m, rtl::Date()); }
void Time(void*, M& m) { returnDate(m, rtl::Time()); }
void Now(void*, M& m) { returnDate(m, rtl::Now()); }

void IncMonth(void*, M& m)
{
    // Read in its own statement because C++ leaves the order of evaluation of call arguments open;
    // this way argument 0 is converted before argument 1.
    const double dt = m.GetInputArgAsDateTime(0);
    returnDate(m, rtl::IncMonth(dt, m.GetInputArgAsInteger(1)));
}

void IsLeapYear(void*, M& m) { m.ReturnOutputArg(Variant(rtl::IsLeapYear(wordArg(m, 0)))); }

void DateToStr(void*, M& m) { returnText(m, rtl::DateToStr(m.GetInputArgAsDateTime(0))); }
void TimeToStr(void*, M& m) { returnText(m, rtl::TimeToStr(m.GetInputArgAsDateTime(0))); }
void DateTimeToStr(void*, M& m) { returnText(m, rtl::DateTimeToStr(m.GetInputArgAsDateTime(0))); }

void StrToDate(void*, M& m) { returnDate(m, rtl::StrToDate(m.GetInputArgAsString(0))); }
void StrToTime(void*, M& m) { returnDate(m, rtl::StrToTime(m.GetInputArgAsString(0))); }
void StrToDateTime(void*, M& m) { returnDate(m, rtl::StrToDateTime(m.GetInputArgAsString(0))); }

void FormatDateTime(void*, M& m)
{
    const QString picture = m.GetInputArgAsString(0);
    returnText(m, rtl::FormatDateTime(picture, m.GetInputArgAsDateTime(1)));
}

} // namespace general
