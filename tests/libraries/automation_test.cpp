// Late-bound automation calls from scripts, against an in-process
// automation object that records what each invocation receives.
#include "script_runner.h"

#include "libraries/dispatch_library.h"

namespace {

// One call of Invoke as the automation object received it. Arguments are kept as text, so a test
// can compare them after the call's parameter block is gone.
struct Invocation {
    int32_t dispId = 0;
    int flags = 0;
    QStringList args;  // in slot order (last argument first)
    QList<int32_t> named;
};

class FakeAutomation : public IAutomationDispatch {
public:
    // The log is borrowed, not owned: it has to outlive every Invoke on the object.
    explicit FakeAutomation(std::vector<Invocation>* log) : m_log(log) {}
    int32_t GetIDsOfNames(const QString& name, int32_t& dispId) override
    {
        static const QStringList members = {"Name", "Item", "Missing", "Broken"};
        const int i = members.indexOf(name);
        if (i < 0)
            return DISP_E_UNKNOWNNAME;
        // Ids are the position in the list plus one (Name 1, Item 2, Missing 3, Broken 4), and the
        // switch in Invoke relies on that order.
        dispId = i + 1;
        return 0;
    }
    int32_t Invoke(int32_t dispId, int flags, const TDispParams& params, Variant& result,
                   TExcepInfo& excepInfo) override
    {
        Invocation call{dispId, flags, {}, {}};
        for (int i = 0; i < params.ArgCount; ++i)
            call.args << VariantToString(params.Args[i]);
        for (int i = 0; i < params.NamedArgCount; ++i)
            call.named << params.NamedArgs[i];
        // Recorded before the id is looked at, so invocations that end in an error are counted
        // too.
        m_log->push_back(call);
        switch (dispId) {
        case 1:
            // A put arrives with exactly this flag. A read of Name arrives with 3 and so takes the
            // other branch.
            if (flags == DISPATCH_PROPERTYPUT)
                m_name = VariantToString(params.Args[0]);
            else
                result = Variant(m_name);
            return 0;
        case 2:
            // Joined in slot order, so Item(1, 2) returns "2,1" and shows the script which way
            // round its arguments travelled.
            result = Variant(call.args.join(u','));
            return 0;
        case 3:
            return DISP_E_MEMBERNOTFOUND;
        default:
            excepInfo.Source = QStringLiteral("Fake.Server");
            excepInfo.Description = QStringLiteral("It broke");
            return 1;  // success with a false result counts as a failure
        }
    }

private:
    std::vector<Invocation>* m_log;
    QString m_name;
};

struct AutomationRunner : ScriptRunner {
    // Destroyed before the base class and its scripter. That does no harm to an automation object
    // the scripter still holds, because its destructor does not touch the log.
    std::vector<Invocation> log;
    AutomationRunner()
    {
        scripter.DefineMethod(QStringLiteral("GetAutomation"), 0, tkVariant, nullptr,
                              MachineMethod<&AutomationRunner::make>(this));
    }
    // Each call makes a new object and hands its ownership to the returned variant; all of them
    // write to the one log.
    void make(TatVirtualMachine& m) { m.ReturnOutputArg(Variant::fromInterface(new FakeAutomation(&log), true)); }
};

} // namespace

TEST(Automation, CallsPassArgumentsLastFirstAndPutsNameTheirValue)
{
    AutomationRunner s;
    const QList<Variant> values = s.emitted(QStringLiteral(
        "var o;\nbegin\n  o := GetAutomation;\n  o.Name := 'x';\n  Emit(o.Item(1, 2));\n  Emit(o.Name);\nend."));
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(VariantToString(values[0]), QStringLiteral("2,1"));
    EXPECT_EQ(VariantToString(values[1]), QStringLiteral("x"));
    ASSERT_EQ(s.log.size(), 3u);
    // 4 is DISPATCH_PROPERTYPUT. The 3 expected below is DISPATCH_METHOD and DISPATCH_PROPERTYGET
    // together, for a call with arguments and a plain read alike.
    EXPECT_EQ(s.log[0].flags, 4);
    EXPECT_EQ(s.log[0].args, QStringList{"x"});
    EXPECT_EQ(s.log[0].named, QList<int32_t>{DISPID_PROPERTYPUT});
    EXPECT_EQ(s.log[1].flags, 3);
    EXPECT_EQ(s.log[1].args, (QStringList{"2", "1"}));
    EXPECT_TRUE(s.log[1].named.isEmpty());
    EXPECT_EQ(s.log[2].flags, 3);
    EXPECT_TRUE(s.log[2].args.isEmpty());
}

TEST(Automation, FailedLookupsAndInvocationsReportTheStatus)
{
    struct Case {
        const char* call;
        const char* message;
        // How often Invoke must have been reached: Missing resolves to an id and fails only when
        // invoked (1), while Unknown already fails at the name lookup (0).
        size_t invocations;
    } cases[] = {
        {"o.Missing", "Status code: -2147352573\r\nSource: \r\nDescription: ", 1},
        {"o.Broken(1)", "Status code: 1\r\nSource: Fake.Server\r\nDescription: It broke", 1},
        // A name the object does not know invokes nothing.
        {"o.Unknown := 5", "Status code: -2147352570\r\nSource: \r\nDescription: ", 0},
    };
    for (const Case& c : cases) {
        // A fresh runner for each case, so its log starts empty and the count belongs to this call
        // alone.
        AutomationRunner s;
        const ScriptRunner::Failure f = s.failure(QStringLiteral("var o;\nbegin\n  o := GetAutomation;\n  %1;\nend.")
                                                      .arg(QString::fromUtf8(c.call)));
        EXPECT_EQ(f.message, QString::fromUtf8(c.message)) << c.call;
        EXPECT_EQ(s.log.size(), c.invocations) << c.call;
    }
}

TEST(Automation, DirectCallsCheckTheArgumentCount)
{
    std::vector<Invocation> log;
    auto* object = new FakeAutomation(&log);
    const Variant holder = Variant::fromInterface(object, true);  // owns the object
    Variant result;
    DispatchInvokeById(result, object, 2, 3, 0, Variant());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].args.isEmpty());
    // 65 arguments are refused before the object is reached, so the log still holds just the one
    // earlier invocation.
    std::vector<Variant> many(65, Variant(int32_t(1)));
    EXPECT_THROW(DispatchInvokeById(result, object, 2, 3, 65, Variant::arrayOf(many)), Exception);
    EXPECT_EQ(log.size(), 1u);
}
