// The library "General" as scripts see it. Where Delphi and Free Pascal
// agree, the expected texts come from running the same calls in a small
// fpc program ({$mode delphi}, en-US separators and the m/d/yyyy date
// format); elsewhere Delphi's rules hold.
#include "script_runner.h"

#include "engine/host/rtti_dispatch.h"
#include "engine/compiler/script.h"
#include "libraries/delphi_random.h"
#include "libraries/general_library.h"
#include "libraries/textfile.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// One row of a table: a Pascal expression and the text that evaluating it must show. A value shows
// with its type in front, as "Integer:5"; a 64-bit integer shows bare, as "2"; a failure shows as
// the error class, a colon and the message. One table can therefore hold results and errors alike.
struct Case {
    const char* expression;
    const char* shown;
};

// Checks the rows in order on one scripter. EXPECT_EQ rather than an assertion lets the rows after
// a failing one still run, and the expression is streamed because every row reports the same
// source position. Both texts are read as UTF-8, which the rows with ä or ß depend on.
void expectAll(ScriptRunner& s, std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(s.shown(QString::fromUtf8(c.expression)), QString::fromUtf8(c.shown)) << c.expression;
}

} // namespace

// Rows whose results differ by rule, not by accident. Round takes a half to the even neighbour
// (2.5 gives 2, 3.5 gives 4), while FormatFloat and Format take it away from zero (2.5 gives 3,
// 0.125 gives 0.13). IncMonth cuts the day to the length of the target month, so January 31 plus
// one month is February 29 in 2024. UpperCase and LowerCase change ASCII letters alone and leave ä
// as it is.
TEST(GeneralRoutines, ResultsAsFreePascalGivesThem)
{
    ScriptRunner s;
    // CompareStr gives the difference of the first unequal characters: 'a' against 'B' is 97 - 66
    // = 31. CompareText folds case first, so the same pair gives 65 - 66 = -1. The digit count of
    // IntToHex is a minimum: -1 with 2 digits still shows all eight. The negated StrToInt row has
    // no type prefix because 2147483648 needs a 64-bit integer.
    expectAll(s, {
        {"UpperCase('abcäz')", "UnicodeString:ABCäZ"},
        {"LowerCase('ABCÄZ')", "UnicodeString:abcÄz"},
        {"CompareStr('abc', 'abd')", "Integer:-1"},
        {"CompareStr('abc', 'ab')", "Integer:1"},
        {"CompareStr('a', 'B')", "Integer:31"},
        {"CompareText('abc', 'ABC')", "Integer:0"},
        {"CompareText('a', 'B')", "Integer:-1"},
        {"Trim('  a b ' + Chr(9) + Chr(13))", "UnicodeString:a b"},
        {"TrimLeft('  a ')", "UnicodeString:a "},
        {"TrimRight('  a ')", "UnicodeString:  a"},
        {"Trim('   ')", "UnicodeString:"},
        {"Trim(' ')", "UnicodeString:"},
        {"TrimLeft('   ')", "UnicodeString:"},
        {"TrimLeft(' ')", "UnicodeString:"},
        {"TrimRight('   ')", "UnicodeString:"},
        {"TrimRight(' ')", "UnicodeString:"},
        {"IsValidIdent('_a1')", "Boolean:True"},
        {"IsValidIdent('1a')", "Boolean:False"},
        {"IsValidIdent('a.b')", "Boolean:False"},
        {"IsValidIdent('')", "Boolean:False"},
        {"IntToHex(255, 4)", "UnicodeString:00FF"},
        {"IntToHex(-1, 2)", "UnicodeString:FFFFFFFF"},
        {"StrToInt(' $1F')", "Integer:31"},
        {"-StrToInt('-2147483648')", "2147483648"},
        {"StrToIntDef('12x', -1)", "Integer:-1"},
        {"FloatToStr(0.1)", "UnicodeString:0.1"},
        {"FloatToStr(1e20)", "UnicodeString:1E20"},
        {"FloatToStr(1/3)", "UnicodeString:0.333333333333333"},
        {"Format('%.2f', [0.125])", "UnicodeString:0.13"},
        {"Format('%d-%s', [5, 'x'])", "UnicodeString:5-x"},
        {"Format('%5d|%-5d|%x', [42, 42, 255])", "UnicodeString:   42|42   |FF"},
        {"Format('%n', [1234567.891])", "UnicodeString:1,234,567.89"},
        {"Format('%g', [0.1])", "UnicodeString:0.1"},
        {"FormatFloat('0', -2.5)", "UnicodeString:-3"},
        {"FormatFloat('0', 2.5)", "UnicodeString:3"},
        {"FormatFloat('#,##0.00', 1234.5)", "UnicodeString:1,234.50"},
        {"FormatFloat('0.###E+00', 12345)", "UnicodeString:1.235E+04"},
        {"DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1))", "UnicodeString:2/29/2024"},
        {"DateToStr(IncMonth(EncodeDate(2023, 3, 31), -1))", "UnicodeString:2/28/2023"},
        {"DateToStr(IncMonth(EncodeDate(2024, 2, 29), 12))", "UnicodeString:2/28/2025"},
        {"FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 10))",
         "UnicodeString:2024-05-06 07:08:09.010"},
        {"DayOfWeek(EncodeDate(2024, 5, 5))", "Word:1"},
        {"IsLeapYear(1900)", "Boolean:False"},
        {"IsLeapYear(2000)", "Boolean:True"},
        {"Round(2.5)", "2"},
        {"Round(3.5)", "4"},
        {"Round(-2.5)", "-2"},
        {"Trunc(-2.7)", "-2"},
        {"Frac(-2.75)", "Double:-0.75"},
        {"Int(-2.75)", "Double:-2"},
        {"Pos('b', 'abcb')", "Integer:2"},
        {"Pos('', 'abc')", "Integer:0"},
    });
}

