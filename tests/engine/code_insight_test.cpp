#include "pascal_fixture.h"

#include "engine/debug/code_insight.h"
#include "engine/debug/headless_ui.h"
#include "platform/rtti/declare.h"

#include <QRegularExpression>
#include <functional>

// A class no scripter registers until a script or a completion reaches it.
class TInsightFont : public TObject {
    VORN_CLASS(TInsightFont)
public:
    int Size = 10;
    QString Name;
};
VORN_RTTI_CLASS(TInsightFont, TObject)
{
    cls.property("Size", &TInsightFont::Size, &TInsightFont::Size).published();
    cls.property("Name", &TInsightFont::Name, &TInsightFont::Name).published();
}

namespace {

class TInsightThing : public TObject {
    VORN_CLASS(TInsightThing)
public:
    void get(TatVirtualMachine& m) { m.ReturnOutputArg(Variant(0)); }
};
VORN_CLASS_IMPL(TInsightThing, TObject)

struct InsightHost : PascalHost {
    TInsightThing thing;

    InsightHost()
    {
        TatClass* c = scripter.DefineClass(TInsightThing::StaticClass());
        const TMachineProc proc = MachineMethod<&TInsightThing::get>(&thing);
        c->DefineProp(QStringLiteral("Count"), tkInteger, proc, TMachineProc{});
        c->DefineProp(QStringLiteral("Items"), tkVariant, proc, TMachineProc{}, nullptr, false, 1);
        c->DefineProp(QStringLiteral("Child"), tkClass, proc, TMachineProc{}, TInsightThing::StaticClass());
        c->DefineMethod(QStringLiteral("Add"), 1, tkInteger, nullptr, proc, false, 0, QStringLiteral("S: string"));
        c->DefineMethod(QStringLiteral("Clear"), 0, tkNone, nullptr, proc);
        scripter.AddObject(QStringLiteral("Obj"), &thing);
    }
};

// The caret just after the first occurrence of marker ("|" is removed from
// the text): the 1-based input position.
int caret(QString& text)
{
    const int at = int(text.indexOf(u'|'));
    text.remove(at, 1);
    return at + 1;
}

QStringList texts(const TCodeCompletionList& list)
{
    QStringList out;
    for (const auto& e : list)
        out << e.Text;
    return out;
}

QList<int> kinds(const TCodeCompletionList& list)
{
    QList<int> out;
    for (const auto& e : list)
        out << e.Kind;
    return out;
}

} // namespace

TEST(CodeInsight, MembersOfARegisteredObjectAfterADot)
{
    InsightHost h;
    QString text = QStringLiteral("var x: Integer;\r\nbegin\r\n  Obj.|\r\nend.");
    const int pos = caret(text);
    TScripterCodeInsight ci(h.script(), text);
    int def = 0;
    const TCodeCompletionList list = ci.CreateCodeCompletionList(pos, def);
    EXPECT_EQ(texts(list), (QStringList{"Add(S: string): Integer", "Child: TInsightThing", "Clear", "Count",
                                        "Items[Index]"}));
    EXPECT_EQ(kinds(list), (QList<int>{2, 0, 1, 0, 0}));
    EXPECT_EQ(def, -1);

    // A typed prefix, and a chain through a property's class.
    QString prefixed = QStringLiteral("begin\r\n  Obj.Child.c|\r\nend.");
    const int p2 = caret(prefixed);
    TScripterCodeInsight ci2(h.script(), prefixed);
    EXPECT_EQ(texts(ci2.CreateCodeCompletionList(p2, def)),
              (QStringList{"Child: TInsightThing", "Clear", "Count"}));
    // An unknown first name: nothing.
    QString unknown = QStringLiteral("begin\r\n  Nobody.|\r\nend.");
    const int p3 = caret(unknown);
    TScripterCodeInsight ci3(h.script(), unknown);
    EXPECT_TRUE(ci3.CreateCodeCompletionList(p3, def).empty());
}

