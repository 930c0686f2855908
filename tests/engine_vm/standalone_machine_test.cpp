// The machine on its own, as an embedder uses it: this program links the
// engine core only (values, the host registry and the machine), builds
// programs with the assembler and runs them; no compiler, no scripter.
#include "engine/errors.h"
#include "engine/host/objects.h"
#include "engine/host/registry.h"
#include "engine/vm/assembler.h"
#include "engine/vm/machine.h"
#include "engine/vm/program.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// What an embedder supplies to give its programs host classes: a registry
// and its default instances; the rest is what a run needs of a host that
// has no debugger, no user interface and one program at a time.
class EmbedderServices final : public IMachineServices {
public:
    // FInstances is given the address of FClasses, so FClasses must stay declared before it:
    // members are built in declaration order and destroyed in reverse.
    EmbedderServices() : FClasses(this), FInstances(&FClasses) {}

    TatClasses* Classes() const override { return &FClasses; }
    TatObjects* DefaultInstances() const override { return &FInstances; }
    bool DeferObjectResolution() const override { return false; }
    bool AutoLoadClassUsingRTTI() const override { return false; }
    // The result is a reference, so the string has to be a member; a local or temporary would be
    // gone when the caller reads it.
    const QString& LibraryNameUnderRegistration() const override { return FNoLibrary; }
    void AddEnumeration(const rtti::TypeInfo*) override {}
    const rtti::ClassType* ScriptFormClass() const override { return nullptr; }
    TatScripterLibrary* LoadLibrary(const QString&, bool, bool) override { return nullptr; }
    TatScript* CurrentScript() const override { return FCurrent; }
    TatProgram* ProgramOf(TatScript*) const override { return nullptr; }
    pSimplifiedCode FirstInstruction() const override { return nullptr; }
    bool EventSupport() const override { return false; }
    TEventSetMode EventSetMode() const override { return TEventSetMode{}; }
    TEventUnsetMode EventUnsetMode() const override { return TEventUnsetMode{}; }
    // The whole label is taken as the routine name and no machine is named, so a label is never
    // split into parts here.
    void GetInfoFromRoutineName(const QString& label, TatVirtualMachine*& machine, QString& routine) const override
    {
        machine = nullptr;
        routine = label;
    }
    Variant ExecuteSubroutine(const QString&, std::span<const TVarRec>) override { return Variant::null(); }

    TMachineFactory MachineClass() const override { return DefaultMachineClass(); }
    int MaxNestingDepth() const override { return TatVirtualMachine::DefaultMaxNestingDepth; }
    int64_t MaxElements() const override { return int64_t(1) << 20; }
    bool PreventStackInitialization() const override { return false; }
    TatObject* InternalInstance() const override { return nullptr; }
    IMachineUserInterface* UserInterface() const override { return nullptr; }
    void SetCurrentScript(TatScript* script) override { FCurrent = script; }
    bool Running() const override { return FRunning > 0; }
    void SetPaused(bool) override {}
    // Called with the machine already in its new state: a machine now running adds one, a stopped
    // one takes one off. Running() therefore holds only while starts outnumber stops, and a run
    // that ends in an error must report its stop too, or the count would stay above zero.
    void DoRunningChanged(TatVirtualMachine* machine) override { FRunning += machine->Running() ? 1 : -1; }
    void DoBeforeExecute(TatVirtualMachine*, const QString&) override { ++FExecutions; }
    std::unique_ptr<TatMachinePart> NewMachinePart(TatVirtualMachine*) override { return nullptr; }

    int FExecutions = 0;

private:
    // Mutable because the const getters above hand out non-const pointers to these two members;
    // callers register classes through them.
    mutable TatClasses FClasses;
    mutable TatObjects FInstances;
    QString FNoLibrary;
    TatScript* FCurrent = nullptr;
    int FRunning = 0;
};

// Host routines of the class THost.
struct HostRoutines {
    int calls = 0;
    // Scale(x, factor): x * factor, counting the calls.
    void Scale(TatVirtualMachine& m)
    {
        ++calls;
        // Argument 0 is the first one pushed by the program. Both are read as 64-bit integers, so
        // the product is 64-bit as well, and it reaches the program as the output that pushoutput
        // fetches.
        m.ReturnOutputArg(Variant::fromInt64(m.GetInputArgAsInt64(0) * m.GetInputArgAsInt64(1)));
    }
    void Refuse(TatVirtualMachine&) { throw EatRuntimeError(QStringLiteral("refused by the host")); }
};