// Conversions here wrap instead of failing. Chr keeps the low 16 bits, so 65 + 65536 is 'A' again;
// Ord of 4294967297, which is 2^32 + 1, gives 1. SetOf sets one bit per element in a 32-bit value:
// [0, 2] gives 1 + 4 = 5, and [33] lands on bit 33 - 32 = 1, which gives 2. Length of a number is
// the length of its text, so 123 gives 3.
TEST(GeneralRoutines, DelphiRules)
{
    ScriptRunner s;
    // The bounds given to VarArrayCreate are pairs, low then high, one pair for each dimension:
    // [0, 1, 3, 7] makes a second dimension from 3 to 7. Copy clips a count that runs past the end
    // and gives the empty text for a negative count or a start beyond the text. AnsiUpperCase maps
    // character by character, so ß stays and the length does not change.
    expectAll(s, {
        // Free Pascal shortens the count by an index below 1; Delphi does not.
        {"Copy('abcdef', 0, 2)", "UnicodeString:ab"},
        {"Copy('abcdef', 3)", "UnicodeString:cdef"},
        // Free Pascal's default precision of %e is 17 digits, Delphi's 15.
        {"Format('%e', [1234.5])", "UnicodeString:1.23450000000000E+003"},
        {"Copy('abc', 5, 1)", "UnicodeString:"},
        {"Copy('abc', 2, -1)", "UnicodeString:"},
        {"Copy('abc', 2, 100)", "UnicodeString:bc"},
        {"Length('abc')", "Integer:3"},
        {"Length(123)", "Integer:3"},
        {"Length(VarArrayCreate([0, 4], 12))", "Integer:5"},
        {"Chr(65)", "UnicodeString:A"},
        {"Chr(65 + 65536)", "UnicodeString:A"},
        {"Ord('A')", "65"},
        {"Ord('')", "0"},
        {"Ord(4294967297)", "1"},
        {"Ord(2.5)", "0"},
        {"Odd(3)", "Boolean:True"},
        {"Odd(-2)", "Boolean:False"},
        {"SetOf([0, 2])", "Integer:5"},
        {"SetOf([33])", "Integer:2"},
        {"SetOf('abc')", "Integer:0"},
        {"IntToStr(1234567890123)", "UnicodeString:1234567890123"},
        {"AnsiUpperCase('abcäz')", "UnicodeString:ABCÄZ"},
        {"AnsiLowerCase('ABCÄZ')", "UnicodeString:abcäz"},
        {"AnsiUpperCase('straße')", "UnicodeString:STRAßE"},
        {"AnsiCompareText('abc', 'ABC')", "Integer:0"},
        {"AnsiCompareText('a', 'B')", "Integer:-1"},
        {"AnsiCompareStr('b', 'a')", "Integer:1"},
        {"IsValidIdent('äb_1')", "Boolean:True"},
        {"Trim(Chr(1) + ' ' + Chr(31))", "UnicodeString:"},
        {"StrToFloat('1.5e2')", "Double:150"},
        {"EncodeDate(2024, 5, 6)", "Date:5/6/2024"},
        {"StrToDate('5/6/2024')", "Date:5/6/2024"},
        {"FormatDateTime('hh:nn', IncMonth(EncodeDate(2024, 1, 31) + EncodeTime(13, 45, 0, 0), 1))",
         "UnicodeString:13:45"},
        {"VarToStr(Null)", "UnicodeString:"},
        {"VarIsNull(Null)", "Boolean:True"},
        {"VarIsNull(0)", "Boolean:False"},
        {"High(VarArrayCreate([2, 5], 12))", "Integer:5"},
        {"Low(VarArrayCreate([2, 5], 12))", "Integer:2"},
        {"VarArrayHighBound(VarArrayCreate([0, 1, 3, 7], 12), 2)", "Integer:7"},
        {"VarArrayLowBound(VarArrayCreate([0, 1, 3, 7], 12), 2)", "Integer:3"},
        {"Sqr(3)", "Double:9"},
        {"Sqrt(16)", "Double:4"},
        {"Abs(-2)", "Double:2"},
        {"Exp(0)", "Double:1"},
        {"Ln(1)", "Double:0"},
        {"ArcTan(1) * 4", "Double:3.14159265358979"},
        {"Assigned(nil)", "Boolean:False"},
        {"General.Copy('abc', 2, 1)", "UnicodeString:b"},
    });
}

// The class matters as much as the text, since a script can read it in LastExceptionClassName.
// Neighbouring inputs may differ in class: Ln(-1) is an invalid operation, Ln(0) a division by
// zero. VarArrayCreate(5, 12) fails because its bounds are no array at all, VarArrayCreate([0],
// 12) because a low bound has no high bound beside it.
TEST(GeneralRoutines, FailuresWithTheirClassesAndTexts)
{
    ScriptRunner s;
    expectAll(s, {
        {"StrToInt('x')", "EConvertError: 'x' is not a valid integer value"},
        {"StrToFloat('1,5')", "EConvertError: '1,5' is not a valid floating point value"},
        {"StrToDate('x')", "EConvertError: 'x' is not a valid date"},
        {"EncodeDate(2023, 2, 29)", "EConvertError: Invalid argument to date encode"},
        {"EncodeTime(24, 0, 0, 0)", "EConvertError: Invalid argument to time encode"},
        {"Format('%s', [Null])", "EatRuntimeError: Illegal argument to Format function"},
        {"Format('%d', ['x'])", "EConvertError: Format '%d' invalid or incompatible with argument"},
        {"Format('%d %d', [1])", "EConvertError: No argument for format '%d %d'"},
        {"VarArrayCreate(5, 12)", "EatRuntimeError: Invalid array dimension"},
        {"High(5)", "EVariantInvalidArgError: Variant is not an array"},
        {"VarArrayHighBound(VarArrayCreate([0, 1], 12), 2)", "EVariantInvalidArgError: Invalid argument"},
        {"VarArrayCreate([0], 12)", "EVariantArrayCreateError: Error creating variant or safe array"},
        // 65536^4 elements would wrap the platform's element count to 0.
        {"VarArrayCreate([0, 65535, 0, 65535, 0, 65535, 0, 65535], 12)",
         "EVariantArrayCreateError: Error creating variant or safe array"},
        {"Sqrt(-1)", "EInvalidOp: Invalid floating point operation"},
        {"Ln(-1)", "EInvalidOp: Invalid floating point operation"},
        {"Ln(0)", "EZeroDivide: Floating point division by zero"},
        {"Exp(1000)", "EOverflow: Floating point overflow"},
        {"CreateOleObject('Word.Application')", "EOleSysError: Invalid class string"},
        {"GetActiveOleObject('Word.Application')", "EOleSysError: Invalid class string"},
    });
}

