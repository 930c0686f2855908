// One limit on the size of a string or array a script makes, checked before
// allocating: beyond it the call is "Out of memory" at once, at the call's
// position, and catchable by try. An allocation that fails is the same error.
#include "script_runner.h"

#include <new>

TEST(AllocationLimit, HugeResultsAreOutOfMemoryAtTheCall)
{
    // Stands for an allocation that really fails: its std::bad_alloc must reach the script as the
    // same error that the limit gives.
    struct Failing {
        void call(TatVirtualMachine&) { throw std::bad_alloc(); }
    } failing;
    const char* calls[] = {
        "Format('%2147483647d', [1])",
        "Format('%.300000000d', [1])",
        "IntToHex(1, 2147483647)",
        "DupeString('abcdefgh', 300000000)",
        "VarArrayCreate([0, 300000000], 12)",
        "AllocFails",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        ScriptRunner s;
        s.scripter.DefineMethod(QStringLiteral("AllocFails"), 0, tkVariant, nullptr,
                                MachineMethod<&Failing::call>(&failing));
        // One arg call fills both places. The text it inserts is not scanned again, but a second
        // chained arg call would take the %21 of '%2147483647d' for a place marker.
        const QString text = QStringLiteral("var x;\nbegin\n  try\n    x := %1;\n  except\n"
                                            "    WriteLn(LastExceptionClassName + ': ' + LastExceptionMessage);\n"
                                            "  end;\n  x := %1;\nend.")
                                 .arg(QLatin1String(call));
        const ScriptRunner::Failure f = s.failure(text);
        EXPECT_EQ(s.output, QStringLiteral("EOutOfMemory: Out of memory\n"));
        EXPECT_EQ(f.className + u' ' + f.message, QStringLiteral("EOutOfMemory Out of memory"));
        EXPECT_EQ(f.row, 8);
    }
}

TEST(AllocationLimit, TheLimitIsASettingAndFormatRefusesAHugeWidth)
{
    ScriptRunner s;
    // With a limit of 10, five copies of 'ab' make 10 characters and pass, while six make 12 and
    // fail. A negative count gives an empty string, not an error.
    s.scripter.SetMaxElements(10);
    EXPECT_EQ(s.shown("DupeString('ab', 5)"), QStringLiteral("UnicodeString:ababababab"));
    EXPECT_EQ(s.shown("DupeString('ab', 6)"), QStringLiteral("EOutOfMemory: Out of memory"));
    EXPECT_EQ(s.shown("DupeString('ab', -3)"), QStringLiteral("UnicodeString:"));
    EXPECT_EQ(s.shown("Format('%10d', [1])"), QStringLiteral("UnicodeString:         1"));
    EXPECT_EQ(s.shown("Format('%11d', [1])"), QStringLiteral("EOutOfMemory: Out of memory"));
    EXPECT_EQ(s.shown("Format('%999999999999d', [1])"),
              QStringLiteral("EConvertError: Format '%999999999999d' invalid or incompatible with argument"));
    EXPECT_EQ(s.shown("IntToHex(255, 11)"), QStringLiteral("EOutOfMemory: Out of memory"));
}