TEST(CodeInsight, EmptyTokenListsInstancesRoutinesAndVariables)
{
    InsightHost h;
    QString text = QStringLiteral(
        "var g: Integer;\r\nfunction Twice(a: Integer): Integer;\r\nbegin\r\n  Result := a * 2;\r\nend;\r\n"
        "procedure P;\r\nvar loc: string;\r\nbegin\r\n  |\r\nend;\r\nbegin\r\nend.");
    const int pos = caret(text);
    TScripterCodeInsight ci(h.script(), text);
    int def = 0;
    const TCodeCompletionList list = ci.CreateCodeCompletionList(pos, def);
    const QStringList all = texts(list);
    auto kindOf = [&](const QString& t) {
        for (const auto& e : list)
            if (e.Text == t)
                return e.Kind;
        return -1;
    };
    EXPECT_EQ(kindOf("Twice(a: Integer): Integer"), 18);
    EXPECT_EQ(kindOf("P"), 17);
    EXPECT_EQ(kindOf("g: Integer"), 16);
    EXPECT_EQ(kindOf("loc: string"), 16);
    EXPECT_EQ(kindOf("WriteLn(Param0)"), 17);   // a member of the internal instance's class
    EXPECT_EQ(kindOf("Obj: TInsightThing"), 16);
    EXPECT_FALSE(all.join(u' ').contains("___MAIN___"));
    QStringList sorted = all;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(all, sorted);
}

// A script an author is still typing does not compile; what was declared
// before the fault is still completed: a global variable's members after a
// call left open, a string or a comment left open, a begin without its end
// and a missing final end.
TEST(CodeInsight, MembersAreListedInATextThatDoesNotCompile)
{
    InsightHost h;
    const char* const faults[] = {
        "  t.Add('x'\r\n",       // a call left open
        "  t.Add('x);\r\n",      // a string left open
        "  { a comment\r\n",     // a comment left open
        "  if t then begin\r\n", // a begin without its end
        "  x := \r\n",           // an assignment without its value
        "  t.Add(1 +);\r\n",     // an operand missing
    };
    for (const char* fault : faults) {
        for (const char* ending : {"\r\nend.", ""}) {
            QString text = QStringLiteral("var t: TInsightThing;\r\nbegin\r\n%1  t.|%2")
                               .arg(QString::fromLatin1(fault), QString::fromLatin1(ending));
            const int pos = caret(text);
            TScripterCodeInsight ci(h.script(), text);
            int def = 0;
            EXPECT_EQ(texts(ci.CreateCodeCompletionList(pos, def)),
                      (QStringList{"Add(S: string): Integer", "Child: TInsightThing", "Clear", "Count",
                                   "Items[Index]"}))
                << fault << "(ending " << ending << ")";
        }
    }
}

// A statement left unfinished above the caret makes the block around it fail
// to match; the declarations of that block (globals declared after a routine,
// a routine's parameters and locals) are still completed, through one or two
// unfinished lines, and the caret keeps its routine.
TEST(CodeInsight, DeclarationsOfABlockWithAnUnfinishedStatementAreListed)
{
    InsightHost h;
    const QString routine = QStringLiteral("procedure Foo(a: Integer);\r\nbegin\r\nend;\r\n");
    const QString inMain = routine + QStringLiteral("var t: TInsightThing;\r\nbegin\r\n%1  %2|\r\nend.");
    const QString inRoutine = QStringLiteral("procedure Bar(t: TInsightThing);\r\nvar loc: TInsightThing;\r\n"
                                             "begin\r\n%1  %2|\r\nend;\r\nbegin\r\nend.");
    const QStringList members{"Add(S: string): Integer", "Child: TInsightThing", "Clear", "Count", "Items[Index]"};
    const struct {
        QString frame;
        const char* faults;
        const char* typed;
        QStringList expected;
    } cases[] = {
        {inMain, "  t.Add('x'\r\n", "t.", members},
        {inMain, "  t.Add(1 +\r\n  t.Clear;\r\n", "t.", members},
        {inMain, "  t.Add('x'\r\n  t.Clear;\r\n  if t.Count > then\r\n", "t.", members},
        {inMain, "  t.Add('x'\r\n", "Fo", {"Foo(a: Integer)"}},
        {inRoutine, "  loc.Add('x'\r\n", "t.", members},
        {inRoutine, "  t.Add(\r\n", "loc.", members},
        {inRoutine, "  t.Add('x'\r\n", "lo", {"loc: TInsightThing"}},
    };
    for (const auto& c : cases) {
        QString text = c.frame.arg(QString::fromLatin1(c.faults), QString::fromLatin1(c.typed));
        SCOPED_TRACE(text.toStdString());
        const int pos = caret(text);
        TScripterCodeInsight ci(h.script(), text);
        int def = 0;
        QStringList got = texts(ci.CreateCodeCompletionList(pos, def));
        if (c.expected.size() == 1)   // a name among all the others
            got = got.filter(QRegularExpression(QStringLiteral("^") + QString::fromLatin1(c.typed),
                                                QRegularExpression::CaseInsensitiveOption));
        EXPECT_EQ(got, c.expected);
    }
}