// This uses failure instead of the table because the table's text leaves out the position. Lines
// count from 1, so the call in the third line of the script must report row 3. The column is only
// required to be set.
TEST(GeneralRoutines, FormatWithoutAVectorIsARunTimeErrorAtTheCall)
{
    ScriptRunner s;
    const auto f = s.failure("var t: string;\nbegin\n  t := Format('%d', 5);\nend.");
    EXPECT_EQ(f.className, "EatRuntimeError");
    EXPECT_EQ(f.message, "Format function expects second argument as a variant vector");
    EXPECT_EQ(f.row, 3);
    EXPECT_GT(f.col, 0);
}

// Integer elements: one in the Integer range is a 32-bit entry (as the
// literal or an Integer variable is in Delphi), beyond it a 64-bit one; a
// width or precision of "*" comes from the next element, which must be an
// integer. Texts as fpc gives them.
TEST(GeneralRoutines, FormatOf32And64BitIntegersAndStarArguments)
{
    ScriptRunner s;
    // The width of the entry decides the unsigned forms. -1 is a 32-bit entry, so %u gives 2^32 -
    // 1 = 4294967295 and %x eight digits. -2147483649 is one below the Integer range and becomes a
    // 64-bit entry: %u gives 2^64 - 2147483649 = 18446744071562067967 and %x sixteen digits. A
    // precision on %x pads with zeros, a width with spaces. For "*" even 2.0 is refused, as a
    // whole number held as a float is still not an integer.
    expectAll(s, {
        {"Format('[%x][%X][%u][%d]', [-1, -1, -1, -1])", "UnicodeString:[FFFFFFFF][FFFFFFFF][4294967295][-1]"},
        {"Format('[%x][%X][%u][%d]', [-2147483648, -2147483648, -2147483648, -2147483648])",
         "UnicodeString:[80000000][80000000][2147483648][-2147483648]"},
        {"Format('[%x][%X][%u][%d]', [-4294967296, -4294967296, -4294967296, -4294967296])",
         "UnicodeString:[FFFFFFFF00000000][FFFFFFFF00000000][18446744069414584320][-4294967296]"},
        {"Format('[%x][%u]', [-2147483649, -2147483649])", "UnicodeString:[FFFFFFFF7FFFFFFF][18446744071562067967]"},
        {"Format('[%x][%u]', [StrToInt('-1'), 2147483647 + 1])", "UnicodeString:[FFFFFFFF][2147483648]"},
        {"Format('[%.10x][%12u][%-4d|]', [-1, -1, -1])", "UnicodeString:[00FFFFFFFF][  4294967295][-1  |]"},
        {"Format('[%*d]', [6, 42])", "UnicodeString:[    42]"},
        {"Format('[%-*d]', [6, 42])", "UnicodeString:[42    ]"},
        {"Format('[%.*f]', [2, 3.14159])", "UnicodeString:[3.14]"},
        {"Format('[%*.*f]', [8, 2, 3.14159])", "UnicodeString:[    3.14]"},
        {"Format('[%*x]', [10, -1])", "UnicodeString:[  FFFFFFFF]"},
        {"Format('[%*s|%.*s]', [4, 'ab', 1, 'ab'])", "UnicodeString:[  ab|a]"},
        {"Format('[%*d]', [6.5, 42])", "EConvertError: Format '[%*d]' invalid or incompatible with argument"},
        {"Format('[%*d]', ['6', 42])", "EConvertError: Format '[%*d]' invalid or incompatible with argument"},
        {"Format('[%.*f]', [2.0, 3.14])", "EConvertError: Format '[%.*f]' invalid or incompatible with argument"},
    });
    // The same rule through an Integer variable: the value must reach Format as a 32-bit entry, or
    // %x would show sixteen digits.
    EXPECT_EQ(s.run("var i: Integer;\nbegin\n  i := -1;\n  WriteLn(Format('%x %X %u %d', [i, i, i, i]));\nend."),
              "FFFFFFFF FFFFFFFF 4294967295 -1\n");
}

TEST(GeneralRoutines, FormatTakesASingleElementAtItsOwnValue)
{
    ScriptRunner s;
    EXPECT_EQ(s.run("var a: Variant;\nbegin\n  a := VarArrayCreate([0, 0], 4);\n  a[0] := 0.1;\n"
                    "  WriteLn(Format('%.9f', a));\nend."),
              "0.100000001\n");
}

// Each routine changes the variable it is given, so the script prints the variable and not a
// result. Delete with index 0 removes nothing, and a count past the end is clipped: 'abcdef' from
// 5 for 10 leaves 'abcd'. Insert moves its index into the text, so 10 appends to 'abc' and -3 puts
// the new text in front. Inc and Dec wrap at the ends of the 32-bit range instead of raising an
// error.
TEST(GeneralRoutines, VarArgumentsAreWrittenBack)
{
    ScriptRunner s;
    EXPECT_EQ(s.run("var t, u: string; x, y: Integer; a, b, c, d: Variant;\nbegin\n"
                    "  t := 'abcdef'; Delete(t, 2, 3); WriteLn(t);\n"
                    "  t := 'abcdef'; Delete(t, 0, 3); WriteLn(t);\n"
                    "  t := 'abcdef'; Delete(t, 5, 10); WriteLn(t);\n"
                    "  u := 'abc'; Insert('xy', u, 2); WriteLn(u);\n"
                    "  u := 'abc'; Insert('xy', u, 10); WriteLn(u);\n"
                    "  u := 'abc'; Insert('xy', u, -3); WriteLn(u);\n"
                    "  x := 2147483647; Inc(x); WriteLn(x);\n"
                    "  y := -2147483648; Dec(y); WriteLn(y);\n"
                    "  DecodeDate(EncodeDate(2024, 2, 29), a, b, c); WriteLn(VarToStr(a) + '-' + VarToStr(b) + '-' + VarToStr(c));\n"
                    "  DecodeTime(EncodeTime(13, 4, 5, 6), a, b, c, d);\n"
                    "  WriteLn(VarToStr(a) + ':' + VarToStr(b) + ':' + VarToStr(c) + '.' + VarToStr(d));\n"
                    "end."),
              "aef\nabcdef\nabcd\naxybc\nabcxy\nxyabc\n-2147483648\n2147483647\n2024-2-29\n13:4:5.6\n");
}

