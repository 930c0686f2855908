// Every stop of the debugger is a line whose statement runs next. Scripts
// of every kind (the project's example and benchmark scripts, the scripts
// the fuzzer mutates, and generated scripts covering each statement kind of
// both languages) run once under a trace of the records that actually run,
// which gives the lines the run enters; line steps and breakpoints must
// stop exactly where it says (common/line_trace.h). Each line of a
// generated script marks its statement with a host call, so there the trace
// is checked against what ran as well.
#include "common/line_trace.h"
#include "common/qstring_print.h"

#include "engine/debug/headless_ui.h"
#include "engine/host/registry.h"
#include "engine/values.h"
#include "engine/vm/fast_paths.h"

#include <QDir>
#include <QRegularExpression>
#include <QDirIterator>
#include <QFile>
#include <iterator>

using namespace linetrace;

namespace {

// The object of the scripts' with statements (the global Pt).
class TTracePoint : public TObject {
    VORN_CLASS(TTracePoint)
public:
    int x = 0;
};

} // namespace

VORN_CLASS_IMPL(TTracePoint, TObject)

namespace {

// A scripter with the default libraries, WriteLn writing into a buffer, the
// marks of the generated scripts (M(line) and C(line, value), which gives
// value back) and the object Pt with a property X.
struct TraceHost : Host {
    TatScripter scripter;
    THeadlessUserInterface ui;
    TTracePoint point;
    QString output;
    std::vector<int> marks;

    explicit TraceHost(bool basic)
    {
        TatClass* general = scripter.SystemLibrary();
        general->Methods()->Delete(general->Methods()->IndexOf(u"WriteLn"));
        scripter.DefineMethod(QStringLiteral("WriteLn"), 1, tkNone, nullptr, MachineMethod<&TraceHost::writeLn>(this));
        scripter.DefineMethod(QStringLiteral("M"), 1, tkNone, nullptr, MachineMethod<&TraceHost::mark>(this));
        scripter.DefineMethod(QStringLiteral("C"), 2, tkVariant, nullptr, MachineMethod<&TraceHost::markValue>(this));
        TatClass* cls = scripter.DefineClass(TTracePoint::StaticClass());
        cls->DefineProp(QStringLiteral("X"), tkInteger, MachineMethod<&TraceHost::getX>(this),
                        MachineMethod<&TraceHost::setX>(this));
        scripter.DefineProp(QStringLiteral("Pt"), tkClass, MachineMethod<&TraceHost::getPt>(this), TMachineProc{},
                            TTracePoint::StaticClass());
        if (basic) {
            scripter.SetDefaultLanguage(slBasic);
            scripter.SetCurrentScript(scripter.AddScript(slBasic));
        }
        scripter.SetUserInterface(&ui);
    }
    TatScripter& Scripter() override { return scripter; }
    void writeLn(TatVirtualMachine& m) { output += VariantToString(m.GetInputArg(0)) + u'\n'; }
    void mark(TatVirtualMachine& m) { marks.push_back(m.GetInputArgAsInteger(0)); }
    void markValue(TatVirtualMachine& m)
    {
        marks.push_back(m.GetInputArgAsInteger(0));
        m.ReturnOutputArg(m.GetInputArg(1));
    }
    void getPt(TatVirtualMachine& m) { m.ReturnOutputArg(ObjectToVariant(&point)); }
    void getX(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(int32_t(point.x))); }
    void setX(TatVirtualMachine& m) { point.x = m.GetInputArgAsInteger(0); }
};

Subject subject(const QString& name, const QString& text, bool basic)
{
    return Subject{name, text, [basic] { return std::make_unique<TraceHost>(basic); }, {}};
}

// ---------------------------------------------------------------------------
// Generated scripts: random nestings of every statement kind. Each line's
// statement is marked: M(line), or C(line, value) inside an expression, so
// the lines the trace enters can be checked against the marks that ran.
// Free lines run without a mark: a for loop's (its start and steps), a try
// block's, a with statement's and the end of a routine.