// Runs a routine on the program's own machine. One argument is passed as a plain value and several
// as an array Variant; the null default serves routines that take none.
Variant run(TatProgram& program, const QString& routine, const Variant& input = Variant::null())
{
    return program.VirtualMachine()->ExecuteSubroutine(routine, input);
}

// The message and class of what a callable raises ("" when nothing).
template<class F>
QString raised(F&& f, QString& className)
{
    // Only Exception and its descendants are turned into a result; anything else passes through to
    // the test framework. When nothing is raised className keeps the value it had, so a caller
    // should look at it only after an error.
    try {
        f();
    } catch (const Exception& e) {
        className = QString::fromLatin1(e.className());
        return e.message();
    }
    return QString();
}

TEST(StandaloneMachine, ArithmeticAndLoopsRunWithoutAScripter)
{
    // Sum(n): 1 + 2 + ... + n in a counted loop; Mean(n): Sum(n) / n as a
    // Double through a script call.
    TatProgram program(nullptr);
    ASSERT_NE(program.VirtualMachine(), nullptr);
    TatAssembler a(program);
    // Locals count up from 0 (Result is 0, i is 1) and the last argument is -1. storevarinteger
    // takes the slot first, then the value, so i starts at 1. The loop tests before its body: for
    // n = 0, 1 <= 0 fails at once and Sum gives 0. Mean leaves Sum's output on the stack with
    // pushoutput, then divides by n: for 4 that is 10 / 4 = 2.5.
    a.Assemble(QStringLiteral(R"(
      .globals
      jump main
      .routine Sum args=n locals=Result,i function
        storevarinteger 0 0
        storevarinteger 1 1
      loop:
        pushvar 1
        pushvar -1
        operle
        jumpiffalse done
        pushvar 0
        pushvar 1
        operadd
        storevar 0
        pushvar 1
        pushint 1
        operadd
        storevar 1
        jump loop
      done:
        pushvar 0
        ret
      .routine Mean args=n locals=Result function
        pushvar -1
        call Sum 1
        pushoutput 0
        pushvar -1
        operslash
        storevar 0
        pushvar 0
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    a.Finish();

    struct Case {
        const char* routine;
        int n;
        // Results are compared as text so that the integers of Sum and the Doubles of Mean fit one
        // table.
        const char* expected;
    } cases[] = {
        {"Sum", 0, "0"},
        {"Sum", 1, "1"},
        {"Sum", 100, "5050"},
        {"Sum", 100000, "5000050000"},   // past 32 bits: the sum widens
        {"Mean", 4, "2.5"},
        {"Mean", 1000, "500.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1(%2)").arg(QLatin1String(c.routine)).arg(c.n).toStdString());
        const Variant result = run(program, QString::fromLatin1(c.routine), Variant(int32_t(c.n)));
        EXPECT_EQ(result.toString(), QString::fromLatin1(c.expected));
    }
    EXPECT_FALSE(program.VirtualMachine()->Running());
    EXPECT_TRUE(program.SolvedAddressing());
    // The routine was declared as Sum; looking it up in lower case shows that names are matched
    // without regard to case.
    EXPECT_NE(program.EntryRecord(QStringLiteral("sum")), nullptr);   // bound once, found by any case
}

TEST(StandaloneMachine, HostRoutinesOfTheRegistryAreCalledFromTheProgram)
{
    // The services and the host are declared before the program, so they are destroyed after it.
    // The program holds a pointer to the first, and the registered methods hold a pointer to the
    // second.
    EmbedderServices services;
    HostRoutines host;
    TatClass* cls = services.Classes()->Add();
    cls->SetName(QStringLiteral("THost"));
    // The 2 is the argument count and must agree with the count after THost.Scale in the program
    // text. As a class method it is called on the class name, with no instance pushed.
    cls->DefineMethod(QStringLiteral("Scale"), 2, tkInteger, nullptr, MachineMethod<&HostRoutines::Scale>(&host),
                      /*isClassMethod=*/true);
    cls->DefineMethod(QStringLiteral("Refuse"), 0, tkNone, nullptr, MachineMethod<&HostRoutines::Refuse>(&host),
                      /*isClassMethod=*/true);

    TatProgram program(&services);
    TatAssembler a(program);
    // Powers(n): 3 ^ n by n host calls; Refused: a host error at 7:9.
    a.Assemble(QStringLiteral(R"(
      .globals
      jump main
      .routine Powers args=n locals=Result,i function
        storevarinteger 0 1
        storevarinteger 1 0
      loop:
        pushvar 1
        pushvar -1
        operless
        jumpiffalse done
        pushvar 0
        pushint 3
        callclassproc call THost.Scale 2
        pushoutput 0
        storevar 0
        pushvar 1
        pushint 1
        operadd
        storevar 1
        jump loop
      done:
        pushvar 0
        ret
      .routine Refused
        callclassproc call THost.Refuse 0 @7:9
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    a.Finish();

    EXPECT_EQ(run(program, QStringLiteral("Powers"), Variant(int32_t(5))).toInt64(), 243);
    EXPECT_EQ(host.calls, 5);
    // With n = 0 the test 0 < 0 fails first, so Result keeps its initial 1 and the host's call
    // count stays at 5.
    EXPECT_EQ(run(program, QStringLiteral("Powers"), Variant(int32_t(0))).toInt64(), 1);
    EXPECT_EQ(host.calls, 5);
    // Counts the two Powers runs so far; this has to come before the Refused run, which would add
    // another.
    EXPECT_EQ(services.FExecutions, 2);
    EXPECT_FALSE(services.Running());

    QString cls2;
    const QString message = raised([&] { run(program, QStringLiteral("Refused")); }, cls2);
    // Looks for the host's words within the message rather than for equality, so text added around
    // them does not matter.
    EXPECT_TRUE(message.contains(QStringLiteral("refused by the host"))) << message.toStdString();
    EXPECT_EQ(program.VirtualMachine()->LastExceptionLine(), 7);
    EXPECT_EQ(program.VirtualMachine()->LastExceptionCol(), 9);
    // The failed run has reported its stop too, otherwise the services' running count would still
    // be 1.
    EXPECT_FALSE(services.Running());
    // The machine runs on after the error.
    EXPECT_EQ(run(program, QStringLiteral("Powers"), Variant(int32_t(2))).toInt64(), 9);
}

TEST(StandaloneMachine, AnErrorIsRaisedWithItsPositionAndTheNextRunStartsClean)
{
    TatProgram program(nullptr);
    TatAssembler a(program);
    a.Assemble(QStringLiteral(R"(
      .globals
      jump main
      .routine Ratio args=a,b locals=Result function
        pushvar -2 @2:3
        pushvar -1 @2:8
        operdiv @3:5
        storevar 0 @3:5
        pushvar 0
        ret
      main:
      .routine ___MAIN___
        ret
    )"));
    a.Finish();

    // Packs both values in the order the routine declares them, a and then b.
    const auto args = [](int x, int y) { return Variant::arrayOf({Variant(int32_t(x)), Variant(int32_t(y))}); };
    // operdiv is integer division: 7 div 2 drops the remainder and gives 3, where operslash would
    // give 3.5.
    EXPECT_EQ(run(program, QStringLiteral("Ratio"), args(7, 2)).toInt64(), 3);

    QString className;
    const QString message = raised([&] { run(program, QStringLiteral("Ratio"), args(7, 0)); }, className);
    // Without a scripter the error is the one the record raised; the
    // machine keeps where it happened.
    EXPECT_EQ(className, QStringLiteral("EDivByZero"));
    EXPECT_EQ(message, QStringLiteral("Division by zero"));
    TatVirtualMachine* m = program.VirtualMachine();
    EXPECT_EQ(m->LastExceptionMessage(), QStringLiteral("Division by zero"));
    EXPECT_EQ(m->LastExceptionClassName(), QStringLiteral("EDivByZero"));
    EXPECT_EQ(m->LastExceptionLine(), 3);
    EXPECT_EQ(m->LastExceptionCol(), 5);
    EXPECT_FALSE(m->Running());
    EXPECT_EQ(program.SourcePositionText(int32_t((5u << 20) + 3u)), QStringLiteral(".\r\nSource position: 3,5"));

    // A second run on the same machine gives a right result, and the nesting depth is back at 0,
    // so the failed run left no frame behind.
    EXPECT_EQ(run(program, QStringLiteral("Ratio"), args(9, 3)).toInt64(), 3);
    EXPECT_EQ(m->NestingDepth(), 0);
}

TEST(StandaloneMachine, AProgramGoesWithItsMachinesAndBoundRecords)
{
    // Destroyed before any run and after runs that bound and pooled
    // constants, with a second machine: the machines go after the records
    // and caches they point into.
    for (int runs = 0; runs < 3; ++runs) {
        auto program = std::make_unique<TatProgram>(nullptr);
        TatAssembler a(*program);
        // F appends 'x' to its argument, so the integer 4 gives 4x. The string constant is there
        // to give the program something to pool.
        a.Assemble(QStringLiteral(".globals\n jump main\n.routine F args=x locals=Result function\n"
                                  " pushvar -1\n pushstring 'x'\n operconcat\n storevar 0\n pushvar 0\n ret\n"
                                  "main:\n.routine ___MAIN___\n ret\n"));
        a.Finish();
        // A program starts with one machine, so adding another makes two; the runs below still use
        // the first.
        program->VirtualMachines()->Add();
        EXPECT_EQ(program->VirtualMachines()->Count(), 2);
        if (runs >= 1)
            EXPECT_EQ(run(*program, QStringLiteral("F"), Variant(int32_t(4))).toString(), QStringLiteral("4x"));
        // The same routine, already bound by the run before, now gets a string instead of an
        // integer.
        if (runs >= 2)
            EXPECT_EQ(run(*program, QStringLiteral("F"), Variant(QStringLiteral("y"))).toString(), QStringLiteral("yx"));
        program.reset();
    }
}

} // namespace

// The bounds of the native stack that the machine keeps its reserve above
// are the thread library's, on the initial thread at several stack limits
// and on another thread.
TEST(StandaloneMachine, NativeStackBoundsAreTheThreadLibrarys)
{
    // pthread_getattr_np fills attr with the calling thread's actual attributes and may allocate
    // for them, so attr is destroyed whether or not the stack query succeeds. The start it yields
    // is the lowest address, not the top.
    const auto libraryBounds = [](const char*& low, size_t& size) {
        pthread_attr_t attr;
        void* start = nullptr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0)
            return false;
        const bool known = pthread_attr_getstack(&attr, &start, &size) == 0;
        pthread_attr_destroy(&attr);
        low = static_cast<const char*>(start);
        return known;
    };
    // A failed ASSERT in here returns from this lambda only, so the loop below still goes on to
    // restore the stack limit.
    const auto expectSame = [&](const char* where) {
        const char *low = nullptr, *expectedLow = nullptr;
        size_t size = 0, expectedSize = 0;
        ASSERT_TRUE(libraryBounds(expectedLow, expectedSize)) << where;
        ASSERT_TRUE(TatVirtualMachine::NativeStackBounds(low, size)) << where;
        // Cast to void pointers because the test framework prints a char pointer as a string, and
        // on a mismatch it would read stack memory as text.
        EXPECT_EQ(static_cast<const void*>(low), static_cast<const void*>(expectedLow)) << where;
        EXPECT_EQ(size, expectedSize) << where;
        // The current frame must lie inside the range, which catches bounds that belong to another
        // thread's stack.
        const char* here = static_cast<const char*>(__builtin_frame_address(0));
        EXPECT_TRUE(here > low && here < low + size) << where;
    };

    // On Linux the process and thread ids are equal only on the initial thread, the one whose
    // stack bounds follow RLIMIT_STACK while it runs.
    ASSERT_EQ(::getpid(), ::gettid());
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &saved), 0);
    struct Limit {
        const char* name;
        rlim_t value;
    };
    // The second value, 1050624 bytes, is not a multiple of a 4096-byte page, so the rounding of
    // the limit has to agree as well.
    const Limit limits[] = {
        {"as started", saved.rlim_cur},
        {"1 MB and a half page", 1024 * 1024 + 2048},
        {"64 MB", 64 * 1024 * 1024},
        {"unlimited", RLIM_INFINITY},
    };
    for (const Limit& limit : limits) {
        // Starts from the saved pair so that only the soft limit changes; lowering the hard limit
        // could not be undone without privilege.
        struct rlimit changed = saved;
        changed.rlim_cur = limit.value;
        // A soft limit above the hard one is refused by setrlimit, so such cases are skipped. With
        // a hard limit of 8 MB, for example, the 64 MB and unlimited cases are left out.
        if (saved.rlim_max != RLIM_INFINITY && (limit.value == RLIM_INFINITY || limit.value > saved.rlim_max))
            continue;
        ASSERT_EQ(setrlimit(RLIMIT_STACK, &changed), 0) << limit.name;
        expectSame(limit.name);
        // Put back before the next case and before the other thread is started, so neither sees a
        // changed limit.
        ASSERT_EQ(setrlimit(RLIMIT_STACK, &saved), 0);
    }

    std::thread other([&] { expectSame("another thread"); });
    // The thread uses expectSame by reference, so it must end before this function's locals do.
    other.join();
}
