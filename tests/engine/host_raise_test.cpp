// Errors that host routines raise through RaiseFromHost: the machine passes
// them through finally parts and routines to the try-except that takes
// them without a native exception; everywhere the script sees the same
// thing as with every record run on its own and the error thrown (an exec
// hook set): the same output, error text and recorded position.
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
        // through a finally part in a routine, in a loop: the finally part
        // runs before the except part, every turn
        "var t: Integer;\nprocedure P(k: Integer);\nbegin\n  try\n    if k mod 2 = 0 then Fail('even ' + k);\n"
        "    t := t + 1;\n  finally\n    t := t + 10;\n  end;\nend;\nvar i: Integer;\nbegin\n  t := 0;\n"
        "  for i := 1 to 5 do\n    try\n      P(i);\n    except\n      t := t + 100;\n      WriteLn(Msg);\n"
        "    end;\n  WriteLn(t);\nend.",
        // through routines called from a routine (their frames in one loop),
        // the finally parts on the way run innermost first
        "procedure C(x: Integer);\nbegin\n  if x > 2 then Fail('deep ' + x);\n  WriteLn(x);\nend;\n"
        "procedure B(x: Integer);\nbegin\n  C(x);\n  C(x + 1);\nend;\n"
        "procedure A(x: Integer);\nbegin\n  try\n    B(x);\n  finally\n    WriteLn('A done');\n  end;\nend;\n"
        "begin\n  try\n    A(1);\n    A(2);\n  except\n    WriteLn(Msg);\n  end;\n  WriteLn('end');\nend.",
        // ... and with nothing to take it: the run-time error at its record
        "procedure C(x: Integer);\nbegin\n  if x > 2 then Fail('deep ' + x);\nend;\n"
        "procedure B(x: Integer);\nbegin\n  C(x);\n  C(x + 1);\nend;\n"
        "begin\n  try\n    B(1);\n  finally\n    WriteLn('finally');\n  end;\n  B(2);\nend.",
        // an inner handler takes it and raises again; the outer one sees the second
        "procedure P;\nbegin\n  try\n    Fail('first');\n  except\n    Fail('again: ' + Msg);\n  end;\nend;\n"
        "begin\n  try\n    try\n      P;\n    finally\n      WriteLn('finally');\n    end;\n  except\n"
        "    WriteLn(Msg);\n  end;\nend.",
        // an error of a finally part goes on in place of the one passing through it
        "procedure P;\nbegin\n  try\n    Fail('first');\n  finally\n    Fail('second');\n  end;\nend;\n"
        "begin\n  try\n    P;\n  except\n    WriteLn(Msg);\n  end;\nend.",
        // a recursion with a try block at each level, raised at the bottom
        "function R(n: Integer): Integer;\nbegin\n  try\n    if n = 0 then Fail('bottom');\n    Result := R(n - 1) + 1;\n"
        "  finally\n    WriteLn(n);\n  end;\nend;\nbegin\n  try\n    WriteLn(R(4));\n  except\n    WriteLn(Msg);\n  end;\n"
        "  try\n    WriteLn(R(4));\n  except\n    WriteLn(Msg);\n  end;\nend.",
        // a native exception of a host routine takes the same ways
        "procedure P(k: Integer);\nbegin\n  try\n    if k = 2 then Thrown('native') else Fail('raised');\n  finally\n"
        "    WriteLn('finally ' + k);\n  end;\nend;\nvar i: Integer;\nbegin\n  for i := 1 to 3 do\n    try\n"
        "      P(i);\n    except\n      WriteLn(Msg);\n    end;\n  P(2);\nend.",
        // an exit from the protected part after a caught error; a break out of
        // a loop inside the protected part, then a raise
        "function F(k: Integer): Integer;\nvar i: Integer;\nbegin\n  Result := 0;\n  try\n    try\n"
        "      if k = 1 then Fail('one');\n    except\n      Result := 10;\n      exit;\n    end;\n"
        "    for i := 1 to 10 do\n      if i = k then break;\n    Result := i;\n    if k = 3 then Fail('three');\n"
        "  finally\n    WriteLn('left ' + k);\n  end;\nend;\nbegin\n  WriteLn(F(1));\n  WriteLn(F(2));\n"
        "  try\n    WriteLn(F(3));\n  except\n    WriteLn(Msg);\n  end;\nend.",
    };
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        const QString fast = outcome(program, false);
        EXPECT_EQ(fast, outcome(program, true));
        EXPECT_NE(fast, QStringLiteral("|"));
    }
}