// Letters typed so far may make a reserved word ("to" on the way to
// "total"): every such prefix, in every kind of statement and scope, lists
// what is declared there and begins with it: a routine's locals and
// parameters and the globals, or, in the main block, the globals declared
// after the routines; and the parameter hint of a local's method still
// comes while such a word is the argument being typed.
TEST(CodeInsight, APrefixThatIsAReservedWordListsWhatIsInScope)
{
    InsightHost h;
    const char* const words[] = {"to", "and", "mod", "with", "then", "case", "while", "repeat",
                                 "until", "do", "in", "or", "if", "begin", "end", "of", "not", "div"};
    // %1 the word, %2 the statement around the caret
    const QString inRoutine = QStringLiteral(
        "var %1Global: Integer;\r\nprocedure P(%1Param: Integer);\r\nvar %1Local, x: Integer;\r\n"
        "  t: TInsightThing;\r\nbegin\r\n  x := 1;\r\n%2\r\nend;\r\nbegin\r\nend.");
    const QString inMain = QStringLiteral(
        "procedure P;\r\nbegin\r\nend;\r\nvar %1Global, %1Other, x: Integer;\r\n  t: TInsightThing;\r\n"
        "begin\r\n  x := 1;\r\n%2\r\nend.");
    const char* const statements[] = {
        "  x := %1|",      "  x := 1 + %1|",       "  if %1|",          "  if x = %1|",
        "  while %1|",     "  repeat\r\n    %1|",  "  case %1|",        "  for x := 1 to %1|",
        "  with %1|",      "  t.Add(%1|",          "  %1|",             "  if x > 0 then\r\n    %1|",
    };
    for (const char* w : words) {
        const QString word = QString::fromLatin1(w);
        for (const auto& [frame, expected] :
             {std::pair{inRoutine, QStringList{word + "Global: Integer", word + "Local: Integer",
                                               word + "Param: Integer"}},
              std::pair{inMain, QStringList{word + "Global: Integer", word + "Other: Integer"}}}) {
            for (const char* st : statements) {
                QString text = frame.arg(word, QString::fromLatin1(st).arg(word));
                SCOPED_TRACE(text.toStdString());
                const int pos = caret(text);
                TScripterCodeInsight ci(h.script(), text);
                int def = 0;
                const QStringList got = texts(ci.CreateCodeCompletionList(pos, def))
                                            .filter(QRegularExpression(QStringLiteral("^") + word + "[A-Z]"));
                EXPECT_EQ(got, expected);
            }
        }
        QString call = inRoutine.arg(word, QStringLiteral("  t.Add(%1|").arg(word));
        const int pos = caret(call);
        TScripterCodeInsight ci(h.script(), call);
        EXPECT_EQ(ci.GetParameterHint(QStringLiteral("t.Add"), pos), QStringLiteral("S: string")) << w;
    }
}

