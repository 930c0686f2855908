// Scripts used as units (their public routines and globals published to the
// scripts that use them) and class scripts (every object with its own run
// script and fields).
#include "pascal_fixture.h"
#include "engine/code/script_library.h"
#include "engine/code/script_objects.h"
#include "engine/host/component.h"
#include "engine/host/objects.h"
#include "engine/compiler/usedunits.h"

#include <QBuffer>

// Runs Pascal scripts that use other scripts of the same scripter, then checks what they print,
// which classes and libraries the scripter holds, and which errors come out. In the unit tests a
// script is added under a unit name, and a second source that names it in its uses clause is
// compiled and run against it. Class scripts take the same path, but creating an object from a
// script adds another script that serves that object. The closing tests leave units aside for
// forms, component owners, and compiled code written to a buffer and read back.
class TTestForm : public TComponent {
    VORN_CLASS(TTestForm)
};
VORN_CLASS_IMPL(TTestForm, TComponent)

namespace {

// The host is built anew for each test, so units, classes and libraries registered by one test
// cannot be seen by the next.
struct Units : ::testing::Test {
    PascalHost host;
    // Adds the text as a unit without compiling it. The scripter's collection holds the script, so
    // callers must not delete the returned pointer. A test that needs the unit's class or routine
    // information before another script uses it has to call Compile itself.
    TatScript* addScript(const QString& unitName, const QString& text)
    {
        TatScript* s = host.scripter.Scripts()->Add();
        s->SetUnitName(unitName);
        s->SetSourceCode(StringsFromText(text));
        return s;
    }
};

// Public calls Hidden, so its result shows that the unit can still run a routine that its users
// cannot name. Bump and Counter share a global, and Twice writes through a var parameter. The main
// block is empty, so Counter gets no starting value and users set it first.
const QString kUnit = QStringLiteral(
    "var Counter;\n"
    "function Hidden(x); begin Result := x * 10; end;\n"
    "function Public(x); begin Result := Hidden(x) + 1; end;\n"
    "procedure Bump; begin Counter := Counter + 1; end;\n"
    "procedure Twice(var v); begin v := v * 2; end;\n"
    "begin\n"
    "end\n");

} // namespace

TEST_F(Units, AUnitPublishesItsPublicRoutinesAndGlobals)
{
    TatScript* unit = addScript(QStringLiteral("Tools"), kUnit);
    unit->Compile();
    // Routine information exists only once the unit is compiled, and the visibility must be
    // changed before the using script is compiled below. Otherwise Hidden would be published along
    // with the rest.
    unit->ScriptInfo()->RoutineByName(QStringLiteral("Hidden"))->SetVisibility(rvPrivate);

    // Public(4) is 4 * 10 + 1 = 41, Bump takes Counter from 5 to 6, and Twice changes the caller's
    // v from 3 to 6. The last line calls through the unit name: 1 * 10 + 1 = 11.
    EXPECT_EQ(host.run(QStringLiteral("uses Tools;\n"
                                      "var v;\n"
                                      "begin\n"
                                      "  WriteLn(Public(4));\n"
                                      "  Counter := 5; Bump; WriteLn(Counter);\n"
                                      "  v := 3; Twice(v); WriteLn(v);\n"
                                      "  WriteLn(Tools.Public(1));\n"
                                      "end\n")),
              QStringLiteral("41\n6\n6\n11\n"));
    // The class that carries the unit's members is named by a fixed prefix followed by the unit
    // name. The private routine and the main block are left out of it.
    TatClass* cls = host.scripter.ClassByName(QStringLiteral("TatScriptBasedLibraryTools"));
    ASSERT_NE(cls, nullptr);
    EXPECT_NE(cls->MethodByName(QStringLiteral("Public")), nullptr);
    EXPECT_EQ(cls->MethodByName(QStringLiteral("Hidden")), nullptr);
    EXPECT_EQ(cls->MethodByName(QStringLiteral("___MAIN___")), nullptr);
    EXPECT_NE(cls->PropertyByName(QStringLiteral("Counter")), nullptr);
    // The unit's own routine sees the value written through the library.
    EXPECT_EQ(unit->VirtualMachine()->ExecuteSubroutine(QStringLiteral("Public"), Variant(int32_t(0))).toInt32(), 1);
    EXPECT_TRUE(host.script()->UsedUnits()->Items(0)->IsScript());
    // To a using script the private routine is an unknown name, refused at compile time with the
    // name in the message.
    EXPECT_TRUE(host.compileError(QStringLiteral("uses Tools; begin Hidden(1); end")).contains(QStringLiteral("Hidden")));
}

