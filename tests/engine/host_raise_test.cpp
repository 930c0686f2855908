// Errors that host routines raise through RaiseFromHost: inside a script
// try-except the machine takes them without a native exception; everywhere
// the script sees the same thing as with every record run on its own and
// the error thrown (an exec hook set): the same output, error text and
// recorded position.
#include "pascal_fixture.h"

namespace {

struct RaisingHost : PascalHost {
    RaisingHost()
    {
        scripter.DefineMethod(QStringLiteral("Fail"), 1, tkNone, nullptr, MachineMethod<&RaisingHost::fail>(this));
        scripter.DefineMethod(QStringLiteral("Thrown"), 1, tkNone, nullptr,
                              MachineMethod<&RaisingHost::thrown>(this));
        scripter.DefineMethod(QStringLiteral("Msg"), 0, tkVariant, nullptr, MachineMethod<&RaisingHost::msg>(this));
    }
    void fail(TatVirtualMachine& m) { m.RaiseFromHost(EatRuntimeError(m.GetInputArgAsString(0))); }
    void thrown(TatVirtualMachine& m) { throw EConvertError(m.GetInputArgAsString(0)); }
    // The last error's class, message and position.
    void msg(TatVirtualMachine& m)
    {
        m.ReturnOutputArg(Variant(m.LastExceptionClassName() + u' ' + m.LastExceptionMessage() + u'@'
                                  + QString::number(m.LastExceptionLine()) + u','
                                  + QString::number(m.LastExceptionCol())));
    }
};

QString outcome(const char* program, bool hooked)
{
    RaisingHost h;
    h.compile(QString::fromLatin1(program));
    if (hooked)
        h.capRecords();
    const QString error = errorText([&] { h.scripter.Execute(); });
    return h.output + u'|' + error;
}

} // namespace

TEST(HostRaise, ScriptsSeeTheSameWithAndWithoutANativeException)
{
    const char* const programs[] = {
        // caught, the records after the raise not run
        "begin\n  try\n    Fail('a');\n    WriteLn('not reached');\n  except\n    WriteLn(Msg);\n  end;\n"
        "  WriteLn('after');\nend.",
        // every third of many try blocks raising
        "var i, ok, failed: Integer;\nbegin\n  ok := 0; failed := 0;\n  for i := 1 to 30 do\n    try\n"
        "      if i mod 3 = 0 then Fail('bad');\n      ok := ok + 1;\n    except\n"
        "      failed := failed + 1;\n    end;\n  WriteLn(ok); WriteLn(failed); WriteLn(Msg);\nend.",
        // raised in a routine the protected part calls
        "procedure P(x: Integer);\nbegin\n  if x > 1 then Fail('in P');\n  WriteLn(x);\nend;\n"
        "begin\n  try\n    P(1);\n    P(2);\n  except\n    WriteLn(Msg);\n  end;\nend.",
        // a finally part inside the protected part runs first
        "begin\n  try\n    try\n      Fail('x');\n    finally\n      WriteLn('finally');\n    end;\n"
        "  except\n    WriteLn(Msg);\n  end;\nend.",
        // the inner try-except takes it, the outer one nothing
        "begin\n  try\n    try\n      Fail('inner');\n    except\n      WriteLn(Msg);\n    end;\n"
        "    WriteLn('between');\n  except\n    WriteLn('outer');\n  end;\nend.",
        // raised in the except part: reaches the outer block
        "begin\n  try\n    try\n      Fail('first');\n    except\n      Fail('second');\n    end;\n"
        "  except\n    WriteLn(Msg);\n  end;\nend.",
        // not inside a try block: a run-time error of the script
        "begin\n  WriteLn('before');\n  Fail('outside');\nend.",
        // raised again from the except part, with nothing further out
        "begin\n  try\n    Fail('one');\n  except\n    Fail('two');\n  end;\nend.",
        // a native exception beside one raised without it
        "var i: Integer;\nbegin\n  for i := 1 to 4 do\n    try\n      if i mod 2 = 0 then Thrown('thrown') else Fail('failed');\n"
        "    except\n      WriteLn(Msg);\n    end;\nend.",
        // raised in a routine outside a try block, called from one
        "procedure Q;\nbegin\n  try\n    WriteLn('q');\n  finally\n    Fail('from Q');\n  end;\nend;\n"
        "begin\n  try\n    Q;\n  except\n    WriteLn(Msg);\n  end;\n  Q;\nend.",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        const QString fast = outcome(program, false);
        EXPECT_EQ(fast, outcome(program, true));
        EXPECT_NE(fast, QStringLiteral("|"));
    }
}
