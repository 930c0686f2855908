// The library list, library instances of a scripter, loading by name and
// the search for library files.
#include "engine/code/script_library.h"
#include "engine_fixture.h"
#include "engine/host/library.h"
#include "engine/host/objects.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// What the probe libraries did, in order ("Init Alpha@Alpha", "Finalize Alpha").
QStringList g_log;

// A library whose Init registers one routine on its own class entry.
class TLibAlpha : public TatScripterLibrary {
    VORN_CLASS(TLibAlpha)
public:
    using TatScripterLibrary::TatScripterLibrary;
    void Init() override
    {
        g_log << QStringLiteral("Init %1@%2").arg(LibraryName(), Scripter()->LibraryNameUnderRegistration());
        Scripter()->DefineClass(ClassType())->DefineMethod(QStringLiteral("AlphaTwice"), 1, tkInteger, nullptr,
                                                          MachineMethod<&TLibAlpha::Twice>(this));
    }
    void Finalize() override { g_log << QStringLiteral("Finalize %1").arg(LibraryName()); }
    void Twice(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(m.GetInputArgAsInteger(0) * 2))); }
};

// Named by itself, loaded only on request.
class TLibBetaLoadedOnRequest : public TatScripterLibrary {
    VORN_CLASS(TLibBetaLoadedOnRequest)
    VORN_LIBRARY_NAME("Beta")
public:
    using TatScripterLibrary::TatScripterLibrary;
    void Init() override { g_log << QStringLiteral("Init %1@%2").arg(LibraryName(), Scripter()->LibraryNameUnderRegistration()); }
};

class TLibGamma : public TatScripterLibrary {
    VORN_CLASS(TLibGamma)
public:
    using TatScripterLibrary::TatScripterLibrary;
    void Init() override { g_log << QStringLiteral("Init %1@%2").arg(LibraryName(), Scripter()->LibraryNameUnderRegistration()); }
};

class TLibFailing : public TatScripterLibrary {
    VORN_CLASS(TLibFailing)
public:
    using TatScripterLibrary::TatScripterLibrary;
    void Init() override { throw EatRuntimeError(QStringLiteral("cannot init")); }
};

// Classes for the naming rule only.
class TLibNameProbe : public TatScripterLibrary {
    VORN_CLASS(TLibNameProbe)
public:
    using TatScripterLibrary::TatScripterLibrary;
    void Init() override {}
};
class LibNameProbe : public TLibNameProbe {
    VORN_CLASS(LibNameProbe)
public:
    using TLibNameProbe::TLibNameProbe;
};
class tlibnameprobe : public TLibNameProbe {
    VORN_CLASS(tlibnameprobe)
public:
    using TLibNameProbe::TLibNameProbe;
};

} // namespace

VORN_CLASS_IMPL(TLibAlpha, TatScripterLibrary)
VORN_CLASS_IMPL(TLibBetaLoadedOnRequest, TatScripterLibrary)
VORN_CLASS_IMPL(TLibGamma, TatScripterLibrary)
VORN_CLASS_IMPL(TLibFailing, TatScripterLibrary)
VORN_CLASS_IMPL(TLibNameProbe, TatScripterLibrary)
VORN_CLASS_IMPL(LibNameProbe, TLibNameProbe)
VORN_CLASS_IMPL(tlibnameprobe, TLibNameProbe)

