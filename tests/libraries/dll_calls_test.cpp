// Routines of dynamic libraries declared by scripts: the test library built
// beside the tests and the C library's libm, called when the scripter
// allows it, refused (and not even loaded) when it does not.
#include "script_runner.h"

#include "engine/compiler/script.h"
#include "engine/compiler/usedunits.h"
#include "engine/host/scriptinfo.h"
#include "libraries/dll_library.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>

namespace {

// The library's path is compiled in from a macro. The tests put it into the external clause of
// their scripts and into the expected error texts.
const QString kFixture = QStringLiteral(VORN_TEST_DLL);

// The declarations of the fixture's routines on a library file.
QString declarations(const QString& file)
{
    // A single arg call puts the file into every %1. Half shows a script name that differs from
    // the exported fx_half, and cos comes from the C library instead of the fixture. These are 11
    // routines, a number the test of loaded code counts on.
    return QStringLiteral(
               "function fx_add(a, b: Integer): Integer; cdecl; external '%1';\n"
               "function fx_scale(x: Double; factor: Integer): Double; cdecl; external '%1';\n"
               "function fx_double_in_place(var v: Integer): Integer; cdecl; external '%1';\n"
               "procedure fx_swap(var a, b: Double); cdecl; external '%1';\n"
               "function fx_strlen(s: PAnsiChar): Integer; cdecl; external '%1';\n"
               "function fx_greeting: PAnsiChar; cdecl; external '%1';\n"
               "function Half(x: Single): Single; cdecl; external '%1' name 'fx_half';\n"
               "function fx_big(x: Int64): Int64; cdecl; external '%1';\n"
               "function fx_byte(x: Byte): Byte; cdecl; external '%1';\n"
               "procedure fx_next_byte(var x: Byte); cdecl; external '%1';\n"
               "function cos(x: Double): Double; cdecl; external 'libm.so.6';\n")
        .arg(file);
}

// Renders values with their type where the display text has one, so that a result of the right
// value but the wrong type ("Integer:5" for "Double:5") still fails a comparison.
QStringList shown(const QList<Variant>& values)
{
    QStringList r;
    for (const Variant& v : values)
        r << VariantToDisplayText(v);
    return r;
}

bool isLoaded(const QString& file)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking does not
    // load it. A handle that is given counts as one more reference, which has to be closed or the
    // question itself would keep the library loaded.
    void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);  // drops only the reference taken here
    return handle != nullptr;
}

// A copy of the fixture under a name no test has loaded.
QString freshCopy(const QTemporaryDir& dir, const QString& name)
{
    // The loader treats a copy as a library of its own, so isLoaded on this path is not affected
    // by tests that have loaded the fixture itself.
    const QString path = dir.filePath(name);
    EXPECT_TRUE(QFile::copy(kFixture, path));
    return path;
}

} // namespace

TEST(ExternalRoutines, AllowedCallsMarshalArgumentsResultsAndVarArguments)
{
    ScriptRunner s;
    // Has to be set before the script runs: without it the first external call ends in the refusal
    // error.
    s.scripter.SetAllowDLLCalls(true);
    const QList<Variant> values = s.emitted(declarations(kFixture) + QStringLiteral(
        "var v: Integer; a, b: Double; c: Byte;\n"
        "begin\n"
        "  Emit(fx_add(2, 40));\n"
        "  Emit(fx_scale(1.25, 4));\n"
        "  v := 21; Emit(fx_double_in_place(v)); Emit(v);\n"
        "  a := 1.5; b := 2.5; fx_swap(a, b); Emit(a); Emit(b);\n"
        "  Emit(fx_strlen('héllo'));\n"
        "  Emit(fx_greeting);\n"
        "  Emit(Half(3));\n"
        "  Emit(fx_big(5000000));\n"
        "  Emit(fx_byte('A'));\n"
        "  c := 'A'; fx_next_byte(c); Emit(c);\n"
        "  Emit(cos(0));\n"
        "end."));
    // fx_double_in_place returns the old value 21 and leaves 42 in the variable. The length of
    // 'héllo' is 6 because é takes two bytes in UTF-8. fx_big multiplies by a million, which gives
    // a result that needs more than 32 bits. The byte variable comes back as the text B, not as
    // the number 66.
    EXPECT_EQ(shown(values), (QStringList{
                                 "Integer:42", "Double:5", "Integer:21", "Integer:42", "Double:2.5", "Double:1.5",
                                 "Integer:6", "UnicodeString:hello from the fixture", "Double:1.5",
                                 "5000000000000", "Byte:66", "UnicodeString:B", "Double:1"}));
}

