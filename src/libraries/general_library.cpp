// Registration of the library "General": its routines in their fixed
// order with argument counts, default-argument counts, result kinds and
// parameter hints; the var arguments; the last-exception properties; and
// TObject's Create and Free.
#include "libraries/general_library.h"
#include "libraries/general_routines.h"
#include "libraries/routine_table.h"
#include "libraries/textfile.h"

#include "engine/host/registry.h"
#include "engine/vm/machine.h"
#include "engine/scripter.h"

#include <vector>

// Registers the library with a scripter, driven by two tables. Init defines the library's script
// class, adds the rows of routines to it, and then finds some of those methods again by name to
// attach a result class or var positions, so the rows must be in place first. The last-exception
// properties go on the same class, while Create and Free go on TObject. The procs registered in
// Init carry this library instance as their data pointer, but the running machine reaches a
// routine as its own parameter.
VORN_CLASS_IMPL(TatSystemLibrary, TatScripterLibrary)

namespace {

// In registration order.
const LibraryRoutine routines[] = {
    {u"UpperCase", 1, tkString, 0, u"S: string", &general::UpperCase},
    {u"LowerCase", 1, tkString, 0, u"S: string", &general::LowerCase},
    {u"CompareStr", 2, tkInteger, 0, u"S1:string;S2:string", &general::CompareStr},
    {u"CompareText", 2, tkInteger, 0, u"S1:string;S2:string", &general::CompareText},
    {u"AnsiUpperCase", 1, tkString, 0, u"S: string", &general::AnsiUpperCase},
    {u"AnsiLowerCase", 1, tkString, 0, u"S: string", &general::AnsiLowerCase},
    {u"AnsiCompareStr", 2, tkInteger, 0, u"S1:string;S2:string", &general::AnsiCompareStr},
    {u"AnsiCompareText", 2, tkInteger, 0, u"S1:string;S2:string", &general::AnsiCompareText},
    {u"Trim", 1, tkString, 0, u"S: string", &general::Trim},
    {u"TrimLeft", 1, tkString, 0, u"S: string", &general::TrimLeft},
    {u"TrimRight", 1, tkString, 0, u"S: string", &general::TrimRight},
    {u"IsValidIdent", 1, tkInteger, 0, u"Ident: string", &general::IsValidIdent},
    {u"IntToStr", 1, tkString, 0, u"Value: integer", &general::IntToStr},
    {u"IntToHex", 2, tkString, 0, u"Value: integer; Digits: integer", &general::IntToHex},
    {u"StrToInt", 1, tkInteger, 0, u"S: string", &general::StrToInt},
    {u"StrToIntDef", 2, tkInteger, 0, u"S: string; Default: integer", &general::StrToIntDef},
    {u"FloatToStr", 1, tkString, 0, u"Value: extended", &general::FloatToStr},
    {u"Format", 2, tkString, 0, u"Format: string; Args: VariantArray", &general::Format},
    {u"FormatFloat", 2, tkString, 0, u"Format: string; Value: extended", &general::FormatFloat},
    {u"StrToFloat", 1, tkFloat, 0, u"S: string", &general::StrToFloat},
    {u"EncodeDate", 3, tkFloat, 0, u"Year: Word; Month: Word; Day: Word", &general::EncodeDate},
    {u"EncodeTime", 4, tkFloat, 0, u"Hour: Word; Min: Word; Sec: Word; MSec: Word", &general::EncodeTime},
    {u"DecodeDate", 4, tkInteger, 0, u"DateTime: TDateTime; Year: Word; Month: Word; Day: Word", &general::DecodeDate},
    {u"DecodeTime", 5, tkInteger, 0, u"DateTime: TDateTime; Hour: Word; Min: Word; Sec: Word; MSec: Word", &general::DecodeTime},
    {u"DayOfWeek", 1, tkInteger, 0, u"Datetime: TDateTime", &general::DayOfWeek},
    {u"Date", 0, tkFloat, 0, u"", &general::Date},
    {u"Time", 0, tkFloat, 0, u"", &general::Time},
    {u"Now", 0, tkFloat, 0, u"", &general::Now},
    {u"IncMonth", 2, tkFloat, 0, u"DateTime: TDateTime; NumberOfMonths: integer", &general::IncMonth},
    {u"IsLeapYear", 1, tkInteger, 0, u"Year: Word", &general::IsLeapYear},
    {u"DateToStr", 1, tkString, 0, u"DateTime: TDateTime", &general::DateToStr},
    {u"TimeToStr", 1, tkString, 0, u"DateTime: TDateTime", &general::TimeToStr},
    {u"DateTimeToStr", 1, tkString, 0, u"DateTime: TDateTime", &general::DateTimeToStr},
    {u"StrToDate", 1, tkFloat, 0, u"S: string", &general::StrToDate},
    {u"StrToTime", 1, tkFloat, 0, u"S: string", &general::StrToTime},
    {u"StrToDateTime", 1, tkFloat, 0, u"S: string", &general::StrToDateTime},
    {u"FormatDateTime", 2, tkString, 0, u"Format: string; DateTime: TDateTime", &general::FormatDateTime},
    {u"Beep", 0, tkNone, 0, u"", &general::Beep},
    {u"VarIsNull", 1, tkInteger, 0, u"V: Variant", &general::VarIsNull},
    {u"Round", 1, tkInt64, 0, u"X: Real", &general::Round},
    {u"Trunc", 1, tkInt64, 0, u"X: Real", &general::Trunc},
    {u"Copy", 3, tkString, 1, u"S: string; Index: integer; Count: integer", &general::Copy},
    {u"Delete", 3, tkString, 0, u"S: string; Index: integer; Count: integer", &general::Delete},
    {u"Insert", 3, tkString, 0, u"SubStr: string; Dest: string; Index: integer", &general::Insert},
    {u"Pos", 2, tkInteger, 0, u"SubStr: string; Str: string", &general::Pos},
    {u"Length", 1, tkInteger, 0, u"S: string or array", &general::Length},
    {u"ShowMessage", 1, tkString, 0, u"Msg: string", &general::ShowMessage},
    {u"InputQuery", 3, tkString, 0, u"ACaption: string; APrompt: string; Value: string", &general::InputQuery},
    {u"Raise", 1, tkNone, 0, u"ExceptionMsg: string", &general::Raise},
    {u"CreateOleObject", 1, tkVariant, 0, u"ClassName: string", &general::CreateOleObject},
    {u"GetActiveOleObject", 1, tkVariant, 0, u"ClassName: string", &general::GetActiveOleObject},
    {u"VarToStr", 1, tkString, 0, u"V: Variant", &general::VarToStr},
    {u"Dec", 1, tkInteger, 0, u"X: Ordinal", &general::Dec},
    {u"Inc", 1, tkInteger, 0, u"X: Ordinal", &general::Inc},
    {u"High", 1, tkInteger, 0, u"X: VariantArray or Array", &general::High},
    {u"Low", 1, tkInteger, 0, u"X: VariantArray or Array", &general::Low},
    {u"VarArrayHighBound", 2, tkInteger, 0, u"A: variant; Dim: integer", &general::VarArrayHighBound},
    {u"VarArrayLowBound", 2, tkInteger, 0, u"A: variant; Dim: integer", &general::VarArrayLowBound},
    {u"VarArrayCreate", 2, tkVariant, 0, u"Bounds: VariantArray; AVarType: integer", &general::VarArrayCreate},
    {u"Random", 1, tkFloat, 1, u"ARange: integer", &general::Random},
    {u"Machine", 0, tkClass, 0, u"", &general::Machine},
    {u"Scripter", 0, tkClass, 0, u"", &general::Scripter},
    {u"Assigned", 1, tkInteger, 0, u"P: Variant", &general::Assigned},
    {u"Interpret", 1, tkNone, 0, u"ScriptCode: string", &general::Interpret},
    {u"SetOf", 1, tkSet, 0, u"Values: VariantArray", &general::SetOf},
    {u"Sin", 1, tkFloat, 0, u"X: extended", &general::Sin},
    {u"Cos", 1, tkFloat, 0, u"X: extended", &general::Cos},
    {u"Abs", 1, tkFloat, 0, u"X: Real", &general::Abs},
    {u"ArcTan", 1, tkFloat, 0, u"X: extended", &general::ArcTan},
    {u"Chdir", 1, tkNone, 0, u"S: string", &general::Chdir},
    {u"Chr", 1, tkString, 0, u"X: Byte", &ChrRoutine},
    {u"Exp", 1, tkFloat, 0, u"X: extended", &general::Exp},
    {u"Frac", 1, tkFloat, 0, u"X: extended", &general::Frac},
    {u"Int", 1, tkInteger, 0, u"X: extended", &general::Int},
    {u"Ln", 1, tkFloat, 0, u"X: extended", &general::Ln},
    {u"Odd", 1, tkEnumeration, 0, u"X: integer", &general::Odd},
    {u"Ord", 1, tkInteger, 0, u"X: Ordinal", &OrdRoutine},
    {u"Sqr", 1, tkFloat, 0, u"X: Real", &general::Sqr},
    {u"Sqrt", 1, tkFloat, 0, u"X: extended", &general::Sqrt},
    {u"AssignFile", 2, tkClass, 0, u"F: File; FileName: string", &general::AssignFile},
    {u"Reset", 1, tkNone, 0, u"F: File", &general::Reset},
    {u"Rewrite", 1, tkNone, 0, u"F: File", &general::Rewrite},
    {u"Append", 1, tkNone, 0, u"F: File", &general::Append},
    {u"CloseFile", 1, tkNone, 0, u"F: File", &general::CloseFile},
    {u"Write", 2, tkNone, 0, u"F: File; Value", &general::Write},
    {u"WriteLn", 2, tkNone, 0, u"F: File; Value", &general::WriteLn},
    {u"ReadLn", 1, tkVariant, 0, u"F: File", &general::ReadLn},
    {u"EOF", 1, tkVariant, 0, u"F: File", &general::Eof},
    {u"FilePos", 1, tkInteger, 0, u"F: File", &general::FilePos},
    {u"FileSize", 1, tkInteger, 0, u"F: File", &general::FileSize},
};

// Links a routine to the arguments it changes for the caller. The LibraryRoutine rows have no
// column for this, so it is kept apart and applied after they are registered.
struct VarArgsEntry {
    // Must be the name of a row in routines, since Init uses the method that the lookup gives back
    // at once.
    const char16_t* name;
    // Counted from 0, like the index a routine passes to SetInputArg. DecodeTime has 5 arguments
    // and changes the last four, hence 1 to 4.
    std::vector<int> positions;
};

// A routine that writes to an argument with SetInputArg needs an entry here with the same index.
// Delete edits its first argument, S, so it lists 0; Insert takes the text to insert first and
// edits Dest, so it lists 1. InputQuery does both: it returns whether the dialog was confirmed and
// writes the text to argument 2. If parameters are reordered, the row, this entry and the indexes
// in the routine's body must all follow.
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

// The steps depend on each other: the class must exist before its routines are added, and the
// routines before MethodByName can find them. The properties and the TObject methods need only
// their own class and could move.
void TatSystemLibrary::Init()
{
    // This is the library's own Scripter() member, not the script routine general::Scripter, which
    // lies in another namespace.
    TatClass* cls = Scripter()->DefineClass(TatSystemLibrary::StaticClass());
    // In a row, the number after the name is the full argument count and the one after the result
    // kind says how many of these may be left out. Copy has 3 and 1, so a script may call it with
    // two arguments, and general::Copy tests InputArgCount() for that case. A changed default
    // count therefore needs a matching change in the routine's body.
    DefineLibraryRoutines(cls, routines, this);
    // The row can state only the kind tkClass; which class it is has to be added to the finished
    // method.
    cls->MethodByName(u"AssignFile")->SetResultClass(TFileClass::StaticClass());
    // Only the routines named in varArgs are touched here; the others stay as their rows defined
    // them.
    for (const VarArgsEntry& v : varArgs)
        cls->MethodByName(v.name)->SetVarArgs(v.positions);

    // An empty proc, passed in the setter's place below, so these properties have a getter and
    // nothing to write with.
    const TMachineProc none{};
    // The getters take their values from the machine that runs the script and not from the library
    // instance, so nothing has to be stored or reset here.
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

    // Create and Free act on the target of the call, which they get from CurrentClass and
    // CurrentObject, so they belong to TObject and not to the library's class.
    TatClass* object = Scripter()->DefineClass(TObject::StaticClass());
    // The true marks a method called on a class, as no object exists yet; Free below passes false.
    // No result class is named, because the new object is of whatever class the call was made on.
    object->DefineMethod(QStringLiteral("Create"), 0, tkClass, nullptr, TMachineProc{&general::ObjectCreate, this},
                         true, 0);
    // ObjectFree does nothing without an object or when its freeing is already under way, and
    // raises an error for an object the script may not free. Objects from Create and AssignFile
    // pass that test because both hand them to ScriptObjects::Adopt.
    object->DefineMethod(QStringLiteral("Free"), 0, tkNone, nullptr, TMachineProc{&general::ObjectFree, this},
                         false, 0);
}