class Generator {
public:
    // forms: shared by the scripts of a test, which turn through the forms
    // of a statement kind together.
    Generator(bool basic, uint32_t seed, int& forms) : FBasic(basic), FRng(seed), FForForm(forms) {}
    QString Text() const { return FLines.join(u'\n') + u'\n'; }
    const std::set<int>& FreeLines() const { return FFree; }
    void Build();

private:
    struct Ctx {
        int depth = 1;
        int loop = 0;           // the innermost loop: 0 none, 1 for, 2 while or do, 3 repeat
        bool canRaise = false;  // inside a try ... except
    };
    static constexpr int kMaxDepth = 3;

    int pick(int n) { return int(FRng() % uint32_t(n)); }
    // Appends a line at the depth; '#' becomes the line's number, '@' the
    // depth (the loop variables of a depth).
    void add(int depth, QString text, bool free = false)
    {
        const int number = int(FLines.size()) + 1;
        text.replace(u'#', QString::number(number)).replace(u'@', QString::number(depth));
        FLines.append(QString(depth * 2, u' ') + text);
        if (free)
            FFree.insert(number);
    }
    // A condition marked first: the mark, then what it tests (with calls, a
    // call of the script's routine Twice among them: not where a mark
    // follows on the line, which would come after the call's own).
    QString cond(bool calls = true)
    {
        static const char* const pascal[] = {"g mod 2 = 0", "g > 3", "g mod 3 <> 1", "(g > 1) and (g < 6)"};
        static const char* const basic[] = {"g MOD 2 = 0", "g > 3", "g MOD 3 <> 1", "(g > 1) AND (g < 6)"};
        const int k = pick(calls ? 5 : 4);
        if (k == 4)
            return FBasic ? "C(#, TRUE) AND (Twice(g) > 6)" : "C(#, True) and (Twice(g) > 6)";
        return "C(#, " + QString::fromLatin1((FBasic ? basic : pascal)[k]) + u')';
    }
    // Turns through the forms of a kind, so that a few scripts hold them all.
    int form(int& counter, int forms) { return counter++ % forms; }
    void statements(const Ctx& c, int count);
    void simple(const Ctx& c);
    void pascalStatement(const Ctx& c);
    void basicStatement(const Ctx& c);
    void pascalBody(const Ctx& c);

    bool FBasic;
    std::mt19937 FRng;
    int& FForForm;
    QStringList FLines;
    std::set<int> FFree;
};

void Generator::statements(const Ctx& c, int count)
{
    for (int i = 0; i < count; ++i) {
        if (c.depth >= kMaxDepth || pick(5) < 2)
            simple(c);
        else if (FBasic)
            basicStatement(c);
        else
            pascalStatement(c);
    }
}

// A statement of one line: a mark, calls of the script's routines from an
// expression, and (where they may run) raising, leaving a loop and going on
// with its next turn.
void Generator::simple(const Ctx& c)
{
    const int d = c.depth;
    switch (pick(8)) {
    case 0: add(d, FBasic ? "M(#)" : "M(#);"); break;
    case 1: add(d, FBasic ? "Bump(C(#, 2))" : "Bump(C(#, 2));"); break;
    case 2: add(d, FBasic ? "g = Twice(C(#, g)) MOD 7" : "g := Twice(C(#, g)) mod 7;"); break;
    case 3: add(d, FBasic ? "Leave(C(#, g MOD 3))" : "Leave(C(#, g mod 3));"); break;
    case 4:
        if (FBasic)
            add(d, "g = Half(C(#, g))");
        else
            add(d, "if " + cond(false) + " then M(#) else M(#);");
        break;
    case 5:
        if (!c.canRaise)
            add(d, FBasic ? "M(#)" : "M(#);");
        else if (pick(2))
            add(d, FBasic ? "Risky(C(#, g))" : "Risky(C(#, g));");
        else
            add(d, FBasic ? "IF C(#, g MOD 2 = 0) THEN Raise(\"r\")" : "if C(#, g mod 2 = 0) then Raise('r');");
        break;
    default:
        if (c.loop == 0) {
            add(d, FBasic ? "M(#)" : "M(#);");
        } else if (FBasic) {
            add(d, QStringLiteral("IF C(#, g MOD 3 = 1) THEN EXIT ") + (c.loop == 1 ? "FOR" : "DO"));
        } else {
            add(d, pick(2) ? "if C(#, g mod 3 = 1) then break;" : "if C(#, g mod 3 = 2) then continue;");
        }
        break;
    }
}