TEST_F(Units, RegisteringAgainLeavesOneLibraryAndUnregisteringByName)
{
    TatScript* unit = addScript(QStringLiteral("Tools"), kUnit);
    const int before = host.scripter.LibraryCount();
    TatScripterLibrary* first = unit->SelfRegisterAsLibrary(QStringLiteral("Tools"));
    // Registering under the same name replaces the earlier library, so the count grows by one in
    // total. After this call the first pointer is only compared with null and must not be
    // dereferenced.
    TatScripterLibrary* second = unit->SelfRegisterAsLibrary(QStringLiteral("Tools"));
    EXPECT_EQ(host.scripter.LibraryCount(), before + 1);
    EXPECT_EQ(unit->FindOwnLibrary(&host.scripter), second);
    EXPECT_NE(first, nullptr);
    // A name the unit was not registered under leaves the registration as it is.
    unit->SelfUnregisterAsLibrary(QStringLiteral("Other"));
    EXPECT_TRUE(unit->IsRegisteredAsLibrary(&host.scripter));
    unit->SelfUnregisterAsLibrary(QStringLiteral("Tools"));
    EXPECT_FALSE(unit->IsRegisteredAsLibrary(&host.scripter));
    EXPECT_EQ(host.scripter.LibraryCount(), before);
    // The class outlives its library: the lookup by name still succeeds and is dereferenced here,
    // but the class no longer has the unit's routines.
    EXPECT_EQ(host.scripter.ClassByName(QStringLiteral("TatScriptBasedLibraryTools"))->MethodByName(QStringLiteral("Public")),
              nullptr);
}

namespace {
// A host library with nothing to register.
class TEmptyLibrary : public TatScripterLibrary {
    VORN_CLASS(TEmptyLibrary)
public:
    using TatScripterLibrary::TatScripterLibrary;
    // Registers nothing, so adding or removing this library cannot change a name that a compiled
    // script refers to.
    void Init() override {}
};
VORN_CLASS_IMPL(TEmptyLibrary, TatScripterLibrary)
} // namespace

// Code compiled against a unit may refer to the unit's library: removing it
// clears the other scripts (the unit keeps its code); removing a host
// library clears nothing.
TEST_F(Units, RemovingAUnitsLibraryClearsTheScriptsThatUseIt)
{
    TatScript* unit = addScript(QStringLiteral("Tools"), kUnit);
    const QString user = QStringLiteral("uses Tools;\nbegin\n  WriteLn(Public(4));\nend\n");
    EXPECT_EQ(host.run(user), QStringLiteral("41\n"));
    // Running the user script also compiled the unit, which was only added as text.
    ASSERT_TRUE(unit->Compiled());

    auto* library = new TEmptyLibrary(&host.scripter);
    host.scripter.AddLibraryInstance(library, QStringLiteral("Empty"), false, true, QString());
    ASSERT_TRUE(host.script()->Compiled());
    // Removal hands ownership back to the caller, so the library created with new above is
    // destroyed when this pointer leaves the test.
    std::unique_ptr<TatScripterLibrary> removed = host.scripter.RemoveLibraryInstance(library, QStringLiteral("Empty"));
    EXPECT_EQ(removed.get(), library);
    EXPECT_TRUE(host.script()->Compiled());
    EXPECT_TRUE(unit->Compiled());

    // The using script loses its code here while the unit stays compiled. Running the same source
    // again below compiles it against the unit once more and prints 41 as before.
    unit->SelfUnregisterAsLibrary(QStringLiteral("Tools"));
    EXPECT_FALSE(host.script()->Compiled());
    EXPECT_TRUE(unit->Compiled());
    EXPECT_EQ(host.run(user), QStringLiteral("41\n"));
}

