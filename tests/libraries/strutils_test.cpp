// The library "StrUtils": its routines as functions (values from Free
// Pascal where it computes as Delphi does; the Soundex rules and the
// backward SearchBuf as this library defines them), and as scripts call
// them (registration, conversions, default arguments, the sixth argument of
// SearchBuf, the late-bound AddToStringArray, names it does not register).
#include "script_runner.h"

#include "engine/host/registry.h"
#include "libraries/strutils_routines.h"

#include <vector>

using namespace strutils;

namespace {

// The routine has already run when the table is built, so got holds its result and call is only
// the label printed on a failure. Keep the two in step when a case is changed.
struct TextCase {
    const char* call;
    QString got;
    const char* expected;
};

// Compares by content, so a null QString from a routine equals an expected "". A mismatch does not
// stop the remaining cases.
void expectTexts(std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected)) << c.call;
}

// Decodes the literal as UTF-8, which the cases with €, Ω and emoji depend on.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST(StrUtilsRoutines, TestsAndReplacements)
{
    // An empty search text is never contained, not even in an empty text, yet each text starts and
    // ends with it. The Text routines ignore case and the Str routines do not.
    const struct {
        const char* call;
        bool got;
        bool expected;
    } tests[] = {
        {"ContainsText('aBc', 'b')", ContainsText(s("aBc"), s("b")), true},
        {"ContainsText('abc', '')", ContainsText(s("abc"), QString()), false},
        {"ContainsText('', '')", ContainsText(QString(), QString()), false},
        {"ContainsStr('aBc', 'b')", ContainsStr(s("aBc"), s("b")), false},
        {"ContainsStr('abc', '')", ContainsStr(s("abc"), QString()), false},
        {"StartsText('AB', 'abc')", StartsText(s("AB"), s("abc")), true},
        {"StartsText('', 'abc')", StartsText(QString(), s("abc")), true},
        {"StartsStr('AB', 'abc')", StartsStr(s("AB"), s("abc")), false},
        {"StartsStr('', 'abc')", StartsStr(QString(), s("abc")), true},
        {"EndsText('BC', 'abc')", EndsText(s("BC"), s("abc")), true},
        {"EndsText('', 'abc')", EndsText(QString(), s("abc")), true},
        {"EndsStr('bc', 'abc')", EndsStr(s("bc"), s("abc")), true},
        {"EndsStr('abcd', 'abc')", EndsStr(s("abcd"), s("abc")), false},
        {"EndsStr('', 'abc')", EndsStr(QString(), s("abc")), true},
    };
    for (const auto& c : tests)
        EXPECT_EQ(c.got, c.expected) << c.call;

    // Replacement goes on behind the part just replaced, so 'aaa' with 'aa' to 'b' gives "ba", and
    // an empty pattern changes nothing. ReverseString has to keep the two UTF-16 units of an emoji
    // in order, or the result would no longer be valid text. StuffString appends when the start
    // lies past the end.
    expectTexts({
        {"ReplaceText('aAbA', 'a', 'x')", ReplaceText(s("aAbA"), s("a"), s("x")), "xxbx"},
        {"ReplaceStr('aAbA', 'a', 'x')", ReplaceStr(s("aAbA"), s("a"), s("x")), "xAbA"},
        {"ReplaceStr('abc', '', 'x')", ReplaceStr(s("abc"), QString(), s("x")), "abc"},
        {"ReplaceText('abc', '', 'x')", ReplaceText(s("abc"), QString(), s("x")), "abc"},
        {"ReplaceStr('aaa', 'aa', 'b')", ReplaceStr(s("aaa"), s("aa"), s("b")), "ba"},
        {"DupeString('ab', 3)", DupeString(s("ab"), 3), "ababab"},
        {"DupeString('ab', 0)", DupeString(s("ab"), 0), ""},
        {"DupeString('ab', -1)", DupeString(s("ab"), -1), ""},
        {"ReverseString('abc')", ReverseString(s("abc")), "cba"},
        {"ReverseString('a😀b')", ReverseString(s("a😀b")), "b😀a"},
        {"StuffString('abcdef', 3, 2, 'XY')", StuffString(s("abcdef"), 3, 2, s("XY")), "abXYef"},
        {"StuffString('abcdef', 10, 2, 'XY')", StuffString(s("abcdef"), 10, 2, s("XY")), "abcdefXY"},
        {"StuffString('abcdef', 2, 10, 'XY')", StuffString(s("abcdef"), 2, 10, s("XY")), "aXY"},
        {"StuffString('abcdef', 1, 0, 'XY')", StuffString(s("abcdef"), 1, 0, s("XY")), "XYabcdef"},
        // AStart - 1 wraps to the largest Cardinal, a count of -1 (Free
        // Pascal gives "Ybcdef").
        {"StuffString('abcdef', 0, 2, 'XY')", StuffString(s("abcdef"), 0, 2, s("XY")), "XYbcdef"},
    });
}

