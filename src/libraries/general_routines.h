/*
 * Gives the library's routines one common signature, so that the table in general_library.cpp can
 * hold pointers to them all. Script values do not appear as C++ parameters: a routine fetches them
 * from the machine by index, returns a result through ReturnOutputArg and changes a var argument
 * through SetInputArg. A new routine needs a declaration here, a body in its group's source file
 * and a row in that table.
 */
#pragma once
// The routines of the library "General", one host routine per script
// routine (data: the library instance), registered in general_library.cpp.
// Internal to the library.
#include "engine/vm/instructions.h"

// A forward declaration is enough, as the machine is only passed by reference here; a source file
// that calls its methods includes engine/vm/machine.h.
class TatVirtualMachine;

namespace general {

using M = TatVirtualMachine;

// Strings and number texts (general_strings.cpp)
void UpperCase(void*, M&);
void LowerCase(void*, M&);
void CompareStr(void*, M&);
void CompareText(void*, M&);
void AnsiUpperCase(void*, M&);
void AnsiLowerCase(void*, M&);
void AnsiCompareStr(void*, M&);
void AnsiCompareText(void*, M&);
void Trim(void*, M&);
void TrimLeft(void*, M&);
void TrimRight(void*, M&);
void IsValidIdent(void*, M&);
void IntToStr(void*, M&);
void IntToHex(void*, M&);
void StrToInt(void*, M&);
void StrToIntDef(void*, M&);
void FloatToStr(void*, M&);
void Format(void*, M&);
void FormatFloat(void*, M&);
void StrToFloat(void*, M&);
void Copy(void*, M&);
void Delete(void*, M&);
void Insert(void*, M&);
void Pos(void*, M&);
void Length(void*, M&);
void VarToStr(void*, M&);

// Dates and times (general_dates.cpp)
void EncodeDate(void*, M&);
void EncodeTime(void*, M&);
void DecodeDate(void*, M&);
void DecodeTime(void*, M&);
void DayOfWeek(void*, M&);
// The rtl functions have the same names as these routines, so the bodies must write rtl::Date and
// the like; a bare Date would name the routine itself.
void Date(void*, M&);
void Time(void*, M&);
void Now(void*, M&);
void IncMonth(void*, M&);
void IsLeapYear(void*, M&);
void DateToStr(void*, M&);
void TimeToStr(void*, M&);
void DateTimeToStr(void*, M&);
void StrToDate(void*, M&);
void StrToTime(void*, M&);
void StrToDateTime(void*, M&);
void FormatDateTime(void*, M&);

// Arithmetic, values and arrays (general_values.cpp)
void VarIsNull(void*, M&);
void Round(void*, M&);
void Trunc(void*, M&);
void Dec(void*, M&);
void Inc(void*, M&);
void High(void*, M&);
void Low(void*, M&);
void VarArrayHighBound(void*, M&);
void VarArrayLowBound(void*, M&);
void VarArrayCreate(void*, M&);
void Random(void*, M&);
void Assigned(void*, M&);
void SetOf(void*, M&);
void Sin(void*, M&);
void Cos(void*, M&);
void Abs(void*, M&);
void ArcTan(void*, M&);
void Exp(void*, M&);
void Frac(void*, M&);
void Int(void*, M&);
void Ln(void*, M&);
void Odd(void*, M&);
void Sqr(void*, M&);
void Sqrt(void*, M&);

// The machine, the scripter, dialogs, automation, the process
// (general_system.cpp)
void Beep(void*, M&);
void ShowMessage(void*, M&);
void InputQuery(void*, M&);
void Raise(void*, M&);
void CreateOleObject(void*, M&);
void GetActiveOleObject(void*, M&);
void Machine(void*, M&);
// Hides any outer Scripter inside this namespace; the bodies reach the real one through
// m.Scripter().
void Scripter(void*, M&);
void Interpret(void*, M&);
void Chdir(void*, M&);
// This getter and the four after it are registered as properties, so they have no row in the
// routine table.
void GetLastExceptionMessage(void*, M&);
void GetLastExceptionHelpContext(void*, M&);
void GetLastExceptionClassName(void*, M&);
void GetLastExceptionLine(void*, M&);
void GetLastExceptionCol(void*, M&);
// Registered with ObjectFree on TObject, under the script names Create and Free.
void ObjectCreate(void*, M&);
void ObjectFree(void*, M&);

// Text files (general_files.cpp)
void AssignFile(void*, M&);
void Reset(void*, M&);
void Rewrite(void*, M&);
void Append(void*, M&);
void CloseFile(void*, M&);
void Write(void*, M&);
void WriteLn(void*, M&);
void ReadLn(void*, M&);
// Scripts call it EOF, but that is a macro of the C header cstdio and cannot serve as a function
// name here.
void Eof(void*, M&);
void FilePos(void*, M&);
void FileSize(void*, M&);

} // namespace general
