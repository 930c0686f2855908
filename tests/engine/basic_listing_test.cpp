// Instruction listings the Basic front end produces: the main block and its
// result variable, concatenation and precedence, hexadecimal literals, FOR
// with negative and fractional steps, the DO loops with the test in front
// or behind, single-line and block IF, RETURN, functions, and DIM lists
// with initializers.
#include "basic_fixture.h"

namespace {

TEST(BasicListing, Programs)
{
    const struct {
        QStringList source;
        QStringList code;
    } cases[] = {
        // An undeclared name assigned to becomes a local of the main block.
        {{"x = 1"}, {"GlobalPrepare", "Prepare i=2 s=___MAIN___", "StoreVarInteger i=1 v=1 s=x", "PushVar s=Main", "Ret"}},
        {{"Main = 5"}, {"GlobalPrepare", "Prepare i=1 s=___MAIN___", "StoreVarInteger v=5 s=Main", "PushVar s=Main", "Ret"}},
        {{"RETURN 5"},
         {"GlobalPrepare", "Prepare i=1 s=___MAIN___", "StoreVarInteger v=5 s=Main", "Jump i=4 s=EXIT", "PushVar s=Main",
          "Ret"}},
        {{"FUNCTION F(a)", "  F = a * 2", "END FUNCTION", "F(1)"},
         {"GlobalPrepare", "Jump i=9", "Prepare i=1 s=F", "PushVar i=-1 s=a", "PushInteger v=2", "OperMul", "StoreVar s=F",
          "PushVar s=F", "Ret", "Prepare i=1 s=___MAIN___", "PushInteger v=1", "Call b=1 i=2 s=F", "PushVar s=Main",
          "Ret"}},
        // Global initializers run first, in place.
        {{"DIM a AS Integer = 3"},
         {"GlobalPrepare i=1", "PushInteger v=3", "StoreGlobalVar s=a", "Prepare i=1 s=___MAIN___", "PushVar s=Main", "Ret"}},
        // One initializer for several names: each name gets the value, and
        // no store takes a value that was never pushed.
        {{"DIM a, b = 1"},
         {"GlobalPrepare i=2", "PushInteger v=1", "StoreGlobalVar s=a", "PushGlobalVar s=a", "StoreGlobalVar i=1 s=b",
          "Prepare i=1 s=___MAIN___", "PushVar s=Main", "Ret"}},
        {{"DIM a = 1, b = 2"},
         {"GlobalPrepare i=2", "PushInteger v=1", "StoreGlobalVar s=a", "PushInteger v=2", "StoreGlobalVar i=1 s=b",
          "Prepare i=1 s=___MAIN___", "PushVar s=Main", "Ret"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.join(u'|').toStdString());
        BasicHost h;
        h.scripter.SetOptionExplicit(false);
        EXPECT_EQ(h.listed(c.source), c.code);
    }
}

TEST(BasicListing, OperatorsAndLiterals)
{
    BasicHost h;
    EXPECT_EQ(h.listed({"DIM x, a, b, c", "x = a & b", "x = a + b", "x = a & b * c"}),
              (QStringList{"GlobalPrepare i=4", "Prepare i=1 s=___MAIN___", "PushGlobalVar i=1 s=a",
                           "PushGlobalVar i=2 s=b", "OperConcat", "StoreGlobalVar s=x", "PushGlobalVar i=1 s=a",
                           "PushGlobalVar i=2 s=b", "OperAdd", "StoreGlobalVar s=x", "PushGlobalVar i=1 s=a",
                           "PushGlobalVar i=2 s=b", "PushGlobalVar i=3 s=c", "OperMul", "OperConcat",
                           "StoreGlobalVar s=x", "PushVar s=Main", "Ret"}));
    // Hexadecimal literals keep their last 32 bits, sign-extended.
    EXPECT_EQ(h.listed({"DIM v", "v = 0xFF", "v = 0xFFFFFFFF", "v = 0x123456789", "v = \"a\"\"b\""}).mid(2, 8),
              (QStringList{"PushInteger v=255", "StoreGlobalVar s=v", "PushInteger v=-1", "StoreGlobalVar s=v",
                           "PushInteger v=591751049", "StoreGlobalVar s=v", "PushString s=a\"b", "StoreGlobalVar s=v"}));
    // The special words push their constants (True and False are constants
    // of the internal object, found before them).
    EXPECT_EQ(h.listed({"DIM v", "v = Null", "v = EMPTY", "v = Nothing"}).mid(2, 6),
              (QStringList{"PushConst b=2 s=NULL", "StoreGlobalVar s=v", "PushConst b=3 s=EMPTY", "StoreGlobalVar s=v",
                           "PushConst b=4 s=NOTHING", "StoreGlobalVar s=v"}));
}

TEST(BasicListing, Loops)
{
    BasicHost h;
    // The test compares with >= for a negative step, and the step is added
    // at the end of each pass.
    EXPECT_EQ(h.listed({"DIM i", "FOR i = 10 TO 1 STEP -1", "NEXT"}),
              (QStringList{"GlobalPrepare i=1", "Prepare i=2 s=___MAIN___", "PushInteger v=10",
                           "StoreVarInteger i=1 v=1 s=#ForStop1", "StoreGlobalVar s=i", "PushGlobalVar s=i",
                           "PushVar i=1 s=#ForStop1", "OperGE b=1", "JumpIfFalse i=13", "PushInteger v=-1",
                           "PushGlobalVar s=i", "OperAdd b=1", "Jump i=4", "PushVar s=Main", "Ret"}));
    EXPECT_EQ(h.listed({"DIM i", "FOR i = 1 TO 2 STEP 0.5", "NEXT"}).mid(7, 3),
              (QStringList{"OperLE b=1", "JumpIfFalse i=13", "PushDouble d=0.5"}));
    // DO UNTIL tests before the body, DO ... LOOP UNTIL after it.
    EXPECT_EQ(h.listed({"DIM c", "DO UNTIL c", "LOOP"}),
              (QStringList{"GlobalPrepare i=1", "Prepare i=1 s=___MAIN___", "PushGlobalVar s=c", "JumpIfTrue i=5",
                           "Jump i=2", "PushVar s=Main", "Ret"}));
    EXPECT_EQ(h.listed({"DIM c", "DO", "LOOP UNTIL c"}),
              (QStringList{"GlobalPrepare i=1", "Prepare i=1 s=___MAIN___", "PushGlobalVar s=c", "JumpIfFalse i=2",
                           "PushVar s=Main", "Ret"}));
    EXPECT_EQ(h.listed({"DIM c", "WHILE c", "  EXIT DO", "END WHILE", "DO", "  EXIT DO", "LOOP WHILE c"}).mid(2),
              (QStringList{"PushGlobalVar s=c", "JumpIfFalse i=6", "Jump i=6", "Jump i=2", "Jump i=9",
                           "PushGlobalVar s=c", "JumpIfTrue i=6", "PushVar s=Main", "Ret"}));
}

TEST(BasicListing, IfForms)
{
    BasicHost h;
    const QStringList block = h.listed({"DIM a, b", "IF a THEN", "  b = 1", "ELSE", "  b = 2", "END IF"});
    EXPECT_EQ(block, (QStringList{"GlobalPrepare i=2", "Prepare i=1 s=___MAIN___", "PushGlobalVar s=a",
                                  "JumpIfFalse i=7", "PushInteger v=1", "StoreGlobalVar i=1 s=b", "Jump i=9",
                                  "PushInteger v=2", "StoreGlobalVar i=1 s=b", "PushVar s=Main", "Ret"}));
    EXPECT_EQ(h.listed({"DIM a, b", "IF a THEN b = 1 ELSE b = 2"}), block);
    // ELSEIF is an IF nested in the else part.
    EXPECT_EQ(h.listed({"DIM a, b", "IF a THEN", "  b = 1", "ELSEIF b THEN", "  b = 2", "END IF"}).mid(2),
              (QStringList{"PushGlobalVar s=a", "JumpIfFalse i=7", "PushInteger v=1", "StoreGlobalVar i=1 s=b",
                           "Jump i=11", "PushGlobalVar i=1 s=b", "JumpIfFalse i=11", "PushInteger v=2",
                           "StoreGlobalVar i=1 s=b", "PushVar s=Main", "Ret"}));
}

} // namespace