namespace {

// Registers Alpha (default), Beta (explicit) and Gamma (default) in the
// process-wide list for one test and takes them out again, so the other
// tests' scripters do not see them.
struct Libraries : ::testing::Test {
    Libraries()
    {
        g_log.clear();
        RegisterLibraryClass<TLibAlpha>(false);
        RegisterLibraryClass<TLibBetaLoadedOnRequest>(true);
        RegisterLibraryClass<TLibGamma>(false);
    }
    ~Libraries() override
    {
        LibraryList().Remove(LibraryClassOf<TLibAlpha>());
        LibraryList().Remove(LibraryClassOf<TLibBetaLoadedOnRequest>());
        LibraryList().Remove(LibraryClassOf<TLibGamma>());
    }
};

TEST(LibraryNames, ClassNameWithoutLeadingT)
{
    EXPECT_EQ(LibraryClassOf<TLibNameProbe>()->LibraryName(), QStringLiteral("LibNameProbe"));
    EXPECT_EQ(LibraryClassOf<LibNameProbe>()->LibraryName(), QStringLiteral("LibNameProbe"));
    EXPECT_EQ(LibraryClassOf<tlibnameprobe>()->LibraryName(), QStringLiteral("libnameprobe"));
    EXPECT_EQ(LibraryClassOf<TLibBetaLoadedOnRequest>()->LibraryName(), QStringLiteral("Beta"));
    // The instance answers as its class does.
    TatCustomScripter scripter;
    TLibBetaLoadedOnRequest beta(&scripter);
    EXPECT_EQ(beta.LibraryName(), QStringLiteral("Beta"));
}

TEST_F(Libraries, ListFindsTheFirstClassOfANameAndRemovesByExactClass)
{
    EXPECT_EQ(LibraryList().FindByLibraryName(QStringLiteral("bEtA"))->LibraryClass(),
              LibraryClassOf<TLibBetaLoadedOnRequest>());
    EXPECT_TRUE(LibraryList().FindByLibraryName(QStringLiteral("Beta"))->ExplicitLoad());
    EXPECT_EQ(LibraryList().FindByLibraryName(QStringLiteral("LibBetaLoadedOnRequest")), nullptr);

    const int count = LibraryList().Count();
    LibraryList().Remove(LibraryClassOf<TLibNameProbe>());   // not listed: nothing happens
    EXPECT_EQ(LibraryList().Count(), count);

    TatLibraryListItem copy;
    copy.SetExplicitLoad(true);
    TatLibraryListItem source;
    source.SetLibraryClass(LibraryClassOf<TLibGamma>());
    copy.Assign(source);
    EXPECT_EQ(copy.LibraryClass(), LibraryClassOf<TLibGamma>());
    EXPECT_TRUE(copy.ExplicitLoad());
}

TEST_F(Libraries, NewScripterCreatesTheDefaultLibrariesInRegistrationOrder)
{
    TatCustomScripter scripter;
    EXPECT_EQ(g_log, (QStringList{QStringLiteral("Init LibAlpha@LibAlpha"), QStringLiteral("Init LibGamma@LibGamma")}));

    ASSERT_EQ(scripter.LibraryCount(), 2);
    EXPECT_EQ(scripter.Libraries(0)->ClassType(), TLibAlpha::StaticClass());
    EXPECT_EQ(scripter.Libraries(1)->ClassType(), TLibGamma::StaticClass());
    EXPECT_EQ(scripter.FindLibraryByClass(LibraryClassOf<TLibBetaLoadedOnRequest>()), nullptr);

    // An accessor method per library on the internal class, returning the library.
    TatClass* internal = scripter.InternalInstance()->atClass();
    TatMethod* accessor = internal->MethodByName(QStringLiteral("libalpha"));
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->ArgCount(), 0);
    EXPECT_EQ(accessor->ResultDataType(), tkClass);
    EXPECT_EQ(accessor->ResultClass(), TLibAlpha::StaticClass());
    EXPECT_EQ(accessor->ResultClassName(), QString());
    // Default instances named after the libraries; the library context of
    // what Init registered is the library's name.
    EXPECT_GE(scripter.DefaultInstances()->IndexOf(QStringLiteral("LibAlpha")), 0);
    EXPECT_GE(scripter.DefaultInstances()->IndexOf(QStringLiteral("LibGamma")), 0);
    TatMethod* twice = scripter.ClassByName(QStringLiteral("TLibAlpha"))->MethodByName(QStringLiteral("AlphaTwice"));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->LibContext(), QStringLiteral("LibAlpha"));
    EXPECT_EQ(scripter.LibraryNameUnderRegistration(), QString());
}