TEST(StrUtilsRoutines, SubstringsAndPositions)
{
    // Counts beyond the text are cut to it and negative ones give an empty result. MinInt is
    // tested for RightStr because 3 - MinInt does not fit into 32 bits. MidStr treats a start of 0
    // as 1 without shortening the count, so two characters still come back.
    expectTexts({
        {"LeftStr('abc', 2)", LeftStr(s("abc"), 2), "ab"},
        {"LeftStr('abc', 5)", LeftStr(s("abc"), 5), "abc"},
        {"LeftStr('abc', -1)", LeftStr(s("abc"), -1), ""},
        {"RightStr('abc', 2)", RightStr(s("abc"), 2), "bc"},
        {"RightStr('abc', 5)", RightStr(s("abc"), 5), "abc"},
        {"RightStr('abc', 0)", RightStr(s("abc"), 0), ""},
        {"RightStr('abc', -2)", RightStr(s("abc"), -2), ""},
        {"RightStr('abc', MinInt)", RightStr(s("abc"), INT32_MIN), ""},
        {"MidStr('abcdef', 0, 2)", MidStr(s("abcdef"), 0, 2), "ab"},
        {"MidStr('abcdef', 3, 2)", MidStr(s("abcdef"), 3, 2), "cd"},
        {"MidStr('abcdef', 5, 10)", MidStr(s("abcdef"), 5, 10), "ef"},
        {"MidStr('abcdef', 7, 1)", MidStr(s("abcdef"), 7, 1), ""},
        {"MidStr('abcdef', 2, -1)", MidStr(s("abcdef"), 2, -1), ""},
    });
    // Positions are 1-based and counted from the start of the text, not from the offset: searching
    // 'abcb' from 3 gives 4. An offset below 1 or past the end gives 0, as does an empty search
    // text, while an offset on the last character can still match.
    const struct {
        const char* call;
        int32_t got;
        int32_t expected;
    } positions[] = {
        {"PosEx('b', 'abcb')", PosEx(s("b"), s("abcb")), 2},
        {"PosEx('b', 'abcb', 3)", PosEx(s("b"), s("abcb"), 3), 4},
        {"PosEx('b', 'abcb', 0)", PosEx(s("b"), s("abcb"), 0), 0},
        {"PosEx('b', 'abcb', 5)", PosEx(s("b"), s("abcb"), 5), 0},
        {"PosEx('c', 'abc', 3)", PosEx(s("c"), s("abc"), 3), 3},
        {"PosEx('c', 'abc', 4)", PosEx(s("c"), s("abc"), 4), 0},
        {"PosEx('', 'abcb', 1)", PosEx(QString(), s("abcb"), 1), 0},
        {"PosEx('b', '', 1)", PosEx(s("b"), QString(), 1), 0},
        {"PosEx('cb', 'abcb', -1)", PosEx(s("cb"), s("abcb"), -1), 0},
        {"PosEx('B', 'abcb')", PosEx(s("B"), s("abcb")), 0},
    };
    for (const auto& c : positions)
        EXPECT_EQ(c.got, c.expected) << c.call;
}