// Characters read from a text are values of their own: changing one read
// (or made by Chr) leaves the text and later reads alone; units above 255
// and indexes outside the text too.
TEST(GeneralRoutines, CharactersOfATextAreValuesOfTheirOwn)
{
    // The text has five characters, so indexes 0 and 6 give length 0 and only the "!" is printed.
    // After c and d are changed to 'z' and 'y', the line "zyaaaabé€a" is c, d, s[1], s[5], a fresh
    // Chr(97) and then s: the three single letters and the whole text are still unchanged. The
    // last line is -1 and not True because "and" over Booleans gives a number.
    ScriptRunner s;
    EXPECT_EQ(s.run("var s, c, d: string; i: Integer;\nbegin\n"
                    "  s := 'ab' + Chr(233) + Chr(8364) + 'a';\n"
                    "  for i := 0 to 6 do begin c := s[i]; d := c; d := d + '!'; WriteLn(IntToStr(Length(c)) + c + d); end;\n"
                    "  c := s[1]; c[1] := 'z'; d := Chr(97); d[1] := 'y';\n"
                    "  WriteLn(c + d + s[1] + s[5] + Chr(97) + s); WriteLn(Ord(s[4]));\n"
                    "  WriteLn((s[1] = 'a') and (s[2] > s[1]) and (s[3] < s[4]) and (s[1] = s[5]));\nend."),
              QStringLiteral("0!\n1aa!\n1bb!\n1\u00e9\u00e9!\n1\u20ac\u20ac!\n1aa!\n0!\nzyaaaab\u00e9\u20aca\n8364\n-1\n"));
}

// A character read just past either end of a text gives the empty text
// (never #0), whatever holds the text and however the index comes: a
// global, a local, a var parameter, a Variant; an index that is an
// expression, a variable, a constant; read alone, compared, or given on.
TEST(GeneralRoutines, ACharacterJustPastEitherEndIsTheEmptyText)
{
    // A whole script and what it must write. The first reads a global text, the second a var
    // parameter, a value parameter and a local, the third a Variant. The brackets make an empty
    // character visible: a #0 would stand between them and also give Length 1 instead of 0. In the
    // first and third, i is 4, so i - 4 reaches index 0 through an expression.
    struct Program {
        const char* text;
        const char* output;
    } programs[] = {
        {"var s: string; i: Integer;\nbegin\n  s := 'abc'; i := Length(s) + 1;\n"
         "  WriteLn('[' + s[Length(s) + 1] + '][' + s[0] + '][' + s[i] + '][' + s[i - 4] + '][' + s[4] + ']');\n"
         "  WriteLn(IntToStr(Length(s[Length(s) + 1])) + IntToStr(Length(s[0])) + IntToStr(Length(s[i])));\n"
         "  if (s[i] = '') and (s[0] = '') and (s[Length(s) + 1] = '') then WriteLn('empty');\n"
         "  for i := 0 to 4 do WriteLn(IntToStr(Length(s[i])) + s[i]);\nend.",
         "[][][][][]\n000\nempty\n0\n1a\n1b\n1c\n0\n"},
        {"procedure P(var t: string; u: string);\nvar w: string; k: Integer;\nbegin\n  w := t + u; k := Length(w) + 1;\n"
         "  WriteLn('[' + t[Length(t) + 1] + t[0] + u[Length(u) + 1] + u[0] + w[k] + w[0] + ']');\n"
         "  WriteLn(IntToStr(Length(t[Length(t) + 1])) + IntToStr(Length(u[0])) + IntToStr(Length(w[k])));\nend;\n"
         "var s: string;\nbegin\n  s := 'xy';\n  P(s, 'z');\nend.",
         "[]\n000\n"},
        {"var v: Variant; i: Integer;\nbegin\n  v := 'xyz'; i := 4;\n"
         "  WriteLn('[' + v[4] + v[0] + v[i] + v[i - 4] + ']');\n"
         "  WriteLn(IntToStr(Length(v[i])) + IntToStr(Length(v[0])));\nend.",
         "[]\n00\n"},
    };
    // All the programs run on one runner, so each run also has to replace the script and the
    // output of the one before.
    ScriptRunner s;
    for (const Program& p : programs)
        EXPECT_EQ(s.run(QString::fromUtf8(p.text)), QString::fromUtf8(p.output)) << p.text;
}

// Negating the smallest Integer gives 2147483648 wherever it is held: an
// Integer variable (global, local, var parameter), a Variant, a function's
// result, StrToInt's result.
TEST(GeneralRoutines, TheNegatedSmallestIntegerIs2147483648)
{
    // The first six lines come from i, from x and j inside P, and from v, F and StrToInt. The last
    // two show that the result is a true 64-bit value: -i - 1 is 2147483648 - 1 = 2147483647, and
    // negating it a second time returns to -2147483648.
    ScriptRunner s;
    EXPECT_EQ(s.run("procedure P(var x: Integer);\nvar j: Integer;\nbegin\n  j := x;\n  WriteLn(-x); WriteLn(-j);\nend;\n"
                    "function F: Integer;\nbegin\n  Result := StrToInt('-2147483648');\nend;\n"
                    "var i: Integer; v: Variant;\nbegin\n  i := StrToInt('-2147483648'); v := i;\n"
                    "  WriteLn(-i); P(i); WriteLn(-v); WriteLn(-F); WriteLn(-StrToInt('-2147483648'));\n"
                    "  WriteLn(-i - 1); WriteLn(-(-i));\nend."),
              "2147483648\n2147483648\n2147483648\n2147483648\n2147483648\n2147483648\n2147483647\n-2147483648\n");
}

