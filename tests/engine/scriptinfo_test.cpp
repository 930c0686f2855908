/*
 * Checks the records a script keeps about its routines and variables: declared by hand, rebuilt
 * from assembled code, then read and written while that code runs. The declaration tests need no
 * execution; they fill a fresh scripter's TatScriptInfo and query it straight away. The running
 * test assembles a small program whose routine F calls back into Watcher::Look, so live values are
 * inspected from inside a call and the findings are compared after the run. The last test leaves
 * these records and pins the exact text that the raise helpers and the scripter's error events put
 * together.
 */
#include "engine_fixture.h"
#include "host_classes.h"

namespace {

// Lookups by name stay right while names are given, changed and taken back:
// the last variable of a name, the first routine of a name.
TEST(ScriptInfo, NameLookupsFollowRenames)
{
    TatCustomScripter scripter;
    TatScriptInfo* info = scripter.CurrentScript()->ScriptInfo();
    TatRoutineInfo* r = info->DeclareRoutine(QStringLiteral("R"), nullptr, false);
    TatVariableInfo* x1 = r->DeclareVariable(QStringLiteral("x"), 1, -1, moNone);
    TatVariableInfo* y = r->DeclareVariable(QStringLiteral("y"), 2, -1, moNone);
    // Names compare without regard to case, so this "X" hides x1 from a lookup of "x".
    TatVariableInfo* x2 = r->DeclareVariable(QStringLiteral("X"), 3, -1, moNone);
    EXPECT_EQ(r->VariableByName(QStringLiteral("x")), x2);
    // The rename must also take x2 out of the lookup for "x", which brings x1 back into view.
    x2->SetVarName(QStringLiteral("z"));
    EXPECT_EQ(r->VariableByName(QStringLiteral("x")), x1);
    EXPECT_EQ(r->VariableByName(QStringLiteral("Z")), x2);
    // x1 and y now share a name, and y wins because it was declared later.
    y->SetVarName(QStringLiteral("x"));
    EXPECT_EQ(r->VariableByName(QStringLiteral("x")), y);
    EXPECT_EQ(r->VariableByName(QStringLiteral("y")), nullptr);

    TatRoutineInfo* p1 = info->DeclareRoutine(QStringLiteral("P"), nullptr, false);
    TatRoutineInfo* q = info->DeclareRoutine(QStringLiteral("Q"), nullptr, false);
    TatRoutineInfo* p2 = info->DeclareRoutine(QStringLiteral("p"), nullptr, false);
    EXPECT_EQ(info->RoutineByName(QStringLiteral("p")), p1);
    p1->SetName(QStringLiteral("Old"));
    EXPECT_EQ(info->RoutineByName(QStringLiteral("P")), p2);
    // q was declared between p1 and p2, so it now comes first among the "p" routines although it
    // got the name last: the order of declaration decides, not the order of renaming.
    q->SetName(QStringLiteral("p"));
    EXPECT_EQ(info->RoutineByName(QStringLiteral("P")), q);
    EXPECT_EQ(info->RoutineByName(QStringLiteral("old")), p1);
    EXPECT_EQ(info->RoutineByName(QStringLiteral("Q")), nullptr);
}

TEST(ScriptInfo, ArgumentsLocalsAndTheirSlots)
{
    TatCustomScripter scripter;
    TatScriptInfo* info = scripter.CurrentScript()->ScriptInfo();
    TatRoutineInfo* r = info->DeclareRoutine(QStringLiteral("P"), nullptr, false);
    // The third argument is the position among the routine's arguments, and -1 marks a local. So a
    // and b make up ArgCount, while c counts only in LocalVarCount.
    TatVariableInfo* a = r->DeclareVariable(QStringLiteral("a"), 1, 0, moNone);
    TatVariableInfo* b = r->DeclareVariable(QStringLiteral("b"), 2, 1, moVar);
    TatVariableInfo* c = r->DeclareVariable(QStringLiteral("c"), 3, -1, moNone);
    EXPECT_EQ(r->ArgCount(), 2);
    // Bit n stands for argument n: b is at position 1 and passed as moVar, giving 1 << 1 = 2, and
    // a adds no bit.
    EXPECT_EQ(r->ByRefArgMask(), 2);
    EXPECT_EQ(r->LocalVarCount(), 1);
    // Arguments lie below zero and locals start at 0. With two arguments, position minus count
    // gives 0 - 2 = -2 for a and 1 - 2 = -1 for b.
    EXPECT_EQ(a->VarIndex(), -2);
    EXPECT_EQ(b->VarIndex(), -1);
    EXPECT_EQ(c->VarIndex(), 0);
    EXPECT_TRUE(r->IsByRefArg(1));
    EXPECT_FALSE(r->IsByRefArg(0));
    EXPECT_EQ(c->ScriptInfo(), info);
    // Variables: the last declared of a name; routines: the first.
    TatVariableInfo* c2 = r->DeclareVariable(QStringLiteral("C"), 4, -1, moNone);
    EXPECT_EQ(r->VariableByName(QStringLiteral("c")), c2);
    // Declaring a name that is already taken makes a second record; it neither returns nor
    // replaces the first.
    TatRoutineInfo* again = info->DeclareRoutine(QStringLiteral("p"), nullptr, true);
    EXPECT_EQ(info->RoutineByName(QStringLiteral("P")), r);
    EXPECT_NE(again, r);
    // A name without a routine leaves no main routine, and the name reads back empty, not as
    // "Nope".
    info->SetMainRoutineName(QStringLiteral("Nope"));
    EXPECT_EQ(info->MainRoutine(), nullptr);
    EXPECT_TRUE(info->MainRoutineName().isEmpty());
    info->SetMainRoutineName(QStringLiteral("P"));
    EXPECT_EQ(info->MainRoutineName(), QStringLiteral("P"));
    EXPECT_TRUE(TatVariableInfo(nullptr).Visibility() == vvPublic);
}

TEST(ScriptInfo, TypesFromTheirText)
{
    TatCustomScripter scripter;
    // The class has to be defined before its name can resolve to a declared class in the table
    // below.
    scripter.DefineClass(TTestShape::StaticClass());
    TatScriptInfo* info = scripter.CurrentScript()->ScriptInfo();
    // One variable serves all the cases, so each must overwrite what the last one set:
    // TUnknownThing follows TTestShape and has to end with no class.
    TatVariableInfo* v = info->Globals()->Add();
    struct Case {
        const char* text;
        int system;
        bool declared;
    } cases[] = {
        {"Integer", 0, false}, {"string", 17, false}, {"TDateTime", 1112, false}, {"pwidechar", 10, false},
        {"TTestShape", 7, true}, {"TUnknownThing", -1, false}, {"Double", 912, false},
    };
    for (const Case& c : cases) {
        v->SetTypeDecl(QString::fromLatin1(c.text));
        v->SetTypeFromString(QString::fromLatin1(c.text));
        EXPECT_EQ(v->SystemType(), c.system) << c.text;
        EXPECT_EQ(v->DeclaredClass() != nullptr, c.declared) << c.text;
    }
    TatRoutineInfo* r = info->DeclareRoutine(QStringLiteral("F"), nullptr, true);
    // Only the text of the result type is set here; the class name and the class itself must be
    // found from it.
    r->SetResultTypeDecl(QStringLiteral("TTestShape"));
    EXPECT_EQ(r->ResultClassName(), QStringLiteral("TTestShape"));
    EXPECT_EQ(r->ResultClassRef(), TTestShape::StaticClass());
}

TEST(ScriptInfo, RebuildRoutinesFromTheCode)
{
    AsmProgram p(QStringLiteral(".globals\n jump main\n.routine A\n ret\n.routine B\n ret\nmain:\n.routine ___MAIN___\n ret\n"));
    TatScriptInfo* info = p.script->ScriptInfo();
    // Empties the records first, so the routines counted below can only come from RebuildRoutines
    // reading the code.
    info->Clear();
    EXPECT_EQ(info->Routines()->Count(), 0);
    info->RebuildRoutines();
    EXPECT_EQ(info->CodeSize(), p.script->InstructionCount());
    // A, B and ___MAIN___ make three. A wrong count ends the test here, before the next line
    // dereferences a looked-up routine.
    ASSERT_EQ(info->Routines()->Count(), 3);
    EXPECT_EQ(info->RoutineByName(QStringLiteral("b"))->DeclarationInstruction()->String(), QStringLiteral("B"));
}

// Reads and writes variables from a host routine while the script runs.
struct Watcher {
    TatScriptInfo* info = nullptr;
    QString seen;
    QString error;
    // Called by F while it runs, so F has a live frame and G has none.
    void Look(TatVirtualMachine&)
    {
        TatRoutineInfo* f = info->RoutineByName(QStringLiteral("F"));
        TatRoutineInfo* g = info->RoutineByName(QStringLiteral("G"));
        seen = f->VariableByName(QStringLiteral("a"))->Value().toString() + u'/'
               + f->VariableByName(QStringLiteral("loc"))->Value().toString() + u'/'
               + info->Globals()->FindByName(QStringLiteral("g"))->Value().toString();
        // F pushes loc after this call returns, so the write shows up as F's result.
        f->VariableByName(QStringLiteral("loc"))->SetValue(Variant(QStringLiteral("changed")));
        // Catching the error here lets F run on to its end; the text is kept for the test to
        // compare.
        try {
            g->VariableByName(QStringLiteral("x"))->Value();
        } catch (const Exception& e) {
            error = e.message();
        }
    }
};

TEST(ScriptInfo, VariableValuesWhileRunning)
{
    Watcher w;
    AsmProgram p;
    w.info = p.script->ScriptInfo();
    // Look is defined before the source is built, because that source calls it by name.
    p.scripter.DefineMethod(QStringLiteral("Look"), 0, tkNone, nullptr, MachineMethod<&Watcher::Look>(&w));
    // The global part stores 7 in slot 0 and jumps over the routine bodies to main. F puts 'local'
    // in its local slot 0, calls Look, then pushes that same slot as its result.
    p.build(QStringLiteral(R"(
      .globals g
      pushint 7
      storeglobalvar 0
      jump main
      .routine G args=x
        ret
      .routine F args=a function locals=loc
        storevarstring 0 'local'
        callglobal call Look 0
        pushvar 0
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    TatVariableInfo* g = w.info->Globals()->FindByName(QStringLiteral("g"));
    EXPECT_EQ(g->Value().toInt64(), 7);   // runs the global part first
    EXPECT_EQ(p.run(QStringLiteral("F"), Variant(QStringLiteral("arg"))).toString(), QStringLiteral("changed"));
    EXPECT_EQ(w.seen, QStringLiteral("arg/local/7"));
    EXPECT_EQ(w.error, QStringLiteral("ScriptInfo ERROR\r\nVariable 'x' of routine 'G' is not available during execution of routine 'F'"));
    // No routine is running now, so the message differs from the one Look got while F was active.
    QString message = errorText([&] { w.info->RoutineByName(QStringLiteral("G"))->VariableByName(QStringLiteral("x"))->Value(); });
    EXPECT_EQ(message, QStringLiteral("ScriptInfo ERROR\r\nVariable 'x' is only available while routine 'G' is running"));
    // g is the only global and sits in stack slot 0, so the write can be checked on the machine
    // directly.
    g->SetValue(Variant(int32_t(9)));
    EXPECT_EQ(p.machine()->StackSlot(0).toInt32(), 9);
}

TEST(EngineErrors, MessageFramesAndTheScripterEvents)
{
    EXPECT_EQ(errorText([] { RaiseInternalError(QStringLiteral("X")); }), QStringLiteral("INTERNAL ERROR\r\nX"));
    EXPECT_EQ(errorText([] { RaiseDefinitionError(QStringLiteral("X")); }), QStringLiteral("Definition ERROR\r\nX"));
    EXPECT_EQ(errorText([] { RaiseScriptInfoError(QStringLiteral("X")); }), QStringLiteral("ScriptInfo ERROR\r\nX"));
    QString cls;
    EXPECT_EQ(errorText([] { RaiseScripterFatal(QStringLiteral("X")); }, &cls), QStringLiteral("X"));
    EXPECT_EQ(cls, QStringLiteral("EatScripterFatal"));

    TatCustomScripter scripter;
    TatScript* script = scripter.CurrentScript();
    // The script has no unit name yet, so no "Unit" prefix appears; the full stop and the position
    // are added to the bare message.
    EXPECT_EQ(errorText([&] { scripter.DoCompileError(QStringLiteral("Syntax error"), 3, 7, script); }),
              QStringLiteral("Syntax error.\r\nSource position: 3,7"));
    script->SetUnitName(QStringLiteral("U"));
    QString seen;
    // The handler sees the unit prefix but neither the full stop nor the position, which are
    // joined on only in the final text.
    scripter.OnCompileError = [&](TatCustomScripter*, QString& msg, int, int, bool&) { seen = msg; };
    EXPECT_EQ(errorText([&] { scripter.DoCompileError(QStringLiteral("Bad"), 1, 2, script); }),
              QStringLiteral("Unit U: Bad.\r\nSource position: 1,2"));
    EXPECT_EQ(seen, QStringLiteral("Unit U: Bad"));

    // Run-time errors: no current instruction gives position 0, 0; a
    // handler's rewrite becomes the message and the original message.
    scripter.OnRuntimeError = [&](TatCustomScripter*, QString& msg, int, int, bool&) {
        seen = msg;
        msg = QStringLiteral("rewritten");
    };
    try {
        // This call must throw; FAIL catches the case where it returns.
        scripter.DoRuntimeError(QStringLiteral("oops"), script);
        FAIL();
    } catch (const EatScripterRuntime& e) {
        EXPECT_EQ(seen, QStringLiteral("File library U: oops"));
        // The rewrite replaces the whole text the handler was given, library prefix included,
        // while the heading and position are still put around it.
        EXPECT_EQ(e.message(), QStringLiteral("RUNTIME ERROR\r\nrewritten\r\nPosition: 0, 0"));
        EXPECT_EQ(e.OriginalMessage(), QStringLiteral("rewritten"));
        EXPECT_EQ(e.Script(), script);
        EXPECT_EQ(e.Row(), 0);
    }
    // Debug scripts never call the handlers.
    script->SetIsDebugScript(true);
    // seen still holds the text of the earlier error, so it is emptied to let the last check prove
    // that no handler ran.
    seen.clear();
    EXPECT_THROW(scripter.DoRuntimeError(QStringLiteral("oops"), script), EatScripterRuntime);
    EXPECT_TRUE(seen.isEmpty());
}

} // namespace