// The byte routines and SearchBuf see the text in Windows-1252.
TEST(StrUtilsRoutines, AnsiBytes)
{
    // In Windows-1252 the euro sign is the byte 80 hex and é is E9 hex. The literal is split after
    // \x80 because the "a" that follows would otherwise be read as another hex digit.
    EXPECT_EQ(ToAnsi(s("€a é")), QByteArray("\x80" "a \xE9"));
    EXPECT_EQ(ToAnsi(s("aΩ😀b")), QByteArray("a??b"));   // one "?" per character
    // Converts all 256 byte values to text and back. This includes the few that Windows-1252
    // leaves unassigned, such as 81 hex, which must not turn into "?" on the way.
    QByteArray all(256, 0);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
    EXPECT_EQ(FromAnsi(QByteArray("\x80\x9F")), s("€Ÿ"));

    // The counts are bytes of the Windows-1252 form, so € counts as one. The whole text goes
    // through that form: Ω comes back as "?" even when nothing is cut off.
    expectTexts({
        {"LeftBStr('€uro', 1)", LeftBStr(s("€uro"), 1), "€"},
        {"LeftBStr('aΩb', 3)", LeftBStr(s("aΩb"), 3), "a?b"},
        {"RightBStr('naïve', 3)", RightBStr(s("naïve"), 3), "ïve"},
        {"RightBStr('abc', 5)", RightBStr(s("abc"), 5), "abc"},
        {"MidBStr('abcdef', 2, 3)", MidBStr(s("abcdef"), 2, 3), "bcd"},
        {"MidBStr('abcdef', 0, 2)", MidBStr(s("abcdef"), 0, 2), "ab"},
        {"MidBStr('abcdef', 9, 2)", MidBStr(s("abcdef"), 9, 2), ""},
    });
}