TEST_F(Libraries, LibraryRoutinesRunThroughTheAccessorAndTheDefaultInstance)
{
    // LibAlpha.AlphaTwice(5): the accessor yields the library object.
    AsmProgram p(QStringLiteral(R"(
      .globals
      .routine ___MAIN___ locals=Result function
        callglobal call LibAlpha 0
        pushoutput 0
        pushint 5
        callproc call *.AlphaTwice 1
        pushoutput 0
        storevar 0
        pushvar 0
        ret
    )"));
    EXPECT_EQ(p.run().toInt32(), 10);
    // AlphaTwice(21) on the library's default instance.
    AsmProgram q;
    const int inst = q.scripter.DefaultInstances()->IndexOf(QStringLiteral("LibAlpha"));
    ASSERT_GE(inst, 0);
    q.build(QStringLiteral(R"(
      .globals
      .routine ___MAIN___ locals=Result function
        pushint 21
        callproc call TLibAlpha.AlphaTwice 1 inst=%1
        pushoutput 0
        storevar 0
        pushvar 0
        ret
    )").arg(inst));
    EXPECT_EQ(q.run().toInt32(), 42);
}

TEST_F(Libraries, LoadLibraryByName)
{
    TatCustomScripter scripter;
    g_log.clear();
    // A registered class, any case: the existing instance, nothing new.
    TatScripterLibrary* alpha = scripter.LoadLibrary(QStringLiteral("LIBALPHA"), true, false);
    EXPECT_EQ(alpha, scripter.Libraries(0));
    EXPECT_EQ(scripter.LoadLibrary(QStringLiteral("libalpha"), false, false), alpha);
    EXPECT_EQ(scripter.LibraryCount(), 2);

    // An explicit-load class is created on request, once.
    TatScripterLibrary* beta = scripter.LoadLibrary(QStringLiteral("beta"), false, false);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->ClassType(), TLibBetaLoadedOnRequest::StaticClass());
    EXPECT_EQ(scripter.LoadLibrary(QStringLiteral("Beta"), false, false), beta);
    EXPECT_EQ(scripter.LibraryCount(), 3);
    EXPECT_EQ(g_log, QStringList{QStringLiteral("Init Beta@Beta")});
    // Not a default library: no default instance, but the accessor exists.
    EXPECT_LT(scripter.DefaultInstances()->IndexOf(QStringLiteral("Beta")), 0);
    EXPECT_NE(scripter.InternalInstance()->atClass()->MethodByName(QStringLiteral("Beta")), nullptr);

    // Not found anywhere.
    EXPECT_EQ(scripter.LoadLibrary(QStringLiteral("Nowhere"), true, true), nullptr);
    QString cls;
    EXPECT_EQ(errorText([&] { scripter.LoadLibrary2(QStringLiteral("Nowhere"), true); }, &cls),
              QStringLiteral("INTERNAL ERROR\r\nLibrary 'Nowhere' not found"));
    EXPECT_EQ(cls, QStringLiteral("EatInternalError"));
    EXPECT_EQ(scripter.LibraryCount(), 3);
}

TEST_F(Libraries, HostSuppliesUnknownLibraries)
{
    TatCustomScripter scripter;
    auto* own = new TLibNameProbe(&scripter);
    QStringList asked;
    scripter.OnLoadLibrary = [&](TatCustomScripter* sender, const QString& name, bool isDefault,
                                 TatScripterLibrary*& library, bool& handled) {
        EXPECT_EQ(sender, &scripter);
        asked << QStringLiteral("%1/%2").arg(name).arg(isDefault);
        if (name == u"Own") {
            scripter.AddLibraryInstance(own, name, isDefault, true, QString());
            library = own;
            handled = true;
        }
    };
    EXPECT_EQ(scripter.LoadLibrary(QStringLiteral("Own"), true, false), own);
    EXPECT_EQ(scripter.LoadLibrary(QStringLiteral("Other"), false, true), nullptr);
    // Registered classes never reach the handler.
    scripter.LoadLibrary(QStringLiteral("Beta"), false, false);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Own/1"), QStringLiteral("Other/0")}));
}

TEST_F(Libraries, RemovedLibraryLeavesNoAccessorNoDefaultInstanceAndIsHandedBack)
{
    TatCustomScripter scripter;
    auto* extra = new TLibNameProbe(&scripter);
    scripter.AddLibraryInstance(extra, QStringLiteral("Extra"), true, true, QStringLiteral("ExtraLib"));
    EXPECT_EQ(extra->DefaultInstanceName(), QStringLiteral("ExtraLib"));
    TatObjects* instances = scripter.DefaultInstances();
    ASSERT_GE(instances->IndexOf(QStringLiteral("ExtraLib")), 0);
    EXPECT_EQ(instances->Items(instances->IndexOf(QStringLiteral("ExtraLib")))->Instance(), extra);
    // The accessor's result class name is the given library name.
    EXPECT_EQ(scripter.InternalInstance()->atClass()->MethodByName(QStringLiteral("Extra"))->ResultClassName(),
              QStringLiteral("ExtraLib"));

    std::unique_ptr<TatScripterLibrary> back = scripter.RemoveLibraryInstance(extra, QStringLiteral("Extra"));
    EXPECT_EQ(back.get(), extra);
    EXPECT_EQ(scripter.FindLibraryByClass(LibraryClassOf<TLibNameProbe>()), nullptr);
    EXPECT_EQ(scripter.InternalInstance()->atClass()->MethodByName(QStringLiteral("Extra")), nullptr);
    EXPECT_LT(instances->IndexOf(QStringLiteral("ExtraLib")), 0);

    // A library added by class (default instance under its own name).
    g_log.clear();
    TatScripterLibrary* alpha = scripter.Libraries(0);
    back = scripter.RemoveLibraryInstance(alpha, QStringLiteral("LibAlpha"));
    EXPECT_EQ(g_log, QStringList{QStringLiteral("Finalize LibAlpha")});
    EXPECT_LT(instances->IndexOf(QStringLiteral("LibAlpha")), 0);
    for (int i = 0; i < instances->Count(); ++i)
        EXPECT_NE(instances->Items(i)->Instance(), alpha);
    EXPECT_EQ(scripter.LibraryCount(), 1);
}

TEST_F(Libraries, FailingInitPassesTheErrorAndKeepsTheInstance)
{
    TatCustomScripter scripter;
    EXPECT_EQ(errorText([&] { scripter.AddLibrary<TLibFailing>(true); }), QStringLiteral("cannot init"));
    EXPECT_NE(scripter.FindLibraryByClass(LibraryClassOf<TLibFailing>()), nullptr);
    EXPECT_EQ(scripter.LibraryNameUnderRegistration(), QStringLiteral("LibFailing"));
    // Adding it again returns the listed instance without a second Init.
    EXPECT_EQ(scripter.AddLibrary<TLibFailing>(true), scripter.FindLibraryByClass(LibraryClassOf<TLibFailing>()));
}

// ---------------------------------------------------------------------------
// Search path and library files

TEST(LibrarySearchPath, MacrosExpandAtTheStartOnly)
{
    const QString app = ApplicationFolder();
    ASSERT_FALSE(app.isEmpty());
    EXPECT_FALSE(app.endsWith(u'/'));
    const struct {
        const char* in;
        QString out;
    } cases[] = {
        {"$(CURDIR)", QStringLiteral(".")},
        {"$(CURDIR)\\lib", QStringLiteral(".\\lib")},
        {"$(curdir)/lib", QStringLiteral("./lib")},
        {"$(APPDIR)", app},
        {"$(appdir)/scripts", app + QStringLiteral("/scripts")},
        {"/opt/$(APPDIR)", QStringLiteral("/opt/$(APPDIR)")},
        {"$(HOME)", QStringLiteral("$(HOME)")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPathMacro(QString::fromLatin1(c.in)), c.out) << c.in;
}

struct LibraryFiles : ::testing::Test {
    QTemporaryDir root;
    TatCustomScripter scripter;
    QString first, second;

    LibraryFiles()
    {
        first = root.filePath(QStringLiteral("first"));
        second = root.filePath(QStringLiteral("second"));
        QDir().mkpath(first);
        QDir().mkpath(second);
        TScripterLibraryOptions& o = scripter.LibOptions();
        o.SetSearchPath({first, QStringLiteral("   "), second});
        o.SetCompiledFileExt(QStringLiteral(".psc"));
        o.SetSourceFileExt(QStringLiteral(".pas"));
        o.SetFormFileExt(QStringLiteral(".sfm"));
    }
    void touch(const QString& path, const QByteArray& text = QByteArray())
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(LibraryFiles, CompiledBeforeSourceWithinAFolderEarlierFolderFirst)
{
    touch(first + QStringLiteral("/A.pas"));
    touch(first + QStringLiteral("/A.psc"));
    touch(first + QStringLiteral("/B.pas"));
    touch(second + QStringLiteral("/B.psc"));
    touch(second + QStringLiteral("/C.pas"));
    EXPECT_EQ(scripter.FindLibraryFile(QStringLiteral("A")), first + QStringLiteral("/A.psc"));
    EXPECT_EQ(scripter.FindLibraryFile(QStringLiteral("B")), first + QStringLiteral("/B.pas"));
    // The given extension is replaced.
    EXPECT_EQ(scripter.FindLibraryFile(QStringLiteral("C.txt")), second + QStringLiteral("/C.pas"));
    EXPECT_EQ(scripter.FindLibraryFile(QStringLiteral("D")), QString());
    // Folders in one line separated by ";".
    scripter.LibOptions().SetSearchPath({QStringLiteral("%1;%2").arg(root.filePath(QStringLiteral("none")), second)});
    EXPECT_EQ(scripter.FindLibraryFile(QStringLiteral("B")), second + QStringLiteral("/B.psc"));
    // Form files: the name as given first.
    touch(second + QStringLiteral("/F.sfm"));
    touch(second + QStringLiteral("/G"));
    EXPECT_EQ(scripter.FindFormFile(QStringLiteral("F.xyz")), second + QStringLiteral("/F.sfm"));
    EXPECT_EQ(scripter.FindFormFile(QStringLiteral("G")), second + QStringLiteral("/G"));
}

TEST_F(LibraryFiles, NamesNeverReachOutsideTheSearchFolders)
{
    // A file beside the search folders and one in the first folder.
    touch(root.filePath(QStringLiteral("secret.pas")));
    touch(first + QStringLiteral("/secret.pas"));
    touch(root.filePath(QStringLiteral("outside.pas")));
    EXPECT_EQ(scripter.FindLibraryFile(QStringLiteral("../secret")), first + QStringLiteral("/secret.pas"));
    EXPECT_EQ(scripter.FindLibraryFile(QStringLiteral("..\\secret")), first + QStringLiteral("/secret.pas"));
    EXPECT_EQ(scripter.FindLibraryFile(QStringLiteral("../outside")), QString());
    EXPECT_EQ(scripter.FindLibraryFile(root.filePath(QStringLiteral("outside"))), QString());
    EXPECT_EQ(scripter.FindFormFile(QStringLiteral("../outside.pas")), QString());
    // Names that are folders, not files.
    QDir().mkpath(first + QStringLiteral("/sub.pas"));
    EXPECT_EQ(scripter.FindLibraryFile(QStringLiteral("sub")), QString());
    EXPECT_EQ(scripter.FindLibraryFile(QStringLiteral("..")), QString());
    EXPECT_EQ(scripter.FindFormFile(QStringLiteral(".")), QString());
}

TEST_F(LibraryFiles, LibraryFilesLoadOnlyWhenScriptFilesAreOn)
{
    TatScripter pascal;
    pascal.SetLibOptions(scripter.LibOptions());
    touch(second + QStringLiteral("/Unit1.pas"),
          "\xEF\xBB\xBFvar A;\r\nfunction Twice(x); begin Result := x * 2; end;\rbegin\nend.\n");
    // Off (the default): no file is searched.
    EXPECT_FALSE(TatCustomScripter().LibOptions().UseScriptFiles());
    EXPECT_EQ(pascal.LoadLibrary(QStringLiteral("Unit1"), true, true), nullptr);

    pascal.LibOptions().SetUseScriptFiles(true);
    const int scripts = pascal.Scripts()->Count();
    auto* library = dynamic_cast<TatScriptBasedLibrary*>(pascal.LoadLibrary(QStringLiteral("Unit1"), true, false));
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(pascal.Scripts()->Count(), scripts + 1);
    TatScript* loaded = pascal.Scripts()->Items(scripts);
    EXPECT_EQ(library->InternalScript(), loaded);
    EXPECT_EQ(loaded->SourceCode(), (QStringList{QStringLiteral("var A;"),
                                                 QStringLiteral("function Twice(x); begin Result := x * 2; end;"),
                                                 QStringLiteral("begin"), QStringLiteral("end.")}));
    EXPECT_EQ(loaded->FileName(), second + QStringLiteral("/Unit1.pas"));
    EXPECT_EQ(pascal.LoadedScripts(), std::vector<TatScript*>{loaded});
    EXPECT_NE(pascal.CurrentScript(), loaded);

    // Loading it again finds the script by its file name.
    EXPECT_EQ(pascal.LoadLibrary(QStringLiteral("Unit1"), true, false), library);
    EXPECT_EQ(pascal.Scripts()->Count(), scripts + 1);
}

// A unit read from a file that changed since is read again at the next
// compile (its text unchanged in the using script): the code would be out
// of date otherwise.
TEST_F(LibraryFiles, AUnitFileThatChangedIsReadAgainAtTheNextCompile)
{
    TatScripter pascal;
    pascal.SetLibOptions(scripter.LibOptions());
    pascal.LibOptions().SetUseScriptFiles(true);
    const QString unit = second + QStringLiteral("/Unit1.pas");
    touch(unit, "function Times(x); begin Result := x * 2; end;\nbegin\nend.\n");
    touch(first + QStringLiteral("/Other.pas"), "function One; begin Result := 1; end;\nbegin\nend.\n");
    pascal.SetSourceCode({QStringLiteral("uses Unit1, Other;"),
                          QStringLiteral("function Run; begin Result := Times(5) + One; end;"),
                          QStringLiteral("begin end.")});
    pascal.Compile();
    EXPECT_EQ(pascal.ExecuteSubroutine(QStringLiteral("Run")).toInt32(), 11);
    EXPECT_FALSE(pascal.ScriptFilesChanged());
    // The same text written again is no change.
    touch(unit, "function Times(x); begin Result := x * 2; end;\nbegin\nend.\n");
    EXPECT_FALSE(pascal.ScriptFilesChanged());

    touch(unit, "function Times(x); begin Result := x * 3; end;\nbegin\nend.\n");
    EXPECT_TRUE(pascal.ScriptFilesChanged());
    pascal.Compile();
    EXPECT_EQ(pascal.ExecuteSubroutine(QStringLiteral("Run")).toInt32(), 16);
    EXPECT_FALSE(pascal.ScriptFilesChanged());
    // Each unit is loaded once.
    EXPECT_EQ(pascal.LoadedScripts().size(), 2u);
    EXPECT_EQ(pascal.Scripts()->Count(), 3);

    // A file that is gone is a change too; the compile then fails on it.
    ASSERT_TRUE(QFile::remove(unit));
    EXPECT_TRUE(pascal.ScriptFilesChanged());
}

TEST_F(LibraryFiles, ScriptUnitsOfTheScripter)
{
    TatScripter pascal;
    TatScript* unit = pascal.Scripts()->Add();
    unit->SetSourceCode({QStringLiteral("function One; begin Result := 1; end;"), QStringLiteral("begin end.")});
    unit->SetUnitName(QStringLiteral("U"));
    TatScripterLibrary* library = pascal.LoadLibrary(QStringLiteral("u"), true, false);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(pascal.LoadLibrary(QStringLiteral("U"), true, false), library);
    EXPECT_EQ(unit->FindOwnLibrary(&pascal), library);
}

TEST(LibraryUnits, AUnitThatUsesItselfWhileItCompilesIsRefused)
{
    TatScripter scripter;
    scripter.CurrentScript()->SetUnitName(QStringLiteral("Self"));
    scripter.SetSourceCode({QStringLiteral("uses Helper, Self;"), QStringLiteral("begin"), QStringLiteral("end.")});
    scripter.OnLoadLibrary = [](TatCustomScripter* s, const QString& name, bool, TatScripterLibrary*& library,
                                bool& handled) {
        if (name == u"Helper") {
            library = s->AddLibrary<TLibNameProbe>(true);
            handled = true;
        }
    };
    const QString message = errorText([&] { scripter.Compile(); });
    EXPECT_EQ(message, QStringLiteral("Unit Self: INTERNAL ERROR\r\nCircular reference for unit Self.\r\n"
                                      "Source position: 1,18"));
    // Without a script of that name the name is simply not found.
    scripter.CurrentScript()->SetUnitName(QString());
    EXPECT_TRUE(errorText([&] { scripter.Compile(); }).contains(QStringLiteral("Library 'Self' not found")));
}

// A unit that uses itself, directly or through another, is refused once:
// the error of the unit where the circle closes, with one full stop and
// its one position, passes unchanged through the units and the script that
// use it.
TEST(LibraryUnits, ACircleOfUnitsIsOneErrorWithOnePosition)
{
    struct Unit {
        const char* name;
        const char* source;
    };
    const struct {
        const char* name;
        std::vector<Unit> units;
        const char* message;
    } cases[] = {
        {"a unit that uses itself", {{"A", "uses A;\nbegin\nend."}},
         "Unit A: INTERNAL ERROR\r\nCircular reference for unit A.\r\nSource position: 1,7"},
        {"two units that use each other", {{"A", "uses B;\nbegin\nend."}, {"B", "\nuses A;\nbegin\nend."}},
         "Unit B: INTERNAL ERROR\r\nCircular reference for unit A.\r\nSource position: 2,7"},
        // Another error of a used unit keeps its own place too.
        {"a unit with a syntax error", {{"A", "uses B;\nbegin\nend."}, {"B", "begin\n  x := ;\nend."}},
         "Unit B: Syntax error.\r\nSource position: 2,8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TatScripter scripter;
        for (const Unit& u : c.units) {
            TatScript* unit = scripter.Scripts()->Add();
            unit->SetSourceCode(StringsFromText(QString::fromLatin1(u.source)));
            unit->SetUnitName(QString::fromLatin1(u.name));
        }
        scripter.SetSourceCode({QStringLiteral("uses A;"), QStringLiteral("begin"), QStringLiteral("end.")});
        EXPECT_EQ(errorText([&] { scripter.Compile(); }), QString::fromLatin1(c.message));
    }
}

} // namespace

// A source that cannot be read whole is an error with the file's name, and
// reading never fills the memory: a device without end is refused at the
// size bound.
TEST(SourceFiles, UnreadableSourcesAreErrorsNamingTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QString path;
        const char* text;
    } cases[] = {
        {QStringLiteral("/dev/zero"), "The file is larger than 256 MB"},
        {dir.path(), "Cannot open file"},
        {dir.filePath(QStringLiteral("missing.pas")), "Cannot open file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            ReadSourceLines(c.path);
            ADD_FAILURE() << "no error";
        } catch (const EOSError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.text))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.path)) << e.message().toStdString();
        }
    }
    // a readable source without its byte order mark, in lines
    QFile f(dir.filePath(QStringLiteral("a.pas")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF" "begin\r\nend.");
    f.close();
    EXPECT_EQ(ReadSourceLines(f.fileName()), QStringList({QStringLiteral("begin"), QStringLiteral("end.")}));
}
