// Compiles and runs a Pascal script file with the script engine.
//   scriptrun FILE
// The units a script uses (UNIT.pas, UNIT.bas for a Basic script) and the
// form files of form scripts are found beside it (a unit there only in the
// other language is an error that names it); form events named in a
// form file are bound to the form script's routines. Forms are shown on
// the display (or the platform QT_QPA_PLATFORM names), which is opened at
// the first form only; the widget layer that shows them is a module beside
// the program (scriptrun-forms.so), loaded then. ShowMessage and
// InputQuery show modal boxes on a display (from the same module, loaded at
// the first of them); without one they write a line to standard output and
// read one from standard input.
// The script's WriteLn(x) prints the display text of x and a line break on
// standard output; WriteLn(F, x) with a text file first stays the general
// library's routine. A compile or run-time error prints the error's whole
// text with its position on standard error, and the exit status is 1.
#include "engine/code/script_objects.h"
#include "engine/errors.h"
#include "engine/vm/fast_paths.h"
#include "engine/vm/machine.h"
#include "engine/host/library.h"
#include "engine/host/registry.h"
#include "engine/scripter.h"
#include "engine/values.h"
#include "libraries/default_libraries.h"
#include "libraries/textfile.h"
#include "platform/rtl/formatsettings.h"
#include "scriptrun_output.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QLibrary>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>

// The SHA-256 of the forms module built with the program, in hexadecimal
// (forms_module_sum.cpp, generated at the build).
extern const char kFormsModuleSha256[];

namespace {

// WriteLn with one argument: a line of standard output (scriptrun_output.h).
class Output {
public:
    void WriteLn(TatVirtualMachine& machine)
    {
        if (machine.InputArgCount() != 1) {
            FFileWriteLn(machine);
            return;
        }
        const QByteArray text = VariantToString(machine.GetInputArg(0)).toUtf8();
        runner_output::WriteLine(text.constData(), size_t(text.size()));
    }
    // The text-file routine that a call with two arguments goes to.
    TMachineProc FFileWriteLn{};
};

// Why the file at path cannot be the forms module, before it is loaded
// (empty: it is the module). The loader would block on opening a pipe, and
// a file shorter than its headers say (a copy cut short) is mapped as the
// headers say, ending the process with a bus error where the missing part
// is read; a damaged copy of the right size would run damaged code. So the
// file must be a regular file and a shared library of the program's own
// kind whose headers and segments lie within it, and then the very file
// the program was built with: its SHA-256 is the one recorded at the build
// (kFormsModuleSha256). A missing file is said missing here: the loader's
// text for it names the other file names it tried (libscriptrun-forms.so)
// instead.
QString moduleProblem(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat about{};
    if (::stat(name.constData(), &about) != 0)
        return errno == ENOENT ? QStringLiteral("the file is missing") : QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(about.st_mode))
        return QStringLiteral("not a regular file");
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode))
        return QStringLiteral("not a regular file");
    const auto size = quint64(about.st_size);
    const auto within = [size](quint64 offset, quint64 count, quint64 each) {
        return offset <= size && (each == 0 || count <= (size - offset) / each);
    };
    const auto readAt = [fd](void* to, size_t count, quint64 offset) {
        return ::pread(fd, to, count, off_t(offset)) == ssize_t(count);
    };
    ElfW(Ehdr) header{};
    ElfW(Ehdr) own{};
    const int self = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    const bool ownRead = self >= 0 && ::pread(self, &own, sizeof own, 0) == ssize_t(sizeof own);
    if (self >= 0)
        ::close(self);
    const QString notLibrary = QStringLiteral("not a complete shared library of this program's kind (cut short or damaged)");
    if (!readAt(&header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_type != ET_DYN || (ownRead && (std::memcmp(header.e_ident, own.e_ident, EI_OSABI) != 0
                                                   || header.e_machine != own.e_machine))
        || header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0
        || !within(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)))
        || (header.e_shoff != 0 && !within(header.e_shoff, header.e_shnum, header.e_shentsize)))
        return notLibrary;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        if (!readAt(&segment, sizeof segment, header.e_phoff + quint64(i) * sizeof segment)
            || !within(segment.p_offset, segment.p_filesz, 1))
            return notLibrary;
    }
    QFile file;
    QCryptographicHash sum(QCryptographicHash::Sha256);
    if (!file.open(fd, QIODevice::ReadOnly) || !sum.addData(&file))
        return QStringLiteral("cannot be read");
    if (sum.result().toHex() != QByteArray(kFormsModuleSha256))
        return QStringLiteral("not the forms module this program was built with (damaged, or of another build)");
    return QString();
}

