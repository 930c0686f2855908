#include "engine_fixture.h"

namespace {

const char* const kFib = R"(
  .globals
  jump main
  .routine Fib args=n locals=Result function
    pushvar -1
    pushint 2
    operless
    jumpiffalse else
    copyvar -1 0
    jump done
  else:
    pushvar -1
    pushint 1
    opersub
    call Fib 1
    pushoutput 0
    pushvar -1
    pushint 2
    opersub
    call Fib 1
    pushoutput 0
    operadd
    storevar 0
  done:
    pushvar 0
    ret
  main:
  .routine ___MAIN___
    ret
)";

TEST(Machine, RecursiveFibonacciThroughScriptCalls)
{
    AsmProgram p(QString::fromLatin1(kFib));
    const Variant r = p.run(QStringLiteral("Fib"), Variant(int32_t(25)));
    EXPECT_EQ(r.toInt64(), 75025);
}

} // namespace