// A then part, a loop's body: one statement or a block.
void Generator::pascalBody(const Ctx& c)
{
    Ctx in = c;
    in.depth = c.depth + 1;
    if (pick(3) == 0) {
        statements(in, 1);
        return;
    }
    add(c.depth, "begin");
    statements(in, 1 + pick(3));
    add(c.depth, "end;");
}

void Generator::pascalStatement(const Ctx& c)
{
    const int d = c.depth;
    Ctx in = c;
    in.depth = d + 1;
    switch (pick(10)) {
    case 0:   // if without else
        add(d, "if " + cond() + " then");
        pascalBody(c);
        break;
    case 1:   // if with else, the else on a line of its own or after end
        add(d, "if " + cond() + " then");
        add(d, "begin");
        statements(in, 1 + pick(2));
        if (pick(2)) {
            add(d, "end");
            add(d, "else");
            pascalBody(c);
        } else {
            add(d, "end else begin");
            statements(in, 1 + pick(2));
            add(d, "end;");
        }
        break;
    case 2: {   // case with a list of labels, a block, a nested case, an else
        add(d, "case C(#, g mod 4) of");
        add(in.depth, "0: M(#);");
        add(in.depth, "1, 2:");
        add(in.depth, "begin");
        Ctx branch = in;
        branch.depth = in.depth + 1;
        statements(branch, 1 + pick(2));
        add(in.depth, "end;");
        if (pick(2)) {
            add(d, "else");
            pascalBody(c);
        }
        add(d, "end;");
        break;
    }
    case 3: {   // for loops: up, down, with a step, on one line
        Ctx loop = c;
        loop.loop = 1;
        switch (form(FForForm, 5)) {
        case 0: add(d, "for i@ := 1 to 3 do", true); break;
        case 4: add(d, "for i@ := 1 to Twice(C(#, 1)) do", true); break;
        case 1: add(d, "for i@ := 3 downto 1 do", true); break;
        case 2: add(d, "for i@ := 1 to 5 step 2 do", true); break;
        default: add(d, "for i@ := 1 to 2 do M(#);", true); return;
        }
        pascalBody(loop);
        break;
    }
    case 4: {   // while loops: the count first, so continue goes on counting
        add(d, "k@ := C(#, 0);");
        if (pick(3) == 0) {
            add(d, "while C(#, k@ < 2) do k@ := k@ + 1;");
            break;
        }
        add(d, "while C(#, k@ < 2) do");
        add(d, "begin");
        add(in.depth, QStringLiteral("k%1 := k%1 + C(#, 1);").arg(d));
        Ctx loop = in;
        loop.loop = 2;
        statements(loop, 1 + pick(2));
        add(d, "end;");
        break;
    }
    case 5: {   // repeat loops
        add(d, "k@ := C(#, 0);");
        if (pick(3) == 0) {
            add(d, "repeat k@ := k@ + 1 until C(#, k@ >= 2);");
            break;
        }
        add(d, "repeat");
        add(in.depth, QStringLiteral("k%1 := k%1 + C(#, 1);").arg(d));
        Ctx loop = in;
        loop.loop = 3;
        statements(loop, 1 + pick(2));
        add(d, "until C(#, k@ >= 2);");
        break;
    }
    case 6: {   // try ... except: what the protected part raises is caught
        add(d, "try", true);
        Ctx guarded = in;
        guarded.canRaise = true;
        statements(guarded, 1 + pick(3));
        add(d, "except");
        statements(in, 1 + pick(2));
        add(d, "end;");
        break;
    }
    case 7:   // try ... finally
        add(d, "try", true);
        statements(in, 1 + pick(3));
        add(d, "finally");
        statements(in, 1 + pick(2));
        add(d, "end;");
        break;
    case 8:   // with
        add(d, "with Pt do", true);
        add(d, "begin");
        add(in.depth, "X := X + C(#, 1);");
        statements(in, pick(2));
        add(d, "end;");
        break;
    default:   // an if whose then part is a loop or another if
        add(d, "if " + cond() + " then");
        pascalStatement(in);
        break;
    }
}

