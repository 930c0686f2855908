// The scripts' environment of the main window: what is taken away, the
// script objects, the 48 constants, the string list and TRegEx as scripts
// use them, and the completion words.
#include "ide/corvane_string_list.h"
#include "ide/script_environment.h"

#include "domain/models/audit_step_state.h"
#include "engine/errors.h"
#include "engine/host/component.h"
#include "engine/host/registry.h"
#include "engine/host/library.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "engine/vm/machine.h"
#include "platform/rtl/collation.h"
#include "project/accessor_objects.h"
#include "project/data_accessor.h"
#include "project/dynamic_ui_configuration.h"
#include "project/project.h"

#include "common/qstring_print.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Turns a failure into a value to compare: the message of an engine Exception, or an empty string
// when f completes. Exceptions of other types pass through to the test framework.
template<class F>
QString errorText(F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    return QString();
}

// A scripter set up as the main window sets it up, with a host routine
// Emit(x) that writes the text of x and a line feed to output.
struct IdeScripter {
    // The objects outlive the scripter that refers to them.
    TScriptObjects objects;
    TProject project;
    TatScripter scripter;
    QString output;
    // The emitted values in their own types, for tests that check more than the text, such as the
    // varInteger check of the constants.
    QList<Variant> values;
    // Lines logged by the project. Unlike output and values, it is not cleared by run, so it
    // gathers the lines of all runs in a test.
    QStringList log;

    // before runs on the bare scripter, before the environment is built.
    explicit IdeScripter(const std::function<void(IdeScripter&)>& before = nullptr)
    {
        // Emit is defined ahead of the before hook so that a script compiled in the hook can
        // already call it.
        scripter.DefineMethod(QStringLiteral("Emit"), 1, tkNone, nullptr, MachineMethod<&IdeScripter::emitValue>(this));
        if (before)
            before(*this);
        ApplyScripterSettings(scripter);
        BuildScriptEnvironment(scripter, project, objects);
        // The handler refers to this object, as Emit does, so an IdeScripter must not be moved
        // after construction.
        project.SetOnLog([this](TObject*, const QString& line) { log << line; });
    }
    void emitValue(TatVirtualMachine& m)
    {
        values << m.GetInputArg(0);
        output += VariantToString(m.GetInputArg(0)) + u'\n';
    }
    void compile(const QString& text)
    {
        // The source is given as a list of lines, which is why scripts in these tests separate
        // their lines with a plain line feed.
        scripter.SetSourceCode(text.split(u'\n'));
        scripter.Compile();
    }
    QString run(const QString& text)
    {
        // Clearing first makes the returned text that of this run alone. The script objects are
        // not reset, so what one run stores in State can be read by the next.
        output.clear();
        values.clear();
        compile(text);
        scripter.Execute();
        return output;
    }
    QString compileError(const QString& text)
    {
        // Only compiles, so an error here shows that the script was refused before any of it ran.
        return errorText([&] { compile(text); });
    }
    QString runError(const QString& text)
    {
        // Goes through run and therefore also returns compile errors; a test that must tell the
        // two stages apart needs compileError for the first.
        return errorText([&] { run(text); });
    }
};

// Deriving from both classes lets the test bodies use scripter, run and log directly, and gives
// each TEST_F a newly built environment.
struct Environment : IdeScripter, ::testing::Test {};

// The script at the end sets x to 0, so evaluating 10 div x would raise a division error. Getting
// just "2" shows that the false left operand stopped the evaluation.
TEST_F(Environment, TheScripterIsSetUpAsTheIdeNeedsIt)
{
    EXPECT_EQ(scripter.DefaultLanguage(), slPascal);
    EXPECT_TRUE(scripter.ShortBooleanEval());
    EXPECT_FALSE(scripter.SaveCompiledCode());
    EXPECT_FALSE(scripter.AllowDLLCalls());
    EXPECT_FALSE(scripter.CallExecHookEvent());
    EXPECT_FALSE(scripter.LibOptions().UseScriptFiles());
    EXPECT_EQ(scripter.LibOptions().SearchPath(), QStringList({"$(CURDIR)", "$(APPDIR)"}));
    // Short-circuit: the right operand is not evaluated.
    EXPECT_EQ(run(QStringLiteral("var x: Integer;\nbegin\n  x := 0;\n  if (x <> 0) and (10 div x > 1) then Emit(1);\n"
                                 "  Emit(2);\nend.")),
              QStringLiteral("2\n"));
}