// A short string holds at most 255 characters: a longer text arrives cut
// to its first 255, with the length byte 255.
TEST(ExternalRoutines, ShortStringArgumentsKeepAtMost255Characters)
{
    ScriptRunner s;
    s.scripter.SetAllowDLLCalls(true);
    QString text;
    // The letters run through A to Z over and over, so a text that is shifted or starts at the
    // wrong character does not match. None of them is a quote, so the text can go into a script
    // literal without escaping.
    for (int i = 0; i < 300; ++i)
        text += QChar(u'A' + i % 26);
    const QString declarations =
        QStringLiteral("function fx_short_length(s: ShortString): Integer; cdecl; external '%1';\n"
                       "function fx_short_text(s: ShortString): PAnsiChar; cdecl; external '%1';\n")
            .arg(kFixture);
    // Both sides of the limit and the empty text: 300 and 256 are cut to 255, while 255, 254, 1
    // and 0 arrive whole.
    for (int length : {300, 256, 255, 254, 1, 0}) {
        SCOPED_TRACE(length);
        const QString literal = u'\'' + text.left(length) + u'\'';
        const QList<Variant> values = s.emitted(
            declarations + QStringLiteral("begin\n  Emit(fx_short_length(%1));\n  Emit(fx_short_text(%1));\nend.")
                               .arg(literal));
        const int kept = std::min(length, 255);
        // The length and the text are checked by separate routines, so a wrong length byte shows
        // up apart from wrong characters.
        EXPECT_EQ(shown(values), (QStringList{QStringLiteral("Integer:%1").arg(kept),
                                              QStringLiteral("UnicodeString:") + text.left(kept)}));
    }
}

TEST(ExternalRoutines, RefusedCallsLoadNothingAndDeclarationsLoadNothing)
{
    QTemporaryDir dir;
    // Needs a file of its own: the fixture may already be loaded by another test in the same
    // process, and then the checks for "not loaded" would fail.
    const QString file = freshCopy(dir, QStringLiteral("librefused.so"));
    ScriptRunner s;
    s.compile(QStringLiteral("function fx_add(a, b: Integer): Integer; cdecl; external '%1';\n"
                             "begin\n  fx_add(1, 2);\nend.")
                  .arg(file));
    EXPECT_FALSE(isLoaded(file));  // declared and compiled: nothing loaded

    // The refusal comes at the call and before the library is opened. Its message names the
    // routine with an '@' in front, the form under which the script info lists it too.
    const ScriptRunner::Failure f = s.failureOf([&] { s.scripter.Execute(); });
    EXPECT_EQ(f.message, QStringLiteral("Cannot call external function \"@fx_add\". DLL calls not allowed in scripter."));
    EXPECT_FALSE(isLoaded(file));

    // The script is not compiled again: permission is looked at when the routine is called, so the
    // same code now runs and loads the library.
    s.scripter.SetAllowDLLCalls(true);
    s.scripter.Execute();
    EXPECT_TRUE(isLoaded(file));
}

TEST(ExternalRoutines, CallFailuresCarryTheLibraryAndArgumentTexts)
{
    ScriptRunner s;
    s.scripter.SetAllowDLLCalls(true);
    // The cases fail for different reasons: no such library, no such routine in the library, and
    // an argument type that cannot be passed. Arguments are counted from 0, and a type the library
    // does not know appears as the number -1 instead of a kind name.
    struct Case {
        QString declaration;
        QString call;
        QString message;
    } cases[] = {
        {"procedure Nothing; cdecl; external '/nonexistent/libnone.so';", "Nothing",
         "Cannot load library /nonexistent/libnone.so"},
        {QStringLiteral("procedure fx_missing; cdecl; external '%1';").arg(kFixture), "fx_missing",
         QStringLiteral("Function fx_missing not found in library %1").arg(kFixture)},
        {QStringLiteral("function fx_add(a: TUnknownThing; b: Integer): Integer; external '%1';").arg(kFixture),
         "fx_add(1, 2)", "Argument #0 value (-1) not supported"},
        {QStringLiteral("function fx_add(a: Integer; b: Interface): Integer; external '%1';").arg(kFixture),
         "fx_add(1, 2)", "Argument #1 value (vtInterface) not supported"},
    };
    for (const Case& c : cases) {
        const ScriptRunner::Failure f =
            s.failure(c.declaration + QStringLiteral("\nbegin\n  ") + c.call + QStringLiteral(";\nend."));
        EXPECT_EQ(f.message, c.message) << c.declaration.toStdString();
    }
}