TEST_F(Units, ObjectsOfAClassScriptKeepSeparateFields)
{
    addScript(QStringLiteral("CounterUnit"), QStringLiteral("{$CLASS TCounter}\n"
                                                            "var Count;\n"
                                                            "procedure Inc; begin Count := Count + 1; end;\n"
                                                            "function Value; begin Result := Count; end;\n"
                                                            "function Me; begin Result := Self; end;\n"
                                                            "function Twice(k); begin Result := Self.Value * k; end;\n"
                                                            "begin\n"
                                                            "  Count := 100;\n"
                                                            "end\n"));
    // The class script's main block runs for each object, so both start at 100. Two Inc calls give
    // a 102 and one gives b 101. Writing 7 to b leaves a at 102, and the last line is 102 * 2 + 7
    // * 3 = 225. Me returns Self, which equals a only when called on a.
    EXPECT_EQ(host.run(QStringLiteral("uses CounterUnit;\n"
                                      "var a, b;\n"
                                      "begin\n"
                                      "  a := TCounter.Create;\n"
                                      "  b := TCounter.Create;\n"
                                      "  a.Inc; a.Inc; b.Inc;\n"
                                      "  WriteLn(a.Value); WriteLn(b.Value);\n"
                                      "  b.Count := 7; WriteLn(b.Value); WriteLn(a.Count);\n"
                                      "  WriteLn(a.Me = a); WriteLn(b.Me = a);\n"
                                      "  WriteLn(a.Twice(2) + b.Twice(3));\n"
                                      "end\n")),
              QStringLiteral("102\n101\n7\n102\nTrue\nFalse\n225\n"));
}

// A variable typed with the class reaches the routines and globals of the
// class script, in the class script itself as in a script that uses it, as
// an untyped one does, and so does an object the class makes (Create); a
// name neither the class nor its script has is still refused as the script
// compiles.
TEST_F(Units, AVariableTypedWithAClassScriptsClassReachesItsScriptsMembers)
{
    // These four lines stand before each class script source below, so the error positions further
    // down count from them.
    const QString members = QStringLiteral("{$CLASS TCounter}\n"
                                           "var Count;\n"
                                           "procedure Inc; begin Count := Count + 1; end;\n"
                                           "function Value; begin Result := Count; end;\n");
    // The main block of a script that makes a counter (the class script's
    // own also runs for each object it makes: it sets the field).
    auto mainBlock = [](const char* first, const char* guard) {
        // The guard matters when this block belongs to the class script itself. It then runs again
        // for each counter made, and without a false condition in those runs each counter would
        // create another without end.
        return QStringLiteral("var a: TCounter;\n"
                              "begin\n"
                              "  %1\n"
                              "  if %2 then\n"
                              "  begin\n"
                              "    a := TCounter.Create;\n"
                              "    a.Inc;\n"
                              "    a.Count := a.Count + 5;\n"
                              "    WriteLn(a.Value);\n"
                              "    WriteLn(TCounter.Create.Value);\n"
                              "  end;\n"
                              "end\n")
            .arg(QLatin1String(first), QLatin1String(guard));
    };
    // Self is nil only when the script runs as the main program, so the counters skip the guarded
    // part but still set Count. The first prints 100 + 1 + 5 = 106, and the second, freshly made,
    // prints 100.
    EXPECT_EQ(host.run(members + mainBlock("Count := 100;", "Self = nil")), QStringLiteral("106\n100\n"));
    addScript(QStringLiteral("CounterUnit"), members + QStringLiteral("begin\n  Count := 100;\nend\n"));
    EXPECT_EQ(host.run(QStringLiteral("uses CounterUnit;\n") + mainBlock("", "True")), QStringLiteral("106\n100\n"));
    EXPECT_EQ(host.compileError(members + QStringLiteral("var a: TCounter;\nbegin\n  a.Nope := 1;\nend\n")),
              atSource(QStringLiteral("Unknown member identifier: 'Nope'"), 7, 10));
    EXPECT_EQ(host.compileError(members + QStringLiteral("var a: TCounter;\nbegin\n  a.Nope(1);\nend\n")),
              atSource(QStringLiteral("Unknown member method: 'Nope'"), 7, 12));
}