TEST(CodeInsight, ParameterHints)
{
    InsightHost h;
    const QString text = QStringLiteral("procedure NoArgs;\r\nbegin\r\nend;\r\nbegin\r\nend.");
    TScripterCodeInsight ci(h.script(), text);
    const struct {
        const char* token;
        const char* hint;
    } cases[] = {
        {"Obj.Add", "S: string"},
        {"Obj.Clear", "<no parameters expected>"},
        {"Obj.Items", "Index"},
        {"NoArgs", "<no parameters expected>"},
        {"Obj.Nothing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ci.GetParameterHint(QString::fromLatin1(c.token), 1), QString::fromLatin1(c.hint)) << c.token;
}

TEST(CodeInsight, ParameterHintInfoScansBracketsStringsAndComments)
{
    InsightHost h;
    const struct {
        const char* text;
        bool found;
        const char* token;
        int index;
    } cases[] = {
        {"begin Foo(a, b|", true, "Foo", 1},
        {"begin Foo(a, Bar(c|", true, "Bar", 0},
        {"begin Foo(a, 'x,y', (b|", true, "Foo", 0},
        {"begin Foo(a, {x,y} b|", true, "Foo", 1},
        {"begin Foo(a); Bar|", false, "", 0},
        {"begin Foo(a] x|", false, "", 0},
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.text);
        const int pos = caret(text);
        TScripterCodeInsight ci(h.script(), text);
        QString token;
        int index = -1;
        EXPECT_EQ(ci.GetParameterHintInfo(pos, token, index), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(token, QString::fromLatin1(c.token)) << c.text;
            EXPECT_EQ(index, c.index) << c.text;
        }
    }
}

TEST(CodeInsight, TokenLeavesBracketGroupsOut)
{
    InsightHost h;
    QString text = QStringLiteral("begin x := Obj.Items[1].Na|");
    const int pos = caret(text);
    TScripterCodeInsight ci(h.script(), text);
    EXPECT_EQ(ci.TokenAt(pos), "Obj.Items.Na");
    EXPECT_EQ(ci.TokenAt(0), "");
}

TEST(CodeInsight, TheChoiceMadeLastTimeIsPreselectedForTheSameChain)
{
    InsightHost h;
    TCodeInsightContext context;
    QString text = QStringLiteral("begin\r\n  Obj.|\r\nend.");
    const int pos = caret(text);
    int def = 0;
    {
        TScripterCodeInsight ci(h.script(), text);
        ci.SetContext(&context);
        ci.CreateCodeCompletionList(pos, def);
        EXPECT_EQ(def, -1);
        EXPECT_EQ(context.LastUsedToken(), "TINSIGHTTHING");
        // The user picks Count.
        context.LastEntries()->Add(context.LastUsedToken(), QStringLiteral("Count"));
        context.SetLastUsedToken(QString());
    }
    TScripterCodeInsight again(h.script(), text);
    again.SetContext(&context);
    const TCodeCompletionList list = again.CreateCodeCompletionList(pos, def);
    ASSERT_GE(def, 0);
    EXPECT_EQ(list[size_t(def)].Text, "Count");
    // Another chain: nothing preselected.
    QString other = QStringLiteral("begin\r\n  |\r\nend.");
    const int p2 = caret(other);
    TScripterCodeInsight third(h.script(), other);
    third.SetContext(&context);
    third.CreateCodeCompletionList(p2, def);
    EXPECT_EQ(def, -1);
}

TEST(CodeInsight, NeverReplacesTheCodeOfTheScript)
{
    InsightHost h;
    const QString source = QStringLiteral("var i: Integer;\nbegin\n  i := 1;\n  WriteLn(i);\nend.");
    h.compile(source);
    const pSimplifiedCode first = h.script()->FirstInstruction();
    const QString edited = QStringLiteral("procedure Zed;\r\nbegin\r\nend;\r\nbegin\r\n  \r\nend.");
    int def = 0;
    // Not running: compiled into the insight's own script.
    {
        TScripterCodeInsight ci(h.script(), edited);
        const QStringList all = texts(ci.CreateCodeCompletionList(int(edited.indexOf("  \r\nend")) + 3, def));
        EXPECT_TRUE(all.contains("Zed"));
    }
    EXPECT_EQ(h.script()->FirstInstruction(), first);
    EXPECT_TRUE(h.script()->Compiled());
    // Paused: the running compilation answers and the run goes on unharmed.
    THeadlessUserInterface ui;
    h.scripter.SetUserInterface(&ui);
    QStringList whilePaused;
    h.scripter.OnDebugHook = [&](TObject*) {
        TScripterCodeInsight ci(h.script(), edited);
        whilePaused = texts(ci.CreateCodeCompletionList(int(edited.indexOf("  \r\nend")) + 3, def));
        h.scripter.SetPaused(false);
    };
    h.scripter.DebugToggleBreakLine(4);
    h.output.clear();
    h.scripter.Execute();
    EXPECT_EQ(h.output, "1\n");
    EXPECT_FALSE(whilePaused.contains("Zed"));
    EXPECT_TRUE(whilePaused.contains("i: Integer"));
    EXPECT_EQ(h.script()->FirstInstruction(), first);
}

namespace {
class TInsightLibA : public TObject {
    VORN_CLASS(TInsightLibA)
};
VORN_CLASS_IMPL(TInsightLibA, TObject)
class TInsightLibB : public TObject {
    VORN_CLASS(TInsightLibB)
};
VORN_CLASS_IMPL(TInsightLibB, TObject)
} // namespace

TEST(CodeInsight, TheSameNameFromTwoInstancesIsListedTwice)
{
    InsightHost h;
    TInsightLibA a;
    TInsightLibB b;
    const TMachineProc proc = MachineMethod<&TInsightThing::get>(&h.thing);
    h.scripter.DefineClass(TInsightLibA::StaticClass())->DefineMethod(QStringLiteral("SameName"), 0, tkNone, nullptr, proc);
    h.scripter.DefineClass(TInsightLibB::StaticClass())->DefineMethod(QStringLiteral("SameName"), 1, tkNone, nullptr, proc);
    h.scripter.UsesObject(&a, QStringLiteral("LibA"));
    h.scripter.UsesObject(&b, QStringLiteral("LibB"));
    QString text = QStringLiteral("begin\r\n  Same|\r\nend.");
    const int pos = caret(text);
    TScripterCodeInsight ci(h.script(), text);
    int def = 0;
    const TCodeCompletionList list = ci.CreateCodeCompletionList(pos, def);
    EXPECT_EQ(texts(list), (QStringList{"SameName(Param0)", "SameName"}));
    EXPECT_EQ(kinds(list), (QList<int>{17, 17}));
    // Two entries: no hint.
    EXPECT_EQ(ci.GetParameterHint(QStringLiteral("SameName"), pos), "");
}

TEST(CodeInsight, AClassReachedByCompletionIsRegisteredOnDemand)
{
    InsightHost h;
    TatClass* thing = h.scripter.ClassByName(QStringLiteral("TInsightThing"));
    thing->DefineProp(QStringLiteral("Font"), tkClass, MachineMethod<&TInsightThing::get>(&h.thing), TMachineProc{},
                      TInsightFont::StaticClass());
    h.compile(QStringLiteral("begin\r\nend."));
    ASSERT_EQ(h.scripter.ClassByName(QStringLiteral("TInsightFont")), nullptr);
    // The script as compiled never reached Font (as while it runs).
    QString text = QStringLiteral("begin\r\n  Obj.Font.|\r\nend.");
    const int pos = caret(text);
    TScripterCodeInsight ci(h.script(), text);
    ci.SetAvoidRecompilation(true);
    int def = 0;
    EXPECT_EQ(texts(ci.CreateCodeCompletionList(pos, def)), (QStringList{"Name: string", "Size: Integer"}));
    EXPECT_NE(h.scripter.ClassByName(QStringLiteral("TInsightFont")), nullptr);
}

// The insight compiles the script's text into a script of its own; that
// script defines the class of a class script as well, but the class stays
// with the script that runs, so objects of it are still made once the
// insight is gone and the unchanged script runs again without a compile.
TEST(CodeInsight, LeavesTheClassOfAClassScriptWithTheScriptThatRuns)
{
    PascalHost h;
    const QString source = QStringLiteral("{$CLASS TCounter}\r\n"
                                          "var Count;\r\n"
                                          "function Value; begin Result := Count; end;\r\n"
                                          "begin\r\n"
                                          "  if Self = nil then WriteLn(TCounter.Create.Value) else Count := 5;\r\n"
                                          "end.");
    EXPECT_EQ(h.run(source), QStringLiteral("5\n"));
    const int inCall = int(source.indexOf(QStringLiteral("WriteLn(")) + 9);
    const struct {
        const char* name;
        std::function<void(TScripterCodeInsight&)> ask;
    } cases[] = {
        {"completion list", [&](TScripterCodeInsight& ci) { int def = 0; ci.CreateCodeCompletionList(inCall, def); }},
        {"parameter hint", [&](TScripterCodeInsight& ci) { ci.GetParameterHint(QStringLiteral("WriteLn"), inCall); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TScripterCodeInsight ci(h.script(), source);
            c.ask(ci);
        }
        ASSERT_TRUE(h.script()->Compiled());
        h.output.clear();
        EXPECT_EQ(errorText([&] { h.scripter.Execute(); }), QString());
        EXPECT_EQ(h.output, QStringLiteral("5\n"));
    }
}