TEST(ExternalRoutines, DeclarationsRecordConventionLibraryAndNameAndBindToTheDllLibrary)
{
    ScriptRunner s;
    s.compile(QStringLiteral("procedure P; external 'lib.so';\n"
                             "function F(A: Integer): Integer; stdcall; external 'k.so' name 'G';\n"
                             "begin\nend."));
    TatScriptInfo* info = s.scripter.ScriptInfo();
    // Three routines are listed although the script declares two, so the external ones are looked
    // up by name, with the '@' in front, rather than by index.
    ASSERT_EQ(info->Routines()->Count(), 3);
    const TatRoutineInfo* p = info->RoutineByName(QStringLiteral("@P"));
    const TatRoutineInfo* f = info->RoutineByName(QStringLiteral("@F"));
    ASSERT_TRUE(p && f);
    // P states neither a convention nor a name, so it gets the register convention and its own
    // name as the exported one. F states both, and both are kept as written.
    EXPECT_EQ(p->CallingConvention(), ccRegister);
    EXPECT_EQ(p->ExternalDll(), QStringLiteral("lib.so"));
    EXPECT_EQ(p->ExternalName(), QStringLiteral("P"));
    EXPECT_EQ(f->CallingConvention(), ccStdCall);
    EXPECT_EQ(f->ExternalDll(), QStringLiteral("k.so"));
    EXPECT_EQ(f->ExternalName(), QStringLiteral("G"));

    // One used unit "_DLL_" per bound routine; the library keeps the last file.
    TatUsedUnits* units = s.scripter.CurrentScript()->UsedUnits();
    int dllUnits = 0;
    for (int i = 0; i < units->Count(); ++i)
        dllUnits += units->Items(i)->UnitName() == QStringLiteral("_DLL_") ? 1 : 0;
    EXPECT_EQ(dllUnits, 2);
    // The lookup by class is what makes the static cast right. It gives null when the scripter
    // does not hold the library, hence the check before use.
    auto* dll = static_cast<TatDLL*>(s.scripter.FindLibraryByClass(LibraryClassOf<TatDLL>()));
    ASSERT_NE(dll, nullptr);
    EXPECT_EQ(dll->FileName(), QStringLiteral("k.so"));
    // Methods are registered under the script's name F, neither the exported name G nor the '@F'
    // of the script info.
    ASSERT_NE(dll->atClass()->MethodByName(u"F"), nullptr);
    EXPECT_EQ(dll->atClass()->MethodByName(u"F")->ArgCount(), 1);

    // A script without external routines drops the library again.
    s.compile(QStringLiteral("begin\nend."));
    EXPECT_EQ(s.scripter.FindLibraryByClass(LibraryClassOf<TatDLL>()), nullptr);
}

TEST(ExternalRoutines, KindNames)
{
    // 0 and 17 are the ends of the named range; a number outside it is returned as its own digits,
    // which is how -1 gets into the argument errors.
    EXPECT_EQ(VarRecKindName(0), QStringLiteral("vtInteger"));
    EXPECT_EQ(VarRecKindName(17), QStringLiteral("vtUnicodeString"));
    EXPECT_EQ(VarRecKindName(-1), QStringLiteral("-1"));
    EXPECT_EQ(VarRecKindName(18), QStringLiteral("18"));
}

TEST(ExternalRoutines, TheDllLibraryIsListedSecondAndLoadedOnRequestOnly)
{
    // Stops the test here if the list is shorter, since the loop below reads items 0 to 3 without
    // a check.
    ASSERT_GE(LibraryList().Count(), 4);
    QStringList names;
    for (int i = 0; i < 4; ++i)
        names << LibraryList().Items(i)->LibraryClass()->LibraryName();
    EXPECT_EQ(names, (QStringList{"General", "_DLL_", "Math", "StrUtils"}));
    // Explicit loading is why a new scripter does not have the library, as the last check shows,
    // until a script declares an external routine.
    EXPECT_TRUE(LibraryList().Items(1)->ExplicitLoad());
    ScriptRunner s;
    EXPECT_EQ(s.scripter.FindLibraryByClass(LibraryClassOf<TatDLL>()), nullptr);
}