void Generator::basicStatement(const Ctx& c)
{
    const int d = c.depth;
    Ctx in = c;
    in.depth = d + 1;
    switch (pick(9)) {
    case 0:   // IF with ELSEIF and ELSE parts
        add(d, "IF " + cond() + " THEN");
        statements(in, 1 + pick(2));
        if (pick(2)) {
            add(d, "ELSEIF " + cond() + " THEN");
            statements(in, 1 + pick(2));
        }
        if (pick(2)) {
            add(d, "ELSE");
            statements(in, 1 + pick(2));
        }
        add(d, "END IF");
        break;
    case 1:
        add(d, "IF " + cond(false) + " THEN M(#) ELSE M(#)");
        break;
    case 2:   // SELECT CASE with a list and an else
        add(d, "SELECT CASE C(#, g MOD 4)");
        add(in.depth, "CASE 0");
        {
            Ctx branch = in;
            branch.depth = in.depth + 1;
            statements(branch, 1);
            add(in.depth, "CASE 1, 2");
            statements(branch, 1 + pick(2));
            if (pick(2)) {
                add(in.depth, "CASE ELSE");
                statements(branch, 1 + pick(2));
            }
        }
        add(d, "END SELECT");
        break;
    case 3: {   // FOR up, down, with a step
        Ctx loop = in;
        loop.loop = 1;
        switch (form(FForForm, 4)) {
        case 0: add(d, "FOR i@ = 1 TO 3", true); break;
        case 3: add(d, "FOR i@ = 1 TO Twice(C(#, 1))", true); break;
        case 1: add(d, "FOR i@ = 3 TO 1 STEP -1", true); break;
        default: add(d, "FOR i@ = 1 TO 5 STEP 2", true); break;
        }
        statements(loop, 1 + pick(2));
        add(d, "NEXT");
        break;
    }
    case 4: {   // the test in front: DO WHILE, DO UNTIL, WHILE ... END WHILE
        add(d, "k@ = C(#, 0)");
        const int form = pick(3);
        add(d, form == 0 ? "DO WHILE C(#, k@ < 2)" : form == 1 ? "DO UNTIL C(#, k@ >= 2)" : "WHILE C(#, k@ < 2)");
        add(in.depth, QStringLiteral("k%1 = k%1 + C(#, 1)").arg(d));
        Ctx loop = in;
        loop.loop = 2;
        statements(loop, 1 + pick(2));
        add(d, form == 2 ? "END WHILE" : "LOOP");
        break;
    }
    case 5: {   // the test at the end: LOOP WHILE, LOOP UNTIL
        add(d, "k@ = C(#, 0)");
        add(d, "DO");
        add(in.depth, QStringLiteral("k%1 = k%1 + C(#, 1)").arg(d));
        Ctx loop = in;
        loop.loop = 3;
        statements(loop, 1 + pick(2));
        add(d, pick(2) ? "LOOP WHILE C(#, k@ < 2)" : "LOOP UNTIL C(#, k@ >= 2)");
        break;
    }
    case 6: {   // TRY ... EXCEPT (or CATCH)
        add(d, "TRY", true);
        Ctx guarded = in;
        guarded.canRaise = true;
        statements(guarded, 1 + pick(3));
        add(d, pick(2) ? "EXCEPT" : "CATCH");
        statements(in, 1 + pick(2));
        add(d, "END TRY");
        break;
    }
    case 7:
        add(d, "TRY", true);
        statements(in, 1 + pick(3));
        add(d, "FINALLY");
        statements(in, 1 + pick(2));
        add(d, "END TRY");
        break;
    default:
        add(d, "WITH Pt", true);
        add(in.depth, "X = X + C(#, 1)");
        statements(in, pick(2));
        add(d, "END WITH");
        break;
    }
}