// New arrays hold their type's empty value in every element; a larger one
// filled from a smaller one keeps the copied elements, and each holder of
// an array keeps its own values.
TEST(GeneralRoutines, NewArraysHoldEmptyElementsOfTheirType)
{
    // The three arrays differ in element type: an untouched element of a is an empty Variant, one
    // of b is 0 (so b[2] + 1 prints 1), one of c is the empty text. Then t takes a before a is
    // replaced, and a takes b before a[0] becomes 'x'. The line "e0e0xe2" is t[0], b[0], a[0] and
    // a[2], so writing to a reaches neither t nor b. Element 5 was never filled and is still
    // empty.
    ScriptRunner s;
    EXPECT_EQ(s.run("var a, b, c, t: Variant; i: Integer;\nbegin\n"
                    "  a := VarArrayCreate([0, 2], 12); b := VarArrayCreate([1, 2], 3); c := VarArrayCreate([0, 1], 258);\n"
                    "  WriteLn(VarIsEmpty(a[2])); WriteLn(b[2] + 1); WriteLn('[' + c[1] + ']');\n"
                    "  for i := 0 to 2 do a[i] := 'e' + IntToStr(i);\n"
                    "  t := a; b := VarArrayCreate([0, 5], 12);\n"
                    "  for i := 0 to 2 do b[i] := a[i];\n"
                    "  a := b; a[0] := 'x';\n"
                    "  WriteLn(t[0] + b[0] + a[0] + a[2]); WriteLn(VarIsEmpty(a[5]));\nend."),
              "True\n1\n[]\ne0e0xe2\nTrue\n");
}

// and, or, xor and not over Booleans, Integers and the two mixed give
// what they give on numbers (True is -1; not is False for any number but
// 0), at once and in a loop of integer work.
TEST(GeneralRoutines, LogicalOperatorsOverBooleansAndIntegers)
{
    // With p as -1 and x as 6: x and p is 6, p xor x is -7, x and 13 is 4. Among these, "or" over
    // two Booleans is the one that stays a Boolean and prints True. "not" is no bit operation on
    // numbers: not 6 is False and not 0 is True.
    ScriptRunner s;
    EXPECT_EQ(s.run("var p, q: Boolean; x: Integer; t: Variant;\nbegin\n"
                    "  p := True; q := False; x := 6;\n"
                    "  WriteLn(VarToStr(p and p) + ' ' + VarToStr(p and q) + ' ' + VarToStr(p or q) + ' ' + VarToStr(q xor q)"
                    " + ' ' + VarToStr(x and 13) + ' ' + VarToStr(x or 3) + ' ' + VarToStr(x xor 4) + ' ' + VarToStr(p xor 0)"
                    " + ' ' + VarToStr(x and p) + ' ' + VarToStr(p xor x));\n"
                    "  t := not x; WriteLn(t); t := not (x - 6); WriteLn(t); t := not p; WriteLn(t);\nend."),
              "-1 0 True 0 4 7 2 -1 6 -7\nFalse\nTrue\nFalse\n");
    // The total separates the four conditions by their weight. The first holds 11 times (i no
    // multiple of 3 and i mod 4 not 2). The second holds 15 times, whenever i is no multiple of 4,
    // because xor binds tighter than <>. The third holds 11 times: the ten i with i mod 4 below 2,
    // and 19. The last holds 5 times, when x was 0 before the "not". That gives 11 + 150 + 1100 +
    // 5000 = 6261.
    EXPECT_EQ(s.run("var p: Boolean; x, c, i: Integer;\nbegin\n  c := 0;\n  for i := 1 to 20 do\n  begin\n"
                    "    x := i mod 4;\n    if not (x = 2) and (i mod 3 > 0) then c := c + 1;\n"
                    "    if (x and 1) xor (i and 2) <> 0 then c := c + 10;\n    p := not (x > 1);\n"
                    "    if p or (i > 18) then c := c + 100;\n    x := not x;\n    if x then c := c + 1000;\n  end;\n"
                    "  WriteLn(c);\nend."),
              "6261\n");
}

// The properties are read inside the except block, where they describe the error being handled.
// The line is 3 because StrToInt stands in the third line of the script. The second try block
// shows that a later error replaces the earlier one, and that Raise with a plain text gives the
// class EatRuntimeError.
TEST(GeneralRoutines, LastExceptionPropertiesAfterACaughtError)
{
    ScriptRunner s;
    EXPECT_EQ(s.run("begin\n  try\n    StrToInt('12a');\n  except\n"
                    "    WriteLn(LastExceptionClassName);\n    WriteLn(LastExceptionMessage);\n"
                    "    WriteLn(LastExceptionLine);\n    WriteLn(LastExceptionHelpContext);\n  end;\n"
                    "  try\n    Raise('boom');\n  except\n    WriteLn(LastExceptionClassName + ': ' + LastExceptionMessage);\n"
                    "  end;\nend."),
              "EConvertError\n'12a' is not a valid integer value\n3\n0\nEatRuntimeError: boom\n");
    // The smallest Int64 divided by -1 is an error the script catches.
    EXPECT_EQ(s.run("var x;\nbegin\n  x := -9223372036854775807 - 1;\n"
                    "  try\n    WriteLn(x div -1);\n  except\n"
                    "    WriteLn(LastExceptionClassName + ': ' + LastExceptionMessage);\n  end;\n"
                    "  try\n    WriteLn(x mod -1);\n  except\n"
                    "    WriteLn(LastExceptionClassName + ': ' + LastExceptionMessage);\n  end;\nend."),
              "EIntOverflow: Integer overflow\nEIntOverflow: Integer overflow\n");
}