TEST(StrUtilsRoutines, SearchBuf)
{
    // The options are bits of a mask: a call without them searches forwards ignoring case, and a
    // mask without soDown searches backwards.
    const uint8_t down = soDown, matchCase = soMatchCase, wholeWord = soWholeWord;
    // The result is the text from the match to the end, so it shows which match was taken: in
    // 'onetwo two' the one at offset 3 gives "two two" and the one at 7 gives "two". Whole-word
    // search skips offset 3 because a letter precedes it. Forward search starts at SelStart +
    // SelLength, here 3 + 3 = 6. Backwards, the last character of the first candidate is at offset
    // SelStart, so 9 finds the match at 7 and 6 goes down to the one at 3.
    expectTexts({
        {"'one two', 7, 0, 0, 'TWO'", SearchBuf(s("one two"), 7, 0, 0, s("TWO")), "two"},
        {"'one two', 7, 0, 0, 'TWO', [soDown, soMatchCase]", SearchBuf(s("one two"), 7, 0, 0, s("TWO"), down | matchCase),
         ""},
        {"'one two', 7, 0, 0, 'two', [soDown, soMatchCase]", SearchBuf(s("one two"), 7, 0, 0, s("two"), down | matchCase),
         "two"},
        {"'onetwo two', 10, 0, 0, 'two'", SearchBuf(s("onetwo two"), 10, 0, 0, s("two")), "two two"},
        {"'onetwo two', 10, 0, 0, 'two', [soDown, soWholeWord]",
         SearchBuf(s("onetwo two"), 10, 0, 0, s("two"), down | wholeWord), "two"},
        {"' two', 4, 0, 0, 'two', [soDown, soWholeWord]", SearchBuf(s(" two"), 4, 0, 0, s("two"), down | wholeWord),
         "two"},
        {"'twofold two', 11, 0, 0, 'two', [soDown, soWholeWord]",
         SearchBuf(s("twofold two"), 11, 0, 0, s("two"), down | wholeWord), "two"},
        // Forwards from the end of the selection.
        {"'onetwo two', 10, 3, 3, 'two'", SearchBuf(s("onetwo two"), 10, 3, 3, s("two")), "two"},
        {"'onetwo two', 10, 3, 1, 'two'", SearchBuf(s("onetwo two"), 10, 3, 1, s("two")), "two"},
        {"'one two', 7, 5, 0, 'two'", SearchBuf(s("one two"), 7, 5, 0, s("two")), ""},
        // Backwards: the first candidate ends at SelStart.
        {"'onetwo two', 10, 10, 0, 'two', []", SearchBuf(s("onetwo two"), 10, 10, 0, s("two"), 0), "two"},
        {"'onetwo two', 10, 9, 0, 'two', []", SearchBuf(s("onetwo two"), 10, 9, 0, s("two"), 0), "two"},
        {"'onetwo two', 10, 6, 0, 'two', []", SearchBuf(s("onetwo two"), 10, 6, 0, s("two"), 0), "two two"},
        {"'onetwo two', 10, 10, 0, 'two', [soWholeWord]",
         SearchBuf(s("onetwo two"), 10, 10, 0, s("two"), wholeWord), "two"},
        // The selection's length does not count backwards (Free Pascal
        // finds "two two" here).
        {"'onetwo two', 10, 3, 3, 'two', []", SearchBuf(s("onetwo two"), 10, 3, 3, s("two"), 0), ""},
        // A whole word that begins the buffer is found backwards too.
        {"'two onetwo', 10, 10, 0, 'two', [soWholeWord]",
         SearchBuf(s("two onetwo"), 10, 10, 0, s("two"), wholeWord), "two onetwo"},
        {"'two', 3, 2, 0, 'two', [soWholeWord]", SearchBuf(s("two"), 3, 2, 0, s("two"), wholeWord), "two"},
        // ANSI upper-casing without soMatchCase.
        {"'Café', 4, 0, 0, 'CAFÉ'", SearchBuf(s("Café"), 4, 0, 0, s("CAFÉ")), "Café"},
        // The result runs to the end of the text, beyond BufLen.
        {"'abc def', 3, 0, 0, 'bc'", SearchBuf(s("abc def"), 3, 0, 0, s("bc")), "bc def"},
        // Nothing to search.
        {"'abc', 0, 0, 0, 'a'", SearchBuf(s("abc"), 0, 0, 0, s("a")), ""},
        {"'abc', 3, 0, 0, ''", SearchBuf(s("abc"), 3, 0, 0, QString()), ""},
        {"'abc', 3, -2, 0, 'a'", SearchBuf(s("abc"), 3, -2, 0, s("a")), ""},
        {"'abc', 3, 1, 0, 'a', []", SearchBuf(s("abc"), 3, 1, 0, s("a"), 0), "abc"},
        {"'abc', 3, -1, 0, 'a', []", SearchBuf(s("abc"), 3, -1, 0, s("a"), 0), ""},
    });
}

// BufLen never makes the search read beyond the text it was given: only the
// bytes the text has are examined.
TEST(StrUtilsRoutines, SearchBufReadsOnlyTheTextItWasGiven)
{
    // The text has only 7 bytes although BufLen claims 1000. In the next case "tw" at the end must
    // not be completed by whatever lies behind the text.
    EXPECT_EQ(SearchBuf(s("one two"), 1000, 0, 0, s("two")), s("two"));
    EXPECT_EQ(SearchBuf(s("one tw"), 1000, 0, 0, s("two")), QString());
    // The sum of start and length exceeds 32 bits and must not wrap into a usable offset.
    EXPECT_EQ(SearchBuf(s("one two"), INT32_MAX, INT32_MAX, INT32_MAX, s("two")), QString());
    EXPECT_EQ(SearchBuf(s("one two"), 1000, 999, 0, s("two"), 0), QString());
    EXPECT_EQ(SearchBuf(s("one two"), 1000, 8, 0, s("two"), soWholeWord), s("two"));
    // In 32 bits MinInt + MinInt would wrap to 0, exactly where the "a" stands. The empty result
    // shows that the start is treated as negative.
    EXPECT_EQ(SearchBuf(s("abc"), 1000, INT32_MIN, INT32_MIN, s("a"), soDown | soWholeWord), QString());
    // A shorter BufLen hides the rest.
    EXPECT_EQ(SearchBuf(s("one two"), 5, 0, 0, s("two")), QString());
}

