// The scripter component: its state after construction, the vocabulary a
// host registers, its guards while a script runs, its events, and Pascal
// scripts compiled and run through it.
#include "engine/compiler/codegen.h"
#include "engine/host/library.h"
#include "engine/host/objects.h"
#include "pascal_fixture.h"
#include "platform/rtti/typeof.h"

// Tests the scripter component from the host's side: its initial state, the names a host
// registers, its behaviour during a run, and its events. Some tests build small assembly listings,
// so that reads, writes and nested calls are checked without the Pascal parser; the last group
// compiles Pascal source through the same component. Host names are registered before the code
// that refers to them runs. Host routines and event handlers leave their traces in logs and
// captured locals, which the tests compare once the run has returned.
VORN_ENUM(TScripterTestLevel, Low, Mid, High)
VORN_ENUM(TScripterTestTruth, tsNo, True, tsMaybe)

namespace {

// A host object published to scripts.
class TScripterTestHost : public TObject {
    VORN_CLASS(TScripterTestHost)
};

} // namespace

VORN_CLASS_IMPL(TScripterTestHost, TObject)

namespace {

TEST(ScripterState, NewScripters)
{
    TatScripter scripter;
    // A scripter is never without a script at the start: the one it creates is also the current
    // one, so source can be set on the scripter directly.
    ASSERT_EQ(scripter.Scripts()->Count(), 1);
    EXPECT_EQ(scripter.CurrentScript(), scripter.Scripts()->Items(0));
    EXPECT_EQ(scripter.CurrentScript()->ClassName(), QStringLiteral("TduViveroScript"));
    EXPECT_FALSE(scripter.Compiled());
    EXPECT_TRUE(scripter.pcode().isEmpty());
    EXPECT_FALSE(scripter.Running());
    EXPECT_EQ(scripter.DefaultLanguage(), slPascal);
    EXPECT_TRUE(scripter.OptionExplicit());
    EXPECT_TRUE(scripter.ShortBooleanEval());
    EXPECT_FALSE(scripter.AllowDLLCalls());
    // Library files from the current and the program's folder, only when asked for.
    EXPECT_EQ(scripter.LibOptions().SearchPath(), QStringList({"$(CURDIR)", "$(APPDIR)"}));
    EXPECT_FALSE(scripter.LibOptions().UseScriptFiles());
    // The global constants True and False.
    TatClass* internal = scripter.InternalInstance()->atClass();
    // The lower-case spelling finds the constant too, since names are looked up without regard to
    // case.
    ASSERT_NE(internal->PropertyByName(QStringLiteral("true")), nullptr);
    EXPECT_EQ(internal->PropertyByName(QStringLiteral("True"))->Value().vt(), varBoolean);
    EXPECT_TRUE(internal->PropertyByName(QStringLiteral("True"))->Value().toBool());
    EXPECT_FALSE(internal->PropertyByName(QStringLiteral("False"))->Value().toBool());
    // No "General" library in the engine alone.
    EXPECT_EQ(scripter.SystemLibrary(), nullptr);

    // The plain component: scripts of no language, no language defaults.
    TatCustomScripter custom;
    EXPECT_EQ(custom.CurrentScript()->ClassName(), QStringLiteral("TatScript"));
    EXPECT_FALSE(custom.OptionExplicit());
    EXPECT_FALSE(custom.ShortBooleanEval());
    EXPECT_NE(custom.InternalInstance()->atClass()->PropertyByName(QStringLiteral("False")), nullptr);
}

TEST(ScripterState, AddScriptTakesTheLanguageAndKeepsTheCurrentScript)
{
    TatScripter scripter;
    TatScript* current = scripter.CurrentScript();
    TatScript* added = scripter.AddScript(slPascal);
    EXPECT_EQ(added->ClassName(), QStringLiteral("TduViveroScript"));
    EXPECT_EQ(scripter.Scripts()->Count(), 2);
    // Adding a script does not make it current; a host has to select it with SetCurrentScript.
    EXPECT_EQ(scripter.CurrentScript(), current);
    // Language settings affect the scripts added afterwards only.
    scripter.SetDefaultLanguage(slBasic);
    EXPECT_EQ(scripter.DefaultLanguage(), slBasic);
    // The language passed here wins over the default, which has just been changed to Basic.
    EXPECT_EQ(scripter.AddScript(slPascal)->ClassName(), QStringLiteral("TduViveroScript"));
    EXPECT_EQ(scripter.CurrentScript()->ClassName(), QStringLiteral("TduViveroScript"));
    // A script tells its destruction.
    TObject* destroyed = nullptr;
    // The handler writes to a local by reference, so that local has to live until the script is
    // deleted.
    added->OnDestroy = [&](TObject* sender) { destroyed = sender; };
    scripter.Scripts()->Delete(added);
    // The script no longer exists here, so the two pointers may be compared as addresses but not
    // followed.
    EXPECT_EQ(destroyed, added);
}

TEST(ScripterState, EventHandlerNames)
{
    // A leading "on" is removed in any case and the rest is appended unchanged. A property that is
    // only "On" leaves just the component name, a single "O" is too short to match and is kept,
    // and an empty component name leaves the event part alone.
    const struct {
        const char* component;
        const char* property;
        const char* name;
    } cases[] = {
        {"Button1", "OnClick", "Button1Click"},
        {"Edit1", "onChange", "Edit1Change"},
        {"Form", "ONCLICK", "FormCLICK"},
        {"Button1", "Caption", "Button1Caption"},
        {"Panel", "On", "Panel"},
        {"Panel", "O", "PanelO"},
        {"", "OnShow", "Show"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TatCustomScripter::BuildEventHandlerName(QString::fromLatin1(c.component),
                                                           QString::fromLatin1(c.property)),
                  QString::fromLatin1(c.name))
            << c.component << ' ' << c.property;
}

TEST(ScripterRegistration, ConstantsVariablesObjectsAndEnumerations)
{
    TatCustomScripter scripter;
    TatClass* internal = scripter.InternalInstance()->atClass();
    // The class already holds built-in constants such as True and False, so the checks compare
    // against this count and not against zero.
    const int before = internal->Properties()->Count();
    scripter.AddConstant(QStringLiteral("Answer"), Variant(int32_t(41)));
    // Differs from the first name only in case, so it replaces that constant instead of adding a
    // second one. The count therefore rises by one, and scripts later read 42.
    scripter.AddConstant(QStringLiteral("ANSWER"), Variant(int32_t(42)));
    EXPECT_EQ(internal->Properties()->Count(), before + 1);
    EXPECT_FALSE(internal->PropertyByName(QStringLiteral("Answer"))->Writeable());

    TScripterTestHost host;
    scripter.AddObject(QStringLiteral("Host"), &host);
    EXPECT_EQ(internal->PropertyByName(QStringLiteral("Host"))->DataType(), tkClass);
    // The property records the object's own class and not just its base, TObject.
    EXPECT_EQ(internal->PropertyByName(QStringLiteral("Host"))->PropertyClass(), TScripterTestHost::StaticClass());

    scripter.AddEnumeration(rtti::TypeOf<TScripterTestLevel>());
    scripter.AddEnumeration(rtti::TypeOf<TScripterTestTruth>());
    // Counted after both enumerations are in, so that the next call shows that the Boolean type
    // adds no names of its own.
    const int withEnums = internal->Properties()->Count();
    scripter.AddEnumeration(rtti::TypeOf<bool>());
    EXPECT_EQ(internal->Properties()->Count(), withEnums);
    // A null type and a type that is not an enumeration are refused with the same message.
    EXPECT_EQ(errorText([&] { scripter.AddEnumeration(nullptr); }),
              QStringLiteral("INTERNAL ERROR\r\nInvalid type information on call to AddEnumeration"));
    EXPECT_EQ(errorText([&] { scripter.AddEnumeration(rtti::TypeOf<int32_t>()); }),
              QStringLiteral("INTERNAL ERROR\r\nInvalid type information on call to AddEnumeration"));
    // The value named True is left out: the global True stays the Boolean.
    EXPECT_EQ(internal->PropertyByName(QStringLiteral("True"))->Value().vt(), varBoolean);
    // Leaving out the value named True does not renumber the others: the third value still reads
    // 2.
    EXPECT_EQ(internal->PropertyByName(QStringLiteral("tsMaybe"))->Value().toInt32(), 2);

    QString cls;
    // A function without a procedure is refused. The second argument of errorText receives the
    // exception's class name, checked just below.
    EXPECT_EQ(errorText([&] { scripter.AddFunction(QStringLiteral("F"), nullptr); }, &cls),
              QStringLiteral("Definition ERROR\r\nUse SetProc instead"));
    EXPECT_EQ(cls, QStringLiteral("EatDefinitionError"));

    // What scripts read.
    AsmProgram p;
    // The assembly program has a scripter of its own, so the names are registered again here. The
    // repeated constant again keeps the later value, 42.
    p.scripter.AddConstant(QStringLiteral("Answer"), Variant(int32_t(41)));
    p.scripter.AddConstant(QStringLiteral("Answer"), Variant(int32_t(42)));
    p.scripter.AddObject(QStringLiteral("Host"), &host);
    p.scripter.AddEnumeration(rtti::TypeOf<TScripterTestLevel>());
    // Enumeration values reach scripts as plain integers, so High shows as 2. An object reads as
    // its address, and True stays a Boolean even though another enumeration could define that
    // name.
    const struct {
        const char* name;
        QString shown;
    } reads[] = {
        {"Answer", QStringLiteral("Integer:42")},
        {"High", QStringLiteral("Integer:2")},
        {"Host", QString::number(host.address())},
        {"True", QStringLiteral("Boolean:True")},
    };
    for (const auto& r : reads) {
        // The same script is reused for each name, so the previous listing has to be dropped
        // before the next is built.
        p.script->Clear();
        // Reads the global with no arguments, stores the output in Result, then pushes Result
        // again as the value the run returns.
        p.build(QStringLiteral(".globals\n.routine ___MAIN___ locals=Result function\n callglobal get %1 0\n"
                               " pushoutput 0\n storevar 0\n pushvar 0\n ret\n")
                    .arg(QString::fromLatin1(r.name)));
        EXPECT_EQ(VariantToDisplayText(p.run()), r.shown) << r.name;
    }
}

TEST(ScripterRegistration, HostVariablesAreReadAndWrittenInPlace)
{
    AsmProgram p;
    Variant v(QStringLiteral("v"));
    double d = 0.5;
    float f = 1.5f;
    QString s = QStringLiteral("s");
    int32_t i = 7;
    bool b = false;
    // The variables are registered by reference: scripts work on these locals directly, so they
    // must stay alive for as long as scripts may run.
    p.scripter.AddVariable(QStringLiteral("V"), v);
    p.scripter.AddVariable(QStringLiteral("D"), d);
    p.scripter.AddVariable(QStringLiteral("F"), f);
    p.scripter.AddVariable(QStringLiteral("S"), s);
    p.scripter.AddVariable(QStringLiteral("I"), i);
    p.scripter.AddVariable(QStringLiteral("B"), b);
    // Read the variable X, then store the value Y into it.
    auto readThenWrite = [&](const QString& name, const QString& push) {
        p.script->Clear();
        // The old value goes into Result before the new one is pushed and written. One run
        // therefore returns what the variable held before, while the local shows what it holds
        // after.
        p.build(QStringLiteral(".globals\n.routine ___MAIN___ locals=Result function\n callglobal get %1 0\n"
                               " pushoutput 0\n storevar 0\n %2\n callglobal set %1 0\n pushvar 0\n ret\n")
                    .arg(name, push));
        return VariantToDisplayText(p.run());
    };
    // A float reads as a Double. On writing, the text '2' is converted to the variable's own type,
    // giving 2.0.
    EXPECT_EQ(readThenWrite(QStringLiteral("F"), QStringLiteral("pushstring '2'")), QStringLiteral("Double:1.5"));
    EXPECT_EQ(f, 2.0f);
    EXPECT_EQ(readThenWrite(QStringLiteral("D"), QStringLiteral("pushint 3")), QStringLiteral("Double:0.5"));
    EXPECT_EQ(d, 3.0);
    // Conversion works in the other direction as well: the integer 12 is stored as the text "12".
    EXPECT_EQ(readThenWrite(QStringLiteral("S"), QStringLiteral("pushint 12")), QStringLiteral("UnicodeString:s"));
    EXPECT_EQ(s, QStringLiteral("12"));
    EXPECT_EQ(readThenWrite(QStringLiteral("I"), QStringLiteral("pushstring '9'")), QStringLiteral("Integer:7"));
    EXPECT_EQ(i, 9);
    EXPECT_EQ(readThenWrite(QStringLiteral("B"), QStringLiteral("pushconst true")), QStringLiteral("Boolean:False"));
    EXPECT_TRUE(b);
    // A Variant has no fixed type to convert to, so it takes over the type written: it held a
    // string and now holds a Double.
    EXPECT_EQ(readThenWrite(QStringLiteral("V"), QStringLiteral("pushdouble 2.5")), QStringLiteral("UnicodeString:v"));
    EXPECT_EQ(VariantToDisplayText(v), QStringLiteral("Double:2.5"));
    // A value that does not convert fails the run and writes nothing.
    EXPECT_THROW(readThenWrite(QStringLiteral("I"), QStringLiteral("pushstring 'x'")), EatScripterRuntime);
    // Still 9 from the earlier write, because the conversion fails before the variable is touched.
    EXPECT_EQ(i, 9);
}

// Host routines that act on the scripter while its script runs.
struct ScripterHost {
    // Must be set before a script calls any of the routines below, since they reach their
    // arguments and results through it.
    TatCustomScripter* scripter = nullptr;
    QStringList log;
    // Sum(a, b) through the scripter's argument forwarders.
    void Sum(TatVirtualMachine&)
    {
        // Input arguments are numbered from zero in the order the script pushed them, and the
        // result goes back through the output argument.
        scripter->ReturnOutputArg(Variant(int32_t(scripter->GetInputArgAsInteger(0) + scripter->GetInputArgAsInteger(1))));
    }
    // Each attempt is caught separately, so the script carries on and one call adds exactly two
    // log entries, the Compiled setter's first.
    void TryUncompile(TatVirtualMachine&)
    {
        log << errorText([&] { scripter->SetCompiled(false); });
        log << errorText([&] { scripter->SetSilentCompiled(false); });
    }
    // Nested(x): runs the script's Twice(x) from inside the host call.
    void Nested(TatVirtualMachine&)
    {
        // The argument is fetched before the inner run starts, and the result is handed over only
        // after it has ended, so both belong to the outer call.
        const Variant r = scripter->ExecuteSubroutine(QStringLiteral("Twice"), scripter->GetInputArg(0));
        scripter->ReturnOutputArg(r);
    }
};

// The host routines are registered before the listing that calls them by name is built. Twice and
// Outer are there for calls by name, while the main block only calls TryUncompile.
struct ScripterRuns : ::testing::Test {
    AsmProgram p;
    ScripterHost host;
    ScripterRuns()
    {
        host.scripter = &p.scripter;
        p.scripter.DefineMethod(QStringLiteral("Sum"), 2, tkInteger, nullptr, MachineMethod<&ScripterHost::Sum>(&host));
        p.scripter.DefineMethod(QStringLiteral("TryUncompile"), 0, tkNone, nullptr,
                                MachineMethod<&ScripterHost::TryUncompile>(&host));
        p.scripter.DefineMethod(QStringLiteral("Nested"), 1, tkInteger, nullptr,
                                MachineMethod<&ScripterHost::Nested>(&host));
        // The opening jump passes over the routine bodies to the main block. In Twice and Outer,
        // slot -1 is the single argument and slot 0 is Result. Outer leaves Nested's output on the
        // stack and adds 3 above it, so Sum gets those two in that order.
        p.build(QStringLiteral(R"(
          .globals
          jump main
          .routine Twice args=x locals=Result function
            pushvar -1
            pushint 2
            opermul
            storevar 0
            pushvar 0
            ret
          .routine Outer args=x locals=Result function
            pushvar -1
            callglobal call Nested 1
            pushoutput 0
            pushint 3
            callglobal call Sum 2
            pushoutput 0
            storevar 0
            pushvar 0
            ret
          main:
          .routine ___MAIN___
            callglobal call TryUncompile 0
            ret
        )"));
    }
};

TEST_F(ScripterRuns, CompiledStateCannotChangeWhileRunning)
{
    p.scripter.Execute();
    const QString refused = QStringLiteral("Cannot change compiled property while script is running.");
    // Both setters were refused during the run with the same text, and the checks below confirm
    // that neither flag changed.
    EXPECT_EQ(host.log, (QStringList{refused, refused}));
    EXPECT_TRUE(p.scripter.Compiled());
    EXPECT_TRUE(p.scripter.SilentCompiled());
    // Not running: allowed.
    p.scripter.SetSilentCompiled(false);
    EXPECT_FALSE(p.scripter.SilentCompiled());
    p.scripter.SetCompiled(false);
    EXPECT_FALSE(p.scripter.Compiled());
    // Clearing the flag also drops the code: no first instruction is left.
    EXPECT_EQ(p.scripter.FirstInstruction(), nullptr);
}

TEST_F(ScripterRuns, RunningSetterRunsTheMainBlockOnce)
{
    p.scripter.SetRunning(false); // not running: nothing to halt
    EXPECT_TRUE(host.log.isEmpty());
    p.scripter.SetRunning(true);  // runs the main block to its end
    // Two entries mean one run of the main block, since TryUncompile logs two per call; a second
    // run would make four.
    EXPECT_EQ(host.log.size(), 2);
    // The setter returns only after the block has finished, so the scripter is already idle here.
    EXPECT_FALSE(p.scripter.Running());
}

TEST_F(ScripterRuns, NestedRunsReportRunningOnceAndForwardArguments)
{
    QStringList events;
    // The sender is the virtual machine and not the scripter, so the handler asks the captured
    // scripter for its state.
    p.scripter.OnRunningChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, p.machine());
        events << (p.scripter.Running() ? QStringLiteral("started") : QStringLiteral("stopped"));
    };
    // Outer(5) = Sum(Nested(5), 3) = 2 * 5 + 3.
    EXPECT_EQ(p.scripter.ExecuteSubroutine(QStringLiteral("Outer"), Variant(int32_t(5))).toInt32(), 13);
    // Nested starts and ends a run of Twice while Outer is still active. Only the outermost run is
    // reported, which leaves one start and one stop instead of two of each.
    EXPECT_EQ(events, (QStringList{QStringLiteral("started"), QStringLiteral("stopped")}));
    EXPECT_FALSE(p.scripter.Running());
}

TEST(ScripterEvents, UnknownElementsGoToTheHandler)
{
    TatCustomScripter scripter;
    TElementContext context;
    context.ElementName = QStringLiteral("Missing");
    scripter.DoUnknownElement(context);   // no handler: nothing
    scripter.OnUnknownElement = [&](TatCustomScripter* sender, TElementContext& c) {
        EXPECT_EQ(sender, &scripter);
        // The context is passed by reference, so the answer set here is what the caller sees after
        // DoUnknownElement returns.
        c.RepeatChecking = c.ElementName == u"Missing";
    };
    scripter.DoUnknownElement(context);
    EXPECT_TRUE(context.RepeatChecking);
}

// ---------------------------------------------------------------------------
// Pascal scripts through the scripter

// A scripter with a WriteLn(x) that collects the display texts.
struct Pascal : ::testing::Test, PascalHost {};

TEST_F(Pascal, CompileAndRunRoundTrip)
{
    compile(QStringLiteral(R"(function Fact(N: Integer): Integer;
begin
  if N <= 1 then Result := 1 else Result := N * Fact(N - 1);
end;

var I: Integer;
begin
  for I := 1 to 10 do
  begin
    if I = 3 then continue;
    if I = 7 then break;
    WriteLn(Fact(I));
  end;
end.)"));
    EXPECT_TRUE(scripter.Compiled());
    capRecords();
    scripter.Execute();
    // The loop prints the factorials of 1, 2, 4, 5 and 6. The missing 6 is the continue at I = 3,
    // and nothing follows 720 because the loop breaks at 7.
    EXPECT_EQ(output, QStringLiteral("1\n2\n24\n120\n720\n"));
    // A routine by name, with its argument.
    EXPECT_EQ(scripter.ExecuteSubroutine(QStringLiteral("Fact"), Variant(int32_t(10))).toInt64(), 3628800);
    // The same source compiles to the same records.
    auto listing = [&] {
        QStringList records;
        // Walks the linked instructions from the first to the last and includes the debug
        // information, so a change in source position would show up as well.
        for (pSimplifiedCode c = scripter.FirstInstruction(); c; c = c->Next)
            records << QStringLiteral("%1 %2 %3 %4").arg(int(c->OpCode)).arg(c->vInteger).arg(c->String()).arg(c->DebugInfo());
        return records;
    };
    const QStringList first = listing();
    // Compiling again must replace the old instructions; if they were kept, the second listing
    // would be longer than the first.
    scripter.Compile();
    EXPECT_EQ(listing(), first);
}

// A source given with its lines joined compiles from that text, to the
// records and errors the lines alone give.
TEST_F(Pascal, SourceGivenJoinedCompilesFromThatText)
{
    const QString lines = QStringLiteral("var X: Integer;\nbegin\n  X := 6 * 7;\n  WriteLn(X);\nend.");
    // The third line has an assignment without a value, so this source compares error messages
    // where the other compares records.
    const QString broken = QStringLiteral("begin\n  WriteLn(1);\n  X := ;\nend.");
    for (const QString& source : {lines, broken}) {
        const QStringList own = StringsFromText(source);
        QString joined;
        for (const QString& line : own)
            joined += line + QStringLiteral("\r\n");
        // The views share the characters of the joined text without copying, so that text must not
        // change or go away while they are in use. Each step skips the line and its two end
        // characters: the first line has 15 characters, so the second starts at 17.
        QStringList views;
        for (qsizetype at = 0, k = 0; k < own.size(); at += own[k].size() + 2, ++k)
            views << QString::fromRawData(joined.constData() + at, own[k].size());
        // The records (or the error) of each way.
        auto compiled = [&](bool givenJoined) {
            scripter.SetSourceCode(givenJoined ? views : own, givenJoined ? joined : QString());
            QStringList records;
            // A failed compile puts its message in the list, so both ways of giving the source can
            // be compared by one equality whether they succeed or fail.
            try {
                scripter.Compile();
            } catch (const Exception& e) {
                records << e.message();
            }
            for (pSimplifiedCode c = scripter.FirstInstruction(); c; c = c->Next)
                records << listRecord(*c) + u' ' + QString::number(c->DebugInfo());
            return records;
        };
        // A script new each time: its parser is made with the text first.
        scripter.SetCurrentScript(scripter.AddScript(slPascal));
        const QStringList first = compiled(true);
        // Compares addresses and not contents: the parser must be reading the joined text itself,
        // not a copy of it.
        EXPECT_EQ(script()->Parser()->Input().constData(), joined.constData());
        const QStringList plain = compiled(false);
        // Without this, two empty lists would pass as equal.
        EXPECT_FALSE(plain.isEmpty());
        EXPECT_EQ(first, plain);
        // Repeated after the plain source, to show that the same script can go back to joined text
        // and that its parser picks it up again.
        EXPECT_EQ(compiled(true), plain);
        EXPECT_EQ(script()->Parser()->Input().constData(), joined.constData());
    }
}

TEST_F(Pascal, VarParametersOfRoutinesRunByTheHost)
{
    compile(QStringLiteral(R"(procedure AddTo(var Total: Integer; Amount: Integer);
begin
  Total := Total + Amount;
end;

begin
end.)"));
    Variant total(int32_t(5));
    // Passing the Variant's address makes it the var parameter, so the routine's assignment lands
    // in total: 5 + 3 = 8. The second entry point adds 4 to the same variable, giving 12.
    scripter.ExecuteSubroutine(QStringLiteral("AddTo"), {TVarRec(&total), TVarRec(int32_t(3))});
    EXPECT_EQ(total.toInt64(), 8);
    scripter.ExecuteSubroutineAsVariant(QStringLiteral("AddTo"), {TVarRec(&total), TVarRec(int32_t(4))});
    EXPECT_EQ(total.toInt64(), 12);
}

TEST_F(Pascal, CompileErrorsCarryTheirPositionAndReachTheHandler)
{
    int row = 0, col = 0;
    QString seen;
    scripter.OnCompileError = [&](TatCustomScripter* sender, QString& msg, int r, int c, bool&) {
        EXPECT_EQ(sender, &scripter);
        seen = msg;
        row = r;
        col = c;
    };
    QString cls;
    const QString message = errorText([&] { compile(QStringLiteral("begin\n  X := 1;\nend.")); }, &cls);
    EXPECT_EQ(cls, QStringLiteral("EatCompileError"));
    EXPECT_EQ(row, 2);
    EXPECT_GE(col, 3);
    // The handler receives the bare text. The position is appended afterwards, to whatever text
    // the handler leaves behind.
    EXPECT_EQ(message, seen + QStringLiteral(".\r\nSource position: 2,%1").arg(col));
    EXPECT_FALSE(scripter.Compiled());

    // The handler may rewrite the text, or decline and end the compile silently.
    scripter.OnCompileError = [](TatCustomScripter*, QString& msg, int, int, bool&) { msg = QStringLiteral("Nope"); };
    // The source has not changed, so the error has the same column as before and only the text is
    // the handler's.
    EXPECT_EQ(errorText([&] { scripter.Compile(); }), QStringLiteral("Nope.\r\nSource position: 2,%1").arg(col));
    scripter.OnCompileError = [](TatCustomScripter*, QString&, int, int, bool& show) { show = false; };
    EXPECT_THROW(scripter.Compile(), EAbort);
    // A silent compile reports nothing.
    scripter.OnCompileError = [](TatCustomScripter*, QString&, int, int, bool&) { ADD_FAILURE() << "reported"; };
    scripter.SilentCompile();
    // The silent compile neither threw nor called the handler, so this flag is what tells a caller
    // that it failed.
    EXPECT_FALSE(scripter.Compiled());
}

TEST_F(Pascal, RuntimeErrorsReachTheHandlerWithTheirPosition)
{
    compile(QStringLiteral("var A, B: Integer;\nbegin\n  A := 0;\n  B := 10 div A;\nend."));
    QString seen;
    scripter.OnRuntimeError = [&](TatCustomScripter* sender, QString& msg, int row, int col, bool&) {
        EXPECT_EQ(sender, &scripter);
        seen = QStringLiteral("%1 at %2,%3").arg(msg).arg(row).arg(col);
    };
    try {
        scripter.Execute();
        // Reached only if Execute returns normally; it records the failure and leaves the test.
        FAIL() << "no run-time error";
    } catch (const EatScripterRuntime& e) {
        EXPECT_EQ(e.Row(), 4);
        EXPECT_GT(e.Col(), 0);
        // The exception carries the same position and text that the handler was given.
        // OriginalMessage is the one to compare, because the handler received the message and the
        // position separately.
        EXPECT_EQ(seen, QStringLiteral("%1 at 4,%2").arg(e.OriginalMessage()).arg(e.Col()));
    }
    EXPECT_FALSE(scripter.Running());
    // The line can still be read after the run has ended and the exception has been handled.
    EXPECT_EQ(scripter.LastExceptionLine(), 4);
}

} // namespace
