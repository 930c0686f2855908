// A for loop under the main window's debugger, driven with the keys an
// author presses: a breakpoint after the loop, F8 through the loop, run to
// cursor (F4) and run until return (Shift+F11) out of a routine the loop
// calls. The loop's step belongs to its for line.
#include "main_fixture.h"

#include <vector>

using namespace idetest;

namespace {

// Editor lines are 0-based.
const char* const kScript =
    "procedure Add(var t: Integer; i: Integer);\n"   // 0
    "begin\n"                                         // 1
    "  t := t + i;\n"                                 // 2
    "end;\n"                                          // 3
    "\n"                                              // 4
    "procedure Calculate;\n"                          // 5
    "var i, t: Integer;\n"                            // 6
    "begin\n"                                         // 7
    "  t := 0;\n"                                     // 8
    "  for i := 1 to 3 do\n"                          // 9
    "    Add(t, i);\n"                                // 10
    "  vorn.LogString(IntToStr(t));\n"                // 11
    "end;\n";                                         // 12

struct Key {
    int key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    int caretLine = -1;   // where the caret goes before the key (F4)
};

struct SteppingCase {
    const char* name;
    int breakLine;
    std::vector<Key> keys;      // one per pause, in order
    std::vector<int> pauses;    // the execution line at each pause
    bool keepBreak = false;     // else removed at the first pause: only the keys pause the run
};

} // namespace

TEST_F(MainWindowTest, ForLoopsPauseAndStepOnTheirForLine)
{
    const Key f8{Qt::Key_F8};
    const Key reset{Qt::Key_F2, Qt::ControlModifier};
    const std::vector<SteppingCase> cases = {
        {"a breakpoint after the loop pauses once", 11, {{Qt::Key_F9}}, {11}, true},
        {"F8 goes body, for line, body ... line after the loop", 10, {f8, f8, f8, f8, f8, f8, reset},
         {10, 9, 10, 9, 10, 9, 11}},
        {"run to cursor after the loop, then F8 to the routine's end", 8,
         {{Qt::Key_F4, Qt::NoModifier, 11}, f8, reset}, {8, 11, 12}},
        {"run until return from the called routine lands on the for line", 2,
         {{Qt::Key_F11, Qt::ShiftModifier}, reset}, {2, 9}},
    };
    for (const SteppingCase& c : cases) {
        SCOPED_TRACE(c.name);
        setScript(QString::fromLatin1(kScript));
        memo().SetCursor(0, c.breakLine);
        key(Qt::Key_F5);
        ASSERT_TRUE(memo().BreakPoint(c.breakLine));
        std::vector<int> pauses;
        for (size_t k = 0; k < c.keys.size(); ++k) {
            const Key press = c.keys[k];
            const bool removeBreak = k == 0 && !c.keepBreak;
            steps.push_back([this, &pauses, press, removeBreak, breakLine = c.breakLine] {
                pauses.push_back(memo().ActiveLine());
                if (removeBreak) {
                    memo().SetCursor(0, breakLine);
                    key(Qt::Key_F5);
                }
                if (press.caretLine >= 0)
                    memo().SetCursor(0, press.caretLine);
                key(press.key, press.mods);
            });
        }
        runRecordingPauses(pauses);

        EXPECT_EQ(pauses, c.pauses);
        EXPECT_FALSE(scripter().Running());
        EXPECT_EQ(memo().BreakPoint(c.breakLine), c.keepBreak);
        if (c.keepBreak) {
            memo().SetCursor(0, c.breakLine);
            key(Qt::Key_F5);
        }
        const QStringList log = logLines(*win);
        EXPECT_FALSE(log.join(u'\n').contains(QLatin1String("Script Error"))) << log.join(u'|').toStdString();
        if (c.keys.back().key == Qt::Key_F9)   // the run went on to its end
            EXPECT_TRUE(log.contains(QStringLiteral("6"))) << log.join(u'|').toStdString();
    }
}