// All draws step one seed that is kept outside the scripter, so the two exact values depend on the
// seed being set first and on the order of the calls. A draw added before them would change both.
TEST(GeneralRoutines, RandomIsDelphisGenerator)
{
    ScriptRunner s;
    delphi_random::SetRandSeed(0);
    // Seeds 1 and $08088406: 1 / 2^32, then the high half of 1000 * $08088406.
    EXPECT_EQ(s.eval("Random").rawDouble(), 1.0 / 4294967296.0);
    // The second seed $08088406 is 134775814. Times 1000 and divided by 2^32 this is 31.38, and
    // the whole part is the result, so a range n can give 0 to n - 1 but not n.
    EXPECT_EQ(VariantToDisplayText(s.eval("Random(1000)")), "Integer:31");
    // Checks the bounds over further draws: the fraction never reaches 1, and Random(10) never
    // reaches 10.
    for (int i = 0; i < 200; ++i) {
        const double f = s.eval("Random").rawDouble();
        EXPECT_TRUE(f >= 0 && f < 1) << f;
        const int32_t n = s.eval("Random(10)").rawInt32();
        EXPECT_TRUE(n >= 0 && n <= 9) << n;
    }
    // Random has one parameter, which may be left out. A second argument is refused when the
    // script is compiled, so nothing of it runs.
    const auto refused = s.failure("begin\n  Random(1, 2);\nend.");
    EXPECT_EQ(refused.className, "EatCompileError");
    EXPECT_TRUE(refused.message.startsWith("Too many parameters for method 'Random'")) << refused.message.toStdString();
}

// Both names must give the very objects at work, so addresses are compared. The machine is checked
// against the current script before the second eval compiles another text.
TEST(GeneralRoutines, MachineAndScripterAreTheRunningOnes)
{
    ScriptRunner s;
    const Variant machine = s.eval("Machine");
    EXPECT_EQ(VariantToObject(machine), s.scripter.CurrentScript()->VirtualMachine());
    EXPECT_EQ(VariantToObject(s.eval("Scripter")), &s.scripter);
}

// Interpret compiles and runs a text in the middle of a running routine. The text works on the
// routine's own local variables: x is 2, the text multiplies it by 21, and the routine then prints
// 42.
TEST(GeneralRoutines, InterpretRunsInsideTheRunningRoutine)
{
    ScriptRunner s;
    EXPECT_EQ(s.run("begin\n  Interpret('WriteLn(1)');\nend."), "1\n");
    // The text sees the routine's variables and changes them.
    EXPECT_EQ(s.run("procedure P;\nvar x: Integer;\nbegin\n  x := 2;\n  Interpret('x := x * 21');\n"
                    "  WriteLn(x);\nend;\nbegin\n  P;\nend."),
              "42\n");
    // A syntax error of the text is a compile error, not a run-time one.
    const auto f = s.failure("begin\n  Interpret('x := ');\nend.");
    EXPECT_EQ(f.className, "EatCompileError");
    EXPECT_TRUE(f.message.startsWith("Syntax error")) << f.message.toStdString();
    // The position follows the message after a full stop and a CR LF pair. The compile error must
    // arrive in this form, without the wrapping text a run-time error gets.
    EXPECT_TRUE(f.message.contains(".\r\nSource position: ")) << f.message.toStdString();
    EXPECT_FALSE(f.message.contains("RUNTIME ERROR")) << f.message.toStdString();
    // The scripter records the class as well, so a host that asks after the failed run sees the
    // same class that a script sees in its except block.
    EXPECT_EQ(s.scripter.LastExceptionClassName(), "EatCompileError");
    // Inside a try block the script handles it like any other error.
    EXPECT_EQ(s.run("begin\n  try\n    Interpret('x := ');\n  except\n    WriteLn(LastExceptionClassName);\n"
                    "  end;\nend."),
              "EatCompileError\n");
}

namespace {

// A host class with nothing but a default value, for the tests of who owns an object and who may
// free it.
class TGeneralTestThing : public TObject {
    VORN_CLASS(TGeneralTestThing)
public:
    // Reading 7 from an object that a script made shows that the C++ constructor ran.
    int value = 7;
};

} // namespace

VORN_CLASS_IMPL(TGeneralTestThing, TObject)

TEST(GeneralObjects, CreateMakesAnObjectTheScriptOwnsAndFreeFreesIt)
{
    ScriptRunner s;
    // A script can name the class only after it is defined here. No Create or Free is registered
    // for it in this test; both come from TObject.
    s.scripter.DefineClass(TGeneralTestThing::StaticClass());
    const Variant v = s.eval("TGeneralTestThing.Create");
    TObject* thing = VariantToObject(v);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->ClassType(), TGeneralTestThing::StaticClass());
    EXPECT_EQ(static_cast<TGeneralTestThing*>(thing)->value, 7);
    EXPECT_TRUE(ScriptObjects::Owns(thing));

    // The first object is still alive and is counted on both sides of the comparison. The run
    // below must therefore free exactly what it makes.
    const size_t live = rtti::live::count();
    EXPECT_EQ(s.run("var o: TGeneralTestThing;\nbegin\n  o := TGeneralTestThing.Create;\n"
                    "  WriteLn(Assigned(o));\n  o.Free;\nend."),
              "True\n");
    EXPECT_EQ(rtti::live::count(), live);
    EXPECT_EQ(VariantToObject(s.eval("TObject.Create"))->ClassType(), TObject::StaticClass());
    // No script called Free on the first object, so the test deletes it. This has to come after
    // the comparison above, because it lowers the live count.
    delete thing;
}

