// Registration of the library "General": its routines in their fixed
// order with argument counts, default-argument counts, result kinds and
// parameter hints; the var arguments; the last-exception properties; and
// TObject's Create and Free.
#include "libraries/general_library.h"
#include "libraries/general_routines.h"
#include "libraries/textfile.h"

#include "engine/registry.h"
#include "engine/scripter.h"

#include <vector>

VORN_CLASS_IMPL(TatSystemLibrary, TatScripterLibrary)

namespace {

struct RoutineEntry {
    const char16_t* name;
    int argCount;
    int defArgCount;   // trailing arguments a call may leave out
    TatTypeKind resultKind;
    TMachineProc::CodeFn routine;
    const char16_t* hint;
};

// In registration order.
const RoutineEntry routines[] = {
    {u"UpperCase", 1, 0, tkString, &general::UpperCase, u"S: string"},
    {u"LowerCase", 1, 0, tkString, &general::LowerCase, u"S: string"},
    {u"CompareStr", 2, 0, tkInteger, &general::CompareStr, u"S1:string;S2:string"},
    {u"CompareText", 2, 0, tkInteger, &general::CompareText, u"S1:string;S2:string"},
    {u"AnsiUpperCase", 1, 0, tkString, &general::AnsiUpperCase, u"S: string"},
    {u"AnsiLowerCase", 1, 0, tkString, &general::AnsiLowerCase, u"S: string"},
    {u"AnsiCompareStr", 2, 0, tkInteger, &general::AnsiCompareStr, u"S1:string;S2:string"},
    {u"AnsiCompareText", 2, 0, tkInteger, &general::AnsiCompareText, u"S1:string;S2:string"},
    {u"Trim", 1, 0, tkString, &general::Trim, u"S: string"},
    {u"TrimLeft", 1, 0, tkString, &general::TrimLeft, u"S: string"},
    {u"TrimRight", 1, 0, tkString, &general::TrimRight, u"S: string"},
    {u"IsValidIdent", 1, 0, tkInteger, &general::IsValidIdent, u"Ident: string"},
    {u"IntToStr", 1, 0, tkString, &general::IntToStr, u"Value: integer"},
    {u"IntToHex", 2, 0, tkString, &general::IntToHex, u"Value: integer; Digits: integer"},
    {u"StrToInt", 1, 0, tkInteger, &general::StrToInt, u"S: string"},
    {u"StrToIntDef", 2, 0, tkInteger, &general::StrToIntDef, u"S: string; Default: integer"},
    {u"FloatToStr", 1, 0, tkString, &general::FloatToStr, u"Value: extended"},
    {u"Format", 2, 0, tkString, &general::Format, u"Format: string; Args: VariantArray"},
    {u"FormatFloat", 2, 0, tkString, &general::FormatFloat, u"Format: string; Value: extended"},
    {u"StrToFloat", 1, 0, tkFloat, &general::StrToFloat, u"S: string"},
    {u"EncodeDate", 3, 0, tkFloat, &general::EncodeDate, u"Year: Word; Month: Word; Day: Word"},
    {u"EncodeTime", 4, 0, tkFloat, &general::EncodeTime, u"Hour: Word; Min: Word; Sec: Word; MSec: Word"},
    {u"DecodeDate", 4, 0, tkInteger, &general::DecodeDate, u"DateTime: TDateTime; Year: Word; Month: Word; Day: Word"},
    {u"DecodeTime", 5, 0, tkInteger, &general::DecodeTime, u"DateTime: TDateTime; Hour: Word; Min: Word; Sec: Word; MSec: Word"},
    {u"DayOfWeek", 1, 0, tkInteger, &general::DayOfWeek, u"Datetime: TDateTime"},
    {u"Date", 0, 0, tkFloat, &general::Date, u""},
    {u"Time", 0, 0, tkFloat, &general::Time, u""},
    {u"Now", 0, 0, tkFloat, &general::Now, u""},
    {u"IncMonth", 2, 0, tkFloat, &general::IncMonth, u"DateTime: TDateTime; NumberOfMonths: integer"},
    {u"IsLeapYear", 1, 0, tkInteger, &general::IsLeapYear, u"Year: Word"},
    {u"DateToStr", 1, 0, tkString, &general::DateToStr, u"DateTime: TDateTime"},
    {u"TimeToStr", 1, 0, tkString, &general::TimeToStr, u"DateTime: TDateTime"},
    {u"DateTimeToStr", 1, 0, tkString, &general::DateTimeToStr, u"DateTime: TDateTime"},
    {u"StrToDate", 1, 0, tkFloat, &general::StrToDate, u"S: string"},
    {u"StrToTime", 1, 0, tkFloat, &general::StrToTime, u"S: string"},
    {u"StrToDateTime", 1, 0, tkFloat, &general::StrToDateTime, u"S: string"},
    {u"FormatDateTime", 2, 0, tkString, &general::FormatDateTime, u"Format: string; DateTime: TDateTime"},
    {u"Beep", 0, 0, tkNone, &general::Beep, u""},
    {u"VarIsNull", 1, 0, tkInteger, &general::VarIsNull, u"V: Variant"},
    {u"Round", 1, 0, tkInt64, &general::Round, u"X: Real"},
    {u"Trunc", 1, 0, tkInt64, &general::Trunc, u"X: Real"},
    {u"Copy", 3, 1, tkString, &general::Copy, u"S: string; Index: integer; Count: integer"},
    {u"Delete", 3, 0, tkString, &general::Delete, u"S: string; Index: integer; Count: integer"},
    {u"Insert", 3, 0, tkString, &general::Insert, u"SubStr: string; Dest: string; Index: integer"},
    {u"Pos", 2, 0, tkInteger, &general::Pos, u"SubStr: string; Str: string"},
    {u"Length", 1, 0, tkInteger, &general::Length, u"S: string or array"},
    {u"ShowMessage", 1, 0, tkString, &general::ShowMessage, u"Msg: string"},
    {u"InputQuery", 3, 0, tkString, &general::InputQuery, u"ACaption: string; APrompt: string; Value: string"},
    {u"Raise", 1, 0, tkNone, &general::Raise, u"ExceptionMsg: string"},
    {u"CreateOleObject", 1, 0, tkVariant, &general::CreateOleObject, u"ClassName: string"},
    {u"GetActiveOleObject", 1, 0, tkVariant, &general::GetActiveOleObject, u"ClassName: string"},
    {u"VarToStr", 1, 0, tkString, &general::VarToStr, u"V: Variant"},
    {u"Dec", 1, 0, tkInteger, &general::Dec, u"X: Ordinal"},
    {u"Inc", 1, 0, tkInteger, &general::Inc, u"X: Ordinal"},
    {u"High", 1, 0, tkInteger, &general::High, u"X: VariantArray or Array"},
    {u"Low", 1, 0, tkInteger, &general::Low, u"X: VariantArray or Array"},
    {u"VarArrayHighBound", 2, 0, tkInteger, &general::VarArrayHighBound, u"A: variant; Dim: integer"},
    {u"VarArrayLowBound", 2, 0, tkInteger, &general::VarArrayLowBound, u"A: variant; Dim: integer"},
    {u"VarArrayCreate", 2, 0, tkVariant, &general::VarArrayCreate, u"Bounds: VariantArray; AVarType: integer"},
    {u"Random", 1, 1, tkFloat, &general::Random, u"ARange: integer"},
    {u"Machine", 0, 0, tkClass, &general::Machine, u""},
    {u"Scripter", 0, 0, tkClass, &general::Scripter, u""},
    {u"Assigned", 1, 0, tkInteger, &general::Assigned, u"P: Variant"},
    {u"Interpret", 1, 0, tkNone, &general::Interpret, u"ScriptCode: string"},
    {u"SetOf", 1, 0, tkSet, &general::SetOf, u"Values: VariantArray"},
    {u"Sin", 1, 0, tkFloat, &general::Sin, u"X: extended"},
    {u"Cos", 1, 0, tkFloat, &general::Cos, u"X: extended"},
    {u"Abs", 1, 0, tkFloat, &general::Abs, u"X: Real"},
    {u"ArcTan", 1, 0, tkFloat, &general::ArcTan, u"X: extended"},
    {u"Chdir", 1, 0, tkNone, &general::Chdir, u"S: string"},
    {u"Chr", 1, 0, tkString, &general::Chr, u"X: Byte"},
    {u"Exp", 1, 0, tkFloat, &general::Exp, u"X: extended"},
    {u"Frac", 1, 0, tkFloat, &general::Frac, u"X: extended"},
    {u"Int", 1, 0, tkInteger, &general::Int, u"X: extended"},
    {u"Ln", 1, 0, tkFloat, &general::Ln, u"X: extended"},
    {u"Odd", 1, 0, tkEnumeration, &general::Odd, u"X: integer"},
    {u"Ord", 1, 0, tkInteger, &general::Ord, u"X: Ordinal"},
    {u"Sqr", 1, 0, tkFloat, &general::Sqr, u"X: Real"},
    {u"Sqrt", 1, 0, tkFloat, &general::Sqrt, u"X: extended"},
    {u"AssignFile", 2, 0, tkClass, &general::AssignFile, u"F: File; FileName: string"},
    {u"Reset", 1, 0, tkNone, &general::Reset, u"F: File"},
    {u"Rewrite", 1, 0, tkNone, &general::Rewrite, u"F: File"},
    {u"Append", 1, 0, tkNone, &general::Append, u"F: File"},
    {u"CloseFile", 1, 0, tkNone, &general::CloseFile, u"F: File"},
    {u"Write", 2, 0, tkNone, &general::Write, u"F: File; Value"},
    {u"WriteLn", 2, 0, tkNone, &general::WriteLn, u"F: File; Value"},
    {u"ReadLn", 1, 0, tkVariant, &general::ReadLn, u"F: File"},
    {u"EOF", 1, 0, tkVariant, &general::Eof, u"F: File"},
    {u"FilePos", 1, 0, tkInteger, &general::FilePos, u"F: File"},
    {u"FileSize", 1, 0, tkInteger, &general::FileSize, u"F: File"},
};

struct VarArgsEntry {
    const char16_t* name;
    std::vector<int> positions;
};

const VarArgsEntry varArgs[] = {
    {u"DecodeDate", {1, 2, 3}},
    {u"DecodeTime", {1, 2, 3, 4}},
    {u"Delete", {0}},
    {u"Insert", {1}},
    {u"InputQuery", {2}},
    {u"Dec", {0}},
    {u"Inc", {0}},
    {u"AssignFile", {0}},
};

} // namespace