// The forms and controls a scripter of the IDE may hold, as the test makes
// them: under the names of the removed classes.
void registerFormClasses(IdeScripter& e)
{
    // The real form classes are not needed: lookup and removal go by name, so TComponent is
    // registered under each name of the list.
    for (const char* name : RemovedScriptClasses)
        e.scripter.DefineClass(TComponent::StaticClass(), QString::fromLatin1(name));
}

struct EnvironmentWithForms : IdeScripter, ::testing::Test {
    // The classes are registered through the before hook, so they exist when
    // BuildScriptEnvironment runs. Registered later they would not be removed; left out, the
    // checks for missing classes would pass without testing the removal.
    EnvironmentWithForms() : IdeScripter(registerFormClasses) {}
};

TEST_F(EnvironmentWithForms, RemovedRoutinesAndClassesAreUnknownToScripts)
{
    // A scripter holds every routine of the list.
    TatScripter bare;
    // Makes sure each name in the list is a real routine. A misspelt name would otherwise pass the
    // checks below, since it is missing from the environment anyway.
    for (const char* name : RemovedScriptRoutines)
        EXPECT_NE(bare.SystemLibrary()->MethodByName(QString::fromLatin1(name)), nullptr) << name;

    for (const char* name : RemovedScriptRoutines) {
        EXPECT_EQ(scripter.SystemLibrary()->MethodByName(QString::fromLatin1(name)), nullptr) << name;
        const QString error = compileError(QStringLiteral("begin\n  %1(1);\nend.").arg(QString::fromLatin1(name)));
        // The message must quote the routine's name, which ties the error to the unknown
        // identifier and not to something else in the call, such as its single argument.
        EXPECT_TRUE(error.contains(QStringLiteral("'%1'").arg(QString::fromLatin1(name)))) << name << ": " << error.toStdString();
    }
    for (const char* name : RemovedScriptClasses) {
        EXPECT_EQ(scripter.ClassByName(QString::fromLatin1(name)), nullptr) << name;
        // Compiling is enough to show the removal, since the class name has to be resolved there;
        // the quoted name is checked as for the routines.
        const QString error =
            compileError(QStringLiteral("begin\n  Emit(%1.Create(nil));\nend.").arg(QString::fromLatin1(name)));
        EXPECT_TRUE(error.contains(QStringLiteral("'%1'").arg(QString::fromLatin1(name)))) << name << ": " << error.toStdString();
    }
    // What stays: the rest of the system library and the other classes.
    EXPECT_EQ(run(QStringLiteral("begin\n  Emit(UpperCase('a') + IntToStr(Length('abc')));\nend.")),
              QStringLiteral("A3\n"));
}

TEST(EnvironmentOrder, CodeCompiledBeforeTheRemovalsStillRuns)
{
    // A script compiled while the form classes were still registered (in
    // front of the string list's entry) binds to the entries it named.
    IdeScripter* built = nullptr;
    // The hook's order matters: the form classes come first, then the string list, then the script
    // is compiled. When the environment is built afterwards, entries ahead of the string list
    // disappear, and the compiled code must still reach the list's own entry.
    IdeScripter e([&](IdeScripter& bare) {
        registerFormClasses(bare);
        // The environment that normally provides this class is not built yet, so the hook
        // registers it for the script to compile.
        bare.scripter.DefineClassByRTTI(TCorvaneStringList::StaticClass());
        bare.compile(QStringLiteral("var l;\nbegin\n  l := TCorvaneStringList.CreateList;\n  l.Add('x');\n"
                                    "  Emit(l.CommaText);\n  l.Free;\nend."));
        built = &bare;
    });
    // Shows that the hook ran, and that it ran on this very object and not on a copy.
    ASSERT_EQ(built, &e);
    // The premise of the test: the form classes really are gone by now. If they were still there,
    // running the script would prove nothing.
    ASSERT_EQ(e.scripter.ClassByName(QStringLiteral("TForm")), nullptr);
    // Executes what the hook compiled. Calling run here would compile the text again against the
    // finished environment and miss the point.
    e.scripter.Execute();
    EXPECT_EQ(e.output, QStringLiteral("x\n"));
}