namespace {

// Class methods of a host class registered by hand: a constructor that
// makes a new object, and one that hands out an object the host keeps.
struct ThingMaker {
    // A member of the maker and not a heap object, so it must never be deleted; it lives exactly
    // as long as the maker.
    TGeneralTestThing kept;
    // Makes a new object on each call. As it was created while a script's call was running, the
    // script may free it.
    void Create(TatVirtualMachine& m) { m.ReturnOutputArg(ObjectToVariant(new TGeneralTestThing)); }
    // Returns the same object on each call. It existed before the call, so the script gets to use
    // it but not to free it.
    void Kept(TatVirtualMachine& m) { m.ReturnOutputArg(ObjectToVariant(&kept)); }
};

} // namespace

// Ownership follows from where an object was created, not from which method returned it. Create
// and Kept are registered in the same way and return the same class, yet Free works on the result
// of one and is refused on the other.
TEST(GeneralObjects, ObjectsAHostClassMethodCreatesAreTheScriptsToFree)
{
    ScriptRunner s;
    ThingMaker maker;
    TatClass* cls = s.scripter.DefineClass(TGeneralTestThing::StaticClass());
    // The last argument makes this a class method, so that scripts call it on the class name. The
    // binding holds the address of maker, which has to outlive the script runs below.
    cls->DefineMethod(QStringLiteral("Create"), 0, tkClass, TGeneralTestThing::StaticClass(),
                      MachineMethod<&ThingMaker::Create>(&maker), true);
    cls->DefineMethod(QStringLiteral("Kept"), 0, tkClass, TGeneralTestThing::StaticClass(),
                      MachineMethod<&ThingMaker::Kept>(&maker), true);
    EXPECT_EQ(s.run("var L: TGeneralTestThing;\nbegin\n"
                    "  L := TGeneralTestThing.Create;\n  try\n    WriteLn(Assigned(L));\n  finally\n    L.Free;\n  end;\nend."),
              "True\n");
    // Compiled once and then called twice by name, so that compiling does not fall between the two
    // readings of the live count.
    s.compile("procedure Churn(n: Integer);\nvar L: TGeneralTestThing;\n  i: Integer;\nbegin\n"
              "  for i := 1 to n do\n  begin\n    L := TGeneralTestThing.Create;\n    L.Free;\n  end;\nend;\n"
              "begin\nend.");
    s.scripter.ExecuteSubroutine(QStringLiteral("Churn"), Variant(int32_t(10)));
    // Taken after the short call, so that objects made on a first call do not count as growth. One
    // object left behind per turn would raise the count by 100000.
    const size_t live = rtti::live::count();
    s.scripter.ExecuteSubroutine(QStringLiteral("Churn"), Variant(int32_t(100000)));
    EXPECT_EQ(rtti::live::count(), live);
    // What a class method hands out but did not create stays the host's.
    const auto f = s.failure("begin\n  TGeneralTestThing.Kept.Free;\nend.");
    EXPECT_EQ(f.message, "Cannot free an object of class 'TGeneralTestThing' that the script did not create");
    // The refusal must come before anything is destroyed: the kept object is still in the list of
    // live objects afterwards.
    EXPECT_TRUE(rtti::live::contains(&maker.kept));
}

// The host object lives on the stack and is handed to the script by name. Freeing it would delete
// memory that did not come from new, so Free has to raise an error and leave the object alone.
TEST(GeneralObjects, FreeRefusesObjectsTheScriptDidNotCreate)
{
    ScriptRunner s;
    s.scripter.DefineClass(TGeneralTestThing::StaticClass());
    TGeneralTestThing host;
    s.scripter.AddObject(QStringLiteral("Host"), &host);
    const auto f = s.failure("begin\n  Host.Free;\nend.");
    EXPECT_EQ(f.message, "Cannot free an object of class 'TGeneralTestThing' that the script did not create");
    EXPECT_TRUE(rtti::live::contains(&host));
}

namespace {

// Stands in for the dialogs: it opens no window, records what it was asked to show and answers at
// once.
struct FakeDialogs : IMachineUserInterface {
    QStringList shown;
    // The answer InputQuery gives: true for a confirmed dialog, false for a cancelled one.
    bool confirm = true;
    void ShowMessage(const QString& text) override { shown << text; }
    // Writes "typed" into value even when it returns false. A cancelled call therefore shows
    // whether the caller ignores the value, as it must. The text is recorded before value is
    // overwritten, so the record holds what the script passed in.
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        shown << caption + u'|' + prompt + u'|' + value;
        value = QStringLiteral("typed");
        return confirm;
    }
    int MessageBox(const QString&, int, const QString&) override { return 0; }
    void ProcessEventsWhilePaused() override {}
};

} // namespace

// The same script runs twice with only the answer changed. Confirmed, v becomes "typed";
// cancelled, v keeps "start" although the dialog wrote to its value. Both runs record "start",
// because the script sets v again before it asks.
TEST(GeneralDialogs, ShowMessageAndInputQueryUseTheMachinesServices)
{
    ScriptRunner s;
    FakeDialogs dialogs;
    s.scripter.SetUserInterface(&dialogs);
    const QString script = "var v: string;\nbegin\n  ShowMessage('hello');\n  v := 'start';\n"
                           "  WriteLn(InputQuery('Title', 'Name?', v));\n  WriteLn(v);\nend.";
    EXPECT_EQ(s.run(script), "True\ntyped\n");
    dialogs.confirm = false;
    EXPECT_EQ(s.run(script), "False\nstart\n");
    EXPECT_EQ(dialogs.shown, QStringList({"hello", "Title|Name?|start", "hello", "Title|Name?|start"}));
}

// The current folder belongs to the whole process, so the test saves it and puts it back before it
// goes on. Otherwise later tests would run inside a folder that is removed at the end of this one.
TEST(GeneralFolders, ChdirChangesTheCurrentFolderOrFailsWithAnIOError)
{
    ScriptRunner s;
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    EXPECT_EQ(s.run("begin\n  Chdir('" + dir.path() + "');\nend."), "");
    // The system reports the folder with its links resolved, while the temporary folder's path may
    // go through a link, so the canonical path is compared.
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    QDir::setCurrent(before);
    expectAll(s, {});
    const auto missing = s.failure("begin\n  Chdir('" + dir.path() + "/none');\nend.");
    // The two failures are told apart by which part is missing: a missing last folder is "File not
    // found", a missing folder on the way to it is "Invalid filename".
    EXPECT_EQ(missing.className, "EInOutError");
    EXPECT_EQ(missing.message, "File not found");
    EXPECT_EQ(s.failure("begin\n  Chdir('" + dir.path() + "/none/deeper');\nend.").message, "Invalid filename");
    // A refused Chdir must leave the current folder as it was, which is the one restored above.
    EXPECT_EQ(QDir::currentPath(), before);
}