TEST(StrUtilsRoutines, SoundexCodes)
{
    // A digit is added only when it differs from the code before it, and a vowel resets that code.
    // Tymczak gives T, 5 for m, 2 for c, nothing for z, then 2 for k after the a: T522. In Pfister
    // the f shares code 1 with P and drops out, leaving 2, 3, 6. Short codes are filled with
    // zeros, as in L000.
    expectTexts({
        {"Soundex('Robert')", Soundex(s("Robert")), "R163"},
        {"Soundex('robert')", Soundex(s("robert")), "R163"},
        {"Soundex('Tymczak')", Soundex(s("Tymczak")), "T522"},
        // The first letter's code counts as the previous one (Free Pascal
        // gives P123).
        {"Soundex('Pfister')", Soundex(s("Pfister")), "P236"},
        {"Soundex('Ashcraft')", Soundex(s("Ashcraft")), "A261"},   // H does not separate
        {"Soundex('Lee')", Soundex(s("Lee")), "L000"},
        {"Soundex('')", Soundex(QString()), ""},
        {"Soundex('Robert', 6)", Soundex(s("Robert"), 6), "R16300"},
        {"Soundex('Tymczak', 2)", Soundex(s("Tymczak"), 2), "T5"},
        // The length test follows appended digits only (Free Pascal: "R").
        {"Soundex('Robert', 1)", Soundex(s("Robert"), 1), "R163"},
        {"Soundex('1abc')", Soundex(s("1abc")), "1120"},
    });
    // The numbers pack the code R163: R is letter 17, and ((17 * 26 + 1) * 7 + 6) * 7 + 3 = 21752,
    // the word form. The integer form also carries the length: 21752 * 9 + 4 = 195772.
    EXPECT_EQ(SoundexInt(s("Robert")), 195772);
    EXPECT_EQ(SoundexInt(QString()), 0);
    EXPECT_EQ(SoundexWord(s("Robert")), 21752);
    EXPECT_EQ(SoundexWord(QString()), 0);
    EXPECT_EQ(DecodeSoundexWord(21752), s("R163"));

    for (const char* name : {"Robert", "Tymczak", "Pfister", "Lee", "Washington", "Gutierrez", "Jackson", "zz"}) {
        const QString text = s(name);
        EXPECT_EQ(DecodeSoundexWord(SoundexWord(text)), Soundex(text)) << name;
        // The length is packed into the number, so decoding gives back codes of each length from 2
        // to 8 without being told which one was used.
        for (int n = 2; n <= 8; ++n)
            EXPECT_EQ(DecodeSoundexInt(SoundexInt(text, n)), Soundex(text, n)) << name << ' ' << n;
        // Length 1 is compared separately: Soundex itself returns more than one character for it,
        // as "R163" above shows, while the packed number keeps only the letter.
        EXPECT_EQ(DecodeSoundexInt(SoundexInt(text, 1)), Soundex(text, 1).left(1)) << name;
    }

    // Robert and Rupert are both R163, and Rubin is R150. The pair Robert and Rubin therefore
    // differs at the default length but agrees at length 2, where both are R1. The comparisons
    // below follow from R163 sorting after R150.
    EXPECT_TRUE(SoundexSimilar(s("Robert"), s("Rupert")));
    EXPECT_FALSE(SoundexSimilar(s("Robert"), s("Rubin")));
    EXPECT_TRUE(SoundexSimilar(s("Robert"), s("Rubin"), 2));
    EXPECT_TRUE(SoundexProc(s("Smith"), s("Smyth")));
    EXPECT_TRUE(ResemblesText(s("Smith"), s("smyth")));
    EXPECT_FALSE(ResemblesText(s("Smith"), s("Jones")));
    EXPECT_EQ(SoundexCompare(s("Robert"), s("Rubin")), 1);
    EXPECT_EQ(SoundexCompare(s("Rubin"), s("Robert")), -1);
    EXPECT_EQ(SoundexCompare(s("Robert"), s("Rupert")), 0);
}