TEST_F(Environment, TheSampleScriptCompilesAndRuns)
{
    // The text has routines but no main block, so Calculate is started by name. It calls
    // DoSomething, declared above it, and both write to the log.
    compile(QStringLiteral("function DoSomething;\nbegin\n"
                           "    vorn.LogString(vorn.TableLookupDual('duct sealing electricity', 'boiler', 'ccf'));\n"
                           "end;\n\n// function Calculate is called by VORN\nfunction Calculate;\nbegin\n"
                           "    result := vorn.GetProperty('Ductless Type');\n    vorn.LogString(result);\n"
                           "    DoSomething;\nend;"));
    scripter.ExecuteSubroutine(QStringLiteral("Calculate"));
    // Checks only that something was logged; the values looked up are not compared.
    EXPECT_FALSE(log.isEmpty());
}

TEST_F(Environment, TheFortyEightConstants)
{
    // The colours have their top bit set, so as 32-bit integers they are negative: 0xFF009900 is
    // -16738048. The cast from an unsigned literal states the bits as written while comparing as
    // the script's signed Integer.
    const struct {
        const char* name;
        int32_t value;
    } integers[] = {
        {"CorvaneBrandGreen", int32_t(0xFF009900u)}, {"CorvaneLightGreen", int32_t(0xFFD6EFD5u)},
        {"CorvanePrimaryBlue", int32_t(0xFF007FCFu)}, {"CorvaneLightBlue", int32_t(0xFFBAE2FBu)},
        {"CorvaneDarkGray", int32_t(0xFF222222u)}, {"CorvaneMediumGray", int32_t(0xFF777777u)},
        {"CorvaneLightGray", int32_t(0xFFCCCCCCu)}, {"CorvaneVeryLightGray", int32_t(0xFFEEEEEEu)},
        {"CorvaneDangerRed", int32_t(0xFFCC0000u)}, {"CorvaneActiveYellow", -2100},
        {"CRecommnededInstallationStateNotInstalled", 0}, {"CRecommnededInstallationStateInstalled", 1},
        {"CRecommnededInstallationStateInstalledFailed", 2},
        {"hisUnchanged", 0}, {"hisAssessed", 1}, {"hisNotInstalled", 2}, {"hisInstalled", 3},
        {"hisInstallFailed", 4}, {"hisNotInspected", 5}, {"hisInspected", 6}, {"hisInspectFailed", 7},
        {"hisNotInstalledCallback", 8}, {"hisInstalledCallback", 9}, {"hisInstallCallbackFailed", 10},
        {"hisCreated", 11}, {"hisDeleted", 12}, {"hisRecovered", 13},
        {"valTrue", 2}, {"valDefault", 0}, {"valFalse", 1}, {"valIgnore", -1}, {"valDontChange", -1},
        {"valIsEmpty", -1},
        {"valEquals", 0}, {"valLess", 1}, {"valGreater", 2}, {"valNotEqual", 3}, {"valLessOrEqual", 4},
        {"valGreaterOrEqual", 5}, {"valInRange", 6}, {"valNotInRange", 7}, {"valIsNullOrEmpty", 8},
        {"valIsNotNullOrEmpty", 9}, {"valAlways", 10},
    };
    const struct {
        const char* name;
        const char* value;
    } texts[] = {
        {"CPDFAnnotationSignature", "signature"}, {"CPDFAnnotationCheckmark", "checkmark"},
        {"CPDFAnnotationText", "text"}, {"CPDFAnnotationDate", "date"},
    };
    // Stops the build when a row is added or dropped without the total being changed. With four
    // texts, the integers must number 44.
    static_assert(std::size(integers) + std::size(texts) == 48);
    QString script = QStringLiteral("begin\n");
    // One Emit per row, integers first and texts after, so the position in values tells which
    // constant was read.
    for (const auto& c : integers)
        script += QStringLiteral("  Emit(%1);\n").arg(QString::fromLatin1(c.name));
    for (const auto& c : texts)
        script += QStringLiteral("  Emit(%1);\n").arg(QString::fromLatin1(c.name));
    run(script + QStringLiteral("end."));
    // An assertion that ends the test, because the loops below index values without checking its
    // size.
    ASSERT_EQ(values.size(), 48);
    for (size_t i = 0; i < std::size(integers); ++i) {
        // The type is checked as well as the number, since a value of another numeric type could
        // convert to the same number.
        EXPECT_EQ(values[qsizetype(i)].vt(), varInteger) << integers[i].name;
        EXPECT_EQ(values[qsizetype(i)].toInt32(), integers[i].value) << integers[i].name;
    }
    // The texts follow the 44 integers, so texts[0] is found at values[44].
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(VariantToString(values[qsizetype(std::size(integers) + i)]), QString::fromLatin1(texts[i].value))
            << texts[i].name;
}

