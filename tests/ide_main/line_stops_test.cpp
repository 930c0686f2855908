// The main window's debugger shows only lines whose statement runs next:
// F8 from a breakpoint through the branches of a case in a loop and a try
// block (keys pressed as an author presses them), F8 after the routine's
// last line ends the run, and a breakpoint on a for line pauses where F8
// would show that line.
#include "main_fixture.h"

#include <vector>

using namespace idetest;

namespace {

// Editor lines are 0-based.
const char* const kBranches =
    "procedure Calculate;\n"                                   // 0
    "var i, s, t: Integer;\n"                                  // 1
    "begin\n"                                                  // 2
    "  s := 0;\n"                                              // 3
    "  for i := 1 to 3 do\n"                                   // 4
    "  begin\n"                                                // 5
    "    case i of\n"                                          // 6
    "      1: if s = 0 then\n"                                 // 7
    "           s := s + 1\n"                                  // 8
    "         else\n"                                          // 9
    "           s := s - 1;\n"                                 // 10
    "      2: begin\n"                                         // 11
    "           s := s + 10;\n"                                // 12
    "           if s > 100 then\n"                             // 13
    "             s := 0;\n"                                   // 14
    "         end;\n"                                          // 15
    "    else\n"                                               // 16
    "      case s of 0: s := 1; else s := s + 5; end;\n"       // 17
    "    end;\n"                                               // 18
    "    s := s * 2;\n"                                        // 19
    "  end;\n"                                                 // 20
    "  try\n"                                                  // 21
    "    t := 1;\n"                                            // 22
    "  except\n"                                               // 23
    "    t := 2;\n"                                            // 24
    "  end;\n"                                                 // 25
    "  vorn.LogString(IntToStr(s + t));\n"                     // 26
    "end;\n";                                                  // 27

struct StopsCase {
    const char* name;
    int breakLine;
    int key;                  // pressed at each pause
    int presses;
    std::vector<int> pauses;  // the execution line at each pause
};

} // namespace

TEST_F(MainWindowTest, TheDebugKeysPauseOnlyOnLinesThatRun)
{
    const std::vector<StopsCase> cases = {
        {"F8 from the case line: the branches taken, the try's first line, the routine's end", 6, Qt::Key_F8, 18,
         {6, 7, 8, 19, 4, 6, 12, 13, 19, 4, 6, 17, 19, 4, 21, 22, 26, 27}},
        {"a breakpoint on the for line pauses when the loop starts and at each step", 4, Qt::Key_F9, 4, {4, 4, 4, 4}},
    };
    for (const StopsCase& c : cases) {
        SCOPED_TRACE(c.name);
        setScript(QString::fromLatin1(kBranches));
        memo().SetCursor(0, c.breakLine);
        key(Qt::Key_F5);
        ASSERT_TRUE(memo().BreakPoint(c.breakLine));
        std::vector<int> pauses;
        for (int k = 0; k < c.presses; ++k)
            steps.push_back([this, &pauses, &c] {
                pauses.push_back(memo().ActiveLine());
                key(c.key);
            });
        runRecordingPauses(pauses);
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_FALSE(scripter().Running());
        EXPECT_EQ(memo().ActiveLine(), -1);
        EXPECT_TRUE(logLines(*win).contains(QStringLiteral("59"))) << logLines(*win).join(u'|').toStdString();
        memo().SetCursor(0, c.breakLine);
        key(Qt::Key_F5);
    }

    // With no run in progress, F8 runs the main block, which this script
    // has none of: nothing to pause at, no execution line.
    std::vector<int> pauses;
    steps.push_back([this, &pauses] {
        pauses.push_back(memo().ActiveLine());
        key(Qt::Key_F2, Qt::ControlModifier);
    });
    runWithSteps(Qt::Key_F8);
    steps.clear();
    EXPECT_TRUE(pauses.empty()) << pauses.front();
    EXPECT_FALSE(scripter().Running());
    EXPECT_EQ(memo().ActiveLine(), -1);
}