void Generator::Build()
{
    if (FBasic) {
        for (const char* l : {"DIM g", "SUB Bump(n)", "  g = g + C(#, n)"})
            add(0, l);
        add(0, "END SUB", true);
        for (const char* l : {"FUNCTION Twice(n)", "  IF C(#, n > 50) THEN", "    Twice = C(#, 0)", "  ELSE",
                              "    Twice = C(#, n) * 2", "  END IF"})
            add(0, l);
        add(0, "END FUNCTION", true);
        for (const char* l : {"SUB Leave(n)", "  M(#)", "  IF C(#, n > 1) THEN EXIT SUB", "  M(#)"})
            add(0, l);
        add(0, "END SUB", true);
        for (const char* l : {"FUNCTION Half(n)", "  IF C(#, n > 3) THEN RETURN 1", "  Half = C(#, n)"})
            add(0, l);
        add(0, "END FUNCTION", true);
        add(0, "SUB Risky(n)");
        add(1, "TRY", true);
        for (const char* l : {"  M(#)", "  IF C(#, n MOD 2 = 0) THEN Raise(\"even\")", "FINALLY", "  M(#)", "END TRY"})
            add(1, l);
        add(0, "END SUB", true);
        add(0, "SUB Body");
        add(1, "DIM i1, i2, i3, k1, k2, k3");
        statements(Ctx{}, 4 + pick(3));
        add(0, "END SUB", true);
        for (const char* l : {"g = C(#, 1)", "M(#) : Body", "WriteLn(C(#, g))"})
            add(0, l);
        return;
    }
    for (const char* l : {"var g: Integer;", "procedure Bump(n: Integer);", "begin", "  g := g + C(#, n);"})
        add(0, l);
    add(0, "end;", true);
    for (const char* l : {"function Twice(n: Integer): Integer;", "begin", "  if C(#, n > 50) then",
                          "    Result := C(#, 0)", "  else", "    Result := C(#, n) * 2;"})
        add(0, l);
    add(0, "end;", true);
    for (const char* l : {"procedure Leave(n: Integer);", "begin", "  M(#);", "  if C(#, n > 1) then exit;", "  M(#);"})
        add(0, l);
    add(0, "end;", true);
    add(0, "procedure Risky(n: Integer);");
    add(0, "begin");
    add(1, "try", true);
    for (const char* l : {"  M(#);", "  if C(#, n mod 2 = 0) then Raise('even');", "finally", "  M(#);", "end;"})
        add(1, l);
    add(0, "end;", true);
    for (const char* l : {"procedure Body;", "var i1, i2, i3, k1, k2, k3: Integer;", "begin"})
        add(0, l);
    statements(Ctx{}, 4 + pick(3));
    add(0, "end;", true);
    for (const char* l : {"begin", "  g := C(#, 1);", "  M(#); Body;", "  WriteLn(C(#, g));"})
        add(0, l);
    add(0, "end.", true);
}

// The lines entered that are not free, each once where it repeats, are the
// marks that ran.
void checkMarks(const Generator& g, const Trace& t, const std::vector<int>& marks)
{
    std::vector<int> entered, marked;
    auto append = [&](std::vector<int>& to, int line) {
        if (!g.FreeLines().count(line) && (to.empty() || to.back() != line))
            to.push_back(line);
    };
    for (const Element& e : t.elements)
        if (e.entry)
            append(entered, e.line);
    for (int line : marks)
        append(marked, line);
    expectSame(entered, marked, {});
}

} // namespace