// Prints the errors reported so far: an event routine the message loop ran
// has failed (main sets it).
std::function<void()> gPrintEventErrors;

void EventFailed()
{
    if (gPrintEventErrors)
        gPrintEventErrors();
}

// Script forms: the widget layer is a module beside the program
// (scriptrun_forms.cpp), loaded at the first form, so that a script without
// forms starts without Qt Widgets and Gui, whose loading would take most of
// its start. Loaded, the layer installs its own factory; this one passes
// the first call on to it.
class FormsOnDemand : public TScriptFormFactory {
public:
    TComponent* CreateScriptForm(TComponent* owner, TatVirtualMachine& machine) override
    {
        return layer().CreateScriptForm(owner, machine);
    }
    TComponent* CreateTemplateForm(TatScript* script, const QString& formResource) override
    {
        return layer().CreateTemplateForm(script, formResource);
    }
    TComponent* NewForm() override { return layer().NewForm(); }

    // The layer's modal boxes for the dialogs on a display; nullptr when
    // no widget application can be made.
    IMachineUserInterface* Boxes()
    {
        layer();
        return FBoxes ? FBoxes() : nullptr;
    }

    // The widget application, made by the layer before the first form.
    std::unique_ptr<QCoreApplication> Application;
    // Without a display: the input query that answers the dialogs of the
    // forms (their file names read as the typed text), which no one sees.
    void AnswerDialogsWith(IMachineUserInterface* answers) { FAnswers = answers; }

private:
    TScriptFormFactory& layer()
    {
        if (FLayer)
            return *FLayer;
        // The module stays loaded until the program ends: the forms and the
        // application are its.
        const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                             + QStringLiteral("/scriptrun-forms.so");
        const auto cannot = [&path](const QString& why) {
            RaiseRuntimeError(QStringLiteral("Script forms cannot be shown: Cannot load library %1: %2").arg(path, why));
        };
        if (const QString problem = moduleProblem(path); !problem.isEmpty())
            cannot(problem);
        QLibrary module(path);
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!module.load())
            RaiseRuntimeError(QStringLiteral("Script forms cannot be shown: %1").arg(module.errorString()));
        using Start = TScriptFormFactory* (*)(std::unique_ptr<QCoreApplication>*);
        const auto start = reinterpret_cast<Start>(module.resolve("vorn_script_forms"));
        if (!start)
            cannot(QStringLiteral("a shared library, but not the forms module (it has no vorn_script_forms)"));
        FBoxes = reinterpret_cast<IMachineUserInterface* (*)()>(module.resolve("vorn_script_dialogs"));
        FLayer = start(&Application);
        if (const auto told = reinterpret_cast<void (*)(void (*)())>(module.resolve("vorn_script_event_failed")))
            told(&EventFailed);
        if (const auto told = reinterpret_cast<void (*)(void (*)())>(module.resolve("vorn_script_before_waiting")))
            told(&runner_output::Flush);
        if (FAnswers)
            if (const auto answer = reinterpret_cast<void (*)(IMachineUserInterface*)>(
                    module.resolve("vorn_script_dialog_answers")))
                answer(FAnswers);
        return *FLayer;
    }

    TScriptFormFactory* FLayer = nullptr;
    IMachineUserInterface* (*FBoxes)() = nullptr;
    IMachineUserInterface* FAnswers = nullptr;
};

// The dialogs of the general library (ShowMessage, InputQuery) and the
// machine's message box. Without a display (none named, or the offscreen
// or minimal platform) a message is its lines on standard output, and an
// input query reads one line of standard input (its prompt
// on standard error when that input is a terminal): the end of the input
// cancels it. So do the dialog components of forms there (a file dialog's
// line is its file name). On a display they are modal boxes over the modal form that
// is up, from the forms module, loaded at the first of them.
class Dialogs : public IMachineUserInterface {
public:
    explicit Dialogs(FormsOnDemand& forms) : FForms(forms)
    {
        if (noDisplay())
            forms.AnswerDialogsWith(this);
    }