// A recursion whose calls return into the line of the routine's own end:
// F7 into each depth, then F8 from the innermost end line pauses on that
// end line once in each caller, then on the next line of Calculate; F7 into
// a call that does not recurse, F8 from its end back in Calculate.
TEST_F(MainWindowTest, StepsFromTheEndOfARecursionPauseInEachCaller)
{
    setScript(QStringLiteral("procedure Down(n: Integer);\n"     // 0
                             "begin\n"                           // 1
                             "  if n > 0 then Down(n - 1);\n"    // 2
                             "end;\n"                            // 3
                             "procedure Calculate;\n"            // 4
                             "begin\n"                           // 5
                             "  Down(2);\n"                      // 6
                             "  Down(0);\n"                      // 7
                             "  vorn.LogString('done');\n"       // 8
                             "end;\n"));                         // 9
    memo().SetCursor(0, 6);
    key(Qt::Key_F5);
    ASSERT_TRUE(memo().BreakPoint(6));
    const std::vector<int> keys = {Qt::Key_F7, Qt::Key_F7, Qt::Key_F7, Qt::Key_F7, Qt::Key_F8, Qt::Key_F8,
                                   Qt::Key_F8, Qt::Key_F7, Qt::Key_F8, Qt::Key_F8, Qt::Key_F8, Qt::Key_F8};
    std::vector<int> pauses;
    for (int k : keys)
        steps.push_back([this, &pauses, k] {
            pauses.push_back(memo().ActiveLine());
            key(k);
        });
    runRecordingPauses(pauses);
    EXPECT_EQ(pauses, (std::vector<int>{6, 2, 2, 2, 3, 3, 3, 7, 2, 3, 8, 9}));
    EXPECT_FALSE(scripter().Running());
    EXPECT_EQ(memo().ActiveLine(), -1);
    EXPECT_TRUE(logLines(*win).contains(QStringLiteral("done"))) << logLines(*win).join(u'|').toStdString();
}

// A main block whose "end." has a blank line after it, as the editor's text
// often ends: F8 with no run pauses on its lines down to "end.", and a
// breakpoint on "end." keeps its mark through the compile and pauses there.
TEST_F(MainWindowTest, TheMainBlockEndsOnItsEndLineNotOnTheBlankLinesAfterIt)
{
    setScript(QStringLiteral("var G: Integer;\n"                 // 0
                             "begin\n"                           // 1
                             "  G := 10;\n"                      // 2
                             "  vorn.LogString(IntToStr(G));\n"  // 3
                             "end.\n"                            // 4
                             "\n"));                             // 5
    struct Case {
        const char* name;
        int breakLine;   // -1: none
        int key;         // pressed at each pause the run started by F8 makes
        std::vector<int> pauses;
    };
    const std::vector<Case> cases = {
        {"F8 steps to the end line", -1, Qt::Key_F8, {2, 3, 4}},
        {"a breakpoint on the end line pauses there", 4, Qt::Key_F9, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win->logPane()->clear();
        if (c.breakLine >= 0) {
            memo().SetCursor(0, c.breakLine);
            key(Qt::Key_F5);
        }
        // A pause past those expected is recorded and ends the run.
        std::vector<int> pauses;
        for (size_t k = 0; k < c.pauses.size(); ++k)
            steps.push_back([this, &pauses, &c] {
                pauses.push_back(memo().ActiveLine());
                key(c.key);
            });
        steps.push_back([this, &pauses] {
            pauses.push_back(memo().ActiveLine());
            key(Qt::Key_F2, Qt::ControlModifier);
        });
        runWithSteps(Qt::Key_F8);
        steps.clear();
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_FALSE(scripter().Running());
        EXPECT_TRUE(logLines(*win).contains(QStringLiteral("10"))) << logLines(*win).join(u'|').toStdString();
        if (c.breakLine >= 0) {
            EXPECT_TRUE(memo().BreakPoint(c.breakLine));
            memo().SetCursor(0, c.breakLine);
            key(Qt::Key_F5);
        }
    }
}