// The scripts of the project: those the fuzzer mutates (every .pas below
// tests, bench/scripts and examples) and their Basic twins.
TEST(LineTrace, ProjectScriptsStopOnlyWhereTheirLinesRun)
{
    const QString root = QDir(QStringLiteral(TEST_DATA_DIR "/../..")).canonicalPath();
    std::vector<Subject> subjects;
    for (const char* dir : {"tests", "bench/scripts", "examples"}) {
        QDirIterator it(root + u'/' + QLatin1String(dir), {QStringLiteral("*.pas"), QStringLiteral("*.bas")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            subjects.push_back(subject(QDir(root).relativeFilePath(path), QString::fromUtf8(f.readAll()),
                                       path.endsWith(QLatin1String(".bas"))));
        }
    }
    std::sort(subjects.begin(), subjects.end(), [](const Subject& a, const Subject& b) { return a.name < b.name; });
    ASSERT_GE(subjects.size(), 50u);
    int traced = 0;
    for (const Subject& s : subjects) {
        if (s.text.contains(QLatin1String("AssignFile")))
            continue;   // writes a file where it runs
        if (s.text.contains(QRegularExpression(QStringLiteral(R"((\{\$|^#)(CLASS|FORM) )"),
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::MultilineOption)))
            continue;   // its objects run copies of it, in machines the trace does not follow
        if (!compile(s.make()->Scripter(), s.text))
            continue;   // a script of another host (its own routines)
        ++traced;
        checkSubject(s);
    }
    EXPECT_GE(traced, 45);
}

// Generated scripts of both languages: what the trace enters is what ran
// (the marks), and the debugger stops where the trace says.
TEST(LineTrace, EveryStatementKindStopsOnlyWhereItsLinesRun)
{
    // The generated scripts run to their end within the trace.
    constexpr size_t kGeneratedCap = 100000;
    for (const bool basic : {false, true}) {
        QString all;
        int forms = 0;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            Generator g(basic, seed, forms);
            g.Build();
            all += g.Text();
            const Subject s = subject(QStringLiteral("generated %1 %2").arg(basic ? "Basic" : "Pascal").arg(seed),
                                      g.Text(), basic);
            SCOPED_TRACE(s.name.toStdString() + ":\n" + s.text.toStdString());
            QString error;
            ASSERT_TRUE(compile(s.make()->Scripter(), s.text, &error)) << error.toStdString();
            std::vector<int> marks;
            QString output;
            const Trace t = traceRun(s, kGeneratedCap, [&](Host& h) {
                marks = static_cast<TraceHost&>(h).marks;
                output = static_cast<TraceHost&>(h).output;
            });
            ASSERT_TRUE(t.complete);
            ASSERT_FALSE(output.isEmpty()) << "the script ran to its end";
            checkMarks(g, t, marks);
            checkSubject(s, kGeneratedCap);
        }
        // The scripts hold every statement kind of the language.
        const char* const pascal[] = {"else", "end else begin", "case ", "1, 2:", "downto", " step ", "do M(",
                                      "while ", "do k", "repeat", "until", "try", "except", "finally", "with ",
                                      "break", "continue", "Raise('r')", "Risky(C(", "Twice(C(", "Leave(C(", "Twice(g) >",
                                      "to Twice("};
        const char* const basic_[] = {"ELSEIF", "ELSE", "THEN M(", "SELECT CASE", "CASE 1, 2", "CASE ELSE", "STEP -1",
                                      "STEP 2", "DO WHILE", "DO UNTIL", "LOOP WHILE", "LOOP UNTIL", "END WHILE",
                                      "EXIT FOR", "EXIT DO", "EXIT SUB", "RETURN", "EXCEPT", "CATCH", "FINALLY",
                                      "WITH", "Raise(\"r\")", "Risky(C(", "Twice(C(", "Leave(C(", "Half(C(",
                                      "Twice(g) >", "TO Twice("};
        for (const char* kind : basic ? std::vector<const char*>(std::begin(basic_), std::end(basic_))
                                      : std::vector<const char*>(std::begin(pascal), std::end(pascal)))
            EXPECT_TRUE(all.contains(QLatin1String(kind))) << (basic ? "Basic: " : "Pascal: ") << kind;
    }
}