// Compiled code that declares external routines binds them again when it is
// loaded, in the scripter that wrote it and in a fresh one; refused calls of
// loaded code give the refusal of compiled code.
TEST(ExternalRoutines, LoadedCompiledCodeBindsItsExternalRoutinesAgain)
{
    const QString source = declarations(kFixture) + QStringLiteral(
        "var v: Integer;\n"
        "begin\n"
        "  Emit(fx_add(2, 40));\n"
        "  v := 21; fx_double_in_place(v); Emit(v);\n"
        "  Emit(Half(3));\n"
        "end.");
    ScriptRunner writer;
    // Compiling and saving need no permission for library calls, as nothing is called yet.
    writer.compile(source);
    QBuffer saved;
    saved.open(QIODevice::ReadWrite);
    writer.scripter.SaveCodeToStream(saved);

    ScriptRunner other;
    for (ScriptRunner* s : {&writer, &other}) {
        SCOPED_TRACE(s == &writer ? "same scripter" : "another scripter");
        // The stream stands at its end after saving and again after the first pass, so each load
        // has to go back to the start.
        saved.seek(0);
        s->scripter.SetAllowDLLCalls(false);
        // Loading succeeds while calls are refused; the error appears only once the loaded code
        // runs and reaches fx_add.
        s->scripter.LoadCodeFromStream(saved);
        const ScriptRunner::Failure f = s->failureOf([&] { s->scripter.Execute(); });
        EXPECT_EQ(f.message,
                  QStringLiteral("Cannot call external function \"@fx_add\". DLL calls not allowed in scripter."));

        s->scripter.SetAllowDLLCalls(true);
        // Emit adds to this list, so it is emptied to make the comparison cover the permitted run
        // alone.
        s->values.clear();
        s->scripter.Execute();
        EXPECT_EQ(shown(s->values), (QStringList{"Integer:42", "Integer:42", "Double:1.5"}));

        // Loaded again, the code still holds one used unit "_DLL_" per routine.
        TatUsedUnits* units = s->scripter.CurrentScript()->UsedUnits();
        int dllUnits = 0;
        for (int i = 0; i < units->Count(); ++i)
            dllUnits += units->Items(i)->UnitName() == QStringLiteral("_DLL_") ? 1 : 0;
        // One unit for each of the 11 routines in declarations(), used by the script or not. A
        // routine added there changes this number. In the writer, units left over from its own
        // compile would make it larger.
        EXPECT_EQ(dllUnits, 11);
    }
}