// ---------------------------------------------------------------------------
// Through scripts

TEST(StrUtilsLibrary, RegistersItsRoutinesPropertyAndConstants)
{
    ScriptRunner r;
    const TatClass* cls = r.scripter.ClassByName(QStringLiteral("TatStrUtilsLibrary"));
    ASSERT_NE(cls, nullptr);
    // Asserted rather than expected, because the fixed indexes up to 29 below would be out of
    // range in a shorter table. Adding or moving a registration changes these checks.
    ASSERT_EQ(cls->Methods()->Count(), 30);
    EXPECT_EQ(cls->Methods()->Items(0)->Name(), QStringLiteral("ResemblesText"));
    EXPECT_EQ(cls->Methods()->Items(12)->Name(), QStringLiteral("IfThen"));
    EXPECT_EQ(cls->Methods()->Items(29)->Name(), QStringLiteral("SoundexProc"));

    // Collects the names in registration order, so the expected list depends on that order too.
    // Only methods with exactly one default argument are taken.
    QStringList withDefault;
    for (int i = 0; i < cls->Methods()->Count(); ++i) {
        const TatMethod* m = cls->Methods()->Items(i);
        EXPECT_EQ(m->ByRefArgMask(), 0) << m->Name().toStdString();
        if (m->DefArgCount() == 1)
            withDefault << m->Name();
    }
    EXPECT_EQ(withDefault, QStringList({"IfThen", "SearchBuf", "PosEx", "Soundex", "SoundexInt", "SoundexSimilar",
                                        "SoundexCompare"}));
    const TatMethod* searchBuf = cls->MethodByName(QStringLiteral("SearchBuf"));
    EXPECT_EQ(searchBuf->ArgCount(), 6);
    EXPECT_EQ(searchBuf->ArgDefs()->Items(5)->DefaultValueText(), QStringLiteral("[soDown]"));
    const TatMethod* add = cls->MethodByName(QStringLiteral("AddToStringArray"));
    EXPECT_EQ(add->ResultDataType(), tkClass);
    EXPECT_EQ(add->ResultClassName(), QStringLiteral("TStringList"));
    EXPECT_EQ(cls->MethodByName(QStringLiteral("PosEx"))->ResultDataType(), tkInteger);

    const TatProperty* delimiters = cls->PropertyByName(QStringLiteral("WordDelimiters"));
    ASSERT_NE(delimiters, nullptr);
    EXPECT_EQ(delimiters->DataType(), tkInteger);
    EXPECT_FALSE(delimiters->Writeable());
    // Evaluated through a script as well, since the declaration alone does not show the type and
    // value a script receives.
    const Variant v = r.eval(QStringLiteral("WordDelimiters"));
    EXPECT_EQ(v.vt(), varInteger);
    EXPECT_EQ(v.rawInt32(), -1);

    // The constants are element numbers, not masks: an element n is bit 1 shl n in the options
    // argument. The set of soDown and soWholeWord is therefore 1 + 4 = 5, the number some
    // SearchBuf calls in these tests pass.
    const struct {
        const char* name;
        int value;
    } constants[] = {{"soDown", 0}, {"soMatchCase", 1}, {"soWholeWord", 2}};
    for (const auto& c : constants) {
        const Variant k = r.eval(QString::fromLatin1(c.name));
        EXPECT_EQ(k.vt(), varByte) << c.name;
        EXPECT_EQ(k.toInt32(), c.value) << c.name;
    }
}

