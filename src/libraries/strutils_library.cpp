/*
 * Makes the string functions of strutils callable from scripts. An adapter reads its arguments
 * from the virtual machine, converts them, calls the plain function and returns the result as an
 * output value. Routines of the same shape share a template, and those with an optional argument,
 * a size check or a late-bound call have adapters of their own. The table ties script names,
 * argument counts and hints to the adapters. Init registers it on the library's class first and
 * then adds what a table entry can't express: a result class name, a property and constants.
 */
#include "libraries/strutils_library.h"
#include "libraries/routine_table.h"
#include "libraries/strutils_routines.h"

#include "engine/vm/machine.h"
#include "engine/host/registry.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/allocation.h"

#include <iterator>

VORN_CLASS_IMPL(TatStrUtilsLibrary, TatScripterLibrary)

namespace {

// Texts take the variant-to-text conversion (Null gives ""), integers the
// engine's lenient conversion, Booleans the platform's.
QString textArg(TatVirtualMachine& m, int i) { return m.GetInputArgAsString(i); }
int32_t intArg(TatVirtualMachine& m, int i) { return m.GetInputArgAsInteger(i); }
bool boolArg(TatVirtualMachine& m, int i) { return m.GetInputArg(i).toBool(); }

void returnText(TatVirtualMachine& m, const QString& v) { m.ReturnOutputArg(Variant(v)); }
// The byte routines' results are 8-bit text values.
void returnAnsiText(TatVirtualMachine& m, const QString& v) { m.ReturnOutputArg(Variant::fromString(v, varString)); }
void returnInt(TatVirtualMachine& m, int32_t v) { m.ReturnOutputArg(Variant(v)); }
void returnBool(TatVirtualMachine& m, bool v) { m.ReturnOutputArg(Variant(v)); }

// F is a template argument, so each instance is a plain function whose address fits the code field
// of a table entry. The arguments are passed on in script order, which is why StartsText gets the
// sub text first.
template<bool (*F)(const QString&, const QString&)>
void textTest(void*, TatVirtualMachine& m)
{
    // Reading the first argument in its own statement fixes the order of the conversions, which
    // C++ leaves open between the arguments of one call. The adapters below do the same.
    const QString a = textArg(m, 0);
    returnBool(m, F(a, textArg(m, 1)));
}

template<QString (*F)(const QString&, const QString&, const QString&)>
void textReplace(void*, TatVirtualMachine& m)
{
    const QString text = textArg(m, 0);
    const QString from = textArg(m, 1);
    returnText(m, F(text, from, textArg(m, 2)));
}

// Ansi only picks the type of the returned value. F yields a QString either way, and the table
// sets the flag for the byte versions.
template<QString (*F)(const QString&, int32_t), bool Ansi = false>
void textCount(void*, TatVirtualMachine& m)
{
    const QString text = textArg(m, 0);
    const QString r = F(text, intArg(m, 1));
    Ansi ? returnAnsiText(m, r) : returnText(m, r);
}

// The size of the result is checked before it is made.
void dupeString(void*, TatVirtualMachine& m)
{
    const QString text = textArg(m, 0);
    const int32_t count = intArg(m, 1);
    // The product is formed in 64 bits: 100,000 characters repeated 100,000 times are checked as
    // 10,000,000,000, not as a wrapped 32-bit number. A count of zero or less needs no check,
    // since the result is then empty.
    if (count > 0)
        CheckAllocation(m, int64_t(text.size()) * count);
    returnText(m, strutils::DupeString(text, count));
}

template<QString (*F)(const QString&, int32_t, int32_t), bool Ansi = false>
void textStartCount(void*, TatVirtualMachine& m)
{
    const QString text = textArg(m, 0);
    const int32_t start = intArg(m, 1);
    const QString r = F(text, start, intArg(m, 2));
    Ansi ? returnAnsiText(m, r) : returnText(m, r);
}

void reverseString(void*, TatVirtualMachine& m) { returnText(m, strutils::ReverseString(textArg(m, 0))); }

void stuffString(void*, TatVirtualMachine& m)
{
    const QString text = textArg(m, 0);
    // The Cardinal parameters arrive as signed integers. The cast keeps the bits, so -1 becomes
    // 4294967295, and StuffString goes on in unsigned arithmetic.
    const uint32_t start = uint32_t(intArg(m, 1));
    const uint32_t length = uint32_t(intArg(m, 2));
    returnText(m, strutils::StuffString(text, start, length, textArg(m, 3)));
}

void ifThen(void*, TatVirtualMachine& m)
{
    // On false the empty result has already been returned, so the adapter must leave without
    // returning another. The same holds for the other adapters that make this check.
    if (!ArgCountFits(m, 3))
        return;
    const bool value = boolArg(m, 0);
    // Both texts are converted before one is chosen, so the text that isn't chosen is still read
    // as an argument. With two arguments the false case gives an empty text.
    const QString whenTrue = textArg(m, 1);
    const QString whenFalse = m.InputArgCount() == 3 ? textArg(m, 2) : QString();
    returnText(m, value ? whenTrue : whenFalse);
}

// The late-bound call Add(addStr) on the value of strArray: only an
// automation object takes late-bound calls.
void addToStringArray(void*, TatVirtualMachine& m)
{
    const Variant target = m.GetInputArg(0);
    std::vector<Variant> args{Variant(textArg(m, 1))};
    IDispatchCaller* caller = DispatchCaller();
    // The value must be a dispatch variant, hold an interface that isn't null, and find a caller
    // installed. A failure of any of the three raises the same error.
    if (target.vt() != varDispatch || !target.interfaceRef() || !caller)
        throw EVariantInvalidOpError(QStringLiteral("Invalid variant operation"));
    // Whatever Add returns on the object becomes the result of the script call.
    m.ReturnOutputArg(caller->Invoke(target.interfaceRef(), QStringLiteral("Add"),
                                     IDispatchCaller::DispatchMethodOrGet, args));
}

// The buffer, search text and options come from arguments 0, 4 and 5; the
// options only when six arguments are given.
void searchBuf(void*, TatVirtualMachine& m)
{
    if (!ArgCountFits(m, 6))
        return;
    const QString buf = textArg(m, 0);
    const int32_t bufLen = intArg(m, 1);
    const int32_t selStart = intArg(m, 2);
    const int32_t selLength = intArg(m, 3);
    const QString searchString = textArg(m, 4);
    // The options are a set of bits, of which the low eight are kept: 257 counts as 1. With five
    // arguments the set holds soDown alone.
    const uint8_t options = m.InputArgCount() == 6 ? uint8_t(uint32_t(intArg(m, 5))) : uint8_t(strutils::soDown);
    returnText(m, strutils::SearchBuf(buf, bufLen, selStart, selLength, searchString, options));
}

void posEx(void*, TatVirtualMachine& m)
{
    if (!ArgCountFits(m, 3))
        return;
    const QString subStr = textArg(m, 0);
    const QString s = textArg(m, 1);
    // Positions are one-based for scripts, so a call without an offset searches from the first
    // character.
    returnInt(m, strutils::PosEx(subStr, s, m.InputArgCount() == 3 ? intArg(m, 2) : 1));
}

// The Soundex length: the last argument when all are given, else 4.
int32_t soundexLength(TatVirtualMachine& m, int argCount)
{
    // argCount is the routine's full count, so the length is its last argument: index 1 for
    // Soundex and SoundexInt, index 2 for SoundexSimilar and SoundexCompare.
    return m.InputArgCount() == argCount ? intArg(m, argCount - 1) : 4;
}

void soundex(void*, TatVirtualMachine& m)
{
    if (!ArgCountFits(m, 2))
        return;
    const QString text = textArg(m, 0);
    returnText(m, strutils::Soundex(text, soundexLength(m, 2)));
}

void soundexInt(void*, TatVirtualMachine& m)
{
    if (!ArgCountFits(m, 2))
        return;
    const QString text = textArg(m, 0);
    returnInt(m, strutils::SoundexInt(text, soundexLength(m, 2)));
}

void decodeSoundexInt(void*, TatVirtualMachine& m) { returnText(m, strutils::DecodeSoundexInt(intArg(m, 0))); }
void soundexWord(void*, TatVirtualMachine& m) { returnInt(m, strutils::SoundexWord(textArg(m, 0))); }

void decodeSoundexWord(void*, TatVirtualMachine& m)
{
    // Keeps the low 16 bits of the argument: 65537 decodes like 1, which gives A001.
    returnText(m, strutils::DecodeSoundexWord(uint16_t(uint32_t(intArg(m, 0)))));
}

void soundexSimilar(void*, TatVirtualMachine& m)
{
    if (!ArgCountFits(m, 3))
        return;
    const QString text = textArg(m, 0);
    const QString other = textArg(m, 1);
    returnBool(m, strutils::SoundexSimilar(text, other, soundexLength(m, 3)));
}

void soundexCompare(void*, TatVirtualMachine& m)
{
    if (!ArgCountFits(m, 3))
        return;
    const QString text = textArg(m, 0);
    const QString other = textArg(m, 1);
    // The length applies to both texts, so the two codes compared are built by the same rule.
    returnInt(m, strutils::SoundexCompare(text, other, soundexLength(m, 3)));
}

using namespace strutils;

// In registration order.
const LibraryRoutine routines[] = {
    {u"ResemblesText", 2, tkVariant, 0, u"AText: string; AOther: string", textTest<ResemblesText>},
    {u"ContainsText", 2, tkVariant, 0, u"AText: string; ASubText: string", textTest<ContainsText>},
    {u"StartsText", 2, tkVariant, 0, u"ASubText: string; AText: string", textTest<StartsText>},
    {u"EndsText", 2, tkVariant, 0, u"ASubText: string; AText: string", textTest<EndsText>},
    {u"ReplaceText", 3, tkVariant, 0, u"AText: string; AFromText: string; AToText: string", textReplace<ReplaceText>},
    {u"ContainsStr", 2, tkVariant, 0, u"AText: string; ASubText: string", textTest<ContainsStr>},
    {u"StartsStr", 2, tkVariant, 0, u"ASubText: string; AText: string", textTest<StartsStr>},
    {u"EndsStr", 2, tkVariant, 0, u"ASubText: string; AText: string", textTest<EndsStr>},
    {u"ReplaceStr", 3, tkVariant, 0, u"AText: string; AFromText: string; AToText: string", textReplace<ReplaceStr>},
    {u"DupeString", 2, tkVariant, 0, u"AText: string; ACount: Integer", dupeString},
    {u"ReverseString", 1, tkVariant, 0, u"AText: string", reverseString},
    {u"StuffString", 4, tkVariant, 0, u"AText: string; AStart: Cardinal; ALength: Cardinal; ASubText: string",
     stuffString},
    {u"IfThen", 3, tkVariant, 1, u"AValue: Boolean; ATrue: string; AFalse: string = ''", ifThen},
    {u"LeftStr", 2, tkVariant, 0, u"AText: AnsiString; ACount: Integer", textCount<LeftStr>},
    {u"RightStr", 2, tkVariant, 0, u"AText: AnsiString; ACount: Integer", textCount<RightStr>},
    {u"MidStr", 3, tkVariant, 0, u"AText: AnsiString; AStart: Integer; ACount: Integer", textStartCount<MidStr>},
    {u"LeftBStr", 2, tkVariant, 0, u"AText: AnsiString; AByteCount: Integer", textCount<LeftBStr, true>},
    {u"RightBStr", 2, tkVariant, 0, u"AText: AnsiString; AByteCount: Integer", textCount<RightBStr, true>},
    {u"MidBStr", 3, tkVariant, 0, u"AText: AnsiString; AByteStart: Integer; AByteCount: Integer",
     textStartCount<MidBStr, true>},
    {u"AddToStringArray", 2, tkClass, 0, u"strArray: TStringArray; addStr: String", addToStringArray},
    {u"SearchBuf", 6, tkVariant, 1,
     u"Buf: PAnsiChar; BufLen: Integer; SelStart: Integer; SelLength: Integer; SearchString: AnsiString; "
     u"Options: TStringSearchOptions = [soDown]",
     searchBuf},
    {u"PosEx", 3, tkInteger, 1, u"SubStr: string; S: string; Offset: Integer = 1", posEx},
    {u"Soundex", 2, tkVariant, 1, u"AText: string; ALength: TSoundexLength = 4", soundex},
    {u"SoundexInt", 2, tkInteger, 1, u"AText: string; ALength: TSoundexIntLength = 4", soundexInt},
    {u"DecodeSoundexInt", 1, tkVariant, 0, u"AValue: Integer", decodeSoundexInt},
    {u"SoundexWord", 1, tkInteger, 0, u"AText: string", soundexWord},
    {u"DecodeSoundexWord", 1, tkVariant, 0, u"AValue: Word", decodeSoundexWord},
    {u"SoundexSimilar", 3, tkVariant, 1, u"AText: string; AOther: string; ALength: TSoundexLength = 4",
     soundexSimilar},
    {u"SoundexCompare", 3, tkInteger, 1, u"AText: string; AOther: string; ALength: TSoundexLength = 4",
     soundexCompare},
    {u"SoundexProc", 2, tkVariant, 0, u"AText: string; AOther: string", textTest<SoundexProc>},
};
// Stops the build when an entry is added or lost unnoticed. Change the number together with the
// table.
static_assert(std::size(routines) == 30);

} // namespace