TEST_F(Environment, TheFourScriptObjects)
{
    EXPECT_EQ(run(QStringLiteral(
                  "begin\n"
                  "  Emit(DynamicUIConfiguration.isEnabledPhotoButton);\n"
                  "  Emit(DynamicUIConfiguration.isDrawingsDisabled);\n"
                  "  State.isEnabled := True;\n"
                  "  State.leftButtonText := 'Go';\n"
                  "  VORN.LogString('hello');\n"
                  "  Emit(Utilities.items.Count);\n"
                  "  Emit(Utilities.items[0].FuelType + ' ' + Utilities.items[1].Name + ' ' + Utilities.items[4].Name);\n"
                  "  Emit(Utilities.items[2].Cost + Utilities.items[2].UsagePeak);\n"
                  "  Emit(Utilities.items[3].AccountNumber);\n"
                  "end.")),
              QStringLiteral("True\nFalse\n5\nElectricity Gasco Propaneco\n300\n12345\n"));
    // VORN writes through its owner, the project.
    EXPECT_EQ(objects.accessor->Owner(), &project);
    // The script's LogString call arrives here through the project's log handler; the log is
    // searched for the text, so other lines in it do no harm.
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("hello"))) << log.join(u"\n").toStdString();
    // The objects keep what scripts stored, run after run.
    EXPECT_TRUE(objects.State->isEnabled);
    // This is a second script, compiled anew, yet it reads the 'Go' stored by the first one,
    // because State lives in objects and not in the script.
    EXPECT_EQ(run(QStringLiteral("begin\n  Emit(State.leftButtonText);\nend.")), QStringLiteral("Go\n"));
    const QStringList names = {"Voltco", "Gasco", "Oilco", "Waterco", "Propaneco"};
    const QStringList fuels = {"Electricity", "Gas", "Oil", "Water", "Propane"};
    // Has to hold before the loop, which reads items 0 to 4 by index.
    ASSERT_EQ(objects.utilities->items->Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(objects.utilities->items->Items(i)->Name, names[i]);
        EXPECT_EQ(objects.utilities->items->Items(i)->FuelType, fuels[i]);
        EXPECT_EQ(objects.utilities->items->Items(i)->UnitCostPeak, 1.0);
    }
}

