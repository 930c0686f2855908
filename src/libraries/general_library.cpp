// Registration of the library "General": its routines in their fixed
// order with argument counts, default-argument counts, result kinds and
// parameter hints; the var arguments; the last-exception properties; and
// TObject's Create and Free.
#include "libraries/general_library.h"
#include "libraries/general_routines.h"
#include "libraries/routine_table.h"
#include "libraries/textfile.h"

#include "engine/host/registry.h"
#include "engine/scripter.h"

#include <vector>

VORN_CLASS_IMPL(TatSystemLibrary, TatScripterLibrary)

namespace {

// In registration order.
const LibraryRoutine routines[] = {
    {"UpperCase", 1, tkString, 0, "S: string", &general::UpperCase},
    {"LowerCase", 1, tkString, 0, "S: string", &general::LowerCase},
    {"CompareStr", 2, tkInteger, 0, "S1:string;S2:string", &general::CompareStr},
    {"CompareText", 2, tkInteger, 0, "S1:string;S2:string", &general::CompareText},
    {"AnsiUpperCase", 1, tkString, 0, "S: string", &general::AnsiUpperCase},
    {"AnsiLowerCase", 1, tkString, 0, "S: string", &general::AnsiLowerCase},
    {"AnsiCompareStr", 2, tkInteger, 0, "S1:string;S2:string", &general::AnsiCompareStr},
    {"AnsiCompareText", 2, tkInteger, 0, "S1:string;S2:string", &general::AnsiCompareText},
    {"Trim", 1, tkString, 0, "S: string", &general::Trim},
    {"TrimLeft", 1, tkString, 0, "S: string", &general::TrimLeft},
    {"TrimRight", 1, tkString, 0, "S: string", &general::TrimRight},
    {"IsValidIdent", 1, tkInteger, 0, "Ident: string", &general::IsValidIdent},
    {"IntToStr", 1, tkString, 0, "Value: integer", &general::IntToStr},
    {"IntToHex", 2, tkString, 0, "Value: integer; Digits: integer", &general::IntToHex},
    {"StrToInt", 1, tkInteger, 0, "S: string", &general::StrToInt},
    {"StrToIntDef", 2, tkInteger, 0, "S: string; Default: integer", &general::StrToIntDef},
    {"FloatToStr", 1, tkString, 0, "Value: extended", &general::FloatToStr},
    {"Format", 2, tkString, 0, "Format: string; Args: VariantArray", &general::Format},
    {"FormatFloat", 2, tkString, 0, "Format: string; Value: extended", &general::FormatFloat},
    {"StrToFloat", 1, tkFloat, 0, "S: string", &general::StrToFloat},
    {"EncodeDate", 3, tkFloat, 0, "Year: Word; Month: Word; Day: Word", &general::EncodeDate},
    {"EncodeTime", 4, tkFloat, 0, "Hour: Word; Min: Word; Sec: Word; MSec: Word", &general::EncodeTime},
    {"DecodeDate", 4, tkInteger, 0, "DateTime: TDateTime; Year: Word; Month: Word; Day: Word", &general::DecodeDate},
    {"DecodeTime", 5, tkInteger, 0, "DateTime: TDateTime; Hour: Word; Min: Word; Sec: Word; MSec: Word", &general::DecodeTime},
    {"DayOfWeek", 1, tkInteger, 0, "Datetime: TDateTime", &general::DayOfWeek},
    {"Date", 0, tkFloat, 0, "", &general::Date},
    {"Time", 0, tkFloat, 0, "", &general::Time},
    {"Now", 0, tkFloat, 0, "", &general::Now},
    {"IncMonth", 2, tkFloat, 0, "DateTime: TDateTime; NumberOfMonths: integer", &general::IncMonth},
    {"IsLeapYear", 1, tkInteger, 0, "Year: Word", &general::IsLeapYear},
    {"DateToStr", 1, tkString, 0, "DateTime: TDateTime", &general::DateToStr},
    {"TimeToStr", 1, tkString, 0, "DateTime: TDateTime", &general::TimeToStr},
    {"DateTimeToStr", 1, tkString, 0, "DateTime: TDateTime", &general::DateTimeToStr},
    {"StrToDate", 1, tkFloat, 0, "S: string", &general::StrToDate},
    {"StrToTime", 1, tkFloat, 0, "S: string", &general::StrToTime},
    {"StrToDateTime", 1, tkFloat, 0, "S: string", &general::StrToDateTime},
    {"FormatDateTime", 2, tkString, 0, "Format: string; DateTime: TDateTime", &general::FormatDateTime},
    {"Beep", 0, tkNone, 0, "", &general::Beep},
    {"VarIsNull", 1, tkInteger, 0, "V: Variant", &general::VarIsNull},
    {"Round", 1, tkInt64, 0, "X: Real", &general::Round},
    {"Trunc", 1, tkInt64, 0, "X: Real", &general::Trunc},
    {"Copy", 3, tkString, 1, "S: string; Index: integer; Count: integer", &general::Copy},
    {"Delete", 3, tkString, 0, "S: string; Index: integer; Count: integer", &general::Delete},
    {"Insert", 3, tkString, 0, "SubStr: string; Dest: string; Index: integer", &general::Insert},
    {"Pos", 2, tkInteger, 0, "SubStr: string; Str: string", &general::Pos},
    {"Length", 1, tkInteger, 0, "S: string or array", &general::Length},
    {"ShowMessage", 1, tkString, 0, "Msg: string", &general::ShowMessage},
    {"InputQuery", 3, tkString, 0, "ACaption: string; APrompt: string; Value: string", &general::InputQuery},
    {"Raise", 1, tkNone, 0, "ExceptionMsg: string", &general::Raise},
    {"CreateOleObject", 1, tkVariant, 0, "ClassName: string", &general::CreateOleObject},
    {"GetActiveOleObject", 1, tkVariant, 0, "ClassName: string", &general::GetActiveOleObject},
    {"VarToStr", 1, tkString, 0, "V: Variant", &general::VarToStr},
    {"Dec", 1, tkInteger, 0, "X: Ordinal", &general::Dec},
    {"Inc", 1, tkInteger, 0, "X: Ordinal", &general::Inc},
    {"High", 1, tkInteger, 0, "X: VariantArray or Array", &general::High},
    {"Low", 1, tkInteger, 0, "X: VariantArray or Array", &general::Low},
    {"VarArrayHighBound", 2, tkInteger, 0, "A: variant; Dim: integer", &general::VarArrayHighBound},
    {"VarArrayLowBound", 2, tkInteger, 0, "A: variant; Dim: integer", &general::VarArrayLowBound},
    {"VarArrayCreate", 2, tkVariant, 0, "Bounds: VariantArray; AVarType: integer", &general::VarArrayCreate},
    {"Random", 1, tkFloat, 1, "ARange: integer", &general::Random},
    {"Machine", 0, tkClass, 0, "", &general::Machine},
    {"Scripter", 0, tkClass, 0, "", &general::Scripter},
    {"Assigned", 1, tkInteger, 0, "P: Variant", &general::Assigned},
    {"Interpret", 1, tkNone, 0, "ScriptCode: string", &general::Interpret},
    {"SetOf", 1, tkSet, 0, "Values: VariantArray", &general::SetOf},
    {"Sin", 1, tkFloat, 0, "X: extended", &general::Sin},
    {"Cos", 1, tkFloat, 0, "X: extended", &general::Cos},
    {"Abs", 1, tkFloat, 0, "X: Real", &general::Abs},
    {"ArcTan", 1, tkFloat, 0, "X: extended", &general::ArcTan},
    {"Chdir", 1, tkNone, 0, "S: string", &general::Chdir},
    {"Chr", 1, tkString, 0, "X: Byte", &general::Chr},
    {"Exp", 1, tkFloat, 0, "X: extended", &general::Exp},
    {"Frac", 1, tkFloat, 0, "X: extended", &general::Frac},
    {"Int", 1, tkInteger, 0, "X: extended", &general::Int},
    {"Ln", 1, tkFloat, 0, "X: extended", &general::Ln},
    {"Odd", 1, tkEnumeration, 0, "X: integer", &general::Odd},
    {"Ord", 1, tkInteger, 0, "X: Ordinal", &general::Ord},
    {"Sqr", 1, tkFloat, 0, "X: Real", &general::Sqr},
    {"Sqrt", 1, tkFloat, 0, "X: extended", &general::Sqrt},
    {"AssignFile", 2, tkClass, 0, "F: File; FileName: string", &general::AssignFile},
    {"Reset", 1, tkNone, 0, "F: File", &general::Reset},
    {"Rewrite", 1, tkNone, 0, "F: File", &general::Rewrite},
    {"Append", 1, tkNone, 0, "F: File", &general::Append},
    {"CloseFile", 1, tkNone, 0, "F: File", &general::CloseFile},
    {"Write", 2, tkNone, 0, "F: File; Value", &general::Write},
    {"WriteLn", 2, tkNone, 0, "F: File; Value", &general::WriteLn},
    {"ReadLn", 1, tkVariant, 0, "F: File", &general::ReadLn},
    {"EOF", 1, tkVariant, 0, "F: File", &general::Eof},
    {"FilePos", 1, tkInteger, 0, "F: File", &general::FilePos},
    {"FileSize", 1, tkInteger, 0, "F: File", &general::FileSize},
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
    DefineLibraryRoutines(cls, routines, this);
    cls->MethodByName(u"AssignFile")->SetResultClass(TFileClass::StaticClass());
    for (const VarArgsEntry& v : varArgs)
        cls->MethodByName(v.name)->SetVarArgs(v.positions);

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