void TatStrUtilsLibrary::Init()
{
    TatClass* cls = Scripter()->DefineClass(ClassType());
    // The table has to be registered before the lookup by name below, which expects
    // AddToStringArray to be there. The library passed here reaches the adapters as their first
    // parameter, which they leave unused.
    DefineLibraryRoutines(cls, routines, this);
    // No host class stands for the platform's string list; the result class
    // is known by its name.
    cls->MethodByName(u"AddToStringArray")->SetResultClassName(QStringLiteral("TStringList"));

    // The first 32 members of the word-delimiter set (byte values 0 to 31,
    // bit n for value n) as a signed 32-bit integer.
    cls->DefineProp(QStringLiteral("WordDelimiters"), tkInteger,
                    TMachineProc{[](void*, TatVirtualMachine& m) {
                                     // Letters and digits start at byte 48, so all 32 values
                                     // tested here are delimiters, every bit is set, and the
                                     // property reads as -1. The shift is done on an unsigned one,
                                     // so that bit 31 can be set without overflowing a signed
                                     // integer.
                                     uint32_t bits = 0;
                                     for (uint32_t b = 0; b < 32; ++b) {
                                         if (strutils::IsWordDelimiter(uint8_t(b)))
                                             bits |= 1u << b;
                                     }
                                     m.ReturnOutputArg(Variant(int32_t(bits)));
                                 },
                                 this},
                    TMachineProc{});

    // These are the members' numbers within the option set, not the bit masks that SearchBuf
    // tests. The number of soDown is 0, so passed by itself as the options argument it would set
    // no bit at all.
    cls->AddConstant(QStringLiteral("soDown"), Variant::fromByte(0));
    cls->AddConstant(QStringLiteral("soMatchCase"), Variant::fromByte(1));
    cls->AddConstant(QStringLiteral("soWholeWord"), Variant::fromByte(2));
}