    void ShowMessage(const QString& text) override
    {
        if (IMachineUserInterface* boxes = onDisplay())
            return boxes->ShowMessage(text);
        writeLine(text);
    }
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override
    {
        if (IMachineUserInterface* boxes = onDisplay())
            return boxes->InputQuery(caption, prompt, value);
        runner_output::Flush();
        if (isatty(STDIN_FILENO)) {
            const QByteArray asked = (prompt.isEmpty() ? caption : prompt).toUtf8();
            std::fprintf(stderr, "%s ", asked.constData());
            std::fflush(stderr);
        }
        std::string line;
        int c = 0;
        while ((c = std::getchar()) != EOF && c != '\n')
            line.push_back(char(c));
        if (c == EOF && line.empty())
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        value = QString::fromUtf8(line.data(), qsizetype(line.size()));
        return true;
    }
    // The text as a message; the answer is OK (1).
    int MessageBox(const QString& text, int flags, const QString& caption) override
    {
        if (IMachineUserInterface* boxes = onDisplay())
            return boxes->MessageBox(text, flags, caption);
        writeLine(text);
        return 1;
    }
    void ProcessEventsWhilePaused() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

private:
    static bool noDisplay()
    {
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        if (!platform.isEmpty())
            return platform.startsWith("offscreen") || platform.startsWith("minimal");
        return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    }
    IMachineUserInterface* onDisplay() { return noDisplay() ? nullptr : FForms.Boxes(); }
    // Each line of the text a line of the output (a CR LF or a lone CR
    // ends one as a line feed does).
    static void writeLine(QString text)
    {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        const QByteArray bytes = text.toUtf8();
        runner_output::WriteLine(bytes.constData(), size_t(bytes.size()));
    }

    FormsOnDemand& FForms;
};

int fail(const QString& text)
{
    runner_output::Flush();
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray bytes = shown.toUtf8();
    // written whole: the text may hold #0
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    return 1;
}

// The value of the option name at argv[i], given as "name value" (the
// value is taken, i moves on) or as "name=value"; nullptr when argv[i] is
// not that option or its value is missing.
const char* optionValue(int argc, char** argv, int& i, const char* name)
{
    const size_t n = std::strlen(name);
    if (std::strncmp(argv[i], name, n) != 0)
        return nullptr;
    if (argv[i][n] == '=')
        return argv[i] + n + 1;
    if (argv[i][n] == '\0' && i + 1 < argc)
        return argv[++i];
    return nullptr;
}

// The script file's lines, each followed by CR LF, as the parser reads
// them (never freed: the lines point into it).
const QString* gScriptText = nullptr;

// The lines of the script file, split as a string list splits a text (at
// CR LF, CR or LF; a break at the very end adds no line), each a view into
// one text that stays for the life of the process: a line costs no memory
// block of its own, only its place in the list (a compile's peak holds
// every line). The text holds each line followed by CR LF, so that the
// compile reads it as it is instead of joining the lines in a copy of its
// own (see TatScript::SetSourceCode). A line changed later is copied then,
// as any text is.
QStringList linesInPlace(const QString& path)
{
    QString joined;
    qsizetype count = 0;
    {
        const QString read = ReadSourceText(path);
        const QChar* const at = read.constData();
        const qsizetype n = read.size();
        for (qsizetype i = 0; i < n; ++i)
            if (at[i] == QLatin1Char('\n') || (at[i] == QLatin1Char('\r') && (i + 1 == n || at[i + 1] != QLatin1Char('\n'))))
                ++count;
        const bool lastOpen = n > 0 && at[n - 1] != QLatin1Char('\n') && at[n - 1] != QLatin1Char('\r');
        count += lastOpen;
        joined.reserve(n + count + 1);
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = at[i];
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                joined.append(at + start, i - start);
                joined.append(QLatin1String("\r\n"));
                if (c == QLatin1Char('\r') && i + 1 < n && at[i + 1] == QLatin1Char('\n'))
                    ++i;
                start = i + 1;
            }
        }
        if (lastOpen) {
            joined.append(at + start, n - start);
            joined.append(QLatin1String("\r\n"));
        }
    }
    const QString* text = gScriptText = new QString(std::move(joined));
    QStringList lines;
    lines.reserve(count);
    const QChar* const at = text->constData();
    const qsizetype n = text->size();
    for (qsizetype start = 0, i = 0; i < n; ++i)
        if (at[i] == QLatin1Char('\r') && at[i + 1] == QLatin1Char('\n')) {
            lines.append(QString::fromRawData(at + start, i - start));
            start = ++i + 1;
        }
    return lines;
}

} // namespace