// State offers FromJSONString as a class operation beside ToJSONString:
// an empty text gives the defaults, a member alone leaves the other fields
// at their zero values, a text with no object in it gives none.
TEST_F(Environment, StateReadsAndWritesItsJsonText)
{
    // The script frees each object that FromJSONString gives it. The empty text yields visible,
    // not completed and "Open..."; the text with one member yields completed, not visible and an
    // empty caption, which the brackets make visible as "[]". The nil result needs no Free.
    EXPECT_EQ(run(QStringLiteral(
                  "var s: Variant;\n"
                  "begin\n"
                  "  s := State.FromJSONString('');\n"
                  "  Emit(s.isVisible); Emit(s.isCompleted); Emit(s.rightButtonText);\n"
                  "  s.Free;\n"
                  "  s := State.FromJSONString('{\"isCompleted\":true}');\n"
                  "  Emit(s.isCompleted); Emit(s.isVisible); Emit('[' + s.rightButtonText + ']');\n"
                  "  Emit(s.ToJSONString);\n"
                  "  s.Free;\n"
                  "  Emit(State.FromJSONString('null') = nil);\n"
                  "end.")),
              QStringLiteral("True\nFalse\nOpen...\nTrue\nFalse\n[]\n"
                             "{\"isCompleted\":true,\"isEnabled\":false,\"isVisible\":false,"
                             "\"isLeftButtonVisible\":false,\"isRightButtonVisible\":false,"
                             "\"isInfoButtonVisible\":false,\"leftButtonText\":\"\",\"rightButtonText\":\"\","
                             "\"infoButtonText\":\"\",\"leftButtonGlyph\":\"\",\"rightButtonGlyph\":\"\","
                             "\"infoButtonGlyph\":\"\"}\nTrue\n"));
}

TEST_F(Environment, CreateListGivesAnEmptyStringList)
{
    // The first list comes from CreateList, the second from the ancestor's Create. The last two
    // checks show that the second is a TStringList but not a TCorvaneStringList.
    EXPECT_EQ(run(QStringLiteral("var l;\nbegin\n  l := TCorvaneStringList.CreateList;\n  Emit(l.Count);\n"
                                 "  Emit(l.Sorted);\n  Emit(l.Text = '');\n  Emit(l.Delimiter);\n  l.Free;\nend.")),
              QStringLiteral("0\nFalse\nTrue\n44\n"));   // a Char reads as its code
    // The ancestor is registered with it, and creates as TObject does.
    EXPECT_EQ(run(QStringLiteral("var l;\nbegin\n  l := TStringList.Create;\n  l.Add('a');\n  Emit(l.Count);\n"
                                 "  Emit(l is TStringList);\n  Emit(l is TCorvaneStringList);\n  l.Free;\nend.")),
              QStringLiteral("1\nTrue\nFalse\n"));
}