// Numbers reach arguments of 8- and 16-bit integer and character types as
// their values, the lowest and the highest of each type too (the routines
// add one, wrapping as their types do); a text gives its first character's
// code; a number outside an integer type's range is refused as the variant
// conversion refuses it.
TEST(ExternalRoutines, NarrowIntegerAndCharacterArgumentsTakeNumbers)
{
    ScriptRunner s;
    s.scripter.SetAllowDLLCalls(true);
    // Several script names share one exported routine: fx_byte, for instance, is called with a
    // Byte and, as fx_char, with a Char. The declared type therefore decides how the argument is
    // converted.
    const QString decl = QStringLiteral(
        "function fx_byte(x: Byte): Byte; cdecl; external '%1';\n"
        "procedure fx_next_byte(var x: Byte); cdecl; external '%1';\n"
        "function fx_shortint(x: ShortInt): ShortInt; cdecl; external '%1' name 'fx_inc8';\n"
        "function fx_word(x: Word): Word; cdecl; external '%1' name 'fx_word';\n"
        "function fx_smallint(x: SmallInt): SmallInt; cdecl; external '%1' name 'fx_inc16';\n"
        "function fx_char(x: Char): Byte; cdecl; external '%1' name 'fx_byte';\n"
        "function fx_widechar(x: WideChar): Word; cdecl; external '%1' name 'fx_word';\n"
        "procedure fx_next_word(var x: Word); cdecl; external '%1';\n")
                             .arg(kFixture);
    struct Case {
        const char* call;
        // Either the display text of the result or, for a refused argument, "class: message".
        // fx_byte(2.6) gives 4 because 2.6 is rounded to 3 before the routine adds one; cutting
        // off the fraction would give 3. fx_byte(255) is in range and wraps to 0 in the routine,
        // while 256 never gets that far.
        const char* result;
    } cases[] = {
        {"fx_byte(65)", "Byte:66"},
        {"fx_byte(254)", "Byte:255"},
        {"fx_byte(0)", "Byte:1"},
        {"fx_byte(255)", "Byte:0"},
        {"fx_byte('A')", "Byte:66"},
        {"fx_byte(2.6)", "Byte:4"},
        {"fx_shortint(-128)", "-127"},
        {"fx_shortint(126)", "127"},
        {"fx_shortint(127)", "-128"},
        {"fx_word(65534)", "Word:65535"},
        {"fx_word(1000)", "Word:1001"},
        {"fx_word(65535)", "Word:0"},
        {"fx_smallint(-32768)", "Smallint:-32767"},
        {"fx_smallint(300)", "Smallint:301"},
        {"fx_smallint(32767)", "Smallint:-32768"},
        {"fx_char(65)", "Byte:66"},
        {"fx_char('a')", "Byte:98"},
        {"fx_widechar(1000)", "Word:1001"},
        {"fx_byte(256)", "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Byte)"},
        {"fx_byte(-1)", "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Byte)"},
        {"fx_shortint(128)",
         "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (ShortInt)"},
        {"fx_word(65536)", "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Word)"},
        {"fx_smallint(-32769)",
         "EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Smallint)"},
        {"fx_byte(300.0)", "EVariantOverflowError: Overflow while converting variant of type (Double) into type (Byte)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        QString text;
        // When the call succeeds the failure has an empty class name and text holds the result;
        // when it throws, text stays empty. The check below picks whichever applies.
        const ScriptRunner::Failure f =
            s.failureOf([&] { text = VariantToDisplayText(s.eval(QString::fromLatin1(c.call), decl)); });
        EXPECT_EQ(f.className.isEmpty() ? text : f.className + QStringLiteral(": ") + f.message,
                  QString::fromLatin1(c.result));
    }
    // By reference: a number goes in as its value, the variable gets back
    // the one-character text of the byte, or the number of the word.
    const QList<Variant> values = s.emitted(decl + QStringLiteral(
        "var b, w: Variant;\n"
        "begin\n"
        "  b := 65; fx_next_byte(b); Emit(b);\n"
        "  w := 1000; fx_next_word(w); Emit(w);\n"
        "end."));
    // Both variables come back as a text of one character: 65 becomes 66, the letter B, and 1000
    // becomes the character with code 1001.
    EXPECT_EQ(shown(values), (QStringList{"UnicodeString:B", "UnicodeString:" + QString(QChar(1001))}));
}
// Compiling again frees the methods of every external routine the script
// declared, whatever library each named: a routine of the earlier code is
// unknown, not a call through a freed record.
TEST(ExternalRoutines, RecompiledCodeKeepsNoRoutineOfTheEarlierCode)
{
    QTemporaryDir dir;
    const QString other = freshCopy(dir, QStringLiteral("libother.so"));
    ScriptRunner s;
    s.scripter.SetAllowDLLCalls(true);
    // Two different files on purpose: the library keeps only the last one bound, here the fixture,
    // so methods freed by that file name alone would leave fx_big of the other file behind.
    s.compile(QStringLiteral("function fx_big(x: Int64): Int64; cdecl; external '%1';\n"
                             "function fx_add(a, b: Integer): Integer; cdecl; external '%2';\nbegin\nend.")
                  .arg(other, kFixture));
    // fx_add is declared again and stays known, while fx_big is not. The position 3,18 is the
    // semicolon after the call.
    EXPECT_EQ(s.compileError(QStringLiteral("function fx_add(a, b: Integer): Integer; cdecl; external '%1';\n"
                                            "begin\n  Emit(fx_big(5));\nend.")
                                 .arg(kFixture)),
              QStringLiteral("Unknown method or routine: 'fx_big'.\r\nSource position: 3,18"));

    // Another script bound the library last: clearing the first script
    // still frees the first script's methods.
    TatScript* first = s.scripter.CurrentScript();
    first->SetSourceCode(QStringLiteral("function fx_big(x: Int64): Int64; cdecl; external '%1';\nbegin\nend.")
                             .arg(other)
                             .split(u'\n'));
    // Compiled by itself, so the methods for fx_big belong to this script and not to the one added
    // next.
    first->Compile();
    TatScript* second = s.scripter.Scripts()->Add();
    // Makes the new script the current one, so that the compile below binds fx_add for it and
    // leaves the first script's code as it is.
    s.scripter.SetCurrentScript(second);
    s.compile(QStringLiteral("function fx_add(a, b: Integer): Integer; cdecl; external '%1';\nbegin\nend.")
                  .arg(kFixture));
    // The first script gets a source without external routines while the library was last bound by
    // the second. The second must then no longer find fx_big, though it shares the library with
    // the first.
    first->SetSourceCode(QStringList{QStringLiteral("begin"), QStringLiteral("end.")});
    EXPECT_EQ(s.compileError(QStringLiteral("function fx_add(a, b: Integer): Integer; cdecl; external '%1';\n"
                                            "begin\n  Emit(fx_big(5));\nend.")
                                 .arg(kFixture)),
              QStringLiteral("Unknown method or routine: 'fx_big'.\r\nSource position: 3,18"));
}