TEST(StrUtilsLibrary, ConversionsResultsAndDefaults)
{
    ScriptRunner r;
    // The type code is part of each expectation: the byte routines return varString and the other
    // text routines varUString. Arguments are converted on the way in: '2,6' is read with a
    // decimal comma and rounded to 3 copies, and Null counts as empty text. DecodeSoundexWord uses
    // the low 16 bits, so adding 65536 changes nothing.
    const struct {
        const char* call;
        uint16_t vt;
        const char* text;
    } cases[] = {
        {"ContainsText('aBc', 'B')", varBoolean, "True"},
        {"ContainsText(Null, 'a')", varBoolean, "False"},
        {"StartsStr(12, 123)", varBoolean, "True"},
        {"ReplaceText('aAbA', 'a', 'x')", varUString, "xxbx"},
        {"DupeString('ab', '2,6')", varUString, "ababab"},
        {"DupeString('ab', -1)", varUString, ""},
        {"StuffString('abcdef', 3, 2, 'XY')", varUString, "abXYef"},
        {"RightStr('abc', 5)", varUString, "abc"},
        {"MidStr('abcdef', 0, 2)", varUString, "ab"},
        {"LeftBStr('abc', 2)", varString, "ab"},
        {"RightBStr('abc', 2)", varString, "bc"},
        {"MidBStr('abc', 2, 1)", varString, "b"},
        {"PosEx('b', 'abcb')", varInteger, "2"},
        {"PosEx('b', 'abcb', 3.4)", varInteger, "4"},
        {"PosEx('b', 'abcb', 0)", varInteger, "0"},
        {"PosEx('c', 'abc', 3)", varInteger, "3"},
        {"PosEx('c', 'abc', 4)", varInteger, "0"},
        {"IfThen(False, 'a')", varUString, ""},
        {"IfThen(True, 'a', 'b')", varUString, "a"},
        {"IfThen(1, 'a', 'b')", varUString, "a"},
        {"StrUtils.IfThen(False, 1, 2)", varUString, "2"},
        {"Soundex('Robert')", varUString, "R163"},
        {"Soundex('Robert', 6)", varUString, "R16300"},
        {"SoundexInt('Robert')", varInteger, "195772"},
        {"DecodeSoundexInt(195772)", varUString, "R163"},
        {"SoundexWord('Robert')", varInteger, "21752"},
        {"DecodeSoundexWord(21752 + 65536)", varUString, "R163"},
        {"SoundexSimilar('Robert', 'Rupert')", varBoolean, "True"},
        {"SoundexCompare('Robert', 'Rubin', 2)", varInteger, "0"},
        {"SoundexProc('Smith', 'Smyth')", varBoolean, "True"},
        {"ResemblesText('Smith', 'Jones')", varBoolean, "False"},
        {"ReverseString(123)", varUString, "321"},
        {"SearchBuf('one two', 7, 0, 0, 'TWO')", varUString, "two"},
        {"SearchBuf('onetwo two', 10, 0, 0, 'two', 5)", varUString, "two"},
        {"SearchBuf('onetwo two', 10, 0, 0, 'two', 256 + 5)", varUString, "two"},   // low 8 bits
    };
    for (const auto& c : cases) {
        const Variant v = r.eval(QString::fromLatin1(c.call));
        // Checked apart from the text because the integer 2 and the string "2" have the same text
        // form.
        EXPECT_EQ(v.vt(), c.vt) << c.call;
        EXPECT_EQ(VariantToString(v), QString::fromUtf8(c.text)) << c.call;
    }
    // The Boolean of IfThen takes the platform's strict conversion.
    const ScriptRunner::Failure f = r.failure(QStringLiteral("Emit(IfThen('maybe', 'a'));"));
    EXPECT_EQ(f.className, QStringLiteral("EVariantTypeCastError"));
}