// Pins the list that scripts are compiled against: the number and order of the routines, the
// parameters that may be left out or are passed by reference, and the result types. Adding or
// moving a routine in the library changes the numbers here.
TEST(GeneralRegistration, RoutinesPropertiesAndTObjectMembers)
{
    // The false keeps the library's own WriteLn. Capturing the output deletes that entry from the
    // list, and the count and positions below would no longer hold.
    ScriptRunner s(false);
    TatClass* general = s.scripter.SystemLibrary();
    ASSERT_NE(general, nullptr);
    const TatMethods* methods = general->Methods();
    // An assertion, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(methods->Count(), 90);
    EXPECT_EQ(methods->Items(0)->Name(), "UpperCase");
    EXPECT_EQ(methods->Items(41)->Name(), "Copy");
    EXPECT_EQ(methods->Items(89)->Name(), "FileSize");

    // Three parameters of which one may be left out: this is what lets a script write
    // Copy('abcdef', 3) and get the rest of the text.
    const TatMethod* copy = general->MethodByName(u"Copy");
    EXPECT_EQ(copy->ArgCount(), 3);
    EXPECT_EQ(copy->DefArgCount(), 1);
    EXPECT_EQ(copy->ResultDataType(), tkString);
    EXPECT_EQ(copy->ArgDefs()->Items(2)->Name(), "Count");
    const TatMethod* random = general->MethodByName(u"Random");
    EXPECT_EQ(random->ArgCount(), 1);
    EXPECT_EQ(random->DefArgCount(), 1);
    const TatMethod* compare = general->MethodByName(u"CompareStr");
    EXPECT_EQ(compare->ArgDefs()->Items(1)->Name(), "S2");
    EXPECT_EQ(compare->ArgDefs()->Items(1)->DataTypeName(), "string");
    // Bit n of the mask stands for parameter n, counted from 0. 0b11110 marks parameters 1 to 4,
    // the four parts DecodeTime writes, and leaves the time itself passed by value. InputQuery
    // writes its third parameter and Insert its second.
    EXPECT_EQ(general->MethodByName(u"DecodeTime")->ByRefArgMask(), 0b11110);
    EXPECT_EQ(general->MethodByName(u"InputQuery")->ByRefArgMask(), 0b100);
    EXPECT_EQ(general->MethodByName(u"Insert")->ByRefArgMask(), 0b10);
    const TatMethod* assign = general->MethodByName(u"AssignFile");
    EXPECT_TRUE(assign->IsByRefArg(0));
    EXPECT_EQ(assign->ResultClass(), TFileClass::StaticClass());
    // The 64-bit result type is why Round(2.5) shows as a bare "2" in the table above, with no
    // "Integer:" in front.
    EXPECT_EQ(general->MethodByName(u"Round")->ResultDataType(), tkInt64);
    EXPECT_EQ(general->MethodByName(u"SetOf")->ResultDataType(), tkSet);

    const TatProperties* properties = general->Properties();
    ASSERT_EQ(properties->Count(), 5);
    // The properties report on the last error, so a script can read them but must not assign to
    // them.
    for (int i = 0; i < properties->Count(); ++i)
        EXPECT_FALSE(properties->Items(i)->Writeable()) << properties->Items(i)->Name().toStdString();
    EXPECT_EQ(general->PropertyByName(u"LastExceptionCol")->DataType(), tkInteger);

    TatClass* object = s.scripter.ClassByName(QStringLiteral("TObject"));
    // Create is called on the class name, as there is no object yet; Free is called on an object.
    EXPECT_TRUE(object->MethodByName(u"Create")->IsClassMethod());
    EXPECT_EQ(object->MethodByName(u"Create")->ResultDataType(), tkClass);
    EXPECT_FALSE(object->MethodByName(u"Free")->IsClassMethod());
}

// A host can take routines out of the library before it compiles a script. A removed name is then
// unknown to the compiler, so its use fails before any statement runs, and what is left keeps
// working.
TEST(GeneralRegistration, ScriptsLoseWhatTheIdeRemovesAndKeepTheRest)
{
    ScriptRunner s(false);
    TatClass* general = s.scripter.SystemLibrary();
    // The position is looked up anew for each name, because a deletion moves the entries behind
    // it.
    for (const char16_t* name : {u"AssignFile", u"Reset", u"Rewrite", u"Append", u"CloseFile", u"Write", u"WriteLn",
                                 u"ReadLn", u"EOF", u"FilePos", u"FileSize", u"CreateOleObject",
                                 u"GetActiveOleObject", u"Machine", u"Scripter", u"ChDir"})
        general->Methods()->Delete(general->Methods()->IndexOf(QStringView(name)));
    // 90 routines less the 16 names removed above.
    EXPECT_EQ(general->Methods()->Count(), 74);
    // The declaration of v is there so that the removed routine is the only thing the compiler can
    // object to.
    for (const char* call : {"AssignFile(v, 'x')", "CreateOleObject('x')", "v := Machine", "ChDir('x')"})
        EXPECT_EQ(s.failure(QStringLiteral("var v: Variant;\nbegin\n  %1;\nend.").arg(call)).className,
                  "EatCompileError")
            << call;
    // An empty class name means that no error was raised. TObject.Create and Free belong to a
    // class and not to the library's list, so they survive the removals, here even through a
    // Variant.
    EXPECT_EQ(s.failure("var v: Variant;\nbegin\n  v := UpperCase('a');\n  v := TObject.Create;\n  v.Free;\nend.")
                  .className,
              "");
}