TEST_F(Environment, TheStringListMembersFromAScript)
{
    // Each body runs on a new list named l. Some results worth knowing: setting Values['k'] to ''
    // removes the entry, so only n=1 is left; Text ends with a line break even if none was
    // assigned; in a sorted list 'C' counts as a duplicate of 'c' and is dropped while Duplicates
    // is 0, but with Duplicates at 1 the second 'c' is kept.
    const struct {
        const char* body;
        const char* expected;
    } cases[] = {
        {"l.Add('b'); Emit(l.Add('a')); Emit(l.Count); Emit(l[0] + l.Strings[1]);", "1\n2\nba\n"},
        {"l.Add('a'); l.Add('c'); l.Insert(1, 'b'); l.Delete(0); Emit(l.CommaText);", "b,c\n"},
        {"l.Add('a'); l[0] := 'z'; l.Strings[0] := l[0] + 'y'; Emit(l[0]);", "zy\n"},
        {"l.Add('a'); l.Clear; Emit(l.Count);", "0\n"},
        {"l.Add('Alpha'); l.Add('beta'); Emit(l.IndexOf('BETA')); Emit(l.IndexOf('x'));", "1\n-1\n"},
        {"l.Text := 'one' + #13#10 + 'two'; Emit(l.Count); Emit(l.Text = 'one' + #13#10 + 'two' + #13#10);",
         "2\nTrue\n"},
        {"l.CommaText := 'a, \"b c\",d'; Emit(l.Count); Emit(l[1]); Emit(l.CommaText);", "3\nb c\na,\"b c\",d\n"},
        {"l.Delimiter := ';'; l.DelimitedText := 'x;y'; Emit(l.Count); Emit(l.DelimitedText);", "2\nx;y\n"},
        {"l.Add('k=v'); l.Values['n'] := '1'; Emit(l.Names[0] + l.Names[1]); Emit(l.Values['K']); "
         "l.Values['k'] := ''; Emit(l.CommaText);",
         "kn\nv\nn=1\n"},
        {"l.Add('c'); l.Add('A'); l.Add('b'); l.Sort; Emit(l.CommaText);", "A,b,c\n"},
        {"l.Sorted := True; l.Add('c'); l.Add('a'); l.Add('C'); Emit(l.CommaText); Emit(l.Duplicates);",
         "a,c\n0\n"},
        {"l.Sorted := True; l.Duplicates := 1; l.Add('c'); l.Add('c'); Emit(l.Count);", "2\n"},
    };
    for (const auto& c : cases) {
        // The body goes between creation and Free, so it must be complete statements with closing
        // semicolons and must leave l referring to the list.
        const QString script = QStringLiteral("var l;\nbegin\n  l := TCorvaneStringList.CreateList;\n  %1\n"
                                              "  l.Free;\nend.")
                                   .arg(QString::fromUtf8(c.body));
        QString got;
        // If the script raises, got stays empty and the message is in error, which is compared
        // first so that the cause shows up ahead of the wrong output.
        const QString error = errorText([&] { got = run(script); });
        EXPECT_EQ(error, QString()) << c.body;
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.body;
    }
    // The list's errors reach the script.
    EXPECT_TRUE(runError(QStringLiteral("var l;\nbegin\n  l := TCorvaneStringList.CreateList;\n  l.Delete(3);\nend."))
                    .contains(QStringLiteral("List index out of bounds (3)")));
    // Here the script catches the error itself: the handler reads the class and message of the
    // last exception, and the run then goes on to l.Free. An uncaught error would have reached C++
    // as an Exception instead.
    EXPECT_EQ(run(QStringLiteral("var l;\nbegin\n  l := TCorvaneStringList.CreateList;\n  l.Sorted := True;\n"
                                 "  try\n    l.Insert(0, 'x');\n  except\n    Emit(LastExceptionClassName);\n"
                                 "    Emit(LastExceptionMessage);\n  end;\n  l.Free;\nend.")),
              QStringLiteral("EStringListError\nOperation not allowed on sorted list\n"));
}

TEST_F(Environment, TheStringListsFileMembersAreNotThere)
{
    for (const char* name : {"LoadFromFile", "SaveToFile"}) {
        // runError accepts a failure at either stage, so the test does not depend on whether the
        // member is looked up when compiling or when running.
        const QString error = runError(QStringLiteral("var l;\nbegin\n  l := TCorvaneStringList.CreateList;\n"
                                                      "  l.%1('x.txt');\nend.")
                                           .arg(QString::fromLatin1(name)));
        // The member's name must be in the message, so an error about the file 'x.txt' alone would
        // not satisfy the test.
        EXPECT_TRUE(error.contains(QString::fromLatin1(name))) << error.toStdString();
    }
}