TEST_F(Units, ObjectCreationErrorsAndLifetime)
{
    TatScript* cls = addScript(QStringLiteral("CounterUnit"), QStringLiteral("{$CLASS TCounter}\nvar Count;\nbegin end\n"));
    cls->Compile();
    ASSERT_NE(host.scripter.ClassByName(QStringLiteral("TCounter")), nullptr);
    // Taken before the run because it serves twice: as the expected count less one, and as the
    // index of the script that Create appends.
    const int scripts = host.scripter.Scripts()->Count();
    host.run(QStringLiteral("uses CounterUnit; var a; begin a := TCounter.Create; end"));
    EXPECT_EQ(host.scripter.Scripts()->Count(), scripts + 1);
    // Freeing the run script frees its object, and the other way round.
    TatScript* run = host.scripter.Scripts()->Items(scripts);
    // The run script leads to the object it serves. The object is still alive although the script
    // that made it has ended.
    TObject* object = run->ServedObject();
    ASSERT_NE(AsScriptBasedObject(object), nullptr);
    EXPECT_EQ(host.scripter.CurrentScript()->VirtualMachine()->GetScriptClassName(object), QStringLiteral("TCounter"));
    // Deleting the object also removes its run script from the collection, so the run pointer is
    // dangling from here on.
    delete object;
    EXPECT_EQ(host.scripter.Scripts()->Count(), scripts);

    // A recompiled class script leaves the class without its script.
    cls->SetSourceCode(StringsFromText(QStringLiteral("begin end")));
    // Replacing the source is enough to detach the script, before any new compile. The class stays
    // registered, so the next Create still finds it and fails at run time.
    EXPECT_EQ(host.scripter.ClassByName(QStringLiteral("TCounter"))->BaseScript(), nullptr);
    const QString error = errorText([&] { host.run(QStringLiteral("var a; begin a := TCounter.Create; end")); });
    EXPECT_TRUE(error.contains(QStringLiteral("Cannot create script-based object: BaseScript not assigned."))) << error.toStdString();
}