void TatSystemLibrary::Init()
{
    TatClass* cls = Scripter()->DefineClass(TatSystemLibrary::StaticClass());
    for (const RoutineEntry& r : routines) {
        const QString name = QString::fromUtf16(r.name);
        const TClass resultClass = name == u"AssignFile" ? TFileClass::StaticClass() : nullptr;
        TatMethod* method = cls->DefineMethod(name, r.argCount, r.resultKind, resultClass,
                                              TMachineProc{r.routine, this}, false, r.defArgCount,
                                              QString::fromUtf16(r.hint));
        for (const VarArgsEntry& v : varArgs)
            if (name == v.name)
                method->SetVarArgs(v.positions);
    }

    const TMachineProc none{};
    cls->DefineProp(QStringLiteral("LastExceptionMessage"), tkString,
                    TMachineProc{&general::GetLastExceptionMessage, this}, none);
    cls->DefineProp(QStringLiteral("LastExceptionHelpContext"), tkInteger,
                    TMachineProc{&general::GetLastExceptionHelpContext, this}, none);
    cls->DefineProp(QStringLiteral("LastExceptionClassName"), tkString,
                    TMachineProc{&general::GetLastExceptionClassName, this}, none);
    cls->DefineProp(QStringLiteral("LastExceptionLine"), tkInteger,
                    TMachineProc{&general::GetLastExceptionLine, this}, none);
    cls->DefineProp(QStringLiteral("LastExceptionCol"), tkInteger,
                    TMachineProc{&general::GetLastExceptionCol, this}, none);

    TatClass* object = Scripter()->DefineClass(TObject::StaticClass());
    object->DefineMethod(QStringLiteral("Create"), 0, tkClass, nullptr, TMachineProc{&general::ObjectCreate, this},
                         true, 0);
    object->DefineMethod(QStringLiteral("Free"), 0, tkNone, nullptr, TMachineProc{&general::ObjectFree, this},
                         false, 0);
}