TEST_F(Environment, TRegExIsARecordScriptsCreateAndFree)
{
    // DefineRecord gives the record type Create and Free only.
    EXPECT_EQ(run(QStringLiteral("var r;\nbegin\n  r := TRegEx.Create;\n  Emit(r is TRegEx);\n  r.Free;\nend.")),
              QStringLiteral("True\n"));
    const TatClass* entry = scripter.ClassByName(QStringLiteral("TRegEx"));
    ASSERT_NE(entry, nullptr);
    // Two methods, Create and Free, are all a script may call on it. Any matching routine added to
    // the record would change this count.
    EXPECT_EQ(entry->Methods()->Count(), 2);
    // Matching is tried both ways: called on the type it is refused while compiling, and called on
    // a created record it gives an error naming IsMatch.
    EXPECT_FALSE(compileError(QStringLiteral("begin\n  Emit(TRegEx.IsMatch('a', 'a'));\nend.")).isEmpty());
    EXPECT_TRUE(runError(QStringLiteral("var r;\nbegin\n  r := TRegEx.Create;\n  Emit(r.IsMatch('a', 'a'));\nend."))
                    .contains(QStringLiteral("IsMatch")));
    // Scripts match through VORN.
    EXPECT_EQ(run(QStringLiteral("begin\n  Emit(VORN.RegExIsMatch('ZIP 12345', '\\d{5}'));\nend.")),
              QStringLiteral("True\n"));
}

TEST_F(Environment, TheCompletionWordsAreMethodNamesSortedIgnoringCase)
{
    const QStringList words = FillAutoCompletionKeywords(scripter);
    ASSERT_FALSE(words.isEmpty());
    // A sample from different sources: LogString is called on VORN, Add belongs to the string list
    // and UpperCase to the system library.
    for (const char* name : {"GetProperty", "LogString", "Add", "IndexOf", "CreateList", "Sort", "UpperCase"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(name))) << name;
    for (const QString& w : words) {
        // The whole word is compared, in any case, so CreateList may be present, and must be
        // according to the loop above, while Create may not.
        EXPECT_FALSE(w.compare(QStringLiteral("Create"), Qt::CaseInsensitive) == 0);
        EXPECT_FALSE(w.compare(QStringLiteral("Free"), Qt::CaseInsensitive) == 0);
        EXPECT_FALSE(w.compare(QStringLiteral("Destroy"), Qt::CaseInsensitive) == 0);
    }
    // The words are taken from the finished environment, so removed routines must not be offered
    // either.
    for (const char* removed : RemovedScriptRoutines)
        EXPECT_FALSE(words.contains(QString::fromLatin1(removed))) << removed;
    // Comparing neighbours is enough to prove the order. The comparison is the runtime's
    // case-insensitive one, and equal neighbours are accepted, so a repeated word would not fail
    // here.
    for (qsizetype i = 1; i < words.size(); ++i)
        EXPECT_LE(rtl::AnsiCompareText(words[i - 1], words[i]), 0) << words[i - 1].toStdString() << " / " << words[i].toStdString();
}

TEST_F(Environment, WhichMethodsAreCompletionWords)
{
    // A class made up for this test, so that methods with chosen names, argument counts and result
    // types can be added without touching the real ones.
    TatClass* cls = scripter.DefineClass(TObject::StaticClass(), QStringLiteral("TCompletionCases"));
    const struct {
        const char* name;
        int args;
        // Marks a method whose result is a TatScripterLibrary object; such a method is refused
        // whatever its name, as the "Library" row shows.
        bool returnsLibrary;
        // Create is refused with 0 and with 2 arguments, but Free and Destroy only without
        // arguments: Free with 1 argument is accepted. Letter case does not matter, as "create"
        // and "DESTROY" show.
        bool accepted;
    } cases[] = {
        {"Create", 0, false, false}, {"create", 2, false, false}, {"Free", 0, false, false},
        {"Free", 1, false, true},    {"DESTROY", 0, false, false}, {"Destroy", 1, false, true},
        {"Add", 1, false, true},     {"Library", 0, true, false},  {"CreateList", 0, false, true},
    };
    for (const auto& c : cases) {
        // The empty TMachineProc is enough because the methods are only inspected and not called.
        // The pointer returned is tested directly, so two methods both named Free cannot be
        // confused.
        TatMethod* m = cls->AddMethod(QString::fromLatin1(c.name), c.args, c.returnsLibrary ? tkClass : tkNone,
                                      c.returnsLibrary ? TatScripterLibrary::StaticClass() : nullptr, TMachineProc{});
        EXPECT_EQ(IsCompletionMethod(*m), c.accepted) << c.name << " " << c.args;
    }
}

} // namespace