// Basic scripts too:
//   scriptrun [--language pascal|basic] [--max-records N] [--no-fast-paths | --fast-paths on|off]
//             [--count-fast-paths] FILE
// (each option also as --name=value). Without --language the file's extension decides: .bas and .vbs are Basic,
// anything else Pascal. With --max-records the run halts after N records
// and fails (exit status 1): a script that never ends fails at once. Every
// record then runs on its own, none as part of a fused expression.
// --no-fast-paths (--fast-paths off) runs the script on the plain records
// alone, as VORN_FAST_PATHS=0 does (engine/vm/fast_paths.h); --fast-paths on
// takes them whatever the environment says. --count-fast-paths prints, as
// the last line on standard error when the process ends, the records bound
// to a fast path ("Fast-path records: N"; 0 when they were off).
int main(int argc, char** argv)
{
    const char* language = nullptr;
    const char* file = nullptr;
    long long maxRecords = 0;
    bool usage = false;
    for (int i = 1; i < argc && !usage; ++i) {
        if (const char* value = optionValue(argc, argv, i, "--language"))
            language = value;
        else if (const char* value = optionValue(argc, argv, i, "--max-records"))
            usage = (maxRecords = std::atoll(value)) <= 0;
        else if (std::strcmp(argv[i], "--no-fast-paths") == 0)
            SetFastPaths(false);
        else if (std::strcmp(argv[i], "--count-fast-paths") == 0)
            // (at every exit, also one after an error)
            std::atexit([] { std::fprintf(stderr, "Fast-path records: %lld\n", FastPathRecords()); });
        else if (const char* value = optionValue(argc, argv, i, "--fast-paths")) {
            const bool on = std::strcmp(value, "on") == 0, off = std::strcmp(value, "off") == 0;
            usage = !on && !off;
            SetFastPaths(on);
        }
        else if (!file && argv[i][0] != '-')
            file = argv[i];
        else
            usage = true;
    }
    const QString path = file ? QString::fromLocal8Bit(file) : QString();
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    bool basic = suffix == QLatin1String("bas") || suffix == QLatin1String("vbs");
    if (language)
        basic = std::strcmp(language, "basic") == 0;
    if (usage || !file || (language && !basic && std::strcmp(language, "pascal") != 0)) {
        std::fprintf(stderr, "usage: scriptrun [--language pascal|basic] [--max-records N] "
                             "[--no-fast-paths | --fast-paths on|off] [--count-fast-paths] FILE\n");
        return 2;
    }
    QStringList lines;
    try {
        lines = linesInPlace(path);
    } catch (const Exception& e) {
        return fail(e.message());
    }

    // The regional settings are the user's locale, as in the IDE.
    rtl::loadFromSystemLocale();
    // The widget layer and its application come with the first form: a
    // script without forms loads no widgets and opens no display. (Both
    // outlive the scripter.)
    FormsOnDemand forms;
    SetDefaultScriptFormClass(ScriptFormClassType());
    SetScriptFormFactory(&forms);
    RegisterDefaultLibraries();
    // Output waiting in the buffer is written out before the runner waits
    // for input: a script's text file read from a terminal or a pipe (below),
    // an input query (Dialogs), a form's message loop (the forms module).
    runner_output::Start();
    TTextFileRec::BeforeWaitingRead = runner_output::Flush;
    Output output;
    Dialogs dialogs(forms);
    // What the scripter's handlers write to (below) outlives it: the forms
    // the script leaves made go with the scripter, and their OnDestroy runs
    // then.
    QStringList eventErrors;
    bool eventErrorsPrinted = false;
    long long records = 0;
    TatScripter scripter;
    scripter.SetUserInterface(&dialogs);
    // Units and form files beside the script.
    TScripterLibraryOptions& files = scripter.LibOptions();
    files.SetSearchPath({QFileInfo(path).absolutePath()});
    files.SetSourceFileExt(basic ? QStringLiteral(".bas") : QStringLiteral(".pas"));
    files.SetFormFileExt(QStringLiteral(".dfm"));
    files.SetUseScriptFiles(true);
    scripter.SetLoadFormEvents(true);
    // A unit found beside the script only in the other language is named:
    // a unit must be written in the script's language.
    const QString otherExt = basic ? QStringLiteral(".pas") : QStringLiteral(".bas");
    scripter.OnLoadLibrary = [&](TatCustomScripter*, const QString& name, bool, TatScripterLibrary*&, bool&) {
        if (name.isEmpty() || QFileInfo(name).fileName() != name || name == u"." || name == u"..")
            return;
        const QFileInfo other(QDir(QFileInfo(path).absolutePath()).filePath(name + otherExt));
        if (other.isFile())
            throw EatRuntimeError(QStringLiteral("Unit %1 must be written in %2, the script's language; %3 is "
                                                 "written in %4")
                                      .arg(name, basic ? QStringLiteral("Basic") : QStringLiteral("Pascal"),
                                           QDir::toNativeSeparators(other.filePath()),
                                           basic ? QStringLiteral("Pascal") : QStringLiteral("Basic")));
    };
    // One WriteLn: with one argument it prints on standard output, with a
    // file first it is the general library's text-file routine.
    TatMethod* writeLn = nullptr;
    if (TatClass* general = scripter.SystemLibrary())
        if (const int index = general->Methods()->IndexOf(u"WriteLn"); index >= 0)
            writeLn = general->Methods()->Items(index);
    if (writeLn) {
        output.FFileWriteLn = writeLn->Proc();
        writeLn->SetProc(MachineMethod<&Output::WriteLn>(&output));
        writeLn->SetDefArgCount(1);
    } else {
        scripter.DefineMethod(QStringLiteral("WriteLn"), 1, tkNone, nullptr, MachineMethod<&Output::WriteLn>(&output),
                              false, 0, QStringLiteral("S: Variant"));
    }
    if (basic) {
        scripter.SetDefaultLanguage(slBasic);
        scripter.SetCurrentScript(scripter.AddScript(slBasic));
    }
    // An error in a form's event routine ends that routine only (the form
    // stays up and the run goes on); it is printed as any error, and the
    // run fails. An error that ends the run reaches main as well: it is
    // printed once, after those of the events before it. An error the
    // script catches is reported to no one. The error of an event the
    // message loop delivers (a key, a click, a timer) is printed as soon as
    // its routine has ended, while the form stays up.
    scripter.OnRuntimeError = [&eventErrors](TatCustomScripter*, QString& msg, int row, int col, bool&) {
        eventErrors.append(EatScripterRuntime(nullptr, row, col, msg).message());
    };
    gPrintEventErrors = [&eventErrors, &eventErrorsPrinted] {
        if (eventErrors.isEmpty())
            return;
        fail(eventErrors.join(u'\n'));
        eventErrors.clear();
        eventErrorsPrinted = true;
    };
    // (Events of forms that go with the scripter, after main, print nothing.)
    struct Forget {
        ~Forget() { gPrintEventErrors = nullptr; }
    } forget;
    if (maxRecords > 0) {
        scripter.SetCallExecHookEvent(true);
        scripter.SetOnExecHook([&](TatVirtualMachine* machine) {
            if (++records > maxRecords)
                machine->Halt();
        });
    }
    try {
        scripter.SetSourceCode(lines, *gScriptText);
        scripter.Compile();
        scripter.Execute();
        if (maxRecords > 0 && records > maxRecords) {
            eventErrors.append(QStringLiteral("Halted after %1 records").arg(maxRecords));
            return fail(eventErrors.join(u'\n'));
        }
        if (!eventErrors.isEmpty())
            return fail(eventErrors.join(u'\n'));
        if (eventErrorsPrinted) {
            runner_output::Flush();
            return 1;
        }
    } catch (const Exception& e) {
        // Errors of event routines come first, in the order they happened;
        // a run-time error that ends the run was reported last, also one
        // that the error ending the run carries inside it (a unit's error
        // while it is used ends the compile of the script using it).
        if (!eventErrors.isEmpty() && e.message().startsWith(eventErrors.last()))
            eventErrors.removeLast();
        eventErrors.append(e.message());
        return fail(eventErrors.join(u'\n'));
    } catch (const std::exception& e) {
        eventErrors.append(QString::fromUtf8(e.what()));
        return fail(eventErrors.join(u'\n'));
    }
    // Output that could not be written (a full disk) fails the run: the
    // lines were lost, at the end or during the run.
    runner_output::Flush();
    if (const int cause = runner_output::Failure())
        return fail(QStringLiteral("Cannot write the standard output: %1").arg(QString::fromLocal8Bit(std::strerror(cause))));
    return 0;
}