// Recursion that returns into the line of its own end at several depths: a
// line step over (or into) a routine's last line stops in its caller, also
// where the caller's next line has the same number, and a step over a call
// stops on the caller's next line, also where the callee ended on a line of
// that number. F7 and F8 in patterns and mixed, breakpoints on some lines,
// with the fast paths on and off and the records run as in the IDE.
TEST(LineTrace, RecursionReturningIntoItsOwnLineStopsInEachCaller)
{
    const Subject subjects[] = {
        subject(QStringLiteral("recursion"),
                QStringLiteral("var a: array[8];\n"                                     // 1
                               "procedure Down(n: Integer);\n"                          // 2
                               "begin\n"                                                // 3
                               "  if n > 0 then Down(n - 1);\n"                         // 4
                               "end;\n"                                                 // 5
                               "procedure Sort(lo, hi: Integer);\n"                     // 6
                               "var i, j, p, t: Integer;\n"                             // 7
                               "begin\n"                                                // 8
                               "  i := lo; j := hi; p := a[(lo + hi) div 2];\n"         // 9
                               "  repeat\n"                                             // 10
                               "    while a[i] < p do i := i + 1;\n"                    // 11
                               "    while a[j] > p do j := j - 1;\n"                    // 12
                               "    if i <= j then\n"                                   // 13
                               "    begin\n"                                            // 14
                               "      t := a[i]; a[i] := a[j]; a[j] := t;\n"            // 15
                               "      i := i + 1; j := j - 1;\n"                        // 16
                               "    end;\n"                                             // 17
                               "  until i > j;\n"                                       // 18
                               "  if lo < j then Sort(lo, j);\n"                        // 19
                               "  if i < hi then Sort(i, hi);\n"                        // 20
                               "end;\n"                                                 // 21
                               "function Fib(n: Integer): Integer;\n"                   // 22
                               "begin\n"                                                // 23
                               "  if n < 2 then Result := n\n"                          // 24
                               "  else Result := Fib(n - 1) + Fib(n - 2);\n"            // 25
                               "end;\n"                                                 // 26
                               "procedure Flat(n: Integer); begin if n > 0 then Flat(n - 1); end;\n"   // 27
                               "procedure Guarded(n: Integer);\n"                       // 28
                               "begin\n"                                                // 29
                               "  if n = 0 then Exit;\n"                                // 30
                               "  try\n"                                                // 31
                               "    Guarded(n - 1);\n"                                  // 32
                               "  finally\n"                                            // 33
                               "    WriteLn(n); end;\n"                                 // 34
                               "end;\n"                                                 // 35
                               "var k: Integer;\n"                                      // 36
                               "begin\n"                                                // 37
                               "  Down(3);\n"                                           // 38
                               "  for k := 0 to 7 do a[k] := (k * 5) mod 8;\n"          // 39
                               "  Sort(0, 7);\n"                                        // 40
                               "  WriteLn(Fib(4));\n"                                   // 41
                               "  Flat(2);\n"                                           // 42
                               "  Guarded(2);\n"                                        // 43
                               "end.\n"),
                false),
        subject(QStringLiteral("Basic recursion"),
                QStringLiteral("SUB Down(n)\n"                                          // 1
                               "  IF n > 0 THEN Down(n - 1)\n"                          // 2
                               "END SUB\n"                                              // 3
                               "FUNCTION Twice(n)\n"                                    // 4
                               "  IF n > 0 THEN\n"                                      // 5
                               "    Twice = Twice(n - 1) + 2\n"                         // 6
                               "  ELSE\n"                                               // 7
                               "    Twice = 0\n"                                        // 8
                               "  END IF\n"                                             // 9
                               "END FUNCTION\n"                                         // 10
                               "Down(3)\n"                                             // 11
                               "WriteLn(Twice(3))\n"),                                  // 12
                true),
    };
    struct Pattern {
        const char* name;
        std::function<bool(size_t)> over;   // per stop: F8, else F7
    };
    std::mt19937 rng;
    const Pattern patterns[] = {
        {"F7 at each stop", [](size_t) { return false; }},
        {"F8 at each stop", [](size_t) { return true; }},
        {"F7 then F8", [](size_t n) { return n % 2 == 1; }},
        {"two F7 then F8", [](size_t n) { return n % 3 == 2; }},
        {"mixed", [&rng](size_t) { return rng() % 2 == 0; }},
    };
    struct Restore {
        const bool saved = FastPaths();
        ~Restore() { SetFastPaths(saved); }
    } restore;
    for (bool fast : {true, false}) {
        SetFastPaths(fast);
        for (const Subject& s : subjects) {
            SCOPED_TRACE(testing::Message() << s.name.toStdString() << (fast ? ", fast paths on" : ", fast paths off"));
            const Trace t = traceRun(s, kTraceCap);
            ASSERT_TRUE(t.complete);
            const std::vector<int> lines = breakableLines(s);
            for (const Pattern& p : patterns)
                for (uint32_t seed : {0u, 1u, 2u}) {
                    SCOPED_TRACE(testing::Message() << p.name << ", breakpoints " << seed);
                    rng.seed(seed + 7);
                    // Steps alone; then breakpoints on a few lines.
                    std::vector<int> breaks;
                    for (int line : lines)
                        if (seed > 0 && rng() % 4 == 0)
                            breaks.push_back(line);
                    checkLineSteps(s, t, breaks, p.over, kTraceCap, false);
                }
            checkSubject(s);
        }
    }
}