TEST(ScripterForms, ComponentsFormClassesAndHandlerNames)
{
    TatScripter scripter;
    TTestForm form;
    auto* button = new TComponent(&form);
    button->SetName(QStringLiteral("Button1"));
    // Has no name to publish, so it must not add a property to the form's class; the count of one
    // below depends on it.
    auto* unnamed = new TComponent(&form);
    (void)unnamed;
    EXPECT_TRUE(errorText([&] { scripter.AddForm(&form, QStringLiteral("TTestForm")); })
                    .contains(QStringLiteral("Cannot add form without a name")));
    EXPECT_TRUE(errorText([&] { scripter.AddDataModule(&form, QStringLiteral("TMyData")); })
                    .contains(QStringLiteral("Cannot add data module without a name")));
    // The name has to be set before AddForm, which publishes the form as a global under it.
    form.SetName(QStringLiteral("Form1"));
    scripter.AddForm(&form, QStringLiteral("TTestForm"));
    TatClass* cls = scripter.ClassByName(QStringLiteral("TTestForm"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Properties()->Count(), 1);
    EXPECT_NE(cls->PropertyByName(QStringLiteral("Button1")), nullptr);
    EXPECT_TRUE(scripter.PropertyExists(QStringLiteral("Form1")));
    // AddForm made the button reachable only through the form. This call also publishes it as a
    // global, so the script below can compare both ways of reaching it.
    scripter.AddComponents(&form);
    EXPECT_TRUE(scripter.PropertyExists(QStringLiteral("Button1")));
    // A script reaches the component through the form's class.
    scripter.SetSourceCode({QStringLiteral("begin Result := Form1.Button1 = Button1; end")});
    EXPECT_TRUE(scripter.Execute().toBool());

    // A leading "on" is dropped in whatever case it is written, and the rest keeps its own case,
    // so ONCLICK gives Button1CLICK. Other names are appended whole.
    const struct {
        const char* prop;
        const char* name;
    } cases[] = {{"OnClick", "Button1Click"}, {"onChange", "Button1Change"}, {"ONCLICK", "Button1CLICK"},
                 {"Caption", "Button1Caption"}, {"O", "Button1O"}};
    for (const auto& c : cases)
        EXPECT_EQ(scripter.BuildEventHandlerName(button, QString::fromLatin1(c.prop)), QString::fromLatin1(c.name));
}

TEST(ScripterForms, ScriptFormClassMustBeAScriptForm)
{
    TatScripter scripter;
    EXPECT_EQ(scripter.ScriptFormClass(), DefaultScriptFormClass());
    EXPECT_EQ(scripter.ScriptBaseObjectClass(), TScriptBaseObject::StaticClass());
    // A class without the script form interface is refused, whereas null is accepted just below
    // and leaves the scripter with no form class.
    EXPECT_TRUE(errorText([&] { scripter.SetScriptFormClass(TComponent::StaticClass()); })
                    .contains(QStringLiteral("Class TComponent does not implement interface IScriptBasedForm")));
    // Form scripts need a form class (a silent compile reports nothing).
    scripter.SetScriptFormClass(nullptr);
    TatScript* s = scripter.Scripts()->Add();
    s->SetSourceCode({QStringLiteral("{$FORM TF, missing.sfm}"), QStringLiteral("begin end")});
    EXPECT_EQ(errorText([&] { s->SilentCompile(); }), QString());
    // With the form directive unresolved, the script keeps the normal behaviour instead of
    // becoming a form script.
    EXPECT_EQ(s->ScriptInfo()->Behavior(), sbNormal);
    // With the form's text supplied directly, the compile gets as far as needing a form class and
    // reports that none is set.
    s->SetDesignFormResource(QStringLiteral("object F: TF\nend"));
    s->SetSourceCode({QStringLiteral("{$FORM TF, f.sfm}"), QStringLiteral("begin end")});
    EXPECT_TRUE(errorText([&] { s->Compile(); }).contains(QStringLiteral("DefaultScriptFormClass class not specified")));
}

TEST(ScripterForms, ComponentCreateTakesAnOwner)
{
    PascalHost host;
    TComponent owner;
    owner.SetName(QStringLiteral("Owner"));
    host.scripter.AddComponent(&owner);
    // The script passes the registered component as the constructor argument, so the new component
    // belongs to it and is freed with it, not by the script.
    host.run(QStringLiteral("var c; begin c := TComponent.Create(Owner); end"));
    EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST(ScripterPCode, StoredOnlyWhenAskedAndReadBack)
{
    PascalHost first;
    first.compile(QStringLiteral("WriteLn('stored');"));
    EXPECT_FALSE(first.scripter.StoresPCode());
    first.scripter.SetSaveCompiledCode(true);
    EXPECT_TRUE(first.scripter.StoresPCode());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    first.scripter.WritePCode(buffer);
    // The stream holds four bytes more than the code itself.
    EXPECT_EQ(buffer.data().size(), 4 + first.scripter.pcode().size());

    PascalHost second;
    buffer.close();
    // Reopening puts the buffer back at its start; reading on from the end of the write would find
    // nothing.
    buffer.open(QIODevice::ReadOnly);
    second.scripter.ReadPCode(buffer);
    EXPECT_EQ(second.scripter.pcode(), first.scripter.pcode());
    // The second host was never given any source, so this output can only come from the code it
    // read.
    second.scripter.Execute();
    EXPECT_EQ(second.output, QStringLiteral("stored\n"));
    second.scripter.Clear();
    EXPECT_TRUE(second.scripter.pcode().isEmpty());
    // A source edit empties it too.
    ASSERT_FALSE(first.scripter.pcode().isEmpty());
    first.setSource(QStringLiteral("WriteLn('edited');"));
    EXPECT_TRUE(first.scripter.pcode().isEmpty());
}
