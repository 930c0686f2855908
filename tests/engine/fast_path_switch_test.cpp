// The switch that runs every script on the plain records alone
// (VORN_FAST_PATHS=0, or SetFastPaths): nothing of the loops, statements
// and element accesses below is bound to a fast path then, and both ways
// print the same.
#include "pascal_fixture.h"
#include "engine/vm/fast_paths.h"
#include "engine/vm/machine_internal.h"

#include <cstdlib>
#include <cstring>

namespace {

// Loops in registers, fused statements and element runs, texts of digits
// as numbers, a function's result, a host constant and a case test.
const char* const kWork = R"(
function Twice(x);
begin
  Result := x * 2;
end;
var a: array[9]; b: array[9]; i, j, s, t, c, d;
begin
  s := 0;
  for i := 0 to 9 do
  begin
    a[i] := i * 7 mod 5;
    b[i] := '5';
    s := s + a[i] * 3 - 1;
  end;
  t := 0.5;
  c := 2; d := 3;
  j := 0;
  while j < 5 do
  begin
    t := (t + c) * (d - j);
    j := j + 1;
  end;
  case s of
    10: WriteLn('ten');
  else
    WriteLn(s);
  end;
  WriteLn(t);
  WriteLn(b[3] + b[4]);
  WriteLn(b[3] * a[4]);
  WriteLn(Twice(a[4]));
  WriteLn(True);
end.
)";
// The records of the script bound to anything but their opcode's plain
// handler (or holding a fused run's data).
int fastRecords(const TatScript* script)
{
    const TGenericProc* plain = TatMachineHandlers::plainTable();
    int n = 0;
    for (const TSimplifiedCode* r = script->FirstInstruction(); r; r = r->Next)
        n += r->Binding() != nullptr || r->Compute != plain[r->OpCode];
    return n;
}

struct Outcome {
    QString output;
    int fast = 0;
};

Outcome runWork()
{
    PascalHost h;
    Outcome o;
    o.output = h.run(QString::fromLatin1(kWork));
    o.fast = fastRecords(h.script());
    return o;
}

// Restores the process's setting after a test that changes it.
struct SettingRestored {
    const bool saved = FastPaths();
    ~SettingRestored() { SetFastPaths(saved); }
};

} // namespace

TEST(FastPathSwitch, OffBindsEveryRecordToItsPlainHandler)
{
    SettingRestored restored;
    SetFastPaths(false);
    const Outcome plain = runWork();
    SetFastPaths(true);
    const Outcome fast = runWork();
    EXPECT_EQ(plain.fast, 0) << "records bound to a fast path with the fast paths off";
    EXPECT_GT(fast.fast, 0) << "no record bound to a fast path with the fast paths on";
    EXPECT_EQ(plain.output, fast.output);
    EXPECT_EQ(fast.output, QStringLiteral("50\n-2\n55\n15\n6\nTrue\n"));
}

// Run once as the suite runs it and once with VORN_FAST_PATHS=0 (a test of
// its own in tests/CMakeLists.txt): the records are bound as the
// environment said when the program started.
TEST(FastPathSwitch, TheEnvironmentDecidesAtStart)
{
    const char* v = std::getenv("VORN_FAST_PATHS");
    const bool off = v && std::strcmp(v, "0") == 0;
    const Outcome o = runWork();
    if (off)
        EXPECT_EQ(o.fast, 0) << "VORN_FAST_PATHS=0, yet records are bound to fast paths";
    else
        EXPECT_GT(o.fast, 0) << "no record bound to a fast path without VORN_FAST_PATHS=0";
}