// With five arguments SearchBuf uses {soDown}, whatever the slot of a
// sixth argument holds from an earlier call.
TEST(StrUtilsLibrary, SearchBufReadsNoSixthArgumentOfAFiveArgumentCall)
{
    ScriptRunner r;
    // The calls share one run, so a value left by one could reach the next. The first passes 3,
    // soDown with soMatchCase, and finds nothing for 'TWO'. If the second picked up that 3 it
    // would be empty too; finding "two" proves that the default was used.
    const QList<Variant> v = r.emitted(QStringLiteral("Emit(SearchBuf('one two', 7, 0, 0, 'TWO', 3));\n"
                                                  "Emit(SearchBuf('one two', 7, 0, 0, 'TWO'));\n"
                                                  "Emit(SearchBuf('one two', 7, 0, 0, 'TWO', 0));"));
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(VariantToString(v[0]), QString());
    EXPECT_EQ(VariantToString(v[1]), QStringLiteral("two"));
    EXPECT_EQ(VariantToString(v[2]), QString());   // backwards from 0
}

TEST(StrUtilsLibrary, UnregisteredNamesDoNotReachTheLibrary)
{
    ScriptRunner r;
    // The names must fail when the script is compiled; nothing is run. The last one is qualified
    // with the library's name, which must not make it resolve either.
    for (const char* call : {"AnsiContainsText('abc', 'b')", "AnsiReverseString('abc')", "StrUtils.AnsiLeftStr('abc', 1)"})
        EXPECT_FALSE(r.compileError(QStringLiteral("Emit(%1);").arg(QLatin1String(call))).isEmpty()) << call;
}

namespace {

// An automation object that records the late-bound calls made on it.
class RecordingDispatch : public VInterface {
public:
    // Has no methods of its own to call: what a script calls on it ends up in the installed
    // IDispatchCaller.
    bool isDispatch() const override { return true; }
};

// Stands in for the host's caller and writes each call as name/flags(arguments). Each argument is
// followed by a semicolon, so the number of arguments can be read from the record. The arguments
// are kept as text, without their types.
class RecordingCaller : public IDispatchCaller {
public:
    QStringList calls;
    Variant Invoke(VInterface* dispatch, const QString& name, int invokeFlags, std::vector<Variant>& args) override
    {
        QString call = QStringLiteral("%1/%2(").arg(name).arg(invokeFlags);
        for (const Variant& a : args)
            call += VariantToString(a) + u';';
        calls << call + u')';
        // Returns the index of the call just recorded, 0 for the first and 1 for the second, so a
        // test can tell which call a result belongs to.
        return Variant(int32_t(calls.size() - 1));
    }
};

} // namespace

TEST(StrUtilsLibrary, AddToStringArrayCallsAddLateBound)
{
    ScriptRunner r;
    RecordingCaller caller;
    // The caller is shared state outside this runner, and the one installed here is a local
    // variable. The previous one must be put back before the test ends, or a later call would use
    // a destroyed object.
    IDispatchCaller* previous = DispatchCaller();
    SetDispatchCaller(&caller);
    // Must be defined before the script is compiled, since the script refers to List by name.
    r.scripter.AddConstant(QStringLiteral("List"), Variant::fromInterface(new RecordingDispatch, true));
    const QList<Variant> v = r.emitted(QStringLiteral("Emit(AddToStringArray(List, 'a')); Emit(AddToStringArray(List, 2));"));
    // Restored before the ASSERT below, which leaves the test at once when it fails.
    SetDispatchCaller(previous);
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(VariantToString(v[1]), QStringLiteral("1"));   // the call's own result
    // The integer 2 reaches Add as an argument just like the string 'a', and the list itself is
    // not among the arguments.
    EXPECT_EQ(caller.calls, QStringList({"Add/3(a;)", "Add/3(2;)"}));

    // An object travels as an integer, which takes no late-bound calls.
    const ScriptRunner::Failure f = r.failure(QStringLiteral("Emit(AddToStringArray(12345, 'a'));"));
    EXPECT_EQ(f.className, QStringLiteral("EVariantInvalidOpError"));
    EXPECT_EQ(f.message, QStringLiteral("Invalid variant operation"));
}
